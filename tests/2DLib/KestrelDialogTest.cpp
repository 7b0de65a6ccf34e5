// The control family's dialog and message box: what the dialog paints under
// its content, and the message box's layout, its modal run and its result,
// read back from the null video's back buffer.
#include "2DLib/FrameClock.h"
#include "2DLib/KestrelDialog.h"
#include "2DLib/KestrelMessageBox.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResStrings.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace fs = std::filesystem;

namespace velmora {
namespace {

constexpr int kScreenW = 320, kScreenH = 240;
// The three channels differ, so a blend that mixes up channels shows in BlendedOver.
constexpr uint32_t kBackground = 0xFF3060C0;
constexpr uint32_t kLight = 0xFFAAAAAA, kDark = 0xFF000000;

// The frame function's messages, posted by the test as the frames go by.
class ScriptedPump : public IMessagePump {
public:
    // The callback runs before the queue is pumped, so messages it posts for frame n are handled
    // in frame n. It sees the count before it is raised, starting with 0.
    bool PumpMessages() override {
        if (onFrame) onFrame(frame);
        // A run that goes wrong ends instead of hanging the test.
        if (++frame > 200) window.PostQuitMessage(0);
        return window.PumpMessages();
    }
    void DropMouseMessages() override { window.DropMouseMessages(); }
    void Post(uint32_t message, int x, int y, int flags = 0, int key = 0) {
        WindowMessage m;
        m.message = message;
        m.x = x;
        m.y = y;
        m.flags = flags;
        m.key = key;
        window.PostMessage(m);
    }
    // The move comes first so that the control under the pointer is entered before the press. The
    // release carries no button flag, because the flags name the buttons still held.
    void Click(int x, int y) {
        Post(WM_MOUSEMOVE, x, y);
        Post(WM_LBUTTONDOWN, x, y, MK_LBUTTON);
        Post(WM_LBUTTONUP, x, y);
    }
    CRDXWnd window;
    std::function<void(int)> onFrame;
    int frame = 0;
};

// The absolute middle of a child of a screen.
Point3 MiddleOf(const CScreen& screen, const CDrawable& child) {
    // The place comes from the screen's child entry. IndexOfChild gives -1 for a drawable that is
    // not on the screen, so the child must have been added first.
    const Point3 entry = screen.GetChildPos(screen.IndexOfChild(&child));
    return {screen.GetX() + entry.x + child.GetWidth() / 2, screen.GetY() + entry.y + child.GetHeight() / 2, 0};
}

// The clip rectangle is widened first, since drawing done earlier may have left a smaller one that
// would cut the fill. The back buffer stays the render target afterwards.
void FillBackground() {
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(0, 0, kScreenW, kScreenH);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(kBackground);
    rdx_FillSolidRect(0, 0, kScreenW, kScreenH);
}

// Each channel of `over` blended onto the background with alpha `a`.
bool BlendedOver(uint32_t pixel, uint32_t over, uint32_t a) {
    // The alpha byte of the pixel is not compared.
    for (int shift : {0, 8, 16}) {
        const int s = int(over >> shift & 0xFF), d = int(kBackground >> shift & 0xFF);
        // Black with alpha 0xE6 (230) over the blue channel 0xC0 (192) gives 192 * 25 / 255 = 18.
        // One step either way is accepted for rounding.
        const int want = (s * int(a) + d * (255 - int(a))) / 255;
        if (std::abs(int(pixel >> shift & 0xFF) - want) > 1) return false;
    }
    return true;
}

class DialogTest : public ::testing::Test {
protected:
    // The screen and fonts are set up once for all tests of the suite; SetUp resets the state that
    // changes between them.
    static void SetUpTestSuite() {
        ASSERT_TRUE(test::OpenTestScreen(kScreenW, kScreenH));
        // The data set's fonts, so that the box is sized from real widths.
        fs::path old = fs::current_path();
        // Fonts are found from the working directory. The script cache is emptied after the change
        // so that the font script is read from this folder.
        fs::current_path(VELMORA_DATA_DIR);
        g_ScriptCache.Clear();
        LoadGlobalFonts();
        fs::current_path(old);
    }
    static void TearDownTestSuite() { ReleaseGlobalFonts(); }
    // The screen list, key states, strings and mouse are globals of the process, so each test
    // starts by resetting them.
    void SetUp() override {
        g_ScriptCache.Clear();
        g_ResStrings.Clear();
        g_ScreenWidth = kScreenW;
        g_ScreenHeight = kScreenH;
        g_MouseX = g_MouseY = 0;
        g_MouseConfine = {0, 0, kScreenW, kScreenH};
        g_DisplayConfig.forceRedraw = 0;
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        // Sleeping only moves m_now on, so a modal run takes no real waiting time. Both callbacks
        // capture the fixture and are taken out again in TearDown.
        SetFrameTimer([this] { return m_now; }, [this](uint32_t ms) { m_now += ms; });
        // This has to follow SetFrameTimer, so that the clock starts from m_now and not from the
        // system time.
        FrameBegin();
        g_ScreenList.Clear();
        g_ScreenList.SetGameScreen(nullptr);
        // A quit posted by the pump's frame limit in one test must not end the run of the next.
        CScreenList::SetQuitSeen(false);
        SetMessagePump(&pump);
        FillBackground();
    }
    void TearDown() override {
        g_ScreenList.Clear();
        SetMessagePump(nullptr);
        SetFrameTimer(nullptr, nullptr);
        CScreenList::SetQuitSeen(false);
        g_ScriptCache.Clear();
        g_ResStrings.Clear();
    }

    uint32_t m_now = 1000;
    ScriptedPump pump;
};

// A child that paints its area in one colour.
class Patch : public CDrawable {
public:
    Patch() { SetSize(5, 5, 0); }
    // The origin is the parent's place and the patch adds its own. Colour and render target are
    // put back, so the caller's drawing goes on unchanged.
    void Draw(RenderTarget frame, Point3 origin) override {
        int old = rdx_SetRenderDest(frame);
        uint32_t oldColor = rdx_SetConstantColor(0xFF00FF00);
        rdx_FillSolidRect(origin.x + GetX(), origin.y + GetY(), GetWidth(), GetHeight());
        rdx_SetConstantColor(oldColor);
        rdx_SetRenderDest(old);
    }
};

TEST_F(DialogTest, DialogFrameWordPicksTheLines) {
    CKestrelDialog dialog;
    EXPECT_EQ(dialog.GetClassName(), "CKestrelDialog");
    EXPECT_EQ(dialog.GetFrameWord(), 0x2121);
    EXPECT_EQ(dialog.GetFillColor(), 0xE6000000u);
    EXPECT_TRUE(dialog.Load("", 0));
    // Fonts 0 to 5 exist; -1 is accepted as well, while 6 and -2 are refused.
    EXPECT_FALSE(dialog.SetFont(6));
    EXPECT_FALSE(dialog.SetFont(-2));
    EXPECT_TRUE(dialog.SetFont(-1));

    constexpr uint32_t kFill = 0xFF204060;
    // The low byte governs the left and right lines, the high byte the top and bottom. 0x0021
    // therefore keeps the sides, while the fill reaches the upper and lower edge.
    struct Case {
        uint16_t word;
        uint32_t left, right, top, bottom;
    } cases[] = {
        {0x2121, kLight, kDark, kLight, kDark},
        {0x0021, kLight, kDark, kFill, kFill},
        {0x0000, kFill, kFill, kFill, kFill},
    };
    for (const Case& c : cases) {
        FillBackground();
        // An opaque fill, so that the middle can be compared exactly instead of as a blend.
        dialog.SetFillColor(kFill);
        dialog.SetFrameWord(c.word);
        dialog.SetSize(30, 20, 1);
        dialog.SetPos(10, 10);
        dialog.Draw(kRdxBackBuffer);
        // At 10, 10 with a size of 30 by 20 the dialog covers x 10 to 39 and y 10 to 29. 39 and 29
        // are its last column and row, and 40 and 30 already lie outside.
        EXPECT_EQ(test::PixelAt(10, 20), c.left) << std::hex << c.word;
        EXPECT_EQ(test::PixelAt(39, 20), c.right) << std::hex << c.word;
        EXPECT_EQ(test::PixelAt(25, 10), c.top) << std::hex << c.word;
        EXPECT_EQ(test::PixelAt(25, 29), c.bottom) << std::hex << c.word;
        EXPECT_EQ(test::PixelAt(25, 20), kFill);
        EXPECT_EQ(test::PixelAt(40, 20), kBackground);
        EXPECT_EQ(test::PixelAt(25, 30), kBackground);
    }
}

TEST_F(DialogTest, DialogWithoutWidthDrawsOnlyItsContent) {
    CKestrelDialog dialog;
    Patch patch;
    dialog.AddChildAt(&patch, Point3{2, 3, 0});
    // A width of 0 leaves out fill and lines, but children are still drawn: the patch starts at 10
    // + 2, 10 + 3, and the pixel diagonally before it keeps the background.
    dialog.SetSize(0, 20, 1);
    dialog.SetPos(10, 10);
    dialog.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(12, 13), 0xFF00FF00u); // at its place in the dialog
    EXPECT_EQ(test::PixelAt(10, 20), kBackground);
    EXPECT_EQ(test::PixelAt(11, 12), kBackground);
}

TEST_F(DialogTest, DialogGoesOnWhateverTheInput) {
    CKestrelDialog dialog;
    Patch patch;
    dialog.SetSize(100, 80, 1);
    dialog.SetPos(20, 20);
    dialog.AddChildAt(&patch, Point3{10, 10, 0});
    // Four inputs take turns: a click on the patch, which covers 30 to 34 both ways, a click
    // outside the dialog, Escape, and a right click inside it.
    pump.onFrame = [&](int frame) {
        switch (frame % 4) {
        case 0: pump.Click(32, 32); break;
        case 1: pump.Click(5, 5); break;
        case 2: pump.Post(WM_KEYDOWN, 0, 0, 0, kVkEscape); break;
        default: pump.Post(WM_RBUTTONDOWN, 50, 50, MK_RBUTTON); pump.Post(WM_RBUTTONUP, 50, 50); break;
        }
    };
    dialog.Activate();
    // The frames are stepped by hand, because none of these inputs ends the dialog and so no
    // result would end a modal run.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue) << i;
    dialog.Deactivate();
}

TEST_F(DialogTest, MessageBoxYesNoRunsUntilNein) {
    CKestrelMessageBox box;
    // What the first frame drew (nothing lies under the box here, so later
    // frames blend its fill over itself).
    struct Grab {
        uint32_t outsideLeft, left, top, right, bottom, outsideRight, outsideBelow, inside;
        int lit = 0;
    } grab{};
    CRDXFont& font = GetFont(0);
    const int F = font.GetHeight();
    const int W = std::max(font.GetTextWidth("Primera linea"), font.GetTextWidth("Segunda"));
    // The callback runs inside Show, after the box has been laid out, so its size and child places
    // can be read here.
    pump.onFrame = [&](int frame) {
        // A click on a line first: lines take no clicks, the box goes on.
        if (frame == 0) pump.Click(MiddleOf(box, box.GetLineBox(0)).x, MiddleOf(box, box.GetLineBox(0)).y);
        // The callback comes before frame 1 is handled, so the back buffer still holds what frame
        // 0 drew.
        if (frame == 1) {
            const int x = box.GetX(), y = box.GetY(), w = box.GetWidth(), h = box.GetHeight();
            grab = {test::PixelAt(x - 1, y + 10), test::PixelAt(x, y + 10),         test::PixelAt(x + 10, y),
                    test::PixelAt(x + w - 1, y + 10), test::PixelAt(x + 10, y + h - 1), test::PixelAt(x + w, y + 10),
                    test::PixelAt(x + 10, y + h),     test::PixelAt(x + 3, y + 3)};
            // The first line's text lies inside its box.
            const Point3 line = MiddleOf(box, box.GetLineBox(0));
            // Scans an area as large as the widest line around the middle of the first one and
            // counts the pixels that are not plain fill, which are the text's.
            for (int dx = -W / 2; dx < W / 2; ++dx)
                for (int dy = -F / 2; dy < F / 2; ++dy)
                    if (!BlendedOver(test::PixelAt(line.x + dx, line.y + dy), 0xFF000000, 0xE6)) ++grab.lit;
        }
        // By now the click on the line has been handled, so a box that had wrongly closed on it
        // would never get here.
        if (frame == 3) pump.Click(MiddleOf(box, box.GetButtonBox(1)).x, MiddleOf(box, box.GetButtonBox(1)).y);
    };
    // Show returns only when the box is closed. The result is the button's index plus one, so
    // Nein, at index 1, gives 2.
    EXPECT_EQ(box.Show("Primera linea\nSegunda", CKestrelMessageBox::kSetYesNo, 0, "", -1), 2);
    EXPECT_EQ(box.GetResult(), 2);
    // The closing click is posted in frame 3, and the pump raises its count before it handles the
    // messages, so at least 4 frames were counted.
    EXPECT_GE(pump.frame, 4);
    EXPECT_FALSE(g_ScreenList.Contains(&box));
    ASSERT_EQ(box.GetLineCount(), 2);
    EXPECT_EQ(box.GetLineBox(0).GetText(), "Primera linea");
    EXPECT_EQ(box.GetLineBox(1).GetText(), "Segunda");
    EXPECT_EQ(box.GetButtonBox(0).GetText(), "Ja");
    EXPECT_EQ(box.GetButtonBox(1).GetText(), "Nein");
    EXPECT_FALSE(box.GetButtonBox(2).IsVisible());

    // Centred, with the fill over the background and the raised frame.
    ASSERT_GT(F, 0);
    // The widest line plus 50, and F + 10 for each line plus 40. With a font 12 high, two lines
    // give 2 * 22 + 40 = 84.
    const int width = W + 50, height = 2 * (F + 10) + 40;
    EXPECT_EQ(box.GetWidth(), width);
    EXPECT_EQ(box.GetHeight(), height);
    EXPECT_EQ(box.GetX(), (kScreenW - width) / 2);
    EXPECT_EQ(box.GetY(), (kScreenH - height) / 2);
    EXPECT_EQ(grab.outsideLeft, kBackground);
    EXPECT_EQ(grab.left, kLight);
    EXPECT_EQ(grab.top, kLight);
    EXPECT_EQ(grab.right, kDark);
    EXPECT_EQ(grab.bottom, kDark);
    EXPECT_EQ(grab.outsideRight, kBackground);
    EXPECT_EQ(grab.outsideBelow, kBackground);
    // The fill is black with alpha 0xE6, so the background shows through faintly and the pixel is
    // checked as a blend.
    EXPECT_TRUE(BlendedOver(grab.inside, 0xFF000000, 0xE6)) << std::hex << grab.inside;
    EXPECT_GT(grab.lit, 10);
}

TEST_F(DialogTest, MessageBoxByTextNumber) {
    // The text must be in the string table before Show looks up its number; SetUp has emptied the
    // table.
    g_ResStrings.Add(4711, "Mercado cerrado");
    CKestrelMessageBox box;
    pump.onFrame = [&](int frame) {
        if (frame == 1) pump.Click(MiddleOf(box, box.GetButtonBox(0)).x, MiddleOf(box, box.GetButtonBox(0)).y);
    };
    EXPECT_EQ(box.Show(4711, CKestrelMessageBox::kSetOkCancel, 0, "", -1), 1);
    EXPECT_EQ(box.GetLineBox(0).GetText(), "Mercado cerrado");
    EXPECT_EQ(box.GetButtonBox(1).GetText(), "Abbruch");
}

TEST_F(DialogTest, MessageBoxLayout) {
    CKestrelMessageBox box;
    CRDXFont& font0 = GetFont(0);
    const int F = font0.GetHeight();

    // An empty text: one empty line, a box 60 wide, "Ok" alone.
    box.Prepare("", CKestrelMessageBox::kSetOk, 0, "", -1);
    EXPECT_EQ(box.GetLineCount(), 1);
    // The text width plus 50 would give only 50 here, so 60 acts as the lower bound.
    EXPECT_EQ(box.GetWidth(), 60);
    EXPECT_EQ(box.GetHeight(), F + 10 + 40);
    EXPECT_EQ(box.GetX(), (kScreenW - 60) / 2);
    CKestrelTextBox& ok = box.GetButtonBox(0);
    const int w0 = font0.GetTextWidth("Ok");
    EXPECT_EQ(ok.GetText(), "Ok");
    EXPECT_TRUE(ok.IsVisible() && ok.IsEnabled());
    EXPECT_FALSE(box.GetButtonBox(1).IsVisible() || box.GetButtonBox(1).IsEnabled());
    EXPECT_EQ(ok.GetWidth(), w0 + 2);
    // 30 is half the box width. With "Ok" 16 wide the button starts at 30 - 8 - 2 = 20.
    EXPECT_EQ(box.GetChildPos(box.IndexOfChild(&ok)), (Point3{30 - w0 / 2 - 2, box.GetHeight() - F - 7, 0}));

    // Twelve lines show the first ten, one line box after the other.
    box.Prepare("l0\nl1\nl2\nl3\nl4\nl5\nl6\nl7\nl8\nl9\nl10\nl11", CKestrelMessageBox::kSetYesNo, 0, "", -1);
    ASSERT_EQ(box.GetLineCount(), 10);
    EXPECT_EQ(box.GetLineBox(9).GetText(), "l9");
    // The lines that were dropped add no height.
    EXPECT_EQ(box.GetHeight(), 10 * (F + 10) + 40);
    for (int i = 0; i < 10; ++i) {
        const Point3 at = box.GetChildPos(box.IndexOfChild(&box.GetLineBox(i)));
        // The first line starts 20 below the top edge and the next ones follow without a gap, each
        // F + 10 high.
        EXPECT_EQ(at.y, 20 + i * (F + 10)) << i;
        EXPECT_EQ(box.GetLineBox(i).GetHeight(), F + 10);
    }
    const int wJa = font0.GetTextWidth("Ja"), wNein = font0.GetTextWidth("Nein");
    const Point3 ja = box.GetChildPos(box.IndexOfChild(&box.GetButtonBox(0)));
    const Point3 nein = box.GetChildPos(box.IndexOfChild(&box.GetButtonBox(1)));
    // The pair is centred by its joint text width. With Ja 12 and Nein 28 wide in a box of 100, Ja
    // starts at 50 - 20 - 8 = 22 and Nein at 22 + 12 + 8 = 42.
    EXPECT_EQ(ja.x, box.GetWidth() / 2 - (wJa + wNein) / 2 - 8);
    EXPECT_EQ(nein.x, ja.x + wJa + 8);
    EXPECT_EQ(box.GetButtonBox(1).GetWidth(), wNein + 4);

    // Fonts outside the six show in font 0; a set outside the table is
    // taken as the nearest one.
    struct Case {
        // Set 9 falls back to the last set, whose second button is Nein, and set -1 to the first,
        // which has Ok alone.
        int font, set, wantFont;
        const char* second;
    } cases[] = {{7, 1, 0, "Abbruch"}, {-2, 9, 0, "Nein"}, {3, -1, 3, ""}};
    for (const Case& c : cases) {
        // The same box is prepared again each time, so the last case also shows that the Nein of
        // the case before is cleared.
        box.Prepare("Hola", c.set, c.font, "", -1);
        EXPECT_EQ(box.GetLineBox(0).GetFont(), c.wantFont) << c.font;
        EXPECT_EQ(box.GetButtonBox(0).GetFont(), c.wantFont) << c.font;
        EXPECT_EQ(box.GetButtonBox(1).GetText(), c.second) << c.set;
        EXPECT_EQ(box.GetHeight(), GetFont(c.wantFont).GetHeight() + 10 + 40);
    }
}

TEST_F(DialogTest, MessageBoxPicture) {
    test::TempDir dir(true);
    // Animation 5 is a single frame of 60 by 40, the picture size that the checks below count on.
    dir.Write("pic.ini", "[ANIM5]\nCount = 1\nFrameCount0 = 1\nFrame0 = 77 0 0 0 0 60 40 0\nTimerCount = 1\n"
                         "Timers = pic.ini\nTimerIDs = 0\n[TIMER0]\nCount = 1\nTimes = 100\n");
    CKestrelMessageBox box;
    const int W = GetFont(0).GetTextWidth("Hola"), F = GetFont(0).GetHeight();
    box.Prepare("Hola", 0, 0, "pic.ini", 5);
    ASSERT_TRUE(box.IsPictureShown());
    // The picture's 60 is added to the text width, with 60 around them instead of the 50 of a box
    // without a picture.
    EXPECT_EQ(box.GetWidth(), W + 60 + 60);
    EXPECT_EQ(box.GetHeight(), F + 10 + 40 + 50);
    // The picture stands 5 from the left edge and is centred over the whole height by its own 40.
    EXPECT_EQ(box.GetChildPos(box.IndexOfChild(&box.GetPicture())), (Point3{5, (box.GetHeight() - 40) / 2, 0}));
    // The line stands clear of the picture.
    EXPECT_GE(box.GetChildPos(box.IndexOfChild(&box.GetLineBox(0))).x, 5 + 60);
    // A picture that does not load is left out.
    box.Prepare("Hola", 0, 0, "pic.ini", 9);
    EXPECT_FALSE(box.IsPictureShown());
    EXPECT_EQ(box.GetWidth(), W + 50);
    EXPECT_EQ(box.IndexOfChild(&box.GetPicture()), -1);
}

} // namespace
} // namespace velmora
