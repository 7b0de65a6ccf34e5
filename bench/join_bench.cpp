// A player joining a saved game of 40 towns over loopback: the host sends
// the save and statistics files in chunks of 1024 bytes, four under way at a
// time, each window reopened by the client's confirmation through the
// command stream; the client loads the game on its game thread. One
// iteration is one whole join, from the connection to the loaded game.
#include "FullGame.h"

#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/NetTransport.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace {

using namespace velmora;

constexpr uint32_t kJoinBenchLoopback = 0x7F000001;

void BM_JoinFortyTownSavedGame(benchmark::State& state) {
    CCompressor compressor;
    const std::vector<uint8_t> file = compressor.Compress(bench::FullGameImage());
    auto host = std::make_unique<CGameSession>();
    if (!host->LoadReceivedGame(file)) {
        state.SkipWithError("the full game does not load");
        return;
    }
    host->saveImage = file;
    host->Network().gamePort = 0;
    host->Network().searchPort = 0;
    if (host->HostGame(8, true, "Banco", false) != 1) {
        state.SkipWithError("no host");
        return;
    }
    uint32_t clock = 0;
    for (auto _ : state) {
        auto client = std::make_unique<CGameSession>();
        if (client->StartClient() != 1 ||
            client->JoinGame(kJoinBenchLoopback, host->Network().GamePort()) != 0) {
            state.SkipWithError("the client could not join");
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!client->State().lobby.setupReceived && std::chrono::steady_clock::now() < deadline) {
            clock += 10;
            host->ProcessCommands(clock);
            client->ProcessCommands(clock);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!client->State().lobby.setupReceived) {
            state.SkipWithError("the game did not arrive");
            return;
        }
        // The slot closes again for the next join.
        host->Network().DropSlot(1);
        host->Network().ReserveSlot(1);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(file.size()));
}
BENCHMARK(BM_JoinFortyTownSavedGame)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
