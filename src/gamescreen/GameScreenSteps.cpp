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

void CGameScreen::ShowSeaChartInsteadOfTown() {
    if (FindWindow<CLightningView>(WindowId::LightningView)) {
        FindWindow<CLightningView>(WindowId::LightningView)->SetVisible(false);
        FindWindow<CLightningView>(WindowId::LightningView)->Enable(false);
    }
    if (!FindWindow<CNavMap>(WindowId::NavMap)) return;
    FindWindow<CNavMap>(WindowId::NavMap)->SetVisible(true);
    FindWindow<CNavMap>(WindowId::NavMap)->Enable(true);
}

void CGameScreen::ShowTownInsteadOfSeaChart() {
    if (FindWindow<CNavMap>(WindowId::NavMap)) {
        FindWindow<CNavMap>(WindowId::NavMap)->SetVisible(false);
        FindWindow<CNavMap>(WindowId::NavMap)->Enable(false);
    }
    if (!FindWindow<CLightningView>(WindowId::LightningView)) return;
    FindWindow<CLightningView>(WindowId::LightningView)->SetVisible(true);
    FindWindow<CLightningView>(WindowId::LightningView)->Enable(true);
}

void CGameScreen::UpdateMusic() {
    // TODO: starts the next track of the sea or region music and the atmospheres when their time has come.
}

void CGameScreen::HandOverToFastForward() {
    CFastForwardScreen* fast = FindWindow<CFastForwardScreen>(WindowId::FastForwardScreen);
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
    if (FindWindow<CNavMap>(WindowId::NavMap) && FindWindow<CNavMap>(WindowId::NavMap)->IsVisible()) {
        FindWindow<CNavMap>(WindowId::NavMap)->Invalidate();
        return;
    }
    if (auto* lightningView = FindWindow<CLightningView>(WindowId::LightningView)) lightningView->ShowTown(static_cast<uint16_t>(FindWindow<CLightningView>(WindowId::LightningView)->GetTown()), false, false, false, false);
}

void CGameScreen::CloseEventWindow() {
    if (FindWindow<CEventVideoWindow>(WindowId::EventVideoWindow) && FindWindow<CEventVideoWindow>(WindowId::EventVideoWindow)->IsVisible()) FindWindow<CEventVideoWindow>(WindowId::EventVideoWindow)->Close();
}

void CGameScreen::ShowNextQueuedEvent() {
    if (FindWindow<CEventVideoWindow>(WindowId::EventVideoWindow) && FindWindow<CEventVideoWindow>(WindowId::EventVideoWindow)->IsPending()) FindWindow<CEventVideoWindow>(WindowId::EventVideoWindow)->ShowNextQueued();
}

void CGameScreen::OpenCitizensParchment() {
    if (auto* citizenStatsParchment = FindWindow<CCitizenStatsParchment>(WindowId::CitizenStatsParchment)) citizenStatsParchment->Open();
}

void CGameScreen::ToggleFogMode() {
    if (auto* lightningView = FindWindow<CLightningView>(WindowId::LightningView)) lightningView->ToggleFogMode();
}

void CGameScreen::OpenFleetList() {
    // The local merchant's whole fleet, over every parchment that agrees to
    // close; a list already shown stays as it is.
    if (!FindWindow<CShipList>(WindowId::ShipList) || FindWindow<CShipList>(WindowId::ShipList)->IsShown()) return;
    CParchmentBase::CloseAll(false);
    ShipListRequest request;
    request.kind = ShipListRequest::kFleet;
    request.merchant = static_cast<uint16_t>(TheSession().State().seat.localMerchant);
    FindWindow<CShipList>(WindowId::ShipList)->Open(std::move(request));
}

void CGameScreen::ShowFirstUnreadLetter() {
    if (auto* sideMenuInfos = FindWindow<CSideMenu_Infos>(WindowId::SideMenuInfos)) sideMenuInfos->ShowFirstUnread();
}

void CGameScreen::OpenStatistics() {
    if (auto* sideMenuStatistik = FindWindow<CSideMenu_Statistik>(WindowId::SideMenuStatistik)) sideMenuStatistik->Open();
}

void CGameScreen::SwapTownAndChart(uint8_t town) {
    // A town's symbol on the chart is 22 pixels square.
    constexpr int kSymbolHalf = 11;
    const CGameState& state = TheSession().State();
    if (!FindWindow<CNavMap>(WindowId::NavMap) || !FindWindow<CLightningView>(WindowId::LightningView) || town >= state.world.GetTownCount()) return;
    if (FindWindow<CLightningView>(WindowId::LightningView)->IsVisible()) {
        ShowSeaChartInsteadOfTown();
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[town]);
        FindWindow<CNavMap>(WindowId::NavMap)->CenterOn(e.symbolX + kSymbolHalf, e.symbolY + kSymbolHalf);
        return;
    }
    ShowTownInsteadOfSeaChart();
    FindWindow<CLightningView>(WindowId::LightningView)->ShowTown(town, false, false, true, true);
    FindWindow<CLightningView>(WindowId::LightningView)->RedrawAll(true);
}

void CGameScreen::ShowChronicle() {
    if (auto* sideMenuInfos = FindWindow<CSideMenu_Infos>(WindowId::SideMenuInfos)) sideMenuInfos->ComposeChronicleText();
}

void CGameScreen::OpenBuildMenu() {
    if (auto* sideMenuBuild = FindWindow<CSideMenu_Build>(WindowId::SideMenuBuild)) sideMenuBuild->ToggleSelf(nullptr);
}

void CGameScreen::CloseSideMenuAtOnce() { CMenuBase::CloseImmediately(); }

} // namespace velmora
