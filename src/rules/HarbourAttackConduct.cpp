// A ship's conduct in an attack on a town or a pirate settlement: the sea
// battle's conduct in the smaller harbour area, where the attackers also
// aim at the place's guns, every ship finds its way over the harbour's
// water by a distance grid, and the defenders regroup at their guns rather
// than run. Everything here is integer arithmetic on the attack's own
// tables and generator, alike on every machine.

#include "battles/HarbourAttack.h"
#include "battles/HarbourAttackActor.h"
#include "rules/HarbourAttackRules.h"
#include "rules/ShipBattleRules.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// Courses toward an edge of the harbour are shunned within this much of it.
constexpr int32_t kEdgeMargin = 400;
constexpr int32_t kEastMargin = CHarbourAttack::kAreaWidth - kEdgeMargin;
constexpr int32_t kSouthMargin = CHarbourAttack::kAreaHeight - kEdgeMargin;
// Squared distances at which a broadside is laid: against a gun and by
// ships whose guns reach far, and by close-range ships against a ship.
constexpr int64_t kNear2 = 203400, kFar2 = 230400;
constexpr int64_t kCloseNear2 = 90000, kCloseFar2 = 129600;
// A defender farther than this from its side's centre regroups.
constexpr int32_t kRegroupDistance = 200;
// A computer's ship flees when its hull falls this low against the enemy's
// strength.
constexpr int64_t kAttackerHullPerStrength = 140;
// A gun's share in the attackers' draw of a target: this over its value.
constexpr uint32_t kGunWeightBase = 13107200;
// Blocks of a course the way over the water shuns.
constexpr uint8_t kLandBlock = 192, kUphillBlock = 64, kLevelBlock = 16;
// A course blocked more than this is closed.
constexpr uint8_t kCourseClosed = 128;

CShip* ConductShip(CGameState& state, const CShipActor& actor) {
    return state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
}

// Raises the courses within `half` of `centre` to at least `value`, round
// the compass.
void RaiseAround(std::array<uint8_t, 256>& blocked, int centre, int half, uint8_t value) {
    for (int c = centre - half; c <= centre + half; ++c) {
        uint8_t& b = blocked[static_cast<uint8_t>(c)];
        b = std::max(b, value);
    }
}

// The cells one and two steps away, at directions 0, 32, ... and 0, 16, ...
constexpr int kRing1[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};
constexpr int kRing2[16][2] = {{0, -2}, {1, -2},  {2, -2},  {2, -1}, {2, 0},  {2, 1},  {2, 2},  {1, 2},
                               {0, 2},  {-1, 2}, {-2, 2}, {-2, 1}, {-2, 0}, {-2, -1}, {-2, -2}, {-1, -2}};

// The actor's target as a point and a side: a ship or a gun; false when
// the target has left the fight and must be dropped.
struct TargetPoint {
    CShipActor* ship = nullptr;
    int gun = -1;
    int32_t x = 0, y = 0;
};

bool KeepTarget(CGameState& state, CHarbourAttack& attack, CShipActor& actor, bool automatic, TargetPoint* out) {
    if (const int g = CHarbourAttack::GunOfTarget(actor.target); g >= 0) {
        const HarbourGun& gun = attack.guns[static_cast<size_t>(g)];
        if (gun.value <= 0) return false;
        *out = {nullptr, g, gun.x, gun.y};
        return true;
    }
    CShipActor* aim = actor.target >= 0 ? attack.Actor(static_cast<uint16_t>(actor.target)) : nullptr;
    if (!aim || (aim->flags & kActorOutOfFight)) return false;
    if (automatic) {
        if (SideOfActor(attack, *aim) == SideOfActor(attack, actor)) return false;
        if (aim->flags & kActorGrappled) {
            const CShipActor* partner = aim->target >= 0 ? attack.Actor(static_cast<uint16_t>(aim->target)) : nullptr;
            const CShip* partnerShip = partner ? ConductShip(state, *partner) : nullptr;
            const CShip* aimShip = ConductShip(state, *aim);
            if (partnerShip && aimShip && int64_t{partnerShip->crew} * 2 < aimShip->crew) return false;
        }
    }
    *out = {aim, -1, aim->motion.WorldX(), aim->motion.WorldY()};
    return true;
}

void PursueInHarbour(CGameState& state, CHarbourAttack& attack, CHarbourAttackActor& actor, const TargetPoint& aim,
                     uint8_t windDirection) {
    CShipManager& ships = state.ships;
    const bool unattended = attack.unattended != 0;
    const uint8_t targetSide = aim.ship ? SideOfActor(attack, *aim.ship) : 1;
    const bool enemy = targetSide != SideOfActor(attack, actor);
    const bool boarding = aim.ship && enemy && ChasesToBoard(state, actor, *aim.ship);
    PredictedOffset p{int64_t{aim.x} - actor.motion.WorldX(), int64_t{aim.y} - actor.motion.WorldY()};
    if (aim.ship) p = PredictOffset(actor, *aim.ship, unattended);
    const int64_t d2 = p.Distance2();
    auto& blocked = actor.motion.blockedCourses;
    if (enemy) {
        const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
        if (x < kEdgeMargin && !(boarding && p.dx <= 0)) RaiseBlocked(blocked, 128, 255, std::min<int64_t>(kEdgeMargin - x, 255));
        if (y < kEdgeMargin && !(boarding && p.dy <= 0)) {
            RaiseBlocked(blocked, 192, 255, 255);
            RaiseBlocked(blocked, 0, 63, 255);
        }
        if (x > kEastMargin && !(boarding && p.dx >= 0)) RaiseBlocked(blocked, 0, 127, 255);
        if (y > kSouthMargin && !(boarding && p.dy >= 0)) RaiseBlocked(blocked, 64, 191, 255);
    }
    const bool close = actor.closeRange && aim.ship;
    const int64_t near2 = close ? kCloseNear2 : kNear2, far2 = close ? kCloseFar2 : kFar2;
    if (d2 < near2) {
        if (!enemy) {
            // Station kept beside a friend.
            if (actor.motion.sails > 0 && actor.sailCooldown == 0) {
                --actor.motion.sails;
                actor.sailCooldown = CShipActor::kMostSailCooldown;
            }
            actor.motion.goalX = CShipMotion::kNoGoal;
        } else {
            actor.flags |= kActorInRange;
        }
    }
    const uint8_t heading = actor.motion.Direction();
    if (d2 < far2 && (actor.flags & kActorInRange) && !boarding) {
        actor.motion.goalX = CShipMotion::kNoGoal;
        const uint8_t a = BroadsideCourse(actor, p.dx, p.dy);
        if (std::abs(int{a} - int{heading}) > 1) actor.motion.TurnToward(ships, unattended, a);
        if (actor.sailCooldown == 0) {
            // Sail is taken in while the way ahead is closed, else made.
            const uint8_t h = actor.motion.Direction();
            const bool closed = blocked[static_cast<uint8_t>(h - 1)] > kCourseClosed && blocked[h] > kCourseClosed &&
                                blocked[static_cast<uint8_t>(h + 1)] > kCourseClosed;
            const uint8_t before = actor.motion.sails;
            if (closed && actor.motion.sails > 0) --actor.motion.sails;
            else if (!closed && actor.motion.sails < CShipMotion::kFullSails) ++actor.motion.sails;
            if (actor.motion.sails != before) actor.sailCooldown = CShipActor::kMostSailCooldown;
        }
        actor.motion.Move(ships, unattended, windDirection, attack.windStrength, false);
        return;
    }
    actor.flags &= ~kActorInRange;
    if (actor.sailCooldown == 0 && actor.motion.sails > 0 && blocked[heading] > kCourseClosed) {
        --actor.motion.sails;
        actor.sailCooldown = CShipActor::kMostSailCooldown;
    }
    const uint8_t before = actor.motion.sails;
    actor.motion.Move(ships, unattended, windDirection, attack.windStrength, true);
    if (actor.motion.sails != before) {
        if (actor.sailCooldown == 0 && blocked[actor.motion.Direction()] <= kCourseClosed)
            actor.sailCooldown = CShipActor::kMostSailCooldown;
        else
            actor.motion.sails = before;
    }
}

void FleeInHarbour(CGameState& state, CHarbourAttack& attack, CHarbourAttackActor& actor, uint8_t windDirection) {
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    if (SideOfActor(attack, actor) == 0) {
        // Near the west or north edge the harbour's middle is the danger;
        // elsewhere the defenders and their guns.
        const bool nearOpenEdge = x < kEdgeMargin || y < kEdgeMargin;
        const int64_t fromX = nearOpenEdge ? CHarbourAttack::kCentreX : attack.sideCentreX[1];
        const int64_t fromY = nearOpenEdge ? CHarbourAttack::kCentreY : attack.sideCentreY[1];
        SetFlightGoal(actor, x - fromX, y - fromY);
    } else {
        SetFlightGoal(actor, attack.sideCentreX[1] - x, attack.sideCentreY[1] - y);
    }
    MoveWithSailRule(state.ships, actor, attack, windDirection, true);
}

} // namespace

void MarkGridCourses(const CHarbourAttack& attack, CHarbourAttackActor& actor) {
    const bool fleeing = (actor.flags & kActorFleeing) != 0;
    const bool goalSet = actor.motion.goalX != CShipMotion::kNoGoal;
    if (goalSet) {
        int column = 0, row = 0;
        CHarbourAttack::PointToCell(actor.motion.goalX, actor.motion.goalY, &column, &row);
        CHarbourAttackActor::FindWaterCell(attack, &column, &row);
        const bool noGrid = actor.gridColumn == CHarbourAttackActor::kNoCell;
        // The grid leads to where the ship wants to go; a fleeing ship keeps
        // the one it has, once it has one.
        if ((!fleeing || noGrid) && (column != actor.gridColumn || row != actor.gridRow))
            actor.BuildDistanceGrid(attack, actor.motion.goalX, actor.motion.goalY);
    }
    const bool gridBuilt = actor.gridColumn != CHarbourAttackActor::kNoCell;
    int c = 0, r = 0;
    CHarbourAttack::PointToCell(actor.motion.WorldX(), actor.motion.WorldY(), &c, &r);
    auto value = [&](int column, int row) -> int {
        if (!gridBuilt || column < 0 || row < 0 || column >= CHarbourAttack::kGridSide || row >= CHarbourAttack::kGridSide)
            return CHarbourAttackActor::kUnreached;
        const uint8_t v = actor.distance[static_cast<size_t>(column)][static_cast<size_t>(row)];
        return v == 0 ? CHarbourAttackActor::kUnreached : v;
    };
    const int own = value(c, r);
    auto& blocked = actor.motion.blockedCourses;
    for (int i = 0; i < 8; ++i) {
        const int nc = c + kRing1[i][0], nr = r + kRing1[i][1];
        const int direction = i * 32;
        if (!attack.IsWaterCell(nc, nr)) {
            RaiseAround(blocked, direction, 31, kLandBlock);
        } else if (!fleeing && goalSet) {
            // Only the ways downhill toward the goal stay open.
            const int v = value(nc, nr);
            if (v >= own) RaiseAround(blocked, direction, 16, kUphillBlock);
            else if (v == own - 1) RaiseAround(blocked, direction, 16, kLevelBlock);
        }
    }
    for (int i = 0; i < 16; ++i) {
        if (attack.IsWaterCell(c + kRing2[i][0], r + kRing2[i][1])) continue;
        const int direction = i * 16;
        RaiseAround(blocked, direction, 15, kUphillBlock);
        for (int k = 16; k <= 63; ++k) {
            uint8_t& left = blocked[static_cast<uint8_t>(direction - k)];
            uint8_t& right = blocked[static_cast<uint8_t>(direction + k)];
            left = std::max(left, kLevelBlock);
            right = std::max(right, kLevelBlock);
        }
    }
}

void DecideHarbourFlight(CGameState& state, CHarbourAttack& attack, CShipActor& actor, const CShip& s) {
    const BattleSideTotals& t0 = attack.sideTotals[0];
    const BattleSideTotals& t1 = attack.sideTotals[1];
    const int64_t S0 = t0.firePower, S1 = t1.firePower;
    if (SideOfActor(attack, actor) == 1) {
        // A weak defender away from the rest falls back on them.
        const int64_t own = actor.GetFirePower(state.ships);
        const bool away = std::abs(actor.motion.WorldX() - attack.sideCentreX[1]) > kRegroupDistance ||
                          std::abs(actor.motion.WorldY() - attack.sideCentreY[1]) > kRegroupDistance;
        if (own < S1 && own < S0 && away) actor.flags |= kActorFleeing;
        else actor.flags &= ~kActorFleeing;
        return;
    }
    const int64_t k = attack.fleeFactor[0];
    const int64_t fullHull = s.maxHull, hull = s.hull;
    int64_t limit = kAttackerHullPerStrength * t1.largestStrength;
    if (2 * fullHull < 3 * limit) limit = 2 * fullHull / 3;
    if (4 * limit < fullHull) limit = fullHull / 4;
    if (hull == actor.hullAtStart && !attack.side0Fleeing) {
        actor.flags &= ~kActorFleeing;
        return;
    }
    const int64_t C1 = t1.largestCrew, B0 = t0.largestBoarding;
    const bool flee = (S0 * k < S1 && B0 * k < 2 * C1) || S0 * k * 4 < S1 || B0 * k * 3 < C1 || hull < limit ||
                      (s.strength == 0 && s.crew < 2 * C1);
    if (flee) {
        actor.flags |= kActorFleeing;
        attack.side0Fleeing = 1;
    } else {
        actor.flags &= ~kActorFleeing;
    }
}

bool HarbourConduct(CGameState& state, CHarbourAttack& attack, CHarbourAttackActor& actor, uint8_t windDirection) {
    const bool automatic = attack.automatic[actor.participant] != 0;
    if (actor.flags & kActorFleeing) {
        MarkGridCourses(attack, actor);
        FleeInHarbour(state, attack, actor, windDirection);
        return false;
    }
    if (actor.target == CShipActor::kNoTarget) {
        actor.motion.goalX = CShipMotion::kNoGoal;
        if (automatic) {
            ChooseTarget(state, actor);
            MarkGridCourses(attack, actor);
        }
        MoveWithSailRule(state.ships, actor, attack, windDirection, automatic);
        return true;
    }
    TargetPoint aim;
    if (!KeepTarget(state, attack, actor, automatic, &aim)) {
        actor.motion.goalX = CShipMotion::kNoGoal;
        actor.target = CShipActor::kNoTarget;
        if (automatic) {
            ChooseTarget(state, actor);
        } else {
            actor.orderedSails = actor.motion.sails;
            actor.motion.orderedHeading = actor.motion.Direction();
        }
        MoveWithSailRule(state.ships, actor, attack, windDirection, automatic || attack.finished);
        return true;
    }
    // The way to the target goes round the land. The courses are marked for
    // the goal the last step left: none while the ship lies in firing range,
    // so that its broadside course is shunned only by land. Marked for the
    // target itself, every course but the one down the grid to it would be
    // shunned, and the ship would sail up to the guns it should lie off.
    MarkGridCourses(attack, actor);
    actor.motion.goalX = static_cast<int16_t>(aim.x);
    actor.motion.goalY = static_cast<int16_t>(aim.y);
    PursueInHarbour(state, attack, actor, aim, windDirection);
    return false;
}

void ChooseHarbourTarget(CGameState& state, CHarbourAttack& attack, CShipActor& actor) {
    const uint8_t side = SideOfActor(attack, actor);
    const uint8_t enemy = side ^ 1;
    uint64_t sum = 0;
    ForEachOfSide(attack, enemy, [&](CShipActor& a) {
        if (!(a.flags & kActorOutOfFight)) sum += a.GetTargetWeight(state.ships);
    });
    if (side == 0)
        for (const HarbourGun& g : attack.guns)
            if (g.value > 0) sum += kGunWeightBase / static_cast<uint32_t>(g.value);
    int64_t r = sum > 0 ? static_cast<int64_t>(attack.NextRandom() % sum) + 1 : 0;
    actor.target = CShipActor::kNoTarget;
    bool chosen = false;
    ForEachOfSide(attack, enemy, [&](CShipActor& a) {
        if (chosen || (a.flags & kActorOutOfFight)) return;
        r -= a.GetTargetWeight(state.ships);
        if (r < 1) {
            actor.target = static_cast<int16_t>(a.slot);
            chosen = true;
        }
    });
    if (chosen || side != 0) return;
    // A draw into the guns' share takes the first gun still standing.
    for (int g = 0; g < CHarbourAttack::kGuns; ++g)
        if (attack.guns[static_cast<size_t>(g)].value > 0) {
            actor.target = CHarbourAttack::TargetOfGun(g);
            return;
        }
}

} // namespace velmora
