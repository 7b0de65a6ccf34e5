// The town view's frame with a thousand figures walking in it: the bench
// town of the view's benchmarks at 1920x1080, the data set's poor citizens
// stepped (animation, move, re-anchoring into the tile chains) and the whole
// view drawn, as every frame of a busy town does. The view's frame without
// figures is TownViewFullFrame in townview_bench.
#include "BenchTown.h"

#include "2DLib/FrameClock.h"
#include "creatures/CreatureClasses.h"
#include "townview/CreatureKit.h"

#include <benchmark/benchmark.h>

#include <memory>

using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kFigures = 1000;
constexpr uint32_t kFrameMs = 16;

struct FigureTown {
    bench::BenchTown town;
    bool Build() {
        RegisterCreatureClasses();
        if (!bench::OpenBenchScreen(kW, kH) || !town.Build(kW, kH)) return false;
        ICreatureFileReader reader;
        if (!test::TestWalker::Variants().Add().LoadFile("iso/creatures/buerger_arm.lcr", 0, reader)) return false;
        CLightningView& view = town.view;
        const uint8_t directions[4] = {0, 64, 128, 192};
        // Spread over the visible land, in a fixed pattern.
        for (int i = 0; i < kFigures; ++i) {
            const int32_t x = view.GetScrollX() + 40 + (i * 397) % (kW - 80);
            const int32_t y = view.GetScrollY() + 60 + (i * 211) % (kH - 120);
            if (!view.AddCreature(x << 16, y << 16, 0, 0, directions[i % 4], 0, new test::TestWalker)) return false;
        }
        return true;
    }
};

FigureTown* Town() {
    static std::unique_ptr<FigureTown> town = [] {
        auto t = std::make_unique<FigureTown>();
        if (!t->Build()) t.reset();
        return t;
    }();
    return town.get();
}

void TownViewFullFrameWithFigures(benchmark::State& state) {
    FigureTown* t = Town();
    if (!t) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = t->town.view;
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        view.GetCreatures().UpdateAll();
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
}
BENCHMARK(TownViewFullFrameWithFigures)->Unit(benchmark::kMillisecond);

// Only the figures' step: update and re-anchoring, no drawing.
void FigureStep(benchmark::State& state) {
    FigureTown* t = Town();
    if (!t) return state.SkipWithError("no graphics library or data set");
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        t->town.view.GetCreatures().UpdateAll();
    }
}
BENCHMARK(FigureStep)->Unit(benchmark::kMicrosecond);

} // namespace
