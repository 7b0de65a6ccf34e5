// The game screen on the generated data set under the null video: a small
// one-player game runs frame by frame through the screen list, the game
// advances, and a notice shows on the screen.
#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "app/VelmoraApp.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogBG.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace velmora {
namespace {

constexpr uint32_t kSea = 0xFF1E3C64;

class GameScreenDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(test::OpenTestScreen(800, 600));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        ASSERT_TRUE(LoadGlobalFonts());
        m_display = g_DisplayConfig;
        g_DisplayConfig.width = 800;
        g_DisplayConfig.height = 600;
        g_DisplayConfig.colorDepth = 16;
        test::MakeSmallGame(TheSession());
    }
    void TearDown() override {
        screen.EndGame();
        g_ScreenList.Clear();
        ReleaseGlobalFonts();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        test::EndSmallGame(TheSession());
        g_DisplayConfig = m_display;
        std::filesystem::current_path(m_old);
    }

    std::filesystem::path m_old;
    CDisplayConfig m_display;
    test::MessageBoxRecorder boxes;
    CGameScreen screen;
};

TEST_F(GameScreenDataTest, AGameRunsTwoHundredFramesAndShowsANotice) {
    ASSERT_TRUE(screen.Init());
    // Every button of the script has its picture.
    for (int b = 0; b < CGameScreen::kButtonCount; ++b) EXPECT_NE(screen.GetButton(b).GetPicture(1), nullptr) << b;
    // The parchments copy their buttons from the shared templates, loaded
    // with the game and emptied with it.
    for (int b = 0; b < CButtonTemplates::kCount; ++b)
        EXPECT_NE(SharedButtonTemplates().Get(b).GetPicture(1), nullptr) << b;
    ASSERT_NE(g_DialogParchment, nullptr);
    EXPECT_TRUE(g_DialogParchment->IsLoaded());
    EXPECT_TRUE(CDialogBG::IsBackgroundUsable());
    CGameSession& session = TheSession();
    session.timeRuns = 1;
    session.msPerTick = 20;
    const uint32_t start = session.State().world.tick;
    for (int frame = 0; frame < 200; ++frame) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue) << frame;
    EXPECT_GT(session.State().world.tick, start);
    EXPECT_EQ(screen.GetShownSpeed(), 20);

    screen.AddTickerLine("Carta personal: un aviso");
    const CDynGfxTextBox& line = screen.GetTickerLine(0);
    ASSERT_TRUE(line.IsVisible());
    EXPECT_EQ(line.GetX() + line.GetWidth(), screen.GetViewWidth());
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetClipRect(0, 0, 800, 600);
    rdx_SetConstantColor(kSea);
    rdx_FillSolidRect(0, 0, 800, 600);
    screen.Invalidate();
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    int painted = 0, total = 0;
    for (int y = line.GetY(); y < line.GetY() + line.GetHeight(); ++y)
        for (int x = line.GetX(); x < line.GetX() + line.GetWidth(); ++x, ++total)
            if (test::PixelAt(x, y) != kSea) ++painted;
    EXPECT_GT(painted, total / 2) << painted << " of " << total;
    screen.EndGame();
    EXPECT_EQ(SharedButtonTemplates().Get(CButtonTemplates::kClose).GetPicture(1), nullptr);
}

} // namespace
} // namespace velmora
