#pragma once
// The sea battle's step calls its ships and balls through these: one ship's
// conduct of a step, every ball's flight, and the balls' part of the
// battle's save block (after the actors, one 31-byte record per slot in use,
// in slot order).

#include <cstddef>
#include <cstdint>

namespace velmora {

class ByteReader;
class ByteWriter;
class CGameState;
class CSeaBattle;
class CShipActor;

void StepShipActor(CGameState& state, CSeaBattle& battle, CShipActor& actor);
void FlyBattleShots(CGameState& state, CSeaBattle& battle);
bool SaveBattleShots(const CSeaBattle& battle, ByteWriter& w);
// Reads the balls of the slots whose bits the battle's block set; false on a
// record that ran short.
bool LoadBattleShots(CSeaBattle& battle, ByteReader& r, uint32_t version);
size_t BattleShotsSaveSize(const CSeaBattle& battle);

} // namespace velmora
