// The automatic-route editor's editing rules: actions, amounts, prices, the
// order of the goods, the all-goods button and undo. Each change goes out as
// one stop-order command; the stop itself changes only when it runs.
#include "parchments/AutoTradeParchment.h"

#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/AutoRouteCommands.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

int32_t CAutoTradeParchment::Unit(int good) const { return GoodTradeUnit(good); }

bool CAutoTradeParchment::HasOffice() const {
    const CGameState& state = State();
    return state.world.GetMerchant(m_owner) && state.world.FindKontor(m_owner, m_town) != nullptr;
}

int32_t CAutoTradeParchment::CurrentAmount(int good) const {
    const CNumericEditBox& box = m_goods[static_cast<size_t>(good)].amountBox;
    if (box.m_value == kMaxShown) return kRouteAmountMax;
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{std::max(box.m_value, 0)} * Unit(good), 0, kRouteAmountMax));
}

int32_t CAutoTradeParchment::CurrentPrice(int good) const {
    return std::max(m_goods[static_cast<size_t>(good)].priceBox.m_value, 0);
}

void CAutoTradeParchment::ShowMax(int good) {
    CNumericEditBox& box = m_goods[static_cast<size_t>(good)].amountBox;
    box.SetValue(kMaxShown);
    box.SetText(std::string("Máx."_cp));
    box.Enable(false);
}

void CAutoTradeParchment::ShowAmount(int good, int shown) {
    CNumericEditBox& box = m_goods[static_cast<size_t>(good)].amountBox;
    box.Enable(true);
    box.SetValue(std::max(shown, 0));
}

void CAutoTradeParchment::ShowPrice(int good, int32_t price) {
    CNumericEditBox& box = m_goods[static_cast<size_t>(good)].priceBox;
    const int64_t magnitude = std::abs(int64_t{price});
    if (magnitude == 0) {
        box.SetValue(0);
        box.SetText("-");
        return;
    }
    // The box holds at most the editor's highest price; a stop loaded with
    // a higher one shows that highest price.
    box.SetValue(static_cast<int>(std::min<int64_t>(magnitude, kMaxPrice)));
}

void CAutoTradeParchment::SendOrder(int good, int row, int32_t amount, int32_t price) {
    TheSession().QueueCommand(cmd::SetStopOrder{static_cast<uint16_t>(m_stop), m_owner, static_cast<uint16_t>(good),
                                                static_cast<uint16_t>(row), amount, price});
}

// The good's order as its controls show it now.
void CAutoTradeParchment::SendCurrent(int good, int row) {
    const RouteGoodAction action = m_action[static_cast<size_t>(good)];
    int32_t amount = CurrentAmount(good), price = CurrentPrice(good);
    switch (action) {
    case NoTrade: amount = price = 0; break;
    case AnKontor: amount = -amount; price = 0; break;
    case VonKontor: price = 0; break;
    case VonStadt: price = -price; break;
    case AnStadt: break;
    }
    SendOrder(good, row, amount, price);
}

void CAutoTradeParchment::Update() {
    if (m_stop < 0 || !m_controlsShown) return;
    UpdateAmountsAndPrices();
    if (m_stop < 0) return;
    // A handle left between two rows, no longer dragged, was let go.
    const int pitch = RowPitch();
    if (m_draggedRow < 0) {
        int x = 0, top = 0;
        Cell(kHandleColumn, 0, x, top);
        for (int r = 0; r < kRows; ++r) {
            const CScrollButton& h = m_goods[static_cast<size_t>(m_rowGood[static_cast<size_t>(r)])].handle;
            if (!h.IsDragging() && (h.GetY() - top) % pitch != 0) {
                m_draggedRow = r;
                break;
            }
        }
    }
    UpdateRowsAndActions();
    if (m_stop >= 0) UpdateHover();
}

void CAutoTradeParchment::UpdateAmountsAndPrices() {
    // A: what each good's steps may do now.
    for (int g = 0; g < kRows; ++g) {
        GoodControls& c = m_goods[static_cast<size_t>(g)];
        const RouteGoodAction action = m_action[static_cast<size_t>(g)];
        if (action == AnStadt || action == VonStadt) {
            const bool down = c.priceBox.m_value != 0, up = c.priceBox.m_value < kMaxPrice;
            if (c.priceMinus.IsEnabled() != down) c.priceMinus.Enable(down);
            if (c.pricePlus.IsEnabled() != up) c.pricePlus.Enable(up);
        }
        const bool less = c.amountBox.m_value != kMaxShown, more = c.amountBox.m_value < c.amountBox.m_maximum;
        if (c.amountMinus.IsEnabled() != less) c.amountMinus.Enable(less);
        if (c.amountPlus.IsEnabled() != more) c.amountPlus.Enable(more);
    }

    // B: the first step clicked this frame.
    for (int g = 0; g < kRows; ++g) {
        GoodControls& c = m_goods[static_cast<size_t>(g)];
        const RouteGoodAction action = m_action[static_cast<size_t>(g)];
        const bool priced = action == AnStadt || action == VonStadt;
        const int capacity = c.amountBox.m_maximum;
        int32_t price = 0;
        int64_t shown = 0; // the displayed amount; kMaxShown for "Máx."
        if (c.pricePlus.WasClicked()) {
            price = std::min(CurrentPrice(g) + 1, kMaxPrice);
            shown = c.amountBox.m_value;
        } else if (c.priceMinus.WasClicked()) {
            price = std::max(CurrentPrice(g) - 1, 1);
            shown = c.amountBox.m_value;
        } else if (c.amountPlus.WasClicked()) {
            price = priced ? CurrentPrice(g) : 0;
            shown = c.amountBox.m_value == kMaxShown ? 0 : int64_t{c.amountBox.m_value} + 1;
        } else if (c.amountMinus.WasClicked()) {
            price = priced ? CurrentPrice(g) : 0;
            shown = int64_t{c.amountBox.m_value} - 1;
            if (shown < kMaxShown) shown = kMaxShown;
        } else {
            continue;
        }
        int32_t amount = kRouteAmountMax;
        if (shown != kMaxShown) {
            shown = std::clamp<int64_t>(shown, 0, capacity);
            amount = static_cast<int32_t>(shown * Unit(g));
        }
        if (action == AnKontor) amount = -amount;
        if (action == VonStadt) price = -price;
        SendOrder(g, GetRowOfGood(g), amount, price);
        if (shown == kMaxShown) ShowMax(g);
        else ShowAmount(g, static_cast<int>(shown));
        if (priced) ShowPrice(g, price);
        c.amountBox.m_changed = c.priceBox.m_changed = false;
        InvalidateRow(GetRowOfGood(g));
        break;
    }

    // C: the first box typed into, one order a frame.
    for (int g = 0; g < kRows; ++g) {
        GoodControls& c = m_goods[static_cast<size_t>(g)];
        const RouteGoodAction action = m_action[static_cast<size_t>(g)];
        if (c.amountBox.m_changed) {
            c.amountBox.m_changed = false;
            const bool max = c.amountBox.m_value == kMaxShown;
            c.amountBox.Enable(!max);
            int32_t amount = CurrentAmount(g);
            const int32_t price = action == AnStadt ? CurrentPrice(g) : action == VonStadt ? -CurrentPrice(g) : 0;
            if (action == AnKontor) amount = -amount;
            if (action != NoTrade) SendOrder(g, GetRowOfGood(g), amount, price);
            return;
        }
        if (c.priceBox.m_changed) {
            c.priceBox.m_changed = false;
            const int typed = std::max(c.priceBox.m_value, 0);
            int32_t price = 0;
            if (action == AnStadt) price = std::max(typed, 1);
            else if (action == VonStadt) price = -std::max(typed, 1);
            int32_t amount = CurrentAmount(g);
            if (action == AnKontor) amount = -amount;
            if (action != NoTrade) SendOrder(g, GetRowOfGood(g), action == NoTrade ? 0 : amount, price);
            return;
        }
        if (!c.amountBox.HasKeyFocus() && c.amountBox.GetText().empty()) ShowAmount(g, 0);
        if (!c.priceBox.HasKeyFocus() && c.priceBox.GetText().empty()) c.priceBox.SetValue(1);
    }

    // D: round the ring, to the next stop or to the one before.
    const bool forward = m_next.WasClicked(), back = m_previous.WasClicked();
    if (forward || back) {
        const CRouteStops& routes = State().ships.Routes();
        const CRouteStop* stop = routes.Get(static_cast<size_t>(m_stop));
        const uint16_t to = !stop ? kNoIndex : forward ? stop->next : routes.Before(static_cast<uint16_t>(m_stop));
        if (routes.IsStop(to) && !routes.IsFree(to)) {
            Open(to, static_cast<uint16_t>(m_ship), m_convoy);
            return;
        }
    }

    // E: every active good to "Máx." or to 0; the boxes' changed flags make
    // step C send them, one a frame.
    if (m_maxButton.WasClicked()) {
        for (int g = 0; g < kRows; ++g)
            if (m_action[static_cast<size_t>(g)] != NoTrade && m_goods[static_cast<size_t>(g)].amountBox.m_value != kMaxShown)
                ShowMax(g);
    }
    if (m_zeroButton.WasClicked()) {
        for (int g = 0; g < kRows; ++g)
            if (m_action[static_cast<size_t>(g)] != NoTrade && m_goods[static_cast<size_t>(g)].amountBox.m_value != 0)
                ShowAmount(g, 0);
    }

    // F: back to the opening.
    if (m_undo.WasClicked()) Undo();
}

void CAutoTradeParchment::Undo() {
    for (int r = 0; r < kRows; ++r) {
        const int g = m_opening.rowGood[static_cast<size_t>(r)];
        m_rowGood[static_cast<size_t>(r)] = g;
        PlaceGood(g, r);
        SetShownAction(g, m_opening.action[static_cast<size_t>(g)]);
    }
    for (int g = 0; g < kRows; ++g) {
        const size_t i = static_cast<size_t>(g);
        GoodControls& c = m_goods[i];
        const int32_t amount = m_opening.amount[i];
        const bool max = amount == kRouteAmountMax || amount == -kRouteAmountMax;
        if (max) ShowMax(g);
        else ShowAmount(g, static_cast<int>(std::min<int64_t>(std::abs(int64_t{amount}), INT32_MAX)));
        ShowPrice(g, m_opening.price[i]);
        c.amountBox.m_changed = c.priceBox.m_changed = false;
        const int32_t stored =
            max ? amount : static_cast<int32_t>(std::clamp<int64_t>(int64_t{amount} * Unit(g), -kRouteAmountMax, kRouteAmountMax));
        SendOrder(g, GetRowOfGood(g), stored, m_opening.price[i]);
    }
    m_allGoods[static_cast<size_t>(m_allGoodsState)].SetVisible(false);
    m_allGoodsState = NoTrade;
    m_allGoods[NoTrade].SetVisible(true);
    InvalidateWindow();
}

void CAutoTradeParchment::SetShownAction(int good, RouteGoodAction action) {
    m_action[static_cast<size_t>(good)] = action;
    ShowRowControls(good);
}

void CAutoTradeParchment::UpdateRowsAndActions() {
    // G: the close button ends the frame.
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    // H: a handle let go.
    if (m_draggedRow >= 0) {
        const int good = m_rowGood[static_cast<size_t>(m_draggedRow)];
        if (!m_goods[static_cast<size_t>(good)].handle.IsDragging()) DropDraggedRow();
    }
    // I: a handle taken.
    if (m_draggedRow < 0)
        for (int r = 0; r < kRows; ++r)
            if (m_goods[static_cast<size_t>(m_rowGood[static_cast<size_t>(r)])].handle.IsDragging()) {
                m_draggedRow = r;
                break;
            }
    // J: an action button.
    for (int g = 0; g < kRows; ++g) {
        const RouteGoodAction action = m_action[static_cast<size_t>(g)];
        if (m_goods[static_cast<size_t>(g)].action[static_cast<size_t>(action)].WasClicked()) AdvanceAction(g, action);
    }
    // K: the all-goods button.
    if (m_allGoods[static_cast<size_t>(m_allGoodsState)].WasClicked()) StepAllGoods();
}

void CAutoTradeParchment::DropDraggedRow() {
    const int from = m_draggedRow;
    m_draggedRow = -1;
    const int good = m_rowGood[static_cast<size_t>(from)];
    // The row under the pointer; above or below the table, within the
    // window's width, the first or the last row; anywhere else the row
    // the handle came from.
    int to = from;
    int column = -1, row = -1;
    const Point3 pointer{g_MouseX, g_MouseY, 0};
    const Rect table = m_chart.GetRect();
    const bool across = pointer.x >= GetX() && pointer.x < GetX() + GetWidth();
    if (m_chart.HitTest(pointer, column, row) && row >= 0 && row < kRows) to = row;
    else if (across && pointer.y < table.top + m_chart.GetHeadHeight()) to = 0;
    else if (across && pointer.y >= table.bottom) to = kRows - 1;

    if (to > from)
        for (int r = from; r < to; ++r) m_rowGood[static_cast<size_t>(r)] = m_rowGood[static_cast<size_t>(r + 1)];
    else if (to < from)
        for (int r = from; r > to; --r) m_rowGood[static_cast<size_t>(r)] = m_rowGood[static_cast<size_t>(r - 1)];
    m_rowGood[static_cast<size_t>(to)] = good;
    for (int r = std::min(from, to); r <= std::max(from, to); ++r) {
        PlaceGood(m_rowGood[static_cast<size_t>(r)], r);
        InvalidateRow(r);
    }
    if (m_hoverRow >= 0) {
        SetRowColours(m_hoverRow, false);
        m_hoverRow = -1;
    }
    if (to != from) SendCurrent(good, to);
}

bool CAutoTradeParchment::ClearKeyFocus() {
    const bool had = CDialogBG::ClearKeyFocus();
    if (m_draggedRow >= 0) {
        const int good = m_rowGood[static_cast<size_t>(m_draggedRow)];
        m_goods[static_cast<size_t>(good)].handle.SetDragging(false);
        DropDraggedRow();
    }
    return had;
}

void CAutoTradeParchment::AdvanceAction(int good, RouteGoodAction action) {
    const size_t i = static_cast<size_t>(good);
    GoodControls& c = m_goods[i];
    const bool office = HasOffice();
    const RouteGoodAction next = NextRouteAction(action, office);
    InvalidateRow(GetRowOfGood(good));
    m_action[i] = next;
    ShowRowControls(good);
    const CMerchant* merchant = State().world.GetMerchant(m_owner);
    // The merchant's last limits, kept as he sent them; a record without
    // them starts from the lowest price.
    auto remembered = [&](int side) -> int32_t {
        int32_t limit = merchant ? static_cast<uint16_t>(merchant->priceLimitsSecond[i][static_cast<size_t>(side)]) : 0;
        // A record that remembers nothing (a cleared one) starts from the
        // good's base price of one trading unit, as a new merchant does,
        // not from a price of 1 that takes hundreds of clicks to leave.
        if (limit == 0) limit = static_cast<int32_t>(kGoodBasePrice[i] * static_cast<float>(GoodTradeUnit(good)));
        return std::clamp<int32_t>(limit, 1, kMaxPrice);
    };
    // An amount of 0 is the stop's "no trade": a good that starts trading
    // with an empty box would be stored as nothing and show "---" when the
    // stop is opened again. It starts at "Máx." instead.
    if (action == NoTrade && next != NoTrade && CurrentAmount(good) == 0) ShowMax(good);
    int32_t amount = CurrentAmount(good), price = 0;
    switch (next) {
    case NoTrade:
        c.priceBox.SetValue(0);
        amount = 0;
        break;
    case VonStadt:
        price = -remembered(1);
        ShowPrice(good, price);
        break;
    case AnStadt:
        // From a purchase, and also from an office move without an office
        // (where the shown price is "-"), the sale starts from the
        // merchant's last sell limit.
        price = remembered(0);
        ShowPrice(good, price);
        break;
    case VonKontor:
        ShowPrice(good, 0);
        break;
    case AnKontor:
        ShowPrice(good, 0);
        amount = -amount;
        break;
    }
    c.amountBox.m_changed = c.priceBox.m_changed = false;
    SendOrder(good, GetRowOfGood(good), amount, price);
}

void CAutoTradeParchment::StepAllGoods() {
    const RouteGoodAction from = static_cast<RouteGoodAction>(m_allGoodsState);
    for (int g = 0; g < kRows; ++g) AdvanceAction(g, from);
    const RouteGoodAction next = NextRouteAction(from, HasOffice());
    m_allGoods[static_cast<size_t>(m_allGoodsState)].SetVisible(false);
    m_allGoodsState = next;
    m_allGoods[static_cast<size_t>(next)].SetVisible(true);
}

void CAutoTradeParchment::UpdateHover() {
    int column = -1, row = -1;
    if (!m_chart.HitTest(Point3{g_MouseX, g_MouseY, 0}, column, row) || row < 0 || row >= kRows) row = column = -1;
    m_hoverColumn = column;
    if (row == m_hoverRow) return;
    SetRowColours(m_hoverRow, false);
    InvalidateRow(m_hoverRow);
    m_hoverRow = row;
    SetRowColours(m_hoverRow, true);
    InvalidateRow(m_hoverRow);
}

} // namespace velmora
