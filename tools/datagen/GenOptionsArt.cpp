// The options screen's sections of "scripts/options.ini": an oak board of
// planks with iron nails and a carved compass rose, a parchment sheet on it
// with a row for each option, brass arrow plates (verdigris ones for the
// rows that switch something off or on), brass minus and plus knobs, and the
// volume slider: a groove filled with amber left of its brass knob. The
// screen's pictures form texture list 3600.
#include "DataGen.h"
#include "Image.h"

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

constexpr const char* kScript = "./scripts/options.ini";
constexpr const char* kBoardPicture = "textures/interface/optionsboard.png";
constexpr const char* kControlsPicture = "textures/interface/optionscontrols.png";

constexpr int kWidth = 800;
constexpr int kHeight = 600;
// The rows as the screen lays them out: the first at y 110, each 24 high,
// with the gaps the screen keeps between them.
constexpr int kFirstRowY = 110;
constexpr int kRowHeight = 24;
constexpr std::array<int, 13> kRowGap = {0, 4, 4, 4, 8, 7, 7, 4, 8, 4, 4, 4, 4};

// Texture ids (texture list 3600) and their one-frame pictures.
constexpr int kBoardTex = 3600;
constexpr int kArrowTex = 3601;   // left, right; four looks each
constexpr int kSwitchTex = 3602;  // the off and on arrows
constexpr int kKnobTex = 3603;    // minus, plus
constexpr int kTrackTex = 3604;   // the filled groove, the empty one, the slider's inlay
constexpr int kThumbTex = 3605;
constexpr int kTimer = 3600;

// Sections the screen reads.
constexpr int kBoardAnim = 4;
constexpr int kSliderBackAnim = 36;
constexpr int kLeftArrow = 7, kRightArrow = 8, kOff = 9, kOn = 10, kMinus = 12, kPlus = 13;
// Sections of the slider's own pictures.
constexpr int kTrackFullAnim = 3601, kTrackEmptyAnim = 3602;
constexpr int kThumbButton = 3601;
constexpr int kLooksAnim = 3610; // then one picture a look of each button

constexpr int kButton = 24;
constexpr int kTrackWidth = 188;
constexpr int kBackWidth = 184;
constexpr int kThumbWidth = 16;
constexpr int kLooks = 4;  // neutral, hover, pressed, disabled

constexpr Rgba kOak{120, 78, 40, 255};
constexpr Rgba kOakDark{70, 42, 20, 255};
constexpr Rgba kParchment{226, 204, 160, 255};
constexpr Rgba kInk{92, 58, 28, 255};
constexpr Rgba kBrassLight{246, 214, 128, 255};
constexpr Rgba kBrassDark{140, 96, 34, 255};
constexpr Rgba kVerdigris{64, 128, 108, 255};
constexpr Rgba kAmber{232, 150, 40, 255};
constexpr Rgba kIron{52, 50, 48, 255};

constexpr float kLookBrightness[kLooks] = {1.0f, 1.18f, 0.8f, 0.55f};

int RowY(int row) {
    int y = kFirstRowY;
    for (int r = 1; r <= row; ++r) y += kRowHeight + kRowGap[static_cast<size_t>(r)];
    return y;
}

// Oak planks running across, their grain streaked along them, dark seams
// between them and an iron nail at each end.
void Planks(Image& img) {
    constexpr int kPlank = 75;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int plank = y / kPlank;
            const float grain = ValueNoise(float(x) / 90.0f, float(y) / 3.0f + float(plank) * 7.0f, 211);
            const float ring = 0.5f + 0.5f * std::sin(float(x) / 23.0f + grain * 6.0f + float(plank));
            Rgba c = Mix(kOakDark, kOak, 0.45f + 0.4f * grain + 0.15f * ring);
            const int inPlank = y % kPlank;
            if (inPlank < 2) c = Scale(kOakDark, 0.5f);
            else if (inPlank < 4) c = Scale(c, 1.2f);
            else if (inPlank > kPlank - 4) c = Scale(c, 0.75f);
            img.Set(x, y, c);
        }
    img.Noise(0, 0, kWidth, kHeight, 0.05f, 2, 212);
    for (int plank = 0; plank * kPlank < kHeight; ++plank) {
        const float y = float(plank * kPlank) + kPlank / 2.0f;
        for (float x : {14.0f, float(kWidth) - 14.0f}) {
            img.Disc(x + 1.0f, y + 1.0f, 4.0f, Rgba{0, 0, 0, 120});
            img.Disc(x, y, 4.0f, kIron);
            img.Disc(x - 1.0f, y - 1.0f, 1.5f, Rgba{150, 146, 140, 255});
        }
    }
}

// A compass rose carved into the wood at the left, with a brass ring.
void CompassRose(Image& img, float cx, float cy, float r) {
    img.Disc(cx + 3, cy + 4, r + 8, Rgba{0, 0, 0, 90});
    img.Disc(cx, cy, r + 8, kBrassDark);
    img.Disc(cx, cy, r + 5, kBrassLight);
    img.Disc(cx, cy, r + 2, Scale(kOakDark, 0.9f));
    img.Disc(cx, cy, r, Mix(kOak, kOakDark, 0.3f));
    constexpr float kPi = 3.14159265f;
    for (int i = 0; i < 16; ++i) {
        const float a = float(i) * kPi / 8.0f;
        const float len = i % 4 == 0 ? r * 0.95f : i % 2 == 0 ? r * 0.7f : r * 0.45f;
        const float w = i % 4 == 0 ? 0.16f : 0.2f;
        const std::vector<std::pair<float, float>> point = {
            {cx + std::cos(a) * len, cy + std::sin(a) * len},
            {cx + std::cos(a + w) * r * 0.18f, cy + std::sin(a + w) * r * 0.18f},
            {cx, cy},
            {cx + std::cos(a - w) * r * 0.18f, cy + std::sin(a - w) * r * 0.18f}};
        img.Polygon(point, i % 4 == 0 ? kBrassLight : i % 2 == 0 ? kParchment : Scale(kParchment, 0.7f));
    }
    img.Disc(cx, cy, 5, kBrassDark);
    img.Disc(cx - 1, cy - 1, 2.5f, kBrassLight);
}

// The parchment sheet with a faint band behind each row and a ruled line
// under it.
void Sheet(Image& img) {
    constexpr int left = 270, top = 92, right = 776, bottom = 500;
    img.Fill(left + 6, top + 7, right - left, bottom - top, Rgba{0, 0, 0, 110});
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            const float stain = ValueNoise(float(x) / 60.0f, float(y) / 60.0f, 221);
            // Darker towards the worn edges.
            const float edge = float(std::min({x - left, right - 1 - x, y - top, bottom - 1 - y})) / 18.0f;
            const float k = 0.86f + 0.14f * stain - (edge < 1.0f ? 0.25f * (1.0f - edge) : 0.0f);
            img.Set(x, y, Scale(kParchment, k));
        }
    img.Noise(left, top, right - left, bottom - top, 0.04f, 2, 222);
    for (int row = 0; row < 13; ++row) {
        const int y = RowY(row);
        if (row % 2 == 0)
            for (int yy = y - 1; yy < y + kRowHeight + 1; ++yy)
                for (int x = left + 14; x < right - 14; ++x) img.Blend(x, yy, Rgba{150, 110, 60, 255}, 0.12f);
        img.Line(float(left + 20), float(y + kRowHeight + 2), float(right - 20), float(y + kRowHeight + 2), 1.0f,
                 Rgba{kInk.r, kInk.g, kInk.b, 70});
    }
    // A double rule around the sheet, in faded ink.
    for (int inset : {10, 13})
        for (auto [x1, y1, x2, y2] : {std::array<int, 4>{left + inset, top + inset, right - inset, top + inset},
                                      std::array<int, 4>{left + inset, bottom - inset, right - inset, bottom - inset},
                                      std::array<int, 4>{left + inset, top + inset, left + inset, bottom - inset},
                                      std::array<int, 4>{right - inset, top + inset, right - inset, bottom - inset}})
            img.Line(float(x1), float(y1), float(x2), float(y2), 1.0f, Rgba{kInk.r, kInk.g, kInk.b, 110});
}

// The title band at the top: a darker plank with a brass edge.
void TitleBand(Image& img) {
    for (int y = 0; y < 72; ++y)
        for (int x = 300; x < kWidth; ++x) {
            const float t = std::min(1.0f, float(x - 300) / 60.0f);
            img.Blend(x, y, Rgba{20, 10, 4, 255}, 0.45f * t);
        }
    img.Line(360, 72, float(kWidth), 72, 2.0f, kBrassDark);
    img.Line(360, 70, float(kWidth), 70, 1.0f, kBrassLight);
}

Image Board() {
    Image img(kWidth, kHeight);
    Planks(img);
    TitleBand(img);
    CompassRose(img, 135, 300, 92);
    Sheet(img);
    return img;
}

void Brighten(Image& img, int x0, int w, int h, float k) {
    for (int y = 0; y < h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            Rgba c = img.Get(x, y);
            if (c.a == 0) continue;
            if (k < 0.6f) {
                // Disabled: greyed and dim.
                const uint8_t grey = static_cast<uint8_t>((c.r + c.g + c.b) / 3);
                c = Scale(Rgba{grey, grey, grey, c.a}, 0.8f);
            } else {
                c = Scale(c, k);
            }
            img.Set(x, y, c);
        }
}

// A round plate with a brass rim and a raised shape on it.
Image Plate(Rgba face, const std::vector<std::vector<std::pair<float, float>>>& shapes, int look) {
    Image img(kButton, kButton);
    const float c = kButton / 2.0f, sink = look == 2 ? 1.0f : 0.0f;
    img.Disc(c + 1, c + 1.5f, 11.5f, Rgba{0, 0, 0, 120});
    img.Disc(c, c, 11.5f, kBrassDark);
    img.Disc(c - 0.5f, c - 0.5f, 10.5f, kBrassLight);
    img.Disc(c, c, 9.0f, Scale(face, 0.7f));
    img.Disc(c - 0.5f, c - 0.5f, 8.0f, face);
    for (const auto& shape : shapes) {
        auto lit = shape, dark = shape, moved = shape;
        for (auto& p : dark) p = {p.first + 1.0f + sink, p.second + 1.0f + sink};
        for (auto& p : moved) p = {p.first + sink, p.second + sink};
        img.Polygon(dark, Rgba{40, 24, 8, 200});
        img.Polygon(moved, kBrassLight);
    }
    Brighten(img, 0, kButton, kButton, kLookBrightness[look]);
    return img;
}

std::vector<std::pair<float, float>> Arrow(bool right) {
    const float c = kButton / 2.0f;
    if (right) return {{c - 4, c - 6}, {c + 5, c}, {c - 4, c + 6}};
    return {{c + 4, c - 6}, {c - 5, c}, {c + 4, c + 6}};
}

std::vector<std::pair<float, float>> Bar(float x, float y, float w, float h) {
    return {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
}

// Looks side by side: one column a look, one row a button.
Image Looks(const std::vector<std::vector<Image>>& buttons) {
    Image img(kButton * kLooks, kButton * int(buttons.size()));
    for (size_t b = 0; b < buttons.size(); ++b)
        for (int look = 0; look < kLooks; ++look) img.Draw(buttons[b][size_t(look)], look * kButton, int(b) * kButton);
    return img;
}

// The groove of the slider: filled (amber, lit) or empty (dark); and the
// wooden inlay behind it.
Image Tracks() {
    Image img(kTrackWidth, 3 * kRowHeight);
    for (int part = 0; part < 2; ++part) {
        const int y0 = part * kRowHeight + kRowHeight / 2 - 4;
        img.Fill(1, y0 - 1, kTrackWidth - 2, 10, Rgba{30, 18, 8, 230});
        if (part == 0) img.VerticalGradient(2, y0, kTrackWidth - 4, 8, Scale(kAmber, 1.15f), Scale(kAmber, 0.7f));
        else img.VerticalGradient(2, y0, kTrackWidth - 4, 8, Rgba{40, 26, 14, 255}, Rgba{70, 48, 28, 255});
        img.Line(2, float(y0 + 8), float(kTrackWidth - 3), float(y0 + 8), 1.0f, Rgba{200, 170, 120, 120});
    }
    const int y0 = 2 * kRowHeight;
    img.Fill(0, y0, kBackWidth, kRowHeight, Mix(kOakDark, kOak, 0.4f));
    img.Noise(0, y0, kBackWidth, kRowHeight, 0.08f, 3, 231);
    img.Bevel(0, y0, kBackWidth, kRowHeight, 2, 0.6f, 1.25f);
    return img;
}

// The slider's knob: a brass grip with three ridges.
Image Thumb(int look) {
    Image img(kThumbWidth, kRowHeight);
    img.Fill(1, 1, kThumbWidth - 2, kRowHeight - 2, Rgba{0, 0, 0, 100});
    img.VerticalGradient(0, 0, kThumbWidth - 1, kRowHeight - 1, kBrassLight, kBrassDark);
    for (int ridge = -1; ridge <= 1; ++ridge) {
        const float x = kThumbWidth / 2.0f + float(ridge) * 3.5f - 0.5f;
        img.Line(x, 5, x, float(kRowHeight - 6), 1.0f, Scale(kBrassDark, 0.7f));
        img.Line(x + 1.0f, 5, x + 1.0f, float(kRowHeight - 6), 1.0f, Scale(kBrassLight, 1.05f));
    }
    img.Bevel(0, 0, kThumbWidth - 1, kRowHeight - 1, 1, look == 2 ? 0.6f : 1.3f, look == 2 ? 1.3f : 0.6f);
    Brighten(img, 0, kThumbWidth, kRowHeight, kLookBrightness[look]);
    return img;
}

std::string Picture(int id, int texture, int frame, int w, int h) {
    return datagen::PictureSection(id, texture, frame, w, h, kScript, kTimer);
}

// A button of four looks (pictures `first` .. `first` + 3), without motion.
std::string Button(int id, int first, int w, int h) {
    const char* keys[kLooks][2] = {{"Neutral", "NFile"}, {"Hover", "HFile"}, {"Pressed", "PFile"}, {"Disable", "DFile"}};
    std::string s = "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(w) + " " + std::to_string(h) +
                    "\r\nMotion = -1\r\n";
    for (int look = 0; look < kLooks; ++look)
        s += std::string(keys[look][0]) + " = " + std::to_string(first + look) + "\r\n" + keys[look][1] + " = " +
             kScript + "\r\n";
    return s + "\r\n";
}

bool GenerateOptionsArt(datagen::DataGenContext& ctx) {
    std::vector<std::vector<Image>> arrows(2), switches(2), knobs(2);
    for (int look = 0; look < kLooks; ++look) {
        for (int right = 0; right < 2; ++right) {
            arrows[size_t(right)].push_back(Plate(Scale(kOakDark, 0.8f), {Arrow(right != 0)}, look));
            switches[size_t(right)].push_back(Plate(kVerdigris, {Arrow(right != 0)}, look));
        }
        const float c = kButton / 2.0f;
        knobs[0].push_back(Plate(Scale(kOakDark, 0.8f), {Bar(c - 5, c - 1.5f, 10, 3)}, look));
        knobs[1].push_back(Plate(Scale(kOakDark, 0.8f), {Bar(c - 5, c - 1.5f, 10, 3), Bar(c - 1.5f, c - 5, 3, 10)}, look));
    }
    Image controls(kTrackWidth + kThumbWidth * kLooks, kButton * 6 + 3 * kRowHeight);
    controls.Draw(Looks(arrows), 0, 0);
    controls.Draw(Looks(switches), 0, 2 * kButton);
    controls.Draw(Looks(knobs), 0, 4 * kButton);
    const int trackTop = 6 * kButton;
    controls.Draw(Tracks(), 0, trackTop);
    for (int look = 0; look < kLooks; ++look) controls.Draw(Thumb(look), kTrackWidth + look * kThumbWidth, 0);
    if (!WritePng(ctx, kBoardPicture, Board()) || !WritePng(ctx, kControlsPicture, controls)) return false;

    std::string ini = "; The options screen: an oak board, a parchment sheet, brass arrows and the volume slider.\r\n";
    ini += "[TEXLIST3600]\r\nCount = 6\r\nIDs = 3600 3601 3602 3603 3604 3605\r\nFiles = ./scripts/options.ini\r\n\r\n";
    ini += TextureSection(kBoardTex, kBoardPicture, {Frame(0, 0, kWidth, kHeight)}, false);
    // Each button texture: its two buttons' four looks, row by row.
    const int buttonTex[3] = {kArrowTex, kSwitchTex, kKnobTex};
    for (int t = 0; t < 3; ++t) {
        std::vector<std::string> frames;
        for (int b = 0; b < 2; ++b)
            for (int look = 0; look < kLooks; ++look)
                frames.push_back(Frame(look * kButton, (2 * t + b) * kButton, kButton, kButton));
        ini += TextureSection(buttonTex[t], kControlsPicture, frames, true);
    }
    ini += TextureSection(kTrackTex, kControlsPicture,
                          {Frame(0, trackTop, kTrackWidth, kRowHeight), Frame(0, trackTop + kRowHeight, kTrackWidth, kRowHeight),
                           Frame(0, trackTop + 2 * kRowHeight, kBackWidth, kRowHeight)},
                          true);
    std::vector<std::string> thumbFrames;
    for (int look = 0; look < kLooks; ++look)
        thumbFrames.push_back(Frame(kTrackWidth + look * kThumbWidth, 0, kThumbWidth, kRowHeight));
    ini += TextureSection(kThumbTex, kControlsPicture, thumbFrames, true);

    ini += "[TIMER" + std::to_string(kTimer) + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ini += Picture(kBoardAnim, kBoardTex, 0, kWidth, kHeight);
    ini += Picture(kSliderBackAnim, kTrackTex, 2, kBackWidth, kRowHeight);
    ini += Picture(kTrackFullAnim, kTrackTex, 0, kTrackWidth, kRowHeight);
    ini += Picture(kTrackEmptyAnim, kTrackTex, 1, kTrackWidth, kRowHeight);

    // The buttons: their looks' pictures follow one another from kLooksAnim.
    struct ButtonArt {
        int section, texture, firstFrame, width;
    };
    const ButtonArt buttons[] = {{kLeftArrow, kArrowTex, 0, kButton}, {kRightArrow, kArrowTex, kLooks, kButton},
                                 {kOff, kSwitchTex, 0, kButton},      {kOn, kSwitchTex, kLooks, kButton},
                                 {kMinus, kKnobTex, 0, kButton},      {kPlus, kKnobTex, kLooks, kButton},
                                 {kThumbButton, kThumbTex, 0, kThumbWidth}};
    int anim = kLooksAnim;
    for (const ButtonArt& b : buttons) {
        for (int look = 0; look < kLooks; ++look)
            ini += Picture(anim + look, b.texture, b.firstFrame + look, b.width, kRowHeight);
        ini += Button(b.section, anim, b.width, kRowHeight);
        anim += kLooks;
    }
    ini += "[Slider1]\r\nLeftBG = " + std::to_string(kTrackFullAnim) + "\r\nLFile = " + kScript +
           "\r\nRightBG = " + std::to_string(kTrackEmptyAnim) + "\r\nRFile = " + kScript +
           "\r\nHotspot = " + std::to_string(kThumbButton) + "\r\nHotspotFile = " + kScript +
           "\r\nText = none\r\nTextType = none\r\nSize = " + std::to_string(kTrackWidth) + " " +
           std::to_string(kRowHeight) + "\r\nActiveArea = 0 0 " + std::to_string(kTrackWidth) + " " +
           std::to_string(kRowHeight) + "\r\n\r\n";
    ctx.AddToFile("scripts/options.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("options-art", 40, GenerateOptionsArt);
