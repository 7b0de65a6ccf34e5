// The simulation's calls reaching the town view through the game screen's
// view of the game: only the town shown takes objects, by the town grid's
// (row, column), a founded office stands at the town's office place, the
// yard works by the town's orders and a defence tower's flag follows its
// construction and fire.
#include "townview/ViewModelKit.h"

#include "2DLib/FrameClock.h"
#include "creatures/CreatureClasses.h"
#include "gamescreen/GameScreenKit.h"
#include "gamescreen/GameScreenTownView.h"
#include "sim/GameView.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectKit.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <typeinfo>

namespace velmora::test {
namespace {

TEST_F(ViewModelTest, OnlyTheShownTownTakesTheSimulationsObjects) {
    IGameView& game = GameView();
    EXPECT_TRUE(game.ShowsTown(0));
    EXPECT_FALSE(game.ShowsTown(1));
    // Grid row 4, column 6: map column 4, row 6.
    game.PlaceTownObject(0, 4, 6, 12, 0, 0x307);
    EXPECT_EQ(CellIndex(Cell(kLayerObjects, 4, 6)), 2);
    EXPECT_EQ(CellCover(Cell(kLayerCreatures, 4, 6)), 7);
    game.PlaceTownObject(1, 8, 8, 12, 0, 7);
    EXPECT_EQ(Cell(kLayerObjects, 8, 8), 0u);
    game.RemoveTownObject(1, 4, 6);
    EXPECT_EQ(CellIndex(Cell(kLayerObjects, 4, 6)), 2);
    game.RemoveTownObject(0, 4, 6);
    EXPECT_EQ(Cell(kLayerObjects, 4, 6), 0u);
    // The harbour of the town under attack is the town too; a pirate nest is not.
    view.SetTown(0x80);
    EXPECT_TRUE(game.ShowsTown(0));
    view.SetTown(250);
    EXPECT_FALSE(game.ShowsTown(122));
}

TEST_F(ViewModelTest, AFoundedOfficeOfThePlayerStandsAtTheTownsOfficePlace) {
    CGameState& state = Session().MutableState();
    CTown* town = state.world.GetTown(0);
    ASSERT_NE(town, nullptr);
    town->grid.viewPoint = GridPoint{5, 9};
    const CKontor* office = state.world.FindKontor(uint16_t(state.seat.localMerchant), 0);
    ASSERT_NE(office, nullptr);
    GameView().KontorFounded(state.world.GetKontorIndex(office));
    CStdObj* placed = view.GetObjects().Get(CellIndex(Cell(kLayerObjects, 5, 9)));
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->GetType(), 44);
    EXPECT_EQ(CellCover(Cell(kLayerCreatures, 5, 9)), uint8_t(state.seat.localMerchant));
}

TEST_F(ViewModelTest, TheYardWorksByItsOrdersAndItsHullGrowsWithTheQuay) {
    FillLook(CWerft::Look(0), 27, {1, 2, 2, 3, 2}); // the hull track has three stages
    CGameState& state = Session().MutableState();
    CTown& town = *state.world.GetTown(0);
    ASSERT_GT(state.ships.ShipCount(), 0);
    GameView().PlaceTownObject(0, 4, 6, 27, 0, 0);
    auto* yard = dynamic_cast<CWerft*>(ObjectAt(4, 6));
    ASSERT_NE(yard, nullptr);
    struct Case {
        uint16_t workers, orders;
        uint8_t stage;
        bool working;
    };
    const Case cases[] = {{15, 0xFFFF, 0, false}, {16, 0, 1, true}, {22, 0xFFFF, 2, false}, {200, 0, 3, true}};
    town.shipyardRepairHead = town.shipyardSlipHead = 0xFFFF;
    for (const Case& c : cases) {
        town.production[1].workers = c.workers;
        town.shipyardOrderHead = c.orders;
        yard->Animate(100, 200, 0);
        EXPECT_EQ(yard->GetStage(), c.stage) << c.workers;
        EXPECT_EQ(yard->IsWorking(), c.working) << c.workers;
    }
}

// What a tower's flag does, as the flag's class will see it.
class FlagStandIn : public CCreature {
public:
    FlagStandIn() { ++alive; }
    ~FlagStandIn() override { --alive; }
    void Draw(int) override { ++drawn; }
    int drawn = 0;
    static inline int alive = 0;
};

TEST_F(ViewModelTest, ATowerFliesItsFlagOnlyWhileItStandsWhole) {
    for (int style = 0; style < 5; ++style) FillLook(CTowerObject::Look(style), 41);
    SetCreatureMaker(CTowerObject::kFlagFigure, []() -> CCreature* { return new FlagStandIn; });
    GameView().PlaceTownObject(0, 4, 6, 41, 0, 0);
    auto* tower = dynamic_cast<CTowerObject*>(ObjectAt(4, 6));
    ASSERT_NE(tower, nullptr);
    EXPECT_EQ(CTowerObject::FirstTower(), tower);
    auto* flag = dynamic_cast<FlagStandIn*>(tower->GetFlag()); // an old tower of the town stands flying it
    ASSERT_NE(flag, nullptr);
    tower->DrawFlag();
    EXPECT_EQ(flag->drawn, 1);
    GameView().RemoveTownObject(0, 4, 6);
    EXPECT_EQ(FlagStandIn::alive, 0); // the flag came down with the tower
    EXPECT_EQ(CTowerObject::FirstTower(), nullptr);

    GameView().PlaceTownObject(0, 4, 6, 41, 0, 0);
    tower = dynamic_cast<CTowerObject*>(ObjectAt(4, 6));
    ASSERT_NE(tower, nullptr);
    struct Step {
        const char* what;
        int done, total, fire;
        bool flag;
    };
    const Step steps[] = {
        {"being built", 10, 100, 0, false},
        {"finished", 100, 100, 0, true},
        {"a fire at its height", 50, 50, 1, true},
        {"the fire eats it", 20, 50, 1, false},
    };
    for (const Step& s : steps) {
        if (s.fire)
            GameView().SendToObjectAt(0, 4, 6, s.done, s.total, 1);
        else
            GameView().ShowConstruction(0, 4, 6, s.done, s.total);
        EXPECT_EQ(tower->GetFlag() != nullptr, s.flag) << s.what;
        EXPECT_EQ(FlagStandIn::alive, s.flag ? 1 : 0) << s.what;
    }
}

TEST_F(ViewModelTest, ATowersTargetMarkerPulsesOnceAndRestsOnlyOnAStandingTower) {
    for (int style = 0; style < 5; ++style) FillLook(CTowerObject::Look(style), 41);
    GameView().PlaceTownObject(0, 4, 6, 41, 0, 0);
    auto* tower = dynamic_cast<CTowerObject*>(ObjectAt(4, 6));
    ASSERT_NE(tower, nullptr);
    const CFrameClock saved = g_FrameClock;
    g_FrameClock.gameClock = 1000;
    tower->ShowTargetMarker(200, 300);
    std::vector<int> levels;
    for (uint32_t t = 1000; t <= 1400 && tower->GetMarkerDirection() != CTowerObject::kMarkerIdle; t += 10) {
        g_FrameClock.gameClock = t;
        const uint8_t before = tower->GetMarkerLevel();
        tower->StepTargetMarker();
        if (tower->GetMarkerLevel() != before) levels.push_back(tower->GetMarkerLevel());
    }
    EXPECT_EQ(levels, (std::vector<int>{29, 59, 89, 119, 149, 179, 149, 119, 89, 59, 29}));
    EXPECT_EQ(tower->GetMarkerDirection(), CTowerObject::kMarkerIdle);
    GameView().ShowConstruction(0, 4, 6, 10, 100);
    tower->ShowTargetMarker(200, 300); // a tower going up marks nothing
    EXPECT_EQ(tower->GetMarkerDirection(), CTowerObject::kMarkerIdle);
    g_FrameClock = saved;
}

} // namespace
} // namespace velmora::test
