// The town view while it shows the open sea of a battle the local person
// steers: his frame of control, his move orders from the mouse, his ships
// listed in the ship menu, and the battle handed back to the computer when
// the view leaves it. Orders go out as commands through the session.

#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "sim/GameState.h"

namespace velmora {

namespace {

const CSeaBattle* ViewedBattle(const CGameState* state) {
    return state ? state->battles.Battle(state->battles.shownBattle) : nullptr;
}

} // namespace

void CLightningView::UpdateShownBattle() {
    const CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    BattleOrders orders = CBattleControl::NewOrders();
    m_BattleControl.Update(*m_State, *battle, orders);
    CBattleControl::Send(orders);
    // Everything on the battle's sea moves: the whole view is drawn anew.
    m_BattleSprites.Step(GetGameClock());
    InvalidateView();
}

void CLightningView::DrawShownBattle() {
    const CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    m_BattleControl.DrawSeaEffects(*battle);
    m_BattleSprites.Draw(m_ScrollX, m_ScrollY, GetX(), GetY(), GetGameClock());
}

void CLightningView::OrderBattleMove(int32_t x, int32_t y, int send) {
    const CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    BattleOrders orders = CBattleControl::NewOrders();
    m_BattleControl.OrderMove(*battle, x, y, send != 0, orders);
    CBattleControl::Send(orders);
}

void CLightningView::ShowBattleShipsInMenu() {
    const CSeaBattle* battle = ViewedBattle(m_State);
    ITownViewListener* menu = ShipMenu();
    if (!battle || !menu) return;
    ShipSelection selection;
    selection.ships = battle->ShipsOf(m_State->seat.localMerchant);
    if (selection.ships.empty()) return;
    selection.flags = selection.ships.size() == 1 ? ShipSelection::kOneShip : ShipSelection::kList;
    menu->ShowSelection(std::move(selection));
}

void CLightningView::RefreshShownBattle() {
    // The view leaves the battle's sea for a town or for the chart: the
    // computer steers the person's ships again, and the view goes where it
    // was going.
    const CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    BattleOrders orders = CBattleControl::NewOrders();
    m_BattleControl.ReleaseCommand(*battle, orders, false);
    CBattleControl::Send(orders);
    m_BattleSprites.Clear();
}

} // namespace velmora
