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
// Counts are clamped, never refused; a command whose sender does not play
// the owner of every ship it touches, or whose index or count is out of
// range, changes nothing, alike on every machine.

#include "common/Goods.h"
#include "rules/ConvoyMoves.h"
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
constexpr uint16_t kFirstStateAway = 4;
// Space one hand weapon takes in the hold.
constexpr int32_t kHandWeaponSpace = 10;

// Skill limits of a captain by the two bits his person index gives a skill.
constexpr uint8_t kSkillLimits[4] = {250, 200, 250, 150};

bool InHarbour(const CShip& ship) { return ship.state < kFirstStateAway; }

CShip* OwnShip(CGameState& state, const CGameCommand& cmd, int32_t index) {
    if (index < 0 || index > 0xFFFF) return nullptr;
    CShip* ship = state.ships.GetShip(static_cast<uint16_t>(index));
    if (!ship || ship->state == kShipFree || !SenderActsFor(state, cmd, ship->owner)) return nullptr;
    return ship;
}

// Lowers the crew's morale, never below 0.
void LowerMorale(CShip& ship, int32_t by) {
    if (ship.supplies > 0) ship.supplies = static_cast<int16_t>(std::max(ship.supplies - by, 0));
}

// A captain in use: a person record below the count, not on the free list.
CCaptain* PersonInUse(CGameState& state, uint16_t person) {
    CCaptain* p = state.ships.GetPerson(person);
    return p && !state.ships.IsPersonFree(person) ? p : nullptr;
}

// The town a letter about a ship names: where it lies, or the owner's home
// town while it is at sea.
uint8_t LetterTown(CGameState& state, const CShip& ship, const CMerchant& owner) {
    return InHarbour(ship) && ship.town < state.world.GetTownCount() ? ship.town : owner.homeTown;
}

void OnHireSailors(CGameState& state, CGameCommand& cmd) {
    CShip* ship = OwnShip(state, cmd, cmd.a1);
    if (!ship || cmd.a2 <= 0) return;
    // Sailors sign on only in the harbour the ship lies in.
    CTown* town = state.world.GetTown(ship->town);
    if (!town || !InHarbour(*ship)) return;
    int32_t n = std::min(cmd.a2, static_cast<int32_t>(ship->GetHireableCrew()));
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

void OnDismissSailors(CGameState& state, CGameCommand& cmd) {
    CShip* ship = OwnShip(state, cmd, cmd.a1);
    if (!ship || ship->crew == 0 || !InHarbour(*ship) || cmd.a2 <= 0) return;
    CTown* town = state.world.GetTown(ship->town);
    if (!town) return;
    const int32_t crew = ship->crew;
    const int32_t n = std::min<int32_t>(cmd.a2, crew);
    town->citizens[3] += n;
    town->population += n;
    ship->crew = static_cast<uint16_t>(crew - n);
    if (cmd.a2 > crew)
        ship->supplies = 0;
    else
        LowerMorale(*ship, n * kDismissalMorale / (crew + 1));
    ship->RecountCargo();
    ship->SetChangedFlags(state.ships, kShipChangedSupplies | kShipChangedCrew);
}

// A captain waiting in the tavern takes command of a ship lying in the town.
// The tavern offers captains only to ships without one, and only those kept
// for the owner or for anybody.
void OnHireCaptain(CGameState& state, CGameCommand& cmd) {
    CShip* ship = OwnShip(state, cmd, cmd.a2);
    const uint16_t person = CGameCommand::Lo(cmd.a1);
    CCaptain* captain = PersonInUse(state, person);
    CTown* town = cmd.a3 >= 0 ? state.world.GetTown(static_cast<uint32_t>(cmd.a3)) : nullptr;
    if (!ship || !captain || !town || !InHarbour(*ship) || ship->town != cmd.a3 || ship->HasCaptain(state.ships))
        return;
    if (captain->reservedFor != 255 && captain->reservedFor != ship->owner) return;
    if (town->RemoveTavernPerson(state.ships, person)) {
        captain->next = ship->captain;
        ship->captain = person;
        CMerchant* owner = state.world.GetMerchant(ship->owner);
        if (owner && owner->IsHuman()) {
            CLetter letter;
            letter.type = BRIEFSINN_KAPITAEN;
            letter.key = ship->town;
            letter.SetU16At(8, person);
            letter.SetU16At(10, static_cast<uint16_t>(cmd.a2));
            letter.SetU16At(12, 0xFFFF);
            state.letters.PostLetter(ship->owner, letter);
        }
    }
    ship->SetChangedFlags(state.ships, kShipChangedCrew);
}

// The captain goes back to the tavern of the town the ship lies in. The crew
// takes it ill, and so do the sailors of the town.
void OnDismissCaptain(CGameState& state, CGameCommand& cmd) {
    CShip* ship = OwnShip(state, cmd, cmd.a1);
    if (!ship || !PersonInUse(state, ship->captain) || !InHarbour(*ship)) return;
    CTown* town = state.world.GetTown(ship->town);
    if (!town) return;
    if (CMerchant* owner = state.world.GetMerchant(ship->owner)) owner->sailorRate = 0;
    town->ReturnToTavern(state.ships, ship->captain);
    LowerMorale(*ship, kDismissalMorale / (ship->crew + 1));
    ship->SetChangedFlags(state.ships, kShipChangedSupplies | kShipChangedCrew);
    CConvoy* convoy = state.ships.GetConvoy(ship->convoy);
    if (convoy && convoy->IsUsed() && convoy->lead == static_cast<uint16_t>(cmd.a1))
        DissolveConvoy(state, ship->convoy);
}

void OnSwapCaptains(CGameState& state, CGameCommand& cmd) {
    CShip* a = OwnShip(state, cmd, cmd.a1);
    CShip* b = OwnShip(state, cmd, cmd.a2);
    if (!a || !b || a == b) return;
    std::swap(a->captain, b->captain);
    a->SetChangedFlags(state.ships, kShipChangedCrew);
    b->SetChangedFlags(state.ships, kShipChangedCrew);
}

void OnMoveSailors(CGameState& state, CGameCommand& cmd) {
    CShip* from = OwnShip(state, cmd, cmd.a1);
    CShip* to = OwnShip(state, cmd, cmd.a2);
    if (!from || !to || from == to || cmd.a3 <= 0) return;
    const int32_t n = std::min({cmd.a3, static_cast<int32_t>(from->crew), static_cast<int32_t>(to->GetHireableCrew())});
    if (n <= 0) return;
    from->crew = static_cast<uint16_t>(from->crew - n);
    to->crew = static_cast<uint16_t>(to->crew + n);
    from->SetChangedFlags(state.ships, kShipChangedCrew);
    to->SetChangedFlags(state.ships, kShipChangedCrew);
    from->RecountCargo();
    to->RecountCargo();
}

void OnMoveWeapons(CGameState& state, CGameCommand& cmd) {
    CShip* from = OwnShip(state, cmd, cmd.a1);
    CShip* to = OwnShip(state, cmd, cmd.a2);
    if (!from || !to || from == to || cmd.a3 <= 0) return;
    int32_t n = std::min<int32_t>(cmd.a3, from->armedSailors);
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

void OnTrainCaptain(CGameState& state, CGameCommand& cmd) {
    CShip* ship = OwnShip(state, cmd, cmd.a1);
    if (!ship) return;
    CCaptain* captain = PersonInUse(state, ship->captain);
    if (!captain) return;
    const uint8_t gains[3] = {CGameCommand::Byte(cmd.a2, 0), CGameCommand::Byte(cmd.a3, 0),
                              CGameCommand::Byte(cmd.a3, 0)};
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

void OnCaptainLeaves(CGameState& state, CGameCommand& cmd) {
    CShip* ship = OwnShip(state, cmd, cmd.a1);
    if (!ship || cmd.a2 < 0 || cmd.a2 > 0xFFFF) return;
    const uint16_t person = static_cast<uint16_t>(cmd.a2);
    CCaptain* captain = PersonInUse(state, person);
    if (!captain) return;
    CEvent* event = state.events.Schedule(state.world.tick + 1);
    if (!event) return;
    event->type = EREIGNIS_KAPITAEN_ABSCHIED;
    event->params.fill(0);
    event->SetU16At(8, static_cast<uint16_t>(cmd.a1));
    event->SetU16At(10, person);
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

} // namespace

void RegisterCrewCommands(CCommandTable& table) {
    table.Register(kHireSailors, OnHireSailors);
    table.Register(kDismissSailors, OnDismissSailors);
    table.Register(kHireCaptain, OnHireCaptain);
    table.Register(kDismissCaptain, OnDismissCaptain);
    table.Register(kSwapCaptains, OnSwapCaptains);
    table.Register(kMoveSailors, OnMoveSailors);
    table.Register(kMoveWeapons, OnMoveWeapons);
    // Training and leave-taking are drawn inside the tick.
    table.Register(kTrainCaptain, OnTrainCaptain, CommandOrigin::Host);
    table.Register(kCaptainLeaves, OnCaptainLeaves, CommandOrigin::Host);
}

} // namespace velmora
