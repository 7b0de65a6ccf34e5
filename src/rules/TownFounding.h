#pragma once
// Towns coming into the world: each town of a new game's map, and a town
// founded during play, with its trades, people, stock and first buildings.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

inline constexpr uint16_t kNoTownFounded = 0xFFFF;

// Founds the town of a set-up entry: `flags` its situation bits, `full` and
// `partial` the trade masks it takes its trades from (the partial mask's top
// ten bits also spread the mayors' elections), `entry` the packed bytes
// table entry, layout, town slot and set-up flag (non-zero while a new game
// is built). The town array grows to the slot when needed. Returns the slot,
// or kNoTownFounded for a slot or table entry outside the world.
uint16_t FoundTown(CGameState& state, uint32_t flags, uint32_t full, uint32_t partial, uint32_t entry);

// The town's trades and their levels from the two masks; for a new game
// (`newGame`) also its people, a stock at its first thresholds, ring 0 of
// its walls and its first public buildings and houses, all finished. A town
// founded in play starts small, with an empty market.
void SetupFromMap(CGameState& state, CTown& town, bool newGame, uint32_t full, uint32_t partial);

} // namespace velmora
