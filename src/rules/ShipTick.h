#pragma once
// The ship tick: every ship and convoy through its state for one game tick.

#include <cstdint>

namespace velmora {

class CGameState;

void ShipTick(CGameState& state, uint32_t tick);

} // namespace velmora
