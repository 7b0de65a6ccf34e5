// The fight of an attack on a town or a pirate settlement: the guns, the
// coast and the harbour's water.

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/ShipActor.h"
#include "rules/BuildingFires.h"
#include "rules/EventDispatch.h"
#include "rules/HarbourAttackRules.h"
#include "ships/PirateNest.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/HarbourCut.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

// The explosion of a destroyed gun and its sound, in the shown harbour.
constexpr uint32_t kGunDestroyedFrame = 0x400030;
constexpr uint32_t kGunDestroyedSound = 61100;
// Steps a defender whose ships are all out still watches his town.
constexpr uint16_t kSurrenderSteps = 250;
constexpr const char* kFledText =
    "\\c\\f3_Ataque sobre la ciudad\n\n\\l\\f1_Has huido en tu barco patrulla, dejando a la ciudad a merced de los piratas.";

// The first four gun buildings of a list, as the start took them: the one
// at the cell, or false.
bool HasGunBuilding(const std::vector<CTownBuilding>& items, uint16_t head, uint8_t column, uint8_t row) {
    int seen = 0;
    size_t steps = 0;
    for (uint16_t i = head; i < items.size() && steps++ <= items.size() && seen < CHarbourAttack::kGuns;
         i = items[i].next) {
        const CTownBuilding& b = items[i];
        if (b.kind != CHarbourAttack::kBombardKind && b.kind != CHarbourAttack::kCannonKind) continue;
        ++seen;
        if (b.col == column && b.row == row) return true;
    }
    return false;
}

} // namespace

void DamageHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gunIndex, int32_t damage) {
    if (gunIndex >= CHarbourAttack::kGuns) return;
    HarbourGun& gun = attack.guns[gunIndex];
    if (gun.value <= 0) return;
    if (damage < gun.value) {
        gun.value -= damage;
        return;
    }
    // The gun's building burns down, on every machine at the same tick.
    bool found = false;
    if (attack.IsNest()) {
        if (const CPirateNest* nest = state.ships.Nest(attack.NestIndex()))
            found = HasGunBuilding(nest->items, 0, gun.column, gun.row);
    } else if (const CTown* town = state.world.GetTown(attack.target)) {
        found = HasGunBuilding(town->buildings, town->defenceHead, gun.column, gun.row);
    }
    if (found) {
        if (CEvent* ev = state.events.Schedule(state.world.tick)) {
            ev->type = EREIGNIS_TURMFEUER;
            ev->params = {};
            ev->SetU16At(fire::kItem, 0xFFFF);
            ev->SetU16At(fire::kLeft, 0);
            ev->SetU16At(fire::kRow, gun.row);
            ev->SetU16At(fire::kCol, gun.column);
            ev->SetU8At(fire::kTown, attack.target);
            ev->SetU8At(fire::kFirstRun, 1);
            // Several players share one tick's queue: the fire starts now,
            // before another machine's turn can look at the building.
            if (state.seat.severalPlayers) DispatchEvents(state, state.world.tick);
        }
    }
    if (attack.IsShown()) {
        GameView().AddBattleEffect(gun.x, gun.y * kBattleViewYNum / kBattleViewYDen, kGunDestroyedFrame, 0);
        GameView().PlayBattleSound(kGunDestroyedSound, gun.x, gun.y * kBattleViewYNum / kBattleViewYDen);
    }
    gun.x = -1;
    gun.value = 0;
    if (attack.IsBoxUsed(gun.box)) attack.RemoveBox(gun.box);
    gun.box = 0xFFFF;
    attack.lastLeavingKind = 1;
}

void CheckHarbourSurrender(CGameState& state, CHarbourAttack& attack, bool defendersOut) {
    if (!defendersOut || !attack.AnyGunStanding() || attack.surrenderDelay != 0 || attack.automatic[1] ||
        attack.participantMerchant[1] != state.seat.localMerchant)
        return;
    if (attack.participantMerchant[1] != attack.participantMerchant[0]) attack.surrenderDelay = kSurrenderSteps;
    const CShipActor* leaving = attack.Actor(attack.lastLeavingActor);
    if (attack.lastLeavingKind != 0 || !leaving || leaving->participant != 1) return;
    attack.lastLeavingKind = 1;
    attack.messageText = kFledText;
    if (!attack.list.parchmentBusy) attack.ShowPendingMessage();
    else attack.messagePending = 1;
}

void RunHarbourSurrenderDelay(CGameState&, CHarbourAttack& attack, uint32_t steps) {
    if (attack.surrenderDelay == 0) return;
    if (steps < attack.surrenderDelay) {
        attack.surrenderDelay = static_cast<uint16_t>(attack.surrenderDelay - steps);
        return;
    }
    attack.surrenderDelay = 0;
    // Saving on one machine must not change the battle on it alone: the
    // defender's side goes to the computer only through his command 150,
    // which the step queues once he no longer watches.
    const uint8_t slot = static_cast<uint8_t>(attack.battleIndex);
    if (attack.list.shownBattle != slot) return;
    GameView().ReleaseShownBattle();
    if (attack.list.shownBattle != slot) return;
    // No town view let go of it: the view's part is only the battle's.
    if (attack.messageShown) {
        attack.messageShown = 0;
        if (GameView().TextParchmentVisible()) GameView().CloseTextParchment();
        attack.list.parchmentBusy = 0;
    }
    attack.list.shownBattle = CSeaBattleList::kNoBattle;
}

void RebuildHarbourAttack(CGameState& state, CHarbourAttack& attack) {
    if (!attack.rebuildPending) return;
    attack.mapOffsetX = attack.mapOffsetY = 0;
    if (!attack.IsNest()) HarbourCutOffsets(state.world, attack.target, attack.mapOffsetX, attack.mapOffsetY);
    for (uint16_t i = 0; i < CHarbourAttack::kGuns; ++i) {
        HarbourGun& g = attack.guns[i];
        // A gun destroyed before the save stays without a box.
        if (g.value <= 0) {
            g.x = g.y = -1;
            g.box = 0xFFFF;
            continue;
        }
        g.x = static_cast<int16_t>(CHarbourAttack::CellX(g.column + attack.mapOffsetX, g.row + attack.mapOffsetY));
        g.y = static_cast<int16_t>(CHarbourAttack::CellY(g.row + attack.mapOffsetY));
        g.box = attack.AddBox(kBoxGun, i, static_cast<int16_t>(g.x - CHarbourAttack::kGunBoxReach),
                              static_cast<int16_t>(g.y - CHarbourAttack::kGunBoxReach),
                              static_cast<int16_t>(g.x + CHarbourAttack::kGunBoxReach),
                              static_cast<int16_t>(g.y + CHarbourAttack::kGunBoxReach));
    }
    BuildPassabilityGrid(state, attack);
    attack.rebuildPending = 0;
}

// TODO: clear the cells of the place's land tiles, register the area box, and for a settlement derive the offsets.
void BuildPassabilityGrid(CGameState&, CHarbourAttack&) {}

bool IsHarbourLand(const CGameState&, const CHarbourAttack&, int32_t, int32_t) {
    // TODO: test the town-map tile under the point against the place's water codes.
    return false;
}

} // namespace velmora
