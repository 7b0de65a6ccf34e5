/*
 * Carries the game's messages over non-blocking TCP links and finds games with UDP questions and
 * answers. A NetworkCom holds the host side: the listener, and an answerer thread that sends the
 * published bytes to whoever asks. Network_StartGame sets both up, and the com's mutex guards the
 * published bytes the thread shares with the caller. Links live in Network_Connect records, filled
 * by accepting or joining; sending queues whole frames, and receiving cuts them out of a byte
 * buffer. Callers poll accept, send and receive, where kNetAgain means "try later".
 */
#include "platform/net/Network.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <initializer_list>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace velmora {

namespace {

constexpr char kLanQueryMark[4] = {'V', 'L', 'M', 'Q'};
constexpr char kLanAnswerMark[4] = {'V', 'L', 'M', 'A'};
// How long a search listens for answers, and how often the answerer looks
// for questions and for its end.
constexpr int kSearchWindowMs = 300;
constexpr int kAnswerPollMs = 20;
constexpr int kJoinTimeoutMs = 3000;
// Frames are a 4-byte length and the message.
constexpr size_t kFrameHeader = 4;

uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void WriteLe32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool WouldBlock(int err) { return err == EAGAIN || err == EWOULDBLOCK || err == EINTR; }

// Takes both values in host order, the address with its first dotted part in the top byte. The
// conversion to network order happens here, so callers must not do it themselves.
sockaddr_in Ipv4(uint32_t addressMsbFirst, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(addressMsbFirst);
    return a;
}

} // namespace

// State of one com. The answerer thread reads answerFd, gamePort, token and published: answerFd
// changes only while that thread is not running, and published is replaced under the mutex once it
// is. A descriptor of -1 means closed.
struct NetworkCom {
    std::mutex mutex;
    int listenFd = -1;
    uint16_t gamePort = 0;
    int answerFd = -1;
    std::array<uint8_t, kNetPublishedSize> published{};
    uint32_t token = 0;
    std::thread answerer;
    std::atomic<bool> stopAnswering{false};
    uint32_t nextPeer = 1;
    // The last search's entries.
    const uint8_t* found = nullptr;
    int32_t foundCount = 0;
};

// The library's reach into a link's state.
struct NetLinkAccess {
    static int& Fd(NetLink& l) { return l.m_fd; }
    static std::vector<uint8_t>& Received(NetLink& l) { return l.m_received; }
    static bool& Broken(NetLink& l) { return l.m_broken; }
    static std::vector<uint8_t>& Unsent(NetLink& l) { return l.m_unsent; }
    static size_t& UnsentLimit(NetLink& l) { return l.m_unsentLimit; }
};

NetLink::NetLink(NetLink&& other) noexcept { *this = std::move(other); }

// Takes over the descriptor and both queues. Setting the source's m_fd to -1 keeps two links from
// closing the same descriptor, and the self-check keeps Close from destroying the link being
// moved.
NetLink& NetLink::operator=(NetLink&& other) noexcept {
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
        m_received = std::move(other.m_received);
        m_broken = other.m_broken;
        m_unsent = std::move(other.m_unsent);
        m_unsentLimit = other.m_unsentLimit;
        other.m_received.clear();
        other.m_unsent.clear();
        other.m_broken = false;
    }
    return *this;
}

// Can be called repeatedly. Unsent bytes are dropped and the broken mark is cleared so the link
// can carry a new connection; m_unsentLimit is kept.
void NetLink::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    m_received.clear();
    m_unsent.clear();
    m_broken = false;
}

namespace {

// Hands the socket what it takes of the queued bytes; false when the
// connection is gone.
bool FlushUnsent(NetLink& link) {
    std::vector<uint8_t>& unsent = NetLinkAccess::Unsent(link);
    while (!unsent.empty()) {
        // MSG_NOSIGNAL turns a write to a dead connection into an error return instead of a
        // SIGPIPE, which by default ends the process. If the socket takes 300 of 1000 bytes, those
        // 300 leave the front and the other 700 are tried next.
        ssize_t n = ::send(NetLinkAccess::Fd(link), unsent.data(), unsent.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            unsent.erase(unsent.begin(), unsent.begin() + n);
            continue;
        }
        // A full socket buffer counts as success: the rest waits in the queue for a later call.
        if (n < 0 && WouldBlock(errno)) return true;
        return false;
    }
    return true;
}

void SetNoDelay(int fd) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

// Opens the listener on gamePort. For port 0 the system picks a free one and getsockname writes it
// back to com, so answers announce the real port and a later reopening asks for the same one.
int OpenListener(NetworkCom& com) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a = Ipv4(INADDR_ANY, com.gamePort);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 32) != 0) {
        ::close(fd);
        return -1;
    }
    socklen_t len = sizeof a;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) com.gamePort = ntohs(a.sin_port);
    return fd;
}

// Who was answered lately: an answer is 27 times the size of its question,
// and a question's source can be forged, so each address is answered at most
// kNetAnswersPerSecond times a second. The table is small and fixed: when it
// is full, an address whose second is over makes room, and when none is
// over, the question waits for the next second unanswered.
class AnswerBudget {
public:
    // Each address has a one-second window that starts with its first answer. The scan goes on
    // past a free slot because the address may have its own entry further along, and a second
    // entry would give it a second budget.
    bool Allow(uint32_t address, std::chrono::steady_clock::time_point now) {
        Entry* free = nullptr;
        for (Entry& e : m_entries) {
            const bool over = now - e.since >= std::chrono::seconds(1);
            if (e.count > 0 && e.address == address) {
                if (over) e = {address, now, 0};
                if (e.count >= kNetAnswersPerSecond) return false;
                ++e.count;
                return true;
            }
            if (!free && (e.count == 0 || over)) free = &e;
        }
        if (!free) return false;
        *free = {address, now, 1};
        return true;
    }

private:
    struct Entry {
        uint32_t address = 0;
        std::chrono::steady_clock::time_point since{};
        int count = 0;
    };
    std::array<Entry, 64> m_entries{};
};

// The answerer: a question that reaches the search port gets the published
// bytes back, within the budget of its source, until the game is no longer
// announced.
void AnswerSearches(NetworkCom* com) {
    // Must be larger than the 4-byte question: a longer datagram cut to 4 bytes could pass as
    // valid, while here its length gives it away.
    std::array<uint8_t, 64> question{};
    std::array<uint8_t, kNetLanAnswerSize> answer{};
    AnswerBudget budget;
    while (!com->stopAnswering.load()) {
        pollfd p{com->answerFd, POLLIN, 0};
        if (::poll(&p, 1, kAnswerPollMs) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(com->answerFd, question.data(), question.size(), MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&from), &len);
        if (n != static_cast<ssize_t>(sizeof kLanQueryMark) || std::memcmp(question.data(), kLanQueryMark, 4) != 0)
            continue;
        if (!budget.Allow(ntohl(from.sin_addr.s_addr), std::chrono::steady_clock::now())) continue;
        {
            // Layout: mark in bytes 0-3, token in 4-7, game port in 8-9 low byte first, published
            // bytes from 10. The answer is built under the lock so that an update cannot tear it,
            // and sent after the lock is released.
            std::lock_guard<std::mutex> lock(com->mutex);
            std::memcpy(answer.data(), kLanAnswerMark, 4);
            WriteLe32(answer.data() + 4, com->token);
            answer[8] = static_cast<uint8_t>(com->gamePort);
            answer[9] = static_cast<uint8_t>(com->gamePort >> 8);
            std::memcpy(answer.data() + 10, com->published.data(), kNetPublishedSize);
        }
        ::sendto(com->answerFd, answer.data(), answer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), len);
    }
}

// Joins the thread before closing its descriptor; otherwise it could poll a number the system has
// already given to another socket. The join normally waits no longer than one poll timeout. The
// flag is cleared last so that the next answerer can run. Does nothing harmful when no answerer
// was started.
void StopAnswering(NetworkCom& com) {
    com.stopAnswering.store(true);
    if (com.answerer.joinable()) com.answerer.join();
    if (com.answerFd >= 0) ::close(com.answerFd);
    com.answerFd = -1;
    com.stopAnswering.store(false);
}

} // namespace

int Network_Initialize() { return kNetOk; }
void Network_Shutdown() {}

int Network_InitializeCom(uint8_t, uint8_t, uint8_t, NetworkCom** com) {
    if (!com) return kNetFailed;
    auto* c = new NetworkCom;
    std::random_device seed;
    // The low bit is forced on, so the token is never 0. It stays the same for the life of the
    // com, which lets a searcher recognise one game reached over several routes.
    c->token = seed() | 1u;
    *com = c;
    return kNetOk;
}

void Network_ShutdownCom(NetworkCom* com) {
    if (!com) return;
    // The thread uses com, so it is joined before the delete; destroying a joinable std::thread
    // would also terminate the program.
    StopAnswering(*com);
    if (com->listenFd >= 0) ::close(com->listenFd);
    delete com;
}

int Network_StartGame(NetworkCom* com, const uint8_t* published, size_t size, uint16_t gamePort,
                      uint16_t searchPort) {
    if (!com || !published || size != kNetPublishedSize) return kNetFailed;
    // Starting again replaces the earlier announcement. With the answerer stopped, the port and
    // the published bytes can be written below without the mutex.
    StopAnswering(*com);
    if (com->listenFd >= 0) ::close(com->listenFd);
    com->gamePort = gamePort;
    com->listenFd = OpenListener(*com);
    if (com->listenFd < 0) return kNetFailed;
    std::memcpy(com->published.data(), published, size);
    // Several games on one machine share the search port: every one of them
    // hears a broadcast question.
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int one = 1;
    sockaddr_in a = Ipv4(INADDR_ANY, searchPort);
    if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        // A failure here closes the listener as well, so a failed start leaves neither socket
        // open.
        if (fd >= 0) ::close(fd);
        ::close(com->listenFd);
        com->listenFd = -1;
        return kNetFailed;
    }
    com->answerFd = fd;
    com->answerer = std::thread(AnswerSearches, com);
    return kNetOk;
}

int Network_UpdateInfoBlock(NetworkCom* com, const uint8_t* published, size_t size) {
    if (!com || !published || size != kNetPublishedSize) return kNetFailed;
    std::lock_guard<std::mutex> lock(com->mutex);
    std::memcpy(com->published.data(), published, size);
    return kNetOk;
}

uint16_t Network_GetGamePort(NetworkCom* com) { return com ? com->gamePort : 0; }

// Asks the socket itself, so after a start with search port 0 this gives the port the system
// chose.
uint16_t Network_GetSearchPort(NetworkCom* com) {
    if (!com || com->answerFd < 0) return 0;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(com->answerFd, reinterpret_cast<sockaddr*>(&a), &len) != 0) return 0;
    return ntohs(a.sin_port);
}

// Reopens the listener on the remembered gamePort. While that port is still 0 there is nothing to
// reopen and the call fails; an open listener is left as it is.
int Network_StartRequestListening(NetworkCom* com) {
    if (!com) return kNetFailed;
    if (com->listenFd < 0 && com->gamePort != 0) com->listenFd = OpenListener(*com);
    return com->listenFd >= 0 ? kNetOk : kNetFailed;
}

// Stops new connections only: gamePort is kept for reopening, and accepted links and the answerer
// go on.
int Network_StopRequestListening(NetworkCom* com) {
    if (!com) return kNetFailed;
    if (com->listenFd >= 0) ::close(com->listenFd);
    com->listenFd = -1;
    return kNetOk;
}

int Network_InitConnect(Network_Connect& record) {
    record.link.Close();
    return kNetOk;
}

int Network_CheckForNewClients(NetworkCom* com, Network_Connect& record, uint32_t* peer) {
    if (!com || com->listenFd < 0) return kNetFailed;
    int fd = ::accept4(com->listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return kNetAgain;
    SetNoDelay(fd);
    record.link.Close();
    NetLinkAccess::Fd(record.link) = fd;
    uint32_t id = com->nextPeer++;
    // Ids count up from 1 and skip 0 when the counter wraps: after 0xFFFFFFFF comes 1.
    if (id == 0) id = com->nextPeer++;
    if (peer) *peer = id;
    return kNetOk;
}

int Network_JoinServer(NetworkCom* com, Network_Connect& record, uint32_t address, uint32_t port) {
    if (!com || port == 0 || port > 0xFFFF) return kNetFailed;
    record.link.Close();
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNetFailed;
    sockaddr_in a = Ipv4(address, static_cast<uint16_t>(port));
    int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    // The connect is non-blocking, so the caller waits in poll, for at most kJoinTimeoutMs. A
    // writable socket only says that the attempt has ended; SO_ERROR tells whether it succeeded,
    // so err must be 0 too.
    if (rc != 0 && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int err = 0;
        socklen_t len = sizeof err;
        if (::poll(&p, 1, kJoinTimeoutMs) == 1 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0)
            rc = 0;
    }
    if (rc != 0) {
        ::close(fd);
        return kNetFailed;
    }
    SetNoDelay(fd);
    NetLinkAccess::Fd(record.link) = fd;
    record.peer = 1;
    return kNetOk;
}

void Network_ConnectSettings(Network_Connect& record, int sendBuffer, int receiveBuffer, int queueLimit) {
    int fd = NetLinkAccess::Fd(record.link);
    if (fd >= 0) {
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    }
    // Zero or a negative limit keeps the present one. The limit belongs to the link, so it can be
    // set before connecting, unlike the socket buffers.
    if (queueLimit > 0) NetLinkAccess::UnsentLimit(record.link) = static_cast<size_t>(queueLimit);
}

// kNetOk means the frame was accepted into the queue, not that the peer has it; bytes the socket
// refuses go out with later calls. A 5-byte message becomes 9 bytes starting 05 00 00 00, and an
// empty one is just the 4-byte header.
int Network_SendMessage(NetworkCom*, const uint8_t* buffer, size_t size, Network_Connect& record,
                        uint32_t* sizeWord) {
    NetLink& link = record.link;
    if (sizeWord) *sizeWord = static_cast<uint32_t>(size);
    if (!link.Open()) return kNetClosed;
    if (!buffer || size > kNetMaxMessage) return kNetFailed;
    // Flushing first makes room before the limit is tested. An empty queue takes a message even
    // above the limit; otherwise a small limit could hold it back forever.
    if (!FlushUnsent(link)) return kNetLost;
    std::vector<uint8_t>& unsent = NetLinkAccess::Unsent(link);
    // A message goes whole into the queue or not at all, so frames never
    // interleave; a full queue asks the caller to try again.
    if (!unsent.empty() && unsent.size() + kFrameHeader + size > NetLinkAccess::UnsentLimit(link)) return kNetAgain;
    size_t at = unsent.size();
    unsent.resize(at + kFrameHeader + size);
    WriteLe32(unsent.data() + at, static_cast<uint32_t>(size));
    if (size) std::memcpy(unsent.data() + at + kFrameHeader, buffer, size);
    if (!FlushUnsent(link)) return kNetLost;
    return kNetOk;
}

// Returns at most one message and reads at most 4096 bytes from the socket per call. A larger
// message therefore takes several calls that answer kNetAgain, while further small ones wait in
// the buffer for the next calls.
int Network_ReceiveMessage(NetworkCom*, uint8_t* buffer, size_t capacity, Network_Connect& record,
                           uint32_t* size) {
    NetLink& link = record.link;
    if (size) *size = 0;
    if (!link.Open()) return kNetLost;
    // Queued output is pushed from here too, so a caller that only receives still drains what it
    // sent earlier.
    if (!FlushUnsent(link)) return kNetLost;
    std::vector<uint8_t>& got = NetLinkAccess::Received(link);
    if (NetLinkAccess::Broken(link)) return kNetLost;
    bool closed = false;
    // Read only while less than two frames wait, so a flood costs the
    // receiver no memory.
    if (got.size() < 2 * (kFrameHeader + kNetMaxMessage)) {
        std::array<uint8_t, 4096> chunk{};
        ssize_t n = ::recv(NetLinkAccess::Fd(link), chunk.data(), chunk.size(), MSG_DONTWAIT);
        if (n > 0)
            got.insert(got.end(), chunk.begin(), chunk.begin() + n);
        else if (n == 0 || !WouldBlock(errno))
            closed = true;
    }
    if (got.size() >= kFrameHeader) {
        uint32_t length = ReadLe32(got.data());
        // Decided from the 4 header bytes alone, before the message has arrived. The caller's
        // capacity counts too: a 200-byte message for a 100-byte buffer breaks the link.
        if (length > kNetMaxMessage || length > capacity) {
            // Skipping the claimed bytes would keep the link open while
            // whatever the peer sends next vanishes unread: the link is
            // broken instead, and the caller closes it.
            got.clear();
            NetLinkAccess::Broken(link) = true;
            if (size) *size = length;
            return kNetOversized;
        }
        if (got.size() >= kFrameHeader + length) {
            if (length) std::memcpy(buffer, got.data() + kFrameHeader, length);
            got.erase(got.begin(), got.begin() + static_cast<ptrdiff_t>(kFrameHeader + length));
            if (size) *size = length;
            return kNetOk;
        }
    }
    // A close is reported only when no complete frame is left, so buffered messages are delivered
    // before it. A partial frame is lost with the connection.
    return closed ? kNetLost : kNetAgain;
}

// Ends the sending direction only: the descriptor stays open for reading, and the peer sees the
// end of the stream after the bytes already handed to the socket.
void Network_FinishSending(Network_Connect& record) {
    const int fd = NetLinkAccess::Fd(record.link);
    if (fd < 0) return;
    FlushUnsent(record.link);
    ::shutdown(fd, SHUT_WR);
}

void Network_CloseConnect(Network_Connect& record) {
    // What the peer sent and nobody read would make the close a reset, and
    // a reset can throw away what the peer has not read yet: the last words
    // (a refusal) must reach him, so the unread bytes are taken first.
    int fd = NetLinkAccess::Fd(record.link);
    if (fd >= 0) {
        FlushUnsent(record.link);
        ::shutdown(fd, SHUT_WR);
        std::array<uint8_t, 4096> sink{};
        // Takes at most 64 times 4096 bytes, 262144 in all, and stops at the first read that
        // brings nothing, so a peer that keeps sending cannot hold up the close.
        for (int i = 0; i < 64 && ::recv(fd, sink.data(), sink.size(), MSG_DONTWAIT) > 0; ++i) {
        }
    }
    record.link.Close();
}

uint32_t Network_GetIPAddress(NetworkCom*) {
    uint32_t found = INADDR_LOOPBACK;
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || (i->ifa_flags & IFF_LOOPBACK) ||
                !(i->ifa_flags & IFF_UP))
                continue;
            found = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            break;
        }
        ::freeifaddrs(list);
    }
    // Reverses the bytes so that the first dotted part lands in the lowest one: 0x01020304 becomes
    // 0x04030201. This is the opposite of the order Ipv4 expects.
    return (found >> 24) | ((found >> 8) & 0xFF00) | ((found << 8) & 0xFF0000) | (found << 24);
}

// Checks an answer and turns it into a list entry: token in bytes 0-3, port in 10-11, the sender's
// address in 12-15 low byte first, and the published bytes after the header. entry needs room for
// kNetEntryHeader + kNetPublishedSize bytes and is untouched when the result is false.
bool Network_ReadLanAnswer(std::span<const uint8_t> answer, uint32_t address, uint8_t* entry, uint32_t* token) {
    if (answer.size() != kNetLanAnswerSize || std::memcmp(answer.data(), kLanAnswerMark, 4) != 0) return false;
    const uint16_t port = static_cast<uint16_t>(answer[8] | answer[9] << 8);
    if (port == 0) return false;
    std::memset(entry, 0, kNetEntryHeader);
    std::memcpy(entry, answer.data() + 4, 4);
    entry[10] = answer[8];
    entry[11] = answer[9];
    WriteLe32(entry + 12, address);
    std::memcpy(entry + kNetEntryHeader, answer.data() + 10, kNetPublishedSize);
    if (token) *token = ReadLe32(answer.data() + 4);
    return true;
}

namespace {

// Asks the addresses for games on `port` and fills the buffer with the
// entries of the answers that arrive within the search's window; a game
// answering twice (over two ways) counts once.
int AskForGames(std::initializer_list<uint32_t> addresses, uint8_t* buffer, size_t size, int32_t* count,
                uint16_t port) {
    *count = 0;
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return kNetFailed;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    bool asked = false;
    for (uint32_t to : addresses) {
        sockaddr_in a = Ipv4(to, port);
        // The |= still sends to the remaining addresses after a success, and one success is enough
        // to go on listening.
        asked |= ::sendto(fd, kLanQueryMark, sizeof kLanQueryMark, 0, reinterpret_cast<sockaddr*>(&a), sizeof a) ==
                 static_cast<ssize_t>(sizeof kLanQueryMark);
    }
    if (!asked) {
        ::close(fd);
        return kNetFailed;
    }
    const size_t room = std::min(size / kNetEntrySize, kNetMaxFoundGames);
    std::vector<uint32_t> tokens;
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSearchWindowMs);
    // The spare 16 bytes expose longer datagrams: cut to the exact size, they would pass the
    // length check in Network_ReadLanAnswer.
    std::array<uint8_t, kNetLanAnswerSize + 16> answer{};
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n = ::recvfrom(fd, answer.data(), answer.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &len);
        // A full list does not end the search early: further answers are read and dropped until
        // the window closes.
        if (n <= 0 || static_cast<size_t>(*count) >= room) continue;
        uint8_t* entry = buffer + static_cast<size_t>(*count) * kNetEntrySize;
        uint32_t token = 0;
        if (!Network_ReadLanAnswer({answer.data(), static_cast<size_t>(n)}, ntohl(from.sin_addr.s_addr), entry,
                                   &token))
            continue;
        // The entry is already written, but count does not move, so the next accepted answer
        // overwrites it. The buffer may therefore hold leftovers beyond count.
        if (std::find(tokens.begin(), tokens.end(), token) != tokens.end()) continue;
        tokens.push_back(token);
        ++*count;
    }
    ::close(fd);
    return kNetOk;
}

} // namespace

int Network_SearchForLanGames(NetworkCom* com, uint8_t* buffer, size_t size, int32_t* count, uint16_t port) {
    if (!com || !buffer || !count) return kNetFailed;
    // Keeps the pointer, not a copy, so the buffer must stay alive for as long as
    // Network_GetInfoBlock is used.
    com->found = buffer;
    com->foundCount = 0;
    // The local network, and this machine (where a second game may run).
    const int result = AskForGames({uint32_t(INADDR_BROADCAST), uint32_t(0x7FFFFFFF)}, buffer, size, count, port);
    com->foundCount = *count;
    return result;
}

int Network_AskHostForGames(NetworkCom* com, uint32_t address, uint8_t* buffer, size_t size, int32_t* count,
                            uint16_t port) {
    if (!com || !buffer || !count) return kNetFailed;
    // Leaves found and foundCount alone, so Network_GetInfoBlock goes on serving the last LAN
    // search.
    return AskForGames({address}, buffer, size, count, port);
}

// The block points into the search buffer, just past the entry's header, so it is valid only while
// that buffer lives and changes when the buffer is refilled.
int Network_GetInfoBlock(NetworkCom* com, int32_t index, const uint8_t** block) {
    if (!com || !block || !com->found || index < 0 || index >= com->foundCount) return kNetFailed;
    *block = com->found + static_cast<size_t>(index) * kNetEntrySize + kNetEntryHeader;
    return kNetOk;
}

} // namespace velmora
