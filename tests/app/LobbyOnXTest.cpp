// The lobby in the real program on a virtual X server: the menu's entry
// shows the choice of the kind of game; "En red local" and "Crear una
// partida" lead through the new game's settings into the hosting lobby,
// with the host's slot filled and the other slots open; a chat line typed
// there comes back in the chat in the own colour; "Atrás" returns to the
// settings, whose OK hosts the game again. "En un solo ordenador"
// seats two players at one computer, and "Jugar" starts their game.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/TownOnX.h"
#include "app/XGrab.h"

using namespace velmora::test::xgrab;

namespace {

using LobbyOnX = ProgramOnX;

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

} // namespace

TEST_F(LobbyOnX, AHostedLocalNetworkGameShowsItsSlots) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(255, 276);
    std::optional<Grab> choice = Await(BoardShown);
    ASSERT_TRUE(choice) << "the lobby's choice did not show; " << Log();
    EXPECT_GT(WhiteInk(*choice, 60, 400, 320, 520), 100) << "the kinds of game are written";
    EXPECT_FALSE(ActionsUsable(*choice)) << "no kind chosen yet";

    Click(186, 467);   // "En red local"
    ASSERT_TRUE(Await(ActionsUsable)) << "the kind was not taken; " << Log();
    Click(556, 128);   // "Crear una partida"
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
    Click(255, 276);
    ASSERT_TRUE(Await(BoardShown)) << "the lobby's choice did not show; " << Log();
    Click(186, 437);   // "En un solo ordenador"
    ASSERT_TRUE(Await(ActionsUsable)) << "the kind was not taken; " << Log();
    Click(556, 128);   // "Crear una partida"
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
    ASSERT_TRUE(Await(TownShown, 60)) << "the game did not show; " << Log();
    // The first player's turn is announced over his town.
    std::optional<Grab> turn = Await([](const Grab& g) { return TownShown(g) && TurnNoticeShown(g); });
    if (std::optional<Grab> g = TakeGrab()) Keep(*g, "hotseat_game.png");
    ASSERT_TRUE(turn) << "no turn notice; " << Log();
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(LobbyOnX, AHostedLocalNetworkGameShowsItsSlots) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

TEST(LobbyOnX, TwoPlayersAtOneComputerStartTheirGame) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
