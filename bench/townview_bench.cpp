// The town view at 1920x1080x32 on the null video: the scrolling render
// buffer's copy of the whole view and its one-tile scroll, and whole frames of
// the view over a generated town (ground, water, shore, earth lanes and every
// kind of house from the data set, placed with PutObject): a frame drawn from
// scratch, an unchanged frame and a frame after a one-tile scroll; the town
// overview map of the largest place built anew. And one
// frame of a tavern scene loaded, as the dialogs load one in each frame; a
// full frame while fog comes in.
#include "BenchTown.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "creatures/CreatureClasses.h"
#include "sim/GameState.h"
#include "townview/CreatureKit.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/FilePath.h"
#include "2DLib/ScriptCache.h"
#include "townview/InteriorAnimation.h"
#include "townview/LightningView.h"
#include "townview/ObjectFactory.h"
#include "townview/RenderBuffer.h"
#include "townview/StdObj.h"
#include "townview/TownMap.h"
#include "townview/WaterRipple.h"
#include "ui/WindowRegistry.h"
#include "world/TileGeometry.h"

#include <benchmark/benchmark.h>

#include "../tests/kit/BmpFile.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

constexpr int kW = 1920, kH = 1080;

bool OpenScreen() { return bench::OpenBenchScreen(kW, kH); }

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

using bench::BenchTown;

// A town of 20 000 on the bench town's map, its lanes paved as streets: the
// figure classes' stand-ins walk them (about 400 walkers, children and
// guards), 20 birds fly, 30 animals roam and 50 snowflakes fall.
struct TownPeople {
    test::StandInClasses classes;
    CGameState state;
    CNameLists names;
    bool People(CLightningView& view) {
        state.world.AppendTown(0, 0, names);
        CTown& town = *state.world.GetTown(0);
        town.citizens = town.citizensYesterday = {3000, 6000, 9000, 2000};
        town.population = 20000;
        town.satisfaction = {20, 20, 20, 20};
        town.guards = {20, 0, 0, 0};
        const int32_t cols = view.GetMapWidth(), rows = view.GetMapHeight();
        town.grid.Resize(cols, rows);
        const uint16_t street = view.FindObjectOfType(23, 0, 1);
        if (!street) return false;
        SpawnLists spawns;
        PathLists paths;
        for (int32_t r = 8; r < rows - 40; r += 8)
            for (int32_t c = 0; c < cols; ++c) {
                view.PutObject(uint32_t(c), uint32_t(r), street);
                town.grid.SetCell(c, r, 0x80);
                spawns[1].push_back({c, r});
            }
        for (int32_t r = 2; r < rows - 40; r += 8) spawns[0].push_back({0, r});
        spawns[2] = {{10, 16}};
        for (int32_t road = 0; road < 3; ++road) {
            paths[1].push_back({{2, 8 * (road + 1)}, {cols - 2, 8 * (road + 1)}});
            paths[2].push_back({{0, 0}, {1, 1}});
        }
        view.SetPlaceLists(spawns, paths);
        view.SetGameState(&state);
        view.PopulateTown();
        view.SpawnBirds();
        view.SpawnAnimals();
        view.SetWeatherCount(50, true);
        const Rect all{view.GetScrollX(), view.GetScrollY(), view.GetScrollX() + kW, view.GetScrollY() + kH};
        view.SpawnWeatherParticles(&all, 50);
        view.RedrawAll(true);
        return true;
    }
};

BenchTown* Town() {
    static std::unique_ptr<BenchTown> town = [] {
        auto t = std::make_unique<BenchTown>();
        if (!OpenScreen() || !t->Build(kW, kH)) t.reset();
        return t;
    }();
    return town.get();
}

BenchTown* PeopledTown() {
    static TownPeople people;
    static std::unique_ptr<BenchTown> town = [] {
        auto t = std::make_unique<BenchTown>();
        if (!OpenScreen() || !t->Build(kW, kH) || !people.People(t->view)) t.reset();
        return t;
    }();
    return town.get();
}

// Every pass over the whole view of a peopled town: the view's frame step
// (its figures, their comings and goings, the weather), the render buffer
// renders all of it anew, and every visible building's tracks step a
// frame's worth first.
void TownViewFullFrame(benchmark::State& state) {
    BenchTown* town = PeopledTown();
    if (!town) return state.SkipWithError("no graphics library or data set");
    // The pointer rests inside the picture: the edges do not scroll.
    g_MouseOutsidePicture = true;
    for (auto _ : state) {
        g_FrameClock.gameClock += 20;
        town->view.Update();
        town->view.AnimateVisibleObjects();
        town->view.RedrawAll(true);
        town->view.Draw(kRdxBackBuffer);
    }
    state.counters["figures"] = double(town->view.GetCreatures().GetHighestIndex());
}
BENCHMARK(TownViewFullFrame)->Unit(benchmark::kMillisecond);

// The shore across the middle of the view, houses above and the harbour
// below, where a ship's wake crosses: each frame the ship moves on and stirs
// the water along its last stretch, the water steps with the view, and the
// whole view is rendered and drawn anew, the rings refracting the harbour.
void TownViewFullFrameWithWake(benchmark::State& state) {
    static std::unique_ptr<BenchTown> harbour = [] {
        auto t = std::make_unique<BenchTown>();
        // The water field is as large as the screen the view sizes it for.
        g_ScreenWidth = kW;
        g_ScreenHeight = kH;
        if (!OpenScreen() || !t->Build(kW, kH)) t.reset();
        return t;
    }();
    if (!harbour) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = harbour->view;
    const int32_t downY = std::max<int32_t>(view.GetTileShape().downY, 1);
    const int32_t shoreRow = int32_t(BenchTown::kShoreRow);
    view.ScrollTo(4, std::max(shoreRow - kH / 2 / downY, 0));
    const int32_t wakeY = shoreRow * downY + 160;
    g_MouseOutsidePicture = true;
    int32_t ship = 0;
    for (auto _ : state) {
        g_FrameClock.gameClock += 20;
        ship = (ship + 6) % (kW - 200);
        for (int32_t k = 0; k < 6; ++k)
            view.DisturbWaterAt(uint16_t(view.GetScrollX() + 100 + ship - 4 * k), uint16_t(wakeY + k % 2));
        view.Update();
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
    state.counters["active_blocks"] = double(view.GetWater().ActiveCount());
}
BENCHMARK(TownViewFullFrameWithWake)->Unit(benchmark::kMillisecond);

// Nothing moved: the ground is copied, the objects drawn over it.
void TownViewUnchangedFrame(benchmark::State& state) {
    BenchTown* town = Town();
    if (!town) return state.SkipWithError("no graphics library or data set");
    town->view.Draw(kRdxBackBuffer);
    for (auto _ : state) town->view.Draw(kRdxBackBuffer);
}
BENCHMARK(TownViewUnchangedFrame)->Unit(benchmark::kMillisecond);

// One column right or left each frame: the buffer renders one band.
void TownViewScrollOneTile(benchmark::State& state) {
    BenchTown* town = Town();
    if (!town) return state.SkipWithError("no graphics library or data set");
    int step = 0;
    for (auto _ : state) {
        town->view.ScrollStep((step++ & 1) ? kDirLeft : kDirRight);
        town->view.ApplyScroll();
        town->view.Draw(kRdxBackBuffer);
    }
}
BENCHMARK(TownViewScrollOneTile)->Unit(benchmark::kMillisecond);

// The town overview map of the largest place, 128 x 226 tiles, built anew
// as the view does on every change of place.
void TownMapRebuild(benchmark::State& state) {
    static std::unique_ptr<BenchTown> town = [] {
        auto t = std::make_unique<BenchTown>();
        if (!OpenScreen() || !t->Build(kW, kH, 128, 226)) t.reset();
        return t;
    }();
    if (!town) return state.SkipWithError("no graphics library or data set");
    CLightningView* shown = FindWindow<CLightningView>();
    Windows().Attach<CLightningView>(WindowId::LightningView, &town->view);
    CTownMap map;
    map.SetSize(260, 230, 0);
    for (auto _ : state) map.Rebuild();
    map.Reset();
    Windows().Attach<CLightningView>(WindowId::LightningView, shown);
}
BENCHMARK(TownMapRebuild)->Unit(benchmark::kMillisecond);

// The ripples at their fullest on a 1920 x 1080 screen: 4000 stirred blocks
// stepped, then refracting a 32-bit back buffer.
void WaterStepAndRender(benchmark::State& state) {
    constexpr int kScreenW = 1920, kScreenH = 1080, kPitch = kScreenW * 4;
    CWaterRipple water;
    water.Resize(kScreenW, kScreenH);
    std::vector<uint8_t> surface(size_t(kPitch) * kScreenH);
    for (size_t i = 0; i < surface.size(); ++i) surface[i] = uint8_t(i * 7);
    const Rect screen{0, 0, kScreenW, kScreenH};
    for (auto _ : state) {
        for (int i = 0; i < CWaterRipple::kMaxActive; ++i)
            water.Poke(8 * (i % 200) + 3, 8 * (i / 200) + 100, 255);
        water.Step();
        water.Render(surface.data(), 0, 0, screen, kPitch);
        benchmark::DoNotOptimize(surface.data());
    }
}
BENCHMARK(WaterStepAndRender)->Unit(benchmark::kMillisecond);

// One 280 x 210 frame of a scene (8 bits, as the data set's) per call;
// when the kind is fully loaded its frames are freed outside the timing.
void InteriorSceneLoadNextFrame(benchmark::State& state) {
    if (!OpenScreen()) return state.SkipWithError("no graphics library");
    const std::filesystem::path old = std::filesystem::current_path();
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmora_interior_bench";
    constexpr int kFrames = 16, kSceneW = 280, kSceneH = 210;
    std::vector<uint32_t> pixels(size_t(kSceneW) * kSceneH);
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xFF000000u | uint32_t(i % 6) * 0x2A0000u | uint32_t(i / kSceneW % 7) * 0x2A00u;
    const std::vector<uint8_t> bmp = test::BmpBytes(kSceneW, kSceneH, 8, pixels);
    for (int f = 0; f < kFrames; ++f) {
        const std::filesystem::path file = dir / CInteriorAnimation::FramePath(0, f);
        std::filesystem::create_directories(file.parent_path());
        WriteFileAtomic(file.string(), bmp.data(), bmp.size());
    }
    std::filesystem::create_directories(dir / "scripts");
    const std::string ini = "[GebaeudeAni]\nAnims = 1\nFramesAni0 = " + std::to_string(kFrames) + "\nFrameTime0 = 100\n";
    WriteFileAtomic((dir / "scripts/animation.ini").string(), ini.data(), ini.size());
    std::filesystem::current_path(dir);
    g_ScriptCache.Clear();
    {
        CInteriorAnimation scenes;
        CDrawable dialog;
        scenes.Play(0, dialog);
        for (auto _ : state) {
            if (scenes.GetLoadedFrames() == kFrames) {
                state.PauseTiming();
                scenes.FreeFrames();
                scenes.Play(0, dialog);
                state.ResumeTiming();
            }
            scenes.LoadNextFrame(0);
        }
        scenes.FreeFrames();
    }
    g_ScriptCache.Clear();
    std::filesystem::current_path(old);
}
BENCHMARK(InteriorSceneLoadNextFrame)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// The full frame while fog comes in over the bench town: the fog picture,
// the data set's 100 fog banks drifting (three of each band drawn), the
// strips over the houses, and the fog's colour stepping toward its target,
// each step swept down the view strip by strip (the part not yet swept keeps
// the last step's tint). Once the fog is in whole it is cleared and starts
// coming in again, outside the timing. Registered last: it puts the real
// figure classes in place of the peopled town's stand-ins. Target: at most
// 5 ms a frame.
struct FogComingIn {
    BenchTown town;
    CGameState game;
    bool Build() {
        RegisterCreatureClasses();
        if (!OpenScreen() || !town.Build(kW, kH)) return false;
        game.world.AppendTown(0, 0, game.names);
        game.world.GetTown(0)->viewByte3 = bench::TownWeather::kFog;
        town.view.SetGameState(&game);
        // The options' weather at its highest: the banks come with the fog.
        town.view.SetWeatherOption(3);
        Restart();
        return town.view.GetFogCloudCount() == bench::TownWeather::kFogBanks && Sweeping();
    }
    // The fog cleared; the next step brings it back and takes its first step.
    void Restart() {
        town.view.ResetWeatherTint();
        g_FrameClock.gameClock += 20;
        town.view.Update();
    }
    bool Sweeping() const { return !town.view.GetTintRect().IsEmpty(); }
};

void TownViewFullFrameInFogComingIn(benchmark::State& state) {
    FogComingIn* t = bench::BuiltOnce<FogComingIn>();
    if (!t) return state.SkipWithError("no graphics library or data set");
    CLightningView& view = t->town.view;
    g_MouseOutsidePicture = true;
    int64_t frames = 0, sweeping = 0;
    for (auto _ : state) {
        g_FrameClock.gameClock += 20;
        view.Update();
        view.AnimateVisibleObjects();
        view.RedrawAll(true);
        sweeping += t->Sweeping() ? 1 : 0;
        ++frames;
        view.Draw(kRdxBackBuffer);
        if (view.GetTint() == view.GetTintTarget() && !t->Sweeping()) {
            state.PauseTiming();
            t->Restart();
            state.ResumeTiming();
        }
    }
    state.counters["sweeping"] = frames ? double(sweeping) / double(frames) : 0.0;
    state.counters["fog_banks"] = double(view.GetFogCloudCount());
}
BENCHMARK(TownViewFullFrameInFogComingIn)->Unit(benchmark::kMillisecond);

} // namespace
