// Ticks of a world running 200 missions at once, each waking every few
// ticks to read the world (towns, merchants, ships) and compute on its
// variables: the interpreter's cost in the tick. Reports ticks per second.

#include "../tests/world/TownDayKit.h"
#include "MissionAssembler.h"
#include "rules/MissionScript.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "world/MissionImage.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velmora;

// Each pass adds a random town's population to total and one to count, then sleeps for wait ticks
// and starts again at top. The loop ends only when count reaches limit, so at three ticks a pass a
// mission lasts about 3,000,000 ticks, or some 11,700 iterations of 256.
constexpr const char* kBusyMission =
    "var wait town people total one limit count leader dist other\n"
    "    set wait 3\n"
    "    set one 1\n"
    "    set limit 1000000\n"
    "top:\n"
    "    random_town town\n"
    "    population town people\n"
    "    add total people total\n"
    "    leading_human leader\n"
    "    town_distance town one dist\n"
    "    add count one count\n"
    "    jlt count limit more done\n"
    "more:\n"
    "    wait_ticks wait top\n"
    "done:\n"
    "    end\n";

constexpr int kMissions = 200;

void BM_MissionTicks(benchmark::State& state) {
    CGameState game;
    test::MakeTownWorld(game, 40, 13);
    const missionasm::Assembled image = missionasm::Assemble(kBusyMission);
    if (!image.ok || !game.missions.AddScript(1, image.image)) {
        state.SkipWithError("the mission does not assemble");
        return;
    }
    for (int m = 0; m < kMissions; ++m) {
        // The remainder staggers the first wakes over three successive ticks (67, 67 and 66
        // missions), matching the script's wait of 3, so the load is spread instead of falling on
        // one tick in three.
        const uint16_t ev = game.events.ScheduleIndex(game.world.tick + static_cast<uint32_t>(m % 3));
        CEvent& e = *game.events.GetEvent(ev);
        e.type = EREIGNIS_MISSION;
        e.params = {};
        e.SetU32At(mission::kEventScript, game.missions.GetScript(1));
        e.SetU16At(mission::kEventNumber, 1);
        // One zero for each of the ten names in the script's var line; total and count rely on it,
        // since the script adds to them without setting them first.
        game.events.SetMissionVariables(ev, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
    int64_t ticks = 0;
    for (auto _ : state) {
        for (int t = 0; t < 256; ++t) {
            AdvanceTick(game);
            // Nothing here consumes the outbox, so it is emptied after every tick to keep it from
            // growing during the run.
            game.outbox.clear();
        }
        ticks += 256;
    }
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MissionTicks)->Unit(benchmark::kMillisecond);

} // namespace
