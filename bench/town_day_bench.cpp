// Days of a world of the forty towns, each with its population, houses,
// production units and workshops, and a dozen trading offices with
// businesses: the towns' days inside the world's clock. Reports game days per
// second. Ships, events and battles are idle, so the measure is the towns and
// offices.

#include "../tests/world/TownDayKit.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "session/GameSession.h"
#include "world/Business.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

void BM_FortyTownDays(benchmark::State& state) {
    CGameSession session;
    session.Reset();
    session.OpenLocalGame(kSessionSingle);
    CGameState& game = session.State();
    const int days = static_cast<int>(state.range(0));
    int64_t run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MakeTownWorld(game, 40, 13);
        game.jobRequests.Clear();
        state.ResumeTiming();
        AdvanceTime(game, game.world.tick + static_cast<uint32_t>(days) * kTicksPerDay);
        benchmark::DoNotOptimize(game.world.GetTown(0)->population);
        run += days;
    }
    state.counters["days/s"] = benchmark::Counter(static_cast<double>(run), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FortyTownDays)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

} // namespace
