// The end of an attack on a town or a pirate settlement.

#include "battles/HarbourAttack.h"
#include "rules/HarbourAttackRules.h"

namespace velmora {

// TODO: plunder the town or burn the settlement, write the letters and the report, clear the town's under-attack mark.
void FinishHarbourAttack(CGameState&, CHarbourAttack&, uint8_t) {}

} // namespace velmora
