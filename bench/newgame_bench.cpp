// A new game of forty towns built from its commands: the clock and the
// emptied game, the towns, every town's own merchant with his ships, the
// sea routes and the distance matrix, the rules, the towns' logic, the
// expedition targets, the pirate nests and twelve extra merchants. Target:
// under 0.5 s in a release build. The towns come in as the founding
// command's record step does (appended with their kind), so the figure is
// that of the commands here.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

#include "SeaData.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;
using Cmd = CGameCommand;

constexpr int kTowns = 40;

void Run(CGameState& game, const Cmd& cmd) { ExecuteCommand(game, cmd); }

void BuildNewGame(CGameState& game) {
    Run(game, Cmd(kNewGameStart, (1345 * 365 + 59) * 256, Cmd::Pack16(17, 300), Cmd::Pack16(4711, 3), 1));
    for (int t = 0; t < kTowns; ++t) {
        const uint8_t i = game.world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t % 7), game.names);
        game.world.GetTown(i)->situation = 0x20 | (t % 3 != 2 ? 0xC0 : 0);
    }
    Run(game, Cmd(kCreateComputerMerchants, Cmd::Pack16(0, 1), 750000, 0x12345678, 0x0F1E2D3C));
    Run(game, Cmd(kSetGameRules, Cmd::Pack16(0, 14), 2));
    Run(game, Cmd(kScheduleTownLogic, 101, 202, 303, 404));
    for (int d = 0; d < 15; ++d)
        Run(game, Cmd(kSetupExpeditionTarget, Cmd::Pack8(static_cast<uint8_t>(d < 12 ? d * 2 + 1 : 30 + d), 1, 2, 0),
                      0, 0, d));
    for (int n = 4; n >= 0; --n) Run(game, Cmd(kCreatePirateNests, n, 2, 1000 + n, 77));
    Run(game, Cmd(kCreateExtraMerchants, Cmd::Pack16(12, 2), 10000, 0x00050006, 0x00070008));
}

// Argument 0: the first game on a freshly loaded chart; 1: a later game
// (the chart has given its routes before).
void BM_NewGameOfFortyTowns(benchmark::State& state) {
    CGameState game;
    if (!bench::LoadSeaData(game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    game.names.Load();
    const CSeaNavigator fresh = game.navigator;
    if (state.range(0)) BuildNewGame(game);
    for (auto _ : state) {
        if (!state.range(0)) {
            state.PauseTiming();
            game.navigator = fresh;
            state.ResumeTiming();
        }
        BuildNewGame(game);
        benchmark::DoNotOptimize(game.world.GetTownDistance(0, kTowns - 1));
    }
    state.counters["merchants"] = game.world.GetMerchantCount();
}
BENCHMARK(BM_NewGameOfFortyTowns)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
