// The sync check and leaving a network game: the reports of command 184, the
// host's comparison over real sockets on 127.0.0.1 (free ports, so these
// run beside other tests), the failure notice, and a player's leave.

#include "rules/SyncCheck.h"

#include "common/Cp1252.h"
#include "kit/CommandRun.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "kit/TempDir.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "session/NetTransport.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kLoopbackAddress = 0x7F000001;

// What the screens of every machine in this process were shown.
class SyncRecordingView : public IGameView {
public:
    SyncRecordingView() : m_previous(SetGameView(this)) {}
    ~SyncRecordingView() override { SetGameView(m_previous); }
    void AddNews(std::string_view text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_news.emplace_back(text);
    }
    void ShowSyncFailure(std::string_view text) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failures.emplace_back(text);
    }
    std::vector<std::string> News() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_news;
    }
    std::vector<std::string> Failures() {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_failures;
    }
    size_t NewsContaining(std::string_view part) {
        size_t n = 0;
        for (const std::string& line : News()) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    IGameView* m_previous;
    std::mutex m_mutex;
    std::vector<std::string> m_news;
    std::vector<std::string> m_failures;
};

// Runs `step` until the condition holds, for a bounded time.
bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& step) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// The small game at every machine, a host and `clients` joined over
// loopback; slot i plays merchant i.
struct LoopbackGame {
    std::unique_ptr<CGameSession> host;
    std::vector<std::unique_ptr<CGameSession>> clients;
    uint32_t clock = 0;

    explicit LoopbackGame(int clientCount) {
        host = std::make_unique<CGameSession>();
        Make(*host);
        host->Network().gamePort = 0;
        host->Network().searchPort = 0;
        EXPECT_EQ(host->HostGame(clientCount + 1, true, "Sync", false), 1);
        for (int i = 0; i < clientCount; ++i) {
            auto c = std::make_unique<CGameSession>();
            Make(*c);
            EXPECT_EQ(c->StartClient(), 1);
            EXPECT_EQ(c->JoinGame(kLoopbackAddress, host->Network().GamePort()), 0);
            clients.push_back(std::move(c));
        }
        for (CGameSession* s : All())
            for (int slot = 0; slot <= clientCount; ++slot) s->MutableState().slotMerchant[slot] = static_cast<uint16_t>(slot);
        for (size_t i = 0; i < clients.size(); ++i) clients[i]->localMerchant = static_cast<uint32_t>(i + 1);
    }
    ~LoopbackGame() {
        for (CGameSession* s : All()) test::EndSmallGame(*s);
    }
    static void Make(CGameSession& s) {
        test::MakeSmallGame(s);
        s.MutableState().outbox.clear();
    }
    std::vector<CGameSession*> All() {
        std::vector<CGameSession*> all{host.get()};
        for (auto& c : clients) all.push_back(c.get());
        return all;
    }
    void Pass() {
        clock += 10;
        for (CGameSession* s : All()) s->ProcessCommands(clock);
    }
    bool Until(const std::function<bool()>& done) {
        return PumpUntil(done, [this] { Pass(); });
    }
    // Every machine has sent what it queued and executed what came back.
    bool Settled() {
        return Until([&] {
            for (CGameSession* s : All())
                if (s->OutgoingCount() != 0) return false;
            return true;
        });
    }
};

std::vector<int32_t> OutboxIds(const CGameState& state) {
    std::vector<int32_t> ids;
    for (const CGameCommand& c : state.outbox) ids.push_back(c.id);
    return ids;
}

class SyncCheck : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeSmallGame(session);
        state().outbox.clear();
    }
    void TearDown() override { test::EndSmallGame(session); }
    CGameState& state() { return session.MutableState(); }
    // Ships in use and merchants of the small game.
    size_t ShipsInUse() {
        size_t n = 0;
        for (uint16_t i = 0; i < state().ships.ShipCount(); ++i) n += state().ships.GetShip(i)->state != kShipFree;
        return n;
    }
    CGameSession session;
};

} // namespace

TEST_F(SyncCheck, EachReportKindQueuesItsCommandsWhereItRuns) {
    const size_t ships = ShipsInUse();
    const size_t towns = state().world.GetTownCount();
    const size_t merchants = state().world.GetMerchantCount();
    ASSERT_GT(ships, 0u);
    struct Case {
        int32_t a1, a2, ownSlot;
        int32_t id;
        size_t count;
    } const cases[] = {
        {0, 0, 0, kSyncReport, 1},          {0, 0, 3, kSyncReport, 1},
        {6, 0, 0, kSyncReport, 0},          {1, 0, 2, kSyncDetailShips, ships},
        {1, 0, 0, kSyncDetailShips, 0},     {2, 0, 2, kSyncDetailTowns, towns},
        {2, 0, 0, kSyncDetailTowns, 0},     {3, 0, 0, kSyncDetailLists, 1},
        {4, 0, 2, kSyncDetailMerchants, merchants}, {5, 1, 0, kSyncReport, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "a1 " << c.a1 << " slot " << c.ownSlot);
        session.ownSlot = c.ownSlot;
        state().outbox.clear();
        ExecuteCommand(state(), ToCommand(cmd::RequestSyncCheck{c.a1, c.a2}));
        EXPECT_EQ(OutboxIds(state()), std::vector<int32_t>(c.count, c.id));
    }
    session.ownSlot = 0;
    state().outbox.clear();
    ExecuteCommand(state(), ToCommand(cmd::RequestSyncCheck{0, 1}));
    EXPECT_EQ(OutboxIds(state()), (std::vector<int32_t>{kSyncDetailTotals, kSyncReport}));
    EXPECT_EQ(state().outbox[0].a1, static_cast<int32_t>(state().world.tick));
    EXPECT_EQ(state().outbox[1], SyncReportOf(state()));
}

TEST_F(SyncCheck, ChecksumsFollowTheSharedWorldOnly) {
    CGameSession other;
    test::MakeSmallGame(other);
    // Who plays here and what is shown do not enter the report.
    other.localMerchant = 2;
    other.ownSlot = 4;
    EXPECT_EQ(SyncChecksums(other.State()), SyncChecksums(state()));

    const auto before = SyncChecksums(state());
    CTown& town = *state().world.GetTown(1);
    town.stock[3] += 5;
    auto after = SyncChecksums(state());
    EXPECT_EQ(after[0], before[0] + 5);
    EXPECT_EQ(after[1], before[1]);
    // Only the low 22 bits of a stock count, in wrapping sums.
    town.stock[3] -= 5;
    town.stock[4] += 1 << 22;
    EXPECT_EQ(SyncChecksums(state())[0], before[0]);
    town.stock[4] -= 1 << 22;

    // A moved or loaded ship changes its sums.
    CShip& ship = *state().ships.GetShip(test::AddFleetShip(state(), 1, 0, "Sonda", kShipIdle));
    const auto withShip = SyncChecksums(state());
    ship.posX += 3;
    ship.cargo[2] += 7;
    after = SyncChecksums(state());
    EXPECT_EQ(after[2], withShip[2] + 3);
    EXPECT_EQ(after[3], withShip[3] + 7);

    // The tick field is the tick's low 16 bits: it wraps at 65,536.
    for (uint32_t tick : {65535u, 65536u, 65536u * 70 + 9}) {
        state().world.tick = tick;
        EXPECT_EQ(SyncChecksums(state())[1] & 0xFFFF, tick & 0xFFFF) << tick;
    }
    test::EndSmallGame(other);
}

TEST_F(SyncCheck, DetailReportsChangeNothingAndOnlyTheHostRequestsACheck) {
    const uint64_t before = test::HashState(state());
    for (int32_t id : {kSyncDetailShips, kSyncDetailTowns, kSyncDetailTotals, kSyncDetailLists, kSyncDetailMerchants})
        for (int32_t slot : {0, 1}) {
            test::RunCommandFrom(state(), CGameCommand(id, 1, 2, 3, 4), slot);
            EXPECT_EQ(test::HashState(state()), before) << id;
        }
    EXPECT_FALSE(test::RunCommandFrom(state(), ToCommand(cmd::RequestSyncCheck{}), 1));
    EXPECT_FALSE(test::RunCommandFrom(state(), ToCommand(cmd::ReportSyncFailure{}), 3));
    // Kinds and arguments outside the check's are refused whole.
    EXPECT_FALSE(test::RunCommandFrom(state(), ToCommand(cmd::RequestSyncCheck{6, 0}), 0));
    EXPECT_FALSE(test::RunCommandFrom(state(), ToCommand(cmd::RequestSyncCheck{0, 2}), 0));
    EXPECT_FALSE(test::RunCommandFrom(state(), ToCommand(cmd::ReportSyncFailure{{1}}), 0));
    EXPECT_TRUE(state().outbox.empty());
}

TEST_F(SyncCheck, TheFailureNoticeNamesTheSavedGame) {
    SyncRecordingView view;
    ExecuteCommand(state(), ToCommand(cmd::ReportSyncFailure{}));
    ASSERT_EQ(view.Failures().size(), 1u);
    const std::string text = view.Failures()[0];
    EXPECT_EQ(text, SyncFailureText());
    EXPECT_EQ(text.rfind("\n\\c\\f0_Fallo en la red\n\n\\l\\f1_Ha ocurrido un error de sincronizaci"_cp, 0), 0u);
    EXPECT_NE(text.find("carga la partida guardada \"NETZWERK\". Velmora \x96 Marvantia guarda"), std::string::npos);
}

// The machines drift: one town's stock differs on the client only. The next
// check gives differing reports; every machine then saves "NETZWERK" and
// shows the notice, once.
TEST(SyncCheckOverNetwork, ADriftedClientMakesEveryMachineSaveAndShowTheNoticeOnce) {
    test::TempDir dir(true);
    SyncRecordingView view;
    LoopbackGame game(1);
    CGameSession& host = *game.host;
    CGameSession& client = *game.clients[0];
    host.modeFlags |= kSessionRunning;
    // Each machine saves into the folder of its own game type, so the two
    // saves of this one process are told apart.
    host.MutableState().settings.gameType = CGameSettings::kLanGame;
    const std::string hostSave = dir.File(CGameSession::SavePath(CGameSession::SaveFolder(CGameSettings::kLanGame), "NETZWERK", ".vlm"));
    const std::string clientSave = dir.File(CGameSession::SavePath(CGameSession::SaveFolder(CGameSettings::kSinglePlayer), "NETZWERK", ".vlm"));

    // One check: every machine reports, then answers a player list asked
    // for by the host. The client's answer reaches the host behind its
    // report, so once the host shows it, the report has been compared.
    size_t rounds = 0;
    auto check = [&] {
        ++rounds;
        host.QueueCommand(cmd::RequestSyncCheck{});
        host.QueueCommand(CGameCommand(kRequestPlayerList, 0));
        return game.Until([&] { return view.NewsContaining(", ID: 1, ") == rounds; });
    };

    // Equal worlds report alike. The small game's tick has 0xC000 in its
    // low half, which a reference of zeros would take for an older tick.
    ASSERT_GE(host.State().world.tick & 0xFFFF, 0x8000u);
    EXPECT_EQ(SyncChecksums(host.State()), SyncChecksums(client.State()));
    ASSERT_TRUE(check());
    EXPECT_EQ(host.syncRecord, SyncReportOf(host.State())) << "the reports became the reference";
    EXPECT_TRUE(view.Failures().empty());

    client.MutableState().world.GetTown(2)->stock[5] += 40;
    EXPECT_NE(SyncChecksums(host.State()), SyncChecksums(client.State()));
    ASSERT_TRUE(check());
    ASSERT_TRUE(game.Until([&] {
        return view.Failures().size() == 2 && std::filesystem::exists(hostSave) && std::filesystem::exists(clientSave);
    }));
    // Later reports of the same tick are ignored: no second save, no second
    // notice.
    std::filesystem::remove(hostSave);
    std::filesystem::remove(clientSave);
    ASSERT_TRUE(check());
    ASSERT_TRUE(game.Settled());
    EXPECT_EQ(view.Failures().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(hostSave));
    EXPECT_FALSE(std::filesystem::exists(clientSave));
}

// The host holds every client to its own report of a check; a report counts
// only for the slot the transport names, once a check, and never moves the
// reference.
TEST_F(SyncCheck, TheHostsReportIsTheReferenceAndEachSlotReportsOncePerCheck) {
    session.ownSlot = kHostSlot;
    session.modeFlags |= kSessionRunning;
    struct Verdict {
        uint32_t tick;
        int32_t slot;
        bool agreed;
        bool operator==(const Verdict&) const = default;
    };
    std::vector<Verdict> verdicts;
    session.onSyncVerdict = [&](uint32_t tick, int32_t slot, bool agreed) { verdicts.push_back({tick, slot, agreed}); };
    const uint32_t now = state().world.tick;
    auto report = [&](int32_t sender, int32_t tickDelta, int32_t stockDelta) {
        CGameCommand r = SyncReportOf(state());
        r.a1 += stockDelta;
        r.a2 = static_cast<int32_t>((static_cast<uint32_t>(r.a2) & 0xFFFF0000u) | ((now + tickDelta) & 0xFFFFu));
        r.sender = sender;
        session.HandleMessage(r, 0);
    };
    // A client's report before the host's waits for it.
    report(2, 0, 0);
    EXPECT_TRUE(verdicts.empty());
    report(0, 0, 0);
    EXPECT_EQ(verdicts, (std::vector<Verdict>{{now, 2, true}}));
    // A report of a tick to come is no reference; the true one still agrees.
    report(3, 40, 7);
    report(3, 0, 0);
    // The same slot again in this check, now with other values: not compared.
    report(2, 0, 9);
    EXPECT_EQ(verdicts, (std::vector<Verdict>{{now, 2, true}, {now, 3, true}}));
    EXPECT_EQ(session.OutgoingCount(), 0);
    // A slot that differs: one save for the restart and one notice, then
    // the check's later reports are ignored.
    report(4, 0, 1);
    report(5, 0, 1);
    EXPECT_EQ(verdicts.back(), (Verdict{now, 4, false}));
    EXPECT_EQ(verdicts.size(), 3u);
    EXPECT_EQ(session.OutgoingCount(), 2);
    CCommandBlock sent;
    sent.TakeFrom(session.outgoing);
    EXPECT_EQ(sent.Commands()[0].id, kSaveGameMsg);
    EXPECT_EQ(sent.Commands()[1].id, kReportSyncFailure);
    // Reports from outside the slots count for nobody.
    report(8, 0, 0);
    report(-1, 0, 0);
    EXPECT_EQ(verdicts.size(), 3u);
}

// A player whose program dies leaves his merchant to the computer on every
// machine that plays on, as one who left by choice.
TEST(LeavingAGame, ALostPlayersMerchantGoesToTheComputerEverywhere) {
    SyncRecordingView view;
    LoopbackGame game(2);
    CGameSession& lost = *game.clients[0];
    // The game runs: the lobby, where a lost slot's merchant is only freed
    // for another player, is closed.
    for (CGameSession* s : game.All()) {
        s->MutableState().world.GetMerchant(1)->computerFlags = 0;
        s->MutableState().lobby.Close();
    }
    // The connection ends without a word.
    lost.Transport().EndNetworkSession();
    ASSERT_TRUE(game.Until([&] { return view.NewsContaining("Se ha desconectado el jugador 1") == 2; }));
    ASSERT_TRUE(game.Settled());
    for (CGameSession* s : {game.host.get(), game.clients[1].get()}) {
        EXPECT_EQ(s->State().world.GetMerchant(1)->computerFlags, CGameSession::kLeftPlayerComputerFlags);
        EXPECT_EQ(s->State().slotMerchant[1], kNoSlotMerchant);
        EXPECT_EQ(s->State().world.GetMerchant(2)->computerFlags, game.host->State().world.GetMerchant(2)->computerFlags);
    }
    EXPECT_EQ(test::SharedGameHash(game.clients[1]->State()), test::SharedGameHash(game.host->State()));
}

TEST(LeavingAGame, AClientsLeaveHandsItsMerchantToTheComputerEverywhere) {
    SyncRecordingView view;
    LoopbackGame game(2);
    CGameSession& leaving = *game.clients[0];
    // Merchant 1 is a player's.
    for (CGameSession* s : game.All()) s->MutableState().world.GetMerchant(1)->computerFlags = 0;

    leaving.AnnounceLeave();
    ASSERT_TRUE(game.Until([&] { return !leaving.IsNetwork(); }));
    ASSERT_TRUE(game.Until([&] {
        return game.clients[1]->State().world.GetMerchant(1)->computerFlags == CGameSession::kLeftPlayerComputerFlags;
    }));
    for (CGameSession* s : game.All()) {
        EXPECT_EQ(s->State().world.GetMerchant(1)->computerFlags, CGameSession::kLeftPlayerComputerFlags);
        EXPECT_EQ(s->State().slotMerchant[1], kNoSlotMerchant);
    }
    EXPECT_EQ(game.host->Network().SlotState(1), CNetTransport::kSlotClosed);
    EXPECT_EQ(view.NewsContaining(" ha abandonado la partida."), 3u) << "a line on each of the three machines";
    EXPECT_EQ(view.NewsContaining("El servidor"), 0u);
    // The other machines keep playing together.
    EXPECT_TRUE(game.clients[1]->IsNetwork());
    EXPECT_EQ(test::SharedGameHash(game.clients[1]->State()), test::SharedGameHash(game.host->State()));
}

TEST(LeavingAGame, OnlyTheSlotsOwnMerchantLeavesAndTheHostsLeaveEndsTheGame) {
    SyncRecordingView view;
    CGameSession session;
    test::MakeSmallGame(session);
    CGameState& state = session.MutableState();
    for (uint16_t m = 0; m < 3; ++m) {
        state.world.GetMerchant(m)->computerFlags = 0;
        state.slotMerchant[m] = m;
    }
    const std::string title = CGameSession::LeaveLines(state, 1, 1).at(0);
    EXPECT_EQ(title.rfind("mercader ", 0), 0u) << title;
    struct Case {
        int32_t sender, slot, merchant;
        bool leaves;
        size_t lines;
    } const cases[] = {
        {1, 1, 2, false, 0},      // a client for another's merchant
        {1, 1, 0xFFFF, false, 0}, // no merchant: a refused login
        {1, 1, 1, true, 1},
        {0, 0, 0, true, 2},       // the host's player: both lines
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "sender " << c.sender << " merchant " << c.merchant);
        const size_t newsBefore = view.News().size();
        CGameCommand leave(kPlayerLeft, c.slot, c.merchant, 0);
        leave.sender = c.sender;
        session.HandleMessage(leave, 0);
        if (c.merchant < 3) {
            EXPECT_EQ(state.world.GetMerchant(static_cast<uint16_t>(c.merchant))->computerFlags == 0x8001, c.leaves);
        }
        EXPECT_EQ(view.News().size() - newsBefore, c.lines);
    }
    EXPECT_EQ(state.world.GetMerchant(2)->computerFlags, 0);
    const auto news = view.News();
    ASSERT_GE(news.size(), 2u);
    EXPECT_EQ(news.back().rfind("El servidor (", 0), 0u);
    EXPECT_NE(news.back().find(") ha finalizado la partida."), std::string::npos);
    // Outside a network game nobody hears of a leave.
    session.AnnounceLeave();
    EXPECT_EQ(session.OutgoingCount(), 0);
    test::EndSmallGame(session);
}

TEST(PlayerList, OnlyTheAskerShowsEveryMachinesLine) {
    EXPECT_EQ(CGameSession().Transport().GetIPAddress(), 0u) << "no address outside a network game";
    SyncRecordingView view;
    LoopbackGame game(2);
    game.clients[1]->QueueCommand(CGameCommand(kRequestPlayerList, 2));
    ASSERT_TRUE(game.Until([&] { return view.NewsContaining("Jugadores en activo") >= 3; }));
    ASSERT_TRUE(game.Settled());
    for (int i = 0; i < 20; ++i) game.Pass();
    const auto news = view.News();
    EXPECT_EQ(view.NewsContaining("Jugadores en activo"), 3u) << "three machines answer, one machine shows";
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(view.NewsContaining(", ID: " + std::to_string(slot) + ", IP: "), 1u) << slot;
}
