// Projectiles for the town view. A shot file holds eight directions of
// three frames (rising, at the top, falling) and names in its class words
// the projectile key and the arc's base and random range; a splinter file
// tumbles in four frames and names its peak's and its flight length's base
// and range; the cannon ball is one round frame.
#include "GenCreatureShots.h"

#include "DataGen.h"
#include "FigureFiles.h"
#include "Image.h"
#include "IsoArt.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {

// Named, not anonymous: the generator is built in batches of files, and the
// creature generator opens this namespace to its own helpers.
namespace shotfigures {

constexpr const char* kFolder = "iso/creatures/";
constexpr const char* kTextures = "iso/creatures/tex/";
constexpr int kDirections = 8;
constexpr float kPi = 3.14159265f;

enum class Look { Arrow, Bolt, Ball, Stone };

struct ShotKind {
    const char* file;
    uint32_t key, arcBase, arcRange;
    Look look;
    Rgba colour;
    uint32_t speed;
    int size;
};

// Arrows and bolts arc high and vary; balls fly almost flat; stones are
// thrown in the highest arcs.
const std::vector<ShotKind>& ShotKinds() {
    static const std::vector<ShotKind> kinds = {
        {"pfeil", 0, 40, 24, Look::Arrow, {150, 110, 60}, 3000, 16},
        {"bolzen", 1, 24, 16, Look::Bolt, {90, 80, 70}, 3600, 14},
        {"kugel", 2, 4, 4, Look::Ball, {40, 40, 45}, 6000, 8},
        {"stein", 3, 96, 32, Look::Stone, {130, 125, 115}, 2200, 12},
        {"brandpfeil", 4, 40, 24, Look::Arrow, {230, 120, 30}, 3000, 16},
        {"eisenbolzen", 5, 24, 16, Look::Bolt, {70, 80, 100}, 3600, 14},
    };
    return kinds;
}

struct SplinterKind {
    const char* file;
    uint32_t peakBase, peakRange, lengthBase, lengthRange;
    Rgba colour;
    uint32_t speed;
};

const std::vector<SplinterKind>& SplinterKinds() {
    static const std::vector<SplinterKind> kinds = {
        {"splitter_holz", 12, 20, 40, 60, {125, 85, 45}, 1600},
        {"splitter_stein", 6, 12, 24, 40, {120, 118, 112}, 1300},
    };
    return kinds;
}

// Where a direction byte of the file's eight points on the flattened ground.
void Heading(int d, float& sx, float& sy) {
    const float a = float(d) * 2.0f * kPi / float(kDirections);
    sx = std::sin(a);
    sy = -std::cos(a) * 0.65f;
}

// A frame square of `size` at (ox, oy) whose hot point is its middle.
LcrFrame Square(int ox, int oy, int size) {
    LcrFrame fr;
    fr.left = uint32_t(ox);
    fr.top = uint32_t(oy);
    fr.right = uint32_t(ox + size - 1);
    fr.bottom = uint32_t(oy + size - 1);
    fr.hotX = uint32_t(ox + size / 2);
    fr.hotY = uint32_t(oy + size / 2);
    fr.parts = {{fr.left, fr.top, uint32_t(size), uint32_t(size)}};
    return fr;
}

// The projectile pointing along its heading, its tip raised while it
// rises (frame 0) and lowered while it falls (frame 2).
void PaintShot(Image& img, Image& shadow, int ox, int oy, const ShotKind& k, int d, int f) {
    const float c = float(k.size) / 2.0f;
    float sx = 0, sy = 0;
    Heading(d, sx, sy);
    const float tilt = float(f - 1) * 0.35f;
    const float half = float(k.size) * 0.42f;
    const float tx = sx * half, ty = (sy + tilt) * half;
    switch (k.look) {
    case Look::Arrow:
    case Look::Bolt: {
        const float width = k.look == Look::Bolt ? 1.6f : 1.1f;
        img.Line(float(ox) + c - tx, float(oy) + c - ty, float(ox) + c + tx, float(oy) + c + ty, width, k.colour);
        img.Disc(float(ox) + c + tx, float(oy) + c + ty, 1.2f, {200, 200, 210, 255});
        // Feathers at the tail.
        img.Disc(float(ox) + c - tx, float(oy) + c - ty, 1.3f, k.look == Look::Arrow ? Rgba{235, 235, 225, 255} : k.colour);
        shadow.Line(float(ox) + c - sx * half, float(oy) + c - sy * half, float(ox) + c + sx * half,
                    float(oy) + c + sy * half, 1.0f, {20, 20, 30, 140});
        break;
    }
    case Look::Ball:
    case Look::Stone: {
        const float r = k.look == Look::Ball ? c * 0.55f : c * 0.75f;
        img.Disc(float(ox) + c, float(oy) + c, r, k.colour);
        img.Disc(float(ox) + c - r * 0.35f, float(oy) + c - r * 0.35f, r * 0.35f, Scale(k.colour, 1.4f));
        shadow.Disc(float(ox) + c, float(oy) + c + r * 0.3f, r * 0.8f, {20, 20, 30, 140});
        break;
    }
    }
}

bool WriteShot(DataGenContext& ctx, const ShotKind& k, std::string& list) {
    constexpr int kFrames = 3;
    const int s = k.size;
    Image sheet(s * kFrames, s * kDirections), shadows(s * kFrames, s * kDirections);
    LcrFile file;
    file.typeCode = 23;
    file.speed = k.speed;
    file.frameRate = 10;
    file.classWords = {k.key, k.arcBase, k.arcRange};
    file.texture = std::string(kTextures) + k.file + ".png";
    file.shadowTexture = std::string(kTextures) + k.file + "_s.png";
    file.sequences = {{0, 0, 0}};
    file.directions.resize(kDirections);
    for (int d = 0; d < kDirections; ++d)
        for (int f = 0; f < kFrames; ++f) {
            const int ox = f * s, oy = d * s;
            PaintShot(sheet, shadows, ox, oy, k, d, f);
            LcrFrame fr = Square(ox, oy, s);
            fr.shadow = {uint32_t(ox), uint32_t(oy), uint32_t(s), uint32_t(s)};
            // The shadow lies under the shot's ground point.
            fr.shadowAnchorX = fr.hotX;
            fr.shadowAnchorY = fr.hotY;
            file.directions[size_t(d)].push_back(fr);
        }
    return WriteKeyedFigure(ctx, kFolder, std::string(k.file) + ".lcr", file, sheet, &shadows, list);
}

// A splinter turns end over end: a short bar at four angles.
bool WriteSplinter(DataGenContext& ctx, const SplinterKind& k, std::string& list) {
    constexpr int kFrames = 4, kSize = 10;
    Image sheet(kSize * kFrames, kSize * kDirections);
    LcrFile file;
    file.typeCode = 19;
    file.speed = k.speed;
    file.frameRate = 12;
    file.classWords = {k.peakBase, k.peakRange, k.lengthBase, k.lengthRange};
    file.texture = std::string(kTextures) + k.file + ".png";
    file.sequences = {{0, kFrames - 1, 0}};
    file.directions.resize(kDirections);
    for (int d = 0; d < kDirections; ++d)
        for (int f = 0; f < kFrames; ++f) {
            const int ox = f * kSize, oy = d * kSize;
            const float a = float(f + d) * kPi / 4.0f, c = kSize / 2.0f;
            const float dx = std::cos(a) * 3.5f, dy = std::sin(a) * 3.5f;
            sheet.Line(float(ox) + c - dx, float(oy) + c - dy, float(ox) + c + dx, float(oy) + c + dy, 2.0f, k.colour);
            file.directions[size_t(d)].push_back(Square(ox, oy, kSize));
        }
    return WriteKeyedFigure(ctx, kFolder, std::string(k.file) + ".lcr", file, sheet, nullptr, list);
}

// The battle's cannon ball: one dark round frame with its shadow.
bool WriteCannonBall(DataGenContext& ctx, std::string& list) {
    constexpr int kSize = 8;
    Image sheet(kSize, kSize), shadow(kSize, kSize);
    sheet.Disc(4.0f, 4.0f, 3.2f, {35, 35, 40, 255});
    sheet.Disc(3.0f, 3.0f, 1.1f, {110, 110, 120, 255});
    shadow.Disc(4.0f, 5.0f, 2.6f, {20, 20, 30, 130});
    LcrFile file;
    file.typeCode = 14;
    file.texture = std::string(kTextures) + "kanonenkugel.png";
    file.shadowTexture = std::string(kTextures) + "kanonenkugel_s.png";
    file.sequences = {{0, 0, 0}};
    LcrFrame fr = Square(0, 0, kSize);
    fr.shadow = {0, 0, kSize, kSize};
    fr.shadowAnchorX = fr.hotX;
    fr.shadowAnchorY = fr.hotY;
    file.directions = {{fr}};
    return WriteKeyedFigure(ctx, kFolder, "kanonenkugel.lcr", file, sheet, &shadow, list);
}

} // namespace shotfigures

bool WriteShotFigures(DataGenContext& ctx, std::string& list) {
    using namespace shotfigures;
    for (const ShotKind& k : ShotKinds())
        if (!WriteShot(ctx, k, list)) return false;
    for (const SplinterKind& k : SplinterKinds())
        if (!WriteSplinter(ctx, k, list)) return false;
    return WriteCannonBall(ctx, list);
}

} // namespace datagen
