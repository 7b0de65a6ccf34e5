// The town view's render buffers on the null video: the scrolling buffer's
// torus, its dirty region (read back by painting through it) and the copy to
// the screen.
#include "townview/RenderBuffer.h"

#include "kit/GraphicsLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace velmora {
namespace {

constexpr int kScreenW = 160, kScreenH = 120;
// The view's size and its place on the screen.
constexpr int kW = 90, kH = 60, kX = 8, kY = 4;
constexpr uint32_t kPaint = 0xFFC03020;

// A picture whose every pixel differs from its neighbours.
uint32_t PatternAt(int x, int y) { return 0xFF000000u | uint32_t(x * 7 + 1) << 16 | uint32_t(y * 5 + 3) << 8 | uint32_t(x ^ y); }

int MakePicture(int w, int h, bool pattern, uint32_t colour = 0) {
    const int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatArgb32);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &lock, kRdxLockWrite));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch))[x] = pattern ? PatternAt(x, y) : colour;
    rdx_UnlockTexture(tex);
    return tex;
}

class RenderBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(kScreenW, kScreenH));
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetActiveClipper(0);
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect(0, 0, kScreenW, kScreenH);
        // Pictures are drawn under the constant colour, which an earlier
        // test of the same program may have left tinted.
        rdx_SetConstantColor(0xFFFFFFFF);
        m_paint = MakePicture(kW, kH, false, kPaint);
        buffer.Init(kW, kH, kX, kY);
        ASSERT_NE(buffer.GetTexture(), 0);
    }
    void TearDown() override { rdx_FreeMemoryTexture(m_paint); }

    // Which texture pixels the dirty region covers: paints the whole view
    // through it and reads the texture back.
    std::vector<bool> DirtyPixels() {
        std::vector<bool> dirty(size_t(kW) * kH, false);
        if (!buffer.BeginRender()) return dirty;
        buffer.Draw(m_paint, kX, kY, 0, 0, kW, kH);
        buffer.EndRender();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) dirty[size_t(y) * kW + size_t(x)] = test::PixelAt(x, y, buffer.GetTexture()) == kPaint;
        return dirty;
    }
    void MakeClean() {
        buffer.ClearDirty();
        // Paint nothing over: the texture back to black where it was painted.
        RdxLockInfo lock{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(buffer.GetTexture(), &lock, kRdxLockWrite));
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch))[x] = 0xFF000000u;
        rdx_UnlockTexture(buffer.GetTexture());
    }

    CScrollRenderBuffer buffer;
    int m_paint = 0;
};

TEST_F(RenderBufferTest, AScrollUpToTwoThirdsMovesTheOffsetsAndMoreRendersEverything) {
    struct Case {
        int dx, dy;
        int wrapX, wrapY;
        bool all;
    };
    // 2 x 90 / 3 = 60 and 2 x 60 / 3 = 40.
    const Case cases[] = {
        {60, 0, 60, 0, false}, {61, 0, 0, 0, true}, {-60, 0, 30, 0, false}, {0, 40, 0, 40, false},
        {0, -41, 0, 0, true},  {7, -5, 7, 55, false},
    };
    for (const Case& c : cases) {
        buffer.InvalidateAll();
        MakeClean();
        buffer.Scroll(c.dx, c.dy);
        EXPECT_EQ(buffer.GetWrapX(), c.wrapX) << c.dx << "," << c.dy;
        EXPECT_EQ(buffer.GetWrapY(), c.wrapY) << c.dx << "," << c.dy;
        EXPECT_FALSE(buffer.IsClean());
        const std::vector<bool> dirty = DirtyPixels();
        int count = 0;
        for (bool d : dirty) count += d;
        const int band = std::abs(c.dx) * kH + std::abs(c.dy) * kW - std::abs(c.dx * c.dy);
        EXPECT_EQ(count, c.all ? kW * kH : band) << c.dx << "," << c.dy;
    }
}

TEST_F(RenderBufferTest, ScrollingThereAndBackRestoresTheOffsetsWithTwoDirtyBands) {
    buffer.Scroll(20, 12);
    MakeClean();
    buffer.Scroll(10, 6);
    buffer.Scroll(-10, -6);
    EXPECT_EQ(buffer.GetWrapX(), 20);
    EXPECT_EQ(buffer.GetWrapY(), 12);
    const std::vector<bool> dirty = DirtyPixels();
    // The columns and the rows that were exposed, in texture pixels.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            ASSERT_EQ(dirty[size_t(y) * kW + size_t(x)], (x >= 20 && x < 30) || (y >= 12 && y < 18)) << x << "," << y;
}

TEST_F(RenderBufferTest, ADrawAcrossTheSeamReachesTheScreenUnbroken) {
    buffer.Scroll(50, 33);
    // The whole view stale at these offsets: the seam runs through the view
    // at column 40 and row 27.
    buffer.InvalidateRect(Rect{0, 0, kW, kH});
    const int picture = MakePicture(kW, kH, true);
    const int patch = MakePicture(24, 16, false, 0xFF2060E0);
    ASSERT_TRUE(buffer.BeginRender());
    buffer.Draw(picture, kX, kY, 0, 0, kW, kH);
    buffer.Draw(patch, kX + 30, kY + 20, 0, 0, 24, 16);
    buffer.EndRender();
    buffer.ClearDirty();
    ASSERT_TRUE(buffer.BeginBlit(kRdxBackBuffer));
    buffer.Blit(kX, kY, 0, 0, kW, kH);
    buffer.EndBlit();
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool inPatch = x >= 30 && x < 54 && y >= 20 && y < 36;
            ASSERT_EQ(test::PixelAt(kX + x, kY + y), inPatch ? 0xFF2060E0u : PatternAt(x, y)) << x << "," << y;
        }
    rdx_FreeMemoryTexture(picture);
    rdx_FreeMemoryTexture(patch);
}

TEST_F(RenderBufferTest, InitKeepsThePictureAtTheSameSizeAndClearsItAtANewOne) {
    const int picture = MakePicture(kW, kH, true);
    ASSERT_TRUE(buffer.BeginRender());
    buffer.Draw(picture, kX, kY, 0, 0, kW, kH);
    buffer.EndRender();
    buffer.ClearDirty();
    EXPECT_FALSE(buffer.BeginRender()) << "nothing changed, nothing to render";

    buffer.Init(kW, kH, kX + 2, kY + 2);
    EXPECT_TRUE(buffer.IsClean());
    EXPECT_EQ(test::PixelAt(5, 7, buffer.GetTexture()), PatternAt(5, 7));
    EXPECT_EQ(buffer.GetX(), kX + 2);

    buffer.Init(40, 30, kX, kY);
    EXPECT_FALSE(buffer.IsClean());
    EXPECT_EQ(test::PixelAt(5, 7, buffer.GetTexture()), 0xFF000000u);
    EXPECT_EQ(test::PixelAt(39, 29, buffer.GetTexture()), 0xFF000000u);
    rdx_FreeMemoryTexture(picture);
}

TEST_F(RenderBufferTest, RenderingAndCopyingOutExcludeEachOther) {
    ASSERT_TRUE(buffer.BeginBlit(kRdxBackBuffer));
    EXPECT_FALSE(buffer.BeginRender());
    buffer.EndBlit();
    ASSERT_TRUE(buffer.BeginRender());
    EXPECT_FALSE(buffer.BeginBlit(kRdxBackBuffer));
    buffer.EndRender();
    EXPECT_EQ(rdx_SetRenderDest(kRdxBackBuffer), kRdxBackBuffer) << "the target in force before is back";
}

TEST_F(RenderBufferTest, ThePlainBufferDrawsStraightToTheTargetAndCopiesNothing) {
    CRenderBuffer plain;
    plain.Init(kW, kH, kX, kY);
    EXPECT_FALSE(plain.BeginBlit(kRdxBackBuffer));
    EXPECT_FALSE(plain.IsClean());
    ASSERT_TRUE(plain.BeginRender());
    const int picture = MakePicture(kW, kH, true);
    plain.Draw(picture, 30, 20, 3, 4, 10, 10);
    plain.EndRender();
    EXPECT_EQ(test::PixelAt(30, 20), PatternAt(3, 4));
    EXPECT_EQ(test::PixelAt(39, 29), PatternAt(12, 13));
    rdx_FreeMemoryTexture(picture);
}

} // namespace
} // namespace velmora
