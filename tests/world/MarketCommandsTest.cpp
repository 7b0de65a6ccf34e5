// Trading between a town's market, ships, convoys and the trading office by
// commands 1, 2, 8, 25, 26 and 27.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Runs trading commands against a small world and compares cargo, town stock, office stock and
// cash afterwards. The fixture opens the markets and puts one ship of merchant 1 in town 1; all
// tests but one then call a handler at once through Run, and that one goes through the session's
// queue. Handlers, price model and tests share the state behind TestState, so an expected price is
// taken before the command that moves the goods. Amounts are in small units, 200 to a barrel and
// 2000 to a load.
constexpr int kBeer = 3;   // barrels
constexpr int kGrain = 0;  // loads
constexpr int kSkins = 9;  // barrels

class MarketCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().prices.Clear();
        TestState().ships.Clear();
        InstallGameCommandHandlers(table);
        OpenMarkets(TestState().world);
        ship = NewShipInPort(1, 1);
    }
    void TearDown() override {
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    // These accessors dereference the lookup unchecked, so pass them existing indices; the bad
    // index 999 below travels only inside a command.
    CShip& Ship(uint16_t i) { return *TestState().ships.GetShip(i); }
    CTown& Town(uint32_t i) { return *TestState().world.GetTown(i); }
    CMerchant& Owner() { return *TestState().world.GetMerchant(1); }
    // Sender 0 may act for merchant 1's ship and sender 3 may not, so leaving the sender out tests
    // the trade itself.
    void Run(int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t sender = 0) {
        CGameCommand cmd(id, a1, a2, a3, 0);
        cmd.sender = sender;
        table.Execute(TestState(), cmd);
    }

    SessionReset session;
    CCommandTable table;
    uint16_t ship = 0xFFFF;
};

TEST_F(MarketCommands, SellingMoreThanTheCargoSellsAll) {
    Ship(ship).cargo[kBeer] = 1000;
    const int32_t cash = Owner().cash;
    const int32_t expected = TestState().prices.GetSaleRevenue(TestState().world, kBeer, 1, 1000);
    // 5000 is asked but 1000 is aboard, so the sale is cut to the cargo, and the expected revenue
    // is priced for 1000.
    Run(kSellFromShip, 5000, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 0);
    EXPECT_EQ(Owner().cash - cash, expected);
    EXPECT_EQ(Town(1).stock[kBeer], 1000);
    EXPECT_EQ(Owner().accounts[kAccOwnSales], expected);
}

TEST_F(MarketCommands, ASaleQueuedByThePlayerRunsInTheSessionLoop) {
    Ship(ship).cargo[kBeer] = 1000;
    Town(1).stock[kBeer] = 500;
    const int32_t cash = Owner().cash;
    const int32_t revenue = TestState().prices.GetSaleRevenue(TestState().world, kBeer, 1, 600);
    // With a revenue of zero the cash check below would pass even if nothing was paid.
    ASSERT_GT(revenue, 0);
    TestSession().QueueCommand(CGameCommand(kSellFromShip, 600, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1)));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 1000) << "nothing happens before the batch runs";
    TestSession().ProcessCommands(0);
    EXPECT_EQ(Ship(ship).cargo[kBeer], 400);
    EXPECT_EQ(Owner().cash, cash + revenue);
    EXPECT_EQ(Town(1).stock[kBeer], 1100);
    EXPECT_NE(Ship(ship).changeFlags & kShipChangedCargo, 0);
}

TEST_F(MarketCommands, BuyingRoundsToWholeBarrelsOrLoads) {
    // 350 holds one whole barrel of 200, so 200 is bought and 150 stays behind.
    Town(1).stock[kBeer] = 350;
    Run(kBuyToShip, 1000, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 200);
    EXPECT_EQ(Town(1).stock[kBeer], 150);
    // 1500 is less than one load of 2000, so nothing moves; counted in barrels, 1400 would have.
    Town(1).stock[kGrain] = 1500;
    Run(kBuyToShip, 4000, CGameCommand::Pack16(kGrain, ship), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kGrain], 0);
    EXPECT_EQ(Town(1).stock[kGrain], 1500);
}

TEST_F(MarketCommands, APurchaseTheCashCannotPayIsFitted) {
    Town(1).stock[kSkins] = 20000;
    Owner().cash = 1000;
    // The town has enough for the order, so its stock is not what cuts it. Refusing the order
    // outright would fail the first check, overdrawing the cash the last one.
    Run(kBuyToShip, 10000, CGameCommand::Pack16(kSkins, ship), CGameCommand::Pack16(1, 1));
    EXPECT_GT(Ship(ship).cargo[kSkins], 0);
    EXPECT_LT(Ship(ship).cargo[kSkins], 10000);
    EXPECT_GE(Owner().cash, 0);
}

TEST_F(MarketCommands, BoycottBlocksSingleShipsButNotConvoys) {
    // The mask has one bit for each town: bit 1 bars him from town 1, where the ship lies.
    Owner().banMask = 1u << 1;
    Ship(ship).cargo[kBeer] = 400;
    Town(1).stock[kBeer] = 4000;
    Run(kSellFromShip, 400, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1));
    Run(kBuyToShip, 400, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 400);
    EXPECT_EQ(Town(1).stock[kBeer], 4000);

    uint16_t head = 0xFFFF;
    const uint16_t convoy = TestState().ships.NewConvoy(head, ship);
    ASSERT_NE(convoy, 0xFFFF);
    CConvoy& c = *TestState().ships.GetConvoy(convoy);
    c.firstShip = ship;
    c.town = 1;
    Ship(ship).next = 0xFFFF;
    // A convoy command takes the convoy's index where the others take the ship's. With the ban
    // still set, selling 400 lifts the stock from 4000 to 4400 and buying 200 leaves 4200.
    Run(kConvoyTradeSell, 400, CGameCommand::Pack16(kBeer, convoy), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 0);
    EXPECT_EQ(Town(1).stock[kBeer], 4400);
    Run(kConvoyTradeBuy, 200, CGameCommand::Pack16(kBeer, convoy), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 200);
    EXPECT_EQ(Town(1).stock[kBeer], 4200);
}

TEST_F(MarketCommands, ConvoyPurchaseStopsWhenTheMoneyRunsOut) {
    const uint16_t second = NewShipInPort(1, 1);
    uint16_t head = 0xFFFF;
    const uint16_t convoy = TestState().ships.NewConvoy(head, ship);
    CConvoy& c = *TestState().ships.GetConvoy(convoy);
    c.firstShip = ship;
    c.town = 1;
    // The chain's order decides the result: the first ship is served first and uses up the money,
    // so the second stays empty.
    Ship(ship).next = second;
    Ship(second).next = 0xFFFF;
    // More than the 80000 ordered, so the stock cannot be what stops the purchase.
    Town(1).stock[kSkins] = 100000;
    // Enough for part of the first ship only.
    Owner().cash = TestState().prices.GetPurchaseCost(TestState().world, kSkins, 1, 10000);
    Run(kConvoyTradeBuy, 80000, CGameCommand::Pack16(kSkins, convoy), CGameCommand::Pack16(1, 1));
    EXPECT_GT(Ship(ship).cargo[kSkins], 0);
    EXPECT_EQ(Ship(second).cargo[kSkins], 0);
    EXPECT_GE(Owner().cash, 0);
    EXPECT_EQ(Town(1).stock[kSkins], 100000 - Ship(ship).cargo[kSkins]);
}

TEST_F(MarketCommands, GoodsMoveBetweenShipAndOffice) {
    CKontor* office = TestState().world.FindKontor(1, 1, true);
    ASSERT_NE(office, nullptr);
    office->AddGoods(kBeer, 1000, 0.5f);
    // Here the ship is packed before the good, the reverse of the market commands. 600 of the
    // office's 1000 are loaded, and they bring their average price of 0.5 along.
    Run(kTransferOfficeGoods, -600, CGameCommand::Pack16(ship, kBeer), CGameCommand::Pack8(0, 0, 1, 0));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 600);
    EXPECT_EQ(office->stock[kBeer], 400);
    EXPECT_FLOAT_EQ(Ship(ship).avgPrice[kBeer], 0.5f);
    // Only 600 are aboard, so the 1000 asked is cut to that and the office is back at 400 + 600.
    Run(kTransferOfficeGoods, 1000, CGameCommand::Pack16(ship, kBeer), CGameCommand::Pack8(0, 0, 0, 0));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 0);
    EXPECT_EQ(office->stock[kBeer], 1000);
    // A full ship takes nothing.
    Ship(ship).capacity = 0;
    Run(kTransferOfficeGoods, 400, CGameCommand::Pack16(ship, kBeer), CGameCommand::Pack8(0, 0, 1, 0));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 0);
    EXPECT_EQ(office->stock[kBeer], 1000);
}

TEST_F(MarketCommands, BadCommandsChangeNothing) {
    Ship(ship).cargo[kBeer] = 400;
    Town(1).stock[kBeer] = 4000;
    Town(2).stock[kBeer] = 4000;
    const int32_t cash = Owner().cash;
    // Each row spoils one part of an otherwise good order. The towns are numbered 0 to 2, so town
    // 3 does not exist, while town 2 does but is not where the ship lies.
    const struct {
        const char* what;
        int32_t id, a1, a2, a3, sender;
    } cases[] = {
        {"negative sale", kSellFromShip, -400, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1), 0},
        {"negative purchase", kBuyToShip, -400, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1), 0},
        {"good out of range", kSellFromShip, 200, CGameCommand::Pack16(24, ship), CGameCommand::Pack16(1, 1), 0},
        {"no such ship", kSellFromShip, 200, CGameCommand::Pack16(kBeer, 999), CGameCommand::Pack16(1, 1), 0},
        {"no such town", kSellFromShip, 200, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 3), 0},
        {"ship in another town", kSellFromShip, 200, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 2), 0},
        {"another player's ship", kSellFromShip, 200, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1), 3},
    };
    // The world is not reset between rows, so a row that changes something makes the later ones
    // fail as well.
    for (const auto& c : cases) {
        Run(c.id, c.a1, c.a2, c.a3, c.sender);
        EXPECT_EQ(Ship(ship).cargo[kBeer], 400) << c.what;
        EXPECT_EQ(Town(1).stock[kBeer], 4000) << c.what;
        EXPECT_EQ(Town(2).stock[kBeer], 4000) << c.what;
        EXPECT_EQ(Owner().cash, cash) << c.what;
    }
    // A ship at sea trades with nobody.
    Ship(ship).state = kShipAtSea;
    // The ship's town is still 1, so its state alone must stop the sale.
    Run(kSellFromShip, 200, CGameCommand::Pack16(kBeer, ship), CGameCommand::Pack16(1, 1));
    EXPECT_EQ(Ship(ship).cargo[kBeer], 400);
}

} // namespace
