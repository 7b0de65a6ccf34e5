#include "gamescreen/GameWindows.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "app/FrontEnd.h"
#include "app/VelmoraApp.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BankMenu.h"
#include "buildings/BankParchment.h"
#include "buildings/BarnMenu.h"
#include "buildings/BarnParchment.h"
#include "buildings/BathMenu.h"
#include "buildings/BathParchment.h"
#include "buildings/ChurchInfoDialog.h"
#include "buildings/ChurchMenu.h"
#include "buildings/CityGateMenu.h"
#include "buildings/GuildMenu.h"
#include "buildings/GuildParchment.h"
#include "buildings/ExpeditionParchment.h"
#include "buildings/FestivalDialog.h"
#include "buildings/HospitalDialog.h"
#include "buildings/HouseMenu.h"
#include "buildings/MarketHallMenu.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/OfficeMenu.h"
#include "buildings/OfficeParchment.h"
#include "buildings/RivalOfficeParchment.h"
#include "buildings/MintDialog.h"
#include "buildings/ShipyardMenu.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/TownHallParchment.h"
#include "buildings/SmithyMenu.h"
#include "buildings/TavernMenu.h"
#include "buildings/TownHallMenu.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/UniversityDialog.h"
#include "buildings/WarehouseMenu.h"
#include "buildings/WorkshopMenu.h"
#include "buildings/WellDialog.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "parchments/AutoTradeParchment.h"
#include "parchments/CitizenStatsParchment.h"
#include "parchments/CreateKonvoiParchment.h"
#include "parchments/CrewTransParchment.h"
#include "parchments/DialogBG.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TownInfoDialog.h"
#include "parchments/TradeParchment.h"
#include "session/GameSession.h"
#include "sidemenus/SideMenuBuild.h"
#include "sidemenus/SideMenuInfos.h"
#include "sidemenus/SideMenuStatistik.h"
#include "app/OptionsScreen.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/ShipNameDialog.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/InteriorAnimation.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

// g_LightningView and g_InteriorPanel live with the town view itself.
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
CSideMenu_Infos* g_SideMenuInfos = nullptr;
CSideMenu_Statistik* g_SideMenuStatistik = nullptr;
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
        {"CSideMenu_Infos", g_SideMenuInfos},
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
    // The view goes on the screen before its data, so that the trouble
    // icons it puts there for the top right are drawn over its edge.
    screen->AddChild(&view);
    view.LoadIsoData();
    LoadMapsAndListWindows();
    // A new game opens on the local player's home town.
    const CGameState& state = TheSession().State();
    const CMerchant* me = state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    const uint32_t home = me ? me->homeTown : 0;
    if (home < state.world.GetTownCount()) view.ShowTown(uint16_t(home), true, false, true, true);
}

void CreateMapsAndListWindows() {
    // TODO: makes the two maps, the other parchments and the fast-forward screen.
    // The route editor: one for the game, opened from the ship menu's route tab.
    MakeGameWindow(g_AutoTradeParchment).Load(CParchmentBase::kScript, 0);
    // The fleet list; it selects through the ship menu once that is made.
    CShipList& list = MakeGameWindow(g_ShipList);
    list.SetGotoShip([](uint16_t ship, bool show) { GotoShip(ship, show); });
    // The inhabitants of whichever town the view shows.
    CCitizenStatsParchment& citizens = MakeGameWindow(g_CitizenStatsParchment);
    citizens.Load(CParchmentBase::kScript, 0);
    citizens.SetShownTown([] { return g_LightningView ? static_cast<int>(g_LightningView->GetTown()) : -1; });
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

// The messages menu: hidden until it slides; its letters show in the text
// parchment, its settings page over the sea chart.
void CreateMessagesMenu() {
    CSideMenu_Infos& infos = MakeGameWindow(g_SideMenuInfos);
    // As large as the ship menu: the side menus share one parchment.
    if (g_SideMenuShip) infos.SetSize(g_SideMenuShip->GetWidth(), g_SideMenuShip->GetHeight(), 0);
    infos.Load(CMenuBase::kScript, 0);
    infos.SetPos3(CMenuBase::GetOrigin());
    infos.SetTextParchment(g_DialogParchment);
    infos.GetSettingsPage().SetChartArea([] {
        if (!g_NavMap) return CDialogParchment::GetViewArea();
        return Rect{g_NavMap->GetX(), g_NavMap->GetY(), g_NavMap->GetX() + g_NavMap->GetWidth(),
                    g_NavMap->GetY() + g_NavMap->GetHeight()};
    });
    infos.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&infos);
}

// The statistics menu, as large as the ship menu. It slows a one-player
// game by the options' own rule; its window's map button switches between
// the town and the sea chart.
void CreateStatisticsMenu() {
    CSideMenu_Statistik& menu = MakeGameWindow(g_SideMenuStatistik);
    if (g_SideMenuShip) menu.SetSize(g_SideMenuShip->GetWidth(), g_SideMenuShip->GetHeight(), 0);
    menu.SetPos3(CMenuBase::GetOrigin());
    menu.Load(CMenuBase::kScript, 0);
    menu.SetSpeedSetter([](int speed) {
        if (auto* options = dynamic_cast<COptionsScreen*>(GetFrontEndScreen(FrontEndScreen::Options)))
            options->SetGameSpeed(speed);
    });
    menu.GetWindow().SetMapAction([](int town) {
        if (CGameScreen* screen = GetGameScreen()) screen->SwapTownAndChart(static_cast<uint8_t>(town));
    });
    menu.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&menu);
    // Leaving a place rolls up every side menu but the ships' and the letters'.
    if (g_LightningView)
        g_LightningView->SetPlaceMenuCloser([] {
            CMenuBase* shown = CMenuBase::GetCurrent();
            if (!shown || shown == g_SideMenuShip || shown == g_SideMenuInfos) return;
            const CMenuBase::SlideState slide = shown->GetSlideState();
            if (slide == CMenuBase::kOpen || slide == CMenuBase::kOpening) CMenuBase::Toggle(nullptr, nullptr);
        });
}

// The build menu, as large as the ship menu; while the player places a
// building the town view asks it where the building may stand.
void CreateBuildMenu() {
    CSideMenu_Build& build = MakeGameWindow(g_SideMenuBuild);
    if (g_SideMenuShip) build.SetSize(g_SideMenuShip->GetWidth(), g_SideMenuShip->GetHeight(), 0);
    build.SetPos3(CMenuBase::GetOrigin());
    build.Load(CMenuBase::kScript, 0);
    build.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&build);
    if (g_LightningView)
        g_LightningView->SetPlacementTest(
            [](int32_t town, int32_t row, int32_t col) {
                return g_SideMenuBuild && g_SideMenuBuild->CanPlaceAt(town, row, col);
            },
            [](int32_t town) {
                return g_SideMenuBuild ? g_SideMenuBuild->GetBuildingInfo(town) : std::vector<uint8_t>{};
            });
}

// ---- The building menus, their windows and the donated buildings' dialogs ----

// A building menu lies where the side menus unroll, as large as the ship
// menu, a child of the game screen.
template <class T> void MakeBuildingMenu(T*& slot) {
    T& menu = MakeGameWindow(slot);
    menu.Load(CMenuBase::kScript, 0);
    if (g_SideMenuShip) menu.SetSize(g_SideMenuShip->GetWidth(), g_SideMenuShip->GetHeight(), 0);
    menu.SetPos3(CMenuBase::GetOrigin());
    menu.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&menu);
}

void CreateBuildingMenus() {
    MakeBuildingMenu(g_MarketHallMenu);
    MakeBuildingMenu(g_BankMenu);
    MakeBuildingMenu(g_BathMenu);
    MakeBuildingMenu(g_ChurchMenu);
    MakeBuildingMenu(g_SmithyMenu);
    MakeBuildingMenu(g_BarnMenu);
    // The houses', workshops' and warehouses' menus: no window, no picture;
    // their questions show in the text parchment.
    MakeBuildingMenu(g_HouseMenu);
    MakeBuildingMenu(g_WorkshopMenu);
    MakeBuildingMenu(g_WarehouseMenu);
    CHouseMenu::SetTextParchment(g_DialogParchment);
}

// A town view opener that prepares a building's menu and opens or rolls it
// up; the slot is the menu's table pointer, read at the click.
template <class T> CLightningView::WindowOpener ToggleBuildingMenu(T*& slot) {
    return [&slot](const CLightningView::BuildingClick&) {
        if (!slot) return;
        slot->PrepareOpen();
        slot->ToggleSelf(nullptr);
    };
}

// The town view opens the windows made here through these openers.
void OpenBuildingWindowsFromTownView() {
    if (!g_LightningView) return;
    using Window = CLightningView::ClickWindow;
    using Click = CLightningView::BuildingClick;
    CLightningView& view = *g_LightningView;
    view.SetWindowOpener(Window::MarketHall, [](const Click&) {
        if (!g_MarketHallMenu) return;
        g_MarketHallMenu->PrepareOpen();
        g_MarketHallMenu->ToggleSelf(nullptr);
    });
    view.SetWindowOpener(Window::Well, [](const Click& c) {
        if (g_WellDialog) g_WellDialog->OpenFor(c.donor);
    });
    view.SetWindowOpener(Window::Hospital, [](const Click& c) {
        if (g_HospitalDialog) g_HospitalDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::Mint, [](const Click& c) {
        if (g_MintDialog) g_MintDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::University, [](const Click& c) {
        if (g_UniversityDialog) g_UniversityDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::ChurchInfo, [](const Click& c) {
        if (g_ChurchInfoDialog) g_ChurchInfoDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    // The festival place: the feast the player may announce in the town.
    view.SetWindowOpener(Window::Festival, [](const Click& c) {
        if (g_FestivalDialog) g_FestivalDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    // The shipyard's menu and the menus of the buildings whose side menus
    // are made: a click opens the menu, or rolls it up when it shows.
    view.SetWindowOpener(Window::Shipyard, ToggleBuildingMenu(g_ShipyardMenu));
    view.SetWindowOpener(Window::Church, ToggleBuildingMenu(g_ChurchMenu));
    view.SetWindowOpener(Window::Bank, ToggleBuildingMenu(g_BankMenu));
    view.SetWindowOpener(Window::Smithy, ToggleBuildingMenu(g_SmithyMenu));
    view.SetWindowOpener(Window::Bath, ToggleBuildingMenu(g_BathMenu));
    view.SetWindowOpener(Window::Barn, ToggleBuildingMenu(g_BarnMenu));
    view.SetWindowOpener(Window::Arsenal, [](const Click&) {
        if (g_ArsenalDialog) g_ArsenalDialog->Open();
    });
    // The tavern's, the town hall's and the guild's menus: their page
    // buttons turn the building's window.
    view.SetWindowOpener(Window::Tavern, ToggleBuildingMenu(g_TavernMenu));
    view.SetWindowOpener(Window::TownHall, ToggleBuildingMenu(g_TownHallMenu));
    view.SetWindowOpener(Window::Guild, ToggleBuildingMenu(g_GuildMenu));
    // The player's own trading office; a menu that cannot prepare itself
    // (no office of his in the shown town) stays shut.
    view.SetWindowOpener(Window::Office, [](const Click&) {
        if (g_OfficeMenu && g_OfficeMenu->PrepareOpen()) g_OfficeMenu->ToggleSelf(nullptr);
    });
    // A house, a workshop or a warehouse: its menu reads the building at
    // the clicked tile.
    view.SetWindowOpener(Window::House, [](const Click& c) {
        if (g_HouseMenu) g_HouseMenu->ToggleFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::Workshop, [](const Click& c) {
        if (g_WorkshopMenu) g_WorkshopMenu->ToggleFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::Warehouse, [](const Click& c) {
        if (g_WarehouseMenu) g_WarehouseMenu->ToggleFor(BuildingTile{c.row, c.col});
    });
    // Another merchant's office: the town's merchants, and an offer to one.
    view.SetWindowOpener(Window::RivalOffice, [](const Click&) {
        if (g_RivalOfficeParchment) g_RivalOfficeParchment->Open();
    });
}

// The bath house's window, driven by its menu's page buttons, and the
// arsenal's dialog, which a click on the arsenal opens.
void CreateBathAndArsenalWindows() {
    CBathParchment& bath = MakeGameWindow(g_BathParchment);
    bath.Load(kBuildingParchmentScript, 0);
    if (g_BathMenu) g_BathMenu->SetParchment(&bath);
    bath.SetMenu(g_BathMenu);
    MakeGameWindow(g_ArsenalDialog).Load(kBuildingParchmentScript, 0);
}

// The player's trading office: its menu and its window, made together.
void CreateOfficeWindows() {
    MakeBuildingMenu(g_OfficeMenu);
    COfficeParchment& office = MakeGameWindow(g_OfficeParchment);
    office.Load(kBuildingParchmentScript, 0);
    g_OfficeMenu->SetParchment(&office);
    office.SetMenu(g_OfficeMenu);
}

// An armament as the ship menu's rating icons, for the building windows.
void DrawShipMenuRating(int x, int y, int32_t armament) {
    if (g_SideMenuShip) g_SideMenuShip->DrawRatingIcons(x, y, armament, false, false);
}

// The town hall's window, driven by the hall's menu.
void CreateTownHallWindow() {
    CTownHallParchment& townHall = MakeGameWindow(g_TownHallParchment);
    townHall.Init(kBuildingParchmentScript, 0);
    townHall.SetSize(CTownHallParchment::kWidth, CTownHallParchment::kHeight, 0);
    townHall.SetVisible(false);
    // The patrol ship's armament shows as the ship menu's rating icons.
    townHall.SetRatingPainter(DrawShipMenuRating);
    if (g_TownHallMenu) g_TownHallMenu->SetParchment(&townHall);
    townHall.SetHallMenu(g_TownHallMenu);
}

void CreateBuildingWindows() {
    // The inside of the buildings hangs over the town view, hidden until a
    // menu shows it.
    CInteriorPanel& panel = MakeGameWindow(g_InteriorPanel);
    panel.Load(CInteriorPanel::kScript, 0);
    panel.SetSize(CInteriorPanel::kWidth, CInteriorPanel::kHeight, 0);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&panel);
    panel.SetVisible(false);
    // The tavern's and the church's scenes, for the game's length.
    if (!g_InteriorAnimation) {
        g_InteriorAnimation = new CInteriorAnimation();
        DeleteWithGameWindows([] {
            delete g_InteriorAnimation;
            g_InteriorAnimation = nullptr;
        });
    }
    CMarketHallParchment& hall = MakeGameWindow(g_MarketHallParchment);
    hall.Load(kBuildingParchmentScript, 0);
    if (g_MarketHallMenu) g_MarketHallMenu->SetParchment(&hall);
    hall.SetMenu(g_MarketHallMenu);
    MakeGameWindow(g_WellDialog);
    MakeGameWindow(g_ChurchInfoDialog);
    MakeGameWindow(g_HospitalDialog);
    MakeGameWindow(g_MintDialog);
    MakeGameWindow(g_UniversityDialog);
    MakeGameWindow(g_FestivalDialog);
    // The expedition window, which the sea chart opens for a private convoy.
    MakeGameWindow(g_ExpeditionParchment).Load(CParchmentBase::kScript, CExpeditionParchment::kSection);
    CreateOfficeWindows();
    // The money lender's window, driven by his menu's page buttons.
    CBankParchment& bank = MakeGameWindow(g_BankParchment);
    bank.Load(kBuildingParchmentScript, 0);
    if (g_BankMenu) g_BankMenu->SetParchment(&bank);
    bank.SetMenu(g_BankMenu);
    // The weapons master's and the stables' windows, driven by their menus.
    CSmithyParchment& smithy = MakeGameWindow(g_SmithyParchment);
    smithy.Load(kBuildingParchmentScript, 0);
    if (g_SmithyMenu) g_SmithyMenu->SetParchment(&smithy);
    smithy.SetMenu(g_SmithyMenu);
    CBarnParchment& barn = MakeGameWindow(g_BarnParchment);
    barn.Load(kBuildingParchmentScript, 0);
    if (g_BarnMenu) g_BarnMenu->SetParchment(&barn);
    barn.SetMenu(g_BarnMenu);
    CreateBathAndArsenalWindows();
    // Other merchants' offices: the merchants of the town in view.
    CRivalOfficeParchment& rivals = MakeGameWindow(g_RivalOfficeParchment);
    rivals.Load(kBuildingParchmentScript, 0);
    rivals.SetTownSource([] { return g_LightningView ? static_cast<int>(g_LightningView->GetTown()) : -1; });
    rivals.SetTextParchment(g_DialogParchment);
    // The tavern's window, opened on a person's page by the tavern's menu.
    CTavernParchment& tavern = MakeGameWindow(g_TavernParchment);
    tavern.Init(kBuildingParchmentScript, 0);
    if (g_TavernMenu) g_TavernMenu->SetParchment(&tavern);
    tavern.SetMenu(g_TavernMenu);
    OpenBuildingWindowsFromTownView();
    CreateTownHallWindow();
    // The guild's window, driven by its menu's page buttons.
    CGuildParchment& guild = MakeGameWindow(g_GuildParchment);
    guild.Init(kBuildingParchmentScript, 0);
    if (g_GuildMenu) g_GuildMenu->SetParchment(&guild);
    guild.SetMenu(g_GuildMenu);
    // The public convoys' strength shows as the ship menu's rating icons.
    guild.SetRatingPainter(DrawShipMenuRating);
}

void ReleaseBuildingWindows() {
    for (CBuildingMenu* menu : std::initializer_list<CBuildingMenu*>{g_MarketHallMenu, g_BankMenu, g_BathMenu,
                                                                     g_ChurchMenu, g_SmithyMenu, g_BarnMenu,
                                                                     g_TavernMenu, g_TownHallMenu, g_GuildMenu,
                                                                     g_CityGateMenu})
        if (menu) menu->ReleaseControls();
    if (g_MarketHallParchment) g_MarketHallParchment->ReleaseControls();
    if (g_OfficeMenu) g_OfficeMenu->ReleaseControls();
    if (g_HouseMenu) g_HouseMenu->ReleaseControls();
    if (g_WorkshopMenu) g_WorkshopMenu->ReleaseControls();
    if (g_WarehouseMenu) g_WarehouseMenu->ReleaseControls();
    CHouseMenu::SetTextParchment(nullptr);
    if (g_OfficeParchment) g_OfficeParchment->ReleaseControls();
    if (g_BankParchment) g_BankParchment->ReleaseControls();
    if (g_SmithyParchment) g_SmithyParchment->ReleaseControls();
    if (g_BarnParchment) g_BarnParchment->ReleaseControls();
    if (g_BathParchment) g_BathParchment->ReleaseControls();
    if (g_ArsenalDialog) g_ArsenalDialog->ReleaseControls();
    if (g_RivalOfficeParchment) g_RivalOfficeParchment->ReleaseControls();
    if (g_TavernParchment) g_TavernParchment->ReleaseControls();
    if (g_TownHallParchment) g_TownHallParchment->ReleaseControls();
    if (g_GuildParchment) g_GuildParchment->ReleaseControls();
    for (CBuildingInfoDialog* dialog : std::initializer_list<CBuildingInfoDialog*>{
             g_WellDialog, g_ChurchInfoDialog, g_HospitalDialog, g_MintDialog, g_UniversityDialog})
        if (dialog) dialog->ReleaseControls();
    if (g_FestivalDialog) g_FestivalDialog->ReleaseControls();
    if (g_ExpeditionParchment) g_ExpeditionParchment->ReleaseControls();
    if (g_InteriorPanel) g_InteriorPanel->Close();
}

void CreateOtherSideMenus() {
    CreateStatisticsMenu();
    CreateMessagesMenu();
    CreateBuildMenu();
    MakeBuildingMenu(g_ShipyardMenu);
    // The tavern's, the town hall's, the guild's and the city gate's menus;
    // the town view opens those whose windows are made.
    MakeBuildingMenu(g_TavernMenu);
    MakeBuildingMenu(g_TownHallMenu);
    MakeBuildingMenu(g_GuildMenu);
    MakeBuildingMenu(g_CityGateMenu);
    CreateBuildingMenus();
}

// The ship menu's two dialogs: the convoy choice, which hands the player's
// choice back to the menu, and the crew exchange.
void CreateShipMenuDialogs(CSideMenu_Ship& ship) {
    CCreateKonvoiParchment& convoy = MakeGameWindow(g_CreateKonvoiParchment);
    convoy.Load(CParchmentBase::kScript, 0);
    convoy.SetChooser(&ship);
    convoy.SetTextParchment(g_DialogParchment);
    CCrewTransParchment& crew = MakeGameWindow(g_CrewTransParchment);
    crew.Load(CParchmentBase::kScript, 0);
    if (g_Close2DOffset) crew.SetCloseOffset(*g_Close2DOffset);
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
    CreateShipMenuDialogs(ship);
    if (g_ShipList) g_ShipList->SetShipMenu(&ship);
}

void LoadParchments() {
    // The fast-forward screen (hidden), the other parchments and the fleet
    // list load here as they are built.
    if (g_DialogParchment) g_DialogParchment->Load(CDialogParchment::kScript, 0);
    if (g_TradeParchment) g_TradeParchment->Load(CParchmentBase::kScript, 0);
    if (g_CitizenStatsParchment && g_Close2DOffset) g_CitizenStatsParchment->SetCloseOffset(*g_Close2DOffset);
    if (g_ShipList) {
        g_ShipList->Load(CParchmentBase::kScript, 0);
        // The screen's shared ship icons, in the order of its keys.
        g_ShipList->SetScreenIcons(CShipList::ScreenIcons{g_FleetIcons[6], g_FleetIcons[5], g_FleetIcons[7],
                                                          g_FleetIcons[4], g_FleetIcons[3]});
    }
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
    // A shipyard whose script is damaged stays closed; the game runs on.
    CShipyardParchment& shipyard = MakeGameWindow(g_ShipyardParchment);
    shipyard.Init(kBuildingParchmentScript, 0);
    shipyard.SetSize(CShipyardParchment::kWidth, CShipyardParchment::kHeight, 0);
    shipyard.SetVisible(false);
    shipyard.SetYardMenu(g_ShipyardMenu);
    shipyard.SetDialog(g_DialogParchment);
    if (g_ShipyardMenu) g_ShipyardMenu->SetParchment(&shipyard);
    CreateBuildingWindows();
    // The new ship's naming dialog centres itself over the sea chart.
    CShipNameDialog& naming = MakeGameWindow(g_ShipNameDialog);
    naming.Load(kBuildingParchmentScript, 0);
    naming.SetChartArea([] {
        if (!g_NavMap) return Rect{0, 0, g_ScreenWidth, g_ScreenHeight};
        return Rect{g_NavMap->GetX(), g_NavMap->GetY(), g_NavMap->GetX() + g_NavMap->GetWidth(),
                    g_NavMap->GetY() + g_NavMap->GetHeight()};
    });
    CDialogBG::LoadBackground(CParchmentBase::kScript, 0);
}

void ResetGameWindows() {
    // The views, the maps, the fast-forward screen and the fleet list reset
    // here as they are built.
    if (g_ShipList) g_ShipList->Reset();
    if (g_ShipNameDialog) g_ShipNameDialog->Reset();
    if (g_SideMenuShip) g_SideMenuShip->Reset();
    if (g_SideMenuInfos) g_SideMenuInfos->Reset();
    if (g_SideMenuStatistik) g_SideMenuStatistik->Reset();
    if (g_SideMenuBuild) g_SideMenuBuild->Reset();
    if (g_LightningView) g_LightningView->SetPlacementTest({}, {});
    if (g_DialogParchment) g_DialogParchment->Reset();
    if (g_TradeParchment) g_TradeParchment->Reset();
    if (g_CreateKonvoiParchment) g_CreateKonvoiParchment->Reset();
    if (g_CrewTransParchment) g_CrewTransParchment->Reset();
    if (g_CitizenStatsParchment) g_CitizenStatsParchment->Reset();
    if (g_TownInfoDialog) g_TownInfoDialog->ReleaseControls();
    if (g_ShipyardParchment) g_ShipyardParchment->ReleaseControls();
    if (g_ShipyardMenu) g_ShipyardMenu->ReleaseControls();
    ReleaseBuildingWindows();
    if (g_NavMap) g_NavMap->Clear();
}

void DeleteGameWindows() {
    std::vector<std::function<void()>> deleters;
    deleters.swap(WindowDeleters());
    for (std::function<void()>& d : deleters) d();
    CMenuBase::FreeShared();
}

} // namespace velmora
