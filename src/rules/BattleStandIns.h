#pragma once
// What a sea battle's step and save ask of the ships' conduct and of the
// cannon balls in flight.

#include <cstddef>
#include <cstdint>

namespace velmora {

class ByteReader;
class ByteWriter;
class CGameState;
class CSeaBattle;
class CShipActor;

// One battle step of a ship's conduct: steering, sails, firing, boarding.
void StepShipActor(CGameState& state, CSeaBattle& battle, CShipActor& actor);
// One battle step of every cannon ball in flight.
void FlyBattleShots(CGameState& state, CSeaBattle& battle);
// The balls in flight in the battle's block: one block per slot whose bit is
// set, in slot order. Loading fails on a damaged block.
bool SaveBattleShots(const CSeaBattle& battle, ByteWriter& w);
bool LoadBattleShots(CSeaBattle& battle, ByteReader& r, uint32_t version);
size_t BattleShotsSaveSize(const CSeaBattle& battle);

} // namespace velmora
