#include "rules/Encounters.h"

#include "sim/GameState.h"

namespace velmora {

// A ship closes on its quarry (true: a battle started and the ship left its list).
bool Chase(CGameState&, uint16_t) { return false; }

// A hostile ship before a blockaded town starts the battle (true: it started).
bool StartBlockadeBattle(CGameState&, uint16_t) { return false; }

// A raiding ship joins or starts the attack on the town's harbour.
void JoinHarbourAttack(CGameState&, uint16_t, uint8_t, uint8_t) {}

// A pirate convoy's step at sea; true when it left the convoy list.
bool PirateConvoyStep(CGameState&, uint16_t) { return false; }

// Sea hazards come, drift and go (every 8 ticks).
void UpdateHazards(CGameState&) {}

} // namespace velmora
