// The credits in the real program on a virtual X server: the menu's credits
// entry shows their night board, the first ensemble fades in over it, and
// Escape leads back to the menu.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"

using namespace velmora::test::xgrab;

namespace {

using CreditsOnX = ProgramOnX;

// The credits' board: the moon bright in a dark sky over a dark blue sea.
bool BoardShown(const Grab& g) {
    const uint8_t* moon = g.At(660, 90);
    const uint8_t* sea = g.At(100, 300);
    return moon[0] > 200 && moon[1] > 200 && sea[0] < 40 && sea[2] > sea[0];
}

// White ink of the title line, centred under the top of the board.
int TitleInk(const Grab& g) {
    int white = 0;
    for (int y = 160; y < 210; ++y)
        for (int x = 300; x < 500; ++x)
            if (g.At(x, y)[0] > 200 && g.At(x, y)[1] > 200 && g.At(x, y)[2] > 200) ++white;
    return white;
}

} // namespace

TEST_F(CreditsOnX, TheMenusCreditsEntryFadesTheCreditsIn) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(90, 383);
    std::optional<Grab> board = Await(BoardShown);
    ASSERT_TRUE(board) << "the credits' board did not show; " << Log();
    std::optional<Grab> title = Await([](const Grab& g) { return TitleInk(g) > 100; });
    ASSERT_TRUE(title) << "the first ensemble did not fade in; " << Log();
    EXPECT_TRUE(BoardShown(*title)) << "the title is drawn over the board";

    // Escape ends the credits: the menu's quit entry shows again.
    Press(XK_Escape);
    ASSERT_TRUE(Await([](const Grab& g) { return g.At(30, 424)[0] > 150; })) << "no menu after Escape; " << Log();
    const std::optional<int> status = Quit();
    ASSERT_TRUE(status) << Log();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << Log();
}

#else

TEST(CreditsOnX, TheMenusCreditsEntryFadesTheCreditsIn) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
