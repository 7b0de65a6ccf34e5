// The fight of an attack on a town or a pirate settlement: the guns, the
// coast and the harbour's water.

#include "battles/HarbourAttack.h"
#include "rules/HarbourAttackRules.h"

namespace velmora {

// TODO: clear the cells of the place's land tiles, register the area box, and for a settlement derive the offsets.
void BuildPassabilityGrid(CGameState&, CHarbourAttack&) {}

bool IsHarbourLand(const CGameState&, const CHarbourAttack&, int32_t, int32_t) {
    // TODO: test the town-map tile under the point against the place's water codes.
    return false;
}

} // namespace velmora
