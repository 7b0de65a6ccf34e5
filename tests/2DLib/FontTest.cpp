/*
 * Checks CRDXFont from script section to pixels: first with sections written to a temporary f.ini,
 * then with the data set's global fonts, which CTextLayout uses to break and measure lines. The
 * script cache is global and is cleared around each test, so one test's f.ini cannot answer for
 * another's.
 */
#include "2DLib/RDXFont.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

const std::string kDejaVu = std::string(VELMORA_DATA_DIR) + "/fonts/DejaVuSans.ttf";

class FontTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
    }
    void TearDown() override { g_ScriptCache.Clear(); }
    test::TempDir dir{true};
};

TEST_F(FontTest, SectionsGiveFacesAndSpaceWidths) {
    // Font0 has no Params and falls back to a default face, whereas Font2 has an empty Params and
    // fails to load. Font3 fails because its file is missing.
    dir.Write("f.ini", "[Font0]\nFont = \"" + kDejaVu + "\"\nSpaceWidth = 60\n"
                       "[Font1]\nParams = 13 13 7 0\nFont = " + kDejaVu + "\nSpaceWidth = 9\n"
                       "[Font2]\nParams =\nFont = " + kDejaVu + "\n"
                       "[Font3]\nParams = 12 12\nFont = missing.ttf\n");
    CRDXFont f;
    ASSERT_TRUE(f.Load("f.ini", 0));
    EXPECT_EQ(f.GetWidth(), 12); // no Params: a 12 x 12 face
    EXPECT_EQ(f.GetHeight(), 12);
    EXPECT_EQ(f.GetFaceFlags(), 0x200u);
    EXPECT_EQ(f.GetSpaceWidth(), 4); // 60 is refused
    EXPECT_EQ(f.GetTag(), 0);
    EXPECT_EQ(f.GetFontFile(), kDejaVu);
    EXPECT_GT(f.GetTextWidth("Año"), 0);
    EXPECT_EQ(f.GetTextWidth(""), 0);

    ASSERT_TRUE(f.Load("f.ini", 1));
    EXPECT_EQ(f.GetFaceFlags(), 0x202u);
    EXPECT_EQ(f.GetSpaceWidth(), 9);
    EXPECT_EQ(f.GetThirdParam(), 7);
    EXPECT_FALSE(f.Load("f.ini", 2));
    EXPECT_FALSE(f.Load("f.ini", 3));
    // A failed load also drops the face loaded earlier from section 1, so text measures 0.
    EXPECT_FALSE(f.IsLoaded());
    EXPECT_EQ(f.GetTextWidth("Año"), 0);
    EXPECT_EQ(f.GetTag(), 3); // the section tried, even when it failed
}

TEST_F(FontTest, DrawingNeedsADestination) {
    dir.Write("f.ini", "[Font0]\nParams = 14 14\nFont = " + kDejaVu + "\n");
    CRDXFont f;
    ASSERT_TRUE(f.Load("f.ini", 0));
    // Returns the target it replaces, which gives the value to restore and later shows that
    // drawing to destination 0 left the target alone.
    int before = rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 64, 64);
    f.DrawText(0, 2, 2, "Xx", 1);
    EXPECT_EQ(rdx_SetRenderDest(kRdxBackBuffer), kRdxBackBuffer);
    rdx_SetConstantColor(0xFFFFFFFF);
    f.DrawText(kRdxBackBuffer, 2, 2, "XXXX", 1);
    bool drawn = false;
    for (int y = 0; y < 30 && !drawn; ++y)
        for (int x = 0; x < 40 && !drawn; ++x) drawn = test::PixelAt(x, y) != 0xFF000000u;
    EXPECT_TRUE(drawn);
    rdx_SetRenderDest(before);
}

TEST_F(FontTest, DataSetFontsLayOutSpanishText) {
    std::filesystem::path old = std::filesystem::current_path();
    // LoadGlobalFonts takes no path, so the data set has to be the working directory.
    std::filesystem::current_path(VELMORA_DATA_DIR);
    ASSERT_TRUE(LoadGlobalFonts());
    EXPECT_EQ(g_TextCodePage, 1252);
    for (int i = 0; i < kFontCount; ++i) {
        EXPECT_TRUE(g_Fonts[i].IsLoaded()) << i;
        // Every Spanish and German letter has a glyph of its own width.
        for (const char* letter : {"\xC1", "\xE9", "\xF1", "\xD1", "\xFC", "\xDF", "\xD6"})
            EXPECT_GT(g_Fonts[i].GetTextWidth(letter), 0) << i << " " << letter;
    }
    CTextLayout layout;
    // The bytes are code page 1252. A literal is split where the next letter is also a hex digit,
    // as in "\xFC" "beck"; otherwise the escape would swallow it.
    const std::string text = "\\l\\f1_Los mercaderes de L\xFC" "beck esperan tu llegada con impaciencia; "
                             "el a\xF1o ha sido duro y el c\xE1\xF1" "amo escasea.\n\\c\\f3_Deshacer convoy 500\\C";
    layout.BreakLines(text, 200);
    // The first paragraph needs at least two lines at width 200, and the text after the newline
    // adds its own.
    ASSERT_GE(layout.GetLineCount(), 3);
    for (const auto& line : layout.GetLines()) EXPECT_LE(line.width, 200);
    EXPECT_EQ(layout.GetLines().back().alignment, 3);
    EXPECT_EQ(layout.GetLines().front().runs.front().font, 1);
    EXPECT_EQ(layout.GetLines().front().height, g_Fonts[1].GetHeight());
    ReleaseGlobalFonts();
    std::filesystem::current_path(old);
}

} // namespace
} // namespace velmora
