#pragma once
// The computer captains' decisions for ships and convoys of computer merchants.

#include <cstdint>

namespace velmora {

class CGameState;

void PortDecision(CGameState& state, uint16_t ship);
bool JoinPublicConvoy(CGameState& state, uint16_t ship);
void ConvoyLegDecision(CGameState& state, uint16_t ship);
void QueueExpeditionOrders(CGameState& state, uint16_t convoy);

} // namespace velmora
