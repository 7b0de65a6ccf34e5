// The merchant's operations that read the rest of the world: the towns'
// beggars for the tavern sailors, his offices and ships for his presence,
// and ship ownership for the ship groups.
#include "world/Merchant.h"

#include <vector>

#include "ships/ShipManager.h"
#include "world/World.h"

namespace velmora {

namespace {

// The count is the town's citizens[3]; a town that GetTown does not find counts as having none.
int32_t BeggarsOf(const CWorld& world, int town) {
    const CTown* t = world.GetTown(static_cast<uint32_t>(town));
    return t ? t->citizens[3] : 0;
}
} // namespace

uint8_t CMerchant::GetHireableSailors(const CWorld& world, int town) const {
    // This test comes before the lookup so that a negative number is not turned into a large
    // unsigned index; an unknown town offers no sailors.
    if (town < 0 || static_cast<uint32_t>(town) >= world.GetTownCount()) return 0;
    return GetHireableSailors(town, BeggarsOf(world, town));
}

void CMerchant::TakeTavernSailors(const CWorld& world, int town, int32_t n) {
    TakeTavernSailors(town, static_cast<int>(world.GetTownCount()), n);
}

void CMerchant::RefreshTavernSailors(const CWorld& world) {
    std::vector<int32_t> beggars;
    // The position in the list is the town number, so a missing town must still add its 0 to keep
    // later towns in place.
    for (uint32_t t = 0; t < world.GetTownCount() && t < kMaxTowns; ++t) beggars.push_back(BeggarsOf(world, int(t)));
    RefreshTavernSailors(beggars);
}

// Bit n stands for town n: a home in town 3, an office in town 5 and a ship lying in town 3 give
// 0x28. The & 31 keeps the shift within the 32-bit mask, and 0xFF means no town.
uint32_t CMerchant::GetPresenceMask(const CWorld& world, const CShipManager& ships) const {
    uint32_t mask = 0;
    if (homeTown != 0xFF) mask |= 1u << (homeTown & 31);
    world.Kontors().ForEachInChain(firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& office) {
        if (office.town != 0xFF) mask |= 1u << (office.town & 31);
    });
    ships.Ships().ForEachInChain(firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& ship) {
        if (ship.state < kFirstShipStateOutOfTown && ship.town != 0xFF) mask |= 1u << (ship.town & 31);
    });
    return mask;
}

// Compares whole town numbers instead of mask bits and ends at the first match. A walk that a
// callback stopped returns something other than kNoIndex.
bool CMerchant::IsPresentIn(const CWorld& world, const CShipManager& ships, uint32_t town) const {
    if (town >= world.GetTownCount()) return false;
    if (homeTown == town) return true;
    const auto office = [&](uint16_t, const CKontor& k) { return k.town == town ? Walk::Stop : Walk::Next; };
    if (world.Kontors().ForEachInChain(firstKontor, &CKontor::nextOfOwner, office) != kNoIndex) return true;
    const auto ship = [&](uint16_t, const CShip& s) {
        return s.state < kFirstShipStateOutOfTown && s.town == town ? Walk::Stop : Walk::Next;
    };
    return ships.Ships().ForEachInChain(firstShip, &CShip::nextOfOwner, ship) != kNoIndex;
}

uint16_t CMerchant::GetIndex(const CWorld& world) const { return world.GetMerchantIndex(this); }

// Without the 0xFFFF test, a merchant that has no index in the world would match a ship whose
// owner field holds 0xFFFF.
bool CMerchant::OwnsShip(const CWorld& world, const CShipManager& ships, uint16_t ship) const {
    const CShip* s = ships.GetShip(ship);
    const uint16_t self = GetIndex(world);
    return s && s->IsUsed() && self != 0xFFFF && s->owner == self;
}

void CMerchant::SetShipGroup(const CWorld& world, const CShipManager& fleet, int group, std::span<const uint16_t> ships,
                             bool flag) {
    FilterShipGroup(group, ships, flag, [&](uint16_t s) { return OwnsShip(world, fleet, s); });
}

void CMerchant::AppendShipGroup(const CWorld& world, const CShipManager& fleet, int group,
                                std::span<const uint16_t> ships) {
    if (!ValidGroup(group)) return;
    std::vector<uint16_t> own;
    for (uint16_t s : ships)
        if (OwnsShip(world, fleet, s)) own.push_back(s);
    // The list already holds just the merchant's own ships, so the filter accepts each of them.
    FilterAppendShipGroup(group, own, [](uint16_t) { return true; });
}

// Hands over the same ownership test as SetShipGroup, for stored ship numbers whose ship has since
// gone or changed owner.
void CMerchant::PruneShipGroups(const CWorld& world, const CShipManager& fleet) {
    FilterShipGroups([&](uint16_t s) { return OwnsShip(world, fleet, s); });
}

} // namespace velmora
