// The pictures of the letters and the chronicle:
// - "scripts/Gesichter.ini": texture list 35000, the 29 portraits of the
//   marriage broker's candidates (35000 + the candidate's trait: brides 0 to
//   14, grooms 15 to 28), each a head and shoulders in period dress in an
//   oval frame, painted here from a few drawn traits;
// - "scripts/parchment.ini": picture 16063, the ornament that separates
//   two entries of the chronicle.
#include "DataGen.h"
#include "Image.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using datagen::Frame;
using datagen::Hash;
using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr int kPortraitBase = 35000;
constexpr int kBrides = 15;
constexpr int kPortraits = 29;
constexpr int kPortraitW = 72;
constexpr int kPortraitH = 88;
constexpr int kSeparatorId = 16063;
constexpr int kSeparatorW = 160;
constexpr int kSeparatorH = 16;

constexpr Rgba kFrameGold{196, 150, 62, 255};
constexpr Rgba kFrameDark{104, 70, 26, 255};
constexpr Rgba kInk{70, 44, 20, 255};

constexpr std::array<Rgba, 4> kSkins = {Rgba{236, 200, 170, 255}, Rgba{222, 180, 146, 255}, Rgba{242, 212, 186, 255},
                                        Rgba{210, 166, 130, 255}};
constexpr std::array<Rgba, 5> kHair = {Rgba{60, 40, 22, 255}, Rgba{142, 96, 44, 255}, Rgba{200, 160, 90, 255},
                                       Rgba{30, 24, 20, 255}, Rgba{150, 60, 30, 255}};
constexpr std::array<Rgba, 6> kCloth = {Rgba{120, 24, 30, 255}, Rgba{30, 60, 118, 255}, Rgba{40, 90, 50, 255},
                                        Rgba{90, 40, 100, 255}, Rgba{70, 50, 36, 255}, Rgba{150, 110, 40, 255}};
constexpr Rgba kLinen{238, 232, 214, 255};

bool InsideOval(float x, float y, float cx, float cy, float rx, float ry) {
    const float dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1.0f;
}

void Ellipse(Image& img, float cx, float cy, float rx, float ry, Rgba c) {
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (InsideOval(x + 0.5f, y + 0.5f, cx, cy, rx, ry)) img.Set(x, y, c);
}

// One candidate: a background, shoulders in a coloured gown or doublet
// with a linen collar, a face with eyes and mouth, hair, and a bride's veil
// or a groom's cap.
Image Portrait(int trait) {
    const bool bride = trait < kBrides;
    const uint32_t seed = 3100u + static_cast<uint32_t>(trait) * 7919u;
    const Rgba skin = kSkins[Hash(trait, 1, seed) % kSkins.size()];
    const Rgba hair = kHair[Hash(trait, 2, seed) % kHair.size()];
    const Rgba cloth = kCloth[Hash(trait, 3, seed) % kCloth.size()];
    const Rgba backdrop = Mix(Rgba{60, 46, 34, 255}, cloth, 0.25f);

    Image img(kPortraitW, kPortraitH);
    const float cx = kPortraitW / 2.0f, cy = kPortraitH / 2.0f;
    const float rx = cx - 1.0f, ry = cy - 1.0f;
    // The painted ground inside the oval.
    Image paint(kPortraitW, kPortraitH);
    paint.VerticalGradient(0, 0, kPortraitW, kPortraitH, Scale(backdrop, 1.25f), Scale(backdrop, 0.7f));
    // Shoulders and the gown.
    const float neckY = 58.0f;
    paint.Polygon({{6.0f, float(kPortraitH)}, {14.0f, neckY + 8}, {cx, neckY}, {kPortraitW - 14.0f, neckY + 8},
                   {kPortraitW - 6.0f, float(kPortraitH)}},
                  cloth);
    if (bride) {
        // A square neckline edged with linen.
        paint.Polygon({{cx - 12, neckY + 4}, {cx + 12, neckY + 4}, {cx + 8, neckY + 16}, {cx - 8, neckY + 16}}, skin);
        paint.Line(cx - 12, neckY + 4, cx - 8, neckY + 16, 2.0f, kLinen);
        paint.Line(cx + 12, neckY + 4, cx + 8, neckY + 16, 2.0f, kLinen);
        paint.Line(cx - 8, neckY + 16, cx + 8, neckY + 16, 2.0f, kLinen);
    } else {
        // A doublet's buttons and a flat linen collar.
        for (int b = 0; b < 3; ++b) paint.Disc(cx, neckY + 12.0f + 7.0f * b, 1.3f, kFrameGold);
        Ellipse(paint, cx, neckY + 3, 14, 5, kLinen);
    }
    // The neck and the face.
    paint.Fill(static_cast<int>(cx - 5), 46, 10, 14, Scale(skin, 0.92f));
    Ellipse(paint, cx, 38, 13, 16, skin);
    // Hair: long and parted for a bride, short for a groom; a beard for
    // some grooms.
    if (bride) {
        Ellipse(paint, cx, 27, 15, 9, hair);
        paint.Fill(static_cast<int>(cx - 16), 28, 5, 24, hair);
        paint.Fill(static_cast<int>(cx + 11), 28, 5, 24, hair);
        Ellipse(paint, cx, 38, 12, 14, skin);
    } else {
        Ellipse(paint, cx, 26, 14, 8, hair);
        if (Hash(trait, 4, seed) % 2 == 0) {
            Ellipse(paint, cx, 49, 10, 6, hair);
            Ellipse(paint, cx, 46, 7, 3, skin);
        }
    }
    // Eyes, brows, nose and mouth.
    for (float side : {-5.0f, 5.0f}) {
        paint.Disc(cx + side, 37, 1.6f, kLinen);
        paint.Disc(cx + side, 37, 0.9f, Rgba{50, 40, 30, 255});
        paint.Line(cx + side - 2.5f, 33.5f, cx + side + 2.5f, 33.5f, 1.0f, Scale(hair, 0.8f));
    }
    paint.Line(cx, 38, cx - 1, 43, 1.0f, Scale(skin, 0.8f));
    paint.Line(cx - 3, 47, cx + 3, 47, 1.2f, bride ? Rgba{170, 60, 60, 255} : Scale(skin, 0.65f));
    if (bride) {
        // A white veil over the crown, falling behind the shoulders.
        Ellipse(paint, cx, 23, 17, 7, kLinen);
        paint.Fill(static_cast<int>(cx - 19), 24, 4, 30, Scale(kLinen, 0.9f));
        paint.Fill(static_cast<int>(cx + 15), 24, 4, 30, Scale(kLinen, 0.9f));
        if (Hash(trait, 5, seed) % 2 == 0) paint.Line(cx - 14, 26, cx + 14, 26, 1.5f, kFrameGold);
    } else {
        // A soft cap of the doublet's colour with a brim.
        Ellipse(paint, cx + 2, 19, 16, 7, Scale(cloth, 0.8f));
        paint.Line(cx - 15, 23, cx + 17, 23, 2.5f, Scale(cloth, 0.6f));
        if (Hash(trait, 6, seed) % 2 == 0) paint.Line(cx + 10, 18, cx + 20, 8, 1.5f, kLinen);
    }
    paint.Noise(0, 0, kPortraitW, kPortraitH, 0.04f, 2, seed);
    // The oval: the painting inside, a gilt frame around it.
    for (int y = 0; y < kPortraitH; ++y)
        for (int x = 0; x < kPortraitW; ++x) {
            const float px = x + 0.5f, py = y + 0.5f;
            if (!InsideOval(px, py, cx, cy, rx, ry)) continue;
            if (InsideOval(px, py, cx, cy, rx - 4.0f, ry - 4.0f)) {
                img.Set(x, y, paint.Get(x, y));
            } else {
                const float lit = -((px - cx) / rx + (py - cy) / ry) * 0.5f;
                img.Set(x, y, Scale(Mix(kFrameGold, kFrameDark, 0.3f), 1.0f + 0.35f * lit));
            }
        }
    return img;
}

// The chronicle's ornament: a thin rule with a lozenge in the middle and
// small curls at its ends, in ink.
Image Separator() {
    Image img(kSeparatorW, kSeparatorH);
    const float m = kSeparatorH / 2.0f, c = kSeparatorW / 2.0f;
    img.Line(12, m, c - 10, m, 1.2f, kInk);
    img.Line(c + 10, m, kSeparatorW - 12.0f, m, 1.2f, kInk);
    img.Polygon({{c, m - 5}, {c + 7, m}, {c, m + 5}, {c - 7, m}}, kInk);
    img.Disc(c, m, 1.5f, Rgba{230, 214, 180, 255});
    for (float x : {8.0f, kSeparatorW - 8.0f}) {
        img.Disc(x, m, 3.0f, kInk);
        img.Disc(x, m, 1.5f, Rgba{0, 0, 0, 0});
    }
    return img;
}

// Each portrait a file of its own: the letter's text shows a picture whole.
std::string PortraitFile(int trait) {
    return "textures/letters/portrait" + std::string(trait < 10 ? "0" : "") + std::to_string(trait) + ".png";
}

bool GeneratePortraitArt(datagen::DataGenContext& ctx) {
    for (int trait = 0; trait < kPortraits; ++trait)
        if (!WritePng(ctx, PortraitFile(trait).c_str(), Portrait(trait))) return false;
    if (!WritePng(ctx, "textures/letters/separator.png", Separator())) return false;

    std::string ids;
    for (int trait = 0; trait < kPortraits; ++trait) ids += (trait ? " " : "") + std::to_string(kPortraitBase + trait);
    std::string faces = "; The portraits of the marriage broker's candidates: brides 35000-35014,\r\n"
                        "; grooms 35015-35028.\r\n"
                        "[TEXLIST" + std::to_string(kPortraitBase) + "]\r\nCount = " + std::to_string(kPortraits) +
                        "\r\nIDs = " + ids + "\r\nFiles = ./scripts/Gesichter.ini\r\n\r\n";
    for (int trait = 0; trait < kPortraits; ++trait)
        faces += TextureSection(kPortraitBase + trait, PortraitFile(trait).c_str(),
                                {Frame(0, 0, kPortraitW, kPortraitH)}, true);
    ctx.AddToFile("scripts/Gesichter.ini", faces);
    ctx.AddToFile("scripts/parchment.ini",
                  "; The chronicle's ornament between two entries.\r\n" +
                      TextureSection(kSeparatorId, "textures/letters/separator.png",
                                     {Frame(0, 0, kSeparatorW, kSeparatorH)}, true));
    return true;
}

} // namespace

VELMORA_DATAGEN("portrait-art", 26, GeneratePortraitArt);
