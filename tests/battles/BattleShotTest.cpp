// The cannon ball: its launch, flight and landing, its slots in the battle,
// its saved record across the save versions, and the view's effects.

#include "battles/BattleFixture.h"
#include "battles/Direction.h"
#include "sim/GameView.h"

using namespace velmora;
using velmora::test::BattleFixture;

namespace {

class BattleShotTest : public BattleFixture {
protected:
    CBattleShot& Launched(int16_t tx, int16_t ty, int32_t sx, int32_t sy, int32_t damage = 100, uint16_t shooter = 3) {
        const uint16_t slot = battle->AllocShotSlot();
        EXPECT_NE(slot, CSeaBattle::kNoShot);
        EXPECT_TRUE(battle->shots[slot].Launch(*battle, slot, tx, ty, sx, sy, damage, 1, true, shooter, 8));
        return battle->shots[slot];
    }
};

// What the shown battle's view is asked to show.
struct EffectsView : IGameView {
    int flashes = 0, landings = 0, sounds = 0;
    int32_t lastX = 0, lastY = 0;
    void BattleMuzzleFlash(int32_t x, int32_t y, uint32_t, uint8_t) override {
        ++flashes;
        lastX = x;
        lastY = y;
    }
    void BattleShotLands(int32_t x, int32_t y) override {
        ++landings;
        lastX = x;
        lastY = y;
    }
    void PlayBattleSound(uint32_t, int32_t, int32_t) override { ++sounds; }
};

} // namespace

TEST_F(BattleShotTest, ABallLeavesTheMuzzleWithHalfAgainItsDamage) {
    struct Case {
        int32_t damage, kept;
    } cases[] = {{10, 15}, {1, 1}, {0, 0}, {2800, 4200}};
    for (const Case& c : cases) EXPECT_EQ(Launched(1100, 1000, 1000, 1000, c.damage).damage, c.kept) << c.damage;

    const CBattleShot& ball = Launched(1300, 1400, 1000, 1000);
    // 500 units away along (3, 4): it starts 30 along, flies 470 at 340,000
    // / 65,536 units a step.
    EXPECT_EQ(ball.WorldX(), 1018);
    EXPECT_EQ(ball.WorldY(), 1024);
    EXPECT_EQ(ball.velocityX, 300 * 340000 / 500);
    EXPECT_EQ(ball.velocityY, 400 * 340000 / 500);
    EXPECT_EQ(ball.flightLength, 470);
    EXPECT_EQ(ball.direction, DirectionFromVector(ball.velocityX, ball.velocityY));
    EXPECT_EQ(ball.shooter, 3);
    EXPECT_TRUE(battle->IsBoxUsed(ball.box));
    EXPECT_EQ(battle->BoxKind(ball.box), kBoxShot);

    // An aim on the muzzle makes no ball and leaves the slot free.
    const uint16_t slot = battle->AllocShotSlot();
    EXPECT_FALSE(battle->shots[slot].Launch(*battle, slot, 1000, 1000, 1000, 1000, 50, 1, false, 0, 8));
    EXPECT_FALSE(battle->ShotInFlight(slot));
    EXPECT_EQ(battle->AllocShotSlot(), slot);
}

TEST_F(BattleShotTest, ABallFliesToItsAimAndLandsThere) {
    // Nearer than the muzzle's 30 units: it arrives at its first step.
    CBattleShot& near = Launched(1010, 1000, 1000, 1000);
    const uint16_t nearSlot = near.slot, nearBox = near.box;
    near.Fly();
    EXPECT_FALSE(battle->ShotInFlight(nearSlot));
    EXPECT_FALSE(battle->IsBoxUsed(nearBox));

    CBattleShot& far = Launched(1000, 1200, 1000, 1000);
    const uint16_t slot = far.slot;
    int steps = 0;
    while (battle->ShotInFlight(slot) && steps < 100) {
        FlyBattleShots(state, *battle);
        ++steps;
    }
    // 170 units at 5.19 a step: the 33rd step would pass the aim.
    EXPECT_EQ(steps, 33);
}

TEST_F(BattleShotTest, UnattendedABallMovesSixteenStepsAtOnceInAWideBox) {
    battle->unattended = 1;
    CBattleShot& ball = Launched(5000, 1000, 1000, 1000);
    const int32_t x = ball.x;
    ball.Fly();
    EXPECT_EQ(ball.x, x + 16 * ball.velocityX);
    // It may land up to one such step beyond its aim.
    int steps = 1;
    while (battle->ShotInFlight(ball.slot) && steps < 100) {
        ball.Fly();
        ++steps;
    }
    EXPECT_EQ(steps, (3970 / 83) + 2);
}

TEST_F(BattleShotTest, ShotSlotsGrowByThirtyTwoAndAreTakenAgain) {
    battle->shotBitmap.clear();
    battle->shotBitmapWords = 0;
    battle->shotSlotCount = 0;
    battle->shots.clear();
    EXPECT_EQ(battle->AllocShotSlot(), 0);
    EXPECT_EQ(battle->shotSlotCount, 32);
    EXPECT_EQ(battle->shotBitmapWords, 1);
    for (int i = 0; i < 32; ++i) Launched(2000, 2000, 1000, 1000);
    EXPECT_EQ(battle->AllocShotSlot(), 32);
    EXPECT_EQ(battle->shotSlotCount, 64);
    battle->shots[5].Remove();
    EXPECT_EQ(battle->AllocShotSlot(), 5);
}

TEST_F(BattleShotTest, TheRecordRoundTripsAndOldRecordsLoad) {
    CBattleShot& ball = Launched(-300, 7000, 1000, 1000, 777, 300);
    ball.Fly();
    ByteWriter w;
    ball.Save(w);
    ASSERT_EQ(w.Data().size(), CBattleShot::kSaveSize);

    CSeaBattle other(state.battles, 1);
    other.shotBitmap.assign(1, 0);
    other.shotSlotCount = 32;
    other.shots.resize(32);
    ByteReader r(w.Data());
    ASSERT_TRUE(other.shots[7].Load(r, kSaveVersion, other, 7));
    EXPECT_TRUE(other.ShotInFlight(7));
    ByteWriter again;
    other.shots[7].Save(again);
    EXPECT_EQ(again.Data(), w.Data());
    EXPECT_EQ(other.shots[7].direction, ball.direction);
    EXPECT_TRUE(other.IsBoxUsed(other.shots[7].box));

    struct Case {
        uint32_t version;
        uint16_t shooter;
        uint8_t count;
        size_t size;
        uint16_t loadedShooter;
    } cases[] = {
        {91, 12, 2, 30 + 4, 12},    // a one-byte shooter, then two arc heights
        {91, 0xFFFF, 1, 30 + 2, 0xFFFF},
        {84, 12, 3, 29 + 6, 0xFFFF}, // no shooter yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        CBattleShot old = ball;
        old.shooter = c.shooter;
        old.count = c.count;
        ByteWriter ow;
        SaveFields(old, ow, c.version);
        ASSERT_EQ(ow.Data().size(), c.size);
        CSeaBattle into(state.battles, 2);
        into.shotBitmap.assign(1, 0);
        into.shotSlotCount = 32;
        into.shots.resize(32);
        ByteReader orr(ow.Data());
        ASSERT_TRUE(into.shots[0].Load(orr, c.version, into, 0));
        EXPECT_EQ(orr.Remaining(), 0u);
        EXPECT_EQ(into.shots[0].shooter, c.loadedShooter);
        EXPECT_EQ(into.shots[0].damage, ball.damage);
    }

    // A short record, or a slot beyond the battle's, is refused.
    std::vector<uint8_t> cut(w.Data().begin(), w.Data().end() - 1);
    ByteReader shortReader(cut);
    CSeaBattle refused(state.battles, 3);
    refused.shotBitmap.assign(1, 0);
    refused.shotSlotCount = 32;
    refused.shots.resize(32);
    EXPECT_FALSE(refused.shots[0].Load(shortReader, kSaveVersion, refused, 0));
    ByteReader beyond(w.Data());
    EXPECT_FALSE(refused.shots[0].Load(beyond, kSaveVersion, refused, 40));
}

TEST_F(BattleShotTest, TheBattlesBallsSaveInSlotOrderAndLoadBack) {
    Launched(2000, 2000, 1000, 1000);
    Launched(2500, 1000, 1000, 1000);
    Launched(1000, 3000, 1000, 1000);
    battle->shots[1].Remove();
    FlyBattleShots(state, *battle);
    ByteWriter w;
    ASSERT_TRUE(SaveBattleShots(*battle, w));
    EXPECT_EQ(w.Data().size(), BattleShotsSaveSize(*battle));
    EXPECT_EQ(w.Data().size(), 2 * CBattleShot::kSaveSize);

    // The loader finds the slots by the bitmap the battle's block carries.
    CSeaBattle other(state.battles, 1);
    other.shotBitmap = battle->shotBitmap;
    other.shotBitmapWords = battle->shotBitmapWords;
    other.shotSlotCount = battle->shotSlotCount;
    ByteReader r(w.Data());
    ASSERT_TRUE(LoadBattleShots(other, r, kSaveVersion));
    ByteWriter again;
    SaveBattleShots(other, again);
    EXPECT_EQ(again.Data(), w.Data());
    // Both fly on alike.
    FlyBattleShots(state, *battle);
    FlyBattleShots(state, other);
    EXPECT_EQ(other.shots[2].y, battle->shots[2].y);

    // A block that marks more balls than it holds fails.
    other.shotBitmap[0] |= 0x10;
    ByteReader shortOf(w.Data());
    EXPECT_FALSE(LoadBattleShots(other, shortOf, kSaveVersion));
}

TEST_F(BattleShotTest, OnlyTheShownBattleShowsFlashesAndSplashes) {
    EffectsView view;
    IGameView* previous = SetGameView(&view);
    CBattleShot& unseen = Launched(1000, 1100, 1000, 1000);
    while (battle->ShotInFlight(unseen.slot)) unseen.Fly();
    EXPECT_EQ(view.flashes + view.landings, 0);

    state.battles.shownBattle = battle->battleIndex;
    CBattleShot& seen = Launched(1000, 1100, 1000, 1000);
    EXPECT_EQ(view.flashes, 1);
    EXPECT_EQ(view.lastY, 1030 * 22 / 34);
    while (battle->ShotInFlight(seen.slot)) seen.Fly();
    EXPECT_EQ(view.landings, 1);
    // The landing point lies on the ball's line through the aim.
    EXPECT_EQ(view.lastX, 1000);
    SetGameView(previous);
}
