// Convoy commands on open sea with two towns: forming, joining, leaving,
// a timed departure, and an expedition with its orders.

#include "../ships/SeaWorld.h"
#include "rules/ConvoyCommands.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"

#include <gtest/gtest.h>

#include <utility>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

using Cmd = CGameCommand;

class ConvoyCommands : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        human = sea.AddMerchant(true, 0);
        other = sea.AddMerchant(true, 0);
        world.tick = 256 * 400;
    }
    // A ship of the merchant lying idle in town 0, able to lead a convoy.
    uint16_t InPort(uint16_t owner) {
        uint16_t i = 0xFFFF;
        CShip& s = *sm().AllocShip(world, TestState().townTable, &i, 0, ShipKind::InPort);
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
    void Run(Cmd cmd) {
        cmd.sender = kHostSlot;
        ExecuteCommand(TestState(), cmd);
    }
    CShipManager& sm() { return TestState().ships; }
    CShip& Ship(uint16_t i) { return *sm().GetShip(i); }

    SeaWorld sea;
    CWorld& world = sea.world;
    uint16_t human = 0, other = 0;
};

} // namespace

TEST_F(ConvoyCommands, APrivateConvoyTakesOnlyItsOwnersShips) {
    const uint16_t lead = InPort(human);
    const uint16_t mine = InPort(human);
    const uint16_t theirs = InPort(other);
    // Waiting in its town: the owner's own convoy.
    Run(Cmd(kCreateConvoy, lead, 1, 0, 0));
    const uint16_t ci = Ship(lead).convoy;
    ASSERT_NE(ci, 0xFFFF);
    EXPECT_EQ(sm().GetConvoy(ci)->lead, lead);

    Run(Cmd(kJoinConvoy, lead, theirs));
    EXPECT_EQ(Ship(theirs).convoy, 0xFFFF);
    Run(Cmd(kJoinConvoy, lead, mine));
    EXPECT_EQ(Ship(mine).convoy, ci);

    // A member leaves alone; the lead's leaving breaks the convoy up.
    Run(Cmd(kLeaveConvoy, mine));
    EXPECT_EQ(Ship(mine).convoy, 0xFFFF);
    EXPECT_EQ(sm().GetConvoy(ci)->CountShips(sm()), 1);
    Run(Cmd(kLeaveConvoy, lead));
    EXPECT_EQ(Ship(lead).convoy, 0xFFFF);
    EXPECT_FALSE(sm().GetConvoy(ci)->IsUsed());

    // A public convoy for town 1 takes another merchant's ship.
    Run(Cmd(kCreateConvoy, lead, 0, 3, 1));
    const uint16_t open = Ship(lead).convoy;
    ASSERT_NE(open, 0xFFFF);
    EXPECT_EQ(Ship(lead).timer, 3 * 256);
    Run(Cmd(kJoinConvoy, lead, theirs));
    EXPECT_EQ(Ship(theirs).convoy, open);
    Run(Cmd(kDissolveConvoy, open));
    EXPECT_EQ(Ship(theirs).convoy, 0xFFFF);
    EXPECT_EQ(Ship(lead).convoy, 0xFFFF);
}

TEST_F(ConvoyCommands, ATimedDepartureWaitsItsDays) {
    const uint16_t lead = InPort(human);
    Run(Cmd(kCreateConvoy, lead, 1, 0, 0));
    CConvoy& c = *sm().GetConvoy(Ship(lead).convoy);
    c.state = kShipIdle;
    Run(Cmd(kScheduleConvoyDeparture, Ship(lead).convoy, 1, 2));
    EXPECT_EQ(c.state, kShipWaiting);
    EXPECT_EQ(c.destTown, 1);
    EXPECT_EQ(c.timer, 512);
    EXPECT_EQ(Ship(lead).timer, 512);
    EXPECT_EQ(Ship(lead).state, kShipWaiting);
    // Already bound there: nothing changes.
    c.timer = 7;
    Run(Cmd(kScheduleConvoyDeparture, Ship(lead).convoy, 1, 5));
    EXPECT_EQ(c.timer, 7);
}

TEST_F(ConvoyCommands, AnExpeditionTakesAtMostTheMerchantsCash) {
    const uint16_t lead = InPort(human);
    Run(Cmd(kCreateConvoy, lead, 1, 0, 0));
    const uint16_t ci = Ship(lead).convoy;
    sea.Merchant(human).cash = 3000;
    Run(ToCommand(cmd::StartExpedition{5000, ci, 2, 25}));
    const CConvoy& c = *sm().GetConvoy(ci);
    EXPECT_EQ(sea.Merchant(human).cash, 0);
    EXPECT_EQ(c.purse, 3000);
    EXPECT_EQ(c.ExpeditionNumber(), 2);
    EXPECT_EQ(c.OrderWord(0), 0xFFFF);
    EXPECT_EQ(Ship(lead).state, kShipLeaving);
    EXPECT_EQ(Ship(lead).destTown, 255);
    // The computer convoys' calm rises to the expedition's mark, never falls.
    EXPECT_EQ(world.expeditionCalmDays, 90);
    world.expeditionCalmDays = 10;
    for (const auto& [mark, calm] : {std::pair{25, 25}, std::pair{12, 25}}) {
        const uint16_t next = InPort(other);
        Run(Cmd(kCreateConvoy, next, 1, 0, 0));
        Run(ToCommand(cmd::StartExpedition{0, Ship(next).convoy, 0, static_cast<uint8_t>(mark)}));
        EXPECT_EQ(Ship(next).state, kShipLeaving);
        EXPECT_EQ(world.expeditionCalmDays, calm) << mark;
    }

    // A place off the expedition map, or switches past the two trade
    // switches, is no order.
    for (const cmd::SetExpeditionOrder& off : {cmd::SetExpeditionOrder{ci, 3, 400, 20, 3},
                                               cmd::SetExpeditionOrder{ci, 3, 399, 150, 3},
                                               cmd::SetExpeditionOrder{ci, 3, 399, 149, 4}})
        Run(ToCommand(off));
    EXPECT_EQ(c.OrderWord(12), 0xFFFF);
    Run(ToCommand(cmd::SetExpeditionOrder{ci, 3, 399, 149, 3}));
    EXPECT_EQ(c.OrderWord(12), 399);
    EXPECT_EQ(c.OrderWord(14), 149);
    EXPECT_EQ(c.orders[19], 3);
    EXPECT_EQ(c.OrderWord(0), 0xFFFF) << "the other orders stay unset";

    // Sent elsewhere before it left the chart: the money comes home.
    Run(Cmd(kSailConvoy, ci, 1, 0, 0));
    EXPECT_EQ(sea.Merchant(human).cash, 3000);
    EXPECT_EQ(c.ExpeditionNumber(), CConvoy::kNoExpedition);
}
