#pragma once
// What the game screen tests share: a small screen script in a temporary
// working folder (its buttons, the ticker strip, the close-button offset),
// the null video, the program's session holding a small one-player game,
// and text metrics of one pixel a character.

#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "kit/SteadyFrontEnd.h"
#include "kit/TempDir.h"
#include "kit/TgaFile.h"
#include "session/GameSession.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora::test {

class OnePixelMetrics : public ITextMetrics {
public:
    int TextWidth(int, std::string_view text) override { return static_cast<int>(text.size()); }
    int FontHeight(int) override { return 12; }
    bool PictureSize(int, int& width, int& height) override {
        width = height = 0;
        return false;
    }
};

// The ticker strip's pieces: caps 5, start and end 10, filler 8 wide.
inline std::string StripSection() {
    return "[TEX500]\nTextureFile = strip.tga\nCount = 5\nOffsetNSize0 = 0 0 5 20\nOffsetNSize1 = 5 0 10 20\n"
           "OffsetNSize2 = 15 4 8 16\nOffsetNSize3 = 23 0 10 20\nOffsetNSize4 = 33 0 5 20\n\n"
           "[DYNGFXTEXTBOX0]\nTexID = 500\n\n";
}

// The sea chart's script: a background of the whole chart, class-0 ship
// icons with two headings, and nothing else (the test writes bg.tga and
// icons.tga).
inline std::string ChartScript() {
    return "[TEXLIST30000]\nCount = 2\nIDs = 30001 30012\nFiles = ./scripts/scrollmaps.ini\n\n"
           "[TEX30001]\nTextureFile = bg.tga\nCount = 1\nOffsetNSize0 = 0 0 2400 1800\n\n"
           "[TEX30012]\nTextureFile = icons.tga\nCount = 2\nOffsetNSize0 = 0 0 52 56\nOffsetNSize1 = 52 0 52 56\n\n"
           "[Navmap0]\nBGTexID = 30001\nWippHoehe = 16\nWippGeschwindigkeit = 40\nPanDist = 600\nVolDist = 900\n\n"
           "[Schnigge]\nSchnigge0ID = 30012\n\n";
}

// The chart's script with its twenty ambient figures: two 14 x 10 frames of
// the icon picture each, half a second apart.
inline std::string AmbientChartScript() {
    std::string s = ChartScript();
    for (int a = 0; a < 20; ++a) {
        const std::string n = std::to_string(a), timer = std::to_string(100 + a);
        s += "[ANIM" + n + "]\nCount = 2\nFrameCount0 = 1\nFrame0 = 30012 0 0 0 0 14 10 0\nFrameCount1 = 1\n"
             "Frame1 = 30012 1 0 0 0 14 10 0\nTimerCount = 1\nTimers = ./scripts/scrollmaps.ini\nTimerIDs = " +
             timer + "\n\n[TIMER" + timer + "]\nCount = 1\nTimes = 500\n\n";
    }
    return s;
}

// A chart of 600 x 400 at the top left, loaded from the script (the test
// writes bg.tga and icons.tga).
inline std::unique_ptr<CNavMap> LoadedChart(const TempDir& dir, const std::string& script = ChartScript()) {
    dir.Write("scripts/scrollmaps.ini", script);
    auto chart = std::make_unique<CNavMap>();
    chart->SetSize(600, 400, 0);
    EXPECT_TRUE(chart->Load(CNavMap::kScript, 0));
    chart->InitTownArrays();
    return chart;
}

// The local merchant's two ships, both his, the first at sea at (x, y).
inline CShip& OwnShipAtSea(int x, int y) {
    CGameState& state = TheSession().MutableState();
    CMerchant& m = *state.world.GetMerchant(0);
    m.firstShip = 0;
    CShip& a = *state.ships.GetShip(0);
    CShip& b = *state.ships.GetShip(1);
    a.owner = b.owner = 0;
    a.nextOfOwner = 1;
    b.nextOfOwner = 0xFFFF;
    a.state = kShipAtSea;
    a.shipClass = 0;
    a.heading = 0;
    a.SetChartPos(x, y);
    return a;
}

// Open water over the whole navigation grid.
inline void OpenSea() {
    std::vector<uint8_t> sea(640 * 472, 0);
    ASSERT_TRUE(TheSession().MutableState().navigator.SetData(640, 472, sea, {{0, 0}}, {NavMatrixEntry{}}));
}

// Every button key names its own "Button<index + 1>" section.
inline std::string FullScreenSection() {
    std::string s = "[SCREEN0]\nSize = 800 600\n\n[Gamescreen0]\nClose2DOffs = 4 5 6\nNewsDurationMS = 3000\n"
                    "MoneyUpdateMS = 10\n";
    for (size_t i = 0; i < CGameScreen::kButtonKeys.size(); ++i)
        s += std::string(CGameScreen::kButtonKeys[i]) + " = " + std::to_string(i + 1) + "\n";
    s += "\n";
    for (size_t i = 1; i <= CGameScreen::kButtonKeys.size(); ++i)
        s += "[Button" + std::to_string(i) + "]\nSize = 24 24\nPos = 0 0\n\n";
    return s;
}

class GameScreenFixture : public ::testing::Test {
protected:
    static constexpr int kViewWidth = 56;
    // First, so that they are given back last, after the screen has gone.
    KeptFrontEnd m_keptFrontEnd;
    SteadyFrames m_steadyFrames;

    void SetUp() override {
        ASSERT_TRUE(OpenTestScreen(800, 600));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        WriteTga(dir.File("strip.tga"), 40, 20, 0xFF806040);
        MakeSmallGame(TheSession());
        // The display is in the mode every hand-over asks for: no switch.
        m_display = g_DisplayConfig;
        g_DisplayConfig.width = 800;
        g_DisplayConfig.height = 600;
        g_DisplayConfig.colorDepth = 16;
    }
    void TearDown() override {
        screen.EndGame();
        g_ScreenList.Clear();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        EndSmallGame(TheSession());
        g_DisplayConfig = m_display;
    }

    // Writes the screen script and builds a game of that type on it.
    void Start(uint8_t gameType = CGameSettings::kSinglePlayer, const std::string& script = FullScreenSection()) {
        dir.Write("scripts/screengame.ini", script + StripSection());
        if (!g_ResourceTable.FindByID(500)) {
            ASSERT_TRUE(g_ResourceTable.LoadTexture("scripts/screengame.ini", 500));
        }
        TheSession().MutableState().settings.gameType = gameType;
        ASSERT_TRUE(screen.Init());
        screen.SetTextMetrics(&metrics);
        screen.SetViewWidth(kViewWidth);
    }

    static CGameSession& Session() { return TheSession(); }

    TempDir dir{true};
    MessageBoxRecorder boxes;
    OnePixelMetrics metrics;
    CGameScreen screen;
    CDisplayConfig m_display;
};

} // namespace velmora::test
