// The ticker strip: its size, where its five pieces go for a span, the
// centred text, and pictures that cannot make a strip.
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "parchments/DynGfxTextBox.h"
#include "parchments/ParchmentKit.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

// Left cap 5, start 10, filler 8 (16 high, 4 down), end 10, right cap 5.
const std::vector<std::string> kPieces = {"0 0 5 20", "5 0 10 20", "15 4 8 16", "23 0 10 20", "33 0 5 20"};

// Every test here starts from one 40 x 20 picture cut three ways, plus a section whose texture was
// never loaded. SetUp fills the global script cache and resource table, and each test then loads a
// section of g.ini into a box and reads the result from the recording painter or the message box
// recorder.
class DynGfxTextBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("strip.tga"), 40, 20, 0xFF806040);
        // Leaves out the right cap, so texture 501 has one piece too few for a strip.
        std::vector<std::string> four(kPieces.begin(), kPieces.end() - 1);
        std::vector<std::string> flat = kPieces;
        // Only the filler changes: its width drops from 8 to 0, while the count of five stays
        // right.
        flat[2] = "15 4 0 16";
        dir.Write("g.ini", test::TexSection(500, "strip.tga", kPieces) + test::TexSection(501, "strip.tga", four) +
                               test::TexSection(502, "strip.tga", flat) +
                               "[DYNGFXTEXTBOX0]\nTexID = 500\n[DYNGFXTEXTBOX1]\nTexID = 501\n"
                               "[DYNGFXTEXTBOX2]\nTexID = 502\n[DYNGFXTEXTBOX3]\nTexID = 503\n");
        // 503 is left out on purpose: section 3 names it, so that box finds no such texture in the
        // table.
        for (int id : {500, 501, 502}) ASSERT_TRUE(g_ResourceTable.LoadTexture("g.ini", id));
        box.SetMetrics(&metrics);
    }
    void TearDown() override {
        // Both tables are globals that outlive the fixture, so they are emptied here as well as in
        // SetUp.
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    test::TempDir dir{true};
    test::MessageBoxRecorder boxes;
    test::FixedMetrics metrics;
    test::RecordingPainter painter;
    CDynGfxTextBox box;
};

// The start piece is 10 wide, so 40 is the least width. The height comes from the picture,
// whatever SetSize is given.
TEST_F(DynGfxTextBoxTest, AtLeastFourStartPiecesWideAndOneHigh) {
    ASSERT_TRUE(box.Load("g.ini", 0));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(box.GetWidth(), 4 * 10);
    EXPECT_EQ(box.GetHeight(), 20);
    // The asked width of 10 is raised to 40 and the asked height of 99 is ignored.
    box.SetSize(10, 99, 3);
    EXPECT_EQ(box.GetWidth(), 40);
    EXPECT_EQ(box.GetHeight(), 20);
    // 300 is above the least width and is kept; the height of 5 is ignored like the 99 before it.
    box.SetSize(300, 5, 0);
    EXPECT_EQ(box.GetWidth(), 300);
    EXPECT_EQ(box.GetHeight(), 20);
}

// The caps stay at the box's ends, while the start and end pieces follow the span. Filler covers
// whatever the other four leave free, also outside the span.
TEST_F(DynGfxTextBoxTest, SpansPlaceTheStartEndAndFillerPieces) {
    ASSERT_TRUE(box.Load("g.ini", 0));
    box.SetPos(50, 100);
    box.SetSize(200, 0, 0);  // the box spans x 50 to 250
    box.SetText("abcd");
    box.SetFont(1);
    // The start piece goes 5 past the span's left edge, the end piece 15 before its right edge
    // (its own 10 and the cap's 5), both after the span is cut to the box. A left of 90 gives 95
    // and a right of 180 gives 165; a left of 0 counts as 50 and gives 55.
    struct Case {
        int left, right;
        int start, end;  // where the start and end pieces go
    };
    for (const Case& c : {Case{0, 1000, 55, 235},     // whole span: right after and before the caps
                          Case{50, 250, 55, 235},     // exactly the box
                          Case{90, 1000, 95, 235},    // sliding in from the left
                          Case{0, 180, 55, 165},      // cut on the right
                          Case{90, 180, 95, 165}}) {  // both
        SCOPED_TRACE(std::to_string(c.left) + ".." + std::to_string(c.right));
        painter.Clear();
        box.DrawClipped(kRdxBackBuffer, 0, 0, 0, c.left, c.right);
        // Pixel columns painted by filler, gathered so that gaps and overlaps both show.
        std::set<int> filled;
        int starts = 0, ends = 0, caps = 0;
        for (const test::PaintedPicture& p : painter.pictures) {
            EXPECT_EQ(p.colour, kOpaqueWhite);
            // The source x tells the pieces apart, as the five start at 0, 5, 15, 23 and 33 in the
            // picture.
            switch (p.sx) {
            case 0:
                EXPECT_EQ(std::make_pair(p.dx, p.dy), std::make_pair(50, 100));
                ++caps;
                break;
            case 33:
                EXPECT_EQ(std::make_pair(p.dx, p.dy), std::make_pair(245, 100));
                ++caps;
                break;
            case 5:
                EXPECT_EQ(std::make_pair(p.dx, p.dy), std::make_pair(c.start, 100));
                ++starts;
                break;
            case 23:
                EXPECT_EQ(std::make_pair(p.dx, p.dy), std::make_pair(c.end, 100));
                ++ends;
                break;
            case 15:
                // Bottom-aligned, never wider than the piece.
                EXPECT_EQ(p.dy, 100 + 20 - 16);
                EXPECT_LE(p.w, 8);
                // insert reports false for a column already present, so two filler pieces that
                // overlap fail here.
                for (int x = p.dx; x < p.dx + p.w; ++x) EXPECT_TRUE(filled.insert(x).second) << x;
                break;
            default: ADD_FAILURE() << "piece from " << p.sx;
            }
        }
        EXPECT_EQ(std::make_tuple(caps, starts, ends), std::make_tuple(2, 1, 1));
        // Three stretches need filler: cap to start, start to end, and end to cap. For the span 90
        // to 180 they are 55 to 94, 105 to 164 and 175 to 244. For the whole span only 65 to 234
        // remains, 170 columns, which is no multiple of 8, so some filler piece must be cut
        // narrower.
        std::set<int> expected;
        for (int x = 55; x < c.start; ++x) expected.insert(x);
        for (int x = c.start + 10; x < c.end; ++x) expected.insert(x);
        for (int x = c.end + 10; x < 245; ++x) expected.insert(x);
        EXPECT_EQ(filled, expected);
        // The text stays centred on the whole box, whatever the span.
        ASSERT_EQ(painter.texts.size(), 1u);
        const test::PaintedText& t = painter.texts[0];
        // Four characters of 6 pixels make 24, so x is 50 + 88 = 138. Vertically the 12 pixels of
        // font 1 are centred in the filler's 16, which begin 4 down: y is 106.
        EXPECT_EQ(std::make_tuple(t.x, t.y, t.font, t.mode, t.colour),
                  std::make_tuple(50 + (200 - 24) / 2, 100 + 4 + (16 - 12) / 2, 1, 1, CDynGfxTextBox::kTextColour));
        EXPECT_EQ(t.text, "abcd");
    }
}

TEST_F(DynGfxTextBoxTest, AHiddenOrResetBoxDrawsNothing) {
    ASSERT_TRUE(box.Load("g.ini", 0));
    box.SetText("abc");
    box.SetVisible(false);
    box.DrawClipped(kRdxBackBuffer, 0, 0, 0, 0, 1000);
    EXPECT_TRUE(painter.pictures.empty());
    // Reset drops the picture, the font and the text together, so the second draw has nothing to
    // paint.
    box.Reset();
    EXPECT_FALSE(box.HasPicture());
    EXPECT_EQ(box.GetFont(), 0);
    EXPECT_TRUE(box.GetText().empty());
    box.DrawClipped(kRdxBackBuffer, 0, 0, 0, 0, 1000);
    EXPECT_TRUE(painter.pictures.empty());
    // The painter is not cleared between the two draws, so this also covers the text of the hidden
    // box.
    EXPECT_TRUE(painter.texts.empty());
}

TEST_F(DynGfxTextBoxTest, APictureThatCannotMakeAStripIsReportedAndNotDrawn) {
    // Four pieces, a filler without width (it would never fill), no picture.
    for (int section : {1, 2, 3}) {
        SCOPED_TRACE(section);
        boxes.texts.clear();
        painter.Clear();
        CDynGfxTextBox bad;
        bad.SetMetrics(&metrics);
        // Load still returns true for an unusable picture; the one message box and HasPicture tell
        // the failure.
        EXPECT_TRUE(bad.Load("g.ini", section));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("DYNGFXTEXTBOX" + std::to_string(section)), std::string::npos) << boxes.texts[0];
        EXPECT_FALSE(bad.HasPicture());
        // A size and a text are set so that an empty painter can only come from the missing
        // picture, not from a box with nothing to show.
        bad.SetSize(200, 0, 0);
        bad.SetText("abc");
        bad.DrawClipped(kRdxBackBuffer, 0, 0, 0, 0, 1000);
        EXPECT_TRUE(painter.pictures.empty());
        EXPECT_TRUE(painter.texts.empty());
    }
}

} // namespace
} // namespace velmora
