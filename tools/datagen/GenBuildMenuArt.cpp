// The build menu's pictures and settings: five plaques for the carved menu
// row, each with its mark in ink and colour (a gabled house, a church
// front, a cannon, a sheaf of corn, a mill wheel), the coin drawn after a
// price, and section "SIDEMENU_BUILD" of "scripts/sidemenu.ini".
#include "BuildMenuArt.h"
#include "DataGen.h"
#include "Image.h"
#include "Plaques.h"

#include <cmath>
#include <string>
#include <vector>

namespace {
// Named within: the generators share their unity batches.
namespace buildmenuart {

using datagen::Image;
using datagen::Rgba;

// The sections refer to looks by script file and number, so this must name the file that
// GenerateBuildMenuArt adds its text to.
constexpr const char* kScript = "./scripts/sidemenu.ini";
constexpr Rgba kInk{46, 30, 18, 255};
constexpr Rgba kWall{226, 206, 164, 255};
constexpr Rgba kRoof{168, 58, 36, 255};
constexpr Rgba kStone{196, 188, 170, 255};
constexpr Rgba kIron{58, 58, 64, 255};
constexpr Rgba kWood{140, 94, 50, 255};
constexpr Rgba kCorn{228, 184, 70, 255};
constexpr Rgba kCornDark{170, 126, 36, 255};
constexpr Rgba kGold{214, 170, 60, 255};
constexpr Rgba kGoldDark{136, 98, 28, 255};

// kMarks must equal the number of painters given in Plaques, since the frames and buttons are
// counted by it. kLooks is the step between the look numbers of two plaques.
constexpr int kBtnW = 30, kBtnH = 24, kMarks = 5, kLooks = 4;
constexpr int kCoinSize = 16;
// Button sections 70 to 74, their looks in picture sections 700 on.
constexpr int kFirstButtonId = 70;
constexpr int kFirstLookAnim = 700;
constexpr int kTimerId = 29;

// Gives a rectangle as left, top, width and height parted by spaces; the coin's whole picture
// becomes "0 0 16 16".
std::string R(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// The painters work around a centre (cx, cy) with y growing downwards. The roof comes after the
// wall because its base at cy covers the wall's top row at cy - 1 only in part, and the door's 5
// rows from cy + 3 end level with the wall.
void GabledHouse(Image& img, float cx, float cy) {
    img.Fill(static_cast<int>(cx) - 7, static_cast<int>(cy) - 1, 14, 9, kWall);
    img.Polygon({{cx - 9, cy}, {cx, cy - 9}, {cx + 9, cy}}, kRoof);
    img.Fill(static_cast<int>(cx) - 2, static_cast<int>(cy) + 3, 4, 5, kWood);
    img.Line(cx - 7, cy + 8, cx + 7, cy + 8, 1.0f, kInk);
}

// The tower's 8 rows from cy - 9 reach down to cy - 2, the first row of the nave, so the two stone
// parts join without a gap.
void ChurchFront(Image& img, float cx, float cy) {
    img.Fill(static_cast<int>(cx) - 8, static_cast<int>(cy) - 2, 16, 10, kStone);
    img.Fill(static_cast<int>(cx) - 3, static_cast<int>(cy) - 9, 6, 8, kStone);
    img.Polygon({{cx - 4, cy - 9}, {cx, cy - 12}, {cx + 4, cy - 9}}, kRoof);
    img.Disc(cx, cy + 1, 2.5f, Rgba{90, 120, 170, 255});
    img.Fill(static_cast<int>(cx) - 2, static_cast<int>(cy) + 4, 4, 4, kWood);
}

// The wheel is painted after the barrel, so it stands in front of it, and the dark disc at the
// raised end makes the muzzle.
void Cannon(Image& img, float cx, float cy) {
    img.Line(cx - 8, cy + 1, cx + 8, cy - 4, 4.0f, kIron);
    img.Disc(cx + 8, cy - 4, 2.0f, Rgba{20, 20, 24, 255});
    img.Disc(cx - 3, cy + 5, 4.0f, kWood);
    img.Disc(cx - 3, cy + 5, 1.5f, kInk);
}

// Seven stalks fan out from a narrow foot: the outermost, i = 3, runs from 1.8 pixels beside the
// centre at the bottom to 6.6 at the top. The band is drawn last so that it lies over the stalks.
void Sheaf(Image& img, float cx, float cy) {
    for (int i = -3; i <= 3; ++i) {
        const float f = static_cast<float>(i);
        img.Line(cx + f * 0.6f, cy + 8, cx + f * 2.2f, cy - 6, 1.2f, kCornDark);
        img.Disc(cx + f * 2.2f, cy - 7, 1.8f, kCorn);
    }
    img.Line(cx - 4, cy + 2, cx + 4, cy + 2, 2.0f, kWood);
}

void MillWheel(Image& img, float cx, float cy) {
    constexpr float kPi = 3.14159265f;
    // The rim in short straight pieces, the spokes inside it.
    for (int i = 0; i < 16; ++i) {
        // Each piece spans 22.5 degrees and ends at the angle where the next begins, so 16 of them
        // close the circle.
        const float a = static_cast<float>(i) * kPi / 8.0f, b = static_cast<float>(i + 1) * kPi / 8.0f;
        img.Line(cx + 8.0f * std::cos(a), cy + 8.0f * std::sin(a), cx + 8.0f * std::cos(b), cy + 8.0f * std::sin(b),
                 2.0f, kWood);
    }
    for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * kPi / 4.0f;
        // The rim's stroke is 2 wide around radius 8, so spokes of length 9 run through to its
        // outer edge.
        img.Line(cx, cy, cx + 9.0f * std::cos(a), cy + 9.0f * std::sin(a), 1.4f, kWood);
    }
    img.Disc(cx, cy, 2.0f, kInk);
}

// The order of the painters fixes each plaque's number: the house is 0 and the mill wheel 4, and
// the looks and buttons are numbered to match.
Image Plaques() {
    return datagen::PlaqueSheet(kBtnW, kBtnH, {GabledHouse, ChurchFront, Cannon, Sheaf, MillWheel}, 401);
}

Image Coin() {
    Image img(kCoinSize, kCoinSize);
    // The dark disc spans 1.5 to 15.5 and the gold one over it 1.5 to 14.5, so they meet at the
    // left and top while a dark edge of one pixel remains at the right and bottom.
    img.Disc(8.5f, 8.5f, 7.0f, kGoldDark);
    img.Disc(8.0f, 8.0f, 6.5f, kGold);
    img.Disc(8.0f, 8.0f, 4.0f, datagen::Scale(kGold, 0.9f));
    img.Line(6, 5, 10, 11, 1.0f, kGoldDark);
    return img;
}

bool GenerateBuildMenuArt(datagen::DataGenContext& ctx) {
    using namespace buildmenu;
    // Both pictures are written before any text is added, so a failure here leaves the shared
    // script without sections that name them.
    if (!datagen::WritePng(ctx, "textures/sidemenu/buildbuttons.png", Plaques()) ||
        !datagen::WritePng(ctx, "textures/sidemenu/coin.png", Coin()))
        return false;
    const std::vector<std::string> frames = datagen::PlaqueFrames(kBtnW, kBtnH, kMarks);
    std::string ini = "; The build menu: its five category plaques and the coin after a price.\r\n";
    ini += datagen::TextureSection(kButtonsId, "textures/sidemenu/buildbuttons.png", frames, true);
    ini += datagen::TextureSection(kCoinId, "textures/sidemenu/coin.png", {R(0, 0, kCoinSize, kCoinSize)}, true);
    auto n = [](int v) { return std::to_string(v); };
    for (int b = 0; b < kMarks; ++b) {
        // The last plaque, b = 4, gets looks from 700 + 4 * 4 = 716 and button 74.
        const int anim = kFirstLookAnim + kLooks * b;
        ini += datagen::PlaqueLooks(anim, kButtonsId, b, kBtnW, kBtnH, kScript, kTimerId);
        ini += datagen::PlaqueButtonSection(kFirstButtonId + b, anim, kBtnW, kBtnH, kScript);
    }
    // The section gives only the first button's number, so the buttons have to stay consecutive
    // and in the order of the plaques.
    ini += "[SIDEMENU_BUILD]\r\nBtnFile = ./scripts/sidemenu.ini\r\nfirstButtonID = " + n(kFirstButtonId) +
           "\r\nHeadlineY = 14\r\nSeitenrand = 6\r\nSpaltenbreite = 50\r\nMoneyTexID = " + n(kCoinId) + "\r\n\r\n";
    ctx.AddToFile("scripts/sidemenu.ini", ini);
    return true;
}

} // namespace buildmenuart
} // namespace

VELMORA_DATAGEN("build menu art", 43, buildmenuart::GenerateBuildMenuArt);
