// The town information scroll on the game screen of the generated data set:
// every town's scroll, not only the first one shown, offers its close button,
// and the button closes it.
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/TownInfoDialog.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class TownInfoOnScreenTest : public test::DataSetGameFixture {};

TEST_F(TownInfoOnScreenTest, EveryTownsScrollHasACloseButtonThatClosesIt) {
    ASSERT_TRUE(screen.Init());
    CTownInfoDialog* dialog = FindWindow<CTownInfoDialog>();
    ASSERT_NE(dialog, nullptr);
    const uint32_t towns = TheSession().State().world.GetTownCount();
    ASSERT_GE(towns, 2u);
    for (uint32_t town : {0u, 1u, 0u}) {
        SCOPED_TRACE(town);
        dialog->OpenFor(static_cast<int>(town), false);
        ASSERT_TRUE(dialog->IsShown());
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        CKestrelButton& close = dialog->GetCloseButton();
        EXPECT_TRUE(close.IsVisible());
        EXPECT_GT(close.GetWidth(), 0) << "a button the player can see and hit";
        EXPECT_GT(close.GetHeight(), 0);
        ASSERT_GE(screen.IndexOfChild(&close), 0) << "the button lies on the screen";
        Click(close);
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_FALSE(dialog->IsShown()) << "the button closes the scroll";
    }
}

} // namespace
} // namespace velmora
