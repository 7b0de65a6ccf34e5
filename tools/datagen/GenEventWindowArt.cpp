// The event window's pictures, films and sounds: section "Video" of
// "scripts/animation.ini" (a still picture for each of the 37 event types,
// painted as a small scene of the event: a town hall under banners for a
// promotion, a ship on the slipway for a launch, a burning town, a town
// under a plague fog, a camp before the walls...), the oak frame of eight
// pieces, the parchment under the texts and the window's background; three
// films in the game's own film format (a town on fire, the plague's fog
// drifting over a town, a ship sliding off the slipway); and section
// "Videos" of "scripts/sound.ini": church bells and a fanfare for the events.
#include "DataGen.h"
#include "Image.h"
#include "SoundKit.h"

#include "platform/video/Video.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

namespace eventart {

using datagen::Hash;
using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr float kEventPi = 3.14159265f;
// This count drives the still, film-name and sound loops in GenerateEventWindowArt. A new type
// also needs a case in SceneOf, or it gets the default scene, and a decision in FanfareFor.
constexpr int kEventTypes = 37;
constexpr int kStillWidth = 400;
constexpr int kStillHeight = 250;
// The row where sky meets ground: rows 0 to 169 are sky, and the 80 rows from 170 down are land or
// water. The scenes place nearly everything relative to it.
constexpr int kHorizon = 170;

constexpr int kEventBackgroundId = 17100;
constexpr int kEventFrameId = 17101;
constexpr int kEventParchmentId = 17102;
// Still ids run upward from here by event type, 17110 to 17146 for the 37 types, so they stay
// clear of the three window ids above.
constexpr int kFirstStillId = 17110;

// The frame: corners, the pieces along the top and bottom, down the sides.
constexpr int kCorner = 18;
constexpr int kAcrossWidth = 25;
constexpr int kAcrossHeight = 14;
constexpr int kDownWidth = 15;
constexpr int kDownHeight = 15;
constexpr int kParchmentWidth = 406;
constexpr int kParchmentHeight = 156;

constexpr Rgba kOakLight{150, 102, 56, 255};
constexpr Rgba kOakMid{112, 74, 38, 255};
constexpr Rgba kOakDeep{62, 38, 18, 255};
constexpr Rgba kGilt{214, 176, 86, 255};
constexpr Rgba kStone{150, 140, 122, 255};
constexpr Rgba kStoneDark{92, 84, 72, 255};
constexpr Rgba kRoof{140, 58, 40, 255};
constexpr Rgba kSeaDeep{30, 62, 92, 255};
constexpr Rgba kSeaLight{70, 112, 140, 255};
constexpr Rgba kField{96, 110, 56, 255};
constexpr Rgba kFieldDry{150, 128, 76, 255};
constexpr Rgba kHull{86, 54, 30, 255};
constexpr Rgba kSail{230, 220, 196, 255};

// --- Scenes -----------------------------------------------------------------

enum class Ground { Sea, Land, Harbour };
// The foreground of a scene, which Paint draws over sky, ground and town. Slipway, Plague and Fire
// are the ones that change with the phase and can therefore move in a film.
enum class Motif { None, Banners, Ship, Slipway, Wedding, Seal, Famine, Plague, Fire, Pirate, Siege, Scroll, Blockade,
                   Chest, Council, Founded, Route, Nest, Torn, Festival, Coast };

// SceneOf fills this by position, so the order of the fields must match its return lines.
struct Scene {
    Rgba skyTop, skyBottom;
    Ground ground;
    bool town;
    Motif motif;
};

void Sky(Image& img, Rgba top, Rgba bottom, uint32_t seed) {
    img.VerticalGradient(0, 0, kStillWidth, kHorizon, top, bottom);
    // Soft clouds.
    for (int y = 0; y < kHorizon - 20; ++y)
        for (int x = 0; x < kStillWidth; ++x) {
            // Dividing x by 60 but y by 18 stretches the noise sideways into flat clouds. Only
            // values above 0.62 show, and they fade in from nothing: 0.75 gives a blend weight of
            // about 0.21.
            const float n = datagen::ValueNoise(x / 60.0f, y / 18.0f, seed);
            if (n > 0.62f) img.Blend(x, y, Mix(bottom, Rgba{240, 236, 226, 255}, 0.6f), (n - 0.62f) * 1.6f);
        }
}

// Land returns early; Sea and Harbour share the water, and Harbour then gets a quay on top, 150
// pixels wide from the left edge.
void GroundOf(Image& img, Ground g, uint32_t seed) {
    if (g == Ground::Land) {
        img.VerticalGradient(0, kHorizon, kStillWidth, kStillHeight - kHorizon, kField, Scale(kField, 0.6f));
        img.Noise(0, kHorizon, kStillWidth, kStillHeight - kHorizon, 0.12f, 6, seed);
        return;
    }
    img.VerticalGradient(0, kHorizon, kStillWidth, kStillHeight - kHorizon, kSeaLight, kSeaDeep);
    // Glints lie on every fifth row. The integer division x / 9 gives nine neighbouring pixels the
    // same hash, so a glint is a short dash and not a single dot.
    for (int y = kHorizon + 2; y < kStillHeight; y += 5)
        for (int x = 0; x < kStillWidth; ++x)
            if ((Hash(x / 9, y, seed) & 7) == 0) img.Blend(x, y, Rgba{190, 210, 220, 255}, 0.35f);
    if (g == Ground::Harbour) img.Fill(0, kHorizon + 24, 150, 10, kStoneDark);
}

// A row of gabled houses with a church tower on the horizon.
void Town(Image& img, int left, int right, uint32_t seed, float light) {
    int x = left;
    int n = 0;
    // Only a house's left edge is tested against right, so the last house may reach past it.
    while (x < right) {
        // The second argument of Hash separates the draws for width and height. Both depend only
        // on the house number and the seed, so the same row of houses comes back in each frame of
        // a film.
        const int w = 16 + static_cast<int>(Hash(n, 1, seed) % 14);
        const int h = 22 + static_cast<int>(Hash(n, 2, seed) % 22);
        // Houses stand six pixels below the horizon, so their feet overlap the ground and no sky
        // shows beneath them.
        const int base = kHorizon + 6;
        img.Fill(x, base - h, w, h, Scale(kStone, light * (0.85f + 0.1f * (n % 3))));
        // The eaves overhang the wall by two pixels on each side, and the ridge rises with the
        // width: a house 20 wide gets a roof 14 high.
        img.Polygon({{float(x - 2), float(base - h)}, {float(x + w / 2), float(base - h - w / 2 - 4)}, {float(x + w + 2), float(base - h)}},
                    Scale(kRoof, light));
        for (int wy = base - h + 6; wy < base - 6; wy += 9)
            for (int wx = x + 4; wx < x + w - 4; wx += 7) img.Fill(wx, wy, 3, 4, Scale(kOakDeep, light));
        x += w + 1;
        ++n;
    }
    // The tower comes after the houses so that it stands in front of them. For a land town from 40
    // to 380 its middle is at 210, and its foot ends level with the houses.
    const int tower = left + (right - left) / 2;
    img.Fill(tower - 7, kHorizon - 62, 14, 68, Scale(kStoneDark, light));
    img.Polygon({{float(tower - 9), float(kHorizon - 62)}, {float(tower), float(kHorizon - 96)}, {float(tower + 9), float(kHorizon - 62)}},
                Scale(Rgba{60, 80, 70, 255}, light));
}

// Every measure is a multiple of size, counted from cx and up from the waterline, where the flat
// bottom of the hull lies. At size 1 the hull spans cx - 40 to cx + 44 and the pennant tops out 92
// pixels up. The black flag changes hull and pennant only; the caller picks the sail colour.
void Ship(Image& img, float cx, float waterline, float size, Rgba sail, bool black) {
    const Rgba hull = black ? Rgba{30, 26, 24, 255} : kHull;
    img.Polygon({{cx - 40 * size, waterline - 12 * size}, {cx + 44 * size, waterline - 14 * size}, {cx + 30 * size, waterline},
                 {cx - 30 * size, waterline}},
                hull);
    // The masts go in before the sails, which then cover them.
    img.Line(cx, waterline - 12 * size, cx, waterline - 80 * size, 2.0f * size, kOakDeep);
    img.Line(cx - 24 * size, waterline - 12 * size, cx - 24 * size, waterline - 56 * size, 1.6f * size, kOakDeep);
    img.Polygon({{cx - 22 * size, waterline - 76 * size}, {cx + 22 * size, waterline - 76 * size}, {cx + 26 * size, waterline - 24 * size},
                 {cx - 20 * size, waterline - 24 * size}},
                sail);
    img.Polygon({{cx - 40 * size, waterline - 54 * size}, {cx - 10 * size, waterline - 54 * size}, {cx - 8 * size, waterline - 22 * size},
                 {cx - 40 * size, waterline - 22 * size}},
                Scale(sail, 0.92f));
    img.Polygon({{cx, waterline - 92 * size}, {cx + 14 * size, waterline - 88 * size}, {cx, waterline - 84 * size}},
                black ? Rgba{20, 20, 20, 255} : Rgba{180, 30, 30, 255});
}

void Flames(Image& img, int left, int right, int phase, uint32_t seed) {
    for (int x = left; x < right; x += 3) {
        // The wave runs from 0 to 1 and repeats about every 79 pixels. Each phase shifts it seven
        // pixels to the left, which makes the line of flames travel.
        const float wave = std::sin((x + phase * 7) * 0.08f) * 0.5f + 0.5f;
        // The hash flickers anew with each phase, for strips of six pixels. Its factor lies
        // between 0.6 and 1, so a flame is between 30 and 80 pixels high.
        const float h = 30.0f + 50.0f * wave * (0.6f + 0.4f * ((Hash(x / 6, phase, seed) & 255) / 255.0f));
        for (int y = 0; y < static_cast<int>(h); ++y) {
            const float t = y / h;
            const Rgba c = Mix(Rgba{255, 220, 80, 255}, Rgba{200, 40, 10, 255}, t);
            // The three columns of a step get falling weights, which gives each tongue a soft
            // right side. At the tip, where t nears 1, they are still about 0.3, 0.2 and 0.1, so
            // none turns negative.
            img.Blend(x, kHorizon + 4 - y, c, 1.0f - t * 0.7f);
            img.Blend(x + 1, kHorizon + 4 - y, c, 0.9f - t * 0.7f);
            img.Blend(x + 2, kHorizon + 4 - y, c, 0.8f - t * 0.7f);
        }
    }
}

void Smoke(Image& img, int phase, uint32_t seed) {
    for (int y = 0; y < kHorizon; ++y)
        for (int x = 0; x < kStillWidth; ++x) {
            // Adding the phase to the coordinates moves the pattern the other way on screen: the
            // smoke rises four pixels and drifts three to the left with each phase.
            const float n = datagen::ValueNoise((x + phase * 3) / 40.0f, (y + phase * 4) / 30.0f, seed);
            if (n > 0.5f) img.Blend(x, y, Rgba{50, 40, 40, 255}, (n - 0.5f) * 1.4f);
        }
}

void Fog(Image& img, int phase, uint32_t seed) {
    for (int y = 40; y < kStillHeight; ++y)
        for (int x = 0; x < kStillWidth; ++x) {
            // The fog drifts left by five pixels a phase without rising.
            const float n = datagen::ValueNoise((x + phase * 5) / 70.0f, y / 20.0f, seed);
            // The clamp keeps thin noise (below 0.35) from giving a negative weight, and the cap
            // of 0.7 lets the town show through the thickest fog.
            img.Blend(x, y, Rgba{150, 170, 120, 255}, std::clamp((n - 0.35f) * 1.1f, 0.0f, 0.7f));
        }
}

void Banner(Image& img, int x, int y, Rgba c) {
    img.Line(float(x), float(y), float(x), float(y + 50), 2.0f, kOakDeep);
    img.Polygon({{float(x + 1), float(y)}, {float(x + 24), float(y + 4)}, {float(x + 20), float(y + 14)}, {float(x + 1), float(y + 18)}}, c);
}

void Hall(Image& img, int cx, bool gilt) {
    img.Fill(cx - 70, kHorizon - 50, 140, 58, kStone);
    img.Bevel(cx - 70, kHorizon - 50, 140, 58, 2, 0.15f, 0.25f);
    // Five gables 28 pixels apart, each with a window under it; the door is filled in afterwards,
    // below the window row.
    for (int i = 0; i < 5; ++i) {
        const int x = cx - 62 + i * 28;
        img.Polygon({{float(x), float(kHorizon - 50)}, {float(x + 12), float(kHorizon - 74)}, {float(x + 24), float(kHorizon - 50)}}, kRoof);
        img.Fill(x + 8, kHorizon - 36, 8, 14, kOakDeep);
    }
    img.Fill(cx - 10, kHorizon - 18, 20, 26, kOakDeep);
    if (gilt) img.Disc(float(cx), float(kHorizon - 86), 9.0f, kGilt);
}

void Seal(Image& img, int cx, int cy, Rgba wax) {
    // The discs go from large to small, since each one covers the middle of the one before: a dark
    // rim, the wax, then a sunken centre.
    img.Disc(float(cx), float(cy), 34.0f, Scale(wax, 0.7f));
    img.Disc(float(cx), float(cy), 30.0f, wax);
    img.Disc(float(cx), float(cy), 18.0f, Scale(wax, 0.8f));
    for (int k = 0; k < 12; ++k) {
        // Twelve rays, 30 degrees apart. They run from radius 20 to 27 and so stay on the bright
        // ring between the centre (18) and the edge of the wax (30).
        const float a = k * kEventPi / 6;
        img.Line(cx + 20 * std::cos(a), cy + 20 * std::sin(a), cx + 27 * std::cos(a), cy + 27 * std::sin(a), 2.0f, Scale(wax, 1.2f));
    }
}

// Paints back to front: sky, ground, town, motif, each covering what lies behind it. The phase is
// the film's frame number, or a chosen moment for a still.
void Paint(Image& img, const Scene& s, int type, int phase = 0) {
    // The seed depends on the type and not on the phase. Clouds, waves and houses therefore stay
    // put while a film runs, and only the parts that read the phase change.
    const uint32_t seed = 7000u + static_cast<uint32_t>(type);
    Sky(img, s.skyTop, s.skyBottom, seed);
    GroundOf(img, s.ground, seed);
    // Off the land the town starts at 150, just where the harbour's quay ends.
    if (s.town) Town(img, s.ground == Ground::Land ? 40 : 150, 380, seed, s.motif == Motif::Plague ? 0.7f : 1.0f);
    switch (s.motif) {
    case Motif::Banners:
        // Of the types 0 to 6 that use this motif, 5 and 6 get the gilt disc above the roof.
        Hall(img, 200, type >= 5);
        for (int i = 0; i < 4; ++i) Banner(img, 120 + i * 52, kHorizon - 110, i % 2 ? Rgba{170, 30, 30, 255} : kGilt);
        break;
    case Motif::Ship:
        Ship(img, 110, kHorizon + 40, 1.0f, kSail, false);
        break;
    case Motif::Coast:
        img.Polygon({{260, float(kHorizon)}, {300, float(kHorizon - 30)}, {360, float(kHorizon - 40)}, {400, float(kHorizon - 20)}, {400, float(kHorizon)}},
                    Rgba{70, 100, 50, 255});
        for (int i = 0; i < 5; ++i) img.Line(300.0f + i * 18, float(kHorizon - 28), 296.0f + i * 18, float(kHorizon - 60), 3.0f, Rgba{40, 80, 30, 255});
        Ship(img, 120, kHorizon + 40, 0.9f, kSail, false);
        break;
    case Motif::Slipway: {
        // Goes from 0 to 1 over phases 0 to 23, so a film of 24 frames ends exactly with the ship
        // at rest. Phase 12 gives about 0.52, which puts the ship at x = 133 with its waterline
        // near row 187. A film of another length needs another divisor.
        const float slide = std::min(1.0f, phase / 23.0f);
        // The ramp falls 40 pixels towards the left end of the ship's path, and is drawn first so
        // that the ship lies on it.
        img.Polygon({{0, float(kHorizon - 10)}, {170, float(kHorizon + 30)}, {170, float(kHorizon + 40)}, {0, float(kHorizon + 10)}}, kOakMid);
        Ship(img, 70 + 120 * slide, kHorizon - 4 + 40 * slide, 1.0f, kSail, false);
        break;
    }
    case Motif::Wedding:
        img.Fill(150, kHorizon - 70, 100, 78, kStone);
        img.Polygon({{140, float(kHorizon - 70)}, {200, float(kHorizon - 110)}, {260, float(kHorizon - 70)}}, kRoof);
        img.Fill(185, kHorizon - 30, 30, 38, kOakDeep);
        img.Disc(200, float(kHorizon - 55), 10, Rgba{200, 180, 120, 255});
        for (int i = 0; i < 12; ++i) img.Disc(120.0f + i * 14, 40.0f + (i % 3) * 10, 3.0f, Rgba{240, 200, 210, 255});
        break;
    case Motif::Seal:
        // Types 16 and 26 get grey wax, matching the grey sky SceneOf gives them; 15 and 25 get
        // red.
        Seal(img, 200, 110, type == 16 || type == 26 ? Rgba{70, 70, 80, 255} : Rgba{170, 30, 30, 255});
        break;
    case Motif::Famine:
        // Repaints the green ground that GroundOf has just laid. The town is already there, so
        // this also covers its lowest six rows, and the houses end at the horizon.
        img.VerticalGradient(0, kHorizon, kStillWidth, kStillHeight - kHorizon, kFieldDry, Scale(kFieldDry, 0.6f));
        for (int i = 0; i < 9; ++i) img.Line(30.0f + i * 40, float(kHorizon + 60), 34.0f + i * 40, float(kHorizon + 30), 2.0f, kOakDeep);
        break;
    case Motif::Plague:
        Fog(img, phase, seed);
        // The crosses follow the fog, so they stay sharp in front of it.
        for (int i = 0; i < 3; ++i) {
            img.Line(80.0f + i * 40, float(kHorizon + 20), 80.0f + i * 40, float(kHorizon + 50), 3.0f, kOakDeep);
            img.Line(70.0f + i * 40, float(kHorizon + 30), 90.0f + i * 40, float(kHorizon + 30), 3.0f, kOakDeep);
        }
        break;
    case Motif::Fire:
        // Smoke first: it would dull the flames if it were blended over them.
        Smoke(img, phase, seed);
        Flames(img, 150, 380, phase, seed);
        break;
    case Motif::Pirate:
        Ship(img, 220, kHorizon + 44, 1.1f, Rgba{40, 36, 34, 255}, true);
        break;
    case Motif::Siege:
        img.Fill(210, kHorizon - 40, 190, 46, kStoneDark);
        // Battlements seven pixels wide with gaps of five, on top of the wall. The last starts at
        // 390 and ends inside the picture.
        for (int x = 210; x < 400; x += 12) img.Fill(x, kHorizon - 48, 7, 8, kStoneDark);
        for (int i = 0; i < 5; ++i) {
            const float x = 30.0f + i * 34;
            img.Polygon({{x, float(kHorizon + 40)}, {x + 14, float(kHorizon + 12)}, {x + 28, float(kHorizon + 40)}}, Rgba{210, 200, 170, 255});
        }
        break;
    case Motif::Scroll:
        img.Fill(110, 40, 180, 150, Rgba{226, 204, 160, 255});
        img.Noise(110, 40, 180, 150, 0.08f, 8, seed);
        for (int y = 60; y < 180; y += 12) img.Fill(124, y, 150, 2, Rgba{120, 90, 60, 255});
        // The two rods come after the sheet and its lines, because they overlap the sheet's top
        // and bottom edges.
        img.Fill(104, 34, 192, 10, kOakMid);
        img.Fill(104, 186, 192, 10, kOakMid);
        break;
    case Motif::Blockade:
        for (int i = 0; i < 3; ++i) Ship(img, 60.0f + i * 70, kHorizon + 44 + (i % 2) * 8, 0.7f, Rgba{200, 40, 40, 255}, false);
        break;
    case Motif::Chest:
        img.Fill(150, kHorizon + 10, 100, 50, kOakMid);
        img.Polygon({{150, float(kHorizon + 10)}, {200, float(kHorizon - 20)}, {250, float(kHorizon + 10)}}, kOakLight);
        // The coins are drawn over the lid, in four heights three pixels apart, so they look
        // heaped.
        for (int i = 0; i < 14; ++i) img.Disc(160.0f + i * 6, float(kHorizon + 6 - (i % 4) * 3), 4.0f, kGilt);
        img.Fill(195, kHorizon + 20, 10, 12, kGilt);
        break;
    case Motif::Council:
        Hall(img, 200, true);
        for (int i = 0; i < 6; ++i) img.Disc(120.0f + i * 32, float(kHorizon + 30), 7.0f, Rgba{60, 40, 90, 255});
        break;
    case Motif::Founded:
        img.Fill(140, kHorizon - 30, 120, 36, Rgba{190, 160, 110, 255});
        for (int i = 0; i < 4; ++i) img.Line(150.0f + i * 30, float(kHorizon - 30), 150.0f + i * 30, float(kHorizon - 60), 2.0f, kOakDeep);
        break;
    case Motif::Route:
        for (int i = 0; i < 40; ++i) img.Disc(20.0f + i * 9, float(kHorizon + 30 + std::sin(i * 0.4f) * 12), 3.0f, Rgba{120, 90, 50, 255});
        img.Fill(300, kHorizon + 10, 40, 20, kOakMid);
        img.Disc(306, float(kHorizon + 32), 6, kOakDeep);
        img.Disc(334, float(kHorizon + 32), 6, kOakDeep);
        break;
    case Motif::Nest:
        for (int i = 0; i < 4; ++i) img.Polygon({{40.0f + i * 40, float(kHorizon + 6)}, {58.0f + i * 40, float(kHorizon - 20)}, {76.0f + i * 40, float(kHorizon + 6)}},
                                               Rgba{60, 40, 30, 255});
        // A fixed phase: this smoke looks the same whatever phase Paint is given.
        Smoke(img, 3, seed);
        break;
    case Motif::Torn:
        // The inner edges of the two halves follow the same zigzag, 16 to 18 pixels apart, so they
        // read as one torn sheet.
        img.Polygon({{120, 40}, {196, 44}, {184, 120}, {204, 200}, {120, 196}}, Rgba{226, 204, 160, 255});
        img.Polygon({{212, 44}, {284, 40}, {288, 198}, {222, 200}, {200, 120}}, Rgba{218, 196, 150, 255});
        Seal(img, 250, 170, Rgba{170, 30, 30, 255});
        break;
    case Motif::Festival:
        for (int i = 0; i < 18; ++i)
            img.Disc(20.0f + i * 21, 50.0f + 18 * std::sin(i * 0.9f), 4.0f,
                     i % 3 == 0 ? Rgba{240, 200, 60, 255} : i % 3 == 1 ? Rgba{220, 60, 60, 255} : Rgba{80, 140, 220, 255});
        break;
    case Motif::None:
        break;
    }
}

// Chooses the scene by event type. Types 0 to 6 are caught before the switch, and the cases cover
// 7 to 35. Type 36 takes the default, as would any higher number.
Scene SceneOf(int type) {
    const Rgba day{120, 160, 200, 255}, haze{220, 214, 196, 255};
    const Rgba dusk{70, 60, 110, 255}, glow{230, 170, 110, 255};
    const Rgba grey{90, 96, 104, 255}, pale{170, 170, 160, 255};
    if (type <= 6) return {day, haze, Ground::Land, true, Motif::Banners};
    switch (type) {
    case 7: return {day, haze, Ground::Sea, false, Motif::Coast};
    case 8: return {day, glow, Ground::Sea, false, Motif::Coast};
    case 9: return {dusk, glow, Ground::Land, true, Motif::Festival};
    case 10:
    case 11:
    case 12:
    case 13: return {day, haze, Ground::Harbour, false, Motif::Slipway};
    case 14: return {day, haze, Ground::Land, false, Motif::Wedding};
    case 15:
    case 25: return {glow, haze, Ground::Land, false, Motif::Seal};
    case 16:
    case 26: return {grey, pale, Ground::Land, false, Motif::Seal};
    case 17: return {Rgba{150, 140, 110, 255}, Rgba{210, 190, 140, 255}, Ground::Land, true, Motif::Famine};
    case 18: return {Rgba{60, 80, 60, 255}, Rgba{140, 150, 110, 255}, Ground::Land, true, Motif::Plague};
    case 19: return {Rgba{90, 30, 20, 255}, Rgba{230, 110, 40, 255}, Ground::Land, true, Motif::Fire};
    case 20: return {grey, pale, Ground::Sea, false, Motif::Pirate};
    case 21: return {dusk, glow, Ground::Land, false, Motif::Siege};
    case 22: return {Rgba{110, 80, 50, 255}, Rgba{170, 130, 80, 255}, Ground::Land, false, Motif::Scroll};
    case 23: return {grey, pale, Ground::Harbour, true, Motif::Blockade};
    case 24: return {day, haze, Ground::Sea, false, Motif::Coast};
    case 27:
    case 28: return {day, haze, Ground::Sea, true, Motif::Ship};
    case 29: return {dusk, glow, Ground::Land, false, Motif::Chest};
    case 30: return {day, haze, Ground::Land, true, Motif::Council};
    case 31: return {day, haze, Ground::Land, false, Motif::Founded};
    case 32: return {day, haze, Ground::Land, false, Motif::Route};
    case 33: return {grey, pale, Ground::Sea, false, Motif::Pirate};
    case 34: return {dusk, glow, Ground::Land, false, Motif::Nest};
    case 35: return {day, haze, Ground::Land, true, Motif::None};
    default: return {grey, pale, Ground::Land, false, Motif::Torn};
    }
}

// --- Films ------------------------------------------------------------------

// A palette of 6 x 6 x 6 colours and 40 greys; frames are dithered onto it
// with a fixed 4 x 4 pattern, so that a still part stays the same from frame
// to frame and costs nothing.
std::vector<uint32_t> FilmPalette() {
    std::vector<uint32_t> p;
    // Blue runs fastest and red slowest, so a colour's index is r * 36 + g * 6 + b. Quantise works
    // out indices with the same formula and never searches the palette; change the order in both
    // places or in neither.
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) p.push_back(0xFF000000u | uint32_t(r * 51) << 16 | uint32_t(g * 51) << 8 | uint32_t(b * 51));
    // The greys fill indices 216 to 255, which brings the palette to 256 entries, the most a
    // one-byte index can reach. The last step, 39, gives exactly 255.
    for (int i = 0; i < 40; ++i) {
        const uint32_t v = static_cast<uint32_t>(i * 255 / 39);
        p.push_back(0xFF000000u | v << 16 | v << 8 | v);
    }
    return p;
}

std::vector<uint8_t> Quantise(const Image& img) {
    // The order in which the pixels of a 4 x 4 block tip over to the next brighter level; each
    // value from 0 to 15 occurs once, so the tipped pixels are spread evenly.
    static constexpr int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    std::vector<uint8_t> out(static_cast<size_t>(img.Width() * img.Height()));
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const Rgba c = img.Get(x, y);
            // Centres the threshold on zero: d runs from about -0.47 to 0.47 and depends on the
            // pixel's place alone, not on the frame.
            const float d = (kBayer[y & 3][x & 3] + 0.5f) / 16.0f - 0.5f;
            // Rounds to the nearest of six levels, shifted by the threshold. A value of 120 is
            // 2.35 steps of 51, so 5 of 16 pixels become level 3 and the rest level 2. The factor
            // 0.9 keeps the shift below half a step, so a colour that lies exactly on a level is
            // not dithered.
            auto level = [&](uint8_t v) { return std::clamp(static_cast<int>(std::floor(v / 51.0f + 0.5f + d * 0.9f)), 0, 5); };
            out[static_cast<size_t>(y * img.Width() + x)] = static_cast<uint8_t>(level(c.r) * 36 + level(c.g) * 6 + level(c.b));
        }
    return out;
}

// Paints each frame from nothing, with its number as the phase, and turns it into palette indices.
// All frames share one palette. The type fixes both scene and seed, so it must stay the same
// through the film.
bool WriteFilm(datagen::DataGenContext& ctx, const char* rel, int type, int frames, uint16_t frameMs) {
    std::vector<std::vector<uint8_t>> coded;
    for (int f = 0; f < frames; ++f) {
        Image img(kStillWidth, kStillHeight, Rgba{0, 0, 0, 255});
        Paint(img, SceneOf(type), type, f);
        coded.push_back(Quantise(img));
    }
    return ctx.WriteBinary(rel, velmora::EncodeFilm(kStillWidth, kStillHeight, frameMs, FilmPalette(), coded));
}

// --- Frame, parchment, background -------------------------------------------

void OakPiece(Image& img, int x, int y, int w, int h, bool across, uint32_t seed) {
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
            // Position across the thickness of the piece, 0 to 1: downward for a horizontal piece,
            // sideways for an upright one. The size in that direction must be above 1, or the
            // division is by zero.
            const float t = across ? float(j) / float(h - 1) : float(i) / float(w - 1);
            // The noise is stretched tenfold along the piece, so the grain follows its length. It
            // is read at sheet coordinates.
            const float grain = datagen::ValueNoise(across ? (x + i) / 30.0f : (x + i) / 3.0f,
                                                    across ? (y + j) / 3.0f : (y + j) / 30.0f, seed);
            // Lightest a third of the way across and darker to both sides, which makes the flat
            // piece look rounded: the mix is 0.49 at t = 0 and 0.91 at t = 1.
            Rgba c = Mix(kOakLight, kOakDeep, std::fabs(t - 0.35f) * 1.4f);
            c = Scale(c, 0.85f + 0.3f * grain);
            img.Set(x + i, y + j, c);
        }
    // A gilt line along the inner edge.
    if (across) img.Fill(x, y + h - 3, w, 1, kGilt);
    else img.Fill(x + w - 3, y, 1, h, kGilt);
}

// Lays the eight pieces side by side on one sheet and appends their rectangles to frames in the
// same order: four corners, two horizontal, two upright. That order becomes the frame order in the
// texture section, so changing it changes which piece a frame number means.
Image FramePieces(std::vector<std::string>& frames) {
    const int width = 4 * kCorner + 2 * kAcrossWidth + 2 * kDownWidth;
    // The sheet is 152 by 18. It starts transparent because the horizontal and upright pieces are
    // lower than the corners and leave empty rows beneath them.
    Image img(width, std::max(kCorner, kDownHeight), Rgba{0, 0, 0, 0});
    int x = 0;
    for (int c = 0; c < 4; ++c, x += kCorner) {
        OakPiece(img, x, 0, kCorner, kCorner, true, 40u + uint32_t(c));
        img.Disc(x + kCorner / 2.0f, kCorner / 2.0f, 5.0f, kGilt);
        img.Disc(x + kCorner / 2.0f, kCorner / 2.0f, 3.0f, kOakDeep);
        frames.push_back(datagen::Frame(x, 0, kCorner, kCorner));
    }
    OakPiece(img, x, 0, kAcrossWidth, kAcrossHeight, true, 50u);
    frames.push_back(datagen::Frame(x, 0, kAcrossWidth, kAcrossHeight));
    x += kAcrossWidth;
    OakPiece(img, x, 0, kAcrossWidth, kAcrossHeight, true, 51u);
    frames.push_back(datagen::Frame(x, 0, kAcrossWidth, kAcrossHeight));
    x += kAcrossWidth;
    OakPiece(img, x, 0, kDownWidth, kDownHeight, false, 52u);
    frames.push_back(datagen::Frame(x, 0, kDownWidth, kDownHeight));
    x += kDownWidth;
    OakPiece(img, x, 0, kDownWidth, kDownHeight, false, 53u);
    frames.push_back(datagen::Frame(x, 0, kDownWidth, kDownHeight));
    return img;
}

Image Parchment() {
    Image img(kParchmentWidth, kParchmentHeight, Rgba{228, 206, 160, 255});
    img.Noise(0, 0, kParchmentWidth, kParchmentHeight, 0.07f, 10, 91u);
    for (int y = 0; y < kParchmentHeight; ++y)
        for (int x = 0; x < kParchmentWidth; ++x) {
            // Distance to the nearest border in units of 14 pixels. The outermost pixel is tinted
            // by half, one seven pixels in by a quarter, and from 14 pixels on nothing changes.
            const float edge = std::min({x, y, kParchmentWidth - 1 - x, kParchmentHeight - 1 - y}) / 14.0f;
            if (edge < 1.0f) img.Blend(x, y, Rgba{160, 120, 70, 255}, (1.0f - edge) * 0.5f);
        }
    return img;
}

// --- Sounds -----------------------------------------------------------------

using datagen::sound::Buffer;

Buffer EventBells() {
    using namespace datagen::sound;
    Buffer b = Silence(4.0f);
    const float notes[] = {523.25f, 440.0f, 392.0f, 329.63f};
    // Eight strokes: the four falling notes twice over. Each rings for two seconds while the next
    // starts after 0.42, so the strokes overlap.
    for (int k = 0; k < 8; ++k) {
        Buffer bell(static_cast<size_t>(2.0f * kSampleRate));
        const float f = notes[k % 4];
        for (size_t i = 0; i < bell.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            float v = 0;
            // The first partial sounds at half the note, the others at 1.2, 1.8, 2.4 and 3 times
            // it; for 440 Hz that is 220, 528, 792, 1056 and 1320. These uneven ratios give the
            // metallic tone. Higher partials start weaker and die away faster, as in a struck
            // bell.
            for (int p = 1; p <= 5; ++p) v += std::sin(2 * kEventPi * f * (p == 1 ? 0.5f : p * 0.6f) * t) * std::exp(-t * (1.2f + p)) / p;
            // A rise over three milliseconds, so the stroke does not begin with a click.
            bell[i] = v * std::min(1.0f, t / 0.003f);
        }
        // The full name is needed: a plain Mix would find the colour blend that the
        // using-declaration at the top of eventart brings in.
        datagen::sound::Mix(b, bell, 0.42f * k, 0.5f);
    }
    Normalise(b, 0.7f);
    return b;
}

Buffer EventFanfare() {
    using namespace datagen::sound;
    Buffer b = Silence(3.0f);
    const float notes[] = {392.0f, 523.25f, 659.25f, 783.99f, 659.25f, 783.99f};
    // Lengths in seconds, paired by index with the notes. With the start at 0.1 they end at 2.65,
    // inside the three seconds of the buffer; longer notes need a longer buffer.
    const float lengths[] = {0.25f, 0.25f, 0.25f, 0.6f, 0.2f, 1.0f};
    float at = 0.1f;
    for (int k = 0; k < 6; ++k) {
        Buffer tone(static_cast<size_t>(lengths[k] * kSampleRate));
        for (size_t i = 0; i < tone.size(); ++i) {
            const float t = static_cast<float>(i) / kSampleRate;
            // Fades in over 20 milliseconds and out over the last 50. Both ends reach about zero,
            // so notes that follow each other directly do not click.
            const float env = std::min(1.0f, t / 0.02f) * std::min(1.0f, (lengths[k] - t) / 0.05f);
            float v = 0;
            for (int p = 1; p <= 6; ++p) v += std::sin(2 * kEventPi * notes[k] * p * t) / (p * 1.3f);
            tone[i] = v * env;
        }
        datagen::sound::Mix(b, tone, at, 0.5f);
        at += lengths[k];
    }
    // The filter takes away part of the signal, so the level is set after it.
    LowPass(b, 4000.0f);
    Normalise(b, 0.7f);
    return b;
}

// The fanfare for good news, the bells for the rest.
bool FanfareFor(int type) {
    return type <= 8 || (type >= 10 && type <= 15) || type == 24 || type == 25 || type == 29 || (type >= 31 && type <= 35);
}

// Writes the pictures, films and sounds, and gathers the matching settings as text. Every name and
// id put into the text must agree with the file written here.
bool GenerateEventWindowArt(datagen::DataGenContext& ctx) {
    // Once a write fails, the && chains skip the later writes. The settings text is still built
    // and added, and the caller learns of the failure from the return value.
    bool ok = true;
    std::string ini =
        "; The event window: its background, oak frame and parchment, and for\r\n"
        "; each event type a film (Name) and the still shown once it has run\r\n"
        "; (Schluss).\r\n[Video]\r\nAnims = " +
        std::to_string(kEventTypes) + "\r\nBGID = " + std::to_string(kEventBackgroundId) +
        "\r\nRahmenID = " + std::to_string(kEventFrameId) + "\r\nPergamentID = " + std::to_string(kEventParchmentId) + "\r\n";
    std::string textures;
    for (int type = 0; type < kEventTypes; ++type) {
        Image still(kStillWidth, kStillHeight, Rgba{0, 0, 0, 255});
        // Phase 23 shows the ship after its slide, as at the end of the launch film. The other
        // stills use phase 6, which matters only for the plague and the fire.
        Paint(still, SceneOf(type), type, type == 10 || type == 11 || type == 12 || type == 13 ? 23 : 6);
        const std::string file = "textures/events/still" + std::to_string(type) + ".png";
        ok = ok && WritePng(ctx, file.c_str(), still);
        // The names use backslashes here and forward slashes in the WriteFilm calls below, but
        // mean the same files. Types 10 to 13 share one film.
        const char* film = type == 19 ? "video\\feuer.vmf" : type == 18 ? "video\\pest.vmf"
                           : type >= 10 && type <= 13 ? "video\\stapellauf.vmf" : "";
        ini += "Name" + std::to_string(type) + " = " + film + "\r\nSchluss" + std::to_string(type) + " = " +
               std::to_string(kFirstStillId + type) + "\r\n";
        // Collected apart and appended at the end, so that the Name and Schluss keys follow one
        // another within "Video" without texture sections between them.
        textures += TextureSection(kFirstStillId + type, file.c_str(), {datagen::Frame(0, 0, kStillWidth, kStillHeight)}, false);
    }
    // The third argument is the event type whose scene is filmed; 10 stands in for all four
    // launches. The 24 frames match the slide in Paint, which ends at phase 23.
    ok = ok && WriteFilm(ctx, "video/feuer.vmf", 19, 24, 110) && WriteFilm(ctx, "video/pest.vmf", 18, 24, 140) &&
         WriteFilm(ctx, "video/stapellauf.vmf", 10, 24, 110);

    std::vector<std::string> frames;
    // Must run before frames is used for the texture section below, since this call fills it.
    const Image pieces = FramePieces(frames);
    Image background(kStillWidth, kStillHeight, Rgba{62, 38, 18, 255});
    background.Noise(0, 0, kStillWidth, kStillHeight, 0.15f, 5, 97u);
    ok = ok && WritePng(ctx, "textures/events/rahmen.png", pieces) &&
         WritePng(ctx, "textures/events/pergament.png", Parchment()) &&
         WritePng(ctx, "textures/events/hintergrund.png", background);
    ini += "\r\n";
    ini += TextureSection(kEventBackgroundId, "textures/events/hintergrund.png",
                          {datagen::Frame(0, 0, kStillWidth, kStillHeight)}, false);
    // The one section here that passes true, and the one sheet that is created with transparent
    // pixels.
    ini += TextureSection(kEventFrameId, "textures/events/rahmen.png", frames, true);
    ini += TextureSection(kEventParchmentId, "textures/events/pergament.png",
                          {datagen::Frame(0, 0, kParchmentWidth, kParchmentHeight)}, false);
    ini += textures;
    ctx.AddToFile("scripts/animation.ini", ini);

    ok = ok && ctx.WriteBinary("musik/ereignis_glocken.wav", datagen::sound::ToWav(EventBells())) &&
         ctx.WriteBinary("musik/ereignis_fanfare.wav", datagen::sound::ToWav(EventFanfare()));
    std::string sounds = "; The event window's sounds, one for each event type.\r\n[Videos]\r\nVolume = 60\r\n";
    // Each type gets its own key, though all of them point to one of two recordings.
    for (int type = 0; type < kEventTypes; ++type)
        sounds += "Video" + std::to_string(type) + " = " +
                  (FanfareFor(type) ? "musik\\ereignis_fanfare.wav" : "musik\\ereignis_glocken.wav") + "\r\n";
    ctx.AddToFile("scripts/sound.ini", sounds + "\r\n");
    return ok;
}

} // namespace eventart
} // namespace


// The generator sits in an unnamed namespace and can be named only in this file, so it is
// registered here.
VELMORA_DATAGEN("event window art", 60, eventart::GenerateEventWindowArt);
