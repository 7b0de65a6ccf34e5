// The cathedral of a new game's home town in the real program on a virtual
// X server: a click on it unrolls the church menu beside its window, and a
// gift of gold from that window comes off the cash on the top bar.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "app/ChartOnX.h"


using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// What a town object of the cathedral's look is to the view.
constexpr int kCathedralType = 4;
// The church menu's column at 800 x 600, its buttons 176 x 24.
constexpr int kMenuX = 538, kButtonWidth = 176, kButtonHeight = 24;
constexpr int kGoldButtonY = 500;
// The gold page: its "+" raises the gold box by one step of 500, "Donar"
// gives what the box holds.
constexpr int kPlusX = 325, kPlusY = 405, kPlusWidth = 48;
constexpr int kGiveX = 166, kGiveY = 505;
// The cash right of the money bag on the top bar, short of the round
// icon that turns between the cash and the date in a town.
constexpr int kCashLeft = 579, kCashTop = 23, kCashRight = 631, kCashBottom = 43;

GoldenPicture CashBox(const Grab& g) { return PictureOfBox(g, kCashLeft, kCashTop, kCashRight, kCashBottom); }

class CathedralOnX : public TownOnX {
protected:
    // A grab once the cash box has shown the same figure twice in a row:
    // the top bar rolls a new figure in over a few frames.
    std::optional<Grab> CashSettled() {
        std::optional<Grab> last = TakeGrab();
        for (int tries = 0; last && tries < 30; ++tries) {
            SleepMs(300);
            std::optional<Grab> now = TakeGrab();
            if (!now) return std::nullopt;
            if (Changed(*last, *now, kCashLeft, kCashTop, kCashRight, kCashBottom) == 0) return now;
            last = now;
        }
        return std::nullopt;
    }
};

} // namespace

// The cathedral takes the click; its menu stays unrolled with the church
// window beside it; "Donar oro", one step up and "Donar" take 500 off the
// cash: once its figure has rolled in, the top bar's cash box is the kept
// picture of the start cash before the gift and of that cash less 500
// after it.
TEST_F(CathedralOnX, AGiftOfGoldComesOffTheCashOnTheTopBar) {
    m_serverSeconds = 360;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    int col = -1, row = -1;
    for (const Placed& p : home->placed)
        if (p.type == kCathedralType) col = p.row + home->map.gridCol, row = p.col + home->map.gridRow;
    ASSERT_GE(col, 0) << "no cathedral in the home town";

    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    ASSERT_TRUE(ToTheTopAndRight(std::max(0, col - 8))) << "the view did not scroll; " << Log();
    // The cathedral about the middle of the view's height: half a row pair
    // is 11 pixels, the view some 550 high.
    ASSERT_TRUE(DownTo(std::max(0, row - 24))) << "the view did not scroll down; " << Log();
    // Two rows above the anchor the cathedral's walls stand.
    const auto [x, y] = TileOnScreen(col, row - 2, m_left, m_top);
    ASSERT_TRUE(InView(x, y, 20)) << "the cathedral at " << col << "," << row << " lies off the view at " << x
                                  << ", " << y;
    const Grab before = *m_grab;
    ASSERT_FALSE(ParchmentOverView(before)) << "a parchment stands over the town before the click";
    auto windowShown = [&before](const Grab& g) {
        return Changed(before, g, kWindowLeft, kWindowTop, kWindowRight, kWindowBottom) > 60;
    };
    // A house of the town may stand in front of the church's lower walls:
    // the click goes higher up its walls until the church answers.
    std::optional<Grab> shown;
    for (const int up : {0, 20, 40, 60}) {
        if (shown) break;
        Move(x, y - up);
        Click(x, y - up);
        shown = Await(windowShown, 8);
    }
    if (!shown)
        if (std::optional<Grab> seen = TakeGrab()) Keep(*seen, "cathedral_click.png");
    ASSERT_TRUE(shown) << "no church window after clicks up from " << x << ", " << y << "; " << Log();
    // The menu unrolled and stays so while its window is open.
    SleepMs(1500);
    std::optional<Grab> open = TakeGrab();
    ASSERT_TRUE(open);
    EXPECT_GT(Changed(before, *open, kMenuLeft, kMenuTop, kMenuRight, kMenuBottom), 20) << "no church menu";
    ASSERT_TRUE(windowShown(*open)) << "the church window closed again";

    const int bx = kMenuX + kButtonWidth / 2, by = kButtonHeight / 2;
    Click(bx, kGoldButtonY + by);
    SleepMs(800);
    Click(kPlusX + kPlusWidth / 2, kPlusY + by);
    SleepMs(500);
    std::optional<Grab> ready = CashSettled();
    ASSERT_TRUE(ready) << Log();
    // A new game's start cash: 30.000.
    ExpectLikeGoldenIn("app", CashBox(*ready), "cathedral_cash_before.png", 24, 50);
    Click(kGiveX + kButtonWidth / 2, kGiveY + by);
    ASSERT_TRUE(Await([&](const Grab& g) {
        return Changed(*ready, g, kCashLeft, kCashTop, kCashRight, kCashBottom) > 0;
    }, 20)) << "the cash on the top bar did not change; " << Log();
    std::optional<Grab> after = CashSettled();
    ASSERT_TRUE(after) << "the cash did not come to rest; " << Log();
    // 29.500.
    ExpectLikeGoldenIn("app", CashBox(*after), "cathedral_cash_after.png", 24, 50);
    Keep(*after, "cathedral_gift.png");
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(CathedralOnX, AGiftOfGoldComesOffTheCashOnTheTopBar) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
