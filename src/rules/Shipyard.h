#pragma once
// The town shipyard's day.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// The quay's day of work (`work`, from the shipyard unit's day).
void ShipyardWork(CGameState& state, CTown& town, int32_t work);

} // namespace velmora
