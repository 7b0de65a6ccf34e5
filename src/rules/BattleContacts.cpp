// Contacts of a sea battle: hulls that collide or lash together, balls that
// strike a hull, reefs that hole a ship and push it off, rocks that slow it,
// and the courses a captain steers clear of near reefs, rocks and ships.
// Everything here is integer arithmetic on the battle's own tables, alike on
// every machine.

#include "rules/BattleContacts.h"

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "battles/HarbourAttack.h"
#include "battles/HullOutline.h"
#include "rules/HarbourAttackRules.h"
#include "rules/ShipBattleRules.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// Sounds of a reef and a rock.
constexpr uint32_t kReefSound = 60070;
constexpr uint32_t kRockSound = 60080;
// Avoidance: the margins and reaches of halos and of friends' and enemies'
// vicinities, and the strength of a friend's mark.
constexpr int32_t kHaloMargin = 40, kHaloReach = 200;
constexpr int32_t kFriendMargin = 40, kEnemyMargin = 180, kVicinityReachOf = 360, kFriendStrength = 32;

const CShip* ContactShip(const CGameState& state, const CShipActor& actor) {
    return actor.motion.ship < state.ships.ShipCount() ? state.ships.GetShip(static_cast<uint16_t>(actor.motion.ship))
                                                       : nullptr;
}

uint8_t ContactClassOf(const CGameState& state, const CShipActor& actor) {
    const CShip* s = ContactShip(state, actor);
    return s ? static_cast<uint8_t>(s->shipClass & 3) : 0;
}

int16_t ContactBound(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// A box around a ship's centre, as its hull or vicinity box lies when it
// has just been refreshed.
CShipScene::BoxBounds BoxAround(const CShipActor& actor, int64_t half) {
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    return {ContactBound(x - half), ContactBound(y - half), ContactBound(x + half), ContactBound(y + half)};
}

bool BoxesOverlap(const CShipScene::BoxBounds& a, const CShipScene::BoxBounds& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// Moves a 16.16 position by a 16.16 amount along a direction byte.
void PushShipAlong(CShipMotion& m, uint8_t direction, int64_t amount) {
    m.x = static_cast<int32_t>(static_cast<uint32_t>(m.x) + static_cast<uint32_t>(int64_t{SineOf(direction)} * amount / 65536));
    m.y = static_cast<int32_t>(static_cast<uint32_t>(m.y) - static_cast<uint32_t>(int64_t{CosineOf(direction)} * amount / 65536));
}

bool IsAutomaticActor(const CSeaBattle& battle, const CShipActor& actor) {
    return actor.participant < CSeaBattle::kParticipants && battle.automatic[actor.participant] != 0;
}

// A ship steered by a person, without a target and not fleeing, steers
// where he tells it while the fight lasts: nothing is marked for it.
bool MarksCourses(const CSeaBattle& battle, const CShipActor& actor) {
    // In a town attack a gun (-2 - gun) is a target as well.
    const bool hasTarget = battle.IsHarbourAttack() ? actor.target != CShipActor::kNoTarget : actor.target >= 0;
    return hasTarget || IsAutomaticActor(battle, actor) || battle.finished || (actor.flags & kActorFleeing);
}

} // namespace

// ---------------------------------------------------------------------------
// The contact report.

void OnBattleContact(CGameState& state, CSeaBattle& battle, uint16_t a, uint16_t b) {
    if (battle.BoxKind(a) != kBoxHull || !battle.IsBoxUsed(a) || !battle.IsBoxUsed(b)) return;
    CShipActor* A = battle.Actor(battle.BoxOwner(a));
    // A ship out of the fight has no boxes in play; a loaded battle gives it
    // back its boxes for a step, which must touch nothing.
    if (!A || (A->flags & kActorOutOfFight)) return;
    const bool idle = battle.unattended != 0;
    switch (battle.BoxKind(b)) {
    case kBoxHull: {
        CShipActor* B = battle.Actor(battle.BoxOwner(b));
        if (!B || B == A || (B->flags & kActorOutOfFight)) return;
        if (SideOfActor(battle, *A) == SideOfActor(battle, *B)) {
            battle.CollideHulls(state.ships, A->slot, B->slot);
        } else if (A->slot < B->slot) {
            if ((A->flags | B->flags) & kActorGrappled) battle.CollideHulls(state.ships, A->slot, B->slot);
            else GrappleShips(state, battle, A->slot, B->slot);
        }
        return;
    }
    case kBoxShot: {
        const uint16_t ball = battle.BoxOwner(b);
        if (ball >= battle.shots.size() || !battle.ShotInFlight(ball) || battle.shots[ball].box != b) return;
        if (const int edges = battle.BallHitsHull(state.ships, ball, A->slot)) ShotHitsShip(state, battle.shots[ball], A->slot, edges);
        return;
    }
    case kBoxReef: {
        uint8_t n = 0;
        if (!battle.HitsObstacle(state.ships, b, A->slot, &n)) return;
        CShipMotion& m = A->motion;
        const int32_t speed = m.speed;
        if (TakeDamage(state, *A, speed / 1024, 0, 0) == CShipActor::kHitSunk) return;
        const int64_t push = int64_t{speed / 16} * 65536 / (idle ? 1024 : 4096);
        PushShipAlong(m, n, push);
        const int u = (m.Direction() - n + 128) & 255;
        const int turn = (idle ? 8 : 2) * 256;
        if (u >= 1 && u <= 63) m.heading = static_cast<uint16_t>(m.heading + turn);
        else if (u > 192) m.heading = static_cast<uint16_t>(m.heading - turn);
        m.speed -= m.speed / (idle ? 16 : 64);
        if (battle.IsShown()) GameView().PlayBattleSound(kReefSound, m.WorldX(), m.WorldY() * kBattleViewYNum / kBattleViewYDen);
        return;
    }
    case kBoxRock: {
        if (!battle.HitsObstacle(state.ships, b, A->slot, nullptr)) return;
        CShipMotion& m = A->motion;
        m.speed -= m.speed / (idle ? 16 : 64);
        if (battle.IsShown()) GameView().PlayBattleSound(kRockSound, m.WorldX(), m.WorldY() * kBattleViewYNum / kBattleViewYDen);
        return;
    }
    case kBoxHarbourArea:
        // Only a town attack has the area box: its coast.
        if (battle.IsHarbourAttack()) PushOffLand(state, static_cast<CHarbourAttack&>(battle), A->slot);
        return;
    default:
        return;
    }
}

void UpdateBattleContacts(CGameState& state, CSeaBattle& battle) {
    struct Pair {
        uint16_t actor;
        uint8_t kind;
        uint16_t owner;
        uint16_t a, b;
    };
    std::vector<Pair> pairs;
    // A town's guns and the balls that reach them, in box order.
    std::vector<std::pair<uint16_t, uint16_t>> gunHits;
    const bool harbour = battle.IsHarbourAttack();
    battle.UpdateContacts([&](uint16_t a, uint16_t b) {
        const uint8_t kind = battle.BoxKind(b);
        if (harbour && battle.BoxKind(a) == kBoxGun && kind == kBoxShot) {
            gunHits.push_back({a, b});
            return;
        }
        if (battle.BoxKind(a) != kBoxHull || (kind > kBoxRock && !(harbour && kind == kBoxHarbourArea))) return;
        pairs.push_back({battle.BoxOwner(a), kind, battle.BoxOwner(b), a, b});
    }, [&](uint16_t a) {
        // Only a hull, or a town's gun, has contacts that count.
        const uint8_t kind = battle.BoxKind(a);
        return kind == kBoxHull || (harbour && kind == kBoxGun);
    });
    std::sort(pairs.begin(), pairs.end(), [](const Pair& x, const Pair& y) {
        return std::tie(x.actor, x.kind, x.owner) < std::tie(y.actor, y.kind, y.owner);
    });
    for (const Pair& p : pairs) OnBattleContact(state, battle, p.a, p.b);
    for (auto [gunBox, shotBox] : gunHits) {
        // An earlier hit may have removed either box.
        if (!battle.IsBoxUsed(gunBox) || !battle.IsBoxUsed(shotBox)) continue;
        const uint16_t ball = battle.BoxOwner(shotBox);
        if (ball >= battle.shots.size() || battle.shots[ball].box != shotBox) continue;
        BallReachesHarbourGun(state, static_cast<CHarbourAttack&>(battle), static_cast<uint8_t>(battle.BoxOwner(gunBox)), ball);
    }
}

void MarkCoursesToAvoid(CGameState& state, CSeaBattle& battle) {
    // The halos and the vicinities of ships still fighting, in box order,
    // gathered once: marking changes only the marking ship's courses, so
    // every ship sees them alike.
    struct Avoided {
        uint8_t kind;
        uint8_t side;
        const CShipActor* other;
        CShipScene::BoxBounds bounds;
    };
    std::vector<Avoided> avoided;
    const uint16_t boxes = battle.UsedBoxCount();
    for (uint16_t box = 0; box < boxes; ++box) {
        if (!battle.IsBoxUsed(box)) continue;
        const uint8_t kind = battle.BoxKind(box);
        if (kind == kBoxReefHalo || kind == kBoxRockHalo) {
            avoided.push_back({kind, 0, nullptr, battle.Bounds(box)});
        } else if (kind == kBoxVicinity) {
            // The other ship's vicinity where it lies now, as a loaded
            // battle sees it too.
            const CShipActor* other = battle.Actor(battle.BoxOwner(box));
            if (!other || (other->flags & kActorOutOfFight)) continue;
            avoided.push_back({kind, SideOfActor(battle, *other), other,
                               BoxAround(*other, CSeaBattle::kHullHalfSize[ContactClassOf(state, *other)] + CSeaBattle::kVicinity)});
        }
    }
    for (uint16_t slot = 0; slot < battle.actors.size(); ++slot) {
        CShipActor* a = battle.Actor(slot);
        if (!a || (a->flags & kActorOutOfFight) || !MarksCourses(battle, *a)) continue;
        const CShipScene::BoxBounds hull = BoxAround(*a, CSeaBattle::kHullHalfSize[ContactClassOf(state, *a)]);
        const uint8_t side = SideOfActor(battle, *a);
        for (const Avoided& v : avoided) {
            if (v.other == a || !BoxesOverlap(hull, v.bounds)) continue;
            if (!v.other) {
                if (CSeaBattle::InsideHalo(v.bounds, *a))
                    CSeaBattle::MarkAvoidance(v.bounds, v.kind, *a, kHaloMargin, kHaloReach, 0);
                continue;
            }
            const bool enemy = v.side != side;
            // A ship closing in to board does not shy away.
            if (enemy && WantsToBoard(state, *a, *v.other, false)) continue;
            if (!CSeaBattle::InsideHalo(v.bounds, *a)) continue;
            if (enemy) CSeaBattle::MarkAvoidance(v.bounds, v.kind, *a, kEnemyMargin, kVicinityReachOf, 0);
            else CSeaBattle::MarkAvoidance(v.bounds, v.kind, *a, kFriendMargin, kVicinityReachOf, kFriendStrength);
        }
    }
}

} // namespace velmora
