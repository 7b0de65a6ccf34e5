// The front end's message box: its layout from the menu's script, the two
// modes, the frame results of its buttons and of Escape, and its place
// among the main menu's screens.
#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "ui/FrontEnd.h"
#include "common/Cp1252.h"
#include "kit/TempDir.h"
#include "parchments/MessageParchment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

namespace velmora {
namespace {

// Plays a whole click on the middle of a drawable: the pointer moves there, the button goes down,
// then up with no button flag left. A button of 80 x 24 at 260, 358 is hit at 300, 370.
void Click(CScreen& screen, CDrawable& d) {
    const int x = d.GetX() + d.GetWidth() / 2, y = d.GetY() + d.GetHeight() / 2;
    screen.OnMouseMove(0, x, y);
    screen.OnLButtonDown(MK_LBUTTON, x, y);
    screen.OnLButtonUp(0, x, y);
}

// Builds the box from a small script of its own, so the expected positions follow from three
// sizes: the 800 x 600 screen, the 400 x 200 picture and the 80 x 24 button.
class MessageParchmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_ScriptCache.Clear();
        // The key states are global, so a key left pressed by another test would be seen by
        // OnFrame here. TearDown clears them again for the same reason.
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        // A 400 x 200 picture and an 80 x 24 button.
        dir.Write("menu.ini",
                  "[SCREEN0]\nSize = 800 600\n"
                  "[ANIM49]\nCount = 1\nFrameCount0 = 1\nFrame0 = 77 0 0 0 0 400 200 0\nTimerCount = 1\n"
                  "Timers = menu.ini\nTimerIDs = 1\n[TIMER1]\nCount = 1\nTimes = 1000\n"
                  "[Button4]\nMotion = -1\nSize = 80 24\nPos = 5 5\nNeutral = -1\nDisable = -1\nPressed = -1\n"
                  "Hover = -1\n");
        ASSERT_TRUE(box.Load("menu.ini", 0));
        box.SetPos3({0, 0, 800});
    }
    void TearDown() override {
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        g_ScriptCache.Clear();
    }
    test::TempDir dir{true};
    CMessageParchment box;
};

// Checks the state after Load alone, before any Setup. The picture is centred on the screen: (800
// - 400) / 2 and (600 - 200) / 2 both give 200.
TEST_F(MessageParchmentTest, LoadCentresThePictureAndAsksYesOrNo) {
    EXPECT_EQ(box.GetMode(), CMessageParchment::kTwoButtons);
    EXPECT_EQ(box.GetPicture().GetOffsetX(), 200);
    EXPECT_EQ(box.GetPicture().GetOffsetY(), 200);
    ASSERT_EQ(box.GetChildCount(), 3);
    EXPECT_EQ(box.GetChild(0), &box.GetPicture());
    EXPECT_EQ(box.GetChild(1), &box.GetButton(0));
    EXPECT_EQ(box.GetChild(2), &box.GetButton(1));
    // The source holds UTF-8, while the box keeps its captions in code page 1252, so the expected
    // text is converted first.
    EXPECT_EQ(box.GetButton(0).GetText(), std::string("Sí"_cp));
    EXPECT_EQ(box.GetButton(1).GetText(), "No");
    EXPECT_EQ(box.GetButton(1).GetWidth(), 80);
    EXPECT_EQ(box.GetButton(0).GetColor(1), CMessageParchment::kCaptionColour);
    EXPECT_EQ(box.GetButton(0).GetColor(2), CMessageParchment::kCaptionHighlight);
    EXPECT_EQ(box.GetButton(0).GetStateSound(kStateHover), CMessageParchment::kHoverSound);
}

// A lone button is centred on the picture: 200 + (400 - 80) / 2 = 360. Two buttons stand 60 inside
// its edges: 200 + 60 = 260 and 600 - 60 - 80 = 460.
TEST_F(MessageParchmentTest, SetupPlacesTheButtonsOfEachModeAndTheFirstComesLast) {
    // The picture is 400 wide at y 200 and 200 high: buttons at y 358.
    struct Case {
        int mode;
        const char* first;
        int x1, x2;
        bool second;
    };
    // The rows run in order on one box and depend on it: mode 7 shows what mode 2 left behind, and
    // mode 0 what the second mode 1 left. Reordering them changes what those rows should expect.
    const Case cases[] = {
        {1, "OK", 360, 460, false},
        {2, "Sí", 260, 460, true},
        // An unknown mode keeps what the last one set.
        {7, "Sí", 260, 460, true},
        {1, "OK", 360, 460, false},
        {0, "OK", 360, 460, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        box.Setup("Se ha perdido la conexi\xF3n", "con el servidor.", c.mode);
        EXPECT_EQ(box.GetLine(0), "Se ha perdido la conexi\xF3n");
        EXPECT_EQ(box.GetLine(1), "con el servidor.");
        // Load put the first button at index 1, and Setup moves it to the end. The count of 3
        // below shows that repeated calls do not add it twice.
        EXPECT_EQ(box.GetChild(box.GetChildCount() - 1), &box.GetButton(0));
        EXPECT_EQ(box.GetChildCount(), 3);
        EXPECT_EQ(box.GetButton(0).GetText(), Utf8ToCp1252(c.first));
        EXPECT_EQ(box.GetButton(0).GetX(), c.x1);
        EXPECT_EQ(box.GetButton(1).GetX(), c.x2);
        EXPECT_EQ(box.GetButton(0).GetY(), 358);
        // The second button is placed even when hidden, so its position is checked in every mode.
        EXPECT_EQ(box.GetButton(1).GetY(), 358);
        EXPECT_EQ(box.GetButton(1).IsVisible(), c.second);
    }
}

// Leave stands for yes or OK and Back for no or Escape. Escape gives Back in a notice too,
// although that has just the OK button.
TEST_F(MessageParchmentTest, FrameResultsOfTheButtonsAndEscape) {
    struct Case {
        const char* what;
        int mode;
        int action;  // 0, 1: click that button; 2: Escape; 3: nothing
        int result;
    };
    const Case cases[] = {
        {"yes", 2, 0, kScreenLeave},   {"no", 2, 1, kScreenBack},   {"escape", 2, 2, kScreenBack},
        {"nothing", 2, 3, kScreenContinue}, {"ok", 1, 0, kScreenLeave}, {"escape with ok", 1, 2, kScreenBack},
        // The hidden second button of a notice takes no click.
        {"hidden no", 1, 1, kScreenContinue},
    };
    // All rows share the box, so a result or key press left over from one row would show up in the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        box.Setup("Uno", "Dos", c.mode);
        if (c.action < 2) Click(box, box.GetButton(c.action));
        // Written straight into the global key table that OnFrame reads, without a key message.
        if (c.action == 2) g_KeyState[kVkEscape] = kKeyPressed;
        EXPECT_EQ(box.OnFrame(), c.result);
        // Escape is taken: the screen below does not see it too.
        EXPECT_EQ(g_KeyState[kVkEscape], 0);
        // A result is handed out once; the next frame goes back to Continue without another Setup.
        EXPECT_EQ(box.OnFrame(), kScreenContinue);
    }
}

TEST(MessageParchmentKind, TheMainMenuMakesTheBoxFromItsOwnScript) {
    const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::MessageBox);
    ASSERT_NE(kind, nullptr);
    EXPECT_TRUE(kind->scriptFile.empty());
    auto screen = kind->create();
    // The factory returns a general screen pointer, so the cast is what proves that the right
    // class was made.
    EXPECT_NE(dynamic_cast<CMessageParchment*>(screen.get()), nullptr);
}

} // namespace
} // namespace velmora
