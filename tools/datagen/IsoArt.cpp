/*
 * Paints town tiles as palette indices and supplies the palettes that turn those indices into
 * colours. Each tile painter walks one 34 x 22 cell at (ox, oy), skips pixels outside the diamond
 * and picks a ramp entry from a brightness made of relief light and hashed noise. The relief is a
 * sum of waves on the tile lattice, so its shading joins up between tiles painted with the same
 * seed. Snow goes over a tile that is already painted, while an edge tile paints its own two
 * grounds. Nothing is random between runs: the same arguments give the same pixels.
 */
#include "IsoArt.h"

#include <algorithm>
#include <cmath>

namespace datagen {

namespace {

constexpr float kTwoPi = 6.2831853f;

// Both end colours are reached exactly, since step i lies at i / (count - 1). A ramp of one entry
// takes the dark colour, which avoids dividing by zero.
void FillRamp(Palette& p, Ramp r, Rgba dark, Rgba light) {
    for (int i = 0; i < r.count; ++i)
        p[size_t(r.first + i)] = Mix(dark, light, r.count > 1 ? float(i) / float(r.count - 1) : 0.0f);
}

// The ramps fill entries 1 to 255 without gap or overlap, so a ramp that grows must take its
// entries from a neighbour. Entry 0 stays the key.
Palette MakeTownPalette() {
    Palette p{};
    p[kTownKeyIndex] = {255, 0, 255, 255};
    FillRamp(p, kRampBrick, {74, 30, 22}, {192, 96, 66});
    FillRamp(p, kRampRoofTile, {86, 28, 20}, {214, 92, 54});
    FillRamp(p, kRampGrass, {34, 56, 20}, {126, 158, 62});
    FillRamp(p, kRampEarth, {66, 46, 28}, {170, 134, 90});
    FillRamp(p, kRampSand, {146, 120, 78}, {238, 216, 164});
    FillRamp(p, kRampMud, {48, 38, 28}, {114, 94, 64});
    FillRamp(p, kRampWater, {14, 36, 66}, {72, 134, 172});
    FillRamp(p, kRampFoam, {168, 198, 214}, {250, 252, 255});
    FillRamp(p, kRampStone, {58, 58, 62}, {192, 190, 186});
    FillRamp(p, kRampSnow, {206, 214, 228}, {252, 252, 255});
    FillRamp(p, kRampWood, {58, 36, 20}, {164, 112, 62});
    FillRamp(p, kRampSnowShade, {44, 70, 26}, {70, 98, 38});
    FillRamp(p, kRampSnowGrass, {76, 106, 40}, {118, 148, 58});
    FillRamp(p, kRampSnowLight, {130, 160, 66}, {164, 190, 88});
    FillRamp(p, kRampSnowEarth, {120, 92, 58}, {178, 144, 100});
    return p;
}

// Uses only the low 16 bits, so callers shift the hash to draw further values from it.
float Unit(uint32_t h) { return float(h & 0xFFFF) / 65535.0f; }

// Waves of the tile lattice; `fine` allows the doubled ones (a rippled sea),
// which read as stripes on land.
Relief MakeRelief(uint32_t seed, float scale, bool fine) {
    Relief r;
    const int k[4][2] = {{1, 0}, {0, 1}, {1, 1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        const uint32_t h = Hash(i, 7, seed);
        const int mu = fine ? 1 + int(h % 2) : 1, mv = fine ? 1 + int(h >> 3) % 2 : 1;
        // The wave numbers must stay whole, or the pattern would break at tile borders. Amplitudes
        // come out between 0.5 and 1.5 times the scale.
        r.waves[i] = {k[i][0] * mu, k[i][1] * mv, scale * (0.5f + Unit(h >> 8)), kTwoPi * Unit(h >> 16)};
    }
    r.count = 4;
    return r;
}

} // namespace

const Palette& TownPalette() {
    static const Palette p = MakeTownPalette();
    return p;
}

const Palette& MaskPalette() {
    static const Palette p = [] {
        Palette m{};
        for (int i = 0; i < 256; ++i) m[size_t(i)] = {uint8_t(i), uint8_t(i), uint8_t(i), 255};
        return m;
    }();
    return p;
}

// Clamping keeps an overshooting t from spilling into the next material's entries. For grass
// (first 16, count 32), t = 0.5 gives 15.5, rounded to 16, hence entry 32.
uint8_t RampIndex(Ramp r, float t) {
    const int i = int(std::lround(std::clamp(t, 0.0f, 1.0f) * float(r.count - 1)));
    return uint8_t(r.first + i);
}

// Measures from pixel centres, which keeps the shape symmetric. In row 0 the vertical share is
// 10.5 / 11, leaving room only for columns 16 and 17.
bool InTileDiamond(int x, int y) {
    const float dx = std::fabs(float(x) + 0.5f - kIsoTileW / 2.0f) / (kIsoTileW / 2.0f);
    const float dy = std::fabs(float(y) + 0.5f - kIsoRowPair / 2.0f) / (kIsoRowPair / 2.0f);
    return dx + dy <= 1.0f;
}

// Undoes the slanted down step first: (17, 11) gives v = 1 and u = 0, and (34, 0) gives u = 1 and
// v = 0.
void TileLattice(float x, float y, float& u, float& v) {
    v = y / float(kIsoDownY);
    u = (x - float(kIsoDownX) * v) / float(kIsoTileW);
}

float Relief::Height(float x, float y) const {
    float u, v;
    TileLattice(x, y, u, v);
    float h = 0;
    for (int i = 0; i < count; ++i)
        h += waves[i].amplitude * std::sin(kTwoPi * (float(waves[i].ku) * u + float(waves[i].kv) * v) + waves[i].phase);
    return h;
}

float Relief::Light(int x, int y, float strength) const {
    // Light from the upper left and above: faces rising to the right and
    // downwards turn towards it.
    const float fx = float(x), fy = float(y);
    // Slopes are height differences across one pixel, centred on it. Level ground gives 0.5, and
    // strength sets how fast a slope reaches black or full light.
    const float hx = Height(fx + 0.5f, fy) - Height(fx - 0.5f, fy);
    const float hy = Height(fx, fy + 0.5f) - Height(fx, fy - 0.5f);
    return std::clamp(0.5f + strength * (hx + hy), 0.0f, 1.0f);
}

void PaintGround(IndexedImage& img, int ox, int oy, Ground ground, uint32_t seed) {
    // Gentle swells: the grain and the tufts carry the look, the relief only
    // shades it so that neighbouring tiles run on into each other.
    const Relief relief = MakeRelief(seed, ground == Ground::Mud ? 0.4f : 0.2f, false);
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            const uint32_t h = Hash(x + ox, y + oy, seed);
            // Fine grain of up to 0.25 either way, plus coarser grain of up to 0.15 shared by
            // blocks of 2 x 2 pixels.
            const float grain = (Unit(h) - 0.5f) * 0.5f + (Unit(Hash(x / 2 + ox, y / 2 + oy, seed + 1)) - 0.5f) * 0.3f;
            float t = relief.Light(x, y, 1.5f) + grain;
            uint8_t index = 0;
            switch (ground) {
            case Ground::Grass:
                // Tufts: a lit tip with its shadow below and to the right.
                if (h % 11 == 0) t += 0.35f;
                else if (Hash(x - 1, y - 1, seed) % 11 == 0) t -= 0.3f;
                // Three pixels in four use the entries that whiten in winter; the rest stay green.
                // Each third of the brightness is stretched over its own ramp: t = 0.6 becomes
                // 0.75 of kRampSnowGrass, entry 237.
                if (h % 4 != 0) {
                    index = t < 0.3f   ? RampIndex(kRampSnowShade, t / 0.3f)
                            : t < 0.7f ? RampIndex(kRampSnowGrass, (t - 0.3f) / 0.4f)
                                       : RampIndex(kRampSnowLight, (t - 0.7f) / 0.3f);
                } else {
                    index = RampIndex(kRampGrass, t);
                }
                break;
            case Ground::Earth:
                if (h % 17 == 0) index = RampIndex(kRampStone, 0.4f + t * 0.4f); // pebbles
                else index = h % 3 == 0 ? RampIndex(kRampSnowEarth, t) : RampIndex(kRampEarth, t * 0.9f + 0.05f);
                break;
            case Ground::Sand: index = RampIndex(kRampSand, 0.25f + t * 0.7f); break;
            case Ground::Mud:
                // Water shows only in darker pixels, so puddles gather on the shaded side of the
                // relief.
                index = (h % 9 == 0 && t < 0.45f) ? RampIndex(kRampWater, 0.2f + t) // puddles
                                                  : RampIndex(kRampMud, t);
                break;
            }
            img.Set(ox + x, oy + y, index);
        }
}

void PaintSnowCover(IndexedImage& img, int ox, int oy, float cover, uint32_t seed) {
    // The altered seed gives the drifts waves of their own, apart from those of the ground below.
    const Relief drifts = MakeRelief(seed ^ 0x5A0u, 1.0f, false);
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            // Snow lies first in the hollows of the drifts.
            const float depth = 0.5f - drifts.Height(float(x), float(y)) / 4.0f + (Unit(Hash(x, y, seed)) - 0.5f) * 0.1f;
            // Pixels below the threshold keep the ground already there. With cover 0.25 the depth
            // must pass 0.75, which means a drift height under about -1.
            if (depth > 1.0f - cover) img.Set(ox + x, oy + y, RampIndex(kRampSnow, drifts.Light(x, y, 2.0f)));
        }
}

void PaintWater(IndexedImage& img, int ox, int oy, uint32_t seed) {
    Relief swell = MakeRelief(seed, 0.6f, true);
    // Replaces the last diagonal wave with a shorter, weaker one; 3 and 1 are whole, so the sea
    // still joins up.
    swell.waves[3] = {3, 1, 0.25f, kTwoPi * Unit(Hash(3, 3, seed))}; // the fine ripples
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            const float t = swell.Light(x, y, 3.0f);
            const uint32_t h = Hash(x + ox, y + oy, seed);
            uint8_t index = RampIndex(kRampWater, 0.15f + t * 0.7f);
            if (t > 0.8f && h % 5 == 0) index = RampIndex(kRampFoam, Unit(h >> 4)); // glints on the crests
            img.Set(ox + x, oy + y, index);
        }
}

// The near ground fills the whole diamond first, then the far side and the shore are laid over it.
// The side indexes the corner arrays directly, so it must be 0 to 3.
void PaintEdge(IndexedImage& img, int ox, int oy, Ground near, Far far, int side, uint32_t seed) {
    PaintGround(img, ox, oy, near, seed);
    IndexedImage farTile(kIsoTileW, kIsoRowPair, kTownKeyIndex);
    if (far == Far::Sea) PaintWater(farTile, 0, 0, seed);
    else PaintGround(farTile, 0, 0, Ground::Sand, seed);
    // Unit vectors to the diamond's corners: up-left, up-right, down-right, down-left.
    const float nx[4] = {-1, 1, 1, -1}, ny[4] = {-1, -1, 1, 1};
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            const float p = (float(x) + 0.5f - kIsoTileW / 2.0f) / (kIsoTileW / 2.0f);
            const float q = (float(y) + 0.5f - kIsoRowPair / 2.0f) / (kIsoRowPair / 2.0f);
            // Bends the dividing line by up to 0.08. Along it the bracket runs from -1 to 1, which
            // makes three whole waves, so the line leaves the tile with the same offset at both
            // ends.
            const float wobble = 0.08f * std::sin(kTwoPi * (p * ny[side] - q * nx[side]) * 1.5f + float(seed % 7));
            const float s = p * nx[side] + q * ny[side] - wobble;
            // s grows towards the far corner and is 0 on the dividing line. For the sea, 0.1 is
            // water, 0 is foam, -0.1 is wet sand and -0.3 keeps the near ground; with sand as the
            // far side there is no band between.
            if (s > 0.06f) img.Set(ox + x, oy + y, farTile.Get(x, y));
            else if (far == Far::Sea && s > -0.06f) img.Set(ox + x, oy + y, RampIndex(kRampFoam, 0.4f + Unit(Hash(x, y, seed)) * 0.6f));
            else if (far == Far::Sea && s > -0.22f) // the wet band the waves leave
                img.Set(ox + x, oy + y, RampIndex(kRampSand, 0.05f + Unit(Hash(x, y, seed + 2)) * 0.2f));
        }
}

// Tests the index, not the colour. The values 0 and 255 are also the black and white entries of
// MaskPalette.
IndexedImage MaskOf(const IndexedImage& img) {
    IndexedImage mask(img.Width(), img.Height(), 0);
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.Get(x, y) != kTownKeyIndex) mask.Set(x, y, 255);
    return mask;
}

Image KeyedFigureSheet(const Image& painted) {
    Image out(painted.Width(), painted.Height());
    const Rgba key{uint8_t(kTownColourKey >> 16), uint8_t(kTownColourKey >> 8), uint8_t(kTownColourKey), 255};
    for (int y = 0; y < painted.Height(); ++y)
        for (int x = 0; x < painted.Width(); ++x) {
            Rgba p = painted.Get(x, y);
            // Alpha 127 turns into the key and 128 becomes fully opaque with its colour unchanged,
            // so no half-blended edge is left.
            const bool covered = p.a >= 128;
            p.a = 255;
            out.Set(x, y, covered ? p : key);
        }
    return out;
}

} // namespace datagen
