// Derived properties of one ship: speed and travel times, cargo with average
// purchase prices, room taken by crew and weapons, crew limits and wages,
// weapon slot layouts, upgrades and arming. All of it is integer or
// single-precision arithmetic on the record: every machine of a session runs
// it in lockstep.

#include "ships/Ship.h"

#include "common/FloatToInt.h"
#include "common/Saturating.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// Indexed by shipClass & 3. GetTravelDays uses 635 as its reference and skips the scaling for
// class 0, so the two have to change together.
constexpr ShipClassInfo kClasses[4] = {
    {635, 5, 3, 10},
    {693, 8, 5, 16},
    {520, 10, 8, 30},
    {578, 12, 10, 24},
};

// Kinds 0, 1 and 5 are the small ones and fill one slot; kinds 2 to 4 need a pair of slots and
// twice the room.
constexpr int kWeaponSpace[6] = {1000, 1000, 2000, 2000, 2000, 1000};
constexpr int kWeaponStrength[6] = {9, 10, 22, 24, 30, 18};

// Slot layouts by class and level: six two-bit group codes, group 0 in the
// lowest bits. 0 no slots, 1 two small slots, 2 and 3 four slots of which the
// first and third may take large weapons.
constexpr uint16_t Layout(int g0, int g1, int g2, int g3, int g4, int g5) {
    // Layout(1, 3, 1, 0, 0, 0) packs to 1 + 12 + 16 = 29. InitEquipment unpacks it two bits at a
    // time.
    return static_cast<uint16_t>(g0 | g1 << 2 | g2 << 4 | g3 << 6 | g4 << 8 | g5 << 10);
}
// Three entries per class, one for each level from 0 to 2; InitEquipment looks up class * 3 +
// level.
constexpr uint16_t kSlotLayouts[12] = {
    Layout(0, 0, 0, 0, 0, 0), Layout(1, 1, 0, 0, 0, 0), Layout(1, 3, 1, 0, 0, 0),
    Layout(0, 0, 0, 0, 0, 0), Layout(1, 1, 0, 0, 0, 0), Layout(1, 3, 3, 0, 0, 0),
    Layout(0, 0, 3, 3, 0, 0), Layout(0, 3, 3, 3, 0, 0), Layout(1, 3, 3, 3, 3, 0),
    Layout(0, 3, 3, 3, 0, 0), Layout(1, 3, 3, 3, 3, 0), Layout(3, 3, 3, 3, 3, 3),
};

constexpr int kLoadUnit = 2000;
constexpr int kCrewSpace = 400;      // cargo room one sailor above the free crew takes
constexpr int kArmedSailorSpace = 10;
constexpr int kMinSupplies = 256;    // a day of supplies to put to sea
constexpr uint32_t kIceOrClosed = 0x200 | 0x4000000;

constexpr bool IsBarrelGood(int good) {
    switch (good) {
    case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 12: case 13: case 15: case 18:
        return true;
    default:
        return false;
    }
}

// The smallest amount in which a good is held. It must stay constexpr, because DropPartUnits needs
// each unit at compile time.
constexpr int UnitOf(int good) {
    if (IsWeaponGood(good)) return 10;
    return IsBarrelGood(good) ? 200 : kLoadUnit;
}

// Each good's remainder taken with its unit as a constant: no division, where
// a loop over the goods would divide by a unit it looks up (the captains
// recount their holds after every purchase).
template <size_t... G> void DropPartUnits(int32_t* cargo, std::index_sequence<G...>) {
    ((cargo[G] -= cargo[G] % UnitOf(static_cast<int>(G))), ...);
}

constexpr float kMaxLoadFactorSum = 1000000.0f;

// Sailors up to the class's freeCrew take no cargo room; three above it take 1200.
int ExtraCrewSpace(const CShip& s) {
    const int freeCrew = ShipClass(s.shipClass).freeCrew;
    return s.crew > freeCrew ? kCrewSpace * (s.crew - freeCrew) : 0;
}

// Slot values from 6 up are markers and add nothing, so a large weapon is counted once, through
// its first slot.
int WeaponSlotSpace(const CShip& s) {
    int space = 0;
    for (uint8_t w : s.weapons)
        if (w < 6) space += kWeaponSpace[w];
    return space;
}

} // namespace

// The mask keeps any class value inside the table.
const ShipClassInfo& ShipClass(int shipClass) { return kClasses[shipClass & 3]; }
int WeaponSpace(int kind) { return kind >= 0 && kind < 6 ? kWeaponSpace[kind] : 0; }
int WeaponStrength(int kind) { return kind >= 0 && kind < 6 ? kWeaponStrength[kind] : 0; }
bool IsSmallWeapon(int kind) { return kind == 0 || kind == 1 || kind == 5; }

int CargoUnit(int good) { return UnitOf(good); }

// The ship starts without owner, town or weapon slots. Slots appear only when InitEquipment reads
// the layout for the class and level.
void CShip::Init(uint32_t now) {
    *this = CShip{};
    owner = 255;
    destTown = 1;
    town = 255;
    changeFlags = kShipChangedAll;
    supplies = 1000;
    departureTick = builtTick = now;
    state = kShipFree;
    std::memset(weapons, kSlotNone, sizeof weapons);
}

// Load and hull both slow a ship. A full load takes 614/4096 of the base speed, about 15 percent.
// Hull damage has no effect until the hull falls to about 70 percent, and its effect stops growing
// near 30 percent. For a speed factor of 635, an empty and whole ship gets 635 * 256 >> 10 = 158;
// at half hull the part is 65 + 165 = 230 and the speed 142.
uint32_t CShip::GetSpeed() const {
    // A record without capacity or hull is never built; treat it as empty and
    // whole rather than divide by zero.
    const int64_t loadShare = capacity > 0 ? static_cast<int64_t>(load) * 614 / capacity : 0;
    const int32_t loadPart = 4096 - static_cast<int32_t>(loadShare);
    const uint32_t base =
        static_cast<uint32_t>(loadPart * ShipClass(shipClass).speedFactor) >> 12;
    uint32_t hullPart = 256;
    if (maxHull > 0) {
        // A negative hull counts as zero; converted directly it would become a huge unsigned
        // number.
        const uint32_t h = hull > 0 ? static_cast<uint32_t>(hull) : 0;
        hullPart = static_cast<uint32_t>(static_cast<uint64_t>(h) * 130 / static_cast<uint32_t>(maxHull)) + 165;
        hullPart = std::clamp<uint32_t>(hullPart, 204, 256);
    }
    return base * hullPart >> 10;
}

// Estimates the voyage from the route's geometry: 16 per pixel on the longer side of each leg plus
// 7 on the shorter, times 8, over speed. The 16 * 8 matches the 128 in SetCourse, so ten straight
// pixels at speed 160 give 8 ticks. The extra tick SetCourse adds per leg is not included.
uint32_t CShip::GetTravelTicks(const SeaRoute* route) const {
    if (!route || route->points.size() < 2) return 0;
    uint32_t sum = 0;
    for (size_t i = 1; i < route->points.size(); ++i) {
        const int dx = std::abs(route->points[i].x - route->points[i - 1].x);
        const int dy = std::abs(route->points[i].y - route->points[i - 1].y);
        sum += 16u * static_cast<uint32_t>(std::max(dx, dy)) + 7u * static_cast<uint32_t>(std::min(dx, dy));
    }
    const uint32_t s = GetSpeed();
    // With speed 0 the sum is used as if the speed were 1, as SetCourse does.
    return s ? sum * 8 / s : sum * 8;
}

// A rough figure from the town distance alone, ignoring load and hull. Ticks are rounded up to
// days of 256: distance 40 gives 640 ticks for class 0, hence 3 days. The result is never below 1.
int CShip::GetTravelDays(const CWorld& world, uint32_t toTown) const {
    const int d = world.GetTownDistance(town, toTown);
    int t = d * 16;
    if ((shipClass & 3) != 0) t = d * 16 * 635 / ShipClass(shipClass).speedFactor;
    return t <= 0 ? 1 : (t + 255) >> 8;
}


// Part units go first, so that load, value and free room are computed from the amounts that are
// really kept.
int CShip::RecountCargo() {
    DropPartUnits(cargo, std::make_index_sequence<kGoodsCount>{});
    return RecountLoad();
}

// Sums over the hold are taken in 64 bits and saturate where they are kept:
// the same results as 32-bit sums for every hold that fits in them.
int CShip::RecountLoad() {
    // Refreshes cargoValue, strength, usedSpace and load, and returns the free room, which is
    // negative for an overfull ship. Other methods read these stored totals, so they are stale
    // after a change to crew, weapons or cargo until this runs.
    int64_t sum = 0;
    int64_t value = 0;
    for (int g = kGoodsCount - 1; g >= 0; --g) {
        sum += cargo[g];
        // Most places of a hold are empty, and nothing times any price (NaN
        // and infinity too) truncates to 0: they add nothing to the value.
        if (cargo[g] != 0) value += TruncSaturated(static_cast<float>(cargo[g]) * avgPrice[g]);
    }
    cargoValue = Saturate32(value);
    strength = 0;
    // Mission loads take room like cargo but have no price, so they are missing from the value.
    const int64_t rawLoad = sum + kLoadUnit * missionLoads;
    int64_t space = ExtraCrewSpace(*this);
    for (uint8_t w : weapons) {
        if (w < 6) {
            space += kWeaponSpace[w];
            strength += kWeaponStrength[w];
        }
    }
    space += kArmedSailorSpace * armedSailors;
    usedSpace = Saturate32(space);
    // The free room is based on the exact load, while the stored load is rounded up to the next
    // 200: 410 is kept as 600.
    const int result = Saturate32(capacity - space - rawLoad);
    load = Saturate32((rawLoad + 199) / 200 * 200);
    return result;
}

void CShip::KeepSavedValuesInRange() {
    // Negative amounts become 0 and large ones are cut to the limit.
    for (int32_t& c : cargo) c = std::clamp(c, 0, kMaxShipUnits);
    // NaN fails every comparison and becomes 0, as does a negative price.
    for (float& a : avgPrice) {
        if (!(a >= 0.0f)) a = 0.0f;
        else if (a > kMaxShipUnitPrice) a = kMaxShipUnitPrice;
    }
    // The load factors of its voyages, each about 1, summed.
    if (!(loadFactorSum >= 0.0f)) loadFactorSum = 0.0f;
    else if (loadFactorSum > kMaxLoadFactorSum) loadFactorSum = kMaxLoadFactorSum;
    capacity = std::clamp(capacity, 0, kMaxShipUnits);
    maxHull = std::clamp(maxHull, 0, kMaxShipUnits);
    // Unlike the other limits this one allows negative values, since a hull at or below 0 is a
    // state that Move handles.
    hull = std::clamp(hull, -kMaxShipUnits, kMaxShipUnits);
}

// Adds goods bought for totalPrice and averages them with the stock. The whole sum paid is spread
// over what remains after rounding: 450 of a 200-unit good for 900 into an empty hold leaves 400
// at 2.25 each. Load and value are not updated here; that takes a recount.
void CShip::AddCargo(CShipManager& ships, int good, int32_t amount, int32_t totalPrice) {
    if (!IsValidGood(good) || amount <= 0) return;
    const int32_t old = cargo[good];
    const double priceSum = static_cast<double>(totalPrice) + static_cast<double>(avgPrice[good]) * old;
    int32_t now = old + amount;
    now -= now % CargoUnit(good);
    cargo[good] = now;
    // Nothing left after rounding carries no value; its average is moot.
    avgPrice[good] = now > 0 ? static_cast<float>(priceSum / now) : 0.0f;
    SetChangedFlags(ships, kShipChangedCargo);
}

// Takes a price per single piece instead of a total. The average is formed before part units are
// dropped, so unlike in AddCargo the rounding does not raise it.
void CShip::AddCargoAtPrice(CShipManager& ships, int good, int32_t amount, float unitPrice) {
    if (!IsValidGood(good) || amount < 1) return;
    const int32_t old = cargo[good];
    // With nothing in stock, an old average left in the record must not influence the new one.
    if (old < 1) {
        cargo[good] = amount;
        avgPrice[good] = unitPrice;
    } else {
        const int32_t total = old + amount;
        avgPrice[good] = (static_cast<float>(old) * avgPrice[good] + static_cast<float>(amount) * unitPrice) /
                         static_cast<float>(total);
        cargo[good] = total;
    }
    cargo[good] -= cargo[good] % CargoUnit(good);
    SetChangedFlags(ships, kShipChangedCargo);
}

// Tells how many units an empty hold would take: cargo and mission loads are not subtracted.
// Weapon room is summed afresh from the slots, so a stale usedSpace does no harm.
int CShip::GetCargoRoom(int unit) const {
    if (unit <= 0) return 0;
    return (capacity - WeaponSlotSpace(*this) - ExtraCrewSpace(*this) - kArmedSailorSpace * armedSailors) / unit;
}

// Converts prices per piece into rounded prices per trade unit: 0.05 for a 200-unit good becomes
// 10. The units repeat those of UnitOf and must agree with it.
void CShip::GetAveragePrices(int32_t out[kGoodsCount]) const {
    for (int g = 0; g < kGoodsCount; ++g) {
        float unit = 10.0f;
        if (g < kFirstWeaponGood) unit = IsBarrelGood(g) ? 200.0f : 2000.0f;
        out[g] = static_cast<int32_t>(avgPrice[g] * unit + 0.5f);
    }
}

// At level 0 only capacity counts, 40000 giving 20, and no ship's limit is below 20.
int CShip::GetMaxCrew() const {
    return std::max(20, level * ShipClass(shipClass).crewPerLevel + capacity / kLoadUnit);
}

// Not a plain query: the recount drops part units from the hold and refreshes the stored totals.
int CShip::GetHireableCrew() {
    const int freeRoom = RecountCargo();
    if (freeRoom < 0) return 0;
    int room = freeRoom / kCrewSpace;
    const int freeCrew = ShipClass(shipClass).freeCrew;
    // Berths below freeCrew cost no cargo room, so they are added on top. A free room of 1000 and
    // three such berths allow 2 + 3 = 5 sailors, subject to the crew limit.
    if (crew < freeCrew) room += freeCrew - crew;
    return std::min(room, GetMaxCrew() - crew);
}

// Two per sailor plus the captain's wage. A ship with crew but no captain pays a flat 2 instead,
// and an empty one pays nothing.
int CShip::GetWageCost(const CShipManager& ships) const {
    if (const CCaptain* c = HasCaptain(ships) ? ships.GetPerson(captain) : nullptr) return c->wage + 2 * crew;
    return 2 * crew + (crew > 0 ? 2 : 0);
}

bool CShip::HasCaptain(const CShipManager& ships) const { return captain < ships.PersonCount(); }

// Tells whether the ship may put to sea. Every test only reads the record, and load is taken as
// last counted.
bool CShip::GetSailStatus(const CWorld& world, const CShipManager& ships) const {
    if (crew < ShipClass(shipClass).minCrew || supplies < kMinSupplies) return false;
    if (load > capacity) return false;
    // Only a ship with a captain refuses to sail on a hull below a fifth: 19 of 100 fails and 20
    // passes. The product is 64-bit so that a large hull cannot overflow.
    if (HasCaptain(ships) && static_cast<int64_t>(hull) * 5 < maxHull) return false;
    // The range tests depend on the order of the state values, so a new state has to be placed
    // with care.
    if (state == kShipUpgrading || state == kShipHoldingOff2 || (state >= kShipLaidUp && state <= kShipBuilding) ||
        state >= kShipLost)
        return false;
    // A ship at sea has no valid town and skips this test.
    if (town < world.GetTownCount() && (world.GetTown(town)->situation & kIceOrClosed) != 0) return false;
    return true;
}

bool CShip::CanLeadConvoy(const CShipManager& ships) const {
    if (crew < 20) return false;
    // The half-hull condition applies only to a ship outside a convoy; one already in a convoy may
    // lead it with a worse hull.
    if (convoy >= ships.ConvoyCount() && hull < (maxHull >> 1)) return false;
    // Three weapons of kind 2 give 66 and just miss this bar, while three of kind 3 give 72.
    if (strength < 67) return false;
    if (!HasCaptain(ships)) return false;
    return hostile == 0;
}

bool CShip::CanChangePiracy() const {
    return state == kShipAtSea && contacts[0] == 0xFFFF && contacts[1] == 0xFFFF;
}

// For a ship in a convoy, the lead ship's contacts and the convoy's state decide, and its own are
// not looked at. Either way the ship must not lie at a town's position.
bool CShip::IsFreeAtSea(const CWorld& world, const CTownTable& towns, const CShipManager& ships) const {
    if (const CConvoy* c = ships.GetConvoy(convoy)) {
        const CShip* lead = ships.GetShip(c->lead);
        if (!lead || lead->contacts[0] != 0xFFFF || lead->contacts[1] != 0xFFFF) return false;
        if (c->owner != owner || c->state != kShipAtSea || !(c->flags & kConvoyOwnersOnly)) return false;
    } else {
        if (contacts[0] != 0xFFFF || contacts[1] != 0xFFFF || state != kShipAtSea) return false;
    }
    ChartPoint approach;
    return FindTownAtPosition(world, towns, ChartX(), ChartY(), &approach) >= kChartTowns;
}

// Fits the slots to the layout of the class and level, keeping weapons that still have a place. It
// can therefore run again after an upgrade without disarming the ship.
void CShip::InitEquipment() {
    const uint16_t layout = kSlotLayouts[(shipClass & 3) * 3 + std::min<int>(level, 2)];
    for (int g = 0; g < 6; ++g) {
        uint8_t* slot = weapons + 4 * g;
        const int code = (layout >> (2 * g)) & 3;
        if (code == 0) {
            std::memset(slot, kSlotNone, 4);
        } else if (code == 1) {
            for (int i : {0, 2})
                if (!IsSmallWeapon(slot[i])) slot[i] = kSlotEmpty;
            slot[1] = slot[3] = kSlotNone;
        } else {
            // The odd slots are settled first. This turns old second-half marks into empty slots,
            // and the next loop sets the mark again only where a large weapon really stands.
            for (int i : {1, 3})
                if (!IsSmallWeapon(slot[i])) slot[i] = kSlotEmpty;
            for (int i : {0, 2}) {
                // A small weapon in the first slot leaves its neighbour usable on its own.
                if (IsSmallWeapon(slot[i])) continue;
                if (slot[i] < 6) {
                    slot[i + 1] = kSlotSecondHalf;
                } else {
                    slot[i] = kSlotEmpty;
                }
            }
        }
    }
}

bool CShip::Upgrade(int levels) {
    // Levels end at 2, so asking for more gives only what is left; if nothing is left, the ship is
    // not touched.
    const int n = std::min(levels, 2 - static_cast<int>(level));
    if (n <= 0) return false;
    const int k = ShipClass(shipClass).crewPerLevel;
    level = static_cast<uint8_t>(level + n);
    changeFlags |= kShipChangedHull | kShipChangedCargo;
    // Each level trades cargo room for hull strength: with crewPerLevel 10 it adds 28000 to
    // maxHull and takes 20000 from capacity. The current hull is not raised, so its share of the
    // maximum drops.
    maxHull += n * k * 2800;
    capacity -= n * k * 2000;
    // Must follow the new level, because the layout is looked up by it. The recount comes last,
    // since the slots determine usedSpace and strength.
    InitEquipment();
    RecountCargo();
    return true;
}

// Adds weapons until strength reaches the target, in three passes: large ones into empty pairs,
// large ones in place of weaker ones, then small ones into single slots. It begins from the stored
// load, usedSpace and strength, so these must be current.
void CShip::ArmToStrength(CShipManager& ships, int target, int kind) {
    int freeSpace = capacity - load - usedSpace;
    if (strength >= target || freeSpace < 1000 || kind < 2) return;
    bool changed = false;
    // Mounts one weapon and keeps the totals in step without a recount. It returns true once the
    // target is reached, which ends the whole job.
    auto place = [&](int slot, int weapon, bool large) {
        weapons[slot] = static_cast<uint8_t>(weapon);
        if (large) weapons[slot + 1] = kSlotSecondHalf;
        usedSpace += kWeaponSpace[weapon];
        strength += kWeaponStrength[weapon];
        freeSpace -= kWeaponSpace[weapon];
        changed = true;
        return strength >= target;
    };
    auto done = [&] {
        if (changed) SetChangedFlags(ships, kShipChangedCargo);
    };

    // Kinds 2 to 4 are the large ones; a higher number is brought down to 4 so that the tables and
    // the two-slot rule hold.
    kind = std::min(kind, 4);
    const int space = kWeaponSpace[kind];
    for (int p = 0; p < kWeaponSlots; p += 2) {
        if (weapons[p] != kSlotEmpty || weapons[p + 1] != kSlotEmpty) continue;
        if (freeSpace < space) break;
        if (place(p, kind, true)) return done();
    }
    for (int p = 0; p < kWeaponSlots; p += 2) {
        // Skips weapons at least as strong by number, and the slot markers too, because their
        // values are higher than any kind.
        if (weapons[p] >= kind) continue;
        if (weapons[p + 1] == kSlotNone) continue;
        // Replacing a lone small weapon frees 1000 while a large one needs 2000, so another 1000
        // must be free.
        if (weapons[p + 1] == kSlotEmpty && freeSpace < 1000) continue;
        // Take out the weaker weapon (and a weaker small one beside it).
        usedSpace -= kWeaponSpace[weapons[p]];
        strength -= kWeaponStrength[weapons[p]];
        freeSpace += kWeaponSpace[weapons[p]];
        if (weapons[p + 1] < kind) {
            usedSpace -= kWeaponSpace[weapons[p + 1]];
            strength -= kWeaponStrength[weapons[p + 1]];
            freeSpace += kWeaponSpace[weapons[p + 1]];
        }
        if (place(p, kind, true)) return done();
    }
    for (int s = 0; s < kWeaponSlots; ++s) {
        if (weapons[s] != kSlotEmpty) continue;
        if (freeSpace < 1000) break;
        if (place(s, 1, false)) return done();
    }
    done();
}

// All or nothing: if the n loads do not fit, nothing changes. The stored load can simply be
// raised, because 2000 is a multiple of the 200 it is rounded to.
bool CShip::AddMissionLoads(CShipManager& ships, int n) {
    if (n < 0 || capacity - usedSpace - load < n * kLoadUnit) return false;
    missionLoads = static_cast<uint8_t>(missionLoads + n);
    load += n * kLoadUnit;
    SetChangedFlags(ships, kShipChangedCargo);
    return true;
}

void CShip::RemoveMissionLoads(CShipManager& ships, int n) {
    if (n < 0) return;
    // Asking for more than the ship carries removes what there is. A recount then sets load, as
    // subtracting the full n would take off too much.
    if (missionLoads < n) {
        missionLoads = 0;
        RecountCargo();
    } else {
        missionLoads = static_cast<uint8_t>(missionLoads - n);
        if (load > n * kLoadUnit)
            load -= n * kLoadUnit;
        else
            RecountCargo();
    }
    SetChangedFlags(ships, kShipChangedCargo);
}

// Puts a 1 into this ship's empty places for goods carried elsewhere in its convoy, so that they
// appear as present. No good has a unit below 10, so a 1 cannot be a full unit, and ClearGoodMarks
// can remove it again.
void CShip::MarkConvoyGoods(const CShipManager& ships) {
    const CConvoy* c = ships.GetConvoy(convoy);
    if (!c) return;
    // Limits the walk to the number of ships, so a chain that loops back on itself still ends.
    int guard = ships.ShipCount();
    for (uint16_t i = c->firstShip; guard-- > 0;) {
        const CShip* s = ships.GetShip(i);
        if (!s) break;
        for (int g = 0; g < kGoodsCount; ++g)
            if (s->cargo[g] > 0 && cargo[g] == 0) cargo[g] = 1;
        i = s->next;
    }
}

void CShip::ClearGoodMarks() {
    for (int32_t& c : cargo)
        if (c == 1) c = 0;
}

// The convoy gets the same bits, so a change to a member shows up on both records.
void CShip::SetChangedFlags(CShipManager& ships, uint16_t bits) {
    changeFlags |= bits;
    if (CConvoy* c = ships.GetConvoy(convoy)) c->changeFlags |= bits;
}

// If the stored nest no longer exists, the first existing one is used, and slot 0 when there is
// none. The field itself is not corrected.
uint8_t CShip::GetNestIndex(const CShipManager& ships) const {
    if (nest < CShipManager::kNestSlots && ships.NestExists(nest)) return nest;
    for (int i = 0; i < CShipManager::kNestSlots; ++i)
        if (ships.NestExists(i)) return static_cast<uint8_t>(i);
    return 0;
}

void CShip::SetNestIndex(const CShipManager& ships, uint8_t slot) {
    if (slot < CShipManager::kNestSlots && ships.NestExists(slot)) nest = slot;
}

// Only an owner numbered outside the merchants gets a home here; a merchant's ship or an invalid
// town sets it to 255.
void CShip::SetPirateHomeTown(const CWorld& world, uint32_t townIndex) {
    if (townIndex < world.GetTownCount())
        pirateHome = owner >= world.GetMerchantCount() ? static_cast<uint8_t>(townIndex) : 255;
    else
        pirateHome = 255;
}

// Second-half marks are not below 6, so a large weapon counts as one.
int CShip::CountWeapons() const {
    int n = 0;
    for (uint8_t w : weapons)
        if (w < 6) ++n;
    return n;
}

} // namespace velmora
