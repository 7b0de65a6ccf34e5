// The world's lookups for the league: the nearest town of a mission, the
// alderman's names, and the land routes between the paired towns.

#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// Stands for "no town" both as a town index and as a table entry; it lies above every index in
// play, since at most 40 towns are.
constexpr uint8_t kNoTown = 255;
constexpr uint8_t kKindBarn = 39;
constexpr int kLargeShipClass = 2;

// Takes town table entries, not world indices, so callers translate through townTableIndex first.
// A route matches in either direction.
const LandRoute* RouteOfEntries(uint8_t a, uint8_t b) {
    for (const LandRoute& r : kLandRoutes)
        if ((r.townA == a && r.townB == b) || (r.townA == b && r.townB == a)) return &r;
    return nullptr;
}

// Follows the town's public buildings by index from publicHead. An index outside the array ends
// the chain, and the step limit ends the walk even if the links form a circle.
bool HasBarn(const CTown& town) {
    bool found = false;
    uint16_t i = town.publicHead;
    for (size_t steps = 0; steps < town.buildings.size() && i < town.buildings.size() && !found; ++steps) {
        found = town.buildings[i].kind == kKindBarn;
        i = town.buildings[i].next;
    }
    return found;
}

} // namespace

uint8_t CWorld::TownOfEntry(uint8_t entry) const {
    const uint32_t towns = std::min<uint32_t>(GetTownCount(), kMaxTowns);
    for (uint32_t t = 0; t < towns; ++t)
        if (townTableIndex[t] == entry) return static_cast<uint8_t>(t);
    return kNoTown;
}

// Returns 255 when no town is allowed. On equal distances the lower index wins, because only a
// strictly smaller distance replaces the best.
uint8_t CWorld::FindNearestTown(uint8_t town, const uint8_t* exclude, int count, bool varied, int shipClass) const {
    const uint32_t towns = std::min<uint32_t>(GetTownCount(), kMaxTowns);
    auto allowed = [&](uint32_t t) {
        if (t == town) return false;
        for (int k = 0; exclude && k < count; ++k)
            if (exclude[k] == t) return false;
        return !(shipClass >= kLargeShipClass && (m_towns[t].situation & TownSituation::kNoLargeShips));
    };
    int best = 256;
    uint8_t found = kNoTown;
    for (uint32_t t = 0; t < towns; ++t)
        if (allowed(t) && GetTownDistance(town, t) < best) {
            best = GetTownDistance(town, t);
            found = static_cast<uint8_t>(t);
        }
    if (!varied || found == kNoTown) return found;
    // Varies the answer among allowed towns at most one farther than the nearest, using the tick
    // instead of a random draw. At tick 7 the sums 7, 8, 9 make the third candidate win; with
    // fewer candidates the nearest town stands.
    uint32_t k = 0;
    for (uint32_t t = 0; t < towns; ++t) {
        if (!allowed(t) || GetTownDistance(town, t) > best + 1) continue;
        if ((tick + k) % 3 == 0) return static_cast<uint8_t>(t);
        ++k;
    }
    return found;
}

void CWorld::GetPersonNames(uint8_t* first, uint8_t* family) const {
    uint8_t f = 0, g = 0;
    if (const CMerchant* m = GetMerchant(aldermanMerchant)) {
        f = m->firstNameIndex;
        g = m->familyNameIndex;
    } else if (const CTown* t = GetTown(aldermanTown)) {
        // When the mayor is no merchant, the low two bits of aldermanMerchant, inverted, pick the
        // council seat: 0xFFFF gives seat 0, 0xFFFE seat 1.
        const size_t seat = GetMerchant(t->mayor) ? 0 : static_cast<size_t>(~aldermanMerchant & 3);
        f = t->councilFirstName[seat];
        g = t->councilFamilyName[seat];
    }
    if (first) *first = f;
    if (family) *family = g;
}

int CWorld::GetLandTravelDays(uint8_t townA, uint8_t townB) const {
    const LandRoute* r = townA < GetTownCount() && townB < GetTownCount()
                             ? RouteOfEntries(townTableIndex[townA], townTableIndex[townB])
                             : nullptr;
    const int factor = r ? r->wagonTime : 1;
    // Fixed point with 8 fraction bits: factor 1 gives 663 >> 8 = 2 days, factor 8 gives 775 >> 8
    // = 3. Pairs without a route count as factor 1.
    return (16 * factor + 647) >> 8;
}

// Returns 0 when the route is usable, otherwise the first obstacle found: 5 no town or partner, 1
// or 2 no barn here or there, 3 or 4 a siege here or there.
int CWorld::CheckLandRoute(uint8_t town, uint8_t* partner) const {
    const CTown* here = GetTown(town);
    if (!here) return 5;
    uint8_t other = partner ? *partner : kNoTown;
    // A partner naming a town in play is kept; otherwise one is looked up and written back, 255 if
    // none is found.
    if (other == kNoTown || !GetTown(other)) {
        other = kNoTown;
        for (const LandRoute& r : kLandRoutes) {
            const uint8_t entry = townTableIndex[town];
            if (r.townA == entry) other = TownOfEntry(r.townB);
            else if (r.townB == entry) other = TownOfEntry(r.townA);
            // TownOfEntry gives 255 for a far end that is not in play, so the search goes on to
            // the next route.
            if (other != kNoTown) break;
        }
        if (partner) *partner = other;
        if (other == kNoTown) return 5;
    }
    const CTown& there = *GetTown(other);
    if (!HasBarn(*here)) return 1;
    if (!HasBarn(there)) return 2;
    if (here->situation & TownSituation::kSiege) return 3;
    if (there.situation & TownSituation::kSiege) return 4;
    return 0;
}

} // namespace velmora
