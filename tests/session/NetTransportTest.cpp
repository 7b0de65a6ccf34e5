// A network game over real sockets on 127.0.0.1: a host and its clients as
// sessions of one process, and bare peers made of the network library alone
// (what any program on the network could send). Every port is a free one, so
// these tests run beside each other.

#include "session/NetTransport.h"

#include "common/ByteStream.h"
#include "common/Cp1252.h"
#include "kit/HostedGame.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "platform/net/Network.h"
#include "rules/ChurchCommands.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

using test::Client;
using test::FreeSearchPort;
using test::Host;
using test::kLoopback;
using test::PollUntil;

// A peer made of the network library alone.
class RawPeer {
public:
    RawPeer() { Network_InitializeCom(1, 1, 1, &m_com); }
    ~RawPeer() {
        Network_CloseConnect(link);
        Network_ShutdownCom(m_com);
    }
    bool Join(uint16_t port) { return Network_JoinServer(m_com, link, kLoopback, port) == kNetOk; }
    int Send(std::span<const uint8_t> bytes) {
        uint32_t size = 0;
        return Network_SendMessage(m_com, bytes.data(), bytes.size(), link, &size);
    }
    int SendBlock(const CCommandBlock& block) {
        ByteWriter w;
        block.WritePacket(w);
        return Send(w.Data());
    }
    // A client's login and, after it, its commands.
    int Login(std::string_view password = {}) {
        CCommandBlock b;
        CNetTransport::AppendLogin(b, password, 0);
        return SendBlock(b);
    }
    // The next whole message, waited for a bounded time.
    std::optional<std::vector<uint8_t>> Next() {
        std::vector<uint8_t> buffer(kNetMaxMessage);
        std::optional<std::vector<uint8_t>> got;
        PollUntil([&] {
            uint32_t size = 0;
            int r = Network_ReceiveMessage(m_com, buffer.data(), buffer.size(), link, &size);
            if (r == kNetOk) got = std::vector<uint8_t>(buffer.begin(), buffer.begin() + size);
            return r == kNetOk || r == kNetLost;
        });
        return got;
    }
    // The next packet that carries commands, read as a client reads it.
    std::optional<CCommandBlock> NextCommands() {
        for (;;) {
            auto bytes = Next();
            if (!bytes) return std::nullopt;
            CCommandBlock b;
            if (!b.ReadHostPacket(*bytes)) return std::nullopt;
            if (!b.Empty()) return b;
        }
    }

    Network_Connect link;

private:
    NetworkCom* m_com = nullptr;
};

uint16_t Slot(const std::vector<uint8_t>& packet) { return static_cast<uint16_t>(packet[12] | packet[13] << 8); }
uint16_t Count(const std::vector<uint8_t>& packet) { return static_cast<uint16_t>(packet[14] | packet[15] << 8); }

// Records what each machine executed of one command id.
struct Executed {
    const CGameState* state;
    CGameCommand cmd;
};
std::vector<Executed> g_executed;
std::mutex g_executedMutex;
void RecordExecuted(CGameState& state, const CGameCommand& cmd) {
    std::lock_guard<std::mutex> lock(g_executedMutex);
    g_executed.push_back({&state, cmd});
}
std::vector<int32_t> ExecutedOn(const CGameSession& s) {
    std::lock_guard<std::mutex> lock(g_executedMutex);
    std::vector<int32_t> out;
    for (const Executed& e : g_executed)
        if (e.state == &s.State()) out.push_back(e.cmd.a1);
    return out;
}

class RecordingCommand {
public:
    explicit RecordingCommand(int32_t id) : m_previous(GameCommandTable().Replace({id, CommandOrigin::Player, nullptr, RecordExecuted})) {
        std::lock_guard<std::mutex> lock(g_executedMutex);
        g_executed.clear();
    }
    ~RecordingCommand() { GameCommandTable().Replace(m_previous); }

private:
    CommandEntry m_previous;
};

bool HasRefusal(CNetTransport& t, std::string_view text) {
    for (const std::string& r : t.Refusals())
        if (r.find(text) != std::string::npos) return true;
    return false;
}

} // namespace

// --- The network library ---

TEST(NetworkLibrary, MessagesArriveWholeInOrderAndAnOversizedOneIsNotSent) {
    // A message longer than any may be is refused by its sender; the sound
    // ones arrive whole and in order.
    NetworkCom* com = nullptr;
    ASSERT_EQ(Network_InitializeCom(1, 1, 1, &com), kNetOk);
    ASSERT_EQ(Network_StartGame(com, std::vector<uint8_t>(100).data(), 100, 0, FreeSearchPort()), kNetOk);
    RawPeer sender;
    ASSERT_TRUE(sender.Join(Network_GetGamePort(com)));
    Network_Connect accepted;
    ASSERT_TRUE(PollUntil([&] { return Network_CheckForNewClients(com, accepted, &accepted.peer) == kNetOk; }));
    std::vector<uint8_t> big(kNetMaxMessage + 1, 7);
    EXPECT_EQ(sender.Send(big), kNetFailed) << "the library refuses to send what no receiver takes";
    for (uint8_t i = 0; i < 20; ++i) ASSERT_EQ(sender.Send(std::vector<uint8_t>(16 + i * 20u, i)), kNetOk);
    std::vector<uint8_t> buffer(kNetMaxMessage);
    for (uint8_t i = 0; i < 20; ++i) {
        uint32_t size = 0;
        ASSERT_TRUE(PollUntil([&] { return Network_ReceiveMessage(com, buffer.data(), buffer.size(), accepted, &size) == kNetOk; }));
        ASSERT_EQ(size, 16u + i * 20u);
        EXPECT_EQ(buffer[size - 1], i);
    }
    Network_CloseConnect(accepted);
    Network_ShutdownCom(com);
}

TEST(NetworkLibrary, JoiningWhereNobodyListensFails) {
    NetworkCom* com = nullptr;
    ASSERT_EQ(Network_InitializeCom(1, 1, 1, &com), kNetOk);
    ASSERT_EQ(Network_StartGame(com, std::vector<uint8_t>(100).data(), 100, 0, FreeSearchPort()), kNetOk);
    const uint16_t port = Network_GetGamePort(com);
    Network_ShutdownCom(com);
    Network_Connect c;
    ASSERT_EQ(Network_InitializeCom(1, 1, 1, &com), kNetOk);
    EXPECT_NE(Network_JoinServer(com, c, kLoopback, port), kNetOk);
    uint32_t size = 0;
    EXPECT_EQ(Network_SendMessage(com, nullptr, 0, c, &size), kNetClosed);
    Network_ShutdownCom(com);
}

// --- The login judge and the host's filter ---

TEST(NetTransportLogin, OneTable) {
    auto packetOf = [](std::string_view password, int32_t version = CHostInfo::kVersion) {
        CCommandBlock b;
        CNetTransport::AppendLogin(b, password, 1);
        b[b.Count() - 1].a1 = version;
        return b;
    };
    struct Case {
        const char* name;
        std::string hostPassword;
        std::string clientPassword;
        int32_t version;
        size_t pieces;
        bool accepted;
        int32_t reason;
    } cases[] = {
        {"three characters, one piece", "abc", "abc", 133, 1, true, 0},
        {"fourteen characters, two pieces", "abcdefghijklmn", "abcdefghijklmn", 133, 2, true, 0},
        {"no password takes any pieces", "", "whatever", 133, 1, true, 0},
        {"no password, another version", "", "", 195, 1, false, CNetTransport::kRefusedVersion},
        {"a wrong password", "abc", "abd", 133, 1, false, CNetTransport::kRefusedPassword},
        {"the host's password is longer", "abcdefghijklmnop", "abcdefghijklmn", 133, 2, false,
         CNetTransport::kRefusedPassword},
        {"a shorter host password", "abc", "abcd", 133, 1, false, CNetTransport::kRefusedPassword},
        {"right password, another version", "abc", "abc", 132, 1, false, CNetTransport::kRefusedVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CCommandBlock packet = packetOf(c.clientPassword, c.version);
        EXPECT_EQ(packet.Count(), c.pieces + 1);
        const auto verdict = CNetTransport::JudgeLogin(packet, c.hostPassword);
        EXPECT_EQ(verdict.accepted, c.accepted);
        if (!c.accepted) {
            EXPECT_EQ(verdict.reason, c.reason);
        }
    }
    // The last piece always ends in a zero: p reaches (L / 14 + 1) x 14.
    const CCommandBlock two = packetOf("abcdefghijklmn");
    EXPECT_EQ(two[1].a1, 14);
    EXPECT_EQ(two[1].ArgBytes()[2], 0);
}

TEST(NetTransportFilter, ClientCommandsAreCheckedAgainstTheirTrueSender) {
    struct Case {
        CGameCommand cmd;
        bool kept;
    } cases[] = {
        {CGameCommand(kTakeBath, 3), true},
        {CGameCommand(kAdvanceTimeMsg, 0, 100), false},
        {CGameCommand(kGameReady), false},
        {CGameCommand(kJoinRefused, 2, 1), false},
        {CGameCommand(kPlayerDisconnected, 2), false},
        {CGameCommand(kNewGameStart), false},
        {CGameCommand(kPlayerLeft, 2, 0xFFFF, 0), false},
        {CGameCommand(kPlayerLeft, 1, 0xFFFF, 0), true},
        {CGameCommand(kTransferAck, 4), false},
        {CGameCommand(kTransferAck, 1), true},
        {CGameCommand(kRequestPlayerList, 0), false},
        {CGameCommand(kChatLine, CGameCommand::Pack8(2, 0, 0, 0)), false},
        {CGameCommand(kChatLine, CGameCommand::Pack8(1, 0, 0, 0)), true},
        {CGameCommand(kSetLobbySlotInfo, CGameCommand::Pack8(3, 0, 0, 0)), false},
        {CGameCommand(kAddChatLine, CGameCommand::Pack8(5, 0, 0, 0)), false},
        {CGameCommand(kResetLobbySlot, 2), false},
        {CGameCommand(kChooseSlotMerchant, 7, 1), false},
        {CGameCommand(kChooseSlotMerchant, 1, 1), true},
        {CGameCommand(300), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd.id);
        CCommandBlock packet;
        packet.Append(c.cmd);
        std::vector<std::string> dropped;
        CNetTransport::FilterClientCommands(packet, 1, &dropped);
        EXPECT_EQ(packet.Count(), c.kept ? 1 : 0);
        if (!c.kept) {
            ASSERT_EQ(dropped.size(), 1u);
            EXPECT_EQ(dropped[0].rfind("slot 1:", 0), 0u) << dropped[0];
        } else {
            EXPECT_EQ(packet[0].sender, 1);
        }
    }
    // Login pieces never travel on, in any state of the slot.
    CCommandBlock login;
    CNetTransport::AppendLogin(login, "secreto", 1);
    CNetTransport::FilterClientCommands(login, 1, nullptr);
    ASSERT_EQ(login.Count(), 2);
    EXPECT_EQ(login[0].id, kLobbyKeepAlive);
    EXPECT_EQ(login[0].a1, 0);
}

// --- Real sockets ---

TEST(NetTransport, HostAndTwoClientsKeepLockstepForThirtyDays) {
    // Each machine makes the small game as a host, and its towns' planning
    // queues commands; a joining client takes the host's game as it stands,
    // so none of them belongs to the network game.
    auto makeGame = [](CGameSession& s) {
        test::MakeSmallGame(s);
        s.MutableState().outbox.clear();
    };
    auto host = std::make_unique<CGameSession>();
    makeGame(*host);
    host->Network().gamePort = 0;
    host->Network().searchPort = FreeSearchPort();
    ASSERT_EQ(host->HostGame(3, true, "Tres", false), 1);
    std::unique_ptr<CGameSession> clients[2];
    for (auto& c : clients) {
        c = std::make_unique<CGameSession>();
        makeGame(*c);
        c->Network().searchPort = FreeSearchPort();
        ASSERT_EQ(c->StartClient(), 1);
        ASSERT_EQ(c->JoinGame(kLoopback, host->Network().GamePort()), 0);
    }
    EXPECT_EQ(clients[0]->ownSlot, 1);
    EXPECT_EQ(clients[1]->ownSlot, 2);
    CGameSession* all[3] = {host.get(), clients[0].get(), clients[1].get()};
    for (CGameSession* s : all) {
        s->MutableState().slotMerchant[1] = 1;
        s->MutableState().slotMerchant[2] = 2;
    }
    const int32_t cashBefore = host->State().world.GetMerchant(1)->cash;
    uint32_t clock = 0;
    auto pump = [&] {
        clock += 10;
        for (CGameSession* s : all) s->ProcessCommands(clock);
    };
    for (int day = 0; day < 30; ++day) {
        SCOPED_TRACE(day);
        // Every slot gives to a town's fund; then the host lets a day pass.
        for (int i = 0; i < 2; ++i) clients[i]->QueueCommand(cmd::FundProject{i + 1, day % 5, 100 + day});
        host->QueueCommand(cmd::FundProject{0, (day + 1) % 5, 50});
        // The clients' gifts are in the stream before the day's end.
        ASSERT_TRUE(PollUntil([&] { return clients[0]->OutgoingCount() == 0 && clients[1]->OutgoingCount() == 0; }, pump));
        const uint32_t now = host->State().world.tick;
        host->QueueCommand(CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now),
                                        static_cast<int32_t>(now + kTicksPerDay), 0, 0));
        ASSERT_TRUE(PollUntil(
            [&] {
                for (CGameSession* s : all)
                    if (s->State().world.tick != now + kTicksPerDay) return false;
                return true;
            },
            pump));
        // What the host's towns planned during the day runs on the host as
        // it sends it, and on the clients a pass later.
        PollUntil(
            [&] {
                const uint64_t h = test::SharedGameHash(host->State());
                return host->OutgoingCount() == 0 && test::SharedGameHash(clients[0]->State()) == h &&
                       test::SharedGameHash(clients[1]->State()) == h;
            },
            pump);
        const uint64_t hash = test::SharedGameHash(host->State());
        EXPECT_EQ(test::SharedGameHash(clients[0]->State()), hash);
        ASSERT_EQ(test::SharedGameHash(clients[1]->State()), hash);
    }
    EXPECT_LT(clients[0]->State().world.GetMerchant(1)->cash, cashBefore) << "the clients' commands ran";
    EXPECT_EQ(host->Network().CountActiveConnections(), 2u);
}

TEST(NetTransport, TheStreamKeepsItsOrderInBroadcastsOfAtMost52) {
    RecordingCommand record(kTakeBath);
    auto host = Host();
    RawPeer peer;
    ASSERT_TRUE(peer.Join(host->Network().GamePort()));
    ASSERT_EQ(peer.Login(), kNetOk);
    ASSERT_TRUE(PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotActive; }));
    // A lone host delivers its own commands; 120 queued in one frame wait
    // for room whenever 52 are queued.
    for (int i = 0; i < 120; ++i) host->QueueCommand(CGameCommand(kTakeBath, i));
    std::vector<int32_t> seen;
    while (seen.size() < 120) {
        auto packet = peer.Next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(Slot(*packet), 1) << "every packet names the client's slot";
        EXPECT_LE(Count(*packet), 52);
        CCommandBlock b;
        ASSERT_TRUE(b.ReadHostPacket(*packet));
        for (const CGameCommand& c : b.Commands())
            if (c.id == kTakeBath) seen.push_back(c.a1);
    }
    for (int i = 0; i < 120; ++i) ASSERT_EQ(seen[i], i);
    ASSERT_TRUE(PollUntil([&] { return ExecutedOn(*host).size() == 120; }, [&] { host->ProcessCommands(0); }));
    EXPECT_EQ(ExecutedOn(*host), seen);

    // While the game executes its batch, what arrives waits in the receive
    // ring in its place.
    {
        std::lock_guard<std::mutex> busy(host->batchMutex);
        for (int i = 120; i < 130; ++i) host->QueueCommand(CGameCommand(kTakeBath, i));
        auto packet = peer.NextCommands();
        ASSERT_TRUE(packet);
        for (int i = 130; i < 140; ++i) host->QueueCommand(CGameCommand(kTakeBath, i));
        int got = packet->Count();
        while (got < 20) {
            auto more = peer.NextCommands();
            ASSERT_TRUE(more);
            got += more->Count();
        }
    }
    ASSERT_TRUE(PollUntil([&] { return ExecutedOn(*host).size() == 140; }, [&] { host->ProcessCommands(0); }));
    const auto executed = ExecutedOn(*host);
    for (int i = 0; i < 140; ++i) ASSERT_EQ(executed[i], i);

    // With nothing to send, a keep-alive with the client's slot at least
    // every 1000 ms of game clock.
    uint32_t clock = 0;
    for (int round = 0; round < 3; ++round) {
        clock += 1001;
        host->ProcessCommands(clock);
        auto packet = peer.Next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->size(), 16u);
        EXPECT_EQ(Slot(*packet), 1);
    }
}

TEST(NetTransport, RefusedLoginsAndTheSlotsThatReopen) {
    auto host = Host(3, "abc");
    const uint16_t port = host->Network().GamePort();
    // From its first answer to a search on, the game counts its slots and
    // its own player: not the most any game has.
    {
        const auto block = host->Network().PublishedBlock();
        EXPECT_EQ(block[76] | block[77] << 8, 3) << "slots";
        EXPECT_EQ(block[78] | block[79] << 8, 1) << "players";
    }
    auto pump = [&] { host->ProcessCommands(0); };
    // A wrong password: the refused client sees why and leaves; the slot
    // opens again.
    auto wrong = Client();
    ASSERT_EQ(wrong->JoinGame(kLoopback, port, "abd"), 0);
    ASSERT_TRUE(PollUntil([&] { return !wrong->IsNetwork(); },
                          [&] {
                              pump();
                              wrong->ProcessCommands(0);
                          }));
    EXPECT_EQ(wrong->Network().LastJoinRefusal(), "¡Contraseña incorrecta!"_cp);
    EXPECT_TRUE(HasRefusal(host->Network(), "slot 1: login refused (reason 2)"));
    ASSERT_TRUE(PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotOpen; }, pump));

    // The right one: accepted; the info block counts the player.
    auto right = Client();
    ASSERT_EQ(right->JoinGame(kLoopback, port, "abc"), 0);
    EXPECT_EQ(right->ownSlot, 1);
    EXPECT_EQ(right->JoinGame(kLoopback, port, "abc"), 3) << "no second join while connected";
    auto block = host->Network().PublishedBlock();
    EXPECT_EQ(block[78] | block[79] << 8, 2) << "players";
    EXPECT_EQ(block[76] | block[77] << 8, 3) << "slots";

    // Dropping the slot lowers both counts.
    host->Network().DropSlot(1);
    block = host->Network().PublishedBlock();
    EXPECT_EQ(block[78] | block[79] << 8, 1);
    EXPECT_EQ(block[76] | block[77] << 8, 2);
    ASSERT_TRUE(PollUntil([&] { return !right->IsNetwork(); }, [&] { right->ProcessCommands(0); }))
        << "a client whose connection is lost leaves network mode";
    EXPECT_EQ(right->ownSlot, -1);

    // After the game starts nobody joins.
    host->Network().ReserveSlot(1);
    CGameCommand ready(kGameReady);
    host->HandleMessage(ready, 0);
    auto late = Client();
    EXPECT_EQ(late->JoinGame(kLoopback, port, "abc"), 4);
}

TEST(NetTransport, APlayerTooManyHearsTheFiftySixByteRefusal) {
    auto host = Host(8);
    const uint16_t port = host->Network().GamePort();
    std::vector<std::unique_ptr<RawPeer>> players;
    for (uint32_t s = 1; s <= 7; ++s) {
        players.push_back(std::make_unique<RawPeer>());
        ASSERT_TRUE(players.back()->Join(port));
        ASSERT_EQ(players.back()->Login(), kNetOk);
        ASSERT_TRUE(PollUntil([&] { return host->Network().SlotState(s) == CNetTransport::kSlotActive; }));
    }
    auto block = host->Network().PublishedBlock();
    EXPECT_EQ(block[78] | block[79] << 8, 8);
    RawPeer extra;
    ASSERT_TRUE(extra.Join(port));
    ASSERT_EQ(extra.Login(), kNetOk);
    auto refusal = extra.Next();
    ASSERT_TRUE(refusal);
    ASSERT_EQ(refusal->size(), 56u);
    CCommandBlock b;
    ASSERT_TRUE(b.ReadHostPacket(*refusal));
    EXPECT_EQ(b.m_slot, 1);
    EXPECT_EQ(b.m_word2, 1u);
    EXPECT_EQ(b[0], CGameCommand(kJoinRefused, 1, CNetTransport::kRefusedFull));
    EXPECT_EQ(b[1], CGameCommand(kPlayerLeft, 1, 0xFFFF, 0));
    EXPECT_TRUE(PollUntil([&] { return host->Network().SlotState(0) == CNetTransport::kSlotOpen; }));

    // A busy machine's login comes after the host stopped waiting for it.
    // The host still reads what he sends until he goes: a link closed on
    // his words would be reset, and his next packet would fail, so that
    // his program reports a lost connection instead of the refusal.
    RawPeer slow;
    ASSERT_TRUE(slow.Join(port));
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    ASSERT_EQ(slow.Login(), kNetOk);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(slow.Login(), kNetOk) << "the link was reset";
    const auto late = slow.Next();
    ASSERT_TRUE(late) << "the refusal was lost";
    EXPECT_EQ(late->size(), 56u);
}

// A client sends what no client may; the host drops it with a message naming
// the slot, and the game does not change.
TEST(NetTransport, DamagedAndForgedPacketsAreDroppedNamingTheSlot) {
    auto host = std::make_unique<CGameSession>();
    test::MakeSmallGame(*host);
    // What the towns planned while the game was made is not the network
    // game's: the lobby commands that the login brings would send it.
    host->MutableState().outbox.clear();
    host->Network().gamePort = 0;
    host->Network().searchPort = FreeSearchPort();
    ASSERT_EQ(host->HostGame(3, true, "Prueba", false), 1);
    RawPeer peer;
    ASSERT_TRUE(peer.Join(host->Network().GamePort()));
    ASSERT_EQ(peer.Login(), kNetOk);
    ASSERT_TRUE(PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotActive; }));
    auto packetWith = [](uint16_t count, size_t size) {
        std::vector<uint8_t> p(size, 0);
        p[12] = 0xFF;
        p[13] = 0xFF;
        p[14] = static_cast<uint8_t>(count);
        p[15] = static_cast<uint8_t>(count >> 8);
        return p;
    };
    auto forged = [](CGameCommand cmd) {
        CCommandBlock b;
        b.Append(cmd);
        ByteWriter w;
        b.WritePacket(w);
        return w.Take();
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"more than 52 commands", packetWith(53, 1056), "slot 1: packet dropped"},
        {"size not 16 + 20 x count", packetWith(2, 16 + 20), "slot 1: packet dropped"},
        {"a transfer kind", packetWith(0xFFFE, 1056), "slot 1: packet dropped"},
        {"the time of the game", forged(CGameCommand(kAdvanceTimeMsg, 0, 5000, 0, 0)), "slot 1: command 196"},
        {"another slot's leave", forged(CGameCommand(kPlayerLeft, 2, 0xFFFF, 0)), "slot 1: command 199"},
        {"a world-building command", forged(CGameCommand(kNewGameStart)), "slot 1: command 183"},
    };
    const uint64_t before = test::SharedGameHash(host->State());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(peer.Send(c.bytes), kNetOk);
        ASSERT_TRUE(PollUntil([&] { return HasRefusal(host->Network(), c.message); }, [&] { host->ProcessCommands(0); }));
    }
    // A frame longer than any message, from a plain socket on slot 2.
    {
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(host->Network().GamePort());
        a.sin_addr.s_addr = htonl(kLoopback);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        std::vector<uint8_t> frame(4 + 2000, 0);
        frame[0] = 2000 & 0xFF;
        frame[1] = 2000 >> 8;
        ASSERT_EQ(::send(fd, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
        // Nothing after it can be read: the connection is closed and the
        // slot, which never held a player, is open again.
        ASSERT_TRUE(PollUntil([&] {
            return HasRefusal(host->Network(), "slot 2: a message of 2000 bytes, more than any message may have; the "
                                               "connection is closed");
        }));
        EXPECT_EQ(host->Network().SlotState(2), CNetTransport::kSlotOpen);
        ::close(fd);
    }
    for (int i = 0; i < 5; ++i) host->ProcessCommands(0);
    EXPECT_EQ(test::SharedGameHash(host->State()), before);
    EXPECT_EQ(host->Network().SlotState(1), CNetTransport::kSlotActive) << "the sender stays in the game";
}

TEST(NetTransport, FiveFailedSendsCloseTheSlotWithItsNotices) {
    RecordingCommand record(kSetLobbySlots);
    auto host = Host(2);
    RawPeer peer;
    ASSERT_TRUE(peer.Join(host->Network().GamePort()));
    // A player who stops reading: his small buffer fills, then the host's.
    Network_ConnectSettings(peer.link, 4096, 4096, 4096);
    ASSERT_EQ(peer.Login(), kNetOk);
    ASSERT_TRUE(PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotActive; }));
    ASSERT_TRUE(PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotOpen; },
                          [&] {
                              for (int i = 0; i < 52; ++i) host->QueueCommand(CGameCommand(kTakeBath, i));
                              host->ProcessCommands(0);
                          }));
    EXPECT_TRUE(HasRefusal(host->Network(), "slot 1: sending failed"));
    // The player's login asked every machine for its lobby entry (the
    // host's mask with the slot); the notices follow: first without the
    // slot, then with it.
    auto closedThenOpen = [&] {
        const auto masks = ExecutedOn(*host);
        for (size_t i = 0; i + 1 < masks.size(); ++i)
            if ((masks[i] & 2) == 0 && (masks[i + 1] & 2) == 2) return true;
        return false;
    };
    ASSERT_TRUE(PollUntil(closedThenOpen, [&] { host->ProcessCommands(0); }));
}

TEST(NetTransport, JoinErrorsAndTheLanSearchFindsTwoHostsOnOneMachine) {
    const uint16_t searchPort = FreeSearchPort();
    std::unique_ptr<CGameSession> hosts[2];
    for (auto& h : hosts) {
        h = std::make_unique<CGameSession>();
        h->Network().gamePort = 0;
        h->Network().searchPort = searchPort;
        ASSERT_EQ(h->HostGame(4, true, "Dos", false), 1);
    }
    auto client = std::make_unique<CGameSession>();
    client->Network().searchPort = searchPort;
    ASSERT_EQ(client->StartClient(), 1);
    uint32_t clock = 0;
    ASSERT_TRUE(PollUntil([&] { return client->Network().FoundGames().size() == 2; },
                          [&] { client->ProcessCommands(clock += 5000); }));
    std::vector<uint16_t> ports;
    for (const auto& entry : client->Network().FoundGames()) {
        ports.push_back(static_cast<uint16_t>(entry[10] | entry[11] << 8));
        EXPECT_EQ(entry[kNetEntryHeader + 82] | entry[kNetEntryHeader + 83] << 8, 133) << "version";
        EXPECT_STREQ(reinterpret_cast<const char*>(entry.data() + kNetEntryHeader + 84), "Dos");
    }
    std::sort(ports.begin(), ports.end());
    std::vector<uint16_t> expected = {hosts[0]->Network().GamePort(), hosts[1]->Network().GamePort()};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ports, expected);

    EXPECT_NE(hosts[0]->Network().GetIPAddress(), 0u) << "message 210 names a network game's address";
    EXPECT_EQ(CGameSession().Transport().GetIPAddress(), 0u);

    // Nobody listening: 4. A game that ended has nobody listening either.
    const uint16_t port = hosts[1]->Network().GamePort();
    hosts[1].reset();
    EXPECT_EQ(client->JoinGame(kLoopback, port), 4);
    EXPECT_EQ(client->ownSlot, -1);
}

TEST(NetTransport, ABadLanAnswerIsDroppedAndItsSettingsAreClamped) {
    std::array<uint8_t, kNetEntrySize> entry{};
    const uint8_t* block = entry.data() + kNetEntryHeader;
    auto put16 = [&](size_t at, uint16_t v) {
        entry[kNetEntryHeader + at] = static_cast<uint8_t>(v);
        entry[kNetEntryHeader + at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(76, 8);
    put16(78, 2);
    put16(82, 133);
    std::string why;
    EXPECT_TRUE(CNetTransport::CheckFoundGame(entry.data(), &why)) << why;
    (void)block;
    put16(82, 132);
    EXPECT_FALSE(CNetTransport::CheckFoundGame(entry.data(), &why));
    put16(82, 133);
    put16(78, 9);
    EXPECT_FALSE(CNetTransport::CheckFoundGame(entry.data(), &why));
    put16(78, 2);
    std::fill(entry.begin() + kNetEntryHeader + 84, entry.end(), 'x');
    EXPECT_FALSE(CNetTransport::CheckFoundGame(entry.data(), &why));
}

// A player who says a last word and leaves at once: the word reaches the
// host before his link closes.
TEST(NetTransport, WhatAPlayerQueuedBeforeHeLeftStillReachesTheHost) {
    auto host = test::Host(4);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        auto client = test::Client();
        ASSERT_EQ(client->JoinGame(kLoopback, host->Network().GamePort()), 0);
        ASSERT_TRUE(test::PollUntil([&] { return client->ownSlot > 0; }, [&] {
            host->ProcessCommands(0);
            client->ProcessCommands(0);
        }));
        const size_t before = host->State().lobby.chatLinesAdded;
        client->SendChat("adios " + std::to_string(round));
        client->Transport().EndNetworkSession();
        EXPECT_TRUE(test::PollUntil([&] { return host->State().lobby.chatLinesAdded > before; },
                                    [&] { host->ProcessCommands(0); }));
        ASSERT_FALSE(host->State().lobby.chat.empty());
        EXPECT_EQ(host->State().lobby.chat.back().text, "adios " + std::to_string(round));
        client->Network().WaitForThreadEnd();
    }
    host->Transport().EndNetworkSession();
}
