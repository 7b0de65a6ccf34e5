// The town's other buildings, drawn by the painter of the houses: the public
// buildings, the offices, towers and walls, the workshops, farms and the
// mine, the monuments, reefs and rocks, and the town's furniture (trees,
// fences, barrels, carts, moored boats). A late-medieval harbour town of
// brick, stone and timber under one light from the upper left: each picture
// is built from boxes with gabled, hipped or crenellated tops and a few
// rounded things (tree crowns, barrels, mounds). Every type gets a texture of
// its own holding its pictures in a row and, under each, its shadow.
// The landmarks (town hall, church, chapel) come in the building style of
// each of the five regions, one texture for each region.
//
// Which painter draws what: PaintBlock the walls, roofs, windows and doors;
// PaintField the crops, pastures, salt pans and quays; PaintBlob the round
// things; PaintFence, PaintBarrels, PaintCart, PaintTree, PaintBoat and
// PaintRocks the scenery, which a town map may also place by the file names
// "tree_*", "fence_*", "barrels", "cart", "boat_*", "rock_*" and "reef_*".
#include "BuildingTracks.h"
#include "IsoArt.h"
#include "IsoBuildings.h"

#include "townview/ObjectFile.h"
#include "world/TownGrid.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace datagen {
namespace {

using velmora::ObjectChunkSpec;
using velmora::ObjectFileSpec;
using velmora::PartTableSpec;
using velmora::SpriteFrame;

// Turns a table of painters into the textures and object files of a town's buildings and scenery.
// Catalogue returns sets of objects that share one texture; GenerateTownBuildings runs each
// object's painter on a Pic, which gathers the pixels and, through Cast, the boxes its shadow is
// made from. It then adds animation frames and a building site where they apply, packs everything
// into one atlas, and writes the atlas, its fog mask and an object file for each picture. Painting
// has no depth test, so far parts must be painted before near ones. The caller's name list and
// running index grow with the files, which makes the catalogue's order part of the output.
constexpr float kHalf = kIsoTileW / 2.0f;
// The length of one cell's edge on the screen.
constexpr float kCellEdge = 20.25f;

// The town furniture's types (generic objects the view places by index).
// Trees sway: scenery that steps through copies of its picture.
constexpr uint8_t kTypeSway = 20, kTypeFence = 13, kTypeYard = 15, kTypeBoat = 25;
// The furniture, reef, rock and monument types must also stand in IsScenery. A type missing there
// would be given a building site with flame anchors, as a real building is.
constexpr uint8_t kTypeReef = 18, kTypeRock = 19;
// The market stalls are monuments keyed by the grid cell they stand on.
constexpr uint8_t kTypeMonument = 6;
// Two grid bits joined into one value. It goes out unchanged as the second header value of the
// market stall's object file.
constexpr int32_t kMarketStallKey = velmora::grid::kMarketSquare | velmora::grid::kOccupied;
// Written as the single parameter of the chunk that lists a swaying picture's frames.
constexpr uint32_t kSwayFrameMs = 260;

// One picture being painted: footprint left x right as painted (a mirrored
// picture swaps them), h pixels high. Ground point (a, b) lies a cells along
// the left edge and b along the right edge from the front corner, z up.
class Pic {
public:
    // Width and height are read from the image once, so the image must have its final size before
    // the Pic is made. The caller makes it half a tile wide for each cell of left plus right.
    Pic(IndexedImage& img, int left, int right, bool flip)
        : m_img(img), m_left(left), m_right(right), m_w(img.Width()), m_h(img.Height()), m_flip(flip) {}

    // The point is given as painted, before any mirroring. Face passes the flip on when it fills,
    // but code that uses the point to place or write pixels itself must mirror x, as PaintTrack
    // and PaintSite do.
    IsoPt G(float a, float b, float z = 0) const { return IsoGround(m_left, m_h, a, b, z); }
    // The whole picture is the fill area and the mirror flag goes along, so painters can write one
    // set of coordinates for both facings.
    void Face(const std::vector<IsoPt>& poly, const FaceShade& shade) const {
        FillFace(m_img, 0, 0, m_w, m_h, m_flip, poly, shade);
    }
    // Whether a face turned to the left (or, false, to the right) is lit.
    bool Lit(bool leftFacing) const { return leftFacing != m_flip; }
    // For code that writes pixels without Face and so has to mirror them on its own, such as
    // PaintBlob.
    bool Flip() const { return m_flip; }
    int Left() const { return m_left; }
    int Right() const { return m_right; }
    // Pixels set through this land where they are put: no mirroring is applied, unlike in Face.
    IndexedImage& Image() { return m_img; }
    // Something of footprint (a0..a1, b0..b1) and height z casts a shadow.
    void Cast(float a0, float a1, float b0, float b1, float z) { m_casters.push_back({a0, a1, b0, b1, z}); }
    // Complete only after the object's painter has run; GenerateTownBuildings passes it to
    // PaintShadow right after that.
    const std::vector<ShadowCaster>& Casters() const { return m_casters; }

private:
    // A reference, not a copy. GenerateTownBuildings moves the image away once the picture is
    // done, so the Pic must not be used after that move.
    IndexedImage& m_img;
    int m_left, m_right, m_w, m_h;
    bool m_flip;
    // Extents are in cells and heights in pixels, all as painted. PaintShadow is told about the
    // flip separately.
    std::vector<ShadowCaster> m_casters;
};

// Takes the low byte of the hash, so there are 256 steps from 0 to 1 with both ends included.
// Nothing but the two arguments goes in, so a picture's grain depends on its seeds and coordinates
// alone.
float Noise(uint32_t a, uint32_t b) { return float(PaintHash(a, b) & 0xFF) / 255.0f; }

// --- Boxes ----------------------------------------------------------------------------------

enum class Top { Flat, GableA, GableB, Pyramid, Crenel };

// Extents along a and b are in cells, heights in pixels. The wall at b0 is the left face and the
// wall at a0 the right face, both towards the viewer. Box and PaintMerlons fill it by position, so
// the order of the first fields must not change.
struct Block {
    float a0, a1, b0, b1;
    float h; // wall height
    Wall wall;
    Roof roof = Roof::Tile;
    Top top = Top::GableA; // GableA: ridge along a, gable on the right face
    // Height of the ridge or apex above the wall top. The flat and crenellated blocks in this file
    // pass 0, so their shadow ends at the wall top.
    float roofH = 0;
    // Lifts the whole block. Doors and windows are measured from this base and not from the
    // ground, so a raised block keeps its pattern.
    float z0 = 0;
    int openings = 1; // 0 blank walls, 1 windows, 2 windows over an arcade
    bool door = false;
    bool stepped = false; // stepped brick gable
    // Turned off for small parts such as merlons, chimneys and posts. A thin part that should
    // still throw a shadow needs its own Cast call.
    bool cast = true;
    // PaintBlock adds 0 to 5 to it so that the planes of one block differ in grain. It also picks
    // the shutter colour in Opening.
    uint32_t seed = 1;
};

// What a wall pixel shows in front of its material: 0 the wall, else the
// colour of a window pane, a shutter, a door or an arch.
uint8_t Opening(const Block& k, bool leftFace, bool lit, float along, float up, float len) {
    // Three pixels at both ends stay bare wall, so no opening touches a corner. A wall of 6 pixels
    // or less, about 0.3 cells, therefore shows none at all.
    if (k.openings == 0 || along < 3.0f || along > len - 3.0f) return 0;
    // The door is 5.2 pixels wide and 9 high in the middle of the left face; beyond 2 pixels from
    // the centre it turns darker and reads as a frame. It is tested before the arcade, so it also
    // shows in a wall with arches.
    if (k.door && leftFace && std::fabs(along - len * 0.5f) < 2.6f && up < 9.0f)
        return Lit(kRampWood, std::fabs(along - len * 0.5f) > 2.0f ? 0.1f : 0.22f, lit);
    // The lowest 10 pixels belong to the arcade: bays of 8 pixels, each with a dark arch 5 wide.
    // Returning 0 for the rest of this band keeps the ground-floor window row from showing between
    // the arches.
    if (k.openings == 2 && up < 10.0f) {
        const float bay = std::fmod(along, 8.0f) - 4.0f;
        // A rounded head on a 7 pixel high opening: 7 + 2.5 * 0.9 = 9.25 in the middle of the bay
        // and 7 at its sides. The max keeps the root from going negative where the bay is more
        // than 2.5 pixels from its centre.
        const float arch = 7.0f + std::sqrt(std::max(0.0f, 6.25f - bay * bay)) * 0.9f;
        if (std::fabs(bay) < 2.5f && up < arch) return RampIndex(kRampMud, 0.08f);
        return 0;
    }
    // Storeys are 11 pixels high and counted from the block's base, so taller walls gain window
    // rows without any setting.
    const int storey = int(up / 11.0f);
    const float inStorey = up - 11.0f * float(storey);
    // Drops a storey whose windows would come too near the eaves. With h = 24 the storeys 0 and 1
    // need 10 and 21 against a limit of 23 and stay, which gives two rows; with h = 20 the limit
    // is 19 and one row is left.
    if (11.0f * float(storey) + 10.0f > k.h - 1.0f || inStorey < 4.0f || inStorey > 8.5f) return 0;
    // Keeps ground-floor windows 6 pixels clear of the wall's middle, where the door stands.
    if (k.door && leftFace && storey == 0 && std::fabs(along - len * 0.5f) < 6.0f) return 0;
    // Windows repeat every 7 pixels after the bare margin. Within a bay the pane takes 1.5 to 4
    // and the shutters the 0.8 pixels on either side of it.
    const float bay = std::fmod(along - 3.0f, 7.0f);
    if (bay >= 1.5f && bay <= 4.0f) {
        const bool glint = bay < 2.3f && inStorey > 7.6f;
        return glint ? RampIndex(kRampWater, lit ? 0.7f : 0.45f) : RampIndex(kRampWater, 0.08f);
    }
    const bool shutters = k.wall == Wall::Timber || k.wall == Wall::Plank;
    // A seed divisible by 3 gives green shutters, any other wooden ones: the bath house with seed
    // 21 has green ones, the tavern with seed 14 wooden ones. Changing a seed can thus change more
    // than the grain.
    if (shutters && ((bay >= 0.7f && bay < 1.5f) || (bay > 4.0f && bay <= 4.8f)))
        return Lit(k.seed % 3 == 0 ? kRampGrass : kRampWood, 0.35f, lit);
    return 0;
}

// The closure copies the block and all numbers, so it does not depend on the caller's variables. v
// runs from 0 at the top to 1 at the foot, which is why the height above the base is (1 - v) * h.
FaceShade WallShade(const Block& k, bool leftFace, bool lit, float len, float h, uint32_t seed, bool windows) {
    return [=](float u, float v) {
        const float along = u * len, up = (1 - v) * h;
        // Gable ends pass false here, since their h is the roof's height and window rows would be
        // cut by the slopes. An opening colour of 0 means bare wall, so no opening may use palette
        // index 0.
        if (windows)
            if (const uint8_t o = Opening(k, leftFace, lit, along, up, len)) return o;
        return WallPixel(k.wall, lit, u, v, len, h, seed);
    };
}

// Needed because PaintBlock and PaintMerlons call each other. The recursion stops after one level,
// as merlons are flat-topped blocks and a flat top has no merlons.
void PaintBlock(Pic& p, const Block& k);

// Battlements along the four edges of a flat top, back ones first.
void PaintMerlons(Pic& p, const Block& k) {
    // A merlon is 0.16 cells wide and the next one starts 0.32 further on, so gaps and merlons are
    // equally wide.
    const float t = k.z0 + k.h, size = 0.16f;
    std::vector<Block> merlons;
    auto add = [&](float a, float b) {
        Block m{a, a + size, b, b + size, 4.0f, k.wall};
        m.top = Top::Flat;
        m.z0 = t;
        m.openings = 0;
        // The block under the merlons casts the shadow for the whole, so these would only add
        // casters inside it.
        m.cast = false;
        merlons.push_back(m);
    };
    // The small allowance keeps the last merlon in spite of rounding. On the arsenal, a runs from
    // 0.3 to 2.7: the eighth merlon starts at 0.3 + 7 * 0.32 = 2.54, exactly the limit of 2.7 -
    // 0.16, and could be lost without it.
    for (float a = k.a0; a <= k.a1 - size + 0.01f; a += 0.32f) {
        add(a, k.b0);
        add(a, k.b1 - size);
    }
    // Starts one step in and stops short of the far corner, because the loop above has already set
    // the corner merlons. On the arsenal this gives six on each side, from 0.62 to 2.22.
    for (float b = k.b0 + 0.32f; b <= k.b1 - size - 0.3f; b += 0.32f) {
        add(k.a0, b);
        add(k.a1 - size, b);
    }
    // The sum of a and b grows with the distance from the viewer, so the largest sum is painted
    // first and nearer merlons cover farther ones.
    std::sort(merlons.begin(), merlons.end(),
              [](const Block& x, const Block& y) { return x.a0 + x.b0 > y.a0 + y.b0; });
    for (const Block& m : merlons) PaintBlock(p, m);
}

// The order inside is fixed: far roof planes, the two visible walls, then gables and near roof
// planes over them. Blocks know nothing of each other, so a painter with several must call this
// for the farthest first.
void PaintBlock(Pic& p, const Block& k) {
    // The two levels used throughout: t is the top of the walls and r the ridge or apex.
    const float t = k.z0 + k.h, r = t + k.roofH;
    const float am = (k.a0 + k.a1) / 2, bm = (k.b0 + k.b1) / 2;
    // Edge lengths in pixels, so that bricks, windows and roof courses keep their size on a block
    // of any footprint.
    const float lenA = (k.a1 - k.a0) * kCellEdge, lenB = (k.b1 - k.b0) * kCellEdge;
    auto G = [&](float a, float b, float z) { return p.G(a, b, z); };
    auto roof = [&](bool leftFacing, float len, float depth, uint32_t s) -> FaceShade {
        const bool lit = p.Lit(leftFacing);
        return [=](float u, float v) { return RoofPixel(k.roof, lit, u, v, len, depth, s); };
    };
    const IsoPt apex = G(am, bm, r);

    // Back planes first.
    switch (k.top) {
    // The far slope is lit as the opposite side of the near one. It is painted before the walls so
    // that the near slope and the gable can cover it.
    case Top::GableA: p.Face({G(k.a0, k.b1, t), G(k.a1, k.b1, t), G(k.a1, bm, r), G(k.a0, bm, r)}, roof(false, lenA, 12, k.seed + 1)); break;
    case Top::GableB: p.Face({G(k.a1, k.b0, t), G(k.a1, k.b1, t), G(am, k.b1, r), G(am, k.b0, r)}, roof(true, lenB, 12, k.seed + 1)); break;
    case Top::Pyramid:
        p.Face({G(k.a1, k.b0, t), G(k.a1, k.b1, t), apex}, roof(true, lenB, 12, k.seed + 1));
        p.Face({G(k.a1, k.b1, t), G(k.a0, k.b1, t), apex}, roof(false, lenA, 12, k.seed + 2));
        break;
    default: break;
    }
    // The walls: the left face takes the light, the right lies in shade.
    const bool litL = p.Lit(true), litR = p.Lit(false);
    // Corners start at the top and go along the eaves, then down, which gives WallShade a u along
    // the wall and a v from top to foot.
    p.Face({G(k.a1, k.b0, t), G(k.a0, k.b0, t), G(k.a0, k.b0, k.z0), G(k.a1, k.b0, k.z0)},
           WallShade(k, true, litL, lenA, k.h, k.seed, true));
    p.Face({G(k.a0, k.b0, t), G(k.a0, k.b1, t), G(k.a0, k.b1, k.z0), G(k.a0, k.b0, k.z0)},
           WallShade(k, false, litR, lenB, k.h, k.seed + 2, true));
    // Gable ends and the planes that face the viewer.
    switch (k.top) {
    case Top::GableA:
        // The gable triangle continues the right wall up to the ridge. It takes the roof's height
        // as its own and its own seed, and stays without windows.
        p.Face({G(k.a0, k.b0, t), G(k.a0, k.b1, t), G(k.a0, bm, r)}, WallShade(k, false, litR, lenB, k.roofH, k.seed + 3, false));
        if (k.stepped)
            for (int step = 1; step < 4; ++step)
                for (const float side : {float(step) * 0.12f, 1.0f - float(step) * 0.12f}) {
                    // Three steps on each side of the ridge, at 12, 24 and 36 percent of the
                    // gable's width and mirrored at 88, 76 and 64.
                    const float b = k.b0 + (k.b1 - k.b0) * side;
                    // Height of the gable's slope at that place: twice the share of the nearer
                    // side, times the roof height. At 24 percent under a 28 pixel roof the step
                    // stands 0.48 * 28, about 13 pixels, above the wall top.
                    const float z = t + k.roofH * 2.0f * std::min(side, 1.0f - side);
                    const IsoPt base = G(k.a0, b, z);
                    // The step is a small upright rectangle on the screen, 3 pixels wide and 4
                    // high, and does not follow the wall's slant.
                    p.Face({base + IsoPt{-1.5f, 0}, base + IsoPt{1.5f, 0}, base + IsoPt{1.5f, -4}, base + IsoPt{-1.5f, -4}},
                           [&](float, float) { return Lit(kRampBrick, 0.5f, litR); });
                }
        p.Face({G(k.a1, k.b0, t), G(k.a0, k.b0, t), G(k.a0, bm, r), G(k.a1, bm, r)}, roof(true, lenA, 12, k.seed + 4));
        break;
    case Top::GableB:
        // The same gable as in the other case, turned: it stands on the left wall, so it takes
        // that wall's light and length.
        p.Face({G(k.a1, k.b0, t), G(k.a0, k.b0, t), G(am, k.b0, r)}, WallShade(k, true, litL, lenA, k.roofH, k.seed + 3, false));
        if (k.stepped)
            for (int step = 1; step < 4; ++step)
                for (const float side : {float(step) * 0.12f, 1.0f - float(step) * 0.12f}) {
                    const float a = k.a0 + (k.a1 - k.a0) * side;
                    const float z = t + k.roofH * 2.0f * std::min(side, 1.0f - side);
                    const IsoPt base = G(a, k.b0, z);
                    p.Face({base + IsoPt{-1.5f, 0}, base + IsoPt{1.5f, 0}, base + IsoPt{1.5f, -4}, base + IsoPt{-1.5f, -4}},
                           [&](float, float) { return Lit(kRampBrick, 0.55f, litL); });
                }
        p.Face({G(k.a0, k.b0, t), G(k.a0, k.b1, t), G(am, k.b1, r), G(am, k.b0, r)}, roof(false, lenB, 12, k.seed + 4));
        break;
    case Top::Pyramid:
        p.Face({G(k.a1, k.b0, t), G(k.a0, k.b0, t), apex}, roof(true, lenA, 12, k.seed + 4));
        p.Face({G(k.a0, k.b0, t), G(k.a0, k.b1, t), apex}, roof(false, lenB, 12, k.seed + 5));
        break;
    case Top::Flat:
    case Top::Crenel: {
        const uint32_t s = k.seed;
        // The top shows the wall's material, not the roof setting, in 9 by 9 patches of varying
        // brightness whatever the block's size. Timber and plank walls both give a wooden top.
        p.Face({G(k.a0, k.b0, t), G(k.a1, k.b0, t), G(k.a1, k.b1, t), G(k.a0, k.b1, t)}, [s, k](float u, float v) {
            const Ramp mat = k.wall == Wall::Brick ? kRampBrick : k.wall == Wall::Stone ? kRampStone : kRampWood;
            return RampIndex(mat, 0.5f + 0.25f * Noise(uint32_t(u * 9), uint32_t(v * 9) + s));
        });
        // The merlons come after the top face, which would otherwise be painted over their feet.
        if (k.top == Top::Crenel) PaintMerlons(p, k);
        break;
    }
    }
    // A caster is a plain box, so a pyramid counts with 60 percent of its roof: the town hall
    // tower of region 2 casts as 50 + 18 = 68 pixels, not 80. Gabled roofs cast up to the full
    // ridge.
    if (k.cast) p.Cast(k.a0, k.a1, k.b0, k.b1, k.top == Top::Pyramid ? t + k.roofH * 0.6f : r);
}

// Fills the fields most blocks need. The result stands on the ground, has windows, no door and no
// steps, and casts a shadow; callers change the other fields before they paint it.
Block Box(float a0, float a1, float b0, float b1, float h, Wall wall, Roof roof, Top top, float roofH,
          uint32_t seed = 1) {
    Block k{a0, a1, b0, b1, h, wall, roof, top, roofH};
    k.seed = seed;
    return k;
}

// z is the height the stack starts at, usually inside the roof, and h its own height, so the top
// is at z + h. It must be painted after the roof it stands in. The stack is 0.2 cells, about 4
// pixels, square.
void PaintChimney(Pic& p, float a, float b, float z, float h, Wall wall = Wall::Brick) {
    Block c = Box(a, a + 0.2f, b, b + 0.2f, h, wall, Roof::Tile, Top::Flat, 0);
    c.z0 = z;
    c.openings = 0;
    c.cast = false;
    PaintBlock(p, c);
}

// A thin upright: a post, a mast, a crane's leg.
void PaintPost(Pic& p, float a, float b, float z0, float h, float size = 0.08f) {
    // (a, b) is the near corner and not the centre, so something meant to meet the middle of the
    // post must add half its size.
    Block c = Box(a, a + size, b, b + size, h, Wall::Plank, Roof::Shingle, Top::Flat, 0);
    c.z0 = z0;
    c.openings = 0;
    c.cast = false;
    PaintBlock(p, c);
}

// A straight bar between two points (rails, beams, ropes).
void PaintBar(Pic& p, IsoPt from, IsoPt to, float width, uint8_t colour) {
    const IsoPt d = to - from;
    // The lower bound avoids a division by zero when both ends fall on the same point.
    const float len = std::max(0.01f, std::hypot(d.x, d.y));
    // The normal of the bar, half its width long. For a level bar 10 pixels long and 2 wide it is
    // (0, 1), so the bar reaches one pixel above and one below its line.
    const IsoPt n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
    p.Face({from + n, to + n, to - n, from - n}, [colour](float, float) { return colour; });
}

// --- Round things and ground ------------------------------------------------------------------

// An ellipse at picture point c lit like a dome from the upper left; `shade`
// gets the light 0..1 and the pixel's place.
void PaintBlob(Pic& p, IsoPt c, float rx, float ry, Ramp ramp, float lo, float hi, uint32_t seed = 0) {
    IndexedImage& img = p.Image();
    for (int y = int(c.y - ry) - 1; y <= int(c.y + ry) + 1; ++y)
        for (int x = int(c.x - rx) - 1; x <= int(c.x + rx) + 1; ++x) {
            // Measures from the pixel's centre in units of the radii, so d is 1 on the ellipse's
            // edge whatever its proportions.
            const float nx = (float(x) + 0.5f - c.x) / rx, ny = (float(y) + 0.5f - c.y) / ry;
            const float d = nx * nx + ny * ny;
            // This painter writes straight into the image, so it must clip by itself. The test on
            // x also covers the mirrored column, as width - 1 - x is in range exactly when x is.
            if (d > 1.0f || x < 0 || y < 0 || x >= img.Width() || y >= img.Height()) continue;
            // Light from the upper left, whichever way the picture is turned.
            const float lx = p.Flip() ? nx : -nx;
            // Light is 0.55 in the middle. Where nx and ny are both -0.6 it is 0.55 + 0.324 -
            // 0.216, about 0.66; at the opposite place it falls to about 0.01. The term with d
            // darkens the rim all round.
            const float light = std::clamp(0.55f + 0.45f * (lx * 0.6f - ny * 0.6f) - 0.3f * d, 0.0f, 1.0f);
            // A seed of 0 gives a smooth surface. Any other seed shifts the light by up to 0.125
            // either way for each pixel, which makes it look like leaves or stone.
            const float grain = seed ? (Noise(uint32_t(x) + seed, uint32_t(y)) - 0.5f) * 0.25f : 0.0f;
            img.Set(p.Flip() ? img.Width() - 1 - x : x, y, RampIndex(ramp, lo + (hi - lo) * std::clamp(light + grain, 0.0f, 1.0f)));
        }
}

// A blob standing on ground point (a, b): its centre r above the ground.
void PaintBlobAt(Pic& p, float a, float b, float z, float rx, float ry, Ramp ramp, float lo, float hi,
                 uint32_t seed = 0) {
    // z is the height of the blob's centre, so a blob meant to rest on the ground needs a z near
    // its vertical radius. It adds no shadow; the painter must call Cast where one is wanted.
    PaintBlob(p, p.G(a, b, z), rx, ry, ramp, lo, hi, seed);
}

// The number of a crop also goes into its grain in PaintField, so moving an entry changes the look
// of the fields.
enum class Crop { Grain, Hemp, Pasture, Vines, Salt, Meadow, Deck, Yard };

// A ground patch of crops, pasture or boards over (a0..a1, b0..b1).
void PaintField(Pic& p, float a0, float a1, float b0, float b1, Crop crop, int phase) {
    const float la = a1 - a0, lb = b1 - b0;
    // A field lies on the ground and covers what is already there, so painters call this before
    // anything that stands on it.
    p.Face({p.G(a0, b0), p.G(a1, b0), p.G(a1, b1), p.G(a0, b1)}, [=](float u, float v) {
        // Back to cells, counted from the patch's own corner. Furrows, pans and boards thus keep
        // their size on patches of different extent.
        const float a = u * la, b = v * lb;
        const float n = Noise(uint32_t(a * 40), uint32_t(b * 40) + uint32_t(crop) * 97);
        // Five furrows to a cell, each 30 percent of its step wide. The phase moves them by 0.3 of
        // a step, which tells the looks of one farm apart.
        const bool furrow = std::fmod(b * 5.0f + float(phase) * 0.3f, 1.0f) < 0.3f;
        switch (crop) {
        case Crop::Grain: return furrow ? RampIndex(kRampEarth, 0.3f + 0.2f * n) : RampIndex(kRampSand, 0.45f + 0.4f * n + 0.1f * float(phase));
        case Crop::Hemp: return furrow ? RampIndex(kRampEarth, 0.25f + 0.2f * n) : RampIndex(kRampGrass, 0.35f + 0.4f * n);
        case Crop::Pasture: return RampIndex(kRampGrass, 0.35f + 0.35f * n);
        // Noise above 0.92 means the bytes 235 to 255, about one grain in twelve; these become the
        // bright flowers.
        case Crop::Meadow: return n > 0.92f ? RampIndex(kRampSand, 1.0f) : RampIndex(kRampGrass, 0.4f + 0.35f * n);
        // The reverse of grain and hemp: the narrow strips carry the plants and the wide ones
        // between them are bare earth.
        case Crop::Vines: return furrow ? RampIndex(kRampGrass, 0.3f + 0.4f * n) : RampIndex(kRampEarth, 0.35f + 0.25f * n);
        case Crop::Salt: {
            const bool rim = std::fmod(a * 3.0f, 1.0f) < 0.12f || std::fmod(b * 3.0f, 1.0f) < 0.12f;
            // Pans of a third of a cell inside mud rims. A higher phase dries them: salt shows
            // where the noise is above 0.6 at phase 0, but above 0.4 at phase 1.
            return rim ? RampIndex(kRampMud, 0.4f + 0.2f * n) : (n + float(phase) * 0.2f > 0.6f ? RampIndex(kRampSnow, 0.5f + 0.5f * n) : RampIndex(kRampWater, 0.5f + 0.3f * n));
        }
        case Crop::Deck: return std::fmod(a * 6.0f, 1.0f) < 0.15f ? RampIndex(kRampWood, 0.15f) : RampIndex(kRampWood, 0.4f + 0.2f * n);
        case Crop::Yard: return RampIndex(kRampEarth, 0.35f + 0.3f * n);
        }
        // Every crop returns above. The cast matters, since all returns of a lambda without a
        // declared result must have the same type.
        return uint8_t(0);
    });
}

// A fence of posts and two rails from ground point (a0, b0) to (a1, b1).
void PaintFence(Pic& p, float a0, float b0, float a1, float b1) {
    // About three posts to a cell and at least two, which also keeps the division by posts - 1
    // below from being one by zero. A fence 0.8 cells long gets int(2.4) + 1 = 3 posts.
    const int posts = std::max(2, int(std::hypot(a1 - a0, b1 - b0) * 3.0f) + 1);
    const uint8_t rail = Lit(kRampWood, 0.45f, true);
    for (const float z : {3.0f, 6.0f}) {
        IsoPt s = p.G(a0, b0, z), e = p.G(a1, b1, z);
        PaintBar(p, s, e, 1.0f, rail);
    }
    for (int i = 0; i < posts; ++i) {
        const float t = float(i) / float(posts - 1);
        PaintPost(p, a0 + (a1 - a0) * t, b0 + (b1 - b0) * t, 0, 8.0f, 0.06f);
    }
    // The ends may come in either order, so they are sorted here. The extra 0.05 gives a fence
    // along one axis some thickness, where its box would otherwise have none.
    p.Cast(std::min(a0, a1), std::max(a0, a1) + 0.05f, std::min(b0, b1), std::max(b0, b1) + 0.05f, 7);
}

// Barrels stand in pairs: the remainder of i by 2 steps along a and the half of i along b, so four
// of them make a two by two group. An odd count leaves the last pair with one.
void PaintBarrels(Pic& p, float a, float b, int count) {
    for (int i = 0; i < count; ++i) {
        const float aa = a + 0.22f * float(i % 2), bb = b + 0.25f * float(i / 2);
        const IsoPt g = p.G(aa, bb, 0);
        PaintBlobAt(p, aa, bb, 4.0f, 3.0f, 4.5f, kRampWood, 0.15f, 0.75f);
        // Iron hoops.
        for (const float dz : {2.0f, 6.0f})
            PaintBar(p, {g.x - 2.8f, g.y - dz}, {g.x + 2.8f, g.y - dz}, 0.8f, RampIndex(kRampStone, 0.2f));
        p.Cast(aa, aa + 0.15f, bb, bb + 0.15f, 8);
    }
}

// The bed floats from 4 to 8 pixels and casts the cart's only shadow. The shaft reaches 0.35 cells
// in front of b, so a cart needs free room on that side.
void PaintCart(Pic& p, float a, float b) {
    Block bed = Box(a, a + 0.35f, b, b + 0.6f, 4, Wall::Plank, Roof::Shingle, Top::Flat, 0);
    bed.z0 = 4;
    bed.openings = 0;
    PaintBlock(p, bed);
    PaintBlobAt(p, a - 0.02f, b + 0.3f, 3.5f, 1.5f, 3.5f, kRampWood, 0.05f, 0.35f); // the wheel
    PaintBar(p, p.G(a + 0.1f, b, 6), p.G(a + 0.1f, b - 0.35f, 4), 1.0f, Lit(kRampWood, 0.4f, true));
    // Sacks on the bed.
    PaintBlobAt(p, a + 0.15f, b + 0.2f, 10, 3.0f, 2.5f, kRampSand, 0.3f, 0.9f, 5);
    // The sacks are centred at 10, just above the bed's top at 8, and must come after the bed to
    // lie on it.
    PaintBlobAt(p, a + 0.18f, b + 0.42f, 10, 3.0f, 2.5f, kRampSand, 0.3f, 0.9f, 9);
}

enum class TreeKind { Oak, Pine, Birch, Apple };

void PaintTree(Pic& p, float a, float b, TreeKind kind, float scale, uint32_t seed) {
    // The scale works on screen pixels, here and in the crowns below. The offsets in cells, such
    // as the crown's spread, stay the same for small and large trees.
    const float trunk = (kind == TreeKind::Pine ? 8.0f : 12.0f) * scale;
    // Four pixels longer than the trunk height, so that the stem runs into the crown and leaves no
    // gap.
    PaintPost(p, a, b, 0, trunk + 4, 0.1f);
    const Ramp leaves = kRampGrass;
    switch (kind) {
    case TreeKind::Oak:
    case TreeKind::Apple:
        for (int i = 0; i < 4; ++i) {
            // The offsets are at most 0.15 cells either way and come from the seed alone, so the
            // same seed gives the same crown.
            const float da = (Noise(seed, uint32_t(i)) - 0.5f) * 0.3f, db = (Noise(seed + 1, uint32_t(i)) - 0.5f) * 0.3f;
            PaintBlobAt(p, a + da, b + db, trunk + 6 * scale + float(i % 2) * 4 * scale, 8 * scale, 7 * scale, leaves,
                        0.05f, 0.7f, seed + uint32_t(i));
        }
        // The apples go over the finished crown. Their noise inputs start at 50, 60 and 70 to stay
        // apart from the 0 to 3 that the crown uses with the same seed.
        if (kind == TreeKind::Apple)
            for (int i = 0; i < 6; ++i)
                PaintBlobAt(p, a + (Noise(seed, 50u + uint32_t(i)) - 0.5f) * 0.4f, b + (Noise(seed, 60u + uint32_t(i)) - 0.5f) * 0.4f,
                            trunk + 4 * scale + Noise(seed, 70u + uint32_t(i)) * 10 * scale, 1.2f, 1.2f, kRampRoofTile, 0.6f, 1.0f);
        break;
    case TreeKind::Birch:
        // Covers the wooden post with a pale bar, so this has to follow the post and precede the
        // crown.
        PaintBar(p, p.G(a + 0.05f, b + 0.05f, 0), p.G(a + 0.05f, b + 0.05f, trunk + 6), 2.0f, RampIndex(kRampSnow, 0.6f));
        PaintBlobAt(p, a, b, trunk + 10 * scale, 6 * scale, 9 * scale, leaves, 0.25f, 0.95f, seed);
        break;
    case TreeKind::Pine:
        for (int tier = 0; tier < 4; ++tier) {
            // Four tiers that start 7 pixels apart and narrow from 9 to 3 at scale 1. A tier is 10
            // pixels high, so each overlaps the one above by 3 and no trunk shows between them.
            const float z = trunk + float(tier) * 7 * scale, w = (9.0f - 2.0f * float(tier)) * scale;
            const IsoPt g = p.G(a + 0.05f, b + 0.05f, z);
            const float x = g.x;
            const bool lit = p.Lit(true);
            p.Face({{x - w, g.y}, {x + w, g.y}, {x, g.y - 10 * scale}}, [=](float u, float v) {
                return Lit(kRampGrass, 0.1f + 0.35f * (1 - u) + 0.1f * v, lit);
            });
        }
        break;
    }
    // One box of half a cell for the whole tree. An oak at scale 1.1 casts from 13.2 + 19.8 = 33
    // pixels.
    p.Cast(a - 0.2f, a + 0.3f, b - 0.2f, b + 0.3f, trunk + 18 * scale);
}

// A boat lying at its moorings, bow to the upper right.
void PaintBoat(Pic& p, bool sail, uint32_t seed) {
    const bool lit = p.Lit(true);
    // Hull: a long lit side and the dark waterline.
    const IsoPt s0 = p.G(0.25f, 0.2f, 6), s1 = p.G(0.25f, 0.85f, 9), s2 = p.G(0.25f, 0.85f, 0), s3 = p.G(0.25f, 0.25f, 0);
    // The deck rises from 6 pixels at one end to 9 at the bow. It comes first, so that the hull's
    // near side closes its edge.
    p.Face({p.G(0.7f, 0.2f, 6), p.G(0.7f, 0.85f, 9), s1, s0}, [](float, float v) { return RampIndex(kRampWood, 0.25f + 0.1f * v); });
    // The lowest fifth of the side is the dark waterline. Above it a darker seam returns with each
    // quarter of the height, which gives the planks.
    p.Face({s0, s1, s2, s3}, [lit](float u, float v) {
        return v > 0.8f ? RampIndex(kRampMud, 0.1f) : Lit(kRampWood, std::fmod(v * 4, 1.0f) < 0.2f ? 0.2f : 0.45f + 0.1f * u, lit);
    });
    // A boat under sail has the taller mast, 34 pixels instead of 26. The sail follows and covers
    // the mast's upper part.
    PaintPost(p, 0.45f, 0.5f, 4, sail ? 34.0f : 26.0f, 0.07f);
    if (sail) {
        const IsoPt top = p.G(0.5f, 0.52f, 36), low = p.G(0.5f, 0.52f, 14);
        // An odd seed gives a sand-coloured sail and an even one a white sail; the catalogue's
        // sailing boat has seed 161 and so a sand-coloured one.
        p.Face({top + IsoPt{-9, 0}, top + IsoPt{9, 0}, low + IsoPt{10, 0}, low + IsoPt{-10, 0}}, [seed, lit](float u, float) {
            return Lit(seed % 2 ? kRampSand : kRampSnow, 0.55f + 0.3f * (1 - u), lit);
        });
    } else {
        PaintBar(p, p.G(0.48f, 0.3f, 22), p.G(0.48f, 0.75f, 22), 2.0f, RampIndex(kRampSand, 0.6f)); // the furled sail
    }
    // Only the hull counts for the shadow; mast and sail add nothing to it.
    p.Cast(0.25f, 0.7f, 0.2f, 0.85f, 10);
}

void PaintRocks(Pic& p, int count, float spread, bool foam, uint32_t seed) {
    const float la = float(p.Left()), lb = float(p.Right());
    // Foam goes down before the rocks so that they stand in it. The patches keep to the middle 60
    // percent of the footprint on both axes.
    if (foam)
        for (int i = 0; i < count * 2; ++i)
            PaintBlobAt(p, la * (0.2f + 0.6f * Noise(seed, 100u + uint32_t(i))), lb * (0.2f + 0.6f * Noise(seed, 200u + uint32_t(i))), 0,
                        6, 3, kRampFoam, 0.2f, 1.0f, seed);
    // One rock at least on every cell, so every strip shows some.
    const int cells = p.Left() * p.Right();
    // Rocks are dealt out cell by cell and start again when the cells run out. Six rocks on the
    // four cells of reef_2 give the first two cells two each; a count below the number of cells is
    // raised to it.
    for (int i = 0; i < std::max(count, cells); ++i) {
        const int cell = i % cells;
        // The cell number is split into a column along a and a row along b. The spread is the full
        // width of the scatter, so 0.7 moves a rock by up to 0.35 cells from the cell's centre.
        const float a = float(cell % p.Left()) + 0.5f + spread * (Noise(seed, uint32_t(i)) - 0.5f);
        const float b = float(cell / p.Left()) + 0.5f + spread * (Noise(seed + 7, uint32_t(i)) - 0.5f);
        const float size = 4.0f + 5.0f * Noise(seed + 3, uint32_t(i));
        PaintBlobAt(p, a, b, size * 0.4f, size * 1.2f, size * 0.9f, kRampStone, 0.05f, 0.8f, seed + uint32_t(i));
        p.Cast(a - 0.1f, a + 0.1f, b - 0.1f, b + 0.1f, size);
    }
}

// --- The catalogue -----------------------------------------------------------------------------

struct Obj {
    // More than a name: TracksOf and FlagAnchorOf look the object up by it, so a renamed building
    // can lose its animation or its flag.
    std::string file; // without extension
    // The footprint as painted, before mirroring. The object file gets left and right swapped for
    // a flipped picture.
    int left, right, h;
    bool flip;
    // Written into the object file as it stands. The meaning of the values depends on the type.
    std::vector<int32_t> header;
    // Runs after Catalogue has returned, so it has to hold copies of what it uses and no
    // references to the catalogue's local variables.
    std::function<void(Pic&)> paint;
};

// All objects of a set share its texture and its type. Several sets may have the same type, as the
// five town halls do.
struct TypeSet {
    // The base of the picture files' names. It must differ from set to set, or a later set would
    // write over the texture of an earlier one.
    std::string texture;
    uint8_t type;
    std::vector<Obj> objects;
};

// A dwelling-like block on a footprint with a door, chimney and sign.
void PaintHall(Pic& p, float n, float h, Wall wall, Roof roof, Top top, float roofH, bool stepped, int openings,
               uint32_t seed) {
    // Leaves 0.2 cells free on all sides of a square footprint of n cells, where signs, barrels
    // and beams find room.
    Block k = Box(0.2f, n - 0.2f, 0.2f, n - 0.2f, h, wall, roof, top, roofH, seed);
    k.door = true;
    k.stepped = stepped;
    k.openings = openings;
    PaintBlock(p, k);
}

// How a region builds its landmarks: the town hall, the four stages of the
// church and the chapel. Every region shows its own; region 2, the western
// Baltic, is drawn in the materials of the rest of the town.
struct RegionArt {
    // The suffix goes into texture and object names alike, so each region's landmarks get files of
    // their own.
    const char* name;                  // "" for region 2
    Wall hall, wing, hallTower;        // the town hall's hall, wing and tower
    Roof hallRoof, spire;              // the hall's roof and the towers' spires
    bool stepped;                      // stepped gables on the hall
    Wall church[2];                    // the church's walls by stage, even and odd
    Roof churchRoof;
    Wall chapel;
    Roof chapelRoof;
    // In pixels, added to the wall height of the towers and not to their spires.
    float lift;                        // towers this much taller (or lower)
};

// The style is used as an index without a check, so callers must pass 0 to 4. The table is static,
// so the returned reference stays valid.
const RegionArt& Region(int style) {
    static const RegionArt kRegions[5] = {
        // North Sea west: brick throughout under red tile, stepped gables and
        // a tall belfry.
        {"_r0", Wall::Brick, Wall::Brick, Wall::Brick, Roof::Tile, Roof::Slate, true, {Wall::Brick, Wall::Brick},
         Roof::Slate, Wall::Brick, Roof::Tile, 10},
        // North Sea east: brick under slate with plain gables, a stone tower.
        {"_r1", Wall::Brick, Wall::Timber, Wall::Stone, Roof::Slate, Roof::Slate, false, {Wall::Stone, Wall::Brick},
         Roof::Slate, Wall::Brick, Roof::Slate, 0},
        {"", Wall::Brick, Wall::Timber, Wall::Brick, Roof::Tile, Roof::Slate, true, {Wall::Stone, Wall::Brick},
         Roof::Slate, Wall::Stone, Roof::Slate, 0},
        // Central Baltic: brick Gothic, steep red roofs, the highest spires.
        {"_r3", Wall::Brick, Wall::Brick, Wall::Brick, Roof::Tile, Roof::Tile, true, {Wall::Brick, Wall::Brick},
         Roof::Tile, Wall::Brick, Roof::Tile, 16},
        // Eastern Baltic: fieldstone and timber under shingle, squat towers.
        {"_r4", Wall::Stone, Wall::Timber, Wall::Stone, Roof::Shingle, Roof::Shingle, false, {Wall::Stone, Wall::Stone},
         Roof::Shingle, Wall::Timber, Roof::Shingle, -6},
    };
    return kRegions[style];
}

// Region 2 keeps the seeds its pictures were first drawn with.
uint32_t RegionSeed(uint32_t seed, int style) { return style == 2 ? seed : seed + 100u * uint32_t(style + 1); }

// Room above the picture for a region's taller towers.
int RegionHeight(int h, int style) { return h + std::max(0, int(Region(style).lift)); }

// One texture with one picture. The style is the second header value, which tells the regions'
// town halls apart within their common type.
TypeSet TownHallSet(int style) {
    const RegionArt& r = Region(style);
    const std::string name = std::string("town_hall") + r.name;
    TypeSet set{name, 3, {}};
    set.objects.push_back({name, 3, 3, RegionHeight(124, style), false, {0, style}, [style](Pic& p) {
        const RegionArt& r = Region(style);
        // Hall, wing and tower are painted from back to front: the hall starts at b = 1.1, and the
        // other two stand before it.
        Block hall = Box(0.2f, 2.8f, 1.1f, 2.8f, 32, r.hall, r.hallRoof, Top::GableA, 28, RegionSeed(15, style));
        hall.stepped = r.stepped;
        hall.openings = 2;
        PaintBlock(p, hall);
        Block wing = Box(1.2f, 2.8f, 0.2f, 1.1f, 22, r.wing, r.hallRoof, Top::GableB, 14, RegionSeed(17, style));
        PaintBlock(p, wing);
        // In region 3 the tower is 50 + 16 = 66 pixels high and its spire adds 30. RegionHeight
        // makes that picture 140 high instead of 124.
        Block tower = Box(0.2f, 1.0f, 0.25f, 1.05f, 50 + r.lift, r.hallTower, r.spire, Top::Pyramid, 30,
                          RegionSeed(16, style));
        tower.door = true;
        PaintBlock(p, tower);
    }});
    return set;
}

// The church in its four stages, each larger than the last.
TypeSet ChurchSet(int style) {
    const RegionArt& r = Region(style);
    TypeSet set{std::string("church") + r.name, 4, {}};
    for (int k = 0; k < 4; ++k) {
        // The comparison adds 0 or 1: stages 0 and 1 stand on 3 by 4 cells, stages 2 and 3 on 4 by
        // 5. The painter gets both values by copy and so cannot drift from the declared footprint.
        const int left = 3 + (k >= 2), right = 4 + (k >= 2);
        set.objects.push_back({"church" + std::string(r.name) + "_" + std::to_string(k), left, right,
                               RegionHeight(k >= 2 ? 196 : 150, style), false, {0, style, k},
                               [k, left, right, style](Pic& p) {
            const RegionArt& r = Region(style);
            const Wall wall = r.church[k % 2];
            const float am = float(left) / 2;
            // Walls grow by 4 pixels and the roof by 3 with each stage. The seed bases 20, 25, 30
            // and 40 lie far enough apart that four stages of nave, vestry, transept and tower do
            // not share a seed.
            Block nave = Box(0.5f, float(left) - 0.4f, 1.3f, float(right) - 0.2f, 26 + 4 * float(k), wall, r.churchRoof,
                             Top::GableB, 22 + 3 * float(k), RegionSeed(20u + uint32_t(k), style));
            PaintBlock(p, nave);
            Block vestry = Box(float(left) - 1.3f, float(left) - 0.2f, 0.2f, 1.2f, 18, wall, r.churchRoof, Top::GableA, 12,
                               RegionSeed(25u + uint32_t(k), style));
            PaintBlock(p, vestry);
            // The cross arm belongs to the two large stages. It is painted over the nave, which it
            // crosses, and before the tower.
            if (k >= 2) {
                Block transept = Box(0.2f, float(left) - 0.2f, float(right) - 2.0f, float(right) - 1.1f, 26 + 4 * float(k),
                                     wall, r.churchRoof, Top::GableA, 22 + 3 * float(k), RegionSeed(30u + uint32_t(k), style));
                PaintBlock(p, transept);
            }
            // Centred on the footprint's width at the front. The tallest is stage 3 in region 3:
            // 46 + 36 + 16 = 98 pixels of wall and 58 of spire, within a picture of 196 + 16 =
            // 212.
            Block tower = Box(am - 0.55f, am + 0.55f, 0.2f, 1.3f, 46 + 12 * float(k) + r.lift, wall, r.spire, Top::Pyramid,
                              34 + 8 * float(k), RegionSeed(40u + uint32_t(k), style));
            tower.door = true;
            PaintBlock(p, tower);
        }});
    }
    return set;
}

// The tower may be lower than the base size: region 4 has a lift of -6, which makes it 30 pixels,
// while RegionHeight leaves the picture at 130.
TypeSet ChapelSet(int style) {
    const RegionArt& r = Region(style);
    const std::string name = std::string("chapel") + r.name;
    TypeSet set{name, 105, {}};
    set.objects.push_back({name, 2, 3, RegionHeight(130, style), false, {0, style}, [style](Pic& p) {
        const RegionArt& r = Region(style);
        Block nave = Box(0.3f, 1.7f, 0.9f, 2.8f, 24, r.chapel, r.chapelRoof, Top::GableB, 20, RegionSeed(106, style));
        PaintBlock(p, nave);
        Block tower = Box(0.6f, 1.4f, 0.15f, 0.9f, 36 + r.lift, r.chapel, r.chapelRoof, Top::Pyramid, 32,
                          RegionSeed(107, style));
        tower.door = true;
        PaintBlock(p, tower);
    }});
    return set;
}

// The object numbers follow from the order of this list, so a new set in the middle shifts the
// number of everything behind it. Append at the end if existing numbers must hold.
std::vector<TypeSet> Catalogue() {
    std::vector<TypeSet> sets;
    // For a type with a single, unmirrored picture whose texture and object file have the same
    // name. The header defaults to one zero.
    auto one = [&](uint8_t type, const std::string& name, int left, int right, int h, std::function<void(Pic&)> paint,
                   std::vector<int32_t> header = {0}) {
        sets.push_back({name, type, {{name, left, right, h, false, std::move(header), std::move(paint)}}});
    };

    // Public buildings.
    one(0, "trading_hall", 3, 3, 118, [](Pic& p) {
        PaintHall(p, 3, 24, Wall::Brick, Roof::Tile, Top::Pyramid, 26, false, 2, 11);
        Block lantern = Box(1.3f, 1.7f, 1.3f, 1.7f, 7, Wall::Timber, Roof::Slate, Top::Pyramid, 12, 12);
        // The hall's apex is at 24 + 26 = 50, so a base at 40 sinks the lantern into the roof.
        // Painted last, it appears to grow out of it.
        lantern.z0 = 40;
        lantern.cast = false;
        PaintBlock(p, lantern);
    });
    one(1, "shipyard_hall", 2, 3, 112, [](Pic& p) {
        Block k = Box(0.3f, 1.8f, 0.2f, 2.8f, 22, Wall::Plank, Roof::Shingle, Top::GableB, 18, 13);
        k.door = true;
        PaintBlock(p, k);
        PaintPost(p, 0.1f, 0.2f, 0, 44);
        PaintPost(p, 0.1f, 1.2f, 0, 44);
        PaintBar(p, p.G(0.12f, 0.2f, 44), p.G(0.12f, 2.3f, 40), 2.0f, Lit(kRampWood, 0.4f, p.Lit(true)));
        PaintBar(p, p.G(0.12f, 2.2f, 40), p.G(0.12f, 2.2f, 16), 0.8f, RampIndex(kRampStone, 0.15f));
        // Posts and bars add no shadow, so one narrow box stands for the whole crane.
        p.Cast(0.1f, 0.2f, 0.2f, 2.3f, 44);
    });
    one(2, "tavern", 2, 2, 106, [](Pic& p) {
        PaintHall(p, 2, 24, Wall::Timber, Roof::Tile, Top::GableA, 20, false, 1, 14);
        // The stack's top is at 34 + 16 = 50 and its middle at (1.2, 1.3). TracksOf starts the
        // tavern's smoke at that very point, so the two must be moved together.
        PaintChimney(p, 1.1f, 1.2f, 34, 16);
        // The sign: a bush on a pole over the door.
        PaintBar(p, p.G(0.2f, 0.5f, 18), p.G(-0.1f, 0.5f, 18), 1.0f, RampIndex(kRampWood, 0.1f));
        PaintBlobAt(p, -0.1f, 0.5f, 14, 3, 3, kRampGrass, 0.2f, 0.8f, 3);
        PaintBarrels(p, 0.02f, 1.3f, 3);
    });
    // Region 2's landmarks take their place among the public buildings; the loop at the end of the
    // list adds the other regions and leaves this one out.
    sets.push_back(TownHallSet(2));
    sets.push_back(ChurchSet(2));
    one(5, "money_lender", 2, 2, 104, [](Pic& p) {
        PaintHall(p, 2, 28, Wall::Stone, Roof::Slate, Top::GableB, 18, false, 1, 17);
        PaintBar(p, p.G(0.2f, 1.4f, 20), p.G(-0.05f, 1.4f, 20), 1.0f, RampIndex(kRampWood, 0.1f));
        PaintBlobAt(p, -0.05f, 1.4f, 15, 3, 3, kRampSand, 0.6f, 1.0f); // the gilt coin
    });
    one(7, "guild_hall", 2, 3, 108, [](Pic& p) {
        Block k = Box(0.2f, 1.8f, 0.2f, 2.8f, 34, Wall::Brick, Roof::Tile, Top::GableA, 26, 18);
        k.door = true;
        k.stepped = true;
        PaintBlock(p, k);
    });
    one(8, "weapons_master", 2, 2, 100, [](Pic& p) {
        PaintHall(p, 2, 22, Wall::Stone, Roof::Shingle, Top::GableA, 18, false, 1, 19);
        PaintChimney(p, 1.2f, 1.3f, 28, 18, Wall::Stone);
        PaintBlobAt(p, 0.05f, 1.5f, 5, 4, 3, kRampStone, 0.05f, 0.4f); // the anvil
        PaintPost(p, 0.05f, 0.3f, 0, 10, 0.05f); // a rack of spears
        PaintPost(p, 0.05f, 0.45f, 0, 11, 0.05f);
    });
    one(9, "bath_house", 2, 3, 96, [](Pic& p) {
        Block k = Box(0.2f, 1.8f, 0.2f, 2.8f, 20, Wall::Timber, Roof::Tile, Top::GableB, 16, 21);
        k.door = true;
        PaintBlock(p, k);
        for (const float b : {0.8f, 1.6f, 2.3f}) PaintChimney(p, 1.0f, b, 26, 10);
        PaintBlobAt(p, 0.05f, 2.5f, 2, 6, 3, kRampWater, 0.3f, 0.9f); // the tub
    });
    one(10, "town_board", 1, 1, 52, [](Pic& p) {
        PaintPost(p, 0.45f, 0.25f, 0, 22);
        PaintPost(p, 0.45f, 0.75f, 0, 22);
        Block board = Box(0.45f, 0.53f, 0.2f, 0.85f, 12, Wall::Plank, Roof::Shingle, Top::GableA, 5);
        board.z0 = 10;
        board.openings = 0;
        PaintBlock(p, board);
        // At a = 0.44 the notices lie just before the board's face at 0.45, and they follow the
        // board so as not to be covered.
        PaintBar(p, p.G(0.44f, 0.35f, 18), p.G(0.44f, 0.7f, 18), 1.0f, RampIndex(kRampSnow, 0.9f)); // a notice
        PaintBar(p, p.G(0.44f, 0.3f, 14), p.G(0.44f, 0.6f, 14), 1.0f, RampIndex(kRampSnow, 0.8f));
    }, {1, 0});
    one(11, "arsenal", 3, 3, 112, [](Pic& p) {
        Block k = Box(0.3f, 2.7f, 0.3f, 2.7f, 34, Wall::Stone, Roof::Slate, Top::Crenel, 0, 22);
        k.door = true;
        PaintBlock(p, k);
        // Stands at the front corner and rises 8 pixels above the main walls, so it comes after
        // the battlements and hides those behind it.
        Block turret = Box(0.1f, 0.7f, 0.1f, 0.7f, 42, Wall::Stone, Roof::Slate, Top::Pyramid, 14, 23);
        PaintBlock(p, turret);
    });
    one(21, "harbour", 2, 3, 100, [](Pic& p) {
        // The planks cover the whole footprint and go down first; the shed, crane and barrels are
        // set on them.
        PaintField(p, 0, 2, 0, 3, Crop::Deck, 0);
        Block k = Box(0.9f, 1.9f, 0.3f, 2.7f, 20, Wall::Plank, Roof::Shingle, Top::GableB, 16, 24);
        k.door = true;
        PaintBlock(p, k);
        PaintPost(p, 0.25f, 0.5f, 0, 36, 0.12f);
        PaintBar(p, p.G(0.3f, 0.55f, 36), p.G(-0.2f, 0.9f, 30), 2.0f, Lit(kRampWood, 0.45f, p.Lit(true)));
        PaintBar(p, p.G(-0.2f, 0.9f, 30), p.G(-0.2f, 0.9f, 12), 0.8f, RampIndex(kRampStone, 0.15f));
        PaintBarrels(p, 0.2f, 1.6f, 4);
        p.Cast(0.25f, 0.4f, 0.5f, 0.65f, 36);
    });
    // A trading place on the quay: planks, a pile of barrels and a post
    // with a hoisting beam, where a ship's cargo is handled.
    one(22, "trading_place", 1, 1, 60, [](Pic& p) {
        PaintField(p, 0, 1, 0, 1, Crop::Deck, 0);
        PaintBarrels(p, 0.3f, 0.35f, 3);
        PaintPost(p, 0.75f, 0.7f, 0, 30, 0.1f);
        PaintBar(p, p.G(0.75f, 0.7f, 30), p.G(0.75f, 0.15f, 28), 1.5f, Lit(kRampWood, 0.4f, p.Lit(true)));
        p.Cast(0.7f, 0.65f, 0.8f, 0.75f, 30);
    });
    one(27, "shipyard", 3, 3, 100, [](Pic& p) {
        PaintField(p, 0, 3, 0, 3, Crop::Yard, 0);
        PaintField(p, 0.2f, 2.0f, 0.6f, 2.0f, Crop::Deck, 0); // the slipway
        // The ribs of a hull on the stocks.
        for (int i = 0; i < 6; ++i) {
            // Six ribs from a = 0.4 to 1.65. The two bars of a rib lean together and meet at b =
            // 1.3, 14 pixels up.
            const float a = 0.4f + 0.25f * float(i);
            PaintBar(p, p.G(a, 0.8f, 2), p.G(a, 1.3f, 14), 1.5f, Lit(kRampWood, 0.4f, p.Lit(true)));
            PaintBar(p, p.G(a, 1.8f, 2), p.G(a, 1.3f, 14), 1.5f, Lit(kRampWood, 0.3f, p.Lit(false)));
        }
        PaintBar(p, p.G(0.3f, 1.3f, 3), p.G(1.9f, 1.3f, 14), 2.0f, Lit(kRampWood, 0.25f, true)); // the keel
        Block shed = Box(2.1f, 2.9f, 0.3f, 2.7f, 16, Wall::Plank, Roof::Thatch, Top::GableB, 16, 25);
        PaintBlock(p, shed);
        PaintBarrels(p, 0.1f, 2.3f, 2);
    });
    {
        // Both towers share a texture and differ in the third header value. FlagAnchorOf knows
        // them by file name and takes its heights from the blocks below.
        TypeSet towers{"defence_tower", 41, {}};
        towers.objects.push_back({"defence_tower_harbour", 2, 2, 118, false, {0, 2, 0}, [](Pic& p) {
            Block k = Box(0.25f, 1.75f, 0.25f, 1.75f, 56, Wall::Stone, Roof::Slate, Top::Crenel, 0, 26);
            k.openings = 0;
            PaintBlock(p, k);
        }});
        towers.objects.push_back({"defence_tower_gate", 2, 2, 124, false, {0, 2, 1}, [](Pic& p) {
            Block k = Box(0.25f, 1.75f, 0.25f, 1.75f, 46, Wall::Brick, Roof::Slate, Top::Pyramid, 30, 27);
            k.openings = 2;
            PaintBlock(p, k);
        }});
        sets.push_back(towers);
    }
    {
        TypeSet offices{"office", 44, {}};
        for (int s = 0; s < 5; ++s)
            offices.objects.push_back({"office_" + std::to_string(s), 2, 2, 112, false, {0, s}, [s](Pic& p) {
                // The walls grow by 5 pixels with each size, from 20 to 40, and the gable is
                // stepped from size 2 on.
                PaintHall(p, 2, 20 + 5 * float(s), Wall::Brick, Roof::Tile, Top::GableA, 20, s >= 2, 1, 30u + uint32_t(s));
                // The hoist beam under the gable.
                const float z = 20 + 5 * float(s) + 10;
                // The beam leaves the gable at b = 1.0, the middle of a wall from 0.2 to 1.8, and
                // halfway up the 20 pixel roof, so it moves up with the office's size.
                PaintBar(p, p.G(0.2f, 1.0f, z), p.G(-0.1f, 1.0f, z), 1.5f, RampIndex(kRampWood, 0.15f));
                // One barrel for size 1, two for size 2, and three for sizes 3 and 4.
                if (s >= 1) PaintBarrels(p, 0.0f, 1.4f, std::min(s, 3));
            }});
        sets.push_back(offices);
    }
    one(45, "rival_office", 2, 2, 104, [](Pic& p) {
        PaintHall(p, 2, 30, Wall::Brick, Roof::Slate, Top::GableB, 20, true, 1, 35);
        PaintBarrels(p, 0.0f, 1.5f, 2);
    });
    {
        TypeSet towers{"wall_tower", 46, {}};
        // The ten entries look the same and differ in the code, which goes into the file name and
        // the second header value. Each still has its own picture in the texture.
        for (const int code : {0, 64, 128, 192, 32, 224, 33, 97, 161, 225})
            towers.objects.push_back({"wall_tower_" + std::to_string(code), 2, 2, 118, false, {0, code, 2}, [](Pic& p) {
                Block k = Box(0.3f, 1.7f, 0.3f, 1.7f, 44, Wall::Stone, Roof::Slate, Top::Pyramid, 24, 36);
                k.openings = 0;
                PaintBlock(p, k);
            }});
        sets.push_back(towers);
    }
    {
        TypeSet walls{"town_wall", 47, {}};
        // One painter serves both directions: 224 is the mirrored picture, whose footprint of 1 by
        // 2 becomes 2 by 1 in the object file.
        for (const int facing : {32, 224})
            for (int piece = 0; piece < 3; ++piece)
                walls.objects.push_back({"town_wall_" + std::to_string(piece) + (facing == 224 ? "m" : ""), 1, 2, 74,
                                         facing == 224, {0, piece, facing, 2}, [piece](Pic& p) {
                    // The wall fills its two cells from end to end along b, so that pieces set in
                    // a row join without a gap. Piece 1 is 4 pixels higher than the others.
                    Block k = Box(0.15f, 0.85f, 0.0f, 2.0f, piece == 1 ? 30.0f : 26.0f, Wall::Stone, Roof::Slate, Top::Crenel, 0,
                                  37u + uint32_t(piece));
                    k.openings = 0;
                    PaintBlock(p, k);
                }});
        sets.push_back(walls);
    }
    one(51, "barn", 2, 3, 100, [](Pic& p) {
        Block k = Box(0.2f, 1.8f, 0.2f, 2.8f, 18, Wall::Plank, Roof::Thatch, Top::GableB, 22, 40);
        k.door = true;
        k.openings = 0;
        PaintBlock(p, k);
        PaintBar(p, p.G(0.2f, 1.1f, 0), p.G(0.2f, 1.1f, 14), 6.0f, RampIndex(kRampWood, 0.1f)); // the great doors
    });
    one(82, "well", 1, 1, 60, [](Pic& p) {
        Block ring = Box(0.25f, 0.75f, 0.25f, 0.75f, 7, Wall::Stone, Roof::Slate, Top::Flat, 0, 41);
        ring.openings = 0;
        PaintBlock(p, ring);
        PaintPost(p, 0.25f, 0.45f, 7, 16);
        PaintPost(p, 0.7f, 0.45f, 7, 16);
        Block roof = Box(0.15f, 0.85f, 0.2f, 0.8f, 1, Wall::Plank, Roof::Shingle, Top::GableA, 9, 42);
        // The roof starts at 22, one pixel below the tops of the posts at 7 + 16 = 23, so no gap
        // shows between them.
        roof.z0 = 22;
        roof.openings = 0;
        PaintBlock(p, roof);
    });

    // Farms: a base look with the farmstead, two looks of field only.
    auto farm = [&](uint8_t type, const std::string& name, Crop crop, std::function<void(Pic&, int)> extra) {
        // Three looks on one texture, the last one mirrored. The third header value is 0 for the
        // look with the house and 1 for both looks without it.
        TypeSet set{name, type, {}};
        for (int v = 0; v < 3; ++v)
            set.objects.push_back({name + "_" + std::to_string(v), 3, 3, 104, v == 2, {0, 1, v == 0 ? 0 : 1},
                                   [=](Pic& p) {
                PaintField(p, 0.05f, 2.95f, 0.05f, 2.95f, crop, v);
                // May be empty, as for the grain farm; calling an empty std::function would throw.
                // It runs after the field and before the rick or the house.
                if (extra) extra(p, v);
                if (v != 0) {
                    // A rick of hay or straw in the field's far corner.
                    Block rick = Box(2.2f, 2.7f, 2.2f, 2.7f, 6, Wall::Plank, Roof::Thatch, Top::Pyramid, 12, 55u + type);
                    rick.openings = 0;
                    PaintBlock(p, rick);
                }
                if (v == 0) {
                    Block house = Box(1.8f, 2.85f, 1.6f, 2.85f, 16, Wall::Timber, Roof::Thatch, Top::GableA, 16, 50u + type);
                    house.door = true;
                    PaintBlock(p, house);
                    PaintTree(p, 2.6f, 0.4f, TreeKind::Apple, 0.8f, type);
                }
            }});
        sets.push_back(set);
    };
    farm(83, "grain_farm", Crop::Grain, nullptr);
    farm(84, "hemp_farm", Crop::Hemp, [](Pic& p, int v) {
        for (int i = 0; i < 8; ++i)
            PaintBlobAt(p, 0.3f + 0.3f * float(i % 4), 0.3f + 0.5f * float(i / 4), 4, 3, 5, kRampGrass, 0.2f, 0.9f, 60u + uint32_t(v));
    });
    farm(85, "sheep_farm", Crop::Pasture, [](Pic& p, int v) {
        PaintFence(p, 0.1f, 0.1f, 1.6f, 0.1f);
        PaintFence(p, 0.1f, 0.1f, 0.1f, 2.9f);
        // Adding the look's number to i shifts the sheep along a, so the pictures differ while the
        // count stays at five.
        for (int i = 0; i < 5; ++i)
            PaintBlobAt(p, 0.4f + 0.25f * float((i + v) % 4), 0.5f + 0.4f * float(i), 3, 3.5f, 2.5f, kRampSnow, 0.1f, 1.0f);
    });
    farm(86, "cattle_farm", Crop::Pasture, [](Pic& p, int v) {
        PaintFence(p, 0.1f, 0.1f, 1.6f, 0.1f);
        PaintFence(p, 0.1f, 0.1f, 0.1f, 2.9f);
        for (int i = 0; i < 3; ++i)
            PaintBlobAt(p, 0.5f + 0.3f * float((i + v) % 3), 0.6f + 0.7f * float(i), 4, 5, 3.5f, kRampWood, 0.1f, 0.7f);
    });
    farm(89, "apiary", Crop::Meadow, [](Pic& p, int v) {
        for (int i = 0; i < 6; ++i)
            PaintBlobAt(p, 0.4f + 0.35f * float(i % 3), 0.5f + 0.5f * float(i / 3 + v % 2), 3, 3, 4, kRampSand, 0.2f, 0.9f, 70);
    });
    farm(92, "vineyard", Crop::Vines, [](Pic& p, int) {
        for (int row = 0; row < 4; ++row)
            for (int i = 0; i < 5; ++i)
                PaintBlobAt(p, 0.3f + 0.5f * float(i) * 0.6f, 0.3f + 0.35f * float(row) * 1.4f, 3, 2.5f, 3, kRampGrass, 0.15f,
                            0.75f, 80u + uint32_t(row));
    });

    // Workshops.
    one(87, "fishermen", 2, 2, 96, [](Pic& p) {
        PaintHall(p, 2, 16, Wall::Plank, Roof::Thatch, Top::GableA, 18, false, 1, 60);
        for (int i = 0; i < 4; ++i) PaintBar(p, p.G(0.05f, 0.9f + 0.2f * float(i), 2), p.G(0.05f, 0.9f + 0.2f * float(i), 14), 0.8f, RampIndex(kRampSand, 0.3f));
        PaintBar(p, p.G(0.05f, 0.8f, 14), p.G(0.05f, 1.7f, 14), 1.0f, RampIndex(kRampWood, 0.2f)); // the net rack
    });
    one(88, "brewery", 2, 3, 118, [](Pic& p) {
        Block k = Box(0.2f, 1.8f, 0.2f, 2.8f, 26, Wall::Brick, Roof::Tile, Top::GableB, 20, 61);
        k.door = true;
        PaintBlock(p, k);
        PaintChimney(p, 1.0f, 2.2f, 30, 26);
        PaintBarrels(p, 0.0f, 2.0f, 4);
    });
    one(90, "weaving_mill", 2, 3, 104, [](Pic& p) {
        Block k = Box(0.2f, 1.8f, 0.2f, 2.8f, 24, Wall::Timber, Roof::Tile, Top::GableA, 18, 62);
        k.door = true;
        PaintBlock(p, k);
    });
    one(91, "workshop", 2, 2, 100, [](Pic& p) {
        PaintHall(p, 2, 22, Wall::Timber, Roof::Shingle, Top::GableB, 18, false, 1, 63);
        PaintChimney(p, 1.2f, 1.0f, 30, 12);
        PaintCart(p, 0.0f, 1.2f);
    });
    one(93, "hunting_lodge", 2, 2, 96, [](Pic& p) {
        PaintHall(p, 2, 16, Wall::Plank, Roof::Shingle, Top::GableA, 16, false, 1, 64);
        for (int i = 0; i < 3; ++i) PaintBar(p, p.G(0.05f, 1.2f + 0.12f * float(i), 3), p.G(0.05f + 0.15f * float(i % 2), 1.2f + 0.12f * float(i), 3), 4.0f, Lit(kRampWood, 0.5f, true)); // logs
        PaintTree(p, 1.7f, 0.2f, TreeKind::Pine, 0.7f, 5);
    });
    one(94, "saltworks", 3, 3, 100, [](Pic& p) {
        // Phase 1 lets about 60 percent of the grains show as dry salt and leaves the rest as
        // water.
        PaintField(p, 0.05f, 2.0f, 0.05f, 2.95f, Crop::Salt, 1);
        Block k = Box(2.0f, 2.9f, 0.4f, 2.6f, 16, Wall::Plank, Roof::Shingle, Top::GableB, 14, 65);
        PaintBlock(p, k);
        PaintChimney(p, 2.3f, 1.4f, 24, 14);
    });
    one(96, "ironworks", 2, 3, 124, [](Pic& p) {
        Block k = Box(0.3f, 1.8f, 1.3f, 2.85f, 20, Wall::Stone, Roof::Slate, Top::GableA, 14, 66);
        PaintBlock(p, k);
        Block furnace = Box(0.25f, 0.95f, 0.3f, 1.1f, 52, Wall::Brick, Roof::Tile, Top::Flat, 0, 67);
        furnace.openings = 0;
        PaintBlock(p, furnace);
        PaintBlobAt(p, 0.25f, 0.7f, 6, 3, 3, kRampSand, 0.7f, 1.0f); // the glow of the hearth
        PaintBlobAt(p, 1.55f, 0.5f, 3, 9, 5, kRampMud, 0.0f, 0.5f, 68); // the ore heap
        // The ore heap is a blob and casts nothing by itself, so a low box stands in for it.
        p.Cast(1.3f, 1.8f, 0.3f, 0.7f, 8);
    });
    one(97, "pitch_maker", 2, 2, 96, [](Pic& p) {
        PaintHall(p, 2, 16, Wall::Plank, Roof::Shingle, Top::GableA, 16, false, 1, 68);
        PaintBlobAt(p, 0.1f, 1.3f, 4, 6, 4, kRampMud, 0.0f, 0.3f); // the cauldron
        PaintChimney(p, 0.3f, 0.3f, 0, 34, Wall::Stone);
    });
    one(98, "brickworks", 2, 3, 112, [](Pic& p) {
        Block shed = Box(1.1f, 1.9f, 0.2f, 2.8f, 14, Wall::Plank, Roof::Thatch, Top::GableB, 14, 69);
        shed.openings = 0;
        PaintBlock(p, shed);
        Block kiln = Box(0.15f, 0.95f, 1.6f, 2.6f, 18, Wall::Brick, Roof::Tile, Top::Pyramid, 12, 70);
        kiln.openings = 0;
        PaintBlock(p, kiln);
        PaintChimney(p, 0.45f, 2.0f, 26, 20);
        for (int i = 0; i < 3; ++i) {
            // The stacks are 0.25 cells long and 0.35 apart, ending at b = 1.15, well before the
            // kiln that starts at 1.6.
            Block stack = Box(0.2f, 0.5f, 0.2f + 0.35f * float(i), 0.45f + 0.35f * float(i), 6, Wall::Brick, Roof::Tile, Top::Flat, 0, 71);
            stack.openings = 0;
            PaintBlock(p, stack);
        }
    });
    one(99, "pottery", 2, 2, 96, [](Pic& p) {
        PaintHall(p, 2, 18, Wall::Timber, Roof::Tile, Top::GableB, 16, false, 1, 72);
        PaintBlobAt(p, 0.25f, 1.4f, 6, 7, 7, kRampBrick, 0.1f, 0.8f, 3); // the kiln dome
        for (int i = 0; i < 3; ++i) PaintBlobAt(p, 0.05f, 0.4f + 0.2f * float(i), 2, 2, 2.5f, kRampBrick, 0.3f, 1.0f);
    });
    one(100, "sawmill", 2, 3, 100, [](Pic& p) {
        Block shed = Box(0.8f, 1.9f, 0.2f, 2.8f, 16, Wall::Plank, Roof::Shingle, Top::GableB, 14, 73);
        PaintBlock(p, shed);
        // Two layers of two logs: the remainder of i sets the place along a and its half the
        // height, 3 or 7 pixels.
        for (int i = 0; i < 4; ++i) // the log pile
            PaintBar(p, p.G(0.1f + 0.12f * float(i % 2), 0.3f, 3 + 4 * float(i / 2)), p.G(0.1f + 0.12f * float(i % 2), 1.6f, 3 + 4 * float(i / 2)),
                     4.0f, Lit(kRampWood, 0.35f + 0.1f * float(i), true));
        PaintPost(p, 0.3f, 2.2f, 0, 14); // the saw frame
        PaintPost(p, 0.3f, 2.6f, 0, 14);
        PaintBar(p, p.G(0.3f, 2.2f, 14), p.G(0.3f, 2.6f, 14), 1.5f, RampIndex(kRampWood, 0.2f));
    });
    {
        TypeSet mine{"mine", 95, {}};
        // Both facings come from the same painter; 160 is the mirrored one. The number goes into
        // the file name and the header.
        for (const int facing : {96, 160})
            mine.objects.push_back({"mine_" + std::to_string(facing), 3, 3, 104, facing == 160, {0, facing}, [](Pic& p) {
                PaintField(p, 0.05f, 2.95f, 0.05f, 2.95f, Crop::Yard, 0);
                PaintBlobAt(p, 1.7f, 1.7f, 4, 36, 26, kRampEarth, 0.05f, 0.8f, 91); // the spoil heap
                PaintBlobAt(p, 2.1f, 1.5f, 16, 18, 14, kRampStone, 0.1f, 0.8f, 92);
                // The adit: a timbered mouth in the hillside.
                Block mouth = Box(0.8f, 1.0f, 0.7f, 1.5f, 14, Wall::Plank, Roof::Shingle, Top::GableB, 6, 93);
                mouth.openings = 0;
                PaintBlock(p, mouth);
                PaintBar(p, p.G(0.8f, 1.1f, 0), p.G(0.8f, 1.1f, 10), 6.0f, RampIndex(kRampMud, 0.02f));
                PaintBar(p, p.G(0.75f, 0.95f, 0), p.G(-0.2f, 0.95f, 0), 1.0f, RampIndex(kRampStone, 0.3f)); // rails
                PaintBar(p, p.G(0.75f, 1.25f, 0), p.G(-0.2f, 1.25f, 0), 1.0f, RampIndex(kRampStone, 0.3f));
                PaintCart(p, 0.2f, 0.8f);
                // One large box for the hill, whose two mounds are blobs and add no shadow.
                p.Cast(1.0f, 2.6f, 0.8f, 2.6f, 30);
            }});
        sets.push_back(mine);
    }
    one(101, "hospital", 3, 3, 124, [](Pic& p) {
        Block k = Box(0.2f, 2.8f, 1.3f, 2.8f, 26, Wall::Stone, Roof::Tile, Top::GableA, 24, 100);
        k.door = true;
        PaintBlock(p, k);
        Block shed = Box(2.0f, 2.8f, 0.2f, 0.9f, 12, Wall::Timber, Roof::Thatch, Top::GableA, 10, 109); // the herb store
        PaintBlock(p, shed);
        Block chapel = Box(0.4f, 1.3f, 0.2f, 1.2f, 30, Wall::Brick, Roof::Slate, Top::GableB, 18, 101);
        chapel.door = true;
        PaintBlock(p, chapel);
        // The chapel's ridge is at 30 + 18 = 48 and its gable's tip at a = 0.85, the middle of 0.4
        // to 1.3. The cross is set there, and its arm is centred on the same a.
        PaintPost(p, 0.85f, 0.2f, 48, 10, 0.06f); // the cross on the gable
        PaintBar(p, p.G(0.72f, 0.2f, 55), p.G(0.98f, 0.2f, 55), 1.2f, RampIndex(kRampWood, 0.2f));
    });
    {
        TypeSet stores{"warehouse", 102, {}};
        // As with the town walls, 224 is the mirrored picture of the same building; both lie in
        // one texture.
        for (const int facing : {32, 224})
            stores.objects.push_back({std::string("warehouse") + (facing == 224 ? "_m" : ""), 2, 3, 118, facing == 224, {0, facing}, [](Pic& p) {
                Block k = Box(0.2f, 1.8f, 0.2f, 2.8f, 34, Wall::Brick, Roof::Tile, Top::GableA, 28, 102);
                k.door = true;
                k.stepped = true;
                PaintBlock(p, k);
                PaintBar(p, p.G(0.2f, 1.5f, 52), p.G(-0.1f, 1.5f, 52), 1.5f, RampIndex(kRampWood, 0.15f)); // the hoist
                PaintBar(p, p.G(-0.1f, 1.5f, 52), p.G(-0.1f, 1.5f, 20), 0.8f, RampIndex(kRampStone, 0.15f));
                PaintBarrels(p, 0.0f, 2.2f, 2);
            }});
        sets.push_back(stores);
    }
    one(103, "mint", 2, 2, 112, [](Pic& p) {
        PaintHall(p, 2, 30, Wall::Stone, Roof::Slate, Top::Pyramid, 20, false, 1, 103);
        PaintChimney(p, 1.4f, 1.4f, 34, 16, Wall::Stone);
    });
    one(104, "university", 3, 3, 150, [](Pic& p) {
        Block k = Box(0.2f, 2.8f, 1.1f, 2.8f, 36, Wall::Brick, Roof::Slate, Top::GableA, 26, 104);
        PaintBlock(p, k);
        Block wing = Box(1.2f, 2.8f, 0.2f, 1.1f, 26, Wall::Brick, Roof::Slate, Top::GableB, 16, 108);
        PaintBlock(p, wing);
        Block tower = Box(0.25f, 0.95f, 0.25f, 0.95f, 52, Wall::Brick, Roof::Slate, Top::Pyramid, 40, 105);
        tower.door = true;
        PaintBlock(p, tower);
    });
    sets.push_back(ChapelSet(2));

    // Monuments.
    one(6, "festival_cross", 1, 1, 70, [](Pic& p) {
        Block plinth = Box(0.2f, 0.8f, 0.2f, 0.8f, 8, Wall::Stone, Roof::Slate, Top::Flat, 0, 110);
        plinth.openings = 0;
        PaintBlock(p, plinth);
        PaintPost(p, 0.45f, 0.45f, 8, 32, 0.12f);
        PaintBar(p, p.G(0.5f, 0.3f, 34), p.G(0.5f, 0.7f, 34), 2.0f, Lit(kRampStone, 0.7f, true));
    }, {1, 0});
    one(55, "statue", 1, 1, 72, [](Pic& p) {
        Block plinth = Box(0.2f, 0.8f, 0.2f, 0.8f, 14, Wall::Stone, Roof::Slate, Top::Flat, 0, 111);
        plinth.openings = 0;
        PaintBlock(p, plinth);
        // The figure's centre at 24 with a radius of 10 puts its foot on the plinth's top at 14.
        // The head, centred at 37 with a radius of 3, begins at 34 where the body ends.
        PaintBlobAt(p, 0.5f, 0.5f, 24, 4, 10, kRampStone, 0.2f, 0.95f); // the figure
        PaintBlobAt(p, 0.5f, 0.5f, 37, 3, 3, kRampStone, 0.2f, 0.95f);
    }, {1, 0});

    // Reefs (on the sea) and rocks (on land) in the sizes the view asks for.
    sets.push_back({"reef", kTypeReef, {
        {"reef_1", 1, 1, 40, false, {0, 0}, [](Pic& p) { PaintRocks(p, 3, 0.5f, true, 120); }},
        {"reef_2", 2, 2, 60, false, {0, 0}, [](Pic& p) { PaintRocks(p, 6, 0.7f, true, 121); }},
    }});
    sets.push_back({"rock", kTypeRock, {
        {"rock_1", 1, 1, 40, false, {0}, [](Pic& p) { PaintRocks(p, 2, 0.4f, false, 130); }},
        {"rock_2", 2, 1, 50, false, {0}, [](Pic& p) { PaintRocks(p, 4, 0.6f, false, 131); }},
    }});

    // The town's furniture.
    sets.push_back({"trees", kTypeSway, {
        {"tree_oak", 1, 1, 72, false, {0}, [](Pic& p) { PaintTree(p, 0.5f, 0.5f, TreeKind::Oak, 1.1f, 140); }},
        {"tree_pine", 1, 1, 72, false, {0}, [](Pic& p) { PaintTree(p, 0.5f, 0.5f, TreeKind::Pine, 1.1f, 141); }},
        {"tree_birch", 1, 1, 66, false, {0}, [](Pic& p) { PaintTree(p, 0.5f, 0.5f, TreeKind::Birch, 1.0f, 142); }},
        {"tree_apple", 1, 1, 56, false, {0}, [](Pic& p) { PaintTree(p, 0.5f, 0.5f, TreeKind::Apple, 0.8f, 143); }},
    }});
    // The two fences run along a and along b, so neither needs a mirrored picture.
    sets.push_back({"fences", kTypeFence, {
        {"fence_a", 1, 1, 36, false, {0}, [](Pic& p) { PaintFence(p, 0.1f, 0.5f, 0.9f, 0.5f); }},
        {"fence_b", 1, 1, 36, false, {0}, [](Pic& p) { PaintFence(p, 0.5f, 0.1f, 0.5f, 0.9f); }},
    }});
    sets.push_back({"yard", kTypeYard, {
        {"barrels", 1, 1, 36, false, {0}, [](Pic& p) { PaintBarrels(p, 0.3f, 0.3f, 4); }},
        {"cart", 1, 1, 40, false, {0}, [](Pic& p) { PaintCart(p, 0.3f, 0.2f); }},
    }});
    // The market stall, the town's festival place: a monument the town puts
    // up at its stall points with the cell's byte as the key, market ground
    // inside the walls (the walls stand from a town's founding).
    sets.push_back({"market", kTypeMonument, {
        {"market_stall", 1, 1, 48, false, {1, kMarketStallKey}, [](Pic& p) {
             for (const float a : {0.2f, 0.75f})
                 for (const float b : {0.2f, 0.8f}) PaintPost(p, a, b, 0, 16, 0.05f);
             Block awning = Box(0.15f, 0.85f, 0.15f, 0.9f, 1, Wall::Plank, Roof::Tile, Top::GableA, 7, 150);
             // The awning rests on the four posts, which are 16 pixels high.
             awning.z0 = 16;
             awning.openings = 0;
             PaintBlock(p, awning);
             PaintBarrels(p, 0.3f, 0.35f, 2);
         }},
    }});
    sets.push_back({"boats", kTypeBoat, {
        {"boat_moored", 1, 1, 56, false, {0}, [](Pic& p) { PaintBoat(p, false, 160); }},
        {"boat_sail", 1, 1, 56, false, {0}, [](Pic& p) { PaintBoat(p, true, 161); }},
    }});
    // The other regions' landmarks come last, so that the pieces above keep
    // their numbers in the object list.
    for (const int style : {0, 1, 3, 4}) {
        sets.push_back(TownHallSet(style));
        sets.push_back(ChurchSet(style));
        sets.push_back(ChapelSet(style));
    }
    return sets;
}

} // namespace

namespace {

// --- Animation tracks -----------------------------------------------------------------------

void FillRect(IndexedImage& img, int x0, int y0, int x1, int y1, uint8_t colour) {
    // The right and lower bounds are not painted, so neighbouring rectangles can share a number
    // without overlapping. Reversed or equal bounds paint nothing.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.Set(x, y, colour);
}

// Distances run between whole pixel coordinates and the edge counts as inside: a radius of 2
// around a whole-numbered centre covers 13 pixels.
void FillDisc(IndexedImage& img, float cx, float cy, float r, uint8_t colour) {
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x)
            if ((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy) <= r * r) img.Set(x, y, colour);
}

// Smoke puffs rising from a chimney and thinning out, looped.
GenTrack Smoke(float a, float b, float z) {
    // The frame is 12 by 24 pixels, and PaintTrack puts the middle of its lower edge on the given
    // point.
    return {a, b, z, 12, 24, {{{180, 0}, 6}}, [](IndexedImage& img, int, int f) {
                for (int k = 0; k < 3; ++k) {
                    // Three puffs, two frames apart on a path of six steps. Frame 0 has them 0, 7
                    // and 14 pixels up, and after frame 5 the same picture returns, so the loop
                    // has no jump. Puffs widen and grow lighter with the height.
                    const float rise = float((f + 2 * k) % 6) * 3.5f;
                    FillDisc(img, 6.0f + float(k % 2) * 1.5f, 20.0f - rise, 1.5f + rise / 8.0f,
                             RampIndex(kRampStone, 0.55f + rise / 60.0f));
                }
            }};
}

// Two lit windows that flicker a little: drawn over the fog at night.
GenTrack LitWindows(float a, float b, float z) {
    return {a, b, z, 12, 6, {{{700, 0}, 2}}, [](IndexedImage& img, int, int f) {
                // The second frame is slightly darker; the flicker is nothing but the change
                // between the two.
                const uint8_t light = RampIndex(kRampSand, f ? 0.85f : 1.0f);
                FillRect(img, 1, 1, 4, 6, light);
                FillRect(img, 8, 1, 11, 6, light);
            }};
}

// A pennant waving from a pole top.
GenTrack Pennant(float a, float b, float z) {
    return {a, b, z, 10, 8, {{{150, 1}, 3}}, [](IndexedImage& img, int, int f) {
                for (int x = 1; x < 10; ++x) {
                    const int dy = int(std::lround(std::sin(float(x + 2 * f) * 0.9f) * 1.2f));
                    // The cloth narrows from seven rows at the pole to one at the tip, while dy
                    // moves each column up or down by at most one pixel.
                    const int half = (10 - x) / 3;
                    for (int y = 4 - half + dy; y <= 4 + half + dy; ++y) img.Set(x, y, RampIndex(kRampBrick, 0.6f));
                }
                FillRect(img, 0, 0, 1, 8, RampIndex(kRampWood, 0.2f));
            }};
}

// The yard's five: a stack of timber while it works, two carpenters, a
// crane swinging its load, the hull rising in three stages, a tar fire.
std::vector<GenTrack> YardTracks() {
    const uint8_t wood = RampIndex(kRampWood, 0.5f), dark = RampIndex(kRampWood, 0.15f),
                  skin = RampIndex(kRampSand, 0.6f);
    // The place in this list decides the chunk type a track is written under, so entries must not
    // be reordered.
    return {
        {2.4f, 0.2f, 0, 14, 8, {{{1000, 0}, 1}}, [=](IndexedImage& img, int, int) {
             // Each layer is two pixels high and one shorter at both ends than the layer below.
             for (int r = 0; r < 4; ++r) FillRect(img, r, 6 - 2 * r, 14 - r, 8 - 2 * r, r % 2 ? wood : dark);
         }},
        {1.0f, 0.6f, 0, 16, 12, {{{300, 1}, 3}}, [=](IndexedImage& img, int, int f) {
             for (int m = 0; m < 2; ++m) {
                 const int x = 3 + 9 * m;
                 FillRect(img, x, 5, x + 2, 12, dark);
                 FillRect(img, x, 3, x + 2, 5, skin);
                 // Adding m puts the second carpenter a step ahead of the first, so the two arms
                 // do not move together.
                 const int arm = (f + m) % 3;
                 FillRect(img, x + 2, 4 + arm, x + 4, 5 + arm, skin);
             }
         }},
        {2.0f, 2.0f, 0, 20, 40, {{{400, 1}, 4}}, [=](IndexedImage& img, int, int f) {
             FillRect(img, 9, 4, 11, 40, dark);
             const int reach = 4 + 3 * f;
             FillRect(img, 10 - reach / 2, 4, 10 + reach, 6, dark);
             FillRect(img, 10 + reach - 2, 6, 10 + reach - 1, 12 + f, dark);
             FillRect(img, 10 + reach - 4, 12 + f, 10 + reach + 1, 15 + f, wood);
         }},
        {1.1f, 1.3f, 0, 40, 18, {{{1000, 0}, 3}}, [=](IndexedImage& img, int, int f) {
             // The top row goes from 14 to 9 to 4, so the hull is 4, 9 and then 14 rows high while
             // its lower edge stays on the ground.
             const int top = 14 - 5 * f;
             for (int y = top; y < 18; ++y) {
                 const int inset = std::max(0, (18 - y) / 2 - f);
                 FillRect(img, 4 + inset + (y - top) / 3, y, 36 - inset - (y - top) / 3, y + 1, (y % 3) ? wood : dark);
             }
         }},
        {0.2f, 2.7f, 0, 8, 14, {{{120, 0}, 4}}, [](IndexedImage& img, int, int f) {
             FillRect(img, 1, 11, 7, 14, RampIndex(kRampStone, 0.2f));
             FillDisc(img, 4.0f, 9.0f - float(f % 2), 2.0f, RampIndex(kRampBrick, 0.9f));
             FillDisc(img, 4.0f + float(f % 3) - 1.0f, 4.0f - float(f), 1.5f, RampIndex(kRampStone, 0.7f));
         }},
    };
}

// The tracks each generated building carries, by its file name.
std::vector<GenTrack> TracksOf(const std::string& file) {
    if (file == "tavern") return {LitWindows(0.8f, 0.0f, 10), Smoke(1.2f, 1.3f, 50)};
    if (file == "harbour") return {LitWindows(0.9f, 0.0f, 10)};
    if (file == "shipyard_hall") return {Pennant(0.12f, 0.2f, 50)};
    if (file == "shipyard") return YardTracks();
    // Every other name is passed on to the table of the works.
    return WorksTracksOf(file);
}

// The ground point a defence tower flies its flag from.
bool FlagAnchorOf(const std::string& file, float& a, float& b, float& z) {
    a = b = 1.0f;
    // The heights follow from the towers' blocks: the top of the harbour tower's wall at 56, and
    // the tip of the gate tower's roof at 46 + 30 = 76. Both must be changed along with the
    // blocks. For any other name z stays unset and the result is false.
    if (file == "defence_tower_harbour") z = 56;
    else if (file == "defence_tower_gate") z = 76;
    else return false;
    return true;
}

} // namespace

namespace {

// One sequence of a building's track ready for the atlas: its frames and
// where they stand in the picture.
struct ReadySequence {
    std::vector<uint32_t> params;
    int x = 0, y = 0; // the frames' corner in the picture
    std::vector<IndexedImage> frames;
    // Empty until GenerateTownBuildings packs the sequence; afterwards it has one entry for each
    // frame, in the same order. Both drawing the atlas and writing the chunks read it.
    std::vector<std::pair<int, int>> at; // each frame's place in the atlas
};
using ReadyTrack = std::vector<ReadySequence>;

// The copy starts out in the key colour and takes key pixels along, so transparent parts stay
// transparent.
IndexedImage Mirrored(const IndexedImage& img) {
    IndexedImage out(img.Width(), img.Height(), kTownKeyIndex);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) out.Set(img.Width() - 1 - x, y, img.Get(x, y));
    return out;
}

// Paints a track's frames for a picture of footprint `left` painted before
// mirroring; a whole-picture track is cut to what its frames cover.
ReadyTrack PaintTrack(const GenTrack& t, const Pic& pic, int width, int height) {
    ReadyTrack ready;
    for (size_t q = 0; q < t.sequences.size(); ++q) {
        ReadySequence seq;
        seq.params = t.sequences[q].params;
        const int w = t.whole ? width : t.w, h = t.whole ? height : t.h;
        for (int f = 0; f < t.sequences[q].frames; ++f) {
            IndexedImage frame(w, h, kTownKeyIndex);
            t.paint(frame, int(q), f);
            // Frames are painted unmirrored and turned as a whole, so a track's painter need not
            // know which way its building faces.
            seq.frames.push_back(pic.Flip() ? Mirrored(frame) : frame);
        }
        if (t.whole) {
            // One box around what all frames of the sequence cover, with x1 and y1 just outside.
            // Cutting each frame to its own size would make the animation jump, since there is one
            // corner for the sequence.
            int x0 = w, y0 = h, x1 = 0, y1 = 0;
            for (const IndexedImage& fr : seq.frames)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (fr.Get(x, y) != kTownKeyIndex) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
            // If nothing was painted, a single transparent pixel is kept, so the frames still have
            // a valid size.
            if (x1 <= x0) x0 = y0 = 0, x1 = y1 = 1;
            for (IndexedImage& fr : seq.frames) {
                IndexedImage cut(x1 - x0, y1 - y0, kTownKeyIndex);
                for (int y = y0; y < y1; ++y)
                    for (int x = x0; x < x1; ++x) cut.Set(x - x0, y - y0, fr.Get(x, y));
                fr = std::move(cut);
            }
            seq.x = x0, seq.y = y0;
        } else {
            const IsoPt at = pic.G(t.a, t.b, t.z);
            // A mirrored picture has its point mirrored too.
            const int cx = pic.Flip() ? width - 1 - int(at.x) : int(at.x);
            // The point is the middle of the frame's lower edge. A 12 by 24 frame at (50, 60) has
            // its corner at (44, 36).
            seq.x = cx - t.w / 2, seq.y = int(at.y) - t.h;
        }
        ready.push_back(std::move(seq));
    }
    return ready;
}

// The types placed as scenery or ground, which are never built or burnt.
bool IsScenery(uint8_t type) {
    // A type found here gets no site chunk. When a new kind of scenery is added to the catalogue,
    // its type belongs in this list.
    for (const uint8_t t : {6, 10, 55, 12, 13, 15, 18, 19, 20, 22, 23, 25, 26})
        if (type == t) return true;
    return false;
}

// The building site under a building: trodden earth over its footprint with
// timber laid out on it, cut to the footprint's diamond. Its parameters are
// the four flame anchors over it (down in the low 16 bits, across in the
// high).
ReadySequence PaintSite(const Pic& pic, int width, int height, uint32_t seed) {
    const float l = float(pic.Left()), r = float(pic.Right());
    IndexedImage frame(width, height, kTownKeyIndex);
    // Filled without the flip and mirrored as a whole further down; passing the flag here too
    // would turn it back.
    FillFace(frame, 0, 0, width, height, false, {pic.G(0, 0), pic.G(l, 0), pic.G(l, r), pic.G(0, r)}, [&](float u, float v) {
        const float a = u * l, b = v * r;
        const bool inner = u > 0.2f && u < 0.8f && v > 0.2f && v < 0.8f;
        // Beams keep to the middle 60 percent of the footprint: three to a cell across a, and
        // thinner ones, two to a cell across b, in the half with the smaller u.
        const bool beam = inner && (std::fmod(a * 3.0f, 1.0f) < 0.18f || (std::fmod(b * 2.0f, 1.0f) < 0.1f && u < 0.5f));
        return beam ? RampIndex(kRampWood, 0.45f) : RampIndex(kRampEarth, 0.3f + 0.25f * Noise(uint32_t(a * 40) + seed, uint32_t(b * 40)));
    });
    if (pic.Flip()) frame = Mirrored(frame);
    int x0 = width, y0 = height, x1 = 0, y1 = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (frame.Get(x, y) != kTownKeyIndex) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x + 1), y1 = std::max(y1, y + 1);
    ReadySequence site;
    // A picture without any site pixels gives a sequence without frames, for which no chunk is
    // written.
    if (x1 <= x0) return site;
    IndexedImage cut(x1 - x0, y1 - y0, kTownKeyIndex);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) cut.Set(x - x0, y - y0, frame.Get(x, y));
    site.frames.push_back(std::move(cut));
    site.x = x0, site.y = y0;
    // Two fires and two plumes of smoke spread over the footprint.
    for (const auto& [fa, fb] : {std::pair{0.35f, 0.35f}, {0.7f, 0.45f}, {0.45f, 0.75f}, {0.65f, 0.65f}}) {
        const IsoPt at = pic.G(fa * l, fb * r);
        const int px = pic.Flip() ? width - 1 - int(at.x) : int(at.x);
        // Measured from the corner of the cut picture. Negative distances become 0 first, since a
        // negative number turned unsigned would spill into the other half. 20 down and 35 across
        // give 35 * 65536 + 20 = 2293780.
        site.params.push_back(uint32_t(std::max(int(at.y) - y0, 0)) | uint32_t(std::max(px - x0, 0)) << 16);
    }
    return site;
}

} // namespace

// Each set goes through the same steps: paint all pictures, pack the frames, compose the atlas,
// write the files. The first failed write ends it with false, and by then the list, the index and
// the files on disk may already hold earlier objects.
bool GenerateTownBuildings(DataGenContext& ctx, std::string& list, uint16_t& index) {
    for (const TypeSet& set : Catalogue()) {
        struct Done {
            IndexedImage picture;
            ShadowPicture shadow;
            ReadySequence site; // no frames for scenery
        };
        std::vector<Done> done;
        int width = 0, pictureH = 0, shadowH = 0;
        // Track frames lie in a band under the shadows, in rows; flag anchors
        // are points.
        std::vector<std::vector<ReadyTrack>> tracks;
        std::vector<std::pair<int, int>> flags;
        for (const Obj& o : set.objects) {
            IndexedImage picture(int(kHalf) * (o.left + o.right), o.h, kTownKeyIndex);
            Pic pic(picture, o.left, o.right, o.flip);
            // Must come before PaintShadow, because the painter is what fills the list of casters.
            o.paint(pic);
            // Added even for an object without tracks, so that tracks, flags and done keep the
            // same index as the set's objects.
            tracks.emplace_back();
            for (const GenTrack& t : TracksOf(o.file)) tracks.back().push_back(PaintTrack(t, pic, picture.Width(), picture.Height()));
            float fa = 0, fb = 0, fz = 0;
            // Without an anchor the point is (-1, -1), and a negative x later means that no flag
            // chunk is written. The point is taken as painted, which holds because both towers
            // with a flag are unmirrored.
            const IsoPt pole = FlagAnchorOf(o.file, fa, fb, fz) ? pic.G(fa, fb, fz) : IsoPt{-1, -1};
            flags.emplace_back(int(pole.x), int(pole.y));
            ShadowPicture shadow = PaintShadow(o.left, picture.Width(), picture.Height(), o.flip, pic.Casters());
            // An object's slot is as wide as the wider of its picture and its shadow. The loops
            // that draw the atlas and write the files step by the same amount; if one of the three
            // changes, pictures and coordinates no longer match.
            width += std::max(picture.Width(), shadow.img.Width());
            pictureH = std::max(pictureH, picture.Height());
            shadowH = std::max(shadowH, shadow.img.Height());
            ReadySequence site = IsScenery(set.type) ? ReadySequence{} : PaintSite(pic, picture.Width(), picture.Height(), set.type);
            // Comes last in the loop, since pic still refers to the picture that is moved away
            // here.
            done.push_back({std::move(picture), std::move(shadow), std::move(site)});
        }
        // The band's rows are as wide as the pictures' row, or 512 pixels.
        const int bandMax = std::max(width, 512);
        int bandX = 0, bandY = 0, rowH = 0, bandW = 0;
        auto pack = [&](ReadySequence& seq) {
            for (const IndexedImage& fr : seq.frames) {
                // Starts a new row when the frame would pass the band's width: at 500 of 512, a
                // frame 20 wide goes below. The test for bandX > 0 lets a frame wider than the
                // band take a row of its own without leaving an empty one. bandY must grow before
                // rowH is cleared.
                if (bandX > 0 && bandX + fr.Width() > bandMax) bandX = 0, bandY += rowH, rowH = 0;
                // The place is stored for the whole atlas, so the picture and shadow heights must
                // be final. That is why packing waits until all objects of the set are painted.
                seq.at.emplace_back(bandX, pictureH + shadowH + bandY);
                bandX += fr.Width();
                bandW = std::max(bandW, bandX);
                rowH = std::max(rowH, fr.Height());
            }
        };
        for (size_t i = 0; i < tracks.size(); ++i) {
            pack(done[i].site);
            for (ReadyTrack& track : tracks[i])
                for (ReadySequence& seq : track) pack(seq);
        }
        // The last row is still open after packing, so its height has to be added.
        const int bandH = bandY + rowH;
        // Swaying scenery keeps copies of its pictures under the band, one row
        // per frame after the first.
        const bool sways = set.type == kTypeSway;
        const int swayTop = pictureH + shadowH + bandH;
        const int atlasH = swayTop + (sways ? (kSwayFrames - 1) * pictureH : 0);
        // The atlas in winter `level` (0 none): snow on the pictures and
        // their copies.
        auto compose = [&](int level) {
            // A single wide frame can make the band wider than the row of pictures, so the larger
            // of the two counts.
            IndexedImage atlas(std::max(width, bandW), atlasH, kTownKeyIndex);
            int x = 0;
            for (size_t i = 0; i < set.objects.size(); ++i) {
                const Done& d = done[i];
                for (int copy = 0; copy < (sways ? kSwayFrames : 1); ++copy) {
                    IndexedImage picture = copy ? SwayCopy(d.picture, copy, kTownKeyIndex) : d.picture;
                    // Snow is laid on after the copy is bent, so it follows the edges of that
                    // copy. All copies of an object share one seed.
                    if (level) PaintSnowOnEdges(picture, level, kTownKeyIndex, 500u + uint32_t(i));
                    atlas.Draw(picture, x, copy ? swayTop + (copy - 1) * pictureH : 0, kTownKeyIndex);
                }
                // Shadows, sites and track frames are drawn alike at every winter level; only the
                // pictures change.
                if (!d.shadow.empty) atlas.Draw(d.shadow.img, x, pictureH, kTownKeyIndex);
                for (size_t f = 0; f < d.site.frames.size(); ++f)
                    atlas.Draw(d.site.frames[f], d.site.at[f].first, d.site.at[f].second, kTownKeyIndex);
                for (const ReadyTrack& track : tracks[i])
                    for (const ReadySequence& seq : track)
                        for (size_t f = 0; f < seq.frames.size(); ++f)
                            atlas.Draw(seq.frames[f], seq.at[f].first, seq.at[f].second, kTownKeyIndex);
                x += std::max(d.picture.Width(), d.shadow.img.Width());
            }
            return atlas;
        };
        const std::string texture = std::string(kTextureFolder) + set.texture + ".png";
        const IndexedImage atlas = compose(0);
        if (!WriteIndexedPng(ctx, texture.c_str(), atlas, TownPalette())) return false;
        // The mask is made from the finished atlas and so has the same layout, which lets one set
        // of coordinates serve both textures.
        if (!WriteIndexedPng(ctx, velmora::FogTextureName(texture).c_str(), MaskOf(atlas), MaskPalette())) return false;
        std::vector<ObjectChunkSpec> winter;
        // Slot 0 is the snowless atlas written above, so the winter textures start at 1.
        if (sways)
            for (int slot = 1; slot < velmora::kWinterSlots; ++slot) {
                const std::string name = std::string(kTextureFolder) + set.texture + "_w" + std::to_string(slot) + ".png";
                const IndexedImage snowed = compose(slot);
                if (!WriteIndexedPng(ctx, name.c_str(), snowed, TownPalette())) return false;
                if (!WriteIndexedPng(ctx, velmora::FogTextureName(name).c_str(), MaskOf(snowed), MaskPalette())) return false;
                // Holds no frames of its own: the snow-covered atlas has the same layout, so the
                // coordinates of the plain one apply. The same chunks go to all objects of the
                // set.
                winter.push_back({velmora::kChunkWinter, {{uint32_t(slot)}, 0, 0, {}, name, kTownColourKey}});
            }

        int x = 0;
        for (size_t i = 0; i < set.objects.size(); ++i) {
            const Obj& o = set.objects[i];
            const Done& d = done[i];
            ObjectFileSpec spec;
            // The caller's counter moves on with each object, and the name is added to the list in
            // the same pass, so number and list position advance together.
            spec.index = index++;
            spec.type = set.type;
            spec.colourKey = kTownColourKey;
            spec.image = {uint16_t(x), 0, uint16_t(d.picture.Width()), uint16_t(d.picture.Height())};
            // A mirrored picture stands on the mirrored footprint.
            spec.footprintLeft = uint8_t(o.flip ? o.right : o.left);
            spec.footprintRight = uint8_t(o.flip ? o.left : o.right);
            spec.headerValues = o.header;
            // Takes the footprint after the swap, as the strips must fit the picture as it lies in
            // the atlas.
            spec.strips = FootprintStrips(spec.footprintLeft, spec.footprintRight, x, 0, d.picture.Height());
            spec.texture = texture;
            if (!d.shadow.empty) spec.chunks.push_back(ShadowChunk(d.shadow, x, x, pictureH));
            // The site it rises out of and burns down to.
            if (!d.site.frames.empty())
                spec.chunks.push_back({velmora::kChunkSite,
                                       {d.site.params, int16_t(x + d.site.x), int16_t(d.site.y),
                                        {{uint16_t(d.site.at[0].first), uint16_t(d.site.at[0].second),
                                          uint16_t(d.site.frames[0].Width()), uint16_t(d.site.frames[0].Height())}},
                                        "", 0}});
            // Track t is the chunks of type t + 3, its sequences in order.
            for (size_t t = 0; t < tracks[i].size(); ++t)
                for (const ReadySequence& q : tracks[i][t]) {
                    // The frames' corner is given in atlas coordinates, so the object's own x is
                    // added to its place in the picture.
                    PartTableSpec seq{q.params, int16_t(x + q.x), int16_t(q.y), {}, "", 0};
                    for (size_t f = 0; f < q.frames.size(); ++f)
                        seq.frames.push_back({uint16_t(q.at[f].first), uint16_t(q.at[f].second), uint16_t(q.frames[f].Width()),
                                              uint16_t(q.frames[f].Height())});
                    spec.chunks.push_back({velmora::kChunkFirstTrack + int32_t(t), seq});
                }
            // A tower's flag anchor: one point of its picture.
            if (flags[i].first >= 0)
                spec.chunks.push_back({velmora::kChunkFirstTrack,
                                       {{}, 0, 0, {{uint16_t(x + flags[i].first), uint16_t(flags[i].second), 1, 1}}, "", 0}});
            if (sways) {
                // The copies: frame k lies k - 1 rows of pictures under the band.
                PartTableSpec frames{{kSwayFrameMs}, 0, 0, {{0, 0, spec.image.width, spec.image.height}}, "", 0};
                // Has to agree with where compose draws the copies: copy 1 at swayTop and each
                // further one a picture row lower. The row's step is the tallest picture of the
                // set, not this object's height.
                for (int k = 1; k < kSwayFrames; ++k)
                    frames.frames.push_back({0, uint16_t(swayTop + (k - 1) * pictureH), spec.image.width, spec.image.height});
                spec.chunks.push_back({velmora::kChunkFirstTrack, frames});
                spec.chunks.insert(spec.chunks.end(), winter.begin(), winter.end());
            }
            const std::string file = o.file + ".obj";
            if (!ctx.WriteBinary(kObjectFolder + file, velmora::WriteObjectFile(spec))) return false;
            // Added only after the file was written, as a bare name without its folder, and closed
            // by a zero byte that separates it from the next.
            list += file;
            list.push_back('\0');
            x += std::max(d.picture.Width(), d.shadow.img.Width());
        }
    }
    // Carries on with the same list and counter, so the flagstones are numbered after all
    // buildings and scenery.
    return GenerateFlagstones(ctx, list, index);
}

} // namespace datagen
