// The gate of a new game's home town in the real program on a virtual X
// server: a click on it unrolls the gate's menu beside its window, which
// opens on the presents with the prince's mood.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// What the town's gate is to the view.
constexpr int kGateType = 47;
// The presents page's text: the prince's mood in up to three lines below
// the veiled gate, inset from the window's sides.
constexpr int kMoodLeft = kWindowLeft + 50, kMoodTop = kWindowTop + 300;
constexpr int kMoodRight = kWindowRight - 50, kMoodBottom = kMoodTop + 48;

bool Ink(const uint8_t* p) { return p[0] + p[1] + p[2] < 150; }

// The share (in tenths of a percent) of the mood's pixels that are ink.
int MoodInk(const Grab& g) {
    int hits = 0, all = 0;
    for (int y = kMoodTop; y < kMoodBottom; ++y)
        for (int x = kMoodLeft; x < kMoodRight; ++x, ++all) hits += Ink(g.At(x, y));
    return all ? hits * 1000 / all : 0;
}

using CityGateOnX = TownOnX;

} // namespace

// The gate takes the click; its menu stays unrolled with the gate's window
// beside it, and below the veiled gate the window carries the prince's
// mood: the words of a new game's goodwill, as kept.
TEST_F(CityGateOnX, AClickOnTheHomeTownsGateOpensThePresentsWithThePrincesMood) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int col = -1, row = -1;
    for (const Placed& p : home->placed)
        if (p.type == kGateType && col < 0) col = p.row + home->map.gridCol, row = p.col + home->map.gridRow;
    ASSERT_GE(col, 0) << "no gate in the home town";

    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    ASSERT_TRUE(ToTheTopAndRight(std::max(0, col - 8))) << "the view did not scroll; " << Log();
    ASSERT_TRUE(DownTo(std::max(0, row - 24))) << "the view did not scroll down; " << Log();
    // The gate's stones stand four rows above its anchor, over the house
    // before it.
    const auto [x, y] = TileOnScreen(col, row - 4, m_left, m_top);
    ASSERT_TRUE(InView(x, y, 20)) << "the gate at " << col << "," << row << " lies off the view at " << x << ", "
                                  << y;
    const Grab before = *m_grab;
    ASSERT_FALSE(ParchmentOverView(before)) << "a parchment stands over the town before the click";
    Move(x, y);
    Click(x, y);
    auto windowShown = [&before](const Grab& g) {
        return Changed(before, g, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom) > 60;
    };
    std::optional<Grab> shown = Await(windowShown, 15);
    if (!shown)
        if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "citygate_click.png");
    std::string pieces;
    for (const Placed& p : home->placed)
        if (p.type == kGateType) {
            const auto [px, py] = TileOnScreen(p.row + home->map.gridCol, p.col + home->map.gridRow, m_left, m_top);
            pieces += " " + std::to_string(px) + "," + std::to_string(py);
        }
    ASSERT_TRUE(shown) << "no gate window after a click at " << x << ", " << y << "; its pieces' anchors at"
                       << pieces << "; " << Log();
    // The menu unrolled and stays so while its window is open.
    SleepMs(1500);
    std::optional<Grab> open = TakeGrab();
    ASSERT_TRUE(open);
    Keep(*open, "citygate_presents.png");
    EXPECT_GT(Changed(before, *open, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom), 20) << "no gate menu";
    ASSERT_TRUE(windowShown(*open)) << "the gate window closed again";
    // A few lines of ink where the mood is written, over the veiled gate.
    EXPECT_GT(MoodInk(*open), 20) << "no words where the prince's mood stands";
    ExpectLikeGoldenIn("app", PictureOfBox(*open, kMoodLeft, kMoodTop, kMoodRight, kMoodBottom),
                       "citygate_mood.png", 24, 50);
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(CityGateOnX, AClickOnTheHomeTownsGateOpensThePresentsWithThePrincesMood) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
