// The fast-forward screen: "scripts/accelMap.ini" with one layout for each
// screen size (section 0 800 x 600, 1 1024 x 768, 2 the large size), each a
// small sea overview in the chart's colours made from the same coastlines;
// and the chart list's town markers and date box that the screen draws on it.
#include "DataGen.h"
#include "Image.h"
#include "NavMapArt.h"
#include "SeaCoasts.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using datagen::TextureSection;

constexpr int kChartW = 2400, kChartH = 1800;
constexpr int kScreenTexList = 7;
// First of three consecutive ids, one for each entry of kSizes; the animation ids below run in
// step with it.
constexpr int kFirstBackdropTex = 7001;
constexpr int kFirstBackdropAnim = 10;
constexpr int kFontId = 1;

constexpr int kTownMarkerTex = 30037;
constexpr int kLargeTownMarkerTex = 30021;
constexpr int kInfoBoxTex = 30038;
constexpr int kInfoBoxW = 250, kInfoBoxH = 40;

constexpr Rgba kDeep{70, 102, 116, 255};
constexpr Rgba kShallow{150, 176, 170, 255};
constexpr Rgba kLand{214, 190, 140, 255};
constexpr Rgba kInk{58, 40, 26, 255};
constexpr Rgba kBrass{196, 152, 70, 255};
constexpr Rgba kBrassLight{246, 214, 138, 255};
constexpr Rgba kParchment{232, 214, 172, 255};

struct Size {
    int w, h;
};
// The index here is the number in the Screen sections and the offset of the texture, animation and
// timer ids. The widths must differ, as the backdrop's file name is made from the width alone.
constexpr Size kSizes[3] = {{800, 600}, {1024, 768}, {1920, 1080}};

// The whole sea shrunk to the screen: inked coasts, land as parchment,
// deeper water darker away from the shore, a faint grid of meridians.
Image MakeOverview(int w, int h) {
    // The half takes the centre of each pixel: at 800 wide, column 0 samples chart x 1.5.
    const std::vector<uint8_t> land = datagen::RasterLand(
        w, h, [w](int x) { return (x + 0.5) * kChartW / w; }, [h](int y) { return (y + 0.5) * kChartH / h; });
    // Clamped, so the neighbour tests below may reach past the picture; there they read the border
    // pixel again, and the border itself draws no coast.
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return land[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    };
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool isLand = at(x, y) == datagen::kCoastLand;
            bool coast = false;
            int near = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) coast = coast || at(x + dx, y + dy) != at(x, y);
            // 25 samples, two pixels apart, count the land around. The water is lightest from 12
            // hits on: beside a straight upright shore two pixels off, two columns hit and give
            // 10/12, at three pixels one column gives 5/12, and from five pixels on it is kDeep.
            for (int dy = -4; dy <= 4; dy += 2)
                for (int dx = -4; dx <= 4; dx += 2) near += at(x + dx, y + dy) == datagen::kCoastLand ? 1 : 0;
            // Ink falls only on the water side of a shore, so land keeps its full shape. The
            // land's tint changes in blocks of 3 x 3 pixels and stays below half way to parchment
            // (255/512 at most).
            Rgba c;
            if (coast && !isLand) c = kInk;
            else if (isLand) c = datagen::Mix(kLand, kParchment, (datagen::Hash(x / 3, y / 3, 41) & 0xFF) / 512.0f);
            else c = datagen::Mix(kDeep, kShallow, std::min(near, 12) / 12.0f);
            img.Set(x, y, c);
        }
    img.Noise(0, 0, w, h, 0.05f, 11, 43);
    // Seven lines each way at eighths of the picture, every 100 pixels across at 800 wide, dotted
    // by inking one pixel in six. They come after the noise, which would otherwise grain them too.
    for (int m = 1; m < 8; ++m) {
        const float x = static_cast<float>(m * w) / 8.0f, y = static_cast<float>(m * h) / 8.0f;
        for (int i = 0; i < h; i += 6) img.Blend(static_cast<int>(x), i, kInk, 0.25f);
        for (int i = 0; i < w; i += 6) img.Blend(i, static_cast<int>(y), kInk, 0.25f);
    }
    img.Bevel(0, 0, w, h, 3, 1.2f, 0.6f);
    return img;
}

// Town markers: an inked dot, brass for the home town, red for an office
// town; the large set has three frames a kind, the first of them used.
Image MakeMarkers(int size, int framesPerKind) {
    // One row, the frames of a kind side by side: 24 x 8 for the small set, 108 x 12 for the large
    // one. Row must be called with the same frame size and total count.
    Image img(size * 3 * framesPerKind, size);
    const Rgba fills[3] = {{236, 226, 200, 255}, kBrassLight, {196, 58, 40, 255}};
    for (int kind = 0; kind < 3; ++kind)
        for (int f = 0; f < framesPerKind; ++f) {
            // Kind 1, frame 2 of the large set is cell 5, centred at 5 * 12 + 6 = 66.
            const float cx = static_cast<float>((kind * framesPerKind + f) * size) + size / 2.0f, cy = size / 2.0f;
            img.Disc(cx, cy, size / 2.0f - 0.5f, kInk);
            // The smaller disc leaves an ink rim of 1.5 pixels; later frames take 0.9 and 0.8 of
            // the colour.
            img.Disc(cx, cy, size / 2.0f - 2.0f, datagen::Scale(fills[kind], 1.0f - 0.1f * static_cast<float>(f)));
        }
    return img;
}

// The date and cash box: a parchment plaque in a brass rim.
Image MakeInfoBox() {
    Image img(kInfoBoxW, kInfoBoxH, kBrass);
    // Three pixels of the brass ground stay bare as the rim, and the noise keeps to the parchment.
    img.Fill(3, 3, kInfoBoxW - 6, kInfoBoxH - 6, kParchment);
    img.Noise(3, 3, kInfoBoxW - 6, kInfoBoxH - 6, 0.08f, 5, 47);
    img.Bevel(0, 0, kInfoBoxW, kInfoBoxH, 2, 1.3f, 0.6f);
    // The first entry fixes the type as a pair of floats for the braced ones after it.
    for (const auto& [x, y] : {std::pair{6.0f, 6.0f}, {kInfoBoxW - 6.0f, 6.0f}, {6.0f, kInfoBoxH - 6.0f},
                               {kInfoBoxW - 6.0f, kInfoBoxH - 6.0f}})
        img.Disc(x, y, 2.0f, kBrassLight);
    return img;
}

// Frame rectangles as "x y width height" texts: Row(3, 8) gives "0 0 8 8", "8 0 8 8" and "16 0 8
// 8".
std::vector<std::string> Row(int count, int size) {
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(std::to_string(i * size) + " 0 " + std::to_string(size) + " " + std::to_string(size));
    return frames;
}

bool GenerateFastForwardArt(datagen::DataGenContext& ctx) {
    bool ok = datagen::WritePng(ctx, "textures/navmap/zeitraffer_staedte.png", MakeMarkers(8, 1));
    // The write stands before "&& ok", so a picture is still written after an earlier one failed,
    // while ok stays false.
    ok = datagen::WritePng(ctx, "textures/navmap/zeitraffer_staedte_gross.png", MakeMarkers(12, 3)) && ok;
    ok = datagen::WritePng(ctx, "textures/navmap/zeitraffer_kasten.png", MakeInfoBox()) && ok;
    std::string ini = "; The fast-forward screen by screen size (written by the data generator).\r\n";
    std::string ids;
    // Gives "7001 7002 7003"; the Count written below must equal the number of ids.
    for (int s = 0; s < 3; ++s) ids += (s ? " " : "") + std::to_string(kFirstBackdropTex + s);
    ini += "[TEXLIST" + std::to_string(kScreenTexList) + "]\r\nCount = 3\r\nIDs = " + ids +
           "\r\nFiles = ./scripts/accelMap.ini\r\n\r\n";
    for (int s = 0; s < 3; ++s) {
        const Size& size = kSizes[s];
        const std::string file = "textures/fastforward/sea" + std::to_string(size.w) + ".png";
        ok = datagen::WritePng(ctx, file.c_str(), MakeOverview(size.w, size.h)) && ok;
        const std::string w = std::to_string(size.w), h = std::to_string(size.h), n = std::to_string(s);
        const std::string anim = std::to_string(kFirstBackdropAnim + s);
        ini += TextureSection(kFirstBackdropTex + s, file.c_str(), {"0 0 " + w + " " + h}, false);
        ini += "[SCREEN" + n + "]\r\nSize = " + w + " " + h + "\r\n\r\n";
        ini += "[Screen" + n + "]\r\nAnimBGID = " + anim + "\r\nFontID = " + std::to_string(kFontId) + "\r\n\r\n";
        // A still backdrop: one frame over the whole screen, with a timer section of the
        // animation's own number in the same file.
        ini += "[ANIM" + anim + "]\r\nCount = 1\r\nFrameCount0 = 1\r\nFrame0 = " +
               std::to_string(kFirstBackdropTex + s) + " 0 0 0 0 " + w + " " + h +
               " 0\r\nTimerCount = 1\r\nTimers = ./scripts/accelMap.ini\r\nTimerIDs = " + anim + "\r\nPos = 0 0\r\n\r\n" +
               "[TIMER" + anim + "]\r\nCount = 1\r\nTimes = 1000\r\n\r\n";
    }
    ctx.AddToFile("scripts/accelMap.ini", ini);
    return ok;
}

} // namespace

namespace datagen {

std::vector<int> FastForwardChartTextureIds() { return {kLargeTownMarkerTex, kTownMarkerTex, kInfoBoxTex}; }

std::string FastForwardChartTextureSections() {
    // Paths and frame counts repeat those in GenerateFastForwardArt and must change with them. In
    // the large set the kinds begin at frames 0, 3 and 6.
    return TextureSection(kTownMarkerTex, "textures/navmap/zeitraffer_staedte.png", Row(3, 8), true) +
           TextureSection(kLargeTownMarkerTex, "textures/navmap/zeitraffer_staedte_gross.png", Row(9, 12), true) +
           TextureSection(kInfoBoxTex, "textures/navmap/zeitraffer_kasten.png",
                          {"0 0 " + std::to_string(kInfoBoxW) + " " + std::to_string(kInfoBoxH)}, true);
}

} // namespace datagen

VELMORA_DATAGEN("fast-forward art", 32, GenerateFastForwardArt);
