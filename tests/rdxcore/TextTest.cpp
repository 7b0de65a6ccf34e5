// Text measured and drawn through the program's text operations.
#include "kit/GraphicsLibrary.h"

#include "common/Cp1252.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kW = 200, kH = 60;

// Opens a 200 x 60 screen with one font and one face, drawing white, left-aligned text. Tests
// compare whole frames from Render, or use LitBox to find where the glyphs landed.
class RdxText : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp passes over the test body, but TearDown still runs, here without an
        // open screen.
        if (!std::filesystem::exists(kFontFile)) GTEST_SKIP() << "no DejaVu font installed";
        ASSERT_TRUE(velmora::test::OpenTestScreen(kW, kH));
        m_font = rdx_CreateTrueTypeFont(kFontFile, 0);
        ASSERT_NE(m_font, 0);
        m_face = rdx_CreateTrueTypeFontFace(m_font, 14, 14, 0x202);
        ASSERT_NE(m_face, 0);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(0xFFFFFFFF);
        rdx_SetTextMode(kTextLeft);
        rdx_SetFont(m_face);
    }
    void TearDown() override {
        // A test may have put its face into a global slot; the slots are emptied before the
        // clean-up ends the life of that face.
        for (int i = 0; i < kGlobalFontCount; ++i) SetGlobalFontFace(i, 0);
        rdx_CleanUp();
    }

    // Draws into a fresh black back buffer and returns its pixels.
    template <typename F>
    std::vector<uint32_t> Render(F draw) {
        // The caller's colour is put back before draw runs, so the text comes out in it and not in
        // the black of the fill.
        uint32_t c = rdx_SetConstantColor(0xFF000000);
        rdx_FillSolidRect(0, 0, kW, kH);
        rdx_SetConstantColor(c);
        draw();
        std::vector<uint32_t> out;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) out.push_back(velmora::test::PixelAt(x, y));
        return out;
    }

    static RdxRect LitBox(const std::vector<uint32_t>& px) {
        // Starts inside out so that the first lit pixel sets all four sides. If nothing is lit,
        // right stays -1, which callers use as the sign of an empty frame.
        RdxRect box{kW, kH, -1, -1};
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if ((px[size_t(y * kW + x)] & 0xFFFFFF) != 0) {
                    // Alpha is masked out above because the black background is 0xFF000000. Right
                    // and bottom end one past the last lit pixel.
                    box.left = std::min(box.left, x);
                    box.top = std::min(box.top, y);
                    box.right = std::max(box.right, x + 1);
                    box.bottom = std::max(box.bottom, y + 1);
                }
        return box;
    }

    int m_font = 0, m_face = 0;
};

} // namespace

TEST_F(RdxText, MeasuresAndDrawsInsideTheMeasuredBox) {
    const std::string text("Año"_cp);
    int width = rdx_StrLen(text.c_str());
    EXPECT_GT(width, 10);
    EXPECT_EQ(rdx_StrLen(""), 0);
    EXPECT_LT(rdx_StrLen("i"), rdx_StrLen("iiii"));
    auto px = Render([&] { rdx_DrawText(20, 10, text.c_str()); });
    RdxRect lit = LitBox(px);
    ASSERT_LT(lit.left, lit.right) << "nothing drawn";
    EXPECT_GE(lit.left, 20);
    // Lit pixels may reach one column past the measured width.
    EXPECT_LE(lit.right, 20 + width + 1);
    // The tilde of the ñ reaches above the x-height: CP1252 was converted.
    auto plain = Render([&] { rdx_DrawText(20, 10, "Ano"); });
    EXPECT_NE(px, plain);
}

TEST_F(RdxText, RightAndCentredTextStartWhereTheirWidthSays) {
    // Find a text of odd width, so the centring has a half pixel to round.
    std::string text;
    for (const char* t : {"Velmora", "Hansa", "ab", "Lubeck", "x", "mm", "Salz"})
        if (rdx_StrLen(t) % 2 == 1) {
            text = t;
            break;
        }
    ASSERT_FALSE(text.empty());
    const int w = rdx_StrLen(text.c_str());
    // Integer division rounds the half down: a width of 7 starts at 100 - 3 = 97.
    auto left = Render([&] { rdx_DrawText(100 - w / 2, 20, text.c_str()); });
    rdx_SetTextMode(kTextCentre);
    auto centred = Render([&] { rdx_DrawText(100, 20, text.c_str()); });
    EXPECT_EQ(left, centred) << "centred text of width " << w << " must start at " << 100 - w / 2;
    auto leftOfRight = Render([&] {
        // Centred mode is still in force from above, so the left-aligned reference has to switch
        // back first.
        rdx_SetTextMode(kTextLeft);
        rdx_DrawText(150 - w, 20, text.c_str());
    });
    rdx_SetTextMode(kTextRight);
    auto right = Render([&] { rdx_DrawText(150, 20, text.c_str()); });
    EXPECT_EQ(leftOfRight, right);
    // Any other mode draws nothing.
    rdx_SetTextMode(7);
    auto none = Render([&] { EXPECT_EQ(rdx_DrawText(100, 20, text.c_str()), 0); });
    // Besides returning 0, the call must leave the frame black.
    EXPECT_EQ(LitBox(none).right, -1);
}

TEST_F(RdxText, LineOffsetComesFromTheGlobalFonts) {
    int other = rdx_CreateTrueTypeFontFace(m_font, 14, 14, 0x202);
    // DrawText at y = 0 with this face must match a direct draw at y = 12, which isolates the
    // offset of slot 2.
    SetGlobalFontFace(2, m_face);  // font 2: 12 pixels
    rdx_SetFont(m_face);
    auto viaGlobal = Render([&] { rdx_DrawText(10, 0, "Hansa"); });
    auto direct = Render([&] {
        std::u16string t = u"Hansa";
        rdx_DrawTrueTypeTextUnicode(m_face, 10, 12, t.c_str(), nullptr, kRdxTextDraw);
    });
    EXPECT_EQ(viaGlobal, direct);
    // A face that is none of the six keeps the offset of the one before.
    rdx_SetFont(other);
    auto viaOther = Render([&] { rdx_DrawText(10, 0, "Hansa"); });
    EXPECT_EQ(viaOther, direct);
}

TEST_F(RdxText, ClippedTextStaysInsideItsRectangle) {
    RdxRect clip{0, 0, 30, kH};
    // The text starts at 20 and the clip ends at 30, so ten columns remain and the word is cut.
    auto px = Render([&] { rdx_DrawText_Rect(20, 10, &clip, "Velmora"); });
    RdxRect lit = LitBox(px);
    // Without this check an empty frame, whose right is -1, would pass the next one.
    ASSERT_LT(lit.left, lit.right);
    EXPECT_LE(lit.right, 30);
    // Unknown faces measure and draw nothing.
    rdx_SetFont(9999);
    EXPECT_EQ(rdx_StrLen("Velmora"), 0);
}

TEST_F(RdxText, LongTextIsCutAtTheBuffer) {
    std::string longText(40000, 'i');
    EXPECT_GT(rdx_StrLen(longText.c_str()), 0);
    // Everything past 32767 characters is dropped, so 40000 measure the same as 32767.
    EXPECT_EQ(rdx_StrLen(longText.c_str()), rdx_StrLen(std::string(32767, 'i').c_str()));
}
