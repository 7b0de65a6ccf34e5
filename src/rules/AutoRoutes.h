#pragma once
// Automatic trade routes of human merchants' ships.

#include <cstdint>

namespace velmora {

class CGameState;
struct CRouteStop;

// The most stops one route may have.
inline constexpr int32_t kMaxRouteStops = 255;

void AutoRouteStep(CGameState& state, uint16_t ship);
void SailToNextStop(CGameState& state, uint16_t ship);
void AutoRouteDepart(CGameState& state, uint16_t convoy);
// Empties the pool of route stops for a new game.
void ClearRouteStops(CGameState& state);

// Whether the ship has something to do at its current stop: the port is
// open to it, the stop is not passed by, and there is something to sell,
// buy, deliver to the office or take from it.
bool HasWorkAtStop(CGameState& state, uint16_t ship);
// Moves the good to a place (0..23; any other leaves it where it is) in the
// stop's goods order and repairs the order into a permutation. An order
// without the good at all is reset to 0, 1, ... 23.
void SetStopGoodPosition(CRouteStop& stop, int good, uint32_t position);
// Repairs a goods order into a permutation: of a good standing more than
// once only its last place counts; the other places, and entries that are
// no good, take the goods the order lacks, smallest first.
void RepairGoodsOrder(CRouteStop& stop);
// The flags a stop in the town keeps of those asked for: a repair stop
// needs a quay, and in a town without one it is passed by instead; a stop
// in no town cannot repair.
uint8_t StopFlagsIn(const CGameState& state, uint8_t town, uint8_t flags);
// The ship whose route the ship sails: the lead of its convoy when the lead
// has the same owner, else the ship itself.
uint16_t RouteShip(const CGameState& state, uint16_t ship);
// Replaces the ship's route by a ring of `stops` new stops in the town, the
// first one marked and current; no route at all when the pool is full.
void MakeRoute(CGameState& state, uint16_t ship, uint8_t town, uint16_t stops);

} // namespace velmora
