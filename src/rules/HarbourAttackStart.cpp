// The start of an attack on a town or a pirate settlement: the guns of the
// place, its defenders, who steers, the ships of both sides, the wind and
// the question put to a person. Everything that decides the fight is drawn
// from the attack's own generator, seeded from the place, the ships and the
// tick, so that every machine starts the same attack; only the question and
// the shown harbour belong to this machine.

#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/HarbourAttackActor.h"
#include "common/Cp1252.h"
#include "common/IntegerRoot.h"
#include "rules/BattleCommands.h"
#include "rules/Encounters.h"
#include "rules/HarbourAttackRules.h"
#include "rules/SeaBattleRules.h"
#include "ships/Captain.h"
#include "ships/PirateNest.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/HarbourCut.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

namespace {

// What the interruption tells the person: he attacks, or his town is
// attacked.
constexpr int kNewsAttacking = 14;
constexpr int kNewsAttacked = 11;
constexpr int kInterruptAtSea = 0;
constexpr std::string_view kSteerButton = "Dirigir manualmente";
// The witness of an attack on a town: offence level 13, a chance of 200
// per mille.
constexpr uint16_t kTownWitness = (13 << 10) | 200;
// The centre of a town's symbol on the chart.
constexpr int32_t kSymbolCentre = 11;
// Leaving kind of an attack that ended before it began.
constexpr uint8_t kLeftAtStart = 3;
// The under-attack mark of a town, which the town's status icon shows.
constexpr uint32_t kTownUnderAttack = TownSituation::kPirateAttack;

// Both tables are indexed by shipClass & 3 and name the same four classes in the same order, one
// for the attacker's question and one for the defender's.
constexpr std::string_view kOwnClass[4] = {"tu goleta"_cp, "tu carabela"_cp, "tu nao"_cp, "tu galeón"_cp};
constexpr std::string_view kOtherClass[4] = {"la goleta"_cp, "la carabela"_cp, "la nao"_cp, "el galeón"_cp};

// The name may fill its whole array without a closing zero, so its length is bounded by the array.
std::string NamedShip(const CShip& s) { return std::string(s.name, strnlen(s.name, sizeof s.name)); }

// Copies a convoy's chain into a list of ship indexes, in chain order. A start beyond the last
// ship, such as a missing one, gives an empty list, so callers need no test of their own.
std::vector<uint16_t> Chain(const CShipManager& sm, uint32_t first) {
    std::vector<uint16_t> out;
    if (first >= sm.ShipCount()) return out;
    sm.Ships().ForEachInChain(static_cast<uint16_t>(first), &CShip::next,
                              [&](uint16_t i, const CShip&) { out.push_back(i); });
    return out;
}

// The first four gun buildings of a list that pass the test, as guns at
// their cells (the harbour cut's offsets added).
template <class Take>
void TakeGuns(CHarbourAttack& attack, const std::vector<CTownBuilding>& items, uint16_t head, Take take) {
    int gun = 0;
    size_t steps = 0;
    // The walk ends at the fourth gun, at a link outside the list, or after about as many steps as
    // the list has entries, so links that form a loop cannot hold it.
    for (uint16_t i = head; i < items.size() && steps++ <= items.size() && gun < CHarbourAttack::kGuns;) {
        const CTownBuilding& b = items[i];
        const bool isGun = b.kind == CHarbourAttack::kBombardKind || b.kind == CHarbourAttack::kCannonKind;
        // The take callback gives the gun's value, and other buildings count as 0 without being
        // asked. A value of 0 uses up no slot, so the guns taken fill the slots from 0 without
        // gaps.
        if (const int32_t value = isGun ? take(i, b) : 0; value > 0) {
            HarbourGun& g = attack.guns[static_cast<size_t>(gun++)];
            g.level = CHarbourAttack::kGunStanding;
            // A building's first byte is its column in the view.
            g.column = b.row;
            g.row = b.col;
            // The map offsets are read here, so the caller must have stored them in the attack
            // before it takes the guns.
            g.x = static_cast<int16_t>(CHarbourAttack::CellX(g.column + attack.mapOffsetX, g.row + attack.mapOffsetY));
            g.y = static_cast<int16_t>(CHarbourAttack::CellY(g.row + attack.mapOffsetY));
            g.value = value;
            g.reload = 0;
            g.lastSmokeTime = 0;
            // The box carries the gun's slot number; gun was already raised when the slot was
            // picked, hence the minus one. It reaches kGunBoxReach from the gun in all four
            // directions.
            g.box = attack.AddBox(kBoxGun, static_cast<uint16_t>(gun - 1), g.x - CHarbourAttack::kGunBoxReach,
                                  g.y - CHarbourAttack::kGunBoxReach, g.x + CHarbourAttack::kGunBoxReach,
                                  g.y + CHarbourAttack::kGunBoxReach);
        }
        i = b.next;
    }
}

// The actors of one side from its ships, strongest first; links and slots
// from `first` on.
void MakeSide(CGameState& state, CHarbourAttack& attack, const std::vector<uint16_t>& ships, uint16_t first,
              uint8_t participant) {
    CShipManager& sm = state.ships;
    std::vector<std::unique_ptr<CShipActor>> made;
    uint16_t slot = first;
    for (uint16_t ship : ships) {
        // The boxes start empty because the ships have no position yet; PutActor gives them their
        // place later. Both box arrays must already be sized for this slot.
        attack.hullBoxes[slot] = attack.AddBox(kBoxHull, slot, 0, 0, 0, 0);
        attack.vicinityBoxes[slot] = attack.AddBox(kBoxVicinity, slot, 0, 0, 0, 0);
        made.push_back(std::make_unique<CHarbourAttackActor>(sm, ship, &attack, slot, participant));
        ++slot;
    }
    // The actors are built as a group first, so that the whole side can be ordered by strength
    // before it is linked.
    LinkSideStrongestFirst(sm, attack, made, first);
}

// The attack ends before it began: nobody to fight, or nothing to fight
// with.
void EndAtStart(CGameState& state, CHarbourAttack& attack, uint8_t winner) {
    attack.finished = 1;
    // If a person was to watch, the game was slowed just before, so its speed is given back.
    // Marking the attack unattended also makes FinishHarbourAttack set a closing count of 1 and
    // not 250.
    if (!attack.unattended) {
        ResumeSpeed(state, false);
        attack.unattended = 1;
    }
    // Must be set before the call below, which chooses its letters, headlines and messages by this
    // kind.
    attack.lastLeavingKind = kLeftAtStart;
    FinishHarbourAttack(state, attack, winner);
}

} // namespace

// Checks the slot and its kind, which the cast below relies on, and then runs the start. True
// means that the slot held an attack, even if that attack ended at once; battle must not be used
// after EndBattle has freed it.
bool StartHarbourAttack(CGameState& state, CSeaBattleList& list, uint8_t slot, uint16_t ship, uint8_t target) {
    CSeaBattle* battle = list.Battle(slot);
    if (!battle || !battle->IsHarbourAttack()) return false;
    StartHarbourAttack(state, static_cast<CHarbourAttack&>(*battle), ship, target);
    // An attack that ended at once is freed here, after its start and never
    // under it, with its results.
    if (battle->finished) EndBattle(state, list, slot);
    return true;
}

// Returns the lowest slot with an attack on this target, passing over empty slots and battles of
// other kinds.
uint8_t FindAnyHarbourAttack(const CSeaBattleList& list, uint8_t target) {
    for (uint8_t i = 0; i < list.UsedCount(); ++i) {
        const CSeaBattle* b = list.Battle(i);
        if (b && b->IsHarbourAttack() && static_cast<const CHarbourAttack*>(b)->target == target) return i;
    }
    return CSeaBattleList::kNoBattle;
}

// Sets up the place first, with guns and defender, then the participants, the seed, the ships of
// both sides, the wind and the question. The order matters: the defender's owner goes into the
// seed, the seed must stand before the first draw, and the sides must be known before the actors
// are made.
void StartHarbourAttack(CGameState& state, CHarbourAttack& attack, uint16_t ship, uint8_t target) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    attack.target = target;
    attack.rebuildPending = 0;
    attack.followUp = 1;
    // TakeGuns writes just the slots it fills, and the test for a defenceless place reads slot 0,
    // so guns left from before must go.
    for (HarbourGun& g : attack.guns) g = HarbourGun{};
    uint16_t defender = CSeaBattle::kNoShip;
    // An index below the town count is a town; other values are looked up as a settlement. If
    // neither is found, the place has no guns and no defender.
    CTown* town = target < world.GetTownCount() ? world.GetTown(target) : nullptr;
    const CPirateNest* nest = !town && attack.IsNest() ? sm.Nest(attack.NestIndex()) : nullptr;
    attack.convoy[1] = CSeaBattle::kNoShip;
    if (town) {
        const TownTableEntry& e = state.townTable.Get(town->tableId);
        // The upper 16 bits hold whole chart units. A symbol at 300 puts the centre at 311, stored
        // as 311 x 65536 = 20381696.
        attack.midpointX = (e.symbolX + kSymbolCentre) << 16;
        attack.midpointY = (e.symbolY + kSymbolCentre) << 16;
        attack.mapOffsetX = attack.mapOffsetY = 0;
        state.harbourCuts.Offsets(world, target, attack.mapOffsetX, attack.mapOffsetY);
        attack.pirateBits = 1;
        // The packed value is 13 x 1024 + 200 = 13512. A settlement gets 0, and EndHarbourAttack
        // rolls for witnesses at towns alone.
        attack.witness = kTownWitness;
        TakeGuns(attack, town->buildings, town->defenceHead, [](uint16_t, const CTownBuilding& b) {
            // A gun still being built has work left and is not taken.
            if (b.workLeft != 0) return 0;
            return b.kind == CHarbourAttack::kBombardKind ? CHarbourAttack::kBombardValue : CHarbourAttack::kCannonValue;
        });
        defender = town->hiredShip;
        // The town's hired ship is put into a guard convoy, whose whole chain then forms side 1.
        // If the ship does not exist the town has its guns alone.
        if (sm.GetShip(defender)) attack.convoy[1] = MakeTownGuardConvoy(state, target);
        else defender = CSeaBattle::kNoShip;
    } else if (nest) {
        const TownTableEntry& e = state.townTable.Get(nest->site);
        attack.midpointX = (e.symbolX + kSymbolCentre) << 16;
        attack.midpointY = (e.symbolY + kSymbolCentre) << 16;
        attack.pirateBits = 2;
        attack.witness = 0;
        attack.mapOffsetX = attack.mapOffsetY = 0;
        TakeGuns(attack, nest->items, 0, [nest](uint16_t i, const CTownBuilding&) {
            // The loot value is unsigned, the gun's value signed. Without the limit a very large
            // value would turn negative, and TakeGuns would drop the gun.
            return static_cast<int32_t>(std::min<uint32_t>(nest->GetLootValue(i), INT32_MAX));
        });
        attack.convoy[1] = nest->convoy;
        if (const CConvoy* c = sm.GetConvoy(nest->convoy)) defender = c->firstShip;
        uint8_t first = CSeaBattle::kNoName, family = CSeaBattle::kNoName;
        // The names are stored only when the settlement's captain can be named. They serve the
        // question at the start and the letters at the end.
        if (nest->GetCaptainName(sm, first, family, state.names.FamilyCount())) {
            attack.pirateFirstName = first;
            attack.pirateFamilyName = family;
        }
    }
    // From here on the defender is an existing ship or kNoShip; the owner lookup below follows the
    // pointer on the strength of this.
    if (!sm.GetShip(defender)) defender = CSeaBattle::kNoShip;
    BuildPassabilityGrid(state, attack);

    const CShip* s = sm.GetShip(ship);
    attack.participantCount = 2;
    attack.participantSide[0] = 0;
    attack.participantSide[1] = 1;
    attack.participantMerchant[0] = s ? s->owner : CSeaBattle::kPirate;
    attack.participantMerchant[1] = defender != CSeaBattle::kNoShip ? sm.GetShip(defender)->owner : CSeaBattle::kPirate;
    attack.fleeFactor[0] = attack.fleeFactor[1] = 1;
    // Built from values of the game state alone, so that machines in step get the same draws.
    // Target 5, merchants 2 and 4, ship 40 and tick 1000 give 1051.
    attack.randomState = target + attack.participantMerchant[0] + ship + attack.participantMerchant[1] + world.tick;

    for (uint8_t p = 0; p < 2; ++p) attack.automatic[p] = IsParticipantHuman(state, attack, p) ? 0 : 1;
    const bool severalPlayers = state.seat.severalPlayers != 0;
    // Two persons at one computer cannot both steer: the computer fights.
    if (severalPlayers && IsParticipantHuman(state, attack, 0) && IsParticipantHuman(state, attack, 1) &&
        attack.participantMerchant[0] != attack.participantMerchant[1])
        attack.automatic[0] = attack.automatic[1] = 1;
    attack.unattended = attack.automatic[0] && attack.automatic[1] ? 1 : 0;
    if (!attack.unattended) {
        if (IsParticipantHuman(state, attack, 0))
            GameView().InterruptForEvent(attack.participantMerchant[0], kInterruptAtSea, attack.ChartX(), attack.ChartY(),
                                         kNewsAttacking, ship);
        // When both sides belong to the same merchant he is interrupted once, as the attacker.
        if (IsParticipantHuman(state, attack, 1) && attack.participantMerchant[1] != attack.participantMerchant[0])
            GameView().InterruptForEvent(attack.participantMerchant[1], kInterruptAtSea, attack.ChartX(), attack.ChartY(),
                                         kNewsAttacked, defender);
        SlowForWatchedBattle(state, false);
    }

    // Side 0: the attacker's own ships of his convoy, armed or not.
    std::vector<uint16_t> sides[2];
    attack.convoy[0] = s ? s->convoy : CSeaBattle::kNoShip;
    if (const CConvoy* c = sm.GetConvoy(attack.convoy[0])) {
        attack.firstShipOfSide[0] = c->firstShip;
        // Ships of other owners in the same convoy stay out of the fight. The first ship of the
        // chain is kept above whoever owns it, since the report at the end looks for readers along
        // the whole chain.
        for (uint16_t i : Chain(sm, c->firstShip))
            if (sm.GetShip(i)->owner == attack.participantMerchant[0]) sides[0].push_back(i);
    } else {
        attack.firstShipOfSide[0] = ship;
        if (s) sides[0].push_back(ship);
    }
    // Without a ship the attackers lose at once. This and the next early end come before the actor
    // arrays are touched.
    if (sides[0].empty()) {
        EndAtStart(state, attack, 1);
        return;
    }
    // Side 1: every ship of the defenders' chain, whoever owns it.
    if (const CConvoy* c = sm.GetConvoy(attack.convoy[1])) {
        attack.firstShipOfSide[1] = c->firstShip;
        sides[1] = Chain(sm, c->firstShip);
    } else {
        attack.firstShipOfSide[1] = defender;
        if (defender != CSeaBattle::kNoShip) sides[1].push_back(defender);
    }
    // The guns fill their slots from 0, so an empty slot 0 proves that there is none. Guns alone
    // are enough for a fight, even without a defending ship.
    if (sides[1].empty() && attack.guns[0].level == 0) {
        EndAtStart(state, attack, 0);
        return;
    }

    attack.sideCount[0] = static_cast<uint16_t>(sides[0].size());
    attack.sideCount[1] = static_cast<uint16_t>(sides[1].size());
    // Side 0 takes the first slots and side 1 those after it: with 3 attackers and 2 defenders the
    // slots are 0 to 2 and 3 to 4, and side 1 starts at 3.
    attack.actorCount = attack.actorCapacity = static_cast<uint16_t>(attack.sideCount[0] + attack.sideCount[1]);
    attack.actors.clear();
    attack.actors.resize(attack.actorCount);
    attack.previousLinks.assign(attack.actorCount, CShipScene::kNone);
    attack.nextLinks.assign(attack.actorCount, CShipScene::kNone);
    attack.hullBoxes.assign(attack.actorCount, CShipScene::kNone);
    attack.vicinityBoxes.assign(attack.actorCount, CShipScene::kNone);
    if (town) town->situation |= kTownUnderAttack;
    MakeSide(state, attack, sides[0], 0, 0);
    MakeSide(state, attack, sides[1], attack.sideCount[0], 1);
    attack.listHead = 0;
    // A place defended by guns alone has no list for side 1. Side 0 cannot be empty here, so its
    // head is simply slot 0.
    attack.side1Head = attack.sideCount[1] > 0 ? attack.sideCount[0] : CShipScene::kNone;
    attack.freeHead = CShipScene::kNone;

    DrawBattleWind(sm, attack);
    attack.finished = 0;
    attack.surrenderDelay = 0;
    // A person gets a limited number of steps to answer the question; a side the computer steers
    // has nothing to wait for.
    for (uint8_t p = 0; p < attack.participantCount; ++p)
        attack.questionCountdown[p] = attack.automatic[p] ? 0 : CSeaBattle::kQuestionSteps;
    if (attack.automatic[0] && attack.automatic[1]) {
        // Nobody is asked, so the attack begins at once. The ships still take their rows, but no
        // view opens because both sides are automatic.
        BeginHarbourAttack(state, attack, true);
        return;
    }
    uint8_t local = CSeaBattle::kPirate;
    for (uint8_t p = 0; p < attack.participantCount && local == CSeaBattle::kPirate; ++p)
        if (IsLocalParticipant(state, attack, p)) local = p;
    // The person to be asked sits at another machine, so there is nothing to show on this one.
    if (local == CSeaBattle::kPirate) return;
    // While another battle holds the view or the parchment, the computer
    // fights for the local person.
    if (attack.list.shownBattle != CSeaBattleList::kNoBattle || attack.list.parchmentBusy) {
        // The choice goes out as a command and is not written into the attack here; the 1 leaves
        // the ships to the computer, where TakeHarbourCommand sends 0. The countdown below is
        // marked so that the local person is not asked as well.
        state.outbox.push_back(
            ToCommand(cmd::BattleDecision{attack.battleIndex, static_cast<uint16_t>(state.seat.localMerchant), 1}));
        for (uint8_t p = 0; p < attack.participantCount; ++p)
            if (IsLocalParticipant(state, attack, p)) attack.questionCountdown[p] = CSeaBattle::kNeverAsked;
        return;
    }
    // Building the text also settles the pirate's names in the attack, so the call does more than
    // return a string.
    attack.messageText = HarbourAttackQuestion(state, attack, local, ship);
    GameView().ShowBattleQuestion(attack.messageText, kSteerButton);
    attack.messagePending = 0;
    attack.messageShown = 1;
    // Taken until the question is gone, so that another battle does not write over it.
    attack.list.parchmentBusy = 1;
}

// Words the question for the attacker or the defender. For a town it also sets the pirate's names:
// kNoName for an attacker's question, the captain of the lead ship, if known, for a defender's.
// For an attacked settlement the names stored at the start are read and kept.
std::string HarbourAttackQuestion(CGameState& state, CHarbourAttack& attack, uint8_t p, uint16_t ship) {
    const CShipManager& sm = state.ships;
    const CShip* s = sm.GetShip(ship);
    const std::string shipName = s ? NamedShip(*s) : std::string();
    const uint8_t shipClass = s ? s->shipClass & 3 : 0;
    // A convoy of a single ship is spoken of by its class. The chain is counted whole, including
    // ships of other owners.
    const bool convoy = sm.GetConvoy(attack.convoy[0]) && Chain(sm, attack.firstShipOfSide[0]).size() > 1;
    const CTown* town = attack.IsNest() ? nullptr : state.world.GetTown(attack.target);
    const std::string townName = town ? std::string(state.names.GetTownName(attack.target)) : std::string();
    const std::string heading = "\\c\\f3_Ataque sobre la ciudad\n\n\\l\\f1_";
    if (attack.SideOf(p) == 0) {
        const std::string own = convoy ? std::string("tu convoy") : std::string(kOwnClass[shipClass]);
        if (!attack.IsNest()) {
            attack.pirateFirstName = attack.pirateFamilyName = CSeaBattle::kNoName;
            return heading + own + " \"" + shipName + "\" " + std::string("está atacando la ciudad de "_cp) + townName + ".\n";
        }
        return "\\c\\f3_Poblado pirata\n\n\\l\\f1_" + own + " \"" + shipName + "\" ataca el poblado del pirata " +
               std::string(state.names.GetFirstName(attack.pirateFirstName)) + " " +
               std::string(state.names.GetFamilyName(attack.pirateFamilyName)) + ".\n";
    }
    // He defends his town: the captain of the attackers' lead ship is named
    // when he is known.
    std::string pirate = "de un pirata desconocido";
    attack.pirateFirstName = attack.pirateFamilyName = CSeaBattle::kNoName;
    const CConvoy* c = sm.GetConvoy(attack.convoy[0]);
    // A convoy is represented by its lead ship, which need not be the ship that began the attack;
    // a ship without a convoy stands for itself.
    const CShip* lead = c ? sm.GetShip(c->lead) : s;
    // The person is looked up only after both tests, because the result is used without a test for
    // null. If one fails, the names stay kNoName and the text speaks of an unknown pirate.
    if (lead && lead->HasCaptain(sm) && !sm.IsPersonFree(lead->captain)) {
        const CCaptain* captain = sm.GetPerson(lead->captain);
        attack.pirateFirstName = captain->firstName;
        attack.pirateFamilyName = captain->familyName;
        pirate = "del pirata " + std::string(state.names.GetFirstName(captain->firstName)) + " " +
                 std::string(state.names.GetFamilyName(captain->familyName));
    }
    const std::string other = convoy ? std::string("el convoy") : std::string(kOtherClass[shipClass]);
    return heading + "La ciudad de " + townName + std::string(" está siendo atacada por "_cp) + other + " \"" + shipName + "\" " +
           pirate + ".\n";
}

void BeginHarbourAttack(CGameState& state, CHarbourAttack& attack, bool show) {
    // An attack already finished by now goes to the defenders.
    if (attack.finished) {
        FinishHarbourAttack(state, attack, 1);
        return;
    }
    attack.surrenderDelay = 0;
    if (!show) return;
    // Done before looking at who is local: the placing draws from the attack's generator, and the
    // number of draws must not depend on who watches.
    PlaceHarbourShips(state, attack);
    for (uint8_t p = 0; p < attack.participantCount; ++p) {
        if (!IsLocalParticipant(state, attack, p)) continue;
        if (!attack.automatic[p]) {
            GameView().ShowBattleHarbour(attack.target);
            GameView().HideToolTip();
            GameView().CreateBattleWaves(attack.battleIndex);
            attack.list.shownBattle = static_cast<uint8_t>(attack.battleIndex);
        }
        // The first local participant settles it; if his side is automatic no harbour opens.
        break;
    }
}

void TakeHarbourCommand(CGameState& state, CHarbourAttack& attack) {
    state.outbox.push_back(
        ToCommand(cmd::BattleDecision{attack.battleIndex, static_cast<uint16_t>(state.seat.localMerchant), 0}));
    // The view opens at once on this machine, without waiting for the command sent above to take
    // effect.
    attack.list.shownBattle = static_cast<uint8_t>(attack.battleIndex);
    GameView().ShowBattleHarbour(attack.target);
    GameView().HideToolTip();
}

namespace {

// A ship placed on land tries the next place of its formation, this many
// times at most; then it keeps the last.
constexpr int kMostPlacings = 256;
// A joiner's entry point moves along the edge this many times at most.
constexpr int kMostEntryMoves = 200;
constexpr int32_t kEntryStep = 50;
// Distance of the entry point from the border of the area.
constexpr int32_t kEntryEdge = 20;

// Puts the actor's integer halves at the point, its direction by the
// ship's chart heading, and its boxes around it.
void PutActor(const CShipManager& sm, CHarbourAttack& attack, CShipActor& actor, int32_t x, int32_t y,
              uint8_t direction) {
    // Replaces the whole units in the upper 16 bits and keeps the fraction below them. The casts
    // to unsigned let negative coordinates be shifted without trouble.
    actor.motion.x = static_cast<int32_t>((static_cast<uint32_t>(x) << 16) | (static_cast<uint32_t>(actor.motion.x) & 0xFFFF));
    actor.motion.y = static_cast<int32_t>((static_cast<uint32_t>(y) << 16) | (static_cast<uint32_t>(actor.motion.y) & 0xFFFF));
    // The direction fills the upper byte, with 256 directions to the turn: 64 becomes 0x4000, a
    // quarter turn.
    actor.motion.heading = static_cast<uint16_t>(direction << 8);
    // Limited before it is narrowed, so that a larger index cannot wrap round to some other ship.
    const CShip* s = sm.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    attack.PlaceActorBoxes(actor.slot, x, y, s ? s->shipClass : 0);
}

} // namespace

// Sets each side up in rows around the meeting point, side 0 on the seaward side and side 1
// opposite. Places are handed out in slot order, and a place that falls on land is given up for
// the next one.
void PlaceHarbourShips(CGameState& state, CHarbourAttack& attack) {
    const CShipManager& sm = state.ships;
    const int32_t ox = attack.mapOffsetX, oy = attack.mapOffsetY;
    const CHarbourAttack::AreaPoint meeting = CHarbourAttack::MeetingPoint(ox, oy);
    const CHarbourAttack::AreaPoint seaward = CHarbourAttack::Seaward(ox, oy);
    const int64_t mx = meeting.x, my = meeting.y, ux = seaward.x, uy = seaward.y;

    for (uint8_t side = 0; side < 2; ++side) {
        const int64_t count = attack.sideCount[side];
        if (count == 0) continue;
        // Ships per row, the square root of the count rounded up: 1 ship gives 1, 4 give 2, 5 give
        // 3. A side without ships has been passed over, so count - 1 is not negative.
        const int64_t k = IntegerSqrt(count - 1) + 1;
        // Side 0 comes from the sea, side 1 lies toward the town; offsets
        // in 1/256 units.
        const int64_t out = side == 0 ? 1 : -1;
        int64_t rowX = out * ux * CHarbourAttack::kFirstRowOut, rowY = out * uy * CHarbourAttack::kFirstRowOut;
        int64_t inRow = 0;
        auto nextPlace = [&](int64_t& px, int64_t& py) {
            // Centres the row on the axis with 200 between places: three to a row stand at -200, 0
            // and 200. The offset runs along (uy, -ux), at right angles to the way out to sea.
            const int64_t along = -(k - 1) * 100 + inRow * 200;
            px = mx + (rowX + along * uy) / 256;
            py = my + (rowY - along * ux) / 256;
            if (++inRow == k) {
                inRow = 0;
                // A full row is followed by one 200 further from the meeting point, on the same
                // side.
                rowX += out * ux * 200;
                rowY += out * uy * 200;
            }
        };
        for (uint16_t slot = 0; slot < attack.actors.size(); ++slot) {
            CShipActor* actor = attack.Actor(slot);
            if (!actor || attack.SideOf(actor->participant) != side) continue;
            const CShip* s = sm.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor->motion.ship, 0xFFFF)));
            // Chart heading 5 becomes direction 0 and each step is 16. The cast wraps within a
            // byte, so heading 0 gives -80, which is 176.
            const uint8_t direction = static_cast<uint8_t>(((s ? s->heading : 0) - 5) * 16);
            for (int tries = 0; tries < kMostPlacings; ++tries) {
                int64_t px = 0, py = 0;
                // Moves on with every try, so a later ship does not test a place again that was
                // found to be land.
                nextPlace(px, py);
                // Shifts of -64 to 63, small against the spacing of 200, break up the straight
                // rows. Both values are drawn on every try, so the number of draws depends on the
                // land and not on the viewer.
                const int64_t r = attack.NextRandom() & 127, r2 = attack.NextRandom() & 127;
                const int32_t x = static_cast<int32_t>(px + (r - 64) * uy / 256);
                const int32_t y = static_cast<int32_t>(py - (r2 - 64) * ux / 256);
                PutActor(sm, attack, *actor, x, y, direction);
                // The land test wants a view point, whose y is the area's scaled by 22 / 34: 340
                // becomes 220.
                if (!IsHarbourLand(state, attack, x, y * kBattleViewYNum / kBattleViewYDen)) break;
            }
        }
    }
}

void PlaceJoiningShip(CHarbourAttack& attack, uint16_t slot, const CShipManager& sm) {
    CShipActor* actor = attack.Actor(slot);
    if (!actor) return;
    const int64_t ox = attack.mapOffsetX, oy = attack.mapOffsetY;
    int32_t x = CHarbourAttack::kCentreX, y = CHarbourAttack::kCentreY;
    uint8_t heading = 0;
    // The map offsets pick the edge. When twice the x offset outweighs the y offset the ship
    // enters at the left or right and is moved along y, otherwise at the top or bottom and is
    // moved along x.
    const bool alongY = std::llabs(2 * ox) > std::llabs(oy);
    if (alongY) {
        // A negative offset means the far edge, otherwise the near one. The heading points inward:
        // 192 from the right, 64 from the left, and below 0 from the bottom, 128 from the top.
        x = 2 * ox < 0 ? CHarbourAttack::kAreaWidth - kEntryEdge : kEntryEdge;
        heading = 2 * ox < 0 ? 192 : 64;
    } else {
        y = oy < 0 ? CHarbourAttack::kAreaHeight - kEntryEdge : kEntryEdge;
        heading = oy < 0 ? 0 : 128;
    }
    // p, p + 50, p - 50, p + 100, ... along the edge, until clear of the
    // earlier ships.
    auto taken = [&] {
        // Looks at lower slots only, so joiners must be placed in slot order. Slots whose actor is
        // gone block nothing.
        for (uint16_t i = 0; i < slot && i < attack.vicinityBoxes.size(); ++i) {
            if (!attack.Actor(i)) continue;
            const auto b = attack.Bounds(attack.vicinityBoxes[i]);
            if (x >= b.left && x <= b.right && y >= b.top && y <= b.bottom) return true;
        }
        return false;
    };
    int32_t step = kEntryStep;
    for (int moves = 0; moves < kMostEntryMoves && taken(); ++moves) {
        (alongY ? y : x) += step;
        // The step changes sign and grows by 50: 50, -100, 150, -200 lead to p + 50, p - 50, p +
        // 100, p - 100. When the moves run out the ship takes the last point reached.
        step = step > 0 ? -kEntryStep - step : kEntryStep - step;
    }
    PutActor(sm, attack, *actor, x, y, heading);
}

void AddHarbourAttackShips(CGameState& state, CHarbourAttack& attack, uint16_t ship) {
    CShipManager& sm = state.ships;
    const CShip* s = sm.GetShip(ship);
    if (!s || attack.participantCount < 2) return;
    // A ship of participant 0 joins the attackers, one of another owner the defenders.
    const uint8_t side = s->owner == attack.participantMerchant[0] ? 0 : 1;
    const uint8_t participant = side;
    std::vector<uint16_t> joining;
    if (const CConvoy* c = sm.GetConvoy(s->convoy)) {
        // Remembered so that EndHarbourAttack applies the battle's result to this convoy too.
        attack.joinedConvoys.push_back(s->convoy);
        for (uint16_t i : Chain(sm, c->firstShip))
            if (sm.GetShip(i)->owner == attack.participantMerchant[participant]) joining.push_back(i);
    } else {
        joining.push_back(ship);
    }
    const uint16_t n = static_cast<uint16_t>(joining.size());
    // The group joins whole or not at all, so the limit on actors cannot split a convoy.
    if (n == 0 || attack.actors.size() + n > CShipScene::kMaxActorCapacity) return;
    // The newcomers take slots after the present ones, so the slot numbers held in links and boxes
    // stay valid.
    const uint16_t first = static_cast<uint16_t>(attack.actors.size());
    const size_t total = first + n;
    attack.actors.resize(total);
    attack.previousLinks.resize(total, CShipScene::kNone);
    attack.nextLinks.resize(total, CShipScene::kNone);
    attack.hullBoxes.resize(total, CShipScene::kNone);
    attack.vicinityBoxes.resize(total, CShipScene::kNone);
    // The walks along the lists stop after actorCount steps, so it must grow with the arrays.
    attack.actorCount = attack.actorCapacity = static_cast<uint16_t>(total);
    for (uint16_t k = 0; k < n; ++k) {
        const uint16_t slot = static_cast<uint16_t>(first + k);
        attack.hullBoxes[slot] = attack.AddBox(kBoxHull, slot, 0, 0, 0, 0);
        attack.vicinityBoxes[slot] = attack.AddBox(kBoxVicinity, slot, 0, 0, 0, 0);
        // The actor must stand in its slot before PlaceJoiningShip is called, which does nothing
        // for an empty one.
        attack.actors[slot] = std::make_unique<CHarbourAttackActor>(sm, joining[k], &attack, slot, participant);
        attack.previousLinks[slot] = k == 0 ? CShipScene::kNone : static_cast<uint16_t>(slot - 1);
        // The last newcomer's link points past the end for the moment and is set right after the
        // loop.
        attack.nextLinks[slot] = static_cast<uint16_t>(slot + 1);
        PlaceJoiningShip(attack, slot, sm);
    }
    // The newcomers go in front of their side's list.
    uint16_t& head = side == 0 ? attack.listHead : attack.side1Head;
    const uint16_t last = static_cast<uint16_t>(first + n - 1);
    // Joins the end of the new group to the old list: slots 5 to 7 run 5, 6, 7, old head. If the
    // side had no ships the old head is kNone and simply ends the list.
    attack.nextLinks[last] = head;
    if (head != CShipScene::kNone) attack.previousLinks[head] = last;
    head = first;
    attack.sideCount[side] = static_cast<uint16_t>(attack.sideCount[side] + n);
}

} // namespace velmora
