// The standard pictures of the interface and their sections in
// "scripts/default.ini": the two pointers (a quill-feathered arrow and a
// turning hourglass), the parchment and wood fills of the list controls, the
// default button plank, the standard timer and the still motion that every
// button without one of its own uses, the "Invalid.tga" that a texture
// section without a file falls back on, and the standard list box, combo box
// (a parchment field with a wooden drop button) and state switch (a brass
// dial whose needle points at one of three marks), and the standard status
// bar: a glass gauge in a brass mount, filled with a liquid of its state's
// colour, whose fill the bar reveals up to its value.
#include "DataGen.h"
#include "Image.h"

#include <cmath>
#include <string>

namespace {

using datagen::Frame;
using datagen::Image;
using datagen::PictureSection;
using datagen::Rgba;
using datagen::Scale;
using datagen::TextureSection;
using datagen::WritePng;

constexpr Rgba kInk{46, 28, 16, 255};
constexpr Rgba kGold{214, 172, 84, 255};
constexpr Rgba kGoldLight{248, 224, 150, 255};
constexpr Rgba kParchment{232, 214, 172, 255};
constexpr Rgba kWood{104, 64, 34, 255};
constexpr Rgba kSand{222, 184, 110, 255};
constexpr Rgba kGlass{200, 226, 236, 120};

constexpr int kPointerSize = 32;
constexpr int kHourglassFrames = 4;

void DrawArrow(Image& img, int ox) {
    // A late-medieval pointer: a gilded arrowhead with an ink outline.
    std::vector<std::pair<float, float>> outline = {{1, 1}, {1, 24}, {7, 18.5f}, {12, 29}, {16.5f, 27},
                                                     {11.5f, 17}, {19.5f, 17}};
    std::vector<std::pair<float, float>> inner = {{3, 5}, {3, 19.5f}, {7.5f, 15}, {12.8f, 26.2f}, {14.3f, 25.5f},
                                                   {9, 14.8f}, {15, 14.8f}};
    for (auto& p : outline) p.first += static_cast<float>(ox);
    for (auto& p : inner) p.first += static_cast<float>(ox);
    img.Polygon(outline, kInk);
    img.Polygon(inner, kGold);
    img.Line(static_cast<float>(ox) + 3.5f, 6, static_cast<float>(ox) + 3.5f, 17, 1.2f, kGoldLight);
}

void DrawHourglass(Image& img, int ox, int frame) {
    float x = static_cast<float>(ox);
    // Wooden caps.
    img.Fill(ox + 6, 2, 20, 4, kWood);
    img.Fill(ox + 6, 26, 20, 4, kWood);
    img.Bevel(ox + 6, 2, 20, 4, 1, 1.4f, 0.6f);
    img.Bevel(ox + 6, 26, 20, 4, 1, 1.4f, 0.6f);
    // Glass bulbs.
    std::vector<std::pair<float, float>> glass = {{x + 9, 6},  {x + 23, 6},  {x + 17, 16},
                                                  {x + 23, 26}, {x + 9, 26}, {x + 15, 16}};
    img.Polygon(glass, kGlass);
    // Sand: the top empties and the bottom fills over the frames.
    float t = static_cast<float>(frame) / static_cast<float>(kHourglassFrames);
    float topLevel = 7 + 8 * t;
    if (topLevel < 15) img.Polygon({{x + 9.5f + (topLevel - 6) * 0.6f, topLevel}, {x + 22.5f - (topLevel - 6) * 0.6f, topLevel},
                                    {x + 16.5f, 15.5f}, {x + 15.5f, 15.5f}},
                                   kSand);
    float bottomLevel = 25.5f - 8 * (t + 0.25f);
    img.Polygon({{x + 16, bottomLevel}, {x + 22.5f, 25.5f}, {x + 9.5f, 25.5f}}, kSand);
    img.Line(x + 16, 15, x + 16, bottomLevel + 1, 1.0f, kSand);
    // Posts.
    img.Line(x + 7.5f, 6, x + 7.5f, 26, 1.5f, kInk);
    img.Line(x + 24.5f, 6, x + 24.5f, 26, 1.5f, kInk);
}

Image MakePointers() {
    Image img(kPointerSize * (1 + kHourglassFrames), kPointerSize);
    DrawArrow(img, 0);
    for (int f = 0; f < kHourglassFrames; ++f) DrawHourglass(img, kPointerSize * (1 + f), f);
    return img;
}

Image MakeParchment() {
    Image img(64, 64, kParchment);
    img.Noise(0, 0, 64, 64, 0.08f, 11, 17);
    img.Noise(0, 0, 64, 64, 0.04f, 3, 18);
    return img;
}

Image MakeWood(int w, int h, uint32_t seed) {
    Image img(w, h, kWood);
    // Grain: long horizontal streaks of varying darkness.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float grain = datagen::ValueNoise(x / 23.0f, y / 2.5f, seed);
            float knot = datagen::ValueNoise(x / 9.0f, y / 9.0f, seed + 7);
            img.Set(x, y, datagen::Scale(kWood, 0.78f + grain * 0.38f + (knot > 0.8f ? -0.15f : 0.0f)));
        }
    return img;
}

// The default button in its four looks, one under the other: neutral,
// hover (lighter, with a gilded rim), pressed (darker, sunk) and disabled
// (greyed).
constexpr int kButtonWidth = 128;
constexpr int kButtonHeight = 32;

// A wooden plaque lit to `brightness`, greyed for a look that cannot be
// used, its bevel raised or sunk.
Image WoodenPlaque(int width, int height, uint32_t seed, float brightness, bool sunk, bool grey) {
    Image img = MakeWood(width, height, seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba c = datagen::Scale(img.Get(x, y), brightness);
            if (grey) {
                auto l = static_cast<uint8_t>((c.r * 3 + c.g * 5 + c.b * 2) / 10);
                c = {l, l, l, 255};
            }
            img.Set(x, y, c);
        }
    if (sunk) img.Bevel(0, 0, width, height, 2, 0.55f, 1.25f);
    else img.Bevel(0, 0, width, height, 2, 1.35f, 0.55f);
    return img;
}

Image MakeButtonFace(float brightness, bool sunk, bool gilded, bool grey) {
    Image img = WoodenPlaque(kButtonWidth, kButtonHeight, 31, brightness, sunk, grey);
    if (gilded) {
        for (int x = 2; x < kButtonWidth - 2; ++x) {
            img.Blend(x, 2, kGold, 0.8f);
            img.Blend(x, kButtonHeight - 3, kGold, 0.8f);
        }
        for (int y = 2; y < kButtonHeight - 2; ++y) {
            img.Blend(2, y, kGold, 0.8f);
            img.Blend(kButtonWidth - 3, y, kGold, 0.8f);
        }
    }
    for (int x : {8, kButtonWidth - 8})
        for (int y : {8, kButtonHeight - 8}) {
            img.Disc(static_cast<float>(x), static_cast<float>(y), 2.6f, kInk);
            img.Disc(static_cast<float>(x) - 0.4f, static_cast<float>(y) - 0.4f, 1.8f, grey ? Rgba{150, 150, 150, 255} : kGold);
        }
    return img;
}

Image MakeButton() {
    Image img(kButtonWidth, kButtonHeight * 4);
    img.Draw(MakeButtonFace(1.0f, false, false, false), 0, 0);
    img.Draw(MakeButtonFace(1.2f, false, true, false), 0, kButtonHeight);
    img.Draw(MakeButtonFace(0.8f, true, false, false), 0, kButtonHeight * 2);
    img.Draw(MakeButtonFace(0.9f, false, false, true), 0, kButtonHeight * 3);
    return img;
}

// The widgets' pictures in one texture: the combo box's field on top, under
// it the drop button's four looks and the dial's three positions.
constexpr int kFieldWidth = 160;
constexpr int kFieldHeight = 24;
constexpr int kDropSize = 20;
constexpr int kDialSize = 24;
constexpr int kDialX = 4 * kDropSize;

void DrawField(Image& img) {
    img.Fill(0, 0, kFieldWidth, kFieldHeight, kParchment);
    img.Noise(0, 0, kFieldWidth, kFieldHeight, 0.06f, 5, 23);
    img.Bevel(1, 1, kFieldWidth - 2, kFieldHeight - 2, 1, 0.7f, 1.2f);
    for (int x = 0; x < kFieldWidth; ++x) {
        img.Set(x, 0, kInk);
        img.Set(x, kFieldHeight - 1, kInk);
    }
    for (int y = 0; y < kFieldHeight; ++y) {
        img.Set(0, y, kInk);
        img.Set(kFieldWidth - 1, y, kInk);
    }
}

void DrawDropButton(Image& img, int ox, float brightness, bool sunk, bool gilded, bool grey) {
    const int oy = kFieldHeight;
    Image face = WoodenPlaque(kDropSize, kDropSize, 41, brightness, sunk, grey);
    const float shift = sunk ? 1.0f : 0.0f;
    const Rgba arrow = grey ? Rgba{170, 170, 170, 255} : gilded ? kGoldLight : kGold;
    face.Polygon({{5 + shift, 7 + shift}, {15 + shift, 7 + shift}, {10 + shift, 14 + shift}}, kInk);
    face.Polygon({{6.5f + shift, 8 + shift}, {13.5f + shift, 8 + shift}, {10 + shift, 12.6f + shift}}, arrow);
    img.Draw(face, ox, oy);
}

void DrawDial(Image& img, int ox, int position) {
    const int oy = kFieldHeight;
    const float cx = static_cast<float>(ox) + kDialSize / 2.0f, cy = static_cast<float>(oy) + kDialSize / 2.0f;
    img.Disc(cx, cy, 11.0f, kInk);
    img.Disc(cx, cy, 9.6f, kGold);
    img.Disc(cx - 1.2f, cy - 1.2f, 6.5f, kGoldLight);
    img.Disc(cx, cy, 6.0f, kGold);
    // Marks at the three positions: left, up, right of the top half.
    constexpr float kAngles[3] = {-2.5f, -1.5708f, -0.64f};
    for (float a : kAngles)
        img.Line(cx + 7.5f * std::cos(a), cy + 7.5f * std::sin(a), cx + 9.5f * std::cos(a), cy + 9.5f * std::sin(a),
                 1.2f, kInk);
    const float a = kAngles[position];
    img.Line(cx, cy, cx + 8.0f * std::cos(a), cy + 8.0f * std::sin(a), 1.8f, kInk);
    img.Disc(cx, cy, 1.8f, kInk);
}

Image MakeWidgets() {
    Image img(kFieldWidth, kFieldHeight + kDialSize);
    DrawField(img);
    DrawDropButton(img, 0, 1.0f, false, false, false);
    DrawDropButton(img, kDropSize, 1.2f, false, true, false);
    DrawDropButton(img, 2 * kDropSize, 0.8f, true, false, false);
    DrawDropButton(img, 3 * kDropSize, 0.9f, false, false, true);
    for (int p = 0; p < 3; ++p) DrawDial(img, kDialX + p * kDialSize, p);
    return img;
}

// The sections of the standard list box, combo box and state switch.
std::string WidgetSections() {
    std::vector<std::string> frames = {Frame(0, 0, kFieldWidth, kFieldHeight)};
    for (int look = 0; look < 4; ++look) frames.push_back(Frame(look * kDropSize, kFieldHeight, kDropSize, kDropSize));
    for (int p = 0; p < 3; ++p) frames.push_back(Frame(kDialX + p * kDialSize, kFieldHeight, kDialSize, kDialSize));
    std::string ini = TextureSection(15004, "textures/interface/widgets.png", frames, true);
    const std::string script = "./scripts/default.ini";
    ini += PictureSection(15020, 15004, 0, kFieldWidth, kFieldHeight, script, 0);
    for (int look = 0; look < 4; ++look)
        ini += PictureSection(15021 + look, 15004, 1 + look, kDropSize, kDropSize, script, 0);
    for (int p = 0; p < 3; ++p) ini += PictureSection(15030 + p, 15004, 5 + p, kDialSize, kDialSize, script, 0);
    // A list of ink on parchment with a red selection, framed cells and a
    // wooden scroll bar; the combo box's list is parchment text on wood.
    ini += "[ListBox0]\r\nFGColor = 0xFF2E1C10\r\nHLColor = 0xFFB03A1E\r\nBGColor = 0x80000000\r\n"
           "HeaderFont = 1\r\nHeaderHeight = 20\r\nScroll = true\r\nSize = 220 120\r\nScrollWidth = 14\r\n"
           "ListType = 1\r\nBarFGColor = 0xFF8A5A2C\r\nBarHLColor = 0xFFD6AC54\r\n\r\n"
           "[ListBox1]\r\nFGColor = 0xFFE8D6AC\r\nHLColor = 0xFFFFC83C\r\nHeaderFont = 1\r\nHeaderHeight = 20\r\n"
           "Scroll = true\r\nSize = 160 80\r\nScrollWidth = 12\r\nBarFGColor = 0xFFD6AC54\r\n"
           "BarHLColor = 0xFFF8E096\r\n\r\n";
    ini += "[Button15020]\r\nSize = 20 20\r\nNeutral = 15021\r\nHover = 15022\r\nPressed = 15023\r\n"
           "Disable = 15024\r\n\r\n";
    ini += "[ComboBox0]\r\nSize = 160 80\r\nListID = 1\r\nButtonID = 15020\r\nBackground = 15020\r\n"
           "TextOffs = 0 0\r\nFontID = 1\r\nTextColor = 0xFF2E1C10\r\n\r\n";
    ini += "[State0]\r\nSize = 24 24\r\nCount = 3\r\nID0 = 15030\r\nID1 = 15031\r\nID2 = 15032\r\n\r\n";
    return ini;
}

// The gauge: four looks side by side, one for each visual state of the bar.
constexpr int kGaugeWidth = 20;
constexpr int kGaugeHeight = 120;

void DrawGauge(Image& img, int ox, Rgba liquid) {
    img.Fill(ox, 0, kGaugeWidth, kGaugeHeight, kGold);
    img.Bevel(ox, 0, kGaugeWidth, kGaugeHeight, 2, 1.25f, 0.6f);
    // The liquid behind the glass: darker at the bottom, a lighter stripe
    // where the glass catches the light.
    img.VerticalGradient(ox + 3, 3, kGaugeWidth - 6, kGaugeHeight - 6, Scale(liquid, 1.25f), Scale(liquid, 0.7f));
    img.Noise(ox + 3, 3, kGaugeWidth - 6, kGaugeHeight - 6, 0.05f, 6, 31);
    for (int y = 4; y < kGaugeHeight - 4; ++y) {
        img.Blend(ox + 5, y, kGlass, 0.9f);
        img.Blend(ox + 6, y, kGlass, 0.5f);
    }
    // A mark every tenth, longer at the half.
    for (int tenth = 1; tenth < 10; ++tenth) {
        const float y = 3 + (kGaugeHeight - 6) * tenth / 10.0f;
        const float length = tenth == 5 ? 8.0f : 4.0f;
        img.Line(static_cast<float>(ox + kGaugeWidth - 3) - length, y, static_cast<float>(ox + kGaugeWidth - 3), y, 1.0f,
                 kInk);
    }
}

Image MakeGauge() {
    Image img(4 * kGaugeWidth, kGaugeHeight);
    const Rgba liquids[4] = {{176, 120, 40, 255}, {40, 128, 112, 255}, {150, 36, 40, 255}, {224, 176, 64, 255}};
    for (int look = 0; look < 4; ++look) DrawGauge(img, look * kGaugeWidth, liquids[look]);
    return img;
}

std::string GaugeSections() {
    std::vector<std::string> frames;
    for (int look = 0; look < 4; ++look) frames.push_back(Frame(look * kGaugeWidth, 0, kGaugeWidth, kGaugeHeight));
    std::string ini = TextureSection(15005, "textures/interface/gauge.png", frames, true);
    for (int look = 0; look < 4; ++look)
        ini += PictureSection(15040 + look, 15005, look, kGaugeWidth, kGaugeHeight, "./scripts/default.ini", 0);
    // The colours stand in for a look whose picture is missing.
    ini += "[STATUSBAR0]\r\nSize = 20 120\r\nType = Vertical\r\nRange = 0 100\r\n"
           "AnimID0 = 15040\r\nAnimID1 = 15041\r\nAnimID2 = 15042\r\nAnimID3 = 15043\r\n"
           "Color0 = 0xFFB07828\r\nColor1 = 0xFF288070\r\nColor2 = 0xFF962428\r\nColor3 = 0xFFE0B040\r\n\r\n";
    return ini;
}

Image MakeInvalid() {
    // A texture that could not be found shows as a loud checkerboard.
    Image img(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            img.Set(x, y, ((x / 4 + y / 4) & 1) ? Rgba{255, 0, 255, 255} : Rgba{20, 20, 20, 255});
    return img;
}

bool GenerateInterfaceArt(datagen::DataGenContext& ctx) {
    bool ok = WritePng(ctx, "textures/interface/pointers.png", MakePointers()) &&
              WritePng(ctx, "textures/interface/parchment.png", MakeParchment()) &&
              WritePng(ctx, "textures/interface/wood.png", MakeWood(64, 64, 5)) &&
              WritePng(ctx, "textures/interface/button.png", MakeButton()) &&
              WritePng(ctx, "textures/interface/widgets.png", MakeWidgets()) &&
              WritePng(ctx, "textures/interface/gauge.png", MakeGauge()) &&
              ctx.WriteBinary("Invalid.tga", MakeInvalid().ToTga());
    if (!ok) return false;

    std::vector<std::string> pointerFrames;
    for (int i = 0; i <= kHourglassFrames; ++i) pointerFrames.push_back(std::to_string(i * kPointerSize) + " 0 32 32");

    std::string ini =
        "; Standard resources: pointers, list fills, the default button.\r\n"
        "[TEXLIST15000]\r\nCount = 6\r\nIDs = 15000 15001 15002 15003 15004 15005\r\nFiles = ./scripts/default.ini\r\n\r\n";
    ini += TextureSection(15000, "textures/interface/pointers.png", pointerFrames, true);
    ini += TextureSection(15001, "textures/interface/parchment.png", {"0 0 64 64"}, false);
    ini += TextureSection(15002, "textures/interface/wood.png", {"0 0 64 64"}, false);
    ini += TextureSection(15003, "textures/interface/button.png", {"0 0 128 32", "0 32 128 32", "0 64 128 32", "0 96 128 32"},
                   true);
    // Pointer 0: the arrow, still. Pointer 1: the hourglass, a frame every 250 ms.
    ini += "[ANIM15000]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = 15000 0 0 0 0 32 32 0\r\n"
           "TimerCount = 1\r\nTimers = ./scripts/default.ini\r\nTimerIDs = 15000\r\n\r\n"
           "[TIMER15000]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    ini += "[ANIM15001]\r\nCount = 4\r\n";
    for (int f = 0; f < kHourglassFrames; ++f)
        ini += "FrameCount" + std::to_string(f) + " = 1\r\nFrame" + std::to_string(f) + " = 15000 " +
               std::to_string(f + 1) + " 0 0 0 32 32 0\r\n";
    ini += "TimerCount = 1\r\nTimers = ./scripts/default.ini\r\nTimerIDs = 15001\r\n\r\n"
           "[TIMER15001]\r\nCount = 3\r\nTimes = 250 500 750\r\n\r\n";
    // The picture and the still motion of every button that names none.
    ini += "[ANIM0]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = 15003 0 0 0 0 128 32 0\r\n"
           "TimerCount = 1\r\nTimers = ./scripts/default.ini\r\nTimerIDs = 0\r\n\r\n"
           "[TIMER0]\r\nCount = 1\r\nTimes = 1000\r\n\r\n"
           "[MOTION2D0]\r\nCount = 2\r\nWayPoints = 0 0 0 0 0 0\r\nTimer = 0\r\nTimerFile = ./scripts/default.ini\r\n\r\n";
    // The other looks of the default button: hover, pressed, disabled.
    for (int look = 1; look <= 3; ++look)
        ini += "[ANIM" + std::to_string(15010 + look) + "]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = 15003 " +
               std::to_string(look) + " 0 0 0 128 32 0\r\nTimerCount = 1\r\nTimers = ./scripts/default.ini\r\n"
               "TimerIDs = 0\r\n\r\n";
    // The controls that name no section of their own: a wooden button with
    // parchment-coloured text, a dark text field framed light and dark.
    ini += "[Button0]\r\nSize = 128 32\r\nNeutral = 0\r\nHover = 15011\r\nPressed = 15012\r\nDisable = 15013\r\n"
           "FontID = 1\r\nTextCL = 0xFFE8D6AC\r\nTextHL = 0xFFFFE9A0\r\nTextDI = 0xFF8A8070\r\nTextOffs = 0 1\r\n\r\n"
           "[TextBox0]\r\nSize = 200 24\r\nDecoration = 2 2 1 1\r\nBackground = 0xC0201408\r\n"
           "TextColor = 0xFFE8D6AC\r\nTextHLColor = 0xFFFFFFFF\r\nFont = 1\r\nHAlign = left\r\nVAlign = vcenter\r\n"
           "CursorCol = 0xFFF8E096\r\n\r\n";
    ini += WidgetSections();
    ini += GaugeSections();
    ctx.AddToFile("scripts/default.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("interface-art", 20, GenerateInterfaceArt);
