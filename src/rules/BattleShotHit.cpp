// A cannon ball strikes a ship: the shooter's side counts the volley once
// per broadside, the ship takes the ball's damage, and a pirate's deed grows
// with what his guns do. The sprites and sounds are the shown battle's alone.

#include "battles/BattleShot.h"

#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/ShipBattleRules.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Random.h"

#include <algorithm>

namespace velmora {

namespace {

// Display: the hit sprites and the sounds of a hit, a lost weapon and a
// sinking.
constexpr uint32_t kHitFrame = 0x100020;
constexpr uint32_t kWeaponHitFrame = 0x11;
constexpr uint32_t kHitSound = 60010, kWeaponHitSound = 60030, kSinkingHitSound = 60040;

// Pieces of wreckage fly off the hit ship in the shown battle, one for
// every 2800 points of damage, drawn from the screens' generator.
constexpr int32_t kDamagePerDebris = 2800;
constexpr int32_t kDebrisSpread = 16;
constexpr uint32_t kDebrisFrame = 0;
void ScatterHitDebris(int32_t x, int32_t y, int32_t damage) {
    CRand& draw = InterfaceRand();
    for (int32_t k = 0; k < damage / kDamagePerDebris; ++k) {
        const int32_t dx = static_cast<int32_t>(draw.Next() % (2 * kDebrisSpread)) - kDebrisSpread;
        const int32_t dy = static_cast<int32_t>(draw.Next() % (2 * kDebrisSpread)) - kDebrisSpread;
        GameView().AddBattleEffect(x + dx, y + dy, kDebrisFrame, 0);
    }
}

} // namespace

void ShotHitsShip(CGameState& state, CBattleShot& shot, uint16_t actorSlot, int edges) {
    CSeaBattle* owner = shot.battle;
    if (!owner) return;
    CShipActor* hit = owner->Actor(actorSlot);
    if (!hit) return;
    bool pirateShooter = false;
    if (shot.shooter != CBattleShot::kNoShooter) {
        if (const CShipActor* gun = owner->Actor(shot.shooter)) {
            const uint8_t side = SideOfActor(*owner, *gun);
            uint8_t& volleys = owner->volleyCounters[side];
            if (hit->flags & kActorStruck) volleys = kStruckVolley;
            else if (volleys != kStruckVolley) volleys = static_cast<uint8_t>(std::min<int>(volleys + 1, kMostVolleys));
            pirateShooter = owner->pirateBits == side + 1;
            if (pirateShooter) owner->RaiseOffenceLevel(kBroadsideOffence);
        }
        // One broadside counts once: its other balls still do damage.
        const uint16_t firedBy = shot.shooter;
        for (uint16_t s = 0; s < owner->shots.size(); ++s)
            if (owner->ShotInFlight(s) && owner->shots[s].shooter == firedBy) owner->shots[s].shooter = CBattleShot::kNoShooter;
        shot.shooter = CBattleShot::kNoShooter;
    }
    const int result = TakeDamage(state, *hit, shot.damage, CShipActor::kDerivedCrewLoss, edges);
    if (result == CShipActor::kHitSunk && pirateShooter) owner->RaiseOffenceLevel(kSinkingOffence);
    if (owner->IsShown()) {
        const int32_t viewX = shot.WorldX(), viewY = shot.WorldY() * kBattleViewYNum / kBattleViewYDen;
        const int32_t shipX = hit->motion.WorldX(), shipY = hit->motion.WorldY() * kBattleViewYNum / kBattleViewYDen;
        const uint32_t sound = result == CShipActor::kHitSunk    ? kSinkingHitSound
                               : result == CShipActor::kHitWeapon ? kWeaponHitSound
                                                                  : kHitSound;
        GameView().PlayBattleSound(sound, viewX, viewY);
        // The hit flares at the ship as the guns' flashes do, with the hit's
        // own frame.
        if (result != CShipActor::kHitSunk)
            GameView().BattleMuzzleFlash(shipX, shipY, result == CShipActor::kHitWeapon ? kWeaponHitFrame : kHitFrame, 0);
        ScatterHitDebris(shipX, shipY, shot.damage);
    }
    shot.Remove();
}

} // namespace velmora
