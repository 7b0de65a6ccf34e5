#pragma once
// A convoy made by hand for rules tests: the ships leave the sea list and
// their chains and sail together in a new convoy of the convoy list.

#include "ships/ShipManager.h"

#include <initializer_list>

namespace velmora::test {

// The convoy of `members` (the first leads) in state `convoyState`; the
// ships keep their own states.
inline uint16_t ConvoyOfShips(CShipManager& ships, std::initializer_list<uint16_t> members, uint16_t convoyState) {
    const uint16_t lead = *members.begin();
    for (uint16_t i : members) {
        ships.UnlinkFromChain(ships.seaList, i);
        ships.DetachShipLinks(i);
    }
    const uint16_t c = ships.NewConvoy(ships.convoyList, lead);
    CConvoy& cv = *ships.GetConvoy(c);
    for (uint16_t i : members) {
        if (i == lead) continue;
        CShip& s = *ships.GetShip(i);
        s.convoy = c;
        s.next = cv.firstShip;
        cv.firstShip = i;
    }
    cv.state = convoyState;
    return c;
}

} // namespace velmora::test
