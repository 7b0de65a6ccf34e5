// Save and load time of a full world: every save, autosave and join of a
// network game writes or reads one such image.
#include "world/TownTable.h"
#include "world/EventQueue.h"
#include "world/NameLists.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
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
void MakeFullGame() {
    g_Session.Reset();
    g_Session.OpenLocalGame(kSessionSingle | kSessionRunning);
    g_Session.ResetGameState();
    g_World.Clear(1345 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 40; ++t) g_World.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), g_NameLists);
    for (int m = 0; m < 45; ++m) {
        g_World.AddMerchant(static_cast<uint8_t>(m % 40), m == 0 ? 0 : 1, 1, 2);
        for (int t = m % 10; t < 40; t += 10) g_World.FindKontor(static_cast<uint16_t>(m), static_cast<uint16_t>(t), true);
    }
    g_World.FinishSetup(3);
    for (int s = 0; s < 300; ++s) {
        uint16_t index = 0;
        g_ShipManager.AllocShip(g_World, g_TownTable, &index, static_cast<uint8_t>(s % 40), ShipKind::InPort);
    }
    for (int e = 0; e < 400; ++e)
        if (CEvent* ev = g_EventQueue.Schedule(g_World.tick + 1000 + e * 37)) ev->type = 3;
    AdvanceTime(TheGameState(), g_World.tick + kTicksPerWeek);
}

void BM_SaveImage(benchmark::State& state) {
    MakeFullGame();
    for (auto _ : state) {
        ByteWriter w;
        g_Session.SaveGameState(TheGameState(), w);
        CCompressor c;
        auto block = c.Compress(w.Data());
        benchmark::DoNotOptimize(block.data());
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(w.Size()));
    }
}
BENCHMARK(BM_SaveImage)->Unit(benchmark::kMillisecond);

void BM_LoadImage(benchmark::State& state) {
    MakeFullGame();
    ByteWriter w;
    g_Session.SaveGameState(TheGameState(), w);
    CCompressor c;
    const std::vector<uint8_t> block = c.Compress(w.Data());
    for (auto _ : state) {
        std::vector<uint8_t> raw;
        c.Decompress(block, raw);
        g_Session.ResetGameState();
        ByteReader r(raw);
        bool ok = g_Session.LoadGameState(TheGameState(), r, false, nullptr);
        benchmark::DoNotOptimize(ok);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(raw.size()));
    }
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

} // namespace
