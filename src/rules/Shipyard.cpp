#include "rules/Shipyard.h"

namespace velmora {

// The quay's work goes to the ship being built, then to repairs.
void ShipyardWork(CGameState&, CTown&, int32_t) {}

// The shipyard prices a ship by its class, level and hull.
int32_t GetShipValue(const CGameState&, uint32_t, const CShip&) { return 0; }

} // namespace velmora
