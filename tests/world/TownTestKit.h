#pragma once
// Helpers for the town tests: a town whose every saved field holds a value
// of its own, so that a field saved or loaded in the wrong place shows.

#include "world/Town.h"

#include <cstdint>
#include <vector>

namespace velmora::test {

// Fills every saved field of `t` with distinct values derived from `seed`;
// gives it `items` building items threaded into its lists, a grid of
// `rows` x `cols` and `workshops` workshops.
void FillTown(CTown& t, uint32_t seed, uint16_t items = 10, int rows = 6, int cols = 8, int workshops = 2);

// The town's block as an older save version laid it out, written from the
// description of each version gate (independently of the loader).
std::vector<uint8_t> SaveTownAsVersion(const CTown& t, uint32_t version);

} // namespace velmora::test
