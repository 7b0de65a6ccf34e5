// The start of a sea battle: the sides and their ships, who steers them, the
// question put to a person, the starting rows, the wind, the reefs and the
// rocks. Everything that decides the battle is drawn from the battle's own
// generator, seeded from where the two ships met, so that every machine
// starts the same battle; only the question, the marker and the shown sea
// belong to this machine.

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "common/IntegerRoot.h"
#include "rules/BattleCommands.h"
#include "rules/EventDispatch.h"
#include "rules/HarbourAttackRules.h"
#include "rules/SeaBattleRules.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace velmora {

namespace {

// What the interruption tells the person: he attacks, or he is attacked.
constexpr int kNewsAttacking = 14;
constexpr int kNewsAttacked = 11;
constexpr int kInterruptAtSea = 0;
// The first button of the shared parchment answers 10.
constexpr std::string_view kSteerButton = "Dirigir manualmente";

bool IsShipInHazard(const CShip& s) { return s.state == kShipHazard; }

// The ships of a side's chain, from its first ship through the convoy
// links (a bounded walk).
std::vector<uint16_t> ChainFrom(const CShipManager& sm, uint32_t first) {
    std::vector<uint16_t> out;
    if (first >= sm.ShipCount()) return out;
    sm.Ships().ForEachInChain(static_cast<uint16_t>(first), &CShip::next,
                              [&](uint16_t i, const CShip&) { out.push_back(i); });
    return out;
}

constexpr std::string_view kOwnClass[4] = {"tu goleta"_cp, "tu carabela"_cp, "tu nao"_cp, "tu galeón"_cp};
constexpr std::string_view kOtherClass[4] = {"la goleta"_cp, "la carabela"_cp, "la nao"_cp, "el galeón"_cp};

std::string NamedShip(const CShip& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }

} // namespace

void LinkSideStrongestFirst(const CShipManager& sm, CSeaBattle& battle,
                            std::vector<std::unique_ptr<CShipActor>>& made, uint16_t first) {
    // Insertion sort: ships of equal fire power keep their order.
    for (size_t i = 1; i < made.size(); ++i)
        for (size_t j = i; j > 0 && made[j]->IsStrongerThan(*made[j - 1], sm); --j) std::swap(made[j], made[j - 1]);
    for (size_t i = 0; i < made.size(); ++i) {
        const uint16_t at = static_cast<uint16_t>(first + i);
        made[i]->slot = at;
        battle.previousLinks[at] = i == 0 ? CSeaBattle::kNone : static_cast<uint16_t>(at - 1);
        battle.nextLinks[at] = i + 1 == made.size() ? CSeaBattle::kNone : static_cast<uint16_t>(at + 1);
        battle.actors[at] = std::move(made[i]);
    }
}

// The wind, stronger or weaker near a weather zone.
void DrawBattleWind(const CShipManager& sm, CSeaBattle& battle) {
    int32_t strength = static_cast<int32_t>(battle.NextRandom() & 3) + 5;
    for (const SeaHazard& zone : sm.hazards) {
        if (zone.ship >= sm.ShipCount()) continue;
        const int64_t dx = int64_t{static_cast<int16_t>(zone.x)} - battle.ChartX();
        const int64_t dy = int64_t{static_cast<int16_t>(zone.y)} - battle.ChartY();
        if (dx * dx + dy * dy > CSeaBattle::kWeatherReach2) continue;
        if (zone.kind == 0) strength += 3;
        else if (zone.kind == 1) strength -= 3;
    }
    battle.windStrength = static_cast<uint8_t>(std::clamp<int32_t>(strength, CSeaBattle::kMinWind, CSeaBattle::kMaxWind));
    battle.windDirection = static_cast<uint8_t>(battle.NextRandom());
}

bool StartBattle(CGameState& state, CSeaBattleList& list, uint8_t slot, uint16_t attackerLead, uint16_t victimLead,
                           uint8_t followUp, uint8_t unarmedOnly) {
    CSeaBattle* battle = list.Battle(slot);
    if (!battle) return false;
    if (StartSeaBattle(state, *battle, attackerLead, victimLead, followUp, unarmedOnly)) return true;
    // A void battle ends here, after its start and never under it.
    EndBattle(state, list, slot);
    return false;
}

bool IsLocalParticipant(const CGameState& state, const CSeaBattle& battle, uint8_t p) {
    return p < battle.participantCount && battle.participantMerchant[p] == state.seat.localMerchant;
}

bool IsParticipantHuman(const CGameState& state, const CSeaBattle& battle, uint8_t p) {
    if (p >= battle.participantCount) return false;
    const CMerchant* m = state.world.GetMerchant(battle.participantMerchant[p]);
    return m && !m->IsComputer();
}

namespace {

// The message that asks the local person whether he steers his ships.
std::string AttackMessage(const CGameState& state, const CSeaBattle& battle, uint8_t p, uint16_t attacker,
                          uint16_t target) {
    const CShipManager& sm = state.ships;
    const uint8_t side = battle.SideOf(p);
    const CShip& own = *sm.GetShip(side == 0 ? attacker : target);
    const CShip& other = *sm.GetShip(side == 0 ? target : attacker);
    auto chainLength = [&](uint8_t s) {
        return sm.GetConvoy(battle.convoy[s]) ? ChainFrom(sm, battle.firstShipOfSide[s]).size() : 1;
    };
    const std::string ownPhrase = chainLength(side) > 1 ? "tu convoy" : std::string(kOwnClass[own.shipClass & 3]);
    const std::string otherPhrase =
        chainLength(side ^ 1) > 1 ? "el convoy" : std::string(kOtherClass[other.shipClass & 3]);
    std::string ownerPhrase;
    if (const CMerchant* m = state.world.GetMerchant(other.owner)) {
        ownerPhrase = "de " + std::string(m->GetFirstName(state.names)) + " " +
                      std::string(m->GetFamilyName(state.names));
    } else if (battle.pirateFirstName != CSeaBattle::kNoName || battle.pirateFamilyName != CSeaBattle::kNoName) {
        ownerPhrase = "del pirata " + std::string(state.names.GetFirstName(battle.pirateFirstName)) + " " +
                      std::string(state.names.GetFamilyName(battle.pirateFamilyName));
    } else {
        ownerPhrase = "de un pirata desconocido";
    }
    const std::string attacking(" está atacando a "_cp);
    std::string text = "\\c\\f3_Batalla naval:\n\n\\l\\f1_";
    if (side == 0)
        text += ownPhrase + " \"" + NamedShip(own) + "\"" + attacking + otherPhrase + " \"" + NamedShip(other) + "\" " +
                ownerPhrase + ".\n";
    else
        text += otherPhrase + " \"" + NamedShip(other) + "\" " + ownerPhrase + attacking + ownPhrase + " \"" +
                NamedShip(own) + "\".\n";
    return text;
}

} // namespace

bool StartSeaBattle(CGameState& state, CSeaBattle& battle, uint16_t attackerShip, uint16_t targetShip, uint8_t followUpFlag,
                       uint8_t unarmedOnly) {
    CShipManager& sm = state.ships;
    const CShip* a = sm.GetShip(attackerShip);
    const CShip* t = sm.GetShip(targetShip);
    battle.followUp = followUpFlag;
    battle.participantCount = 2;
    battle.participantSide[0] = 0;
    battle.participantSide[1] = 1;
    battle.participantMerchant[0] = a ? a->owner : CSeaBattle::kPirate;
    battle.participantMerchant[1] = t ? t->owner : CSeaBattle::kPirate;
    if (!a || !t || IsShipInHazard(*a) || IsShipInHazard(*t) ||
        (battle.participantMerchant[0] == CSeaBattle::kPirate && battle.participantMerchant[1] == CSeaBattle::kPirate)) {
        battle.finished = 1;
        battle.questionCountdown[0] = 0;
        battle.followUpShip = CSeaBattle::kNoShip;
        battle.sideCount[0] = battle.sideCount[1] = 0;
        battle.convoy[0] = a && !IsShipInHazard(*a) ? a->convoy : CSeaBattle::kNoShip;
        battle.convoy[1] = t && !IsShipInHazard(*t) ? t->convoy : CSeaBattle::kNoShip;
        return false;
    }

    battle.pirateBits = static_cast<uint8_t>((battle.participantMerchant[0] == CSeaBattle::kPirate || a->hostile ? 1 : 0) |
                                      (battle.participantMerchant[1] == CSeaBattle::kPirate || t->hostile ? 2 : 0));
    battle.midpointX = static_cast<int32_t>((int64_t{a->posX} + t->posX) >> 1);
    battle.midpointY = static_cast<int32_t>((int64_t{a->posY} + t->posY) >> 1);
    battle.convoy[0] = a->convoy;
    battle.convoy[1] = t->convoy;
    battle.randomState = ((static_cast<uint32_t>(battle.midpointY) & 0xFFFF) << 16) + (static_cast<uint32_t>(battle.midpointX) & 0xFFFF);

    // Who steers: the computer for its merchants, the pirates and the war
    // fleets; a person is asked.
    const CConvoy* c0 = sm.GetConvoy(battle.convoy[0]);
    const CConvoy* c1 = sm.GetConvoy(battle.convoy[1]);
    if (c0 && c0->owner == a->owner && IsWarFleetOf(state, battle.convoy[0])) {
        battle.automatic[0] = 1;
        battle.participantMerchant[0] = CSeaBattle::kWarFleet;
    } else {
        battle.automatic[0] = IsParticipantHuman(state, battle, 0) ? 0 : 1;
    }
    if (c1 && (c1->state == kShipHoldingOff2 || c1->state == kShipWarFleet)) {
        battle.automatic[1] = 1;
        battle.participantMerchant[1] = CSeaBattle::kWarFleet;
    } else {
        battle.automatic[1] = IsParticipantHuman(state, battle, 1) ? 0 : 1;
    }
    const bool severalPlayers = state.seat.severalPlayers != 0;
    // Two persons at one computer cannot both steer: the computer fights.
    if (severalPlayers && IsParticipantHuman(state, battle, 0) && IsParticipantHuman(state, battle, 1) &&
        battle.participantMerchant[0] != battle.participantMerchant[1])
        battle.automatic[0] = battle.automatic[1] = 1;
    if (!battle.automatic[0] || !battle.automatic[1]) {
        battle.unattended = 0;
        if (!battle.automatic[0])
            GameView().InterruptForEvent(battle.participantMerchant[0], kInterruptAtSea, battle.ChartX(), battle.ChartY(), kNewsAttacking,
                                         attackerShip);
        if (!battle.automatic[1] && battle.participantMerchant[1] != battle.participantMerchant[0])
            GameView().InterruptForEvent(battle.participantMerchant[1], kInterruptAtSea, battle.ChartX(), battle.ChartY(), kNewsAttacked,
                                         targetShip);
        if (!severalPlayers) SlowForWatchedBattle(state, false);
    } else {
        battle.unattended = 1;
    }
    battle.fleeFactor[0] = 1;
    battle.fleeFactor[1] = battle.participantMerchant[1] == CSeaBattle::kPirate && battle.participantMerchant[0] == CSeaBattle::kWarFleet ? 255 : 1;

    // The ships of each side: the owner's ships of its convoy (a war fleet
    // fights with all of them); other owners' ships are escorts, whose
    // witness counts when the other side acts as a pirate.
    std::vector<uint16_t> fighters[2];
    const uint16_t startShip[2] = {attackerShip, targetShip};
    const uint8_t owner[2] = {a->owner, t->owner};
    for (uint8_t side = 0; side < 2; ++side) {
        const CConvoy* c = side == 0 ? c0 : c1;
        const bool warFleet = battle.participantMerchant[side] == CSeaBattle::kWarFleet;
        const bool unarmed = side == 1 && unarmedOnly && !warFleet;
        if (!c) {
            battle.firstShipOfSide[side] = startShip[side];
            fighters[side].push_back(startShip[side]);
            continue;
        }
        battle.firstShipOfSide[side] = c->firstShip;
        const uint8_t victimOfPirate = side == 0 ? 2 : 1;
        for (uint16_t i : ChainFrom(sm, c->firstShip)) {
            const CShip& s = *sm.GetShip(i);
            if (warFleet || s.owner == owner[side]) {
                if (!unarmed || s.strength < 1) fighters[side].push_back(i);
            } else if (battle.pirateBits == victimOfPirate) {
                battle.AddWitnessChance(CSeaBattle::kEscortWitness);
            }
        }
    }

    // Marker on the chart where the local player, or at one computer any
    // person, has a ship in the fight.
    auto watched = [&](uint8_t side) {
        for (uint16_t i : sm.GetConvoy(battle.convoy[side]) ? ChainFrom(sm, battle.firstShipOfSide[side])
                                                     : std::vector<uint16_t>{startShip[side]}) {
            const uint8_t o = sm.GetShip(i)->owner;
            if (o == state.seat.localMerchant) return true;
            if (severalPlayers) {
                const CMerchant* m = state.world.GetMerchant(o);
                if (m && !m->IsComputer()) return true;
            }
        }
        return false;
    };
    if ((watched(0) || watched(1)) && GameView().HasChartAndTownView())
        GameView().AddBattleMarker(battle.battleIndex, battle.ChartX(), battle.ChartY());

    // One actor a ship, each side strongest first.
    battle.sideCount[0] = static_cast<uint16_t>(fighters[0].size());
    battle.sideCount[1] = static_cast<uint16_t>(fighters[1].size());
    battle.actorCount = static_cast<uint16_t>(battle.sideCount[0] + battle.sideCount[1]);
    battle.actorCapacity = battle.actorCount;
    battle.actors.clear();
    battle.actors.resize(battle.actorCount);
    battle.previousLinks.assign(battle.actorCount, CSeaBattle::kNone);
    battle.nextLinks.assign(battle.actorCount, CSeaBattle::kNone);
    battle.hullBoxes.assign(battle.actorCount, CSeaBattle::kNone);
    battle.vicinityBoxes.assign(battle.actorCount, CSeaBattle::kNone);
    uint16_t slot = 0;
    for (uint8_t side = 0; side < 2; ++side) {
        const uint16_t first = slot;
        std::vector<std::unique_ptr<CShipActor>> made;
        for (uint16_t ship : fighters[side]) {
            battle.hullBoxes[slot] = battle.AddBox(kBoxHull, slot, 0, 0, 0, 0);
            battle.vicinityBoxes[slot] = battle.AddBox(kBoxVicinity, slot, 0, 0, 0, 0);
            auto actor = std::make_unique<CShipActor>(sm, ship, &battle, slot, side);
            // The league's fleet drives the pirates' prisoners out of the way.
            if (side == 0 && battle.participantMerchant[0] == CSeaBattle::kWarFleet && sm.GetShip(ship)->owner == battle.participantMerchant[1])
                actor->flags |= kActorFleeing;
            made.push_back(std::move(actor));
            ++slot;
        }
        LinkSideStrongestFirst(sm, battle, made, first);
    }
    battle.listHead = battle.sideCount[0] > 0 ? 0 : CSeaBattle::kNone;
    battle.freeHead = CSeaBattle::kNone;
    battle.side1Head = battle.sideCount[1] > 0 ? battle.sideCount[0] : CSeaBattle::kNone;

    DrawBattleWind(sm, battle);
    battle.finished = 0;

    battle.FindPirateName(state.ships);

    for (uint8_t p = 0; p < battle.participantCount; ++p) battle.questionCountdown[p] = battle.automatic[p] ? 0 : CSeaBattle::kQuestionSteps;
    if (battle.unattended) {
        BeginBattle(state, battle, true);
        return true;
    }
    // The local person is asked at once, or, while another battle holds
    // the view or the parchment, hands this one to the computer.
    for (uint8_t p = 0; p < battle.participantCount; ++p) {
        if (!IsLocalParticipant(state, battle, p) || battle.automatic[p]) continue;
        if (battle.list.shownBattle == CSeaBattleList::kNoBattle && !battle.list.parchmentBusy) {
            battle.messageText = AttackMessage(state, battle, p, attackerShip, targetShip);
            GameView().ShowBattleQuestion(battle.messageText, kSteerButton);
            battle.messageShown = 1;
            battle.list.parchmentBusy = 1;
        } else {
            state.outbox.push_back(ToCommand(cmd::BattleDecision{battle.battleIndex, battle.participantMerchant[p], 1}));
            battle.questionCountdown[p] = CSeaBattle::kNeverAsked;
        }
    }
    return true;
}

void AfterBattleLoad(CGameState& state, CSeaBattle& battle) {
    const uint32_t version = battle.loadedVersion;
    battle.loadedVersion = 0;
    const CShipManager& sm = state.ships;
    if (version < CSeaBattle::kVersionPirateName) battle.FindPirateName(state.ships);
    bool placed = false;
    for (uint16_t i = 0; i < battle.actors.size(); ++i) {
        CShipActor* a = battle.Actor(i);
        if (!a) continue;
        const CShip* s = a->motion.ship < sm.ShipCount() ? sm.GetShip(static_cast<uint16_t>(a->motion.ship)) : nullptr;
        if (s) a->closeRange = HasCloseRangeArmament(s->weapons) ? 1 : 0;
        placed |= a->motion.x != 0 || a->motion.y != 0;
        battle.PlaceActorBoxes(i, a->motion.WorldX(), a->motion.WorldY(), s ? s->shipClass : 0);
    }
    // A battle saved while a person was still deciding was never placed:
    // its ships would all leave the area at once from (0, 0).
    if (placed || battle.finished || battle.actorCount == 0) return;
    // An attack on a harbour has its own map: its ships meet off the town.
    if (battle.IsHarbourAttack()) {
        PlaceHarbourShips(state, static_cast<CHarbourAttack&>(battle));
        return;
    }
    battle.PlaceShips(state.ships);
    bool obstacles = false;
    for (const auto* table : {&battle.reefs, &battle.rocks})
        for (const BattleObstacle& o : *table) obstacles |= o.column != -1;
    if (!obstacles) battle.GenerateObstacles();
}

void BeginBattle(CGameState& state, CSeaBattle& battle, bool show) {
    if (battle.loadedVersion) AfterBattleLoad(state, battle);
    if (battle.finished) {
        FinishBattle(state, battle, 1);
        return;
    }
    // A person taking command of an attack on a harbour fights it on the
    // harbour's map: the open sea's formation would put his ships beyond
    // its edge, and the attack would end at once.
    if (!show) return;
    if (battle.IsHarbourAttack()) {
        BeginHarbourAttack(state, static_cast<CHarbourAttack&>(battle), true);
        return;
    }
    battle.PlaceShips(state.ships);
    for (uint8_t p = 0; p < battle.participantCount; ++p) {
        if (!IsLocalParticipant(state, battle, p) || battle.automatic[p]) continue;
        GameView().ShowBattleArea(battle.areaWidth, battle.areaHeight);
        // A tooltip of the chart would stand over the battle's sea.
        GameView().HideToolTip();
        GameView().CreateBattleWaves(battle.battleIndex);
        battle.list.shownBattle = static_cast<uint8_t>(battle.battleIndex);
    }
    battle.GenerateObstacles();
}

void OnBattleDecision(CGameState& state, CSeaBattle& battle, uint16_t merchant, bool isAutomatic) {
    if (merchant == state.seat.localMerchant) {
        GameView().DropMoveOrder(battle.battleIndex);
        if (isAutomatic && battle.list.shownBattle == battle.battleIndex) battle.list.shownBattle = CSeaBattleList::kNoBattle;
        if (!isAutomatic) battle.list.shownBattle = static_cast<uint8_t>(battle.battleIndex);
    }
    bool wasAsking = false;
    for (uint8_t p = 0; p < battle.participantCount; ++p) wasAsking |= battle.questionCountdown[p] != 0;
    for (uint8_t p = 0; p < battle.participantCount; ++p)
        if (battle.participantMerchant[p] == merchant) {
            battle.automatic[p] = isAutomatic ? 1 : 0;
            battle.questionCountdown[p] = 0;
        }
    bool othersSteer = false;
    for (uint8_t p = 0; p < battle.participantCount; ++p) othersSteer |= !battle.automatic[p] && battle.participantMerchant[p] != merchant;
    if (!othersSteer) {
        if (isAutomatic) {
            battle.unattended = 1;
            ResumeSpeed(state, false);
        } else {
            battle.unattended = 0;
            SlowForWatchedBattle(state, false);
        }
    }
    bool asking = false;
    for (uint8_t p = 0; p < battle.participantCount; ++p) asking |= battle.questionCountdown[p] != 0;
    if (wasAsking && !asking) BeginBattle(state, battle, true);
    if (isAutomatic) return;
    // The person's ships hold their course and wait for his orders.
    for (uint16_t slot = 0; slot < battle.actors.size(); ++slot) {
        CShipActor* actor = battle.Actor(slot);
        if (!actor || actor->participant >= battle.participantCount || battle.participantMerchant[actor->participant] != merchant)
            continue;
        actor->motion.orderedHeading = static_cast<int16_t>(actor->motion.Direction());
        actor->target = CShipActor::kNoTarget;
    }
}

} // namespace velmora
