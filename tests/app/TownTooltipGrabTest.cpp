// The town view's tooltip in the real program on a virtual X server: in a
// new game, the pointer resting on a house of the home town shows the
// house's name in a box beside it.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

using namespace velmora::test::xgrab;

namespace {

class TownTooltipOnX : public ProgramOnX {
protected:
    // A few resting places, each waited on for its tooltip's delay.
    TownTooltipOnX() { m_serverSeconds = 420; }
};

} // namespace

// The new game's settings take the options' tooltips, on unless the player
// turned them off. The middle of the home town is built up: of a few resting
// places, one meets a house, and there the box comes where there was none.
TEST_F(TownTooltipOnX, RestingThePointerOnAHouseShowsItsName) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    // The pointer away in the side menus, where the view gives no tooltip.
    Move(700, 300);
    std::optional<Grab> away = Await(TownShown);
    ASSERT_TRUE(away) << "no home town in the view; " << Log();
    bool shown = false;
    int tried = 0;
    for (int y = 200; y <= 480 && !shown; y += 70)
        for (int x = 120; x <= 440 && !shown; x += 80) {
            if (ToolTipBoxAt(*away, x, y)) continue;
            ++tried;
            Move(x, y);
            SleepMs(600);
            shown = Await([&](const Grab& g) { return ToolTipBoxAt(g, x, y); }, 3).has_value();
        }
    ASSERT_GT(tried, 0) << "the town's colours look like a tooltip everywhere";
    EXPECT_TRUE(shown) << "no tooltip beside the resting pointer; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownTooltipOnX, RestingThePointerOnAHouseShowsItsName) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
