#pragma once
// The town's own planning, on the host only (it draws on the host's
// generator and reaches every machine as commands).

namespace velmora {

class CGameState;
class CTown;

void PlanRequests(CGameState& state, CTown& town);
void PlanBuildings(CGameState& state, CTown& town);

} // namespace velmora
