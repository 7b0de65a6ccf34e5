// The town view's map layers and place files: footprints and their strips,
// the covers above tall strips, clearing and removing objects, the sea and
// empty maps, and loading a place's town, spawn and path files.
#include "townview/LightningView.h"

#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "townview/ObjectKit.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The same numbers as TileSize in the ini text below. The tests give strip heights as multiples of
// kTileH, so the cover counts they expect hold only while the two agree.
constexpr int kTileW = 34, kTileH = 21;

// The path and format entries fix the names the place tests must write: town files as
// maps/<number>.map, spawn files with .spw and path files with .nod.
const char* kIsoIni = "[LIGHTNINGVIEW0]\n"
                      "TilePath = ./iso/objects/\nTileFormat = obj\nShaderFormat = tga\n"
                      "CreaturePath = ./iso/creatures/\nCreatureFormat = lcr\nSpawnFormat = spw\n"
                      "NodesFormat = nod\nTownFormat = map\nTownPath = maps\nSampleTile = none.png\n"
                      "SeaBattleShaderCnt = 2\nFogTexCnt = 1\nDownVector = 17 11 0\nTileSize = 34 21 0\n"
                      "ScrollDelay = 40\nVolDist = 600\nGebaeudeKanalLockTime = 2000\n"
                      "PanDist = 600\nGebaeudeTypLockTime = 2000\n";

// Gives each test a view of its own at 640 x 480, with settings loaded but no map and an empty
// object table. A test fills the table with Templates() and then allocates layers or loads a
// place.
class MapLayersTest : public ::testing::Test {
protected:
    // The ini has to be on disk before LoadSettings opens it by its bare name. The script cache is
    // emptied first because each test writes its own iso.ini under that one name.
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        g_ScriptCache.Clear();
        dir.Write("iso.ini", kIsoIni);
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetSize(640, 480, 0);
    }
    void TearDown() override {
        // Reset here rather than leaving it to the destructor: `destroyed` is declared after
        // `view` and so ends first, while the objects still hold its address.
        view.Reset();
        g_ScriptCache.Clear();
    }

    // An object of the table: footprint left x right, every strip `height` high.
    test::TestObject* Add(uint16_t index, uint8_t type, uint8_t left, uint8_t right, int height) {
        // The table gets the new object and the caller keeps only a plain pointer, which is dead
        // once the object's footprint is removed. A footprint has one strip per front-edge tile,
        // and the anchor tile belongs to both edges, hence left + right - 1: 3 x 2 gives 4 strips.
        // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
        auto* obj = new test::TestObject(&destroyed, type);
        obj->data.index = index;
        obj->data.footprintLeft = left;
        obj->data.footprintRight = right;
        obj->data.strips.assign(size_t(left + right - 1), SpriteFrame{0, 0, 16, uint16_t(height)});
        EXPECT_TRUE(view.GetObjects().Put(obj, index));
        return obj;
    }
    // Ground 1, water 2 (templates), a 3 x 2 house 5 put after them.
    void Templates() {
        Add(1, 40, 1, 1, kTileH);
        Add(2, 14, 1, 1, kTileH);
        // Finalize draws the line between templates and placed objects. What is put before it
        // stays in the table when its footprint is removed; what a test adds later is destroyed
        // with its footprint and counted in `destroyed`.
        view.GetObjects().Finalize();
    }
    // Reads through the pointer without a check, so the layers must be allocated and the tile must
    // lie on the map.
    uint32_t Cell(int layer, int32_t col, int32_t row) { return *view.CellAt(layer, col, row); }
    // Works on a copy, since StepTile moves the tile it is given; the caller's anchor stays put.
    IsoTile Step(IsoTile t, uint8_t dir, int n) {
        for (int i = 0; i < n; ++i) view.StepTile(t, dir);
        return t;
    }

    test::TempDir dir{true};
    CLightningView view;
    // Add hands this counter to its objects, so a test can tell an object that was destroyed from
    // one that only lost its cells.
    int destroyed = 0;
};

// Strips are numbered along the front from the far end of the left edge, through the anchor, to
// the far end of the right edge. For 3 x 2 the left edge holds 0, 1 and 2, with the anchor at left
// - 1 = 2, and the right edge adds 3. The two cells behind them have no strip and are marked
// kPartCovered.
TEST_F(MapLayersTest, AFootprintDrawsItsStripsAlongTheFrontEdges) {
    Templates();
    ASSERT_TRUE(view.AllocateLayers(40, 60));
    Add(5, 3, 3, 2, kTileH);
    view.PutObject(10, 20, 5);
    const IsoTile anchor{10, 20}, right = Step(anchor, kDirUpRight, 1);
    const std::pair<IsoTile, uint8_t> cells[] = {
        {anchor, 2},
        {Step(anchor, kDirUpLeft, 1), 1},
        {Step(anchor, kDirUpLeft, 2), 0},
        {right, 3},
        {Step(right, kDirUpLeft, 1), kPartCovered},
        {Step(right, kDirUpLeft, 2), kPartCovered},
    };
    int marked = 0;
    for (const auto& [tile, part] : cells) {
        SCOPED_TRACE(testing::Message() << tile.col << "," << tile.row);
        EXPECT_EQ(CellIndex(Cell(kLayerObjects, tile.col, tile.row)), 5);
        EXPECT_EQ(CellPart(Cell(kLayerObjects, tile.col, tile.row)), part);
    }
    // Counting over the whole map shows that nothing was written outside the 3 x 2 = 6 cells
    // checked above.
    for (int32_t r = 0; r < 60; ++r)
        for (int32_t c = 0; c < 40; ++c) marked += CellIndex(Cell(kLayerObjects, c, r)) != 0;
    EXPECT_EQ(marked, 6);
    IsoTile found;
    // Asked from the covered cell farthest from the anchor, which holds no strip number to count
    // back from.
    ASSERT_TRUE(view.GetAnchorTile(uint32_t(cells[5].first.col), uint32_t(cells[5].first.row), kLayerObjects, found));
    EXPECT_EQ(found, anchor);
}

TEST_F(MapLayersTest, TallStripsRaiseCoversAndTheirRemovalRestoresThem) {
    Templates();
    ASSERT_TRUE(view.AllocateLayers(20, 40));
    // A strip 3.5 tiles high over one 1.5 tiles high four rows above it.
    Add(5, 3, 1, 1, kTileH * 7 / 2);
    Add(6, 3, 1, 1, kTileH * 3 / 2);
    // 21 * 7 / 2 is 73 pixels, three whole tiles, so the strip at row 20 covers three cells above
    // its own. One tile up the screen is two rows, which makes them rows 18, 16 and 14 with covers
    // 1, 2 and 3: a cover says how many tiles further down the strip stands.
    view.SetObjectAt(10, 20, 5, kLayerObjects, true);
    // Reads the covers of column 10 from row 10 down to row 20, every second row, so the last
    // entry is the tall strip's own cell.
    auto covers = [&] {
        std::vector<int> c;
        for (int32_t row = 10; row <= 20; row += 2) c.push_back(CellCover(Cell(kLayerObjects, 10, row)));
        return c;
    };
    EXPECT_EQ(covers(), (std::vector<int>{0, 0, 3, 2, 1, 0}));
    // At 31 pixels this strip covers one tile, row 14, where it would write 1. The 3 already there
    // is larger and stays, and row 16 keeps its own cover of 2 although an object now stands on
    // it.
    view.SetObjectAt(10, 16, 6, kLayerObjects, true);
    EXPECT_EQ(covers(), (std::vector<int>{0, 0, 3, 2, 1, 0}));
    // Clearing the tall strip's covers alone would leave row 14 at 0. The expected 1 comes from
    // the strip still standing at row 16, so a removal has to look for other strips below the
    // cells it clears.
    view.RemoveObject(10, 20, 5, kLayerObjects, 0);
    // The lower strip's cover went; the one left standing raises its own again.
    EXPECT_EQ(covers(), (std::vector<int>{0, 0, 1, 0, 0, 0}));
    EXPECT_EQ(Cell(kLayerObjects, 10, 20), 0u);
    EXPECT_EQ(destroyed, 1);
    view.RemoveObject(10, 16, 6, kLayerObjects, 0);
    EXPECT_EQ(covers(), (std::vector<int>(6, 0)));
    // Near the top of the map the covers stop at row 0.
    Add(7, 3, 1, 1, kTileH * 7 / 2);
    // Three covers are due, at rows 1, -1 and -3, but only row 1 exists. The removal below has to
    // stop at the same edge.
    view.SetObjectAt(3, 3, 7, kLayerObjects, true);
    EXPECT_EQ(CellCover(Cell(kLayerObjects, 3, 1)), 1);
    view.RemoveObject(3, 3, 7, kLayerObjects, 0);
    EXPECT_EQ(CellCover(Cell(kLayerObjects, 3, 1)), 0);
}

TEST_F(MapLayersTest, RemovingATemplatesFootprintKeepsTheTemplate) {
    Templates();
    ASSERT_TRUE(view.AllocateLayers(20, 40));
    view.SetObjectAt(4, 4, 2, kLayerGround, true);
    // The last argument is the index left behind in the cell: ground 1 replaces the water here,
    // while the object layer's removals pass 0 to leave the cell empty.
    view.RemoveObject(4, 4, 2, kLayerGround, 1);
    EXPECT_EQ(Cell(kLayerGround, 4, 4), MakeCell(1, 0, 0));
    EXPECT_NE(view.GetObjects().Get(2), nullptr);
    EXPECT_EQ(destroyed, 0);
}

TEST_F(MapLayersTest, PuttingAnObjectClearsEveryObjectItsFootprintReaches) {
    Templates();
    ASSERT_TRUE(view.AllocateLayers(40, 60));
    Add(5, 3, 3, 2, kTileH);
    view.PutObject(10, 20, 5);
    // A one-tile object on an inner cell of the house takes the whole house away.
    const IsoTile inner = Step(Step({10, 20}, kDirUpRight, 1), kDirUpLeft, 2);
    Add(6, 3, 1, 1, kTileH);
    // Touching one covered cell must lead back to the house's anchor and clear its whole
    // footprint; otherwise five cells would go on naming an object no longer in the table.
    view.PutObject(uint32_t(inner.col), uint32_t(inner.row), 6);
    // Six cells are cleared, but the house is destroyed once.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(view.GetObjects().Get(5), nullptr);
    int marked = 0;
    for (int32_t r = 0; r < 60; ++r)
        for (int32_t c = 0; c < 40; ++c) marked += CellIndex(Cell(kLayerObjects, c, r)) != 0;
    EXPECT_EQ(marked, 1);
    EXPECT_EQ(Cell(kLayerObjects, inner.col, inner.row), MakeCell(6, 0, 0));
    // A footprint reaching over the map's edge writes only the cells on it.
    Add(7, 3, 3, 3, kTileH);
    // The anchor at column 0 leaves part of the 3 x 3 footprint off the left side of the map; the
    // anchor's own cell must still be written.
    view.PutObject(0, 1, 7);
    EXPECT_EQ(CellIndex(Cell(kLayerObjects, 0, 1)), 7);
}

TEST_F(MapLayersTest, SeaAndEmptyMapsAndLeavingThem) {
    Templates();
    view.CreateSeaMap(8, 6);
    EXPECT_EQ(view.GetTown(), 255);
    EXPECT_EQ(view.GetMapWidth(), 8);
    for (int32_t r = 0; r < 6; ++r)
        for (int32_t c = 0; c < 8; ++c) EXPECT_EQ(Cell(kLayerGround, c, r), 2u);
    // UnloadTown returns the place it leaves, 255 for the sea, and a second call with nothing
    // loaded returns -1.
    EXPECT_EQ(view.UnloadTown(), 255);
    EXPECT_EQ(view.GetTown(), -1);
    EXPECT_FALSE(view.HasMap());
    EXPECT_EQ(view.UnloadTown(), -1);
    view.SetPlace(3);
    // Unlike the sea map, an empty map keeps the place set before it, and its ground is index 1
    // instead of 2.
    view.CreateEmptyMap(5, 4);
    EXPECT_EQ(view.GetTown(), 3);
    EXPECT_EQ(Cell(kLayerGround, 4, 3), 1u);
}

// --- Place files ---------------------------------------------------------------

class PlaceFilesTest : public MapLayersTest {
protected:
    void SetUp() override {
        MapLayersTest::SetUp();
        Templates();
        // Layout 70 is chosen for its harbour number: 70 + 128 = 198 lies above the 192 limit for
        // grid offsets, while 5 + 128 = 133 lies below it.
        for (uint8_t layout : {5, 70}) world.AppendTown(0, layout, names);
        view.SetWorld(&world);
    }
    // Binary mode keeps the bytes untranslated, and the temporary stream closes at the end of the
    // statement, so the file is complete before a test loads it.
    void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::filesystem::create_directories(dir.Path() / "maps");
        std::ofstream(dir.File("maps/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // A town file with plain ground and one object at tile (3, 0), so the width must be at least
    // 4. The grid offset is filled in even when `offset` is false; a loaded 0, 0 then shows that
    // it was not stored.
    static TownMapData Map(uint32_t w, uint32_t h, bool offset) {
        TownMapData m;
        m.width = w;
        m.height = h;
        m.ground.assign(size_t(w) * h, 1);
        m.objects.assign(size_t(w) * h, 0);
        m.objects[3] = MakeCell(2, 0, 0);
        m.startCol = int32_t(w / 2);
        m.startRow = int32_t(h / 2);
        m.hasGridOffset = offset;
        m.gridCol = 7;
        m.gridRow = 9;
        return m;
    }

    CWorld world;
    CNameLists names;
};

TEST_F(PlaceFilesTest, FileNumbersOfPlaces) {
    // A town's number is its layout, and 128 + town gives that layout + 128: 129 is town 1, so 70
    // + 128 = 198. 251, 254 and 255 keep their own numbers, and -1 gives the sea's 255. 250 would
    // be town 122, which this world lacks, and gives 254.
    const std::pair<int32_t, uint32_t> cases[] = {{0, 5},     {1, 70},    {128, 133}, {129, 198},
                                                  {255, 255}, {254, 254}, {251, 251}, {250, 254}, {-1, 255}};
    for (const auto& [place, number] : cases) EXPECT_EQ(view.GetTownMapNumber(place), number) << place;
}

TEST_F(PlaceFilesTest, TheGridOffsetIsReadOnlyWhereStoredAndNeverAbove192) {
    struct Case {
        int32_t place;
        uint32_t file;
        bool offset;
        int32_t gridCol, gridRow;
    };
    const Case cases[] = {
        {0, 5, false, 0, 0}, {0, 5, true, 7, 9}, {128, 133, true, 7, 9}, {129, 198, true, 0, 0}, {252, 252, true, 0, 0},
    };
    // One view loads the places in turn, so a zero expected after a 7, 9 also shows that the
    // previous place's offset does not linger.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        WriteFile(std::to_string(c.file) + ".map", WriteTownFile(Map(30, 40, c.offset)));
        view.SetPlace(c.place);
        EXPECT_TRUE(view.LoadTown());
        EXPECT_EQ(view.GetTown(), c.place);
        EXPECT_EQ(view.GetMapWidth(), 30);
        EXPECT_EQ(Cell(kLayerObjects, 3, 0), MakeCell(2, 0, 0));
        EXPECT_EQ(Cell(kLayerCreatures, 3, 0), 0u);
        EXPECT_EQ(view.GetGridOriginX(), c.gridCol);
        EXPECT_EQ(view.GetGridOriginY(), c.gridRow);
    }
    // The battles ask for the harbour cut by the town's number: the same rule.
    int32_t col = -1, row = -1;
    view.ReadTownFileHeader(5, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(7, 9));
    view.ReadTownFileHeader(70, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(0, 0));
    // No file was written for 6 or its harbour 134; both values must still be set to 0 and not
    // keep what the caller passed in.
    view.ReadTownFileHeader(6, col, row);
    EXPECT_EQ(std::pair(col, row), std::pair(0, 0));
}

TEST_F(PlaceFilesTest, AMissingOrDamagedTownFileShowsAnEmptyMap) {
    test::MessageBoxRecorder boxes;
    view.SetPlace(0);
    view.LoadTown();
    // A missing file is accepted without a message, while the file cut one byte short below brings
    // up one that names it. Both end in the same 63 wide empty map.
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(view.GetMapWidth(), 63);
    EXPECT_EQ(view.GetTown(), 0);
    std::vector<uint8_t> bytes = WriteTownFile(Map(30, 40, false));
    bytes.pop_back();
    WriteFile("5.map", bytes);
    view.LoadTown();
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("maps/5.map"), std::string::npos);
    EXPECT_EQ(view.GetMapWidth(), 63);
    EXPECT_EQ(Cell(kLayerGround, 0, 0), 1u);
}

TEST_F(PlaceFilesTest, SpawnPointsAndPathsComeWithThePlaceAndGoWithIt) {
    WriteFile("5.map", WriteTownFile(Map(30, 40, true)));
    SpawnLists spawn;
    spawn[1] = {{3, 4}, {5, 6}};
    WriteFile("5.spw", WriteSpawnFile(spawn));
    PathLists paths;
    paths[0] = {{{1, 1}, {2, 2}}};
    paths[4] = {{{1, 1}}, {{2, 2}}, {{3, 3}}};
    WriteFile("5.nod", WritePathFile(paths));
    view.SetPlace(0);
    view.LoadTown();
    EXPECT_EQ(view.GetSpawnPoints(), spawn);
    EXPECT_EQ(view.GetPaths(), paths);
    // Four paths are stored but three flags come back, as many as list 4 holds: the flags do not
    // count the paths of all lists together.
    EXPECT_EQ(view.GetPathFree(), (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(view.UnloadTown(), 0);
    EXPECT_EQ(view.GetSpawnPoints(), SpawnLists{});
    EXPECT_EQ(view.GetPaths(), PathLists{});
    EXPECT_TRUE(view.GetPathFree().empty());
    // A damaged path file is refused whole; the map still loads.
    test::MessageBoxRecorder boxes;
    // Growing list 0's path from two points to eight is what gets the file refused. List 4 is
    // unchanged and is dropped with it.
    paths[0][0].resize(8);
    WriteFile("5.nod", WritePathFile(paths));
    view.SetPlace(0);
    view.LoadTown();
    EXPECT_EQ(boxes.texts.size(), 1u);
    EXPECT_EQ(view.GetMapWidth(), 30);
    EXPECT_EQ(view.GetPaths(), PathLists{});
}

TEST_F(PlaceFilesTest, WinterLevelsPickTheRichestGroundVariantThereIs) {
    WriteFile("5.map", WriteTownFile(Map(30, 40, true)));
    view.SetPlace(0);
    view.LoadTown();
    // Each picture is told apart by its width.
    const std::map<std::string, int> widths = {{"5.tga", 4}, {"5_Winter_1.tga", 5}, {"5_Winter_4.tga", 8}};
    struct Case {
        int32_t level;
        const char* write; // written before the level is set
        int loadedWidth;
    };
    // The pictures pile up from case to case, so the order matters. Levels 2 to 5 ask for variant
    // level - 1 and fall back to lower ones: level 4 finds neither 3 nor 2 and takes 1, level 5
    // takes 4 once it is written, and level 2 takes 1 although 4 exists. Levels 1 and 6 use the
    // plain picture.
    const Case cases[] = {
        {5, "5.tga", 4}, {4, "5_Winter_1.tga", 5}, {5, "5_Winter_4.tga", 8}, {6, nullptr, 4}, {2, nullptr, 5}, {1, nullptr, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        if (c.write) test::WritePicture(dir.File(std::string("maps/") + c.write), widths.at(c.write), 4, 0xFF102030);
        view.SetWinterLevel(c.level);
        EXPECT_EQ(view.GetWinterLevel(), c.level);
        RdxTextureInfo info{};
        ASSERT_TRUE(rdx_GetTextureInfo(view.GetGroundTexture(), &info));
        EXPECT_EQ(info.width, c.loadedWidth);
    }
    // With the weather off, a requested level of 4 is held at 0.
    view.SetWeatherEnabled(false);
    view.SetWinterLevel(4);
    EXPECT_EQ(view.GetWinterLevel(), 0);
}

} // namespace
} // namespace velmora
