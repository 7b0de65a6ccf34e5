#pragma once
// Where the sea is. The navigator loads a passability grid of the sea chart,
// navigation points with a precomputed matrix of shortest connections, and
// finds sea routes between chart positions: a straight line where the line of
// sight is clear, otherwise a way over navigation points with rounded
// corners. It keeps a route for every ordered pair of towns and a list of sea
// spots near each town. All arithmetic gives the same result on every
// machine (see RoundCorner for the one transcendental function).

#include "ships/SeaRoute.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

// Town number 40 means no town in the chart queries.
inline constexpr uint32_t kChartTowns = 40;
// The grid's origin on the chart and its cell size (3.536 px, in 1/1000 px).
inline constexpr int kNavOriginX = 68;
inline constexpr int kNavOriginY = 68;
inline constexpr int kNavCellMilli = 3536;

struct NavCell {
    int x = 0;
    int y = 0;
    friend bool operator==(const NavCell&, const NavCell&) = default;
};

struct NavMatrixEntry {
    int32_t distance = 0;
    int16_t next = 0;
};

// Chart position to grid cell and back.
int ChartToCell(int v, int origin);
int CellToChart(int cell, int origin);
inline NavCell ChartToCell(ChartPoint p) { return {ChartToCell(p.x, kNavOriginX), ChartToCell(p.y, kNavOriginY)}; }
inline ChartPoint CellToChart(NavCell c) {
    return {static_cast<int16_t>(CellToChart(c.x, kNavOriginX)), static_cast<int16_t>(CellToChart(c.y, kNavOriginY))};
}

// The fixed obstacle segments in grid cells (x with its y range, y with its x
// range) that line of sight may not cross, whatever the grid says.
struct NavSegment {
    int at;
    int lo;
    int hi;
};
extern const NavSegment kNavVerticalSegments[15];
extern const NavSegment kNavHorizontalSegments[13];
// The exclusion rectangles of the sea spots (the sheltered zones).
struct ChartRect {
    int x0, y0, x1, y1;
};
extern const ChartRect kShelteredZones[3];

class CShip;
class CTownTable;
class CWorld;

class CSeaNavigator {
public:
    CSeaNavigator() = default;
    virtual ~CSeaNavigator() = default;

    // Reads the three files named in "./scripts/scrollmaps.ini" section
    // "Navmap0". False, with the reason in `error`, when a key or file is
    // missing or a file is damaged; nothing is changed then.
    bool Load(std::string* error = nullptr);
    // Installs navigation data directly (tests, the data generator).
    bool SetData(int width, int height, std::vector<uint8_t> cells, std::vector<NavCell> points,
                 std::vector<NavMatrixEntry> matrix, std::string* error = nullptr);
    bool IsLoaded() const { return m_loaded; }

    // The routes between the towns in play and their sea spots; AddTownRoutes
    // adds those of towns that came into play since. Both take what the
    // chart gave before for the same approach points (see m_chartRoutes), so
    // a new game or a load on the same chart searches nothing again.
    void BuildTownRoutes(const CWorld& world, const CTownTable& table);
    void AddTownRoutes(const CWorld& world, const CTownTable& table);
    // Ends at towns in play take the towns' shared routes.
    bool FindRoute(const CWorld& world, const CTownTable& table, const std::vector<ChartPoint>& input,
                   SeaRoutePtr& out) const;
    bool FindRouteDirect(const std::vector<ChartPoint>& input, SeaRoutePtr& out) const;
    bool IsLineClear(NavCell from, NavCell to) const;
    bool FindNearestWater(NavCell& cell, int radius) const;
    std::pair<int, int> ChooseNavPoints(NavCell from, NavCell to) const;
    static void RoundCorner(ChartPoint previous, ChartPoint corner, ChartPoint next, std::vector<ChartPoint>& route,
                            bool skipPrevious);
    uint32_t FindNearestTown(const CWorld& world, const CTownTable& table, const CShip& ship) const;
    bool DetourAround(SeaRoutePtr& route, ChartPoint centre, ChartPoint shipPos, int resumeIndex, int currentIndex,
                      uint8_t& owned) const;
    static bool IsPointOnRoute(const ChartPoint* points, int count, int x, int y, int startIndex, int cx, int cy);
    bool IsPassable(int rx, int ry) const;
    void ComputeSeaSpots(const CWorld& world, const CTownTable& table, uint32_t town);
    // Whether the pos lies on the pirate site the merchant has marked; `out`
    // receives the site's approach point.
    bool FindMarkedPlaceAtPosition(const CWorld& world, const CTownTable& table, uint32_t merchant, ChartPoint pos,
                                   ChartPoint* out) const;

    // The shared route between two towns in play (null when none).
    SeaRoutePtr TownRoute(uint32_t from, uint32_t to) const;
    const std::vector<uint32_t>& SeaSpots(uint32_t town) const;
    uint32_t TownRoutesSize() const { return m_townRoutesSize; }

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool IsWater(int cx, int cy) const {
        return cx >= 0 && cy >= 0 && cx < m_width && cy < m_height && m_cells[static_cast<size_t>(cy) * m_width + cx] == 0;
    }
    int PointCount() const { return static_cast<int>(m_points.size()); }
    const NavCell& Point(int i) const { return m_points[static_cast<size_t>(i)]; }
    const NavMatrixEntry& Matrix(int from, int to) const {
        return m_matrix[static_cast<size_t>(from) * m_points.size() + static_cast<size_t>(to)];
    }

    void Clear();

private:
    struct VisiblePoint {
        int d;
        int point;
    };
    // The navigation points visible from a cell, farthest first.
    const std::vector<VisiblePoint>& VisibleFrom(NavCell c, std::vector<VisiblePoint>& scratch) const;
    // A water cell near a point of the sea-spot sieve, and where it lies on
    // the chart.
    struct SpotSample {
        NavCell cell;
        ChartPoint chart;
    };
    // The sieve's points that have water near them, in the order the search
    // visits them; found once per chart.
    const std::vector<SpotSample>& SpotSamples();
    // The route between two approach points and the sea spots of a town,
    // from the chart's store or searched and then stored.
    SeaRoutePtr ChartRoute(ChartPoint from, ChartPoint to);
    std::vector<uint32_t> ChartSeaSpots(const CWorld& world, const CTownTable& table, uint32_t town);
    // Empties the chart's store when the town table differs from the one it
    // was filled with.
    void CheckChartStore(const CTownTable& table);
    // `world` and `table` are null when the towns' shared routes are not used.
    bool FindRouteImpl(const std::vector<ChartPoint>& input, SeaRoutePtr& out, const CWorld* world,
                       const CTownTable* table) const;
    // Appends the chart positions of nav points a, then each next point on
    // the shortest way to b. False when the matrix's chain does not end at b.
    bool AppendNavWay(int a, int b, std::vector<ChartPoint>& out) const;

    int m_width = 0, m_height = 0;
    std::vector<uint8_t> m_cells;
    std::vector<NavCell> m_points;
    std::vector<NavMatrixEntry> m_matrix;
    std::vector<SeaRoutePtr> m_townRoutes; // townRoutesSize x townRoutesSize
    uint32_t m_townRoutesSize = 0;
    std::vector<std::vector<uint32_t>> m_seaSpots;
    bool m_loaded = false;
    // What the chart gave, kept until the chart changes: the route between
    // two approach points (keyed by both, packed) and a town's sea spots
    // (keyed by its approach point). Routes depend on the chart alone; sea
    // spots also on where the table's towns lie, so the store keeps the
    // table's places it was filled with. Copies of the navigator share the
    // routes, which no one changes once built.
    std::map<uint64_t, SeaRoutePtr> m_chartRoutes;
    std::map<uint32_t, std::vector<uint32_t>> m_chartSeaSpots;
    std::vector<SpotSample> m_spotSamples;
    bool m_spotSampled = false;
    std::vector<int32_t> m_chartTablePlaces;
    // While the town routes are built, the visible points of each route end
    // are kept: the same forty approach points start and end 1,600 routes.
    mutable std::map<int, std::vector<VisiblePoint>> m_visibleCache;
    mutable bool m_caching = false;
};

// The navigator of the running game (always present; empty until loaded).

// Which town in play lies at a chart position: inside the town's 22 x 22
// symbol box (open intervals) or on its approach point. Gives the town with
// its approach point in `out`, or 40 with the position itself.
uint32_t FindTownAtPosition(const CWorld& world, const CTownTable& table, int x, int y, ChartPoint* out);

} // namespace velmora
