// The tile shape rule and the pictures the data set makes from it.
#include "world/TileGeometry.h"

#include "kit/GraphicsLibrary.h"
#include "platform/base/FilePath.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Tries the tile rule on several tile sizes beside the standard one. DetectValueAt tells for a
// pixel of a tile's cell whether it is the tile's own or which neighbour it belongs to, and
// StepTileCoords moves a column and row to a neighbour. The last test holds the pictures on disk
// against the same rule, so the two cannot drift apart unnoticed.
const TileShape kShapes[] = {kStandardTileShape, {32, 15, 16, 8}, {64, 31, 32, 16}, {20, 9, 6, 5}, {9, 4, 4, 2}};

TEST(TileGeometry, TheOwnTileIsADiamondFillingHalfTheCellAndTheCornersAreTheNeighbours) {
    for (const TileShape& s : kShapes) {
        int own = 0;
        for (int y = 0; y <= s.tileH; ++y)
            for (int x = 0; x < s.tileW; ++x) own += DetectValueAt(s, x, y) > kDetectOwnAbove;
        // Rows run from 0 to tileH inclusive, hence the + 1. A 32 x 15 tile has 32 * 16 / 2 = 256
        // pixels of its own, give or take 47 along the edges.
        const int half = s.tileW * (s.tileH + 1) / 2;
        EXPECT_NEAR(own, half, s.tileW + s.tileH) << s.tileW << "x" << s.tileH;
        // The anchor is the tile's own; each corner of the cell is a neighbour's.
        EXPECT_EQ(DetectValueAt(s, s.downX, s.tileH - s.downY), kDetectOwnTile);
        EXPECT_EQ(DetectValueAt(s, 0, 0), kDirUpLeft);
        EXPECT_EQ(DetectValueAt(s, s.tileW - 1, 0), kDirUpRight);
        EXPECT_EQ(DetectValueAt(s, 0, s.tileH), kDirDownLeft);
        EXPECT_EQ(DetectValueAt(s, s.tileW - 1, s.tileH), kDirDownRight);
        // The bitmap is one column and one row larger than the area scanned above: 33 * 17 = 561
        // bytes for a 32 x 15 tile.
        EXPECT_EQ(MakeDetectBitmap(s).size(), size_t(s.tileW + 1) * size_t(s.tileH + 2));
    }
    EXPECT_TRUE(MakeDetectBitmap(TileShape{0, 21, 17, 11}).empty());
    // A down step as wide as the tile itself leaves no diamond, so there is no bitmap, just as for
    // a width of 0.
    EXPECT_TRUE(MakeDetectBitmap(TileShape{34, 21, 34, 11}).empty());
}

TEST(TileGeometry, StepsFollowTheRowParity) {
    struct Case {
        uint32_t col, row;
        uint8_t dir;
        uint32_t toCol, toRow;
    };
    // Odd rows lie half a tile to the right, so up-right from 5,4 keeps the column while from 5,3
    // it goes to 6,2. Direction 17 is no step, and leaving the map at 0,0 wraps around instead of
    // clamping.
    const Case cases[] = {
        {5, 4, kDirUp, 5, 2},         {5, 4, kDirDown, 5, 6},       {5, 4, kDirRight, 6, 4},
        {5, 4, kDirLeft, 4, 4},       {5, 4, kDirUpRight, 5, 3},    {5, 3, kDirUpRight, 6, 2},
        {5, 4, kDirDownRight, 5, 5},  {5, 3, kDirDownRight, 6, 4},  {5, 4, kDirDownLeft, 4, 5},
        {5, 3, kDirDownLeft, 5, 4},   {5, 4, kDirUpLeft, 4, 3},     {5, 3, kDirUpLeft, 5, 2},
        {5, 4, 17, 5, 4},             {0, 0, kDirUpLeft, 0xFFFFFFFF, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        uint32_t col = c.col, row = c.row;
        StepTileCoords(col, row, c.dir);
        EXPECT_EQ(col, c.toCol) << c.col << "," << c.row << " dir " << int(c.dir);
        EXPECT_EQ(row, c.toRow) << c.col << "," << c.row << " dir " << int(c.dir);
    }
}

// The data set's detect bitmap and sample tile are the rule's, byte for byte.
TEST(TileGeometry, TheDataSetsPicturesComeFromTheRule) {
    const TileShape& s = kStandardTileShape;
    std::vector<unsigned char> tga;
    ASSERT_TRUE(ReadWholeFile(std::string(VELMORA_DATA_DIR) + "/iso/detect.tga", tga));
    // The 18 byte header and a palette of 256 three-byte colours come before the pixels, which
    // take one byte each.
    const size_t pixels = 18 + 256 * 3;
    ASSERT_EQ(tga.size(), pixels + size_t(s.tileW + 1) * size_t(s.tileH + 2));
    EXPECT_EQ(std::vector<uint8_t>(tga.begin() + long(pixels), tga.end()), MakeDetectBitmap(s));

    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    const std::string sample = std::string(VELMORA_DATA_DIR) + "/iso/sampletile.png";
    const int tex = rdx_LoadTexture(sample.c_str(), 0);
    ASSERT_NE(tex, 0);
    for (int y = 0; y <= s.tileH; ++y)
        for (int x = 0; x < s.tileW; ++x) {
            // Magenta marks the pixels that are not the tile's own; the mask drops alpha from the
            // comparison.
            const bool key = (test::PixelAt(x, y, tex) & 0xFFFFFF) == 0xFF00FF;
            ASSERT_EQ(key, DetectValueAt(s, x, y) <= kDetectOwnAbove) << x << "," << y;
        }
    rdx_FreeMemoryTexture(tex);
}

} // namespace
} // namespace velmora
