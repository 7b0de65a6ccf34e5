// The software renderer against the frame budget (20 ms a frame at most):
// full-screen copies and a typical frame's mix of sprites, fills and text at
// 1920x1080x32. Frames per second are reported as the "fps" counter.
#include "2DLib/rdx2d/Rdx2d.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr uint32_t kKey = 0x00FF00FF;

bool OpenScreen() {
    static bool open = [] {
        setenv("RDX_VIDEO", "null", 0);
        if (!LoadGraphicsLibraryFile(RDXCORE_PATH) || !rdx_InitHardware()) return false;
        RdxMode mode{kW, kH, 32, 0, 0};
        return rdx_InitScreen(nullptr, 0, "", &mode) != 0;
    }();
    return open;
}

// A picture with a soft round alpha edge, like the game's sprites.
int MakeSprite(int w, int h, unsigned flags) {
    int tex = rdx_CreateMemoryTexture(w, h, kRdxFormatArgb32);
    RdxLockInfo info{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * info.pitch);
        for (int x = 0; x < w; ++x) {
            int dx = x - w / 2, dy = y - h / 2;
            int d = dx * dx + dy * dy, r = (w / 2) * (w / 2);
            uint32_t a = d >= r ? 0 : d > r * 3 / 4 ? 128 : 255;
            row[x] = (a << 24) | uint32_t((x * 255 / w) << 16) | uint32_t((y * 255 / h) << 8) | 0x40;
            if (a == 0) row[x] = kKey;  // clear by alpha, and by key where the key is set
        }
    }
    rdx_UnlockTexture(tex);
    rdx_ChangeTextureFlags(tex, flags);
    return tex;
}

void Present() {
    int src = rdx_SetRenderSource(kRdxBackBuffer);
    int dst = rdx_SetRenderDest(kRdxScreen);
    rdx_Blt_RC(0);
    rdx_SetRenderSource(src);
    rdx_SetRenderDest(dst);
    rdx_SwapBuffer(2);
}

// One picture as large as the screen, drawn and presented every frame.
void FullScreenBlit(benchmark::State& state, unsigned flags) {
    if (!OpenScreen()) return state.SkipWithError("no graphics library");
    int tex = MakeSprite(kW, kH, flags);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_Set2dClippingMode(kRdxClipRect);
    for (auto _ : state) {
        rdx_SetRenderSource(tex);
        rdx_DrawBitmapRect(0, 0, 0, 0, kW, kH);
        Present();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    rdx_FreeMemoryTexture(tex);
}

void BM_FullScreenOpaqueBlit(benchmark::State& state) { FullScreenBlit(state, 0); }
BENCHMARK(BM_FullScreenOpaqueBlit)->Unit(benchmark::kMillisecond);

void BM_FullScreenAlphaBlit(benchmark::State& state) { FullScreenBlit(state, kRdxFlagAlpha); }
BENCHMARK(BM_FullScreenAlphaBlit)->Unit(benchmark::kMillisecond);

// The yardstick for the blits below: one copy of a screen's bytes.
void BM_ScreenMemcpy(benchmark::State& state) {
    std::vector<uint32_t> from(size_t(kW) * kH, 0xFF102030u), to(size_t(kW) * kH, 0);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size() * sizeof(uint32_t)));
}
BENCHMARK(BM_ScreenMemcpy)->Unit(benchmark::kMillisecond);

// One screen-sized picture into the back buffer, nothing presented, so that
// the time compares with the copy above.
void ScreenBlit(benchmark::State& state, unsigned flags) {
    if (!OpenScreen()) return state.SkipWithError("no graphics library");
    rdx_SetColorKey(kKey);
    int tex = MakeSprite(kW, kH, flags);
    rdx_SetColorKey(0);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetRenderSource(tex);
    for (auto _ : state) rdx_DrawBitmapRect(0, 0, 0, 0, kW, kH);
    state.SetBytesProcessed(int64_t(state.iterations()) * kW * kH * 4);
    rdx_FreeMemoryTexture(tex);
}

void BM_ScreenBlitOpaque(benchmark::State& state) { ScreenBlit(state, 0); }
BENCHMARK(BM_ScreenBlitOpaque)->Unit(benchmark::kMillisecond);

void BM_ScreenBlitKeyed(benchmark::State& state) { ScreenBlit(state, kRdxFlagColorKey); }
BENCHMARK(BM_ScreenBlitKeyed)->Unit(benchmark::kMillisecond);

void BM_ScreenBlitAlpha(benchmark::State& state) { ScreenBlit(state, kRdxFlagAlpha); }
BENCHMARK(BM_ScreenBlitAlpha)->Unit(benchmark::kMillisecond);

// A busy frame: a background, 400 sprites with alpha (some tinted, some
// additive), 40 translucent panels and outlines, redrawn in full.
void BM_TypicalFrame(benchmark::State& state) {
    if (!OpenScreen()) return state.SkipWithError("no graphics library");
    int background = MakeSprite(kW, kH, 0);
    int sprite = MakeSprite(96, 96, kRdxFlagAlpha | kRdxFlagColorKey);
    rdx_SetRenderDest(kRdxBackBuffer);
    for (auto _ : state) {
        rdx_SetRenderSource(background);
        rdx_DrawBitmapRect(0, 0, 0, 0, kW, kH);
        rdx_SetRenderSource(sprite);
        for (int i = 0; i < 400; ++i) {
            rdx_SetConstantColor(i % 5 == 0 ? 0xC0FFE0C0 : 0xFFFFFFFF);
            int old = rdx_SetBlendMode(i % 17 == 0 ? kRdxBlendAdd : kRdxBlendTexture);
            rdx_DrawBitmapRect(0, 0, (i * 137) % (kW - 96), (i * 71) % (kH - 96), 96, 96);
            rdx_SetBlendMode(old);
        }
        rdx_SetConstantColor(0x80201008);
        for (int i = 0; i < 40; ++i) rdx_FillSolidRect((i * 211) % (kW - 300), (i * 97) % (kH - 200), 300, 200);
        rdx_SetConstantColor(0xFFAAAAAA);
        for (int i = 0; i < 40; ++i) DrawScreenLine(i * 40, 0, i * 40, kH - 1);
        rdx_SetConstantColor(0xFFFFFFFF);
        Present();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    rdx_FreeMemoryTexture(background);
    rdx_FreeMemoryTexture(sprite);
}
BENCHMARK(BM_TypicalFrame)->Unit(benchmark::kMillisecond);

} // namespace
