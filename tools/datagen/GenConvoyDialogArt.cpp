// The convoy and crew-exchange dialogs' pictures and their sections of
// "scripts/parchment.ini": three small ink skill marks of a captain (a
// compass rose, crossed sabres, a pair of scales), a dagger for the hand
// weapons, a sailor's head for the crew, and the sketch of what a convoy's
// lead ship needs (a full crew, a sound hull, guns and a captain) that the
// notice shows when no ship of a selection can lead.
#include "DataGen.h"
#include "Image.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr float kConvoyArtPi = 3.14159265f;

// Resource ids, in the parchment texture list.
constexpr int kSkillsId = 16050;
constexpr int kDaggerId = 16051;
constexpr int kSailorId = 16052;
constexpr int kRequirementsId = 16057;

constexpr int kIcon = 16;
constexpr int kSketchWidth = 176;
constexpr int kSketchHeight = 60;

constexpr Rgba kInkDark{46, 28, 14, 255};
constexpr Rgba kInkWash{96, 66, 40, 200};
constexpr Rgba kSteel{120, 124, 132, 255};
constexpr Rgba kSkin{214, 170, 128, 255};
constexpr Rgba kCloth{62, 86, 120, 255};
constexpr Rgba kHullWood{120, 78, 40, 255};

std::string IconRect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// A compass rose: the captain's seamanship.
void CompassRose(Image& img, float ox) {
    const float cx = ox + 8, cy = 8;
    for (int k = 0; k < 4; ++k) {
        const float a = kConvoyArtPi / 2 * static_cast<float>(k);
        const float dx = std::cos(a), dy = std::sin(a);
        img.Polygon({{cx + 7 * dx, cy + 7 * dy}, {cx - 2 * dy, cy + 2 * dx}, {cx + 2 * dy, cy - 2 * dx}},
                    k % 2 ? kInkWash : kInkDark);
    }
    img.Disc(cx, cy, 1.5f, kInkDark);
}

// Crossed sabres: his skill in a fight.
void CrossedSabres(Image& img, float ox) {
    img.Line(ox + 2, 14, ox + 13, 2, 1.4f, kSteel);
    img.Line(ox + 2, 2, ox + 13, 14, 1.4f, kSteel);
    img.Line(ox + 1, 11, ox + 5, 15, 1.2f, kInkDark);
    img.Line(ox + 11, 15, ox + 15, 11, 1.2f, kInkDark);
}

// A pair of scales: his head for trade.
void Scales(Image& img, float ox) {
    img.Line(ox + 8, 2, ox + 8, 14, 1.2f, kInkDark);
    img.Line(ox + 2, 4, ox + 14, 4, 1.2f, kInkDark);
    img.Line(ox + 5, 15, ox + 11, 15, 1.4f, kInkDark);
    for (float px : {ox + 3.0f, ox + 13.0f}) {
        img.Line(px, 4, px - 2, 9, 0.7f, kInkWash);
        img.Line(px, 4, px + 2, 9, 0.7f, kInkWash);
        img.Polygon({{px - 3, 9}, {px + 3, 9}, {px + 2, 11}, {px - 2, 11}}, kInkDark);
    }
}

Image Skills() {
    Image img(3 * kIcon, kIcon);
    CompassRose(img, 0);
    CrossedSabres(img, kIcon);
    Scales(img, 2 * kIcon);
    return img;
}

Image Dagger() {
    Image img(kIcon, kIcon);
    img.Polygon({{3, 13}, {11, 3}, {13, 2}, {12, 5}, {4, 14}}, kSteel);
    img.Line(4, 14, 11, 4, 0.6f, Scale(kSteel, 1.3f));
    img.Line(1, 11, 6, 15, 1.6f, kInkDark);
    img.Line(1, 15, 3, 13, 1.8f, kHullWood);
    return img;
}

Image Sailor() {
    Image img(kIcon, kIcon);
    img.Polygon({{2, 16}, {3, 11}, {13, 11}, {14, 16}}, kCloth);
    img.Disc(8, 7, 4, kSkin);
    img.Polygon({{3, 5}, {13, 5}, {11, 2}, {5, 2}}, kInkDark);
    img.Line(3, 12, 13, 12, 0.8f, Scale(kCloth, 1.5f));
    return img;
}

// Four vignettes side by side: twenty men, a hull at least half sound, a
// battery of guns and a captain's hat.
Image Requirements() {
    Image img(kSketchWidth, kSketchHeight);
    const float cell = kSketchWidth / 4.0f;
    for (int i = 1; i < 4; ++i) img.Line(cell * i, 8, cell * i, kSketchHeight - 8, 0.6f, kInkWash);
    // Twenty heads in four rows.
    for (int i = 0; i < 20; ++i) {
        const float x = 10 + static_cast<float>(i % 5) * 8.5f, y = 14 + static_cast<float>(i / 5) * 12;
        img.Disc(x, y, 2.6f, kInkDark);
        img.Line(x - 3, y + 6, x + 3, y + 6, 2.0f, kInkWash);
    }
    // A hull, its lower half washed: half sound at least.
    const float hx = cell + 8;
    img.Polygon({{hx, 30}, {hx + cell - 16, 30}, {hx + cell - 24, 52}, {hx + 8, 52}}, kHullWood);
    img.Line(hx + 4, 41, hx + cell - 20, 41, 1.2f, kInkDark);
    img.Line(hx + cell / 2 - 8, 12, hx + cell / 2 - 8, 30, 1.4f, kInkDark);
    img.Polygon({{hx + cell / 2 - 7, 12}, {hx + cell / 2 + 10, 22}, {hx + cell / 2 - 7, 26}}, kInkWash);
    // Three guns on their carriages.
    for (int g = 0; g < 3; ++g) {
        const float gx = 2 * cell + 8, gy = 18 + static_cast<float>(g) * 16;
        img.Line(gx, gy, gx + 30, gy - 3, 4.0f, kSteel);
        img.Disc(gx + 4, gy + 4, 3, kHullWood);
        img.Disc(gx + 20, gy + 4, 3, kHullWood);
    }
    // A captain's hat with its feather.
    const float cx = 3 * cell + cell / 2;
    img.Polygon({{cx - 22, 42}, {cx + 22, 42}, {cx + 14, 30}, {cx, 24}, {cx - 14, 30}}, kInkDark);
    img.Line(cx - 4, 26, cx + 14, 12, 1.6f, kInkWash);
    img.Line(cx - 24, 44, cx + 24, 44, 1.5f, kInkDark);
    return img;
}

bool GenerateConvoyDialogArt(datagen::DataGenContext& ctx) {
    const bool ok = WritePng(ctx, "textures/parchment/skills.png", Skills()) &&
                    WritePng(ctx, "textures/parchment/dagger.png", Dagger()) &&
                    WritePng(ctx, "textures/parchment/sailor.png", Sailor()) &&
                    WritePng(ctx, "textures/parchment/leadship.png", Requirements());
    if (!ok) return false;
    std::string ini = "; The convoy and crew-exchange dialogs.\r\n";
    ini += TextureSection(kSkillsId, "textures/parchment/skills.png",
                          {IconRect(0, 0, kIcon, kIcon), IconRect(kIcon, 0, kIcon, kIcon), IconRect(2 * kIcon, 0, kIcon, kIcon)},
                          true);
    ini += TextureSection(kDaggerId, "textures/parchment/dagger.png", {IconRect(0, 0, kIcon, kIcon)}, true);
    ini += TextureSection(kSailorId, "textures/parchment/sailor.png", {IconRect(0, 0, kIcon, kIcon)}, true);
    ini += TextureSection(kRequirementsId, "textures/parchment/leadship.png",
                          {IconRect(0, 0, kSketchWidth, kSketchHeight)}, true);
    // The convoy list: lines from 28 pixels in, under the title; the town
    // list is the shared selection list.
    ini += "[CreateKonvoi0]\r\nCloseBtn2DPos = -52 -48 0\r\nListOffset2DPos = 28 44 0\r\nListXSize = 320\r\n"
           "ScrollbarID = 1\r\nSelectionParchmentID = 12\r\nSelectionParchmentFile = ./scripts/parchment.ini\r\n\r\n";
    ini += "[CrewTrans0]\r\nWaffenTexID = " + std::to_string(kDaggerId) + "\r\nCrewTexID = " +
           std::to_string(kSailorId) + "\r\nBonusTexID = " + std::to_string(kSkillsId) + "\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("convoy-dialog-art", 22, GenerateConvoyDialogArt);
