// The step check of the walking and swimming figures on a real view's map,
// and the footprints they leave in the snow.
#include "creatures/MoveChecker.h"

#include "creatures/CreatureClasses.h"
#include "creatures/SingleAnim.h"
#include "townview/CreatureKit.h"
#include "townview/ObjectKit.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using test::TestWalker;

// A walker that stands for a carriage in a tile's chain.
class CarriageStandIn : public TestWalker {
public:
    // The step check tells a carriage from a walker by these flags alone, so the rest can stay a
    // TestWalker and Stand can place either kind.
    uint8_t GetClassFlags() const override { return CMoveChecker::kCarriageType; }
};

// Ground and objects by index in the view's table.
enum Piece : uint16_t { kNone, kWaterTile, kSquareTile, kStreetTile, kBridgeTile, kOpenLandTile, kWallPiece,
                        kGatewayPiece, kHouse, kGrassTile };

// Puts one object of each ground and building type into the table of a 20 x 40 map, so a test can
// lay out any tile by writing indexes.
class MoveCheckerTest : public test::ViewFiguresTest {
protected:
    void SetUp() override {
        test::ViewFiguresTest::SetUp();
        const std::pair<Piece, uint8_t> types[] = {{kWaterTile, 14},   {kSquareTile, 16}, {kStreetTile, 23},
                                                   {kBridgeTile, 24},  {kOpenLandTile, 40}, {kWallPiece, 47},
                                                   {kGatewayPiece, 48}, {kHouse, 3},      {kGrassTile, 12}};
        for (const auto& [index, type] : types) ASSERT_TRUE(view.GetObjects().Put(new test::TestObject(nullptr, type), index));
        // The town's grid spans the map (its rows along the map's columns).
        CTown& town = *Game().world.GetTown(0);
        // The grid must have the map's size before Fill runs, since Set writes a grid cell for
        // each of the 800 tiles.
        town.grid.Resize(20, 40);
        view.SetTown(0);
        // The town bit cases depend on the view showing town 0, whose grid Set writes.
        ASSERT_TRUE(view.ShowsTown(0));
        Fill(kGrassTile);
    }
    // Also empties the object layer, so a house left by an earlier step is gone afterwards.
    void Fill(Piece ground, bool townBit = false) {
        for (int32_t row = 0; row < 40; ++row)
            for (int32_t col = 0; col < 20; ++col) Set({col, row}, ground, kNone, townBit);
    }
    // Changes ground, object and town grid together so that no tile keeps a leftover from the
    // previous case. The plain index is the whole cell value: part and cover are 0.
    void Set(const IsoTile& t, Piece ground, Piece object, bool townBit) {
        *view.CellAt(kLayerGround, t.col, t.row) = ground;
        *view.CellAt(kLayerObjects, t.col, t.row) = object;
        // 0x80 marks the tile as one of the town's streets; the strict check wants it under a
        // street or square unless the figure is on a path or the rule is inverted.
        Game().world.GetTown(0)->grid.SetCell(t.col, t.row, townBit ? 0x80 : 0);
    }
    // The tile a figure at the middle of `from` reaches first going `direction`.
    IsoTile Ahead(const IsoTile& from, uint8_t direction) {
        IsoTile t = from;
        view.StepTile(t, direction);
        return t;
    }
    // Places the figure at the tile's pixel position, shifted by 16 because creature positions
    // keep their fraction in the low 16 bits. The view holds the figure from here on, and
    // DestroyAll ends it, so the returned pointer must not be used after that.
    TestWalker* Stand(const IsoTile& t, TestWalker* figure) {
        int32_t x = 0, y = 0;
        view.TileToPixel(&t, &x, &y);
        return static_cast<TestWalker*>(view.AddCreature(x << 16, y << 16, 0, 0, 64, 0, figure));
    }
};

TEST_F(MoveCheckerTest, ATileIsJudgedByGroundObjectFiguresAndTheTownsStreets) {
    // The rules in short: the loose check passes water and ignores what stands on it. The strict
    // check wants street, square or bridge, and an object blocks unless it is a gateway. Figures
    // count only when asked for, and a carriage then stops a wanderer but not a path walker, whom
    // another walker does stop.
    struct Case {
        const char* what;
        Piece ground, object;
        bool townBit, strict, figures, pathMode, inverted;
        int figure; // 0 none, 1 a walker, 2 a carriage
        bool ok;
    } cases[] = {
        {"water, loose", kWaterTile, kNone, false, false, false, false, false, 0, true},
        {"water under a house, loose", kWaterTile, kHouse, false, false, false, false, false, 0, true},
        {"street, loose", kStreetTile, kNone, true, false, false, false, false, 0, false},
        {"town street", kStreetTile, kNone, true, true, false, false, false, 0, true},
        {"square outside the town", kSquareTile, kNone, false, true, false, false, false, 0, false},
        {"square outside, inverted", kSquareTile, kNone, false, true, false, false, true, 0, true},
        {"street outside, on a path", kStreetTile, kNone, false, true, false, true, false, 0, true},
        {"house on a street", kStreetTile, kHouse, true, true, false, false, false, 0, false},
        {"gateway on a street", kStreetTile, kGatewayPiece, true, true, false, false, false, 0, true},
        {"wall on a bridge", kBridgeTile, kWallPiece, true, true, false, true, false, 0, false},
        {"grass", kGrassTile, kNone, true, true, false, false, false, 0, false},
        {"walker ahead, unchecked", kStreetTile, kNone, true, true, false, false, false, 1, true},
        {"walker ahead", kStreetTile, kNone, true, true, true, true, false, 1, false},
        {"carriage ahead of a wanderer", kStreetTile, kNone, true, true, true, false, false, 2, false},
        {"carriage ahead of a path walker", kStreetTile, kNone, true, true, true, true, false, 2, true},
    };
    const IsoTile tile{6, 12};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Set(tile, c.ground, c.object, c.townBit);
        if (c.figure) Stand(tile, c.figure == 2 ? new CarriageStandIn : new TestWalker);
        CMoveChecker check;
        // Setup takes the inverted flag before the path flag, the other way round from the fields
        // of Case.
        check.Setup(0, false, c.inverted, c.pathMode);
        EXPECT_EQ(check.TileOk(view, tile, 0xFFFF, c.strict, c.figures), c.ok);
        // The cases share one tile, so a figure left standing would block the next case that
        // checks for figures.
        view.GetCreatures().DestroyAll();
    }
    // Nothing stops a figure at the map's edge.
    CMoveChecker check;
    // One column left of the map and one row below its last, 39: both pass even with the strict
    // and figure checks on.
    EXPECT_TRUE(check.TileOk(view, {-1, 12}, 0, true, true));
    EXPECT_TRUE(check.TileOk(view, {3, 40}, 0, true, true));
}

TEST_F(MoveCheckerTest, AStepCrossesTheTilesAheadAndOpenLandMayBeLeftButNotEntered) {
    const IsoTile home{8, 20};
    CMoveChecker check;
    check.Setup(0, true, false, false);
    // Runs through the seven directions from 0 to 192; the loop ends on reaching 224.
    for (uint8_t direction = 0; direction != 224; direction += 32) {
        SCOPED_TRACE(int(direction));
        Fill(kStreetTile, true);
        TestWalker* w = Stand(home, new TestWalker);
        // Must pass on open street first, or the refusal below would not show that the house is
        // the cause.
        ASSERT_TRUE(check.CanMove(*w, direction, true, true));
        // A house on the tile the step enters stops it; the figure's own
        // tile never does.
        const IsoTile ahead = (direction & 32) ? Ahead(home, direction) : Ahead(Ahead(home, uint8_t(direction - 32)), uint8_t(direction + 32));
        // Directions with bit 32 are the diagonals, where one tile step reaches the tile ahead.
        // The straight ones cross a tile corner and need two diagonal steps: 64 goes by 32 and
        // then 96. For direction 0 the subtraction wraps to 224 in a byte, which is the diagonal
        // on its other side.
        Set(ahead, kStreetTile, kHouse, true);
        EXPECT_FALSE(check.CanMove(*w, direction, true, true));
        view.GetCreatures().DestroyAll();
    }
    // From good ground onto open land: no; from open land onto open land: yes.
    Fill(kOpenLandTile, true);
    Set(home, kStreetTile, kNone, true);
    TestWalker* w = Stand(home, new TestWalker);
    // The tile ahead is the same open land in both checks; only the figure's own tile differs.
    // Changing it to open land as well is what turns the refusal into a pass.
    EXPECT_FALSE(check.CanMove(*w, 96, true, true));
    Set(home, kOpenLandTile, kNone, true);
    EXPECT_TRUE(check.CanMove(*w, 96, true, true));
    // Takes no arguments and speaks of the CanMove just made: the step was allowed, yet the tile
    // the figure stands on does not pass by itself.
    EXPECT_FALSE(check.CurrentTilePasses());
}

TEST_F(MoveCheckerTest, AWideFigureTestsTheTwoEdgesOfItsFootprint) {
    // Width 20 going right: the two lines 6 pixels above and below the
    // figure, so a house blocks the wide figure exactly where it blocks a
    // narrow one standing 6 pixels higher or lower.
    Fill(kStreetTile, true);
    CMoveChecker wide, narrow;
    wide.Setup(20, false, false, false);
    narrow.Setup(0, false, false, false);
    EXPECT_EQ(wide.GetRadius(), 10);
    int32_t x = 0, y = 0;
    const IsoTile home{8, 20};
    view.TileToPixel(&home, &x, &y);
    auto* figure = new TestWalker;
    // Standing 3 pixels below the tile's middle makes the two lines uneven, at y - 3 and y + 9, so
    // the upper and lower edge can meet different tiles.
    view.AddCreature(x << 16, (y + 3) << 16, 0, 0, 64, 0, figure);
    // Asks the narrow checker with the same figure moved by `dy`, then puts it back, since the
    // wide check of the next tile starts from the original position.
    const auto narrowAt = [&](int32_t dy) {
        figure->y = (y + 3 + dy) << 16;
        const bool ok = narrow.CanMove(*figure, 64, true, false);
        figure->y = (y + 3) << 16;
        return ok;
    };
    int onlyWide = 0;
    // One house at a time on the 9 x 6 tiles around the figure. It is cleared at the end of each
    // round, so a refusal can be put down to that single tile.
    for (int32_t row = 16; row < 25; ++row)
        for (int32_t col = 6; col < 12; ++col) {
            SCOPED_TRACE(testing::Message() << col << "," << row);
            Set({col, row}, kStreetTile, kHouse, true);
            const bool wideOk = wide.CanMove(*figure, 64, true, false);
            EXPECT_EQ(wideOk, narrowAt(-6) && narrowAt(6));
            // Counts the houses that stop the wide figure although its middle line is free.
            // Without at least one, a checker that ignored the width could pass the comparison
            // above.
            if (!wideOk && narrowAt(0)) ++onlyWide;
            Set({col, row}, kStreetTile, kNone, true);
        }
    EXPECT_GT(onlyWide, 0) << "an edge reaches a tile the middle line does not";
}

TEST_F(MoveCheckerTest, FootprintsAreLeftOnlyInSnowOffTheStreetsAndNearTheView) {
    // The texture has to be on the available list before the variants load, because Load takes its
    // textures from this source.
    textures.available.push_back("oneshot.tga");
    RegisterCreatureClasses();
    ICreatureFileReader reader;
    for (uint8_t number : {195, 196})
        ASSERT_TRUE(CSingleAnim::Variants().Add().Load(datagen::WriteLcr(test::OneShotFile(number)), "print.lcr", 0,
                                                       reader, textures.Source()));
    const auto prints = [&] {
        std::vector<CSingleAnim*> found;
        // Slots count from 1, and one may be empty: dynamic_cast gives null for a null pointer as
        // well as for the walkers, so both are skipped.
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* p = dynamic_cast<CSingleAnim*>(view.GetCreatures().GetAt(uint16_t(i)))) found.push_back(p);
        return found;
    };
    struct Case {
        int32_t winter;
        Piece ground;
        bool offset;
        size_t made;
    } cases[] = {
        {0, kGrassTile, false, 0}, {1, kGrassTile, false, 0}, {2, kGrassTile, false, 1}, {5, kGrassTile, false, 1},
        {6, kGrassTile, false, 0}, {3, kStreetTile, false, 0}, {3, kStreetTile, true, 1},
    };
    const IsoTile tile{6, 12};
    int32_t x = 0, y = 0;
    view.TileToPixel(&tile, &x, &y);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "winter " << c.winter << " ground " << c.ground << " offset " << c.offset);
        view.SetWinterLevel(c.winter);
        Set(tile, c.ground, kNone, true);
        LeaveFootprint(view, 195, x, y - 2, 64, c.offset);
        const std::vector<CSingleAnim*> made = prints();
        // The count is asserted before made[0] is read, and cases that expect no print stop at the
        // next line.
        ASSERT_EQ(made.size(), c.made);
        if (made.empty()) continue;
        EXPECT_EQ(made[0]->GetAlpha(), 180);
        EXPECT_EQ(made[0]->GetFadeRate(), -18);
        // The offset puts the print 13 pixels lower, at y + 11 instead of y - 2.
        EXPECT_EQ(made[0]->WholeY(), y - 2 + (c.offset ? 13 : 0));
        view.GetCreatures().DestroyAll();
    }
    // A walker's step: the left print four frames into its walk, none for
    // a walker far outside the view.
    view.SetWinterLevel(3);
    // The last case above left a street on this tile, where a walker would leave no print.
    Set(tile, kGrassTile, kNone, true);
    for (int32_t far : {0, 1000}) {
        TestWalker* w = Stand(tile, new TestWalker);
        // Moves the walker after it has been placed: 1000 whole pixels to the right, written into
        // the upper 16 bits of x.
        w->x += far << 16;
        datagen::LcrFile walk = test::WalkerFile(8, 12);
        walk.sequences = {{0, 11, 2}};
        CCreatureVars vars;
        ASSERT_TRUE(vars.Load(datagen::WriteLcr(walk), "walk.lcr", 0, reader, textures.Source()));
        w->frame = 4;
        FootprintsOnFrame(*w, 2, vars, false, 0, 0);
        EXPECT_EQ(prints().size(), far ? 0u : 1u);
        // Frame 5 must add nothing: the near walker's count stays at the one print from frame 4,
        // and the far walker's stays at 0.
        w->frame = 5;
        FootprintsOnFrame(*w, 2, vars, false, 0, 0);
        EXPECT_EQ(prints().size(), far ? 0u : 1u);
        view.GetCreatures().DestroyAll();
    }
    // The variants are shared by the whole class, not held by this view, so they have to be
    // released here or they would still be loaded in the next test.
    CSingleAnim::Variants().Release();
}

} // namespace
} // namespace velmora
