// The office's buildings and houses in the town's building lists, and the
// goods it takes from the owner's ships.
#include <algorithm>

#include "ships/ShipManager.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr int kProductionKinds = 21;
constexpr uint8_t kWarehouseKind = 30;
constexpr uint8_t kFirstHouseKind = 21;
constexpr uint8_t kLastHouseKind = 29;
constexpr std::array<uint16_t, 3> kHouseRoom = {80, 140, 280};
// Farms whose neighbouring buildings of the same kind share a picture.
constexpr std::array<uint8_t, 6> kFieldKinds = {4, 9, 10, 15, 16, 20};
// Ships in these states lie in the town's port.
constexpr uint16_t kFirstStateAway = 4;

// The 20 cells around a farm (column x, row y): four anchors, then each cell
// one row above the one four places earlier, its column nudged on the
// staggered rows.
std::array<std::pair<int, int>, 20> NeighbourCells(int x, int y) {
    std::array<std::pair<int, int>, 20> c{};
    c[0] = {x + 1, y + 6};
    c[1] = {x + (y & 1) - 2, y + 7};
    c[2] = {x - 3, y - 2};
    c[3] = {x + (y & 1) + 3, y - 3};
    for (int k = 4; k < 20; ++k) {
        auto [px, py] = c[k - 4];
        int nx = px;
        if ((k & 1) && (py & 1) == 0) nx -= 1;
        else if ((k & 1) == 0 && (py & 1)) nx += 1;
        c[k] = {nx, py - 1};
    }
    return c;
}

template <typename F>
void ForEachInList(CTown& t, uint16_t head, F fn) {
    size_t steps = 0;
    for (uint16_t i = head; i < t.Capacity() && steps++ <= t.Capacity();) {
        CTownBuilding& b = *t.GetBuilding(i);
        const uint16_t next = b.next;
        fn(i, b);
        i = next;
    }
}

} // namespace

void CKontor::TakeGoods(int good, int32_t* amount) {
    if (!IsValidGood(good) || *amount <= 0) return;
    if (stock[good] < *amount) {
        const int32_t unit = GoodTradeUnit(good);
        const CMerchant* m = g_World.GetMerchant(owner);
        size_t steps = 0;
        for (uint16_t s = m ? m->firstShip : 0xFFFF;
             s < g_ShipManager.ShipCount() && steps++ <= g_ShipManager.ShipCount() && *amount > std::max(stock[good], 0);) {
            CShip& ship = *g_ShipManager.GetShip(s);
            s = ship.nextOfOwner;
            if (!ship.IsUsed() || ship.town != town || ship.state >= kFirstStateAway) continue;
            const int32_t missing = *amount - std::max(stock[good], 0);
            const int32_t taken = std::min(std::max(ship.cargo[good], 0), missing);
            if (taken <= 0) continue;
            ship.cargo[good] -= taken;
            // What stays aboard is kept in whole loads or barrels.
            ship.cargo[good] -= ship.cargo[good] % unit;
            ship.RecountCargo();
            *amount -= taken;
        }
    }
    const int32_t fromStore = std::min(*amount, std::max(stock[good], 0));
    stock[good] -= fromStore;
    *amount -= fromStore;
}

void CKontor::UpdateFromBuildings() {
    CTown* t = g_World.GetTown(town);
    if (!t) return;
    if (buildDays != 0) {
        capacity = 0;
        capacityBuilding = kFoundingLoads;
    } else {
        capacity = kFoundingLoads;
        capacityBuilding = 0;
    }
    buildingCount = 0;
    ForEachInList(*t, t->constructionHead, [&](uint16_t, CTownBuilding& b) {
        if (b.kind == kWarehouseKind && b.owner == owner) capacityBuilding = uint16_t(capacityBuilding + kWarehouseLoads);
    });

    std::array<uint16_t, kProductionKinds> perKind{};
    std::vector<uint16_t> entries;
    ForEachInList(*t, firstBuilding, [&](uint16_t i, CTownBuilding& b) {
        if (b.kind < kProductionKinds) ++perKind[b.kind];
        if (b.kind == kWarehouseKind) {
            b.workLeft = 0;
            capacity = static_cast<uint16_t>(capacity + kWarehouseLoads);
        }
        ++buildingCount;
        entries.push_back(i);
    });

    for (size_t e = 0; e < entries.size(); ++e) {
        CTownBuilding& b = *t->GetBuilding(entries[e]);
        if (std::find(kFieldKinds.begin(), kFieldKinds.end(), b.kind) == kFieldKinds.end()) continue;
        b.variant = 0xFF;
        const auto cells = NeighbourCells(b.col, b.row);
        for (size_t later = e + 1; later < entries.size() && b.variant == 0xFF; ++later) {
            const CTownBuilding& o = *t->GetBuilding(entries[later]);
            if (o.kind != b.kind) continue;
            for (auto [cx, cy] : cells) {
                if (o.col == cx && o.row == cy) {
                    b.variant = static_cast<uint8_t>(entries[later] & 0x7F);
                    break;
                }
            }
        }
    }

    houseCount = 0;
    houseCapacity.fill(0);
    ForEachInList(*t, firstHouse, [&](uint16_t, CTownBuilding& b) {
        if (b.kind >= kFirstHouseKind && b.kind <= kLastHouseKind) {
            const int cls = (b.kind - kFirstHouseKind) / 3;
            houseCapacity[cls] = static_cast<uint16_t>(houseCapacity[cls] + kHouseRoom[cls]);
        }
        if (b.workLeft == 0) ++houseCount;
        b.owner = static_cast<uint8_t>(owner);
    });

    // One business per type with buildings; a type without buildings loses
    // its business and its workers.
    std::array<bool, kProductionKinds> done{};
    uint16_t* link = &firstBusiness;
    size_t steps = 0;
    while (*link < g_World.GetBusinessCapacity() && steps++ <= g_World.GetBusinessCapacity()) {
        const uint16_t i = *link;
        CBusiness& b = *g_World.GetBusiness(i);
        if (b.type >= kProductionKinds || perKind[b.type] == 0) {
            b.Dismiss(b.workers, true);
            *link = b.next;
            g_World.FreeBusiness(i);
            continue;
        }
        b.SetEfficiency(perKind[b.type]);
        done[b.type] = true;
        link = &b.next;
    }
    for (int type = kProductionKinds - 1; type >= 1; --type) {
        if (perKind[type] == 0 || done[type]) continue;
        const uint16_t i = g_World.AllocBusiness();
        if (i == 0xFFFF) break;
        CBusiness& b = *g_World.GetBusiness(i);
        b.Init(town, static_cast<uint8_t>(type), perKind[type]);
        b.next = firstBusiness;
        firstBusiness = i;
    }
}

} // namespace velmora
