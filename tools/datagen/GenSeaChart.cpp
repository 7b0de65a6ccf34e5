// The sea chart's navigation data: the passability grid of the North Sea and
// the Baltic, the navigation points and the matrix of shortest ways between
// them, named in "scripts/scrollmaps.ini" section "Navmap0".
//
// Coastlines are drawn in geographic degrees through the town sites' own
// projection (TownSites.h), so the towns sit on them and their approach
// points lie on open water. The navigator's fixed obstacle segments and
// sheltered zones belong to this chart: the coasts are drawn around them
// (the Jutland and Saaremaa walls run through land, the Vistula and Ladoga
// zones are the lagoon and the lake east of the Neva), and the generator
// refuses to write a chart on which any town cannot reach every other.

#include "DataGen.h"
#include "TownSites.h"

#include "common/ByteStream.h"
#include "ships/SeaNavigator.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace {

using velmora::NavCell;
using velmora::NavMatrixEntry;

constexpr int kGridW = 640;
constexpr int kGridH = 472;
constexpr uint8_t kLand = 1;
constexpr uint8_t kWater = 0;

struct LonLat {
    double lon, lat;
};

// Chart pixel (unrounded) of a geographic point, the projection of the town
// sites.
double PxX(double lon) { return 68.0 + (lon + 2.5) * 66.0; }
double PxY(double lat) {
    if (lat >= 57.7) return 880.0 - (lat - 57.7) * 195.4;
    if (lat >= 55.0) return 880.0 + (57.7 - lat) * 155.6;
    if (lat >= 53.9) return 1300.0 + (55.0 - lat) * 180.0;
    return 1498.0 + (53.9 - lat) * 80.0;
}

// Land masses. Points far outside the chart close the polygons off-chart.
const std::vector<LonLat> kBritain = {
    {-8.0, 59.0},   {-3.0, 58.65},  {-3.1, 58.3},   {-3.9, 57.95}, {-3.3, 57.72},  {-2.5, 57.68},  {-1.8, 57.6},
    {-1.85, 57.35}, {-1.98, 57.15}, {-2.05, 57.0},  {-2.25, 56.8}, {-2.55, 56.55}, {-2.6, 56.3},   {-2.95, 56.2},
    {-2.7, 56.05},  {-2.3, 55.95},  {-1.8, 55.75},  {-1.55, 55.4}, {-1.45, 55.0},  {-1.2, 54.62},  {-0.75, 54.5},
    {-0.42, 54.25}, {-0.2, 54.1},   {0.1, 53.62},   {0.05, 53.5},  {0.3, 53.35},   {0.35, 53.2},   {0.25, 53.05},
    {0.05, 52.93},  {0.2, 52.78},   {0.45, 52.8},   {0.5, 52.95},  {0.65, 53.0},   {1.0, 52.97},   {1.4, 52.92},
    {1.75, 52.65},  {1.75, 52.45},  {1.6, 52.1},    {1.3, 51.95},  {0.95, 51.8},   {0.8, 51.62},   {0.5, 51.58},
    {0.2, 51.53},   {0.0, 51.5},    {0.2, 51.46},   {0.5, 51.43},  {0.8, 51.4},    {1.05, 51.37},  {1.42, 51.37},
    // The south coast is drawn a little north of its place so that the
    // Channel, the way out to the ocean, fits along the chart's lower edge.
    {1.4, 51.2},    {1.0, 51.15},   {0.0, 51.16},   {-1.0, 51.15}, {-2.0, 51.16},  {-8.0, 51.16},
};

const std::vector<LonLat> kContinent = {
    {-8.0, 49.0},   {1.6, 49.0},    {1.6, 50.9},    {1.85, 50.95}, {2.37, 51.05},  {2.6, 51.12},   {3.05, 51.3},
    {3.4, 51.38},   {3.6, 51.45},   {3.5, 51.55},   {3.7, 51.7},   {4.0, 51.85},   {4.1, 52.0},    {4.4, 52.2},
    {4.55, 52.45},  {4.65, 52.75},  {4.72, 52.96},  {4.9, 52.93},  {5.3, 53.12},   {5.6, 53.32},   {6.0, 53.38},
    {6.5, 53.33},   {7.0, 53.33},   {7.05, 53.42},  {7.3, 53.55},  {7.8, 53.62},   {8.05, 53.6},   {8.2, 53.5},
    {8.35, 53.6},   {8.5, 53.55},   {8.65, 53.86},  {9.0, 53.9},   {9.0, 54.1},    {8.85, 54.3},   {8.6, 54.5},
    {8.65, 54.9},   {8.6, 55.1},    {8.62, 55.3},   {8.3, 55.5},   {8.08, 55.56},  {8.15, 56.0},   {8.12, 56.5},
    {8.25, 56.8},   {8.6, 57.1},    {9.3, 57.15},   {9.95, 57.58}, {10.6, 57.74},  {10.5, 57.5},   {10.35, 57.2},
    {10.3, 57.0},   {10.25, 56.8},  {10.3, 56.55},  {10.95, 56.45}, {10.6, 56.2},  {10.2, 56.1},   {10.0, 55.85},
    {9.8, 55.7},    {9.65, 55.5},   {9.7, 55.2},    {9.6, 55.0},   {9.95, 54.85},  {10.0, 54.7},   {10.15, 54.4},
    {10.5, 54.42},  {11.0, 54.38},  {10.85, 54.15}, {10.8, 53.97}, {11.0, 53.94},  {11.45, 53.93}, {11.6, 54.08},
    {12.0, 54.17},  {12.15, 54.18}, {12.4, 54.33},  {12.6, 54.42}, {12.9, 54.43},  {13.05, 54.38}, {13.1, 54.3},
    {13.3, 54.2},   {13.4, 54.14},  {13.75, 54.12}, {13.85, 54.08}, {14.2, 53.94}, {14.6, 53.97},  {15.0, 54.05},
    {15.55, 54.17}, {16.2, 54.3},   {16.9, 54.6},   {17.6, 54.8},  {18.35, 54.83}, {18.45, 54.55}, {18.6, 54.4},
    {18.95, 54.33}, {19.2, 54.25},  {19.5, 54.22},  {19.8, 54.36}, {20.1, 54.48},  {20.45, 54.6},  {20.5, 54.72},
    {20.2, 54.72},  {20.0, 54.7},   {19.95, 54.95}, {20.5, 54.97}, {21.1, 55.25},  {21.08, 55.7},  {21.05, 56.1},
    {21.0, 56.5},   {21.2, 56.95},  {21.45, 57.2},  {21.55, 57.5}, {22.0, 57.65},  {22.6, 57.76},  {22.9, 57.55},
    {23.1, 57.3},   {23.5, 57.05},  {24.1, 57.0},   {24.35, 57.2}, {24.4, 57.6},   {24.35, 57.9},  {24.4, 58.15},
    {24.55, 58.32}, {24.35, 58.42}, {23.75, 58.4},  {23.6, 58.55}, {23.55, 58.75}, {23.45, 59.0},  {23.5, 59.25},
    {24.0, 59.4},   {24.75, 59.46}, {25.5, 59.5},   {26.5, 59.48}, {27.3, 59.43},  {28.0, 59.4},   {28.3, 59.6},
    {29.0, 59.85},  {29.9, 59.88},  {30.25, 59.9},  {30.1, 60.0},  {29.0, 60.2},   {28.5, 60.55},  {27.5, 60.5},
    {26.5, 60.4},   {25.5, 60.25},  {24.5, 60.05},  {23.5, 59.95}, {22.95, 59.82}, {22.6, 59.98},  {22.35, 60.2},
    {22.2, 60.38},  {21.9, 60.5},   {21.5, 60.6},   {21.35, 61.0}, {21.45, 61.5},  {21.3, 63.0},   {35.0, 63.0},
    {35.0, 49.0},
};

const std::vector<LonLat> kScandinavia = {
    {4.5, 63.0},    {4.9, 61.5},    {4.75, 61.0},   {5.1, 60.7},   {5.15, 60.4},   {5.1, 60.0},    {5.4, 59.5},
    {5.25, 59.3},   {5.6, 59.1},    {5.6, 58.95},   {5.55, 58.7},  {5.9, 58.35},   {6.6, 58.1},    {7.05, 57.98},
    {8.0, 58.1},    {8.8, 58.45},   {9.6, 58.9},    {10.2, 59.0},  {10.45, 59.3},  {10.5, 59.7},   {10.7, 59.92},
    {10.8, 59.6},   {10.75, 59.3},  {10.95, 59.1},  {11.2, 58.9},  {11.3, 58.4},   {11.8, 58.0},   {11.9, 57.65},
    {12.1, 57.3},   {12.45, 56.95}, {12.8, 56.65},  {12.75, 56.35}, {12.6, 56.2},  {12.75, 56.05}, {12.9, 55.85},
    {13.0, 55.6},   {12.95, 55.4},  {13.4, 55.35},  {13.82, 55.42}, {13.93, 55.5}, {13.98, 55.8},  {14.2, 56.0},
    {14.7, 56.15},  {15.6, 56.15},  {16.0, 56.2},   {16.35, 56.55}, {16.4, 56.66}, {16.45, 57.0},  {16.65, 57.5},
    {16.55, 57.9},  {16.75, 58.3},  {17.0, 58.55},  {17.15, 58.7}, {17.6, 58.85},  {18.0, 59.05},  {18.35, 59.3},
    {18.5, 59.5},   {18.9, 59.8},   {18.4, 60.2},   {17.9, 60.6},  {17.3, 60.7},   {17.2, 63.0},
};

const std::vector<std::vector<LonLat>> kIslands = {
    // Zealand, Funen, Lolland and Falster
    {{11.1, 55.65}, {11.25, 55.95}, {11.8, 56.05}, {12.3, 56.12}, {12.6, 56.05}, {12.55, 55.85}, {12.6, 55.65},
     {12.4, 55.55}, {12.2, 55.45}, {12.45, 55.3}, {12.1, 55.15}, {11.75, 55.15}, {11.25, 55.2}, {11.1, 55.4}},
    {{9.7, 55.5}, {10.2, 55.6}, {10.75, 55.45}, {10.7, 55.05}, {10.2, 55.05}, {9.8, 55.2}},
    {{10.95, 54.85}, {11.6, 54.85}, {12.1, 54.95}, {12.15, 54.7}, {11.8, 54.55}, {11.0, 54.7}},
    // Bornholm, Rügen
    {{14.7, 55.3}, {15.15, 55.15}, {15.1, 54.98}, {14.7, 55.05}},
    {{13.3, 54.6}, {13.4, 54.68}, {13.65, 54.58}, {13.6, 54.35}, {13.45, 54.28}, {13.3, 54.35}},
    // Öland, Gotland
    {{16.4, 56.2}, {16.6, 56.5}, {16.6, 56.66}, {16.7, 57.0}, {16.9, 57.35}, {17.1, 57.35}, {16.95, 56.9},
     {16.6, 56.3}},
    {{18.15, 57.3}, {18.1, 57.6}, {18.3, 57.9}, {18.8, 57.9}, {19.1, 57.95}, {19.0, 57.6}, {18.7, 57.25},
     {18.35, 56.95}, {18.2, 57.05}},
    // Saaremaa with Muhu, Hiiumaa, Åland
    {{21.85, 58.35}, {22.0, 58.48}, {22.35, 58.48}, {22.73, 58.42}, {23.0, 58.55}, {23.3, 58.57}, {23.35, 58.5},
     {23.0, 58.33}, {22.6, 58.2}, {22.2, 58.0}, {22.05, 57.92}, {21.9, 58.1}},
    {{22.15, 58.85}, {22.4, 58.97}, {22.5, 59.05}, {22.95, 58.98}, {23.0, 58.8}, {22.6, 58.72}},
    {{19.6, 60.05}, {20.3, 60.05}, {20.35, 60.4}, {19.7, 60.4}},
    // Orkney, Shetland
    {{-3.2, 58.8}, {-2.4, 58.9}, {-2.5, 59.3}, {-3.2, 59.2}},
    {{-1.4, 59.85}, {-1.0, 60.2}, {-0.8, 60.7}, {-1.1, 60.8}, {-1.5, 60.4}},
    // The Vistula spit between the bay of Danzig and the lagoon.
    {{18.95, 54.35}, {19.4, 54.45}, {19.8, 54.57}, {19.8, 54.62}, {19.4, 54.5}, {18.95, 54.4}},
};

// Waters cut into the land: the Zuiderzee, Ladoga and the Neva.
const std::vector<std::vector<LonLat>> kInlandWaters = {
    {{4.85, 53.0}, {5.35, 53.1}, {5.45, 52.9}, {5.9, 52.75}, {5.85, 52.5}, {5.55, 52.3}, {5.05, 52.33},
     {4.95, 52.5}, {5.05, 52.65}, {4.9, 52.8}},
    {{30.25, 60.15}, {30.1, 60.6}, {30.3, 61.1}, {30.6, 61.5}, {30.75, 61.75}, {31.3, 61.78}, {32.3, 61.4},
     {32.8, 61.0}, {33.0, 60.5}, {32.6, 60.15}, {32.0, 60.05}, {31.4, 60.17}, {31.0, 60.17}, {30.6, 60.1}},
    {{30.0, 59.84}, {30.35, 59.84}, {30.72, 60.02}, {30.72, 60.25}, {30.45, 60.14}, {30.1, 59.99}},
};

// Fills a polygon (in degrees) into the grid by scanlines through the cell
// centres.
void FillPolygon(std::vector<uint8_t>& grid, const std::vector<LonLat>& poly, uint8_t value) {
    std::vector<double> xs(poly.size()), ys(poly.size());
    for (size_t i = 0; i < poly.size(); ++i) {
        xs[i] = PxX(poly[i].lon);
        ys[i] = PxY(poly[i].lat);
    }
    std::vector<double> cuts;
    for (int cy = 0; cy < kGridH; ++cy) {
        const double y = velmora::CellToChart(cy, velmora::kNavOriginY);
        cuts.clear();
        for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
            if ((ys[i] > y) == (ys[j] > y)) continue;
            cuts.push_back(xs[j] + (y - ys[j]) * (xs[i] - xs[j]) / (ys[i] - ys[j]));
        }
        std::sort(cuts.begin(), cuts.end());
        for (size_t k = 0; k + 1 < cuts.size(); k += 2) {
            for (int cx = 0; cx < kGridW; ++cx) {
                const double x = velmora::CellToChart(cx, velmora::kNavOriginX);
                if (x >= cuts[k] && x < cuts[k + 1]) grid[static_cast<size_t>(cy) * kGridW + cx] = value;
            }
        }
    }
}

std::vector<uint8_t> DrawGrid() {
    std::vector<uint8_t> grid(static_cast<size_t>(kGridW) * kGridH, kWater);
    FillPolygon(grid, kBritain, kLand);
    FillPolygon(grid, kContinent, kLand);
    FillPolygon(grid, kScandinavia, kLand);
    for (const auto& island : kIslands) FillPolygon(grid, island, kLand);
    for (const auto& water : kInlandWaters) FillPolygon(grid, water, kWater);
    return grid;
}

// The approach point of a town site, in chart pixels.
velmora::ChartPoint Approach(const datagen::TownSite& s) {
    return {static_cast<int16_t>(datagen::ChartX(s.seaLon)), static_cast<int16_t>(datagen::ChartY(s.seaLat))};
}

// Navigation points: a lattice over open water (away from the coast, so that
// legs between them keep off the shore) and every town's approach point.
std::vector<NavCell> PlacePoints(const velmora::CSeaNavigator& nav, std::vector<int>& approachIndex) {
    constexpr int kStep = 26;
    constexpr int kClearance = 2;
    std::vector<NavCell> points;
    auto open = [&](int x, int y) {
        for (int dy = -kClearance; dy <= kClearance; ++dy)
            for (int dx = -kClearance; dx <= kClearance; ++dx)
                if (!nav.IsWater(x + dx, y + dy)) return false;
        return true;
    };
    for (int y = kStep / 2; y < kGridH; y += kStep)
        for (int x = kStep / 2; x < kGridW; x += kStep) {
            // Near the lattice point, the first open cell of a small spiral.
            for (int r = 0; r <= kStep / 3; ++r) {
                bool found = false;
                for (int dy = -r; dy <= r && !found; ++dy)
                    for (int dx = -r; dx <= r && !found; ++dx)
                        if (std::max(std::abs(dx), std::abs(dy)) == r && open(x + dx, y + dy)) {
                            points.push_back({x + dx, y + dy});
                            found = true;
                        }
                if (found) break;
            }
        }
    approachIndex.clear();
    for (const datagen::TownSite& s : datagen::kTownSites) {
        NavCell c = velmora::ChartToCell(Approach(s));
        if (!nav.FindNearestWater(c, 50)) {
            approachIndex.push_back(-1);
            continue;
        }
        approachIndex.push_back(static_cast<int>(points.size()));
        points.push_back(c);
    }
    return points;
}

// Cells the fixed obstacle segments run through: a way around the coast
// that crosses one is no way for the navigator.
std::vector<uint8_t> BlockSegments(const std::vector<uint8_t>& grid) {
    std::vector<uint8_t> blocked = grid;
    auto block = [&](int x, int y) {
        if (x >= 0 && y >= 0 && x < kGridW && y < kGridH) blocked[static_cast<size_t>(y) * kGridW + x] = kLand;
    };
    for (const velmora::NavSegment& s : velmora::kNavVerticalSegments)
        for (int y = s.lo; y <= s.hi; ++y) block(s.at, y);
    for (const velmora::NavSegment& s : velmora::kNavHorizontalSegments)
        for (int x = s.lo; x <= s.hi; ++x) block(x, s.at);
    return blocked;
}

// The shortest way over water (4-neighbour steps, segments blocking) from
// `from` to the nearest cell for which `goal` holds; empty when none.
template <typename Goal>
std::vector<NavCell> WaterPath(const std::vector<uint8_t>& blocked, NavCell from, Goal goal) {
    std::vector<int> previous(blocked.size(), -1);
    std::vector<int> queue{from.y * kGridW + from.x};
    previous[queue[0]] = queue[0];
    for (size_t head = 0; head < queue.size(); ++head) {
        const int at = queue[head];
        const NavCell c{at % kGridW, at / kGridW};
        if (goal(c)) {
            std::vector<NavCell> path;
            for (int i = at; i != queue[0]; i = previous[i]) path.push_back({i % kGridW, i / kGridW});
            std::reverse(path.begin(), path.end());
            return path;
        }
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& d : steps) {
            const int x = c.x + d[0], y = c.y + d[1];
            if (x < 0 || y < 0 || x >= kGridW || y >= kGridH) continue;
            const int i = y * kGridW + x;
            if (previous[i] >= 0 || blocked[i] != kWater) continue;
            previous[i] = at;
            queue.push_back(i);
        }
    }
    return {};
}

// The legs between navigation points: pairs with a clear line of sight (the
// same test the game uses, fixed segments included) and not too far apart.
// Lengths are in cells, as the navigator adds them to its own cell distances.
class NavGraph {
public:
    explicit NavGraph(const velmora::CSeaNavigator& nav) : m_nav(nav) {}

    void Add(NavCell p) {
        const size_t i = m_points.size();
        m_points.push_back(p);
        m_legs.emplace_back();
        for (size_t j = 0; j < i; ++j) {
            const int dx = p.x - m_points[j].x, dy = p.y - m_points[j].y;
            if (std::abs(dx) > kMaxLeg || std::abs(dy) > kMaxLeg) continue;
            if (!m_nav.IsLineClear(p, m_points[j])) continue;
            const int32_t d = static_cast<int32_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
            m_legs[i].push_back({j, d});
            m_legs[j].push_back({i, d});
        }
    }
    const std::vector<NavCell>& Points() const { return m_points; }

    // Which points can be reached from point `from`.
    std::vector<bool> Reachable(size_t from) const {
        std::vector<bool> seen(m_points.size(), false);
        std::vector<size_t> stack{from};
        seen[from] = true;
        while (!stack.empty()) {
            const size_t at = stack.back();
            stack.pop_back();
            for (const Leg& l : m_legs[at])
                if (!seen[l.to]) {
                    seen[l.to] = true;
                    stack.push_back(l.to);
                }
        }
        return seen;
    }

    // All-pairs shortest ways; `next` is the point after i on the way to j.
    std::vector<NavMatrixEntry> Matrix() const {
        const size_t n = m_points.size();
        std::vector<int32_t> dist(n * n, kFar);
        std::vector<int16_t> next(n * n, 0);
        for (size_t i = 0; i < n; ++i) {
            dist[i * n + i] = 0;
            next[i * n + i] = static_cast<int16_t>(i);
            for (const Leg& l : m_legs[i]) {
                dist[i * n + l.to] = l.length;
                next[i * n + l.to] = static_cast<int16_t>(l.to);
            }
        }
        for (size_t k = 0; k < n; ++k)
            for (size_t i = 0; i < n; ++i) {
                const int32_t ik = dist[i * n + k];
                if (ik >= kFar) continue;
                const int32_t* rowK = &dist[k * n];
                int32_t* rowI = &dist[i * n];
                for (size_t j = 0; j < n; ++j) {
                    const int32_t via = ik + rowK[j];
                    if (via < rowI[j]) {
                        rowI[j] = via;
                        next[i * n + j] = next[i * n + k];
                    }
                }
            }
        std::vector<NavMatrixEntry> matrix(n * n);
        for (size_t i = 0; i < n * n; ++i) {
            // An unreachable pair leads straight to its target; the chart is
            // refused when one lies between towns.
            matrix[i].distance = dist[i];
            matrix[i].next = dist[i] >= kFar ? static_cast<int16_t>(i % n) : next[i];
        }
        return matrix;
    }

    static constexpr int32_t kFar = INT32_MAX / 4;

private:
    static constexpr int kMaxLeg = 90; // cells; longer ways are made of shorter legs
    struct Leg {
        size_t to;
        int32_t length;
    };
    const velmora::CSeaNavigator& m_nav;
    std::vector<NavCell> m_points;
    std::vector<std::vector<Leg>> m_legs;
};

bool GenerateSeaChart(datagen::DataGenContext& ctx) {
    std::vector<uint8_t> grid = DrawGrid();

    velmora::CSeaNavigator nav;
    std::string error;
    // A first pass with a single point to use the navigator's grid tests.
    if (!nav.SetData(kGridW, kGridH, grid, {{0, 0}}, {NavMatrixEntry{}}, &error)) {
        ctx.Error("sea chart: " + error);
        return false;
    }
    for (const datagen::TownSite& s : datagen::kTownSites) {
        const velmora::ChartPoint a = Approach(s);
        const NavCell c = velmora::ChartToCell(a);
        if (!nav.IsWater(c.x, c.y)) ctx.Error(std::string("sea chart: the approach point of ") + s.name + " lies on land");
    }
    std::vector<int> approach;
    NavGraph graph(nav);
    for (const NavCell& p : PlacePoints(nav, approach)) graph.Add(p);

    // Narrow waters (the Neva, sounds between islands) may hold no lattice
    // point: lay points along the water way from a town that cannot be
    // reached to the nearest point that can, until every town is joined.
    const std::vector<uint8_t> blocked = BlockSegments(grid);
    for (int round = 0; round < 64 && approach[0] >= 0; ++round) {
        const std::vector<bool> joined = graph.Reachable(static_cast<size_t>(approach[0]));
        int lonely = -1;
        for (int a : approach)
            if (a >= 0 && !joined[static_cast<size_t>(a)]) {
                lonely = a;
                break;
            }
        if (lonely < 0) break;
        std::vector<bool> joinedCell(blocked.size(), false);
        for (size_t p = 0; p < joined.size(); ++p)
            if (joined[p]) joinedCell[static_cast<size_t>(graph.Points()[p].y) * kGridW + graph.Points()[p].x] = true;
        const std::vector<NavCell> way =
            WaterPath(blocked, graph.Points()[static_cast<size_t>(lonely)],
                      [&](NavCell c) { return joinedCell[static_cast<size_t>(c.y) * kGridW + c.x]; });
        if (way.empty()) break;
        for (size_t i = 1; i < way.size(); i += 2) graph.Add(way[i]);
        graph.Add(way.back());
    }
    const std::vector<NavCell> points = graph.Points();
    const std::vector<NavMatrixEntry> matrix = graph.Matrix();
    if (!nav.SetData(kGridW, kGridH, grid, points, matrix, &error)) {
        ctx.Error("sea chart: " + error);
        return false;
    }

    // Every town must reach every other by sea: the navigation points on the
    // approach points must be joined in the matrix.
    const size_t towns = datagen::kTownSites.size();
    for (size_t i = 0; i < towns; ++i)
        for (size_t j = 0; j < towns; ++j) {
            if (i == j) continue;
            if (approach[i] < 0 || approach[j] < 0 ||
                nav.Matrix(approach[i], approach[j]).distance >= INT32_MAX / 4) {
                ctx.Error(std::string("sea chart: no way by sea from ") + datagen::kTownSites[i].name + " to " +
                          datagen::kTownSites[j].name);
                break;
            }
        }
    if (ctx.HadError()) return false;

    velmora::ByteWriter g;
    g.U16(kGridW);
    g.U16(kGridH);
    g.Bytes(grid.data(), grid.size());
    velmora::ByteWriter v;
    v.U16(static_cast<uint16_t>(points.size()));
    v.U16(0);
    for (const NavCell& p : points) {
        v.I16(static_cast<int16_t>(p.x));
        v.I16(static_cast<int16_t>(p.y));
    }
    velmora::ByteWriter m;
    for (const NavMatrixEntry& e : matrix) {
        m.I32(e.distance);
        m.I16(e.next);
    }
    bool ok = ctx.WriteBinary("scripts/navigation/seegitter.nav", g.Take()) &&
              ctx.WriteBinary("scripts/navigation/navpunkte.nav", v.Take()) &&
              ctx.WriteBinary("scripts/navigation/navmatrix.nav", m.Take());
    ctx.AddToFile("scripts/scrollmaps.ini",
                  "; The sea chart's navigation data (written by the data generator).\r\n"
                  "[Navmap0]\r\n"
                  "Navigationsmatrix=scripts\\navigation\\seegitter.nav\r\n"
                  "Navigationsvektor=scripts\\navigation\\navpunkte.nav\r\n"
                  "Navpointmatrix=scripts\\navigation\\navmatrix.nav\r\n");
    return ok;
}

} // namespace

VELMORA_DATAGEN("sea chart", 30, GenerateSeaChart);
