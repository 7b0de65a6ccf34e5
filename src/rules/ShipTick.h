#pragma once
// The ship tick: every ship and convoy through its state for one game tick.

#include "ships/Ship.h"

#include <cstdint>

namespace velmora {

class CGameState;

void ShipTick(CGameState& state, uint32_t tick);

// What a ship reads to find its way in this game.
SeaWay SeaOf(const CGameState& state);

// A ship at sea eats one unit of supplies every 32 ticks. When the level
// (the high byte) drops the screens are told; a ship without supplies
// counts its level down to -1, no further.
void EatSupplies(CShip& s);

} // namespace velmora
