/*
 * Holds a town's building ground: loads and resizes the cell grid, finds sites on it and turns it
 * into view masks. A cell byte is read in two ways: with kFree set, its low five bits tell which
 * footprint classes may be anchored there; without it they hold a ground code. FloodFromEntry sets
 * kOccupied on the cells it reaches from the entry, and several site rules ask for that bit.
 * SiteRule turns a building kind into a test of one byte, which SiteTest applies to a given cell
 * and FindNearestSite to cells in growing rings. Resizing, flooding and marking buildings raise
 * `changed`; building a mask lowers it.
 */
#include "world/TownGrid.h"

#include "platform/base/DataFiles.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

using namespace grid;

namespace {

// Indexed by footprint class, as {lines, cells per line}. Site bits on free ground exist for
// classes 0 to 4 only, since bit 5 of a cell is kFree itself; larger classes are found by code or
// by a fixed point.
constexpr FootprintSize kFootprints[16] = {
    {2, 3}, {3, 2}, {3, 4}, {4, 3}, {4, 5}, {1, 1}, {2, 2}, {4, 6},
    {2, 6}, {6, 2}, {6, 4}, {5, 5}, {3, 3}, {1, 1}, {1, 1}, {1, 1},
};

// Footprint class of each building kind 0..56.
constexpr uint8_t kKindClass[CTownGrid::kKindCount] = {
    3, 7, 0, 0, 4, 0, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, // 0..19
    4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,                            // 20..30
    10, 10, 3, 2, 3, 0, 0, 3, 0, 5, 3, 2, 2, 3,                 // 31..44
    6, 7, 6, 6, 6, 6, 6, 6, 8, 9, 8, 9,                         // 45..56
};

// Ground code that marks the fixed site of a kind, or -1.
int FixedSiteCode(int kind) {
    switch (kind) {
    case 3: return 29;
    case 5: return 14;
    case 31: return 25;
    case 32: return 27;
    case 33: return 20;
    case 34: return 26;
    case 35: return 22;
    case 36: return 23;
    case 37: return 21;
    case 39: return 24;
    case 47: return 15;
    case 48: return 28;
    default: return -1;
    }
}

} // namespace

// A kind out of range gets class 5, a single cell, so callers can use the result as an index
// without a check of their own.
int CTownGrid::FootprintClassOf(int kind) { return kind >= 0 && kind < kKindCount ? kKindClass[kind] : 5; }

FootprintSize CTownGrid::FootprintOf(int footprintClass) {
    return footprintClass >= 0 && footprintClass < 16 ? kFootprints[footprintClass] : FootprintSize{1, 1};
}

CTownGrid::CTownGrid() {
    // These are also the values a loaded block of an older save version leaves in the points it
    // doesn't hold: none (255) below 32, and (0, 0) from 32 on.
    for (int i = 0; i < kPointCount; ++i) points[i] = i < 32 ? GridPoint{} : GridPoint{0, 0};
    std::fill(std::begin(spare2), std::end(spare2), kNone);
}

void CTownGrid::Reset() {
    // Points 32 and up are not touched here, unlike in the constructor.
    for (int i = 0; i < 32; ++i) points[i] = GridPoint{};
    entry = viewPoint = centre = site1 = GridPoint{};
    std::fill(std::begin(spare2), std::end(spare2), kNone);
    FreeCells();
    changed = 1;
}

// Zeroing the sides with the cells keeps InGrid false for every position, so no index is formed
// into the empty vector. `changed` is left to the caller.
void CTownGrid::FreeCells() {
    cells.clear();
    cells.shrink_to_fit();
    rows = cols = 0;
}

bool CTownGrid::Load(ByteReader& r, uint32_t version) {
    // Reads into a fresh grid for two reasons: points missing from an older block must have their
    // start values, and a block that fails halfway must not leave this grid half overwritten. The
    // move also brings over the raised `changed`.
    CTownGrid g;
    if (!LoadFields(g, r, version)) {
        r.Fail();
        return false;
    }
    *this = std::move(g);
    return true;
}

bool CTownGrid::LoadTow(uint32_t layout) {
    std::vector<uint8_t> data;
    char name[64];
    std::snprintf(name, sizeof name, "iso/towns/stadtplatz%.2u.tow", layout);
    if (!ReadDataFile(name, data)) {
        // Layout 00 is tried only when the numbered file can't be read. One that reads but is too
        // short or fails to load goes straight to the empty grid below.
        std::snprintf(name, sizeof name, "iso/towns/stadtplatz%.2u.tow", 0u);
        ReadDataFile(name, data);
    }
    if (data.size() >= 108) {
        ByteReader r(data);
        if (Load(r, kCurrentVersion)) return true;
    }
    // Load leaves the old grid in place when it fails, so it has to be emptied here.
    Resize(0, 0);
    return false;
}

void CTownGrid::Resize(int newRows, int newCols) {
    // With sides of at most 255 the highest row or column is 254, which leaves 255 free to mean
    // "none" in a GridPoint.
    newRows = std::clamp(newRows, 0, kMaxSide);
    newCols = std::clamp(newCols, 0, kMaxSide);
    if (newRows == 0 || newCols == 0) {
        FreeCells();
        for (int i = 0; i < 4; ++i) points[i] = GridPoint{};
        changed = 1;
        return;
    }
    std::vector<uint8_t> grown(static_cast<size_t>(newRows) * newCols, kFree);
    int keepRows = std::min(rows, newRows), keepCols = std::min(cols, newCols);
    // Copied row by row, because a cell's index depends on the width: going from 3 to 5 columns
    // moves (1, 0) from index 3 to index 5. Index still uses the old `cols` here, so the copy must
    // come before the sides are updated. Added cells stay plain free ground.
    for (int r = 0; r < keepRows; ++r)
        std::copy_n(cells.begin() + static_cast<long>(Index(r, 0)), keepCols,
                    grown.begin() + static_cast<long>(r) * newCols);
    cells = std::move(grown);
    rows = newRows;
    cols = newCols;
    auto clip = [&](GridPoint& p) {
        // Runs after the new sides are set. A point cut off by shrinking becomes none, so it
        // doesn't come back to life if the grid grows again.
        if (!p.IsNone() && (p.row >= rows || p.col >= cols)) p = GridPoint{};
    };
    for (auto& p : points) clip(p);
    clip(entry);
    clip(viewPoint);
    clip(centre);
    clip(site1);
    changed = 1;
}

bool CTownGrid::IsAnchorInside(unsigned n) const {
    if (n > 3) return false;
    // An unset anchor is (255, 255), which no grid of at most 255 a side contains, so it needs no
    // test of its own.
    return InGrid(points[n].row, points[n].col);
}

// Lattice steps. A cell step goes down-left, a line step up-left; both move
// one column left, and the row changes by the parity of the column left or
// entered. The inverse steps go right.
void CTownGrid::StepLattice(int& row, int& col, int u, int v) {
    // The parity is taken from the column being left going left, and from the column entered going
    // right, which makes the two loops exact inverses. From (5, 3), one cell step gives (6, 2) and
    // a second (6, 1); one line step from (5, 3) gives (5, 2) and a second (4, 1).
    for (; u > 0; --u) row += col-- & 1;
    for (; u < 0; ++u) row -= (++col) & 1;
    for (; v > 0; --v) row -= (--col) & 1;
    for (; v < 0; ++v) row += col++ & 1;
}

// The first diagonal is the line-step axis, the second the cell-step axis;
// positive counts go to the right.
void CTownGrid::StepDiagonals(int& row, int& col, int steps, int steps2) { StepLattice(row, col, -steps2, -steps); }

// The anchor is the rightmost cell. Class 0 (2 lines of 3) at (5, 3) visits (5, 3), (6, 2), (6,
// 1), then (5, 2), (5, 1), (6, 0). Positions are not checked against the grid and may be negative,
// so each callback must do that itself.
void CTownGrid::ForEachFootprintCell(int row, int col, int footprintClass,
                                     const std::function<void(int, int)>& fn) const {
    FootprintSize fp = FootprintOf(footprintClass);
    int lr = row, lc = col;
    for (int line = 0; line < fp.lines; ++line) {
        int r = lr, c = lc;
        for (int i = 0; i < fp.cells; ++i) {
            fn(r, c);
            StepLattice(r, c, 1, 0);
        }
        StepLattice(lr, lc, 0, 1);
    }
}

bool CTownGrid::FitsFootprint(int row, int col, int footprintClass) const {
    bool fits = true;
    ForEachFootprintCell(row, col, footprintClass, [&](int r, int c) {
        if (!InGrid(r, c) || !(cells[Index(r, c)] & kFree)) fits = false;
    });
    return fits;
}

CTownGrid::SiteCellRule CTownGrid::SiteRule(int kind, uint8_t orientation, bool occupiedFlag, bool search) {
    SiteCellRule rule;
    if (kind < 0 || kind >= kKindCount) return rule;
    const int cls = kKindClass[kind];
    // A search for kind 40 takes any free cell with kOccupied set, whatever its site bits; the
    // plain test wants exactly a house plot.
    if (kind == 40) {
        if (search) rule = {0xA0, 0xA0};
        else rule = {0xFF, kHousePlot};
        return rule;
    }
    if (kind == 55 || kind == 56) {
        // Matches the whole byte against either gate code. Outside a search the default rule
        // stays, which no cell fits.
        if (search) rule = {0xFF, kGateA, kGateB};
        return rule;
    }
    // Kind 47 is looked for by its site code everywhere, as teardown restores
    // it: a site-bit test of its class would read the search-mark bit.
    const int code = FixedSiteCode(kind);
    // The mask drops kOccupied and kMark but keeps kFree, so free ground whose site bits happen to
    // equal the code is not taken for the site.
    if (code >= 0) return {0x3F, static_cast<uint8_t>(code)};
    if (kind == 4 || (kind >= 6 && kind <= 20)) {
        // All these kinds are of class 4, so the byte needs 0x10 and kFree, 0x30 together, or 0xB0
        // when kOccupied is asked for too.
        const auto m = static_cast<uint8_t>((1 << cls) | kFree | (occupiedFlag ? kOccupied : 0));
        return {m, m};
    }
    if (kind == 38 || (kind >= 41 && kind <= 44)) {
        // The class picks the bit: kind 42 is of class 2 and needs 0xA4, kind 38 of class 3 needs
        // 0xA8.
        const auto m = static_cast<uint8_t>((1 << cls) | 0xA0);
        return {m, m};
    }
    if (kind >= 21 && kind <= 30) {
        const uint8_t m = orientation == kOtherOrientation ? 0xA2 : 0xA1;
        return {m, m};
    }
    return rule;
}

bool CTownGrid::SiteTest(int row, int col, int kind, uint8_t orientation, bool occupiedFlag, bool search) const {
    if (kind < 0 || kind >= kKindCount || !InGrid(row, col)) return false;
    const uint8_t cell = cells[Index(row, col)];
    const GridPoint here{static_cast<uint8_t>(row), static_cast<uint8_t>(col)};
    switch (kind) {
    case 1: return here == site1;
    case 46: return here == centre;
    // 0x93 is kStatueSite with kOccupied set; the search mark is masked out so that a running
    // search doesn't hide the site.
    case 45: return search ? here == entry : (cell & ~kMark & 0xFF) == 0x93;
    default: return SiteRule(kind, orientation, occupiedFlag, search).Fits(cell);
    }
}

bool CTownGrid::IsSiteOf(int row, int col, int kind, uint8_t orientation) const {
    return SiteTest(row, col, kind, orientation, false, false);
}

// Rings of radius t span t rows up and down and 2t columns left and right
// (two staggered columns make one cell width on screen). Each ring is walked
// down its left side (its two outer columns), right along the bottom row,
// up its right side, and back left along the top row, so every cell of the
// grid is visited exactly once, nearest rings first.
template <class Visit> bool CTownGrid::WalkRings(int row, int col, Visit&& visit) const {
    if (InGrid(row, col) && visit(row, col)) return true;
    for (int t = 1;; ++t) {
        int top = row - t, bottom = row + t, left = col - 2 * t, right = col + 2 * t;
        bool leftOut = left + 1 < 0, rightOut = right - 1 >= cols, topOut = top < 0, bottomOut = bottom >= rows;
        // Ends only when all four sides lie beyond the grid, so the ring encloses it and every
        // cell has been passed. This also holds for a start outside the grid, such as an unset
        // entry at (255, 255).
        if (leftOut && rightOut && topOut && bottomOut) return false;
        auto try_ = [&](int r, int c) { return InGrid(r, c) && visit(r, c); };
        if (!leftOut)
            for (int r = top; r <= bottom; ++r)
                if (try_(r, left) || try_(r, left + 1)) return true;
        if (!bottomOut)
            for (int c = left + 2; c <= right - 2; ++c)
                if (try_(bottom, c)) return true;
        if (!rightOut)
            for (int r = bottom; r >= top; --r)
                if (try_(r, right - 1) || try_(r, right)) return true;
        if (!topOut)
            for (int c = right - 2; c >= left + 2; --c)
                if (try_(top, c)) return true;
    }
}

// `row` and `col` carry the start in and the site out; they keep their values when nothing is
// found. A start coordinate beyond the grid is replaced by the entry's.
bool CTownGrid::FindNearestSite(uint8_t& row, uint8_t& col, int kind, uint8_t orientation, bool occupiedFlag) const {
    int r = row >= rows ? entry.row : row;
    int c = col >= cols ? entry.col : col;
    if (kind < 0 || kind >= kKindCount || kind == 0 || kind == 2 || (kind >= 49 && kind <= 51) || kind == 54)
        return false;
    const GridPoint* fixed = kind == 1 ? &site1 : kind == 45 ? &entry : kind == 46 ? &centre : nullptr;
    // The fixed kinds are answered from their point without looking at the grid, so an unset point
    // comes back as (255, 255) with true.
    if (fixed) {
        row = fixed->row;
        col = fixed->col;
        return true;
    }
    // Every computer merchant looks for a house site and every town planner
    // for a building site every day, mostly in full towns: a grid without
    // one fitting cell is answered by a straight scan, without walking its
    // rings.
    const SiteCellRule rule = SiteRule(kind, orientation, occupiedFlag, true);
    if (std::none_of(cells.begin(), cells.end(), [&rule](uint8_t cell) { return rule.Fits(cell); })) return false;
    int foundRow = -1, foundCol = -1;
    bool found = WalkRings(r, c, [&](int rr, int cc) {
        if (!rule.Fits(cells[Index(rr, cc)])) return false;
        foundRow = rr;
        foundCol = cc;
        return true;
    });
    if (!found) return false;
    row = static_cast<uint8_t>(foundRow);
    col = static_cast<uint8_t>(foundCol);
    return true;
}

void CTownGrid::CountHouses(uint16_t& built, uint16_t& houses) const {
    built = houses = 0;
    for (uint8_t c : cells) {
        // Values 128 to 131 count as built, but only 128 and 129 as houses: cells of 128, 130 and
        // 132 give 2 built and 1 house. Even a full 255 by 255 grid has 65025 cells, which fits
        // the 16-bit counters.
        if ((c & kOccupied) && c < kHousePlot) ++built;
        if (c == 128 || c == 129) ++houses;
    }
}

// Percentage of free cells among the counted ones, looking only at cells with kOccupied set. A
// cell that isn't free counts towards the total only if the next byte of the grid has the covered
// code or one from 18 to 30. With 30 free cells and 10 such others the result is 30 * 100 / 40 =
// 75; with nothing to count it is 100.
int CTownGrid::GetGroundShare() const {
    int share = 0, total = 0;
    for (size_t i = 0; i < cells.size(); ++i) {
        uint8_t c = cells[i];
        if (!(c & kOccupied)) continue;
        if (c & kFree) {
            ++share;
            ++total;
        } else if (i + 1 < cells.size()) {
            int next = cells[i + 1] & 0x1F;
            if (next == kCovered || (next >= 18 && next <= 30)) ++total;
        }
    }
    return total == 0 ? 100 : share * 100 / total;
}

void CTownGrid::FindQuay(uint8_t& row, uint8_t& col, uint8_t& facing) const {
    for (size_t i = 0; i < cells.size(); ++i) {
        if (cells[i] != 15) continue;
        row = static_cast<uint8_t>(i / cols);
        col = static_cast<uint8_t>(i % cols);
        // One row down and two columns left of the quay cell. The bound check covers a quay on the
        // last row.
        size_t across = i + static_cast<size_t>(cols) - 2;
        facing = across < cells.size() && cells[across] == kWaterEdge ? 160 : 96;
        return;
    }
    // Without a quay the position is 255, which is how a caller tells, since nothing is returned.
    row = col = kNone;
    facing = 0;
}

// A lot is three plot cells: for (5, 3) also (5, 4) and (6, 4), for (5, 2) also (5, 3) and (4, 3).
// The walk starts at the given cell, or at the entry if that lies outside, and `row` and `col`
// change only on success.
bool CTownGrid::FindHouseLot(uint8_t& row, uint8_t& col) const {
    int start = InGrid(row, col) ? row : entry.row, startCol = InGrid(row, col) ? col : entry.col;
    if (std::find(cells.begin(), cells.end(), kHousePlot) == cells.end()) return false;
    int fr = -1, fc = -1;
    bool found = WalkRings(start, startCol, [&](int r, int c) {
        if (Cell(r, c) != kHousePlot) return false;
        // The pair of cells to the right: the one beside it and the one
        // diagonally across, by the column's parity.
        int across = (c & 1) ? r + 1 : r - 1;
        bool right = InGrid(r, c + 1) && Cell(r, c + 1) == kHousePlot && InGrid(across, c + 1) &&
                     Cell(across, c + 1) == kHousePlot;
        if (!right) return false;
        fr = r;
        fc = c;
        return true;
    });
    if (!found) return false;
    row = static_cast<uint8_t>(fr);
    col = static_cast<uint8_t>(fc);
    return true;
}

int CTownGrid::UpgradeHouses(const std::function<void(int, int)>& notify) {
    constexpr int kMaxUpgrades = 16;
    // Most days no house waits to be paved: spare the walk.
    if (std::none_of(cells.begin(), cells.end(), [](uint8_t cell) { return cell == 130 || cell == 131; })) return 0;
    int changedCells = 0;
    WalkRings(entry.row, entry.col, [&](int r, int c) {
        uint8_t& cell = cells[Index(r, c)];
        if (cell == 130 || cell == 131) {
            cell = 129;
            ++changedCells;
            // Called after the cell is written, so a listener that reads the grid sees 129.
            if (notify) notify(r, c);
        }
        // Stops the walk at the sixteenth change; the cells left over keep 130 or 131 for a later
        // call.
        return changedCells >= kMaxUpgrades;
    });
    if (changedCells) changed = 1;
    return changedCells;
}

void CTownGrid::MarkSmallFootprint(int row, int col) {
    // These four are the cells of a class 6 footprint (2 by 2): for (5, 3) they are (5, 3), (5,
    // 2), (5, 1) and (6, 2). The whole byte is replaced, flags included, and cells off the grid
    // are skipped.
    auto set = [&](int r, int c) { SetCell(r, c, kSmallStructure); };
    set(row, col);
    set(row, col - 1);
    set(row, col - 2);
    set((col & 1) ? row + 1 : row - 1, col - 1);
    changed = 1;
}

void CTownGrid::MarkSquare(int row, int col) {
    ForEachFootprintCell(row, col, 6, [&](int r, int c) {
        // kOccupied survives, while kFree and the site bits go, so nothing can be anchored here
        // any more. The covered code doesn't block FloodFromEntry.
        if (InGrid(r, c)) cells[Index(r, c)] = static_cast<uint8_t>((cells[Index(r, c)] & kOccupied) | kCovered);
    });
    ClearOverlappingSites(row, col, FootprintOf(6), 0, 4);
    changed = 1;
}

void CTownGrid::FloodFromEntry() {
    // Old results must go first, as the bit also serves as the visited flag below. House values
    // 128 to 132 contain it, so a plot (132) that the flood doesn't reach is left as 4.
    for (auto& c : cells) c &= static_cast<uint8_t>(~kOccupied);
    if (!InGrid(entry.row, entry.col)) return;
    auto blocked = [](uint8_t c) {
        // Free ground is let through before the code is looked at, because its low bits are site
        // bits: 0x28 would otherwise be compared as a code.
        if (c & kFree) return false;
        int code = c & 0x3F;
        return (code >= 5 && code <= 10) || code == 12 || code == 13;
    };
    std::vector<int> queue;
    queue.reserve(cells.size());
    cells[Index(entry.row, entry.col)] |= kOccupied;
    queue.push_back(entry.row * cols + entry.col);
    for (size_t head = 0; head < queue.size(); ++head) {
        int r = queue[head] / cols, c = queue[head] % cols;
        for (auto [nr, nc] : Neighbours(r, c)) {
            if (!InGrid(nr, nc)) continue;
            uint8_t& cell = cells[Index(nr, nc)];
            if ((cell & kOccupied) || blocked(cell)) continue;
            // Set before the cell is queued, so each cell enters the queue at most once and the
            // reserved space is enough.
            cell |= kOccupied;
            queue.push_back(nr * cols + nc);
        }
    }
    changed = 1;
}

void CTownGrid::ClearMarks() {
    for (auto& c : cells) c &= static_cast<uint8_t>(~kMark);
}

std::vector<uint8_t> CTownGrid::SiteMask(int kind, uint8_t orientation, bool occupiedFlag) {
    std::vector<uint8_t> mask(cells.size(), 0);
    int cls = FootprintClassOf(kind);
    // The second orientation swaps the 2 by 3 footprint for the 3 by 2 one of class 1.
    if (kind >= 21 && kind <= 30 && orientation == kOtherOrientation) cls = 1;
    auto markAt = [&](int r, int c) {
        ForEachFootprintCell(r, c, cls, [&](int fr, int fc) {
            // Column-major, unlike `cells`: with 100 rows, (5, 3) is at 305. Overlapping
            // footprints simply write 1 again.
            if (InGrid(fr, fc)) mask[static_cast<size_t>(fc) * rows + fr] = 1;
        });
    };
    if (kind == 1 || kind == 46) {
        const GridPoint& p = kind == 1 ? site1 : centre;
        if (InGrid(p.row, p.col)) markAt(p.row, p.col);
    } else {
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (SiteTest(r, c, kind, orientation, occupiedFlag, false)) markAt(r, c);
    }
    changed = 0;
    return mask;
}

std::vector<uint8_t> CTownGrid::OrientationMask() {
    std::vector<uint8_t> mask(cells.size(), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            uint8_t cell = cells[Index(r, c)];
            // Needs kOccupied and kFree along with the site bit. Class 0 is tested first, so a
            // cell that allows both orientations (0xA3) is drawn with class 0 only.
            int cls = (cell & 0xA1) == 0xA1 ? 0 : (cell & 0xA2) == 0xA2 ? 1 : -1;
            if (cls < 0) continue;
            ForEachFootprintCell(r, c, cls, [&](int fr, int fc) {
                if (InGrid(fr, fc)) mask[static_cast<size_t>(fc) * rows + fr] = 1;
            });
        }
    changed = 0;
    return mask;
}

std::vector<uint8_t> CTownGrid::ViewPointMask() {
    std::vector<uint8_t> mask(cells.size(), 0);
    // A plain block of 4 rows by 3 columns, not a staggered footprint. An unset view point lies
    // outside the grid and leaves the mask empty.
    for (int r = viewPoint.row; r < viewPoint.row + 4; ++r)
        for (int c = viewPoint.col; c < viewPoint.col + 3; ++c)
            if (InGrid(r, c)) mask[static_cast<size_t>(c) * rows + r] = 1;
    changed = 0;
    return mask;
}

} // namespace velmora
