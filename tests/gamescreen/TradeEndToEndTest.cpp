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
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {
namespace {

constexpr int kGrain = 0;

class TradeEndToEndTest : public test::GameScreenFixture {};

TEST_F(TradeEndToEndTest, AClickBuysGrainAndTheNextPassShowsCargoAndCash) {
    Start();
    dir.Write("scripts/trade.ini", "[Tradeparchment0]\nChartFile = ./scripts/trade.ini\nChartID = 1\n"
                                   "[Chart1]\nColumns = 6\nRows = 20\nRowHeight = 10\nColumnSize = 50 20 20 20 20 20\n");
    // The game's own trade window, loaded from a small chart of our own.
    ASSERT_NE(g_TradeParchment, nullptr);
    CTradeParchment& window = *g_TradeParchment;
    window.Load("./scripts/trade.ini", 0);

    CGameState& state = Session().State();
    const uint16_t player = static_cast<uint16_t>(state.seat.localMerchant);
    CMerchant& merchant = *state.world.GetMerchant(player);
    merchant.cash = 50000;
    const uint8_t home = merchant.homeTown;
    CTown& town = *state.world.GetTown(home);
    town.buildingFlags |= TownBuildings::kMarketOpen;
    town.stock[kGrain] = 40 * kLoadUnits;
    town.ComputeThresholds(true, 3, 0);
    uint16_t ship = 0;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &ship, home, ShipKind::InPort);
    ASSERT_NE(s, nullptr);
    s->owner = static_cast<uint8_t>(player);
    std::fill(std::begin(s->weapons), std::end(s->weapons), kSlotEmpty);
    s->capacity = 20 * kLoadUnits;
    s->RecountCargo();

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

} // namespace
} // namespace velmora
