#include "rules/ComputerCaptain.h"

#include "sim/GameState.h"

namespace velmora {

// A computer ship in port decides whether and where to sail (state 2 to leave).
void PortDecision(CGameState&, uint16_t) {}

// A computer ship about to sail joins a waiting public convoy (true: it left port).
bool JoinPublicConvoy(CGameState&, uint16_t) { return false; }

// The next leg of a computer ship travelling in a convoy.
void ConvoyLegDecision(CGameState&, uint16_t) {}

// The host queues a fit computer convoy's expedition orders (commands 30, 31).
void QueueExpeditionOrders(CGameState&, uint16_t) {}

} // namespace velmora
