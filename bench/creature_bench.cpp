// The town view's frame with a thousand figures walking in it: the bench
// town of the view's benchmarks at 1920x1080, the data set's poor citizens
// stepped (animation, move, re-anchoring into the tile chains) and the whole
// view drawn, as every frame of a busy town does. The view's frame without
// figures is TownViewFullFrame in townview_bench. And the full town's frame
// with its birds, animals and weather.
#include "BenchTown.h"

#include "2DLib/FrameClock.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "creatures/CreatureClasses.h"
#include "townview/CreatureKit.h"
#include "townview/SiegeView.h"
#include "world/Town.h"
#include "world/World.h"

#include <benchmark/benchmark.h>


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

FigureTown* Town() { return bench::BuiltOnce<FigureTown>(); }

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

// The full town's frame with its animal life and its weather at once: the
// gulls, deer and boar of the animals' bench and the fog banks, fog and
// falling particles of the weather's bench over the bench town; each frame
// the view's step, the animals kept up, and the whole view rendered and
// drawn anew. Target: at most 5 ms a frame.
struct LivelyTown {
    bench::BenchTown town;
    bench::TownWeather weather;
    bench::TownAnimals animals;
    bool Build() {
        RegisterCreatureClasses();
        return bench::OpenBenchScreen(kW, kH) && town.Build(kW, kH) && weather.Bring(town.view, kW, kH) &&
               animals.Bring(town.view, kW, kH);
    }
};

void TownViewFullFrameWithAnimalsAndWeather(benchmark::State& state) {
    LivelyTown* t = bench::BuiltOnce<LivelyTown>();
    if (!t) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = t->town.view;
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        view.Update();
        t->animals.TopUp(view, kW, kH);
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
    state.counters["particles"] = double(view.GetWeatherActive());
    state.counters["fog_banks"] = double(view.GetFogCloudCount());
}
BENCHMARK(TownViewFullFrameWithAnimalsAndWeather)->Unit(benchmark::kMillisecond);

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

// A full town's people stepping: 400 walkers of the five walking kinds
// (poor, well-off, rich, children, beggars), 40 more children, a crier, a
// juggler and an official, on street ground of a shown town whose grid
// marks every tile as its own; the budget of a frame's people is 5 ms.
struct PeopleTown {
    bench::BenchTown town;
    CGameState state;
    bool Build() {
        RegisterCreatureClasses();
        if (!bench::OpenBenchScreen(kW, kH) || !town.Build(kW, kH)) return false;
        CLightningView& view = town.view;
        state.world.AppendTown(0, 0, state.names);
        CTown& t = *state.world.GetTown(0);
        t.grid.Resize(view.GetMapWidth(), view.GetMapHeight());
        const uint16_t street = view.FindObjectOfType(23, 0, 1);
        if (!street) return false;
        for (int32_t r = 0; r < view.GetMapHeight(); ++r)
            for (int32_t c = 0; c < view.GetMapWidth(); ++c) {
                t.grid.SetCell(c, r, 0x80);
                const uint32_t* objects = view.CellAt(kLayerObjects, c, r);
                const uint32_t* ground = view.CellAt(kLayerGround, c, r);
                CStdObj* g = ground ? view.GetObjects().Get(CellIndex(*ground)) : nullptr;
                if (objects && !CellIndex(*objects) && g && g->GetType() != 14) view.PutObject(uint32_t(c), uint32_t(r), street);
            }
        view.SetGameState(&state);
        view.SetTown(0);
        // An official's route across the view.
        PathLists paths;
        const int32_t x0 = view.GetScrollX() + 100, y0 = view.GetScrollY() + 100;
        paths[3].push_back({{x0, y0}, {x0 + 340, y0 + 220}, {x0 + 680, y0}});
        view.SetPaths(paths);
        const uint8_t facings[4] = {32, 96, 160, 224};
        int placed = 0;
        for (int i = 0; placed < 440 && i < 20000; ++i) {
            const IsoTile tile{int32_t(5 + (i * 7) % (view.GetMapWidth() - 10)), int32_t(10 + (i * 13) % 80)};
            if (!view.IsTilePassable(tile, 0, 0)) continue;
            int32_t x = 0, y = 0;
            view.TileToPixel(&tile, &x, &y);
            const int type = placed < 400 ? (placed % 5 == 4 ? 4 : placed % 5) : 3;
            if (view.AddCreature(x << 16, y << 16, type, 0, facings[placed % 4], 0, nullptr)) ++placed;
        }
        const int32_t cx = view.GetScrollX() + kW / 2, cy = view.GetScrollY() + kH / 2;
        view.AddCreature(cx << 16, cy << 16, 5, 0, 96, 0, nullptr);
        view.AddCreature((cx + 60) << 16, cy << 16, 6, 0, 96, 0, nullptr);
        view.AddCreature(0, 0, 7, 0, 32, 0, nullptr);
        return placed == 440;
    }
};

PeopleTown* People() { return bench::BuiltOnce<PeopleTown>(); }

void TownPeopleStep(benchmark::State& state) {
    PeopleTown* t = People();
    if (!t) return state.SkipWithError("no graphics library or data set");
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        t->town.view.GetCreatures().UpdateAll();
    }
}
BENCHMARK(TownPeopleStep)->Unit(benchmark::kMillisecond);

// A storm frame: a besieging army of 60 soldiers (30 swordsmen, 15 archers,
// 10 crossbowmen, 5 musketeers) laid before the walls of a shown town, its
// 40 swordsmen placed round the breach, and 300 citizens walking the streets
// inside the walls while the army storms, so that every step of a citizen
// looks through the cone ahead for the army's soldiers. The budget of the
// frame's figures is 5 ms.
struct StormTown {
    static constexpr int32_t kWallRow = 40, kBreachCol = 35;
    bench::BenchTown town;
    CGameState state;
    size_t soldiers = 0, defenders = 0, citizens = 0;
    bool Build() {
        RegisterCreatureClasses();
        if (!bench::OpenBenchScreen(kW, kH) || !town.Build(kW, kH)) return false;
        CLightningView& view = town.view;
        state.world.AppendTown(0, 0, state.names);
        CTown& t = *state.world.GetTown(0);
        CTownGuard* guard = state.world.GetTownGuard(0);
        if (!guard) return false;
        t.grid.Resize(view.GetMapWidth(), view.GetMapHeight());
        const uint16_t street = view.FindObjectOfType(23, 0, 1);
        if (!street) return false;
        // Streets inside the walls (the upper rows); the open land before
        // them is the army's.
        for (int32_t r = 0; r < kWallRow; ++r)
            for (int32_t c = 0; c < view.GetMapWidth(); ++c) {
                t.grid.SetCell(c, r, 0x80);
                const uint32_t* objects = view.CellAt(kLayerObjects, c, r);
                if (objects && !CellIndex(*objects)) view.PutObject(uint32_t(c), uint32_t(r), street);
            }
        t.guards = {40, 0, 0, 0};
        // The army came in by a road from the left edge to the breach.
        PathLists paths;
        paths[1].push_back({{0, 80}, {20, 60}, {kBreachCol, kWallRow + 2}});
        view.SetPaths(paths);
        view.SetGameState(&state);
        view.SetTown(0);
        guard->army.emplace();
        CFuerst& a = *guard->army;
        a.town = 0;
        const uint32_t army[4] = {30, 15, 10, 5};
        for (size_t k = 0; k < 4; ++k) CFuerst::SetSoldiers(a.attackers[k], army[k]);
        a.assemblyX = kBreachCol;
        a.assemblyY = kWallRow + 1;
        a.innerX = kBreachCol;
        a.innerY = kWallRow - 2;
        a.passageX = {kBreachCol - 1, kBreachCol + 1};
        a.passageY = {kWallRow + 2, kWallRow - 2};
        a.wallCursors.fill(t.Capacity());
        a.approachLength = a.withdrawalLength = 2304;
        a.holdingLength = 2560;
        a.breachOpen = 1;
        view.Update(); // the view makes its picture of the siege
        CSiegeView* siege = view.GetSiegeView();
        if (!siege) return false;
        siege->UpdateView();
        for (int k = 0; k < 4; ++k) soldiers += siege->ShownCount(k);
        defenders = view.GetGuardCount(0);
        // The army storms from here on.
        a.holdingCountdown = 600;
        const uint8_t facings[4] = {32, 96, 160, 224};
        for (int i = 0; citizens < 300 && i < 20000; ++i) {
            const IsoTile tile{int32_t(5 + (i * 7) % (view.GetMapWidth() - 10)), int32_t(6 + (i * 13) % (kWallRow - 8))};
            if (!view.IsTilePassable(tile, 0, 0)) continue;
            int32_t x = 0, y = 0;
            view.TileToPixel(&tile, &x, &y);
            const int type = int(citizens % 5);
            if (view.AddCreature(x << 16, y << 16, type, 0, facings[citizens % 4], 0, nullptr)) ++citizens;
        }
        return citizens == 300;
    }
};

StormTown* Storm() { return bench::BuiltOnce<StormTown>(); }

void StormFrame(benchmark::State& state) {
    StormTown* t = Storm();
    if (!t) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = t->town.view;
    for (auto _ : state) {
        g_FrameClock.gameClock += kFrameMs;
        view.GetCreatures().UpdateAll();
    }
    // Those still there after the run: a scene that empties as it runs
    // measures less than a storm frame.
    size_t army = 0, citizens = 0;
    if (CSiegeView* siege = view.GetSiegeView())
        for (int k = 0; k < 4; ++k) army += siege->ShownCount(k);
    for (uint32_t i = 1; i <= view.GetCreatures().GetHighestIndex(); ++i)
        if (const CCreature* c = view.GetCreatures().GetAt(uint16_t(i)); c && c->GetClassFlags() < 5) ++citizens;
    state.counters["army"] = double(army);
    state.counters["defenders"] = double(view.GetGuardCount(0));
    state.counters["citizens"] = double(citizens);
}
BENCHMARK(StormFrame)->Unit(benchmark::kMillisecond);

} // namespace
