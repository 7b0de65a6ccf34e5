// The shipyard window's pictures and its sections of
// "scripts/BuildingParchment.ini": the building windows' sheet, a carved
// oak frame round a view of the harbour with a name plate, the four ship
// classes painted to fill that view, the small box behind a table figure,
// ten icons (cargo, money, speed, crew, small and large guns, time, hull,
// convoy, captain), the previous and next arrows, the rename box and the
// materials table's chart.
#include "DataGen.h"
#include "Image.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr const char* kScript = "./scripts/BuildingParchment.ini";
constexpr int kTexList = 32000;
// The market hall's unit symbols, the tables' ledger sheet and the amount
// box (written by the building art).
constexpr int kBuildingSymbolIds[] = {16014, 16030, 16031, 32060, 32061};
// The building menus' pickaxe and gavel (written by the house menu art).
constexpr int kBuildingMenuButtonIds[] = {32040, 32041};
// The weapons master's weapons (written by the smithy art).
constexpr int kSmithyPictureIds[] = {32050};
// The town hall's board corners and seal, its ship row's plates and the
// marks of an armament (written by the town hall art).
constexpr int kTownHallIds[] = {16054, 16058, 16059, 20013, 31109, 31110, 31111, 31112, 31113};
constexpr int kPaperId = 32001;
constexpr int kShipPicturesId = 32002;
constexpr int kIconCount = 10;
// Cargo, money, speed, crew, small and large guns, time, hull, convoy,
// captain. 32006 to 32010 are the town hall's tally marks, so the five
// icons between lie further on.
constexpr int kIconIds[kIconCount] = {32003, 32004, 32005, 32020, 32021, 32022, 32023, 32024, 32011, 32012};
constexpr int kMovedIconIds[] = {32020, 32021, 32022, 32023, 32024};
constexpr int kArrowsId = 32013;
constexpr int kArrowAnims = 32100;

constexpr int kPaperWidth = 425;
constexpr int kPaperHeight = 510;
constexpr int kFrameWidth = 280;
constexpr int kFrameHeight = 110;
constexpr int kHullX = 45;
constexpr int kHullY = 14;
constexpr int kHullWidth = 150;
constexpr int kHullHeight = 84;
constexpr int kBoxWidth = 44;
constexpr int kBoxHeight = 16;
constexpr int kIcon = 16;
constexpr int kArrow = 20;
constexpr int kLooks = 3;
// The wide action button of the button templates.
constexpr int kActionWidth = 176;
constexpr int kActionHeight = 24;

constexpr Rgba kPaper{232, 212, 168, 255};
constexpr Rgba kPaperAged{200, 166, 112, 255};
constexpr Rgba kBurnt{118, 78, 40, 255};
constexpr Rgba kInk{58, 34, 18, 255};
constexpr Rgba kOak{132, 88, 46, 255};
constexpr Rgba kOakDark{74, 46, 22, 255};
constexpr Rgba kGold{214, 170, 70, 255};
constexpr Rgba kGoldLight{252, 230, 150, 255};
constexpr Rgba kIron{70, 70, 76, 255};
constexpr Rgba kSail{240, 230, 204, 255};
constexpr Rgba kSky{172, 196, 210, 255};
constexpr Rgba kSkyLow{214, 210, 190, 255};
constexpr Rgba kSea{58, 92, 118, 255};
constexpr Rgba kSeaLight{96, 130, 150, 255};
constexpr Rgba kRed{160, 44, 34, 255};
constexpr Rgba kSack{190, 160, 110, 255};
constexpr Rgba kSilver{196, 200, 206, 255};

std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// The building windows' sheet: aged paper, darker and torn at its border,
// with a double rule inside.
Image Paper() {
    Image img(kPaperWidth, kPaperHeight);
    for (int y = 0; y < kPaperHeight; ++y)
        for (int x = 0; x < kPaperWidth; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float edge = std::min({fx, fy, kPaperWidth - 1 - fx, kPaperHeight - 1 - fy});
            const float inside = edge - 3.0f * datagen::ValueNoise(fx / 7 + fy / 7, 0.5f, 131);
            if (inside < 0) continue;
            const float grain = 0.6f * datagen::ValueNoise(fx / 18, fy / 18, 132) + 0.4f * datagen::ValueNoise(fx / 5, fy / 5, 133);
            Rgba c = Mix(kPaper, kPaperAged, std::clamp(0.2f + 0.5f * grain + 0.4f * std::exp(-inside / 40), 0.0f, 1.0f));
            c = Mix(c, kBurnt, 0.6f * std::exp(-inside / 3.0f));
            c.a = static_cast<uint8_t>(255 * std::clamp(inside / 1.5f, 0.0f, 1.0f));
            img.Set(x, y, c);
        }
    for (float inset : {14.0f, 18.0f}) {
        const Rgba rule{kInk.r, kInk.g, kInk.b, static_cast<uint8_t>(inset < 15 ? 150 : 90)};
        const float r = kPaperWidth - 1 - inset, b = kPaperHeight - 1 - inset;
        img.Line(inset, inset, r, inset, 1.0f, rule);
        img.Line(inset, b, r, b, 1.0f, rule);
        img.Line(inset, inset, inset, b, 1.0f, rule);
        img.Line(r, inset, r, b, 1.0f, rule);
    }
    return img;
}

// A ship of a class on the harbour water, sky behind: the whole view, so
// that a larger class covers the smaller one beneath it.
Image ShipView(int shipClass) {
    Image img(kHullWidth, kHullHeight);
    constexpr int kHorizon = 58;
    img.VerticalGradient(0, 0, kHullWidth, kHorizon, kSky, kSkyLow);
    img.VerticalGradient(0, kHorizon, kHullWidth, kHullHeight - kHorizon, kSeaLight, kSea);
    img.Noise(0, kHorizon, kHullWidth, kHullHeight - kHorizon, 0.08f, 3, 140 + static_cast<uint32_t>(shipClass));
    const float length = 60.0f + 18.0f * static_cast<float>(shipClass);
    const float x0 = (kHullWidth - length) / 2, x1 = x0 + length;
    const float deck = 60.0f - 2.0f * static_cast<float>(shipClass);
    // The hull: a low stern castle grows with the class.
    img.Polygon({{x0 - 4, deck}, {x1 + 6, deck - 2}, {x1 - 4, 72}, {x0 + 6, 72}}, kOak);
    if (shipClass >= 1) img.Fill(static_cast<int>(x0) - 2, static_cast<int>(deck) - 6 - 2 * shipClass, 14 + 4 * shipClass, 6 + 2 * shipClass, kOakDark);
    img.Line(x0 - 3, deck + 3, x1 + 3, deck + 2, 1.0f, kOakDark);
    img.Noise(static_cast<int>(x0) - 4, static_cast<int>(deck) - 12, static_cast<int>(length) + 10, 22, 0.1f, 2, 150);
    // Masts and sails: one, two, three and three with a topsail.
    const int masts = std::min(shipClass + 1, 3);
    for (int m = 0; m < masts; ++m) {
        const float mx = x0 + length * (0.35f + 0.25f * static_cast<float>(m) - (masts == 1 ? -0.15f : 0.0f));
        const float top = 8.0f + (m == 1 ? 0.0f : 5.0f);
        img.Line(mx, deck, mx, top, 1.6f, kOakDark);
        const float w = 10.0f + 3.0f * static_cast<float>(shipClass);
        img.Polygon({{mx - w, top + 4}, {mx + w, top + 4}, {mx + w + 2, deck - 8}, {mx - w - 2, deck - 8}}, kSail);
        if (shipClass == 3) img.Polygon({{mx - w + 4, top - 2}, {mx + w - 4, top - 2}, {mx + w - 3, top + 3}, {mx - w + 3, top + 3}}, kSail);
        img.Polygon({{mx, top - 4}, {mx + 7, top - 2}, {mx, top}}, kRed);
    }
    return img;
}

// The frame: a carved oak border round the view (the schooner drawn into
// it), a name plate on the right.
Image ShipPictures() {
    const int rows = kFrameHeight + kBoxHeight + kHullHeight;
    Image img(std::max(kFrameWidth, 4 * kHullWidth), rows);
    // Frame 0.
    img.Fill(0, 0, kFrameWidth, kFrameHeight, kOak);
    img.Noise(0, 0, kFrameWidth, kFrameHeight, 0.2f, 4, 160);
    img.Bevel(0, 0, kFrameWidth, kFrameHeight, 3, 1.35f, 0.6f);
    for (int i = 0; i < kFrameWidth; i += 12) img.Disc(static_cast<float>(i) + 6, 4, 1.6f, Scale(kOak, 1.3f));
    img.Draw(ShipView(0), kHullX, kHullY - 4);
    img.Bevel(kHullX - 2, kHullY - 6, kHullWidth + 4, kHullHeight + 4, 2, 0.6f, 1.3f);
    const int plateX = kHullX + kHullWidth + 8;
    img.Fill(plateX, 12, kFrameWidth - plateX - 6, 22, Scale(kPaper, 0.95f));
    img.Bevel(plateX, 12, kFrameWidth - plateX - 6, 22, 1, 0.7f, 1.3f);
    for (float x : {static_cast<float>(plateX) + 4, static_cast<float>(kFrameWidth) - 10})
        img.Disc(x, 23, 1.8f, kGold);
    // Frame 1: the box behind a figure.
    const int by = kFrameHeight;
    img.Fill(0, by, kBoxWidth, kBoxHeight, Rgba{kPaperAged.r, kPaperAged.g, kPaperAged.b, 160});
    img.Bevel(0, by, kBoxWidth, kBoxHeight, 1, 0.6f, 1.3f);
    // Frames 2 to 5: the classes.
    for (int c = 0; c < 4; ++c) img.Draw(ShipView(c), c * kHullWidth, kFrameHeight + kBoxHeight);
    return img;
}

// Ten icons in a row, in the order of their ids.
Image Icons() {
    Image img(kIconCount * kIcon, kIcon);
    auto at = [](int i) { return static_cast<float>(i * kIcon); };
    // 0 cargo: a tied sack.
    img.Polygon({{at(0) + 3, 15}, {at(0) + 13, 15}, {at(0) + 14, 9}, {at(0) + 11, 5}, {at(0) + 5, 5}, {at(0) + 2, 9}}, kSack);
    img.Line(at(0) + 5, 5, at(0) + 11, 5, 1.2f, kOakDark);
    // 1 money: a pile of gold.
    for (int k = 0; k < 3; ++k) img.Disc(at(1) + 8, 12.0f - 3.0f * static_cast<float>(k), 5.0f, Scale(kGold, 1.0f - 0.1f * static_cast<float>(k)));
    img.Disc(at(1) + 6.5f, 5.5f, 1.5f, kGoldLight);
    // 2 speed: a log line's knot on its rope.
    img.Line(at(2) + 1, 12, at(2) + 15, 4, 1.2f, kOakDark);
    for (int k = 0; k < 3; ++k) img.Disc(at(2) + 4 + 4.0f * static_cast<float>(k), 10.3f - 2.3f * static_cast<float>(k), 1.6f, kInk);
    // 3 crew: a sailor's head and shoulders.
    img.Disc(at(3) + 8, 5, 3.2f, Rgba{214, 170, 130, 255});
    img.Polygon({{at(3) + 2, 15}, {at(3) + 14, 15}, {at(3) + 12, 9}, {at(3) + 4, 9}}, Rgba{40, 60, 110, 255});
    // 4 small guns: a pile of shot.
    for (auto [x, y] : {std::pair{5.0f, 12.0f}, std::pair{11.0f, 12.0f}, std::pair{8.0f, 7.0f}}) img.Disc(at(4) + x, y, 3.0f, kIron);
    // 5 large guns: a cannon on its carriage.
    img.Line(at(5) + 2, 8, at(5) + 14, 5, 3.5f, kIron);
    img.Fill(static_cast<int>(at(5)) + 3, 10, 9, 3, kOak);
    img.Disc(at(5) + 5, 13, 2.2f, kOakDark);
    img.Disc(at(5) + 11, 13, 2.2f, kOakDark);
    // 6 time: an hourglass.
    img.Polygon({{at(6) + 3, 2}, {at(6) + 13, 2}, {at(6) + 8, 8}}, kSack);
    img.Polygon({{at(6) + 8, 8}, {at(6) + 3, 14}, {at(6) + 13, 14}}, kSack);
    img.Line(at(6) + 3, 2, at(6) + 13, 2, 1.5f, kOakDark);
    img.Line(at(6) + 3, 14, at(6) + 13, 14, 1.5f, kOakDark);
    // 7 hull: a heart.
    img.Disc(at(7) + 5.5f, 6, 3.5f, kRed);
    img.Disc(at(7) + 10.5f, 6, 3.5f, kRed);
    img.Polygon({{at(7) + 2.2f, 7.5f}, {at(7) + 13.8f, 7.5f}, {at(7) + 8, 14}}, kRed);
    // 8 convoy: two pennants on a staff.
    img.Line(at(8) + 3, 15, at(8) + 3, 1, 1.2f, kOakDark);
    img.Polygon({{at(8) + 4, 2}, {at(8) + 14, 4}, {at(8) + 4, 6}}, kRed);
    img.Polygon({{at(8) + 4, 7}, {at(8) + 12, 9}, {at(8) + 4, 11}}, kSilver);
    // 9 captain: a tricorn hat.
    img.Polygon({{at(9) + 1, 10}, {at(9) + 15, 10}, {at(9) + 12, 4}, {at(9) + 8, 6}, {at(9) + 4, 4}}, kInk);
    img.Line(at(9) + 2, 10, at(9) + 14, 10, 1.0f, kGold);
    return img;
}

// The previous (left) and next (right) arrows, three looks each.
Image Arrows() {
    Image img(2 * kLooks * kArrow, kArrow);
    for (int dir = 0; dir < 2; ++dir)
        for (int look = 0; look < kLooks; ++look) {
            const float k = look == 1 ? 1.25f : look == 2 ? 0.8f : 1.0f;
            const float ox = static_cast<float>((dir * kLooks + look) * kArrow), c = kArrow / 2.0f;
            img.Disc(ox + c, c, c - 1, Scale(kOak, k));
            img.Disc(ox + c, c, c - 4, Scale(kOakDark, k));
            const float s = dir == 0 ? -1.0f : 1.0f;
            img.Polygon({{ox + c + 6 * s, c}, {ox + c - 4 * s, c - 7}, {ox + c - 4 * s, c + 7}}, Scale(kGold, k));
        }
    return img;
}

std::string Looks(int firstAnim, int frame0) {
    std::string out;
    for (int look = 0; look < kLooks; ++look)
        out += datagen::PictureSection(firstAnim + look, kArrowsId, frame0 + look, kArrow, kArrow, kScript, 1);
    return out;
}

std::string ArrowButton(int id, int firstAnim) {
    const std::string n = std::to_string(firstAnim), s = kScript;
    return "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(kArrow) + " " + std::to_string(kArrow) +
           "\r\nMotion = -1\r\nNeutral = " + n + "\r\nNFile = " + s + "\r\nHover = " + std::to_string(firstAnim + 1) +
           "\r\nHFile = " + s + "\r\nPressed = " + std::to_string(firstAnim + 2) + "\r\nPFile = " + s +
           "\r\nDisable = " + n + "\r\nDFile = " + s + "\r\n\r\n";
}

bool GenerateShipyardArt(datagen::DataGenContext& ctx) {
    if (!WritePng(ctx, "textures/buildings/sheet.png", Paper()) ||
        !WritePng(ctx, "textures/buildings/shipyard.png", ShipPictures()) ||
        !WritePng(ctx, "textures/buildings/shipyardicons.png", Icons()) ||
        !WritePng(ctx, "textures/buildings/shipyardarrows.png", Arrows()))
        return false;
    std::string ids;
    for (int id = kPaperId; id <= kArrowsId; ++id) ids += (ids.empty() ? "" : " ") + std::to_string(id);
    // The list also names the tables' unit symbols, whose sections the
    // building art writes into the same script: one list for all building
    // windows.
    for (int id : kBuildingSymbolIds) ids += " " + std::to_string(id);
    for (int id : kBuildingMenuButtonIds) ids += " " + std::to_string(id);
    for (int id : kSmithyPictureIds) ids += " " + std::to_string(id);
    for (int id : kTownHallIds) ids += " " + std::to_string(id);
    for (int id : kMovedIconIds) ids += " " + std::to_string(id);
    std::string ini = "; The building windows' pictures and the shipyard window.\r\n";
    ini += "[TEXLIST" + std::to_string(kTexList) + "]\r\nCount = " +
           std::to_string(kArrowsId - kPaperId + 1 + int(std::size(kBuildingSymbolIds)) +
                          int(std::size(kBuildingMenuButtonIds)) + int(std::size(kSmithyPictureIds)) +
                          int(std::size(kTownHallIds)) + int(std::size(kMovedIconIds))) +
           "\r\nIDs = " + ids + "\r\nFiles = " + kScript + "\r\n\r\n";
    ini += "[TIMER1]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ini += TextureSection(kPaperId, "textures/buildings/sheet.png", {Rect(0, 0, kPaperWidth, kPaperHeight)}, true);
    std::vector<std::string> frames = {Rect(0, 0, kFrameWidth, kFrameHeight), Rect(0, kFrameHeight, kBoxWidth, kBoxHeight)};
    for (int c = 0; c < 4; ++c) frames.push_back(Rect(c * kHullWidth, kFrameHeight + kBoxHeight, kHullWidth, kHullHeight));
    ini += TextureSection(kShipPicturesId, "textures/buildings/shipyard.png", frames, true);
    for (int i = 0; i < kIconCount; ++i)
        ini += TextureSection(kIconIds[i], "textures/buildings/shipyardicons.png", {Rect(i * kIcon, 0, kIcon, kIcon)}, true);
    std::vector<std::string> arrowFrames;
    for (int f = 0; f < 2 * kLooks; ++f) arrowFrames.push_back(Rect(f * kArrow, 0, kArrow, kArrow));
    ini += TextureSection(kArrowsId, "textures/buildings/shipyardarrows.png", arrowFrames, true);
    ini += Looks(kArrowAnims, 0) + Looks(kArrowAnims + kLooks, kLooks);
    ini += ArrowButton(0, kArrowAnims) + ArrowButton(1, kArrowAnims + kLooks);
    // The rename box: one line of the parchments' font.
    ini += "[TextBox0]\r\nSize = 180 22\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\nTextColor = 0xFF000000\r\n"
           "TextHLColor = 0xFF000000\r\nHAlign = left\r\nDecoration = 0 0 0 0\r\n\r\n";
    // The materials table: the name column and three columns under each of
    // the three figures.
    ini += "[Chart0]\r\nColumns = 10\r\nRows = 5\r\nFontID = 1\r\nRowHeight = 18\r\nRowSpacing = 2\r\n"
           "HeadFontID = 0\r\nHeadHeight = 20\r\nPos = 0 0\r\nColumnSize = 90 22 22 22 22 22 22 22 22 22\r\n"
           "ColumnSpacing = 4 4 4 4 4 4 4 4 4 4\r\n\r\n";
    auto icon = [](int k) { return std::to_string(kIconIds[k]); };
    ini += "[Werftparchment]\r\nChartFile = " + std::string(kScript) + "\r\nMinus2DPos = 150 255 100\r\nPlus2DPos = 245 255 100\r\n"
           "Bestaet2DPos = " + std::to_string((kPaperWidth - kActionWidth) / 2) + " " +
           std::to_string(kPaperHeight - kActionHeight - 36) + " 100\r\nWarenID = " + icon(0) +
           "\r\nKohleID = " + icon(1) + "\r\nKnotenID = " + icon(2) +
           "\r\nCrewID = " + icon(3) + "\r\nBewaffnungKleinID = " + icon(4) +
           "\r\nBewaffnungGrossID = " + icon(5) + "\r\nTimeID = " + icon(6) +
           "\r\nHerzID = " + icon(7) + "\r\nKonvoiID = " + icon(8) +
           "\r\nKapitaenID = " + icon(9) + "\r\nSchniggeID = " + std::to_string(kShipPicturesId) +
           "\r\n\r\n";
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("shipyard-art", 22, GenerateShipyardArt);
