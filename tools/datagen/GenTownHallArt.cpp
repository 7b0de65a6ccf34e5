// The town hall window's pictures:
// - the oak notice board its notices and its patrol-ship page are written
//   on: the edge and inner tiles of picture 16001 (beside the parchments'
//   right shadow, its frame 0, in "scripts/parchment.ini"), the four corners
//   (16058) and a red wax seal as the board's emblem (16059);
// - "scripts/BuildingParchment.ini": the plates of the patrol ship's row,
//   armament (16054) and hull (20013), the marks of an armament a text
//   asks for (31109 a half, 31110 a one, 31111 a five, 31112 a five with a
//   half, 31113 a five with a one) and "TextBox6", the amount box.
#include "DataGen.h"
#include "Image.h"
#include "NoticeBoardArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;

constexpr int kHallArtTile = 32;
constexpr int kHallArtSheetLeft = 16;
constexpr int kHallArtSheetColumns = 8;
constexpr int kHallArtFrames = 39;
constexpr int kHallArtCornersId = 16058;
constexpr int kHallArtEmblemId = 16059;
constexpr int kHallArtEmblem = 64;
constexpr int kHallArtArmamentId = 16054;
constexpr int kHallArtHullId = 20013;
constexpr int kHallArtFirstMarkId = 31109;
constexpr int kHallArtPlateW = 72;
constexpr int kHallArtPlateH = 22;
constexpr int kHallArtMark = 16;

constexpr Rgba kHallArtOak{186, 142, 90, 255};
constexpr Rgba kHallArtFrame{96, 60, 30, 255};
constexpr Rgba kHallArtFrameDark{58, 34, 16, 255};
constexpr Rgba kHallArtIron{70, 70, 76, 255};
constexpr Rgba kHallArtIronLight{150, 150, 160, 255};
constexpr Rgba kHallArtWax{160, 24, 20, 255};
constexpr Rgba kHallArtPaper{236, 220, 180, 235};
constexpr Rgba kHallArtInk{58, 34, 18, 255};

// Oak boards running across, a joint every 16 rows, with a grain that
// continues from tile to tile (it follows the board, not the tile).
void HallArtPlanks(Image& img, int ox, int oy, int boardX, int boardY, Rgba base) {
    for (int y = 0; y < kHallArtTile; ++y)
        for (int x = 0; x < kHallArtTile; ++x) {
            const int gx = boardX + x, gy = boardY + y;
            const float grain = datagen::ValueNoise(static_cast<float>(gx) / 23.0f, static_cast<float>(gy) / 1.7f, 41);
            const float fleck = datagen::ValueNoise(static_cast<float>(gx) / 3.0f, static_cast<float>(gy) / 3.0f, 43);
            Rgba c = Scale(base, 0.86f + 0.2f * grain + 0.05f * fleck);
            if (gy % 16 == 15) c = Scale(base, 0.66f);
            img.Set(ox + x, oy + y, c);
        }
}

// The frame round the board: a dark moulding `depth` pixels deep on the
// sides given, lit from the top left.
void HallArtMoulding(Image& img, int ox, int oy, bool top, bool bottom, bool left, bool right) {
    const int depth = 12;
    for (int y = 0; y < kHallArtTile; ++y)
        for (int x = 0; x < kHallArtTile; ++x) {
            int d = 99;
            bool lit = false;
            if (top && y < depth) d = y, lit = true;
            if (left && x < depth && x < d) d = x, lit = true;
            if (bottom && kHallArtTile - 1 - y < depth && kHallArtTile - 1 - y < d) d = kHallArtTile - 1 - y, lit = false;
            if (right && kHallArtTile - 1 - x < depth && kHallArtTile - 1 - x < d) d = kHallArtTile - 1 - x, lit = false;
            if (d == 99) continue;
            const float k = d < 2 ? 0.7f : d > depth - 3 ? 0.8f : (lit ? 1.25f : 0.95f);
            const float grain = datagen::ValueNoise(static_cast<float>(ox + x) / 9.0f, static_cast<float>(oy + y) / 2.0f, 47);
            img.Set(ox + x, oy + y, Scale(d < 2 ? kHallArtFrameDark : kHallArtFrame, k * (0.9f + 0.2f * grain)));
        }
}

// One tile of the board, drawn at (ox, oy) of `img`; `col` and `row` are
// the tile's place modulo 3 along its edge or in the inside.
void HallArtTile(Image& img, int ox, int oy, int col, int row, bool top, bool bottom, bool left, bool right) {
    HallArtPlanks(img, ox, oy, col * kHallArtTile, row * kHallArtTile, kHallArtOak);
    HallArtMoulding(img, ox, oy, top, bottom, left, right);
    // A square iron nail in the middle of each edge piece of the moulding.
    if ((top || bottom) && col == 1) img.Disc(static_cast<float>(ox) + 16, static_cast<float>(oy) + (top ? 6 : 26), 1.8f, kHallArtIronLight);
    if ((left || right) && row == 1) img.Disc(static_cast<float>(ox) + (left ? 6 : 26), static_cast<float>(oy) + 16, 1.8f, kHallArtIronLight);
}

Image HallArtCorners() {
    Image img(4 * kHallArtTile, kHallArtTile);
    for (int i = 0; i < 4; ++i) {
        const bool bottom = i >= 2, right = (i & 1) != 0;
        HallArtTile(img, i * kHallArtTile, 0, right ? 2 : 0, bottom ? 2 : 0, !bottom, bottom, !right, right);
        // An iron corner bracket with its rivet.
        const float cx = static_cast<float>(i * kHallArtTile) + (right ? 24.0f : 8.0f);
        const float cy = bottom ? 24.0f : 8.0f;
        img.Disc(cx, cy, 5.0f, kHallArtIron);
        img.Disc(cx - 1, cy - 1, 1.8f, kHallArtIronLight);
    }
    return img;
}

// A red wax seal pressed on a scrap of paper, with the league's cog in it.
Image HallArtEmblem() {
    Image img(kHallArtEmblem, kHallArtEmblem);
    img.Polygon({{10.0f, 14.0f}, {56.0f, 8.0f}, {58.0f, 52.0f}, {8.0f, 56.0f}}, kHallArtPaper);
    img.Line(14.0f, 46.0f, 50.0f, 44.0f, 1.0f, Scale(kHallArtInk, 1.4f));
    img.Disc(33.0f, 31.0f, 17.0f, Scale(kHallArtWax, 0.7f));
    img.Disc(32.0f, 30.0f, 16.0f, kHallArtWax);
    img.Disc(32.0f, 30.0f, 11.0f, Scale(kHallArtWax, 0.8f));
    img.Polygon({{22.0f, 30.0f}, {42.0f, 30.0f}, {38.0f, 36.0f}, {26.0f, 36.0f}}, Scale(kHallArtWax, 1.3f));
    img.Line(32.0f, 20.0f, 32.0f, 31.0f, 2.0f, Scale(kHallArtWax, 1.3f));
    img.Polygon({{32.0f, 21.0f}, {39.0f, 28.0f}, {32.0f, 28.0f}}, Scale(kHallArtWax, 1.25f));
    img.Disc(26.0f, 24.0f, 2.5f, Scale(kHallArtWax, 1.5f));
    return img;
}

// A plate for a figure of the patrol ship's row, with its sign at the left:
// crossed guns for the armament, a hull for its condition.
Image HallArtPlate(bool guns) {
    Image img(kHallArtPlateW, kHallArtPlateH);
    img.Fill(0, 0, kHallArtPlateW, kHallArtPlateH, Rgba{226, 204, 160, 230});
    img.Bevel(0, 0, kHallArtPlateW, kHallArtPlateH, 1, 1.15f, 0.6f);
    if (guns) {
        img.Line(3.0f, 16.0f, 12.0f, 6.0f, 2.5f, kHallArtIron);
        img.Line(3.0f, 6.0f, 12.0f, 16.0f, 2.5f, kHallArtIron);
    } else {
        img.Polygon({{2.0f, 9.0f}, {14.0f, 9.0f}, {11.0f, 15.0f}, {5.0f, 15.0f}}, kHallArtFrame);
        img.Line(8.0f, 3.0f, 8.0f, 9.0f, 1.2f, kHallArtFrameDark);
    }
    return img;
}

// A mark of an armament: iron balls, a large one a five, a small one a
// one, half a small one a half. Text markup draws a whole picture, so each
// mark is a file of its own.
Image HallArtMark(int mark) {
    const int widths[5] = {6, 10, 16, 24, 26};
    Image img(widths[mark], kHallArtMark);
    auto small = [&](float cx, bool half) {
        img.Disc(cx, 10.0f, 4.0f, kHallArtIron);
        img.Disc(cx - 1.2f, 8.8f, 1.2f, kHallArtIronLight);
        if (half)
            for (int y = 0; y < kHallArtMark; ++y)
                for (int x = static_cast<int>(cx); x < static_cast<int>(cx) + 6; ++x) img.Set(x, y, Rgba{0, 0, 0, 0});
    };
    if (mark == 0) small(4.0f, true);
    if (mark == 1) small(5.0f, false);
    if (mark >= 2) {
        img.Disc(8.0f, 8.0f, 7.0f, kHallArtIron);
        img.Disc(5.5f, 5.5f, 2.2f, kHallArtIronLight);
    }
    if (mark == 3) small(20.0f, true);
    if (mark == 4) small(21.0f, false);
    return img;
}

bool GenerateTownHallArt(datagen::DataGenContext& ctx) {
    if (!datagen::WritePng(ctx, "textures/buildings/boardcorners.png", HallArtCorners()) ||
        !datagen::WritePng(ctx, "textures/buildings/boardseal.png", HallArtEmblem()) ||
        !datagen::WritePng(ctx, "textures/buildings/rowarmament.png", HallArtPlate(true)) ||
        !datagen::WritePng(ctx, "textures/buildings/rowhull.png", HallArtPlate(false)))
        return false;
    std::string ini = "; The town hall: its notice board's corners and seal, the patrol ship's row\r\n"
                      "; and the marks of an armament.\r\n";
    std::vector<std::string> corners;
    for (int i = 0; i < 4; ++i) corners.push_back(datagen::Frame(i * kHallArtTile, 0, kHallArtTile, kHallArtTile));
    ini += TextureSection(kHallArtCornersId, "textures/buildings/boardcorners.png", corners, true);
    ini += TextureSection(kHallArtEmblemId, "textures/buildings/boardseal.png",
                          {datagen::Frame(0, 0, kHallArtEmblem, kHallArtEmblem)}, true);
    const std::string plate = datagen::Frame(0, 0, kHallArtPlateW, kHallArtPlateH);
    ini += TextureSection(kHallArtArmamentId, "textures/buildings/rowarmament.png", {plate}, true);
    ini += TextureSection(kHallArtHullId, "textures/buildings/rowhull.png", {plate}, true);
    for (int m = 0; m < 5; ++m) {
        char name[64];
        std::snprintf(name, sizeof name, "textures/buildings/armamentmark%d.png", m);
        const Image mark = HallArtMark(m);
        if (!datagen::WritePng(ctx, name, mark)) return false;
        ini += TextureSection(kHallArtFirstMarkId + m, name, {datagen::Frame(0, 0, mark.Width(), mark.Height())}, true);
    }
    // The town hall's amount box: gold given to or taken from the treasury.
    ini += "[TextBox6]\r\nSize = 80 20\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\nTextColor = 0xFF000000\r\n\r\n";
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    return true;
}

} // namespace

namespace datagen {

Image NoticeBoardSheet(const Image& shadow, std::vector<std::string>& frames) {
    const int rows = (kHallArtFrames - 2) / kHallArtSheetColumns + 1;
    Image sheet(kHallArtSheetLeft + kHallArtSheetColumns * kHallArtTile,
                std::max(shadow.Height(), rows * kHallArtTile));
    // The shadow's pixels as they are, its soft alpha kept.
    for (int y = 0; y < shadow.Height(); ++y)
        for (int x = 0; x < shadow.Width(); ++x) sheet.Set(x, y, shadow.Get(x, y));
    frames.clear();
    frames.push_back(Frame(0, 0, shadow.Width(), shadow.Height()));
    for (int f = 1; f < kHallArtFrames; ++f) {
        const int x = kHallArtSheetLeft + ((f - 1) % kHallArtSheetColumns) * kHallArtTile;
        const int y = ((f - 1) / kHallArtSheetColumns) * kHallArtTile;
        frames.push_back(Frame(x, y, kHallArtTile, kHallArtTile));
        // Edges: top 10-12, left 14-16, right 17-19, bottom 21-23 (by
        // column or row modulo 3); the inside 30-38. The frames between
        // stay empty.
        if (f >= 10 && f <= 12) HallArtTile(sheet, x, y, f - 10, 0, true, false, false, false);
        else if (f >= 14 && f <= 16) HallArtTile(sheet, x, y, 0, f - 14, false, false, true, false);
        else if (f >= 17 && f <= 19) HallArtTile(sheet, x, y, 2, f - 17, false, false, false, true);
        else if (f >= 21 && f <= 23) HallArtTile(sheet, x, y, f - 21, 2, false, true, false, false);
        else if (f >= 30) HallArtTile(sheet, x, y, (f - 30) % 3, (f - 30) / 3, false, false, false, false);
    }
    return sheet;
}

} // namespace datagen

VELMORA_DATAGEN("town hall art", 41, GenerateTownHallArt);
