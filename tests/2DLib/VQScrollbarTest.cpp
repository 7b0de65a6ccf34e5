// The game scroll bar and the scroll list on a screen under the null video:
// button clicks, the wheel, the thumb drag, track clicks, the row arithmetic
// and its settling on whole rows, bad sections, and the pixels drawn.
#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/ScrollList.h"
#include "2DLib/VQScrollbar.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/TgaFile.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::WriteTga;

constexpr uint32_t kBackground = 0xFF102030;
constexpr uint32_t kTile = 0xFF8B5A2B;
constexpr uint32_t kUp = 0xFFD4AF37;
constexpr uint32_t kDown = 0xFFB8860B;
constexpr uint32_t kThumb = 0xFF6B3E1E;

// A screen 200 by 220 at the origin; the bar's pictures: arrows 16 by 16,
// a thumb 16 by 20, a background tile 8 by 12.
class VQScrollbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(200, 220));
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, 200, 220);
        Fill(kBackground);
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        g_ScreenList.Clear();
        g_FrameClock = CFrameClock{};
        g_MouseX = g_MouseY = 0;
        struct Picture {
            int id, w, h;
            uint32_t color;
        } pictures[] = {{40, 8, 12, kTile}, {41, 16, 16, kUp}, {42, 16, 16, kDown}, {43, 16, 20, kThumb}};
        std::string ini;
        for (const Picture& p : pictures) {
            const std::string id = std::to_string(p.id), w = std::to_string(p.w), h = std::to_string(p.h);
            WriteTga(dir.File("t" + id + ".tga"), p.w, p.h, p.color);
            ini += "[TEX" + id + "]\nTextureFile = t" + id + ".tga\nCount = 1\nOffsetNSize0 = 0 0 " + w + " " + h + "\n";
            ini += "[ANIM" + id + "]\nCount = 1\nFrameCount0 = 1\nFrame0 = " + id + " 0 0 0 0 " + w + " " + h +
                   " 0\nTimerCount = 1\nTimers = bar.ini\nTimerIDs = 1\n";
        }
        ini += "[TIMER1]\nCount = 1\nTimes = 1000\n"
               "[TEXLIST7]\nCount = 4\nIDs = 40 41 42 43\nFiles = bar.ini\n";
        // Buttons 1 to 3: up, down, thumb; button 9 cannot load its motion.
        const char* sizes[] = {"16 16", "16 16", "16 20"};
        for (int b = 0; b < 3; ++b)
            ini += "[Button" + std::to_string(b + 1) + "]\nMotion = -1\nSize = " + sizes[b] + "\nNeutral = " +
                   std::to_string(41 + b) + "\nNFile = bar.ini\nDisable = -1\nPressed = -1\nHover = -1\n";
        ini += "[Button9]\nMotion = 99\nMFile = bar.ini\nSize = 16 16\n";
        ini += "[VQSCROLLBAR1]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\nFiles = bar.ini\n"
               "BackgroundTexID = 40\n"
               "[VQSCROLLBAR2]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\nFiles =\nBackgroundTexID = 40\n"
               "[VQSCROLLBAR3]\nUpButtonID = 1\nDownButtonID = 9\nScrollButtonID = 3\nFiles = bar.ini\n"
               "BackgroundTexID = 40\n"
               "[VQSCROLLBAR4]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\nFiles = bar.ini\n"
               "BackgroundTexID = 44\n";
        dir.Write("bar.ini", ini);
        ASSERT_TRUE(g_ResourceTable.LoadTexList("bar.ini", 7));
        screen.SetSize(200, 220, 1);
        screen.SetPos3({0, 0, 800});
    }
    void TearDown() override {
        g_ScreenList.Clear();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    static void Fill(uint32_t color) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(color);
        rdx_FillSolidRect(0, 0, 200, 220);
    }
    void Move(int x, int y, int flags = 0) {
        g_MouseX = x;
        g_MouseY = y;
        screen.OnMouseMove(flags, x, y);
    }
    // A click at a point, then the screen's update (the bar's with it).
    void Click(int x, int y) {
        Move(x, y);
        screen.OnLButtonDown(MK_LBUTTON, x, y);
        screen.OnLButtonUp(0, x, y);
        screen.Update();
    }
    // Grabs the thumb 5 pixels below its top and moves it by `dy`.
    void DragThumb(CVQScrollbar& bar, int dy) {
        const int x = bar.GetThumb().GetX() + 8, y = bar.GetThumb().GetY() + 5;
        Move(x, y);
        screen.OnLButtonDown(MK_LBUTTON, x, y);
        Move(x, y + (dy > 0 ? 2 : -2), MK_LBUTTON); // starts the drag
        Move(x, y + dy, MK_LBUTTON);
        screen.Update();
    }
    void Release() {
        screen.OnLButtonUp(0, g_MouseX, g_MouseY);
        screen.Update();
    }

    test::TempDir dir{true};
    CScreen screen;
};

// The bar along x 100..116, y 0..200: up button 0..16, down 184..200, the
// thumb's travel 200 - 32 - 20 = 148 pixels.
const Rect kTrack{0, 0, 116, 200};
constexpr int kDownX = 108, kDownY = 190, kUpY = 5;

TEST_F(VQScrollbarTest, LoadsItsButtonsAndLaysThemOut) {
    CVQScrollbar bar;
    ASSERT_TRUE(bar.Load("bar.ini", 1));
    bar.SetRange(kTrack, 1000, 20, &screen);
    EXPECT_TRUE(bar.IsVisible());
    EXPECT_EQ(bar.GetWidth(), 16);
    EXPECT_EQ(bar.GetVisibleLength(), 200);
    EXPECT_EQ(bar.GetVisibleRows(), 10);
    EXPECT_EQ(bar.GetTrackLength(), 168);
    // Bar, up, down, thumb, in that order, and the bar takes the wheel.
    ASSERT_EQ(screen.GetChildCount(), 4);
    EXPECT_EQ(screen.GetChild(0), &bar);
    EXPECT_EQ(screen.GetChild(1), &bar.GetUpButton());
    EXPECT_EQ(screen.GetChild(2), &bar.GetDownButton());
    EXPECT_EQ(screen.GetChild(3), &bar.GetThumb());
    EXPECT_EQ(bar.GetUpButton().GetY(), 0);
    EXPECT_EQ(bar.GetDownButton().GetY(), 184);
    EXPECT_EQ(bar.GetThumb().GetY(), 16);
    EXPECT_EQ(bar.GetThumb().GetTrackLength(), 148);
    // Laid out again: still one of each.
    bar.SetRange(kTrack, 1000, 20, &screen);
    EXPECT_EQ(screen.GetChildCount(), 4);
    bar.RemoveFromScreen();
    EXPECT_EQ(screen.GetChildCount(), 0);
}

TEST_F(VQScrollbarTest, ContentThatFitsDoesNotScroll) {
    CVQScrollbar bar;
    ASSERT_TRUE(bar.Load("bar.ini", 1));
    bar.SetRange(Rect{0, 0, 116, 300}, 100, 20, &screen);
    EXPECT_FALSE(bar.IsNeeded());
    Click(kDownX, 290);
    Move(50, 50);
    screen.OnMouseWheel(0, -120);
    int position = -1;
    EXPECT_FALSE(bar.GetPosition(position));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(bar.GetThumb().GetY(), 16);
}

TEST_F(VQScrollbarTest, ClicksDragTrackAndWheel) {
    CVQScrollbar bar;
    ASSERT_TRUE(bar.Load("bar.ini", 1));
    bar.SetRange(kTrack, 1000, 20, &screen);
    for (int i = 0; i < 10; ++i) Click(kDownX, kDownY);
    EXPECT_EQ(bar.Position(), 200);
    EXPECT_EQ(bar.GetThumb().GetY(), 16 + int(148 * (200.0f / 800.0f)));
    int position = -1;
    EXPECT_TRUE(bar.GetPosition(position)); // reported once
    EXPECT_EQ(position, 200);
    EXPECT_FALSE(bar.GetPosition(position));

    DragThumb(bar, 400); // far below: the bottom of the travel
    EXPECT_EQ(bar.GetThumb().GetY(), 16 + 148);
    EXPECT_TRUE(bar.IsBusy());
    Release();
    EXPECT_EQ(bar.Position(), 800);
    Click(kDownX, kDownY);
    EXPECT_EQ(bar.Position(), 800);

    // A click on the track below the thumb pages, at most to the end.
    bar.SetPosition(700);
    const int thumbBottom = bar.GetThumb().GetY() + 20;
    Click(kDownX, thumbBottom + 5);
    EXPECT_EQ(bar.Position(), 800);
    Click(kDownX, 20); // above the thumb
    EXPECT_EQ(bar.Position(), 600);
    Click(kDownX, kUpY);
    EXPECT_EQ(bar.Position(), 580);

    // The wheel over the track: a turn towards the player scrolls forward
    // a row step a notch; away from the player, back.
    Move(50, 100);
    screen.OnMouseWheel(0, -240);
    EXPECT_EQ(bar.Position(), 620);
    screen.OnMouseWheel(0, 120);
    EXPECT_EQ(bar.Position(), 600);
    Move(150, 100); // beside the track
    screen.OnMouseWheel(0, 120);
    EXPECT_EQ(bar.Position(), 600);

    // A shorter content takes the position with it.
    bar.SetPosition(800);
    bar.SetContentLength(150);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.GetThumb().GetY(), 16);
    EXPECT_TRUE(bar.IsVisible()); // the owner decides that
}

TEST_F(VQScrollbarTest, NoRowStepAndNoThumbTravelDivideByNothing) {
    CVQScrollbar bar;
    ASSERT_TRUE(bar.Load("bar.ini", 1));
    bar.SetRange(kTrack, 1000, 0, &screen);
    EXPECT_EQ(bar.GetVisibleRows(), 0);
    Move(50, 100);
    screen.OnMouseWheel(0, -120);
    Click(kDownX, kDownY);
    EXPECT_EQ(bar.Position(), 0);

    // A track as long as the two buttons and the thumb: the thumb cannot
    // move, and a drag leaves the position.
    bar.SetRange(Rect{0, 0, 116, 52}, 1000, 20, &screen);
    bar.SetPosition(300);
    EXPECT_EQ(bar.GetThumb().GetY(), 16);
    DragThumb(bar, 10);
    Release();
    EXPECT_EQ(bar.Position(), 300);

    CScrollList list;
    ASSERT_TRUE(list.m_scrollbar.Load("bar.ini", 1));
    list.m_scrollbar.SetRange(kTrack, 0, 0, &screen);
    list.SetCount(5);
    EXPECT_EQ(list.GetFirstRow(), 0);
    EXPECT_EQ(list.GetEndRow(), 0);
    EXPECT_FALSE(list.Update());
}

TEST_F(VQScrollbarTest, BadSectionsLeaveTheBarHidden) {
    // An empty Files value, a button hidden by its load, a background the
    // resource table does not hold.
    for (int section : {2, 3, 4}) {
        SCOPED_TRACE(section);
        CScreen own;
        CVQScrollbar bar;
        EXPECT_FALSE(bar.Load("bar.ini", section));
        bar.SetRange(kTrack, 1000, 20, &own);
        EXPECT_FALSE(bar.IsVisible());
        EXPECT_FALSE(bar.GetUpButton().IsVisible());
        EXPECT_FALSE(bar.GetDownButton().IsVisible());
        EXPECT_FALSE(bar.GetThumb().IsVisible());
        Fill(kBackground);
        own.Draw(kRdxBackBuffer);
        bar.DrawParts(kRdxBackBuffer, Point3{});
        for (int y : {5, 50, 190}) EXPECT_EQ(test::PixelAt(108, y), kBackground) << y;
        bar.RemoveFromScreen();
    }
}

TEST_F(VQScrollbarTest, DrawsTheTiledGrooveUnderItsButtons) {
    CVQScrollbar bar;
    ASSERT_TRUE(bar.Load("bar.ini", 1));
    bar.SetRange(kTrack, 1000, 20, &screen);
    bar.Draw(kRdxBackBuffer);
    // The 8-pixel tile is centred in the 16-pixel bar: x 104..111.
    EXPECT_EQ(test::PixelAt(104, 50), kTile);
    EXPECT_EQ(test::PixelAt(111, 50), kTile);
    EXPECT_EQ(test::PixelAt(103, 50), kBackground);
    EXPECT_EQ(test::PixelAt(112, 50), kBackground);
    // Tiles down to the down button, the last one cut: nothing below 184.
    EXPECT_EQ(test::PixelAt(106, 183), kTile);
    EXPECT_EQ(test::PixelAt(106, 184), kBackground);
    bar.SetPosition(800);
    Fill(kBackground);
    screen.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(108, kUpY), kUp);
    EXPECT_EQ(test::PixelAt(108, kDownY), kDown);
    EXPECT_EQ(test::PixelAt(108, 16 + 148 + 10), kThumb);
    EXPECT_EQ(test::PixelAt(108, 16 + 10), kTile);
    EXPECT_EQ(test::PixelAt(50, 50), kBackground);
}

// Row height 20 and 10 visible rows.
TEST_F(VQScrollbarTest, ScrollListRows) {
    CScrollList list;
    ASSERT_TRUE(list.m_scrollbar.Load("bar.ini", 1));
    list.m_scrollbar.SetRange(kTrack, 0, 20, &screen);
    struct Shown {
        int rows;
        bool bar;
    } shown[] = {{8, false}, {12, true}, {10, false}, {20, true}};
    for (const Shown& s : shown) {
        list.SetCount(s.rows);
        EXPECT_EQ(list.m_scrollbar.IsVisible(), s.bar) << s.rows;
        EXPECT_EQ(list.IsBarShown(), s.bar) << s.rows;
    }
    EXPECT_EQ(list.m_scrollbar.GetContentLength(), 400);

    // Held at 130 the view is six rows and ten pixels down; let go, it
    // settles on the nearer whole row.
    struct Settle {
        int at, first, offset, end, settled;
    } settles[] = {{130, 6, 10, 17, 120}, {131, 6, 11, 17, 140}, {200, 10, 0, 20, 200}};
    for (const Settle& s : settles) {
        SCOPED_TRACE(s.at);
        list.m_scrollbar.SetPosition(s.at);
        ASSERT_TRUE(list.Update());
        EXPECT_EQ(list.GetFirstRow(), s.first);
        EXPECT_EQ(list.GetPixelOffset(), s.offset);
        EXPECT_EQ(list.GetEndRow(), s.end);
        list.Update();
        EXPECT_EQ(list.GetPosition(), s.settled);
        EXPECT_EQ(list.m_scrollbar.Position(), s.settled);
        EXPECT_EQ(list.GetPixelOffset(), 0);
        EXPECT_FALSE(list.Update()); // at rest
    }

    // The same count again changes nothing, not even the position taken over.
    list.m_scrollbar.SetPosition(60);
    list.SetCount(20);
    EXPECT_EQ(list.GetPosition(), 200);
    EXPECT_EQ(list.GetFirstRow(), 10);

    list.SetCount(0);
    EXPECT_EQ(list.GetFirstRow(), 0);
    EXPECT_EQ(list.GetEndRow(), 0);
    EXPECT_EQ(list.GetPixelOffset(), 0);
}

TEST_F(VQScrollbarTest, AListAreaOfPartRowsSettlesWithinTheBar) {
    // 205 pixels high: the bar's end (400 - 205 = 195) is not on a whole
    // row. Settling must not ask for 200, which the bar would refuse.
    CScrollList list;
    ASSERT_TRUE(list.m_scrollbar.Load("bar.ini", 1));
    list.m_scrollbar.SetRange(Rect{0, 0, 116, 205}, 0, 20, &screen);
    list.SetCount(20);
    list.m_scrollbar.SetPosition(400);
    ASSERT_TRUE(list.Update());
    EXPECT_EQ(list.GetPosition(), 195);
    EXPECT_EQ(list.GetEndRow(), 20);
    list.Update();
    EXPECT_EQ(list.GetPosition(), 180);
    EXPECT_LE(list.GetEndRow(), 20);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(list.Update());
}

// A screen that draws the rows of its list: row i is a band of its own
// colour, 20 pixels high, in the list area x 0..99, y 0..199.
class RowScreen : public CScreen {
public:
    static uint32_t RowColor(int row) { return 0xFF000000u | uint32_t(row * 8 + 16) << 16 | uint32_t(255 - row * 8); }
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override {
        rdx_SetRenderDest(frame);
        rdx_SetClipRect(0, 0, 100, 200);
        for (int row = list.GetFirstRow(); row < list.GetEndRow(); ++row) {
            rdx_SetConstantColor(RowColor(row));
            rdx_FillSolidRect(0, (row - list.GetFirstRow()) * 20 - list.GetPixelOffset(), 100, 20);
        }
        rdx_SetClipRect(0, 0, 200, 220);
        CScreen::Draw(frame, origin);
    }
    CScrollList list;
};

TEST_F(VQScrollbarTest, AListOfThirtyRowsScrollsUnderTheWheelAndTheThumb) {
    RowScreen rows;
    rows.SetSize(200, 220, 1);
    rows.SetPos3({0, 0, 800});
    ASSERT_TRUE(rows.list.m_scrollbar.Load("bar.ini", 1));
    rows.list.m_scrollbar.SetRange(kTrack, 0, 20, &rows);
    rows.list.SetCount(30);
    auto frame = [&] {
        rows.Update();
        rows.list.Update();
        Fill(kBackground);
        rows.Draw(kRdxBackBuffer);
    };
    auto move = [&](int x, int y, int flags) {
        g_MouseX = x;
        g_MouseY = y;
        rows.OnMouseMove(flags, x, y);
    };
    frame();
    EXPECT_EQ(test::PixelAt(50, 0), RowScreen::RowColor(0));
    EXPECT_EQ(test::PixelAt(50, 199), RowScreen::RowColor(9));

    move(50, 100, 0);
    rows.OnMouseWheel(0, -120 * 3);
    frame();
    EXPECT_EQ(rows.list.GetFirstRow(), 3);
    EXPECT_EQ(test::PixelAt(50, 0), RowScreen::RowColor(3));
    rows.OnMouseWheel(0, 120);
    frame();
    EXPECT_EQ(test::PixelAt(50, 0), RowScreen::RowColor(2));

    // Dragged 50 pixels down its 148-pixel travel from the top: position
    // trunc(400 * 50 / 148) = 135, row 6 scrolled 15 pixels out.
    rows.list.m_scrollbar.SetPosition(0);
    frame();
    const int x = 108, y = rows.list.m_scrollbar.GetThumb().GetY() + 5;
    move(x, y, 0);
    rows.OnLButtonDown(MK_LBUTTON, x, y);
    move(x, y + 2, MK_LBUTTON);
    move(x, y + 50, MK_LBUTTON);
    frame();
    frame(); // held: no settling while the thumb is dragged
    EXPECT_EQ(rows.list.GetPosition(), 135);
    EXPECT_EQ(test::PixelAt(50, 0), RowScreen::RowColor(6));
    EXPECT_EQ(test::PixelAt(50, 5), RowScreen::RowColor(7));
    rows.OnLButtonUp(0, x, y + 50);
    for (int i = 0; i < 3; ++i) frame();
    EXPECT_EQ(rows.list.GetPosition(), 140);
    EXPECT_EQ(test::PixelAt(50, 0), RowScreen::RowColor(7));
    EXPECT_EQ(test::PixelAt(50, 199), RowScreen::RowColor(16));
    rows.list.m_scrollbar.RemoveFromScreen();
}

// The data set's bar: its pictures come with texture list 16000, and it
// draws its groove, caps and thumb.
TEST_F(VQScrollbarTest, TheDataSetsBarLoadsAndDraws) {
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    g_ScriptCache.Clear();
    ASSERT_TRUE(g_ResourceTable.LoadTexList("./scripts/parchment.ini", 16000));
    CVQScrollbar bar;
    const bool loaded = bar.Load("./scripts/parchment.ini", 1);
    std::filesystem::current_path(old);
    ASSERT_TRUE(loaded);
    bar.SetRange(kTrack, 1000, 20, &screen);
    const int w = bar.GetWidth();
    EXPECT_GT(w, 0);
    EXPECT_GT(bar.GetThumb().GetHeight(), 0);
    EXPECT_GT(bar.GetThumb().GetTrackLength(), 0);
    Fill(kBackground);
    screen.Draw(kRdxBackBuffer);
    const int mid = 116 - w / 2;
    for (int y : {4, 100, 195}) EXPECT_NE(test::PixelAt(mid, y), kBackground) << y;
    EXPECT_EQ(test::PixelAt(50, 100), kBackground);
    bar.RemoveFromScreen();
}

} // namespace
} // namespace velmora
