/*
 * Keeps the map points and far regions a merchant knows as bit sets, 32 points to a word, and
 * turns them into expedition targets and a chart picture. Marking and merging only ever set bits,
 * so knowledge grows until Clear or Load replaces it. PickTarget and RenderMap read the same seen
 * bits, with point positions coming from the expedition table.
 */
#include "world/DiscoveryRecord.h"

#include "sim/GameView.h"
#include "world/ExpeditionTable.h"
#include "world/ForeignPlace.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace velmora {

void CDiscoveryRecord::Clear() {
    seen.fill(0);
    visited.fill(0);
    regions = 0;
}

bool CDiscoveryRecord::Load(ByteReader& r, uint32_t version) {
    // The temporary starts cleared, so a save too old to hold visited bits loads with none, and a
    // read that fails halfway never touches this record.
    CDiscoveryRecord tmp;
    if (!LoadFields(tmp, r, version)) return false;
    *this = tmp;
    return true;
}

void CDiscoveryRecord::Merge(const CDiscoveryRecord& other) {
    for (size_t i = 0; i < seen.size(); ++i) {
        seen[i] |= other.seen[i];
        visited[i] |= other.visited[i];
    }
    regions |= other.regions;
}

void CDiscoveryRecord::AddRegionBit(int n) {
    // The range check also keeps the shift defined: shifting a 32-bit value by 32 or more, or by a
    // negative count, is not.
    if (n >= 0 && n < 32) regions |= 1u << n;
}

void CDiscoveryRecord::AddRegion(int n) {
    AddRegionBit(n);
    GameView().GuildMapChanged();
}

void CDiscoveryRecord::MarkSeen(int point, bool alsoVisited) {
    if (point < 0 || point >= kMaxPoints) return;
    // Point 37 lands in word 1 (37 >> 5), bit 5 (37 & 31).
    seen[point >> 5] |= 1u << (point & 31);
    if (alsoVisited) visited[point >> 5] |= 1u << (point & 31);
}

bool MarkNearestPoint(CDiscoveryRecord& record, const CExpeditionTable& map, int x, int y, bool visited) {
    const int point = map.NearestPoint(x, y);
    if (point < 0) return false;
    record.MarkSeen(point, visited);
    GameView().GuildMapChanged();
    return point < CExpeditionTable::kFirstGroup;
}

// Bits already here stay, so a caller who wants the members' union alone must clear the record
// first.
void CDiscoveryRecord::MergeGuildMembers(const CWorld& world) {
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        const CMerchant& m = *world.GetMerchant(i);
        if (m.guildMask != 0) Merge(m.discovery);
    }
}

void CDiscoveryRecord::PickTarget(const CExpeditionTable& map, std::span<const CForeignPlace> places, uint32_t now,
                                  int32_t* x, int32_t* y, bool toPlace, uint8_t r) const {
    *x = *y = -1;
    if (toPlace) {
        const size_t n = places.size();
        // Besides having nothing to offer, an empty list would make the modulo below divide by
        // zero.
        if (n == 0) return;
        auto take = [&](const CForeignPlace& p) {
            const ExpeditionPoint at = CForeignPlace::PointOf(p.place);
            *x = at.x;
            *y = at.y;
        };
        for (size_t k = 0; k < n; ++k) {
            const CForeignPlace& p = places[(r + k) % n];
            if (p.place < CForeignPlace::kPorts && p.IsDiscoveredBy(now)) return take(p);
        }
        for (size_t k = 0; k < n; ++k) {
            const CForeignPlace& p = places[(r + k) % n];
            if (p.place < CForeignPlace::kPorts) return take(p);
        }
        return;
    }
    // Only the points the record can hold are searched, and a map without
    // a second group has nothing to offer.
    const int count = map.UsedCount();
    const int first = CExpeditionTable::kFirstGroup;
    if (count <= first) return;
    // With count 140 and r 250 the search starts at 100 + 250 % 40 = 110, runs to 139, then wraps
    // to 100..109.
    const int start = first + r % (count - first);
    for (int k = 0; k < count - first; ++k) {
        int i = start + k;
        if (i >= count) i -= count - first;
        if (!IsSeen(i)) {
            *x = map.Point(i).x;
            *y = map.Point(i).y;
            return;
        }
    }
}

bool CDiscoveryRecord::RenderMap(const CExpeditionTable& map, std::vector<uint8_t>& pixels,
                                 uint32_t* outRegions) const {
    pixels.assign(static_cast<size_t>(kPictureWidth) * kPictureHeight, kFog);
    const bool zoomed = ShowsZoomed();
    for (int i = 0; i < map.UsedCount(); ++i) {
        if (!IsSeen(i)) continue;
        int cx = map.Point(i).x, cy = map.Point(i).y;
        if (zoomed) {
            // Enlarges by 100/53 about the corner (186, 16): x 186 becomes 0 and x 398 becomes
            // 400, the right edge.
            cx = (100 * cx - 18600) / 53;
            cy = (100 * cy - 1600) / 53;
        }
        const bool wasVisited = IsVisited(i);
        const int radius = wasVisited ? (zoomed ? 13 : 7) : (zoomed ? 9 : 5);
        const int factor = wasVisited ? (zoomed ? 2 : 5) : (zoomed ? 3 : 8);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = cx + dx, py = cy + dy;
                if (px < 0 || py < 0 || px >= kPictureWidth || py >= kPictureHeight) continue;
                const int d = factor * (dx * dx + dy * dy);
                // The limit keeps the byte from wrapping and rounds the square into a disk: with
                // factor 5, squared distances up to 51 are drawn, which radius 7 covers. Where
                // disks overlap, the later point overwrites.
                if (d < 256) pixels[static_cast<size_t>(py) * kPictureWidth + static_cast<size_t>(px)] = uint8_t(255 - d);
            }
    }
    if (outRegions) *outRegions = regions;
    return zoomed;
}

} // namespace velmora
