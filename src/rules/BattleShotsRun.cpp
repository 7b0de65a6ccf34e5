#include "rules/BattleShotsRun.h"

#include "rules/ShipBattleRules.h"

#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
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
    ActorStep(state, actor, battle.windDirection);
}

void FlyBattleShots(CGameState&, CSeaBattle& battle) {
    MatchShotStore(battle);
    for (uint16_t slot = 0; slot < battle.shots.size(); ++slot)
        if (battle.ShotInFlight(slot)) battle.shots[slot].Fly();
}

} // namespace velmora
