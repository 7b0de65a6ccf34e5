#pragma once
// The statistics window beside the statistics side menu: one of nineteen
// pages of charts and tables about the towns, the goods, the player's
// company and the rival merchants. Charts compare up to four towns, goods
// or merchants, one coloured line each, over the days, weeks, months or
// years of the statistics history; the tables list the towns' population,
// the player's balance of a period and the supply of a town with an office.
// The window only reads the game: the history's new samples are noticed by
// the sample counts it last built from, never by clearing flags of the game.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/ScrollList.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/DialogBG.h"
#include "world/Statistics.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameState;

// One page's button label and title; the side menu shows the labels.
struct StatisticsPageName {
    std::string_view label;
    std::string_view title;
};
inline constexpr int kStatisticsPageNames = 28;
const std::array<StatisticsPageName, kStatisticsPageNames>& StatisticsPageNames();

// A calendar day as the balance's range names it (month 0 = January).
struct StatisticsDate {
    int day = 1;
    int month = 0;
    int year = 0;
    bool operator==(const StatisticsDate&) const = default;
};

class CStatisticsParchment : public CDialogBG {
public:
    static constexpr int kPageCount = 19;
    static constexpr int kSlots = 4;
    static constexpr int kMaxPoints = 128;
    static constexpr int kMaxInfoLines = 7;
    static constexpr int kTilesAcross = 17;
    static constexpr int kTilesDown = 14;
    static constexpr int kPopulationRows = 22;
    static constexpr int kSupplyRows = 20;
    static constexpr int kBalanceRows = 21;
    static constexpr uint8_t kEmptySlot = 0xFF;
    static constexpr int kCaptionFont = 3;
    static constexpr int kDepth = 100;
    // The pages the menu opens on and the tables.
    static constexpr int kBalancePage = 11;
    static constexpr int kPopulationPage = 6;
    static constexpr int kSupplyPage = 15;
    // Value-axis kinds of the chart pages; tables have none.
    enum AxisKind : int { kTable = -1, kLoads = 0, kPeople = 1, kGold = 2, kShips = 3, kPlain = 4, kShifted = 5,
                          kRatio = 6 };
    // Periods: daily, weekly, monthly and yearly records.
    enum Period : int { kDays = 0, kWeeks = 1, kMonths = 2, kYears = 3 };
    // What an info line's value stands before.
    enum Symbol : uint8_t { kNoSymbol = 0, kMoney = 1, kBarrel = 2, kLoad = 3, kPercent = 4, kSymbolColumn = 5 };
    // Colours of the window.
    static constexpr uint32_t kBandColour = 0x64FFE6CA;
    static constexpr uint32_t kGridColour = 0x1F000000;
    static constexpr uint32_t kZeroLineColour = 0xFFFFFFFF;
    static constexpr uint32_t kShortageColour = 0xFFFF0000;
    static constexpr uint32_t kButtonText = 0xFF000000;
    static constexpr uint32_t kButtonHighlight = 0xFF0020CC;

    struct Series {
        uint32_t colour = 0;
        int32_t id = 0;
        std::array<float, kMaxPoints> points{};
    };
    struct InfoLine {
        std::string label;
        uint8_t symbol = kNoSymbol;
        std::string value;
    };
    // One row of the population table.
    struct PopulationRow {
        int town = 0;
        std::string text;
    };
    // A row of the balance table: its label and its value text (none for
    // the headers but the last).
    struct BalanceRow {
        std::string label;
        std::string value;
    };

    CStatisticsParchment();
    ~CStatisticsParchment() override;

    std::string GetClassName() const override { return "CDialogBG"; }
    // Section "Parchment<section>" of the file; the selection list takes
    // the next section. Always true.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    // Lays the window out beside the side menu and shows the balance.
    void Open() override;
    void ExcludeFromClip() override;

    void SelectPage(int page);
    void PreparePage();
    // Fills the selection list for comparison slot `slot` and opens it;
    // false on pages without a list.
    bool OpenChoice(int slot);
    // The end of a game: page data and every control go.
    void Release();
    // What a close of the window tells its side menu.
    void SetOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    // The left edge of the side menus; the window centres itself left of it.
    void SetMenuLeft(int x) { m_menuLeft = x; }
    // The supply page's map button: shows the town on the sea chart, or
    // the town itself when the chart shows.
    void SetMapAction(std::function<void(int town)> action) { m_mapAction = std::move(action); }

    // --- the pure parts, open to tests ---
    static AxisKind KindOf(int page);
    // The range of a balance period seen on a date: "4 semanas" from 30
    // days back to yesterday, the others whole months before this one. A
    // game younger than the period has only `taken` samples of it (days or
    // months): the range then starts at the first of them.
    static void BalanceRange(int period, StatisticsDate today, StatisticsDate& start, StatisticsDate& end,
                             int taken = -1);
    // The value step of the value axis: unit x 1, 2, 5, 10, 20, 50 ..., the
    // first taller than `minPixels` at `scale` pixels per value.
    static double ValueStep(double unit, double scale, double minPixels);

    // --- read by the menu and by tests ---
    bool IsShown() const { return m_shown; }
    int GetPage() const { return m_page; }
    int GetPeriod() const { return m_period; }
    int GetBalancePeriod() const { return m_balancePeriod; }
    const std::string& GetTitle() const { return m_title; }
    const std::vector<Series>& GetSeries() const { return m_series; }
    int GetPointCount() const { return m_points; }
    int GetFirstPoint() const { return m_firstPoint; }
    float GetStep() const { return m_step; }
    float GetScale() const { return m_scale; }
    const std::vector<InfoLine>& GetInfoLines() const { return m_info; }
    const std::vector<PopulationRow>& GetPopulationRows() const { return m_population; }
    int64_t GetPopulationTotal() const { return m_populationTotal; }
    const std::vector<BalanceRow>& GetBalanceRows() const { return m_balance; }
    const std::string& GetBalanceStart() const { return m_balanceStart; }
    const std::string& GetBalanceEnd() const { return m_balanceEnd; }
    std::array<uint8_t, kSlots>& GoodSlots() { return m_goodSlots; }
    std::array<uint8_t, kSlots>& TownSlots() { return m_townSlots; }
    std::array<uint8_t, kSlots>& MerchantSlots() { return m_merchantSlots; }
    uint8_t& ChosenGood() { return m_chosenGood; }
    uint8_t& ChosenTown() { return m_chosenTown; }
    int GetSupplyTown() const { return m_supplyTown; }
    int GetOfficeTowns() const { return m_officeTowns; }
    uint32_t GetColour(int slot) const { return m_colours[static_cast<size_t>(slot)]; }
    int GetBigFont() const { return m_fontBig; }
    int GetSmallFont() const { return m_fontSmall; }
    // The chart's rectangle on the screen.
    Rect GetChartRect() const;
    int GetValueLabelX() const { return m_valueLabelX; }
    // How many times a page was built since the window loaded.
    int GetBuildCount() const { return m_builds; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetTownGoodButton() { return m_townGood; }
    CKestrelButton& GetComparisonButton(int slot) { return m_compare[static_cast<size_t>(slot)]; }
    CKestrelButton& GetPeriodButton(int period) { return m_periodButtons[static_cast<size_t>(period)]; }
    CKestrelButton& GetBalanceButton(int period) { return m_balanceButtons[static_cast<size_t>(period)]; }
    CKestrelButton& GetPreviousTownButton() { return m_previous; }
    CKestrelButton& GetNextTownButton() { return m_next; }
    CKestrelButton& GetSelectTownButton() { return m_selectTown; }
    CKestrelButton& GetMapButton() { return m_map; }
    CChoiceParchment& GetChoice() { return m_choice; }
    CScrollList& GetScrollList() { return m_scroll; }
    // The supply page's cells: how many were marked for repainting by the
    // last frame.
    int GetRepaintedCells() const { return m_repaintedCells; }
    // The supply page's value of a cell (column 0 office, 1 market, 2 price)
    // as the page draws it now.
    int32_t SupplyCell(const CGameState& state, int column, int row) const;

private:
    const CGameState& State() const;
    int LocalMerchant() const;
    void Layout();
    void DefaultSlots();
    void PlaceSupplyButtons();
    void AddControls();
    void RemoveControls();
    void FreePage();
    void HideChartControls();
    void ShowBalanceButtons(bool show);
    void EnableChoosers(bool enable);
    // Which new-sample count a page watches, and whether it moved.
    uint32_t SampleMark(int period) const;
    bool NewSamples();
    void RememberSamples();
    void UpdateSupplyPage();
    void StepSupplyTown(int direction);
    void ShowSupplyTownOnMap();
    bool HandleRadios();

    // The pages' builders.
    void BuildPage(const CGameState& state);
    void SetPeriodButtons(bool days);
    int PointsFor(const CGameState& state, int period, int records) const;
    void BuildTownSeries(const CGameState& state);
    void BuildCompanySeries(const CGameState& state);
    void BuildMerchantSeries(const CGameState& state);
    void BuildTownInfo(const CGameState& state);
    void BuildExtremes(const CGameState& state);
    void BuildCompanyInfo(const CGameState& state);
    void BuildMerchantInfo(const CGameState& state);
    void BuildPopulation(const CGameState& state);
    void BuildBalance(const CGameState& state);
    void BuildSupply(const CGameState& state);
    void LabelComparisonButtons(const CGameState& state);
    void Scale();
    Series& AddSeries(uint32_t colour, int32_t id);
    void AddInfo(std::string_view label, uint8_t symbol, std::string value);
    // The samples of the local player's history for the period, newest
    // first, at most `points` of them.
    std::vector<const CMerchantSample*> Samples(const CMerchantHistory& h, int period, int points) const;

    // Drawing.
    void DrawTitle(Point3 p, const std::string& title);
    void DrawChart(Point3 p);
    void DrawTimeAxis(Point3 p);
    void DrawValueAxis(Point3 p);
    void DrawInfoLines(Point3 p);
    void DrawSymbol(int symbol, int x, int y);
    void DrawPopulation(Point3 p);
    void DrawBalance(Point3 p);
    void DrawSupply(Point3 p);

    std::function<void()> m_onClose;
    std::function<void(int)> m_mapAction;
    int m_menuLeft = 0;
    int m_balancePeriod = 0;
    int32_t m_selection = 0;
    std::array<uint8_t, kSlots> m_goodSlots{0, 2, 3, 11};
    std::array<uint8_t, kSlots> m_townSlots{0, 1, 2, 3};
    std::array<uint8_t, kSlots> m_merchantSlots{kEmptySlot, kEmptySlot, kEmptySlot, kEmptySlot};
    uint8_t m_chosenGood = 0;
    uint8_t m_chosenTown = 0;
    int m_page = kBalancePage;
    int m_period = 0;
    // Geometry within the window.
    int m_insetX = 20, m_insetY = 32;
    int m_innerWidth = 0, m_innerHeight = 0;
    int m_lineX = 60, m_chartTop = 0, m_chartWidth = 0, m_chartHeight = 0;
    int m_valueLabelX = 0, m_infoX = 0, m_infoY = 0, m_rowHeight = 1;
    int m_fontBig = 0, m_fontSmall = 1;
    std::array<uint32_t, kSlots> m_colours{};
    std::string m_title;
    std::vector<InfoLine> m_info;
    std::vector<Series> m_series;
    int m_points = 0;
    int m_firstPoint = 0;
    float m_step = 0;
    float m_scale = 1;
    int m_yearWidth = 0, m_weekWidth = 0;
    // The table pages' texts.
    std::vector<PopulationRow> m_population;
    int64_t m_populationTotal = 0;
    std::vector<BalanceRow> m_balance;
    std::string m_balanceStart, m_balanceEnd;
    // The supply page.
    int m_supplyTown = 0;
    int m_officeTowns = 0;
    std::array<std::array<int32_t, kSupplyRows>, 3> m_cellShown{};
    int m_repaintedCells = 0;
    // The sample counts the page was last built from.
    uint32_t m_seenDaily = 0, m_seenWeekly = 0, m_seenMonthly = 0, m_seenYearly = 0;
    int m_builds = 0;
    std::array<uint8_t, 4> m_radio{};
    std::array<CListValue, 4> m_periodValues;
    std::array<CListValue, 4> m_balanceValues;
    CKestrelButton m_townGood, m_close;
    std::array<CKestrelButton, 4> m_balanceButtons;
    std::array<CKestrelButton, 4> m_periodButtons;
    std::array<CKestrelButton, kSlots> m_compare;
    CKestrelButton m_previous, m_next, m_selectTown, m_map;
    CChoiceParchment m_choice;
    CScrollList m_scroll;
    Rect m_listRect{};
    bool m_shown = false;
    bool m_loaded = false;
};

} // namespace velmora
