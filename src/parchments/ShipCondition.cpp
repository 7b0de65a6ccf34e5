/*
 * Computes the hull percentage in 64 bits, cutting off fractions: 199 of 200 gives 99.
 */
#include "parchments/ShipCondition.h"

#include "ships/Ship.h"

#include <cstdint>

namespace velmora {

int ConditionPercent(const CShip& ship) {
    if (ship.maxHull <= 0) return 0;
    return static_cast<int>(static_cast<int64_t>(ship.hull) * 100 / ship.maxHull);
}

} // namespace velmora
