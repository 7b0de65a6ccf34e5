// The persons waiting in a town's tavern: captains and pirate captains looking
// for a ship, chained through their person records' links from the town's
// `tavernPersons` head. A person is in one list at a time: the tavern's, a
// ship's (its captain heads it) or the ship manager's free list.
#include "ships/ShipManager.h"
#include "world/Town.h"

namespace velmora {

bool CTown::RemoveTavernPerson(CShipManager& ships, uint16_t person) {
    uint16_t* link = &tavernPersons;
    // A damaged chain (a loop) must not hold the game: a list never holds
    // more persons than the pool.
    for (size_t steps = 0; steps <= ships.PersonCount(); ++steps) {
        CCaptain* p = ships.GetPerson(*link);
        if (!p) return false;
        if (*link == person) {
            *link = p->next;
            p->next = 0xFFFF;
            return true;
        }
        link = &p->next;
    }
    return false;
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

} // namespace velmora
