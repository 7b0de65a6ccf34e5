#pragma once
// The automatic-route editor: one stop of a ship's route, one row per trade
// good in the order the ship handles them there, each with its action (buy
// from the town up to a price, sell to it down to a price, take from or put
// into the owner's office, or nothing), its amount and its price limit. The
// player reorders the goods by dragging, steps round the ring, sets every
// good at once and undoes what he did since opening. The editor never writes
// the stop: each change goes out at once as a command, in the owner's name,
// and the controls keep what the player set.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "2DLib/TextButton.h"
#include "parchments/DialogBG.h"
#include "parchments/ParchmentChart.h"
#include "rules/AutoRoutes.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CMerchant;
struct CRouteStop;

// What a stop does with one good; the numbers are the editor's button order.
enum RouteGoodAction : int { AnKontor = 0, AnStadt = 1, VonKontor = 2, VonStadt = 3, NoTrade = 4 };
inline constexpr int kRouteGoodActions = 5;

// The action a stored (amount, price) pair stands for.
RouteGoodAction RouteActionOf(int32_t amount, int32_t price);
// The action after `action` when its button is clicked, with or without an
// office of the owner in the stop's town.
RouteGoodAction NextRouteAction(RouteGoodAction action, bool office);

class CAutoTradeParchment : public CDialogBG {
public:
    static constexpr const char* kSectionFormat = "Autotradeparchment%u";
    // The editor's table: one row per trade good, and its columns.
    static constexpr int kRows = 20;
    static constexpr int kColumns = 10;
    enum Column : int {
        kHandleColumn = 0,
        kActionColumn = 1,
        kAmountMinusColumn = 2,
        kAmountColumn = 3,
        kUnitColumn = 4,
        kAmountPlusColumn = 5,
        kLimitLabelColumn = 6,
        kPriceMinusColumn = 7,
        kPriceColumn = 8,
        kPricePlusColumn = 9
    };
    static constexpr int kMaxPrice = 10000;
    // The box value of "Máx.".
    static constexpr int kMaxShown = -1;
    static constexpr uint32_t kHandleColour = 0xFF006700;
    static constexpr uint32_t kTextColour = 0xFF000000;
    static constexpr uint32_t kTitleShade = 0xFFEFD7C0;
    static constexpr int kTitleFont = 3;
    static constexpr int kLegendFont = 1;

    CAutoTradeParchment();
    ~CAutoTradeParchment() override;

    std::string GetClassName() const override { return "CAutoTradeParchment"; }
    // Section "Autotradeparchment<section>": the table from ChartFile and
    // the controls. False, with a message, without ChartFile or with a
    // table that is not 20 rows of at least 10 columns.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    // Losing the key focus ends a drag as a drop.
    bool ClearKeyFocus() override;
    void Update() override;
    void Close() override;
    void ExcludeFromClip() override {}
    using CDialogBG::Open;
    // Shows the stop of the ship's route (closing first when open); with
    // `convoy` the amounts are bounded by the room of the owner's convoy.
    void Open(uint16_t stop, uint16_t ship, uint8_t convoy);
    // Closes and frees the controls (the end of a game).
    void Reset();

    // --- read by the ship menu and by tests ---
    bool IsLoaded() const { return m_loaded; }
    int GetStop() const { return m_stop; }
    int GetShip() const { return m_ship; }
    int GetRowGood(int row) const { return m_rowGood[static_cast<size_t>(row)]; }
    int GetRowOfGood(int good) const;
    RouteGoodAction GetAction(int good) const { return m_action[static_cast<size_t>(good)]; }
    int GetAllGoodsState() const { return m_allGoodsState; }
    int GetAmountCapacity(int good) const;
    CScrollButton& GetHandle(int good) { return m_goods[static_cast<size_t>(good)].handle; }
    CKestrelButton& GetActionButton(int good, int action) {
        return m_goods[static_cast<size_t>(good)].action[static_cast<size_t>(action)];
    }
    CKestrelButton& GetAmountMinus(int good) { return m_goods[static_cast<size_t>(good)].amountMinus; }
    CKestrelButton& GetAmountPlus(int good) { return m_goods[static_cast<size_t>(good)].amountPlus; }
    CKestrelButton& GetPriceMinus(int good) { return m_goods[static_cast<size_t>(good)].priceMinus; }
    CKestrelButton& GetPricePlus(int good) { return m_goods[static_cast<size_t>(good)].pricePlus; }
    CNumericEditBox& GetAmountBox(int good) { return m_goods[static_cast<size_t>(good)].amountBox; }
    CNumericEditBox& GetPriceBox(int good) { return m_goods[static_cast<size_t>(good)].priceBox; }
    CKestrelButton& GetAllGoodsButton(int action) { return m_allGoods[static_cast<size_t>(action)]; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetNextButton() { return m_next; }
    CKestrelButton& GetPreviousButton() { return m_previous; }
    CKestrelButton& GetUndoButton() { return m_undo; }
    CKestrelButton& GetMaxButton() { return m_maxButton; }
    CKestrelButton& GetZeroButton() { return m_zeroButton; }
    const CParchmentChart& GetChart() const { return m_chart; }

    // The per-frame steps, in the order Update runs them.
    void UpdateAmountsAndPrices();
    void UpdateRowsAndActions();
    // Moves the good on from `action` to the next action and sends it.
    void AdvanceAction(int good, RouteGoodAction action);

private:
    struct GoodControls {
        CScrollButton handle;
        std::array<CKestrelButton, kRouteGoodActions> action;
        CKestrelButton amountMinus, amountPlus, priceMinus, pricePlus;
        CNumericEditBox amountBox, priceBox;
        CListValue amountValue, priceValue;
    };
    // What undo goes back to: the stop as it was at opening.
    struct OpeningState {
        std::array<int32_t, kRows> price{};
        std::array<int32_t, kRows> amount{}; // displayed units, signed; kRouteAmountMax kept
        std::array<RouteGoodAction, kRows> action{};
        std::array<int, kRows> rowGood{};
    };

    const CGameState& State() const;
    int32_t Unit(int good) const;
    bool HasOffice() const;
    // The amount the good's box stands for, in internal units, unsigned.
    int32_t CurrentAmount(int good) const;
    int32_t CurrentPrice(int good) const;
    void SendOrder(int good, int row, int32_t amount, int32_t price);
    void SendCurrent(int good, int row);
    void ShowMax(int good);
    void ShowAmount(int good, int shown);
    void ShowPrice(int good, int32_t price);
    void ShowRowControls(int good);
    void SetShownAction(int good, RouteGoodAction action);
    void PlaceGood(int good, int row);
    void Cell(int column, int row, int& x, int& y) const;
    int RowPitch() const;
    void DropDraggedRow();
    void StepAllGoods();
    void Undo();
    void UpdateHover();
    void SetRowColours(int row, bool highlight);
    void InvalidateRow(int row);
    void InvalidateWindow();
    void AddControls();
    void RemoveControls();
    template <class F> void ForEachControl(int good, F&& f);

    bool m_loaded = false;
    int m_stop = -1;
    int m_ship = -1;
    uint8_t m_convoy = 0;
    uint16_t m_owner = 0xFFFF;
    uint8_t m_town = 0;
    int m_hoverRow = -1;
    int m_hoverColumn = -1;
    int m_draggedRow = -1;
    CParchmentChart m_chart;
    std::array<GoodControls, kRows> m_goods;
    CKestrelButton m_close, m_next, m_previous, m_undo, m_maxButton, m_zeroButton;
    std::array<CKestrelButton, kRouteGoodActions> m_allGoods;
    int m_allGoodsState = NoTrade;
    C2DAnimation m_townLegend, m_officeLegend;
    std::array<int, kRows> m_rowGood{};
    std::array<RouteGoodAction, kRows> m_action{};
    OpeningState m_opening;
    uint32_t m_highlight = 0xFF0020CC;
    int m_font = 1;
    bool m_controlsShown = false;
    int m_offsetX = 0, m_offsetY = 0;
    Point3 m_buttonRow{};
    Point3 m_legendPos{};
    int m_capacityBarrels = 0;
    int m_capacityLoads = 0;
    int m_width = 0, m_height = 0;
};

} // namespace velmora
