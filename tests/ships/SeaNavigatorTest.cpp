// The sea navigator on small hand-made charts: line of sight, nearest water,
// routes round land, town routes, detours and the loading of its files.

#include "world/TownTable.h"
#include "SeaWorld.h"
#include "kit/TempDir.h"

#include "common/ByteStream.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <fstream>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

// A chart of w x h cells, water except the given land cells, with nav points
// and a matrix computed the way the data generator does.
struct SmallChart {
    int w, h;
    std::vector<uint8_t> cells;
    std::vector<NavCell> points;

    SmallChart(int width, int height) : w(width), h(height), cells(static_cast<size_t>(width) * height, 0) {}
    void Land(int x0, int y0, int x1, int y1) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) cells[static_cast<size_t>(y) * w + x] = 1;
    }
    bool Install(CSeaNavigator& nav) {
        std::string error;
        // Sight first needs the grid; one dummy point will do.
        if (!nav.SetData(w, h, cells, {{0, 0}}, {NavMatrixEntry{}}, &error)) return false;
        const size_t n = points.size();
        std::vector<int64_t> d(n * n, INT_MAX / 4);
        std::vector<int16_t> next(n * n, 0);
        for (size_t i = 0; i < n; ++i)
            for (size_t j = 0; j < n; ++j) {
                next[i * n + j] = static_cast<int16_t>(j);
                if (i == j) d[i * n + j] = 0;
                else if (nav.IsLineClear(points[i], points[j]))
                    d[i * n + j] = static_cast<int64_t>(std::hypot(points[i].x - points[j].x, points[i].y - points[j].y) + 0.5);
            }
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < n; ++i)
                for (size_t j = 0; j < n; ++j)
                    if (d[i * n + k] + d[k * n + j] < d[i * n + j]) {
                        d[i * n + j] = d[i * n + k] + d[k * n + j];
                        next[i * n + j] = next[i * n + k];
                    }
        std::vector<NavMatrixEntry> m(n * n);
        for (size_t i = 0; i < n * n; ++i) m[i] = {static_cast<int32_t>(d[i]), next[i]};
        return nav.SetData(w, h, cells, points, m, &error);
    }
};

ChartPoint Chart(int cx, int cy) { return CellToChart(NavCell{cx, cy}); }

// A 40 x 30 sea with an island (x 15..23) in the middle and four nav points
// round it.
class IslandChart : public ::testing::Test {
protected:
    void SetUp() override {
        chart.Land(15, 8, 23, 21);
        chart.points = {{12, 5}, {27, 5}, {12, 24}, {27, 24}};
        ASSERT_TRUE(chart.Install(TestState().navigator));
        const ChartPoint a = Chart(5, 15), b = Chart(35, 15);
        sea.PlaceTown(0, a.x, a.y, a.x - 30, a.y - 11);
        sea.PlaceTown(1, b.x, b.y, b.x + 8, b.y - 11);
    }
    SeaWorld sea;
    SmallChart chart{40, 30};
    CSeaNavigator& nav = TestState().navigator;
};

TEST(SeaNavigatorGeometry, CellsAndChartConvert) {
    EXPECT_EQ(ChartToCell(68, kNavOriginX), 0);
    EXPECT_EQ(CellToChart(0, kNavOriginX), 68);
    EXPECT_EQ(CellToChart(100, kNavOriginX), 68 + 354);
    for (int c : {0, 1, 7, 100, 639}) EXPECT_EQ(ChartToCell(CellToChart(c, 68), 68), c);
}

TEST(SeaNavigatorGeometry, FixedSegmentsBlockInBothDirections) {
    SeaWorld sea;
    SmallChart open(650, 480);
    open.points = {{0, 0}};
    ASSERT_TRUE(open.Install(TestState().navigator));
    const struct {
        NavCell a, b;
        bool clear;
    } cases[] = {
        {{180, 400}, {195, 400}, false}, // across x 187 (357..471)
        {{180, 300}, {195, 300}, true},  // above its upper end
        {{300, 400}, {300, 420}, false}, // across y 409 (107..639)
        {{100, 400}, {100, 420}, true},  // west of its start
        {{180, 380}, {195, 390}, false}, // slanting across x 187
        {{600, 60}, {630, 40}, false},   // across x 621 (22..471) near its top
        {{600, 20}, {630, 10}, true},    // above its upper end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TestState().navigator.IsLineClear(c.a, c.b), c.clear) << c.a.x << "," << c.a.y << " -> " << c.b.x << "," << c.b.y;
        EXPECT_EQ(TestState().navigator.IsLineClear(c.b, c.a), c.clear) << "reversed";
    }
}

TEST_F(IslandChart, LineOfSightAndNearestWater) {
    EXPECT_TRUE(nav.IsLineClear({5, 5}, {35, 5}));
    EXPECT_FALSE(nav.IsLineClear({5, 15}, {35, 15}));
    EXPECT_TRUE(nav.IsLineClear({3, 3}, {3, 3}));
    // Neither end is tested: a line from land to its neighbour cell is clear.
    EXPECT_TRUE(nav.IsLineClear({15, 8}, {14, 8}));

    NavCell c{19, 15};
    ASSERT_TRUE(nav.FindNearestWater(c, 10));
    EXPECT_EQ(c, (NavCell{14, 15})); // 5 cells left or right: the smaller x offset wins
    NavCell corner{15, 8};
    ASSERT_TRUE(nav.FindNearestWater(corner, 3));
    EXPECT_EQ(corner, (NavCell{14, 8})); // (-1, 0) before (0, -1)
    NavCell inland{19, 15};
    EXPECT_FALSE(nav.FindNearestWater(inland, 3));
    EXPECT_EQ(inland, (NavCell{19, 15}));
    NavCell outside{-1, 3};
    EXPECT_FALSE(nav.FindNearestWater(outside, 50));
    NavCell water{2, 2};
    EXPECT_TRUE(nav.FindNearestWater(water, 0));
}

TEST_F(IslandChart, RoutesGoRoundTheIsland) {
    SeaRoutePtr r;
    EXPECT_TRUE(nav.FindRouteDirect({Chart(5, 15), Chart(5, 15)}, r));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->points.size(), 1u);

    EXPECT_TRUE(nav.FindRouteDirect({Chart(5, 5), Chart(35, 5)}, r));
    EXPECT_EQ(r->points, (std::vector<ChartPoint>{Chart(5, 5), Chart(35, 5)}));

    const ChartPoint from = Chart(5, 15), to = Chart(35, 15);
    EXPECT_TRUE(nav.FindRouteDirect({from, to}, r));
    ASSERT_TRUE(r);
    ASSERT_GE(r->points.size(), 3u);
    EXPECT_EQ(r->points.front(), from);
    EXPECT_EQ(r->points.back(), to);
    for (size_t i = 0; i < r->points.size(); ++i) {
        const NavCell c = ChartToCell(r->points[i]);
        EXPECT_TRUE(nav.IsWater(c.x, c.y)) << "point " << i;
        if (i > 0) {
            EXPECT_FALSE(r->points[i] == r->points[i - 1]);
        }
    }
    // A way through given points.
    EXPECT_TRUE(nav.FindRouteDirect({from, Chart(20, 3), to}, r));
    EXPECT_EQ(r->points.front(), from);
    EXPECT_EQ(r->points.back(), to);

    // An end that cannot be moved onto water within 50 cells gives no route.
    SmallChart solid(60, 60);
    solid.Land(0, 0, 59, 59);
    solid.cells[0] = 0;
    solid.points = {{0, 0}};
    ASSERT_TRUE(solid.Install(nav));
    EXPECT_FALSE(nav.FindRouteDirect({Chart(55, 55), Chart(0, 0)}, r));
    EXPECT_FALSE(r);
    EXPECT_TRUE(nav.FindRouteDirect({Chart(30, 20), Chart(0, 0)}, r));
}

TEST_F(IslandChart, TownRoutesAreSharedAndStayAsBuilt) {
    nav.BuildTownRoutes(sea.world, sea.state.townTable);
    ASSERT_EQ(nav.TownRoutesSize(), 2u);
    EXPECT_EQ(nav.TownRoute(0, 0)->points.size(), 1u);
    const SeaRoutePtr shared = nav.TownRoute(0, 1);
    ASSERT_TRUE(shared);
    const std::vector<ChartPoint> built = shared->points;

    SeaRoutePtr r;
    EXPECT_FALSE(nav.FindRoute(TestState().world, TestState().townTable, {Chart(5, 15), Chart(35, 15)}, r)); // not owned
    EXPECT_EQ(r, shared);
    // From elsewhere in the town's box: an owned copy starting there; the
    // shared route is left as it was.
    const TownTableEntry& p = sea.state.townTable.Get(0);
    const ChartPoint inBox{static_cast<int16_t>(p.symbolX + 5), static_cast<int16_t>(p.symbolY + 5)};
    EXPECT_TRUE(nav.FindRoute(TestState().world, TestState().townTable, {inBox, Chart(35, 15)}, r));
    EXPECT_EQ(r->points.front(), inBox);
    EXPECT_EQ(shared->points, built);
}

TEST_F(IslandChart, LaterBuildsGiveWhatAFreshSearchGives) {
    // The chart keeps what it found: a second build hands out the same
    // routes, and whatever changed in between (towns swapped, a town moved,
    // another chart), every route and sea spot is what a navigator that
    // never built before finds.
    nav.BuildTownRoutes(sea.world, sea.state.townTable);
    const SeaRoutePtr first = nav.TownRoute(0, 1);
    ASSERT_TRUE(first);
    nav.BuildTownRoutes(sea.world, sea.state.townTable);
    EXPECT_EQ(nav.TownRoute(0, 1), first) << "searched again";

    auto expectFresh = [&](const char* what) {
        CSeaNavigator fresh;
        ASSERT_TRUE(chart.Install(fresh));
        fresh.BuildTownRoutes(sea.world, sea.state.townTable);
        nav.BuildTownRoutes(sea.world, sea.state.townTable);
        ASSERT_EQ(nav.TownRoutesSize(), fresh.TownRoutesSize()) << what;
        for (uint32_t i = 0; i < fresh.TownRoutesSize(); ++i) {
            EXPECT_EQ(nav.SeaSpots(i), fresh.SeaSpots(i)) << what << " town " << i;
            for (uint32_t j = 0; j < fresh.TownRoutesSize(); ++j) {
                const SeaRoutePtr a = nav.TownRoute(i, j), b = fresh.TownRoute(i, j);
                ASSERT_EQ(!a, !b) << what << " " << i << "-" << j;
                if (a) {
                    EXPECT_EQ(a->points, b->points) << what << " " << i << "-" << j;
                }
            }
        }
    };
    const ChartPoint a = Chart(5, 15), b = Chart(35, 15);
    sea.PlaceTown(0, b.x, b.y, b.x + 8, b.y - 11);
    sea.PlaceTown(1, a.x, a.y, a.x - 30, a.y - 11);
    expectFresh("towns swapped");
    // The symbol moves over the water near the approach: other spots are
    // left out.
    sea.PlaceTown(0, b.x, b.y, b.x - 20, b.y - 11);
    expectFresh("symbol moved");
    chart.Land(2, 2, 8, 6);
    ASSERT_TRUE(chart.Install(nav));
    expectFresh("another chart");
}

TEST_F(IslandChart, TownsAtPositions) {
    const TownTableEntry& p = sea.state.townTable.Get(1);
    ChartPoint out;
    EXPECT_EQ(FindTownAtPosition(TestState().world, TestState().townTable, p.approachX, p.approachY, &out), 1u);
    EXPECT_EQ(FindTownAtPosition(TestState().world, TestState().townTable, p.symbolX + 1, p.symbolY + 1, &out), 1u);
    EXPECT_EQ(out, (ChartPoint{static_cast<int16_t>(p.approachX), static_cast<int16_t>(p.approachY)}));
    // The box edges are outside (open intervals).
    EXPECT_EQ(FindTownAtPosition(TestState().world, TestState().townTable, p.symbolX, p.symbolY + 5, &out), kChartTowns);
    EXPECT_EQ(FindTownAtPosition(TestState().world, TestState().townTable, p.symbolX + 22, p.symbolY + 5, &out), kChartTowns);
    EXPECT_EQ(out, (ChartPoint{static_cast<int16_t>(p.symbolX + 22), static_cast<int16_t>(p.symbolY + 5)}));
    EXPECT_EQ(TownIndexAtPosition(TestState().world, TestState().townTable, p.symbolX + 22, p.symbolY + 5), -1);
}

TEST_F(IslandChart, TheMerchantsMarkedSite) {
    const uint16_t m = sea.AddMerchant(true);
    const TownTableEntry& p = sea.state.townTable.Get(1);
    const ChartPoint inBox{static_cast<int16_t>(p.symbolX + 1), static_cast<int16_t>(p.symbolY + 1)};
    const ChartPoint edge{static_cast<int16_t>(p.symbolX), inBox.y};
    auto marked = [&](ChartPoint pos, ChartPoint* out) {
        return nav.FindMarkedPlaceAtPosition(sea.world, sea.state.townTable, m, pos, out);
    };
    ChartPoint out{};
    EXPECT_FALSE(marked(inBox, &out)); // nothing marked
    sea.Merchant(m).markedSite = 1;
    ASSERT_TRUE(marked(inBox, &out));
    EXPECT_EQ(out, (ChartPoint{static_cast<int16_t>(p.approachX), static_cast<int16_t>(p.approachY)}));
    EXPECT_FALSE(marked(edge, &out));
    EXPECT_FALSE(nav.FindMarkedPlaceAtPosition(sea.world, sea.state.townTable, 0xFFFF, inBox, &out)); // no merchant
}

TEST(SeaNavigatorGeometry, DetourGoesRoundTheOctagonOnWater) {
    SeaWorld sea;
    SmallChart open(120, 100);
    open.points = {{0, 0}};
    ASSERT_TRUE(open.Install(TestState().navigator));
    // A path due east through the centre (200, 200); the ship stands west.
    auto route = std::make_shared<SeaRoute>();
    route->points = {{100, 200}, {300, 200}, {350, 200}};
    auto detour = [&](const SeaRoutePtr& in, ChartPoint ship) {
        SeaRoutePtr path = in;
        uint8_t owned = 0;
        EXPECT_TRUE(TestState().navigator.DetourAround(path, {200, 200}, ship, 1, 1, owned));
        EXPECT_EQ(owned, 1);
        EXPECT_NE(path, in);
        return path->points;
    };
    // Four corners either way: clockwise (over the top) first.
    EXPECT_EQ(detour(route, {150, 200}), (std::vector<ChartPoint>{{100, 200}, {150, 200}, {160, 200}, {174, 174},
                                                                  {200, 160}, {226, 174}, {300, 200}, {350, 200}}));
    // Land under the top corner: the other way round.
    const NavCell top = ChartToCell(ChartPoint{200, 160});
    open.Land(top.x, top.y, top.x, top.y);
    ASSERT_TRUE(open.Install(TestState().navigator));
    EXPECT_EQ(detour(route, {150, 200}), (std::vector<ChartPoint>{{100, 200}, {150, 200}, {174, 226}, {200, 240},
                                                                  {226, 226}, {240, 200}, {300, 200}, {350, 200}}));
    // Ship and resume point by the same side: only the ship's position goes in.
    auto near = std::make_shared<SeaRoute>();
    near->points = {{100, 200}, {152, 205}, {350, 200}};
    EXPECT_EQ(detour(near, {150, 200}),
              (std::vector<ChartPoint>{{100, 200}, {150, 200}, {152, 205}, {350, 200}}));
}

TEST(SeaNavigatorGeometry, RoundCornerCutsTurnsAndKeepsStraightLines) {
    std::vector<ChartPoint> out;
    // The turn measure counts a straight run east as 180 (cut at 10 px on
    // either side, on the line) and a straight run north as 0 (kept).
    CSeaNavigator::RoundCorner({0, 0}, {50, 0}, {100, 0}, out, false);
    EXPECT_EQ(out, (std::vector<ChartPoint>{{40, 0}, {60, 0}}));
    out.clear();
    CSeaNavigator::RoundCorner({0, 100}, {0, 50}, {0, 0}, out, false);
    EXPECT_EQ(out, (std::vector<ChartPoint>{{0, 100}, {0, 50}}));
    out.clear();
    CSeaNavigator::RoundCorner({0, 100}, {0, 50}, {0, 0}, out, true);
    EXPECT_EQ(out, (std::vector<ChartPoint>{{0, 50}}));
    // A right angle: r = 90/180 x 25 = 12.5, at most 10.
    out.clear();
    CSeaNavigator::RoundCorner({0, 0}, {50, 0}, {50, 50}, out, false);
    EXPECT_EQ(out, (std::vector<ChartPoint>{{40, 0}, {50, 10}}));
    // A zero-length leg is left alone instead of dividing by zero.
    out.clear();
    CSeaNavigator::RoundCorner({50, 0}, {50, 0}, {50, 50}, out, true);
    EXPECT_EQ(out, (std::vector<ChartPoint>{{50, 0}}));
}

TEST(SeaNavigatorGeometry, PointOnRoute) {
    const ChartPoint pts[] = {{0, 0}, {100, 0}, {100, 100}};
    EXPECT_TRUE(CSeaNavigator::IsPointOnRoute(pts, 3, 50, 2, 0, 0, 0));
    EXPECT_FALSE(CSeaNavigator::IsPointOnRoute(pts, 3, 50, 5, 0, 0, 0));
    EXPECT_TRUE(CSeaNavigator::IsPointOnRoute(pts, 3, 101, 60, 0, 0, 0));
    // Behind the ship on the first leg does not count.
    EXPECT_FALSE(CSeaNavigator::IsPointOnRoute(pts, 3, 20, 0, 0, 60, 0));
    EXPECT_FALSE(CSeaNavigator::IsPointOnRoute(pts, 3, 150, 0, 0, 0, 0));
}

TEST(SeaNavigatorGeometry, SeaSpotsEndOnASparseChart) {
    // Five water cells: ten spots can never be found; the search stops.
    SeaWorld sea;
    SmallChart chart(30, 30);
    chart.Land(0, 0, 29, 29);
    for (int x = 10; x < 15; ++x) chart.cells[15 * 30 + x] = 0;
    chart.points = {{12, 15}};
    ASSERT_TRUE(chart.Install(TestState().navigator));
    const ChartPoint a = Chart(12, 15);
    sea.PlaceTown(0, a.x, a.y, a.x - 11, a.y - 30);
    TestState().navigator.BuildTownRoutes(sea.world, sea.state.townTable);
    EXPECT_LT(TestState().navigator.SeaSpots(0).size(), 10u);
}

// --- loading ---

void WriteNavFiles(const velmora::test::TempDir& dir, int n, int16_t badNext = -1) {
    ByteWriter g;
    g.U16(4);
    g.U16(3);
    g.Zeros(12);
    ByteWriter v;
    v.U16(static_cast<uint16_t>(n));
    v.U16(0);
    for (int i = 0; i < n; ++i) {
        v.I16(static_cast<int16_t>(i));
        v.I16(1);
    }
    ByteWriter m;
    for (int i = 0; i < n * n; ++i) {
        m.I32(1);
        m.I16(i == 1 && badNext >= 0 ? badNext : static_cast<int16_t>(i % n));
    }
    auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
        std::ofstream(dir.File(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    put("scripts/g.nav", g.Data());
    put("scripts/v.nav", v.Data());
    put("scripts/m.nav", m.Data());
}

TEST(SeaNavigatorLoad, ReadsTheFilesNamedInScrollmaps) {
    SeaWorld sea;
    velmora::test::TempDir dir(true);
    CSeaNavigator nav;
    std::string error;
    EXPECT_FALSE(nav.Load(&error));
    EXPECT_FALSE(error.empty());
    dir.Write("scripts/scrollmaps.ini", "[Navmap0]\nNavigationsmatrix=scripts\\g.nav\nNavigationsvektor=scripts\\v.nav\n"
                                        "Navpointmatrix=scripts\\m.nav\n");
    WriteNavFiles(dir, 2);
    ASSERT_TRUE(nav.Load(&error)) << error;
    EXPECT_EQ(nav.Width(), 4);
    EXPECT_EQ(nav.PointCount(), 2);
    EXPECT_EQ(nav.Point(1), (NavCell{1, 1}));

    // A matrix naming a point that does not exist, or cut short: refused,
    // and what was loaded stays.
    WriteNavFiles(dir, 2, 7);
    CSeaNavigator keep = nav;
    EXPECT_FALSE(nav.Load(&error));
    EXPECT_EQ(nav.PointCount(), 2);
    EXPECT_TRUE(nav.IsLoaded());
    WriteNavFiles(dir, 3);
    std::filesystem::resize_file(dir.File("scripts/m.nav"), 20);
    EXPECT_FALSE(nav.Load(&error));
    EXPECT_EQ(nav.PointCount(), 2);
}

// Damaged headers announce sizes the files cannot hold: each is refused by
// its size check, before anything is allocated for it (the smallest of them
// once asked for gigabytes), with a message saying which size was wrong.
TEST(SeaNavigatorLoad, SizesBeyondTheFilesAreRefusedBeforeAllocating) {
    SeaWorld sea;
    velmora::test::TempDir dir(true);
    dir.Write("scripts/scrollmaps.ini", "[Navmap0]\nNavigationsmatrix=scripts\\g.nav\nNavigationsvektor=scripts\\v.nav\n"
                                        "Navpointmatrix=scripts\\m.nav\n");
    auto header = [](uint16_t a, uint16_t b, size_t zeros) {
        ByteWriter w;
        w.U16(a);
        w.U16(b);
        w.Zeros(zeros);
        return w.Take();
    };
    const std::vector<uint8_t> grid = header(4, 3, 12), points = header(2, 0, 8), matrix(2 * 2 * 6, 0);
    struct Case {
        const char* name;
        std::vector<uint8_t> grid, points, matrix;
        const char* message;
    } const cases[] = {
        {"8-byte grid of 65535 x 65535 cells", header(0xFFFF, 0xFFFF, 4), points, matrix, "impossible size"},
        {"grid of 16383 x 16383 cells with 4", header(16383, 16383, 4), points, matrix, "shorter than its size"},
        {"grid of no cells", header(0, 3, 12), points, matrix, "impossible size"},
        {"65535 points, more than a matrix can name", grid, header(0xFFFF, 0, 4 * 0xFFFF), matrix,
         "more navigation points"},
        {"32768 points in 8 bytes", grid, header(0x8000, 0, 4), matrix, "fewer than their count"},
        {"32768 points with a matrix for 2", grid, header(0x8000, 0, 4 * 0x8000), matrix,
         "matrix is shorter than its points need"},
        {"no points", grid, header(0, 0, 0), matrix, "points missing"},
    };
    CSeaNavigator nav;
    std::string error;
    for (const Case& c : cases) {
        auto put = [&](const char* name, const std::vector<uint8_t>& bytes) {
            std::ofstream(dir.File(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        };
        put("scripts/g.nav", c.grid);
        put("scripts/v.nav", c.points);
        put("scripts/m.nav", c.matrix);
        error.clear();
        EXPECT_FALSE(nav.Load(&error)) << c.name;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
        EXPECT_FALSE(nav.IsLoaded()) << c.name;
    }
}

} // namespace
