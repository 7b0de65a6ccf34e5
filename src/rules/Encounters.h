#pragma once
// Encounters at sea: sightings, chases, sea battles and blockade battles,
// raids on harbours, pirates, hazards, and what a battle leaves behind.

#include <cstdint>

namespace velmora {

class CGameState;

// Sightings of the ships of the player (every human player at one machine)
// after a time step; nothing while the screens have no sea chart. They
// belong to this machine: no decision of the model reads them.
void UpdateContacts(CGameState& state);
// The two ships the ship has in sight, the nearest closing ones first.
void FindContacts(CGameState& state, uint16_t ship, bool notify);
// The local player's ships lose sight of the ship.
void ClearContactsTo(CGameState& state, uint16_t ship);

// A ship closes on its quarry; true only when a battle started (the ship
// has then left its list).
bool Chase(CGameState& state, uint16_t ship);
// The attacker's side meets the victim's; false when no battle was free.
bool StartSeaBattle(CGameState& state, uint16_t attacker, uint16_t victim);
// A hostile ship before a blockaded town meets the fleet holding it (true:
// the battle started).
bool StartBlockadeBattle(CGameState& state, uint16_t ship);
// A pirate convoy falls on the victim its look-out found; without a free
// battle nothing changes (false).
bool PirateAttack(CGameState& state, uint16_t pirateConvoy);
// The town's hired ship becomes a convoy of one to defend the harbour
// (0xFFFF when it has none).
uint16_t MakeTownGuardConvoy(CGameState& state, uint8_t town);

// A side's convoy after its battle: sunk ships go, a beaten convoy breaks
// up (a war fleet holds together), the winner is credited.
void ApplyBattleResult(CGameState& state, uint16_t convoy, bool lost, uint8_t winner);
// A blockade fleet after its battle: it holds the town, or the blockade
// is over.
void ApplyBlockadeResult(CGameState& state, uint16_t convoy, bool defeated);
// The convoy's owner will be accused before the court.
void ScheduleAccusation(CGameState& state, uint16_t convoy, uint8_t value1, uint16_t value2, uint8_t kind);

// One side of a new battle: its convoy leaves the lists, or a single ship
// becomes a convoy of one outside every list; a merchant's ships are then
// in battle.
void TakeIntoBattle(CGameState& state, uint16_t ship);
// A raiding ship (with its convoy) at a town joins its owner's attack
// running at `town`, or starts one on `place` when a battle slot is free. A
// raiding convoy keeps no town unless the town is blockaded: the place it
// attacks is the town it reached, which it keeps as the town it came from.
void JoinHarbourAttack(CGameState& state, uint16_t ship, uint8_t town, uint8_t place);
bool PirateConvoyStep(CGameState& state, uint16_t convoy);
void UpdateHazards(CGameState& state);

} // namespace velmora
