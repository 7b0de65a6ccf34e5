#pragma once
// A front-end screen over the data set on the null video: the program's
// start-up as far as the main window, the session emptied, a fixed game
// clock, and the test's own working folder (maps and saves its own).

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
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

class FrontEndScreenTest : public AppStart {
protected:
    void SetUp() override {
        AppStart::SetUp();
        LinkDataSet(m_dir.Path());
        ClearFrontEndScreenKinds();
        theApp.Reset();
        ASSERT_TRUE(theMainWindow.Init("/norescheck /nointro")) << theApp.GetErrorText();
        TheSession().ResetGameState();
        TheSession().Reset();
        g_FrameClock.gameClock = 100000;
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

    TempDir m_dir{true};
};

} // namespace velmora::test
