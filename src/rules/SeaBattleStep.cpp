// A sea battle runs: the question's countdowns, attended and unattended
// steps, the sides' totals, the end of the fight, and the hand-over of its
// results to the ships once its closing countdown has run out. Everything
// here runs alike on every machine; only the question's parchment and the
// commands it queues belong to the machine of the person asked.

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "rules/BattleCommands.h"
#include "rules/BattleContacts.h"
#include "rules/BattleReport.h"
#include "rules/BattleShotsRun.h"
#include "rules/Encounters.h"
#include "rules/HarbourAttackRules.h"
#include "rules/SeaBattleRules.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The most steps a watched battle runs for one command, so that it never
// jumps ahead of the person steering it.
constexpr uint32_t kMaxAttendedSteps = 5;
// One step of a battle nobody watches stands for this many.
constexpr uint32_t kUnattendedScale = 16;
// A battle nobody watches at one computer of several players gets this
// many steps a command, whatever the command carries.
constexpr uint32_t kSeveralPlayersSteps = 65520;
// Steps the battle shows its end before it is settled.
constexpr uint16_t kClosingSteps = 250;
// A battle decided in the step before has a closing countdown of 0 or of
// one of the marks above this.
constexpr uint16_t kDecidedMark = 0xF000;
// The step counter runs over one second.
constexpr uint32_t kStepsPerSecond = 1000;
// The first answer button of the shared parchment.
constexpr int kSteerAnswer = 10;
// Room for at least one load of goods.
constexpr int32_t kLoadRoom = 2000;
// Witness weights of the victim's ships by their fate.
constexpr uint16_t kWeightSunk = 100;
constexpr uint16_t kWeightCaptured = 200;
constexpr uint16_t kWeightKept = 50;
// A standing gun's strength: its level by 1920 / 96 (200 at level 10).
constexpr uint32_t kGunStrengthPerLevel = 1920, kGunLevelScale = 96;

const CShip* ActorShip(const CGameState& state, const CShipActor& actor) {
    return actor.motion.ship < state.ships.ShipCount() ? state.ships.GetShip(static_cast<uint16_t>(actor.motion.ship))
                                                       : nullptr;
}

} // namespace

void StepBattle(CGameState& state, CSeaBattle& battle, uint16_t incoming) {
    IGameView& view = GameView();
    const uint32_t local = state.seat.localMerchant;
    uint32_t n = incoming;
    if (battle.IsHarbourAttack()) RebuildHarbourAttack(state, static_cast<CHarbourAttack&>(battle));
    if (!battle.finished) {
        if (battle.markerPending) {
            battle.markerPending = IsBattleWatchedHere(state, battle) ? 1 : 0;
            if (battle.markerPending && view.HasChartAndTownView()) {
                view.AddBattleMarker(battle.battleIndex, battle.ChartX(), battle.ChartY());
                battle.markerPending = 0;
            }
        }
        if (!battle.messagePending) {
            // The question closed, by its button or by running out: the
            // answer goes out until it comes back as command 150.
            int asked = -1;
            for (uint8_t p = 0; p < battle.participantCount; ++p)
                if (battle.participantMerchant[p] == local) asked = p;
            const uint16_t left = asked >= 0 ? battle.questionCountdown[static_cast<size_t>(asked)] : 0;
            if (left != 0 && left != CSeaBattle::kNeverAsked && !view.TextParchmentVisible()) {
                const bool steer = view.TextParchmentResult() == kSteerAnswer;
                state.outbox.push_back(
                    ToCommand(cmd::BattleDecision{battle.battleIndex, static_cast<int32_t>(local), steer ? 0 : 1}));
                if (steer) battle.list.shownBattle = static_cast<uint8_t>(battle.battleIndex);
                battle.list.parchmentBusy = 0;
                battle.messageShown = 0;
            } else if (asked >= 0 && left == 0 && battle.IsHarbourAttack())
                RunHarbourSurrenderDelay(state, static_cast<CHarbourAttack&>(battle), n);
        } else if (!battle.list.parchmentBusy) {
            battle.ShowPendingMessage();
        }
    }
    if (n == 0) return;
    if (battle.messageShown && !view.TextParchmentVisible()) {
        battle.messageShown = 0;
        battle.list.parchmentBusy = 0;
    }
    if (!battle.finished) {
        if (!battle.messagePending) {
            bool asking = false;
            for (uint8_t p = 0; p < battle.participantCount; ++p) asking |= battle.questionCountdown[p] != 0;
            if (asking) {
                // Deciding: only the person's own countdown runs, here.
                n = std::min(n, kMaxAttendedSteps);
                for (uint8_t p = 0; p < battle.participantCount; ++p) {
                    uint16_t& left = battle.questionCountdown[p];
                    if (battle.participantMerchant[p] != local || battle.automatic[p] || left == 0 || left == CSeaBattle::kNeverAsked) continue;
                    if (n < left) {
                        left = static_cast<uint16_t>(left - n);
                    } else {
                        left = CSeaBattle::kTimedOut;
                        if (view.TextParchmentVisible()) view.CloseTextParchment();
                    }
                }
                return;
            }
        } else if (!battle.list.parchmentBusy) {
            battle.ShowPendingMessage();
        }
        bool attended = false;
        for (uint8_t p = 0; p < battle.participantCount; ++p) {
            if (battle.automatic[p]) continue;
            attended = true;
            // A person who does not watch his battle hands it to the computer.
            if (battle.participantMerchant[p] == local && battle.list.shownBattle != battle.battleIndex)
                state.outbox.push_back(ToCommand(cmd::BattleDecision{battle.battleIndex, static_cast<int32_t>(local), 1}));
        }
        if (attended) {
            n = std::min(n, kMaxAttendedSteps);
            battle.unattended = 0;
        } else {
            if (state.seat.severalPlayers) n = kSeveralPlayersSteps;
            battle.unattended = 1;
            n += battle.stepRemainder;
            battle.stepRemainder = static_cast<uint8_t>(n % kUnattendedScale);
            n /= kUnattendedScale;
        }
    } else {
        if (battle.messagePending && !battle.list.parchmentBusy) battle.ShowPendingMessage();
        if (battle.questionCountdown[0] <= n) {
            battle.questionCountdown[0] = 0;
            // The battle ends here and is freed: nothing of it may be touched
            // after this call.
            EndBattle(state, battle.list, static_cast<uint8_t>(battle.battleIndex));
            return;
        }
        battle.questionCountdown[0] = static_cast<uint16_t>(battle.questionCountdown[0] - n);
    }
    for (uint32_t i = 0; i < n; ++i)
        if (!RunBattleStep(state, battle)) return;
}

bool IsBattleWatchedHere(const CGameState& state, const CSeaBattle& battle) {
    const CShipManager& sm = state.ships;
    for (uint8_t side = 0; side < 2; ++side) {
        bool watched = false;
        auto look = [&](uint16_t, const CShip& s) {
            const CMerchant* m = state.world.GetMerchant(s.owner);
            watched |= s.owner == state.seat.localMerchant || (state.seat.severalPlayers && m && !m->IsComputer());
        };
        if (sm.GetConvoy(battle.convoy[side])) {
            if (battle.firstShipOfSide[side] < sm.ShipCount())
                sm.Ships().ForEachInChain(static_cast<uint16_t>(battle.firstShipOfSide[side]), &CShip::next, look);
        } else if (battle.firstShipOfSide[side] < sm.ShipCount()) {
            look(0, *sm.GetShip(static_cast<uint16_t>(battle.firstShipOfSide[side])));
        }
        if (watched) return true;
    }
    return false;
}

bool RunBattleStep(CGameState& state, CSeaBattle& battle) {
    const CShipManager& sm = state.ships;
    auto walk = [&battle](uint8_t side, auto&& fn) {
        for (uint16_t i = side == 0 ? battle.listHead : battle.side1Head, walked = 0; i < battle.actors.size() && walked < battle.actorCount;
             i = battle.nextLinks[i], ++walked)
            if (CShipActor* a = battle.Actor(i)) fn(*a);
    };
    // What each side adds up to, and where it stands.
    for (uint8_t side = 0; side < 2; ++side) {
        BattleSideTotals totals;
        int64_t sumX = 0, sumY = 0, count = 0;
        walk(side, [&](CShipActor& a) {
            if (a.flags & kActorNotFighting) return;
            const CShip* s = ActorShip(state, a);
            totals.firePower = static_cast<int32_t>(std::clamp<int64_t>(int64_t{totals.firePower} + a.GetFirePower(sm),
                                                                        INT32_MIN, INT32_MAX));
            if (s) {
                totals.largestCrew = std::max(totals.largestCrew, s->crew);
                const uint32_t boarding = s->crew < s->armedSailors ? 2u * s->crew : uint32_t{s->crew} + s->armedSailors;
                totals.largestBoarding = static_cast<uint16_t>(std::max<uint32_t>(totals.largestBoarding,
                                                                                  std::min<uint32_t>(boarding, 0xFFFF)));
                totals.largestStrength = std::max(totals.largestStrength, static_cast<uint32_t>(std::max(s->strength, 0)));
            }
            totals.largestSpeed = std::max(totals.largestSpeed,
                                           CSeaBattleList::GetShipSpeed(sm, static_cast<uint16_t>(a.motion.ship)));
            sumX += a.motion.WorldX();
            sumY += a.motion.WorldY();
            ++count;
        });
        // The standing guns of an attacked place fight on the defenders'
        // side.
        if (side == 1 && battle.IsHarbourAttack())
            for (const HarbourGun& g : static_cast<const CHarbourAttack&>(battle).guns) {
                if (g.value <= 0) continue;
                const uint32_t u = uint32_t{g.level} * kGunStrengthPerLevel / kGunLevelScale;
                totals.firePower = static_cast<int32_t>(std::min<uint64_t>(
                    uint64_t{static_cast<uint32_t>(totals.firePower)} + uint64_t{static_cast<uint32_t>(g.value)} * u / 1024,
                    INT32_MAX));
                totals.largestStrength = std::max(totals.largestStrength, u);
                sumX += g.x;
                sumY += g.y;
                ++count;
            }
        battle.sideTotals[side] = totals;
        battle.sideCentreX[side] = count ? static_cast<int32_t>(sumX / count) : CSeaBattle::kAreaCentreX;
        battle.sideCentreY[side] = count ? static_cast<int32_t>(sumY / count) : CSeaBattle::kAreaCentreY;
    }
    battle.stepCounter = static_cast<uint8_t>(battle.stepCounter + 1);
    if (uint32_t{battle.stepCounter} * kBattleStepMs > kStepsPerSecond - 1) battle.stepCounter = 0;

    if (battle.finished && (battle.questionCountdown[0] == 0 || battle.questionCountdown[0] > kDecidedMark)) {
        bool side1Fights = false;
        if (battle.IsHarbourAttack()) {
            // The place held when none of its attackers is still afloat in
            // the harbour.
            bool side0Afloat = false;
            walk(0, [&](CShipActor& a) { side0Afloat |= !(a.flags & kActorOutOfFight); });
            side1Fights = !side0Afloat;
        } else {
            walk(1, [&](CShipActor& a) {
                const CShip* s = ActorShip(state, a);
                side1Fights |= !(a.flags & kActorNotFighting) && s && s->crew > 0;
            });
        }
        FinishBattle(state, battle, side1Fights ? 1 : 0);
        return false;
    }
    battle.UpdateWind();
    MarkCoursesToAvoid(state, battle);

    // Each side's verdicts, taken as its ships move.
    bool allStruck[2] = {true, true}, allBeaten[2] = {true, true}, room[2] = {false, false}, booty[2] = {false, false};
    // In an attack on a place only ships gone or sinking, and destroyed
    // guns, end the fight: a struck or plundered ship does not.
    bool allOut[2] = {true, true};
    for (uint8_t side = 0; side < 2; ++side)
        walk(side, [&](CShipActor& a) {
            if (!(a.flags & kActorOutOfFight)) allOut[side] = false;
            if (!(a.flags & kActorOutOfFight)) {
                const CShip* s = ActorShip(state, a);
                if (!(a.flags & kActorStruck)) allStruck[side] = false;
                if (!(a.flags & kActorPlundered)) {
                    allBeaten[side] = false;
                    if (!(a.flags & kActorStruck) && s &&
                        int64_t{s->capacity} - s->load - s->usedSpace >= kLoadRoom)
                        room[side] = true;
                } else if (s && s->load > 0 && std::any_of(std::begin(s->cargo), std::end(s->cargo),
                                                           [](int32_t c) { return c > 0; })) {
                    booty[side] = true;
                }
            }
            StepShipActor(state, battle, a);
        });
    if (battle.IsHarbourAttack()) {
        auto& attack = static_cast<CHarbourAttack&>(battle);
        CheckHarbourSurrender(state, attack, allOut[1]);
        for (uint8_t g = 0; g < CHarbourAttack::kGuns; ++g) FireHarbourGun(state, attack, g);
    }
    FlyBattleShots(state, battle);
    if (battle.IsHarbourAttack()) {
        if (static_cast<const CHarbourAttack&>(battle).AnyGunStanding()) allOut[1] = false;
        if (!battle.finished && (allOut[0] || allOut[1])) battle.questionCountdown[0] = CSeaBattle::kTimedOut;
        battle.finished = allOut[0] || allOut[1] ? 1 : 0;
        UpdateBattleContacts(state, battle);
        RepeatMoveOrder(state, battle);
        return true;
    }

    // Plundering goes on while the plundered still carry booty and their
    // enemies have room for it.
    const bool beaten0 = allBeaten[0] && !(booty[0] && room[1]);
    const bool beaten1 = allBeaten[1] && !(booty[1] && room[0]);
    auto sailAway = [&](uint8_t side) {
        if (battle.IsHarbourAttack() || battle.finished) return;
        walk(side, [&](CShipActor& a) {
            if (a.flags & (kActorOutOfFight | kActorGrappled)) return;
            a.flags |= kActorGone;
            battle.lastLeavingKind = 0;
            battle.lastLeavingActor = a.slot;
        });
    };
    if (beaten0 || beaten1) {
        if (!battle.finished) battle.questionCountdown[0] = CSeaBattle::kTimedOut;
        battle.finished = 1;
    } else if (allStruck[0] && !room[1] && battle.automatic[1]) {
        // Struck ships nobody can take home sail away.
        sailAway(battle.participantMerchant[0] == battle.participantMerchant[1] ? 1 : 0);
        battle.finished = 0;
    } else if (allStruck[1] && !room[0] && battle.automatic[0]) {
        sailAway(1);
        battle.finished = 0;
    } else {
        battle.finished = 0;
    }
    UpdateBattleContacts(state, battle);
    RepeatMoveOrder(state, battle);
    return true;
}

void FinishBattle(CGameState& state, CSeaBattle& battle, uint8_t winningSide) {
    if (battle.questionCountdown[0] != 0 && battle.questionCountdown[0] < kDecidedMark) return;
    // An attack on a place has its own end: loot, news and its report.
    if (battle.IsHarbourAttack()) {
        FinishHarbourAttack(state, static_cast<CHarbourAttack&>(battle), winningSide);
        return;
    }
    const CShipManager& sm = state.ships;
    // A beaten convoy's escorts of other merchants may be attacked next,
    // the larger the likelier.
    uint16_t next = CSeaBattle::kNoShip;
    if (winningSide == 0 && !battle.followUp && sm.GetConvoy(battle.convoy[1]) && battle.firstShipOfSide[1] < sm.ShipCount()) {
        auto escort = [&](const CShip& s) { return s.owner != battle.participantMerchant[0] && s.owner != battle.participantMerchant[1]; };
        uint64_t sum = 0;
        sm.Ships().ForEachInChain(static_cast<uint16_t>(battle.firstShipOfSide[1]), &CShip::next, [&](uint16_t, const CShip& s) {
            if (escort(s)) sum += static_cast<uint64_t>(std::max(s.capacity, 0));
        });
        if (sum >= 1) {
            int64_t r = static_cast<int64_t>(battle.NextRandom() % sum) + 1;
            sm.Ships().ForEachInChain(static_cast<uint16_t>(battle.firstShipOfSide[1]), &CShip::next,
                                      [&](uint16_t i, const CShip& s) {
                                          if (!escort(s)) return Walk::Next;
                                          r -= std::max(s.capacity, 0);
                                          if (r >= 1) return Walk::Next;
                                          next = i;
                                          return Walk::Stop;
                                      });
        }
    }
    // Each ship's fate; the victim's losses make a report of the deed the
    // likelier.
    for (uint8_t side = 0; side < 2; ++side)
        for (uint16_t i = side == 0 ? battle.listHead : battle.side1Head, walked = 0; i < battle.actors.size() && walked < battle.actorCount;
             i = battle.nextLinks[i], ++walked) {
            const CShipActor* a = battle.Actor(i);
            const CShip* s = a ? ActorShip(state, *a) : nullptr;
            if (!s || s->maxHull <= 0) continue;
            uint16_t weight = kWeightKept;
            if (a->flags & kActorSinking) weight = kWeightSunk;
            else if (a->participant != a->participantAtStart) weight = kWeightCaptured;
            const uint8_t startSide = battle.SideOf(std::min<uint8_t>(a->participantAtStart, CSeaBattle::kParticipants - 1));
            if ((battle.pirateBits == 2 && startSide == 0) || (battle.pirateBits == 1 && startSide == 1)) battle.AddWitnessChance(weight);
        }
    ReportBattle(state, battle, winningSide);
    battle.winner = winningSide;
    battle.followUpShip = next;
    battle.finished = 1;
    battle.questionCountdown[0] = battle.unattended ? 1 : kClosingSteps;
}

void EndBattle(CGameState& state, CSeaBattleList& list, uint8_t slot) {
    std::unique_ptr<CSeaBattle> battle = list.TakeBattle(slot);
    if (!battle) return;
    CSeaBattle& b = *battle;
    IGameView& view = GameView();
    if (b.messageShown) list.parchmentBusy = 0;
    bool attended = false;
    for (uint8_t p = 0; p < b.participantCount; ++p) attended |= !b.automatic[p];
    if (attended) ResumeSpeed(state, false);
    if (view.HasChartAndTownView()) {
        view.RemoveBattleMarker(b.battleIndex);
        if (list.shownBattle == slot) view.SetSeaChartView();
    }
    if (list.shownBattle == slot) list.shownBattle = CSeaBattleList::kNoBattle;
    if (b.IsHarbourAttack()) {
        EndHarbourAttack(state, static_cast<CHarbourAttack&>(b));
        return;
    }
    if (!b.finished || b.questionCountdown[0] != 0) return;

    CShipManager& sm = state.ships;
    const CShip* followUpTarget = sm.GetShip(b.followUpShip);
    if (followUpTarget && followUpTarget->IsUsed()) {
        // The escorts are attacked next: this battle's convoys are settled
        // when that one ends.
        const CShipActor* lead = b.Actor(b.listHead);
        const uint8_t next = list.NewSeaBattle();
        if (lead && next != CSeaBattleList::kNoBattle) {
            const bool unarmed = followUpTarget->owner == b.participantMerchant[1];
            if (StartBattle(state, list, next, static_cast<uint16_t>(lead->motion.ship), b.followUpShip, 1, unarmed ? 1 : 0))
                list.Battle(next)->witness = b.witness;
            return;
        }
        if (next != CSeaBattleList::kNoBattle) list.DeleteBattle(next);
    }
    const bool both = sm.GetConvoy(b.convoy[0]) && sm.GetConvoy(b.convoy[1]);
    if (both) list.RememberEncounter(sm, b.convoy[0], b.convoy[1]);
    // A merchant who played the pirate may be reported and accused.
    for (uint8_t pirate = 0; pirate < 2; ++pirate) {
        if (b.pirateBits != (pirate == 0 ? 1 : 2)) continue;
        if (b.NextRandom() % CSeaBattle::kPerMille >= b.WitnessChance()) continue;
        const uint32_t r = b.NextRandom();
        ScheduleAccusation(state, b.convoy[pirate], static_cast<uint8_t>(b.participantMerchant[pirate ^ 1]),
                           static_cast<uint16_t>(r), b.OffenceLevel());
    }
    if (const CConvoy* c = sm.GetConvoy(b.convoy[1]); c && c->state == kShipHoldingOff2) {
        ApplyBlockadeResult(state, b.convoy[1], b.winner == 0);
        b.convoy[1] = CSeaBattle::kNoShip;
    }
    const bool has0 = sm.GetConvoy(b.convoy[0]) != nullptr, has1 = sm.GetConvoy(b.convoy[1]) != nullptr;
    if (has0) ApplyBattleResult(state, b.convoy[0], false, has1 ? static_cast<uint8_t>(b.participantMerchant[1]) : 255);
    if (has1) ApplyBattleResult(state, b.convoy[1], false, has0 ? static_cast<uint8_t>(b.participantMerchant[0]) : 255);
}

} // namespace velmora
