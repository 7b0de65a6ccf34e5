// The town view's figures: one creature file per figure kind in
// "iso/creatures/" (listed in "files.lst", names ending with a zero byte),
// each with a sheet of its frames (a row per direction, a column per frame)
// and a sheet of its shadows in "iso/creatures/tex/". People and animals
// walk in four frames, machines roll or swing in two; everything is lit
// from the upper left and casts its shadow down to the right.
#include "DataGen.h"
#include "FigureFiles.h"
#include "GenCreatureAnimals.h"
#include "GenCreaturePeople.h"
#include "GenCreatureShots.h"
#include "GenCreatureSoldiers.h"
#include "GenShipArt.h"
#include "GenSiegeFigures.h"
#include "Image.h"
#include "IsoArt.h"
#include "LcrWriter.h"
#include "WarnSignArt.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen { bool WriteWeatherFigures(DataGenContext& ctx, std::string& list); } // GenCreatureWeather.cpp

namespace {

using namespace datagen;

constexpr const char* kCreatureFolder = "iso/creatures/";
constexpr const char* kCreatureTextures = "iso/creatures/tex/";
constexpr int kDirections = 8;
constexpr float kPi = 3.14159265f;

enum class Build { Person, Child, Animal, Rat, Carriage, Boat };

struct Kind {
    const char* file;
    uint32_t typeCode;
    Build build;
    Rgba body, trim;
    uint32_t speed;
    uint32_t frameRate;
    int frames;
    int width, height;
};

const std::vector<Kind>& Kinds() {
    static const std::vector<Kind> kinds = {
        // Driving 0..1, turning right 2..5 and left 6..9.
        {"kutsche", 31, Build::Carriage, {110, 70, 40}, {60, 40, 25}, 400, 6, 10, 44, 34},
        // Sailing, turning, stopping, casting, hauling in: two frames each.
        {"fischerboot", 24, Build::Boat, {120, 80, 45}, {225, 215, 190}, 250, 4, 14, 40, 40},
    };
    return kinds;
}

// The unit step of a direction in screen pixels (0 up, clockwise), in
// eighths of a turn.
void DirectionStep(float d, float& sx, float& sy) {
    const float a = d * 2.0f * kPi / float(kDirections);
    sx = std::sin(a);
    sy = -std::cos(a) * 0.65f; // the ground is seen flattened
}

// Light from the upper left: brighter toward the top-left of a shape.
Rgba Lit(Rgba c, float x, float y, float cx, float cy, float size) {
    const float k = 1.0f + 0.35f * ((cx - x) + (cy - y)) / size;
    return Scale(c, std::fmax(0.45f, std::fmin(1.4f, k)));
}

void LitDisc(Image& img, float cx, float cy, float r, Rgba c) {
    for (int y = int(cy - r) - 1; y <= int(cy + r) + 1; ++y)
        for (int x = int(cx - r) - 1; x <= int(cx + r) + 1; ++x) {
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d <= r + 0.5f) img.Blend(x, y, Lit(c, float(x), float(y), cx, cy, r * 2.0f), std::fmin(1.0f, r + 0.5f - d));
        }
}

void LitBox(Image& img, float x0, float y0, float w, float h, Rgba c) {
    for (int y = int(y0); y < int(y0 + h); ++y)
        for (int x = int(x0); x < int(x0 + w); ++x)
            img.Set(x, y, Lit(c, float(x), float(y), x0 + w / 2, y0 + h / 2, w + h));
}

// A walker: legs swinging with the frame, a body, arms and a head turned
// along the direction (the back of the head for directions away).
void PaintPerson(Image& img, int ox, int oy, const Kind& k, int d, int f, float scale) {
    float sx = 0, sy = 0;
    DirectionStep(float(d), sx, sy);
    const float w = float(k.width), h = float(k.height);
    const float cx = float(ox) + w / 2, foot = float(oy) + h - 2;
    const float swing = std::sin(float(f) * 2.0f * kPi / float(k.frames)) * 2.5f * scale;
    const Rgba skin{224, 180, 140}, legs = Scale(k.body, 0.6f);
    // Legs apart across the direction of walking.
    const float across = std::fabs(sx) > 0.3f ? 0.6f : 1.0f;
    img.Line(cx - 2 * across * scale + swing * sx, foot - 9 * scale, cx - 2 * across * scale - swing * sx * 0.3f, foot,
             2.2f * scale, legs);
    img.Line(cx + 2 * across * scale - swing * sx, foot - 9 * scale, cx + 2 * across * scale + swing * sx * 0.3f, foot,
             2.2f * scale, Scale(legs, 0.85f));
    const float bodyTop = foot - h * 0.7f;
    LitBox(img, cx - 4 * scale, bodyTop, 8 * scale, h * 0.4f, k.body);
    img.Fill(int(cx - 4 * scale), int(bodyTop + h * 0.4f - 2), int(8 * scale), 2, k.trim);
    // Arms swing against the legs.
    img.Line(cx - 5 * scale, bodyTop + 2, cx - 5 * scale - swing * sx, bodyTop + 9 * scale, 2.0f * scale,
             Scale(k.body, 0.9f));
    img.Line(cx + 5 * scale, bodyTop + 2, cx + 5 * scale + swing * sx, bodyTop + 9 * scale, 2.0f * scale,
             Scale(k.body, 0.8f));
    const float headY = bodyTop - 3.5f * scale;
    LitDisc(img, cx + sx * 0.8f, headY, 3.4f * scale, skin);
    if (sy < 0.1f) // seen from behind or the side: hair over the back of the head
        LitDisc(img, cx - sx * 1.2f, headY - 0.8f, 3.0f * scale, Scale(k.trim, 0.5f));
    else
        img.Fill(int(cx + sx * 2.0f - 1), int(headY - 0.5f), 1, 1, {40, 30, 25});
}

// A four-legged animal: a long body along the direction, legs trotting.
void PaintAnimal(Image& img, int ox, int oy, const Kind& k, int d, int f, bool rat) {
    float sx = 0, sy = 0;
    DirectionStep(float(d), sx, sy);
    const float w = float(k.width), h = float(k.height);
    const float cx = float(ox) + w / 2, foot = float(oy) + h - 2;
    const float len = rat ? 3.5f : w * 0.3f, bodyY = foot - (rat ? 2.5f : h * 0.45f);
    const float trot = std::sin(float(f) * 2.0f * kPi / float(k.frames)) * (rat ? 0.8f : 2.0f);
    if (!rat)
        for (int leg = 0; leg < 4; ++leg) {
            const float along = (leg < 2 ? 0.7f : -0.7f) * len, side = (leg % 2 ? 1.5f : -1.5f);
            const float lx = cx + along * sx + side * (1 - std::fabs(sx)), ly = bodyY + along * sy;
            const float step = (leg == 0 || leg == 3 ? trot : -trot);
            img.Line(lx, ly, lx + step * sx, foot + along * sy * 0.3f, 1.8f, Scale(k.body, 0.7f));
        }
    for (int i = -3; i <= 3; ++i) {
        const float t = float(i) / 3.0f;
        LitDisc(img, cx + t * len * sx, bodyY + t * len * sy, rat ? 2.2f : h * 0.2f, k.body);
    }
    LitDisc(img, cx + 1.25f * len * sx, bodyY + 1.25f * len * sy - (rat ? 0.5f : h * 0.15f), rat ? 1.6f : h * 0.14f,
            k.trim);
    img.Line(cx - len * sx, bodyY - len * sy, cx - 1.6f * len * sx, bodyY - 1.6f * len * sy + (rat ? 1 : -2), 1.0f,
             Scale(k.trim, 0.8f));
}

// The carriage: a box on wheels.
void PaintMachine(Image& img, int ox, int oy, const Kind& k, float d, int f) {
    float sx = 0, sy = 0;
    DirectionStep(d, sx, sy);
    const float w = float(k.width), h = float(k.height);
    const float cx = float(ox) + w / 2, foot = float(oy) + h - 3;
    const float len = w * 0.32f, across = 7.0f;
    const float ax = -sy / 0.65f, ay = sx * 0.65f; // across the direction
    for (int wheel = 0; wheel < 4; ++wheel) {
        const float along = (wheel < 2 ? 0.7f : -0.7f) * len, side = wheel % 2 ? across : -across;
        const float wx = cx + along * sx + side * ax, wy = foot - 3 + along * sy + side * ay * 0.5f;
        LitDisc(img, wx, wy, 3.0f, Scale(k.trim, 0.8f));
        // Spokes turn with the frame.
        const float a = float(f) * kPi / 4 + float(wheel);
        img.Line(wx - 2 * std::cos(a), wy - 2 * std::sin(a), wx + 2 * std::cos(a), wy + 2 * std::sin(a), 0.8f,
                 Scale(k.trim, 0.4f));
    }
    std::vector<std::pair<float, float>> top;
    const float bodyH = h * 0.5f;
    for (float s : {-1.0f, 1.0f})
        for (float t : {-1.0f, 1.0f}) {
            const float u = (s < 0 ? t : -t);
            top.push_back({cx + s * len * sx + u * across * ax, foot - 5 - bodyH + s * len * sy + u * across * ay * 0.5f});
        }
    Image body(img.Width(), img.Height());
    body.Polygon(top, k.body);
    for (int y = 0; y < int(bodyH); ++y)
        for (const auto& p : top) body.Set(int(p.first), int(p.second) + y, Scale(k.body, 0.65f));
    img.Draw(body, 0, 0);
    LitBox(img, cx - 4, foot - 5 - bodyH - 6, 8, 6, Scale(k.body, 1.2f));
}

// How far a turning frame has turned, in eighths: the first half of a turn
// turns toward the new heading, the second half (drawn in the old
// heading's row) nearly reaches it.
float TurnOffset(const Kind& k, int f) {
    if (k.build == Build::Carriage) {
        static const float kTurn[10] = {0, 0, 0.5f, 1.0f, 1.5f, 1.85f, -0.5f, -1.0f, -1.5f, -1.85f};
        return f < 10 ? kTurn[f] : 0;
    }
    if (k.build == Build::Boat) {
        static const float kTurn[6] = {0, 0, 0.6f, 1.4f, -0.6f, -1.4f};
        return f < 6 ? kTurn[f] : 0;
    }
    return 0;
}

// A fisher boat: a hull along the direction, a mast with its sail while it
// sails, the net spread beside it while it fishes.
void PaintBoat(Image& img, int ox, int oy, const Kind& k, float d, int f) {
    float sx = 0, sy = 0;
    DirectionStep(d, sx, sy);
    const float w = float(k.width), h = float(k.height);
    const float cx = float(ox) + w / 2, waterY = float(oy) + h - 8;
    const float len = 11.0f;
    for (int i = -4; i <= 4; ++i) {
        const float t = float(i) / 4.0f, r = 4.2f * (1.0f - 0.45f * t * t);
        LitDisc(img, cx + t * len * sx, waterY + t * len * sy, r, k.body);
    }
    LitDisc(img, cx, waterY - 1, 2.6f, Scale(k.body, 0.55f));
    const bool sailing = f < 6;
    const float mastTop = waterY - (sailing ? 24.0f : 16.0f);
    img.Line(cx, waterY - 1, cx, mastTop, 1.4f, Scale(k.body, 0.5f));
    if (sailing) {
        std::vector<std::pair<float, float>> sail = {
            {cx + 0.5f, mastTop + 1}, {cx + 0.5f, waterY - 4}, {cx + 9.0f * (0.3f + std::fabs(sy)), waterY - 6}};
        img.Polygon(sail, k.trim);
    } else {
        // The net: an arc of knots beside the boat, wider while it is out.
        const float spread = f >= 8 && f < 12 ? 9.0f : 5.0f;
        for (int i = 0; i < 7; ++i) {
            const float a = float(i) / 6.0f * kPi;
            img.Blend(int(cx + 8 + spread * std::cos(a) * 0.8f), int(waterY + 3 - spread * std::sin(a) * 0.4f),
                      {70, 60, 45, 255}, 0.9f);
        }
        img.Line(cx, mastTop, cx + 8, waterY + 2, 0.8f, {70, 60, 45, 255});
    }
}

void PaintFrame(Image& img, int ox, int oy, const Kind& k, int d, int f) {
    const float turned = float(d) + TurnOffset(k, f);
    switch (k.build) {
    case Build::Person: PaintPerson(img, ox, oy, k, d, f, 1.0f); break;
    case Build::Child: PaintPerson(img, ox, oy, k, d, f, 0.7f); break;
    case Build::Animal: PaintAnimal(img, ox, oy, k, d, f, false); break;
    case Build::Rat: PaintAnimal(img, ox, oy, k, d, f, true); break;
    case Build::Boat: PaintBoat(img, ox, oy, k, turned, f); break;
    default: PaintMachine(img, ox, oy, k, turned, f % 2); break;
    }
}

// The shadow of a frame: the figure's opaque pixels flattened and sheared
// down to the right, in the multiply grey the view darkens the ground with.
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

bool WriteKind(DataGenContext& ctx, const Kind& k, std::string& list) {
    const int w = k.width, h = k.height;
    // The shadow reaches as far right as the figure is tall.
    const int sw = w + h / 2 + 4, sh = h / 3 + 6;
    Image sheet(w * k.frames, h * kDirections), shadows(sw * k.frames, sh * kDirections);
    LcrFile file;
    file.typeCode = k.typeCode;
    file.speed = k.speed;
    file.frameRate = k.frameRate;
    file.texture = std::string(kCreatureTextures) + k.file + ".png";
    file.shadowTexture = std::string(kCreatureTextures) + k.file + "_s.png";
    const uint32_t last = uint32_t(k.frames - 1);
    // 0 moves, 1 stands, 2 plays once and holds.
    file.sequences = {{0, last, 0}, {0, 0, 1}, {0, last, 2}};
    if (k.build == Build::Carriage) file.sequences = {{0, 1, 0}, {0, 0, 1}, {0, 1, 2}, {2, 5, 9}, {6, 9, 10}};
    if (k.build == Build::Boat)
        file.sequences = {{0, 1, 2}, {2, 3, 9}, {4, 5, 10}, {6, 7, 12}, {8, 9, 13}, {10, 11, 15}, {12, 13, 18}};
    file.directions.resize(kDirections);
    for (int d = 0; d < kDirections; ++d)
        for (int f = 0; f < k.frames; ++f) {
            const int ox = f * w, oy = d * h, sox = f * sw, soy = d * sh;
            PaintFrame(sheet, ox, oy, k, d, f);
            PaintShadow(sheet, shadows, ox, oy, w, h, sox, soy, sw, sh);
            LcrFrame fr;
            fr.left = uint32_t(ox);
            fr.top = uint32_t(oy);
            fr.right = uint32_t(ox + w - 1);
            fr.bottom = uint32_t(oy + h - 1);
            fr.hotX = uint32_t(ox + w / 2);
            fr.hotY = uint32_t(oy + h - 2);
            // One part for the whole figure: it stands on the tile under its feet.
            fr.parts = {{fr.left, fr.top, uint32_t(w), uint32_t(h)}};
            fr.shadow = {uint32_t(sox), uint32_t(soy), uint32_t(sw), uint32_t(sh)};
            // The shadow's top-left from the hot point: its foot row meets the figure's feet.
            fr.shadowAnchorX = uint32_t(ox + w / 2 - (w / 2 + 2));
            fr.shadowAnchorY = uint32_t(oy + h - 2 - (sh - 4));
            file.directions[size_t(d)].push_back(fr);
        }
    return WriteKeyedFigure(ctx, kCreatureFolder, std::string(k.file) + ".lcr", file, sheet, &shadows, list);
}

// One-shot animations: one direction, a row of frames played once (numbers
// below 0x80) or looped; the number is the first class word, the
// sub-number the file's variant number.
enum class Effect { Splash, Dust, Smoke, Fire, Sparks, Camp, Flash, Debris, Sink, Print, Ice, LadderDown, LadderUp };

struct OneShot {
    const char* file;
    uint8_t number;
    uint8_t sub;
    Effect effect;
    int frames;
    int width, height;
    Rgba colour;
};

const std::vector<OneShot>& OneShots() {
    static const std::vector<OneShot> shots = {
        {"spritzer_klein", 0x00, 0, Effect::Splash, 6, 20, 24, {210, 230, 245}},
        {"spritzer_gross", 0x02, 0, Effect::Splash, 8, 34, 40, {210, 230, 245}},
        {"staub", 0x08, 0, Effect::Dust, 8, 40, 30, {170, 145, 110}},
        {"rauch", 0x20, 0, Effect::Smoke, 10, 30, 44, {120, 120, 125}},
        {"muendungswolke", 0x21, 0, Effect::Smoke, 8, 26, 26, {235, 235, 230}},
        {"rauch_dunkel", 0x22, 0, Effect::Smoke, 10, 34, 48, {70, 68, 66}},
        {"rauch_hell", 0x23, 0, Effect::Smoke, 10, 30, 44, {190, 190, 190}},
        // Sparks over a burning building, dust over a new one.
        {"funken", 0x24, 0, Effect::Sparks, 8, 30, 40, {255, 190, 70}},
        {"treffer", 0x25, 0, Effect::Flash, 6, 24, 24, {255, 220, 120}},
        {"hieb_0", 0x28, 0, Effect::Flash, 24, 18, 18, {255, 245, 200}},
        {"hieb_1", 0x29, 0, Effect::Flash, 24, 18, 18, {255, 245, 200}},
        {"hieb_2", 0x2A, 0, Effect::Flash, 24, 18, 18, {255, 245, 200}},
        {"truemmer", 0x30, 0, Effect::Debris, 8, 32, 40, {120, 85, 50}},
        {"sinkt_0", 0x04, 0, Effect::Sink, 10, 50, 44, {110, 80, 50}},
        {"sinkt_1", 0x05, 0, Effect::Sink, 10, 56, 48, {105, 75, 45}},
        {"sinkt_2", 0x06, 0, Effect::Sink, 10, 60, 50, {100, 72, 44}},
        {"sinkt_3", 0x07, 0, Effect::Sink, 10, 64, 54, {95, 68, 40}},
        {"wasser", 0x50, 0, Effect::Smoke, 8, 30, 34, {200, 220, 235}},
        // A siege ladder left lying before the walls, and one raised
        // against the wall while a man climbs it.
        {"leiter_liegend", 0x81, 0, Effect::LadderDown, 1, 60, 30, {150, 110, 60}},
        {"leiter_steht", 0x82, 0, Effect::LadderUp, 1, 30, 76, {150, 110, 60}},
        {"feuer_1", 0xB0, 1, Effect::Fire, 6, 24, 34, {255, 150, 40}},
        {"feuer_2", 0xB0, 2, Effect::Fire, 6, 32, 44, {255, 140, 35}},
        {"feuer_3", 0xB0, 3, Effect::Fire, 6, 40, 54, {255, 130, 30}},
        {"spur_gross_l", 160, 0, Effect::Print, 1, 10, 8, {0, 0, 0}},
        {"spur_gross_r", 161, 0, Effect::Print, 1, 10, 8, {0, 0, 0}},
        {"spur_l", 195, 0, Effect::Print, 1, 6, 5, {0, 0, 0}},
        {"spur_r", 196, 0, Effect::Print, 1, 6, 5, {0, 0, 0}},
        {"spur_kind_l", 197, 0, Effect::Print, 1, 5, 4, {0, 0, 0}},
        {"spur_kind_r", 198, 0, Effect::Print, 1, 5, 4, {0, 0, 0}},
        {"eis", 199, 0, Effect::Ice, 1, 60, 30, {230, 240, 250}},
        // The besieging army's tents, standing while the camp is shown.
        {"zelt_1", 0x80, 1, Effect::Camp, 4, 44, 30, {150, 120, 80}},
        {"zelt_2", 0x80, 2, Effect::Camp, 4, 44, 30, {190, 180, 160}},
        {"zelt_3", 0x80, 3, Effect::Camp, 4, 44, 30, {140, 50, 40}},
        {"zelt_4", 0x80, 4, Effect::Camp, 4, 44, 30, {70, 90, 130}},
    };
    return shots;
}

void PaintEffect(Image& img, int ox, int oy, const OneShot& s, int f) {
    const float w = float(s.width), h = float(s.height);
    const float cx = float(ox) + w / 2, base = float(oy) + h - 2;
    const float t = s.frames > 1 ? float(f) / float(s.frames - 1) : 0.0f;
    auto fade = [](Rgba c, float a) {
        c.a = uint8_t(std::fmax(0.0f, std::fmin(1.0f, a)) * 255.0f);
        return c;
    };
    switch (s.effect) {
    case Effect::Splash:
        // Drops thrown up and falling back around a ring on the water.
        for (int i = 0; i < 7; ++i) {
            const float a = float(i) / 7.0f * 2.0f * kPi, spread = (0.2f + t) * w * 0.4f;
            const float up = std::sin(t * kPi) * h * 0.7f * (0.6f + 0.4f * float(i % 3) / 2.0f);
            img.Disc(cx + std::cos(a) * spread, base - 2 - up, 1.6f, fade(s.colour, 1.2f - t));
        }
        img.Line(cx - w * 0.4f * (0.3f + t), base - 1, cx + w * 0.4f * (0.3f + t), base - 1, 1.2f, fade(s.colour, 1.0f - t));
        break;
    case Effect::Dust:
    case Effect::Smoke: {
        // Puffs that grow, rise (smoke) or spread (dust) and thin out.
        const bool rises = s.effect == Effect::Smoke;
        for (int i = 0; i < 4; ++i) {
            const float k = float(i) / 4.0f;
            const float r = (0.15f + 0.25f * t) * w * (1.0f - 0.3f * k);
            const float px = cx + (rises ? std::sin(float(i) * 1.7f) * 3.0f : (k - 0.4f) * w * 0.6f * (0.5f + t));
            const float py = base - r - (rises ? (k + t) * (h - 2 * r) * 0.6f : 0.0f);
            LitDisc(img, px, py, r, fade(s.colour, 0.85f - 0.7f * t));
        }
        break;
    }
    case Effect::Fire:
        // Tongues of flame flickering with the frame.
        for (int i = 0; i < 5; ++i) {
            const float k = float(i) / 4.0f - 0.5f;
            const float tall = h * (0.55f + 0.35f * std::fabs(std::sin(float(f + i * 2) * 1.3f)));
            img.Line(cx + k * w * 0.6f, base, cx + k * w * 0.3f + std::sin(float(f + i)) * 2.0f, base - tall,
                     w * 0.16f, fade(s.colour, 0.9f));
            img.Line(cx + k * w * 0.5f, base, cx + k * w * 0.25f, base - tall * 0.6f, w * 0.08f, {255, 230, 120, 230});
        }
        break;
    case Effect::Sparks:
        // Glowing specks thrown up and drifting apart as they cool.
        for (int i = 0; i < 9; ++i) {
            const float k = float(i) / 8.0f - 0.5f;
            const float up = (0.2f + 0.8f * std::fmod(t + float(i) * 0.37f, 1.0f)) * (h - 6);
            const float px = cx + k * w * (0.3f + 0.5f * t) + std::sin(float(i * 3 + f)) * 2.0f;
            const float glow = 1.0f - 0.25f * up / h;
            img.Disc(px, base - up, 1.3f, fade(Scale(s.colour, glow), 1.1f - 0.8f * t));
        }
        break;
    case Effect::Camp:
        // Two tents and a fire between them.
        for (float side : {-1.0f, 1.0f}) {
            std::vector<std::pair<float, float>> tent = {
                {cx + side * 6, base}, {cx + side * 20, base}, {cx + side * 13, base - 16}};
            img.Polygon(tent, Scale(s.colour, side < 0 ? 1.1f : 0.8f));
        }
        LitDisc(img, cx, base - 3 - float(f % 2), 3.0f, {255, 150, 40, 255});
        break;
    case Effect::Flash:
        // A star of light that flares and goes out.
        for (int i = 0; i < 8; ++i) {
            const float a = float(i) / 8.0f * 2.0f * kPi, r = w * 0.45f * std::sin(t * kPi);
            img.Line(cx, base - h / 2, cx + std::cos(a) * r, base - h / 2 + std::sin(a) * r, 1.4f, fade(s.colour, 1.0f - t * 0.8f));
        }
        break;
    case Effect::Debris:
        // Splinters flying up and dropping.
        for (int i = 0; i < 6; ++i) {
            const float dx = (float(i) - 2.5f) * w * 0.12f * (0.4f + t);
            const float up = std::sin(t * kPi) * h * (0.5f + 0.08f * float(i));
            img.Line(cx + dx, base - up, cx + dx + 2, base - up - 3, 1.4f, Scale(s.colour, 0.8f + 0.1f * float(i % 3)));
        }
        break;
    case Effect::Sink: {
        // The hull tilts and slips under, its mast last.
        const float under = t * h * 0.8f, tilt = t * 10.0f;
        for (int i = -5; i <= 5; ++i) {
            const float k = float(i) / 5.0f;
            const float y = base - 8 + under + k * tilt;
            if (y < base) LitDisc(img, cx + k * w * 0.35f, y, 5.0f, s.colour);
        }
        const float mastFoot = base - 10 + under;
        if (mastFoot - 20 < base) img.Line(cx, std::fmin(mastFoot, base), cx + tilt * 0.8f, mastFoot - 22, 1.6f, Scale(s.colour, 0.6f));
        img.Line(cx - w * 0.4f, base - 1, cx + w * 0.4f, base - 1, 1.0f, {220, 235, 245, 200});
        break;
    }
    case Effect::Print:
        // A trodden hollow in the snow: a soft grey oval.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const float u = (float(x) + 0.5f - w / 2) / (w / 2), v = (float(y) + 0.5f - h / 2) / (h / 2);
                if (u * u + v * v <= 1.0f) img.Set(ox + x, oy + y, {120, 125, 140, uint8_t(150 - 60 * (u * u + v * v))});
            }
        break;
    case Effect::Ice:
        // A floe of harbour ice with a light rim.
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const float u = (float(x) + 0.5f - w / 2) / (w / 2), v = (float(y) + 0.5f - h / 2) / (h / 2);
                const float d = u * u + v * v;
                if (d <= 1.0f) img.Set(ox + x, oy + y, Scale(s.colour, d > 0.8f ? 1.05f : 0.92f + 0.06f * u));
            }
        break;
    case Effect::LadderDown:
    case Effect::LadderUp: {
        // Two rails and their rungs: along the ground up the tile's slope,
        // or leaning up against the wall.
        const bool up = s.effect == Effect::LadderUp;
        const float x0 = up ? cx - 5 : float(ox) + 4, y0 = base;
        const float x1 = up ? cx + 2 : float(ox) + w - 4, y1 = up ? float(oy) + 2 : base - h * 0.55f;
        const float sx = up ? 4.0f : 2.0f, sy = up ? 0.0f : 3.0f;
        const Rgba rail = Scale(s.colour, 0.85f), rung = Scale(s.colour, 1.1f);
        img.Line(x0 - sx, y0 - sy, x1 - sx, y1 - sy, 1.6f, rail);
        img.Line(x0 + sx, y0 + sy, x1 + sx, y1 + sy, 1.6f, rail);
        for (int i = 1; i < 9; ++i) {
            const float k = float(i) / 9.0f, rx = x0 + (x1 - x0) * k, ry = y0 + (y1 - y0) * k;
            img.Line(rx - sx, ry - sy, rx + sx, ry + sy, 1.1f, rung);
        }
        break;
    }
    }
}

bool WriteOneShot(DataGenContext& ctx, const OneShot& s, std::string& list) {
    Image sheet(s.width * s.frames, s.height);
    LcrFile file;
    file.typeCode = 18;
    file.variant = s.sub;
    file.frameRate = 10;
    file.classWords = {s.number};
    file.texture = std::string(kCreatureTextures) + s.file + ".png";
    file.sequences = {{0, uint32_t(s.frames - 1), 2}};
    file.directions.resize(1);
    for (int f = 0; f < s.frames; ++f) {
        const int ox = f * s.width;
        PaintEffect(sheet, ox, 0, s, f);
        LcrFrame fr;
        fr.left = uint32_t(ox);
        fr.top = 0;
        fr.right = uint32_t(ox + s.width - 1);
        fr.bottom = uint32_t(s.height - 1);
        fr.hotX = uint32_t(ox + s.width / 2);
        fr.hotY = uint32_t(s.height - 2);
        fr.parts = {{fr.left, fr.top, uint32_t(s.width), uint32_t(s.height)}};
        file.directions[0].push_back(fr);
    }
    const std::string name = std::string(s.file) + ".lcr";
    if (!WritePng(ctx, file.texture.c_str(), sheet) || !ctx.WriteBinary(std::string(kCreatureFolder) + name, WriteLcr(file)))
        return false;
    list += name;
    list.push_back('\0');
    return true;
}

bool GenerateCreatures(DataGenContext& ctx) {
    std::string list;
    for (const Kind& k : Kinds())
        if (!WriteKind(ctx, k, list)) return false;
    for (const OneShot& s : OneShots())
        if (!WriteOneShot(ctx, s, list)) return false;
    if (!WriteShipFigures(ctx, list)) return false;
    if (!WriteWeatherFigures(ctx, list)) return false;
    if (!WriteAnimalFigures(ctx, list)) return false;
    if (!WritePeopleFigures(ctx, list)) return false;
    if (!WriteShotFigures(ctx, list)) return false;
    if (!WriteSoldierFigures(ctx, list)) return false;
    if (!WriteWarningSign(ctx, list)) return false;
    if (!WriteSiegeFigures(ctx, list)) return false;
    return ctx.WriteBinary(std::string(kCreatureFolder) + "files.lst", std::vector<uint8_t>(list.begin(), list.end()));
}

} // namespace

VELMORA_DATAGEN("creatures", 21, GenerateCreatures);
