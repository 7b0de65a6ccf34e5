// Boarding in a sea battle: whether a ship lays itself alongside an enemy,
// whether it takes or plunders a beaten one, the lashing of two hulls, and
// the bouts of the fight, one a battle step. The only draws are the
// battle's own.

#include "battles/BattleList.h"
#include "battles/ShipActor.h"
#include "rules/ShipBattleRules.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// A ship with less free room than a load does not board to plunder.
constexpr int64_t kBoardingRoom = 2000;
// No bout while either ship carries more than this many sails.
constexpr uint8_t kMostBoardingSails = 2;
// Sound of the crews clashing.
constexpr uint32_t kBoardingSound = 60090;
// The captain's fighting skill is his fourth attribute.
constexpr int kBoardingFightingSkill = 2;
// Difficulty (the settings' prince byte) that lifts a person's crew, and the
// one that weakens it.
constexpr uint8_t kEasiestBoarding = 0, kHardestBoarding = 2;
// A pirate takes a merchant's ship that fired this many volleys or more.
constexpr uint8_t kAlwaysTakenVolleys = 4;

CShip* BoardingShip(CGameState& state, const CShipActor& actor) {
    return actor.motion.ship < state.ships.ShipCount() ? state.ships.GetShip(static_cast<uint16_t>(actor.motion.ship))
                                                       : nullptr;
}

// Crew c with boarding weapons m: every man armed counts twice.
int64_t BoardingStrength(const CShip& s) {
    const int64_t c = s.crew, m = s.armedSailors;
    return c < m ? 2 * c : c + m;
}

uint16_t BoardingParticipantMerchant(const CSeaBattle& battle, const CShipActor& actor) {
    return actor.participant < CSeaBattle::kParticipants ? battle.participantMerchant[actor.participant]
                                                         : CSeaBattle::kPirate;
}

bool SteeredByPerson(const CSeaBattle& battle, const CShipActor& actor) {
    return actor.participant < CSeaBattle::kParticipants && !battle.automatic[actor.participant];
}

// One crew's weight in a bout: its men (the captain counts), their arms,
// morale and the captain's fighting skill.
struct BoardingCrew {
    int64_t men = 0;
    int64_t strength = 1;
};

BoardingCrew CrewInBout(const CGameState& state, const CShip& s) {
    const CShipManager& ships = state.ships;
    const bool captain = s.HasCaptain(ships) && !ships.IsPersonFree(s.captain);
    BoardingCrew crew;
    crew.men = int64_t{s.crew} + (captain ? 1 : 0);
    const int64_t armed = s.armedSailors < crew.men ? crew.men + s.armedSailors : 2 * crew.men;
    int64_t morale = std::clamp(CrewMorale(s), 0, 4);
    if (const CMerchant* owner = state.world.GetMerchant(s.owner); owner && owner->IsHuman()) {
        if (state.settings.princeActivity == kEasiestBoarding) morale += 2;
        else if (state.settings.princeActivity == kHardestBoarding) morale -= 2;
    }
    int64_t o = (armed * (morale + 18) + 10) / 20;
    if (captain) o = o * (ships.GetPerson(s.captain)->skills[kBoardingFightingSkill] * 6 / 17 + 100) / 100;
    crew.strength = std::max<int64_t>(o, 1);
    return crew;
}

} // namespace

bool WantsToBoard(CGameState& state, const CShipActor& actor, const CShipActor& other, bool chase) {
    const CSeaBattle* battle = BattleOf(actor);
    const CShip* own = BoardingShip(state, actor);
    const CShip* theirs = BoardingShip(state, other);
    if (!battle || !own || !theirs || (actor.flags & kActorStruck)) return false;
    if (SteeredByPerson(*battle, actor))
        return (actor.target == static_cast<int16_t>(other.slot) || actor.target == CShipActor::kNoTarget) && actor.boardOrder != 0;
    const bool struck = (other.flags & kActorStruck) != 0;
    if (!CanCapture(state, actor, other, false)) {
        // Only booty is worth it: none from a ship a mission keeps, none
        // without room for a load.
        if (theirs->autoFlags & kShipMissionMark) return false;
        if (int64_t{own->capacity} - own->load - own->usedSpace < kBoardingRoom) return false;
        if (struck) return true;
    }
    const bool outnumbers = 2 * int64_t{theirs->crew} < BoardingStrength(*own);
    if (!chase || struck) return outnumbers;
    const int64_t theirSpeed = CSeaBattleList::GetShipSpeed(state.ships, static_cast<uint16_t>(other.motion.ship));
    const int64_t ownSpeed = CSeaBattleList::GetShipSpeed(state.ships, static_cast<uint16_t>(actor.motion.ship));
    return outnumbers && theirSpeed * 20 < ownSpeed * 19 && !(other.flags & kActorGrappled);
}

bool CanCapture(CGameState& state, const CShipActor& actor, const CShipActor& other, bool strict) {
    const CSeaBattle* battle = BattleOf(actor);
    const CShip* own = BoardingShip(state, actor);
    const CShip* theirs = BoardingShip(state, other);
    if (!battle || !own || !theirs) return false;
    const uint8_t otherSide = SideOfActor(*battle, other);
    const bool otherPirate = BoardingParticipantMerchant(*battle, other) == CSeaBattle::kPirate;
    // The attackers' ships, a town's attackers and pirates are always taken
    // once beaten.
    if (strict && (otherSide == 0 || battle->IsHarbourAttack() || otherPirate)) return true;
    if (SteeredByPerson(*battle, actor)) return (actor.flags & kActorCaptureOrder) != 0;
    if (BoardingStrength(*own) < 2 * int64_t{theirs->crew}) return false;
    if (otherSide == 0 || battle->IsHarbourAttack() || otherPirate) return true;
    if ((other.flags & kActorPlundered) || BoardingParticipantMerchant(*battle, actor) != CSeaBattle::kPirate) return false;
    // A pirate takes a merchant's ship that fought back; one that barely did
    // he mostly only plunders, by a rule every machine draws alike.
    if (otherSide == 1 && BoardingParticipantMerchant(*battle, other) < state.world.GetMerchantCount()) {
        const uint8_t volleys = battle->volleyCounters[1];
        const uint64_t mark = (uint64_t{actor.slot} + other.slot + actor.motion.ship + other.motion.ship) % 11;
        if (volleys < 2) return false;
        if (volleys == 2) return mark < 3;
        if (volleys < kAlwaysTakenVolleys) return mark < 6;
        return true;
    }
    return true;
}

void BoardingBout(CGameState& state, CShipActor& actor) {
    CSeaBattle* battle = BattleOf(actor);
    if (!battle || actor.target < 0) return;
    CShipActor* partner = battle->Actor(static_cast<uint16_t>(actor.target));
    CShip* qs = BoardingShip(state, actor);
    CShip* rs = partner ? BoardingShip(state, *partner) : nullptr;
    if (!partner || !qs || !rs) return;
    CShipActor& q = actor;
    CShipActor& r = *partner;
    if (q.boardingNoise == 0 && battle->IsShown())
        GameView().PlayBattleSound(kBoardingSound, q.motion.WorldX(), q.motion.WorldY() * kBattleViewYNum / kBattleViewYDen);
    q.boardingNoise = 1;
    if (q.motion.sails > kMostBoardingSails || r.motion.sails > kMostBoardingSails) return;

    // A crew that struck is taken at once when it may not be captured, or
    // else the fight flares up again.
    if (q.flags & kActorStruck) {
        if (!CanCapture(state, r, q, true)) {
            EndBoarding(state, *battle, r.slot, q.slot);
            return;
        }
        battle->volleyCounters[SideOfActor(*battle, r)] = kStruckVolley;
    }
    if (r.flags & kActorStruck) {
        if (!CanCapture(state, q, r, true)) {
            EndBoarding(state, *battle, q.slot, r.slot);
            return;
        }
        battle->volleyCounters[SideOfActor(*battle, q)] = kStruckVolley;
    }

    const BoardingCrew cq = CrewInBout(state, *qs), cr = CrewInBout(state, *rs);
    const bool idle = battle->unattended != 0;
    // The men one side loses against the other, its weapons lost with them.
    auto losses = [&](const BoardingCrew& winner, const BoardingCrew& loser, CShipActor& victim, CShip& ship) {
        int64_t x = int64_t{battle->NextRandom() % 26 + 92} * (winner.strength * 100 / loser.strength + (loser.men + winner.strength) * 3) *
                    40 / 1000;
        if (idle) x *= CShipMotion::kUnattendedScale;
        x += victim.crewLossFraction;
        victim.crewLossFraction = static_cast<uint16_t>(x & 0xFFFF);
        const int64_t n = std::min<int64_t>(x >> 16, loser.men);
        for (int64_t i = 0; i < n; ++i)
            if (static_cast<int64_t>(battle->NextRandom() % static_cast<uint64_t>(2 * loser.men)) <
                    std::min<int64_t>(loser.men, ship.armedSailors) &&
                ship.armedSailors > 0)
                --ship.armedSailors;
        return n;
    };
    const int64_t lostR = losses(cq, cr, r, *rs);
    if (lostR >= cr.men) {
        rs->crew = 1;
        rs->SetChangedFlags(state.ships, kShipChangedCrew);
        EndBoarding(state, *battle, q.slot, r.slot);
        return;
    }
    const int64_t lostQ = losses(cr, cq, q, *qs);
    if (lostQ >= cq.men) {
        qs->crew = 1;
        qs->SetChangedFlags(state.ships, kShipChangedCrew);
        EndBoarding(state, *battle, r.slot, q.slot);
        return;
    }
    for (auto [ship, lost] : {std::pair{qs, lostQ}, std::pair{rs, lostR}}) {
        if (lost <= 0) continue;
        ship->crew = static_cast<uint16_t>(std::max<int64_t>(int64_t{ship->crew} - lost, 0));
        ship->SetChangedFlags(state.ships, kShipChangedCrew);
    }
    // A computer's crew that is clearly outfought strikes; one at most a bout.
    auto mayStrike = [&](const CShipActor& a) {
        return !SteeredByPerson(*battle, a) && BoardingParticipantMerchant(*battle, a) != CSeaBattle::kPirate;
    };
    if (mayStrike(q) && cq.strength * 3 < cr.men * 2) q.flags |= kActorStruck;
    else if (mayStrike(r) && cr.strength * 3 < cq.men * 2) r.flags |= kActorStruck;
}

void GrappleShips(CGameState& state, CSeaBattle& battle, uint16_t a, uint16_t b) {
    CShipActor* A = battle.Actor(a);
    CShipActor* B = battle.Actor(b);
    if (!A || !B || a >= b) return;
    if (!battle.CollideHulls(state.ships, a, b) && !(((A->flags | B->flags) & kActorStruck) && battle.unattended)) return;
    if (battle.finished) return;
    auto mayGrapple = [&](const CShipActor& self, const CShipActor& other) {
        if (!WantsToBoard(state, self, other, false)) return false;
        const CShip* s = BoardingShip(state, other);
        return CanCapture(state, self, other, false) || (s && s->load > 0) || !(other.flags & kActorPlundered);
    };
    if (!mayGrapple(*A, *B) && !mayGrapple(*B, *A)) return;
    A->flags |= kActorGrappled;
    B->flags |= kActorGrappled;
    A->target = static_cast<int16_t>(b);
    B->target = static_cast<int16_t>(a);
    // The lower slot runs the bouts and starts the clash.
    A->boardingNoise = 0;
    B->boardingNoise = 1;
}

} // namespace velmora
