// A ship's conduct in a sea battle, one battle step at a time: drifting
// while it sinks, lying alongside in a boarding fight, following a person's
// orders, deciding to flee or to strike, closing in on its target and laying
// its broadside against it, or running for the edge of the area; then it
// sails, its boxes follow it and it fires.

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "battles/HarbourAttack.h"
#include "battles/HarbourAttackActor.h"
#include "rules/HarbourAttackRules.h"
#include "rules/ShipBattleRules.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// A ship leaves the area across this band at its edge.
constexpr int32_t kLeaveBand = 10;
// Courses toward an edge are blocked within this much of it.
constexpr int32_t kBattleEdgeMargin = 400;
constexpr int32_t kAreaCentreX = CShipMotion::kLargeAreaWidth / 2;
constexpr int32_t kAreaCentreY = CShipMotion::kLargeAreaHeight / 2;
// Sails change at most once in this many steps.
constexpr uint8_t kActorSailCooldown = 75;
// The distances at which a ship lays its broadside against an enemy: near
// and far, and for a ship whose guns reach only close by.
constexpr int64_t kBroadsideNearRange = 420, kBroadsideFarRange = 480;
constexpr int64_t kCloseNearRange = 300, kCloseFarRange = 360;
// A person's ship without a target sails for a point this far ahead.
constexpr int kOrderLookShift = 10;
// Half-sizes of the hull boxes by class; the vicinity reaches further.
constexpr int32_t kHullBoxHalf[4] = {55, 66, 70, 84};
constexpr int32_t kVicinityReach = 360;
constexpr int32_t kParkedBoxSpacing = 100;
// A computer's ship flees when its hull falls this low against the enemy's
// strength.
constexpr int64_t kHullLimitPerStrength = 140;
constexpr uint8_t kFleeFactorFirm = 2;
// A side that has fired this many volleys no longer gets a surrender.
constexpr uint8_t kSurrenderVolleys = 3;
// Turn of a ship lying alongside its boarding partner, per step.
constexpr int kAlongsideTurn = 2 * 256;

int16_t ConductBoxBound(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

CShip* ActorShip(CGameState& state, const CShipActor& actor) {
    return state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
}

// The merchant of a side's leading participant.
uint16_t BattleSideMerchant(const CSeaBattle& battle, uint8_t side) {
    return battle.participantMerchant[battle.HeadParticipant(side)];
}

} // namespace

// The nearest course to `course` whose blocking is lowest: a free one as
// soon as one is found on either hand, else the least blocked beyond
// `fallback`.
uint8_t LeastBlockedCourse(const std::array<uint8_t, 256>& blocked, uint8_t course, uint8_t fallback) {
    uint8_t choice = fallback;
    int best = blocked[fallback];
    for (int i = 1; i <= 127; ++i) {
        const uint8_t plus = static_cast<uint8_t>(course + i), minus = static_cast<uint8_t>(course - i);
        if (blocked[plus] == 0) return plus;
        if (blocked[minus] == 0) return minus;
        const uint8_t plusNext = static_cast<uint8_t>(plus + 1), minusNext = static_cast<uint8_t>(minus - 1);
        const uint8_t candidate = blocked[plusNext] <= blocked[minusNext] ? plusNext : minusNext;
        if (blocked[candidate] < best) {
            best = blocked[candidate];
            choice = candidate;
        }
    }
    return choice;
}

void RaiseBlocked(std::array<uint8_t, 256>& blocked, int from, int to, int64_t depth) {
    const uint8_t value = static_cast<uint8_t>(std::clamp<int64_t>(depth, 0, 255));
    for (int c = from; c <= to; ++c) blocked[static_cast<size_t>(c)] = std::max(blocked[static_cast<size_t>(c)], value);
}

uint8_t BroadsideCourse(const CShipActor& actor, int64_t dx, int64_t dy) {
    const auto& blocked = actor.motion.blockedCourses;
    uint8_t a = DirectionFromVector(static_cast<int32_t>(dy), static_cast<int32_t>(-dx));
    const uint8_t heading = actor.motion.Direction();
    if (((heading - a + 64) & 255) > 128) a = static_cast<uint8_t>(a + 128);
    if (blocked[a] > 128 && blocked[static_cast<uint8_t>(a + 128)] < blocked[a]) a = static_cast<uint8_t>(a + 128);
    if (blocked[a] > 0)
        a = LeastBlockedCourse(blocked, a, static_cast<uint8_t>(a + static_cast<int8_t>(static_cast<uint8_t>(heading - a)) / 2));
    return a;
}

void MoveWithSailRule(CShipManager& ships, CShipActor& actor, const CSeaBattle& battle, uint8_t windDirection,
                      bool careful) {
    const uint8_t before = actor.motion.sails;
    actor.motion.Move(ships, battle.unattended != 0, windDirection, battle.windStrength, careful);
    if (actor.motion.sails == before) return;
    if (actor.sailCooldown > 0) actor.motion.sails = before;
    else actor.sailCooldown = CShipActor::kMostSailCooldown;
}

void SetFlightGoal(CShipActor& actor, int64_t rx, int64_t ry) {
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    const int64_t width = CShipMotion::kLargeAreaWidth, height = CShipMotion::kLargeAreaHeight;
    int64_t gx = x, gy = ry < 0 ? 0 : height;
    if (rx != 0) {
        gx = rx < 0 ? 0 : width;
        gy = y + ry * (gx - x) / rx;
        if (gy < 0 || gy > height) {
            const int64_t edgeY = gy < 0 ? 0 : height;
            gx = x + rx * (edgeY - y) / ry;
            gy = edgeY;
        }
    }
    actor.motion.goalX = ConductBoxBound(gx);
    actor.motion.goalY = ConductBoxBound(gy);
}


void RefreshActorBoxes(CSeaBattle& battle, const CShipActor& actor, const CShip* ship) {
    const uint16_t slot = actor.slot;
    const uint16_t hull = slot < battle.hullBoxes.size() ? battle.hullBoxes[slot] : CShipScene::kNone;
    const uint16_t vicinity = slot < battle.vicinityBoxes.size() ? battle.vicinityBoxes[slot] : CShipScene::kNone;
    if (actor.flags & kActorOutOfFight) {
        const int16_t px = ConductBoxBound(-int64_t{kParkedBoxSpacing} * slot), py = -kParkedBoxSpacing;
        for (uint16_t box : {hull, vicinity})
            if (battle.IsBoxUsed(box)) battle.SetBox(box, px, py, px, py);
        return;
    }
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    const int64_t half = kHullBoxHalf[ship ? ship->shipClass & 3 : 0];
    if (battle.IsBoxUsed(hull))
        battle.SetBox(hull, ConductBoxBound(x - half), ConductBoxBound(y - half), ConductBoxBound(x + half),
                      ConductBoxBound(y + half));
    const int64_t reach = half + kVicinityReach;
    if (battle.IsBoxUsed(vicinity))
        battle.SetBox(vicinity, ConductBoxBound(x - reach), ConductBoxBound(y - reach), ConductBoxBound(x + reach),
                      ConductBoxBound(y + reach));
}

void RemoveActorBoxes(CSeaBattle& battle, uint16_t slot) {
    for (std::vector<uint16_t>* boxes : {&battle.hullBoxes, &battle.vicinityBoxes})
        if (slot < boxes->size() && (*boxes)[slot] != CShipScene::kNone) {
            if (battle.IsBoxUsed((*boxes)[slot])) battle.RemoveBox((*boxes)[slot]);
            (*boxes)[slot] = CShipScene::kNone;
        }
}

bool ChasesToBoard(CGameState& state, const CShipActor& actor, const CShipActor& other) {
    return actor.target == static_cast<int16_t>(other.slot) && WantsToBoard(state, actor, other, true);
}

namespace {

// The conduct's parts: a computer captain's choice to flee or strike, the
// chase of the target and the broadside laid against it, and the run for
// the area's edge.
void DecideFlight(CGameState& state, CShipActor& actor, CSeaBattle& battle, const CShip& s);
void Pursue(CGameState& state, CShipActor& actor, CSeaBattle& battle, const CShipActor& aim, uint8_t windDirection);
void Flee(CGameState& state, CShipActor& actor, CSeaBattle& battle, uint8_t windDirection);

} // namespace

void ActorStep(CGameState& state, CShipActor& actor, uint8_t windDirection) {
    CSeaBattle* battlePtr = BattleOf(actor);
    CShip* s = ActorShip(state, actor);
    if (!battlePtr || !s) return;
    CSeaBattle& battle = *battlePtr;
    CShipManager& ships = state.ships;
    const uint8_t wind = battle.windStrength;
    const bool unattended = battle.unattended != 0;
    const bool automatic = battle.automatic[actor.participant] != 0;
    const uint8_t side = SideOfActor(battle, actor);
    const uint8_t enemySide = side ^ 1;
    // An attack on a town is fought in the smaller harbour area, by its own
    // rules of targets, flight and the coast; nobody there strikes his flag.
    CHarbourAttackActor* harbourActor =
        battle.IsHarbourAttack() ? dynamic_cast<CHarbourAttackActor*>(&actor) : nullptr;
    const bool harbour = harbourActor != nullptr;
    const int32_t areaWidth = harbour ? CHarbourAttack::kAreaWidth : CShipMotion::kLargeAreaWidth;
    const int32_t areaHeight = harbour ? CHarbourAttack::kAreaHeight : CShipMotion::kLargeAreaHeight;
    // A gun of the attacked place is a target too (-2 - gun).
    auto hasTarget = [&] { return harbour ? actor.target != CShipActor::kNoTarget : actor.target >= 0; };

    auto move = [&](bool careful) { actor.motion.Move(ships, unattended, windDirection, wind, careful); };
    // A sail change the move made inside the cooldown is taken back.
    auto moveWithSailRule = [&](bool careful) {
        const uint8_t before = actor.motion.sails;
        move(careful);
        if (actor.motion.sails == before) return;
        if (actor.sailCooldown > 0) actor.motion.sails = before;
        else actor.sailCooldown = kActorSailCooldown;
    };
    auto reefSails = [&] {
        if (actor.motion.sails > 0 && actor.sailCooldown == 0) {
            --actor.motion.sails;
            actor.sailCooldown = kActorSailCooldown;
        }
    };
    auto finishStep = [&] {
        RefreshActorBoxes(battle, actor, s);
        actor.motion.blockedCourses.fill(0);
    };

    // A sinking ship swings round and drifts to a stop.
    if (actor.flags & kActorSinking) {
        const int g = (actor.motion.Direction() + 16) & 31;
        if (g >= 8 && g <= 15) actor.motion.heading = static_cast<uint16_t>(actor.motion.heading - 256);
        else if (g >= 16) actor.motion.heading = static_cast<uint16_t>(actor.motion.heading + 256);
        if (actor.motion.speed != 0) {
            const int32_t slowing = unattended ? CShipMotion::kUnattendedSpeedChange : CShipMotion::kSpeedChange;
            if (actor.motion.speed <= slowing) {
                actor.motion.speed = 0;
                return;
            }
            actor.motion.speed -= slowing;
            actor.motion.goalX = CShipMotion::kNoGoal;
            const uint8_t sails = actor.motion.sails;
            actor.motion.sails = 0;
            move(false);
            actor.motion.sails = sails;
        }
    }
    if (actor.flags & kActorOutOfFight) return;
    if (actor.sailCooldown > 0) --actor.sailCooldown;

    // Across the edge the ship has left the fight.
    const int32_t wx = actor.motion.WorldX(), wy = actor.motion.WorldY();
    if (wx < kLeaveBand || wy < kLeaveBand || wx > areaWidth - kLeaveBand || wy > areaHeight - kLeaveBand) {
        actor.flags |= kActorGone;
        battle.lastLeavingKind = 0;
        battle.lastLeavingActor = actor.slot;
        if (actor.sprite != 0) GameView().ReleaseBattleSprite(actor.sprite);
        actor.sprite = 0;
        RemoveActorBoxes(battle, actor.slot);
        return;
    }

    for (uint8_t* countdown : {&actor.portReload, &actor.starboardReload, &actor.retargetCountdown}) {
        if (*countdown > 0) --*countdown;
        if (unattended) *countdown = *countdown > 15 ? static_cast<uint8_t>(*countdown - 15) : 0;
    }
    if (!harbour && (actor.flags & kActorStruck) && battle.volleyCounters[enemySide] == kStruckVolley) actor.flags &= ~kActorStruck;

    // Lashed to an enemy: the boarding fight, the hulls side by side.
    if (actor.flags & kActorGrappled) {
        CShipActor* partner = actor.target >= 0 ? battle.Actor(static_cast<uint16_t>(actor.target)) : nullptr;
        if (partner && !(partner->flags & kActorOutOfFight)) {
            if (actor.slot < partner->slot) BoardingBout(state, actor);
            partner = actor.target >= 0 ? battle.Actor(static_cast<uint16_t>(actor.target)) : nullptr;
            if (partner) {
                reefSails();
                const uint8_t fromPartner = DirectionFromVector(actor.motion.WorldX() - partner->motion.WorldX(),
                                                                actor.motion.WorldY() - partner->motion.WorldY());
                const int u = (actor.motion.Direction() - fromPartner) & 255;
                if ((u >= 1 && u <= 71) || (u >= 129 && u <= 183))
                    actor.motion.heading = static_cast<uint16_t>(actor.motion.heading + kAlongsideTurn);
                else if ((u >= 73 && u <= 127) || u >= 185)
                    actor.motion.heading = static_cast<uint16_t>(actor.motion.heading - kAlongsideTurn);
                actor.motion.speed -= actor.motion.speed / 16;
            }
            actor.motion.goalX = CShipMotion::kNoGoal;
            move(false);
            finishStep();
            return;
        }
        actor.target = CShipActor::kNoTarget;
        actor.flags &= ~kActorGrappled;
    }

    // Struck, or without hands: the ship takes in sail and drifts.
    if (!harbour && ((actor.flags & kActorStruck) || s->crew == 0)) {
        reefSails();
        actor.motion.goalX = CShipMotion::kNoGoal;
        move(false);
        finishStep();
        return;
    }

    // A person's ship without a target sails as he ordered.
    if (!battle.finished && !automatic && !hasTarget() && !(actor.flags & kActorFleeing)) {
        if (actor.motion.orderedHeading != CShipMotion::kNoHeading) {
            const uint8_t ordered = static_cast<uint8_t>(actor.motion.orderedHeading);
            if (actor.motion.Direction() == ordered) {
                actor.motion.goalX = CShipMotion::kNoGoal;
            } else {
                actor.motion.goalX = ConductBoxBound(actor.motion.WorldX() + (SineOf(ordered) >> kOrderLookShift));
                actor.motion.goalY = ConductBoxBound(actor.motion.WorldY() - (CosineOf(ordered) >> kOrderLookShift));
            }
        }
        if (actor.sailCooldown == 0 && actor.motion.sails != actor.orderedSails) {
            actor.motion.sails = static_cast<uint8_t>(actor.motion.sails < actor.orderedSails ? actor.motion.sails + 1 : actor.motion.sails - 1);
            actor.sailCooldown = kActorSailCooldown;
        }
        move(false);
        finishStep();
        return;
    }

    if (harbour) {
        auto& attack = static_cast<CHarbourAttack&>(battle);
        if (automatic && actor.retargetCountdown == 0) DecideHarbourFlight(state, attack, actor, *s);
        // Regrouping at the guns makes no sense once they are gone.
        if (side == 1 && !attack.AnyGunStanding()) actor.flags &= ~kActorFleeing;
        if (HarbourConduct(state, attack, *harbourActor, windDirection)) {
            finishStep();
            return;
        }
        RefreshActorBoxes(battle, actor, s);
        actor.motion.blockedCourses.fill(0);
        if (hasTarget() || automatic) FireBroadsides(state, actor, false);
        return;
    }
    if (automatic && actor.retargetCountdown == 0) DecideFlight(state, actor, battle, *s);

    CShipActor* aim = actor.target >= 0 ? battle.Actor(static_cast<uint16_t>(actor.target)) : nullptr;
    if (!(actor.flags & kActorFleeing)) {
        if (!aim) {
            actor.target = CShipActor::kNoTarget;
            actor.motion.goalX = CShipMotion::kNoGoal;
            if (automatic) ChooseTarget(state, actor);
            moveWithSailRule(automatic);
            finishStep();
            return;
        }
        const CShip* aimShip = ActorShip(state, *aim);
        bool drop = (aim->flags & kActorOutOfFight) != 0;
        if (!drop && automatic) {
            if (SideOfActor(battle, *aim) == side) {
                drop = true;
            } else if ((aim->flags & kActorStruck) && !CanCapture(state, actor, *aim, false) &&
                       aim->GetTargetWeight(ships) == 0) {
                drop = true;
            } else if (aim->flags & kActorGrappled) {
                const CShipActor* partner = aim->target >= 0 ? battle.Actor(static_cast<uint16_t>(aim->target)) : nullptr;
                const CShip* partnerShip = partner ? ActorShip(state, *partner) : nullptr;
                if (partnerShip && aimShip && int64_t{partnerShip->crew} * 2 < aimShip->crew) drop = true;
            }
        }
        if (drop) {
            actor.motion.goalX = CShipMotion::kNoGoal;
            if (automatic) {
                actor.target = CShipActor::kNoTarget;
                ChooseTarget(state, actor);
            } else {
                actor.target = CShipActor::kNoTarget;
                actor.orderedSails = actor.motion.sails;
                actor.motion.orderedHeading = actor.motion.Direction();
            }
            moveWithSailRule(automatic || battle.finished);
            finishStep();
            return;
        }
        Pursue(state, actor, battle, *aim, windDirection);
    } else {
        Flee(state, actor, battle, windDirection);
    }

    RefreshActorBoxes(battle, actor, s);
    actor.motion.blockedCourses.fill(0);
    if (actor.target >= 0 || automatic) FireBroadsides(state, actor, false);
}

namespace {

void DecideFlight(CGameState& state, CShipActor& actor, CSeaBattle& battle, const CShip& s) {
    const uint8_t side = SideOfActor(battle, actor);
    const uint8_t enemy = side ^ 1;
    const BattleSideTotals& other = battle.sideTotals[enemy];
    const int64_t k = battle.fleeFactor[side];
    const int64_t fullHull = s.maxHull, hull = s.hull;
    int64_t limit = kHullLimitPerStrength * other.largestStrength;
    if (k < kFleeFactorFirm && 2 * fullHull < 3 * limit) limit = 2 * fullHull / 3;
    if (k >= kFleeFactorFirm && fullHull < 3 * limit) limit = fullHull / 3;
    if (4 * limit < fullHull) limit = fullHull / 4;
    const int64_t S0 = battle.sideTotals[0].firePower, S1 = battle.sideTotals[1].firePower;
    const int64_t C0 = battle.sideTotals[0].largestCrew, C1 = battle.sideTotals[1].largestCrew;
    const int64_t B0 = battle.sideTotals[0].largestBoarding, B1 = battle.sideTotals[1].largestBoarding;
    const uint16_t merchant = battle.participantMerchant[actor.participant];

    auto setFleeing = [&](bool flee, uint8_t ownerSide) {
        if (flee) {
            actor.flags |= kActorFleeing;
            return;
        }
        // A war fleet keeps the ships it took from the enemy running.
        if (BattleSideMerchant(battle, side) == CSeaBattle::kWarFleet && s.owner == BattleSideMerchant(battle, ownerSide)) return;
        actor.flags &= ~kActorFleeing;
    };

    if (side == 0) {
        if (merchant == CSeaBattle::kPirate || (hull >= actor.hullAtStart && !battle.side0Fleeing)) return;
        const bool flee = (S0 * k * 2 < S1 && B0 * k < C1 * 2) || S0 * k * 4 < S1 || B0 * k * 3 < C1 ||
                          hull < limit || (s.strength == 0 && s.crew < C1 * 2);
        if (flee) battle.side0Fleeing = 1;
        setFleeing(flee, 1);
        return;
    }
    if (B1 * k * 3 < C0) {
        setFleeing(true, 0);
        return;
    }
    if (S1 * k * 4 < S0) {
        bool anyStanding = false;
        ForEachOfSide(battle, 0, [&](CShipActor& a) {
            if (!(a.flags & (kActorNotFighting | kActorPlundered))) anyStanding = true;
        });
        const bool noSurrender =
            battle.IsHarbourAttack() || battle.volleyCounters[1] > kSurrenderVolleys || !anyStanding;
        const int64_t speed = CSeaBattleList::GetShipSpeed(state.ships, static_cast<uint16_t>(actor.motion.ship));
        if (merchant == CSeaBattle::kPirate || speed * 10 > int64_t{other.largestSpeed} * 9 || hull >= actor.hullAtStart ||
            battle.volleyCounters[0] == kStruckVolley || battle.volleyCounters[1] > 0 || noSurrender)
            actor.flags |= kActorFleeing;
        else
            actor.flags |= kActorStruck;
        return;
    }
    const bool flee = (S1 * k * 2 < S0 && B1 * k < C0 * 2) || hull < limit || (s.strength == 0 && s.crew < C0 * 2);
    setFleeing(flee, 0);
}

void Pursue(CGameState& state, CShipActor& actor, CSeaBattle& battle, const CShipActor& aim, uint8_t windDirection) {
    CShipManager& ships = state.ships;
    const bool unattended = battle.unattended != 0;
    const uint8_t wind = battle.windStrength;
    const bool enemy = SideOfActor(battle, aim) != SideOfActor(battle, actor);
    const bool boarding = enemy && ChasesToBoard(state, actor, aim);
    actor.motion.goalX = static_cast<int16_t>(aim.motion.WorldX());
    actor.motion.goalY = static_cast<int16_t>(aim.motion.WorldY());
    const PredictedOffset p = PredictOffset(actor, aim, unattended);
    const int64_t d2 = p.Distance2();

    if (enemy) {
        // The edges are no place to fight: courses toward a near one are
        // shunned, unless the ship chases its prize that way.
        const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
        auto& blocked = actor.motion.blockedCourses;
        if (x < kBattleEdgeMargin && !(boarding && p.dx <= 0)) RaiseBlocked(blocked, 128, 255, kBattleEdgeMargin - x);
        if (y < kBattleEdgeMargin && !(boarding && p.dy <= 0)) {
            RaiseBlocked(blocked, 192, 255, kBattleEdgeMargin - y);
            RaiseBlocked(blocked, 0, 63, kBattleEdgeMargin - y);
        }
        const int64_t east = CShipMotion::kLargeAreaWidth - kBattleEdgeMargin;
        const int64_t south = CShipMotion::kLargeAreaHeight - kBattleEdgeMargin;
        if (x > east && !(boarding && p.dx >= 0)) RaiseBlocked(blocked, 0, 127, x - east);
        if (y > south && !(boarding && p.dy >= 0)) RaiseBlocked(blocked, 64, 191, y - south);
    }

    const int64_t nearRange = actor.closeRange ? kCloseNearRange : kBroadsideNearRange;
    const int64_t farRange = actor.closeRange ? kCloseFarRange : kBroadsideFarRange;
    if (d2 < nearRange * nearRange) {
        if (!enemy) {
            // Station kept beside a friend.
            if (actor.motion.sails > 0 && actor.sailCooldown == 0) {
                --actor.motion.sails;
                actor.sailCooldown = kActorSailCooldown;
            }
            actor.motion.goalX = CShipMotion::kNoGoal;
        } else {
            actor.flags |= kActorInRange;
        }
    }
    if (d2 < farRange * farRange && (actor.flags & kActorInRange) && !boarding) {
        // Broadside on: square to the line of fire, on the hand nearer the
        // heading and clear of what blocks.
        actor.motion.goalX = CShipMotion::kNoGoal;
        const uint8_t a = BroadsideCourse(actor, p.dx, p.dy);
        const uint8_t heading = actor.motion.Direction();
        if (std::abs(int{a} - int{heading}) > 1) actor.motion.TurnToward(ships, unattended, a);
        if (actor.motion.sails < CShipMotion::kFullSails && actor.sailCooldown == 0) {
            ++actor.motion.sails;
            actor.sailCooldown = kActorSailCooldown;
        }
        actor.motion.Move(ships, unattended, windDirection, wind, false);
        return;
    }
    actor.flags &= ~kActorInRange;
    const uint8_t before = actor.motion.sails;
    actor.motion.Move(ships, unattended, windDirection, wind, true);
    if (actor.motion.sails != before) {
        if (actor.sailCooldown > 0) actor.motion.sails = before;
        else actor.sailCooldown = kActorSailCooldown;
    }
}

void Flee(CGameState& state, CShipActor& actor, CSeaBattle& battle, uint8_t windDirection) {
    const uint8_t enemy = SideOfActor(battle, actor) ^ 1;
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    const int64_t width = CShipMotion::kLargeAreaWidth, height = CShipMotion::kLargeAreaHeight;
    const bool nearEdge =
        x < kBattleEdgeMargin || y < kBattleEdgeMargin || x > width - kBattleEdgeMargin || y > height - kBattleEdgeMargin;
    // Away from the middle near an edge, else away from the enemy.
    const int64_t fromX = nearEdge ? kAreaCentreX : battle.sideCentreX[enemy];
    const int64_t fromY = nearEdge ? kAreaCentreY : battle.sideCentreY[enemy];
    SetFlightGoal(actor, x - fromX, y - fromY);
    MoveWithSailRule(state.ships, actor, battle, windDirection, true);
}

} // namespace

} // namespace velmora
