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
#include "app/VelmoraApp.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "sidemenus/MenuBase.h"
#include "sidemenus/ShipList.h"
#include "sim/GameState.h"
#include "sidemenus/SideMenuInfos.h"
#include "sidemenus/SideMenuStatistik.h"

namespace velmora {

void CGameScreen::ShowSeaChartInsteadOfTown() {
    if (g_LightningView) {
        g_LightningView->SetVisible(false);
        g_LightningView->Enable(false);
    }
    if (!g_NavMap) return;
    g_NavMap->SetVisible(true);
    g_NavMap->Enable(true);
}

void CGameScreen::ShowTownInsteadOfSeaChart() {
    if (g_NavMap) {
        g_NavMap->SetVisible(false);
        g_NavMap->Enable(false);
    }
    if (!g_LightningView) return;
    g_LightningView->SetVisible(true);
    g_LightningView->Enable(true);
}

void CGameScreen::UpdateMusic() {
    // TODO: starts the next track of the sea or region music and the atmospheres when their time has come.
}

void CGameScreen::HandOverToFastForward() {
    CFastForwardScreen* fast = g_FastForwardScreen;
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
    if (g_NavMap && g_NavMap->IsVisible()) {
        g_NavMap->Invalidate();
        return;
    }
    if (g_LightningView) g_LightningView->ShowTown(static_cast<uint16_t>(g_LightningView->GetTown()), false, false, false, false);
}

void CGameScreen::CloseEventWindow() {
    if (g_EventVideoWindow && g_EventVideoWindow->IsVisible()) g_EventVideoWindow->Close();
}

void CGameScreen::ShowNextQueuedEvent() {
    if (g_EventVideoWindow && g_EventVideoWindow->IsPending()) g_EventVideoWindow->ShowNextQueued();
}

void CGameScreen::OpenCitizensParchment() {
    if (g_CitizenStatsParchment) g_CitizenStatsParchment->Open();
}

void CGameScreen::ToggleFogMode() {
    if (g_LightningView) g_LightningView->ToggleFogMode();
}

void CGameScreen::OpenFleetList() {
    // The local merchant's whole fleet, over every parchment that agrees to
    // close; a list already shown stays as it is.
    if (!g_ShipList || g_ShipList->IsShown()) return;
    CParchmentBase::CloseAll(false);
    ShipListRequest request;
    request.kind = ShipListRequest::kFleet;
    request.merchant = static_cast<uint16_t>(TheSession().State().seat.localMerchant);
    g_ShipList->Open(std::move(request));
}

void CGameScreen::ShowFirstUnreadLetter() {
    if (g_SideMenuInfos) g_SideMenuInfos->ShowFirstUnread();
}

void CGameScreen::OpenStatistics() {
    if (g_SideMenuStatistik) g_SideMenuStatistik->Open();
}

void CGameScreen::SwapTownAndChart(uint8_t town) {
    // A town's symbol on the chart is 22 pixels square.
    constexpr int kSymbolHalf = 11;
    const CGameState& state = TheSession().State();
    if (!g_NavMap || !g_LightningView || town >= state.world.GetTownCount()) return;
    if (g_LightningView->IsVisible()) {
        ShowSeaChartInsteadOfTown();
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[town]);
        g_NavMap->CenterOn(e.symbolX + kSymbolHalf, e.symbolY + kSymbolHalf);
        return;
    }
    ShowTownInsteadOfSeaChart();
    g_LightningView->ShowTown(town, false, false, true, true);
    g_LightningView->RedrawAll(true);
}

void CGameScreen::ShowChronicle() {
    if (g_SideMenuInfos) g_SideMenuInfos->ComposeChronicleText();
}

void CGameScreen::OpenBuildMenu() {
    if (g_SideMenuBuild) g_SideMenuBuild->ToggleSelf(nullptr);
}

void CGameScreen::CloseSideMenuAtOnce() { CMenuBase::CloseImmediately(); }

} // namespace velmora
