// The start of a sea battle: the sides and their ships, who steers them, the
// question put to a person, the starting rows, the wind, the reefs and the
// rocks. Everything that decides the battle is drawn from the battle's own
// generator, seeded from where the two ships met, so that every machine
// starts the same battle; only the question, the marker and the shown sea
// belong to this machine.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/Cp1252.h"
#include "common/IntegerRoot.h"
#include "rules/BattleCommands.h"
#include "rules/EventDispatch.h"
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

// Starting rows: the first row's distance from the centre by side, the
// distance between rows and between ships of a row, and the gap that puts
// the unarmed ships behind the fighting line.
constexpr int32_t kFirstRowOut[2] = {250, 300};
constexpr int32_t kRowStart = 300;
constexpr int32_t kRowStep = 200;
constexpr int32_t kUnarmedRowStep = 400;
constexpr int32_t kShipSpacing = 200;
// A battle whose first ship lies on the midpoint faces this way.
constexpr int32_t kDiagonal = 181;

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

bool CSeaBattleList::Start(CGameState& state, uint8_t slot, uint16_t attackerLead, uint16_t victimLead,
                           uint8_t followUp, uint8_t unarmedOnly) {
    CSeaBattle* battle = Battle(slot);
    if (!battle) return false;
    if (battle->Start(state, attackerLead, victimLead, followUp, unarmedOnly)) return true;
    // A void battle ends here, after its start and never under it.
    EndBattle(state, slot);
    return false;
}

bool CSeaBattle::IsLocal(const CGameState& state, uint8_t p) const {
    return p < participantCount && participantMerchant[p] == state.seat.localMerchant;
}

bool CSeaBattle::IsParticipantHuman(const CGameState& state, uint8_t p) const {
    if (p >= participantCount) return false;
    const CMerchant* m = state.world.GetMerchant(participantMerchant[p]);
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

void CSeaBattle::FindPirateName(const CGameState& state) {
    const CShipManager& sm = state.ships;
    pirateFirstName = pirateFamilyName = kNoName;
    for (uint8_t side = 0; side < 2 && side < participantCount; ++side) {
        if (participantMerchant[side] != kPirate) continue;
        const CConvoy* c = sm.GetConvoy(convoy[side]);
        const uint32_t leadShip = c ? c->lead : firstShipOfSide[side];
        const CShip* lead = leadShip < sm.ShipCount() ? sm.GetShip(static_cast<uint16_t>(leadShip)) : nullptr;
        if (lead && lead->HasCaptain(sm) && !sm.IsPersonFree(lead->captain)) {
            const CCaptain* captain = sm.GetPerson(lead->captain);
            pirateFirstName = captain->firstName;
            pirateFamilyName = captain->familyName;
        }
        break;
    }
}

bool CSeaBattle::Start(CGameState& state, uint16_t attackerShip, uint16_t targetShip, uint8_t followUpFlag,
                       uint8_t unarmedOnly) {
    CShipManager& sm = state.ships;
    const CShip* a = sm.GetShip(attackerShip);
    const CShip* t = sm.GetShip(targetShip);
    followUp = followUpFlag;
    participantCount = 2;
    participantSide[0] = 0;
    participantSide[1] = 1;
    participantMerchant[0] = a ? a->owner : kPirate;
    participantMerchant[1] = t ? t->owner : kPirate;
    if (!a || !t || IsShipInHazard(*a) || IsShipInHazard(*t) ||
        (participantMerchant[0] == kPirate && participantMerchant[1] == kPirate)) {
        finished = 1;
        questionCountdown[0] = 0;
        followUpShip = kNoShip;
        sideCount[0] = sideCount[1] = 0;
        convoy[0] = a && !IsShipInHazard(*a) ? a->convoy : kNoShip;
        convoy[1] = t && !IsShipInHazard(*t) ? t->convoy : kNoShip;
        return false;
    }

    pirateBits = static_cast<uint8_t>((participantMerchant[0] == kPirate || a->hostile ? 1 : 0) |
                                      (participantMerchant[1] == kPirate || t->hostile ? 2 : 0));
    midpointX = static_cast<int32_t>((int64_t{a->posX} + t->posX) >> 1);
    midpointY = static_cast<int32_t>((int64_t{a->posY} + t->posY) >> 1);
    convoy[0] = a->convoy;
    convoy[1] = t->convoy;
    randomState = ((static_cast<uint32_t>(midpointY) & 0xFFFF) << 16) + (static_cast<uint32_t>(midpointX) & 0xFFFF);

    // Who steers: the computer for its merchants, the pirates and the war
    // fleets; a person is asked.
    const CConvoy* c0 = sm.GetConvoy(convoy[0]);
    const CConvoy* c1 = sm.GetConvoy(convoy[1]);
    if (c0 && c0->owner == a->owner && IsWarFleetOf(state, convoy[0])) {
        automatic[0] = 1;
        participantMerchant[0] = kWarFleet;
    } else {
        automatic[0] = IsParticipantHuman(state, 0) ? 0 : 1;
    }
    if (c1 && (c1->state == kShipHoldingOff2 || c1->state == kShipWarFleet)) {
        automatic[1] = 1;
        participantMerchant[1] = kWarFleet;
    } else {
        automatic[1] = IsParticipantHuman(state, 1) ? 0 : 1;
    }
    const bool severalPlayers = state.seat.severalPlayers != 0;
    // Two persons at one computer cannot both steer: the computer fights.
    if (severalPlayers && IsParticipantHuman(state, 0) && IsParticipantHuman(state, 1) &&
        participantMerchant[0] != participantMerchant[1])
        automatic[0] = automatic[1] = 1;
    if (!automatic[0] || !automatic[1]) {
        unattended = 0;
        if (!automatic[0])
            GameView().InterruptForEvent(participantMerchant[0], kInterruptAtSea, ChartX(), ChartY(), kNewsAttacking,
                                         attackerShip);
        if (!automatic[1] && participantMerchant[1] != participantMerchant[0])
            GameView().InterruptForEvent(participantMerchant[1], kInterruptAtSea, ChartX(), ChartY(), kNewsAttacked,
                                         targetShip);
        if (!severalPlayers) SlowForWatchedBattle(state, false);
    } else {
        unattended = 1;
    }
    fleeFactor[0] = 1;
    fleeFactor[1] = participantMerchant[1] == kPirate && participantMerchant[0] == kWarFleet ? 255 : 1;

    // The ships of each side: the owner's ships of its convoy (a war fleet
    // fights with all of them); other owners' ships are escorts, whose
    // witness counts when the other side acts as a pirate.
    std::vector<uint16_t> fighters[2];
    const uint16_t startShip[2] = {attackerShip, targetShip};
    const uint8_t owner[2] = {a->owner, t->owner};
    for (uint8_t side = 0; side < 2; ++side) {
        const CConvoy* c = side == 0 ? c0 : c1;
        const bool warFleet = participantMerchant[side] == kWarFleet;
        const bool unarmed = side == 1 && unarmedOnly && !warFleet;
        if (!c) {
            firstShipOfSide[side] = startShip[side];
            fighters[side].push_back(startShip[side]);
            continue;
        }
        firstShipOfSide[side] = c->firstShip;
        const uint8_t victimOfPirate = side == 0 ? 2 : 1;
        for (uint16_t i : ChainFrom(sm, c->firstShip)) {
            const CShip& s = *sm.GetShip(i);
            if (warFleet || s.owner == owner[side]) {
                if (!unarmed || s.strength < 1) fighters[side].push_back(i);
            } else if (pirateBits == victimOfPirate) {
                AddWitnessChance(kEscortWitness);
            }
        }
    }

    // Marker on the chart where the local player, or at one computer any
    // person, has a ship in the fight.
    auto watched = [&](uint8_t side) {
        for (uint16_t i : sm.GetConvoy(convoy[side]) ? ChainFrom(sm, firstShipOfSide[side])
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
        GameView().AddBattleMarker(battleIndex, ChartX(), ChartY());

    // One actor a ship, each side strongest first.
    sideCount[0] = static_cast<uint16_t>(fighters[0].size());
    sideCount[1] = static_cast<uint16_t>(fighters[1].size());
    actorCount = static_cast<uint16_t>(sideCount[0] + sideCount[1]);
    actorCapacity = actorCount;
    actors.clear();
    actors.resize(actorCount);
    previousLinks.assign(actorCount, kNone);
    nextLinks.assign(actorCount, kNone);
    hullBoxes.assign(actorCount, kNone);
    vicinityBoxes.assign(actorCount, kNone);
    uint16_t slot = 0;
    for (uint8_t side = 0; side < 2; ++side) {
        const uint16_t first = slot;
        std::vector<std::unique_ptr<CShipActor>> made;
        for (uint16_t ship : fighters[side]) {
            hullBoxes[slot] = AddBox(kBoxHull, slot, 0, 0, 0, 0);
            vicinityBoxes[slot] = AddBox(kBoxVicinity, slot, 0, 0, 0, 0);
            auto actor = std::make_unique<CShipActor>(sm, ship, this, slot, side);
            // The league's fleet drives the pirates' prisoners out of the way.
            if (side == 0 && participantMerchant[0] == kWarFleet && sm.GetShip(ship)->owner == participantMerchant[1])
                actor->flags |= kActorFleeing;
            made.push_back(std::move(actor));
            ++slot;
        }
        // Insertion sort: ships of equal fire power keep their order.
        for (size_t i = 1; i < made.size(); ++i)
            for (size_t j = i; j > 0 && made[j]->IsStrongerThan(*made[j - 1], sm); --j) std::swap(made[j], made[j - 1]);
        for (size_t i = 0; i < made.size(); ++i) {
            const uint16_t at = static_cast<uint16_t>(first + i);
            made[i]->slot = at;
            previousLinks[at] = i == 0 ? kNone : static_cast<uint16_t>(at - 1);
            nextLinks[at] = i + 1 == made.size() ? kNone : static_cast<uint16_t>(at + 1);
            actors[at] = std::move(made[i]);
        }
    }
    listHead = sideCount[0] > 0 ? 0 : kNone;
    freeHead = kNone;
    side1Head = sideCount[1] > 0 ? sideCount[0] : kNone;

    // The wind, stronger or weaker near a weather zone.
    int32_t strength = static_cast<int32_t>(NextRandom() & 3) + 5;
    for (const SeaHazard& zone : sm.hazards) {
        if (zone.ship >= sm.ShipCount()) continue;
        const int64_t dx = int64_t{static_cast<int16_t>(zone.x)} - ChartX();
        const int64_t dy = int64_t{static_cast<int16_t>(zone.y)} - ChartY();
        if (dx * dx + dy * dy > kWeatherReach2) continue;
        if (zone.kind == 0) strength += 3;
        else if (zone.kind == 1) strength -= 3;
    }
    windStrength = static_cast<uint8_t>(std::clamp<int32_t>(strength, kMinWind, kMaxWind));
    windDirection = static_cast<uint8_t>(NextRandom());
    finished = 0;

    FindPirateName(state);

    for (uint8_t p = 0; p < participantCount; ++p) questionCountdown[p] = automatic[p] ? 0 : kQuestionSteps;
    if (unattended) {
        Begin(state, true);
        return true;
    }
    // The local person is asked at once, or, while another battle holds
    // the view or the parchment, hands this one to the computer.
    for (uint8_t p = 0; p < participantCount; ++p) {
        if (!IsLocal(state, p) || automatic[p]) continue;
        if (list.shownBattle == CSeaBattleList::kNoBattle && !list.parchmentBusy) {
            messageText = AttackMessage(state, *this, p, attackerShip, targetShip);
            GameView().ShowBattleQuestion(messageText, kSteerButton);
            messageShown = 1;
            list.parchmentBusy = 1;
        } else {
            state.outbox.push_back(ToCommand(cmd::BattleDecision{battleIndex, participantMerchant[p], 1}));
            questionCountdown[p] = kNeverAsked;
        }
    }
    return true;
}

void CSeaBattle::Begin(CGameState& state, bool show) {
    if (loadedVersion) AfterLoad(state);
    if (finished) {
        Finish(state, 1);
        return;
    }
    if (!show) return;
    PlaceShips(state);
    for (uint8_t p = 0; p < participantCount; ++p) {
        if (!IsLocal(state, p) || automatic[p]) continue;
        GameView().ShowBattleArea(areaWidth, areaHeight);
        GameView().CreateBattleWaves(battleIndex);
        list.shownBattle = static_cast<uint8_t>(battleIndex);
    }
    GenerateObstacles();
}

void CSeaBattle::PlaceShips(CGameState& state) {
    const CShipManager& sm = state.ships;
    // Side 0 comes in from where its first ship met the other.
    const CShipActor* first = Actor(0);
    const CShip* s0 = first ? sm.GetShip(static_cast<uint16_t>(std::min<uint32_t>(first->motion.ship, 0xFFFF))) : nullptr;
    const int64_t dx = s0 ? (int64_t{s0->posX} - midpointX) >> 13 : 0;
    const int64_t dy = s0 ? (int64_t{s0->posY} - midpointY) >> 13 : 0;
    const int64_t len = IntegerSqrt(dx * dx + dy * dy);
    const int64_t ux = len ? dx * 256 / len : kDiagonal;
    const int64_t uy = len ? dy * 256 / len : kDiagonal;
    // Along u (outward) and across it, both in units of 1/256.
    auto out = [&](int64_t d, int64_t* x, int64_t* y) {
        *x = (d * ux) >> 8;
        *y = (d * uy) >> 8;
    };
    auto across = [&](int64_t d, int64_t* x, int64_t* y) {
        *x = (d * uy) >> 8;
        *y = (d * -ux) >> 8;
    };
    for (uint8_t side = 0; side < 2; ++side) {
        const uint16_t count = sideCount[side];
        if (count == 0) continue;
        const uint16_t firstSlot = side == 0 ? 0 : sideCount[0];
        const int64_t sign = side == 0 ? 1 : -1;
        const int64_t perRow = IntegerSqrt(count - 1) + 1;
        int64_t rowX = 0, rowY = 0;
        auto startRow = [&](int64_t distance) {
            int64_t ox, oy, ax, ay;
            out(sign * distance, &ox, &oy);
            across((perRow - 1) * 100, &ax, &ay);
            rowX = kAreaCentreX + ox - ax;
            rowY = kAreaCentreY + oy - ay;
        };
        startRow(kFirstRowOut[side]);
        int64_t rowDistance = kRowStart;
        bool behindLine = false;
        for (uint16_t i = 0; i < count; ++i) {
            CShipActor* actor = Actor(static_cast<uint16_t>(firstSlot + i));
            if (!actor) continue;
            const CShip* ship = sm.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor->motion.ship, 0xFFFF)));
            const int64_t r1 = NextRandom(), r2 = NextRandom();
            const int64_t x = rowX + ((((r1 & 127) - 64) * uy) >> 8);
            const int64_t y = rowY - ((((r2 & 127) - 64) * ux) >> 8);
            const uint8_t direction = static_cast<uint8_t>(((ship ? ship->heading : 0) - 5) * 16);
            actor->motion.x = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
            actor->motion.y = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
            actor->motion.heading = static_cast<uint16_t>(direction << 8);
            actor->motion.orderedHeading = direction;
            if (behindLine) actor->flags |= kActorFleeing;
            PlaceActorBoxes(actor->slot, x, y, ship ? ship->shipClass : 0);
            if (i + 1 == count) break;
            const CShipActor* next = Actor(static_cast<uint16_t>(firstSlot + i + 1));
            if (actor->GetFirePower(sm) >= 1 && next && next->GetFirePower(sm) < 1) {
                rowDistance += kUnarmedRowStep;
                startRow(rowDistance);
                // Unarmed ships behind side 1's fighting line try to get away.
                if (side == 1) behindLine = true;
            } else if ((i + 1) % perRow != 0) {
                int64_t ax, ay;
                across(kShipSpacing, &ax, &ay);
                rowX += ax;
                rowY += ay;
            } else {
                rowDistance += kRowStep;
                startRow(rowDistance);
            }
        }
    }
}

void CSeaBattle::OnCommandDecision(CGameState& state, uint16_t merchant, bool isAutomatic) {
    if (merchant == state.seat.localMerchant) {
        GameView().DropMoveOrder(battleIndex);
        if (isAutomatic && list.shownBattle == battleIndex) list.shownBattle = CSeaBattleList::kNoBattle;
        if (!isAutomatic) list.shownBattle = static_cast<uint8_t>(battleIndex);
    }
    bool wasAsking = false;
    for (uint8_t p = 0; p < participantCount; ++p) wasAsking |= questionCountdown[p] != 0;
    for (uint8_t p = 0; p < participantCount; ++p)
        if (participantMerchant[p] == merchant) {
            automatic[p] = isAutomatic ? 1 : 0;
            questionCountdown[p] = 0;
        }
    bool othersSteer = false;
    for (uint8_t p = 0; p < participantCount; ++p) othersSteer |= !automatic[p] && participantMerchant[p] != merchant;
    if (!othersSteer) {
        if (isAutomatic) {
            unattended = 1;
            ResumeSpeed(state, false);
        } else {
            unattended = 0;
            SlowForWatchedBattle(state, false);
        }
    }
    bool asking = false;
    for (uint8_t p = 0; p < participantCount; ++p) asking |= questionCountdown[p] != 0;
    if (wasAsking && !asking) Begin(state, true);
    if (isAutomatic) return;
    // The person's ships hold their course and wait for his orders.
    for (uint16_t slot = 0; slot < actors.size(); ++slot) {
        CShipActor* actor = Actor(slot);
        if (!actor || actor->participant >= participantCount || participantMerchant[actor->participant] != merchant)
            continue;
        actor->motion.orderedHeading = static_cast<int16_t>(actor->motion.Direction());
        actor->target = CShipActor::kNoTarget;
    }
}

} // namespace velmora
