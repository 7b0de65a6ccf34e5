// The shown town's people and ambient life on the null video, with every
// figure code made by a stand-in: arrivals and departures on the entry
// roads, the roads filled as if the town had been running, the class runs
// kept one after the other, criers and the official, birds that come back
// out of sight, weather particles, water animations, fish and ice.
#include "townview/LightningView.h"
#include "townview/ViewInGame.h"

#include "battles/TownGuard.h"
#include "townview/CreatureKit.h"
#include "townview/ObjectKit.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace velmora {
namespace {

using test::CloudStandIn;
using test::ViewFrameTest;
using test::ViewInGameTest;

using Runs = CLightningView::CitizenRun;

class TownLifeTest : public ViewInGameTest {
protected:
    static constexpr uint16_t kStreet = 1, kWater = 2, kMarket = 3, kWall = 4;
    void SetUp() override {
        ViewInGameTest::SetUp();
        const std::pair<uint16_t, uint8_t> objects[] = {{kStreet, 23}, {kWater, 14}, {kMarket, 6}, {kWall, 47}};
        for (auto [index, type] : objects) {
            auto* obj = new test::TestObject(nullptr, type);
            obj->data.index = index;
            obj->data.footprintLeft = obj->data.footprintRight = 1;
            obj->data.strips = {SpriteFrame{0, 0, 34, 22}};
            ASSERT_TRUE(view.GetObjects().Put(obj, index));
        }
        view.GetObjects().Finalize();
        Fill(kLayerGround, kStreet);
        town = TestState().world.GetTown(1);
        // The numbers that call for figures start at zero, today's and yesterday's alike, so a
        // test sees only the people it asks for.
        town->citizens = town->citizensYesterday = {};
        town->satisfaction = {};
        town->population = 0;
        town->guards = {};
        town->situation = 0;
        town->viewByte3 = 0;
    }
    // Every tile of the shown map lies on the town's streets.
    void Streets() {
        // The grid takes the map's own size, so a grid cell and its map tile have the same column
        // and row here.
        town->grid.Resize(view.GetMapWidth(), view.GetMapHeight());
        for (int32_t col = 0; col < view.GetMapWidth(); ++col)
            for (int32_t row = 0; row < view.GetMapHeight(); ++row) town->grid.SetCell(col, row, 0x80);
    }
    // Whether a point is the anchor of a tile of the map.
    bool OnTilePoint(int32_t x, int32_t y) {
        // Converts tile after tile to its pixel and compares, so the check does not lean on any
        // reverse conversion. On a 60 x 80 map that is up to 4800 tries.
        for (IsoTile tile{0, 0}; tile.row < view.GetMapHeight(); ++tile.row)
            for (tile.col = 0; tile.col < view.GetMapWidth(); ++tile.col) {
                int32_t tx = 0, ty = 0;
                view.TileToPixel(&tile, &tx, &ty);
                if (tx == x && ty == y) return true;
            }
        return false;
    }
    // A new place of `place` on a street map of cols x rows.
    void FreshTown(int32_t place = 1, uint32_t cols = 60, uint32_t rows = 80) {
        // The old place goes before its layers are replaced, and the ground is laid last because
        // Fill takes its bounds from the new map.
        view.UnloadTown();
        ASSERT_TRUE(view.AllocateLayers(cols, rows));
        view.SetTown(place);
        Fill(kLayerGround, kStreet);
    }
    void TearDown() override {
        view.Reset();
        // Both hooks are static and would outlive this view, so the next test would still run
        // through them.
        CLightningView::SetCitizenCalls({});
        CLightningView::SetOneShotFade(nullptr);
        ViewInGameTest::TearDown();
        EXPECT_EQ(test::StandInFigure::Alive(), 0) << "every figure went with the view";
    }
    void Fill(int layer, uint16_t object) {
        for (int32_t row = 0; row < view.GetMapHeight(); ++row)
            for (int32_t col = 0; col < view.GetMapWidth(); ++col) *view.CellAt(layer, col, row) = MakeCell(object, 0, 0);
    }
    // `roads` entry roads, each `length` tiles down-right from its own
    // start, with their three road ends and one street spawn point.
    void Roads(size_t roads, int length = 12) {
        SpawnLists spawns;
        PathLists paths;
        spawns[1] = {{5, 5}};
        // The map keeps its roads in pixels: each point its tile's anchor.
        auto pixel = [this](const IsoTile& t) {
            TownPoint p;
            view.TileToPixel(&t, &p.col, &p.row);
            return p;
        };
        for (size_t r = 0; r < roads; ++r) {
            // Roads start three columns apart, at 4,4, 7,4 and 10,4. Twelve steps down-right go
            // down twelve rows and six columns across, so road 0 ends at 10,16.
            IsoTile tile{4 + 3 * int32_t(r), 4};
            paths[1].push_back({pixel(tile)});
            for (int i = 0; i < length; ++i) view.StepTile(tile, 96);
            paths[1].back().push_back(pixel(tile));
        }
        for (int r = 0; r < 3; ++r) paths[2].push_back({{0, 0}, {1, 1}});
        paths[3] = {{{2, 2}}};
        view.SetPlaceLists(spawns, paths);
    }
    // The figures of a class's run, in order.
    std::vector<CCreature*> RunOf(int slot, Runs run) {
        const uint32_t walking = view.GetRunLength(slot, Runs::Walking), arriving = view.GetRunLength(slot, Runs::Arriving);
        // A run begins where the ones before it end: with 20 walking and 3 arriving, the first
        // leaver is entry 23.
        const uint32_t first = run == Runs::Walking ? 0 : run == Runs::Arriving ? walking : walking + arriving;
        std::vector<CCreature*> out;
        for (uint32_t i = 0; i < view.GetRunLength(slot, run); ++i) out.push_back(view.GetCitizen(slot, first + i));
        return out;
    }
    std::vector<test::StandInFigure*> Figures(uint8_t code) {
        std::vector<test::StandInFigure*> out;
        for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
            if (auto* f = static_cast<test::StandInFigure*>(view.GetCreatures().GetAt(uint16_t(i))); f && f->code == code)
                out.push_back(f);
        return out;
    }
    // Puts a new army of 100 swordsmen before town 1 in place of one already there. Resetting the
    // army ends the siege again.
    void Besiege(bool princeArmy) {
        CTownGuard& guard = *TestState().world.GetTownGuard(1);
        guard.army.emplace();
        CFuerst::SetSoldiers(guard.army->attackers[army::kSwordsmen], 100);
        guard.army->princeArmy = princeArmy ? 1 : 0;
    }
    // The clock is set before the update, so one call is one step of the view at exactly that
    // time. Tests may jump far ahead with a single call.
    void Frame(uint32_t ms) {
        At(ms);
        view.Update();
    }

    test::StandInClasses classes;
    CTown* town = nullptr;
};

TEST_F(TownLifeTest, AnUnchangedTownGetsOneArrivalPerClassEvery200000MsAndNoneInASiege) {
    Roads(3);
    for (int i = 0; i < 4; ++i) town->citizens[size_t(i)] = town->citizensYesterday[size_t(i)] = 500;
    town->satisfaction = {100, 100, 100, 100};
    EXPECT_EQ(view.GetChildCount(), 20u) << "2000 people at 100 want 20 children";
    // Four population steps: each class in slot order gets its first arrival.
    uint32_t now = 10000;
    for (int step = 0; step < 4; ++step, now += 1559) {
        Frame(now);
        for (int slot = 0; slot < 4; ++slot)
            EXPECT_EQ(view.GetRunLength(slot, Runs::Arriving), slot <= step ? 1u : 0u) << "step " << step << " class " << slot;
    }
    const test::StandInFigure* poor = static_cast<test::StandInFigure*>(RunOf(1, Runs::Arriving)[0]);
    EXPECT_EQ(poor->code, 0) << "the poor walk as figure 0";
    // The high half of the second start value is 1 for an arriving and 2 for a leaving citizen,
    // the low half is the number of the road. A walker has 0 in both.
    EXPECT_EQ(poor->second >> 16, 1u) << "an arriving citizen";
    EXPECT_LT(poor->second & 0xFFFF, 3u) << "by one of the three roads";
    // Nobody more until 200 000 ms after the first.
    for (; now < 10000 + 200000; now += 1559) Frame(now);
    EXPECT_EQ(view.GetRunLength(0, Runs::Arriving), 1u);
    // The last frame of the loop came at 209552 ms, 199552 after the first arrival. This one comes
    // at 212670 ms and is the first past the 200000.
    Frame(now += 1559);
    EXPECT_EQ(view.GetRunLength(0, Runs::Arriving), 2u);

    // Besieged, the arrival timers run on but nobody comes.
    Besiege(false);
    // 128 + 8 = 136 steps cover 212024 ms, more than another whole interval, so a further arrival
    // would have shown.
    for (int step = 0; step < 200000 / 1559 + 8; ++step) Frame(now += 1559);
    // An upper bound only, because the other classes may or may not have had their second arrival
    // before the siege began.
    for (int slot = 0; slot < 4; ++slot) EXPECT_LE(view.GetRunLength(slot, Runs::Arriving), 2u) << slot;
    EXPECT_EQ(view.GetChildCount(), 0u) << "no children in a siege";
}

TEST_F(TownLifeTest, OneWalkerStandsForFiftyPeopleOnAStreetTile) {
    struct Case {
        int32_t poor;
        uint32_t walkers;
    };
    // The number is rounded up: 49 and 50 people need one walker, 51 need two, and nobody needs
    // none.
    const Case cases[] = {{0, 0}, {49, 1}, {50, 1}, {51, 2}, {1000, 20}};
    for (const Case& c : cases) {
        FreshTown();
        Streets();
        Roads(3);
        // Class slots run against the order of the citizens array: the poor are citizens[2] but
        // class slot 1, the beggars citizens[3] but slot 0.
        town->citizens[2] = town->citizensYesterday[2] = c.poor;
        view.PopulateTown();
        EXPECT_EQ(view.GetRunLength(1, Runs::Walking), c.walkers) << c.poor;
        for (CCreature* walker : RunOf(1, Runs::Walking)) {
            auto* f = static_cast<test::StandInFigure*>(walker);
            EXPECT_TRUE(OnTilePoint(f->WholeX(), f->WholeY())) << f->WholeX() << ", " << f->WholeY();
            EXPECT_EQ(f->code, 0);
            EXPECT_EQ(f->second, 0u);
            // The remainder 32 admits just 32, 96, 160 and 224.
            EXPECT_EQ(f->direction % 64, 32) << "one of the four diagonals";
        }
    }
}

TEST_F(TownLifeTest, ASiegeThinsTheStreetsThePlagueBringsRatsAndTheGuardFollowsItsNumber) {
    struct Case {
        const char* what;
        bool siege, princeArmy, plague;
        uint32_t walkers, children, rats;
    };
    // 1000 poor: 20 walkers, thinned out of sight one a step until one
    // walker less would stand for too many people.
    const Case cases[] = {
        {"a plain town", false, false, false, 20, 10, 0},
        {"plague: one per 100, rats, no children", false, false, true, 11, 0, 24},
        {"siege: one per 200, no children, the army's soldiers", true, false, false, 6, 0, 0},
        {"the prince's army: one per 1000", true, true, false, 2, 0, 0},
    };
    uint32_t now = 1000;
    for (const Case& c : cases) {
        FreshTown();
        Streets();
        Roads(3);
        // The army belongs to the game state and not to the view, so FreshTown does not take away
        // the one left by the case before.
        TestState().world.GetTownGuard(1)->army.reset();
        town->citizens[2] = town->citizensYesterday[2] = 1000;
        town->population = 1200;
        town->satisfaction = {0, 0, 100, 0};
        town->situation = c.plague ? TownSituation::kEpidemic : 0;
        town->guards = {4, 0, 0, 0};
        // Only sets the clock; the crowd has to be made before the first update starts thinning
        // it.
        At(now);
        if (c.siege) Besiege(c.princeArmy);
        view.PopulateTown();
        // The first crowd is one per fifty whatever the situation. Plague and siege only show in
        // the steps that follow.
        EXPECT_EQ(view.GetRunLength(1, Runs::Walking), 20u) << c.what;
        // Forty steps leave room for the longest thinning, from 20 down to 2. In a siege five
        // walkers would stand for 200 people each, which is already too many, so it stops at six;
        // by the same rule the plague stops at 11 and the prince's army at 2.
        for (int step = 0; step < 40; ++step) Frame(now += 1559);
        // A walker goes only out of sight, one too many may stay in view.
        EXPECT_GE(view.GetRunLength(1, Runs::Walking), c.walkers) << c.what;
        EXPECT_LE(view.GetRunLength(1, Runs::Walking), c.walkers + 1) << c.what;
        EXPECT_EQ(view.GetChildren().size(), c.children) << c.what;
        EXPECT_EQ(view.GetRatCount(), c.rats) << c.what;
        // The view's own count and the figures that really exist are compared separately, so a
        // figure lost from its list or left on it after its end shows up.
        EXPECT_EQ(Figures(26).size(), c.rats) << c.what;
        EXPECT_EQ(view.GetGuardTotal(), c.siege ? 0u : 4u) << c.what;
        EXPECT_EQ(Figures(8).size(), c.siege ? 0u : 4u) << c.what;
    }
    // Fewer guards wanted: the extra soldiers leave out of sight, the lists follow.
    TestState().world.GetTownGuard(1)->army.reset();
    town->guards = {1, 0, 0, 0};
    FreshTown();
    Streets();
    Roads(3);
    view.PopulateTown();
    ASSERT_EQ(view.GetGuardTotal(), 1u);
    town->guards = {0, 0, 0, 0};
    for (int step = 0; step < 3 && view.GetGuardTotal(); ++step) Frame(now += 1559);
    // The soldier may be standing in view and then stays, so the total is not fixed here; it only
    // has to match the figures.
    EXPECT_EQ(Figures(8).size(), view.GetGuardTotal());
    town->guards = {3, 0, 0, 0};
    // Five steps are enough for three soldiers, even if one from before is still there or none is.
    for (int step = 0; step < 5; ++step) Frame(now += 1559);
    EXPECT_EQ(view.GetGuardTotal(), 3u) << "one soldier more a step";
    EXPECT_EQ(Figures(8).size(), 3u);
    // Reports the end of a figure to the view, which must take the soldier off its guard list by
    // the slot alone.
    view.OnCreatureRemoved(Figures(8)[0]->GetSlot());
    EXPECT_EQ(view.GetGuardTotal(), 2u);
}

TEST_F(TownLifeTest, WalkersLeaveByTheRoadTheyCanTakeAndAnOverdueDepartureMakesALeaver) {
    Roads(3, 30);
    // The beggars (class slot 0) grew by a thousand: one arrives every 1980 ms.
    town->citizens[3] = 1500;
    town->citizensYesterday[3] = 500;
    view.PopulateTown();
    // Turns the arrivals that PopulateTown put on the roads into walkers, so there are some to
    // send away although this test marks no streets.
    view.ReplanCitizens();
    const uint32_t walkers = view.GetRunLength(0, Runs::Walking), leaving = view.GetRunLength(0, Runs::Leaving);
    ASSERT_GT(walkers, 1u) << "the roads' arrivals walk in the town now";
    // Static, so the lambda below can write to it without a capture. It keeps its contents between
    // runs and is therefore cleared.
    static std::vector<uint32_t> tried;
    tried.clear();
    CLightningView::CitizenCalls calls;
    // Stands in for the walker's attempt to take a road: it notes each road asked for and lets
    // only road 2 succeed.
    calls.enterPath = [](CCreature&, uint32_t road) {
        tried.push_back(road);
        return road == 2;
    };
    CLightningView::SetCitizenCalls(calls);
    // The roads' timers run as if the town had run for a while.
    Frame(210000);
    ASSERT_GE(tried.size(), 3u);
    EXPECT_EQ(std::vector<uint32_t>(tried.begin(), tried.begin() + 3), (std::vector<uint32_t>{0, 1, 2}))
        << "roads in order, the first walker takes the third";
    // A walker who takes a road is not made anew but changes runs, so one less walks and one more
    // leaves.
    EXPECT_EQ(view.GetRunLength(0, Runs::Walking), walkers - 1);
    EXPECT_EQ(view.GetRunLength(0, Runs::Leaving), leaving + 1);

    // Nobody can take a road: the departure stays due until it is 8 000 000
    // / 30 ms overdue, then a leaver is made at the town's edge.
    calls.enterPath = [](CCreature&, uint32_t) { return false; };
    CLightningView::SetCitizenCalls(calls);
    // The departure at 210000 ms sets the next one 2000000 / 10 = 200000 ms later, at 410000.
    const uint32_t due = 210000 + 2000000 / 10;
    uint32_t now = due;
    // 8000000 / 30 is 266666, so the limit is 676666 ms. The last frame here comes at 676589,
    // still within it, and the one after the loop at 679707 is past it.
    for (; now <= due + 8000000 / 30; now += 1559) Frame(now);
    EXPECT_EQ(view.GetRunLength(0, Runs::Leaving), leaving + 1);
    Frame(now + 1559);
    EXPECT_EQ(view.GetRunLength(0, Runs::Leaving), leaving + 2);
    const auto* leaver = static_cast<test::StandInFigure*>(RunOf(0, Runs::Leaving).back());
    EXPECT_EQ(leaver->second >> 16, 2u);
    EXPECT_EQ(leaver->WholeX(), 5000);
}

TEST_F(TownLifeTest, RemovingACitizenKeepsTheThreeRunsOneAfterTheOther) {
    struct Case {
        const char* what;
        Runs run;
        bool last;
    };
    const Case cases[] = {
        {"the first walker", Runs::Walking, false},   {"the last walker", Runs::Walking, true},
        {"the first arriving", Runs::Arriving, false}, {"the last arriving", Runs::Arriving, true},
        {"the first leaving", Runs::Leaving, false},  {"the last leaving", Runs::Leaving, true},
    };
    for (const Case& c : cases) {
        FreshTown();
        Roads(3, 30);
        town->citizens[2] = 1500;  // the poor, class slot 1, grew
        // A town that grew has people arriving on its roads, which the test needs for filling the
        // runs.
        town->citizensYesterday[2] = 500;
        // The roads' arrivals walk in town, then the roads fill again.
        view.PopulateTown();
        view.ReplanCitizens();
        view.PopulateTown();
        // The three lists are in the order of the enum, because the case's run is used as the
        // index just below.
        std::vector<CCreature*> runs[3] = {RunOf(1, Runs::Walking), RunOf(1, Runs::Arriving), RunOf(1, Runs::Leaving)};
        std::vector<CCreature*>& from = runs[int(c.run)];
        // With at least two figures in the run, its first and last are different ones, so the two
        // cases do not become the same.
        ASSERT_GE(from.size(), 2u) << c.what;
        const uint32_t offset = c.run == Runs::Walking    ? 0
                                : c.run == Runs::Arriving ? uint32_t(runs[0].size())
                                                         : uint32_t(runs[0].size() + runs[1].size());
        const uint32_t at = c.last ? uint32_t(from.size() - 1) : 0;
        CCreature* gone = from[at];
        view.RemoveCitizen(1, offset + at);
        // The same figure is taken out of the noted list, which then says what the view should
        // still hold.
        from.erase(from.begin() + at);
        const Runs order[] = {Runs::Walking, Runs::Arriving, Runs::Leaving};
        for (int r = 0; r < 3; ++r) {
            std::vector<CCreature*> now = RunOf(1, order[r]);
            // Compared as sets, because a removal may reorder the figures within a run. None may
            // get into another run or be lost.
            EXPECT_EQ(std::multiset<CCreature*>(now.begin(), now.end()),
                      std::multiset<CCreature*>(runs[r].begin(), runs[r].end()))
                << c.what << ": run " << r;
        }
        const uint32_t total = uint32_t(runs[0].size() + runs[1].size() + runs[2].size());
        // The total is counted after the removal, so this is the entry just freed. A pointer left
        // there would outlive its figure.
        EXPECT_EQ(view.GetCitizen(1, total), nullptr) << c.what << ": the entry after the runs is cleared";
        // RemoveCitizen only takes the figure off the class's list; it still stands among the
        // creatures and has to be removed there as well.
        view.GetCreatures().RemoveAt(gone->GetSlot());
    }
}

TEST_F(TownLifeTest, TheRoadsFillUpToTheTownWallAndFourRoadsAreNeverAdjusted) {
    Roads(3, 30);
    for (int i = 0; i < 4; ++i) {
        town->citizens[size_t(i)] = 1500;
        town->citizensYesterday[size_t(i)] = 500;
    }
    // A wall across road 0 eight tiles from its start.
    IsoTile tile{4, 4};
    // Collects the anchors of the road's first eight tiles, its start included. The loop leaves
    // the tile at 8,12, the ninth of the road, and that is where the wall goes.
    std::vector<std::pair<int32_t, int32_t>> before;
    for (int i = 0; i < 8; ++i) {
        int32_t x = 0, y = 0;
        view.TileToPixel(&tile, &x, &y);
        before.push_back({x, y});
        view.StepTile(tile, 96);
    }
    *view.CellAt(kLayerObjects, tile.col, tile.row) = MakeCell(kWall, 0, 0);
    view.PopulateTown();
    size_t onRoad0 = 0;
    for (int slot = 0; slot < 4; ++slot)
        for (CCreature* c : RunOf(slot, Runs::Arriving)) {
            auto* f = static_cast<test::StandInFigure*>(c);
            // The low half names the road; arrivals on the other two have no wall before them.
            if ((f->second & 0xFFFF) != 0) continue;
            ++onRoad0;
            EXPECT_NE(std::find(before.begin(), before.end(), std::pair<int32_t, int32_t>{f->WholeX(), f->WholeY()}),
                      before.end())
                << "an arrival on road 0 stands before the wall, at " << f->WholeX() << ", " << f->WholeY();
            EXPECT_EQ(f->direction, 96);
        }
    // Without this the loop would pass even if nobody stood on road 0.
    EXPECT_GT(onRoad0, 0u);

    // A town of four entry roads is peopled but never adjusted.
    FreshTown();
    Roads(4);
    for (int i = 0; i < 4; ++i) town->citizens[size_t(i)] = town->citizensYesterday[size_t(i)] = 500;
    view.PopulateTown();
    uint32_t arrivals = 0;
    for (int slot = 0; slot < 4; ++slot) arrivals += view.GetRunLength(slot, Runs::Arriving);
    EXPECT_GT(arrivals, 0u);
    // Seven frames, the last at 19354 ms. In a town of three roads each of the first four such
    // steps brings an arrival, so any adjusting would show.
    for (uint32_t now = 10000; now < 20000; now += 1559) Frame(now);
    uint32_t later = 0;
    for (int slot = 0; slot < 4; ++slot) later += view.GetRunLength(slot, Runs::Arriving);
    EXPECT_EQ(later, arrivals);
}

TEST_F(TownLifeTest, ACrierFacesTheFirstMarketPlaceAndTheOfficialWalksWhenDue) {
    Roads(3);
    // The lists are set as a whole, so those made by Roads are read back and extended with the
    // crier's spot.
    SpawnLists spawns = view.GetSpawnPoints();
    PathLists paths = view.GetPaths();
    const IsoTile spot{20, 20};
    spawns[3] = {{spot.col, spot.row}};
    view.SetPlaceLists(spawns, paths);
    // Markets go on two opposite sides of the spot, so the direction checked below shows which of
    // them wins: 32 is found before 160.
    for (uint8_t dir : {uint8_t(32), uint8_t(160)}) {
        IsoTile market = spot;
        view.StepTile(market, dir);
        *view.CellAt(kLayerObjects, market.col, market.row) = MakeCell(kMarket, 0, 0);
    }
    town->buildingFlags |= TownBuildings::kTownHall;
    Frame(1000);
    view.SpawnEntertainers();
    EXPECT_TRUE(Figures(6).empty()) << "no juggling spot, no juggler";
    const auto criers = Figures(5);
    ASSERT_EQ(criers.size(), 1u);
    int32_t x = 0, y = 0;
    view.TileToPixel(&spot, &x, &y);
    EXPECT_EQ(criers[0]->direction, 32);
    // The crier stands eight pixels left of and five above the anchor of his tile.
    EXPECT_EQ(criers[0]->WholeX(), x - 8);
    EXPECT_EQ(criers[0]->WholeY(), y - 5);

    const uint32_t due = view.GetNextOfficialTime();
    EXPECT_GE(due, 1000u + 30000);
    EXPECT_LE(due, 1000u + 60000);
    // One millisecond early nothing may happen, while the due time itself already counts.
    Frame(due - 1);
    EXPECT_TRUE(Figures(7).empty());
    Frame(due);
    ASSERT_EQ(Figures(7).size(), 1u);
    EXPECT_EQ(view.GetNextOfficialTime(), 0u) << "his figure sets the next walk when it ends";
    // The time is set by hand, as no figure here ends its walk and does it. Only the siege then
    // stands against a second official.
    view.SetNextOfficialTime(due + 60000);
    Besiege(false);
    Frame(due + 60000);
    // The one counted is the first official, who is still there; another walk would make two.
    EXPECT_EQ(Figures(7).size(), 1u) << "never in a siege";
}

TEST_F(TownLifeTest, ALeavingBirdComesBackOutOfSightOrOppositeTheView) {
    view.ScrollTo(view.GetMapWidth(), view.GetMapHeight());
    // The size of the map in pixels: a column is 34 wide and two rows together take 22. A map of
    // 60 x 80 would be 2040 x 880, with the upper-left quarter's centre at 510,220.
    const int32_t w = view.GetMapWidth() * 34, h = view.GetMapHeight() / 2 * 22;
    view.SpawnBirds();
    ASSERT_EQ(Figures(15).size(), 20u);
    bool opposite = false;
    // The places are random, so each of the twenty birds is replaced ten times to meet both
    // outcomes.
    for (int i = 0; i < 200; ++i) {
        CCreature* bird = view.GetBird(i % 20);
        // The slot is noted first, because the old bird must not be touched once the view has
        // replaced it.
        const uint16_t slot = bird->GetSlot();
        view.OnCreatureRemoved(slot);
        CCreature* back = view.GetBird(i % 20);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->GetSlot(), slot) << "the new bird takes the old one's slot";
        // The view counts with a margin of 50 pixels on each side, so a new bird does not pop up
        // right at the edge.
        const bool inView = back->WholeX() >= view.GetScrollX() - 50 && back->WholeX() <= view.GetScrollX() + test::kFrameViewW + 50 &&
                            back->WholeY() >= view.GetScrollY() - 50 && back->WholeY() <= view.GetScrollY() + test::kFrameViewH + 50;
        // The fallback point is sorted out first, since it is a fixed place and not chosen by the
        // margin.
        if (back->WholeX() == w / 4 && back->WholeY() == h / 4) opposite = true;
        else EXPECT_FALSE(inView) << back->WholeX() << ", " << back->WholeY();
    }
    EXPECT_TRUE(opposite) << "a point in the view moves to the upper-left quarter's centre";
    EXPECT_EQ(Figures(15).size(), 20u);
    view.RemoveAmbientCreatures();
    EXPECT_TRUE(Figures(15).empty()) << "taken off their list first, they are not replaced";
}

TEST_F(TownLifeTest, WeatherKeepsAtMostFiftyParticlesAndZeroTakesThemAll) {
    const Rect visible{view.GetScrollX(), view.GetScrollY(), view.GetScrollX() + test::kFrameViewW, view.GetScrollY() + test::kFrameViewH};
    view.SetWeatherCount(80, true);
    EXPECT_EQ(view.GetWeatherCount(), 50u);
    const Rect empty{10, 10, 10, 400};
    EXPECT_EQ(view.SpawnWeatherParticles(&empty, 5), 0) << "a rectangle without width starts none";
    // Eighty are asked for, but no more start than the wanted number, which was cut to fifty.
    EXPECT_EQ(view.SpawnWeatherParticles(&visible, 80), 50);
    EXPECT_EQ(Figures(33).size(), 50u) << "snow without the rain bit";
    // One that ends while all fifty are wanted waits behind the falling ones.
    CCreature* ended = view.GetWeatherParticle(3);
    view.OnCreatureRemoved(ended->GetSlot());
    EXPECT_EQ(view.GetWeatherActive(), 49u);
    // The ended particle moves from index 3 to 49, so the 49 still falling fill 0 to 48 without a
    // gap. It is kept although it is no longer among the creatures.
    EXPECT_EQ(view.GetWeatherParticle(49), ended);
    EXPECT_EQ(Figures(33).size(), 49u);
    view.SetWeatherCount(0, true);
    EXPECT_EQ(view.GetWeatherActive(), 0u);
    EXPECT_TRUE(Figures(33).empty());
    EXPECT_EQ(test::StandInFigure::Alive(), 0);
}

TEST_F(TownLifeTest, WaterAnimationsComeFasterInStrongerWind) {
    struct Case {
        uint8_t wind;
        uint32_t step;
    };
    // A frame after the spawner caught up: calm waits 50 ms from that frame.
    const Case cases[] = {{0, 51}, {1, 4950 / 99}, {3, 4950 / 131}, {20, 2}};
    Fill(kLayerGround, kWater);
    view.SetTown(kOpenSeaPlace);
    uint32_t now = 5000;
    for (const Case& c : cases) {
        view.SetWind(0, c.wind);
        Frame(now);  // far behind: starts from now
        Frame(now + 1);
        // Calm counts from the second frame, 1 + 50 = 51. The windy cases count from the first:
        // 4950 / 99 = 50, and 4950 / 131 = 37 after integer division.
        EXPECT_EQ(view.GetNextWaveTime(), now + c.step) << int(c.wind);
        // The jump of 5000 ms puts the timer far behind again for the next case.
        now += 5000;
    }
    EXPECT_FALSE(Figures(18).empty());
}

TEST_F(TownLifeTest, FishFollowTheTownsSizeAndTheIceSpreadsOncePerFreeze) {
    struct Case {
        int32_t place, population;
        uint32_t fish;
    };
    // The open sea has its forty fish whatever the population, so the last case can leave it at 0.
    const Case cases[] = {{1, 400, 5}, {1, 700, 10}, {1, 1001, 15}, {kOpenSeaPlace, 0, 40}};
    uint32_t now = 1000;
    for (const Case& c : cases) {
        // A map the size the fish's tile ranges are made for.
        FreshTown(c.place, 128, 226);
        Fill(kLayerGround, kWater);
        town->population = c.population;
        // Sixty frames are more than the largest number of fish, so one new fish a frame would be
        // enough to reach it.
        for (int i = 0; i < 60; ++i) Frame(now += 20);
        EXPECT_EQ(view.GetFishCount(), c.fish) << c.place << " " << c.population;
        EXPECT_EQ(Figures(27).size(), c.fish);
    }
    FreshTown(1, 128, 226);
    Fill(kLayerGround, kWater);
    // Floes are water animations, code 18, told apart from waves by the 199 in the low byte of
    // their second start value.
    auto floes = [this] {
        const auto anims = Figures(18);
        return std::count_if(anims.begin(), anims.end(), [](const test::StandInFigure* f) { return (f->second & 0xFF) == 199; });
    };
    town->situation |= TownSituation::kIce;
    Frame(now += 20);
    const auto first = floes();
    EXPECT_GT(first, 10);
    Frame(now += 20);
    EXPECT_EQ(floes(), first) << "one spread per freeze";
    town->situation &= ~TownSituation::kIce;
    // A frame has to pass with the ice gone, otherwise the view would see one long freeze and not
    // spread again.
    Frame(now += 20);
    town->situation |= TownSituation::kIce;
    Frame(now += 20);
    EXPECT_GT(floes(), first + 10) << "a new freeze spreads again";
}

TEST_F(TownLifeTest, FloesFadeInOneAfterAnotherAcrossTheHarbour) {
    struct Fade {
        CCreature* floe;
        uint32_t delay;
        int32_t rate;
    };
    // Static for the sake of the lambda, which has no capture; emptied first, as it outlives the
    // test.
    static std::vector<Fade> fades;
    fades.clear();
    CLightningView::SetOneShotFade(
        [](CCreature& floe, uint32_t delay, int32_t rate) { fades.push_back({&floe, delay, rate}); });
    FreshTown(1, 128, 226);
    Fill(kLayerGround, kWater);
    town->situation |= TownSituation::kIce;
    Frame(1020);
    std::vector<CCreature*> floes;
    for (test::StandInFigure* f : Figures(18))
        if ((f->second & 0xFF) == 199) floes.push_back(f);
    ASSERT_GT(floes.size(), 10u);
    // Equal counts, together with the search below, tie the recorded fades to the floes that were
    // made.
    ASSERT_EQ(fades.size(), floes.size()) << "every floe fades in";
    std::set<uint32_t> delays;
    for (const Fade& fade : fades) {
        EXPECT_NE(std::find(floes.begin(), floes.end(), fade.floe), floes.end());
        int32_t x = 0, y = 0;
        fade.floe->GetPosition(x, y);
        // The delay follows from the place alone: a floe at 1700,1550 waits 3250 % 3000 = 250.
        // Neighbours therefore start close together and the fade runs across the water.
        EXPECT_EQ(fade.delay, uint32_t((x + y) % 3000));
        EXPECT_EQ(fade.rate, 128);
        delays.insert(fade.delay);
    }
    EXPECT_GT(delays.size(), floes.size() / 2) << "not all at once";
}

TEST_F(TownLifeTest, APlaceWithoutRoadsSpawnPointsOrWaterPeoplesNothing) {
    // The town is large and content, so the missing roads and spawn points are all that keeps the
    // figures away.
    for (int i = 0; i < 4; ++i) town->citizens[size_t(i)] = town->citizensYesterday[size_t(i)] = 5000;
    town->satisfaction = {100, 100, 100, 100};
    view.PopulateTown();
    view.SpawnAnimals();
    view.SpawnEntertainers();
    for (uint32_t now = 1000; now < 20000; now += 1559) Frame(now);
    EXPECT_TRUE(Figures(0).empty() && Figures(3).empty() && Figures(16).empty() && Figures(17).empty());
    EXPECT_TRUE(Figures(27).empty()) << "no water, no fish";
    // A map smaller than the water's tile ranges: nothing read off it.
    ASSERT_TRUE(view.AllocateLayers(8, 8));
    // Now there is water, unlike above, so only the small size of the map can keep waves and fish
    // from appearing.
    Fill(kLayerGround, kWater);
    for (uint32_t now = 30000; now < 31000; now += 20) Frame(now);
    EXPECT_TRUE(Figures(18).empty() && Figures(27).empty());
    // No map at all: no bird, no point to fly to.
    view.UnloadTown();
    view.SpawnBirds();
    EXPECT_TRUE(Figures(15).empty());
    // Starts at -1 so that the zeros below must have been written by the call, even with no map to
    // choose from.
    int32_t x = -1, y = -1;
    view.RandomPointOutsideView(50, 50, &x, &y);
    EXPECT_EQ(std::pair(x, y), std::pair(0, 0));
}

} // namespace
} // namespace velmora
