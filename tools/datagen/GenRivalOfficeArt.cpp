// Another merchant's office window: its two list icons (a town house with a
// red roof for a merchant who lives in the town, a standing figure in a
// cloak for a fellow player), the offer letter's amount fields, and the
// section that names the selection list it offers from.
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Rgba;
using datagen::TextureSection;
using datagen::WritePng;

// Loaded by the window itself from the building script.
constexpr int kRivalIconsId = 32452;
constexpr int kRivalIcon = 16;
constexpr const char* kRivalScript = "./scripts/BuildingParchment.ini";

constexpr Rgba kRivalInk{46, 28, 14, 255};
constexpr Rgba kRivalWall{226, 206, 164, 255};
constexpr Rgba kRivalRoof{160, 52, 34, 255};
constexpr Rgba kRivalCloak{52, 70, 112, 255};
constexpr Rgba kRivalSkin{214, 170, 128, 255};

// A gabled town house: plastered wall, red roof, a dark door.
void RivalHouse(Image& img) {
    img.Polygon({{2, 8}, {14, 8}, {14, 15}, {2, 15}}, kRivalInk);
    img.Polygon({{3, 9}, {13, 9}, {13, 14}, {3, 14}}, kRivalWall);
    img.Polygon({{1, 8.5f}, {8, 1.5f}, {15, 8.5f}}, kRivalRoof);
    img.Line(1, 8.5f, 8, 1.5f, 0.8f, kRivalInk);
    img.Line(8, 1.5f, 15, 8.5f, 0.8f, kRivalInk);
    img.Polygon({{7, 11}, {9.5f, 11}, {9.5f, 15}, {7, 15}}, kRivalInk);
}

// A figure in a blue cloak: a player.
void RivalFigure(Image& img, float ox) {
    img.Polygon({{ox + 3, 15.5f}, {ox + 5, 7}, {ox + 11, 7}, {ox + 13, 15.5f}}, kRivalCloak);
    img.Line(ox + 3, 15.5f, ox + 13, 15.5f, 0.8f, kRivalInk);
    img.Disc(ox + 8, 4.5f, 3, kRivalSkin);
    img.Polygon({{ox + 4.5f, 3}, {ox + 11.5f, 3}, {ox + 10, 0.5f}, {ox + 6, 0.5f}}, kRivalInk);
}

bool GenerateRivalOfficeArt(datagen::DataGenContext& ctx) {
    Image icons(2 * kRivalIcon, kRivalIcon);
    RivalHouse(icons);
    RivalFigure(icons, kRivalIcon);
    if (!WritePng(ctx, "textures/buildings/rivaloffice.png", icons)) return false;
    std::string ini = "; Another merchant's office: its list icons and the offer letter's fields.\r\n";
    ini += TextureSection(kRivalIconsId, "textures/buildings/rivaloffice.png",
                          {Frame(0, 0, kRivalIcon, kRivalIcon), Frame(kRivalIcon, 0, kRivalIcon, kRivalIcon)}, true);
    ini += "[GegnerKontorparchment]\r\nHausID = " + std::to_string(kRivalIconsId) + "\r\n\r\n";
    ini += "[TextBox2]\r\nSize = 60 18\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\nTextColor = 0xFF000000\r\n"
           "TextHLColor = 0xFF000000\r\nHAlign = right\r\nDecoration = 0 0 0 0\r\n\r\n";
    ctx.AddToFile(kRivalScript + 2, ini);
    // The office's offers are picked from the shared selection list.
    ctx.AddToFile("scripts/parchment.ini",
                  "; The selection list the rival offices offer from.\r\n[SIDEMENU_STATISTIK]\r\nParchmentID = 12\r\n\r\n");
    return true;
}

} // namespace

VELMORA_DATAGEN("rival-office-art", 41, GenerateRivalOfficeArt);
