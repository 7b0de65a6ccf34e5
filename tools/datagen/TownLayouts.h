#pragma once
// The building ground of every town layout, shared by the layout files and
// the town maps laid around them.

#include "world/TownGrid.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace datagen {

// The fixed site of the fishermen's house: a cell of the water in front of
// the shore, which the map shows as water like the sea around it.
inline constexpr uint8_t kFishermenSite = 14;

// The grid points of the market stalls: the town shows one market stall
// at each (up to sixteen) while its market is open.
inline constexpr int kFirstStallPoint = 16;
inline constexpr int kStallPointCount = 16;
// Where a town lays its stalls, as (row, column) steps from the market
// centre: a column beyond the 5 x 5 square, clear of the shipyard's site
// above it and of the main street below.
inline constexpr std::pair<int, int> kMarketStalls[] = {{-1, 3}, {0, 3}, {1, 3}};

// The wall rings of a town lie so many steps of one row and two columns
// around its market centre. Three rows apart: closer rings would let one
// ring's walk step over onto the next. The inner ring, which stands from
// the start, holds the public buildings and the houses of a new town's
// people with ground to spare for the merchants' houses; a smaller one was
// full at once.
inline constexpr int kWallRingSteps[4] = {13, 16, 19, 22};
// The rows of a town's three roads, off its market centre's row: the main
// street first. Each comes in from the grid's first column and has a gate
// in every ring, on the ring's side between its left and bottom corners
// (the side facing the map's top edge, before which an army gathers). A
// gate takes three steps of its side, so the roads lie three rows apart.
inline constexpr int kRoadRowSteps[3] = {2, 5, 8};

// 00..39, one for each town of the table, then the pirate settlements 251..254.
std::vector<uint32_t> TownLayoutNumbers();
velmora::CTownGrid MakeTownLayout(uint32_t layout);

} // namespace datagen
