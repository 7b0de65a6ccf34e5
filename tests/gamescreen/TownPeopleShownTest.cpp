// The standard map's home town shown by the game screen on the generated
// data set, with the real figure classes: its walkers are as many as its
// classes' people give, each on a street of the town, and a festival draws
// walkers to the market square; every town's market has its stalls and a
// crier beside them.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "creatures/MultiCreature.h"
#include "creatures/StreetFigures.h"
#include "sim/GameState.h"
#include "townview/IsoObjectTable.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmora {
namespace {

class TownPeopleShown : public test::DataSetGameFixture {
protected:
    TownPeopleShown() { standardGame = true; }
    static CGameState& State() { return TheSession().MutableState(); }
    // Whether a figure stands on a cell of the town's own streets (bit 7 of
    // the town's ground grid), as the view places its walkers.
    static bool OnTownStreet(const CLightningView& view, const CTown& town, const CCreature& c) {
        IsoTile tile;
        if (!view.PixelToTile(c.WholeX(), c.WholeY(), &tile)) return false;
        return town.grid.Cell(tile.col - view.GetGridOriginX(), tile.row - view.GetGridOriginY()) & 0x80;
    }
};

TEST_F(TownPeopleShown, TheHomeTownHasAWalkerForEveryFiftyOfEachClassOnItsStreets) {
    ASSERT_TRUE(InitAtScreenSize());
    CLightningView& view = *FindWindow<CLightningView>();
    const uint8_t home = State().world.GetMerchant(uint8_t(State().seat.localMerchant))->homeTown;
    const CTown& town = *State().world.GetTown(home);
    InterfaceRand().Seed(3);
    view.ShowTown(home, true, false, true, true);
    ASSERT_TRUE(view.HasMap());
    uint32_t walkers = 0;
    for (int slot = 0; slot < CLightningView::kCitizenClasses; ++slot) {
        SCOPED_TRACE(slot);
        const int32_t people = town.citizens[size_t(kPopulationClasses - 1 - slot)];
        const uint32_t walking = view.GetRunLength(slot, CLightningView::CitizenRun::Walking);
        EXPECT_EQ(walking, uint32_t((people + 49) / 50)) << people << " people";
        for (uint32_t i = 0; i < walking; ++i) {
            const CCreature* c = view.GetCitizen(slot, i);
            ASSERT_NE(c, nullptr);
            EXPECT_TRUE(OnTownStreet(view, town, *c)) << "walker " << i << " at " << c->WholeX() << ", " << c->WholeY();
        }
        walkers += walking;
    }
    EXPECT_GT(walkers, 20u) << "a home town of some thousand people";
}

// A festival in the town makes its walkers head, one by one as they pick
// new goals, for the market square's gathering points.
TEST_F(TownPeopleShown, AFestivalDrawsWalkersToTheMarketSquare) {
    ASSERT_TRUE(InitAtScreenSize());
    CLightningView& view = *FindWindow<CLightningView>();
    const uint8_t home = State().world.GetMerchant(uint8_t(State().seat.localMerchant))->homeTown;
    CTown& town = *State().world.GetTown(home);
    ASSERT_NE(town.gatheringPoints[0].row, 255) << "no gathering point in the home town";
    InterfaceRand().Seed(5);
    town.lastFestivalTick = State().world.tick;
    view.ShowTown(home, true, false, true, true);
    ASSERT_TRUE(view.HasMap());
    // The walkers' goals, in map pixels, of the square's points.
    std::vector<std::pair<int32_t, int32_t>> points;
    for (const CTown::GatheringPoint& g : town.gatheringPoints) {
        if (g.row == 255) continue;
        const IsoTile tile{int32_t(g.row) + view.GetGridOriginX(), int32_t(g.col) + view.GetGridOriginY()};
        int32_t x = 0, y = 0;
        view.TileToPixel(&tile, &x, &y);
        points.emplace_back(x, y);
    }
    int gathering = 0, all = 0;
    for (int f = 0; f < 100; ++f) {
        g_FrameClock.gameClock += 100;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    for (int slot = 0; slot < CLightningView::kCitizenClasses; ++slot)
        for (uint32_t i = 0; i < view.GetRunLength(slot, CLightningView::CitizenRun::Walking); ++i) {
            const auto* walker = dynamic_cast<const CMultiCreature*>(view.GetCitizen(slot, i));
            if (!walker) continue;
            ++all;
            for (const auto& [px, py] : points) gathering += walker->GetHomeX() == px && walker->GetHomeY() == py;
        }
    ASSERT_GT(all, 0);
    // Each walker picks a new goal as he ends a leg or turns about.
    EXPECT_GE(gathering, 3) << gathering << " of " << all << " walkers make for the square";
}

// The town puts up a market stall at each of its ground's stall points
// while its market is open, and the view makes a crier at each crier spot
// with a stall beside it. A market of every standard town shows its stalls
// (the picture found by the cell's key) and at least one crier, standing
// beside a stall and facing it.
TEST_F(TownPeopleShown, EveryStandardTownsMarketShowsItsStallsAndACrierBesideThem) {
    ASSERT_TRUE(InitAtScreenSize());
    CLightningView& view = *FindWindow<CLightningView>();
    constexpr int kFirstStall = 16, kStalls = 16;
    constexpr uint8_t kMarketStall = 6;
    constexpr int kCrierSpots = 3;
    InterfaceRand().Seed(7);
    for (uint16_t t = 0; t < State().world.GetTownCount(); ++t) {
        SCOPED_TRACE(t);
        const CTown& town = *State().world.GetTown(t);
        view.ShowTown(t, true, false, true, true);
        ASSERT_TRUE(view.HasMap());
        auto stallAt = [&](IsoTile tile) {
            const uint32_t* cell = view.CellAt(kLayerObjects, tile.col, tile.row);
            CStdObj* obj = cell ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
            return obj && obj->GetType() == kMarketStall;
        };
        int stalls = 0;
        for (int p = kFirstStall; p < kFirstStall + kStalls; ++p) {
            const GridPoint& pt = town.grid.points[size_t(p)];
            if (!town.grid.InGrid(pt.row, pt.col)) break;
            ++stalls;
            EXPECT_TRUE(stallAt({pt.row + view.GetGridOriginX(), pt.col + view.GetGridOriginY()}))
                << "no stall shown at " << int(pt.row) << ", " << int(pt.col);
        }
        EXPECT_GE(stalls, 1);
        int criers = 0;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i) {
            const auto* crier = dynamic_cast<const CMarktschreier*>(view.GetCreatures().GetAt(uint16_t(i)));
            if (!crier) continue;
            ++criers;
            // He stands 8 pixels aside of his spot's point and 5 up.
            const int32_t back = crier->direction == 96 || crier->direction == 224 ? -8 : 8;
            const TownPoint* spot = nullptr;
            for (const TownPoint& p : view.GetSpawnPoints()[kCrierSpots]) {
                const IsoTile tile{p.col, p.row};
                int32_t x = 0, y = 0;
                view.TileToPixel(&tile, &x, &y);
                if (x == crier->WholeX() + back && y == crier->WholeY() + 5) spot = &p;
            }
            ASSERT_NE(spot, nullptr) << "a crier off the crier spots at " << crier->WholeX() << ", " << crier->WholeY();
            IsoTile faced{spot->col, spot->row};
            ASSERT_TRUE(view.StepTile(faced, crier->direction));
            EXPECT_TRUE(stallAt(faced)) << "crier at " << spot->col << ", " << spot->row << " facing "
                                        << int(crier->direction);
        }
        EXPECT_GE(criers, 1);
    }
}

} // namespace
} // namespace velmora
