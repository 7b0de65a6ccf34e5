// Two armed convoys fight it out with the ships' own conduct and gunnery:
// unattended to a beaten side, attended with balls in flight, and the same
// way every time from the same start.

#include "battles/BattleFixture.h"

using namespace velmora;
using velmora::test::BattleSetup;

namespace {

// Three ships a side, side 0 a computer merchant's, side 1 another's, 1,200
// units apart across the middle of the area, broadsides of cannons and
// catapults.
struct ConvoyFight : BattleSetup {
    explicit ConvoyFight(bool unattended) {
        const uint16_t rival = state.world.AddMerchant(0, 1, 2, 3);
        battle->participantMerchant[0] = kComputer;
        battle->participantMerchant[1] = rival;
        battle->unattended = unattended ? 1 : 0;
        for (uint8_t side = 0; side < 2; ++side)
            for (int i = 0; i < 3; ++i) {
                const uint8_t owner = side == 0 ? kComputer : static_cast<uint8_t>(rival);
                const uint16_t ship = NewShip(owner, static_cast<uint8_t>(i % 4),
                                              {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 0}, {6, 0}, {8, 4}, {9, kSlotSecondHalf}},
                                              40 + 10 * i, 12000 + 3000 * i, 3000);
                Place(side, ship, side == 0 ? 3700 : 4900, 3000 + 400 * i, side == 0 ? 64 : 192);
            }
    }

    // Steps until one side has no ship left fighting (sunk, gone or struck);
    // the steps taken, or -1.
    int FightToTheEnd(int limit) {
        for (int step = 1; step <= limit; ++step) {
            StepAll();
            if (Decided(0) || Decided(1)) return step;
        }
        return -1;
    }
    bool Decided(uint8_t side) const {
        for (size_t i = 0; i < battle->actors.size(); ++i)
            if (sides[i] == side && !(battle->actors[i]->flags & (kActorNotFighting | kActorPlundered))) return false;
        return true;
    }
};

} // namespace

TEST(SeaFightTest, AnUnattendedFightBetweenTwoArmedConvoysReachesABeatenSideAlikeEveryTime) {
    ConvoyFight first(true), second(true);
    const int steps = first.FightToTheEnd(20000);
    ASSERT_GT(steps, 0) << "no side was beaten";
    EXPECT_EQ(second.FightToTheEnd(20000), steps);
    EXPECT_EQ(first.battle->randomState, second.battle->randomState);
    EXPECT_EQ(first.BattleHash(), second.BattleHash());

    // Someone was hurt on the way: guns fired, hulls and crews fell.
    int sunk = 0;
    for (const auto& a : first.battle->actors) sunk += (a->flags & kActorSinking) != 0;
    EXPECT_GT(first.battle->volleyCounters[0] + first.battle->volleyCounters[1], 0);
    EXPECT_GT(sunk + (first.Decided(0) ? 1 : 0) + (first.Decided(1) ? 1 : 0), 0);
}

TEST(SeaFightTest, AnAttendedFightFiresBallsAndRunsAlikeFromOneStart) {
    ConvoyFight first(false), second(false);
    int balls = 0;
    for (int step = 0; step < 1500; ++step) {
        first.StepAll();
        second.StepAll();
        for (uint16_t s = 0; s < first.battle->shotSlotCount; ++s) balls = std::max(balls, first.battle->ShotInFlight(s) ? 1 : 0);
        if (step == 700) {
            EXPECT_EQ(first.BattleHash(), second.BattleHash());
        }
    }
    EXPECT_EQ(balls, 1) << "no ball flew";
    EXPECT_EQ(first.BattleHash(), second.BattleHash());
    EXPECT_EQ(first.battle->randomState, second.battle->randomState);
}
