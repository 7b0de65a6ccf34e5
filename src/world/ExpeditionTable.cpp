/*
 * Reads the expedition map's points once and measures voyages in whole numbers. Load checks the
 * points and hands them to SetPoints, which marks the table as loaded; NearestPoint searches that
 * list. The distance functions use no table state: they sort positions by fixed lines and add up
 * straight legs past the waypoints.
 */
#include "world/ExpeditionTable.h"

#include "common/ByteStream.h"
#include "common/IntegerRoot.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace velmora {

// A point off the map's picture space makes the map damaged: it is refused
// with a message, and the game goes on with an empty map, as without the
// file, rather than send ships off the chart; it is not read again.
bool CExpeditionTable::Load(std::string_view file) {
    // A missing file leaves the mark unset, so a later call tries again; a damaged one sets it, so
    // later calls give true with no points.
    if (m_loaded) return true;
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(file, bytes)) return false;
    ByteReader r(bytes);
    std::vector<ExpeditionPoint> points;
    points.reserve(bytes.size() / 4);
    for (size_t i = 0; i < bytes.size() / 4; ++i) {
        const int32_t x = r.U16();
        const int32_t y = r.U16();
        if (x >= kMapWidth || y >= kMapHeight) {
            SetPoints({});
            ShowMessageBox("Velmora", "The expedition map " + std::string(file) + " is damaged: point " +
                                          std::to_string(i) + " lies off the map.");
            return false;
        }
        points.push_back({x, y});
    }
    SetPoints(std::move(points));
    return true;
}

void CExpeditionTable::SetPoints(std::vector<ExpeditionPoint> points) {
    m_points = std::move(points);
    m_loaded = true;
}

int CExpeditionTable::NearestPoint(int x, int y) const {
    int best = -1;
    int64_t bestD = 0;
    for (int i = 0; i < UsedCount(); ++i) {
        const int64_t dx = Point(i).x - x, dy = Point(i).y - y;
        const int64_t d = dx * dx + dy * dy;
        if (best < 0 || d < bestD) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

int CExpeditionTable::Zone(int x, int y) {
    if (x < kWaypointB.x) return 0;
    // Position (238, 40) passes, since (260 - 238) * 5 / 2 is 55. Position (262, 44) gets -5 here
    // and 357 - 380 = -23 on the next line, so it ends in zone 2.
    if (y <= (260 - x) * 5 / 2) return 1;
    if (y <= 15 * x / 11 - 380) return 3;
    return 2;
}

int32_t CExpeditionTable::DistanceStraight(ExpeditionPoint p, ExpeditionPoint q) {
    // trunc(29 x sqrt(d)) is the whole root of 841 x d, in integers on
    // every machine.
    const int64_t dx = p.x - q.x, dy = p.y - q.y;
    return static_cast<int32_t>(IntegerSqrt(kLengthPerUnit * kLengthPerUnit * (dx * dx + dy * dy)));
}

int32_t CExpeditionTable::DistanceFromHome(ExpeditionPoint p) {
    int32_t length = kHomeToA;
    if (p.y <= (260 - p.x) * 5 / 2) {
        const int32_t leg = DistanceStraight(p, kWaypointA);
        return length + (p.x <= kWaypointB.x ? 2 * leg : leg);
    }
    length += kAToB;
    if (p.y > 15 * p.x / 11 - 380) return length + DistanceStraight(p, kWaypointB);
    // For (372, 58), 691 + 1678 + 3165 and a leg of 1374 from C make 6908.
    return length + kBToC + DistanceStraight(p, kWaypointC);
}

int32_t CExpeditionTable::DistanceBetween(ExpeditionPoint p, ExpeditionPoint q) {
    int zp = Zone(p.x, p.y), zq = Zone(q.x, q.y);
    if (zp > zq) {
        std::swap(p, q);
        std::swap(zp, zq);
    }
    // The lower zone, p's after the swap, multiplies the first leg only. Zone 0 counts double
    // instead and skips A when q lies in zone 2 or 3: from 0 to 3 the legs are twice p to B, then
    // B to C and C to q.
    int weight = zp;
    int k = zp;
    if (zp == 0) {
        weight = 2;
        if (zq >= 2) k = 1;
    }
    const ExpeditionPoint waypoints[3] = {kWaypointA, kWaypointB, kWaypointC};
    int32_t length = 0;
    ExpeditionPoint from = p;
    for (; k <= zq; ++k) {
        const ExpeditionPoint to = k == zq ? q : waypoints[k];
        length += DistanceStraight(from, to) * weight;
        weight = 1;
        from = to;
    }
    return length;
}

} // namespace velmora
