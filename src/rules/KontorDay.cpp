// A trading office's day: rents, the businesses' production and wages, the
// staff and guards, the administrator's or the computer's trading with the
// town, the overflow fee and the building of a new office; and what an
// office takes from its owner's ships and posts when its warehouse burns.
#include "rules/KontorDay.h"

#include "common/FloatToInt.h"
#include "common/Saturating.h"

#include "world/Letter.h"
#include "world/LetterPool.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Letter types: the office is finished; a fire in the warehouse.
constexpr uint8_t kLetterOfficeBuilt = 96;
constexpr uint8_t kLetterWarehouseFire = 117;

} // namespace

// The steps depend on their order. The day's counters are cleared before the businesses run, the
// trading follows them because BuyToMinimum reads consumedToday, and the overflow fee is worked
// out from the stock the trading leaves. An office without a valid owner or town returns before
// anything is touched.
void KontorDailyUpdate(CGameState& state, CKontor& office) {
    CMerchant* m = state.world.GetMerchant(office.owner);
    CTown* t = state.world.GetTown(office.town);
    if (!m || !t) return;
    office.consumedToday.fill(0);
    office.producedToday.fill(0);
    m->producingTypes[office.town] = 0;

    for (int c = 0; c < 3; ++c) {
        const int32_t rent = CKontor::Rent(c, office.rentLevel[c], office.residents[c]);
        // Rents go into the accounts and the week's books here; the owner's cash is not changed at
        // this point. The saturating add keeps a long-running total from wrapping.
        AddSaturated(m->accounts[kAccRentsReceived], rent);
        AddSaturated(m->accounts[kAccRentsReceivedStat], rent);
        AddSaturated(office.weekBooks[CKontor::kBookRents][0], rent);
    }

    const uint32_t day = state.world.tick / kTicksPerDay;
    for (int g = 0; g < kGoodsCount; ++g) {
        // Each good has a ring of eight days with two entries a day, so today's pair still holds
        // the figures of eight days ago and must be emptied. Good 3 on day 13 gives (3 * 8 + 5) *
        // 2 = 58, which clears entries 58 and 59.
        const size_t at = (static_cast<size_t>(g) * 8 + (day & 7)) * 2;
        office.marketReserve[at] = office.marketReserve[at + 1] = 0;
    }

    office.workerCount = 0;
    // Whole steps of 200 capacity count, plus two: a capacity of 1000 gives 7 workplaces, and one
    // of 199 still gives 2.
    office.workplaceCount = static_cast<uint16_t>(office.capacity / 200 + 2);

    state.world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next, [&](uint16_t, CBusiness& b) {
        // The town is set anew before Produce and PayWages run for the business.
        b.town = office.town;
        b.Produce(office, *t, day, &m->producingTypes[office.town]);
        b.PayWages(*m, office, *t);
    });

    if (office.HasAdministrator(state.ships)) {
        const int32_t staff = office.GetStaffCost(state.ships);
        m->accounts[kAccRunningCosts] += staff;
        m->accounts[kAccRunningCostsStat] += staff;
        ++office.workerCount;
        office.weekBooks[CKontor::kBookStaff][0] += staff;
    }
    const int32_t guardPay = office.guards * CKontor::kGuardPay;
    m->accounts[kAccRunningCosts] += guardPay;
    m->accounts[kAccRunningCostsStat] += guardPay;
    office.workerCount = static_cast<uint16_t>(office.workerCount + office.guards);
    office.weekBooks[CKontor::kBookWages][0] += guardPay;

    // A merchant who is not a computer only loses the flag here. His office does no trading that
    // day, because the branch with the administrator's orders is skipped; those orders apply from
    // the next day.
    if (office.flags & CKontor::kComputerTrading) {
        if (m->IsComputer())
            ComputerOfficeTrade(state, office, *m, *t);
        else
            office.flags &= static_cast<uint16_t>(~CKontor::kComputerTrading);
    } else {
        // Raw materials come first because both steps draw on the same cash and the same town
        // stock; trading by limits then works with what is left.
        if (office.flags & CKontor::kBuyRawMaterials) BuyToMinimum(state, office, *m, *t);
        if (office.flags & CKontor::kTradeByLimits) AdministratorTrade(state, office, *m, *t);
    }

    int64_t load = office.extraLoad;
    for (int32_t s : office.stock) load += s;
    const int64_t over = load - int64_t(office.capacity) * kLoadUnits;
    if (over > 0) {
        // A load begun is charged in full: one unit too many costs 1, and kLoadUnits + 1 units
        // cost 2.
        const auto fee = static_cast<int32_t>((over + kLoadUnits - 1) / kLoadUnits);
        m->accounts[kAccOverflowFeesStat] += fee;
        m->accounts[kAccRentsPaid] += fee;
    }

    // Zero means nothing is being built. A count above kBuildDays shows as progress 0 instead of a
    // negative number.
    if (office.buildDays != 0) {
        --office.buildDays;
        // The town view shows the office rising (its owner's, in this town).
        GameView().OfficeConstructionProgress(office.owner, office.town,
                                              CKontor::kBuildDays - std::min<uint16_t>(office.buildDays, CKontor::kBuildDays));
        if (office.buildDays == 0) {
            CLetter letter;
            letter.type = kLetterOfficeBuilt;
            letter.key = office.town;
            state.letters.PostLetter(office.owner, letter);
            // The finished space moves from the planned capacity to the usable one, and the
            // planned figure stops at zero. The fee was worked out above, so the new space first
            // counts against it on the next day.
            office.capacity = static_cast<uint16_t>(office.capacity + CKontor::kFoundingLoads);
            office.capacityBuilding = static_cast<uint16_t>(std::max(office.capacityBuilding - CKontor::kFoundingLoads, 0));
        }
    }
}

// The sign of a good's price limit chooses the trade: positive sells the stock above the minimum,
// negative buys up to the minimum at a limit of -limit, and zero leaves the good alone. Goods run
// from the last to the first, so when cash is short the higher numbers are served first, and their
// sales can pay for later purchases.
void AdministratorTrade(CGameState& state, CKontor& office, CMerchant& m, CTown& t) {
    int32_t discount = 100;
    // The division drops fractions, so the price falls in steps of 2 percent: a kind of 100 gives
    // 100 / 43 = 2 and a price of 96 percent. It applies to purchases only; without an
    // administrator the full price stands.
    if (office.HasAdministrator(state.ships)) discount = 100 - 2 * (state.ships.GetPerson(office.administrator)->kind / 43);
    for (int g = kGoodsCount - 1; g >= 0; --g) {
        const int32_t limit = office.priceLimit[g];
        if (limit > 0) {
            const int32_t surplus = office.stock[g] - office.minStock[g];
            if (surplus <= 0) continue;
            const MarketGood market = CPriceModel::MarketOf(t, g);
            // The limit is turned into a town stock level, and only the room up to it may be
            // filled. With a level of 500, a town stock of 420 and a surplus of 50, the room is 80
            // and all 50 are sold.
            int64_t amount = int64_t(state.prices.GetSellStockLimit(g, market, limit)) - t.stock[g];
            amount = std::min<int64_t>(amount, surplus);
            if (amount <= 0) continue;
            const auto n = static_cast<int32_t>(amount);
            const int32_t revenue = state.prices.GetSaleRevenue(g, market, n);
            t.stock[g] += n;
            office.stock[g] -= n;
            m.cash += revenue;
            // The trade line counts purchases as positive and sales as negative.
            office.weekBooks[CKontor::kBookTrade][0] -= revenue;
            m.RecordSaleToTown(state.world, office.town, g, revenue, n, true);
        } else if (limit < 0) {
            const int32_t shortfall = office.minStock[g] - office.stock[g];
            if (shortfall <= 0) continue;
            const MarketGood market = CPriceModel::MarketOf(t, g);
            const int64_t floor = state.prices.GetBuyStockLimit(g, market, -limit, 0);
            int64_t amount = int64_t(t.stock[g]) - floor;
            amount = std::min<int64_t>({amount, shortfall, t.stock[g]});
            if (amount <= 0) continue;
            const auto n = static_cast<int32_t>(amount);
            int64_t cost = state.prices.GetPurchaseCost(g, market, n);
            // Small costs are multiplied first to keep their accuracy: 150 at 96 percent gives
            // 144, where dividing first would give 96. From 0x1000000 on the division comes first
            // and the last two digits are dropped.
            cost = cost >= 0x1000000 ? cost / 100 * discount : cost * discount / 100;
            // A purchase is made whole or not at all; a cheaper good later in the loop may still
            // be bought.
            if (m.cash < cost) continue;
            const auto c = static_cast<int32_t>(cost);
            t.stock[g] -= n;
            office.AddGoodsForCost(g, n, c);
            office.weekBooks[CKontor::kBookTrade][0] += c;
            m.cash -= c;
            m.RecordPurchaseFromTown(state.world, office.town, g, c, n, true);
        }
    }
}

void BuyToMinimum(CGameState& state, CKontor& office, CMerchant& m, CTown& t) {
    for (int g = kGoodsCount - 1; g >= 0; --g) {
        // The target is the day's consumption, not minStock: 30 used with 12 in store leaves a
        // need of 18.
        const int32_t need = office.consumedToday[g] - office.stock[g];
        if (need <= 0) continue;
        const int32_t cost = state.prices.GetPurchaseCost(g, CPriceModel::MarketOf(t, g), need);
        // Only while the town's price is at most 30 % above the base price.
        if (static_cast<float>(need) * kGoodBasePrice[g] * 1.3f < static_cast<float>(cost)) continue;
        if (m.cash < cost) continue;
        office.weekBooks[CKontor::kBookTrade][0] += cost;
        m.cash -= cost;
        m.RecordPurchaseFromTown(state.world, office.town, g, cost, need, true);
        office.TakeFromTown(t, g, std::min(need, std::max(t.stock[g], 0)));
    }
}

void ComputerOfficeTrade(CGameState& state, CKontor& office, CMerchant& m, CTown& t) {
    for (int g = 0; g < kTradeGoodsCount; ++g) {
        const auto& th = t.thresholds[g];
        if (office.stock[g] < office.minStock[g]) {
            int32_t buy = office.minStock[g] - office.stock[g];
            // The town keeps its lowest threshold. With 60 wanted, 70 in town and a threshold of
            // 50, only 20 are bought; at or below the threshold nothing is.
            buy = std::min(buy, t.stock[g] - th[0]);
            if (buy <= 0) continue;
            const int32_t cost = state.prices.GetPurchaseCost(g, CPriceModel::MarketOf(t, g), buy);
            office.weekBooks[CKontor::kBookTrade][0] += cost;
            m.cash -= cost; // a computer office buys whatever its cash says
            m.RecordPurchaseFromTown(state.world, office.town, g, cost, buy, true);
            office.TakeFromTown(t, g, buy);
        } else {
            const int32_t surplus = office.stock[g] - office.minStock[g];
            if (surplus <= 0) continue;
            // Only the part that lifts the town to its second threshold earns the market price;
            // the rest is paid at the base price. With a threshold of 200, a town stock of 170 and
            // a surplus of 50, 30 sell at market and 20 at base price. The check above keeps the
            // clamp's upper bound positive.
            const int32_t atMarket = std::clamp(th[1] - t.stock[g], 0, surplus);
            int64_t revenue = atMarket > 0 ? state.prices.GetSaleRevenue(g, CPriceModel::MarketOf(t, g), atMarket) : 0;
            revenue += TruncSaturated(static_cast<float>(surplus - atMarket) * kGoodBasePrice[g]);
            // What the market cannot hold beyond its top threshold is lost.
            t.stock[g] = static_cast<int32_t>(
                std::min<int64_t>(int64_t(t.stock[g]) + surplus, std::max(th[3], t.stock[g])));
            // The whole surplus leaves the office, including any part the town could not hold.
            office.stock[g] -= surplus;
            const auto rev = static_cast<int32_t>(std::min<int64_t>(revenue, INT32_MAX));
            m.cash += rev;
            m.RecordSaleToTown(state.world, office.town, g, rev, surplus, true);
        }
    }
}

void TakeGoods(CGameState& state, CKontor& office, int good, int32_t* amount) {
    if (!IsValidGood(good) || *amount <= 0) return;
    // An office short of the good first asks the owner's ships lying in the
    // town for all of it; an office that holds enough gives it alone.
    if (office.stock[good] < *amount) {
        // Weapons stay aboard in barrels here, like the barrel goods.
        const int32_t unit = GoodTradeUnit(good);
        const CMerchant* m = state.world.GetMerchant(office.owner);
        // Without an owner there is no chain of ships to walk, and the store alone gives.
        const uint16_t first = m ? m->firstShip : kNoIndex;
        state.ships.Ships().ForEachInChain(first, &CShip::nextOfOwner, [&](uint16_t, CShip& ship) {
            if (*amount <= 0) return Walk::Stop;
            if (!ship.IsUsed() || ship.town != office.town || ship.state >= kFirstShipStateOffQuay) return Walk::Next;
            const int32_t taken = std::min(std::max(ship.cargo[good], 0), *amount);
            if (taken <= 0) return Walk::Next;
            ship.cargo[good] -= taken;
            // What stays aboard is kept in whole loads or barrels.
            ship.cargo[good] -= ship.cargo[good] % unit;
            // The recount must follow both cuts to the cargo. With a unit of 10, taking 25 from 57
            // leaves 32, which is cut to 30; the 2 dropped do not count towards the amount asked
            // for.
            ship.RecountCargo();
            *amount -= taken;
            return Walk::Next;
        });
    }
    // A negative stock counts as empty; whatever is still missing stays in `amount` for the
    // caller.
    const int32_t fromStore = std::min(*amount, std::max(office.stock[good], 0));
    office.stock[good] -= fromStore;
    *amount -= fromStore;
}

bool WarehouseFire(CGameState& state, CKontor& office, uint32_t tick) {
    std::array<int32_t, 3> goods{}, amounts{};
    const bool any = office.WarehouseFire(tick, &goods, &amounts);
    const CMerchant* m = state.world.GetMerchant(office.owner);
    // The goods have already burnt by now, so the result is true even when there is no owner to
    // write to.
    if (!any || !m) return any;
    // Three goods slots (good in the high byte, loads or barrels in the low
    // byte; 0xFFFF none), then the owner's family and first name.
    CLetter letter;
    letter.type = kLetterWarehouseFire;
    letter.key = office.town;
    for (int p = 0; p < 3; ++p) {
        const int32_t units = amounts[p] / GoodTradeUnit(goods[p]);
        // Good 5 with 12 units packs to 5 * 256 + 12 = 1292. The three slots fill bytes 8 to 13,
        // which is why the names begin at 14.
        letter.SetU16At(8 + 2 * p, amounts[p] > 0 ? static_cast<uint16_t>((goods[p] << 8) | static_cast<uint8_t>(units))
                                                  : uint16_t(0xFFFF));
    }
    letter.SetU8At(14, m->familyNameIndex);
    letter.SetU8At(15, m->firstNameIndex);
    state.letters.PostLetter(office.owner, letter);
    return any;
}

} // namespace velmora
