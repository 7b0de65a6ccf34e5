// The weather's figures in the creature folder: clouds drawn at three
// levels of detail (the variant number is the level), fog banks that drift
// over the town, and falling flakes and drops that may settle on the ground
// and fade (their class chunk: landing divisor, fade step). Soft white
// shapes; the view tints them with the weather's colour.
#include "DataGen.h"
#include "Image.h"
#include "LcrWriter.h"

#include <cmath>
#include <string>
#include <vector>

namespace datagen {

namespace {

constexpr const char* kFolder = "iso/creatures/";
constexpr const char* kTextures = "iso/creatures/tex/";

// A soft puff: opaque in the middle, thinning to nothing at its rim.
void Puff(Image& img, float cx, float cy, float rx, float ry, uint8_t grey, float opacity) {
    for (int y = int(cy - ry) - 1; y <= int(cy + ry) + 1; ++y)
        for (int x = int(cx - rx) - 1; x <= int(cx + rx) + 1; ++x) {
            const float u = (float(x) + 0.5f - cx) / rx, v = (float(y) + 0.5f - cy) / ry;
            const float d = u * u + v * v;
            if (d >= 1.0f) continue;
            const float a = opacity * (1.0f - d) * (1.0f - d);
            img.Blend(x, y, {grey, grey, uint8_t(std::fmin(255.0f, float(grey) + 6.0f)), uint8_t(a * 255.0f)});
        }
}

// One file of a single-direction figure whose frames lie side by side.
struct Sheet {
    const char* file;
    uint32_t typeCode;
    uint32_t variant;
    uint32_t speed;
    uint32_t frameRate;
    int frames;
    int width, height;
    std::vector<uint32_t> classWords;
};

bool WriteSheet(DataGenContext& ctx, const Sheet& s, const Image& sheet, std::string& list) {
    LcrFile file;
    file.typeCode = s.typeCode;
    file.variant = s.variant;
    file.speed = s.speed;
    file.frameRate = s.frameRate;
    file.classWords = s.classWords;
    file.texture = std::string(kTextures) + s.file + ".png";
    file.sequences = {{0, uint32_t(s.frames - 1), 0}};
    file.directions.resize(1);
    for (int f = 0; f < s.frames; ++f) {
        LcrFrame fr;
        fr.left = uint32_t(f * s.width);
        fr.top = 0;
        fr.right = fr.left + uint32_t(s.width) - 1;
        fr.bottom = uint32_t(s.height) - 1;
        // The figure's point is the middle of the picture.
        fr.hotX = fr.left + uint32_t(s.width / 2);
        fr.hotY = uint32_t(s.height / 2);
        fr.parts = {{fr.left, fr.top, uint32_t(s.width), uint32_t(s.height)}};
        file.directions[0].push_back(fr);
    }
    const std::string name = std::string(s.file) + ".lcr";
    if (!WritePng(ctx, file.texture.c_str(), sheet) || !ctx.WriteBinary(std::string(kFolder) + name, WriteLcr(file)))
        return false;
    list += name;
    list.push_back('\0');
    return true;
}

// Clouds: the finer the detail, the more puffs make one up.
bool WriteClouds(DataGenContext& ctx, std::string& list) {
    const char* names[] = {"wolke_1", "wolke_2", "wolke_3"};
    for (uint32_t level = 1; level <= 3; ++level) {
        const Sheet s{names[level - 1], 20, level, 0, 1, 1, 160, 96, {}};
        Image img(s.width, s.height);
        const int puffs = int(2 + 3 * level);
        for (int i = 0; i < puffs; ++i) {
            const float k = float(i) / float(puffs - 1);
            const float cx = 24.0f + k * 112.0f, cy = 52.0f - 14.0f * std::sin(k * 3.14159f) + float(i % 2) * 6.0f;
            Puff(img, cx, cy, 26.0f + float(i % 3) * 4.0f, 20.0f + float((i + 1) % 3) * 3.0f, 250, 0.7f);
        }
        if (!WriteSheet(ctx, s, img, list)) return false;
    }
    return true;
}

// Fog banks: long low veils, two shapes.
bool WriteFogBanks(DataGenContext& ctx, std::string& list) {
    const Sheet banks[] = {{"nebel_1", 28, 0, 120, 1, 1, 256, 96, {}}, {"nebel_2", 28, 1, 90, 1, 1, 320, 112, {}}};
    for (const Sheet& s : banks) {
        Image img(s.width, s.height);
        for (int i = 0; i < 7; ++i) {
            const float cx = float(s.width) * (0.12f + 0.76f * float(i) / 6.0f);
            const float cy = float(s.height) * (0.5f + 0.12f * std::sin(float(i) * 1.9f + float(s.variant)));
            Puff(img, cx, cy, float(s.width) * 0.18f, float(s.height) * 0.4f, 245, 0.45f);
        }
        if (!WriteSheet(ctx, s, img, list)) return false;
    }
    return true;
}

// Falling flakes and drops: a few frames that tumble or glint. Flakes
// settle often and melt slowly; drops seldom rest and vanish fast.
bool WriteFalling(DataGenContext& ctx, std::string& list) {
    const Sheet kinds[] = {{"flocke_1", 29, 0, 9000, 6, 4, 7, 7, {2, 12}},
                           {"flocke_2", 29, 1, 8000, 5, 4, 9, 9, {3, 10}},
                           {"tropfen", 29, 2, 20000, 12, 2, 3, 10, {8, 48}}};
    for (const Sheet& s : kinds) {
        Image img(s.width * s.frames, s.height);
        for (int f = 0; f < s.frames; ++f) {
            const float ox = float(f * s.width), cx = ox + float(s.width) / 2, cy = float(s.height) / 2;
            if (s.variant == 2) {
                img.Line(cx, 1.0f, cx, float(s.height) - 2.0f, 1.2f, {200, 215, 235, uint8_t(150 + 60 * f)});
                continue;
            }
            // A six-armed flake turning by a twelfth of a circle a frame.
            for (int arm = 0; arm < 3; ++arm) {
                const float a = float(arm) * 1.0472f + float(f) * 0.5236f, r = float(s.width) / 2 - 0.5f;
                img.Line(cx - std::cos(a) * r, cy - std::sin(a) * r, cx + std::cos(a) * r, cy + std::sin(a) * r, 1.0f,
                         {250, 250, 255, 230});
            }
        }
        if (!WriteSheet(ctx, s, img, list)) return false;
    }
    return true;
}

} // namespace

bool WriteWeatherFigures(DataGenContext& ctx, std::string& list) {
    return WriteClouds(ctx, list) && WriteFogBanks(ctx, list) && WriteFalling(ctx, list);
}

} // namespace datagen
