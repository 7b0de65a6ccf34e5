#pragma once
// The expedition map: the points of the far coasts that expeditions sail to,
// read once from "scripts/Expeditionen.dat", and the fixed points of the
// foreign trading places. Gives the voyage lengths over the map: from the
// league out past the three waypoints of the sea route, and between points.
//
// Points 0..99 are the first group (the coasts of the New World), the rest
// the second (the southern seas with the foreign ports).

#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora {

struct ExpeditionPoint {
    int32_t x = 0, y = 0;
    bool operator==(const ExpeditionPoint&) const = default;
};

class CExpeditionTable {
public:
    static constexpr const char* kFileName = "scripts/Expeditionen.dat";
    // Points 0..99 form the first group.
    static constexpr int kFirstGroup = 100;
    // The discovery records have room for this many points; points past it
    // are never searched.
    static constexpr int kMostUsedPoints = 12 * 32;
    // The map's picture space.
    static constexpr int kMapWidth = 400;
    static constexpr int kMapHeight = 150;
    // Voyage lengths count 29 per map unit.
    static constexpr int64_t kLengthPerUnit = 29;

    // The waypoints of the sea route out of the league.
    static constexpr ExpeditionPoint kWaypointA{226, 13};
    static constexpr ExpeditionPoint kWaypointB{216, 70};
    static constexpr ExpeditionPoint kWaypointC{325, 64};
    // Home to A, A to B and B to C.
    static constexpr int32_t kHomeToA = 691;
    static constexpr int32_t kAToB = 1678;
    static constexpr int32_t kBToC = 3165;

    // Reads the map once; true when it is loaded. A missing file leaves the
    // map empty; a file of an odd size keeps its whole pairs.
    bool Load(std::string_view file = kFileName);
    bool IsLoaded() const { return m_loaded; }
    // Takes the points as given (tests, tools).
    void SetPoints(std::vector<ExpeditionPoint> points);

    int Count() const { return static_cast<int>(m_points.size()); }
    // The points the discovery records can hold.
    int UsedCount() const { return Count() < kMostUsedPoints ? Count() : kMostUsedPoints; }
    const ExpeditionPoint& Point(int i) const { return m_points[static_cast<size_t>(i)]; }

    // The used point nearest to (x, y) (least squared distance, the first
    // on ties); -1 while the map is empty.
    int NearestPoint(int x, int y) const;

    // The zone of a map position along the sea route: 0 west of B, 1 the
    // reach of A, 2 past B, 3 past C.
    static int Zone(int x, int y);
    // trunc(29 x the straight distance).
    static int32_t DistanceStraight(ExpeditionPoint p, ExpeditionPoint q);
    // The voyage length from the league to a map position.
    static int32_t DistanceFromHome(ExpeditionPoint p);
    // The voyage length between two map positions.
    static int32_t DistanceBetween(ExpeditionPoint p, ExpeditionPoint q);

private:
    std::vector<ExpeditionPoint> m_points;
    bool m_loaded = false;
};

} // namespace velmora
