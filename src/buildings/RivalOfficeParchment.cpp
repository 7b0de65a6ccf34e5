// Another merchant's trading office: the town's merchants and the offer letter.
#include "buildings/RivalOfficeParchment.h"
#include "common/InterfaceTexts.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "buildings/BankParchment.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/GoodsDisplayOrder.h"
#include "parchments/ParchmentPainter.h"
#include "rules/AnswerCommands.h"
#include "rules/MerchantOffers.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

constexpr int kRivalAlignLeft = 1, kRivalAlignRight = 2, kRivalAlignCentre = 3;
// Where the choice list's section number is kept in the parchment script.
constexpr const char* kRivalChoiceSection = "SIDEMENU_STATISTIK";
const std::string kRivalNoOfficeWarning(kOfferTexts[10]);

// The results serve only as sort keys. The cast to unsigned char is needed because tolower is
// undefined for negative values, which accented letters have where char is signed.
std::string RivalLowerCase(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

CRivalOfficeParchment::CRivalOfficeParchment() : CDialogBG("CDialogBG") {
    SetVisible(false);
    m_asked.SetValue(&m_askedValue);
    m_offered.SetValue(&m_offeredValue);
}

// Close takes the controls off the screen before they are destroyed; it returns at once when the
// window is not open.
CRivalOfficeParchment::~CRivalOfficeParchment() { Close(); }

const CGameState& CRivalOfficeParchment::State() const { return TheSession().State(); }

uint16_t CRivalOfficeParchment::LocalMerchant() const { return static_cast<uint16_t>(State().seat.localMerchant); }

bool CRivalOfficeParchment::Load(std::string file, int) {
    g_ResourceTable.LoadTexList(file, kTextureList);
    m_close.Load(CButtonTemplates::kScript, kCloseTemplate);
    m_send.Load(CButtonTemplates::kScript, kWideTemplate);
    m_send.SetText(std::string(kOfferTexts[0]));
    m_send.SetColor(0, kDisabledText);
    m_item.Load(CButtonTemplates::kScript, kWideTemplate);
    m_item.SetText(std::string(kOfferTexts[9]));
    for (CKestrelButton* b : {&m_askedMinus, &m_offeredMinus, &m_askedPlus, &m_offeredPlus}) {
        b->Load(CButtonTemplates::kScript, kSmallTemplate);
        b->SetType(CKestrelButton::kPermanent);
    }
    m_askedMinus.SetText("-");
    m_offeredMinus.SetText("-");
    m_askedPlus.SetText("+");
    m_offeredPlus.SetText("+");
    m_asked.Load(file, kBoxSection);
    m_offered.Load(file, kBoxSection);
    m_asked.SetValue(&m_askedValue);
    m_offered.SetValue(&m_offeredValue);
    // A script without the entry gives 0, and the list is then drawn without icons. A sheet
    // already in the table is not loaded twice.
    m_iconId = g_ScriptCache.GetInt(kSection, "HausID", 0, file);
    if (m_iconId > 0 && !g_ResourceTable.FindByID(m_iconId)) g_ResourceTable.LoadTexture(file, m_iconId);
    m_scroll.m_scrollbar.Load(CParchmentBase::kScript, kScrollbarSection);
    m_choice.Load(CParchmentBase::kScript,
                  g_ScriptCache.GetInt(kRivalChoiceSection, "ParchmentID", 0, CParchmentBase::kScript));
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_send, &m_item, &m_askedMinus, &m_askedPlus,
                                                          &m_offeredMinus, &m_offeredPlus, &m_asked, &m_offered})
        d->SetVisible(false);
    return true;
}

// ---- Reading the game ---------------------------------------------------------

std::vector<CRivalOfficeParchment::OfferGood> CRivalOfficeParchment::OfferableGoods(const CGameState& state,
                                                                                    uint16_t merchant, uint8_t town) {
    // The list holds whole units only, in the order goods are displayed. The rules take an 8-bit
    // merchant, so a larger number gives an empty list instead of being cut to someone else's.
    std::vector<OfferGood> out;
    if (merchant > 0xFF) return out;
    for (uint8_t good : GoodsDisplayOrder) {
        if (good >= kTradeGoodsCount) continue;
        const bool loads = IsLoadGood(good);
        // Integer division drops the remainder: a stock of two and a half loads counts as 2, and
        // less than one whole load or barrel leaves the good out.
        const int32_t units =
            OfferableGoodsUnits(state, static_cast<uint8_t>(merchant), town, good) / (loads ? kLoad : kBarrel);
        if (units >= 1) out.push_back({good, units, loads});
    }
    return out;
}

// Joins the rank word, the initial with a full stop and the family name; without a first name the
// initial and its full stop are left out. An unknown merchant gives an empty text.
std::string CRivalOfficeParchment::MerchantName(const CGameState& state, uint16_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return {};
    std::string text(CBankParchment::RankWord(m->GetHomeTownLevel()));
    text += ' ';
    const std::string_view first = m->GetFirstName(state.names);
    if (!first.empty()) {
        text += first[0];
        text += ". ";
    }
    text += m->GetFamilyName(state.names);
    return text;
}

// Uses the tick stored by OpenLetter, not the present one, so the date on the letter stays still
// while game time runs and equals the one BuildOffer sends.
std::string CRivalOfficeParchment::DateLine() const {
    const CGameState& state = State();
    std::string line;
    if (m_town >= 0 && static_cast<uint32_t>(m_town) < state.world.GetTownCount())
        line = std::string(state.names.GetTownName(static_cast<uint32_t>(m_town)));
    return line + ", " + std::string(kOfferTexts[5]) + " " + ShortDateText(m_offerTick);
}

void CRivalOfficeParchment::SortMerchants() {
    const CGameState& state = State();
    // Family name first, then first name, both in lower case; the pair compares them in that
    // order. A number with no merchant gets two empty names and moves to the front.
    auto key = [&](uint16_t merchant) {
        const CMerchant* m = state.world.GetMerchant(merchant);
        if (!m) return std::pair<std::string, std::string>{};
        return std::pair{RivalLowerCase(m->GetFamilyName(state.names)), RivalLowerCase(m->GetFirstName(state.names))};
    };
    // An insertion sort: the building counts move with their merchants, and
    // equal names keep the town's order.
    for (size_t i = 1; i < m_merchants.size(); ++i) {
        // Both values are saved before the shifting overwrites slot i. With names b, a and counts
        // 3, 5, the inner loop moves b and its 3 to slot 1, and a lands in slot 0 with its 5.
        const uint16_t merchant = m_merchants[i], count = m_counts[i];
        const auto k = key(merchant);
        size_t j = i;
        for (; j > 0 && key(m_merchants[j - 1]) > k; --j) {
            m_merchants[j] = m_merchants[j - 1];
            m_counts[j] = m_counts[j - 1];
        }
        m_merchants[j] = merchant;
        m_counts[j] = count;
    }
}

// ---- Opening and the two pages -----------------------------------------------------

int CRivalOfficeParchment::RollerWidth() const {
    FrameRect roller;
    return GetRollerPiece(0, roller) ? roller.width : 0;
}

int CRivalOfficeParchment::GetPaperX() const { return GetX() + RollerWidth(); }

// A roller stands at each side, so its width counts twice: 600 pixels with 40-pixel rollers leave
// 520, beginning 40 from the left edge.
int CRivalOfficeParchment::GetPaperWidth() const { return GetWidth() - 2 * RollerWidth(); }

// Does nothing visible when already open or when the source names no valid town; m_shown then
// stays as it was, and the methods that test it do nothing while it is false.
void CRivalOfficeParchment::Open() {
    if (m_shown) return;
    const CGameState& state = State();
    m_town = m_townSource ? m_townSource() : -1;
    if (m_town < 0 || static_cast<uint32_t>(m_town) >= state.world.GetTownCount()) return;
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen) screen->AddChild(this);
    m_merchants.clear();
    m_counts.clear();
    // m_merchants and m_counts run in parallel, so the same index must name the same merchant in
    // both; SortMerchants keeps them paired.
    for (const KontorListEntry& e : state.world.ListKontorsInTown(static_cast<uint32_t>(m_town), LocalMerchant())) {
        m_merchants.push_back(e.merchant);
        m_counts.push_back(e.staff);
    }
    SortMerchants();
    const int n = GetMerchantCount();
    const int T = std::max(GetTileSize(), 1);
    CentreScroll(kTilesAcross, n > kShortListMost ? kTallListTiles : n * kListRowPixels / T + kListExtraTiles,
                 CDialogParchment::GetViewArea(), kDepth);
    // The scroll must have its size first, since the places computed after this are taken from the
    // width and height it now has. OpenLetter follows the same order.
    CParchmentBase::Open();
    // Places are measured on the paper, between the rollers.
    const int x = GetPaperX(), y = GetY(), w = GetPaperWidth(), h = GetHeight();
    m_close.SetPos(x + w - 60, y + h - 60, 0);
    m_close.SetVisible(true);
    m_send.SetText(std::string(kOfferTexts[0]));
    m_send.SetPos(x + (w - m_send.GetWidth()) / 2, y + h - 80, 0);
    m_send.SetVisible(true);
    m_send.Enable(false);
    if (screen) {
        screen->AddChild(&m_close);
        screen->AddChild(&m_send);
    }
    m_shown = true;
    SetVisible(true);
    // The bar beside the rows, one row a step; it shows only for a list
    // longer than the tall scroll's ten rows.
    CVQScrollbar& bar = m_scroll.m_scrollbar;
    m_scroll.Reset();
    bar.SetPosition(0);
    if (bar.IsLoaded()) {
        bar.SetRange(Rect{x + kListLeft, y + kListTop, x + w - 23, y + kListTop + kListRows * kListRowPixels},
                     n * kListRowPixels, kListRowPixels, screen);
        m_scroll.SetCount(n);
        bar.SetVisible(n >= kBarFrom);
    }
    m_hover = m_selected = -1;
    // A first row of 0 differs from -1, so the first Update repaints the list and looks up the row
    // under the pointer.
    m_firstRow = -1;
    m_page = 0;
    // The letter's controls wait hidden.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_item, &m_askedMinus, &m_askedPlus, &m_offeredMinus,
                                                          &m_offeredPlus, &m_asked, &m_offered}) {
        d->SetVisible(false);
        if (screen) screen->AddChild(d);
    }
    // The upper limit of 0 holds the offered amount at nothing until ApplyChosenItem sets the real
    // maximum for the chosen item.
    m_offered.SetMinimum(0);
    m_offered.SetMaximum(0);
    m_offered.SetValue(0);
    m_asked.SetMinimum(0);
    m_asked.SetMaximum(kMaxAskedGold);
    m_asked.SetValue(0);
    // Zero means no answer from the choice list yet. UpdateLetter treats a positive value as a
    // choice and any other nonzero value as a list closed without one.
    m_choiceResult = 0;
    m_chosen = CChoiceParchment::kNoneChosen;
    m_goldChosen = m_barrelChosen = m_loadChosen = m_itemChosenBefore = false;
    m_picked = PickedItem{};
    m_kind = kNoItem;
    m_item.SetText(std::string(kOfferTexts[9]));
}

void CRivalOfficeParchment::PressRow(int row) {
    if (!m_shown || m_page != 0) return;
    // A row outside the list becomes -1, and so does a computer merchant below, so m_selected
    // names a human merchant or nothing. The send button follows it.
    m_selected = row >= 0 && row < GetMerchantCount() ? row : -1;
    // Computer traders answer no letters: they cannot be chosen.
    const CMerchant* m =
        m_selected >= 0 ? State().world.GetMerchant(m_merchants[static_cast<size_t>(m_selected)]) : nullptr;
    if (!m || m->IsComputer()) m_selected = -1;
    m_send.Enable(m_selected >= 0);
    Repaint();
}

void CRivalOfficeParchment::HandleMouseEvent(Point3 point, int event) {
    if (!m_shown || m_page != 0) return;
    const int x = GetPaperX(), y = GetY();
    const int shown = std::min(GetMerchantCount(), kListRows);
    const bool inside = point.x >= x + kListLeft && point.x < x + kListRight && point.y >= y + kListTop &&
                        point.y < y + kListTop + shown * kListRowPixels;
    int hover = -1;
    if (inside) {
        const int first = m_scroll.IsBarShown() ? std::max(m_scroll.GetFirstRow(), 0) : 0;
        // The row under the pointer plus the first visible one: with 3 rows scrolled away, a
        // pointer one row height below the list's top gives 1 + 3 = 4.
        hover = (point.y - (y + kListTop)) / kListRowPixels + first;
        if (hover >= GetMerchantCount()) hover = -1;
    }
    if (hover != m_hover) {
        m_hover = hover;
        Repaint();
    }
    if (event == kMouseLeftDown) PressRow(hover);
}

void CRivalOfficeParchment::OpenLetter() {
    if (m_selected < 0 || m_selected >= GetMerchantCount()) return;
    // This must be the base class's Close: the class's own would empty the merchant list, from
    // which the addressee is still read below, and take the buttons off the screen.
    CDialogBG::Close();
    CentreScroll(kTilesAcross, kLetterTiles, CDialogParchment::GetViewArea(), kDepth);
    CParchmentBase::Open();
    const int x = GetPaperX(), y = GetY(), w = GetPaperWidth(), h = GetHeight();
    m_close.SetPos(x + w - 60, y + h - 60, 0);
    m_send.SetText(std::string(kOfferTexts[0]));
    m_send.SetPos(x + (w - m_send.GetWidth()) / 2, y + h - 80, 0);
    m_send.Enable(false);
    m_page = 1;
    // The list does not return while the window stays open, because m_page goes back to 0 only in
    // Close and in the next Open.
    m_scroll.m_scrollbar.RemoveFromScreen();
    m_offerTick = State().world.tick;
    m_addressee = m_merchants[static_cast<size_t>(m_selected)];
    // What he offers: the item, then its amount between a minus and a plus,
    // its unit sign in the gap after the field; then the gold he asks. The
    // rows start at the letter's margin, and the gap after the wide item
    // plaque shrinks so that the row stays on the paper.
    const int offerY = y + 130;
    m_item.SetPos(x + kLetterMargin, offerY, 0);
    const int amountWidth = m_offeredMinus.GetWidth() + kFieldGap + m_offered.GetWidth() + kSymbolGap +
                            m_offeredPlus.GetWidth();
    const int itemEnd = m_item.GetX() + m_item.GetWidth();
    // Takes what is left between the item plaque and the right margin after the amount controls,
    // but no more than kItemGap and no less than kFieldGap. On a paper too narrow for the row the
    // lower limit wins, so the controls do not overlap the plaque.
    const int gap = std::clamp(x + w - kLetterMargin - amountWidth - itemEnd, kFieldGap, kItemGap);
    m_offeredMinus.SetPos(itemEnd + gap, offerY, 0);
    m_offered.SetPos(m_offeredMinus.GetX() + m_offeredMinus.GetWidth() + kFieldGap, offerY, 0);
    m_offeredPlus.SetPos(m_offered.GetX() + m_offered.GetWidth() + kSymbolGap, offerY, 0);
    const int askY = y + 190;
    m_askedMinus.SetPos(x + kLetterMargin, askY, 0);
    m_asked.SetPos(m_askedMinus.GetX() + m_askedMinus.GetWidth() + kFieldGap, askY, 0);
    m_askedPlus.SetPos(m_asked.GetX() + m_asked.GetWidth() + kSymbolGap, askY, 0);
    m_item.SetVisible(true);
    ShowLetterControls(true);
    // This turns the send button on together with the rest, so it has to be turned off again
    // afterwards.
    EnableLetterControls(true);
    // Nothing to send before an item is chosen.
    m_send.Enable(false);
    Repaint();
}

void CRivalOfficeParchment::ShowLetterControls(bool shown) {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_askedMinus, &m_askedPlus, &m_asked})
        d->SetVisible(shown);
    // A ship has no amount.
    const bool amount = shown && m_kind != kShipItem;
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_offeredMinus, &m_offeredPlus, &m_offered})
        d->SetVisible(amount);
}

// The close button is not in the list, so its state stays as it is while the choice list is open.
// UpdateLetter reads the state of m_item as the sign whether the letter takes input.
void CRivalOfficeParchment::EnableLetterControls(bool on) {
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_send, &m_item, &m_askedMinus, &m_askedPlus,
                                                          &m_offeredMinus, &m_offeredPlus, &m_asked, &m_offered})
        if (d->IsEnabled() != on) d->Enable(on);
}

void CRivalOfficeParchment::PressItem() {
    if (!m_shown || m_page != 1) return;
    const CGameState& state = State();
    const uint16_t me = LocalMerchant();
    const CMerchant* merchant = state.world.GetMerchant(me);
    if (!merchant) return;
    // Clears the last answer, so UpdateLetter waits for the new one. The kept m_picked is
    // untouched, and with it the item on the letter.
    m_choiceResult = 0;
    m_goods = OfferableGoods(state, me, static_cast<uint8_t>(m_town));
    m_ships.clear();
    if (auto ships = state.ships.ListShipsInTown(state.world, me, static_cast<uint8_t>(m_town), kOfferableShips))
        m_ships = std::move(*ships);
    m_goldEntries = merchant->cash > 0 ? 1 : 0;
    // Running ends of the three sections. With one gold entry, 3 goods and 2 ships they are 1, 4
    // and 6: entry 0 is gold, 1 to 3 are goods, 4 and 5 are ships. TakeChoice depends on this
    // order. Both sums are capped to fit in 8 bits.
    m_goldAndGoods = static_cast<uint8_t>(std::min<size_t>(m_goldEntries + m_goods.size(), 0xFF));
    m_allEntries = static_cast<uint8_t>(std::min<size_t>(m_goldAndGoods + m_ships.size(), 0xFF));
    CChoiceParchment::Request& r = m_choice.GetRequest();
    // A fresh request is needed because the vectors below are filled with push_back and would
    // otherwise still hold the entries of the last opening.
    r = CChoiceParchment::Request{};
    r.kind = CChoiceParchment::kOffers;
    r.count = m_goldEntries;
    r.secondCount = static_cast<uint16_t>(m_goods.size());
    r.thirdCount = static_cast<uint16_t>(m_ships.size());
    for (const OfferGood& g : m_goods) {
        r.items.push_back(g.good);
        r.amounts.push_back(g.units);
        r.unitFlags.push_back(g.loads ? 1 : 0);
    }
    r.ships = m_ships;
    r.done = &m_choiceResult;
    r.result = &m_chosen;
    m_choice.Open();
    // Locks the letter behind the list; UpdateLetter unlocks it once the list has answered and is
    // no longer shown.
    EnableLetterControls(false);
}

// Turns the letter into a command, or into nothing when the item, the amount or a number is not
// fit to send. It changes no state, so PressSend can call it before closing.
std::optional<CGameCommand> CRivalOfficeParchment::BuildOffer() const {
    if (m_page != 1 || m_kind == kNoItem || (m_choiceResult <= 0 && !m_itemChosenBefore)) return std::nullopt;
    const CGameState& state = State();
    const uint16_t me = LocalMerchant();
    if (me > 0xFF || m_town < 0 || m_town > 0xFF || m_addressee > 0xFF) return std::nullopt;
    const int32_t asked = std::clamp(m_asked.m_value, 0, kMaxAskedGold);
    const int32_t amount = std::max(m_offered.m_value, 0);
    uint8_t kind = CMerchantOffer::kMoney;
    int32_t value = 0;
    // What value means depends on the kind: the amount of gold, the good and its amount packed
    // together, or the ship's index.
    switch (m_kind) {
    case kGoldItem:
        if (amount <= 0) return std::nullopt;
        value = amount;
        break;
    case kGoodsItem:
        // The amount shares value with the good and has 16 bits, so 65535 is the most that fits.
        if (amount <= 0 || amount > 0xFFFF) return std::nullopt;
        kind = CMerchantOffer::kGoods;
        value = CGameCommand::Pack16(m_picked.good, static_cast<uint16_t>(amount));
        break;
    case kShipItem: {
        // The ship as a fresh look at the port finds it: one that sailed,
        // was sold or joined a convoy is not offered at all (an index of 0
        // would name somebody's real ship).
        if (!IsOfferableShip(state, static_cast<uint8_t>(me), static_cast<uint8_t>(m_town), m_picked.ship))
            return std::nullopt;
        kind = CMerchantOffer::kShip;
        value = m_picked.ship;
        break;
    }
    default: return std::nullopt;
    }
    return ToCommand(cmd::MakeOffer{static_cast<int32_t>(m_offerTick), asked, static_cast<uint8_t>(me),
                                    static_cast<uint8_t>(m_addressee), static_cast<uint8_t>(m_town), kind, value});
}

void CRivalOfficeParchment::PressSend() {
    if (!m_shown) return;
    if (m_page == 0) {
        if (m_selected >= 0) OpenLetter();
        return;
    }
    // The offer must be built before Close, which sets m_page to 0, as BuildOffer refuses anything
    // but page 1.
    const std::optional<CGameCommand> offer = BuildOffer();
    const bool goods = offer && m_kind == kGoodsItem;
    const bool office = State().world.FindKontor(LocalMerchant(), static_cast<uint16_t>(std::max(m_town, 0))) != nullptr;
    Close();
    if (!offer) return;
    TheSession().QueueCommand(*offer);
    // Goods a ship holds back for an offer are lost when she sails.
    if (goods && !office && m_text) {
        CParchmentDesc desc;
        desc.text = kRivalNoOfficeWarning;
        desc.aspect = CParchmentDesc::kQuestionAspect;
        m_text->Show(std::move(desc));
    }
}

void CRivalOfficeParchment::TakeChoice() {
    // The entry of the list as it was offered: gold, then the goods, then
    // the ships. What it names is kept, so that a list opened again and
    // closed without a choice leaves the item as it was.
    const int chosen = m_chosen;
    m_picked = PickedItem{};
    if (chosen < m_goldEntries) {
        m_picked.kind = kGoldItem;
    } else if (chosen < m_goldAndGoods) {
        const OfferGood& g = m_goods[static_cast<size_t>(chosen - m_goldEntries)];
        m_picked.kind = kGoodsItem;
        m_picked.good = g.good;
        m_picked.loads = g.loads;
    } else if (chosen < m_allEntries) {
        m_picked.kind = kShipItem;
        m_picked.ship = m_ships[static_cast<size_t>(chosen - m_goldAndGoods)];
    }
    m_itemChosenBefore = true;
}

void CRivalOfficeParchment::ApplyChosenItem() {
    // m_choiceResult stays positive after a choice, so this runs at each update of the letter and
    // gives the same item until the list is opened again.
    if (m_choiceResult > 0) TakeChoice();
    const CGameState& state = State();
    const CMerchant* me = state.world.GetMerchant(LocalMerchant());
    std::string caption(kOfferTexts[9]);
    // Stays 0 when the chosen goods are gone; the amount is then cut to 0 and UpdateLetter turns
    // the send button off.
    int maximum = 0;
    int16_t kind = kNoItem;
    m_goldChosen = m_barrelChosen = m_loadChosen = false;
    if (m_picked.kind == kGoldItem) {
        caption = "Oro";
        maximum = me ? std::max(me->cash, 0) : 0;
        kind = kGoldItem;
        m_goldChosen = true;
    } else if (m_picked.kind == kGoodsItem) {
        caption = std::string(GoodName(m_picked.good));
        // What is there now: cargo may have been sold since the choice.
        for (const OfferGood& now : OfferableGoods(state, LocalMerchant(), static_cast<uint8_t>(m_town)))
            if (now.good == m_picked.good) maximum = now.units;
        kind = kGoodsItem;
        (m_picked.loads ? m_loadChosen : m_barrelChosen) = true;
    } else if (m_picked.kind == kShipItem) {
        const CShip* ship = state.ships.GetShip(m_picked.ship);
        // The bound keeps the read inside the array even if a name fills it without a closing
        // zero.
        if (ship) caption.assign(ship->name, strnlen(ship->name, sizeof ship->name));
        // A ship that can no longer be offered turns the kind into kNoItem, which disables
        // sending, though its name stays on the plaque.
        kind = IsOfferableShip(state, static_cast<uint8_t>(LocalMerchant()), static_cast<uint8_t>(m_town),
                               m_picked.ship)
                   ? kShipItem
                   : kNoItem;
    }
    // The kind has to be stored before ShowLetterControls, which reads it to hide the amount
    // fields for a ship.
    if (kind != m_kind) {
        m_kind = kind;
        ShowLetterControls(true);
        Repaint();
    }
    if (m_item.GetText() != caption) {
        m_item.SetText(caption);
        Repaint();
    }
    // When the stock or cash shrinks, a larger amount already entered follows it down: 12 with a
    // new maximum of 8 becomes 8.
    if (m_offered.m_maximum != maximum) {
        m_offered.SetMaximum(maximum);
        if (m_offered.m_value > maximum) m_offered.SetValue(maximum);
    }
}

// Moves the value by at most one per call and then sets the buttons from the new value. With a
// maximum of 5 and a value of 4, a click on plus gives 5, turns plus off and leaves minus on.
void CRivalOfficeParchment::StepButtons(CNumericEditBox& box, CKestrelButton& minus, CKestrelButton& plus,
                                        int maximum) {
    const int value = std::max(box.m_value, 0);
    if (minus.WasClicked() && value > 0) box.SetValue(value - 1);
    else if (plus.WasClicked() && value < maximum) box.SetValue(value + 1);
    const int now = std::max(box.m_value, 0);
    if (minus.IsEnabled() != (now > 0)) minus.Enable(now > 0);
    if (plus.IsEnabled() != (now < maximum)) plus.Enable(now < maximum);
}

void CRivalOfficeParchment::UpdateLetter() {
    // Both clicks end the update early: PressItem may have just locked the controls, and PressSend
    // closes the window, so the steps below no longer apply.
    if (m_item.WasClicked()) {
        PressItem();
        return;
    }
    if (m_send.WasClicked()) {
        PressSend();
        return;
    }
    if (m_choiceResult != 0) {
        if (!m_choice.IsShown()) EnableLetterControls(true);
        if (m_choiceResult > 0 || m_itemChosenBefore) ApplyChosenItem();
        if (m_kind == kGoldItem || m_kind == kGoodsItem)
            StepButtons(m_offered, m_offeredMinus, m_offeredPlus, m_offered.m_maximum);
    }
    // While the list is open m_item is disabled, and this test keeps StepButtons from turning the
    // minus and plus buttons on again behind it.
    if (m_item.IsEnabled()) StepButtons(m_asked, m_askedMinus, m_askedPlus, kMaxAskedGold);
    // A ship needs no amount; gold and goods need more than 0. The asked gold is not tested, so an
    // offer may ask for nothing.
    const bool ready = m_kind == kShipItem || ((m_kind == kGoldItem || m_kind == kGoodsItem) && m_offered.m_value > 0);
    const bool sendable = ready && m_item.IsEnabled();
    if (m_send.IsEnabled() != sendable) m_send.Enable(sendable);
}

void CRivalOfficeParchment::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_page == 1) {
        UpdateLetter();
        return;
    }
    if (m_scroll.Update() || m_scroll.GetFirstRow() != m_firstRow) {
        m_firstRow = m_scroll.GetFirstRow();
        Repaint();
        // Other rows lie under the pointer now.
        HandleMouseEvent(Point3{g_MouseX, g_MouseY, 0}, kMouseMove);
    }
    if (m_send.WasClicked()) PressSend();
}

void CRivalOfficeParchment::Repaint() {
    if (m_shown) g_ScreenList.AddClipRect(ScreenArea());
}

// ---- Drawing -----------------------------------------------------------------------------------

void CRivalOfficeParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    DrawBackground(Point3{GetX() + origin.x, GetY() + origin.y, 0});
    const Point3 p{GetPaperX() + origin.x, GetY() + origin.y, 0};
    IParchmentPainter& painter = ParchmentPainter();
    const CGameState& state = State();
    const int w = GetPaperWidth();
    if (m_page == 0) {
        const std::string_view title = kOfferTexts[1];
        // The highlight goes first, one pixel right and down, so that the caption painted
        // afterwards covers it except for an edge.
        painter.Text(kTitleFont, kRivalAlignCentre, p.x + w / 2 + 1, p.y + 31, title, kCaptionHighlight);
        painter.Text(kTitleFont, kRivalAlignCentre, p.x + w / 2, p.y + 30, title, kCaptionText);
        painter.Text(kHeadingFont, kRivalAlignLeft, p.x + kListLeft, p.y + 80, kOfferTexts[2], kCaptionText);
        painter.Text(kHeadingFont, kRivalAlignLeft, p.x + kNameRight, p.y + 80, kOfferTexts[3], kCaptionText);
        const CPackedTexture* icons = m_iconId > 0 ? g_ResourceTable.FindByID(m_iconId) : nullptr;
        // Must follow the same rule as HandleMouseEvent, or the highlighted row would not be the
        // one under the pointer.
        const int first = m_scroll.IsBarShown() ? std::max(m_scroll.GetFirstRow(), 0) : 0;
        for (int i = first; i < std::min(first + kListRows, GetMerchantCount()); ++i) {
            const int y = p.y + kListTop + (i - first) * kListRowPixels;
            const uint16_t merchant = m_merchants[static_cast<size_t>(i)];
            const CMerchant* m = state.world.GetMerchant(merchant);
            if (!m) continue;
            auto icon = [&](int frame, int x) {
                int texture = 0;
                FrameRect r{};
                if (icons && icons->GetFrame(frame, &texture, r))
                    painter.Picture(texture, r.x, r.y, x, y, r.width, r.height, kOpaqueWhite);
            };
            if (!m->IsComputer()) icon(kPlayerIcon, p.x + 20);
            if (m->homeTown == static_cast<uint32_t>(m_town)) icon(kResidentIcon, p.x + 40);
            const uint32_t colour = i == m_hover ? kHoverColour : i == m_selected ? kSelectedColour : kCaptionText;
            // The name stops short of the count's column.
            std::string name = MerchantName(state, merchant);
            ITextMetrics& metrics = DefaultTextMetrics();
            while (!name.empty() && metrics.TextWidth(kTextFont, name) > kNameRight - kListLeft) name.pop_back();
            painter.Text(kTextFont, kRivalAlignLeft, p.x + kListLeft, y, name, colour);
            char count[16];
            std::snprintf(count, sizeof count, "%i", int{m_counts[static_cast<size_t>(i)]});
            painter.Text(kTextFont, kRivalAlignLeft, p.x + kNameRight, y, count, colour);
        }
        return;
    }
    painter.Text(kTextFont, kRivalAlignRight, p.x + w - kLetterMargin, p.y + 60, DateLine(), kCaptionText);
    painter.Text(kTextFont, kRivalAlignLeft, p.x + kLetterMargin, p.y + 60, kOfferTexts[4], kCaptionText);
    if (const CMerchant* to = state.world.GetMerchant(m_addressee))
        painter.Text(kTextFont, kRivalAlignLeft, p.x + kLetterMargin, p.y + 80,
                     std::string(to->GetFirstName(state.names)) + " " + std::string(to->GetFamilyName(state.names)),
                     kCaptionText);
    painter.Text(kTextFont, kRivalAlignLeft, p.x + kLetterMargin, p.y + 100, kOfferTexts[6], kCaptionText);
    painter.Text(kTextFont, kRivalAlignLeft, p.x + kLetterMargin, p.y + 160, kOfferTexts[7],
                 kCaptionText);
    // Sets the sign 4 pixels after the field and centres it in height: a 20-pixel sign beside a
    // 30-pixel field starts 5 pixels lower than the field.
    auto symbol = [&](int id, const CDrawable& field) {
        int texture = 0;
        FrameRect r{};
        if (g_ResourceTable.GetFrame(id, 0, &texture, r))
            painter.Picture(texture, r.x, r.y, field.GetX() + origin.x + field.GetWidth() + 4,
                            field.GetY() + origin.y + (field.GetHeight() - r.height) / 2, r.width, r.height,
                            kOpaqueWhite);
    };
    symbol(kMoneySymbol, m_asked);
    if (m_kind == kGoldItem) symbol(kMoneySymbol, m_offered);
    else if (m_kind == kGoodsItem) symbol(m_loadChosen ? kLoadSymbol : kBarrelSymbol, m_offered);
}

// ---- Closing -----------------------------------------------------------------------------------

void CRivalOfficeParchment::RemoveFromScreen(CDrawable& d) {
    d.SetVisible(false);
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->RemoveChild(&d);
}

// Runs once per opening because of the m_shown test, so the destructor, PressSend, Update and
// ReleaseControls can call it without checking first.
void CRivalOfficeParchment::Close() {
    if (!m_shown) return;
    // The choice list goes first, while the goods and ships in which its answer is looked up still
    // exist.
    m_choice.Close();
    CDialogBG::Close();
    m_shown = false;
    for (CKestrelButton* b : {&m_close, &m_send}) {
        b->SetState(0);
        RemoveFromScreen(*b);
    }
    m_scroll.m_scrollbar.RemoveFromScreen();
    m_scroll.Reset();
    RemoveFromScreen(*this);
    m_merchants.clear();
    m_counts.clear();
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_item, &m_askedMinus, &m_askedPlus, &m_offeredMinus,
                                                          &m_offeredPlus, &m_asked, &m_offered})
        RemoveFromScreen(*d);
    // A hidden field must not keep the keyboard; the focus is given up only if the field has it.
    if (m_asked.HasKeyFocus()) m_asked.ClearKeyFocus();
    if (m_offered.HasKeyFocus()) m_offered.ClearKeyFocus();
    m_goods.clear();
    m_ships.clear();
    m_page = 0;
    m_hover = m_selected = -1;
}

// Close comes before the resets so that the buttons are off the screen by then. The scrollbar is
// removed here as well because Close returns early when the window is not open.
void CRivalOfficeParchment::ReleaseControls() {
    Close();
    for (CKestrelButton* b : {&m_close, &m_send, &m_item, &m_askedMinus, &m_askedPlus, &m_offeredMinus, &m_offeredPlus})
        b->Reset();
    m_scroll.m_scrollbar.RemoveFromScreen();
}

void CRivalOfficeParchment::ExcludeFromClip() {
    if (!m_shown || !HasTileMap()) return;
    FrameRect roller;
    // The rectangle leaves out the rollers and the alpha edge. At x 100 with a width of 600, alpha
    // 8 and rollers of 40 it runs from 148 to 652; the top edge is cut by only half of alpha.
    const int alpha = GetAlphaPixels(), rw = GetRollerPiece(0, roller) ? roller.width : 0;
    rdx_SubClipRect_4i(GetX() + alpha + rw, GetY() + alpha / 2, GetX() + GetWidth() - alpha - rw,
                       GetY() + GetHeight() - alpha);
}

} // namespace velmora
