// Sail orders: one ship (command 0), a convoy (28), a route through clicked
// way-points (11), the pirate flag (13) and the chase (14), on open sea with
// two towns. A human's ship stranded at sea asks the host for its route with
// command 0, and the route is planned where the order executes, so that
// every machine plans it at the same point of the game.

#include "../ships/SeaWorld.h"
#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "rules/SailCommands.h"
#include "rules/ShipTick.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

using Cmd = CGameCommand;

class SailOrder : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        human = sea.AddMerchant(true, 0);
        computer = sea.AddMerchant(false, 0);
        world.tick = 256 * 400;
        previousSlot = TestSession().ownSlot;
        TestState().slotMerchant.fill(kNoSlotMerchant);
    }
    void TearDown() override {
        TestSession().ownSlot = previousSlot;
        TestState().outbox.clear();
        TestState().slotMerchant.fill(kNoSlotMerchant);
    }
    // A ship of the merchant lying idle in town 0, able to sail and to lead
    // a convoy.
    uint16_t InPort(uint16_t owner, uint8_t town = 0) {
        uint16_t i = 0xFFFF;
        CShip& s = *sm().AllocShip(world, TestState().townTable, &i, town, ShipKind::InPort);
        s.capacity = 40000;
        s.maxHull = s.hull = 30000;
        s.crew = 20;
        s.supplies = 1000;
        s.captain = sm().AllocCaptain(world, false);
        sea.AddToFleet(owner, i);
        s.RecountCargo();
        s.strength = 100;
        return i;
    }
    // A ship of the merchant at sea with no path, bound for town 1.
    uint16_t Stranded(uint16_t owner, int x = 300, int y = 200) {
        const uint16_t i = InPort(owner);
        sm().RemoveFromPortList(i);
        CShip& s = Ship(i);
        s.SetChartPos(x, y);
        s.state = kShipAtSea;
        s.town = 255;
        s.destTown = 1;
        sm().ReturnToSea(i);
        return i;
    }
    void Ticks(int n) {
        for (int t = 0; t < n; ++t) ShipTick(TestState(), ++world.tick);
    }
    void Run(Cmd cmd, int32_t sender = kHostSlot) {
        cmd.sender = sender;
        ExecuteCommand(TestState(), cmd);
    }
    CShipManager& sm() { return TestState().ships; }
    CShip& Ship(uint16_t i) { return *sm().GetShip(i); }
    bool InChain(uint16_t head, uint16_t ship) {
        return sm().Ships().ForEachInChain(head, &CShip::next, [&](uint16_t k, const CShip&) {
                   return k == ship ? Walk::Stop : Walk::Next;
               }) == ship;
    }

    SeaWorld sea;
    CWorld& world = sea.world;
    uint16_t human = 0, computer = 0;
    int32_t previousSlot = -1;
};

} // namespace

TEST_F(SailOrder, TheHostAsksAndTheOrderPlansTheRouteOnEveryMachine) {
    const uint16_t i = Stranded(human);
    const uint16_t drifting = Stranded(computer);

    // A client asks for nothing and plans nothing by itself.
    TestSession().ownSlot = 3;
    Ticks(64);
    EXPECT_TRUE(TestState().outbox.empty());
    EXPECT_FALSE(Ship(i).path);

    // The host asks once per 64 ticks, at the ship's turn, for the human's
    // ship only; the ship still waits for the answer.
    TestSession().ownSlot = kHostSlot;
    Ticks(64);
    ASSERT_EQ(TestState().outbox.size(), 1u);
    const Cmd order = TestState().outbox.front();
    EXPECT_EQ(order, Cmd(kSailShip, i, 1, 400, 300));
    EXPECT_FALSE(Ship(i).path);
    EXPECT_FALSE(Ship(drifting).path);

    // The order, as every machine receives it, plans the route to town 1.
    Run(order);
    ASSERT_TRUE(Ship(i).path);
    EXPECT_EQ(Ship(i).state, kShipAtSea);
    EXPECT_EQ(Ship(i).destTown, 1);
    EXPECT_EQ(Ship(i).tradeTown, 1);
    EXPECT_EQ(Ship(i).path->points.back(), (ChartPoint{400, 300}));
}

TEST_F(SailOrder, HarbourStatesLeaveTurnBackOrStay) {
    // Idle in town 0, sent to town 1: it leaves with its route planned.
    const uint16_t idle = InPort(human);
    Run(Cmd(kSailShip, idle, 1, 0, 0));
    EXPECT_EQ(Ship(idle).state, kShipLeaving);
    EXPECT_EQ(Ship(idle).timer, 0);
    EXPECT_EQ(Ship(idle).fromTown, 0);
    EXPECT_EQ(Ship(idle).speed, 1);
    ASSERT_TRUE(Ship(idle).path);
    EXPECT_EQ(Ship(idle).path->points.back(), (ChartPoint{400, 300}));

    // Twenty ticks into leaving and ordered back: it enters again, with the
    // twenty ticks still to go back.
    Ticks(20);
    ASSERT_EQ(Ship(idle).state, kShipLeaving);
    ASSERT_EQ(Ship(idle).timer, 20);
    Run(Cmd(kSailShip, idle, 0, 0, 0));
    EXPECT_EQ(Ship(idle).state, kShipEntering);
    EXPECT_EQ(Ship(idle).timer, 44);
    EXPECT_EQ(Ship(idle).destTown, 0);
    EXPECT_FALSE(Ship(idle).path);
    Ticks(40);
    EXPECT_EQ(Ship(idle).state, kShipIdle);
    EXPECT_EQ(Ship(idle).town, 0);

    // Ordered to the town it lies in, an idle ship stays.
    Run(Cmd(kSailShip, idle, 0, 0, 0));
    EXPECT_EQ(Ship(idle).state, kShipIdle);

    // A ship in the repair queue ordered to its own town only leaves the
    // queue; ordered elsewhere it also sails.
    CTown& town0 = sea.Town(0);
    for (int to : {0, 1}) {
        const uint16_t mended = InPort(human);
        sm().RemoveFromPortList(mended);
        Ship(mended).state = kShipInRepair;
        Ship(mended).timer = 9;
        town0.shipyardRepairHead = mended;
        Run(Cmd(kSailShip, mended, to, 0, 0));
        EXPECT_EQ(town0.shipyardRepairHead, 0xFFFF) << to;
        EXPECT_TRUE(InChain(sm().portList, mended)) << to;
        EXPECT_EQ(Ship(mended).state, to == 0 ? kShipIdle : kShipLeaving) << to;
        EXPECT_EQ(Ship(mended).timer, 0) << to;
    }

    // The patrol ship ordered to its own town stops patrolling; ordered
    // elsewhere it sails and the town has no patrol ship.
    for (int to : {0, 1}) {
        const uint16_t patrol = InPort(human);
        Ship(patrol).state = kShipHoldingOff;
        town0.hiredShip = patrol;
        Run(Cmd(kSailShip, patrol, to, 0, 0));
        EXPECT_EQ(town0.hiredShip, 0xFFFF) << to;
        EXPECT_EQ(Ship(patrol).state, to == 0 ? kShipEntering : kShipLeaving) << to;
        EXPECT_EQ(static_cast<bool>(Ship(patrol).path), to == 1) << to;
    }

    // A ship that may not sail (no crew) stays in port.
    const uint16_t unmanned = InPort(human);
    Ship(unmanned).crew = 0;
    Run(Cmd(kSailShip, unmanned, 1, 0, 0));
    EXPECT_EQ(Ship(unmanned).state, kShipIdle);
    EXPECT_FALSE(Ship(unmanned).path);
}

TEST_F(SailOrder, ConvoysSailThroughTheirLeadAndEndTheirExpedition) {
    const uint16_t lead = InPort(human);
    const uint16_t member = InPort(human);
    const uint16_t ci = sm().FormConvoy(world, lead, true, 0, 0);
    ASSERT_NE(ci, 0xFFFF);
    CConvoy& c = *sm().GetConvoy(ci);
    Ship(member).state = kShipIdle;
    ASSERT_TRUE(JoinConvoy(TestState(), lead, member));

    // A ship that does not lead its convoy and gets an order leaves it.
    Run(Cmd(kSailShip, member, 1, 0, 0));
    EXPECT_EQ(Ship(member).convoy, 0xFFFF);
    EXPECT_EQ(Ship(member).state, kShipLeaving);
    EXPECT_EQ(c.CountShips(sm()), 1);

    // The convoy bound for an expedition and ordered elsewhere: the money
    // goes back to the owner, the expedition is over and the convoy leaves.
    sea.Merchant(human).cash = 100;
    c.purse = 5000;
    c.SetExpeditionNumber(1);
    Run(ToCommand(cmd::SailConvoy{ci, 300, 1}));
    EXPECT_EQ(sea.Merchant(human).cash, 5100);
    EXPECT_EQ(c.purse, 0);
    EXPECT_EQ(c.ExpeditionNumber(), CConvoy::kNoExpedition);
    EXPECT_EQ(c.state, kShipLeaving);
    EXPECT_EQ(c.destTown, 1);
    EXPECT_EQ(c.timer, 300) << "the least departure wait";
    EXPECT_EQ(Ship(lead).destTown, 1);
    EXPECT_TRUE(Ship(lead).path);
}

TEST_F(SailOrder, AWayPointInAnotherTownEndsTheRoute) {
    const uint16_t i = InPort(human);
    // A detour south, then town 1, then beyond.
    const int16_t points[][2] = {{150, 420}, {380, 420}, {400, 300}, {500, 400}};
    for (int k = 0; k < 4; ++k) Run(Cmd(kSailTo, i, k, points[k][0], points[k][1]));
    ASSERT_EQ(sea.Merchant(human).wayPoints.size(), 4u);
    // Point 1 moved, then the list sailed.
    Run(Cmd(kSailTo, i, 1, 400, 430));
    Run(Cmd(kSailTo, i, -1, 0, 0));

    const CShip& s = Ship(i);
    EXPECT_EQ(s.state, kShipLeaving);
    EXPECT_EQ(s.destTown, 1);
    EXPECT_EQ(sea.Merchant(human).wayPoints.size(), 3u) << "the points after the town are dropped";
    ASSERT_TRUE(s.path);
    const std::vector<ChartPoint>& path = s.path->points;
    EXPECT_EQ(path.front(), (ChartPoint{150, 150}));
    EXPECT_EQ(path.back(), (ChartPoint{400, 300}));
    // The route goes by the clicked points, far south of the straight way.
    int16_t south = 0, east = 0;
    for (ChartPoint p : path) {
        if (p.x < 200) south = std::max(south, p.y);
        east = std::max(east, p.y);
    }
    EXPECT_GE(south, 400);
    EXPECT_GE(east, 420);
    EXPECT_GT(s.arrivalTick, static_cast<int32_t>(world.tick));

    // A point beyond the next free one discards the list, however far
    // beyond (the chart discards with 100000); a list never grows past its
    // cap.
    for (int beyond : {7, 100000}) {
        Run(Cmd(kSailTo, i, 0, 10, 10));
        Run(Cmd(kSailTo, i, beyond, 0, 0));
        EXPECT_TRUE(sea.Merchant(human).wayPoints.empty()) << beyond;
    }
    Run(Cmd(kSailTo, i, 0, 10, 10));
    for (int k = 1; k <= static_cast<int>(CMerchant::kMaxWayPoints); ++k) Run(Cmd(kSailTo, i, k, 10 + k % 100, 10));
    EXPECT_EQ(sea.Merchant(human).wayPoints.size(), CMerchant::kMaxWayPoints);
    Run(Cmd(kSailTo, i, 100000, 10, 10));
    EXPECT_TRUE(sea.Merchant(human).wayPoints.empty());
}

TEST_F(SailOrder, PirateFlagAndChase) {
    const uint16_t hunter = Stranded(human, 300, 200);
    const uint16_t trader = Stranded(computer, 320, 230);
    const uint16_t faraway = Stranded(computer, 900, 800);

    // A civil ship cannot chase a civil ship at sea; it may chase one under
    // the pirate flag.
    Run(Cmd(kChaseShip, hunter, trader));
    EXPECT_EQ(Ship(hunter).chaseTarget, 0xFFFF);
    Run(Cmd(kSetPirateFlag, trader, 1));
    EXPECT_EQ(Ship(trader).hostile, 1);
    Run(Cmd(kChaseShip, hunter, trader));
    EXPECT_EQ(Ship(hunter).chaseTarget, trader);

    // Under the pirate flag it chases any ship at sea in range, none beyond.
    Run(Cmd(kSetPirateFlag, trader, 0));
    Run(Cmd(kSetPirateFlag, hunter, 1));
    Ship(hunter).chaseTarget = 0xFFFF;
    Run(Cmd(kChaseShip, hunter, faraway));
    EXPECT_EQ(Ship(hunter).chaseTarget, 0xFFFF);
    Run(Cmd(kChaseShip, hunter, trader));
    EXPECT_EQ(Ship(hunter).chaseTarget, trader);
    // A sail order ends the chase.
    Run(Cmd(kSailShip, hunter, 1, 0, 0));
    EXPECT_EQ(Ship(hunter).chaseTarget, 0xFFFF);

    // A ship in port hoists no flag; a public convoy hoists none either.
    const uint16_t docked = InPort(human);
    Run(Cmd(kSetPirateFlag, docked, 1));
    EXPECT_EQ(Ship(docked).hostile, 0);
    const uint16_t ci = sm().FormConvoy(world, docked, false, 0, 1);
    ASSERT_NE(ci, 0xFFFF);
    sm().GetConvoy(ci)->state = kShipAtSea;
    Run(Cmd(kSetPirateFlag, docked, 1));
    EXPECT_EQ(Ship(docked).hostile, 0);
    sm().GetConvoy(ci)->flags |= kConvoyOwnersOnly;
    Run(Cmd(kSetPirateFlag, docked, 1));
    EXPECT_EQ(Ship(docked).hostile, 1);
}

TEST_F(SailOrder, OrdersForAnotherMerchantOrOffTheChartAreRefused) {
    const uint16_t mine = InPort(human);
    const uint16_t theirs = InPort(computer);
    TestState().slotMerchant[2] = human;
    const auto towns = static_cast<int32_t>(world.GetTownCount());
    struct Case {
        const char* what;
        Cmd cmd;
        bool accepted;
    } cases[] = {
        {"my ship to a town", Cmd(kSailShip, mine, 1, 0, 0), true},
        {"my ship to a sea point", Cmd(kSailShip, mine, towns, 700, 500), true},
        {"another merchant's ship", Cmd(kSailShip, theirs, 1, 0, 0), false},
        {"a negative town", Cmd(kSailShip, mine, -1, 700, 500), false},
        {"a sea point off the chart", Cmd(kSailShip, mine, towns, 700, 5000), false},
        {"a sea point left of the chart", Cmd(kSailShip, mine, 255, -1, 500), false},
        {"a ship past the end", Cmd(kSailShip, sm().ShipCount(), 1, 0, 0), false},
        {"another merchant's way-points", Cmd(kSailTo, theirs, 0, 100, 100), false},
        {"a way-point off the chart", Cmd(kSailTo, mine, 0, 100, -100), false},
        {"a way-point before the start", Cmd(kSailTo, mine, -2, 100, 100), false},
        {"a flag neither civil nor pirate", Cmd(kSetPirateFlag, mine, 2), false},
        {"another merchant's chase", Cmd(kChaseShip, theirs, mine), false},
        {"a chase of itself", Cmd(kChaseShip, mine, mine), false},
    };
    for (const Case& c : cases) {
        Cmd cmd = c.cmd;
        cmd.sender = 2;
        EXPECT_EQ(GameCommandTable().Accepts(TestState(), cmd), c.accepted) << c.what;
    }
}
