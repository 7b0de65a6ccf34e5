// The road a besieging army cuts: citizens hurrying home from the siege by
// it never reach the town.
#include "townview/LightningView.h"
#include "townview/SiegeView.h"
#include "world/TownMapFile.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {
// The citizens come into town by the first set of street paths.
constexpr size_t kEntryRoads = 1;
// A road is looked at every this many pixels along each of its legs: less
// than half a tile, so that no tile it crosses is missed.
constexpr int32_t kRoadStep = 8;
} // namespace

uint8_t CSiegeView::GetBlockedPath() const {
    if (AssemblyTile().x < 0) return kNoBlockedPath;
    const auto& roads = m_View.GetPaths()[kEntryRoads];
    for (size_t n = 0; n < roads.size() && n < kNoBlockedPath; ++n) {
        const std::vector<TownPoint>& road = roads[n];
        for (size_t i = 0; i < road.size(); ++i) {
            // A road of one point is its point alone.
            const TownPoint a = road[i], b = i + 1 < road.size() ? road[i + 1] : road[i];
            const int32_t dx = b.col - a.col, dy = b.row - a.row;
            const int32_t steps = std::max(std::abs(dx), std::abs(dy)) / kRoadStep + 1;
            for (int32_t s = 0; s <= steps; ++s) {
                IsoTile tile{};
                if (!m_View.PixelToTile(a.col + dx * s / steps, a.row + dy * s / steps, &tile)) continue;
                if (DistanceTo(tile.col, tile.row) <= kBlockReach) return uint8_t(n);
            }
        }
    }
    return kNoBlockedPath;
}

} // namespace velmora
