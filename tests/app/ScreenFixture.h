#pragma once
// A front-end screen's test over the data set on the null video: the main
// window started in a working folder of its own, a fresh session, the
// front-end kinds forgotten (each test registers what it needs), a sound
// manager, the options at their defaults; and a click as the player makes it.

#include "2DLib/FrameClock.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/SoundManager.h"
#include "app/AppStart.h"
#include "app/DataSetLink.h"
#include "app/FrontEnd.h"
#include "app/GameWnd.h"
#include "app/VelmoraApp.h"
#include "kit/TempDir.h"
#include "session/GameSession.h"

#include <gtest/gtest.h>

namespace velmora::test {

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

    TempDir m_dir{true};
};

} // namespace velmora::test
