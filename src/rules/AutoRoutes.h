#pragma once
// Automatic trade routes of human merchants' ships.

#include <cstdint>

namespace velmora {

class CGameState;

void AutoRouteStep(CGameState& state, uint16_t ship);
void SailToNextStop(CGameState& state, uint16_t ship);
void AutoRouteDepart(CGameState& state, uint16_t convoy);
// Empties the pool of route stops for a new game.
void ClearRouteStops(CGameState& state);

} // namespace velmora
