// The town's weather on the full-town frame: the bench town of the view's
// benchmarks at 1920x1080 on the null video, fog over it (the options'
// weather at its highest: 100 fog banks of the data set drifting, the fog
// texture and strips drawn) and 50 of the data set's falling particles that
// fall, settle and fade. Each frame is the view's step (its figures and the
// weather), the render buffer rendering all of it anew and the whole view
// drawn with its weather overlay.
#include "BenchTown.h"

#include "2DLib/FrameClock.h"
#include "creatures/CreatureClasses.h"

#include <benchmark/benchmark.h>


using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr uint32_t kFrameMs = 20;

struct WeatherTown {
    bench::BenchTown town;
    bench::TownWeather weather;
    bool Build() {
        RegisterCreatureClasses();
        return bench::OpenBenchScreen(kW, kH) && town.Build(kW, kH) && weather.Bring(town.view, kW, kH);
    }
};

WeatherTown* Town() { return bench::BuiltOnce<WeatherTown>(); }

void TownViewFullFrameInFogAndRain(benchmark::State& state) {
    WeatherTown* t = Town();
    if (!t) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = t->town.view;
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        view.Update();
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
    state.counters["particles"] = double(view.GetWeatherActive());
    state.counters["fog_banks"] = double(view.GetFogCloudCount());
}
BENCHMARK(TownViewFullFrameInFogAndRain)->Unit(benchmark::kMillisecond);

// Only the weather figures' step: fog banks drift, particles fall.
void WeatherFiguresStep(benchmark::State& state) {
    WeatherTown* t = Town();
    if (!t) return state.SkipWithError("no graphics library or data set");
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        t->town.view.GetCreatures().UpdateAll();
    }
}
BENCHMARK(WeatherFiguresStep)->Unit(benchmark::kMicrosecond);

} // namespace
