// The ship menu on the game's smallest screen: its charts keep their rows
// where the player can see and click them; what does not fit scrolls.
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ParchmentChart.h"
#include "sidemenus/SideMenuShip.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class SideMenuReach : public test::DataSetGameFixture {};

TEST_F(SideMenuReach, TheShipMenusChartsEndOnTheScreen) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
    const CSideMenu_Ship& menu = *FindWindow<CSideMenu_Ship>();
    ASSERT_GT(menu.GetHeight() + menu.GetY(), screenHeight) << "the menu reaches below the screen";
    for (const CParchmentChart* chart : {&menu.GetListChart(), &menu.GetGoodsChart(), &menu.GetRouteChart()}) {
        EXPECT_GT(chart->GetRowCount(), 2);
        const int step = chart->GetRowHeight() + chart->GetRowSpacing();
        const int bottom = menu.GetY() + chart->GetPosition().y + chart->GetHeadHeight() + chart->GetRowCount() * step;
        EXPECT_LE(bottom, screenHeight);
    }
}

} // namespace
} // namespace velmora
