// The lobby of games of several players on the null video: its texts (the
// status messages, the game's description for a matchmaking program, the
// chat prefix), the link to a matchmaking program over its local socket, the
// choice of the kind of game, and a hosting lobby over 127.0.0.1 with a
// joined player whose slot entry and chat reach it, and whose forgeries
// for another slot do not.
#include "app/FrontEndLook.h"
#include "app/MultiplayerScreen.h"
#include "app/RecordingHost.h"
#include "app/ScreenFixture.h"
#include "common/Cp1252.h"
#include "kit/DrawnTexts.h"
#include "kit/HostedGame.h"
#include "kit/RunnerProcess.h"
#include "kit/StandardGame.h"
#include "rules/LobbyCommands.h"
#include "rules/PlayerCommands.h"
#include "session/LobbyOwn.h"
#include "session/MapSetup.h"
#include "session/NetTransport.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/GameScreenBase.h"
#include "ui/Matcher.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace velmora;

namespace {

TEST(LobbyTexts, EveryStatusCodeShowsItsOwnLines) {
    struct Case {
        int code;
        std::string first, second;
    };
    const std::pair<std::string, std::string> fallback = {std::string("¡Problemas de red!"_cp), ""};
    const Case cases[] = {
        {0, std::string("¡No se ha podido"_cp), "inicializar la red!"},
        {500, std::string("¡Error de asignación de memoria!"_cp), ""},
        {20, "", ""},
        {24, "El servidor no responde o ", std::string("no hay más puestos disponibles"_cp)},
        {27, std::string("Dirección IP"_cp), std::string("No válida"_cp)},
        {30, "El servidor ha concluido", "la partida."},
        {36, std::string("¡El servidor tiene una versión"_cp), "diferente del juego!"},
        // Unlisted codes: never the lines of an earlier message.
        {35, fallback.first, fallback.second},
        {7, fallback.first, fallback.second},
        {-1, fallback.first, fallback.second},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const auto [first, second] = CMultiplayerScreen::StatusLines(c.code);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(LobbyTexts, TheGameInfoForTheMatcher) {
    CGameSettings s;
    s.startYear = 1350;
    s.difficulty = 1;
    s.goal = 5;
    s.goalTarget = 14;
    s.startWealth = 2;
    s.populationDemand = 0;
    EXPECT_EQ(CMultiplayerScreen::FormatGameInfo(s, "", false),
              std::string("INFO\\z\\fVelmora\\f\\n\\n\\l\\fMapa\\f:  Mapa original\\n\\fAño de inicio:\\f 1350\\n"
                          "\\fNivel de dificultad:\\f Maestro mercader\\n\\fCondiciones del objetivo:\\f\\n"
                          "   sin límite de años\\n   Riqueza\\n\\fRiqueza inicial:\\f Baja\\n"
                          "\\fDemanda de población:\\f Baja\\n"_cp));
    struct Case {
        const char* map;
        bool saved;
        int goal, target;
        std::string mapText, targetText, goalText;
    };
    const Case cases[] = {
        {"?Random?", false, 6, 17, "Mapa aleatorio", "100.000 habitantes", std::string("Población total"_cp)},
        {"UnMapaMuyLargoDelNorte", false, 7, 4, "UnMapaMuyLargoD", "2.000 toneladas", "Capacidad"},
        {"Norte", true, 1, 0, "( geladenes Spiel )", std::string("1 año"_cp), "Consejero"},
        {"Norte", false, 0, 14, "Norte", "", "Ninguno"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        s.goal = static_cast<uint8_t>(c.goal);
        s.goalTarget = static_cast<uint8_t>(c.target);
        const std::string info = CMultiplayerScreen::FormatGameInfo(s, c.map, c.saved);
        EXPECT_NE(info.find("\\fMapa\\f:  " + c.mapText + "\\n"), std::string::npos) << info;
        EXPECT_NE(info.find("\\f\\n   " + c.targetText + "\\n   " + c.goalText + "\\n"), std::string::npos) << info;
    }
}

TEST(LobbyTexts, ChatPrefixGameNameAndShortName) {
    CLobbySlot slot;
    slot.name = CMultiplayerScreen::ShortName("Hanna", "Vogt");
    EXPECT_EQ(slot.name, "H. Vogt");
    EXPECT_EQ(CMultiplayerScreen::FormatChatLine(slot, "hola"), "<Vogt>   hola");
    slot.name = "??";
    EXPECT_EQ(CMultiplayerScreen::FormatChatLine(slot, "x"), "<>   x");
    EXPECT_EQ(CMultiplayerScreen::FormatGameName("Hanna", "Vogt"), "H Vogt");
    EXPECT_EQ(CMultiplayerScreen::FormatGameName("", "Vogt"), " Vogt");
    EXPECT_EQ(CMultiplayerScreen::ShortName("", "Vogt"), "Vogt");
}

// A matchmaking program's socket, bound for one test.
class MatcherSocket {
public:
    MatcherSocket() {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::memcpy(a.sun_path + 1, kMatcherSocket.data(), kMatcherSocket.size());
        bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&a),
                       static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + kMatcherSocket.size())) == 0;
    }
    ~MatcherSocket() { ::close(m_fd); }
    std::optional<std::vector<uint8_t>> Next() {
        std::vector<uint8_t> buffer(2048);
        const ssize_t n = ::recv(m_fd, buffer.data(), buffer.size(), 0);
        if (n < 0) return std::nullopt;
        buffer.resize(static_cast<size_t>(n));
        return buffer;
    }
    bool bound = false;

private:
    int m_fd = -1;
};

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(Matcher, TextsGoAsOneDatagramWithTheirZeroOnlyWhenItStartedTheGame) {
    EXPECT_EQ(MatcherMessage("EXIT"), Bytes(std::string_view("EXIT\0", 5)));
    EXPECT_EQ(MatcherMessage("ACT", 1), Bytes(std::string_view("ACT1\0", 5)));
    EXPECT_EQ(MatcherMessage("MAX", 8), Bytes(std::string_view("MAX8\0", 5)));
    // No program listening is no error.
    SetStartedByMatcher(true);
    SendToMatcher("EXIT");
    MatcherSocket matcher;
    ASSERT_TRUE(matcher.bound);
    SetStartedByMatcher(false);
    SendToMatcher("STRT");
    EXPECT_FALSE(matcher.Next());
    SendToMatcher("STRT", kNoMatcherNumber, true);
    EXPECT_EQ(matcher.Next(), Bytes(std::string_view("STRT\0", 5)));
    SetStartedByMatcher(true);
    SendToMatcher("EXIT", 1);
    EXPECT_EQ(matcher.Next(), Bytes(std::string_view("EXIT1\0", 6)));
    SetStartedByMatcher(false);
}

// --- The screen ---------------------------------------------------------------------

// The merchants of a game whose seats are free, in index order.
std::vector<uint16_t> FreeSeats(const CGameState& state) {
    std::vector<uint16_t> seats;
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m)
        if (state.world.GetMerchant(m)->computerFlags & kFreeSeat) seats.push_back(m);
    return seats;
}

class LobbyScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        m_previousPump = SetMessagePump(&m_pump);
        m_lobby.Load("./scripts/options.ini", 0);
        m_lobby.Prepare(CMultiplayerScreen::kNoStart, 8, 0);
    }
    void TearDown() override {
        if (m_previousPump) SetMessagePump(m_previousPump);
        // A game started here goes before the textures it draws with.
        if (g_GameScreen && g_GameScreen->IsBuilt()) g_GameScreen->EndGame();
        SetStartedByMatcher(false);
        // The network session ends whole here, its worker thread too: a
        // later test's session must not take over this one's slot.
        TheSession().Transport().EndNetworkSession();
        TheSession().ProcessCommands(0);
        TheSession().Network().WaitForThreadEnd();
        ScreenFixture::TearDown();
    }
    // The lobby hosts a network game on free ports, as "Crear una partida"
    // leaves it once the new game's settings are taken.
    void HostLobby(std::string_view first, std::string_view family, int town) {
        m_lobby.GetFirstNameBox().SetText(std::string(first));
        m_lobby.GetFamilyNameBox().SetText(std::string(family));
        m_lobby.SetOwnTown(town);
        test::HostOnFreePorts(TheSession(), 8, {}, CMultiplayerScreen::FormatGameName(first, family));
        m_lobby.EnterHostView();
    }
    // The tables a machine reads before a new game, and the standard map
    // the host's new-game settings leave chosen.
    static void LoadNewGameTables(CGameSession& session, bool host) {
        session.LoadChartTables();
        session.LoadNameLists();
        if (!host) return;
        namespace fs = std::filesystem;
        fs::create_directories("maps");
        if (!fs::exists("maps/Standard24.gmf"))
            fs::create_symlink(fs::path(VELMORA_DATA_DIR) / "maps/Standard24.gmf", "maps/Standard24.gmf");
        ASSERT_TRUE(session.LoadMapSetup("Standard24"));
    }
    // A saved game of the standard map for `players` players; their
    // merchants are free for whoever takes them once it is loaded. The
    // session is empty again afterwards.
    std::string SaveTwoPlayerGame(int players = 2) {
        return test::SaveNetworkGame(TheSession(), players, "Red", &m_savedDay);
    }
    // A saved game of `players` loaded for several players at this computer,
    // as the load screen leaves it, and its players seated in the lobby: the
    // merchants whose seats were free after the load, in index order.
    std::vector<uint16_t> SeatSavedGameAtOneComputer(int players = 2) {
        const std::string save = SaveTwoPlayerGame(players);
        CGameSession& session = TheSession();
        std::string why;
        EXPECT_TRUE(session.LoadGameFile(save, 0, false, false, 0, &why)) << why;
        session.HostGame(players, false, "Red", false);
        session.modeFlags |= kSessionRunning;
        const std::vector<uint16_t> free = FreeSeats(session.State());
        EXPECT_EQ(free.size(), static_cast<size_t>(players)) << "the players' merchants wait for their players";
        EXPECT_GT(session.State().missions.Count(), 0u);
        Click(m_lobby.GetKindButton(CMultiplayerScreen::kOneComputer), m_lobby);
        m_lobby.EnterLoadedGame();
        EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kHotseat);
        session.ProcessCommands(0);
        return free;
    }
    // The player list answered as a player does whenever it shows: OK (or
    // Cancel, as `ok` says for the showing, counted from 1) once a few of
    // its frames have passed, and again should the click be lost. A list
    // shown after half a second without frames is a new showing. `eachFrame`
    // runs at every frame of the list.
    void AnswerPlayerList(std::function<bool(int showing)> ok, std::function<void(int showing)> eachFrame = {}) {
        m_pump.before = [this, ok, eachFrame] {
            CPlayerListScreen& list = m_lobby.GetPlayerList();
            if (g_ScreenList.GetTopScreen() != &list) return;
            const auto now = std::chrono::steady_clock::now();
            if (now - m_lastListFrame > std::chrono::milliseconds(500)) {
                ++m_showings;
                m_listFrames = 0;
                m_showStart = now;
            }
            m_lastListFrame = now;
            if (eachFrame) eachFrame(m_showings);
            // A list that does not take the clicks is left, not waited on.
            if (++m_listFrames > 20000) {
                ADD_FAILURE() << "the player list took no answer";
                g_KeyState[kVkEscape] = kKeyPressed;
                return;
            }
            // A player reads the list a moment before he answers.
            if (now - m_showStart < std::chrono::milliseconds(400) || m_listFrames % 5 != 3) return;
            const CTextButton& button = ok(m_showings) ? list.GetOkButton() : list.GetCancelButton();
            Point3 at;
            button.GetOffset3(at);
            PostClick({at.x + button.GetWidth() / 2, at.y + button.GetHeight() / 2, 0});
        };
    }
    // A saved game's world in a lobby not yet started, as the host has it
    // once the game is loaded: its merchants to be taken by the players.
    void SavedGameLobby() {
        StartOnePlayerGame();
        ASSERT_FALSE(HasFatalFailure());
        CGameSession& session = TheSession();
        session.modeFlags &= ~kSessionRunning;
        session.MutableState().lobby.open = true;
        session.MutableState().lobby.loadedGame = true;
        session.MutableState().slotMerchant.fill(kNoSlotMerchant);
        m_lobby.RebuildMerchantList();
    }
    // The lobby joins a host's game as typed on the address board, and
    // waits until the host has its slot entry.
    void JoinHost(CGameSession& host) {
        Click(m_lobby.GetKindButton(CMultiplayerScreen::kInternet), m_lobby);
        ASSERT_TRUE(m_lobby.JoinAt(CIPAddressScreen::ParseAddress("127.0.0.1"), host.Network().GamePort()));
        auto both = [&] {
            host.ProcessCommands(0);
            m_lobby.OnFrame();
        };
        ASSERT_TRUE(test::PollUntil([&] { return m_lobby.GetOwnSlot() == 1; }, both));
        ASSERT_TRUE(test::PollUntil([&] { return host.State().lobby.slots[1].infoReceived; }, both));
    }
    // Frames of the lobby until the condition holds.
    bool FramesUntil(const std::function<bool()>& done) {
        return test::PollUntil(done, [&] { m_lobby.OnFrame(); });
    }
    CMultiplayerScreen m_lobby;
    test::HandPump m_pump;
    IMessagePump* m_previousPump = nullptr;
    int m_showings = 0;
    int m_listFrames = 0;
    // The day the last saved game was saved on.
    uint32_t m_savedDay = 0;
    std::chrono::steady_clock::time_point m_lastListFrame{}, m_showStart{};
};

// The shared game's hash at each day's start, as the headless runner prints
// it: days counted from the saved game's day. The session's state is read
// anew each time, for a load replaces it.
class DayHashes : public IGameView {
public:
    DayHashes(CGameSession& session, uint32_t firstDay)
        : m_session(session), m_firstDay(firstDay), m_previous(SetGameView(this)) {}
    ~DayHashes() override { SetGameView(m_previous); }
    DayHashes(const DayHashes&) = delete;
    DayHashes& operator=(const DayHashes&) = delete;
    void AfterTimeStep() override {
        const CGameState& state = m_session.State();
        const uint32_t tick = state.world.tick;
        if (tick % kTicksPerDay != 0 || tick / kTicksPerDay <= m_firstDay) return;
        char hash[17];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(HashSharedGame(state)));
        days[tick / kTicksPerDay - m_firstDay] = hash;
    }
    std::map<uint32_t, std::string> days;

private:
    CGameSession& m_session;
    uint32_t m_firstDay;
    IGameView* m_previous;
};

// The shared game's hash at each day's start on two machines that run in
// this process, whichever of them ran the step: days counted from year 0.
class TwoMachineDays : public IGameView {
public:
    TwoMachineDays(const CGameSession& host, const CGameSession& client)
        : m_machines{&host, &client}, m_previous(SetGameView(this)) {}
    ~TwoMachineDays() override { SetGameView(m_previous); }
    TwoMachineDays(const TwoMachineDays&) = delete;
    TwoMachineDays& operator=(const TwoMachineDays&) = delete;
    void AfterTimeStep() override {
        for (size_t i = 0; i < m_machines.size(); ++i) {
            const CGameState& state = m_machines[i]->State();
            if (state.world.tick % kTicksPerDay == 0)
                days[i].try_emplace(state.world.tick / kTicksPerDay, HashSharedGame(state));
        }
    }
    std::array<std::map<uint32_t, uint64_t>, 2> days;

private:
    std::array<const CGameSession*, 2> m_machines;
    IGameView* m_previous;
};

TEST_F(LobbyScreen, TwoPlayersAtOneComputerTakeTheirSeatsAndStartANewGameInSlotOrder) {
    CGameSession& session = TheSession();
    LoadNewGameTables(session, true);
    ASSERT_FALSE(HasFatalFailure());
    test::AnsweringBox& box = UseAnsweringBox();
    box.answer = kScreenLeave;
    // As the settings screen leaves the fields when "Crear una partida" is
    // taken for one computer.
    Click(m_lobby.GetKindButton(CMultiplayerScreen::kOneComputer), m_lobby);
    m_lobby.GetFirstNameBox().SetText("Hanna");
    m_lobby.GetFamilyNameBox().SetText("Vogt");
    m_lobby.SetOwnTown(3);
    m_lobby.SetOwnGender(true);
    m_lobby.EnterHotseatLobby();
    ASSERT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kHotseat);
    using Seat = CMultiplayerScreen::Seat;
    const auto& seats = m_lobby.GetSeats();
    EXPECT_EQ(seats[0].occupancy, Seat::kPlayer | Seat::kMarked);
    EXPECT_FALSE(m_lobby.GetDeleteButton().IsEnabled()) << "the only player";

    // The second player picks slot 2: empty fields; without names the seat
    // stays empty.
    Click(m_lobby.GetOpenSlotButton(2), m_lobby);
    EXPECT_EQ(m_lobby.GetOwnSlot(), 2);
    EXPECT_EQ(seats[2].occupancy, Seat::kMarked);
    EXPECT_EQ(seats[0].occupancy, Seat::kPlayer);
    EXPECT_TRUE(m_lobby.GetFirstNameBox().GetText().empty());
    EXPECT_FALSE(m_lobby.GetCloseSlotButton(0).IsVisible());
    EXPECT_TRUE(m_lobby.GetCloseSlotButton(2).IsVisible());
    Click(m_lobby.GetAcceptButton(), m_lobby);
    EXPECT_EQ(seats[2].occupancy & Seat::kPlayer, 0);
    EXPECT_FALSE(m_lobby.GetDeleteButton().IsEnabled());
    // A first name of twelve characters travels as one piece and an empty one.
    m_lobby.GetFirstNameBox().SetText("Maximilianus");
    m_lobby.GetFamilyNameBox().SetText("Berg");
    m_lobby.SetOwnTown(5);
    Click(m_lobby.GetFemaleButton(), m_lobby);
    Click(m_lobby.GetAcceptButton(), m_lobby);
    EXPECT_EQ(seats[2].occupancy, Seat::kPlayer | Seat::kMarked);
    EXPECT_TRUE(m_lobby.GetDeleteButton().IsEnabled());

    // A third player seated, then deleted: the first player left is marked.
    Click(m_lobby.GetOpenSlotButton(4), m_lobby);
    m_lobby.GetFirstNameBox().SetText("Jon");
    m_lobby.GetFamilyNameBox().SetText("Lund");
    m_lobby.SetOwnTown(7);
    Click(m_lobby.GetAcceptButton(), m_lobby);
    ASSERT_EQ(m_lobby.PlayerCount(), 3);
    Click(m_lobby.GetDeleteButton(), m_lobby);
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0], std::string("¿Seguro que quieres eliminar este jugador?"_cp));
    EXPECT_EQ(m_lobby.PlayerCount(), 2);
    EXPECT_EQ(seats[4].occupancy, 0);
    EXPECT_FALSE(seats[4].hasData);
    EXPECT_EQ(m_lobby.MarkedSeat(), 0);
    EXPECT_EQ(m_lobby.GetFirstNameBox().GetText(), "Hanna");
    EXPECT_EQ(m_lobby.GetOwnTown(), 3);

    EXPECT_EQ(Click(m_lobby.GetOkButton(), m_lobby), kScreenLeave);
    EXPECT_EQ(std::string(session.hostInfo.name.data()), CMultiplayerScreen::kHotseatGameName);
    EXPECT_EQ(session.ownSlot, 0);
    EXPECT_EQ(session.severalPlayersMode, 1u);
    EXPECT_TRUE(session.modeFlags & kSessionHotseat);
    EXPECT_TRUE(session.IsRunning());
    const CGameState& state = session.State();
    std::vector<uint16_t> humans;
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m)
        if (!state.world.GetMerchant(m)->IsComputer()) humans.push_back(m);
    ASSERT_EQ(humans.size(), 2u);
    struct Expected {
        const char *first, *family;
        int town;
        bool male;
    };
    const Expected expected[] = {{"Hanna", "Vogt", 3, true}, {"Maximilianus", "Berg", 5, false}};
    for (size_t i = 0; i < humans.size(); ++i) {
        SCOPED_TRACE(i);
        const CMerchant& m = *state.world.GetMerchant(humans[i]);
        EXPECT_EQ(m.GetFirstName(state.names), expected[i].first);
        EXPECT_EQ(m.GetFamilyName(state.names), expected[i].family);
        EXPECT_EQ(m.homeTown, expected[i].town);
        EXPECT_EQ(m.isMale != 0, expected[i].male);
    }
    EXPECT_TRUE(session.localMerchant == humans[0] || session.localMerchant == humans[1]);
    EXPECT_GT(state.missions.Count(), 0u) << "the missions loaded";
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kChoosing);
}

TEST_F(LobbyScreen, TheKindsAreOneRadioGroupAndBackLeaves) {
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kChoosing);
    for (int a = 0; a < 3; ++a) EXPECT_FALSE(m_lobby.GetActionButton(a).IsEnabled());
    struct Step {
        int click, kind;
        bool joinEnabled;
    };
    const Step steps[] = {{1, 1, true}, {0, 0, false}, {0, 0, false}, {2, 2, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.click);
        EXPECT_EQ(Click(m_lobby.GetKindButton(s.click), m_lobby), kScreenContinue);
        EXPECT_EQ(m_lobby.GetKind(), s.kind);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(m_lobby.GetKindButton(k).IsChecked(), k == s.kind);
        EXPECT_TRUE(m_lobby.GetActionButton(0).IsEnabled());
        EXPECT_EQ(m_lobby.GetActionButton(1).IsEnabled(), s.joinEnabled);
    }
    TheSession().modeFlags = kSessionNetwork;
    EXPECT_EQ(Click(m_lobby.GetBackButton(), m_lobby), kScreenBack);
    EXPECT_EQ(TheSession().modeFlags, 0u);
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(m_lobby.OnFrame(), kScreenBack);
    EXPECT_EQ(g_KeyState[kVkEscape], 0);
}

TEST_F(LobbyScreen, StartedByTheMatcherOnlyTheInternetWithoutJoining) {
    m_lobby.Prepare(CMultiplayerScreen::kStartHost, 8, 0);
    EXPECT_FALSE(m_lobby.GetKindButton(0).IsEnabled());
    EXPECT_FALSE(m_lobby.GetKindButton(1).IsEnabled());
    EXPECT_TRUE(m_lobby.GetKindButton(2).IsEnabled());
    Click(m_lobby.GetKindButton(2), m_lobby);
    EXPECT_EQ(m_lobby.GetKind(), CMultiplayerScreen::kInternet);
    EXPECT_TRUE(m_lobby.GetActionButton(0).IsEnabled());
    EXPECT_FALSE(m_lobby.GetActionButton(1).IsEnabled());
}

TEST_F(LobbyScreen, AJoinedPlayersEntryAndChatReachTheHostingLobbyButNotHisForgeries) {
    HostLobby("Hanna", "Vogt", 3);
    ASSERT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kHosting);
    const CLobbyTable& lobby = TheSession().State().lobby;
    ASSERT_TRUE(FramesUntil([&] { return lobby.slots[0].infoReceived; }));
    EXPECT_EQ(lobby.slots[0].name, "H. Vogt");
    EXPECT_EQ(lobby.slots[0].homeTown, 3);
    EXPECT_FALSE(m_lobby.GetOkButton().IsEnabled()) << "the open slots are not ready";

    auto client = test::Client();
    ASSERT_EQ(client->JoinGame(test::kLoopback, TheSession().Network().GamePort()), 0);
    auto both = [&] {
        client->ProcessCommands(0);
        m_lobby.OnFrame();
    };
    ASSERT_TRUE(test::PollUntil([&] { return client->ownSlot == 1; }, both));
    // Every machine sends its entry again when a player joins; his comes
    // as his session keeps it, still without names.
    ASSERT_TRUE(test::PollUntil([&] { return lobby.slots[1].infoReceived; }, both));
    EXPECT_EQ(lobby.slots[0].name, "H. Vogt") << "the host's entry sent again";
    // His own entry, ready; then the same entry forged for the host's slot
    // and a chat line in the host's name: the host drops both.
    client->QueueCommand(cmd::SetLobbySlotInfo{1, 5 | cmd::SetLobbySlotInfo::kReadyBit, 1, 0, "P. Berg"});
    client->QueueCommand(cmd::SetLobbySlotInfo{0, 7, 0, 0, "X. Falsch"});
    client->SendChat("<Vogt>   soy el anfitrion", 0);
    CLobbySlot berg;
    berg.name = "P. Berg";
    client->SendChat(CMultiplayerScreen::FormatChatLine(berg, "hola"));
    ASSERT_TRUE(test::PollUntil([&] { return !lobby.chat.empty() && lobby.slots[1].name == "P. Berg"; }, both));
    EXPECT_EQ(lobby.slots[1].name, "P. Berg");
    EXPECT_EQ(lobby.slots[0].name, "H. Vogt");
    EXPECT_EQ(lobby.slots[0].homeTown, 3);
    ASSERT_EQ(lobby.chat.size(), 1u);
    EXPECT_EQ(lobby.chat[0].slot, 1);
    EXPECT_EQ(lobby.chat[0].text, "<Berg>   hola");
    EXPECT_FALSE(TheSession().Network().Refusals().empty());

    // The host's chat line goes round and comes back; the history keeps a
    // line sent twice once, and Up and Down walk it.
    for (const char* line : {"buenas", "buenas", "listos?"}) {
        m_lobby.GetChatBox().SetText(line);
        m_lobby.SendChatLine();
    }
    ASSERT_TRUE(test::PollUntil([&] { return lobby.chat.size() == 4; }, both));
    EXPECT_EQ(lobby.chat[3].text, "<Vogt>   listos?");
    EXPECT_EQ(lobby.chat[3].slot, 0);
    EXPECT_EQ(m_lobby.GetHistory()[0], "listos?");
    EXPECT_EQ(m_lobby.GetHistory()[1], "buenas");
    EXPECT_TRUE(m_lobby.GetHistory()[2].empty());
    m_lobby.BrowseHistory(true);
    m_lobby.BrowseHistory(true);
    EXPECT_EQ(m_lobby.GetChatBox().GetText(), "buenas");
    m_lobby.BrowseHistory(true);
    EXPECT_EQ(m_lobby.GetChatBox().GetText(), "buenas");
    m_lobby.BrowseHistory(false);
    EXPECT_EQ(m_lobby.GetChatBox().GetText(), "listos?");
    m_lobby.BrowseHistory(false);
    EXPECT_TRUE(m_lobby.GetChatBox().GetText().empty());

    // Every taken slot ready, once the host closed the empty ones: "Jugar"
    // can be pressed.
    EXPECT_FALSE(m_lobby.GetOkButton().IsEnabled());
    TheSession().QueueCommand(cmd::SetLobbySlots{0x03, 0});
    EXPECT_TRUE(FramesUntil([&] { return m_lobby.GetOkButton().IsEnabled(); }));
    client->Transport().EndNetworkSession();
}

TEST_F(LobbyScreen, AGameFoundOnTheLocalNetworkIsJoinedByADoubleClickOnItsRow) {
    auto host = test::HostNewGame(2);
    TheSession().Network().searchPort = host->Network().SearchPort();
    Click(m_lobby.GetKindButton(CMultiplayerScreen::kLocalNetwork), m_lobby);
    Click(m_lobby.GetActionButton(1), m_lobby);
    ASSERT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kSearching);
    ASSERT_TRUE(FramesUntil([&] { return m_lobby.GetFoundGames().size() == 1; }));
    const Point3 row{CMultiplayerScreen::kListLeft + 20, CMultiplayerScreen::kListTop + 2, 0};
    const Point3 outside{CMultiplayerScreen::kListLeft - 20, CMultiplayerScreen::kListTop + 2, 0};
    // A release outside the list, then one on the row: no double click.
    m_lobby.HandleMouseEvent(outside, kMouseLeftUp);
    m_lobby.HandleMouseEvent(row, kMouseLeftUp);
    EXPECT_FALSE(m_lobby.IsDoubleClick());
    EXPECT_EQ(m_lobby.GetSelectedGame(), 0);
    m_lobby.OnFrame();
    EXPECT_TRUE(m_lobby.GetOkButton().IsEnabled()) << "a game with room";
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kSearching);
    // The second release on the same row joins the game, though the pointer
    // moved on the row before the frame.
    m_lobby.HandleMouseEvent(row, kMouseLeftUp);
    m_lobby.HandleMouseEvent(row, kMouseMove);
    EXPECT_TRUE(m_lobby.IsDoubleClick());
    m_lobby.OnFrame();
    ASSERT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kJoined);
    EXPECT_TRUE(test::PollUntil([&] { return m_lobby.GetOwnSlot() == 1; }, [&] {
        host->ProcessCommands(0);
        m_lobby.OnFrame();
    }));
    host->Transport().EndNetworkSession();
}

// A found game without room is shown but cannot be joined, by OK or by a
// double click; its row stays chosen when "Buscar" lists the games anew.
// The host's very first answer counts its own player: a search that comes
// before its network thread ever recounted must not find room.
TEST_F(LobbyScreen, AFullFoundGameCannotBeJoinedAndStaysChosenOverASearch) {
    auto host = test::Host(1);
    TheSession().Network().searchPort = host->Network().SearchPort();
    Click(m_lobby.GetKindButton(CMultiplayerScreen::kLocalNetwork), m_lobby);
    Click(m_lobby.GetActionButton(1), m_lobby);
    ASSERT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kSearching);
    ASSERT_TRUE(FramesUntil([&] { return m_lobby.GetFoundGames().size() == 1; }));
    const Point3 row{CMultiplayerScreen::kListLeft + 20, CMultiplayerScreen::kListTop + 2, 0};
    m_lobby.HandleMouseEvent(row, kMouseLeftUp);
    m_lobby.HandleMouseEvent(row, kMouseLeftUp);
    m_lobby.OnFrame();
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kSearching) << "the double click joins no full game";
    EXPECT_FALSE(m_lobby.GetOkButton().IsEnabled());
    EXPECT_FALSE(m_lobby.JoinFoundGame(0));
    Click(m_lobby.GetSearchButton(), m_lobby);
    ASSERT_TRUE(FramesUntil([&] { return m_lobby.GetFoundGames().size() == 1; }));
    EXPECT_EQ(m_lobby.GetSelectedGame(), 0);
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kSearching);
    host->Transport().EndNetworkSession();
}

// A joined player's "Listo" marks him ready and, pressed again, not ready,
// on the host's lobby too; a lobby keeps its link alive every 201 frames.
TEST_F(LobbyScreen, ListoTogglesTheJoinedPlayersMarkAndTheLobbyKeepsItsLinkAlive) {
    auto host = test::HostNewGame(8);
    JoinHost(*host);
    ASSERT_FALSE(HasFatalFailure());
    const CLobbyTable& table = host->State().lobby;
    auto both = [&] {
        host->ProcessCommands(0);
        m_lobby.OnFrame();
    };
    m_lobby.GetFirstNameBox().SetText("Jon");
    m_lobby.GetFamilyNameBox().SetText("Lund");
    m_lobby.SetOwnTown(5);
    Click(m_lobby.GetAcceptButton(), m_lobby);
    ASSERT_TRUE(test::PollUntil([&] { return m_lobby.GetOkButton().IsEnabled(); }, both)) << "his entry is whole";
    for (bool ready : {true, false}) {
        SCOPED_TRACE(ready);
        Click(m_lobby.GetOkButton(), m_lobby);
        EXPECT_TRUE(test::PollUntil([&] { return table.slots[1].ready == ready; }, both));
    }

    // Nothing else goes out while the lobby only waits: each word the
    // lobby sends is a keep-alive, 201 frames after the last.
    std::vector<int> sent;
    uint64_t queued = TheSession().queuedTotal;
    for (int frame = 1; frame <= 450; ++frame) {
        m_lobby.OnFrame();
        if (TheSession().queuedTotal != queued) sent.push_back(frame);
        queued = TheSession().queuedTotal;
    }
    ASSERT_GE(sent.size(), 2u);
    for (size_t i = 1; i < sent.size(); ++i) EXPECT_EQ(sent[i] - sent[i - 1], 201);
    host->Transport().EndNetworkSession();
}

TEST_F(LobbyScreen, AMerchantAnotherSlotPlaysCannotBeChosenTheOwnCan) {
    SavedGameLobby();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint16_t> list = m_lobby.GetMerchantList();
    ASSERT_GE(list.size(), 3u);
    auto& seats = TheSession().MutableState().slotMerchant;
    seats.fill(kNoSlotMerchant);
    seats[0] = list[0];
    seats[3] = list[1];
    seats[5] = list[1];
    m_lobby.EnterHostView();
    struct Case {
        int row;
        bool selectable;
    };
    const Case cases[] = {{0, true}, {1, false}, {2, true}, {-1, false}, {static_cast<int>(list.size()), false}};
    for (const Case& c : cases) EXPECT_EQ(m_lobby.IsMerchantSelectable(c.row), c.selectable) << c.row;
    EXPECT_EQ(m_lobby.FindSlot(list[1]), 1);
    EXPECT_EQ(m_lobby.FindSlot(kNoSlotMerchant - 1), -1);
    EXPECT_FALSE(m_lobby.IsSlotFree(list[1]));
    EXPECT_TRUE(m_lobby.IsSlotFree(list[2]));
}

TEST_F(LobbyScreen, TabGoesFromTheNamesToTheChatLineAndBack) {
    HostLobby("Hanna", "Vogt", 3);
    CDrawable* const order[] = {&m_lobby.GetFirstNameBox(), &m_lobby.GetFamilyNameBox(), &m_lobby.GetChatBox(),
                                &m_lobby.GetFirstNameBox()};
    for (CDrawable* next : order) {
        m_lobby.OnKeyDown(kVkTab, 1, 0);
        EXPECT_EQ(m_lobby.GetFocusChild(), next);
    }
}

TEST_F(LobbyScreen, TheChatViewFollowsTheEndAndStaysOnOlderLines) {
    HostLobby("Hanna", "Vogt", 3);
    CLobbyTable& lobby = TheSession().MutableState().lobby;
    const int rows = m_lobby.VisibleChatRows();
    auto add = [&](int lines) {
        for (int i = 0; i < lines; ++i) {
            lobby.slots[2].pendingChat = "linea " + std::to_string(lobby.chatLinesAdded);
            lobby.AddChatLine(2);
        }
        m_lobby.OnFrame();
    };
    add(rows + 5);
    EXPECT_EQ(m_lobby.GetChatTop(), 5) << "a view at the end follows it; rows " << rows << " lines " << lobby.chat.size();
    add(100 - rows - 5);
    ASSERT_EQ(lobby.chat.size(), 100u);
    EXPECT_EQ(m_lobby.GetChatTop(), 100 - rows);
    // A view scrolled back stays on its lines when the 101st drops the first.
    m_lobby.ScrollChat(10 - m_lobby.GetChatTop());
    ASSERT_EQ(m_lobby.GetChatTop(), 10);
    const std::string shown = lobby.chat[10].text;
    add(1);
    ASSERT_EQ(lobby.chat.size(), 100u);
    EXPECT_EQ(lobby.chat[static_cast<size_t>(m_lobby.GetChatTop())].text, shown);
    // Back at the end, the view follows again.
    m_lobby.ScrollChat(1000);
    add(1);
    EXPECT_EQ(m_lobby.GetChatTop(), 100 - rows);
}

TEST(AddressBoard, OnlyFourNumbersOfAByteEachMakeAnAddress) {
    struct Case {
        const char* text;
        uint32_t address;
    };
    const Case cases[] = {
        {"192.168.0.5", 192u | 168u << 8 | 0u << 16 | 5u << 24},
        {"127.0.0.1", 127u | 1u << 24},
        {"192.168.0", 0},
        {"0.0.0.0", 0},
        {"256.0.0.0", 0}, // would fold into the next byte and name another machine
        {"1.2.3.4.5", 0},
        {"1..3.4", 0},
        {" 1.2.3.4", 0},
        {"1.2.3.4 ", 0},
        {"-1.2.3.4", 0},
        {"1.2.3.0004", 0},
        {"", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CIPAddressScreen::ParseAddress(c.text), c.address) << c.text;
    const uint32_t a = CIPAddressScreen::ParseAddress("192.168.0.5");
    uint8_t bytes[4];
    std::memcpy(bytes, &a, 4);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 4), (std::vector<uint8_t>{192, 168, 0, 5})) << "the order typed";
}

TEST_F(LobbyScreen, TheAddressBoardKeepsABadAddressOpenAndGivesAGoodOne) {
    CIPAddressScreen& board = m_lobby.GetAddressScreen();
    struct Case {
        const char* text;
        int result;
        uint32_t address;
    };
    const Case cases[] = {{"10.0.0.7", kScreenLeave, 10u | 7u << 24}, {"10.0.0", kScreenContinue, 0},
                          {"300.1.1.1", kScreenContinue, 0}, {"0.0.0.0", kScreenContinue, 0}};
    for (const Case& c : cases) {
        board.GetField().SetText(c.text);
        EXPECT_EQ(Click(board.GetOkButton(), board), c.result) << c.text;
        EXPECT_EQ(board.GetAddress(), c.address) << c.text;
    }
    EXPECT_EQ(Click(board.GetCancelButton(), board), kScreenBack);
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(board.OnFrame(), kScreenBack);
    EXPECT_EQ(g_KeyState[kVkEscape], 0);
}

TEST_F(LobbyScreen, TheGenderPairShowsTheChoiceAndTheSlotTakesIt) {
    HostLobby("Hanna", "Vogt", 3);
    const CLobbyTable& lobby = TheSession().State().lobby;
    EXPECT_TRUE(m_lobby.GetMaleButton().IsVisible());
    struct Step {
        bool female;
        bool male;
    };
    for (const Step s : {Step{true, false}, Step{false, true}, Step{true, false}}) {
        Click(s.female ? m_lobby.GetFemaleButton() : m_lobby.GetMaleButton(), m_lobby);
        EXPECT_EQ(m_lobby.IsOwnMale(), s.male);
        EXPECT_EQ(m_lobby.GetMaleButton().IsEnabled(), !s.male) << "the disabled one shows the choice";
        EXPECT_EQ(m_lobby.GetFemaleButton().IsEnabled(), s.male);
    }
    Click(m_lobby.GetAcceptButton(), m_lobby);
    EXPECT_TRUE(FramesUntil([&] { return lobby.slots[0].infoReceived && !lobby.slots[0].male; }));
}

TEST_F(LobbyScreen, AMerchantTheHostSeatsInTheOwnSlotFillsItsFields) {
    SavedGameLobby();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint16_t> list = m_lobby.GetMerchantList();
    ASSERT_GE(list.size(), 2u);
    CGameState& state = TheSession().MutableState();
    m_lobby.EnterHostView();
    CMerchant& merchant = *state.world.GetMerchant(list[1]);
    merchant.computerFlags = kFreeSeat;
    TheSession().QueueCommand(cmd::ChooseSlotMerchant{0, list[1]});
    m_lobby.OnFrame();
    ASSERT_EQ(state.slotMerchant[0], list[1]);
    const std::string first(merchant.GetFirstName(state.names));
    const std::string family(merchant.GetFamilyName(state.names));
    EXPECT_EQ(m_lobby.GetFirstNameBox().GetText(), first);
    EXPECT_EQ(m_lobby.GetFamilyNameBox().GetText(), family);
    EXPECT_EQ(m_lobby.GetOwnTown(), merchant.homeTown);
    EXPECT_EQ(m_lobby.IsOwnMale(), merchant.isMale != 0);
    EXPECT_EQ(state.lobby.slots[0].name, std::string(1, first.front()) + ". " + family);
}

TEST_F(LobbyScreen, TheHostClosesAndOpensSlotsAndTheMatcherHearsHowManyPlay) {
    // Another test of this binary may hold the matchmaking socket a moment.
    std::optional<MatcherSocket> matcher;
    ASSERT_TRUE(test::PollUntil([&] { return matcher.emplace().bound; }, [] {}));
    SetStartedByMatcher(true);
    HostLobby("Hanna", "Vogt", 3);
    while (matcher->Next()) {
    }
    const CLobbyTable& lobby = TheSession().State().lobby;
    CNetTransport& net = TheSession().Network();
    m_lobby.OnFrame();
    EXPECT_TRUE(m_lobby.GetCloseSlotButton(0).IsVisible());
    EXPECT_FALSE(m_lobby.GetCloseSlotButton(0).IsEnabled()) << "the host's own slot stays";
    EXPECT_FALSE(m_lobby.GetOpenSlotButton(3).IsVisible());
    ASSERT_TRUE(m_lobby.GetCloseSlotButton(3).IsEnabled());

    struct Step {
        bool open;
        int slot;
        const char* max;
    };
    const Step steps[] = {{false, 3, "MAX7"}, {false, 5, "MAX6"}, {true, 3, "MAX7"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.max);
        Click(s.open ? m_lobby.GetOpenSlotButton(s.slot) : m_lobby.GetCloseSlotButton(s.slot), m_lobby);
        const uint8_t occupancy = s.open ? CLobbySlot::kTaken : CLobbySlot::kFree;
        EXPECT_TRUE(FramesUntil([&] { return lobby.slots[static_cast<size_t>(s.slot)].state == occupancy; }));
        EXPECT_EQ(net.SlotState(static_cast<uint32_t>(s.slot)), s.open ? CNetTransport::kSlotOpen : CNetTransport::kSlotClosed);
        EXPECT_EQ(m_lobby.GetOpenSlotButton(s.slot).IsVisible(), !s.open);
        EXPECT_EQ(m_lobby.GetCloseSlotButton(s.slot).IsVisible(), s.open);
        EXPECT_EQ(matcher->Next(), Bytes(std::string_view(s.max, 5)));
    }
    EXPECT_EQ(lobby.SlotMask(), 0xFF & ~(1 << 5));
}

TEST_F(LobbyScreen, JugarStartsANewNetworkGameOnTheHostAndItsJoinedPlayer) {
    HostLobby("Hanna", "Vogt", 3);
    LoadNewGameTables(TheSession(), true);
    ASSERT_FALSE(HasFatalFailure());
    auto client = test::Client();
    LoadNewGameTables(*client, false);
    ASSERT_EQ(client->JoinGame(test::kLoopback, TheSession().Network().GamePort()), 0);
    auto both = [&] {
        client->ProcessCommands(0);
        m_lobby.OnFrame();
    };
    ASSERT_TRUE(test::PollUntil([&] { return client->ownSlot == 1; }, both));
    // His entry as his session sends it on joining comes first.
    ASSERT_TRUE(test::PollUntil([&] { return TheSession().State().lobby.slots[1].infoReceived; }, both));
    TheSession().QueueCommand(cmd::SetLobbySlots{0x03, 0});
    client->QueueCommand(cmd::SetLobbySlotInfo{1, 5 | cmd::SetLobbySlotInfo::kReadyBit, 1, 0, "P. Berg"});
    ASSERT_TRUE(test::PollUntil([&] { return m_lobby.GetOkButton().IsEnabled(); }, both)) << "every taken slot ready";
    Click(m_lobby.GetOkButton(), m_lobby);
    int result = kScreenContinue;
    ASSERT_TRUE(test::PollUntil([&] { return result == kScreenLeave && client->IsRunning(); }, [&] {
        client->ProcessCommands(0);
        if (result == kScreenContinue) result = m_lobby.OnFrame();
    }));
    const CWorld& world = TheSession().State().world;
    const CMerchant* own = world.GetMerchant(static_cast<uint16_t>(TheSession().localMerchant));
    const CMerchant* his = client->State().world.GetMerchant(static_cast<uint16_t>(client->localMerchant));
    ASSERT_TRUE(own && his);
    EXPECT_EQ(own->homeTown, 3);
    EXPECT_EQ(his->homeTown, 5);
    EXPECT_NE(TheSession().localMerchant, client->localMerchant);
    EXPECT_EQ(client->State().world.GetMerchantCount(), world.GetMerchantCount());
    client->Transport().EndNetworkSession();
}

// A new network game is built alike on the host and on the machine that
// joined it, each from its own tables and what the host sends, and stays
// alike day by day. Both start as the programs start them: the host with
// the map and the names its settings read, the joined machine with nothing
// read of its own.
TEST_F(LobbyScreen, ANewNetworkGameStaysAlikeOnTheHostAndItsJoinedPlayerDayByDay) {
    HostLobby("Hanna", "Vogt", 3);
    CGameSession& host = TheSession();
    {
        namespace fs = std::filesystem;
        fs::create_directories("maps");
        if (!fs::exists("maps/Standard24.gmf"))
            fs::create_symlink(fs::path(VELMORA_DATA_DIR) / "maps/Standard24.gmf", "maps/Standard24.gmf");
        ASSERT_TRUE(host.LoadMapSetup("Standard24"));
        host.LoadNameLists();
    }
    // The lobby's frame hands the map to the network before anyone joins.
    m_lobby.OnFrame();
    struct PutBack {
        std::unique_ptr<CGameScreenBase> screen;
        ~PutBack() { g_GameScreen = std::move(screen); }
    } gameScreen{std::move(g_GameScreen)};
    auto client = test::Client();
    TwoMachineDays view(host, *client);
    ASSERT_EQ(client->JoinGame(test::kLoopback, host.Network().GamePort()), 0);
    auto both = [&] {
        client->ProcessCommands(0);
        m_lobby.OnFrame();
    };
    ASSERT_TRUE(test::PollUntil([&] { return client->ownSlot == 1 && client->State().lobby.mapReceived; }, both))
        << "the host's map did not come";
    ASSERT_TRUE(test::PollUntil([&] { return host.State().lobby.slots[1].infoReceived; }, both));
    host.QueueCommand(cmd::SetLobbySlots{0x03, 0});
    StoreOwnLobbyEntry(*client, 1, CLobbySlot{}, "Per", "Berg");
    client->QueueCommand(cmd::SetLobbySlotInfo{1, 7 | cmd::SetLobbySlotInfo::kReadyBit, 1, 0, "P. Berg"});
    ASSERT_TRUE(test::PollUntil([&] { return m_lobby.GetOkButton().IsEnabled(); }, both)) << "every taken slot ready";
    Click(m_lobby.GetOkButton(), m_lobby);
    int result = kScreenContinue;
    ASSERT_TRUE(test::PollUntil([&] { return result == kScreenLeave && client->IsRunning(); }, [&] {
        client->ProcessCommands(0);
        if (result == kScreenContinue) result = m_lobby.OnFrame();
    }));
    // The host's clock stands from here; the days go by as the headless
    // runner gives them. A mark the host sends round tells when both
    // machines have run all the host queued before it.
    const uint32_t clock = GetGameClock();
    int32_t probe = 0;
    std::array<int32_t, 2> heard{};
    host.onKeepAlive = [&](const CGameCommand& c) { heard[0] = std::max(heard[0], c.a1); };
    client->onKeepAlive = [&](const CGameCommand& c) { heard[1] = std::max(heard[1], c.a1); };
    // The program's session outlives this test; its listener must not.
    struct ForgetKeepAlive {
        CGameSession& session;
        ~ForgetKeepAlive() { session.onKeepAlive = nullptr; }
    } forget{host};
    auto settle = [&] {
        for (int tries = 0; tries < 100; ++tries) {
            const uint64_t queued = host.queuedTotal;
            host.QueueCommand(CGameCommand(kLobbyKeepAlive, ++probe, 0, 0));
            const bool round = test::PollUntil([&] { return heard[0] == probe && heard[1] == probe; }, [&] {
                host.ProcessCommands(clock);
                client->ProcessCommands(0);
            });
            if (!round) return false;
            if (host.queuedTotal == queued + 1) return true;
        }
        return false;
    };
    ASSERT_TRUE(settle());
    EXPECT_EQ(HashSharedGame(client->State()), HashSharedGame(host.State())) << "alike at the start";
    constexpr uint32_t kDays = 6;
    const uint32_t firstDay = host.State().world.tick / kTicksPerDay;
    for (uint32_t d = 1; d <= kDays; ++d) {
        const auto now = static_cast<int32_t>(host.State().world.tick);
        host.QueueCommand(
            CGameCommand(kAdvanceTimeMsg, now, static_cast<int32_t>((firstDay + d) * kTicksPerDay), 0, 0));
        ASSERT_TRUE(settle()) << "day " << d;
    }
    for (uint32_t day = firstDay + 1; day <= firstDay + kDays; ++day) {
        ASSERT_TRUE(view.days[0].count(day) && view.days[1].count(day)) << "day " << day - firstDay;
        EXPECT_EQ(view.days[1].at(day), view.days[0].at(day)) << "day " << day - firstDay;
    }
    client->Transport().EndNetworkSession();
}

TEST_F(LobbyScreen, TheHostsBackEndsTheGameForItsJoinedPlayer) {
    HostLobby("Hanna", "Vogt", 3);
    auto client = test::Client();
    ASSERT_EQ(client->JoinGame(test::kLoopback, TheSession().Network().GamePort()), 0);
    auto both = [&] {
        client->ProcessCommands(0);
        m_lobby.OnFrame();
    };
    ASSERT_TRUE(test::PollUntil([&] { return client->ownSlot == 1; }, both));
    ASSERT_TRUE(test::PollUntil([&] { return TheSession().Network().CountActiveConnections() == 1; }, both));
    // A player has joined: the host is asked once whether he leaves, and a
    // no keeps the lobby.
    test::AnsweringBox& box = UseAnsweringBox();
    box.answer = kScreenBack;
    Click(m_lobby.GetBackButton(), m_lobby);
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0], std::string("¿Realmente quieres abandonar la partida?"_cp));
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kHosting);
    box.answer = kScreenLeave;
    Click(m_lobby.GetBackButton(), m_lobby);
    EXPECT_EQ(box.asked.size(), 2u);
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kChoosing);
    EXPECT_EQ(TheSession().modeFlags, 0u);
    EXPECT_TRUE(test::PollUntil([&] { return !client->IsNetwork(); }, [&] { client->ProcessCommands(0); }));
    client->ProcessCommands(0);
    EXPECT_TRUE(client->State().lobby.sessionEnded);
    EXPECT_EQ(client->State().lobby.statusPair, CLobbyTable::kHostEndedGame) << "El servidor ha concluido";
    client->Transport().EndNetworkSession();
}

TEST_F(LobbyScreen, AJoinedPlayerWhoLeavesKeepsHisSlotOpenForAnother) {
    auto host = test::HostNewGame(4);
    JoinHost(*host);
    ASSERT_FALSE(HasFatalFailure());
    const CLobbyTable& lobby = host->State().lobby;
    Click(m_lobby.GetBackButton(), m_lobby);
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kChoosing);
    EXPECT_EQ(TheSession().modeFlags, 0u);
    EXPECT_TRUE(test::PollUntil([&] { return !lobby.slots[1].infoReceived; }, [&] { host->ProcessCommands(0); }));
    EXPECT_EQ(lobby.slots[1].state, CLobbySlot::kTaken) << "open for another player";
    EXPECT_FALSE(lobby.sessionEnded) << "the host plays on";
    host->Transport().EndNetworkSession();
}

TEST_F(LobbyScreen, AJoinedPlayerWhoseHostIsGoneIsBackAtTheChoice) {
    auto host = test::HostNewGame(4);
    JoinHost(*host);
    ASSERT_FALSE(HasFatalFailure());
    host->Transport().EndNetworkSession();
    host->ProcessCommands(0);
    EXPECT_TRUE(FramesUntil([&] { return m_lobby.GetLobbyState() == CMultiplayerScreen::kChoosing; }));
    EXPECT_EQ(TheSession().modeFlags, 0u);
}

// A joined machine waits for the host's data with nothing of its lobby to
// press or type into: a new game's map opens the lobby; a host that sends
// nothing is given up after the wait's limit ("El servidor no responde"),
// and one that goes while it waits brings "La conexión al servidor". Either
// way the controls are back on the screen.
TEST_F(LobbyScreen, AJoinedMachineWaitsForTheHostsDataButNotForEver) {
    test::AnsweringBox& box = UseAnsweringBox();
    CGameSession& session = TheSession();
    auto onScreen = [&](const CDrawable& d) { return m_lobby.IndexOfChild(&d) >= 0; };
    auto controlsOnScreen = [&] {
        return onScreen(m_lobby.GetBackButton()) && onScreen(m_lobby.GetOkButton()) &&
               onScreen(m_lobby.GetFirstNameBox()) && onScreen(m_lobby.GetChatBox()) &&
               onScreen(m_lobby.GetCloseSlotButton(1));
    };
    auto joined = [&](CGameSession& host) {
        Click(m_lobby.GetKindButton(CMultiplayerScreen::kInternet), m_lobby);
        EXPECT_TRUE(m_lobby.JoinAt(CIPAddressScreen::ParseAddress("127.0.0.1"), host.Network().GamePort()));
        EXPECT_TRUE(m_lobby.IsWaitingForHost());
        EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kJoined);
        EXPECT_FALSE(onScreen(m_lobby.GetBackButton()) || onScreen(m_lobby.GetOkButton()) ||
                     onScreen(m_lobby.GetFirstNameBox()) || onScreen(m_lobby.GetChatBox()) ||
                     onScreen(m_lobby.GetCloseSlotButton(1)))
            << "nothing of the lobby can be pressed while it waits";
    };
    auto both = [](CGameSession& host, CMultiplayerScreen& lobby) {
        return [&host, &lobby] {
            host.ProcessCommands(0);
            lobby.OnFrame();
        };
    };

    {
        SCOPED_TRACE("a new game's map arrives");
        auto host = test::HostNewGame(4);
        joined(*host);
        ASSERT_TRUE(test::PollUntil([&] { return !m_lobby.IsWaitingForHost(); }, both(*host, m_lobby)));
        EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kJoined);
        EXPECT_TRUE(controlsOnScreen());
        ASSERT_TRUE(session.mapSetup);
        EXPECT_EQ(session.mapSetup->count, 3);
        EXPECT_TRUE(test::PollUntil([&] { return m_lobby.GetOwnSlot() == 1; }, both(*host, m_lobby)));
        EXPECT_TRUE(box.asked.empty());
        Click(m_lobby.GetBackButton(), m_lobby);
        EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kChoosing);
        host->Transport().EndNetworkSession();
    }
    {
        SCOPED_TRACE("the host sends nothing");
        auto host = test::Host(4);
        constexpr uint32_t kLimitMs = 400;
        m_lobby.SetHostWaitLimit(kLimitMs);
        const auto start = std::chrono::steady_clock::now();
        joined(*host);
        // What the waiting machine shows: the two lines, no lobby.
        {
            g_ScreenList.AddScreen(&m_lobby);
            m_lobby.Invalidate();
            test::DrawnTextRecorder recorder;
            g_ScreenList.RunFrame();
            g_ScreenList.RemoveScreen(&m_lobby);
            std::vector<std::string> texts;
            for (const DrawnText& t : recorder.texts) texts.push_back(t.text);
            for (std::string line : {"Espera, se va a transmitir", "una partida guardada."})
                EXPECT_NE(std::find(texts.begin(), texts.end(), line), texts.end()) << line;
            EXPECT_EQ(std::find(texts.begin(), texts.end(), "Listo"), texts.end());
        }
        ASSERT_TRUE(test::PollUntil([&] { return m_lobby.GetLobbyState() == CMultiplayerScreen::kChoosing; },
                                    both(*host, m_lobby)));
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kLimitMs));
        const auto [first, second] = CMultiplayerScreen::StatusLines(24);
        ASSERT_EQ(box.asked.size(), 1u);
        EXPECT_EQ(box.asked.back(), first + " " + second);
        EXPECT_EQ(session.modeFlags, 0u);
        EXPECT_FALSE(m_lobby.IsWaitingForHost());
        EXPECT_TRUE(controlsOnScreen());
        host->Transport().EndNetworkSession();
        m_lobby.SetHostWaitLimit(CMultiplayerScreen::kHostWaitMs);
    }
    {
        SCOPED_TRACE("the host goes while the machine waits");
        auto host = test::Host(4);
        joined(*host);
        host->Transport().EndNetworkSession();
        host->ProcessCommands(0);
        ASSERT_TRUE(FramesUntil([&] { return m_lobby.GetLobbyState() == CMultiplayerScreen::kChoosing; }));
        const auto [first, second] = CMultiplayerScreen::StatusLines(28);
        ASSERT_EQ(box.asked.size(), 2u);
        EXPECT_EQ(box.asked.back(), first + " " + second);
        EXPECT_EQ(session.modeFlags, 0u);
        EXPECT_TRUE(controlsOnScreen());
    }
}

TEST_F(LobbyScreen, ThePlayerListOffersSeatlessMerchantsAndGreysTakenOnes) {
    SavedGameLobby();
    ASSERT_FALSE(HasFatalFailure());
    const std::vector<uint16_t> list = m_lobby.GetMerchantList();
    ASSERT_GE(list.size(), 4u);
    CGameState& state = TheSession().MutableState();
    for (size_t row : {0u, 2u, 3u}) state.world.GetMerchant(list[row])->computerFlags = kFreeSeat;
    state.slotMerchant[3] = list[0];
    m_lobby.EnterHostView();
    CPlayerListScreen& players = m_lobby.GetPlayerList();
    players.Prepare(-1);
    players.Update();
    EXPECT_EQ(m_lobby.GetSelectedMerchant(), 2) << "the first seatless merchant nobody holds";
    EXPECT_EQ(players.RowColour(0), velmora::frontend::kDisabled);
    EXPECT_EQ(players.RowColour(2), velmora::frontend::kChosen);
    EXPECT_EQ(players.RowColour(3), 0xFFB0B0FFu);

    const int h = players.GetRowHeight();
    auto row = [&](int r) { return Point3{CPlayerListScreen::kLeft + 20, CPlayerListScreen::kTop + r * h + h / 2, 0}; };
    players.HandleMouseEvent(row(0), kMouseMove);
    EXPECT_EQ(players.GetHoveredRow(), -1) << "a merchant another slot holds is not hovered";
    players.HandleMouseEvent(row(0), kMouseLeftUp);
    EXPECT_EQ(m_lobby.GetSelectedMerchant(), 2) << "nor chosen";
    // Releases on two rows are no double click; two on one row are.
    players.HandleMouseEvent(row(3), kMouseLeftUp);
    players.HandleMouseEvent(row(1), kMouseLeftUp);
    EXPECT_FALSE(players.IsDoubleClick());
    EXPECT_EQ(m_lobby.GetSelectedMerchant(), 1);
    // The pointer moving on the row before the frame keeps it.
    players.HandleMouseEvent(row(1), kMouseLeftUp);
    players.HandleMouseEvent(row(1), kMouseMove);
    EXPECT_TRUE(players.IsDoubleClick());
    EXPECT_EQ(players.OnFrame(), kScreenLeave);
    EXPECT_EQ(m_lobby.GetListMerchant(m_lobby.GetSelectedMerchant()), list[1]);
    EXPECT_EQ(Click(players.GetCancelButton(), players), kScreenBack);
    // The session's end closes the list.
    TheSession().modeFlags = 0;
    EXPECT_EQ(players.OnFrame(), kScreenBack);
}

} // namespace

namespace {

TEST_F(LobbyScreen, ASavedGameAtOneComputerSeatsItsPlayersAndBuildsTheGameScreenBeforeTheTurns) {
    const std::vector<uint16_t> free = SeatSavedGameAtOneComputer();
    ASSERT_FALSE(HasFailure());
    CGameSession& session = TheSession();
    using Seat = CMultiplayerScreen::Seat;
    const auto& seats = m_lobby.GetSeats();
    const CGameState& state = session.State();
    for (size_t slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(seats[slot].merchant, free[slot]);
        EXPECT_TRUE(seats[slot].hasData);
        EXPECT_EQ(state.slotMerchant[slot], free[slot]) << "taken by command";
        EXPECT_EQ(state.world.GetMerchant(free[slot])->computerFlags, 0);
    }
    EXPECT_EQ(seats[0].occupancy, Seat::kPlayer | Seat::kMarked);
    EXPECT_EQ(seats[1].occupancy, Seat::kPlayer);
    EXPECT_EQ(seats[2].occupancy, 0);
    const CMerchant& first = *state.world.GetMerchant(free[0]);
    EXPECT_EQ(m_lobby.GetFirstNameBox().GetText(), first.GetFirstName(state.names));
    EXPECT_EQ(m_lobby.GetOwnTown(), first.homeTown);
    EXPECT_TRUE(m_lobby.GetMerchantsButton().IsVisible());
    EXPECT_FALSE(m_lobby.GetAcceptButton().IsVisible());

    // An empty seat opens the player list: left without a merchant, the
    // first seat stays marked; a merchant taken there marks the new seat.
    const uint16_t third = m_lobby.GetMerchantList().front() == free[0] ? m_lobby.GetMerchantList()[1]
                                                                       : m_lobby.GetMerchantList().front();
    session.MutableState().world.GetMerchant(third)->computerFlags = kFreeSeat;
    bool take = false;
    AnswerPlayerList([&](int) { return take; });
    Click(m_lobby.GetOpenSlotButton(4), m_lobby);
    EXPECT_EQ(m_lobby.MarkedSeat(), 0);
    EXPECT_EQ(m_lobby.GetOwnSlot(), 0);
    EXPECT_FALSE(seats[4].hasData);
    EXPECT_EQ(seats[4].occupancy, 0);
    take = true;
    Click(m_lobby.GetOpenSlotButton(4), m_lobby);
    EXPECT_EQ(m_lobby.MarkedSeat(), 4);
    EXPECT_EQ(seats[4].merchant, third) << "the free merchant nobody holds, chosen beforehand";
    EXPECT_EQ(seats[4].occupancy, Seat::kPlayer | Seat::kMarked);
    EXPECT_EQ(m_lobby.PlayerCount(), 3);
    m_pump.before = nullptr;

    test::RecordingHost host;
    host.forward = true;
    m_lobby.SetHost(&host);
    EXPECT_EQ(Click(m_lobby.GetOkButton(), m_lobby), kScreenLeave);
    const std::vector<std::string> calls = {"chart", "host 3 local VELMOR several", "192", "198", "game screen", "193",
                                            "process", "200", "process"};
    ASSERT_GE(host.calls.size(), calls.size());
    EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.begin() + static_cast<long>(calls.size())), calls)
        << "no merchant is made: the saved ones play";
    EXPECT_EQ(host.queued.back().a1, 125);
    EXPECT_EQ(host.queued.back().a2, 25);
    EXPECT_EQ(host.queued.back().a4, -1);
    EXPECT_TRUE(session.IsRunning());
    EXPECT_EQ(session.severalPlayersMode, 1u);
    EXPECT_GT(state.missions.Count(), 0u);
    EXPECT_EQ(state.world.GetMerchant(third)->computerFlags, 0) << "the third player plays his merchant";
}

TEST_F(LobbyScreen, LeavingASavedGameAtOneComputerGivesUpItsMissions) {
    SeatSavedGameAtOneComputer();
    ASSERT_FALSE(HasFailure());
    CGameSession& session = TheSession();
    Click(m_lobby.GetBackButton(), m_lobby);
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kChoosing);
    EXPECT_EQ(session.State().missions.Count(), 0u);
    EXPECT_FALSE(session.State().navigator.IsLoaded());
    EXPECT_EQ(session.modeFlags, 0u);
}

// "Borrar" on a saved game's seat: the player's merchant goes back to the
// computer, free for another seat; taken by none, the computer plays him.
TEST_F(LobbyScreen, ADeletedPlayerOfASavedGameAtOneComputerGivesHisMerchantBack) {
    const std::vector<uint16_t> free = SeatSavedGameAtOneComputer(3);
    ASSERT_FALSE(HasFailure());
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    test::AnsweringBox& box = UseAnsweringBox();
    box.answer = kScreenLeave;
    const auto& seats = m_lobby.GetSeats();
    Click(m_lobby.GetOpenSlotButton(1), m_lobby);
    ASSERT_EQ(m_lobby.MarkedSeat(), 1);
    Click(m_lobby.GetDeleteButton(), m_lobby);
    EXPECT_EQ(box.asked.size(), 1u);
    EXPECT_FALSE(seats[1].hasData);
    EXPECT_EQ(seats[1].occupancy, 0);
    EXPECT_EQ(m_lobby.MarkedSeat(), 0);
    EXPECT_EQ(state.slotMerchant[1], kNoSlotMerchant);
    EXPECT_EQ(state.world.GetMerchant(free[1])->computerFlags, kFreeSeat | 1) << "the computer runs him meanwhile";
    EXPECT_EQ(state.slotMerchant[2], free[2]) << "the others keep theirs";

    // The next empty seat is offered him first, and takes him.
    AnswerPlayerList([](int) { return true; });
    Click(m_lobby.GetOpenSlotButton(5), m_lobby);
    m_pump.before = nullptr;
    session.ProcessCommands(0);
    EXPECT_EQ(m_showings, 1);
    EXPECT_EQ(seats[5].merchant, free[1]);
    EXPECT_EQ(state.slotMerchant[5], free[1]);
    EXPECT_EQ(state.world.GetMerchant(free[1])->computerFlags, 0);

    // Deleted there too and left: the game starts with two players, and the
    // computer plays him.
    ASSERT_EQ(m_lobby.MarkedSeat(), 5);
    Click(m_lobby.GetDeleteButton(), m_lobby);
    EXPECT_EQ(m_lobby.PlayerCount(), 2);
    test::RecordingHost host;
    host.forward = true;
    m_lobby.SetHost(&host);
    EXPECT_EQ(Click(m_lobby.GetOkButton(), m_lobby), kScreenLeave);
    ASSERT_GE(host.calls.size(), 2u);
    EXPECT_EQ(host.calls[1], "host 2 local VELMOR several");
    EXPECT_TRUE(state.world.GetMerchant(free[1])->IsComputer());
    EXPECT_NE(session.localMerchant, free[1]);
    for (uint16_t seated : {free[0], free[2]}) EXPECT_TRUE(state.world.GetMerchant(seated)->IsHuman());
}

// A saved game hosted on the local network: the host takes his merchant in
// the player list, a player joins, takes another, says he is ready, and
// "Jugar" starts the game on both machines with their own merchants.
TEST_F(LobbyScreen, ASavedNetworkGameIsHostedWithTheMerchantItsHostPicks) {
    const std::string save = SaveTwoPlayerGame();
    ASSERT_FALSE(HasFatalFailure());
    CGameSession& session = TheSession();
    std::string why;
    // As the load screen leaves a game it loaded for a network lobby: its
    // file kept for the players who join.
    ASSERT_TRUE(session.LoadGameFile(save, 0, true, false, 0, &why)) << why;
    session.HostGame(2, false, "Red", false);
    session.modeFlags |= kSessionRunning;
    const std::vector<uint16_t> free = FreeSeats(session.State());
    ASSERT_EQ(free.size(), 2u);
    session.Network().gamePort = 0;
    session.Network().searchPort = test::FreeSearchPort();
    Click(m_lobby.GetKindButton(CMultiplayerScreen::kLocalNetwork), m_lobby);
    AnswerPlayerList([](int) { return true; });
    m_lobby.EnterLoadedGame();
    m_pump.before = nullptr;
    ASSERT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kHosting);
    ASSERT_TRUE(session.IsNetwork());
    EXPECT_EQ(session.hostInfo.savedGame, 1);
    const CGameState& state = session.State();
    ASSERT_TRUE(FramesUntil([&] { return state.slotMerchant[0] == free[0]; }));
    const CMerchant& own = *state.world.GetMerchant(free[0]);
    EXPECT_EQ(std::string(session.hostInfo.name.data()),
              CMultiplayerScreen::FormatGameName(own.GetFirstName(state.names), own.GetFamilyName(state.names)));
    EXPECT_EQ(m_lobby.GetFirstNameBox().GetText(), own.GetFirstName(state.names));
    EXPECT_TRUE(m_lobby.GetMerchantsButton().IsVisible());

    auto client = test::Client();
    ASSERT_EQ(client->JoinGame(test::kLoopback, session.Network().GamePort()), 0);
    auto both = [&] {
        client->ProcessCommands(0);
        m_lobby.OnFrame();
    };
    ASSERT_TRUE(test::PollUntil([&] { return client->ownSlot == 1 && client->State().lobby.setupReceived; }, both));
    client->QueueCommand(cmd::ChooseSlotMerchant{1, free[1]});
    ASSERT_TRUE(test::PollUntil([&] { return state.slotMerchant[1] == free[1]; }, both));
    session.QueueCommand(cmd::SetLobbySlots{0x03, 0});
    client->QueueCommand(cmd::SetLobbySlotInfo{1, 5 | cmd::SetLobbySlotInfo::kReadyBit, 1, 0, "P. Berg"});
    ASSERT_TRUE(test::PollUntil([&] { return m_lobby.GetOkButton().IsEnabled(); }, both)) << "every taken slot ready";
    Click(m_lobby.GetOkButton(), m_lobby);
    int result = kScreenContinue;
    ASSERT_TRUE(test::PollUntil([&] { return result == kScreenLeave && client->IsRunning(); }, [&] {
        client->ProcessCommands(0);
        if (result == kScreenContinue) result = m_lobby.OnFrame();
    }));
    EXPECT_EQ(session.localMerchant, free[0]);
    EXPECT_EQ(client->localMerchant, free[1]);
    EXPECT_EQ(HashSharedGame(client->State()), HashSharedGame(state));
    client->Transport().EndNetworkSession();
}

// A joined player of a saved game takes a merchant, and another player
// takes the same one a moment sooner: the host gives it to the other, the
// list shows again, and the second choice is the one given.
TEST_F(LobbyScreen, AJoinedPlayerWhoseMerchantIsNotGivenInTimeSeesThePlayerListAgain) {
    const std::string save = SaveTwoPlayerGame(3);
    ASSERT_FALSE(HasFatalFailure());
    auto host = std::make_unique<CGameSession>();
    std::string why;
    ASSERT_TRUE(host->LoadGameFile(save, 0, true, false, 0, &why)) << why;
    const std::vector<uint16_t> free = FreeSeats(host->State());
    ASSERT_EQ(free.size(), 3u);
    test::HostOnFreePorts(*host, 3);
    // The host's own loop runs beside the lobby's.
    std::atomic<bool> stop{false};
    std::thread hostLoop([&] {
        while (!stop.load()) {
            host->ProcessCommands(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    struct Stop {
        std::atomic<bool>& flag;
        std::thread& loop;
        ~Stop() {
            flag.store(true);
            if (loop.joinable()) loop.join();
        }
    } stopper{stop, hostLoop};
    host->QueueCommand(cmd::ChooseSlotMerchant{0, free[0]});
    auto other = test::Client();
    ASSERT_EQ(other->JoinGame(test::kLoopback, host->Network().GamePort()), 0);
    ASSERT_TRUE(test::PollUntil([&] { return other->ownSlot == 1 && other->State().lobby.setupReceived; },
                                [&] { other->ProcessCommands(0); }));

    // The other player takes the merchant the list offers just as this one
    // says OK.
    bool taken = false;
    AnswerPlayerList(
        [&](int) {
            if (!taken) other->QueueCommand(cmd::ChooseSlotMerchant{1, free[1]});
            taken = true;
            return true;
        },
        [&](int) { other->ProcessCommands(0); });
    Click(m_lobby.GetKindButton(CMultiplayerScreen::kInternet), m_lobby);
    ASSERT_TRUE(m_lobby.JoinAt(CIPAddressScreen::ParseAddress("127.0.0.1"), host->Network().GamePort()));
    ASSERT_TRUE(FramesUntil([&] { return m_lobby.IsSavedGame(); }));
    EXPECT_EQ(m_showings, 2) << "shown again when the merchant went to another";
    EXPECT_EQ(m_lobby.GetLobbyState(), CMultiplayerScreen::kJoined);
    CGameSession& session = TheSession();
    ASSERT_EQ(session.ownSlot, 2);
    const CGameState& state = session.State();
    EXPECT_EQ(state.slotMerchant[1], free[1]);
    EXPECT_EQ(state.slotMerchant[2], free[2]);
    stop.store(true);
    hostLoop.join();
    EXPECT_TRUE(test::PollUntil([&] { return host->State().slotMerchant[2] == free[2]; },
                                [&] { host->ProcessCommands(0); }));
    const CMerchant& his = *state.world.GetMerchant(free[2]);
    EXPECT_EQ(m_lobby.GetFamilyNameBox().GetText(), his.GetFamilyName(state.names));
    EXPECT_TRUE(m_lobby.GetOkButton().IsEnabled());
    EXPECT_FALSE(m_lobby.GetAcceptButton().IsVisible());
    EXPECT_TRUE(m_lobby.GetMerchantsButton().IsVisible());
    other->Transport().EndNetworkSession();
    host->Transport().EndNetworkSession();
}

// The lobby joins a headless host of a saved game as a player does, takes
// its merchant in the player list and plays: every day begins with the
// host's hash.
TEST_F(LobbyScreen, ALobbyPlayerOfAHeadlessHostsSavedGameKeepsItsHashEveryDay) {
    const std::string save = SaveTwoPlayerGame();
    ASSERT_FALSE(HasFatalFailure());
    constexpr uint32_t kDays = 4;
    test::RunnerProcess host({"--host", "0", "--players", "2", "--search-port", "0", save, std::to_string(kDays)},
                             (std::filesystem::current_path() / "host.out").string());
    ASSERT_TRUE(host.Started());
    unsigned port = 0;
    ASSERT_TRUE(test::PollUntil([&] { return std::sscanf(host.Output().c_str(), "port %u", &port) == 1 || !host.Running(); }))
        << host.Errors();
    ASSERT_NE(port, 0u) << host.Errors();

    // The days are heard from the join on; the game screen, which would
    // hear them in its place, is not needed here.
    struct PutBack {
        std::unique_ptr<CGameScreenBase> screen;
        ~PutBack() { g_GameScreen = std::move(screen); }
    } gameScreen{std::move(g_GameScreen)};
    CGameSession& session = TheSession();
    DayHashes view(session, m_savedDay);
    AnswerPlayerList([](int) { return true; });
    Click(m_lobby.GetKindButton(CMultiplayerScreen::kInternet), m_lobby);
    ASSERT_TRUE(m_lobby.JoinAt(CIPAddressScreen::ParseAddress("127.0.0.1"), static_cast<uint16_t>(port)));
    ASSERT_TRUE(FramesUntil([&] { return m_lobby.IsSavedGame(); })) << host.Output();
    EXPECT_EQ(m_showings, 1);
    ASSERT_EQ(session.ownSlot, 1);
    const uint16_t mine = session.State().slotMerchant[1];
    EXPECT_NE(mine, kNoSlotMerchant);
    EXPECT_EQ(session.localMerchant, mine);
    int result = kScreenContinue;
    ASSERT_TRUE(test::PollUntil([&] { return result == kScreenLeave; }, [&] { result = m_lobby.OnFrame(); }))
        << host.Output();
    EXPECT_NE(host.Output().find("slot 0 merchant"), std::string::npos);

    uint32_t clock = 20000;
    ASSERT_TRUE(test::PollUntil([&] { return view.days.count(kDays); }, [&] {
        clock += 16;
        session.ProcessCommands(clock);
    })) << host.Output();
    session.AnnounceLeave();
    ASSERT_TRUE(test::PollUntil([&] { return !host.Running(); }, [&] { session.ProcessCommands(clock += 16); }));
    EXPECT_EQ(host.Code(), 0) << host.Errors();
    const std::map<uint32_t, std::string> hostDays = host.Days();
    ASSERT_EQ(hostDays.size(), kDays) << host.Output();
    for (const auto& [day, hash] : hostDays) {
        ASSERT_TRUE(view.days.count(day)) << day;
        EXPECT_EQ(view.days.at(day), hash) << "day " << day;
    }
}

} // namespace
