#include "rules/EventDispatch.h"

#include "sim/GameState.h"

namespace velmora {

// An expedition event for a convoy that left the chart.
void ScheduleExpedition(CGameState&, uint16_t) {}

// May the ship join the fleet gathering for an event (war and blockade fleets).
bool CanServeEvent(CGameState&, uint16_t, uint16_t) { return false; }

// The fleet-service reward of a ship that joined an event's fleet.
void RewardFleetService(CGameState&, uint16_t, uint16_t) {}

} // namespace velmora
