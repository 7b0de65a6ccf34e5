#pragma once
// A front-end screen's test over the data set on the null video: the main
// window started in a working folder of its own, a fresh session, the
// front-end kinds forgotten (each test registers what it needs), a sound
// manager, the options at their defaults; and a click as the player makes it.

#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "app/AppStart.h"
#include "app/DataSetLink.h"
#include "ui/FrontEnd.h"
#include "app/GameWnd.h"
#include "app/VelmoraApp.h"
#include "ui/Session.h"
#include "kit/TempDir.h"
#include "parchments/MessageParchment.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

// Answers the front-end message box and remembers what it asked.
struct AnsweringBox : CMessageParchment {
    int answer = kScreenBack;
    std::vector<std::string> asked;
    std::function<void()> whileAsking;
    int RunModal() override {
        asked.push_back(GetLine(0) + " " + GetLine(1));
        if (whileAsking) whileAsking();
        return answer;
    }
};

// The main window's messages with a player's hand in front: before each
// pump it may post what the player does next.
class HandPump : public IMessagePump {
public:
    std::function<void()> before;
    bool PumpMessages() override {
        if (before) before();
        return theMainWindow.PumpMessages();
    }
    void DropMouseMessages() override { theMainWindow.DropMouseMessages(); }
};

class ScreenFixture : public AppStart {
protected:
    void SetUp() override {
        AppStart::SetUp();
        LinkDataSet(m_dir.Path());
        ClearFrontEndScreenKinds();
        theApp.Reset();
        ASSERT_TRUE(theMainWindow.Init("/norescheck /nointro")) << theApp.GetErrorText();
        TheSession().ResetGameState();
        TheSession().Reset();
        g_FrameClock.gameClock = 10000;
        g_SoundManager = new CSoundManager;
        g_GameOptions = CGameOptions{};
    }
    void TearDown() override {
        if (m_answeringBox) SetFrontEndScreen(FrontEndScreen::MessageBox, nullptr);
        m_answeringBox.reset();
        delete g_SoundManager;
        g_SoundManager = nullptr;
        TheSession().ResetGameState();
        TheSession().Reset();
        theMainWindow.Shutdown();
        g_KeyState[kVkEscape] = 0;
        AppStart::TearDown();
    }
    // A click on a control, then the screen's frame.
    static int Click(CKestrelButton& button, CScreen& screen) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
        return screen.OnFrame();
    }

    // The front end's message box answers as the test says and keeps what
    // it was asked.
    AnsweringBox& UseAnsweringBox() {
        m_answeringBox = std::make_unique<AnsweringBox>();
        SetFrontEndScreen(FrontEndScreen::MessageBox, m_answeringBox.get());
        return *m_answeringBox;
    }

    // A press and release of the left button at a point of the screen, put
    // into the main window's messages as the player's hand makes it.
    static void PostClick(Point3 p) {
        for (uint32_t message : {uint32_t(WM_MOUSEMOVE), uint32_t(WM_LBUTTONDOWN), uint32_t(WM_LBUTTONUP)}) {
            WindowMessage m;
            m.message = message;
            m.x = p.x;
            m.y = p.y;
            m.flags = message == WM_LBUTTONDOWN ? MK_LBUTTON : 0;
            theMainWindow.PostMessage(m);
        }
    }

    // A one-player game of the data set's standard map, running at this
    // machine with the options' display settings.
    static void StartOnePlayerGame() {
        namespace fs = std::filesystem;
        fs::create_directories("maps");
        if (!fs::exists("maps/Standard24.gmf"))
            fs::create_symlink(fs::path(VELMORA_DATA_DIR) / "maps/Standard24.gmf", "maps/Standard24.gmf");
        CGameSession& session = TheSession();
        ASSERT_EQ(session.HostGame(1, false, "Sola", false), 1);
        CGameState& state = session.MutableState();
        ASSERT_TRUE(state.townTable.LoadAll());
        state.names.Load();
        ASSERT_TRUE(session.LoadMapSetup("Standard24"));
        session.StartNewGame(77);
        session.IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, 4, 0, 2), 1, 0));
        session.ProcessCommands(0);
        CGameSettings& s = session.MutableState().settings;
        s.gameType = CGameSettings::kSinglePlayer;
        s.resolution = static_cast<uint8_t>(g_GameOptions.resolution);
        s.colourDepth = static_cast<uint8_t>(g_GameOptions.colourDepth);
        s.graphicDetail = static_cast<uint8_t>(g_GameOptions.details);
        ASSERT_TRUE(session.IsRunning());
    }

    TempDir m_dir{true};
    std::unique_ptr<AnsweringBox> m_answeringBox;
};

} // namespace velmora::test
