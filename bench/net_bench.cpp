// The merged stream of a network game over loopback sockets: seven clients
// keep the host busy with commands, and every machine executes them all. The
// host merges at most 52 commands in a pass of 10 ms, so the stream carries
// about 5,200 commands a second; the counter shows what arrives everywhere.
// Argument: the rounds (52 commands from every client) queued ahead of the
// one waited for. With none the stream runs dry after every round, and the
// round also pays the passes that carry its first commands to the host and
// its last ones back; with one the stream never runs dry, as in a busy game.
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "session/NetTransport.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace velmora;

std::atomic<uint64_t> g_arrived{0};
void CountArrival(CGameState&, const CGameCommand&) { g_arrived.fetch_add(1, std::memory_order_relaxed); }

constexpr int kClients = 7;
constexpr uint32_t kLoopbackAddress = 0x7F000001;

void BM_CommandsFromSevenClientsToAll(benchmark::State& state) {
    const CommandEntry previous = GameCommandTable().Replace({kTakeBath, CommandOrigin::Player, nullptr, CountArrival});
    auto host = std::make_unique<CGameSession>();
    host->Network().gamePort = 0;
    host->Network().searchPort = 0;
    if (host->HostGame(kClients + 1, true, "Banco", false) != 1) {
        state.SkipWithError("no host");
        return;
    }
    std::vector<std::unique_ptr<CGameSession>> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.push_back(std::make_unique<CGameSession>());
        if (clients.back()->StartClient() != 1 ||
            clients.back()->JoinGame(kLoopbackAddress, host->Network().GamePort()) != 0) {
            state.SkipWithError("a client could not join");
            return;
        }
    }
    // A round arrives once on every machine: the host and each client.
    constexpr uint64_t kRoundArrivals = static_cast<uint64_t>(kClients) * 52 * (kClients + 1);
    const auto queueRound = [&] {
        for (auto& c : clients)
            for (int i = 0; i < 52; ++i) c->QueueCommand(CGameCommand(kTakeBath, i));
    };
    const auto runUntil = [&](uint64_t arrivals) {
        while (g_arrived.load() < arrivals) {
            host->ProcessCommands(0);
            for (auto& c : clients) c->ProcessCommands(0);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    };
    const int ahead = static_cast<int>(state.range(0));
    const uint64_t start = g_arrived.load();
    // Two rounds before the clock starts. The first carries what the joins
    // left: the machines run the players' logins in their first pass of
    // commands, and their answers (each tells the newcomers its lobby
    // entry, 42 commands in all) go into the stream behind that round's;
    // timed, they would cost most of a pass. In the second, the
    // first commands of a stream wait for a pass of every machine on their
    // way (a client's send, the host's merge, the clients' reading), which
    // a busy stream pays once, not every round. Timed from the end of that
    // round on, the rounds `ahead` are already under way, as in a game that
    // has been running.
    queueRound();
    runUntil(start + kRoundArrivals);
    for (int r = 0; r <= ahead; ++r) queueRound();
    uint64_t rounds = 2;
    runUntil(start + rounds * kRoundArrivals);
    uint64_t sent = 0;
    for (auto _ : state) {
        queueRound();
        ++rounds;
        runUntil(start + rounds * kRoundArrivals);
        sent += static_cast<uint64_t>(kClients) * 52;
    }
    state.counters["commands_per_second"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
    // The rounds still under way arrive before the clients go.
    runUntil(start + (rounds + static_cast<uint64_t>(ahead)) * kRoundArrivals);
    clients.clear();
    host.reset();
    GameCommandTable().Replace(previous);
}
BENCHMARK(BM_CommandsFromSevenClientsToAll)->ArgName("ahead")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
