// The messages side menu's pictures and settings: five small plaques on
// the carved menu row, each with its mark drawn in ink and colour (a wax
// seal for the official notices, a folded letter for the personal ones,
// a stack of coins for commercial news, a quill for the settings and a torn
// page for deleting); the ink tick of the letter settings page; section
// "SIDEMENU_INFOS" of "scripts/sidemenu.ini" and the settings page's
// section of "scripts/parchment.ini".
#include "DataGen.h"
#include "Image.h"
#include "LetterMenuArt.h"
#include "Plaques.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
// Named within: the generators share their unity batches, and this one's
// helpers and colours keep to themselves.
namespace lettermenuart {

using datagen::Image;
using datagen::Rgba;

constexpr const char* kScript = "./scripts/sidemenu.ini";
constexpr Rgba kInk{46, 30, 18, 255};
constexpr Rgba kPaper{240, 224, 186, 255};
constexpr Rgba kPaperShade{196, 170, 124, 255};
constexpr Rgba kWax{170, 30, 28, 255};
constexpr Rgba kWaxLight{222, 86, 70, 255};
constexpr Rgba kGold{214, 170, 60, 255};
constexpr Rgba kGoldDark{136, 98, 28, 255};
constexpr Rgba kFeather{246, 242, 232, 255};

// The plaques: five marks, four looks (neutral, hover, pressed, disabled).
constexpr int kBtnW = 26, kBtnH = 22, kMarks = 5, kLooks = 4;
// Button sections 60 to 64 (the menu's first button id is 59), their
// looks in picture sections 640 on, one timer for all.
constexpr int kFirstButtonId = 59;
constexpr int kFirstLookAnim = 640;
constexpr int kTimerId = 29;
constexpr int kCheckMarkAnim = 29;
constexpr int kCheckSize = 24;
// The scroll bar's section in this script: the game scroll bar's buttons
// and groove of the parchment script.
constexpr int kScrollbarId = 61;
// The settings page's section of the parchment script.
constexpr int kSettingsSection = 20;

std::string R(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

void Seal(Image& img, float cx, float cy) {
    img.Disc(cx, cy + 1, 7.5f, Rgba{90, 16, 14, 200});
    img.Disc(cx, cy, 7.0f, kWax);
    img.Disc(cx - 2, cy - 2, 2.5f, kWaxLight);
    // A crowned mark pressed into the wax.
    img.Line(cx - 3, cy + 2, cx + 3, cy + 2, 1.2f, Rgba{96, 14, 12, 255});
    img.Polygon({{cx - 3, cy + 1}, {cx - 3, cy - 3}, {cx - 1, cy - 1}, {cx, cy - 4}, {cx + 1, cy - 1}, {cx + 3, cy - 3},
                 {cx + 3, cy + 1}},
                Rgba{110, 18, 16, 255});
}

void Letter(Image& img, float cx, float cy) {
    img.Fill(static_cast<int>(cx) - 8, static_cast<int>(cy) - 5, 16, 11, kPaper);
    img.Line(cx - 8, cy - 5, cx, cy + 1, 1.0f, kInk);
    img.Line(cx + 8, cy - 5, cx, cy + 1, 1.0f, kInk);
    img.Line(cx - 8, cy + 6, cx + 8, cy + 6, 1.0f, kPaperShade);
    img.Disc(cx, cy + 1, 1.8f, kWax);
}

void Coins(Image& img, float cx, float cy) {
    for (int i = 0; i < 3; ++i) {
        const float y = cy + 5 - 3.5f * static_cast<float>(i);
        img.Disc(cx - 1, y + 1, 6.0f, kGoldDark);
        img.Disc(cx - 1, y, 6.0f, kGold);
        img.Line(cx - 5, y, cx + 3, y, 0.8f, kGoldDark);
    }
    img.Disc(cx + 5, cy + 4, 4.0f, kGoldDark);
    img.Disc(cx + 5, cy + 3, 4.0f, kGold);
}

void Quill(Image& img, float cx, float cy) {
    img.Polygon({{cx - 7, cy + 7}, {cx + 4, cy - 8}, {cx + 8, cy - 7}, {cx + 2, cy + 1}}, kFeather);
    img.Line(cx - 7, cy + 7, cx + 6, cy - 7, 1.0f, Rgba{120, 110, 96, 255});
    for (int i = 0; i < 4; ++i) {
        const float t = static_cast<float>(i) / 4.0f;
        img.Line(cx - 2 + 8 * t, cy + 1 - 8 * t, cx + 1 + 8 * t, cy + 1 - 8 * t, 0.6f, Rgba{170, 160, 140, 255});
    }
    img.Line(cx - 8, cy + 8, cx - 6, cy + 6, 1.4f, kInk);
}

void TornPage(Image& img, float cx, float cy) {
    std::vector<std::pair<float, float>> page = {{cx - 7, cy - 8}, {cx + 6, cy - 8}, {cx + 6, cy - 1}};
    // The torn edge runs across the sheet in small teeth.
    for (int i = 0; i <= 6; ++i) page.push_back({cx + 6 - 2.2f * static_cast<float>(i), cy + (i % 2 ? 2.5f : 0.0f)});
    page.push_back({cx - 7, cy + 1});
    img.Polygon(page, kPaper);
    img.Line(cx - 5, cy - 5, cx + 4, cy - 5, 0.8f, kInk);
    img.Line(cx - 5, cy - 2, cx + 3, cy - 2, 0.8f, kInk);
    img.Polygon({{cx - 6, cy + 4}, {cx + 5, cy + 4}, {cx + 5, cy + 9}, {cx - 6, cy + 9}}, kPaperShade);
    img.Line(cx - 6, cy + 4, cx + 5, cy + 9, 1.2f, kWax);
    img.Line(cx + 5, cy + 4, cx - 6, cy + 9, 1.2f, kWax);
}

Image Plaques() { return datagen::PlaqueSheet(kBtnW, kBtnH, {Seal, Letter, Coins, Quill, TornPage}, 301); }

Image CheckMark() {
    Image img(kCheckSize, kCheckSize);
    img.Line(9, 12, 13, 18, 3.0f, kInk);
    img.Line(13, 18, 22, 4, 2.4f, kInk);
    img.Line(13, 17, 21, 5, 1.0f, Rgba{110, 80, 50, 200});
    return img;
}

bool GenerateLetterMenuArt(datagen::DataGenContext& ctx) {
    using namespace lettermenu;
    if (!datagen::WritePng(ctx, "textures/sidemenu/letterbuttons.png", Plaques()) ||
        !datagen::WritePng(ctx, "textures/sidemenu/checkmark.png", CheckMark()))
        return false;
    const std::vector<std::string> frames = datagen::PlaqueFrames(kBtnW, kBtnH, kMarks);
    std::string ini = "; The messages menu: its five plaques and the settings page's tick.\r\n";
    ini += datagen::TextureSection(kButtonsId, "textures/sidemenu/letterbuttons.png", frames, true);
    ini += datagen::TextureSection(kCheckMarkId, "textures/sidemenu/checkmark.png", {R(0, 0, kCheckSize, kCheckSize)},
                                   true);
    ini += "[TIMER" + std::to_string(kTimerId) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ini += datagen::PictureSection(kCheckMarkAnim, kCheckMarkId, 0, kCheckSize, kCheckSize, kScript, kTimerId);
    for (int b = 0; b < kMarks; ++b) {
        const int anim = kFirstLookAnim + kLooks * b;
        ini += datagen::PlaqueLooks(anim, kButtonsId, b, kBtnW, kBtnH, kScript, kTimerId);
        ini += datagen::PlaqueButtonSection(kFirstButtonId + 1 + b, anim, kBtnW, kBtnH, kScript);
    }
    ini += "[VQSCROLLBAR" + std::to_string(kScrollbarId) +
           "]\r\nUpButtonID = 16060\r\nDownButtonID = 16061\r\nScrollButtonID = 16062\r\n"
           "Files = ./scripts/parchment.ini\r\nBackgroundTexID = 16070\r\n\r\n";
    // Unread titles are set in the read titles' font: the list tells them
    // apart by their colour, and a larger face cut short words the column
    // holds in the smaller one.
    ini += "[SIDEMENU_INFOS]\r\nBtnFile = ./scripts/sidemenu.ini\r\nPrmFile = ./scripts/parchment.ini\r\n"
           "firstButtonID = " +
           std::to_string(kFirstButtonId) + "\r\nScrollbarID = " + std::to_string(kScrollbarId) +
           "\r\nInfoGFont = 1\r\nInfoUFont = 1\r\nParchmentID = " + std::to_string(kSettingsSection) + "\r\n\r\n";
    ctx.AddToFile("scripts/sidemenu.ini", ini);
    ctx.AddToFile("scripts/parchment.ini", "; The letter settings page.\r\n[Parchment" +
                                               std::to_string(kSettingsSection) +
                                               "]\r\nSizeX = 11\r\nSizeY = 15\r\nFontNorm = 1\r\nFontFett = 2\r\n"
                                               "DeltaYKl = 24\r\nDeltaYGr = 28\r\n\r\n");
    return true;
}

} // namespace lettermenuart
} // namespace

VELMORA_DATAGEN("letter menu art", 42, lettermenuart::GenerateLetterMenuArt);
