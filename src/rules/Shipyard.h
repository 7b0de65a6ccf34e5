#pragma once
// The town shipyard's day.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;
class CShip;

// The quay's day of work (`work`, from the shipyard unit's day).
void ShipyardWork(CGameState& state, CTown& town, int32_t work);
// What the town's shipyard would pay for the ship.
int32_t GetShipValue(const CGameState& state, uint32_t town, const CShip& ship);

} // namespace velmora
