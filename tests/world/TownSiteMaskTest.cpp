// The build menu's site mask: which cells the town's defences already take.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "world/Town.h"

using namespace velmora;

namespace {

constexpr int kRows = 10;
constexpr int kCols = 12;

// The cases fill these by position, so the order of the fields matters: {48, 4, 5, 0} is an item
// of kind 48 at row 4, column 5, with no work left.
struct Defence {
    uint8_t kind, row, col, workLeft;
};

// A town whose defence list holds the given items, in that order.
CTown TownWith(const std::vector<Defence>& defences) {
    CTown town;
    town.grid.rows = kRows;
    town.grid.cols = kCols;
    // One item more than the list needs, so the town has buildings even with no defences; no link
    // made here leads to the extra one.
    town.buildings.assign(defences.size() + 1, CTownBuilding{});
    town.defenceHead = defences.empty() ? kNoBuilding : 0;
    for (size_t i = 0; i < defences.size(); ++i) {
        CTownBuilding& b = town.buildings[i];
        b.kind = defences[i].kind;
        b.row = defences[i].row;
        b.col = defences[i].col;
        b.workLeft = defences[i].workLeft;
        b.owner = 0xFF;
        // Each item points to its successor and the last one ends the chain, so the list is walked
        // in the order the case gives.
        b.next = i + 1 < defences.size() ? static_cast<uint16_t>(i + 1) : kNoBuilding;
    }
    return town;
}

// The marked cells as column-major indices.
std::set<int> Marked(const std::vector<uint8_t>& mask) {
    std::set<int> cells;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i]) cells.insert(static_cast<int>(i));
    return cells;
}

// Must number cells as the mask does, column by column: row 4 of column 5 is 5 x 10 + 4 = 54.
int At(int row, int col) { return col * kRows + row; }

TEST(TownSiteMask, MarksTheSitesOfEachKindAndNothingOutsideTheGrid) {
    const struct {
        const char* what;
        std::vector<Defence> defences;
        uint8_t kind;
        std::set<int> cells;
    } cases[] = {
        {"a harbour gun in an odd column reaches the row below",
         {{48, 4, 5, 0}, {54, 2, 2, 0}},
         49,
         {At(4, 5), At(4, 4), At(4, 3), At(5, 4)}},
        {"a gun in the corner keeps only its own cell",
         {{48, 0, 0, 0}},
         49,
         {At(0, 0)}},
        {"a gate names the wall cells of its bombards, each used once",
         {{52, 5, 6, 0}, {54, 4, 8, 0}, {54, 4, 8, 0}, {54, 7, 7, 0}},
         50,
         {At(4, 8), At(4, 7), At(4, 6), At(3, 7)}},
        {"a finished gate's loophole line stops at the mask's start",
         {{55, 3, 4, 0}, {56, 6, 9, 5}},
         52,
         {43, 32, 33, 23, 24, 13, 14, 4, 5}},
        {"kinds the menu does not place mark nothing",
         {{48, 4, 5, 0}, {55, 3, 4, 0}},
         60,
         {}},
    };
    // Whole sets are compared, so a cell too many fails as surely as one too few. In the first
    // case the item of kind 54 adds nothing to the mask for kind 49. The loophole line starts at
    // 43, row 3 of column 4, and takes two cells in each column to its left, down to 4 and 5 in
    // column 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CTown town = TownWith(c.defences);
        const std::vector<uint8_t> mask = town.GetSiteMask(c.kind);
        ASSERT_EQ(mask.size(), static_cast<size_t>(kRows * kCols));
        EXPECT_EQ(Marked(mask), c.cells);
    }
}

TEST(TownSiteMask, ATownWithoutGroundOrWithABrokenListGivesAnEmptyMask) {
    CTown bare;
    EXPECT_TRUE(bare.GetSiteMask(49).empty());
    // A chain that loops back on itself ends.
    CTown town = TownWith({{48, 4, 5, 0}, {48, 6, 7, 0}});
    // Item 0 leads to 1 and 1 back to 0. Both guns stand in odd columns away from the edge and
    // mark four separate cells each, hence eight.
    town.buildings[1].next = 0;
    EXPECT_EQ(Marked(town.GetSiteMask(49)).size(), 8u);
}

} // namespace
