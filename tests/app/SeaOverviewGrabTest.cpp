// The sea overview map beside the chart in the real program on a virtual X
// server: in a new game with the chart shown, the map shows the towns, the
// player's ship in the home harbour and the chart's frame; a press on its
// east side centres the chart there; the chosen ship's travel time shows
// over another town of the chart.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ChartOnX.h"
#include "gamescreen/SeaMap.h"

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

using namespace velmora;
using namespace velmora::test::xgrab;

namespace {

// The overview in the panel right of the chart, and its whole picture
// inside the map's frame.
constexpr int kMapLeft = 521, kMapTop = 74;
constexpr int kOverviewLeft = kMapLeft + 7, kOverviewTop = kMapTop + 8, kOverviewRight = kOverviewLeft + 260,
              kOverviewBottom = kOverviewTop + 227;
// The chart's frame spans the chart's 505 x 552 pixels on the map's scale.
constexpr int kFrameWidth = 55, kFrameHeight = 70;

bool TownDot(const uint8_t* p) { return p[0] == 180 && p[1] == 0 && p[2] == 0; }
bool OfficeTownDot(const uint8_t* p) { return p[0] == 0 && p[1] == 0 && p[2] == 255; }
// The light cross on a town where a ship of the player lies.
bool HarbourCross(const uint8_t* p) { return p[0] == 191 && p[1] == 191 && p[2] == 255; }

template <class Is>
int OverviewPixels(const Grab& g, Is is) {
    int n = 0;
    for (int y = kOverviewTop; y < kOverviewBottom; ++y)
        for (int x = kOverviewLeft; x < kOverviewRight; ++x) n += is(g.At(x, y));
    return n;
}

// The frame is added onto the map's colours: its pixels are much lighter
// where it lies than where it lay.
bool Lit(const uint8_t* under, const uint8_t* over) {
    int gain = 0;
    for (int c = 0; c < 3; ++c) {
        if (over[c] < under[c]) return false;
        gain += over[c] - under[c];
    }
    return gain >= 150;
}

// The box round the overview's pixels that `after` lights against
// `before`, and how many they are.
struct LitBox {
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1, pixels = 0;
    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
};
// Pixels brighter after than before, within the overview or, with `near`, within
// a margin round the frame expected at that point: the chosen ship's dot and
// the event markers pulse elsewhere on the map between two grabs.
LitBox Lighter(const Grab& before, const Grab& after, std::optional<std::pair<int, int>> near = std::nullopt) {
    constexpr int kMargin = 12;
    int left = kOverviewLeft, top = kOverviewTop, right = kOverviewRight, bottom = kOverviewBottom;
    if (near) {
        left = std::max(left, near->first - kFrameWidth / 2 - kMargin);
        right = std::min(right, near->first + kFrameWidth / 2 + kMargin);
        top = std::max(top, near->second - kFrameHeight / 2 - kMargin);
        bottom = std::min(bottom, near->second + kFrameHeight / 2 + kMargin);
    }
    LitBox box;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (Lit(before.At(x, y), after.At(x, y))) {
                box.left = std::min(box.left, x), box.right = std::max(box.right, x);
                box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
                ++box.pixels;
            }
    return box;
}

// The grabs a person may look at beside the test's output.
void Keep(const Grab& g, const std::string& name) {
    const fs::path folder = fs::path(VELMORA_TEST_OUTPUT_DIR) / "app";
    std::error_code ec;
    fs::create_directories(folder, ec);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(g.width);
    image.height = png_uint_32(g.height);
    image.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&image, (folder / name).c_str(), 0, g.rgb.data(), 0, nullptr);
}

class SeaOverviewOnX : public OrdersOnChart {
protected:
    // A few waits for a tooltip's delay besides the game's start.
    SeaOverviewOnX() { m_serverSeconds = 360; }

    // The pointer rests on the point: the grab after the tooltip's delay.
    std::optional<Grab> RestOn(std::pair<int, int> at) {
        Move(at.first, at.second);
        SleepMs(900);
        return Await([&](const Grab& g) { return ToolTipBoxAt(g, at.first, at.second); }, 4);
    }
};

} // namespace

// A new game's chart, F5, centred on the home town: the overview shows the
// towns, the home town among them with the cross of the player's ship in
// its harbour. With no ship chosen, the pointer on
// another town shows no tip; with the ship chosen at its harbour label, it
// shows the voyage's time there. A press on open water in the east of the
// overview centres the chart there: the chart shows other coasts and the
// frame, lit onto the map, leaves the home town for the press point.
TEST_F(SeaOverviewOnX, TheMapFramesTheChartMovesItAndTheChosenShipTipsItsVoyage) {
    const std::optional<HomeSites> sites = ReadSites();
    ASSERT_TRUE(sites) << "no standard map or town table in the data set";
    HomeOnChart home;
    ASSERT_TRUE(ChartAtHome(*sites, home)) << m_why;
    Keep(home.chart, "sea_overview_chart.png");
    // Each town a diamond of 25 pixels.
    EXPECT_GT(OverviewPixels(home.chart, TownDot), 20 * 25) << "few town dots on the overview";
    const int homeX = kMapLeft + CSeaMap::RoundMapX(sites->home.symbolX),
              homeY = kMapTop + CSeaMap::RoundMapY(sites->home.symbolY);
    int office = 0, cross = 0;
    for (int y = homeY - 3; y <= homeY + 3; ++y)
        for (int x = homeX - 3; x <= homeX + 3; ++x) {
            office += OfficeTownDot(home.chart.At(x, y));
            cross += HarbourCross(home.chart.At(x, y));
        }
    EXPECT_GT(office, 12) << "no office town's dot at the home town " << homeX << ", " << homeY;
    EXPECT_EQ(cross, 5) << "no ship's cross in the home harbour at " << homeX << ", " << homeY;

    const std::optional<std::pair<int, int>> target = NearestTownOnChart(*sites, home);
    ASSERT_TRUE(target) << "no other town on the chart around the home town";
    std::optional<Grab> untipped = RestOn(*target);
    EXPECT_FALSE(untipped) << "a tip over the town with no ship chosen";
    Move(700, 500);
    std::optional<Grab> menu = SelectTheShip(home, home.chart);
    ASSERT_TRUE(menu) << m_why;
    std::optional<Grab> tipped = RestOn(*target);
    ASSERT_TRUE(tipped) << "no travel tip over the town at " << target->first << ", " << target->second << "; "
                        << Log();
    Keep(*tipped, "sea_overview_travel_tip.png");

    // Open water well inside the map's east, the frame whole around it.
    const int pressX = kOverviewRight - kFrameWidth / 2 - 15, pressY = kOverviewTop + kFrameHeight / 2 + 30;
    Move(700, 500);
    std::optional<Grab> before = TakeGrab();
    ASSERT_TRUE(before);
    for (int y = pressY - 6; y <= pressY + 6; ++y)
        for (int x = pressX - 6; x <= pressX + 6; ++x)
            ASSERT_FALSE(TownDot(before->At(x, y)) || OfficeTownDot(before->At(x, y)))
                << "a town at the press point " << x << ", " << y;
    Click(pressX, pressY);
    // The pointer away: it would stand in the frame.
    Move(700, 500);
    std::optional<Grab> moved = Await([&](const Grab& g) {
        return Changed(g, *before, kChartLeft, kChartTop, kChartRight, kChartBottom) > 40;
    }, 15);
    ASSERT_TRUE(moved) << "the press on the overview did not move the chart; " << Log();
    Keep(*moved, "sea_overview_pressed.png");
    EXPECT_TRUE(ChartShown(*moved)) << "no chart after the press";
    EXPECT_FALSE(HomeButton(*moved)) << "the home town still on the chart";

    const LitBox now = Lighter(*before, *moved, std::pair{pressX, pressY}), was = Lighter(*moved, *before);
    EXPECT_GT(was.pixels, kFrameWidth) << "no frame round the home town's chart";
    EXPECT_NEAR(now.Width(), kFrameWidth, 6);
    EXPECT_NEAR(now.Height(), kFrameHeight, 6);
    EXPECT_NEAR((now.left + now.right) / 2, pressX, 4) << "the frame is not centred on the press";
    EXPECT_NEAR((now.top + now.bottom) / 2, pressY, 4) << "the frame is not centred on the press";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(SeaOverviewOnX, TheMapFramesTheChartMovesItAndTheChosenShipTipsItsVoyage) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
