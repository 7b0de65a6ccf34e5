// The pictures of setting up a new game. In "scripts/options.ini": a board
// of dark walnut with a parchment sheet ruled for the rows of the settings
// and of the game details (texture list 3700), the dark plaque of the text
// buttons, the name boxes and their cursor. In "scripts/Stadtauswahl.ini":
// the League's sea drawn from the chart's own coastlines at a third of the
// chart's size, and the town marks by kind (a walled town where merchants
// may live, an office town, a trading post) that stand on it.
#include "DataGen.h"
#include "Image.h"
#include "SeaCoasts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Mix;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::ValueNoise;
using datagen::WritePng;

constexpr const char* kOptionsScript = "./scripts/options.ini";
constexpr const char* kTownScript = "./scripts/Stadtauswahl.ini";
constexpr const char* kBoardPicture = "textures/interface/newgameboard.png";
constexpr const char* kPartsPicture = "textures/interface/newgameparts.png";
constexpr const char* kSeaPicture = "textures/interface/homesea.png";
constexpr const char* kMarksPicture = "textures/interface/homemarks.png";

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kChartScale = 3;

// Texture list 3700 (options.ini) and its pictures.
constexpr int kBoardTex = 3700;
constexpr int kPartsTex = 3701;  // the text plaque's three looks, the cursor
constexpr int kTimer = 3700;
constexpr int kBoardAnim = 39;
constexpr int kCursorAnim = 33;
constexpr int kPlaqueAnims = 3700;  // neutral, hover, pressed
constexpr int kTextButton = 3;
constexpr int kNameBox = 0;
constexpr int kPlaqueW = 209, kPlaqueH = 22;
constexpr int kCursorW = 2, kCursorH = 18;

// Texture list 1234 (Stadtauswahl.ini).
constexpr int kSeaTex = 1234;
constexpr int kMarksTex = 1235;  // three kinds of town, four looks each
constexpr int kSeaAnim = 0;
constexpr int kMarkAnims = 1240;
constexpr int kMark = 24;
constexpr int kLooks = 4;  // neutral, hover, pressed, disabled

constexpr Rgba kWalnut{74, 46, 26, 255};
constexpr Rgba kWalnutDark{38, 22, 12, 255};
constexpr Rgba kParchment{228, 208, 166, 255};
constexpr Rgba kInk{92, 58, 28, 255};
constexpr Rgba kBrassLight{246, 214, 128, 255};
constexpr Rgba kBrassDark{140, 96, 34, 255};
constexpr Rgba kDeepSea{28, 62, 92, 255};
constexpr Rgba kShallowSea{70, 120, 140, 255};
constexpr Rgba kLand{198, 176, 122, 255};
constexpr Rgba kHills{150, 140, 86, 255};

// The rows of the two screens, where the sheet rules them: the settings'
// rows, then the details' eight.
constexpr std::array<int, 11> kSettingRows = {115, 141, 173, 213, 237, 261, 327, 351, 381, 407, 439};

// Walnut boards standing upright, with a brass strip along the top.
void Walnut(Image& img) {
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int board = x / 100;
            const float grain = ValueNoise(float(x) / 4.0f + float(board) * 9.0f, float(y) / 70.0f, 301);
            Rgba c = Mix(kWalnutDark, kWalnut, 0.35f + 0.55f * grain);
            if (x % 100 < 2) c = Scale(kWalnutDark, 0.6f);
            img.Set(x, y, c);
        }
    img.Noise(0, 0, kWidth, kHeight, 0.05f, 2, 302);
    for (int y = 0; y < 72; ++y)
        for (int x = 300; x < kWidth; ++x) img.Blend(x, y, Rgba{10, 6, 2, 255}, 0.4f * std::min(1.0f, float(x - 300) / 60.0f));
    img.Line(360, 72, float(kWidth), 72, 2.0f, kBrassDark);
    img.Line(360, 70, float(kWidth), 70, 1.0f, kBrassLight);
}

// A cog under sail, cut into the wood at the lower left.
void Cog(Image& img, float x, float y) {
    const Rgba carve = Scale(kWalnutDark, 0.7f);
    img.Polygon({{x - 70, y}, {x + 70, y}, {x + 52, y + 34}, {x - 50, y + 34}}, carve);
    img.Line(x, y, x, y - 130, 3.0f, carve);
    img.Polygon({{x - 48, y - 120}, {x + 48, y - 120}, {x + 44, y - 20}, {x - 44, y - 20}}, Scale(kParchment, 0.45f));
    for (int i = 1; i < 4; ++i)
        img.Line(x - 46, y - 120 + 25.0f * float(i), x + 46, y - 120 + 25.0f * float(i), 1.0f, carve);
    img.Polygon({{x, y - 150}, {x + 22, y - 142}, {x, y - 134}}, Scale(kBrassDark, 0.9f));
}

// The parchment sheet: one faint band per settings row and brass corners.
void Sheet(Image& img) {
    constexpr int left = 218, top = 92, right = 778, bottom = 500;
    img.Fill(left + 6, top + 7, right - left, bottom - top, Rgba{0, 0, 0, 120});
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const float stain = ValueNoise(float(x) / 55.0f, float(y) / 55.0f, 311);
            const float edge = float(std::min({x - left, right - 1 - x, y - top, bottom - 1 - y})) / 16.0f;
            const float k = 0.86f + 0.14f * stain - (edge < 1.0f ? 0.25f * (1.0f - edge) : 0.0f);
            img.Set(x, y, Scale(kParchment, k));
        }
    img.Noise(left, top, right - left, bottom - top, 0.04f, 2, 312);
    for (size_t row = 0; row < kSettingRows.size(); ++row) {
        const int y = kSettingRows[row];
        if (row % 2 == 0)
            for (int yy = y - 1; yy < y + 25; ++yy)
                for (int x = left + 14; x < right - 14; ++x) img.Blend(x, yy, Rgba{150, 110, 60, 255}, 0.1f);
    }
    for (int inset : {10, 13}) {
        const Rgba rule{kInk.r, kInk.g, kInk.b, 110};
        img.Line(float(left + inset), float(top + inset), float(right - inset), float(top + inset), 1.0f, rule);
        img.Line(float(left + inset), float(bottom - inset), float(right - inset), float(bottom - inset), 1.0f, rule);
        img.Line(float(left + inset), float(top + inset), float(left + inset), float(bottom - inset), 1.0f, rule);
        img.Line(float(right - inset), float(top + inset), float(right - inset), float(bottom - inset), 1.0f, rule);
    }
    for (auto [cx, cy] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom}, std::pair{right, bottom}}) {
        img.Disc(float(cx), float(cy), 9.0f, kBrassDark);
        img.Disc(float(cx) - 1.0f, float(cy) - 1.0f, 7.0f, kBrassLight);
        img.Disc(float(cx), float(cy), 2.0f, kBrassDark);
    }
}

Image Board() {
    Image img(kWidth, kHeight);
    Walnut(img);
    Cog(img, 110, 470);
    Sheet(img);
    return img;
}

// The text buttons' plaque (neutral, lit, pressed) and the name cursor.
Image Parts() {
    Image img(kPlaqueW, 3 * kPlaqueH + kCursorH);
    for (int look = 0; look < 3; ++look) {
        const int y = look * kPlaqueH;
        const float k = look == 1 ? 1.3f : look == 2 ? 0.8f : 1.0f;
        img.VerticalGradient(0, y, kPlaqueW, kPlaqueH, Scale(kWalnut, 1.2f * k), Scale(kWalnutDark, k));
        img.Noise(0, y, kPlaqueW, kPlaqueH, 0.06f, 2, 321);
        img.Bevel(0, y, kPlaqueW, kPlaqueH, 1, look == 2 ? 0.6f : 1.4f, look == 2 ? 1.4f : 0.6f);
        img.Line(3, float(y + 2), float(kPlaqueW - 4), float(y + 2), 1.0f, Rgba{kBrassLight.r, kBrassLight.g, kBrassLight.b, 90});
    }
    img.Fill(0, 3 * kPlaqueH, kCursorW, kCursorH, kInk);
    return img;
}

std::string Picture(const char* script, int id, int texture, int frame, int w, int h) {
    return datagen::PictureSection(id, texture, frame, w, h, script, kTimer);
}

// A button whose looks are the pictures `first` + look (neutral, hover,
// pressed, disabled), without motion.
std::string Button(const char* script, int id, const std::array<int, kLooks>& looks, int w, int h,
                   const std::string& extra) {
    const char* keys[kLooks][2] = {{"Neutral", "NFile"}, {"Hover", "HFile"}, {"Pressed", "PFile"}, {"Disable", "DFile"}};
    std::string s = "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(w) + " " + std::to_string(h) +
                    "\r\nMotion = -1\r\n";
    for (int look = 0; look < kLooks; ++look)
        s += std::string(keys[look][0]) + " = " + std::to_string(looks[size_t(look)]) + "\r\n" + keys[look][1] +
             " = " + script + "\r\n";
    return s + extra + "\r\n";
}

std::string OptionsSections() {
    std::string ini = "; Setting up a new game: the walnut board, the text plaques, the name boxes.\r\n";
    // The list also holds the load and save screens' boards and parts (3702,
    // 3703), which their own generator writes.
    ini += "[TEXLIST3700]\r\nCount = 4\r\nIDs = 3700 3701 3702 3703\r\nFiles = ./scripts/options.ini\r\n\r\n";
    ini += TextureSection(kBoardTex, kBoardPicture, {Frame(0, 0, kWidth, kHeight)}, false);
    ini += TextureSection(kPartsTex, kPartsPicture,
                          {Frame(0, 0, kPlaqueW, kPlaqueH), Frame(0, kPlaqueH, kPlaqueW, kPlaqueH),
                           Frame(0, 2 * kPlaqueH, kPlaqueW, kPlaqueH), Frame(0, 3 * kPlaqueH, kCursorW, kCursorH)},
                          true);
    ini += "[TIMER" + std::to_string(kTimer) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ini += Picture(kOptionsScript, kBoardAnim, kBoardTex, 0, kWidth, kHeight);
    ini += Picture(kOptionsScript, kCursorAnim, kPartsTex, 3, kCursorW, kCursorH);
    for (int look = 0; look < 3; ++look)
        ini += Picture(kOptionsScript, kPlaqueAnims + look, kPartsTex, look, kPlaqueW, kPlaqueH);
    ini += Button(kOptionsScript, kTextButton, {kPlaqueAnims, kPlaqueAnims + 1, kPlaqueAnims + 2, kPlaqueAnims},
                  kPlaqueW, kPlaqueH, "FontID = 2\r\nAlign = center\r\n");
    // The name boxes: ink on a lighter strip of the sheet; the width limit
    // is measured in font 1.
    ini += "[TextBox" + std::to_string(kNameBox) + "]\r\nSize = 209 24\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\n"
           "TextColor = 0xFF3C2410\r\nTextHLColor = 0xFF3C2410\r\nHAlign = left\r\nDecoration = 0 0 0 0\r\n\r\n";
    return ini;
}

// --- The home-town map ---------------------------------------------------------

Image Sea() {
    auto at = [](int i) { return double(i) * kChartScale + kChartScale / 2.0; };
    const std::vector<uint8_t> land = datagen::RasterLand(kWidth, kHeight, at, at);
    auto isLand = [&](int x, int y) {
        x = std::clamp(x, 0, kWidth - 1);
        y = std::clamp(y, 0, kHeight - 1);
        return land[size_t(y) * kWidth + size_t(x)] == datagen::kCoastLand;
    };
    Image img(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float n = ValueNoise(float(x) / 40.0f, float(y) / 40.0f, 331);
            if (isLand(x, y)) {
                img.Set(x, y, Mix(kLand, kHills, 0.6f * ValueNoise(float(x) / 25.0f, float(y) / 25.0f, 332)));
                continue;
            }
            // Shallow near the coast: the nearest land within six pixels.
            int near = 7;
            for (int d = 1; d <= 6 && near > 6; ++d)
                if (isLand(x - d, y) || isLand(x + d, y) || isLand(x, y - d) || isLand(x, y + d)) near = d;
            const float shallow = near <= 6 ? 1.0f - float(near) / 7.0f : 0.0f;
            img.Set(x, y, Mix(Mix(kDeepSea, Scale(kDeepSea, 1.2f), n), kShallowSea, shallow));
        }
    img.Noise(0, 0, kWidth, kHeight, 0.04f, 2, 333);
    // The coastline in ink.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (isLand(x, y) && (!isLand(x - 1, y) || !isLand(x + 1, y) || !isLand(x, y - 1) || !isLand(x, y + 1)))
                img.Set(x, y, Scale(kInk, 0.8f));
    // Faint meridians and parallels, and a gilt frame.
    for (int x = 50; x < kWidth; x += 100) img.Line(float(x), 0, float(x), float(kHeight), 1.0f, Rgba{240, 230, 200, 40});
    for (int y = 50; y < kHeight; y += 100) img.Line(0, float(y), float(kWidth), float(y), 1.0f, Rgba{240, 230, 200, 40});
    for (int t = 0; t < 6; ++t) {
        const Rgba c = t < 2 ? kBrassDark : t < 4 ? kBrassLight : Scale(kWalnutDark, 0.9f);
        img.Line(float(t), float(t), float(kWidth - 1 - t), float(t), 1.0f, c);
        img.Line(float(t), float(kHeight - 1 - t), float(kWidth - 1 - t), float(kHeight - 1 - t), 1.0f, c);
        img.Line(float(t), float(t), float(t), float(kHeight - 1 - t), 1.0f, c);
        img.Line(float(kWidth - 1 - t), float(t), float(kWidth - 1 - t), float(kHeight - 1 - t), 1.0f, c);
    }
    // A dark band under the prompt at the bottom right.
    for (int y = 548; y < 582; ++y)
        for (int x = 150; x < 790; ++x) img.Blend(x, y, Rgba{10, 16, 24, 255}, 0.55f * std::min(1.0f, float(x - 150) / 80.0f));
    return img;
}

// A town mark: a walled town's red roof and towers, an office town's brass
// seal, a trading post's plain flag; lit when hovered, sunk when pressed.
Image Mark(int kind, int look) {
    Image img(kMark, kMark);
    const float c = kMark / 2.0f, sink = look == 2 ? 1.0f : 0.0f;
    const float k = look == 1 ? 1.3f : look == 3 ? 0.6f : 1.0f;
    img.Disc(c + 1, c + 1.5f, 10.5f, Rgba{0, 0, 0, 110});
    if (kind == 1) {
        const Rgba wall = Scale(Rgba{222, 206, 170, 255}, k), roof = Scale(Rgba{176, 48, 32, 255}, k);
        img.Fill(int(5 + sink), int(10 + sink), 14, 10, wall);
        img.Fill(int(4 + sink), int(6 + sink), 5, 14, wall);
        img.Fill(int(15 + sink), int(6 + sink), 5, 14, wall);
        img.Polygon({{3.5f + sink, 6 + sink}, {6.5f + sink, 1 + sink}, {9.5f + sink, 6 + sink}}, roof);
        img.Polygon({{14.5f + sink, 6 + sink}, {17.5f + sink, 1 + sink}, {20.5f + sink, 6 + sink}}, roof);
        img.Fill(int(10 + sink), int(14 + sink), 4, 6, Scale(kWalnutDark, 0.8f));
        img.Bevel(int(4 + sink), int(6 + sink), 16, 14, 1, 1.2f, 0.7f);
    } else if (kind == 2) {
        img.Disc(c + sink, c + sink, 9.0f, Scale(kBrassDark, k));
        img.Disc(c - 0.5f + sink, c - 0.5f + sink, 7.5f, Scale(kBrassLight, k));
        img.Disc(c + sink, c + sink, 3.0f, Scale(kBrassDark, k));
    } else {
        img.Line(8 + sink, 4 + sink, 8 + sink, 20 + sink, 2.0f, Scale(kWalnutDark, k));
        img.Polygon({{9 + sink, 4 + sink}, {19 + sink, 7 + sink}, {9 + sink, 11 + sink}}, Scale(Rgba{220, 220, 210, 255}, k));
        img.Disc(8 + sink, 20 + sink, 3.0f, Scale(kParchment, k));
    }
    return img;
}

bool GenerateNewGameArt(datagen::DataGenContext& ctx) {
    Image marks(kMark * kLooks, kMark * 3);
    for (int kind = 0; kind < 3; ++kind)
        for (int look = 0; look < kLooks; ++look) marks.Draw(Mark(kind, look), look * kMark, kind * kMark);
    if (!WritePng(ctx, kBoardPicture, Board()) || !WritePng(ctx, kPartsPicture, Parts()) ||
        !WritePng(ctx, kSeaPicture, Sea()) || !WritePng(ctx, kMarksPicture, marks))
        return false;
    ctx.AddToFile("scripts/options.ini", OptionsSections());

    std::string ini = "; The home-town choice: the League's sea and the towns on it.\r\n";
    ini += "[SCREEN0]\r\nSize = 800 600\r\nBackdrop = " + std::to_string(kSeaAnim) + "\r\n\r\n";
    ini += "[TEXLIST1234]\r\nCount = 2\r\nIDs = 1234 1235\r\nFiles = ./scripts/Stadtauswahl.ini\r\n\r\n";
    ini += TextureSection(kSeaTex, kSeaPicture, {Frame(0, 0, kWidth, kHeight)}, false);
    std::vector<std::string> frames;
    for (int kind = 0; kind < 3; ++kind)
        for (int look = 0; look < kLooks; ++look) frames.push_back(Frame(look * kMark, kind * kMark, kMark, kMark));
    ini += TextureSection(kMarksTex, kMarksPicture, frames, true);
    ini += "[TIMER" + std::to_string(kTimer) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ini += Picture(kTownScript, kSeaAnim, kSeaTex, 0, kWidth, kHeight);
    for (int kind = 0; kind < 3; ++kind) {
        std::array<int, kLooks> looks{};
        for (int look = 0; look < kLooks; ++look) {
            looks[size_t(look)] = kMarkAnims + kind * kLooks + look;
            ini += Picture(kTownScript, looks[size_t(look)], kMarksTex, kind * kLooks + look, kMark, kMark);
        }
        ini += Button(kTownScript, kind, looks, kMark, kMark, "");
    }
    // The panel's title, its rows and the prompt, its legends.
    ini += "[TextBox0]\r\nSize = 220 22\r\nBackground = 0xE8E4D0A4\r\nFont = 2\r\nTextColor = 0xFF3C2410\r\n"
           "TextHLColor = 0xFF3C2410\r\nHAlign = left\r\nDecoration = 0 0 0 0\r\n\r\n";
    ini += "[TextBox1]\r\nSize = 110 18\r\nBackground = 0xE8E4D0A4\r\nFont = 1\r\nTextColor = 0xFF3C2410\r\n"
           "TextHLColor = 0xFFFFFFFF\r\nHAlign = left\r\nDecoration = 0 0 0 0\r\n\r\n";
    ini += "[TextBox2]\r\nSize = 110 18\r\nBackground = 0xE8C8B078\r\nFont = 1\r\nTextColor = 0xFF5A1808\r\n"
           "TextHLColor = 0xFF5A1808\r\nHAlign = left\r\nDecoration = 0 0 0 0\r\n\r\n";
    return ctx.WriteText("scripts/Stadtauswahl.ini", ini);
}

} // namespace

VELMORA_DATAGEN("new-game art", 40, GenerateNewGameArt);
