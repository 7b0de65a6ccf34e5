// The town view in the real program on a virtual X server: the arrow keys
// scroll the home town by whole tiles.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"

#include <cstdlib>

using namespace velmora::test::xgrab;

namespace {

using TownViewOnX = ProgramOnX;

// The part of the screen where the town view shows: below the top bar, left
// of the side menus.
constexpr int kViewLeft = 0, kViewTop = 48, kViewRight = 556, kViewBottom = 600;
// A tile's width and a row pair's height on the screen.
constexpr int kTileWidth = 34, kRowPairHeight = 22;

bool Grass(const uint8_t* p) { return p[1] > p[0] + 15 && p[1] > p[2] + 15; }

int ViewShare(const Grab& g, bool (*is)(const uint8_t*)) {
    int hits = 0, all = 0;
    for (int y = kViewTop; y < kViewBottom; y += 4)
        for (int x = kViewLeft; x < kViewRight; x += 4, ++all)
            if (is(g.At(x, y))) ++hits;
    return hits * 100 / all;
}

bool TownShown(const Grab& g) { return ViewShare(g, Grass) > 30; }

// The share (in percent) of the view's pixels of `after` that show what
// `before` showed (dx, dy) further on: the figures walk and the water
// moves, so a scroll by (dx, dy) matches most, not all.
int ShiftMatch(const Grab& before, const Grab& after, int dx, int dy) {
    int same = 0, all = 0;
    for (int y = kViewTop + 24; y < kViewBottom - 24; y += 3)
        for (int x = kViewLeft + 4; x < kViewRight - 4; x += 3) {
            const int fx = x + dx, fy = y + dy;
            if (fx < kViewLeft || fx >= kViewRight || fy < kViewTop || fy >= kViewBottom) continue;
            const uint8_t *a = after.At(x, y), *b = before.At(fx, fy);
            ++all;
            if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24) ++same;
        }
    return all ? same * 100 / all : 0;
}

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
