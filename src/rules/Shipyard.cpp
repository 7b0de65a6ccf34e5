#include "rules/Shipyard.h"

namespace velmora {

// The quay's work goes to the ship being built, then to repairs.
void ShipyardWork(CGameState&, CTown&, int32_t) {}

} // namespace velmora
