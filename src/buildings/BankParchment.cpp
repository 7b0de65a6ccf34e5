// The money lender's window: loading, opening and closing, the pages, and
// every frame's reading of the offers, debts, requests and shares with the
// player's clicks turned into commands. The texts live in
// BankParchmentDraw.cpp.
#include "buildings/BankParchment.h"

#include "2DLib/ScreenList.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "rules/BankCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The parchments' scroll bar the three lists use.
constexpr int kBankScrollbarSection = 1;
// The loan event's fields the pages read.
constexpr size_t kBankLoanTotal = 8;
constexpr size_t kBankLoanTown = 20;

// Indexed by page number, so the order must follow the page constants. SetPage hides the button on
// the granted-loans page.
const std::array<std::string_view, CBankParchment::kPages> kBankActions = {
    "Contratar"_cp, "Liquidar"_cp, "Ofrecer préstamo"_cp, "Comprar acciones"_cp, "Vender acciones"_cp, ""};

// Fills three terms from the town's records; true when any changed.
template <class Fill> bool RefillBankTerms(std::array<CLoanTerms, 3>& terms, int& count, Fill fill) {
    // The old terms are copied into the records first, so the fill can compare against them and
    // report through its flag. A different count alone also counts as a change: going from 3
    // offers to 2 returns true even if the flag stays false.
    std::array<LoanRecord, 3> records{};
    for (size_t i = 0; i < terms.size(); ++i) records[i] = terms[i];
    bool changed = false;
    const int was = count;
    count = fill(records, &changed);
    for (size_t i = 0; i < terms.size(); ++i) terms[i] = CLoanTerms(records[i]);
    return changed || was != count;
}

} // namespace

CBankParchment::CBankParchment() : CBuildingParchment("CBankParchment") {}

CBankParchment::~CBankParchment() {
    DetachControls();
    for (CScrollList* l : {&m_listA, &m_listB, &m_listC}) l->m_scrollbar.RemoveFromScreen();
}

bool CBankParchment::Load(std::string file, int) {
    g_ResourceTable.LoadTexList(file, kTextureList);
    int32_t values[3] = {};
    // The action button's offset is replaced only when the script yields the three values;
    // otherwise it keeps what it had.
    if (ScriptGetInt3(file, kSection, "Bestaet2DPos", values)) m_actionOffset = {values[0], values[1], values[2]};
    for (CScrollList* l : {&m_listA, &m_listB, &m_listC})
        l->m_scrollbar.Load(CParchmentBase::kScript, kBankScrollbarSection);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

void CBankParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (CKestrelButton* b : {&m_action, &m_minus, &m_plus}) b->Reset();
    for (CScrollList* l : {&m_listA, &m_listB, &m_listC}) {
        l->Reset();
        l->m_scrollbar.RemoveFromScreen();
    }
    m_loans.clear();
    m_holdings.clear();
    m_forSale.clear();
}

// ---- Reading the game -------------------------------------------------------

const CMerchant* CBankParchment::Player() const {
    // Null when the local index is not below the merchant count. Cash then reads 0 and the debt
    // and claim lists come out empty.
    const uint32_t local = LocalMerchant();
    return local < State().world.GetMerchantCount() ? State().world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

int32_t CBankParchment::Cash() const {
    const CMerchant* me = Player();
    return me ? me->cash : 0;
}

CBuildingMenu* CBankParchment::BankMenu() const { return dynamic_cast<CBuildingMenu*>(GetMenu()); }

// Never less than 1, because RowAt divides by it.
int CBankParchment::RowHeight() const { return std::max(DefaultTextMetrics().FontHeight(1), 1); }

Rect CBankParchment::TrackRect(int rows) const {
    // The track starts at half the window's height and is as tall as its rows: 5 rows of 16 pixels
    // make 80.
    const int top = GetY() + GetHeight() / 2;
    return Rect{GetX() + 70, top, GetX() + GetWidth() - 23, top + rows * RowHeight()};
}

void CBankParchment::ShowScrollbars(bool listA, bool listB, bool listC) {
    m_listA.m_scrollbar.SetVisible(listA);
    m_listB.m_scrollbar.SetVisible(listB);
    m_listC.m_scrollbar.SetVisible(listC);
}

void CBankParchment::SetVeil(bool rows) const {
    CInteriorPanel* panel = FindWindow<CInteriorPanel>();
    if (!panel) return;
    // The offset is set before the cover is shown, so a cover that was away comes up at the right
    // line.
    panel->SetCoverOffset(rows ? kVeilWithRows : kVeilEmpty);
    if (panel->IsUncovered()) panel->ShowCover();
}

void CBankParchment::ClearMenuPages() const {
    if (CBuildingMenu* menu = BankMenu()) menu->ClearPageButtons();
}

void CBankParchment::ListDebts() {
    // m_loans is shared: debts here, claims in ListClaims, whichever page asked last. Only this
    // method sets m_debtCount from the list, so listing claims leaves the number of debts alone.
    m_loans = Player() ? State().events.ListDebtsOf(static_cast<uint16_t>(LocalMerchant())) : std::vector<CEvent>{};
    m_debtCount = static_cast<int>(m_loans.size());
}

void CBankParchment::ListClaims() {
    m_loans = Player() ? State().events.ListClaimsOf(static_cast<uint16_t>(LocalMerchant())) : std::vector<CEvent>{};
}

// Reads one of the two share lists afresh and swaps it in only when it differs, so an unchanged
// list causes no repaint. The row count is set every time because both lists share m_listB.
void CBankParchment::RefreshShares(bool forSale) {
    const std::vector<ShareTrade> fresh =
        forSale ? ListSharesForSale(State()) : ListLocalShareHoldings(State());
    std::vector<CShareOffer>& list = forSale ? m_forSale : m_holdings;
    std::vector<CShareOffer> next(fresh.begin(), fresh.end());
    if (next != list) {
        list = std::move(next);
        Repaint();
    }
    m_listB.SetCount(static_cast<int>(list.size()));
}

bool CBankParchment::CanRepayHere(const CEvent& loan) const {
    // A debt can be repaid from the window of the town it was taken in, through a kontor the
    // player has there, or through one of the player's ships lying in that town with a state below
    // kFirstShipStateOffQuay.
    const uint8_t town = loan.U8At(kBankLoanTown);
    if (GetTown() == town) return true;
    const uint32_t local = LocalMerchant();
    if (State().world.FindKontor(static_cast<uint16_t>(local), town)) return true;
    const CMerchant* me = Player();
    if (!me) return false;
    bool docked = false;
    // The callback returns nothing, so the result is carried out in the captured flag; one
    // matching ship is enough.
    State().ships.Ships().ForEachInChain(me->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& ship) {
        if (ship.town == town && ship.state < kFirstShipStateOffQuay) docked = true;
    });
    return docked;
}

// ---- Opening and closing ----------------------------------------------------

void CBankParchment::Open() {
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    CopyButton(m_action, kActionStyle);
    m_action.SetColor(0, kDisabledInk);
    PlaceControl(m_action, m_actionOffset[0], m_actionOffset[1]);
    CopyButton(m_minus, kStepStyle);
    m_minus.SetText("-");
    CopyButton(m_plus, kStepStyle);
    m_plus.SetText("+");
    const int w = GetWidth(), h = GetHeight();
    PlaceControl(m_minus, w / 2 - m_minus.GetWidth() - 50, h / 2);
    PlaceControl(m_plus, w / 2 + 50, h / 2);

    const int fh = RowHeight();
    // The step is how many text rows one entry takes: one for a debt, more named constants for
    // shares and grants. Multiplied by the row height it gives the scroll step in pixels.
    const struct {
        CScrollList* list;
        int rows, step;
    } lists[] = {{&m_listA, kDebtRows, 1}, {&m_listB, kShareRows, kRowsPerShare}, {&m_listC, kGrantedRows, kRowsPerGrant}};
    for (const auto& l : lists) {
        l.list->Reset();
        if (l.list->m_scrollbar.IsLoaded())
            l.list->m_scrollbar.SetRange(TrackRect(l.rows), 0, l.step * fh, g_ScreenList.GetTopScreen());
        l.list->m_scrollbar.SetVisible(false);
    }
    ListDebts();
    m_listA.SetCount(m_debtCount);
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    if (town)
        RefillBankTerms(m_terms, m_offerCount, [&](std::array<LoanRecord, 3>& out, bool* changed) {
            return GetCreditOffers(State(), *town, out, changed);
        });
    // Both lists are loaded, and m_listB is left with the count of the shares for sale. SetPage
    // refreshes the list its own page needs and corrects the count.
    RefreshShares(false);
    RefreshShares(true);
    ShowScrollbars(false, false, false);
    m_level = kDefaultLoanLevel;
    // The window is open but has no page yet: Update runs none of the page handlers until SetPage
    // chooses one.
    m_state = kClosed;
    m_hover = m_selected = -1;
    // The town is tested first because its index is read for the kontor search; without a town
    // there is no office.
    m_hasOffice = town && State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()), town->index) != nullptr;
}

void CBankParchment::Close() {
    if (!IsShown()) return;
    m_state = kClosed;
    for (CScrollList* l : {&m_listA, &m_listB, &m_listC}) l->m_scrollbar.RemoveFromScreen();
    m_loans.clear();
    m_holdings.clear();
    m_forSale.clear();
    CBuildingParchment::Close();
}

void CBankParchment::SetPage(int page) {
    // The range check also guards the index into kBankActions. Only the menu's pages come through
    // here; the follow-up states, such as kChooseInterest and kLoanReceived, are written straight
    // into m_state by the page handlers.
    if (!IsShown() || page < 0 || page >= kPages) return;
    m_state = page;
    GetCloseButton().SetVisible(true);
    m_action.SetVisible(true);
    m_action.Enable(false);
    m_action.SetText(std::string(kBankActions[static_cast<size_t>(page)]));
    // Every page starts from the same ground: no row chosen, action disabled, scroll bars and step
    // buttons hidden. The cases below change only what their page needs.
    m_hover = m_selected = -1;
    ShowScrollbars(false, false, false);
    m_minus.SetVisible(false);
    m_plus.SetVisible(false);
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    switch (page) {
    case kTakeLoan:
        if (town)
            RefillBankTerms(m_terms, m_offerCount, [&](std::array<LoanRecord, 3>& out, bool* changed) {
                return GetCreditOffers(State(), *town, out, changed);
            });
        // The debts are listed on the borrowing page too, because UpdateTakeLoan compares their
        // number with kMostDebts.
        ListDebts();
        break;
    case kRepayLoan:
        ListDebts();
        m_listA.SetCount(m_debtCount);
        break;
    case kGrantLoan: m_level = kDefaultLoanLevel; break;
    case kBuyShares: RefreshShares(true); break;
    case kSellShares: RefreshShares(false); break;
    case kGrantedLoans:
        m_action.SetVisible(false);
        ListClaims();
        m_listC.SetCount(static_cast<int>(m_loans.size()));
        break;
    default: break;
    }
    CBuildingParchment::SetPage(page);
}

// ---- Every frame -------------------------------------------------------------

void CBankParchment::Update() {
    if (!IsShown()) return;
    switch (m_state) {
    case kTakeLoan: UpdateTakeLoan(); break;
    case kRepayLoan: UpdateRepayLoan(); break;
    case kGrantLoan: UpdateGrantLoan(); break;
    case kBuyShares: UpdateShares(true); break;
    case kSellShares: UpdateShares(false); break;
    case kGrantedLoans: UpdateGrantedLoans(); break;
    case kChooseInterest: UpdateChooseInterest(); break;
    default: break;
    }
    CBuildingParchment::Update();
}

void CBankParchment::UpdateTakeLoan() {
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    if (town && RefillBankTerms(m_terms, m_offerCount, [&](std::array<LoanRecord, 3>& out, bool* changed) {
            return GetCreditOffers(State(), *town, out, changed);
        }))
        Repaint();
    // The offers were just read again and may be fewer, so a choice past the end is dropped before
    // it can index m_terms.
    if (m_selected >= m_offerCount) m_selected = -1;
    if (m_debtCount >= kMostDebts) {
        m_action.SetVisible(false);
        return;
    }
    m_action.Enable(m_selected >= 0);
    if (m_selected < 0 || !m_action.WasClicked()) return;
    Queue(cmd::GrantLoan::Of(m_terms[static_cast<size_t>(m_selected)]));
    // Counted by hand, since the list of debts is not read again here.
    ++m_debtCount;
    m_state = kLoanReceived;
    m_action.SetVisible(false);
    ClearMenuPages();
    Repaint();
}

void CBankParchment::UpdateRepayLoan() {
    if (m_listA.Update()) Repaint();
    SetVeil(!m_loans.empty());
    if (m_selected >= static_cast<int>(m_loans.size())) m_selected = -1;
    // Checked every frame, as a ship may leave or the choice may be new. A debt that cannot be
    // repaid from here loses its selection at once, which keeps the button disabled.
    if (m_selected >= 0 && !CanRepayHere(m_loans[static_cast<size_t>(m_selected)])) m_selected = -1;
    m_action.Enable(m_selected >= 0);
    if (m_selected < 0 || !m_action.WasClicked()) return;
    // A reference into m_loans: the total, the town and the event's index must all be read before
    // the list is cleared below.
    const CEvent& debt = m_loans[static_cast<size_t>(m_selected)];
    const int32_t total = debt.I32At(kBankLoanTotal);
    m_repaidTown = debt.U8At(kBankLoanTown);
    // With a total of 1100 and cash of 1000, m_repaid becomes -1 and no command is queued; with
    // cash of exactly 1100 the loan is settled. Both outcomes go on to the kLoanRepaid state, so
    // m_repaid tells them apart.
    if (total > Cash()) {
        m_repaid = -1;
    } else {
        m_repaid = total;
        Queue(cmd::SettleLoan{static_cast<int32_t>(LocalMerchant()), debt.next});
        m_loans.clear();
        m_selected = -1;
    }
    m_listA.m_scrollbar.SetVisible(false);
    m_state = kLoanRepaid;
    m_action.SetVisible(false);
    ClearMenuPages();
    Repaint();
}

void CBankParchment::UpdateGrantLoan() {
    const CTown* town = GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    if (town && RefillBankTerms(m_terms, m_offerCount, [&](std::array<LoanRecord, 3>& out, bool* changed) {
            return GetBorrowerRequests(State(), *town, out, changed, InterfaceRand());
        }))
        Repaint();
    if (m_selected >= m_offerCount) m_selected = -1;
    m_action.Enable(m_selected >= 0);
    if (m_selected < 0 || !m_action.WasClicked()) return;
    // The terms are copied, so the later changes of interest work on m_chosen and leave the
    // request in m_terms as it was.
    m_chosen = m_terms[static_cast<size_t>(m_selected)];
    m_level = m_chosen.Level();
    // Cash equal to the amount is enough. A request that is too large still moves on to
    // kChooseInterest, where the buttons then stay hidden.
    m_canAfford = m_chosen.amount <= Cash();
    if (m_canAfford) m_action.SetText("Confirmar");
    m_state = kChooseInterest;
    Repaint();
}

void CBankParchment::Reprice() {
    // The new level goes into the terms before they are handed over for pricing.
    m_chosen.SetLevel(m_level);
    PriceCitizenLoan(m_chosen, InterfaceRand());
    Repaint();
}

void CBankParchment::UpdateChooseInterest() {
    // Without an office in the town or enough cash the page offers no buttons, and nothing below
    // runs.
    const bool shown = m_hasOffice && m_canAfford;
    for (CKestrelButton* b : {&m_action, &m_minus, &m_plus}) b->SetVisible(shown);
    if (!shown) return;
    if (m_minus.WasClicked() && m_level > 0) {
        --m_level;
        Reprice();
    }
    if (m_plus.WasClicked() && m_level < kTopLoanLevel) {
        ++m_level;
        Reprice();
    }
    // Set after the clicks are handled, so the buttons match the new level in the same frame:
    // stepping down from 1 to 0 disables minus immediately.
    m_minus.Enable(m_level > 0);
    m_plus.Enable(m_level < kTopLoanLevel);
    m_action.Enable(true);
    if (!m_action.WasClicked()) return;
    // Cash may have fallen since the request was picked, so it is compared again before the
    // command goes out. Clearing m_canAfford hides the buttons from the next frame on.
    if (m_chosen.amount > Cash()) {
        m_canAfford = false;
        Repaint();
        return;
    }
    m_kept = m_chosen;
    Queue(cmd::GrantLoan::Of(m_kept));
    ClearMenuPages();
    m_state = kGrantConfirmed;
    for (CKestrelButton* b : {&m_action, &m_minus, &m_plus}) b->SetVisible(false);
    Repaint();
}

void CBankParchment::UpdateShares(bool buying) {
    const std::vector<CShareOffer>& list = buying ? m_forSale : m_holdings;
    // The selling page keeps the veil for rows even with no holdings; the buying page uses the
    // empty one when nothing is for sale.
    SetVeil(!list.empty() || !buying);
    if (m_listB.Update()) Repaint();
    // The list above is a reference to the member being refreshed, so the checks that follow see
    // the fresh entries. The pointer to the chosen offer must be taken after this call.
    RefreshShares(buying);
    if (m_selected >= static_cast<int>(list.size()) ||
        (m_selected >= 0 && list[static_cast<size_t>(m_selected)].count == 0))
        m_selected = -1;
    const CShareOffer* chosen = m_selected >= 0 ? &list[static_cast<size_t>(m_selected)] : nullptr;
    // Only buying needs cash, and a price equal to the cash is accepted. Selling needs just a
    // valid row.
    const bool covered = chosen && (!buying || int64_t{chosen->price} <= Cash());
    m_action.Enable(covered);
    if (!covered || !m_action.WasClicked()) return;
    Queue(cmd::TradeShares::Of(*chosen));
    // A sale stays on its page, ready for the next one; a purchase goes on to the kSharesBought
    // state.
    if (!buying) return;
    m_bought = *chosen;
    ClearMenuPages();
    m_state = kSharesBought;
    m_nextDividend = NextDividendTick(State().world.tick);
    m_action.SetVisible(false);
    m_listB.m_scrollbar.SetVisible(false);
    Repaint();
}

void CBankParchment::UpdateGrantedLoans() {
    // Claims are read every frame, but only a change in their number resets the scroll count and
    // repaints.
    const size_t was = m_loans.size();
    ListClaims();
    if (m_loans.size() != was) {
        m_listC.SetCount(static_cast<int>(m_loans.size()));
        Repaint();
    }
    if (m_listC.Update()) Repaint();
    SetVeil(!m_loans.empty());
}

// Finds the first quarter's end strictly after the given tick. The table counts days from zero, so
// entry 3, day 90, is the day after March ends. From day 100 of year 0 the answer is day 181; from
// the very start of day 90 it is also 181.
uint32_t CBankParchment::NextDividendTick(uint32_t now) {
    static constexpr std::array<uint32_t, 12> kFirstDayOfMonth = {0,   31,  59,  90,  120, 151,
                                                                  181, 212, 243, 273, 304, 334};
    const uint32_t year = now / kTicksPerYear;
    for (uint32_t y = year;; ++y)
        for (uint32_t month : {3u, 6u, 9u, 12u}) {
            // December has no following entry in the table, so its end is taken as the first day
            // of the next year.
            const uint32_t days = (month == 12 ? (y + 1) * kDaysPerYear : y * kDaysPerYear + kFirstDayOfMonth[month]);
            if (uint64_t{days} * kTicksPerDay > now) return days * kTicksPerDay;
        }
}

// ---- The mouse ---------------------------------------------------------------

int CBankParchment::RowAt(Point3 p) const {
    if (m_state < kTakeLoan || m_state > kSellShares) return -1;
    // From the text's left edge to 20 pixels short of the scroll bar, which
    // stands at the right end of the list's track.
    const Rect track = TrackRect(kDebtRows);
    const int trackTop = track.top;
    const int right = track.right - m_listA.m_scrollbar.GetWidth() - 20;
    // The loan offers begin 20 pixels above the track. The other pages start at the track itself
    // and return -1 for that strip.
    const int listTop = trackTop - 20;
    const int bottom = trackTop + kDebtRows * RowHeight() + 50;
    if (p.x < GetX() + 50 || p.x >= right || p.y < listTop || p.y >= bottom) return -1;
    switch (m_state) {
    case kTakeLoan: return (p.y - listTop) / kOfferBlock;
    // With the track at 300, rows of 16 and first visible row 2, a point at 335 gives 35 / 16 = 2,
    // plus 2, so row 4. The row may lie past the end of the list; the page's update drops such a
    // selection.
    case kRepayLoan: return p.y < trackTop ? -1 : (p.y - trackTop) / RowHeight() + m_listA.GetFirstRow();
    case kGrantLoan: return p.y < trackTop ? -1 : (p.y - trackTop) / kRequestBlock;
    default: return p.y < trackTop ? -1 : (p.y - trackTop) / kShareBlock + m_listB.GetFirstRow();
    }
}

void CBankParchment::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    if (!IsShown() || m_state < kTakeLoan || m_state > kSellShares) return;
    const int row = RowAt(point);
    const int hover = m_hover, selected = m_selected;
    m_hover = row;
    // A press outside the rows stores -1 and so clears the choice. The mouse only records rows
    // here; the update methods check them and act.
    if (event == kMouseLeftDown) m_selected = row;
    if (m_hover != hover || m_selected != selected) Repaint();
}

} // namespace velmora
