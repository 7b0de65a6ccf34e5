// What the X tests read of the sea chart in the real program: where the
// chart, the ship menu and a notice show, the home town's button and its
// harbour label, and the routes the chart draws; and the orders a player
// gives there: a ship sent to a town, the home town shown again.
#pragma once

#include "app/ViewOnX.h"
#include "app/XGrab.h"
#include "session/MapSetup.h"
#include "world/TownTable.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test::xgrab {

// The chart lies below the top bar, left of the side menus; the ship menu
// slides in right of it.
constexpr int kChartLeft = 0, kChartTop = 48, kChartRight = 505, kChartBottom = 600;
// The home town's button on the chart: a gold disc 22 pixels wide.
constexpr int kTownSymbol = 22;
// The harbour label: 55 x 25 from the harbour-ship position.
constexpr int kLabelWidth = 55, kLabelHeight = 25;

inline bool Near(const uint8_t* p, const uint8_t* c, int d) {
    return std::abs(p[0] - c[0]) <= d && std::abs(p[1] - c[1]) <= d && std::abs(p[2] - c[2]) <= d;
}

inline bool Sea(const uint8_t* p) { return p[2] > p[0] + 15; }
inline bool Sand(const uint8_t* p) { return p[0] > p[2] + 40 && p[0] > 150; }

template <class Is>
inline int Share(const Grab& g, int left, int top, int right, int bottom, Is is) {
    int hits = 0, all = 0;
    for (int y = top; y < bottom; y += 2)
        for (int x = left; x < right; x += 2, ++all)
            if (is(g.At(x, y))) ++hits;
    return all ? hits * 100 / all : 0;
}

inline bool ChartShown(const Grab& g) {
    return Share(g, kChartLeft, kChartTop, kChartRight, kChartBottom, Sea) > 20 &&
           Share(g, kChartLeft, kChartTop, kChartRight, kChartBottom, Sand) > 20;
}

// The centre of the gold disc of the home town's button; none when the
// chart shows no such disc.
inline std::optional<std::pair<int, int>> HomeButton(const Grab& g) {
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

// The chart's middle, where a notice opens its parchment over the chart.
constexpr int kNoticeLeft = 175, kNoticeTop = 230, kNoticeRight = 505, kNoticeBottom = 370;
// The ship menu's line that names where the selected ship is: its home town
// and an anchor while it lies in port.
constexpr int kPlaceLeft = 531, kPlaceTop = 404, kPlaceRight = 639, kPlaceBottom = 426;

// The route a selected ship of the player's sails, as the chart draws it.
inline bool RouteColour(const uint8_t* p) {
    static constexpr uint8_t kRoute[3] = {0x68, 0x78, 0x88};
    return Near(p, kRoute, 10);
}

// Chart pixels of the route's colour in `after` that were not in `before`.
inline int NewRoutePixels(const Grab& before, const Grab& after) {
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

inline std::optional<HomeSites> ReadSites() {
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

inline std::optional<HomeOnChart> Locate(const Grab& chart, const TownTableEntry& home) {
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

inline bool OnChart(int x, int y, int margin) {
    return x > kChartLeft + margin && x < kChartRight - margin && y > kChartTop + margin && y < kChartBottom - margin;
}

// The screen point of the other town nearest the home town whose button
// lies well inside the chart, far enough for the route drawn there to be
// seen (a neighbour across the bay gives a route of a few pixels); none when
// no town does.
inline std::optional<std::pair<int, int>> NearestTownOnChart(const HomeSites& sites, const HomeOnChart& home) {
    constexpr long kMinDistance = 80;
    std::optional<std::pair<int, int>> target;
    long best = 0;
    for (const TownTableEntry& e : sites.others) {
        const int x = e.symbolX + kTownSymbol / 2 + home.dx, y = e.symbolY + kTownSymbol / 2 + home.dy;
        const long d = long(e.symbolX - sites.home.symbolX) * (e.symbolX - sites.home.symbolX) +
                       long(e.symbolY - sites.home.symbolY) * (e.symbolY - sites.home.symbolY);
        if (d < kMinDistance * kMinDistance) continue;
        if (OnChart(x, y, 40) && (!target || d < best)) {
            target = std::pair<int, int>{x, y};
            best = d;
        }
    }
    return target;
}

// The program on a virtual X server, taking a player's orders on its chart.
class OrdersOnChart : public GameOnX {
protected:
    // An event window's closing button: a letter that came with the days
    // may stand over the chart and take the clicks.
    static constexpr int kEventCloseX = 466, kEventCloseY = 508;

    // A right click on the town sends the chosen ship there, and the chart
    // draws its route over what `chosen` showed; a click the busy program
    // let pass is given once more. The grab with the route, or none.
    std::optional<Grab> SailTo(std::pair<int, int> town, const Grab& chosen) {
        std::optional<Grab> route;
        for (int click = 0; click < 2 && !route; ++click) {
            Click(town.first, town.second, 3);
            route = Await([&](const Grab& g) { return NewRoutePixels(chosen, g) > 20; }, 15);
        }
        return route;
    }

    // A click on the home town's button shows the town again. The days pass
    // meanwhile: an event window (a pirate's deed) may stand over the chart
    // and take the clicks until its button closes it. The grab of the town,
    // or none.
    std::optional<Grab> ShowHomeTown(const HomeSites& sites, const HomeOnChart& home) {
        const int x = sites.home.symbolX + kTownSymbol / 2 + home.dx;
        const int y = sites.home.symbolY + kTownSymbol / 2 + home.dy;
        std::optional<Grab> town;
        for (int tries = 0; tries < 3 && !town; ++tries) {
            Click(x, y);
            town = Await(TownShown, 10);
            if (!town) Click(kEventCloseX, kEventCloseY);
        }
        return town;
    }

    // A new game from the menu and F5's chart centred on the home town,
    // whose harbour label lies on the chart: the home town on the chart.
    // False, with `m_why`, where a step fails.
    bool ChartAtHome(const HomeSites& sites, HomeOnChart& home) {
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
        return true;
    }

    // A click on the home harbour's label selects the player's ship and
    // slides in the ship menu over what `before` showed: the screen with the
    // menu, or none (with `m_why`).
    std::optional<Grab> SelectTheShip(const HomeOnChart& home, const Grab& before) {
        Click(home.labelX, home.labelY);
        std::optional<Grab> menu = Await(
            [&](const Grab& g) { return Changed(g, before, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 30; });
        if (!menu) m_why = "the ship menu did not slide in; " + Log();
        return menu;
    }

    // Both: the home town on the chart and the screen with the menu.
    bool SelectTheShipAtHome(const HomeSites& sites, HomeOnChart& home, Grab& selected) {
        if (!ChartAtHome(sites, home)) return false;
        std::optional<Grab> menu = SelectTheShip(home, home.chart);
        if (!menu) return false;
        selected = *menu;
        return true;
    }

    std::string m_why;
};

} // namespace velmora::test::xgrab
