// Gunnery and damage: a broadside's strength by weapon and range, where its
// balls go, which sides fire, what a hit does to hull, crew and guns, the
// computer captain's choice of target, and the pirate news of a sunk pirate.

#include "battles/BattleFixture.h"
#include "battles/Direction.h"
#include "rules/ShipBattleRules.h"
#include "ships/Captain.h"

using namespace velmora;
using velmora::test::BattleFixture;

namespace {

// The battle generator's next draw from a state.
uint32_t NextDraw(uint32_t x) {
    x = x * 3141592653u + 2718281827u;
    return (x >> 1) | (x << 31);
}

class GunneryTest : public BattleFixture {
protected:
    int BallsInFlight() const {
        int n = 0;
        for (uint16_t s = 0; s < battle->shotSlotCount; ++s) n += battle->ShotInFlight(s);
        return n;
    }
};

} // namespace

TEST_F(GunneryTest, VolleyStrengthByWeaponAndRange) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint8_t>> weapons;
        uint8_t side;
        int32_t distance;
        int64_t power; // the sum of the weapons' power at the distance
    } cases[] = {
        {"catapult at 480", {{0, 0}}, 0, 480, 1600},
        {"ballista at 480", {{0, 1}}, 0, 480, 1280},
        {"bombard at 720: nothing left", {{0, 4}}, 0, 720, 0},
        {"cannon at 720: nothing left", {{1, 5}}, 0, 720, 0},
        {"cannon at 360", {{4, 5}}, 0, 360, 2610},
        {"great ballista beyond its reach", {{0, 3}, {1, kSlotSecondHalf}}, 0, 1000, 0},
        {"two catapults at the muzzle", {{0, 0}, {1, 0}}, 0, 0, 3840},
        {"starboard guns count on the starboard side", {{2, 5}, {7, 5}}, 1, 0, 10440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t ship = NewShip(kComputer, 0);
        for (auto [slot, type] : c.weapons) S(ship).weapons[slot] = type;
        battle->actors.clear();
        sides.clear();
        CShipActor& a = Place(0, ship, 3000, 3000, 0);
        const uint32_t draw = NextDraw(battle->randomState);
        int32_t count = 0;
        const int32_t damage = GetVolleyStrength(state, a, c.side, c.distance, &count);
        const int64_t p = c.power / 64 * 2800 / 100;
        EXPECT_EQ(damage, std::max<int64_t>(1, p * (draw % 31 + 85) / 100));
        EXPECT_GE(count, 1);
    }
    // A side without guns does no damage and draws nothing.
    const uint16_t bare = NewShip(kComputer, 0, {{2, 5}});
    CShipActor& a = Place(0, bare, 3000, 3000, 0);
    const uint32_t before = battle->randomState;
    EXPECT_EQ(GetVolleyStrength(state, a, 0, 100), 0);
    EXPECT_EQ(battle->randomState, before);
}

TEST_F(GunneryTest, CaptainAndMoraleAdjustTheDamageByTheSettingsDifficulty) {
    const uint16_t ship = NewShip(kPerson, 0);
    struct Case {
        const char* what;
        uint8_t owner;
        uint8_t princeActivity, difficulty;
        int64_t value;
    } cases[] = {
        {"a computer's crew of morale 2", kComputer, 0, 2, 1000},
        {"a person's crew, easiest: morale 4", kPerson, 0, 2, 1100},
        {"normal: morale 2", kPerson, 1, 0, 1000},
        {"hardest: morale 0", kPerson, 2, 0, 950},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        S(ship).owner = c.owner;
        state.settings.princeActivity = c.princeActivity;
        state.settings.difficulty = c.difficulty;
        EXPECT_EQ(AdjustForCaptainAndMorale(state, S(ship), 1000), c.value);
    }
    const uint16_t captain = state.ships.AllocCaptain(state.world, false);
    state.ships.GetPerson(captain)->skills[2] = 85;
    S(ship).captain = captain;
    S(ship).owner = kComputer;
    EXPECT_EQ(AdjustForCaptainAndMorale(state, S(ship), 1000), 1300); // × (30 + 100) / 100
}

TEST_F(GunneryTest, ShotsOfSpentWeaponsStillDoOneAndAnAimOnTheShipFiresNothing) {
    const uint16_t ship = NewShip(kComputer, 0, {{0, 4}});
    CShipActor& a = Place(0, ship, 3000, 3000, 0);
    FireShot(state, a, 2000, 3000, 0, 0, 0, 1, true);
    ASSERT_EQ(BallsInFlight(), 1);
    EXPECT_EQ(battle->shots[0].damage, 1);
    EXPECT_EQ(battle->shots[0].shooter, 0);

    // The aim on the ship's own position: no side to lay the guns along and
    // no line to fly; nothing is fired and nothing divides by zero.
    FireShot(state, a, 3000, 3000, 5000, 0, 1, 4, true);
    EXPECT_EQ(BallsInFlight(), 1);
}

TEST_F(GunneryTest, ABroadsideFliesWithinItsArcAndTheRangeTheWindAllows) {
    const uint16_t ship = NewShip(kComputer, 0, {{0, 0}});
    CShipActor& a = Place(0, ship, 3000, 3000, 0);
    struct Case {
        const char* what;
        uint8_t wind;
        int32_t aimX, aimY;
        int32_t range;
        uint8_t bearing;
    } cases[] = {
        {"wind astern: 394", 0, 2000, 3000, 394, 192},
        {"wind ahead: 566", 128, 2000, 3000, 566, 192},
        {"a near aim keeps its distance", 128, 2800, 3000, 200, 192},
        {"forward of the arc: swung to its edge", 128, 2800, 2800, 282, 200},
        {"aft of the arc: the other edge", 128, 2800, 3200, 282, 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::fill(battle->shotBitmap.begin(), battle->shotBitmap.end(), 0u);
        battle->windDirection = c.wind;
        a.portReload = 0;
        FireBroadside(state, a, 0, c.aimX, c.aimY);
        ASSERT_EQ(BallsInFlight(), 1);
        const CBattleShot& ball = battle->shots[0];
        const int32_t dx = ball.targetX - 3000, dy = ball.targetY - 3000;
        EXPECT_NEAR(DistanceRoot(int64_t{dx} * dx + int64_t{dy} * dy), c.range, 1);
        EXPECT_NEAR(DirectionFromVector(dx, dy), c.bearing, 1);
        EXPECT_EQ(a.portReload, 150);
    }
}

TEST_F(GunneryTest, APortArmedShipNeverFiresStarboardYetAnUnattendedVolleyCounts) {
    const uint16_t own = NewShip(kComputer, 0, {{0, 5}, {4, 5}});
    const uint16_t foe = NewShip(kPerson, 0);
    CShipActor& a = Place(0, own, 3000, 3000, 0);
    Place(1, foe, 3300, 3000, 0); // on the starboard beam
    FireBroadsides(state, a, false);
    EXPECT_EQ(a.starboardReload, 0);
    EXPECT_EQ(a.portReload, 0);
    EXPECT_EQ(BallsInFlight(), 0);

    // On the port beam both guns fire, one ball each, 8 units apart.
    A(1).motion.Init(2700, 3000, 0);
    FireBroadsides(state, a, false);
    EXPECT_EQ(a.portReload, 150);
    ASSERT_EQ(BallsInFlight(), 2);
    EXPECT_EQ(std::abs(battle->shots[0].y - battle->shots[1].y) >> 16, 8);

    // Unattended, the empty starboard side still fires its volley of
    // nothing: reloaded and counted, no damage.
    battle->unattended = 1;
    A(1).motion.Init(3300, 3000, 0);
    const int32_t hull = S(foe).hull;
    FireBroadsides(state, a, false);
    EXPECT_EQ(a.starboardReload, 150);
    EXPECT_EQ(battle->volleyCounters[0], 1);
    EXPECT_EQ(S(foe).hull, hull);
}

TEST_F(GunneryTest, UnattendedVolleysDamageAtOnceAndCountStruckTargets) {
    const uint16_t own = NewShip(kComputer, 0, {{0, 5}, {1, 5}, {4, 5}});
    const uint16_t foe = NewShip(kPerson, 0);
    battle->unattended = 1;
    battle->pirateBits = 1; // side 0 is the only pirate side
    CShipActor& a = Place(0, own, 3000, 3000, 0);
    CShipActor& f = Place(1, foe, 2800, 3000, 0);
    FireBroadsides(state, a, false);
    EXPECT_LT(S(foe).hull, 20000);
    EXPECT_EQ(a.portReload, 150);
    EXPECT_EQ(battle->volleyCounters[0], 1);
    EXPECT_EQ(battle->witness >> 10, 9);
    // A struck enemy is no target for a computer's guns unless forced; a
    // volley on it marks the side.
    f.flags |= kActorStruck;
    a.portReload = 0;
    FireBroadsides(state, a, false);
    EXPECT_EQ(a.portReload, 0);
    FireBroadsides(state, a, true);
    EXPECT_EQ(a.portReload, 150);
    EXPECT_EQ(battle->volleyCounters[0], 255);
}

TEST_F(GunneryTest, AHitOfExactlyTheHullSinksAndLeavesOnlyTheSinkingFlag) {
    struct Case {
        int32_t damage;
        int result;
        int32_t hull;
        uint8_t flags;
    } cases[] = {{5000, CShipActor::kHitSunk, 0, kActorSinking}, {4999, CShipActor::kHitNothing, 1, 0x19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.damage);
        const uint16_t ship = NewShip(kComputer, 0, {}, 30, 5000);
        battle->actors.clear();
        sides.clear();
        CShipActor& a = Place(1, ship, 3000, 3000, 0);
        a.flags = kActorFleeing | kActorGrappled | kActorInRange;
        EXPECT_EQ(TakeDamage(state, a, c.damage, 0, 0), c.result);
        EXPECT_EQ(S(ship).hull, c.hull);
        EXPECT_EQ(a.flags, c.flags);
        EXPECT_EQ(S(ship).changeFlags & kShipChangedHull, kShipChangedHull);
    }
    EXPECT_EQ(battle->lastLeavingKind, 1);
    // A finished battle takes no more hits.
    battle->finished = 1;
    EXPECT_EQ(TakeDamage(state, A(0), 10, 5, 3), CShipActor::kHitNothing);
    EXPECT_EQ(S(static_cast<uint16_t>(A(0).motion.ship)).crew, 30);
}

TEST_F(GunneryTest, SmallHitsAccumulateTheirCrewLossUntilASailorFalls) {
    const uint16_t ship = NewShip(kComputer, 0, {}, 10, 16000);
    CShipActor& a = Place(0, ship, 3000, 3000, 0);
    TakeDamage(state, a, 1, CShipActor::kDerivedCrewLoss, 0);
    EXPECT_EQ(S(ship).crew, 10);
    EXPECT_GT(a.crewLossFraction, 0);
    int hits = 1;
    while (S(ship).crew == 10 && hits < 4000) {
        TakeDamage(state, a, 1, CShipActor::kDerivedCrewLoss, 0);
        ++hits;
    }
    // 11 men × 3072..4096 / 1000 hull per sixteenth: a man every 1,456 to
    // 1,986 hits.
    EXPECT_EQ(S(ship).crew, 9);
    EXPECT_GE(hits, 1456);
    EXPECT_LE(hits, 1986);
}

TEST_F(GunneryTest, AHeavyHitOnALargeCrewCountsInSixtyFourBits) {
    // 4096 × 100,000 × 1,001 overflows 32 bits many times over: the crew is
    // lost whole, with the captain.
    const uint16_t ship = NewShip(kComputer, 0, {}, 1000, 1000000);
    S(ship).maxHull = 32;
    const uint16_t captain = state.ships.AllocCaptain(state.world, false);
    S(ship).captain = captain;
    CShipActor& a = Place(0, ship, 3000, 3000, 0);
    TakeDamage(state, a, 100000, CShipActor::kDerivedCrewLoss, 0);
    EXPECT_EQ(S(ship).crew, 0);
    EXPECT_EQ(S(ship).captain, 0xFFFF);
    EXPECT_TRUE(state.ships.IsPersonFree(captain));
    EXPECT_EQ(S(ship).changeFlags & kShipChangedCrew, kShipChangedCrew);
}

TEST_F(GunneryTest, AWeaponIsLostOnTheSideTheHitStruck) {
    struct Case {
        const char* what;
        int mode;
        int result;
        std::vector<int> emptied;
    } cases[] = {
        {"a bow hit takes the starboard great catapult, both halves", 2, 1, {2, 3}},
        {"a stern hit finds no port gun beyond the first row", 1, 0, {}},
        {"a reef takes no guns", 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint16_t ship = NewShip(kComputer, 0, {{0, 0}, {2, 2}, {3, kSlotSecondHalf}}, 30, 100000);
        battle->actors.clear();
        sides.clear();
        CShipActor& a = Place(0, ship, 3000, 3000, 0);
        EXPECT_EQ(TakeDamage(state, a, 28000, 0, c.mode), c.result);
        for (int slot : {0, 2, 3}) {
            const bool gone = std::find(c.emptied.begin(), c.emptied.end(), slot) != c.emptied.end();
            EXPECT_EQ(S(ship).weapons[slot] == kSlotEmpty, gone) << slot;
        }
        EXPECT_EQ((S(ship).changeFlags & kShipChangedWeapons) != 0, c.result == 1);
    }
}

TEST_F(GunneryTest, AComputerCaptainChoosesByWeightAndTakesTheFirstAfloatWhenNoneWeighs) {
    const uint16_t own = NewShip(kComputer, 0);
    const uint16_t weak = NewShip(kPerson, 0, {}, 30, 1000, 1000);  // weight 65,536
    const uint16_t strong = NewShip(kPerson, 0, {}, 30, 1000, 3000); // 196,608
    CShipActor& a = Place(0, own, 3000, 3000, 0);
    Place(1, weak, 3500, 3000, 0);
    Place(1, strong, 3500, 3500, 0);
    EXPECT_EQ(A(1).GetTargetWeight(state.ships), 65536u);
    EXPECT_EQ(A(2).GetTargetWeight(state.ships), 196608u);

    // Not before the captain has looked round.
    ChooseTarget(state, a);
    EXPECT_EQ(a.target, -1);
    a.retargetCountdown = 0;
    for (uint32_t seed : {1u, 2u, 77u, 1000u, 0xDEADBEEFu}) {
        battle->randomState = seed;
        const int64_t r = NextDraw(seed) % 262144 + 1;
        ChooseTarget(state, a);
        EXPECT_EQ(a.target, r <= 65536 ? 1 : 2) << seed;
    }

    // Plundered and empty, nobody weighs anything: no draw, the first ship
    // still afloat is taken.
    A(1).flags = kActorSinking;
    A(2).flags = kActorPlundered;
    S(strong).load = 0;
    const uint32_t before = battle->randomState;
    ChooseTarget(state, a);
    EXPECT_EQ(a.target, 2);
    EXPECT_EQ(battle->randomState, before);
    A(2).flags = kActorGone;
    ChooseTarget(state, a);
    EXPECT_EQ(a.target, -1);
}

TEST_F(GunneryTest, APirateSunkByAMerchantMakesThePirateNews) {
    const uint16_t merchantShip = NewShip(kPerson, 0);
    const uint16_t pirate = NewShip(kPirateOwner, 0, {}, 30, 3000);
    const uint16_t captain = state.ships.AllocCaptain(state.world, true);
    CCaptain& c = *state.ships.GetPerson(captain);
    c.firstName = 11;
    c.familyName = 22;
    S(pirate).captain = captain;
    battle->participantMerchant[1] = kPirateOwner;
    Place(0, merchantShip, 3000, 3000, 0);
    CShipActor& p = Place(1, pirate, 3300, 3000, 0);
    const CMerchant& m = *state.world.GetMerchant(kPerson);

    EXPECT_EQ(TakeDamage(state, p, 3000, 0, 0), CShipActor::kHitSunk);
    const std::vector<uint16_t> news = state.letters.ListOf(kToGlobalList);
    ASSERT_EQ(news.size(), 1u);
    const CLetter& letter = *state.letters.GetLetter(news[0]);
    EXPECT_EQ(letter.type, 42);
    EXPECT_EQ(letter.key, m.homeTown);
    EXPECT_EQ(letter.U8At(8), m.isMale);
    EXPECT_EQ(letter.U8At(11), m.firstNameIndex);
    EXPECT_EQ(letter.U8At(12), m.familyNameIndex);
    EXPECT_EQ(letter.U8At(13), 11);
    EXPECT_EQ(letter.U8At(14), 22);
    EXPECT_EQ(letter.U8At(15), 0);

    // A merchant's ship sunk, or a pirate without a captain: no news.
    EXPECT_EQ(TakeDamage(state, A(0), 20000, 0, 0), CShipActor::kHitSunk);
    const uint16_t nameless = NewShip(kPirateOwner, 0, {}, 30, 3000);
    CShipActor& n = Place(1, nameless, 3600, 3000, 0);
    EXPECT_EQ(TakeDamage(state, n, 3000, 0, 0), CShipActor::kHitSunk);
    EXPECT_EQ(state.letters.ListOf(kToGlobalList).size(), 1u);
}

TEST_F(GunneryTest, NoBroadsideIsFiredAcrossANearerFriend) {
    const uint16_t own = NewShip(kComputer, 0, {{0, 5}});
    const uint16_t mate = NewShip(kComputer, 0);
    const uint16_t foe = NewShip(kPerson, 0);
    CShipActor& a = Place(0, own, 3000, 3000, 0);
    Place(0, mate, 2850, 3000, 0);
    Place(1, foe, 2700, 3000, 0);
    FireBroadsides(state, a, false);
    EXPECT_EQ(a.portReload, 0);
    EXPECT_EQ(BallsInFlight(), 0);
    // With the friend out of the line of fire the broadside goes.
    A(1).motion.Init(3000, 3400, 0);
    FireBroadsides(state, a, false);
    EXPECT_EQ(a.portReload, 150);
    EXPECT_EQ(BallsInFlight(), 1);
}

TEST_F(GunneryTest, AnEnemyProvedOutOfRangeIsOutOfRangeWhereverItWillLie) {
    // Offsets around the longest shot and velocities up to the fastest the
    // proof takes, each way and in both kinds of battle: whenever the cheap
    // proof refuses an enemy, the four refinements put it beyond the range.
    CShipActor& a = Place(0, NewShip(kComputer, 0), 3000, 3000, 0);
    CShipActor& b = Place(1, NewShip(kComputer, 0), 3000, 3000, 0);
    const int32_t speeds[] = {0, 9000, 40000, 65536, 120000, 169983, 169984, 400000};
    int proved = 0, provedBeyondTwice = 0;
    for (const bool unattended : {false, true})
        for (int32_t dx = -1500; dx <= 1500; dx += 125)
            for (int32_t dy = -1500; dy <= 1500; dy += 125)
                for (const int32_t sx : speeds)
                    for (const int32_t sy : {0, 30000, -169983}) {
                        b.motion.Init(3000 + dx, 3000 + dy, 0);
                        b.motion.velocityX = dx > 0 ? -sx : sx; // toward the firer
                        b.motion.velocityY = sy;
                        if (!PredictedBeyond(a, b, unattended, kLongestRange)) continue;
                        ++proved;
                        const int64_t d2 = PredictOffset(a, b, unattended).Distance2();
                        EXPECT_GT(d2, kLongestShot2) << dx << "," << dy << " v " << sx << "," << sy;
                        provedBeyondTwice += dx * dx + dy * dy > 4 * kLongestShot2;
                    }
    // The proof spares most far enemies, not none.
    EXPECT_GT(provedBeyondTwice, 1000);
    EXPECT_GT(proved, provedBeyondTwice);
    // An enemy at rest just beyond the range is refused; one sailing fast
    // toward the firer from there is not.
    b.motion.Init(3000, 3000 + 500, 0);
    b.motion.velocityX = b.motion.velocityY = 0;
    EXPECT_TRUE(PredictedBeyond(a, b, false, kLongestRange));
    b.motion.velocityY = -120000;
    EXPECT_FALSE(PredictedBeyond(a, b, false, kLongestRange));
}
