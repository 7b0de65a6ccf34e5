#pragma once
// The building ground of every town layout, shared by the layout files and
// the town maps laid around them.

#include "world/TownGrid.h"

#include <cstdint>
#include <vector>

namespace datagen {

// The fixed site of the fishermen's house: a cell of the water in front of
// the shore, which the map shows as water like the sea around it.
inline constexpr uint8_t kFishermenSite = 14;

// 00..39, one for each town of the table, then the pirate settlements 251..254.
std::vector<uint32_t> TownLayoutNumbers();
velmora::CTownGrid MakeTownLayout(uint32_t layout);

} // namespace datagen
