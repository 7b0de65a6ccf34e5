// The convoy record: its members' totals and its save record.

#include "ships/Convoy.h"

#include "common/ByteStream.h"
#include "ships/ShipManager.h"

#include <algorithm>
#include <cstring>

namespace velmora {

void CConvoy::Init(CShipManager& ships, uint16_t ship, uint16_t initFlags) {
    firstShip = lead = ship;
    flags = initFlags;
    UpdateTotals(ships);
    purse = 0;
    std::memset(orders, 0xFF, sizeof orders);
    event = kNoIndex;
    changeFlags |= 0x4401;
}

void CConvoy::UpdateTotals(CShipManager& ships) {
    CShipManager& sm = ships;
    const size_t count = sm.ShipCount();
    classMask = 0;
    capacity = 0;
    minSpeed = 0xFFFFFFFF;

    bool leadKept = false;
    uint16_t* link = &firstShip;
    for (size_t guard = 0; guard <= 2 * count + 2 && *link < count; ++guard) {
        const uint16_t i = *link;
        CShip& s = *sm.GetShip(i);
        classMask |= s.shipClass;
        minSpeed = std::min(minSpeed, s.GetSpeed());
        if (i != lead) {
            link = &s.next;
            continue;
        }
        changeFlags |= 0x20;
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
            s.changeFlags |= 0x20;
            break;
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
    if (!leadKept || lead >= count) {
        lead = kNoIndex;
        return;
    }

    uint16_t largestTimer = 0;
    for (uint16_t i = firstShip, guard = 0; i < count && guard <= count; ++guard) {
        CShip& s = *sm.GetShip(i);
        if (s.owner == owner)
            capacity += s.capacity;
        else
            flags &= ~kConvoyOwnersOnly;
        if (s.town != town) {
            s.town = static_cast<uint8_t>(town);
            s.changeFlags |= 0x08;
        }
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
    for (uint16_t i = firstShip; i < sm.ShipCount() && n <= sm.ShipCount(); i = sm.GetShip(i)->next) ++n;
    return n;
}

void CConvoy::Save(ByteWriter& w) const {
    w.U8(owner);
    w.U8(classMask);
    w.U16(event);
    w.I32(capacity);
    w.U16(next);
    w.U16(firstShip);
    w.U32(minSpeed);
    w.U16(lead);
    w.U16(state);
    w.U16(flags);
    w.U16(timer);
    w.U32(changeFlags);
    w.U16(town);
    w.U8(fromTown);
    w.U8(destTown);
    w.I32(purse);
    w.Bytes(orders, sizeof orders);
}

void CConvoy::Load(ByteReader& r, uint32_t version) {
    owner = r.U8();
    classMask = r.U8();
    event = r.U16();
    capacity = r.I32();
    next = r.U16();
    firstShip = r.U16();
    minSpeed = r.U32();
    lead = r.U16();
    state = r.U16();
    flags = r.U16();
    timer = r.U16();
    changeFlags = r.U32();
    town = r.U16();
    fromTown = r.U8();
    destTown = r.U8();
    if (version < 115) {
        event = r.U16();
        r.Skip(6);
        purse = r.I32();
        std::memset(orders, 0xFF, sizeof orders);
    } else {
        purse = r.I32();
        r.Bytes(orders, sizeof orders);
    }
}

} // namespace velmora
