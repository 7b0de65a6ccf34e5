#include "session/NetTransport.h"

#include "common/ByteStream.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/GameSettings.h"
#include "world/World.h"
#include "rules/LobbyCommands.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

namespace velmora {

namespace {

constexpr uint32_t kSlotMax = 8;
constexpr uint32_t kKeepAliveMs = 1000;
constexpr uint32_t kSearchIntervalMs = 5000;
constexpr int kHostSendAttempts = 5;
constexpr uint32_t kFullWindow = 4;
// A login piece: the offset in the password in the low half of a1, then
// 14 characters from byte 6 on.
constexpr size_t kPieceChars = 14;
constexpr size_t kPieceTextOffset = 6;
// The login judge's marks for a broken sequence and a foreign version.
constexpr uint32_t kLoginBroken = 20000;
constexpr uint32_t kLoginWrongVersion = 30000;
// Offsets in the info block.
constexpr size_t kInfoSettings = 20;
constexpr size_t kInfoSlots = 96;
constexpr size_t kInfoPlayers = 98;
constexpr size_t kInfoSaved = 100;
constexpr size_t kInfoVersion = 102;
constexpr size_t kInfoName = 104;
constexpr size_t kRefusalsKept = 64;
// How long the game thread waits for the worker during a join.
constexpr int kJoinWaitMs = 15000;
// A joining client sends its login at once: a connection that has not
// delivered it within this time is closed and its slot opened again.
constexpr auto kLoginLimit = std::chrono::seconds(5);
// A player too many is told why once his first packet arrived, or after
// this time, whichever comes first.
constexpr auto kExtraPlayerWait = std::chrono::seconds(2);
// How long a player turned away is given to read his refusal and go.
constexpr auto kRefusedLinger = std::chrono::seconds(10);
// What a client may send. Its machine sends at most one packet of at most
// 52 commands a pass of its network thread, which rests 10 ms between
// passes: so one packet every 10 ms (or every pass of the host's thread,
// when that is faster), with a burst for a machine that was held up. A client that sends more than that sends more than the game can
// take, and is dropped. The host reads a bounded share of each connection a
// pass, so one flooding client never starves the others.
constexpr auto kPacketInterval = std::chrono::milliseconds(10);
// The beat of the worker thread's passes.
constexpr auto kPassInterval = std::chrono::milliseconds(10);
constexpr uint32_t kPacketBurst = 256;
constexpr int kPacketsPerPass = 16;

void SleepBriefly(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// Where a found-game entry's header holds the host's game port.
constexpr size_t kEntryPort = 10;
void Put16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

// Session messages only the host's own machine puts into the stream.
bool HostOnlyMessage(int32_t id) {
    switch (id) {
    case kEnterSeveralPlayersMode:
    case kAdvanceTimeMsg:
    case kGameReady:
    case kMapSetupEntry:
    case kMapTownName:
    case kJoinRefused:
    case kPlayerDisconnected:
        return true;
    default:
        return false;
    }
}

// The slot a command names as its own sender's, or -1 when it names none.
int32_t NamedSlot(const CGameCommand& cmd) {
    switch (cmd.id) {
    case kSetLobbySlotInfo:
    case kAddChatLine:
    case kChatLine:
        return CGameCommand::Byte(cmd.a1, 0);
    case kResetLobbySlot:
    case kChooseSlotMerchant:
    case kTransferAck:
    case kPlayerLeft:
    case kRequestPlayerList:
        return cmd.a1;
    default:
        return -1;
    }
}

uint32_t PacketWord32(const uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// The longest in-game chat line kept; further pieces are ignored.
constexpr size_t kMaxInGameChatLine = 255;
constexpr size_t kInGameChatPieceChars = 14;

} // namespace

CNetTransport::CNetTransport(CGameSession& session) : m_session(session) {}

CNetTransport::~CNetTransport() {
    m_networkOn.store(false);
    WaitForThreadEnd();
    // A transport whose thread never ran may still hold what OpenHost made.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_com) {
        for (Network_Connect& c : m_connections) Network_CloseConnect(c);
        for (Refused& r : m_refused) Network_CloseConnect(r.link);
        m_refused.clear();
        Network_ShutdownCom(m_com);
        m_com = nullptr;
        Network_Shutdown();
    }
}

void CNetTransport::SetPassword(std::string_view password) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_password.assign(password.substr(0, kMaxPassword));
}

void CNetTransport::WaitForThreadEnd() {
    if (m_thread.joinable()) m_thread.join();
}

void CNetTransport::StartThread() {
    m_threadAlive.store(true);
    m_thread = std::thread([this] { NetworkThreadProc(); });
}

void CNetTransport::Refuse(std::string message) {
    // The worker has the lock; message texts never carry a password.
    std::fprintf(stderr, "network: %s\n", message.c_str());
    m_refusals.push_back(std::move(message));
    while (m_refusals.size() > kRefusalsKept) m_refusals.pop_front();
}

std::vector<std::string> CNetTransport::Refusals() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_refusals.begin(), m_refusals.end()};
}

// --- Opening and ending ---

void CNetTransport::WriteInfoBlock() {
    m_infoBlock.fill(0);
    const CGameSettings& settings = m_session.State().settings;
    const auto bytes = settings.Bytes();
    std::memcpy(m_infoBlock.data() + kInfoSettings, bytes.data(), bytes.size());
    const CHostInfo& info = m_session.hostInfo;
    Put16(m_infoBlock.data() + kInfoSlots, kSlotMax);
    Put16(m_infoBlock.data() + kInfoPlayers, 1);
    Put16(m_infoBlock.data() + kInfoSaved, m_session.saveImage.empty() ? 0 : 1);
    Put16(m_infoBlock.data() + kInfoVersion, CHostInfo::kVersion);
    std::memcpy(m_infoBlock.data() + kInfoName, info.name.data(), CHostInfo::kNameSize);
    m_infoBlock[kInfoBlockSize - 1] = 0;
}

void CNetTransport::PublishInfoBlock() {
    if (m_com) Network_UpdateInfoBlock(m_com, m_infoBlock.data() + kNetEntryHeader, kNetPublishedSize);
}

int CNetTransport::OpenHost(int playerCount) {
    m_networkOn.store(false);
    WaitForThreadEnd();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_connections.clear();
    m_connections.resize(kSlotMax);
    for (uint32_t s = 0; s < kSlotMax; ++s)
        m_connections[s].state = static_cast<int>(s) < playerCount ? kSlotOpen : kSlotClosed;
    // The first answer to a search already counts the slots as they are: a
    // game with no room must never be offered as one with room.
    WriteInfoBlock();
    CountSlots();
    int result = Network_Initialize();
    if (result != kNetOk) return result;
    result = Network_InitializeCom(1, 1, 1, &m_com);
    if (result != kNetOk) {
        Network_Shutdown();
        return result;
    }
    result = Network_StartGame(m_com, m_infoBlock.data() + kNetEntryHeader, kNetPublishedSize, gamePort, searchPort);
    if (result != kNetOk) {
        Network_ShutdownCom(m_com);
        m_com = nullptr;
        Network_Shutdown();
        return result;
    }
    m_receiveRing.Create();
    m_mergeRing.Create();
    m_ownSlot.store(0);
    m_listening = true;
    if (Network_StartRequestListening(m_com) != kNetOk) {
        m_receiveRing.Free();
        m_mergeRing.Free();
        m_ownSlot.store(-1);
        Network_ShutdownCom(m_com);
        m_com = nullptr;
        Network_Shutdown();
        return kOpenFailed;
    }
    m_lastTime = m_clock.load();
    m_refusals.clear();
    m_networkOn.store(true);
    m_sessionOpen = true;
    StartThread();
    return 1;
}

int CNetTransport::StartClient() {
    m_networkOn.store(false);
    m_ownSlot.store(-1);
    WaitForThreadEnd();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listening = false;
    m_foundCount = 0;
    m_found.clear();
    m_searchBuffer.assign(kSearchBufferSize, 0);
    m_searchedOnce = false;
    m_password.clear();
    int result = Network_Initialize();
    if (result != kNetOk) return result;
    result = Network_InitializeCom(1, 1, 1, &m_com);
    if (result != kNetOk) {
        Network_Shutdown();
        return result;
    }
    m_connections.clear();
    m_connections.resize(1);
    m_receiveRing.Create();
    m_refusals.clear();
    m_joinError.store(0);
    m_joinRefusal.clear();
    m_joinRefusalText.clear();
    m_networkOn.store(true);
    m_sessionOpen = true;
    StartThread();
    return 1;
}

void CNetTransport::EndNetworkSession() {
    // A game at one machine has no network session to end.
    if (!m_sessionOpen && !m_threadAlive.load()) return;
    m_networkOn.store(false);
    if (!m_threadAlive.load()) m_ownSlot.store(-1);
    m_session.modeFlags = 0;
    if (!m_threadAlive.load()) m_session.ownSlot = -1;
}

void CNetTransport::ShutdownNetwork() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listening && m_com) Network_StopRequestListening(m_com);
    m_listening = false;
    // The receive ring keeps what arrived until the game thread ran it.
    m_mergeRing.Free();
    m_foundCount = 0;
    m_searchBuffer.clear();
    for (Network_Connect& c : m_connections) Network_CloseConnect(c);
    m_connections.clear();
    for (Refused& r : m_refused) Network_CloseConnect(r.link);
    m_refused.clear();
    if (m_com) Network_ShutdownCom(m_com);
    m_com = nullptr;
    Network_Shutdown();
    m_password.clear();
    m_ownSlot.store(-1);
    m_networkOn.store(false);
}

void CNetTransport::ServeGameThread(uint32_t clock) {
    m_clock.store(clock);
    m_worldTick.store(m_session.State().world.tick);
    if (!m_sessionOpen) return;
    std::vector<int> players;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        players.swap(m_playersForMatcher);
    }
    for (int n : players) m_session.MutableState().lobby.matcherTexts.push_back("ACT" + std::to_string(n));
    if (m_ownSlot.load() == 0) {
        // What a joining player receives is taken from the game thread's
        // records here, never read by the worker while the game runs.
        const CGameState& state = m_session.State();
        m_lobbyMask.store(state.lobby.SlotMask());
        const auto settings = state.settings.Bytes();
        std::lock_guard<std::mutex> lock(m_mutex);
        std::copy(settings.begin(), settings.end(), m_settingsForJoiners.begin());
        if (m_session.mapSetup)
            m_mapForJoiners = *m_session.mapSetup;
        else
            m_mapForJoiners.reset();
    } else {
        TakeReceivedGame();
    }
    if (!m_networkOn.load()) {
        // The worker ends within one pass once the network bit is gone.
        WaitForThreadEnd();
        // A link that was lost (the game did not end the session) may have
        // brought the host's last words just before it went: they run in
        // this pass, with this machine's seat, so that the player learns why
        // the game ended rather than only that the link is gone. The network
        // bits go at once all the same: nothing would carry a command queued
        // now.
        if ((m_session.modeFlags & (kSessionNetwork | kSessionNetworkAlt)) != 0) m_linkLost = true;
        m_session.modeFlags &= ~(kSessionNetwork | kSessionNetworkAlt);
        if (m_linkLost && StreamLeftToRun()) return;
        m_linkLost = false;
        m_sessionOpen = false;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_receiveRing.Free();
    }
    m_session.ownSlot = m_ownSlot.load();
}

// --- The worker thread ---

void CNetTransport::NetworkThreadProc() {
    // The rest after a pass is counted from where the pass was due, not from
    // its end: the passes keep a beat of 10 ms, so the time a pass takes and
    // a late wake-up on a busy machine do not push every later pass back.
    // Each pass merges at most 52 commands, so the stream keeps its 5,200
    // commands a second; a pass that falls a whole beat behind starts a new
    // beat at once rather than catch up with a burst. A pass with work left
    // (a full packet read, a transfer under way) is followed at once by
    // another, without moving the beat: were the rest counted from the end
    // of such a pass, a player's machine reading a full stream would come
    // a little later every pass and take less than the host sends.
    auto due = std::chrono::steady_clock::now();
    while (m_networkOn.load()) {
        bool work = false;
        const int32_t slot = m_ownSlot.load();
        if (slot == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_listening) AcceptNewClients();
            DrainRefused();
            HostReceive();
            work = HostSend();
        } else if (slot == -3 || (slot >= 1 && slot < static_cast<int32_t>(kSlotMax))) {
            std::lock_guard<std::mutex> lock(m_mutex);
            work = ClientReceive();
            ClientSend();
        } else if (slot == -2) {
            std::lock_guard<std::mutex> lock(m_mutex);
            ConnectToHost();
        } else {
            std::lock_guard<std::mutex> lock(m_mutex);
            SearchPass();
        }
        if (work) continue;
        due = std::max(due + kPassInterval, std::chrono::steady_clock::now());
        std::this_thread::sleep_until(due);
    }
    // What the game queued before it ended the session still goes out
    // before the links close: a leaving player's word, the host's end of
    // the game.
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int32_t slot = m_ownSlot.load();
        if (slot == 0) {
            HostReceive();
            HostSend();
        } else if (slot >= 1 && slot < static_cast<int32_t>(kSlotMax)) {
            ClientSend();
        }
    }
    ShutdownNetwork();
    m_threadAlive.store(false);
}

// The delivery step: the packet's commands go into the session's batch
// behind whatever the receive ring holds, unless the game is executing the
// batch; what does not go in waits in the ring, in stream order.
void CNetTransport::Deliver(CCommandBlock& packet) {
    {
        std::unique_lock<std::mutex> batch(m_session.batchMutex, std::try_to_lock);
        if (batch.owns_lock() && !m_session.incoming.Full()) {
            if (!m_receiveRing.Empty()) m_receiveRing.Pop(m_session.incoming);
            if (m_receiveRing.Empty()) m_session.incoming.TakeFrom(packet);
        }
    }
    if (!packet.Empty() && !m_receiveRing.Push(packet)) {
        // More commands wait than the ring can hold: this machine cannot keep
        // up with the stream, and a stream with a hole is no lockstep.
        Refuse("the receive ring is full; the network session ends");
        m_networkOn.store(false);
    }
}

bool CNetTransport::StreamLeftToRun() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::lock_guard<std::mutex> batch(m_session.batchMutex);
    if (!m_receiveRing.Empty() && !m_session.incoming.Full()) m_receiveRing.Pop(m_session.incoming);
    return !m_session.incoming.Empty() || !m_receiveRing.Empty();
}

void CNetTransport::DrainReceiveRing() {
    if (m_receiveRing.Empty()) return;
    std::unique_lock<std::mutex> batch(m_session.batchMutex, std::try_to_lock);
    if (batch.owns_lock()) m_receiveRing.Pop(m_session.incoming);
}

// --- The host ---

bool CNetTransport::CountSlots() {
    uint16_t slots = 1, players = 1;
    for (uint32_t s = 1; s < kSlotMax && s < m_connections.size(); ++s) {
        if (m_connections[s].state != kSlotClosed) ++slots;
        if (m_connections[s].state >= kSlotLoggingIn) ++players;
    }
    if (Get16(m_infoBlock.data() + kInfoSlots) == slots && Get16(m_infoBlock.data() + kInfoPlayers) == players)
        return false;
    Put16(m_infoBlock.data() + kInfoSlots, slots);
    Put16(m_infoBlock.data() + kInfoPlayers, players);
    return true;
}

void CNetTransport::RecountSlots() {
    if (CountSlots()) PublishInfoBlock();
}

void CNetTransport::AcceptNewClients() {
    if (m_connections.size() != kSlotMax) return;
    int openSlot = -1;
    int players = 1;
    for (uint32_t s = 1; s < kSlotMax; ++s) {
        const uint32_t state = m_connections[s].state;
        if (state == kSlotOpen && openSlot < 0) openSlot = static_cast<int>(s);
        if (state >= kSlotLoggingIn) ++players;
    }
    if (m_connections[0].state >= kSlotLoggingIn) {
        RefuseExtraClient();
    } else if (openSlot < 0) {
        openSlot = 0;
    }
    if (openSlot >= 0 && m_connections[openSlot].state == kSlotOpen) {
        Network_Connect& c = m_connections[openSlot];
        if (Network_InitConnect(c) == kNetOk && Network_CheckForNewClients(m_com, c, &c.peer) == kNetOk) {
            c.sequence = 0;
            Network_ConnectSettings(c, 0x10000, 0x10000, 4096);
            c.transferOffset = 0;
            c.window = kFullWindow;
            c.state = kSlotLoggingIn;
            m_acceptedAt[openSlot] = std::chrono::steady_clock::now();
            m_packetBudget[openSlot] = kPacketBurst;
            if (openSlot != 0) m_playersForMatcher.push_back(++players);
        }
    }
    RecountSlots();
}

// A player who found every slot taken waits on slot 0 for his first packet
// and then hears why he cannot join: the refusal, addressed to slot 1, ends
// his session. Waiting lets his login arrive before the close (an unread
// login would turn the close into a reset that may swallow the refusal);
// but a connection that is lost, or stays silent, is not waited for, so the
// next player too many is turned away in his turn.
void CNetTransport::RefuseExtraClient() {
    Network_Connect& c = m_connections[0];
    if (c.state == kSlotLoggingIn) {
        std::array<uint8_t, kNetMaxMessage> buffer{};
        uint32_t size = 0;
        const int result = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), c, &size);
        if (result == kNetLost || result == kNetClosed || result == kNetOversized) {
            ReopenSlot(0, "a player too many was lost before he was turned away");
            return;
        }
        if (result == kNetOk || std::chrono::steady_clock::now() - m_acceptedAt[0] > kExtraPlayerWait)
            c.state = kSlotActive;
        return;
    }
    if (c.state != kSlotActive) return;
    CCommandBlock refusal;
    refusal.m_word2 = 1;
    refusal.m_slot = 1;
    refusal.Append(CGameCommand(kJoinRefused, 1, kRefusedFull));
    refusal.Append(CGameCommand(kPlayerLeft, 1, 0xFFFF, 0));
    refusal.StampSender(kHostSlot);
    ByteWriter w;
    refusal.WritePacket(w);
    uint32_t size = 0;
    Network_SendMessage(m_com, w.Data().data(), w.Size(), c, &size);
    Refuse("slot 0: a player too many was turned away");
    Network_FinishSending(c);
    m_refused.push_back({std::move(c), std::chrono::steady_clock::now()});
    // The slot's record, its link moved away, is reset as any closed one.
    CloseLink(c);
    c.state = kSlotOpen;
}

void CNetTransport::DrainRefused() {
    std::array<uint8_t, kNetMaxMessage> buffer{};
    const auto now = std::chrono::steady_clock::now();
    std::erase_if(m_refused, [&](Refused& r) {
        int result = kNetOk;
        for (int i = 0; i < 8 && result == kNetOk; ++i) {
            uint32_t size = 0;
            result = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), r.link, &size);
        }
        if (result == kNetAgain && now - r.since < kRefusedLinger) return false;
        Network_CloseConnect(r.link);
        return true;
    });
}

void CNetTransport::CloseLink(Network_Connect& c) {
    Network_CloseConnect(c);
    c.peer = 0;
    c.sequence = 0;
    c.transferOffset = 0;
    c.window = kFullWindow;
}

void CNetTransport::ReopenSlot(uint32_t slot, const char* why) {
    Network_Connect& c = m_connections[slot];
    CloseLink(c);
    c.state = kSlotOpen;
    char line[160];
    std::snprintf(line, sizeof line, "slot %u: %s; the connection is closed", slot, why);
    Refuse(line);
}

bool CNetTransport::ReadClientPacket(std::span<const uint8_t> bytes, int32_t slot, CCommandBlock& packet,
                                     std::string* why) {
    return packet.ReadClientPacket(bytes, slot, why);
}

void CNetTransport::FilterClientCommands(CCommandBlock& packet, int32_t slot, std::vector<std::string>* dropped) {
    CCommandBlock kept;
    for (const CGameCommand& original : packet.Commands()) {
        CGameCommand cmd = original;
        cmd.sender = slot;
        // A login piece never travels on: the password stays with the host.
        if (cmd.id == kLoginPiece) cmd = CGameCommand(kLobbyKeepAlive);
        cmd.sender = slot;
        const char* reason = nullptr;
        if (cmd.id < 0 || cmd.id > kLastSessionMessage)
            reason = "an unknown id";
        else if (HostOnlyMessage(cmd.id) ||
                 (cmd.id < kGameCommandCount && GameCommandTable().Origin(cmd.id) == CommandOrigin::Host))
            reason = "an id only the host sends";
        else if (const int32_t named = NamedSlot(cmd); named >= 0 && named != slot)
            reason = "another slot's argument";
        else if (NamedSlot(cmd) < 0 &&
                 (cmd.id == kSetLobbySlotInfo || cmd.id == kAddChatLine || cmd.id == kChatLine ||
                  cmd.id == kResetLobbySlot || cmd.id == kChooseSlotMerchant || cmd.id == kTransferAck ||
                  cmd.id == kPlayerLeft || cmd.id == kRequestPlayerList))
            reason = "another slot's argument";
        if (reason) {
            if (dropped) {
                char line[128];
                std::snprintf(line, sizeof line, "slot %d: command %d dropped: %s", slot, cmd.id, reason);
                dropped->push_back(line);
            }
            continue;
        }
        kept.Append(cmd);
    }
    packet.SetCount(0);
    packet.TakeFrom(kept);
}

CNetTransport::LoginVerdict CNetTransport::JudgeLogin(const CCommandBlock& packet, std::string_view password) {
    const size_t length = password.size();
    uint32_t p = length == 0 ? kPieceChars : 0;
    for (const CGameCommand& cmd : packet.Commands()) {
        if (cmd.id == kRequestLobbyInfo && cmd.a1 != CHostInfo::kVersion) p = kLoginWrongVersion;
        if (cmd.id != kLoginPiece || length == 0 || p >= kLoginBroken) continue;
        if (CGameCommand::Lo(cmd.a1) != p) {
            p = kLoginBroken;
            continue;
        }
        const auto bytes = cmd.ArgBytes();
        for (size_t i = 0; i < kPieceChars && p < kLoginBroken; ++i) {
            const uint8_t got = bytes[kPieceTextOffset - 4 + i];
            const uint8_t want = p < length ? static_cast<uint8_t>(password[p]) : 0;
            p = got == want ? p + 1 : kLoginBroken;
        }
    }
    LoginVerdict verdict;
    verdict.accepted = p == (length / kPieceChars + 1) * kPieceChars;
    verdict.reason = p == kLoginWrongVersion ? kRefusedVersion : kRefusedPassword;
    return verdict;
}

void CNetTransport::HostReceive() {
    if (m_connections.size() != kSlotMax) return;
    // Every client's budget grows by a packet each pass (a pass that sends
    // the game to a joiner does not rest, and his acknowledgements keep pace
    // with it) and by one for each interval passed.
    const auto now = std::chrono::steady_clock::now();
    if (m_budgetClock == std::chrono::steady_clock::time_point{}) m_budgetClock = now;
    const auto intervals = (now - m_budgetClock) / kPacketInterval;
    m_budgetClock += intervals * kPacketInterval;
    const uint32_t credit = 1 + static_cast<uint32_t>(std::min<int64_t>(intervals, kPacketBurst));
    for (uint32_t& budget : m_packetBudget) budget = std::min(kPacketBurst, budget + credit);
    for (uint32_t s = 1; s < kSlotMax; ++s) {
        if (m_connections[s].state <= kSlotOpen) continue;
        if (m_connections[s].state == kSlotLoggingIn && now - m_acceptedAt[s] > kLoginLimit) {
            ReopenSlot(s, "no login arrived in time");
            continue;
        }
        ReceiveFrom(s);
    }
    // The host's own commands follow its clients'.
    std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
    if (!m_mergeRing.Push(m_session.outgoing)) return;
    m_session.outgoing.PullFromOverflow();
}

void CNetTransport::ReceiveFrom(uint32_t s) {
    Network_Connect& c = m_connections[s];
    std::array<uint8_t, kNetMaxMessage> buffer{};
    char line[192];
    for (int n = 0; n < kPacketsPerPass && c.state > kSlotOpen; ++n) {
        uint32_t size = 0;
        const int result = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), c, &size);
        if (result == kNetOversized || ((result == kNetLost || result == kNetClosed) && c.state == kSlotLoggingIn)) {
            // A frame longer than any message leaves the rest of the
            // connection unreadable: it is lost, as if its machine died.
            if (result == kNetOversized)
                std::snprintf(line, sizeof line, "a message of %u bytes, more than any message may have", size);
            else
                std::snprintf(line, sizeof line, "the connection was lost before the login");
            if (c.state == kSlotLoggingIn) {
                ReopenSlot(s, line);
            } else {
                char full[256];
                std::snprintf(full, sizeof full, "slot %u: %s; the player is dropped", s, line);
                Refuse(full);
                CloseLostSlot(s);
            }
            return;
        }
        // A lost player's slot is closed by the next broadcast to it.
        if (result != kNetOk) return;
        if (m_packetBudget[s] == 0) {
            if (c.state == kSlotLoggingIn) {
                ReopenSlot(s, "more packets than a joining player sends");
            } else {
                std::snprintf(line, sizeof line,
                              "slot %u: more packets than a player's machine sends (one each %d ms); the player is "
                              "dropped",
                              s, static_cast<int>(kPacketInterval.count()));
                Refuse(line);
                CloseLostSlot(s);
            }
            return;
        }
        --m_packetBudget[s];
        CCommandBlock packet;
        std::string why;
        if (!ReadClientPacket({buffer.data(), size}, static_cast<int32_t>(s), packet, &why)) {
            std::snprintf(line, sizeof line, "slot %u: packet dropped: %s", s, why.c_str());
            Refuse(line);
            continue;
        }
        MergeClientPacket(s, packet);
    }
}

void CNetTransport::MergeClientPacket(uint32_t s, CCommandBlock& packet) {
    Network_Connect& c = m_connections[s];
    char line[160];
    m_reportedTicks[s] = packet.m_word2;
    if (c.state == kSlotLoggingIn) {
        const LoginVerdict verdict = JudgeLogin(packet, m_password);
        if (!verdict.accepted) {
            // The refused player hears why in the stream; then every
            // machine drops his slot, and the host opens it again.
            packet.Reset();
            packet.Append(CGameCommand(kJoinRefused, static_cast<int32_t>(s), verdict.reason));
            packet.Append(CGameCommand(kPlayerLeft, static_cast<int32_t>(s), 0xFFFF, 1));
            packet.StampSender(kHostSlot);
            c.state = kSlotActive;
            std::snprintf(line, sizeof line, "slot %u: login refused (reason %d)", s, verdict.reason);
            Refuse(line);
            if (!m_mergeRing.Push(packet)) CloseLostSlot(s);
            return;
        }
        if (!m_session.saveImage.empty()) {
            c.state = kSlotSendingSave;
        } else if (m_mapForJoiners) {
            const int sent = SendMapSetup(c, s);
            c.state = sent == kNetOk ? kSlotSendingSettings
                      : (sent == kNetLost || sent == kNetClosed) ? kSlotOpen
                                                                   : kSlotLoggingIn;
        } else {
            // A player joining a game both already hold takes part at
            // once: an accepted connection never falls back to open,
            // where the next accept would reuse its record.
            c.state = kSlotActive;
        }
    }
    std::vector<std::string> dropped;
    FilterClientCommands(packet, static_cast<int32_t>(s), &dropped);
    for (std::string& d : dropped) Refuse(std::move(d));
    if (!m_mergeRing.Push(packet)) {
        std::snprintf(line, sizeof line, "slot %u: the merge ring is full; the slot is closed", s);
        Refuse(line);
        CloseLostSlot(s);
    }
}

void CNetTransport::CloseLostSlot(uint32_t slot) {
    Network_Connect& c = m_connections[slot];
    Network_CloseConnect(c);
    c.peer = 0;
    c.sequence = 0;
    c.state = kSlotOpen;
    const uint32_t mask = m_lobbyMask.load();
    std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
    CGameCommand notices[3] = {ToCommand(cmd::SetLobbySlots{mask & ~(1u << slot), 0}),
                               ToCommand(cmd::SetLobbySlots{mask | (1u << slot), 0}),
                               CGameCommand(kPlayerDisconnected, static_cast<int32_t>(slot))};
    for (CGameCommand& n : notices) {
        n.sender = kHostSlot;
        m_session.outgoing.Append(n);
    }
}

void CNetTransport::BroadcastTo(uint32_t slot, const CCommandBlock& packet) {
    Network_Connect& c = m_connections[slot];
    ++c.sequence;
    ByteWriter w;
    packet.WritePacket(w);
    std::vector<uint8_t> bytes = w.Take();
    // The header carries this connection's count and its slot.
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(c.sequence >> (8 * i));
    Put16(bytes.data() + 12, static_cast<uint16_t>(slot));
    int result = 0;
    for (int attempt = 0; attempt < kHostSendAttempts; ++attempt) {
        uint32_t size = 0;
        result = Network_SendMessage(m_com, bytes.data(), bytes.size(), c, &size);
        if (result == kNetOk || result == kNetLost || result == kNetClosed) break;
    }
    if (result == kNetOk) return;
    char line[96];
    std::snprintf(line, sizeof line, "slot %u: sending failed (%d); the slot is open again", slot, result);
    Refuse(line);
    CloseLostSlot(slot);
}

bool CNetTransport::HostSend() {
    if (m_connections.size() != kSlotMax) return false;
    const uint32_t clock = m_clock.load();
    bool transferWork = false;
    for (uint32_t s = 1; s < kSlotMax; ++s) {
        Network_Connect& c = m_connections[s];
        if (c.state >= kSlotSendingSave && c.state <= kSlotSendingSettings) transferWork |= SendTransferPacket(c, s);
    }
    // Up to 52 commands a pass, in runs of one sender each, so that the tag
    // of every packet names the true sender of all its commands.
    uint32_t sent = 0;
    bool broadcast = false;
    do {
        CCommandBlock packet;
        packet.m_word0 = 0;
        const uint32_t room = CCommandBlock::kCapacity - sent;
        if (!m_mergeRing.Empty()) {
            m_mergeRing.Pop(packet, true, static_cast<uint16_t>(room));
            m_lastTime = clock;
        } else if (!broadcast && clock - m_lastTime > kKeepAliveMs) {
            m_lastTime = clock;
        } else {
            break;
        }
        broadcast = true;
        sent += packet.Count();
        for (uint32_t s = 1; s < kSlotMax; ++s)
            if (m_connections[s].state >= kSlotActive) BroadcastTo(s, packet);
        Deliver(packet);
    } while (sent < CCommandBlock::kCapacity && !m_mergeRing.Empty());
    if (!broadcast) DrainReceiveRing();
    return transferWork;
}

void CNetTransport::TransferAck(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (slot < m_connections.size() && m_ownSlot.load() == 0) m_connections[slot].window = kFullWindow;
}

void CNetTransport::StopAcceptingPlayers() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_session.saveImage.clear();
    m_session.statisticsImage.clear();
    if (m_listening && m_com) Network_StopRequestListening(m_com);
    m_listening = false;
}

void CNetTransport::DropSlot(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ownSlot.load() != 0 || m_connections.size() != kSlotMax || slot < 1 || slot >= kSlotMax) return;
    Network_Connect& c = m_connections[slot];
    if (c.peer != 0) CloseLink(c);
    c.state = kSlotClosed;
    RecountSlots();
}

void CNetTransport::ReserveSlot(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ownSlot.load() != 0 || m_connections.size() != kSlotMax || slot < 1 || slot >= kSlotMax) return;
    Network_Connect& c = m_connections[slot];
    if (c.state != kSlotClosed) return;
    c.state = kSlotOpen;
    c.peer = 0;
    c.sequence = 0;
    c.transferOffset = 0;
    c.window = kFullWindow;
    RecountSlots();
}

uint32_t CNetTransport::CountActiveConnections() {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint32_t n = 0;
    for (const Network_Connect& c : m_connections) n += c.state > kSlotOpen;
    return n;
}

uint32_t CNetTransport::GetIPAddress() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_com && m_networkOn.load() ? Network_GetIPAddress(m_com) : 0;
}

uint16_t CNetTransport::GamePort() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Network_GetGamePort(m_com);
}

uint16_t CNetTransport::SearchPort() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return Network_GetSearchPort(m_com);
}

uint32_t CNetTransport::ReportedTick(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return slot < m_reportedTicks.size() ? m_reportedTicks[slot] : 0;
}

uint32_t CNetTransport::SlotState(uint32_t slot) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return slot < m_connections.size() ? m_connections[slot].state : kSlotClosed;
}

std::array<uint8_t, kNetPublishedSize> CNetTransport::PublishedBlock() {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::array<uint8_t, kNetPublishedSize> out{};
    std::memcpy(out.data(), m_infoBlock.data() + kNetEntryHeader, out.size());
    return out;
}

// --- The client ---

int CNetTransport::JoinGame(uint32_t address, uint32_t port, std::string_view password) {
    if (!m_threadAlive.load() || !m_networkOn.load()) return 3;
    if (m_ownSlot.load() != -1) return 3;
    if (password.size() > kMaxPassword) return 2;
    m_joinAddress.store(address);
    m_joinPort.store(port);
    m_ownSlot.store(-2);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kJoinWaitMs);
    while (m_ownSlot.load() == -2 && m_networkOn.load() && std::chrono::steady_clock::now() < deadline)
        SleepBriefly(2);
    m_joinAddress.store(0xFFFFFFFFu);
    m_joinPort.store(0xFFFFFFFFu);
    const int32_t slot = m_ownSlot.load();
    if (slot == -1 || slot == -2) return m_joinError.load() ? m_joinError.load() : 4;
    {
        // The pieces and the version leave together, in one packet: the
        // host judges the login by the first packet alone.
        std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
        m_session.outgoing.FreeChain();
        m_session.outgoing.Reset();
        AppendLogin(m_session.outgoing, password, slot);
    }
    while (m_ownSlot.load() == -3 && m_networkOn.load() && std::chrono::steady_clock::now() < deadline)
        SleepBriefly(2);
    return 0;
}

void CNetTransport::AppendLogin(CCommandBlock& block, std::string_view password, int32_t sender) {
    const size_t pieces = password.size() / kPieceChars + 1;
    for (size_t i = 0; i < pieces; ++i) {
        const size_t from = i * kPieceChars;
        CGameCommand piece(kLoginPiece, static_cast<int32_t>(from));
        piece.SetTextPiece(kPieceTextOffset, password.substr(std::min(from, password.size())), kPieceChars);
        piece.sender = sender;
        block.Append(piece);
    }
    CGameCommand version(kRequestLobbyInfo, CHostInfo::kVersion);
    version.sender = sender;
    block.Append(version);
}

void CNetTransport::ShowJoinRefused(std::string_view caption, std::string_view text) {
    // The lobby shows the refusal from its table; the caption and its text
    // are kept for what reads the transport.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_joinRefusal.assign(caption);
    m_joinRefusalText.assign(text);
}

std::string CNetTransport::LastJoinRefusalText() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_joinRefusalText;
}

std::string CNetTransport::LastJoinRefusal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_joinRefusal;
}

void CNetTransport::ConnectToHost() {
    // A new connection starts without anything of an earlier transfer.
    m_transfer.Reset();
    m_receivedGame.clear();
    m_receivedStatistics.clear();
    m_receivedSettings.reset();
    m_gameWaits = m_statisticsWait = false;
    m_connections.clear();
    m_connections.resize(1);
    Network_Connect& c = m_connections[0];
    if (Network_InitConnect(c) != kNetOk) {
        m_ownSlot.store(-1);
        m_joinError.store(3);
        return;
    }
    if (Network_JoinServer(m_com, c, m_joinAddress.load(), m_joinPort.load()) == kNetOk) {
        Network_ConnectSettings(c, 0x20000, 0x10000, 4096);
        c.transferOffset = 0;
        c.window = kFullWindow;
        c.sequence = 0;
        m_joinError.store(0);
        m_ownSlot.store(-3);
    } else {
        m_joinError.store(4);
        m_ownSlot.store(-1);
    }
}

bool CNetTransport::ReceiveTransferPacket(const uint8_t* bytes, size_t size, bool follows) {
    CTransferReceiver::Outcome outcome;
    std::string why;
    if (!m_transfer.Receive({bytes, size}, follows, outcome, &why)) {
        Refuse("host: the transfer of the game failed: " + why);
        return false;
    }
    if (!m_connections.empty()) m_connections[0].state = m_transfer.State();
    if (outcome.settings) m_receivedSettings = m_transfer.Settings();
    if (outcome.saveComplete) {
        m_receivedGame = m_transfer.TakeSaveImage();
        m_gameWaits = true;
    }
    if (outcome.statisticsComplete) {
        m_receivedStatistics = m_transfer.TakeStatisticsImage();
        m_statisticsWait = true;
    }
    if (outcome.acknowledge) {
        CGameCommand ack(kTransferAck, m_ownSlot.load());
        ack.sender = m_ownSlot.load();
        std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
        m_session.outgoing.Append(ack);
    }
    return true;
}

void CNetTransport::TakeReceivedGame() {
    std::vector<uint8_t> game, statistics;
    std::optional<std::vector<uint8_t>> settings;
    bool gameArrived = false, statisticsArrived = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_gameWaits) {
            game.swap(m_receivedGame);
            gameArrived = true;
        }
        // The statistics go in after the game they belong to.
        if (m_statisticsWait) {
            statistics.swap(m_receivedStatistics);
            statisticsArrived = true;
            m_statisticsWait = false;
        }
        settings.swap(m_receivedSettings);
    }
    if (settings) {
        CGameSettings received = m_session.State().settings;
        received.Read(settings->data(), settings->size());
        received.Clamp();
        m_session.MutableState().settings = received;
    }
    if (gameArrived) {
        std::string why;
        const bool loaded = m_session.LoadReceivedGame(game, &why);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_gameWaits = false;
        if (!loaded) {
            // The game stays as it was; this machine cannot take part.
            Refuse("host: the game received cannot be loaded; the network session ends: " + why);
            m_networkOn.store(false);
            return;
        }
        m_session.MutableState().lobby.loadedGame = true;
    }
    if (statisticsArrived) {
        m_session.LoadReceivedStatistics(statistics);
        m_session.MutableState().lobby.setupReceived = true;
    }
}

bool CNetTransport::TransferHoldsStream() const { return m_transfer.State() >= kSlotSendingSave || m_gameWaits; }

void CNetTransport::HoldInReceiveRing(CCommandBlock& packet) {
    if (m_receiveRing.Push(packet)) return;
    Refuse("the receive ring is full; the network session ends");
    m_networkOn.store(false);
}

// --- What the host sends a joining player ---

int CNetTransport::SendPacketTo(Network_Connect& c, uint32_t slot, std::vector<uint8_t>& bytes) {
    // Every packet to a client names its slot and the connection's next
    // sequence number.
    const uint32_t sequence = c.sequence + 1;
    for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<uint8_t>(sequence >> (8 * i));
    Put16(bytes.data() + 12, static_cast<uint16_t>(slot));
    uint32_t size = 0;
    const int result = Network_SendMessage(m_com, bytes.data(), bytes.size(), c, &size);
    if (result == kNetOk) c.sequence = sequence;
    return result;
}

int CNetTransport::SendMapSetup(Network_Connect& c, uint32_t slot) {
    if (!m_mapForJoiners) return kNetOk;
    for (const CCommandBlock& packet : MapSetupPackets(*m_mapForJoiners)) {
        ByteWriter w;
        packet.WritePacket(w);
        std::vector<uint8_t> bytes = w.Take();
        const int result = SendPacketTo(c, slot, bytes);
        if (result != kNetOk) return result;
    }
    return kNetOk;
}

bool CNetTransport::SendTransferPacket(Network_Connect& c, uint32_t slot) {
    if (c.window == 0) return false;
    std::vector<uint8_t> packet;
    uint32_t next = 0;
    if (c.state == kSlotSendingSave) {
        packet = ImageChunkPacket(kTransferSave, m_session.saveImage, c.transferOffset, next);
    } else if (c.state == kSlotSendingStatistics) {
        packet = ImageChunkPacket(kTransferStatistics, m_session.statisticsImage, c.transferOffset, next);
        // The client confirms no statistics chunk after the last.
        if (next == 0) c.window = 1;
    } else {
        packet = SettingsPacket(m_settingsForJoiners);
        c.window = 1;
    }
    const int result = SendPacketTo(c, slot, packet);
    if (result == kNetLost || result == kNetClosed) {
        c.state = kSlotActive;
        return false;
    }
    // Any other failure sends the same chunk again on the next pass.
    if (result != kNetOk) return true;
    --c.window;
    c.transferOffset = next;
    if (next == 0) c.state = c.state == kSlotSendingSave ? kSlotSendingStatistics : kSlotActive;
    return true;
}

// The host merges up to 52 commands a pass, in runs of one sender each, so
// a pass of his may send two packets that are not full: a player's machine
// reads what has arrived, a bounded number of packets a pass, rather than
// one packet and a rest, or the stream would back up in its socket. It
// rests after a pass that brought less than a packet's worth of commands.
// A machine still joining reads one message a pass: the host's answer to
// it is taken in before the link's end is.
bool CNetTransport::ClientReceive() {
    if (m_connections.empty()) return false;
    const bool player = m_ownSlot.load() >= 1;
    bool work = false;
    uint32_t commands = 0;
    for (int n = 0; n < kPacketsPerPass && m_networkOn.load(); ++n) {
        if (n > 0 && (!player || TransferHoldsStream())) break;
        const int got = ClientReceiveOne();
        // A transfer packet is work of its own; an empty one (the host's
        // keep-alive) or none ends the pass's reading.
        if (got < 0) {
            work = true;
            break;
        }
        if (got == 0) break;
        commands += static_cast<uint32_t>(got);
    }
    if (commands >= CCommandBlock::kCapacity) work = true;
    if (!TransferHoldsStream()) DrainReceiveRing();
    return work;
}

int CNetTransport::ClientReceiveOne() {
    Network_Connect& c = m_connections[0];
    std::array<uint8_t, kNetMaxMessage> buffer{};
    uint32_t size = 0;
    const int result = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), c, &size);
    if (result == kNetOk) {
        const uint16_t slot = size >= CCommandBlock::kHeaderSize ? Get16(buffer.data() + 12) : 0;
        const uint16_t kind = size >= CCommandBlock::kHeaderSize ? Get16(buffer.data() + 14) : 0;
        if (slot < 1 || slot >= kSlotMax) {
            Refuse("host: a packet for no client slot was dropped");
            return 0;
        }
        if (kind >= CCommandBlock::kFirstTransferKind) {
            const uint32_t sequence = PacketWord32(buffer.data() + 8);
            const bool follows = sequence == c.sequence + 1;
            c.sequence = sequence;
            m_ownSlot.store(slot);
            if (!ReceiveTransferPacket(buffer.data(), size, follows)) m_networkOn.store(false);
            return -1;
        }
        CCommandBlock packet;
        std::string why;
        if (!packet.ReadHostPacket({buffer.data(), size}, &why)) {
            Refuse("host: packet dropped: " + why);
            return 0;
        }
        c.sequence = packet.m_word2;
        m_ownSlot.store(slot);
        const int count = packet.Count();
        // While a game arrives, the stream waits behind it.
        if (!packet.Empty()) {
            if (TransferHoldsStream())
                HoldInReceiveRing(packet);
            else
                Deliver(packet);
        }
        return count;
    }
    if (result == kNetLost) {
        m_networkOn.store(false);
    } else if (result == kNetOversized) {
        // Nothing after such a frame can be read: the host is lost.
        char line[128];
        std::snprintf(line, sizeof line, "host: a message of %u bytes; the connection is lost", size);
        Refuse(line);
        m_networkOn.store(false);
    }
    return 0;
}

void CNetTransport::ClientSend() {
    if (m_connections.empty()) return;
    Network_Connect& c = m_connections[0];
    std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
    CCommandBlock& block = m_session.outgoing;
    if (block.Empty()) {
        if (block.Overflow()) block.PullFromOverflow();
        return;
    }
    m_lastTime = m_clock.load();
    block.m_word2 = m_worldTick.load();
    block.m_slot = CCommandBlock::kNoSlot;
    ByteWriter w;
    block.WritePacket(w);
    uint32_t size = 0;
    int result = Network_SendMessage(m_com, w.Data().data(), w.Size(), c, &size);
    if (result == kNetLost || result == kNetClosed) {
        m_networkOn.store(false);
        m_foundCount = 0;
        m_ownSlot.store(-1);
        return;
    }
    if (result != kNetOk && size <= w.Size()) result = Network_SendMessage(m_com, w.Data().data(), size, c, &size);
    if (result == kNetOk) block.PullFromOverflow();
}

bool CNetTransport::CheckFoundGame(uint8_t* entry, std::string* why) {
    const uint8_t* block = entry + kNetEntryHeader;
    const uint16_t slots = Get16(block + kInfoSlots - kNetEntryHeader);
    const uint16_t players = Get16(block + kInfoPlayers - kNetEntryHeader);
    const uint16_t version = Get16(block + kInfoVersion - kNetEntryHeader);
    const uint8_t* name = block + kInfoName - kNetEntryHeader;
    const char* fault = nullptr;
    if (version != CHostInfo::kVersion)
        fault = "another version of the game";
    else if (slots < 1 || slots > kSlotMax || players < 1 || players > slots)
        fault = "impossible player counts";
    else if (std::memchr(name, 0, CHostInfo::kNameSize) == nullptr)
        fault = "an unterminated name";
    if (fault) {
        if (why) *why = fault;
        return false;
    }
    CGameSettings settings;
    settings.Read(entry + kInfoSettings, CGameSettings::kSize);
    settings.Clamp();
    const auto bytes = settings.Bytes();
    std::memcpy(entry + kInfoSettings, bytes.data(), bytes.size());
    return true;
}

void CNetTransport::SearchPass() {
    if (!m_com || m_searchBuffer.size() < kSearchBufferSize) return;
    const uint32_t clock = m_clock.load();
    // Every five seconds of game clock, and at once when the clock went back
    // (it wraps); a clock that stands still does not make every pass search.
    if (m_searchedOnce && !(m_lastTime > clock || clock - m_lastTime >= kSearchIntervalMs)) return;
    m_searchedOnce = true;
    m_lastTime = clock;
    int32_t count = 0;
    if (Network_SearchForLanGames(m_com, m_searchBuffer.data(), kSearchBufferSize, &count, searchPort) != kNetOk) {
        Refuse("the search for games failed; the network session ends");
        m_networkOn.store(false);
        return;
    }
    m_found.clear();
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(kNetMaxFoundGames); ++i) {
        std::array<uint8_t, kNetEntrySize> entry{};
        std::memcpy(entry.data(), m_searchBuffer.data() + static_cast<size_t>(i) * kNetEntrySize, kNetEntrySize);
        std::string why;
        if (!CheckFoundGame(entry.data(), &why)) {
            Refuse("a game found on the network was dropped: " + why);
            continue;
        }
        m_found.push_back(entry);
    }
    m_foundCount = static_cast<int32_t>(m_found.size());
}

bool CNetTransport::GameAnswersAt(uint32_t address, uint32_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_com || !m_networkOn.load() || m_ownSlot.load() != -1) return false;
    std::vector<uint8_t> entries(kNetEntrySize * kNetMaxFoundGames);
    int32_t count = 0;
    if (Network_AskHostForGames(m_com, address, entries.data(), entries.size(), &count, searchPort) != kNetOk)
        return false;
    // Only that host was asked: its answers name the game by its port.
    for (int32_t i = 0; i < count && i < static_cast<int32_t>(kNetMaxFoundGames); ++i)
        if (Get16(entries.data() + static_cast<size_t>(i) * kNetEntrySize + kEntryPort) == port) return true;
    return false;
}

int CNetTransport::SearchLanGames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_networkOn.load() || m_ownSlot.load() != -1) return m_networkOn.load() ? 0 : 1;
    SearchPass();
    return m_networkOn.load() ? 0 : 1;
}

// --- The lobby and the chat ---

void CNetTransport::SendLobbyPlayerInfo() {
    for (const CGameCommand& cmd : CGameSession::LobbyPlayerInfo(m_session.State(), m_session.modeFlags))
        m_session.QueueCommand(cmd);
}

void CNetTransport::ShowChatPiece(const CGameCommand& cmd) {
    const uint8_t slot = CGameCommand::Byte(cmd.a1, 0);
    if (slot >= m_chatLines.size()) return;
    std::string& line = m_chatLines[slot];
    const CGameState& state = m_session.State();
    if (line.empty()) {
        if (const CMerchant* m = state.world.GetMerchant(CGameCommand::Byte(cmd.a1, 1))) {
            line = "<";
            line += state.names.GetFirstName(m->firstNameIndex);
            line += ' ';
            line += state.names.GetFamilyName(m->familyNameIndex);
            line += ">: ";
        }
    }
    const std::string piece = cmd.TextPiece(6, kInGameChatPieceChars);
    line.append(piece.substr(0, kMaxInGameChatLine - std::min(line.size(), kMaxInGameChatLine)));
    // A piece of 14 characters without a zero leaves the line open.
    if (piece.size() == kInGameChatPieceChars) return;
    GameView().AddNews(line);
    line.clear();
}

void CNetTransport::MapSetupReceived() { m_session.MutableState().lobby.mapReceived = true; }

void CNetTransport::ReportDropped(std::string message) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Refuse(std::move(message));
}

std::vector<std::array<uint8_t, kNetEntrySize>> CNetTransport::FoundGames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_found;
}

} // namespace velmora
