// The tavern's arms dealer: he sells the town's hand weapons (goods 20..23)
// and buys them, his prices falling with the stock he holds and with the
// amount, less steeply in a large town.
#include "common/Goods.h"
#include "world/Town.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

namespace {

constexpr int kDealerWeapons = 4;

struct DealerPrices {
    int64_t sellBase, sellSlope, sellFloor;
    int64_t buyBase, buySlope, buyFloor;
};
// Swords, bows, crossbows, muskets.
constexpr DealerPrices kDealerPrices[kDealerWeapons] = {
    {350, 250, 70, 180, 80, 60},
    {280, 200, 56, 144, 64, 48},
    {420, 300, 84, 216, 96, 72},
    {490, 350, 98, 252, 112, 84},
};
// The amounts the dealer's three fixed modes price.
constexpr int32_t kModeAmounts[3] = {10, 50, 500};
// Below this many people the prices fall by a fixed step per unit.
constexpr int32_t kLargeTown = 500;
// He sells nothing when he holds less than one piece.
constexpr int32_t kPieceStep = 10;

// A price term scaled by the town's size. Stocks and amounts may be large,
// so the products are kept in 64 bits.
int64_t Scale(int64_t term, int32_t population) {
    return population >= kLargeTown ? term * 10 / population : term / 50;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

int32_t CTown::GetWeaponSellPrice(uint32_t weapon, int32_t amount) const {
    if (weapon >= kDealerWeapons) return 0;
    const DealerPrices& p = kDealerPrices[weapon];
    const int64_t s = stock[kFirstWeaponGood + weapon];
    if (s < kPieceStep) return 0;
    const int64_t taken = std::min<int64_t>(amount, s) / 2;
    return Clamp32(std::max(p.sellBase - Scale((s - taken) * p.sellSlope, population), p.sellFloor));
}

int32_t CTown::GetWeaponBuyPrice(uint32_t weapon, int32_t amount) const {
    if (weapon >= kDealerWeapons || amount <= 0) return 0;
    const DealerPrices& p = kDealerPrices[weapon];
    const int64_t s = stock[kFirstWeaponGood + weapon];
    return Clamp32(std::max(p.buyBase - Scale((amount / 2 + s) * p.buySlope, population), p.buyFloor));
}

void CTown::GetArmsDealerPrices(uint32_t mode, int32_t available[4], int32_t sellPrice[4], int32_t buyPrice[4],
                                const int32_t owned[4]) const {
    for (uint32_t k = 0; k < kDealerWeapons; ++k) {
        const int32_t s = stock[kFirstWeaponGood + k];
        const bool fixed = mode < 3;
        const int32_t selling = fixed ? kModeAmounts[mode] : s / kPieceStep * kPieceStep;
        const int32_t buying = fixed ? kModeAmounts[mode] : Clamp32(int64_t{owned[k]} * kPieceStep);
        available[k] = s / kPieceStep;
        sellPrice[k] = GetWeaponSellPrice(k, selling);
        buyPrice[k] = GetWeaponBuyPrice(k, buying);
    }
}

void CTown::TakeWeapons(uint32_t weapon, int32_t& amount) {
    // Nothing goes back to the dealer this way.
    if (weapon >= kDealerWeapons || amount < 0) {
        amount = 0;
        return;
    }
    int32_t& s = stock[kFirstWeaponGood + weapon];
    if (s < amount) amount = std::max(s, 0) / kPieceStep * kPieceStep;
    s -= amount;
}

} // namespace velmora
