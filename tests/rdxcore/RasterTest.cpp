// Pixels drawn by the software renderer on the null video.
#include "kit/BmpFile.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <vector>

using namespace velmora;
using velmora::test::PixelAt;

namespace {

constexpr int kW = 64, kH = 48;

// The fixture gives a test a 64 x 48 screen with the back buffer as destination, rectangle
// clipping and opaque black pixels. Tests set state through the library, draw, then read the
// result with PixelAt or Count. Render state is global to the library, so what one step sets stays
// in force for the next draw until it is changed back.
class RdxRaster : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes gtest skip the test body, but TearDown still runs.
        ASSERT_TRUE(velmora::test::OpenTestScreen(kW, kH));
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_Set2dClippingMode(kRdxClipRect);
        Clear(0xFF000000);
    }
    void TearDown() override { rdx_CleanUp(); }

    // Fills the current destination and puts back the colour and clipping mode it found, so a test
    // can clear between two draws without setting its own state again. The setters return the
    // previous value, which makes this possible.
    static void Clear(uint32_t argb) {
        uint32_t old = rdx_SetConstantColor(argb);
        // Mode 0 is set for the fill, so that the clipping a test has chosen does not hold back
        // part of the clear.
        int mode = rdx_Set2dClippingMode(0);
        rdx_FillSolidRect(0, 0, kW, kH);
        rdx_Set2dClippingMode(mode);
        rdx_SetConstantColor(old);
    }

    // A 32-bit texture with the given pixels (row by row).
    static int MakeTexture(int w, int h, const std::vector<uint32_t>& pixels, unsigned flags = 0) {
        // The pixel list must hold at least w * h entries. With flags left at 0 the alpha bytes
        // are stored but do not count when the texture is drawn.
        int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatArgb32);
        RdxLockInfo info{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
        // Rows are copied one at a time because the pitch is the texture's own row length in bytes
        // and may be more than w * 4. For w = 2, row 1 comes from pixels[2] and goes to base +
        // pitch.
        for (int y = 0; y < h; ++y) std::memcpy(base + y * info.pitch, &pixels[size_t(y * w)], size_t(w) * 4);
        rdx_UnlockTexture(tex);
        rdx_ChangeTextureFlags(tex, flags);
        return tex;
    }

    // Counts back-buffer pixels of a colour inside and outside a rectangle.
    static std::pair<int, int> Count(uint32_t argb, RdxRect inside) {
        int in = 0, out = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (PixelAt(x, y) == argb) {
                    // Right and bottom are exclusive: {10, 5, 14, 8} holds 4 x 3 = 12 pixels. An
                    // empty rectangle such as {0, 0, 0, 0} sends each match to the outside count.
                    bool i = x >= inside.left && x < inside.right && y >= inside.top && y < inside.bottom;
                    (i ? in : out)++;
                }
        return {in, out};
    }
};

} // namespace

TEST_F(RdxRaster, FillCoversExactlyItsRectangleAndBlendsByAlpha) {
    rdx_SetConstantColor(0xFF00FF00);
    EXPECT_EQ(rdx_FillSolidRect(10, 5, 4, 3), 1);
    // A zero outside count matters as much as the 12 inside: it catches a fill that spills over by
    // a row or column.
    EXPECT_EQ(Count(0xFF00FF00, {10, 5, 14, 8}), std::make_pair(12, 0));
    rdx_SetConstantColor(0x80FFFFFF);
    rdx_FillSolidRect(0, 0, 1, 1);
    uint32_t p = PixelAt(0, 0);
    // White at alpha 0x80 over black gives 255 * 128 / 255 = 128. The tolerance of 1 leaves room
    // for rounding, while the destination's alpha must stay 0xFF.
    EXPECT_NEAR(int(p & 0xFF), 128, 1);
    EXPECT_EQ(p >> 24, 0xFFu);
    // Zero alpha draws nothing.
    rdx_SetConstantColor(0x00FF0000);
    rdx_FillSolidRect(20, 20, 5, 5);
    EXPECT_EQ(PixelAt(22, 22), 0xFF000000u);
}

TEST_F(RdxRaster, ScreenLinesIncludeBothEnds) {
    rdx_SetConstantColor(0xFFFFFFFF);
    // The ends are given bottom to top, so the line has to order them itself. Both count: 9 - 3 +
    // 1 = 7 pixels.
    DrawScreenLine(5, 9, 5, 3);  // the rectangle (5, 3, 1, 7)
    EXPECT_EQ(Count(0xFFFFFFFF, {5, 3, 6, 10}), std::make_pair(7, 0));
    // Clear restores the white constant colour, so the next line is drawn in white without setting
    // it again.
    Clear(0xFF000000);
    DrawScreenLine(9, 2, 4, 2);
    EXPECT_EQ(Count(0xFFFFFFFF, {4, 2, 10, 3}), std::make_pair(6, 0));
    Clear(0xFF000000);
    DrawScreenLine(0, 0, 7, 7);  // diagonal through the library's line
    EXPECT_EQ(Count(0xFFFFFFFF, {0, 0, 8, 8}), std::make_pair(8, 0));
    EXPECT_EQ(PixelAt(3, 3), 0xFFFFFFFFu);
}

TEST_F(RdxRaster, TintedBlitSkipsTheColourKey) {
    const uint32_t key = 0xFFFF00FF;
    // Made before the key is set, with the same pixels and flags as the keyed texture, so the two
    // differ in nothing but the key that was in force.
    int tex = MakeTexture(2, 2, {0xFFFFFFFF, key, 0xFF808080, 0xFFFFFFFF}, 0x7);
    rdx_SetColorKey(key);
    // The key a texture takes is the one set when it was made.
    int keyed = MakeTexture(2, 2, {0xFFFFFFFF, key, 0xFF808080, 0xFFFFFFFF}, 0x7);
    // Resetting the current key must not reach textures that already exist; the next check reads
    // the key back from the texture.
    rdx_SetColorKey(0);
    EXPECT_EQ(rdx_GetColorKey(keyed), key);
    rdx_SetRenderSource(keyed);
    rdx_SetConstantColor(0xFFFF0000);  // red tint
    EXPECT_EQ(rdx_DrawBitmapRect(0, 0, 10, 10, 2, 2), 1);
    // The tint multiplies channel by channel: white becomes pure red, and grey 0x80 keeps 0x80 in
    // red and drops to 0 in green and blue. The key is compared before tinting, since magenta
    // times red would otherwise show up as red at (11, 10).
    EXPECT_EQ(PixelAt(10, 10), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(11, 10), 0xFF000000u);  // keyed out
    EXPECT_EQ(PixelAt(10, 11), 0xFF800000u);
    // Unchanged with a white constant colour; the unkeyed texture draws its key colour.
    rdx_SetConstantColor(0xFFFFFFFF);
    rdx_SetRenderSource(tex);
    rdx_DrawBitmapRect(0, 0, 20, 20, 2, 2);
    EXPECT_EQ(PixelAt(21, 20), key);
    EXPECT_EQ(PixelAt(20, 21), 0xFF808080u);
}

TEST_F(RdxRaster, AlphaOnlyCountsWithTheAlphaFlag) {
    int tex = MakeTexture(1, 1, {0x80FFFFFF});
    rdx_SetRenderSource(tex);
    rdx_DrawBitmapRect(0, 0, 0, 0, 1, 1);
    // The texel's alpha is 0x80, but with no alpha flag it lands as full white.
    EXPECT_EQ(PixelAt(0, 0), 0xFFFFFFFFu);
    rdx_ChangeTextureFlags(tex, kRdxFlagAlpha);
    rdx_DrawBitmapRect(0, 0, 1, 0, 1, 1);
    EXPECT_NEAR(int(PixelAt(1, 0) & 0xFF), 128, 1);
    // A faded constant colour fades the picture.
    rdx_ChangeTextureFlags(tex, 0);
    rdx_SetConstantColor(0x40FFFFFF);
    rdx_DrawBitmapRect(0, 0, 2, 0, 1, 1);
    // The fade comes from the constant colour alone: 255 * 64 / 255 = 64. Had the texel's own 0x80
    // counted as well, the result would be near 32.
    EXPECT_NEAR(int(PixelAt(2, 0) & 0xFF), 64, 1);
}

TEST_F(RdxRaster, AlphaMaskScalesTheSource) {
    int tex = MakeTexture(2, 1, {0xFFFFFFFF, 0xFFFFFFFF});
    int mask = rdx_CreateMemoryTexture(2, 1, kRdxFormatIndexed8);
    RdxLockInfo info{};
    // The mask has one byte per pixel and a single row, so the pitch is not needed here. 255 keeps
    // the source pixel whole and 0 leaves the background.
    auto* m = static_cast<uint8_t*>(rdx_LockTexture(mask, &info, kRdxLockWrite));
    m[0] = 255;
    m[1] = 0;
    rdx_UnlockTexture(mask);
    rdx_SetRenderSource(tex);
    EXPECT_EQ(rdx_DrawBitmapRectWithAlphaMask(mask, 0, 0, 4, 4, 2, 1), 1);
    EXPECT_EQ(PixelAt(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(5, 4), 0xFF000000u);
}

TEST_F(RdxRaster, ClipRegionLimitsDrawing) {
    int clipper = rdx_GetRectClipper();
    // The calls that add and subtract rectangles take no clipper handle, so the clipper has to be
    // made active before them. Region mode must be set too, or the region would not limit the
    // drawing.
    rdx_SetActiveClipper(clipper);
    rdx_Set2dClippingMode(kRdxClipRegion);
    int tex = MakeTexture(1, 1, {0xFF0000FF});
    rdx_SetRenderSource(tex);
    // An empty region draws nothing.
    rdx_StretchBitmapRect(0, 0, 0, 0, 1, 1, kW, kH);
    // With an empty rectangle each blue pixel counts as outside, so a second value of 0 means
    // there is none anywhere in the buffer.
    EXPECT_EQ(Count(0xFF0000FF, {0, 0, 0, 0}).second, 0);
    rdx_AddClipRect_4i(10, 10, 20, 20);
    rdx_AddClipRect_4i(15, 15, 25, 25);  // overlaps: drawn once
    RdxRect hole{12, 12, 14, 14};
    rdx_SubClipRect_r(&hole);
    EXPECT_EQ(rdx_IsRectInClippingRegion(&hole), 0);
    RdxRect inside{0, 0, 11, 11};
    // This rectangle shares just the pixel (10, 10) with the region and still gives 1: the call
    // reports overlap, not full containment.
    EXPECT_EQ(rdx_IsRectInClippingRegion(&inside), 1);
    rdx_StretchBitmapRect(0, 0, 0, 0, 1, 1, kW, kH);
    // Two squares of 10 x 10 give 200, their overlap from 15 to 20 takes away 5 x 5 = 25 and the
    // hole 2 x 2 = 4, leaving 171. The hole lies outside the overlap, so nothing is subtracted
    // twice.
    EXPECT_EQ(Count(0xFF0000FF, {0, 0, kW, kH}).first, 100 + 100 - 25 - 4);
    EXPECT_EQ(PixelAt(13, 13), 0xFF000000u);
    // The last pixel of the second square, whose exclusive edge is 25.
    EXPECT_EQ(PixelAt(24, 24), 0xFF0000FFu);
    // Additive drawing through overlapping rectangles still adds once.
    rdx_SetBlendMode(kRdxBlendAdd);
    rdx_StretchBitmapRect(0, 0, 0, 0, 1, 1, kW, kH);
    // The pixel already holds blue 0xFF from the draw before, so the sum has to stop at 0xFF;
    // wrapped to eight bits it would be 0xFE.
    EXPECT_EQ(PixelAt(16, 16), 0xFF0000FFu);  // saturated blue, not wrapped
    rdx_SetBlendMode(kRdxBlendTexture);
    // The mode is still the region one, so after the reset the full-screen fill must leave the
    // blue at (24, 24) alone.
    rdx_ResetClipper();
    rdx_FillSolidRect(0, 0, kW, kH);
    EXPECT_EQ(PixelAt(24, 24), 0xFF0000FFu);
    rdx_FreeRectClipper(clipper);
}

TEST_F(RdxRaster, BlendModes) {
    Clear(0xFF404040);
    int tex = MakeTexture(1, 1, {0xFF808080});
    rdx_SetRenderSource(tex);
    struct Case {
        int mode;
        uint32_t expected;
    };
    // Each mode draws into its own column, so it meets the untouched 0x40 background and not the
    // result of the mode before.
    int x = 0;
    // Source 0x80 over destination 0x40: normal replaces it, add gives 0x80 + 0x40 = 0xC0,
    // multiply gives 128 * 64 / 255 = 32 = 0x20, and average gives (128 + 64) / 2 = 96 = 0x60.
    for (const Case& c : {Case{kRdxBlendNormal, 0xFF808080}, Case{kRdxBlendAdd, 0xFFC0C0C0},
                          Case{kRdxBlendMultiply, 0xFF202020}, Case{kRdxBlendAverage, 0xFF606060}}) {
        rdx_SetBlendMode(c.mode);
        rdx_DrawBitmapRect(0, 0, x, 0, 1, 1);
        EXPECT_EQ(PixelAt(x, 0), c.expected) << "mode " << c.mode;
        ++x;
    }
    // Mode 0 lets the texture's own blend bits decide.
    rdx_SetBlendMode(kRdxBlendTexture);
    rdx_ChangeTextureFlags(tex, 0x3000000);
    rdx_DrawBitmapRect(0, 0, x, 0, 1, 1);
    // With these bits the texture adds, so the sum is 0xC0 as in the additive case above.
    EXPECT_EQ(PixelAt(x, 0), 0xFFC0C0C0u);
    // The setter hands back the mode it replaces, here the one set a few lines earlier.
    EXPECT_EQ(rdx_SetBlendMode(kRdxBlendNormal), kRdxBlendTexture);
}

TEST_F(RdxRaster, PalettisedTextureFollowsItsPalette) {
    int tex = rdx_CreateMemoryTexture(2, 1, kRdxFormatIndexed8);
    RdxLockInfo info{};
    auto* p = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
    // Fatal, because the bytes are written through this pointer next.
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(info.bitsPerPixel, 8);
    ASSERT_NE(info.palette, nullptr);
    p[0] = 1;
    p[1] = 2;
    rdx_UnlockTexture(tex);
    // A full 256 entries, so that any 8-bit index has a colour.
    std::vector<uint32_t> palette(256, 0xFF000000);
    palette[1] = 0xFFFF0000;
    palette[2] = 0xFF00FF00;
    EXPECT_EQ(rdx_ChangePalette(tex, palette.data()), 1);
    rdx_SetRenderSource(tex);
    rdx_DrawBitmapRect(0, 0, 0, 0, 2, 1);
    EXPECT_EQ(PixelAt(0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(1, 0), 0xFF00FF00u);
    palette[1] = 0xFF0000FF;
    // The indices in the texture stay as they are. Pixels drawn earlier keep their colour, so the
    // picture has to be drawn again to show the new palette.
    rdx_ChangePalette(tex, palette.data());
    rdx_DrawBitmapRect(0, 0, 0, 0, 2, 1);
    EXPECT_EQ(PixelAt(0, 0), 0xFF0000FFu);
    // A 32-bit texture has no palette to change.
    int plain = rdx_CreateMemoryTexture(1, 1, kRdxFormatArgb32);
    EXPECT_EQ(rdx_ChangePalette(plain, palette.data()), 0);
}

TEST_F(RdxRaster, StretchAndCopyWithinTheBackBuffer) {
    int tex = MakeTexture(2, 1, {0xFF112233, 0xFF445566});
    rdx_SetRenderSource(tex);
    // Doubling both sides makes each source pixel a 2 x 2 block: columns 0 and 1 take the first
    // colour, 2 and 3 the second, and column 4 stays black.
    rdx_StretchBitmapRect(0, 0, 0, 0, 2, 1, 4, 2);
    EXPECT_EQ(PixelAt(1, 1), 0xFF112233u);
    EXPECT_EQ(PixelAt(2, 0), 0xFF445566u);
    EXPECT_EQ(PixelAt(4, 0), 0xFF000000u);
    // The scrolling views move what is already drawn, overlapping.
    rdx_SetRenderSource(kRdxBackBuffer);
    RdxRect part{0, 0, 4, 2};
    // Columns 0 to 3 move to 2 to 5, so 2 and 3 are both read and written. A plain left-to-right
    // copy would overwrite column 3 before reading it, and (5, 1) would come out as 0xFF112233.
    EXPECT_EQ(rdx_Blt(&part, 2, 0), 1);
    EXPECT_EQ(PixelAt(2, 0), 0xFF112233u);
    EXPECT_EQ(PixelAt(5, 1), 0xFF445566u);
}

TEST_F(RdxRaster, PresentCopiesTheRedrawRegionAndGrabsAPng) {
    velmora::test::TempDir dir(true);
    rdx_SetConstantColor(0xFF336699);
    rdx_FillSolidRect(0, 0, kW, kH);
    int clipper = rdx_GetRectClipper();
    rdx_SetActiveClipper(clipper);
    rdx_Set2dClippingMode(kRdxClipRegion);
    rdx_AddClipRect_4i(0, 0, 8, 8);
    // Source and destination are swapped for the copy to the screen, and the returned handles put
    // the old ones back afterwards.
    int src = rdx_SetRenderSource(kRdxBackBuffer);
    int dst = rdx_SetRenderDest(kRdxScreen);
    // The copy follows the active region: the 8 x 8 corner reaches the screen and (9, 9) keeps its
    // black, although the back buffer is filled all over.
    EXPECT_EQ(rdx_Blt_RC(0), 1);
    rdx_SetRenderSource(src);
    rdx_SetRenderDest(dst);
    EXPECT_EQ(rdx_SwapBuffer(2), 1);
    EXPECT_EQ(PixelAt(3, 3, kRdxScreen), 0xFF336699u);
    EXPECT_EQ(PixelAt(9, 9, kRdxScreen), 0xFF000000u);

    ASSERT_EQ(rdx_GrabScreen(2, nullptr), 1);
    // A second grab must take the next number and leave the first file in place.
    ASSERT_EQ(rdx_GrabScreen(2, nullptr), 1);
    // A PNG signature alone is 8 bytes, so a larger file holds more than that.
    EXPECT_TRUE(dir.Read("grabs/velmora0000.png").size() > 8);
    EXPECT_TRUE(dir.Read("grabs/velmora0001.png").size() > 8);
    // The grab is a PNG the library reads back with the same pixels.
    int grab = rdx_LoadMemoryTexture("GRABS\\velmora0000.png", 0);
    // The name was given with a backslash and in upper case, so a handle here also shows that such
    // a path finds the file under grabs/.
    ASSERT_NE(grab, 0);
    EXPECT_EQ(PixelAt(2, 2, grab), 0xFF336699u);
    EXPECT_EQ(PixelAt(20, 20, grab), 0xFF000000u);
    rdx_FreeRectClipper(clipper);
}

TEST_F(RdxRaster, LoadsTgaFilesAndRefusesDamagedOnes) {
    // A 2x1 uncompressed 32-bit TGA, bottom-up.
    std::vector<uint8_t> tga(18, 0);
    // The header fields set here are the image type, the width at 12, the height at 14 and the
    // bits per pixel at 16; sizes are little-endian. The zero descriptor in the last byte means
    // bottom-up.
    tga[2] = 2;
    tga[12] = 2;
    tga[14] = 1;
    tga[16] = 32;
    // The low byte goes first, so 0x80102030 is stored as 30 20 10 80: blue, green, red, alpha.
    for (uint32_t p : {0x80102030u, 0xFF405060u})
        for (int b = 0; b < 4; ++b) tga.push_back(uint8_t(p >> (8 * b)));
    int tex = rdx_LoadTextureFromMem(tga.data(), int(tga.size()), kRdxFlagAlpha);
    ASSERT_NE(tex, 0);
    RdxTextureInfo info{};
    ASSERT_EQ(rdx_GetTextureInfo(tex, &info), 1);
    EXPECT_EQ(info.width, 2);
    EXPECT_EQ(info.height, 1);
    EXPECT_EQ(info.handle, tex);
    EXPECT_EQ(PixelAt(0, 0, tex), 0x80102030u);
    // Cut short, and with an impossible size: refused, nothing read past the end.
    std::vector<uint8_t> cut(tga.begin(), tga.end() - 3);
    EXPECT_EQ(rdx_LoadTextureFromMem(cut.data(), int(cut.size()), 0), 0);
    std::vector<uint8_t> huge = tga;
    // The high byte of the width: 0xFF02 is 65282 pixels, with two stored.
    huge[13] = 0xFF;
    EXPECT_EQ(rdx_LoadTextureFromMem(huge.data(), int(huge.size()), 0), 0);
    // A valid signature, then three bytes, too few even for a chunk length.
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0};
    EXPECT_EQ(rdx_LoadTextureFromMem(png.data(), int(png.size()), 0), 0);
    EXPECT_EQ(rdx_LoadMemoryTexture("no/such/file.tga", 0), 0);
}

namespace {

// A PNG: length, type, data and the CRC over type and data.
void AppendPngChunk(std::vector<uint8_t>& png, const char* type, const std::vector<uint8_t>& data) {
    // PNG numbers are big-endian, so the top byte is pushed first.
    auto u32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) png.push_back(uint8_t(v >> s));
    };
    u32(uint32_t(data.size()));
    // Marks where the type begins, because the checksum leaves out the length field before it.
    const size_t start = png.size();
    // Copies exactly four characters, so the type must have at least that many.
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < png.size(); ++i) {
        crc ^= png[i];
        // One bit of the reflected CRC-32 per round. The mask 0 - (crc & 1) is all ones when the
        // low bit is set and zero otherwise, so the polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    u32(~crc);
}

// On Linux the value is in kilobytes. It is a high-water mark that does not fall when memory is
// freed, so the difference of two readings shows growth beyond the earlier peak.
long PeakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

TEST_F(RdxRaster, LoadsUncompressedBitmapsAndRefusesDamagedOnes) {
    // 3 x 2 pictures: rows padded to four bytes, stored bottom-up or top-down.
    const std::vector<uint32_t> pixels = {0xFF102030u, 0xFF405060u, 0xFF708090u,
                                          0xFFA0B0C0u, 0xFF102030u, 0xFFFFFFFFu};
    struct Case {
        int bits;
        bool topDown;
    };
    for (const Case c : {Case{8, false}, Case{24, false}, Case{32, false}, Case{24, true}}) {
        SCOPED_TRACE(std::to_string(c.bits) + (c.topDown ? " top-down" : " bottom-up"));
        const std::vector<uint8_t> bmp = test::BmpBytes(3, 2, c.bits, pixels, c.topDown);
        const int tex = rdx_LoadTextureFromMem(bmp.data(), int(bmp.size()), 0);
        ASSERT_NE(tex, 0);
        RdxTextureInfo info{};
        ASSERT_EQ(rdx_GetTextureInfo(tex, &info), 1);
        EXPECT_EQ(info.width, 3);
        EXPECT_EQ(info.height, 2);
        // A palette picture stays at 8 bits; 24-bit files are widened to 32.
        EXPECT_EQ(info.bitsPerPixel, c.bits == 8 ? 8 : 32);
        // Drawn onto the screen, so the palette picture shows its colours too.
        Clear(0xFF000000);
        rdx_SetRenderSource(tex);
        rdx_DrawBitmapRect(0, 0, 0, 0, 3, 2);
        // The expected pixels run from the top row down for both storage orders, so a missed flip
        // would show here.
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x) EXPECT_EQ(PixelAt(x, y), pixels[size_t(y * 3 + x)]) << x << "," << y;
        rdx_FreeTexture(tex);
    }
    // Damaged: cut short, sizes beyond any file, a bad bit depth, run-length
    // compression, a palette running into the pixels.
    const std::vector<uint8_t> good = test::BmpBytes(3, 2, 24, pixels);
    // Returns a copy of the good file with some header bytes replaced; at plus the number of bytes
    // must stay inside the file. The offsets used below are pixel start 10, header size 14, width
    // 18, height 22, bit depth 28 and compression 30.
    auto with = [&](size_t at, std::vector<uint8_t> bytes) {
        std::vector<uint8_t> b = good;
        std::copy(bytes.begin(), bytes.end(), b.begin() + long(at));
        return b;
    };
    std::vector<uint8_t> eight = test::BmpBytes(3, 2, 8, pixels);
    eight[46] = 0x30; // 48 colours promised, 5 stored
    // The heights include 0x80000000, the lowest 32-bit signed value, which cannot be negated for
    // a top-down picture. Another is 0x4000 = 16384 rows: at 12 bytes a row that asks for 196608
    // bytes where 24 are stored.
    const std::vector<std::vector<uint8_t>> damaged = {
        std::vector<uint8_t>(good.begin(), good.end() - 1),
        std::vector<uint8_t>(good.begin(), good.begin() + 30),
        with(18, {0xFF, 0xFF, 0xFF, 0x7F}),
        with(22, {0x00, 0x00, 0x00, 0x80}),
        with(22, {0x00, 0x40, 0x00, 0x00}),
        with(18, {0x00, 0x00, 0x00, 0x00}),
        with(28, {16, 0}),
        with(30, {1, 0, 0, 0}),
        with(10, {0xFF, 0xFF, 0xFF, 0xFF}),
        with(14, {0xFF, 0xFF, 0, 0}),
        eight,
    };
    const long before = PeakResidentKb();
    for (size_t i = 0; i < damaged.size(); ++i)
        EXPECT_EQ(rdx_LoadTextureFromMem(damaged[i].data(), int(damaged[i].size()), 0), 0) << "case " << i;
    // The refusals must also be cheap: making a picture of the claimed size first would push the
    // peak past 64 MB.
    EXPECT_LT(PeakResidentKb() - before, 64 * 1024);
}

TEST_F(RdxRaster, PicturesLargerThanTheirFileAreRefusedBeforeTheyAreMade) {
    // Headers of 16384 x 16384 pictures (a gigabyte each) with nothing
    // behind them: an uncompressed and a run-length TGA, and a PNG whose
    // picture data is an empty stream.
    std::vector<uint8_t> tga(18, 0);
    // 0x40 in the high bytes gives 0x4000 = 16384 for both sides; at 4 bytes a pixel that is 1 GB.
    tga[2] = 2, tga[13] = 0x40, tga[15] = 0x40, tga[16] = 32;
    std::vector<uint8_t> rle = tga;
    rle[2] = 10;
    // One run packet: 0xFF stands for 0x7F + 1 = 128 pixels of a single colour, far fewer than the
    // header claims.
    rle.insert(rle.end(), {0xFF, 1, 2, 3, 4});
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendPngChunk(png, "IHDR", {0, 0, 0x40, 0, 0, 0, 0x40, 0, 8, 6, 0, 0, 0});
    // A complete zlib stream that unpacks to nothing. The chunk checksums are right, so the PNG
    // has to be refused for its missing pixels and not for a broken chunk.
    AppendPngChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    AppendPngChunk(png, "IEND", {});
    const long before = PeakResidentKb();
    for (const auto* file : {&tga, &rle, &png})
        EXPECT_EQ(rdx_LoadTextureFromMem(file->data(), int(file->size()), 0), 0);
    // 256 MB is a quarter of what one of these pictures would take.
    EXPECT_LT(PeakResidentKb() - before, 256 * 1024);
}

TEST_F(RdxRaster, TexturesComeFromTheArchiveFirst) {
    struct Archive {
        // Returns 1 with a buffer the caller must release through Free, or 0 for a name it does
        // not hold. The user pointer is the one stored in the RdxFileSource, here the TGA bytes.
        static int Read(void* user, const char* name, void** data, size_t* size) {
            auto* bytes = static_cast<std::vector<uint8_t>*>(user);
            // The match is exact, so the name has to arrive with its backslash and case as the
            // test gave it.
            if (std::strcmp(name, "textures\\one.tga") != 0) return 0;
            *data = std::malloc(bytes->size());
            std::memcpy(*data, bytes->data(), bytes->size());
            *size = bytes->size();
            return 1;
        }
        // Pairs with the malloc in Read, so the side that allocated the buffer also releases it.
        static void Free(void*, void* data) { std::free(data); }
    };
    std::vector<uint8_t> tga(18, 0);
    tga[2] = 2, tga[12] = 1, tga[14] = 1, tga[16] = 24;
    for (uint8_t c : {0x30, 0x20, 0x10}) tga.push_back(c);
    RdxFileSource source{&tga, &Archive::Read, &Archive::Free};
    EXPECT_EQ(rdx_SetArchive(&source), nullptr);
    int tex = rdx_LoadMemoryTexture("textures\\one.tga", 0);
    ASSERT_NE(tex, 0);
    // The three bytes are blue, green, red; a 24-bit file has no alpha, so it is read as opaque.
    EXPECT_EQ(PixelAt(0, 0, tex), 0xFF102030u);
    // Detaches the source before it goes out of scope, since TearDown still calls the library
    // after this body ends. The old pointer comes back.
    EXPECT_EQ(rdx_SetArchive(nullptr), &source);
}
