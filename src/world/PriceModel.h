#pragma once
// The market price functions. Every trade with a town market (a player's
// command, a computer merchant, an automatic route, a captain) is priced here
// from the good's base price, the town's stock and its four stock thresholds.
// The money of a trade is the base price times the integral of a piecewise
// linear factor over the stock interval the trade passes through, so one large
// trade costs the same as many small ones.
//
// Every intermediate is a single-precision float and the final money is
// truncated toward zero: peers in a network game must agree to the last unit,
// so the arithmetic order below is part of the rules.

#include <array>
#include <cstdint>

namespace velmora {

class CTown;
class CWorld;

// What the price model reads of one good in one town market.
struct MarketGood {
    int32_t stock = 0;
    // T0 <= T1 <= T2 <= T3; a town's daily step recomputes them.
    std::array<int32_t, 4> thresholds{};
    bool open = true;    // the town's market is open (building flag 0x100)
    bool scarce = false; // the good is the town's scarce good (bought dearer)
    // Daily flows, read only by the carry estimate of captains.
    int32_t deliveries = 0;
    int32_t demandToday = 0;
    int32_t consumedToday = 0;
    int32_t producedToday = 0;
};

// The two ends of a carry, read from a market or straight from a town's
// books. Nothing goes from a market holding no more of a good than `mark`,
// the midpoint of its T0 and T1; nor to one whose stock `expected` after
// `days` of its trade (what is on its way counted, never below 0) passes its
// T1. Captains weigh every good of every partner town with these.
inline bool MayCarryFrom(int32_t stock, const std::array<int32_t, 4>& thresholds, int64_t* mark = nullptr) {
    const int64_t h = (int64_t{thresholds[0]} + thresholds[1]) / 2;
    if (mark) *mark = h;
    return stock > h;
}
inline bool MayCarryTo(int32_t stock, int32_t deliveries, int32_t demand, int32_t consumed, int32_t produced,
                       int32_t days, const std::array<int32_t, 4>& thresholds, int64_t* expected = nullptr) {
    int64_t l = int64_t{stock} + deliveries - int64_t{days} * (int64_t{demand} + consumed - produced);
    if (l < 0) l = 0;
    if (expected) *expected = l;
    return l <= thresholds[1];
}

class CPriceModel {
public:
    // Stock limits that say "never" and "everything".
    static constexpr int32_t kNoLimit = 0x7FFFFFFF;

    CPriceModel() = default;

    // The game level sets the sale factor at an empty stock.
    void SetDifficulty(uint8_t level);
    float GetTopSaleFactor() const { return m_topSaleFactor; }
    // Back to the state before any game set a level.
    void Clear() { m_topSaleFactor = kDefaultTopSaleFactor; }

    // Money a town pays for `amount` units of `good` sold into its market.
    int32_t GetSaleRevenue(int good, const MarketGood& m, int32_t amount) const;
    // Money a town asks for `amount` units bought from its market.
    int32_t GetPurchaseCost(int good, const MarketGood& m, int32_t amount) const;
    // Price of one unit bought at the current stock (a negative stock counts
    // as empty; the caller owning the town record puts it back to 0).
    float GetUnitBuyPrice(int good, const MarketGood& m) const;
    // Where the stock lies among the thresholds: 0..4 and beyond.
    float GetSupplyLevel(const MarketGood& m) const;
    // Stock at which the sale price per trade unit falls to `price`.
    int32_t GetSellStockLimit(int good, const MarketGood& m, int32_t price) const;
    // Stock down to which buying stays within `price` per trade unit;
    // `allowance` (0..255) widens the price by 2560 / (2560 - allowance).
    int32_t GetBuyStockLimit(int good, const MarketGood& m, int32_t price, uint8_t allowance) const;
    // Lowers a purchase until it is affordable. On entry `amount` holds the
    // wanted amount and `cost` its cost; on return the largest affordable
    // amount in whole trade units (never above the wanted amount) and its cost.
    void FitPurchaseToMoney(int good, const MarketGood& m, int32_t money, int32_t* cost, int32_t* amount) const;
    // How much of a good is worth carrying from `from` to `to` when the
    // voyage takes `days`; `margin` receives the expected price margin.
    int32_t GetCarryAmount(const MarketGood& from, const MarketGood& to, int32_t days, float* margin) const;
    // The same for ends already known to allow a carry, with the `mark` of
    // MayCarryFrom on `from` and the `expected` stock of MayCarryTo on `to`
    // (a captain weighing every partner has them at hand).
    int32_t GetCarryAmount(const MarketGood& from, const MarketGood& to, int64_t mark, int64_t expected,
                           float* margin) const;
    // The carry estimate in whole numbers for the debug window: the same
    // amount, with `margin` in thousandths of the base price.
    int32_t EstimateTradeGain(const MarketGood& from, const MarketGood& to, int32_t days, int32_t* margin) const;

    // The same for a town in play, read from `world` (PriceModelTown.cpp);
    // a town or good out of range prices nothing.
    int32_t GetSaleRevenue(CWorld& world, int good, int town, int32_t amount) const;
    int32_t GetPurchaseCost(CWorld& world, int good, int town, int32_t amount) const;
    // Puts a negative stock back to 0 in the town record.
    float GetUnitBuyPrice(CWorld& world, int town, int good) const;
    float GetSupplyLevel(CWorld& world, int good, int town) const;
    int32_t GetSellStockLimit(CWorld& world, int good, int town, int32_t price) const;
    int32_t GetBuyStockLimit(CWorld& world, int good, int town, int32_t price, uint8_t allowance) const;
    void FitPurchaseToMoney(CWorld& world, int good, int town, int32_t money, int32_t* cost, int32_t* amount) const;
    int32_t GetCarryAmount(CWorld& world, int fromTown, int toTown, int good, int32_t days, float* margin) const;
    int32_t EstimateTradeGain(CWorld& world, int fromTown, int toTown, int good, int32_t days, int32_t* margin) const;

    // One good of a town's market as the price model reads it.
    static MarketGood MarketOf(const CTown& town, int good);

private:
    static constexpr float kDefaultTopSaleFactor = 2.0f;
    float m_topSaleFactor = kDefaultTopSaleFactor;
};


} // namespace velmora
