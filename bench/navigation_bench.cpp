// Sea navigation on the generated chart. BuildTownRoutes runs at every game
// start and load: 40 x 40 town routes and the sea spots of every town.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "ships/SeaNavigator.h"
#include "sim/GameState.h"
#include "world/TownTable.h"
#include "world/World.h"

#include "SeaData.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace velmora;

void BM_BuildTownRoutes(benchmark::State& state) {
    CGameState game;
    if (!bench::LoadSeaData(game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    // The 40 towns of the table in play, each at its own entry.
    game.world.Clear(0);
    for (int t = 0; t < 40; ++t) game.world.AppendTown(static_cast<uint8_t>(t), 0, game.names);
    for (auto _ : state) {
        game.navigator.BuildTownRoutes(game.world, game.townTable);
        benchmark::DoNotOptimize(game.navigator.TownRoute(0, 39));
    }
}
BENCHMARK(BM_BuildTownRoutes)->Unit(benchmark::kMillisecond);

void BM_FindRouteAcrossTheChart(benchmark::State& state) {
    CGameState game;
    if (!bench::LoadSeaData(game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    const CTownTable& table = game.townTable;
    CSeaNavigator& navigator = game.navigator;
    const TownTableEntry& a = table.Get(0);  // London
    const TownTableEntry& b = table.Get(38); // Reval
    for (auto _ : state) {
        SeaRoutePtr r;
        navigator.FindRouteDirect({{static_cast<int16_t>(a.approachX + 3), static_cast<int16_t>(a.approachY)},
                                        {static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}},
                                   r);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_FindRouteAcrossTheChart)->Unit(benchmark::kMicrosecond);

} // namespace
