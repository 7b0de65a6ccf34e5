#pragma once
// The shape of the town view's tiles, with nothing of the screens in it, so
// that the data generator draws the detect bitmap and the sample tile from
// the very rule the view picks with.
//
// The map is a staggered diamond grid: odd rows sit half a tile right of the
// even ones, and an even row with the odd row below it is a row pair of
// TileH + 1 pixels. The detect bitmap covers one cell of TileW x (TileH + 1)
// pixels, the cell of an even tile, and says for every pixel whether it is
// that tile's or which neighbour's it is.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// Directions between neighbour tiles, in 1/256 of a turn clockwise from up.
inline constexpr uint8_t kDirUp = 0;
inline constexpr uint8_t kDirUpRight = 32;
inline constexpr uint8_t kDirRight = 64;
inline constexpr uint8_t kDirDownRight = 96;
inline constexpr uint8_t kDirDown = 128;
inline constexpr uint8_t kDirDownLeft = 160;
inline constexpr uint8_t kDirLeft = 192;
inline constexpr uint8_t kDirUpLeft = 224;

// A detect value above this means the cell's own tile; every other value is
// the direction of the neighbour the pixel belongs to.
inline constexpr uint8_t kDetectOwnAbove = 224;
inline constexpr uint8_t kDetectOwnTile = 255;

// "TileSize" (TileW, TileH) and "DownVector" (x, y) of the iso script.
struct TileShape {
    int32_t tileW = 0, tileH = 0;
    int32_t downX = 0, downY = 0;
};

// Tiles 34 pixels wide and row pairs 22 high: the scale that the figures'
// distances and speeds and the sea battles' grid are made for, so every
// picture of the town view is drawn to it.
inline constexpr TileShape kStandardTileShape{34, 21, 17, 11};

// A shape the grid can work with: a diamond whose anchor lies inside its
// cell, so that every neighbour is at least one pixel away.
constexpr bool IsUsableTileShape(const TileShape& s) {
    return s.tileW > 0 && s.tileH > 0 && s.tileW <= 1024 && s.tileH <= 1024 && s.downX > 0 && s.downX < s.tileW &&
           s.downY > 0 && s.downY <= s.tileH;
}

// The detect value of cell pixel (x, y), measured from the cell's top-left
// corner; x from -1 and y from -1 (the bitmap's margin). The even tile's
// anchor is at (downX, tileH - downY); its four diagonal neighbours have
// theirs on the cell's corners one pixel above the cell and on its last row.
// A pixel belongs to the tile whose diamond it lies in; the edge itself goes
// to the cell's own tile.
constexpr uint8_t DetectValueAt(const TileShape& s, int x, int y) {
    const int ax = s.downX, ay = s.tileH - s.downY;
    const int dx = x - ax, dy = y - ay;
    const bool left = dx < 0, up = dy < 0;
    const int64_t hx = left ? ax : s.tileW - ax;
    const int64_t hy = up ? ay + 1 : s.tileH - ay;
    const int64_t adx = left ? -dx : dx, ady = up ? -dy : dy;
    if (adx * hy + ady * hx <= hx * hy) return kDetectOwnTile;
    if (up) return left ? kDirUpLeft : kDirUpRight;
    return left ? kDirDownLeft : kDirDownRight;
}

// The detect bitmap: TileW + 1 pixels wide and TileH + 2 rows high, the
// value of cell pixel (x, y) at column x + 1 of row y + 1; rows top first.
inline std::vector<uint8_t> MakeDetectBitmap(const TileShape& s) {
    std::vector<uint8_t> out;
    if (!IsUsableTileShape(s)) return out;
    out.reserve(std::size_t(s.tileW + 1) * std::size_t(s.tileH + 2));
    for (int y = -1; y <= s.tileH; ++y)
        for (int x = -1; x < s.tileW; ++x) out.push_back(DetectValueAt(s, x, y));
    return out;
}

// One step from (col, row) towards a neighbour; the column shift of a
// diagonal step depends on the parity of the row stepped from. Other
// directions do not move. Negative results wrap, as unsigned values do.
constexpr void StepTileCoords(uint32_t& col, uint32_t& row, uint8_t dir) {
    const uint32_t odd = row & 1u;
    switch (dir) {
    case kDirUp: row -= 2; break;
    case kDirDown: row += 2; break;
    case kDirRight: col += 1; break;
    case kDirLeft: col -= 1; break;
    case kDirUpRight: col += odd; row -= 1; break;
    case kDirDownRight: col += odd; row += 1; break;
    case kDirDownLeft: col -= 1u - odd; row += 1; break;
    case kDirUpLeft: col -= 1u - odd; row -= 1; break;
    default: break;
    }
}

// The world pixel of a tile's anchor.
struct TilePixel {
    int32_t x = 0, y = 0;
    friend bool operator==(const TilePixel&, const TilePixel&) = default;
};
// Rows above the map (negative) belong to the row pairs above it.
constexpr int32_t RowPair(int32_t row) { return row >> 1; }
constexpr TilePixel TileAnchor(const TileShape& s, int32_t col, int32_t row) {
    const int32_t pairTop = (s.tileH + 1) * RowPair(row);
    if (row & 1) return {(col + 1) * s.tileW, pairTop + s.tileH};
    return {col * s.tileW + s.downX, pairTop + s.tileH - s.downY};
}

// The tile whose diamond holds world pixel (x, y), by the same rule as the
// detect bitmap; pixels off the map give the tiles that would lie there.
struct TileIndex {
    int32_t col = 0, row = 0;
    friend bool operator==(const TileIndex&, const TileIndex&) = default;
};
constexpr TileIndex TileUnder(const TileShape& s, int32_t x, int32_t y) {
    const int32_t pairHeight = s.tileH + 1;
    const auto floorDiv = [](int32_t a, int32_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); };
    const int32_t pair = floorDiv(y, pairHeight), col = floorDiv(x, s.tileW);
    const uint8_t d = DetectValueAt(s, x - col * s.tileW, y - pair * pairHeight);
    uint32_t c = uint32_t(col), r = uint32_t(2 * pair);
    if (d <= kDetectOwnAbove) StepTileCoords(c, r, d);
    return {int32_t(c), int32_t(r)};
}

} // namespace velmora
