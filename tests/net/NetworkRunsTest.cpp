// Network games of real programs: `velmora --simulate` hosting a 40-town
// saved game of eight player merchants, joined by other processes over
// 127.0.0.1, each playing its own slot's script. Every process must print the
// same hash at every day's start; processes that die or leave are noticed by
// the others. The host listens on a free port it names itself, and every
// run ends within its time limit (what still runs then is killed). Each run
// plays in a folder of its own beside the data set, so that what a run saves
// stays there.

#include "app/HeadlessRunner.h"
#include "app/NetworkRunner.h"
#include "common/ByteStream.h"
#include "kit/DataFolder.h"
#include "kit/RunnerProcess.h"
#include "kit/TempDir.h"
#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/PlayerCommands.h"
#include "rules/TownWorks.h"
#include "session/CommandBlock.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "session/NetTransport.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <random>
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

using test::ReadText;
using test::RunnerProcess;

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
            // The set-up ends as a game's start ends it, so that the world's
            // happenings run (the control event's sync check among them).
            session->IssueCommand(CGameCommand(kLoadMissions));
            for (int i = 0; i < 2000 && session->OutgoingCount() > 0; ++i) session->ProcessCommands(0);
        }
        EXPECT_EQ(state.world.setupPhase, 0);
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

// A folder to play in: the data set's files, linked, and a save folder of
// its own. The working folder while it lives.
class PlayFolder {
public:
    PlayFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(VELMORA_DATA_DIR)) {
            const std::string name = entry.path().filename().string();
            if (name == "save" || name == "Save") continue;
            std::filesystem::create_directory_symlink(entry.path(), m_dir.Path() / name);
        }
        std::filesystem::create_directory(m_dir.Path() / "save");
        std::filesystem::current_path(m_dir.Path());
    }
    ~PlayFolder() { std::filesystem::current_path(m_old); }
    PlayFolder(const PlayFolder&) = delete;
    PlayFolder& operator=(const PlayFolder&) = delete;

    const test::TempDir& Dir() const { return m_dir; }
    // The saved games of that name below the folder.
    std::vector<std::filesystem::path> Saves(const std::string& name) const {
        std::vector<std::filesystem::path> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(m_dir.Path() / "save"))
            if (entry.path().filename() == name + ".vlm") found.push_back(entry.path());
        return found;
    }

private:
    std::filesystem::path m_old = std::filesystem::current_path();
    test::TempDir m_dir;
};

// Processes that keep every core busy while they live.
class BusyLoad {
public:
    explicit BusyLoad(int count) {
        for (int i = 0; i < count; ++i) {
            std::string sh = "/bin/sh", c = "-c", loop = "while :; do :; done";
            char* argv[] = {sh.data(), c.data(), loop.data(), nullptr};
            pid_t pid = -1;
            if (posix_spawn(&pid, sh.c_str(), nullptr, nullptr, argv, environ) == 0) m_pids.push_back(pid);
        }
    }
    ~BusyLoad() {
        for (pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
    }
    BusyLoad(const BusyLoad&) = delete;
    BusyLoad& operator=(const BusyLoad&) = delete;
    size_t Count() const { return m_pids.size(); }

private:
    std::vector<pid_t> m_pids;
};

// How a network run differs from the plain one: lines added to the
// script, or none of the script at all (the players then issue no command,
// so that a run under attack can be held against a run without it), what
// happens once the host listens and before its players start, and how many
// player processes join (all but the host's by default).
struct RunOptions {
    std::string extraScript;
    bool script = true;
    std::function<void(uint16_t port, const RunnerProcess& host)> beforeJoin;
    int joiners = -1;
};


// A host and its players as processes, in a play folder of their own.
class NetworkRun {
public:
    NetworkRun(int players, uint32_t days, const RunOptions& options = {}) : m_end(Clock::now() + kRunLimit) {
        const SharedGame& game = FortyTownGame();
        std::vector<std::string> scriptArg;
        if (options.script) scriptArg.push_back(game.script);
        if (options.script && !options.extraScript.empty()) {
            m_folder.Dir().Write("extra.txt", ReadText(game.script) + options.extraScript);
            scriptArg = {m_folder.Dir().File("extra.txt")};
        }
        const std::string dayText = std::to_string(days);
        std::vector<std::string> hostArgs{"--host", "0", "--players", std::to_string(players), "--search-port", "0",
                                          game.save, dayText};
        hostArgs.insert(hostArgs.end(), scriptArg.begin(), scriptArg.end());
        host = std::make_unique<RunnerProcess>(hostArgs, m_folder.Dir().File("host.out"));
        EXPECT_TRUE(PollUntil([&] { return std::sscanf(host->Output().c_str(), "port %u", &port) == 1 || !host->Running(); }, m_end))
            << host->Errors();
        gamePort = static_cast<uint16_t>(port);
        if (options.beforeJoin) options.beforeJoin(gamePort, *host);
        const int processes = options.joiners < 0 ? players - 1 : options.joiners;
        for (int i = 1; i <= processes; ++i) {
            std::vector<std::string> args{"--join", "127.0.0.1:" + std::to_string(port), dayText};
            args.insert(args.end(), scriptArg.begin(), scriptArg.end());
            clients.push_back(
                std::make_unique<RunnerProcess>(args, m_folder.Dir().File("client" + std::to_string(i) + ".out")));
        }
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
    // Another player process joining the host, its output beside the others;
    // it asks the host's search port when the host takes no connection.
    std::unique_ptr<RunnerProcess> Joiner(const std::string& name, uint32_t days) {
        uint32_t searchPort = 0;
        PollUntil(
            [&] {
                const std::string out = host->Output();
                const size_t at = out.find("search port ");
                return (at != std::string::npos && std::sscanf(out.c_str() + at, "search port %u", &searchPort) == 1) ||
                       !host->Running();
            },
            m_end);
        return std::make_unique<RunnerProcess>(
            std::vector<std::string>{"--join", "127.0.0.1:" + std::to_string(gamePort), "--search-port",
                                     std::to_string(searchPort), std::to_string(days)},
            m_folder.Dir().File(name + ".out"));
    }
    const PlayFolder& Folder() const { return m_folder; }

private:
    // First, so that the processes end before their folder goes.
    PlayFolder m_folder;
    Clock::time_point m_end;

public:
    uint32_t port = 0;
    uint16_t gamePort = 0;
    std::unique_ptr<RunnerProcess> host;
    std::vector<std::unique_ptr<RunnerProcess>> clients;
};

// A plain TCP connection to the host on 127.0.0.1; -1 when none was made.
int ConnectTo(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Connects, sends the bytes and closes.
void SendAndClose(uint16_t port, const std::vector<uint8_t>& bytes) {
    const int fd = ConnectTo(port);
    ASSERT_GE(fd, 0);
    if (!bytes.empty()) ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    ::close(fd);
}

// The merchant the host's slot 0 plays ("slot 0 merchant M"); the seats of
// the save follow it, one a slot.
int HostMerchant(const RunnerProcess& host) {
    std::istringstream lines(host.Output());
    for (std::string line; std::getline(lines, line);) {
        int merchant = -1;
        if (std::sscanf(line.c_str(), "slot 0 merchant %d", &merchant) == 1) return merchant;
    }
    return -1;
}

// A client made by hand on a plain socket that speaks the protocol as a
// player's machine does: it logs in, takes its slot's seat (the seats of
// the save follow the host's, one a slot) once the host named the slot,
// answers the pieces of the game with acknowledgements and tells
// the host it is never behind; it reads and forgets the stream. Asked to,
// it floods the host with packets of one keep-alive each, or sends a frame
// whose length field claims 0xFFFFFFF0 bytes; it notes when the host closed
// the connection.
class HandMadeClient {
public:
    HandMadeClient(uint16_t port, int32_t hostSeat) : m_thread([this, port, hostSeat] { Run(port, hostSeat); }) {}
    ~HandMadeClient() {
        m_stop = true;
        m_thread.join();
    }
    HandMadeClient(const HandMadeClient&) = delete;
    HandMadeClient& operator=(const HandMadeClient&) = delete;

    void Flood(int packets) { m_flood = packets; }
    void SendHugeFrame() { m_huge = true; }
    bool Lost() const { return m_lost; }
    // The slot the host gave it, 0 before.
    int Slot() const { return m_slot; }

private:
    void Run(uint16_t port, int32_t hostSeat) {
        const int fd = ConnectTo(port);
        auto sendBytes = [&](const std::vector<uint8_t>& bytes) {
            for (size_t at = 0; at < bytes.size() && !m_stop;) {
                const ssize_t n = ::send(fd, bytes.data() + at, bytes.size() - at, MSG_NOSIGNAL);
                if (n <= 0) return false;
                at += static_cast<size_t>(n);
            }
            return true;
        };
        auto send = [&](CCommandBlock& block) {
            block.m_word2 = 0x7FFFFFFF;
            block.m_slot = CCommandBlock::kNoSlot;
            ByteWriter w;
            block.WritePacket(w);
            const uint32_t size = static_cast<uint32_t>(w.Size());
            std::vector<uint8_t> frame = {static_cast<uint8_t>(size), static_cast<uint8_t>(size >> 8), 0, 0};
            frame.insert(frame.end(), w.Data().begin(), w.Data().end());
            return sendBytes(frame);
        };
        CCommandBlock login;
        CNetTransport::AppendLogin(login, {}, 0);
        m_lost = fd < 0 || !send(login);
        std::vector<uint8_t> got;
        std::array<uint8_t, 4096> chunk{};
        int pieces = 0;
        while (!m_stop && !m_lost) {
            if (const int packets = m_flood.exchange(0); packets > 0) {
                for (int i = 0; i < packets && !m_lost; ++i) {
                    CCommandBlock one;
                    one.Append(CGameCommand(kLobbyKeepAlive));
                    m_lost = !send(one);
                }
            }
            if (m_huge.exchange(false)) m_lost = !sendBytes({0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8});
            const ssize_t n = ::recv(fd, chunk.data(), chunk.size(), MSG_DONTWAIT);
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) m_lost = true;
            if (n <= 0) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
            // Whole frames: a 4-byte length and the message.
            while (got.size() >= 4) {
                const size_t length = got[0] | got[1] << 8 | got[2] << 16 | static_cast<size_t>(got[3]) << 24;
                if (got.size() < 4 + length) break;
                const bool piece = length >= CCommandBlock::kHeaderSize &&
                                   (got[4 + 14] | got[4 + 15] << 8) >= CCommandBlock::kFirstTransferKind;
                const int32_t slot = length >= CCommandBlock::kHeaderSize ? (got[4 + 12] | got[4 + 13] << 8) : 0;
                if (m_slot == 0 && slot > 0 && slot < kSeats) {
                    m_slot = slot;
                    CCommandBlock seat;
                    seat.Append(ToCommand(cmd::ChooseSlotMerchant{slot, hostSeat + slot}));
                    m_lost = !send(seat);
                }
                got.erase(got.begin(), got.begin() + static_cast<ptrdiff_t>(4 + length));
                // Every other piece, so the window of four never runs dry.
                if (piece && ++pieces % 2 == 0) {
                    CCommandBlock ack;
                    ack.Append(CGameCommand(kTransferAck, m_slot.load()));
                    m_lost = !send(ack);
                }
            }
        }
        if (fd >= 0) ::close(fd);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_lost{false};
    std::atomic<int> m_flood{0};
    std::atomic<bool> m_huge{false};
    std::atomic<int> m_slot{0};
    std::thread m_thread;
};

// A player of a run in this process, at the next free slot: it takes the
// seat the runner's players take (the save's player merchants in order),
// tells the host of each day begun, as they do, and lets the test reach into
// its world. It saves nothing, so that the host's saves alone are in the
// play folder.
class PlayerHere {
public:
    explicit PlayerHere(uint32_t port) {
        session.Reset();
        EXPECT_EQ(session.StartClient(), 1);
        EXPECT_EQ(session.JoinGame(0x7F000001, port), 0);
        session.automaticSaves = 0;
    }
    ~PlayerHere() {
        if (session.IsNetwork()) {
            session.AnnounceLeave();
            Until([&] { return !session.IsNetwork(); }, Clock::now() + std::chrono::seconds(10));
        }
    }
    PlayerHere(const PlayerHere&) = delete;
    PlayerHere& operator=(const PlayerHere&) = delete;

    // Joined, with the game, in its seat.
    bool Seat(Clock::time_point end) {
        if (!Until([&] { return session.State().lobby.loadedGame || !session.IsNetwork(); }, end)) return false;
        const CWorld& world = session.State().world;
        std::vector<uint16_t> seats;
        for (uint16_t m = 0; m < world.GetMerchantCount(); ++m)
            if (world.GetMerchant(m)->IsHuman() || (world.GetMerchant(m)->computerFlags & kFreeSeat)) seats.push_back(m);
        const int32_t slot = session.ownSlot;
        if (slot < 1 || static_cast<size_t>(slot) >= seats.size()) return false;
        session.QueueCommand(cmd::ChooseSlotMerchant{slot, seats[static_cast<size_t>(slot)]});
        m_lastDay = world.tick / kTicksPerDay;
        return true;
    }
    uint32_t Day() const { return session.State().world.tick / kTicksPerDay; }
    // One pass; the host hears of each day begun.
    void Pass() {
        m_clock += 16;
        session.ProcessCommands(m_clock);
        if (Day() > m_lastDay && session.IsNetwork()) {
            m_lastDay = Day();
            session.QueueCommand(CGameCommand(kLobbyKeepAlive, static_cast<int32_t>(m_lastDay)));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <typename Done> bool Until(Done done, Clock::time_point end) {
        while (!done()) {
            if (Clock::now() > end) return false;
            Pass();
        }
        return true;
    }

    CGameSession session;

private:
    uint32_t m_clock = 0;
    uint32_t m_lastDay = 0;
};

// The host's sync check lines: day and verdict, in the order printed.
std::vector<std::pair<uint32_t, std::string>> SyncChecks(const RunnerProcess& host) {
    std::vector<std::pair<uint32_t, std::string>> checks;
    std::istringstream lines(host.Output());
    for (std::string line; std::getline(lines, line);) {
        uint32_t day = 0;
        int slot = 0;
        char verdict[16] = {};
        if (std::sscanf(line.c_str(), "sync day %u slot %d %15s", &day, &slot, verdict) == 3)
            checks.emplace_back(day, verdict);
    }
    return checks;
}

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
    // The sync check ran every ten days, and the player's reports agreed.
    const auto checks = SyncChecks(*run.host);
    ASSERT_GE(checks.size(), kYearDays / 10 - 1);
    for (size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(checks[i].second, "agrees") << "day " << checks[i].first;
        if (i > 0) {
            EXPECT_EQ(checks[i].first, checks[i - 1].first + 10);
        }
    }
}

// The same save and script give the same hash every day, however busy the
// machine is: the script's lines enter the stream where the script puts
// them, not where the clock happens to.
TEST(NetworkRuns, AScriptedRunGivesTheSameHashesOnABusyMachine) {
    constexpr uint32_t kDays = 40;
    std::map<uint32_t, std::string> reference;
    {
        NetworkRun run(3, kDays);
        ASSERT_TRUE(run.AllEnded()) << run.host->Output();
        for (auto& c : run.clients) ExpectSameDays(*run.host, *c, kDays, "a client");
        reference = run.host->Days();
        ASSERT_EQ(reference.size(), kDays);
    }
    BusyLoad load(2);
    ASSERT_EQ(load.Count(), 2u);
    NetworkRun run(3, kDays);
    ASSERT_TRUE(run.AllEnded()) << run.host->Output();
    const auto days = run.host->Days();
    ASSERT_EQ(days.size(), kDays);
    for (const auto& [day, hash] : reference) ASSERT_EQ(days.at(day), hash) << "the runs parted on day " << day;
}

// A player's world drifts (a town's stock changes on his machine only): the
// host's next check finds it, names the day, saves the game for a restart
// and tells every player.
TEST(NetworkRuns, ADriftedPlayerIsFoundAtTheNextCheckAndTheHostSaves) {
    constexpr uint32_t kDays = 60;
    constexpr uint32_t kDriftDay = 25;
    RunOptions playerHere;
    playerHere.script = false;
    playerHere.joiners = 0;
    NetworkRun run(2, kDays, playerHere);
    PlayerHere player(run.port);
    ASSERT_TRUE(player.Seat(run.End()));
    const uint32_t first = player.Day();
    ASSERT_TRUE(player.Until([&] { return player.Day() >= first + kDriftDay || !player.session.IsNetwork(); },
                             run.End()));
    ASSERT_TRUE(player.session.IsNetwork());
    player.session.MutableState().world.GetTown(2)->stock[5] += 40;
    ASSERT_TRUE(player.Until([&] { return run.host->LinesContaining("sync failure") > 0 || !run.host->Running(); },
                             run.End()))
        << run.host->Output();

    const auto checks = SyncChecks(*run.host);
    ASSERT_GE(checks.size(), 2u) << run.host->Output();
    const auto differs = std::find_if(checks.begin(), checks.end(), [](const auto& c) { return c.second != "agrees"; });
    ASSERT_NE(differs, checks.end());
    ASSERT_NE(differs, checks.begin());
    EXPECT_EQ(differs->second, "differs");
    // The first check after the drift found it.
    EXPECT_GE(differs->first, kDriftDay);
    EXPECT_EQ(differs->first, std::prev(differs)->first + 10);
    EXPECT_EQ(run.host->LinesContaining("sync day " + std::to_string(differs->first) + " slot 1 differs"), 1u);
    EXPECT_EQ(run.host->LinesContaining("sync failure:"), 1u) << run.host->Output();
    EXPECT_EQ(run.host->LinesContaining("\\c\\f0_Fallo en la red"), 1u);
    EXPECT_EQ(run.Folder().Saves("NETZWERK").size(), 1u) << "the host saved the game to restart from";
}

// Eight machines play a season: the year's run of two machines above covers
// the calendar, and eight processes of a whole year would take a large share
// of a two-core test run.
TEST(NetworkRuns, EightMachinesKeepLockstepThroughALeaveAndAKilledPlayer) {
    // Slot 5 leaves by choice on day 30; slot 3's process is killed after
    // day 60.
    RunOptions leave;
    leave.extraScript = "30 5 199 0 0 0 0\n";
    NetworkRun run(kSeats, kSeasonDays, leave);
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
    // The clients see the closed connection at once; a client that missed it
    // would sit out its step wait of minutes. The bound leaves room for a
    // loaded machine running sanitized builds.
    EXPECT_LT(Clock::now() - killedAt, std::chrono::seconds(10));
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
        {{"--join", "127.0.0.1:1", "--search-port", "0", "3"}, 1, "The search port must be"},
        {{"--join", "127.0.0.1:1", "3"}, 2, "join failed"},
        {{"--join", "127.0.0.1:1", "--search-port", "1", "3"}, 2, "join failed: 4 (no game takes players there)"},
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

// Before the real player joins: a connection that never logs in holds the
// one seat, so a player too many is turned away and hears why; then a
// connect-and-close, 200 connections of random bytes and one whose frame
// claims 0xFFFFFFF0 bytes. The held seat is freed after the login time, the
// real player joins, and the game runs as it runs without any of them.
TEST(NetworkRuns, JunkConnectionsAndAPlayerTooManyLeaveTheGameAsItWas) {
    constexpr uint32_t kDays = 20;
    // The players issue no command: a run's hashes then depend on nothing
    // but the stream of days.
    RunOptions quiet;
    quiet.script = false;
    NetworkRun clean(2, kDays, quiet);
    ASSERT_TRUE(clean.AllEnded()) << clean.host->Output();
    test::TempDir dir;
    std::unique_ptr<RunnerProcess> extra;
    const std::vector<uint8_t> hugeFrame = {0xF0, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 5, 6, 7, 8};
    RunOptions attacked = quiet;
    attacked.beforeJoin = [&](uint16_t port, const RunnerProcess& host) {
        auto hostSaid = [&](const char* what) {
            return PollUntil([&] { return host.Errors().find(what) != std::string::npos; },
                             Clock::now() + std::chrono::seconds(30));
        };
        const int silent = ConnectTo(port);
        ASSERT_GE(silent, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        extra = std::make_unique<RunnerProcess>(
            std::vector<std::string>{"--join", "127.0.0.1:" + std::to_string(port), "5"}, dir.File("extra.out"));
        ASSERT_TRUE(PollUntil([&] { return !extra->Running(); }, Clock::now() + std::chrono::seconds(30)));
        // While the seat is held, the junk meets the slot that turns
        // players away; then the seat's own slot meets some.
        SendAndClose(port, {});
        std::mt19937 random(160);
        for (int i = 0; i < 200; ++i) {
            std::vector<uint8_t> bytes(1 + random() % 3000);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
            SendAndClose(port, bytes);
        }
        SendAndClose(port, hugeFrame);
        ASSERT_TRUE(hostSaid("slot 1: no login arrived in time"));
        // Junk still waiting in the listen queue may take the reopened
        // seat first (and be turned away by what it sends): the seat's own
        // junk is sent again until it has met the seat.
        auto sendUntilHostSays = [&](const std::vector<uint8_t>& bytes, const char* what) {
            const auto end = Clock::now() + std::chrono::seconds(30);
            do {
                SendAndClose(port, bytes);
                if (PollUntil([&] { return host.Errors().find(what) != std::string::npos; },
                              Clock::now() + std::chrono::seconds(1)))
                    return true;
            } while (Clock::now() < end);
            return false;
        };
        ASSERT_TRUE(sendUntilHostSays({}, "slot 1: the connection was lost before the login"));
        ASSERT_TRUE(sendUntilHostSays(hugeFrame, "slot 1: a message of 4294967280 bytes"));
        ::close(silent);
    };
    NetworkRun run(2, kDays, attacked);
    ASSERT_TRUE(run.AllEnded()) << run.host->Output() << run.host->Errors();
    EXPECT_EQ(extra->Code(), kRunnerJoinRefused) << extra->Output() << extra->Errors();
    EXPECT_EQ(extra->LinesContaining("join refused: No hay m"), 1u) << extra->Output();
    EXPECT_EQ(extra->LinesContaining("puestos libres"), 1u) << extra->Output();
    EXPECT_EQ(run.host->Code(), 0) << run.host->Errors();
    EXPECT_EQ(run.clients[0]->Code(), 0) << run.clients[0]->Errors();
    EXPECT_EQ(run.host->Days(), clean.host->Days()) << "the junk changed the game";
    ExpectSameDays(*run.host, *run.clients[0], kDays, "the client");
}

// A player too late: the host stopped taking players when its game began,
// so his connection is not taken, but the host still answers his search
// and he hears that the game has already started.
TEST(NetworkRuns, APlayerTooLateHearsTheGameHasAlreadyStarted) {
    constexpr uint32_t kDays = 60;
    RunOptions quiet;
    quiet.script = false;
    NetworkRun run(2, kDays, quiet);
    ASSERT_TRUE(PollUntil([&] { return run.host->Days().count(3) || !run.host->Running(); }, run.End()));
    const std::unique_ptr<RunnerProcess> late = run.Joiner("late", 5);
    ASSERT_TRUE(PollUntil([&] { return !late->Running(); }, run.End()));
    EXPECT_EQ(late->Code(), kRunnerJoinRefused) << late->Output() << late->Errors();
    EXPECT_EQ(late->LinesContaining("join refused: the game has already started"), 1u) << late->Output();
    ASSERT_TRUE(run.AllEnded());
    EXPECT_EQ(run.host->Code(), 0) << run.host->Errors();
    ExpectSameDays(*run.host, *run.clients[0], kDays, "the client");
}

// Two seated players' machines misbehave: one floods the host with 10,000
// packets, the other sends a frame whose length field claims 0xFFFFFFF0
// bytes. Each is dropped with a message, as a lost player is, and every
// machine hears of it; the host and the other player play on to the last
// day in lockstep.
TEST(NetworkRuns, PlayersWhoFloodOrBreakTheirFramesAreDroppedAndTheOthersPlayOn) {
    constexpr uint32_t kDays = 40;
    // The hand-made machines cannot play a script's turns, so none is played.
    RunOptions oneJoiner;
    oneJoiner.script = false;
    oneJoiner.joiners = 1;
    NetworkRun run(4, kDays, oneJoiner);
    ASSERT_EQ(run.OfSlot(1), run.clients[0].get());
    const int seat0 = HostMerchant(*run.host);
    ASSERT_GE(seat0, 0);
    HandMadeClient flooder(run.gamePort, seat0);
    HandMadeClient breaker(run.gamePort, seat0);
    ASSERT_TRUE(PollUntil([&] { return run.clients[0]->Days().count(10) || !run.clients[0]->Running(); }, run.End()))
        << run.host->Output() << run.host->Errors();
    flooder.Flood(10000);
    breaker.SendHugeFrame();
    ASSERT_TRUE(run.AllEnded()) << run.host->Output() << run.host->Errors();
    EXPECT_TRUE(flooder.Lost());
    EXPECT_TRUE(breaker.Lost());
    ASSERT_EQ(flooder.Slot() + breaker.Slot(), 5);
    const std::string floodSlot = std::to_string(flooder.Slot()), breakSlot = std::to_string(breaker.Slot());
    EXPECT_EQ(run.host->Code(), 0) << run.host->Errors();
    EXPECT_EQ(run.clients[0]->Code(), 0) << run.clients[0]->Errors();
    const std::string said = run.host->Errors();
    EXPECT_NE(said.find("slot " + floodSlot + ": more packets than a player's machine sends"), std::string::npos)
        << said;
    EXPECT_NE(said.find("slot " + breakSlot + ": a message of 4294967280 bytes"), std::string::npos) << said;
    for (const RunnerProcess* machine : {run.host.get(), run.clients[0].get()}) {
        EXPECT_EQ(machine->LinesContaining("Se ha desconectado el jugador 2"), 1u);
        EXPECT_EQ(machine->LinesContaining("Se ha desconectado el jugador 3"), 1u);
    }
    EXPECT_EQ(run.host->Days().size(), kDays);
    ExpectSameDays(*run.host, *run.clients[0], kDays, "the other player");
}

// The host answers LAN searches on the game's search port unless told, and
// says which; one source asking many times in a second hears only a few
// answers, so that forged searches cannot turn it against a third machine.
TEST(NetworkRuns, TheHostAnswersASearcherOnlyAFewTimesASecond) {
    test::TempDir dir;
    const SharedGame& game = FortyTownGame();
    auto searchPortOf = [](RunnerProcess& host) {
        uint32_t port = 0;
        PollUntil(
            [&] {
                const std::string out = host.Output();
                const size_t at = out.find("search port ");
                return (at != std::string::npos && std::sscanf(out.c_str() + at, "search port %u", &port) == 1) ||
                       !host.Running();
            },
            Clock::now() + std::chrono::seconds(60));
        return port;
    };
    RunnerProcess usual({"--host", "0", "--players", "2", game.save, "1"}, dir.File("usual.out"));
    EXPECT_EQ(searchPortOf(usual), kNetSearchPort) << usual.Errors();
    usual.Kill();
    RunnerProcess host({"--host", "0", "--players", "2", "--search-port", "0", game.save, "1"}, dir.File("host.out"));
    const uint32_t port = searchPortOf(host);
    ASSERT_NE(port, 0u) << host.Errors();
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<uint16_t>(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int i = 0; i < 50; ++i)
        ::sendto(fd, "VLMQ", 4, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    int answers = 0;
    const auto end = Clock::now() + std::chrono::milliseconds(700);
    std::array<uint8_t, 256> answer{};
    while (Clock::now() < end) {
        if (::recv(fd, answer.data(), answer.size(), MSG_DONTWAIT) == static_cast<ssize_t>(kNetLanAnswerSize))
            ++answers;
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ::close(fd);
    EXPECT_GE(answers, 1) << "a search is answered";
    EXPECT_LE(answers, kNetAnswersPerSecond) << "but not every question of one source";
}
