// The town view's full frame with its animal life: the bench town of the
// view's benchmarks at 1920x1080 with the data set's gulls (20, as the view
// keeps them) flying over it and 30 deer and boar roaming its open land,
// stepped and drawn every frame. An animal that leaves the map or is walled
// in between the houses is replaced at once, as the view's population does.
// Target: at most 5 ms a frame.
#include "BenchTown.h"

#include "2DLib/FrameClock.h"
#include "creatures/Animals.h"
#include "creatures/CreatureClasses.h"

#include <benchmark/benchmark.h>

#include <array>

using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;
constexpr int kBirds = 20, kAnimals = 30;
constexpr uint32_t kFrameMs = 16;

struct AmbientTown {
    bench::BenchTown town;
    std::array<uint16_t, kBirds + kAnimals> slots{};

    bool Build() {
        RegisterCreatureClasses();
        if (!bench::OpenBenchScreen(kW, kH) || !town.Build(kW, kH)) return false;
        if (CBird::Variants().Count() == 0 || CWaldtier::Variants().Count() == 0) return false;
        TopUp();
        return true;
    }
    // Every missing figure is made again at its own point of a fixed pattern.
    void TopUp() {
        CLightningView& view = town.view;
        for (size_t i = 0; i < slots.size(); ++i) {
            CCreature* c = slots[i] ? view.GetCreatures().GetAt(slots[i]) : nullptr;
            const bool bird = i < kBirds;
            if (c && c->GetClassFlags() == (bird ? CBird::kTypeCode : CWaldtier::kTypeCode)) continue;
            const int32_t x = view.GetScrollX() + 40 + int32_t(i * 397) % (kW - 80);
            const int32_t y = view.GetScrollY() + 60 + int32_t(i * 211) % (kH - 120);
            c = view.AddCreature(x << 16, y << 16, bird ? CBird::kTypeCode : CWaldtier::kTypeCode, 0,
                                 uint8_t((i % 8) * 32), 0, nullptr);
            slots[i] = c ? c->GetSlot() : 0;
        }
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
        t->TopUp();
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
}
BENCHMARK(TownViewFullFrameWithAnimals)->Unit(benchmark::kMillisecond);

} // namespace
