// The data set's text parchment and message box under the null video, read
// back pixel by pixel and grabbed as the player would see them: a question
// with two answers and a seal over a stand-in game screen, and the message
// box the main menu makes, over the menu.
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/FrontEnd.h"
#include "app/MainMenuScreen.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "kit/DataSetScreen.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/ParchmentResources.h"
#include "kit/TempDir.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/MessageParchment.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>

namespace velmora {
namespace {

constexpr int kScreenW = 800, kScreenH = 600;

using test::At;
using test::Colour;
using test::CountIn;
using test::IsPaper;
using test::Show;
// Red must be at least 80 and more than twice each other channel: (120, 50, 50) passes, (120, 60,
// 50) does not, since 120 is not above 120.
bool IsWax(Colour c) { return c.r >= 80 && c.r > 2 * c.g && c.r > 2 * c.b; }
bool IsInk(Colour c) { return c.r < 90 && c.g < 90 && c.b < 90; }
bool IsWhite(Colour c) { return c.r > 200 && c.g > 200 && c.b > 200; }


// Sends a full left click to the middle of the drawable, through the screen's own mouse handlers.
// The release passes 0 because the button is no longer held by then.
void Click(CScreen& screen, CDrawable& d) {
    const int x = d.GetX() + d.GetWidth() / 2, y = d.GetY() + d.GetHeight() / 2;
    screen.OnMouseMove(0, x, y);
    screen.OnLButtonDown(MK_LBUTTON, x, y);
    screen.OnLButtonUp(0, x, y);
}

class TextParchmentPixelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_data.Open(kScreenW, kScreenH));
        // The screens centre themselves on the display.
        m_oldW = g_ScreenWidth;
        m_oldH = g_ScreenHeight;
        g_ScreenWidth = kScreenW;
        g_ScreenHeight = kScreenH;
        test::FillWithSea(kScreenW, kScreenH);
        // The key states are global, so they are zeroed before and after each test; otherwise a
        // key set by one test would reach the next.
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
    }
    void TearDown() override {
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        g_ScreenWidth = m_oldW;
        g_ScreenHeight = m_oldH;
    }
    // Declared first, so it is destroyed last, after the message box recorder and the temporary
    // directory.
    test::DataSetScreen m_data;
    // Presents the frame, then saves the screen into the temporary directory and expects a file of
    // more than 1000 bytes. A failed assertion in here ends only this helper, and the calling test
    // goes on.
    void Grab(const char* name) {
        g_ScreenList.PresentFrame();
        const std::string grab = (grabs.Path() / name).string();
        ASSERT_TRUE(rdx_GrabScreen(0, grab.c_str()));
        EXPECT_GT(std::filesystem::file_size(grab), 1000u);
    }
    test::MessageBoxRecorder boxes;
    test::TempDir grabs;

private:
    int32_t m_oldW = 0, m_oldH = 0;
};

TEST_F(TextParchmentPixelTest, AQuestionShowsItsTextSealAndAnswersAndTheFirstAnswerGivesTen) {
    // Lives to the end of the test and so outlasts the parchment, which is destroyed with the
    // inner block.
    test::ParchmentResources parchments;
    ASSERT_TRUE(parchments.Load(kScreenW, kScreenH));
    CScreen game;
    game.SetSize(kScreenW, kScreenH, 1);
    game.SetPos3({0, 0, 800});
    game.SetVisible(true);
    g_ScreenList.SetGameScreen(&game);
    {
        CDialogParchment parchment;
        ASSERT_TRUE(parchment.Load(CParchmentBase::kScript, 0));
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
        std::vector<int> heard;
        CParchmentDesc d;
        // The literal is split after \xFC because a hex escape takes every hex digit that follows,
        // and the b, e and c of the next letters would be read as part of it. \xE9 needs no split,
        // as i is not a hex digit.
        d.text = std::string("\\c\\f3_Una oferta de L\xFC" "beck\n\\l\\f2_El consejo de la ciudad pregunta si "
                             "quer\xE9is vender vuestra parte del cargamento de sal.");
        d.captions = {std::string("Sí"_cp), "No"};
        d.sealLetter1 = 'H';
        d.sealLetter2 = 'L';
        d.callback = [&](int result) { heard.push_back(result); };
        parchment.Show(std::move(d));
        ASSERT_TRUE(parchment.IsShown());
        ASSERT_EQ(parchment.GetButtonCount(), 2);
        EXPECT_FALSE(parchment.GetScrollList().IsBarShown());
        // Only the game screen is drawn here, and the parchment's pixels are read back afterwards:
        // once shown, it is drawn as part of that screen.
        game.Draw(kRdxBackBuffer);

        // Paper round the text, and dark letters in the text rectangle.
        const Rect text = parchment.GetTextRect();
        EXPECT_TRUE(IsPaper(At(parchment.GetX() + parchment.GetWidth() / 2, parchment.GetY() + 12)));
        EXPECT_GT(CountIn(text.left, text.top, text.right, text.bottom, IsInk), 100);
        // The red wax under the seal's letters, its rim inside its square.
        const Point3 seal = parchment.GetSealPos();
        const FrameRect size = parchment.GetSealSize();
        // More than a third of the seal's square must be wax; a square of 60 by 60 would need over
        // 1200 such pixels.
        EXPECT_GT(CountIn(seal.x, seal.y, seal.x + size.width, seal.y + size.height, IsWax),
                  size.width * size.height / 3);
        EXPECT_GT(CountIn(seal.x, seal.y, seal.x + size.width, seal.y + size.height, IsInk), 10);
        // The answers and the close button stand on the paper, not paper-coloured.
        for (CKestrelButton* b : {&parchment.GetButton(0), &parchment.GetButton(1), &parchment.GetCloseButton()}) {
            // Sampled 4 pixels in from the left edge at half height, near the button's border and
            // away from the middle.
            const Colour c = At(b->GetX() + 4, b->GetY() + b->GetHeight() / 2);
            EXPECT_FALSE(IsPaper(c)) << Show(c);
            EXPECT_FALSE(c.r == 0x1E && c.g == 0x3C && c.b == 0x64) << Show(c);
        }
        Grab("question.png");

        Click(game, parchment.GetButton(0));
        game.Update();
        // The callback must have run exactly once, with 10 for the first answer, and answering
        // also closes the parchment.
        EXPECT_EQ(heard, std::vector<int>{10});
        EXPECT_FALSE(parchment.IsShown());
    }
    // The game screen is a local, so the global list must let go of it before the test returns.
    g_ScreenList.SetGameScreen(nullptr);
}

TEST_F(TextParchmentPixelTest, TheMainMenusMessageBoxRunsOverTheMenu) {
    CMainMenuScreen menu;
    ASSERT_TRUE(menu.Load("./scripts/options.ini", 0));
    // The cast yields null if there is no such screen or it is of another type, so the next check
    // covers both.
    auto* box = dynamic_cast<CMessageParchment*>(GetFrontEndScreen(FrontEndScreen::MessageBox));
    ASSERT_NE(box, nullptr);
    box->Setup(std::string("¿Desea abandonar la partida?"_cp), std::string("Se perderá lo que no esté guardado."_cp),
               CMessageParchment::kTwoButtons);
    menu.Enter();
    box->Activate();
    ASSERT_EQ(g_ScreenList.GetTopScreen(), box);
    // With no key pressed the frame asks to continue; the same call draws the picture that the
    // checks below read.
    EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);

    // The panel, centred on the menu, with both lines in white on it.
    C2DAnimation& panel = box->GetPicture();
    const int left = panel.GetOffsetX(), top = panel.GetOffsetY(), w = panel.GetWidth();
    EXPECT_EQ(left, (kScreenW - w) / 2);
    // The two text lines are looked for in separate bands, 30 to 60 and 65 to 95 pixels below the
    // panel's top, so one line cannot stand in for the other.
    EXPECT_GT(CountIn(left + 30, top + 30, left + w - 30, top + 60, IsWhite), 60);
    EXPECT_GT(CountIn(left + 30, top + 65, left + w - 30, top + 95, IsWhite), 60);
    for (int i = 0; i < 2; ++i) {
        CTextButton& b = box->GetButton(i);
        EXPECT_TRUE(b.IsVisible());
        // The inset of 4 pixels on each side keeps the button's rim out of the count.
        EXPECT_GT(CountIn(b.GetX() + 4, b.GetY() + 4, b.GetX() + b.GetWidth() - 4, b.GetY() + b.GetHeight() - 4, IsWhite),
                  8)
            << i;
    }
    Grab("messagebox.png");

    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(g_ScreenList.RunFrame(), kScreenBack);
    // The frame uses up the key press, so a following frame would not see Escape again.
    EXPECT_EQ(g_KeyState[kVkEscape], 0);
    box->Deactivate();
    // The menu is a local too and must be out of the global list before it is destroyed.
    g_ScreenList.RemoveScreen(&menu);
    menu.Leave();
}

} // namespace
} // namespace velmora
