#pragma once
// The town view's buildings: a painter of half-timbered, stone and brick
// houses on the isometric grid, and the object files it feeds.

#include "DataGen.h"

#include <cstdint>
#include <string>

namespace datagen {

// Writes the building objects and their textures, appending each file to
// the object list (NUL-ended names) and numbering them from `index`.
bool GenerateIsoBuildings(DataGenContext& ctx, std::string& list, uint16_t& index);

} // namespace datagen
