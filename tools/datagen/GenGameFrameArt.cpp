// The game screen's frame: a carved oak frame with brass corners in pieces
// for each screen size (the upper-left piece carries the top bar), the frame
// round the map panel, the leather money bag that swells and sags as the
// cash rises and falls, and the sun-and-moon dial that turns once a day.
#include "DataGen.h"
#include "Image.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::TextureSection;
using datagen::WritePng;

constexpr Rgba kOak{104, 64, 34, 255};
constexpr Rgba kOakDark{64, 38, 20, 255};
constexpr Rgba kBrass{196, 152, 70, 255};
constexpr Rgba kBrassLight{246, 214, 138, 255};
constexpr Rgba kLeather{120, 72, 40, 255};
constexpr Rgba kLeatherDark{78, 44, 22, 255};
constexpr Rgba kCoin{232, 196, 84, 255};
constexpr Rgba kSky{92, 132, 196, 255};
constexpr Rgba kNight{24, 32, 72, 255};
constexpr Rgba kSun{250, 210, 80, 255};
constexpr Rgba kMoon{226, 228, 236, 255};

constexpr double kPi = 3.14159265358979323846;

struct Piece {
    const char* file;
    int w, h;
    int x, y; // the piece's own offset
};

// The frame pieces in the order of their ANIM sections 1200..1211; their
// pictures are textures 1002..1013 of the screen's list. The panel right of
// the vertical bar is as wide as the sea overview (its 260 x 227 picture
// with a margin of 7 and 12 at the sides, 8 above and 15 below), and the map
// frame is that margin: the overview shows whole at every size, and the
// upper-left pieces leave the screen's width less the panel and the bar.
// The upper-right piece holds the money bag and the date side by side in
// one row: no higher than that row, it leaves the side menus below the
// command bar room enough on an 800 x 600 screen.
constexpr int kPanelWidth = 279, kMapHeight = 250, kBarWidth = 12, kTopRightHeight = 74;
constexpr int kCommandBarTop = kTopRightHeight + kMapHeight, kCommandBarHeight = 40;
constexpr int kLowerTop = kCommandBarTop + kCommandBarHeight;
constexpr int TopLeftWidth(int screenWidth) { return screenWidth - kPanelWidth - kBarWidth; }
constexpr Piece kPieces[12] = {
    {"topleft800", TopLeftWidth(800), 40, 0, 0},
    {"topleft1024", TopLeftWidth(1024), 40, 0, 0},
    {"topleft1920", TopLeftWidth(1920), 40, 0, 0},
    {"topright", kBarWidth + kPanelWidth, kTopRightHeight, 0, 0},
    {"verticalbar", kBarWidth, 960, 0, 0},
    {"horizontalbar", kPanelWidth, kCommandBarHeight, 0, kCommandBarTop},
    {"bottomright1024", kPanelWidth, 768 - kLowerTop, 1024 - kPanelWidth, kLowerTop},
    {"bottomright1920", kPanelWidth, 1080 - kLowerTop, 1920 - kPanelWidth, kLowerTop},
    {"mapleft", 7, 227, 0, 0},
    {"mapright", 12, 227, 0, 0},
    {"maptop", kPanelWidth, 8, 0, 0},
    {"mapbottom", kPanelWidth, 15, 0, 0}};
constexpr int kFirstPieceAnim = 1200;
// The first three pieces are the upper-left ones of the three sizes.
constexpr int kTopLeftPieces = 3;
constexpr int kFirstPieceTex = 1002;

// Carved oak: grain along the longer side, a bevel, brass corners. An
// upper-left piece keeps its right end plain: the town's building count
// stands there, right against the houses button.
Image MakeOak(int w, int h, uint32_t seed, bool rightCorners) {
    Image img(w, h, kOak);
    img.Noise(0, 0, w, h, 0.16f, w > h ? 9 : 3, seed);
    const bool across = w > h;
    for (int i = 3; i < (across ? h : w); i += 7) {
        if (across)
            img.Line(0, static_cast<float>(i), static_cast<float>(w), static_cast<float>(i) + 0.5f, 0.8f, kOakDark);
        else
            img.Line(static_cast<float>(i), 0, static_cast<float>(i) + 0.5f, static_cast<float>(h), 0.8f, kOakDark);
    }
    img.Bevel(0, 0, w, h, 2, 1.3f, 0.6f);
    const int c = std::min(10, std::min(w, h) / 2);
    for (const auto& [x, y] : {std::pair{0, 0}, {w - c, 0}, {0, h - c}, {w - c, h - c}}) {
        if (x > 0 && !rightCorners) continue;
        img.Fill(x, y, c, c, kBrass);
        img.Disc(static_cast<float>(x) + c / 2.0f, static_cast<float>(y) + c / 2.0f, c / 4.0f, kBrassLight);
    }
    return img;
}

// The bag: rising frames swell and show a coin above, falling frames sag.
Image MakeBag(int frame, bool rise) {
    Image img(36, 36);
    const float k = rise ? 1.0f + 0.06f * static_cast<float>(frame) : 1.0f - 0.06f * static_cast<float>(frame);
    img.Disc(18, 22, 12.0f * k, kLeather);
    img.Disc(16, 20, 8.0f * k, datagen::Scale(kLeather, 1.2f));
    img.Fill(13, 6, 10, 6, kLeatherDark);
    img.Line(12, 11, 24, 11, 1.6f, kBrass);
    if (rise) img.Disc(18, 4 + 2.0f * static_cast<float>(3 - frame), 3.0f, kCoin);
    else img.Disc(30, 24 + 2.0f * static_cast<float>(frame), 3.0f, kCoin);
    return img;
}

// The dial: a disc half day, half night; angle turns it. The disc keeps
// clear of the picture's left edge: the top bar's date line ends two pixels
// into the picture.
Image MakeDial(double angle) {
    constexpr float cx = 27.0f, cy = 24.0f;
    Image img(48, 48);
    img.Disc(cx, cy, 20.5f, kBrass);
    img.Disc(cx, cy, 18.0f, kNight);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const double dx = x - (cx - 0.5), dy = y - (cy - 0.5);
            if (dx * dx + dy * dy > 17.5 * 17.5) continue;
            if (std::cos(angle) * dy - std::sin(angle) * dx < 0) img.Set(x, y, kSky);
        }
    const float sx = 10.5f * static_cast<float>(std::sin(angle)), sy = -10.5f * static_cast<float>(std::cos(angle));
    img.Disc(cx + sx, cy + sy, 4.5f, kSun);
    img.Disc(cx - sx, cy - sy, 3.5f, kMoon);
    img.Disc(cx, cy, 2, kBrassLight);
    return img;
}

std::string PieceAnim(int section, int texture, int w, int h, int x, int y) {
    return "[ANIM" + std::to_string(section) + "]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = " +
           std::to_string(texture) + " 0 0 0 0 " + std::to_string(w) + " " + std::to_string(h) +
           " 0\r\nTimerCount = 1\r\nTimers = ./scripts/screengame.ini\r\nTimerIDs = " + std::to_string(section) +
           "\r\nPos = " + std::to_string(x) + " " + std::to_string(y) + "\r\n\r\n[TIMER" + std::to_string(section) +
           "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
}

bool GenerateGameFrameArt(datagen::DataGenContext& ctx) {
    std::string ini;
    for (int i = 0; i < 12; ++i) {
        const Piece& p = kPieces[i];
        const std::string file = std::string("textures/interface/frame/") + p.file + ".png";
        const Image oak = MakeOak(p.w, p.h, static_cast<uint32_t>(70 + i), i >= kTopLeftPieces);
        if (!WritePng(ctx, file.c_str(), oak)) return false;
        ini += TextureSection(kFirstPieceTex + i, file.c_str(), {"0 0 " + std::to_string(p.w) + " " + std::to_string(p.h)},
                              true);
        ini += PieceAnim(kFirstPieceAnim + i, kFirstPieceTex + i, p.w, p.h, p.x, p.y);
    }
    // The bag's sets: 0 rising, 1 falling; the dial's: 0 the sixteen parts
    // of the day, 1 the day turn.
    for (int f = 0; f < 4; ++f) {
        const std::string n = std::to_string(f);
        if (!WritePng(ctx, ("textures/interface/bag/rise" + n + ".png").c_str(), MakeBag(f, true)) ||
            !WritePng(ctx, ("textures/interface/bag/fall" + n + ".png").c_str(), MakeBag(f, false)))
            return false;
    }
    for (int f = 0; f < 16; ++f) {
        const std::string n = (f < 10 ? "0" : "") + std::to_string(f);
        if (!WritePng(ctx, ("textures/interface/dial/day" + n + ".png").c_str(), MakeDial(2 * kPi * f / 16)))
            return false;
    }
    for (int f = 0; f < 8; ++f)
        if (!WritePng(ctx, ("textures/interface/dial/turn" + std::to_string(f) + ".png").c_str(),
                      MakeDial(2 * kPi * (15.0 + f / 8.0) / 16)))
            return false;
    // A collection's "UseFiltering" is the graphics library's alpha bit (its
    // "UseAlpha" is not): the bag and the dial are round, and the bar shows
    // round them instead of a black square.
    // The bag right of the houses button (32 wide at the piece's corner in
    // a town) with the cash after it, the dial at the right with the date
    // before it: the longest figure and date leave a gap.
    ini += "[AnimButton1]\r\nFiles = ./scripts/screengame.ini\r\nTexCol = 1\r\nPos = 36 19\r\n\r\n"
           "[AnimButton2]\r\nFiles = ./scripts/screengame.ini\r\nTexCol = 2\r\nPos = 234 13\r\n\r\n"
           "[TEXCOL1]\r\nCount = 2\r\nUseFiltering = 1\r\nFileMask0 = textures/interface/bag/rise*.png\r\n"
           "FileMask1 = textures/interface/bag/fall*.png\r\n\r\n"
           "[TEXCOL2]\r\nCount = 2\r\nUseFiltering = 1\r\nFileMask0 = textures/interface/dial/day*.png\r\n"
           "FileMask1 = textures/interface/dial/turn*.png\r\n\r\n";
    ctx.AddToFile("scripts/screengame.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("game frame art", 21, GenerateGameFrameArt);
