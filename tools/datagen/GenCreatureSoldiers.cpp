// The soldiers of a siege in the creature folder: swordsmen, archers,
// crossbowmen and musketeers of the besieging army (its own colours, and the
// prince's colours for his swordsmen) and of the town (the town's colours),
// the ladder carriers, the prince on horseback and his squire. Every file
// has eight directions; the frames of a direction are laid out as the
// sequences play them (see the layouts below).
#include "DataGen.h"
#include "FigureFiles.h"
#include "GenCreatureSoldiers.h"
#include "Image.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {

namespace {

constexpr const char* kFolder = "iso/creatures/";
constexpr const char* kTextures = "iso/creatures/tex/";
constexpr int kDirections = 8;
constexpr float kPi = 3.14159265f;

enum class Arms { Sword, Bow, Crossbow, Musket, Ladder, Banner, Horse };

// Sequence ids are the low five bits of the sequence bytes the figures
// play; the high bits only say how (looped, once, held, backward).
//
// A foot soldier's frames: 0..3 walking (2), 4..5 standing and waiting (4,
// 5, 13, 14, 16, 18, 19), 6..11 the attack (11 shooting, 12 taking aim, 15
// the strike, 20), 12..16 falling and lying (17, its last frame held). A
// shooter lets fly on the frames after 8 and 10.
constexpr int kFootFrames = 18;
const std::vector<LcrSequence> kFootSequences = {
    {0, 3, 2},   {4, 5, 4},   {4, 5, 5},   {4, 5, 13},  {4, 5, 14},   {4, 5, 16},  {4, 5, 18}, {4, 5, 19},
    {6, 11, 11}, {6, 7, 12},  {6, 11, 15}, {6, 11, 20}, {12, 16, 17}};
constexpr uint32_t kFiringFrameA = 8, kFiringFrameB = 10;

// A ladder carrier's frames: 0..3 carrying (2), 4..5 standing with the
// ladder (5, 13, 23 the turn), 6..9 raising it (22; backward, taking it
// down), 10..11 holding it up (24, 25, 21 with a man at its foot), 12..13
// pushing a defender off (15), 14..15 holding while a man climbs (17).
const std::vector<LcrSequence> kLadderSequences = {{0, 3, 2},    {4, 5, 5},    {4, 5, 13},   {4, 5, 23},
                                                   {6, 9, 22},   {10, 11, 24}, {10, 11, 25}, {10, 11, 21},
                                                   {12, 13, 15}, {14, 15, 17}};

// The prince's horse: 0..7 walking (2), 8..9 standing (5, 13).
constexpr int kHorseFrames = 10;
const std::vector<LcrSequence> kHorseSequences = {{0, 7, 2}, {8, 9, 5}, {8, 9, 13}};

struct Soldier {
    const char* file;
    uint32_t typeCode;
    uint32_t variant;
    Arms arms;
    Rgba coat, trim;
    uint32_t speed, frameRate;
    int width, height;
    // The class chunk: shooters {group, firing frame A, B, reload ticks},
    // swordsmen {group}, the others none.
    std::vector<uint32_t> classWords;
};

// The army wears red and iron, the prince's men blue and gold, the town
// green and white.
constexpr Rgba kArmyCoat{150, 40, 35}, kArmyTrim{150, 150, 160};
constexpr Rgba kPrinceCoat{40, 60, 150}, kPrinceTrim{220, 180, 60};
constexpr Rgba kTownCoat{40, 110, 60}, kTownTrim{230, 230, 220};

std::vector<uint32_t> Shooter(uint32_t group, uint32_t reload) { return {group, kFiringFrameA, kFiringFrameB, reload}; }

const std::vector<Soldier>& Soldiers() {
    static const std::vector<Soldier> soldiers = {
        {"schwert_heer", 8, 0, Arms::Sword, kArmyCoat, kArmyTrim, 300, 10, 24, 36, {0}},
        {"schwert_fuerst", 8, 1, Arms::Sword, kPrinceCoat, kPrinceTrim, 300, 10, 24, 36, {2}},
        {"schwert_stadt", 8, 2, Arms::Sword, kTownCoat, kTownTrim, 300, 10, 24, 36, {1}},
        {"bogen_heer", 9, 0, Arms::Bow, kArmyCoat, kArmyTrim, 280, 10, 24, 36, Shooter(0, 2)},
        {"bogen_stadt", 9, 1, Arms::Bow, kTownCoat, kTownTrim, 280, 10, 24, 36, Shooter(1, 2)},
        {"armbrust_heer", 10, 0, Arms::Crossbow, kArmyCoat, kArmyTrim, 270, 10, 24, 36, Shooter(0, 4)},
        {"armbrust_stadt", 10, 1, Arms::Crossbow, kTownCoat, kTownTrim, 270, 10, 24, 36, Shooter(1, 4)},
        {"muskete_heer", 11, 0, Arms::Musket, kArmyCoat, kArmyTrim, 260, 10, 26, 36, Shooter(0, 6)},
        {"muskete_stadt", 11, 1, Arms::Musket, kTownCoat, kTownTrim, 260, 10, 26, 36, Shooter(1, 6)},
        {"leiter", 32, 0, Arms::Ladder, kArmyCoat, kArmyTrim, 240, 8, 44, 52, {}},
        {"fuerst", 35, 0, Arms::Horse, kPrinceCoat, kPrinceTrim, 320, 10, 48, 50, {}},
        {"knappe", 36, 0, Arms::Banner, kPrinceCoat, kPrinceTrim, 300, 10, 24, 44, {}},
    };
    return soldiers;
}

int FramesOf(const Soldier& s) { return s.arms == Arms::Horse ? kHorseFrames : kFootFrames; }

const std::vector<LcrSequence>& SequencesOf(const Soldier& s) {
    if (s.arms == Arms::Horse) return kHorseSequences;
    return s.arms == Arms::Ladder ? kLadderSequences : kFootSequences;
}

// A figure's pose in frame f.
struct Pose {
    float swing = 0;  // legs while walking
    float attack = 0; // 0..1 the weapon drawn back, raised or levelled
    float tilt = 0;   // 0 upright .. 1 lying on the ground
    float ladder = 0; // 0 carried level .. 1 raised against the wall
};

Pose FootPose(int f) {
    Pose p;
    if (f < 4) p.swing = std::sin(float(f) * 2.0f * kPi / 4.0f) * 2.5f;
    else if (f >= 6 && f < 12) p.attack = f < 9 ? float(f - 5) / 3.0f : float(12 - f) / 3.0f;
    else if (f >= 12) p.tilt = f < 16 ? float(f - 11) / 4.0f : 1.0f;
    return p;
}

Pose LadderPose(int f) {
    Pose p;
    if (f < 4) p.swing = std::sin(float(f) * 2.0f * kPi / 4.0f) * 2.0f;
    else if (f >= 6 && f < 10) p.ladder = float(f - 5) / 4.0f;
    else if (f >= 10 && f < 16) p.ladder = 1.0f, p.attack = (f == 12 || f == 13) ? float(f - 11) / 2.0f : 0.0f;
    else if (f >= 16) p.ladder = float(18 - f) / 3.0f;
    return p;
}

// Points of an upright figure (x across from its middle, up above its
// feet) turned over as it falls.
struct Frame {
    float cx, foot, tilt, side;
    void At(float x, float up, float& px, float& py) const {
        // A fallen man is drawn a little shorter and from the frame's far
        // side, so that he stays inside his frame.
        const float a = tilt * kPi / 2 * side;
        up *= 1.0f - 0.3f * tilt;
        px = cx - side * tilt * 11 + x * std::cos(a) + up * std::sin(a);
        py = foot - up * std::cos(a) + x * std::sin(a) * 0.5f;
    }
};

void Segment(Image& img, const Frame& fr, float x1, float u1, float x2, float u2, float width, Rgba c) {
    float ax = 0, ay = 0, bx = 0, by = 0;
    fr.At(x1, u1, ax, ay);
    fr.At(x2, u2, bx, by);
    img.Line(ax, ay, bx, by, width, c);
}

void PaintFootSoldier(Image& img, int ox, int oy, const Soldier& s, int d, int f) {
    const float sx = std::sin(float(d) * 2.0f * kPi / kDirections);
    const float sy = -std::cos(float(d) * 2.0f * kPi / kDirections);
    const Pose pose = s.arms == Arms::Ladder ? LadderPose(f) : FootPose(f);
    const float w = float(s.width), h = float(s.height);
    const Frame fr{float(ox) + w / 2, float(oy) + h - 2, pose.tilt, d < 4 ? 1.0f : -1.0f};
    const Rgba skin{224, 180, 140}, legs = Scale(s.coat, 0.55f), iron{170, 170, 180}, wood{120, 85, 45};
    const float across = std::fabs(sx) > 0.3f ? 0.6f : 1.0f;
    const float sw = pose.swing;
    Segment(img, fr, -2 * across + sw * sx, 9, -2 * across - sw * sx * 0.3f, 0, 2.4f, legs);
    Segment(img, fr, 2 * across - sw * sx, 9, 2 * across + sw * sx * 0.3f, 0, 2.4f, Scale(legs, 0.85f));
    // Tabard over mail, a belt in the trim colour.
    for (float u = 9; u < 21; u += 1.0f) Segment(img, fr, -4, u, 4, u, 1.4f, Scale(s.coat, 1.0f + (u - 15) / 30));
    Segment(img, fr, -4, 12, 4, 12, 1.2f, s.trim);
    // Head and helmet.
    float hx = 0, hy = 0;
    fr.At(sx * 0.8f, 24, hx, hy);
    img.Disc(hx, hy, 3.3f, skin);
    img.Disc(hx - sx * 0.5f, hy - 1.2f, 3.4f, iron);
    // Arms and what they hold: the weapon follows the direction faced.
    const float reach = 6 + pose.attack * 4;
    switch (s.arms) {
    case Arms::Sword: {
        // The sword swings from above the head down ahead.
        const float up = 18 + (1 - pose.attack) * 8, out = reach * sx;
        Segment(img, fr, 4, 19, 4 + out * 0.5f, up - 3, 2.0f, s.coat);
        Segment(img, fr, 4 + out * 0.5f, up - 3, 4 + out, up + 6 - pose.attack * 10, 1.4f, iron);
        Segment(img, fr, -6, 12, -6, 19, 3.5f, s.trim); // the shield
        break;
    }
    case Arms::Bow:
        Segment(img, fr, -3, 19, -3 + reach * sx, 19 + sy * 2, 2.0f, s.coat);
        Segment(img, fr, -3 + reach * sx, 12, -3 + reach * sx + 2 * sx, 26, 1.2f, wood);
        Segment(img, fr, -3 + reach * sx, 12, -3 + (reach - 4 * pose.attack) * sx, 19, 0.6f, {230, 230, 220});
        break;
    case Arms::Crossbow:
        Segment(img, fr, 0, 18, reach * sx, 18, 2.0f, s.coat);
        Segment(img, fr, -2 * sx, 18, (reach + 4) * sx, 18 + sy, 2.0f, wood);
        Segment(img, fr, (reach + 3) * sx - 3, 18, (reach + 3) * sx + 3, 18, 1.0f, iron);
        break;
    case Arms::Musket:
        Segment(img, fr, 0, 18, reach * sx, 19, 2.0f, s.coat);
        Segment(img, fr, -3 * sx, 17 + pose.attack * 2, (reach + 9) * sx, 19 + pose.attack * 2, 1.5f, {70, 60, 55});
        break;
    case Arms::Banner:
        Segment(img, fr, 4, 10, 4, 34, 1.0f, wood);
        for (int k = 0; k < 6; ++k) Segment(img, fr, 5, 33 - float(k), 12 + sw * 0.5f, 32 - float(k), 1.0f, s.trim);
        break;
    case Arms::Ladder: {
        // Carried level over the shoulder, raised toward the wall ahead.
        const float a = pose.ladder * kPi / 2 * 0.8f;
        const float lx = std::cos(a) * 18, lu = std::sin(a) * 26;
        for (const float side : {-1.5f, 1.5f}) Segment(img, fr, -lx * sx + side, 20, lx * sx + side, 20 + lu, 1.2f, wood);
        for (int k = 1; k < 6; ++k) {
            const float t = float(k) / 6 * 2 - 1;
            Segment(img, fr, t * lx * sx - 1.5f, 20 + (t + 1) / 2 * lu, t * lx * sx + 1.5f, 20 + (t + 1) / 2 * lu, 0.8f,
                    wood);
        }
        Segment(img, fr, 4, 19, 4 + pose.attack * 5 * sx, 22 + pose.attack * 3, 2.0f, s.coat);
        break;
    }
    case Arms::Horse: break;
    }
}

void PaintPrince(Image& img, int ox, int oy, const Soldier& s, int d, int f) {
    const float sx = std::sin(float(d) * 2.0f * kPi / kDirections);
    const float sy = -std::cos(float(d) * 2.0f * kPi / kDirections);
    const float cx = float(ox) + float(s.width) / 2, foot = float(oy) + float(s.height) - 2;
    const float gait = f < 8 ? std::sin(float(f) * 2.0f * kPi / 8.0f) * 3.0f : 0.0f;
    const Rgba horse{110, 75, 45}, skin{224, 180, 140};
    const float len = 9 + 7 * std::fabs(sx);
    // Four legs, the barrel, neck and head toward the direction faced.
    for (const float along : {-1.0f, 1.0f})
        for (const float side : {-1.5f, 1.5f})
            img.Line(cx + along * len * sx * 0.8f + side, foot - 12 + along * sy * 3, cx + along * len * sx * 0.8f + side +
                     gait * along * side * 0.4f, foot, 2.0f, Scale(horse, 0.8f));
    img.Line(cx - len * sx, foot - 15 - sy * 3, cx + len * sx, foot - 15 + sy * 3, 8.0f, horse);
    img.Line(cx + len * sx, foot - 16 + sy * 3, cx + (len + 4) * sx, foot - 24 + sy * 4, 3.5f, horse);
    img.Disc(cx + (len + 6) * sx, foot - 24 + sy * 5, 2.8f, Scale(horse, 0.9f));
    // The caparison in his colours, the rider with a crown's glint.
    img.Line(cx - len * sx * 0.7f, foot - 12, cx + len * sx * 0.7f, foot - 12, 5.0f, s.coat);
    img.Line(cx, foot - 20, cx, foot - 30, 5.5f, s.coat);
    img.Line(cx - 3, foot - 27, cx + 3, foot - 27, 1.2f, s.trim);
    img.Disc(cx + sx * 0.8f, foot - 34, 3.3f, skin);
    img.Fill(int(cx - 3), int(foot - 39), 7, 2, s.trim);
}

void PaintShadow(const Image& frames, Image& shadows, int ox, int oy, int w, int h, int sox, int soy, int sw, int sh) {
    const int footY = oy + h - 2;
    for (int y = oy; y < oy + h; ++y)
        for (int x = ox; x < ox + w; ++x) {
            if (frames.Get(x, y).a < 128) continue;
            const int up = footY - y;
            const int tx = sox + (x - ox) + up / 2 + 2, ty = soy + sh - 4 - up / 3;
            if (tx >= sox && tx < sox + sw && ty >= soy && ty < soy + sh) shadows.Set(tx, ty, {90, 90, 100, 255});
        }
}

bool WriteSoldier(DataGenContext& ctx, const Soldier& s, std::string& list) {
    const int w = s.width, h = s.height, frames = FramesOf(s);
    const int sw = w + h / 2 + 4, sh = h / 3 + 6;
    Image sheet(w * frames, h * kDirections), shadows(sw * frames, sh * kDirections);
    LcrFile file;
    file.typeCode = s.typeCode;
    file.variant = s.variant;
    file.speed = s.speed;
    file.frameRate = s.frameRate;
    file.texture = std::string(kTextures) + s.file + ".png";
    file.shadowTexture = std::string(kTextures) + s.file + "_s.png";
    file.sequences = SequencesOf(s);
    file.classWords = s.classWords;
    file.directions.resize(kDirections);
    for (int d = 0; d < kDirections; ++d)
        for (int f = 0; f < frames; ++f) {
            const int ox = f * w, oy = d * h, sox = f * sw, soy = d * sh;
            if (s.arms == Arms::Horse) PaintPrince(sheet, ox, oy, s, d, f);
            else PaintFootSoldier(sheet, ox, oy, s, d, f);
            PaintShadow(sheet, shadows, ox, oy, w, h, sox, soy, sw, sh);
            LcrFrame fr;
            fr.left = uint32_t(ox);
            fr.top = uint32_t(oy);
            fr.right = uint32_t(ox + w - 1);
            fr.bottom = uint32_t(oy + h - 1);
            fr.hotX = uint32_t(ox + w / 2);
            fr.hotY = uint32_t(oy + h - 2);
            fr.parts = {{fr.left, fr.top, uint32_t(w), uint32_t(h)}};
            fr.shadow = {uint32_t(sox), uint32_t(soy), uint32_t(sw), uint32_t(sh)};
            fr.shadowAnchorX = uint32_t(ox + w / 2 - (w / 2 + 2));
            fr.shadowAnchorY = uint32_t(oy + h - 2 - (sh - 4));
            file.directions[size_t(d)].push_back(fr);
        }
    return WriteKeyedFigure(ctx, kFolder, std::string(s.file) + ".lcr", file, sheet, &shadows, list);
}

} // namespace

bool WriteSoldierFigures(DataGenContext& ctx, std::string& list) {
    for (const Soldier& s : Soldiers())
        if (!WriteSoldier(ctx, s, list)) return false;
    return true;
}

} // namespace datagen
