// The ship menu on the chart in the real program on a virtual X server: on
// the chart that F5 shows, a click on the home town's harbour label selects
// the player's ship and slides in the ship menu.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"
#include "session/MapSetup.h"
#include "world/TownTable.h"

#include <cstdlib>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

using ShipMenuOnChart = ProgramOnX;

// The chart lies below the top bar, left of the side menus; the ship menu
// slides in right of it.
constexpr int kChartLeft = 0, kChartTop = 48, kChartRight = 556, kChartBottom = 600;
constexpr int kMenuLeft = 580, kMenuTop = 400, kMenuRight = 770, kMenuBottom = 590;
// The home town's button on the chart: a gold disc 22 pixels wide.
constexpr int kTownSymbol = 22;
// The harbour label: 55 x 25 from the harbour-ship position.
constexpr int kLabelWidth = 55, kLabelHeight = 25;

bool Near(const uint8_t* p, const uint8_t* c, int d) {
    return std::abs(p[0] - c[0]) <= d && std::abs(p[1] - c[1]) <= d && std::abs(p[2] - c[2]) <= d;
}

bool Sea(const uint8_t* p) { return p[2] > p[0] + 15; }
bool Sand(const uint8_t* p) { return p[0] > p[2] + 40 && p[0] > 150; }

template <class Is>
int Share(const Grab& g, int left, int top, int right, int bottom, Is is) {
    int hits = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2, ++all)
            if (is(g.At(x, y))) ++hits;
    return all ? hits * 100 / all : 0;
}

bool ChartShown(const Grab& g) {
    return Share(g, kChartLeft, kChartTop, kChartRight, kChartBottom, Sea) > 20 &&
           Share(g, kChartLeft, kChartTop, kChartRight, kChartBottom, Sand) > 20;
}

// The centre of the gold disc of the home town's button; none when the
// chart shows no such disc.
std::optional<std::pair<int, int>> HomeButton(const Grab& g) {
    static constexpr uint8_t kGold[3] = {210, 168, 60};
    long sx = 0, sy = 0, n = 0;
    for (int y = kChartTop; y < kChartBottom; ++y)
        for (int x = kChartLeft; x < kChartRight; ++x)
            if (Near(g.At(x, y), kGold, 12)) {
                sx += x;
                sy += y;
                ++n;
            }
    // A disc of radius 8 holds some 200 pixels, less its tower.
    if (n < 80 || n > 400) return std::nullopt;
    return std::pair<int, int>{int(sx / n), int(sy / n)};
}

// Pixels that differ between two grabs within a rectangle, in percent.
int Changed(const Grab& a, const Grab& b, int left, int top, int right, int bottom) {
    int hits = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2, ++all) {
            const uint8_t *p = a.At(x, y), *q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 30) ++hits;
        }
    return all ? hits * 100 / all : 0;
}

// Where a new game of the standard map puts the player, as the town table
// places it on the chart.
struct HomeSites {
    TownTableEntry home;
};

std::optional<HomeSites> ReadSites() {
    CMapSetup map;
    CTownTable table;
    if (!map.Load("Standard24") || !table.LoadAll()) return std::nullopt;
    // The settings start from town 9 and settle on a town a merchant may
    // live in.
    const int home = map.PrevHomeTown(map.NextHomeTown(9));
    if (home < 0) return std::nullopt;
    HomeSites s;
    for (int i = 0; i < map.count; ++i) {
        const TownTableEntry& e = table.Get(map.townIndex[size_t(i)]);
        if (i == home) s.home = e;
    }
    return s;
}

} // namespace

// F5 shows the chart centred on the home town; its harbour label counts the
// player's one ship. A click on it selects the ship and slides in the ship
// menu.
TEST_F(ShipMenuOnChart, TheHarbourLabelSelectsTheShipAndSlidesInTheMenu) {
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    Press(XK_F5);
    std::optional<Grab> chart = Await([](const Grab& g) { return ChartShown(g) && HomeButton(g); });
    ASSERT_TRUE(chart) << "F5 did not show the chart with the home town; " << Log();

    // The label's place from the home town's button.
    const std::pair<int, int> button = *HomeButton(*chart);
    const int bx = button.first, by = button.second;
    const TownTableEntry& home = sites->home;
    auto onScreen = [&](int chartX, int chartY) {
        return std::pair<int, int>{bx + chartX - home.symbolX - kTownSymbol / 2,
                                   by + chartY - home.symbolY - kTownSymbol / 2};
    };
    const std::pair<int, int> label = onScreen(home.landShipX + kLabelWidth / 2, home.landShipY + kLabelHeight / 2);
    const int lx = label.first, ly = label.second;
    ASSERT_TRUE(lx > kChartLeft && lx < kChartRight && ly > kChartTop && ly < kChartBottom)
        << "the home harbour's label lies off the chart at " << lx << ", " << ly;

    Click(lx, ly);
    std::optional<Grab> menu = Await([&](const Grab& g) {
        return Changed(g, *chart, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 30;
    });
    ASSERT_TRUE(menu) << "the ship menu did not slide in; " << Log();

    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(ShipMenuOnChart, TheHarbourLabelSelectsTheShipAndSlidesInTheMenu) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
