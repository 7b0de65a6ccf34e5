// The game screen's script "scripts/screengame.ini": the screen's own
// section, every key of "Gamescreen0", the twenty buttons, the news icon
// and the chat line's box. The buttons are brass-rimmed oak medallions with
// a mark burnt in (an anchor, sails, a convoy, an hourglass, a quill and so
// on), in four looks each: neutral, lit, pressed and greyed.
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

constexpr Rgba kInk{40, 24, 12, 255};
constexpr Rgba kBrass{196, 152, 70, 255};
constexpr Rgba kBrassLight{246, 214, 138, 255};
constexpr Rgba kOak{112, 70, 38, 255};
constexpr Rgba kSail{238, 226, 196, 255};
constexpr Rgba kSeal{168, 28, 24, 255};
constexpr Rgba kPaper{236, 220, 180, 255};
constexpr Rgba kSand{222, 184, 110, 255};

constexpr int kCell = 32;
constexpr int kButtons = 20;
constexpr int kLooks = 4; // neutral, hover, pressed, disabled
// The screen's texture list and its pictures.
constexpr int kTexList = 1000;
constexpr int kButtonTex = 1000;
constexpr int kNewsTex = 1001;
// After the twelve frame pieces: the ships' condition icon of the ship
// menu's information line.
constexpr int kHealthTex = 1014;
constexpr int kHealthSize = 16;
// ANIM sections: button b's look l is kButtonAnim + 4 b + l; the news icon's.
constexpr int kButtonAnim = 1000;
constexpr int kNewsAnim = 1100;

using Pt = std::pair<float, float>;

void Anchor(Image& img, float x, float y, Rgba c) {
    img.Line(x + 16, y + 7, x + 16, y + 25, 2.2f, c);
    img.Line(x + 11, y + 11, x + 21, y + 11, 2.0f, c);
    img.Disc(x + 16, y + 6, 2.4f, c);
    img.Line(x + 8, y + 20, x + 16, y + 26, 2.0f, c);
    img.Line(x + 24, y + 20, x + 16, y + 26, 2.0f, c);
    img.Polygon({{x + 6, y + 17}, {x + 10, y + 19}, {x + 7.5f, y + 21.5f}}, c);
    img.Polygon({{x + 26, y + 17}, {x + 22, y + 19}, {x + 24.5f, y + 21.5f}}, c);
}

void Ship(Image& img, float x, float y, float scale, Rgba c) {
    auto p = [&](float px, float py) { return Pt{x + px * scale, y + py * scale}; };
    img.Polygon({p(4, 20), p(28, 20), p(24, 26), p(8, 26)}, c);
    img.Line(x + 16 * scale, y + 5 * scale, x + 16 * scale, y + 20 * scale, 1.6f, c);
    img.Polygon({p(17, 6), p(26, 17), p(17, 17)}, kSail);
    img.Polygon({p(15, 8), p(8, 17), p(15, 17)}, kSail);
}

void Hourglass(Image& img, float x, float y, Rgba c) {
    img.Fill(static_cast<int>(x) + 9, static_cast<int>(y) + 5, 14, 3, c);
    img.Fill(static_cast<int>(x) + 9, static_cast<int>(y) + 24, 14, 3, c);
    img.Polygon({{x + 11, y + 8}, {x + 21, y + 8}, {x + 16.5f, y + 16}, {x + 15.5f, y + 16}}, kSand);
    img.Polygon({{x + 16, y + 18}, {x + 21, y + 24}, {x + 11, y + 24}}, kSand);
    img.Line(x + 10.5f, y + 8, x + 16, y + 16, 1.2f, c);
    img.Line(x + 21.5f, y + 8, x + 16, y + 16, 1.2f, c);
    img.Line(x + 10.5f, y + 24, x + 16, y + 16, 1.2f, c);
    img.Line(x + 21.5f, y + 24, x + 16, y + 16, 1.2f, c);
}

void Quill(Image& img, float x, float y, Rgba c) {
    img.Polygon({{x + 24, y + 5}, {x + 27, y + 8}, {x + 14, y + 22}, {x + 11, y + 20}}, kPaper);
    img.Line(x + 25, y + 7, x + 8, y + 26, 1.4f, c);
    img.Disc(x + 8, y + 26, 1.6f, c);
}

void Letter(Image& img, float x, float y) {
    img.Fill(static_cast<int>(x) + 5, static_cast<int>(y) + 9, 22, 15, kPaper);
    img.Line(x + 5, y + 9, x + 16, y + 17, 1.0f, kInk);
    img.Line(x + 27, y + 9, x + 16, y + 17, 1.0f, kInk);
    img.Disc(x + 16, y + 18, 3.2f, kSeal);
}

// The mark burnt into button `b`.
void Mark(Image& img, int b, float x, float y, Rgba c) {
    switch (b) {
    case 0: Anchor(img, x, y, c); break;     // ships in port
    case 1: Ship(img, x, y, 1.0f, c); break; // ships at sea
    case 2:
        Anchor(img, x - 5, y, c);
        Ship(img, x + 8, y + 6, 0.6f, c);
        break; // convoys in port
    case 3:
        Ship(img, x - 5, y, 0.7f, c);
        Ship(img, x + 7, y + 6, 0.7f, c);
        break;                              // convoys at sea
    case 4: Hourglass(img, x, y, c); break; // fast forward
    case 5:                                 // options: a wheel
        img.Disc(x + 16, y + 16, 9, c);
        img.Disc(x + 16, y + 16, 5, kOak);
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398f;
            img.Line(x + 16, y + 16, x + 16 + 12 * std::cos(a), y + 16 + 12 * std::sin(a), 2.0f, c);
        }
        break;
    case 6:
        img.Disc(x + 12, y + 12, 4, c);
        img.Disc(x + 21, y + 14, 4, c);
        img.Fill(static_cast<int>(x) + 7, static_cast<int>(y) + 18, 19, 7, c);
        break;
    case 7: Quill(img, x, y, c); break; // messages
    case 8:                             // build: a hammer
        img.Line(x + 9, y + 25, x + 20, y + 12, 2.4f, c);
        img.Polygon({{x + 15, y + 7}, {x + 26, y + 12}, {x + 23, y + 17}, {x + 13, y + 11}}, c);
        break;
    case 9:
        img.Line(x + 7, y + 16, x + 25, y + 16, 2.4f, c);
        img.Polygon({{x + 5, y + 16}, {x + 13, y + 9}, {x + 13, y + 23}}, c);
        break;
    case 10:
        Ship(img, x, y, 1.0f, c);
        img.Fill(static_cast<int>(x) + 4, static_cast<int>(y) + 27, 24, 2, kBrassLight);
        break;
    case 11:
        for (int k = 0; k < 4; ++k) img.Fill(static_cast<int>(x) + 8, static_cast<int>(y) + 8 + 5 * k, 16, 2, c);
        break;
    case 12:
        for (int k = 0; k < 3; ++k) img.Disc(x + 9 + 7 * k, y + 14, 3, c);
        img.Fill(static_cast<int>(x) + 6, static_cast<int>(y) + 18, 21, 7, c);
        break;
    case 13:
        img.Polygon({{x + 7, y + 16}, {x + 16, y + 7}, {x + 25, y + 16}, {x + 23, y + 26}, {x + 9, y + 26}}, c);
        break;
    case 14:
        for (int k = 0; k < 3; ++k) Ship(img, x - 8 + 8 * k, y + 4, 0.55f, c);
        break;
    case 15:
        img.Line(x + 8, y + 24, x + 24, y + 8, 2.0f, c);
        img.Line(x + 8, y + 8, x + 24, y + 24, 2.0f, c);
        break; // capture
    case 16:
        img.Disc(x + 16, y + 18, 8, c);
        img.Disc(x + 16, y + 18, 4, kBrassLight);
        break; // plunder
    case 17:
        img.Polygon({{x + 6, y + 10}, {x + 18, y + 16}, {x + 6, y + 22}}, c);
        img.Polygon({{x + 15, y + 10}, {x + 27, y + 16}, {x + 15, y + 22}}, c);
        break;
    case 18:
        img.Line(x + 12, y + 6, x + 12, y + 27, 1.8f, c);
        img.Fill(static_cast<int>(x) + 13, static_cast<int>(y) + 7, 12, 9, kSail);
        break; // surrender
    default:
        img.Line(x + 9, y + 9, x + 23, y + 23, 2.6f, c);
        img.Line(x + 23, y + 9, x + 9, y + 23, 2.6f, c);
        break;
    }
}

Image MakeButtons() {
    Image img(kCell * kButtons, kCell * kLooks);
    for (int b = 0; b < kButtons; ++b)
        for (int look = 0; look < kLooks; ++look) {
            const int x = b * kCell, y = look * kCell;
            const float cx = static_cast<float>(x) + 16, cy = static_cast<float>(y) + 16;
            const bool grey = look == 3;
            const float light = look == 1 ? 1.2f : look == 2 ? 0.8f : 1.0f;
            img.Disc(cx, cy, 15.5f, grey ? Rgba{120, 120, 120, 255} : datagen::Scale(kBrass, light));
            img.Disc(cx - 0.6f, cy - 0.6f, 13.0f, grey ? Rgba{150, 150, 150, 255} : kBrassLight);
            img.Disc(cx, cy, 12.5f, grey ? Rgba{96, 96, 96, 255} : datagen::Scale(kOak, light));
            img.Noise(x + 4, y + 4, 24, 24, 0.10f, 3, static_cast<uint32_t>(40 + b));
            const float shift = look == 2 ? 1.0f : 0.0f;
            Mark(img, b, static_cast<float>(x) + shift, static_cast<float>(y) + shift,
                 grey ? Rgba{60, 60, 60, 255} : kInk);
        }
    return img;
}

// The news icon: a sealed letter that glows and fades (two frames).
Image MakeNewsIcon() {
    Image img(kCell * 2, kCell);
    for (int f = 0; f < 2; ++f) {
        const float x = static_cast<float>(f * kCell);
        img.Disc(x + 16, 16, 15.5f, f == 0 ? kBrassLight : kBrass);
        Letter(img, x, 0);
    }
    return img;
}

// A ship's condition: a red cross on a white round plate.
Image MakeHealthIcon() {
    Image img(kHealthSize, kHealthSize);
    const float c = kHealthSize / 2.0f;
    img.Disc(c, c, c - 0.5f, kBrass);
    img.Disc(c, c, c - 2.0f, Rgba{244, 238, 224, 255});
    img.Fill(kHealthSize / 2 - 2, 3, 4, kHealthSize - 6, Rgba{178, 34, 30, 255});
    img.Fill(3, kHealthSize / 2 - 2, kHealthSize - 6, 4, Rgba{178, 34, 30, 255});
    return img;
}

std::string Anim(int section, int texture, int frame, int frames) {
    std::string s = "[ANIM" + std::to_string(section) + "]\r\nCount = " + std::to_string(frames) + "\r\n";
    for (int i = 0; i < frames; ++i)
        s += "FrameCount" + std::to_string(i) + " = 1\r\nFrame" + std::to_string(i) + " = " + std::to_string(texture) +
             " " + std::to_string(frame + i) + " 0 0 0 32 32 0\r\n";
    // One key less than frames, as the pointer's hourglass has; a still
    // picture has one key.
    const int keys = frames > 1 ? frames - 1 : 1;
    std::string times;
    for (int i = 1; i <= keys; ++i) times += " " + std::to_string(frames > 1 ? i * 400 : 1000);
    return s + "TimerCount = 1\r\nTimers = ./scripts/screengame.ini\r\nTimerIDs = " + std::to_string(section) +
           "\r\n\r\n[TIMER" + std::to_string(section) + "]\r\nCount = " + std::to_string(keys) + "\r\nTimes =" + times +
           "\r\n\r\n";
}

// The keys of the screen's section that name a button section: Button1 to
// Button20 in button order.
constexpr const char* kButtonKeys[kButtons] = {"SchiffeAnkerBtn", "SchiffeSeeBtn", "KonvoiAnkerBtn", "KonvoiSeeBtn",
                                               "VorlaufBtn",      "OptionenBtn",   "NSpielerBtn",    "NachrichtenBtn",
                                               "BauBtn",          "TownQuitBtn",   "SeeTownBtn",     "ShipListBtn",
                                               "EinwohnerAnimID", "HausAnimID",    "SelectAllBtnID", "KapernBtnID",
                                               "PluendernBtnID",  "FliehenBtnID",  "AufgebenBtnID",  "BeendenBtnID"};

bool GenerateGameScreenArt(datagen::DataGenContext& ctx) {
    if (!WritePng(ctx, "textures/interface/gamebuttons.png", MakeButtons()) ||
        !WritePng(ctx, "textures/interface/newsicon.png", MakeNewsIcon()) ||
        !WritePng(ctx, "textures/interface/healthicon.png", MakeHealthIcon()))
        return false;

    std::string ini = "; The game screen.\r\n[SCREEN0]\r\nSize = 800 600\r\nTTFont = 1\r\n\r\n";
    // The buttons, the news icon and the twelve frame pieces (their
    // pictures come with the frame's art).
    std::string ids = std::to_string(kButtonTex) + " " + std::to_string(kNewsTex);
    for (int t = 0; t < 12; ++t) ids += " " + std::to_string(kNewsTex + 1 + t);
    ids += " " + std::to_string(kHealthTex);
    ini += "[TEXLIST" + std::to_string(kTexList) + "]\r\nCount = 15\r\nIDs = " + ids +
           "\r\nFiles = ./scripts/screengame.ini\r\n\r\n";
    std::vector<std::string> frames;
    for (int b = 0; b < kButtons; ++b)
        for (int look = 0; look < kLooks; ++look)
            frames.push_back(std::to_string(b * kCell) + " " + std::to_string(look * kCell) + " 32 32");
    ini += TextureSection(kButtonTex, "textures/interface/gamebuttons.png", frames, true);
    ini += TextureSection(kNewsTex, "textures/interface/newsicon.png", {"0 0 32 32", "32 0 32 32"}, true);
    ini += TextureSection(kHealthTex, "textures/interface/healthicon.png",
                          {"0 0 " + std::to_string(kHealthSize) + " " + std::to_string(kHealthSize)}, true);

    ini += "[Gamescreen0]\r\n";
    // The citizen and crew parchments' close button, from their top right.
    ini += "Close2DOffs = -34 6 0\r\nTopBarYSpacing = 6\r\nMoneyUpdateMS = 10\r\nTopFontID = 1\r\n"
           "NewsDurationMS = 15000\r\nNewsAnimID = " +
           std::to_string(kNewsAnim) + "\r\n";
    // The frame pieces and the map frame have sections of their own.
    int piece = 1200;
    for (const char* key :
         {"ObenLinks800Anim", "ObenLinks1024Anim", "ObenLinks1280Anim", "ObenRechtsAnim", "VertikalRechtsBalkenAnim",
          "HorizontalRechtsBalkenAnim", "RechtsUnten1024Anim", "RechtsUnten1280Anim", "LinkerRandKarte",
          "RechterRandKarte", "ObererRandKarte", "UntererRandKarte"})
        ini += std::string(key) + " = " + std::to_string(piece++) + "\r\n";
    // The fleet list's ship icons come with the fleet list's own pictures;
    // the condition icon, which the ship menu shows too, is here already.
    for (const char* key : {"OrlogTexID", "KonvoiTexID", "PirateTexID", "AngebotenTexID", "GildeTexID", "AusbauTexID",
                            "HealthTexID", "Auslieg_BlockTexID"})
        ini += std::string(key) + " = " + (std::string(key) == "HealthTexID" ? std::to_string(kHealthTex) : "0") +
               "\r\n";
    for (int b = 0; b < kButtons; ++b) ini += std::string(kButtonKeys[b]) + " = " + std::to_string(b + 1) + "\r\n";
    ini += "\r\n";

    // The game screen lays its buttons out for the size in force; a place
    // given here would be added to the laid-out one and push them off it.
    // Each button names its tooltip in the program's text table; 0 where the
    // game screen words it itself, and for the citizens' and houses' pictures
    // beside the town's numbers, which the numbers explain.
    static constexpr int kToolTips[kButtons] = {20004, 20005, 20006, 20007, 20001, 20000, 20003,
                                                20008, 20002, 0,     0,     20027, 0,     0,
                                                20048, 20049, 20050, 20051, 20052, 0};
    for (int b = 0; b < kButtons; ++b) {
        const int anim = kButtonAnim + 4 * b;
        const bool check = b >= 15 && b <= 18;
        ini += "[Button" + std::to_string(b + 1) + "]\r\nSize = 32 32\r\nPos = 0 0\r\nNeutral = " + std::to_string(anim) +
               "\r\nNFile = ./scripts/screengame.ini\r\nHover = " + std::to_string(anim + 1) +
               "\r\nHFile = ./scripts/screengame.ini\r\nPressed = " + std::to_string(anim + 2) +
               "\r\nPFile = ./scripts/screengame.ini\r\nDisable = " + std::to_string(anim + 3) +
               "\r\nDFile = ./scripts/screengame.ini\r\n" + (check ? "Type = check\r\n" : "") +
               (kToolTips[b] ? "ToolTip = " + std::to_string(kToolTips[b]) + "\r\n" : std::string()) + "\r\n";
        for (int look = 0; look < kLooks; ++look) ini += Anim(anim + look, kButtonTex, 4 * b + look, 1);
    }
    ini += Anim(kNewsAnim, kNewsTex, 0, 2);
    // The chat line's box: a dark oak bar along the bottom of the town view
    // with a shadow line above and left, parchment-coloured writing in the
    // small font and a brass caret. The game lays it out itself.
    ini += "[TextBox0]\r\nSize = 560 18\r\nPos = 0 0\r\nDecoration = 2 2 4 4\r\nBackground = 0xF03A2414\r\n"
           "TextColor = 0xFFEEDCB0\r\nTextHLColor = 0xFFFFF2C8\r\nFont = 0\r\nHAlign = left\r\nVAlign = vcenter\r\n"
           "CursorCol = 0xFFD8A548\r\nCursorSize = 2 -1\r\n\r\n";
    ctx.AddToFile("scripts/screengame.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("gamescreen-art", 20, GenerateGameScreenArt);
