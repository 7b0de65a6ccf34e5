// Town layout files "iso/towns/stadtplatzNN.tow": the building ground of each
// town. Layout 00 is also the fallback for a missing file; layouts 01..39 give
// every town of the table its own ground; 251..254 are the pirate
// settlements of four sizes (254 is the smallest).
//
// Each town lies on a coast at the bottom of its grid (some on a river too),
// with a market square in the middle, streets from the entry to the market
// and down to the harbour, three roads coming in over the land from the
// first column (the map's top edge), four planned wall rings around the
// core, one further out than the other, each with a gate where each road
// crosses it, open ground for houses inside the inner ring with a few plots
// for wells, and free ground with its site bits everywhere else.
#include "DataGen.h"
#include "IsoBuildings.h"
#include "TownLayouts.h"

#include "common/ByteStream.h"
#include "world/TownGrid.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

// A small deterministic generator so each layout is varied but fixed.
struct Noise {
    uint32_t state;
    int Next(int n) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 16) % static_cast<uint32_t>(n));
    }
};

void Paint(CTownGrid& g, int r, int c, uint8_t v) {
    if (g.InGrid(r, c)) g.SetCell(r, c, v);
}

bool IsFree(const CTownGrid& g, int r, int c) { return g.InGrid(r, c) && (g.Cell(r, c) & grid::kFree); }

GridPoint Point(int r, int c) { return {static_cast<uint8_t>(r), static_cast<uint8_t>(c)}; }

// Places a fixed site code on the free cell nearest to (r, c) along its row.
void PlaceSite(CTownGrid& g, int r, int c, uint8_t code) {
    for (int d = 0; d < g.cols; ++d)
        for (int cc : {c + d, c - d})
            if (IsFree(g, r, cc)) {
                g.SetCell(r, cc, code);
                return;
            }
}

// The ground code of the cathedral's site and the kinds whose sites share
// its neighbourhood, by their codes, for their footprints.
constexpr uint8_t kCathedralSite = 25;
constexpr int kCathedralKind = 31;
constexpr std::pair<uint8_t, int> kSiteKinds[] = {{20, 33}, {21, 37}, {22, 35}, {23, 36}, {24, 39},
                                                  {26, 34}, {27, 32}, {29, 3},  {14, 5}};

// Each cell of a kind's footprint anchored at (r, c), as the town lays it.
template <class Fn> void ForEachFootprintCell(int r, int c, int kind, Fn&& fn) {
    const FootprintSize fp = CTownGrid::FootprintOf(CTownGrid::FootprintClassOf(kind));
    for (int line = 0; line < fp.lines; ++line)
        for (int cell = 0; cell < fp.cells; ++cell) {
            int fr = r, fc = c;
            CTownGrid::StepLattice(fr, fc, 0, line);
            CTownGrid::StepLattice(fr, fc, cell, 0);
            fn(fr, fc);
        }
}

// The cathedral has the largest footprint of the town's buildings, and its
// look grows with its stages. Its site lies where the whole footprint, with
// two cells to spare all round, is open ground: clear of the inner wall
// ring, whose pieces would stand over it, and of the footprints of the
// other public buildings' sites. Of those places, the one nearest the top
// of the east column, inside the inner ring.
void PlaceCathedralSite(CTownGrid& g, int cr, int cc, int ring, int east) {
    constexpr int kMargin = 2;
    std::vector<uint8_t> taken(static_cast<size_t>(g.rows) * g.cols, 0);
    auto take = [&](int r, int c) {
        if (g.InGrid(r, c)) taken[static_cast<size_t>(r) * g.cols + c] = 1;
    };
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            for (const auto& [code, kind] : kSiteKinds)
                if (g.Cell(r, c) == code) ForEachFootprintCell(r, c, kind, take);
    auto open = [&](int r, int c) {
        for (int dr = -kMargin; dr <= kMargin; ++dr)
            for (int dc = -kMargin; dc <= kMargin; ++dc) {
                const int nr = r + dr, nc = c + dc;
                if (!IsFree(g, nr, nc) || taken[static_cast<size_t>(nr) * g.cols + nc]) return false;
            }
        return true;
    };
    auto fits = [&](int r, int c) {
        bool all = true;
        ForEachFootprintCell(r, c, kCathedralKind, [&](int fr, int fc) { all = all && open(fr, fc); });
        return all;
    };
    // Inside the inner ring's diamond, with room for the walls' footprints.
    auto inside = [&](int r, int c) { return 2 * std::abs(r - cr) + std::abs(c - cc) < 2 * ring - 4; };
    const int wantRow = cr - 6, wantCol = east;
    int best = -1, bestR = 0, bestC = 0;
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            if (!inside(r, c) || !fits(r, c)) continue;
            const int d = std::abs(r - wantRow) + std::abs(c - wantCol);
            if (best < 0 || d < best) best = d, bestR = r, bestC = c;
        }
    if (best >= 0) g.SetCell(bestR, bestC, kCathedralSite);
    else PlaceSite(g, wantRow, wantCol, kCathedralSite);
}

// The town puts up its hall, church, guild, the mines by the shore and the
// other buildings of the fixed sites without marking their ground (only
// the site's own cell is not free), so the layout keeps each one's
// footprint covered from the start: no house or business is sited over a
// building that stands, or will stand, there. The church's last stages
// stand one cell further along than its ground class reaches (4 x 5 cells
// as the view draws them).
void CoverFixedSites(CTownGrid& g) {
    // A mine's picture stands 3 x 3 cells; the town takes the university's
    // ground for it.
    constexpr uint8_t kMineSite = 15;
    constexpr int kMineGroundKind = 43;
    constexpr int kChurchLength = 5;
    auto cover = [&](int r, int c) {
        if (IsFree(g, r, c)) g.SetCell(r, c, grid::kCovered);
    };
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) {
            const uint8_t code = g.Cell(r, c);
            if (code == kCathedralSite) {
                const FootprintSize fp = CTownGrid::FootprintOf(CTownGrid::FootprintClassOf(kCathedralKind));
                for (int line = 0; line < fp.lines; ++line)
                    for (int cell = 0; cell < std::max(fp.cells, kChurchLength); ++cell) {
                        int fr = r, fc = c;
                        CTownGrid::StepLattice(fr, fc, cell, line);
                        cover(fr, fc);
                    }
                continue;
            }
            for (const auto& [site, kind] : kSiteKinds)
                if (code == site) ForEachFootprintCell(r, c, kind, cover);
            if (code == kMineSite) ForEachFootprintCell(r, c, kMineGroundKind, cover);
        }
}

// The column where a road `step` rows below the market's row crosses the
// ring `k` steps out: two columns in from the ring's left corner per row.
int GateColumn(int cc, int k, int step) { return cc - 2 * k + 2 * step; }

CTownGrid MakeTown(uint32_t layout) {
    Noise rnd{layout * 7919u + 17u};
    CTownGrid g;
    // Wide and deep enough for the outermost wall ring to clear the river on
    // the east and the harbour street below.
    const int rows = 64 + rnd.Next(8), cols = 104;
    g.Resize(rows, cols);
    for (auto& c : g.cells) c = grid::kFree;

    // The coast: open water below a wavy edge, with a river for some towns.
    const int coast = rows - 7;
    std::vector<int> edge(cols);
    int wave = 0;
    for (int c = 0; c < cols; ++c) {
        // The shore bends every few columns, not at every one.
        if (c % 6 == 0) wave = std::max(-2, std::min(2, wave + rnd.Next(3) - 1));
        edge[c] = coast + wave;
        for (int r = edge[c] + 1; r < rows; ++r) g.SetCell(r, c, grid::kWater);
        g.SetCell(edge[c], c, grid::kWaterEdge);
    }
    if (layout % 3 == 0) {
        int rc = cols - 4 + rnd.Next(2);
        for (int r = 0; r < edge[rc]; ++r) {
            Paint(g, r, rc - 1, grid::kWaterEdge);
            Paint(g, r, rc, grid::kWater);
            Paint(g, r, rc + 1, grid::kWaterEdge);
        }
    }

    // The market square, its centre and the fixed points around it.
    const int cr = rows / 2 - 4 + rnd.Next(3), cc = cols / 2 + 2 * (rnd.Next(3) - 1);
    for (int r = cr - 2; r <= cr + 2; ++r)
        for (int c = cc - 2; c <= cc + 2; ++c) g.SetCell(r, c, grid::kMarketSquare);
    g.SetCell(cr, cc, grid::kMarketCentre);
    g.centre = Point(cr, cc);
    // The players' offices stand west of the market, off the square whose
    // middle, the centre, is the shipyard's site and slipway: an office
    // there would lie under the ship being built. Its ground is covered so
    // that no other building is sited on it.
    g.viewPoint = Point(cr - 2, cc - 6);
    for (int r = cr - 2; r <= cr + 1; ++r)
        for (int c = cc - 6; c <= cc - 4; ++c) g.SetCell(r, c, grid::kCovered);
    g.site1 = Point(cr - 4, cc + 8);
    Paint(g, cr + 3, cc + 3, grid::kStatueSite);
    // The market stalls stand in a line along the square's last column, a
    // column of market ground added to it: the middles of the square's
    // sides are gathering points, the columns from the centre down lie
    // under a ship on the slipway, and the main street runs along the
    // square's last row. A crier calls out beside a stall from the square.
    for (size_t i = 0; i < std::size(datagen::kMarketStalls); ++i) {
        const auto [dr, dc] = datagen::kMarketStalls[i];
        g.SetCell(cr + dr, cc + dc, grid::kMarketSquare);
        g.points[datagen::kFirstStallPoint + i] = Point(cr + dr, cc + dc);
    }

    // Streets: the main street from the west edge to the market, and one
    // from the market down to the harbour, with a quay street along it.
    const int mainRow = cr + 2;
    for (int c = 0; c < cc - 2; ++c) g.SetCell(mainRow, c, grid::kStreet);
    // Two more roads come in beside it and end a little inside the inner
    // ring: a town under siege has a gate on each of its three roads, and
    // an army needs three gates to choose its breach from.
    const int innerRing = datagen::kWallRingSteps[0];
    for (const int row : {cr + datagen::kRoadRowSteps[1], cr + datagen::kRoadRowSteps[2]}) {
        const int end = GateColumn(cc, innerRing, row - cr) + 4;
        for (int c = 0; c <= end; ++c) g.SetCell(row, c, grid::kStreet);
    }
    for (int r = cr + 3; r < coast - 2; ++r) {
        g.SetCell(r, cc, grid::kStreet);
        g.SetCell(r, cc - 1, grid::kStreet);
    }
    const int quayRow = *std::min_element(edge.begin(), edge.end()) - 2;
    for (int c = 4; c < cols - 4; ++c)
        if (quayRow > cr + 3) g.SetCell(quayRow, c, grid::kStreet);
    g.SetCell(mainRow, cc - 8, grid::kJunction);

    // The planned wall rings: diamonds of wall-plan cells, walked in steps
    // of one row and two columns, each with a gate where a road leaves. A
    // town lays them out one after the other as it grows; the anchors are
    // the rings' top corners.
    for (unsigned ring = 0; ring < 4; ++ring) {
        const int k = datagen::kWallRingSteps[ring];
        const GridPoint top = Point(cr - k, cc), right = Point(cr, cc + 2 * k), bottom = Point(cr + k, cc),
                        left = Point(cr, cc - 2 * k);
        for (int i = 0; i < k; ++i) {
            Paint(g, top.row + i, top.col + 2 * i, grid::kWallPlan);
            Paint(g, right.row + i, right.col - 2 * i, grid::kWallPlan);
            Paint(g, bottom.row - i, bottom.col - 2 * i, grid::kWallPlan);
            Paint(g, left.row - i, left.col + 2 * i, grid::kWallPlan);
        }
        // The ring is walked from its top anchor down the left side first,
        // so its gates are met going down to the right from the left corner.
        // A gate's first piece stands on its road and its other two run back
        // along the wall over the pieces before it.
        for (const int step : datagen::kRoadRowSteps)
            Paint(g, cr + step, GateColumn(cc, k, step), grid::kGateC);
        g.points[ring] = top;
    }
    const int k = datagen::kWallRingSteps[0];
    const GridPoint left = Point(cr, cc - 2 * k);
    // The entry lies just inside the gate, on the main street.
    g.entry = Point(mainRow, left.col + 8);
    g.SetCell(g.entry.row, g.entry.col, grid::kStreet);

    // Fixed sites of the town's public buildings and harbour.
    const uint8_t fixedCodes[] = {20, 21, 22, 23, 24, kCathedralSite, 26, 27, 29};
    const int east = cc + 2 * (k - 6) - 4;
    for (size_t i = 0; i < sizeof fixedCodes; ++i) {
        if (fixedCodes[i] == kCathedralSite) continue;
        // Clear of the walls' footprints, which reach two cells to the left
        // of the ring: the top site of the east column lies where the inner
        // ring's east side passes six rows above the market.
        int r = cr - 6 + static_cast<int>(i % 5) * 3, c = (i < 5) ? cc - 8 : east;
        PlaceSite(g, r, c, fixedCodes[i]);
    }
    PlaceCathedralSite(g, cr, cc, k, east);
    for (int c = 8; c < cols - 8; c += 14) {
        Paint(g, edge[c] - 1, c, 15);     // quay
        Paint(g, edge[c] - 1, c + 6, 28); // harbour gun
    }
    CoverFixedSites(g);
    // The fishermen's house stands on the water by the shore below the
    // market, off the columns of the quays, the guns and the ships' berths.
    int fishCol = cc + 1;
    while (fishCol % 6 == 3 || fishCol % 14 == 8 || fishCol % 14 == 0) ++fishCol;
    g.SetCell(edge[fishCol] + 1, fishCol, datagen::kFishermenSite);
    // The harbour house on the quay street, east of the street down from the
    // market and clear of the outermost wall ring, with the trading places
    // where ships load on the shore below it. Their ground is covered so
    // that the town never builds over them.
    auto freeBlock = [&](int bottom, int left, int height, int width) {
        for (int r = bottom - height + 1; r <= bottom; ++r)
            for (int c = left; c < left + width; ++c)
                if (!IsFree(g, r, c)) return false;
        return true;
    };
    auto cover = [&](int bottom, int left, int height, int width) {
        for (int r = bottom - height + 1; r <= bottom; ++r)
            for (int c = left; c < left + width; ++c) g.SetCell(r, c, grid::kCovered);
    };
    int harbourCol = cc + 10;
    while (harbourCol < cols - 12 && !freeBlock(quayRow - 1, harbourCol - 1, 4, 3)) ++harbourCol;
    if (quayRow > cr + 3 && freeBlock(quayRow - 1, harbourCol - 1, 4, 3)) {
        cover(quayRow - 1, harbourCol - 1, 4, 3);
        g.points[4] = Point(quayRow - 1, harbourCol);
        int place = 8;
        for (int c = harbourCol - 3; c <= harbourCol + 12 && place < 12; c += 3)
            if (freeBlock(edge[c] - 1, c, 1, 1)) {
                cover(edge[c] - 1, c, 1, 1);
                g.points[place++] = Point(edge[c] - 1, c);
            }
    }
    g.spare2[0] = static_cast<uint8_t>(cr - 6);
    g.spare2[1] = static_cast<uint8_t>(cc - 8);
    g.spare2[2] = static_cast<uint8_t>(cr + 6);
    g.spare2[3] = static_cast<uint8_t>(cc + 10);

    // The ground inside the inner ring stays open: the town's houses and
    // the merchants' go up there on whole footprints, and each joins its
    // own street to the main one. Plots scattered cell by cell would leave
    // no footprint whole. Only a few plots are kept, in threes, where the
    // town digs its wells: a plot with the pair to its right, the cell
    // beside it and the one diagonally across by the column's parity.
    // The town map stands a house on each plot, on the plot's top cell (the
    // first it meets), whose footprint reaches over two cells beside the
    // plot: free ground there is covered, so that nothing is sited over the
    // house.
    auto wellPlot = [&](int r, int c) {
        c &= ~1;  // an even column: the cell across lies a row up
        const GridPoint cells[3] = {Point(r, c), Point(r, c + 1), Point(r - 1, c + 1)};
        std::vector<GridPoint> house;
        for (int line = 0; line < datagen::kHouseFoot; ++line)
            for (int cell = 0; cell < datagen::kHouseFoot; ++cell) {
                int hr = r - 1, hc = c + 1;
                CTownGrid::StepLattice(hr, hc, cell, line);
                house.push_back(Point(hr, hc));
            }
        for (const GridPoint& p : cells)
            if (!IsFree(g, p.row, p.col)) return;
        for (const GridPoint& p : house)
            if (IsFree(g, p.row, p.col)) g.SetCell(p.row, p.col, grid::kCovered);
        for (const GridPoint& p : cells) g.SetCell(p.row, p.col, grid::kHousePlot);
    };
    for (int side : {-1, 1}) {
        wellPlot(cr - k + 4, cc + side * 6);
        wellPlot(cr + k - 3, cc + side * 6);
        wellPlot(cr, cc + side * (2 * k - 7));
    }

    // Site bits wherever a footprint of a class fits on free ground.
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int cls = 0; cls < 5; ++cls)
                if (g.FitsFootprint(r, c, cls)) g.SetCell(r, c, static_cast<uint8_t>(g.Cell(r, c) | (1 << cls)));
    return g;
}

CTownGrid MakeSettlement(uint32_t layout) {
    Noise rnd{layout * 104729u + 3u};
    const int size = 254 - static_cast<int>(layout); // 0 smallest .. 3 largest
    CTownGrid g;
    const int rows = 20 + 4 * size, cols = 28 + 8 * size;
    g.Resize(rows, cols);
    for (auto& c : g.cells) c = grid::kFree;
    for (int c = 0; c < cols; ++c) {
        int e = rows - 5 - rnd.Next(2);
        for (int r = e + 1; r < rows; ++r) g.SetCell(r, c, grid::kWater);
        g.SetCell(e, c, grid::kWaterEdge);
    }
    const int cr = rows / 2 - 2, cc = cols / 2;
    g.SetCell(cr, cc, grid::kMarketCentre);
    g.centre = g.site1 = Point(cr, cc);
    g.entry = g.viewPoint = Point(cr, 2);
    for (int c = 0; c < cc; ++c) g.SetCell(cr, c, grid::kStreet);
    Paint(g, rows - 7, cc - 4, 15);
    Paint(g, rows - 7, cc + 4, 28);
    // The pirates' own sites: the main building above the market, more
    // storehouses inland.
    Paint(g, cr - 3, cc, 23);
    for (int k : {-8, 8, 12}) Paint(g, cr - 5, cc + k, 28);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            for (int cls = 0; cls < 5; ++cls)
                if (g.FitsFootprint(r, c, cls)) g.SetCell(r, c, static_cast<uint8_t>(g.Cell(r, c) | (1 << cls)));
    // Berths of both facings along the shore, two cells up from the water.
    for (int c = 1; c + 1 < cols; ++c) {
        int e = 0;
        while (e < rows && g.Cell(e, c) != grid::kWaterEdge) ++e;
        for (int r = e - 2; r < e; ++r)
            if (r > cr && (g.Cell(r, c) & grid::kFree)) g.SetCell(r, c, static_cast<uint8_t>(g.Cell(r, c) | 0x87));
    }
    return g;
}

bool WriteLayout(datagen::DataGenContext& ctx, uint32_t layout, const CTownGrid& g) {
    ByteWriter w;
    g.Save(w);
    char name[64];
    std::snprintf(name, sizeof name, "iso/towns/stadtplatz%.2u.tow", layout);
    return ctx.WriteBinary(name, w.Take());
}

bool GenerateTownLayouts(datagen::DataGenContext& ctx) {
    for (uint32_t layout : datagen::TownLayoutNumbers())
        if (!WriteLayout(ctx, layout, datagen::MakeTownLayout(layout))) return false;
    return true;
}

} // namespace

namespace datagen {

std::vector<uint32_t> TownLayoutNumbers() {
    std::vector<uint32_t> numbers;
    for (uint32_t layout = 0; layout < 40; ++layout) numbers.push_back(layout);
    for (uint32_t layout = 251; layout <= 254; ++layout) numbers.push_back(layout);
    return numbers;
}

CTownGrid MakeTownLayout(uint32_t layout) { return layout >= 251 ? MakeSettlement(layout) : MakeTown(layout); }

} // namespace datagen

VELMORA_DATAGEN("town layouts", 20, GenerateTownLayouts);
