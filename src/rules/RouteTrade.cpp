// A route ship trading at its stop: first it sells down to each good's price
// floor and delivers to the owner's office, then it buys up to each good's
// price ceiling and takes from the office. The captain's haggling lowers what
// the town asks; money never runs below what the owner has.

#include "rules/AutoRoutes.h"

#include "common/Saturating.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The letter that reports a route's takings at its marked stop.
constexpr uint8_t kRouteReportLetter = 7;
// From this cost on the captain's share is taken after the division, so that
// the product stays within 32 bits as the towns' books expect.
constexpr int64_t kLargeRouteCost = 0x1000000;

int32_t RouteRoundDown(int64_t amount, int good) {
    const int32_t unit = GoodTradeUnit(good);
    return static_cast<int32_t>(std::clamp<int64_t>(amount, 0, INT32_MAX) / unit * unit);
}

// What the town asks, less the captain's haggling (f percent).
int32_t RouteHaggledCost(int64_t cost, int64_t f) {
    return Saturate32(cost >= kLargeRouteCost ? cost / 100 * f : cost * f / 100);
}

} // namespace

void PostRouteReport(CGameState& state, uint16_t merchant, uint8_t town, uint16_t nameIndex, uint16_t captain,
                     int32_t revenue) {
    CLetter l;
    l.type = kRouteReportLetter;
    l.key = town;
    l.SetU16At(8, nameIndex);
    if (const CCaptain* p = state.ships.GetPerson(captain); p && !state.ships.IsPersonFree(captain))
        l.SetU16At(10, static_cast<uint16_t>(p->firstName << 8 | p->familyName));
    l.SetU32At(12, static_cast<uint32_t>(revenue));
    state.letters.PostLetter(merchant, l);
}

bool TradeWithStop(CGameState& state, uint16_t index, CKontor* office, CRouteStop& stop, uint16_t standIn,
                   bool share) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CShip* ship = sm.GetShip(index);
    CMerchant* owner = ship ? world.GetMerchant(ship->owner) : nullptr;
    CTown* town = world.GetTown(stop.town);
    if (!owner || !town) return false;
    CShip& s = *ship;
    if (s.town != stop.town) {
        GameView().InterruptForEvent(s.owner, 0, 0, s.town, 0, index);
        return false;
    }
    const bool sell = !((owner->banMask >> (stop.town & 31)) & 1u);
    const bool buy = sell && ((town->buildingFlags & TownBuildings::kMarketOpen) || town->mayor == s.owner);
    uint16_t captain = s.HasCaptain(sm) ? s.captain : standIn;
    if (captain >= sm.PersonCount() || sm.IsPersonFree(captain)) {
        // No one aboard to trade: the route is off.
        s.autoFlags = 0;
        return false;
    }
    const uint8_t haggling = sm.GetPerson(captain)->skills[1];
    const int64_t f = (50 - haggling / 43) * 2;
    const int t = stop.town;
    bool changed = false;

    for (uint8_t g : stop.order) {
        if (g >= kGoodsCount) continue;
        const int32_t limit = stop.limit[g];
        int32_t& amount = stop.amount[g];
        const int32_t unit = GoodTradeUnit(g);
        if (limit > 0 && sell) {
            int64_t x = int64_t{state.prices.GetSellStockLimit(world, g, t, limit)} - town->stock[g];
            if (x <= 0) continue;
            bool bounded = true;
            if (x > amount) {
                x = amount;
                bounded = false;
            }
            if (x > s.cargo[g]) {
                x = s.cargo[g];
                bounded = false;
            }
            auto sellUnits = [&](int32_t n) {
                const int32_t revenue = state.prices.GetSaleRevenue(world, g, t, n);
                AddSaturated(owner->cash, revenue);
                AddSaturated(s.routeRevenue, revenue);
                owner->RecordSaleToTown(world, stop.town, g, revenue, n, true);
                AddSaturated(town->stock[g], n);
                s.cargo[g] -= n;
                if (share) amount -= n;
                changed = true;
            };
            const int32_t n = RouteRoundDown(x, g);
            if (n > 0) sellUnits(n);
            // The floor lies inside the next unit: it goes too when it still
            // fetches more than the floor.
            if (bounded && s.cargo[g] >= unit && state.prices.GetSaleRevenue(world, g, t, unit) > limit)
                sellUnits(unit);
        } else if (limit == 0 && office && amount < 0) {
            const int32_t n = RouteRoundDown(std::min<int64_t>(-int64_t{amount}, s.cargo[g]), g);
            if (n <= 0) continue;
            s.cargo[g] -= n;
            office->AddGoods(g, n, s.avgPrice[g]);
            if (share) amount += n;
            changed = true;
        }
    }

    if ((stop.flags & CRouteStop::kMarked) && !sm.GetConvoy(s.convoy)) {
        PostRouteReport(state, s.owner, s.town, s.nameIndex, captain, s.routeRevenue);
        s.routeRevenue = 0;
    }

    int64_t room = std::max(s.RecountCargo(), 0);
    for (uint8_t g : stop.order) {
        if (g >= kGoodsCount) continue;
        const int32_t limit = stop.limit[g];
        int32_t& amount = stop.amount[g];
        if (limit < 0 && buy) {
            int64_t x = int64_t{town->stock[g]} -
                        state.prices.GetBuyStockLimit(world, g, t, -int64_t{limit} > INT32_MAX ? INT32_MAX : -limit,
                                                      haggling);
            x = std::min({x, int64_t{amount}, room});
            if (x <= 0) continue;
            int32_t n = RouteRoundDown(x, g);
            if (n <= 0) continue;
            int32_t cost = RouteHaggledCost(state.prices.GetPurchaseCost(world, g, t, n), f);
            if (owner->cash < cost) {
                if (owner->cash <= 0) continue;
                // What the cash covers, in whole units; the product needs
                // 64 bits, for cash and amounts both run into the millions.
                n = RouteRoundDown(int64_t{owner->cash} * n / std::max(cost, 1), g);
                cost = n > 0 ? RouteHaggledCost(state.prices.GetPurchaseCost(world, g, t, n), f) : 0;
                // Prices round per unit: the cash is never overdrawn.
                while (n > 0 && cost > owner->cash) {
                    n -= GoodTradeUnit(g);
                    cost = n > 0 ? RouteHaggledCost(state.prices.GetPurchaseCost(world, g, t, n), f) : 0;
                }
            }
            if (n <= 0) continue;
            town->stock[g] = std::max(town->stock[g] - n, 0);
            s.AddCargo(sm, g, n, cost);
            room -= n;
            owner->cash -= cost;
            AddSaturated(s.routeRevenue, -int64_t{cost});
            owner->RecordPurchaseFromTown(world, stop.town, g, cost, n, true);
            if (share) amount -= n;
            changed = true;
        } else if (limit == 0 && office && amount > 0) {
            const int32_t n = RouteRoundDown(std::min<int64_t>({amount, office->GetSellableStock(sm, g), room}), g);
            if (n <= 0) continue;
            office->stock[g] -= n;
            s.AddCargoAtPrice(sm, g, n, office->avgPrice[g]);
            room -= n;
            if (share) amount -= n;
            changed = true;
        }
    }

    if (stop.flags & CRouteStop::kLastStop) s.autoFlags &= static_cast<uint8_t>(~3u);
    if (changed) {
        s.RecountCargo();
        s.SetChangedFlags(sm, kShipChangedCargo);
    }
    return changed;
}

void TradeAtStop(CGameState& state, uint16_t index, CKontor* office) {
    CShip* s = state.ships.GetShip(index);
    CRouteStop* stop = s ? state.ships.Routes().Get(s->routeStop) : nullptr;
    if (!stop || state.ships.Routes().IsFree(s->routeStop)) return;
    TradeWithStop(state, index, office, *stop, kNoIndex, false);
}

} // namespace velmora
