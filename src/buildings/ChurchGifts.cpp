/*
 * Reckons what a food gift is made of and what it counts for, and grades a money gift. FoodAtHand
 * gives the units on hand, FoodGiftValue prices the chosen ones, FoodGiftWeight sets that price
 * against the town's food figure and population, and MakeFoodGift packs weight and units into the
 * command. The functions keep no state and change nothing in the game they read.
 */
#include "buildings/ChurchGifts.h"

#include "common/Goods.h"
#include "common/Pool.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora::church {

// A ship's automatic flag: it sails a trade route of its own.
constexpr uint8_t kShipOnOwnRoute = 0x1;

FoodRows FoodAtHand(const CGameState& state, uint16_t merchant, uint8_t town) {
    FoodRows units{};
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !state.world.GetTown(town)) return units;
    const CKontor* office = state.world.FindKontor(merchant, town);
    for (size_t row = 0; row < units.size(); ++row) {
        const int good = kRowGoods[row];
        int64_t stock = office ? std::max(office->stock[good], 0) : 0;
        // A ship on a route of its own keeps its cargo for the route.
        state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
            if (s.town == town && !(s.autoFlags & kShipOnOwnRoute)) stock += std::max(s.cargo[good], 0);
        });
        // If a trade unit were 10, 7 in the office and 5 aboard would make 12 / 10 = 1 unit, where
        // cutting each alone would give none.
        units[row] = static_cast<int32_t>(std::min<int64_t>(stock / GoodTradeUnit(good), INT32_MAX));
    }
    return units;
}

int64_t FoodGiftValue(const CGameState& state, uint8_t town, const FoodRows& units) {
    const CTown* t = state.world.GetTown(town);
    if (!t) return 0;
    int64_t value = 0;
    for (size_t row = 0; row < units.size(); ++row) {
        const int good = kRowGoods[row];
        const int64_t amount = std::clamp<int64_t>(int64_t(units[row]) * GoodTradeUnit(good), 0, INT32_MAX);
        if (amount > 0)
            value += state.prices.GetSaleRevenue(good, CPriceModel::MarketOf(*t, good), static_cast<int32_t>(amount));
    }
    return value;
}

int32_t FoodGiftWeight(int64_t value, int32_t figure, int32_t population) {
    const int64_t weighed = std::max<int64_t>(int64_t(figure) * population, 0);
    const auto root = static_cast<int64_t>(std::sqrt(static_cast<double>(weighed / 18)));
    // Value 1000, figure 18 and population 2500 give 45000 / 18 = 2500, root 50, and 1000 / 58 =
    // 17. The added 8 keeps the divisor above zero.
    const int64_t weight = std::max<int64_t>(value, 0) / (root + 8);
    return static_cast<int32_t>(std::min<int64_t>(weight, INT32_MAX));
}

int FoodThanksBand(int32_t weight) {
    if (weight >= kLavishWeight) return 2;
    return weight >= kGenerousWeight ? 1 : 0;
}

int ExtensionThanksLevel(int32_t amount, uint8_t stage, int costFactor) {
    // Factor 2 at stage 1 gives 2 * 3 * 5000 + 20000 + 20000 = 70000; 64 bits keep the sum from
    // overflowing.
    const int64_t whole = int64_t(costFactor) * (stage + 2) * 5000 + int64_t(20000) * stage + 20000;
    if (amount >= whole) return 3;
    if (amount > 5000) return 2;
    return amount >= 1000 ? 1 : 0;
}

cmd::DonateGoods MakeFoodGift(uint8_t merchant, uint8_t town, int32_t weight, const FoodRows& units) {
    // Holds a row to 0..65535 before the narrowing cast, which would otherwise wrap 65536 to 0.
    auto half = [&](int row) { return static_cast<uint16_t>(std::clamp<int32_t>(units[size_t(row)], 0, kMostFoodUnits)); };
    cmd::DonateGoods c;
    c.merchant = merchant;
    c.town = town;
    c.weight = static_cast<uint8_t>(std::clamp<int32_t>(weight, 0, 255));
    // The command lists grain, beer, fish, meat, wine: rows 0, 3, 2, 1, 4.
    c.grain = half(0);
    c.beer = half(3);
    c.fish = half(2);
    c.meat = half(1);
    c.wine = half(4);
    return c;
}

} // namespace velmora::church
