// The dwelling houses of the town view, drawn by one parametric painter: the
// walls (whitewashed wattle in a timber frame, coursed stone, brick in
// Flemish courses), the roof (thatch, slate, red tile) with its gable end,
// windows with shutters, a door, a chimney and, on some, a trade sign. Light
// comes from the upper left, as on the ground: faces turned left are lit,
// faces turned right lie in shade. The materials, the face filler, the strips
// and the shadows are shared with the town's other buildings.
#include "IsoArt.h"
#include "IsoBuildings.h"

#include "townview/ObjectFile.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace datagen {
namespace {

using velmora::ObjectChunkSpec;
using velmora::ObjectFileSpec;
using velmora::PartTableSpec;
using velmora::SpriteFrame;


// A house stands on 2 x 2 cells: its picture is two tiles wide.
constexpr int kFoot = kHouseFoot;
// PaintHouse and PaintSite write the footprint in plain numbers, 34 for its middle and 68 for the
// right edge, so a change of foot or tile width has to be carried over there by hand.
constexpr int kHouseW = kFoot * kIsoTileW;
// Leaves room for the highest ridge: the tallest thatched house rises 54 pixels from the footprint
// and its ridge starts near row 17.
constexpr int kHouseH = 104;

struct HouseKind {
    uint8_t type;
    const char* name;
    Wall wall;
    Roof roof;
};
// Object indices are handed out in this order, so a kind put in or moved renumbers those after it,
// the town's other buildings included. The name becomes part of the texture and object file names.
constexpr HouseKind kKinds[] = {
    {42, "timber", Wall::Timber, Roof::Thatch},
    {80, "stone", Wall::Stone, Roof::Slate},
    {81, "brick", Wall::Brick, Roof::Tile},
};

using P = IsoPt;

uint32_t Hash(uint32_t a, uint32_t b) { return PaintHash(a, b); }

// The houses fill their own atlas cells, one row high.
void FillFace(IndexedImage& img, int ox, bool flip, const std::vector<P>& poly,
              const std::function<uint8_t(float u, float v, int x, int y)>& shade) {
    // Clips to one cell of the atlas's top row, so no part of a house can spill into its
    // neighbour. The pixel position reaches the shade as 0, 0; house shades go by u and v.
    datagen::FillFace(img, ox, 0, kHouseW, kHouseH, flip, poly, [&](float u, float v) { return shade(u, v, 0, 0); });
}

// The variant runs from 0 to 2. It sets the height of the walls, the number of windows, the colour
// of the shutters, the chimney's place and whether a sign hangs out.
struct HousePlan {
    HouseKind kind;
    int variant;
    bool mirrored;
};

// Gives 20, 25 and 30 pixels for the three variants, and 2 more for stone. The painter and the
// shadow caster both ask here, so a house and its shadow change together.
float HouseWallHeight(const HousePlan& plan) {
    return 20.0f + 5.0f * float(plan.variant) + (plan.kind.wall == Wall::Stone ? 2.0f : 0.0f);
}
// Thatch is 24 pixels high in each variant; slate and tile are 21, 23 and 21.
float HouseRoofHeight(const HousePlan& plan) {
    return plan.kind.roof == Roof::Thatch ? 24.0f : 21.0f + 2.0f * float(plan.variant % 2);
}

// Paints one house into the atlas cell at (ox, 0).
void PaintHouse(IndexedImage& img, int ox, const HousePlan& plan) {
    // The geometry below is worked out unmirrored, and FillFace swaps the columns when it writes.
    // The light must not swap with them, so left-hand faces pass !flip as lit and right-hand faces
    // pass flip.
    const bool flip = plan.mirrored;
    // Makes grain and stones differ from house to house yet come out the same on each run. The
    // faces add 1 to 4, so that they do not repeat one another's pattern.
    const uint32_t seed = uint32_t(plan.kind.type) * 31u + uint32_t(plan.variant) * 7u + (flip ? 3u : 0u);
    const float H = float(kHouseH - 1);
    const float inset = 3.0f;
    // The footprint diamond, a little inside the cells.
    const P bottom{34.0f, H - inset * 0.65f}, left{inset, H - 22.0f}, top{34.0f, H - 44.0f + inset * 0.65f},
        right{68.0f - inset, H - 22.0f};
    const float wallH = HouseWallHeight(plan);
    const float roofH = HouseRoofHeight(plan);
    // Screen y grows downward, so heights are negative offsets.
    const P up{0, -wallH};
    const P rise{0, -(wallH + roofH)};
    // The ridge runs between these two midpoints, raised by rise. It is parallel to the front
    // wall, which puts the gable over the right-hand wall.
    const P midLT = (left + top) * 0.5f, midBR = (bottom + right) * 0.5f;
    // Lengths in pixels, about 37 for both walls. They turn the 0..1 coordinates of a face into
    // pixels, so that bricks and posts keep their size, and turn window widths back into fractions
    // of a wall.
    const float lenFront = std::hypot(bottom.x - left.x, bottom.y - left.y);
    const float lenSide = std::hypot(right.x - bottom.x, right.y - bottom.y);

    // Back roof plane, then the walls, then the front plane and the gable.
    FillFace(img, ox, flip, {midLT + rise, midBR + rise, right + up, top + up}, [&](float u, float v, int, int) {
        return RoofPixel(plan.kind.roof, flip, u, v, lenFront, 12.0f, seed + 1);
    });
    FillFace(img, ox, flip, {left + up, bottom + up, bottom, left}, [&](float u, float v, int, int) {
        return WallPixel(plan.kind.wall, !flip, u, v, lenFront, wallH, seed);
    });
    FillFace(img, ox, flip, {bottom + up, right + up, right, bottom}, [&](float u, float v, int, int) {
        return WallPixel(plan.kind.wall, flip, u, v, lenSide, wallH, seed + 2);
    });
    // Gable end over the right wall: stepped for brick.
    FillFace(img, ox, flip, {bottom + up, right + up, midBR + rise}, [&](float u, float v, int, int) {
        return WallPixel(plan.kind.wall, flip, u, v, lenSide, roofH, seed + 3);
    });
    if (plan.kind.wall == Wall::Brick)
        for (int step = 0; step < 4; ++step) {
            const float t = 0.12f + 0.1f * float(step);
            // Each step is set on both slopes, at t from the left and t from the right, which
            // makes eight blocks in all.
            for (const float side : {t, 1.0f - t}) {
                const P base = bottom + up + (right - bottom) * side;
                // Follows the gable's slope, which reaches roofH at the middle. With a 21 pixel
                // roof the lowest block sits 5.04 above the eaves (side 0.12), the highest 17.64
                // (side 0.42).
                const float hgt = roofH * (side < 0.5f ? side : 1.0f - side) * 2.0f;
                const P a = base + P{0, -hgt}, b = a + P{0, -3.0f};
                FillFace(img, ox, flip, {a + P{-1.5f, 0}, a + P{1.5f, 0}, b + P{1.5f, 0}, b + P{-1.5f, 0}},
                         [&](float, float, int, int) { return Lit(kRampBrick, 0.5f, flip); });
            }
        }
    // Comes after the gable and its steps, so the front slope covers their left edge; the chimney
    // needs both slopes in place and follows later.
    FillFace(img, ox, flip, {left + up, bottom + up, midBR + rise, midLT + rise}, [&](float u, float v, int, int) {
        return RoofPixel(plan.kind.roof, !flip, u, v, lenFront, 12.0f, seed + 4);
    });

    // Windows with shutters on the front wall, a door, and windows on the side.
    const int windows = 2 + plan.variant % 2;
    for (int w = 0; w < windows; ++w) {
        // Spreads the windows evenly: two stand at 0.25 and 0.67 of the wall, three at 0.18, 0.47
        // and 0.76.
        const float t = (float(w) + 0.6f) / float(windows + 0.4f);
        // Variant 1 keeps its first window, which starts at 0.45 of a wall at least 25 pixels
        // high, thus 11.25 up or more, and clears the 9 pixel door beneath it.
        if (w == 0 && plan.variant != 1) continue; // the door's bay
        const P base = left + (bottom - left) * t;
        // Dividing by lenFront turns 3.5 pixels into a fraction of the wall's edge, so the window
        // keeps its width and follows the slant.
        const P a = base + P{0, -wallH * 0.45f}, b = base + (bottom - left) * (3.5f / lenFront);
        const P bb = b + P{0, -wallH * 0.45f};
        FillFace(img, ox, flip, {a, bb, bb + P{0, -5.0f}, a + P{0, -5.0f}},
                 [&](float u, float, int, int) { return u < 0.5f ? RampIndex(kRampWater, 0.15f) : RampIndex(kRampWater, 0.35f); });
        const P s0 = a - (bottom - left) * (1.5f / lenFront);
        FillFace(img, ox, flip, {s0, a, a + P{0, -5.0f}, s0 + P{0, -5.0f}},
                 [&](float, float, int, int) { return Lit(plan.variant == 2 ? kRampGrass : kRampWood, 0.3f, !flip); });
    }
    {
        const P base = left + (bottom - left) * 0.2f;
        const P r = base + (bottom - left) * (4.5f / lenFront);
        FillFace(img, ox, flip, {base, r, r + P{0, -9.0f}, base + P{0, -9.0f}},
                 [&](float u, float, int, int) { return Lit(kRampWood, u < 0.15f ? 0.1f : 0.35f, !flip); });
    }
    for (int w = 0; w < 2; ++w) {
        const P base = bottom + (right - bottom) * (0.3f + 0.4f * float(w));
        const P a = base + P{0, -wallH * 0.55f}, b = a + (right - bottom) * (3.0f / lenSide);
        FillFace(img, ox, flip, {a, b, b + P{0, -4.0f}, a + P{0, -4.0f}},
                 [&](float, float, int, int) { return RampIndex(kRampWater, 0.08f); });
    }
    // A chimney through the roof.
    {
        const float t = 0.25f + 0.15f * float(plan.variant);
        // Starts on the ridge, 25, 40 or 55 percent along it by variant, and steps 4 pixels down
        // onto the front slope, so the stack grows out of the roof.
        const P foot = (midLT + rise) + (midBR - midLT) * t + P{-2.0f, 4.0f};
        const Ramp mat = plan.kind.wall == Wall::Stone ? kRampStone : kRampBrick;
        FillFace(img, ox, flip, {foot, foot + P{3, 2}, foot + P{3, -8}, foot + P{0, -10}},
                 [&](float, float, int, int) { return Lit(mat, 0.7f, !flip); });
        FillFace(img, ox, flip, {foot + P{3, 2}, foot + P{6, 0}, foot + P{6, -10}, foot + P{3, -8}},
                 [&](float, float, int, int) { return Lit(mat, 0.6f, flip); });
    }
    // The craftsman's house hangs out a sign.
    if (plan.variant == 1) {
        // Hangs at three quarters of the wall's height beside the front corner. The bracket is
        // painted first and the board directly under it.
        const P at = bottom + up * 0.75f + P{-2.0f, 0};
        FillFace(img, ox, flip, {at + P{-5, 0}, at + P{0, 0}, at + P{0, 1}, at + P{-5, 1}},
                 [&](float, float, int, int) { return RampIndex(kRampWood, 0.1f); });
        FillFace(img, ox, flip, {at + P{-5, 1}, at + P{-1, 1}, at + P{-1, 6}, at + P{-5, 6}},
                 [&](float, float, int, int) { return RampIndex(kRampSand, 0.9f); });
    }
}

// The strips of a 2 x 2 picture: the front corner's strip is a whole tile
// wide, the others half a tile; each ends on its cell's lowest point.
std::vector<SpriteFrame> HouseStrips(int ox, int oy) { return FootprintStrips(kFoot, kFoot, ox, oy, kHouseH); }

// The building site: trodden earth and a timber stack on the footprint.
void PaintSite(IndexedImage& img, int ox, int oy) {
    for (int y = 0; y < 44; ++y)
        for (int x = 0; x < kHouseW; ++x) {
            const float dx = std::fabs(float(x) - 34.0f) / 34.0f, dy = std::fabs(float(y) - 22.0f) / 22.0f;
            // Pixels outside the diamond are not touched and keep the key colour the atlas was
            // filled with.
            if (dx + dy > 1.0f) continue;
            // Slanting stripes 2 pixels wide in every 11, kept to the inner half of the diamond.
            // The centre, x 34 and y 22, gives 78 % 11 = 1 and is timber.
            const bool beam = (x + 2 * y) % 11 < 2 && dx + dy < 0.5f;
            img.Set(ox + x, oy + y, beam ? RampIndex(kRampWood, 0.5f) : RampIndex(kRampEarth, 0.35f + 0.2f * float(Hash(uint32_t(x), uint32_t(y)) & 0xFF) / 255.0f));
        }
}

// Four frames of flame (16 x 20) and of smoke (16 x 16) side by side.
void PaintFlames(IndexedImage& img, int ox, int oy) {
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 16; ++x) {
                // The flame widens from its tip at y 0 to its foot. The frame number shifts the
                // wave by three rows a step, which makes the outline flicker.
                const float w = 7.0f * (float(y) / 20.0f) * (1.0f + 0.25f * std::sin(float(y + f * 3) * 0.9f));
                if (std::fabs(float(x) - 8.0f) > w) continue;
                // Falls from 1 on the middle column towards 0 at the rim. The added 0.1 keeps the
                // tip row, where w is 0, from dividing zero by zero.
                const float heat = 1.0f - std::fabs(float(x) - 8.0f) / (w + 0.1f);
                img.Set(ox + f * 16 + x, oy + y, heat > 0.6f ? RampIndex(kRampSand, 1.0f) : RampIndex(kRampRoofTile, 0.6f + 0.4f * heat));
            }
    for (int f = 0; f < 4; ++f)
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Each frame's puff is a pixel larger in radius, 5 to 8, and its centre a pixel
                // higher, from row 9 to row 6, so it swells as it climbs.
                const float r = 5.0f + float(f);
                const float d = std::hypot(float(x) - 8.0f, float(y) - 9.0f + float(f));
                if (d > r) continue;
                img.Set(ox + 64 + f * 16 + x, oy + y, RampIndex(kRampStone, 0.35f + 0.1f * float(f) + 0.2f * (1 - d / r)));
            }
}

} // namespace


// --- The painter shared with the town's other buildings -------------------

uint32_t PaintHash(uint32_t a, uint32_t b) {
    // A pure integer mix whose unsigned overflow wraps by definition: the same inputs give the
    // same pattern on each run, without a random generator. The shifts bring high bits down, as
    // callers use the low byte.
    uint32_t h = a * 0x9E3779B1u ^ (b + 0x7F4A7C15u);
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

// A shaded face keeps 55 percent of its tone: 0.5 becomes 0.275. The clamp lets callers add grain
// freely without leaving the ramp's 0..1.
uint8_t Lit(Ramp r, float t, bool lit) { return RampIndex(r, std::clamp(lit ? t : t * 0.55f, 0.0f, 1.0f)); }

// Fills a convex polygon whose corners may run either way round. The shade gets u along the edge
// from the first corner to the second, and v along the edge from the first to the last, so the
// corner order decides how a pattern lies.
void FillFace(IndexedImage& img, int ox, int oy, int w, int h, bool flip, const std::vector<IsoPt>& poly,
              const FaceShade& shade) {
    if (poly.size() < 3) return;
    float minY = 1e9f, maxY = -1e9f, minX = 1e9f, maxX = -1e9f;
    for (IsoPt p : poly) {
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    }
    const IsoPt o = poly[0], e1 = poly[1] - poly[0], e2 = poly.back() - poly[0];
    const float det = e1.x * e2.y - e1.y * e2.x;
    // Cuts the search to the cell, so a polygon that reaches past it is clipped and not written
    // into the next picture.
    const int y0 = std::max(0, int(std::floor(minY))), y1 = std::min(h - 1, int(std::ceil(maxY)));
    const int x0 = std::max(0, int(std::floor(minX))), x1 = std::min(w - 1, int(std::ceil(maxX)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const IsoPt c{float(x) + 0.5f, float(y) + 0.5f};
            // A pixel belongs to the face when its centre lies on the same side of each edge. The
            // small tolerance lets a centre on a shared edge count for both faces, so no gap shows
            // and the later face wins.
            bool pos = false, neg = false;
            for (size_t i = 0; i < poly.size(); ++i) {
                const IsoPt a = poly[i], b = poly[(i + 1) % poly.size()];
                const float cr = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
                pos |= cr > 0.01f;
                neg |= cr < -0.01f;
            }
            if (pos && neg) continue;
            const IsoPt d = c - o;
            // Solves d = u * e1 + v * e2. With e1 (10, 0), e2 (0, 5) and d (5, 2.5), det is 50 and
            // both come out as 0.5. Edges in one line have det 0, and then both are 0.
            const float u = det != 0 ? (d.x * e2.y - d.y * e2.x) / det : 0;
            const float v = det != 0 ? (e1.x * d.y - e1.y * d.x) / det : 0;
            // Only the target column is mirrored, x 3 of a 68 wide cell going to 64; u and v still
            // belong to the unmirrored face.
            img.Set(ox + (flip ? w - 1 - x : x), oy + y, shade(u, v));
        }
}

// Ground point (0, 0) is the picture's lowest corner; a runs up to the left, b up to the right,
// and z lifts straight up. With left 2, cell corner (2, 0) lands at x 0 and (0, 2) at two tile
// widths.
IsoPt IsoGround(int left, int h, float a, float b, float z) {
    const float half = kIsoTileW / 2.0f, down = float(kIsoDownY);
    return {half * (float(left) + b - a), float(h - 1) - down * (a + b) - z};
}

// Paints all casters in a single grey on a canvas larger than the picture, then crops to what was
// touched. Overlapping shadows therefore merge and do not darken one another.
ShadowPicture PaintShadow(int left, int width, int h, bool flip, const std::vector<ShadowCaster>& casters) {
    constexpr int kMargin = 140;
    // The margin lies on the left, the right and below, where shadows run out of the picture.
    // There is none above, so rows keep the picture's own numbers.
    const int cw = width + 2 * kMargin, ch = h + kMargin;
    IndexedImage canvas(cw, ch, kTownKeyIndex);
    const uint8_t grey = RampIndex(kRampStone, 0.55f);
    for (const ShadowCaster& c : casters) {
        // A height of z falls z / 24 cells away, down to the right on the
        // screen whichever way the picture is turned.
        const float s = c.z / 24.0f;
        float a0 = c.a0, b0 = c.b0;
        (flip ? b0 : a0) -= s;
        std::vector<IsoPt> poly = {IsoGround(left, h, a0, b0), IsoGround(left, h, c.a1, b0), IsoGround(left, h, c.a1, c.b1),
                                   IsoGround(left, h, a0, c.b1)};
        for (IsoPt& pt : poly) pt.x += float(kMargin);
        FillFace(canvas, 0, 0, cw, ch, false, poly, [grey](float, float) { return grey; });
    }
    int x0 = cw, y0 = ch, x1 = -1, y1 = -1;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x)
            if (canvas.Get(x, y) != kTownKeyIndex) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    ShadowPicture out;
    // Nothing was painted, as with no casters: the bounds never closed, so the crop below would
    // have no valid size.
    if (x1 < 0) return out;
    out.empty = false;
    out.img = IndexedImage(x1 - x0 + 1, y1 - y0 + 1, kTownKeyIndex);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) out.img.Set(flip ? x1 - x : x - x0, y - y0, canvas.Get(x, y));
    // Left edge of the shadow seen from the picture's left edge, negative if it sticks out there.
    // Mirrored, the right edge becomes the left: with width 68 and x1 200, 67 - 60 gives 7.
    out.dx = flip ? width - 1 - (x1 - kMargin) : x0 - kMargin;
    out.dy = y0;
    return out;
}

// x is the picture's left edge in the texture; its top is taken to be row 0, so dy goes in
// unchanged. sx and sy tell where the shadow itself was drawn in the same texture.
ObjectChunkSpec ShadowChunk(const ShadowPicture& shadow, int x, int sx, int sy) {
    // The offsets run from the texture's corner to where the shadow lies
    // when the picture's corner stands at the strip's.
    PartTableSpec table{{}, int16_t(x + shadow.dx), int16_t(shadow.dy),
                        {{uint16_t(sx), uint16_t(sy), uint16_t(shadow.img.Width()), uint16_t(shadow.img.Height())}}, "", 0};
    return {velmora::kChunkShadow, table};
}

// Returns left + right - 1 strips from left to right, and left must be at least 1. For 2 x 2 there
// are three: half a tile, a whole one, half a tile, the outer two shorter by one kIsoDownY.
std::vector<SpriteFrame> FootprintStrips(int left, int right, int ox, int oy, int h) {
    std::vector<SpriteFrame> s;
    const int half = kIsoTileW / 2;
    for (int i = 0; i + 1 < left; ++i)
        s.push_back({uint16_t(ox + half * i), uint16_t(oy), uint16_t(half), uint16_t(h - kIsoDownY * (left - 1 - i))});
    s.push_back({uint16_t(ox + half * (left - 1)), uint16_t(oy), uint16_t(kIsoTileW), uint16_t(h)});
    for (int j = 1; j < right; ++j)
        s.push_back({uint16_t(ox + half * (left + j)), uint16_t(oy), uint16_t(half), uint16_t(h - kIsoDownY * j)});
    return s;
}

constexpr Ramp kRampPlaster = kRampSnow;

// One wall face: lit tells its side, len its length in pixels, h its height.
uint8_t WallPixel(Wall wall, bool lit, float u, float v, float len, float h, uint32_t seed) {
    // Pixels along the wall and up from its foot: v is 0 at the upper edge, so 1 - v counts
    // upward.
    const float along = u * len, up = (1 - v) * h;
    const float grain = float(Hash(uint32_t(along * 3), uint32_t(up * 3) + seed) & 0xFF) / 255.0f;
    switch (wall) {
    case Wall::Timber: {
        // Posts every 8 pixels, a sill and a rail, braces in the end bays.
        const bool post = std::fmod(along, 8.0f) < 1.6f || along > len - 1.6f;
        const bool rail = std::fabs(up - h * 0.5f) < 0.9f || up < 1.6f || up > h - 1.4f;
        const float bay = std::fmod(along, 8.0f);
        // A diagonal from the foot of a post to the next post at half height. On a 20 pixel wall
        // it crosses the middle of the bay, 4 pixels along, at 5 pixels up.
        const bool brace = (along < 8.0f || along > len - 8.0f) && std::fabs(bay - up * 8.0f / (h * 0.5f)) < 1.0f &&
                           up < h * 0.5f;
        if (post || rail || brace) return Lit(kRampWood, 0.25f + 0.2f * grain, lit);
        return Lit(kRampPlaster, 0.55f + 0.4f * grain, lit);
    }
    case Wall::Stone: {
        const int course = int(up / 4.0f);
        // Odd courses move by 3, half a 6 pixel stone, so the upright joints do not line up from
        // one course to the next.
        const float shift = (course % 2) * 3.0f;
        const bool joint = std::fmod(up, 4.0f) < 0.8f || std::fmod(along + shift, 6.0f) < 0.8f;
        // Hashed from the number of the stone and its course, not from the pixel, so that one
        // stone has one tone throughout.
        const uint32_t block = Hash(uint32_t((along + shift) / 6.0f), uint32_t(course) + seed);
        if (joint) return Lit(kRampStone, 0.35f, lit);
        return Lit(kRampStone, 0.6f + 0.35f * float(block & 0xFF) / 255.0f, lit);
    }
    case Wall::Brick: {
        const int course = int(up / 2.5f);
        const float shift = (course % 2) * 2.0f;
        const bool joint = std::fmod(up, 2.5f) < 0.6f || std::fmod(along + shift, 4.0f) < 0.6f;
        // The mortar is lighter than most mortarless tones would be in stone, taken from the stone
        // ramp and not the brick one, which keeps the courses visible at this size.
        if (joint) return Lit(kRampStone, 0.75f, lit);
        const uint32_t b = Hash(uint32_t((along + shift) / 4.0f), uint32_t(course) + seed);
        return Lit(kRampBrick, 0.45f + 0.5f * float(b & 0xFF) / 255.0f, lit);
    }
    case Wall::Plank: {
        // Upright boards, their edges dark, a tarred sill at the foot.
        const bool seam = std::fmod(along, 3.0f) < 0.7f || up < 1.5f;
        return Lit(kRampWood, seam ? 0.12f : 0.3f + 0.3f * grain, lit);
    }
    }
    return 0;
}

uint8_t RoofPixel(Roof roof, bool lit, float u, float v, float len, float depth, uint32_t seed) {
    // The depth is the caller's, not measured: houses pass 12, so slates and tiles of 3 pixels
    // make four rows on a slope whatever the roof's height.
    const float along = u * len, down = v * depth;
    const float n = float(Hash(uint32_t(along), uint32_t(down * 2) + seed) & 0xFF) / 255.0f;
    switch (roof) {
    case Roof::Thatch: {
        // Leaves the position down the slope out of the hash, so each streak runs the whole way
        // between ridge and eaves like laid straw; n adds a little grain on top.
        const float streak = float(Hash(uint32_t(along * 2), seed) & 0xFF) / 255.0f;
        const bool eave = v > 0.9f;
        return Lit(kRampSand, (eave ? 0.25f : 0.4f) + 0.3f * streak + 0.1f * n, lit);
    }
    case Roof::Slate: {
        const int row = int(down / 3.0f);
        const bool seam = std::fmod(down, 3.0f) < 0.7f || std::fmod(along + (row % 2) * 2.5f, 5.0f) < 0.6f;
        return Lit(kRampStone, seam ? 0.05f : 0.15f + 0.2f * n, lit);
    }
    case Roof::Tile: {
        const int row = int(down / 3.0f);
        // Grows from 0 to 3 across each tile and drops back, so the tone rises by up to 0.15 and
        // breaks at the next tile. Odd rows are moved by half a tile.
        const float wave = std::fmod(along + (row % 2) * 1.5f, 3.0f);
        const bool shadowLine = std::fmod(down, 3.0f) < 0.8f;
        return Lit(kRampRoofTile, (shadowLine ? 0.3f : 0.55f) + 0.15f * wave / 3.0f + 0.2f * n, lit);
    }
    case Roof::Shingle: {
        const int row = int(down / 2.5f);
        const bool seam = std::fmod(down, 2.5f) < 0.6f || std::fmod(along + (row % 2) * 1.5f, 3.0f) < 0.5f;
        return Lit(kRampWood, seam ? 0.15f : 0.35f + 0.25f * n, lit);
    }
    }
    return 0;
}


// Both references carry on from the caller's state: file names, each ended by a zero character,
// are appended to list, and index is the next free object number. On a failed write it returns
// false with both already advanced.
bool GenerateIsoBuildings(DataGenContext& ctx, std::string& list, uint16_t& index) {
    constexpr int kStyle = 2;
    for (const HouseKind& kind : kKinds) {
        // Shadows are painted before the atlas exists because their widths and heights decide its
        // size. Slots 0 to 2 hold the plain variants and 3 to 5 the mirrored ones; the same f * 3
        // + v is used for houses, shadows and specs.
        ShadowPicture shadows[6];
        int shadowW = 0, shadowH = 0;
        for (int f = 0; f < 2; ++f)
            for (int v = 0; v < 3; ++v) {
                const HousePlan plan{kind, v, f == 1};
                // The caster is a box a little inside the 2 x 2 cells. It takes only 0.7 of the
                // roof's height, as the roof narrows towards its ridge.
                shadows[f * 3 + v] = PaintShadow(kFoot, kHouseW, kHouseH, plan.mirrored,
                                                 {{0.1f, 1.9f, 0.1f, 1.9f, HouseWallHeight(plan) + HouseRoofHeight(plan) * 0.7f}});
                shadowW += shadows[f * 3 + v].img.Width();
                shadowH = std::max(shadowH, shadows[f * 3 + v].img.Height());
            }
        // Three bands: houses in rows 0 to 103, site, flames and smoke in 104 to 147, shadows from
        // 148 down. The rectangles given to the specs below repeat these positions and must move
        // with them.
        IndexedImage art(std::max(6 * kHouseW, shadowW), kHouseH + 44 + shadowH, kTownKeyIndex);
        for (int f = 0; f < 2; ++f)
            for (int v = 0; v < 3; ++v) PaintHouse(art, (f * 3 + v) * kHouseW, {kind, v, f == 1});
        PaintSite(art, 0, kHouseH);
        PaintFlames(art, kHouseW, kHouseH);
        int shadowX = 0;
        int shadowAt[6];
        for (int i = 0; i < 6; ++i) {
            art.Draw(shadows[i].img, shadowX, kHouseH + 44, kTownKeyIndex);
            // Shadows differ in width, so each left edge is kept for the chunk that refers to it.
            shadowAt[i] = shadowX;
            shadowX += shadows[i].img.Width();
        }
        const std::string texture = std::string(kTextureFolder) + "house_" + kind.name + ".png";
        if (!WriteIndexedPng(ctx, texture.c_str(), art, TownPalette())) return false;
        const std::string fog = velmora::FogTextureName(texture);
        // The mask is taken from the finished art, so everything has to be painted before this.
        if (!WriteIndexedPng(ctx, fog.c_str(), MaskOf(art), MaskPalette())) return false;

        for (int f = 0; f < 2; ++f)
            for (int v = 0; v < 3; ++v) {
                const int ox = (f * 3 + v) * kHouseW;
                ObjectFileSpec spec;
                spec.index = index++;
                spec.type = kind.type;
                spec.colourKey = kTownColourKey;
                spec.image = {uint16_t(ox), 0, uint16_t(kHouseW), uint16_t(kHouseH)};
                spec.footprintLeft = spec.footprintRight = kFoot;
                spec.headerValues = {1, v, f == 1 ? 224 : 32, kStyle};
                spec.strips = HouseStrips(ox, 0);
                spec.texture = texture;
                spec.chunks.push_back(ShadowChunk(shadows[f * 3 + v], ox, shadowAt[f * 3 + v], kHouseH + 44));
                // The site under every house, placed at the house's own
                // picture; its parameters are the four flame anchors, each
                // the foot of a flame on the site's diamond: down in the low
                // 16 bits, across in the high.
                auto anchor = [](uint32_t across, uint32_t down) { return down | across << 16; };
                // The site's offset of kHouseH - 44 lays the 44 rows of the diamond on the lowest
                // rows of the house. The first anchor packs to 24 * 65536 + 26 = 1572890.
                PartTableSpec site{{anchor(24, 26), anchor(44, 28), anchor(34, 16), anchor(28, 20)},
                                   int16_t(ox), int16_t(kHouseH - 44), {{0, uint16_t(kHouseH), uint16_t(kHouseW), 44}}, "", 0};
                spec.chunks.push_back({velmora::kChunkSite, site});
                // Only variant 0, plain and mirrored, carries the fire and smoke chunks. Their
                // frames point at the cells PaintFlames filled, with smoke starting 64 pixels
                // after the flames.
                if (v == 0) {
                    PartTableSpec fire{{120}, 0, 0, {}, "", 0}, smoke{{160}, 0, 0, {}, "", 0};
                    for (int k = 0; k < 4; ++k) {
                        fire.frames.push_back({uint16_t(kHouseW + k * 16), uint16_t(kHouseH), 16, 20});
                        smoke.frames.push_back({uint16_t(kHouseW + 64 + k * 16), uint16_t(kHouseH), 16, 16});
                    }
                    spec.chunks.insert(spec.chunks.end(), {{3, fire}, {4, smoke}});
                }
                const std::string file = std::string("house_") + kind.name + "_" + std::to_string(v) +
                                         (f == 1 ? "m" : "") + ".obj";
                if (!ctx.WriteBinary(kObjectFolder + file, velmora::WriteObjectFile(spec))) return false;
                list += file;
                // Pushed as a character because appending the literal "\0" as a C string would add
                // nothing, and the names would run together.
                list.push_back('\0');
            }
    }
    // Goes on with the same list and index, so the other buildings' numbers follow directly after
    // the eighteen houses.
    return GenerateTownBuildings(ctx, list, index);
}

} // namespace datagen
