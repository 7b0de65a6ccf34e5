#pragma once
// The pirates' settlements on the coast: their fleets and the prizes they
// take in.

#include <cstdint>

namespace velmora {

class CGameState;

void TakeIntoNearestNest(CGameState& state, uint16_t ship, uint8_t town);

} // namespace velmora
