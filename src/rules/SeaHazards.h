#pragma once
// Sea hazards at work: placing one (command 120, CShipManager::AddHazard),
// their update every eight ticks (UpdateHazards, Encounters.h) and the
// detour a captained ship takes round one.

#include <cstdint>

namespace velmora {

class CGameState;

// Re-plans the ship's path round the hazard at chart (x, y): the points
// from its present one that lie within 36 of it are passed round; nothing
// when the rest of the way lies inside, or the path was already led round.
void RouteAroundHazard(CGameState& state, uint16_t ship, int x, int y);

} // namespace velmora
