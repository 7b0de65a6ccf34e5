// A year at sea on the data set's chart: two route ships of the human
// merchant trading beer between two towns, three pirate settlements sending
// out their convoys, pirates spawned beside the route ships, and storms and
// cold areas placed by the weather's command. The same start gives the same
// game, and a game saved, loaded and played on goes on as the one that ran.

#include "TownDayKit.h"

#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/GameCommand.h"
#include "rules/PiratesAtSea.h"
#include "rules/SeaHazards.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;
constexpr int kBeer = 3;

struct InDataFolder {
    std::filesystem::path old = std::filesystem::current_path();
    InDataFolder() { std::filesystem::current_path(VELMORA_DATA_DIR); }
    ~InDataFolder() { std::filesystem::current_path(old); }
};

std::unique_ptr<CGameState> StateOnTheChart() {
    InDataFolder here;
    auto state = std::make_unique<CGameState>();
    state->seat.ownSlot = 0;
    std::string error;
    if (!state->townTable.LoadAll("./scripts/StadtDaten.ini") || !state->navigator.Load(&error))
        ADD_FAILURE() << "the data set's town table and chart: " << error;
    return state;
}

void Run(CGameState& state, Cmd cmd) {
    cmd.sender = kHostSlot;
    ExecuteCommand(state, cmd);
}

// A route ship of merchant 0 in town 0: beer bought at home, sold in town 1.
uint16_t RouteShip(CGameState& state) {
    CShipManager& sm = state.ships;
    uint16_t i = kNoIndex;
    CShip& s = *sm.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
    CMerchant& owner = *state.world.GetMerchant(0);
    s.owner = 0;
    s.nextOfOwner = owner.firstShip;
    owner.firstShip = i;
    s.shipClass = 1;
    s.capacity = 40000;
    s.maxHull = s.hull = 10000;
    s.crew = 30;
    s.supplies = 1792;
    s.captain = sm.AllocCaptain(state.world, false);
    s.RecountCargo();
    Run(state, Cmd(kNewRoute, i, 0, 2));
    const std::vector<uint16_t> ring = sm.Routes().Ring(s.routeStop);
    CRouteStop& home = *sm.Routes().Get(ring[0]);
    CRouteStop& away = *sm.Routes().Get(ring[1]);
    away.town = 1;
    home.limit.fill(0);
    home.amount.fill(0);
    away.limit.fill(0);
    away.amount.fill(0);
    home.limit[kBeer] = -100000;
    home.amount[kBeer] = 8000;
    away.limit[kBeer] = 1;
    away.amount[kBeer] = 100000;
    Run(state, Cmd(kSetRouteActive, i, 1));
    return i;
}

// Days of the sea year: the host's requests are carried out after each day,
// as the session would; the weather and the town actions come on fixed days.
void PlayDays(CGameState& state, int from, int to, uint16_t routeShip) {
    for (int d = from; d < to; ++d) {
        AdvanceTime(state, state.world.tick + kTicksPerDay);
        std::vector<Cmd> asked;
        asked.swap(state.outbox);
        for (const Cmd& cmd : asked) Run(state, cmd);
        if (d % 23 == 5) {
            const TownTableEntry& a = state.townTable.Get(state.world.townTableIndex[0]);
            const TownTableEntry& b = state.townTable.Get(state.world.townTableIndex[1]);
            Run(state, ToCommand(cmd::StartWeather{d % 3, 4000 + 20 * d, (a.approachX + b.approachX) / 2,
                                                   (a.approachY + b.approachY) / 2}));
        }
        if (d % 41 == 20) SpawnPirate(state, routeShip, d);
    }
}

std::unique_ptr<CGameState> SeaYearStart(uint16_t& routeShip) {
    auto state = StateOnTheChart();
    MakeTownWorld(*state, 6, 4);
    state->navigator.BuildTownRoutes(state->world, state->townTable);
    state->world.GetMerchant(0)->cash = 200000;
    for (int slot = 0; slot < 3; ++slot)
        Run(*state, Cmd(kCreatePirateNests, slot, slot, 1000 + slot * 77, 0x5A5A + slot));
    routeShip = RouteShip(*state);
    RouteShip(*state);
    return state;
}

int Hazards(const CGameState& state) {
    int n = 0;
    for (const SeaHazard& h : state.ships.hazards) n += h.ship < state.ships.ShipCount();
    return n;
}

TEST(SeaYear, AYearOfRoutesPiratesAndHazardsRunsTheSameTwice) {
    uint16_t ship1 = 0, ship2 = 0;
    auto first = SeaYearStart(ship1);
    auto second = SeaYearStart(ship2);
    const int32_t cash = first->world.GetMerchant(0)->cash;
    PlayDays(*first, 0, 365, ship1);
    PlayDays(*second, 0, 365, ship2);
    EXPECT_EQ(HashState(*first), HashState(*second));
    EXPECT_NE(first->world.GetMerchant(0)->cash, cash) << "the route ships traded";
    EXPECT_GE(first->ships.GetShip(ship1)->voyages, 2) << "and sailed their route";
    int pirateConvoys = 0;
    for (const CConvoy& c : first->ships.Convoys()) pirateConvoys += c.IsUsed() && c.state == kShipPirate;
    EXPECT_GT(pirateConvoys, 0);
    EXPECT_GT(Hazards(*first), 0);
}

TEST(SeaYear, AGameSavedLoadedAndPlayedOnGoesOnAsTheOneThatRan) {
    uint16_t ship = 0;
    auto running = SeaYearStart(ship);
    PlayDays(*running, 0, 120, ship);
    ByteWriter saved;
    TestSession().SaveGameState(*running, saved);
    auto loaded = StateOnTheChart();
    ByteReader r(saved.Data());
    std::string error;
    {
        InDataFolder here;
        ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    }
    loaded->seat.ownSlot = 0;
    // The session's rand and the statistics travel beside the save image:
    // the session seeds the one and keeps the other in a file of its own.
    loaded->rand = running->rand;
    loaded->statistics = running->statistics;
    ByteWriter again;
    TestSession().SaveGameState(*loaded, again);
    EXPECT_TRUE(saved.Data() == again.Data());
    PlayDays(*running, 120, 160, ship);
    PlayDays(*loaded, 120, 160, ship);
    EXPECT_EQ(HashState(*running), HashState(*loaded));
}

} // namespace
