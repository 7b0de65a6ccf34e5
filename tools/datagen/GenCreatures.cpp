// The town view's figures: one creature file per figure kind in
// "iso/creatures/" (listed in "files.lst", names ending with a zero byte),
// each with a sheet of its frames (a row per direction, a column per frame)
// and a sheet of its shadows in "iso/creatures/tex/". People and animals
// walk in four frames, machines roll or swing in two; everything is lit
// from the upper left and casts its shadow down to the right.
#include "DataGen.h"
#include "GenShipArt.h"
#include "Image.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace datagen;

constexpr const char* kCreatureFolder = "iso/creatures/";
constexpr const char* kCreatureTextures = "iso/creatures/tex/";
constexpr int kDirections = 8;
constexpr float kPi = 3.14159265f;

enum class Build { Person, Child, Animal, Rat, Carriage, Ram, Trebuchet };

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
        {"buerger_arm", 0, Build::Person, {120, 96, 70}, {90, 70, 50}, 260, 8, 4, 16, 30},
        {"buerger_wohlhabend", 1, Build::Person, {40, 90, 140}, {200, 180, 120}, 280, 8, 4, 16, 31},
        {"buerger_reich", 2, Build::Person, {140, 30, 40}, {230, 200, 60}, 260, 8, 4, 18, 32},
        {"kind", 3, Build::Child, {60, 130, 60}, {200, 170, 110}, 320, 10, 4, 12, 20},
        {"bettler", 4, Build::Person, {100, 100, 90}, {70, 70, 60}, 180, 6, 4, 16, 28},
        {"beamter", 7, Build::Person, {30, 30, 40}, {220, 220, 220}, 260, 8, 4, 16, 31},
        {"waldtier", 16, Build::Animal, {150, 100, 50}, {230, 220, 200}, 500, 10, 4, 26, 22},
        {"stadttier", 17, Build::Animal, {230, 170, 160}, {200, 130, 120}, 220, 8, 4, 22, 16},
        {"pestratte", 26, Build::Rat, {80, 70, 60}, {160, 120, 110}, 400, 12, 4, 12, 8},
        {"kutsche", 31, Build::Carriage, {110, 70, 40}, {60, 40, 25}, 400, 6, 2, 44, 34},
        {"rammbock", 22, Build::Ram, {120, 90, 60}, {70, 70, 75}, 120, 4, 2, 44, 30},
        {"blide", 21, Build::Trebuchet, {130, 100, 60}, {80, 60, 40}, 0, 4, 2, 40, 56},
    };
    return kinds;
}

// The unit step of a direction in screen pixels (0 up, clockwise).
void DirectionStep(int d, float& sx, float& sy) {
    const float a = float(d) * 2.0f * kPi / float(kDirections);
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
    DirectionStep(d, sx, sy);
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
    DirectionStep(d, sx, sy);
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

// Machines: a box on wheels (carriage, ram) or a frame with a swinging arm.
void PaintMachine(Image& img, int ox, int oy, const Kind& k, int d, int f) {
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
    if (k.build == Build::Trebuchet) {
        LitBox(img, cx - 6, foot - h * 0.55f, 12, h * 0.5f, k.body);
        const float arm = f ? -0.9f : 0.9f;
        img.Line(cx, foot - h * 0.55f, cx + arm * 14 * (0.4f + std::fabs(sx)), foot - h * 0.95f, 2.5f, k.trim);
        LitDisc(img, cx - arm * 6, foot - h * 0.45f, 4.0f, Scale(k.trim, 0.7f));
        return;
    }
    std::vector<std::pair<float, float>> top;
    const float bodyH = k.build == Build::Ram ? h * 0.35f : h * 0.5f;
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
    if (k.build == Build::Ram) {
        const float swing = f ? 2.0f : -2.0f;
        img.Line(cx - (len + 4) * sx + swing * sx, foot - 8 - (len + 4) * sy, cx + (len + 6) * sx + swing * sx,
                 foot - 8 + (len + 6) * sy, 3.0f, Scale(k.trim, 1.1f));
    } else {
        LitBox(img, cx - 4, foot - 5 - bodyH - 6, 8, 6, Scale(k.body, 1.2f));
    }
}

void PaintFrame(Image& img, int ox, int oy, const Kind& k, int d, int f) {
    switch (k.build) {
    case Build::Person: PaintPerson(img, ox, oy, k, d, f, 1.0f); break;
    case Build::Child: PaintPerson(img, ox, oy, k, d, f, 0.7f); break;
    case Build::Animal: PaintAnimal(img, ox, oy, k, d, f, false); break;
    case Build::Rat: PaintAnimal(img, ox, oy, k, d, f, true); break;
    default: PaintMachine(img, ox, oy, k, d, f); break;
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
    const std::string name = std::string(k.file) + ".lcr";
    if (!WritePng(ctx, file.texture.c_str(), sheet) || !WritePng(ctx, file.shadowTexture.c_str(), shadows) ||
        !ctx.WriteBinary(std::string(kCreatureFolder) + name, WriteLcr(file)))
        return false;
    list += name;
    list.push_back('\0');
    return true;
}

bool GenerateCreatures(DataGenContext& ctx) {
    std::string list;
    for (const Kind& k : Kinds())
        if (!WriteKind(ctx, k, list)) return false;
    if (!WriteShipFigures(ctx, list)) return false;
    return ctx.WriteBinary(std::string(kCreatureFolder) + "files.lst", std::vector<uint8_t>(list.begin(), list.end()));
}

} // namespace

VELMORA_DATAGEN("creatures", 21, GenerateCreatures);
