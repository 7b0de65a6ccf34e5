// The shown battle's sprites as the town view keeps them: ids that name
// nothing once their sprite ended, ships that turn only by whole steps,
// effects that live out their phases (a sinking hull held until it is let
// go), waves that drift and wrap either way, and hulls picked by a point or
// a dragged rectangle.
#include "townview/BattleSpriteSet.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

using Set = CBattleSpriteSet;

TEST(BattleSpriteSetTest, AnIdLetGoNamesNothingEvenWhenItsSlotIsTakenAgain) {
    Set set;
    const uint32_t ship = set.ShowShip(0, 100, 200, 1, 4, 7, 64);
    ASSERT_NE(ship, 0u);
    EXPECT_EQ(set.ShowShip(ship, 110, 210, 1, 3, 7, 64), ship) << "moved, not made anew";
    EXPECT_EQ(set.Get(ship)->x, 110);
    EXPECT_EQ(set.Get(ship)->sails, 3);
    set.Release(ship);
    const uint32_t ball = set.ShowBall(0, 5, 5, 30, 0);
    EXPECT_NE(ball, ship) << "the slot comes back under a new generation";
    // The old id moves nothing, releases nothing and is over.
    set.Move(ship, 999, 999);
    set.Release(ship);
    EXPECT_EQ(set.Get(ball)->x, 5);
    EXPECT_EQ(set.Phase(ship), Set::kOverPhase);
    EXPECT_EQ(set.LiveCount(), 1u);
    // A ship shown through a stale id is made anew.
    const uint32_t again = set.ShowShip(ship, 1, 2, 0, 0, 7, 0);
    EXPECT_NE(again, ship);
    EXPECT_EQ(set.LiveCount(), 2u);
    // Clearing lets every id go, and no kept id comes back to life.
    set.Clear();
    EXPECT_EQ(set.LiveCount(), 0u);
    EXPECT_EQ(set.Get(again), nullptr);
    EXPECT_NE(set.AddEffect(0, 0, 0, 0), again);
}

TEST(BattleSpriteSetTest, AShipTurnsOnlyOnceItsHeadingIsThreeStepsAway) {
    struct Case {
        uint8_t shown, wanted, after;
    } cases[] = {{64, 66, 64}, {64, 67, 67}, {64, 61, 61}, {254, 1, 1}, {1, 255, 1}, {0, 128, 128}};
    for (const Case& c : cases) {
        Set set;
        const uint32_t id = set.ShowShip(0, 0, 0, 0, 0, 1, c.shown);
        set.ShowShip(id, 0, 0, 0, 0, 1, c.wanted);
        EXPECT_EQ(set.Get(id)->direction, c.after) << int(c.shown) << " to " << int(c.wanted);
    }
}

TEST(BattleSpriteSetTest, EffectsLiveOutTheirPhasesAndASinkingHullWaits) {
    Set set;
    set.Step(1000);
    const uint32_t spray = set.AddEffect(0, 0, 0, 0);
    const uint32_t hull = set.AddEffect(0, 0, 3 * 256 + 4 + 2, 0);
    const uint32_t flash = set.AddFlash(0, 0, 12 * 65536 + 1);
    set.Step(1000 + 2 * Set::kPhaseMs);
    EXPECT_EQ(set.Phase(spray), 2);
    EXPECT_EQ(set.Phase(hull), 2);
    EXPECT_EQ(set.Phase(flash), 2);
    set.Step(1000 + Set::kFlashLife * Set::kPhaseMs);
    EXPECT_EQ(set.Get(flash), nullptr);
    set.Step(1000 + 40 * Set::kPhaseMs);
    EXPECT_EQ(set.Get(spray), nullptr) << "spray is gone long before";
    // The sinking hull passes the phase the battle waits for and stays
    // until the battle lets it go.
    EXPECT_GT(set.Phase(hull), 32);
    set.Step(1000 + 400 * Set::kPhaseMs);
    ASSERT_NE(set.Get(hull), nullptr);
    EXPECT_GT(set.Phase(hull), 32);
    set.Release(hull);
    EXPECT_EQ(set.LiveCount(), 0u);
}

TEST(BattleSpriteSetTest, WavesDriftAndWrapBothWays) {
    Set set;
    // 3 pixels a frame to the west and 1.5 down; a wave without a wrap size
    // never divides by it.
    const uint32_t west = set.AddWave(2, 10, -3 * 256, 384, 8904, 7884);
    const uint32_t still = set.AddWave(50, 50, 256, 256, 0, 0);
    set.Step(0);
    EXPECT_EQ(set.Get(west)->x, 8903);
    EXPECT_EQ(set.Get(west)->y, 11);
    set.Step(0);
    EXPECT_EQ(set.Get(west)->x, 8900);
    EXPECT_EQ(set.Get(west)->y, 13);
    EXPECT_EQ(set.Get(still)->x, 52);
    set.SetWaveDrift(west, 0, -7884 * 256);
    set.Step(0);
    EXPECT_EQ(set.Get(west)->y, 13) << "a whole height up is where it was";
}

TEST(BattleSpriteSetTest, HullsArePickedByAPointAndByARectangle) {
    Set set;
    set.ShowShip(0, 1000, 1000, 3, 4, 21, 64);
    set.ShowShip(0, 1300, 1000, 0, 4, 22, 0);
    set.ShowBall(0, 1150, 1000, 0, 0);
    uint16_t ship = 0;
    EXPECT_TRUE(set.ShipAt(1000 + Set::HullHalfLength(3) - 1, 1000, &ship));
    EXPECT_EQ(ship, 21);
    EXPECT_FALSE(set.ShipAt(1150, 1000, &ship)) << "a ball is no ship";
    EXPECT_TRUE(set.ShipAt(1300, 995, &ship));
    EXPECT_EQ(ship, 22);
    EXPECT_EQ(set.ShipsIn(900, 900, 1400, 1100), (std::vector<uint16_t>{21, 22}));
    EXPECT_EQ(set.ShipsIn(1200, 900, 1400, 1100), (std::vector<uint16_t>{22}));
    EXPECT_TRUE(set.ShipsIn(0, 0, 500, 500).empty());
}

} // namespace
} // namespace velmora
