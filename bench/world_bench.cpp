// A game year of the full world: the towns of the town table, one human and
// 25 computer merchants with 100 offices, ships sailing between the towns
// (the computer captains on their trading voyages), the 13 events of a new game
// (the ten-day pulse, the captains' supply, spice and the towns' requests
// among them) and events waiting in the queue (tests/world/FullWorldKit.h).
// Reports game ticks per second, and the ships at sea on the average tick.
//
// BM_WorldYear runs the year through the world's clock (AdvanceTime on the
// game state); BM_SessionYear through the session's fast-forward steps of
// 256 ticks, as a game at full speed runs; with 20 towns the merchants
// outnumber the towns and the host draws the world's happenings too.
// Arguments: ships, towns, waiting events. Run from the build folder (the data set in ./data) or set
// VELMORA_DATA_DIR. Each line is labelled with the hash of the state after
// the year, so that a change made for speed shows it left the results alone.

#include "../tests/world/FullWorldKit.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "session/SaveBlocks.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"

#include "SeaData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

using namespace velmora;

test::FullWorldSize SizeOf(const benchmark::State& state) {
    return test::FullWorldSize{static_cast<int>(state.range(1)), static_cast<int>(state.range(0)),
                               static_cast<int>(state.range(2))};
}

// Ships at sea now, for the cost of a ship-tick.
int ShipsAtSea(const CGameState& game) {
    int n = 0;
    for (uint16_t i = 0; i < game.ships.ShipCount(); ++i) n += game.ships.GetShip(i)->state == kShipAtSea;
    return n;
}

std::string HashText(const CGameState& game) {
    char text[24];
    std::snprintf(text, sizeof text, "hash=%016llx", static_cast<unsigned long long>(HashGameState(game)));
    return text;
}

// The cost of a ship-tick is the year's time less that of the same world
// without ships (ships=0), over the ship-ticks at sea.
void Report(benchmark::State& state, int64_t ticks, int64_t shipTicks) {
    state.counters["ticks/s"] = benchmark::Counter(static_cast<double>(ticks), benchmark::Counter::kIsRate);
    state.counters["at_sea"] = ticks > 0 ? static_cast<double>(shipTicks) / static_cast<double>(ticks) : 0.0;
}

// Ship-ticks at sea in a year, sampled once a day.
struct SeaSample {
    int64_t shipTicks = 0;
    void Day(const CGameState& game) { shipTicks += int64_t{ShipsAtSea(game)} * kTicksPerDay; }
};

void BM_WorldYear(benchmark::State& state) {
    auto game = std::make_unique<CGameState>();
    if (!bench::LoadSeaData(*game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    int64_t ticks = 0, shipTicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MakeFullWorld(*game, SizeOf(state));
        SeaSample sea;
        state.ResumeTiming();
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            test::SailIdleShipsOn(*game);
            AdvanceTime(*game, game->world.tick + kTicksPerDay);
            state.PauseTiming();
            sea.Day(*game);
            state.ResumeTiming();
        }
        ticks += kTicksPerYear;
        shipTicks += sea.shipTicks;
    }
    Report(state, ticks, shipTicks);
    // A change made for speed leaves the year's result alone: the label is
    // the state's hash after the (last) year.
    state.SetLabel(HashText(*game));
}

void BM_SessionYear(benchmark::State& state) {
    CGameSession session;
    session.Reset();
    session.OpenLocalGame(kSessionSingle);
    if (!bench::LoadSeaData(session.MutableState())) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    int64_t ticks = 0, shipTicks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CGameState& game = session.MutableState();
        test::MakeFullWorld(game, SizeOf(state));
        SeaSample sea;
        state.ResumeTiming();
        // A day per step of 256 ticks: the session runs what the step before
        // queued, then the step's ticks.
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            test::SailIdleShipsOn(game);
            const uint32_t now = game.world.tick;
            session.QueueCommand(CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now),
                                              static_cast<int32_t>(now + kMaxTicksFast), 0, 0));
            session.ProcessCommands(0);
            state.PauseTiming();
            sea.Day(game);
            state.ResumeTiming();
        }
        ticks += kTicksPerYear;
        shipTicks += sea.shipTicks;
    }
    Report(state, ticks, shipTicks);
    state.SetLabel(HashText(session.State()));
}

// The cost of events that wait: the full world's year with so many more
// events in the queue, all due a week after the year ends, so that none of
// them runs and every one of them waits the whole year. A quarter are loans,
// which every merchant's day looks at; they are owed by nobody to nobody, so
// that the world's year is the same whatever waits (the label's hash shows
// it). Argument: the waiting events; compare each line with waiting=0.
void BM_WaitingYear(benchmark::State& state) {
    auto game = std::make_unique<CGameState>();
    if (!bench::LoadSeaData(*game)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    static constexpr uint16_t kTypes[] = {EREIGNIS_KREDITE, EREIGNIS_GEBURTSTAG, EREIGNIS_REISENDER,
                                          EREIGNIS_LIEFERUNG};
    const int waiting = static_cast<int>(state.range(0));
    int64_t ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::MakeFullWorld(*game, test::FullWorldSize{40, 300, 0});
        const uint32_t after = game->world.tick + kTicksPerYear + kTicksPerDay;
        for (int k = 0; k < waiting; ++k) {
            const uint32_t spread = (static_cast<uint32_t>(k) * 2654435761u >> 12) % (7 * kTicksPerDay);
            CEvent* e = game->events.Schedule(after + spread);
            if (!e) break;
            e->type = kTypes[k % 4];
            e->params = {};
            e->SetI32At(8, 1000 + k);
            e->SetU32At(12, static_cast<uint32_t>(k));
            e->SetU8At(16, 255);
            e->SetU8At(17, 255);
        }
        state.ResumeTiming();
        for (uint32_t day = 0; day < kDaysPerYear; ++day) {
            test::SailIdleShipsOn(*game);
            AdvanceTime(*game, game->world.tick + kTicksPerDay);
        }
        ticks += kTicksPerYear;
    }
    Report(state, ticks, 0);
    state.SetLabel(HashText(*game));
}

// ships, towns, waiting events
void Sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"ships", "towns", "waiting"});
    for (int ships : {0, 50, 100, 300, 800}) b->Args({ships, 40, 400});
    for (int towns : {10, 20}) b->Args({300, towns, 400});
    for (int waiting : {0, 1600, 6400}) b->Args({300, 40, waiting});
}

BENCHMARK(BM_WorldYear)->Apply(Sizes)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_WaitingYear)->ArgName("waiting")->Arg(0)->Arg(1600)->Arg(6400)->Unit(benchmark::kMillisecond)
    ->Iterations(1)->UseRealTime();
BENCHMARK(BM_SessionYear)->Args({300, 40, 400})->Args({300, 20, 400})->ArgNames({"ships", "towns", "waiting"})
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
