// The shown town's weather on the generated data set, through the game
// screen and its town view at the highest weather and detail options: fog
// banks of the data set drift over a foggy town, snowflakes fall through a
// snowy one, and both look as the player saw them when the pictures were
// kept.
#include "gamescreen/DataSetGame.h"

#include "kit/GoldenGrab.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/LightningView.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class TownWeatherShownTest : public test::DataSetGameFixture {
protected:
    static constexpr uint8_t kFog = 0x1, kSnow = 0x4;
    void SetUp() override {
        kept = {g_GameOptions.weather, g_GameOptions.details};
        g_GameOptions.weather = 3;
        g_GameOptions.details = 3;
        DataSetGameFixture::SetUp();
        g_ScreenList.SetGameScreen(&screen);
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
        town = uint8_t(std::max(view->GetTown(), 0));
        InterfaceRand().Seed(5);
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        g_ScreenList.SetGameScreen(nullptr);
        g_GameOptions.weather = kept.first;
        g_GameOptions.details = kept.second;
    }
    // The town's weather byte changes and the view shows the town anew.
    void Weather(uint8_t bits) {
        TheSession().MutableState().world.GetTown(town)->viewByte3 = bits;
        view->ShowTown(town, true, false, true, false);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    // Frames pass, each with the figures' step.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    size_t FiguresOfType(uint8_t type) const {
        size_t n = 0;
        for (uint32_t i = 1; i <= view->GetCreatures().GetHighestIndex(); ++i)
            if (const CCreature* c = view->GetCreatures().GetAt(uint16_t(i)); c && c->GetClassFlags() == type) ++n;
        return n;
    }
    std::pair<int, int> kept;
    CLightningView* view = nullptr;
    uint8_t town = 0;
};

TEST_F(TownWeatherShownTest, FogBanksDriftOverAFoggyTown) {
    Weather(kFog);
    EXPECT_EQ(view->GetWeatherState(), 3);
    EXPECT_EQ(view->GetFogCloudCount(), 100u);
    EXPECT_EQ(FiguresOfType(28), 100u) << "the data set's fog banks, all in the table";
    Frames(20);
    view->RedrawAll(true);
    test::ExpectLikeGoldenIn("gamescreen", test::PictureOf(Frame(*view), view->GetWidth()), "town_fog.png");
}

TEST_F(TownWeatherShownTest, SnowFallsThroughASnowyTown) {
    Weather(kSnow);
    EXPECT_EQ(view->GetWeatherState(), 2);
    EXPECT_EQ(view->GetWeatherCount(), 50u);
    EXPECT_GT(view->GetWeatherActive(), 40u);
    const std::vector<uint32_t> first = Frame(*view);
    Frames(10);
    EXPECT_GT(FiguresOfType(33), 20u) << "snowflakes keep falling";
    const std::vector<uint32_t> later = Frame(*view);
    EXPECT_NE(later, first) << "the flakes moved";
    view->RedrawAll(true);
    test::ExpectLikeGoldenIn("gamescreen", test::PictureOf(Frame(*view), view->GetWidth()), "town_snow.png");
}

} // namespace
} // namespace velmora
