#pragma once
// Ships and convoys made by hand for battle and encounter tests.

#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <initializer_list>
#include <span>

namespace velmora::test {

// A plain armed ship of `owner` at sea at (x, y), first in its owner's
// chain, in the sea list and in the x chain; the test sets what it needs
// beyond that.
inline uint16_t ShipAtSea(CGameState& state, uint8_t owner, int x, int y, uint16_t fraction = 0x2000) {
    uint16_t i = 0xFFFF;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::Pirate);
    s->shipClass = 1;
    s->capacity = 20000;
    s->maxHull = s->hull = 50000;
    s->crew = 10;
    s->owner = owner;
    s->state = kShipAtSea;
    s->town = 255;
    s->SetChartPos(x, y, fraction);
    if (CMerchant* m = state.world.GetMerchant(owner)) {
        s->nextOfOwner = m->firstShip;
        m->firstShip = i;
    }
    state.ships.PushSeaList(i);
    state.ships.InsertByX(i, state.ships.seaList == i ? state.ships.GetShip(i)->next : state.ships.seaList);
    return i;
}

// The convoy of `members` (the first leads) in state `convoyState`; the
// ships keep their own states.
inline uint16_t ConvoyOfShips(CShipManager& ships, std::span<const uint16_t> members, uint16_t convoyState) {
    const uint16_t lead = members.front();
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
inline uint16_t ConvoyOfShips(CShipManager& ships, std::initializer_list<uint16_t> members, uint16_t convoyState) {
    return ConvoyOfShips(ships, std::span<const uint16_t>(members.begin(), members.size()), convoyState);
}

} // namespace velmora::test
