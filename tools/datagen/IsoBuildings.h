#pragma once
// The town view's buildings: a painter of half-timbered, stone and brick
// houses on the isometric grid, and the object files it feeds.

#include "DataGen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace datagen {

// Writes the building objects and their textures, appending each file to
// the object list (NUL-ended names) and numbering them from `index`.
bool GenerateIsoBuildings(DataGenContext& ctx, std::string& list, uint16_t& index);

// A house stands on kHouseFoot x kHouseFoot cells; the heights of its three
// strips, left to right.
inline constexpr int kHouseFoot = 2;
std::vector<int> HouseStripHeights();

// Writes the town maps, naming the objects of the list (NUL-ended names,
// numbered from 1 in their order) by file name without extension.
bool GenerateTownMaps(DataGenContext& ctx, const std::string& objectList);

} // namespace datagen
