// The status bar: its section, the range and value it refuses, the part of
// the bar each type shows, and what it draws on the null video.
#include "2DLib/RDX2DStatusBar.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/TgaFile.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr uint32_t kBackground = 0xFF102030;
constexpr uint32_t kFill = 0xFFC08040;
constexpr uint32_t kMarker = 0xFF20E020;

// A script with two pictures: ANIM7, a 10 by 6 marker, and ANIM8, a 100 by
// 40 plate, each one colour of its own texture; a screen of 160 by 240
// filled with the background.
class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(160, 240));
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, 160, 240);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(kBackground);
        rdx_FillSolidRect(0, 0, 160, 240);
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("marker.tga"), 10, 6, kMarker);
        test::WriteTga(dir.File("plate.tga"), 100, 40, kFill);
        std::string ini;
        auto picture = [&ini](int id, const char* file, int w, int h) {
            const std::string size = std::to_string(w) + " " + std::to_string(h);
            ini += "[TEX" + std::to_string(id) + "]\nTextureFile = " + file + "\nCount = 1\nOffsetNSize0 = 0 0 " + size +
                   "\n[ANIM" + std::to_string(id) + "]\nCount = 1\nFrameCount0 = 1\nFrame0 = " + std::to_string(id) +
                   " 0 0 0 0 " + size + " 0\nTimerCount = 1\nTimers = bar.ini\nTimerIDs = 1\n";
        };
        picture(7, "marker.tga", 10, 6);
        picture(8, "plate.tga", 100, 40);
        ini += "[TIMER1]\nCount = 1\nTimes = 1000\n";
        dir.Write("bar.ini", ini);
        ASSERT_TRUE(g_ResourceTable.LoadTexture("bar.ini", 7));
        ASSERT_TRUE(g_ResourceTable.LoadTexture("bar.ini", 8));
        ASSERT_TRUE(marker.Load("bar.ini", 7));
        ASSERT_TRUE(plate.Load("bar.ini", 8));
    }
    void TearDown() override {
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    // Loads section STATUSBAR1 with these lines.
    bool LoadBar(const std::string& lines) {
        g_ScriptCache.Clear();
        dir.Write("bar.ini", dir.Read("bar.ini") + "[STATUSBAR1]\n" + lines);
        return bar.Load("bar.ini", 1);
    }

    test::TempDir dir{true};
    C2DAnimation marker, plate;
    CRDX2DStatusBar bar;
};

TEST_F(StatusBarTest, LoadsItsSection) {
    ASSERT_TRUE(LoadBar("Size = 100 40\nPos = 3 4\nAnimID1 = 7\nColor0 = 0x40302010\nType = verticalMIDDLE\n"
                        "Range = 10 60\nPSoundID = 2\n"));
    EXPECT_EQ(bar.GetWidth(), 100);
    EXPECT_EQ(bar.GetHeight(), 40);
    EXPECT_EQ(bar.GetOffsetX(), 3);
    EXPECT_EQ(bar.GetOffsetY(), 4);
    EXPECT_EQ(bar.GetAnimation(0), nullptr);
    ASSERT_NE(bar.GetAnimation(1), nullptr);
    EXPECT_EQ(bar.GetAnimation(1)->GetWidth(), 10);
    EXPECT_EQ(bar.GetColor(0), 0x40302010u);
    EXPECT_EQ(bar.GetColor(1), 2u) << "a missing colour is the number 2";
    EXPECT_EQ(bar.GetType(), CRDX2DStatusBar::kVerticalMiddle);
    int min = 0, max = 0;
    bar.GetRange(min, max);
    EXPECT_EQ(min, 10);
    EXPECT_EQ(max, 60);
    EXPECT_EQ(bar.GetValue(), 10);
    EXPECT_EQ(bar.GetStateSound(kStatePressed), 2);

    // Without keys: a 1 by 1 horizontal bar over 0..100.
    ASSERT_TRUE(bar.Load("bar.ini", 2));
    EXPECT_EQ(bar.GetWidth(), 1);
    EXPECT_EQ(bar.GetType(), CRDX2DStatusBar::kHorizontal);
    bar.GetRange(min, max);
    EXPECT_EQ(max, 100);
}

TEST_F(StatusBarTest, BadSectionsFailOrAreIgnored) {
    // A range whose minimum lies above its maximum is ignored.
    ASSERT_TRUE(LoadBar("Size = 100 40\nRange = 50 10\nType = Diagonal\n"));
    int min = -1, max = -1;
    bar.GetRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    EXPECT_EQ(bar.GetType(), CRDX2DStatusBar::kVertical) << "an unknown type keeps the bar's";

    struct Case {
        const char* what;
        const char* lines;
    };
    const Case failures[] = {
        {"an empty size", "Size =\nType = Horizontal\n"},
        {"a picture that does not load", "Size = 100 40\nAnimID0 = 8\nAnimID2 = 99\nType = Horizontal\n"},
    };
    for (const Case& c : failures) {
        dir.Write("bar.ini", dir.Read("bar.ini") + "[STATUSBAR3]\n" + c.lines);
        g_ScriptCache.Clear();
        EXPECT_FALSE(bar.Load("bar.ini", 3)) << c.what;
        EXPECT_EQ(bar.GetType(), CRDX2DStatusBar::kVertical) << c.what << ": nothing read after it";
        dir.Write("bar.ini", dir.Read("bar.ini").substr(0, dir.Read("bar.ini").find("[STATUSBAR3]")));
    }
}

TEST_F(StatusBarTest, RangeAndValue) {
    bar.SetSize(20, 200, 0);
    EXPECT_FALSE(bar.SetRange(10, 5));
    ASSERT_TRUE(bar.SetRange(0, 100));
    ASSERT_TRUE(bar.SetValue(25));
    for (int refused : {-1, 101}) {
        EXPECT_FALSE(bar.SetValue(refused));
        EXPECT_EQ(bar.GetValue(), 25);
    }
    // A new range takes the value along.
    ASSERT_TRUE(bar.SetRange(30, 80));
    EXPECT_EQ(bar.GetValue(), 30);
    ASSERT_TRUE(bar.SetRange(0, 20));
    EXPECT_EQ(bar.GetValue(), 20);
    EXPECT_FALSE(bar.SetType(5));
    EXPECT_FALSE(bar.SetType(-1));
    EXPECT_FALSE(bar.SetColor(4, 0));
    EXPECT_EQ(bar.GetColor(9), bar.GetColor(0));
    EXPECT_FALSE(bar.SetAnimation(4, &marker));
    EXPECT_EQ(bar.GetAnimation(-1), nullptr);
}

TEST_F(StatusBarTest, FillOfEachType) {
    struct Case {
        int type;
        int min, max, value;
        bool withMarker;
        Rect fill;
    };
    // A bar 100 by 40; the marker is 10 by 6.
    const Case cases[] = {
        {0, 0, 100, 30, true, {0, 0, 30, 40}},
        {1, 0, 100, 30, true, {70, 0, 100, 40}}, // against the right edge
        {1, 0, 50, 30, true, {40, 0, 100, 40}},
        {2, 0, 100, 30, true, {0, 28, 100, 40}},
        {3, 0, 100, 30, true, {0, 0, 25, 40}},
        {4, 0, 100, 30, true, {0, 12, 100, 37}},
        // No marker picture: a marker of no size.
        {3, 0, 100, 30, false, {0, 0, 30, 40}},
        {4, 0, 100, 30, false, {0, 12, 100, 40}},
        // The share is of the value itself.
        {0, 50, 150, 100, true, {0, 0, 100, 40}},
        // An empty range: nothing shows; the downward marker sits at the bottom.
        {0, 5, 5, 5, true, {0, 0, 0, 40}},
        {1, 5, 5, 5, true, {100, 0, 100, 40}},
        {2, 5, 5, 5, true, {0, 40, 100, 40}},
        {3, 5, 5, 5, true, {0, 0, -5, 40}},
        {4, 5, 5, 5, true, {0, 40, 100, 37}},
    };
    for (const Case& c : cases) {
        bar.Reset();
        bar.SetSize(100, 40, 0);
        if (c.withMarker) bar.SetAnimation(1, &marker);
        ASSERT_TRUE(bar.SetType(c.type));
        ASSERT_TRUE(bar.SetRange(c.min, c.max));
        ASSERT_TRUE(bar.SetValue(c.value));
        EXPECT_EQ(bar.GetFillRect(), c.fill) << "type " << c.type << ", value " << c.value << " of " << c.min << ".."
                                             << c.max << (c.withMarker ? "" : " without marker");
    }
}

TEST_F(StatusBarTest, DrawsOnlyTheFill) {
    // Range 0..100, value 25, upright, 20 by 200 at (10, 20): the lower 50
    // pixels show, in the colour of the bar's state.
    bar.SetPos(10, 20);
    bar.SetSize(20, 200, 0);
    bar.SetRange(0, 100);
    bar.SetValue(25);
    bar.SetColor(0, kFill);
    RdxRect clipBefore{}, clipAfter{};
    rdx_GetClipRect_r(&clipBefore);
    bar.Draw(kRdxBackBuffer);
    rdx_GetClipRect_r(&clipAfter);
    EXPECT_EQ(clipAfter.bottom, clipBefore.bottom);
    EXPECT_EQ(rdx_Get2dClippingMode(), kRdxClipRect);
    for (int y = 20; y < 220; ++y) {
        const uint32_t expected = y >= 170 ? kFill : kBackground;
        ASSERT_EQ(test::PixelAt(10, y), expected) << y;
        ASSERT_EQ(test::PixelAt(29, y), expected) << y;
    }
    EXPECT_EQ(test::PixelAt(30, 200), kBackground);

    // The state's picture instead of the colour, revealed from the left.
    bar.SetType(CRDX2DStatusBar::kHorizontal);
    bar.SetPos(0, 0);
    bar.SetSize(100, 40, 0);
    bar.SetColor(0, 0xFFFFFFFF);
    bar.SetAnimation(0, &plate);
    bar.SetValue(60);
    bar.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(59, 10), kFill);
    EXPECT_EQ(test::PixelAt(60, 10), kBackground);

    // A marker at the value's share, cut at the bar's edge.
    bar.SetAnimation(0, nullptr);
    bar.SetAnimation(1, &marker);
    bar.SetState(kStateNeutral);
    bar.SetType(CRDX2DStatusBar::kHorizontalMiddle);
    bar.SetPos(0, 100);
    bar.SetValue(100);
    bar.Draw(kRdxBackBuffer);
    EXPECT_EQ(test::PixelAt(94, 102), kBackground);
    EXPECT_EQ(test::PixelAt(95, 102), kMarker);
    EXPECT_EQ(test::PixelAt(99, 102), kMarker);
    EXPECT_EQ(test::PixelAt(100, 102), kBackground);
}

} // namespace
} // namespace velmora
