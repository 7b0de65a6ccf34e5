// What the model tells the running game on the generated data set: a find
// beyond the chart and a step up the home town's ranks reach the real event
// window (or its news line when films are off), the step up puts the
// player's new house into the town view, and a turn at one computer counts
// the next player's ships for the top bar.
#include "gamescreen/DataSetGame.h"

#include "common/Cp1252.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/GameWindows.h"
#include "2DLib/ScreenList.h"
#include "ships/Ship.h"
#include "kit/SmallGame.h"
#include "rules/Expeditions.h"
#include "rules/MerchantDay.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/ForeignPlace.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <string>

namespace velmora {
namespace {

class ModelOnScreenTest : public test::DataSetGameFixture {
protected:
    CGameState& State() { return TheSession().MutableState(); }
    uint16_t Local() { return static_cast<uint16_t>(State().seat.localMerchant); }
    uint8_t Home() { return State().world.GetMerchant(Local())->homeTown; }
    void Start(bool videos) {
        State().settings.gameType = CGameSettings::kSinglePlayer;
        State().settings.videos = videos ? 1 : 0;
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CEventVideoWindow>(), nullptr);
        ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    }
    // Whether the news ticker holds the line.
    bool HasNews(std::string_view line) {
        for (int i = 0; i < screen.GetNewsCount(); ++i)
            if (screen.GetNewsLine(i).GetText() == line) return true;
        return false;
    }
};

// A port found by the player's expedition shows the new trading place, a
// village the native village; with films off each is only its news line.
TEST_F(ModelOnScreenTest, AFindBeyondTheChartShowsItsOwnPicture) {
    struct Case {
        uint8_t size;
        int type;
        std::string_view news;
    };
    const Case cases[] = {
        {CForeignPlace::kSmallPort, 8, "Descubrimiento de nuevo enclave comercial"},
        {CForeignPlace::kLargePort, 8, "Descubrimiento de nuevo enclave comercial"},
        {CForeignPlace::kVillage, 24, "Nuevo poblado indígena descubierto"_cp},
    };
    for (bool videos : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "size " << int(c.size) << (videos ? ", films" : ", no films"));
            Start(videos);
            CGameState& state = State();
            const uint16_t lead = test::AddFleetShip(state, uint8_t(Local()), Home(), "Halcon", 0, 2);
            const uint16_t convoy = state.ships.FormConvoy(state.world, lead, false, 0, 1);
            ASSERT_NE(state.ships.GetConvoy(convoy), nullptr);
            CForeignPlace& place = state.world.foreignPlaces[3];
            place.place = c.size == CForeignPlace::kVillage ? uint8_t(CForeignPlace::kPorts + 2) : uint8_t(12);
            place.size = c.size;
            place.discoveredTick = -1;
            ASSERT_TRUE(DiscoverForeignPlace(state, 3, convoy));
            if (videos) {
                EXPECT_TRUE(FindWindow<CEventVideoWindow>()->IsVisible());
                EXPECT_EQ(FindWindow<CEventVideoWindow>()->GetCurrentType(), c.type);
                EXPECT_EQ(FindWindow<CEventVideoWindow>()->GetFirstArgument(), Local());
            } else {
                EXPECT_FALSE(FindWindow<CEventVideoWindow>()->IsVisible());
                EXPECT_TRUE(HasNews(c.news));
            }
            screen.EndGame();
            test::EndSmallGame(TheSession());
            test::MakeSmallGame(TheSession());
        }
}

// The first of a month lifts the player to master merchant at home: the
// window shows the step (its news line with films off), and the town view,
// showing his home town, puts his office house of the new standing at the
// town's office place.
TEST_F(ModelOnScreenTest, AStepUpAtHomeShowsItsPictureAndTheNewHouse) {
    for (bool videos : {true, false}) {
        SCOPED_TRACE(videos ? "films" : "no films");
        Start(videos);
        CGameState& state = State();
        CLightningView& view = *FindWindow<CLightningView>();
        ASSERT_TRUE(view.ShowsTown(Home()));
        CMerchant& m = *state.world.GetMerchant(Local());
        ASSERT_EQ(m.townRank[Home()], 0);
        ASSERT_NE(state.world.FindKontor(Local(), Home(), false), nullptr);
        // The small game's towns lay out no office site: one in the shown part.
        GridPoint& at = state.world.GetTown(Home())->grid.viewPoint;
        at = GridPoint{uint8_t(view.GetLeftCol() + 10 - view.GetGridOriginX()),
                       uint8_t(view.GetTopRow() + 10 - view.GetGridOriginY())};
        const int32_t col = at.row + view.GetGridOriginX(), row = at.col + view.GetGridOriginY();
        m.cash = 5000000;
        m.reputation[Home()][0] = 50.0f;
        state.world.day = 1;
        MerchantDaily(state, Local());
        ASSERT_EQ(m.townRank[Home()], 1);
        if (videos) {
            EXPECT_TRUE(FindWindow<CEventVideoWindow>()->IsVisible());
            EXPECT_EQ(FindWindow<CEventVideoWindow>()->GetCurrentType(), 0);
        } else {
            EXPECT_FALSE(FindWindow<CEventVideoWindow>()->IsVisible());
            EXPECT_TRUE(HasNews(m.isMale ? "Eres maestro mercader" : "Maestro mercader"));
        }
        const uint32_t* cell = view.CellAt(kLayerObjects, col, row);
        ASSERT_NE(cell, nullptr);
        CStdObj* house = view.GetObjects().Get(CellIndex(*cell));
        ASSERT_NE(house, nullptr) << "no house at the office place";
        EXPECT_EQ(house->GetType(), 44);
        screen.EndGame();
        test::EndSmallGame(TheSession());
        test::MakeSmallGame(TheSession());
    }
}

// Several players at one computer: the clock stands while a player has his
// turn, so the top bar's ship counts are those of the player whose turn it
// is, not of the one before.
TEST_F(ModelOnScreenTest, ATurnCountsTheNextPlayersShips) {
    State().settings.gameType = CGameSettings::kHotseat;
    ASSERT_TRUE(screen.Init());
    CGameState& state = State();
    CMerchant& next = *state.world.GetMerchant(1);
    next.computerFlags = 0;
    ASSERT_TRUE(next.IsHuman());
    const uint8_t town = next.homeTown;
    for (const char* name : {"Gaviota", "Cormoran", "Alcatraz"}) test::AddFleetShip(state, 1, town, name, kShipIdle, 1);
    state.ships.localInPort = 7;
    state.ships.localAtSea = 5;
    TheSession().GiveTurn(1, 0, town);
    EXPECT_EQ(state.seat.localMerchant, 1u);
    EXPECT_EQ(state.ships.localInPort, 3);
    EXPECT_EQ(state.ships.localAtSea, 0);
    GameView().SetSeaChartView();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(screen.GetShipsInPortText(), "3");
}

} // namespace
} // namespace velmora
