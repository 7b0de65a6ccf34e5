#pragma once
// The picture a mission-map letter (type 70) or a pirate settlement's
// position (type 110) carries: an excerpt of the sea chart around the
// letter's target, tinted like old paper, cut into a 3 x 3 grid of pieces of
// which only those the merchant holds are shown, with a marker on the target.

#include <cstdint>

namespace velmora {

class CLetter;
class CResourceTable;

// The piece texture (one ninth of the picture) and the marker sheet, whose
// frame 7 marks the target.
inline constexpr int kMapPieceTexture = 21004;
inline constexpr int kMapMarkerTexture = 30033;
inline constexpr int kMapMarkerFrame = 7;
// The part of the chart an excerpt may show.
inline constexpr int kMapPictureLeft = 68;
inline constexpr int kMapPictureTop = 66;
inline constexpr int kMapPictureRight = 2332;
inline constexpr int kMapPictureBottom = 1735;
// The piece size taken when the piece texture is missing.
inline constexpr int kMapPieceFallbackSide = 64;

// Where the excerpt lies on the chart and where the target lies in it.
struct MapExcerpt {
    int left = 0, top = 0;
    int ox = 0, oy = 0;
};
// The excerpt of 3w x 3h around (x, y), kept on the chart.
MapExcerpt PlaceMapExcerpt(int x, int y, int pieceW, int pieceH);

// The curve that browns a chart colour like old paper (per byte, 0..255).
uint8_t AgedPaperCurve(int v);
// A chart colour (blue in the low byte, green, red, the top byte kept) as
// the picture shows it.
uint32_t AgedPaperColour(uint32_t argb);

// Creates the picture (a 32-bit memory texture) from the letter's mask of
// pieces (offset 10), target x (12) and y (14) over the chart's background
// texture. The caller owns it and frees it with rdx_FreeMemoryTexture. A
// chart smaller than the excerpt's bounds, or none, or a missing piece
// texture gives a picture with nothing shown.
int CreateMapPicture(const CLetter& letter, int chartTexture, const CResourceTable& resources);

} // namespace velmora
