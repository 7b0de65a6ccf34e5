// The expedition window's pictures and settings in "scripts/parchment.ini":
// - texture list 21000: the chart of the far coasts (21000: the whole chart,
//   the New World's islands in the west and the southern seas in the east;
//   21001: the southern seas enlarged, as the window shows them before any
//   coast of the New World is known), the markers (21002: a place, the
//   chosen point, a stop), the title band (21003) and the frame's nine
//   pieces (31002: corners, edges and the paper inside);
// - section "Parchment4": margins, title height and the picture ids;
// - the gold field ("TextBox1").
// Every place of the game stands on a coast: the land is value noise,
// bent near each place so that the shore runs through its point.
#include "DataGen.h"
#include "Image.h"

#include "world/ExpeditionTable.h"
#include "world/ForeignPlace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using datagen::Image;
using datagen::Rgba;
using velmora::CForeignPlace;
using velmora::ExpeditionPoint;

constexpr int kChartTex = 21000;
constexpr int kSouthTex = 21001;
constexpr int kMarkerTex = 21002;
constexpr int kBandTex = 21003;
constexpr int kFrameTex = 31002;
constexpr int kW = velmora::CExpeditionTable::kMapWidth;
constexpr int kH = velmora::CExpeditionTable::kMapHeight;
constexpr int kMarker = 11;
constexpr int kBandW = 300, kBandH = 34;
constexpr int kPiece = 16;
constexpr int kTitleHeight = 40;
// The southern seas' corner of the chart and its scale in the enlarged view.
constexpr float kSouthX = 186.0f, kSouthY = 16.0f, kSouthScale = 0.53f;
// How far around a place the shore is bent through it.
constexpr float kShoreReach = 7.0f;

struct Shore {
    float px, py, nx, ny; // the place and the way to the land
};

float LandNoise(float x, float y) {
    float v = 0.0f, amp = 0.55f, f = 1.0f / 28.0f;
    for (uint32_t o = 0; o < 4; ++o) {
        v += amp * datagen::ValueNoise(x * f, y * f, 0xE7A1u + o * 31u);
        amp *= 0.5f;
        f *= 2.0f;
    }
    return v;
}

// Land height without the shores: islands in the west, in the east a
// northern and a southern coast with the sea between.
float BaseLand(float x, float y) {
    const float n = LandNoise(x, y);
    const float west = n - 0.56f + (x < 12.0f ? 0.3f : 0.0f);
    const float mid = 52.0f + 14.0f * std::sin(x * 0.045f);
    const float band = std::fabs(y - mid) / 40.0f;
    // Open ocean between the two worlds, the east fading in across it.
    const float ocean = x < 200.0f ? (200.0f - x) / 60.0f * 0.3f : 0.0f;
    const float east = n - 0.55f + (band - 0.6f) * 0.6f - ocean;
    const float t = std::clamp((x - 140.0f) / 60.0f, 0.0f, 1.0f);
    return west * (1.0f - t) + east * t;
}

std::vector<Shore> Shores() {
    std::vector<Shore> out;
    for (int p = 0; p < CForeignPlace::kPlaces; ++p) {
        const ExpeditionPoint at = CForeignPlace::PointOf(static_cast<uint8_t>(p));
        // The land lies the way the base land rises.
        const float x = static_cast<float>(at.x), y = static_cast<float>(at.y);
        float gx = BaseLand(x + 3, y) - BaseLand(x - 3, y);
        float gy = BaseLand(x, y + 3) - BaseLand(x, y - 3);
        const float len = std::sqrt(gx * gx + gy * gy);
        if (len < 1e-4f) {
            gx = 0.0f;
            gy = y < 75.0f ? -1.0f : 1.0f;
        } else {
            gx /= len;
            gy /= len;
        }
        out.push_back({x, y, gx, gy});
    }
    return out;
}

// Land (> 0) or sea at a chart point, the shores bent through the places.
float Land(float x, float y, const std::vector<Shore>& shores) {
    float v = BaseLand(x, y);
    for (const Shore& s : shores) {
        const float dx = x - s.px, dy = y - s.py;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d >= kShoreReach) continue;
        const float side = (dx * s.nx + dy * s.ny) - 1.5f;
        const float w = 1.0f - d / kShoreReach;
        v = v * (1.0f - w) + side * 0.2f * w;
    }
    return v;
}

Image MakeChart(bool south, const std::vector<Shore>& shores) {
    std::vector<float> land(static_cast<size_t>(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float cx = south ? x * kSouthScale + kSouthX : static_cast<float>(x);
            const float cy = south ? y * kSouthScale + kSouthY : static_cast<float>(y);
            land[static_cast<size_t>(y) * kW + static_cast<size_t>(x)] = Land(cx, cy, shores);
        }
    auto at = [&](int x, int y) {
        x = std::clamp(x, 0, kW - 1);
        y = std::clamp(y, 0, kH - 1);
        return land[static_cast<size_t>(y) * kW + static_cast<size_t>(x)];
    };
    const Rgba sea{150, 170, 150, 255}, deep{118, 142, 128, 255}, ground{206, 178, 120, 255}, hill{168, 132, 82, 255},
        ink{70, 48, 26, 255};
    Image img(kW, kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const float v = at(x, y);
            const float grain = 0.92f + 0.16f * datagen::ValueNoise(x * 0.3f, y * 0.3f, 0x5A11u);
            Rgba c;
            if (v > 0.0f) {
                c = datagen::Mix(ground, hill, std::clamp(v * 4.0f, 0.0f, 1.0f));
            } else {
                // The sea darkens away from the coast, with hatching near it.
                c = datagen::Mix(sea, deep, std::clamp(-v * 5.0f, 0.0f, 1.0f));
                if (v > -0.05f && (x + y) % 4 == 0) c = datagen::Mix(c, ink, 0.25f);
            }
            const bool coast = (v > 0.0f) != (at(x + 1, y) > 0.0f) || (v > 0.0f) != (at(x, y + 1) > 0.0f);
            if (coast) c = datagen::Mix(c, ink, 0.8f);
            img.Set(x, y, datagen::Scale(c, grain));
        }
    // A thin ink border round the chart.
    for (int x = 0; x < kW; ++x) {
        img.Set(x, 0, ink);
        img.Set(x, kH - 1, ink);
    }
    for (int y = 0; y < kH; ++y) {
        img.Set(0, y, ink);
        img.Set(kW - 1, y, ink);
    }
    return img;
}

Image MakeMarkers() {
    Image img(3 * kMarker, kMarker);
    const float c = kMarker / 2.0f;
    // A place: a red seal with a gold rim.
    img.Disc(c, c, 5.0f, Rgba{212, 170, 60, 255});
    img.Disc(c, c, 3.6f, Rgba{160, 24, 20, 255});
    // The chosen point: a blue ring with a cross.
    img.Disc(kMarker + c, c, 5.0f, Rgba{20, 50, 150, 255});
    img.Disc(kMarker + c, c, 3.4f, Rgba{0, 0, 0, 0});
    for (int i = 0; i < kMarker; ++i) {
        img.Set(kMarker + i, kMarker / 2, Rgba{20, 50, 150, 255});
        img.Set(kMarker + kMarker / 2, i, Rgba{20, 50, 150, 255});
    }
    // A stop: a dark anchor disc.
    img.Disc(2 * kMarker + c, c, 4.6f, Rgba{40, 28, 16, 255});
    img.Disc(2 * kMarker + c, c, 2.4f, Rgba{236, 220, 170, 255});
    return img;
}

Image MakeBand() {
    Image img(kBandW, kBandH);
    const Rgba cloth{150, 40, 32, 255}, dark{96, 22, 18, 255}, gold{214, 176, 80, 255};
    std::vector<std::pair<float, float>> ribbon = {{10, 3}, {kBandW - 10.0f, 3}, {kBandW - 1.0f, kBandH / 2.0f},
                                                   {kBandW - 10.0f, kBandH - 3.0f}, {10, kBandH - 3.0f},
                                                   {1, kBandH / 2.0f}};
    img.Polygon(ribbon, cloth);
    img.Noise(0, 0, kBandW, kBandH, 0.08f, 6, 0xBA4Du);
    for (int x = 14; x < kBandW - 14; ++x) {
        img.Blend(x, 6, gold, 0.9f);
        img.Blend(x, kBandH - 7, gold, 0.9f);
        img.Blend(x, kBandH - 4, dark, 0.6f);
    }
    return img;
}

Image MakeFrame() {
    Image img(3 * kPiece, 3 * kPiece);
    const Rgba paper{226, 208, 164, 255}, wood{104, 66, 34, 255}, light{150, 104, 60, 255};
    img.Fill(0, 0, 3 * kPiece, 3 * kPiece, paper);
    img.Noise(0, 0, 3 * kPiece, 3 * kPiece, 0.06f, 5, 0xF7A3u);
    // The wooden frame: the outer 7 pixels of the corner and edge pieces.
    constexpr int kRim = 7;
    for (int y = 0; y < 3 * kPiece; ++y)
        for (int x = 0; x < 3 * kPiece; ++x) {
            const int px = x / kPiece, py = y / kPiece, ix = x % kPiece, iy = y % kPiece;
            const bool left = px == 0 && ix < kRim, right = px == 2 && ix >= kPiece - kRim;
            const bool top = py == 0 && iy < kRim, bottom = py == 2 && iy >= kPiece - kRim;
            if (!(left || right || top || bottom)) continue;
            const float grain = 0.85f + 0.3f * datagen::ValueNoise(x * 0.15f, y * 0.9f, 0x3D1u);
            Rgba c = datagen::Scale(wood, grain);
            if ((left && ix == 0) || (top && iy == 0)) c = light;
            if ((right && ix == kPiece - 1) || (bottom && iy == kPiece - 1)) c = Rgba{52, 32, 16, 255};
            img.Set(x, y, c);
        }
    return img;
}

bool GenerateExpeditionArt(datagen::DataGenContext& ctx) {
    const std::vector<Shore> shores = Shores();
    bool ok = datagen::WritePng(ctx, "textures/expedicion/carta.png", MakeChart(false, shores));
    ok = datagen::WritePng(ctx, "textures/expedicion/mares_del_sur.png", MakeChart(true, shores)) && ok;
    ok = datagen::WritePng(ctx, "textures/expedicion/marcas.png", MakeMarkers()) && ok;
    ok = datagen::WritePng(ctx, "textures/expedicion/banda.png", MakeBand()) && ok;
    ok = datagen::WritePng(ctx, "textures/expedicion/marco.png", MakeFrame()) && ok;
    if (!ok) return false;
    using datagen::Frame;
    std::string ini = "; The expedition window.\r\n";
    ini += "[TEXLIST21000]\r\nCount = 5\r\nIDs = 21000 21001 21002 21003 31002\r\nFiles = ./scripts/parchment.ini\r\n\r\n";
    ini += datagen::TextureSection(kChartTex, "textures/expedicion/carta.png", {Frame(0, 0, kW, kH)}, false);
    ini += datagen::TextureSection(kSouthTex, "textures/expedicion/mares_del_sur.png", {Frame(0, 0, kW, kH)}, false);
    ini += datagen::TextureSection(kMarkerTex, "textures/expedicion/marcas.png",
                                   {Frame(0, 0, kMarker, kMarker), Frame(kMarker, 0, kMarker, kMarker),
                                    Frame(2 * kMarker, 0, kMarker, kMarker)},
                                   true);
    ini += datagen::TextureSection(kBandTex, "textures/expedicion/banda.png", {Frame(0, 0, kBandW, kBandH)}, true);
    std::vector<std::string> pieces;
    for (int py = 0; py < 3; ++py)
        for (int px = 0; px < 3; ++px) pieces.push_back(Frame(px * kPiece, py * kPiece, kPiece, kPiece));
    ini += datagen::TextureSection(kFrameTex, "textures/expedicion/marco.png", pieces, false);
    ini += "[Parchment4]\r\nLO_Size = 12\r\nRE_Size = 14\r\nUN_Size = 15\r\nTitelHoehe = " +
           std::to_string(kTitleHeight) + "\r\nIDBack = 21000\r\nIDRahmen = 31002\r\n\r\n";
    ini += "[TextBox1]\r\nSize = 70 22\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\nTextColor = 0xFF000000\r\n"
           "TextHLColor = 0xFF000000\r\nHAlign = right\r\nDecoration = 0 0 0 0\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("expedition window", 32, GenerateExpeditionArt);
