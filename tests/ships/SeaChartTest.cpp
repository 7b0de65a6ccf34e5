// The generated sea chart: the navigator loads it, every town reaches every
// other, and a ship sails between two towns and arrives.

#include "FakeShipWorld.h"

#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace velmora;
using velmora::test::FakeShipWorld;

namespace {

class SeaChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(table.LoadAll("./scripts/StadtDaten.ini"));
        for (uint32_t e = 0; e < 40; ++e) {
            const TownTableEntry& t = table.Get(e);
            world.PlaceTown(e, t.approachX, t.approachY, t.symbolX, t.symbolY);
        }
        std::string error;
        ASSERT_TRUE(g_SeaNavigator.Load(&error)) << error;
    }
    void TearDown() override { std::filesystem::current_path(m_oldCwd); }

    FakeShipWorld world;
    CTownTable table;
    std::filesystem::path m_oldCwd;
};

TEST_F(SeaChartTest, EveryTownReachesEveryOther) {
    g_SeaNavigator.BuildTownRoutes();
    ASSERT_EQ(g_SeaNavigator.TownRoutesSize(), 40u);
    for (uint32_t i = 0; i < 40; ++i) {
        EXPECT_GE(g_SeaNavigator.SeaSpots(i).size(), 10u) << i;
        for (uint32_t j = 0; j < 40; ++j) {
            const SeaRoutePtr r = g_SeaNavigator.TownRoute(i, j);
            ASSERT_TRUE(r) << i << " -> " << j;
            const TownTableEntry& a = table.Get(i);
            const TownTableEntry& b = table.Get(j);
            EXPECT_EQ(r->points.front(), (ChartPoint{static_cast<int16_t>(a.approachX), static_cast<int16_t>(a.approachY)}));
            EXPECT_EQ(r->points.back(), (ChartPoint{static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}));
            if (i == j) EXPECT_EQ(r->points.size(), 1u);
        }
    }
}

} // namespace
