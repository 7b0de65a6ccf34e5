// The end of an attack on a town or a pirate settlement: the report of a
// pirate's deed, the results for both sides and the ships that joined, and
// the settlement's ships going home.

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/ShipActor.h"
#include "rules/Encounters.h"
#include "rules/HarbourAttackRules.h"
#include "rules/PirateNests.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

// TODO: plunder the town or burn the settlement, write the letters and the report, clear the town's under-attack mark.
void FinishHarbourAttack(CGameState&, CHarbourAttack&, uint8_t) {}

void EndHarbourAttack(CGameState& state, CHarbourAttack& attack) {
    CShipManager& sm = state.ships;
    // The town is no longer marked once no attack on it runs.
    if (CTown* town = attack.IsNest() ? nullptr : state.world.GetTown(attack.target)) {
        if (FindAnyHarbourAttack(attack.list, attack.target) == CSeaBattleList::kNoBattle)
            town->situation &= ~TownSituation::kPirateAttack;
    }
    const bool settled = attack.finished && attack.questionCountdown[0] == 0;
    // A settlement's ships that lost to the attackers go down with it.
    if (attack.IsNest() && settled && attack.winner == 0)
        for (uint16_t i = attack.side1Head, walked = 0; i != CShipScene::kNone && walked < attack.actorCount;
             i = attack.nextLinks[i], ++walked)
            if (const CShipActor* actor = attack.Actor(i))
                if (CShip* s = sm.GetShip(static_cast<uint16_t>(actor->motion.ship))) s->hull = 0;
    if (settled) {
        if (!attack.IsNest() && attack.NextRandom() % CSeaBattle::kPerMille < attack.WitnessChance()) {
            const uint32_t r = attack.NextRandom();
            ScheduleAccusation(state, attack.convoy[0], attack.target, static_cast<uint16_t>(r), attack.OffenceLevel());
        }
        const uint8_t p0 = static_cast<uint8_t>(attack.participantMerchant[0]);
        const uint8_t p1 = static_cast<uint8_t>(attack.participantMerchant[1]);
        if (p1 != CSeaBattle::kPirate) ApplyBattleResult(state, attack.convoy[1], false, p0);
        ApplyBattleResult(state, attack.convoy[0], false, p1);
        for (uint16_t convoy : attack.joinedConvoys) {
            const CConvoy* c = sm.GetConvoy(convoy);
            if (c) ApplyBattleResult(state, convoy, false, c->owner == p0 ? p1 : p0);
        }
    }
    attack.joinedConvoys.clear();
    if (attack.IsNest()) AfterAttack(state, attack.NestIndex());
}

} // namespace velmora
