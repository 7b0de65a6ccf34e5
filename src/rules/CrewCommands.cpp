// The crew and captain commands: sailors hired from and dismissed into a
// town's tavern or moved between ships, captains hired from the tavern,
// dismissed, exchanged, trained and leaving, hand weapons moved between
// ships. The tavern and crew-exchange windows send the player's commands;
// training and leave-taking come from the simulation and are host commands.
//
// A ship's crew morale is its `supplies` word: the high byte is the level
// the screens show and the ship needs to sail, so a new crew starts at a
// whole level and every dismissal costs the rest of the crew some of it.
//
// Counts within reason are clamped, never refused; a command whose sender
// does not play the owner of every ship it touches, or whose index or count
// is out of range, is refused by its check and changes nothing, alike on
// every machine.

#include "common/Goods.h"
#include "rules/ConvoyMoves.h"
#include "rules/CrewCommands.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

namespace {

// Morale levels of a crew that signs on a ship that had none.
constexpr int kNewCrewMorale = 3;
constexpr int kNewCrewMoraleWithCaptain = 4;
// Morale a crew loses, spread over its men, when sailors or the captain go.
constexpr int32_t kDismissalMorale = 2560;
// Space one hand weapon takes in the hold.
constexpr int32_t kHandWeaponSpace = 10;

// Skill limits of a captain by the two bits his person index gives a skill.
constexpr uint8_t kSkillLimits[4] = {250, 200, 250, 150};

bool InHarbour(const CShip& ship) { return ship.state < kFirstShipStateOffQuay; }

// A ship in use whose owner the slot plays.
const CShip* OwnShip(const CGameState& state, int32_t slot, int32_t index) {
    if (index < 0 || index > 0xFFFF) return nullptr;
    const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(index));
    if (!ship || ship->state == kShipFree || !SenderActsFor(state, slot, ship->owner)) return nullptr;
    return ship;
}

// The ship an argument names, for a command whose check passed.
CShip& ShipOf(CGameState& state, int32_t index) { return *state.ships.GetShip(static_cast<uint16_t>(index)); }

// Lowers the crew's morale, never below 0.
void LowerMorale(CShip& ship, int32_t by) {
    if (ship.supplies > 0) ship.supplies = static_cast<int16_t>(std::max(ship.supplies - by, 0));
}

// A captain in use: a person record below the count, not on the free list.
const CCaptain* PersonInUse(const CGameState& state, uint16_t person) {
    const CCaptain* p = state.ships.GetPerson(person);
    return p && !state.ships.IsPersonFree(person) ? p : nullptr;
}

// The town a letter about a ship names: where it lies, or the owner's home
// town while it is at sea.
uint8_t LetterTown(const CGameState& state, const CShip& ship, const CMerchant& owner) {
    return InHarbour(ship) && ship.town < state.world.GetTownCount() ? ship.town : owner.homeTown;
}

bool CheckHireSailors(const CGameState& state, const cmd::HireSailors& c, int32_t slot) {
    const CShip* ship = OwnShip(state, slot, c.ship);
    // Sailors sign on only in the harbour the ship lies in.
    return ship && SaneAmount(c.count) && state.world.GetTown(ship->town) && InHarbour(*ship);
}

void HireSailors(CGameState& state, const cmd::HireSailors& c) {
    CShip* ship = &ShipOf(state, c.ship);
    CTown* town = state.world.GetTown(ship->town);
    int32_t n = std::min(c.count, static_cast<int32_t>(ship->GetHireableCrew()));
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (owner) {
        n = std::min<int32_t>(n, owner->GetHireableSailors(state.world, ship->town));
        if (n > 0) owner->TakeTavernSailors(state.world, ship->town, n);
    }
    if (n <= 0) return;
    if (ship->crew > 0) {
        ship->crew = static_cast<uint16_t>(ship->crew + n);
    } else {
        ship->crew = static_cast<uint16_t>(n);
        const int level = ship->HasCaptain(state.ships) ? kNewCrewMoraleWithCaptain : kNewCrewMorale;
        ship->supplies = static_cast<int16_t>((ship->supplies & 0xFF) | (level << 8));
        ship->changeFlags |= kShipChangedHands;
    }
    ship->SetChangedFlags(state.ships, kShipChangedCrew);
    if (CConvoy* convoy = state.ships.GetConvoy(ship->convoy)) convoy->changeFlags |= kShipChangedCrew;
    int32_t& idle = town->citizens[3];
    const int32_t leaving = std::max(std::min(n, idle), 0);
    idle -= leaving;
    town->population -= leaving;
    ship->RecountCargo();
}

bool CheckDismissSailors(const CGameState& state, const cmd::DismissSailors& c, int32_t slot) {
    const CShip* ship = OwnShip(state, slot, c.ship);
    return ship && ship->crew != 0 && InHarbour(*ship) && SaneAmount(c.count) && state.world.GetTown(ship->town);
}

void DismissSailors(CGameState& state, const cmd::DismissSailors& c) {
    CShip* ship = &ShipOf(state, c.ship);
    CTown* town = state.world.GetTown(ship->town);
    const int32_t crew = ship->crew;
    const int32_t n = std::min<int32_t>(c.count, crew);
    town->citizens[3] += n;
    town->population += n;
    ship->crew = static_cast<uint16_t>(crew - n);
    if (c.count > crew)
        ship->supplies = 0;
    else
        LowerMorale(*ship, n * kDismissalMorale / (crew + 1));
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedSupplies | kShipChangedCrew);
}

// A captain waiting in the tavern takes command of a ship lying in the town.
// The tavern offers captains only to ships without one, and only those kept
// for the owner or for anybody.
bool CheckHireCaptain(const CGameState& state, const cmd::HireCaptain& c, int32_t slot) {
    const CShip* ship = OwnShip(state, slot, c.ship);
    const CCaptain* captain = PersonInUse(state, c.person);
    const CTown* town = c.town >= 0 ? state.world.GetTown(static_cast<uint32_t>(c.town)) : nullptr;
    if (!ship || !captain || !town || !InHarbour(*ship) || ship->town != c.town || ship->HasCaptain(state.ships))
        return false;
    // He must still sit in that town's tavern: another player may have
    // hired him first.
    const bool inTavern = state.ships.Persons().InChain(town->tavernPersons, &CCaptain::next, c.person);
    return inTavern && (captain->reservedFor == 255 || captain->reservedFor == ship->owner);
}

void HireCaptain(CGameState& state, const cmd::HireCaptain& c) {
    CShip* ship = &ShipOf(state, c.ship);
    const uint16_t person = c.person;
    CCaptain* captain = state.ships.GetPerson(person);
    CTown* town = state.world.GetTown(static_cast<uint32_t>(c.town));
    if (town->RemoveTavernPerson(state.ships, person)) {
        captain->next = ship->captain;
        ship->captain = person;
        CMerchant* owner = state.world.GetMerchant(ship->owner);
        if (owner && owner->IsHuman()) {
            CLetter letter;
            letter.type = BRIEFSINN_KAPITAEN;
            letter.key = ship->town;
            letter.SetU16At(8, person);
            letter.SetU16At(10, static_cast<uint16_t>(c.ship));
            letter.SetU16At(12, 0xFFFF);
            state.letters.PostLetter(ship->owner, letter);
        }
        ship->SetChangedFlags(state.ships, kShipChangedCrew);
    }
}

// The captain goes back to the tavern of the town the ship lies in. The crew
// takes it ill, and so do the sailors of the town.
bool CheckDismissCaptain(const CGameState& state, const cmd::DismissCaptain& c, int32_t slot) {
    const CShip* ship = OwnShip(state, slot, c.ship);
    return ship && PersonInUse(state, ship->captain) && InHarbour(*ship) && state.world.GetTown(ship->town);
}

void DismissCaptain(CGameState& state, const cmd::DismissCaptain& c) {
    CShip* ship = &ShipOf(state, c.ship);
    CTown* town = state.world.GetTown(ship->town);
    if (CMerchant* owner = state.world.GetMerchant(ship->owner)) owner->sailorRate = 0;
    town->ReturnToTavern(state.ships, ship->captain);
    LowerMorale(*ship, kDismissalMorale / (ship->crew + 1));
    ship->SetChangedFlags(state.ships, kShipChangedSupplies | kShipChangedCrew);
    CConvoy* convoy = state.ships.GetConvoy(ship->convoy);
    if (convoy && convoy->IsUsed() && convoy->lead == static_cast<uint16_t>(c.ship))
        DissolveConvoy(state, ship->convoy);
}

// Two different ships, both played by the sender, lying at the quay of one
// town: men, captains and weapons cross only from ship to ship in a harbour,
// so a stale or forged command for a ship that sailed moves nothing.
bool TwoShips(const CGameState& state, int32_t slot, int32_t first, int32_t second) {
    const CShip* a = OwnShip(state, slot, first);
    const CShip* b = OwnShip(state, slot, second);
    return a && b && a != b && InHarbour(*a) && InHarbour(*b) && a->town == b->town && state.world.GetTown(a->town);
}

bool CheckSwapCaptains(const CGameState& state, const cmd::SwapCaptains& c, int32_t slot) {
    return TwoShips(state, slot, c.ship, c.other);
}

void SwapCaptains(CGameState& state, const cmd::SwapCaptains& c) {
    CShip* a = &ShipOf(state, c.ship);
    CShip* b = &ShipOf(state, c.other);
    std::swap(a->captain, b->captain);
    a->SetChangedFlags(state.ships, kShipChangedCrew);
    b->SetChangedFlags(state.ships, kShipChangedCrew);
}

// Men or weapons moved between two ships of the sender.
template <class C> bool CheckMoveBetweenShips(const CGameState& state, const C& c, int32_t slot) {
    return TwoShips(state, slot, c.from, c.to) && SaneAmount(c.count);
}

void MoveSailors(CGameState& state, const cmd::MoveSailors& c) {
    CShip* from = &ShipOf(state, c.from);
    CShip* to = &ShipOf(state, c.to);
    const int32_t n = std::min({c.count, static_cast<int32_t>(from->crew), static_cast<int32_t>(to->GetHireableCrew())});
    if (n <= 0) return;
    from->crew = static_cast<uint16_t>(from->crew - n);
    to->crew = static_cast<uint16_t>(to->crew + n);
    from->SetChangedFlags(state.ships, kShipChangedCrew);
    to->SetChangedFlags(state.ships, kShipChangedCrew);
    from->RecountCargo();
    to->RecountCargo();
}

void MoveWeapons(CGameState& state, const cmd::MoveWeapons& c) {
    CShip* from = &ShipOf(state, c.from);
    CShip* to = &ShipOf(state, c.to);
    int32_t n = std::min<int32_t>(c.count, from->armedSailors);
    const int32_t room = std::max(to->RecountCargo(), 0);
    if (room < n * kHandWeaponSpace) n = room / kHandWeaponSpace;
    if (n <= 0) return;
    from->armedSailors = static_cast<uint16_t>(from->armedSailors - n);
    to->armedSailors = static_cast<uint16_t>(to->armedSailors + n);
    from->SetChangedFlags(state.ships, kShipChangedWeapons | kShipChangedCargo);
    to->SetChangedFlags(state.ships, kShipChangedWeapons | kShipChangedCargo);
    from->RecountCargo();
    to->RecountCargo();
}

bool CheckTrainCaptain(const CGameState& state, const cmd::TrainCaptain& c, int32_t slot) {
    const CShip* ship = OwnShip(state, slot, c.ship);
    return ship && PersonInUse(state, ship->captain);
}

void TrainCaptain(CGameState& state, const cmd::TrainCaptain& c) {
    CShip* ship = &ShipOf(state, c.ship);
    CCaptain* captain = state.ships.GetPerson(ship->captain);
    const uint8_t gains[3] = {c.firstRise, c.otherRise, c.otherRise};
    for (int k = 0; k < 3; ++k) {
        const uint8_t limit = kSkillLimits[(ship->captain >> (2 * k)) & 3];
        const int sum = captain->skills[k] + gains[k];
        captain->skills[k] = static_cast<uint8_t>(std::min<int>(sum, limit));
    }
    const uint16_t oldWage = captain->wage;
    const uint16_t wage = captain->ComputeWage();
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (wage > oldWage && owner && owner->IsHuman()) {
        CLetter letter;
        letter.type = BRIEFSINN_KAPITAENAUFSTIEG;
        letter.key = LetterTown(state, *ship, *owner);
        letter.SetU8At(8, captain->firstName);
        letter.SetU8At(9, captain->familyName);
        letter.SetU16At(10, ship->nameIndex);
        letter.SetU16At(12, wage);
        state.letters.PostLetter(ship->owner, letter);
    }
}

bool CheckCaptainLeaves(const CGameState& state, const cmd::CaptainLeaves& c, int32_t slot) {
    return OwnShip(state, slot, c.ship) && c.person >= 0 && c.person <= 0xFFFF &&
           PersonInUse(state, static_cast<uint16_t>(c.person));
}

void CaptainLeaves(CGameState& state, const cmd::CaptainLeaves& c) {
    CShip* ship = &ShipOf(state, c.ship);
    const uint16_t person = static_cast<uint16_t>(c.person);
    CCaptain* captain = state.ships.GetPerson(person);
    CEvent* event = state.events.Schedule(state.world.tick + 1);
    if (!event) return;
    event->type = EREIGNIS_KAPITAEN_ABSCHIED;
    event->params.fill(0);
    event->SetU32At(8, static_cast<uint32_t>(c.ship));
    event->SetU32At(12, person);
    captain->busy = 1;
    CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (owner && owner->IsHuman()) {
        CLetter letter;
        letter.type = BRIEFSINN_KAPITAEN_ALTER;
        letter.key = LetterTown(state, *ship, *owner);
        letter.SetU8At(8, captain->firstName);
        letter.SetU8At(9, captain->familyName);
        letter.SetU16At(10, ship->nameIndex);
        letter.SetU16At(12, static_cast<uint16_t>(owner->firstNameIndex * 256 + owner->familyNameIndex));
        state.letters.PostLetter(ship->owner, letter);
    }
}

// Training and leave-taking are drawn inside the tick.
constexpr CommandEntry kCrewCommands[] = {
    Handles<cmd::HireSailors, CheckHireSailors, HireSailors>(),
    Handles<cmd::DismissSailors, CheckDismissSailors, DismissSailors>(),
    Handles<cmd::HireCaptain, CheckHireCaptain, HireCaptain>(),
    Handles<cmd::DismissCaptain, CheckDismissCaptain, DismissCaptain>(),
    Handles<cmd::SwapCaptains, CheckSwapCaptains, SwapCaptains>(),
    Handles<cmd::MoveSailors, CheckMoveBetweenShips<cmd::MoveSailors>, MoveSailors>(),
    Handles<cmd::MoveWeapons, CheckMoveBetweenShips<cmd::MoveWeapons>, MoveWeapons>(),
    Handles<cmd::TrainCaptain, CheckTrainCaptain, TrainCaptain>(CommandOrigin::Host),
    Handles<cmd::CaptainLeaves, CheckCaptainLeaves, CaptainLeaves>(CommandOrigin::Host),
};

} // namespace

void RegisterCrewCommands(CCommandTable& table) { table.Register(kCrewCommands); }

} // namespace velmora
