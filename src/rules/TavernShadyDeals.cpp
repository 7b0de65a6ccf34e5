#include "rules/TavernShadyDeals.h"

#include "ships/Ship.h"

#include <algorithm>

namespace velmora {

int32_t ThiefPrice(int32_t rivalCompanyValue) {
    if (rivalCompanyValue < 0) return kThiefLeastPrice;
    const int64_t price = (int64_t{rivalCompanyValue} / kThiefValueStep + 1) * kThiefLeastPrice;
    return static_cast<int32_t>(std::min<int64_t>(price, kThiefMostPrice));
}

bool IsFitForPirates(const CShip& ship) {
    // A ship without a hull figure has nothing to judge by.
    if (ship.maxHull <= 0) return false;
    return int64_t{ship.hull} * 100 / ship.maxHull > kPirateWornHullPercent;
}

} // namespace velmora
