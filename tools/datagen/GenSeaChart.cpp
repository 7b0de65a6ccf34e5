// The sea chart's navigation data: the passability grid of the North Sea and
// the Baltic, the navigation points and the matrix of shortest ways between
// them, named in "scripts/scrollmaps.ini" section "Navmap0".
//
// Coastlines come from SeaCoasts.h (the chart's picture is drawn from the
// same ones), in geographic degrees through the town sites' own projection
// (TownSites.h), so the towns sit on them and their approach points lie on
// open water. The navigator's fixed obstacle segments and
// sheltered zones belong to this chart: the coasts are drawn around them
// (the Jutland and Saaremaa walls run through land, the Vistula and Ladoga
// zones are the lagoon and the lake east of the Neva), and the generator
// refuses to write a chart on which any town cannot reach every other.

#include "DataGen.h"
#include "NavMapArt.h"
#include "SeaCoasts.h"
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

constexpr int kGridW = datagen::kNavGridW;
constexpr int kGridH = datagen::kNavGridH;
constexpr uint8_t kLand = 1;
constexpr uint8_t kWater = 0;

std::vector<uint8_t> DrawGrid() { return datagen::NavLandGrid(); }

// The approach point of a town site, in chart pixels.
velmora::ChartPoint Approach(const datagen::TownSite& s) {
    return {static_cast<int16_t>(datagen::ChartX(s.seaLon)), static_cast<int16_t>(datagen::ChartY(s.seaLat))};
}

// Navigation points: a lattice over open water (away from the coast, so that
// legs between them keep off the shore) and every town's approach point.
// Whether a cell lies in the way out west. Its points are numbered after all
// others, so that the points and ways between the towns stay as they were
// before the way was opened.
bool InWesternOpening(NavCell c) {
    const velmora::ChartPoint p = velmora::CellToChart(c);
    return p.x < datagen::kExpeditionBox.x1 + 20 && p.y > datagen::kExpeditionBox.y0 - 20;
}

std::vector<NavCell> PlacePoints(const velmora::CSeaNavigator& nav, std::vector<int>& approachIndex,
                                 std::vector<NavCell>& western) {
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
                            const NavCell c{x + dx, y + dy};
                            (InWesternOpening(c) ? western : points).push_back(c);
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
    std::vector<NavCell> western;
    for (const NavCell& p : PlacePoints(nav, approach, western)) graph.Add(p);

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
    for (const NavCell& p : western) graph.Add(p);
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
                  "Navpointmatrix=scripts\\navigation\\navmatrix.nav\r\n" +
                      datagen::NavMapSectionKeys() + "\r\n");
    return ok;
}

} // namespace

VELMORA_DATAGEN("sea chart", 30, GenerateSeaChart);
