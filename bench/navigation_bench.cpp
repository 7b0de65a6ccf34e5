// Sea navigation on the generated chart. BuildTownRoutes runs at every game
// start and load: 40 x 40 town routes and the sea spots of every town, all
// searched on the chart's first build and taken from its store afterwards.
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

// Argument 0: the first build on a freshly loaded chart; 1: a build on a
// chart that has given its routes before (every later start and load).
void BM_BuildTownRoutes(benchmark::State& state) {
    CGameState game;
    if (!bench::LoadSeaData(game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    // The 40 towns of the table in play, each at its own entry.
    game.world.Clear(0);
    for (int t = 0; t < 40; ++t) game.world.AppendTown(static_cast<uint8_t>(t), 0, game.names);
    const CSeaNavigator fresh = game.navigator;
    if (state.range(0)) game.navigator.BuildTownRoutes(game.world, game.townTable);
    for (auto _ : state) {
        if (!state.range(0)) {
            state.PauseTiming();
            game.navigator = fresh;
            state.ResumeTiming();
        }
        game.navigator.BuildTownRoutes(game.world, game.townTable);
        benchmark::DoNotOptimize(game.navigator.TownRoute(0, 39));
    }
}
BENCHMARK(BM_BuildTownRoutes)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
