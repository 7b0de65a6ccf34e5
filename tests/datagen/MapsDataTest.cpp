// The generated standard map loads, can start a game, and gives the world
// the trades it lives on.
#include "kit/DataFolder.h"
#include "kit/Reload.h"
#include "kit/StandardGame.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "rules/GameCommand.h"
#include "rules/PrinceCommands.h"
#include "world/TileGeometry.h"
#include "world/TownMapFile.h"
#include "rules/DebugSteps.h"
#include "sim/GameState.h"
#include "session/MapSetup.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownGathering.h"
#include "world/TownGrid.h"
#include "world/TownUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

using namespace velmora;

TEST(GeneratedMaps, TheStandardMapOffersHomeTownsAndTrades) {
    std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::current_path(VELMORA_DATA_DIR);
    CMapSetup map;
    std::string error;
    const bool loaded = map.Load("Standard24", &error);
    std::filesystem::current_path(old);
    ASSERT_TRUE(loaded) << error;
    EXPECT_EQ(map.count, 24);
    EXPECT_GE(map.NextHomeTown(0), 0);
    for (int i = 0; i < map.count; ++i) {
        EXPECT_EQ(map.townIndex[i], i);
        EXPECT_NE(map.fullTrades[i] | map.reducedTrades[i], 0u) << "town " << i << " has a trade";
    }
}

// The towns of a game started on the standard map between them make every
// good the map's draw can hand out (all but pottery, which it never gives),
// and grain grows in several towns, at the full level in more than one: a
// world of some 24,000 people eats far more bread than two reduced farms give.
TEST(GeneratedMaps, TheStandardWorldMakesEveryGoodAndGrowsGrainInSeveralTowns) {
    test::InDataFolder folder;
    CGameSession session;
    ASSERT_TRUE(test::StartStandardGame(session, 1345));
    const CWorld& world = session.State().world;
    ASSERT_EQ(world.GetTownCount(), 24u);

    constexpr int kGrain = 0, kPottery = 18;
    constexpr uint16_t kFullLevel = 1024;
    const auto unitOf = [](int good) {
        return static_cast<int>(std::find(kTypeGood.begin(), kTypeGood.end(), good) - kTypeGood.begin());
    };
    for (int unit = 4; unit < kTownUnitCount; ++unit) {
        if (kTypeGood[unit] == kPottery) continue;
        int makers = 0;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t)
            if (world.GetTown(t)->production[unit].typeEfficiency > 0) ++makers;
        EXPECT_GE(makers, 1) << "no town makes good " << int(kTypeGood[unit]);
    }
    int grainTowns = 0, fullGrainTowns = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const uint16_t level = world.GetTown(t)->production[unitOf(kGrain)].typeEfficiency;
        grainTowns += level > 0;
        fullGrainTowns += level >= kFullLevel;
    }
    EXPECT_GE(fullGrainTowns, 2);
    EXPECT_GE(grainTowns, 4);
}

// Beggars are the only hands a merchant's business can hire, and they come
// to a town only while the beggars' own contentment is above zero, a value
// the daily step never moves. A world whose towns started with it at zero
// kept eight beggars a town for good, and the merchants' farms stood empty.
TEST(GeneratedMaps, TheStandardWorldsTownsDrawTheHandsItsBusinessesHire) {
    test::InDataFolder folder;
    CGameSession session;
    ASSERT_TRUE(test::StartStandardGame(session, 1345));
    test::RunSessionDays(session, 30);
    const CWorld& world = session.State().world;
    int32_t beggars = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        EXPECT_GT(world.GetTown(t)->satisfaction[3], 0) << "town " << t;
        beggars += world.GetTown(t)->citizens[3];
    }
    // Eight a town is where the pool rests when none may come.
    constexpr int32_t kFloorPerTown = 8;
    EXPECT_GT(beggars, 5 * kFloorPerTown * int32_t(world.GetTownCount()) / 4);
}

namespace {

// A new standard game on the test session and the same game saved and
// loaded into a state of its own.
std::unique_ptr<CGameState> StartStandardGameAndReload() {
    TestSession().Reset();
    if (!test::StartStandardGame(TestSession(), 1345)) return nullptr;
    CGameState& state = TestSession().MutableState();
    auto loaded = std::make_unique<CGameState>();
    loaded->names = state.names;
    loaded->townTable = state.townTable;
    const std::vector<uint8_t> saved = test::SavedGameImage(state);
    ByteReader reader(saved);
    std::string error;
    if (!TestSession().LoadGameState(*loaded, reader, false, &error)) {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return loaded;
}

} // namespace

// A festival draws the town's walkers to its gathering points: every town
// of a new standard game has all eight on its market square, and a loaded
// game, which does not save them, finds the same ones.
TEST(GeneratedMaps, EveryStandardTownGathersOnItsMarketSquareAlsoAfterALoad) {
    test::InDataFolder folder;
    const std::unique_ptr<CGameState> loaded = StartStandardGameAndReload();
    ASSERT_TRUE(loaded);
    CGameState& state = TestSession().MutableState();
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        SCOPED_TRACE(t);
        const CTown& town = *state.world.GetTown(t);
        CTownGrid laid;
        ASSERT_TRUE(laid.LoadTow(town.layoutId));
        for (const CTown::GatheringPoint& p : town.gatheringPoints) {
            EXPECT_EQ(laid.Cell(p.row, p.col), grid::kMarketSquare) << int(p.row) << ", " << int(p.col);
            EXPECT_LE(std::abs(p.row - town.grid.centre.row), 2);
            EXPECT_LE(std::abs(p.col - town.grid.centre.col), 2);
        }
        const CTown& again = *loaded->world.GetTown(t);
        for (size_t i = 0; i < town.gatheringPoints.size(); ++i) {
            EXPECT_EQ(again.gatheringPoints[i].row, town.gatheringPoints[i].row);
            EXPECT_EQ(again.gatheringPoints[i].col, town.gatheringPoints[i].col);
        }
    }
    // A town without ground has none.
    CTown bare;
    FindGatheringPoints(bare);
    for (const CTown::GatheringPoint& p : bare.gatheringPoints) EXPECT_EQ(p.row, 255);
}

// The market stalls stand at the ground's stall points (the town shows
// them while its market is open): every town of a new standard game has
// some on its market square, none on a gathering point, each on market
// ground inside the walls, the cell whose byte the stall's picture is
// keyed by; the ground is saved with the town, so a loaded game has them
// where the new one had.
TEST(GeneratedMaps, EveryStandardTownHasMarketStallsOnItsSquareAlsoAfterALoad) {
    test::InDataFolder folder;
    const std::unique_ptr<CGameState> loaded = StartStandardGameAndReload();
    ASSERT_TRUE(loaded);
    const CGameState& state = TestSession().State();
    constexpr int kFirstStall = 16, kStalls = 16;
    constexpr uint8_t kMarketInsideWalls = grid::kMarketSquare | grid::kOccupied;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        SCOPED_TRACE(t);
        const CTown& town = *state.world.GetTown(t);
        EXPECT_TRUE(town.buildingFlags & TownBuildings::kMarketOpen);
        CTownGrid laid;
        ASSERT_TRUE(laid.LoadTow(town.layoutId));
        int stalls = 0;
        for (int p = kFirstStall; p < kFirstStall + kStalls; ++p) {
            const GridPoint& pt = town.grid.points[size_t(p)];
            const GridPoint& again = loaded->world.GetTown(t)->grid.points[size_t(p)];
            EXPECT_EQ(again.row, pt.row);
            EXPECT_EQ(again.col, pt.col);
            if (pt.IsNone()) continue;
            ++stalls;
            EXPECT_EQ(laid.Cell(pt.row, pt.col), grid::kMarketSquare) << int(pt.row) << ", " << int(pt.col);
            EXPECT_EQ(town.grid.Cell(pt.row, pt.col), kMarketInsideWalls) << int(pt.row) << ", " << int(pt.col);
            for (const CTown::GatheringPoint& g : town.gatheringPoints)
                EXPECT_FALSE(g.row == pt.row && g.col == pt.col) << "a stall on a gathering point";
        }
        EXPECT_GE(stalls, 1);
    }
}

// The developer window's automatic building on a standard town's ground,
// which has the house lots a small test town lacks: the busy trades get
// their businesses and the town houses of all three classes for the
// workers they bring, standing on its ground as orders of its builders.
TEST(GeneratedMaps, AutomaticBuildingHousesTheBusyTradesWorkersOnATownsGround) {
    test::InDataFolder folder;
    CGameSession session;
    ASSERT_TRUE(test::StartStandardGame(session, 1345));
    CGameState& state = session.MutableState();
    const uint16_t home = state.world.GetMerchant(uint16_t(session.localMerchant))->homeTown;
    CTown& town = *state.world.GetTown(home);
    ASSERT_TRUE(state.world.GetKontor(town.firstKontor)) << "no office in the home town";
    constexpr std::array<int, 3> kHouseKinds = {21, 24, 27};
    auto built = [&](int kind) {
        int n = 0;
        for (uint16_t i = town.constructionHead, steps = 0; i < town.Capacity() && steps++ <= town.Capacity();
             i = town.buildings[i].next)
            n += town.buildings[i].kind == kind;
        return n;
    };
    auto businesses = [&] {
        int n = 0;
        for (int kind = 4; kind <= 20; ++kind) n += built(kind);
        return n;
    };
    struct Case {
        int busyTrades, housesEach;
    };
    for (const Case c : {Case{1, 1}, Case{7, 2}}) {
        SCOPED_TRACE(testing::Message() << c.busyTrades << " busy trades");
        for (CTownUnit& unit : town.production) unit.typeEfficiency = 250;
        for (int k = 0; k < c.busyTrades; ++k) town.production[size_t(20 - 2 * k)].typeEfficiency = 251;
        std::array<int, 3> before{};
        for (size_t h = 0; h < kHouseKinds.size(); ++h) before[h] = built(kHouseKinds[h]);
        const int businessesBefore = businesses();
        // The inner ring holds a new game's town and a few houses more: the
        // newcomers of seven busy trades live within the town's next ring.
        if (c.busyTrades > 1) {
            ASSERT_TRUE(ExecuteDebugStep(state, {uint16_t(DebugStepKind::kFinishWall), home}));
        }
        ASSERT_TRUE(ExecuteDebugStep(state, {uint16_t(DebugStepKind::kAutoBuild), home}));
        for (size_t h = 0; h < kHouseKinds.size(); ++h)
            EXPECT_EQ(built(kHouseKinds[h]) - before[h], c.housesEach) << "houses of kind " << kHouseKinds[h];
        EXPECT_GT(businesses(), businessesBefore);
        EXPECT_LE(businesses() - businessesBefore, c.busyTrades);
    }
}

namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// The developer window's siege (command 142 with army kind 0, strength 127,
// no prince) besieges every town of a new standard game: each ring has a
// gate on each of the town's three roads, and the army needs three gates or
// loopholes. It chooses its breach among the three, gathers before it
// outside the walls, on a road of the town's map that comes in at the
// map's top row (the road its engines roll down), and camps by that road.
TEST(GeneratedMaps, EveryStandardTownIsBesiegedBeforeAGateOnItsRoad) {
    test::InDataFolder folder;
    CGameSession session;
    ASSERT_TRUE(test::StartStandardGame(session, 1345));
    CGameState& state = session.MutableState();
    std::set<int> breaches;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        SCOPED_TRACE(t);
        const CTown& town = *state.world.GetTown(t);
        ExecuteCommand(state, ToCommand(cmd::StartSiege{int32_t(t), 0, 127, 0}));
        const CTownGuard& guard = *state.world.GetTownGuard(t);
        ASSERT_TRUE(guard.army && guard.army->IsActive()) << "command 142 was refused";
        const CFuerst& army = *guard.army;
        for (uint32_t cursor : army.wallCursors) EXPECT_LT(cursor, town.Capacity()) << "a missing gate";
        breaches.insert(army.breachIndex);
        ASSERT_GE(army.assemblyX, 0);
        EXPECT_FALSE(town.grid.Cell(army.assemblyX, army.assemblyY) & grid::kOccupied) << "gathers inside the walls";

        const std::string base = "iso/maps/" + std::to_string(town.layoutId);
        int32_t gridCol = 0, gridRow = 0;
        ASSERT_EQ(ParseTownFileHeader(FileBytes(base + ".map"), gridCol, gridRow), "");
        PathLists paths;
        SpawnLists spawn;
        ASSERT_EQ(ParsePathFile(FileBytes(base + ".nod"), paths), "");
        ASSERT_EQ(ParseSpawnFile(FileBytes(base + ".spw"), spawn), "");
        const int32_t ax = army.assemblyX + gridCol, ay = army.assemblyY + gridRow;
        // The road whose point lies by the tile before the breach, as the
        // view looks for it.
        const std::vector<TownPoint>* entry = nullptr;
        for (const std::vector<TownPoint>& road : paths[1])
            for (const TownPoint& p : road) {
                const TileIndex tile = TileUnder(kStandardTileShape, p.col, p.row);
                const int32_t dx = tile.col - ax, dy = tile.row - ay;
                if (!entry && 4 * dx * dx + dy * dy < 16) entry = &road;
            }
        ASSERT_NE(entry, nullptr) << "no road by the tile before the breach at " << ax << ", " << ay;
        const TileIndex in = TileUnder(kStandardTileShape, entry->front().col, entry->front().row);
        EXPECT_EQ(in.row, 0) << "the army's road comes in at the map's top row";
        EXPECT_TRUE(std::any_of(spawn[4].begin(), spawn[4].end(),
                                [&in](const TownPoint& p) { return std::abs(p.col - in.col) <= 2 && p.row <= 1; }))
            << "a camp by the army's road";
    }
    // The towns' people choose different gates for the breach.
    EXPECT_EQ(breaches.size(), 3u);
}

namespace {

// The buildings the layout gives a site of their own. It spaces their
// pictures, not their grounds: the hall's ground reaches over the guild's.
bool OnFixedSite(uint8_t kind) {
    return kind == 1 || kind == 3 || kind == 5 || (kind >= 31 && kind <= 37) || kind == 39 || kind == 46 ||
           kind == 47;
}

} // namespace

// A year of a new standard game: the towns, the computer merchants and the
// player's rota put up houses and businesses on the sites their grids
// offer, and no building's ground reaches over another's, nor over the
// ground the town's public buildings stand on from the start.
TEST(GeneratedMaps, AfterAYearNoBuildingOfAStandardTownStandsOnAnother) {
    test::InDataFolder folder;
    CGameSession session;
    ASSERT_TRUE(test::StartStandardGame(session, 1345));
    const uint32_t start = session.State().world.tick;
    test::RunSessionDays(session, 365);
    const CGameState& state = session.State();
    ASSERT_GE(state.world.tick, start + 360 * kTicksPerDay);
    int buildings = 0;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const CTown& town = *state.world.GetTown(t);
        std::vector<uint16_t> heads = {town.constructionHead, town.publicHead, town.fireHead};
        state.world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown,
                                             [&](uint16_t, const CKontor& k) {
                                                 heads.push_back(k.firstBuilding);
                                                 heads.push_back(k.firstHouse);
                                             });
        // Each cell of the grid, and the building whose ground it is.
        std::map<std::pair<int, int>, const CTownBuilding*> ground;
        for (uint16_t head : heads)
            for (uint16_t i = head, steps = 0; i < town.Capacity() && steps++ <= town.Capacity();
                 i = town.buildings[i].next) {
                const CTownBuilding& b = town.buildings[i];
                // A street has no place of its own.
                if (b.row == 0xFF) continue;
                ++buildings;
                const bool turned = b.kind >= 21 && b.kind <= 30 && b.variant == CTownGrid::kOtherOrientation;
                const FootprintSize fp = CTownGrid::FootprintOf(turned ? 1 : CTownGrid::FootprintClassOf(b.kind));
                for (int line = 0; line < fp.lines; ++line)
                    for (int cell = 0; cell < fp.cells; ++cell) {
                        int r = b.row, c = b.col;
                        CTownGrid::StepLattice(r, c, cell, line);
                        const auto [at, fresh] = ground.emplace(std::pair{r, c}, &b);
                        if (!fresh && OnFixedSite(b.kind) && OnFixedSite(at->second->kind)) continue;
                        EXPECT_TRUE(fresh) << "town " << t << ": kind " << int(b.kind) << " at (" << int(b.row) << ", "
                                           << int(b.col) << ") stands on kind " << int(at->second->kind) << " at ("
                                           << int(at->second->row) << ", " << int(at->second->col) << ")";
                    }
            }
    }
    EXPECT_GT(buildings, 40 * 10);
}
