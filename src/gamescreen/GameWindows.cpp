#include "gamescreen/GameWindows.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "buildings/ArsenalDialog.h"
#include "creatures/CreatureClasses.h"
#include "creatures/HarbourShip.h"
#include "buildings/BankMenu.h"
#include "buildings/BankParchment.h"
#include "buildings/BarnMenu.h"
#include "buildings/BarnParchment.h"
#include "buildings/BathMenu.h"
#include "buildings/BathParchment.h"
#include "buildings/ChurchInfoDialog.h"
#include "buildings/ChurchMenu.h"
#include "buildings/ChurchParchment.h"
#include "buildings/CityGateMenu.h"
#include "buildings/CityGateParchment.h"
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
#include "gamescreen/GameScreenTownView.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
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
#include "sidemenus/ShipList.h"
#include "sidemenus/ShipNameDialog.h"
#include "ships/Ship.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/InteriorAnimation.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <utility>

namespace velmora {

// FindWindow<CLightningView>() and FindWindow<CInteriorPanel>() live with the town view itself.

std::unique_ptr<Point3> g_Close2DOffset;

namespace {

void CreateMapsAndListWindows();
void LoadMapsAndListWindows();

void CreateOtherFirstGroupWindows() {
    CreateMapsAndListWindows();
    const CGameState& state = TheSession().State();
    CLightningView& view = Windows().Make<CLightningView>(WindowId::LightningView);
    view.SetGameState(&state);
    view.SetWorld(&state.world);
    view.SetWeatherEnabled(g_GameOptions.weather != 0);
    // The view tells the screen its place and selects through the ship
    // menu and the chart, which are made after it.
    ConnectTownView(view);
}

void LoadOtherFirstGroupWindows() {
    CGameScreen* screen = GetGameScreen();
    if (!FindWindow<CLightningView>() || !screen) return;
    // The view starts on the whole screen below the top bar, for the game's
    // one set-up of its settings, objects and render buffer; the frame's
    // layout then fits it inside the frame.
    CLightningView& view = *FindWindow<CLightningView>();
    const int top = screen->GetFramePiece(CGameScreen::kTopLeft800).GetHeight();
    view.SetPos(0, top);
    // The display's mode once one is set, else the screen's own size.
    const int width = g_ScreenWidth > 0 ? g_ScreenWidth : screen->GetWidth();
    const int height = g_ScreenHeight > 0 ? g_ScreenHeight : screen->GetHeight();
    view.SetSize(width, std::max(0, height - top), 0);
    // The view goes on the screen before its data, so that the trouble
    // icons it puts there for the top right are drawn over its edge.
    screen->AddChild(&view);
    // The figure classes enter their makers before the view loads their files.
    RegisterCreatureClasses();
    // The harbour ships mark what the ship menu has chosen, convoys whole.
    CIsoShip::SetSelectionSource([] {
        const CSideMenu_Ship* menu = FindWindow<CSideMenu_Ship>();
        const std::span<const uint16_t> ships = menu ? menu->GetSelectedShips(nullptr, true) : std::span<const uint16_t>{};
        return std::vector<uint16_t>(ships.begin(), ships.end());
    });
    // The box over a fighting ship shows what the ship menu would: a rival's
    // figures shifted, the menu's crew picture and rating, the health icon.
    CIsoShip::SetBattleBoxArt(CIsoShip::BattleBoxArt{
        [](const CShip& ship, uint16_t index) {
            const uint32_t local = TheSession().State().seat.localMerchant;
            return std::array<int32_t, 3>{ShipShownCrew(ship, index, local), ShipShownCondition(ship, index, local),
                                          ShipShownWeapons(ship, index, local)};
        },
        [](int which, int x, int y, bool measureOnly) {
            const CSideMenu_Ship* menu = FindWindow<CSideMenu_Ship>();
            const auto [w, h] = menu ? menu->DrawBattleBoxPicture(which, x, y, measureOnly) : std::pair<int, int>{};
            return CIsoShip::Extent{w, h};
        },
        [](int x, int y, int32_t strength, bool measureOnly) {
            CSideMenu_Ship* menu = FindWindow<CSideMenu_Ship>();
            return menu ? menu->DrawRatingIcons(x, y, strength, measureOnly, true) : 0;
        }});
    view.LoadIsoData();
    LoadMapsAndListWindows();
    // A new game opens on the local player's home town.
    const CGameState& state = TheSession().State();
    const CMerchant* me = state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    const uint32_t home = me ? me->homeTown : 0;
    if (home < state.world.GetTownCount()) view.ShowTown(uint16_t(home), true, false, true, true);
}

void CreateMapsAndListWindows() {
    Windows().Make<CSeaMap>(WindowId::SeaMap);
    Windows().Make<CTownMap>(WindowId::TownMap);
    // The route editor: one for the game, opened from the ship menu's route tab.
    Windows().Make<CAutoTradeParchment>(WindowId::AutoTradeParchment).Load(CParchmentBase::kScript, 0);
    // The fleet list; it selects through the ship menu once that is made.
    CShipList& list = Windows().Make<CShipList>(WindowId::ShipList);
    list.SetGotoShip([](uint16_t ship, bool show) { GotoShip(ship, show); });
    // The inhabitants of whichever town the view shows.
    CCitizenStatsParchment& citizens = Windows().Make<CCitizenStatsParchment>(WindowId::CitizenStatsParchment);
    citizens.Load(CParchmentBase::kScript, 0);
    citizens.SetShownTown([] { return FindWindow<CLightningView>() ? static_cast<int>(FindWindow<CLightningView>()->GetTown()) : -1; });
}

void LoadMapsAndListWindows() {
    // The sea overview map lies under the map frame, hidden until the chart
    // mode shows its panel; without its picture it is an empty panel.
    CGameScreen* screen = GetGameScreen();
    if (CSeaMap* seaMap = FindWindow<CSeaMap>(); seaMap && screen) {
        seaMap->Load(screen->GetScriptFile(), 0);
        seaMap->BuildTownList();
        const int frame = screen->IndexOfChild(&screen->GetMapFrame(0));
        if (frame >= 0) screen->InsertChildAt(frame, seaMap);
        else screen->AddChild(seaMap);
        seaMap->SetVisible(false);
    }
    // The town map lies in the panel below the upper-right piece (the frame
    // layout gives its place and size), shown while the view is.
    if (CTownMap* townMap = FindWindow<CTownMap>(); townMap && screen) {
        const int frame = screen->IndexOfChild(&screen->GetMapFrame(0));
        if (frame >= 0) screen->InsertChildAt(frame, townMap);
        else screen->AddChild(townMap);
        townMap->SetVisible(false);
    }
    // The view draws with the switches of the options' detail level, and
    // shows the towns' weather as far as the weather option says.
    if (CLightningView* view = FindWindow<CLightningView>()) {
        view->SetWeatherOption(uint8_t(std::clamp(g_GameOptions.weather, 0, 3)));
        view->SetViewParams(CLightningView::kDetailRows[std::clamp(g_GameOptions.details, 0, 3)]);
    }
}

} // namespace

void DetachFromGameScreen(CDrawable* window) {
    if (CGameScreen* screen = GetGameScreen()) screen->RemoveChild(window);
}

void CreateFirstWindowGroup() {
    CreateOtherFirstGroupWindows();
    Windows().Make<CDialogParchment>(WindowId::DialogParchment);
    // The weapons trade shows the ship's deck as the ship menu draws it.
    Windows().Make<CTradeParchment>(WindowId::TradeParchment).SetDeckPainter([](int x, int y, const CShip& ship) {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->DrawDeck(x, y, ship);
    });
    Windows().Make<CNavMap>(WindowId::NavMap);
}

void LoadFirstGroupWindows() {
    LoadOtherFirstGroupWindows();
    // The sea chart lies where the town view does, below the top bar, and
    // waits hidden until the player turns to it.
    CGameScreen* screen = GetGameScreen();
    if (!FindWindow<CNavMap>() || !screen) return;
    FindWindow<CNavMap>()->SetPos(0, screen->GetFramePiece(CGameScreen::kTopLeft800).GetHeight());
    FindWindow<CNavMap>()->Load(CNavMap::kScript, 0);
    FindWindow<CNavMap>()->InitTownArrays();
    FindWindow<CNavMap>()->MarkLocalOffices(TheSession().State());
    screen->AddChild(FindWindow<CNavMap>());
    FindWindow<CNavMap>()->SetVisible(false);
    FindWindow<CNavMap>()->Enable(false);
}

namespace {

// The messages menu: hidden until it slides; its letters show in the text
// parchment, its settings page over the sea chart.
void CreateMessagesMenu() {
    CSideMenu_Infos& infos = Windows().Make<CSideMenu_Infos>(WindowId::SideMenuInfos);
    // As large as the ship menu: the side menus share one parchment.
    if (const CSideMenu_Ship* ship = FindWindow<CSideMenu_Ship>()) infos.SetSize(ship->GetWidth(), ship->GetHeight(), 0);
    infos.Load(CMenuBase::kScript, 0);
    infos.SetPos3(CMenuBase::GetOrigin());
    infos.SetTextParchment(FindWindow<CDialogParchment>());
    // Map letters cut their pictures from the sea chart's background.
    infos.SetChartBackground([]() -> const CPackedTexture* {
        const CNavMap* chart = FindWindow<CNavMap>();
        return chart ? chart->GetBackground() : nullptr;
    });
    infos.GetSettingsPage().SetChartArea([] {
        const CNavMap* chart = FindWindow<CNavMap>();
        return chart ? chart->ScreenArea() : CDialogParchment::GetViewArea();
    });
    infos.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&infos);
}

// The statistics menu, as large as the ship menu. It slows a one-player
// game by the options' own rule; its window's map button switches between
// the town and the sea chart.
void CreateStatisticsMenu() {
    CSideMenu_Statistik& menu = Windows().Make<CSideMenu_Statistik>(WindowId::SideMenuStatistik);
    if (const CSideMenu_Ship* ship = FindWindow<CSideMenu_Ship>()) menu.SetSize(ship->GetWidth(), ship->GetHeight(), 0);
    menu.SetPos3(CMenuBase::GetOrigin());
    menu.Load(CMenuBase::kScript, 0);
    menu.SetSpeedSetter([](int speed) {
        SetOptionsGameSpeed(speed);
    });
    menu.GetWindow().SetMapAction([](int town) {
        if (CGameScreen* screen = GetGameScreen()) screen->SwapTownAndChart(static_cast<uint8_t>(town));
    });
    menu.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&menu);
    // Leaving a place rolls up every side menu but the ships' and the letters'.
    if (FindWindow<CLightningView>())
        FindWindow<CLightningView>()->SetPlaceMenuCloser([] {
            CMenuBase* shown = CMenuBase::GetCurrent();
            if (!shown || shown == FindWindow<CSideMenu_Ship>() || shown == FindWindow<CSideMenu_Infos>()) return;
            const CMenuBase::SlideState slide = shown->GetSlideState();
            if (slide == CMenuBase::kOpen || slide == CMenuBase::kOpening) CMenuBase::Toggle(nullptr, nullptr);
        });
}

// The build menu, as large as the ship menu; while the player places a
// building the town view asks it where the building may stand.
void CreateBuildMenu() {
    CSideMenu_Build& build = Windows().Make<CSideMenu_Build>(WindowId::SideMenuBuild);
    if (const CSideMenu_Ship* ship = FindWindow<CSideMenu_Ship>()) build.SetSize(ship->GetWidth(), ship->GetHeight(), 0);
    build.SetPos3(CMenuBase::GetOrigin());
    build.Load(CMenuBase::kScript, 0);
    build.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&build);
    if (FindWindow<CLightningView>())
        FindWindow<CLightningView>()->SetPlacementTest(
            [](int32_t town, int32_t row, int32_t col) {
                CSideMenu_Build* menu = FindWindow<CSideMenu_Build>();
                if (!menu || !menu->CanPlaceAt(town, row, col)) return false;
                // The town's grid leaves free some ground its church, hall
                // and guild and the map's own houses stand on: a house or a
                // business put there would wipe them off the view while
                // they stand on in the town. Defences and the office do
                // take the place of what stands there.
                const int32_t kind = menu->GetSelectedKind();
                const bool business = kind == 4 || (kind >= 6 && kind <= 30);
                return !business || FindWindow<CLightningView>()->FootprintOnOpenGround(row, col);
            },
            [](int32_t town) {
                return FindWindow<CSideMenu_Build>() ? FindWindow<CSideMenu_Build>()->GetBuildingInfo(town) : std::vector<uint8_t>{};
            });
}

// ---- The building menus, their windows and the donated buildings' dialogs ----

// A building menu lies where the side menus unroll, as large as the ship
// menu, a child of the game screen.
template <class T> void MakeBuildingMenu(WindowId id) {
    T& menu = Windows().Make<T>(id);
    menu.Load(CMenuBase::kScript, 0);
    if (const CSideMenu_Ship* ship = FindWindow<CSideMenu_Ship>()) menu.SetSize(ship->GetWidth(), ship->GetHeight(), 0);
    menu.SetPos3(CMenuBase::GetOrigin());
    menu.SetVisible(false);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&menu);
}

void CreateBuildingMenus() {
    MakeBuildingMenu<CMarketHallMenu>(WindowId::MarketHallMenu);
    MakeBuildingMenu<CBankMenu>(WindowId::BankMenu);
    MakeBuildingMenu<CBathMenu>(WindowId::BathMenu);
    MakeBuildingMenu<CChurchMenu>(WindowId::ChurchMenu);
    MakeBuildingMenu<CSmithyMenu>(WindowId::SmithyMenu);
    MakeBuildingMenu<CBarnMenu>(WindowId::BarnMenu);
    // The houses', workshops' and warehouses' menus: no window, no picture;
    // their questions show in the text parchment.
    MakeBuildingMenu<CHouseMenu>(WindowId::HouseMenu);
    MakeBuildingMenu<CWorkshopMenu>(WindowId::WorkshopMenu);
    MakeBuildingMenu<CWarehouseMenu>(WindowId::WarehouseMenu);
    CHouseMenu::SetTextParchment(FindWindow<CDialogParchment>());
}

// A town view opener that prepares a building's menu and opens or rolls it
// up; the menu is looked up at the click.
template <class T> CLightningView::WindowOpener ToggleBuildingMenu() {
    return [](const CLightningView::BuildingClick&) {
        T* menu = FindWindow<T>();
        if (!menu) return;
        menu->PrepareOpen();
        menu->ToggleSelf(nullptr);
    };
}

// The town view opens the windows made here through these openers.
void OpenBuildingWindowsFromTownView() {
    if (!FindWindow<CLightningView>()) return;
    using Window = CLightningView::ClickWindow;
    using Click = CLightningView::BuildingClick;
    CLightningView& view = *FindWindow<CLightningView>();
    view.SetWindowOpener(Window::MarketHall, [](const Click&) {
        if (!FindWindow<CMarketHallMenu>()) return;
        FindWindow<CMarketHallMenu>()->PrepareOpen();
        FindWindow<CMarketHallMenu>()->ToggleSelf(nullptr);
    });
    view.SetWindowOpener(Window::Well, [](const Click& c) {
        if (auto* wellDialog = FindWindow<CWellDialog>()) wellDialog->OpenFor(c.donor);
    });
    view.SetWindowOpener(Window::Hospital, [](const Click& c) {
        if (auto* hospitalDialog = FindWindow<CHospitalDialog>()) hospitalDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::Mint, [](const Click& c) {
        if (auto* mintDialog = FindWindow<CMintDialog>()) mintDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::University, [](const Click& c) {
        if (auto* universityDialog = FindWindow<CUniversityDialog>()) universityDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::ChurchInfo, [](const Click& c) {
        if (auto* churchInfoDialog = FindWindow<CChurchInfoDialog>()) churchInfoDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    // The festival place: the feast the player may announce in the town.
    view.SetWindowOpener(Window::Festival, [](const Click& c) {
        if (auto* festivalDialog = FindWindow<CFestivalDialog>()) festivalDialog->OpenFor(BuildingTile{c.row, c.col});
    });
    // The shipyard's menu and the menus of the buildings whose side menus
    // are made: a click opens the menu, or rolls it up when it shows.
    view.SetWindowOpener(Window::Shipyard, ToggleBuildingMenu<CShipyardMenu>());
    view.SetWindowOpener(Window::Church, ToggleBuildingMenu<CChurchMenu>());
    view.SetWindowOpener(Window::Bank, ToggleBuildingMenu<CBankMenu>());
    view.SetWindowOpener(Window::Smithy, ToggleBuildingMenu<CSmithyMenu>());
    view.SetWindowOpener(Window::Bath, ToggleBuildingMenu<CBathMenu>());
    view.SetWindowOpener(Window::Barn, ToggleBuildingMenu<CBarnMenu>());
    view.SetWindowOpener(Window::Arsenal, [](const Click&) {
        if (auto* arsenalDialog = FindWindow<CArsenalDialog>()) arsenalDialog->Open();
    });
    // The tavern's, the town hall's, the guild's and the city gate's menus:
    // their page buttons turn the building's window.
    view.SetWindowOpener(Window::Tavern, ToggleBuildingMenu<CTavernMenu>());
    view.SetWindowOpener(Window::TownHall, ToggleBuildingMenu<CTownHallMenu>());
    view.SetWindowOpener(Window::Guild, ToggleBuildingMenu<CGuildMenu>());
    view.SetWindowOpener(Window::CityGate, ToggleBuildingMenu<CCityGateMenu>());
    // The player's own trading office; a menu that cannot prepare itself
    // (no office of his in the shown town) stays shut.
    view.SetWindowOpener(Window::Office, [](const Click&) {
        if (auto* officeMenu = FindWindow<COfficeMenu>(); officeMenu && officeMenu->PrepareOpen()) officeMenu->ToggleSelf(nullptr);
    });
    // A house, a workshop or a warehouse: its menu reads the building at
    // the clicked tile.
    view.SetWindowOpener(Window::House, [](const Click& c) {
        if (auto* houseMenu = FindWindow<CHouseMenu>()) houseMenu->ToggleFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::Workshop, [](const Click& c) {
        if (auto* workshopMenu = FindWindow<CWorkshopMenu>()) workshopMenu->ToggleFor(BuildingTile{c.row, c.col});
    });
    view.SetWindowOpener(Window::Warehouse, [](const Click& c) {
        if (auto* warehouseMenu = FindWindow<CWarehouseMenu>()) warehouseMenu->ToggleFor(BuildingTile{c.row, c.col});
    });
    // Another merchant's office: the town's merchants, and an offer to one.
    view.SetWindowOpener(Window::RivalOffice, [](const Click&) {
        if (auto* rivalOfficeParchment = FindWindow<CRivalOfficeParchment>()) rivalOfficeParchment->Open();
    });
}

// The bath house's window, driven by its menu's page buttons, and the
// arsenal's dialog, which a click on the arsenal opens.
void CreateBathAndArsenalWindows() {
    CBathParchment& bath = Windows().Make<CBathParchment>(WindowId::BathParchment);
    bath.Load(kBuildingParchmentScript, 0);
    if (auto* bathMenu = FindWindow<CBathMenu>()) bathMenu->SetParchment(&bath);
    bath.SetMenu(FindWindow<CBathMenu>());
    Windows().Make<CArsenalDialog>(WindowId::ArsenalDialog).Load(kBuildingParchmentScript, 0);
}

// The player's trading office: its menu and its window, made together.
void CreateOfficeWindows() {
    MakeBuildingMenu<COfficeMenu>(WindowId::OfficeMenu);
    COfficeParchment& office = Windows().Make<COfficeParchment>(WindowId::OfficeParchment);
    office.Load(kBuildingParchmentScript, 0);
    FindWindow<COfficeMenu>()->SetParchment(&office);
    office.SetMenu(FindWindow<COfficeMenu>());
}

// An armament as the ship menu's rating icons, for the building windows.
void DrawShipMenuRating(int x, int y, int32_t armament) {
    if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->DrawRatingIcons(x, y, armament, false, false);
}

// The town hall's window, driven by the hall's menu.
void CreateTownHallWindow() {
    CTownHallParchment& townHall = Windows().Make<CTownHallParchment>(WindowId::TownHallParchment);
    townHall.Init(kBuildingParchmentScript, 0);
    townHall.SetSize(CTownHallParchment::kWidth, CTownHallParchment::kHeight, 0);
    townHall.SetVisible(false);
    // The patrol ship's armament shows as the ship menu's rating icons.
    townHall.SetRatingPainter(DrawShipMenuRating);
    if (auto* townHallMenu = FindWindow<CTownHallMenu>()) townHallMenu->SetParchment(&townHall);
    townHall.SetHallMenu(FindWindow<CTownHallMenu>());
}

void CreateBuildingWindows() {
    // The inside of the buildings hangs over the town view, hidden until a
    // menu shows it.
    CInteriorPanel& panel = Windows().Make<CInteriorPanel>(WindowId::InteriorPanel);
    panel.Load(CInteriorPanel::kScript, 0);
    panel.SetSize(CInteriorPanel::kWidth, CInteriorPanel::kHeight, 0);
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&panel);
    panel.SetVisible(false);
    // The tavern's and the church's scenes, for the game's length.
    Windows().Make<CInteriorAnimation>(WindowId::InteriorAnimation);
    CMarketHallParchment& hall = Windows().Make<CMarketHallParchment>(WindowId::MarketHallParchment);
    hall.Load(kBuildingParchmentScript, 0);
    if (auto* marketHallMenu = FindWindow<CMarketHallMenu>()) marketHallMenu->SetParchment(&hall);
    hall.SetMenu(FindWindow<CMarketHallMenu>());
    Windows().Make<CWellDialog>(WindowId::WellDialog);
    Windows().Make<CChurchInfoDialog>(WindowId::ChurchInfoDialog);
    Windows().Make<CHospitalDialog>(WindowId::HospitalDialog);
    Windows().Make<CMintDialog>(WindowId::MintDialog);
    Windows().Make<CUniversityDialog>(WindowId::UniversityDialog);
    Windows().Make<CFestivalDialog>(WindowId::FestivalDialog);
    // The expedition window, which the sea chart opens for a private convoy.
    Windows().Make<CExpeditionParchment>(WindowId::ExpeditionParchment).Load(CParchmentBase::kScript, CExpeditionParchment::kSection);
    CreateOfficeWindows();
    // The money lender's window, driven by his menu's page buttons.
    CBankParchment& bank = Windows().Make<CBankParchment>(WindowId::BankParchment);
    bank.Load(kBuildingParchmentScript, 0);
    if (auto* bankMenu = FindWindow<CBankMenu>()) bankMenu->SetParchment(&bank);
    bank.SetMenu(FindWindow<CBankMenu>());
    // The weapons master's and the stables' windows, driven by their menus.
    CSmithyParchment& smithy = Windows().Make<CSmithyParchment>(WindowId::SmithyParchment);
    smithy.Load(kBuildingParchmentScript, 0);
    if (auto* smithyMenu = FindWindow<CSmithyMenu>()) smithyMenu->SetParchment(&smithy);
    smithy.SetMenu(FindWindow<CSmithyMenu>());
    CBarnParchment& barn = Windows().Make<CBarnParchment>(WindowId::BarnParchment);
    barn.Load(kBuildingParchmentScript, 0);
    if (auto* barnMenu = FindWindow<CBarnMenu>()) barnMenu->SetParchment(&barn);
    barn.SetMenu(FindWindow<CBarnMenu>());
    CreateBathAndArsenalWindows();
    // The cathedral's window, driven by its menu's page buttons.
    CChurchParchment& church = Windows().Make<CChurchParchment>(WindowId::ChurchParchment);
    church.Init(kBuildingParchmentScript, 0);
    if (auto* churchMenu = FindWindow<CChurchMenu>()) churchMenu->SetParchment(&church);
    church.SetMenu(FindWindow<CChurchMenu>());
    // Other merchants' offices: the merchants of the town in view.
    CRivalOfficeParchment& rivals = Windows().Make<CRivalOfficeParchment>(WindowId::RivalOfficeParchment);
    rivals.Load(kBuildingParchmentScript, 0);
    rivals.SetTownSource([] { return FindWindow<CLightningView>() ? static_cast<int>(FindWindow<CLightningView>()->GetTown()) : -1; });
    rivals.SetTextParchment(FindWindow<CDialogParchment>());
    // The tavern's window, opened on a person's page by the tavern's menu.
    CTavernParchment& tavern = Windows().Make<CTavernParchment>(WindowId::TavernParchment);
    tavern.Init(kBuildingParchmentScript, 0);
    if (auto* tavernMenu = FindWindow<CTavernMenu>()) tavernMenu->SetParchment(&tavern);
    tavern.SetMenu(FindWindow<CTavernMenu>());
    OpenBuildingWindowsFromTownView();
    CreateTownHallWindow();
    // The guild's window, driven by its menu's page buttons.
    CGuildParchment& guild = Windows().Make<CGuildParchment>(WindowId::GuildParchment);
    guild.Init(kBuildingParchmentScript, 0);
    if (auto* guildMenu = FindWindow<CGuildMenu>()) guildMenu->SetParchment(&guild);
    guild.SetMenu(FindWindow<CGuildMenu>());
    // The public convoys' strength shows as the ship menu's rating icons.
    guild.SetRatingPainter(DrawShipMenuRating);
    // The city gate's window, driven by its menu's page buttons.
    CCityGateParchment& gate = Windows().Make<CCityGateParchment>(WindowId::CityGateParchment);
    gate.Init(kBuildingParchmentScript, 0);
    if (auto* gateMenu = FindWindow<CCityGateMenu>()) gateMenu->SetParchment(&gate);
    gate.SetMenu(FindWindow<CCityGateMenu>());
}

void ReleaseBuildingWindows() {
    for (CBuildingMenu* menu : std::initializer_list<CBuildingMenu*>{FindWindow<CMarketHallMenu>(), FindWindow<CBankMenu>(), FindWindow<CBathMenu>(),
                                                                     FindWindow<CChurchMenu>(), FindWindow<CSmithyMenu>(), FindWindow<CBarnMenu>(),
                                                                     FindWindow<CTavernMenu>(), FindWindow<CTownHallMenu>(), FindWindow<CGuildMenu>(),
                                                                     FindWindow<CCityGateMenu>()})
        if (menu) menu->ReleaseControls();
    if (auto* marketHallParchment = FindWindow<CMarketHallParchment>()) marketHallParchment->ReleaseControls();
    if (auto* officeMenu = FindWindow<COfficeMenu>()) officeMenu->ReleaseControls();
    if (auto* houseMenu = FindWindow<CHouseMenu>()) houseMenu->ReleaseControls();
    if (auto* workshopMenu = FindWindow<CWorkshopMenu>()) workshopMenu->ReleaseControls();
    if (auto* warehouseMenu = FindWindow<CWarehouseMenu>()) warehouseMenu->ReleaseControls();
    CHouseMenu::SetTextParchment(nullptr);
    if (auto* officeParchment = FindWindow<COfficeParchment>()) officeParchment->ReleaseControls();
    if (auto* bankParchment = FindWindow<CBankParchment>()) bankParchment->ReleaseControls();
    if (auto* smithyParchment = FindWindow<CSmithyParchment>()) smithyParchment->ReleaseControls();
    if (auto* barnParchment = FindWindow<CBarnParchment>()) barnParchment->ReleaseControls();
    if (auto* bathParchment = FindWindow<CBathParchment>()) bathParchment->ReleaseControls();
    if (auto* churchParchment = FindWindow<CChurchParchment>()) churchParchment->ReleaseControls();
    if (auto* arsenalDialog = FindWindow<CArsenalDialog>()) arsenalDialog->ReleaseControls();
    if (auto* rivalOfficeParchment = FindWindow<CRivalOfficeParchment>()) rivalOfficeParchment->ReleaseControls();
    if (auto* tavernParchment = FindWindow<CTavernParchment>()) tavernParchment->ReleaseControls();
    if (auto* townHallParchment = FindWindow<CTownHallParchment>()) townHallParchment->ReleaseControls();
    if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->ReleaseControls();
    if (auto* gateParchment = FindWindow<CCityGateParchment>()) gateParchment->ReleaseControls();
    for (CBuildingInfoDialog* dialog : std::initializer_list<CBuildingInfoDialog*>{
             FindWindow<CWellDialog>(), FindWindow<CChurchInfoDialog>(), FindWindow<CHospitalDialog>(), FindWindow<CMintDialog>(), FindWindow<CUniversityDialog>()})
        if (dialog) dialog->ReleaseControls();
    if (auto* festivalDialog = FindWindow<CFestivalDialog>()) festivalDialog->ReleaseControls();
    if (auto* expeditionParchment = FindWindow<CExpeditionParchment>()) expeditionParchment->ReleaseControls();
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->Close();
}

void CreateOtherSideMenus() {
    CreateStatisticsMenu();
    CreateMessagesMenu();
    CreateBuildMenu();
    MakeBuildingMenu<CShipyardMenu>(WindowId::ShipyardMenu);
    // The tavern's, the town hall's, the guild's and the city gate's menus;
    // the town view opens those whose windows are made.
    MakeBuildingMenu<CTavernMenu>(WindowId::TavernMenu);
    MakeBuildingMenu<CTownHallMenu>(WindowId::TownHallMenu);
    MakeBuildingMenu<CGuildMenu>(WindowId::GuildMenu);
    MakeBuildingMenu<CCityGateMenu>(WindowId::CityGateMenu);
    CreateBuildingMenus();
}

// The ship menu's two dialogs: the convoy choice, which hands the player's
// choice back to the menu, and the crew exchange.
void CreateShipMenuDialogs(CSideMenu_Ship& ship) {
    CCreateKonvoiParchment& convoy = Windows().Make<CCreateKonvoiParchment>(WindowId::CreateKonvoiParchment);
    convoy.Load(CParchmentBase::kScript, 0);
    convoy.SetChooser(&ship);
    convoy.SetTextParchment(FindWindow<CDialogParchment>());
    CCrewTransParchment& crew = Windows().Make<CCrewTransParchment>(WindowId::CrewTransParchment);
    crew.Load(CParchmentBase::kScript, 0);
    if (g_Close2DOffset) crew.SetCloseOffset(*g_Close2DOffset);
}

} // namespace

void ConnectShipMenu(CSideMenu_Ship& menu) {
    menu.SetGroupStore([](int group) {
        if (CGameScreen* screen = GetGameScreen()) screen->StoreShipGroup(group);
    });
    menu.SetSailCheck([](uint32_t town) {
        CNavMap* chart = FindWindow<CNavMap>();
        return chart && chart->GetSailOrders().ValidateSailOrder(town, true);
    });
}

void CreateSideMenus() {
    CMenuBase::LoadShared();
    CMenuBase::SetGroupSelector([](int group) { SelectShipGroup(group); });
    // The ship menu first: every other window selects ships through it.
    CSideMenu_Ship& ship = Windows().Make<CSideMenu_Ship>(WindowId::SideMenuShip);
    ConnectShipMenu(ship);
    ship.Load(CMenuBase::kScript, 0);
    ship.InitButtonTexts();
    ship.SetPos3(CMenuBase::GetOrigin());
    if (CGameScreen* screen = GetGameScreen()) screen->AddChild(&ship);
    // Closed, it shows the empty side area until a menu slides.
    CMenuBase::ShowAsFirst(&ship);
    CreateOtherSideMenus();
    CreateShipMenuDialogs(ship);
    if (auto* shipList = FindWindow<CShipList>()) shipList->SetShipMenu(&ship);
}

void LoadParchments() {
    // The fast-forward screen (hidden), the other parchments and the fleet
    // list load here as they are built.
    if (auto* dialogParchment = FindWindow<CDialogParchment>()) dialogParchment->Load(CDialogParchment::kScript, 0);
    if (auto* tradeParchment = FindWindow<CTradeParchment>()) tradeParchment->Load(CParchmentBase::kScript, 0);
    if (auto* citizenStatsParchment = FindWindow<CCitizenStatsParchment>(); citizenStatsParchment && g_Close2DOffset) citizenStatsParchment->SetCloseOffset(*g_Close2DOffset);
    if (FindWindow<CShipList>()) {
        FindWindow<CShipList>()->Load(CParchmentBase::kScript, 0);
        // The screen's shared ship icons, in the order of its keys.
        FindWindow<CShipList>()->SetScreenIcons(CShipList::ScreenIcons{g_FleetIcons[6], g_FleetIcons[5], g_FleetIcons[7],
                                                          g_FleetIcons[4], g_FleetIcons[3]});
    }
}

void CreatePanelsAndBuildingWindows() {
    // The interior panel, the event window and the other building windows
    // join the table as they are built; then the dialogs' shared background.
    // The event window waits hidden, off the screen's children, until an
    // event opens it.
    CEventVideoWindow& events = Windows().Make<CEventVideoWindow>(WindowId::EventVideoWindow);
    events.Load(CEventVideoWindow::kScript, 0);
    events.SetSize(CEventVideoWindow::kWidth, CEventVideoWindow::kHeight, 0);
    events.SetVisible(false);
    Windows().Make<CTownInfoDialog>(WindowId::TownInfoDialog).Load(kBuildingParchmentScript, 0);
    // A shipyard whose script is damaged stays closed; the game runs on.
    CShipyardParchment& shipyard = Windows().Make<CShipyardParchment>(WindowId::ShipyardParchment);
    shipyard.Init(kBuildingParchmentScript, 0);
    shipyard.SetSize(CShipyardParchment::kWidth, CShipyardParchment::kHeight, 0);
    shipyard.SetVisible(false);
    shipyard.SetYardMenu(FindWindow<CShipyardMenu>());
    shipyard.SetDialog(FindWindow<CDialogParchment>());
    if (auto* shipyardMenu = FindWindow<CShipyardMenu>()) shipyardMenu->SetParchment(&shipyard);
    CreateBuildingWindows();
    // The new ship's naming dialog centres itself over the sea chart.
    CShipNameDialog& naming = Windows().Make<CShipNameDialog>(WindowId::ShipNameDialog);
    naming.Load(kBuildingParchmentScript, 0);
    naming.SetChartArea([] {
        const CNavMap* chart = FindWindow<CNavMap>();
        return chart ? chart->ScreenArea() : Rect{0, 0, g_ScreenWidth, g_ScreenHeight};
    });
    CDialogBG::LoadBackground(CParchmentBase::kScript, 0);
}

void ResetGameWindows() {
    // The views, the maps, the fast-forward screen and the fleet list reset
    // here as they are built.
    if (auto* shipList = FindWindow<CShipList>()) shipList->Reset();
    if (auto* shipNameDialog = FindWindow<CShipNameDialog>()) shipNameDialog->Reset();
    if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->Reset();
    if (auto* sideMenuInfos = FindWindow<CSideMenu_Infos>()) sideMenuInfos->Reset();
    if (auto* sideMenuStatistik = FindWindow<CSideMenu_Statistik>()) sideMenuStatistik->Reset();
    if (auto* sideMenuBuild = FindWindow<CSideMenu_Build>()) sideMenuBuild->Reset();
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->SetPlacementTest({}, {});
    if (auto* dialogParchment = FindWindow<CDialogParchment>()) dialogParchment->Reset();
    if (auto* tradeParchment = FindWindow<CTradeParchment>()) tradeParchment->Reset();
    if (auto* createKonvoiParchment = FindWindow<CCreateKonvoiParchment>()) createKonvoiParchment->Reset();
    if (auto* crewTransParchment = FindWindow<CCrewTransParchment>()) crewTransParchment->Reset();
    if (auto* citizenStatsParchment = FindWindow<CCitizenStatsParchment>()) citizenStatsParchment->Reset();
    if (auto* townInfoDialog = FindWindow<CTownInfoDialog>()) townInfoDialog->ReleaseControls();
    if (auto* shipyardParchment = FindWindow<CShipyardParchment>()) shipyardParchment->ReleaseControls();
    if (auto* shipyardMenu = FindWindow<CShipyardMenu>()) shipyardMenu->ReleaseControls();
    ReleaseBuildingWindows();
    if (auto* navMap = FindWindow<CNavMap>()) navMap->Clear();
    if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->Clear();
}

void DeleteGameWindows() {
    Windows().Clear([](CDrawable& window) { DetachFromGameScreen(&window); });
    CMenuBase::FreeShared();
}

} // namespace velmora
