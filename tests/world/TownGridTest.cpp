/*
 * Checks a town's cell grid, from its saved bytes to the searches and edits made on it. Small
 * grids are drawn as text or opened as free ground, changed by one call and then read back cell by
 * cell. A cell is one byte that most calls share: 0x80 marks it occupied or reached, 0x40 is a
 * search mark and 0x20 means free ground. On free ground the low five bits say which footprint
 * classes may be built from there; otherwise the low six bits hold a code, such as 2 for a street
 * or 11 for covered ground. Sites therefore have to be marked before a building can be placed, and
 * searches that set marks are checked for clearing them where later calls rely on it.
 */
#include "world/TownGrid.h"

#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Grids drawn as text, one character a cell.
uint8_t CellOf(char ch) {
    // Some characters differ in the 0x80 bit alone: 'M' is 0x91, which is 'm' (17) with 0x80
    // added. Characters not listed give 0, which is neither free nor occupied.
    switch (ch) {
    case '.': return 0x20;
    case '#': return 11;
    case '=': return 2;
    case '+': return 4;
    case 'w': return 12;
    case '~': return 13;
    case 'W': return 10;
    case '7': return 7;
    case '8': return 8;
    case '9': return 9;
    case 'M': return 0x91;
    case 'm': return 17;
    case 'h': return 130;
    case 'H': return 129;
    case 'p': return 132;
    case 'q': return 15;
    default: return 0;
    }
}

// The first line sets the width, so there must be at least one line and no later one may be
// shorter. The entry is not set here; tests that search from it set it themselves.
CTownGrid Draw(const std::vector<std::string>& art) {
    CTownGrid g;
    g.Resize(static_cast<int>(art.size()), static_cast<int>(art[0].size()));
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c) g.SetCell(r, c, CellOf(art[r][c]));
    return g;
}

// Resize fills new cells with 0x20, so this is free ground without a site bit. The entry lies
// halfway down the left edge.
CTownGrid Open(int rows, int cols) {
    CTownGrid g;
    g.Resize(rows, cols);
    g.entry = {static_cast<uint8_t>(rows / 2), 0};
    return g;
}

std::vector<uint8_t> SaveBytes(const CTownGrid& g) {
    ByteWriter w;
    g.Save(w);
    return w.Take();
}

} // namespace

TEST(TownGrid, SaveLoadRoundTripsAndSizes) {
    CTownGrid g = Open(20, 30);
    g.points[2] = {3, 4};
    g.points[33] = {7, 8};
    g.centre = {10, 10};
    g.site1 = {12, 14};
    g.spare2[0] = 5;
    g.SetCell(5, 5, 0x91);
    // A fixed part of 100 bytes and 20 x 30 cells.
    EXPECT_EQ(g.GetSaveSize(), 700u);
    auto bytes = SaveBytes(g);
    ASSERT_EQ(bytes.size(), 700u);
    // Rows and columns take 8 bytes and the points the next 80, which puts the entry at 88 and the
    // centre at 96. Cells follow from 100, row after row, so cell (5, 5) is byte 100 + 155 = 255.
    EXPECT_EQ(bytes[88], g.entry.row);
    EXPECT_EQ(bytes[96], 10);
    EXPECT_EQ(bytes[100 + 5 * 30 + 5], 0x91);

    CTownGrid back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, CTownGrid::kCurrentVersion));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(SaveBytes(back), bytes);
}

TEST(TownGrid, OldBlocksLoadThroughTheirVersionGates) {
    // A 1 x 2 grid in each old layout: fixed parts of 76, 76 and 68 bytes.
    auto block = [](uint32_t version) {
        // The fixed part adds up to 8 + 32 + 12 + 16 + 2 + 2 + 4 = 76 bytes for version 104, to 68
        // for 110 and to 76 for 124. Two cells follow.
        ByteWriter w;
        w.I32(1);
        w.I32(2);
        for (int i = 0; i < 32; ++i) w.U8(static_cast<uint8_t>(i)); // points 0..15
        if (version < 105) {
            w.U8(40);
            w.U8(41);   // centre and site1 alike
            w.Zeros(10);
        }
        for (int i = 0; i < 16; ++i) w.U8(static_cast<uint8_t>(100 + i)); // points 16..23
        if (version == 124)
            for (int i = 0; i < 8; ++i) w.U8(static_cast<uint8_t>(150 + i)); // points 32..35
        w.U8(1); w.U8(2);           // entry
        w.U8(3); w.U8(4);           // view point
        w.U8(9); w.U8(9); w.U8(9); w.U8(9);
        if (version >= 105) {
            w.U8(60); w.U8(61);     // centre
            w.U8(62); w.U8(63);     // site1
        }
        w.U8(0x20);
        w.U8(0x91);
        return w.Take();
    };
    struct Case {
        uint32_t version;
        GridPoint centre, site1, p32, p36;
    };
    const Case cases[] = {
        {104, {40, 41}, {40, 41}, {0, 0}, {0, 0}},
        {110, {60, 61}, {62, 63}, {0, 0}, {0, 0}},
        {124, {60, 61}, {62, 63}, {150, 151}, {0, 0}},
    };
    // Points the old layout lacks must come out as none: 24 is in none of the three, 32 appears
    // with version 124. The points kept here lie far outside a 1 x 2 grid, so Load, unlike Resize,
    // does not drop them. Reaching the end and finding 0x91 in the last cell shows that no field
    // was skipped or read twice.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        auto bytes = block(c.version);
        CTownGrid g;
        ByteReader r(bytes);
        ASSERT_TRUE(g.Load(r, c.version));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(g.centre, c.centre);
        EXPECT_EQ(g.site1, c.site1);
        EXPECT_EQ(g.points[16], (GridPoint{100, 101}));
        EXPECT_TRUE(g.points[24].IsNone());
        EXPECT_EQ(g.points[32], c.p32);
        EXPECT_EQ(g.points[36], c.p36);
        EXPECT_EQ(g.entry, (GridPoint{1, 2}));
        EXPECT_EQ(g.Cell(0, 1), 0x91);
    }
}

TEST(TownGrid, DamagedBlocksAreRefusedAndChangeNothing) {
    CTownGrid good = Open(4, 6);
    const auto before = SaveBytes(good);
    // An empty grid saves as the bare 100 byte fixed part. Its first 8 bytes are replaced by the
    // wanted size, and cellBytes zeros stand for the cells.
    auto withSize = [&](int32_t rows, int32_t cols, size_t cellBytes) {
        ByteWriter w;
        CTownGrid g;
        g.Save(w);
        auto b = w.Take();
        ByteWriter out;
        out.I32(rows);
        out.I32(cols);
        out.Bytes(b.data() + 8, 92);
        out.Zeros(cellBytes);
        return out.Take();
    };
    // Each block breaks one rule. 10 x 10 cells need 100 bytes and get 99; 1 x 256 has all its
    // bytes, so the column limit alone can refuse it. The huge product would wrap to 1 in 32 bits
    // and seem to fit in 8 bytes, so the sizes must be checked before they are multiplied.
    const std::pair<const char*, std::vector<uint8_t>> cases[] = {
        {"cells missing", withSize(10, 10, 99)},
        {"negative rows", withSize(-1, 4, 16)},
        {"too many columns", withSize(1, 256, 256)},
        {"huge product", withSize(0x7FFFFFFF, 0x7FFFFFFF, 8)},
        {"truncated fixed part", std::vector<uint8_t>(60, 0)},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Starts from a filled grid, so a Load that writes fields before it has checked the whole
        // block shows up in the comparison.
        CTownGrid g = good;
        ByteReader r(bytes);
        EXPECT_FALSE(g.Load(r, CTownGrid::kCurrentVersion));
        EXPECT_TRUE(r.Failed());
        EXPECT_EQ(SaveBytes(g), before);
    }
}

TEST(TownGrid, LayoutFilesFallBackAndShortOrBadFilesGiveAnEmptyGrid) {
    test::TempDir dir(true);
    auto writeTow = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories("iso/towns");
        // The stream is a temporary, closed at the end of the statement, so the file is complete
        // before LoadTow opens it.
        std::ofstream("iso/towns/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    };
    CTownGrid zero = Open(3, 4);
    zero.SetCell(1, 1, 0x91);
    writeTow("stadtplatz00.tow", SaveBytes(zero));

    CTownGrid g;
    EXPECT_TRUE(g.LoadTow(7)) << "layout 07 is missing: layout 00 stands in";
    EXPECT_EQ(g.rows, 3);
    EXPECT_EQ(g.Cell(1, 1), 0x91);

    auto bytes = SaveBytes(Open(1, 8));
    // A 1 x 8 grid needs 108 bytes; this file is one short. Layout 00 is there but does not stand
    // in, since that is for missing files. The 3 x 4 grid loaded before is emptied, where a failed
    // Load would have kept it.
    bytes.resize(107);
    writeTow("stadtplatz05.tow", bytes);
    EXPECT_FALSE(g.LoadTow(5));
    EXPECT_EQ(g.rows, 0);
    EXPECT_TRUE(g.cells.empty());

    // A file whose rows x cols does not fit its length.
    auto lying = SaveBytes(Open(2, 4));
    // The size now claims far more than the 8 cells that follow.
    lying[0] = 200;
    writeTow("stadtplatz06.tow", lying);
    EXPECT_FALSE(g.LoadTow(6));
    EXPECT_EQ(g.rows, 0);
}

TEST(TownGrid, ResizeKeepsRowsAndDropsPointsOutside) {
    CTownGrid g = Open(10, 10);
    for (int c = 0; c < 10; ++c) g.SetCell(7, c, 0x91);
    g.points[0] = {7, 9};
    g.points[1] = {8, 0};
    g.centre = {9, 9};
    // Rows have to be copied one by one because the width changes: old cell (7, 9) is at offset
    // 79, which in 12 columns would be cell (6, 7). Row 7 is now the last, so the point on it
    // stays and the one on row 8 goes.
    g.Resize(8, 12);
    EXPECT_EQ(g.rows, 8);
    EXPECT_EQ(g.cols, 12);
    EXPECT_EQ(g.Cell(7, 9), 0x91);
    EXPECT_EQ(g.Cell(7, 10), 32);
    EXPECT_EQ(g.Cell(0, 11), 32);
    EXPECT_EQ(g.points[0], (GridPoint{7, 9}));
    EXPECT_TRUE(g.points[1].IsNone());
    EXPECT_TRUE(g.centre.IsNone());

    g.Resize(0, 0);
    EXPECT_TRUE(g.cells.empty());
    EXPECT_TRUE(g.points[0].IsNone());
}

TEST(TownGrid, LatticeStepsCommuteAndFollowTheStagger) {
    // From an even column the line step goes up, from an odd one it stays.
    const int cases[][6] = {
        // row, col, u, v -> row, col
        {5, 4, 1, 0, 5, 3}, {5, 3, 1, 0, 6, 2}, {5, 4, 0, 1, 4, 3}, {5, 3, 0, 1, 5, 2},
        {5, 4, 2, 2, 5, 0}, {5, 4, -1, 0, 4, 5}, {5, 4, 0, -1, 5, 5},
    };
    // Both steps move one column left. A u step keeps the row from an even column and goes down
    // one from an odd column; a v step goes up one from an even column and keeps the row from an
    // odd one. So (5, 4) with u 2, v 2 runs (5, 3), (6, 2), (5, 1), (5, 0). Stepping back must
    // undo this, which works only if the parity is taken anew at each column.
    for (const auto& c : cases) {
        int r = c[0], col = c[1];
        CTownGrid::StepLattice(r, col, c[2], c[3]);
        EXPECT_EQ(r, c[4]) << c[0] << "," << c[1] << " u" << c[2] << " v" << c[3];
        EXPECT_EQ(col, c[5]);
        CTownGrid::StepLattice(r, col, -c[2], -c[3]);
        EXPECT_EQ(r, c[0]);
        EXPECT_EQ(col, c[1]);
    }
}

TEST(TownGrid, SiteTestsByKind) {
    CTownGrid g = Open(6, 8);
    g.site1 = {1, 1};
    g.centre = {2, 2};
    g.SetCell(3, 3, 0x20 | 0x10);       // free with class-4 site bit
    g.SetCell(3, 4, 0x80 | 0x20 | 0x08); // occupied free with class-3 bit
    g.SetCell(3, 5, 0x80 | 0x20 | 0x01); // orientation one of kinds 21..30
    g.SetCell(3, 6, 0x80 | 0x20 | 0x02); // the other orientation
    g.SetCell(4, 1, 0x93 | 0x40);        // occupied statue site, search mark set
    g.SetCell(4, 2, 132);
    g.SetCell(4, 3, 25);                 // fixed site of kind 31
    g.SetCell(4, 4, 15);                 // quay site of kind 47
    struct Case {
        int row, col, kind;
        uint8_t orientation;
        bool site;
    };
    // Kinds 1 and 46 are matched by position, against site1 and the centre, and kind 6 by its
    // class bit. Kinds 21 to 30 take bit 0x01 or 0x02 depending on the orientation, so the same
    // cell passes with 0 and fails with 0xE0. The search mark on the kind 45 site must not hide
    // it, and a row of -1 is simply no site.
    const Case cases[] = {
        {1, 1, 1, 0, true},   {2, 2, 46, 0, true},  {2, 2, 1, 0, false},  {3, 3, 6, 0, true},
        {3, 3, 4, 0, true},   {3, 4, 6, 0, false},  {3, 4, 38, 0, true},  {3, 5, 21, 0, true},
        {3, 5, 21, 0xE0, false}, {3, 6, 30, 0xE0, true}, {4, 1, 45, 0, true}, {4, 2, 40, 0, true},
        {4, 3, 31, 0, true},  {4, 3, 32, 0, false}, {4, 4, 47, 0, true},  {3, 3, 0, 0, false},
        {3, 3, 2, 0, false},  {3, 3, 55, 0, false}, {3, 3, 57, 0, false}, {-1, 0, 6, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.IsSiteOf(c.row, c.col, c.kind, c.orientation), c.site)
            << "kind " << c.kind << " at " << c.row << "," << c.col;
}

TEST(TownGrid, NearestSiteWalksRingsFromTheStartOrTheEntry) {
    CTownGrid g = Open(9, 12);
    g.entry = {4, 6};
    // Two class-4 sites at ring distance 2; the left side is walked first.
    g.SetCell(2, 2, 0x30);
    g.SetCell(6, 10, 0x30);
    // Row and column are both the start and the answer. A ring step here is one row and two
    // columns, so both sites lie two steps from the entry at (4, 6).
    uint8_t r = 200, c = 200; // outside: start at the entry
    ASSERT_TRUE(g.FindNearestSite(r, c, 6, 0, false));
    EXPECT_EQ(r, 2);
    EXPECT_EQ(c, 2);
    r = 6;
    c = 9;
    ASSERT_TRUE(g.FindNearestSite(r, c, 6, 0, false));
    EXPECT_EQ(r, 6);
    EXPECT_EQ(c, 10);
    // Fixed kinds answer at once; impossible kinds and absent sites fail.
    g.centre = {1, 1};
    ASSERT_TRUE(g.FindNearestSite(r, c, 46, 0, false));
    EXPECT_EQ(r, 1);
    EXPECT_FALSE(g.FindNearestSite(r, c, 0, 0, false));
    EXPECT_FALSE(g.FindNearestSite(r, c, 31, 0, false));
    // The last argument asks for occupied sites, and both class 4 sites lack the 0x80 bit.
    EXPECT_FALSE(g.FindNearestSite(r, c, 6, 0, true)) << "no occupied class-4 site";
}

TEST(TownGrid, MarkingABuildingCoversItsFootprintAndClearsOverlappingSites) {
    CTownGrid g = Open(24, 32);
    // Gives each cell the site bits of all classes that fit there. Adding bits leaves 0x20 set, so
    // cells done earlier still count as free for the footprints tested later.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            for (int cls = 0; cls < 5; ++cls)
                if (g.FitsFootprint(r, c, cls)) g.SetCell(r, c, static_cast<uint8_t>(g.Cell(r, c) | (1 << cls)));
    g.MarkBuilding(12, 16, 2, 0); // class 0: 2 lines of 3 cells
    int covered = 0;
    for (uint8_t v : g.cells) covered += (v & 0x3F) == 11;
    EXPECT_EQ(covered, 6);
    // The cells of a line follow the u step: (12, 16), (12, 15), (13, 14).
    EXPECT_EQ(g.Cell(12, 16), 11);
    EXPECT_EQ(g.Cell(12, 15), 11) << "one cell step from an even column keeps the row";
    EXPECT_EQ(g.Cell(13, 14), 11);
    // No free cell may keep a site bit from which its footprint overlaps.
    for (int cls = 0; cls < 5; ++cls)
        for (int r = 0; r < g.rows; ++r)
            for (int c = 0; c < g.cols; ++c)
                if ((g.Cell(r, c) & 0x20) && (g.Cell(r, c) & (1 << cls))) {
                    EXPECT_TRUE(g.FitsFootprint(r, c, cls)) << cls << " at " << r << "," << c;
                }
    // A cell that does not pass the site mask is left alone.
    CTownGrid bare = Open(8, 8);
    // Open sets no site bits, so kind 6 finds no class 4 bit at (4, 4) and nothing is painted.
    bare.MarkBuilding(4, 4, 6, 0);
    EXPECT_EQ(bare.Cell(4, 4), 0x20);
}

TEST(TownGrid, MarkingJoinsAnAbuttingBuildingToTheStreet) {
    // A covered strip to the left of the new building's first side, and a
    // street further down: the cell beyond the strip is joined to it.
    CTownGrid g = Open(16, 24);
    g.entry = {8, 0};
    for (int c = 0; c < g.cols; ++c) g.SetCell(14, c, 2);
    // Free ground with the class 0 bit; without that bit MarkBuilding would leave the grid as it
    // is.
    g.SetCell(6, 12, 0x21);
    int r = 6, c = 12;
    CTownGrid::StepLattice(r, c, -1, 0);
    // Covers (5, 13) and (5, 12), one cell back along u from the start of each of the building's
    // two lines.
    for (int v = 0; v < 2; ++v) {
        int rr = r, cc = c;
        CTownGrid::StepLattice(rr, cc, 0, v);
        g.SetCell(rr, cc, 11);
    }
    g.MarkBuilding(6, 12, 2, 0);
    int streets = 0;
    // Stops above row 14, whose street the test drew itself, so what is counted was laid by the
    // call.
    for (int row = 0; row < 14; ++row)
        for (int col = 0; col < g.cols; ++col) streets += (g.Cell(row, col) & 0x3F) == 2;
    EXPECT_GT(streets, 0) << "a street path was laid towards row 14";
    for (uint8_t v : g.cells) EXPECT_EQ(v & 0x40, 0) << "search marks are cleared";
}

TEST(TownGrid, NeighbourSiteTableHasItsGroups) {
    const size_t sizes[5] = {76, 80, 42, 66, 96};
    size_t total = 0;
    for (int cls = 0; cls < 5; ++cls) {
        const auto& t = NeighbourSitesOfClass(cls);
        EXPECT_EQ(t.size(), sizes[cls]) << cls;
        total += t.size();
        for (const auto& e : t) {
            // No entry may put the neighbour on top of the new building.
            int r = 40, c = 40, nr = 40, nc = 40;
            // Row and column 40 leave room for the offsets on all sides. Both unchanged would mean
            // a neighbour on the new building's own anchor cell.
            CTownGrid::StepDiagonals(nr, nc, e.a, e.b);
            (void)r;
            (void)c;
            EXPECT_TRUE(nr != 40 || nc != 40);
        }
    }
    // 76 + 80 + 42 + 66 + 96 = 360. A class past 4 gives an empty table, not a read out of range.
    EXPECT_EQ(total, 360u);
    const auto& c0 = NeighbourSitesOfClass(0);
    EXPECT_EQ(c0[0].a, -4);
    EXPECT_EQ(c0[0].b, -1);
    EXPECT_EQ(c0[5].a, -2);
    const auto& c2 = NeighbourSitesOfClass(2);
    EXPECT_EQ(c2[3].b, 6);
    EXPECT_EQ(c2[28].targetClass, 2);
    EXPECT_EQ(c2[28].a, 3);
    EXPECT_EQ(NeighbourSitesOfClass(4)[2].a, -6);
    EXPECT_TRUE(NeighbourSitesOfClass(7).empty());
}

TEST(TownGrid, BuildPaintsEachKindGroup) {
    struct Case {
        int kind;
        uint8_t orientation;
        std::vector<std::tuple<int, int, uint8_t>> expect; // row, col, low six bits
    };
    const Case cases[] = {
        {5, 0, {{6, 10, 14}, {6, 9, 30}, {6, 8, 30}, {6, 7, 30}, {8, 8, 30}, {5, 9, 30}}},
        {48, 0, {{6, 10, 28}, {6, 9, 30}, {6, 8, 30}, {5, 9, 30}}},
        {52, 0, {{6, 10, 32}, {6, 9, 4}, {7, 8, 3}}},
        {50, 0, {{6, 10, 32}, {6, 9, 32}, {6, 8, 32}, {5, 9, 32}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        CTownGrid g = Open(14, 16);
        // Everything starts as covered ground, so any other code afterwards was painted by Build.
        // The first expected cell is the one Build is called on; for kind 5 it gets 14 and the
        // cells around it 30.
        for (auto& v : g.cells) v = 11;
        g.Build(6, 10, c.kind, c.orientation);
        for (auto [r, col, code] : c.expect) EXPECT_EQ(g.Cell(r, col) & 0x3F, code) << r << "," << col;
    }
    // Tearing down a house frees its footprint and offers its sites again.
    CTownGrid g = Open(14, 16);
    for (auto& v : g.cells) v = 11;
    g.Build(8, 10, 6, 0); // class 4: 4 lines of 5 cells
    int freed = 0;
    // Code 11 does not contain the 0x20 bit, so this counts just the freed cells: 4 x 5 = 20.
    for (uint8_t v : g.cells) freed += (v & 0x20) != 0;
    EXPECT_EQ(freed, 20);
    EXPECT_TRUE(g.IsSiteOf(8, 10, 6, 0));
    // Market squares next to a removed gate become free ground.
    CTownGrid sq = Open(14, 16);
    for (auto& v : sq.cells) v = 17;
    sq.Build(6, 10, 53, 0);
    EXPECT_EQ(sq.Cell(7, 8), 0x20);
}

TEST(TownGrid, WallRingFollowsTheTurnTableAndCrossesGates) {
    // A diamond ring of wall-plan cells with a gate on its lower-right side.
    CTownGrid g = Open(12, 20);
    auto wall = [&](int r, int c) { g.SetCell(r, c, 10); };
    wall(2, 8);
    wall(3, 10);
    wall(4, 12);          // right corner
    // The cell between the gate and (7, 6), at (6, 8), stays plain ground. A walk that took one
    // step at a time would end at the gate, so reaching (7, 6) proves the longer stride.
    g.SetCell(5, 10, 7);  // a gate: the far side lies three rows and six columns on
    wall(7, 6);
    wall(8, 4);
    g.points[0] = {2, 8};
    std::vector<WallPiece> pieces;
    g.PlanWallRing(0, pieces);
    const std::vector<WallPiece> expected = {
        {225, 0x36, 2, 8},  // start, stepping (+1,+2)
        {224, 0x36, 3, 10}, // (+1,+2) after (+1,+2)
        {128, 0x36, 4, 12}, // turning to (+1,-2)
        {32, 0x37, 5, 10},  // the gate piece
        {32, 0x36, 7, 6},   // (+1,-2) after (+1,-2)
        {33, 0x36, 8, 4},   // the end after (+1,-2)
    };
    EXPECT_EQ(pieces, expected);
    EXPECT_EQ(g.Cell(2, 8) & 0x40, 0x40) << "cells passed are marked";

    // A closed ring ends when it meets its own marks: no endless walk.
    CTownGrid ring = Open(12, 20);
    const int loop[4][2] = {{2, 8}, {3, 10}, {4, 8}, {3, 6}};
    for (auto [r, c] : loop) ring.SetCell(r, c, 10);
    ring.points[1] = {2, 8};
    pieces.clear();
    // The walk sets 0x40 on the cells it passes. Back at (2, 8) it finds that mark and stops, so
    // four cells give four pieces.
    ring.PlanWallRing(1, pieces);
    EXPECT_EQ(pieces.size(), 4u);
    pieces.clear();
    ring.points[2] = {0, 0};
    ring.PlanWallRing(2, pieces);
    EXPECT_TRUE(pieces.empty()) << "an anchor off the wall plan lays nothing";
}

TEST(TownGrid, FloodHousesQuayAndMasks) {
    CTownGrid g = Draw({
        "......W.....",
        "..hh..W..p..",
        "..hh..W.pp..",
        "hhhhhhW..p..",
        "hhhh..W.....",
        "~~~~~q~~~~~~",
    });
    g.entry = {2, 0};
    g.viewPoint = {1, 1};

    // Cells checked for being reached are drawn without 0x80, so the bit can come from the flood
    // alone. The planned wall fills column 6 from row 0 to 4, and water and quay close row 5, so
    // there is no way round to (2, 7).
    g.FloodFromEntry();
    EXPECT_TRUE(g.Cell(2, 5) & 0x80) << "reached";
    EXPECT_FALSE(g.Cell(2, 7) & 0x80) << "behind the planned wall";
    EXPECT_FALSE(g.Cell(5, 0) & 0x80) << "water edge blocks";

    CTownGrid houses = Draw({
        "hhhhhhhhhh",
        "hhhhhhhhhh",
        "hhhhhhhhhh",
    });
    houses.entry = {1, 0};
    std::vector<std::pair<int, int>> told;
    // Of the 30 cells 16 are raised. The return value, the number of callbacks and CountHouses
    // have to agree on that, or whoever listens to the callback would drift from the grid.
    EXPECT_EQ(houses.UpgradeHouses([&](int r, int c) { told.emplace_back(r, c); }), 16);
    EXPECT_EQ(told.size(), 16u);
    EXPECT_EQ(told[0], (std::pair<int, int>{1, 0})) << "the entry cell counts first";
    uint16_t built = 0, count = 0;
    houses.CountHouses(built, count);
    EXPECT_EQ(count, 16);
    EXPECT_EQ(built, 30);

    uint8_t r, c, facing;
    g.FindQuay(r, c, facing);
    EXPECT_EQ(r, 5);
    EXPECT_EQ(c, 5);
    EXPECT_EQ(facing, 96);
    CTownGrid noQuay = Open(3, 4);
    noQuay.FindQuay(r, c, facing);
    // A row of 0xFF tells callers that there is no quay; the facing is then 0.
    EXPECT_EQ(r, 0xFF);
    EXPECT_EQ(facing, 0);

    r = 0;
    c = 0;
    CTownGrid lots = Draw({"...p..", "..pp..", "......", "......"});
    lots.entry = {0, 0};
    // The start and the entry are both (0, 0), and (1, 2) is one ring step away, one row and two
    // columns.
    ASSERT_TRUE(lots.FindHouseLot(r, c));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(c, 2);

    auto mask = g.ViewPointMask();
    EXPECT_EQ(g.changed, 0u);
    ASSERT_EQ(mask.size(), 72u);
    int marked = 0;
    for (uint8_t m : mask) marked += m;
    EXPECT_EQ(marked, 12);
    // The mask is indexed by column x 6 rows + row, so the view point (1, 1) is entry 7; in the
    // order of the cells it would be 13.
    EXPECT_EQ(mask[1 * 6 + 1], 1) << "column-major";
}

TEST(TownGrid, OrientedBuildingsChooseTheirSideAndOfferSites) {
    struct Case {
        const char* name;
        int occupiedRow, occupiedCol;
        int siteRow, siteCol; // where the first entry of the chosen side lands
    };
    const Case cases[] = {
        {"cell below occupied: first side", 11, 16, 7, 15},
        {"cell four to the left occupied: third side", 10, 12, 14, 14},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CTownGrid g = Open(24, 32);
        // One occupied cell near the building at (10, 16) decides which side's sites are offered.
        // The rest is free and unoccupied, so each case has a single candidate.
        g.SetCell(c.occupiedRow, c.occupiedCol, 0x80 | 11);
        g.PlaceOrientedBuilding(10, 16, 55);
        // Bit 0x01 offers a class 0 site. It lands three rows up and one column left for the first
        // side, four rows down and two left for the third.
        EXPECT_TRUE(g.Cell(c.siteRow, c.siteCol) & 0x01);
        for (uint8_t v : g.cells) EXPECT_EQ(v & 0x40, 0);
    }
    CTownGrid other = Open(8, 8);
    const auto before = other.cells;
    other.PlaceOrientedBuilding(4, 4, 54);
    EXPECT_EQ(other.cells, before) << "only kinds 55 and 56 are oriented";
}

TEST(TownGrid, GroundShareCountsFreeOccupiedCells) {
    CTownGrid g = Open(1, 6);
    EXPECT_EQ(g.GetGroundShare(), 100) << "nothing occupied";
    g.SetCell(0, 0, 0x80 | 0x20);
    g.SetCell(0, 1, 0x80 | 2);  // next cell is covered: counts in the total
    g.SetCell(0, 2, 11);
    g.SetCell(0, 3, 0x80 | 2);  // next cell free: not counted
    // Two cells make the total, (0, 0) and the street at (0, 1) beside covered ground, and one of
    // them is free: 1 of 2 is 50. The untouched grid has a total of zero and answers 100 without
    // dividing.
    EXPECT_EQ(g.GetGroundShare(), 50);
}
