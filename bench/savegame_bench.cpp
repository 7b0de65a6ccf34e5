// Save and load time of a full world: every save, autosave and join of a
// network game writes or reads one such image.
#include "world/TownTable.h"
#include "world/EventQueue.h"
#include "world/NameLists.h"
#include "rules/Tick.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velmora;

// 40 towns, 45 merchants with an office in every tenth town, a fleet and a
// queue of events, run for a week.
void MakeFullGame(CGameSession& session) {
    session.Reset();
    session.OpenLocalGame(kSessionSingle | kSessionRunning);
    session.ResetGameState();
    CGameState& game = session.State();
    CWorld& world = game.world;
    world.Clear(1345 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 40; ++t) world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), game.names);
    for (int m = 0; m < 45; ++m) {
        world.AddMerchant(static_cast<uint8_t>(m % 40), m == 0 ? 0 : 1, 1, 2);
        for (int t = m % 10; t < 40; t += 10) world.FindKontor(static_cast<uint16_t>(m), static_cast<uint16_t>(t), true);
    }
    world.FinishSetup(3);
    for (int s = 0; s < 300; ++s) {
        uint16_t index = 0;
        game.ships.AllocShip(world, game.townTable, &index, static_cast<uint8_t>(s % 40), ShipKind::InPort);
    }
    for (int e = 0; e < 400; ++e)
        if (CEvent* ev = game.events.Schedule(world.tick + 1000 + e * 37)) ev->type = 3;
    AdvanceTime(game, world.tick + kTicksPerWeek);
}

void BM_SaveImage(benchmark::State& state) {
    CGameSession session;
    MakeFullGame(session);
    for (auto _ : state) {
        ByteWriter w;
        session.SaveGameState(session.State(), w);
        CCompressor c;
        auto block = c.Compress(w.Data());
        benchmark::DoNotOptimize(block.data());
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(w.Size()));
    }
}
BENCHMARK(BM_SaveImage)->Unit(benchmark::kMillisecond);

void BM_LoadImage(benchmark::State& state) {
    CGameSession session;
    MakeFullGame(session);
    ByteWriter w;
    session.SaveGameState(session.State(), w);
    CCompressor c;
    const std::vector<uint8_t> block = c.Compress(w.Data());
    for (auto _ : state) {
        std::vector<uint8_t> raw;
        c.Decompress(block, raw);
        session.ResetGameState();
        ByteReader r(raw);
        bool ok = session.LoadGameState(session.State(), r, false, nullptr);
        benchmark::DoNotOptimize(ok);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(raw.size()));
    }
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

} // namespace
