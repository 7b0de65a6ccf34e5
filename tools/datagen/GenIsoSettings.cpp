// The town view's settings, "scripts/iso.ini" section "LIGHTNINGVIEW0": its
// folders and file kinds, the tile shape, scroll, sound and weather values;
// and the two pictures made from the tile shape, the detect bitmap (which
// tile a pixel of a cell belongs to) and the sample tile (one diamond on the
// colour key), both from the rule the view picks with.
#include "DataGen.h"
#include "Image.h"

#include "world/TileGeometry.h"

#include <string>
#include <vector>

using velmora::kStandardTileShape;
using velmora::TileShape;

namespace {

constexpr const char* kDetectFile = "iso/detect.tga";
constexpr const char* kSampleTileFile = "iso/sampletile.png";
constexpr const char* kSparkleFile = "iso/sparkle.png";
constexpr int kDetectBitmapId = 30900;
constexpr int kSparkleId = 30901;
constexpr int kSparkleSize = 16;
constexpr int kSparkleFrames = 4;
// The fog over the town: one soft cloud picture, tiled over the view.
constexpr const char* kFogFile = "iso/fog.png";
constexpr int kFogId = 30902;
constexpr int kFogSize = 256;

// A colour-mapped TGA keeps its bytes as they are in the graphics library,
// which is what the view reads. The palette only makes the picture legible:
// the own tile light, each neighbour its own colour.
std::vector<uint8_t> DetectTga(const TileShape& s, const std::vector<uint8_t>& values) {
    const int w = s.tileW + 1, h = s.tileH + 2;
    std::vector<uint8_t> out(18, 0);
    out[1] = 1;   // colour map present
    out[2] = 1;   // colour-mapped, uncompressed
    out[6] = 1;   // 256 entries from 0
    out[7] = 24;  // bits per entry
    out[12] = uint8_t(w & 0xFF);
    out[13] = uint8_t(w >> 8);
    out[14] = uint8_t(h & 0xFF);
    out[15] = uint8_t(h >> 8);
    out[16] = 8;
    out[17] = 0x20; // rows from the top
    for (int i = 0; i < 256; ++i) {
        uint8_t b = 0, g = 0, r = 0;
        if (i > velmora::kDetectOwnAbove) {
            b = g = r = 230;
        } else if (i % 32 == 0) {
            r = uint8_t(60 + i / 2);
            g = uint8_t(200 - i / 2);
            b = uint8_t(40 + (i * 3) % 200);
        }
        out.insert(out.end(), {b, g, r});
    }
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

// The sample tile: one cell with the diamond of its own tile, grass-green
// with a light rim, on the colour key (0xFF00FF) everywhere else.
datagen::Image SampleTile(const TileShape& s) {
    datagen::Image img(s.tileW, s.tileH + 1, datagen::Rgba{255, 0, 255, 255});
    for (int y = 0; y <= s.tileH; ++y)
        for (int x = 0; x < s.tileW; ++x) {
            if (velmora::DetectValueAt(s, x, y) <= velmora::kDetectOwnAbove) continue;
            const bool rim = velmora::DetectValueAt(s, x - 1, y) <= velmora::kDetectOwnAbove ||
                             velmora::DetectValueAt(s, x + 1, y) <= velmora::kDetectOwnAbove ||
                             velmora::DetectValueAt(s, x, y - 1) <= velmora::kDetectOwnAbove ||
                             velmora::DetectValueAt(s, x, y + 1) <= velmora::kDetectOwnAbove;
            const uint32_t grain = datagen::Hash(x, y, 71) % 24;
            img.Set(x, y, rim ? datagen::Rgba{214, 226, 170, 255}
                              : datagen::Rgba{uint8_t(88 + grain), uint8_t(132 + grain), 62, 255});
        }
    return img;
}

// Four frames of a glint on the water, growing and fading.
datagen::Image Sparkle() {
    datagen::Image img(kSparkleSize * kSparkleFrames, kSparkleSize);
    for (int f = 0; f < kSparkleFrames; ++f) {
        const float c = float(f * kSparkleSize) + kSparkleSize / 2.0f, m = kSparkleSize / 2.0f;
        const float arm = 2.0f + float(f == 3 ? 1 : f) * 2.0f;
        const auto a = uint8_t(f == 3 ? 120 : 230);
        img.Line(c - arm, m, c + arm, m, 1.2f, datagen::Rgba{255, 255, 240, a});
        img.Line(c, m - arm, c, m + arm, 1.2f, datagen::Rgba{255, 255, 240, a});
        img.Disc(c, m, 1.5f, datagen::Rgba{255, 255, 255, a});
    }
    return img;
}

// Smooth noise on a lattice of `cells` x `cells` that wraps at the
// picture's edges, so the tiles meet without a seam.
float WrappedNoise(int x, int y, int cells, uint32_t seed) {
    const float cell = float(kFogSize) / float(cells);
    const float fx = float(x) / cell, fy = float(y) / cell;
    const int x0 = int(fx), y0 = int(fy);
    const float tx = fx - float(x0), ty = fy - float(y0);
    const float sx = tx * tx * (3 - 2 * tx), sy = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) { return float(datagen::Hash(i % cells, j % cells, seed) % 1024) / 1023.0f; };
    const float top = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float bottom = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return top + (bottom - top) * sy;
}

// White cloud noise: thick everywhere, thicker in soft patches; the
// weather's colour tints it as it is drawn.
datagen::Image Fog() {
    datagen::Image img(kFogSize, kFogSize);
    for (int y = 0; y < kFogSize; ++y)
        for (int x = 0; x < kFogSize; ++x) {
            const float n = 0.55f * WrappedNoise(x, y, 4, 11) + 0.3f * WrappedNoise(x, y, 8, 12) +
                            0.15f * WrappedNoise(x, y, 16, 13);
            img.Set(x, y, datagen::Rgba{255, 255, 255, uint8_t(150 + n * 105)});
        }
    return img;
}

std::string Int3(int a, int b, int c) {
    return std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c);
}

bool GenerateIsoSettings(datagen::DataGenContext& ctx) {
    const TileShape& s = kStandardTileShape;
    if (!ctx.WriteBinary(kDetectFile, DetectTga(s, velmora::MakeDetectBitmap(s))) ||
        !datagen::WritePng(ctx, kSampleTileFile, SampleTile(s)) || !datagen::WritePng(ctx, kSparkleFile, Sparkle()) ||
        !datagen::WritePng(ctx, kFogFile, Fog()))
        return false;

    std::vector<std::string> sparkleFrames;
    for (int f = 0; f < kSparkleFrames; ++f)
        sparkleFrames.push_back(Int3(f * kSparkleSize, 0, kSparkleSize) + " " + std::to_string(kSparkleSize));

    std::string ini =
        "; The town view: where its objects, figures and places are, the shape\r\n"
        "; of its tiles, and its scroll, sound and weather settings.\r\n"
        "[LIGHTNINGVIEW0]\r\n"
        "TilePath = ./iso/objects/\r\n"
        "TileFormat = obj\r\n"
        "ShaderFormat = png\r\n"
        "CreaturePath = ./iso/creatures/\r\n"
        "CreatureFormat = lcr\r\n"
        "SpawnFormat = spw\r\n"
        "NodesFormat = nod\r\n"
        "TownFormat = map\r\n"
        "TownPath = ./iso/maps\r\n"
        "SampleTile = " + std::string(kSampleTileFile) + "\r\n"
        "SeaBattleShaderCnt = 2\r\n"
        "ShadowClipCorrect = 4\r\n"
        "FogTexBase = " + std::to_string(kFogId) + "\r\n"
        "FogTexCnt = 1\r\n"
        // The tallest figure reaches three row pairs above its tile.
        "MaxCreatureStripHeight = 3\r\n"
        "DownVector = " + Int3(s.downX, s.downY, 0) + "\r\n"
        "TileSize = " + Int3(s.tileW, s.tileH, 0) + "\r\n"
        "WaterSparkleTexID = " + std::to_string(kSparkleId) + "\r\n"
        // Two tiles each tenth of a second: a held key crosses the view in
        // about a second.
        "ScrollDelay = 100\r\n"
        "SiteColor = 0x6040C040\r\n"
        "DetectBitmap = " + std::to_string(kDetectBitmapId) + "\r\n"
        "GebaeudeSoundListBase = 10000\r\n"
        "SoundsProGebaeude = 5\r\n"
        "GebaeudeMinDist = 200\r\n"
        "PanDist = 400\r\n"
        "VolDist = 600\r\n"
        "GebaeudeTypLockTime = 4000\r\n"
        "GebaeudeKanalLockTime = 2000\r\n"
        "BuildingCollapseList = 6900\r\n"
        "ShipSelSoundID = 6950\r\n"
        "ShipInOutSoundList = 6960\r\n"
        "ChurchSoundList = 6970\r\n\r\n";
    ini += datagen::TextureSection(kDetectBitmapId, kDetectFile,
                                   {Int3(0, 0, s.tileW + 1) + " " + std::to_string(s.tileH + 2)}, false);
    ini += datagen::TextureSection(kSparkleId, kSparkleFile, sparkleFrames, true);
    ini += datagen::TextureSection(kFogId, kFogFile, {Int3(0, 0, kFogSize) + " " + std::to_string(kFogSize)}, true);
    ctx.AddToFile("scripts/iso.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("iso settings", 20, GenerateIsoSettings);
