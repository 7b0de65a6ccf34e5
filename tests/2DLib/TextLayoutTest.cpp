#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Every byte 10 pixels wide in font 0 and 12 in the others; lines 14 or 18
// high; texture 900 is a 20 x 16 picture.
class FakeMetrics : public ITextMetrics {
public:
    int TextWidth(int font, std::string_view text) override {
        return static_cast<int>(text.size()) * (font == 0 ? 10 : 12);
    }
    int FontHeight(int font) override { return font == 0 ? 14 : 18; }
    bool PictureSize(int texture, int& w, int& h) override {
        if (texture != 900) return false;
        w = 20;
        h = 16;
        return true;
    }
};

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        layout.SetMetrics(&metrics);
        SetMarkupSymbols(900, 0, 0);
    }
    void TearDown() override {
        SetMarkupSymbols(0, 0, 0);
        g_TextCodePage = 0;
    }
    // The texts of each line's runs, joined.
    std::vector<std::string> Lines() const {
        std::vector<std::string> out;
        for (const auto& l : layout.GetLines()) {
            std::string s;
            for (const auto& r : l.runs) s += r.text;
            out.push_back(s);
        }
        return out;
    }
    FakeMetrics metrics;
    CTextLayout layout;
};

TEST_F(TextLayoutTest, LetterWithAlignmentAndInitial) {
    layout.BreakLines("\\lAnna, Berta y Carla\n\n\\l\\dEn este momento", 1000);
    EXPECT_EQ(Lines(), (std::vector<std::string>{"Anna, Berta y Carla", "", "En este momento"}));
    for (const auto& l : layout.GetLines()) EXPECT_EQ(l.alignment, 1);
    EXPECT_EQ(layout.GetLines()[1].height, 14);
    EXPECT_EQ(layout.GetTotalHeight(), 42);
}

TEST_F(TextLayoutTest, CentredEmptyFirstLineInFont) {
    layout.SetFont(1);
    layout.BreakLines("\\c\\f0_\nDeshacer convoy", 1000);
    ASSERT_EQ(layout.GetLineCount(), 2);
    const auto& first = layout.GetLines()[0];
    EXPECT_TRUE(first.runs.empty());
    EXPECT_EQ(first.height, 14);
    EXPECT_EQ(first.alignment, 3);
    const auto& second = layout.GetLines()[1];
    ASSERT_EQ(second.runs.size(), 1u);
    EXPECT_EQ(second.runs[0].text, "Deshacer convoy");
    EXPECT_EQ(second.runs[0].font, 0);
    EXPECT_EQ(second.alignment, 3);
}

TEST_F(TextLayoutTest, MoneySymbolFollowsTheNumber) {
    layout.BreakLines("500\\C", 1000);
    ASSERT_EQ(layout.GetLineCount(), 1);
    const auto& l = layout.GetLines()[0];
    ASSERT_EQ(l.runs.size(), 1u);
    EXPECT_EQ(l.runs[0].text, "500");
    ASSERT_EQ(l.pictures.size(), 1u);
    EXPECT_EQ(l.pictures[0].x, 30);
    EXPECT_EQ(l.pictures[0].texture, 900);
    EXPECT_EQ(l.width, 50);
    EXPECT_EQ(l.height, 16);
}

TEST_F(TextLayoutTest, BreaksAtBlanksHyphensAndWidth) {
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"abcdefghij", 50, {"abcd", "efgh", "ij"}},           // a word longer than the line is cut
        {"con_voy", 60, {"con-", "voy"}},                     // broken at the soft hyphen
        {"con_voy", 200, {"convoy"}},                         // where it fits the underscore vanishes
        {"L\xFC" "beck-Riga", 80, {"L\xFC" "beck-", "Riga"}}, // after a hyphen
        {"uno dos tres", 75, {"uno dos", "tres"}},            // at a blank, which is dropped
        {"uno\n dos", 500, {"uno", "dos"}},                   // one blank after a line feed is skipped
        {"fin\n", 500, {"fin", ""}},                          // a trailing line feed: an empty last line
        {"a\\qb", 500, {"a\\qb"}},                            // an unknown code is ordinary text
    };
    for (const auto& c : cases) {
        layout.BreakLines(c.text, c.width);
        EXPECT_EQ(Lines(), c.lines) << c.text;
    }
}

TEST_F(TextLayoutTest, PictureThenAWordThatNoLongerFits) {
    layout.BreakLines("\\C palabra", 100);
    ASSERT_EQ(layout.GetLineCount(), 2);
    EXPECT_EQ(layout.GetLines()[0].pictures.size(), 1u);
    EXPECT_EQ(Lines()[1], "palabra");
}

TEST_F(TextLayoutTest, DoubleByteCodePages) {
    // Six double-byte characters without blanks, 20 pixels each.
    std::string text;
    for (int i = 0; i < 6; ++i) text += "\x82\xA0";
    g_TextCodePage = 932;
    layout.BreakLines(text, 50);
    for (const auto& l : Lines()) EXPECT_EQ(l.size(), 4u) << "never inside a character";
    EXPECT_EQ(layout.GetLineCount(), 3);
    g_TextCodePage = 1252;
    layout.BreakLines(text, 50);
    EXPECT_EQ(Lines()[0].size(), 4u);
    EXPECT_EQ(layout.GetLineCount(), 3);
    layout.BreakLines("\x82\xA0\x82", 500); // 1252: bytes are single characters
    EXPECT_EQ(Lines()[0].size(), 3u);
}

TEST_F(TextLayoutTest, HostileMarkupStaysInBounds) {
    // Font numbers beyond the six are clamped; unterminated codes end at the
    // text's end; unregistered handles show nothing.
    layout.BreakLines("\\f9_Texto", 500);
    ASSERT_EQ(layout.GetLineCount(), 1);
    EXPECT_EQ(layout.GetLines()[0].runs[0].font, 5);
    for (const char* t : {"abc\\f", "abc\\t12", "abc\\t", "abc\\h", "x\\", "\\d", "\\tx_y", "\\t99999999999999_z"}) {
        layout.BreakLines(t, 500);
        EXPECT_GE(layout.GetLineCount(), 1) << t;
    }
    layout.BreakLines("a\\h900_b", 500);
    EXPECT_TRUE(layout.GetLines()[0].pictures.empty());
    EXPECT_EQ(Lines()[0], "ab");
    AllowMarkupTexture(900, true);
    layout.BreakLines("a\\h900_b", 500);
    EXPECT_EQ(layout.GetLines()[0].pictures.size(), 1u);
    AllowMarkupTexture(900, false);
    layout.BreakLines("a\\t777_b", 500); // a resource the table lacks: nothing, width 0
    EXPECT_TRUE(layout.GetLines()[0].pictures.empty());
    layout.BreakLines("nunca", 0);
    EXPECT_EQ(layout.GetLineCount(), 0);
}

TEST_F(TextLayoutTest, ScrollsByLines) {
    layout.BreakLines("a\nb\nc\nd", 500); // four lines of 14
    layout.ScrollBy(14);
    EXPECT_EQ(layout.GetFirstVisibleLine(), 1);
    EXPECT_EQ(layout.GetScrollOffset(), 0);
    layout.ScrollBy(20);
    EXPECT_EQ(layout.GetFirstVisibleLine(), 2);
    EXPECT_EQ(layout.GetScrollOffset(), 6);
    layout.ScrollBy(-10);
    EXPECT_EQ(layout.GetFirstVisibleLine(), 1);
    EXPECT_EQ(layout.GetScrollOffset(), 10);
    layout.ScrollBy(0);
    EXPECT_EQ(layout.GetScrollOffset(), 10);
}

} // namespace
} // namespace velmora
