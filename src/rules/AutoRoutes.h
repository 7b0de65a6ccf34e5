#pragma once
// Automatic trade routes of human merchants' ships.

#include <cstdint>

namespace velmora {

class CGameState;
class CKontor;
struct CRouteStop;

// The most stops one route may have.
inline constexpr int32_t kMaxRouteStops = 255;
// A stop's amount that means as much as possible, with the action's sign.
inline constexpr int32_t kRouteAmountMax = 1000000000;
// Whether a stop's amount or price limit is one a stop may hold: up to
// kRouteAmountMax either way.
constexpr bool IsRouteMagnitude(int32_t value) { return value >= -kRouteAmountMax && value <= kRouteAmountMax; }

// A route ship lying idle in port: it trades at its stop when the stop is
// here and sets out for the next stop with work, or for the stop's town.
// A route it cannot sail any more is switched off and its owner told why
// (interrupt codes 0, 35, 36, 40).
void AutoRouteStep(CGameState& state, uint16_t ship);
// A route ship turned away from a closed port: on to the next stop with
// work, else its owner's home town or the nearest open league town.
void SailToNextStop(CGameState& state, uint16_t ship);
// A convoy in port whose lead sails a route: repair, trade with every ship
// of the owner, and set out for the next stop some ship has work at
// (interrupt codes 34 and 37 when it cannot).
void AutoRouteDepart(CGameState& state, uint16_t convoy);
// Trades at the ship's current stop with the owner's office in its town
// (null: no office).
void TradeAtStop(CGameState& state, uint16_t ship, CKontor* office);
// The same at a stop the caller holds; `standIn` captains a ship without
// one (0xFFFF: none). With `share` the stop's amounts fall by what this ship
// traded, so that the ships of a convoy share one stop's orders. True when
// the ship's hold changed.
bool TradeWithStop(CGameState& state, uint16_t ship, CKontor* office, CRouteStop& stop, uint16_t standIn,
                   bool share);
// Letter 7 to the merchant: the ship (or convoy, bit 15) that came in at the
// town, its captain and the takings since the last report.
void PostRouteReport(CGameState& state, uint16_t merchant, uint8_t town, uint16_t nameIndex, uint16_t captain,
                     int32_t revenue);
// Empties the pool of route stops for a new game.
void ClearRouteStops(CGameState& state);

// Whether the ship has something to do at its current stop: the port is
// open to it, the stop is not passed by, and there is something to sell,
// buy, deliver to the office or take from it.
bool HasWorkAtStop(CGameState& state, uint16_t ship);
// The same for another stop than the ship's own.
bool HasWorkAt(const CGameState& state, uint16_t ship, uint16_t stop);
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
