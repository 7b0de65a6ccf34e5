// A purchase from click to top bar in a one-player game: the trade action
// for the player's ship in his home town opens the market, a click queues
// the purchase, the game screen's session pass executes it, and the next
// frames show the cargo in the window and less cash in the top bar.
#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/GameScreenKit.h"
#include "parchments/TradeParchment.h"
#include "ships/ShipManager.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

constexpr int kGrain = 0;

class TradeEndToEndTest : public test::GameScreenFixture {
protected:
    // The game's own trade window, loaded from a small chart of our own, and
    // a ship of the player's with room for twenty loads in his home town,
    // whose market holds forty loads of grain.
    void SetUpMarket() {
        Start();
        dir.Write("scripts/trade.ini", "[Tradeparchment0]\nChartFile = ./scripts/trade.ini\nChartID = 1\n"
                                       "[Chart1]\nColumns = 6\nRows = 20\nRowHeight = 10\n"
                                       "ColumnSize = 50 20 20 20 20 20\n");
        ASSERT_NE(FindWindow<CTradeParchment>(), nullptr);
        FindWindow<CTradeParchment>()->Load("./scripts/trade.ini", 0);
        CGameState& state = Session().MutableState();
        const uint16_t player = static_cast<uint16_t>(state.seat.localMerchant);
        merchant = state.world.GetMerchant(player);
        merchant->cash = 50000;
        const uint8_t home = merchant->homeTown;
        CTown& town = *state.world.GetTown(home);
        town.buildingFlags |= TownBuildings::kMarketOpen;
        town.stock[kGrain] = 40 * kLoadUnits;
        town.ComputeThresholds(true, 3, 0);
        shipRecord = state.ships.AllocShip(state.world, state.townTable, &shipIndex, home, ShipKind::InPort);
        ASSERT_NE(shipRecord, nullptr);
        shipRecord->owner = static_cast<uint8_t>(player);
        std::fill(std::begin(shipRecord->weapons), std::end(shipRecord->weapons), kSlotEmpty);
        shipRecord->capacity = 20 * kLoadUnits;
        shipRecord->RecountCargo();
    }

    CMerchant* merchant = nullptr;
    CShip* shipRecord = nullptr;
    uint16_t shipIndex = 0;
};

TEST_F(TradeEndToEndTest, AClickBuysGrainAndTheNextPassShowsCargoAndCash) {
    ASSERT_NO_FATAL_FAILURE(SetUpMarket());
    CTradeParchment& window = *FindWindow<CTradeParchment>();
    CGameState& state = Session().MutableState();
    CMerchant& merchant = *this->merchant;
    CShip* s = shipRecord;
    const uint16_t ship = shipIndex;

    ASSERT_TRUE(OpenTradeForSelection(state, ship).opened);
    ASSERT_TRUE(window.IsShown());
    const int32_t cashBefore = merchant.cash;
    auto settle = [&] {
        for (int i = 0; i < 200 && screen.GetMoneyShown() != merchant.cash; ++i) {
            g_FrameClock.gameClock += 20;
            screen.OnFrame();
        }
        return screen.GetMoneyShown();
    };
    EXPECT_EQ(settle(), cashBefore);

    // Five loads, one click.
    g_KeyState[static_cast<uint8_t>('2')] = 1;
    window.Update();
    window.GetFirstButton(kGrain).HandleMouseEvent({}, kMouseLeftDown);
    window.Update();
    window.GetFirstButton(kGrain).HandleMouseEvent({}, kMouseLeftUp);
    EXPECT_EQ(s->cargo[kGrain], 0);

    // The game screen's frame runs the session loop, then the window looks.
    screen.Update();
    window.Update();
    EXPECT_EQ(s->cargo[kGrain], 5 * kLoadUnits);
    EXPECT_EQ(window.GetRight()[kGrain], 5);
    EXPECT_EQ(window.GetLeft()[kGrain], 35);
    EXPECT_LT(merchant.cash, cashBefore);
    EXPECT_EQ(settle(), merchant.cash);
}

// A quick click: pressed and released between two frames of the window,
// it still buys once.
TEST_F(TradeEndToEndTest, AClickWithinOneFrameBuysOnce) {
    ASSERT_NO_FATAL_FAILURE(SetUpMarket());
    CTradeParchment& window = *FindWindow<CTradeParchment>();
    ASSERT_TRUE(OpenTradeForSelection(Session().State(), shipIndex).opened);
    window.Update();
    g_KeyState[static_cast<uint8_t>('1')] = 1;
    CKestrelButton& buy = window.GetFirstButton(kGrain);
    buy.OnMouseEnter(0);
    buy.HandleMouseEvent({}, kMouseLeftDown);
    buy.HandleMouseEvent({}, kMouseLeftUp);
    window.Update();
    screen.Update();
    window.Update();
    EXPECT_EQ(shipRecord->cargo[kGrain], kLoadUnits);
    // Later frames with no press buy nothing more.
    for (int i = 0; i < 5; ++i) {
        g_FrameClock.gameClock += 1000;
        window.Update();
        screen.Update();
    }
    EXPECT_EQ(shipRecord->cargo[kGrain], kLoadUnits);
}

} // namespace
} // namespace velmora
