#pragma once
// The sea battle's step calls its ships and balls through these: one ship's
// conduct of a step and every ball's flight.

#include <cstdint>

namespace velmora {

class CGameState;
class CSeaBattle;
class CShipActor;

void StepShipActor(CGameState& state, CSeaBattle& battle, CShipActor& actor);
void FlyBattleShots(CGameState& state, CSeaBattle& battle);

} // namespace velmora
