#pragma once
// The town's own planning, on the host only (it draws on the host's
// generator and reaches every machine as commands), and the search for a
// site for one of the town's own buildings.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

void PlanRequests(CGameState& state, CTown& town);
void PlanBuildings(CGameState& state, CTown& town);

// What `PlaceBuildingOrder` gives.
inline constexpr int32_t kPlaceImpossible = 0; // no such building, or the stock lacks its materials
inline constexpr int32_t kPlaceDone = 1;       // started (direct) or ordered
inline constexpr int32_t kPlaceNoRoom = 55;    // the ground has no site for it

// Finds a site for one of the town's own buildings of `kind` near the place
// the kind belongs to, in either orientation, and starts it at once
// (`direct`: a new game's set-up) or orders it from the builders by
// command. The town's stock must hold the building's materials.
int32_t PlaceBuildingOrder(CGameState& state, CTown& town, uint8_t kind, bool direct);

} // namespace velmora
