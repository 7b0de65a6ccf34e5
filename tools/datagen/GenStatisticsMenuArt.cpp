// The statistics menu's pictures and settings: four small plaques on the
// carved menu row, each with its mark drawn in ink and colour (a town for
// the towns, two towns for their comparison, a ledger for the company and a
// rival's seal for the competition), a fifth with a chart for the supply
// page's map button, and the statistics window's section of
// "scripts/parchment.ini" with its four line inks.
#include "DataGen.h"
#include "Image.h"
#include "Plaques.h"
#include "StatisticsMenuArt.h"

#include <string>
#include <vector>

namespace {
// Named within: the generators share their unity batches.
namespace statisticsmenuart {

using datagen::Image;
using datagen::Rgba;

constexpr const char* kScript = "./scripts/sidemenu.ini";
constexpr Rgba kInk{46, 30, 18, 255};
constexpr Rgba kWall{226, 206, 168, 255};
constexpr Rgba kRoof{164, 60, 40, 255};
constexpr Rgba kRoofFar{96, 110, 150, 255};
constexpr Rgba kPaper{240, 224, 186, 255};
constexpr Rgba kLeather{110, 48, 30, 255};
constexpr Rgba kWax{40, 70, 140, 255};
constexpr Rgba kWaxLight{96, 130, 200, 255};
constexpr Rgba kSea{70, 120, 170, 255};
constexpr Rgba kLand{150, 170, 90, 255};

constexpr int kBtnW = 26, kBtnH = 22, kMarks = 5, kLooks = 4;
constexpr int kFirstLookAnim = 800;
constexpr int kTimerId = 38;
// The map button's section of the parchment script.
constexpr int kMapButtonSection = 13;
// The window's line inks: blue, crimson, green and umber, deep enough that
// a rival's name in his ink reads on the light buttons.
constexpr const char* kInks[4] = {"0x2040C0", "0x9A1028", "0x145A22", "0x704404"};

void House(Image& img, float cx, float cy, Rgba roof) {
    img.Polygon({{cx - 5, cy}, {cx + 5, cy}, {cx + 5, cy + 7}, {cx - 5, cy + 7}}, kWall);
    img.Polygon({{cx - 6, cy + 0.5f}, {cx, cy - 6}, {cx + 6, cy + 0.5f}}, roof);
    img.Line(cx - 5, cy + 7, cx + 5, cy + 7, 0.8f, kInk);
    img.Polygon({{cx - 1, cy + 3}, {cx + 1.5f, cy + 3}, {cx + 1.5f, cy + 7}, {cx - 1, cy + 7}}, kInk);
}

void Town(Image& img, float cx, float cy) {
    House(img, cx - 4, cy + 1, kRoof);
    House(img, cx + 5, cy - 1, kRoof);
}

void TwoTowns(Image& img, float cx, float cy) {
    House(img, cx - 6, cy + 1, kRoofFar);
    House(img, cx + 6, cy + 1, kRoof);
    img.Line(cx - 2, cy - 5, cx + 2, cy - 5, 1.0f, kInk);
}

void Ledger(Image& img, float cx, float cy) {
    img.Polygon({{cx - 8, cy - 7}, {cx + 8, cy - 7}, {cx + 8, cy + 7}, {cx - 8, cy + 7}}, kLeather);
    img.Polygon({{cx - 6, cy - 6}, {cx + 7, cy - 6}, {cx + 7, cy + 6}, {cx - 6, cy + 6}}, kPaper);
    for (int i = 0; i < 4; ++i) {
        const float y = cy - 3 + 3 * static_cast<float>(i);
        img.Line(cx - 4, y, cx + 5, y, 0.7f, kInk);
    }
}

void RivalSeal(Image& img, float cx, float cy) {
    img.Disc(cx, cy + 1, 7.5f, Rgba{20, 36, 80, 200});
    img.Disc(cx, cy, 7.0f, kWax);
    img.Disc(cx - 2, cy - 2, 2.5f, kWaxLight);
    img.Line(cx - 3, cy + 3, cx + 3, cy - 3, 1.2f, Rgba{16, 30, 70, 255});
    img.Line(cx - 3, cy - 3, cx + 3, cy + 3, 1.2f, Rgba{16, 30, 70, 255});
}

void Chart(Image& img, float cx, float cy) {
    img.Polygon({{cx - 9, cy - 7}, {cx + 9, cy - 7}, {cx + 9, cy + 7}, {cx - 9, cy + 7}}, kSea);
    img.Polygon({{cx - 9, cy - 7}, {cx - 1, cy - 7}, {cx - 4, cy + 1}, {cx - 9, cy + 3}}, kLand);
    img.Polygon({{cx + 3, cy + 7}, {cx + 9, cy + 1}, {cx + 9, cy + 7}}, kLand);
    img.Disc(cx + 1, cy + 2, 1.8f, kRoof);
}

Image Plaques() { return datagen::PlaqueSheet(kBtnW, kBtnH, {Town, TwoTowns, Ledger, RivalSeal, Chart}, 501); }

} // namespace statisticsmenuart
} // namespace

bool GenerateStatisticsMenuArt(datagen::DataGenContext& ctx) {
    using namespace statisticsmenuart;
    using namespace statisticsmenu;
    if (!datagen::WritePng(ctx, "textures/sidemenu/statisticsbuttons.png", Plaques())) return false;
    const std::vector<std::string> frames = datagen::PlaqueFrames(kBtnW, kBtnH, kMarks);
    std::string ini = "; The statistics menu: its four category plaques and the map button's.\r\n";
    ini += datagen::TextureSection(kButtonsId, "textures/sidemenu/statisticsbuttons.png", frames, true);
    ini += "[TIMER" + std::to_string(kTimerId) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    for (int b = 0; b < kMarks; ++b) {
        const int anim = kFirstLookAnim + kLooks * b;
        ini += datagen::PlaqueLooks(anim, kButtonsId, b, kBtnW, kBtnH, kScript, kTimerId);
        if (b < 4) ini += datagen::PlaqueButtonSection(kFirstButtonId + b, anim, kBtnW, kBtnH, kScript);
    }
    ctx.AddToFile("scripts/sidemenu.ini", ini);
    std::string window = "; The statistics window: its margins, fonts and line inks, and its map button.\r\n";
    window += "[Parchment" + std::to_string(kWindowSection) +
              "]\r\nDrawXmin = 20\r\nDrawYmin = 32\r\nFontGr = 0\r\nFontKl = 1\r\nLinePosX = 60\r\n";
    for (int i = 0; i < 4; ++i) window += "Farbe" + std::to_string(i) + " = " + kInks[i] + "\r\n";
    window += "\r\n" + datagen::PlaqueButtonSection(kMapButtonSection, kFirstLookAnim + kLooks * 4, kBtnW, kBtnH, kScript);
    ctx.AddToFile("scripts/parchment.ini", window);
    return true;
}

VELMORA_DATAGEN("statistics menu art", 41, GenerateStatisticsMenuArt);
