// The game screen's part in a battle the local person steers: the battle
// buttons give his orders and show the order word of his selection, and a
// button selects his ships of the battle. Every order goes out as a
// command through the session.

#include "gamescreen/GameScreen.h"

#include "ui/Session.h"
#include "gamescreen/GameWindows.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "rules/BattleCommands.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/BattleControl.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

namespace velmora {

namespace {

// The battle the local person watches, or none.
const CSeaBattle* ShownSeaBattle() {
    const CSeaBattleList& battles = TheSession().State().battles;
    return battles.Battle(battles.shownBattle);
}

} // namespace

void CGameScreen::HandleBattleOrderButtons() {
    CLightningView* lightningView = FindWindow<CLightningView>();
    if (!lightningView) return;
    CBattleControl& control = lightningView->BattleControl();
    // The information parchment about his battle closed on its button: the
    // person steers that battle from now on.
    {
        BattleOrders taken = CBattleControl::NewOrders();
        control.TakeOfferedCommand(TheSession().State(), taken);
        CBattleControl::Send(taken);
    }
    const CSeaBattle* battle = ShownSeaBattle();
    if (!battle) return;
    BattleOrders orders = CBattleControl::NewOrders();
    auto pressed = [&](int b) { return m_Buttons[static_cast<size_t>(b)].IsChecked() ? 1 : 0; };
    if (m_Buttons[kCaptureBtn].WasClicked())
        control.OrderBoard(*battle, 0, static_cast<uint8_t>(pressed(kCaptureBtn)), orders);
    else if (m_Buttons[kPlunderBtn].WasClicked())
        control.OrderBoard(*battle, static_cast<uint8_t>(pressed(kPlunderBtn)), 0, orders);
    else if (m_Buttons[kSurrenderBtn].WasClicked())
        control.OrderStrike(*battle, orders);
    else if (m_Buttons[kEndBattleBtn].WasClicked())
        orders.Queue(cmd::EndBattle{battle->battleIndex, static_cast<uint8_t>(orders.localMerchant)});
    else if (m_Buttons[kFleeBtn].WasClicked())
        control.OrderFlee(*battle, static_cast<uint8_t>(pressed(kFleeBtn)), orders);
    CBattleControl::Send(orders);
}

void CGameScreen::UpdateBattleButtons() {
    const CSeaBattle* battle = ShownSeaBattle();
    CLightningView* lightningView = FindWindow<CLightningView>();
    if (!battle || !lightningView || m_ViewMode != kBattleMode) return;
    const uint16_t word =
        lightningView->BattleControl().GetOrderButtonStates(*battle, TheSession().State().seat.localMerchant);
    auto show = [&](int b, uint16_t enabled, uint16_t pressedBit) {
        CKestrelButton& button = m_Buttons[static_cast<size_t>(b)];
        button.Enable((word & enabled) != 0);
        button.SetChecked((word & pressedBit) != 0);
    };
    show(kSurrenderBtn, kStrikeEnabled, kStrikePressed);
    show(kCaptureBtn, kCaptureEnabled, kCapturePressed);
    show(kPlunderBtn, kPlunderEnabled, kPlunderPressed);
    show(kFleeBtn, kFleeEnabled, kFleePressed);
    // The end of the battle takes the strike button's place once the enemy
    // no longer fights.
    const bool end = (word & kEndBattleShown) != 0;
    m_Buttons[kEndBattleBtn].SetVisible(end);
    m_Buttons[kEndBattleBtn].Enable(end);
    m_Buttons[kSurrenderBtn].SetVisible(!end);
}

void CGameScreen::SelectBattleShips() {
    const CSeaBattle* battle = ShownSeaBattle();
    if (!battle || !FindWindow<CSideMenu_Ship>()) return;
    ShipSelection selection;
    selection.ships = battle->ShipsOf(TheSession().State().seat.localMerchant);
    if (selection.ships.empty()) return;
    selection.flags = selection.ships.size() == 1 ? ShipSelection::kOneShip : ShipSelection::kList;
    FindWindow<CSideMenu_Ship>()->ShowSelection(std::move(selection));
}

} // namespace velmora
