/*
 * Puts ships through the shipyard's daily work, the creation of a manned ship and changes of
 * owner, and checks where they end up. The fixture builds a small world and links ships by hand
 * into a merchant's fleet and a port or yard list; a test then calls one rule and reads back
 * state, hull, money and links. A ship sits in two chains at once, its owner's fleet through
 * nextOfOwner and its place through next, and a rule that moves it must keep both whole.
 */
#include <gtest/gtest.h>

#include "YardWorld.h"
#include "kit/TempDir.h"
#include "rules/ShipLife.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

using namespace velmora;

namespace {

constexpr uint32_t kStart = test::kYardWorldStart;

// Two towns, a human merchant (0) and a computer merchant (1), both at home
// in town 0.
class ShipLifeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeYardWorld(state, dir);
        state.ships.UseNameLists(state.names);
        town = state.world.GetTown(0);
    }

    // A ship of `owner` in town 0, allocated as `kind`.
    uint16_t Ship(uint8_t owner, int shipClass, ShipKind kind = ShipKind::InPort) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, kind);
        InitNewShip(*town, *s, shipClass);
        s->hull = s->maxHull;
        s->owner = owner;
        CMerchant& m = *state.world.GetMerchant(owner);
        s->nextOfOwner = m.firstShip;
        m.firstShip = i;
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    CMerchant& M(uint16_t i) { return *state.world.GetMerchant(i); }

    // Moves a port-list ship into the town's repair list.
    void IntoRepair(uint16_t i, int32_t damage, uint8_t autoFlags) {
        state.ships.UnlinkFromChain(state.ships.portList, i);
        AddToRepairList(state, *town, i);
        S(i).state = kShipInRepair;
        S(i).hull -= damage;
        S(i).autoFlags = autoFlags;
    }

    test::TempDir dir{true};
    CGameState state;
    CTown* town = nullptr;
};

TEST_F(ShipLifeTest, AShipIsLaunchedTheDayItsHullIsWhole) {
    // Work that makes the hull exactly whole, more than whole, or one short.
    for (int32_t over : {0, 300, -1}) {
        SCOPED_TRACE(over);
        state.ships.Clear(0, 3);
        M(0).firstShip = 0xFFFF;
        M(0).activeShips = 0;
        town->shipyardOrderHead = 0xFFFF;
        town->shipyardQualityTarget = 0;
        const uint16_t i = Ship(0, 1, ShipKind::Building);
        S(i).hull = S(i).maxHull - 500 + over;
        const uint16_t letters = M(0).letterHead;
        AdvanceBuilding(state, *town, 500);
        // A new building counts the full 500 even where the hull needed just 200, unlike the
        // repairs further down.
        EXPECT_EQ(town->shipyardQualityTarget, 500u);
        if (over < 0) {
            EXPECT_EQ(S(i).state, kShipBuilding);
            EXPECT_EQ(town->shipyardOrderHead, i);
            EXPECT_EQ(S(i).hull, S(i).maxHull - 1);
            continue;
        }
        EXPECT_EQ(S(i).state, kShipLeavingYard);
        EXPECT_EQ(S(i).hull, S(i).maxHull);
        EXPECT_EQ(town->shipyardOrderHead, 0xFFFF);
        EXPECT_EQ(state.ships.portList, i);
        EXPECT_EQ(S(i).builtTick, state.world.tick);
        EXPECT_EQ(M(0).activeShips, 1);
        ASSERT_NE(M(0).letterHead, letters);
        const CLetter* l = state.letters.GetLetter(M(0).letterHead);
        EXPECT_EQ(l->type, 0);
        EXPECT_EQ(l->key, 0);
        EXPECT_EQ(l->U16At(8), i);
        EXPECT_EQ(l->U16At(10), 1);
        EXPECT_EQ(state.ships.CountChainsHolding(state.world, i), 1);
    }
}

TEST_F(ShipLifeTest, RepairsMendAndReleaseShipsByTheirRoutes) {
    const uint16_t plain = Ship(0, 0), onRoute = Ship(1, 0), whole = Ship(0, 0), suspended = Ship(1, 0);
    // The last argument is the route flag: 0 for none, 1 for a running route, 2 for a suspended
    // one.
    IntoRepair(plain, 5000, 0);
    IntoRepair(onRoute, 5000, 1);
    IntoRepair(whole, 800, 0);
    IntoRepair(suspended, 900, 2);
    S(plain).supplies = 1700;
    // The 1000 units go to each ship and are not shared out among them.
    AdvanceRepairs(state, *town, 1000);

    // Not whole, no route waiting: it stays, one day's supplies the richer.
    EXPECT_EQ(S(plain).state, kShipInRepair);
    EXPECT_EQ(S(plain).hull, S(plain).maxHull - 4000);
    // 1700 + 256: one day's supplies are 256.
    EXPECT_EQ(S(plain).supplies, 1956);
    // On a route: leaves after one day, still damaged.
    EXPECT_EQ(S(onRoute).state, kShipLeavingYard);
    EXPECT_EQ(S(onRoute).hull, S(onRoute).maxHull - 4000);
    // Whole: leaves; a suspended route resumes.
    EXPECT_EQ(S(whole).hull, S(whole).maxHull);
    EXPECT_EQ(S(whole).state, kShipLeavingYard);
    EXPECT_EQ(S(suspended).autoFlags, 1);
    EXPECT_EQ(town->shipyardRepairHead, plain);
    EXPECT_EQ(S(plain).next, 0xFFFF);
    // The yard counts the whole work, or only what a finished hull used.
    EXPECT_EQ(town->shipyardQualityTarget, 1000u + 1000u + 800u + 900u);
    for (uint16_t i : {plain, onRoute, whole, suspended}) EXPECT_EQ(state.ships.CountChainsHolding(state.world, i), 1);
}

TEST_F(ShipLifeTest, AConvoyWhoseLeadKeepsARouteLeavesWithEveryMemberWhole) {
    for (uint8_t flags : {uint8_t{1}, uint8_t{0}}) {
        SCOPED_TRACE(flags);
        state.ships.Clear(0, 3);
        M(1).firstShip = 0xFFFF;
        town->shipyardSlipHead = 0xFFFF;
        const uint16_t lead = Ship(1, 1), other = Ship(1, 0);
        // Into the yard's convoy list.
        state.ships.RemoveFromPortList(lead);
        state.ships.RemoveFromPortList(other);
        const uint16_t c = state.ships.NewConvoy(town->shipyardSlipHead, lead);
        ASSERT_NE(c, 0xFFFF);
        CConvoy& cv = *state.ships.GetConvoy(c);
        S(other).convoy = c;
        // The other ship goes to the front of the chain, so the lead whose route flag decides is
        // not its first member.
        S(other).next = cv.firstShip;
        cv.firstShip = other;
        S(lead).autoFlags = flags;
        // Far more than one day's work of 1000. On a route the lead is made whole all the same,
        // without one it gains 1000 and is still 8000 short, and the repaired member waits with
        // it.
        S(lead).hull -= 9000;
        S(other).hull -= 300;
        AdvanceRepairs(state, *town, 1000);
        if (flags == 1) {
            EXPECT_EQ(town->shipyardSlipHead, 0xFFFF);
            EXPECT_EQ(state.ships.convoyList, c);
            EXPECT_EQ(cv.state, kShipIdle);
            EXPECT_EQ(S(lead).hull, S(lead).maxHull);
            EXPECT_EQ(S(other).hull, S(other).maxHull);
            EXPECT_EQ(S(other).state, kShipIdle);
        } else {
            EXPECT_EQ(town->shipyardSlipHead, c);
            EXPECT_EQ(cv.state, kShipInRepair);
            EXPECT_EQ(S(lead).hull, S(lead).maxHull - 8000);
            EXPECT_EQ(S(other).hull, S(other).maxHull);
        }
    }
}

TEST_F(ShipLifeTest, ANewShipInTownComesManned) {
    town->situation |= TownSituation::kNoLargeShips;
    // Passed by reference: the rule writes back the class it really built, here 1 instead of 3.
    int shipClass = 3;
    const uint16_t i = CreateShipInTown(state, shipClass, 0, 0, 1);
    ASSERT_NE(i, 0xFFFF);
    EXPECT_EQ(shipClass, 1);
    const CShip& s = S(i);
    EXPECT_EQ(s.shipClass, 1);
    EXPECT_EQ(s.state, kShipEntering);
    EXPECT_EQ(s.hull, s.maxHull);
    EXPECT_EQ(s.crew, 8);
    EXPECT_EQ(s.supplies, 1792);
    EXPECT_EQ(s.owner, 1);
    EXPECT_EQ(M(1).firstShip, i);
    EXPECT_EQ(M(1).activeShips, 1);
    EXPECT_EQ(state.ships.portList, i);
    EXPECT_STRNE(s.name, "");
    // Two to five years old.
    EXPECT_GE(state.world.tick - s.builtTick, 2u * 365 * 256);
    EXPECT_LE(state.world.tick - s.builtTick, 6u * 365 * 256);

    // Where large ships come in, the class asked for is built.
    town->situation = 0;
    // Set again, since the call above lowered it to 1.
    shipClass = 3;
    CreateShipInTown(state, shipClass, 0, 0, 1);
    EXPECT_EQ(shipClass, 3);
}

TEST_F(ShipLifeTest, ATransferredShipJoinsItsNewOwnersFleetAtTheHead) {
    const uint16_t mine = Ship(1, 0), sold = Ship(0, 1);
    (void)mine;
    S(sold).state = kShipLaidUp;
    S(sold).autoFlags = 3;
    M(0).cash = 1000;
    M(1).cash = 50000;
    // Buyer and seller each have their own amount, both 7000 here: 1000 + 7000 = 8000 and 50000 -
    // 7000 = 43000.
    TransferShip(state, sold, 1, 7000, 7000, 0);
    EXPECT_EQ(S(sold).owner, 1);
    EXPECT_EQ(S(sold).state, kShipIdle);
    EXPECT_EQ(S(sold).autoFlags, 0);
    EXPECT_EQ(M(1).firstShip, sold);
    EXPECT_EQ(M(0).firstShip, 0xFFFF);
    EXPECT_EQ(M(0).cash, 8000);
    EXPECT_EQ(M(1).cash, 43000);
    EXPECT_EQ(M(0).accounts[kAccOtherIncome], 7000);
    EXPECT_EQ(M(1).accounts[kAccOtherPayments], 7000);
    EXPECT_EQ(state.ships.CountFleet(M(1).firstShip), 2);

    // A wreck stays with its owner.
    S(sold).state = kShipLost;
    // The whole transfer is refused, so no money moves either.
    TransferShip(state, sold, 0, 100, 100, 0);
    EXPECT_EQ(S(sold).owner, 1);
    EXPECT_EQ(M(1).cash, 43000);
}

// A ship handed to the pirates while they hold no settlement leaves its
// owner's fleet and sets out from the town, belonging to no merchant.
TEST_F(ShipLifeTest, AShipHandedToThePiratesWithNoSettlementSetsOutOwnerless) {
    const uint16_t kept = Ship(0, 0), taken = Ship(0, 1);
    M(0).cash = 1000;
    TransferShip(state, taken, 255, 0, 0, 0);
    EXPECT_EQ(S(taken).owner, 255);
    EXPECT_EQ(S(taken).formerOwner, 0);
    EXPECT_EQ(S(taken).state, kShipLeaving);
    EXPECT_EQ(S(taken).nextOfOwner, 0xFFFF);
    // The taken ship was made last and so headed the fleet; unlinking it has to move the
    // merchant's head on to the kept one.
    EXPECT_EQ(M(0).firstShip, kept);
    EXPECT_EQ(state.ships.CountFleet(M(0).firstShip), 1);
    EXPECT_EQ(M(0).cash, 1000);
    EXPECT_EQ(S(kept).owner, 0);
}

} // namespace
