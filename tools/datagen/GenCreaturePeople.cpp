// The town's people in the creature folder: the three estates in their
// everyday dress (tunics; gowns and hoods; furred robes) and in winter
// cloaks, children, beggars, the official with his scroll, the market crier
// with his bell and the juggler with his balls. Every file has eight
// directions; the frames of a direction are laid out as the sequences play
// them (see Frames below).
#include "DataGen.h"
#include "FigureFiles.h"
#include "GenCreaturePeople.h"
#include "Image.h"
#include "IsoArt.h"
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

// What a person wears and carries.
enum class Dress { Tunic, Gown, Robe, Cloak, Child, Rags, Official, Crier, Juggler };

// Frames of a direction: 0..3 walking (sequences 2 and 6), 4..5 the first
// gesture (3), 6..7 the second (4: the official's announcement, the crier's
// call), 8..9 standing (5: the juggler juggles, the crier waits), 10..11
// seated (7), 12..13 a gesture while seated (8), 14..17 sitting down (14).
constexpr int kFrames = 18;
const std::vector<LcrSequence> kSequences = {{0, 3, 2}, {0, 3, 6},   {4, 5, 3},   {6, 7, 4},
                                             {8, 9, 5}, {10, 11, 7}, {12, 13, 8}, {14, 17, 14}};

struct Person {
    const char* file;
    uint32_t typeCode;
    uint32_t variant;
    Dress dress;
    Rgba body, trim;
    uint32_t speed, frameRate;
    int width, height;
    // The class words of the crier and the juggler: the base and spread of
    // the juggler's turning period, in frame ticks.
    std::vector<uint32_t> classWords;
};

const std::vector<Person>& People() {
    static const std::vector<Person> people = {
        {"buerger_arm", 0, 0, Dress::Tunic, {120, 96, 70}, {90, 70, 50}, 260, 8, 18, 32, {}},
        {"buerger_arm_winter", 0, 1, Dress::Cloak, {95, 80, 65}, {60, 50, 40}, 240, 8, 20, 32, {}},
        {"buerger_wohlhabend", 1, 0, Dress::Gown, {40, 90, 140}, {200, 180, 120}, 280, 8, 18, 33, {}},
        {"buerger_wohlhabend_winter", 1, 1, Dress::Cloak, {35, 60, 95}, {170, 150, 110}, 260, 8, 20, 33, {}},
        {"buerger_reich", 2, 0, Dress::Robe, {140, 30, 40}, {235, 225, 205}, 260, 8, 20, 34, {}},
        {"buerger_reich_winter", 2, 1, Dress::Cloak, {110, 25, 35}, {240, 235, 225}, 240, 8, 22, 34, {}},
        {"kind", 3, 0, Dress::Child, {60, 130, 60}, {200, 170, 110}, 320, 10, 14, 22, {}},
        {"bettler", 4, 0, Dress::Rags, {100, 100, 90}, {70, 70, 60}, 180, 6, 20, 30, {}},
        {"beamter", 7, 0, Dress::Official, {30, 30, 40}, {220, 220, 220}, 260, 8, 20, 33, {}},
        {"marktschreier", 5, 0, Dress::Crier, {150, 110, 40}, {90, 40, 30}, 0, 8, 24, 34, {6, 3}},
        {"jongleur", 6, 0, Dress::Juggler, {180, 40, 120}, {240, 200, 40}, 0, 10, 26, 40, {8, 4}},
    };
    return people;
}

void Step(int d, float& sx, float& sy) {
    const float a = float(d) * 2.0f * kPi / float(kDirections);
    sx = std::sin(a);
    sy = -std::cos(a) * 0.65f;
}

Rgba Shade(Rgba c, float x, float y, float cx, float cy, float size) {
    const float k = 1.0f + 0.35f * ((cx - x) + (cy - y)) / size;
    return Scale(c, std::fmax(0.45f, std::fmin(1.4f, k)));
}

void Body(Image& img, float x0, float y0, float w, float h, Rgba c) {
    for (int y = int(y0); y < int(y0 + h); ++y)
        for (int x = int(x0); x < int(x0 + w); ++x) img.Set(x, y, Shade(c, float(x), float(y), x0 + w / 2, y0 + h / 2, w + h));
}

// Where the figure is in its frame: the pose of frame f of a direction.
struct Pose {
    float swing = 0;   // legs and arms while walking
    float raise = 0;   // an arm raised 0..1 (gesture, call, scroll)
    float sit = 0;     // 0 standing .. 1 seated
    float juggle = -1; // the balls' phase, or none
};

Pose PoseOf(int f) {
    Pose p;
    if (f < 4) p.swing = std::sin(float(f) * 2.0f * kPi / 4.0f) * 2.5f;
    else if (f < 8) p.raise = (f % 2) ? 1.0f : 0.6f;
    else if (f < 10) p.juggle = float(f - 8) / 2.0f;
    else if (f < 12) p.sit = 1.0f;
    else if (f < 14) p.sit = 1.0f, p.raise = (f % 2) ? 0.8f : 0.4f;
    else p.sit = float(f - 13) / 4.0f;
    return p;
}

void PaintPerson(Image& img, int ox, int oy, const Person& k, int d, int f) {
    float sx = 0, sy = 0;
    Step(d, sx, sy);
    const Pose pose = PoseOf(f);
    const float scale = k.dress == Dress::Child ? 0.7f : 1.0f;
    const float w = float(k.width), h = float(k.height);
    const float cx = float(ox) + w / 2, foot = float(oy) + h - 2;
    const Rgba skin{224, 180, 140}, legs = Scale(k.body, 0.6f);
    const float drop = pose.sit * 8 * scale;
    const float across = std::fabs(sx) > 0.3f ? 0.6f : 1.0f;
    const float swing = pose.swing * scale;
    if (pose.sit < 0.5f) {
        img.Line(cx - 2 * across * scale + swing * sx, foot - 9 * scale, cx - 2 * across * scale - swing * sx * 0.3f,
                 foot, 2.2f * scale, legs);
        img.Line(cx + 2 * across * scale - swing * sx, foot - 9 * scale, cx + 2 * across * scale + swing * sx * 0.3f,
                 foot, 2.2f * scale, Scale(legs, 0.85f));
    } else {
        // Seated on the ground, legs out before him.
        img.Line(cx - 3 * scale, foot - 1, cx + 5 * sx * scale - 3, foot, 2.4f * scale, legs);
        img.Line(cx + 3 * scale, foot - 1, cx + 5 * sx * scale + 3, foot, 2.4f * scale, Scale(legs, 0.85f));
    }
    const float bodyTop = foot - h * 0.7f + drop;
    // Dress: the tunic ends at the hips, a gown or robe reaches the ankles.
    const bool longDress = k.dress == Dress::Gown || k.dress == Dress::Robe || k.dress == Dress::Cloak ||
                           k.dress == Dress::Official;
    const float dressH = longDress ? h * 0.62f - drop : h * 0.4f;
    const float dressW = (k.dress == Dress::Robe || k.dress == Dress::Cloak ? 11 : 8) * scale;
    Body(img, cx - dressW / 2, bodyTop, dressW, dressH, k.body);
    img.Fill(int(cx - dressW / 2), int(bodyTop + dressH - 2), int(dressW), 2, k.trim);
    if (k.dress == Dress::Robe) img.Fill(int(cx - dressW / 2), int(bodyTop), 2, int(dressH), k.trim); // fur
    if (k.dress == Dress::Rags)
        for (int i = 0; i < 4; ++i) img.Fill(int(cx - dressW / 2) + i * 2, int(bodyTop + dressH), 1, 2 + i % 2, k.body);
    // Arms: one raised for a gesture, with what the figure carries.
    const float armY = bodyTop + 2;
    const float leftHandX = cx - 5 * scale - swing * sx, leftHandY = armY + 7 * scale;
    const float rightHandX = cx + 5 * scale + swing * sx + pose.raise * 3, rightHandY = armY + 7 * scale - pose.raise * 12;
    img.Line(cx - 5 * scale, armY, leftHandX, leftHandY, 2.0f * scale, Scale(k.body, 0.9f));
    img.Line(cx + 5 * scale, armY, rightHandX, rightHandY, 2.0f * scale, Scale(k.body, 0.8f));
    if (k.dress == Dress::Official) // the scroll, unrolled as he announces
        img.Fill(int(rightHandX - 1), int(rightHandY - 1), 3, 3 + int(pose.raise * 6), {240, 232, 205});
    if (k.dress == Dress::Crier) { // the bell
        const float bx = rightHandX + (f % 2 ? 2.0f : -2.0f) * pose.raise;
        img.Disc(bx, rightHandY + 2, 2.5f, {200, 165, 60});
        img.Line(bx, rightHandY, rightHandX, rightHandY - 2, 1.0f, {70, 50, 30});
    }
    if (k.dress == Dress::Juggler && pose.juggle >= 0) { // three balls in the air
        const Rgba balls[3] = {{230, 40, 40}, {40, 90, 230}, {240, 210, 40}};
        for (int b = 0; b < 3; ++b) {
            const float t = pose.juggle + float(b) / 3.0f;
            const float a = t * 2.0f * kPi;
            img.Disc(cx + std::cos(a) * 6, armY - 6 - std::fabs(std::sin(a)) * 8, 1.6f, balls[b]);
        }
    }
    const float headY = bodyTop - 3.5f * scale;
    img.Disc(cx + sx * 0.8f, headY, 3.4f * scale, skin);
    if (k.dress == Dress::Gown || k.dress == Dress::Cloak) // a hood
        img.Disc(cx - sx * 1.0f, headY - 1.0f, 3.6f * scale, Scale(k.trim, 0.7f));
    else if (sy < 0.1f)
        img.Disc(cx - sx * 1.2f, headY - 0.8f, 3.0f * scale, Scale(k.trim, 0.5f));
    if (k.dress == Dress::Official || k.dress == Dress::Crier) // a hat
        img.Fill(int(cx - 4 * scale), int(headY - 5 * scale), int(8 * scale), 2, Scale(k.body, 0.7f));
    if (k.dress == Dress::Juggler) img.Fill(int(cx - 1), int(headY - 6), 3, 3, k.trim);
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

bool WritePerson(DataGenContext& ctx, const Person& k, std::string& list) {
    const int w = k.width, h = k.height;
    const int sw = w + h / 2 + 4, sh = h / 3 + 6;
    Image sheet(w * kFrames, h * kDirections), shadows(sw * kFrames, sh * kDirections);
    LcrFile file;
    file.typeCode = k.typeCode;
    file.variant = k.variant;
    file.speed = k.speed;
    file.frameRate = k.frameRate;
    file.texture = std::string(kTextures) + k.file + ".png";
    file.shadowTexture = std::string(kTextures) + k.file + "_s.png";
    file.sequences = kSequences;
    file.classWords = k.classWords;
    file.directions.resize(kDirections);
    for (int d = 0; d < kDirections; ++d)
        for (int f = 0; f < kFrames; ++f) {
            const int ox = f * w, oy = d * h, sox = f * sw, soy = d * sh;
            PaintPerson(sheet, ox, oy, k, d, f);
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
    return WriteKeyedFigure(ctx, kFolder, std::string(k.file) + ".lcr", file, sheet, &shadows, list);
}

} // namespace

bool WritePeopleFigures(DataGenContext& ctx, std::string& list) {
    for (const Person& p : People())
        if (!WritePerson(ctx, p, list)) return false;
    return true;
}

} // namespace datagen
