#pragma once
// The town's own planning, on the host only (it draws on the host's
// generator and reaches every machine as commands), and the search for a
// site for one of the town's own buildings.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// The town's proposals to its council (command 72): more guards, a wall
// around the businesses left outside it, or a lower tax rate, whichever
// presses most; nothing while a session is pending or before the council
// takes requests again.
void PlanRequests(CGameState& state, CTown& town);
// The building planner, one task a day on an eight-day rota: its wall
// pieces, houses for each class, the public buildings, a well, and its
// defences on one day in 128.
void PlanBuildings(CGameState& state, CTown& town);
// Houses find no room: the town asks its council for a pressing wall
// extension, unless one is planned or asked for, or ring 2 stands.
void ProposeWallExtension(CGameState& state, CTown& town);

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
