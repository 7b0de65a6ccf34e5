// The ship tick and convoys: a ship's voyage from port to port, closed ports,
// supplies, the chain walk when a record leaves its chain, a public convoy
// sailing together and dissolving with its escort fees, determinism.

#include "world/TownTable.h"
#include "SeaWorld.h"

#include "common/ByteStream.h"
#include "common/Hash.h"
#include "rules/ConvoyMoves.h"
#include "rules/ShipTick.h"
#include "sim/GameView.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include "world/Letter.h"
#include "world/LetterPool.h"

#include <cmath>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

class ShipTickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        sea.SetDistance(30);
        human = sea.AddMerchant(true, 0);
        computer = sea.AddMerchant(false, 0);
        world.tick = 256 * 400;
    }
    CShip& NewShip(uint16_t* index, uint16_t owner, uint8_t town = 0) {
        CShip& s = *TestState().ships.AllocShip(TestState().world, TestState().townTable, index, town, ShipKind::InPort);
        s.capacity = 40000;
        s.maxHull = s.hull = 30000;
        s.crew = 20;
        s.supplies = 1000;
        sea.AddToFleet(owner, *index);
        return s;
    }
    // An escort able to lead: captain, crew and guns.
    CShip& NewLead(uint16_t* index, uint16_t owner) {
        CShip& s = NewShip(index, owner);
        s.shipClass = 2;
        s.level = 2;
        s.InitEquipment();
        s.capacity = 160000;
        s.RecountCargo();
        s.ArmToStrength(TestState().ships, 80, 4);
        s.captain = TestState().ships.AllocCaptain(TestState().world, false);
        return s;
    }
    void Tick() { ShipTick(sea.state, ++world.tick); }
    bool Join(uint16_t lead, uint16_t ship) { return JoinConvoy(sea.state, lead, ship); }

    SeaWorld sea;
    CWorld& world = sea.world;
    uint16_t human = 0, computer = 0;
};

TEST_F(ShipTickTest, AShipLeavesSailsAndEntersPort) {
    uint16_t i;
    CShip& s = NewShip(&i, human);
    s.cargo[0] = 4000;
    s.destTown = 1;
    s.state = kShipLeaving;
    s.timer = 0;
    // Leaving port takes 64 ticks; on the next the ship is at sea and moves.
    for (int t = 0; t < 64; ++t) {
        Tick();
        ASSERT_EQ(s.state, kShipLeaving) << t;
    }
    EXPECT_EQ(s.speed, static_cast<int32_t>(s.GetSpeed() / 2));
    Tick();
    ASSERT_EQ(s.state, kShipAtSea);
    EXPECT_EQ(TestState().ships.seaList, i);
    EXPECT_EQ(TestState().ships.portList, 0xFFFF);
    EXPECT_EQ(s.town, 255);
    EXPECT_EQ(sea.Town(1).deliveries[0], 4000);
    EXPECT_EQ(sea.Town(1).goodsReserve[0], 4000);
    EXPECT_EQ(s.voyages, 1);
    EXPECT_FLOAT_EQ(s.loadFactorSum, 0.1f);
    const uint32_t leftAt = world.tick;

    int guard = 0;
    while (s.state == kShipAtSea && guard++ < 5000) Tick();
    ASSERT_EQ(s.state, kShipEntering);
    EXPECT_EQ(s.town, 1);
    EXPECT_EQ(TestState().ships.portList, i);
    // The expected arrival is an estimate (16 x the long side + 7 x the short).
    EXPECT_NEAR(static_cast<double>(world.tick - leftAt), static_cast<double>(s.arrivalTick) - leftAt,
                0.1 * (static_cast<double>(s.arrivalTick) - leftAt));
    for (int t = 0; t < 64; ++t) {
        Tick();
        ASSERT_EQ(s.state, kShipEntering);
    }
    sea.interrupts.clear();
    const uint16_t arrivals = sea.Town(1).spiceDeliveries;
    Tick();
    EXPECT_EQ(s.state, kShipIdle);
    EXPECT_EQ(sea.Town(1).deliveries[0], 0);
    EXPECT_EQ(sea.Town(1).goodsReserve[0], 0);
    EXPECT_EQ(sea.Town(1).spiceDeliveries, arrivals + 1);
    ASSERT_EQ(sea.interrupts.size(), 1u);
    EXPECT_EQ(sea.interrupts[0].second, 5);
    // The human's ship in port has been in the town.
    Tick();
    EXPECT_EQ(s.fromTown, 1);
}

TEST_F(ShipTickTest, AClosedPortMakesALeavingShipWaitADay) {
    uint16_t i;
    CShip& s = NewShip(&i, human);
    s.destTown = 1;
    s.state = kShipLeaving;
    sea.Town(0).situation = 0x200;
    Tick();
    EXPECT_EQ(s.state, kShipWaiting);
    EXPECT_EQ(s.timer, 256);
    for (int t = 0; t < 256; ++t) Tick();
    EXPECT_EQ(s.state, kShipWaiting);
    Tick();
    EXPECT_EQ(s.state, kShipIdle);
}

// A ship waiting out its time in port: the player's ship counts as in
// port on every tick, takes on supplies once a day has passed since it
// came in, and turns idle on the tick after its time ran out.
TEST_F(ShipTickTest, AWaitingShipCountsInPortTakesSuppliesAndTurnsIdle) {
    uint16_t i;
    CShip& s = NewShip(&i, human);
    TestState().seat.localMerchant = human;
    s.state = kShipWaiting;
    s.timer = 2;
    s.departureTick = world.tick - 256; // the supplies rise from the next tick on
    const int16_t before = s.supplies;
    for (int t = 1; t <= 2; ++t) {
        Tick();
        EXPECT_EQ(TestState().ships.localInPort, 1) << t;
        EXPECT_EQ(s.state, kShipWaiting) << t;
        EXPECT_EQ(s.timer, 2 - t) << t;
        EXPECT_EQ(s.supplies, before + t) << t;
    }
    Tick();
    EXPECT_EQ(s.state, kShipIdle);
    EXPECT_EQ(TestState().ships.localInPort, 1);
    EXPECT_EQ(s.supplies, before + 3);
    TestState().seat.localMerchant = 0xFFFF;
}

TEST_F(ShipTickTest, SuppliesAtSeaRunDownToMinusOneDay) {
    uint16_t i;
    CShip& s = NewShip(&i, human);
    TestState().ships.RemoveFromPortList(i);
    s.destTown = 1;
    s.SetOut(TestState().world, TestState().townTable, TestState().navigator); // under way for the whole test
    s.state = kShipAtSea;
    s.town = 255;
    TestState().ships.ReturnToSea(i);
    world.tick = 256 * 500 - 1; // the next tick is a 32-tick
    const struct {
        int16_t before, after;
        bool flagged;
    } cases[] = {{0, -1, true}, {-256, -1, true}, {300, 299, false}, {256, 255, true}};
    for (const auto& c : cases) {
        s.supplies = c.before;
        s.changeFlags = 0;
        world.tick = (world.tick | 31) + 0; // end on ...31 so the next tick is flagged
        Tick();
        EXPECT_EQ(s.supplies, c.after) << c.before;
        EXPECT_EQ((s.changeFlags & kShipChangedSupplies) != 0, c.flagged) << c.before;
    }
}

TEST_F(ShipTickTest, TheWalkGoesOnWhenAShipLeavesThePortList) {
    // Port list: a (computer, done leaving port: it puts to sea), then b
    // (waiting). Taking a out must not make the walk skip b.
    uint16_t a, b;
    CShip& sb = NewShip(&b, human);
    sb.state = kShipWaiting;
    sb.timer = 5;
    CShip& sa = NewShip(&a, computer);
    sa.destTown = 1;
    sa.state = kShipLeaving;
    sa.timer = 64;
    ASSERT_EQ(TestState().ships.portList, a);
    Tick();
    EXPECT_EQ(TestState().ships.portList, b);
    EXPECT_EQ(TestState().ships.seaList, a);
    EXPECT_EQ(sb.timer, 4);
    EXPECT_EQ(sa.next, 0xFFFF);

    // A lost computer ship is deleted in the walk; its neighbour still moves.
    uint16_t c;
    CShip& sc = NewShip(&c, computer);
    sc.state = kShipLost;
    Tick();
    EXPECT_EQ(sc.state, kShipFree);
    EXPECT_EQ(sb.timer, 3);
}

TEST_F(ShipTickTest, APublicConvoySailsTogetherAndDissolvesWithFees) {
    uint16_t lead, x, y;
    CShip& l = NewLead(&lead, computer);
    CShip& sx = NewShip(&x, human);
    CShip& sy = NewShip(&y, human);
    sy.AddCargoAtPrice(TestState().ships, 3, 2000, 5.0f); // worth 10,000; the empty ship counts as 100
    sy.RecountCargo();
    const uint16_t ci = TestState().ships.FormConvoy(TestState().world, lead, false, 1, 1);
    ASSERT_NE(ci, 0xFFFF);
    CConvoy& c = *TestState().ships.GetConvoy(ci);
    EXPECT_EQ(c.flags & kConvoyOwnersOnly, 0); // public
    EXPECT_EQ(c.state, kShipWaiting);
    ASSERT_TRUE(Join(lead, x));
    ASSERT_TRUE(Join(lead, y));
    EXPECT_EQ(c.CountShips(TestState().ships), 3);
    EXPECT_EQ(c.minSpeed, std::min({l.GetSpeed(), sx.GetSpeed(), sy.GetSpeed()}));
    // A ship elsewhere, or already in a convoy, cannot join.
    uint16_t far;
    NewShip(&far, human, 1);
    EXPECT_FALSE(Join(lead, far));
    EXPECT_FALSE(Join(lead, x));

    int guard = 0;
    while (c.state != kShipAtSea && guard++ < 1000) Tick();
    ASSERT_EQ(c.state, kShipAtSea);
    for (uint16_t m : {lead, x, y}) {
        EXPECT_EQ(TestState().ships.GetShip(m)->state, kShipAtSea);
        EXPECT_EQ(TestState().ships.GetShip(m)->speed, static_cast<int32_t>(c.minSpeed / 2));
    }
    // Together at sea: every member on the lead's position.
    for (int t = 0; t < 50; ++t) Tick();
    EXPECT_EQ(sx.posX, l.posX);
    EXPECT_EQ(sy.posY, l.posY);

    guard = 0;
    while (TestState().ships.GetConvoy(ci)->IsUsed() && guard++ < 8000) Tick();
    ASSERT_FALSE(TestState().ships.GetConvoy(ci)->IsUsed()) << "dissolved on arrival";
    for (uint16_t m : {lead, x, y}) {
        EXPECT_EQ(TestState().ships.GetShip(m)->town, 1);
        EXPECT_EQ(TestState().ships.GetShip(m)->convoy, 0xFFFF);
        EXPECT_EQ(TestState().ships.CountChainsHolding(TestState().world, m), 1);
    }
    const int64_t R = static_cast<int64_t>(std::sqrt(30.0 * 20.0));
    const int64_t W = 100 + 10000;
    const int32_t fee = static_cast<int32_t>((static_cast<int64_t>(std::sqrt(static_cast<double>(W))) * R + 99) / 100 * 10);
    EXPECT_EQ(sea.Merchant(human).cash, -fee);
    EXPECT_EQ(sea.Merchant(computer).cash, fee);
    // Booked to the payer's other payments and the owner's other receipts.
    EXPECT_EQ(sea.Merchant(human).accounts[kAccOtherPayments], -fee);
    EXPECT_EQ(sea.Merchant(computer).accounts[kAccOtherReceipts], fee);
    // The human payer hears of the fee, the lead ship and whose convoy it was.
    const std::vector<uint16_t> letters = TestState().letters.ListOf(human);
    ASSERT_EQ(letters.size(), 1u);
    const CLetter& letter = *TestState().letters.GetLetter(letters[0]);
    EXPECT_EQ(letter.type, 50);
    EXPECT_EQ(letter.key, 1);
    EXPECT_EQ(letter.U16At(8), fee);
    EXPECT_EQ(letter.U16At(10), l.nameIndex);
    EXPECT_EQ(letter.U8At(14), sea.Merchant(computer).familyNameIndex);
    EXPECT_EQ(letter.U8At(15), sea.Merchant(computer).firstNameIndex);
}

TEST_F(ShipTickTest, DissolvingBeforeTheDestinationChargesNothing) {
    uint16_t lead, x;
    NewLead(&lead, computer);
    NewShip(&x, human);
    const uint16_t ci = TestState().ships.FormConvoy(TestState().world, lead, false, 1, 1);
    ASSERT_TRUE(Join(lead, x));
    DissolveConvoy(sea.state, ci);
    EXPECT_EQ(sea.Merchant(human).cash, 0);
    EXPECT_EQ(sea.Merchant(computer).cash, 0);
    EXPECT_EQ(TestState().ships.portList == lead || TestState().ships.portList == x, true);
    EXPECT_EQ(TestState().ships.CountChainsHolding(TestState().world, lead), 1);
    EXPECT_EQ(TestState().ships.CountChainsHolding(TestState().world, x), 1);
}

TEST_F(ShipTickTest, LeavingOnAnExpeditionParksTheConvoyAndRefreshesTheSelection) {
    struct SelectionView : IGameView {
        void RefreshShipSelection() override { states.push_back(TestState().ships.GetShip(member)->state); }
        uint16_t member = 0;
        std::vector<uint16_t> states;
    } view;
    IGameView* old = SetGameView(&view);
    uint16_t lead, x;
    NewLead(&lead, computer);
    NewShip(&x, computer);
    const uint16_t ci = TestState().ships.FormConvoy(TestState().world, lead, false, 0, 1);
    ASSERT_TRUE(Join(lead, x));
    view.member = x;
    LeaveOnExpedition(sea.state, ci);
    SetGameView(old);
    // Asked once, when the members are already away.
    ASSERT_EQ(view.states.size(), 1u);
    EXPECT_EQ(view.states[0], kShipExpedition);
    EXPECT_EQ(TestState().ships.GetConvoy(ci)->state, kShipExpedition);
}

TEST_F(ShipTickTest, AMemberSinkingAtSeaSailsOnAlone) {
    uint16_t lead, x;
    NewLead(&lead, computer);
    CShip& sx = NewShip(&x, computer);
    const uint16_t ci = TestState().ships.FormConvoy(TestState().world, lead, false, 0, 1);
    ASSERT_TRUE(Join(lead, x));
    int guard = 0;
    CConvoy& c = *TestState().ships.GetConvoy(ci);
    while (c.state != kShipAtSea && guard++ < 1000) Tick();
    ASSERT_EQ(c.state, kShipAtSea);
    sx.hull = 1;
    while (sx.convoy == ci && guard++ < 2000) Tick();
    EXPECT_EQ(sx.convoy, 0xFFFF);
    EXPECT_EQ(sx.hull, 0);
    EXPECT_EQ(sx.state, kShipAtSea);
    EXPECT_EQ(c.CountShips(TestState().ships), 1);
}

TEST_F(ShipTickTest, RunningTwiceFromOneStartGivesTheSameState) {
    auto run = [&] {
        TestState().ships.Clear(0, 77);
        sea.Merchant(human).firstShip = sea.Merchant(computer).firstShip = 0xFFFF;
        world.tick = 256 * 400;
        uint16_t lead, a, b;
        NewLead(&lead, computer);
        NewShip(&a, human).destTown = 1;
        TestState().ships.GetShip(a)->state = kShipLeaving;
        NewShip(&b, computer);
        TestState().ships.FormConvoy(TestState().world, lead, false, 0, 1);
        Join(lead, b);
        for (int t = 0; t < 1500; ++t) Tick();
        ByteWriter w;
        TestState().ships.Save(TestState().world, w);
        return HashBytes(w.Data());
    };
    const uint64_t first = run();
    EXPECT_EQ(run(), first);
    // Recorded from a run: a change that drifts both runs alike still shows.
    EXPECT_EQ(first, 0x2f4c21f28d5804d1ull);
}

} // namespace
