// Save and load time of a full world: every save, autosave and join of a
// network game writes or reads one such image. The round trip with sea
// routes runs from the build folder (the data set in ./data) or with
// VELMORA_DATA_DIR set.
#include "session/Compressor.h"

#include "FullGame.h"
#include "SeaData.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace velmora;
using bench::MakeFullGame;

void BM_SaveImage(benchmark::State& state) {
    CGameSession session;
    MakeFullGame(session);
    for (auto _ : state) {
        ByteWriter w;
        session.SaveGameState(session.MutableState(), w);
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
    session.SaveGameState(session.MutableState(), w);
    CCompressor c;
    const std::vector<uint8_t> block = c.Compress(w.Data());
    for (auto _ : state) {
        std::vector<uint8_t> raw;
        c.Decompress(block, raw);
        session.ResetGameState();
        ByteReader r(raw);
        bool ok = session.LoadGameState(session.MutableState(), r, false, nullptr);
        benchmark::DoNotOptimize(ok);
        state.SetBytesProcessed(state.bytes_processed() + static_cast<int64_t>(raw.size()));
    }
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

// The full world on the generated chart with its ships under way: save
// (image and block) and load (block, image and the towns' sea routes) as a
// player's save and load do, on a chart that has built its routes before.
void BM_SaveAndLoadWithRoutes(benchmark::State& state) {
    CGameSession session;
    if (!bench::LoadSeaData(session.MutableState())) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    MakeFullGame(session);
    CGameState& game = session.MutableState();
    bench::SendFullGameShipsOut(game);
    int64_t bytes = 0;
    for (auto _ : state) {
        ByteWriter w;
        session.SaveGameState(session.MutableState(), w);
        CCompressor c;
        const std::vector<uint8_t> block = c.Compress(w.Data());
        std::vector<uint8_t> raw;
        c.Decompress(block, raw);
        session.ResetGameState();
        ByteReader r(raw);
        bool ok = session.LoadGameState(session.MutableState(), r, false, nullptr);
        benchmark::DoNotOptimize(ok);
        bytes += static_cast<int64_t>(raw.size());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_SaveAndLoadWithRoutes)->Unit(benchmark::kMillisecond);

} // namespace
