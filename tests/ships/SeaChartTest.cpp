// The generated sea chart: the navigator loads it, every town reaches every
// other, and a ship sails between two towns and arrives.

#include "SeaWorld.h"

#include "world/TownTable.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

class SeaChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The working directory belongs to the whole process, and the data files are opened by
        // relative paths. It is saved before the change so that TearDown can restore it for the
        // tests that follow.
        m_oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(table.LoadAll("./scripts/StadtDaten.ini"));
        // The approach and symbol positions come from the loaded table, so the routes start and
        // end where the real towns lie.
        for (uint32_t e = 0; e < 40; ++e) {
            const TownTableEntry& t = table.Get(e);
            sea.PlaceTown(e, t.approachX, t.approachY, t.symbolX, t.symbolY);
        }
        std::string error;
        ASSERT_TRUE(TestState().navigator.Load(&error)) << error;
    }
    void TearDown() override { std::filesystem::current_path(m_oldCwd); }

    SeaWorld sea;
    CTownTable table;
    std::filesystem::path m_oldCwd;
};

TEST_F(SeaChartTest, EveryTownReachesEveryOther) {
    // The routes and sea spots read below come from this call, so it has to run first.
    TestState().navigator.BuildTownRoutes(sea.world, sea.state.townTable);
    ASSERT_EQ(TestState().navigator.TownRoutesSize(), 40u);
    for (uint32_t i = 0; i < 40; ++i) {
        EXPECT_GE(TestState().navigator.SeaSpots(i).size(), 10u) << i;
        for (uint32_t j = 0; j < 40; ++j) {
            const SeaRoutePtr r = TestState().navigator.TownRoute(i, j);
            ASSERT_TRUE(r) << i << " -> " << j;
            const TownTableEntry& a = table.Get(i);
            const TownTableEntry& b = table.Get(j);
            EXPECT_EQ(r->points.front(), (ChartPoint{static_cast<int16_t>(a.approachX), static_cast<int16_t>(a.approachY)}));
            EXPECT_EQ(r->points.back(), (ChartPoint{static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}));
            // A town's route to itself is just its approach point, so front and back are the same
            // point.
            if (i == j) {
                EXPECT_EQ(r->points.size(), 1u);
            }
        }
    }

    // A ship from London sails the shared route to Reval and arrives.
    uint16_t index;
    CShip& s = *TestState().ships.AllocShip(TestState().world, TestState().townTable, &index, 0, ShipKind::InPort);
    s.capacity = 40000;
    s.maxHull = s.hull = 100000;
    s.destTown = 38;
    s.SetOut(TestState().world, TestState().townTable, TestState().navigator);
    ASSERT_TRUE(s.path);
    // Zero means that the ship sails the route shared between the towns and not a copy of its own.
    EXPECT_EQ(s.ownPath, 0);
    // Any value but 38 would do: the check after the voyage then passes only if Move has set the
    // town.
    s.town = 255;
    // The limit of 40000 ends the loop for a ship that never arrives, and the checks below then
    // fail instead of the test hanging.
    int ticks = 0;
    while (s.Move(RunningSea(), index) && ticks < 40000) ++ticks;
    EXPECT_EQ(s.town, 38);
    EXPECT_EQ(s.ChartX(), table.Get(38).approachX);
    EXPECT_EQ(s.ChartY(), table.Get(38).approachY);
    // The forecast for the path has to agree with the ticks really sailed to within 200 either
    // way.
    EXPECT_NEAR(ticks, static_cast<int>(s.GetTravelTicks(s.path.get())), 200);
}

} // namespace
