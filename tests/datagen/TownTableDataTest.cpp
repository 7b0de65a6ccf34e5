// The generated town table must describe forty usable sites.
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace velmora;

namespace {
constexpr int kSymbolSize = 22;

bool Inside(int x, int y, const TownTableEntry& e) {
    return x > e.symbolX && x < e.symbolX + kSymbolSize && y > e.symbolY && y < e.symbolY + kSymbolSize;
}
} // namespace

TEST(TownTableData, FortySitesOnTheChart) {
    CTownTable table;
    ASSERT_TRUE(table.LoadAll(std::string(VELMORA_DATA_DIR) + "/scripts/StadtDaten.ini"));
    int perRegion[5] = {};
    for (int i = 0; i < kTownTableSize; ++i) {
        SCOPED_TRACE(i);
        const TownTableEntry& e = table.Get(i);
        // The navigation grid covers the chart from (68, 68); the approach
        // point must lie on it.
        EXPECT_GE(e.approachX, 68);
        EXPECT_LE(e.approachX, 2332);
        EXPECT_GE(e.approachY, 66);
        EXPECT_LE(e.approachY, 1735);
        ASSERT_LT(e.region, 5); // the informant table knows regions 0..4
        ++perRegion[e.region];
        EXPECT_TRUE(e.nameAlign == 'l' || e.nameAlign == 'r' || e.nameAlign == 'c');
        EXPECT_FALSE(e.music.empty());
        EXPECT_EQ(e.landRoute, LandRoutePartner(static_cast<uint8_t>(i)));
        for (int j = 0; j < kTownTableSize; ++j) {
            if (j == i) continue;
            const TownTableEntry& o = table.Get(j);
            // Symbol boxes never overlap, and no approach point lies inside
            // another town's box (sea spots and chart clicks rely on both).
            const bool apart = std::abs(e.symbolX - o.symbolX) >= kSymbolSize ||
                               std::abs(e.symbolY - o.symbolY) >= kSymbolSize;
            EXPECT_TRUE(apart) << "overlaps " << j;
            EXPECT_FALSE(Inside(e.approachX, e.approachY, o)) << "approach inside " << j;
            EXPECT_FALSE(e.approachX == o.approachX && e.approachY == o.approachY) << j;
        }
    }
    for (int r = 0; r < 5; ++r) EXPECT_GE(perRegion[r], 4) << "region " << r;
}
