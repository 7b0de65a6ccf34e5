// The price functions for a town in play: each reads the good's stock,
// thresholds, market state and daily flows from the town record.
#include "common/Goods.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
// Checks a good and town pair for the functions below. A negative town is turned away before the
// cast, which would make -1 the index 4294967295; callers test the result of GetTown for null as
// well.
const CTown* TownAt(const CWorld& world, int town, int good) {
    if (!IsValidGood(good) || town < 0) return nullptr;
    return world.GetTown(static_cast<uint32_t>(town));
}
} // namespace

MarketGood CPriceModel::MarketOf(const CTown& t, int good) {
    MarketGood m;
    // A good out of range gives the defaults: an open market with stock, thresholds and flows all
    // 0.
    if (!IsValidGood(good)) return m;
    m.stock = t.stock[good];
    m.thresholds = t.thresholds[good];
    m.open = (t.buildingFlags & TownBuildings::kMarketOpen) != 0;
    m.scarce = t.scarceGood == good;
    m.deliveries = t.deliveries[good];
    m.demandToday = t.demandToday[good];
    m.consumedToday = t.consumedToday[good];
    m.producedToday = t.producedToday[good];
    return m;
}

int32_t CPriceModel::GetSaleRevenue(CWorld& world, int good, int town, int32_t amount) const {
    const CTown* t = TownAt(world, town, good);
    return t ? GetSaleRevenue(good, MarketOf(*t, good), amount) : 0;
}

int32_t CPriceModel::GetPurchaseCost(CWorld& world, int good, int town, int32_t amount) const {
    const CTown* t = TownAt(world, town, good);
    return t ? GetPurchaseCost(good, MarketOf(*t, good), amount) : 0;
}

float CPriceModel::GetUnitBuyPrice(CWorld& world, int town, int good) const {
    if (!TownAt(world, town, good)) return 0.0f;
    CTown& t = *world.GetTown(static_cast<uint32_t>(town));
    // This is the one pricing call here that changes the world. The price itself would not differ,
    // since a stock of -30 and one of 0 both get the empty-stock factor 4.0; the write repairs the
    // town record.
    if (t.stock[good] < 0) t.stock[good] = 0;
    return GetUnitBuyPrice(good, MarketOf(t, good));
}

float CPriceModel::GetSupplyLevel(CWorld& world, int good, int town) const {
    const CTown* t = TownAt(world, town, good);
    return t ? GetSupplyLevel(MarketOf(*t, good)) : 0.0f;
}

int32_t CPriceModel::GetSellStockLimit(CWorld& world, int good, int town, int32_t price) const {
    const CTown* t = TownAt(world, town, good);
    // With no such town the limit is 0, a stock at which selling has already stopped.
    return t ? GetSellStockLimit(good, MarketOf(*t, good), price) : 0;
}

int32_t CPriceModel::GetBuyStockLimit(CWorld& world, int good, int town, int32_t price, uint8_t allowance) const {
    const CTown* t = TownAt(world, town, good);
    // Buying runs down to the limit, so here the answer that stops a purchase is the largest
    // number, not 0.
    return t ? GetBuyStockLimit(good, MarketOf(*t, good), price, allowance) : kNoLimit;
}

void CPriceModel::FitPurchaseToMoney(CWorld& world, int good, int town, int32_t money, int32_t* cost, int32_t* amount) const {
    const CTown* t = TownAt(world, town, good);
    // On entry both hold the caller's wish, so they must be overwritten or the wish would pass for
    // an affordable purchase.
    if (!t) {
        *cost = 0;
        *amount = 0;
        return;
    }
    FitPurchaseToMoney(good, MarketOf(*t, good), money, cost, amount);
}

int32_t CPriceModel::GetCarryAmount(CWorld& world, int fromTown, int toTown, int good, int32_t days, float* margin) const {
    *margin = 0.0f;
    const CTown* from = TownAt(world, fromTown, good);
    const CTown* to = TownAt(world, toTown, good);
    // A carry needs both ends; the margin was set to 0 above, so the caller can read it even when
    // one town is missing.
    if (!from || !to) return 0;
    return GetCarryAmount(MarketOf(*from, good), MarketOf(*to, good), days, margin);
}

int32_t CPriceModel::EstimateTradeGain(CWorld& world, int fromTown, int toTown, int good, int32_t days, int32_t* margin) const {
    *margin = 0;
    const CTown* from = TownAt(world, fromTown, good);
    const CTown* to = TownAt(world, toTown, good);
    if (!from || !to) return 0;
    return EstimateTradeGain(MarketOf(*from, good), MarketOf(*to, good), days, margin);
}

} // namespace velmora
