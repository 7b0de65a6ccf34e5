// The waits of a player before the first frame of a game, each as the first
// of its kind in a fresh program: the chart read from its files, nothing
// searched on it yet.
//
// BM_StartNewGame: "Jugar" as the game's simulation sees it, from the new
// game's commands (the standard map) to the state the first frame shows:
// the world built, its 70 days and more of warm-up run, the player's
// merchant made. BM_FirstLoad: loading the save file of a full world (40
// towns, 45 merchants, 300 ships under way, 400 waiting events) as the load
// screen does. Targets: the start well inside a second, the load 50 ms.
// Run from the build folder (the data set in ./data) or set VELMORA_DATA_DIR.

#include "rules/GameCommand.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"

#include "FullGame.h"
#include "SeaData.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace velmora;

void BM_StartNewGame(benchmark::State& state) {
    CGameState tables;
    if (!bench::LoadSeaData(tables)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    tables.names.Load();
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<CGameSession>();
        session->HostGame(1, false, "Sola", false);
        CGameState& game = session->MutableState();
        game.townTable = tables.townTable;
        game.names = tables.names;
        game.navigator = tables.navigator;
        if (!session->LoadMapSetup("Standard24")) {
            state.SkipWithError("the standard map was not found");
            return;
        }
        state.ResumeTiming();
        session->StartNewGame(77);
        session->QueueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, 4, 0, 3), 1, 0));
        session->modeFlags |= kSessionRunning;
        session->ProcessCommands(0);
        benchmark::DoNotOptimize(game.world.tick);
        state.PauseTiming();
        if (session->localMerchant >= game.world.GetMerchantCount()) {
            state.SkipWithError("the player's merchant was not made");
            return;
        }
        session.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StartNewGame)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full world with its ships under way, as a save file in a folder of
// its own.
std::string WriteFullWorldSave(const CGameState& tables) {
    CGameSession session;
    CGameState& game = session.MutableState();
    game.townTable = tables.townTable;
    game.navigator = tables.navigator;
    bench::MakeFullGame(session);
    bench::SendFullGameShipsOut(game);
    ByteWriter w;
    session.SaveGameState(game, w);
    const std::vector<uint8_t> block = CCompressor().Compress(w.Data());
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "velmora_bench_load";
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "Full.vlm";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(block.data()),
                                                 static_cast<std::streamsize>(block.size()));
    return path.string();
}

void BM_FirstLoad(benchmark::State& state) {
    CGameState tables;
    if (!bench::LoadSeaData(tables)) {
        state.SkipWithError("the data set was not found (run from the build folder)");
        return;
    }
    tables.names.Load();
    const std::string path = WriteFullWorldSave(tables);
    for (auto _ : state) {
        state.PauseTiming();
        // The program as it stands after start-up: tables and chart read.
        auto session = std::make_unique<CGameSession>();
        session->Reset();
        CGameState& running = session->MutableState();
        running.townTable = tables.townTable;
        running.names = tables.names;
        running.navigator = tables.navigator;
        state.ResumeTiming();
        std::string error;
        if (!session->LoadGameFile(path, 0, false, false, 0, &error)) {
            state.SkipWithError(("the save did not load: " + error).c_str());
            return;
        }
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(path).parent_path(), ec);
}
BENCHMARK(BM_FirstLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
