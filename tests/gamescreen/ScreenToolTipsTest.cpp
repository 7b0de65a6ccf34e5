// What the pointer tells the player on the game screen of the generated data
// set: each panel button and each tab of the ship menu names itself, and a
// greyed tab says why it is greyed.
#include "2DLib/ResStrings.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/SmallGame.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace velmora {
namespace {

class ScreenToolTipsTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        TheSession().MutableState().settings.tooltips = 1;
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSideMenu_Ship>(), nullptr);
    }
    // Rests the pointer on the middle of a control of the screen and runs
    // frames until the screen shows a tooltip; the text shown, empty when
    // none came.
    std::string RestOn(const CDrawable& control) {
        const int index = screen.IndexOfChild(&control);
        EXPECT_GE(index, 0) << "the control lies on the screen";
        if (index < 0) return {};
        const Point3 entry = screen.GetChildPos(index);
        g_MouseX = entry.x + control.GetX() + control.GetWidth() / 2;
        g_MouseY = entry.y + control.GetY() + control.GetHeight() / 2;
        g_ScreenList.OnMouseMove(0, g_MouseX, g_MouseY);
        // Frames of the fixture's steady length: the delay runs out within
        // a few dozen, however busy the machine.
        for (int frame = 0; frame < 500 && !screen.IsToolTipShown(); ++frame)
            EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        return screen.IsToolTipShown() ? screen.GetShownToolTipText() : std::string();
    }
};

TEST_F(ScreenToolTipsTest, PanelButtonsAndShipTabsNameThemselves) {
    struct Case {
        int button;
        std::string_view text;
    };
    const Case panel[] = {
        {CGameScreen::kOptionsBtn, "Opciones"_cp},
        {CGameScreen::kFastForwardBtn, "Avance rápido"_cp},
        {CGameScreen::kBuildBtn, "Construir edificios"_cp},
        {CGameScreen::kShipsInPortBtn, "Barcos amarrados"_cp},
        {CGameScreen::kMessagesBtn, "Notificaciones"_cp},
        {CGameScreen::kShipListBtn, "Información sobre tu flota"_cp},
        {CGameScreen::kSeaTownBtn, "Carta marina o ciudad (F5)"_cp},
    };
    for (const Case& c : panel)
        EXPECT_EQ(screen.GetButton(c.button).GetToolTipText(), std::string(c.text)) << c.button;

    using M = CSideMenu_Ship;
    CSideMenu_Ship& menu = *FindWindow<CSideMenu_Ship>();
    const Case tabs[] = {
        {M::kGoodsBtn, "Bodega"_cp},           {M::kCrewBtn, "Tripulación"_cp},         {M::kDeckBtn, "Puente de mando"_cp},
        {M::kFormConvoyBtn, "Crear convoy"_cp}, {M::kLeaveConvoyBtn, "Deshacer convoy"_cp}, {M::kRouteBtn, "Rutas automáticas"_cp},
        {M::kShowConvoyBtn, "Barcos en convoy"_cp},
    };
    for (const Case& c : tabs)
        EXPECT_EQ(menu.GetPageButton(c.button).GetToolTipText(), std::string(c.text)) << c.button;
}

// The route tab of a ship without a captain is greyed: resting the pointer
// on it tells the player what the ship lacks, and once a captain is aboard
// the tab names itself again.
TEST_F(ScreenToolTipsTest, AGreyedRouteTabSaysTheShipNeedsACaptain) {
    CGameState& state = TheSession().MutableState();
    const auto local = static_cast<uint8_t>(state.seat.localMerchant);
    const uint16_t ship = test::AddFleetShip(state, local, 0, "Ana", kShipIdle, 1);
    const uint16_t captain = state.ships.GetShip(ship)->captain;
    state.ships.GetShip(ship)->captain = 0xFFFF;

    CSideMenu_Ship& menu = *FindWindow<CSideMenu_Ship>();
    menu.ShowSelection(ShipSelection{{ship}, 0});
    for (int i = 0; i < 200 && menu.GetSlideState() != CMenuBase::kOpen; ++i)
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
    CKestrelButton& route = menu.GetPageButton(CSideMenu_Ship::kRouteBtn);
    ASSERT_FALSE(route.IsEnabled());
    const std::string shown = RestOn(route);
    EXPECT_NE(shown.find("capit"), std::string::npos) << shown;
    EXPECT_EQ(shown, std::string(CSideMenu_Ship::kRouteNeedsCaptain));

    state.ships.GetShip(ship)->captain = captain;
    menu.ShowSelection(ShipSelection{{}, 0});
    for (int i = 0; i < 200 && menu.GetSlideState() != CMenuBase::kClosed; ++i)
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    menu.ShowSelection(ShipSelection{{ship}, 0});
    for (int i = 0; i < 200 && menu.GetSlideState() != CMenuBase::kOpen; ++i)
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_TRUE(route.IsEnabled());
    EXPECT_EQ(route.GetToolTipText(), std::string("Rutas automáticas"_cp));
}

} // namespace
} // namespace velmora
