// The town view's guard lists: soldiers listed by kind, unlinked when they
// leave, forgotten when the view lets go of its town; the free places new
// figures take and the wall guards kept to the town's numbers.
#include "townview/Creature.h"
#include "townview/LightningView.h"
#include "townview/StreetTownKit.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <array>

namespace velmora {
namespace {

TEST(GuardLists, ARemovedSoldierIsReplacedByTheLastOfItsKindAndOthersStay) {
    CLightningView view;
    std::array<CCreature, 5> archers;
    CCreature musketeer, stranger;
    for (auto& a : archers) ASSERT_TRUE(view.AddGuardFigure(&a, 1));
    ASSERT_TRUE(view.AddGuardFigure(&musketeer, 3));
    ASSERT_FALSE(view.AddGuardFigure(&stranger, 4));
    ASSERT_FALSE(view.AddGuardFigure(&stranger, -1));
    EXPECT_EQ(view.GetGuardTotal(), 6);

    view.OnSiegeCreatureRemoved(&archers[1], 1);
    EXPECT_EQ(view.GetGuardCount(1), 4);
    EXPECT_EQ(view.GetGuardFigure(1, 1), &archers[4]);
    EXPECT_EQ(view.GetGuardFigure(1, 0), &archers[0]);
    EXPECT_EQ(view.GetGuardFigure(1, 4), nullptr);
    EXPECT_EQ(view.GetGuardTotal(), 5);

    // The last of a kind leaves without a stand-in; a figure not listed
    // under the kind named, or a kind beyond the soldiers, changes nothing.
    view.OnSiegeCreatureRemoved(&archers[3], 1);
    EXPECT_EQ(view.GetGuardFigure(1, 2), &archers[2]);
    view.OnSiegeCreatureRemoved(&musketeer, 1);
    view.OnSiegeCreatureRemoved(&stranger, 3);
    view.OnSiegeCreatureRemoved(&musketeer, 7);
    EXPECT_EQ(view.GetGuardCount(1), 3);
    EXPECT_EQ(view.GetGuardCount(3), 1);
    EXPECT_EQ(view.GetGuardTotal(), 4);
}

TEST(GuardLists, AFullListRefusesAndForgettingEmptiesEveryKind) {
    CLightningView view;
    std::array<CCreature, CLightningView::kGuardListSize + 1> swordsmen;
    for (int i = 0; i < CLightningView::kGuardListSize; ++i) ASSERT_TRUE(view.AddGuardFigure(&swordsmen[size_t(i)], 0));
    EXPECT_FALSE(view.AddGuardFigure(&swordsmen.back(), 0));
    CCreature crossbowman;
    ASSERT_TRUE(view.AddGuardFigure(&crossbowman, 2));

    view.ForgetViewCreatures();
    for (int kind = 0; kind < CLightningView::kGuardKinds; ++kind) {
        EXPECT_EQ(view.GetGuardCount(kind), 0) << kind;
        EXPECT_EQ(view.GetGuardFigure(kind, 0), nullptr) << kind;
    }
    EXPECT_EQ(view.GetGuardTotal(), 0);

    // Letting go of the town forgets the soldiers before the table frees them.
    ASSERT_TRUE(view.AddGuardFigure(&crossbowman, 2));
    view.Reset();
    EXPECT_EQ(view.GetGuardCount(2), 0);
    EXPECT_EQ(view.GetGuardTotal(), 0);
}

using test::StreetTown;

// The generator's state after `draws` draws from `seed`.
uint32_t After(uint32_t seed, int draws) {
    CRand r;
    r.Seed(seed);
    for (int i = 0; i < draws; ++i) r.Next();
    return r.State();
}

TEST_F(StreetTown, WithoutAFreeTileOnlyTheRandomTriesAndTheSpawnPointsAreDrawn) {
    // Grass everywhere and no street in the grid: nothing qualifies.
    IsoTile tile;
    InterfaceRand().Seed(5);
    EXPECT_FALSE(view.FindRandomPosition(&tile, true, false, true));
    EXPECT_EQ(InterfaceRand().State(), After(5, 400));
    // Spawn points add one draw for where their turn starts.
    SpawnLists points;
    points[1] = {{3, 4}, {5, 6}, {7, 8}};
    view.SetSpawnPoints(points);
    InterfaceRand().Seed(5);
    EXPECT_FALSE(view.FindRandomPosition(&tile, true, false, true));
    EXPECT_EQ(InterfaceRand().State(), After(5, 401));
}

TEST_F(StreetTown, TheStreetFlagReadsTheGridFromItsOriginAndNothingOutsideIsAStreet) {
    view.SetGridOrigin(5, 3);
    Town().grid.SetCell(0, 0, 0x80);
    Town().grid.SetCell(2, 1, 0x80);
    struct Case {
        IsoTile tile;
        bool street;
    } cases[] = {
        {{5, 3}, true}, {{7, 4}, true}, {{0, 0}, false}, {{2, 1}, false}, {{4, 3}, false},
        {{5 + kCols, 3}, false}, {{5, 3 + kRows}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(view.IsStreetTile(c.tile), c.street) << c.tile.col << "," << c.tile.row;

    // Streets on the ground everywhere, the grid's mark on one tile: the
    // street search finds only that one (its spawn point is the last resort).
    Lay([](int32_t, int32_t) { return kStreet; });
    SpawnLists points;
    points[1] = {{9, 9}, {7, 4}};
    view.SetSpawnPoints(points);
    for (uint32_t seed = 1; seed <= 5; ++seed) {
        InterfaceRand().Seed(seed);
        IsoTile tile;
        ASSERT_TRUE(view.FindRandomPosition(&tile, true, false, false));
        EXPECT_TRUE(tile == (IsoTile{5, 3}) || tile == (IsoTile{7, 4})) << tile.col << "," << tile.row;
    }
}

TEST_F(StreetTown, HiddenTilesLieFarFromTheViewAndStrictOnesOffTheGrass) {
    // Every other column is grass; no streets in the grid.
    Lay([](int32_t c, int32_t) { return c % 2 ? kGrass : kStreet; });
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        InterfaceRand().Seed(seed);
        IsoTile tile;
        ASSERT_TRUE(view.FindRandomPosition(&tile, false, true, true));
        EXPECT_FALSE(InSight(tile)) << tile.col << "," << tile.row;
        EXPECT_EQ(tile.col % 2, 0) << tile.col;
    }
}

class WallGuards : public StreetTown {
protected:
    // A finished tower of the current ring at a building cell.
    void Tower(uint8_t row, uint8_t col, uint8_t kind = 50, uint8_t workLeft = 0, int ringOffset = 0) {
        CTownBuilding b;
        b.row = row;
        b.col = col;
        b.kind = kind;
        b.workLeft = workLeft;
        b.owner = uint8_t(255 - Town().GetWallStage() + ringOffset);
        Town().buildings.push_back(b);
    }
    // A soldier of a kind listed at a world pixel.
    CCreature* Listed(int kind, int32_t x, int32_t y) {
        CCreature* c = view.AddCreature(x * 65536, y * 65536, CLightningView::kFirstGuardType + kind, 0, 32, 0, nullptr);
        EXPECT_TRUE(c && view.AddGuardFigure(c, kind));
        return c;
    }
    IsoTile TileOf(const CTownBuilding& b) const { return {b.row, b.col}; }
};

TEST_F(WallGuards, HiddenBalancingTakesOnlyASurplusOutOfSightAndMakesNothingMeanwhile) {
    Town().guards = {0, 1, 2, 0};
    Tower(30, 100);
    CCreature* seen[] = {Listed(1, 100, 100), Listed(1, 200, 100), Listed(1, 300, 100)};
    const uint32_t highest = view.GetCreatures().GetHighestIndex();
    view.BalanceGuards(true);
    EXPECT_EQ(view.GetGuardCount(1), 3);
    EXPECT_EQ(view.GetGuardCount(2), 0);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), highest);

    // One archer far off: it goes, the ones in sight stay.
    CCreature* far = Listed(1, 3000, 3000);
    const uint16_t farSlot = far->GetSlot();
    view.BalanceGuards(true);
    EXPECT_EQ(view.GetGuardCount(1), 3);
    EXPECT_EQ(view.GetCreatures().GetAt(farSlot), nullptr);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(view.GetGuardFigure(1, i), seen[i]);
}

TEST_F(WallGuards, MissingGuardsSpreadOverTheCurrentRingsTowers) {
    Town().guards = {0, 3, 0, 0};
    // Two candidates among buildings that are not: under construction, of
    // another ring, below the wall kinds.
    Tower(10, 20, 50, 5);
    Tower(40, 90);
    Tower(12, 22, 52, 0, 1);
    Tower(14, 24, 49);
    Tower(44, 100, 55);
    const CTownBuilding* towers[] = {&Town().buildings[Town().buildings.size() - 4], &Town().buildings.back()};
    InterfaceRand().Seed(9);
    CRand draws;
    draws.Seed(9);
    view.BalanceGuards(false);
    ASSERT_EQ(view.GetGuardCount(1), 3);
    EXPECT_EQ(view.GetGuardTotal(), 3);
    int at = 0;
    for (int n = 0; n < 3; ++n) {
        at = std::max(at, (draws.Next() % 2 + n * 2) / 3);
        const auto* s = static_cast<const test::SoldierStandIn*>(view.GetGuardFigure(1, n));
        IsoTile tile = TileOf(*towers[at]);
        int32_t x = 0, y = 0, fx = 0, fy = 0;
        view.TileToPixel(&tile, &x, &y);
        s->GetPosition(fx, fy);
        EXPECT_EQ(fx, x) << n;
        EXPECT_EQ(fy, y) << n;
        EXPECT_EQ(s->facing, 32u);
        EXPECT_EQ(s->param, 0x10080u);
    }
    // Now in line: nothing more.
    view.BalanceGuards(false);
    EXPECT_EQ(view.GetGuardCount(1), 3);
}

TEST_F(WallGuards, NoTowerOrASurplusElsewhereDividesNothing) {
    // Musketeers beyond their number while archers are missing: only the
    // missing count, and without a tower nobody is made.
    Town().guards = {0, 2, 0, 0};
    Listed(3, 100, 100);
    view.BalanceGuards(false);
    EXPECT_EQ(view.GetGuardCount(1), 0);
    Tower(40, 90);
    view.BalanceGuards(false);
    EXPECT_EQ(view.GetGuardCount(1), 2);
    EXPECT_EQ(view.GetGuardCount(3), 1);
}

} // namespace
} // namespace velmora
