// The building windows' pictures and settings:
// - "scripts/animation.ini": the insides of the buildings that hang over the
//   town view while a building's menu is open, one picture per set (the set
//   is the building's number) in texture list 36000. Set 5, the market
//   hall, is a vaulted hall with stalls, sacks and scales, and four small
//   scenes its menu plays: a trader weighing, the crowd's lantern, and a
//   customer at each stall. The other buildings' insides and their small
//   looping scenes come from InteriorArt; so do the panel's oak frame
//   ("Rahmen"), its chain and the paper of its cover, and the bars round
//   the tavern's and church's scenes (31013, 31014).
// - "scripts/BuildingParchment.ini": texture list 32000 of the building
//   windows (the unit symbols their tables draw, the ledger sheet that
//   the market hall's and the office's tables are written on, and the box
//   set behind an amount the player types).
// - "scripts/sidemenu.ini": the heading font of the building menus.
#include "DataGen.h"
#include "Image.h"
#include "InteriorArt.h"
#include "StatisticsMenuArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;

constexpr int kW = 425;
constexpr int kH = 510;
constexpr int kSets = 12;
constexpr int kMarketHallSet = 5;
constexpr int kFirstPictureId = 36000;
constexpr int kMarketAnimId = 36100;
constexpr int kFrameId = 36020;
constexpr int kChainId = 36021;
constexpr int kPaperId = 36022;
constexpr int kLevelBarsId = 31013;
constexpr int kSideBarsId = 31014;
// The looping scenes of set s start at this id plus 10 s.
constexpr int kRoomLoopId = 36200;
constexpr int kHeadingFont = 2;
// The ledger sheet of the building windows' tables, in list 32000.
constexpr int kLedgerId = 32060;
constexpr const char* kLedgerFile = "textures/buildings/ledger.png";
// The box the building windows set behind an amount the player types: a
// little larger than the amount field (100 x 24), pressed into the paper.
constexpr int kAmountBoxId = 32061;
constexpr const char* kAmountBoxFile = "textures/buildings/amountbox.png";
constexpr int kAmountBoxW = 112, kAmountBoxH = 34;

std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// Rough stone: warm grey blocks in courses, each a little lighter or darker.
void StoneWall(Image& img, int x0, int y0, int w, int h, Rgba base, uint32_t seed) {
    img.Fill(x0, y0, w, h, base);
    const int course = 18;
    for (int y = y0; y < y0 + h; y += course) {
        const int row = (y - y0) / course;
        const int offset = (row & 1) ? 17 : 0;
        for (int x = x0 - offset; x < x0 + w; x += 34) {
            const float k = 0.88f + 0.2f * static_cast<float>(datagen::Hash(x, y, seed) % 100) / 100.0f;
            const int bx = std::max(x, x0), bw = std::min(x + 33, x0 + w) - bx;
            if (bw > 0) img.Fill(bx, y, bw, std::min(course - 1, y0 + h - y), datagen::Scale(base, k));
        }
    }
    img.Noise(x0, y0, w, h, 0.06f, 3, seed + 1);
}

// The hall's vaults: two pointed arches on pillars, dark behind.
void Vaults(Image& img) {
    StoneWall(img, 0, 0, kW, 330, Rgba{150, 136, 116, 255}, 501);
    for (int i = 0; i < 2; ++i) {
        const float cx = 110.0f + 205.0f * static_cast<float>(i);
        std::vector<std::pair<float, float>> arch;
        for (int k = 0; k <= 16; ++k) {
            const float t = static_cast<float>(k) / 16.0f;
            const float a = 3.14159f * t;
            arch.push_back({cx - 80.0f * std::cos(a), 170.0f - 120.0f * std::sin(a) - 30.0f * std::sin(a) * std::sin(a)});
        }
        arch.push_back({cx + 80.0f, 330.0f});
        arch.push_back({cx - 80.0f, 330.0f});
        img.Polygon(arch, Rgba{52, 40, 32, 255});
        // Light falls in through a high window.
        img.Polygon({{cx - 14.0f, 70.0f}, {cx + 14.0f, 70.0f}, {cx + 14.0f, 130.0f}, {cx - 14.0f, 130.0f}},
                    Rgba{230, 214, 160, 255});
        img.Line(cx, 70.0f, cx, 130.0f, 2.0f, Rgba{70, 50, 30, 255});
    }
    // Pillars between and beside the arches.
    for (float px : {16.0f, 212.0f, 408.0f}) {
        img.Fill(static_cast<int>(px) - 14, 40, 28, 290, Rgba{170, 154, 130, 255});
        img.Bevel(static_cast<int>(px) - 14, 40, 28, 290, 3, 0.25f, 0.35f);
    }
    // The ribs of the vault above.
    for (int i = 0; i < 3; ++i) {
        const float x = 16.0f + 196.0f * static_cast<float>(i);
        img.Line(x, 40.0f, x + 98.0f, 0.0f, 6.0f, Rgba{120, 106, 90, 255});
        if (i > 0) img.Line(x, 40.0f, x - 98.0f, 0.0f, 6.0f, Rgba{120, 106, 90, 255});
    }
}

// Flagstones in perspective.
void Floor(Image& img, int top, Rgba base, uint32_t seed) {
    img.VerticalGradient(0, top, kW, kH - top, datagen::Scale(base, 0.75f), base);
    for (int y = top; y < kH; y += 14 + (y - top) / 6) img.Fill(0, y, kW, 1, datagen::Scale(base, 0.6f));
    for (int k = -8; k <= 8; ++k) {
        const float x0 = kW / 2.0f + k * 30.0f;
        img.Line(x0, static_cast<float>(top), kW / 2.0f + k * 70.0f, static_cast<float>(kH), 1.0f,
                 datagen::Scale(base, 0.6f));
    }
    img.Noise(0, top, kW, kH - top, 0.05f, 4, seed);
}

// A market stall: a trestle table under a striped canopy.
void Stall(Image& img, int x, int y, int w, Rgba stripe) {
    for (int s = 0; s < w; s += 16)
        img.Fill(x + s, y, std::min(8, w - s), 22, stripe);
    for (int s = 8; s < w; s += 16) img.Fill(x + s, y, std::min(8, w - s), 22, Rgba{236, 226, 200, 255});
    img.Polygon({{static_cast<float>(x), y + 22.0f}, {static_cast<float>(x + w), y + 22.0f},
                 {x + w - 4.0f, y + 30.0f}, {x + 4.0f, y + 30.0f}},
                datagen::Scale(stripe, 0.7f));
    img.Fill(x + 4, y + 22, 5, 80, Rgba{90, 58, 30, 255});
    img.Fill(x + w - 9, y + 22, 5, 80, Rgba{90, 58, 30, 255});
    img.Fill(x, y + 70, w, 10, Rgba{124, 82, 44, 255});
    img.Bevel(x, y + 70, w, 10, 2, 0.3f, 0.4f);
    img.Fill(x + 6, y + 80, 6, 30, Rgba{80, 52, 28, 255});
    img.Fill(x + w - 12, y + 80, 6, 30, Rgba{80, 52, 28, 255});
}

void Sack(Image& img, float x, float y, float size, Rgba cloth) {
    img.Polygon({{x - size, y}, {x - size * 0.8f, y - size * 1.4f}, {x - size * 0.3f, y - size * 1.7f},
                 {x + size * 0.3f, y - size * 1.7f}, {x + size * 0.8f, y - size * 1.4f}, {x + size, y}},
                cloth);
    img.Line(x - size * 0.35f, y - size * 1.6f, x + size * 0.35f, y - size * 1.6f, 2.0f, datagen::Scale(cloth, 0.55f));
    img.Disc(x, y - size * 1.85f, size * 0.25f, datagen::Scale(cloth, 0.8f));
}

Image MarketHall() {
    Image img(kW, kH, Rgba{40, 30, 24, 255});
    Vaults(img);
    Floor(img, 330, Rgba{150, 128, 100, 255}, 502);
    Stall(img, 30, 250, 150, Rgba{160, 40, 36, 255});
    Stall(img, 245, 250, 150, Rgba{40, 80, 140, 255});
    // Wares on the tables: cloth bolts, apples, jugs.
    for (int i = 0; i < 5; ++i) img.Fill(40 + i * 26, 306, 22, 14, i & 1 ? Rgba{200, 170, 90, 255} : Rgba{110, 60, 120, 255});
    for (int i = 0; i < 8; ++i) img.Disc(262.0f + i * 16.0f, 312.0f, 6.0f, i & 1 ? Rgba{190, 40, 30, 255} : Rgba{210, 170, 40, 255});
    // Sacks of grain and salt along the floor.
    const Rgba burlap{176, 140, 92, 255};
    Sack(img, 60.0f, 470.0f, 26.0f, burlap);
    Sack(img, 112.0f, 478.0f, 30.0f, datagen::Scale(burlap, 0.9f));
    Sack(img, 86.0f, 430.0f, 22.0f, datagen::Scale(burlap, 1.08f));
    Sack(img, 340.0f, 474.0f, 28.0f, Rgba{220, 214, 200, 255});
    Sack(img, 385.0f, 482.0f, 24.0f, burlap);
    // Barrels beside the sacks.
    for (float bx : {170.0f, 290.0f}) {
        img.Fill(static_cast<int>(bx) - 20, 420, 40, 56, Rgba{120, 78, 40, 255});
        for (int hoop : {426, 446, 466}) img.Fill(static_cast<int>(bx) - 20, hoop, 40, 3, Rgba{60, 56, 52, 255});
        img.Bevel(static_cast<int>(bx) - 20, 420, 40, 56, 3, 0.25f, 0.35f);
    }
    datagen::BeamScales(img, 212.0f, 440.0f, 0.0f);
    return img;
}

// The trading office (set 1): a panelled counting room with a high window,
// a clerk's desk with open ledgers and shelves of bound books, and an
// iron-bound strongbox on the floor.
constexpr int kOfficeSet = 1;
Image OfficeInterior() {
    Image img(kW, kH, Rgba{36, 28, 22, 255});
    StoneWall(img, 0, 0, kW, 330, Rgba{130, 110, 80, 255}, 611);
    // Oak panelling to the height of a man.
    img.Fill(0, 210, kW, 120, Rgba{96, 62, 34, 255});
    for (int x = 0; x < kW; x += 53) img.Bevel(x + 2, 214, 49, 112, 3, 0.25f, 0.35f);
    // The window, leaded, with daylight.
    img.Fill(172, 40, 80, 120, Rgba{60, 44, 30, 255});
    img.Fill(178, 46, 68, 108, Rgba{214, 206, 170, 255});
    for (int k = 1; k < 4; ++k) img.Line(178.0f, 46.0f + 27.0f * k, 246.0f, 46.0f + 27.0f * k, 1.5f, Rgba{60, 50, 40, 255});
    img.Line(212.0f, 46.0f, 212.0f, 154.0f, 2.0f, Rgba{60, 50, 40, 255});
    // Shelves of ledgers on the left wall.
    for (int shelf = 0; shelf < 3; ++shelf) {
        const int y = 70 + shelf * 48;
        img.Fill(24, y + 36, 120, 6, Rgba{84, 54, 28, 255});
        for (int b = 0; b < 9; ++b) {
            const Rgba spine = b % 3 == 0 ? Rgba{120, 36, 30, 255} : b % 3 == 1 ? Rgba{50, 70, 44, 255} : Rgba{110, 84, 40, 255};
            img.Fill(28 + b * 12, y + 4 + (b * 7) % 6, 10, 32 - (b * 7) % 6, spine);
        }
    }
    Floor(img, 330, Rgba{120, 96, 70, 255}, 612);
    // The desk with two open ledgers and an inkwell.
    img.Fill(210, 330, 170, 14, Rgba{110, 70, 36, 255});
    img.Bevel(210, 330, 170, 14, 2, 0.3f, 0.4f);
    img.Fill(220, 344, 10, 90, Rgba{80, 50, 26, 255});
    img.Fill(360, 344, 10, 90, Rgba{80, 50, 26, 255});
    for (int book = 0; book < 2; ++book) {
        const int x = 228 + book * 74;
        img.Fill(x, 318, 60, 14, Rgba{240, 228, 196, 255});
        img.Line(x + 30.0f, 318.0f, x + 30.0f, 332.0f, 1.5f, Rgba{120, 90, 60, 255});
        for (int l = 0; l < 3; ++l) img.Fill(x + 4, 321 + l * 3, 22, 1, Rgba{90, 80, 70, 255});
    }
    img.Disc(372.0f, 322.0f, 5.0f, Rgba{30, 30, 40, 255});
    // The strongbox: iron bands and a lock.
    img.Fill(60, 400, 110, 66, Rgba{92, 58, 30, 255});
    img.Bevel(60, 400, 110, 66, 3, 0.25f, 0.4f);
    for (int band : {66, 110, 156}) img.Fill(band, 400, 8, 66, Rgba{70, 70, 74, 255});
    img.Fill(60, 420, 110, 5, Rgba{70, 70, 74, 255});
    img.Fill(108, 430, 14, 16, Rgba{190, 160, 70, 255});
    img.Disc(115.0f, 437.0f, 2.5f, Rgba{30, 24, 20, 255});
    return img;
}

// A ledger's page as large as a building window: a calm, even paper with a
// thin brown rule round it. A window cuts from it a sheet the size of its
// table (the corners and edges from this page's own), so that the rows lie
// on one ground whatever room shows under the window's veil.
Image Ledger() {
    Image img(kW, kH, Rgba{238, 228, 198, 255});
    img.Noise(0, 0, kW, kH, 0.015f, 3, 733);
    const Rgba rule{120, 88, 56, 255};
    img.Fill(0, 0, kW, 2, rule);
    img.Fill(0, kH - 2, kW, 2, rule);
    img.Fill(0, 0, 2, kH, rule);
    img.Fill(kW - 2, 0, 2, kH, rule);
    return img;
}

// A recess in the paper with an oak rim, lit from the top left, its inside
// a shade darker than the sheet so the typed figures stand out.
Image AmountBox() {
    Image img(kAmountBoxW, kAmountBoxH, Rgba{0, 0, 0, 0});
    const Rgba oak{118, 80, 44, 255};
    img.Fill(0, 0, kAmountBoxW, kAmountBoxH, oak);
    img.Noise(0, 0, kAmountBoxW, kAmountBoxH, 0.08f, 2, 911);
    img.Bevel(0, 0, kAmountBoxW, kAmountBoxH, 3, 1.3f, 0.6f);
    img.Fill(4, 4, kAmountBoxW - 8, kAmountBoxH - 8, Rgba{214, 196, 156, 255});
    img.Noise(4, 4, kAmountBoxW - 8, kAmountBoxH - 8, 0.03f, 3, 912);
    // The recess: shadow along the inner top and left edges.
    img.Fill(4, 4, kAmountBoxW - 8, 2, Rgba{150, 124, 88, 255});
    img.Fill(4, 4, 2, kAmountBoxH - 8, Rgba{150, 124, 88, 255});
    return img;
}

// The market hall's small scenes, each a strip of frames side by side.
struct Scene {
    int x, y, w, h, frames, ms;
};
constexpr Scene kMarketScenes[4] = {
    {160, 360, 104, 90, 3, 1500},  // 0: the scales swing while a trader weighs
    {104, 62, 12, 20, 2, 600},     // 1: the lantern's flame under the left vault
    {60, 200, 40, 60, 2, 2000},    // 2: a customer at the left stall
    {330, 200, 40, 60, 2, 2000},   // 3: a customer at the right stall
};

Image SceneFrames(int scene) {
    const Scene& s = kMarketScenes[scene];
    Image strip(s.w * s.frames, s.h);
    for (int f = 0; f < s.frames; ++f) {
        Image frame(s.w, s.h);
        switch (scene) {
        case 0: {
            const float tilt = (f - 1) * 6.0f;
            Image big(kW, kH);
            datagen::BeamScales(big, 212.0f, 440.0f, tilt);
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) frame.Set(x, y, big.Get(s.x + x, s.y + y));
            break;
        }
        case 1:
            frame.Fill(4, 12, 4, 8, Rgba{60, 50, 40, 255});
            frame.Disc(6.0f, f ? 8.0f : 9.0f, f ? 4.5f : 3.5f, Rgba{255, 200, 80, 230});
            frame.Disc(6.0f, f ? 8.0f : 9.0f, 2.0f, Rgba{255, 250, 200, 255});
            break;
        default: {
            // A figure in a hood; in the second frame he reaches out.
            const Rgba coat = scene == 2 ? Rgba{70, 90, 60, 255} : Rgba{110, 60, 50, 255};
            frame.Disc(20.0f, 12.0f, 8.0f, Rgba{220, 180, 140, 255});
            frame.Polygon({{8.0f, 60.0f}, {12.0f, 22.0f}, {28.0f, 22.0f}, {32.0f, 60.0f}}, coat);
            frame.Disc(20.0f, 9.0f, 9.0f, datagen::Scale(coat, 0.8f));
            frame.Disc(20.0f, 13.0f, 5.0f, Rgba{220, 180, 140, 255});
            if (f) frame.Line(26.0f, 30.0f, 38.0f, 40.0f, 4.0f, coat);
            break;
        }
        }
        strip.Draw(frame, f * s.w, 0);
    }
    return strip;
}

bool GenerateBuildingArt(datagen::DataGenContext& ctx) {
    bool ok = true;
    char name[64];
    std::string ids;
    std::string textures;
    for (int set = 0; set < kSets && ok; ++set) {
        std::snprintf(name, sizeof name, "textures/interiors/set%02d.png", set);
        ok = datagen::WritePng(ctx, name, set == kMarketHallSet ? MarketHall()
                                          : set == kOfficeSet   ? OfficeInterior()
                                                                : datagen::InteriorRoom(set));
        ids += (set ? " " : "") + std::to_string(kFirstPictureId + set);
        textures += datagen::TextureSection(kFirstPictureId + set, name, {Rect(0, 0, kW, kH)}, false);
    }
    for (int a = 0; a < 4 && ok; ++a) {
        const Scene& s = kMarketScenes[a];
        std::snprintf(name, sizeof name, "textures/interiors/hall%d.png", a);
        ok = datagen::WritePng(ctx, name, SceneFrames(a));
        std::vector<std::string> frames;
        for (int f = 0; f < s.frames; ++f) frames.push_back(Rect(f * s.w, 0, s.w, s.h));
        ids += " " + std::to_string(kMarketAnimId + a);
        textures += datagen::TextureSection(kMarketAnimId + a, name, frames, true);
    }
    int count = kSets + 4;
    for (int set = 0; set < kSets && ok; ++set) {
        const std::vector<datagen::InteriorLoop> loops = datagen::InteriorLoops(set);
        for (size_t a = 0; a < loops.size() && ok; ++a) {
            const datagen::InteriorLoop& l = loops[a];
            std::snprintf(name, sizeof name, "textures/interiors/set%02dloop%zu.png", set, a);
            ok = datagen::WritePng(ctx, name, datagen::InteriorLoopStrip(set, static_cast<int>(a)));
            std::vector<std::string> frames;
            for (int f = 0; f < l.frames; ++f) frames.push_back(Rect(f * l.w, 0, l.w, l.h));
            const int id = kRoomLoopId + 10 * set + static_cast<int>(a);
            ids += " " + std::to_string(id);
            textures += datagen::TextureSection(id, name, frames, true);
            ++count;
        }
    }
    // The frame, the chain, the cover's paper and the scenes' bars.
    std::vector<std::string> pieces, level, side;
    struct Extra {
        int id;
        const char* file;
        datagen::Image image;
        std::vector<std::string> frames;
        bool alpha;
    };
    std::vector<Extra> extras;
    extras.push_back({kFrameId, "textures/interiors/frame.png", datagen::InteriorFramePieces(pieces), {}, true});
    extras.back().frames = pieces;
    extras.push_back({kChainId, "textures/interiors/chain.png", datagen::InteriorChain(), {Rect(0, 0, 10, 24)}, true});
    extras.push_back({kPaperId, "textures/interiors/paper.png", datagen::InteriorPaper(),
                      {Rect(0, 0, datagen::kInteriorW, datagen::kInteriorH)}, false});
    extras.push_back({kLevelBarsId, "textures/interiors/scenebars.png", datagen::SceneLevelBars(level), {}, false});
    extras.back().frames = level;
    extras.push_back({kSideBarsId, "textures/interiors/sceneside.png", datagen::SceneSideBars(side), {}, false});
    extras.back().frames = side;
    for (const Extra& e : extras) {
        if (!ok) break;
        ok = datagen::WritePng(ctx, e.file, e.image);
        ids += " " + std::to_string(e.id);
        textures += datagen::TextureSection(e.id, e.file, e.frames, e.alpha);
        ++count;
    }
    if (!ok) return false;

    std::string ini = "; The insides of the buildings, one picture set per building.\r\n"
                      "[TEXLIST36000]\r\nCount = " + std::to_string(count) + "\r\nIDs = " + ids +
                      "\r\nFiles = ./scripts/animation.ini\r\n\r\n" + textures;
    ini += "[Animation]\r\nAnims = " + std::to_string(kSets) + "\r\nBackTexID = " + std::to_string(kPaperId) +
           "\r\nKetteTexID = " + std::to_string(kChainId) + "\r\n\r\n[Rahmen]\r\nRahmenID = " + std::to_string(kFrameId) +
           "\r\n\r\n";
    for (int set = 0; set < kSets; ++set) {
        ini += "[Anim" + std::to_string(set) + "]\r\nBGID = " + std::to_string(kFirstPictureId + set) + "\r\n";
        std::vector<datagen::InteriorLoop> loops;
        int firstId = kRoomLoopId + 10 * set;
        if (set == kMarketHallSet) {
            for (const Scene& s : kMarketScenes) loops.push_back({s.x, s.y, s.w, s.h, s.frames, s.ms});
            firstId = kMarketAnimId;
        } else {
            loops = datagen::InteriorLoops(set);
        }
        ini += "Animations = " + std::to_string(loops.size()) + "\r\n";
        for (size_t a = 0; a < loops.size(); ++a) {
            const datagen::InteriorLoop& s = loops[a];
            const std::string k = "Anim" + std::to_string(a);
            ini += k + " = " + std::to_string(firstId + static_cast<int>(a)) + "\r\n" + k + "X = " + std::to_string(s.x) +
                   "\r\n" + k + "Y = " + std::to_string(s.y) + "\r\n" + k + "Time = " + std::to_string(s.ms) + "\r\n" +
                   k + "Frames = " + std::to_string(s.frames) + "\r\n" + k + "SizeX = " + std::to_string(s.w) + "\r\n" +
                   k + "SizeY = " + std::to_string(s.h) + "\r\n";
        }
        ini += "\r\n";
    }
    ctx.AddToFile("scripts/animation.ini", ini);

    // The unit symbols of the tables; the pictures are the interface's.
    // The shipyard art's list 32000 names them with the other building
    // windows' pictures.
    if (!datagen::WritePng(ctx, kLedgerFile, Ledger())) return false;
    if (!datagen::WritePng(ctx, kAmountBoxFile, AmountBox())) return false;
    std::string building = "; The market hall's unit symbols, the tables' ledger sheet and the amount box.\r\n";
    building += datagen::TextureSection(kLedgerId, kLedgerFile, {Rect(0, 0, kW, kH)}, false);
    building += datagen::TextureSection(kAmountBoxId, kAmountBoxFile, {Rect(0, 0, kAmountBoxW, kAmountBoxH)}, false);
    building += datagen::TextureSection(16014, "textures/interface/symbolmoney.png", {Rect(0, 0, 16, 16)}, true);
    building += datagen::TextureSection(16030, "textures/interface/symbolbarrel.png", {Rect(0, 0, 16, 16)}, true);
    building += datagen::TextureSection(16031, "textures/interface/symbolload.png", {Rect(0, 0, 16, 16)}, true);
    // The money lender's window: its action button centred near the foot.
    building += "[Bankparchment]\r\nBestaet2DPos = 124 450 100\r\n\r\n";
    // The bath house's window: its bribe button below the amount field, the
    // field itself (right-aligned sums on a pale ground), and the arsenal's
    // dialog, which reads no keys of its own.
    building += "[Badparchment]\r\nBestaet2DPos = 124 390 100\r\n\r\n";
    building += "[TextBox4]\r\nSize = 100 24\r\nBackground = 0x50FFF8E0\r\nFont = 0\r\nTextColor = 0xFF000000\r\n"
                "TextHLColor = 0xFF000000\r\nHAlign = right\r\nDecoration = 2 2 2 2\r\n\r\n";
    building += "[Arsenalparchment]\r\n\r\n";
    // The cathedral's window: its button below the five food rows.
    building += "[Kircheparchment]\r\nBestaet2DPos = 124 440 100\r\n\r\n";
    ctx.AddToFile("scripts/BuildingParchment.ini", building);
    ctx.AddToFile("scripts/sidemenu.ini",
                  "; The building menus' headings; the statistics menu's buttons and window.\r\n"
                  "[SIDEMENU_STATISTIK]\r\nHeadlFont = " +
                      std::to_string(kHeadingFont) +
                      "\r\nBtnFile = ./scripts/sidemenu.ini\r\nPrmFile = ./scripts/parchment.ini\r\nfirstButtonID = " +
                      std::to_string(statisticsmenu::kFirstButtonId) +
                      "\r\nParchmentID = " + std::to_string(statisticsmenu::kWindowSection) + "\r\n\r\n");
    return true;
}

} // namespace

VELMORA_DATAGEN("building art", 40, GenerateBuildingArt);
