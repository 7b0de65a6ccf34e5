// The convoy record: its members' totals and its save record.

#include "ships/Convoy.h"

#include "ships/ShipManager.h"
#include "world/EventQueue.h"
#include "world/LeagueEvent.h"

#include <algorithm>
#include <cstring>

namespace velmora {

// The ship's `next` must already end the chain, since UpdateTotals walks from it and would count
// whatever follows as members.
void CConvoy::Init(CShipManager& ships, uint16_t ship, uint16_t initFlags) {
    // The lead has to be set before UpdateTotals, which copies owner, town, state and timer from
    // it.
    firstShip = lead = ship;
    flags = initFlags;
    UpdateTotals(ships);
    purse = 0;
    // Orders of 0xFF bytes make ExpeditionNumber() read 0xFFFF, which is kNoExpedition.
    std::memset(orders, 0xFF, sizeof orders);
    event = kNoIndex;
    changeFlags |= kConvoyChangedMembers | kShipChangedHands | kShipChangedName;
}

// Works in two passes: the first gathers classes and the slowest speed and settles whether the
// lead may stay, the second brings the members into line with the lead. Call it after membership
// or the lead's state has changed.
void CConvoy::UpdateTotals(CShipManager& ships) {
    CShipManager& sm = ships;
    const size_t count = sm.ShipCount();
    classMask = 0;
    capacity = 0;
    minSpeed = 0xFFFFFFFF;

    bool leadKept = false;
    uint16_t* link = &firstShip;
    // A dropped lead is visited twice, so the bound is about twice the ship count; it also ends
    // the walk if the chain runs in a ring.
    for (size_t guard = 0; guard <= 2 * count + 2 && *link < count; ++guard) {
        const uint16_t i = *link;
        CShip& s = *sm.GetShip(i);
        classMask |= s.shipClass;
        minSpeed = std::min(minSpeed, s.GetSpeed());
        if (i != lead) {
            link = &s.next;
            continue;
        }
        changeFlags |= kShipChangedState;
        bool keep = true;
        switch (s.state) {
        case 0: case 1: case 2: case 3: case 4: case 5: case 6:
        case kShipAtSea: case kShipPirate: case kShipExpedition: case kShipInBattle:
        case kShipHoldingOff2: case kShipConvoyStandby: case kShipWarFleet:
            state = s.state;
            break;
        case kShipAtSeaHeld:
            state = kShipAtSea;
            s.state = kShipAtSea;
            s.changeFlags |= kShipChangedState;
            break;
        // These states cannot lead. The link stays where it is, so the next turn meets the same
        // ship with `lead` cleared and steps past it.
        case kShipUpgrading: case kShipHoldingOff: case kShipLaidUp: case kShipOffered: case kShipBuilding:
            state = 0;
            lead = kNoIndex;
            keep = false;
            break;
        case kShipLost:
            state = kShipAtSea;
            lead = kNoIndex;
            keep = false;
            break;
        case kShipHazard:
            // A hazard marker is no member: out of the list.
            *link = s.next;
            s.next = kNoIndex;
            lead = kNoIndex;
            continue;
        default:
            // An unknown state: the list ends before the lead.
            *link = kNoIndex;
            lead = kNoIndex;
            continue;
        }
        if (keep) {
            leadKept = true;
            owner = s.owner;
            town = s.town;
            fromTown = s.fromTown;
            destTown = s.destTown;
            timer = s.timer;
            link = &s.next;
        }
        // A dropped lead is visited again as an ordinary member.
    }
    // Without a lead there is nothing to copy from: the members keep their own state and town, and
    // capacity stays 0.
    if (!leadKept || lead >= count) {
        lead = kNoIndex;
        return;
    }

    uint16_t largestTimer = 0;
    for (uint16_t i = firstShip, guard = 0; i < count && guard <= count; ++guard) {
        CShip& s = *sm.GetShip(i);
        // Only the owner's ships add to capacity. One foreign ship clears the flag, and nothing
        // here sets it again.
        if (s.owner == owner)
            capacity += s.capacity;
        else
            flags &= ~kConvoyOwnersOnly;
        if (s.town != town) {
            s.town = static_cast<uint8_t>(town);
            s.changeFlags |= kShipChangedTown;
        }
        // Waiting ships keep their own timers and the convoy takes the longest: 256 and 768 give
        // 768. In other states the lead's timer is copied to everyone.
        if (state == kShipWaiting)
            largestTimer = std::max(largestTimer, s.timer);
        else
            s.timer = timer;
        s.fromTown = fromTown;
        s.destTown = destTown;
        s.state = state;
        i = s.next;
    }
    if (state == kShipWaiting) timer = largestTimer;
}

int CConvoy::CountShips(const CShipManager& ships) const {
    const CShipManager& sm = ships;
    int n = 0;
    // The count is bounded by the pool size, so a ring in the chain cannot hang the loop.
    for (uint16_t i = firstShip; i < sm.ShipCount() && n <= sm.ShipCount(); i = sm.GetShip(i)->next) ++n;
    return n;
}

bool CConvoy::AcceptsShipForTownCall(const CEventQueue& events, uint32_t townCount, const CShip& ship) const {
    if (state != kShipHoldingOff2 && state != kShipConvoyStandby) return false;
    if (town >= townCount) return false;
    const CEvent* e = events.GetEvent(event);
    if (!e || (e->type != EREIGNIS_BOYKOTT && e->type != EREIGNIS_BLOCKADE && e->type != EREIGNIS_KRIEGSFLOTTE))
        return false;
    // The event's town is compared with the ship's town, not with the convoy's.
    if (e->U8At(league::kStage) != league::kStageReckoning || e->U8At(league::kTown) != ship.town) return false;
    if (ship.state != kShipIdle && ship.state != kShipWaiting) return false;
    return e->type != EREIGNIS_KRIEGSFLOTTE || ship.strength >= kWarFleetLeastStrength;
}

} // namespace velmora
