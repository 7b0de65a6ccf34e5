// The simulation's calls reaching the town view through the game screen's
// view of the game: only the town shown takes objects, by the town grid's
// (row, column), and a founded office stands at the town's office place.
#include "townview/LightningView.h"

#include "gamescreen/GameScreenKit.h"
#include "gamescreen/GameScreenTownView.h"
#include "sim/GameView.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectKit.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora::test {
namespace {

constexpr int kTileH = 21;

class ViewModelTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        Start();
        previous = FindWindow<CLightningView>();
        Windows().Attach<CLightningView>(WindowId::LightningView, &view);
        view.SetGameState(&Session().State());
        ConnectTownView(view);
        // The player's office look the data set would bring.
        CStdObjData& office = CSpielerKontor::Look(0);
        office.type = 44;
        office.footprintLeft = office.footprintRight = 1;
        office.strips.assign(1, SpriteFrame{0, 0, 16, kTileH});
        Add(1, 40);
        Add(2, 12, 2, 1);
        view.GetObjects().Finalize();
        ASSERT_TRUE(view.AllocateLayers(30, 40));
        view.SetTown(0);
    }
    void TearDown() override {
        view.Reset();
        CSpielerKontor::Look(0).Clear();
        Windows().Attach<CLightningView>(WindowId::LightningView, previous);
        GameScreenFixture::TearDown();
    }
    void Add(uint16_t index, uint8_t type, uint8_t left = 1, uint8_t right = 1) {
        auto* obj = new TestObject(nullptr, type);
        obj->data.index = index;
        obj->data.footprintLeft = left;
        obj->data.footprintRight = right;
        obj->data.strips.assign(size_t(left + right - 1), SpriteFrame{0, 0, 16, kTileH});
        ASSERT_TRUE(view.GetObjects().Put(obj, index));
    }
    uint32_t Cell(int layer, int32_t col, int32_t row) { return *view.CellAt(layer, col, row); }

    CLightningView view;
    CLightningView* previous = nullptr;
};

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

} // namespace
} // namespace velmora::test
