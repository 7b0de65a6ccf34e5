// Convoys as lists of ships: forming one, the lead ship, linking into and
// out of the convoy list, taking members out, setting the members' course.

#include "ships/ShipManager.h"

#include "sim/GameView.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

bool IsMerchant(const CWorld& world, uint8_t owner) { return owner < world.GetMerchantCount(); }

bool IsMember(CShipManager& sm, const CConvoy& c, uint16_t ship) {
    bool found = false;
    ForMembers(sm, c, [&](uint16_t m, CShip&) { found |= m == ship; });
    return found;
}

// Judged by the neighbour links alone.
bool InXChain(const CShip& s) { return s.prevByX != kNoIndex || s.nextByX != kNoIndex; }
} // namespace

// Keeps a lead that is still a member with hull and crew, otherwise looks for another by falling
// preference. False means that no member fit to command was found, though `lead` may still name a
// ship.
bool CConvoy::PickLead(CShipManager& sm, const CWorld& world) {
    if (firstShip >= sm.ShipCount()) {
        lead = kNoIndex;
        return false;
    }
    const uint16_t old = lead;
    if (CShip* l = sm.GetShip(old); l && l->hull > 0 && l->crew > 0 && IsMember(sm, *this, old)) return true;
    bool wasInChain = false;
    if (CShip* l = sm.GetShip(old);
        l && (l->state == kShipAtSea || l->state == kShipAtSeaHeld || l->state == kShipPirate)) {
        // Has to be read before the detach, which takes the old lead out of its links. The new
        // lead then enters the X order only if the old one stood there.
        wasInChain = InXChain(*l);
        sm.DetachShipLinks(old);
    }
    auto take = [&](uint16_t ship) {
        lead = ship;
        if (wasInChain) sm.InsertByX(ship, kNoIndex);
    };

    // An owner who is no merchant gets the first member afloat with a captain, or else the first
    // afloat, which is given a new captain. The convoy then no longer needs dissolving.
    if (!IsMerchant(world, owner)) {
        uint16_t withCaptain = kNoIndex, afloat = kNoIndex;
        ForMembers(sm, *this, [&](uint16_t m, CShip& s) {
            if (s.hull <= 0) return;
            if (afloat == kNoIndex) afloat = m;
            if (withCaptain == kNoIndex && s.HasCaptain(sm)) withCaptain = m;
        });
        if (withCaptain == kNoIndex && afloat == kNoIndex) {
            lead = kNoIndex;
            return false;
        }
        if (withCaptain == kNoIndex) {
            withCaptain = afloat;
            sm.GetShip(afloat)->captain = sm.AllocCaptain(world, true);
        }
        flags &= ~kConvoyDissolve;
        take(withCaptain);
        return true;
    }

    uint16_t able = kNoIndex;
    ForMembers(sm, *this, [&](uint16_t m, CShip& s) {
        // The old lead is passed over because it has just failed the test above.
        if (able == kNoIndex && m != old && s.owner == owner && s.CanLeadConvoy(sm)) able = m;
    });
    if (able != kNoIndex) {
        if (CShip* o = sm.GetShip(old)) {
            // The new lead takes over the old one's automatic route.
            CShip& n = *sm.GetShip(able);
            // The new lead's own route is released first, since overwriting the index would lose
            // track of it.
            if (n.routeStop != kNoIndex) sm.ReleaseRouteStop(n.routeStop);
            n.routeStop = o->routeStop;
            o->routeStop = kNoIndex;
        }
        take(able);
        return true;
    }
    // No member can lead properly, so the convoy is marked for dissolving; the choices below only
    // give it a lead until then.
    flags |= kConvoyDissolve;
    uint16_t captained = kNoIndex, own = kNoIndex;
    ForMembers(sm, *this, [&](uint16_t m, CShip& s) {
        if (s.owner != owner) return;
        if (own == kNoIndex) own = m;
        if (captained == kNoIndex && s.HasCaptain(sm)) captained = m;
    });
    if (captained != kNoIndex) {
        take(captained);
        return true;
    }
    // An own ship without a captain is named as lead but not put into the X order, and the result
    // is false.
    if (own != kNoIndex) {
        lead = own;
        return false;
    }
    // None of the owner's ships is left, so the convoy passes to the owner of its first ship.
    lead = firstShip;
    owner = sm.GetShip(firstShip)->owner;
    changeFlags |= kShipChangedHands;
    return false;
}

// Uses `minSpeed` as UpdateTotals left it, so the slowest member sets the pace; refresh the totals
// first if the membership has changed.
void CConvoy::ApplySpeed(CShipManager& ships) {
    ForMembers(ships, *this, [&](uint16_t, CShip& s) { s.speed = static_cast<int32_t>(minSpeed / 2); });
}

void CConvoy::HoldPosition(CShipManager& ships) {
    ForMembers(ships, *this, [&](uint16_t, CShip& s) {
        if (s.state != kShipHoldingOff2) {
            s.changeFlags |= kShipChangedState;
            s.state = kShipHoldingOff2;
            s.timer = 0;
        }
        // The timer counts calls: the first sets it to 1, the 32nd stops the ship and marks the
        // move once, and later calls change nothing. The convoy's own state and timer are left
        // alone.
        if (s.timer < 32 && ++s.timer == 32) {
            s.changeFlags |= kShipChangedMove;
            s.speed = 0;
        }
    });
}

// ------------------------------------------------------------ manager side

bool CShipManager::UnlinkConvoyFromList(uint16_t& head, uint16_t convoy) {
    // `link` points at the field that holds the index, so the head and a later entry are removed
    // in the same way. The step limit ends a ring.
    uint16_t* link = &head;
    for (size_t g = 0; g <= m_convoys.Size() && *link < m_convoys.Size(); ++g) {
        if (*link == convoy) {
            *link = m_convoys[convoy].next;
            m_convoys[convoy].next = kNoIndex;
            return true;
        }
        link = &m_convoys[*link].next;
    }
    return false;
}

uint16_t CShipManager::FormConvoy(const CWorld& world, uint16_t ship, bool keepHere, int days, uint8_t destination) {
    CShip* s = GetShip(ship);
    if (!s || !s->CanLeadConvoy(*this) || (s->state != kShipIdle && s->state != kShipWaiting) ||
        s->town >= world.GetTownCount() || GetConvoy(s->convoy))
        return kNoIndex;
    // The port list and a convoy's members share the ship's `next` link, so the ship must leave
    // the one before it enters the other.
    if (!UnlinkFromChain(portList, ship)) return kNoIndex;
    if (keepHere) {
        s->timer = 0;
        s->destTown = s->town;
    } else {
        s->destTown = destination;
        // A day counts 256, so 3 days give 768. The limit of 255 days gives 65280, which still
        // fits 16 bits.
        s->timer = static_cast<uint16_t>(std::clamp(days, 0, 255) * 256);
    }
    s->fromTown = s->town;
    s->changeFlags |= kShipChangedState;
    s->state = kShipWaiting;
    GrowConvoys();
    const uint16_t ci = m_convoys.FreeHead() < m_convoys.Size() ? m_convoys.Alloc() : kNoIndex;
    if (ci == kNoIndex) return kNoIndex;
    CConvoy& c = m_convoys[ci];
    // A reused record is cleared first, because Init only adds to `changeFlags` and does not set
    // every field.
    c = CConvoy{};
    c.owner = s->owner;
    c.next = convoyList;
    convoyList = ci;
    s->convoy = ci;
    s->next = kNoIndex;
    // The value 3 includes kConvoyOwnersOnly, which keeps a convoy staying in its town out of
    // ListIdleConvoys.
    c.Init(*this, ship, (keepHere || destination == s->town) ? 3 : 0);
    return ci;
}

void CShipManager::LinkConvoy(const CWorld& world, uint16_t convoy) {
    CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    c->next = convoyList;
    convoyList = convoy;
    // With no old lead PickLead inserts nothing by X, so the insertion below is the only one.
    if (c->lead >= m_ships.Size()) c->PickLead(*this, world);
    if (c->lead < m_ships.Size()) InsertByX(c->lead, kNoIndex);
}

// Unlike LinkConvoy this neither picks a lead nor enters it in the X order; it only puts convoy
// and members into one state with their timers at 0.
void CShipManager::LinkConvoyInState(uint16_t convoy, uint16_t state) {
    CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    c->next = convoyList;
    convoyList = convoy;
    c->state = state;
    c->timer = 0;
    ForMembers(*this, *c, [&](uint16_t, CShip& s) {
        s.changeFlags |= kShipChangedState;
        s.state = state;
        s.timer = 0;
    });
}

// Takes the convoy off the list and its lead out of the ship links, but the record and its members
// stay, ready to be linked again.
void CShipManager::UnlinkConvoy(uint16_t convoy) {
    CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    UnlinkConvoyFromList(convoyList, convoy);
    c->next = kNoIndex;
    if (c->lead < m_ships.Size()) {
        DetachShipLinks(c->lead);
        GameView().FreeShipRoute(c->lead);
    }
}

// Takes one ship out and gives it a state of its own that follows from the convoy's. Outside the
// harbour states 0, 1, 4 and 5, taking out the lead breaks up the whole convoy.
void CShipManager::RemoveFromConvoy(const CWorld& world, uint16_t ship) {
    CShip* s = GetShip(ship);
    if (!s) return;
    CConvoy* cp = GetConvoy(s->convoy);
    if (!cp) return;
    CConvoy& c = *cp;
    const uint16_t cs = c.state;
    // In other states, such as a battle, the ship stays a member and nothing changes.
    if (!(cs <= 5 || cs == kShipAtSea || cs == kShipPirate)) return;
    if (!UnlinkFromChain(c.firstShip, ship)) return;
    const bool wasLead = c.lead == ship;
    s->changeFlags |= kShipChangedHarbour | kShipChangedConvoy | kShipChangedState | kShipChangedTown;
    s->convoy = kNoIndex;
    if (!s->HasCaptain(*this)) s->hostile = 0;
    const uint8_t town = static_cast<uint8_t>(c.town);
    switch (cs) {
    case 0:
    case 1:
    case 4:
        s->state = cs;
        s->timer = 0;
        s->fromTown = s->town = s->destTown = town;
        PushPortList(ship);
        // In harbour the remaining ships stay together without a lead, until PickLead finds one.
        if (wasLead) c.lead = kNoIndex;
        return;
    case 5:
        s->state = kShipIdle;
        s->timer = 0;
        s->fromTown = s->town = s->destTown = town;
        PushPortList(ship);
        if (wasLead) c.lead = kNoIndex;
        return;
    case 2:
    case 3:
        if (wasLead) {
            s->state = cs;
            s->fromTown = s->town = town;
            s->destTown = c.destTown;
        } else {
            s->state = kShipEntering;
            // A ship left behind by a departing convoy turns back, with the timer mirrored about
            // 64: 20 becomes 44, and 64 or more becomes 0.
            s->timer = cs == kShipEntering ? c.timer : static_cast<uint16_t>(c.timer >= 64 ? 0 : 64 - c.timer);
            s->fromTown = s->town = s->destTown = town;
        }
        PushPortList(ship);
        break;
    case kShipAtSea:
        // At sea only the lead stands in the X order for its convoy, so a parting member needs its
        // own entry, and lies still at first.
        if (!wasLead) {
            InsertByX(ship, c.lead);
            s->speed = s->stepX = s->stepY = 0;
        }
        PushSeaList(ship);
        s->state = kShipAtSea;
        s->town = 255;
        break;
    default: // 18, a pirate convoy
        // The ship is already off the member chain, so if it was the lead, PickLead looks for
        // another.
        c.PickLead(*this, world);
        s->next = kNoIndex;
        break;
    }
    c.changeFlags |= kConvoyChangedMembers;
    if (wasLead) {
        if (c.lead == ship) c.lead = kNoIndex;
        // The members are copied first because each removal changes the chain. If a pirate convoy
        // got a new lead, removing that one takes the rest along, and the later calls find no
        // convoy and return.
        std::vector<uint16_t> rest;
        ForMembers(*this, c, [&](uint16_t m, CShip&) { rest.push_back(m); });
        for (uint16_t m : rest) RemoveFromConvoy(world, m);
    }
}

void CShipManager::SetConvoyCourse(uint16_t convoy, int32_t arrivalTick, int32_t speed, uint8_t heading) {
    if (const CConvoy* c = GetConvoy(convoy))
        ForMembers(*this, *c, [&](uint16_t, CShip& s) {
            s.speed = speed;
            s.arrivalTick = arrivalTick;
            s.heading = heading;
        });
}

void CShipManager::NudgeConvoy(const CWorld& world, const CTownTable& towns, uint16_t convoy, uint8_t town) {
    const CConvoy* c = GetConvoy(convoy);
    if (!c) return;
    const uint8_t d = towns.Get(town < kMaxTowns ? world.townTableIndex[town] : 255).seaSide;
    // Sides 0 to 7 run round the compass from negative y by way of positive x: 1 gives (1, -1), 4
    // gives (0, 1) and 6 gives (-1, 0). Any other value moves nothing.
    const int dx = (d >= 1 && d <= 3) ? 1 : (d >= 5 && d <= 7 ? -1 : 0);
    const int dy = (d == 0 || d == 1 || d == 7) ? -1 : (d >= 3 && d <= 5 ? 1 : 0);
    ForMembers(*this, *c, [&](uint16_t, CShip& s) {
        // One step is 65536 position units. The sum is made unsigned so that it wraps instead of
        // overflowing a signed value.
        s.posX = static_cast<int32_t>(static_cast<uint32_t>(s.posX) + static_cast<uint32_t>(dx * 65536));
        s.posY = static_cast<int32_t>(static_cast<uint32_t>(s.posY) + static_cast<uint32_t>(dy * 65536));
    });
}

bool CShipManager::ReturnConvoyFromRepair(CWorld& world, uint16_t convoy) {
    const CConvoy* c = GetConvoy(convoy);
    // A convoy that is not on the repair list is refused, since linking it anyway could put it on
    // two lists through one `next` field.
    if (!c || !UnlinkConvoyFromList(TownConvoyRepairList(world, c->town), convoy)) return false;
    LinkConvoyInState(convoy, kShipIdle);
    return true;
}

std::vector<uint16_t> CShipManager::ListIdleConvoys(const CWorld& world) const {
    std::vector<uint16_t> out;
    m_convoys.ForEachInChain(convoyList, &CConvoy::next, [&](uint16_t ci, const CConvoy& c) {
        if (!IsMerchant(world, c.owner) || (c.flags & (kConvoyOwnersOnly | kConvoyNotIdle))) return;
        // Idle here covers states 0 to 3 as well as convoys at sea.
        if (c.state < 4 || c.state == kShipAtSea) out.push_back(ci);
    });
    return out;
}

} // namespace velmora
