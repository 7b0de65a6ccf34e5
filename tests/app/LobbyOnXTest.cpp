// The lobby in the real program on a virtual X server: the menu's entry
// shows the choice of the kind of game; "En red local" and "Crear una
// partida" lead through the new game's settings into the hosting lobby,
// with the host's slot filled and the other slots open; a chat line typed
// there comes back in the chat in the own colour; "Atrás" returns to the
// settings, whose OK hosts the game again. "En un solo ordenador"
// seats two players at one computer, and "Jugar" starts their game. A saved
// network game hosted by one program is joined by a second program on a
// screen of its own; each player takes a merchant of the game in the player
// list, and "Jugar" starts the game on both; the save the host asks for a
// day later holds the same game on both machines. A new network game: the second
// program joins it at 127.0.0.1, waits for the host's map, enters its
// player's names and town and says it is ready; both play, and the save the
// host asks for days later is the same file on both machines.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/TownOnX.h"
#include "app/XGrab.h"
#include "session/SaveBlocks.h"

#include <algorithm>
#include <iostream>

using namespace velmora::test::xgrab;

namespace {

// Where the lobby's buttons stand (800 x 600).
constexpr int kActionsX = 556, kCreateY = 128, kJoinY = 164, kLoadY = 200;
constexpr int kKindsX = 186, kOneComputerY = 437, kLocalNetworkY = 467, kInternetY = 495;
constexpr int kLobbyOkX = 640, kLobbyOkY = 540;
// The slots' open and close buttons, a row apart.
constexpr int kSlotButtonX = 378, kSlotButtonY = 112, kSlotStep = 28;
// The address board: its field and its OK; the player list's OK.
constexpr int kAddressFieldX = 400, kAddressFieldY = 292, kAddressOkX = 285, kAddressOkY = 356;
constexpr int kListOkX = 690, kListOkY = 566;
// The message box's OK.
constexpr int kBoxOkX = 400, kBoxOkY = 355;
// The own player's "Aceptar" and town button.
constexpr int kAcceptCentreX = 190, kAcceptY = 556, kTownButtonY = 477;
// "Guardar partida" on the options; the save board's name field and its
// "Guardar".
constexpr int kOptionsSaveX = 383, kOptionsSaveY = 556;
constexpr int kSaveNameX = 590, kSaveNameY = 150, kSaveButtonX = 655, kSaveButtonY = 540;

// The lobby's boards: the timber strip along the top over the dark harbour.
bool BoardShown(const Grab& g) {
    const uint8_t* timber = g.At(400, 30);
    const uint8_t* harbour = g.At(760, 300);
    return timber[0] > timber[2] + 20 && harbour[2] > harbour[0];
}

// White ink in a rectangle.
int WhiteInk(const Grab& g, int left, int top, int right, int bottom) {
    int white = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (g.At(x, y)[0] > 200 && g.At(x, y)[1] > 200 && g.At(x, y)[2] > 200) ++white;
    return white;
}

// A turn's notice: the pale parchment over the town's middle.
bool TurnNoticeShown(const Grab& g) {
    int pale = 0, all = 0;
    for (int y = 240; y < 400; y += 2)
        for (int x = 150; x < 360; x += 2, ++all)
            if (g.At(x, y)[0] > 190 && g.At(x, y)[1] > 170 && g.At(x, y)[2] > 120) ++pale;
    return pale * 100 / all > 60;
}

// The actions are written white once a kind is chosen (grey before): a
// click on one before the program's frame took the kind would be lost.
bool ActionsUsable(const Grab& g) { return WhiteInk(g, 420, 115, 700, 142) > 30; }

// The lobby with the own slot's row written (the host's is the first).
bool OwnRowShown(const Grab& g) { return BoardShown(g) && WhiteInk(g, 400, 101, 565, 125) > 30; }

// The player list: its column titles over the merchants' rows, and
// "Cancelar" at the bottom left, where the lobby has no button.
bool PlayerListShown(const Grab& g) {
    return WhiteInk(g, 145, 150, 635, 170) > 40 && WhiteInk(g, 60, 555, 160, 578) > 30;
}

// "Listo" or "Jugar" written white at the lobby's OK: it can be pressed.
bool LobbyOkUsable(const Grab& g) { return BoardShown(g) && WhiteInk(g, 590, 530, 690, 552) > 30; }

// The green "OK" of a ready player at the end of his slot's row.
bool ReadyMarkShown(const Grab& g, int slot) {
    int green = 0;
    for (int y = 101 + 28 * slot; y < 125 + 28 * slot; ++y)
        for (int x = 730; x < 765; ++x)
            if (g.At(x, y)[1] > 200 && g.At(x, y)[0] < 120 && g.At(x, y)[2] < 120) ++green;
    return green > 20;
}

// The joined lobby with its name fields and town button, before a player
// is entered: the board, and white writing where the town button stands.
bool LobbyFieldsShown(const Grab& g) {
    return BoardShown(g) && WhiteInk(g, 130, 462, 250, 490) > 20 && WhiteInk(g, 440, 532, 510, 552) > 20;
}

// The message box over the choice (a refused address): its brown panel on
// both sides of the middle, where the choice is dark blue.
bool MessageBoxShown(const Grab& g) {
    const uint8_t* left = g.At(190, 300);
    const uint8_t* right = g.At(610, 300);
    return left[0] > left[2] + 30 && right[0] > right[2] + 30 && !LobbyFieldsShown(g);
}

// The date at the top right of the game screen.
std::vector<uint8_t> DateStrip(const Grab& g) {
    std::vector<uint8_t> strip;
    for (int y = 12; y < 32; ++y)
        for (int x = 660; x < 750; ++x) strip.insert(strip.end(), g.At(x, y), g.At(x, y) + 3);
    return strip;
}

// The date's dark letters on the wood.
bool DateWritten(const Grab& g) {
    int dark = 0;
    for (int y = 12; y < 32; ++y)
        for (int x = 660; x < 750; ++x) dark += g.At(x, y)[0] + g.At(x, y)[1] + g.At(x, y)[2] < 150;
    return dark > 100;
}

// The game screen with its date: the grab a day's change is read from.
bool GameShown(const Grab& g) { return GameScreenShown(g) && DateWritten(g); }

// The lines of news at the top left of the view, a box of light paper each,
// one under the other, the newest at the bottom.
int NewsLines(const Grab& g) {
    int lines = 0;
    for (int top = 40; top + 22 <= kViewBottom; top += 22, ++lines) {
        int paper = 0, all = 0;
        for (int y = top + 4; y < top + 19; y += 2)
            for (int x = 12; x < 140; x += 2, ++all) paper += ParchmentPaper(g.At(x, y));
        if (paper * 100 / all < 40) break;
    }
    return lines;
}

// The save board: the dark list under the name field, which the options
// do not have.
bool SaveBoardShown(const Grab& g) {
    int dark = 0;
    for (int y = 200; y < 480; y += 10)
        for (int x = 440; x < 730; x += 10)
            if (g.At(x, y)[0] < 50 && g.At(x, y)[1] < 50 && g.At(x, y)[2] < 50) ++dark;
    return dark > 600;
}

// The home-town map: the sea's blue over most of the screen, no board.
bool HomeTownMapShown(const Grab& g) {
    int blue = 0, all = 0;
    for (int y = 100; y < 500; y += 8)
        for (int x = 100; x < 700; x += 8, ++all)
            if (g.At(x, y)[2] > g.At(x, y)[0] + 20) ++blue;
    return !BoardShown(g) && blue * 100 / all > 30;
}

} // namespace

// Two programs of one network game, each on a screen of its own.
class LobbyOnX : public GameOnX {
protected:
    // The joiner's "Unirse a una partida" at 127.0.0.1, until it shows what
    // `joined` tells; that grab, or none. A key the loaded machine doubles
    // makes the address one the board refuses: its message is answered and
    // the address typed again.
    static std::optional<Grab> JoinAtLocalHost(XProgram& joiner, bool (*joined)(const Grab&)) {
        std::optional<Grab> g;
        for (int attempt = 0; attempt < 3 && !(g && joined(*g)); ++attempt) {
            joiner.Click(kActionsX, kJoinY);
            joiner.Click(kAddressFieldX, kAddressFieldY);
            for (int i = 0; i < 16; ++i) joiner.Press(XK_BackSpace, 20);
            for (KeySym key : {XK_1, XK_2, XK_7, XK_period, XK_0, XK_period, XK_0, XK_period, XK_1}) joiner.Press(key);
            joiner.Click(kAddressOkX, kAddressOkY);
            g = joiner.Await([joined](const Grab& x) { return joined(x) || MessageBoxShown(x); }, 60);
            if (g && !joined(*g) && MessageBoxShown(*g)) joiner.Click(kBoxOkX, kBoxOkY);
        }
        if (g && joined(*g)) return g;
        return std::nullopt;
    }
    // From the menu, the network games' board, and there a kind of game:
    // its actions become usable.
    static ::testing::AssertionResult ChooseKind(XProgram& program, int kindY) {
        program.Click(255, 276);
        if (!program.Await(BoardShown))
            return ::testing::AssertionFailure() << "the lobby's choice did not show; " << program.Log();
        program.Click(kKindsX, kindY);
        if (!program.Await(ActionsUsable))
            return ::testing::AssertionFailure() << "the kind was not taken; " << program.Log();
        return ::testing::AssertionSuccess();
    }
    // A saved game of two players hosted by this program for the local
    // network and joined by `joiner` at 127.0.0.1; each takes a merchant in
    // the player list and the host's "Jugar" starts it. `hostGame` is the
    // host's grab of the game once both show it.
    void StartSavedGameOnBoth(XProgram& joiner, std::optional<Grab>& hostGame) {
        velmora::CGameSession game;
        ASSERT_FALSE(velmora::test::SaveNetworkGame(game, 2, "Red").empty());
        if (const std::string why = joiner.Open(); !why.empty()) GTEST_SKIP() << why;

        // The host loads the saved game for the local network and takes the
        // merchant the player list offers first.
        ASSERT_TRUE(Start()) << "no menu; " << Log();
        ASSERT_TRUE(ChooseKind(*this, kLocalNetworkY));
        Click(kActionsX, kLoadY);   // "Cargar una partida"
        ASSERT_TRUE(LoadFirstSave(PlayerListShown)) << "no player list on the host";
        Click(kListOkX, kListOkY);
        std::optional<Grab> hosting = Await(OwnRowShown);
        ASSERT_TRUE(hosting) << "the saved game was not hosted; " << Log();
        Keep(*hosting, "lobby_saved_host.png");
        // One player is awaited: the host closes the other open slots, whose
        // players would otherwise have to be ready too.
        for (int slot = 2; slot < 8; ++slot) Click(kSlotButtonX, kSlotButtonY + kSlotStep * slot);

        // The second program joins it at 127.0.0.1 and takes the other merchant.
        ASSERT_TRUE(joiner.Start()) << "no menu on the second screen; " << joiner.Log();
        ASSERT_TRUE(ChooseKind(joiner, kInternetY));
        std::optional<Grab> list = JoinAtLocalHost(joiner, PlayerListShown);
        if (!list)
            if (std::optional<Grab> g = joiner.TakeGrab()) Keep(*g, "lobby_saved_joiner_list.png");
        ASSERT_TRUE(list) << "the joined program offered no merchant; " << joiner.Log();
        Keep(*list, "lobby_saved_joiner_list.png");
        joiner.Click(kListOkX, kListOkY);
        ASSERT_TRUE(joiner.Await(LobbyOkUsable, 60)) << "no merchant given; " << joiner.Log();
        joiner.Click(kLobbyOkX, kLobbyOkY);   // "Listo"

        // Every seat ready, the joined player's row shows it: the host's
        // "Jugar" starts the game on both screens.
        std::optional<Grab> ready = Await([](const Grab& g) { return LobbyOkUsable(g) && ReadyMarkShown(g, 1); }, 60);
        if (!ready)
            if (std::optional<Grab> g = TakeGrab()) Keep(*g, "lobby_saved_ready.png");
        ASSERT_TRUE(ready) << "the host's Jugar stayed grey; " << Log();
        Keep(*ready, "lobby_saved_ready.png");
        Click(kLobbyOkX, kLobbyOkY);
        hostGame = Await(GameShown, 60);
        std::optional<Grab> joinerGame = joiner.Await(GameShown, 60);
        if (hostGame) Keep(*hostGame, "lobby_saved_host_game.png");
        if (joinerGame) Keep(*joinerGame, "lobby_saved_joiner_game.png");
        ASSERT_TRUE(hostGame) << "the host's game did not show; " << Log();
        ASSERT_TRUE(joinerGame) << "the joined program's game did not show; " << joiner.Log();
    }
    // Once both show the game: the host, who keeps the time, makes it the
    // fastest (a day in twenty seconds), lets `days` go by on the date and
    // saves through the options as `name`. Every machine writes the save,
    // and both files hold the same game. `hostGame` is the host's grab of
    // the game; `shots` begins the names of the grabs kept.
    void PlayDaysAndSaveAlike(XProgram& joiner, const Grab& hostGame, int days, const std::string& name,
                              const std::string& shots) {
        // Four steps make the slowest speed the fastest, and each step the
        // game takes is told in a line of news. Keys the game screen was not
        // yet taking are lost: when no news comes, they are pressed again.
        // Steps past the fastest change nothing.
        auto speedUp = [&](const std::string& shot) {
            std::optional<Grab> before = TakeGrab();
            const int shown = before ? std::min(NewsLines(*before), 4) : 0;
            for (int attempt = 0; attempt < 2; ++attempt) {
                for (int step = 0; step < 4; ++step) Press(XK_KP_Add);
                std::optional<Grab> news = Await([shown](const Grab& g) { return NewsLines(g) > shown; }, 10);
                if (news) {
                    Keep(*news, shot);
                    return;
                }
                std::cout << "[   NOTE   ] no news of the speed after the keys" << (attempt ? "\n" : "; pressed again\n");
            }
            if (std::optional<Grab> g = TakeGrab()) Keep(*g, shot);
        };
        speedUp(shots + "_speed.png");
        std::vector<uint8_t> date = DateStrip(hostGame);
        auto dayEnded = [&date](const Grab& g) { return GameShown(g) && DateStrip(g) != date; };
        for (int day = 0; day < days; ++day) {
            // A day at the fastest speed outlasts not a fraction of this
            // wait. If the speed did not rise after all, the keys are
            // pressed once more and said so; a date that stands still
            // then fails.
            std::optional<Grab> next = Await(dayEnded, 60);
            if (!next) {
                if (std::optional<Grab> g = TakeGrab()) Keep(*g, shots + "_slow.png");
                std::cout << "[   NOTE   ] day " << day << " went on past the wait; the speed keys pressed again\n";
                speedUp(shots + "_speed_again.png");
                next = Await(dayEnded, 60);
            }
            if (!next)
                if (std::optional<Grab> g = TakeGrab()) Keep(*g, shots + "_stalled.png");
            ASSERT_TRUE(next) << "day " << day << " did not end; " << Log();
            date = DateStrip(*next);
        }

        Press(XK_Escape);
        std::optional<Grab> options = Await(OptionsShown);
        ASSERT_TRUE(options) << "no options; " << Log();
        Keep(*options, shots + "_options.png");
        Click(kOptionsSaveX, kOptionsSaveY);   // "Guardar partida"
        ASSERT_TRUE(Await(SaveBoardShown)) << "no save board; " << Log();
        Click(kSaveNameX, kSaveNameY);
        // A loaded game offers its own name: it goes first.
        for (int i = 0; i < 20; ++i) Press(XK_BackSpace, 20);
        for (char c : name) Press(static_cast<KeySym>(XK_a + (c - 'a')));
        if (std::optional<Grab> g = TakeGrab()) Keep(*g, shots + "_save.png");
        Click(kSaveButtonX, kSaveButtonY);   // "Guardar"
        std::optional<Grab> back = Await(GameShown);
        if (std::optional<Grab> g = TakeGrab()) Keep(*g, shots + "_host_saved.png");
        ASSERT_TRUE(back) << "not back in the game after the save; " << Log();
        // The data set's folder of saves is spelt "save"; the program finds
        // it whatever the case.
        auto saveOf = [&name](const fs::path& dir) {
            return (fs::exists(dir / "save") ? dir / "save" : dir / "Save") / "Mehr" / (name + ".vlm");
        };
        const fs::path hostSave = saveOf(m_dir.Path());
        const fs::path joinerSave = saveOf(joiner.m_dir.Path());
        // Both files written whole: the same game in each. The header says
        // as whom each machine saved (its player's home town), so the files
        // are compared by the game they hold.
        auto sharedGame = [](const fs::path& file) -> std::optional<uint64_t> {
            velmora::CGameSession game;
            if (!fs::exists(file) || !game.LoadGameFile(file.string(), 0, false, false, 0, nullptr)) return std::nullopt;
            return velmora::HashSharedGame(game.State());
        };
        std::optional<uint64_t> hostGameHash, joinerGameHash;
        for (int look = 0; look < 200 && !(hostGameHash && joinerGameHash); ++look) {
            hostGameHash = sharedGame(hostSave);
            joinerGameHash = sharedGame(joinerSave);
            if (!(hostGameHash && joinerGameHash)) SleepMs(100);
        }
        auto listing = [](const fs::path& dir) {
            std::string names;
            std::error_code e;
            for (auto it = fs::recursive_directory_iterator(dir, e); !e && it != fs::recursive_directory_iterator();
                 it.increment(e))
                if (it->path().extension() == ".vlm") names += it->path().string() + " ";
            return names;
        };
        ASSERT_TRUE(hostGameHash) << "the host did not save: " << listing(m_dir.Path()) << Log();
        ASSERT_TRUE(joinerGameHash) << "the joined program did not save: " << listing(joiner.m_dir.Path())
                                    << joiner.Log();
        if (*hostGameHash != *joinerGameHash) {
            // Kept to look into.
            const fs::path out = fs::path(VELMORA_TEST_OUTPUT_DIR) / "app";
            fs::copy_file(hostSave, out / (shots + "_host.vlm"), fs::copy_options::overwrite_existing);
            fs::copy_file(joinerSave, out / (shots + "_joiner.vlm"), fs::copy_options::overwrite_existing);
        }
        EXPECT_EQ(*hostGameHash, *joinerGameHash) << "the two machines saved different games";
    }
};

TEST_F(LobbyOnX, AHostedLocalNetworkGameShowsItsSlots) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(255, 276);
    std::optional<Grab> choice = Await(BoardShown);
    ASSERT_TRUE(choice) << "the lobby's choice did not show; " << Log();
    EXPECT_GT(WhiteInk(*choice, 60, 400, 320, 520), 100) << "the kinds of game are written";
    EXPECT_FALSE(ActionsUsable(*choice)) << "no kind chosen yet";

    Click(kKindsX, kLocalNetworkY);
    ASSERT_TRUE(Await(ActionsUsable)) << "the kind was not taken; " << Log();
    Click(kActionsX, kCreateY);
    ASSERT_TRUE(Await([](const Grab& g) { return SettingsShown(g) && !BoardShown(g); }))
        << "no new game's settings; " << Log();
    Click(674, 560);   // "OK"
    // The hosting lobby: the host's row and the rows of open slots below.
    std::optional<Grab> lobby = Await([](const Grab& g) {
        return BoardShown(g) && WhiteInk(g, 400, 101, 565, 125) > 30 &&
               WhiteInk(g, 400, 129, 565, 153) > 30;
    });
    ASSERT_TRUE(lobby) << "no hosting lobby; " << Log();
    Keep(*lobby, "lobby_hosting.png");

    // A chat line goes round and shows in the own colour (0xFF0CA0FF).
    Click(560, 518);
    for (KeySym key : {XK_h, XK_o, XK_l, XK_a, XK_Return}) Press(key);
    std::optional<Grab> chat = Await([](const Grab& g) {
        int own = 0;
        for (int y = 334; y < 360; ++y)
            for (int x = 371; x < 560; ++x)
                if (g.At(x, y)[2] > 200 && g.At(x, y)[1] > 120 && g.At(x, y)[0] < 80) ++own;
        return own > 20;
    });
    ASSERT_TRUE(chat) << "the chat line did not come back; " << Log();
    Keep(*chat, "lobby_chat.png");

    // "Atrás" leads back to the settings, and their OK hosts the game anew.
    Click(470, 540);
    ASSERT_TRUE(Await([](const Grab& g) { return SettingsShown(g) && !BoardShown(g); }))
        << "no settings after back; " << Log();
    Click(674, 560);
    ASSERT_TRUE(Await([](const Grab& g) { return BoardShown(g) && WhiteInk(g, 400, 101, 565, 125) > 30; }))
        << "not hosting again; " << Log();
}

TEST_F(LobbyOnX, TwoPlayersAtOneComputerStartTheirGame) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(ChooseKind(*this, kOneComputerY));
    Click(kActionsX, kCreateY);
    ASSERT_TRUE(Await([](const Grab& g) { return SettingsShown(g) && !BoardShown(g); }))
        << "no new game's settings; " << Log();
    Click(674, 560);   // "OK"
    // The seats: the first player's row filled, the second row free.
    ASSERT_TRUE(Await([](const Grab& g) { return BoardShown(g) && WhiteInk(g, 400, 101, 565, 125) > 30; }))
        << "no seats; " << Log();

    // The second player takes slot 1, writes his names and keeps the town.
    Click(378, 140);
    Click(150, 405);
    for (KeySym key : {XK_J, XK_o, XK_n}) Press(key);
    Press(XK_Tab);
    for (KeySym key : {XK_L, XK_u, XK_n, XK_d}) Press(key);
    Click(190, 556);   // "Aceptar"
    std::optional<Grab> seats = Await([](const Grab& g) { return WhiteInk(g, 400, 129, 565, 153) > 30; });
    if (std::optional<Grab> g = TakeGrab()) Keep(*g, "hotseat_seats.png");
    ASSERT_TRUE(seats) << "the second player was not seated; " << Log();

    Click(640, 540);   // "Jugar"
    // The first player's turn is announced over his town. The notice is
    // what tells the game from the lobby: a home town built up to its
    // walls can show too little meadow for the view's own check.
    std::optional<Grab> turn =
        Await([](const Grab& g) { return !BoardShown(g) && TurnNoticeShown(g); }, 60);
    if (std::optional<Grab> g = TakeGrab()) Keep(*g, "hotseat_game.png");
    ASSERT_TRUE(turn) << "no turn notice; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

TEST_F(LobbyOnX, ASavedNetworkGameIsPlayedOnBothAndSavedAlike) {
    XProgram joiner(false);
    std::optional<Grab> hostGame;
    StartSavedGameOnBoth(joiner, hostGame);
    if (HasFatalFailure() || IsSkipped()) return;
    PlayDaysAndSaveAlike(joiner, *hostGame, 1, "dos", "lobby_saved");
}


namespace {

// Where a joining player clicks his town on the home-town map.
struct JoinedPlayer {
    int townX = 0, townY = 0;
};

// The second of the standard map's home towns, where its mark stands on the
// home-town map (the chart drawn at a third).
JoinedPlayer SecondHomeTown() {
    velmora::CGameSession game;
    game.LoadTownTable();
    velmora::CMapSetup map;
    JoinedPlayer player;
    if (!map.Load("Standard24")) return player;
    int seen = 0;
    for (int i = 0; i < map.count; ++i) {
        if ((map.flags[static_cast<size_t>(i)] & velmora::CMapSetup::kHomeTown) == 0 || ++seen < 2) continue;
        const velmora::TownTableEntry& site = game.State().townTable.Get(map.townIndex[static_cast<size_t>(i)] % 40);
        player.townX = site.symbolX / 3;
        player.townY = site.symbolY / 3;
        break;
    }
    return player;
}

} // namespace

// A new game starts at the slowest speed, a day in two minutes: the test
// awaits the speed keys' news and, should the date stand past a fast
// day, presses them again and says so in the log. The grabs
// "lobby_new_speed.png", "lobby_new_slow.png" and "lobby_new_stalled.png"
// show how the speed and the date went.
TEST_F(LobbyOnX, ANewNetworkGameIsPlayedOnTwoProgramsAndSavedAlikeOnBoth) {
    const JoinedPlayer town = SecondHomeTown();
    ASSERT_GT(town.townX, 0) << "no second home town on the standard map";
    XProgram joiner(false);
    if (const std::string why = joiner.Open(); !why.empty()) GTEST_SKIP() << why;

    // The host creates an Internet game with the settings' player and
    // awaits one other: the other open slots are closed.
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    ASSERT_TRUE(ChooseKind(*this, kInternetY));
    Click(kActionsX, kCreateY);
    ASSERT_TRUE(Await([](const Grab& g) { return SettingsShown(g) && !BoardShown(g); }))
        << "no new game's settings; " << Log();
    Click(674, 560);   // "OK"
    ASSERT_TRUE(Await(OwnRowShown)) << "not hosting; " << Log();
    for (int slot = 2; slot < 8; ++slot) Click(kSlotButtonX, kSlotButtonY + kSlotStep * slot);

    // The second program joins at 127.0.0.1; once the host's map has come
    // its player writes his names and picks his town on the map.
    ASSERT_TRUE(joiner.Start()) << "no menu on the second screen; " << joiner.Log();
    ASSERT_TRUE(ChooseKind(joiner, kInternetY));
    std::optional<Grab> lobby = JoinAtLocalHost(joiner, LobbyFieldsShown);
    ASSERT_TRUE(lobby) << "the joined lobby did not open; " << joiner.Log();
    Keep(*lobby, "lobby_new_joiner.png");
    joiner.Click(150, 405);
    for (KeySym key : {XK_J, XK_o, XK_n}) joiner.Press(key);
    joiner.Press(XK_Tab);
    for (KeySym key : {XK_L, XK_u, XK_n, XK_d}) joiner.Press(key);
    joiner.Click(kAcceptCentreX, kTownButtonY);
    std::optional<Grab> map = joiner.Await(HomeTownMapShown, 60);
    if (!map)
        if (std::optional<Grab> g = joiner.TakeGrab()) Keep(*g, "lobby_new_joiner_map.png");
    ASSERT_TRUE(map) << "no home-town map; " << joiner.Log();
    Keep(*map, "lobby_new_joiner_map.png");
    joiner.Click(town.townX, town.townY);
    ASSERT_TRUE(joiner.Await(LobbyFieldsShown)) << "the town was not taken; " << joiner.Log();
    joiner.Click(kAcceptCentreX, kAcceptY);   // "Aceptar"
    ASSERT_TRUE(joiner.Await(LobbyOkUsable, 60)) << "the joined player was not accepted; " << joiner.Log();
    joiner.Click(kLobbyOkX, kLobbyOkY);   // "Listo"

    std::optional<Grab> ready = Await([](const Grab& g) { return LobbyOkUsable(g) && ReadyMarkShown(g, 1); }, 60);
    if (ready) Keep(*ready, "lobby_new_ready.png");
    else if (std::optional<Grab> g = TakeGrab()) Keep(*g, "lobby_new_ready.png");
    ASSERT_TRUE(ready) << "the host's Jugar stayed grey; " << Log();
    Click(kLobbyOkX, kLobbyOkY);   // "Jugar"
    std::optional<Grab> hostGame = Await(GameShown, 90);
    std::optional<Grab> joinerGame = joiner.Await(GameShown, 90);
    if (hostGame) Keep(*hostGame, "lobby_new_host_game.png");
    if (joinerGame) Keep(*joinerGame, "lobby_new_joiner_game.png");
    ASSERT_TRUE(hostGame) << "the host's game did not show; " << Log();
    ASSERT_TRUE(joinerGame) << "the joined program's game did not show; " << joiner.Log();

    PlayDaysAndSaveAlike(joiner, *hostGame, 1, "red", "lobby_new");
}

#else

TEST(LobbyOnX, AHostedLocalNetworkGameShowsItsSlots) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(LobbyOnX, TwoPlayersAtOneComputerStartTheirGame) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(LobbyOnX, ASavedNetworkGameIsPlayedOnBothAndSavedAlike) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(LobbyOnX, ANewNetworkGameIsPlayedOnTwoProgramsAndSavedAlikeOnBoth) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
