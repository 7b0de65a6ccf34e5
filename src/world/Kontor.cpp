/*
 * Keeps an office's goods and their average cost, values the office, taxes it and closes its
 * weekly books. Priced additions update stock and average together, while festivals and fires take
 * stock and leave the average alone. RecountBusinesses walks the town's building list from
 * firstBuilding and sets buildingCount, on which staff cost and daily taxes then rest. Those taxes
 * gather in the current column of weekBooks until WeeklyRollover passes half to the town and opens
 * a new week.
 */
#include "world/Kontor.h"

#include "common/FloatToInt.h"
#include "common/Saturating.h"

#include <algorithm>
#include <cmath>

#include "ships/ShipManager.h"
#include "world/Business.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr std::array<int32_t, CKontor::kRentLevels> kRentFactor = {0, 64, 128, 142, 166};
constexpr std::array<int32_t, 3> kRentBase = {274, 141, 54};
// The office building itself, counted away from the home town: 20 loads of
// timber, 20 barrels of tools and 50 loads of bricks at base price, plus
// 13,000.
constexpr int32_t kOfficeBuildingValue = 23201;
constexpr uint32_t kFamineFlag = 0x1000;
constexpr uint32_t kSiegeFlag = 0x10;
constexpr int32_t kFireBudgetCap = 400000;
constexpr int32_t kFireUnitsCap = 200;

// Building kinds the office counts.
constexpr int kProductionKinds = 21;

} // namespace

void CKontor::Init(bool underConstruction) {
    ClearMarketGroup();
    // 0xFFFF ends every list and, as owner, marks the record free.
    owner = nextOfOwner = nextInTown = firstBusiness = firstBuilding = firstHouse = administrator = 0xFFFF;
    town = 0xFF;
    guards = 0;
    buildingCount = houseCount = flags = 0;
    extraLoad = 0;
    houseCapacity.fill(0);
    residents.fill(0);
    priceLimit.fill(0);
    minStock.fill(0);
    minStockMask = 0;
    avgPrice.fill(0.0f);
    for (auto& b : weekBooks) b = {0, 0};
    workerCount = workplaceCount = 0;
    rentLevel = {2, 2, 2, 2};
    foundingTick = 0;
    // The founding loads count either as capacity or as capacityBuilding, never both;
    // UpdateFromBuildings makes the same split from buildDays.
    buildDays = underConstruction ? kBuildDays : 0;
    capacity = underConstruction ? 0 : kFoundingLoads;
    capacityBuilding = underConstruction ? kFoundingLoads : 0;
}

// ---- Save ----

bool CKontor::Load(ByteReader& r, uint32_t version) {
    // Free records and older save versions leave some fields unread, so a fresh record supplies
    // their start values instead of leftovers from this one.
    CKontor k;
    if (!LoadFields(k, r, version)) return false;
    *this = k;
    return true;
}

// ---- Goods ----

void CKontor::AddGoods(int good, int32_t amount, float unitPrice) {
    if (!IsValidGood(good) || amount <= 0) return;
    // With nothing in stock the old average carries no weight, so the price starts anew. Otherwise
    // it is weighted by amount: 10 at 100 plus 30 at 120 gives 4600 / 40 = 115.
    if (stock[good] <= 0) {
        stock[good] = amount;
        avgPrice[good] = unitPrice;
        return;
    }
    const double old = stock[good];
    const double sum = old * avgPrice[good] + double(amount) * unitPrice;
    stock[good] += amount;
    avgPrice[good] = static_cast<float>(sum / (old + amount));
}

void CKontor::AddGoodsForCost(int good, int32_t amount, int32_t totalCost) {
    if (!IsValidGood(good)) return;
    const int32_t old = stock[good];
    stock[good] += amount;
    // The cost covers the whole amount: 10 held at 5 plus 10 for 70 gives 120 / 20 = 6. The check
    // also prevents a division by zero.
    if (stock[good] > 0)
        avgPrice[good] = static_cast<float>((double(old) * avgPrice[good] + totalCost) / stock[good]);
}

bool CKontor::HasAdministrator(const CShipManager& ships) const { return administrator < ships.PersonCount(); }

int32_t CKontor::GetSellableStock(const CShipManager& ships, int good) const {
    if (!IsValidGood(good)) return 0;
    int32_t s = stock[good];
    // The reserve counts only with an administrator, a set mask bit and a positive minimum. A
    // stock of 50 with a minimum of 20 leaves 30 to sell; a stock of 10 leaves 0.
    if (HasAdministrator(ships) && (minStockMask >> good & 1u) && minStock[good] > 0) s -= minStock[good];
    return std::max(s, 0);
}

void CKontor::GetAveragePrices(int32_t out[kGoodsCount]) const {
    for (int g = 0; g < kGoodsCount; ++g) {
        const float unit = static_cast<float>(IsWeaponGood(g) ? 10 : GoodTradeUnit(g));
        out[g] = TruncSaturated(std::floor(avgPrice[g] * unit + 0.5f));
    }
}

void CKontor::GetWeeklyProduction(float out[kTradeGoodsCount]) const {
    for (int g = 0; g < kTradeGoodsCount; ++g)
        out[g] = static_cast<float>(producedToday[g] * 7) / static_cast<float>(GoodTradeUnit(g));
}

int32_t CKontor::GetStaffCost(const CShipManager& ships) const {
    if (!HasAdministrator(ships)) return 0;
    // The wage plus one for each building in buildingCount.
    return ships.GetPerson(administrator)->wage + buildingCount;
}

int32_t CKontor::GetValue(const CWorld& world, uint8_t merchantHomeTown) const {
    int64_t value = town != merchantHomeTown ? kOfficeBuildingValue : 0;
    if (const CTown* t = world.GetTown(town)) {
        for (uint16_t head : {firstBuilding, firstHouse}) {
            size_t steps = 0;
            // The step limit ends the walk even if the links form a loop.
            for (uint16_t i = head; i < t->Capacity() && steps++ <= t->Capacity(); i = t->GetBuilding(i)->next)
                value += t->GetBuildingValue(i);
        }
    }
    for (int g = 0; g < kGoodsCount; ++g)
        if (stock[g] > 0) value += TruncSaturated(static_cast<float>(stock[g]) * kGoodBasePrice[g]);
    // The sum runs in 64 bits and is capped here, so a rich office cannot wrap to a negative
    // value.
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
}

int32_t CKontor::Rent(int houseClass, int level, int32_t people) {
    if (houseClass < 0 || houseClass > 2 || level < 0 || level >= kRentLevels || people <= 0) return 0;
    // Fixed point with 15 fraction bits; adding 15000 rounds up from a fraction of about 0.54.
    // Class 0 at level 2 with 100 people: 128 * 274 * 100 + 15000 = 3522200, shifted to 107.
    return static_cast<int32_t>((int64_t(kRentFactor[level]) * kRentBase[houseClass] * people + 15000) >> 15);
}

int32_t CKontor::TakeFestivalGoods(int32_t guests, const CTown& t, const CPriceModel& prices) {
    int64_t price = 0;
    const int32_t perGuest = (t.situation & kFamineFlag) ? 4 : 2;
    for (int g = 0; g < static_cast<int>(kFestivalGoodFactors.size()); ++g) {
        const int32_t unit = GoodTradeUnit(g);
        int64_t amount = int64_t(std::max(guests, 0)) * kFestivalGoodFactors[g] * perGuest;
        // Rounds the need up to whole trade units: 180 with a unit of 200 becomes 200. The stock
        // then limits it, so a short store gives what it has and only that is priced.
        amount = (amount + unit - 1) / unit * unit;
        const int32_t given = static_cast<int32_t>(std::min<int64_t>(amount, std::max(stock[g], 0)));
        if (given <= 0) continue;
        stock[g] -= given;
        price += prices.GetPurchaseCost(g, CPriceModel::MarketOf(t, g), given);
    }
    return static_cast<int32_t>(std::min<int64_t>(price, INT32_MAX));
}

bool CKontor::WarehouseFire(uint32_t tick, std::array<int32_t, 3>* lostGoods, std::array<int32_t, 3>* lostAmounts) {
    int64_t total = 0;
    for (int32_t s : stock) total += s;
    const int64_t room = int64_t(capacity) * kLoadUnits;
    int64_t budget;
    // An office without capacity (still being built) has nothing to divide
    // by: it loses at most the small budget.
    if (total < room && capacity > 0) {
        // A number from 0 to 63 drawn from the tick and the residents, so the same state gives the
        // same fire.
        const int64_t r = (tick + residents[2]) & 63;
        // With 10000 in stock, capacity 200 and r = 16, this is 10000 * 16 / 64 = 2500.
        budget = (total * 200 / capacity) * r / 64;
        if (room - kFireBudgetCap < total - budget) budget = kFireBudgetCap;
    } else {
        budget = 200;
    }
    int smallest = 0;
    for (int g = 1; g < kGoodsCount; ++g)
        if (stock[g] < stock[smallest]) smallest = g;
    // Starting from the smallest stock lets the strict comparison fill the places in falling
    // order. Stocks of 5, 9, 7 and 2 end as goods 1, 2, 0. When stocks tie at the minimum, a good
    // can hold several places.
    std::array<int, 3> top = {smallest, smallest, smallest};
    for (int g = 0; g < kGoodsCount; ++g) {
        for (int p = 0; p < 3; ++p) {
            if (stock[g] > stock[top[p]]) {
                for (int q = 2; q > p; --q) top[q] = top[q - 1];
                top[p] = g;
                break;
            }
        }
    }
    bool any = false;
    // The smallest of the three goes first with a third of the budget, the next gets half of what
    // remains and the largest the rest. What a small stock cannot lose thus passes on to the
    // larger ones.
    for (int p = 2; p >= 0; --p) {
        const int g = top[p];
        const int32_t unit = GoodTradeUnit(g);
        int64_t loss = std::min<int64_t>(budget / (p + 1), std::max(stock[g], 0));
        // Only whole trade units burn, at most 200 per good. A smaller loss burns nothing, yet the
        // good is still reported with amount 0.
        const int64_t units = std::min<int64_t>(loss / unit, kFireUnitsCap);
        if (lostGoods) (*lostGoods)[p] = g;
        if (lostAmounts) (*lostAmounts)[p] = 0;
        if (units <= 0) continue;
        const int32_t burnt = static_cast<int32_t>(units * unit);
        stock[g] -= burnt;
        budget -= burnt;
        if (lostAmounts) (*lostAmounts)[p] = burnt;
        any = true;
    }
    return any;
}

// ---- The day and the week ----

uint16_t CKontor::RecountBusinesses(CWorld& world, CJobRequestList& jobRequests) {
    CTown* t = world.GetTown(town);
    if (!t) return 0;
    const bool siege = (t->situation & kSiegeFlag) != 0;
    std::array<std::array<uint16_t, 3>, kProductionKinds> counts{}; // all, finished, inside
    buildingCount = 0;
    size_t steps = 0;
    for (uint16_t i = firstBuilding; i < t->Capacity() && steps++ <= t->Capacity();) {
        const CTownBuilding& b = *t->GetBuilding(i);
        const bool finished = b.workLeft == 0;
        if (finished) ++buildingCount;
        if (b.kind < kProductionKinds) {
            ++counts[b.kind][0];
            if (finished) {
                ++counts[b.kind][1];
                if (siege && (t->grid.Cell(b.row, b.col) & 0x80)) ++counts[b.kind][2];
            }
        }
        i = b.next;
    }
    // Without a siege, finished buildings of these kinds all count as inside; in a siege only kind
    // 5 does. Three of kind 9, two finished and one of those on a marked cell, give 3, 2, 2 in
    // peace and 3, 2, 1 under siege.
    for (int kind = 4; kind < kProductionKinds; ++kind)
        if (!siege || kind == 5) counts[kind][2] = counts[kind][1];
    uint16_t ironWorkers = 0;
    world.Businesses().ForEachInChain(firstBusiness, &CBusiness::next, [&](uint16_t i, CBusiness& b) {
        if (b.type < kProductionKinds) {
            auto& c = counts[b.type];
            b.SetWorkplaces(c[2], c[1], c[0]);
            // Cleared once used, so a second business of the same type in the chain gets no
            // workplaces from the same buildings.
            c = {0, 0, 0};
        }
        b.AdjustWorkers(i, *t, jobRequests);
        if (b.type == 14) ironWorkers = static_cast<uint16_t>(ironWorkers + b.workers);
    });
    return ironWorkers;
}

void CKontor::AddDailyTaxes(CWorld& world) {
    CMerchant* m = world.GetMerchant(owner);
    const CTown* t = world.GetTown(town);
    if (!m || !t) return;
    // One share each per building and house and one more, so an office with neither still pays. A
    // local tax of 5 with 3 buildings and 2 houses makes 30, of which 10 is for houses.
    const int32_t tax = t->localTax * (buildingCount + houseCount + 1);
    AddSaturated(m->accounts[kAccTaxesStat], tax);
    AddSaturated(m->accounts[kAccTaxes], tax);
    AddSaturated(m->accounts[kAccTaxesNamed], t->localTax * houseCount);
    AddSaturated(weekBooks[kBookTaxes][0], tax);
}

void CKontor::WeeklyRollover(CWorld& world) {
    for (auto& pair : weekBooks) pair[1] = pair[0];
    // The low half holds the current week and the high half the last: 0x00020005 becomes
    // 0x00050005 here and 0x00050000 once the low half is cleared below.
    marketHeader = (marketHeader & 0xFFFFu) | (marketHeader << 16);
    // Must be read before the current column is zeroed. The half rounds down, so taxes of 31 bring
    // the town 15.
    const int32_t half = weekBooks[kBookTaxes][0] / 2;
    if (half > 0)
        if (CTown* t = world.GetTown(town)) t->AddIncome(half, 0, world.tick);
    for (auto& pair : weekBooks) pair[0] = 0;
    marketHeader &= 0xFFFF0000u;
}

// Checks neither the good nor the amount, so the caller must bound both; the average price stays
// unchanged.
void CKontor::TakeFromTown(CTown& t, int good, int32_t amount) {
    t.stock[good] -= amount;
    stock[good] += amount;
}

} // namespace velmora
