// A small one-player game starts on the generated data set under the null
// video: the game screen makes the town view, the view loads its objects
// and the home town's map, and the first frames show the town: ground over
// the whole view, and houses standing on it.
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "app/VelmoraApp.h"
#include "gamescreen/GameScreen.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SmallGame.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace velmora {
namespace {

using test::kSea;

class TownViewStartTest : public ::testing::Test {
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

    // The view's pixels after a frame drawn over a sea-coloured screen.
    std::vector<uint32_t> Frame(const CLightningView& view) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetClipRect(0, 0, 800, 600);
        rdx_SetConstantColor(kSea);
        rdx_FillSolidRect(0, 0, 800, 600);
        screen.Invalidate();
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        std::vector<uint32_t> pixels;
        for (int y = view.GetY(); y < view.GetY() + view.GetHeight(); ++y)
            for (int x = view.GetX(); x < view.GetX() + view.GetWidth(); ++x) pixels.push_back(test::PixelAt(x, y));
        return pixels;
    }

    std::filesystem::path m_old;
    CDisplayConfig m_display;
    test::MessageBoxRecorder boxes;
    CGameScreen screen;
};

TEST_F(TownViewStartTest, ANewGameShowsTheHomeTownWithItsGroundAndHouses) {
    ASSERT_TRUE(screen.Init());
    EXPECT_TRUE(boxes.texts.empty()) << boxes.texts.front();
    ASSERT_NE(g_LightningView, nullptr);
    CLightningView& view = *g_LightningView;
    const CGameState& state = TheSession().State();
    const uint8_t home = state.world.GetMerchant(uint16_t(state.seat.localMerchant))->homeTown;
    EXPECT_EQ(view.GetTown(), home);
    EXPECT_EQ(screen.GetShownTown(), home);
    EXPECT_EQ(screen.GetViewMode(), CGameScreen::kTownMode);
    ASSERT_TRUE(view.HasMap());
    ASSERT_GT(view.GetObjects().TemplateCount(), 0u);
    // The map is the town's own, not the empty one of a missing file, and
    // the town's grid lies inside it.
    EXPECT_NE(view.GetMapWidth(), 63);
    EXPECT_GT(view.GetGridOriginX(), 0);
    EXPECT_GT(view.GetGridOriginY(), 0);
    EXPECT_GT(view.GetWidth(), 0);
    EXPECT_GT(view.GetHeight(), 0);

    const std::vector<uint32_t> town = Frame(view);
    size_t ground = 0;
    for (uint32_t p : town) ground += p != kSea;
    EXPECT_GT(ground, town.size() * 95 / 100) << "the ground covers the view";

    // Without its houses the same view differs where they stood.
    uint16_t houses = 0;
    for (int32_t row = 0; row < view.GetMapHeight(); ++row)
        for (int32_t col = 0; col < view.GetMapWidth(); ++col) {
            uint32_t* cell = view.CellAt(kLayerObjects, col, row);
            if (!CellIndex(*cell)) continue;
            const uint8_t type = view.GetObjects().Get(CellIndex(*cell))->GetType();
            houses += type == 42 || type == 80 || type == 81;
            *cell = 0;
        }
    ASSERT_GT(houses, 0u);
    view.RedrawAll(true);
    const std::vector<uint32_t> bare = Frame(view);
    ASSERT_EQ(bare.size(), town.size());
    size_t changed = 0;
    for (size_t i = 0; i < town.size(); ++i) changed += town[i] != bare[i];
    EXPECT_GT(changed, 2000u) << "houses stand in the view";
}

} // namespace
} // namespace velmora
