// The game screen's steps of the frame layout, the view modes, the top
// bar, the keys and selections, the music and the windows of a game.
#include "gamescreen/GameScreen.h"

#include "2DLib/ScreenList.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameWindows.h"
#include "sidemenus/SideMenuBuild.h"
#include "gamescreen/NavMap.h"
#include "parchments/CitizenStatsParchment.h"
#include "townview/LightningView.h"
#include "ui/Session.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "parchments/MenuBase.h"
#include "sidemenus/ShipList.h"
#include "sim/GameState.h"
#include "sidemenus/SideMenuInfos.h"
#include "sidemenus/SideMenuStatistik.h"
#include "ui/WindowRegistry.h"

namespace velmora {

namespace {

// One view takes the other's place: the hidden one takes no input.
void ShowInsteadOf(CDrawable* shown, CDrawable* hidden) {
    // Either window may be missing. The hiding comes first and does not depend on there being a
    // view to show.
    if (hidden) {
        hidden->SetVisible(false);
        hidden->Enable(false);
    }
    if (!shown) return;
    shown->SetVisible(true);
    shown->Enable(true);
}

} // namespace

void CGameScreen::ShowSeaChartInsteadOfTown() { ShowInsteadOf(FindWindow<CNavMap>(), FindWindow<CLightningView>()); }

void CGameScreen::ShowTownInsteadOfSeaChart() { ShowInsteadOf(FindWindow<CLightningView>(), FindWindow<CNavMap>()); }

// Runs the whole fast-forward from inside this call: Loop() is called in place, and the game
// screen goes back on the list only once it has returned. In both exchanges the new screen is
// added before the old one is removed, so one of the two is on the list throughout. Without a
// fast-forward screen nothing changes.
void CGameScreen::HandOverToFastForward() {
    CFastForwardScreen* fast = FindWindow<CFastForwardScreen>();
    if (!fast) return;
    g_ScreenList.AddScreen(fast);
    g_ScreenList.RemoveScreen(this);
    fast->SetVisible(true);
    fast->Prepare();
    fast->Loop();
    fast->SetVisible(false);
    g_ScreenList.AddScreen(this);
    g_ScreenList.RemoveScreen(fast);
}

void CGameScreen::RedrawAfterFastForward() {
    // A visible chart only needs marking for redraw. Otherwise the town view is told to show the
    // town it already holds, with every option off.
    if (auto* chart = FindWindow<CNavMap>(); chart && chart->IsVisible()) {
        chart->Invalidate();
        return;
    }
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->ShowTown(static_cast<uint16_t>(lightningView->GetTown()), false, false, false, false);
}

void CGameScreen::CloseEventWindow() {
    // A window that exists but is hidden is left alone.
    if (auto* events = FindWindow<CEventVideoWindow>(); events && events->IsVisible()) events->Close();
}

void CGameScreen::ShowNextQueuedEvent() {
    if (auto* events = FindWindow<CEventVideoWindow>(); events && events->IsPending()) events->ShowNextQueued();
}

void CGameScreen::OpenCitizensParchment() {
    if (auto* citizenStatsParchment = FindWindow<CCitizenStatsParchment>()) citizenStatsParchment->Open();
}

void CGameScreen::ToggleFogMode() {
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->ToggleFogMode();
}

void CGameScreen::OpenFleetList() {
    // The local merchant's whole fleet, over every parchment that agrees to
    // close; a list already shown stays as it is.
    if (!FindWindow<CShipList>() || FindWindow<CShipList>()->IsShown()) return;
    // The parchments are closed before the list opens; the check above has already returned if the
    // list was on screen, so an open list does not close them.
    CParchmentBase::CloseAll(false);
    ShipListRequest request;
    request.kind = ShipListRequest::kFleet;
    request.merchant = static_cast<uint16_t>(TheSession().State().seat.localMerchant);
    FindWindow<CShipList>()->Open(std::move(request));
}

void CGameScreen::ShowFirstUnreadLetter() {
    if (auto* sideMenuInfos = FindWindow<CSideMenu_Infos>()) sideMenuInfos->ShowFirstUnread();
}

void CGameScreen::OpenStatistics() {
    if (auto* sideMenuStatistik = FindWindow<CSideMenu_Statistik>()) sideMenuStatistik->Open();
}

// The town view's visibility decides the direction: if it shows, the chart takes over, centred on
// the town; if not, the town view comes up with that town.
void CGameScreen::SwapTownAndChart(uint8_t town) {
    // A town's symbol on the chart is 22 pixels square.
    constexpr int kSymbolHalf = 11;
    const CGameState& state = TheSession().State();
    // Both views must exist, because the exchange would otherwise hide one and have nothing to put
    // in its place. The town is checked here because it indexes townTableIndex below.
    if (!FindWindow<CNavMap>() || !FindWindow<CLightningView>() || town >= state.world.GetTownCount()) return;
    if (FindWindow<CLightningView>()->IsVisible()) {
        ShowSeaChartInsteadOfTown();
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[town]);
        // Half the symbol's size is added to its stored position to centre on its middle: a symbol
        // at 100, 200 centres the chart on 111, 211.
        FindWindow<CNavMap>()->CenterOn(e.symbolX + kSymbolHalf, e.symbolY + kSymbolHalf);
        return;
    }
    // The views change places first, then the town is set, and the full redraw comes last so that
    // it covers the new town.
    ShowTownInsteadOfSeaChart();
    FindWindow<CLightningView>()->ShowTown(town, false, false, true, true);
    FindWindow<CLightningView>()->RedrawAll(true);
}

void CGameScreen::ShowChronicle() {
    if (auto* sideMenuInfos = FindWindow<CSideMenu_Infos>()) sideMenuInfos->ComposeChronicleText();
}

void CGameScreen::OpenBuildMenu() {
    if (auto* sideMenuBuild = FindWindow<CSideMenu_Build>()) sideMenuBuild->ToggleSelf(nullptr);
}

void CGameScreen::CloseSideMenuAtOnce() { CMenuBase::CloseImmediately(); }

} // namespace velmora
