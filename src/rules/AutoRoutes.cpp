#include "rules/AutoRoutes.h"

#include "sim/GameState.h"

namespace velmora {

// A ship on an automatic route trades at its stop and sets out for the next.
void AutoRouteStep(CGameState&, uint16_t) {}

// A ship on an automatic route turned away from a closed port sails to its next stop.
void SailToNextStop(CGameState&, uint16_t) {}

// A convoy follows its lead's automatic route out of port.
void AutoRouteDepart(CGameState&, uint16_t) {}

void ClearRouteStops(CGameState& state) { state.ships.Routes().Clear(); }

} // namespace velmora
