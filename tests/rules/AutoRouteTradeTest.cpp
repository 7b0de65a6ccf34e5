// A route ship at its stop: merchant 0's ship lies in town 1 with a captain
// who does not haggle, on a route of one marked stop in town 1; the markets
// are open with round thresholds. What the ship sells and buys there, and
// why its route stops.

#include <gtest/gtest.h>

#include "../world/WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/AutoRoutes.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"

#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;
constexpr uint16_t kMerchant = 0;
constexpr uint8_t kTown = 1;
constexpr int kGrain = 0; // traded by the load
constexpr int kBeer = 3;  // traded by the barrel
constexpr int kSalt = 4;
constexpr int kFurs = 9;

class RouteTrade : public ::testing::Test, public IGameView {
protected:
    void SetUp() override {
        previous = SetGameView(this);
        MakeWorld(World(), 3, 2);
        OpenMarkets(World());
        TestState().ships.Clear();
        ship = NewShipInPort(kMerchant, kTown);
        ASSERT_NE(ship, kNoIndex);
        Ship().captain = TestState().ships.AllocCaptain(World(), false);
        TestState().ships.GetPerson(Ship().captain)->skills[1] = 0;
        Ship().crew = 40;
        Ship().supplies = 1000;
        Owner().cash = 1000000;
        for (int g = 0; g < kGoodsCount; ++g) Town().stock[g] = 20000;
        Cmd c(kNewRoute, ship, kTown, 1);
        c.sender = kHostSlot;
        ExecuteCommand(TestState(), c);
        ASSERT_NE(Ship().routeStop, kNoIndex);
        // No orders but those a test gives.
        Stop().limit.fill(0);
        Stop().amount.fill(0);
        Ship().autoFlags = 1;
    }
    void TearDown() override {
        SetGameView(previous);
        TestState().ships.Clear();
        World().Clear(0);
    }
    void InterruptForEvent(uint16_t merchant, int, int, int, int kind, uint16_t) override {
        interrupts.emplace_back(merchant, kind);
    }

    static CWorld& World() { return TestState().world; }
    static CTown& Town() { return *World().GetTown(kTown); }
    static CMerchant& Owner() { return *World().GetMerchant(kMerchant); }
    CShip& Ship() { return *TestState().ships.GetShip(ship); }
    CRouteStop& Stop() { return *TestState().ships.Routes().Get(Ship().routeStop); }
    void Order(int good, int32_t limit, int32_t amount) {
        Stop().limit[static_cast<size_t>(good)] = limit;
        Stop().amount[static_cast<size_t>(good)] = amount;
    }
    void Trade(CKontor* office = nullptr) { TradeAtStop(TestState(), ship, office); }
    // The ship leads a convoy of itself and `second`, idle in port.
    uint16_t MakeConvoy(uint16_t second) {
        CShipManager& sm = TestState().ships;
        sm.RemoveFromPortList(ship);
        sm.RemoveFromPortList(second);
        uint16_t none = kNoIndex;
        const uint16_t convoy = sm.NewConvoy(none, ship);
        Ship().next = second;
        sm.GetShip(second)->convoy = convoy;
        sm.GetShip(second)->next = kNoIndex;
        CConvoy& c = *sm.GetConvoy(convoy);
        c.UpdateTotals(sm);
        c.town = kTown;
        c.state = kShipIdle;
        return convoy;
    }
    static int32_t Revenue(int good, int32_t n) { return TestState().prices.GetSaleRevenue(World(), good, kTown, n); }
    static int32_t Cost(int good, int32_t n) { return TestState().prices.GetPurchaseCost(World(), good, kTown, n); }

    IGameView* previous = nullptr;
    uint16_t ship = kNoIndex;
    std::vector<std::pair<uint16_t, int>> interrupts;
};

} // namespace

TEST_F(RouteTrade, SalesStopAtTheFloorTheAmountOrTheHold) {
    // Sold down to the floor: the floor lies just above what the fifth of
    // ten bales would fetch, so four go and the fifth stays.
    Ship().cargo[kFurs] = 2000;
    Town().stock[kFurs] = 20000 + 4 * 200;
    const int32_t fifth = Revenue(kFurs, 200);
    Town().stock[kFurs] = 20000 + 3 * 200;
    const int32_t fourth = Revenue(kFurs, 200);
    Town().stock[kFurs] = 20000;
    ASSERT_GT(fourth, fifth + 1);
    Order(kFurs, fifth + 1, 100000);
    const int32_t cash = Owner().cash;
    Trade();
    EXPECT_EQ(Ship().cargo[kFurs], 1200);
    const int32_t earned = Owner().cash - cash;
    Town().stock[kFurs] = 20000;
    // One sale or a sale and its extra bale: the same money to a coin.
    EXPECT_NEAR(earned, Revenue(kFurs, 800), 2);
    Ship().cargo[kFurs] = 0;

    struct Case {
        const char* what;
        int good;
        int32_t cargo, limit, amount, sold;
    };
    const Case cases[] = {
        {"a floor above every price", kBeer, 2000, 1000000000, 100000, 0},
        {"bound by the amount: whole units, no extra one", kGrain, 20000, 1, 5000, 4000},
        {"bound by the hold", kSalt, 600, 1, 100000, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop().limit.fill(0);
        Stop().amount.fill(0);
        for (int g = 0; g < kGoodsCount; ++g) Ship().cargo[g] = 0;
        Town().stock[c.good] = 20000;
        Ship().cargo[c.good] = c.cargo;
        Order(c.good, c.limit, c.amount);
        const int32_t expect = Revenue(c.good, c.sold);
        const int32_t before = Owner().cash;
        Trade();
        EXPECT_EQ(c.cargo - Ship().cargo[c.good], c.sold);
        EXPECT_EQ(Town().stock[c.good], 20000 + c.sold);
        EXPECT_EQ(Owner().cash - before, c.sold ? expect : 0);
    }
}

TEST_F(RouteTrade, TooLittleCashBuysTheAffordableShareInWholeUnits) {
    Order(kBeer, -1000000, 2000);
    const int32_t cost = Cost(kBeer, 2000);
    Owner().cash = cost / 3;
    const int32_t cash = Owner().cash;
    const int32_t expect = static_cast<int32_t>(int64_t{cash} * 2000 / cost / 200 * 200);
    const int32_t expectCost = Cost(kBeer, expect);
    Trade();
    EXPECT_EQ(Ship().cargo[kBeer], expect);
    EXPECT_GT(expect, 0);
    EXPECT_EQ(Owner().cash, cash - expectCost);
    EXPECT_GE(Owner().cash, 0);

    // A captain who haggles pays less for the same; no cash buys nothing.
    Ship().cargo[kBeer] = 0;
    TestState().ships.GetPerson(Ship().captain)->skills[1] = 255;
    Owner().cash = 1000000;
    const int32_t full = Cost(kBeer, 2000);
    Trade();
    EXPECT_EQ(Ship().cargo[kBeer], 2000);
    EXPECT_EQ(1000000 - Owner().cash, full * 90 / 100);
    Ship().cargo[kBeer] = 0;
    Owner().cash = 0;
    Trade();
    EXPECT_EQ(Ship().cargo[kBeer], 0);
    EXPECT_EQ(Owner().cash, 0);
}

TEST_F(RouteTrade, ABoycottingTownNeitherBuysNorSellsButTheOfficeMovesGoOn) {
    CKontor* office = World().FindKontor(kMerchant, kTown, true);
    ASSERT_NE(office, nullptr);
    office->stock[kSalt] = 4000;
    Owner().banMask |= 1u << kTown;
    Ship().cargo[kGrain] = 4000;
    Ship().cargo[kBeer] = 1000;
    Order(kGrain, 1, 100000);     // sell
    Order(kSalt + 1, -100000, 2000); // buy honey
    Order(kBeer, 0, -600);        // deliver to the office
    Order(kSalt, 0, 2000);        // take from the office
    const int32_t cash = Owner().cash;
    Trade(office);
    EXPECT_EQ(Ship().cargo[kGrain], 4000);
    EXPECT_EQ(Ship().cargo[kSalt + 1], 0);
    EXPECT_EQ(Owner().cash, cash);
    EXPECT_EQ(Ship().cargo[kBeer], 400);
    EXPECT_EQ(office->stock[kBeer], 600);
    EXPECT_EQ(Ship().cargo[kSalt], 2000);
    EXPECT_EQ(office->stock[kSalt], 2000);
}

TEST_F(RouteTrade, TheMarkedStopReportsTheTakingsByLetter) {
    Ship().cargo[kGrain] = 4000;
    Order(kGrain, 1, 4000);
    const int32_t takings = Revenue(kGrain, 4000);
    Trade();
    const std::vector<uint16_t> letters = TestState().letters.ListOf(kMerchant);
    ASSERT_FALSE(letters.empty());
    const CLetter& l = *TestState().letters.GetLetter(letters.front());
    EXPECT_EQ(l.type, 7);
    EXPECT_EQ(l.key, kTown);
    EXPECT_EQ(l.U16At(8), Ship().nameIndex);
    EXPECT_EQ(static_cast<int32_t>(l.U32At(12)), takings);
    EXPECT_EQ(Ship().routeRevenue, 0);
    // An unmarked stop keeps the takings for the next report.
    Stop().flags = 0;
    Ship().cargo[kGrain] = 2000;
    Trade();
    EXPECT_EQ(TestState().letters.ListOf(kMerchant).size(), letters.size());
    EXPECT_GT(Ship().routeRevenue, 0);
}

TEST_F(RouteTrade, AOneStopRouteTradesEachVisitAndEndsWhenNothingIsLeft) {
    // Two visits' worth of barrels to buy, 20 a visit, room for 40.
    Ship().RecountLoad();
    Ship().capacity = 8000 + Ship().usedSpace;
    ASSERT_EQ(Ship().RecountLoad(), 8000);
    Order(kBeer, -1000000, 4000);
    AutoRouteStep(TestState(), ship);
    EXPECT_EQ(Ship().cargo[kBeer], 4000);
    EXPECT_EQ(Ship().state, kShipWaiting);
    EXPECT_EQ(Ship().destTown, kTown);
    EXPECT_TRUE(Ship().autoFlags & 1);
    EXPECT_TRUE(interrupts.empty());
    Ship().state = kShipIdle;
    AutoRouteStep(TestState(), ship);
    EXPECT_EQ(Ship().cargo[kBeer], 8000);
    EXPECT_FALSE(Ship().autoFlags & 3);
    EXPECT_TRUE(Ship().changeFlags & kShipChangedRoute);
    ASSERT_EQ(interrupts.size(), 1u);
    EXPECT_EQ(interrupts[0], std::make_pair(kMerchant, 36));
}

TEST_F(RouteTrade, ARouteShipThatMayNotSailStopsWithItsReason) {
    struct Case {
        const char* what;
        void (*spoil)(CShip&);
        int code;
    };
    const Case cases[] = {
        {"holed", [](CShip& s) { s.hull = s.maxHull / 10 - 1; }, 35},
        {"short of crew", [](CShip& s) { s.crew = 1; }, 40},
        {"overloaded", [](CShip& s) { s.cargo[kSalt] = s.capacity * 2; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        interrupts.clear();
        Ship().hull = Ship().maxHull;
        Ship().crew = 40;
        Ship().cargo[kSalt] = 0;
        Ship().state = kShipIdle;
        Ship().autoFlags = 1;
        c.spoil(Ship());
        Ship().RecountLoad();
        AutoRouteStep(TestState(), ship);
        EXPECT_FALSE(Ship().autoFlags & 3);
        ASSERT_EQ(interrupts.size(), 1u);
        EXPECT_EQ(interrupts[0].second, c.code);
    }
    // A ship whose stop is gone: off, code 0.
    interrupts.clear();
    Ship().cargo[kSalt] = 0;
    Ship().RecountLoad();
    Ship().autoFlags = 1;
    Ship().routeStop = kNoIndex;
    AutoRouteStep(TestState(), ship);
    ASSERT_EQ(interrupts.size(), 1u);
    EXPECT_EQ(interrupts[0].second, 0);
}

TEST_F(RouteTrade, AStopInAnotherTownSendsTheShipThere) {
    Stop().town = 2;
    AutoRouteStep(TestState(), ship);
    EXPECT_EQ(Ship().state, kShipLeaving);
    EXPECT_EQ(Ship().destTown, 2);
    EXPECT_EQ(Ship().fromTown, kTown);
    EXPECT_TRUE(interrupts.empty());
}

TEST_F(RouteTrade, ATurnedAwayShipSailsForWorkElseHomeElseTheNearestOpenLeagueTown) {
    // Three stops: town 1 (nothing to do), town 2 (beer to sell), town 0.
    CRouteStops& routes = TestState().ships.Routes();
    const uint16_t first = Ship().routeStop;
    const uint16_t second = routes.Grow(), third = routes.Grow();
    routes.Get(first)->next = second;
    routes.Get(second)->next = third;
    routes.Get(third)->next = first;
    routes.Get(second)->town = 2;
    routes.Get(third)->town = 0;
    routes.Get(second)->limit.fill(0);
    routes.Get(second)->amount.fill(0);
    routes.Get(third)->limit.fill(0);
    routes.Get(third)->amount.fill(0);
    routes.Get(second)->limit[kBeer] = 1;
    routes.Get(second)->amount[kBeer] = 2000;
    Ship().cargo[kBeer] = 2000;
    Ship().RecountLoad();
    Ship().state = kShipAtSea;
    Ship().town = 255;
    SailToNextStop(TestState(), ship);
    EXPECT_EQ(Ship().routeStop, second);
    EXPECT_EQ(Ship().destTown, 2);

    // Nothing to do anywhere: home (town 0), unless its port is shut; then
    // the nearest open league town.
    Ship().cargo[kBeer] = 0;
    Ship().RecountLoad();
    Owner().homeTown = 0;
    SailToNextStop(TestState(), ship);
    EXPECT_EQ(Ship().destTown, 0);
    EXPECT_EQ(Ship().routeStop, second) << "back where the walk began";
    World().GetTown(0)->situation |= TownSituation::kIce;
    World().GetTown(2)->situation |= TownSituation::kLeagueTown;
    SailToNextStop(TestState(), ship);
    EXPECT_EQ(Ship().destTown, 2);
    World().GetTown(2)->situation &= ~TownSituation::kLeagueTown;
    SailToNextStop(TestState(), ship);
    EXPECT_EQ(Ship().destTown, 255) << "no town: it stays where it is";
}

TEST_F(RouteTrade, AConvoyTradesWithEveryShipOfTheOwnerAndSharesTheStopsOrders) {
    const uint16_t second = NewShipInPort(kMerchant, kTown);
    CShipManager& sm = TestState().ships;
    const uint16_t convoy = MakeConvoy(second);
    CConvoy& c = *sm.GetConvoy(convoy);
    // Six loads to sell between them, four at most: the lead sells its
    // three, the second one only one.
    Ship().cargo[kGrain] = 6000;
    sm.GetShip(second)->cargo[kGrain] = 6000;
    Order(kGrain, 1, 8000);
    AutoRouteDepart(TestState(), convoy);
    EXPECT_EQ(Ship().cargo[kGrain], 0);
    EXPECT_EQ(sm.GetShip(second)->cargo[kGrain], 4000);
    EXPECT_EQ(Stop().amount[kGrain], 8000) << "the stop itself keeps its orders";
    // The report names the convoy (bit 15 of the ship's name) with the sum.
    const std::vector<uint16_t> letters = TestState().letters.ListOf(kMerchant);
    ASSERT_FALSE(letters.empty());
    const CLetter& l = *TestState().letters.GetLetter(letters.front());
    EXPECT_EQ(l.type, 7);
    EXPECT_EQ(l.U16At(8), static_cast<uint16_t>(Ship().nameIndex | 0x8000));
    // The second ship still has grain to sell here: the convoy stays on.
    EXPECT_EQ(c.state, kShipWaiting);
    EXPECT_EQ(Ship().destTown, kTown);
    EXPECT_TRUE(interrupts.empty());
    // Nothing left to do: the route is off with code 37.
    sm.GetShip(second)->cargo[kGrain] = 0;
    Ship().RecountLoad();
    sm.GetShip(second)->RecountLoad();
    c.state = kShipIdle;
    Ship().state = kShipIdle;
    Stop().amount[kGrain] = 0;
    AutoRouteDepart(TestState(), convoy);
    EXPECT_FALSE(Ship().autoFlags & 3);
    ASSERT_EQ(interrupts.size(), 1u);
    EXPECT_EQ(interrupts[0].second, 37);
}

// Furs bought here and sold at the next stop: the market here has too few to
// fill the holds, so the purchase still has "work" after trading. The ship,
// or the convoy, sails on to sell all the same; before, it lay here until its
// holds were full.
TEST_F(RouteTrade, AfterTradingTheShipSailsOnThoughItsPurchaseWasNotFilled) {
    constexpr uint8_t kOther = 2;
    const uint16_t first = Ship().routeStop;
    Cmd add(kAddRouteStop, first, 1, kOther, ship);
    add.sender = kHostSlot;
    ExecuteCommand(TestState(), add);
    const uint16_t sale = TestState().ships.Routes().Get(first)->next;
    ASSERT_NE(sale, first);
    TestState().ships.Routes().Get(sale)->limit[kFurs] = 1;
    TestState().ships.Routes().Get(sale)->amount[kFurs] = kRouteAmountMax;
    Order(kFurs, -100000, kRouteAmountMax);

    for (const bool convoy : {false, true}) {
        SCOPED_TRACE(convoy ? "a convoy" : "a ship");
        Town().stock[kFurs] = 2000;
        Ship().cargo[kFurs] = 0;
        Ship().RecountLoad();
        Ship().routeStop = first;
        Ship().destTown = kTown;
        if (convoy) {
            const uint16_t c = MakeConvoy(NewShipInPort(kMerchant, kTown));
            AutoRouteDepart(TestState(), c);
        } else {
            AutoRouteStep(TestState(), ship);
        }
        EXPECT_GT(Ship().cargo[kFurs], 0) << "the ship bought what the market had";
        EXPECT_EQ(Ship().routeStop, sale);
        EXPECT_EQ(Ship().destTown, kOther);
        EXPECT_TRUE(Ship().autoFlags & 1);
        EXPECT_TRUE(interrupts.empty());
    }
}
