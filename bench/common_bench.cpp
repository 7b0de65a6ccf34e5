// Byte-stream throughput: every save, command and packet goes through it.
#include "common/ByteStream.h"
#include "common/Hash.h"

#include <benchmark/benchmark.h>

// Times three passes together: each round fills a fresh writer with 10,000 records, reads them
// back until the end, and hashes the same bytes.
static void BM_WriteReadRecords(benchmark::State& state) {
    for (auto _ : state) {
        velmora::ByteWriter w;
        for (int i = 0; i < 10000; ++i) {
            w.U16(static_cast<uint16_t>(i));
            w.I32(i * 7);
            w.F32(static_cast<float>(i));
        }
        velmora::ByteReader r(w.Data());
        int64_t sum = 0;
        while (!r.AtEnd()) sum += r.U16() + r.I32() + static_cast<int64_t>(r.F32());
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(velmora::HashBytes(w.Data()));
    }
    // A record takes 2 + 4 + 4 = 10 bytes, so a round counts 100,000 bytes, once rather than per
    // pass.
    state.SetBytesProcessed(state.iterations() * 10000 * 10);
}
BENCHMARK(BM_WriteReadRecords);
