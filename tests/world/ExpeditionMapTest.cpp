// The expedition map: the voyage lengths along the sea route out of the
// league, reading the map, and the discovery records over it (the nearest
// point, a computer's target, the chart picture).

#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "world/DiscoveryRecord.h"
#include "world/ExpeditionTable.h"
#include "world/ForeignPlace.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

using namespace velmora;

namespace {

using P = ExpeditionPoint;

// Expected lengths are built from whole legs, so a change in the scale or the rounding shows up
// here. The 3-4-5 triangle gives the scale: 5 map units x 29 = 145.
TEST(ExpeditionMap, VoyageLengthsFollowTheRouteOut) {
    EXPECT_EQ(CExpeditionTable::DistanceFromHome(CExpeditionTable::kWaypointA), 691);
    EXPECT_EQ(CExpeditionTable::DistanceFromHome(CExpeditionTable::kWaypointB), 691 + 2 * 1678);
    EXPECT_EQ(CExpeditionTable::DistanceFromHome(CExpeditionTable::kWaypointC), 691 + 1678 + 3165);
    EXPECT_EQ(CExpeditionTable::DistanceStraight({0, 0}, {3, 4}), 145);
    // The waypoints' own legs are the named constants.
    EXPECT_EQ(CExpeditionTable::DistanceStraight(CExpeditionTable::kWaypointA, CExpeditionTable::kWaypointB),
              CExpeditionTable::kAToB);
    // B to C is 109 across and 6 down: the root of 11917 is about 109.16, times 29 is 3165.8, cut
    // to 3165. A moved waypoint therefore needs its leg constants changed with it.
    EXPECT_EQ(CExpeditionTable::DistanceStraight(CExpeditionTable::kWaypointB, CExpeditionTable::kWaypointC),
              CExpeditionTable::kBToC);

    // Each leg is truncated before it is weighted and added. The second case is 2 x 3808 + 233 =
    // 7849, where truncating only the final sum would give 7850.
    struct Case {
        P p, q;
        int32_t length;
    } cases[] = {
        // Two points of zone 1: the straight line, truncated.
        {{230, 20}, {240, 25}, static_cast<int32_t>(std::trunc(29 * std::sqrt(125.0)))},
        // Zone 0 to zone 1: out to A at twice the weight, then on.
        {{100, 50}, {230, 20}, 2 * CExpeditionTable::DistanceStraight({100, 50}, {226, 13}) +
                                   CExpeditionTable::DistanceStraight({226, 13}, {230, 20})},
        // Zone 0 to zone 2 goes by B.
        {{100, 50}, {300, 80}, 2 * CExpeditionTable::DistanceStraight({100, 50}, {216, 70}) +
                                   CExpeditionTable::DistanceStraight({216, 70}, {300, 80})},
        // Zone 1 to zone 3: by B and C.
        {{230, 20}, {345, 84}, CExpeditionTable::DistanceStraight({230, 20}, {216, 70}) +
                                   CExpeditionTable::DistanceStraight({216, 70}, {325, 64}) +
                                   CExpeditionTable::DistanceStraight({325, 64}, {345, 84})},
    };
    // The length must not depend on which end is named first, even where only the leg in zone 0 is
    // doubled. The last case is 1505 + 3165 + 820 = 5490 both ways.
    for (const Case& c : cases) {
        EXPECT_EQ(CExpeditionTable::DistanceBetween(c.p, c.q), c.length) << c.p.x << "," << c.p.y;
        EXPECT_EQ(CExpeditionTable::DistanceBetween(c.q, c.p), c.length) << "either way round";
    }
    EXPECT_EQ(CExpeditionTable::Zone(215, 0), 0);
    EXPECT_EQ(CExpeditionTable::Zone(248, 22), 1);
    EXPECT_EQ(CExpeditionTable::Zone(300, 80), 2);
    EXPECT_EQ(CExpeditionTable::Zone(345, 84), 3);
}

// The file is a row of little-endian 16-bit pairs, x before y. These nine bytes give (5, 6) and
// (0x0107, 8) = (263, 8), and the ninth byte is dropped. The length is passed to the string
// because the data contains zero bytes.
TEST(ExpeditionMap, ReadsTheFileOnceAndKeepsAMissingOneEmpty) {
    test::TempDir dir;
    dir.Write("map.dat", std::string("\x05\x00\x06\x00\x07\x01\x08\x00\x09", 9));
    CExpeditionTable map;
    // A missing file must not use up the single read: the same map object still loads the real
    // file afterwards.
    EXPECT_FALSE(map.Load(dir.File("none.dat")));
    EXPECT_FALSE(map.IsLoaded());
    EXPECT_EQ(map.NearestPoint(1, 1), -1);
    ASSERT_TRUE(map.Load(dir.File("map.dat")));
    ASSERT_EQ(map.Count(), 2) << "whole pairs only";
    EXPECT_EQ(map.Point(1), (P{263, 8}));
    // Read again, this file would leave one point at (1, 1). Load still returns true, but the
    // count of 2 shows that the first points stayed.
    dir.Write("map.dat", std::string("\x01\x00\x01\x00", 4));
    ASSERT_TRUE(map.Load(dir.File("map.dat")));
    EXPECT_EQ(map.Count(), 2) << "kept for the run";
}

// One bad point refuses the whole map, not just that point. Unlike a missing file, a refused one
// also blocks later reads, so the player gets a single message and not one for each attempt.
TEST(ExpeditionMap, AMapWithAPointOffTheChartIsRefusedOnceAndStaysEmpty) {
    test::TempDir dir;
    test::MessageBoxRecorder messages;
    // The second point lies at x 400, one past the chart's right edge; a
    // point at y 150 is as far off.
    for (const std::string& bytes : {std::string("\x05\x00\x06\x00\x90\x01\x08\x00", 8),
                                    std::string("\x05\x00\x96\x00", 4)}) {
        dir.Write("map.dat", bytes);
        messages.texts.clear();
        CExpeditionTable map;
        EXPECT_FALSE(map.Load(dir.File("map.dat")));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("map.dat"), std::string::npos) << messages.texts[0];
        EXPECT_EQ(map.Count(), 0);
        // (5, 6) is the first pair of the first file and lies on the chart, so -1 here shows that
        // the good points read before the bad one are gone too.
        EXPECT_EQ(map.NearestPoint(5, 6), -1) << "no ship sails to a point of it";
        dir.Write("map.dat", std::string("\x01\x00\x01\x00", 4));
        map.Load(dir.File("map.dat"));
        EXPECT_EQ(map.Count(), 0) << "not read again";
        EXPECT_EQ(messages.texts.size(), 1u);
    }
    // The last point of the chart is on it.
    messages.texts.clear();
    // 0x018F is 399 and 0x0095 is 149, the highest x and y on a chart of 400 by 150.
    dir.Write("map.dat", std::string("\x8F\x01\x95\x00", 4));
    CExpeditionTable edge;
    ASSERT_TRUE(edge.Load(dir.File("map.dat")));
    EXPECT_EQ(edge.Point(0), (P{399, 149}));
    EXPECT_TRUE(messages.texts.empty());
}

// A map of `n` points: point i at (i % 400, i / 400 * 3 + 1).
CExpeditionTable MapOf(int n) {
    // Up to 400 points the x equals the index, which lets the tests read a chosen point straight
    // from its x. Point 450 lies at (50, 4).
    std::vector<P> points;
    for (int i = 0; i < n; ++i) points.push_back({i % 400, i / 400 * 3 + 1});
    CExpeditionTable map;
    map.SetPoints(points);
    return map;
}

// The result tells the group of the marked point: true for an index below 100, false from 100 on.
// (15, 10) is 5 away from both point 3 and point 7, so the lower index has to win.
TEST(ExpeditionMap, TheNearestPointIsMarkedTheFirstOnTies) {
    std::vector<P> points(120, P{390, 140});
    points[3] = {10, 10};
    points[7] = {20, 10};
    points[110] = {300, 50};
    CExpeditionTable map;
    map.SetPoints(points);
    CDiscoveryRecord r;
    EXPECT_TRUE(MarkNearestPoint(r, map, 15, 10, false)) << "point 3 is one of the New World's";
    EXPECT_TRUE(r.IsSeen(3));
    EXPECT_FALSE(r.IsSeen(7));
    EXPECT_FALSE(r.IsVisited(3));
    EXPECT_FALSE(MarkNearestPoint(r, map, 301, 50, true)) << "point 110 lies in the southern seas";
    EXPECT_TRUE(r.IsSeen(110));
    EXPECT_TRUE(r.IsVisited(110));

    // Points past the records' room are never searched, however near.
    CExpeditionTable big = MapOf(500);
    // The copy shows which marks the next call adds. The position asked for is (50, 4), exactly on
    // point 450, so an unlimited search would pick that one.
    CDiscoveryRecord before = r;
    MarkNearestPoint(r, big, 450 % 400, 450 / 400 * 3 + 1, true);
    for (int i = 0; i < CDiscoveryRecord::kMaxPoints; ++i) {
        if (r.IsSeen(i) != before.IsSeen(i)) {
            EXPECT_LT(i, CExpeditionTable::kMostUsedPoints);
        }
    }
    EXPECT_EQ(big.UsedCount(), CExpeditionTable::kMostUsedPoints);
}

// The search starts at 100 + number % (count - 100), goes on past seen points and wraps to 100.
// PickTarget itself marks nothing, so the test has to mark each target before asking again.
TEST(ExpeditionMap, AComputersTargetIsACoastNotSeenYet) {
    const CExpeditionTable map = MapOf(130);
    CDiscoveryRecord r;
    int32_t x = 0, y = 0;
    r.PickTarget(map, {}, 0, &x, &y, false, 5);
    EXPECT_EQ(x, 105) << "from 100 + 5 % 30";
    r.MarkSeen(105, false);
    r.MarkSeen(106, false);
    r.PickTarget(map, {}, 0, &x, &y, false, 5);
    EXPECT_EQ(x, 107);
    r.PickTarget(map, {}, 0, &x, &y, false, 29);
    EXPECT_EQ(x, 129);
    r.MarkSeen(129, false);
    r.PickTarget(map, {}, 0, &x, &y, false, 29);
    EXPECT_EQ(x, 100) << "wrapping once to the group's first";
    for (int i = 100; i < 130; ++i) r.MarkSeen(i, false);
    r.PickTarget(map, {}, 0, &x, &y, false, 29);
    EXPECT_EQ(x, -1) << "every far point seen";
    EXPECT_EQ(y, -1);
    // A map without a second group has no target, and no division by zero.
    for (int n : {0, 50, 100}) {
        // Starting from 0 makes sure that the -1 is written by the call. With 100 points or fewer
        // the second group's size is not positive and cannot serve as a divisor.
        x = y = 0;
        CDiscoveryRecord().PickTarget(MapOf(n), {}, 0, &x, &y, false, 200);
        EXPECT_EQ(x, -1) << n;
        EXPECT_EQ(y, -1) << n;
    }
}

// The slot number, not the place number, orders this search. From slot 3 it passes the
// undiscovered port in slot 4 and takes slot 6, discovered at tick 500. Place targets come from
// PointOf, so an empty map will do.
TEST(ExpeditionMap, AComputersTargetPlaceIsADiscoveredPort) {
    std::array<CForeignPlace, kForeignPlacesInPlay> places{};
    places[2].Init(35, 0, 0, 0); // a village
    places[4].Init(12, 0, 0, 0); // Roma
    places[6].Init(29, 0, 0, 0); // Tobruk
    places[6].discoveredTick = 500;
    places[2].discoveredTick = 10;
    int32_t x = 0, y = 0;
    CDiscoveryRecord r;
    r.PickTarget(MapOf(0), places, 1000, &x, &y, true, 3);
    EXPECT_EQ(P(x, y), CForeignPlace::PointOf(29)) << "the discovered port; the village never";
    r.PickTarget(MapOf(0), places, 499, &x, &y, true, 3);
    EXPECT_EQ(P(x, y), CForeignPlace::PointOf(12)) << "before its discovery: the first port in use";
    r.PickTarget(MapOf(0), places, 1000, &x, &y, true, 7);
    EXPECT_EQ(P(x, y), CForeignPlace::PointOf(29)) << "wrapping once";
    std::array<CForeignPlace, kForeignPlacesInPlay> none{};
    r.PickTarget(MapOf(0), none, 1000, &x, &y, true, 7);
    EXPECT_EQ(x, -1);
    // These are the two ends of the ports, 0 and 29, and of the villages, 30 and 49.
    EXPECT_EQ(P(248, 22), CForeignPlace::PointOf(0));
    EXPECT_EQ(P(345, 84), CForeignPlace::PointOf(29));
    EXPECT_EQ(P(93, 8), CForeignPlace::PointOf(30));
    EXPECT_EQ(P(40, 144), CForeignPlace::PointOf(49));
}

// A seen point is drawn as a disk that fades with the square of the distance: 255 - k x d x d.
// Radius and k depend on the zoom and on whether the point was visited.
TEST(ExpeditionMap, TheChartIsEnlargedUntilTheNewWorldIsSeen) {
    std::vector<P> points(120, P{0, 0});
    points[5] = {50, 100};
    points[110] = {292, 54};
    CExpeditionTable map;
    map.SetPoints(points);
    CDiscoveryRecord r;
    r.regions = 0x24;
    r.MarkSeen(110, true);
    std::vector<uint8_t> pixels;
    uint32_t regions = 0;
    ASSERT_TRUE(r.RenderMap(map, pixels, &regions)) << "none of the first hundred seen";
    EXPECT_EQ(regions, 0x24u);
    ASSERT_EQ(pixels.size(), 400u * 150u);
    auto at = [&](int x, int y) { return pixels[size_t(y) * 400 + size_t(x)]; };
    // (292, 54) enlarged is (200, 71): a visited point's disk of radius 13, k 2.
    EXPECT_EQ(at(200, 71), 255);
    // Three pixels off gives 255 - 2 x 9 = 237, and eleven off gives 255 - 2 x 121 = 13.
    EXPECT_EQ(at(203, 71), 255 - 2 * 9);
    EXPECT_EQ(at(211, 71), 255 - 2 * 121);
    EXPECT_EQ(at(200, 85), CDiscoveryRecord::kFog) << "beyond the radius";
    EXPECT_EQ(at(5, 5), CDiscoveryRecord::kFog);

    // One seen point below 100 ends the enlargement, so the same points are now drawn at their own
    // coordinates. Passing null for the regions is allowed.
    r.MarkSeen(5, false);
    ASSERT_FALSE(r.RenderMap(map, pixels, nullptr));
    EXPECT_EQ(at(292, 54), 255) << "the whole map now, unscaled";
    EXPECT_EQ(at(295, 54), 255 - 5 * 9);
    EXPECT_EQ(at(50, 100), 255);
    EXPECT_EQ(at(53, 100), 255 - 8 * 9) << "seen, not visited: the smaller disk";
    EXPECT_EQ(at(50, 106), CDiscoveryRecord::kFog);
    // Points 96..99, the fourth word's low bits, still count as the New World.
    CDiscoveryRecord late;
    // Point 100 is bit 4 of the word that holds 96 to 99 in bits 0 to 3. Testing that word as a
    // whole would end the enlargement too early.
    late.MarkSeen(100, false);
    EXPECT_TRUE(late.ShowsZoomed());
    late.MarkSeen(99, false);
    EXPECT_FALSE(late.ShowsZoomed());
}

} // namespace
