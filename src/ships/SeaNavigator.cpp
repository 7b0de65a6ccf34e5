// Sea navigation: the grid, line of sight, navigation points and routes.

#include "ships/SeaNavigator.h"

#include "common/ByteStream.h"
#include "platform/base/FilePath.h"
#include "platform/base/ProfileIni.h"
#include "ships/Ship.h"
#include "world/Merchant.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

namespace velmora {


// Walls on the grid, in cells: each stands in column `at` and reaches from row `lo` to row `hi`.
// IsLineClear refuses a line that crosses one before it looks at any cell, so a wall holds even
// where the cells are water. The first entry closes column 187 from row 357 to row 471.
const NavSegment kNavVerticalSegments[15] = {
    {187, 357, 471}, {214, 0, 132},   {232, 316, 471}, {221, 200, 354}, {281, 249, 296},
    {282, 304, 319}, {308, 328, 471}, {322, 0, 274},   {350, 280, 289}, {406, 320, 471},
    {407, 168, 204}, {463, 153, 180}, {468, 0, 78},    {471, 187, 471}, {621, 22, 471},
};
// The same for walls lying in row `at`, from column `lo` to column `hi`.
const NavSegment kNavHorizontalSegments[13] = {
    {80, 0, 50},    {82, 167, 420},  {132, 0, 56},   {133, 472, 639}, {141, 452, 472}, {202, 294, 387}, {234, 190, 248},
    {271, 260, 291}, {274, 0, 49},   {285, 346, 355}, {285, 236, 256}, {346, 0, 73},   {409, 107, 639},
};
// These are chart positions, not cells. ComputeSeaSpots takes no spot strictly inside one of them;
// a spot on the edge still passes.
const ChartRect kShelteredZones[3] = {{442, 1521, 658, 1691}, {2265, 147, 2332, 453}, {1497, 1263, 1578, 1444}};

namespace {

constexpr int kWaterRadius = 50;      // how far a route's end may be moved onto water
constexpr int kSpotWaterRadius = 7;
constexpr int kMaxGridSide = 16384;
// A matrix entry names the next point in 16 signed bits, so no more points
// than that can be reached.
constexpr size_t kMaxNavPoints = 0x8000;
constexpr size_t kNavPointBytes = 4;        // x, y: i16 each
constexpr size_t kNavMatrixEntryBytes = 6;  // distance i32, next i16
constexpr char kScrollMaps[] = "./scripts/scrollmaps.ini";

// Octagon around a point that a ship sails round, corners clockwise on the
// chart starting at the top.
constexpr int kOctagon[8][2] = {{0, -40}, {26, -26}, {40, 0}, {26, 26}, {0, 40}, {-26, 26}, {-40, 0}, {-26, -26}};

// Arc cosine built only from IEEE-exact operations (+, -, x, /, sqrt), so
// that corner rounding gives the same bits on every machine whatever the C
// library. A polynomial in the style of Hastings, error below 2e-8 radians,
// far finer than the single-precision turn it feeds.
double PortableAcos(double x) {
    // Rounding can leave a quotient such as ux / Lu just above 1, which would put a negative
    // number under the square root below.
    x = std::clamp(x, -1.0, 1.0);
    // The polynomial serves 0 to 1 only; a negative x uses acos(-x) = pi - acos(x). For x = 0 the
    // last coefficient alone is left, 1.570796305, which is a quarter turn, and for x = -1 the
    // root is 0 and the result is pi.
    const bool negative = x < 0.0;
    const double a = negative ? -x : x;
    double p = -0.0012624911;
    p = p * a + 0.0066700901;
    p = p * a - 0.0170881256;
    p = p * a + 0.0308918810;
    p = p * a - 0.0501743046;
    p = p * a + 0.0889789874;
    p = p * a - 0.2145988016;
    p = p * a + 1.5707963050;
    const double r = std::sqrt(1.0 - a) * p;
    return negative ? 3.14159265358979 - r : r;
}

int64_t Sq(int64_t v) { return v * v; }

// Whether t lies between the two bounds, in whichever order they come. The
// crossing test scales both bounds by the line's signed step: compared in a
// fixed order, a segment would block only lines drawn in one direction.
bool Between(int64_t t, int64_t a, int64_t b) { return std::min(a, b) <= t && t <= std::max(a, b); }

// Narrows to 16 bits, so callers must pass coordinates that fit.
ChartPoint Pt(int x, int y) { return {static_cast<int16_t>(x), static_cast<int16_t>(y)}; }

// x goes in the low half and y in the high half. The cast to 16 unsigned bits comes first so that
// a negative x does not spill its sign into y: (-1, 2) gives 0x0002FFFF.
uint32_t PackPoint(ChartPoint p) { return static_cast<uint16_t>(p.x) | static_cast<uint32_t>(static_cast<uint16_t>(p.y)) << 16; }

// A town's number in the world is not its table entry; townTableIndex leads from one to the other.
ChartPoint TownApproach(const CWorld& world, const CTownTable& table, uint32_t town) {
    if (town >= world.GetTownCount()) return {};
    const TownTableEntry& p = table.Get(world.townTableIndex[town]);
    return Pt(p.approachX, p.approachY);
}

bool InPlace(const TownTableEntry& p, int x, int y) {
    // The symbol's box is open on all sides, so x runs from symbolX + 1 to symbolX + 21. The
    // approach point may lie outside the box and counts only when met exactly.
    return (p.symbolX < x && x < p.symbolX + 22 && p.symbolY < y && y < p.symbolY + 22) ||
           (x == p.approachX && y == p.approachY);
}

// The length measure of sea spots and the nearest town.
int64_t RouteLength(const SeaRoute& r, int major, int minor) {
    int64_t sum = 0;
    for (size_t i = 1; i < r.points.size(); ++i) {
        const int dx = std::abs(r.points[i].x - r.points[i - 1].x), dy = std::abs(r.points[i].y - r.points[i - 1].y);
        // With the weights 29 and 12 this is about 29 times the true length, as 12/29 is close to
        // the square root of 2 less 1. A leg of 30 by 10 measures 29 * 30 + 12 * 10 = 990.
        sum += major * std::max(dx, dy) + minor * std::min(dx, dy);
    }
    return sum;
}

} // namespace

// kNavCellMilli is the side of a cell in thousandths of a chart unit, which keeps the conversion
// in whole numbers. IsPassable repeats this formula for positions already taken from the origin,
// so the two must change together.
int ChartToCell(int v, int origin) { return ((v - origin) * 1000 + 1768) / kNavCellMilli; }
int CellToChart(int cell, int origin) { return (cell * kNavCellMilli + 500) / 1000 + origin; }

void CSeaNavigator::Clear() {
    *this = CSeaNavigator{};
}

// Every check comes before the first assignment, so refused data leaves the navigator as it was.
bool CSeaNavigator::SetData(int width, int height, std::vector<uint8_t> cells, std::vector<NavCell> points,
                            std::vector<NavMatrixEntry> matrix, std::string* error) {
    auto fail = [&](const char* why) {
        if (error) *error = why;
        return false;
    };
    if (width <= 0 || height <= 0 || width >= kMaxGridSide || height >= kMaxGridSide)
        return fail("navigation grid has an impossible size");
    if (cells.size() != static_cast<size_t>(width) * static_cast<size_t>(height))
        return fail("navigation grid is shorter than its size says");
    const size_t n = points.size();
    if (n == 0 || n > 0xFFFF) return fail("navigation points missing");
    if (matrix.size() != n * n) return fail("navigation matrix does not match the points");
    for (const NavCell& p : points)
        if (p.x < 0 || p.y < 0 || p.x >= width || p.y >= height) return fail("navigation point outside the grid");
    // AppendNavWay uses `next` as an index without testing it and relies on this check.
    for (const NavMatrixEntry& e : matrix)
        if (e.next < 0 || static_cast<size_t>(e.next) >= n) return fail("navigation matrix names a missing point");
    m_width = width;
    m_height = height;
    m_cells = std::move(cells);
    m_points = std::move(points);
    m_matrix = std::move(matrix);
    // Routes, sea spots and samples were all worked out on the old grid and may not outlive it.
    m_townRoutes.clear();
    m_townRoutesSize = 0;
    m_seaSpots.clear();
    m_chartRoutes.clear();
    m_chartSeaSpots.clear();
    m_chartTablePlaces.clear();
    m_spotSamples.clear();
    m_spotSampled = false;
    m_loaded = true;
    return true;
}

bool CSeaNavigator::Load(std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    std::vector<unsigned char> files[3];
    // The order of the keys fixes the meaning of files[0] to files[2] below: the water grid, the
    // navigation points, then the distances and next points between them.
    const char* keys[3] = {"Navigationsmatrix", "Navigationsvektor", "Navpointmatrix"};
    for (int i = 0; i < 3; ++i) {
        std::string name = GetPrivateProfileString("Navmap0", keys[i], "", kScrollMaps);
        if (name.size() > 8191) name.resize(8191);
        if (name.empty()) return fail(std::string("scrollmaps.ini names no file for ") + keys[i]);
        if (!ReadWholeFile(name, files[i])) return fail("cannot read navigation file " + name);
    }
    // Every size a file announces is held against the bytes it has and the
    // limits the chart can use before anything is made of it: a few damaged
    // header bytes must not ask for gigabytes.
    ByteReader grid(files[0]);
    // Declarators in one declaration are evaluated from left to right, so the width is read before
    // the height.
    const int width = grid.U16(), height = grid.U16();
    if (!grid.Ok()) return fail("navigation grid is damaged");
    if (width == 0 || height == 0 || width >= kMaxGridSide || height >= kMaxGridSide)
        return fail("navigation grid has an impossible size");
    // Both sides are below 16384, so the product stays below 2 to the 28th.
    const size_t cellCount = static_cast<size_t>(width) * height;
    if (cellCount > grid.Remaining()) return fail("navigation grid is shorter than its size says");
    std::vector<uint8_t> cells(cellCount);
    grid.Bytes(cells.data(), cellCount);

    ByteReader vec(files[1]);
    const size_t n = vec.U16();
    vec.Skip(2);
    if (!vec.Ok() || n == 0) return fail("navigation points missing");
    if (n > kMaxNavPoints) return fail("more navigation points than the matrix can name");
    if (n * kNavPointBytes > vec.Remaining()) return fail("navigation points are fewer than their count says");
    std::vector<NavCell> points(n);
    for (NavCell& p : points) {
        p.x = vec.I16();
        p.y = vec.I16();
    }

    ByteReader mat(files[2]);
    // The size is tested before the matrix is allocated, as a count of 1000 points already asks
    // for 6 million bytes.
    if (n * n * kNavMatrixEntryBytes > mat.Remaining())
        return fail("navigation matrix is shorter than its points need");
    std::vector<NavMatrixEntry> matrix(n * n);
    for (NavMatrixEntry& e : matrix) {
        e.distance = mat.I32();
        e.next = mat.I16();
    }
    if (!mat.Ok()) return fail("navigation matrix is damaged");
    std::string why;
    if (!SetData(width, height, std::move(cells), std::move(points), std::move(matrix), &why)) return fail(why);
    return true;
}

// Two tests in turn: the line must cross none of the walls, and the cells between its ends must be
// water. The end cells themselves are not read, so callers bring them onto water first.
bool CSeaNavigator::IsLineClear(NavCell P, NavCell Q) const {
    if (P == Q) return true;
    const int64_t dx = P.x - Q.x, dy = P.y - Q.y;
    // A line straight down a column has dx 0, which would turn the crossing value and both bounds
    // into 0. It is not held against the vertical walls and may run along one.
    if (P.x != Q.x) {
        for (const NavSegment& s : kNavVerticalSegments) {
            // Only a line with both ends strictly on one side is passed over; an end standing in
            // the wall's own column is still tested.
            if ((P.x < s.at && Q.x < s.at) || (P.x > s.at && Q.x > s.at)) continue;
            if ((P.y < s.lo && Q.y < s.lo) || (P.y > s.hi && Q.y > s.hi)) continue;
            // The row where the line meets the wall, taken from Q and multiplied by dx to avoid a
            // division; half of dx is added for rounding. From Q (180, 400) to P (190, 410) the
            // wall at 187 gives 7 * 10 + 5 = 75, which lies between -430 and 710, so the line is
            // blocked.
            const int64_t t = (s.at - Q.x) * dy + (dx >> 1);
            if (Between(t, (s.lo - Q.y) * dx, (s.hi - Q.y) * dx)) return false;
        }
    }
    // The same test with the axes exchanged.
    if (P.y != Q.y) {
        for (const NavSegment& s : kNavHorizontalSegments) {
            if ((P.y < s.at && Q.y < s.at) || (P.y > s.at && Q.y > s.at)) continue;
            if ((P.x < s.lo && Q.x < s.lo) || (P.x > s.hi && Q.x > s.hi)) continue;
            const int64_t t = (s.at - Q.y) * dx + (dy >> 1);
            if (Between(t, (s.lo - Q.x) * dy, (s.hi - Q.x) * dy)) return false;
        }
    }
    // Walk the cells strictly between Q and P.
    const bool xMajor = std::abs(dx) >= std::abs(dy);
    const int major = static_cast<int>(xMajor ? std::abs(dx) : std::abs(dy));
    const int minor = static_cast<int>(xMajor ? std::abs(dy) : std::abs(dx));
    const int sx = dx > 0 ? 1 : (dx < 0 ? -1 : 0), sy = dy > 0 ? 1 : (dy < 0 ? -1 : 0);
    int x = Q.x, y = Q.y;
    // The error starts at half a step and the shorter axis moves when it reaches 2 * major. For a
    // line of 4 by 2 it starts at 4 and is 8 after the first step, so the remainder is 0: the line
    // passes exactly between two cells there.
    int err = major;
    for (int k = 1; k < major; ++k) {
        if (xMajor) x += sx; else y += sy;
        err += 2 * minor;
        if (err >= 2 * major) {
            err -= 2 * major;
            if (err == 0) {
                // Exactly between two cells: either of them will do.
                const bool straightWater = IsWater(x, y);
                if (xMajor) y += sy; else x += sx;
                if (!straightWater && !IsWater(x, y)) return false;
                // The pair has been judged together, so the test of the single cell below must not
                // run as well.
                continue;
            }
            if (xMajor) y += sy; else x += sx;
        }
        if (!IsWater(x, y)) return false;
    }
    return true;
}

// Searches square rings outward from the cell. `cell` is changed only when water is found, and a
// start outside the grid fails even with water close by.
bool CSeaNavigator::FindNearestWater(NavCell& cell, int radius) const {
    if (cell.x < 0 || cell.y < 0 || cell.x >= m_width || cell.y >= m_height) return false;
    if (IsWater(cell.x, cell.y)) return true;
    if (radius <= 0) return false;
    int64_t bestD = INT64_MAX;
    NavCell best;
    for (int r = 1; r <= radius; ++r) {
        for (int ox = -r; ox <= r; ++ox) {
            for (int oy = -r; oy <= r; ++oy) {
                // The inner cells belong to smaller rings and have been looked at.
                if (std::max(std::abs(ox), std::abs(oy)) != r) continue;
                if (!IsWater(cell.x + ox, cell.y + oy)) continue;
                const int64_t d = ox * ox + oy * oy;
                // Among cells of equal distance the first one met stays, which keeps the choice
                // the same on every run.
                if (d < bestD) {
                    bestD = d;
                    best = {cell.x + ox, cell.y + oy};
                }
            }
        }
        // The nearest cell of the next ring is r + 1 away, so a find no farther than that is
        // final. A corner at (3, 3) has 18, more than 16, so ring 4 must still be searched: a cell
        // at (4, 0) would be nearer.
        if (bestD <= Sq(r + 1)) {
            cell = best;
            return true;
        }
    }
    if (bestD == INT64_MAX) return false;
    cell = best;
    return true;
}

// The result is a reference into the cache or to `scratch`, so the caller's scratch must live as
// long as the result is used. ChooseNavPoints holds one result while asking for the next, so the
// cache must be a container whose references survive an insertion.
const std::vector<CSeaNavigator::VisiblePoint>& CSeaNavigator::VisibleFrom(NavCell c,
                                                                         std::vector<VisiblePoint>& scratch) const {
    // This key is unique only for cells inside the grid, which FindNearestWater has ensured for
    // the cells of a route.
    const int key = c.y * m_width + c.x;
    if (m_caching) {
        auto it = m_visibleCache.find(key);
        if (it != m_visibleCache.end()) return it->second;
    }
    scratch.clear();
    for (int i = 0; i < PointCount(); ++i) {
        const NavCell& p = m_points[static_cast<size_t>(i)];
        if (!IsLineClear(c, p)) continue;
        const int64_t dx = p.x - c.x, dy = p.y - c.y;
        const int d = static_cast<int>(std::sqrt(static_cast<double>(dx * dx + dy * dy)) + 0.5);
        // Largest distance first; later points after earlier ones of equal distance.
        auto at = std::find_if(scratch.begin(), scratch.end(), [d](const VisiblePoint& v) { return v.d < d; });
        scratch.insert(at, VisiblePoint{d, i});
    }
    if (m_caching) return m_visibleCache[key] = scratch;
    return scratch;
}

// Tries each pair of a point seen from the start and a point seen from the end, and takes the
// smallest sum of the two approaches and the way between them. When one end sees no point the
// answer is the pair 0, 0.
std::pair<int, int> CSeaNavigator::ChooseNavPoints(NavCell from, NavCell to) const {
    std::vector<VisiblePoint> scratchA, scratchB;
    const std::vector<VisiblePoint>& A = VisibleFrom(from, scratchA);
    const std::vector<VisiblePoint>& B = VisibleFrom(to, scratchB);
    int64_t best = INT64_MAX, bestMatrix = INT64_MAX;
    std::pair<int, int> pick{0, 0};
    for (const VisiblePoint& a : A) {
        for (const VisiblePoint& b : B) {
            const int64_t m = Matrix(a.point, b.point).distance;
            const int64_t total = int64_t{a.d} + b.d + m;
            // Of equal sums the one with the shorter matrix part wins, and of equal matrix parts
            // the later pair. The order in which VisibleFrom sorts its points therefore affects
            // the routes.
            if (total < best || (total == best && m <= bestMatrix)) {
                best = total;
                bestMatrix = m;
                pick = {a.point, b.point};
            }
        }
    }
    return pick;
}

void CSeaNavigator::RoundCorner(ChartPoint P, ChartPoint C, ChartPoint N, std::vector<ChartPoint>& route,
                                bool skipPrevious) {
    // u is half the leg from P to C and w half the leg from C to N, so Lu and Lw are half the
    // lengths of the legs.
    const float ux = static_cast<float>(C.x) - (static_cast<float>(P.x) + static_cast<float>(C.x)) / 2.0f;
    const float uy = static_cast<float>(C.y) - (static_cast<float>(P.y) + static_cast<float>(C.y)) / 2.0f;
    const float wx = (static_cast<float>(N.x) + static_cast<float>(C.x)) / 2.0f - static_cast<float>(C.x);
    const float wy = (static_cast<float>(N.y) + static_cast<float>(C.y)) / 2.0f - static_cast<float>(C.y);
    const float Lu = std::sqrt(ux * ux + uy * uy), Lw = std::sqrt(wx * wx + wy * wy);
    constexpr double kDegrees = 180.0 / 3.14159265358979;
    float turn = 0.0f;
    // A leg of length 0 has no direction: nothing to round.
    if (Lu > 0.0f && Lw > 0.0f) {
        const float au = static_cast<float>(PortableAcos(static_cast<double>(ux / Lu)) * kDegrees);
        const float aw = static_cast<float>(PortableAcos(static_cast<double>(wx / Lw)) * kDegrees);
        turn = 180.0f - au - aw;
    }
    // A corner below half a degree is kept as it stands. P may be repeated here; FindRouteImpl
    // removes equal neighbours at the end.
    if (std::fabs(turn) < 0.5f) {
        if (!skipPrevious) route.push_back(P);
        route.push_back(C);
        return;
    }
    // The share of the turn is at most 1 and the lengths are halves, so a cut never reaches past
    // the middle of a leg. For P (0, 0), C (100, 0), N (100, 100) the turn is 90, r is the smaller
    // of 25 and 10, and the corner becomes (90, 0) and (100, 10).
    const float r = std::min(std::fabs(turn / 180.0f) * std::min(Lu, Lw), 10.0f);
    // Splits the distance r into its x and y parts along a leg of the given slope. Both come out
    // without a sign; the callers add the leg's direction.
    auto offset = [r](int ldx, int ldy, float& ox, float& oy) {
        if (ldx == 0) {
            ox = 0.0f;
            oy = r;
        } else {
            const float s = static_cast<float>(ldy) / static_cast<float>(ldx);
            ox = std::sqrt(r * r / (s * s + 1.0f));
            const float rest = r * r - ox * ox;
            // Rounding can push the rest slightly below 0, where a square root would fail.
            oy = rest > 0.0f ? std::sqrt(rest) : 0.0f;
        }
    };
    auto sign = [](int v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); };
    float ox, oy;
    const int inX = C.x - P.x, inY = C.y - P.y;
    offset(inX, inY, ox, oy);
    const ChartPoint first = Pt(static_cast<int>(static_cast<float>(C.x) - sign(inX) * ox + 0.5f),
                                static_cast<int>(static_cast<float>(C.y) - sign(inY) * oy + 0.5f));
    const int outX = N.x - C.x, outY = N.y - C.y;
    offset(outX, outY, ox, oy);
    const ChartPoint second = Pt(static_cast<int>(static_cast<float>(C.x) + sign(outX) * ox + 0.5f),
                                 static_cast<int>(static_cast<float>(C.y) + sign(outY) * oy + 0.5f));
    route.push_back(first);
    if (!(second == first)) route.push_back(second);
}

// Follows the matrix from point to point and appends each one, both ends included; when a and b
// are the same that is a single point. After a failure `out` keeps the part already walked, so
// callers drop it.
bool CSeaNavigator::AppendNavWay(int a, int b, std::vector<ChartPoint>& out) const {
    int current = a;
    out.push_back(CellToChart(m_points[static_cast<size_t>(a)]));
    // The matrix comes from a file: a chain that does not reach b within the
    // point count is a damaged matrix, not a way.
    for (int guard = 0; current != b; ++guard) {
        if (guard >= PointCount()) return false;
        current = Matrix(current, b).next;
        out.push_back(CellToChart(m_points[static_cast<size_t>(current)]));
    }
    return true;
}

bool CSeaNavigator::FindRoute(const CWorld& world, const CTownTable& table, const std::vector<ChartPoint>& input,
                              SeaRoutePtr& out) const {
    return FindRouteImpl(input, out, &world, &table);
}

// Without world and table no town is looked up, so the search never answers from the town routes.
// ChartRoute needs this, because its results are what those routes are filled with.
bool CSeaNavigator::FindRouteDirect(const std::vector<ChartPoint>& input, SeaRoutePtr& out) const {
    return FindRouteImpl(input, out, nullptr, nullptr);
}

// The result says whose route it is: true for a new one made for this caller, false with `out` set
// for the shared town route, and false with `out` empty when there is none. A caller that only
// wants a route must test `out` and not the result.
bool CSeaNavigator::FindRouteImpl(const std::vector<ChartPoint>& input, SeaRoutePtr& out, const CWorld* world,
                                  const CTownTable* table) const {
    out.reset();
    if (input.size() < 2 || !m_loaded) return false;
    std::vector<ChartPoint> route;
    route.reserve(64);

    // Only the cell is moved onto water for the search; the route keeps the positions it was
    // given.
    auto toWater = [&](ChartPoint p, NavCell& c) {
        c = ChartToCell(p);
        return FindNearestWater(c, kWaterRadius);
    };

    if (input.size() == 2) {
        const ChartPoint S = input[0], E = input[1];
        if (world && table) {
            ChartPoint ignored;
            const uint32_t from = FindTownAtPosition(*world, *table, S.x, S.y, &ignored);
            const uint32_t to = FindTownAtPosition(*world, *table, E.x, E.y, &ignored);
            // A position in no town gives kChartTowns, which is never below the number of stored
            // towns, so it falls through to the search. So does a pair whose stored route is
            // empty.
            if (from < m_townRoutesSize && to < m_townRoutesSize) {
                if (SeaRoutePtr shared = TownRoute(from, to)) {
                    if (!shared->points.empty() && shared->points.front() == S) {
                        out = std::move(shared);
                        return false;
                    }
                    // Starting elsewhere in the town: a copy of its own, so
                    // that the shared route every ship uses stays as built.
                    auto copy = std::make_shared<SeaRoute>(*shared);
                    // Only the start is replaced. The copy still ends at the approach point of the
                    // target town, even when E is another place on its symbol.
                    if (!copy->points.empty()) copy->points.front() = S;
                    out = std::move(copy);
                    return true;
                }
            }
        }
        NavCell cs, ce;
        if (!toWater(S, cs) || !toWater(E, ce)) return false;
        route.push_back(S);
        if (!IsLineClear(cs, ce)) {
            const auto [a, b] = ChooseNavPoints(cs, ce);
            std::vector<ChartPoint> corners;
            if (!AppendNavWay(a, b, corners)) return false;
            ChartPoint previous = S;
            for (size_t i = 0; i < corners.size(); ++i) {
                // The last corner turns towards the end of the route itself.
                const ChartPoint next = i + 1 < corners.size() ? corners[i + 1] : E;
                RoundCorner(previous, corners[i], next, route, false);
                previous = corners[i];
            }
        }
        route.push_back(E);
    } else {
        // The legs are first joined into one list of points, so that the given points between them
        // are rounded like any other corner.
        std::vector<ChartPoint> T{input[0]};
        for (size_t i = 0; i + 1 < input.size(); ++i) {
            NavCell c0, c1;
            if (!toWater(input[i], c0) || !toWater(input[i + 1], c1)) return false;
            if (!IsLineClear(c0, c1)) {
                const auto [a, b] = ChooseNavPoints(c0, c1);
                if (!AppendNavWay(a, b, T)) return false;
            }
            T.push_back(input[i + 1]);
        }
        // Two legs meeting at the same point would leave a leg of length 0, which has no direction
        // to round by.
        T.erase(std::unique(T.begin(), T.end()), T.end());
        route.push_back(T.front());
        for (size_t i = 1; i + 1 < T.size(); ++i) RoundCorner(T[i - 1], T[i], T[i + 1], route, true);
        if (T.size() > 1) route.push_back(T.back());
    }
    // Rounding moves points to whole coordinates and can make neighbours equal again.
    route.erase(std::unique(route.begin(), route.end()), route.end());
    route.shrink_to_fit();
    out = std::make_shared<SeaRoute>();
    out->points = std::move(route);
    return true;
}

SeaRoutePtr CSeaNavigator::TownRoute(uint32_t from, uint32_t to) const {
    if (from >= m_townRoutesSize || to >= m_townRoutesSize) return nullptr;
    // Rows are the starting towns, and an entry is empty when no way was found for the pair.
    return m_townRoutes[static_cast<size_t>(from) * m_townRoutesSize + to];
}

const std::vector<uint32_t>& CSeaNavigator::SeaSpots(uint32_t town) const {
    static const std::vector<uint32_t> kNone;
    return town < m_seaSpots.size() ? m_seaSpots[town] : kNone;
}

// Compares the places of all chart towns with those the stored spots were made from. Only the
// spots are dropped on a change, because they depend on the symbols and approaches; the stored
// routes are kept by their end points and depend on the grid alone.
void CSeaNavigator::CheckChartStore(const CTownTable& table) {
    std::vector<int32_t> places;
    places.reserve(4 * kChartTowns);
    for (uint32_t e = 0; e < kChartTowns; ++e) {
        const TownTableEntry& p = table.Get(e);
        places.insert(places.end(), {p.symbolX, p.symbolY, p.approachX, p.approachY});
    }
    if (places == m_chartTablePlaces) return;
    m_chartSeaSpots.clear();
    m_chartTablePlaces = std::move(places);
}

SeaRoutePtr CSeaNavigator::ChartRoute(ChartPoint from, ChartPoint to) {
    // The direction is part of the key, so the way back is stored as a route of its own.
    const uint64_t key = static_cast<uint64_t>(PackPoint(from)) << 32 | PackPoint(to);
    auto it = m_chartRoutes.find(key);
    if (it != m_chartRoutes.end()) return it->second;
    SeaRoutePtr r;
    FindRouteDirect({from, to}, r);
    // An empty result is stored too, so a pair without a way is searched only once.
    m_chartRoutes.emplace(key, r);
    return r;
}

std::vector<uint32_t> CSeaNavigator::ChartSeaSpots(const CWorld& world, const CTownTable& table, uint32_t town) {
    // A town in play beyond the table's entries is not one of the chart's
    // towns: its spots are searched every time.
    for (uint32_t t = 0; t < std::min(world.GetTownCount(), kChartTowns); ++t)
        if (world.townTableIndex[t] >= kChartTowns) {
            ComputeSeaSpots(world, table, town);
            return m_seaSpots[town];
        }
    // The approach point is enough as a key because CheckChartStore empties the store when a place
    // in the table moves.
    const uint32_t key = PackPoint(TownApproach(world, table, town));
    auto it = m_chartSeaSpots.find(key);
    if (it != m_chartSeaSpots.end()) return it->second;
    ComputeSeaSpots(world, table, town);
    m_chartSeaSpots.emplace(key, m_seaSpots[town]);
    return m_seaSpots[town];
}

// With the size at 0 every town counts as new. The chart store is kept, so a rebuild on the same
// grid finds its earlier routes there.
void CSeaNavigator::BuildTownRoutes(const CWorld& world, const CTownTable& table) {
    m_townRoutes.clear();
    m_townRoutesSize = 0;
    m_seaSpots.clear();
    AddTownRoutes(world, table);
}

void CSeaNavigator::AddTownRoutes(const CWorld& world, const CTownTable& table) {
    const uint32_t towns = std::min(world.GetTownCount(), kChartTowns);
    const uint32_t old = m_townRoutesSize;
    if (towns <= old) return;
    CheckChartStore(table);
    // The same town cells come up in many pairs, so the points seen from a cell are remembered
    // until this call ends.
    m_caching = true;
    std::vector<SeaRoutePtr> routes(static_cast<size_t>(towns) * towns);
    // The rows grow longer with the number of towns, so old routes need new slots: going from 2
    // towns to 3, the route from 1 to 0 moves from slot 2 to slot 3.
    for (uint32_t i = 0; i < old; ++i)
        for (uint32_t j = 0; j < old; ++j) routes[static_cast<size_t>(i) * towns + j] = TownRoute(i, j);
    for (uint32_t i = 0; i < towns; ++i)
        for (uint32_t j = 0; j < towns; ++j) {
            if (i < old && j < old) continue;
            routes[static_cast<size_t>(i) * towns + j] =
                ChartRoute(TownApproach(world, table, i), TownApproach(world, table, j));
        }
    m_townRoutes = std::move(routes);
    m_townRoutesSize = towns;
    m_seaSpots.resize(towns);
    for (uint32_t t = old; t < towns; ++t) m_seaSpots[t] = ChartSeaSpots(world, table, t);
    m_caching = false;
    m_visibleCache.clear();
}

const std::vector<CSeaNavigator::SpotSample>& CSeaNavigator::SpotSamples() {
    if (m_spotSampled) return m_spotSamples;
    // Every 16th cell each way, moved onto water close by; the same for
    // every town, so it is looked for once and not once a ring and town.
    m_spotSamples.clear();
    for (int x = 0; x < m_width; x += 16)
        for (int y = 0; y < m_height; y += 16) {
            NavCell c{x, y};
            // A sample moves at most 7 cells each way while the samples start 16 apart, so no two
            // can end on the same cell.
            if (FindNearestWater(c, kSpotWaterRadius)) m_spotSamples.push_back({c, CellToChart(c)});
        }
    m_spotSampled = true;
    return m_spotSamples;
}

// Searches outward from the town's approach in rings and accepts samples whose sailing length is
// below a limit that grows with each ring. Samples with a longer way wait as candidates until the
// limit has passed them.
void CSeaNavigator::ComputeSeaSpots(const CWorld& world, const CTownTable& table, uint32_t town) {
    if (town >= m_seaSpots.size()) m_seaSpots.resize(town + 1);
    std::vector<uint32_t>& accepted = m_seaSpots[town];
    accepted.clear();
    if (!m_loaded) return;
    const ChartPoint A = TownApproach(world, table, town);

    struct Candidate {
        uint32_t packed;
        int64_t length;
    };
    std::vector<Candidate> candidates;
    const std::vector<SpotSample>& samples = SpotSamples();
    // Ring and limit grow together: a straight run of 200 along one axis measures 29 * 200 = 5800,
    // below 6000, and each further 25 adds 725 against 750. A spot waits only when its way is much
    // longer than its distance.
    int64_t inner = 0, outer = 200, limit = 6000;
    // Beyond the chart's extent no new spot can turn up; then only the stored
    // candidates are left to be accepted as the length limit grows.
    const int64_t extent = CellToChart(m_width, 0) + CellToChart(m_height, 0) + 200;
    // The count is looked at only between rings, so a town can end up with more than ten spots.
    while (accepted.size() < 10) {
        for (auto it = candidates.begin(); it != candidates.end();) {
            if (it->length < limit) {
                accepted.push_back(it->packed);
                it = candidates.erase(it);
            } else {
                ++it;
            }
        }
        // A town with little reachable water ends here with fewer than ten.
        if (inner > extent && candidates.empty()) break;
        if (inner <= extent) {
            for (const SpotSample& sample : samples) {
                const NavCell c = sample.cell;
                const ChartPoint V = sample.chart;
                const int64_t d2 = Sq(V.x - A.x) + Sq(V.y - A.y);
                // The inner bound is left out and the outer one included, so a sample falls into
                // one ring only; one exactly on the approach point is never taken.
                if (!(Sq(inner) < d2 && d2 <= Sq(outer))) continue;
                bool excluded = false;
                for (const ChartRect& z : kShelteredZones)
                    excluded |= z.x0 < V.x && V.x < z.x1 && z.y0 < V.y && V.y < z.y1;
                // All places of the table count here, whether or not their town is in play.
                for (uint32_t e = 0; e < kChartTowns; ++e) excluded |= InPlace(table.Get(e), V.x, V.y);
                if (excluded) continue;
                SeaRoutePtr r;
                FindRoute(world, table, {V, A}, r);
                if (!r) continue;
                const int64_t length = RouteLength(*r, 29, 12);
                // The accepted value holds the grid cell, x low and y high, and not the chart
                // position that PackPoint would store.
                const uint32_t packed = static_cast<uint32_t>(c.x & 0xFFFF) | static_cast<uint32_t>(c.y) << 16;
                if (length < limit)
                    accepted.push_back(packed);
                else
                    candidates.push_back({packed, length});
            }
        }
        inner = outer;
        outer += 25;
        limit += 750;
    }
}

uint32_t CSeaNavigator::FindNearestTown(const CWorld& world, const CTownTable& table, const CShip& ship) const {
    const uint32_t towns = world.GetTownCount();
    // Town 0 is also the answer when no town can be reached. Of equal lengths the lower town
    // number stays.
    uint32_t best = 0;
    int64_t bestLength = INT64_MAX;
    for (uint32_t t = 0; t < towns; ++t) {
        SeaRoutePtr r;
        FindRoute(world, table, {{ship.ChartX(), ship.ChartY()}, TownApproach(world, table, t)}, r);
        if (!r) continue;
        int64_t dySum = 0;
        for (size_t i = 1; i < r->points.size(); ++i) dySum += std::abs(r->points[i].y - r->points[i - 1].y);
        const int64_t length = 29 * dySum;
        if (length < bestLength) {
            bestLength = length;
            best = t;
        }
    }
    return best;
}

bool CSeaNavigator::DetourAround(SeaRoutePtr& route, ChartPoint centre, ChartPoint shipPos, int resumeIndex,
                                 int currentIndex, uint8_t& owned) const {
    // The points are copied because other ships may share this route; the detour goes into a new
    // one and the old one stays as it is.
    const std::vector<ChartPoint> old = route ? route->points : std::vector<ChartPoint>{};
    const int count = static_cast<int>(old.size());
    // The order kept is 0 <= currentIndex <= resumeIndex <= count, which the iterator sums below
    // depend on.
    currentIndex = std::clamp(currentIndex, 0, count);
    resumeIndex = std::clamp(resumeIndex, currentIndex, count);
    ChartPoint corners[8];
    for (int k = 0; k < 8; ++k) corners[k] = Pt(centre.x + kOctagon[k][0], centre.y + kOctagon[k][1]);

    // The side of the octagon a point lies by: s and s+1 clockwise.
    auto side = [&](ChartPoint p) {
        // The two nearest corners name the side, which is numbered by the one that comes first
        // clockwise. For a centre at (0, 0) the point (10, -60) is nearest to corners 0 and 1 and
        // gives side 0, while (-10, -60) is nearest to 0 and 7 and gives side 7.
        int nearest = 0, second = -1;
        int64_t dn = INT64_MAX, ds = INT64_MAX;
        for (int k = 0; k < 8; ++k) {
            const int64_t d = Sq(p.x - corners[k].x) + Sq(p.y - corners[k].y);
            if (d < dn) {
                second = nearest;
                ds = dn;
                nearest = k;
                dn = d;
            } else if (d < ds) {
                second = k;
                ds = d;
            }
        }
        if (second == (nearest + 7) % 8) return second;
        return nearest;
    };
    const int s = side(shipPos);
    // With no point left to resume at, the target side is the ship's own and no corners are added.
    const int r = resumeIndex < count ? side(old[static_cast<size_t>(resumeIndex)]) : s;

    std::vector<ChartPoint> way;
    if (s != r) {
        std::vector<ChartPoint> cw, ccw;
        // Clockwise the way takes the corners s + 1 to r, the other way round s down to r + 1. For
        // s = 0 and r = 2 that is 1, 2 against 0, 7, 6, 5, 4, 3.
        for (int k = (s + 1) % 8;; k = (k + 1) % 8) {
            cw.push_back(corners[k]);
            if (k == r) break;
        }
        for (int k = s;; k = (k + 7) % 8) {
            ccw.push_back(corners[k]);
            if (k == (r + 1) % 8) break;
        }
        // Only the corners are tested, not the water between them.
        auto usable = [&](const std::vector<ChartPoint>& w) {
            for (const ChartPoint& p : w)
                if (!IsPassable(p.x - kNavOriginX, p.y - kNavOriginY)) return false;
            return true;
        };
        // The way with fewer corners is tried first, clockwise when both have four.
        const std::vector<ChartPoint>& firstWay = cw.size() <= ccw.size() ? cw : ccw;
        const std::vector<ChartPoint>& otherWay = cw.size() <= ccw.size() ? ccw : cw;
        if (usable(firstWay)) way = firstWay;
        else if (usable(otherWay)) way = otherWay;
    }
    auto fresh = std::make_shared<SeaRoute>();
    std::vector<ChartPoint>& pts = fresh->points;
    pts.insert(pts.end(), old.begin(), old.begin() + currentIndex);
    pts.push_back(shipPos);
    // Without a way around, the ship's position is inserted and the rest of the route stays. With
    // one, the points from currentIndex up to but not including resumeIndex are left out.
    if (way.empty()) {
        pts.insert(pts.end(), old.begin() + currentIndex, old.end());
    } else {
        pts.insert(pts.end(), way.begin(), way.end());
        pts.insert(pts.end(), old.begin() + resumeIndex, old.end());
    }
    route = std::move(fresh);
    owned = 1;
    return true;
}

bool CSeaNavigator::IsPointOnRoute(const ChartPoint* points, int count, int x, int y, int startIndex, int cx, int cy) {
    if (!points) return false;
    for (int i = std::max(startIndex, 0); i + 1 < count; ++i) {
        const ChartPoint a = points[i], b = points[i + 1];
        const float ddx = static_cast<float>(b.x - a.x), ddy = static_cast<float>(b.y - a.y);
        float t;
        // Measuring along the longer axis keeps the divisor away from 0; in the other branch ddy
        // is larger than ddx and so never 0.
        if (std::fabs(ddx) >= std::fabs(ddy)) {
            if (ddx == 0.0f) continue;
            t = static_cast<float>(x - a.x) / ddx;
            // For a leg from (0, 0) to (100, 50) and the point (40, 21), t is 0.4 and the line is
            // at 20, so the point is within the 2 units allowed.
            const int lineY = static_cast<int>(static_cast<float>(a.y) + t * ddy + 0.5f);
            if (std::abs(y - lineY) > 2) continue;
        } else {
            t = static_cast<float>(y - a.y) / ddy;
            const int lineX = static_cast<int>(static_cast<float>(a.x) + t * ddx + 0.5f);
            if (std::abs(x - lineX) > 2) continue;
        }
        if (t < 0.0f || t > 1.0f) continue;
        // On the leg being sailed, a point nearer to its start than (cx, cy) already lies behind.
        // A negative startIndex matches no leg, so nothing is left out then.
        if (i == startIndex && Sq(x - a.x) + Sq(y - a.y) < Sq(cx - a.x) + Sq(cy - a.y)) continue;
        return true;
    }
    return false;
}

bool CSeaNavigator::IsPassable(int rx, int ry) const {
    // Negative values must be refused before the conversion, as adding 1768 would carry -1 up to
    // 768 and so onto a cell of the grid.
    if (rx < 0 || ry < 0 || rx >= kMaxGridSide || ry >= kMaxGridSide) return false;
    const int cx = (rx * 1000 + 1768) / kNavCellMilli, cy = (ry * 1000 + 1768) / kNavCellMilli;
    return IsWater(cx, cy);
}

// `out` is written only when the place is found, unlike in FindTownAtPosition, which hands back
// the position itself when there is no town.
bool CSeaNavigator::FindMarkedPlaceAtPosition(const CWorld& world, const CTownTable& table, uint32_t merchant,
                                              ChartPoint pos, ChartPoint* out) const {
    const CMerchant* m = merchant < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (!m) return false;
    const uint8_t site = m->markedSite;
    if (site >= kChartTowns) return false;
    const TownTableEntry& p = table.Get(site);
    if (!InPlace(p, pos.x, pos.y)) return false;
    if (out) *out = Pt(p.approachX, p.approachY);
    return true;
}

// The result kChartTowns stands for no town. Where two places overlap, the lower town number wins.
uint32_t FindTownAtPosition(const CWorld& world, const CTownTable& table, int x, int y, ChartPoint* out) {
    const uint32_t towns = std::min(world.GetTownCount(), kChartTowns);
    for (uint32_t t = 0; t < towns; ++t) {
        const TownTableEntry& p = table.Get(world.townTableIndex[t]);
        if (InPlace(p, x, y)) {
            if (out) *out = Pt(p.approachX, p.approachY);
            return t;
        }
    }
    if (out) *out = Pt(x, y);
    return kChartTowns;
}

} // namespace velmora
