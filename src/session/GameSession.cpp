#include "session/GameSession.h"
#include "rules/DebugSteps.h"

#include "common/Cp1252.h"
#include "platform/base/ProfileIni.h"
#include "rules/Encounters.h"
#include "rules/SyncCheck.h"
#include "rules/Tick.h"
#include "session/MapSetup.h"
#include "session/NetTransport.h"
#include "session/SaveSlots.h"
#include "session/Transport.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/GameSettings.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>

namespace velmora {

namespace {

constexpr uint16_t kBlockCapacity = CCommandBlock::kCapacity;
constexpr uint32_t kSkippedSaveRetryMs = 60000;

// A merchant's first and family name (CP1252), for the player list; empty
// for no merchant.
std::string MerchantName(const CGameState& state, uint32_t merchant) {
    const CMerchant* m = merchant <= 0xFFFF ? state.world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (!m) return {};
    std::string name(state.names.GetFirstName(m->firstNameIndex));
    name += ' ';
    name += state.names.GetFamilyName(m->familyNameIndex);
    return name;
}

// "AUTO" and "NETZWERK" travel as save names in bytes 8..19 of message 194.
CGameCommand SaveRequest(const char* name) { return ToCommand(cmd::SaveGameMsg{-1, name}); }

// The world's ticks of one time step, up to `target`. A step scheduled under
// another time mode is stale (the player has changed speed since): it runs
// nothing, not even the cash cap. The commands a tick queued go out right
// after it.
//
// The host's own draws of a tick leave room in the outgoing block by how
// many commands wait in it. In a network game the network thread empties
// the block whenever it runs, so what it holds depends on the machine's
// speed; there the commands this step queued stand for it, so that the same
// stream makes the same draws on every run.
void RunTimeStep(CGameSession& session, CGameState& state, uint32_t target, uint32_t mode) {
    const uint64_t stepStart = session.queuedTotal;
    while (state.world.tick < target) {
        if (mode != 0 && mode != session.timeMode) return;
        session.outgoingWaiting =
            session.IsNetwork() ? static_cast<uint32_t>(std::min<uint64_t>(session.queuedTotal - stepStart, UINT32_MAX))
                                : session.OutgoingCount();
        AdvanceTick(state);
        for (const CGameCommand& cmd : state.outbox) session.QueueCommand(cmd);
        state.outbox.clear();
    }
    state.world.CapCash();
}

} // namespace

CGameSession::CGameSession()
    : m_state(NewState()), m_network(std::make_unique<CNetTransport>(*this)), m_transport(m_network.get()) {}
CGameSession::~CGameSession() = default;

ITransport* CGameSession::SetTransport(ITransport* transport) {
    ITransport* old = m_transport == m_network.get() ? nullptr : m_transport;
    m_transport = transport ? transport : m_network.get();
    return old;
}

// The game reads the network bits through its seat.
static_assert((kSessionNetwork | kSessionNetworkAlt) == CSeat::kNetworkModes);

std::unique_ptr<CGameState> CGameSession::NewState() {
    return std::make_unique<CGameState>(
        CSeat{ownSlot, localMerchant, severalPlayersMode, inTimeStep, modeFlags, outgoingWaiting, timeMode});
}

void CGameSession::Reset() {
    routeEdit.reset();
    routeEditShip = 0xFFFF;
    {
        std::lock_guard<std::mutex> lock(outgoingMutex);
        outgoing.FreeChain();
        outgoing.Reset();
    }
    {
        std::lock_guard<std::mutex> lock(batchMutex);
        incoming.FreeChain();
        incoming.Reset();
    }
    modeFlags = 0;
    ownSlot = -1;
    localMerchant = 0xFFFF;
    severalPlayersMode = 0;
    timeMode = kTimeNormal;
    timeRuns = 0;
    inTimeStep = 1;
    automaticSaves = 1;
    saveOnEveryMachine = 1;
    // A reset starts at the slowest regular speed.
    msPerTick = kSpeedMsPerTick[0];
    fastMsPerTick = 25;
    previousMsPerTick = kSpeedMsPerTick[2];
    lastScheduledTime = 0;
    timeOutstanding = 0;
    nextAutosave = 0xFFFFFFFFu;
    syncRecord = CGameCommand();
    syncWaiting.fill(CGameCommand());
    syncReported.fill(false);
    pending.fill(CPendingNotification{});
    mapSetup.reset();
}

// Opens the connection slots, the network library, the rings and the worker
// thread of a network game; 1, or why it failed.
static int OpenNetworkHost(CGameSession& session, int playerCount) {
    const int result = session.Transport().OpenHost(playerCount);
    if (result != 1) return result;
    session.modeFlags = kSessionNetwork;
    session.ownSlot = 0;
    session.OpenLobby(playerCount);
    return 1;
}

int CGameSession::StartClient() {
    modeFlags = 0;
    ownSlot = -1;
    const int result = Transport().StartClient();
    if (result == 1) modeFlags = kSessionNetwork;
    return result;
}

int CGameSession::JoinGame(uint32_t address, uint32_t port, std::string_view password) {
    const int result = Transport().JoinGame(address, port, password);
    // The host's mask of taken slots fills the lobby; what the host sent
    // of its game comes in after.
    if (result == 0) OpenLobby(0);
    Transport().ServeGameThread(lastClock);
    return result;
}

int CGameSession::SearchLanGames() {
    const int result = Transport().SearchLanGames();
    Transport().ServeGameThread(lastClock);
    return result;
}

int CGameSession::HostGame(int playerCount, bool network, std::string_view gameName, bool severalPlayers) {
    modeFlags = 0;
    hostInfo = CHostInfo{};
    hostInfo.savedGame = saveImage.empty() ? 0 : 1;
    for (size_t i = 0; i < CHostInfo::kNameSize - 1 && i < gameName.size() && gameName[i] != 0; ++i)
        hostInfo.name[i] = gameName[i];
    if (!network) {
        OpenLocalGame(playerCount > 1 || severalPlayers ? kSessionHotseat : kSessionSingle);
        return 1;
    }
    return OpenNetworkHost(*this, playerCount);
}

void CGameSession::OpenLocalGame(uint32_t flags) {
    modeFlags = flags & ~(kSessionNetwork | kSessionNetworkAlt);
    ownSlot = 0;
}

// --- Commands ---

void CGameSession::QueueCommand(const CGameCommand& cmd) {
    CGameCommand copy = cmd;
    copy.sender = ownSlot;
    ++queuedTotal;
    if (!IsNetwork()) {
        std::lock_guard<std::mutex> lock(outgoingMutex);
        outgoing.Append(copy);
        return;
    }
    // The network thread drains the block; wait for room rather than let a
    // client's queue grow beyond what one packet carries.
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(outgoingMutex);
            if (outgoing.Count() < kBlockCapacity && outgoing.Overflow() == nullptr) {
                outgoing.Append(copy);
                return;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void CGameSession::IssueCommand(const CGameCommand& cmd) {
    if (IsNetwork() || cmd.id > kLoadMissions) {
        QueueCommand(cmd);
        return;
    }
    CGameCommand now = cmd;
    now.sender = ownSlot;
    RunGameCommand(now);
}

void CGameSession::RunGameCommand(CGameCommand& cmd) {
    CGameState& state = MutableState();
    const uint16_t merchantsBefore = state.world.GetMerchantCount();
    ExecuteCommand(state, cmd);
    for (const CGameCommand& queued : state.outbox) QueueCommand(queued);
    state.outbox.clear();
    if (cmd.id == kSetLobbySlots || cmd.id == kResetLobbySlot) AfterLobbyCommand();
    if (cmd.id == kCreatePlayerMerchant && state.world.GetMerchantCount() > merchantsBefore)
        StartGameWhenPlayersComplete();
}

// The game starts at the host once every player has his merchant: at once
// in a one-player game; in a network game when the human merchants
// outnumber the connections. Several players at one machine start with
// message 193 instead.
void CGameSession::StartGameWhenPlayersComplete() {
    if (ownSlot != 0) return;
    const CWorld& world = State().world;
    uint32_t humans = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) humans += world.GetMerchant(m)->computerFlags == 0;
    const bool start = IsNetwork() ? humans > Transport().CountActiveConnections() : (modeFlags & kSessionSingle) != 0;
    if (!start) return;
    const int32_t speed = std::clamp<int32_t>(State().settings.gameSpeed, 0, CGameSettings::kSpeedCount - 1);
    QueueCommand(CGameCommand(kLoadMissions));
    QueueCommand(CGameCommand(kGameReady));
    QueueCommand(CGameCommand(kSetTimeParams, static_cast<int32_t>(kSpeedSecondsPerDay[speed] * 1000 / 256), -1, 0, -1));
}

bool CGameSession::RunDebugStep(const cmd::DebugStep& step) {
    if (IsNetwork() || !CheckDebugStep(State(), step)) return false;
    QueueCommand(step);
    return true;
}

uint16_t CGameSession::OutgoingCount() {
    std::lock_guard<std::mutex> lock(outgoingMutex);
    return outgoing.Count();
}

void CGameSession::QueueIfRoom(const CGameCommand& cmd) {
    if (OutgoingCount() < kBlockCapacity) QueueCommand(cmd);
}

// --- The session loop ---

void CGameSession::ProcessCommands(uint32_t clock) {
    lastClock = clock;
    Transport().ServeGameThread(clock);
    if (ownSlot == 0) ScheduleTime(clock);

    std::unique_lock<std::mutex> batch(batchMutex);
    if (!IsNetwork()) {
        // At most 52 commands a pass; the rest wait, in order, for the next.
        std::lock_guard<std::mutex> lock(outgoingMutex);
        incoming.TakeFrom(outgoing);
        if (outgoing.Empty()) outgoing.PullFromOverflow();
    }
    // Commands queued while the batch runs go to the outgoing block and run
    // in a later pass.
    for (uint16_t i = 0; i < incoming.Count(); ++i) {
        CGameCommand& cmd = incoming[i];
        if (cmd.id >= 0 && cmd.id <= kLoadMissions)
            RunGameCommand(cmd);
        else if (cmd.id >= kEnterSeveralPlayersMode && cmd.id <= kSyncReport)
            HandleMessage(cmd, clock);
        else if (cmd.id == kDebugStep && !IsNetwork()) {
            CGameState& state = MutableState();
            ExecuteDebugStep(state, CommandAs<cmd::DebugStep>(cmd));
            // What the step's rules queue goes out like a command's.
            for (const CGameCommand& queued : state.outbox) QueueCommand(queued);
            state.outbox.clear();
        }
    }
    incoming.SetCount(0);
    batch.unlock();

    if (routeEdit) CommitRouteEdit();
}

void CGameSession::HandleMessage(CGameCommand& cmd, uint32_t clock) {
    switch (cmd.id) {
    case kEnterSeveralPlayersMode: {
        timeRuns = 1;
        timeMode = kTimeFast;
        severalPlayersMode = 1;
        modeFlags = (modeFlags & ~(kSessionSingle | kSessionNetwork | kSessionNetworkAlt)) | kSessionHotseat |
                    kSessionRunning;
        ScheduleHotseatTurns();
        localMerchant = 0xFFFF;
        const CWorld& world = State().world;
        for (uint16_t m = world.GetMerchantCount(); m-- > 0;)
            if (!world.GetMerchant(m)->IsComputer()) {
                localMerchant = m;
                break;
            }
        GameView().AfterTimeStep();
        GameView().ShowOwnBattle();
        break;
    }
    case kSaveGameMsg: {
        const bool skipped = SaveGame(cmd);
        nextAutosave = clock + (skipped ? kSkippedSaveRetryMs : GetAutosaveInterval());
        break;
    }
    case kRequestLobbyInfo:
        Transport().SendLobbyPlayerInfo();
        break;
    case kAdvanceTimeMsg: {
        inTimeStep = 1;
        RunTimeStep(*this, MutableState(), static_cast<uint32_t>(cmd.a2), static_cast<uint32_t>(cmd.a3));
        inTimeStep = 0;
        UpdateContacts(MutableState());
        GameView().AfterTimeStep();
        if (severalPlayersMode) {
            uint32_t remembered = localMerchant;
            localMerchant = 0xFFFF;
            if (!ShowNextPendingNotification()) localMerchant = remembered;
        }
        timeOutstanding = 0;
        break;
    }
    case kTransferAck:
        if (IsHost() && static_cast<uint32_t>(cmd.a1) < kSlotCount) Transport().TransferAck(static_cast<uint32_t>(cmd.a1));
        break;
    case kGameReady:
        MutableState().lobby.Close();
        Transport().StopAcceptingPlayers();
        if (IsNetwork()) Transport().LobbyStartGame();
        modeFlags |= kSessionRunning;
        nextAutosave = clock + GetAutosaveInterval();
        GameView().ShowOwnBattle();
        break;
    case kPlayerLeft: {
        const uint32_t slot = static_cast<uint32_t>(cmd.a1);
        if (slot >= kSlotCount) break;
        // A client gives up only the merchant its own slot plays.
        if (static_cast<uint32_t>(cmd.a2) < State().world.GetMerchantCount() &&
            SenderActsFor(State(), cmd, static_cast<uint32_t>(cmd.a2)))
            AnnouncePlayerLeft(slot, static_cast<uint32_t>(cmd.a2));
        if (IsHost()) {
            Transport().DropSlot(slot);
            if (cmd.a3 == 1) Transport().ReserveSlot(slot);
        } else if (ownSlot == cmd.a1) {
            Transport().EndNetworkSession();
        }
        break;
    }
    case kSetTimeParams:
        SetTimeParams(cmd, clock);
        break;
    case kStepSpeed:
        StepSpeed(cmd);
        break;
    case kStopTime:
        timeRuns = 0;
        break;
    case kMapSetupEntry:
    case kMapTownName: {
        if (!mapSetup && cmd.id == kMapTownName) break;
        const bool made = !mapSetup;
        if (made) mapSetup = std::make_unique<CMapSetup>();
        std::string why;
        bool complete = false;
        if (cmd.id == kMapSetupEntry)
            mapSetup->ReceiveEntry(cmd, &why);
        else
            complete = mapSetup->ReceiveTownName(cmd, &why);
        if (!why.empty()) {
            Network().ReportDropped("host: message " + std::to_string(cmd.id) + " dropped: " + why);
            if (made) mapSetup.reset();
        }
        if (complete) {
            // The new world is built here from the program's own tables and
            // the host's commands alone: the tables are read now, as the host
            // read its own when it started the game.
            LoadChartTables();
            LoadNameLists();
            Transport().MapSetupReceived();
        }
        break;
    }
    case kChatLine:
        Transport().ShowChatPiece(cmd);
        break;
    case kJoinRefused:
        if (ownSlot != cmd.a1) break;
        if (cmd.a2 >= 0 && cmd.a2 <= 2) {
            // The lobby shows the refusal's message pair and leaves.
            constexpr int kRefusalPair[3] = {36, 33, 32};
            MutableState().lobby.sessionEnded = true;
            MutableState().lobby.statusPair = kRefusalPair[cmd.a2];
        }
        switch (cmd.a2) {
        case 0:
            Transport().ShowJoinRefused("¡El servidor tiene una versión"_cp, "diferente del juego!"_cp);
            break;
        case 1:
            Transport().ShowJoinRefused("No hay más puestos libres"_cp, "disponibles.");
            break;
        case 2:
            Transport().ShowJoinRefused("¡Contraseña incorrecta!"_cp, "");
            break;
        default:
            break;
        }
        break;
    case kRequestPlayerList:
        QueueCommand(CGameCommand(kPlayerListEntry, ownSlot, static_cast<int32_t>(Transport().GetIPAddress()),
                                  static_cast<int32_t>(localMerchant), cmd.a1));
        break;
    case kPlayerListEntry: {
        if (ownSlot != cmd.a4) break;
        const uint32_t ip = static_cast<uint32_t>(cmd.a2);
        char line[256];
        std::snprintf(line, sizeof line, "%s: %s, ID: %d, IP: %d.%d.%d.%d", "Jugadores en activo",
                      MerchantName(State(), static_cast<uint32_t>(cmd.a3)).c_str(), cmd.a1, int(ip & 0xFF),
                      int((ip >> 8) & 0xFF), int((ip >> 16) & 0xFF), int(ip >> 24));
        GameView().AddNews(line);
        break;
    }
    case kPlayerDisconnected: {
        char line[64];
        std::snprintf(line, sizeof line, "Se ha desconectado el jugador %d", cmd.a1);
        GameView().AddNews(line);
        HandOverLostPlayer(static_cast<uint32_t>(cmd.a1));
        break;
    }
    case kSyncReport:
        if (IsHost()) SyncReport(cmd);
        break;
    case kLobbyKeepAlive:
        if (onKeepAlive) onKeepAlive(cmd);
        break;
    default: // 206 login pieces (judged by the transport)
        break;
    }
}

// The host's own report is the reference of its check; a client's report is
// compared with the reference of the same tick, once per slot and check. A
// client's report may reach the stream before the host's (the host's own
// commands follow its clients'), so it waits for it, one per slot. Reports of
// older ticks, and of ticks the host never reported, compare nothing: what a
// client sends decides nothing but its own slot's verdict.
void CGameSession::SyncReport(CGameCommand& cmd) {
    const int32_t slot = cmd.sender;
    if (slot < 0 || slot >= kSlotCount) return;
    const CGameCommand report(kSyncReport, cmd.a1, cmd.a2, cmd.a3, cmd.a4);
    // Ticks are compared in 16 bits as serial numbers, so the check keeps
    // working after the low half of the world tick wraps (every 256 days).
    const bool referenced = syncRecord.id == kSyncReport;
    const int16_t age = static_cast<int16_t>(CGameCommand::Lo(cmd.a2) - CGameCommand::Lo(syncRecord.a2));
    if (slot == kHostSlot) {
        if (referenced && age < 0) return;
        syncRecord = report;
        syncReported.fill(false);
        for (int32_t s = 1; s < kSlotCount; ++s) {
            const CGameCommand waiting = std::exchange(syncWaiting[static_cast<size_t>(s)], CGameCommand());
            if (waiting.id == kSyncReport) CompareSyncReport(waiting, s);
        }
        return;
    }
    if (referenced && age < 0) return;
    if (!referenced || age > 0 || syncReported[static_cast<size_t>(slot)]) {
        syncWaiting[static_cast<size_t>(slot)] = report;
        return;
    }
    CompareSyncReport(report, slot);
}

void CGameSession::CompareSyncReport(const CGameCommand& report, int32_t slot) {
    const uint16_t tick = CGameCommand::Lo(report.a2);
    // Of another tick than the reference's (or of a check already found
    // apart, whose reference moved on by 256).
    if (tick != CGameCommand::Lo(syncRecord.a2)) return;
    syncReported[static_cast<size_t>(slot)] = true;
    // The world tick of the check: the newest tick with these low 16 bits.
    const uint32_t now = State().world.tick;
    const uint32_t checkTick = now - ((now - tick) & 0xFFFFu);
    const bool agreed = report.a1 == syncRecord.a1 && report.a2 == syncRecord.a2 && report.a3 == syncRecord.a3 &&
                        report.a4 == syncRecord.a4;
    if (onSyncVerdict) onSyncVerdict(checkTick, slot, agreed);
    if (agreed) return;
    // The machines disagree: later reports of this tick count as older.
    syncRecord.a2 += 256;
    if (IsRunning()) QueueIfRoom(SaveRequest("NETZWERK"));
    QueueIfRoom(ToCommand(cmd::ReportSyncFailure{}));
}

} // namespace velmora
