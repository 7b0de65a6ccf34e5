#include "app/NetworkRunner.h"

#include "app/HeadlessRunner.h"
#include "rules/PlayerCommands.h"
#include "session/GameSession.h"
#include "session/NetTransport.h"
#include "session/RunnerScript.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cinttypes>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// How long the host waits for its players to join and take their seats,
// and for them to leave at the end; how far (in days) a client may lag
// behind the host before it waits for it.
constexpr auto kRunnerJoinWait = std::chrono::seconds(120);
constexpr auto kRunnerStepWait = std::chrono::seconds(120);
constexpr auto kRunnerEndWait = std::chrono::seconds(30);
constexpr uint32_t kRunnerClientLagDays = 3;
// Game-clock milliseconds one pass of the runner's loop stands for.
constexpr uint32_t kRunnerPassMs = 16;

using RunnerClock = std::chrono::steady_clock;

// Digits only, at most `max`.
bool ReadRunnerNumber(std::string_view text, uint32_t max, uint32_t& out) {
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > max) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// "a.b.c.d:port", the first number in the address's most significant byte.
bool ReadRunnerAddress(std::string_view text, uint32_t& address, uint32_t& port) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || !ReadRunnerNumber(text.substr(colon + 1), 0xFFFF, port) || port == 0)
        return false;
    std::string_view rest = text.substr(0, colon);
    address = 0;
    for (int part = 0; part < 4; ++part) {
        const size_t dot = part < 3 ? rest.find('.') : rest.size();
        if (dot == std::string_view::npos) return false;
        uint32_t byte = 0;
        if (!ReadRunnerNumber(rest.substr(0, dot), 255, byte)) return false;
        address = address << 8 | byte;
        rest = part < 3 ? rest.substr(dot + 1) : std::string_view{};
    }
    return true;
}

// The seats of a saved game, in merchant order: its human merchants and
// those whose seat a player may take. Slot i plays seat i.
std::vector<uint16_t> RunnerSeats(const CGameState& state) {
    std::vector<uint16_t> seats;
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *state.world.GetMerchant(m);
        if (merchant.IsHuman() || (merchant.computerFlags & kFreeSeat)) seats.push_back(m);
    }
    return seats;
}

// What the runner shows: the news lines, and the hash at each day's start,
// at the same place of the stream on every machine.
class RunnerView : public IGameView {
public:
    RunnerView(CGameSession& session, std::FILE* out) : m_session(session), m_out(out), m_previous(SetGameView(this)) {}
    ~RunnerView() override { SetGameView(m_previous); }
    RunnerView(const RunnerView&) = delete;
    RunnerView& operator=(const RunnerView&) = delete;

    void StartCounting() {
        m_firstDay = m_session.State().world.tick / kTicksPerDay;
        m_lastDay = m_firstDay;
        m_counting = true;
    }
    void AddNews(std::string_view text) override {
        std::fprintf(m_out, "news: %.*s\n", static_cast<int>(text.size()), text.data());
        std::fflush(m_out);
    }
    void AfterTimeStep() override {
        const CGameState& state = m_session.State();
        const uint32_t day = state.world.tick / kTicksPerDay;
        if (!m_counting || state.world.tick % kTicksPerDay != 0 || day <= m_lastDay) return;
        m_lastDay = day;
        std::fprintf(m_out, "day %u %016" PRIx64 "\n", day - m_firstDay, HashSharedGame(state));
        std::fflush(m_out);
        m_newDays.push_back(day - m_firstDay);
    }
    // The notice of a lost synchronisation, on one line.
    void ShowSyncFailure(std::string_view text) override {
        std::string line(text);
        std::replace(line.begin(), line.end(), '\n', ' ');
        std::fprintf(m_out, "sync failure: %s\n", line.c_str());
        std::fflush(m_out);
    }
    // The days begun since the last call.
    std::vector<uint32_t> TakeNewDays() { return std::exchange(m_newDays, {}); }
    uint32_t Day() const { return m_lastDay - m_firstDay; }
    // The run's day of a world tick.
    uint32_t DayOf(uint32_t tick) const { return tick / kTicksPerDay - m_firstDay; }

private:
    CGameSession& m_session;
    std::FILE* m_out;
    IGameView* m_previous;
    bool m_counting = false;
    uint32_t m_firstDay = 0;
    uint32_t m_lastDay = 0;
    std::vector<uint32_t> m_newDays;
};

// The script's lines enter the stream in turns that the host gives, at a
// place the script fixes: after a day's time step, slot by slot in slot
// order, each slot's lines of the day and then its word that its turn is
// over. The host gives a turn only once nothing of its own is on the way, so
// a run of the same save and script puts every line at the same place of
// the stream, however fast each machine is. Turns travel as keep-alives
// (message 207, which changes nothing): a1 the day, a2 the slot, a3 the kind.
enum RunnerTurnWord : int32_t {
    kDayWord = 0,   // a client's word of a day begun
    kTurnGiven = 1, // the host gives slot a2 its turn of day a1
    kTurnOver = 2,  // slot a2 has queued its lines of day a1
    kHostProbe = 3, // the host's own mark: all it queued before has run
};
// The host looks so many times at most for a moment when nothing of its own
// is on the way; a game that never rests ends the run.
constexpr int kRunnerProbeTries = 1000;

class Runner {
public:
    Runner(std::FILE* out, std::FILE* err) : m_out(out), m_err(err), m_view(m_session, out) {
        m_session.onKeepAlive = [this](const CGameCommand& c) { HearKeepAlive(c); };
        m_session.onSyncVerdict = [this](uint32_t tick, int32_t slot, bool agreed) {
            Say("sync day " + std::to_string(m_view.DayOf(tick)) + " slot " + std::to_string(slot) +
                (agreed ? " agrees" : " differs"));
        };
    }

    int Host(uint32_t port, uint32_t searchPort, uint32_t players, const std::string& save, uint32_t days) {
        m_session.Reset();
        m_session.OpenLocalGame(kSessionSingle);
        std::string error;
        // The file stays in memory for the players who join.
        if (!m_session.LoadGameFile(save, 0, true, false, 0, &error)) return Refuse(error);
        m_seats = RunnerSeats(m_session.State());
        if (m_seats.size() < players)
            return Refuse("The saved game has " + std::to_string(m_seats.size()) + " seats for " +
                          std::to_string(players) + " players.");
        m_session.Network().gamePort = static_cast<uint16_t>(port);
        m_session.Network().searchPort = static_cast<uint16_t>(searchPort);
        if (m_session.HostGame(static_cast<int>(players), true, "Velmora", false) != 1)
            return Refuse("The game cannot be hosted on port " + std::to_string(port) + " with searches on port " +
                          std::to_string(searchPort) + ".");
        Say("port " + std::to_string(m_session.Network().GamePort()));
        Say("search port " + std::to_string(m_session.Network().SearchPort()));
        TakeSeat();
        // Every player has his seat and the whole game: the files stay in
        // memory, for the transfer, until the game starts.
        auto seated = [&] {
            for (uint32_t s = 1; s < players; ++s)
                if (m_session.State().slotMerchant[s] != m_seats[s] ||
                    m_session.Network().SlotState(s) != CNetTransport::kSlotActive)
                    return false;
            return true;
        };
        if (!PassUntil(seated, kRunnerJoinWait)) return Refuse("The players did not all join in time.");
        m_session.QueueCommand(CGameCommand(kGameReady));
        m_view.StartCounting();
        m_playing = true;
        for (uint32_t d = 0; d < days; ++d) {
            if (!GiveTurns(d, players)) return Refuse("A player's turn of day " + std::to_string(d) + " did not end.");
            const CGameState& state = m_session.State();
            const uint32_t now = state.world.tick;
            const uint32_t target = (now / kTicksPerDay + 1) * kTicksPerDay;
            // The players keep up: none lags more than a few days behind.
            auto caughtUp = [&] {
                for (uint32_t s = 1; s < players; ++s)
                    if (m_session.Network().SlotState(s) == CNetTransport::kSlotActive &&
                        m_session.Network().ReportedTick(s) + kRunnerClientLagDays * kTicksPerDay < now)
                        return false;
                return true;
            };
            if (!PassUntil(caughtUp, kRunnerStepWait)) return Refuse("A player fell behind and did not catch up.");
            m_session.QueueCommand(
                CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now), static_cast<int32_t>(target), 0, 0));
            if (!PassUntil([&] { return m_session.State().world.tick >= target; }, kRunnerStepWait))
                return Refuse("The day did not pass.");
        }
        // The players leave once they have seen the last day.
        PassUntil(
            [&] {
                for (uint32_t s = 1; s < players; ++s)
                    if (m_session.Network().SlotState(s) == CNetTransport::kSlotActive) return false;
                return true;
            },
            kRunnerEndWait);
        return kRunnerDone;
    }

    int Join(uint32_t address, uint32_t port, uint32_t searchPort, uint32_t days) {
        m_session.Reset();
        m_session.Network().searchPort = static_cast<uint16_t>(searchPort);
        if (m_session.StartClient() != 1) {
            Say("join failed: the network cannot be opened");
            return kRunnerJoinFailed;
        }
        if (const int joined = m_session.JoinGame(address, port); joined != 0) {
            // Nobody listens there: no game, or one that has begun, for a
            // host stops listening when its game starts. The one that has
            // begun still answers a search.
            if (joined == 4 && m_session.Network().GameAnswersAt(address, port)) {
                Say("join refused: the game has already started");
                return kRunnerJoinRefused;
            }
            Say("join failed: " + std::to_string(joined) + (joined == 4 ? " (no game takes players there)" : ""));
            return kRunnerJoinFailed;
        }
        // The host sends its game; the stream waits behind it.
        const bool arrived = PassUntil(
            [&] { return m_session.State().lobby.loadedGame || !m_session.IsNetwork(); }, kRunnerJoinWait);
        if (!arrived || !m_session.IsNetwork()) return Lost();
        m_seats = RunnerSeats(m_session.State());
        if (m_session.ownSlot < 1 || static_cast<size_t>(m_session.ownSlot) >= m_seats.size())
            return Refuse("The game has no seat for slot " + std::to_string(m_session.ownSlot) + ".");
        TakeSeat();
        m_view.StartCounting();
        m_playing = true;
        while (m_view.Day() < days) {
            Pass();
            if (m_left) return kRunnerDone;
            if (!m_session.IsNetwork()) return Lost();
        }
        // Seen the whole run: the player leaves, and the host hears it.
        m_session.AnnounceLeave();
        PassUntil([&] { return !m_session.IsNetwork(); }, kRunnerEndWait);
        return kRunnerDone;
    }

    std::vector<RunnerScriptLine> script;

private:
    int Refuse(const std::string& why) {
        std::fprintf(m_err, "velmora --simulate: %s\n", why.c_str());
        return kRunnerRefused;
    }
    int Lost() {
        // A host that turned this machine away said why, in the game's own
        // words, before it closed the connection.
        const std::string caption = m_session.Network().LastJoinRefusal();
        if (!caption.empty()) {
            const std::string text = m_session.Network().LastJoinRefusalText();
            Say("join refused: " + caption + (text.empty() ? "" : " " + text));
            return kRunnerJoinRefused;
        }
        Say("connection lost");
        return kRunnerHostLost;
    }
    void Say(const std::string& line) {
        std::fprintf(m_out, "%s\n", line.c_str());
        std::fflush(m_out);
    }
    void TakeSeat() {
        const int32_t slot = m_session.ownSlot;
        const uint16_t merchant = m_seats[static_cast<size_t>(slot)];
        m_session.QueueCommand(cmd::ChooseSlotMerchant{slot, merchant});
        Say("slot " + std::to_string(slot) + " merchant " + std::to_string(merchant));
    }
    bool HasLines(uint32_t day, int32_t slot) const {
        return std::any_of(script.begin(), script.end(),
                           [&](const RunnerScriptLine& l) { return l.day == day && l.slot == slot; });
    }
    // This machine's lines of the day.
    void QueueOwnLines(uint32_t day) {
        for (const RunnerScriptLine& line : script) {
            if (line.day != day || line.slot != m_session.ownSlot || m_left) continue;
            if (line.cmd.id == kPlayerLeft) {
                m_session.AnnounceLeave();
                m_left = true;
            } else {
                m_session.QueueCommand(line.cmd);
            }
        }
    }
    void HearKeepAlive(const CGameCommand& c) {
        const int32_t slot = c.sender;
        if (c.a3 == kHostProbe && slot == kHostSlot) m_heardProbe = static_cast<uint32_t>(c.a1);
        if (c.a3 == kTurnGiven && slot == kHostSlot && c.a2 == m_session.ownSlot)
            m_turnsDue.push_back(static_cast<uint32_t>(c.a1));
        if (c.a3 == kTurnOver && slot > 0 && slot < kSlotCount && c.a2 == slot)
            m_turnsOver[static_cast<size_t>(slot)] = static_cast<int64_t>(static_cast<uint32_t>(c.a1));
    }
    bool SlotPlays(uint32_t slot) { return m_session.Network().SlotState(slot) == CNetTransport::kSlotActive; }
    // The host: waits until everything it queued has run and nothing more
    // was queued meanwhile, so that what it queues next follows it all.
    bool Settle() {
        for (int i = 0; i < kRunnerProbeTries; ++i) {
            const uint32_t probe = ++m_probes;
            m_session.QueueCommand(CGameCommand(kLobbyKeepAlive, static_cast<int32_t>(probe), 0, kHostProbe));
            const uint64_t queued = m_session.queuedTotal;
            if (!PassUntil([&] { return m_heardProbe == probe; }, kRunnerStepWait)) return false;
            if (m_session.queuedTotal == queued) return true;
        }
        return false;
    }
    // The host: the turns of a day, for the slots that have lines in it.
    bool GiveTurns(uint32_t day, uint32_t players) {
        bool turns = false;
        for (uint32_t s = 0; s < players; ++s) {
            const int32_t slot = static_cast<int32_t>(s);
            if (!HasLines(day, slot) || (s > 0 && !SlotPlays(s))) continue;
            if (!Settle()) return false;
            turns = true;
            if (s == 0) {
                QueueOwnLines(day);
                continue;
            }
            m_session.QueueCommand(CGameCommand(kLobbyKeepAlive, static_cast<int32_t>(day), slot, kTurnGiven));
            if (!PassUntil([&] { return m_turnsOver[s] == int64_t{day} || !SlotPlays(s); }, kRunnerStepWait))
                return false;
        }
        // The next time step follows what the lines queued in their turn.
        return !turns || Settle();
    }
    // One pass of the session loop, then what this machine owes the others:
    // on a client, a word to the host of each day begun (how far it has run)
    // and the lines of each turn the host gave it.
    void Pass() {
        m_clock += kRunnerPassMs;
        m_session.ProcessCommands(m_clock);
        for (uint32_t day : m_view.TakeNewDays())
            if (m_session.ownSlot > 0)
                m_session.QueueCommand(CGameCommand(kLobbyKeepAlive, static_cast<int32_t>(day), 0, kDayWord));
        if (m_playing && m_session.ownSlot > 0) {
            for (uint32_t day : std::exchange(m_turnsDue, {})) {
                QueueOwnLines(day);
                m_session.QueueCommand(CGameCommand(kLobbyKeepAlive, static_cast<int32_t>(day), m_session.ownSlot,
                                                    kTurnOver));
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    template <typename Done> bool PassUntil(Done done, RunnerClock::duration wait) {
        const auto end = RunnerClock::now() + wait;
        while (!done()) {
            if (RunnerClock::now() > end) return false;
            Pass();
        }
        return true;
    }

    std::FILE* m_out;
    std::FILE* m_err;
    CGameSession m_session;
    RunnerView m_view;
    std::vector<uint16_t> m_seats;
    uint32_t m_clock = 0;
    bool m_left = false;
    // Set once the game runs: turns are played from then on.
    bool m_playing = false;
    std::vector<uint32_t> m_turnsDue;
    std::array<int64_t, kSlotCount> m_turnsOver = [] {
        std::array<int64_t, kSlotCount> a{};
        a.fill(-1);
        return a;
    }();
    uint32_t m_probes = 0;
    uint32_t m_heardProbe = 0;
};

constexpr const char* kRunnerUsage =
    "Usage: velmora --simulate --host PORT --players N [--search-port P] SAVE DAYS [SCRIPT], or velmora "
    "--simulate --join ADDR:PORT [--search-port P] DAYS [SCRIPT]. Exit codes: 0 done, 1 bad argument or file, "
    "2 join failed, 3 host lost, 4 turned away by the host (a full or started game, another version, a wrong "
    "password).";

} // namespace

int RunNetworkSimulation(std::span<const std::string_view> given, std::FILE* out, std::FILE* err) {
    auto refuse = [err](const std::string& text) {
        std::fprintf(err, "velmora --simulate: %s\n", text.c_str());
        return kRunnerRefused;
    };
    std::vector<std::string_view> args(given.begin(), given.end());
    const bool host = !args.empty() && args[0] == kHostSwitch;
    // The host answers searches on the game's search port unless told; a
    // player asks there when the host takes no connection.
    uint32_t searchPort = kNetSearchPort;
    const size_t switchAt = host ? 4 : 2;
    if (args.size() > switchAt + 1 && args[switchAt] == kSearchPortSwitch) {
        if (!ReadRunnerNumber(args[switchAt + 1], 0xFFFF, searchPort) || (!host && searchPort == 0))
            return refuse(host ? "The search port must be a number from 0 to 65535."
                               : "The search port must be a number from 1 to 65535.");
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(switchAt),
                   args.begin() + static_cast<std::ptrdiff_t>(switchAt + 2));
    }
    const size_t fixed = host ? 6 : 3;
    if (args.size() < fixed || args.size() > fixed + 1 || (host && args[2] != "--players")) return refuse(kRunnerUsage);
    uint32_t days = 0;
    if (!ReadRunnerNumber(args[fixed - 1], kMaxSimulatedDays, days))
        return refuse("The number of days must be a whole number from 0 to " + std::to_string(kMaxSimulatedDays) + ".");
    auto runner = std::make_unique<Runner>(out, err);
    if (args.size() > fixed) {
        std::string why;
        if (!ReadRunnerScript(std::string(args[fixed]), kMaxSimulatedDays, runner->script, why)) return refuse(why);
    }
    if (host) {
        uint32_t port = 0, players = 0;
        if (!ReadRunnerNumber(args[1], 0xFFFF, port)) return refuse("The port must be a number from 0 to 65535.");
        if (!ReadRunnerNumber(args[3], kSlotCount, players) || players < 1)
            return refuse("The players must be a number from 1 to 8.");
        return runner->Host(port, searchPort, players, std::string(args[4]), days);
    }
    uint32_t address = 0, port = 0;
    if (!ReadRunnerAddress(args[1], address, port)) return refuse("The host must be given as ADDR:PORT, as 127.0.0.1:18576.");
    return runner->Join(address, port, searchPort, days);
}

} // namespace velmora
