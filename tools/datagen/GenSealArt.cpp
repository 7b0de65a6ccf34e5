// The text parchment's pictures and settings, the game's shared buttons and
// the front end's message box:
// - "scripts/parchment.ini": section "Parchment0", the red wax seal, the 40
//   towns' seals (a ship, a key or a tower on a shield in the town's
//   colours, pressed in wax) and the decorated initials (a capital on a
//   coloured ground with vine work, one picture a letter);
// - "scripts/buttons.ini": the five text buttons (light pewter plaques for
//   captions of five widths) and the close button (a wax disc with a cross);
// - "scripts/options.ini": the message box's panel (animation 49, a wide
//   parchment darkened with age, framed in oak) and its button (button 4),
//   in the screen's own texture list.
#include "DataGen.h"
#include "Image.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using datagen::Hash;
using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr float kPi = 3.14159265f;
constexpr const char* kSerifBold = "/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Bold.otf";
constexpr const char* kButtonScript = "./scripts/buttons.ini";
constexpr const char* kOptionsScript = "./scripts/options.ini";

// Resource ids in the parchment texture list (which the game screen loads
// when a game starts), and in the message box's own list.
constexpr int kWaxId = 16100;
constexpr int kTextButtonsId = 16110;
constexpr int kCloseButtonId = 16111;
constexpr int kTownWaxBase = 16200;
constexpr int kTownSeals = 40;
constexpr int kPanelId = 4900;
constexpr int kBoxButtonId = 4901;

constexpr int kSeal = 48;
// Text buttons for captions up to 16, 32, 48 and 96 pixels, and wider.
constexpr std::array<int, 5> kButtonWidths = {32, 48, 64, 112, 176};
constexpr int kButtonHeight = 24;
constexpr int kCloseSize = 24;
constexpr int kLooks = 3;  // neutral, hover, pressed
constexpr int kPanelWidth = 460;
constexpr int kPanelHeight = 180;
constexpr int kBoxButtonWidth = 120;
constexpr int kBoxButtonHeight = 32;
constexpr int kBoxCaptionInset = 6;
constexpr int kInitial = 40;

constexpr Rgba kWax{168, 26, 22, 255};
constexpr Rgba kWaxDark{92, 10, 10, 255};
constexpr Rgba kGold{214, 172, 84, 255};
constexpr Rgba kGoldLight{250, 226, 150, 255};
constexpr Rgba kOak{122, 80, 42, 255};
constexpr Rgba kOakDark{66, 40, 20, 255};
// The text buttons' face: light pewter, so that the dark captions the
// windows give their buttons (black, and deep blue when lit or chosen)
// read on every look, and a button stands apart from the paper under it.
constexpr Rgba kPewter{206, 212, 214, 255};
constexpr Rgba kSepia{74, 50, 30, 255};
constexpr Rgba kSepiaLight{120, 86, 52, 255};
constexpr Rgba kVine{64, 118, 52, 255};

// The towns' colours: the tinctures of their arms, a field and a charge.
constexpr std::array<Rgba, 6> kTinctures = {Rgba{176, 30, 36, 255}, Rgba{36, 72, 150, 255},  Rgba{36, 112, 60, 255},
                                            Rgba{40, 36, 40, 255},  Rgba{112, 40, 110, 255}, Rgba{180, 90, 30, 255}};
constexpr Rgba kOr{226, 184, 70, 255};
constexpr Rgba kArgent{232, 230, 220, 255};

std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// --- Wax ----------------------------------------------------------------------

// A pressed wax disc at (ox, oy): an uneven outline, a raised rim lit from
// the upper left, a sunken face where the seal was pressed.
void WaxDisc(Image& img, int ox, int oy, int size, Rgba wax, uint32_t seed) {
    const float c = static_cast<float>(size) / 2.0f, r = c - 1.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) + 0.5f - c, dy = static_cast<float>(y) + 0.5f - c;
            const float angle = std::atan2(dy, dx);
            const float edge = r - 2.0f * datagen::ValueNoise(angle * 2.2f + 7, 0.5f, seed);
            const float d = std::hypot(dx, dy);
            if (d > edge) continue;
            const float rimInner = edge * 0.74f;
            // Light from the upper left on the rim's slopes.
            const float lit = -(dx + dy) / (d + 0.001f) * 0.5f;
            float shade = 1.0f;
            if (d > rimInner) {
                const float t = (d - rimInner) / (edge - rimInner);  // 0 inner foot, 1 outer foot
                shade = 1.0f + 0.45f * lit * std::sin(kPi * t) * (t < 0.5f ? -1.0f : 1.0f) + 0.15f * std::sin(kPi * t);
            } else {
                shade = 0.82f - 0.1f * lit * (d / rimInner);
            }
            Rgba col = Scale(Mix(wax, kWaxDark, 0.3f * datagen::ValueNoise(x / 3.0f, y / 3.0f, seed + 1)), shade);
            col.a = static_cast<uint8_t>(255.0f * std::clamp(edge - d, 0.0f, 1.0f));
            img.Set(ox + x, oy + y, col);
        }
}

Image WaxSeal() {
    Image img(kSeal, kSeal);
    WaxDisc(img, 0, 0, kSeal, kWax, 900);
    // A drop of wax run out beside the disc.
    img.Disc(kSeal - 7.0f, kSeal - 9.0f, 2.6f, Scale(kWax, 0.9f));
    return img;
}

// --- Town seals -------------------------------------------------------------

void Shield(Image& img, float ox, float oy, float w, float h, Rgba field) {
    img.Polygon({{ox, oy}, {ox + w, oy}, {ox + w, oy + h * 0.55f}, {ox + w / 2, oy + h}, {ox, oy + h * 0.55f}}, field);
}

void Ship(Image& img, float cx, float cy, Rgba c) {
    img.Polygon({{cx - 9, cy + 2}, {cx + 9, cy + 2}, {cx + 6, cy + 7}, {cx - 6, cy + 7}}, c);
    img.Line(cx, cy + 2, cx, cy - 10, 1.2f, c);
    img.Polygon({{cx + 0.8f, cy - 9}, {cx + 7, cy - 5}, {cx + 0.8f, cy - 1}}, c);
}

void Key(Image& img, float cx, float cy, Rgba c, Rgba field) {
    img.Disc(cx, cy - 6, 4.2f, c);
    img.Disc(cx, cy - 6, 2.0f, field);
    img.Line(cx, cy - 2, cx, cy + 9, 1.8f, c);
    img.Fill(static_cast<int>(cx), static_cast<int>(cy + 5), 4, 2, c);
    img.Fill(static_cast<int>(cx), static_cast<int>(cy + 8), 3, 2, c);
}

void Tower(Image& img, float cx, float cy, Rgba c, Rgba field) {
    const int x = static_cast<int>(cx) - 6, y = static_cast<int>(cy) - 6;
    img.Fill(x, y, 12, 15, c);
    for (int k = 0; k < 3; ++k) img.Fill(x + k * 5 - 1, y - 3, 3, 3, c);
    img.Fill(x + 4, y + 9, 4, 6, field);
    img.Fill(x + 5, y + 3, 2, 3, field);
}

Image TownSeals() {
    Image img(kTownSeals * kSeal, kSeal);
    for (int t = 0; t < kTownSeals; ++t) {
        const int ox = t * kSeal;
        const auto u = static_cast<uint32_t>(t);
        const Rgba field = kTinctures[Hash(t, 0, 910) % kTinctures.size()];
        const Rgba charge = (Hash(t, 1, 910) & 1) ? kOr : kArgent;
        // The wax takes the town's field colour, darkened.
        WaxDisc(img, ox, 0, kSeal, Mix(field, kWaxDark, 0.35f), 920 + u);
        const float sx = static_cast<float>(ox) + 12, sy = 10;
        Shield(img, sx - 1, sy - 1, 26, 30, kGold);
        Shield(img, sx, sy, 24, 28, field);
        const float cx = static_cast<float>(ox) + kSeal / 2.0f, cy = 22;
        switch (t % 3) {
        case 0: Ship(img, cx, cy, charge); break;
        case 1: Key(img, cx, cy, charge, field); break;
        default: Tower(img, cx, cy, charge, field); break;
        }
    }
    return img;
}

// --- Decorated initials --------------------------------------------------------

// A capital in gold on a coloured square, framed, with a vine winding round.
Image Initial(FT_Face face, char letter, uint32_t seed) {
    Image img(kInitial, kInitial);
    const Rgba ground = kTinctures[seed % 3];
    img.Fill(0, 0, kInitial, kInitial, kGold);
    img.Fill(2, 2, kInitial - 4, kInitial - 4, ground);
    img.Noise(2, 2, kInitial - 4, kInitial - 4, 0.08f, 4, 930 + seed);
    // The vine: a wave along the border with small leaves.
    for (int i = 0; i < 64; ++i) {
        const float t = static_cast<float>(i) / 64.0f;
        const float x = 4 + t * (kInitial - 8), y = 6 + 2.5f * std::sin(t * 4 * kPi);
        img.Disc(x, y, 0.8f, kVine);
        img.Disc(x, kInitial - y, 0.8f, kVine);
        if (i % 8 == 4) {
            img.Disc(x, y + 2.5f, 1.6f, Scale(kVine, 1.2f));
            img.Disc(x, kInitial - y - 2.5f, 1.6f, Scale(kVine, 1.2f));
        }
    }
    if (FT_Load_Char(face, static_cast<FT_ULong>(letter), FT_LOAD_RENDER) == 0) {
        const FT_GlyphSlot g = face->glyph;
        const FT_Bitmap& b = g->bitmap;
        const int left = (kInitial - static_cast<int>(b.width)) / 2, top = (kInitial - static_cast<int>(b.rows)) / 2;
        for (unsigned row = 0; row < b.rows; ++row)
            for (unsigned col = 0; col < b.width; ++col) {
                const float cover = b.buffer[row * static_cast<unsigned>(b.pitch) + col] / 255.0f;
                if (cover <= 0) continue;
                const int x = left + static_cast<int>(col), y = top + static_cast<int>(row);
                img.Blend(x + 1, y + 1, Rgba{20, 10, 5, 200}, cover);
                img.Blend(x, y, Mix(kGoldLight, kGold, static_cast<float>(row) / static_cast<float>(b.rows)), cover);
            }
    }
    return img;
}

// --- Buttons --------------------------------------------------------------------

// A leather plaque with a gilded border; the hover look is lighter, the
// pressed one darker and sunk. `lit` and `sunk` are the brightness of
// those looks.
void Plaque(Image& img, int ox, int oy, int w, int h, Rgba leather, int look, uint32_t seed, float lit = 1.25f,
            float sunk = 0.8f) {
    const float k = look == 1 ? lit : look == 2 ? sunk : 1.0f;
    img.Fill(ox, oy, w, h, Scale(kGold, k));
    img.Fill(ox + 2, oy + 2, w - 4, h - 4, Scale(leather, k));
    img.Noise(ox + 2, oy + 2, w - 4, h - 4, 0.1f, 3, seed);
    img.Bevel(ox + 2, oy + 2, w - 4, h - 4, 2, look == 2 ? 0.7f : 1.3f, look == 2 ? 1.3f : 0.6f);
    // Rounded corners.
    for (int cx : {ox, ox + w - 1})
        for (int cy : {oy, oy + h - 1}) img.Set(cx, cy, Rgba{0, 0, 0, 0});
}

std::string Picture(int anim, int texture, int frame, int w, int h, const char* script) {
    return datagen::PictureSection(anim, texture, frame, w, h, script, 1);
}

// A button of three looks (animations anim, anim + 1, anim + 2) and no motion.
std::string Button(int id, int anim, int w, int h, const char* script, const std::string& extra) {
    const std::string n = std::to_string(anim), s = script;
    return "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(w) + " " + std::to_string(h) +
           "\r\nMotion = -1\r\nNeutral = " + n + "\r\nNFile = " + s + "\r\nHover = " + std::to_string(anim + 1) +
           "\r\nHFile = " + s + "\r\nPressed = " + std::to_string(anim + 2) + "\r\nPFile = " + s +
           "\r\nDisable = " + n + "\r\nDFile = " + s + "\r\n" + extra + "\r\n";
}

// --- The message box panel ---------------------------------------------------------

Image Panel() {
    Image img(kPanelWidth, kPanelHeight);
    // An oak frame round a parchment browned with age, gilded rules inside.
    img.Fill(0, 0, kPanelWidth, kPanelHeight, kOak);
    img.Noise(0, 0, kPanelWidth, kPanelHeight, 0.18f, 5, 940);
    img.Bevel(0, 0, kPanelWidth, kPanelHeight, 3, 1.35f, 0.6f);
    const int inset = 10;
    for (int y = inset; y < kPanelHeight - inset; ++y)
        for (int x = inset; x < kPanelWidth - inset; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            const float grain = datagen::ValueNoise(fx / 14, fy / 14, 941) * 0.6f + datagen::ValueNoise(fx / 4, fy / 4, 942) * 0.4f;
            // Darker towards the frame, as old paper is.
            const float edge = std::min({fx - inset, fy - inset, kPanelWidth - inset - fx, kPanelHeight - inset - fy});
            const float burn = std::exp(-edge / 9.0f);
            img.Set(x, y, Mix(Mix(kSepia, kSepiaLight, grain * 0.7f), kOakDark, 0.6f * burn));
        }
    img.Bevel(inset, inset, kPanelWidth - 2 * inset, kPanelHeight - 2 * inset, 2, 0.6f, 1.3f);
    for (float off : {16.0f, 19.0f}) {
        const float w = kPanelWidth - off, h = kPanelHeight - off;
        img.Line(off, off, w, off, 1.0f, kGold);
        img.Line(off, h, w, h, 1.0f, kGold);
        img.Line(off, off, off, h, 1.0f, kGold);
        img.Line(w, off, w, h, 1.0f, kGold);
    }
    // Gilded bosses at the corners.
    for (float x : {10.0f, kPanelWidth - 10.0f})
        for (float y : {10.0f, kPanelHeight - 10.0f}) {
            img.Disc(x, y, 5.5f, kGold);
            img.Disc(x - 1.2f, y - 1.2f, 2.0f, kGoldLight);
        }
    return img;
}

bool GenerateSealArt(datagen::DataGenContext& ctx) {
    // The seals, the town seals and the buttons of the parchment list.
    Image textButtons(kButtonWidths.back(), static_cast<int>(kButtonWidths.size()) * kLooks * kButtonHeight);
    std::vector<std::string> textFrames;
    for (size_t t = 0; t < kButtonWidths.size(); ++t)
        for (int look = 0; look < kLooks; ++look) {
            const int y = (static_cast<int>(t) * kLooks + look) * kButtonHeight;
            Plaque(textButtons, 0, y, kButtonWidths[t], kButtonHeight, kPewter, look, 950 + static_cast<uint32_t>(t),
                   1.06f, 0.9f);
            textFrames.push_back(Rect(0, y, kButtonWidths[t], kButtonHeight));
        }
    Image close(kLooks * kCloseSize, kCloseSize);
    std::vector<std::string> closeFrames;
    for (int look = 0; look < kLooks; ++look) {
        const float k = look == 1 ? 1.25f : look == 2 ? 0.8f : 1.0f;
        WaxDisc(close, look * kCloseSize, 0, kCloseSize, Scale(kWax, k), 960);
        const float c = static_cast<float>(look * kCloseSize) + kCloseSize / 2.0f, m = kCloseSize / 2.0f;
        close.Line(c - 5, m - 5, c + 5, m + 5, 2.0f, kGoldLight);
        close.Line(c - 5, m + 5, c + 5, m - 5, 2.0f, kGoldLight);
        closeFrames.push_back(Rect(look * kCloseSize, 0, kCloseSize, kCloseSize));
    }
    Image boxButton(kBoxButtonWidth, kLooks * kBoxButtonHeight);
    std::vector<std::string> boxFrames;
    for (int look = 0; look < kLooks; ++look) {
        Plaque(boxButton, 0, look * kBoxButtonHeight, kBoxButtonWidth, kBoxButtonHeight, kOakDark, look, 970);
        boxFrames.push_back(Rect(0, look * kBoxButtonHeight, kBoxButtonWidth, kBoxButtonHeight));
    }
    if (!WritePng(ctx, "textures/parchment/wax.png", WaxSeal()) ||
        !WritePng(ctx, "textures/parchment/townseals.png", TownSeals()) ||
        !WritePng(ctx, "textures/parchment/textbuttons.png", textButtons) ||
        !WritePng(ctx, "textures/parchment/closebutton.png", close) ||
        !WritePng(ctx, "textures/interface/messagebox.png", Panel()) ||
        !WritePng(ctx, "textures/interface/messagebutton.png", boxButton))
        return false;

    // The initials, one picture a letter, in name order.
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        ctx.Error("cannot start FreeType");
        return false;
    }
    FT_Face face = nullptr;
    bool ok = FT_New_Face(library, kSerifBold, 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, 30) == 0;
    if (!ok) ctx.Error(std::string("cannot open ") + kSerifBold);
    for (char letter = 'A'; ok && letter <= 'Z'; ++letter) {
        const std::string name = std::string("textures/parchment/initials/") + letter + ".png";
        ok = WritePng(ctx, name.c_str(), Initial(face, letter, static_cast<uint32_t>(letter - 'A')));
    }
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    if (!ok) return false;

    std::string parchment =
        "; The text parchment: its settings, the wax seal, the towns' seals and\r\n"
        "; the decorated initials; the shared buttons' pictures.\r\n"
        "[Parchment0]\r\nFiles = ./scripts/parchment.ini\r\nTextXOffset = 24\r\nTextYOffset = 20\r\n"
        "MinXSize = 256\r\nXReserved = 64\r\nYReserved = 48\r\nWaxFontID = 4\r\nWaxInnerCircle = 14\r\n"
        "TownWaxBase = " + std::to_string(kTownWaxBase) + "\r\nWaxTexID = " + std::to_string(kWaxId) +
        "\r\nScrollbarID = 1\r\nDecoLettersCol = 0\r\n\r\n"
        "[TEXCOL0]\r\nCount = 1\r\nFileMask0 = textures/parchment/initials/*.png\r\n\r\n";
    parchment += TextureSection(kWaxId, "textures/parchment/wax.png", {Rect(0, 0, kSeal, kSeal)}, true);
    for (int t = 0; t < kTownSeals; ++t)
        parchment += TextureSection(kTownWaxBase + t, "textures/parchment/townseals.png",
                                    {Rect(t * kSeal, 0, kSeal, kSeal)}, true);
    parchment += TextureSection(kTextButtonsId, "textures/parchment/textbuttons.png", textFrames, true);
    parchment += TextureSection(kCloseButtonId, "textures/parchment/closebutton.png", closeFrames, true);
    ctx.AddToFile("scripts/parchment.ini", parchment);

    // The shared buttons: looks of template t are animations 10 t to 10 t + 2.
    std::string buttons = "; The buttons the game's windows copy theirs from: five text buttons for\r\n"
                          "; captions up to 16, 32, 48, 96 pixels and wider, and the close button.\r\n"
                          "[TIMER1]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    const std::string caption = "FontID = 1\r\nAlign = center\r\nTextCL = 0xFF2E1E10\r\nTextHL = 0xFF0020CC\r\n"
                                "TextDI = 0xFF8C7C64\r\n";
    for (size_t t = 0; t < kButtonWidths.size(); ++t) {
        const int anim = 10 * static_cast<int>(t);
        for (int look = 0; look < kLooks; ++look)
            buttons += Picture(anim + look, kTextButtonsId, static_cast<int>(t) * kLooks + look, kButtonWidths[t],
                               kButtonHeight, kButtonScript);
        buttons += Button(static_cast<int>(t), anim, kButtonWidths[t], kButtonHeight, kButtonScript, caption);
    }
    for (int look = 0; look < kLooks; ++look)
        buttons += Picture(50 + look, kCloseButtonId, look, kCloseSize, kCloseSize, kButtonScript);
    buttons += Button(5, 50, kCloseSize, kCloseSize, kButtonScript, "");
    ctx.AddToFile("scripts/buttons.ini", buttons);

    // The message box, in the screen's own texture list of the menu's script.
    std::string options = "; The message box: its panel and its button, in the list the box loads\r\n"
                          "; when it runs.\r\n"
                          "[TEXLIST0]\r\nCount = 2\r\nIDs = " + std::to_string(kPanelId) + " " +
                          std::to_string(kBoxButtonId) + "\r\nFiles = " + kOptionsScript + "\r\n\r\n";
    options += TextureSection(kPanelId, "textures/interface/messagebox.png", {Rect(0, 0, kPanelWidth, kPanelHeight)}, true);
    options += TextureSection(kBoxButtonId, "textures/interface/messagebutton.png", boxFrames, true);
    options += "[TIMER49]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    options += "[ANIM49]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = " + std::to_string(kPanelId) + " 0 0 0 0 " +
               std::to_string(kPanelWidth) + " " + std::to_string(kPanelHeight) +
               " 0\r\nTimerCount = 1\r\nTimers = " + kOptionsScript + "\r\nTimerIDs = 49\r\n\r\n";
    for (int look = 0; look < kLooks; ++look)
        options += "[ANIM" + std::to_string(4900 + look) + "]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = " +
                   std::to_string(kBoxButtonId) + " " + std::to_string(look) + " 0 0 0 " + std::to_string(kBoxButtonWidth) +
                   " " + std::to_string(kBoxButtonHeight) + " 0\r\nTimerCount = 1\r\nTimers = " + kOptionsScript +
                   "\r\nTimerIDs = 49\r\n\r\n";
    // The front-end screens set their captions left-aligned: the offset
    // keeps them off the plaque's bevel (a centred caption moves by as much).
    options += Button(4, 4900, kBoxButtonWidth, kBoxButtonHeight, kOptionsScript,
                      "FontID = 3\r\nAlign = center\r\nTextOffs = " + std::to_string(kBoxCaptionInset) + " 0\r\n");
    ctx.AddToFile("scripts/options.ini", options);
    return true;
}

} // namespace

VELMORA_DATAGEN("seal-art", 25, GenerateSealArt);
