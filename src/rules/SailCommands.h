#pragma once
// The sail order, which the convoy's sail order, the route through clicked
// way-points and the expedition's start all end in.

#include <cstdint>

namespace velmora {

class CGameState;

// Sends the ship to town `town`, or, for a value at or above the town count
// (or below 0), to the sea point (x, y): it leaves the harbour, turns about
// or back, leaves the repair queue or its patrol, leaves a convoy it does
// not lead, and plans its route. Does nothing where the ship cannot go.
void SailShip(CGameState& state, uint16_t ship, int32_t town, int32_t x, int32_t y);

} // namespace velmora
