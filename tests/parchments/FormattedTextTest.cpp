// Formatted text and captions on a recording painter: where each line and
// picture goes, and what y comes back.
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentKit.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace velmora {
namespace {

constexpr uint32_t kInk = 0xFF112233;
constexpr int kMoney = 8;  // a picture 8 x 8 under the fixed metrics

// Draws through a painter that records calls, with fixed text metrics, so every expected position
// can be worked out by hand.
class FormattedTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        text.SetMetrics(&metrics);
        // The markup symbols are global state. Only the first gets a picture, the one that \C
        // draws below; TearDown sets all three back to 0.
        SetMarkupSymbols(kMoney, 0, 0);
    }
    void TearDown() override { SetMarkupSymbols(0, 0, 0); }
    test::FixedMetrics metrics;
    test::RecordingPainter painter;
    CFormattedText text;
};

// The returned y is the one below the last line: 30 plus 12 for font 1 gives 42, plus 10 for font
// 0 gives 40. Centring uses the width, so "abcd", 24 wide, starts at 20 + 38 = 58. Right alignment
// does not use it: the text ends at x and starts at -4.
TEST_F(FormattedTextTest, LinesAreAlignedWithinTheWidth) {
    // x 20, y 30, width 100; six pixels a character, font n 10 + 2n high.
    struct Case {
        const char* text;
        int x;
        int returned;
    };
    for (const Case& c : {Case{"\\l\\f1_abcd", 20, 42},
                          Case{"\\c\\f1_abcd", 20 + (100 - 24) / 2, 42},   // centred between x and x + width
                          Case{"\\c\\f0_abc", 20 + (100 - 18) / 2, 40},    // odd halves truncated
                          Case{"\\r\\f1_abcd", 20 - 24, 42}}) {            // right-aligned ends at x
        SCOPED_TRACE(c.text);
        painter.Clear();
        EXPECT_EQ(text.Draw(c.text, 20, 30, 100, 0, kInk), c.returned);
        ASSERT_EQ(painter.texts.size(), 1u);
        const test::PaintedText& t = painter.texts[0];
        EXPECT_EQ(t.x, c.x);
        EXPECT_EQ(t.y, 30);
        EXPECT_EQ(t.mode, 1);
        EXPECT_EQ(t.colour, kInk);
        EXPECT_TRUE(painter.pictures.empty());
        EXPECT_EQ(text.GetLineCount(), 0);  // nothing is kept
    }
}

// Without text there is no line, so even a line height of 20 adds nothing to y.
TEST_F(FormattedTextTest, EmptyTextDrawsNothingAndReturnsY) {
    EXPECT_EQ(text.Draw("", 20, 30, 100, 0, kInk), 30);
    EXPECT_EQ(text.Draw("", 20, 30, 100, 20, kInk), 30);
    EXPECT_TRUE(painter.texts.empty());
    EXPECT_TRUE(painter.pictures.empty());
}

// A line height of 0 lets each line take its font's height, 10 and then 14. Any line height given
// here replaces both: with 20 the second line starts at 20 and the end is 40.
TEST_F(FormattedTextTest, LinesFollowEachOtherAtTheirHeightOrTheLineHeight) {
    EXPECT_EQ(text.Draw("\\f0_ab\n\\f2_cd", 0, 0, 100, 0, kInk), 10 + 14);
    ASSERT_EQ(painter.texts.size(), 2u);
    EXPECT_EQ(painter.texts[1].y, 10);
    EXPECT_EQ(painter.texts[1].font, 2);
    painter.Clear();
    EXPECT_EQ(text.Draw("\\f0_ab\n\\f2_cd", 0, 0, 100, 20, kInk), 40);
    ASSERT_EQ(painter.texts.size(), 2u);
    EXPECT_EQ(painter.texts[1].y, 20);
}

TEST_F(FormattedTextTest, APictureOfFlagZeroStandsOnTheLinesBottom) {
    // "ab" in font 3 (16 high) and the 8 x 8 money symbol: the line is 20
    // wide, centred at offset 40; the picture follows the text.
    EXPECT_EQ(text.Draw("\\c\\f3_ab\\C", 20, 30, 100, 0, kInk), 46);
    ASSERT_EQ(painter.texts.size(), 1u);
    EXPECT_EQ(painter.texts[0].x, 60);
    ASSERT_EQ(painter.pictures.size(), 1u);
    const test::PaintedPicture& p = painter.pictures[0];
    EXPECT_EQ(p.texture, kMoney);
    // The text starts at 60 and is 12 wide, which puts the picture at x 72. Its bottom meets the
    // line's bottom at 46, so its top is at 38.
    EXPECT_EQ(std::make_pair(p.dx, p.dy), std::make_pair(20 + 12 + 40, 30 + 16 - 8));
    EXPECT_EQ(std::make_pair(p.sx, p.sy), std::make_pair(0, 0));
    EXPECT_EQ(std::make_pair(p.w, p.h), std::make_pair(8, 8));
    EXPECT_EQ(p.colour, kOpaqueWhite);
    // With a taller line height it still stands on the bottom.
    painter.Clear();
    // The line now reaches down to 54, and the picture moves down with it from 38 to 46.
    EXPECT_EQ(text.Draw("\\c\\f3_ab\\C", 20, 30, 100, 24, kInk), 54);
    ASSERT_EQ(painter.pictures.size(), 1u);
    EXPECT_EQ(painter.pictures[0].dy, 30 + 24 - 8);
}

// Stands outside the fixture, so it opens the screen and empties the global tables itself, before
// and after.
TEST(CaptionTest, HeadingAndShadowedTitleAtTheWindowsMiddle) {
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    test::TempDir dir{true};
    g_ScriptCache.Clear();
    g_ResourceTable.Clear();
    test::WriteTga(dir.File("head.tga"), 320, 40, 0xFFC0A060);
    // The piece begins at 4, 2 inside the picture and is 300 x 36; the same four numbers come back
    // as the source rectangle below.
    dir.Write("h.ini", test::TexSection(kHeadingPictureId, "head.tga", {"4 2 300 36"}));
    ASSERT_TRUE(g_ResourceTable.LoadTexture("h.ini", kHeadingPictureId));
    test::RecordingPainter painter;
    CDrawable window;
    window.SetPos(100, 50);
    // An odd width, so the middle is truncated: 100 + 401 / 2 = 300.
    window.SetSize(401, 300, 0);

    // The literal is split because a hex escape takes every hex digit that follows, and b, e and c
    // are hex digits.
    DrawCaptionWithShadow("L\xFC" "beck", window);
    ASSERT_EQ(painter.pictures.size(), 1u);
    const test::PaintedPicture& h = painter.pictures[0];
    // The heading starts 146 left of the middle, at x 154, and 4 below the window's top.
    EXPECT_EQ(std::make_tuple(h.dx, h.dy, h.sx, h.sy, h.w, h.h), std::make_tuple(300 - 146, 54, 4, 2, 300, 36));
    EXPECT_EQ(h.colour, kOpaqueWhite);
    ASSERT_EQ(painter.texts.size(), 2u);
    const test::PaintedText& light = painter.texts[0];
    const test::PaintedText& ink = painter.texts[1];
    // The highlight is painted first, one pixel right and one pixel down from the ink, so the ink
    // lies on top of it where they meet.
    EXPECT_EQ(std::make_tuple(light.font, light.mode, light.x, light.y, light.colour),
              std::make_tuple(3, 3, 310, 63, kCaptionHighlight));
    EXPECT_EQ(std::make_tuple(ink.font, ink.mode, ink.x, ink.y, ink.colour), std::make_tuple(3, 3, 309, 62, kCaptionText));
    EXPECT_EQ(ink.text, "L\xFC" "beck");
    g_ResourceTable.Clear();
    g_ScriptCache.Clear();
}

} // namespace
} // namespace velmora
