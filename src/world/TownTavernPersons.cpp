// The persons waiting in a town's tavern: captains and pirate captains looking
// for a ship, chained through their person records' links from the town's
// `tavernPersons` head. A person is in one list at a time: the tavern's, a
// ship's (its captain heads it) or the ship manager's free list.
#include "ships/ShipManager.h"
#include "world/Town.h"

namespace velmora {

bool CTown::RemoveTavernPerson(CShipManager& ships, uint16_t person) {
    // The pool's walk is bounded, so a damaged chain (a loop) cannot hold
    // the game.
    return ships.Persons().Unlink(tavernPersons, &CCaptain::next, person);
}

void CTown::ReturnToTavern(CShipManager& ships, uint16_t& head) {
    const uint16_t person = head;
    CCaptain* p = ships.GetPerson(person);
    // A free record belongs to the free list; threading it here would tie
    // the two lists together.
    if (!p || ships.IsPersonFree(person)) return;
    head = p->next;
    p->next = tavernPersons;
    tavernPersons = person;
}

void CTown::AddTavernCaptain(const CWorld& world, CShipManager& ships, bool pirate) {
    const uint16_t person = ships.AllocCaptain(world, pirate);
    CCaptain* p = ships.GetPerson(person);
    if (!p) return;
    p->next = tavernPersons;
    tavernPersons = person;
    // A captain asks a wage of whoever hires him.
    if (!pirate) p->ComputeWage();
}

namespace {

// The first guest of the kind reserved for the merchant, else the first of
// the kind free to anyone.
uint16_t FindGuest(const CShipManager& ships, uint16_t head, bool pirate, uint16_t merchant) {
    uint16_t anyone = 0xFFFF;
    const uint16_t reserved =
        ships.Persons().ForEachInChain(head, &CCaptain::next, [&](uint16_t i, const CCaptain& p) {
            if (p.IsPirate() != pirate) return Walk::Next;
            if (p.reservedFor == merchant) return Walk::Stop;
            if (p.reservedFor == 255 && anyone == 0xFFFF) anyone = i;
            return Walk::Next;
        });
    return reserved != 0xFFFF ? reserved : anyone;
}

} // namespace

uint16_t CTown::FindTavernCaptain(const CShipManager& ships, uint16_t merchant) const {
    return FindGuest(ships, tavernPersons, false, merchant);
}

uint16_t CTown::FindTavernPirate(const CShipManager& ships, uint16_t merchant) const {
    return FindGuest(ships, tavernPersons, true, merchant);
}

} // namespace velmora
