#pragma once
// The views and windows of a running game. Each is one instance reached
// through its global pointer, made by the game screen's Init when a game
// starts and deleted by EndGame when it ends; between two games every
// pointer is null. A window the program does not make keeps a null
// pointer.
//
// Besides them the game screen keeps a few shared things for the windows:
// the close-button offset of
// the citizen and crew parchments and the eight ship icons of the fleet
// list and the ship side menu.

#include "2DLib/Geometry.h"
#include "2DLib/KestrelButton.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class CDrawable;
class CPackedTexture;

// First group: made before the game screen loads its own controls.
class CLightningView;
class CSeaMap;
class CTownMap;
class CDialogParchment;
class CAutoTradeParchment;
class CTradeParchment;
class CCreateKonvoiParchment;
class CCrewTransParchment;
class CCitizenStatsParchment;
class CShipList;
class CNavMap;
class CFastForwardScreen;
// Side menus (the messages and statistics menus are static objects).
class CSideMenu_Build;
class CShipyardMenu;
class CHouseMenu;
class COfficeMenu;
class CWorkshopMenu;
class CMarketHallMenu;
class CTavernMenu;
class CGuildMenu;
class CBankMenu;
class CTownHallMenu;
class CBathMenu;
class CSmithyMenu;
class CChurchMenu;
class CCityGateMenu;
class CBarnMenu;
class CSideMenu_Ship;
class CWarehouseMenu;
class CSideMenu_Infos;
// Panels.
class CInteriorPanel;
class CEventVideoWindow;
class CInteriorAnimation;
// Building windows.
class CShipyardParchment;
class CChurchParchment;
class CTavernParchment;
class CRivalOfficeParchment;
class CMarketHallParchment;
class COfficeParchment;
class CBankParchment;
class CExpeditionParchment;
class CGuildParchment;
class CTownHallParchment;
class CBathParchment;
class CSmithyParchment;
class CArsenalDialog;
class CTownInfoDialog;
class CCityGateParchment;
class CBarnParchment;
class CFestivalDialog;
class CHospitalDialog;
class CWellDialog;
class CShipNameDialog;
class CUniversityDialog;
class CChurchInfoDialog;
class CMintDialog;
// Made elsewhere, deleted with the game: the tutorial window.
class CGameTutorial;
class CSideMenu_Statistik;

extern CLightningView* g_LightningView;
extern CSeaMap* g_SeaMap;
extern CTownMap* g_TownMap;
extern CDialogParchment* g_DialogParchment;
extern CAutoTradeParchment* g_AutoTradeParchment;
extern CTradeParchment* g_TradeParchment;
extern CCreateKonvoiParchment* g_CreateKonvoiParchment;
extern CCrewTransParchment* g_CrewTransParchment;
extern CCitizenStatsParchment* g_CitizenStatsParchment;
extern CShipList* g_ShipList;
extern CNavMap* g_NavMap;
extern CFastForwardScreen* g_FastForwardScreen;
extern CSideMenu_Build* g_SideMenuBuild;
extern CShipyardMenu* g_ShipyardMenu;
extern CHouseMenu* g_HouseMenu;
extern COfficeMenu* g_OfficeMenu;
extern CWorkshopMenu* g_WorkshopMenu;
extern CMarketHallMenu* g_MarketHallMenu;
extern CTavernMenu* g_TavernMenu;
extern CGuildMenu* g_GuildMenu;
extern CBankMenu* g_BankMenu;
extern CTownHallMenu* g_TownHallMenu;
extern CBathMenu* g_BathMenu;
extern CSmithyMenu* g_SmithyMenu;
extern CChurchMenu* g_ChurchMenu;
extern CCityGateMenu* g_CityGateMenu;
extern CBarnMenu* g_BarnMenu;
extern CSideMenu_Ship* g_SideMenuShip;
extern CWarehouseMenu* g_WarehouseMenu;
extern CSideMenu_Infos* g_SideMenuInfos;
extern CSideMenu_Statistik* g_SideMenuStatistik;
extern CInteriorPanel* g_InteriorPanel;
extern CEventVideoWindow* g_EventVideoWindow;
extern CInteriorAnimation* g_InteriorAnimation;
extern CShipyardParchment* g_ShipyardParchment;
extern CChurchParchment* g_ChurchParchment;
extern CTavernParchment* g_TavernParchment;
extern CRivalOfficeParchment* g_RivalOfficeParchment;
extern CMarketHallParchment* g_MarketHallParchment;
extern COfficeParchment* g_OfficeParchment;
extern CBankParchment* g_BankParchment;
extern CExpeditionParchment* g_ExpeditionParchment;
extern CGuildParchment* g_GuildParchment;
extern CTownHallParchment* g_TownHallParchment;
extern CBathParchment* g_BathParchment;
extern CSmithyParchment* g_SmithyParchment;
extern CArsenalDialog* g_ArsenalDialog;
extern CTownInfoDialog* g_TownInfoDialog;
extern CCityGateParchment* g_CityGateParchment;
extern CBarnParchment* g_BarnParchment;
extern CFestivalDialog* g_FestivalDialog;
extern CHospitalDialog* g_HospitalDialog;
extern CWellDialog* g_WellDialog;
extern CShipNameDialog* g_ShipNameDialog;
extern CUniversityDialog* g_UniversityDialog;
extern CChurchInfoDialog* g_ChurchInfoDialog;
extern CMintDialog* g_MintDialog;
extern CGameTutorial* g_GameTutorial;

// Every pointer of the table with its class name, in the order of creation.
std::vector<std::pair<std::string, const void*>> GameWindowPointers();

// The steps of Init and EndGame that make and delete the table's objects.
void CreateFirstWindowGroup();
void LoadFirstGroupWindows();
void CreateSideMenus();
void LoadParchments();
void CreatePanelsAndBuildingWindows();
void ResetGameWindows();
void DeleteGameWindows();

// Makes the window of a table pointer that has none and has EndGame's
// DeleteGameWindows delete it and null the pointer, in the order the
// windows were made.
// A window leaves the game screen's children before it goes.
void DeleteWithGameWindows(std::function<void()> deleter);
void DetachFromGameScreen(CDrawable* window);
template <class T> T& MakeGameWindow(T*& slot) {
    if (!slot) {
        slot = new T();
        T** at = &slot;
        DeleteWithGameWindows([at] {
            DetachFromGameScreen(*at);
            delete *at;
            *at = nullptr;
        });
    }
    return *slot;
}

// The building windows' script.
inline constexpr const char* kBuildingParchmentScript = "./scripts/BuildingParchment.ini";

// Where the citizen and crew parchments put their close button; null
// between games.
extern std::unique_ptr<Point3> g_Close2DOffset;

// The ship icons of the fleet list and the ship side menu: war ship, convoy,
// pirate, offered, guild, enlarged, health, laid up or blockaded.
inline constexpr int kFleetIconCount = 8;
extern std::array<CPackedTexture*, kFleetIconCount> g_FleetIcons;

} // namespace velmora
