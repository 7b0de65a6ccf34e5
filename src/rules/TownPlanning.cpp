#include "rules/TownPlanning.h"

namespace velmora {

// Host: the town's requests to its council, as commands.
void PlanRequests(CGameState&, CTown&) {}

// Host: the town's building plans, as commands.
void PlanBuildings(CGameState&, CTown&) {}

} // namespace velmora
