#pragma once
// A small one-player game for the session's tests: five towns, four
// merchants (the first human and played here), two offices, two ships in
// port, a pending event, two letters, three days run so the statistics hold
// something. The save, load and runner tests all start from it.

#include <cstdint>
#include <functional>
#include <initializer_list>

namespace velmora {
class CGameSession;
class CGameState;
}

namespace velmora::test {

void MakeSmallGame(CGameSession& session);
// Empties the session's game again, so the next test starts from nothing.
void EndSmallGame(CGameSession& session);

// A sound ship of class `shipClass` for `owner`, lying in `town` at the head
// of his fleet, with a captain, 30 crew and the strength to lead a convoy;
// its index.
uint16_t AddFleetShip(CGameState& state, uint8_t owner, uint8_t town, const char* name, uint16_t shipState,
                      uint8_t shipClass = 0);

// Gives the ship a route through `towns` in order, made by the route
// commands as the route editor sends them from the host's slot: a new ring
// at the first town (its marked stop), a stop added after the last for each
// further town, and at each stop an order for good 3, bought at the first
// town and sold at the others. Its first stop; 0xFFFF when a command was
// refused.
uint16_t GiveShipRoute(CGameState& state, uint16_t ship, std::initializer_list<uint8_t> towns);

// A week of a one-player game of four towns and three merchants (the first
// human) from day 59 of 1300, driven by the session loop from queued
// commands: fast time, game ready, then a frame a second of clock until a
// week has passed or 1000 frames have run. `beforeFrame` may queue a
// frame's commands. True when the week was reached.
bool PlaySessionWeek(CGameSession& session, const std::function<void(int frame)>& beforeFrame = {});

} // namespace velmora::test
