// The expedition map and the mission map's piece. The map is the list of
// points of the far coasts ("scripts/Expeditionen.dat", u16 pairs in the
// 400 x 150 space of the discovery chart): first the hundred points of the
// New World's coasts west of the route's waypoints, with the native
// villages among them, then the southern seas with the foreign ports. The
// piece (texture 21004) is one ninth of a torn sea-chart sheet: clear in
// the middle, so the chart shows through, browned and creased at its edges.

#include "DataGen.h"
#include "Image.h"
#include "NavMapArt.h"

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
using velmora::CExpeditionTable;
using velmora::CForeignPlace;
using velmora::ExpeditionPoint;

constexpr int kMapPieceTex = 21004;
constexpr int kPieceW = 96;
constexpr int kPieceH = 72;
constexpr int kNewWorldPoints = CExpeditionTable::kFirstGroup;
constexpr int kSouthernPoints = 200;

bool TooClose(const std::vector<ExpeditionPoint>& points, ExpeditionPoint p, int least) {
    for (const ExpeditionPoint& q : points)
        if ((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) < least * least) return true;
    return false;
}

// Points scattered by the hash over a box, kept apart from each other.
void Scatter(std::vector<ExpeditionPoint>& points, size_t until, int x0, int y0, int x1, int y1, uint32_t seed) {
    for (uint32_t k = 0; points.size() < until && k < 100000; ++k) {
        const ExpeditionPoint p{x0 + static_cast<int>(datagen::Hash(static_cast<int>(k), 1, seed) % uint32_t(x1 - x0)),
                                y0 + static_cast<int>(datagen::Hash(static_cast<int>(k), 2, seed) % uint32_t(y1 - y0))};
        if (!TooClose(points, p, 6)) points.push_back(p);
    }
}

std::vector<ExpeditionPoint> MapPoints() {
    std::vector<ExpeditionPoint> points;
    for (int v = CForeignPlace::kPorts; v < CForeignPlace::kPlaces; ++v)
        points.push_back(CForeignPlace::PointOf(static_cast<uint8_t>(v)));
    Scatter(points, kNewWorldPoints, 8, 4, 200, 146, 0x4E57u);
    for (int p = 0; p < CForeignPlace::kPorts; ++p) points.push_back(CForeignPlace::PointOf(static_cast<uint8_t>(p)));
    // The southern seas lie within the enlarged view of the discovery chart.
    Scatter(points, kNewWorldPoints + kSouthernPoints, 190, 16, 396, 95, 0x5EA5u);
    return points;
}

Image MakeMapPiece() {
    Image img(kPieceW, kPieceH);
    const Rgba brown{96, 62, 30, 255};
    for (int y = 0; y < kPieceH; ++y)
        for (int x = 0; x < kPieceW; ++x) {
            // Browned towards the edges, a torn fringe, and faint creases.
            const int edge = std::min(std::min(x, kPieceW - 1 - x), std::min(y, kPieceH - 1 - y));
            const float tear = datagen::ValueNoise(x * 0.35f, y * 0.35f, 0x7EA5u) * 3.0f;
            float a = 0.0f;
            if (edge < 2 + tear) a = 0.75f;
            else if (edge < 9) a = 0.35f * (9 - edge) / 7.0f;
            if (x == kPieceW / 2 || y == kPieceH / 2) a = std::max(a, 0.12f);
            a *= 0.8f + 0.4f * datagen::ValueNoise(x * 0.2f, y * 0.2f, 0x91u);
            Rgba c = brown;
            c.a = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255.0f);
            img.Set(x, y, c);
        }
    return img;
}

bool GenerateExpeditionMap(datagen::DataGenContext& ctx) {
    std::vector<uint8_t> bytes;
    for (const ExpeditionPoint& p : MapPoints())
        for (int v : {p.x, p.y}) {
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    bool ok = ctx.WriteBinary(CExpeditionTable::kFileName, bytes);
    ok = datagen::WritePng(ctx, "textures/navmap/kartenstueck.png", MakeMapPiece()) && ok;
    return ok;
}

} // namespace

namespace datagen {

std::vector<int> MapPieceTextureIds() { return {kMapPieceTex}; }

std::string MapPieceTextureSections() {
    return TextureSection(kMapPieceTex, "textures/navmap/kartenstueck.png", {Frame(0, 0, kPieceW, kPieceH)}, true);
}

} // namespace datagen

VELMORA_DATAGEN("expedition map", 31, GenerateExpeditionMap);
