#pragma once
// The game screen on the generated data set: the program's fonts and
// scripts, the display at 800 x 600 and a small one-player game, or the
// standard map's game for the tests whose ships must sail the chart.

#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/GraphicsStartup.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "kit/StandardGame.h"
#include "kit/SteadyFrontEnd.h"
#include "session/GameSession.h"
#include "townview/LightningView.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

// The game screen on the generated data set, at 800 x 600 with the
// program's fonts, over a small one-player game.
class DataSetGameFixture : public ::testing::Test {
protected:
    // First, so that they are given back last, after the screen has gone.
    KeptFrontEnd m_keptFrontEnd;
    SteadyFrames m_steadyFrames;
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(OpenTestScreen(screenWidth, screenHeight));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        ASSERT_TRUE(LoadGlobalFonts());
        m_display = g_DisplayConfig;
        g_DisplayConfig.width = screenWidth;
        g_DisplayConfig.height = screenHeight;
        g_DisplayConfig.colorDepth = 16;
        m_screenSize = {g_ScreenWidth, g_ScreenHeight};
        g_ScreenWidth = screenWidth;
        g_ScreenHeight = screenHeight;
        // The pointer rests in the middle: at a screen edge it scrolls the
        // town by the clock, and frames would differ by the machine's speed.
        m_pointer = {g_MouseX, g_MouseY};
        g_MouseX = screenWidth / 2;
        g_MouseY = screenHeight / 2;
        if (redrawRegion) {
            // As the program's window does: a frame draws only what was
            // marked since the last one, the first frame everything.
            m_oldClipper = GetScreenClipper();
            m_clipper = rdx_GetRectClipper();
            SetScreenClipper(m_clipper);
            rdx_SetActiveClipper(m_clipper);
            rdx_AddClipRect_4i(0, 0, screenWidth, screenHeight);
        }
        if (standardGame)
            ASSERT_TRUE(StartStandardGame(TheSession(), 1345, standardHome));
        else
            MakeSmallGame(TheSession());
    }
    void TearDown() override {
        screen.EndGame();
        g_ScreenList.Clear();
        ReleaseGlobalFonts();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        EndSmallGame(TheSession());
        if (m_clipper) {
            SetScreenClipper(m_oldClipper);
            rdx_SetActiveClipper(m_oldClipper);
            rdx_FreeRectClipper(m_clipper);
            m_clipper = 0;
        }
        g_DisplayConfig = m_display;
        g_ScreenWidth = m_screenSize.first;
        g_ScreenHeight = m_screenSize.second;
        g_MouseX = m_pointer.first;
        g_MouseY = m_pointer.second;
        std::filesystem::current_path(m_old);
    }

    // The pixels of a rectangle after a frame drawn over a sea-coloured
    // screen, row by row.
    std::vector<uint32_t> FramePixels(int left, int top, int width, int height) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, screenWidth, screenHeight);
        rdx_SetConstantColor(kSea);
        rdx_FillSolidRect(0, 0, screenWidth, screenHeight);
        screen.Invalidate();
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        std::vector<uint32_t> pixels;
        for (int y = top; y < top + height; ++y)
            for (int x = left; x < left + width; ++x) pixels.push_back(PixelAt(x, y));
        return pixels;
    }
    // A click as the pointer makes it: over the control, down and up, away.
    static void Click(CDrawable& control) {
        control.OnMouseEnter(0);
        control.HandleMouseEvent({}, kMouseLeftDown);
        control.HandleMouseEvent({}, kMouseLeftUp);
        control.OnMouseLeave(false);
    }
    // The screen as a picture among the test's output, for a look by eye.
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "gamescreen";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    // The game screen made as the program makes it: built while the front
    // end shows 800 x 600, then laid out and sized for the game's mode. At
    // another size a screen built there would sit centred as its script's
    // 800 x 600, which no player sees.
    bool InitAtScreenSize() {
        g_ScreenWidth = 800;
        g_ScreenHeight = 600;
        const bool built = screen.Init();
        g_ScreenWidth = screenWidth;
        g_ScreenHeight = screenHeight;
        screen.LoadAccelerators();
        screen.SetSize(screenWidth, screenHeight, 0);
        screen.Invalidate();
        return built;
    }
    // The view's pixels after such a frame.
    std::vector<uint32_t> Frame(const CLightningView& view) {
        return FramePixels(view.GetX(), view.GetY(), view.GetWidth(), view.GetHeight());
    }

    // A fixture that needs a larger screen sets these in its constructor.
    int screenWidth = 800, screenHeight = 600;
    // A fixture whose ships sail between towns plays the standard map, with
    // its sea chart, instead of the small game.
    bool standardGame = false;
    uint8_t standardHome = 4;  // the player's home town there
    // A fixture that looks at frames drawn one after another redraws, as
    // the program does, only the region marked for redraw; else every
    // frame draws what its drawables choose to.
    bool redrawRegion = false;
    int m_clipper = 0, m_oldClipper = 0;
    std::filesystem::path m_old;
    CDisplayConfig m_display;
    std::pair<int32_t, int32_t> m_screenSize, m_pointer;
    MessageBoxRecorder boxes;
    CGameScreen screen;
};

} // namespace velmora::test
