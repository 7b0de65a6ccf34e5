#pragma once
// A town's day, run by the tick on the town's own tick, and the steps of it
// that reach beyond the town's record: the world's offices, businesses and
// merchants, the ships, the settings and the hiring list. The steps that
// touch the town alone are its own (world/Town.h).

#include <cstdint>

namespace velmora {

class CGameState;
class CJobRequestList;
class CShipManager;
class CTown;
class CWorld;
struct CGameSettings;

// The market ages by a day, the population eats from the stock, the town's
// own units, offices and workshops produce, people move between the classes
// and into houses, beggars come and go, and the price thresholds and the
// shortage mark are recomputed.
void TownDay(CGameState& state, CTown& town);

// The steps of the day, in the order the day runs them.
// Once a week the town pays the ship it hired, or ends the hire.
void RunHiredShip(CWorld& world, CShipManager& ships, CTown& town);
// The poor number at least what the town's units and the offices'
// businesses employ.
void KeepWorkforce(CWorld& world, CTown& town);
void UpdateSatisfaction(CWorld& world, const CShipManager& ships, const CGameSettings& settings, CTown& town);
void HireBeggars(CWorld& world, const CJobRequestList& jobRequests, CTown& town, uint16_t dayOfYear);
void MoveClasses(CWorld& world, CTown& town);
// Recounts the town's and the offices' houses and moves people in and out
// of them; each house shows its stage.
void UpdateHousing(CWorld& world, CTown& town);
void UpdateBeggars(const CWorld& world, CTown& town);
// Lays off `a` workers (waiting ones first, then the largest units and the
// offices' businesses); returns how many went.
int32_t LayOffWorkers(CWorld& world, CTown& town, int32_t a);

// Orders a guard of kind 0..3 (1 when one was ordered), at the town's wall
// stage or the given one. The weapons come from the town, or from a human
// mayor's office in the town.
uint8_t HireGuard(CWorld& world, CTown& town, uint32_t kind);
uint8_t HireGuard(CWorld& world, CTown& town, uint32_t kind, uint8_t wallStage);

} // namespace velmora
