#include "world/DiscoveryRecord.h"

#include "sim/GameView.h"

namespace velmora {

void CDiscoveryRecord::Clear() {
    seen.fill(0);
    visited.fill(0);
    regions = 0;
}

bool CDiscoveryRecord::Load(ByteReader& r, uint32_t version) {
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
    if (n >= 0 && n < 32) regions |= 1u << n;
}

void CDiscoveryRecord::AddRegion(int n) {
    AddRegionBit(n);
    GameView().GuildMapChanged();
}

void CDiscoveryRecord::MarkSeen(int point, bool alsoVisited) {
    if (point < 0 || point >= kMaxPoints) return;
    seen[point >> 5] |= 1u << (point & 31);
    if (alsoVisited) visited[point >> 5] |= 1u << (point & 31);
}

// Marks the expedition map's nearest point.
bool MarkNearestPoint(CDiscoveryRecord&, int, int, bool) { return false; }

// The record the guild shares.
CDiscoveryRecord* SharedDiscoveryRecord() { return nullptr; }

} // namespace velmora
