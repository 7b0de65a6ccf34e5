// The besieging army in the town view, on a small open map of a real view
// and a town of a real world: where its figures stand, the fallen, the
// picture rebuilt after a long absence and taken down, the gate guns' aim
// and the tile marks.
#include "townview/SiegeView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "battles/Fuerst.h"
#include "creatures/MoveChecker.h"
#include "creatures/Shots.h"
#include "datagen/LcrWriter.h"
#include "battles/TownGuard.h"
#include "kit/GraphicsLibrary.h"
#include "kit/StateHash.h"
#include "kit/TempDir.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/CreatureKit.h"
#include "townview/LightningView.h"
#include "townview/ObjectKit.h"
#include "townview/SiegeKit.h"
#include "world/TileGeometry.h"
#include "world/TownMapFile.h"
#include "world/Town.h"
#include "world/TownDayKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <array>
#include <set>
#include <string>

namespace velmora {
namespace {

using test::kMapH;
using test::kMapW;
using test::kOpenGround;
using test::kShallows;
using test::kSiegeTown;
using test::kWallRow;
using test::kWater;
using test::SiegeFigure;
using test::SiegeShotTest;
using test::SiegeViewTest;

TEST_F(SiegeViewTest, TheArmyStandsOutsideTheWallsOnOpenTilesAndTheTownsSwordsmenBehind) {
    // A lake in the army's way is never offered to a figure.
    for (int32_t y = 40; y < 60; ++y)
        for (int32_t x = 10; x < 30; ++x) *view.CellAt(kLayerGround, x, y) = kWater;
    CSiegeView& s = Siege();
    s.UpdateView();
    ASSERT_TRUE(s.IsBuilt());
    ASSERT_TRUE(s.Field().IsValid());
    EXPECT_EQ(s.ShownCount(0), 20);
    EXPECT_EQ(s.ShownCount(1), 5);
    EXPECT_EQ(s.ShownCount(2), 0);
    EXPECT_EQ(view.GetGuardCount(0), 6) << "the town's swordsmen around the breach";
    std::set<std::pair<int32_t, int32_t>> tiles;
    for (int kind = 0; kind < 2; ++kind)
        for (SiegeFigure* c : Figures(8 + kind)) {
            const TileIndex t = TileUnder(kStandardTileShape, c->x >> 16, c->y >> 16);
            EXPECT_TRUE(tiles.insert({t.col, t.row}).second) << "one figure a tile";
            EXPECT_NE(*view.CellAt(kLayerGround, t.col, t.row), kWater);
            EXPECT_NE(s.Field().Cell(t.col, t.row), CSiegeField::kBlocked);
        }
    EXPECT_EQ(tiles.size(), 20u + 5u + 6u + 4u) << "and the four road guards";
    EXPECT_FALSE(s.CanStandAt(20, 50, false, false)) << "water";
    EXPECT_FALSE(s.CanStandAt(20, 10, false, false)) << "inside the walls, for the army";
    EXPECT_TRUE(s.CanStandAt(20, 10, false, true)) << "inside the walls, for the town";
    EXPECT_FALSE(s.CanStandAt(20, 80, false, true)) << "outside a closed breach, for the town";
}

// The camp by the entry road and a tent at each of the other roads block
// their tiles; hidden, the tents go.
TEST_F(SiegeViewTest, TheCampStandsByTheEntryRoadAndItsTentsBlockTheirTiles) {
    CSiegeView& s = Siege();
    s.UpdateView();
    EXPECT_EQ(s.EntryTile(), (CSiegeView::MapTile{20, 110}));
    ASSERT_EQ(s.CampSpots().size(), 3u);
    EXPECT_EQ(s.CampSpots()[0], (CSiegeView::MapTile{20, 104})) << "the spot nearest the entry first";
    EXPECT_EQ(s.TentCount(), 3u + 2u);
    for (const CSiegeView::MapTile& t : s.CampSpots()) {
        EXPECT_EQ(s.Field().Cell(t.x, t.y), CSiegeField::kBlocked);
        EXPECT_FALSE(s.CanStandAt(t.x, t.y, false, false));
    }
    s.OnTargetChanged(SiegeTarget::kEntry, 0, false);
    EXPECT_EQ(s.TentCount(), 0u);
    EXPECT_EQ(s.Field().TargetX(), 20);
    EXPECT_EQ(s.Field().TargetY(), 110);
}

TEST_F(SiegeViewTest, AFigureTypeWithoutAClassIsNeitherShownNorCounted) {
    SetCreatureMaker(9, nullptr);
    Siege().UpdateView();
    EXPECT_EQ(Siege().ShownCount(0), 20);
    EXPECT_EQ(Siege().ShownCount(1), 0);
    EXPECT_TRUE(Figures(9).empty());
}

// Three of twenty swordsmen lost in the game: three hits fell three shown
// ones, a fourth fells nobody.
TEST_F(SiegeViewTest, AHitFellsAFigureOnlyWhenTheGameHasLostHim) {
    Siege().UpdateView();
    ASSERT_EQ(Siege().ShownCount(0), 20);
    CFuerst::SetSoldiers(Army().attackers[0], 17);
    state.world.GetTown(kSiegeTown)->guards[0] = 6;
    std::vector<SiegeFigure*> swordsmen;
    for (SiegeFigure* c : Figures(8))
        if (c->param == kSiegeTown) swordsmen.push_back(c);
    ASSERT_EQ(swordsmen.size(), 20u);
    for (int hit = 0; hit < 4; ++hit) Siege().MarkCasualtyNear(swordsmen[size_t(hit)]->x >> 16, swordsmen[size_t(hit)]->y >> 16);
    EXPECT_EQ(Siege().FallenCount(0), 3);
    EXPECT_EQ(Siege().TownFallenCount(0), 0) << "the town has lost no one";
    // A fallen figure that leaves the view takes its mark with it.
    view.OnCreatureRemoved(swordsmen[0]->GetSlot());
    EXPECT_EQ(Siege().ShownCount(0), 19);
    EXPECT_EQ(Siege().FallenCount(0), 2);
}

TEST_F(SiegeViewTest, AViewBackAfterALongAbsenceBuildsThePictureAnewAndTeardownLeavesNothing) {
    Siege().UpdateView();
    const size_t figures = LiveFigures();
    ASSERT_GT(figures, 0u);
    state.world.tick += 300;
    Siege().UpdateView();
    EXPECT_EQ(Siege().GetViewClock(), state.world.tick);
    EXPECT_EQ(LiveFigures(), figures) << "the old picture went before the new one came";
    EXPECT_EQ(Siege().ShownCount(0), 20);

    Siege().TeardownView(true);
    EXPECT_EQ(LiveFigures(), 0u);
    EXPECT_FALSE(Siege().Field().IsValid());
    for (int k = 0; k < CSiegeView::kKinds; ++k) EXPECT_EQ(Siege().ShownCount(k), 0);
    EXPECT_EQ(view.GetGuardCount(0), 0);
    EXPECT_FALSE(Siege().HasRam());
}

// The view lets its siege go with the town and makes one for a town that
// has an army.
TEST_F(SiegeViewTest, TheTownViewMakesAndReleasesItsSiegeWithTheTown) {
    view.Update();
    ASSERT_NE(view.GetSiegeView(), nullptr);
    EXPECT_TRUE(view.GetSiegeView()->IsBuilt());
    EXPECT_GT(LiveFigures(), 0u);
    state.world.GetTownGuard(kSiegeTown)->army.reset();
    view.Update();
    EXPECT_EQ(view.GetSiegeView(), nullptr);
    EXPECT_EQ(LiveFigures(), view.GetGuardCount(0)) << "only the town's own soldiers stay";
}

// The army's camp cuts the first entry road that passes within four tiles
// of its attack tile (20, 31), measured as the army measures: a column
// counts twice a row. A road is followed along its legs, not only at its
// points; a road of one point is that point. (On the shots' siege, which
// picks tiles through the tile shape's picture as the game does.)
TEST_F(SiegeShotTest, TheArmyCutsTheFirstEntryRoadPassingWithinFourTilesOfItsAttackTile) {
    const auto pixel = [&](int32_t col, int32_t row) {
        const IsoTile tile{col, row};
        int32_t x = 0, y = 0;
        view.TileToPixel(&tile, &x, &y);
        return TownPoint{x, y};
    };
    // Across the map along a row: row 34 lies 3 rows from the attack tile,
    // row 37 six; a leg's points both lie far off.
    const std::vector<TownPoint> near = {pixel(2, 34), pixel(38, 34)};
    const std::vector<TownPoint> far = {pixel(2, 37), pixel(38, 37)};
    const std::vector<TownPoint> beside = {pixel(22, 31)}; // 2 columns off: 4
    const std::vector<TownPoint> wide = {pixel(23, 31)};   // 3 columns off: 6
    struct Case {
        const char* what;
        std::vector<std::vector<TownPoint>> roads;
        uint8_t blocked;
    };
    const Case cases[] = {
        {"a road crossing before the camp", {far, near, near}, 1},
        {"no road near", {far, wide, far}, CSiegeView::kNoBlockedPath},
        {"a road of one point beside it", {wide, far, beside}, 2},
        {"no roads", {}, CSiegeView::kNoBlockedPath},
    };
    for (const Case& c : cases) {
        PathLists paths;
        paths[1] = c.roads;
        // The leaving roads never count.
        paths[2] = {near, near, near};
        view.SetPaths(paths);
        EXPECT_EQ(Siege().GetBlockedPath(), c.blocked) << c.what;
    }
    // Without an attack tile the camp cuts nothing.
    PathLists paths;
    paths[1] = {near};
    view.SetPaths(paths);
    Army().assemblyX = -1;
    EXPECT_EQ(Siege().GetBlockedPath(), CSiegeView::kNoBlockedPath);
}

// Whatever the picture does, the game stays as it was: a siege shown or
// not ticks the same on every machine.
TEST_F(SiegeViewTest, ThePictureLeavesTheGameAsItWas) {
    const uint64_t before = test::HashState(state);
    Siege().UpdateView();
    for (SiegeTarget t : {SiegeTarget::kAssembly, SiegeTarget::kEntry, SiegeTarget::kPassage}) {
        Siege().OnTargetChanged(t, 0, true);
        Siege().OnArmyTicked();
        Siege().UpdateView();
    }
    for (SiegeFigure* c : Figures(8)) Siege().MarkCasualtyNear(c->x >> 16, c->y >> 16);
    Siege().OnGunLost();
    Siege().TeardownView(true);
    EXPECT_EQ(test::HashState(state), before);
}

TEST_F(SiegeViewTest, TileMarksCompareTheirByteAndNeedAnActiveArmy) {
    Siege().UpdateView();
    struct Case {
        uint8_t mark;
        bool atLevelTwo;
    } cases[] = {{0, false}, {1, false}, {2, true}, {3, true}, {4, true}, {0x81, true}};
    for (const Case& c : cases) {
        Siege().UnmarkTile(5, 90, 0xFF);
        Siege().MarkTile(5, 90, c.mark);
        EXPECT_EQ(Siege().IsTileMarked(5, 90, 2), c.atLevelTwo) << int(c.mark);
    }
    EXPECT_FALSE(Siege().IsTileMarked(-1, 90, 0));
    EXPECT_FALSE(Siege().IsTileMarked(kMapW, 90, 0));
    CFuerst::SetSoldiers(Army().attackers[0], 0);
    EXPECT_FALSE(Siege().IsTileMarked(5, 90, 1)) << "an army no longer active marks nothing";
}

// While the army storms, a soldier of its close ahead of a step stops it:
// within 500 pixels (|dx| + |dy|) and inside the cone of the step's
// direction. Without a storm nobody stops it.
TEST_F(SiegeViewTest, WhileTheArmyStormsItsSoldiersCloseAheadStopAStep) {
    Siege().UpdateView();
    ASSERT_GT(Siege().ShownCount(0), 0);
    // A figure inside the walls, where the open ground may be walked.
    const IsoTile home{20, 15};
    int32_t hx = 0, hy = 0;
    view.TileToPixel(&home, &hx, &hy);
    CCreature* walker = view.AddCreature(hx << 16, hy << 16, 0, 0, 0, 0, new SiegeFigure(0));
    ASSERT_NE(walker, nullptr);
    // Every soldier of the army far off; the first swordsman is moved about.
    for (int kind = 0; kind < 4; ++kind)
        for (size_t i = 0; i < Siege().ShownCount(kind); ++i)
            if (CCreature* c = Siege().ArmyFigure(kind, i)) {
                c->x = (hx + 2000) << 16;
                c->y = (hy + 2000) << 16;
            }
    CCreature& soldier = *Siege().ArmyFigure(0, 0);
    struct Case {
        uint8_t direction;
        int32_t dx, dy;
        bool blocks;
    } cases[] = {
        {64, 300, 0, true},     {64, -300, 0, false},   {64, 300, -150, true},  {64, 300, 150, true},
        {64, 400, -150, false}, {64, 400, 150, false},  {64, 100, 60, false},   {0, 0, -300, true},
        {0, 0, 300, false},     {0, 100, -300, true},   {0, 200, -300, false},  {32, 200, -200, true},
        {32, -200, -200, false}, {32, 250, -250, false}, {32, 100, -300, false}, {96, 200, 200, true},
        {96, 200, -200, false}, {128, 0, 300, true},    {128, 0, -300, false},  {160, -200, 200, true},
        {160, 200, 200, false}, {192, -300, 0, true},   {192, 300, 0, false},   {224, -200, -200, true},
        {224, -200, 200, false},
    };
    CMoveChecker check;
    check.Setup(0, false, false, false);
    for (const bool storm : {true, false}) {
        Army().holdingCountdown = storm ? 300 : 0;
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "storm " << storm << ", direction " << int(c.direction) << " at ("
                                            << c.dx << ", " << c.dy << ")");
            soldier.x = (hx + c.dx) << 16;
            soldier.y = (hy + c.dy) << 16;
            EXPECT_EQ(check.CanMove(*walker, c.direction, true, false), !(storm && c.blocks));
        }
    }
}

// The four road guards stand at the posts of the two roads the army did
// not come by: at the roads' map ends while it marches to its camp, further
// in over the ground before the walls after; one that leaves frees his
// post and the next picture fills it.
TEST_F(SiegeViewTest, TheRoadGuardsStandAtThePostsOfTheOtherTwoRoads) {
    // The second road crosses ground before the walls from its map end.
    IsoTile t{0, 70};
    std::vector<IsoTile> before;
    for (int i = 0; i < 8; ++i, view.StepTile(t, kDirUpRight)) {
        *view.CellAt(kLayerGround, t.col, t.row) = test::kBeforeWalls;
        before.push_back(t);
    }
    auto guardsAt = [&](int set) {
        for (int k = 0; k < CSiegeView::kRoadGuards; ++k) {
            const auto* g = dynamic_cast<const SiegeFigure*>(Siege().RoadGuard(k));
            ASSERT_NE(g, nullptr) << k;
            EXPECT_EQ(g->type, 8);
            EXPECT_EQ(g->param, kSiegeTown + 0x30000u + uint32_t(k) * 0x10000u) << "lane walker of lane " << k;
            const IsoTile at = TileOf(g);
            EXPECT_EQ((CSiegeView::MapTile{at.col, at.row}), Siege().RoadPost(set, k)) << "set " << set << ", guard " << k;
        }
    };
    // The camp passed: the second set.
    Siege().UpdateView();
    EXPECT_EQ(Siege().RoadPost(0, 0), (CSiegeView::MapTile{0, 70})) << "the second road's map end";
    EXPECT_EQ(Siege().RoadPost(0, 2), (CSiegeView::MapTile{39, 70})) << "the third road's map end";
    EXPECT_EQ(Siege().RoadPost(1, 0), (CSiegeView::MapTile{before[6].col, before[6].row}))
        << "in while the ground two steps ahead lies before the walls";
    EXPECT_EQ(Siege().RoadPost(1, 2), Siege().RoadPost(0, 2)) << "no such ground on the third road";
    guardsAt(1);
    const uint16_t gone = Siege().RoadGuard(1)->GetSlot();
    view.OnCreatureRemoved(gone);
    EXPECT_EQ(Siege().RoadGuard(1), nullptr);

    // Marching in, the guards stand at the roads' ends.
    Army().approachCountdown = 2000;
    Army().departureMark = 1000;
    Siege().TeardownView(true);
    Siege().UpdateView();
    guardsAt(0);
}

// The town's shooters not yet shown stand on the wall, half from each post,
// the first three tiles from a post kept clear; a side without a wall gets
// none. Then a shooter a frame comes up at each post until the town's
// count shows.
TEST_F(SiegeViewTest, TheTownsShootersTakeTheWallFromItsPostsAndMoreComeUpThere) {
    CTown& town = *state.world.GetTown(kSiegeTown);
    Army().wallPostX = {24, 16};
    Army().wallPostY = {20, 24};
    const std::array<IsoTile, 2> posts = {IsoTile{24, 20}, IsoTile{16, 24}};
    const std::array<uint8_t, 2> away = {kDirUpRight, kDirDownLeft};
    // The tiles a side's walk reaches, step by step.
    auto along = [&](int side, int steps) {
        std::vector<IsoTile> tiles;
        IsoTile t = posts[size_t(side)];
        for (int i = 0; i < steps; ++i) {
            view.StepTile(t, away[size_t(side)]);
            tiles.push_back(t);
        }
        return tiles;
    };
    // The town's shooters on the wall (the army's archers stand outside).
    auto shooters = [&] {
        std::set<std::pair<int32_t, int32_t>> at;
        for (int type : {9, 10, 11})
            for (SiegeFigure* c : Figures(type))
                if (c->param == kSiegeTown + 0x10080u) at.insert({TileOf(c).col, TileOf(c).row});
        return at;
    };
    struct Case {
        const char* what;
        bool wallB;
        std::array<uint8_t, 4> guards;
        std::vector<std::pair<int, int>> placed; // side, step
    } cases[] = {
        {"both walls", true, {6, 4, 2, 0}, {{0, 4}, {0, 5}, {0, 6}, {1, 4}, {1, 5}, {1, 6}}},
        // Two on the wall of A, none on B; the frame brings one to each post.
        {"no wall at B", false, {6, 4, 0, 0}, {{0, 4}, {0, 5}, {0, 0}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int side = 0; side < 2; ++side)
            for (const IsoTile& w : along(side, 12))
                *view.CellAt(kLayerObjects, w.col, w.row) = side == 0 || c.wallB ? test::kWallWalk : 0;
        town.guards = c.guards;
        Siege().TeardownView(true);
        Siege().UpdateView();
        std::set<std::pair<int32_t, int32_t>> expected;
        for (const auto& [side, step] : c.placed) {
            const IsoTile t = step ? along(side, step).back() : posts[size_t(side)];
            expected.insert({t.col, t.row});
        }
        EXPECT_EQ(shooters(), expected);
        EXPECT_EQ(view.GetGuardCount(1), c.guards[1]);
        EXPECT_EQ(view.GetGuardCount(2), c.guards[2]);
        Siege().UpdateView();
        EXPECT_EQ(shooters().size(), expected.size()) << "none more once the town's count shows";
    }
}

// A taken town, past the half of the army's stay: its soldiers come out at
// the gathering tile beyond the town's wall, one a second, swordsmen first,
// while the picture shows fewer than the army has; none while the tile is
// taken.
TEST_F(SiegeViewTest, SoldiersComeOutAtTheGatheringTileOneASecond) {
    // The kit's gathering route leads down to the right out of the town
    // through its fence of wall.
    const TownPoint t = test::kExitTile;
    Army().holdingCountdown = 1000;
    Siege().UpdateView();
    ASSERT_EQ(Siege().GatheringTile(), (CSiegeView::MapTile{t.col, t.row}));
    ASSERT_EQ(Siege().ShownCount(0), 20);
    CFuerst::SetSoldiers(Army().attackers[0], 22);
    CFuerst::SetSoldiers(Army().attackers[1], 6);
    auto at = [&](uint32_t ms) {
        g_FrameClock.gameClock = ms;
        Siege().OnArmyTicked();
        return std::make_pair(Siege().ShownCount(0), Siege().ShownCount(1));
    };
    using Shown = std::pair<uint16_t, uint16_t>;
    EXPECT_EQ(at(5000), (Shown{21, 5}));
    EXPECT_EQ(at(5500), (Shown{21, 5})) << "one a second";
    EXPECT_EQ(at(6000), (Shown{22, 5}));
    EXPECT_EQ(at(7000), (Shown{22, 6})) << "then the shooters";
    EXPECT_EQ(at(8000), (Shown{22, 6})) << "all shown";
    const SiegeFigure* last = dynamic_cast<const SiegeFigure*>(Siege().ArmyFigure(1, 5));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ((CSiegeView::MapTile{TileOf(last).col, TileOf(last).row}), Siege().GatheringTile());
    EXPECT_EQ(last->param, kSiegeTown);
    EXPECT_EQ(dynamic_cast<const SiegeFigure*>(Siege().ArmyFigure(0, 21))->param, kSiegeTown + 0x20000u);
    CFuerst::SetSoldiers(Army().attackers[0], 23);
    Siege().MarkTile(t.col, t.row, 2);
    EXPECT_EQ(at(9000), (Shown{22, 6})) << "the tile is taken";
    // Before the half nobody leaves.
    Siege().UnmarkTile(t.col, t.row, 0xFF);
    Army().holdingCountdown = 2000;
    EXPECT_EQ(at(10000), (Shown{22, 6}));
    // While the town is plundered only the road guards stand, no soldier.
    Army().holdingCountdown = 1280 + 100;
    Siege().TeardownView(true);
    Siege().UpdateView();
    EXPECT_EQ(Siege().ShownCount(0) + Siege().ShownCount(1), 0);
    EXPECT_NE(Siege().RoadGuard(0), nullptr);
}

TEST(SiegeGunsTest, TheGunsAimInTwelveDirectionsAndReachEightHundredFortyPixels) {
    struct Aim {
        int32_t dx, dy;
        uint8_t dir;
    } aims[] = {{10, -50, 16},  {-10, -50, 240}, {10, 50, 112},  {-10, 50, 144}, {80, -10, 48},  {-80, -10, 208},
                {80, 10, 80},   {-80, 10, 176},  {30, -30, 32},  {-30, -30, 224}, {30, 30, 96},  {-30, 30, 160},
                {0, -40, 240},  {40, 0, 48},     {0, 0, 224}};
    for (const Aim& a : aims) EXPECT_EQ(CSiegeView::ShotDirection(a.dx, a.dy), a.dir) << a.dx << "," << a.dy;
    struct Reach {
        int32_t dx, dy;
        bool in;
    } reaches[] = {{840, 0, true}, {841, 0, false}, {0, 543, true}, {0, 545, false}, {0, -544, true}, {590, 385, true}, {594, 385, false}};
    for (const Reach& r : reaches) EXPECT_EQ(CSiegeView::InReach(r.dx, r.dy), r.in) << r.dx << "," << r.dy;
}

TEST(SiegeGunsTest, TheLeadFigureIsMeasuredFromTheAssemblyTile) {
    const int32_t x = 12, y = 43;
    EXPECT_EQ(CSiegeView::LeadDistance(10, 40, &x, &y), 5);
    EXPECT_EQ(CSiegeView::LeadDistance(10, 40, nullptr, nullptr), 0xFFFF);
}


// Each shot is aimed at an attacker's tile: a stone splashes into water and
// shallows and strikes the ground at its end height; an arrow lands quietly
// even in water; every shot on the map tells the army where it hit, and a
// fallen attacker is marked; a target off the map tells nothing.
TEST_F(SiegeShotTest, AShotLandsBySplashOrStrikeAndTellsTheArmyWhereItHit) {
    Siege().UpdateView();
    CFuerst::SetSoldiers(Army().attackers[0], 10);
    std::vector<SiegeFigure*> swordsmen;
    for (SiegeFigure* c : Figures(8))
        if (c->param == kSiegeTown) swordsmen.push_back(c);
    ASSERT_GE(swordsmen.size(), 5u);
    constexpr uint32_t kNone = 0xFFFFFFFF;
    struct Case {
        uint8_t key;
        uint16_t ground;
        bool offMap;
        uint32_t oneShot;
        int fallen;
    } cases[] = {{CSchuss::kStone, kWater, false, CSchuss::kSplashAnim, 1},
                 {CSchuss::kStone, kShallows, false, CSchuss::kSplashAnim, 1},
                 {CSchuss::kStone, kOpenGround, false, 8 * 65536 + CSchuss::kStrikeAnim, 1},
                 {CSchuss::kArrow, kWater, false, kNone, 1},
                 {CSchuss::kStone, kOpenGround, true, kNone, 0}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const SiegeFigure* target = swordsmen[i];
        IsoTile t{};
        ASSERT_TRUE(view.PixelToTile(target->x >> 16, target->y >> 16, &t));
        *view.CellAt(kLayerGround, t.col, t.row) = c.ground;
        const auto col = uint8_t(c.offMap ? kMapW + 4 : t.col);
        const size_t oneShotsBefore = Figures(18).size();
        const uint16_t fallenBefore = Siege().FallenCount(0);
        ASSERT_TRUE(view.AddCreature(((target->x >> 16) + 70) << 16, ((target->y >> 16) - 40) << 16, CSchuss::kTypeCode,
                                     CSchuss::Target(col, uint8_t(t.row), 30, 8), c.key, 0, nullptr));
        FlyAll();
        ASSERT_TRUE(Shots().empty()) << i;
        EXPECT_EQ(Siege().FallenCount(0), fallenBefore + c.fallen) << i;
        const std::vector<SiegeFigure*> oneShots = Figures(18);
        if (c.oneShot == kNone) {
            EXPECT_EQ(oneShots.size(), oneShotsBefore) << i;
            continue;
        }
        ASSERT_EQ(oneShots.size(), oneShotsBefore + 1) << i;
        const SiegeFigure* landed = oneShots.back();
        EXPECT_EQ(landed->param, c.oneShot) << i;
        EXPECT_EQ(landed->facing, 32u) << i;
    }
}

// The gate guns fire real stones at the army: one lands among the
// attackers and strikes there.
TEST_F(SiegeShotTest, AGateGunsStoneFliesToItsTargetAndStrikes) {
    AddGateGun();
    CSiegeView& s = Siege();
    s.UpdateView();
    std::vector<SiegeFigure*> swordsmen;
    for (SiegeFigure* c : Figures(8))
        if (c->param == kSiegeTown) swordsmen.push_back(c);
    ASSERT_FALSE(swordsmen.empty());
    const size_t oneShotsBefore = Figures(18).size();
    s.FireTowerShot(0, swordsmen[0]->x >> 16, swordsmen[0]->y >> 16);
    const std::vector<CSchuss*> shots = Shots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(CSchuss::Records()[shots[0]->GetVariant()].key, CSchuss::kStone);
    FlyAll();
    EXPECT_TRUE(Shots().empty());
    EXPECT_GT(Figures(18).size(), oneShotsBefore + 1) << "the muzzle flash and the stone's strike";
}

// A gate gun that fired waits five seconds of game clock; finding nobody in
// reach it looks again half a second later.
TEST_F(SiegeShotTest, AGateGunWaitsFiveSecondsAfterAShotAndHalfASecondWithoutATarget) {
    AddGateGun();
    CSiegeView& s = Siege();
    s.UpdateView();
    ASSERT_FALSE(Figures(8).empty());
    g_FrameClock.gameClock += 1000;
    const uint32_t first = g_FrameClock.gameClock;
    auto tick = [&](uint32_t at) {
        g_FrameClock.gameClock = at;
        const size_t before = Shots().size();
        s.OnArmyTicked();
        return Shots().size() - before;
    };
    EXPECT_EQ(tick(first), 1u);
    EXPECT_EQ(s.NextShotTime(0), first + 5000);
    EXPECT_EQ(tick(first + 4999), 0u);
    EXPECT_EQ(tick(first + 5000), 1u);
    EXPECT_EQ(s.NextShotTime(0), first + 10000);
    // Every attacker far out of reach.
    for (SiegeFigure* c : Figures(8)) c->x = c->y = 9000 << 16;
    for (SiegeFigure* c : Figures(9)) c->x = c->y = 9000 << 16;
    EXPECT_EQ(tick(first + 10000), 0u);
    EXPECT_EQ(s.NextShotTime(0), first + 10500);
    EXPECT_EQ(tick(first + 10499), 0u);
    EXPECT_EQ(s.NextShotTime(0), first + 10500);
}

// One gate leaf for each of the three wall pieces the army may break, none
// for an open breach: beside the piece by its kind, turned by the side of
// the walls it stands on, the breach piece's marked, and all of them closed
// once the approach is nearly over.
TEST_F(SiegeViewTest, EachCandidateWallPieceHasAGateLeafWithTheBreachAndApproachBits) {
    CTown& town = *state.world.GetTown(kSiegeTown);
    struct Piece {
        uint8_t kind;
        int32_t x, y;    // the piece's tile
        int32_t gx, gy;  // its leaf's tile
        uint8_t facing;
    };
    // Outside the walls (rows from 30 on) and inside.
    const Piece pieces[3] = {{52, 10, 31, 11, 29, 96}, {56, 20, 31, 19, 29, 160}, {55, 30, 20, 31, 18, 224}};
    for (size_t i = 0; i < 3; ++i) {
        CTownBuilding b;
        b.row = uint8_t(pieces[i].x);
        b.col = uint8_t(pieces[i].y);
        b.kind = pieces[i].kind;
        b.owner = 0xFF;
        b.workLeft = 0;
        town.buildings.push_back(b);
        Army().wallCursors[i] = uint32_t(town.Capacity() - 1);
    }
    Army().breachIndex = 1;
    struct Case {
        bool breachOpen;
        uint16_t approach;
        std::array<bool, 3> shown;
        uint32_t approachBits;
    };
    const Case cases[] = {
        {false, 0, {true, true, true}, 0xFF0000},
        {false, 600, {true, true, true}, 0},
        {true, 0, {true, false, true}, 0xFF0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.breachOpen << " " << c.approach);
        Army().breachOpen = c.breachOpen;
        Army().approachCountdown = c.approach;
        Siege().TeardownView(true);
        Siege().UpdateView();
        std::vector<SiegeFigure*> leaves = Figures(25);
        EXPECT_EQ(Siege().GateSpriteCount(), leaves.size());
        for (size_t i = 0; i < 3; ++i) {
            const TownPoint at = Pixel({pieces[i].gx, pieces[i].gy});
            auto it = std::find_if(leaves.begin(), leaves.end(), [&](SiegeFigure* f) {
                return (f->x >> 16) == at.col && (f->y >> 16) == at.row;
            });
            ASSERT_EQ(it != leaves.end(), c.shown[i]) << "piece " << i;
            if (it == leaves.end()) continue;
            EXPECT_EQ((*it)->facing, pieces[i].facing) << "piece " << i;
            EXPECT_EQ((*it)->param, kSiegeTown + (i == 1 ? 0xFF00u : 0u) + c.approachBits) << "piece " << i;
            leaves.erase(it);
        }
        EXPECT_TRUE(leaves.empty());
    }
}

// With room before the walls for only a few, the army shows as many as
// stand there and its search for room ends (at ring 100 at the latest).
TEST_F(SiegeViewTest, WithRoomForAFewTheArmyShowsAFewAndItsSearchEnds) {
    for (int32_t y = kWallRow; y < kMapH; ++y)
        for (int32_t x = 0; x < kMapW; ++x)
            if (std::abs(x - 20) > 1 || std::abs(y - 32) > 1) *view.CellAt(kLayerGround, x, y) = kWater;
    Siege().UpdateView();
    ASSERT_TRUE(Siege().IsBuilt());
    const size_t shown = Siege().ShownCount(0) + Siege().ShownCount(1);
    EXPECT_GT(shown, 0u);
    EXPECT_LE(shown, 9u);
}

// A map without roads, gathering route or camp spots: the picture is built
// all the same, without a camp, an entry or a gathering tile, the army at
// its attack tile.
TEST_F(SiegeViewTest, AMapWithoutRoadsRouteOrCampSpotsBuildsThePictureWithoutThem) {
    view.SetPaths(PathLists{});
    view.SetSpawnPoints(SpawnLists{});
    CSiegeView& s = Siege();
    s.UpdateView();
    ASSERT_TRUE(s.IsBuilt());
    EXPECT_EQ(s.ShownCount(0), 20);
    EXPECT_EQ(s.ShownCount(1), 5);
    EXPECT_EQ(s.TentCount(), 0u);
    EXPECT_TRUE(s.CampSpots().empty());
    EXPECT_EQ(s.EntryTile(), CSiegeView::MapTile{});
    EXPECT_EQ(s.GatheringTile(), CSiegeView::MapTile{});
    EXPECT_EQ(s.GetBlockedPath(), CSiegeView::kNoBlockedPath);
}

} // namespace
} // namespace velmora
