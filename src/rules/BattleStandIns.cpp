#include "rules/BattleStandIns.h"

namespace velmora {

// TODO: the ship steers, sets its sails, fires its broadsides and boards as its captain or its player orders.
void StepShipActor(CGameState&, CSeaBattle&, CShipActor&) {}

// TODO: every cannon ball flies one step, falls into the sea or strikes a ship.
void FlyBattleShots(CGameState&, CSeaBattle&) {}

// TODO: writes the block of every cannon ball in flight, in slot order.
bool SaveBattleShots(const CSeaBattle&, ByteWriter&) { return true; }

// TODO: reads a cannon ball for every slot whose bit is set, each checked against the bytes left.
bool LoadBattleShots(CSeaBattle&, ByteReader&, uint32_t) { return true; }

// TODO: the size of the blocks of the cannon balls in flight.
size_t BattleShotsSaveSize(const CSeaBattle&) { return 0; }

} // namespace velmora
