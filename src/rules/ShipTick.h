#pragma once
// The ship tick: every ship and convoy through its state for one game tick.

#include "ships/Ship.h"

#include <cstdint>

namespace velmora {

class CGameState;

void ShipTick(CGameState& state, uint32_t tick);

// What a ship reads to find its way in this game.
SeaWay SeaOf(const CGameState& state);

} // namespace velmora
