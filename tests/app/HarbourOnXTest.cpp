// The home town's harbour of a new one-player game in the real program on a
// virtual X server: the player's ship lies at its berth as a ship figure,
// and "Ir" in the fleet list (F6) turns the view to it.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The fleet list's first row's "Ir" at 800 x 600.
constexpr int kGoX = 44, kGoY = 130;
// The middle of the view, where "Ir" brings the ship, give or take the
// map's top edge, which holds the berths of the town.
constexpr int kMiddleX = (kViewLeft + kViewRight) / 2;

// The brown of a hull's planks, neither sand nor roof nor water.
bool Planks(const uint8_t* p) { return p[0] > 90 && p[0] < 210 && p[0] > p[1] + 25 && p[1] > p[2] + 10 && p[2] < 100; }

int PlanksIn(const Grab& g, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) n += Planks(g.At(x, y)) ? 1 : 0;
    return n;
}

class HarbourOnX : public TownOnX {};

} // namespace

TEST_F(HarbourOnX, GoInTheFleetListShowsThePlayersShipAtItsBerth) {
    m_serverSeconds = 300;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    const std::optional<Grab> town = Await(TownShown);
    ASSERT_TRUE(town) << Log();
    Press(XK_F6);
    SleepMs(800);
    Click(kGoX, kGoY);
    SleepMs(1500);
    const std::optional<Grab> berth = TakeGrab();
    ASSERT_TRUE(berth);
    Keep(*berth, "harbour_berth.png");
    // A hull across the view's middle column, within a few tiles of it.
    EXPECT_GT(PlanksIn(*berth, kMiddleX - 60, kViewTop, kMiddleX + 60, kViewBottom), 60)
        << "no ship's planks near the view's middle";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(HarbourOnX, GoInTheFleetListShowsThePlayersShipAtItsBerth) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
