// Changes to the town ground: marking new buildings with their yards and
// streets, painting torn-down buildings, gates and towers back into the grid,
// planning the wall ring, and the sites around oriented buildings.
#include "world/TownGrid.h"

#include <algorithm>
#include <array>

namespace velmora {

using namespace grid;

namespace {

// Keeps the two top bits and replaces the low six, so a cell 0x85 given code 14 becomes 0x8E. The
// code must stay within 0 to 63, or it spills into the bits meant to be kept.
uint8_t WithCode(uint8_t cell, int code) { return static_cast<uint8_t>((cell & 0xC0) | code); }
uint8_t AsFreeGround(uint8_t cell) { return static_cast<uint8_t>((cell & 0xC0) | kFree); }
int GroundCode(uint8_t cell) { return cell & 0x3F; }

} // namespace

// Withdraws the site bits of anchors whose own footprint would overlap this one. Footprints grow
// from the anchor in the positive direction, so the ranges start at minus the other size plus one:
// with 3 lines here and 2 there, v runs from -1 to 2.
void CTownGrid::ClearOverlappingSites(int row, int col, const FootprintSize& fp, int firstClass, int lastClass) {
    for (int k = firstClass; k <= lastClass; ++k) {
        FootprintSize other = FootprintOf(k);
        for (int v = -other.lines + 1; v < fp.lines; ++v)
            for (int u = -other.cells + 1; u < fp.cells; ++u) {
                int r = row, c = col;
                StepLattice(r, c, u, v);
                // The low bits are site bits only while kFree is set. In other cells they form a
                // ground code, which clearing a bit would turn into a different one.
                if (InGrid(r, c) && (cells[Index(r, c)] & kFree))
                    cells[Index(r, c)] &= static_cast<uint8_t>(~(1 << k));
            }
    }
}

// Offers sites again after ground is freed. The ranges are one step wider at both ends than in
// ClearOverlappingSites, so anchors that just touch the footprint are tried too. Bits are added
// here and not withdrawn.
void CTownGrid::SetSitesAround(int row, int col, const FootprintSize& fp) {
    for (int k = 0; k <= 4; ++k) {
        FootprintSize other = FootprintOf(k);
        for (int v = -other.lines; v <= fp.lines; ++v)
            for (int u = -other.cells; u <= fp.cells; ++u) {
                int r = row, c = col;
                StepLattice(r, c, u, v);
                if (InGrid(r, c) && FitsFootprint(r, c, k)) cells[Index(r, c)] |= static_cast<uint8_t>(1 << k);
            }
    }
}

// Checks the anchor, covers the footprint, withdraws the sites it blocks, then offers new ones
// around it. A refused placement returns without touching the grid or `changed`, so the caller
// gets no other sign of it.
void CTownGrid::MarkBuilding(int row, int col, int kind, uint8_t orientation) {
    if (!InGrid(row, col) || kind < 0 || kind >= kKindCount) return;
    uint8_t& anchor = cells[Index(row, col)];
    // This case rewrites one cell and returns, with no footprint, streets or new sites.
    if (kind == 45 && GroundCode(anchor) == kStatueSite && !(anchor & kFree)) {
        anchor = 0x8B;
        changed = 1;
        return;
    }
    int cls = FootprintClassOf(kind);
    bool passes;
    // Kinds 5 and 3 ask for an exact ground code instead of site bits. Build writes code 14 back
    // at the anchor of kind 5, which lets that kind be marked there again.
    if (kind == 5) {
        passes = GroundCode(anchor) == 14;
    } else if (kind == 3) {
        passes = GroundCode(anchor) == 29;
    } else {
        int mask;
        if (kind <= 20)
            mask = (1 << cls) | kFree;
        else if (kind <= 30) {
            // Both masks want the top bit and 0x20, and differ in the site bit: 0xA2 adds the
            // class 1 bit, 0xA1 the class 0 bit. The class is switched along with the mask so that
            // the footprint covered below matches the site that was tested.
            mask = orientation == kOtherOrientation ? 0xA2 : 0xA1;
            if (orientation == kOtherOrientation) cls = 1;
        } else
            mask = (1 << cls) | 0xA0;
        // Classes past the five site bits can never pass.
        passes = mask <= 0xFF && (anchor & mask) == mask;
    }
    if (!passes) return;

    FootprintSize fp = FootprintOf(cls);
    ForEachFootprintCell(row, col, cls, [&](int r, int c) {
        if (InGrid(r, c)) cells[Index(r, c)] = static_cast<uint8_t>((cells[Index(r, c)] & kOccupied) | kCovered);
    });
    // Must follow the covering: the footprint's cells are no longer free by now, so this pass
    // skips them and changes only the ground around them.
    ClearOverlappingSites(row, col, fp, 0, 4);

    if (kind != 5) {
        // The yard is covered before the streets are joined, so that JoinStreets can count its
        // cells as part of a built-up side.
        int yard = cls == 4 ? LayYard(row, col) : -1;
        JoinStreets(row, col, cls);
        SetNeighbourSites(row, col, cls);
        // Comes after SetNeighbourSites because it derives class 3 and class 2 sites from the
        // class 0 and class 1 bits set there.
        MarkBandSites(row);
        // Reopens just the yard's anchor: 0x30 is 0x20 plus the class 4 site bit, so a class 4
        // building can later be marked on it. Done last, because until then the cell has to read
        // as covered, and street paving could withdraw the bit again.
        if (yard >= 0) cells[yard] = static_cast<uint8_t>((cells[yard] & 0xB0) | 0x30);
    }
    changed = 1;
}

// Walks the table for this class and offers those anchors that fit. The entry {0, -4, -1}, for
// example, takes four steps to the left along the first diagonal and one along the second, then
// sets bit 0 there.
void CTownGrid::SetNeighbourSites(int row, int col, int footprintClass) {
    if (!InGrid(row, col)) return;
    uint8_t occupied = cells[Index(row, col)] & kOccupied;
    for (const NeighbourSite& e : NeighbourSitesOfClass(footprintClass)) {
        int r = row, c = col;
        StepDiagonals(r, c, e.a, e.b);
        if (!InGrid(r, c)) continue;
        uint8_t& cell = cells[Index(r, c)];
        // A site must have the same kOccupied state as the building's anchor, so a building on one
        // kind of ground does not open sites on the other.
        if ((cell & kOccupied) == occupied && FitsFootprint(r, c, e.targetClass))
            cell |= static_cast<uint8_t>(1 << e.targetClass);
    }
    changed = 1;
}

// The band reaches as far as the tallest footprint around a building.
void CTownGrid::MarkBandSites(int row) {
    constexpr int kBand = 8;
    int first = std::max(0, row - kBand), last = std::min(rows - 1, row + kBand);
    for (int r = first; r <= last; ++r)
        for (int c = 0; c < cols; ++c) {
            size_t i = Index(r, c);
            uint8_t& cell = cells[i];
            if (!(cell & kFree)) continue;
            // A site is only offered where the footprint fits: the linear
            // neighbours wrap round the row ends, and a bit set there would
            // let a building hang over the edge of the town.
            if (i >= 2 && (cells[i - 2] & 0x21) == 0x21 && FitsFootprint(r, c, 3)) cell |= 8;
            // One row down and two columns left: with 100 columns, cell 510 (row 5, column 10)
            // looks at 608 (row 6, column 8). In the first two columns this lands at the end of
            // the same row instead.
            size_t across = i + static_cast<size_t>(cols) - 2;
            if (across < cells.size() && (cells[across] & 0x22) == 0x22 && FitsFootprint(r, c, 2)) cell |= 4;
        }
    changed = 1;
}

// Tries four places around a class 4 building for a second class 4 footprint, takes the first that
// suits, covers it and returns its anchor's index, or -1. MarkBuilding needs that index to reopen
// the anchor.
int CTownGrid::LayYard(int row, int col) {
    // An odd number of columns sideways shifts the row by the column's parity, an even number does
    // not. Offsets such as c - 5 therefore go with r2 and c + 4 with r. From (10, 21), r2 is 11
    // and the first place is (13, 16).
    const int r = row, c = col, r2 = row + (col & 1);
    const int q[8][2] = {{r2 + 2, c - 5}, {r2 + 4, c - 1}, {r + 2, c + 4}, {r2 - 1, c + 9},
                         {r2 - 3, c + 5}, {r2 - 5, c + 1}, {r - 2, c - 4}, {r2, c - 9}};
    auto covered = [&](int k) {
        uint8_t v = Cell(q[k][0], q[k][1]);
        return InGrid(q[k][0], q[k][1]) && !(v & kFree) && GroundCode(v) == kCovered;
    };
    for (int k = 0; k < 8; k += 2) {
        int y = q[k][0], x = q[k][1];
        // The two entries before k in the ring must already be covered: for k = 0 these are 7 and
        // 6, for k = 2 they are 1 and 0. The yard thus fills a gap next to existing buildings.
        if (!IsBusinessSite(y, x) || !covered((k + 7) % 8) || !covered((k + 6) % 8)) continue;
        ForEachFootprintCell(y, x, 4, [&](int fr, int fc) {
            if (InGrid(fr, fc))
                cells[Index(fr, fc)] = static_cast<uint8_t>((cells[Index(fr, fc)] & kOccupied) | kCovered);
        });
        JoinStreets(y, x, 4);
        return static_cast<int>(Index(y, x));
    }
    return -1;
}

// Where a side of the new footprint runs along another building its whole
// length, the cell beyond that run is joined to the nearest street.
void CTownGrid::JoinStreets(int row, int col, int footprintClass) {
    FootprintSize fp = FootprintOf(footprintClass);
    struct Side {
        int u0, v0, du, dv, length;
    };
    // Each side starts just outside the footprint and runs along it. With 3 cells by 2 lines, the
    // first side checks (-1, 0) and (-1, 1), and the cell beyond the run is (-1, 2).
    const Side sides[4] = {
        {-1, 0, 0, 1, fp.lines},
        {fp.cells, 0, 0, 1, fp.lines},
        {0, -1, 1, 0, fp.cells},
        {0, fp.lines, 1, 0, fp.cells},
    };
    for (const Side& s : sides) {
        int run = 0;
        for (int i = 0; i < s.length; ++i) {
            int r = row, c = col;
            StepLattice(r, c, s.u0 + s.du * i, s.v0 + s.dv * i);
            uint8_t v = Cell(r, c);
            if (!InGrid(r, c) || (v & kFree) || GroundCode(v) != kCovered) break;
            ++run;
        }
        if (run < s.length) continue;
        int r = row, c = col;
        StepLattice(r, c, s.u0 + s.du * s.length, s.v0 + s.dv * s.length);
        if (!InGrid(r, c) || !(cells[Index(r, c)] & kFree)) continue;
        bool freeNeighbour = false;
        for (auto [nr, nc] : Neighbours(r, c)) freeNeighbour = freeNeighbour || (InGrid(nr, nc) && (Cell(nr, nc) & kFree));
        if (freeNeighbour) SearchStreet(r, c);
    }
}

// Breadth-first search from the start cell to the nearest street, paving the way back through
// `from`. It relies on no marks being left over from earlier walks and clears its own. The return
// value tells whether a street was found; the start cell is paved either way if still free.
bool CTownGrid::SearchStreet(int startRow, int startCol) {
    constexpr int kMaxCells = 999;
    const int start = static_cast<int>(Index(startRow, startCol));
    std::vector<int> queue{start};
    std::vector<int> from(cells.size(), -1);
    cells[start] |= kMark;
    int target = -1;
    for (size_t head = 0; head < queue.size() && target < 0; ++head) {
        int r = queue[head] / cols, c = queue[head] % cols;
        for (auto [nr, nc] : Neighbours(r, c)) {
            if (!InGrid(nr, nc)) continue;
            int i = static_cast<int>(Index(nr, nc));
            uint8_t v = cells[i];
            if (v & kMark) continue;
            // The mask ignores the top bit, so 0x83 ends the search as 0x03 does. The street found
            // is neither marked nor queued.
            if ((v & 0x7F) <= 3) {
                from[i] = queue[head];
                target = i;
                break;
            }
            bool walkable = (v & kFree) || GroundCode(v) == kJunction;
            // At 1000 queued cells the search stops growing, but those already queued are still
            // checked for a street beside them.
            if (!walkable || static_cast<int>(queue.size()) > kMaxCells) continue;
            cells[i] |= kMark;
            from[i] = queue[head];
            queue.push_back(i);
        }
    }
    // Begins at the cell before the street and stops short of the start. If the start touches the
    // street, from[target] is the start itself and nothing is paved here.
    if (target >= 0)
        for (int i = from[target]; i >= 0 && i != start; i = from[i]) PaveStreetAt(i / cols, i % cols);
    // A piece laid by PaveStreetAt may already have covered the start, hence the test.
    if (cells[start] & kFree) cells[start] = static_cast<uint8_t>((cells[start] & kOccupied) | kStreet);
    ClearMarks();
    return target >= 0;
}

// Lays a street piece (a cell, the two to its left and the one across) at
// the best-connected of the cell and its neighbours.
void CTownGrid::PaveStreetAt(int row, int col) {
    // Free ground counts 1, codes below 5 count 3, and other codes count -5. Two streets and a
    // free cell give 3 + 3 + 1 = 7; with code 14 in place of one street it is 3 + 1 - 5 = -1. The
    // mask drops the search marks, which are still set while paving.
    auto score = [&](int r, int c) {
        int s = 0;
        for (auto [nr, nc] : Neighbours(r, c)) {
            if (!InGrid(nr, nc)) continue;
            int code = cells[Index(nr, nc)] & 0x3F;
            s += code >= 32 ? 1 : code < 5 ? 3 : -5;
        }
        return s;
    };
    int bestR = row, bestC = col, best = score(row, col);
    for (auto [nr, nc] : Neighbours(row, col)) {
        if (!InGrid(nr, nc)) continue;
        int s = score(nr, nc);
        // A strict comparison, so on a tie the cell on the found path is kept.
        if (s > best) {
            best = s;
            bestR = nr;
            bestC = nc;
        }
    }
    // The cell across lies a row down for odd columns and a row up for even ones. At (10, 7) the
    // piece is (10, 7), (10, 6), (10, 5) and (11, 6).
    int across = (bestC & 1) ? bestR + 1 : bestR - 1;
    const int piece[4][2] = {{bestR, bestC}, {bestR, bestC - 1}, {bestR, bestC - 2}, {across, bestC - 1}};
    for (auto [r, c] : piece) {
        if (!InGrid(r, c)) continue;
        uint8_t& v = cells[Index(r, c)];
        // Only free ground and junctions turn into street, so a piece that reaches over a building
        // leaves it alone. The mask 0xC2 also lets bit 1 of the old value through.
        if ((v & kFree) || GroundCode(v) == kJunction) v = static_cast<uint8_t>((v & 0xC2) | kStreet);
    }
    ClearOverlappingSites(bestR, bestC, FootprintOf(6), 0, 4);
}

// Does nothing unless the cell holds a market square, so Build can call it on neighbours without
// looking first. The freed cell starts without site bits.
void CTownGrid::ClearSquare(int row, int col) {
    if (!InGrid(row, col)) return;
    uint8_t& v = cells[Index(row, col)];
    if (GroundCode(v) == kMarketSquare) v = AsFreeGround(v);
}

// A torn-down structure by the water can leave a notch in the water edge;
// a cell between two water-edge cells on a diagonal closes it.
void CTownGrid::RepairWaterEdge(int row, int col) {
    auto isEdge = [&](int r, int c) {
        uint8_t v = Cell(r, c);
        return InGrid(r, c) && !(v & kFree) && GroundCode(v) == kWaterEdge;
    };
    int across = (col & 1) ? row + 1 : row - 1;
    const int around[4][2] = {{row, col}, {row, col - 1}, {row, col - 2}, {across, col - 1}};
    // Cells are repaired in turn, and a cell closed earlier counts as water edge for those that
    // follow. The cell to the left is overwritten along with the closed one, so the next pass of
    // the loop may find it done.
    for (auto [r, c] : around) {
        if (!InGrid(r, c) || isEdge(r, c)) continue;
        for (int axis = 0; axis < 2; ++axis) {
            int r1 = r, c1 = c, r2 = r, c2 = c;
            StepLattice(r1, c1, axis == 0 ? 1 : 0, axis == 0 ? 0 : 1);
            StepLattice(r2, c2, axis == 0 ? -1 : 0, axis == 0 ? 0 : -1);
            if (!isEdge(r1, c1) || !isEdge(r2, c2)) continue;
            cells[Index(r, c)] = WithCode(cells[Index(r, c)], kWaterEdge);
            if (InGrid(r, c - 1)) cells[Index(r, c - 1)] = WithCode(cells[Index(r, c - 1)], kWaterEdge);
            break;
        }
    }
}

// Paints the ground left behind, choosing the pattern by kind alone; it does not check what the
// cells held before. Ordinary buildings below kind 50 become free ground with fresh sites, the
// others get fixed patterns.
void CTownGrid::Build(int row, int col, int kind, uint8_t orientation) {
    if (!InGrid(row, col) || kind < 0 || kind >= kKindCount) return;
    // Parity of the linear index, not of the column. The two agree as long as `cols` is even: with
    // 100 columns, (3, 7) is index 307, odd like its column.
    const bool odd = Index(row, col) & 1;
    auto setCode = [&](int r, int c, int code) {
        if (InGrid(r, c)) cells[Index(r, c)] = WithCode(cells[Index(r, c)], code);
    };
    auto setFree = [&](int r, int c) {
        if (InGrid(r, c)) cells[Index(r, c)] = AsFreeGround(cells[Index(r, c)]);
    };
    // The two diagonal steps to the left, by the parity of the cell's index.
    auto oddIndex = [&](int r, int c) { return ((static_cast<long>(r) * cols + c) & 1) != 0; };
    // Two steps go one row down and two columns left. With 100 columns, (10, 7) leads to (11, 6),
    // (11, 5), (12, 4). stepL2 mirrors this upwards: (10, 7), (10, 6), (9, 5).
    auto stepL1 = [&](int& r, int& c) {
        r += oddIndex(r, c) ? 1 : 0;
        --c;
    };
    auto stepL2 = [&](int& r, int& c) {
        r -= oddIndex(r, c) ? 0 : 1;
        --c;
    };

    if (kind == 5) {
        setCode(row, col, 14);
        setCode(row, col - 1, kSideCell);
        setCode(row, col - 2, kSideCell);
        if (odd) {
            setCode(row + 1, col - 1, kSideCell);
            setCode(row + 1, col - 2, kSideCell);
            setCode(row + 1, col - 3, kSideCell);
        } else {
            setCode(row, col - 3, kSideCell);
            setCode(row + 2, col - 2, kSideCell);
            setCode(row - 1, col - 1, kSideCell);
        }
    } else if (kind == 48 || kind == 49) {
        setCode(row, col, 28);
        setCode(row, col - 1, kSideCell);
        setCode(row, col - 2, kSideCell);
        setCode(odd ? row + 1 : row - 1, col - 1, kSideCell);
    } else if (kind < 50) {
        int cls = FootprintClassOf(kind);
        if (kind >= 21 && kind <= 29 && orientation == 224) cls = 1;
        ForEachFootprintCell(row, col, cls, [&](int r, int c) {
            if (InGrid(r, c)) cells[Index(r, c)] = static_cast<uint8_t>((cells[Index(r, c)] & kOccupied) | kFree);
        });
        // The whole footprint has to be free before this runs, since the sites are tested against
        // the ground as it then stands.
        SetSitesAround(row, col, FootprintOf(cls));
    } else if (kind == 52 || kind == 55 || kind == 53 || kind == 56) {
        // A gate or tower: two parallel lines of six cells, a street through.
        const bool first = kind == 52 || kind == 55;
        // The second line starts one step from the first along the other diagonal, so the two lie
        // side by side.
        int sr = row, sc = col;
        if (first)
            stepL2(sr, sc);
        else
            stepL1(sr, sc);
        const int starts[2][2] = {{row, col}, {sr, sc}};
        // -1 stands for free ground, other values are ground codes. The junctions on both sides of
        // the street can be walked by SearchStreet and paved later.
        const int pattern[6] = {-1, kJunction, 3, 3, kJunction, -1};
        for (auto [lr, lc] : starts) {
            int r = lr, c = lc;
            for (int i = 0; i < 6; ++i) {
                if (pattern[i] < 0)
                    setFree(r, c);
                else
                    setCode(r, c, pattern[i]);
                if (first)
                    stepL1(r, c);
                else
                    stepL2(r, c);
            }
        }
        // The two orientations are mirrored: where one clears rows -1 and +3, the other clears +1
        // and -3.
        if (first) {
            ClearSquare(row - 1, col - 2);
            ClearSquare(row + 3, col - 4);
            ClearSquare(odd ? row + 1 : row, col + 1);
            ClearSquare(odd ? row + 2 : row + 1, col - 7);
        } else {
            ClearSquare(row + 1, col - 2);
            ClearSquare(row - 3, col - 4);
            ClearSquare(odd ? row : row - 1, col + 1);
            ClearSquare(odd ? row - 1 : row - 2, col - 7);
        }
    } else { // kinds 50, 51 and 54
        setFree(row, col);
        setFree(row, col - 1);
        setFree(row, col - 2);
        setFree(odd ? row + 1 : row - 1, col - 1);
        ClearSquare(row - 1, col - 2);
        ClearSquare(row - 1, col);
        ClearSquare(row + 1, col);
        ClearSquare(row + 1, col - 2);
        int r = odd ? row + 1 : row;
        ClearSquare(r, col + 1);
        ClearSquare(r, col - 3);
        ClearSquare(r - 1, col - 3);
        ClearSquare(r - 1, col + 1);
        // Must come after the cells are freed, as it looks at the same four-cell shape and setFree
        // would wipe out an edge it had closed.
        RepairWaterEdge(row, col);
    }
    changed = 1;
}

// Follows the planned wall cells from the given point and appends a piece for each cell as it
// leaves it, when both the way in and the way out are known. `pieces` is not emptied first, and
// the marks set on the way are still there on return.
void CTownGrid::PlanWallRing(unsigned anchor, std::vector<WallPiece>& pieces) {
    if (anchor >= kPointCount) return;
    int r = points[anchor].row, c = points[anchor].col;
    // The whole byte is compared, so a plan cell that already carries a mark is refused. The same
    // comparison further down keeps the walk from entering a cell twice.
    if (points[anchor].IsNone() || !InGrid(r, c) || cells[Index(r, c)] != kWallPlan) return;

    // Directions in the order they are tried, with their column in the turn
    // table and the direction code they leave behind.
    struct Dir {
        int dr, dc, column, code;
    };
    constexpr Dir kDirs[4] = {{-1, -2, 0, 2}, {-1, +2, 3, 1}, {+1, -2, 1, 3}, {+1, +2, 2, 0}};
    // Rows are the direction of arrival, columns the direction of departure, the last column being
    // the end of the walk. Leaving the start by (-1, -2) gives 97 and sets prev to 2; going
    // straight on gives 224, and turning to (+1, -2) gives 192.
    constexpr uint8_t kTurn[5][5] = {
        {224, 128, 224, 64, 97},  // after (+1, +2)
        {128, 32, 192, 32, 161},  // after (-1, +2)
        {224, 192, 224, 0, 225},  // after (-1, -2)
        {64, 32, 0, 32, 33},      // after (+1, -2)
        {97, 161, 225, 33, 32},   // at the start
    };
    constexpr uint8_t kWall = 0x36, kGateLow = 0x37, kGateHigh = 0x38;
    auto piece = [&](uint8_t code, uint8_t type, int pr, int pc) {
        pieces.push_back({code, type, static_cast<uint8_t>(pr), static_cast<uint8_t>(pc)});
    };
    int prev = 4, lastR = -1, lastC = -1;
    // Every step marks a cell, so the walk ends within the size of the grid.
    for (size_t guard = 0; guard <= cells.size(); ++guard) {
        cells[Index(r, c)] |= kMark;
        bool moved = false;
        for (const Dir& d : kDirs) {
            int nr = r + d.dr, nc = c + d.dc;
            if (!InGrid(nr, nc) || (nr == lastR && nc == lastC)) continue;
            uint8_t v = cells[Index(nr, nc)];
            int gateType = 0, span = 0;
            // A gate cell counts only when met in a fitting direction. The span is the number of
            // strides from the wall cell before the gate to the one after it.
            if ((v == kGateB && d.dr == -1 && d.dc == -2) || (v == kGateC && d.dr == 1 && d.dc == 2)) {
                gateType = kGateHigh;
                span = v == kGateB ? 3 : 2;
            } else if ((v == kGateC && d.dr == -1 && d.dc == 2) || (v == kGateA && d.dr == 1 && d.dc == -2)) {
                gateType = kGateLow;
                span = v == kGateA ? 3 : 2;
            }
            if (gateType) {
                int fr = r + d.dr * span, fc = c + d.dc * span;
                if (!InGrid(fr, fc) || cells[Index(fr, fc)] != kWallPlan) continue;
                piece(kTurn[prev][d.column], kWall, r, c);
                piece(gateType == kGateHigh ? 224 : 32, static_cast<uint8_t>(gateType), nr, nc);
                cells[Index(nr, nc)] |= kMark;
                // The cell one stride before the landing is remembered as the last one. From (20,
                // 30) by (-1, -2) with span 3 the walk lands on (17, 24) and remembers (18, 26);
                // the gate's mark is on (19, 28), so the mark alone would not cover that cell.
                lastR = fr - d.dr;
                lastC = fc - d.dc;
                r = fr;
                c = fc;
                prev = d.code;
                moved = true;
                break;
            }
            if (v != kWallPlan) continue;
            piece(kTurn[prev][d.column], kWall, r, c);
            lastR = r;
            lastC = c;
            r = nr;
            c = nc;
            prev = d.code;
            moved = true;
            break;
        }
        if (!moved) {
            piece(kTurn[prev][4], kWall, r, c);
            return;
        }
    }
}

// Sets sites on one side of a gate of kind 55 or 56; it does not paint the gate itself. An
// occupied cell on either side decides the side, and the flood from the market is run only if
// neither is occupied.
void CTownGrid::PlaceOrientedBuilding(int row, int col, int kind) {
    if ((kind != 55 && kind != 56) || !InGrid(row, col)) return;
    const int side = kind == 55 ? row + 1 : row - 1;
    const int lo = kind == 55 ? 0 : 1, hi = kind == 55 ? 2 : 3;
    auto occupied = [&](int r, int c) { return InGrid(r, c) && (cells[Index(r, c)] & kOccupied); };
    int e;
    if (occupied(side, col)) {
        e = lo;
    } else if (occupied(row, col - 4)) {
        e = hi;
    } else {
        FloodFromMarket();
        auto reached = [&](int r, int c) { return InGrid(r, c) && (cells[Index(r, c)] & kMark); };
        // If no market is found, nothing is marked and the choice falls to `lo`. The marks have to
        // go straight afterwards, because other code compares whole cell bytes.
        e = reached(side, col) ? lo : reached(row, col - 4) ? hi : lo;
        ClearMarks();
    }
    struct Entry {
        int s1, s2, k;
    };
    // Steps along the two diagonals and the footprint class, with two anchors for each of the
    // classes 0, 1, 3 and 4. Kind 55 uses rows 0 and 2, kind 56 rows 1 and 3.
    static constexpr Entry kSites[4][8] = {
        {{-3, 2, 0}, {-3, -5, 0}, {-3, 1, 1}, {-3, -5, 1}, {-3, 2, 3}, {-3, -5, 3}, {-3, 4, 4}, {-3, -5, 4}},
        {{1, -3, 0}, {-5, -3, 0}, {2, -3, 1}, {-5, -3, 1}, {3, -3, 3}, {-5, -3, 3}, {3, -3, 4}, {-5, -3, 4}},
        {{3, -5, 0}, {3, 2, 0}, {4, -5, 1}, {4, 1, 1}, {5, -5, 3}, {5, 2, 3}, {5, -5, 4}, {5, 4, 4}},
        {{-5, 4, 0}, {1, 4, 0}, {-5, 3, 1}, {2, 3, 1}, {-5, 4, 3}, {3, 4, 3}, {-5, 6, 4}, {3, 6, 4}},
    };
    for (const Entry& s : kSites[e]) {
        int r = row, c = col;
        StepDiagonals(r, c, s.s1, s.s2);
        if (InGrid(r, c) && FitsFootprint(r, c, s.k)) cells[Index(r, c)] |= static_cast<uint8_t>(1 << s.k);
    }
    changed = 1;
}

// Marks (0x40) what can be reached from the market square, to tell which
// way an oriented building faces the town.
bool CTownGrid::FloodFromMarket() {
    if (cells.empty()) return false;
    const int n = static_cast<int>(cells.size());
    const int centreIndex =
        InGrid(centre.row, centre.col) ? static_cast<int>(Index(centre.row, centre.col)) : 0;
    auto startFrom = [&](int m) {
        // The four cells two rows and two columns away from the market's centre. With 100 columns
        // and m = 1050 they are 1252, 848, 852 and 1248.
        const int cand[4] = {m + 2 * cols + 2, m - 2 * cols - 2, m - 2 * cols + 2, m + 2 * cols - 2};
        for (int i : cand)
            if (i >= 0 && i < n && cells[i] == kMarketSquare) return i;
        return -1;
    };
    int start = -1;
    for (int m = centreIndex - 1; m >= 0; --m)
        if (cells[m] == kMarketCentre) {
            start = startFrom(m);
            break;
        }
    if (start < 0)
        for (int m = centreIndex + 1; m < n && start < 0; ++m)
            if (cells[m] == kMarketCentre) start = startFrom(m);
    if (start < 0) return false;
    std::vector<int> queue{start};
    cells[start] |= kMark;
    for (size_t head = 0; head < queue.size(); ++head) {
        int r = queue[head] / cols, c = queue[head] % cols;
        for (auto [nr, nc] : Neighbours(r, c)) {
            if (!InGrid(nr, nc)) continue;
            uint8_t& v = cells[Index(nr, nc)];
            if (v & (kMark | kOccupied)) continue;
            v |= kMark;
            int plain = v & ~kMark & 0xFF;
            // Codes 5 to 10 and 12 to 16 are marked as reached but not walked through, so the
            // flood stops at them while code 11 lets it pass.
            if ((plain >= 5 && plain <= 10) || (plain >= 12 && plain <= 16)) continue;
            queue.push_back(static_cast<int>(Index(nr, nc)));
        }
    }
    return true;
}

} // namespace velmora
