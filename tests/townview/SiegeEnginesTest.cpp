// The siege's engines and gate leaves on open ground of a real view, with
// the town's army and the view's own siege picture: the engine roads, the
// march caught up, soldiers in the way, the ram at the gate, smoke, fire
// and wreckage, the trebuchet's throw and the gate's sequences.
#include "creatures/SiegeEngines.h"
#include "creatures/TownGate.h"
#include "creatures/SingleAnim.h"

#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "kit/DataFolder.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "townview/CreatureKit.h"
#include "townview/SiegePictureKit.h"
#include "townview/SiegeView.h"
#include "world/TownMapFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velmora {
namespace {

using test::StandInFigure;

class SiegeEnginesTest : public test::GroundFiguresTest {
protected:
    // Slot of the wall object in the view's object table. A test puts a wall on a tile by writing
    // this index into that tile's cell of the object layer.
    static constexpr uint16_t kWallIndex = 5;
    void SetUp() override {
        GroundFiguresTest::SetUp();
        Fill(kOpenLandGround);
        auto* wall = new test::TestObject(nullptr, CRammbock::kWallObject);
        ASSERT_TRUE(view.GetObjects().Put(wall, kWallIndex));
        // Everything the engines make is a stand-in; the engines and the
        // gate are the real classes.
        SetCreatureMaker(CBlide::kTypeCode, [] { return static_cast<CCreature*>(new CBlide); });
        SetCreatureMaker(CRammbock::kTypeCode, [] { return static_cast<CCreature*>(new CRammbock); });
        SetCreatureMaker(CStadttorCr::kTypeCode, [] { return static_cast<CCreature*>(new CStadttorCr); });
        textures.available.push_back("engine.tga");
        textures.available.push_back("gate.tga");
        LoadClass<CBlide>(test::EngineFile(21));
        LoadClass<CRammbock>(test::EngineFile(22));
        LoadClass<CStadttorCr>(test::GateFile());

        // An army before the town, its attack tile at the top of the map.
        CTownGuard& guard = *Game().world.GetTownGuard(0);
        guard.army.emplace();
        CFuerst& a = *guard.army;
        a.town = 0;
        CFuerst::SetSoldiers(a.attackers[0], 1);
        a.attackers[army::kEngines] = 0x1FFFF;
        a.assemblyX = 10;
        a.assemblyY = 2;
        a.innerX = 10;
        a.innerY = 1;
        a.wallCursors.fill(Game().world.GetTown(0)->Capacity());
        // With countdown and length equal, no tick of the march has passed, so an engine made
        // right after set-up owes no time. Setting the countdown to 80 later means 100 - 80 = 20
        // ticks have run.
        a.approachLength = a.approachCountdown = 100;
        ASSERT_TRUE(a.IsActive());
        // The road must be in the view before the update below builds the siege picture. The 24
        // tiles, taken two at a time, give 12 waypoints, so the last one has index 11 and lies 22
        // steps up and to the left of the start.
        SetRoad(kRoadStart, kDirUpLeft, 24);
        view.Update();
        ASSERT_TRUE(view.GetSiegeView() && view.GetSiegeView()->IsBuilt());
    }
    void TearDown() override {
        // The order matters. The view drops its figures first, while their class data still
        // exists. Then each class is released through a prototype that its maker builds, so the
        // maker may be cleared only after that.
        view.Reset();
        for (int type : {CBlide::kTypeCode, CRammbock::kTypeCode, CStadttorCr::kTypeCode}) {
            if (std::unique_ptr<CCreature> c{CreateCreature(type)}) c->ReleaseClassData();
            SetCreatureMaker(type, nullptr);
        }
        GroundFiguresTest::TearDown();
    }
    // Adds one variant to the class's own list, which outlives the temporary reader, so figures
    // made later find it. A second call appends to the list, and a test that wants other values
    // therefore releases the class data first. A failed assertion here leaves only this helper,
    // and the calling test runs on with the failure recorded.
    template <class T> void LoadClass(const datagen::LcrFile& file) {
        T reader;
        CCreatureVarsList& list = *reader.GetVariantList();
        ASSERT_TRUE(list.Add().Load(datagen::WriteLcr(file), "engine.lcr", 0, reader, textures.Source()));
    }
    // Needs the army that SetUp puts in place; the optional is dereferenced without a check.
    CFuerst& Army() { return *Game().world.GetTownGuard(0)->army; }
    CSiegeView& Siege() { return *view.GetSiegeView(); }
    std::pair<int32_t, int32_t> Pixel(IsoTile t) {
        int32_t x = 0, y = 0;
        view.TileToPixel(&t, &x, &y);
        return {x, y};
    }
    // Engine road 0: a waypoint on every second tile from `from` going
    // `dir`, its two edges either side of the waypoints.
    void SetRoad(IsoTile from, uint8_t dir, int tiles) {
        road.clear();
        for (int i = 0; i < tiles; i += 2) {
            road.push_back(from);
            from = Toward(Toward(from, dir), dir);
        }
        PathLists paths;
        // The second edge is built back to front, because the waypoints pair the first point of
        // one edge with the last point of the other. The middle of x - 8 and x + 8 is x, and the
        // 11 taken from y here is added back by the waypoint, so each waypoint falls exactly on
        // its tile's pixel.
        std::vector<TownPoint> first, second;
        for (const IsoTile& t : road) {
            const auto [x, y] = Pixel(t);
            first.push_back({x - 8, y - 11});
            second.insert(second.begin(), TownPoint{x + 8, y - 11});
        }
        paths[1] = {first};
        paths[2] = {second};
        view.SetPaths(paths);
    }
    // The position of 0, 0 is no real place: the tests read the engine's position straight after
    // this call and find it on its road. The result is null if no figure was made or if it is not
    // a T, so callers assert it.
    template <class T = CSiegeEngine> T* Engine(int type) {
        return dynamic_cast<T*>(view.AddCreature(0, 0, type, 0, 32, 0, nullptr));
    }
    IsoTile TileOf(const CCreature* c) {
        IsoTile t{};
        view.PixelToTile(c->WholeX(), c->WholeY(), &t);
        return t;
    }
    std::vector<StandInFigure*> Made(uint8_t code, uint32_t param) {
        std::vector<StandInFigure*> out;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* c = dynamic_cast<StandInFigure*>(view.GetCreatures().GetAt(uint16_t(i)));
                c && c->code == code && c->second == param)
                out.push_back(c);
        return out;
    }
    // Time goes by in whole steps, so a span that is not a multiple of the step is rounded up: 120
    // ms in steps of 50 runs three steps, or 150 ms.
    void Run(uint32_t ms, uint32_t step = 50) {
        for (uint32_t t = 0; t < ms; t += step) Step(step);
    }

    static constexpr IsoTile kRoadStart{16, 38};
    test::StandInClasses standIns;
    std::vector<IsoTile> road;
};

TEST_F(SiegeEnginesTest, WaypointsAreTheMiddlesOfTheRoadsEdgesAndADamagedRoadTakesNoEngine) {
    struct Case {
        std::vector<TownPoint> first, second;
        std::vector<CSiegeEngine::Point> waypoints;
    };
    // In the first case (0, 0) pairs with (10, 6), the last point of the other edge. The middle is
    // (5, 3), and 11 more in y gives (5, 14). Likewise (20, 10) and (60, 40) give (40, 25) and so
    // (40, 36). Edges with different numbers of points, three against two, give no waypoints at
    // all.
    const Case cases[] = {
        {{{0, 0}, {20, 10}, {40, 30}}, {{100, 50}, {60, 40}, {10, 6}}, {{5, 14}, {40, 36}, {70, 51}}},
        {{{0, 0}, {20, 10}, {40, 30}}, {{100, 50}, {60, 40}}, {}},
        {{}, {}, {}},
    };
    for (const Case& c : cases) {
        PathLists paths;
        paths[1] = {c.first};
        paths[2] = {c.second};
        view.SetPaths(paths);
        EXPECT_EQ(CSiegeEngine::Waypoints(view, 0), c.waypoints);
        EXPECT_TRUE(CSiegeEngine::Waypoints(view, 1).empty()) << "no second road";
    }
    // An engine sent down the damaged road goes at once and marks nothing.
    PathLists damaged;
    damaged[1] = {cases[1].first};
    damaged[2] = {cases[1].second};
    view.SetPaths(damaged);
    // The engine is still created on a road without waypoints and disappears in its first update.
    // Its slot is noted beforehand because the pointer is dead after that step.
    CSiegeEngine* ram = Engine(CRammbock::kTypeCode);
    ASSERT_TRUE(ram);
    const uint16_t slot = ram->GetSlot();
    Step(50);
    EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr);
    for (int32_t row = 0; row < 40; ++row)
        for (int32_t col = 0; col < 20; ++col) ASSERT_EQ(Siege().TileMarks(col, row), 0) << col << "," << row;
}

TEST_F(SiegeEnginesTest, AnEngineMadeLateInTheMarchCatchesUpInOneUpdateFacingItsRoad) {
    // Twenty ticks of the march have run: the siege's engine clock.
    Army().approachCountdown = 80;
    // SetUp already built the siege picture with no march behind it. Tearing it down and updating
    // builds it again from the changed countdown, which sets the engine clock to 20 ticks.
    view.GetSiegeView()->TeardownView(true);
    view.Update();
    ASSERT_EQ(Siege().GetEngineClock(), 20u * view.GetMillisecondsPerTick());
    CSiegeEngine* ram = Engine(CRammbock::kTypeCode);
    ASSERT_TRUE(ram);
    EXPECT_EQ(ram->GetCatchUp(), Siege().GetEngineClock());
    const int32_t x0 = ram->WholeX();
    Step(1);
    EXPECT_EQ(ram->GetCatchUp(), 0u);
    EXPECT_EQ(ram->direction, kDirUpLeft) << "facing its road at once";
    // Rolled about as far as the whole march (horizontal speed of 2000).
    const int32_t expected = int32_t(int64_t(2001) * (2000 * 2896 / 625) >> 16);
    // The factor is 2000 * 2896 / 625 = 9267 in whole numbers, and 2001 * 9267 shifted right by 16
    // bits is 282 pixels. The 2001 covers 2000 ms of march and the step of 1 ms, so the figure
    // holds while a tick lasts 100 ms. Up and to the left x falls, hence the old position minus
    // the new one.
    EXPECT_NEAR(x0 - ram->WholeX(), expected, 20);
    EXPECT_GT(ram->GetWaypoint(), 4);
    // Its footprint is marked where it stands now.
    const IsoTile t = TileOf(ram);
    EXPECT_EQ(Siege().TileMarks(t.col, t.row) & CSiegeEngine::kRamMark, CSiegeEngine::kRamMark);
}

// A trebuchet that finds no working place before its road ends owes the
// rest of the march to nobody: the update ends, the march is dropped.
TEST_F(SiegeEnginesTest, ATrebuchetAtItsRoadsEndDropsTheMarchItStillOwes) {
    Army().assemblyX = 19;
    Army().assemblyY = 0;
    auto* treb = Engine<CBlide>(CBlide::kTypeCode);
    ASSERT_TRUE(treb);
    // Far more time than the road needs. The update has to stop at the last waypoint and clear the
    // debt, since rolling on until the time is used up would have nowhere to go.
    treb->SetCatchUp(600000);
    Step(10);
    EXPECT_EQ(treb->GetCatchUp(), 0u);
    EXPECT_EQ(treb->GetWaypoint(), road.size() - 1);
    EXPECT_EQ(treb->GetState(), CBlide::kRollingIn);
    EXPECT_FALSE(treb->HasWorkPlace());
}

// Rolling in, a trebuchet keeps 15 from the attack tile: with no place to
// work anywhere (grass, not engine ground) it stops short of the road's end.
TEST_F(SiegeEnginesTest, ATrebuchetRollsNoNearerThanFifteenToTheAttackTile) {
    Fill(kGrassGround);
    // The attack tile is put on the road's last waypoint, so the distance shrinks as the engine
    // rolls and the limit of 15 is reached before the road ends.
    Army().assemblyX = int16_t(road.back().col);
    Army().assemblyY = int16_t(road.back().row);
    auto* treb = Engine<CBlide>(CBlide::kTypeCode);
    ASSERT_TRUE(treb);
    treb->SetCatchUp(600000);
    Step(10);
    // The long catch-up is over after one step. These further 3000 ms show that the engine stays
    // at its limit in ordinary frames too, not just during the catch-up.
    Run(3000);
    const int32_t distance = Siege().DistanceTo(treb->GetFootCol(), treb->GetFootRow());
    EXPECT_GE(distance, CBlide::kNearestToAttack);
    EXPECT_LT(distance, CBlide::kNearestToAttack + 3) << "it came up to the limit";
    EXPECT_LT(treb->GetWaypoint(), road.size() - 1);
    EXPECT_FALSE(treb->HasWorkPlace());
}

// The working place fits only where its ground is the engines' open ground
// (type 40), nothing stands but the low objects of types 48 and 49, and no
// soldier marks a tile.
TEST_F(SiegeEnginesTest, ATrebuchetsWorkingPlaceFitsOnlyOnOpenEngineGround) {
    for (const auto& [index, type] : {std::pair{uint16_t(6), 48}, std::pair{uint16_t(7), 49}})
        ASSERT_TRUE(view.GetObjects().Put(new test::TestObject(nullptr, uint8_t(type)), index));
    auto* treb = Engine<CBlide>(CBlide::kTypeCode);
    ASSERT_TRUE(treb);
    const IsoTile at{8, 20};
    // Adding 128 to a direction is half a turn, and the cast wraps the sum back into a byte. The
    // last two cases use this tile to show that a wall or grass behind the engine does not spoil
    // the place, so the tile is outside the area it checks.
    const IsoTile behind = Toward(at, uint8_t(kDirUpLeft + 128));
    enum Spoil { kNothing, kSoldier, kObject, kGrass };
    struct Case {
        Spoil spoil;
        uint16_t object;
        IsoTile where;
        bool fits;
    };
    const Case cases[] = {
        {kNothing, 0, at, true},           {kSoldier, 0, at, false},       {kObject, 6, at, true},
        {kObject, 7, at, true},            {kObject, kWallIndex, at, false}, {kGrass, 0, at, false},
        {kObject, kWallIndex, behind, true}, {kGrass, 0, behind, true},
    };
    for (const Case& c : cases) {
        Fill(kOpenLandGround);
        for (int32_t row = 0; row < kRows; ++row)
            for (int32_t col = 0; col < kCols; ++col) *view.CellAt(kLayerObjects, col, row) = 0;
        // Ground and objects are reset over the whole map, but the soldier mark only on this
        // case's tile. That is enough because the case after the soldier's uses the same tile. A
        // new soldier case on another tile would need its own mark cleared before the next case.
        Siege().UnmarkTile(c.where.col, c.where.row, CSiegeEngine::kSoldierMark);
        switch (c.spoil) {
        case kNothing: break;
        case kSoldier: Siege().MarkTile(c.where.col, c.where.row, CSiegeEngine::kSoldierMark); break;
        case kObject: *view.CellAt(kLayerObjects, c.where.col, c.where.row) = c.object; break;
        case kGrass: Lay(c.where, kGrassGround, false); break;
        }
        EXPECT_EQ(treb->WorkPlaceFits(at, kDirUpLeft), c.fits) << int(c.spoil) << " " << c.object << " at "
                                                                << c.where.col << "," << c.where.row;
    }
    EXPECT_FALSE(treb->WorkPlaceFits({kCols - 1, 2}, kDirUpLeft)) << "off the map";
}

TEST_F(SiegeEnginesTest, AnEngineWithoutSpeedStandsAndOwesNothing) {
    CRammbock reader;
    // The variant loaded by SetUp has to go first, or the one with speed 0 would merely be added
    // behind it.
    reader.ReleaseClassData();
    LoadClass<CRammbock>(test::EngineFile(22, 0));
    CSiegeEngine* ram = Engine(CRammbock::kTypeCode);
    ASSERT_TRUE(ram);
    ram->SetCatchUp(5000);
    // The debt is already gone before any step is run: an engine that cannot move could not work
    // it off.
    EXPECT_EQ(ram->GetCatchUp(), 0u);
    EXPECT_EQ(ram->GetStepDuration(), 0u);
    // The raw coordinates are compared instead of whole pixels, so a movement of less than a pixel
    // would show as well.
    const int32_t x0 = ram->x, y0 = ram->y;
    Run(2000);
    EXPECT_EQ(ram->x, x0);
    EXPECT_EQ(ram->y, y0);
}

TEST_F(SiegeEnginesTest, SoldiersOnTheRoadStopAnEngineBeforeThem) {
    // Soldiers stand on the road's fourth waypoint.
    const IsoTile held = road[3];
    Siege().MarkTile(held.col, held.row, CSiegeEngine::kSoldierMark);
    CSiegeEngine* ram = Engine(CRammbock::kTypeCode);
    ASSERT_TRUE(ram);
    // The footprint is four tiles: the foot tile, the one up and to the left of it, the one to the
    // right of that, and the one up and to the left again. A mark on one of them means that the
    // engine stands on soldiers.
    auto onSoldiers = [&] {
        const IsoTile t{ram->GetFootCol(), ram->GetFootRow()};
        const IsoTile a = Toward(t, kDirUpLeft), b = Toward(a, kDirRight), d = Toward(b, kDirUpLeft);
        for (const IsoTile& f : {t, a, b, d})
            if (Siege().TileMarks(f.col, f.row) & CSiegeEngine::kSoldierMark) return true;
        return false;
    };
    int32_t lastY = ram->WholeY();
    for (int i = 0; i < 200; ++i) {
        Step(50);
        // Checked after each step, because an engine that rolled through the soldiers and out the
        // other side would look fine at the end.
        ASSERT_FALSE(onSoldiers()) << "after " << i * 50 << " ms";
        lastY = ram->WholeY();
    }
    const auto [hx, hy] = Pixel(held);
    // The road climbs the screen, so y falls along it. A y greater than that of the held tile
    // means the engine is still in front of it, and a y below that of the second waypoint means it
    // has rolled some way.
    EXPECT_GT(lastY, hy) << "it stopped before them";
    EXPECT_LT(lastY, Pixel(road[1]).second) << "after rolling up to them";
    // Its own marks cover its footprint.
    const IsoTile foot{ram->GetFootCol(), ram->GetFootRow()};
    EXPECT_TRUE(Siege().TileMarks(foot.col, foot.row) & CSiegeEngine::kRamMark);
    // The soldiers go: it rolls on past.
    Siege().UnmarkTile(held.col, held.row, CSiegeEngine::kSoldierMark);
    Run(3000);
    EXPECT_LT(ram->WholeY(), hy);
}

TEST_F(SiegeEnginesTest, ARamStrikesOnlyAGateNearTheAttackTileAndTurnsBackWhenTheBreachIsOpen) {
    struct Case {
        int32_t assemblyRow;
        bool breachOpen;
        uint8_t sequence, state;
    };
    // The wall stands two tiles past the road's last waypoint.
    const Case cases[] = {
        {int32_t(road.back().row) - 4, false, CSiegeEngine::kWorking, CRammbock::kRollingIn},
        {int32_t(road.back().row) - 4, true, CSiegeEngine::kRolling, CRammbock::kRollingOut},
        {int32_t(road.back().row) - 30, false, CSiegeEngine::kRolling, CRammbock::kRollingIn},
    };
    const IsoTile wall = Toward(Toward(road.back(), kDirUpLeft), kDirUpLeft);
    *view.CellAt(kLayerObjects, wall.col, wall.row) = kWallIndex;
    // With the road's end in row 16, the first two cases put the attack tile in row 12, four rows
    // away. The third asks for row -14, which is clamped to 0 and is still too far off for the ram
    // to strike.
    for (const Case& c : cases) {
        Army().assemblyY = int16_t(std::max(c.assemblyRow, 0));
        Army().assemblyX = int16_t(road.back().col);
        Army().breachOpen = 0;
        CSiegeEngine* ram = Engine(CRammbock::kTypeCode);
        ASSERT_TRUE(ram);
        ram->SetCatchUp(60000);
        Step(10);
        // The breach is opened only after the catch-up has brought the ram in. It is shut again at
        // the start of each case, so every ram begins by rolling towards the gate.
        Army().breachOpen = c.breachOpen;
        Run(1500);
        EXPECT_EQ(ram->GetSequence(), c.sequence) << c.assemblyRow << " " << c.breachOpen;
        EXPECT_EQ(ram->GetState(), c.state) << c.assemblyRow << " " << c.breachOpen;
        if (c.sequence == CSiegeEngine::kWorking) {
            EXPECT_FALSE(Made(18, CRammbock::kBlowParam).empty()) << "its blows show";
        } else if (c.state == CRammbock::kRollingIn) {
            EXPECT_EQ(ram->GetWaypoint(), road.size() - 1) << "rolled on to the road's end";
        }
        // This ram is taken away so that the next one does not meet it on the same road.
        view.GetCreatures().RemoveAt(ram->GetSlot());
    }
}

TEST_F(SiegeEnginesTest, HealthShowsAsSmokeAndFireLevels) {
    EXPECT_TRUE(CSiegeEngine::Smokes(43690));
    EXPECT_FALSE(CSiegeEngine::Smokes(43691));
    struct Case {
        uint16_t health;
        bool smoke;
        uint8_t fire;
    };
    // The limits are thirds of 65535: smoke begins at 43690, which is two thirds, and the first
    // fire at 21845, which is one third. Both limits belong to the worse side, as 43691 does not
    // smoke yet.
    const Case cases[] = {{0xFFFF, false, 0}, {43690, true, 0}, {21845, true, 1}, {10000, true, 2}, {0, true, 3}};
    CRammbock reader;
    reader.ReleaseClassData();
    // Speed 0 keeps the ram in its place, so that nothing but its health decides what it gives
    // off.
    LoadClass<CRammbock>(test::EngineFile(22, 0));
    for (const Case& c : cases) {
        CSiegeEngine* ram = Engine(CRammbock::kTypeCode);
        ASSERT_TRUE(ram);
        ram->SetHealth(c.health);
        Run(2000);
        EXPECT_EQ(CSiegeEngine::FireLevel(c.health), c.fire);
        EXPECT_EQ(ram->GetFireLevel(), c.fire) << c.health;
        // The fire level sits above the low byte of the parameter, so level 2 is looked for under
        // kFireParam + 512. One flame is expected at a burning level and none at level 0.
        EXPECT_EQ(Made(18, CSiegeEngine::kFireParam + c.fire * 256u).size(), c.fire ? 1u : 0u) << c.health;
        const auto puffs = Made(18, CSiegeEngine::kSmokeParam);
        EXPECT_EQ(!puffs.empty(), c.smoke) << c.health;
        view.GetCreatures().RemoveAt(ram->GetSlot());
        EXPECT_TRUE(Made(18, CSiegeEngine::kFireParam + c.fire * 256u).empty()) << "the fire goes with it";
        // Unlike the fire, the puffs stay behind when their engine is removed. They are cleared by
        // hand so that the next case counts its own smoke alone.
        for (StandInFigure* p : puffs) view.GetCreatures().RemoveAt(p->GetSlot());
    }
    // The siege's own ram burns as the army's ram strength falls.
    Army().ramStrength = 21845;
    // The siege's ram is made anew from the army's strength. At 21845, a third, it burns at level
    // 1, which is the 256 added to the parameter below.
    view.GetSiegeView()->TeardownView(true);
    view.Update();
    ASSERT_TRUE(Siege().HasRam());
    Run(200);
    const auto fires = Made(18, CSiegeEngine::kFireParam + 256);
    EXPECT_EQ(fires.size(), 1u);
}

TEST_F(SiegeEnginesTest, ADestroyedEngineLeavesFiveSplintersAndItsWreck) {
    for (int type : {CRammbock::kTypeCode, CBlide::kTypeCode}) {
        CSiegeEngine* engine = Engine(type);
        ASSERT_TRUE(engine);
        const uint16_t slot = engine->GetSlot();
        // The foot tile is noted now because the engine is gone by the time its marks are checked.
        const IsoTile foot{engine->GetFootCol(), engine->GetFootRow()};
        engine->SetDestroyed();
        Run(3000);
        EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr) << type;
        EXPECT_EQ(Made(19, 0).size(), 5u) << type;
        EXPECT_EQ(Made(18, CSiegeEngine::kWreckSmoke).size(), 1u) << type;
        EXPECT_EQ(Made(18, type == CRammbock::kTypeCode ? 194u : 193u).size(), 1u) << type;
        EXPECT_EQ(Siege().TileMarks(foot.col, foot.row), 0) << type;
        // Splinters, smoke and wreck from the first engine would spoil the counts of five and one
        // for the second, so the figures are cleared out between the two.
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (view.GetCreatures().GetAt(uint16_t(i))) view.GetCreatures().RemoveAt(uint16_t(i));
    }
}

// A defender's blow breaks the siege's ram only once the army's reckoning
// has worn it down to its last point; then it goes to pieces.
TEST_F(SiegeEnginesTest, TheRamBreaksUnderABlowOnlyAtItsLastPoint) {
    Army().ramStrength = 2;
    Siege().TeardownView(true);
    view.Update();
    CCreature* ram = Siege().RamFigure();
    ASSERT_NE(ram, nullptr);
    const uint16_t slot = ram->GetSlot();
    EXPECT_FALSE(Siege().StrikeRam(slot)) << "strength left";
    // No rebuild is needed this time: the blow looks at the army's strength at the moment it
    // falls.
    Army().ramStrength = 1;
    EXPECT_FALSE(Siege().StrikeRam(uint16_t(slot + 1))) << "not the ram";
    EXPECT_TRUE(Siege().StrikeRam(slot));
    EXPECT_FALSE(Siege().StrikeRam(slot)) << "broken once";
    Run(500);
    EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr);
    EXPECT_FALSE(Siege().HasRam());
    EXPECT_EQ(Made(19, 0).size(), 5u) << "five splinters";
    EXPECT_EQ(Made(18, 194).size(), 1u) << "the wreck";
}

TEST_F(SiegeEnginesTest, ATrebuchetHoldsTwoReloadTicksAndItsStoneLeavesOnFrame17) {
    auto* treb = Engine<CBlide>(CBlide::kTypeCode);
    ASSERT_TRUE(treb);
    ASSERT_TRUE(treb->ChooseAim()) << "the attack tile";
    EXPECT_EQ(treb->GetTargetKind(), 132);
    std::vector<int> frames;
    // Holds the number of steps run when the stone first appears; 0 means not yet, which also
    // keeps the loop going. The limit of 22 steps ends the loop if no stone is thrown.
    size_t shotAt = 0;
    for (int i = 0; i < 22 && !shotAt; ++i) {
        Step(100);
        frames.push_back(treb->frame);
        for (uint32_t s = 1; s <= view.GetCreatures().GetHighestIndex(); ++s)
            if (auto* c = dynamic_cast<StandInFigure*>(view.GetCreatures().GetAt(uint16_t(s))); c && c->code == 23)
                shotAt = frames.size();
    }
    // Frame 14 comes three times, once for itself and once for each of the two reload ticks. That
    // makes 11 frames up to 13, three of 14 and three more, so the stone must appear on step 17.
    const std::vector<int> expected = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 14, 14, 15, 16, 17};
    EXPECT_EQ(frames, expected);
    ASSERT_EQ(shotAt, expected.size()) << "the stone leaves on frame 17";
    // Aimed at the attack tile, low (no gate gun left to aim up at).
    IsoTile aim{};
    view.PixelToTile(treb->GetAimX(), treb->GetAimY(), &aim);
    // The upper half of the parameter carries the target tile, column times 256 plus row, and the
    // lower half the kind of arc. For the attack tile (10, 2) the upper half is 2562.
    const uint32_t param = (uint32_t(aim.col * 256 + aim.row) << 16) + CBlide::kLowArc;
    EXPECT_EQ(Made(23, param).size(), 1u);
}

// ---- The gate ----

class TownGateTest : public SiegeEnginesTest {
protected:
    CStadttorCr* Gate(uint32_t flags, uint8_t dir = 32) {
        const auto [x, y] = Pixel({10, 10});
        return dynamic_cast<CStadttorCr*>(view.AddCreature(x << 16, y << 16, CStadttorCr::kTypeCode, flags, dir, 0, nullptr));
    }
    // Each flag fills a byte of its own in the creation parameter, so the two can be combined: an
    // attacked gate that starts closed gets 0xFFFF00.
    static constexpr uint32_t kAttacked = 0xFF00, kStartClosed = 0xFF0000;
    static constexpr int kBreakFirst = 6;
};

TEST_F(TownGateTest, TheAttackedGateBreaksStraightFromClosedAndAClosingGateWithNobodyPassingIsClosed) {
    CStadttorCr* attacked = Gate(kAttacked | kStartClosed);
    CStadttorCr* other = Gate(kStartClosed);
    CStadttorCr* closing = Gate(0);
    ASSERT_TRUE(attacked && other && closing);
    // A gate made without the start-closed flag would have to swing shut. With nobody passing it
    // is closed from the moment it is made, before the first step.
    EXPECT_EQ(closing->GetSequence(), CStadttorCr::kClosed);
    // At full strength the attacked gate enters its breaking sequence without being broken
    // through, which sets it apart from the other closed gate after a single step.
    Army().breachStrength = army::kFullStrength;
    Step(10);
    EXPECT_EQ(attacked->GetSequence(), CStadttorCr::kBreaking);
    EXPECT_EQ(other->GetSequence(), CStadttorCr::kClosed);
    // The siege over, the other gates open and go.
    Army().withdrawalCountdown = 1;
    Army().withdrawalLength = 100;
    const uint16_t slot = other->GetSlot();
    Run(3000);
    EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr);
}

TEST_F(TownGateTest, TheDamageFrameFollowsTheGateStrength) {
    CStadttorCr* gate = Gate(kAttacked | kStartClosed);
    ASSERT_TRUE(gate);
    // The frame changes at half strength, and 0x8000 itself already counts as the lower half:
    // 0x8001 shows frame 6 and 0x8000 shows frame 7. Strength 0 is left out because there the gate
    // breaks through.
    const std::pair<uint32_t, int> cases[] = {
        {army::kFullStrength, kBreakFirst}, {0x8001, kBreakFirst}, {0x8000, kBreakFirst + 1}, {1, kBreakFirst + 1}};
    for (const auto& [strength, frame] : cases) {
        Army().breachStrength = strength;
        Step(10);
        EXPECT_EQ(gate->frame, frame) << std::hex << strength;
    }
}

TEST_F(TownGateTest, AtStrength0TheGatesBreakOnceFourTimesAsFastUntilTheLastGateGoes) {
    // Read before the gates break, because breaking changes the duration in the variant that both
    // gates share. Dividing once per gate would leave a sixteenth of this value instead of a
    // quarter.
    const uint32_t duration = CStadttorCr::Variants().At(0)->frameDuration;
    CStadttorCr* first = Gate(kAttacked | kStartClosed);
    CStadttorCr* second = Gate(kAttacked | kStartClosed, 96);
    ASSERT_TRUE(first && second);
    Army().breachStrength = 0;
    Step(10);
    EXPECT_TRUE(first->IsBroken());
    EXPECT_TRUE(second->IsBroken());
    EXPECT_TRUE(CStadttorCr::IsQuick());
    EXPECT_EQ(CStadttorCr::Variants().At(0)->frameDuration, duration / 4) << "divided once, not per gate";
    Step(10);
    EXPECT_EQ(CStadttorCr::Variants().At(0)->frameDuration, duration / 4);
    // Broken through, both go, and the class plays at its own pace again.
    Run(duration * 10);
    EXPECT_EQ(CStadttorCr::LiveCount(), 0);
    EXPECT_FALSE(CStadttorCr::IsQuick());
    EXPECT_EQ(CStadttorCr::Variants().At(0)->frameDuration, duration);
}

TEST_F(TownGateTest, AGateFileWithoutItsSwingOrItsBreakingIsRefusedByName) {
    test::TempDir here(true);
    for (const auto& [name, file] : {std::pair{"ohne14.lcr", test::GateFile(false, true)},
                                     std::pair{"ohne17.lcr", test::GateFile(true, false)}}) {
        const std::vector<uint8_t> bytes = datagen::WriteLcr(file);
        here.Write(name, std::string(bytes.begin(), bytes.end()));
        // A fresh recorder for each file, so that the count of one message below belongs to this
        // file alone.
        test::MessageBoxRecorder boxes;
        CStadttorCr prototype;
        const size_t before = CStadttorCr::Variants().Count();
        EXPECT_FALSE(prototype.Load(name));
        // A refused file must not leave a half-loaded variant behind in the class's list.
        EXPECT_EQ(CStadttorCr::Variants().Count(), before);
        EXPECT_EQ(std::count_if(boxes.texts.begin(), boxes.texts.end(),
                                [&](const std::string& t) {
                                    return t.find(name) != std::string::npos && t.find("sequence") != std::string::npos;
                                }),
                  1);
    }
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The data set's engines and gate: each loads through its own class with
// the sequences its figure plays.
TEST(GeneratedSiegeFigures, TheEnginesAndTheGateLoadWithTheirSequences) {
    test::InDataFolder here;
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    {
        CBlide trebuchet;
        ASSERT_TRUE(trebuchet.Load("iso/creatures/blide.lcr"));
        const CCreatureVars& vars = *CBlide::Variants().At(0);
        for (uint8_t s : {CSiegeEngine::kRolling, CSiegeEngine::kWorking, CSiegeEngine::kCollapse})
            EXPECT_NE(CCreatureAnim::FindSequence(vars, s), CCreatureAnim::kNoSequence) << int(s);
        ASSERT_EQ(CBlide::Records().size(), 1u);
        EXPECT_EQ(CBlide::Records()[0].reloadTicks, 2);
        // The hold for reloading has to come before the frame on which the stone leaves, and the
        // next check makes sure that this frame exists in the animation. Frames count from 0, so
        // the count must be greater than the frame's number.
        EXPECT_LT(CBlide::Records()[0].firingFrame + 1u, CBlide::kStoneFrame);
        EXPECT_GT(vars.FrameCount(32), CBlide::kStoneFrame);
        trebuchet.ReleaseClassData();
    }
    {
        CRammbock ram;
        ASSERT_TRUE(ram.Load("iso/creatures/rammbock.lcr"));
        const CCreatureVars& vars = *CRammbock::Variants().At(0);
        const uint8_t strike = CCreatureAnim::FindSequence(vars, CSiegeEngine::kWorking);
        ASSERT_NE(strike, CCreatureAnim::kNoSequence);
        // The blow shows on one fixed frame. If that frame lay outside the striking sequence, the
        // ram would swing without it.
        EXPECT_LE(vars.sequences[strike].first, CRammbock::kBlowFrame);
        EXPECT_GE(vars.sequences[strike].last, CRammbock::kBlowFrame);
        ram.ReleaseClassData();
    }
    {
        CStadttorCr gate;
        ASSERT_TRUE(gate.Load("iso/creatures/stadttor.lcr"));
        EXPECT_EQ(CStadttorCr::Variants().At(0)->directionCount, 4u);
        gate.ReleaseClassData();
    }
    // Comes after the three blocks, in which each class has released its own data.
    ReleaseTextureCache();
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The siege at the gate with the data set's figures, as the view draws it:
// the army's ram come up its road to the gate in the wall and striking,
// its trebuchet worn down to smoking, and the attacked gate broken under
// the blows, kept as a picture.
class SiegeAtTheGate : public test::SiegePictureTest {
protected:
    // The size is set in the constructor because the test framework runs it before SetUp, so the
    // base class finds these values when it prepares the picture.
    SiegeAtTheGate() {
        width = 480;
        height = 300;
    }
    // Returns the first living figure of this class, or null while there is none. The pointer
    // holds only until the next step, since an update may remove the figure.
    template <class T> T* Engine() {
        for (uint32_t i = 1; i <= view->GetCreatures().GetHighestIndex(); ++i)
            if (auto* e = dynamic_cast<T*>(view->GetCreatures().GetAt(uint16_t(i)))) return e;
        return nullptr;
    }
    // The smoke puffs in the air.
    size_t Puffs() {
        size_t n = 0;
        for (uint32_t i = 1; i <= view->GetCreatures().GetHighestIndex(); ++i)
            if (auto* c = dynamic_cast<CSingleAnim*>(view->GetCreatures().GetAt(uint16_t(i))))
                n += c->GetNumber() == (CSiegeEngine::kSmokeParam & 0xFF);
        return n;
    }
    // A frame, and the army's tick the game screen hands to the view.
    void Step(uint32_t ms) {
        // The clock moves first so that the figures see the new time. The siege view is asked for
        // only after the view's update, which is what builds it, and its tick is skipped while
        // there is none.
        g_FrameClock.gameClock += ms;
        view->GetCreatures().UpdateAll();
        view->Update();
        if (CSiegeView* siege = view->GetSiegeView()) siege->OnArmyTicked();
    }
};

TEST_F(SiegeAtTheGate, TheRamStrikesTheTrebuchetSmokesAndTheGateBreaks) {
    Uses({CBlide::kTypeCode, CRammbock::kTypeCode, CStadttorCr::kTypeCode, 18, 19, 23});
    // The engines' road comes up to the left from row 30 and ends two steps
    // before the wall across row 8.
    constexpr int32_t kWallRow = 8;
    LayRow(47, kWallRow, 0, kCols - 1, 1, 32u << 16);
    IsoTile end{6, kWallRow + 2};
    std::vector<IsoTile> road{end};
    // Built backwards from the end, with each new tile put in front, so the finished road runs
    // towards the wall. It takes in the even rows from 28 down to 10, which makes ten waypoints.
    for (IsoTile t = end; t.row + 2 < 30;) {
        view->StepTile(t, kDirDownRight);
        view->StepTile(t, kDirDownRight);
        road.insert(road.begin(), t);
    }
    PathLists paths;
    std::vector<TownPoint> first, second;
    for (const IsoTile& t : road) {
        const auto [x, y] = Pixel(t.col, t.row);
        first.push_back({x - 8, y - 11});
        second.insert(second.begin(), TownPoint{x + 8, y - 11});
    }
    paths[1] = {first};
    paths[2] = {second};
    view->SetPaths(paths);

    // The army has come: its trebuchet at two thirds of its strength.
    CTownGuard* guard = state.world.GetTownGuard(0);
    ASSERT_NE(guard, nullptr);
    CFuerst& a = guard->army.emplace();
    a.town = 0;
    CFuerst::SetSoldiers(a.attackers[army::kSwordsmen], 2);
    // The low 16 bits, 0xAAAA, are 43690, the highest health at which an engine smokes. The
    // trebuchet therefore gives off smoke but does not burn.
    a.attackers[army::kEngines] = 0x1AAAA;
    a.ramStrength = army::kFullStrength;
    a.breachStrength = army::kFullStrength;
    a.assemblyX = int16_t(end.col);
    a.assemblyY = int16_t(end.row);
    a.innerX = uint16_t(end.col);
    a.innerY = uint16_t(kWallRow - 1);
    a.wallCursors.fill(state.world.GetTown(0)->Capacity());
    a.approachLength = 400;
    ASSERT_TRUE(a.IsActive());
    view->Update();
    ASSERT_TRUE(view->GetSiegeView() && view->GetSiegeView()->IsBuilt());
    // The attacked gate, closed, in the wall before the road's end.
    IsoTile gateTile = end;
    view->StepTile(gateTile, kDirUpLeft);
    view->StepTile(gateTile, kDirUpLeft);
    const auto [gx, gy] = Pixel(gateTile.col, gateTile.row);
    const CCreature* leaf = view->AddCreature(gx << 16, gy << 16, CStadttorCr::kTypeCode, 0xFFFF00, 32, 0, nullptr);
    ASSERT_NE(leaf, nullptr);
    // The gate is kept by slot and not by pointer, because it removes itself once it has broken
    // through.
    const uint16_t gateSlot = leaf->GetSlot();

    CSiegeEngine *ram = nullptr, *trebuchet = nullptr;
    // Both engines must be at work in the same frame. They are looked up again after each step, as
    // figures come and go, and the limit of 3000 steps is 150 seconds of game time.
    for (int i = 0; i < 3000 && !(ram && ram->GetSequence() == CSiegeEngine::kWorking && trebuchet &&
                                 trebuchet->GetSequence() == CSiegeEngine::kWorking);
         ++i) {
        Step(50);
        ram = Engine<CRammbock>();
        trebuchet = Engine<CBlide>();
    }
    ASSERT_TRUE(ram && trebuchet);
    EXPECT_EQ(ram->GetSequence(), CSiegeEngine::kWorking) << "the ram strikes";
    EXPECT_EQ(trebuchet->GetSequence(), CSiegeEngine::kWorking) << "the trebuchet throws";
    for (int i = 0; i < 400 && Puffs() == 0; ++i) Step(10);
    ASSERT_GT(Puffs(), 0u) << "the trebuchet smokes";
    // The gate gives: it breaks to its last frame while the engines work on.
    a.breachStrength = 0;
    const CCreatureVars& leaves = *CStadttorCr::Variants().At(0);
    const uint8_t breaking = CCreatureAnim::FindSequence(leaves, CStadttorCr::kBreaking);
    ASSERT_NE(breaking, CCreatureAnim::kNoSequence);
    const uint8_t last = uint8_t(leaves.sequences[breaking].last);
    auto gate = [&] { return dynamic_cast<CStadttorCr*>(view->GetCreatures().GetAt(gateSlot)); };
    // A broken gate plays four times as fast and is removed after its last frame, so the steps are
    // only 10 ms long and the loop stops as soon as that frame is showing.
    for (int i = 0; i < 400 && gate() && gate()->frame != last; ++i) Step(10);
    ASSERT_TRUE(gate() && gate()->frame == last) << "caught at its last frame";
    EXPECT_TRUE(gate()->IsBroken());
    // The view between the gate and the trebuchet.
    view->CenterOnTile((gateTile.col + trebuchet->GetFootCol()) / 2, (gateTile.row + trebuchet->GetFootRow()) / 2);
    ExpectLike("siege_at_the_gate.png");
}

} // namespace
} // namespace velmora
