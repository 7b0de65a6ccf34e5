// The town view in the real program on a virtual X server: the arrow keys
// scroll the home town by whole tiles.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/ViewOnX.h"

using namespace velmora::test::xgrab;

namespace {

using TownViewOnX = ProgramOnX;

// A tile's width and a row pair's height on the screen.
constexpr int kTileWidth = 34, kRowPairHeight = 22;

// The whole tiles (up to eight) by which `after` shows `before` moved along
// (stepX, stepY); 0 when no such move explains it.
int TilesMoved(const Grab& before, const Grab& after, int stepX, int stepY) {
    for (int n = 1; n <= 8; ++n)
        if (ShiftMatch(before, after, n * stepX, n * stepY) > 85) return n;
    return 0;
}

} // namespace

// Right moves the picture left by whole tiles, down moves it up by whole
// row pairs, and left and up bring it back.
TEST_F(TownViewOnX, TheArrowKeysScrollTheHomeTownByWholeTiles) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    std::optional<Grab> start = Await(TownShown);
    ASSERT_TRUE(start) << "no home town in the view; " << Log();
    // The home town opens with its middle in view, so every way is open.
    struct Step {
        KeySym key;
        int stepX, stepY;
        const char* what;
    };
    const Step steps[] = {{XK_Right, kTileWidth, 0, "right"},
                          {XK_Down, 0, kRowPairHeight, "down"},
                          {XK_Left, -kTileWidth, 0, "left"},
                          {XK_Up, 0, -kRowPairHeight, "up"}};
    std::optional<Grab> before = start;
    for (const Step& s : steps) {
        Press(s.key);
        std::optional<Grab> after = Await([&](const Grab& g) { return TilesMoved(*before, g, s.stepX, s.stepY) > 0; }, 10);
        ASSERT_TRUE(after) << s.what << " did not scroll the view by whole tiles; " << Log();
        EXPECT_LT(ShiftMatch(*before, *after, 0, 0), 60) << s.what << ": the picture stayed where it was";
        before = after;
    }
}

#else

TEST(TownViewOnX, TheArrowKeysScrollTheHomeTownByWholeTiles) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
