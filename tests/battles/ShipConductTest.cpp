// A ship's sailing and conduct in a sea battle: speed by wind and sails,
// turning, the sails' cooldown, the flight from the enemy, the edges, a
// person's orders and the countdowns of an unattended battle.

#include "battles/Direction.h"
#include "common/IntegerRoot.h"
#include "battles/BattleFixture.h"
#include "ships/Captain.h"

using namespace velmora;
using velmora::test::BattleFixture;

namespace {

class ShipConductTest : public BattleFixture {};

} // namespace

TEST(BattleDirectionTest, SineTableTurnsWithTheDirectionByte) {
    struct Case {
        uint8_t direction;
        int32_t sine, cosine;
    } cases[] = {{0, 0, 65536}, {64, 65536, 0}, {128, 0, -65536}, {192, -65536, 0}, {32, 46341, 46341},
                 {96, 46341, -46341}, {160, -46341, -46341}, {224, -46341, 46341}, {1, 1608, 65516}};
    for (const Case& c : cases) {
        EXPECT_EQ(SineOf(c.direction), c.sine) << int{c.direction};
        EXPECT_EQ(CosineOf(c.direction), c.cosine) << int{c.direction};
    }
    // The direction rule and the table agree about each other's axes.
    for (int d = 0; d < 256; d += 8)
        EXPECT_NEAR(DirectionFromVector(SineOf(static_cast<uint8_t>(d)) / 64, -CosineOf(static_cast<uint8_t>(d)) / 64), d, 1) << d;
}

TEST(BattleDirectionTest, DistanceRootIsTheExactIntegerRoot) {
    for (int64_t r : {int64_t{0}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1000}, int64_t{94906265},
                      int64_t{94906266}, int64_t{3037000499}}) {
        for (int64_t d : {int64_t{-1}, int64_t{0}, int64_t{1}}) {
            const int64_t v = r * r + d;
            EXPECT_EQ(DistanceRoot(v), IntegerSqrt(v)) << v;
        }
    }
    EXPECT_EQ(DistanceRoot(INT64_MAX), IntegerSqrt(INT64_MAX));
    EXPECT_EQ(DistanceRoot(-5), 0);
}

TEST_F(ShipConductTest, SpeedFollowsWindAndSailsAndShowsOnTheShip) {
    const uint16_t ship = NewShip(kComputer, 0);
    // A full ship at full hull without a captain: battle speed 173, so full
    // speed before a wind of 6 is 6 × 173 × 820 × 4 / 4 / 5.
    ASSERT_EQ(CSeaBattleList::GetShipSpeed(state.ships, ship), 173u);
    struct Case {
        const char* what;
        uint8_t heading, wind;
        int32_t speed;
        bool unattended;
        int32_t after;
    } cases[] = {
        {"into the wind the speed falls by 377", 0, 128, 10000, false, 10000 - 377},
        {"unattended by 6032", 0, 128, 10000, true, 10000 - 6032},
        // E − (E / 16) × 16 leaves E's remainder of 16: 6 × 4 / 5.
        {"into the wind a slow ship all but stops", 0, 128, 300, false, 4},
        {"before the wind it gathers 377", 0, 0, 10000, false, 10377},
        {"and reaches its full speed", 0, 0, 170000, false, 170232},
        {"beam wind: three quarters of the full speed", 0, 64, 127692, false, 127675},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShipMotion m;
        m.ship = ship;
        m.Init(1000, 1000, c.heading);
        m.speed = c.speed;
        m.Move(state.ships, c.unattended, c.wind, 6, false);
        EXPECT_EQ(m.speed, c.after);
    }

    // A change of the shown speed marks the ship; the same speed does not.
    CShipMotion m;
    m.ship = ship;
    m.Init(1000, 1000, 0);
    m.speed = 100000;
    S(ship).speed = 0;
    S(ship).changeFlags = 0;
    m.Move(state.ships, false, 0, 6, false);
    EXPECT_EQ(S(ship).speed, 100377 / 820 * 64 / 115);
    EXPECT_EQ(S(ship).changeFlags & kShipChangedMove, kShipChangedMove);
    S(ship).changeFlags = 0;
    m.speed = 100000;
    m.Move(state.ships, false, 0, 6, false);
    EXPECT_EQ(S(ship).changeFlags & kShipChangedMove, 0);
    // Heading north, the ship moves north by speed / 256 / 256 × the cosine.
    EXPECT_EQ(m.velocityY, -100377 / 256 * 65536 / 256);
}

TEST_F(ShipConductTest, TurnRateByClassCaptainHullAndAttention) {
    struct Case {
        const char* what;
        uint8_t shipClass;
        int32_t hullPercent;
        uint8_t seamanship; // 0: no captain
        bool unattended;
        int32_t rate;
    } cases[] = {
        {"class 0 at rest: 256 × 0.4", 0, 100, 0, false, 102},
        {"class 1", 1, 100, 0, false, 92},
        {"class 3", 3, 100, 0, false, 82},
        {"a seaman of 85", 0, 100, 85, false, 102 * 935 / 850},
        {"hull at 30 %", 0, 30, 0, false, 102 * 17 / 20},
        {"hull at 45 %", 0, 45, 0, false, 102 * 185 / 200},
        {"hull at 60 % turns as well as whole", 0, 60, 0, false, 102},
        {"unattended: 16 steps in one", 0, 100, 0, true, 102 * 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t ship = NewShip(kComputer, c.shipClass, {}, 30, 10000);
        S(ship).hull = 10000 * c.hullPercent / 100;
        if (c.seamanship) {
            const uint16_t captain = state.ships.AllocCaptain(state.world, false);
            state.ships.GetPerson(captain)->skills[0] = c.seamanship;
            S(ship).captain = captain;
        }
        CShipMotion m;
        m.ship = ship;
        EXPECT_EQ(m.TurnRate(state.ships, c.unattended), c.rate);
    }
}

TEST_F(ShipConductTest, AGoalBehindTurnsTheShortWayUnlessThatArcIsMoreBlocked) {
    const uint16_t ship = NewShip(kComputer, 0);
    CShipMotion m;
    m.ship = ship;
    m.heading = 128; // north
    const int32_t rate = m.TurnRate(state.ships, false);
    // 120 is the short way round (clockwise); nothing blocks it.
    m.TurnToward(state.ships, false, 120);
    EXPECT_EQ(m.heading, 128 + rate);

    // The short arc is walled off, the long one free: the ship turns back.
    m.heading = 128;
    for (int c = 1; c <= 120; ++c) m.blockedCourses[c] = 200;
    m.TurnToward(state.ships, false, 120);
    EXPECT_EQ(m.heading, static_cast<uint16_t>(128 - rate));

    // Both arcs blocked, the long one more: the short way again.
    m.heading = 128;
    for (int c = 121; c < 256; ++c) m.blockedCourses[c] = 250;
    m.TurnToward(state.ships, false, 120);
    EXPECT_EQ(m.heading, 128 + rate);

    // Within the rate the ship comes round onto the course.
    m.heading = static_cast<uint16_t>(120 * 256 + 128 - rate);
    m.TurnToward(state.ships, false, 120);
    EXPECT_EQ(m.heading, 120 * 256 + 128);
}

TEST_F(ShipConductTest, NearItsGoalACarefulShipTrimsItsSailsByTheTurnStillToMake) {
    const uint16_t ship = NewShip(kComputer, 0);
    struct Case {
        const char* what;
        int32_t goalDx, goalDy;
        uint8_t sails, after;
    } cases[] = {
        {"dead ahead at 200: no turn, more sail", 0, -200, 2, 3},
        // Two steps of turn: 39701 × 65536 / 12² passes 32 bits before the
        // division and still asks for full sail.
        {"a little to the side at 200", 10, -199, 2, 3},
        {"abeam at 150: half the square beyond the sine", 150, 0, 3, 2},
        {"on the goal: sails come in", 3, -3, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CShipMotion m;
        m.ship = ship;
        m.Init(4000, 3000, 0);
        m.goalX = static_cast<int16_t>(4000 + c.goalDx);
        m.goalY = static_cast<int16_t>(3000 + c.goalDy);
        m.sails = c.sails;
        m.Move(state.ships, false, 128, 6, true);
        EXPECT_EQ(m.sails, c.after);
    }
}

TEST_F(ShipConductTest, AFleeingShipWithTheEnemyUponItRunsSouthToTheEdge) {
    const uint16_t own = NewShip(kComputer, 0, {{2, 4}});
    const uint16_t foe = NewShip(kPerson, 0, {{0, 4}}, 100);
    Place(0, foe, 4500, 3000, 0);
    CShipActor& a = Place(1, own, 4000, 3000, 64);
    a.flags |= kActorFleeing;
    a.retargetCountdown = 0;
    battle->automatic[0] = 1;
    Totals();
    // The enemy's average is exactly where the ship lies: no way to run from
    // it but straight south.
    battle->sideCentreX[0] = 4000;
    battle->sideCentreY[0] = 3000;
    StepShipActor(state, *battle, a);
    EXPECT_TRUE(a.flags & kActorFleeing);
    EXPECT_EQ(a.motion.goalX, 4000);
    EXPECT_EQ(a.motion.goalY, 7684);

    // Near an edge it runs away from the area's middle instead: from
    // (300, 3842) straight west.
    a.motion.Init(300, 3842, 192);
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.goalX, 0);
    EXPECT_EQ(a.motion.goalY, 3842);
}

TEST_F(ShipConductTest, CoursesTowardANearEdgeAreShunnedWhenChasingAnEnemy) {
    // The target lies far north, a little east; the ship heads south. In open
    // water it turns the short way, through east; 196 units from the east
    // edge the eastern half is blocked and it comes round through west.
    const uint16_t own = NewShip(kComputer, 0, {{0, 0}});
    const uint16_t foe = NewShip(kPerson, 0);
    CShipActor& a = Place(0, own, 4000, 5000, 128);
    Place(1, foe, 4190, 2000, 0);
    a.retargetCountdown = 0;
    a.target = 1;
    battle->participantMerchant[0] = kPirateOwner; // side 0's pirates never flee
    Totals();
    const uint16_t before = a.motion.heading;
    StepShipActor(state, *battle, a);
    EXPECT_LT(static_cast<int16_t>(a.motion.heading - before), 0) << "open water: through east";

    a.motion.Init(8500, 5000, 128);
    a.motion.heading = before;
    A(1).motion.Init(8690, 2000, 0);
    StepShipActor(state, *battle, a);
    EXPECT_GT(static_cast<int16_t>(a.motion.heading - before), 0) << "by the edge: through west";
}

TEST_F(ShipConductTest, APersonsShipWithoutOrdersKeepsItsCourseAndTrimsToTheOrderedSails) {
    const uint16_t own = NewShip(kPerson, 1);
    CShipActor& a = Place(0, own, 3000, 3000, 40);
    battle->automatic[0] = 0;
    a.orderedSails = 2;
    a.motion.speed = 50000;
    const uint16_t heading = a.motion.heading;
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.heading, heading);
    EXPECT_LT(a.motion.goalX, 0);
    EXPECT_EQ(a.motion.sails, 3);
    EXPECT_EQ(a.sailCooldown, 75);
    // Within the cooldown the sails stay; after it they move on.
    for (int i = 0; i < 74; ++i) StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.sails, 3);
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.sails, 2);

    // An ordered heading: the ship steers for a point 64 units along it.
    a.motion.orderedHeading = 64;
    const int32_t x = a.motion.WorldX();
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.goalX, x + 64);
}

TEST_F(ShipConductTest, ASailChangeWithinTheCooldownIsUndone) {
    const uint16_t own = NewShip(kComputer, 0, {{0, 0}});
    const uint16_t foe = NewShip(kPerson, 0);
    CShipActor& a = Place(0, own, 2000, 3000, 64);
    Place(1, foe, 5000, 3000, 64);
    a.retargetCountdown = 0;
    a.target = 1;
    battle->participantMerchant[0] = kPirateOwner;
    a.motion.sails = 2;
    // Far from its target a careful ship sets more sail, but not twice
    // within 75 steps.
    a.sailCooldown = 10;
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.sails, 2);
    EXPECT_EQ(a.sailCooldown, 9);
    a.sailCooldown = 1;
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.sails, 3);
    EXPECT_EQ(a.sailCooldown, 75);
}

TEST_F(ShipConductTest, UnattendedCountdownsRunSixteenStepsAtATime) {
    const uint16_t own = NewShip(kComputer, 0);
    CShipActor& a = Place(0, own, 3000, 3000, 0);
    battle->unattended = 1;
    a.portReload = 150;
    a.starboardReload = 15;
    for (int i = 1; i <= 10; ++i) {
        StepShipActor(state, *battle, a);
        EXPECT_EQ(a.portReload, i < 10 ? 150 - 16 * i : 0) << i;
    }
    EXPECT_EQ(a.starboardReload, 0);
    EXPECT_EQ(a.retargetCountdown, 0);
}

TEST_F(ShipConductTest, AShipAcrossTheEdgeIsGoneAndItsBoxesWithIt) {
    const uint16_t own = NewShip(kComputer, 0);
    CShipActor& a = Place(0, own, 8695, 3000, 64);
    const uint16_t hullBox = battle->hullBoxes[0];
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.flags & kActorGone, kActorGone);
    EXPECT_EQ(battle->lastLeavingKind, 0);
    EXPECT_EQ(battle->lastLeavingActor, 0);
    EXPECT_FALSE(battle->IsBoxUsed(hullBox));
    // Gone, it does nothing more.
    const int32_t x = a.motion.x;
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.x, x);
}

TEST_F(ShipConductTest, ASinkingShipSwingsRoundAndDriftsToAStop) {
    const uint16_t own = NewShip(kComputer, 0);
    CShipActor& a = Place(0, own, 3000, 3000, 40);
    a.flags = kActorSinking;
    a.motion.speed = 1000;
    StepShipActor(state, *battle, a);
    // (40 + 16) & 31 = 24: the heading rises a step a battle step.
    EXPECT_EQ(a.motion.Direction(), 41);
    // 377 off for sinking, then the move without sails takes 377 more.
    EXPECT_EQ(a.motion.speed, 1000 - 377 - 377);
    StepShipActor(state, *battle, a);
    EXPECT_EQ(a.motion.speed, 0);
}
