#pragma once
// The league's actions against a town or a pirate, decided by its diet:
// a boycott (type 35), a blockade (type 36) and a war fleet (type 52). One
// handler runs all three through numbered stages: the call-up of merchants'
// ships, the fleet, the reckoning with those who stayed away, the watch on
// the town's port or the hunt at sea, and the end.

#include "world/Event.h"
#include "world/LeagueEvent.h"

#include <cstdint>

namespace velmora {

class CEventHandlerTable;
class CGameState;

// The handler of types 35, 36 and 52: true keeps the record, false frees it.
bool OnBoykottBlockadeKriegsflotte(CGameState& state, uint16_t index, CEvent& ev);

// The handler of the three types in the game's table.
void RegisterLeagueActionEvents(CEventHandlerTable& table);

} // namespace velmora
