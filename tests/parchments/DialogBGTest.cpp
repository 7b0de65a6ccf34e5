// The tiled paper background: tile maps of both styles, their resizing, the
// drawing of rollers, tiles and shadows, and settings that cannot draw.
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "parchments/DialogBG.h"
#include "world/Random.h"
#include "parchments/ParchmentKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

// Checks how CDialogBG builds its map of paper tiles and paints it, using a small texture sheet
// and settings that the fixture writes for each test. The sheet goes into the global resource
// table first and the static background settings of section DialogBG0 are read after it, so a test
// can start with BuildTileMap. The map tests read tile numbers back with GetTile and compare edges
// and inside with ranges, because those places have several variants. The drawing tests compare
// the pictures caught by a recording painter. Dialog supplies empty overrides for loading and
// clipping, which play no part here.
class Dialog : public CDialogBG {
public:
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    void ExcludeFromClip() override {}
};

constexpr int kTile = 16;
constexpr int kRollerWidth = 6;

// The background: four 6 x 40 roller pieces, then 35 tiles of 16 pixels.
std::vector<std::string> BackgroundFrames(int count) {
    // Each string is left, top, width and height in bg.tga. Pieces 0 to 3 stand at x 0, 6, 12 and
    // 18, and the tiles follow from x 24 in a row of their own at y 40. Piece 29, for example,
    // starts at 24 + 25 * 16 = 424, and piece 38 ends at 584, inside the sheet's 600 pixels.
    std::vector<std::string> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(i < 4 ? std::to_string(i * kRollerWidth) + " 0 " + std::to_string(kRollerWidth) + " 40"
                               : std::to_string(24 + (i - 4) * kTile) + " 40 16 16");
    return frames;
}

// The resource table, the script cache and the background settings are global, so SetUp brings all
// three to a known state. A test that loads another DialogBG section leaves it behind, and the
// next SetUp replaces it with section 0.
class DialogBGTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("bg.tga"), 600, 56, 0xFFE0C890);
        test::WriteTga(dir.File("shadow.tga"), 12, 12, 0x80000000);
        // Section 0 is complete, and each of the others is unusable in one way: section 1 has a
        // tile size of 0, section 2 names a texture with 38 pieces instead of 39, and section 3
        // names a texture that is not in the list.
        dir.Write("p.ini",
                  "[TEXLIST16000]\nCount = 5\nIDs = 16000 16001 16002 16003 16004\nFiles = p.ini\n" +
                      test::TexSection(16000, "bg.tga", BackgroundFrames(39)) +
                      test::TexSection(16001, "shadow.tga", {"0 0 8 12"}) +
                      test::TexSection(16002, "shadow.tga", {"0 0 12 5"}) +
                      test::TexSection(16003, "shadow.tga", {"2 2 10 9"}) +
                      test::TexSection(16004, "bg.tga", BackgroundFrames(38)) +
                      "[DialogBG0]\nTexID = 16000\nShadowRightTexID = 16001\nShadowBottomTexID = 16002\n"
                      "DrawingTexID = 16003\nAlphaPixels = 4\nTileSize = 16\n"
                      "[DialogBG1]\nTexID = 16000\nTileSize = 0\n"
                      "[DialogBG2]\nTexID = 16004\nTileSize = 16\n"
                      "[DialogBG3]\nTexID = 999\nTileSize = 16\n");
        ASSERT_TRUE(g_ResourceTable.LoadTexList("p.ini", 16000));
        CDialogBG::LoadBackground("p.ini", 0);
        ASSERT_TRUE(boxes.texts.empty());
        // A fixed seed makes the interface's random sequence the same on each run, so a check that
        // counts variants cannot pass one time and fail the next.
        InterfaceRand().Seed(7);
    }
    void TearDown() override {
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    test::TempDir dir{true};
    test::MessageBoxRecorder boxes;
    test::RecordingPainter painter;
};

// The range is half open: In(t, 14, 3) accepts 14, 15 and 16.
bool In(int tile, int first, int count) { return tile >= first && tile < first + count; }

// The tile numbers fit together without gaps. On plain paper the top row is corner 9, edges 10 to
// 12 and corner 13, and the bottom row is 20, 21 to 23 and 24. A scroll uses 4 to 8 and 25 to 29
// for the same places. The sides, 14 to 16 and 17 to 19, and the inside, 30 to 38, are shared by
// both styles.
TEST_F(DialogBGTest, EightByFiveMapsHaveTheirCornersEdgesAndInside) {
    struct Case {
        CDialogBG::Style style;
        int corners[4];  // top-left, top-right, bottom-left, bottom-right
        int topEdge, bottomEdge;
    };
    for (const Case& c : {Case{CDialogBG::kPlain, {9, 13, 20, 24}, 10, 21},
                          Case{CDialogBG::kScroll, {4, 8, 25, 29}, 5, 26}}) {
        SCOPED_TRACE(static_cast<int>(c.style));
        Dialog d;
        d.BuildTileMap(8 * kTile, 5 * kTile, c.style);
        ASSERT_EQ(d.GetTilesAcross(), 8);
        ASSERT_EQ(d.GetTilesDown(), 5);
        EXPECT_EQ(d.GetTile(0, 0), c.corners[0]);
        EXPECT_EQ(d.GetTile(7, 0), c.corners[1]);
        EXPECT_EQ(d.GetTile(0, 4), c.corners[2]);
        EXPECT_EQ(d.GetTile(7, 4), c.corners[3]);
        for (int col = 1; col < 7; ++col) {
            EXPECT_TRUE(In(d.GetTile(col, 0), c.topEdge, 3)) << col;
            EXPECT_TRUE(In(d.GetTile(col, 4), c.bottomEdge, 3)) << col;
        }
        // One flag for each inner variant, indexed by the tile number less 30. The range assertion
        // comes before the write, so a wrong number ends the test instead of writing outside the
        // vector.
        std::vector<bool> insideSeen(9);
        for (int row = 1; row < 4; ++row) {
            EXPECT_TRUE(In(d.GetTile(0, row), 14, 3)) << row;
            EXPECT_TRUE(In(d.GetTile(7, row), 17, 3)) << row;
            for (int col = 1; col < 7; ++col) {
                ASSERT_TRUE(In(d.GetTile(col, row), 30, 9)) << col << "," << row;
                insideSeen[static_cast<size_t>(d.GetTile(col, row) - 30)] = true;
            }
        }
        // Eighteen inner tiles show several of the nine variants.
        EXPECT_GE(std::count(insideSeen.begin(), insideSeen.end(), true), 4);
    }
}

TEST_F(DialogBGTest, SizesAreCutToWholeTilesAndNarrowMapsHaveOnlySides) {
    Dialog d;
    // The sizes are 143 by 81 pixels, which hold 8 and 5 whole tiles, and the remaining 15 and 1
    // pixels are dropped.
    d.BuildTileMap(8 * kTile + 15, 5 * kTile + 1, CDialogBG::kPlain);
    EXPECT_EQ(d.GetTilesAcross(), 8);
    EXPECT_EQ(d.GetTilesDown(), 5);
    // Without this the next call would be a resize in the same style, which carries rows over from
    // the existing map. Freeing first makes the two-column map a fresh one.
    d.FreeTileMap();

    // With two columns, column 0 is the left side and column 1 the right, so no place is left for
    // edge or inner tiles.
    d.BuildTileMap(2 * kTile, 5 * kTile, CDialogBG::kPlain);
    ASSERT_EQ(d.GetTilesAcross(), 2);
    EXPECT_EQ(d.GetTile(0, 0), 9);
    EXPECT_EQ(d.GetTile(1, 0), 13);
    EXPECT_EQ(d.GetTile(0, 4), 20);
    EXPECT_EQ(d.GetTile(1, 4), 24);
    for (int row = 1; row < 4; ++row) {
        EXPECT_TRUE(In(d.GetTile(0, row), 14, 3));
        EXPECT_TRUE(In(d.GetTile(1, row), 17, 3));
    }
}

TEST_F(DialogBGTest, ASameStyleResizeKeepsTheTopRowsAndTheLastRow) {
    Dialog d;
    d.BuildTileMap(6 * kTile, 5 * kTile, CDialogBG::kScroll);
    // Reads the map as it is at the time of the call, so the same lambda serves before and after
    // each resize. The vectors kept in before are copies and outlive the old map.
    auto row = [&d](int r) {
        std::vector<int> tiles;
        for (int c = 0; c < d.GetTilesAcross(); ++c) tiles.push_back(d.GetTile(c, r));
        return tiles;
    };
    const std::vector<std::vector<int>> before = {row(0), row(1), row(2), row(3), row(4)};

    d.BuildTileMap(6 * kTile, 8 * kTile, CDialogBG::kScroll);  // grows
    ASSERT_EQ(d.GetTilesDown(), 8);
    for (int r = 0; r < 4; ++r) EXPECT_EQ(row(r), before[static_cast<size_t>(r)]) << r;
    EXPECT_EQ(row(7), before[4]);
    // Old row 4, the bottom edge, has moved to row 7. Rows 4 to 6 are new and must be middle rows,
    // or a bottom edge would be left in the middle of the paper.
    for (int r = 4; r < 7; ++r) {
        EXPECT_TRUE(In(d.GetTile(0, r), 14, 3));
        EXPECT_TRUE(In(d.GetTile(3, r), 30, 9));
    }

    // The map now has eight rows and keeps three: the top two and the last, which is still the
    // bottom row of the first map.
    d.ResizeTileMap(6 * kTile, 3 * kTile);  // shrinks
    ASSERT_EQ(d.GetTilesDown(), 3);
    EXPECT_EQ(row(0), before[0]);
    EXPECT_EQ(row(1), before[1]);
    EXPECT_EQ(row(2), before[4]);

    // Another style starts over: the old map's look is gone.
    d.BuildTileMap(6 * kTile, 3 * kTile, CDialogBG::kPlain);
    EXPECT_EQ(d.GetStyle(), CDialogBG::kPlain);
    EXPECT_EQ(d.GetTile(0, 0), 9);
    EXPECT_EQ(d.GetTile(5, 2), 24);
}

TEST_F(DialogBGTest, MapsUnderTwoTilesStayInsideThemselves) {
    // Sizes of no or one tile a side: every cell holds a tile of the set and
    // nothing is written beyond the map (the address sanitizer watches).
    const std::vector<std::pair<int, int>> sizes = {{0, 5 * kTile}, {5 * kTile, 0}, {kTile, kTile},
                                                    {kTile, 4 * kTile}, {4 * kTile, kTile}, {-40, -40}};
    for (auto [w, h] : sizes) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Dialog d;
        d.BuildTileMap(w, h, CDialogBG::kPlain);
        EXPECT_TRUE(d.HasTileMap());
        // The bound is 9 because that is the lowest tile of the plain style. It also catches -1,
        // which GetTile gives when there is no map. With a count of zero the loops do not run, and
        // the test is then that building and freeing work.
        for (int r = 0; r < d.GetTilesDown(); ++r)
            for (int c = 0; c < d.GetTilesAcross(); ++c) EXPECT_GE(d.GetTile(c, r), 9);
        // The second build has the same style, so it resizes the tiny map. This covers the step
        // from a map without separate first and last rows to a larger one: 16 by 16 pixels becomes
        // 64 by 64, or four by four tiles.
        d.BuildTileMap(w + 3 * kTile, h + 3 * kTile, CDialogBG::kPlain);
        for (int r = 0; r < d.GetTilesDown(); ++r)
            for (int c = 0; c < d.GetTilesAcross(); ++c) EXPECT_GE(d.GetTile(c, r), 9);
    }
}

TEST_F(DialogBGTest, ClosingFreesTheMapButKeepsItsCounts) {
    Dialog d;
    d.BuildTileMap(4 * kTile, 3 * kTile, CDialogBG::kPlain);
    d.Open();
    d.Close();
    EXPECT_FALSE(d.HasTileMap());
    EXPECT_FALSE(d.IsOpen());
    EXPECT_EQ(d.GetTilesAcross(), 4);
    // The counts outlive the map, so they do not prove that tiles exist. GetTile must notice the
    // freed map itself and answer -1.
    EXPECT_EQ(d.GetTile(0, 0), -1);
}

TEST_F(DialogBGTest, ScrollTilesStandBetweenRollersAtTheFourCorners) {
    Dialog d;
    d.BuildTileMap(3 * kTile, 2 * kTile, CDialogBG::kScroll);
    // The size is set apart from the tile map. Its height of 50 places the lower rollers at 200 +
    // 50 - 40 = 210, although the two tile rows cover just 32 pixels.
    d.SetSize(3 * kTile + 2 * kRollerWidth, 50, 0);
    d.DrawBackground(Point3{100, 200, 0});
    // The four rollers come first in the recording and the 3 by 2 tiles after them, and the
    // indices below rely on that order.
    ASSERT_EQ(painter.pictures.size(), 4u + 6u);
    const int right = 100 + 3 * kTile + 2 * kRollerWidth - kRollerWidth;
    const std::vector<std::pair<int, int>> rollers = {{100, 200}, {right, 200}, {100, 210}, {right, 210}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(std::make_pair(painter.pictures[i].dx, painter.pictures[i].dy), rollers[i]) << i;
        EXPECT_EQ(painter.pictures[i].sx, static_cast<int>(i) * kRollerWidth);
        EXPECT_EQ(painter.pictures[i].h, 40);
    }
    // Tile (2, 1) is the bottom-right corner, 29, drawn whole from its place.
    const test::PaintedPicture& last = painter.pictures.back();
    EXPECT_EQ(last.dx, 100 + kRollerWidth + 2 * kTile);
    EXPECT_EQ(last.dy, 200 + kTile);
    EXPECT_EQ(last.sx, 24 + (29 - 4) * kTile);
    EXPECT_EQ(last.w, kTile);
    EXPECT_EQ(last.colour, kOpaqueWhite);

    painter.Clear();
    // The right shadow is 8 wide, so it starts at 110 - 8 = 102, and the bottom one is 5 high, so
    // it starts at 90 - 5 = 85. The decoration's sub-image begins at 2, 2, yet it is drawn from 0,
    // with just its size of 10 by 9 taken over.
    d.DrawShadows(Rect{10, 20, 110, 90});
    ASSERT_EQ(painter.pictures.size(), 3u);
    // Decoration at the top-left, the shadows inside the right and bottom
    // edges, each from its texture's origin at its first sub-image's size.
    EXPECT_EQ(std::make_tuple(painter.pictures[0].dx, painter.pictures[0].dy, painter.pictures[0].w), std::make_tuple(10, 20, 10));
    EXPECT_EQ(std::make_tuple(painter.pictures[1].dx, painter.pictures[1].dy, painter.pictures[1].h), std::make_tuple(102, 20, 12));
    EXPECT_EQ(std::make_tuple(painter.pictures[2].dx, painter.pictures[2].dy, painter.pictures[2].w), std::make_tuple(10, 85, 12));
    EXPECT_EQ(painter.pictures[0].sx, 0);
}

TEST_F(DialogBGTest, SettingsThatCannotDrawAreReportedAndDrawNothing) {
    struct Case {
        int section;
        const char* says;
    };
    for (const Case& c : {Case{1, "TileSize"}, Case{2, "38 of its 39"}, Case{3, "0 of its 39"}}) {
        SCOPED_TRACE(c.section);
        // One recorder serves all three sections, so it is emptied to let the count of one message
        // hold for this section alone.
        boxes.texts.clear();
        CDialogBG::LoadBackground("p.ini", c.section);
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("DialogBG" + std::to_string(c.section)), std::string::npos) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(c.says), std::string::npos) << boxes.texts[0];
        // Section 0 was usable after SetUp, so a failed load must withdraw that state and not
        // leave the earlier background in force.
        EXPECT_FALSE(CDialogBG::IsBackgroundUsable());

        // The dialog still opens, draws and closes; it only has no paper.
        Dialog d;
        d.BuildTileMap(8 * kTile, 5 * kTile, CDialogBG::kScroll);
        d.SetSize(8 * kTile, 5 * kTile, 0);
        d.Open();
        painter.Clear();
        d.DrawBackground(Point3{0, 0, 0});
        EXPECT_TRUE(painter.pictures.empty());
        d.Close();
        EXPECT_FALSE(CParchmentBase::IsAnyOpen());
    }
}

} // namespace
} // namespace velmora
