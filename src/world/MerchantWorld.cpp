// The merchant's operations that read the rest of the world: the towns'
// beggars for the tavern sailors, his offices and ships for his presence,
// and ship ownership for the ship groups.
#include "world/Merchant.h"

#include <vector>

#include "ships/ShipManager.h"
#include "world/World.h"

namespace velmora {

namespace {
// Ship states below this lie in a port.
constexpr uint16_t kFirstStateAway = 12;

int32_t BeggarsOf(int town) {
    const CTown* t = g_World.GetTown(static_cast<uint32_t>(town));
    return t ? t->citizens[3] : 0;
}
} // namespace

uint8_t CMerchant::GetHireableSailors(int town) const {
    if (town < 0 || static_cast<uint32_t>(town) >= g_World.GetTownCount()) return 0;
    return GetHireableSailors(town, BeggarsOf(town));
}

void CMerchant::TakeTavernSailors(int town, int32_t n) {
    TakeTavernSailors(town, static_cast<int>(g_World.GetTownCount()), n);
}

void CMerchant::RefreshTavernSailors() {
    std::vector<int32_t> beggars;
    for (uint32_t t = 0; t < g_World.GetTownCount() && t < kMaxTowns; ++t) beggars.push_back(BeggarsOf(int(t)));
    RefreshTavernSailors(beggars);
}

uint32_t CMerchant::GetPresenceMask() const {
    uint32_t mask = 0;
    if (homeTown != 0xFF) mask |= 1u << (homeTown & 31);
    // The chains are bounded by their pools, so a damaged link cannot loop.
    size_t steps = 0;
    for (uint16_t k = firstKontor; k < g_World.GetKontorCapacity() && steps++ <= g_World.GetKontorCapacity();) {
        const CKontor* office = g_World.GetKontor(k);
        if (office->town != 0xFF) mask |= 1u << (office->town & 31);
        k = office->nextOfOwner;
    }
    steps = 0;
    for (uint16_t s = firstShip; s < g_ShipManager.ShipCount() && steps++ <= g_ShipManager.ShipCount();) {
        const CShip* ship = g_ShipManager.GetShip(s);
        if (ship->state < kFirstStateAway && ship->town != 0xFF) mask |= 1u << (ship->town & 31);
        s = ship->nextOfOwner;
    }
    return mask;
}

uint16_t CMerchant::GetIndex() const { return g_World.GetMerchantIndex(this); }

bool CMerchant::OwnsShip(uint16_t ship) const {
    const CShip* s = g_ShipManager.GetShip(ship);
    const uint16_t self = GetIndex();
    return s && s->IsUsed() && self != 0xFFFF && s->owner == self;
}

void CMerchant::SetShipGroup(int group, std::span<const uint16_t> ships, bool flag) {
    FilterShipGroup(group, ships, flag, [this](uint16_t s) { return OwnsShip(s); });
}

void CMerchant::AppendShipGroup(int group, std::span<const uint16_t> ships) {
    if (!ValidGroup(group)) return;
    std::vector<uint16_t> own;
    for (uint16_t s : ships)
        if (OwnsShip(s)) own.push_back(s);
    FilterAppendShipGroup(group, own, [](uint16_t) { return true; });
}

void CMerchant::PruneShipGroups() {
    FilterShipGroups([this](uint16_t s) { return OwnsShip(s); });
}

} // namespace velmora
