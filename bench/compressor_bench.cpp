// The block compressor against zlib, side by side in one run, on the save
// image of a full world (argument 0) and on a denser, save-like image of
// records with more noise (argument 1): every save, autosave and join of a
// network game compresses or decompresses one such image. BM_FormatLeastSize
// gives the least block the bit format allows for the same images.
#include "session/Compressor.h"

#include "FullGame.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A save image in the shape the game writes: fixed records of small integers,
// floats that change slowly, names, zero padding and link words, with a little
// noise. Deterministic, about 1.5 MB.
std::vector<uint8_t> SaveLikeImage() {
    std::vector<uint8_t> img;
    uint32_t s = 12345;
    auto rnd = [&] { s = s * 214013 + 2531011; return (s >> 16) & 0x7FFF; };
    auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) img.push_back(uint8_t(v >> (8 * i))); };
    auto f32 = [&](float f) { uint32_t v; std::memcpy(&v, &f, 4); u32(v); };
    const char* names[] = {"Lübeck", "Hamburg", "Bergen", "Visby", "Danzig", "Riga", "Reval", "Stockholm"};
    for (int town = 0; town < 40; ++town) {  // towns: 2552 bytes each
        for (int g = 0; g < 24; ++g) u32(1000 + rnd() % 5000);
        for (int g = 0; g < 96; ++g) u32(200 + g * 10);
        for (int i = 0; i < 1600; ++i) img.push_back(i % 7 == 0 ? uint8_t(rnd()) : 0);
        const char* n = names[town % 8];
        for (int i = 0; i < 32; ++i) img.push_back(i < int(std::strlen(n)) ? uint8_t(n[i]) : 0);
    }
    for (int m = 0; m < 60; ++m) {  // merchants: 1616 bytes each
        u32(50000 + rnd() * 13);
        for (int t = 0; t < 120; ++t) f32(0.5f + float(rnd() % 100) / 100.0f);
        for (int i = 0; i < 1132; ++i) img.push_back(uint8_t(i % 40 == 0 ? rnd() % 8 : 0));
    }
    while (img.size() < 1500000) {  // ships: 384 bytes each, and the rest of the pools
        u32(0xAFFE0000 | (rnd() % 256));
        for (int i = 0; i < 95; ++i) u32(i % 5 == 0 ? rnd() % 200 : 0xFFFF);
    }
    return img;
}

const std::vector<uint8_t>& Image(int64_t which) {
    static const std::vector<uint8_t> real = velmora::bench::FullGameImage();
    static const std::vector<uint8_t> dense = SaveLikeImage();
    return which == 0 ? real : dense;
}

void BM_Compress(benchmark::State& state) {
    const auto& raw = Image(state.range(0));
    velmora::CCompressor c;
    size_t size = 0;
    for (auto _ : state) {
        auto block = c.Compress(raw);
        size = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
    state.counters["ratio"] = double(size) / double(raw.size());
}
BENCHMARK(BM_Compress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_Decompress(benchmark::State& state) {
    const auto& raw = Image(state.range(0));
    velmora::CCompressor c;
    const auto block = c.Compress(raw);
    std::vector<uint8_t> out(raw.size());
    for (auto _ : state) {
        uint32_t produced = 0;
        benchmark::DoNotOptimize(c.Decompress(block, std::span<uint8_t>(out), produced));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_Decompress)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The least block the bit format allows for `raw`: the cheapest tokens over
// every match at every distance of the window (per distance class only the
// longest counts, as any shorter length of it costs the same head). Lengths
// above 4096 are weighed only whole, which costs a run a few bits at most.
// A yardstick for the encoder: how far it is from the format's own limit.
size_t LeastBlockSize(const std::vector<uint8_t>& raw) {
    constexpr uint32_t kWindow = velmora::CCompressor::kWindow, kClasses = 8, kWeighed = 4096;
    auto lengthBits = [](uint32_t length) {
        uint32_t rest = length - 2, w = 2, bits = 0;
        for (; rest >= (1u << w) - 1; ++w) {
            bits += w;
            rest -= (1u << w) - 1;
        }
        return bits + w;
    };
    const size_t n = raw.size();
    // run[d]: how far the bytes from p on repeat those d back (built from the end).
    std::vector<uint32_t> run(kWindow + 1, 0), longest(n * kClasses, 0);
    for (size_t p = n; p-- > 0;) {
        for (uint32_t d = 1; d <= kWindow; ++d) {
            run[d] = p >= d && raw[p] == raw[p - d] ? run[d] + 1 : 0;
            uint32_t& best = longest[p * kClasses + std::bit_width(d + 1) - 2];
            best = std::max(best, run[d]);
        }
    }
    std::vector<uint64_t> bits(n + 1, UINT64_MAX);
    bits[0] = 0;
    for (size_t p = 0; p < n; ++p) {
        bits[p + 1] = std::min(bits[p + 1], bits[p] + 9);
        uint32_t covered = 1;  // a nearer class already gives these lengths for fewer bits
        for (uint32_t c = 0; c < kClasses; ++c) {
            const uint32_t m = longest[p * kClasses + c];
            if (m <= covered) continue;
            const uint64_t head = bits[p] + 5 + c;
            for (uint32_t l = covered + 1; l <= std::min(m, kWeighed); ++l)
                bits[p + l] = std::min(bits[p + l], head + lengthBits(l));
            bits[p + m] = std::min(bits[p + m], head + lengthBits(m));
            covered = m;
        }
    }
    // The header word, the tokens, and the closing word of the bits left over.
    return 4 * ((32 + bits[n]) / 32 + 1);
}

void BM_FormatLeastSize(benchmark::State& state) {
    const auto& raw = Image(state.range(0));
    size_t size = 0;
    for (auto _ : state) size = LeastBlockSize(raw);
    state.counters["ratio"] = double(size) / double(raw.size());
}
BENCHMARK(BM_FormatLeastSize)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ZlibCompress(benchmark::State& state) {
    const auto& raw = Image(state.range(0));
    std::vector<uint8_t> out(compressBound(raw.size()));
    uLongf size = 0;
    for (auto _ : state) {
        size = out.size();
        compress2(out.data(), &size, raw.data(), raw.size(), int(state.range(1)));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
    state.counters["ratio"] = double(size) / double(raw.size());
}
BENCHMARK(BM_ZlibCompress)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);

void BM_ZlibDecompress(benchmark::State& state) {
    const auto& raw = Image(state.range(0));
    std::vector<uint8_t> packed(compressBound(raw.size()));
    uLongf packedSize = packed.size();
    compress2(packed.data(), &packedSize, raw.data(), raw.size(), int(state.range(1)));
    std::vector<uint8_t> out(raw.size());
    for (auto _ : state) {
        uLongf size = out.size();
        uncompress(out.data(), &size, packed.data(), packedSize);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raw.size()));
}
BENCHMARK(BM_ZlibDecompress)->ArgsProduct({{0, 1}, {1, 6}})->Unit(benchmark::kMillisecond);

} // namespace
