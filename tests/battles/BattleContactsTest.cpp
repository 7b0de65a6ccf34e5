// The contacts of a sea battle: which hull edges a ball's track crosses,
// the volley a broadside counts once, ships pushed apart and turned by a
// collision, reefs and rocks, and the courses a ship keeps clear of.

#include "battles/BattleFixture.h"
#include "battles/Direction.h"
#include "battles/HullOutline.h"
#include "rules/BattleContacts.h"
#include "rules/ShipBattleRules.h"

#include <cstdlib>

using namespace velmora;
using test::BattleFixture;

namespace {

class BattleContactsTest : public BattleFixture {
protected:
    // A ball from `start` toward `aim` in the shot slot, fired by `shooter`.
    CBattleShot& Ball(uint16_t slot, int32_t startX, int32_t startY, int16_t aimX, int16_t aimY,
                      uint16_t shooter = CBattleShot::kNoShooter) {
        CBattleShot& b = battle->shots[slot];
        b = CBattleShot{};
        EXPECT_TRUE(b.Launch(*battle, slot, aimX, aimY, startX, startY, 100, 1, false, shooter, 8));
        return b;
    }
    // The battle's solid box and halo of a reef (or rock) on the tile.
    uint16_t Obstacle(bool rock, int16_t column, int16_t row, uint16_t width, uint16_t height) {
        BattleObstacle& o = (rock ? battle->rocks : battle->reefs)[0];
        o = {column, row, width, height};
        battle->AddObstacleBoxes(rock ? kBoxRock : kBoxReef, rock ? kBoxRockHalo : kBoxReefHalo, 0, o);
        for (uint16_t box = 0; box < battle->UsedBoxCount(); ++box)
            if (battle->BoxKind(box) == (rock ? kBoxRock : kBoxReef) && battle->IsBoxUsed(box)) return box;
        return CShipScene::kNone;
    }
    int32_t DistanceTo(const CShipActor& a, int32_t x, int32_t y) {
        const int64_t dx = a.motion.WorldX() - x, dy = a.motion.WorldY() - y;
        return static_cast<int32_t>(DistanceRoot(dx * dx + dy * dy));
    }
};

} // namespace

// A class-0 hull heading north at (1000, 1000): its port side runs along
// x = 981, its starboard side along 1019, its stern along y = 1047, and its
// bow edges meet at (1000, 945).
TEST_F(BattleContactsTest, BallTracksStrikeHullEdgesBySide) {
    const CShipActor& a = Place(1, NewShip(kComputer, 0), 1000, 1000, 0);
    struct Case {
        int32_t startX, startY;
        int16_t aimX, aimY;
        int bits;
        const char* what;
    } const cases[] = {
        {948, 1000, 1100, 1000, 1, "port side (edge 0)"},    {1000, 1080, 1000, 900, 1, "stern (edge 4)"},
        {995, 917, 995, 1100, 2, "port bow (edge 1)"},       {1005, 917, 1005, 1100, 2, "starboard bow (edge 2)"},
        {1052, 1000, 900, 1000, 3, "starboard side (edge 3)"}, {900, 1000, 800, 1000, 0, "wide of the hull"},
        {970, 1000, 1100, 1000, 0, "already inside, crossing nothing"},
    };
    for (const Case& c : cases) {
        CBattleShot& b = Ball(0, c.startX, c.startY, c.aimX, c.aimY);
        EXPECT_EQ(battle->BallHitsHull(state.ships, 0, a.slot), c.bits) << c.what;
        b.Remove();
    }
}

// Every ball of a broadside damages; only the first to hit counts the
// volley, and a hit on a ship that struck marks the side's fire at it.
TEST_F(BattleContactsTest, ABroadsideCountsOneVolleyAndEveryBallDamages) {
    const CShipActor& gun = Place(0, NewShip(kPerson, 1), 1000, 1000, 0);
    CShipActor& target = Place(1, NewShip(kComputer, 1, {}, 30, 20000), 1300, 1000, 0);
    const CShip& hit = S(static_cast<uint16_t>(target.motion.ship));
    for (uint16_t slot = 0; slot < 3; ++slot) Ball(slot, 1000, 1000 + slot, 1300, 1000, gun.slot);

    ShotHitsShip(state, battle->shots[0], target.slot, 3);
    EXPECT_EQ(battle->volleyCounters[0], 1);
    EXPECT_FALSE(battle->ShotInFlight(0));
    EXPECT_EQ(battle->shots[1].shooter, CBattleShot::kNoShooter);
    EXPECT_EQ(battle->shots[2].shooter, CBattleShot::kNoShooter);
    const int32_t afterFirst = hit.hull;
    EXPECT_EQ(afterFirst, 20000 - 150);
    ShotHitsShip(state, battle->shots[1], target.slot, 3);
    EXPECT_EQ(battle->volleyCounters[0], 1);
    EXPECT_EQ(hit.hull, afterFirst - 150);

    target.flags |= kActorStruck;
    ShotHitsShip(state, Ball(3, 1000, 1000, 1300, 1000, gun.slot), target.slot, 3);
    EXPECT_EQ(battle->volleyCounters[0], kStruckVolley);
}

TEST_F(BattleContactsTest, ShipsCloserThanTenUnitsPartByElevenLessTheirDistance) {
    for (int32_t d : {1, 4, 9}) {
        SCOPED_TRACE(d);
        battle = std::make_unique<CSeaBattle>(state.battles, 0);
        battle->participantCount = 2;
        battle->participantSide[1] = 1;
        sides.clear();
        CShipActor& a = Place(0, NewShip(kPerson, 0), 1000, 1000, 0);
        CShipActor& b = Place(0, NewShip(kPerson, 0), 1000 + d, 1000, 0);
        EXPECT_TRUE(battle->CollideHulls(state.ships, a.slot, b.slot));
        EXPECT_EQ(a.motion.WorldX(), 1000 - (11 - d));
        EXPECT_EQ(b.motion.WorldX(), 1000 + d + (11 - d));
        EXPECT_EQ(a.motion.WorldY(), 1000);
    }
}

// Ships on one spot are not parted by distance: their outlines decide.
// Lying the same way the outlines only touch; crossed, they collide.
TEST_F(BattleContactsTest, ShipsOnOneSpotFallThroughToTheirOutlines) {
    CShipActor& a = Place(0, NewShip(kPerson, 0), 1000, 1000, 0);
    CShipActor& b = Place(0, NewShip(kPerson, 0), 1000, 1000, 0);
    EXPECT_FALSE(battle->CollideHulls(state.ships, a.slot, b.slot));
    EXPECT_EQ(a.motion.WorldX(), 1000);
    b.motion.heading = 64 * 256;
    HullPoint contact;
    ASSERT_TRUE(battle->HullsIntersect(state.ships, a.slot, b.slot, &contact));
    EXPECT_TRUE(battle->CollideHulls(state.ships, a.slot, b.slot));
    EXPECT_LT(std::abs(a.motion.WorldX() - b.motion.WorldX()), 11) << "not parted by the distance rule";
}

TEST(CollisionTurnTest, APortSideNeverTurnsToPortNorThePortBowToStarboard) {
    struct Case {
        int edge;
        int32_t sine;
        bool unattended;
        int32_t turn;
    } const cases[] = {
        {0, 65536, false, 1024}, {0, -65536, false, 0},    {1, 65536, false, 0},  {1, -65536, false, -1024},
        {2, -32768, false, -512}, {3, 32768, true, 2048},   {4, -65536, true, -4096},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CollisionTurn(c.edge, c.sine, c.unattended), c.turn) << "edge " << c.edge << " sine " << c.sine;
}

// A reef of 4 x 4 tiles at column 100, row 100: box x 3349..3485, y
// 1581..1717, centre (3417, 1649); a ship at (3430, 1660) lies in the
// diagonal band between its left and right corners, which names no edge.
TEST_F(BattleContactsTest, AReefHolesPushesOutAndSlowsAShipInItsBand) {
    const uint16_t reef = Obstacle(false, 100, 100, 4, 4);
    ASSERT_NE(reef, CShipScene::kNone);
    CShipActor& a = Place(1, NewShip(kComputer, 0), 3430, 1660, 0);
    uint8_t direction = 0;
    ASSERT_TRUE(battle->HitsObstacle(state.ships, reef, a.slot, &direction));
    EXPECT_EQ(direction, DirectionFromVector(13, 11)) << "straight away from the reef's centre";

    a.motion.speed = 1024 * 200;
    const int32_t before = DistanceTo(a, 3417, 1649);
    battle->PlaceActorBoxes(a.slot, a.motion.WorldX(), a.motion.WorldY(), 0);
    OnBattleContact(state, *battle, battle->hullBoxes[a.slot], reef);
    EXPECT_EQ(S(static_cast<uint16_t>(a.motion.ship)).hull, 20000 - 200);
    EXPECT_EQ(a.motion.speed, 1024 * 200 - 1024 * 200 / 64);
    EXPECT_GT(DistanceTo(a, 3417, 1649), before);

    // Far from the solid part nothing is reported.
    CShipActor& far = Place(1, NewShip(kComputer, 0), 3000, 3000, 0);
    EXPECT_FALSE(battle->HitsObstacle(state.ships, reef, far.slot, &direction));
}

TEST_F(BattleContactsTest, ARockSlowsAShipByASixtyFourthOrASixteenthUnattended) {
    const uint16_t rock = Obstacle(true, 100, 100, 4, 4);
    for (uint8_t idle : {0, 1}) {
        battle->unattended = idle;
        CShipActor& a = Place(1, NewShip(kComputer, 0), 3430, 1660, 0);
        a.motion.speed = 64000;
        battle->PlaceActorBoxes(a.slot, a.motion.WorldX(), a.motion.WorldY(), 0);
        OnBattleContact(state, *battle, battle->hullBoxes[a.slot], rock);
        EXPECT_EQ(a.motion.speed, idle ? 60000 : 63000);
        EXPECT_EQ(S(static_cast<uint16_t>(a.motion.ship)).hull, 20000) << "a rock does no damage";
    }
}

TEST_F(BattleContactsTest, AvoidanceMarksAnArcTowardTheBoxThatFadesToItsEdges) {
    CShipActor& a = Place(1, NewShip(kComputer, 0), 1000, 1000, 0);
    // A reef's halo (half-width 268) centred 100 units east: the arc is
    // centred due east.
    CSeaBattle::MarkAvoidance({832, 732, 1368, 1268}, kBoxReefHalo, a, 40, 200, 0);
    const auto& blocked = a.motion.blockedCourses;
    EXPECT_GT(blocked[64], 0);
    EXPECT_EQ(blocked[64 + 10], blocked[64 - 10]);
    EXPECT_GE(blocked[64], blocked[64 + 10]);
    EXPECT_EQ(blocked[192], 0) << "nothing marked away from the halo";

    // A box seen under no angle at all marks nothing and is done with.
    a.motion.blockedCourses.fill(0);
    CSeaBattle::MarkAvoidance({5000, 1000, 5330, 1330}, kBoxReefHalo, a, 40, 200, 0);
    EXPECT_EQ(std::count(blocked.begin(), blocked.end(), 0), 256);
}

// Courses are marked for ships with a target, computers' ships, fleeing
// ones and in a finished battle; not for a person's ship waiting for his
// orders.
TEST_F(BattleContactsTest, OnlyShipsThatSteerThemselvesAvoidHalos) {
    Obstacle(false, 100, 100, 4, 4);
    struct Case {
        bool automatic, target, fleeing, finished, marked;
    } const cases[] = {
        {false, false, false, false, false}, {true, false, false, false, true}, {false, true, false, false, true},
        {false, false, true, false, true},   {false, false, false, true, true},
    };
    // Inside the halo, clear of the solid part.
    CShipActor& a = Place(0, NewShip(kPerson, 0), 3300, 1649, 64);
    for (const Case& c : cases) {
        battle->automatic[0] = c.automatic;
        battle->finished = c.finished;
        a.target = c.target ? 0 : CShipActor::kNoTarget;
        a.flags = c.fleeing ? kActorFleeing : 0;
        a.motion.blockedCourses.fill(0);
        MarkCoursesToAvoid(state, *battle);
        const bool marked = std::count(a.motion.blockedCourses.begin(), a.motion.blockedCourses.end(), 0) != 256;
        EXPECT_EQ(marked, c.marked) << c.automatic << c.target << c.fleeing << c.finished;
    }
}
