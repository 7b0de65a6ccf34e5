// The save board as the player sees it, on the generated data set: the
// name box lies inside the board's dark name field, and the buttons'
// left-aligned captions stand inside their plaques, off the bevel.
#include "app/ScreenFixture.h"
#include "app/LoadSaveScreen.h"
#include "kit/DrawnTexts.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "sim/GameState.h"

#include <algorithm>

using namespace velmora;

namespace {

// The back buffer's pixel at (x, y) as red, green and blue.
struct SaveBoardColour {
    int r = 0, g = 0, b = 0;
};
SaveBoardColour SaveBoardPixel(int x, int y) {
    RdxLockInfo info{};
    const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockRead));
    SaveBoardColour c;
    if (base && x >= 0 && y >= 0 && x < info.width && y < info.height) {
        const uint8_t* p = base + size_t(y) * size_t(info.pitch) + size_t(x) * size_t(info.bitsPerPixel / 8);
        if (info.bitsPerPixel == 32) {
            c = {p[2], p[1], p[0]};
        } else if (info.bitsPerPixel == 16) {
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            c = {int(v >> 11) << 3, int((v >> 5) & 63) << 2, int(v & 31) << 3};
        }
    }
    rdx_UnlockTexture(kRdxBackBufferTexture);
    return c;
}

using LoadSaveLayout = test::ScreenFixture;

TEST_F(LoadSaveLayout, TheNameBoxAndTheCaptionsStayInsideTheirFrames) {
    CLoadSaveScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    g_ScreenList.AddScreen(&screen);
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    screen.Invalidate();
    g_ScreenList.RunFrame();

    // Just outside the name box, left and right, the board's dark field
    // shows, not its lighter oak.
    CKestrelEditBox& name = screen.GetNameField();
    ASSERT_TRUE(name.IsVisible());
    // The screen's controls stand at their offsets on the 800 x 600 board.
    const int left = name.GetOffsetX(), right = left + name.GetWidth(), top = name.GetOffsetY();
    for (int y = top; y < top + name.GetHeight(); y += 4)
        for (int x : {left - 3, right + 2}) {
            const SaveBoardColour c = SaveBoardPixel(x, y);
            EXPECT_LT(c.r + c.g + c.b, 90) << "not the name field at " << x << ", " << y;
        }

    // The captions are left-aligned: the back button's first white ink
    // stands clear of the plaque's left edge.
    {
        CTextButton* button = &screen.GetBackButton();
        const int bx = button->GetOffsetX(), by = button->GetOffsetY();
        int firstInk = button->GetWidth();
        for (int y = by + 4; y < by + button->GetHeight() - 4; ++y)
            for (int x = bx; x < bx + button->GetWidth() / 2 && x - bx < firstInk; ++x) {
                const SaveBoardColour c = SaveBoardPixel(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) firstInk = x - bx;
            }
        EXPECT_LT(firstInk, button->GetWidth()) << "no caption";
        EXPECT_GE(firstInk, 4) << "the caption touches the plaque's edge";
    }
    g_ScreenList.RemoveScreen(&screen);
}

// Both boards' words, as drawn, stay on the board and clear of each other.
TEST_F(LoadSaveLayout, TheBoardsWordsStayOnItAndApart) {
    CLoadSaveScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    g_ScreenList.AddScreen(&screen);
    for (int mode : {CLoadSaveScreen::kSaveMode, CLoadSaveScreen::kLoadMode}) {
        screen.Prepare(mode, false, 0);
        screen.Invalidate();
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(screen)), "") << mode;
        EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "") << mode;
    }
    g_ScreenList.RemoveScreen(&screen);
}

} // namespace
