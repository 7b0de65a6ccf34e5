// The title menu on the null video with the generated data set: which entry
// lies under the mouse, the 500 ms highlight fades, clicks, entries that
// return to the menu, the pending entry after a game, quitting; and the
// outer loop's passes from the menu into a game and back.
#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/AppStart.h"
#include "app/DataSetLink.h"
#include "ui/FrontEnd.h"
#include "app/GameWnd.h"
#include "app/MainMenuScreen.h"
#include "app/VelmoraApp.h"
#include "common/Cp1252.h"
#include "parchments/MessageParchment.h"
#include "ui/Session.h"
#include "kit/TempDir.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// The middle of an entry's strip (the strips are 240 wide, about 30 high).
Point3 EntryPoint(int entry) {
    const Point3 p = CMainMenuScreen::kEntryPos[static_cast<size_t>(entry)];
    return {p.x + 120, p.y + 11, 0};
}

class CountingMenu : public CMainMenuScreen {
public:
    int presses = 0;

protected:
    void PlayPressSound() override { ++presses; }
};

// A front-end screen that ends its loop with a given result, and counts how
// often it was prepared and run.
class FakeScreen : public CScreen {
public:
    int result = kScreenBack;
    int frames = 0;
    int prepared = 0;
    std::function<void(FakeScreen&)> onFrame;
    int OnFrame() override {
        ++frames;
        if (onFrame) onFrame(*this);
        return result;
    }
};

// A game screen that records what the outer loop asks of it. The screen
// list also gives it the frame in which it becomes the top screen; a game
// counts its frames from the outer loop's start of the game.
class FakeGame : public CGameScreenBase {
public:
    std::vector<std::string> calls;
    int result = kScreenBack;
    bool running = false;
    std::function<void()> onFrame;
    void LoadAccelerators() override {
        calls.push_back("LoadAccelerators");
        running = true;
    }
    void EndGame() override {
        calls.push_back("EndGame");
        running = false;
    }
    int OnFrame() override {
        if (!running) return kScreenContinue;
        calls.push_back("Frame");
        if (onFrame) onFrame();
        return result;
    }
};

void PostMouse(uint32_t message, Point3 p) {
    WindowMessage m;
    m.message = message;
    m.x = p.x;
    m.y = p.y;
    m.flags = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
    theMainWindow.PostMessage(m);
}

void PostClick(Point3 p) {
    PostMouse(WM_MOUSEMOVE, p);
    PostMouse(WM_LBUTTONDOWN, p);
    PostMouse(WM_LBUTTONUP, p);
}

// The main window's messages with a player's hand in front: before each
// pump it may post what the player does next.
class ScriptedPump : public IMessagePump {
public:
    std::function<void()> before;
    bool PumpMessages() override {
        if (before) before();
        return theMainWindow.PumpMessages();
    }
    void DropMouseMessages() override { theMainWindow.DropMouseMessages(); }
};

class MainMenu : public test::AppStart {
protected:
    void SetUp() override {
        AppStart::SetUp();
        velmora::test::LinkDataSet(m_dir.Path());
        ClearFrontEndScreenKinds();
        theApp.Reset();
        ASSERT_TRUE(theMainWindow.Init("/norescheck /nointro")) << theApp.GetErrorText();
        CScreenList::SetQuitSeen(false);
        g_FrameClock.gameClock = 10000;
    }
    void TearDown() override {
        theMainWindow.Shutdown();
        ClearFrontEndScreenKinds();
        CScreenList::SetQuitSeen(false);
        AppStart::TearDown();
    }

    velmora::test::TempDir m_dir{true};
};

} // namespace

TEST_F(MainMenu, MaskHighlightsAndClicks) {
    CountingMenu menu;
    ASSERT_TRUE(menu.Load("./scripts/options.ini", 0));
    EXPECT_FALSE(menu.GetTitleMusic().empty());
    EXPECT_TRUE(m_boxes.texts.empty()) << m_boxes.texts.front();
    menu.Enter();
    EXPECT_TRUE(g_ScreenList.Contains(&menu));
    EXPECT_EQ(menu.GetSelected(), CMainMenuScreen::kNoEntry);

    // The mask numbers each strip; the sky, the town and the title are no entry.
    for (int i = 0; i < CMainMenuScreen::kEntryCount; ++i) EXPECT_EQ(menu.EntryAt(EntryPoint(i)), i) << i;
    for (Point3 p : {Point3{600, 300, 0}, Point3{100, 100, 0}, Point3{300, 500, 0}, Point3{-5, 420, 0},
                     Point3{5000, 5000, 0}})
        EXPECT_EQ(menu.EntryAt(p), CMainMenuScreen::kNoEntry) << p.x << "," << p.y;

    // From entry 2 to entry 3: 3 lights at once, 2 fades out over 500 ms.
    const uint32_t t = GetGameClock();
    menu.HandleMouseEvent(EntryPoint(2), kMouseMove);
    EXPECT_EQ(menu.GetSelected(), 2);
    menu.HandleMouseEvent(EntryPoint(3), kMouseMove);
    EXPECT_EQ(menu.GetSelected(), 3);
    EXPECT_EQ(menu.GetFadeOut(2), t + 500);
    EXPECT_EQ(CMainMenuScreen::FadeAlpha(t + 500, t), 255u);
    EXPECT_EQ(CMainMenuScreen::FadeAlpha(t + 500, t + 250), 127u);
    EXPECT_EQ(CMainMenuScreen::FadeAlpha(t + 500, t + 500), 0u);
    // Leaving the area fades the lit entry too.
    menu.HandleMouseEvent({650, 300, 0}, kMouseMove);
    EXPECT_EQ(menu.GetSelected(), CMainMenuScreen::kNoEntry);
    EXPECT_EQ(menu.GetFadeOut(3), t + 500);
    EXPECT_EQ(menu.OnFrame(), kScreenContinue);

    // A click needs down and up over the same entry; the sound plays once a
    // press, however the mouse moves with the button held.
    menu.HandleMouseEvent(EntryPoint(3), kMouseLeftDown);
    menu.HandleMouseEvent(EntryPoint(3), kMouseLeftDown);
    menu.HandleMouseEvent(EntryPoint(4), kMouseLeftDown);
    EXPECT_EQ(menu.presses, 1);
    menu.HandleMouseEvent(EntryPoint(4), kMouseLeftUp);
    EXPECT_FALSE(menu.IsChosen());
    menu.HandleMouseEvent(EntryPoint(3), kMouseLeftDown);
    menu.HandleMouseEvent({650, 300, 0}, kMouseLeftUp);
    EXPECT_FALSE(menu.IsChosen());
    EXPECT_EQ(menu.presses, 2);
    // The right button drops the selection.
    menu.HandleMouseEvent(EntryPoint(1), kMouseRightDown);
    EXPECT_EQ(menu.GetSelected(), CMainMenuScreen::kNoEntry);

    // Escape does nothing on the menu.
    g_KeyState[kVkEscape] = kKeyPressed | kKeyHeld;
    EXPECT_EQ(menu.OnFrame(), kScreenContinue);
    EXPECT_EQ(g_KeyState[kVkEscape], 0);

    // Quit returns -5 and leaves the menu on the screen list.
    menu.HandleMouseEvent(EntryPoint(7), kMouseLeftDown);
    menu.HandleMouseEvent(EntryPoint(7), kMouseLeftUp);
    EXPECT_TRUE(menu.IsChosen());
    EXPECT_EQ(menu.OnFrame(), kScreenQuit);
    EXPECT_TRUE(g_ScreenList.Contains(&menu));
    menu.Leave();
    menu.Deactivate();
}

TEST_F(MainMenu, EntriesRunTheirScreensAndComeBack) {
    // Credits end with anything and come back; the campaign choice starts a
    // game and is opened again by the next pass; the options screen is not
    // registered here, so its entry opens nothing.
    std::vector<std::string> prepared;
    auto kind = [&](const char* name, int result) {
        FrontEndScreenKind k;
        k.create = [result] {
            auto s = std::make_unique<FakeScreen>();
            s->result = result;
            return s;
        };
        k.prepare = [&prepared, name](CScreen& s) {
            prepared.push_back(name);
            EXPECT_FALSE(s.IsEnabled()) << "prepared while disabled";
        };
        return k;
    };
    RegisterFrontEndScreen(FrontEndScreen::Credits, kind("credits", kScreenLeave));
    RegisterFrontEndScreen(FrontEndScreen::Campaign, kind("campaign", kScreenLeave));
    CountingMenu menu;
    ASSERT_TRUE(menu.Load("./scripts/options.ini", 0));
    auto* credits = static_cast<FakeScreen*>(GetFrontEndScreen(FrontEndScreen::Credits));
    auto* campaign = static_cast<FakeScreen*>(GetFrontEndScreen(FrontEndScreen::Campaign));
    ASSERT_NE(credits, nullptr);
    ASSERT_NE(campaign, nullptr);
    EXPECT_EQ(GetFrontEndScreen(FrontEndScreen::Options), nullptr);
    menu.Enter();

    auto choose = [&](int entry) {
        menu.HandleMouseEvent(EntryPoint(entry), kMouseLeftDown);
        menu.HandleMouseEvent(EntryPoint(entry), kMouseLeftUp);
        return menu.OnFrame();
    };
    EXPECT_EQ(choose(CMainMenuScreen::kCredits), kScreenContinue);
    EXPECT_EQ(credits->frames, 1);
    EXPECT_TRUE(g_ScreenList.Contains(&menu));
    EXPECT_FALSE(g_ScreenList.Contains(credits));
    EXPECT_EQ(menu.GetSelected(), CMainMenuScreen::kNoEntry);
    EXPECT_FALSE(menu.IsChosen());

    EXPECT_EQ(choose(CMainMenuScreen::kOptions), kScreenContinue);
    EXPECT_TRUE(g_ScreenList.Contains(&menu));

    EXPECT_EQ(choose(CMainMenuScreen::kCampaign), kScreenLeave);
    EXPECT_EQ(menu.GetPending(), CMainMenuScreen::kCampaign);
    EXPECT_FALSE(g_ScreenList.Contains(&menu)) << "the campaign screen took the menu's place";
    // After the game: the next pass opens the campaign choice without a click.
    g_ScreenList.RemoveScreen(campaign);
    menu.Enter();
    campaign->result = kScreenBack;
    EXPECT_EQ(menu.OnFrame(), kScreenContinue);
    EXPECT_EQ(campaign->frames, 2);
    EXPECT_EQ(menu.GetPending(), CMainMenuScreen::kNoPending);
    EXPECT_EQ(prepared, (std::vector<std::string>{"credits", "campaign", "campaign"}));
    menu.Leave();
    menu.Deactivate();
    menu.Release();
    EXPECT_EQ(GetFrontEndScreen(FrontEndScreen::Credits), nullptr);
}

// An entry whose screen the program does not have tells the player so in
// the message box and stays on the menu; an entry with a screen runs it
// without a word.
TEST_F(MainMenu, EntriesWithoutAScreenSaySoAndStay) {
    struct NoticeBox : CMessageParchment {
        std::vector<std::string> shown;
        int RunModal() override {
            shown.push_back(GetLine(0) + " " + GetLine(1) + (GetMode() == kOneButton ? " [OK]" : " [?]"));
            return kScreenLeave;
        }
    } box;
    FrontEndScreenKind credits;
    credits.create = [] { return std::make_unique<FakeScreen>(); };
    RegisterFrontEndScreen(FrontEndScreen::Credits, credits);
    CountingMenu menu;
    ASSERT_TRUE(menu.Load("./scripts/options.ini", 0));
    SetFrontEndScreen(FrontEndScreen::MessageBox, &box);
    menu.Enter();
    auto choose = [&](int entry) {
        menu.HandleMouseEvent(EntryPoint(entry), kMouseLeftDown);
        menu.HandleMouseEvent(EntryPoint(entry), kMouseLeftUp);
        return menu.OnFrame();
    };
    const struct {
        int entry;
        const char* notice; // none: the entry's screen runs
    } cases[] = {
        {CMainMenuScreen::kTutorial, "Tutorial aún no está disponible. [OK]"},
        {CMainMenuScreen::kCampaign, "Campañas aún no está disponible. [OK]"},
        {CMainMenuScreen::kNetworkGame, "Multijugador aún no está disponible. [OK]"},
        {CMainMenuScreen::kCredits, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        box.shown.clear();
        EXPECT_EQ(choose(c.entry), kScreenContinue);
        EXPECT_EQ(box.shown, c.notice ? std::vector<std::string>{std::string(velmora::Utf8ToCp1252(c.notice))}
                                      : std::vector<std::string>{});
        EXPECT_TRUE(g_ScreenList.Contains(&menu));
        EXPECT_EQ(menu.GetSelected(), CMainMenuScreen::kNoEntry);
        EXPECT_FALSE(menu.IsChosen());
    }
    // Without the credits' screen their entry says so too.
    SetFrontEndScreen(FrontEndScreen::Credits, nullptr);
    box.shown.clear();
    EXPECT_EQ(choose(CMainMenuScreen::kCredits), kScreenContinue);
    EXPECT_EQ(box.shown, std::vector<std::string>{std::string(velmora::Utf8ToCp1252("Créditos aún no está disponible. [OK]"))});
    SetFrontEndScreen(FrontEndScreen::MessageBox, nullptr);
    menu.Leave();
    menu.Deactivate();
    menu.Release();
}

TEST_F(MainMenu, DrawsTheLitEntryAndItsFade) {
    CMainMenuScreen& menu = theMainWindow.GetMainMenu();
    ASSERT_TRUE(menu.Load("./scripts/options.ini", 0));
    menu.Enter();
    auto brightnessAt = [](Point3 p) {
        RdxLockInfo info{};
        // The screen as last presented, read back through a grab.
        static int n = 0;
        const std::string file = "frame" + std::to_string(n++) + ".png";
        EXPECT_TRUE(rdx_GrabScreen(2, file.c_str()));
        const int texture = LoadTextureFile(file, 0);
        EXPECT_NE(texture, 0);
        int value = -1;
        if (rdx_LockTexture(texture, &info, kRdxLockRead) && info.bitsPerPixel == 32) {
            const uint32_t c = static_cast<const uint32_t*>(info.pixels)[p.y * info.pitch / 4 + p.x];
            value = int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) + int(c & 0xFF);
        }
        rdx_UnlockTexture(texture);
        rdx_FreeMemoryTexture(texture);
        return value;
    };
    const Point3 probe{CMainMenuScreen::kEntryPos[3].x + 25, CMainMenuScreen::kEntryPos[3].y + 7, 0};
    g_ScreenList.RunFrame();
    const int plain = brightnessAt(probe);
    PostMouse(WM_MOUSEMOVE, EntryPoint(3));
    g_ScreenList.RunFrame();
    EXPECT_EQ(menu.GetSelected(), 3);
    const int lit = brightnessAt(probe);
    EXPECT_GT(lit, plain + 30) << "the entry under the mouse is drawn lit";
    // Away from it: it fades, half-way after about 250 ms.
    PostMouse(WM_MOUSEMOVE, {650, 300, 0});
    g_ScreenList.RunFrame();
    g_FrameClock.gameClock = menu.GetFadeOut(3) - 250;
    g_ScreenList.RunFrame();
    const int fading = brightnessAt(probe);
    EXPECT_GT(fading, plain + 5);
    EXPECT_LT(fading, lit - 5);
    g_FrameClock.gameClock = menu.GetFadeOut(3);
    g_ScreenList.RunFrame();
    EXPECT_EQ(brightnessAt(probe), plain);
    menu.Leave();
    menu.Deactivate();
}

TEST_F(MainMenu, OuterLoopRunsPassesUntilQuit) {
    // The new-game screen starts a game: it puts the game screen on the list
    // and leaves. The player starts two games from the menu; the second ends
    // back at the menu (then the player quits there) or with quit.
    for (int secondGameResult : {kScreenBack, kScreenQuit}) {
        SCOPED_TRACE(secondGameResult);
        auto game = std::make_unique<FakeGame>();
        FakeGame* g = game.get();
        g_GameScreen = std::move(game);
        g_ScreenList.SetGameScreen(g);
        int games = 0;
        g->onFrame = [&] {
            ++games;
            g->result = games == 1 ? kScreenBack : secondGameResult;
        };
        FrontEndScreenKind newGame;
        newGame.create = [] {
            auto s = std::make_unique<FakeScreen>();
            s->result = kScreenLeave;
            s->onFrame = [](FakeScreen& self) {
                g_ScreenList.RemoveScreen(&self);
                g_ScreenList.AddScreen(g_GameScreen.get());
            };
            return s;
        };
        RegisterFrontEndScreen(FrontEndScreen::NewGame, newGame);

        CMainMenuScreen& menu = theMainWindow.GetMainMenu();
        int visits = 0;
        bool onMenu = false;
        ScriptedPump pump;
        pump.before = [&] {
            const bool top = g_ScreenList.GetTopScreen() == &menu;
            if (top && !onMenu)
                PostClick(EntryPoint(++visits <= 2 ? CMainMenuScreen::kNewGame : CMainMenuScreen::kQuit));
            onMenu = top;
        };
        IMessagePump* previous = SetMessagePump(&pump);
        g_GameOptions = CGameOptions{};
        g_GameOptions.musicVolume = 33;
        g_GameOptions.tooltips = 0;
        // The second run asks for 1024 x 768: the mode switches before the
        // games, and the game screen takes its size.
        if (secondGameResult == kScreenQuit) g_GameOptions.resolution = 1;
        EXPECT_EQ(theMainWindow.Run(), 0);
        SetMessagePump(previous);

        EXPECT_EQ(games, 2);
        EXPECT_EQ(visits, secondGameResult == kScreenBack ? 3 : 2);
        EXPECT_EQ(g->calls, (std::vector<std::string>{"LoadAccelerators", "Frame", "EndGame", "LoadAccelerators",
                                                      "Frame", "EndGame"}));
        // The options went into the settings record before each game.
        EXPECT_EQ(TheSession().State().settings.musicVolume, 33);
        EXPECT_EQ(TheSession().State().settings.tooltips, 0);
        Point3 size;
        g->GetSize3(size);
        EXPECT_EQ(size.x, g_ScreenWidth);
        EXPECT_EQ(g_ScreenWidth, secondGameResult == kScreenQuit ? 1024 : 800);
        EXPECT_EQ(TheSession().State().settings.resolution, secondGameResult == kScreenQuit ? 1 : 0);
        EXPECT_FALSE(g_ScreenList.Contains(g));
        g_ScreenList.Clear();
        menu.Release();
        ClearFrontEndScreenKinds();
    }
}

TEST_F(MainMenu, AQuitMessageEndsTheOuterLoop) {
    // Every screen loop returns -2 once the quit message was met: the outer
    // loop takes that as quit instead of passing for ever.
    theMainWindow.PostQuitMessage(0);
    EXPECT_EQ(theMainWindow.Run(), 0);
    theMainWindow.PumpMessages();
}
