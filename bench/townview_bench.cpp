// The town view's scrolling render buffer at 1920x1080x32 on the null video:
// the copy of the whole view to the back buffer that every frame makes, and
// a scroll by one tile with the re-render of the exposed bands. Both are part
// of the town view's frame budget.
#include "2DLib/rdx2d/Rdx2d.h"
#include "townview/RenderBuffer.h"
#include "townview/TileGeometry.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;

bool OpenScreen() {
    static bool open = [] {
        setenv("RDX_VIDEO", "null", 0);
        if (!LoadGraphicsLibraryFile(RDXCORE_PATH) || !rdx_InitHardware()) return false;
        RdxMode mode{kW, kH, 32, 0, 0};
        return rdx_InitScreen(nullptr, 0, "", &mode) != 0;
    }();
    return open;
}

// A ground picture to render the exposed bands with.
int MakeGround() {
    const int tex = rdx_CreateMemoryTexture(kW, kH, kRdxFormatArgb32);
    RdxLockInfo info{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(tex, &info, kRdxLockWrite));
    for (int y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(info.pitch));
        for (int x = 0; x < kW; ++x) row[x] = 0xFF000000u | uint32_t(x & 0xFF) << 8 | uint32_t(y & 0xFF);
    }
    rdx_UnlockTexture(tex);
    return tex;
}

void ScrollBufferBlit(benchmark::State& state) {
    if (!OpenScreen()) return state.SkipWithError("no graphics library");
    CScrollRenderBuffer buffer;
    buffer.Init(kW, kH, 0, 0);
    buffer.Scroll(kW / 3, kH / 4); // the seams inside the view: four copies
    for (auto _ : state) {
        buffer.BeginBlit(kRdxBackBuffer);
        buffer.Blit(0, 0, 0, 0, kW, kH);
        buffer.EndBlit();
    }
}
BENCHMARK(ScrollBufferBlit)->Unit(benchmark::kMillisecond);

void ScrollOneTile(benchmark::State& state) {
    if (!OpenScreen()) return state.SkipWithError("no graphics library");
    CScrollRenderBuffer buffer;
    buffer.Init(kW, kH, 0, 0);
    const int ground = MakeGround();
    const TileShape& s = kStandardTileShape;
    int step = 0;
    for (auto _ : state) {
        // Right one column, then down one row pair, and back.
        const int dx = (step & 1) ? 0 : ((step & 2) ? -s.tileW : s.tileW);
        const int dy = (step & 1) ? ((step & 2) ? -s.downY : s.downY) : 0;
        ++step;
        buffer.Scroll(dx, dy);
        if (buffer.BeginRender()) {
            buffer.Draw(ground, 0, 0, 0, 0, kW, kH);
            buffer.EndRender();
        }
        buffer.ClearDirty();
    }
    rdx_FreeMemoryTexture(ground);
}
BENCHMARK(ScrollOneTile)->Unit(benchmark::kMillisecond);

} // namespace
