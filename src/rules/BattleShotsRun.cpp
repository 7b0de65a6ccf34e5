#include "rules/BattleShotsRun.h"

#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/ByteStream.h"
#include "sim/GameState.h"

#include <algorithm>

namespace velmora {

namespace {

// The shot records follow the slots the bitmap marks; the store keeps one
// entry per slot.
void MatchShotStore(CSeaBattle& battle) {
    const size_t slots = std::min<size_t>(battle.shotSlotCount, battle.shotBitmap.size() * 32u);
    if (battle.shots.size() < slots) battle.shots.resize(slots);
}

} // namespace

void StepShipActor(CGameState& state, CSeaBattle& battle, CShipActor& actor) {
    if (actor.scene != &battle) return;
    actor.Step(state, battle.windDirection);
}

void FlyBattleShots(CGameState&, CSeaBattle& battle) {
    MatchShotStore(battle);
    for (uint16_t slot = 0; slot < battle.shots.size(); ++slot)
        if (battle.ShotInFlight(slot)) battle.shots[slot].Fly();
}

bool SaveBattleShots(const CSeaBattle& battle, ByteWriter& w) {
    for (uint16_t slot = 0; slot < battle.shots.size(); ++slot)
        if (battle.ShotInFlight(slot)) battle.shots[slot].Save(w);
    return true;
}

bool LoadBattleShots(CSeaBattle& battle, ByteReader& r, uint32_t version) {
    battle.shotSlotCount = static_cast<uint16_t>(std::min<size_t>(battle.shotSlotCount, battle.shotBitmap.size() * 32u));
    battle.shots.assign(battle.shotSlotCount, CBattleShot{});
    for (uint16_t slot = 0; slot < battle.shotSlotCount; ++slot)
        if (battle.ShotInFlight(slot) && !battle.shots[slot].Load(r, version, battle, slot)) return false;
    return true;
}

size_t BattleShotsSaveSize(const CSeaBattle& battle) {
    size_t n = 0;
    for (uint16_t slot = 0; slot < battle.shots.size(); ++slot) n += battle.ShotInFlight(slot);
    return n * CBattleShot::kSaveSize;
}

} // namespace velmora
