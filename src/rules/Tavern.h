#pragma once
// The town tavern's day.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

void UpdateTavern(CGameState& state, CTown& town);
void HireTavernCaptain(CGameState& state, uint16_t ship);

} // namespace velmora
