// The weapons master's window: "scripts/BuildingParchment.ini", section
// "Schmiedparchment", whose "WaffenTex" names the weapons picture (texture
// 32050 of list 32000): eleven frames in a row, the ship weapons (small and
// large catapult and ballista, bombard, cannon, dagger) and the hand weapons
// (sword, bow, crossbow, musket), drawn in oak, iron and brass.
#include "DataGen.h"
#include "Image.h"

#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::Scale;

// Paints one row of weapon pictures into a single image, saves it as a PNG and adds the script
// sections that describe it. SmithyWeapons walks the frames and hands each painter the shared
// image and the left edge of its frame, ox. The painters work in pixels from that edge and do no
// bounds check of their own, so a shape reaching x 64 or more would run into the next weapon.
// GenerateSmithyArt then cuts the row with the same frame size, so drawing and script agree
// through these constants.
constexpr int kSmithyArtPictureId = 32050;
constexpr int kSmithyArtFrames = 11;
constexpr int kSmithyArtW = 64;
constexpr int kSmithyArtH = 40;

constexpr Rgba kSmithyOak{124, 82, 42, 255};
constexpr Rgba kSmithyOakDark{70, 44, 20, 255};
constexpr Rgba kSmithyIron{78, 78, 86, 255};
constexpr Rgba kSmithySteel{176, 180, 190, 255};
constexpr Rgba kSmithyBrass{196, 150, 62, 255};
constexpr Rgba kSmithyRope{200, 176, 120, 255};
constexpr Rgba kSmithyLeather{110, 64, 34, 255};

// Two spoked wheels under a carriage.
void SmithyWheels(Image& img, float ox, float left, float right, float radius) {
    // The centre sits radius + 1 above the frame's height, so a wheel of any size touches row 39:
    // radius 6 gives centre 33 and bottom 39. The discs go largest first, because each later one
    // covers the middle of the one before and leaves a rim 2 wide.
    for (float cx : {left, right}) {
        img.Disc(ox + cx, kSmithyArtH - radius - 1, radius, kSmithyOakDark);
        img.Disc(ox + cx, kSmithyArtH - radius - 1, radius - 2, kSmithyOak);
        img.Disc(ox + cx, kSmithyArtH - radius - 1, 1.5f, kSmithyIron);
    }
}

// s stretches lengths but not the left margin. At s = 1 the cup is centred at x 50, y 5 with
// radius 4, so its top is at row 1; a larger s soon leaves the frame.
void SmithyCatapult(Image& img, float ox, float s) {
    const float base = kSmithyArtH - 9;
    img.Line(ox + 8, base, ox + 8 + 46 * s, base, 4, kSmithyOak);
    SmithyWheels(img, ox, 14, 10 + 44 * s, 4 + 2 * s);
    // The arm thrown back, its cup and the upright that stops it.
    img.Line(ox + 14, base - 2, ox + 14 + 36 * s, base - 24 * s, 3, kSmithyOakDark);
    img.Disc(ox + 14 + 36 * s, base - 24 * s - 2, 3 + s, kSmithyLeather);
    img.Line(ox + 30 * s, base, ox + 30 * s, base - 16 * s, 3, kSmithyOak);
    img.Line(ox + 20, base - 3, ox + 30 * s, base - 14 * s, 1, kSmithyRope);
}

// At s = 1 the bow stands at x 42 and the bolt ends at x 56; at 0.7 they come to 34.8 and 42.8.
void SmithyBallista(Image& img, float ox, float s) {
    const float base = kSmithyArtH - 10;
    img.Line(ox + 8, base, ox + 10 + 44 * s, base - 4, 4, kSmithyOak);
    SmithyWheels(img, ox, 14, 8 + 44 * s, 4 + 2 * s);
    // The bow across the stock and its bolt.
    const float bx = ox + 18 + 24 * s;
    img.Line(bx, base - 4 - 14 * s, bx + 4, base - 4, 2 + s, kSmithyOakDark);
    img.Line(bx, base - 4 + 8 * s, bx + 4, base - 4, 2 + s, kSmithyOakDark);
    img.Line(bx, base - 4 - 14 * s, ox + 10, base - 3, 1, kSmithyRope);
    img.Line(ox + 10, base - 5, ox + 12 + 44 * s, base - 8, 2, kSmithySteel);
}

void SmithyGun(Image& img, float ox, bool bombard) {
    const float base = kSmithyArtH - 12;
    // Fill gets whole numbers, and the casts lose nothing here, since ox is a multiple of 64 and
    // base is 28.
    img.Fill(static_cast<int>(ox) + 8, static_cast<int>(base), 44, 5, kSmithyOak);
    SmithyWheels(img, ox, 16, 44, 6);
    if (bombard) {
        // A short, wide barrel of iron hoops.
        img.Polygon({{ox + 10, base - 14}, {ox + 44, base - 18}, {ox + 44, base}, {ox + 10, base - 2}}, kSmithyIron);
        // Hoops fall at 16, 23, 30 and 37; the strict comparison leaves out 44, the barrel's edge.
        for (float h = 16; h < 44; h += 7) img.Line(ox + h, base - 15, ox + h, base - 1, 2, Scale(kSmithyIron, 1.4f));
    } else {
        // A long, tapering brass barrel.
        img.Polygon({{ox + 6, base - 10}, {ox + 58, base - 13}, {ox + 58, base - 7}, {ox + 6, base - 1}}, kSmithyBrass);
        img.Disc(ox + 8, base - 5, 4, Scale(kSmithyBrass, 0.8f));
    }
}

// The tip lies at 6 + grip + length, which must stay below 64: 38 for the dagger (24, 8) and 56
// for the sword (40, 10).
void SmithyBlade(Image& img, float ox, float length, float grip) {
    const float y = kSmithyArtH / 2.0f;
    img.Line(ox + 6, y, ox + 6 + grip, y, 4, kSmithyLeather);
    img.Line(ox + 6 + grip, y - 7, ox + 6 + grip, y + 7, 3, kSmithyBrass);
    img.Polygon({{ox + 7 + grip, y - 3}, {ox + 6 + grip + length, y}, {ox + 7 + grip, y + 3}}, kSmithySteel);
}

void SmithyBow(Image& img, float ox, bool cross) {
    const float y = kSmithyArtH / 2.0f;
    // The crossbow's string is drawn back to x 30, behind the bow tips at x 44. The return keeps
    // the upright bow below from being painted over it.
    if (cross) {
        img.Line(ox + 8, y, ox + 56, y, 4, kSmithyOak);
        img.Line(ox + 44, y - 14, ox + 50, y, 3, kSmithyOakDark);
        img.Line(ox + 44, y + 14, ox + 50, y, 3, kSmithyOakDark);
        img.Line(ox + 44, y - 14, ox + 30, y, 1, kSmithyRope);
        img.Line(ox + 44, y + 14, ox + 30, y, 1, kSmithyRope);
        return;
    }
    img.Line(ox + 20, 3, ox + 34, y, 3, kSmithyOakDark);
    img.Line(ox + 34, y, ox + 20, kSmithyArtH - 3, 3, kSmithyOakDark);
    img.Line(ox + 20, 3, ox + 20, kSmithyArtH - 3, 1, kSmithyRope);
    img.Line(ox + 10, y, ox + 54, y, 1.5f, kSmithyOak);
    img.Polygon({{ox + 54, y - 3}, {ox + 60, y}, {ox + 54, y + 3}}, kSmithySteel);
}

void SmithyMusket(Image& img, float ox) {
    const float y = kSmithyArtH / 2.0f;
    img.Polygon({{ox + 4, y - 2}, {ox + 22, y - 3}, {ox + 22, y + 3}, {ox + 4, y + 9}}, kSmithyOak);
    // Starts 2 pixels inside the stock, which ends at x 22, so no gap shows between them.
    img.Line(ox + 20, y - 1, ox + 60, y - 2, 3, kSmithyIron);
    img.Line(ox + 22, y + 2, ox + 40, y + 1, 2, kSmithyOakDark);
}

Image SmithyWeapons() {
    Image img(kSmithyArtFrames * kSmithyArtW, kSmithyArtH);
    for (int f = 0; f < kSmithyArtFrames; ++f) {
        const float ox = static_cast<float>(f * kSmithyArtW);
        // The case number is the weapon's place in the row, so reordering cases changes which
        // weapon a frame number shows. The default takes frame 10, and would repeat the musket if
        // the frame count grew.
        switch (f) {
        case 0: SmithyCatapult(img, ox, 0.7f); break;
        case 1: SmithyBallista(img, ox, 0.7f); break;
        case 2: SmithyCatapult(img, ox, 1.0f); break;
        case 3: SmithyBallista(img, ox, 1.0f); break;
        case 4: SmithyGun(img, ox, true); break;
        case 5: SmithyGun(img, ox, false); break;
        case 6: SmithyBlade(img, ox, 24, 8); break;
        case 7: SmithyBlade(img, ox, 40, 10); break;
        case 8: SmithyBow(img, ox, false); break;
        case 9: SmithyBow(img, ox, true); break;
        default: SmithyMusket(img, ox); break;
        }
    }
    return img;
}

bool GenerateSmithyArt(datagen::DataGenContext& ctx) {
    const char* file = "textures/buildings/weapons.png";
    // The picture is written first, so a failed write returns before any script text refers to it.
    if (!datagen::WritePng(ctx, file, SmithyWeapons())) return false;
    std::vector<std::string> frames;
    for (int f = 0; f < kSmithyArtFrames; ++f) frames.push_back(datagen::Frame(f * kSmithyArtW, 0, kSmithyArtW, kSmithyArtH));
    std::string ini = "; The weapons master's window and its weapons.\r\n";
    ini += "[Schmiedparchment]\r\nWaffenTex = " + std::to_string(kSmithyArtPictureId) + "\r\n\r\n";
    // The same id goes into WaffenTex and this section, which ties the window to the picture; the
    // frames are listed left to right, frame 7 starting at x 448.
    ini += datagen::TextureSection(kSmithyArtPictureId, file, frames, true);
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("smithy art", 43, GenerateSmithyArt);
