// Days of a world of the forty towns, each with its population, houses,
// production units and workshops on its generated ground, and a dozen
// trading offices with businesses: the towns' days inside the world's clock,
// with the host's planning of each town (site searches for houses, public
// buildings, wells and defences; the commands it queues are sent and
// dropped each day, as the session sends them). Reports game days per
// second. Ships and battles are idle, so the measure is the towns and
// offices.

#include "../tests/world/TownDayKit.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "session/GameSession.h"
#include "world/Business.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

using namespace velmora;

void BM_FortyTownDays(benchmark::State& state) {
    CGameSession session;
    session.Reset();
    session.OpenLocalGame(kSessionSingle);
    CGameState& game = session.MutableState();
    const int days = static_cast<int>(state.range(0));
    int64_t run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MakeTownWorld(game, 40, 13);
        game.jobRequests.Clear();
        const std::filesystem::path cwd = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        for (uint32_t t = 0; t < 40; ++t) {
            CTown& town = *game.world.GetTown(t);
            town.grid.LoadTow(t);
            // Half the towns have yet to lay out their walls.
            if (t % 2 == 0) town.buildingFlags &= ~TownBuildings::kTownWall;
        }
        std::filesystem::current_path(cwd);
        state.ResumeTiming();
        for (int d = 0; d < days; ++d) {
            AdvanceTime(game, game.world.tick + kTicksPerDay);
            game.outbox.clear();
        }
        benchmark::DoNotOptimize(game.world.GetTown(0)->population);
        run += days;
    }
    state.counters["days/s"] = benchmark::Counter(static_cast<double>(run), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FortyTownDays)->Arg(30)->Arg(365)->Unit(benchmark::kMillisecond);

} // namespace
