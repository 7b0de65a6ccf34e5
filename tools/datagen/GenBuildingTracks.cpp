// The moving parts of the town's businesses and walls, drawn by code in the
// town palette: smoke and steam over the chimneys, a loom at work, a pitch
// cauldron on its fire, bees over the hives, herdsmen and vintners; the
// grain and hemp fields in their growth stages with the sowers, reapers and
// hoers; the ironworks' furnace, its workers and its smoke; the fishermen's
// nets; the sawyers; archers and a pitch pot on the town wall. Figures are
// nine pixels tall, lit from the upper left like everything in the town.
#include "BuildingTracks.h"
#include "IsoArt.h"
#include "IsoBuildings.h"

#include "townview/ObjectFile.h"

#include <algorithm>
#include <cmath>

namespace datagen {
namespace {

using velmora::ObjectFileSpec;
using velmora::PartTableSpec;

float Unit(uint32_t a, uint32_t b) { return float(PaintHash(a, b) & 0xFF) / 255.0f; }

void FillRect(IndexedImage& img, int x0, int y0, int x1, int y1, uint8_t colour) {
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) img.Set(x, y, colour);
}

void FillDisc(IndexedImage& img, float cx, float cy, float r, uint8_t colour) {
    for (int y = int(cy - r); y <= int(cy + r); ++y)
        for (int x = int(cx - r); x <= int(cx + r); ++x)
            if ((float(x) - cx) * (float(x) - cx) + (float(y) - cy) * (float(y) - cy) <= r * r) img.Set(x, y, colour);
}

void Line(IndexedImage& img, float x0, float y0, float x1, float y1, uint8_t colour) {
    const int n = int(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0))) + 1;
    for (int i = 0; i <= n; ++i) {
        const float t = float(i) / float(n);
        img.Set(int(std::lround(x0 + (x1 - x0) * t)), int(std::lround(y0 + (y1 - y0) * t)), colour);
    }
}

// --- Figures --------------------------------------------------------------------------------

const uint8_t kSkin = RampIndex(kRampSand, 0.62f);
const uint8_t kHose = RampIndex(kRampWood, 0.12f);

// A worker whose feet stand at (x, y): `arm` 0 down, 1 forward, 2 raised,
// 3 stretched out, 4 bent to the ground; `step` swings the legs. Returns
// the hand's point.
struct Hand {
    int x, y;
};
Hand Figure(IndexedImage& img, int x, int y, uint8_t tunic, int arm, int step = 0) {
    const bool bent = arm == 4;
    const int top = bent ? y - 6 : y - 8;
    if (step % 2) {
        img.Set(x - 1, y - 1, kHose), img.Set(x + 1, y - 1, kHose), img.Set(x - 1, y - 2, kHose), img.Set(x + 1, y - 2, kHose);
    } else {
        img.Set(x, y - 1, kHose), img.Set(x, y - 2, kHose);
    }
    FillRect(img, x - 1, top + 2, x + 2, y - 2, tunic);
    img.Set(x - 1, top + 2, RampIndex(kRampWood, 0.45f)); // the lit shoulder
    FillRect(img, bent ? x + 1 : x, top, bent ? x + 3 : x + 2, top + 2, kSkin);
    Hand h{x + 2, top + 4};
    switch (arm) {
    case 1: h = {x + 3, top + 3}; break;
    case 2: h = {x + 2, top - 1}; break;
    case 3: h = {x + 4, top + 2}; break;
    case 4: h = {x + 3, y - 1}; break;
    default: break;
    }
    Line(img, float(x + 2), float(top + 2), float(h.x), float(h.y), kSkin);
    return h;
}

const uint8_t kTunics[] = {RampIndex(kRampBrick, 0.45f), RampIndex(kRampWater, 0.3f), RampIndex(kRampGrass, 0.25f),
                           RampIndex(kRampWood, 0.35f), RampIndex(kRampStone, 0.45f)};

// --- Smoke, steam and fire ------------------------------------------------------------------

// Puffs rising from a point in the frame's bottom centre and thinning out,
// looped over `frames`; `lo` the shade of a fresh puff on `ramp`.
GenTrack Puffs(float a, float b, float z, Ramp ramp, float lo, int frames, uint32_t time, float size) {
    const int w = int(10 + 6 * size), h = int(18 + 10 * size);
    return {a, b, z, w, h, {{{time, 0}, frames}}, [=](IndexedImage& img, int, int f) {
                for (int k = 0; k < 3; ++k) {
                    const float age = float((f + k * frames / 3) % frames) / float(frames);
                    const float rise = age * float(h - 6);
                    const float drift = age * age * 4.0f * size;
                    FillDisc(img, float(w) / 2 - 1 + drift + float(k % 2), float(h) - 3 - rise, (1.3f + 2.5f * age) * size,
                             RampIndex(ramp, std::min(1.0f, lo + 0.35f * age)));
                }
            }};
}

GenTrack Smoke(float a, float b, float z) { return Puffs(a, b, z, kRampStone, 0.45f, 6, 180, 1.0f); }
GenTrack Steam(float a, float b, float z) { return Puffs(a, b, z, kRampSnow, 0.55f, 6, 150, 1.1f); }
// The kilns' thick, dark smoke.
GenTrack KilnSmoke(float a, float b, float z) { return Puffs(a, b, z, kRampStone, 0.12f, 8, 140, 1.4f); }

void Flames(IndexedImage& img, int cx, int y, int f, int width) {
    for (int k = -width; k <= width; ++k) {
        const int tall = 2 + int(Unit(uint32_t(k + 9), uint32_t(f)) * 3.0f);
        for (int j = 0; j < tall; ++j)
            img.Set(cx + k, y - j, j + 1 >= tall ? RampIndex(kRampSand, 1.0f) : RampIndex(kRampRoofTile, 0.7f));
    }
}

// A cauldron of pitch on its fire: the flames under it, the pitch bubbling
// and its black fumes.
GenTrack PitchCauldron(float a, float b) {
    return {a, b, 0, 18, 22, {{{160, 0}, 4}}, [](IndexedImage& img, int, int f) {
                Flames(img, 3, 21, f, 1);
                Flames(img, 14, 21, f + 2, 1);
                const uint8_t pitch = RampIndex(kRampMud, 0.02f), gloss = RampIndex(kRampStone, 0.6f);
                for (int k = 0; k < 3; ++k) {
                    const int bx = 5 + (k * 4 + f * 3) % 9;
                    FillDisc(img, float(bx), 12.0f, (f + k) % 2 ? 1.5f : 1.0f, pitch);
                    img.Set(bx - 1, 11, gloss);
                }
                for (int k = 0; k < 2; ++k) {
                    const float rise = float((f + 2 * k) % 4) * 2.5f;
                    FillDisc(img, 8.0f + float(k) * 2 + rise * 0.3f, 8.0f - rise, 1.2f + rise * 0.2f, RampIndex(kRampStone, 0.08f + rise * 0.02f));
                }
            }};
}

// --- Standard tracks ------------------------------------------------------------------------

// A loom before the weavers' door: the beater swings, the shuttle runs.
GenTrack Loom(float a, float b) {
    return {a, b, 0, 18, 18, {{{180, 1}, 4}}, [](IndexedImage& img, int, int f) {
                const uint8_t frame = RampIndex(kRampWood, 0.3f), warp = RampIndex(kRampSnow, 0.8f);
                FillRect(img, 2, 3, 3, 17, frame);
                FillRect(img, 13, 3, 14, 17, frame);
                FillRect(img, 2, 3, 14, 4, frame);
                for (int x = 4; x < 13; x += 2) FillRect(img, x, 4, x + 1, 14, warp);
                FillRect(img, 3, 12, 13, 14, RampIndex(kRampWater, 0.5f)); // the cloth woven
                const int beater = 6 + f;
                FillRect(img, 3, beater, 13, beater + 1, RampIndex(kRampWood, 0.15f));
                img.Set(4 + f * 3, beater + 2, RampIndex(kRampSand, 0.9f)); // the shuttle
                Figure(img, 16, 17, kTunics[1], f % 2 ? 1 : 3);
            }};
}

// Bees in a swarm over the hives.
GenTrack Bees(float a, float b) {
    return {a, b, 4, 30, 14, {{{120, 0}, 4}}, [](IndexedImage& img, int, int f) {
                for (int k = 0; k < 9; ++k) {
                    const float t = float(f) * 1.57f + float(k) * 0.7f;
                    img.Set(15 + int(std::lround(std::cos(t) * (6 + k % 4 * 2))), 7 + int(std::lround(std::sin(t * 1.3f) * 4)),
                            RampIndex(kRampSand, k % 2 ? 0.95f : 0.2f));
                }
            }};
}

// A herdsman or vintner at work: a figure with a crook, a hoe or a basket.
GenTrack Worker(float a, float b, uint8_t tunic, uint32_t time, bool bend) {
    return {a, b, 0, 12, 12, {{{time, 1}, 3}}, [=](IndexedImage& img, int, int f) {
                const Hand h = Figure(img, 5, 11, tunic, bend ? (f == 2 ? 4 : f + 1) : (f == 1 ? 1 : 0));
                Line(img, float(h.x), float(h.y - 3), float(h.x), float(h.y + 2), RampIndex(kRampWood, 0.2f));
            }};
}

// --- Fields ---------------------------------------------------------------------------------

// Ground point of a 3 x 3 farm's picture.
IsoPt FarmPoint(const IndexedImage& img, float a, float b, float z = 0) { return IsoGround(3, img.Height(), a, b, z); }

struct FieldRect {
    float a0, a1, b0, b1;
};

// The crop of growth stage `stage` of `stages` over the field's rectangles:
// ploughed earth, sprouts, young green, tall green, ripe, and stubble with
// sheaves for grain; for hemp four stages up to its flowering.
void PaintStage(IndexedImage& img, const std::vector<FieldRect>& field, bool hemp, int stage, int stages) {
    for (const FieldRect& r : field) {
        const float la = r.a1 - r.a0, lb = r.b1 - r.b0;
        FillFace(img, 0, 0, img.Width(), img.Height(), false,
                 {FarmPoint(img, r.a0, r.b0), FarmPoint(img, r.a1, r.b0), FarmPoint(img, r.a1, r.b1), FarmPoint(img, r.a0, r.b1)},
                 [&](float u, float v) {
                     const float a = r.a0 + u * la, b = r.b0 + v * lb;
                     const float n = Unit(uint32_t(a * 37), uint32_t(b * 41) + uint32_t(stage) * 13);
                     const bool furrow = std::fmod(b * 5.0f, 1.0f) < 0.35f;
                     const uint8_t earth = RampIndex(kRampEarth, (furrow ? 0.22f : 0.38f) + 0.15f * n);
                     const float grown = float(stage) / float(std::max(stages - 2, 1));
                     if (stage == 0) return earth;
                     if (!hemp && stage == stages - 1)
                         return n > 0.85f ? RampIndex(kRampSand, 0.35f) : RampIndex(kRampSand, 0.55f + 0.2f * n);
                     if (!hemp && stage == stages - 2) return RampIndex(kRampSand, 0.7f + 0.3f * n);
                     if (hemp && stage == stages - 1 && n > 0.8f) return RampIndex(kRampSnow, 0.7f); // flowering
                     // Sprouts in rows on the ridges, then green closing
                     // over the furrows, lighter as it grows.
                     if (stage == 1) return !furrow && n < 0.45f ? RampIndex(kRampGrass, 0.55f + 0.3f * n) : earth;
                     if (stage == 2 && furrow) return earth;
                     return RampIndex(kRampGrass, 0.3f + 0.45f * grown + 0.2f * n);
                 });
    }
    // Tall crops stand up from the ground; the harvested field gets sheaves.
    const bool standing = hemp ? stage >= 2 : (stage >= 3 && stage < stages - 1);
    if (standing || (!hemp && stage == stages - 1)) {
        const FieldRect& r = field[0];
        for (int i = 0; i < 40; ++i) {
            const float a = r.a0 + 0.1f + (r.a1 - r.a0 - 0.2f) * Unit(uint32_t(i), 900u);
            const float b = r.b0 + 0.1f + (r.b1 - r.b0 - 0.2f) * Unit(uint32_t(i), 901u);
            const IsoPt g = FarmPoint(img, a, b);
            if (standing) {
                const bool ripe = !hemp && stage == stages - 2;
                const int tall = hemp ? 2 + stage * 2 : 4;
                Line(img, g.x, g.y, g.x, g.y - float(tall), ripe ? RampIndex(kRampSand, 0.9f) : RampIndex(kRampGrass, 0.55f));
            } else if (i % 4 == 0) {
                FillRect(img, int(g.x) - 1, int(g.y) - 4, int(g.x) + 2, int(g.y), RampIndex(kRampSand, 0.8f));
                img.Set(int(g.x), int(g.y) - 2, RampIndex(kRampWood, 0.2f));
            }
        }
    }
}

GenTrack Stages(const std::vector<FieldRect>& field, bool hemp, int stages) {
    GenTrack t{0, 0, 0, 0, 0, {{{}, stages}}, [=](IndexedImage& img, int, int f) { PaintStage(img, field, hemp, f, stages); }};
    t.whole = true;
    return t;
}

// Workers on the field, painted in a 44 x 14 frame: each sequence walks in,
// works or walks off.
enum class Field { Walk, Sow, Scythe, Bind, Hoe };
GenSequence Seq(std::vector<uint32_t> params, int frames) { return {std::move(params), frames}; }

void PaintFieldWork(IndexedImage& img, Field what, int f, int frames) {
    const int people = what == Field::Hoe ? 1 : 2;
    for (int p = 0; p < people; ++p) {
        const int home = 14 + 16 * p;
        const uint8_t tunic = kTunics[(p + int(what)) % 5];
        switch (what) {
        case Field::Walk: Figure(img, 2 + (home - 2) * f / std::max(frames - 1, 1), 13 - p, tunic, 0, f); break;
        case Field::Sow: {
            const Hand h = Figure(img, home, 13 - p, tunic, f == 0 ? 1 : 3);
            if (f > 0)
                for (int s = 0; s < 3; ++s) img.Set(h.x + 1 + s * 2, h.y + 2 + s, RampIndex(kRampSand, 0.9f));
            break;
        }
        case Field::Scythe: {
            const Hand h = Figure(img, home + f, 13 - p, tunic, f % 2 ? 4 : 1);
            Line(img, float(h.x), float(h.y), float(h.x + (f % 2 ? 4 : 2)), float(h.y + (f % 2 ? 0 : 3)), RampIndex(kRampStone, 0.8f));
            break;
        }
        case Field::Bind:
            Figure(img, home, 13 - p, tunic, f == 1 ? 4 : 1);
            FillRect(img, home + 3, 10 - p, home + 5, 14 - p, RampIndex(kRampSand, 0.8f)); // the sheaf
            break;
        case Field::Hoe: {
            const Hand h = Figure(img, home, 13, tunic, f == 2 ? 4 : 2 - f);
            Line(img, float(h.x), float(h.y), float(h.x + 2), float(13), RampIndex(kRampWood, 0.2f));
            break;
        }
        }
    }
}

GenTrack FieldWorkers(std::vector<std::pair<Field, GenSequence>> seqs) {
    GenTrack t{1.2f, 1.0f, 0, 44, 14, {}, nullptr};
    std::vector<std::pair<Field, int>> kinds;
    for (auto& [what, seq] : seqs) {
        kinds.push_back({what, seq.frames});
        t.sequences.push_back(std::move(seq));
    }
    t.paint = [kinds](IndexedImage& img, int s, int f) { PaintFieldWork(img, kinds[size_t(s)].first, f, kinds[size_t(s)].second); };
    return t;
}

// The sowers walk in, broadcast the seed (the field is sown when that ends)
// and walk off; the reapers walk in, mow and bind the last sheaves (the
// field is harvested when that begins). Group controllers with repeats.
std::vector<GenTrack> GrainFarmTracks(const std::vector<FieldRect>& field, bool workers) {
    std::vector<GenTrack> tracks{Stages(field, false, 6)};
    if (!workers) return tracks;
    tracks.push_back(FieldWorkers({{Field::Walk, Seq({250, 0, 500, 1, 200, 0, 1, 1, 0}, 4)},
                                   {Field::Sow, Seq({220, 1, 500, 1, 200, 1, 2, 2, 2}, 3)},
                                   {Field::Walk, Seq({250, 0, 500, 1, 1500, 2, 0, 1, 0}, 4)}}));
    tracks.push_back(FieldWorkers({{Field::Walk, Seq({250, 0, 400, 1, 200, 0, 1, 1, 0}, 4)},
                                   {Field::Scythe, Seq({200, 0, 400, 1, 100, 1, 2, 3, 2}, 4)},
                                   {Field::Bind, Seq({300, 0, 400, 1, 800, 2, 0, 1, 0}, 3)}}));
    return tracks;
}

std::vector<GenTrack> HempFarmTracks(const std::vector<FieldRect>& field, bool workers) {
    std::vector<GenTrack> tracks{Stages(field, true, 4)};
    if (workers)
        tracks.push_back(FieldWorkers({{Field::Hoe, Seq({220, 1, 600, 2, 400, 0, 0, 2, 2}, 3)},
                                       {Field::Walk, Seq({250, 0, 600, 2, 900, 0, 0, 1, 0}, 4)}}));
    return tracks;
}

// --- The ironworks --------------------------------------------------------------------------

// Set B: the hearth glowing, and blazing while the furnace is tapped.
GenTrack Furnace() {
    return {0.25f, 0.7f, 1, 12, 12, {{{150, 1}, 4}, {{110, 0}, 6}}, [](IndexedImage& img, int s, int f) {
                const float heat = s == 0 ? 0.5f + 0.1f * float(f) : 1.0f - 0.08f * float(f);
                FillDisc(img, 6, 8, 3.0f + (s ? 1.5f : 0.0f), RampIndex(kRampRoofTile, heat));
                FillDisc(img, 6, 8, 1.5f + (s ? 1.0f : 0.0f), RampIndex(kRampSand, heat));
                if (s == 1) // the iron running out
                    for (int x = 6; x < 12 && x < 6 + f * 2; ++x) img.Set(x, 11, RampIndex(kRampSand, 1.0f));
            }};
}

// Set A: the smelters stoke, carry ore, hammer, rest, rake the hearth and,
// after raking, tap the furnace (sequence 5, the second group).
GenTrack Smelters() {
    auto p = [](uint32_t time, uint32_t pingPong, uint32_t pause, uint32_t group, uint32_t next) {
        return std::vector<uint32_t>{time, pingPong, 300, 2, pause, group, next};
    };
    return {0.05f, 1.55f, 0, 26, 16,
            {{p(180, 0, 300, 0, 0), 4}, {p(200, 0, 300, 0, 0), 4}, {p(150, 1, 200, 0, 0), 3},
             {p(400, 0, 600, 0, 0), 2}, {p(180, 1, 200, 0, 1), 3}, {{200, 0, 300, 1, 400, 1, 0}, 4}},
            [](IndexedImage& img, int s, int f) {
                const uint8_t iron = RampIndex(kRampStone, 0.2f);
                switch (s) {
                case 0: { // a shovel of charcoal into the hearth
                    const Hand h = Figure(img, 10, 15, kTunics[3], f < 2 ? 4 : 1);
                    FillRect(img, h.x, h.y - 1, h.x + 3, h.y + 1, iron);
                    break;
                }
                case 1: { // ore carried in a basket
                    const int x = 22 - f * 4;
                    Figure(img, x, 15, kTunics[0], 2, f);
                    FillRect(img, x - 1, 5, x + 3, 7, RampIndex(kRampMud, 0.3f));
                    break;
                }
                case 2: { // the bloom hammered on the anvil
                    const Hand h = Figure(img, 12, 15, kTunics[4], f == 0 ? 2 : 1);
                    FillRect(img, 15, 12, 19, 15, iron);
                    FillRect(img, h.x, h.y - 1, h.x + 2, h.y + 1, iron);
                    if (f == 2) img.Set(17, 11, RampIndex(kRampSand, 1.0f));
                    break;
                }
                case 3: Figure(img, 14, 15, kTunics[3], f ? 0 : 1); break;
                case 4: { // the hearth raked
                    const Hand h = Figure(img, 12, 15, kTunics[3], 3);
                    Line(img, float(h.x), float(h.y), float(2 + f), float(13), RampIndex(kRampWood, 0.2f));
                    break;
                }
                default: { // the furnace tapped with a long bar
                    const Hand h = Figure(img, 14, 15, kTunics[4], 1);
                    Line(img, float(h.x), float(h.y), float(1), float(12 + (f % 2)), iron);
                    if (f >= 2) img.Set(2, 13, RampIndex(kRampSand, 1.0f));
                    break;
                }
                }
            }};
}

// --- The fishermen's house ------------------------------------------------------------------

// Table A: the nets drying on their rack, lifting in the wind.
GenTrack Nets() {
    GenTrack t{0, 0, 0, 0, 0, {{{300, 1}, 4}}, [](IndexedImage& img, int, int f) {
                   const uint8_t cord = RampIndex(kRampSand, 0.3f), knot = RampIndex(kRampSand, 0.15f);
                   for (int i = 0; i <= 8; ++i) {
                       const float b = 0.85f + 0.1f * float(i);
                       const float sway = float(f) * 0.5f * std::sin(float(i) * 0.8f);
                       const IsoPt top = IsoGround(2, img.Height(), 0.05f, b, 13.5f);
                       Line(img, top.x + 0.5f, top.y + 1, top.x + 0.5f + sway, top.y + 9, cord);
                       for (int k = 2; k < 9; k += 3) img.Set(int(top.x + sway * float(k) / 9.0f), int(top.y) + k, knot);
                   }
               }};
    t.whole = true;
    return t;
}

// Table B: a fisherman mending a net on the ground, then stretching.
GenTrack Mender() {
    return {0.15f, 0.45f, 0, 16, 12, {{{260, 1}, 4}}, [](IndexedImage& img, int, int f) {
                const Hand h = Figure(img, 6, 11, kTunics[1], f < 3 ? 4 : 2);
                FillRect(img, 8, 10, 15, 12, RampIndex(kRampSand, 0.25f));
                img.Set(h.x, h.y, RampIndex(kRampSnow, 0.9f)); // the netting needle
            }};
}

// --- The sawmill ----------------------------------------------------------------------------

const uint8_t kLog = RampIndex(kRampWood, 0.45f);

// Worker A: table 0 fetches a log from the pile; table 1 brings fresh logs.
GenTrack FetchLog() {
    return {0.0f, 1.0f, 0, 22, 14, {{{220, 0}, 5}}, [](IndexedImage& img, int, int f) {
                const int x = 6 + (f >= 3 ? (f - 2) * 4 : 0);
                const Hand h = Figure(img, x, 13, kTunics[2], f < 2 ? 4 : 2, f);
                if (f >= 1) FillRect(img, h.x - 5, h.y - 1, h.x + 3, h.y + 1, kLog);
            }};
}
GenTrack BringLogs() {
    return {0.0f, 1.9f, 0, 34, 14, {{{200, 0}, 6}}, [](IndexedImage& img, int, int f) {
                const int x = 30 - f * 5;
                const Hand h = Figure(img, x, 13, kTunics[2], 2, f);
                FillRect(img, h.x - 7, h.y - 1, h.x + 3, h.y + 1, kLog);
                FillRect(img, h.x - 6, h.y - 3, h.x + 2, h.y - 1, RampIndex(kRampWood, 0.55f));
            }};
}

// Worker B at the saw frame: table 2 walks up, 4 saws, 3 sits down to rest
// (its last frame is the resting pose), 5 carries the planks away.
GenTrack Sawyer(int table) {
    const int frames = table == 2 ? 4 : table == 3 ? 3 : table == 4 ? 4 : 5;
    const uint32_t time = table == 4 ? 140 : 220;
    return {0.35f, 2.35f, 0, 28, 16, {{{time, 0}, frames}}, [table](IndexedImage& img, int, int f) {
                const uint8_t blade = RampIndex(kRampStone, 0.75f);
                switch (table) {
                case 2: Figure(img, 2 + f * 3, 15, kTunics[0], 0, f); break;
                case 4: {
                    const Hand h = Figure(img, 12, 15, kTunics[0], f % 2 ? 3 : 1);
                    Line(img, float(h.x - 1), float(h.y), float(h.x + 6), float(h.y + 3), blade);
                    if (f % 2) img.Set(h.x + 6, 15, RampIndex(kRampSand, 0.9f)); // sawdust
                    break;
                }
                case 3:
                    if (f < 2) {
                        Figure(img, 14 + f * 3, 15, kTunics[0], 0, f);
                    } else { // sitting on a log
                        FillRect(img, 17, 13, 24, 15, kLog);
                        FillRect(img, 19, 8, 22, 12, kTunics[0]);
                        FillRect(img, 19, 6, 21, 8, kSkin);
                        FillRect(img, 22, 12, 24, 13, kHose);
                    }
                    break;
                default: {
                    const Hand h = Figure(img, 12 + f * 3, 15, kTunics[0], 2, f);
                    FillRect(img, h.x - 6, h.y - 1, h.x + 4, h.y, RampIndex(kRampWood, 0.7f));
                    break;
                }
                }
            }};
}

// --- The wall's defenders -------------------------------------------------------------------

// Archers loose over the crenels, then the pitch pot is tipped; each plays
// after the other (four parameters, no chance).
GenTrack Defenders(float z) {
    return {0.5f, 1.0f, z, 32, 22, {{{160, 0, 1, 0}, 4}, {{180, 0, 0, 0}, 4}}, [](IndexedImage& img, int s, int f) {
                const uint8_t bow = RampIndex(kRampWood, 0.2f);
                if (s == 0) {
                    for (int k = 0; k < 2; ++k) {
                        const int x = 8 + 12 * k;
                        const Hand h = Figure(img, x, 12, kTunics[k ? 4 : 0], 3);
                        Line(img, float(h.x), float(h.y - 3), float(h.x), float(h.y + 3), bow);
                        if (f < 2) Line(img, float(h.x - 3 - f), float(h.y), float(h.x), float(h.y), RampIndex(kRampSnow, 0.9f));
                        else img.Set(h.x - 6 - 4 * f, h.y - 2 - f, RampIndex(kRampSnow, 0.9f)); // the arrow flying
                    }
                } else {
                    const Hand h = Figure(img, 14, 12, kTunics[3], f < 2 ? 1 : 3);
                    const uint8_t pot = RampIndex(kRampStone, 0.15f), pitch = RampIndex(kRampMud, 0.02f);
                    FillDisc(img, float(h.x - 3 + f), float(h.y), 2.0f, pot);
                    if (f >= 2)
                        for (int y = h.y + 2; y < h.y + 2 + 4 * (f - 1); ++y) img.Set(h.x - 4, y, pitch);
                    img.Set(h.x - 4 + f, h.y - 3, RampIndex(kRampStone, 0.6f)); // its fumes
                }
            }};
}

} // namespace

std::vector<GenTrack> WorksTracksOf(const std::string& file) {
    // The farms' fields, leaving out the farmstead (base look) or the rick.
    const std::vector<FieldRect> homeField = {{0.1f, 1.7f, 0.1f, 2.9f}, {1.7f, 2.9f, 0.9f, 1.5f}};
    const std::vector<FieldRect> openField = {{0.1f, 2.9f, 0.1f, 2.1f}, {0.1f, 2.1f, 2.1f, 2.9f}};
    if (file.rfind("grain_farm_", 0) == 0) return GrainFarmTracks(file == "grain_farm_0" ? homeField : openField, file == "grain_farm_0");
    if (file.rfind("hemp_farm_", 0) == 0) return HempFarmTracks(file == "hemp_farm_0" ? homeField : openField, file == "hemp_farm_0");
    if (file.rfind("sheep_farm_", 0) == 0) return {Worker(0.6f, 1.9f, kTunics[2], 400, false)};
    if (file.rfind("cattle_farm_", 0) == 0) return {Worker(0.4f, 2.2f, kTunics[3], 450, false)};
    if (file.rfind("apiary_", 0) == 0) return {Bees(0.9f, 1.0f)};
    if (file.rfind("vineyard_", 0) == 0) return {Worker(1.2f, 1.4f, kTunics[0], 300, true)};
    if (file.rfind("town_wall_", 0) == 0) return {Defenders(file.compare(10, 1, "1") == 0 ? 30.0f : 26.0f)};
    if (file == "brewery") return {Steam(1.1f, 2.3f, 56)};
    if (file == "weaving_mill") return {Loom(0.05f, 1.2f)};
    if (file == "workshop") return {Smoke(1.3f, 1.1f, 42)};
    if (file == "hunting_lodge") return {Smoke(0.1f, 0.6f, 2)};
    if (file == "saltworks") return {Steam(2.4f, 1.5f, 38)};
    if (file == "pitch_maker") return {PitchCauldron(0.1f, 1.3f), KilnSmoke(0.4f, 0.4f, 34)};
    if (file == "brickworks") return {KilnSmoke(0.55f, 2.1f, 46)};
    if (file == "pottery") return {KilnSmoke(0.25f, 1.4f, 13)};
    // Set B the furnace, set A the smelters, table C the smoke.
    if (file == "ironworks") return {Furnace(), Smelters(), KilnSmoke(0.6f, 0.7f, 52)};
    if (file == "fishermen") return {Nets(), Mender()};
    // Chunks 3 .. 8 hold the tables 0, 1, 2, 4, 5 and 3.
    if (file == "sawmill") return {FetchLog(), BringLogs(), Sawyer(2), Sawyer(4), Sawyer(5), Sawyer(3)};
    return {};
}

// --- Swaying and snow -----------------------------------------------------------------------

IndexedImage SwayCopy(const IndexedImage& picture, int copy, int key) {
    static constexpr float kLean[kSwayFrames] = {0.0f, 1.0f, 2.0f, 1.0f, 0.0f, -1.0f};
    IndexedImage out(picture.Width(), picture.Height(), uint8_t(key));
    const float lean = kLean[copy % kSwayFrames];
    for (int y = 0; y < picture.Height(); ++y) {
        // The crown leans, the trunk's foot stays.
        const float up = 1.0f - float(y) / float(std::max(picture.Height() - 1, 1));
        const int dx = int(std::lround(lean * up * up * 1.6f));
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t c = picture.Get(x - dx, y);
            if (c != key && x - dx >= 0 && x - dx < picture.Width()) out.Set(x, y, c);
        }
    }
    return out;
}

void PaintSnowOnEdges(IndexedImage& img, int level, int key, uint32_t seed) {
    const IndexedImage before = img;
    const int depth = level >= 3 ? 2 : 1;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            if (before.Get(x, y) == key) continue;
            bool edge = false;
            for (int d = 1; d <= depth; ++d) edge |= y - d < 0 || before.Get(x, y - d) == key;
            const float n = Unit(uint32_t(x) + seed, uint32_t(y));
            if ((edge && n < 0.35f + 0.2f * float(level)) || n < 0.06f * float(level - 1))
                img.Set(x, y, RampIndex(kRampSnow, 0.6f + 0.4f * n));
        }
}

// --- The flagstones -------------------------------------------------------------------------

namespace {

// Flags laid in courses over the tile's diamond; `sheen` 0 dry, 1 wet and
// glinting; `frost` 0..4 rime and snow in the joints.
void PaintFlags(IndexedImage& img, float sheen, int frost) {
    for (int y = 0; y < kIsoRowPair; ++y)
        for (int x = 0; x < kIsoTileW; ++x) {
            if (!InTileDiamond(x, y)) continue;
            float u = 0, v = 0;
            TileLattice(float(x), float(y), u, v);
            const float fu = u * 3.0f, fv = v * 3.0f + (int(std::floor(u * 3.0f)) % 2) * 0.5f;
            const bool joint = std::fmod(fu + 10.0f, 1.0f) < 0.12f || std::fmod(fv + 10.0f, 1.0f) < 0.12f;
            const float n = Unit(uint32_t(std::floor(fu) + 20), uint32_t(std::floor(fv) + 20));
            const float g = Unit(uint32_t(x), uint32_t(y) + 77);
            uint8_t c = RampIndex(kRampStone, 0.45f + 0.25f * n);
            if (joint) c = frost > 0 && g < 0.3f * float(frost) ? RampIndex(kRampSnow, 0.8f) : RampIndex(kRampStone, 0.2f);
            else if (sheen > 0 && g > 0.9f - 0.25f * sheen) c = RampIndex(frost ? kRampSnow : kRampFoam, 0.7f + 0.3f * g);
            else if (sheen > 0) c = RampIndex(kRampStone, std::min(1.0f, 0.3f + 0.25f * n + 0.25f * sheen * (1.0f - float(y) / 22.0f)));
            img.Set(x, y, c);
        }
}

} // namespace

bool GenerateFlagstones(DataGenContext& ctx, std::string& list, uint16_t& index) {
    const std::string base = std::string(kTextureFolder) + "flagstones";
    auto write = [&](const std::string& name, float sheen, int frost) {
        IndexedImage img(kIsoTileW, kIsoRowPair, kTownKeyIndex);
        PaintFlags(img, sheen, frost);
        if (frost > 0 && sheen == 0) PaintSnowCover(img, 0, 0, 0.2f * float(frost), 310u);
        return WriteIndexedPng(ctx, name.c_str(), img, TownPalette()) &&
               (sheen > 0 || WriteIndexedPng(ctx, velmora::FogTextureName(name).c_str(), MaskOf(img), MaskPalette()));
    };
    if (!write(base + ".png", 0, 0)) return false;
    ObjectFileSpec spec;
    spec.index = index++;
    spec.type = 26;
    spec.colourKey = kTownColourKey;
    spec.image = {0, 0, uint16_t(kIsoTileW), uint16_t(kIsoRowPair)};
    spec.headerValues = {1};
    spec.strips = {{0, 0, uint16_t(kIsoTileW), uint16_t(kIsoRowPair)}};
    spec.texture = base + ".png";
    for (int slot = 1; slot < velmora::kWinterSlots; ++slot) {
        const std::string name = base + "_w" + std::to_string(slot) + ".png";
        if (!write(name, 0, slot)) return false;
        spec.chunks.push_back({velmora::kChunkWinter, {{uint32_t(slot)}, 0, 0, {}, name, kTownColourKey}});
    }
    // The wet look of every winter level: rain on the stones, then rime.
    for (int level = 0; level < velmora::kWinterSlots; ++level) {
        const std::string name = base + "_wet" + std::to_string(level) + ".png";
        if (!write(name, 1.0f, level)) return false;
        spec.chunks.push_back({velmora::kChunkFirstTrack, {{uint32_t(level)}, 0, 0, {}, name, kTownColourKey}});
    }
    if (!ctx.WriteBinary(std::string(kObjectFolder) + "flagstones.obj", velmora::WriteObjectFile(spec))) return false;
    list += "flagstones.obj";
    list.push_back('\0');
    return true;
}

} // namespace datagen
