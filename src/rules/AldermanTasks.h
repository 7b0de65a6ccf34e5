#pragma once
// The alderman's tasks: the league's errands an alderman gives out.

#include <cstdint>

namespace velmora {

class CGameState;

void OnAldermanTaskShip(CGameState& state, uint16_t ship, uint8_t winner);

} // namespace velmora
