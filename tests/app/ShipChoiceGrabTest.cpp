// A new one-player game in the real program on a virtual X server: the
// ship group's digit and Tab bring the town view back to the chosen ship's
// town, and the options opened from the game offer loading, saving and
// leaving the game.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

using namespace velmora::test::xgrab;

namespace {

using ShipChoiceOnX = ProgramOnX;

// Left of the options' cancel button: where loading, saving and leaving
// the game stand in a game.
constexpr int kGameButtonsLeft = 120, kGameButtonsRight = 450, kGameButtonsTop = 470, kGameButtonsBottom = 600;

bool White(const uint8_t* p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }

int GameButtonInk(const Grab& g) {
    int ink = 0;
    for (int y = kGameButtonsTop; y < kGameButtonsBottom; ++y)
        for (int x = kGameButtonsLeft; x < kGameButtonsRight; ++x) ink += White(g.At(x, y));
    return ink;
}

} // namespace

TEST_F(ShipChoiceOnX, DigitsAndTabFindTheShipAndTheOptionsServeTheGame) {
    m_serverSeconds = 360;
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    std::optional<Grab> home = Await(TownShown);
    ASSERT_TRUE(home) << "no home town in the view; " << Log();

    // Tab picks a ship in the shown town; Ctrl with 1 stores it as group 1.
    Press(XK_Tab);
    Key(m_dpy, XK_Control_L, true);
    Press(XK_1);
    Key(m_dpy, XK_Control_L, false);
    SleepMs(200);
    home = TakeGrab();
    ASSERT_TRUE(home);

    auto scrollAway = [&] {
        for (int i = 0; i < 3; ++i) {
            Press(XK_Right);
            Press(XK_Down);
        }
        return Await([&](const Grab& g) { return ShiftMatch(*home, g, 0, 0) < 60; }, 15).has_value();
    };
    auto backHome = [&] { return Await([&](const Grab& g) { return ShiftMatch(*home, g, 0, 0) > 85; }, 15); };

    // The group's digit goes to its ship: the view shows its town's middle
    // again.
    ASSERT_TRUE(scrollAway()) << "the arrow keys did not scroll; " << Log();
    Press(XK_1);
    EXPECT_TRUE(backHome()) << "the digit left the view where it was; " << Log();

    // So does Tab, which picks the next ship of the town.
    ASSERT_TRUE(scrollAway()) << "the arrow keys did not scroll; " << Log();
    Press(XK_Tab);
    EXPECT_TRUE(backHome()) << "Tab left the view where it was; " << Log();

    // Escape: the options, with the buttons of a running game.
    Press(XK_Escape);
    std::optional<Grab> options = Await([](const Grab& g) { return ViewShare(g, Grass) < 5; }, 20);
    ASSERT_TRUE(options) << "no options screen; " << Log();
    options = Await([](const Grab& g) { return GameButtonInk(g) > 60; }, 10);
    EXPECT_TRUE(options) << "no load, save and abandon buttons (" << GameButtonInk(*TakeGrab()) << "); " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(ShipChoiceOnX, DigitsAndTabFindTheShipAndTheOptionsServeTheGame) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
