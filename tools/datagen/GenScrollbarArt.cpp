// The game scroll bar of the parchments and the front-end lists, in
// "scripts/parchment.ini": brass arrow caps, a leather thumb and a wooden
// groove tiled behind them, each cap and the thumb in three looks (neutral,
// hover, pressed). Section "VQSCROLLBAR1" names the three buttons and the
// groove; the groove and the button pictures belong to texture list 16000.
#include "DataGen.h"
#include "Image.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::Rgba;
using datagen::TextureSection;
using datagen::WritePng;

constexpr const char* kScript = "./scripts/parchment.ini";
constexpr const char* kPicture = "textures/interface/scrollbar.png";
constexpr const char* kGroovePicture = "textures/interface/scrollgroove.png";

// Resource ids (textures, pictures, buttons and their timer share them).
constexpr int kUpId = 16060;
constexpr int kDownId = 16061;
constexpr int kThumbId = 16062;
// 16063 is the chronicle's ornament.
constexpr int kGrooveId = 16070;
// The hover and pressed pictures of the three buttons follow on.
constexpr int kHoverAnim = 16064;
constexpr int kPressedAnim = 16067;

constexpr int kWidth = 18;
constexpr int kCapHeight = 18;
constexpr int kThumbHeight = 32;
constexpr int kGrooveWidth = 12;
constexpr int kGrooveHeight = 32;
constexpr int kLooks = 3; // neutral, hover, pressed

constexpr Rgba kBrassLight{246, 214, 128, 255};
constexpr Rgba kBrassDark{150, 104, 36, 255};
constexpr Rgba kEngraving{70, 44, 14, 255};
constexpr Rgba kLeather{122, 66, 36, 255};
constexpr Rgba kStitch{226, 196, 140, 255};
constexpr Rgba kGroove{74, 44, 22, 255};

// Brightness of each look; the pressed one is also sunk.
constexpr float kLookBrightness[kLooks] = {1.0f, 1.16f, 0.82f};

void Brighten(Image& img, int y0, int h, float k) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = 0; x < img.Width(); ++x) img.Set(x, y, datagen::Scale(img.Get(x, y), k));
}

// A brass cap with an engraved arrowhead, pointing up or down.
void DrawCap(Image& img, int y0, bool up, int look) {
    img.VerticalGradient(0, y0, kWidth, kCapHeight, kBrassLight, kBrassDark);
    img.Noise(0, y0, kWidth, kCapHeight, 0.05f, 3, 61);
    const float cx = kWidth / 2.0f, top = float(y0) + 5.0f, bottom = float(y0) + kCapHeight - 5.0f;
    std::vector<std::pair<float, float>> arrow =
        up ? std::vector<std::pair<float, float>>{{cx, top}, {cx + 5.5f, bottom}, {cx - 5.5f, bottom}}
           : std::vector<std::pair<float, float>>{{cx - 5.5f, top}, {cx + 5.5f, top}, {cx, bottom}};
    // The engraving's lit lower edge, then the cut itself.
    std::vector<std::pair<float, float>> lit = arrow;
    for (auto& p : lit) p.second += 1.0f;
    img.Polygon(lit, kBrassLight);
    img.Polygon(arrow, kEngraving);
    Brighten(img, y0, kCapHeight, kLookBrightness[look]);
    if (look == 2) img.Bevel(0, y0, kWidth, kCapHeight, 1, 0.6f, 1.3f);
    else img.Bevel(0, y0, kWidth, kCapHeight, 1, 1.3f, 0.6f);
}

// A leather thumb with stitched edges and three grip ridges.
void DrawThumb(Image& img, int y0, int look) {
    img.Fill(0, y0, kWidth, kThumbHeight, kLeather);
    img.Noise(0, y0, kWidth, kThumbHeight, 0.12f, 2, 73);
    img.Noise(0, y0, kWidth, kThumbHeight, 0.06f, 6, 74);
    for (int y = y0 + 3; y < y0 + kThumbHeight - 3; y += 3) {
        img.Blend(3, y, kStitch, 0.9f);
        img.Blend(kWidth - 4, y, kStitch, 0.9f);
    }
    for (int x = 4; x < kWidth - 4; x += 3) {
        img.Blend(x, y0 + 2, kStitch, 0.9f);
        img.Blend(x, y0 + kThumbHeight - 3, kStitch, 0.9f);
    }
    for (int ridge = -1; ridge <= 1; ++ridge) {
        const float y = float(y0) + kThumbHeight / 2.0f + float(ridge) * 4.0f;
        img.Line(6, y, kWidth - 6, y, 1.0f, datagen::Scale(kLeather, 0.55f));
        img.Line(6, y + 1.0f, kWidth - 6, y + 1.0f, 1.0f, datagen::Scale(kLeather, 1.35f));
    }
    Brighten(img, y0, kThumbHeight, kLookBrightness[look]);
    if (look == 2) img.Bevel(0, y0, kWidth, kThumbHeight, 1, 0.6f, 1.3f);
    else img.Bevel(0, y0, kWidth, kThumbHeight, 1, 1.3f, 0.6f);
}

// The caps in their three looks, then the thumb in its three, side by side.
Image MakeButtons() {
    Image img(kWidth * kLooks, 2 * kCapHeight + kThumbHeight);
    for (int look = 0; look < kLooks; ++look) {
        Image up(kWidth, kCapHeight), down(kWidth, kCapHeight), thumb(kWidth, kThumbHeight);
        DrawCap(up, 0, true, look);
        DrawCap(down, 0, false, look);
        DrawThumb(thumb, 0, look);
        img.Draw(up, look * kWidth, 0);
        img.Draw(down, look * kWidth, kCapHeight);
        img.Draw(thumb, look * kWidth, 2 * kCapHeight);
    }
    return img;
}

// A recessed wooden groove whose grain runs along it; it repeats every
// tile without a seam, so the bar can tile it to any length.
Image MakeGroove() {
    Image img(kGrooveWidth, kGrooveHeight);
    constexpr float kPi = 3.14159265f;
    for (int y = 0; y < kGrooveHeight; ++y)
        for (int x = 0; x < kGrooveWidth; ++x) {
            const float streak = datagen::ValueNoise(float(x) / 2.5f, 0.5f, 83);
            const float wave = 0.06f * std::sin(2.0f * kPi * float(y) / kGrooveHeight + float(x));
            // Shadowed on the left, a lit lip on the right: the groove is cut in.
            const float edge = x < 2 ? 0.55f : x == kGrooveWidth - 1 ? 1.3f : 1.0f;
            img.Set(x, y, datagen::Scale(kGroove, (0.8f + 0.35f * streak + wave) * edge));
        }
    return img;
}

// A one-frame picture of frame `frame` of texture `texture`.
std::string Picture(int id, int texture, int frame, int w, int h) {
    return datagen::PictureSection(id, texture, frame, w, h, kScript, kUpId);
}

// A button with its three looks and no motion.
std::string Button(int id, int hover, int pressed, int w, int h) {
    return "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(w) + " " + std::to_string(h) +
           "\r\nMotion = -1\r\nNeutral = " + std::to_string(id) + "\r\nNFile = " + kScript +
           "\r\nHover = " + std::to_string(hover) + "\r\nHFile = " + kScript + "\r\nPressed = " +
           std::to_string(pressed) + "\r\nPFile = " + kScript + "\r\nDisable = " + std::to_string(id) +
           "\r\nDFile = " + kScript + "\r\n\r\n";
}

// The scroll bar's entry of texture list 16000 (the groove and the three
// buttons' pictures).
bool GenerateScrollbarArt(datagen::DataGenContext& ctx) {
    if (!WritePng(ctx, kPicture, MakeButtons()) || !WritePng(ctx, kGroovePicture, MakeGroove())) return false;

    std::string ini = "; The game scroll bar: brass arrow caps, a leather thumb, a wooden groove.\r\n";
    ini += "[VQSCROLLBAR1]\r\nUpButtonID = " + std::to_string(kUpId) + "\r\nDownButtonID = " + std::to_string(kDownId) +
           "\r\nScrollButtonID = " + std::to_string(kThumbId) + "\r\nFiles = " + kScript +
           "\r\nBackgroundTexID = " + std::to_string(kGrooveId) + "\r\n\r\n";
    // One texture a button, its frames the three looks.
    const int heights[] = {kCapHeight, kCapHeight, kThumbHeight};
    const int tops[] = {0, kCapHeight, 2 * kCapHeight};
    for (int b = 0; b < 3; ++b) {
        std::vector<std::string> frames;
        for (int look = 0; look < kLooks; ++look) frames.push_back(Frame(look * kWidth, tops[b], kWidth, heights[b]));
        ini += TextureSection(kUpId + b, kPicture, frames, true);
    }
    ini += TextureSection(kGrooveId, kGroovePicture, {Frame(0, 0, kGrooveWidth, kGrooveHeight)}, false);
    for (int b = 0; b < 3; ++b) {
        ini += Picture(kUpId + b, kUpId + b, 0, kWidth, heights[b]);
        ini += Picture(kHoverAnim + b, kUpId + b, 1, kWidth, heights[b]);
        ini += Picture(kPressedAnim + b, kUpId + b, 2, kWidth, heights[b]);
        ini += Button(kUpId + b, kHoverAnim + b, kPressedAnim + b, kWidth, heights[b]);
    }
    ini += "[TIMER" + std::to_string(kUpId) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("scrollbar-art", 30, GenerateScrollbarArt);
