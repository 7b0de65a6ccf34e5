// The direct-texture button: where each state's texture stands by its anchor
// and alignment, what it draws in which display state, the textures it owns,
// and the stretched copy of a picture file with its two failures.
#include "2DLib/DirectTextureBtn.h"
#include "2DLib/ResStrings.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/TgaFile.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

constexpr uint32_t kBackground = 0xFF102030;
constexpr uint32_t kRed = 0xFFD02010;
constexpr uint32_t kGreen = 0xFF10C020;

// A screen of 200 by 120 filled with the background, two textures of 40 by
// 20 (red) and 41 by 21 (green), and the data set's string table.
class DirectTextureBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(200, 120));
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, 200, 120);
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(kBackground);
        rdx_FillSolidRect(0, 0, 200, 120);
        red = Solid(40, 20, kRed);
        green = Solid(41, 21, kGreen);
        ASSERT_TRUE(g_ResStrings.Load(std::string(VELMORA_DATA_DIR) + "/scripts/textos_spa.txt"));
    }
    void TearDown() override {
        rdx_FreeMemoryTexture(red);
        rdx_FreeMemoryTexture(green);
        g_ResStrings.Clear();
    }
    static int Solid(int w, int h, uint32_t color) {
        const int texture = rdx_CreateMemoryTexture(w, h, kRdxFormatArgb32);
        const int old = rdx_SetRenderDest(texture);
        const uint32_t oldColor = rdx_SetConstantColor(color);
        rdx_FillSolidRect(0, 0, w, h);
        rdx_SetConstantColor(oldColor);
        rdx_SetRenderDest(old);
        return texture;
    }
    static bool Exists(int texture) {
        RdxTextureInfo info{};
        return rdx_GetTextureInfo(texture, &info) != 0;
    }

    int red = 0, green = 0;
    test::TempDir dir{true};
    CDirectTextureBtn button;
};

TEST_F(DirectTextureBtnTest, AnchorAndAlignment) {
    struct Case {
        bool big;
        int h, v;
        Point3 offset;
    };
    // Anchored at (100, 50).
    const Case cases[] = {
        {false, 2, 5, {60, 30, 0}}, // bottom-right corner on the anchor
        {false, 1, 4, {100, 50, 0}},
        {false, 3, 6, {80, 40, 0}},
        {true, 3, 6, {80, 40, 0}}, // halves of 41 and 21 truncated
        {true, 2, 4, {59, 50, 0}},
        {true, 1, 5, {100, 29, 0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(button.SetTexture(1, c.big ? green : red));
        ASSERT_TRUE(button.SetAnchor(1, 100, 50, 0));
        ASSERT_TRUE(button.SetHAlign(1, c.h));
        ASSERT_TRUE(button.SetVAlign(1, c.v));
        EXPECT_EQ(button.GetTextureOffset(1), c.offset) << (c.big ? "41x21" : "40x20") << " aligned " << c.h << ", " << c.v;
    }
    // Alignments of the other axis, or none, are refused and change nothing.
    for (int h : {0, 4, 6}) EXPECT_FALSE(button.SetHAlign(1, h));
    for (int v : {3, 7}) EXPECT_FALSE(button.SetVAlign(1, v));
    EXPECT_EQ(button.GetTextureOffset(1), (Point3{100, 29, 0}));
    EXPECT_EQ(button.GetHAlign(1), 1);
    EXPECT_EQ(button.GetVAlign(1), 5);
    // Bad state numbers.
    EXPECT_FALSE(button.SetTexture(4, red));
    EXPECT_FALSE(button.SetAnchor(-1, 1, 1, 1));
    EXPECT_FALSE(button.ClearTexture(4));
    EXPECT_EQ(button.GetHAlign(4), -1);
    EXPECT_EQ(button.GetVAlign(-1), -1);
    EXPECT_EQ(button.GetTexture(7), 0);
    ASSERT_TRUE(button.SetAnchor(0, 7, 8, 9));
    EXPECT_EQ(button.GetAnchor(5), (Point3{7, 8, 9}));
    // A cleared state is back at the centre of (0, 0).
    ASSERT_TRUE(button.ClearTexture(1));
    EXPECT_EQ(button.GetTexture(1), 0);
    EXPECT_EQ(button.GetHAlign(1), 3);
    EXPECT_EQ(button.GetVAlign(1), 6);
    EXPECT_EQ(button.GetAnchor(1), (Point3{0, 0, 0}));
}

TEST_F(DirectTextureBtnTest, DrawsTheTextureOfTheDisplayState) {
    button.SetPos(10, 5);
    button.SetSize(30, 30, 0);
    button.SetState(kStateNeutral);
    button.SetTexture(1, red);
    button.SetAnchor(1, 100, 50, 0);
    button.SetHAlign(1, 2);
    button.SetVAlign(1, 5);
    button.SetTexture(0, green);
    button.Draw(kRdxBackBuffer);
    // The bottom-right corner at (100, 50) from the button.
    EXPECT_EQ(test::PixelAt(10 + 60, 5 + 30), kRed);
    EXPECT_EQ(test::PixelAt(10 + 99, 5 + 49), kRed);
    EXPECT_EQ(test::PixelAt(10 + 100, 5 + 49), kBackground);
    EXPECT_EQ(test::PixelAt(10 + 99, 5 + 50), kBackground);
    EXPECT_EQ(test::PixelAt(10 + 59, 5 + 30), kBackground);
    EXPECT_EQ(test::PixelAt(10, 5), kBackground) << "state 0's texture is not drawn";

    // Hovered: a state without texture draws the button alone, which has no
    // picture here.
    rdx_SetConstantColor(kBackground);
    rdx_FillSolidRect(0, 0, 200, 120);
    button.SetState(kStateHover);
    button.Draw(kRdxBackBuffer, Point3{3, 3, 0});
    for (int y = 0; y < 120; y += 3)
        for (int x = 0; x < 200; x += 3) ASSERT_EQ(test::PixelAt(x, y), kBackground) << x << "," << y;

    // Disabled: state 0's texture, at the origin given.
    button.Enable(false);
    button.Draw(kRdxBackBuffer, Point3{3, 3, 0});
    EXPECT_EQ(test::PixelAt(13, 8), kGreen);
    EXPECT_EQ(test::PixelAt(13 + 40, 8 + 20), kGreen);
    EXPECT_EQ(test::PixelAt(13 + 41, 8), kBackground);
}

TEST_F(DirectTextureBtnTest, OwnsOnlyTheTexturesItLoaded) {
    test::WriteTga(dir.File("face.tga"), 8, 4, kRed);
    EXPECT_FALSE(button.LoadTexture(2, "missing.tga", 0));
    EXPECT_FALSE(button.LoadTexture(4, "face.tga", 0));
    ASSERT_TRUE(button.LoadTexture(2, "face.tga", 0));
    const int loaded = button.GetTexture(2);
    ASSERT_NE(loaded, 0);
    // A file that does not load leaves the state's texture as it was.
    EXPECT_FALSE(button.LoadTexture(2, "missing.tga", 0));
    EXPECT_EQ(button.GetTexture(2), loaded);
    button.SetTexture(3, green);
    button.Reset();
    EXPECT_FALSE(Exists(loaded)) << "loaded by the button: freed";
    EXPECT_TRUE(Exists(green)) << "given to the button: kept";
    EXPECT_EQ(button.GetTexture(3), 0);
}

TEST_F(DirectTextureBtnTest, StretchedCopy) {
    test::WriteTga(dir.File("small.tga"), 4, 2, kGreen);
    const int stretched = button.MakeStretchedTexture("small.tga", 0, 40, 20);
    ASSERT_NE(stretched, 0);
    RdxTextureInfo info{};
    ASSERT_TRUE(rdx_GetTextureInfo(stretched, &info));
    EXPECT_EQ(info.width, 40);
    EXPECT_EQ(info.height, 20);
    EXPECT_EQ(test::PixelAt(0, 0, stretched), kGreen);
    EXPECT_EQ(test::PixelAt(39, 19, stretched), kGreen);
    EXPECT_EQ(rdx_SetRenderDest(kRdxBackBuffer), kRdxBackBuffer) << "the render target is put back";

    struct Case {
        const char* what;
        const char* file;
        int width, height;
        int text;
    };
    const Case failures[] = {
        {"a file that is not there", "missing.tga", 40, 20, 21000},
        {"a texture that cannot be made", "small.tga", 0, 20, 21002},
    };
    for (const Case& c : failures) {
        CDirectTextureBtn fresh;
        testing::internal::CaptureStderr();
        EXPECT_EQ(fresh.MakeStretchedTexture(c.file, 0, c.width, c.height), 0) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string text = LoadResString(c.text);
        ASSERT_FALSE(text.empty()) << c.text;
        EXPECT_EQ(said, text + "\n") << c.what << ": shown once";
        EXPECT_EQ(fresh.GetLastError(), text);
        EXPECT_EQ(fresh.GetStretchedTexture(), 0) << c.what;
    }
    rdx_FreeMemoryTexture(stretched);
}

} // namespace
} // namespace velmora
