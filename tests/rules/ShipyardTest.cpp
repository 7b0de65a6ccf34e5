#include <gtest/gtest.h>

#include "YardWorld.h"
#include "kit/TempDir.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

using namespace velmora;

namespace {

constexpr uint32_t kStart = test::kYardWorldStart;

// Two towns, a human merchant (0) and a computer merchant (1) living in
// town 0; town 0 has a shipyard building and its quay.
class ShipyardTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeYardWorld(state, dir);
        town = state.world.GetTown(0);
        town->buildingFlags |= TownBuildings::kShipOnSlipway | TownBuildings::kShipyardWorking;
        town->shipyardRate = 12.7f;
        for (auto& th : town->thresholds) th = {10000, 20000, 30000, 40000};
    }

    // A sound ship of `owner` lying in town 0.
    CShip& Ship(uint8_t owner, int shipClass, uint16_t* index = nullptr) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
        InitNewShip(*town, *s, shipClass);
        s->hull = s->maxHull;
        s->owner = owner;
        s->town = 0;
        s->state = kShipIdle;
        CMerchant& m = *state.world.GetMerchant(owner);
        s->nextOfOwner = m.firstShip;
        m.firstShip = i;
        if (index) *index = i;
        return *s;
    }

    void StockOffice(uint16_t merchant, int32_t loadsEach) {
        CKontor* office = state.world.FindKontor(merchant, 0, true);
        for (int g : kShipyardMaterialGoods) office->stock[g] = loadsEach * GoodTradeUnit(g);
    }

    test::TempDir dir{true};
    CGameState state;
    CTown* town = nullptr;
};

TEST_F(ShipyardTest, NewShipCapacityFollowsLevelAndBonusUpToTheClassMaximum) {
    struct Case {
        int shipClass;
        uint8_t level, bonus;
        int32_t loads;
    } cases[] = {
        {0, 2, 5, 25}, // 23 + 5 capped at 25
        {0, 0, 0, 15}, {1, 1, 2, 33}, {2, 7, 0, 52}, // a level above 2 counts as 2
        {3, 0, 20, 70},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shipClass * 100 + c.level * 10 + c.bonus);
        town->shipyardBytes.fill(0);
        town->shipyardBytes[static_cast<size_t>(c.shipClass)] = c.level;
        town->shipyardBytes[static_cast<size_t>(c.shipClass) + 4] = c.bonus;
        CShip s;
        s.level = 2;
        EXPECT_EQ(InitNewShip(*town, s, c.shipClass), c.loads * 2800);
        EXPECT_EQ(s.capacity, c.loads * 2000);
        EXPECT_EQ(s.level, 0);
    }
}

TEST_F(ShipyardTest, BuildableClasses) {
    EXPECT_TRUE(CanBuildShipType(*town, 3));
    EXPECT_FALSE(CanBuildShipType(*town, 4));
    town->shipyardBytes[1] = 0x82;
    EXPECT_FALSE(CanBuildShipType(*town, 1));
    town->situation |= TownSituation::kNoLargeShips;
    EXPECT_TRUE(CanBuildShipType(*town, 0));
    EXPECT_FALSE(CanBuildShipType(*town, 2));
    EXPECT_FALSE(CanBuildShipType(*town, 3));
}

TEST_F(ShipyardTest, RepairFactorByYardRate) {
    const std::pair<float, int32_t> cases[] = {{0.0f, 330}, {2.9f, 330}, {3.0f, 315}, {7.9f, 315}, {8.0f, 300},
                                               {12.9f, 300}, {13.0f, 270}, {20.0f, 270}, {20.5f, 285}};
    for (auto [rate, f] : cases) EXPECT_EQ(RepairFactor(rate), f) << rate;
}

TEST_F(ShipyardTest, RepairCostNeverZeroAndSummedOverAConvoy) {
    town->shipyardRate = 20.0f;
    town->shipyardBytes[0] = 2;
    town->shipyardBytes[4] = 5;
    CShip& s = Ship(0, 0); // 25 loads, hull 70,000
    // A whole hull is billed its hundredth: 50,000 x 700 x 270 x 16 /
    // (70,000 x 2000) = 1080, >> 4 = 67, + 1.
    EXPECT_EQ(ShipRepairCost(*town, s), 68);
    s.hull = 35000;
    EXPECT_EQ(ShipRepairCost(*town, s), (int64_t(50000) * 35000 * 270 * 16 / (int64_t(70000) * 2000) >> 4) + 1);
    CShip broken;
    EXPECT_EQ(ShipRepairCost(*town, broken), 1); // no hull at all: no division
    EXPECT_EQ(GetRepairCost(state, *town, s), ShipRepairCost(*town, s));
}

TEST_F(ShipyardTest, RepairDaysEstimateCountsSixMenAtLeast) {
    CShip& s = Ship(0, 0);
    s.hull = s.maxHull - 1800;
    struct Case {
        uint16_t workers;
        int32_t days;
    } cases[] = {{0, 3}, {3, 3}, {5, 3}, {6, 3}, {9, 2}, {18, 1}};
    for (const Case& c : cases) {
        town->production[1].workers = c.workers;
        EXPECT_EQ(GetRepairDays(state, *town, s, true), c.days) << c.workers;
    }
    // Before the town's step of the day one day less is shown.
    town->production[1].workers = 3;
    state.world.tick = kStart; // tick 0 of the day: town 0 steps at 7
    EXPECT_EQ(GetRepairDays(state, *town, s, false), 2);
    state.world.tick = kStart + 100;
    EXPECT_EQ(GetRepairDays(state, *town, s, false), 3);
}

TEST_F(ShipyardTest, ValueIsTheBestBuildPriceByTheHullLeft) {
    CShip& s = Ship(0, 0);
    // 55 x 11 + 206 x 3 + 255 x 3 + 440 x 3 + 55 x 20 + 8800.
    EXPECT_EQ(GetShipValue(state, 0, s), 13208);
    s.hull = s.maxHull / 2;
    EXPECT_EQ(GetShipValue(state, 0, s), 6604);
    s.maxHull = 0;
    EXPECT_EQ(GetShipValue(state, 0, s), 0);
}

TEST_F(ShipyardTest, BuildQuoteBuysWhatIsMissingFromTheTown) {
    StockOffice(0, 100);
    town->production[1].workers = 5;
    CShipyardQuote q;
    ASSERT_TRUE(GetShipBuildCost(state, *town, q, 0, 0));
    // 15 loads: 2 x 450 + 7650 + 12 (the rate truncated), nothing bought.
    EXPECT_EQ(q.capacityLoads, 15);
    EXPECT_EQ(q.price, 8562);
    // 15 loads are 42,000 hull points: 84 days of 5 men's work.
    EXPECT_EQ(q.days, 42000 / 500);
    EXPECT_EQ(q.materialsCost, 0);

    // Without the office's pitch the town sells 20 barrels of it.
    state.world.FindKontor(0, 0, false)->stock[15] = 0;
    town->stock[15] = 30 * 200;
    ASSERT_TRUE(GetShipBuildCost(state, *town, q, 0, 0));
    EXPECT_EQ(q.bought[4], 20);
    EXPECT_EQ(q.materialsCost, state.prices.GetPurchaseCost(15, CPriceModel::MarketOf(*town, 15), 4000));
    EXPECT_EQ(q.price, 8562 + q.materialsCost);

    // The town has too little: not possible, and the purchase is cut.
    town->stock[15] = 5 * 200 + 199;
    EXPECT_FALSE(GetShipBuildCost(state, *town, q, 0, 0));
    EXPECT_FALSE(q.possible);
    EXPECT_EQ(q.bought[4], 5);

    // No quay workers: the estimate counts one man, no division by zero.
    town->stock[15] = 30 * 200;
    town->production[1].workers = 0;
    GetShipBuildCost(state, *town, q, 0, 0);
    EXPECT_EQ(q.days, 42000 / 100);
    // No shipyard building, no quote.
    town->buildingFlags &= ~TownBuildings::kShipOnSlipway;
    EXPECT_FALSE(GetShipBuildCost(state, *town, q, 0, 0));
}

TEST_F(ShipyardTest, OrderTakesMaterialsPaysAndQueuesTheShip) {
    StockOffice(0, 2); // two of each at the office
    CShip& carrier = Ship(0, 1);
    carrier.cargo[11] = 3 * 2000; // three loads of timber
    carrier.RecountCargo();
    for (int g : kShipyardMaterialGoods) town->stock[g] = 100 * GoodTradeUnit(g);
    CMerchant& m = *state.world.GetMerchant(0);
    m.cash = 100000;
    CShipyardQuote q;
    GetShipBuildCost(state, *town, q, 0, 0);
    uint16_t first = 0xFFFF, second = 0xFFFF;
    ASSERT_TRUE(OrderShip(state, *town, 0, 0, false, &first));
    // Timber: 2 from the office, 3 whole loads from the ship, 2 from the town.
    EXPECT_EQ(state.world.FindKontor(0, 0, false)->stock[11], 0);
    EXPECT_EQ(carrier.cargo[11], 0);
    EXPECT_EQ(town->stock[11], 98 * 2000);
    EXPECT_EQ(town->stock[15], 82 * 200);
    EXPECT_EQ(m.cash, 100000 - q.price);
    EXPECT_EQ(m.accounts[kAccNewShips], q.price);
    const CShip& s = *state.ships.GetShip(first);
    EXPECT_EQ(s.state, kShipBuilding);
    EXPECT_EQ(s.hull, 0);
    EXPECT_EQ(s.maxHull, 15 * 2800);
    EXPECT_EQ(m.firstShip, first);
    EXPECT_EQ(s.nameIndex, kDefaultShipName); // a human's ship: its class's name
    EXPECT_EQ(town->shipyardOrderHead, first);

    // A computer merchant's ship is named from the lists and waits behind.
    ASSERT_TRUE(OrderShip(state, *town, 1, 1, false, &second));
    EXPECT_LT(state.ships.GetShip(second)->nameIndex, 3);
    EXPECT_NE(state.ships.GetShip(second)->name[0], 0);
    EXPECT_EQ(state.ships.GetShip(first)->next, second);

    // A human short of cash is refused unless the order is free.
    m.cash = 10;
    EXPECT_FALSE(OrderShip(state, *town, 0, 0, false));
    EXPECT_TRUE(OrderShip(state, *town, 0, 0, true));
}

TEST_F(ShipyardTest, CancelRefundsNinetyPercentOnlyBeforeWork) {
    CMerchant& m = *state.world.GetMerchant(0);
    m.cash = 100000;
    for (int g : kShipyardMaterialGoods) town->stock[g] = 100 * GoodTradeUnit(g);
    uint16_t a = 0xFFFF, b = 0xFFFF;
    ASSERT_TRUE(OrderShip(state, *town, 0, 0, false, &a));
    ASSERT_TRUE(OrderShip(state, *town, 0, 0, false, &b));
    const auto price = static_cast<int32_t>(state.ships.GetShip(a)->spareAccount);
    state.ships.GetShip(a)->hull = 100; // the yard has begun on the first
    const int32_t cash = m.cash;

    // Another merchant cannot cancel it.
    CancelShipOrder(state, *town, 1, b);
    EXPECT_EQ(m.cash, cash);

    CancelShipOrder(state, *town, 0, b);
    EXPECT_EQ(m.cash, cash + price * 9 / 10);
    EXPECT_EQ(m.accounts[kAccNewShips], 2 * price - price * 9 / 10);
    EXPECT_EQ(state.ships.GetShip(a)->next, 0xFFFF);
    EXPECT_FALSE(state.ships.GetShip(b)->IsUsed());
    const CLetter* refunded = state.letters.GetLetter(m.letterHead);
    ASSERT_NE(refunded, nullptr);
    EXPECT_EQ(refunded->type, 20);
    EXPECT_EQ(static_cast<int32_t>(refunded->U32At(12)), price * 9 / 10);

    CancelShipOrder(state, *town, 0, a);
    EXPECT_EQ(m.cash, cash + price * 9 / 10);
    EXPECT_TRUE(state.ships.GetShip(a)->IsUsed());
    const CLetter* kept = state.letters.GetLetter(m.letterHead);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(static_cast<int32_t>(kept->U32At(12)), -1);
}

TEST_F(ShipyardTest, RepairBillsTheOwnerOrRefusesAHuman) {
    town->shipyardRate = 20.0f;
    CMerchant& m = *state.world.GetMerchant(0);
    uint16_t i = 0xFFFF;
    CShip& s = Ship(0, 0, &i);
    m.cash = 100000;
    // Nothing to mend: refused, the ship stays where it is.
    EXPECT_FALSE(RepairShips(state, *town, i));
    EXPECT_EQ(s.state, kShipIdle);
    EXPECT_EQ(m.cash, 100000);
    s.hull -= 7000;
    const int32_t cost = GetRepairCost(state, *town, s);
    m.cash = cost - 1;
    EXPECT_FALSE(RepairShips(state, *town, i));
    m.cash = cost;
    EXPECT_TRUE(RepairShips(state, *town, i));
    EXPECT_EQ(m.cash, 0);
    EXPECT_EQ(m.accounts[kAccShipRepairs], cost);
    EXPECT_EQ(s.state, kShipToYard);

    // The repair list takes a ship once.
    AddToRepairList(state, *town, i);
    AddToRepairList(state, *town, i);
    EXPECT_EQ(town->shipyardRepairHead, i);
    EXPECT_EQ(s.next, 0xFFFF);
}

TEST_F(ShipyardTest, UpgradeQuoteStopsAtLevelTwoAndIncludesTheRepair) {
    town->production[1].workers = 3;
    StockOffice(0, 100);
    CMerchant& m = *state.world.GetMerchant(0);
    m.cash = 1000000;
    uint16_t i = 0xFFFF;
    CShip& s = Ship(0, 1, &i);
    s.level = 1;
    CShipyardQuote q;
    // Two levels asked from level 1: only one is done.
    ASSERT_TRUE(GetShipUpgradeCost(state, *town, q, i, 2));
    EXPECT_EQ(q.level, 2);
    EXPECT_EQ(q.capacityGiven, 5);
    EXPECT_EQ(q.need[0], 3);
    EXPECT_EQ(q.need[4], 2);
    EXPECT_EQ(q.need[2], 2);
    EXPECT_EQ(q.capacityLoads, s.capacity / 2000 - 5);
    // t is at least 6: (5 x 28 + 5) / 6, plus the repair days.
    EXPECT_EQ(q.days, (5 * 28 + 5) / 6 + GetRepairDays(state, *town, s, true));
    EXPECT_EQ(q.price, 5 * 405 + GetRepairCost(state, *town, s));
    EXPECT_EQ(q.weaponPlaces, (std::array<uint8_t, 2>{2, 4}));
    s.level = 2;
    EXPECT_FALSE(GetShipUpgradeCost(state, *town, q, i, 1));
}

// The yard's day's work goes to the first ship alone and what it leaves on
// a launch day is lost, so each ship takes whole days: 11 men (1,100 a day)
// need 39 days for 41,970 points and 39 for 42,000, 78 in all where the
// points together would take 77. The launch comes with the town's step.
TEST_F(ShipyardTest, WaitDaysCountWholeDaysPerShipFromTheTownsStep) {
    for (int g : kShipyardMaterialGoods) town->stock[g] = 100 * GoodTradeUnit(g);
    uint16_t a = 0xFFFF, b = 0xFFFF;
    ASSERT_TRUE(OrderShip(state, *town, 1, 0, true, &a));
    ASSERT_TRUE(OrderShip(state, *town, 1, 0, true, &b));
    state.ships.GetShip(a)->hull = 30;
    town->production[1].workers = 11;
    struct Case {
        uint32_t tick;
        uint32_t firstWorkDay; // days after kStart
    };
    // Town 0 steps at tick 7 of the day: up to 6 today's step is to come.
    for (const Case c : {Case{kStart + 6, 0}, Case{kStart + 7, 1}, Case{kStart + 100, 1}}) {
        state.world.tick = c.tick;
        EXPECT_EQ(GetShipyardWaitDays(state, *town, a), kStart + (c.firstWorkDay + 38) * 256) << c.tick;
        EXPECT_EQ(GetShipyardWaitDays(state, *town, b), kStart + (c.firstWorkDay + 77) * 256) << c.tick;
        EXPECT_EQ(GetShipyardWaitDays(state, *town, kNoIndex), GetShipyardWaitDays(state, *town, b));
        // A third goleta ordered now would follow 39 days later.
        EXPECT_EQ(GetNewShipLaunchTick(state, *town, 0), kStart + (c.firstWorkDay + 116) * 256) << c.tick;
    }
    // The days run: each ship is launched on its day.
    state.world.tick = kStart + 100;
    const uint32_t dayA = GetShipyardWaitDays(state, *town, a) / 256, dayB = GetShipyardWaitDays(state, *town, b) / 256;
    for (uint32_t day = kStart / 256 + 1; day <= dayB; ++day) {
        state.world.tick = day * 256 + 7;
        ShipyardWork(state, *town, 1100);
        EXPECT_EQ(town->shipyardOrderHead != a, day >= dayA) << day;
    }
    EXPECT_EQ(town->shipyardOrderHead, kNoIndex);
    EXPECT_EQ(state.ships.GetShip(b)->builtTick / 256, dayB);
    // An empty yard is free today; an empty quay is counted as one man.
    EXPECT_EQ(GetShipyardWaitDays(state, *town, kNoIndex), state.world.tick & ~0xFFu);
    town->production[1].workers = 0;
    EXPECT_EQ(GetNewShipLaunchTick(state, *town, 0), (state.world.tick & ~0xFFu) + 420 * 256);
}

} // namespace
