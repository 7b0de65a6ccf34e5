// Ship movement: headings, courses, sailing a path tick by tick, arriving,
// wear, stranded ships asking for a route, and restoring paths after a load.

#include "world/TownTable.h"
#include "SeaWorld.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

TEST(ShipMovement, HeadingCodesRunClockwiseFromWest) {
    const struct {
        int dx, dy;
        uint8_t code;
    } cases[] = {{-10, 0, 1}, {-10, -10, 3}, {0, -10, 5},  {10, -10, 7}, {10, 0, 9},
                 {10, 10, 11}, {0, 10, 13},  {-10, 10, 15}, {100, -30, 8}, {0, 0, 5}};
    for (const auto& c : cases) EXPECT_EQ(HeadingCode(c.dx, c.dy), c.code) << c.dx << "," << c.dy;
}

TEST(ShipMovement, CourseStepsAndZeroLegs) {
    CShip s;
    s.Init(0);
    s.SetChartPos(100, 100);
    s.SetCourse(158, 100, 100);
    EXPECT_EQ(s.stepX, 0);
    EXPECT_EQ(s.stepY, 0);
    s.SetCourse(158, 130, 60); // length 50: n = 1 + 128 x 50 / 158 = 41
    EXPECT_EQ(s.stepX, ((30 << 16) + 0x8000) / 41);
    EXPECT_EQ(s.stepY, ((-40 * 65536) - 0x7FFF) / 41);
    EXPECT_EQ(s.heading, HeadingCode(s.stepX, s.stepY));
}

// The path's copy of a point is for one route and one index: a new route,
// even one made where the old one lay, is read afresh.
TEST(ShipMovement, APathsCopiedPointFollowsItsRoute) {
    ShipPath path;
    path = std::make_shared<SeaRoute>(SeaRoute{{{1, 2}, {3, 4}}});
    EXPECT_EQ(path.At(0).point, (ChartPoint{1, 2}));
    EXPECT_EQ(path.At(1).point, (ChartPoint{3, 4}));
    EXPECT_EQ(path.At(2).count, 2);
    for (int round = 0; round < 4; ++round) {
        path.reset();
        path = std::make_shared<SeaRoute>(SeaRoute{{{5, 6}, {7, 8}, {9, 10}}});
        const ShipPath::Ahead a = path.At(1);
        EXPECT_EQ(a.count, 3);
        EXPECT_EQ(a.point, (ChartPoint{7, 8}));
        EXPECT_TRUE(path.CopyMatches());
        path = std::make_shared<SeaRoute>(SeaRoute{{{1, 2}, {3, 4}}});
        EXPECT_EQ(path.At(1).count, 2);
    }
}

TEST(ShipMovement, DistanceByteOfARoute) {
    SeaRoute r;
    r.points = {{0, 0}, {300, 100}};
    // s = 16 x 300 + 7 x 100 = 5500; (32 x 5500 / 520 + 288) >> 8 = 2.
    EXPECT_EQ(GetRouteDistanceByte(&r), (32 * 5500 / 520 + 288) >> 8);
    EXPECT_EQ(GetRouteDistanceByte(nullptr), 0);
}

class SailingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        merchant = sea.AddMerchant(true, 0);
        world.tick = 1000;
    }
    CShip& NewShip(uint16_t* index) {
        CShip& s = *TestState().ships.AllocShip(TestState().world, TestState().townTable, index, 0, ShipKind::InPort);
        s.capacity = 40000;
        s.maxHull = s.hull = 10000;
        sea.AddToFleet(merchant, *index);
        return s;
    }
    // Sails until Move reports the end; returns the ticks taken.
    int Sail(CShip& s, uint16_t index, int limit) {
        for (int t = 0; t < limit; ++t) {
            ++world.tick;
            if (!s.Move(RunningSea(), index)) return t + 1;
        }
        return -1;
    }
    SeaWorld sea;
    CWorld& world = sea.world;
    uint16_t merchant = 0;
};

TEST_F(SailingTest, AShipSailsToAnotherTownAndArrives) {
    uint16_t i;
    CShip& s = NewShip(&i);
    s.destTown = 1;
    s.SetOut(TestState().world, TestState().townTable, TestState().navigator);
    ASSERT_TRUE(s.path);
    EXPECT_EQ(s.ChartX(), 150);
    const uint32_t expected = s.GetTravelTicks(s.path.get());
    EXPECT_EQ(s.arrivalTick, static_cast<int32_t>(1000 + expected));
    s.state = kShipAtSea;
    s.town = 255;
    const int hullBefore = s.hull;
    const int ticks = Sail(s, i, 5000);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(s.town, 1);
    EXPECT_EQ(s.ChartX(), 400);
    EXPECT_EQ(s.ChartY(), 300);
    EXPECT_EQ(s.speed, 0);
    // One hull point every fourth tick, whatever the speed.
    EXPECT_EQ(hullBefore - s.hull, (1000 + ticks) / 4 - 1000 / 4);
    EXPECT_NEAR(ticks, static_cast<int>(expected), static_cast<int>(expected) / 10 + 4);
}

TEST_F(SailingTest, PathsEndingInATownBoxMoveToTheApproachPoint) {
    uint16_t i;
    CShip& s = NewShip(&i);
    s.SetChartPos(300, 300);
    auto r = std::make_shared<SeaRoute>();
    r->points = {{300, 300}, {421, 290}}; // 1 px inside town 1's box
    s.path = r;
    s.ownPath = 1;
    s.state = kShipAtSea;
    ASSERT_GT(Sail(s, i, 2000), 0);
    EXPECT_EQ(s.town, 1);
    EXPECT_EQ(s.ChartX(), 400);
    EXPECT_EQ(s.ChartY(), 300);

    // A hostile ship whose one-point path ends in a town stays at sea.
    s.hostile = 1;
    s.town = 9;
    auto one = std::make_shared<SeaRoute>();
    one->points = {{400, 300}};
    s.path = one;
    s.pathIndex = 0;
    EXPECT_TRUE(s.Move(RunningSea(), i));
    EXPECT_EQ(s.town, 255);
    EXPECT_EQ(s.destTown, 255);

    // A path ending on open water: the ship stops and its owner is told.
    s.hostile = 0;
    auto open = std::make_shared<SeaRoute>();
    open->points = {{400, 300}, {300, 200}};
    s.path = open;
    s.pathIndex = 0;
    sea.interrupts.clear();
    for (int t = 0; t < 2000 && s.path; ++t) {
        ++world.tick;
        ASSERT_TRUE(s.Move(RunningSea(), i)); // never arrives
    }
    EXPECT_FALSE(s.path);
    EXPECT_EQ(s.arrivalTick, 0);
    ASSERT_FALSE(sea.interrupts.empty());
    EXPECT_EQ(sea.interrupts[0].second, 8);
}

TEST_F(SailingTest, PiratesDoNotWearAndStrandedHumansAskForARoute) {
    uint16_t i;
    CShip& s = NewShip(&i);
    s.owner = 255;
    s.SetChartPos(300, 200);
    s.stepX = 65536;
    auto r = std::make_shared<SeaRoute>();
    r->points = {{300, 200}, {900, 200}};
    s.path = r;
    s.pathIndex = 1;
    for (int t = 0; t < 16; ++t) {
        ++world.tick;
        s.Move(RunningSea(), i);
    }
    EXPECT_EQ(s.hull, 10000);

    s.owner = static_cast<uint8_t>(merchant);
    s.path.reset();
    s.destTown = 1;
    s.hostile = 1;
    s.destTown = 255;
    // Stranded: at the ship's turn of every 64 ticks the machine that asks
    // gets the request for the route home; the ship plans nothing itself.
    RouteRequest ask;
    for (int t = 0; t < 64 && ask.ship == 0xFFFF; ++t) {
        ++world.tick;
        EXPECT_TRUE(s.Move(RunningSea(), i, &ask));
        EXPECT_EQ(s.hostile, 0);
        if (ask.ship == 0xFFFF) {
            EXPECT_NE((i ^ world.tick) & 63, 0u);
        }
    }
    ASSERT_EQ(ask.ship, i);
    EXPECT_EQ((i ^ world.tick) & 63, 0u);
    EXPECT_FALSE(s.path) << "the route is planned when the request comes back as the sail order";
    EXPECT_EQ(ask.town, 0); // the merchant's home town
    EXPECT_EQ(ask.x, 150);
    EXPECT_EQ(ask.y, 150);
    s.destTown = 1;
    for (int t = 0; t < 64; ++t) {
        ++world.tick;
        RouteRequest none;
        s.Move(RunningSea(), i, &none);
        if (none.ship != 0xFFFF) ask = none;
        s.Move(RunningSea(), i); // a machine that does not ask
    }
    EXPECT_FALSE(s.path);
    EXPECT_EQ(ask.town, 1);
    EXPECT_EQ(ask.x, 400);
    EXPECT_EQ(ask.y, 300);
}

TEST_F(SailingTest, RestoringPathsKeepsShipsOnCourseAndRescuesStrays) {
    uint16_t i;
    CShip& s = NewShip(&i);
    s.destTown = 1;
    s.SetOut(TestState().world, TestState().townTable, TestState().navigator);
    s.state = kShipAtSea;
    for (int t = 0; t < 30; ++t) {
        ++world.tick;
        s.Move(RunningSea(), i);
    }
    const SeaRoutePtr before = s.path;
    const int32_t x = s.posX, sx = s.stepX;
    s.RestorePath(RunningSea(), TestState().ships, i);
    EXPECT_EQ(s.path, before);
    EXPECT_EQ(s.posX, x);
    EXPECT_EQ(s.stepX, sx);

    // Off its course (moved sideways): planned again toward its destination.
    s.posY += 20 << 16;
    s.RestorePath(RunningSea(), TestState().ships, i);
    EXPECT_NE(s.path, before);
    EXPECT_EQ(s.path->points.back(), (ChartPoint{400, 300}));

    // Off the chart: put at (100, 100) first.
    s.SetChartPos(3000, 50);
    s.RestorePath(RunningSea(), TestState().ships, i);
    EXPECT_EQ(s.path->points.front(), (ChartPoint{100, 100}));
}

TEST_F(SailingTest, HaltingAndCopyingCourses) {
    uint16_t a, b;
    CShip& lead = NewShip(&a);
    CShip& other = NewShip(&b);
    lead.destTown = 1;
    lead.SetOut(TestState().world, TestState().townTable, TestState().navigator);
    for (int t = 0; t < 10; ++t) {
        ++world.tick;
        lead.Move(RunningSea(), a);
    }
    other.path.reset();
    other.CopyCourse(lead);
    EXPECT_EQ(other.posX, lead.posX);
    EXPECT_EQ(other.pathIndex, lead.pathIndex);
    EXPECT_EQ(other.ownPath, 1);
    EXPECT_NE(other.path, lead.path);
    EXPECT_EQ(other.path->points, lead.path->points);

    lead.town = 255;
    EXPECT_EQ(lead.Halt(TestState().seat.localMerchant, a), 255);
    EXPECT_FALSE(lead.path);
    EXPECT_EQ(lead.speed, 0);
    EXPECT_EQ(lead.posX & 0xFFFF, 0);
    EXPECT_EQ(lead.destTown, 255);
}

TEST_F(SailingTest, NearestOpenTownAvoidsClosedPorts) {
    sea.PlaceTown(2, 600, 500, 580, 489);
    uint16_t i;
    CShip& s = NewShip(&i);
    s.SetChartPos(300, 300);
    s.shipClass = 2;
    sea.Town(1).situation = 0x200; // closed
    s.RepathToNearestOpenTown(RunningSea(), TestState().ships, i, 0);
    EXPECT_EQ(s.destTown, 2);
    sea.Town(1).situation = 0;
    s.RepathToNearestOpenTown(RunningSea(), TestState().ships, i, 0);
    EXPECT_EQ(s.destTown, 1); // the first town on equal distances
}

} // namespace
