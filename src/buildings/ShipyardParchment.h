#pragma once
// The shipyard's window. It shows one of six pages about the yard of the
// town the town view shows: 0 repair a ship or a convoy, 1 order a new
// ship, 2 the yard's building contracts, 3 the player's ships under repair,
// 4 upgrade a ship, 5 rename a ship. The shipyard's side menu opens it and
// picks its pages; every frame it reads the yard, the ships and the quote
// afresh and turns the player's clicks into commands.

#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/ScrollList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentChart.h"
#include "rules/Shipyard.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace velmora {

class CDialogParchment;
class CGameState;
class CShip;
class CShipyardMenu;
class CTown;

class CShipyardParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Werftparchment";
    static constexpr int kPages = 6;
    enum Page : int { kNoPage = -1, kRepairPage = 0, kOrderPage = 1, kContractPage = 2, kRepairListPage = 3,
                      kUpgradePage = 4, kRenamePage = 5 };
    // What the ship list of pages 0, 4 and 5 holds (the ship manager's
    // list modes): every idle ship, ships to repair, ships to upgrade.
    static constexpr int kIdleShips = 0;
    static constexpr int kShipsToRepair = 1;
    static constexpr int kShipsToUpgrade = 2;
    // The list pages: rows from here, at most this many shown.
    static constexpr int kRowsLeft = 50;
    static constexpr int kRowsRight = 370;
    static constexpr int kRowsTop = 112;
    static constexpr int kVisibleRows = 18;
    static constexpr uint32_t kRowColour = 0xFF000000;
    static constexpr uint32_t kHoverColour = 0xFF0020CC;
    static constexpr uint32_t kSelectedColour = 0xFF003C8C;
    static constexpr uint32_t kShortColour = 0xFF960000;
    // The ship picture changes over this many milliseconds.
    static constexpr uint32_t kFadeMs = 500;
    static constexpr int kPictureTop = 60;
    static constexpr int kHullLeft = 45;
    static constexpr int kHullTop = 74;
    static constexpr int kCaptionX = 310;
    static constexpr int kCaptionY = 65;
    // The carved border round the ship picture.
    static constexpr int kPictureBorder = 6;
    // The level steps stand this far above the materials table's headings.
    static constexpr int kStepsAboveTable = 6;
    // The ship classes' speed in knots and crew.
    static constexpr std::array<int, kShipClassCount> kClassKnots = {6, 6, 5, 5};
    static constexpr std::array<int, kShipClassCount> kClassCrew = {5, 8, 10, 12};

    // What page 1 shows beside its icons and in its table.
    struct ShipData {
        int32_t capacity = 0; // loads (shown x 10, in barrels)
        int32_t largeWeapons = 0, smallWeapons = 0;
        int32_t knots = 0, crew = 0;
        int32_t days = 0;
        int32_t wages = 0;
        int32_t total = 0;
        // The shown ship's hull in percent of its maximum (pages 0, 4, 5);
        // on page 4 the hull the upgrade will give.
        int32_t hullPercent = 0;
        // Page 0: what the repair costs, and the ships of a shown convoy.
        int32_t repairCost = 0;
        int32_t convoyShips = 0;
        std::array<int32_t, kShipyardMaterials> required{}, stock{}, toBuy{}, buyCost{};
    };

    CShipyardParchment();
    ~CShipyardParchment() override;

    std::string GetClassName() const override { return "CShipyardParchment"; }
    // Section "Werftparchment" of the script: its chart, the control
    // places, the previous and next buttons, the pictures' lists and the
    // name box. False, with a message naming the section, without
    // "ChartFile"; the window then stays closed.
    bool Load(std::string file, int section) override;
    bool Init(const std::string& file, int section) { return Load(file, section); }
    void HandleMouseEvent(Point3 point, int event) override;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void Open() override;
    void Close() override;
    // Enter in the focused name box of page 5 sends the name.
    int OnKeyDown(int key, int repeat, int flags) override;

    // Shows a page 0..5 (the side menu's page buttons); another value is
    // ignored.
    void SetPage(int page) override;
    // The buttons back to their templates, the lists emptied (the end of a
    // game).
    void ReleaseControls() override;

    // The side menu whose page buttons drive the window (it is its menu
    // too), and the dialog that asks the cancel question; the game screen
    // hands both over when it makes the window.
    void SetYardMenu(CShipyardMenu* menu);
    void SetDialog(CDialogParchment* dialog) { m_dialog = dialog; }

    // Page 1's input, every frame: the class buttons, the quote and
    // "Ejecutar". Page 2's: the rows, the cancel question and its answer.
    void OnOrderShip();
    void OnCancelContract();

    // The picture of pages 0, 1, 4 and 5: the carved frame, the hull of a
    // class or a ship fading from `from` to `to` (-1: none) by the game
    // clock, and its caption.
    void DrawShipPicture(int from, int to, bool byShip);
    // Orders list[first..end) by the ship's repair days in its town,
    // ascending or descending.
    static void SortByRepairDays(const CGameState& state, int first, int end, std::vector<uint16_t>& list,
                                 bool descending);

    // The next class a press of "previous" or "next" shows in this town.
    static int PreviousClass(const CTown& town, int shipClass);
    static int NextClass(const CTown& town, int shipClass);
    // The town's contract chain: every merchant's ships on the slipways,
    // in building order.
    static std::vector<uint16_t> ContractChain(const CGameState& state, const CTown& town);
    // The days a contract of the class ordered now is promised for: the
    // first day the yard works on it and the day it is launched, both from
    // the yard's own reckoning of its order list (GetNewShipLaunchTick).
    struct ContractDays {
        uint32_t start = 0, launch = 0;
    };
    static ContractDays NewContractDays(const CGameState& state, const CTown& town, int shipClass, int32_t buildDays);

    // A ship's name as its record holds it.
    static std::string ShipName(const CShip& ship);

    // What the window shows, for the side menu and the tests.
    int GetOrderClass() const { return m_orderClass; }
    bool CanAct() const { return m_canAct; }
    bool IsOrderPlaced() const { return m_orderPlaced; }
    bool IsQuestionPending() const { return m_questionPending; }
    uint32_t GetYardFreeTick() const { return m_contract.start; }
    uint32_t GetLaunchTick() const { return m_contract.launch; }
    const ShipData& GetShipData() const { return m_data; }
    const CShipyardQuote& GetQuote() const { return m_quote; }
    const std::vector<uint16_t>& GetRows() const { return m_rows; }
    const std::vector<uint16_t>& GetShipList() const { return m_shipList; }
    int GetCurrentShip() const { return m_currentShip; }
    int GetSelectedShip() const { return m_selectedShip; }
    int GetHoverRow() const { return m_hoverRow; }
    int GetFirstRow() const { return m_firstRow; }
    int GetPreviousSelection() const { return m_previousSelection; }
    uint32_t GetFadeStart() const { return m_fadeStart; }
    // The alpha of the new picture `ms` after a change: 255 at 500 ms.
    static int FadeInAlpha(uint32_t ms);
    // The date texts of the accepted contract.
    std::string StartDateText() const;
    std::string EndDateText() const;
    // A row's texts on the list pages: its date (page 2 the contract's
    // finishing day, page 3 the repair's), the owner (page 2) or the ship's
    // name (page 3), and the class or "Convoy".
    struct ContractRow {
        std::string day, month, year, owner, shipClass;
        bool own = false;
    };
    ContractRow DescribeContract(uint16_t ship) const;
    // Whether the materials table row is short, and the total's colour.
    bool IsMaterialShort(int material) const;
    uint32_t TotalColour() const;
    // Page 0: whether a convoy is shown, and the cost line's colour.
    bool IsConvoyShown() const { return m_isConvoy; }
    uint32_t RepairCostColour() const;
    // Page 3: a row's end date, its ship's name and "Convoy" or its class.
    ContractRow DescribeRepair(uint16_t ship) const;
    // Page 4: the target level 0..2, and whether it has a ship to show.
    int GetUpgradeLevel() const { return m_upgradeLevel; }
    bool AreUpgradeShipsShown() const { return m_upgradeShipsShown; }

    CKestrelButton& GetPreviousButton() { return m_previous; }
    CKestrelButton& GetNextButton() { return m_next; }
    CKestrelButton& GetActionButton() { return m_action; }
    CKestrelButton& GetMinusButton() { return m_minus; }
    CKestrelButton& GetPlusButton() { return m_plus; }
    CScrollList& GetScrollList() { return m_list; }
    CKestrelEditBox& GetNameBox() { return m_nameBox; }
    // The inside of the ship picture's carved border, on the screen: the
    // ship's name stays within it.
    RdxRect PictureFrame() const;
    CParchmentChart& GetChart() { return m_chart; }

private:
    const CTown* Town() const;
    // The rows band's height and the row height (font 1).
    int RowHeight() const;
    int BandHeight() const;
    // Pages 0, 4 and 5: the ship list again, the shown ship kept in it.
    void RefreshShipList();
    void StepShip(bool forward);
    void AdvanceFade();
    void FillShipData();
    // A row of page 2 or 3 under a window point; -1 outside.
    int RowAt(int y) const;
    void RepaintRow(int row) const;
    void ShowCancelQuestion();
    void ShowPageControls();

    void DrawOrderPage(Point3 at);
    void DrawContractAccepted(Point3 at);
    void DrawContractList(Point3 at);
    // Pages 0 and 4 without a ship: their heading line and the harbour's
    // "no ships" below it.
    void DrawEmptyPage(Point3 at, const std::string& heading);
    void DrawIcons(Point3 at, int y);
    // An icon with its figure centred under it; its width.
    int DrawIconFigure(int picture, int x, int y, int value, bool withFigure = true);
    // Icons with their figures from x to the right, 20 pixels apart; the x
    // where the next would go.
    struct IconFigure {
        int picture;
        int32_t value;
        bool withFigure = true;
    };
    int DrawIconRun(int x, int y, std::initializer_list<IconFigure> icons);
    // The money and time icons from the right edge.
    void DrawCostIcons(Point3 at, int y, int32_t cost, int32_t days);
    // The materials table of pages 1 and 4 with the given rows and the
    // total below it.
    void DrawMaterials(Point3 at, std::initializer_list<int> materials);
    // Pages 2 and 3: the caption, and the text of an empty list or the
    // headings and the rows (the date, a name and a kind per row).
    void DrawListPage(Point3 at, const std::string& caption, const std::string& empty, const std::string& nameHeading,
                      ContractRow (CShipyardParchment::*describe)(uint16_t) const);
    static void SplitDate(uint32_t tick, ContractRow& row);

    // The list pages' rows: a new set replaces the shown one (the scroll
    // bar, the list's count, a chosen row that left), the action button
    // and the interior's veil follow it, and the list follows its bar.
    void TakeRows(std::vector<uint16_t> rows);
    static void SetInteriorVeil(int top);

    // Pages 1 and 4: the quote's stock, purchases and their prices into
    // the table's figures; the price of the purchases.
    int32_t CopyQuoteMaterials(ShipData& d) const;
    // Pages 0 and 4: the shown ship's figures.
    void FillRepairData();
    void FillUpgradeData(int steps);
    // Page 5: the name box's text as the shown ship's name; the shown
    // ship's name into the box.
    void SendName();
    void ShowShipName();
    void DrawRepairPage(Point3 at);
    void DrawRepairList(Point3 at);
    void DrawUpgradePage(Point3 at);
    void DrawRenamePage(Point3 at);

    // The input of pages 0, 3, 4 and 5, every frame.
    void OnRepair();
    void OnStopRepairs();
    void OnUpgrade();
    void OnRename();

    // The script's settings.
    struct Settings {
        std::string chartFile;
        std::array<int, 3> minusPos{}, plusPos{}, actionPos{};
        int goodsIcon = 0, moneyIcon = 0, shipPictures = 0, knotsIcon = 0, crewIcon = 0;
        int smallWeaponsIcon = 0, largeWeaponsIcon = 0, timeIcon = 0, hullIcon = 0, convoyIcon = 0;
        int captainIcon = 0;
        std::string file;
    };
    Settings m_settings;
    bool m_loaded = false;

    CKestrelButton m_previous, m_next, m_minus, m_plus, m_action;
    CKestrelEditBox m_nameBox;
    CListValue m_nameValue;
    CScrollList m_list;
    CParchmentChart m_chart;
    CFormattedText m_text;

    CShipyardMenu* m_yardMenu = nullptr;
    CDialogParchment* m_dialog = nullptr;
    int m_orderClass = 0;
    int m_currentShip = -1;
    int m_upgradeLevel = 0;
    std::vector<uint16_t> m_shipList;
    std::vector<uint16_t> m_rows;
    int m_firstRow = -1;
    int m_hoverRow = -1;
    int m_selectedShip = -1;
    uint16_t m_lastYardValue = 0;
    ContractDays m_contract;
    bool m_canAct = false;
    bool m_orderPlaced = false;
    bool m_questionPending = false;
    bool m_nameSent = false;
    bool m_isConvoy = false;
    bool m_upgradeShipsShown = false;
    // The Enter that sent a name is held: it sends no more until let go.
    bool m_enterTaken = false;
    // The ship whose upgrade was just ordered: it leaves page 4's list at
    // once, not when the command has gone round.
    int m_upgradeOrdered = -1;
    uint32_t m_fadeStart = 0;
    int m_previousSelection = -1;
    int32_t m_lastTotal = -1;
    CShipyardQuote m_quote;
    ShipData m_data;
};

} // namespace velmora
