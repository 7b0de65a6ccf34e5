#pragma once
// The one game session: a single game, several players taking turns at one
// machine, or a network game. Every change to the game is a command; screens
// and the actors inside the tick hand commands to `QueueCommand`, and once per
// frame the screen that drives the game calls `ProcessCommands`, the session
// loop, which lets the time scheduler turn elapsed clock time into time steps
// (message 196) and executes the due batch in order. Every machine executes
// the same records in the same order: that is the lockstep of the game.
//
// The game clock (milliseconds of real time, advanced by the frame loop) is
// handed in by the caller, so tests drive it and the frame loop feeds it.

#include "rules/CommandBlock.h"
#include "rules/GameCommand.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace velmora {

// Mode flags.
inline constexpr uint32_t kSessionSingle = 0x01;
inline constexpr uint32_t kSessionHotseat = 0x02;
inline constexpr uint32_t kSessionNetwork = 0x04;
inline constexpr uint32_t kSessionNetworkAlt = 0x08; // tests take either network bit
inline constexpr uint32_t kSessionRunning = 0x10;

// Time modes.
inline constexpr uint32_t kTimeNormal = 0;
inline constexpr uint32_t kTimeFast = 1;
inline constexpr uint32_t kTimeSlow = 2;

// Speeds: real seconds per game day, and the tick lengths they give.
inline constexpr uint32_t kSpeedSecondsPerDay[6] = {120, 90, 60, 30, 20, 900};
inline constexpr uint32_t kSpeedMsPerTick[6] = {468, 351, 234, 117, 78, 3515};
inline constexpr uint32_t kSlowestRegularMsPerTick = 468;
inline constexpr uint32_t kPausedMsPerTick = 3515;
inline constexpr uint32_t kSlowModeMsPerTick = 3375;
// Ticks one time step covers at most, by time mode.
inline constexpr uint32_t kMaxTicksNormal = 8;
inline constexpr uint32_t kMaxTicksFast = 256;
inline constexpr uint32_t kMaxTicksSlow = 1;

// What the session loop asks of other parts of the game: saves, the network
// side, the hotseat turns, the ships' chart, the battles, the lobby and the
// screens. Every default does nothing (or reports nothing done); the owners
// install the real ones, tests install recorders.
class SessionServices {
public:
    virtual ~SessionServices() = default;

    // Message 194: writes the save the command names; false when this machine
    // skipped it.
    virtual bool SaveGame(const CGameCommand& /*cmd*/) { return false; }
    // After the world's ticks of a time step: the ships' chart positions and
    // the contacts of the local player's ships.
    virtual void AfterTimeStep() {}
    // Several-players mode: the turn events, and the next pending notice
    // (true when it gave the turn to a merchant).
    virtual void ScheduleHotseatTurns() {}
    virtual bool ShowNextPendingNotification() { return false; }
    // The local merchant's running battle is shown, if any.
    virtual void ShowOwnBattle() {}
    // The battle clock (command 148) of the sea battles.
    virtual void BattleClock(uint32_t /*clock*/) {}
    // Lobby and network side.
    virtual void SendLobbyPlayerInfo() {}
    virtual void TransferAck(uint32_t /*connection*/) {}
    virtual void StopAcceptingPlayers() {}
    virtual void LobbyStartGame() {}
    virtual void AnnouncePlayerLeft(uint32_t /*slot*/, uint32_t /*merchant*/) {}
    virtual void DropSlot(uint32_t /*slot*/) {}
    virtual void ReserveSlot(uint32_t /*slot*/) {}
    virtual void EndNetworkSession() {}
    virtual uint32_t GetIPAddress() { return 0; }
    virtual void ShowJoinRefused(std::string_view /*caption*/, std::string_view /*text*/) {}
    virtual void ShowChatPiece(const CGameCommand& /*cmd*/) {}
    // A merchant's first and family name (CP1252), for the player list.
    virtual std::string MerchantName(uint32_t /*merchant*/) { return {}; }
    // Messages 203 and 204: the map setup received from the host.
    virtual void MapSetupEntry(const CGameCommand& /*cmd*/) {}
    virtual void MapTownName(const CGameCommand& /*cmd*/) {}
    // A route edit waiting to be committed by the session loop.
    virtual void CommitRouteEdit() {}
};

class CGameSession {
public:
    CGameSession();

    // --- State read by the whole game ---
    uint32_t modeFlags = 0;
    // 0 on the host and in every game that is not a network game; 1..7 on a
    // client; negative while a client is not connected. Decisions that draw
    // from the session's rand and queue commands run only where it is 0.
    int32_t ownSlot = -1;
    // The merchant played at this machine, 0xFFFF none.
    uint32_t localMerchant = 0xFFFF;
    uint32_t severalPlayersMode = 0;
    uint32_t timeMode = kTimeNormal;
    uint32_t timeRuns = 0;
    // 1 while message 196 runs the world's ticks.
    uint32_t inTimeStep = 1;
    uint32_t automaticSaves = 1;
    uint32_t saveOnEveryMachine = 1;
    uint32_t msPerTick = kSpeedMsPerTick[2];
    uint32_t fastMsPerTick = 25;
    uint32_t previousMsPerTick = kSpeedMsPerTick[2];
    // The scheduler's bookkeeping, in game-clock milliseconds.
    uint32_t lastScheduledTime = 0;
    uint32_t timeOutstanding = 0;
    uint32_t nextAutosave = 0xFFFFFFFFu;
    uint32_t autosaveInterval = 0;
    // On the host, the reference report of the sync check (message 212).
    CGameCommand syncRecord;

    bool IsHost() const { return ownSlot == 0; }
    bool IsNetwork() const { return (modeFlags & (kSessionNetwork | kSessionNetworkAlt)) != 0; }
    bool IsRunning() const { return (modeFlags & kSessionRunning) != 0; }

    // Restores the state after construction (the game objects themselves are
    // reset by their own Clear).
    void Reset();
    // Opens a game at this machine alone (one player, or several in turn).
    void OpenLocalGame(uint32_t flags);

    // Services of other parts (null restores the do-nothing ones).
    void SetServices(SessionServices* services);
    SessionServices& Services() { return *m_services; }

    // --- Commands ---
    // Appends a copy of the command, stamped with this machine's slot, to the
    // outgoing block. In a network game it waits while 52 commands wait for
    // the network thread.
    void QueueCommand(const CGameCommand& cmd);
    // Executes at once where no network exists (ids up to 192), else queues.
    void IssueCommand(const CGameCommand& cmd);
    // Commands waiting in the outgoing block's first 52 (callers that must not
    // wait issue only while it is below 52).
    uint16_t OutgoingCount();

    // --- The session loop and the scheduler ---
    void ProcessCommands(uint32_t clock);
    void ScheduleTime(uint32_t clock);
    // A session message (ids 193..212), executed in the batch.
    void HandleMessage(CGameCommand& cmd, uint32_t clock);

    uint32_t GetAutosaveInterval();
    void SetAutosaveInterval(uint32_t choice);

    // --- Shared with the network thread ---
    // The outgoing block and the incoming batch, each under its own lock. The
    // network thread takes the outgoing commands and fills the batch; the game
    // thread holds the batch's lock while it executes it.
    std::mutex outgoingMutex;
    CCommandBlock outgoing;
    std::mutex batchMutex;
    CCommandBlock incoming;

private:
    void SetTimeParams(const CGameCommand& cmd, uint32_t clock);
    void StepSpeed(CGameCommand& cmd);
    void SyncReport(CGameCommand& cmd);
    void AutosaveCheck(uint32_t clock);
    void QueueIfRoom(const CGameCommand& cmd);

    SessionServices* m_services;
};

extern CGameSession g_Session;

} // namespace velmora
