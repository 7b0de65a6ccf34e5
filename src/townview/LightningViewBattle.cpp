// The town view while it shows the open sea of a battle the local person
// steers: his frame of control, his move orders from the mouse, his ships
// listed in the ship menu, and the battle handed back to the computer when
// the view leaves it. Orders go out as commands through the session.

#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "ui/Session.h"
#include "battles/BattleList.h"
#include "battles/BattleOrders.h"
#include "battles/SeaBattle.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

namespace velmora {

namespace {

// The battle's own view side (selection, arrows, sprites) changes with the
// view; its simulation only through the commands.
CSeaBattle* ViewedBattle(const CGameState* state) {
    return state ? state->battles.Battle(state->battles.shownBattle) : nullptr;
}

} // namespace

void CLightningView::UpdateShownBattle() {
    CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    CGameSession& session = TheSession();
    BattleOrders orders = session.NewBattleOrders();
    battle->UpdatePlayerControl(*m_State, orders);
    session.QueueBattleOrders(orders);
    // Everything on the battle's sea moves: the whole view is drawn anew.
    m_BattleSprites.Step(GetGameClock());
    InvalidateView();
}

void CLightningView::DrawShownBattle() {
    CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    battle->DrawSeaEffects();
    m_BattleSprites.Draw(m_ScrollX, m_ScrollY, GetX(), GetY(), GetGameClock());
}

void CLightningView::OrderBattleMove(int32_t x, int32_t y, int send) {
    CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    CGameSession& session = TheSession();
    BattleOrders orders = session.NewBattleOrders();
    battle->OrderMove(x, y, send != 0, orders);
    session.QueueBattleOrders(orders);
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
    CSeaBattle* battle = ViewedBattle(m_State);
    if (!battle) return;
    CGameSession& session = TheSession();
    BattleOrders orders = session.NewBattleOrders();
    battle->ReleaseCommand(orders, false);
    session.QueueBattleOrders(orders);
    m_BattleSprites.Clear();
}

} // namespace velmora
