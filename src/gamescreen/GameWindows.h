#pragma once
// The views and windows of a running game. Each is one instance under its
// id in the window registry, made by the game screen's Init when a game
// starts and deleted by EndGame when it ends, in the order made; between
// two games the registry is empty. A window the program does not make is
// not found.
//
// Besides them the game screen keeps a few shared things for the windows:
// the close-button offset of the citizen and crew parchments, and the eight
// ship icons of the fleet list and the ship side menu (which live with the
// side menus that draw them).

#include "2DLib/Geometry.h"
#include "2DLib/KestrelButton.h"
#include "sidemenus/FleetIcons.h"
#include "ui/WindowRegistry.h"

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

// The steps of Init and EndGame that make and delete the table's objects.
void CreateFirstWindowGroup();
void LoadFirstGroupWindows();
void CreateSideMenus();
void LoadParchments();
void CreatePanelsAndBuildingWindows();
void ResetGameWindows();
void DeleteGameWindows();

// A window leaves the game screen's children before it goes.
void DetachFromGameScreen(CDrawable* window);

// Gives the ship menu what it asks of the game screen and the sea chart:
// the ship group it keeps the selection in, and the chart's sailing check
// before a route sets out. CreateSideMenus connects the menu it makes.
void ConnectShipMenu(CSideMenu_Ship& menu);

// The building windows' script.
inline constexpr const char* kBuildingParchmentScript = "./scripts/BuildingParchment.ini";

// Where the citizen and crew parchments put their close button; null
// between games.
extern std::unique_ptr<Point3> g_Close2DOffset;

} // namespace velmora
