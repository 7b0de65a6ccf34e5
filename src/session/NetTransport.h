#pragma once
// The network transport of a session: a worker thread that moves commands
// between the session's outgoing block and incoming batch, the network and
// two command rings. The host owns seven client connections (and slot 0,
// which only turns away a player too many), merges what every client sends
// with its own commands and sends the merged stream to every client and to
// its own session loop; a client sends its commands to the host and receives
// the merged stream. Every machine executes that one stream: the lockstep.
//
// The host is the gate of the stream. A client's packet is read against the
// slot of its connection, never against what it claims: its commands carry
// that slot as their sender, and a command only the host may send, or one
// that names another slot, is dropped with a message before it is merged.
//
// The worker thread touches only the session's locked blocks, the rings and
// the connection records (under the transport's lock); what it has for the
// game (this machine's slot, the end of the network session) is taken over
// on the game thread by `ServeGameThread`.

#include "platform/net/Network.h"
#include "session/CommandBlock.h"
#include "session/CommandRing.h"
#include "session/GameTransfer.h"
#include "session/MapSetup.h"
#include "session/Transport.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora {

class CGameSession;

class CNetTransport : public ITransport {
public:
    // Slot states of a connection record.
    static constexpr uint32_t kSlotClosed = 0;
    static constexpr uint32_t kSlotOpen = 1;
    static constexpr uint32_t kSlotLoggingIn = 2;
    static constexpr uint32_t kSlotActive = 3;
    static constexpr uint32_t kSlotSendingSave = 4;
    static constexpr uint32_t kSlotSendingStatistics = 5;
    static constexpr uint32_t kSlotSendingSettings = 6;
    // The info block: 20 bytes for the library's entry header, then the
    // published 100.
    static constexpr size_t kInfoBlockSize = 120;
    static constexpr size_t kSearchBufferSize = 6000;
    // The longest password a client sends: its pieces and the version
    // message leave in one packet.
    static constexpr size_t kMaxPassword = 14 * 40;
    // Refusal reasons of message 208.
    static constexpr int32_t kRefusedVersion = 0;
    static constexpr int32_t kRefusedFull = 1;
    static constexpr int32_t kRefusedPassword = 2;

    explicit CNetTransport(CGameSession& session);
    ~CNetTransport() override;
    CNetTransport(const CNetTransport&) = delete;
    CNetTransport& operator=(const CNetTransport&) = delete;

    // The game's port and the search port; tests choose free ones (a game
    // port of 0 takes any free port, see `GamePort`).
    uint16_t gamePort = kNetGamePort;
    uint16_t searchPort = kNetSearchPort;
    // The host's password (CP1252, empty for none). It judges logins and is
    // never written anywhere.
    void SetPassword(std::string_view password);

    // --- ITransport ---
    int OpenHost(int playerCount) override;
    int StartClient() override;
    int JoinGame(uint32_t address, uint32_t port, std::string_view password) override;
    int SearchLanGames() override;
    void ServeGameThread(uint32_t clock) override;
    void TransferAck(uint32_t slot) override;
    void StopAcceptingPlayers() override;
    void DropSlot(uint32_t slot) override;
    void ReserveSlot(uint32_t slot) override;
    void EndNetworkSession() override;
    uint32_t CountActiveConnections() override;
    uint32_t GetIPAddress() override;
    void ShowJoinRefused(std::string_view caption, std::string_view text) override;
    // This machine's lobby entry (message 195), queued as commands.
    void SendLobbyPlayerInfo() override;
    // A piece of an in-game chat line (message 205); a whole line goes to
    // the game screen's news as "<first family>: text".
    void ShowChatPiece(const CGameCommand& cmd) override;
    void MapSetupReceived() override;

    // A message the game thread dropped from the stream, kept with the
    // transport's own refusals.
    void ReportDropped(std::string message);

    // The caption of the last refusal the host sent this machine (CP1252;
    // empty for none).
    std::string LastJoinRefusal();
    // The text under that caption (CP1252; may be empty).
    std::string LastJoinRefusalText();

    // --- What the lobby and tests read ---
    // The port the host listens on (the chosen one when 0 was asked for),
    // and the one it answers searches on.
    uint16_t GamePort();
    uint16_t SearchPort();
    uint32_t SlotState(uint32_t slot);
    // The world tick a client's last packet carried (0 before any): how far
    // that machine has run the stream.
    uint32_t ReportedTick(uint32_t slot);
    // The info block as published (bytes 20..119 of it).
    std::array<uint8_t, kNetPublishedSize> PublishedBlock();
    // The games of the last search, each a 120-byte entry.
    std::vector<std::array<uint8_t, kNetEntrySize>> FoundGames();
    // Asks the host at `address` (first number in the most significant
    // byte) on the search port, while this machine is neither joined nor
    // joining, whether its game on `port` answers. A host that answers
    // searches but took no connection has begun its game: it takes players
    // only before.
    bool GameAnswersAt(uint32_t address, uint32_t port);
    // The messages of refused packets and logins, the newest last (at most
    // the last 64).
    std::vector<std::string> Refusals();
    bool ThreadRunning() const { return m_threadAlive.load(); }
    // Waits until the worker thread has ended (it ends once the session left
    // network mode).
    void WaitForThreadEnd();

    // --- The host's filter, for its own tests and the fuzz target ---
    // Reads a packet that arrived on a client's connection into `packet`,
    // every command stamped with `slot`; false (and why) for a packet that
    // must be dropped whole.
    static bool ReadClientPacket(std::span<const uint8_t> bytes, int32_t slot, CCommandBlock& packet,
                                 std::string* why);
    // Drops from the packet every command a client may not send (an id only
    // the host sends, a slot argument that is not the sender's); every login
    // piece becomes a keep-alive. The reasons are appended to `dropped`.
    static void FilterClientCommands(CCommandBlock& packet, int32_t slot, std::vector<std::string>* dropped);
    // The login judge: the pieces and the version of a joining client's first
    // packet against the host's password; accepted, or refused with the
    // reason message 208 gives.
    struct LoginVerdict {
        bool accepted = false;
        int32_t reason = kRefusedPassword;
    };
    static LoginVerdict JudgeLogin(const CCommandBlock& packet, std::string_view password);
    // A joining client's login: the password in pieces of 14 characters
    // (the last ending in at least one zero) and the version message.
    static void AppendLogin(CCommandBlock& block, std::string_view password, int32_t sender);
    // Whether a found-game entry is one the lobby may show; its settings are
    // brought into range in place.
    static bool CheckFoundGame(uint8_t* entry, std::string* why);

private:
    void NetworkThreadProc();
    void StartThread();
    // Host steps.
    void AcceptNewClients();
    void RefuseExtraClient();
    // Reads the links of players turned away until they close theirs.
    void DrainRefused();
    void HostReceive();
    bool HostSend();
    void BroadcastTo(uint32_t slot, const CCommandBlock& packet);
    void CloseLostSlot(uint32_t slot);
    // Closes a connection that never became a player (a login that failed
    // to arrive, a lost or broken one) and opens its slot again; nothing
    // goes into the stream, for no machine knew of it.
    void ReopenSlot(uint32_t slot, const char* why);
    // Closes a slot's link and forgets its peer and its transfer, so that the
    // slot can take another connection.
    static void CloseLink(Network_Connect& c);
    // Receives what one client's connection holds, within this pass's share.
    void ReceiveFrom(uint32_t slot);
    // Takes a client's whole packet into the merge ring (a first one judged
    // as the login).
    void MergeClientPacket(uint32_t slot, CCommandBlock& packet);
    // The slots open or taken and the players, written into the block the
    // host answers searches with; true when they changed.
    bool CountSlots();
    void RecountSlots();
    // Client steps.
    void ConnectToHost();
    bool ClientReceive();
    // One message from the host: the commands of a command packet, 0 for
    // none (or one dropped), -1 for a transfer packet.
    int ClientReceiveOne();
    void ClientSend();
    void SearchPass();
    bool ReceiveTransferPacket(const uint8_t* bytes, size_t size, bool follows);
    // Host: the map setup and the transfer packets of a joining player.
    int SendMapSetup(Network_Connect& connection, uint32_t slot);
    bool SendTransferPacket(Network_Connect& connection, uint32_t slot);
    int SendPacketTo(Network_Connect& connection, uint32_t slot, std::vector<uint8_t>& bytes);
    // Game thread: what the worker handed over of a joined game.
    void TakeReceivedGame();
    // Client: while a game arrives (and until the game thread loaded it)
    // the stream waits in the receive ring.
    bool TransferHoldsStream() const;
    void HoldInReceiveRing(CCommandBlock& packet);
    // Both.
    void Deliver(CCommandBlock& packet);
    void DrainReceiveRing();
    // Game thread, after the worker ended: moves what the receive ring
    // still holds into the batch; whether a command waits to run.
    bool StreamLeftToRun();
    void ShutdownNetwork();
    void Refuse(std::string message);
    void WriteInfoBlock();
    void PublishInfoBlock();

    CGameSession& m_session;
    std::mutex m_mutex;
    NetworkCom* m_com = nullptr;
    std::vector<Network_Connect> m_connections;
    CCommandRing m_receiveRing;
    CCommandRing m_mergeRing;
    std::array<uint8_t, kInfoBlockSize> m_infoBlock{};
    std::vector<uint8_t> m_searchBuffer;
    int32_t m_foundCount = 0;
    std::vector<std::array<uint8_t, kNetEntrySize>> m_found;
    std::string m_password;
    bool m_listening = false;
    uint32_t m_lastTime = 0;
    bool m_searchedOnce = false;
    std::deque<std::string> m_refusals;
    std::vector<int> m_playersForMatcher;
    std::string m_joinRefusal;
    std::string m_joinRefusalText;

    std::thread m_thread;
    std::atomic<bool> m_threadAlive{false};
    // The network bit of the session's mode flags, as the worker sees it.
    std::atomic<bool> m_networkOn{false};
    std::atomic<int32_t> m_ownSlot{-1};
    std::atomic<int32_t> m_joinError{0};
    std::atomic<uint32_t> m_joinAddress{0xFFFFFFFFu};
    std::atomic<uint32_t> m_joinPort{0xFFFFFFFFu};
    // The game clock and world tick, handed over by the game thread.
    std::atomic<uint32_t> m_clock{0};
    std::atomic<uint32_t> m_worldTick{0};
    // Whether this transport has a network session whose end the game has
    // yet to take over.
    bool m_sessionOpen = false;
    // The worker ended on its own (the link was lost): what it received
    // still runs before the end is taken over.
    bool m_linkLost = false;

    // What the host's game thread leaves for joining players: the map setup
    // of the game being prepared, the settings record and the lobby's mask
    // of taken slots.
    std::optional<CMapSetup> m_mapForJoiners;
    std::array<uint8_t, 76> m_settingsForJoiners{};
    std::atomic<uint32_t> m_lobbyMask{0};
    // A joining client's transfer, and what it completed for the game
    // thread. While a received game waits to be loaded the stream waits in
    // the receive ring, so that no command runs on the game before it.
    CTransferReceiver m_transfer;
    std::vector<uint8_t> m_receivedGame;
    std::vector<uint8_t> m_receivedStatistics;
    std::optional<std::vector<uint8_t>> m_receivedSettings;
    bool m_gameWaits = false;
    bool m_statisticsWait = false;
    // The in-game chat line being joined, per slot (game thread).
    std::array<std::string, 8> m_chatLines;
    // Per client slot, the world tick of its last packet (under m_mutex).
    std::array<uint32_t, 8> m_reportedTicks{};
    // Per slot (0 the one that turns players away), when its connection was
    // accepted: a login must arrive within a few seconds.
    std::array<std::chrono::steady_clock::time_point, 8> m_acceptedAt{};
    // Players turned away: their links are half closed and read until the
    // player closes his (or for a while), so that a login of his still on
    // its way is read, not answered with a reset that may swallow the
    // refusal before he read it.
    struct Refused {
        Network_Connect link;
        std::chrono::steady_clock::time_point since;
    };
    std::vector<Refused> m_refused;
    // Per client slot, the packets it may still send before it sends more
    // than the game takes; refilled with the time, up to a burst.
    std::array<uint32_t, 8> m_packetBudget{};
    std::chrono::steady_clock::time_point m_budgetClock{};
};

} // namespace velmora
