#pragma once
// The town view's art: one town palette for every object texture, and a
// painter of the isometric tile (a diamond 34 pixels wide in rows 11 pixels
// apart, row pairs 22 high) lit from the upper left.
//
// Palette: entry 0 is the colour key (magenta, never drawn); the materials
// keep ramps from dark to light; entries 224..255 are the colours that snow
// whitens (the game raises them towards white by the winter level), so the
// ground paints its lit faces with them.

#include "Image.h"
#include "world/TileGeometry.h"

#include <cstdint>

namespace datagen {

// The tile of "./scripts/iso.ini": TileSize 34 21, DownVector 17 11. A tile
// picture is 34 x 22: the diamond of one row pair, so diamonds one row and
// half a tile apart meet without a gap.
inline constexpr int kIsoTileW = velmora::kStandardTileShape.tileW;
inline constexpr int kIsoTileH = velmora::kStandardTileShape.tileH;
inline constexpr int kIsoRowPair = kIsoTileH + 1;
inline constexpr int kIsoDownX = velmora::kStandardTileShape.downX;
inline constexpr int kIsoDownY = velmora::kStandardTileShape.downY;

inline constexpr uint8_t kTownKeyIndex = 0;
inline constexpr uint32_t kTownColourKey = 0xFF00FF;

struct Ramp {
    uint8_t first, count;
};
// The buildings' fired clay: brick walls and red roof tiles.
inline constexpr Ramp kRampBrick{1, 8};
inline constexpr Ramp kRampRoofTile{9, 7};
inline constexpr Ramp kRampGrass{16, 32};
inline constexpr Ramp kRampEarth{48, 32};
inline constexpr Ramp kRampSand{80, 32};
inline constexpr Ramp kRampMud{112, 16};
inline constexpr Ramp kRampWater{128, 40};
inline constexpr Ramp kRampFoam{168, 8};
inline constexpr Ramp kRampStone{176, 24};
inline constexpr Ramp kRampSnow{200, 8};
inline constexpr Ramp kRampWood{208, 16};
// The colours that whiten in winter.
inline constexpr Ramp kRampSnowShade{224, 6};
inline constexpr Ramp kRampSnowGrass{230, 10};
inline constexpr Ramp kRampSnowLight{240, 7};
inline constexpr Ramp kRampSnowEarth{247, 9};

const Palette& TownPalette();
// A grey ramp: entry i is grey i, for the alpha masks ("fogmaps/").
const Palette& MaskPalette();

// The index at t (0 dark .. 1 light) of a ramp.
uint8_t RampIndex(Ramp r, float t);

// Whether pixel (x, y) of a tile picture lies on its diamond.
bool InTileDiamond(int x, int y);

// Position on the tile lattice: whole steps of u and v move by one tile, so
// a pattern of whole-number waves in (u, v) runs on across tiles unbroken.
void TileLattice(float x, float y, float& u, float& v);

// A smooth height field made of lattice waves (seamless from tile to tile)
// and the light it gets from the upper left: 0 dark .. 1 bright.
struct Relief {
    struct Wave {
        int ku, kv;
        float amplitude, phase;
    };
    Wave waves[4];
    int count = 0;
    float Height(float x, float y) const;
    float Light(int x, int y, float strength) const;
};

enum class Ground { Grass, Earth, Sand, Mud };

// Paints a ground diamond into the picture at (ox, oy) with variant `seed`.
void PaintGround(IndexedImage& img, int ox, int oy, Ground ground, uint32_t seed);
// Snow lying on a painted tile: `cover` 0..1 of its pixels, in drifts.
void PaintSnowCover(IndexedImage& img, int ox, int oy, float cover, uint32_t seed);
// The open sea: ripples lit from the upper left, with glints.
void PaintWater(IndexedImage& img, int ox, int oy, uint32_t seed);
// A tile split along one of its diagonals: `side` 0..3 the corner that
// takes `far` (0 up-left, 1 up-right, 2 down-right, 3 down-left), with foam
// along the line when `far` is the sea.
enum class Far { Sea, Sand };
void PaintEdge(IndexedImage& img, int ox, int oy, Ground near, Far far, int side, uint32_t seed);

// A figure's sheet as the town view draws it, by the colour key and not by
// alpha: every pixel is either the key or opaque, the edges cut at half
// cover.
Image KeyedFigureSheet(const Image& painted);

// The alpha mask of a picture: 255 where it is drawn, 0 on its colour key.
IndexedImage MaskOf(const IndexedImage& img);

} // namespace datagen
