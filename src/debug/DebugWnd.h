#pragma once
// The developer's window beside the game: one text table ("view") of the
// running simulation at a time, a menu bar over it, and a few keys that move
// its selections. It reads the game through a `const CGameState&` between
// two passes of the session's loop and changes nothing itself; what it
// draws is a list of rows (x, y, CP1252 text) and straight lines, which the
// window paints into its own picture (DebugCanvas.cpp).
//
// Only the command line's "--debug-window" opens it, so a player never
// meets it: its arrow, digit and keypad keys would collide with the game's.

#include "2DLib/RDXWnd.h"
#include "sim/GameCommand.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CDebugDialog;
class CGameState;
class CKontor;
namespace cmd {
struct DebugStep;
}
class CSideWindow;
class CMerchant;
class CShip;
class CTown;

struct DebugRow {
    int x = 0, y = 0;
    std::string text; // CP1252
};
struct DebugLine {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// What one paint of the window draws.
struct DebugPaint {
    std::vector<DebugRow> rows;
    std::vector<DebugLine> lines;

    void Text(int x, int y, std::string text) { rows.push_back({x, y, std::move(text)}); }
    void Line(int x0, int y0, int x1, int y1) { lines.push_back({x0, y0, x1, y1}); }
    // The first row at (x, y), or null.
    const DebugRow* At(int x, int y) const;
    // The rows drawn at column x, top to bottom as drawn.
    std::vector<const DebugRow*> Column(int x) const;
};

// Menu command ids of the window.
namespace DebugCmd {
inline constexpr uint16_t kToolbar = 59392;
inline constexpr uint16_t kEmpty = 1;
inline constexpr uint16_t kNetworkTestOnly = 32840;
inline constexpr uint16_t kNetworkRestart = 32839;
inline constexpr uint16_t kTraderList = 57664;
inline constexpr uint16_t kTraderInfo = 32818;
inline constexpr uint16_t kOfficeAutoTrade = 32784;
inline constexpr uint16_t kNextView = 32790;
inline constexpr uint16_t kShipObservation = 32816;
inline constexpr uint16_t kTimeFlow = 32791;
inline constexpr uint16_t kCurrentTown = 32799;
inline constexpr uint16_t kChooseShip = 32801;
inline constexpr uint16_t kChooseConvoy = 32803;
inline constexpr uint16_t kCouncillors = 32869;
inline constexpr uint16_t kMayor = 32821;
inline constexpr uint16_t kFire = 32834;
inline constexpr uint16_t kPlague = 32848;
inline constexpr uint16_t kPirateAttack = 32838;
inline constexpr uint16_t kBeerTransport = 32846;
inline constexpr uint16_t kNewTown = 32843;
inline constexpr uint16_t kGoodLiving = 32833;
inline constexpr uint16_t kPoorLiving = 32835;
inline constexpr uint16_t kSiege = 32842;
inline constexpr uint16_t kFreezeHarbour = 32854;
inline constexpr uint16_t kToggleFog = 32856;
inline constexpr uint16_t kTavernCaptain = 32831;
inline constexpr uint16_t kGiftShip = 32852;
inline constexpr uint16_t kNewWeapons = 32836;
inline constexpr uint16_t kFinishWall = 32857;
inline constexpr uint16_t kFinishLandRoute = 32858;
inline constexpr uint16_t kAutoBuild = 32853;
inline constexpr uint16_t kTreasureMap = 32837;
inline constexpr uint16_t kAldermanCandidate = 32850;
inline constexpr uint16_t kRecruiterLetter = 32851;
inline constexpr uint16_t kAlderman = 32855;
inline constexpr uint16_t kWeddingMission = 32859;
inline constexpr uint16_t kRivalryMission = 32861;
inline constexpr uint16_t kBurglarMission = 32863;
inline constexpr uint16_t kDonationMission = 32866;
inline constexpr uint16_t kMapContestMission = 32867;
} // namespace DebugCmd

struct DebugMenuItem {
    std::string text;    // CP1252; empty with id 0 for a separator
    uint16_t id = 0;
    int view = -1;       // the view the item selects, -1 none
};
struct DebugMenuPopup {
    std::string title;
    std::vector<DebugMenuItem> items;
};
// The window's menu bar: five popups in their order.
const std::vector<DebugMenuPopup>& DebugMenu();
// The menu item of a command id, or null.
const DebugMenuItem* FindDebugMenuItem(uint16_t id);

class CDebugWnd {
public:
    static constexpr uint16_t kNone = 0xFFFF;
    static constexpr uint16_t kLastView = 28;
    static constexpr uint16_t kGridView = 16;
    static constexpr uint32_t kTimerMs = 1000;

    // Makes the program's one debug window (once) and shows it; its whole
    // interface to the rest of the program.
    static CDebugWnd& Open();
    // The open window, or null.
    static CDebugWnd* Find();
    static void Close();

    CDebugWnd();
    virtual ~CDebugWnd();
    CDebugWnd(const CDebugWnd&) = delete;
    CDebugWnd& operator=(const CDebugWnd&) = delete;

    // Draws the current view of `state`. A view number past the last is set
    // back to 10 and draws nothing this time.
    DebugPaint Paint(const CGameState& state);
    // A key went down; only its first press counts. True when the window
    // repaints.
    bool OnKeyDown(int virtualKey, int repeat, const CGameState& state);
    // A menu command; false when the item is disabled or unknown.
    bool OnCommand(uint16_t id, const CGameState& state);
    bool IsEnabled(uint16_t id, const CGameState& state) const;
    // The command a world entry of the menu queues, like any player's, for
    // the window's town, ship and merchant; none where one it needs is
    // missing or for an entry that queues nothing. "Pest" and
    // "Biertransport" draw from the screens' generator.
    std::optional<CGameCommand> QueuedCommandOf(uint16_t id, const CGameState& state) const;
    // The once-a-second refresh: only while time runs, and never over the
    // building-ground grid, whose scrolling would be lost.
    bool WantsTimedRepaint(bool timeRuns) const { return timeRuns && view != kGridView; }

    // ---- The window on the screen (DebugCanvas.cpp) ----
    static constexpr int kWidth = 1100;
    static constexpr int kHeight = 760;
    static constexpr int kMenuBarHeight = 20;
    // Once between two passes of the session's loop: the window's messages,
    // its once-a-second refresh and, when something changed, a new paint.
    void Frame(const CGameState& state, bool timeRuns, uint32_t nowMs);
    // A key or click of the window.
    void HandleMessage(const WindowMessage& message, const CGameState& state);
    // Paints `paint` with the menu bar into the window's picture (a memory
    // texture of the graphics library, kWidth x kHeight) and returns it; 0
    // without the library.
    int Render(const DebugPaint& paint, const CGameState& state);
    int Picture() const { return m_picture; }
    // The popup of the menu bar that is open, -1 none.
    int OpenPopup() const { return m_openPopup; }
    bool IsShownOnScreen() const;
    // The open dialog, which takes the window's keys and clicks; null none.
    CDebugDialog* OpenDialog() const { return m_dialog.get(); }
    // Where the open dialog lies in the window's picture.
    int DialogLeft() const;
    int DialogTop() const;

    void DrawTownHeader(DebugPaint& p, const CGameState& state, uint16_t merchant, uint16_t town,
                        uint16_t ship) const;
    void DrawShipPanel(DebugPaint& p, const CGameState& state, uint16_t ship) const;
    void DrawConvoyPanel(DebugPaint& p, const CGameState& state, uint16_t convoy) const;

    uint32_t timerId = 0;
    uint16_t currentTown = 0;
    uint16_t selectedShip = kNone;
    uint16_t selectedConvoy = kNone;
    uint16_t view = 0;
    uint16_t observedShip = 0;
    int32_t gridOffsetX = 0;
    int32_t gridOffsetY = 0;

private:
    // The town views.
    void PaintTownGoods(DebugPaint& p, const CGameState& state, const CTown& town) const;       // 0
    void PaintTownGoodsRaw(DebugPaint& p, const CGameState& state, const CTown& town) const;    // 8
    void PaintSurplus(DebugPaint& p, const CGameState& state, const CTown& town) const;         // 10
    void PaintThresholdBars(DebugPaint& p, const CGameState& state, const CTown& town) const;   // 13
    void PaintStockAndFlows(DebugPaint& p, const CGameState& state, const CTown& town) const;   // 14
    void PaintOverview(DebugPaint& p, const CGameState& state, const CTown& town) const;        // 7
    void PaintProduction(DebugPaint& p, const CGameState& state, const CTown& town, bool details) const; // 11, 12
    void PaintShortages(DebugPaint& p, const CGameState& state, const CTown& town) const;       // 22
    void PaintTreasury(DebugPaint& p, const CGameState& state, const CTown& town) const;        // 23
    // The whole world: 4, 5, 6, 9, 17, 25. View 6 moves a current town
    // beyond the count back to the first.
    void PaintWorldViews(DebugPaint& p, const CGameState& state);
    void PaintWorldPopulation(DebugPaint& p, const CGameState& state) const;
    void PaintWorldSurplus(DebugPaint& p, const CGameState& state) const;
    void PaintWorldGains(DebugPaint& p, const CGameState& state);
    // Ships, convoys, events and letters: 15, 18, 19, 21, 26.
    void PaintShipViews(DebugPaint& p, const CGameState& state) const;
    void PaintConvoys(DebugPaint& p, const CGameState& state) const;
    void PaintEvents(DebugPaint& p, const CGameState& state) const;
    void PaintLetters(DebugPaint& p, const CGameState& state) const;

    void PaintObservedShip(DebugPaint& p, const CGameState& state) const;
    void PaintPirates(DebugPaint& p, const CGameState& state) const;
    void PaintTradeTable(DebugPaint& p, const CGameState& state) const;
    // Buildings, building ground, the business check, councillors: 1, 16,
    // 24, 27, 28. View 27 asks the game to recount its offices.
    void PaintBuildingViews(DebugPaint& p, const CGameState& state);
    void PaintTownBuildings(DebugPaint& p, const CGameState& state, const CTown& town) const;
    void PaintConstruction(DebugPaint& p, const CGameState& state, const CTown& town) const;
    void PaintBuildingGround(DebugPaint& p, const CGameState& state, const CTown& town) const;
    void PaintBusinessCheck(DebugPaint& p, const CGameState& state);
    void PaintCouncillors(DebugPaint& p, const CGameState& state) const;
    // The local merchant's office and reputation: 2, 3, 20.
    void PaintOfficeViews(DebugPaint& p, const CGameState& state) const;
    void PaintOfficeBuildings(DebugPaint& p, const CGameState& state, const CKontor& office) const;
    void PaintOfficeGoods(DebugPaint& p, const CGameState& state, const CKontor& office, const CTown& town) const;
    void PaintReputation(DebugPaint& p, const CGameState& state, const CMerchant& merchant) const;
    // Hands a change to the running game (`CGameSession::RunDebugStep`).
    void RequestDebugStep(const cmd::DebugStep& step);

    void StepObservedShip(const CGameState& state, bool nextMerchant);
    // The window's dialogs.
    void OpenTimeFlowDialog();
    void OpenTownChoiceDialog(const CGameState& state);
    void OpenShipChoiceDialog(bool convoys, const CGameState& state);
    void OpenTraderInfoDialog(const CGameState& state);
    void OpenAutoTradeDialog(const CGameState& state);
    // Shows `dialog` until it ends; one that ended as it opened never shows.
    void RunDialog(std::unique_ptr<CDebugDialog> dialog, bool repaintAfter);
    // Hands on what the dialog queued, and closes it once it has ended.
    void AfterDialogInput();
    void ClickMenu(int x, int y, const CGameState& state);

    std::unique_ptr<CSideWindow> m_side;
    std::vector<WindowMessage> m_pending;
    int m_picture = 0;
    bool m_dirty = true;
    uint32_t m_lastTimer = 0;
    int m_openPopup = -1;
    std::unique_ptr<CDebugDialog> m_dialog;
    bool m_repaintAfterDialog = false;
    // Whether the game's clock ran at the window's last pass.
    bool m_timeRuns = false;
};

// Shared by the views: C formatting into a string.
std::string DebugFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The views' scale factors are single-precision constants whose products
// are taken in double: 300 units of a barrel good come to just below 1.5
// barrels and show 1, 3000 units of a load good just above 1.5 and show 2.
inline constexpr double kLoadFactor = double(0.0005f);
inline constexpr double kBarrelFactor = double(0.005f);
inline std::string DebugStr(std::string_view text) { return std::string(text); }
// The date lines at the top of a view.
std::string LongDateLine(const CGameState& state);
std::string ClockDateLine(const CGameState& state);
// The unit of a good as the views show it: 200 internal units a barrel
// ('F'), 2000 a load ('L').
int32_t DebugUnit(int good);
char DebugUnitLetter(int good);
// The fill level of a stock between a good's four thresholds, per mille of
// the band it lies in; none (false) where the band has no width.
bool FillLevel(int32_t stock, const int32_t thresholds[4], int64_t& level);
// The name of a town's production unit kind.
std::string WorkerKindName(int kind);
// The weighted margin of a trade-table cell as it counts towards the best
// cargo and the column's sum: none for a cargo smaller than a ship's trip
// (1000 units of a barrel good, 6000 of a load good, either way).
float CountedTradeMargin(int good, int32_t amount, float margin);
// The character of a building-ground cell in view 16.
char GridCellChar(uint8_t cell);
// The name of a letter type.
std::string LetterTypeName(uint8_t type);

} // namespace velmora
