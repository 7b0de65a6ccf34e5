// The slider: where the thumb stands for a value and back, clicks beside
// the thumb, dragging, arrow keys, the script keys and the fading value
// text.
#include "2DLib/FrameClock.h"
#include "2DLib/KestrelSlider.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class SliderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(test::OpenTestScreen(320, 64)); }
    void SetUp() override {
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
        dir.Write("ui.ini",
                  "[TIMER1]\nCount = 1\nTimes = 1000\n"
                  "[ANIM1]\nCount = 1\nFrameCount0 = 1\nFrame0 = 5 0 0 0 0 200 20 0\nTimerCount = 1\n"
                  "Timers = ui.ini\nTimerIDs = 1\n"
                  "[Button1]\nSize = 20 20\nMotion = -1\nNeutral = 1\nNFile = ui.ini\n"
                  // 200 wide, a thumb of 20, the value text at the left,
                  // crossing its mark at x 100.
                  "[Slider1]\nLeftBG = 1\nLFile = ui.ini\nRightBG = 1\nRFile = \"ui.ini\" x\nHotspot = 1\n"
                  "HotspotFile = ui.ini\nText = left\nTextType = normal\nSize = 200 20\nActiveArea = 100 0 200 20\n"
                  "[Slider2]\nLeftBG = 1\nLFile = ui.ini\nRightBG = 1\nRFile = ui.ini\nHotspot = 1\n"
                  "HotspotFile = ui.ini\nText = \"RIGHT \"\nTextType = \" Percent\"\nSize = 200 20\nFontID = 9\n"
                  "[Slider3]\nLeftBG = 7\nSize = 200 20\n"
                  "[Slider4]\nLeftBG = 1\nLFile = ui.ini\nRightBG = 1\nRFile = ui.ini\nHotspot = 1\n"
                  "HotspotFile = ui.ini\nTextType = string\nSize = 200 20\n");
        for (int k : {kVkLeft, kVkRight}) g_KeyState[k] = 0;
    }
    void TearDown() override {
        g_ScriptCache.Clear();
        g_FrameClock = CFrameClock{};
    }
    // Slider 1 with the range 0..255.
    CKestrelSlider& Loaded() {
        EXPECT_TRUE(slider.Load("ui.ini", 1));
        slider.SetRange(255, 0);
        return slider;
    }
    test::TempDir dir{true};
    CKestrelSlider slider;
};

TEST_F(SliderTest, ValuesAndThumbPlaces) {
    CKestrelSlider& s = Loaded();
    ASSERT_TRUE(s.IsVisible());
    ASSERT_EQ(s.GetThumb().GetWidth(), 20);
    int low = -1, high = -1;
    s.GetRange(low, high);
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 255);
    EXPECT_EQ(s.GetThumbX(), CKestrelSlider::kNotPlaced);
    struct Case {
        int set;
        float thumbX;
        int value;
    } cases[] = {
        {255, 190.0f, 255}, {300, 190.0f, 255}, {0, 10.0f, 0}, {-4, 10.0f, 0}, {128, 10.0f + 180.0f * 128 / 255, 128},
        {1, 10.0f + 180.0f / 255, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.GetThumbX(), c.thumbX);
        EXPECT_EQ(s.GetValue(), c.value);
    }
    // Every value of the range comes back as itself.
    for (int v = 0; v <= 255; ++v) {
        s.SetValue(v);
        ASSERT_EQ(s.GetValue(), v);
    }
}

TEST_F(SliderTest, AnEmptyRangeKeepsTheThumbAtTheStart) {
    CKestrelSlider& s = Loaded();
    for (int set : {5, 9, -1}) {
        s.SetRange(5, 5);
        s.SetValue(set);
        EXPECT_FLOAT_EQ(s.GetThumbX(), 10.0f);
        EXPECT_EQ(s.GetValue(), 5);
        // Dragging and clicking find nothing to divide either.
        s.HandleMouseEvent({150, 10, 0}, kMouseLeftUp);
        EXPECT_EQ(s.GetValue(), 5);
    }
    // Not placed yet, with an empty range: drawn at the start.
    CKestrelSlider fresh;
    ASSERT_TRUE(fresh.Load("ui.ini", 1));
    fresh.SetRange(0, 0);
    EXPECT_EQ(fresh.GetThumbCentre(), 10);
}

TEST_F(SliderTest, ClicksBesideTheThumbStepByOne) {
    CKestrelSlider& s = Loaded();
    s.SetValue(100);
    // Points by their distance from the thumb's centre.
    struct Case {
        int dx;
        int value;
    } cases[] = {{-40, 99}, {60, 100}, {200, 101}, {0, 101}, {-70, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        const int x = s.GetThumbCentre() + c.dx;
        s.OnMouseEnter(0);
        s.HandleMouseEvent({x, 10, 0}, kMouseLeftDown);
        s.HandleMouseEvent({x, 10, 0}, kMouseLeftUp);
        EXPECT_EQ(s.GetValue(), c.value);
    }
}

TEST_F(SliderTest, DraggingTheThumb) {
    CKestrelSlider& s = Loaded();
    s.SetValue(0);
    s.OnMouseEnter(0);
    // Pressed beside the thumb: no drag.
    s.HandleMouseEvent({120, 10, 0}, kMouseLeftDown);
    EXPECT_FALSE(s.IsDraggingThumb());
    s.HandleMouseEvent({120, 10, 0}, kMouseMove);
    // Pressed on it and moved with the button held, off the slider too.
    s.HandleMouseEvent({12, 10, 0}, kMouseLeftDown);
    EXPECT_TRUE(s.IsDraggingThumb());
    s.HandleMouseEvent({55, 30, 0}, kMouseLeftDown);
    EXPECT_FLOAT_EQ(s.GetThumbX(), 55.0f);
    EXPECT_EQ(s.GetValue(), 64);
    s.HandleMouseEvent({400, 10, 0}, kMouseLeftDown);
    EXPECT_EQ(s.GetValue(), 255);
    s.HandleMouseEvent({400, 10, 0}, kMouseMove);
    EXPECT_FALSE(s.IsDraggingThumb());
    s.HandleMouseEvent({12, 10, 0}, kMouseLeftDown);
    EXPECT_FALSE(s.IsDraggingThumb()) << "the thumb stands at the end now";
}

TEST_F(SliderTest, ArrowKeysStepTheValue) {
    CKestrelSlider& s = Loaded();
    s.SetValue(10);
    struct Case {
        uint8_t left, right;
        int value;
    } cases[] = {
        {kKeyPressed, 0, 9}, {0, kKeyPressed, 10}, {kKeyPressed, kKeyPressed, 9}, {kKeyHeld, 0, 9}, {0, 0, 9},
    };
    for (const Case& c : cases) {
        g_KeyState[kVkLeft] = c.left;
        g_KeyState[kVkRight] = c.right;
        s.OnKeyDown(kVkLeft, 1, 0);
        EXPECT_EQ(s.GetValue(), c.value);
        EXPECT_EQ(g_KeyState[kVkLeft] & kKeyPressed, 0);
    }
    // The latch of the key not looked at stays for the next frame.
    g_KeyState[kVkLeft] = kKeyPressed;
    g_KeyState[kVkRight] = kKeyPressed;
    s.OnKeyDown(kVkLeft, 1, 0);
    EXPECT_EQ(g_KeyState[kVkRight], kKeyPressed);
}

TEST_F(SliderTest, ScriptKeysAndValueTexts) {
    CKestrelSlider s;
    ASSERT_TRUE(s.Load("ui.ini", 2));
    EXPECT_EQ(s.GetTag(), 2);
    EXPECT_EQ(s.GetTextSide(), CKestrelSlider::kTextRight);
    EXPECT_EQ(s.GetTextType(), CKestrelSlider::kTypePercent);
    EXPECT_EQ(s.GetRightColor(), 0xFF000000u);
    EXPECT_EQ(s.GetLeftColor(), 0u);
    s.SetRange(0, 255);
    s.SetValue(128);
    EXPECT_EQ(s.ValueText(), " 50 %");
    s.SetValue(255);
    EXPECT_EQ(s.ValueText(), "100 %");
    s.SetRange(3, 3);
    EXPECT_EQ(s.ValueText(), "") << "no share of an empty range";

    // Slider 1's right track file is the quoted part of its value.
    CKestrelSlider& normal = Loaded();
    EXPECT_TRUE(normal.IsVisible());
    normal.SetValue(77);
    EXPECT_EQ(normal.ValueText(), "77");
    // A string slider writes the text its value indexes.
    CKestrelSlider named;
    ASSERT_TRUE(named.Load("ui.ini", 4));
    CListValue names[4];
    names[2].SetText("dos");
    named.SetRange(0, 3);
    named.SetID(reinterpret_cast<CDrawable::ID>(names));
    named.SetValue(2);
    EXPECT_EQ(named.ValueText(), "dos");

    // A track picture or thumb that does not load hides the slider; the
    // load still succeeds.
    for (int section : {3, 8}) {
        CKestrelSlider missing;
        EXPECT_TRUE(missing.Load("ui.ini", section));
        EXPECT_FALSE(missing.IsVisible());
        EXPECT_EQ(missing.GetTextSide(), CKestrelSlider::kTextNone);
    }
}

TEST_F(SliderTest, TheValueTextFadesAcrossTheMark) {
    CKestrelSlider& s = Loaded();
    EXPECT_EQ(s.GetLeftColor(), 0xFF000000u);
    EXPECT_EQ(s.GetRightColor(), 0u);
    s.SetValue(255);
    EXPECT_EQ(s.GetFadeState(), 1) << "right of the mark";
    s.SetValue(0);
    EXPECT_EQ(s.GetFadeState(), 2) << "left of the mark";
    // Two alpha steps a millisecond: the left text goes, the right comes,
    // and the fade stops when one of them reaches its end.
    g_FrameClock.frameDelta = 50;
    struct Step {
        uint32_t leftAlpha, rightAlpha;
        int state;
    } steps[] = {{155, 100, 2}, {55, 200, 2}, {0, 255, 0}, {0, 255, 0}};
    for (const Step& step : steps) {
        s.Draw(kRdxBackBufferTexture, {0, 0, 0});
        EXPECT_EQ(s.GetLeftColor() >> 24, step.leftAlpha);
        EXPECT_EQ(s.GetRightColor() >> 24, step.rightAlpha);
        EXPECT_EQ(s.GetFadeState(), step.state);
    }
    // The text takes the normal colour's red, green and blue.
    EXPECT_EQ(s.GetRightColor(), 0xFFAAAAAAu);
}

} // namespace
} // namespace velmora
