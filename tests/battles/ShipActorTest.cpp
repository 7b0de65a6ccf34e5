// The ship actor: what it takes from its ship, its saved record across the
// save versions, its fire power, and the slots of its scene.

#include "battles/Direction.h"
#include "battles/ShipActor.h"
#include "battles/ShipScene.h"
#include "common/ByteStream.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace velmora;

namespace {

// Checks a battle actor against a pirate ship whose crew, hull, strength and morale are known,
// round numbers. The fixture holds the game state, a scene and the ship's index, and gtest builds
// them anew for every test, so a test may change the ship freely. An actor is made from the ship
// pool, a ship index, its scene, its slot and its participant. Some values are taken over at that
// moment and stay, while fire power is read from the pool at each call. Records pass through a
// ByteWriter and back through a ByteReader.
constexpr uint8_t kNoWeapon = 255;
// A slot value that, like kNoWeapon, adds nothing when the guns are weighed for the close range
// flag.
constexpr uint8_t kSecondHalf = 6;

class ShipActorTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear);
        state.world.AppendTown(0, 0, state.names);
        state.ships.Clear(0, 3);
        ship = NewShip();
    }

    // Hands out the index rather than the pointer; the tests reach the ship through S, which looks
    // it up again each time.
    uint16_t NewShip() {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::Pirate);
        s->shipClass = 2;
        s->crew = 30;
        s->maxHull = s->hull = 5000;
        // Twice the 1024 that fire power is divided by, so an unmodified power is simply double
        // the hull.
        s->strength = 2048;
        // The high byte holds the morale, the low byte is left at zero.
        s->supplies = 2 << 8; // morale 2: no change
        // Empty slots must be written as 255, because 0 is a weapon of its own, the catapult.
        std::memset(s->weapons, kNoWeapon, sizeof s->weapons);
        return i;
    }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }

    CGameState state;
    CShipScene scene;
    uint16_t ship = 0;
};

} // namespace

// The flag is set when less than half of the guns' effect is left at a distance of 480. Exactly
// half leaves it clear, as the ballistas show, and one bombard is enough to outweigh one catapult.
TEST_F(ShipActorTest, CloseRangeFlagFollowsWhatTheGunsKeepAt480) {
    struct Case {
        const char* what;
        std::vector<uint8_t> weapons;
        uint8_t flag;
    } cases[] = {
        {"no weapons", {}, 0},
        {"bombards only", {4, 4, 4}, 1},
        {"cannons only", {5}, 1},
        {"catapults only", {0, 0}, 0},
        {"ballistas only: exactly half is left", {1, 1}, 0},
        {"a bombard and a catapult", {4, 0}, 1},
        {"second halves and empty slots count nothing", {kSecondHalf, kSecondHalf, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without this the guns of the case before would linger: after three bombards, the single
        // cannon would replace only the first.
        std::memset(S(ship).weapons, kNoWeapon, sizeof S(ship).weapons);
        std::copy(c.weapons.begin(), c.weapons.end(), S(ship).weapons);
        // The flag is worked out during construction, so the weapons have to be in place before
        // the actor is made.
        const CShipActor actor(state.ships, ship, &scene, 3, 1);
        EXPECT_EQ(actor.closeRange, c.flag);
    }
}

TEST_F(ShipActorTest, ANewActorTakesItsShipAsItIs) {
    const CShipActor actor(state.ships, ship, &scene, 3, 1);
    EXPECT_EQ(actor.motion.ship, ship);
    // A heading has 256 parts to each direction step, so 128 is the middle of direction 0, north.
    EXPECT_EQ(actor.motion.heading, 128);
    EXPECT_EQ(actor.motion.sails, 4);
    EXPECT_EQ(actor.motion.largeArea, 1);
    EXPECT_EQ(actor.target, -1);
    EXPECT_EQ(actor.slot, 3);
    EXPECT_EQ(actor.participant, 1);
    EXPECT_EQ(actor.participantAtStart, 1);
    EXPECT_EQ(actor.crewAtStart, 30);
    EXPECT_EQ(actor.hullAtStart, 5000u);
    EXPECT_EQ(actor.retargetCountdown, 12);
    EXPECT_EQ(actor.boardingNoise, 1);
    EXPECT_EQ(actor.sinkingPhase, 255);
    EXPECT_EQ(actor.nextSmokeTime, 0xFFFFFFFFu);
}

TEST_F(ShipActorTest, TheRecordRoundTripsIn47Bytes) {
    CShipActor actor(state.ships, ship, &scene, 0, 1);
    // 300 does not fit into one byte, so it survives only if the target is stored wider. The
    // negative and large values below test signs and field widths in the same way.
    actor.target = 300;
    actor.flags = kActorFleeing | kActorStruck;
    actor.portReload = 150;
    actor.starboardReload = 7;
    actor.reserved = 9;
    actor.crewLossFraction = 40000;
    actor.boardOrder = 1;
    actor.crewAtStart = -2;
    actor.participantAtStart = 0;
    actor.hullAtStart = 0x12345678;
    actor.reserved2 = 5;
    actor.motion.x = -123456789;
    actor.motion.y = 0x7FFF1234;
    actor.motion.heading = 0xABCD;
    actor.motion.velocityX = -5;
    actor.motion.velocityY = 65536;
    actor.motion.speed = 99999;
    actor.motion.orderedHeading = 200;
    actor.motion.sails = 2;
    actor.sailCooldown = 40;
    actor.retargetCountdown = 7;
    actor.orderedSails = 1;
    ByteWriter w;
    actor.Save(w);
    ASSERT_EQ(w.Data().size(), CShipActor::GetSaveSize());

    CShipActor loaded(state.ships, 0, &scene, 0, 0);
    ByteReader r(w.Data());
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, state.ships.ShipCount()));
    EXPECT_EQ(r.Remaining(), 0u);
    // Saving the loaded actor once more and comparing the bytes covers all stored fields at once,
    // also those without a check of their own below.
    ByteWriter again;
    loaded.Save(again);
    EXPECT_EQ(again.Data(), w.Data());
    EXPECT_EQ(loaded.target, 300);
    EXPECT_EQ(loaded.hullAtStart, 0x12345678u);
    EXPECT_EQ(loaded.motion.heading, 0xABCD);
    // A loaded ship waits and orders as it did when it was saved.
    EXPECT_EQ(loaded.retargetCountdown, actor.retargetCountdown);
    EXPECT_EQ(loaded.orderedSails, actor.orderedSails);
    EXPECT_EQ(loaded.sailCooldown, actor.sailCooldown);
    // A record of an older game kept none of them: the ship chooses at once
    // and orders the sails it carries.
    ByteWriter older;
    // The saved actor has 7, 1 and 40 in these three fields, so the 0, 2 and 0 expected below
    // cannot come from it; the 2 is motion.sails.
    SaveFields(actor, older, CShipActor::kVersionActorCountdowns - 1);
    CShipActor fromOlder(state.ships, 0, &scene, 0, 0);
    ByteReader ro(older.Data());
    ASSERT_TRUE(fromOlder.Load(ro, CShipActor::kVersionActorCountdowns - 1, state.ships.ShipCount()));
    EXPECT_EQ(fromOlder.retargetCountdown, 0);
    EXPECT_EQ(fromOlder.orderedSails, 2);
    EXPECT_EQ(fromOlder.sailCooldown, 0);

    // A record naming a ship beyond the pool is refused.
    ByteReader beyond(w.Data());
    // With a ship count of 0 even index 0 lies outside the pool.
    EXPECT_FALSE(loaded.Load(beyond, kSaveVersion, 0));
}

// The sizes follow from what a version lacks. Version 91 is a byte shorter than 92 because its
// target takes one byte instead of two, and 33 is three bytes shorter than 35 for the board order
// and the crew at start.
TEST_F(ShipActorTest, OlderRecordsKeepWhatTheyLack) {
    S(ship).crew = 44;
    S(ship).hull = 4321;
    const CShipActor fresh(state.ships, ship, &scene, 0, 1);
    struct Case {
        uint32_t version;
        int16_t target;
        size_t size;
        int16_t loadedTarget;
        bool startValues;
    } cases[] = {
        {91, -1, 46, -1, true},   // one byte, 255 none
        {91, 17, 46, 17, true},
        {92, -1, 47, -1, true},
        {86, 3, 45, 3, true},     // no second reserve
        {35, 3, 40, 3, false},    // no start values
        {33, 3, 37, 3, false},    // no board order and crew either
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CShipActor old(state.ships, ship, &scene, 0, 1);
        old.target = c.target;
        // 7 and 8 differ from the ship's 44 and 4321, so the result tells where a value came from:
        // version 35 loads crew 7 but hull 4321, version 33 gives 44 and 4321.
        old.crewAtStart = 7;
        old.hullAtStart = 8;
        ByteWriter w;
        SaveFields(old, w, c.version);
        ASSERT_EQ(w.Data().size(), c.size);
        CShipActor loaded(state.ships, ship, &scene, 0, 1);
        ByteReader r(w.Data());
        ASSERT_TRUE(loaded.Load(r, c.version, state.ships.ShipCount()));
        EXPECT_EQ(loaded.target, c.loadedTarget);
        // The crew at start entered the record earlier than the hull at start, so startValues
        // speaks for the hull alone.
        if (c.version >= 34) {
            EXPECT_EQ(loaded.crewAtStart, 7);
        } else {
            EXPECT_EQ(loaded.crewAtStart, fresh.crewAtStart);
        }
        EXPECT_EQ(loaded.hullAtStart, c.startValues ? 8u : fresh.hullAtStart);
    }
}

TEST_F(ShipActorTest, FirePowerByHullCaptainAndMorale) {
    const CShipActor actor(state.ships, ship, &scene, 0, 0);
    // 2048 × 5000 / 1024.
    EXPECT_EQ(actor.GetFirePower(state.ships), 10000);
    struct Case {
        int8_t morale;
        int32_t power;
    } cases[] = {{-3, 9500}, {0, 9500}, {1, 10000}, {2, 10000}, {3, 10500}, {4, 11000}, {9, 11000}};
    for (const Case& c : cases) {
        // The cast to uint8_t keeps a negative morale inside its byte: -3 becomes 0xFD and
        // supplies 0xFD40. The 0x40 below it must not influence the power.
        S(ship).supplies = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint8_t>(c.morale) << 8) | 0x40);
        EXPECT_EQ(actor.GetFirePower(state.ships), c.power) << int{c.morale};
    }
    // The loop ends with morale 9, which alone gives 11000. Back at 2, the whole rise to 11000 is
    // the captain's.
    S(ship).supplies = 2 << 8;
    const uint16_t captain = state.ships.AllocCaptain(state.world, false);
    ASSERT_NE(captain, 0xFFFF);
    state.ships.GetPerson(captain)->skills[2] = 85;
    S(ship).captain = captain;
    EXPECT_EQ(actor.GetFirePower(state.ships), 11000); // + 10000 × 85 / 850

    const uint16_t weaker = NewShip();
    // By the same rule 2048 × 100 / 1024 gives 200, against 11000 for the first ship with its
    // captain.
    S(weaker).hull = 100;
    const CShipActor other(state.ships, weaker, &scene, 1, 0);
    EXPECT_TRUE(actor.IsStrongerThan(other, state.ships));
    EXPECT_FALSE(other.IsStrongerThan(actor, state.ships));
    EXPECT_FALSE(actor.IsStrongerThan(actor, state.ships)); // equal is not stronger
}

// y grows southward and the result is rounded to the nearest of 256 steps. (-1, 64) lies about
// 0.64 of a step past south and gives 129, while (100000, 1) is so close to east that it stays 64.
TEST_F(ShipActorTest, MotionPlacesAndSteersByTheDirectionRule) {
    struct Case {
        int32_t dx, dy;
        uint8_t direction;
    } cases[] = {{1, -1, 32}, {0, -5, 0}, {1, 1, 96}, {-3, 0, 192}, {3, 0, 64}, {100000, 1, 64}, {-1, 64, 129}};
    for (const Case& c : cases) EXPECT_EQ(DirectionFromVector(c.dx, c.dy), c.direction) << c.dx << "," << c.dy;

    CShipMotion m;
    m.Init(100, 200, 70);
    EXPECT_EQ(m.WorldX(), 100);
    EXPECT_EQ(m.WorldY(), 200);
    EXPECT_EQ(m.Direction(), 70);
    EXPECT_EQ(m.orderedHeading, -1);
    // Seen from (100, 200) the goal lies at (0, 100). SetGoal stores the point and also replaces
    // the -1, no ordered heading, with the direction to it.
    m.SetGoal(100, 300); // straight south
    EXPECT_EQ(m.goalX, 100);
    EXPECT_EQ(m.goalY, 300);
    EXPECT_EQ(m.orderedHeading, 128);
}

// 65532 is 4 × 16383; another four slots would make 65536, more than a 16-bit capacity can hold.
TEST_F(ShipActorTest, SlotsGrowByFourUpToTheLimit) {
    uint32_t placed = 0;
    for (;;) {
        const uint16_t slot = scene.AllocActorSlot();
        if (slot == CShipScene::kNone) break;
        // The scene takes ownership here, and each slot is filled before the next one is
        // requested.
        scene.PlaceActor(slot, std::make_unique<CShipActor>(state.ships, ship, &scene, slot, 0));
        ++placed;
    }
    EXPECT_EQ(scene.ActorCapacity(), 65532);
    EXPECT_EQ(placed, 65532u);
    EXPECT_EQ(scene.actorCount, 65532);
    // A removed actor's slot is taken again; an empty slot is not removed.
    EXPECT_TRUE(scene.RemoveActor(40000));
    EXPECT_FALSE(scene.RemoveActor(40000));
    EXPECT_EQ(scene.actorCount, 65531);
    EXPECT_EQ(scene.AllocActorSlot(), 40000);
}

TEST_F(ShipActorTest, TheSceneFindsAShipsActorAcrossItsGaps) {
    const uint16_t second = NewShip();
    // Slots 0 and 1 carry the same ship, slot 2 the second one.
    for (uint16_t s : {ship, ship, second}) {
        const uint16_t slot = scene.AllocActorSlot();
        scene.PlaceActor(slot, std::make_unique<CShipActor>(state.ships, s, &scene, slot, 0));
    }
    ASSERT_EQ(scene.FindActorByShip(second), scene.Actor(2));
    // With two actors for one ship the lower slot is found, although slot 1 is newer.
    EXPECT_EQ(scene.FindActorByShip(ship), scene.Actor(0));
    // The list runs from the newest; removing one mends it.
    EXPECT_EQ(scene.listHead, 2);
    EXPECT_TRUE(scene.RemoveActor(0));
    // Slot 0 is now a gap that the search has to pass over.
    EXPECT_EQ(scene.FindActorByShip(ship), scene.Actor(1));
    EXPECT_TRUE(scene.RemoveActor(2));
    // Slot 2 was the head, so the next newest takes its place.
    EXPECT_EQ(scene.listHead, 1);
    EXPECT_EQ(scene.FindActorByShip(second), nullptr);
    EXPECT_EQ(scene.FindActorByShip(9999), nullptr);
}
