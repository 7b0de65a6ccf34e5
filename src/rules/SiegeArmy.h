#pragma once
// The besieging army's steps: its start before a town, its tick (approach,
// burning, the fight at the breach, the holding and plunder of a taken town,
// the withdrawal), and what a load works out again. Each takes the game
// state and the army of a town the guard record has checked; the guard
// record creates and deletes the army (rules/TownGuardDay.h).

#include "battles/Fuerst.h"

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// An army of kind 0..2 (which shooters it brings), of a strength byte, the
// prince's own or plunderers. Nothing while the army fights or still
// withdraws.
void StartArmy(CGameState& state, CFuerst& army, uint8_t armyKind, uint8_t strength, bool prince);
// One world tick of the army.
void TickArmyRecord(CGameState& state, CFuerst& army);

// The finished gate guns near the breach, at most as many as the army
// counts.
void BuildTowerList(const CTown& town, CFuerst& army);
// The gun under fire: a gate bombard when one stands, else a gate cannon,
// turned by the town's population.
void ChooseTowerTarget(const CTown& town, CFuerst& army);
// The tiles about the breach piece: assembly, inner, passage and wall posts.
void SetupBreach(const CTown& town, CFuerst& army);

// A loaded army's wall pieces, breach, guns and flags from its town: a
// breach saved open is closed again (it opens at the next damaging tick)
// unless the army holds the town or withdraws.
void RestoreLoadedArmy(CGameState& state, CFuerst& army);
// The same for every town's army of a loaded world.
void RestoreLoadedArmies(CGameState& state);

} // namespace velmora
