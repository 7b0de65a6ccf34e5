#include "session/NetTransport.h"

#include "common/ByteStream.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/World.h"

#include <chrono>
#include <cstdio>
#include <cstring>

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

void SleepBriefly(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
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

// The lobby's mask of taken slots, for the notices of a lost connection.
uint32_t LobbySlotMask() {
    // TODO: the lobby screen's mask of taken slots (bit s for slot s).
    return 0;
}

// Tells the matchmaking program how many players the game has now.
void SendPlayerCountToMatcher(int /*players*/) {
    // TODO: sends "ACT" and the player count to the matchmaking program when it started the game.
}

// The map setup's towns and names to a joining player's connection; 1, or
// the failing send's result.
int SendMapSetup(Network_Connect& /*connection*/, uint32_t /*slot*/) {
    // TODO: sends one 203 per town of the map setup and the 204 name pieces on the connection.
    return kNetOk;
}

// The next chunk of the save or statistics image, or the game settings
// record, to a joining player; whether a packet went out.
bool SendTransferPacket(Network_Connect& /*connection*/, uint32_t /*slot*/) {
    // TODO: sends the next 1056-byte transfer packet of the slot's state and moves the state on.
    return false;
}

} // namespace

CNetTransport::CNetTransport(CGameSession& session) : m_session(session) {}

CNetTransport::~CNetTransport() {
    m_networkOn.store(false);
    WaitForThreadEnd();
    // A transport whose thread never ran may still hold what OpenHost made.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_com) {
        for (Network_Connect& c : m_connections) Network_CloseConnect(c);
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
    WriteInfoBlock();
    m_connections.clear();
    m_connections.resize(kSlotMax);
    for (uint32_t s = 0; s < kSlotMax; ++s)
        m_connections[s].state = static_cast<int>(s) < playerCount ? kSlotOpen : kSlotClosed;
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
    m_receiveRing.Free();
    m_mergeRing.Free();
    m_foundCount = 0;
    m_searchBuffer.clear();
    for (Network_Connect& c : m_connections) Network_CloseConnect(c);
    m_connections.clear();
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
    for (int n : players) SendPlayerCountToMatcher(n);
    if (!m_networkOn.load()) {
        // The worker ends within one pass once the network bit is gone.
        WaitForThreadEnd();
        m_sessionOpen = false;
        m_session.modeFlags &= ~(kSessionNetwork | kSessionNetworkAlt);
    }
    m_session.ownSlot = m_ownSlot.load();
}

// --- The worker thread ---

void CNetTransport::NetworkThreadProc() {
    while (m_networkOn.load()) {
        bool work = false;
        const int32_t slot = m_ownSlot.load();
        if (slot == 0) {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_listening) AcceptNewClients();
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
        if (!work) SleepBriefly(10);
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

void CNetTransport::DrainReceiveRing() {
    if (m_receiveRing.Empty()) return;
    std::unique_lock<std::mutex> batch(m_session.batchMutex, std::try_to_lock);
    if (batch.owns_lock()) m_receiveRing.Pop(m_session.incoming);
}

// --- The host ---

void CNetTransport::RecountSlots() {
    uint16_t slots = 1, players = 1;
    for (uint32_t s = 1; s < kSlotMax; ++s) {
        if (m_connections[s].state != kSlotClosed) ++slots;
        if (m_connections[s].state >= kSlotLoggingIn) ++players;
    }
    if (Get16(m_infoBlock.data() + kInfoSlots) != slots || Get16(m_infoBlock.data() + kInfoPlayers) != players) {
        Put16(m_infoBlock.data() + kInfoSlots, slots);
        Put16(m_infoBlock.data() + kInfoPlayers, players);
        PublishInfoBlock();
    }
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
            if (openSlot != 0) m_playersForMatcher.push_back(++players);
        }
    }
    RecountSlots();
}

// A player who found every slot taken waits on slot 0 for his first packet
// and then hears why he cannot join: the refusal, addressed to slot 1, ends
// his session.
void CNetTransport::RefuseExtraClient() {
    Network_Connect& c = m_connections[0];
    if (c.state == kSlotLoggingIn) {
        std::array<uint8_t, kNetMaxMessage> buffer{};
        uint32_t size = 0;
        if (Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), c, &size) == kNetOk) c.state = kSlotActive;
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
    Network_CloseConnect(c);
    c.state = kSlotOpen;
    c.peer = 0;
    c.sequence = 0;
    c.transferOffset = 0;
    c.window = kFullWindow;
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
    std::array<uint8_t, kNetMaxMessage> buffer{};
    for (uint32_t s = 1; s < kSlotMax; ++s) {
        Network_Connect& c = m_connections[s];
        if (c.state <= kSlotOpen) continue;
        uint32_t size = 0;
        const int result = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), c, &size);
        char line[160];
        if (result == kNetOversized) {
            std::snprintf(line, sizeof line, "slot %u: a message of %u bytes was refused", s, size);
            Refuse(line);
            continue;
        }
        if (result != kNetOk) continue;
        CCommandBlock packet;
        std::string why;
        if (!ReadClientPacket({buffer.data(), size}, static_cast<int32_t>(s), packet, &why)) {
            std::snprintf(line, sizeof line, "slot %u: packet dropped: %s", s, why.c_str());
            Refuse(line);
            continue;
        }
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
                continue;
            }
            if (!m_session.saveImage.empty()) {
                c.state = kSlotSendingSave;
            } else if (m_session.mapSetup) {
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
    // The host's own commands follow its clients'.
    std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
    if (!m_mergeRing.Push(m_session.outgoing)) return;
    m_session.outgoing.PullFromOverflow();
}

void CNetTransport::CloseLostSlot(uint32_t slot) {
    Network_Connect& c = m_connections[slot];
    Network_CloseConnect(c);
    c.peer = 0;
    c.sequence = 0;
    c.state = kSlotOpen;
    const uint32_t mask = LobbySlotMask();
    std::lock_guard<std::mutex> lock(m_session.outgoingMutex);
    CGameCommand notices[3] = {CGameCommand(kSetLobbySlots, static_cast<int32_t>(mask & ~(1u << slot))),
                               CGameCommand(kSetLobbySlots, static_cast<int32_t>(mask | (1u << slot))),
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
    if (c.peer != 0) {
        Network_CloseConnect(c);
        c.peer = 0;
        c.sequence = 0;
        c.transferOffset = 0;
        c.window = kFullWindow;
    }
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

void CNetTransport::ShowJoinRefused(std::string_view caption, std::string_view /*text*/) {
    // TODO: the lobby ends its session and shows the refusal in the front end's message box.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_joinRefusal.assign(caption);
}

std::string CNetTransport::LastJoinRefusal() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_joinRefusal;
}

void CNetTransport::ConnectToHost() {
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

bool CNetTransport::ReceiveTransferPacket(const uint8_t* bytes, size_t size) {
    if (size != kNetMaxMessage) return false;
    const uint16_t kind = Get16(bytes + 14);
    // TODO: receives the save image, the statistics image and the game settings record of a joined game.
    return kind >= CCommandBlock::kFirstTransferKind;
}

bool CNetTransport::ClientReceive() {
    if (m_connections.empty()) return false;
    Network_Connect& c = m_connections[0];
    std::array<uint8_t, kNetMaxMessage> buffer{};
    uint32_t size = 0;
    bool work = false;
    const int result = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), c, &size);
    if (result == kNetOk) {
        const uint16_t slot = size >= CCommandBlock::kHeaderSize ? Get16(buffer.data() + 12) : 0;
        const uint16_t kind = size >= CCommandBlock::kHeaderSize ? Get16(buffer.data() + 14) : 0;
        if (slot < 1 || slot >= kSlotMax) {
            Refuse("host: a packet for no client slot was dropped");
        } else if (kind & 0x8000) {
            c.sequence = buffer[8] | buffer[9] << 8 | buffer[10] << 16 | static_cast<uint32_t>(buffer[11]) << 24;
            m_ownSlot.store(slot);
            if (!ReceiveTransferPacket(buffer.data(), size)) {
                Refuse("host: a damaged transfer packet ends the network session");
                m_networkOn.store(false);
            }
            work = true;
        } else {
            CCommandBlock packet;
            std::string why;
            if (!packet.ReadHostPacket({buffer.data(), size}, &why)) {
                Refuse("host: packet dropped: " + why);
            } else {
                c.sequence = packet.m_word2;
                m_ownSlot.store(slot);
                work = packet.Count() == CCommandBlock::kCapacity;
                if (!packet.Empty()) Deliver(packet);
            }
        }
    } else if (result == kNetLost) {
        m_networkOn.store(false);
    } else if (result == kNetOversized) {
        char line[96];
        std::snprintf(line, sizeof line, "host: a message of %u bytes was refused", size);
        Refuse(line);
    }
    if (c.state < kSlotSendingSave) DrainReceiveRing();
    return work;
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

int CNetTransport::SearchLanGames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_networkOn.load() || m_ownSlot.load() != -1) return m_networkOn.load() ? 0 : 1;
    SearchPass();
    return m_networkOn.load() ? 0 : 1;
}

std::vector<std::array<uint8_t, kNetEntrySize>> CNetTransport::FoundGames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_found;
}

} // namespace velmora
