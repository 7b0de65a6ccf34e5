#include "gamescreen/GameWindows.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "app/FrontEnd.h"
#include "app/VelmoraApp.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "parchments/DialogBG.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TownInfoDialog.h"
#include "parchments/TradeParchment.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

// g_LightningView lives with the town view itself.
CSeaMap* g_SeaMap = nullptr;
CTownMap* g_TownMap = nullptr;
CDialogParchment* g_DialogParchment = nullptr;
CAutoTradeParchment* g_AutoTradeParchment = nullptr;
CTradeParchment* g_TradeParchment = nullptr;
CCreateKonvoiParchment* g_CreateKonvoiParchment = nullptr;
CCrewTransParchment* g_CrewTransParchment = nullptr;
CCitizenStatsParchment* g_CitizenStatsParchment = nullptr;
CShipList* g_ShipList = nullptr;
CNavMap* g_NavMap = nullptr;
CFastForwardScreen* g_FastForwardScreen = nullptr;
CSideMenu_Build* g_SideMenuBuild = nullptr;
CShipyardMenu* g_ShipyardMenu = nullptr;
CHouseMenu* g_HouseMenu = nullptr;
COfficeMenu* g_OfficeMenu = nullptr;
CWorkshopMenu* g_WorkshopMenu = nullptr;
CMarketHallMenu* g_MarketHallMenu = nullptr;
CTavernMenu* g_TavernMenu = nullptr;
CGuildMenu* g_GuildMenu = nullptr;
CBankMenu* g_BankMenu = nullptr;
CTownHallMenu* g_TownHallMenu = nullptr;
CBathMenu* g_BathMenu = nullptr;
CSmithyMenu* g_SmithyMenu = nullptr;
CChurchMenu* g_ChurchMenu = nullptr;
CCityGateMenu* g_CityGateMenu = nullptr;
CBarnMenu* g_BarnMenu = nullptr;
CSideMenu_Ship* g_SideMenuShip = nullptr;
CWarehouseMenu* g_WarehouseMenu = nullptr;
CInteriorPanel* g_InteriorPanel = nullptr;
CEventVideoWindow* g_EventVideoWindow = nullptr;
CInteriorAnimation* g_InteriorAnimation = nullptr;
CShipyardParchment* g_ShipyardParchment = nullptr;
CChurchParchment* g_ChurchParchment = nullptr;
CTavernParchment* g_TavernParchment = nullptr;
CRivalOfficeParchment* g_RivalOfficeParchment = nullptr;
CMarketHallParchment* g_MarketHallParchment = nullptr;
COfficeParchment* g_OfficeParchment = nullptr;
CBankParchment* g_BankParchment = nullptr;
CExpeditionParchment* g_ExpeditionParchment = nullptr;
CGuildParchment* g_GuildParchment = nullptr;
CTownHallParchment* g_TownHallParchment = nullptr;
CBathParchment* g_BathParchment = nullptr;
CSmithyParchment* g_SmithyParchment = nullptr;
CArsenalDialog* g_ArsenalDialog = nullptr;
CTownInfoDialog* g_TownInfoDialog = nullptr;
CCityGateParchment* g_CityGateParchment = nullptr;
CBarnParchment* g_BarnParchment = nullptr;
CFestivalDialog* g_FestivalDialog = nullptr;
CHospitalDialog* g_HospitalDialog = nullptr;
CWellDialog* g_WellDialog = nullptr;
CShipNameDialog* g_ShipNameDialog = nullptr;
CUniversityDialog* g_UniversityDialog = nullptr;
CChurchInfoDialog* g_ChurchInfoDialog = nullptr;
CMintDialog* g_MintDialog = nullptr;
CGameTutorial* g_GameTutorial = nullptr;

std::unique_ptr<Point3> g_Close2DOffset;
std::array<CPackedTexture*, kFleetIconCount> g_FleetIcons{};

std::vector<std::pair<std::string, const void*>> GameWindowPointers() {
    return {
        {"CLightningView", g_LightningView},
        {"CSeaMap", g_SeaMap},
        {"CTownMap", g_TownMap},
        {"CDialogParchment", g_DialogParchment},
        {"CAutoTradeParchment", g_AutoTradeParchment},
        {"CTradeParchment", g_TradeParchment},
        {"CCreateKonvoiParchment", g_CreateKonvoiParchment},
        {"CCrewTransParchment", g_CrewTransParchment},
        {"CCitizenStatsParchment", g_CitizenStatsParchment},
        {"CShipList", g_ShipList},
        {"CNavMap", g_NavMap},
        {"CFastForwardScreen", g_FastForwardScreen},
        {"CSideMenu_Build", g_SideMenuBuild},
        {"CShipyardMenu", g_ShipyardMenu},
        {"CHouseMenu", g_HouseMenu},
        {"COfficeMenu", g_OfficeMenu},
        {"CWorkshopMenu", g_WorkshopMenu},
        {"CMarketHallMenu", g_MarketHallMenu},
        {"CTavernMenu", g_TavernMenu},
        {"CGuildMenu", g_GuildMenu},
        {"CBankMenu", g_BankMenu},
        {"CTownHallMenu", g_TownHallMenu},
        {"CBathMenu", g_BathMenu},
        {"CSmithyMenu", g_SmithyMenu},
        {"CChurchMenu", g_ChurchMenu},
        {"CCityGateMenu", g_CityGateMenu},
        {"CBarnMenu", g_BarnMenu},
        {"CSideMenu_Ship", g_SideMenuShip},
        {"CWarehouseMenu", g_WarehouseMenu},
        {"CInteriorPanel", g_InteriorPanel},
        {"CEventVideoWindow", g_EventVideoWindow},
        {"CInteriorAnimation", g_InteriorAnimation},
        {"CShipyardParchment", g_ShipyardParchment},
        {"CChurchParchment", g_ChurchParchment},
        {"CTavernParchment", g_TavernParchment},
        {"CRivalOfficeParchment", g_RivalOfficeParchment},
        {"CMarketHallParchment", g_MarketHallParchment},
        {"COfficeParchment", g_OfficeParchment},
        {"CBankParchment", g_BankParchment},
        {"CExpeditionParchment", g_ExpeditionParchment},
        {"CGuildParchment", g_GuildParchment},
        {"CTownHallParchment", g_TownHallParchment},
        {"CBathParchment", g_BathParchment},
        {"CSmithyParchment", g_SmithyParchment},
        {"CArsenalDialog", g_ArsenalDialog},
        {"CTownInfoDialog", g_TownInfoDialog},
        {"CCityGateParchment", g_CityGateParchment},
        {"CBarnParchment", g_BarnParchment},
        {"CFestivalDialog", g_FestivalDialog},
        {"CHospitalDialog", g_HospitalDialog},
        {"CWellDialog", g_WellDialog},
        {"CShipNameDialog", g_ShipNameDialog},
        {"CUniversityDialog", g_UniversityDialog},
        {"CChurchInfoDialog", g_ChurchInfoDialog},
        {"CMintDialog", g_MintDialog},
        {"CGameTutorial", g_GameTutorial},
    };
}

namespace {

// What DeleteGameWindows deletes, in the order the windows were made.
std::vector<std::function<void()>>& WindowDeleters() {
    static std::vector<std::function<void()>> deleters;
    return deleters;
}

void CreateMapsAndListWindows();
void LoadMapsAndListWindows();

void CreateOtherFirstGroupWindows() {
    CreateMapsAndListWindows();
    CGameState& state = TheSession().State();
    CLightningView& view = MakeGameWindow(g_LightningView);
    view.SetGameState(&state);
    view.SetWorld(&state.world);
    view.SetWeatherEnabled(g_GameOptions.weather != 0);
}

void LoadOtherFirstGroupWindows() {
    CGameScreen* screen = GetGameScreen();
    if (!g_LightningView || !screen) return;
    // The view starts on the whole screen below the top bar, for the game's
    // one set-up of its settings, objects and render buffer; the frame's
    // layout then fits it inside the frame.
    CLightningView& view = *g_LightningView;
    const int top = screen->GetFramePiece(CGameScreen::kTopLeft800).GetHeight();
    view.SetPos(0, top);
    // The display's mode once one is set, else the screen's own size.
    const int width = g_ScreenWidth > 0 ? g_ScreenWidth : screen->GetWidth();
    const int height = g_ScreenHeight > 0 ? g_ScreenHeight : screen->GetHeight();
    view.SetSize(width, std::max(0, height - top), 0);
    view.LoadIsoData();
    screen->AddChild(&view);
    LoadMapsAndListWindows();
    // A new game opens on the local player's home town.
    const CGameState& state = TheSession().State();
    const CMerchant* me = state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    const uint32_t home = me ? me->homeTown : 0;
    if (home < state.world.GetTownCount()) view.ShowTown(uint16_t(home), true, false, true, true);
}

void CreateMapsAndListWindows() {
    // TODO: makes the two maps, the other parchments, the fleet list and the fast-forward screen.
}

void LoadMapsAndListWindows() {
    // TODO: place and load the town map and the sea overview map.
    // The view draws with the switches of the options' detail level.
    if (g_LightningView)
        g_LightningView->SetViewParams(CLightningView::kDetailRows[std::clamp(g_GameOptions.details, 0, 3)]);
}

} // namespace

void DeleteWithGameWindows(std::function<void()> deleter) { WindowDeleters().push_back(std::move(deleter)); }

void DetachFromGameScreen(CDrawable* window) {
    if (CGameScreen* screen = GetGameScreen()) screen->RemoveChild(window);
}

void CreateFirstWindowGroup() {
    CreateOtherFirstGroupWindows();
    MakeGameWindow(g_DialogParchment);
    // The weapons trade shows the ship's deck as the ship menu draws it.
    MakeGameWindow(g_TradeParchment).SetDeckPainter([](int x, int y, const CShip& ship) {
        if (g_SideMenuShip) g_SideMenuShip->DrawDeck(x, y, ship);
    });
    MakeGameWindow(g_NavMap);
}

void LoadFirstGroupWindows() {
    LoadOtherFirstGroupWindows();
    // The sea chart lies where the town view does, below the top bar, and
    // waits hidden until the player turns to it.
    CGameScreen* screen = GetGameScreen();
    if (!g_NavMap || !screen) return;
    g_NavMap->SetPos(0, screen->GetFramePiece(CGameScreen::kTopLeft800).GetHeight());
    g_NavMap->Load(CNavMap::kScript, 0);
    g_NavMap->InitTownArrays();
    g_NavMap->MarkLocalOffices(TheSession().State());
    screen->AddChild(g_NavMap);
    g_NavMap->SetVisible(false);
    g_NavMap->Enable(false);
}

namespace {

void CreateOtherSideMenus() {
    // TODO: makes the build, statistics and messages menus and the building menus from "./scripts/sidemenu.ini".
}

} // namespace

void CreateSideMenus() {
    CMenuBase::LoadShared();
    // The ship menu first: every other window selects ships through it.
    CSideMenu_Ship& ship = MakeGameWindow(g_SideMenuShip);
    ship.Load(CMenuBase::kScript, 0);
    ship.InitButtonTexts();
    ship.SetPos3(CMenuBase::GetOrigin());
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&ship);
    // Closed, it shows the empty side area until a menu slides.
    CMenuBase::ShowAsFirst(&ship);
    CreateOtherSideMenus();
}

void LoadParchments() {
    // The fast-forward screen (hidden), the other parchments and the fleet
    // list load here as they are built.
    if (g_DialogParchment) g_DialogParchment->Load(CDialogParchment::kScript, 0);
    if (g_TradeParchment) g_TradeParchment->Load(CParchmentBase::kScript, 0);
}

void CreatePanelsAndBuildingWindows() {
    // The interior panel, the event window and the other building windows
    // join the table as they are built; then the dialogs' shared background.
    // The event window waits hidden, off the screen's children, until an
    // event opens it.
    CEventVideoWindow& events = MakeGameWindow(g_EventVideoWindow);
    events.Load(CEventVideoWindow::kScript, 0);
    events.SetSize(CEventVideoWindow::kWidth, CEventVideoWindow::kHeight, 0);
    events.SetVisible(false);
    MakeGameWindow(g_TownInfoDialog).Load(kBuildingParchmentScript, 0);
    CDialogBG::LoadBackground(CParchmentBase::kScript, 0);
}

void ResetGameWindows() {
    // The views, the maps, the fast-forward screen and the fleet list reset
    // here as they are built.
    if (g_SideMenuShip) g_SideMenuShip->Reset();
    if (g_DialogParchment) g_DialogParchment->Reset();
    if (g_TradeParchment) g_TradeParchment->Reset();
    if (g_TownInfoDialog) g_TownInfoDialog->ReleaseControls();
    if (g_NavMap) g_NavMap->Clear();
}

void DeleteGameWindows() {
    std::vector<std::function<void()>> deleters;
    deleters.swap(WindowDeleters());
    for (std::function<void()>& d : deleters) d();
    CMenuBase::FreeShared();
}

} // namespace velmora
