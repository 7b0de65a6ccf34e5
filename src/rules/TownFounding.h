#pragma once
// Towns coming into the world: each town of a new game's map, and a town
// founded during play, with its trades, people, stock and first buildings.

#include "sim/CommandFields.h"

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

namespace velmora::cmd {

// A town founded: its situation bits, the two trade masks, and the bytes
// of the entry FoundTown takes (table entry, layout, slot, set-up flag).
struct FoundTown {
    static constexpr GameCommandId kId = kFoundTown;
    uint32_t flags = 0;
    uint32_t full = 0;
    uint32_t partial = 0;
    uint8_t tableEntry = 0;
    uint8_t layout = 0;
    uint8_t slot = 0;
    uint8_t setup = 0;
    // The four bytes as FoundTown's packed entry.
    uint32_t Entry() const {
        return uint32_t{tableEntry} | uint32_t{layout} << 8 | uint32_t{slot} << 16 | uint32_t{setup} << 24;
    }
    void Fields(CCommandBytes& f) { f(flags, full, partial, tableEntry, layout, slot, setup); }
    bool operator==(const FoundTown&) const = default;
};

} // namespace velmora::cmd
