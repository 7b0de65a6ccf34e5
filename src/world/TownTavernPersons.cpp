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

// TODO: a captain from the pool of persons, with his wage and skills, at the head
// of the tavern's list.
void CTown::AddTavernCaptain(CShipManager&, bool) {}

} // namespace velmora
