// The game screen's frame in the real program on a virtual X server: a new
// game at each screen size shows the carved frame with its brass corners
// where the layout puts the pieces, and the date and the cash in the top
// bar; F12 shows the fast-forward screen in its place and Esc brings the
// game back. Tab unrolls the ship menu over the side area, cut at its
// offset while it slides.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace velmora::test::xgrab;

namespace {

bool Brass(const uint8_t* p) { return p[0] > 150 && p[1] > 105 && p[2] < 130 && p[0] > p[2] + 60; }
bool Paper(const uint8_t* p) { return p[0] > 200 && p[1] > 175 && p[2] > 120 && p[0] > p[2] + 40; }
bool SeaOrLand(const uint8_t* p) { return p[2] > p[0] || (p[0] > 180 && p[1] > 160); }
// Text in the top bar: far lighter or darker than the oak under it.
bool Ink(const uint8_t* p) { return p[0] + p[1] + p[2] > 480 || p[0] + p[1] + p[2] < 60; }

struct Box {
    int left, top, right, bottom;
};
template <class Is>
int Count(const Grab& g, Box b, Is is) {
    int n = 0;
    for (int y = b.top; y < b.bottom; ++y)
        for (int x = b.left; x < b.right; ++x)
            if (is(g.At(x, y))) ++n;
    return n;
}

// One screen size and the width of its upper-left piece (the layout by
// width); the upper-right piece of 240 follows it.
struct Size {
    int resolution;
    int width, height;
    int topLeftWidth;
};
// The larger sizes come through a mode switch before the game: its first
// frame draws the whole new screen, not only what changed.
constexpr Size kSizes[] = {{0, 800, 600, 509}, {1, 1024, 768, 733}, {2, 1920, 1080, 1629}};
// The upper-right piece's height: the vertical bar hangs below it.
constexpr int kTopRightHeight = 74;

// Points of the brass corners (10 x 10, a boss in the middle, a bevel at
// the piece's edges) of the pieces along the top bar: the upper-left
// piece's left end (its right end stays plain oak for the building count)
// and the upper edge of the upper-right one, which begins at the
// upper-left piece's width.
std::vector<std::pair<int, int>> BrassPoints(const Size& s) {
    const int w = s.topLeftWidth;
    return {{2, 2}, {2, 40 - 3}, {w + 2, 2}, {s.width - 3, 2}};
}

std::string Print(const Grab& g, int x, int y) {
    const uint8_t* p = g.At(x, y);
    char text[64];
    std::snprintf(text, sizeof text, "(%d,%d) is %d %d %d", x, y, p[0], p[1], p[2]);
    return text;
}

class FrameGrab : public ProgramOnX, public ::testing::WithParamInterface<Size> {};

bool FrameShown(const Grab& g, const Size& s) {
    if (g.width != s.width || g.height != s.height) return false;
    for (const auto& [x, y] : BrassPoints(s))
        if (!Brass(g.At(x, y))) return false;
    return true;
}

} // namespace

// At each size of the options the game screen shows its frame pieces where
// the layout puts them, the date left of the day dial and the cash right of
// the money bag; F12 shows the whole sea with the date and cash box in the
// frame's place, and Esc brings the frame back.
TEST_P(FrameGrab, TheFrameAtEachSizeAndTheFastForwardScreen) {
    const Size& s = GetParam();
    m_dir.Write("VQ.CFG", "[OPTIONS]\nAUFLOESUNG=" + std::to_string(s.resolution) + "\n");
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    std::optional<Grab> game = Await([&s](const Grab& g) { return FrameShown(g, s); });
    if (!game) {
        std::optional<Grab> last = TakeGrab();
        ASSERT_TRUE(last) << Log();
        std::string seen = std::to_string(last->width) + " x " + std::to_string(last->height);
        if (last->width == s.width)
            for (const auto& [x, y] : BrassPoints(s)) seen += "; " + Print(*last, x, y);
        FAIL() << "no frame at " << s.width << " x " << s.height << ": " << seen << "; " << Log();
    }
    // The town view ends at the vertical bar: the bar's brass corner below
    // the upper-right piece shows.
    EXPECT_TRUE(Brass(game->At(s.topLeftWidth + 7, kTopRightHeight + 5)))
        << "the town view covers the vertical bar: " << Print(*game, s.topLeftWidth + 7, kTopRightHeight + 5);
    // One row: the cash after the bag at the left, the date right-aligned
    // against the dial at the right.
    const int right = s.topLeftWidth;
    EXPECT_GT(Count(*game, Box{right + 170, 23, right + 236, 43}, Ink), 30) << "no date";
    EXPECT_GT(Count(*game, Box{right + 70, 23, right + 166, 43}, Ink), 30) << "no cash";

    auto fastShown = [&s](const Grab& g) {
        if (g.width != s.width) return false;
        for (const auto& [x, y] : BrassPoints(s))
            if (Brass(g.At(x, y))) return false;
        // The brass rim of the date and cash box along its top.
        return Count(g, Box{s.width - 280, 42, s.width - 60, 43}, Brass) > 200;
    };
    // An event of the first days (a pirate's deed) may stand in its window,
    // centred on the town view, and hold time until its button closes it.
    const int eventCloseX = s.topLeftWidth / 2 + 186, eventCloseY = 20 + s.height / 2 + 188;
    std::optional<Grab> fast;
    for (int tries = 0; tries < 3 && !fast; ++tries) {
        Press(XK_F12);
        fast = Await(fastShown, 10);
        if (!fast) Click(eventCloseX, eventCloseY);
    }
    ASSERT_TRUE(fast) << "F12 did not show the fast-forward screen; " << Log();
    // The sea overview reaches over where the frame stood.
    int sea = 0, all = 0;
    for (int y = 130; y < s.height; y += 8)
        for (int x = s.topLeftWidth; x < s.width; x += 8, ++all)
            if (SeaOrLand(fast->At(x, y))) ++sea;
    EXPECT_GT(sea * 100 / all, 80) << "the frame shows through the fast-forward screen";
    const Box text{s.width - 280, 44, s.width - 60, 76};
    EXPECT_GT(Count(*fast, text, [](const uint8_t* p) { return p[0] + p[1] + p[2] < 200; }), 60)
        << "no date or cash in the box";

    Press(XK_Escape);
    EXPECT_TRUE(Await([&s](const Grab& g) { return FrameShown(g, s); })) << "Esc did not bring the game back; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

static std::string SizeName(const ::testing::TestParamInfo<Size>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}
INSTANTIATE_TEST_SUITE_P(Sizes, FrameGrab, ::testing::ValuesIn(kSizes), SizeName);

namespace {

using SideMenuGrab = ProgramOnX;

// The side area at 800 x 600: the menus hang below the command bar's
// bottom (364) and the carved menu row (24 high), at the bar's left edge.
constexpr Box kSideArea{549, 364 + 24, 699, 600};

// The lowest row of the side area whose middle is paper; the area's top
// when none is.
int PaperBottom(const Grab& g) {
    for (int y = kSideArea.bottom - 1; y >= kSideArea.top; --y)
        if (Count(g, Box{kSideArea.left, y, kSideArea.right, y + 1}, Paper) > (kSideArea.right - kSideArea.left) * 2 / 3)
            return y;
    return kSideArea.top;
}

} // namespace

// Tab in the home town selects a ship in port and the ship menu unrolls
// over the side area: with a slide of seconds a grab falls mid-slide and
// shows paper in the upper rows of the area and the bare oak below, and
// the menu once down fills the area to the screen's bottom.
TEST_F(SideMenuGrab, TheShipMenuUnrollsCutAtItsOffset) {
    const fs::path script = m_dir.Path() / "scripts/sidemenu.ini";
    std::ifstream in(fs::path(VELMORA_DATA_DIR) / "scripts/sidemenu.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string ini = text.str();
    const size_t at = ini.find("ScrollMS = ");
    ASSERT_NE(at, std::string::npos);
    ini.replace(at, ini.find('\r', at) - at, "ScrollMS = 6000");
    fs::remove(script);
    m_dir.Write("scripts/sidemenu.ini", ini);

    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    std::optional<Grab> closed = Await([&](const Grab& g) { return FrameShown(g, kSizes[0]); });
    ASSERT_TRUE(closed) << Log();
    ASSERT_EQ(PaperBottom(*closed), kSideArea.top) << "a menu shows before one was asked for";

    // The pointer off the side area, where it would stand on the menu.
    Move(400, 20);
    Press(XK_Tab);
    std::optional<Grab> sliding = Await([](const Grab& g) {
        const int bottom = PaperBottom(g);
        return bottom > kSideArea.top + 30 && bottom < kSideArea.bottom - 30;
    });
    ASSERT_TRUE(sliding) << "no grab of the menu half unrolled; " << Log();
    const int cut = PaperBottom(*sliding);
    // Below the cut the bare oak of the side area.
    EXPECT_EQ(Count(*sliding, Box{kSideArea.left, cut + 20, kSideArea.right, kSideArea.bottom}, Paper), 0);
    std::optional<Grab> down = Await([](const Grab& g) { return PaperBottom(g) >= kSideArea.bottom - 4; });
    ASSERT_TRUE(down) << "the menu did not unroll to the bottom; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(FrameGrab, TheFrameAtEachSizeAndTheFastForwardScreen) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(SideMenuGrab, TheShipMenuUnrollsCutAtItsOffset) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
