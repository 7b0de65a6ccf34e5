// What a click in the trade window does: the quantity step, how far one
// click is bounded by what the giving partner holds and by the room of the
// receiving one, the prices on the buttons and under the pointer, and the
// command each click queues. The window decides no trade: the command's
// handler cuts a purchase to stock, room and cash, refuses a boycotted
// market, and the window shows the outcome on a later frame.
#include "parchments/TradeParchment.h"

#include "2DLib/RDXWnd.h"
#include "common/Goods.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TownInfoDialog.h"
#include "rules/MarketCommands.h"
#include "rules/OfficeCommands.h"
#include "rules/WeaponCommands.h"
#include "session/GameSession.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Capacities and command amounts count in these raw units, while m_left and m_right hold display
// units; comparing the two without multiplying by a unit size gives a wrong bound.
constexpr int32_t kBarrel = kBarrelUnits;
// A load good moves in whole loads: ten barrels.
constexpr int32_t kBarrelsPerLoad = kLoadUnits / kBarrelUnits;
// Goes out as the weapon type of the first ship weapon row; HandleWeaponRow casts it to an
// unsigned field, where it becomes 0xFFFFFFFF.
constexpr int32_t kDaggers = -1;
// Directions of commands 8 and 27.
constexpr int32_t kToShip = 1;
// Used by the goods transfers. The weapons command has its own constant of the same name, which is
// why HandleWeaponRow writes it qualified.
constexpr int32_t kToOffice = 0;

// Amounts are computed in 64 bits and pinned to the 32-bit range here, so a huge product saturates
// instead of wrapping to a negative amount.
int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// A market trade of the partner ship or convoy, or goods between it and the
// office: the layouts of a ship and a convoy are alike.
template <class C> C PartnerTrade(int64_t amount, int32_t partner, int good, uint32_t merchant, int32_t town) {
    // The good comes before the partner here, and in OfficeTransfer the partner comes before the
    // good. Both are 16-bit values, so swapping them would still compile.
    return C{Clamp32(amount), static_cast<uint16_t>(good), static_cast<uint16_t>(partner), static_cast<uint16_t>(merchant),
             static_cast<uint16_t>(town)};
}
template <class C> C OfficeTransfer(int64_t amount, int32_t partner, int good, uint32_t merchant, bool toShip) {
    return C{Clamp32(amount), static_cast<uint16_t>(partner), static_cast<uint16_t>(good), static_cast<uint16_t>(merchant),
             static_cast<uint8_t>(toShip ? kToShip : kToOffice)};
}

// An office's trade with the market: the window's index is the office's
// merchant, and the merchant goes once more beside the town.
template <class C> C OfficeTrade(int32_t amount, int good, int32_t index, uint32_t merchant, int32_t town) {
    // The amount is taken as 32 bits already, so callers clamp it first.
    return C{amount, static_cast<uint16_t>(good), static_cast<uint16_t>(index), static_cast<uint16_t>(merchant),
             static_cast<uint16_t>(town)};
}

// A load good's amount in whole loads.
int64_t WholeUnits(int good, int64_t amount) {
    // Division drops a started load: 37 barrels of room carry 30 barrels of a load good, and fewer
    // than ten carry none.
    return IsLoadGood(good) ? amount / kLoadUnits * kLoadUnits : amount;
}

} // namespace

// A result of -1 means "as much as the giver holds". Callers test for a negative step before using
// it as an amount.
int32_t CTradeParchment::Step() const { return m_quantity < kMaxQuantity ? kSteps[static_cast<size_t>(m_quantity)] : -1; }

// Looks for a quantity button or digit key that differs from the current step, and moves the check
// mark to it. Returns true when the step changed; otherwise nothing is recomputed.
bool CTradeParchment::HandleQuantity() {
    int chosen = -1;
    for (int i = 0; i < kQuantities; ++i) {
        CKestrelButton& b = m_quantityButtons[static_cast<size_t>(i)];
        // Clearing the entry while reading uses the press up, also for the key of the step already
        // chosen and for keys that lose to a lower one.
        uint8_t& key = g_KeyState[static_cast<uint8_t>('1' + i)];
        const bool pressed = key != 0;
        key = 0;
        if ((b.IsChecked() || pressed) && i != m_quantity && chosen < 0) chosen = i;
    }
    if (chosen < 0) {
        // Clicking the checked button leaves it checked: one step always is.
        m_quantityButtons[static_cast<size_t>(m_quantity)].SetChecked(true);
        return false;
    }
    m_quantityButtons[static_cast<size_t>(m_quantity)].SetChecked(false);
    m_quantityButtons[static_cast<size_t>(chosen)].SetChecked(true);
    m_quantity = chosen;
    // The price per unit depends on how many units one click trades, so a new step makes the shown
    // prices stale.
    ComputeUnitPrices();
    return true;
}

// Runs the window's clicks in a fixed order: close, departed partner, quantity, then rows. The
// quantity goes first among the trades, so a row clicked in the same pass already uses the new
// step.
void CTradeParchment::HandleButtons() {
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    // Checked before the rows are read, so that once PartnerLeft reports true no further command
    // is queued for that partner.
    if (m_kind != kTownOffice && m_kind != kWeapons && PartnerLeft()) {
        Close();
        return;
    }
    HandleQuantity();
    const int rows = static_cast<int>(m_first.size());
    if (IsMarketKind(m_kind)) {
        // Bounded by the buttons that exist as well as by the goods rows. The market handles one
        // row per call, and buying wins when both buttons of a row were clicked.
        for (int r = 0; r < std::min(rows, kGoodRows); ++r) {
            const bool buy = m_first[static_cast<size_t>(r)]->WasClicked();
            const bool sell = !buy && m_second[static_cast<size_t>(r)]->WasClicked();
            if (!buy && !sell) continue;
            HandleMarketRow(r, buy);
            return;
        }
        return;
    }
    const bool weapons = m_kind == kWeapons;
    const int handled = std::min(rows, weapons ? kWeaponRows : kGoodRows);
    // Unlike the market loop, this one goes on after a queued transfer and can serve several rows
    // in one pass; the first transfer with nothing to move ends it.
    for (int r = 0; r < handled; ++r) {
        if (m_first[static_cast<size_t>(r)]->WasClicked() &&
            !(weapons ? HandleWeaponRow(r, true) : HandleTransferRow(r, true)))
            return;
        if (m_second[static_cast<size_t>(r)]->WasClicked() &&
            !(weapons ? HandleWeaponRow(r, false) : HandleTransferRow(r, false)))
            return;
    }
}

// m_left is the town's stock and m_right the partner's. Example for a load good: step 5 with 3
// loads in stock gives 3, that is 30 barrels; with 24 barrels free it becomes 24, and WholeUnits
// cuts it to 20, so two loads are bought.
void CTradeParchment::HandleMarketRow(int good, bool buy) {
    const size_t g = static_cast<size_t>(good);
    const int32_t step = Step();
    const uint32_t merchant = LocalMerchant();
    const bool toPartnerShips = m_kind == kTownShip || m_kind == kTownConvoy;
    if (buy) {
        int64_t a = std::min<int64_t>(step < 0 ? m_left[g] : step, m_left[g]);
        // Loads become barrels before the comparison with the free room, which is counted in
        // barrels.
        if (IsLoadGood(good)) a *= kBarrelsPerLoad;
        // An office as partner gets no room limit here.
        if (toPartnerShips) a = std::min<int64_t>(a, FreeBarrels(m_rightCapacity, m_right));
        const int64_t amount = WholeUnits(good, a * kBarrel);
        if (amount <= 0) return;
        if (m_kind == kTownShip)
            Session().QueueCommand(PartnerTrade<cmd::BuyToShip>(amount, m_index, good, merchant, m_town));
        else if (m_kind == kTownOffice)
            Session().QueueCommand(OfficeTrade<cmd::BuyToOffice>(Clamp32(amount), good, m_index, merchant, m_town));
        else
            Session().QueueCommand(PartnerTrade<cmd::ConvoyTradeBuy>(amount, m_index, good, merchant, m_town));
        return;
    }
    // The bound is already a count of whole display units, so the sale needs neither the barrel
    // conversion nor the rounding of a purchase.
    const int64_t a = std::min<int64_t>(step < 0 ? m_right[g] : step, m_right[g]);
    if (a <= 0) return;
    const int64_t sold = a * GoodDisplayUnit(good);
    if (m_kind == kTownShip)
        Session().QueueCommand(PartnerTrade<cmd::SellFromShip>(sold, m_index, good, merchant, m_town));
    else if (m_kind == kTownOffice)
        Session().QueueCommand(OfficeTrade<cmd::SellFromOffice>(Clamp32(sold), good, m_index, merchant, m_town));
    else
        Session().QueueCommand(PartnerTrade<cmd::ConvoyTradeSell>(sold, m_index, good, merchant, m_town));
}

// Moves goods between the ship or convoy (m_left) and the office (m_right). Returns false when
// nothing can move, which makes HandleButtons stop its row loop. Just the way to the ship is
// bounded by room.
bool CTradeParchment::HandleTransferRow(int good, bool toShip) {
    const size_t g = static_cast<size_t>(good);
    const int32_t step = Step();
    int64_t a = 0;
    if (toShip) {
        a = std::min<int64_t>(step < 0 ? m_right[g] : step, m_right[g]);
        if (IsLoadGood(good)) a *= kBarrelsPerLoad;
        a = std::min<int64_t>(a, FreeBarrels(m_leftCapacity, m_left));
    } else {
        a = std::min<int64_t>(step < 0 ? m_left[g] : step, m_left[g]);
        if (IsLoadGood(good)) a *= kBarrelsPerLoad;
    }
    const int64_t amount = WholeUnits(good, a * kBarrel);
    if (amount <= 0) return false;
    if (m_kind == kShipOffice)
        Session().QueueCommand(OfficeTransfer<cmd::TransferOfficeGoods>(amount, m_index, good, LocalMerchant(), toShip));
    else
        Session().QueueCommand(OfficeTransfer<cmd::TransferConvoyGoods>(amount, m_index, good, LocalMerchant(), toShip));
    return true;
}

// The first kHandWeaponRows rows are goods counted in pieces and travel as an ordinary goods
// transfer; the rows after them are ship weapons with their own stock arrays and command. Returns
// false when nothing can move.
bool CTradeParchment::HandleWeaponRow(int row, bool toShip) {
    const int32_t step = Step();
    if (row < kHandWeaponRows) {
        const int good = kFirstWeaponGood + row;
        const size_t g = static_cast<size_t>(good);
        int64_t a = 0;
        if (toShip) {
            a = std::min<int64_t>(step < 0 ? m_right[g] : step, m_right[g]);
            // Kept in raw units rather than whole barrels, so pieces can fill a started barrel. An
            // overfull hold makes this negative, and the test on a below then drops the click.
            const int64_t room = int64_t(m_leftCapacity) - int64_t(m_left[kUsedRoom]) * kBarrel;
            if (a * kPieceUnits > room) a = room / kPieceUnits;
        } else {
            a = std::min<int64_t>(step < 0 ? m_left[g] : step, m_left[g]);
        }
        if (a <= 0) return false;
        Session().QueueCommand(
            OfficeTransfer<cmd::TransferOfficeGoods>(a * kPieceUnits, m_index, good, LocalMerchant(), toShip));
        return true;
    }
    const size_t i = static_cast<size_t>(row - kHandWeaponRows);
    // Keeps the index inside the stock arrays read below.
    if (i >= static_cast<size_t>(kShipWeaponRows)) return false;
    // Row 0 is kDaggers, and the others are shifted down by one: row 1 sends type 0, row 2 type 1.
    const int32_t type = i == 0 ? kDaggers : static_cast<int32_t>(i) - 1;
    const std::array<int32_t, kShipWeaponRows>& giver = toShip ? m_officeWeapons : m_shipWeapons;
    const int32_t a = std::min(step < 0 ? giver[i] : step, giver[i]);
    if (a <= 0) return false;
    // The room is the command's to check: weapons take slots, not barrels.
    const uint32_t town = static_cast<uint32_t>(m_town) & 0xFF;
    // Zero means towards the ship here, the reverse of the goods commands, where kToShip is 1. The
    // command names the town rather than the merchant.
    Session().QueueCommand(cmd::TransferOfficeWeapons{static_cast<uint32_t>(type), static_cast<uint8_t>(town),
                                                      toShip ? uint8_t{0} : cmd::TransferOfficeWeapons::kToOffice,
                                                      m_index, a});
    return true;
}

// Fills the button prices with the average per display unit for one click of the current step: the
// total for the whole amount, divided by the units. A total of 103 for 5 units shows 20. Entries
// stay zero for kinds without a market or without a town.
void CTradeParchment::ComputeUnitPrices() {
    m_buyPrice = {};
    m_sellPrice = {};
    if (!IsMarketKind(m_kind)) return;
    const CGameState& state = State();
    const CTown* town = PartnerTown();
    if (!town) return;
    const int32_t step = Step();
    const bool roomBound = m_kind == kTownShip || m_kind == kTownConvoy;
    for (int good = 0; good < kTradeGoodsCount; ++good) {
        const size_t g = static_cast<size_t>(good);
        const int64_t unit = GoodDisplayUnit(good);
        const MarketGood market = CPriceModel::MarketOf(*town, good);
        int64_t d = step < 0 ? m_left[g] : step;
        // Just the largest step is cut to the room; a fixed step keeps its price even if it would
        // not fit. With 100 barrels of capacity, 75 used and 4 loads in stock, 40 + 75 exceeds
        // 100, so the price is that of 25 / 10 = 2 loads.
        if (step < 0 && roomBound) {
            const int64_t used = int64_t(m_right[kUsedRoom]) * kBarrel;
            if (d * unit + used > m_rightCapacity) d = (int64_t(m_rightCapacity) - used) / unit;
        }
        // Nothing to buy (an empty market or a full hold under "Máx.") and
        // nothing to sell have no price per unit.
        if (d > 0) m_buyPrice[g] = Clamp32(state.prices.GetPurchaseCost(good, market, Clamp32(d * unit)) / d);
        // A fixed step is priced in full even when the partner holds less.
        d = step < 0 ? m_right[g] : step;
        if (d > 0) m_sellPrice[g] = Clamp32(state.prices.GetSaleRevenue(good, market, Clamp32(d * unit)) / d);
    }
}

// Prices the whole amount under the pointer, not one unit. The hover row is used as an index
// unchecked, so it must already be a valid good. Column 2 is the purchase; any other column counts
// as the sale.
void CTradeParchment::ComputeHoverPrice() {
    const CGameState& state = State();
    const CTown* town = PartnerTown();
    if (!town) return;
    const int good = m_hoverRow;
    const size_t g = static_cast<size_t>(good);
    const int64_t unit = GoodDisplayUnit(good);
    const int32_t step = Step();
    const MarketGood market = CPriceModel::MarketOf(*town, good);
    int64_t price = 0;
    if (m_hoverColumn == 2) {
        int64_t amount = (step < 0 ? m_left[g] : step) * unit;
        if (m_kind == kTownShip || m_kind == kTownConvoy) {
            const int64_t free = int64_t(m_rightCapacity) - int64_t(m_right[kUsedRoom]) * kBarrel;
            // On the third step, 27 free barrels price 20 barrels of a load good. m_noRoom is set
            // here but not cleared, so a later CheckTransferRoom would wipe the mark.
            if (amount > free) {
                // Fifty show the price of what fits; the other steps show
                // their own amount and mark the partner as full.
                if (step == kSteps[2]) amount = std::max<int64_t>(free, 0) / unit * unit;
                else m_noRoom = kRightFull;
            }
        }
        price = state.prices.GetPurchaseCost(good, market, Clamp32(amount));
        // Without a merchant the price is not marked as too expensive.
        const CMerchant* merchant = state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
        m_tooExpensive = merchant && price > merchant->cash;
    } else {
        const int64_t amount = (step < 0 ? m_right[g] : step) * unit;
        price = state.prices.GetSaleRevenue(good, market, Clamp32(amount));
    }
    char text[16];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(price));
    m_priceText = text;
}

// Clears the room mark, then sets it again if the hovered transfer to the ship or convoy would not
// fit. The largest step is left out.
void CTradeParchment::CheckTransferRoom() {
    m_noRoom = kRoomFits;
    if (m_kind != kShipOffice && m_kind != kConvoyOffice) return;
    const int32_t step = Step();
    if (m_hoverColumn != 2 || m_hoverRow < 0 || m_hoverRow >= kGoodRows || step < 0) return;
    const size_t g = static_cast<size_t>(m_hoverRow);
    // Bounding by the office's stock first avoids a false mark: step 50 with 3 units in stock is
    // tested as 3.
    const int64_t a = std::min<int64_t>(step, m_right[g]);
    const int64_t free = int64_t(m_leftCapacity) - int64_t(m_left[kUsedRoom]) * kBarrel;
    if (a * GoodDisplayUnit(m_hoverRow) > free) m_noRoom = kLeftFull;
}

// Closes the open parchments first, even if nothing opens afterwards. The town comes from the
// ship, so a valid ship is needed for a convoy too; a ship that is missing or unused, or has no
// town, returns the empty result.
TradeOpening OpenTradeForSelection(const CGameState& state, uint16_t ship, uint16_t convoy) {
    TradeOpening result;
    CParchmentBase::CloseAll(false);
    const CShip* first = state.ships.GetShip(ship);
    if (!first || !first->IsUsed()) return result;
    const CTown* town = state.world.GetTown(first->town);
    if (!town) return result;
    if (town->buildingFlags == 0) {
        // A place without a market, a pier or a council: only what it is.
        if (auto* townInfoDialog = FindWindow<CTownInfoDialog>()) townInfoDialog->OpenFor(first->town, false);
        result.townInfo = true;
        return result;
    }
    const CConvoy* c = state.ships.GetConvoy(convoy);
    // A convoy number that names no used convoy falls back to trading with the single ship.
    const bool isConvoy = convoy != kNoConvoy && c && c->IsUsed();
    result.kind = isConvoy ? CTradeParchment::kTownConvoy : CTradeParchment::kTownShip;
    result.weaponsRadio = !isConvoy;
    if (auto* tradeParchment = FindWindow<CTradeParchment>()) tradeParchment->OpenFor(result.kind, isConvoy ? convoy : ship, first->town);
    result.opened = true;
    result.officeRadios = state.world.FindKontor(first->owner, first->town) != nullptr;
    return result;
}

} // namespace velmora
