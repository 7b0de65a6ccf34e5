#pragma once
// The ship side menu: the window through which the player looks at and
// commands ships and convoys. Every window that selects ships hands it a
// ShipSelection; every window that acts on the selected ships reads them back
// with GetSelectedShips. It shows a fleet list for several ships, one own
// ship (goods, crew, deck), one own convoy (goods and its members), or a
// summary of a rival's ship or convoy, whose figures are shown only roughly.
// The menu never changes the game: its orders are queued as commands.

#include "2DLib/KestrelButton.h"
#include "common/Cp1252.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextButton.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/CreateKonvoiParchment.h"
#include "parchments/ParchmentChart.h"
#include "parchments/MenuBase.h"
#include "parchments/ShipCondition.h"
#include "townview/ShipSelection.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

class CGameState;
class CPackedTexture;
class CShip;
class CShipActor;
class CShipManager;

// The figures a header is drawn from.
struct ShipSummary {
    std::string name;
    int32_t strength = 0;
    int32_t crew = 0;
    int32_t capacity = 0;
    int32_t load = 0;
    int32_t space = 0; // crew and weapons, rounded up to whole barrels
    uint16_t ship = 0xFFFF;
    uint8_t hasCaptain = 0;
};

// A rival's ship is never shown exactly: its figures are shifted by an amount
// that depends only on the ship's index, so they stay steady from frame to
// frame. The local merchant's own ships show their true values.
inline constexpr int kShownLoadRange = 70;
inline constexpr int kShownConditionRange = 20;
inline constexpr int kShownCrewRange = 40;
inline constexpr int kShownWeaponsRange = 20;
// v less the shift of index `index` within `range`.
int32_t ShiftedValue(int32_t v, uint32_t index, int range);
int ShipShownCondition(const CShip& ship, uint16_t index, uint32_t localMerchant);
int ShipShownCrew(const CShip& ship, uint16_t index, uint32_t localMerchant);
int ShipShownWeapons(const CShip& ship, uint16_t index, uint32_t localMerchant);
int ShipShownLoad(const CShip& ship, uint16_t index, uint32_t localMerchant);

// The status icons of a header line.
enum class StatusIcon : uint8_t { None, Anchor, Repair, Upgrade, Blocked, Guild, Offered, Sailing, Sunken };
// Days until `arrivalTick`, counted from the start of the current day.
int TravelDays(int32_t arrivalTick, uint32_t tick);
// "%u día" / "%u días".
std::string DaysText(int days);
// The status of a ship: where it lies or sails, and how long it takes.
// Line 2 is emptied first; above the last state line 1 stays as it was.
StatusIcon GetStatusText(const CGameState& state, uint16_t ship, std::string& line1, std::string& line2);

// How many cannon balls a weapons strength earns: full ones, small ones,
// a half small one, and the width they count in full-ball widths.
struct RatingIcons {
    int full = 0;
    int small = 0;
    bool half = false;
    int counted = 0;
};
RatingIcons RatingIconsOf(int32_t value);
// Coins of the money pile for a cargo value.
int MoneyPileCoins(int32_t amount);
// The load gauge of height `height`: the crew and weapons part at the bottom,
// the goods above it; together never more than the gauge.
struct GaugeParts {
    int crew = 0;
    int goods = 0;
    bool overloaded = false; // load and space exceed the capacity
};
GaugeParts LoadGauge(int32_t load, int32_t space, int32_t capacity, int height);

// The goods of several ships together, with their average prices per
// trading unit.
struct GoodsTotals {
    std::array<int32_t, 24> amount{};
    std::array<int32_t, 24> price{};
    int32_t bales = 0;
    int32_t travellers = 0;
    int32_t load = 0;
    int rows = 0;
    void Add(const CShip& ship);
};

class CSideMenu_Ship : public CMenuBase, public IConvoyChooser {
public:
    enum Page : int { kFleetPage = 0, kOwnShipPage = 1, kOwnConvoyPage = 2, kOtherShipPage = 3, kOtherConvoyPage = 4 };
    enum Tab : int { kGoodsTab = 0, kCrewTab = 1, kDeckTab = 2, kShipsTab = 3, kTradeTab = 4, kRouteTab = 5, kSummaryTab = 6 };
    enum PageButton : int {
        kGoodsBtn = 0,
        kCrewBtn,
        kDeckBtn,
        kFormConvoyBtn,
        kLeaveConvoyBtn,
        kRouteBtn,
        kShowConvoyBtn,
        kPageButtonCount
    };
    // The trade radios: town and office, town and ship (or convoy), ship
    // (or convoy) and office, weapons.
    enum TradeRadio : int { kTownOfficeRadio = 0, kTownShipRadio, kShipOfficeRadio, kWeaponsRadio, kTradeRadioCount };
    // The crew tab's buttons.
    enum CrewButton : int { kCaptainBtn = 0, kMinusBtn, kPlusBtn, kDismissBtn, kPirateBtn, kCrewButtonCount };
    // The two questions about a convoy, kept in the low half of the
    // question's data word.
    static constexpr uint16_t kDissolveQuestion = 0;
    static constexpr uint16_t kLeaveQuestion = 1;
    // A public convoy sets out this many days after it is formed.
    static constexpr int32_t kPublicConvoyDays = 5;
    // The speed cells of the deck tab, and the reload count a full reload
    // starts from.
    static constexpr int kSpeedCells = 5;
    static constexpr uint8_t kNoCell = 0xFF;
    static constexpr int kFullReload = 150;
    static constexpr int kReloadDrop = 12;
    // Answers of CanSelectShip.
    static constexpr uint8_t kSelectable = 0;
    static constexpr uint8_t kLockedByBattle = 2;
    static constexpr uint8_t kOtherConvoy = 8;
    // The greyed route tab's tooltip on a ship without a captain.
    static constexpr std::string_view kRouteNeedsCaptain =
        "Rutas automáticas: el barco necesita un capitán (contrátelo en la taberna)"_cp;

    static constexpr const char* kSectionFormat = "SideMenuShip%u";

    CSideMenu_Ship();
    explicit CSideMenu_Ship(const char* className);
    ~CSideMenu_Ship() override;

    std::string GetClassName() const override { return "CSideMenu_Ship"; }
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int event) override;
    using CMenuBase::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void RenderToCache() override;
    void SlideOut() override;
    void SlideIn() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;
    bool IsShipMenu() const override { return true; }
    // Shows a selection; an empty one closes the menu.
    virtual void ShowSelection(ShipSelection selection);

    void Reset();
    void InitButtonTexts();
    // What the menu asks of the screens above it, installed by the game
    // screen where it makes the menu: the group store keeps the player's
    // selection as a ship group when the menu slides out; the sail check is
    // the sea chart's check whether the selected ships may leave `town`
    // (the chart shows its own refusals), asked before a route sets out.
    void SetGroupStore(std::function<void(int group)> store) { m_storeGroup = std::move(store); }
    void SetSailCheck(std::function<bool(uint32_t town)> check) { m_sailCheck = std::move(check); }
    // The fleet list's, the goods' and the route's charts.
    const CParchmentChart& GetListChart() const { return m_listChart; }
    const CParchmentChart& GetGoodsChart() const { return m_goodsChart; }
    const CParchmentChart& GetRouteChart() const { return m_routeChart; }
    // The selected ships (of a convoy only its current member unless `all`).
    std::span<const uint16_t> GetSelectedShips(uint8_t* flags, bool all) const;
    uint8_t CanSelectShip(uint16_t ship) const;
    void OnShipRemoved(uint16_t ship, int reason);
    void OnConvoyRemoved(uint16_t convoy);
    // Ships left the chart: a shown convoy or list reads its ships again.
    void RefreshSelection();
    void ShowDeckTab();
    // Opens the trade window for the selected ship or convoy in its town;
    // on the own-ship and own-convoy pages the trade radios then choose the
    // window's partners.
    void OpenTrade();
    // Forms a convoy of the selection: led by the shown ship, or on the
    // fleet list by its strongest ship able to lead, which the others join.
    // A public convoy sets out for `town` after five days.
    void CreateConvoy(bool isPublic, uint8_t town) override;
    // The selected ships (a convoy's current member) ask to join a convoy.
    void RequestJoinConvoy(uint16_t convoy) override;
    std::span<const uint16_t> GetChooserShips() const override { return GetSelectedShips(nullptr, false); }
    // Whether the local player sees the ship: his own, in a convoy with one
    // of his, fighting in his battle, lying where he is or sighted by one of
    // his ships at sea.
    bool IsShipInSight(uint16_t ship) const;
    // The answer to the convoy question (`data`: the convoy or ship in the
    // high half, the question in the low).
    static void OnConvoyQuestionAnswered(int result, uint32_t data);
    // The route toggle: a running route is stopped; otherwise the route ship
    // (the shown ship, or its convoy's lead) sets out on its route when the
    // chart lets the ship leave its town and it has a captain or a convoy.
    void ToggleRoute();
    // A ship's route was started, stopped or reordered: the route rows are
    // drawn again when the menu shows that ship or a ship of its route.
    void OnRouteChanged(uint16_t ship);
    void InvalidateListRows();

    // --- the route tab's stops (SideMenuShipRoute.cpp) ---
    static constexpr int kRouteRows = 20;
    static constexpr int kRouteVisibleRows = 6;
    // Row modes: the town is passed by, docked at, or repairs.
    enum RouteMode : uint8_t { kRouteSkip = 0, kRouteDock = 1, kRouteRepair = 2 };
    // The town chosen for the editing row: a stop changed, added or
    // deleted, or the first stop of a new route.
    void ApplyRouteTown();
    // The dragged handle let go: its stop moves in the ring.
    void DropRouteStop();
    int GetRouteCount() const { return m_routeCount; }
    int GetRouteFirstRow() const { return m_routeFirstRow; }
    uint8_t GetRouteMode(int row) const { return m_routeModes[static_cast<size_t>(row)]; }
    CScrollButton& GetRouteHandle(int row) { return m_routeHandles[static_cast<size_t>(row)]; }
    CKestrelButton& GetRouteGoodsButton(int row) { return m_routeGoods[static_cast<size_t>(row)]; }
    CKestrelButton& GetRouteModeButton(int row) { return m_routeModeButtons[static_cast<size_t>(row)]; }
    CKestrelButton& GetRouteFileButton() { return m_routeFileButton; }
    CChoiceParchment& GetRouteChoice() { return m_routeChoice; }
    CScrollList& GetRouteScroll() { return m_routeScroll; }
    bool IsRouteRunningShown() const { return m_routeRunningShown; }
    // The stop of a row, counted from the route's first stop; kNoIndex past
    // the ring's end.
    uint16_t RouteStopOfRow(int row) const;

    // Attaches the controls to the top screen (or takes them off) and sets
    // the page buttons for the page.
    void AttachControls(bool attach);
    void ShowTabControls(bool hide);
    // Reads the current convoy's members again; false when it is gone.
    bool RefreshConvoyMembers(bool force);
    // Drops ships that left the player's fleet; true when the selection changed.
    bool PruneList();

    // --- drawing helpers other windows use ---
    int DrawStatusMarks(int x, int y, int z, uint16_t ship);
    int DrawRatingIcons(int& x, int y, int32_t value, bool widthOnly, bool keepLeft);
    void DrawMoneyPile(int x, int y, int z, int32_t amount);
    int DrawDeck(int x, int y, const CShip& ship);
    // The crew (0) and health (1) pictures of the box over a fighting ship
    // in the town view, drawn at (x, y) unless only measured; answers their
    // width and height (0 x 0 for a picture not loaded).
    std::pair<int, int> DrawBattleBoxPicture(int which, int x, int y, bool measureOnly) const;

    // --- read by the other windows and by tests ---
    int GetPage() const { return m_page; }
    int GetTab() const { return m_tab; }
    int GetSelectionCount() const { return m_selection.Count(); }
    uint8_t GetSelectionFlags() const { return m_selection.flags; }
    uint16_t GetCurrentConvoy() const { return m_convoy; }
    int GetShownShip() const { return m_shownShip; }
    int GetLocalCapacity() const { return m_localCapacity; }
    const GoodsTotals& GetGoods() const { return m_goods; }
    int GetGoodsRowCount() const { return m_goodsRows; }
    const ShipSummary& GetSummary() const { return m_summary; }
    CKestrelButton& GetPageButton(int which) { return m_pageButtons[static_cast<size_t>(which)]; }
    CKestrelButton& GetRouteToggle() { return m_routeToggle; }
    bool ControlsAttached() const { return m_controlsAdded != 0; }
    int GetStatusIconCount() const;
    CKestrelButton& GetCrewButton(int which) { return m_crewButtons[static_cast<size_t>(which)]; }
    CNumericEditBox& GetSailorsBox() { return m_sailorsBox; }
    CKestrelButton& GetTradeRadio(int which) { return m_tradeRadios[static_cast<size_t>(which)]; }
    CKestrelButton& GetFireButton() { return m_fireButton; }
    int GetTradeMode() const { return m_tradeMode; }
    bool AreDetailsVisible() const { return m_detailsVisible; }
    const std::string& GetDepartureText() const { return m_departureText; }
    uint8_t GetHoveredCell() const { return m_hoveredCell; }
    uint8_t GetOrderedCell() const { return m_orderedCell; }
    uint8_t GetCurrentCell() const { return m_currentCell; }
    uint8_t GetReloadOffset(int side) const { return m_reloadOffsets[side & 1]; }
    // A click on a row of the fleet or member list: the ship alone, or with
    // Ctrl the list without it.
    void OnListClick(int row);
    // Orders the shown ship's actor to the sails of a speed cell (0 to 4).
    void OrderSpeedCell(uint8_t cell);
    // A sail order of the battle keys went out: the speed strip shows the
    // level ordered until the ship has set it.
    void ShowOrderedSails(uint8_t level);
    // The strip of the five speed cells, relative to the screen.
    Rect GetSpeedStripRect() const;

private:
    // The menu's pictures, in the order of their settings keys.
    enum Picture : int {
        kKnotenPic, kKugelBigPic, kKugelSmallPic, kCrewSmallPic, kSunkenPic, kSailingPic, kAnchorPic, kWeaponsPic,
        kMegaFassPic, kMegaFassWhitePic, kFassPic, kLastPic, kWarenwertPic, kKaptainPic, kRepairPic, kMoralHeuerPic,
        kBonusPic, kWaffenPic, kLagerPic, kDeckPic, kShipPic, kConvoyShipPic = kShipPic + 4,
        kBackShipPic = kConvoyShipPic + 4, kMaskePic = kBackShipPic + 4, kPiratPic, kAutoTradePic, kPictureCount
    };
    CPackedTexture* Pic(int which) const;
    // Where the menu is drawn: its position moved by the screen's origin.
    Point3 DrawPos() const;
    int PicWidth(int which, int frame = 0) const;
    int PicHeight(int which, int frame = 0) const;
    void DrawPic(int which, int frame, int x, int y, uint32_t colour = 0xFFFFFFFF) const;
    // Takes a selection as the menu's own.
    void TakeSelection(ShipSelection selection);
    void TurnSlideRound();
    void ChoosePage();
    void EnablePageButtons();
    const CShip* FirstShip() const;
    uint16_t FirstIndex() const;
    uint16_t CurrentMember() const;
    bool IsLocal(const CShip& ship) const;
    void SortByName(std::vector<uint16_t>& ships) const;
    // Per-frame refresh of the shown page.
    void RefreshShipGoods();
    void RefreshConvoyGoods(uint32_t owner);
    void RefreshConvoyTotals(uint32_t owner);
    void TrackTravelDays();
    void TrackCondition();
    void TrackHoveredRow();
    void UpdateSway();
    void UpdatePageButtons();
    void UpdateCrewTab();
    void UpdateDeckTab();
    // The ship's actor in the local player's battle, null outside one.
    const CShipActor* FindDeckActor() const;
    void RefreshSpeedStrip();
    void HandleDeckMouse(Point3 point, int event);
    void PlaceTabControls();
    void LeaveOrDissolveConvoy();
    void EnterTradeTab();
    void LeaveTradeMode();
    void ReopenTrade(int radio);
    void UpdateRouteTab();
    void RefreshRouteRows();
    // The route tab's own controls.
    void LoadRouteTab(const std::string& file, const std::string& section);
    void ResetRouteTab();
    void AttachRouteControls(bool attach);
    void ShowRouteControls(bool shown);
    void PlaceRouteRows();
    void EnableRouteControls(bool on);
    // Every frame, on any tab: the answers of the lists and the editor,
    // the drags and clicks of the handles.
    void UpdateRouteAnswers();
    void OpenRouteTownList(int row);
    void OpenRouteFileList();
    // The stops of the route ship's ring from its first stop, at most 20.
    std::vector<uint16_t> RouteRows() const;
    int RouteRowY(int row) const;
    int RouteRowStep() const;
    void UpdateTradeTab();
    void UpdateDetailsVisibility();
    void UpdateDepartureText();
    void InvalidateHeader();
    void InvalidateMenu();
    // Drawing of the pages.
    void FillSummary(ShipSummary& s, uint16_t ship) const;
    void FillConvoySummary();
    void DrawOwnHeader(const ShipSummary& s);
    void DrawOtherHeader(const ShipSummary& s);
    int DrawInfoLine(int x, int y, const ShipSummary& s, bool separator);
    void DrawListRows();
    void DrawGoodsRows();
    void DrawCrewTab();
    void DrawDeckTab();
    void DrawSummaryPicture(uint16_t ship);
    void DrawRouteTab();

    ShipSelection m_selection;
    int m_page = kFleetPage;
    int m_tab = kGoodsTab;
    int m_shownShip = -1;
    uint16_t m_convoy = 0xFFFF;
    int m_member = 0;
    int m_localCapacity = 0;
    uintptr_t m_serial = 0;
    Point3 m_drawOrigin{};
    uint8_t m_controlsAdded = 0;
    bool m_detailsVisible = true;
    std::string m_departureText;
    // The tab shown when trade mode began, -1 out of trade mode.
    int m_tradeMode = -1;
    // The captain's years and skills as last drawn.
    int m_captainYears = -1;
    std::array<uint8_t, 3> m_captainSkills{};
    bool m_hadCaptain = false;
    // The deck: the actor's slot in the battle as last seen, the cells of
    // the speed strip and the two reload offsets of the guns.
    uint16_t m_deckActor = 0xFFFF;
    uint8_t m_hoveredCell = kNoCell, m_orderedCell = kNoCell, m_currentCell = kNoCell;
    std::array<uint8_t, 2> m_reloadOffsets{};

    std::array<CKestrelButton, kCrewButtonCount> m_crewButtons;
    CNumericEditBox m_sailorsBox;
    std::array<CKestrelButton, kTradeRadioCount> m_tradeRadios;
    std::array<CListValue, kTradeRadioCount> m_tradeRadioValues;

    std::array<CKestrelButton, kPageButtonCount> m_pageButtons;
    CKestrelButton m_fireButton;
    // Starts or stops the automatic route; shown on the route tab.
    CKestrelButton m_routeToggle;
    CParchmentChart m_listChart, m_goodsChart, m_routeChart;
    CScrollList m_listScroll, m_goodsScroll;
    CScreen* m_screen = nullptr;
    std::function<void(int)> m_storeGroup;
    std::function<bool(uint32_t)> m_sailCheck;

    // Settings.
    std::vector<CPackedTexture*> m_pictures;
    Point3 m_deckPos{}, m_knotenPos{}, m_heuerPos{}, m_moralPos{}, m_dismissPos{};
    int m_deckTopLine = 0, m_deckBottomLine = 0;
    int m_textX = 0;
    int m_headFont = 0;
    uint32_t m_crewColour = 0, m_goodsColour = 0;
    int m_symbolSpacing = 0;

    // What was drawn last, so that only changes are drawn again.
    GoodsTotals m_goods;
    int m_goodsRows = -1;
    int32_t m_crewTotal = 0, m_strengthTotal = 0, m_spaceTotal = 0, m_loadTotal = 0;
    int m_condition = 0;
    int m_repairDays = 0;
    int m_travelDays = 0;
    int m_hoveredRow = -1;
    int m_pressedRow = -1;
    ShipSummary m_summary;
    int m_swayX = 0, m_swayY = 0;
    uint32_t m_nextSway = 0;

    // The route tab: the rows shown, the first visible row, the route start
    // seen last, each row's mode; the row whose town is being chosen and the
    // answer of the town list; the dragged row; whether the editor was
    // opened from here; the answer and name of the route-file list.
    int m_routeCount = 0;
    int m_routeFirstRow = 0;
    uint16_t m_routeStart = 0xFFFF;
    std::array<uint8_t, kRouteRows> m_routeModes{};
    int m_routeEditRow = -1;
    int32_t m_routeTownAnswer = 0;
    uint8_t m_routeTown = 0xFF;
    uint8_t m_routeDragging = 0;
    int m_routeDragRow = -1;
    uint8_t m_routeEditorOpen = 0;
    int32_t m_routeFileAnswer = 0;
    std::string m_routeFileName;
    bool m_routeRunningShown = false;
    bool m_routeControlsAdded = false;
    std::array<CScrollButton, kRouteRows> m_routeHandles;
    std::array<CKestrelButton, kRouteRows> m_routeGoods;
    std::array<CKestrelButton, kRouteRows> m_routeModeButtons;
    CKestrelButton m_routeFileButton;
    CScrollList m_routeScroll;
    CChoiceParchment m_routeChoice;
};

} // namespace velmora
