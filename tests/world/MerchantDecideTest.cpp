// A computer merchant's decision step and its parts, his bids and his way
// out of money trouble.

#include <gtest/gtest.h>

#include <vector>

#include "TownDayKit.h"
#include "WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDecide.h"
#include "rules/MerchantEstate.h"
#include "sim/GameCommand.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"

using namespace velmora;
using namespace velmora::test;

namespace {

class MerchantDecide : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().world.setupPhase = 0;
        TestState().outbox.clear();
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().ships.Clear(0, 1);
        TestState().events.Clear();
        TestState().letters.Clear();
        TestState().outbox.clear();
    }
    CMerchant& Computer() { return *TestState().world.GetMerchant(1); }
    CTown& T(uint32_t i) { return *TestState().world.GetTown(i); }
    CKontor& Office(uint16_t merchant, uint8_t town) { return *TestState().world.FindKontor(merchant, town, true); }
    // A ship of the merchant, at the end of his fleet list.
    CShip& Ship(uint16_t merchant, uint8_t shipClass, uint8_t base) {
        const uint16_t i = NewShipInPort(merchant, 0);
        CShip& s = *TestState().ships.GetShip(i);
        s.shipClass = shipClass;
        s.homeTown = base;
        uint16_t* link = &TestState().world.GetMerchant(merchant)->firstShip;
        while (*link != 0xFFFF) link = &TestState().ships.GetShip(*link)->nextOfOwner;
        *link = i;
        return s;
    }
    // A merchant event record of the computer merchant, not in the queue.
    CEvent Event(uint8_t officeStep, uint8_t fleetStep, uint8_t gate) {
        CEvent ev;
        ev.type = EREIGNIS_HANDLER;
        ev.SetU16At(MerchantEventLayout::kMerchant, 1);
        ev.SetU8At(MerchantEventLayout::kOfficeStep, officeStep);
        ev.SetU8At(MerchantEventLayout::kFleetStep, fleetStep);
        ev.SetU8At(MerchantEventLayout::kHouseGate, gate);
        return ev;
    }

    SessionReset session;
};

TEST_F(MerchantDecide, ShortOfMoneyHeBorrowsTenThousandOverHisDebt) {
    ASSERT_TRUE(TestState().seat.IsHost());
    Computer().cash = -49999;
    HandleMoneyTrouble(TestState(), 1);
    ASSERT_EQ(TestState().outbox.size(), 1u);
    const CGameCommand& c = TestState().outbox[0];
    EXPECT_EQ(c.id, kGrantLoan);
    EXPECT_EQ(c.a1, 52493);
    EXPECT_EQ(CGameCommand::Lo(c.a3), 59999);
    EXPECT_EQ(CGameCommand::Byte(c.a3, 2), 12);
    EXPECT_EQ(c.a4, CGameCommand::Pack8(255, 1, Computer().homeTown, 0xF0));
    EXPECT_EQ(Computer().cash, -49999); // the loan is paid by the command

    // Deeper in debt with nothing to sell: he starts afresh.
    TestState().outbox.clear();
    Computer().cash = -50001;
    HandleMoneyTrouble(TestState(), 1);
    ASSERT_EQ(TestState().outbox.size(), 1u);
    EXPECT_EQ(TestState().outbox[0].id, kResetComputerMerchant);
    EXPECT_EQ(TestState().outbox[0].a1, 1);
}

TEST_F(MerchantDecide, WhileTheGameIsSetUpEveryMachineTopsUpHisCash) {
    Computer().cash = 1000;
    TestState().world.setupPhase = 1;
    HandleMoneyTrouble(TestState(), 1);
    EXPECT_EQ(Computer().cash, 16000);
    EXPECT_TRUE(TestState().outbox.empty());
    TestState().world.setupPhase = 0;
}

TEST_F(MerchantDecide, ShipBidsFollowTheFleetsShortfall) {
    CMerchant& m = Computer();
    m.targetCapacity = 800000;
    m.boldness = 200;
    m.decisionDelay = 100;
    struct Case {
        int32_t fleet;
        int32_t factor;
    };
    // No fleet: 1200; short of the target: capped at 1250; above it: the
    // delay and the boldness.
    const Case cases[] = {{0, 1200}, {400000, 1250}, {799999, 1200}, {800000, 400 + 200 + 400}, {1600000, 200 + 200 + 400}};
    for (const Case& c : cases) {
        m.fleetCapacity = c.fleet;
        EXPECT_EQ(ShipBidFactor(m), c.factor) << c.fleet;
    }
    m.boldness = 0;
    m.fleetCapacity = 400000;
    EXPECT_EQ(ShipBidFactor(m), 800);
}

TEST_F(MerchantDecide, BuildingBidsGrowWithTheLogOfHisCash) {
    // cash, resale value, bid base
    const int32_t cases[][3] = {
        {200000, 10000, 26666}, // rich: 4/3 of twice the value
        {20000, 10000, 20000},  // cash = 2r: ln 1 = 0
        {0, 10000, 20000},      // no cash: twice the value
        {-5000, 10000, 20000},
        {54366, 10000, 26667},  // ln(e) = 1: a third more, rounded
        {10000, 0, 0},
    };
    for (auto& c : cases) EXPECT_EQ(BuildingBidBase(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST_F(MerchantDecide, OfficeTargetsAreDaysOfTheTownsUseInWholeUnits) {
    TestState().ships.Clear(0, 1);
    CKontor& k = Office(1, 2);
    struct Case {
        uint32_t situation;
        int good;
        int32_t used;
        int32_t target;
    };
    const Case cases[] = {
        {0, 0, 100, 2000},        // 1400 in loads: the next whole load
        {0, 0, 1000, 16000},      // exactly 7 loads: strictly above
        {0x400, 3, 200, 7200},    // 7000 in barrels
        {0x10, 3, 200, 5800},     // 28 days: 5600 is a whole barrel count, so one more
        {0, 4, 0, 0},
        {0, 5, -50, 0},
    };
    for (const Case& c : cases) {
        T(2).situation = c.situation;
        k.consumedToday.fill(0);
        k.consumedToday[c.good] = c.used;
        k.flags = 0;
        SetOfficeTargets(TestState().world, Computer());
        EXPECT_EQ(k.minStock[c.good], c.target) << "good " << c.good << " used " << c.used;
        EXPECT_TRUE(k.flags & CKontor::kComputerTrading);
    }
}

TEST_F(MerchantDecide, ShipBasesFillTheOfficeTownsAndTheHomeTown) {
    MakeWorld(TestState().world, 5, 2);
    TestState().world.setupPhase = 0;
    TestState().ships.Clear(0, 1);
    CMerchant& m = Computer();
    m.homeTown = 1;
    Office(1, 1);
    Office(1, 3);
    T(3).situation = TownSituation::kNoLargeShips;
    struct Case {
        uint8_t shipClass;
        uint8_t base;
        uint8_t expected;
    };
    // Home room 4, town 3 room 2 and no large ships.
    const Case fleet[] = {
        {2, 3, 1},   // large where large ships may not lie: to the home town
        {3, 1, 1},   // large, keeps its base
        {0, 200, 1}, // small with no base: town 0 has no room, so home
        {1, 3, 3},   // small, keeps its base
        {0, 255, 3}, // home has none left, town 3 one: the most room wins
        {0, 255, 1}, // none anywhere: home wins the tie
        {4, 0, 1},   // class 4 is large by its low bits and placed first
    };
    std::vector<CShip*> ships;
    for (const Case& c : fleet) ships.push_back(&Ship(1, c.shipClass, c.base));
    AssignShipBases(TestState(), m);
    for (size_t i = 0; i < ships.size(); ++i) EXPECT_EQ(ships[i]->homeTown, fleet[i].expected) << "ship " << i;
}

TEST_F(MerchantDecide, ASpecialMerchantArmsAQuarterOfHisFleet) {
    TestState().ships.Clear(0, 1);
    CMerchant& m = Computer();
    m.computerFlags = 0x2;
    std::vector<CShip*> ships;
    for (uint8_t c : {0, 4, 1, 1, 2, 3, 0, 1}) ships.push_back(&Ship(1, c, 0));
    ships[6]->autoFlags = 0x10;
    ships[2]->level = 2;
    ArmShips(TestState(), m);
    // Class bits 0 and 4 have no class; the next one is marked, but at the
    // top level already it is not upgraded.
    EXPECT_EQ(ships[0]->autoFlags, 0);
    EXPECT_EQ(ships[1]->autoFlags, 0);
    EXPECT_EQ(ships[2]->autoFlags, 0x10);
    EXPECT_EQ(ships[2]->level, 2);
    ArmShips(TestState(), m); // 2 of 8: enough
    EXPECT_EQ(ships[3]->autoFlags, 0);
    for (int i = 0; i < 4; ++i) ships.push_back(&Ship(1, 1, 0)); // 2 of 12: one more
    ArmShips(TestState(), m);
    EXPECT_EQ(ships[3]->autoFlags, 0x10);
    EXPECT_EQ(ships[3]->level, 1);
}

TEST_F(MerchantDecide, HeJoinsTheGuildWhereHeIsEsteemedMostAndCanPay) {
    MakeWorld(TestState().world, 5, 2);
    TestState().world.setupPhase = 0;
    CMerchant& m = Computer();
    m.homeTown = 0;
    for (uint8_t t : {1, 2, 3, 4}) Office(1, t);
    struct Case {
        const char* what;
        std::array<float, 5> standing;
        uint32_t guildMask;
        int32_t cash;
        uint16_t flags;
        int32_t town; // -1: no command
    };
    // Town 1 fee: 30000 - 3000 x r (r at most 5).
    const Case cases[] = {
        {"standing 1.0 or just below 2 is not enough", {9, 1.0f, 1.99f, 0, 0}, 0, 1000000, 1, -1},
        {"the best above 1", {9, 2.0f, 3.5f, 2.5f, 0}, 0, 1000000, 1, 2},
        {"a guild he belongs to is passed over", {9, 2.0f, 3.5f, 2.5f, 0}, 1u << 2, 1000000, 1, 3},
        {"the home town without an office is not asked", {90, 0, 0, 0, 0}, 0, 1000000, 1, -1},
        {"the fee above a quarter of his cash", {9, 0, 5.0f, 0, 0}, 0, 4 * 15000 - 1, 1, -1},
        {"the fee at a quarter of his cash", {9, 0, 5.0f, 0, 0}, 0, 4 * 15000, 1, 2},
        {"a merchant out of the game", {9, 2.0f, 3.5f, 2.5f, 0}, 0, 1000000, 0x5, -1},
    };
    for (const Case& c : cases) {
        TestState().outbox.clear();
        for (uint32_t t = 0; t < 5; ++t) m.standing[t] = c.standing[t];
        m.guildMask = c.guildMask;
        m.cash = c.cash;
        m.companyValue = 0;
        m.computerFlags = c.flags;
        ConsiderGuild(TestState(), 1);
        if (c.town < 0) {
            EXPECT_TRUE(TestState().outbox.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(TestState().outbox.size(), 1u) << c.what;
        const CGameCommand& cmd = TestState().outbox[0];
        EXPECT_EQ(cmd.id, kGuildMembership) << c.what;
        EXPECT_EQ(cmd.a1, 1);
        EXPECT_EQ(cmd.a2, c.town) << c.what;
        const int32_t r = static_cast<int32_t>(c.standing[static_cast<size_t>(c.town)]);
        EXPECT_EQ(cmd.a3, (30000 - 3000 * r) / 2) << c.what;
    }
}

TEST_F(MerchantDecide, HouseTownsScoreTheCitizensShortOfRoom) {
    MakeWorld(TestState().world, 4, 2);
    CMerchant& m = Computer();
    Office(1, 1);
    Office(1, 2);
    for (uint32_t t = 1; t <= 2; ++t) {
        T(t).citizens = {0, 0, 0, 0};
        T(t).housingSpace = {100, 100, 100, 0};
    }
    uint8_t town = 0;
    int houseClass = -1;
    T(1).citizens = {98, 0, 0, 0}; // 98: not above 98
    EXPECT_FALSE(ChooseHouseTown(TestState(), m, town, houseClass));
    T(2).citizens = {0, 0, 99, 0};
    ASSERT_TRUE(ChooseHouseTown(TestState(), m, town, houseClass));
    EXPECT_EQ(town, 2);
    EXPECT_EQ(houseClass, 2);
    // Room of 10 or less does not divide; a house of the class being built
    // takes the class out.
    T(1).housingSpace = {10, 100, 100, 0};
    T(1).citizens = {2, 0, 0, 0};
    ASSERT_TRUE(ChooseHouseTown(TestState(), m, town, houseClass));
    EXPECT_EQ(town, 1);
    EXPECT_EQ(houseClass, 0);
    AddTownItem(T(1), T(1).constructionHead, 22, kTownOwner, 5);
    ASSERT_TRUE(ChooseHouseTown(TestState(), m, town, houseClass));
    EXPECT_EQ(town, 2);
}

// The gate and the counters are saved with the event: they must move alike
// on the host and on a client; only the host posts what was decided.
TEST_F(MerchantDecide, TheStepMovesItsCountersOnEveryMachineAndPostsOnTheHost) {
    CMerchant& m = Computer();
    m.decisionDelay = 40;
    Office(1, 2);
    for (int32_t slot : {0, 1}) {
        TestSession().ownSlot = slot;
        struct Case {
            uint8_t office, fleet, gate;
            uint8_t office2, fleet2, gate2;
        };
        const Case cases[] = {
            {0, 0, 0, 1, 1, 0},
            {3, 30, 255, 0, 0, 0}, // the gate wraps: no house this time
            {2, 29, 7, 3, 30, 0},
        };
        for (const Case& c : cases) {
            TestState().outbox.clear();
            m.standing[2] = 4.0f;
            m.cash = 1000000;
            CEvent ev = Event(c.office, c.fleet, c.gate);
            EXPECT_EQ(Decide(TestState(), 1, ev), 256 + 40);
            EXPECT_EQ(ev.U8At(MerchantEventLayout::kOfficeStep), c.office2) << "slot " << slot;
            EXPECT_EQ(ev.U8At(MerchantEventLayout::kFleetStep), c.fleet2) << "slot " << slot;
            EXPECT_EQ(ev.U8At(MerchantEventLayout::kHouseGate), c.gate2) << "slot " << slot;
            EXPECT_EQ(TestState().outbox.size(), slot == 0 ? 1u : 0u) << "slot " << slot;
        }
        // Short of money while the game is set up: the top-up on both.
        m.cash = 0;
        TestState().world.setupPhase = 1;
        CEvent ev = Event(0, 0, 0);
        Decide(TestState(), 1, ev);
        EXPECT_EQ(m.cash, 15000) << "slot " << slot;
        TestState().world.setupPhase = 0;
    }
    TestSession().ownSlot = 0;
}

TEST_F(MerchantDecide, TheMerchantEventComesRoundAgain) {
    CWorld& world = TestState().world;
    Computer().decisionDelay = 10;
    const uint32_t now = world.tick;
    struct Case {
        uint16_t merchant;
        uint32_t due;
        bool kept;
        uint32_t next;
    };
    const Case cases[] = {
        {1, now, true, now + 266},
        {0, now, true, now + 7936},        // a human waits a month
        {1, now - 1000, true, now + 1},    // a step that brings it no later than now: the next tick
        {0, now - 7936, true, now + 1},
        {2, now, false, now},              // no such merchant: freed
    };
    for (const Case& c : cases) {
        CEvent ev = Event(0, 0, 0);
        ev.SetU16At(MerchantEventLayout::kMerchant, c.merchant);
        ev.dueTick = c.due;
        EXPECT_EQ(RunMerchantEvent(TestState(), 0, ev), c.kept) << c.merchant;
        if (c.kept) {
            EXPECT_EQ(ev.dueTick, c.next) << c.merchant << " due " << c.due;
        }
    }
    // Armed through the queue, the game's handler runs it.
    TestState().events.Clear();
    ASSERT_TRUE(ArmMerchantEvent(TestState().events, 1, now + 1));
    DispatchEvents(TestState(), now + 1);
    const std::vector<uint16_t> pending = TestState().events.PendingIndices();
    ASSERT_EQ(pending.size(), 1u);
    const CEvent& ev = *TestState().events.GetEvent(pending[0]);
    EXPECT_EQ(ev.type, EREIGNIS_HANDLER);
    EXPECT_EQ(ev.dueTick, now + 1 + 266);
    EXPECT_EQ(ev.U8At(MerchantEventLayout::kOfficeStep), 1);
    TestState().events.Clear();
}

// The seizure's collection: his cash first; else his office's goods sold to
// the town end it, whatever his ships carry; else one ship's cargo.
TEST_F(MerchantDecide, ADebtIsCollectedFromCashThenTheOfficeThenAShip) {
    OpenMarkets(TestState().world);
    TestState().ships.Clear(0, 1);
    CMerchant& m = Computer();
    const uint8_t town = 2;
    CShip& ship = Ship(1, 1, town);
    ship.town = town;
    ship.cargo[5] = 4000;
    ship.RecountCargo();

    // Cash covers it.
    m.cash = 12000;
    int32_t owed = 10000;
    SeizeForDebt(TestState(), 1, owed, town);
    EXPECT_EQ(owed, 0);
    EXPECT_EQ(m.cash, 2000);

    // 3,000 in cash and goods in the office: what they fetch, and no more.
    CKontor& k = Office(1, town);
    k.stock.fill(0);
    k.stock[4] = 400;
    const int32_t goods = TestState().prices.GetSaleRevenue(TestState().world, 4, town, 400);
    ASSERT_GT(goods, 0);
    const int32_t townStock = T(town).stock[4];
    m.cash = 3000;
    owed = 10000;
    SeizeForDebt(TestState(), 1, owed, town);
    EXPECT_EQ(owed, 7000 - goods);
    EXPECT_EQ(m.cash, 0);
    EXPECT_EQ(k.stock[4], 0);
    EXPECT_EQ(T(town).stock[4], townStock + 400);
    EXPECT_EQ(ship.cargo[5], 4000) << "the office's sale ends the collection";

    // Nothing in the office: the ship's cargo, a surplus back to his cash.
    const int32_t cargo = TestState().prices.GetSaleRevenue(TestState().world, 5, town, 4000);
    ASSERT_GT(cargo, 100);
    ASSERT_LT(cargo, 65000);
    owed = 100;
    SeizeForDebt(TestState(), 1, owed, town);
    EXPECT_EQ(owed, 0);
    EXPECT_EQ(m.cash, cargo - 100);
    EXPECT_EQ(ship.cargo[5], 0);

    // Nothing owed: nothing taken.
    ship.cargo[5] = 4000;
    owed = 0;
    SeizeForDebt(TestState(), 1, owed, town);
    EXPECT_EQ(ship.cargo[5], 4000);
}

// The session's notice takes the town where a chart point would go (x 0,
// y the town), never in the mode byte, which switches the several-players
// table off.
// In money trouble he offers the house he needs least at the guild's
// auction, but never one already up for auction there.
TEST_F(MerchantDecide, HeSellsAHouseNotAlreadyAtAuctionForItsAuctionPrice) {
    CMerchant& m = Computer();
    const uint8_t town = 2;
    CKontor& k = Office(1, town);
    m.guildMask = 1u << town;
    const uint16_t house = AddTownItem(T(town), k.firstHouse, 24, 1);
    const int32_t value = T(town).GetBuildingValue(house);
    ASSERT_GT(value, 1000);
    const int32_t price = BuildingResaleValue(TestState(), town, house);
    EXPECT_EQ(price % 100, 0);
    EXPECT_LE(price, (value * 4 + 5) / 10);
    EXPECT_GT(price, (value * 4 + 5) / 10 - 100);
    EXPECT_EQ(BuildingAuctionPrice(TestState().world, town, house, true) / 100, ((value * 6 + 5) / 10) / 100);
    EXPECT_EQ(BuildingAuctionPrice(TestState().world, town, 0xFFFF, false), -1);
    EXPECT_EQ(BuildingAuctionPrice(TestState().world, 99, house, false), -1);

    ASSERT_TRUE(SellBuilding(TestState(), 1));
    ASSERT_EQ(TestState().outbox.size(), 1u);
    const CGameCommand& offer = TestState().outbox[0];
    EXPECT_EQ(offer.id, kSellBuilding);
    EXPECT_EQ(offer.a1, town);
    EXPECT_EQ(offer.a2, 1);
    EXPECT_EQ(offer.a3, T(town).GetBuilding(house)->row);
    EXPECT_EQ(offer.a4, T(town).GetBuilding(house)->col);
    TestState().outbox.clear();

    // The house as the second article of a house auction in another town is
    // still for sale; in this town's it is not.
    CEvent* auction = TestState().events.Schedule(TestState().world.tick + 100);
    auction->type = EREIGNIS_HAUS_VERSTEIGERUNG;
    auction->params = {};
    auction->SetU16At(8, 0xFFFF);
    auction->SetU16At(10, static_cast<uint16_t>(house | 0x8000));
    auction->SetU16At(12, 0xFFFF);
    auction->SetU8At(21, 1);
    EXPECT_FALSE(BuildingInHouseAuction(TestState(), town, house));
    auction->SetU8At(21, town);
    EXPECT_TRUE(BuildingInHouseAuction(TestState(), town, house));
    EXPECT_FALSE(SellBuilding(TestState(), 1));
    EXPECT_TRUE(TestState().outbox.empty());
}

TEST_F(MerchantDecide, AHumanDebtorsSeizureIsNoticedInHisTown) {
    struct Notices : IGameView {
        struct Notice { uint16_t merchant; int mode, x, y, kind; };
        std::vector<Notice> seen;
        void InterruptForEvent(uint16_t merchant, int mode, int x, int y, int kind, uint16_t) override {
            seen.push_back({merchant, mode, x, y, kind});
        }
    } view;
    IGameView* previous = SetGameView(&view);
    OpenMarkets(TestState().world);
    CMerchant& m = Computer();
    m.computerFlags = 0;
    const uint8_t town = 2;
    CKontor& k = Office(1, town);
    k.stock.fill(0);
    k.stock[4] = 400;
    m.cash = 0;
    int32_t owed = 10000;
    SeizeForDebt(TestState(), 1, owed, town);
    SetGameView(previous);
    ASSERT_EQ(view.seen.size(), 1u);
    EXPECT_EQ(view.seen[0].merchant, 1);
    EXPECT_EQ(view.seen[0].mode, 0);
    EXPECT_EQ(view.seen[0].x, 0);
    EXPECT_EQ(view.seen[0].y, town);
    EXPECT_EQ(view.seen[0].kind, 21);
}

TEST_F(MerchantDecide, GoodsAreTakenFromHisShipsLyingInTheTown) {
    TestState().ships.Clear(0, 1);
    struct Case {
        uint16_t state;
        uint8_t town;
        int32_t left; // of two barrels in the hold
    };
    const Case fleet[] = {
        {kShipIdle, 1, 0}, {kShipLeaving, 1, 400}, {kShipEntering, 1, 0},
        {kShipToYard, 1, 400}, {kShipIdle, 2, 400}, {kShipWaiting, 1, 200},
    };
    std::vector<CShip*> ships;
    for (const Case& c : fleet) {
        CShip& s = Ship(1, 0, 0);
        s.state = c.state;
        s.town = c.town;
        s.cargo[7] = 400;
        ships.push_back(&s);
    }
    int32_t amount = 1000;
    TakeGoodsFromShips(TestState(), 1, 7, 1, amount);
    EXPECT_EQ(amount, 0);
    for (size_t i = 0; i < ships.size(); ++i) EXPECT_EQ(ships[i]->cargo[7], fleet[i].left) << "ship " << i;
    amount = 600;
    TakeGoodsFromShips(TestState(), 1, 7, 1, amount);
    EXPECT_EQ(amount, 400);
}

TEST_F(MerchantDecide, ABankruptComputerMerchantStartsAfresh) {
    CWorld& world = TestState().world;
    CMerchant& m = Computer();
    m.cash = -80000;
    m.repFactor = 0.7f;
    m.townRank[1] = 3;
    T(m.homeTown).mayor = 1;
    world.GetMerchant(0)->familyNameIndex = 0;
    TestState().events.Clear();
    CEvent* lent = TestState().events.Schedule(world.tick + 10);
    lent->type = EREIGNIS_KREDITE;
    lent->SetU8At(16, 1);
    lent->SetU8At(17, 0);
    lent->SetU8At(20, 1);
    CEvent* owed = TestState().events.Schedule(world.tick + 20);
    owed->type = EREIGNIS_KREDITE;
    owed->SetU8At(16, 0);
    owed->SetU8At(17, 1);
    owed->SetU8At(20, 1);

    // A human is never reset, and the command is the host's.
    CGameCommand reset(kResetComputerMerchant, 0);
    reset.sender = 0;
    ExecuteCommand(TestState(), reset);
    EXPECT_EQ(world.GetMerchant(0)->cash, kMerchantStartCash);
    reset.a1 = 1;
    reset.sender = 1;
    ExecuteCommand(TestState(), reset);
    EXPECT_EQ(m.cash, -80000);
    reset.sender = 0;
    ExecuteCommand(TestState(), reset);

    EXPECT_EQ(m.cash, kMerchantStartCash);
    EXPECT_EQ(m.targetCapacity, 800000);
    EXPECT_FLOAT_EQ(m.repFactor, 2.0f);
    EXPECT_EQ(m.townRank[1], 0);
    EXPECT_EQ(m.boldness, static_cast<uint8_t>(world.tick));
    EXPECT_EQ(m.decisionDelay, static_cast<uint8_t>(world.tick * 7));
    EXPECT_EQ(m.letterKeep[3], 5);
    EXPECT_EQ(T(m.homeTown).mayor, 255);
    EXPECT_EQ(lent->U8At(16), 255);
    EXPECT_EQ(lent->U8At(20), 1);
    EXPECT_EQ(owed->U8At(17), 255);
    EXPECT_EQ(owed->U8At(20), 255);
    EXPECT_EQ(owed->U8At(16), 0);
}

} // namespace
