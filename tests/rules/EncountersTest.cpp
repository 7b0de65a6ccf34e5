/*
 * Checks how ships at sea come to blows and what becomes of a convoy once its battle is decided.
 * The fixture puts ships straight into the sea list or a convoy, and the tests call Chase,
 * PirateAttack, ApplyBattleResult or ApplyBlockadeResult directly, without dispatching events.
 * Results are read from ship and convoy states and from the number of chains holding a ship,
 * because a ship dropped from its chain or held twice would not show in its state. War and
 * blockade fleets also hang on an event record: the event names the convoy and the convoy names
 * the event.
 */
#include <gtest/gtest.h>

#include "kit/ConvoyKit.h"
#include "kit/TempDir.h"
#include "rules/Encounters.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"

using namespace velmora;

namespace {

// Two towns, a human (0) and a computer merchant (1), and a battle list
// with free slots.
class EncountersTest : public ::testing::Test {
protected:
    // Tests that loop over cases call this again for a fresh start, so world, ships and battles
    // are cleared before they are filled. Fetch references to towns or merchants after such a
    // call, not before it.
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay + 3);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.ships.Clear(0, 3);
        state.battles.Clear();
        state.battles.openSlots = 4;
    }

    // A ship of `owner` at sea at (x, y), in the sea list and the x chain.
    uint16_t AtSea(uint8_t owner, int x, int y, bool hostile = false) {
        const uint16_t i = test::ShipAtSea(state, owner, x, y, 0);
        S(i).destTown = 1;
        S(i).hostile = hostile ? 1 : 0;
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }

    // A convoy of the given ships in the convoy list (the first leads).
    uint16_t ConvoyOf(std::initializer_list<uint16_t> ships, uint16_t convoyState) {
        const uint16_t c = test::ConvoyOfShips(state.ships, ships, convoyState);
        // The ships carry a state of their own beside the convoy's, and the two must agree before
        // a rule is run on them.
        for (uint16_t i : ships) S(i).state = convoyState;
        return c;
    }

    CGameState state;
};

TEST_F(EncountersTest, ARaiderStartsItsBattleInsideNineteenUnits) {
    // Both ships lie on the same y, so dx alone is the distance: 1019 - 1000 = 19 still starts the
    // battle, 20 does not.
    struct Case {
        int dx;
        bool battle;
    } cases[] = {{19, true}, {20, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.dx);
        SetUp();
        const uint16_t raider = AtSea(0, 1000, 1000, true), prey = AtSea(1, 1000 + k.dx, 1000);
        S(raider).chaseTarget = prey;
        EXPECT_EQ(Chase(state, raider), k.battle);
        if (k.battle) {
            EXPECT_EQ(S(raider).state, kShipInBattle);
            EXPECT_EQ(S(prey).state, kShipInBattle);
            // The chase is over once the battle starts; a target left here would outlive its
            // purpose.
            EXPECT_EQ(S(raider).chaseTarget, 0xFFFF);
            const CConvoy* side = state.ships.GetConvoy(S(raider).convoy);
            ASSERT_NE(side, nullptr);
            EXPECT_TRUE(side->flags & kConvoyRaid);
            // These two were the only ships at sea, so an empty sea list shows that both were
            // taken out of it.
            EXPECT_EQ(state.ships.seaList, 0xFFFF);
            EXPECT_NE(state.battles.Battle(0), nullptr);
            EXPECT_EQ(state.ships.CountChainsHolding(state.world, raider), 1); // its own convoy
        } else {
            // Out of range the chase goes on: the target is kept for a later call and no battle
            // slot is used up.
            EXPECT_EQ(S(raider).state, kShipAtSea);
            EXPECT_EQ(S(raider).chaseTarget, prey);
            EXPECT_EQ(state.battles.Battle(0), nullptr);
        }
    }
}

TEST_F(EncountersTest, WithoutAFreeBattleNothingChanges) {
    // Two open slots and two battles already begun leave none free. The prey is 10 units off, well
    // inside the range, so the missing slot is what stops the raider.
    state.battles.openSlots = 2;
    state.battles.NewSeaBattle();
    state.battles.NewSeaBattle();
    const uint16_t raider = AtSea(0, 1000, 1000, true), prey = AtSea(1, 1010, 1000);
    S(raider).chaseTarget = prey;
    EXPECT_FALSE(Chase(state, raider));
    EXPECT_EQ(S(raider).state, kShipAtSea);
    EXPECT_EQ(S(prey).state, kShipAtSea);
    // The refusal must come before anything is changed: a prey already moved into a convoy would
    // be stuck in a battle that does not exist.
    EXPECT_EQ(S(prey).convoy, 0xFFFF);
    EXPECT_EQ(state.ships.CountChainsHolding(state.world, prey), 1);

    // A pirate whose look-out found its victim waits for a battle too.
    const uint16_t pirate = AtSea(255, 1020, 1000);
    S(pirate).state = kShipPirate;
    const uint16_t nest = ConvoyOf({pirate}, kShipPirate);
    // The contact is entered by hand, as if the look-out had just found the prey. It has to
    // survive the refused attack, or the pirate would lose its victim.
    S(pirate).contacts[0] = prey;
    EXPECT_FALSE(PirateAttack(state, nest));
    EXPECT_EQ(state.ships.GetConvoy(nest)->state, kShipPirate);
    EXPECT_EQ(S(pirate).contacts[0], prey);
    EXPECT_EQ(S(prey).state, kShipAtSea);
}

TEST_F(EncountersTest, AChaseEndsWhenTheQuarryReachesATown) {
    // At 30 units the prey is beyond battle range, so the chase can end here through the prey's
    // town alone.
    const uint16_t raider = AtSea(0, 1000, 1000, true), prey = AtSea(1, 1030, 1000);
    S(raider).chaseTarget = prey;
    S(raider).path = std::make_shared<SeaRoute>();
    S(prey).town = 1;
    EXPECT_FALSE(Chase(state, raider));
    EXPECT_EQ(S(raider).chaseTarget, 0xFFFF);
    // The route led to the quarry, so it is dropped together with the target.
    EXPECT_FALSE(S(raider).path);
}

TEST_F(EncountersTest, ALostConvoyOfOneOwnerBreaksUpAndSailsOn) {
    const uint16_t a = AtSea(1, 1000, 1000), b = AtSea(1, 1000, 1000), sunk = AtSea(1, 1000, 1000);
    const uint16_t c = ConvoyOf({a, b, sunk}, kShipInBattle);
    // No hull left is what marks a ship as sunk when the result is applied.
    S(sunk).hull = 0;
    for (uint16_t i : {a, b}) {
        // The survivors need a route with points left on it to sail on once they are on their own
        // again.
        S(i).path = std::make_shared<SeaRoute>();
        S(i).path->points = {{1000, 1000}, {1200, 1000}};
    }
    state.world.GetMerchant(1)->titleScore = 5;
    ApplyBattleResult(state, c, true, 255);
    EXPECT_FALSE(state.ships.GetConvoy(c)->IsUsed());
    for (uint16_t i : {a, b}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(S(i).convoy, 0xFFFF);
        EXPECT_EQ(S(i).state, kShipAtSea);
        // The speed is worked out anew for a ship sailing alone; a GetSpeed of 115, for instance,
        // would give 64 + 4 = 68.
        EXPECT_EQ(S(i).speed, static_cast<int32_t>(S(i).GetSpeed() * 64 / 115 + 4));
        EXPECT_EQ(state.ships.CountChainsHolding(state.world, i), 1);
        // The chain count stays at one for a ship that is in the sea list and the x chain, so the
        // x chain is tested apart. The ship at either end has one neighbour, hence the "or".
        EXPECT_TRUE(S(i).prevByX != 0xFFFF || S(i).nextByX != 0xFFFF);
    }
    // The computer merchant's sunk ship is gone, and his title score with it.
    EXPECT_EQ(S(sunk).state, kShipFree);
    EXPECT_EQ(state.world.GetMerchant(1)->titleScore, 4);
}

TEST_F(EncountersTest, ABeatenWarFleetKeepsTogether) {
    const uint16_t a = AtSea(1, 1000, 1000), b = AtSea(1, 1000, 1000);
    const uint16_t c = ConvoyOf({a, b}, kShipInBattle);
    // ConvoyOf enters the convoy in the list, but a fleet in battle is outside it. Without this
    // the later check that the list starts with the fleet would prove nothing.
    state.ships.UnlinkConvoyFromList(state.ships.convoyList, c);
    const uint16_t e = state.events.ScheduleIndex(state.world.tick + 100);
    CEvent& ev = *state.events.GetEvent(e);
    ev.type = EREIGNIS_KRIEGSFLOTTE;
    ev.params = {};
    ev.SetU8At(21, 9); // out hunting
    ev.SetU16At(22, c);
    // The link back from convoy to event is how the result finds the war fleet's record.
    state.ships.GetConvoy(c)->event = e;
    S(b).hull = 0;
    ApplyBattleResult(state, c, true, 255);
    const CConvoy& cv = *state.ships.GetConvoy(c);
    EXPECT_EQ(cv.state, kShipWarFleet);
    EXPECT_EQ(state.ships.convoyList, c);
    EXPECT_EQ(cv.firstShip, a);
    EXPECT_EQ(S(a).state, kShipWarFleet);
    // The stage byte moves on from 9 to 10, so the event knows that the hunt is over.
    EXPECT_EQ(ev.U8At(21), 10);
    EXPECT_EQ(ev.U8At(14), 3);
    const auto* results = state.events.WarFleetResults(e);
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->size(), 1u);
    // Merchant 1 owns the sunk ship as well as the survivor, so a single entry stands for the
    // whole fleet.
    EXPECT_EQ(results->front().merchant, 1);
}

TEST_F(EncountersTest, AWarFleetStillMusteringFightsAsAnOrdinaryConvoy) {
    const uint16_t a = AtSea(1, 1000, 1000), b = AtSea(1, 1000, 1000);
    const uint16_t c = ConvoyOf({a, b}, kShipInBattle);
    state.ships.UnlinkConvoyFromList(state.ships.convoyList, c);
    const uint16_t e = state.events.ScheduleIndex(state.world.tick + 100);
    CEvent& ev = *state.events.GetEvent(e);
    ev.type = EREIGNIS_KRIEGSFLOTTE;
    ev.params.fill(0xFF);
    ev.SetU8At(20, 1);
    ev.SetU8At(21, 2); // the call-up slots are still in its bytes
    ev.SetU16At(22, c);
    state.ships.GetConvoy(c)->event = e;
    S(b).hull = 0;
    ApplyBattleResult(state, c, false, 1);
    // At stage 2 the event link alone does not make it a war fleet: the convoy returns to plain
    // sailing, where stage 9 above gave kShipWarFleet.
    EXPECT_EQ(state.ships.GetConvoy(c)->state, kShipAtSea);
    EXPECT_EQ(ev.U8At(21), 2) << "the muster goes on";
    EXPECT_EQ(ev.U32At(8), 0xFFFFFFFFu) << "no result list written over the call-up";
    EXPECT_EQ(state.events.WarFleetResults(e), nullptr);
}

TEST_F(EncountersTest, ABlockadeFleetHoldsTheTownOrLiftsTheBlockade) {
    for (bool defeated : {false, true}) {
        SCOPED_TRACE(defeated);
        SetUp();
        // Fetched after SetUp, which clears the world and appends the towns anew.
        CTown& town = *state.world.GetTown(1);
        town.situation = 0x600;
        const uint16_t a = AtSea(1, 1000, 1000), b = AtSea(1, 1000, 1000);
        const uint16_t c = ConvoyOf({a, b}, kShipInBattle);
        state.ships.UnlinkConvoyFromList(state.ships.convoyList, c);
        const uint16_t e = state.events.ScheduleIndex(state.world.tick + 100);
        CEvent& ev = *state.events.GetEvent(e);
        ev.type = EREIGNIS_BLOCKADE;
        ev.params = {};
        ev.SetU8At(20, 1);
        ev.SetU8At(21, 4);
        ev.SetU16At(22, c);
        state.ships.GetConvoy(c)->event = e;
        ApplyBlockadeResult(state, c, defeated);
        if (!defeated) {
            EXPECT_EQ(town.situation, 0x600u);
            EXPECT_EQ(state.ships.convoyList, c);
            // A fleet that holds its ground goes back into the convoy list, and convoy and ships
            // take the same holding state.
            EXPECT_EQ(state.ships.GetConvoy(c)->state, kShipHoldingOff2);
            for (uint16_t i : {a, b}) EXPECT_EQ(S(i).state, kShipHoldingOff2);
        } else {
            EXPECT_EQ(town.situation, 0u);
            EXPECT_EQ(ev.U8At(21), 5);
            // The event must let go of the convoy, because the convoy record is freed and its
            // index may be given out again.
            EXPECT_EQ(ev.U16At(22), 0xFFFF);
            EXPECT_FALSE(state.ships.GetConvoy(c)->IsUsed());
            for (uint16_t i : {a, b}) {
                EXPECT_EQ(S(i).state, kShipEntering);
                // With the convoy gone each ship has to be in exactly one other chain, neither
                // lost nor linked twice.
                EXPECT_EQ(state.ships.CountChainsHolding(state.world, i), 1);
            }
        }
    }
}

} // namespace
