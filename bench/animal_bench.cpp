// The town view's full frame with its animal life: the bench town of the
// view's benchmarks at 1920x1080 with the data set's gulls (20, as the view
// keeps them) flying over it and 30 deer and boar roaming its open land,
// stepped and drawn every frame. An animal that leaves the map or is walled
// in between the houses is replaced at once, as the view's population does.
// Target: at most 5 ms a frame.
#include "BenchTown.h"

#include "2DLib/FrameClock.h"
#include "creatures/CreatureClasses.h"

#include <benchmark/benchmark.h>

using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr uint32_t kFrameMs = 16;

struct AmbientTown {
    bench::BenchTown town;
    bench::TownAnimals animals;

    bool Build() {
        RegisterCreatureClasses();
        return bench::OpenBenchScreen(kW, kH) && town.Build(kW, kH) && animals.Bring(town.view, kW, kH);
    }
};

AmbientTown* Town() { return bench::BuiltOnce<AmbientTown>(); }

void TownViewFullFrameWithAnimals(benchmark::State& state) {
    AmbientTown* t = Town();
    if (!t) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = t->town.view;
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        view.GetCreatures().UpdateAll();
        t->animals.TopUp(view, kW, kH);
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
}
BENCHMARK(TownViewFullFrameWithAnimals)->Unit(benchmark::kMillisecond);

} // namespace
