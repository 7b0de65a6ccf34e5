#pragma once
// Where a town's building grid lies in the battle-harbour cut of its map:
// the simulation places the guns of an attack by it, so every machine must
// read the same offsets from the same data.

#include <cstdint>

namespace velmora {

class CWorld;

// The column and row offsets of the town's building grid in its harbour
// cut; the caller's zeros stand when the cut is missing or damaged.
void HarbourCutOffsets(const CWorld& world, uint8_t town, int32_t& column, int32_t& row);

} // namespace velmora
