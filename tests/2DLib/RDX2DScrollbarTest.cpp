// The graphics scroll bar: page clicks, arrows with their auto-repeat, the
// thumb drag, the keys, refused values, and both of its drawn forms.
#include "2DLib/FrameClock.h"
#include "2DLib/RDX2DScrollbar.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/TgaFile.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace velmora {
namespace {

using test::WriteTga;

class Listener : public IScrollBarListener {
public:
    void OnScrollBarChanged(CRDX2DScrollbar& bar) override { positions.push_back(bar.GetPosition()); }
    std::vector<int> positions;
};

// A bar at (5, 7), 16 wide and 200 high, with 16 by 16 arrows and a thumb
// 16 by 20: its travel is 200 - 32 - 20 = 148 pixels.
class ScrollbarTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FrameClock = CFrameClock{};
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        bar.SetPos(5, 7);
        bar.SetSize(16, 200, 0);
        bar.SetArrowSize(16, 16, 0);
        bar.SetThumbSize(16, 20, 0);
        bar.SetListener(&listener);
    }
    void TearDown() override { std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0); }
    // Events at a point in the bar's own coordinates.
    void At(int x, int y, std::initializer_list<int> events) {
        for (int e : events) bar.HandleMouseEvent(Point3{5 + x, 7 + y, 0}, e);
    }
    void Click(int x, int y) { At(x, y, {kMouseLeftDown, kMouseLeftUp}); }

    CRDX2DScrollbar bar;
    Listener listener;
};

TEST_F(ScrollbarTest, WithoutRangeNothingMoves) {
    EXPECT_EQ(bar.GetThumbPos().y, 16); // right under the up arrow
    Click(8, 190); // down arrow
    Click(8, 100); // below the thumb
    Click(8, 5);   // up arrow
    At(8, 20, {kMouseLeftDown, kMouseLeftDown});
    At(8, 120, {kMouseLeftDown, kMouseLeftUp}); // a drag
    EXPECT_EQ(bar.GetPosition(), 0);
    EXPECT_EQ(bar.GetThumbPos().y, 16);
    EXPECT_TRUE(listener.positions.empty());
}

TEST_F(ScrollbarTest, PageClicksBelowAndAboveTheThumb) {
    bar.SetMax(100);
    bar.SetPageSize(10);
    ASSERT_TRUE(bar.SetPosition(5));
    EXPECT_EQ(bar.GetThumbPos().y, 16 + 5 * 148 / 100);
    EXPECT_EQ(bar.HitPart(5 + 8, 7 + 150), CRDX2DScrollbar::kPartBelow);
    EXPECT_EQ(bar.HitPart(5 + 8, 7 + 30), CRDX2DScrollbar::kPartThumb);
    EXPECT_EQ(bar.HitPart(5 + 8, 7 + 18), CRDX2DScrollbar::kPartAbove);
    EXPECT_EQ(bar.HitPart(5 + 30, 7 + 18), CRDX2DScrollbar::kPartNone);
    Click(8, 150);
    EXPECT_EQ(bar.GetPosition(), 15);
    bar.SetPosition(5);
    Click(8, 18);
    EXPECT_EQ(bar.GetPosition(), 0); // 5 - 10 stops at 0
    Click(8, 18);
    EXPECT_EQ(listener.positions, (std::vector<int>{5, 15, 5, 0}));
    EXPECT_EQ(bar.GetPageStart(), 0);
    bar.SetPosition(47);
    EXPECT_EQ(bar.GetPageStart(), 40);
    EXPECT_EQ(bar.GetPageEnd(), 50);
}

TEST_F(ScrollbarTest, HeldArrowStepsAtOnceThenEveryHundredMs) {
    bar.SetMax(100);
    g_FrameClock.frameDelta = 20;
    At(8, 195, {kMouseLeftDown});
    EXPECT_EQ(bar.GetPosition(), 1); // at once
    std::vector<int> stepsAt;
    for (int t = 20; t <= 500; t += 20) {
        At(8, 195, {kMouseLeftDown}); // still held over the arrow
        bar.Update();
        if (listener.positions.size() > stepsAt.size() + 1) stepsAt.push_back(t);
    }
    EXPECT_EQ(stepsAt, (std::vector<int>{100, 200, 300, 400, 500}));
    At(8, 195, {kMouseLeftUp});
    bar.Update();
    for (int i = 0; i < 10; ++i) bar.Update();
    EXPECT_EQ(bar.GetPosition(), 6);
    // Off the arrow with the button held the repeat pauses.
    At(8, 5, {kMouseLeftDown});
    EXPECT_EQ(bar.GetPosition(), 5);
    At(8, 100, {kMouseLeftDown});
    for (int i = 0; i < 10; ++i) bar.Update();
    EXPECT_EQ(bar.GetPosition(), 5);
    At(8, 100, {kMouseLeftUp});
    EXPECT_FALSE(bar.IsRepeating());
}

TEST_F(ScrollbarTest, ThumbDrag) {
    bar.SetMax(100);
    bar.SetPosition(37);
    listener.positions.clear();
    const int top = bar.GetThumbPos().y;
    EXPECT_EQ(top, 16 + 37 * 148 / 100);
    // Grabbed and let go without moving: the position stays, though the
    // thumb's place rounds down.
    At(8, top + 5, {kMouseLeftDown, kMouseLeftDown, kMouseLeftUp});
    EXPECT_EQ(bar.GetPosition(), 37);
    EXPECT_TRUE(listener.positions.empty());
    // Moved by half the travel.
    At(8, top + 5, {kMouseLeftDown});
    EXPECT_TRUE(bar.IsThumbDragged());
    At(8, top + 5 + 74, {kMouseLeftDown});
    EXPECT_EQ(bar.GetPosition(), (top + 74 - 16) * 100 / 148);
    At(8, 400, {kMouseLeftDown, kMouseLeftUp}); // far below: the end
    EXPECT_EQ(bar.GetPosition(), 100);
    EXPECT_FALSE(bar.IsThumbDragged());

    // No travel (a bar no taller than its arrows and thumb): a drag has no
    // range and leaves the position.
    bar.SetSize(16, 52, 0);
    bar.SetPosition(40);
    At(8, 20, {kMouseLeftDown});
    At(8, 33, {kMouseLeftDown, kMouseLeftUp});
    EXPECT_EQ(bar.GetPosition(), 40);
}

TEST_F(ScrollbarTest, ArrowKeysStepWithinTheRange) {
    bar.SetMax(2);
    struct Case {
        int key, want;
    } cases[] = {{kVkDown, 1}, {kVkDown, 2}, {kVkDown, 2}, {kVkUp, 1}, {kVkLeft, 1}};
    for (const Case& c : cases) {
        g_KeyState[c.key] = kKeyPressed;
        bar.OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(bar.GetPosition(), c.want);
        if (c.key == kVkDown || c.key == kVkUp) {
            EXPECT_EQ(g_KeyState[c.key], 0); // consumed
        }
    }
    EXPECT_EQ(listener.positions, (std::vector<int>{1, 2, 1}));
}

TEST_F(ScrollbarTest, BadValuesAreRefused) {
    bar.SetMax(50);
    bar.SetPageSize(10);
    bar.SetPosition(20);
    listener.positions.clear();
    EXPECT_FALSE(bar.SetMax(-1));
    EXPECT_FALSE(bar.SetPageSize(-1));
    EXPECT_FALSE(bar.SetPosition(-1));
    EXPECT_FALSE(bar.SetPosition(51));
    EXPECT_FALSE(bar.SetMinThumb(17)); // wider than the bar
    EXPECT_EQ(bar.GetMax(), 50);
    EXPECT_EQ(bar.GetPageSize(), 10);
    EXPECT_EQ(bar.GetPosition(), 20);
    EXPECT_EQ(bar.GetScrollLimit(), 49); // from the page when the range was set
    EXPECT_TRUE(listener.positions.empty());
    // A page of 0 has no page start to divide out.
    EXPECT_TRUE(bar.SetPageSize(0));
    EXPECT_EQ(bar.GetPageStart(), 20);
    // A smaller range takes the position with it.
    EXPECT_TRUE(bar.SetMax(12));
    EXPECT_EQ(bar.GetPosition(), 12);
    EXPECT_EQ(bar.GetThumbPos().y, 16 + 148);
    EXPECT_EQ(listener.positions, (std::vector<int>{12}));
    EXPECT_EQ(bar.SetScrollLimit(30), 12);
}

// The pixels of both forms under the null video.
class ScrollbarDrawTest : public ScrollbarTest {
protected:
    void SetUp() override {
        ScrollbarTest::SetUp();
        ASSERT_TRUE(test::OpenTestScreen(128, 128));
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, 128, 128);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(kBackground);
        rdx_FillSolidRect(0, 0, 128, 128);
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
    }
    void TearDown() override {
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        ScrollbarTest::TearDown();
    }
    static constexpr uint32_t kBackground = 0xFF102030;
};

TEST_F(ScrollbarDrawTest, LinesAndAFilledThumb) {
    bar.SetSize(16, 100, 0);
    bar.SetMax(10);
    bar.Draw(kRdxBackBuffer);
    const int x0 = 5, y0 = 7;
    EXPECT_EQ(test::PixelAt(x0, y0 + 50), 0xFFAAAAAAu);     // outline
    EXPECT_EQ(test::PixelAt(x0 + 16, y0 + 50), 0xFFAAAAAAu);
    EXPECT_EQ(test::PixelAt(x0 + 8, y0 + 100 - 1 - 16), 0xFFAAAAAAu); // the down arrow's base
    // The thumb, inside its bevel, at position 0 under the up arrow.
    const int thumbTop = y0 + 1 + 16;
    EXPECT_EQ(test::PixelAt(x0 + 8, thumbTop + 10), 0xFF808080u);
    EXPECT_EQ(test::PixelAt(x0 + 2, thumbTop + 10), 0xFFAAAAAAu); // bevel left
    EXPECT_EQ(test::PixelAt(x0 + 15, thumbTop + 10), 0xFF000000u); // bevel right
    EXPECT_EQ(test::PixelAt(x0 + 8, thumbTop + 25), kBackground);
    bar.SetKeyFocus();
    bar.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(x0 + 8, thumbTop + 10), 0xFFFFFFFFu);
}

TEST_F(ScrollbarDrawTest, TexturedArrowsTrackAndThumb) {
    test::TempDir dir(true);
    struct Piece {
        int id, w, h;
        uint32_t color;
    } pieces[] = {{30, 12, 12, 0xFFFF0000}, {31, 12, 4, 0xFF00FF00}, {32, 12, 12, 0xFF0000FF}, {33, 12, 20, 0xFFFFFF00}};
    std::string ini;
    for (const Piece& p : pieces) {
        const std::string file = "t" + std::to_string(p.id) + ".tga";
        WriteTga(dir.File(file), p.w, p.h, p.color);
        ini += "[TEX" + std::to_string(p.id) + "]\nTextureFile = " + file + "\nCount = 1\nOffsetNSize0 = 0 0 " +
               std::to_string(p.w) + " " + std::to_string(p.h) + "\n";
    }
    dir.Write("bar.ini", ini);
    for (const Piece& p : pieces) ASSERT_TRUE(g_ResourceTable.LoadTexture("bar.ini", p.id));

    bar.SetSize(8, 100, 0);
    EXPECT_FALSE(bar.SetArrowTextures(30, 0, 31, 0, 99, 0)); // one missing: none is used
    EXPECT_EQ(bar.GetArrowSize(), (Point3{0, 0, 0}));
    EXPECT_FALSE(bar.SetThumbTexture(33, 4));
    EXPECT_EQ(bar.GetThumbSize(), (Point3{8, 20, 0}));
    ASSERT_TRUE(bar.SetArrowTextures(30, 0, 31, 0, 32, 0));
    ASSERT_TRUE(bar.SetThumbTexture(33, 0));
    EXPECT_TRUE(bar.IsTextured());
    EXPECT_EQ(bar.GetWidth(), 12); // widened to its pictures
    EXPECT_EQ(bar.GetArrowSize(), (Point3{12, 12, 0}));
    bar.SetMax(10);
    bar.SetPosition(10); // the thumb at the bottom of its travel
    bar.Draw(kRdxBackBuffer);
    const int x0 = 5, y0 = 7;
    EXPECT_EQ(test::PixelAt(x0 + 6, y0 + 5), 0xFFFF0000u);  // up arrow
    EXPECT_EQ(test::PixelAt(x0 + 6, y0 + 30), 0xFF00FF00u); // the track, stretched
    EXPECT_EQ(test::PixelAt(x0 + 6, y0 + 94), 0xFF0000FFu); // down arrow
    EXPECT_EQ(test::PixelAt(x0 + 6, y0 + 12 + 56 + 10), 0xFFFFFF00u); // thumb
    EXPECT_EQ(test::PixelAt(x0 + 13, y0 + 30), kBackground);
}

} // namespace
} // namespace velmora
