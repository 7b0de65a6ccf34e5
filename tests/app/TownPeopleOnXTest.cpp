// The people of the player's home town in the real program on a virtual X
// server, one game driven through several steps: citizens walk its streets,
// a click on a walking citizen shows his speech bubble, so does a click on
// the crier by a market stall, and Tab over the
// open office menu shows his other office's town with the menu still open.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/TownMapFile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// What the view shows for the player's own office.
constexpr int kOfficeType = 44;
// The map's spawn points where criers stand.
constexpr int kCrierSpots = 3;

// The top bar's name of the shown town.
constexpr int kNameLeft = 150, kNameRight = 360, kNameBottom = 28;

// The speech bubble's paper, drawn nearly opaque over the town.
bool BubblePaper(const uint8_t* p) {
    return std::abs(p[0] - 0xEA) <= 14 && std::abs(p[1] - 0xD9) <= 14 && std::abs(p[2] - 0xB0) <= 16;
}

// Pixels of the view that show the bubble's paper in `now` and did not in
// `was`: a bubble of a line or two covers some thousand.
int NewPaper(const Grab& was, const Grab& now) {
    int n = 0;
    for (int y = kViewTop; y < kViewBottom; ++y)
        for (int x = kViewLeft; x < kViewRight; ++x) n += BubblePaper(now.At(x, y)) && !BubblePaper(was.At(x, y));
    return n;
}

// A figure-sized place of the view where two grabs a moment apart differ.
struct Mover {
    int x, y, pixels;
};

// Cells of 24 x 40 pixels (a walker's size) in which more than a few
// pixels changed, the busiest first; the water's glitter changes a pixel
// here and there, a walking figure a patch.
std::vector<Mover> Movers(const Grab& a, const Grab& b) {
    constexpr int kW = 24, kH = 40;
    // Running sums over the view of the changed pixels, of their x and of
    // their y: a cell's count and middle in four reads each.
    constexpr int kCols = kViewRight - kViewLeft + 1, kRows = kViewBottom - kViewTop + 1;
    std::vector<int> count(size_t(kCols) * kRows), sumX(count.size()), sumY(count.size());
    const auto at = [](int x, int y) { return size_t(y - kViewTop) * kCols + size_t(x - kViewLeft); };
    for (int y = kViewTop + 1; y < kViewBottom + 1; ++y)
        for (int x = kViewLeft + 1; x < kViewRight + 1; ++x) {
            const uint8_t *p = a.At(x - 1, y - 1), *q = b.At(x - 1, y - 1);
            const bool moved = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
            const size_t i = at(x, y), up = at(x, y - 1), left = at(x - 1, y), corner = at(x - 1, y - 1);
            count[i] = moved + count[up] + count[left] - count[corner];
            sumX[i] = (moved ? x - 1 : 0) + sumX[up] + sumX[left] - sumX[corner];
            sumY[i] = (moved ? y - 1 : 0) + sumY[up] + sumY[left] - sumY[corner];
        }
    const auto box = [&](const std::vector<int>& sums, int left, int top) {
        return sums[at(left + kW, top + kH)] - sums[at(left, top + kH)] - sums[at(left + kW, top)] + sums[at(left, top)];
    };
    std::vector<Mover> found;
    for (int top = kViewTop + 8; top + kH < kViewBottom - 8; top += kH / 2)
        for (int left = kViewLeft + 8; left + kW < kViewRight - 8; left += kW / 2) {
            if (!InView(left + kW / 2, top + kH / 2, 0)) continue;
            // Aim at the middle of what moved: the figure's body.
            if (const int n = box(count, left, top); n > 40) found.push_back({box(sumX, left, top) / n, box(sumY, left, top) / n, n});
        }
    std::sort(found.begin(), found.end(), [](const Mover& l, const Mover& r) { return l.pixels > r.pixels; });
    // Neighbouring cells see the same figure: keep the busiest.
    std::vector<Mover> apart;
    for (const Mover& m : found)
        if (std::none_of(apart.begin(), apart.end(),
                         [&](const Mover& o) { return std::abs(o.x - m.x) < kW && std::abs(o.y - m.y) < kH; }))
            apart.push_back(m);
    return apart;
}

// A grab and when it was taken: the middle of its taking.
using Clock = std::chrono::steady_clock;
struct Timed {
    Grab grab;
    Clock::time_point when;
};
double Seconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}
// From the click's sending to the program's next frame handling it.
constexpr double kClickTravels = 0.05;

// A second office of the player, in the first other town.
uint8_t g_secondTown = 0xFF;
void SecondOffice(CGameState& state, uint16_t me) {
    const uint8_t home = state.world.GetMerchant(me)->homeTown;
    g_secondTown = home == 0 ? 1 : 0;
    // Built already: its menu offers the same pages as the first.
    if (CKontor* office = state.world.FindKontor(me, g_secondTown, true)) office->buildDays = 0;
}

class TownPeopleOnX : public TownOnX {
protected:
    // The server starts in SetUp, before the test's body: the walk through
    // the town and the scroll to the office take longer than its default.
    TownPeopleOnX() { m_serverSeconds = 600; }
    std::optional<Timed> TimedGrab() {
        const Clock::time_point start = Clock::now();
        std::optional<Grab> g = TakeGrab();
        if (!g) return std::nullopt;
        return Timed{std::move(*g), start + (Clock::now() - start) / 2};
    }
    // Clicks a figure near (x, y) and waits for a bubble; the grab with it.
    // A click that finds a building behind the figure opens its menu, and
    // maybe its window or its inside's picture, over the town instead: that
    // is put away again, also when it comes only after the wait.
    std::optional<Grab> ClickForBubble(const Grab& was, int x, int y) {
        Move(x, y);
        Click(x, y);
        std::optional<Grab> seen = Await(
            [&](const Grab& g) {
                const int paper = NewPaper(was, g);
                return (paper > 300 && paper < 15000) || SomethingOpened(was, g);
            },
            8);
        if (seen && !SomethingOpened(was, *seen)) return seen;
        PutAway(was);
        return std::nullopt;
    }

private:
    static bool SomethingOpened(const Grab& was, const Grab& g) {
        return ParchmentOverView(g) || Changed(was, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 30;
    }
    // Closes what a click opened: a window over the town, or a building's
    // menu (with its picture over the town) that took the side panel. The
    // build menu puts away the building's menu and picture with it; it
    // covers nothing of the town, so it may stay.
    void PutAway(const Grab& was) {
        bool built = false;
        for (int i = 0; i < 4; ++i) {
            SleepMs(500);
            std::optional<Grab> now = PanelAtRest(1000);
            if (!now) now = TakeGrab();
            if (!now) return;
            if (ParchmentOverView(*now)) {
                Press(XK_Escape);
            } else if (!built && SomethingOpened(was, *now)) {
                Move(kBuildButtonX, kBuildButtonY);
                Click(kBuildButtonX, kBuildButtonY);
                built = true;
            } else {
                return;
            }
        }
    }
};

} // namespace

TEST_F(TownPeopleOnX, CitizensWalkOneSpeaksAndTabShowsTheOtherOffice) {
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "gente", SecondOffice));
    ASSERT_NE(g_secondTown, 0xFF);
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());

    // Citizens walk: figure-sized patches move between two grabs.
    std::optional<Grab> before = TakeGrab(), after;
    std::vector<Mover> movers;
    for (int i = 0; i < 10 && before && movers.size() < 4; ++i) {
        SleepMs(400);
        after = TakeGrab();
        ASSERT_TRUE(after) << Log();
        movers = Movers(*before, *after);
        before = after;
    }
    ASSERT_TRUE(after);
    Keep(*after, "town_people.png");
    EXPECT_GE(movers.size(), 4u) << "hardly anyone walks the home town";

    // A walking citizen clicked speaks too. He walks on while the grabs
    // are read and the click travels: he is aimed at where his last two
    // steps between three grabs carry him by the time of the click, one
    // walker for each set of grabs.
    std::optional<Grab> citizen;
    for (int tries = 0; tries < 24 && !citizen; ++tries) {
        std::optional<Timed> a = TimedGrab(), b = TimedGrab(), c = TimedGrab();
        ASSERT_TRUE(a && b && c) << Log();
        const std::vector<Mover> first = Movers(a->grab, b->grab), second = Movers(b->grab, c->grab);
        if (second.empty()) continue;
        const Mover& now = second[size_t(tries) % second.size()];
        const auto was = std::min_element(first.begin(), first.end(), [&](const Mover& l, const Mover& r) {
            return std::hypot(l.x - now.x, l.y - now.y) < std::hypot(r.x - now.x, r.y - now.y);
        });
        double vx = 0, vy = 0;
        if (was != first.end() && std::hypot(was->x - now.x, was->y - now.y) < 24) {
            const double step = Seconds(a->when + (b->when - a->when) / 2, b->when + (c->when - b->when) / 2);
            vx = (now.x - was->x) / step, vy = (now.y - was->y) / step;
        }
        const double ahead = Seconds(b->when + (c->when - b->when) / 2, Clock::now()) + kClickTravels;
        citizen = ClickForBubble(c->grab, now.x + int(vx * ahead), now.y + int(vy * ahead));
    }
    if (!citizen)
        if (const std::optional<Grab> missed = TakeGrab()) Keep(*missed, "town_citizen_missed.png");
    ASSERT_TRUE(citizen) << "no walker answered a click; " << Log();
    Keep(*citizen, "town_citizen_bubble.png");

    // His office's menu, then Tab: the other office's town with the menu.
    int col = -1, row = -1;
    for (const Placed& p : home->placed)
        if (p.type == kOfficeType) col = p.row + home->map.gridCol, row = p.col + home->map.gridRow;
    ASSERT_GE(col, 0) << "no office of the player in the home town";
    ASSERT_TRUE(ToTheTopAndRight(std::max(0, col - 7))) << "the view did not scroll; " << Log();
    ASSERT_TRUE(DownTo(std::max(0, (row - 20) & ~1))) << "the view did not scroll down; " << Log();
    const auto [ox, oy] = TileOnScreen(col, row, m_left, m_top);
    ASSERT_TRUE(InView(ox, oy - 30, 10)) << "the office at " << col << "," << row << " lies off the view";

    // The market lies in view beside the office: a crier by a stall, a few
    // pixels aside of his spot's point (the map's crier spots), answers a
    // click too.
    SpawnLists spawn;
    ASSERT_EQ(ParseSpawnFile(Bytes("iso/maps/" + std::to_string(home->layout) + ".spw"), spawn), "");
    std::optional<Grab> crier;
    for (const TownPoint& spot : spawn[kCrierSpots]) {
        const auto [cx, cy] = TileOnScreen(spot.col, spot.row, m_left, m_top);
        if (crier || !InView(cx, cy - 30, 20)) continue;
        const std::optional<Grab> still = TakeGrab();
        ASSERT_TRUE(still) << Log();
        for (const auto& [dx, dy] : {std::pair{-8, -20}, {8, -20}, {-8, -30}, {8, -30}})
            if (!crier) crier = ClickForBubble(*still, cx + dx, cy + dy);
    }
    ASSERT_TRUE(crier) << "no crier by the market answered a click; " << Log();
    Keep(*crier, "town_crier_bubble.png");

    const std::optional<Grab> town = TakeGrab();
    ASSERT_TRUE(town);
    std::optional<Grab> menu;
    // The office stands over its anchor tile and the tiles behind it.
    for (const auto& [dx, dy] : {std::pair{0, -30}, {0, -55}, {-20, -40}, {20, -40}, {0, -10}, {0, 10}})
        if (!menu) {
            Click(ox + dx, oy + dy);
            menu = Await([&](const Grab& g) { return Changed(*town, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) > 30; },
                         8);
        }
    if (!menu) Keep(*town, "town_office_missed.png");
    ASSERT_TRUE(menu) << "no office menu after clicks around " << ox << ", " << oy << "; " << Log();
    // The menu has unrolled once two grabs of it agree.
    menu = PanelAtRest(300);
    ASSERT_TRUE(menu) << "the office menu did not come to rest; " << Log();
    Keep(*menu, "town_office_menu.png");
    Press(XK_Tab);
    // The office's window stands over the view: the top bar's town name
    // tells the other town. A name's thin letters cover a few percent of
    // the strip at most.
    const std::optional<Grab> other =
        Await([&](const Grab& g) { return Changed(*menu, g, kNameLeft, 0, kNameRight, kNameBottom) > 1; }, 30);
    ASSERT_TRUE(other) << "Tab did not show the other office's town; " << Log();
    // The menu rolls up and unrolls again as it was.
    const std::optional<Grab> shown =
        Await([&](const Grab& g) { return Changed(*menu, g, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom) < 25; });
    Keep(shown ? *shown : *other, "town_tab_office.png");
    EXPECT_TRUE(shown) << "the office menu did not come back as it was";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(TownPeopleOnX, CitizensWalkOneSpeaksAndTabShowsTheOtherOffice) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
