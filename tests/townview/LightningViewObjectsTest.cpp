// Objects the simulation puts on the town view: placing on a grid cell with
// its owners, the lookup of a loaded object by type and key, removing a
// building, passability for walkers, and the town grid's footprints landing
// on the view's tiles.
#include "townview/LightningView.h"

#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectKit.h"
#include "world/TownGrid.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace velmora {
namespace {

constexpr int kTileH = 21;

const char* kIsoIni = "[LIGHTNINGVIEW0]\n"
                      "TilePath = ./iso/objects/\nTileFormat = obj\nShaderFormat = tga\n"
                      "CreaturePath = ./iso/creatures/\nCreatureFormat = lcr\nSpawnFormat = spw\n"
                      "NodesFormat = nod\nTownFormat = map\nTownPath = maps\nSampleTile = none.png\n"
                      "SeaBattleShaderCnt = 2\nFogTexCnt = 1\nDownVector = 17 11 0\nTileSize = 34 21 0\n"
                      "ScrollDelay = 40\nVolDist = 600\nGebaeudeKanalLockTime = 2000\n"
                      "PanDist = 600\nGebaeudeTypLockTime = 2000\n";

// A building whose construction state a test sets.
class SiteObject : public test::TestObject {
public:
    using TestObject::TestObject;
    int GetBuildStatus() override { return status; }
    int status = 0;
};

// Scenery whose header values (the key) a test gives, as its file would.
template <class T>
T* Keyed(uint8_t type, std::vector<int32_t> values, uint8_t left = 1, uint8_t right = 1) {
    auto* obj = new T();
    ByteWriter w;
    w.I32(int32_t(values.size()));
    for (int32_t v : values) w.I32(v);
    const std::vector<uint8_t> bytes = w.Take();
    ByteReader r(bytes.data(), bytes.size());
    CStdObjData& d = *obj->GetData();
    EXPECT_TRUE(obj->ReadHeaderExtra(r, d));
    d.type = type;
    d.footprintLeft = left;
    d.footprintRight = right;
    d.strips.assign(size_t(left + right - 1), SpriteFrame{0, 0, 16, kTileH});
    return obj;
}

class ViewObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        g_ScriptCache.Clear();
        dir.Write("iso.ini", kIsoIni);
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetSize(640, 480, 0);
    }
    void TearDown() override {
        view.Reset();
        g_ScriptCache.Clear();
    }
    template <class T = test::TestObject>
    T* Add(uint16_t index, uint8_t type, uint8_t left = 1, uint8_t right = 1) {
        auto* obj = new T(nullptr, type);
        Shape(obj->data, index, left, right);
        EXPECT_TRUE(view.GetObjects().Put(obj, index));
        return obj;
    }
    static void Shape(CStdObjData& d, uint16_t index, uint8_t left, uint8_t right) {
        d.index = index;
        d.footprintLeft = left;
        d.footprintRight = right;
        d.strips.assign(size_t(left + right - 1), SpriteFrame{0, 0, 16, kTileH});
    }
    // The tiles of a layer that name an object, and the owner bytes set.
    std::set<std::pair<int, int>> Covered(uint16_t index) {
        std::set<std::pair<int, int>> out;
        for (int32_t r = 0; r < view.GetMapHeight(); ++r)
            for (int32_t c = 0; c < view.GetMapWidth(); ++c)
                if (CellIndex(*view.CellAt(kLayerObjects, c, r)) == index) out.insert({c, r});
        return out;
    }
    std::set<std::pair<int, int>> Owned(uint8_t owner) {
        std::set<std::pair<int, int>> out;
        for (int32_t r = 0; r < view.GetMapHeight(); ++r)
            for (int32_t c = 0; c < view.GetMapWidth(); ++c)
                if (CellCover(*view.CellAt(kLayerCreatures, c, r)) == owner) out.insert({c, r});
        return out;
    }

    test::TempDir dir{true};
    CLightningView view;
};

TEST_F(ViewObjectsTest, PlacingKeepsToTheMapAndOwnsTheFootprint) {
    Add(1, 40);
    // A plain piece of scenery: the view draws its loaded object, 3 x 2.
    Add(2, 12, 3, 2);
    view.GetObjects().Finalize();
    ASSERT_TRUE(view.AllocateLayers(30, 40));
    struct Case {
        int32_t gridCol, gridRow, type;
        bool placed;
    } cases[] = {
        {10, 20, 12, true},
        {-1, 20, 12, false},   // a wrapped column
        {10, -1, 12, false},
        {30, 20, 12, false},   // one past the map
        {10, 40, 12, false},
        {10, 20, 13, false},   // nothing loaded of the type
        {10, 20, 106, false},  // no such type
        {10, 20, -5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.gridCol << "," << c.gridRow << " type " << c.type);
        EXPECT_EQ(view.PlaceObject(c.gridCol, c.gridRow, c.type, 0, 7), c.placed);
    }
    const std::set<std::pair<int, int>> covered = Covered(2);
    EXPECT_EQ(covered.size(), 6u);
    EXPECT_EQ(Owned(7), covered);
    // Without a map nothing can be placed.
    view.UnloadTown();
    EXPECT_FALSE(view.PlaceObject(1, 1, 12, 0, 7));
}

TEST_F(ViewObjectsTest, StreetsWidenThePendingBoxEvenWhereNothingIsLoaded) {
    Add(1, 40);
    view.GetObjects().Finalize();
    ASSERT_TRUE(view.AllocateLayers(30, 40));
    view.PlaceObject(12, 5, 23, 0, 255);
    view.PlaceObject(4, 9, 23, 0, 255);
    EXPECT_EQ(view.GetPendingStreetMin()[0], 4u);
    EXPECT_EQ(view.GetPendingStreetMin()[1], 5u);
    EXPECT_EQ(view.GetPendingStreetMax()[0], 12);
    EXPECT_EQ(view.GetPendingStreetMax()[1], 9);
}

TEST_F(ViewObjectsTest, ALookupByKeyFindsTheVariant) {
    // Streets 10..14 of group 0, 15 and 16 of group 1; monuments of kinds 2
    // and 3; reefs of 1 x 1 and 2 x 3.
    for (uint16_t i = 10; i <= 16; ++i)
        view.GetObjects().Put(Keyed<CStrasse>(23, {0, i <= 14 ? 0 : 1}), i);
    view.GetObjects().Put(Keyed<CDenkmal>(6, {0, 2}), 20);
    view.GetObjects().Put(Keyed<CDenkmal>(6, {0, 3}), 21);
    view.GetObjects().Put(Keyed<CRiff>(18, {0, 0}), 30);
    view.GetObjects().Put(Keyed<CRiff>(18, {0, 0}, 2, 3), 31);
    Add(40, 12);
    Add(41, 12);
    view.GetObjects().Finalize();
    struct Case {
        int32_t type;
        uint32_t key;
        uint16_t lowest, found;
    } cases[] = {
        {23, 7, 1, 12},  // 7 % 5: the third street of group 0
        {23, 5, 1, 10},
        {6, 3, 1, 21},
        {6, 9, 1, 0},
        {18, 0x30002, 1, 31},
        {18, 0x10001, 1, 30},
        {12, 0, 1, 40},
        {12, 0, 41, 41}, // from the lowest index on
        {12, 0, 42, 0},
        {13, 0, 1, 0},
        {200, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " key " << c.key);
        EXPECT_EQ(view.FindObjectOfType(c.type, c.key, c.lowest), c.found);
    }
}

TEST_F(ViewObjectsTest, WithoutAStreetOfGroupZeroTheStreetLookupGivesNone) {
    view.GetObjects().Put(Keyed<CStrasse>(23, {0, 3}), 10);
    view.GetObjects().Put(Keyed<CStrasse>(23, {0, 5}), 11);
    view.GetObjects().Finalize();
    EXPECT_EQ(view.FindObjectOfType(23, 7, 1), 0);
}

// Street pieces of every mask: cobbles at 10 + mask, earth at 30 + mask
// (the key carries the paving above the mask); a plaza at 5.
class StreetJoinTest : public ViewObjectsTest {
protected:
    void SetUp() override {
        ViewObjectsTest::SetUp();
        Add(1, 40);
        Add(5, 16);
        for (int32_t mask = 0; mask < 16; ++mask) {
            view.GetObjects().Put(Keyed<CStrasse>(23, {0, mask}), uint16_t(10 + mask));
            view.GetObjects().Put(Keyed<CStrasse>(23, {0, 0x10 | mask}), uint16_t(30 + mask));
        }
        view.GetObjects().Finalize();
        ASSERT_TRUE(view.AllocateLayers(12, 14));
        for (int32_t r = 0; r < 14; ++r)
            for (int32_t c = 0; c < 12; ++c) *view.CellAt(kLayerGround, c, r) = 1;
    }
    uint16_t Ground(int32_t col, int32_t row) { return uint16_t(CellIndex(*view.CellAt(kLayerGround, col, row))); }
};

TEST_F(StreetJoinTest, EachStreetTakesThePieceOfItsNeighboursAndKeepsItsPaving) {
    // A plaza with a street across each of its four edges (row 6 is even:
    // its up-right neighbour is (4, 5), down-right (4, 7), down-left (3, 7),
    // up-left (3, 5)); one arm of earth. A lone plaza and, outside the box,
    // a lone street that keeps its wrong piece.
    view.PutObject(4, 6, 5);
    for (auto [c, r] : {std::pair{4, 5}, std::pair{4, 7}, std::pair{3, 5}})
        view.PutObject(uint32_t(c), uint32_t(r), 10 + 15);
    view.PutObject(3, 7, 30 + 15);
    view.PutObject(8, 2, 5);
    view.PutObject(1, 12, 10);
    view.UpdateStreetJoins(2, 1, 9, 10);
    struct Case {
        int32_t col, row;
        uint16_t piece;
    } cases[] = {
        {4, 6, 5},            // a plaza joined on all four edges stays
        {4, 5, 10 + 11},      // joined down-left only: bits 1, 2, 8
        {4, 7, 10 + 7},       // joined up-left only
        {3, 5, 10 + 13},      // joined down-right only
        {3, 7, 30 + 14},      // joined up-right only, still earth
        {1, 12, 10},          // outside the box
    };
    for (const Case& c : cases) EXPECT_EQ(Ground(c.col, c.row), c.piece) << c.col << ", " << c.row;
    // A lone plaza becomes a lone street piece of either paving.
    EXPECT_EQ((Ground(8, 2) - 10) % 20, 15);
    EXPECT_EQ(Ground(0, 0), 1) << "plain ground is never touched";
}

TEST_F(StreetJoinTest, StreetsTheTownLaysJoinInTheNextUpdateOverAStreetAlreadyThere) {
    view.PutObject(4, 6, 30 + 15);
    ASSERT_TRUE(view.PlaceObject(4, 5, 23, 0, 3));
    ASSERT_TRUE(view.PlaceObject(4, 6, 23, 0, 3)); // already a street: it stays earth
    EXPECT_EQ(Ground(4, 6), 30 + 15);
    view.Update();
    EXPECT_EQ(Ground(4, 6), 30 + 14);
    EXPECT_EQ((Ground(4, 5) - 10) % 20, 11);
    EXPECT_EQ(CellCover(*view.CellAt(kLayerCreatures, 4, 6)), 3) << "owned as if laid";
    EXPECT_EQ(view.GetPendingStreetMax()[0], -1) << "the box is done";
}

TEST_F(ViewObjectsTest, ABuildingGoingUpAndBurningOutlastsItsRemoval) {
    Add(1, 40);
    view.GetObjects().Finalize();
    ASSERT_TRUE(view.AllocateLayers(30, 40));
    for (int status : {0, 1, 2}) {
        SCOPED_TRACE(status);
        auto* house = Add<SiteObject>(uint16_t(view.GetObjects().FindFreeIndex()), 42, 2, 2);
        house->status = status;
        const uint16_t index = house->data.index;
        view.PutObject(10, 20, index);
        ASSERT_EQ(Covered(index).size(), 4u);
        view.RemoveObjectAt(10, 20);
        EXPECT_EQ(Covered(index).size(), status == 2 ? 4u : 0u);
        EXPECT_TRUE(view.GetTownMapDirty());
        if (status == 2) view.RemoveObject(10, 20, index, kLayerObjects, 0);
    }
    // An empty tile or one off the map: nothing to take.
    view.RemoveObjectAt(3, 3);
    view.RemoveObjectAt(-1, 3);
}

TEST_F(ViewObjectsTest, WalkersPassStreetsAndGrassByMode) {
    Add(1, 40);
    Add(2, 23);
    Add(3, 14);
    Add(4, 16);
    Add(5, 3);  // a building
    Add(6, 48); // a gateway
    view.GetObjects().Finalize();
    ASSERT_TRUE(view.AllocateLayers(10, 10));
    struct Case {
        uint16_t ground, object;
        uint8_t mode;
        bool passable;
    } cases[] = {
        {1, 0, 0, true},   {1, 0, 255, false}, {2, 0, 255, true}, {4, 0, 0, true},
        {3, 0, 0, false},  {2, 5, 0, false},   {2, 6, 0, true},   {0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ground << "/" << c.object << " mode " << int(c.mode));
        *view.CellAt(kLayerGround, 4, 4) = c.ground;
        *view.CellAt(kLayerObjects, 4, 4) = c.object;
        EXPECT_EQ(view.IsTilePassable({4, 4}, c.mode, 0), c.passable);
    }
    EXPECT_FALSE(view.IsTilePassable({40, 4}, 0, 0));
}

TEST_F(ViewObjectsTest, EveryFootprintClassCoversTheCellsTheTownGridMarks) {
    // One piece of scenery per class: `lines` tiles along a row of the
    // footprint, `cells` rows.
    constexpr int kFirstType = 56;
    Add(1, 40);
    for (int cls = 0; cls < 16; ++cls) {
        const FootprintSize fp = CTownGrid::FootprintOf(cls);
        Add(uint16_t(10 + cls), uint8_t(kFirstType + cls), uint8_t(fp.lines), uint8_t(fp.cells));
    }
    view.GetObjects().Finalize();
    ASSERT_TRUE(view.AllocateLayers(24, 24));
    CTownGrid grid;
    grid.Resize(24, 24);
    const int row = 12, col = 13;
    for (int cls = 0; cls < 16; ++cls) {
        SCOPED_TRACE(cls);
        // The grid's footprint: the cells without which the class no longer fits.
        std::fill(grid.cells.begin(), grid.cells.end(), grid::kFree);
        ASSERT_TRUE(grid.FitsFootprint(row, col, cls));
        std::set<std::pair<int, int>> marked;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c) {
                grid.SetCell(r, c, 0);
                if (!grid.FitsFootprint(row, col, cls)) marked.insert({r, c});
                grid.SetCell(r, c, grid::kFree);
            }
        const uint8_t owner = uint8_t(cls + 1);
        ASSERT_TRUE(view.PlaceObject(row, col, kFirstType + cls, 0, owner));
        // The grid's (row, column) are the map's (column, row).
        EXPECT_EQ(Covered(uint16_t(10 + cls)), marked);
        EXPECT_EQ(Owned(owner), marked);
        view.RemoveObject(uint32_t(row), uint32_t(col), uint16_t(10 + cls), kLayerObjects, 0);
    }
}

} // namespace
} // namespace velmora
