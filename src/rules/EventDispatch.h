#pragma once
// Running the due events, and what the events ask of the ships.

#include <cstdint>

namespace velmora {

class CGameState;

void ScheduleExpedition(CGameState& state, uint16_t convoy);
bool CanServeEvent(CGameState& state, uint16_t convoy, uint16_t ship);
void RewardFleetService(CGameState& state, uint16_t convoy, uint16_t ship);

} // namespace velmora
