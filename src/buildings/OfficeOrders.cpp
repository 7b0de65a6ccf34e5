// The office window's page of standing orders: for each good one of no
// order, buy or sell, a threshold in whole units and a price limit, and
// whether the threshold binds the ships on automatic routes as well. The
// page only edits the orders; the administrator trades by them each day.
#include "buildings/OfficeParchment.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/TextLayout.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "rules/OfficeCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kOrdersTop = 70;
constexpr int kOrdersStep = 20;
constexpr int kOrdersNameRight = 85;
constexpr int kOrdersNameGap = 4;
constexpr int kOrdersRightMargin = 25;
// The gaps of the row's controls together, as laid out for narrow buttons.
constexpr int kOrdersGapTotal = 19 + 3 + 34 + 6 + 29 + 3 + 6;
constexpr int kOrdersHeadingTop = 50;
constexpr int kOrdersHintTop = 440;
constexpr int kOrdersHintLeft = 35;
// Tooltips of the amount box by the row's mode, and of the reserve toggle.
constexpr int kTipLeaveAmount = 20060, kTipBuyAmount = 20061, kTipSellAmount = 20062, kTipReserve = 20059;
constexpr int kTipState = 3;
constexpr int kOrdersRight = 2, kOrdersCentred = 3;

// The remembered limits of a good, as the order command stores them: the
// selling limit first, then the buying limit.
int32_t RememberedBuyLimit(const CMerchant* m, int good) {
    // The cast reads the stored limit as an unsigned 16-bit number, so the result lies between 0
    // and 65535. Without a merchant the remembered price is 0.
    return m ? static_cast<uint16_t>(m->priceLimits[static_cast<size_t>(good)][1]) : 0;
}
int32_t RememberedSellLimit(const CMerchant* m, int good) {
    return m ? static_cast<uint16_t>(m->priceLimits[static_cast<size_t>(good)][0]) : 0;
}

int AmountTip(int mode) {
    return mode == COfficeParchment::kBuyOrder ? kTipBuyAmount
           : mode == COfficeParchment::kSellOrder ? kTipSellAmount
                                                  : kTipLeaveAmount;
}
} // namespace

// The first row's amount box doubles as the flag: ShowOrderRows makes it visible and HideOrderRows
// hides it. Changing the visibility of that one box therefore also switches input and drawing of
// the page.
bool COfficeParchment::HasAdministratorShown() const { return m_rows[0].amount.IsVisible(); }

// Builds the steppers and the reserve toggle of row 0 from the shared template, copies them to the
// other rows and then places each row. It reads the window's position and size, so it has to run
// after the base class has opened the window.
void COfficeParchment::SetUpOrderRows() {
    CButtonTemplates& templates = SharedButtonTemplates();
    OrderRow& first = m_rows[0];
    templates.Get(0).CopyTo(first.amountDown);
    first.amountDown.SetText("-");
    first.amountDown.SetType(CKestrelButton::kPermanent);
    templates.Get(0).CopyTo(first.amountUp);
    first.amountUp.SetText("+");
    first.amountUp.SetType(CKestrelButton::kPermanent);
    first.amountUp.CopyTo(first.priceUp);
    first.amountDown.CopyTo(first.priceDown);
    templates.Get(0).CopyTo(first.reserve);
    first.reserve.SetText("");
    first.reserve.SetType(CKestrelButton::kNormal);
    first.reserve.SetToolTipID(kTipState, kTipReserve);
    const int x = GetX(), y = GetY(), w = GetWidth();
    for (int r = 0; r < kRows; ++r) {
        OrderRow& row = m_rows[static_cast<size_t>(r)];
        // Row 0 is finished before the loop starts, so its texts, types and tooltip travel with
        // the copies.
        if (r > 0) {
            first.amountDown.CopyTo(row.amountDown);
            first.amountUp.CopyTo(row.amountUp);
            first.priceUp.CopyTo(row.priceUp);
            first.priceDown.CopyTo(row.priceDown);
            first.reserve.CopyTo(row.reserve);
        }
        // One box width and one mode width serve for the whole row: the price box is taken to be
        // as wide as the amount box, and the three mode buttons as wide as sellMode.
        const int b = row.amountUp.GetWidth(), e = row.amount.GetWidth(), m = row.sellMode.GetWidth();
        // The gaps between the controls, right to left, are those of narrow
        // buttons; wider ones close them up so that the mode buttons stay
        // clear of the goods' names.
        const int span = w - kOrdersRightMargin - (kOrdersNameRight + kOrdersNameGap);
        // Room is what the controls leave over, at most the 100 pixels of the natural gaps. In a
        // window 400 wide the span is 400 - 25 - 89 = 286; with b = 20, e = 40 and m = 26 the
        // controls take 206, so room is 80, and the gaps of 19 and 34 shrink to 15 and 27.
        const int room = std::clamp(span - (5 * b + 2 * e + m), 0, kOrdersGapTotal);
        auto gap = [&](int natural) { return natural * room / kOrdersGapTotal; };
        const int top = y + kOrdersTop + r * kOrdersStep;
        // Positions are worked out from the right margin leftward, each from the one before, so a
        // changed gap moves everything to its left.
        const int priceUp = x + w - kOrdersRightMargin - b;
        const int priceBox = priceUp - e - gap(19);
        const int priceDown = priceBox - b - gap(3);
        const int reserve = priceDown - b - gap(34);
        const int amountUp = reserve - b - gap(6);
        const int amountBox = amountUp - e - gap(29);
        const int amountDown = amountBox - b - gap(3);
        const int modes = amountDown - m - gap(6);
        row.priceUp.SetPos(priceUp, top, kDepth);
        row.price.SetPos(priceBox, top, kDepth);
        row.priceDown.SetPos(priceDown, top, kDepth);
        row.reserve.SetPos(reserve, top, kDepth);
        row.mark.SetPos(reserve - 4, top, kDepth);
        row.amountUp.SetPos(amountUp, top, kDepth);
        row.amount.SetPos(amountBox, top, kDepth);
        row.amountDown.SetPos(amountDown, top, kDepth);
        // The three mode buttons lie on the same spot; ShowRowMode leaves one of them visible.
        for (CKestrelButton* mode : {&row.buyMode, &row.sellMode, &row.noOrder}) mode->SetPos(modes, top, kDepth);
        for (CDrawable* c : std::initializer_list<CDrawable*>{&row.amountDown, &row.amountUp, &row.priceUp,
                                                             &row.priceDown, &row.buyMode, &row.sellMode,
                                                             &row.noOrder, &row.reserve, &row.amount, &row.price,
                                                             &row.mark})
            AddControl(*c);
    }
}

// The row's order as the office holds it now.
void COfficeParchment::LoadOrderRow(int r, const CKontor& office) {
    OrderRow& row = m_rows[static_cast<size_t>(r)];
    const size_t g = static_cast<size_t>(r);
    const int32_t limit = office.priceLimit[g];
    // The sign of the stored limit carries the mode: -120 is a buying order at 120, 120 a selling
    // order at 120, and 0 no order. A price of 0 therefore cannot be told apart from no order.
    row.mode = limit < 0 ? kBuyOrder : limit > 0 ? kSellOrder : kNoOrder;
    row.marked = (office.minStockMask >> r & 1u) != 0;
    // The range is set before the values go in, so that the boxes already know their bounds when
    // they receive them.
    for (CNumericEditBox* box : {&row.amount, &row.price}) {
        box->SetMaximum(kMaxOrderValue);
        box->SetMinimum(0);
    }
    // The office keeps the threshold in basic units while the box shows whole trade units, so a
    // remainder is dropped here.
    row.amount.SetValue(office.minStock[g] / GoodTradeUnit(r));
    // The limit is widened to 64 bits before the sign is turned, because the lowest 32-bit value
    // has no positive counterpart.
    row.price.SetValue(limit < 0 ? static_cast<int>(std::min<int64_t>(-int64_t{limit}, kMaxOrderValue))
                                 : static_cast<int>(std::min(limit, kMaxOrderValue)));
    row.amount.m_changed = row.price.m_changed = false;
    row.hadFocus = false;
    // What is loaded counts as already sent. UpdateAutoTradePage compares against these two values
    // to notice typing.
    row.sentAmount = row.amount.m_value;
    row.sentPrice = row.price.m_value;
}

void COfficeParchment::HideOrderRows() {
    for (OrderRow& row : m_rows)
        for (CDrawable* c : std::initializer_list<CDrawable*>{&row.amountDown, &row.amountUp, &row.priceUp,
                                                             &row.priceDown, &row.buyMode, &row.sellMode,
                                                             &row.noOrder, &row.reserve, &row.amount, &row.price,
                                                             &row.mark})
            c->SetVisible(false);
}

// Brings the row's controls in line with row.mode. The price and its steppers appear with an order
// to buy or sell, while the amount stays in view in each mode, with a tooltip of its own.
void COfficeParchment::ShowRowMode(int r) {
    OrderRow& row = m_rows[static_cast<size_t>(r)];
    const bool priced = row.mode != kNoOrder;
    row.noOrder.SetVisible(row.mode == kNoOrder);
    row.buyMode.SetVisible(row.mode == kBuyOrder);
    row.sellMode.SetVisible(row.mode == kSellOrder);
    for (CDrawable* c : std::initializer_list<CDrawable*>{&row.priceDown, &row.price, &row.priceUp})
        c->SetVisible(priced);
    row.amount.SetToolTipID(kTipState, AmountTip(row.mode));
}

void COfficeParchment::ShowOrderRows(const CKontor& office) {
    for (int r = 0; r < kRows; ++r) {
        OrderRow& row = m_rows[static_cast<size_t>(r)];
        for (CDrawable* c : std::initializer_list<CDrawable*>{&row.amount, &row.amountDown, &row.amountUp, &row.reserve})
            c->SetVisible(true);
        // Has to come before the next two calls, which read the mark and the mode it sets.
        LoadOrderRow(r, office);
        row.mark.SetVisible(row.marked);
        ShowRowMode(r);
    }
}

// Turns the row back into the office's form: the amount is multiplied by the good's trade unit and
// a buying price becomes negative, so a buy at 120 goes out as -120. Clamping comes first, which
// bounds the product as well. The boxes themselves are not corrected.
void COfficeParchment::SendOrder(int r, const CKontor& office) {
    OrderRow& row = m_rows[static_cast<size_t>(r)];
    const int32_t amount = std::clamp(row.amount.m_value, 0, kMaxOrderValue);
    const int32_t price = std::clamp(row.price.m_value, 0, kMaxOrderValue);
    const int32_t limit = row.mode == kBuyOrder ? -price : row.mode == kSellOrder ? price : 0;
    Queue(cmd::SetOfficeOrder{amount * GoodTradeUnit(r), limit, State().world.GetKontorIndex(&office), r});
    // Remembering what went out keeps the second pass of UpdateAutoTradePage from sending the same
    // step again.
    row.sentAmount = amount;
    row.sentPrice = price;
}

// Returns true when the window should be repainted. A stepper click ends the first pass but not
// the method, so the second pass still runs in the same frame.
bool COfficeParchment::UpdateAutoTradePage(const CKontor& office) {
    if (!HasAdministratorShown()) return false;
    // Pass 1: the steppers, one row a frame.
    for (int r = 0; r < kRows; ++r) {
        OrderRow& row = m_rows[static_cast<size_t>(r)];
        const int amount = row.amount.m_value, price = row.price.m_value;
        bool fired = false;
        if (row.amountUp.WasClicked()) {
            // The bound is tested here too, although the button is disabled at the limit, because
            // the enabling below is skipped in a frame with a click.
            if (amount + 1 <= kMaxOrderValue) row.amount.SetValue(amount + 1);
            fired = true;
        } else if (row.amountDown.WasClicked()) {
            if (amount - 1 >= 0) row.amount.SetValue(amount - 1);
            fired = true;
        } else {
            row.amountDown.Enable(amount != 0);
            row.amountUp.Enable(amount != kMaxOrderValue);
        }
        // The price steppers are asked when the row has an order and its amount steppers did not
        // fire, so one row sends at most one step a frame.
        if (!fired && row.mode != kNoOrder) {
            if (row.priceUp.WasClicked()) {
                if (price < kMaxOrderValue) row.price.SetValue(price + 1);
                fired = true;
            } else if (row.priceDown.WasClicked()) {
                if (price > 0) row.price.SetValue(price - 1);
                fired = true;
            } else {
                row.priceDown.Enable(price != 0);
                row.priceUp.Enable(price != kMaxOrderValue);
            }
        }
        if (fired) {
            // A step at the limit still sends the order as it stands.
            SendOrder(r, office);
            break;
        }
    }
    // Pass 2: typed values, the mode buttons and the reserve marks; the
    // first row that acts ends the frame's input.
    const CMerchant* me = Me();
    for (int r = 0; r < kRows; ++r) {
        OrderRow& row = m_rows[static_cast<size_t>(r)];
        const bool focus = row.amount.HasKeyFocus() || row.price.HasKeyFocus();
        // True in the single frame after the focus has left both boxes. Moving from the amount to
        // the price of the same row does not count as leaving.
        const bool left = row.hadFocus && !focus;
        row.hadFocus = focus;
        if (focus || left) {
            const bool changed = row.amount.m_value != row.sentAmount || row.price.m_value != row.sentPrice;
            // Typing sends the order as soon as a value differs from the last one sent, and
            // leaving the row sends it once more even if nothing changed.
            if (changed || left) {
                SendOrder(r, office);
                return true;
            }
            // While a row is being typed in, its mode and reserve buttons are not asked.
            continue;
        }
        // A click steps the mode round from no order to buying, then selling, then back to none.
        // Buying and selling start from the merchant's remembered limit for that good, and
        // SendOrder below passes it on at once.
        if (row.noOrder.IsVisible() && row.noOrder.WasClicked()) {
            row.mode = kBuyOrder;
            row.price.SetValue(RememberedBuyLimit(me, r));
        } else if (row.buyMode.IsVisible() && row.buyMode.WasClicked()) {
            row.mode = kSellOrder;
            row.price.SetValue(RememberedSellLimit(me, r));
        } else if (row.sellMode.IsVisible() && row.sellMode.WasClicked()) {
            // The price box keeps its number, but the order goes out with a limit of 0.
            row.mode = kNoOrder;
        } else if (row.reserve.WasClicked()) {
            // The mark flips on screen at once while the command is still queued. It travels by a
            // command of its own, so this branch returns without sending the order.
            row.marked = !row.marked;
            row.mark.SetVisible(row.marked);
            Queue(cmd::SetOfficeGoodSwitch{r, static_cast<int32_t>(State().seat.localMerchant), m_town,
                                           row.marked ? 1 : 0});
            return true;
        } else {
            continue;
        }
        ShowRowMode(r);
        SendOrder(r, office);
        return true;
    }
    return false;
}

void COfficeParchment::DrawAutoTradePage(int x, int y) {
    IParchmentPainter& painter = ParchmentPainter();
    if (!HasAdministratorShown()) {
        CFormattedText hint;
        hint.Draw("Para poder realizar compras automáticas en la oficina comercial, tienes que contratar a un "
                  "administrador."_cp,
                  x + kOrdersHintLeft, y + kOrdersHintTop, GetWidth() - 100, kOrdersStep, kInk);
        return;
    }
    const OrderRow& first = m_rows[0];
    // The controls hold window positions while x and y already include the drawing offset. The
    // difference is that offset, and it is added to each control's position below.
    const Point3 origin{x - GetX(), y - GetY(), 0};
    auto centreOf = [&](const CDrawable& c) { return c.GetX() + origin.x + c.GetWidth() / 2; };
    painter.Text(0, kOrdersRight, x + kOrdersNameRight, y + kOrdersHeadingTop, "Mercancías"_cp, kInk);
    painter.Text(0, kOrdersCentred, centreOf(first.amount), y + kOrdersHeadingTop, "Reservas", kInk);
    painter.Text(0, kOrdersCentred, centreOf(first.price), y + kOrdersHeadingTop, "Precio", kInk);
    // The reserve column is headed by a picture instead of a word; if its texture is not loaded
    // the heading is left out.
    if (const CPackedTexture* t = g_ResourceTable.FindByID(kReservePicture)) {
        FrameRect fr;
        if (t->GetFrame(0, nullptr, fr))
            painter.Picture(t->GetTexture(), fr.x, fr.y, centreOf(first.reserve) - fr.width / 2, y + kOrdersHeadingTop,
                            fr.width, fr.height, kOpaqueWhite);
    }
    // The argument called right is used as the left edge of the picture.
    auto symbol = [&](int id, int right, int top) {
        const CPackedTexture* t = g_ResourceTable.FindByID(id);
        FrameRect fr;
        if (t && t->GetFrame(0, nullptr, fr))
            painter.Picture(t->GetTexture(), fr.x, fr.y, right, top, fr.width, fr.height, kOpaqueWhite);
    };
    for (int r = 0; r < kRows; ++r) {
        const OrderRow& row = m_rows[static_cast<size_t>(r)];
        const int top = y + kOrdersTop + r * kOrdersStep;
        painter.Text(1, kOrdersRight, x + kOrdersNameRight, top, GoodName(r), kInk);
        // "máx." or "mín." before the price, where the row leaves room.
        const std::string_view bound = row.mode == kBuyOrder ? "máx."_cp : "mín."_cp;
        // The word ends 3 pixels before the price's minus button and is drawn if it starts no
        // further left than the reserve button's right edge. With the natural gap of 34 a word up
        // to 31 wide fits, with a gap narrowed to 27 one up to 24.
        const int boundRight = row.priceDown.GetX() + origin.x - 3;
        if (row.mode != kNoOrder &&
            boundRight - GetFont(1).GetTextWidth(std::string(bound)) >= row.reserve.GetX() + origin.x + row.reserve.GetWidth())
            painter.Text(1, kOrdersRight, boundRight, top, bound, kInk);
        // At natural gaps the box ends 29 pixels before the plus button, so the symbol at 27
        // stands 2 pixels clear of it. The money symbol does the same with 19 and 17.
        symbol(IsLoadGood(r) ? kLoadSymbolId : kBarrelSymbolId, row.amountUp.GetX() + origin.x - 27, top);
        if (row.price.IsVisible()) symbol(kMoneySymbolId, row.priceUp.GetX() + origin.x - 17, top);
    }
}

} // namespace velmora
