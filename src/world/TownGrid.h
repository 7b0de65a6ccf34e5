#pragma once
// The building ground of a town (or a pirate settlement): a byte grid in the
// staggered layout of the isometric town view, with a few fixed points (the
// wall-ring anchors, the entry, the market centre). Loaded from the town's
// layout file at set-up, changed by every building planned, placed or torn
// down, saved with the town, and read by the town view and the build menu.
//
// Geometry. A cell is (row, col), index row * cols + col. Columns are
// staggered: an odd column sits half a cell lower than an even one, so the
// neighbours of a cell are (row, col - 1), (row, col + 1) and, for an even
// column, (row - 1, col - 1) and (row - 1, col + 1), for an odd column
// (row + 1, col - 1) and (row + 1, col + 1). Footprints are parallelograms
// along the two diagonals: R lines of C cells, each line running down-left
// ("cell step"), successive lines starting up-left of each other ("line
// step"). Both steps move one column left and commute, so a cell can be named
// by how many cell steps (u) and line steps (v) lead to it from an anchor.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace velmora {

// Cell byte flags and ground codes.
namespace grid {
inline constexpr uint8_t kOccupied = 0x80;
inline constexpr uint8_t kMark = 0x40;   // temporary search mark
inline constexpr uint8_t kFree = 0x20;   // free building ground
inline constexpr uint8_t kSiteBits = 0x1F;
inline constexpr uint8_t kStreet = 2;
inline constexpr uint8_t kJunction = 4;
inline constexpr uint8_t kSmallStructure = 5;
inline constexpr uint8_t kGateA = 7, kGateB = 8, kGateC = 9;
inline constexpr uint8_t kWallPlan = 10;
inline constexpr uint8_t kCovered = 11;
inline constexpr uint8_t kWater = 12;
inline constexpr uint8_t kWaterEdge = 13;
inline constexpr uint8_t kMarketSquare = 17;
inline constexpr uint8_t kStatueSite = 19;
inline constexpr uint8_t kSideCell = 30;
inline constexpr uint8_t kHousePlot = 132;
inline constexpr uint8_t kMarketCentre = 0x91;
inline constexpr uint8_t kNone = 0xFF;
} // namespace grid

struct GridPoint {
    uint8_t row = grid::kNone;
    uint8_t col = grid::kNone;
    bool IsNone() const { return row == grid::kNone && col == grid::kNone; }
    bool operator==(const GridPoint&) const = default;
};

struct FootprintSize {
    int lines;
    int cells;
};

// One piece of a planned wall ring.
struct WallPiece {
    uint8_t code;
    uint8_t type; // 0x36 wall, 0x37 and 0x38 gates
    uint8_t row;
    uint8_t col;
    bool operator==(const WallPiece&) const = default;
};

class CTownGrid {
public:
    static constexpr int kPointCount = 38;
    static constexpr int kFixedSize = 100;
    static constexpr int kMaxSide = 255;
    static constexpr int kKindCount = 57;
    static constexpr uint32_t kCurrentVersion = kSaveVersion;
    // Orientation argument that selects the second orientation of kinds 21..30.
    static constexpr uint8_t kOtherOrientation = 0xE0;

    CTownGrid();

    void Reset();
    void FreeCells();

    // The grid block. Reading expects a fresh grid: the points an older
    // block lacks keep their start values. A size out of range or larger
    // than what follows is a damaged block and fails the archive.
    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kCurrentVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kCurrentVersion); }
    // Loads a grid block of the given save version. A damaged block fails
    // the reader and leaves this grid untouched.
    bool Load(ByteReader& r, uint32_t version);
    // Loads "iso/towns/stadtplatzNN.tow", falling back to layout 00; a missing,
    // short or malformed file gives an empty grid. True when a layout loaded.
    bool LoadTow(uint32_t layout);

    void Resize(int newRows, int newCols);

    bool InGrid(int row, int col) const { return row >= 0 && col >= 0 && row < rows && col < cols; }
    uint8_t Cell(int row, int col) const { return InGrid(row, col) ? cells[Index(row, col)] : 0; }
    void SetCell(int row, int col, uint8_t v) {
        if (InGrid(row, col)) cells[Index(row, col)] = v;
    }

    bool IsAnchorInside(unsigned n) const;
    bool IsSiteOf(int row, int col, int kind, uint8_t orientation) const;
    bool FitsFootprint(int row, int col, int footprintClass) const;
    bool FindNearestSite(uint8_t& row, uint8_t& col, int kind, uint8_t orientation, bool occupiedFlag) const;
    void MarkBuilding(int row, int col, int kind, uint8_t orientation);
    void SetNeighbourSites(int row, int col, int footprintClass);
    void MarkBandSites(int row);
    void Build(int row, int col, int kind, uint8_t orientation);
    void PlanWallRing(unsigned anchor, std::vector<WallPiece>& pieces);
    void CountHouses(uint16_t& built, uint16_t& houses) const;
    int GetGroundShare() const;
    void FindQuay(uint8_t& row, uint8_t& col, uint8_t& facing) const;
    bool FindHouseLot(uint8_t& row, uint8_t& col) const;
    // Turns cells of value 130/131 into 129, nearest to the entry first, at
    // most 16; `notify` is told of each changed cell (the town view redraws).
    int UpgradeHouses(const std::function<void(int row, int col)>& notify = {});
    void MarkSmallFootprint(int row, int col);
    void MarkSquare(int row, int col);
    bool IsBusinessSite(int row, int col) const { return (Cell(row, col) & 0x30) == 0x30 && InGrid(row, col); }
    void FloodFromEntry();
    void PlaceOrientedBuilding(int row, int col, int kind);
    void ClearMarks();

    // View masks: rows x cols bytes, column-major, 1 = marked. Building one
    // resets `changed`.
    std::vector<uint8_t> SiteMask(int kind, uint8_t orientation, bool occupiedFlag = false);
    std::vector<uint8_t> OrientationMask();
    std::vector<uint8_t> ViewPointMask();

    static int FootprintClassOf(int kind);
    static FootprintSize FootprintOf(int footprintClass);

    // Moves `steps` along the first diagonal (positive: to the right) and then
    // `steps2` along the second; the step rules of the staggered layout.
    static void StepDiagonals(int& row, int& col, int steps, int steps2);
    // Lattice position: u cell steps and v line steps from (row, col);
    // negative counts step the other way.
    static void StepLattice(int& row, int& col, int u, int v);
    // The four neighbours of a cell in the staggered layout: left, right,
    // and the two across by the column's parity.
    static std::array<std::pair<int, int>, 4> Neighbours(int row, int col) {
        const int across = (col & 1) ? row + 1 : row - 1;
        return {{{row, col - 1}, {row, col + 1}, {across, col - 1}, {across, col + 1}}};
    }

    uint32_t changed = 1;
    int32_t rows = 0;
    int32_t cols = 0;
    GridPoint points[kPointCount];
    uint8_t spare[4] = {};
    GridPoint entry;
    GridPoint viewPoint;
    uint8_t spare2[4];
    GridPoint centre;
    GridPoint site1;
    std::vector<uint8_t> cells;

private:
    // What one cell must hold to be a site of a kind: every site but the
    // three fixed ones is told by its own cell alone.
    struct SiteCellRule {
        uint8_t mask = 0;
        uint8_t value = 1; // with mask 0: no cell fits
        int16_t other = -1;
        bool Fits(uint8_t cell) const { return (cell & mask) == value || cell == other; }
    };
    static SiteCellRule SiteRule(int kind, uint8_t orientation, bool occupiedFlag, bool search);
    size_t Index(int row, int col) const { return static_cast<size_t>(row) * static_cast<size_t>(cols) + col; }
    bool SiteTest(int row, int col, int kind, uint8_t orientation, bool occupiedFlag, bool search) const;
    // Walks cells in rings of growing radius around (row, col); stops when
    // `visit` returns true (then gives true) or no ring touches the grid.
    // A template, so the visit (a test per cell, a town's daily house
    // search walks many) is compiled into the walk.
    template <class Visit> bool WalkRings(int row, int col, Visit&& visit) const;
    void ForEachFootprintCell(int row, int col, int footprintClass, const std::function<void(int, int)>& fn) const;
    void ClearOverlappingSites(int row, int col, const FootprintSize& fp, int firstClass, int lastClass);
    void SetSitesAround(int row, int col, const FootprintSize& fp);
    int LayYard(int row, int col);
    void JoinStreets(int row, int col, int footprintClass);
    bool SearchStreet(int startRow, int startCol);
    void PaveStreetAt(int row, int col);
    void ClearSquare(int row, int col);
    void RepairWaterEdge(int row, int col);
    bool FloodFromMarket();
};

template <class Archive> void CTownGrid::ReadWrite(Archive& ar) {
    // Save versions that changed the block.
    constexpr uint32_t kVersionOwnCentre = 105; // the market centre apart from the site of kind 1
    constexpr uint32_t kVersionFourAnchors = 124; // only this version: four more anchors, no spare
    constexpr uint32_t kVersionAllPoints = 125;
    auto point = [&](GridPoint& p) {
        ar.U8(p.row);
        ar.U8(p.col);
    };
    ar.I32(rows);
    ar.I32(cols);
    for (int i = 0; i < 16; ++i) point(points[i]);
    if (ar.version >= kVersionAllPoints) {
        for (int i = 16; i < kPointCount; ++i) point(points[i]);
        ar.Bytes(spare, sizeof spare);
    } else if (ar.version >= kVersionOwnCentre) {
        for (int i = 16; i < 24; ++i) point(points[i]);
        if (ar.version == kVersionFourAnchors)
            for (int i = 32; i < 36; ++i) point(points[i]);
    } else {
        // The oldest blocks keep one point for both the market centre and
        // the fixed site of kind 1.
        point(centre);
        if constexpr (Archive::kReading) site1 = centre;
        ar.Reserved(10);
        for (int i = 16; i < 24; ++i) point(points[i]);
    }
    point(entry);
    point(viewPoint);
    ar.Bytes(spare2, sizeof spare2);
    if (ar.version >= kVersionOwnCentre) {
        point(centre);
        point(site1);
    }
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || rows < 0 || cols < 0 || rows > kMaxSide || cols > kMaxSide) return ar.Fail();
        const size_t n = static_cast<size_t>(rows) * static_cast<size_t>(cols);
        if (n > ar.Reader().Remaining()) return ar.Fail();
        if (n == 0) rows = cols = 0;
        cells.assign(n, 0);
        changed = 1;
    }
    ar.Bytes(cells.data(), cells.size());
}

// The neighbour-site table used when a building is marked: for each class of
// the new building, entries (target class, first-diagonal steps,
// second-diagonal steps) naming anchors where a neighbouring footprint may go.
struct NeighbourSite {
    int8_t targetClass;
    int8_t a;
    int8_t b;
};
const std::vector<NeighbourSite>& NeighbourSitesOfClass(int footprintClass);

} // namespace velmora
