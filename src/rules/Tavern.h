#pragma once
// The town tavern's day.

namespace velmora {

class CGameState;
class CTown;

void UpdateTavern(CGameState& state, CTown& town);

} // namespace velmora
