// Save and load time of a full world: every save, autosave and join of a
// network game writes or reads one such image.
#include "session/Compressor.h"

#include "FullGame.h"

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
