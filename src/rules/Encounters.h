#pragma once
// Encounters at sea: chases, blockades, raids on harbours, pirates, hazards.

#include <cstdint>

namespace velmora {

class CGameState;

bool Chase(CGameState& state, uint16_t ship);
bool StartBlockadeBattle(CGameState& state, uint16_t ship);
void JoinHarbourAttack(CGameState& state, uint16_t ship, uint8_t town, uint8_t fromTown);
bool PirateConvoyStep(CGameState& state, uint16_t convoy);
void UpdateHazards(CGameState& state);

} // namespace velmora
