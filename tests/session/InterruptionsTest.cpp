// Interruptions for events, the news lines, the turns of several players at
// one machine, hosting a game at one machine and its start once the players
// have their merchants.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Cp1252.h"
#include "kit/TestSession.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "session/Transport.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/WorldFixture.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// What the session asked of the screens.
class RecordingView : public IGameView {
public:
    std::vector<std::string> news;
    // One list for all calls that turn the view, so the tests can check their order across the
    // different methods.
    std::vector<std::string> calls;
    std::string parchment;
    bool screens = true;

    // The text is copied, since a string_view need not outlive the call.
    void AddNews(std::string_view text) override { news.emplace_back(text); }
    bool HasChartAndTownView() const override { return screens; }
    void ShowChartAt(int x, int y) override { calls.push_back("chart " + std::to_string(x) + "," + std::to_string(y)); }
    void ShowTown(uint8_t town, int, int, int, int) override { calls.push_back("town " + std::to_string(town)); }
    void ShowTownForTurn(uint8_t town) override { calls.push_back("turn town " + std::to_string(town)); }
    void OpenShipMenu(uint16_t ship, uint8_t kind) override {
        calls.push_back("ship menu " + std::to_string(ship) + " kind " + std::to_string(kind));
    }
    // Only the number of towns is kept; the tests compare it with the offices of the merchant
    // whose turn it is.
    void MarkOfficeTowns(std::span<const uint8_t> towns) override {
        calls.push_back("marks " + std::to_string(towns.size()));
    }
    void ShowTurnParchment(std::string_view text) override { parchment = text; }
};

// A world of 6 towns and 12 merchants, of whom 0 to 8 are human and 9 to 11 belong to the
// computer. The tests rely on these numbers. The recording view stands in for the game's view for
// the length of a test.
class Interruptions : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetGameView(&view);
        MakeWorld(TestState().world, 6, 12);
        for (uint32_t t = 0; t < 6; ++t) TestState().names.SetTownName(t, "Town" + std::to_string(t));
        for (uint16_t m = 0; m < 12; ++m) TestState().world.GetMerchant(m)->computerFlags = m < 9 ? 0 : 1;
        TestState().ships.Clear();
        TestState().events.Clear();
    }
    void TearDown() override {
        // The former view goes back before the fixture's own view is destroyed, so that no pointer
        // to it stays behind.
        SetGameView(previous);
        TestState().ships.Clear();
        TestState().events.Clear();
        TestState().world.Clear(0);
    }
    // Puts a ship in the town's port and at the head of its owner's list. A name longer than the
    // ship's field is cut to fit.
    static uint16_t Ship(uint16_t owner, uint8_t town, const char* name) {
        const uint16_t s = NewShipInPort(owner, town);
        CShip& ship = *TestState().ships.GetShip(s);
        std::snprintf(ship.name, sizeof ship.name, "%s", name);
        CMerchant& m = *TestState().world.GetMerchant(owner);
        // The old head must be stored in the new ship before firstShip is overwritten, or the
        // owner's other ships drop out of his list.
        ship.nextOfOwner = m.firstShip;
        m.firstShip = s;
        return s;
    }

    SessionReset reset;
    RecordingView view;
    IGameView* previous = nullptr;
};

TEST_F(Interruptions, SeveralPlayersKeepOneNoticePerMerchantInEightRecords) {
    CGameSession& s = TestSession();
    s.severalPlayersMode = 1;
    s.timeMode = kTimeFast;
    s.timeRuns = 1;
    // With several players, the first notice makes its merchant the local one and stops the time,
    // so the day cannot run on before the turns are taken.
    s.InterruptForEvent(2, 0, 0, 1, 13, 1);
    EXPECT_EQ(s.localMerchant, 2u);
    EXPECT_EQ(s.timeMode, kTimeNormal);
    EXPECT_EQ(s.timeRuns, 0u);
    s.InterruptForEvent(2, 0, 100, 200, 9, 0); // the first notice stays
    s.InterruptForEvent(3, 1, 0, 1, 13, 1);    // mode 1: nothing
    // Merchant 2 already holds one of the eight records, so 4 to 10 fill the other seven and 11
    // finds no room. Merchants 9 and 10 are the computer's and are recorded all the same; they are
    // sorted out when the turns are shown.
    for (uint16_t m = 4; m < 12; ++m) s.InterruptForEvent(m, 0, 0, 2, 25, 0);
    std::vector<uint16_t> held;
    for (const CPendingNotification& n : s.pending) held.push_back(n.merchant);
    EXPECT_EQ(held, (std::vector<uint16_t>{2, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(s.pending[0].newsType, 13);
    // No news line yet: with several players it waits for the merchant's turn.
    EXPECT_TRUE(view.news.empty());

    // A notice of a merchant no longer in the game frees its record.
    s.pending[1].merchant = 40;
    // The world has merchants 0 to 11, so 40 is nobody and record 1 counts as free. Merchant 11,
    // who found no room before, gets it.
    s.InterruptForEvent(11, 0, 0, 2, 25, 0);
    EXPECT_EQ(s.pending[1].merchant, 11);
    s.Reset();
    // The merchant number 0xFFFF marks an empty record.
    for (const CPendingNotification& n : s.pending) EXPECT_EQ(n.merchant, 0xFFFF);
}

TEST_F(Interruptions, OutsideTurnsTheNewsLineAndFastTime) {
    const std::string famine(std::string("Hambruna en tu ciudad."_cp));
    const std::string other(std::string("La partida ha sido interrumpida por otro jugador."_cp));
    // Mode -1 gives the news line and leaves time and view alone. Mode 0 does more only in fast
    // time: it falls to normal and, for the local merchant, the view turns. An event of another
    // merchant shows the line about the other player in place of its own text, and the view stays.
    struct Case {
        uint16_t merchant;
        int8_t mode;
        uint32_t timeBefore;
        std::vector<std::string> news;
        uint32_t timeAfter;
        bool viewTurns;
    } cases[] = {
        {1, -1, kTimeFast, {famine}, kTimeFast, false},
        {1, 0, kTimeNormal, {famine}, kTimeNormal, false},
        {1, 0, kTimeSlow, {famine}, kTimeSlow, false},
        {2, 0, kTimeFast, {other}, kTimeNormal, false},
        {1, 0, kTimeFast, {famine}, kTimeNormal, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.merchant << " " << int(c.mode) << " " << c.timeBefore);
        view.news.clear();
        view.calls.clear();
        // Time mode and local merchant are set anew for each case, since an interruption out of
        // fast time changes the mode.
        TestSession().localMerchant = 1;
        TestSession().timeMode = c.timeBefore;
        TestSession().InterruptForEvent(c.merchant, c.mode, 0, 2, 25, 0xFFFF);
        EXPECT_EQ(view.news, c.news);
        EXPECT_EQ(TestSession().timeMode, c.timeAfter);
        EXPECT_EQ(!view.calls.empty(), c.viewTurns);
    }
}

TEST_F(Interruptions, TheViewTurnsToHisTownOrThePlaceAndOpensTheShipMenu) {
    CGameSession& s = TestSession();
    s.localMerchant = 1;
    const uint16_t ship = Ship(1, 3, "Santa Clara");
    // His ship lies in town 3: the town is shown, the ship menu opens.
    s.timeMode = kTimeFast;
    // With x = 0 the second coordinate is a town number, here 3. Otherwise the pair is a place on
    // the chart, as in the call further down.
    s.InterruptForEvent(1, 0, 0, 3, 7, ship);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"town 3", "ship menu " + std::to_string(ship) + " kind 4"}));
    // A place at sea: the chart, centred there.
    view.calls.clear();
    // The first interruption brought the time down to normal, and the view turns only out of fast
    // time, so it has to be set again.
    s.timeMode = kTimeFast;
    s.InterruptForEvent(1, 0, 500, 600, 9, 0);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"chart 500,600"}));
}

TEST_F(Interruptions, NewsLines) {
    const uint16_t ship = Ship(1, 4, "Esperanza");
    // The destination differs from town 4, where the ship lies, so the lines show which of the two
    // they use: type 3 names Town4, type 5 names Town2.
    TestState().ships.GetShip(ship)->destTown = 2;
    TestState().ships.GetShip(ship)->shipClass = 3;
    // The meaning of the subject depends on the type. For 41 it packs two towns, the origin in the
    // low byte and the destination in the high one: 0x0305 goes from Town5 to Town3. Town numbers
    // wrap at the six towns, so 0x0B07 gives 7 % 6 = 1 and 11 % 6 = 5. For 29 it is the number of
    // ships lost, with a wording of its own for one. Ship 999 does not exist: type 0 then leaves
    // out the name, type 8 gives an empty line.
    struct Case {
        uint8_t type;
        uint16_t subject;
        bool several;
        std::string line;
    } cases[] = {
        {41, 0x0305, false, "Tu transporte terrestre procedente de Town5 ha llegado a Town3."},
        {41, 0x0B07, false, "Tu transporte terrestre procedente de Town1 ha llegado a Town5."},
        {0, ship, false, "El capitán del Esperanza interrumpe su ruta comercial."},
        {0, 999, false, "El capitán interrumpe su ruta comercial."},
        {3, ship, false, "el convoy Esperanza ha fondeado en Town4."},
        {5, ship, false, "El galeón Esperanza ha fondeado en Town2."},
        {8, 999, false, ""},
        {29, 1, false, "Durante una expedición, uno de tus barcos se ha hundido."},
        {29, 5, false, "5 de tus barcos se han hundido durante la expedición."},
        {42, 8, false, ""},
        {42, 8, true, "La Liga Hanseática bloquea Town2"},
        {37, ship, false, "Ruta comercial del Esperanza: ningún destino especificado"},
        {2, ship, false, ""},
        {43, ship, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        // The news line is in code page 1252 while the expected lines are UTF-8, so accented
        // letters would differ without the conversion.
        EXPECT_EQ(CGameSession::NewsLine(TestState(), c.type, c.subject, c.several), Utf8ToCp1252(c.line));
    }
}

TEST_F(Interruptions, TurnsPassFromHumanToHumanThenFastTimeResumes) {
    CGameSession& s = TestSession();
    s.severalPlayersMode = 1;
    s.timeRuns = 1;
    // Merchant 5 has this one office and merchant 3 has none, which is why their turns mark 1 and
    // 0 towns.
    TestState().world.FindKontor(5, 1, true);
    s.InterruptForEvent(9, 0, 0, 2, 25, 0);  // a computer merchant's notice is dropped
    s.InterruptForEvent(5, 0, 0, 1, 16, 0);
    s.InterruptForEvent(3, 0, 70, 80, 9, 0);
    // Recording a notice also sets the local merchant. Clearing him here makes sure that the
    // number checked next comes from the turn itself.
    s.localMerchant = 0xFFFF;

    // The record of merchant 9 comes first but is passed over, since he is no human, and the turn
    // goes to merchant 5. The order of the turns is that of the records, not of the merchants'
    // numbers.
    EXPECT_TRUE(s.ShowNextPendingNotification());
    EXPECT_EQ(s.localMerchant, 5u);
    EXPECT_EQ(s.timeRuns, 0u);
    // The offices are marked before the town is shown. The news line held back when the notice was
    // recorded appears now.
    EXPECT_EQ(view.calls, (std::vector<std::string>{"marks 1", "turn town 1"}));
    EXPECT_EQ(view.news, (std::vector<std::string>{std::string("Ascenso en el estatus social"_cp)}));
    EXPECT_NE(view.parchment.find("Es el turno de:"), std::string::npos);

    view.calls.clear();
    EXPECT_TRUE(s.ShowNextPendingNotification());
    EXPECT_EQ(s.localMerchant, 3u);
    EXPECT_EQ(view.calls, (std::vector<std::string>{"marks 0", "chart 70,80"}));

    // False means that no human's notice is left. The same call puts the time back to fast and
    // lets it run, and by then every record is empty, the computer merchant's too.
    EXPECT_FALSE(s.ShowNextPendingNotification());
    EXPECT_EQ(s.timeMode, kTimeFast);
    EXPECT_EQ(s.timeRuns, 1u);
    for (const CPendingNotification& n : s.pending) EXPECT_EQ(n.merchant, 0xFFFF);
}

TEST_F(Interruptions, TheTurnTextNamesThePlayer) {
    CMerchant& m = *TestState().world.GetMerchant(4);
    uint8_t first = 0, family = 0;
    // Reserves a first and a family name and returns their indices; the texts are then set under
    // those indices, with 1 for the first name and 2 for the family name.
    ASSERT_TRUE(TestState().names.AddCustomName(&first, &family, 0, false));
    TestState().names.SetCustomName(1, first, "Ines");
    TestState().names.SetCustomName(2, family, "Vidal");
    m.firstNameIndex = first;
    m.familyNameIndex = family;
    // With 0 here the text begins with La, while the word patrono stays the same.
    m.isMale = 0;
    m.homeTown = 5;
    m.townRank[5] = 2;
    // The word is picked by the merchant's own rank value, so the test fixes the order of the
    // fifteen words but not which rank this merchant reaches.
    const std::string standing[] = {"inexperto", "emprendedor", "competente", "experimentado", "distinguido",
                                    "eminente", "ilustre", "extraordinario", "osado", "astuto", "ambicioso",
                                    "codicioso", "arrogante", "siniestro", "despiadado"};
    EXPECT_EQ(CGameSession::TurnText(TestState(), 4),
              "\\c\\f0_\nEs el turno de:\n\n\\f1_La " + standing[m.GetRankValue()] + " patrono Ines Vidal de Town5.");
}

TEST_F(Interruptions, EveryHumanGetsATurnEvent) {
    TestState().events.Clear();
    TestSession().ScheduleHotseatTurns();
    // If the second call kept the events of the first, each merchant would turn up twice in the
    // list below.
    TestSession().ScheduleHotseatTurns(); // the old ones go
    std::vector<uint16_t> merchants;
    for (uint16_t e : TestState().events.PendingIndices()) {
        const CEvent& ev = *TestState().events.GetEvent(e);
        if (ev.type != EREIGNIS_HOTSEATSPIELER) continue;
        // The event carries the merchant's number at byte 12 and falls due that many ticks from
        // now: merchant 0 at once, merchant 8 eight ticks later. So no two turns share a tick.
        EXPECT_EQ(ev.dueTick, TestState().world.tick + ev.U16At(12));
        merchants.push_back(ev.U16At(12));
    }
    EXPECT_EQ(merchants, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

// Reports whatever number of connections the test has set, so the start condition of a network
// game can be tried without sockets.
class CountingTransport : public ITransport {
public:
    uint32_t connections = 0;
    uint32_t CountActiveConnections() override { return connections; }
};

TEST_F(Interruptions, HostingAtOneMachineAndTheStartOnceThePlayersAreIn) {
    CGameSession& s = TestSession();
    // Two players make a game of turns at one machine, and so does a single player when several is
    // set.
    struct Host {
        int players;
        bool several;
        uint32_t flags;
    } hosts[] = {{1, false, kSessionSingle}, {2, false, kSessionHotseat}, {1, true, kSessionHotseat}};
    for (const Host& h : hosts) {
        s.Reset();
        EXPECT_EQ(s.HostGame(h.players, false, "Partida de los mares", h.several), 1);
        EXPECT_EQ(s.modeFlags, h.flags);
        EXPECT_EQ(s.ownSlot, 0);
        // The name is cut to fifteen characters, here just after a space, and is still closed by a
        // zero, as the conversion to a string needs.
        EXPECT_EQ(std::string(s.hostInfo.name.data()), "Partida de los ");
    }

    // The start commands after a player's merchant, by mode and humans.
    CountingTransport transport;
    ITransport* before = s.SetTransport(&transport);
    // A single game starts as soon as its player's merchant is made, and a game of turns does not
    // start by itself. The network game starts when the connections number one less than the
    // humans, since the host has no connection to himself.
    struct Case {
        uint32_t flags;
        // The connections against the humans once the new one is in.
        int connectionsLess;
        bool starts;
    } cases[] = {{kSessionSingle, 0, true}, {kSessionHotseat, 0, false}, {kSessionNetworkAlt, 0, false},
                 {kSessionNetworkAlt, 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags * 100 + c.connectionsLess);
        s.Reset();
        s.modeFlags = c.flags;
        s.ownSlot = 0;
        // Each case makes the host's first merchant: slot 0 plays nobody yet.
        TestState().slotMerchant.fill(kNoSlotMerchant);
        // Counting starts at 1 for the merchant about to be made. The world is not rebuilt between
        // the cases, so the number grows: 10 in the first case (nine humans and the new one), then
        // 11, 12 and 13. The last case therefore starts with 12 connections.
        uint32_t humans = 1;
        for (uint16_t m = 0; m < TestState().world.GetMerchantCount(); ++m)
            humans += TestState().world.GetMerchant(m)->IsHuman();
        transport.connections = humans - static_cast<uint32_t>(c.connectionsLess);
        TestState().settings.gameSpeed = 0;
        const CGameCommand create(kCreatePlayerMerchant, 0, CGameCommand::Pack8(1, 0, 0, 1), 1, 0);
        // In a network game the command is placed among the incoming ones, as if it had arrived,
        // and takes effect in ProcessCommands. At one machine IssueCommand carries it out at once.
        if (s.IsNetwork()) {
            s.incoming.Append(create);
            s.ProcessCommands(0);
        } else {
            s.IssueCommand(create);
        }
        ASSERT_EQ(TestState().world.GetMerchantCount(), humans + 3); // the three computer merchants
        std::vector<CGameCommand> queued;
        for (uint16_t i = 0; i < s.outgoing.Count(); ++i) queued.push_back(s.outgoing[i]);
        // The queue is copied and then emptied, so the next case does not find these commands
        // again.
        s.outgoing.SetCount(0);
        if (!c.starts) {
            EXPECT_TRUE(queued.empty());
            continue;
        }
        // The order counts: the missions are loaded first, then the game is declared ready, and
        // the time parameters come last.
        ASSERT_EQ(queued.size(), 3u);
        EXPECT_EQ(queued[0].id, kLoadMissions);
        EXPECT_EQ(queued[1].id, kGameReady);
        EXPECT_EQ(queued[2], CGameCommand(kSetTimeParams, 468, -1, 0, -1));
    }
    // The counting transport is local to this test, so the former one must be back before it goes.
    s.SetTransport(before);
}

} // namespace

namespace {

// The game screen's part: the model's interruptions reach the session.
class ForwardingView : public RecordingView {
public:
    using IGameView::InterruptForEvent;
    // The model passes plain ints and the session takes narrower types. The mode goes through a
    // signed byte, so that -1 stays -1.
    void InterruptForEvent(uint16_t merchant, int mode, int x, int y, int kind, uint16_t subject) override {
        TestSession().InterruptForEvent(merchant, static_cast<int8_t>(mode), static_cast<uint16_t>(x),
                                        static_cast<uint16_t>(y), static_cast<uint8_t>(kind), subject);
    }
};

// All fifteen merchants belong to the computer, so the first player's merchant made in a test gets
// number 15 and the second 16. The session is reset before and after, because the tests share it.
class LocalGame : public ::testing::Test {
protected:
    void SetUp() override {
        previous = SetGameView(&view);
        MakeWorld(TestState().world, 6, 15);
        for (uint16_t m = 0; m < 15; ++m) TestState().world.GetMerchant(m)->computerFlags = 1;
        TestState().ships.Clear();
        TestState().events.Clear();
        TestSession().Reset();
    }
    void TearDown() override {
        SetGameView(previous);
        TestSession().Reset();
        TestState().ships.Clear();
        TestState().events.Clear();
        TestState().world.Clear(0);
    }
    ForwardingView view;
    IGameView* previous = nullptr;
};

TEST_F(LocalGame, OnePlayerHostsCreatesHisMerchantAndTheGameRuns) {
    CGameSession& s = TestSession();
    // Game speed 0 gives the 468 milliseconds per tick checked below.
    TestState().settings.gameSpeed = 0;
    ASSERT_EQ(s.HostGame(1, false, "Sola", false), 1);
    s.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, 4, 0, 3), 1, 0));
    // The merchant exists after IssueCommand, but the start commands it led to are still queued.
    // This call carries them out and sets the game running.
    s.ProcessCommands(0);
    EXPECT_TRUE(s.IsRunning());
    EXPECT_EQ(s.msPerTick, 468u);
    const uint16_t local = 15;
    ASSERT_EQ(s.localMerchant, local);
    EXPECT_NE(TestState().world.FindKontor(local, 4), nullptr);
    int ships = 0;
    // Follows the owner's list from its head to the end mark 0xFFFF. The command asked for town 4
    // and three ships in its packed bytes, and all three must lie there.
    for (uint16_t i = TestState().world.GetMerchant(local)->firstShip; i != 0xFFFF; ++ships) {
        const CShip& ship = *TestState().ships.GetShip(i);
        EXPECT_EQ(ship.town, 4);
        i = ship.nextOfOwner;
    }
    EXPECT_EQ(ships, 3);
}

TEST_F(LocalGame, TwoPlayersAtOneMachineTakeTheirTurnsThenFastTimeResumes) {
    CGameSession& s = TestSession();
    ASSERT_EQ(s.HostGame(2, false, "Dos", false), 1);
    s.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(1, 1, 0, 1), 1, 0));
    s.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(1, 2, 0, 1), 1, 0));
    // This command is queued, not issued, so the mode changes in the ProcessCommands call below,
    // after both merchants have been made.
    s.QueueCommand(CGameCommand(kEnterSeveralPlayersMode));
    s.ProcessCommands(0);
    ASSERT_EQ(s.severalPlayersMode, 1u);
    EXPECT_EQ(s.timeMode, kTimeFast);

    // Inside the day both players' merchants meet something; the day stops.
    GameView().InterruptForEvent(16, 0, 0, 2, 25, 0xFFFF);
    // Merchant 16 was interrupted first and so takes his turn first, although his number is the
    // higher one.
    GameView().InterruptForEvent(15, 0, 300, 400, 9, 0xFFFF);
    EXPECT_EQ(s.timeRuns, 0u);
    // Reaching the end of the day is what opens the first turn: the test does not ask for it,
    // ProcessCommands does so after the time message. The target lies 256 ticks ahead of the
    // present one.
    s.QueueCommand(CGameCommand(kAdvanceTimeMsg, 0, static_cast<int32_t>(TestState().world.tick + 256), kTimeFast));
    s.ProcessCommands(0);
    EXPECT_EQ(s.localMerchant, 16u);
    EXPECT_EQ(view.calls.back(), "turn town 2");
    // The game screen ends each turn.
    EXPECT_TRUE(s.ShowNextPendingNotification());
    EXPECT_EQ(s.localMerchant, 15u);
    EXPECT_EQ(view.calls.back(), "chart 300,400");
    EXPECT_FALSE(s.ShowNextPendingNotification());
    EXPECT_EQ(s.timeMode, kTimeFast);
    EXPECT_EQ(s.timeRuns, 1u);
}

} // namespace
