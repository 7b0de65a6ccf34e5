// A human's ship stranded at sea: the host asks for its route with the sail
// order (command 0), and the route is planned where the order executes, so
// that every machine plans it at the same point of the game.

#include "../ships/SeaWorld.h"
#include "rules/GameCommand.h"
#include "rules/ShipTick.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

class SailOrder : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint8_t> cells(200u * 150u, 0);
        ASSERT_TRUE(TestState().navigator.SetData(200, 150, cells, {{0, 0}}, {NavMatrixEntry{}}));
        sea.PlaceTown(0, 150, 150, 130, 139);
        sea.PlaceTown(1, 400, 300, 420, 289);
        human = sea.AddMerchant(true, 0);
        computer = sea.AddMerchant(false, 0);
        world.tick = 256 * 400;
        previousSlot = TestSession().ownSlot;
    }
    void TearDown() override {
        TestSession().ownSlot = previousSlot;
        TestState().outbox.clear();
    }
    // A ship of the merchant at sea with no path, bound for town 1.
    uint16_t Stranded(uint16_t owner) {
        uint16_t i = 0xFFFF;
        CShip& s = *TestState().ships.AllocShip(TestState().world, TestState().townTable, &i, 0, ShipKind::InPort);
        s.capacity = 40000;
        s.maxHull = s.hull = 30000;
        s.crew = 20;
        s.supplies = 1000;
        sea.AddToFleet(owner, i);
        TestState().ships.RemoveFromPortList(i);
        s.SetChartPos(300, 200);
        s.state = kShipAtSea;
        s.town = 255;
        s.destTown = 1;
        TestState().ships.ReturnToSea(i);
        return i;
    }
    void Ticks(int n) {
        for (int t = 0; t < n; ++t) ShipTick(TestState(), ++world.tick);
    }
    CShip& Ship(uint16_t i) { return *TestState().ships.GetShip(i); }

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
    const CGameCommand order = TestState().outbox.front();
    EXPECT_EQ(order, CGameCommand(kSailShip, i, 1, 400, 300));
    EXPECT_FALSE(Ship(i).path);
    EXPECT_FALSE(Ship(drifting).path);

    // The order, as every machine receives it, plans the route to town 1.
    CGameCommand received = order;
    received.sender = kHostSlot;
    ExecuteCommand(TestState(), received);
    ASSERT_TRUE(Ship(i).path);
    EXPECT_EQ(Ship(i).destTown, 1);
    EXPECT_EQ(Ship(i).path->points.back(), (ChartPoint{400, 300}));

    // A ship that has its route again needs no second one.
    EXPECT_FALSE(GameCommandTable().Accepts(TestState(), received));
}

TEST_F(SailOrder, OnlyAStrandedShipOfAHumanTakesTheOrder) {
    const uint16_t i = Stranded(human);
    const uint16_t drifting = Stranded(computer);
    TestState().slotMerchant.fill(kNoSlotMerchant);
    TestState().slotMerchant[2] = human;
    const CGameCommand good(kSailShip, i, 1, 400, 300);
    const auto towns = static_cast<int32_t>(world.GetTownCount());
    EXPECT_TRUE(GameCommandTable().Accepts(TestState(), good));

    struct Case {
        const char* what;
        CGameCommand cmd;
        int32_t sender;
        uint16_t state;
    } cases[] = {
        {"a computer merchant's ship", CGameCommand(kSailShip, drifting, 1, 400, 300), kHostSlot, kShipAtSea},
        {"a town past the end", CGameCommand(kSailShip, i, towns, 0, 0), kHostSlot, kShipAtSea},
        {"a negative town", CGameCommand(kSailShip, i, -1, 0, 0), kHostSlot, kShipAtSea},
        {"a ship lying in port", good, kHostSlot, kShipIdle},
        {"another player's slot", good, 1, kShipAtSea},
    };
    for (const Case& c : cases) {
        Ship(i).state = c.state;
        CGameCommand cmd = c.cmd;
        cmd.sender = c.sender;
        EXPECT_FALSE(GameCommandTable().Accepts(TestState(), cmd)) << c.what;
        ExecuteCommand(TestState(), cmd);
        EXPECT_FALSE(Ship(i).path) << c.what;
    }
    Ship(i).state = kShipAtSea;
    CGameCommand own = good;
    own.sender = 2;
    EXPECT_TRUE(GameCommandTable().Accepts(TestState(), own)) << "the owner's own slot may ask too";
    TestState().slotMerchant.fill(kNoSlotMerchant);
}
