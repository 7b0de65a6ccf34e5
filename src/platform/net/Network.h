#pragma once
// The network library of the game: whole messages over TCP between the host
// and its clients, and the search for games on the local network over UDP.
// It knows sockets and frames only, nothing of the game; the session's
// transport is its one caller.
//
// Results: 1 success; 800 and 999 the connection is lost; anything else a
// failure that may pass (nothing received, try the send again). Every call is
// non-blocking except the connect of a joining client and the LAN search,
// which wait a bounded time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora {

inline constexpr int kNetOk = 1;
inline constexpr int kNetLost = 800;
inline constexpr int kNetClosed = 999;
// Nothing arrived, or a send could not be queued now: try again later.
inline constexpr int kNetAgain = 0;
// A received frame claimed more bytes than any message may have. What
// follows it cannot be told apart from a next frame, so the connection is
// read no further: every later receive answers lost, and the caller closes
// it as lost.
inline constexpr int kNetOversized = 2;
// The call could not be carried out (no socket, bad arguments).
inline constexpr int kNetFailed = 3;

inline constexpr uint16_t kNetGamePort = 18576;
inline constexpr uint16_t kNetSearchPort = 18579;
// Answers to one address in a second; a real search asks once.
inline constexpr int kNetAnswersPerSecond = 4;
// The longest message: the 16-byte packet header and 52 commands.
inline constexpr size_t kNetMaxMessage = 1056;
// A host publishes 100 bytes; a found game is the library's 20-byte entry
// header (u16 game port at 10, u32 address at 12, first number in the most
// significant byte) followed by them.
inline constexpr size_t kNetPublishedSize = 100;
inline constexpr size_t kNetEntryHeader = 20;
inline constexpr size_t kNetEntrySize = kNetEntryHeader + kNetPublishedSize;
inline constexpr size_t kNetMaxFoundGames = 50;
// The answer a host sends to a search: a 4-byte mark, its 32-bit token, its
// game port and the published bytes.
inline constexpr size_t kNetLanAnswerSize = 4 + 4 + 2 + kNetPublishedSize;

// The library's handle of one machine's network use: its listening socket,
// the search answerer and the published bytes.
struct NetworkCom;

// The library's own part of a connection: the socket and the bytes in
// flight (a partly received frame, a partly sent one).
class NetLink {
public:
    NetLink() = default;
    ~NetLink() { Close(); }
    NetLink(const NetLink&) = delete;
    NetLink& operator=(const NetLink&) = delete;
    NetLink(NetLink&& other) noexcept;
    NetLink& operator=(NetLink&& other) noexcept;

    bool Open() const { return m_fd >= 0; }
    void Close();

private:
    friend struct NetLinkAccess;
    int m_fd = -1;
    // Received bytes not yet handed out as a message.
    std::vector<uint8_t> m_received;
    // An oversized frame arrived: nothing more is read from this link.
    bool m_broken = false;
    // Framed bytes the socket has not taken yet.
    std::vector<uint8_t> m_unsent;
    size_t m_unsentLimit = 4096;
};

// A connection record: the library's part and five fields of the program.
struct Network_Connect {
    NetLink link;
    // Non-zero while a connection is held in this record.
    uint32_t peer = 0;
    uint32_t sequence = 0;
    uint32_t state = 1;
    uint32_t transferOffset = 0;
    uint32_t window = 4;
};

// Sends what is left to send and tells the peer that nothing more will
// come, keeping the link open for reading: a peer whose words are still on
// their way meets an open link, not a reset that could swallow the last
// words he was sent.
void Network_FinishSending(Network_Connect& record);

int Network_Initialize();
void Network_Shutdown();
// The three bytes are kept for the callers' sake; they change nothing.
int Network_InitializeCom(uint8_t a, uint8_t b, uint8_t c, NetworkCom** com);
void Network_ShutdownCom(NetworkCom* com);

// Announces a game: listens for players on `gamePort` (0: any free port,
// see Network_GetGamePort) and answers searches on `searchPort` (0: any free
// port, see Network_GetSearchPort) with the published bytes. One source is
// answered at most kNetAnswersPerSecond times a second, so a forged search
// cannot turn the answerer against a third machine.
int Network_StartGame(NetworkCom* com, const uint8_t* published, size_t size, uint16_t gamePort,
                      uint16_t searchPort);
int Network_UpdateInfoBlock(NetworkCom* com, const uint8_t* published, size_t size);
uint16_t Network_GetGamePort(NetworkCom* com);
uint16_t Network_GetSearchPort(NetworkCom* com);
// Join requests are accepted, or no longer: the listening socket is opened
// again or closed, so that a late player's connect is refused outright.
int Network_StartRequestListening(NetworkCom* com);
int Network_StopRequestListening(NetworkCom* com);

// Makes the record's library part ready for a new connection.
int Network_InitConnect(Network_Connect& record);
// Takes one waiting player into the record; 1 and `*peer` set when one was
// accepted.
int Network_CheckForNewClients(NetworkCom* com, Network_Connect& record, uint32_t* peer);
// Connects to a host (address with its first number in the most significant
// byte); waits at most a few seconds.
int Network_JoinServer(NetworkCom* com, Network_Connect& record, uint32_t address, uint32_t port);
// The socket's send and receive buffer sizes and how many framed bytes the
// library queues beyond them before a send is refused for now.
void Network_ConnectSettings(Network_Connect& record, int sendBuffer, int receiveBuffer, int queueLimit);
// Sends one whole message of at most 1056 bytes; `*sizeWord` gets the size
// to try again with when the result is neither 1 nor a loss.
int Network_SendMessage(NetworkCom* com, const uint8_t* buffer, size_t size, Network_Connect& record,
                        uint32_t* sizeWord);
// Receives at most one whole message into the buffer; `*size` gets its
// length (for an oversized frame, the length it claimed; see kNetOversized).
int Network_ReceiveMessage(NetworkCom* com, uint8_t* buffer, size_t capacity, Network_Connect& record,
                           uint32_t* size);
void Network_CloseConnect(Network_Connect& record);
// This machine's IPv4 address with its first number in the low byte.
uint32_t Network_GetIPAddress(NetworkCom* com);

// Asks the local network (and this machine) for games on `port` and fills
// the buffer with up to 50 entries of 120 bytes; waits a fraction of a
// second for answers. A game answering twice (over two ways) counts once.
int Network_SearchForLanGames(NetworkCom* com, uint8_t* buffer, size_t size, int32_t* count, uint16_t port);
// Asks one host (address first number in the most significant byte) for
// its games on `port`, as a search asks the local network; the entries go
// to the buffer alone, not to the found games of the last search.
int Network_AskHostForGames(NetworkCom* com, uint32_t address, uint8_t* buffer, size_t size, int32_t* count,
                            uint16_t port);
// The published bytes of found game `index` of the last search.
int Network_GetInfoBlock(NetworkCom* com, int32_t index, const uint8_t** block);

// Reads a host's answer to a search into a found-game entry (the sender's
// address first number in the most significant byte); false for anything
// that is not a whole answer. `token` tells two answers of one host apart
// from two hosts.
bool Network_ReadLanAnswer(std::span<const uint8_t> answer, uint32_t address, uint8_t* entry, uint32_t* token);

} // namespace velmora
