// The office's buildings and houses in the town's building lists, and the
// goods it takes from the owner's ships.
#include <algorithm>

#include "ships/ShipManager.h"
#include "world/BuildingKinds.h"
#include "world/BuildingInfo.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr int kProductionKinds = 21;
constexpr uint8_t kWarehouseKind = 30;
// Farms whose neighbouring buildings of the same kind share a picture.
constexpr std::array<uint8_t, 6> kFieldKinds = {4, 9, 10, 15, 16, 20};

// The 20 cells around a farm at (row x, column y): four anchors, then each
// cell one column to the left of the one four places earlier, its row nudged
// by the column's parity (the grid staggers its columns).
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

constexpr uint8_t kLastProductionKind = 20;

// The four sites beside a business at (row x, column y), where another of
// its kind may stand.
std::array<std::pair<int, int>, 4> BesideBusiness(int x, int y) {
    return {{{x + 2, y + 4}, {x + (y & 1) + 2, y - 5}, {x - 2, y - 4}, {x + (y & 1) - 3, y + 5}}};
}

// The four sites beside a town gate of either orientation.
std::array<std::pair<int, int>, 4> BesideGate(const CTownBuilding& g) {
    const int x = g.row, y = g.col;
    if (g.kind == 52 || g.kind == 55) return {{{x + 5, y}, {x + 1, y - 8}, {x + (y & 1) - 4, y + 1}, {x + (y & 1), y + 9}}};
    return {{{x + 3, y}, {x - 1, y - 8}, {x + (y & 1) - 2, y + 9}, {x + (y & 1) - 6, y + 1}}};
}

} // namespace

bool CKontor::GetBuildingInfo(const CWorld& world, BuildingInfo& out, uint8_t row, uint8_t col) const {
    const CTown* t = world.GetTown(town);
    if (!t) return false;
    auto here = [&](uint16_t, const CTownBuilding& b) { return b.row == row && b.col == col; };
    uint16_t item = t->FindInList(firstBuilding, here);
    if (item == kNoBuilding)
        item = t->FindInList(t->constructionHead,
                          [&](uint16_t i, const CTownBuilding& b) { return b.owner == owner && here(i, b); });
    if (item == kNoBuilding) return false;
    const CTownBuilding& b = *t->GetBuilding(item);
    out = BuildingInfo{};
    out.owner = static_cast<uint8_t>(owner);
    out.kind = b.kind;
    t->FindInList(firstBuilding, [&](uint16_t, const CTownBuilding& o) {
        if (o.kind == b.kind) ++out.count;
        return false;
    });
    if (b.workLeft != 0) {
        out.construction = t->GetConstructionQueuePos(item, world.tick);
        return true;
    }
    if (b.kind > kLastProductionKind) return true;
    world.Businesses().ForEachInChain(firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& business) {
        if (business.type != b.kind) return Walk::Next;
        business.GetInfo(out, *this, world);
        return Walk::Stop;
    });
    return true;
}

bool CKontor::FindBusinessSite(const CWorld& world, uint8_t& row, uint8_t& col, int n, uint8_t kind) const {
    const CTown* t = world.GetTown(town);
    if (!t) return false;
    if (kind > kLastProductionKind) {
        // A house: the n-th of the kind (the first for n below 1).
        const uint16_t item = t->FindInList(firstHouse, [&](uint16_t, const CTownBuilding& b) {
            return b.kind == kind && n-- < 1;
        });
        if (item == kNoBuilding) return false;
        row = t->GetBuilding(item)->row;
        col = t->GetBuilding(item)->col;
        return true;
    }
    auto free = [&](std::pair<int, int> p) {
        return t->grid.InGrid(p.first, p.second) && t->grid.IsSiteOf(p.first, p.second, kind, 0);
    };
    bool keptSite = false, keptBuilding = false;
    std::pair<int, int> site{}, building{};
    bool done = false;
    t->FindInList(firstBuilding, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind != kind) return false;
        const auto beside = BesideBusiness(b.row, b.col);
        const uint32_t first = (world.tick + b.row) & 3;
        for (uint32_t k = 0; k < 4; ++k) {
            const auto p = beside[(first + k) & 3];
            if (!free(p)) continue;
            site = p;
            keptSite = true;
            if (n < 1) done = true;
            --n;
            return done;
        }
        building = {b.row, b.col};
        keptBuilding = true;
        return false;
    });
    if (!keptSite) {
        // Beside the town's gates.
        t->FindInList(t->defenceHead, [&](uint16_t, const CTownBuilding& g) {
            if (g.kind != 52 && g.kind != 53 && g.kind != 55 && g.kind != 56) return false;
            for (const auto& p : BesideGate(g)) {
                if (free(p)) {
                    site = p;
                    keptSite = true;
                    return true;
                }
            }
            return false;
        });
    }
    // Without a free site, the position of a building of the kind whose
    // surroundings are full lets the caller search outward from there; with
    // neither, the proposed position stays as it was.
    const std::pair<int, int>* answer = keptSite ? &site : keptBuilding ? &building : nullptr;
    if (!answer) return false;
    row = static_cast<uint8_t>(answer->first);
    col = static_cast<uint8_t>(answer->second);
    return keptSite;
}


void CKontor::UpdateFromBuildings(CWorld& world) {
    CTown* t = world.GetTown(town);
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
        const auto cells = NeighbourCells(b.row, b.col);
        for (size_t later = e + 1; later < entries.size() && b.variant == 0xFF; ++later) {
            const CTownBuilding& o = *t->GetBuilding(entries[later]);
            if (o.kind != b.kind) continue;
            for (auto [cx, cy] : cells) {
                if (o.row == cx && o.col == cy) {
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
    // The link that leads to the business walked, so that it can be unlinked.
    uint16_t* link = &firstBusiness;
    world.Businesses().ForEachInChain(firstBusiness, &CBusiness::next, [&](uint16_t i, CBusiness& b) {
        if (b.type >= kProductionKinds || perKind[b.type] == 0) {
            b.Dismiss(world, b.workers, true);
            *link = b.next;
            world.FreeBusiness(i);
            return;
        }
        b.SetEfficiency(world, perKind[b.type]);
        done[b.type] = true;
        link = &b.next;
    });
    for (int type = kProductionKinds - 1; type >= 1; --type) {
        if (perKind[type] == 0 || done[type]) continue;
        const uint16_t i = world.AllocBusiness();
        if (i == 0xFFFF) break;
        CBusiness& b = *world.GetBusiness(i);
        b.Init(world, town, static_cast<uint8_t>(type), perKind[type]);
        b.next = firstBusiness;
        firstBusiness = i;
    }
}

} // namespace velmora
