#pragma once
// Pirates at sea: the convoys of the settlements, the survivors of battles
// and the pirates the town actions and the missions make. A pirate convoy
// keeps a look-out for a victim, falls on it when it is in reach, raids a
// league town, goes home to unload and repair, or roams near a town. The
// step itself is PirateConvoyStep (Encounters.h), run for every convoy in
// the pirates' state by the ship tick.

#include <cstdint>

namespace velmora {

class CGameState;

// The pirates' default point on the chart, and the one taken instead when
// the lead already lies at the default point's x.
inline constexpr int kPirateDefaultX = 978;
inline constexpr int kPirateDefaultY = 791;
inline constexpr int kPirateFallbackX = 544;
inline constexpr int kPirateFallbackY = 872;

// Keeps the lead's victim (contacts[0]) while it is in reach, else looks
// for the nearest ship within the manager's attack range among its x-chain
// neighbours (the left side first, so of two at one distance the left one
// wins). True when the lead has a victim.
bool PirateFindVictim(CGameState& state, uint16_t lead);
// Chooses where the convoy sails: a raid on a league town, home to its
// settlement, after the victim its lead sails for, or roaming near a town;
// and plans the lead's route there. True when the convoy came home and left
// the convoy list (its settlement took it in).
bool PirateChooseCourse(CGameState& state, uint16_t convoy);
// Makes a one-ship pirate convoy near the ship (an index that names no ship
// places it at the default point), of a class by `kind` mod 3 (0, 1, or 3
// upgraded twice; 1 in a sheltered zone), in the first settlement's fleet
// or in a new one in slot 4. Its index, or 0xFFFF when no record was free.
uint16_t SpawnPirate(CGameState& state, uint16_t ship, int32_t kind);

} // namespace velmora
