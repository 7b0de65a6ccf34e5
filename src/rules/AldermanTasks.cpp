#include "rules/AldermanTasks.h"

#include "sim/GameState.h"

namespace velmora {

// TODO: a pirate ship sunk by the winner counts towards an alderman's task to hunt it.
void OnAldermanTaskShip(CGameState&, uint16_t, uint8_t) {}

} // namespace velmora
