// The town's people on foot: the walkers' velocities and legs, passing and
// spinning, the storm and the siege, the street paths with their corners
// and carriages, the view's runs of citizens, the classes' choosers and
// clothes, the crier, the juggler and the official, and damaged files.
#include "creatures/Buerger.h"
#include "creatures/Citizens.h"
#include "creatures/StreetFigures.h"
#include "creatures/TownGate.h"

#include "2DLib/FrameClock.h"
#include "battles/TownGuard.h"
#include "kit/DataFolder.h"
#include "kit/GoldenGrab.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"
#include "world/Random.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace velmora {
namespace {

using test::PersonFile;

// The classes with their choosers opened for the chooser tables.
template <class T>
struct Open : T {
    using T::ChooseNext;
    // The base is a template parameter, so m_anim has to be reached through this-> to be looked up
    // when the template is instantiated.
    CCreatureAnim& Anim() { return this->m_anim; }
};

// Figures are made in the town that the base fixture sets up. A test hands the view its roads with
// SetPaths, steps the game clock and reads the figure's state back. The helpers change the shared
// town and view, so a test sets up cells, army and paths before it makes the figures that depend
// on them.
class WalkingFiguresTest : public test::WalkerTownTest {
protected:
    void SetUp() override {
        test::WalkerTownTest::SetUp();
        // A fixed seed makes the random choices of paths, sequences and clothes repeat from run to
        // run. A test that draws more or fewer numbers than before can therefore see other choices
        // afterwards.
        InterfaceRand().Seed(11);
    }
    // A path of `steps` + 1 points, one point every `every` tiles, from a
    // tile in the directions given (one per leg), in world pixels.
    std::vector<TownPoint> Path(IsoTile from, std::initializer_list<uint8_t> legs, int every = 3) {
        // `from` is a copy that StepTile moves on tile by tile, so the caller's tile stays where
        // it was. Two legs with the default `every` walk six tiles and give three points, at tiles
        // 0, 3 and 6.
        std::vector<TownPoint> path;
        auto add = [&] {
            const auto [x, y] = Pixel(from.col, from.row);
            path.push_back({x, y});
        };
        add();
        for (uint8_t d : legs) {
            for (int i = 0; i < every; ++i) view.StepTile(from, d);
            add();
        }
        return path;
    }
    void SetPaths(std::vector<std::vector<TownPoint>> entry, std::vector<std::vector<TownPoint>> exit,
                  std::vector<std::vector<TownPoint>> official = {}) {
        // The lists are told apart by index: 1 for the ways in, 2 for the ways out and 3 for the
        // official's route. The walkers' spawn parameter uses the same numbers in its high word:
        // 0x10000 starts a figure on a way in and 0x20000 on a way out, with the path's number in
        // the low word.
        PathLists paths;
        paths[1] = std::move(entry);
        paths[2] = std::move(exit);
        paths[3] = std::move(official);
        view.SetPaths(paths);
    }
    // Down to the right from the view's middle out of sight, seven points
    // three tiles apart; the points out of sight lie outside the town.
    std::vector<TownPoint> LeavingPath() {
        const std::vector<TownPoint> path = Path({8, 20}, {96, 96, 96, 96, 96, 96});
        for (const TownPoint& p : path) {
            // Points in sight keep their town cell, so a figure joining this path starts beyond
            // the points that still count as town. Only the points' own tiles are cleared, not the
            // tiles between them.
            if (!view.IsOutOfSight(p.col, p.row)) continue;
            IsoTile tile;
            view.PixelToTile(p.col, p.row, &tile);
            OutsideTown(tile.col, tile.row);
        }
        return path;
    }
    // Marks a map tile as lying outside the town's streets (street ground kept).
    void OutsideTown(int32_t col, int32_t row) { Town().grid.SetCell(col, row, 0); }
    CFuerst& Army() {
        CTownGuard& guard = *Game().world.GetTownGuard(0);
        // The army is made only when there is none yet. Emplacing again would replace it and lose
        // the soldiers or countdown a test has already set through an earlier call.
        if (!guard.army) guard.army.emplace();
        return *guard.army;
    }
    // Steps of `ms` until `done` or `limit` steps.
    template <class F>
    int StepUntil(F done, uint32_t ms = 50, int limit = 400) {
        // The condition is asked before each step, so 0 means it held at once. A return of `limit`
        // means it was not seen to hold, even if the last step brought it about. Callers either
        // compare the count with the limit or check the figure's state afterwards.
        for (int i = 0; i < limit; ++i) {
            if (done()) return i;
            Step(ms);
        }
        return limit;
    }
};

TEST_F(WalkingFiguresTest, TheVelocityTableDividesTheHorizontalUnsignedAndTheVerticalSigned) {
    struct Row {
        uint8_t direction;
        int32_t vx, vy;
    };
    // Speed 625: 2896 and 4096 across; 45056 / 17 and 31859 / 17 rounded toward 0.
    const Row rows[] = {{0, 0, -2650},     {32, 2896, -1874}, {64, 4096, 0},      {96, 2896, 1874},
                        {128, 0, 2650},    {160, -2896, 1874}, {192, -4096, 0},   {224, -2896, -1874}};
    for (const Row& r : rows) {
        // Both start at 1 so that a function leaving an output untouched fails on the rows that
        // expect 0. The speed 0 call below likewise has to overwrite the values of the call before
        // it.
        int32_t vx = 1, vy = 1;
        CMultiCreature::VelocityFor(r.direction, 625, vx, vy);
        // The cast prints the direction as a number; a uint8_t would go into the message as a
        // character.
        EXPECT_EQ(vx, r.vx) << int(r.direction);
        EXPECT_EQ(vy, r.vy) << int(r.direction);
        CMultiCreature::VelocityFor(r.direction, 0, vx, vy);
        EXPECT_EQ(vx, 0);
        EXPECT_EQ(vy, 0);
    }
    // Speed 1: a vertical part below 1 is 0 both ways.
    int32_t vx = 0, vy = 0;
    // Across, 2896 / 625 is 4.6 and becomes -4. Down, 1874 / 625 is 2.998 and becomes -2, which
    // shows the cut toward 0, since rounding down would give -3.
    CMultiCreature::VelocityFor(224, 1, vx, vy);
    EXPECT_EQ(vx, -4);
    EXPECT_EQ(vy, -2);
}

TEST_F(WalkingFiguresTest, ALegEndsOnItsTilesPointAndPassesBesideAWalkerComingTowardIt) {
    // Alone: the leg ends on the tile's point.
    auto* a = Make<CBuergerArm>(0, Pixel(5, 10), 96);
    ASSERT_NE(a, nullptr);
    IsoTile next{5, 10};
    view.StepTile(next, 96);
    // The aim is handed over as a tile, one step along the walker's own direction 96. SetupLeg
    // works out the leg from there and also decides whether the walker has to pass someone, which
    // is why IsPassing can be asked before any time goes by.
    a->SetupLeg(*a->GetClassData(), next);
    EXPECT_FALSE(a->IsPassing());
    StepUntil([&] { return a->GetWalked() >= a->GetLegLength(); }, 20);
    EXPECT_EQ(std::make_pair(int32_t(a->WholeX()), int32_t(a->WholeY())), Pixel(next.col, next.row));

    // A walker facing it on the next tile: 3 below (the tile lies right)
    // and 4 to the left (the aim lies below).
    auto* b = Make<CBuergerArm>(0, Pixel(8, 20), 96);
    IsoTile ahead{8, 20};
    view.StepTile(ahead, 96);
    // Direction 224 is 96 + 128, exactly opposite. This walker must stand on the tile before the
    // other's leg is set up, or there is nobody to pass.
    auto* c = Make<CBuergerArm>(0, Pixel(ahead.col, ahead.row), 224);
    ASSERT_NE(c, nullptr);
    b->SetupLeg(*b->GetClassData(), ahead);
    EXPECT_TRUE(b->IsPassing());
    b->SetTargetDirection(96);
    c->SetTargetDirection(224);
    // The clock and the creature table are moved by hand here in steps of 10 ms, 4 seconds at
    // most. The assertion after the loop tells a finished leg from a loop that ran out.
    for (int i = 0; i < 400 && b->GetWalked() < b->GetLegLength(); ++i) {
        g_FrameClock.gameClock += 10;
        b->GetTable()->UpdateAll();
    }
    const auto [px, py] = Pixel(ahead.col, ahead.row);
    ASSERT_GE(b->GetWalked(), b->GetLegLength());
    EXPECT_EQ(b->WholeX(), px - 4);
    EXPECT_EQ(b->WholeY(), py + 3);
}

TEST_F(WalkingFiguresTest, AFigureSpinningOutOfSightIsRemovedOneInSightStays) {
    for (const bool inSight : {true, false}) {
        const IsoTile at = inSight ? IsoTile{3, 8} : IsoTile{16, 36};
        auto* w = Make<CBuergerArm>(0, Pixel(at.col, at.row), 96);
        ASSERT_NE(w, nullptr);
        // Four single turns one way round: the fourth is more than three.
        w->SetTargetDirection(uint8_t(96 + 128));
        for (int i = 0; i < 12; ++i) Step(100);
        // The figure in sight is expected to survive the same spin. The pointer is used again only
        // after Alive has confirmed the figure, because the one out of sight is gone by then.
        EXPECT_EQ(Alive(w), inSight) << inSight;
        if (Alive(w)) view.GetCreatures().RemoveAt(w->GetSlot());
    }
}

TEST_F(WalkingFiguresTest, UnderAStormWalkersStepTwiceAsFar) {
    uint32_t walked[2] = {};
    for (const bool storm : {false, true}) {
        // The plain walk has to come first: once Army() has made the army and the countdown is
        // set, the storm lasts for the rest of the test.
        if (storm) Army().holdingCountdown = 40;
        auto* w = Make<CBuergerArm>(0, Pixel(5, 10), 96);
        IsoTile next{5, 10};
        // The aim lies three tiles ahead instead of one, which leaves the walker a longer leg for
        // its single step of 100 ms.
        for (int i = 0; i < 3; ++i) view.StepTile(next, 96);
        w->SetupLeg(*w->GetClassData(), next);
        Step(100);
        // The bool serves as the index, so [0] holds the plain walk and [1] the walk under the
        // storm.
        walked[storm] = w->GetWalked();
        // The next walker starts on the same tile, so this one is taken away first.
        view.GetCreatures().RemoveAt(w->GetSlot());
    }
    EXPECT_EQ(walked[0], 100u);
    EXPECT_EQ(walked[1], 200u);
}

TEST_F(WalkingFiguresTest, AClassOfSpeedZeroStandsStill) {
    // The variants belong to the class and not to one figure. They are dropped before the new file
    // is loaded, or a figure could still pick a look from the earlier set.
    CBuergerReich::Variants().Release();
    ASSERT_TRUE(Load(2, 1, &PersonFile, 0));
    auto* w = Make<CBuergerReich>(2, Pixel(5, 10), 96);
    ASSERT_NE(w, nullptr);
    // x and y are fixed point with 16 fraction bits, so comparing them raw also catches a drift of
    // less than a pixel.
    const int32_t x0 = w->x, y0 = w->y;
    for (int i = 0; i < 50; ++i) Step(100);
    EXPECT_TRUE(Alive(w));
    EXPECT_EQ(w->x, x0);
    EXPECT_EQ(w->y, y0);
}

TEST_F(WalkingFiguresTest, ACarriageNearTheRoadPushesAWalkerToItsRight) {
    struct Row {
        uint16_t distance;
        int32_t push;
    };
    // The push is the full 8 up to a distance of 17, fades to 3 at 50 and is gone from 67 on. The
    // row for 68 checks that it does not turn negative past that end, and 0xFFFF is the largest
    // distance the type holds.
    const Row rows[] = {{0, 8}, {10, 8}, {17, 8}, {50, 3}, {67, 0}, {68, 0}, {0xFFFF, 0}};
    for (const Row& r : rows) EXPECT_EQ(CBuerger::StepAside(r.distance), r.push) << r.distance;
    struct Side {
        uint8_t direction;
        int32_t x, y;
    };
    // Directions run clockwise from 0, which is up the screen, so the right of a figure walking up
    // is +x and the right of one walking right (64) is +y, down the screen. A vertical push of 5
    // for 8 across keeps the flat proportion of the tiles: 8 x 11 / 17 is 5.2.
    const Side sides[] = {{0, 8, 0},    {32, 8, 5},    {64, 0, 5},    {96, -8, 5},
                          {128, -8, 0}, {160, -8, -5}, {192, 0, -5}, {224, 8, -5}};
    for (const Side& s : sides) {
        int32_t sx = 0, sy = 0;
        CBuerger::SideOffset(s.direction, 8, sx, sy);
        EXPECT_EQ(std::make_pair(sx, sy), std::make_pair(s.x, s.y)) << int(s.direction);
    }
}

TEST_F(WalkingFiguresTest, EnteringFromAPathsStartEndsInFreeWalking) {
    // Three legs down to the right; the first tiles lie outside the town.
    const std::vector<TownPoint> in = Path({3, 6}, {96, 96});
    IsoTile t{3, 6};
    OutsideTown(t.col, t.row);
    // With the start tile this clears tiles 0, 1 and 2 of the path. Its second point, at tile 3,
    // is thus the first one inside the town, where the figure can go over to free walking.
    for (int i = 0; i < 2; ++i) {
        view.StepTile(t, 96);
        OutsideTown(t.col, t.row);
    }
    // The same path under all three numbers makes the result independent of which one the figure
    // takes.
    SetPaths({in, in, in}, {in, in, in});
    // The position and direction given here do not last: a figure entering by a path is put on the
    // path's first point and faces along its first leg, as the checks below expect.
    auto* w = Make<CBuergerArm>(0, {256, 256}, 32, 0x10000);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetPathState(), CBuerger::kEntering);
    EXPECT_EQ(std::make_pair(int32_t(w->WholeX()), int32_t(w->WholeY())), std::make_pair(in[0].col, in[0].row));
    EXPECT_EQ(w->direction, 96);
    // A count below 400, the default limit, proves that the figure really reached the wandering
    // state and that the loop did not simply give up.
    EXPECT_LT(StepUntil([&] { return w->GetPathState() == CBuerger::kWandering; }), 400);
    EXPECT_TRUE(Alive(w));
    EXPECT_TRUE(w->IsStopped());
}

TEST_F(WalkingFiguresTest, APathOfOnePointIsNeverReadPastItsEnd) {
    // With a single point there is no second one to head for, so the figure must fall back to
    // wandering after one step and stay alive.
    const std::vector<TownPoint> one = {TownPoint{Pixel(5, 10).first, Pixel(5, 10).second}};
    SetPaths({one, one, one}, {one, one, one});
    auto* w = Make<CBuergerArm>(0, {256, 256}, 32, 0x10000);
    ASSERT_NE(w, nullptr);
    Step(100);
    EXPECT_TRUE(Alive(w));
    EXPECT_EQ(w->GetPathState(), CBuerger::kWandering);
    // Turned back at a siege, it has no point to mirror.
    auto* leaving = Make<CBuergerArm>(0, {5000, 5000}, 32, 0x20000);
    ASSERT_NE(leaving, nullptr);
    // Whatever its name suggests, this call is what makes a figure hurry. On a figure leaving by a
    // path it also tries to turn it back onto the way in, and a path of one point gives it nothing
    // to turn to.
    leaving->OnPathPointReached(*leaving->GetClassData());
    EXPECT_TRUE(leaving->IsHurrying());
}

TEST_F(WalkingFiguresTest, JoiningAnExitPathInSightIsRefusedAndWithAllRefusedTheFigureLeaves) {
    // Exit paths from the middle of the view out to its lower right.
    const std::vector<TownPoint> seen = Path({3, 6}, {96, 96});
    const std::vector<TownPoint> hidden = LeavingPath();
    SetPaths({seen, seen, seen}, {seen, seen, seen});
    // 0x20001 asks for the way out number 1. A refused figure is still created and reports that it
    // is leaving, but it stands stopped and is removed by the next step, so a caller cannot tell a
    // refusal from a null result.
    auto* refused = Make<CBuergerArm>(0, {5000, 5000}, 32, 0x20001);
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->IsStopped());
    EXPECT_EQ(refused->GetPathState(), CBuerger::kLeaving);
    Step(100);
    EXPECT_FALSE(Alive(refused));

    // Path 2 goes out of sight: the join falls to it.
    SetPaths({seen, seen, seen}, {seen, seen, hidden});
    auto* joined = Make<CBuergerArm>(0, {5000, 5000}, 32, 0x20001);
    ASSERT_NE(joined, nullptr);
    EXPECT_FALSE(joined->IsStopped());
    // Number 1 was asked for and is in sight, so the figure ends up on path 2 and starts at a
    // place out of sight.
    EXPECT_EQ(joined->GetPathNumber(), 2);
    EXPECT_TRUE(view.IsOutOfSight(joined->WholeX(), joined->WholeY()));
}

TEST_F(WalkingFiguresTest, APathTurningLeftIsCutAtTheCorner) {
    // Down to the right, then up to the right: a quarter turn left.
    const std::vector<TownPoint> in = Path({2, 10}, {96, 32, 32});
    // The whole map is marked as outside the town, so the figure stays on its path through the
    // bend and does not break off into free walking at the first town tile.
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) OutsideTown(c, r);
    SetPaths({in, in, in}, {in, in, in});
    auto* w = Make<CBuergerArm>(0, {256, 256}, 32, 0x10000);
    ASSERT_NE(w, nullptr);
    Step(20);
    // The bend is at in[1], and the corner is already planned after the first step on the leg
    // leading to it.
    ASSERT_EQ(w->GetCornerState(), CBuerger::kCorner1);
    IsoTile bend;
    view.PixelToTile(in[1].col, in[1].row, &bend);
    IsoTile before = bend, after = bend;
    // 224 is the reverse of the incoming direction 96, so the first corner point lies one tile
    // before the bend. The second lies one tile beyond it along the new direction 32, and the
    // figure cuts across between the two.
    view.StepTile(before, 224);
    view.StepTile(after, 32);
    EXPECT_EQ(std::make_pair(w->GetCorner1X(), w->GetCorner1Y()), Pixel(before.col, before.row));
    EXPECT_EQ(std::make_pair(w->GetCorner2X(), w->GetCorner2Y()), Pixel(after.col, after.row));
    std::set<uint8_t> states;
    // The corner states last only for part of the walk, so they are collected at each check in
    // short steps of 20 ms. A look at the end of the walk would miss them.
    StepUntil([&] {
        states.insert(w->GetCornerState());
        return w->GetNextPoint() >= 2;
    }, 20);
    EXPECT_TRUE(states.count(CBuerger::kCorner2));
    EXPECT_EQ(w->GetTargetDirection(), 32);
    // It never stood on the bend's point.
    EXPECT_NE(std::make_pair(int32_t(w->WholeX()), int32_t(w->WholeY())), std::make_pair(in[1].col, in[1].row));
}

TEST_F(WalkingFiguresTest, HurryingIsThreeTimesAsFastDuringASiegeAndEndsWithIt) {
    const std::vector<TownPoint> in = Path({2, 4}, {96, 96, 96, 96}, 4);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) OutsideTown(c, r);
    SetPaths({in, in, in}, {in, in, in});
    auto walk = [&](bool hurry) {
        auto* w = Make<CBuergerArm>(0, {256, 256}, 32, 0x10000);
        // The call is made before x0 is read, so the distance covers just the 100 ms step that
        // follows. Whether the figure still hurries is read after that step, which is how the last
        // walk sees the hurry being dropped.
        if (hurry) w->OnPathPointReached(*w->GetClassData());
        const int32_t x0 = w->x;
        Step(100);
        const int32_t moved = w->x - x0;
        const bool hurrying = w->IsHurrying();
        // Each walk starts on the same first point, so the figure is cleared away before the next
        // one is made.
        view.GetCreatures().RemoveAt(w->GetSlot());
        return std::make_pair(moved, hurrying);
    };
    const auto plain = walk(false);
    Army().SetSoldiers(Army().attackers[army::kSwordsmen], 10);
    // The attackers alone bring about the siege. Without this check a speed that stayed plain
    // could not be told from a siege that never began.
    ASSERT_TRUE(Game().world.GetTownGuard(0)->IsSiegeActive());
    const auto hurried = walk(true);
    EXPECT_TRUE(hurried.second);
    // The distances are in 1/65536 pixel. Tripling a plain distance also triples what was lost in
    // cutting it to a whole number, so a difference of 3 units is allowed.
    EXPECT_NEAR(hurried.first, 3 * plain.first, 3);
    Game().world.GetTownGuard(0)->army.reset();
    const auto after = walk(true);
    // With the army gone the figure is still told to hurry, but the next step ends that before it
    // moves: the distance equals the plain one exactly.
    EXPECT_FALSE(after.second);
    EXPECT_EQ(after.first, plain.first);
}

// Hurrying home from a siege by the entry road the army's camp cuts, a
// citizen is gone as he steps onto the town's streets; by another road he
// comes in and wanders.
TEST_F(WalkingFiguresTest, HurryingHomeByTheRoadTheArmyCutsACitizenNeverGetsIn) {
    // Two roads down to the right, their first three tiles outside the town.
    const auto road = [&](IsoTile from) {
        // Path works on its own copy of the tile, so `from` is still the road's start when the
        // loop clears its first three tiles. The second point, at tile 3, remains town.
        const std::vector<TownPoint> path = Path(from, {96, 96});
        for (int i = 0; i < 3; ++i, view.StepTile(from, 96)) OutsideTown(from.col, from.row);
        return path;
    };
    const std::vector<TownPoint> cut = road({3, 6}), open = road({3, 30});
    // The cut road has number 1 and the open one fills numbers 0 and 2, so the number alone
    // decides how the walk ends.
    SetPaths({open, cut, open}, {open, cut, open});
    // The army's attack tile by the cut road's second point.
    IsoTile attack{3, 6};
    for (int i = 0; i < 3; ++i) view.StepTile(attack, 96);
    CFuerst& army = Army();
    CFuerst::SetSoldiers(army.attackers[army::kSwordsmen], 10);
    // The army keeps its place in the town's own coordinates, so the view's grid origin is
    // subtracted from the view tile.
    army.assemblyX = int16_t(attack.col - view.GetGridOriginX());
    army.assemblyY = int16_t(attack.row - view.GetGridOriginY());
    // The siege view is there only after an update, and the blocked path is taken from it, so the
    // army has to be placed before this call.
    view.Update();
    ASSERT_NE(view.GetSiegeView(), nullptr);
    ASSERT_EQ(view.GetSiegeView()->GetBlockedPath(), 1);
    for (const uint32_t path : {0u, 1u}) {
        SCOPED_TRACE(path);
        // The low word picks the road: 0 for the open one, 1 for the one the army cuts.
        auto* w = Make<CBuergerArm>(0, {256, 256}, 32, 0x10000 + path);
        ASSERT_NE(w, nullptr);
        w->OnPathPointReached(*w->GetClassData());
        ASSERT_TRUE(w->IsHurrying());
        // Alive is asked first, and the rest is skipped for a figure that is gone, so its path
        // state is not read after removal.
        StepUntil([&] { return !Alive(w) || w->GetPathState() == CBuerger::kWandering; });
        EXPECT_EQ(Alive(w), path == 0);
    }
}

TEST_F(WalkingFiguresTest, ASiegeTurnsBackAFigureOnItsWayOutAtTheMirroredPoint) {
    const std::vector<TownPoint> out = LeavingPath();
    // The way in is the way out reversed, so out[i] is in[6 - i] for these seven points.
    const std::vector<TownPoint> in(out.rbegin(), out.rend());
    SetPaths({in, in, in}, {out, out, out});
    auto* w = Make<CBuergerArm>(0, {5000, 5000}, 32, 0x20000);
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->GetPathState(), CBuerger::kLeaving);
    // Point 4 is the first outside the town: he heads for point 5.
    ASSERT_EQ(w->GetNextPoint(), 5);
    const uint8_t heading = w->GetTargetDirection();
    w->OnPathPointReached(*w->GetClassData());
    EXPECT_TRUE(w->IsHurrying());
    EXPECT_EQ(w->GetPathState(), CBuerger::kEntering);
    // Seven points less 5 gives 2, and in[2] is out[4], the point just behind him. He does not go
    // on to out[5], which would be in[1].
    EXPECT_EQ(w->GetNextPoint(), in.size() - 5);
    // He turns a quarter to the left and not straight about: from 96 he heads for 32. The cast
    // lets headings below 64 wrap round within 0 to 255. Together with the second corner state
    // this takes him through the turn as on a bend.
    EXPECT_EQ(w->GetTargetDirection(), uint8_t(heading - 64));
    EXPECT_EQ(w->GetCornerState(), CBuerger::kCorner2);
    // A figure already in town only hurries.
    auto* in_town = Make<CBuergerArm>(0, Pixel(5, 10), 96);
    in_town->OnPathPointReached(*in_town->GetClassData());
    EXPECT_TRUE(in_town->IsHurrying());
    EXPECT_EQ(in_town->GetPathState(), CBuerger::kWandering);
}

// A gate swinging shut waits while a citizen walks in or out by its road;
// with nobody on its road it shuts at once.
TEST_F(WalkingFiguresTest, AClosingGateWaitsForACitizenOnItsRoad) {
    const std::vector<TownPoint> roads[3] = {Path({3, 6}, {96, 96}), Path({3, 26}, {96, 96}), Path({3, 46}, {96, 96})};
    SetPaths({roads[0], roads[1], roads[2]}, {roads[0], roads[1], roads[2]});
    SpawnLists spawns;
    spawns[1] = {{20, 40}};
    view.SetSpawnPoints(spawns);
    // The town's first population step brings a citizen in by a road.
    auto onRoad = [&](int road) {
        // Each class's citizens are read until GetCitizen returns null. Only those on a path
        // count, and a negative road number accepts any road.
        for (int slot = 0; slot < CLightningView::kCitizenClasses; ++slot)
            for (uint32_t i = 0; CCreature* c = view.GetCitizen(slot, i); ++i)
                if (auto* b = dynamic_cast<CBuerger*>(c); b && b->GetPathState() != CBuerger::kWandering &&
                                                          (road < 0 || b->GetPathNumber() == road))
                    return b;
        // The cast gives both return statements the same type; a bare nullptr would leave the
        // lambda without one common return type.
        return static_cast<CBuerger*>(nullptr);
    };
    CBuerger* comer = nullptr;
    // Whether and when a citizen comes is up to the view, so the clock moves on by 1600 ms per
    // update, up to a minute of game time. The assertion after the loop stops the test if nobody
    // came.
    for (uint32_t ms = 10000; !comer && ms < 60000; ms += 1600) {
        g_FrameClock.gameClock = ms;
        view.Update();
        comer = onRoad(-1);
    }
    ASSERT_NE(comer, nullptr);
    const uint8_t road = comer->GetPathNumber();
    // The number is used as an index into roads below, so it is checked first.
    ASSERT_LT(road, 3);
    EXPECT_TRUE(view.IsGatewayQueued(road));

    textures.available.push_back("gate.tga");
    {
        // The variant list is shared by the class, so what is loaded through this short-lived
        // reader is still there for the gates made later.
        CStadttorCr reader;
        EXPECT_TRUE(reader.GetVariantList()->Add().Load(datagen::WriteLcr(test::GateFile()), "gate.lcr", 0, reader,
                                                        textures.Source()));
    }
    // A gate leaf in the gateway of that road, starting to close.
    const TownPoint at = roads[road][1];
    auto gate = [&] { return Make<CStadttorCr>(CStadttorCr::kTypeCode, {at.col, at.row}, 32, 0); };
    CStadttorCr* held = gate();
    // The figure is still on the road, so the leaf stays in its closing sequence. The second gate,
    // made once the roads are empty, is expected to be shut straight away.
    EXPECT_TRUE(held && held->GetSequence() == CStadttorCr::kClosing) << "held open for the citizen";
    // Everyone on the roads walks in or out.
    EXPECT_LT(StepUntil([&] { return onRoad(-1) == nullptr; }), 400);
    for (uint8_t r = 0; r < 3; ++r) EXPECT_FALSE(view.IsGatewayQueued(r)) << int(r);
    CStadttorCr* shut = gate();
    EXPECT_TRUE(shut && shut->GetSequence() == CStadttorCr::kClosed) << "nobody passing";
    // The loop runs from 1 up to and including the highest index. An empty slot does no harm,
    // since a dynamic_cast of null gives null.
    for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
        if (dynamic_cast<CStadttorCr*>(view.GetCreatures().GetAt(uint16_t(i)))) view.GetCreatures().RemoveAt(uint16_t(i));
    // The class data is released through a temporary object, and only after the gates that use it
    // have been removed.
    CStadttorCr().ReleaseClassData();
}

TEST_F(WalkingFiguresTest, AfterRegistrationTheViewsReplanMakesEveryWalkerHurry) {
    PathLists paths;
    for (int r = 0; r < 3; ++r) {
        paths[1].push_back(Path({2, 4}, {96, 96}));
        paths[2].push_back(Path({2, 4}, {96, 96}));
    }
    view.SetPaths(paths);
    SpawnLists spawns;
    spawns[1] = {{5, 10}, {6, 12}, {7, 14}};
    view.SetSpawnPoints(spawns);
    Town().citizens = {120, 80, 40, 20};
    view.PopulateTown();
    size_t walkers = 0;
    for (int slot = 0; slot < CLightningView::kCitizenClasses; ++slot) walkers += view.GetRunLength(slot, CLightningView::CitizenRun::Walking);
    // Without at least one walker the checks below would pass without looking at anybody.
    ASSERT_GT(walkers, 0u);
    view.ReplanCitizens();
    for (int slot = 0; slot < CLightningView::kCitizenClasses; ++slot) {
        // After the replan nobody may be left in the arriving run; those in the walking run must
        // all be hurrying.
        EXPECT_EQ(view.GetRunLength(slot, CLightningView::CitizenRun::Arriving), 0u);
        for (uint32_t i = 0; i < view.GetRunLength(slot, CLightningView::CitizenRun::Walking); ++i) {
            auto* b = dynamic_cast<CBuerger*>(view.GetCitizen(slot, i));
            ASSERT_NE(b, nullptr);
            EXPECT_TRUE(b->IsHurrying()) << slot << " " << i;
        }
    }
}

TEST_F(WalkingFiguresTest, AFestivalDrawsWalkersToTheGatheringPointsAndAlmsTheBeggarToTheChurch) {
    CTown& town = Town();
    // Only the points and buildings the test gives.
    town.publicHead = kNoBuilding;
    town.firstKontor = 0xFFFF;
    town.gatheringPoints[0] = {12, 30};
    // A last festival at the current tick counts as one going on. Further down, a tick 5000 ahead
    // of the world's counts as none.
    town.lastFestivalTick = Game().world.tick;
    auto* w = Make<CBuergerArm>(0, Pixel(5, 10), 96);
    w->PickHome();
    EXPECT_EQ(std::make_pair(w->GetHomeX(), w->GetHomeY()), Pixel(12, 30));

    // No festival: the point draws only a figure at home or going its way.
    town.lastFestivalTick = Game().world.tick + 5000;
    auto* v = Make<CBuergerArm>(0, Pixel(5, 10), 96);
    // The home is set 100 pixels away on both axes, so the figure is not at home. PickHome must
    // then leave exactly these numbers in place.
    v->SetHome(Pixel(5, 10).first + 100, Pixel(5, 10).second + 100);
    v->PickHome();
    EXPECT_EQ(std::make_pair(v->GetHomeX(), v->GetHomeY()), std::make_pair(Pixel(5, 10).first + 100, Pixel(5, 10).second + 100));

    // The town has given alms: the beggar makes for its church.
    const uint16_t item = town.AllocBuildingItem();
    ASSERT_NE(item, kNoBuilding);
    CTownBuilding& church = *town.GetBuilding(item);
    church.row = 10;
    church.col = 20;
    church.kind = kKindCathedral;
    // The church goes to the front of the public buildings' list. Its next link has to take the
    // old head first; with the two lines swapped it would point to itself.
    church.next = town.publicHead;
    town.publicHead = item;
    town.situation |= TownSituation::kImmigrationWave;
    auto* beggar = Make<CBettler>(4, Pixel(5, 10), 96);
    ASSERT_NE(beggar, nullptr);
    beggar->PickHome();
    // The building's row 10 and column 20 come out as view tile column 10, row 16, so a building's
    // place is not a view tile and has to be converted.
    EXPECT_EQ(std::make_pair(beggar->GetHomeX(), beggar->GetHomeY()), Pixel(10, 16));
    // 768 ticks later the flag is gone and so is the errand.
    town.situation &= ~TownSituation::kImmigrationWave;
    Game().world.tick += 768;
    // The church is wiped from his home first. Otherwise a PickHome that changed nothing would
    // leave the old errand in place and look like a new choice of the church.
    beggar->SetHome(1, 1);
    beggar->PickHome();
    EXPECT_NE(std::make_pair(beggar->GetHomeX(), beggar->GetHomeY()), Pixel(10, 16));
}

template <class T>
std::set<uint8_t> NextsAfter(T& figure, uint8_t ending, int draws = 400) {
    // The table is read by sampling. A follower drawn once in 20 times would be missed by all 400
    // draws with a chance of about one in a billion, so a missing entry means that the choice is
    // not there.
    std::set<uint8_t> seen;
    const CCreatureVars& vars = *figure.GetClassData();
    for (int i = 0; i < draws; ++i) {
        // The ended sequence is set again for each draw, because ChooseNext decides from the
        // current one.
        figure.Anim().SetSequence(vars, ending);
        figure.ChooseNext(vars);
        seen.insert(figure.Anim().GetNextSequence());
    }
    return seen;
}

TEST_F(WalkingFiguresTest, EachClassChoosesItsNextSequenceFromItsOwnTable) {
    struct Row {
        uint8_t ending;
        std::set<uint8_t> next;
    };
    // The figure is built here and handed to AddCreature in place of one made by type. That is
    // what makes the cast back to Open valid.
    auto* beggar = static_cast<Open<CBettler>*>(view.AddCreature(Pixel(5, 10).first << 16, Pixel(5, 10).second << 16, 4, 0, 96, 0, new Open<CBettler>));
    // The sets must match exactly, so an extra follower fails as well as a missing one. Hex and
    // decimal mix: 0x83 is 131, 0x88 is 136, 0x8E is 142 and 0xEE is 238. The table holds two
    // groups, 2 with 131 and 7 with 136; 142 leads from the first to the second and 238 back.
    const Row beggarRows[] = {{2, {2, 0x83, 0x8E}}, {7, {7, 0x88, 0xEE}}, {131, {2}},
                              {136, {7}},           {142, {7, 136}},      {238, {2, 131}}};
    for (const Row& r : beggarRows) EXPECT_EQ(NextsAfter(*beggar, r.ending), r.next) << "beggar " << int(r.ending);

    // The child gets the parameter 0x10000 that sends a citizen in by a path, and it must ignore
    // it.
    auto* child = static_cast<Open<CKind>*>(view.AddCreature(Pixel(6, 10).first << 16, Pixel(6, 10).second << 16, 3, 0x10000, 96, 0, new Open<CKind>));
    EXPECT_EQ(child->GetPathState(), CBuerger::kWandering) << "a child stands where it is put";
    const Row childRows[] = {{2, {2, 0x83, 0x84, 5, 6}}, {6, {2, 0x83, 0x84, 5, 6}}, {5, {2, 6}}, {131, {2, 6}}};
    for (const Row& r : childRows) EXPECT_EQ(NextsAfter(*child, r.ending), r.next) << "child " << int(r.ending);

    auto* poor = static_cast<Open<CBuergerArm>*>(view.AddCreature(Pixel(7, 10).first << 16, Pixel(7, 10).second << 16, 0, 0, 96, 0, new Open<CBuergerArm>));
    const Row poorRows[] = {{2, {2, 0x83, 0x84, 5}}, {5, {2}}, {131, {2}}};
    for (const Row& r : poorRows) EXPECT_EQ(NextsAfter(*poor, r.ending), r.next) << "citizen " << int(r.ending);

    auto* crier = static_cast<Open<CMarktschreier>*>(view.AddCreature(Pixel(8, 10).first << 16, Pixel(8, 10).second << 16, 5, 0, 96, 0, new Open<CMarktschreier>));
    // The same pattern as the beggar's: 5 and 131 form one group and 132 the other, with 142
    // leading over and 238 leading back.
    const Row crierRows[] = {{5, {5, 131, 142}}, {131, {5, 131, 142}}, {132, {132, 238}}, {142, {132}}, {238, {5, 131}}};
    for (const Row& r : crierRows) EXPECT_EQ(NextsAfter(*crier, r.ending), r.next) << "crier " << int(r.ending);
}

TEST_F(WalkingFiguresTest, WinterClothesOnlyInWinterAndTheyLeaveWhenItEnds) {
    // Clothes are drawn at random, so one figure would prove little; twenty in a row must all come
    // out as variant 0.
    for (int i = 0; i < 20; ++i) {
        auto* w = Make<CBuergerArm>(0, Pixel(5, 10), 96);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetVariant(), 0);
        view.GetCreatures().RemoveAt(w->GetSlot());
    }
    view.SetWeatherEnabled(true);
    view.SetWinterLevel(3);
    CBuergerArm* cloaked = nullptr;
    // Even in winter only some figures are cloaked, so up to 100 are made until variant 2 turns
    // up. The others are removed at once and do not crowd the starting tile.
    for (int i = 0; i < 100 && !cloaked; ++i) {
        auto* w = Make<CBuergerArm>(0, Pixel(5, 10), 96);
        if (w->GetVariant() == 2) cloaked = w;
        else view.GetCreatures().RemoveAt(w->GetSlot());
    }
    ASSERT_NE(cloaked, nullptr);
    Step(100);
    EXPECT_TRUE(Alive(cloaked));
    // Only the winter level drops while the weather stays enabled, so it is the level that sends
    // the cloaked figure away at the next step.
    view.SetWinterLevel(0);
    Step(100);
    EXPECT_FALSE(Alive(cloaked));
}

TEST_F(WalkingFiguresTest, TheJugglerSwaysBetweenRightAndLeftAndACrierMovedInPlaceInvalidatesNothing) {
    auto* juggler = Make<CJongleur>(6, Pixel(5, 10), 96);
    ASSERT_NE(juggler, nullptr);
    std::set<uint8_t> faced;
    for (int i = 0; i < 1000; ++i) {
        Step(100);
        faced.insert(juggler->direction);
    }
    // Over 100 seconds he is seen in all five directions from right (64) through down (128) to
    // left (192), and in none of those that face up the screen.
    EXPECT_EQ(faced, (std::set<uint8_t>{64, 96, 128, 160, 192}));

    auto* crier = Make<CMarktschreier>(5, Pixel(8, 12), 32, 0);
    ASSERT_NE(crier, nullptr);
    EXPECT_EQ(crier->GetSequence(), CStandingFigure::kPlay);
    // Creating the figure has already reported areas to redraw, so the record is emptied before
    // the move in place is tested.
    view.rects.clear();
    crier->Reposition(crier->WholeX(), crier->WholeY(), crier->direction);
    EXPECT_TRUE(view.rects.empty());
    crier->Reposition(crier->WholeX() + 8, crier->WholeY(), 224);
    EXPECT_FALSE(view.rects.empty());
    EXPECT_EQ(crier->WholeX(), Pixel(8, 12).first + 8);
    EXPECT_EQ(crier->direction, 224);
}

TEST_F(WalkingFiguresTest, TheOfficialAnnouncesFacingTheWayHeCameAndTheNextIsDueAMinuteAfterHeLeaves) {
    // Without a route no official is placed.
    auto* none = Make<CBeamter>(7, {0, 0}, 32, 0);
    ASSERT_NE(none, nullptr);
    Step(100);
    EXPECT_FALSE(Alive(none));

    const std::vector<TownPoint> route = Path({3, 6}, {96, 32}, 2);
    SetPaths({}, {}, {route});
    auto* official = Make<CBeamter>(7, {0, 0}, 32, 0);
    ASSERT_NE(official, nullptr);
    EXPECT_EQ(std::make_pair(int32_t(official->WholeX()), int32_t(official->WholeY())), std::make_pair(route[0].col, route[0].row));
    uint8_t arrival = 0;
    StepUntil([&] {
        // The leg's direction is noted only while he walks, so `arrival` keeps the last leg's
        // value, 32, when he turns to announcing.
        if (official->GetSequence() == CBeamter::kWalk) arrival = official->GetLegDirection();
        return official->GetSequence() == CBeamter::kAnnounce;
    });
    ASSERT_EQ(official->GetSequence(), CBeamter::kAnnounce);
    EXPECT_EQ(official->direction, arrival);
    EXPECT_EQ(arrival, 32);
    EXPECT_GE(official->GetCycles(), 4);
    EXPECT_LE(official->GetCycles(), 11);
    StepUntil([&] { return !Alive(official); }, 100, 2000);
    // StepUntil makes no further step once he is gone, so the clock still shows the moment of his
    // leaving and the due time can be compared exactly.
    EXPECT_EQ(view.GetNextOfficialTime(), g_FrameClock.gameClock + CBeamter::kNextOfficialMs);
}

TEST_F(WalkingFiguresTest, AClassChunkShorterThanItsRecordRefusesTheFileByNameOtherClassesStillWalk) {
    // The recorder has to exist before the file is loaded, so that the refusal's message ends up
    // in its list.
    test::MessageBoxRecorder messages;
    CJongleur::Variants().Release();
    datagen::LcrFile bad = PersonFile(6);
    bad.classWords = {6};
    CJongleur reader;
    CCreatureVarsList& list = CJongleur::Variants();
    EXPECT_FALSE(list.Add().Load(datagen::WriteLcr(bad), "jongleur.lcr", 0, reader, textures.Source()));
    // Add has already put an entry in the list before Load is tried. The refused file leaves that
    // entry behind, and it has to be dropped so that no juggler is made from it.
    list.DropLast();
    ASSERT_EQ(messages.texts.size(), 1u);
    EXPECT_NE(messages.texts[0].find("jongleur.lcr"), std::string::npos);
    // No juggler to be had; the citizens walk on.
    auto* juggler = Make<CJongleur>(6, Pixel(5, 10), 96);
    Step(100);
    EXPECT_FALSE(Alive(juggler));
    auto* w = Make<CBuergerArm>(0, Pixel(5, 10), 96);
    const int32_t x0 = w->x, y0 = w->y;
    for (int i = 0; i < 30; ++i) Step(100);
    EXPECT_TRUE(Alive(w));
    EXPECT_TRUE(w->x != x0 || w->y != y0);
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The data set's people on a street of the null screen, as the view draws
// them: walkers of the three estates and a child, a seated beggar, a crier
// and a juggler, kept as a picture.
TEST(WalkersOnAStreet, WalkersASeatedBeggarACrierAndAJugglerLookAsKept) {
    // The object needs a name so that it lasts to the end of the test; an unnamed one would be
    // gone after this statement.
    test::InDataFolder here;
    ASSERT_TRUE(test::OpenTestScreen(640, 480));
    RegisterCreatureClasses();
    // The state is declared outside the inner block because the view keeps a pointer to it and
    // must go first. Leaving the block also ends the view and its figures before the class data
    // below is released.
    CGameState state;
    {
        CLightningView view;
        view.SetPos(0, 0);
        view.SetSize(400, 240, 0);
        ASSERT_TRUE(view.LoadIsoData());
        ASSERT_TRUE(view.AllocateLayers(20, 40));
        const uint16_t street = view.FindObjectOfType(23, 0, 1);
        ASSERT_NE(street, 0);
        state.world.AppendTown(0, 0, state.names);
        CTown& town = *state.world.GetTown(0);
        town.grid.Resize(20, 40);
        for (int32_t r = 0; r < 40; ++r)
            for (int32_t c = 0; c < 20; ++c) {
                view.PutObject(uint32_t(c), uint32_t(r), street);
                // Both the view's object layer and the town's grid are filled, over the same 20 x
                // 40 cells. 0x80 takes the place of the 0 that the tests above use for ground
                // outside the town.
                town.grid.SetCell(c, r, 0x80);
            }
        view.SetGameState(&state);
        view.SetTown(0);
        g_FrameClock.gameClock = 1000;
        view.GetCreatures().UpdateAll();
        auto at = [&](int type, int32_t col, int32_t row, uint8_t direction) {
            int32_t x = 0, y = 0;
            const IsoTile tile{col, row};
            view.TileToPixel(&tile, &x, &y);
            // Pixels are shifted into fixed point with 16 fraction bits. The null at the end lets
            // the view make the figure by its type, which needs the classes registered above.
            return view.AddCreature(x << 16, y << 16, type, 0, direction, 0, nullptr);
        };
        ASSERT_NE(at(0, 3, 8, 96), nullptr);
        ASSERT_NE(at(1, 5, 12, 160), nullptr);
        ASSERT_NE(at(2, 7, 6, 32), nullptr);
        ASSERT_NE(at(3, 9, 14, 224), nullptr);
        auto* beggar = dynamic_cast<CBettler*>(at(4, 2, 14, 96));
        ASSERT_NE(beggar, nullptr);
        // The sequence is set by hand, so the picture does not depend on what the beggar would be
        // doing by himself.
        beggar->PlaySequence(*beggar->GetClassData(), CBettler::kSeated);
        ASSERT_NE(at(5, 8, 16, 160), nullptr);
        ASSERT_NE(at(6, 10, 10, 96), nullptr);
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
        test::ExpectLikeGoldenIn("townview", test::BackBufferPicture(0, 0, 400, 240), "walkers_on_a_street.png");
        view.Reset();
    }
    for (int type = 0; type <= 7; ++type) {
        // The data is released through a figure made by type, so this has to happen before the
        // type's maker is taken away. A type that yields no figure is skipped.
        if (std::unique_ptr<CCreature> c{CreateCreature(type)}) c->ReleaseClassData();
        SetCreatureMaker(type, nullptr);
    }
    ReleaseTextureCache();
}

} // namespace
} // namespace velmora
