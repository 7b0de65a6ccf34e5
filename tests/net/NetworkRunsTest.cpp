// Network games of real programs: `velmora --simulate` hosting a 40-town
// saved game of eight player merchants, joined by other processes over
// 127.0.0.1, each playing its own slot's script. Every process must print the
// same hash at every day's start; processes that die or leave are noticed by
// the others. The host listens on a free port it names itself, and every
// run ends within its time limit (what still runs then is killed).

#include "app/HeadlessRunner.h"
#include "kit/DataFolder.h"
#include "kit/TempDir.h"
#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/TownWorks.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

using Clock = std::chrono::steady_clock;
// A whole run's limit, far above what a run takes on two cores.
constexpr auto kRunLimit = std::chrono::minutes(10);
constexpr uint32_t kYearDays = 365;
constexpr uint32_t kSeasonDays = 90;
constexpr int kSeats = 8;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One `velmora --simulate` process, its output in a file. Killed when the
// test ends early.
class RunnerProcess {
public:
    RunnerProcess(const std::vector<std::string>& args, std::string outPath) : m_out(std::move(outPath)) {
        std::vector<std::string> all = {VELMORA_PROGRAM, "--simulate"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (m_out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, all[0].c_str(), &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~RunnerProcess() { Kill(); }
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Kill() {
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_code = -SIGKILL;
            m_pid = -1;
        }
    }
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return false;
    }
    // The exit code, or -1 while it runs (or it did not exit by itself).
    int Code() const { return m_code; }
    std::string Output() const { return ReadText(m_out); }
    std::string Errors() const { return ReadText(m_out + ".err"); }
    // The hashes by day it printed.
    std::map<uint32_t, std::string> Days() const {
        std::map<uint32_t, std::string> days;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            uint32_t day = 0;
            char hash[17] = {};
            if (std::sscanf(line.c_str(), "day %u %16s", &day, hash) == 2) days[day] = hash;
        }
        return days;
    }
    // The slot it plays, -1 before it took its seat.
    int Slot() const {
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            int slot = -1;
            if (std::sscanf(line.c_str(), "slot %d merchant", &slot) == 1) return slot;
        }
        return -1;
    }
    size_t LinesContaining(std::string_view part) const {
        size_t n = 0;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    std::string m_out;
    pid_t m_pid = -1;
    int m_code = -1;
};

template <typename Done> bool PollUntil(Done done, Clock::time_point end) {
    while (!done()) {
        if (Clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// A command as a script line.
std::string ScriptLine(uint32_t day, int slot, const CGameCommand& c) {
    return std::to_string(day) + ' ' + std::to_string(slot) + ' ' + std::to_string(c.id) + ' ' + std::to_string(c.a1) +
           ' ' + std::to_string(c.a2) + ' ' + std::to_string(c.a3) + ' ' + std::to_string(c.a4) + '\n';
}

// The saved game the runs share: a new 40-town game with eight player
// merchants, saved under "Red" into the folder, and the script by which
// each player trades, hires, sails and builds an office.
struct SharedGame {
    std::string save;
    std::string script;
};

const SharedGame& FortyTownGame() {
    static const SharedGame game = [] {
        static test::TempDir folder;
        SharedGame made;
        auto session = std::make_unique<CGameSession>();
        session->modeFlags = kSessionHotseat;
        session->ownSlot = 0;
        CGameState& state = session->MutableState();
        {
            test::InDataFolder data;
            state.townTable.LoadAll();
            state.names.Load();
            state.navigator.Load();
            state.expeditions.Load();
            session->mapSetup = std::make_unique<CMapSetup>();
            session->mapSetup->GenerateRandom(state, 40);
            session->StartNewGame(4040);
            for (int i = 0; i < 2000 && session->OutgoingCount() > 0; ++i) session->ProcessCommands(0);
            for (int slot = 0; slot < kSeats; ++slot) {
                const uint8_t home = static_cast<uint8_t>(slot * 5);
                session->IssueCommand(CGameCommand(kCreatePlayerMerchant, slot, CGameCommand::Pack8(0, home, 1, 2),
                                                   CGameCommand::Pack16(static_cast<uint16_t>(1 | (slot * 20) << 8),
                                                                        static_cast<uint16_t>(slot * 977)),
                                                   0));
            }
            for (int i = 0; i < 2000 && session->OutgoingCount() > 0; ++i) session->ProcessCommands(0);
        }
        EXPECT_EQ(state.world.GetTownCount(), 40u);
        std::ostringstream script;
        const uint16_t first = static_cast<uint16_t>(state.world.GetMerchantCount() - kSeats);
        for (int slot = 0; slot < kSeats; ++slot) {
            const uint16_t merchant = static_cast<uint16_t>(first + slot);
            const CMerchant& m = *state.world.GetMerchant(merchant);
            EXPECT_TRUE(m.IsHuman()) << merchant;
            const uint16_t ship = m.firstShip;
            const uint16_t home = m.homeTown;
            const uint16_t away = static_cast<uint16_t>((home + 1) % 40);
            const uint16_t good = static_cast<uint16_t>(slot % 4);
            script << ScriptLine(1, slot, CGameCommand(kBuyToShip, 4000, CGameCommand::Pack16(good, ship),
                                                       CGameCommand::Pack16(0, home), 0))
                   << ScriptLine(2, slot, CGameCommand(kHireSailors, ship, 6))
                   << ScriptLine(3, slot, CGameCommand(kSailShip, ship, away, 0, 0))
                   << ScriptLine(5, slot,
                                 ToCommand(cmd::OrderBuildingByType{static_cast<uint8_t>(merchant),
                                                                    static_cast<uint8_t>(away), 0, 0,
                                                                    kKontorTypeCode, 0}))
                   << ScriptLine(30, slot, CGameCommand(kSellFromShip, 2000, CGameCommand::Pack16(good, ship),
                                                        CGameCommand::Pack16(0, away), 0));
        }
        state.settings.gameType = CGameSettings::kLanGame;
        const auto old = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        CGameCommand save(kSaveGameMsg, 0);
        save.SetTextPiece(8, "Red", 12);
        EXPECT_FALSE(session->SaveGame(save));
        std::filesystem::current_path(old);
        made.save = folder.File(CGameSession::SavePath(CGameSession::SaveFolder(CGameSettings::kLanGame), "Red", ".vlm"));
        made.script = folder.File("script.txt");
        folder.Write("script.txt", script.str());
        return made;
    }();
    return game;
}

// A host and its players as processes, run in the data set's folder.
class NetworkRun {
public:
    NetworkRun(int players, uint32_t days, const std::string& extraScript = {}) : m_end(Clock::now() + kRunLimit) {
        const SharedGame& game = FortyTownGame();
        std::string script = game.script;
        if (!extraScript.empty()) {
            m_dir.Write("extra.txt", ReadText(game.script) + extraScript);
            script = m_dir.File("extra.txt");
        }
        test::InDataFolder data;
        const std::string dayText = std::to_string(days);
        host = std::make_unique<RunnerProcess>(
            std::vector<std::string>{"--host", "0", "--players", std::to_string(players), game.save, dayText, script},
            m_dir.File("host.out"));
        uint32_t port = 0;
        EXPECT_TRUE(PollUntil([&] { return std::sscanf(host->Output().c_str(), "port %u", &port) == 1 || !host->Running(); }, m_end))
            << host->Errors();
        for (int i = 1; i < players; ++i)
            clients.push_back(std::make_unique<RunnerProcess>(
                std::vector<std::string>{"--join", "127.0.0.1:" + std::to_string(port), dayText, script},
                m_dir.File("client" + std::to_string(i) + ".out")));
    }
    // The player process of a slot (the slots go by the order of joining);
    // null when no process took it.
    RunnerProcess* OfSlot(int slot) {
        for (auto& c : clients)
            if (PollUntil([&] { return c->Slot() >= 0 || !c->Running(); }, m_end) && c->Slot() == slot) return c.get();
        return nullptr;
    }
    // Every process has ended by itself (true), or the time is up.
    bool AllEnded() {
        return PollUntil(
            [&] {
                bool running = host->Running();
                for (auto& c : clients) running = c->Running() || running;
                return !running;
            },
            m_end);
    }
    Clock::time_point End() const { return m_end; }

    std::unique_ptr<RunnerProcess> host;
    std::vector<std::unique_ptr<RunnerProcess>> clients;

private:
    test::TempDir m_dir;
    Clock::time_point m_end;
};

// Every process's days agree with the host's, and it saw all it should.
// A host killed in the middle of a day may leave days its players printed
// and it did not: the host sends a day's turn before it plays the day, so its
// players may be a few days ahead. Only the days up to `compareUpTo` that the
// host printed are compared then.
void ExpectSameDays(const RunnerProcess& host, const RunnerProcess& client, uint32_t lastDay, const char* who,
                    uint32_t compareUpTo = kMaxSimulatedDays) {
    const auto hostDays = host.Days();
    const auto days = client.Days();
    ASSERT_TRUE(days.count(lastDay)) << who << " did not reach day " << lastDay << "\n" << client.Errors();
    for (const auto& [day, hash] : days) {
        if (day > compareUpTo) break;
        if (compareUpTo != kMaxSimulatedDays && !hostDays.empty() && day > hostDays.rbegin()->first) break;
        ASSERT_TRUE(hostDays.count(day)) << who << " day " << day;
        ASSERT_EQ(hash, hostDays.at(day)) << who << " drifted on day " << day;
    }
}

} // namespace

TEST(NetworkRuns, AHostAndOneClientPlayAYearInLockstep) {
    NetworkRun run(2, kYearDays);
    ASSERT_TRUE(run.AllEnded()) << run.host->Output();
    EXPECT_EQ(run.host->Code(), 0) << run.host->Errors();
    EXPECT_EQ(run.clients[0]->Code(), 0) << run.clients[0]->Errors();
    EXPECT_EQ(run.host->Days().size(), kYearDays);
    ExpectSameDays(*run.host, *run.clients[0], kYearDays, "the client");
    EXPECT_EQ(run.host->LinesContaining("Fallo"), 0u);
    // The client left at the end, and the host heard it.
    EXPECT_EQ(run.host->LinesContaining(" ha abandonado la partida."), 1u);
}

// Eight machines play a season: the year's run of two machines above covers
// the calendar, and eight processes of a whole year would take a large share
// of a two-core test run.
TEST(NetworkRuns, EightMachinesKeepLockstepThroughALeaveAndAKilledPlayer) {
    // Slot 5 leaves by choice on day 30; slot 3's process is killed after
    // day 60.
    NetworkRun run(kSeats, kSeasonDays, "30 5 199 0 0 0 0\n");
    RunnerProcess* leaving = run.OfSlot(5);
    RunnerProcess* killed = run.OfSlot(3);
    ASSERT_TRUE(leaving && killed);
    ASSERT_TRUE(PollUntil([&] { return killed->Days().count(60) || !killed->Running(); }, run.End()));
    killed->Kill();
    ASSERT_TRUE(run.AllEnded()) << run.host->Output();
    EXPECT_EQ(run.host->Code(), 0) << run.host->Errors();
    for (auto& c : run.clients) {
        if (c.get() == killed) continue;
        SCOPED_TRACE(c->Slot());
        EXPECT_EQ(c->Code(), 0) << c->Errors();
        ExpectSameDays(*run.host, *c, c.get() == leaving ? 30 : kSeasonDays, "a client");
        if (c.get() != leaving) {
            EXPECT_EQ(c->LinesContaining("Se ha desconectado el jugador 3"), 1u);
            EXPECT_GE(c->LinesContaining(" ha abandonado la partida."), 1u) << "slot 5's leave";
        }
    }
    // The killed one agreed while it ran.
    ExpectSameDays(*run.host, *killed, 60, "the killed client");
    EXPECT_EQ(run.host->LinesContaining("Se ha desconectado el jugador 3"), 1u);
    EXPECT_GE(run.host->LinesContaining(" ha abandonado la partida."), 1u);
    EXPECT_EQ(run.host->LinesContaining("Fallo"), 0u);
}

TEST(NetworkRuns, ClientsOfAKilledHostLeaveWithTheirCode) {
    NetworkRun run(3, kYearDays);
    ASSERT_TRUE(PollUntil([&] { return run.clients[1]->Days().count(20) || !run.clients[1]->Running(); }, run.End()));
    run.host->Kill();
    const auto killedAt = Clock::now();
    // The host was at most a few turns behind its players when it died.
    const auto hostDays = run.host->Days();
    ASSERT_FALSE(hostDays.empty());
    EXPECT_GE(hostDays.rbegin()->first, 15u);
    ASSERT_TRUE(run.AllEnded());
    EXPECT_LT(Clock::now() - killedAt, std::chrono::seconds(2) + std::chrono::milliseconds(500));
    for (auto& c : run.clients) {
        EXPECT_EQ(c->Code(), 3) << c->Errors();
        EXPECT_EQ(c->LinesContaining("connection lost"), 1u);
        ExpectSameDays(*run.host, *c, 20, "a client", 20);
    }
}

TEST(NetworkRuns, BadArgumentsAndAnAbsentHostEndTheRunWithTheirCodes) {
    test::TempDir dir;
    dir.Write("bad.txt", "1 0 2 x\n");
    dir.Write("wide.txt", "1 0 2 1 4294967296 0 0\n");
    struct Case {
        std::vector<std::string> args;
        int code;
        const char* says;
    } const cases[] = {
        {{"--host", "abc", "--players", "2", "x.vlm", "3"}, 1, "The port must be"},
        {{"--host", "0", "--players", "9", "x.vlm", "3"}, 1, "The players must be"},
        {{"--host", "0", "--players", "2", dir.File("none.vlm"), "3"}, 1, "velmora --simulate: "},
        {{"--host", "0", "--jugadores", "2", "x.vlm", "3"}, 1, "Usage: "},
        {{"--join", "1.2.3:5", "3"}, 1, "ADDR:PORT"},
        {{"--join", "127.0.0.1:1", "-3"}, 1, "number of days"},
        {{"--join", "127.0.0.1:1", "3", dir.File("bad.txt")}, 1, "Line 1 of the script"},
        {{"--join", "127.0.0.1:1", "3", dir.File("wide.txt")}, 1, "beyond 32 bits"},
        {{"--join", "127.0.0.1:1", "3"}, 2, "join failed"},
    };
    const auto end = Clock::now() + std::chrono::minutes(2);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].says);
        RunnerProcess run(cases[i].args, dir.File("run" + std::to_string(i) + ".out"));
        ASSERT_TRUE(run.Started());
        ASSERT_TRUE(PollUntil([&] { return !run.Running(); }, end));
        EXPECT_EQ(run.Code(), cases[i].code);
        EXPECT_NE((run.Errors() + run.Output()).find(cases[i].says), std::string::npos) << run.Errors() << run.Output();
    }
}
