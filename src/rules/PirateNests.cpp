#include "rules/PirateNests.h"

#include "sim/GameState.h"

namespace velmora {

// TODO: the settlement nearest the town takes the ship into its fleet; with none, a new one is made in slot 0.
void TakeIntoNearestNest(CGameState&, uint16_t, uint8_t) {}

} // namespace velmora
