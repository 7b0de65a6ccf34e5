#include "rules/ComputerCaptain.h"

#include "sim/GameState.h"

namespace velmora {

// A computer ship in port decides whether and where to sail (state 2 to leave).
void PortDecision(CGameState&, uint16_t) {}

// A computer ship that decided to sail joins a waiting public convoy; true
// when it left the port list for it.
bool JoinPublicConvoy(CGameState&, uint16_t) { return false; }

// The next leg of a computer ship travelling in a convoy.
void ConvoyLegDecision(CGameState&, uint16_t) {}

// The host queues the orders of a computer convoy fit to set out on an
// expedition (commands 30 and 31).
void QueueExpeditionOrders(CGameState&, uint16_t) {}

} // namespace velmora
