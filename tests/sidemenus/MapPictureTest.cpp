// The mission map's picture on the null video: the excerpt kept on the
// chart, the chart browned like old paper, only the pieces held shown, the
// marker on the target, and a picture with nothing shown, never a read
// outside, when the chart or the piece is missing.

#include "sidemenus/MapPicture.h"
#include "2DLib/ResourceTable.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/TgaFile.h"
#include "world/Letter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmora {
namespace {

// Colours are 32-bit values with alpha in the top byte, so 0 is a fully transparent pixel and
// differs from opaque black, 0xFF000000. The tests for shown and hidden pieces rest on that
// difference.
constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kGrey = 0xFF808080;
constexpr uint32_t kMarkerColour = 0xFF00FF00;
// What white and mid grey become on the aged chart. Grey has 128 in each channel and turns into
// red 224, green 128, blue 32.
constexpr uint32_t kAgedWhite = 0xFFFFFF7F, kAgedGrey = 0xFFE08020;
// Side of one map piece. The picture is three pieces wide and three high, so 192 x 192 here, and
// an excerpt reaches 96 pixels to each side of its target before it is moved to stay on the chart.
constexpr int kSide = 64;

// Eight 6 x 6 frames side by side (seven for the short sheet).
std::string MarkerSection(int frames) {
    std::string s = "[TEX30033]\nTextureFile = marker.tga\nUseAlpha = TRUE\nCount = " + std::to_string(frames) + "\n";
    // Frame f starts at column 6 * f, so the eighth begins at 42 and ends at 48, the full width of
    // marker.tga.
    for (int f = 0; f < frames; ++f)
        s += "OffsetNSize" + std::to_string(f) + " = " + std::to_string(6 * f) + " 0 6 6\n";
    return s;
}

// Gives each test a white chart, a transparent piece sheet and a marker in one flat colour. With
// these, a pixel of the picture tells by its colour whether it came from the chart, the marker or
// nowhere. The textures are not loaded in SetUp; a test picks them with LoadTextures.
class MapPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        // The piece is wholly transparent, so it gives the picture its size without covering the
        // chart beneath it.
        test::WriteTga(dir.File("clear.tga"), kSide, kSide, 0x00000000);
        test::WriteTga(dir.File("marker.tga"), 48, 6, kMarkerColour);
        dir.Write("map.ini", "[TEX21004]\nTextureFile = clear.tga\nUseAlpha = TRUE\nCount = 1\nOffsetNSize0 = 0 0 64 64\n" +
                                 MarkerSection(8));
        dir.Write("short.ini", MarkerSection(7));
        chart = MakeChart(2400, 1800);
    }
    void TearDown() override {
        // CreateMapPicture hands a new texture to its caller. Picture notes each handle, and they
        // are freed here together with the chart.
        for (int t : pictures) rdx_FreeMemoryTexture(t);
        rdx_FreeMemoryTexture(chart);
        resources.Clear();
    }

    // A white chart with a black pixel and a grey one where the excerpt
    // around (100, 1700) begins.
    static int MakeChart(int w, int h) {
        // The chart is an 8-bit texture, so its colours go into the palette and the pixels hold
        // the indices 1 to 3.
        const int t = rdx_CreateMemoryTexture(w, h, kRdxFormatIndexed8);
        RdxLockInfo info{};
        auto* pixels = static_cast<uint8_t*>(rdx_LockTexture(t, &info, kRdxLockWrite));
        if (!pixels || !info.palette) return t;
        info.palette[1] = kWhite;
        info.palette[2] = kBlack;
        info.palette[3] = kGrey;
        // Filled row by row, since the pitch may be larger than the width.
        for (int y = 0; y < h; ++y) std::memset(pixels + size_t(y) * size_t(info.pitch), 1, size_t(w));
        // For the target (100, 1700) the excerpt would start at (4, 1604) and is pushed to (68,
        // 1543). The two odd pixels mark that corner, so a shift by one pixel shows up. The test
        // of the size keeps the writes inside a small chart.
        if (w > 69 && h > 1543) {
            pixels[size_t(1543) * size_t(info.pitch) + 68] = 2;
            pixels[size_t(1543) * size_t(info.pitch) + 69] = 3;
        }
        rdx_UnlockTexture(t);
        return t;
    }
    // A texture switched off is skipped and counts as a success, so the result is false just when
    // a wanted one fails to load.
    bool LoadTextures(const char* file, bool piece = true, bool marker = true) {
        return (!piece || resources.LoadTexture(file, kMapPieceTexture)) &&
               (!marker || resources.LoadTexture(file, kMapMarkerTexture));
    }
    // A negative withChart stands for the fixture's chart. Zero cannot serve as the default,
    // because a test passes it to mean no chart at all.
    int Picture(uint16_t mask, uint16_t x = 100, uint16_t y = 1700, int withChart = -1) {
        const CLetter letter = CLetter::OfWords(BRIEFSINN_MISSIONSKARTE, 0, 0, mask, x, y);
        const int t = CreateMapPicture(letter, withChart < 0 ? chart : withChart, resources);
        pictures.push_back(t);
        return t;
    }
    // Every pixel of a 32-bit picture, row by row.
    static std::vector<uint32_t> Pixels(int t, int* w = nullptr, int* h = nullptr) {
        // A failed lock or a depth other than 32 bits yields an empty vector, so tests that index
        // into the result should check its size or the picture's size first.
        RdxLockInfo info{};
        const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(t, &info, kRdxLockRead));
        std::vector<uint32_t> out;
        if (base && info.bitsPerPixel == 32)
            for (int y = 0; y < info.height; ++y)
                for (int x = 0; x < info.width; ++x) {
                    uint32_t v;
                    // Copied with memcpy, which is allowed at any alignment of the byte pointer.
                    std::memcpy(&v, base + size_t(y) * size_t(info.pitch) + size_t(x) * 4, 4);
                    out.push_back(v);
                }
        rdx_UnlockTexture(t);
        if (w) *w = info.width;
        if (h) *h = info.height;
        return out;
    }

    test::TempDir dir{true};
    CResourceTable resources;
    int chart = 0;
    std::vector<int> pictures;
};

// The excerpt is 192 x 192 and must lie within columns 68 to 2332 and rows 66 to 1735. (ox, oy) is
// the target seen from its corner. For x = 2300 the start 2204 would run to 2396, so it moves back
// to 2140 and ox is 160; for y = 10 the start rises from -86 to 66, which leaves the target above
// the excerpt with oy = -56.
TEST(MapExcerpt, KeptOnTheChartWithTheTargetInIt) {
    struct Case {
        int x, y;
        int left, top, ox, oy;
    } cases[] = {
        {100, 900, 68, 804, 32, 96},      // 100 - 96 = 4 is left of 68
        {1000, 1700, 904, 1543, 96, 157}, // 1604 + 192 = 1796 runs past 1735
        {1000, 900, 904, 804, 96, 96},    // well inside
        {2300, 10, 2140, 66, 160, -56},   // the right and top edges
    };
    for (const Case& c : cases) {
        const MapExcerpt e = PlaceMapExcerpt(c.x, c.y, kSide, kSide);
        EXPECT_EQ(e.left, c.left) << c.x;
        EXPECT_EQ(e.top, c.top) << c.y;
        EXPECT_EQ(e.ox, c.ox) << c.x;
        EXPECT_EQ(e.oy, c.oy) << c.y;
    }
}

// The colour is changed channel by channel and the alpha byte is passed through. The curve must
// keep 0 at 0, so black stays black, and must be held at 255, since a larger value would spill
// into the next channel.
TEST(MapExcerpt, TheChartIsBrownedLikeOldPaper) {
    EXPECT_EQ(AgedPaperColour(kWhite), kAgedWhite) << "white becomes red 255, green 255, blue 127";
    EXPECT_EQ(AgedPaperColour(kBlack), kBlack);
    EXPECT_EQ(AgedPaperColour(kGrey), kAgedGrey);
    EXPECT_EQ(AgedPaperColour(0x12FFFFFF) >> 24, 0x12u) << "the top byte stays";
    EXPECT_EQ(AgedPaperCurve(0), 0);
    EXPECT_EQ(AgedPaperCurve(255), 255) << "clamped";
}

TEST_F(MapPictureTest, ThePiecesHeldShowTheChartAndTheMarker) {
    ASSERT_TRUE(LoadTextures("map.ini"));
    // 511 sets the nine bits of the nine pieces. The bits above them must make no difference, so
    // both masks give the same picture.
    for (uint16_t mask : {uint16_t{511}, uint16_t{0xFFFF}}) {
        int w = 0, h = 0;
        const std::vector<uint32_t> px = Pixels(Picture(mask), &w, &h);
        ASSERT_EQ(w, 3 * kSide);
        ASSERT_EQ(h, 3 * kSide);
        auto at = [&](int x, int y) { return px[size_t(y) * size_t(w) + size_t(x)]; };
        EXPECT_EQ(at(0, 0), kBlack) << "the excerpt starts at chart (68, 1543)";
        EXPECT_EQ(at(1, 0), kAgedGrey);
        EXPECT_EQ(at(100, 100), kAgedWhite);
        EXPECT_EQ(at(191, 191), kAgedWhite);
        // The marker's centre lies over the target: 32 from the left, 157 down.
        EXPECT_EQ(at(32, 157), kMarkerColour);
        // The target lies at (100 - 68, 1700 - 1543) = (32, 157). A 6 x 6 frame centred there
        // covers columns 29 to 34 and rows 154 to 159, so columns 28 and 35 are the first ones
        // free of it.
        EXPECT_EQ(at(29, 154), kMarkerColour);
        EXPECT_EQ(at(28, 157), kAgedWhite);
        EXPECT_EQ(at(35, 157), kAgedWhite);
    }
}

TEST_F(MapPictureTest, OnlyThePiecesHeldAreShown) {
    ASSERT_TRUE(LoadTextures("map.ini"));
    struct Case {
        uint16_t mask;
        // Bit 6 is the left piece of the bottom row, rows 128 to 191, and so holds the marker at
        // (32, 157). Without that piece the marker must vanish along with the chart.
        const char* what;
    } cases[] = {{0, "none held: a transparent picture"},
                 {1u << 4, "the middle piece only"},
                 {511 & ~(1u << 6), "all but the piece with the marker"},
                 {0xFE00, "bits 9..15 count for nothing"}};
    for (const Case& c : cases) {
        const std::vector<uint32_t> px = Pixels(Picture(c.mask));
        ASSERT_EQ(px.size(), size_t(9 * kSide * kSide));
        for (int bit = 0; bit < 9; ++bit) {
            // Bits run row by row from the top left: bit 4 gives column 1 and row 1, the middle.
            const int left = bit % 3 * kSide, top = bit / 3 * kSide;
            bool allClear = true, noneClear = true;
            for (int y = top; y < top + kSide; ++y)
                for (int x = left; x < left + kSide; ++x) {
                    // Two flags are kept because a piece must be wholly shown or wholly clear; one
                    // stray pixel breaks either claim. Shown pixels cannot be 0, as the chart's
                    // colours are opaque.
                    const bool clear = px[size_t(y) * 3 * kSide + size_t(x)] == 0;
                    allClear &= clear;
                    noneClear &= !clear;
                }
            const bool held = (c.mask >> bit) & 1;
            EXPECT_TRUE(held ? noneClear : allClear) << c.what << ", piece " << bit;
        }
    }
}

TEST_F(MapPictureTest, WithoutAChartOrAPieceNothingIsShownAndNothingReadOutside) {
    ASSERT_TRUE(LoadTextures("map.ini"));
    // The excerpt can reach column 2331 and row 1734, so a chart needs at least 2332 x 1735
    // pixels. These two each miss that by a single column or row.
    const int small = MakeChart(2331, 1735);
    const int shortChart = MakeChart(2332, 1734);
    struct Case {
        int chart;
        const char* what;
    } cases[] = {{small, "a chart too narrow"}, {shortChart, "a chart too low"}, {0, "no chart"}};
    for (const Case& c : cases) {
        // x = 0xFFFF pushes the excerpt to the right edge, and both values of y push it to the
        // bottom, where a missing column or row would be read if the size were not checked first.
        for (uint16_t y : {uint16_t{1700}, uint16_t{0xFFFF}}) {
            int w = 0, h = 0;
            const std::vector<uint32_t> px = Pixels(Picture(511, 0xFFFF, y, c.chart), &w, &h);
            EXPECT_EQ(w, 3 * kSide) << c.what;
            for (uint32_t v : px) ASSERT_EQ(v, 0u) << c.what;
        }
    }
    // Picture does not own the chart it is given, so these two are freed by hand.
    rdx_FreeMemoryTexture(small);
    rdx_FreeMemoryTexture(shortChart);

    // No piece: the picture keeps a size, and shows nothing.
    resources.Clear();
    // Just the marker is loaded again, so the missing piece alone decides the outcome. With no
    // piece to measure, the side falls back to kMapPieceFallbackSide.
    ASSERT_TRUE(LoadTextures("map.ini", false, true));
    int w = 0, h = 0;
    const std::vector<uint32_t> px = Pixels(Picture(511), &w, &h);
    EXPECT_EQ(w, 3 * kMapPieceFallbackSide);
    EXPECT_EQ(h, 3 * kMapPieceFallbackSide);
    for (uint32_t v : px) ASSERT_EQ(v, 0u);
}

// A sheet with too few frames costs the marker and nothing else: at its centre, (32, 157), the
// aged chart shows through.
TEST_F(MapPictureTest, ASheetOfFewerThanEightFramesDrawsNoMarker) {
    ASSERT_TRUE(LoadTextures("map.ini", true, false));
    ASSERT_TRUE(resources.LoadTexture("short.ini", kMapMarkerTexture));
    const std::vector<uint32_t> px = Pixels(Picture(511));
    EXPECT_EQ(px[size_t(157) * 3 * kSide + 32], kAgedWhite);
}

TEST_F(MapPictureTest, EachCallGivesItsOwnPictureAndLeavesTheDrawingStateAsItWas) {
    ASSERT_TRUE(LoadTextures("map.ini"));
    // The setters return the value they replace. Setting the same values again after the two
    // pictures therefore tells whether CreateMapPicture put back the target, the colour and the
    // clipping mode.
    rdx_SetRenderDest(kRdxBackBuffer);
    const uint32_t colour = 0xFF336699;
    rdx_SetConstantColor(colour);
    rdx_Set2dClippingMode(kRdxClipRect);
    const int first = Picture(511);
    const int second = Picture(511);
    EXPECT_NE(first, 0);
    // Two handles with equal pixels: the picture is built anew on each call, not shared, so
    // freeing one leaves the other usable.
    EXPECT_NE(first, second);
    EXPECT_EQ(Pixels(first), Pixels(second));
    EXPECT_EQ(rdx_SetRenderDest(kRdxBackBuffer), kRdxBackBuffer);
    EXPECT_EQ(rdx_SetConstantColor(colour), colour);
    EXPECT_EQ(rdx_Set2dClippingMode(kRdxClipRect), kRdxClipRect);
}

} // namespace
} // namespace velmora
