// The ship menu on the chart in the real program on a virtual X server: on
// the chart that F5 shows, a click on the home town's harbour label selects
// the player's ship and slides in the ship menu; a right click on another
// town then sends the ship there, its route drawn on the chart.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"
#include "session/MapSetup.h"
#include "world/TownTable.h"

#include <cstdlib>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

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

// The chart's middle, where a notice opens its parchment over the chart.
constexpr int kNoticeLeft = 200, kNoticeTop = 230, kNoticeRight = 540, kNoticeBottom = 370;
// The ship menu's line that names where the selected ship is: its home town
// and an anchor while it lies in port.
constexpr int kPlaceLeft = 582, kPlaceTop = 404, kPlaceRight = 690, kPlaceBottom = 426;

// The route a selected ship of the player's sails, as the chart draws it.
bool RouteColour(const uint8_t* p) {
    static constexpr uint8_t kRoute[3] = {0x68, 0x78, 0x88};
    return Near(p, kRoute, 10);
}

// Chart pixels of the route's colour in `after` that were not in `before`.
int NewRoutePixels(const Grab& before, const Grab& after) {
    int n = 0;
    for (int y = kChartTop; y < kChartBottom; ++y)
        for (int x = kChartLeft; x < kChartRight; ++x)
            if (RouteColour(after.At(x, y)) && !RouteColour(before.At(x, y))) ++n;
    return n;
}

// Where a new game of the standard map puts the player, as the town table
// places it on the chart, and the other towns.
struct HomeSites {
    TownTableEntry home;
    std::vector<TownTableEntry> others;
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
        else s.others.push_back(e);
    }
    return s;
}

// On the chart that F5 shows, centred on the home town, the home harbour's
// label: its place on the screen, and the map from chart points to screen
// points.
struct HomeOnChart {
    Grab chart;
    int labelX = 0, labelY = 0;
    int dx = 0, dy = 0; // screen point = chart point + (dx, dy)
};

std::optional<HomeOnChart> Locate(const Grab& chart, const TownTableEntry& home) {
    const std::optional<std::pair<int, int>> button = HomeButton(chart);
    if (!button) return std::nullopt;
    HomeOnChart h;
    h.chart = chart;
    h.dx = button->first - home.symbolX - kTownSymbol / 2;
    h.dy = button->second - home.symbolY - kTownSymbol / 2;
    h.labelX = home.landShipX + kLabelWidth / 2 + h.dx;
    h.labelY = home.landShipY + kLabelHeight / 2 + h.dy;
    return h;
}

bool OnChart(int x, int y, int margin) {
    return x > kChartLeft + margin && x < kChartRight - margin && y > kChartTop + margin && y < kChartBottom - margin;
}

class ShipMenuOnChart : public ProgramOnX {
protected:
    // The chart takes its orders from the right button.
    void RightClick(int x, int y) { Click(x, y, 3); }

    // A new game, F5's chart centred on the home town, and a click on the
    // home harbour's label that slides in the ship menu: the home town on
    // the chart (with the chart before the click) and the screen with the
    // menu. False, with `m_why`, where a step fails.
    bool SelectTheShipAtHome(const HomeSites& sites, HomeOnChart& home, Grab& selected);
    std::string m_why;
};

bool ShipMenuOnChart::SelectTheShipAtHome(const HomeSites& sites, HomeOnChart& home, Grab& selected) {
    if (!Start()) return m_why = "no menu; " + Log(), false;
    if (!StartNewGame()) return m_why = "no game screen; " + Log(), false;
    Press(XK_F5);
    std::optional<Grab> chart = Await([](const Grab& g) { return ChartShown(g) && HomeButton(g); });
    if (!chart) return m_why = "F5 did not show the chart with the home town; " + Log(), false;
    const std::optional<HomeOnChart> located = Locate(*chart, sites.home);
    if (!located) return m_why = "no home town button on the chart", false;
    home = *located;
    if (!OnChart(home.labelX, home.labelY, 0))
        return m_why = "the home harbour's label lies off the chart at " + std::to_string(home.labelX) + ", " +
                       std::to_string(home.labelY),
               false;
    Click(home.labelX, home.labelY);
    std::optional<Grab> menu = Await([&](const Grab& g) {
        return Changed(g, home.chart, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 30;
    });
    if (!menu) return m_why = "the ship menu did not slide in; " + Log(), false;
    selected = *menu;
    return true;
}

} // namespace

// F5 shows the chart centred on the home town; its harbour label counts the
// player's one ship. A click on it selects the ship and slides in the ship
// menu.
TEST_F(ShipMenuOnChart, TheHarbourLabelSelectsTheShipAndSlidesInTheMenu) {
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    HomeOnChart home;
    Grab menu;
    ASSERT_TRUE(SelectTheShipAtHome(*sites, home, menu)) << m_why;
    EXPECT_TRUE(m_program.Running()) << Log();
}

// A new game's ship, selected at its harbour label, sails at once for the
// town the player right-clicks: no notice says its crew refuses, the chart
// draws its route, and the ship leaves its home harbour.
TEST_F(ShipMenuOnChart, TheSelectedShipSailsForTheTownRightClicked) {
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    HomeOnChart home;
    Grab selected;
    ASSERT_TRUE(SelectTheShipAtHome(*sites, home, selected)) << m_why;

    // The nearest other town whose button lies well inside the chart.
    std::optional<std::pair<int, int>> target;
    long best = 0;
    for (const TownTableEntry& e : sites->others) {
        const int x = e.symbolX + kTownSymbol / 2 + home.dx, y = e.symbolY + kTownSymbol / 2 + home.dy;
        const long d = long(e.symbolX - sites->home.symbolX) * (e.symbolX - sites->home.symbolX) +
                       long(e.symbolY - sites->home.symbolY) * (e.symbolY - sites->home.symbolY);
        if (OnChart(x, y, 40) && (!target || d < best)) {
            target = std::pair<int, int>{x, y};
            best = d;
        }
    }
    ASSERT_TRUE(target) << "no other town on the chart around the home town";

    // A refused order shows its notice at once; an order that goes out is
    // drawn as the ship's route after the session's pass. A loaded machine
    // may miss a click: a second order for the same town changes nothing.
    auto notice = [&](const Grab& g) {
        return Changed(g, selected, kNoticeLeft, kNoticeTop, kNoticeRight, kNoticeBottom) > 25;
    };
    auto answered = [&](const Grab& g) { return notice(g) || NewRoutePixels(selected, g) > 20; };
    std::optional<Grab> answer;
    for (int click = 0; click < 2 && !answer; ++click) {
        RightClick(target->first, target->second);
        answer = Await(answered, 15);
    }
    ASSERT_TRUE(answer) << "the right click changed nothing on the chart; " << Log();
    ASSERT_FALSE(notice(*answer)) << "a notice opened over the chart: the crew refused to sail";
    EXPECT_GT(NewRoutePixels(selected, *answer), 20)
        << "no route drawn from the home town to the town at " << target->first << ", " << target->second;
    // The ship leaves within the next few days of the game: the ship menu
    // no longer names it in port, and its label leaves the home harbour.
    auto left = [&](const Grab& g) {
        const int label = Changed(g, selected, home.labelX - kLabelWidth / 2, home.labelY - kLabelHeight / 2,
                                  home.labelX + kLabelWidth / 2, home.labelY + kLabelHeight / 2);
        return Changed(g, selected, kPlaceLeft, kPlaceTop, kPlaceRight, kPlaceBottom) > 10 && label > 15;
    };
    std::optional<Grab> gone = Await([&](const Grab& g) { return notice(g) || left(g); }, 60);
    ASSERT_TRUE(gone) << "the ship did not leave its home harbour; " << Log();
    EXPECT_FALSE(notice(*gone)) << "a notice opened over the chart";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(ShipMenuOnChart, TheHarbourLabelSelectsTheShipAndSlidesInTheMenu) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(ShipMenuOnChart, TheSelectedShipSailsForTheTownRightClicked) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
