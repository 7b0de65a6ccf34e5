#pragma once
// What the null-video tests of the town view's frame share: a 400 x 300
// view on a 640 x 480 screen over a 60 x 80 map (ViewFrameTest), and the
// same view in a small running game showing town 1 (ViewInGameTest), its
// fog clouds made by a stand-in that notes where it was started.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "world/Random.h"
#include "world/Town.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace velmora::test {

inline constexpr int kFrameScreenW = 640, kFrameScreenH = 480;
inline constexpr int kFrameViewW = 400, kFrameViewH = 300, kFrameViewTop = 100;

class ViewFrameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(kFrameScreenW, kFrameScreenH));
        g_ScreenWidth = kFrameScreenW;
        g_ScreenHeight = kFrameScreenH;
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        MouseAt(300, 300);
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\nTilePath=t\nTileFormat=t\nShaderFormat=t\nCreaturePath=t\n"
                             "CreatureFormat=t\nSpawnFormat=t\nNodesFormat=t\nTownFormat=t\nTownPath=t\nSampleTile=none\n"
                             "SeaBattleShaderCnt=1\nFogTexCnt=1\nDownVector=17 11 0\nTileSize=34 21 0\nScrollDelay=50\n"
                             "PanDist=200\nVolDist=300\nGebaeudeTypLockTime=4000\nGebaeudeKanalLockTime=2000\n"
                             "SiteColor=1610677504\n");
        g_ScriptCache.Clear();
        ASSERT_TRUE(view.LoadSettings(dir.File("iso.ini"), 0));
        view.SetPos(0, kFrameViewTop);
        view.SetSize(kFrameViewW, kFrameViewH, 0);
        ASSERT_TRUE(view.AllocateLayers(60, 80));
        view.SetTown(0);
        At(0);
    }
    void TearDown() override {
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        g_MouseOutsidePicture = false;
        view.Reset();
        g_ScriptCache.Clear();
    }
    void At(uint32_t ms) { g_FrameClock.gameClock = ms; }
    // A pointer inside the picture, put there without the main window.
    void MouseAt(int x, int y) {
        g_MouseX = x;
        g_MouseY = y;
        g_MouseOutsidePicture = false;
    }
    // Places the view and takes that place as drawn.
    void PlaceAt(int32_t col, int32_t row) {
        view.ScrollTo(col, row);
        view.RedrawAll(false);
        view.ApplyScroll();
    }

    test::TempDir dir;
    CLightningView view;
};

// A fog cloud that notes where it was started and when it is drawn.
struct CloudStandIn : CCreature {
    CloudStandIn() { ++alive; }
    ~CloudStandIn() override { --alive; }
    bool Spawn(int32_t x, int32_t y, uint32_t first, uint16_t slot, uint32_t second) override {
        made = order++;
        band = y >> 16;
        return CCreature::Spawn(x, y, first, slot, second);
    }
    void Draw(int) override { drawn.push_back(made); }
    int made = 0, band = 0;
    static inline int alive = 0, order = 0;
    static inline std::vector<int> drawn;
};

class ViewInGameTest : public ViewFrameTest {
protected:
    void SetUp() override {
        ViewFrameTest::SetUp();
        detect = test::MakeDetectTexture();
        ASSERT_TRUE(view.SetDetectBitmap(detect));
        test::MakeSmallGame(TestSession());
        view.SetGameState(&TestState());
        view.SetTown(1);
        CloudStandIn::order = 0;
        CloudStandIn::drawn.clear();
        SetCreatureMaker(kCloud, []() -> CCreature* { return new CloudStandIn; });
        InterfaceRand().Seed(7);
    }
    void TearDown() override {
        view.ResetWeatherTint();
        SetCreatureMaker(kCloud, nullptr);
        view.SetGameState(nullptr);
        test::EndSmallGame(TestSession());
        ViewFrameTest::TearDown();
        if (detect) rdx_FreeMemoryTexture(detect);
        EXPECT_EQ(CloudStandIn::alive, 0) << "every cloud went";
    }
    // The town's weather byte and plague; the options' weather setting.
    void Weather(uint8_t bits, bool plague, uint8_t option = 2) {
        CTown& town = *TestState().world.GetTown(1);
        town.viewByte3 = bits;
        town.situation = plague ? (town.situation | TownSituation::kEpidemic) : (town.situation & ~TownSituation::kEpidemic);
        view.SetWeatherOption(option);
        view.SetViewParams(CLightningView::kDetailRows[3]);  // takes the option, updates at once
    }
    int detect = 0;
    static constexpr int kCloud = 28;
    static constexpr uint8_t kFog = 1, kStorm = 2, kSnow = 4;
};

} // namespace velmora::test
