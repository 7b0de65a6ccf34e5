// One frame of the sea chart and the sea overview map over a full sea: 40
// towns, 26 merchants and 300 ships, most of them at sea, the local
// player's ships seeing two others each. Both updates run every frame the
// chart shows; together they should stay well under half a millisecond.
#include "BenchTown.h"

#include "2DLib/FrameClock.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <filesystem>

using namespace velmora;

namespace {

constexpr int kTowns = 40, kMerchants = 26, kShips = 300;

// The sea as a game in its second year has it: every merchant with an
// office in every tenth town, each fifth ship in port, the rest at sea
// spread over the chart; every tenth ship is the local player's, at sea.
size_t MakeSea(CGameSession& session) {
    session.Reset();
    session.OpenLocalGame(kSessionSingle | kSessionRunning);
    session.ResetGameState();
    CGameState& game = session.MutableState();
    CWorld& world = game.world;
    world.Clear(1301 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < kTowns; ++t) world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), game.names);
    for (int m = 0; m < kMerchants; ++m) {
        world.AddMerchant(static_cast<uint8_t>(m % kTowns), m == 0 ? 0 : 1, 1, 2);
        for (int t = m % 10; t < kTowns; t += 10)
            world.FindKontor(static_cast<uint16_t>(m), static_cast<uint16_t>(t), true);
    }
    world.FinishSetup(1);
    std::vector<uint16_t> own;
    for (int s = 0; s < kShips; ++s) {
        uint16_t index = 0;
        CShip* ship =
            game.ships.AllocShip(world, game.townTable, &index, static_cast<uint8_t>(s % kTowns), ShipKind::InPort);
        if (!ship) continue;
        ship->owner = static_cast<uint8_t>(s % kMerchants);
        if (s % 10 == 1) {
            ship->owner = 0;
            own.push_back(index);
        }
        if (s % 5 == 0) continue;
        ship->state = kShipAtSea;
        ship->SetChartPos(40 + (s * 397) % 2320, 40 + (s * 211) % 1720);
    }
    CMerchant& me = *world.GetMerchant(0);
    me.firstShip = own.empty() ? 0xFFFF : own.front();
    for (size_t i = 0; i < own.size(); ++i) {
        CShip& ship = *game.ships.GetShip(own[i]);
        ship.nextOfOwner = i + 1 < own.size() ? own[i + 1] : 0xFFFF;
        ship.contacts[0] = static_cast<uint16_t>((own[i] + 1) % kShips);
        ship.contacts[1] = static_cast<uint16_t>((own[i] + 2) % kShips);
    }
    session.localMerchant = 0;
    return own.size();
}

void ChartAndOverviewUpdate(benchmark::State& state) {
    if (!bench::OpenBenchScreen(1024, 768)) return state.SkipWithError("no graphics library");
    std::error_code ec;
    std::filesystem::current_path(VELMORA_DATA_DIR, ec);
    if (ec) return state.SkipWithError("no data set");
    const size_t ownShips = MakeSea(TheSession());
    CNavMap& chart = Windows().Make<CNavMap>(WindowId::NavMap);
    CSeaMap& map = Windows().Make<CSeaMap>(WindowId::SeaMap);
    chart.SetPos(0, 40);
    chart.SetSize(800, 728, 0);
    chart.Load(CNavMap::kScript, 0);
    chart.InitTownArrays();
    chart.MarkLocalOffices(TheSession().State());
    chart.SetVisible(true);
    chart.Enable(true);
    map.SetPos(820, 400);
    if (!map.Load(CSeaMap::kScript, 0)) return state.SkipWithError("no overview picture");
    map.BuildTownList();
    map.SetVisible(true);
    chart.CenterOn(1200, 900);
    for (auto _ : state) {
        g_FrameClock.gameClock += 16;
        g_FrameClock.frameTime += 16;
        chart.Update();
        map.Update();
    }
    state.counters["seen"] = static_cast<double>(map.GetSeenDots().size());
    state.counters["own"] = static_cast<double>(map.GetOwnDots().size());
    state.counters["ownShips"] = static_cast<double>(ownShips);
    Windows().Clear();
    TheSession().ResetGameState();
    TheSession().Reset();
}
BENCHMARK(ChartAndOverviewUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

