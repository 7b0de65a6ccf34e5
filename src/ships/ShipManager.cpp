// The ship manager's pools, chains, naming and queries.

#include "ships/ShipManager.h"

#include "sim/GameView.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {


namespace {
// The yard list searches in DeleteShip and CountChainsHolding stop at this many towns, however
// many the world reports.
constexpr int kMaxTownLists = 40;

// A free ship, person or convoy says so in the field its lists read.
void BlankShip(CShip& s) { s.state = kShipFree; }
void BlankPerson(CCaptain& p) { p.FillFree(); }
void BlankConvoy(CConvoy& c) { c.state = 0xFFFF; }
} // namespace

CShipManager::CShipManager()
    : m_ships({kShipStep, kShipStep}, BlankShip),
      m_convoys({kConvoyStep, kConvoyStep}, BlankConvoy),
      m_persons({kPersonStep, kPersonStep}, BlankPerson) {}


// Returns the manager to an empty sea for a new game. The pools are emptied together with the list
// heads, since the heads hold indices into them. `startIndex` and `seed` fix the order in which
// ship names are handed out, so the same pair gives the same order again.
void CShipManager::Clear(uint16_t startIndex, uint32_t seed) {
    m_ships.Clear();
    m_convoys.Clear();
    m_persons.Clear();
    m_routes.Clear();
    for (auto& nest : m_nests) nest.reset();
    portList = seaList = convoyList = heldShips = kNoIndex;
    oldNestCount = 0;
    // The sea's reach is the game's rule: a game that sets none must not
    // keep the last game's.
    SetSeaRanges(0);
    localInPort = localAtSea = localConvoysInPort = localConvoysAtSea = 0;
    for (SeaHazard& h : hazards) h = SeaHazard{};
    // NextShipNameIndex steps before it reads, so the first index tried is `startIndex` plus the
    // step, not `startIndex` itself.
    nameIndex = startIndex;
    // The step must lie between 1 and 306 to share no factor with the name cycle. The mask gives
    // 0..511, the subtraction brings that to 0..285, and values up to 14 are raised by 150, so the
    // result is 15..285. A seed of 300 gives 15; a seed of 290 gives 5 and then 155.
    uint32_t c = seed & 0x1FF;
    if (c > 285) c -= 285;
    nameStep = static_cast<uint16_t>(c <= 14 ? c + 150 : c);
}

// A setting outside 0..2 takes the nearest row, so -1 acts as 0 and 7 as 2. In each row the third
// value is the square root of the first (60 * 60 = 3600) and the second is larger than the first;
// keep both relations when changing a row.
void CShipManager::SetSeaRanges(int setting) {
    static constexpr uint16_t kRanges[3][3] = {{3600, 4900, 60}, {10000, 12100, 100}, {19600, 22500, 140}};
    const auto& r = kRanges[std::clamp(setting, 0, 2)];
    attackRange2 = r[0];
    contactRange2 = r[1];
    contactWindow = r[2];
}

// ---------------------------------------------------------------- chains

bool CShipManager::UnlinkFromChain(uint16_t& head, uint16_t ship) { return m_ships.Unlink(head, &CShip::next, ship); }

// Quick removal for a caller that has just walked to the ship and knows the record before it.
// `prev` is only a hint: if its link does not lead to the ship, the search from the head below
// does the work and its result is returned.
bool CShipManager::UnlinkFromChain(uint16_t& head, uint16_t prev, uint16_t ship) {
    // A chain holds a record once, so the link the walk came through is the
    // one a walk from the head would find.
    if (ship < m_ships.Size() && (prev == kNoIndex || prev < m_ships.Size())) {
        // This is a reference to the stored link, so writing to it mends the chain in place. It
        // must take over the ship's `next` before that field is cleared, or the rest of the chain
        // would be lost.
        uint16_t& link = ShipLink(head, prev);
        if (link == ship) {
            link = m_ships[ship].next;
            m_ships[ship].next = kNoIndex;
            return true;
        }
    }
    return UnlinkFromChain(head, ship);
}

// Overwrites the ship's `next`, the one link that the port, sea, yard, convoy and held chains
// share. The ship must be out of all of them first, or the tail of its old chain is cut off.
void CShipManager::PushPortList(uint16_t ship) {
    m_ships[ship].next = portList;
    portList = ship;
}

void CShipManager::PushSeaList(uint16_t ship) {
    m_ships[ship].next = seaList;
    seaList = ship;
}

// A town not in play has empty yard lists; what is put into one is dropped.
uint16_t& CShipManager::TownBuildingList(CWorld& world, uint8_t town) {
    if (CTown* t = world.GetTown(town)) return t->shipyardOrderHead;
    // The scratch head is emptied on each such call, so an index written through an earlier
    // reference does not show up in a later one.
    return m_scratchHead = kNoIndex;
}

uint16_t& CShipManager::TownRepairList(CWorld& world, uint16_t town) {
    if (CTown* t = world.GetTown(town)) return t->shipyardRepairHead;
    return m_scratchHead = kNoIndex;
}

uint16_t& CShipManager::TownConvoyRepairList(CWorld& world, uint16_t town) {
    if (CTown* t = world.GetTown(town)) return t->shipyardSlipHead;
    return m_scratchHead = kNoIndex;
}

// The slot number wraps round, so kNestSlots itself means slot 0, whereas FreeNest ignores a
// number out of range. A nest already in the slot is returned as it is, not made anew.
CPirateNest& CShipManager::MakeNest(int slot) {
    std::unique_ptr<CPirateNest>& nest = m_nests[static_cast<size_t>(slot) % kNestSlots];
    if (!nest) nest = std::make_unique<CPirateNest>();
    return *nest;
}

void CShipManager::FreeNest(int slot) {
    if (slot >= 0 && slot < kNestSlots) m_nests[slot].reset();
}

// A nest's ships are threaded by `nextOfOwner`, the same link a merchant's fleet uses, so a ship
// can be in one fleet or the other but not in both.
int CShipManager::CountPirateNestShips() const {
    int n = 0;
    for (const auto& nest : m_nests)
        if (nest) n += CountFleet(nest->fleet);
    return n;
}

void CShipManager::RemoveFromNests(uint16_t ship) {
    for (auto& nest : m_nests)
        if (nest) nest->RemoveFromFleet(*this, ship);
}

// Puts a hazard on the chart by giving a free slot a marker ship, which then takes part in the x
// chain like any other ship. Returns false, with the slots unchanged, when all of them are taken
// or no ship record can be had.
bool CShipManager::AddHazard(CWorld& world, const CTownTable& towns, uint8_t kind, uint16_t lifetime, uint16_t x,
                             uint16_t y) {
    for (int slot = 0; slot < kHazardSlots; ++slot) {
        SeaHazard& h = hazards[static_cast<size_t>(slot)];
        // A slot counts as taken while its marker index lies inside the ship pool.
        if (h.ship < ShipCount()) continue;
        uint16_t marker = kNoIndex;
        // The slot number goes in as the town, so AllocShip leaves it in the marker's `tradeTown`.
        // The place it gives the marker is replaced below.
        CShip* m = AllocShip(world, towns, &marker, static_cast<uint8_t>(slot), ShipKind::HazardMarker);
        if (!m) return false;
        h.ship = marker;
        h.kind = kind;
        h.lifetime = lifetime;
        h.redraw = 0;
        h.x = x;
        h.y = y;
        // The position has to be set before the insertion, which sorts by chart x.
        m->SetChartPos(static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
        InsertByX(marker, kNoIndex);
        GameView().RedrawSeaChart();
        return true;
    }
    return false;
}

int CShipManager::CountFleet(uint16_t firstShip) const {
    int count = 0;
    m_ships.ForEachInChain(firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip&) { ++count; });
    return count;
}

// ---------------------------------------------------------------- pools

CShip* CShipManager::AllocShip(CWorld& world, const CTownTable& towns, uint16_t* outIndex, uint8_t town,
                               ShipKind kind) {
    const uint16_t before = m_ships.Size();
    const uint16_t index = m_ships.Alloc();
    // The screens keep a drawn route per ship record.
    if (m_ships.Size() != before) GameView().ResizeShipRoutes(ShipCount());
    if (index == kNoIndex) {
        if (outIndex) *outIndex = kNoIndex;
        return nullptr;
    }
    CShip& s = m_ships[index];
    const uint32_t now = world.tick;
    // Init runs before the switch, so that the state, links and build time set for each kind are
    // the ones that remain.
    s.Init(now);
    s.holdCount = 0;
    switch (kind) {
    case ShipKind::Building: {
        s.state = kShipBuilding;
        // The new record becomes the tail, so its own link has to end the list before the list is
        // made to point at it.
        s.next = kNoIndex;
        // Ships are built in order: the new one goes at the end of the list.
        m_ships.LinkWhere(TownBuildingList(world, town), &CShip::next, [](uint16_t, const CShip&) { return false; }) =
            index;
        break;
    }
    case ShipKind::InPort:
        s.state = kShipIdle;
        PushPortList(index);
        break;
    case ShipKind::LaidUp:
        s.state = kShipLaidUp;
        PushPortList(index);
        // Spreads the build times of laid-up ships: with a low byte of 16 and index 3, the ship
        // dates from (16 + 3) * 256 = 4864 ticks ago. The arithmetic is unsigned, so early in a
        // game the result wraps below zero.
        s.builtTick = now - (s.builtTick & 0xFF) * 256 - static_cast<uint32_t>(index) * 256;
        break;
    case ShipKind::Pirate:
        s.state = kShipPirate;
        // The age comes from the low byte of the clock: at tick 0x1203 that byte is 3, which makes
        // the ship 3072 ticks old. Like the laid-up case, this can wrap.
        s.builtTick = now - (now & 0xFF) * 1024;
        // A pirate enters neither the port list nor the sea list here; its links are ended and the
        // caller has to place it.
        s.nextOfOwner = s.next = kNoIndex;
        break;
    case ShipKind::HazardMarker:
        s.state = kShipHazard;
        s.convoy = s.nextOfOwner = s.next = kNoIndex;
        break;
    }
    s.PlaceInTown(world, towns, town);
    s.tradeTown = town;
    if (outIndex) *outIndex = index;
    return &s;
}

// Works in two stages. The path, captain, x neighbours and route stop are given up even by a
// record that is already free; the fleet, the chains and the record itself are dealt with only for
// one still in use. An index outside the pool does nothing.
void CShipManager::DeleteShip(CWorld& world, uint32_t localMerchant, uint16_t index) {
    if (index >= m_ships.Size()) return;
    CShip& s = m_ships[index];
    GameView().OnShipRemoved(index, 23);
    s.ClearPath(localMerchant, index);
    ReleaseCaptain(s.captain);
    DetachShipLinks(index);
    if (s.routeStop != kNoIndex) ReleaseRouteStop(s.routeStop);
    s.routeStop = kNoIndex;
    // A record already free (or already deleted and held by a mission) is in
    // a chain of its own; deleting it again must not thread it twice.
    if (s.state == kShipFree || s.state == 0xFFFF) return;

    s.state = kShipFree;
    if (CMerchant* owner = world.GetMerchant(s.owner)) {
        m_ships.Unlink(owner->firstShip, &CShip::nextOfOwner, index);
        // The count is taken again from the chain, not lowered by one, so that the two agree even
        // if they had drifted apart.
        owner->shipCount = CountFleet(owner->firstShip);
        s.owner = 255;
    } else {
        // With no merchant as owner, the ship can only be threaded through a nest's fleet, so all
        // nests are asked to drop it.
        RemoveFromNests(index);
    }
    s.nextOfOwner = kNoIndex;

    // Out of whichever chain holds it. Every town's yard lists are searched:
    // a ship left in one after its record was freed would corrupt the chain.
    if (!UnlinkFromChain(portList, index) && !UnlinkFromChain(seaList, index)) {
        bool found = false;
        const uint32_t towns = std::min<uint32_t>(world.GetTownCount(), kMaxTownLists);
        for (uint32_t t = 0; t < towns && !found; ++t)
            found = UnlinkFromChain(TownBuildingList(world, static_cast<uint8_t>(t)), index) ||
                    UnlinkFromChain(TownRepairList(world, static_cast<uint16_t>(t)), index);
    }
    // A convoy's members hang on the convoy's own chain, not on the port or sea list. Totals are
    // rebuilt only if the ship was really unlinked from it.
    if (CConvoy* c = GetConvoy(s.convoy); c && c->IsUsed()) {
        if (UnlinkFromChain(c->firstShip, index)) c->UpdateTotals(*this);
    }
    // A ship still held by a mission must not have its index reused, so it waits in the held list
    // until ReleaseShip sees its count at zero. The `next` link is free for this because the ship
    // was unlinked above.
    if (s.holdCount > 0) {
        s.next = heldShips;
        heldShips = index;
    } else {
        m_ships.Free(index);
    }
}

uint16_t CShipManager::AllocCaptain(const CWorld& world, bool pirate) {
    const uint16_t index = m_persons.Alloc();
    if (index == kNoIndex) return kNoIndex;
    CCaptain& p = m_persons[index];
    // Only pirates come with a wage; other persons are paid once hired.
    const PersonNameCounts names =
        m_names ? PersonNameCounts{m_names->MaleCount(), m_names->FamilyCount()} : PersonNameCounts{};
    p.InitPerson(world, index, !pirate, names);
    return index;
}

bool CShipManager::IsPersonFree(uint16_t index) const { return m_persons.IsFree(index); }

// Clears the caller's reference first, so that even a stale index does not stay behind. The check
// for a free person keeps the same record from being freed twice.
void CShipManager::ReleaseCaptain(uint16_t& ref) {
    const uint16_t index = ref;
    ref = kNoIndex;
    if (index >= m_persons.Size() || IsPersonFree(index)) return;
    m_persons.Free(index);
}

void CShipManager::GrowConvoys() {
    if (m_convoys.FreeHead() < m_convoys.Size()) return;
    m_convoys.Grow();
}

// Founds a convoy around one ship, copying the ship's owner, towns, class and capacity, and puts
// it at the front of `listHead`. The caller chooses the list that fits where the ship is. Gives
// kNoIndex for a bad ship index or when the pool still has no free record after growing.
uint16_t CShipManager::NewConvoy(uint16_t& listHead, uint16_t ship) {
    GrowConvoys();
    if (m_convoys.FreeHead() >= m_convoys.Size() || ship >= m_ships.Size()) return kNoIndex;
    const uint16_t index = m_convoys.Alloc();
    CConvoy& c = m_convoys[index];
    c.next = listHead;
    listHead = index;
    const CShip& s = m_ships[ship];
    c.owner = s.owner;
    c.classMask = s.shipClass;
    c.town = s.town;
    c.fromTown = s.fromTown;
    c.destTown = s.destTown;
    c.capacity = s.capacity;
    c.changeFlags |= kShipChangedHands;
    m_ships[ship].convoy = index;
    c.Init(*this, ship, kConvoyOwnersOnly);
    // The timer and state are set after Init so that these values stand, whatever Init leaves in
    // them.
    c.timer = 256;
    c.state = s.state;
    return index;
}

// Deletes a convoy with its members. It has to stay marked as used during the walk, because
// DeleteShip takes a member out of a convoy's chain only while that convoy is in use.
void CShipManager::FreeConvoy(CWorld& world, uint32_t localMerchant, uint16_t index) {
    if (index >= m_convoys.Size()) return;
    CConvoy& c = m_convoys[index];
    GameView().OnConvoyRemoved(index);
    if (!c.IsUsed()) return;
    // DeleteShip unlinks the member; a member it cannot unlink (already
    // free, or naming another convoy) is passed over and cut off below. The
    // walk has read each member's link before the ship is deleted.
    m_ships.ForEachInChain(c.firstShip, &CShip::next,
                           [&](uint16_t ship, CShip&) { DeleteShip(world, localMerchant, ship); });
    c.firstShip = kNoIndex;
    m_convoys.Unlink(convoyList, &CConvoy::next, index);
    m_convoys.Free(index);
    c.state = 255;
}

// The count stops at 250, within its byte, so that further holds cannot wrap it to zero and make a
// held record look unheld.
void CShipManager::HoldShip(uint16_t index) {
    if (index < m_ships.Size() && m_ships[index].holdCount < 250) ++m_ships[index].holdCount;
}

// Takes back one hold. A ship that has not been deleted only loses the count; it is in no held
// list and stays where it is. The sweep runs even when the index is out of range.
void CShipManager::ReleaseShip(uint16_t index) {
    if (index < m_ships.Size() && m_ships[index].holdCount > 0) --m_ships[index].holdCount;
    // Every held ship no mission holds any more goes back to the free list.
    m_ships.ForEachInChain(heldShips, &CShip::next, [&](uint16_t i, const CShip& s) {
        if (s.holdCount != 0) return;
        // Unlinking during the walk relies on the walk having read the next link before it calls
        // this function.
        m_ships.Unlink(heldShips, &CShip::next, i);
        m_ships.Free(i);
    });
}

// ---------------------------------------------------------------- naming

uint16_t CShipManager::NextShipNameIndex() {
    // Without name lists, or with an empty one, there is no index to give and the callers leave
    // the ship unnamed.
    const uint32_t count = m_names ? m_names->ShipCount() : 0;
    if (count == 0) return kNoIndex;
    // 307 is prime and the step is never a multiple of it, so the cycle
    // reaches a valid name within 307 steps.
    for (int i = 0; i < kNameCycle; ++i) {
        // For example, index 300 with a step of 15 gives 315 % 307 = 8. An index past the end of
        // the list is passed over by stepping again. No index comes twice within one full cycle.
        nameIndex = static_cast<uint16_t>((nameIndex + nameStep) % kNameCycle);
        if (nameIndex < count) return nameIndex;
    }
    return kNoIndex;
}

// Gives a ship the next name of the cycle; if there is none, the ship keeps what it has. A valid
// index also proves that `m_names` is set.
void CShipManager::NameNewShip(CShip& ship) {
    const uint16_t index = NextShipNameIndex();
    if (index == kNoIndex) return;
    ship.nameIndex = index;
    const std::string_view text = m_names->GetShipName(index);
    // The whole field is cleared because a save writes all of its bytes, and at most 31 are copied
    // so that the terminating zero stays.
    std::memset(ship.name, 0, sizeof ship.name);
    std::memcpy(ship.name, text.data(), std::min<size_t>(text.size(), sizeof ship.name - 1));
    ship.changeFlags |= kShipChangedName;
}

// ---------------------------------------------------------------- queries

void CShipManager::ResetChangeFlags() {
    for (CShip& s : m_ships) s.changeFlags = 0;
    for (CConvoy& c : m_convoys) c.changeFlags = 0;
}

namespace {
template <typename Fn>
void ForFleet(const ShipPool& ships, uint16_t first, Fn fn) {
    ships.ForEachInChain(first, &CShip::nextOfOwner, fn);
}
} // namespace

// Fills the four local counters. A convoy counts once, through its lead ship, and its other
// members are passed over. An unknown merchant leaves all four at zero.
void CShipManager::CountMerchantShips(const CWorld& world, uint16_t merchant) {
    localInPort = localAtSea = localConvoysInPort = localConvoysAtSea = 0;
    const CMerchant* owner = world.GetMerchant(merchant);
    if (!owner) return;
    ForFleet(m_ships, owner->firstShip, [&](uint16_t i, const CShip& s) {
        const CConvoy* c = GetConvoy(s.convoy);
        if (!c) {
            // States 0 to 4 and the two holding-off states count as in port, and 15 as at sea. A
            // ship in any other state, such as in repair or under construction, counts in neither.
            if (s.state <= kShipToYard || s.state == kShipHoldingOff || s.state == kShipHoldingOff2) ++localInPort;
            else if (s.state == kShipAtSea) ++localAtSea;
        } else if (c->lead == i) {
            // Unlike for single ships, the holding-off states are not included here, so such a
            // convoy appears in neither count.
            if (s.state < 5) ++localConvoysInPort;
            else if (s.state == kShipAtSea) ++localConvoysAtSea;
        }
    });
}

// Index 0 of both results is for human merchants, index 1 for the others. Lost ships are left out;
// a ship is captained when its captain index lies inside the person pool.
void CShipManager::CountShipsAndCaptains(const CWorld& world, int captained[2], int ships[2]) const {
    captained[0] = captained[1] = ships[0] = ships[1] = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& owner = *world.GetMerchant(m);
        const int side = owner.IsHuman() ? 0 : 1;
        ForFleet(m_ships, owner.firstShip, [&](uint16_t, const CShip& s) {
            if (s.state == kShipLost) return;
            ++ships[side];
            if (s.captain < m_persons.Size()) ++captained[side];
        });
    }
}

// Only the port list is walked, so ships on a yard list or a convoy's chain are not counted. The
// guard ends the walk if a damaged chain loops back on itself.
int CShipManager::CountShipsInTown(uint8_t town) const {
    int n = 0;
    for (uint16_t i = portList, guard = 0; i < m_ships.Size() && guard <= m_ships.Size(); i = m_ships[i].next, ++guard)
        if (m_ships[i].town == town) ++n;
    return n;
}

int CShipManager::CountConvoyShips(uint16_t convoy) const {
    const CConvoy* c = GetConvoy(convoy);
    return c ? c->CountShips(*this) : 0;
}

// Lists the merchant's ships in a town that pass one of ten filters, in fleet order. An unknown
// merchant gives no value at all, while an unknown filter or no match gives an empty list. `value`
// is read only by filter 9.
std::optional<std::vector<uint16_t>> CShipManager::ListShipsInTown(const CWorld& world, uint16_t merchant,
                                                                   uint8_t town, int filter, int value) const {
    const CMerchant* owner = world.GetMerchant(merchant);
    if (!owner) return std::nullopt;
    std::vector<uint16_t> out;
    // This test is the whole difference between filters 6 and 7, which share one case below.
    if (filter == 6 && !(owner->guildMask & (1u << (town % 32)))) return out;

    // Bit 0 of `autoFlags` shuts a ship out of the filters that ask for a free one.
    auto isFree = [](const CShip& s) { return (s.autoFlags & 1) == 0; };
    auto isLead = [&](uint16_t i, const CShip& s) {
        const CConvoy* c = GetConvoy(s.convoy);
        return c && c->lead == i;
    };
    // Every member of a convoy that belongs to the merchant and passes `test`.
    auto addMembers = [&](const CShip& lead, auto test) {
        // The convoy is used without a null check, so call this only for a ship that isLead has
        // accepted. The members' owners are tested because a convoy can hold ships of several
        // merchants.
        const CConvoy* c = GetConvoy(lead.convoy);
        for (uint16_t m = c->firstShip, guard = 0; m < m_ships.Size() && guard <= m_ships.Size();
             m = m_ships[m].next, ++guard)
            if (m_ships[m].owner == merchant && test(m_ships[m])) out.push_back(m);
    };
    // More than 10 is needed in either place: a hold with exactly 10 internal units of a weapon
    // good, or 10 filled slots, does not count.
    auto armed = [](const CShip& s) {
        for (int g = kFirstWeaponGood; g < kGoodsCount; ++g)
            if (s.cargo[g] > 10) return true;
        return s.CountWeapons() > 10;
    };

    ForFleet(m_ships, owner->firstShip, [&](uint16_t i, const CShip& s) {
        if (s.town != town) return;
        const bool inConvoy = GetConvoy(s.convoy) != nullptr;
        const bool damaged = s.hull < s.maxHull;
        switch (filter) {
        case 0:
            if ((s.state == 0 || s.state == 1) && isFree(s)) out.push_back(i);
            break;
        // Ships needing repair. A convoy is listed once, by its lead, if any member is damaged,
        // even when the lead itself is whole; its other members never appear by themselves.
        case 1:
            if (!isFree(s)) break;
            if (isLead(i, s)) {
                const CConvoy* c = GetConvoy(s.convoy);
                if (!(c->flags & kConvoyOwnersOnly) || c->state >= 2) break;
                bool anyDamaged = false;
                for (uint16_t m = c->firstShip, guard = 0; m < m_ships.Size() && guard <= m_ships.Size();
                     m = m_ships[m].next, ++guard)
                    anyDamaged |= m_ships[m].hull < m_ships[m].maxHull;
                if (anyDamaged) out.push_back(i);
            } else if (!inConvoy && s.state < 2 && damaged) {
                out.push_back(i);
            }
            break;
        case 2:
            if (!inConvoy && s.state < 2 && s.level < 2 && isFree(s)) out.push_back(i);
            break;
        // Ships without a captain. A convoy lead brings in each of the merchant's members lacking
        // one, itself included only if it lacks one too.
        case 3:
            if (s.state >= 2) break;
            if (isLead(i, s)) {
                if (isFree(s)) addMembers(s, [&](const CShip& m) { return m.captain >= m_persons.Size(); });
            } else if (!inConvoy && s.captain >= m_persons.Size()) {
                out.push_back(i);
            }
            break;
        case 4:
            // Passes only classes with bit 1 clear, so 0 and 1 pass while 2 and 3 do not. Convoy
            // members are allowed.
            if (s.state < 2 && !(s.shipClass & 2)) out.push_back(i);
            break;
        case 5:
            // The hull must be above a quarter of its maximum: of 1000, 250 fails and 251 passes.
            if (s.captain >= m_persons.Size() && !inConvoy && s.hull > s.maxHull / 4 && s.state < 2)
                out.push_back(i);
            break;
        case 6:
        case 7:
            if (!inConvoy && isFree(s) && (s.state == 0 || s.state == 1)) out.push_back(i);
            break;
        // For a convoy only the lead's arms are looked at; if they suffice, all the merchant's
        // members are listed, armed or not.
        case 8:
            if (s.state >= 2 || !isFree(s)) break;
            if (isLead(i, s)) {
                if (armed(s)) addMembers(s, [](const CShip&) { return true; });
            } else if (!inConvoy && armed(s)) {
                out.push_back(i);
            }
            break;
        case 9:
            if (!inConvoy && s.state < 2 && s.CanLeadConvoy(*this) && s.strength >= value) out.push_back(i);
            break;
        default:
            break;
        }
    });
    return out;
}

// Sums up a fleet given by its first ship, leaving out ships lost or still being built. With none
// left to count, the percentages keep their initial values.
FleetStatistics CShipManager::GetFleetStatistics(uint16_t firstShip) const {
    FleetStatistics st;
    int counted = 0;
    float loadSum = 0.0f;
    int64_t hull = 0, maxHull = 0;
    ForFleet(m_ships, firstShip, [&](uint16_t, const CShip& s) {
        if (s.state == kShipLost || s.state == kShipBuilding) return;
        ++counted;
        if (s.captain < m_persons.Size()) ++st.captained;
        // A ship that never sailed has no load figure yet.
        if (s.voyages > 0) loadSum += s.loadFactorSum * 100.0f / static_cast<float>(s.voyages);
        // A ship with no hull left is kept out of both sums, so its maximum does not weigh on the
        // ratio.
        if (s.hull > 0) {
            hull += s.hull;
            maxHull += s.maxHull;
        }
        st.crew += s.crew;
    });
    if (counted > 0) {
        // The divisor includes ships that never sailed, which add nothing to the sum: one ship
        // averaging 80 and one unsailed give 40.
        st.loadPercent = static_cast<int>(loadSum / static_cast<float>(counted));
        const int64_t per = maxHull / 100;
        st.hullPercent = per > 0 ? static_cast<int>(hull * 100 / per) : 0;
    }
    return st;
}

void CShipManager::RemoveFromPortList(uint16_t index) {
    if (index < m_ships.Size()) UnlinkFromChain(portList, index);
}

void CShipManager::ReplaceRouteStop(uint16_t oldStop, uint16_t newStop) {
    for (CShip& s : m_ships)
        if (s.routeStop == oldStop) s.routeStop = newStop;
}

int CShipManager::SumLocalFreeRoom(uint32_t localMerchant, uint16_t convoy, int unit) const {
    const CConvoy* c = GetConvoy(convoy);
    if (!c) return 0;
    int sum = 0;
    for (uint16_t m = c->firstShip, guard = 0; m < m_ships.Size() && guard <= m_ships.Size();
         m = m_ships[m].next, ++guard)
        if (m_ships[m].owner == localMerchant) sum += m_ships[m].GetCargoRoom(unit);
    return sum;
}

// Rebuilds each town's expected deliveries from zero. Single ships come from the sea list and
// convoy members from their convoys' chains; as both use the `next` link, no ship is added twice.
void CShipManager::RecountIncomingGoods(CWorld& world) {
    const uint32_t towns = world.GetTownCount();
    for (uint32_t t = 0; t < towns; ++t) world.GetTown(t)->deliveries.fill(0);
    auto add = [&](const CShip& s, uint32_t town) {
        if (CTown* t = world.GetTown(town))
            for (int g = 0; g < kGoodsCount; ++g) t->deliveries[g] += s.cargo[g];
    };
    for (uint16_t i = seaList, guard = 0; i < m_ships.Size() && guard <= m_ships.Size(); i = m_ships[i].next, ++guard)
        if (m_ships[i].destTown < towns) add(m_ships[i], m_ships[i].destTown);
    for (uint16_t ci = convoyList, guard = 0; ci < m_convoys.Size() && guard <= m_convoys.Size();
         ci = m_convoys[ci].next, ++guard) {
        const CConvoy& c = m_convoys[ci];
        if (c.state != kShipAtSea || c.destTown >= towns) continue;
        // Members are credited to the convoy's destination, not to their own `destTown`.
        for (uint16_t m = c.firstShip, g2 = 0; m < m_ships.Size() && g2 <= m_ships.Size(); m = m_ships[m].next, ++g2)
            add(m_ships[m], c.destTown);
    }
}

bool CShipManager::IsInShelteredZone(int x, int y) {
    // Each row is left, top, right, bottom in chart points, edges included: (442, 1521) lies in
    // the first zone and (441, 1521) does not.
    static constexpr int kZones[3][4] = {{442, 1521, 658, 1691}, {2265, 147, 2332, 453}, {1497, 1263, 1578, 1444}};
    for (const auto& z : kZones)
        if (x >= z[0] && x <= z[2] && y >= z[1] && y <= z[3]) return true;
    return false;
}

// ---------------------------------------------------------------- x chain

void CShipManager::DetachShipLinks(uint16_t ship) {
    if (ship >= m_ships.Size()) return;
    CShip& s = m_ships[ship];
    if (s.prevByX < m_ships.Size() && m_ships[s.prevByX].nextByX == ship) m_ships[s.prevByX].nextByX = s.nextByX;
    if (s.nextByX < m_ships.Size() && m_ships[s.nextByX].prevByX == ship) m_ships[s.nextByX].prevByX = s.prevByX;
    s.prevByX = s.nextByX = kNoIndex;
}

// The ship goes left past every neighbour at or right of its x, else right
// past every one left of it: in a sorted chain, just before the first ship
// at or right of it. The walk reads only the passed ships' x and links;
// the chain is then mended at the two ends, as swapping it along one
// neighbour at a time would leave it. A neighbour not linked back cuts the
// chain on that side.
void CShipManager::ResortByX(uint16_t ship) {
    const size_t n = m_ships.Size();
    CShip& s = m_ships[ship];
    const int x = s.ChartX();
    const uint16_t l = s.prevByX, r = s.nextByX;
    if (l < n && m_ships[l].nextByX != ship) {
        s.prevByX = kNoIndex;
    } else if (l < n && m_ships[l].ChartX() >= x) {
        PlaceLeftOf(ship, l, l, 1);
        return;
    }
    if (r >= n) return;
    if (m_ships[r].prevByX != ship) {
        s.nextByX = kNoIndex;
        return;
    }
    if (m_ships[r].ChartX() >= x) return;
    // With neighbours at x 10, ship, 20, 30 and the ship now at 25, the walk stops with `last` at
    // 20 and `q` at 30. The chain becomes 10, 20, ship, 30.
    uint16_t last = r, q = m_ships[r].nextByX;
    for (size_t guard = 1; guard <= n && q < n && m_ships[q].ChartX() < x; ++guard) {
        last = q;
        q = m_ships[q].nextByX;
    }
    // Read again and not taken from `l`, because the left link may have been cut above.
    const uint16_t left = s.prevByX;
    if (left < n) m_ships[left].nextByX = r;
    m_ships[r].prevByX = left;
    m_ships[last].nextByX = ship;
    if (q < n) m_ships[q].prevByX = ship;
    s.prevByX = last;
    s.nextByX = q;
}

// The inline re-sort has already read the first two ships of a longer walk
// left; the walk goes on from the second without reading them again.
void CShipManager::PlaceLeftOf(uint16_t ship, uint16_t l, uint16_t first, size_t steps) {
    // `l` is the ship's old left neighbour and `first` the leftmost ship already known to belong
    // right of it. `steps` counts the ships already passed, so that the guard bounds the whole
    // walk.
    const size_t n = m_ships.Size();
    CShip& s = m_ships[ship];
    const int x = s.ChartX();
    const uint16_t r = s.nextByX;
    uint16_t p = m_ships[first].prevByX;
    for (size_t guard = steps; guard <= n && p < n && m_ships[p].ChartX() >= x; ++guard) {
        first = p;
        p = m_ships[p].prevByX;
    }
    // Closes the gap the ship leaves, then opens one between `p` and `first`. From 10, 20, ship,
    // 30 with the ship now at 15, `l` and `first` are both 20: it gets 30 on its right and the
    // ship on its left.
    m_ships[l].nextByX = r;
    if (r < n) m_ships[r].prevByX = l;
    if (p < n) m_ships[p].nextByX = ship;
    m_ships[first].prevByX = ship;
    s.prevByX = p;
    s.nextByX = first;
}

// Enters a ship into the x chain next to a known neighbour, or else beside the head of the sea
// list, and sorts it from there. The closer `nextTo` lies in x, the shorter the walk. A ship
// already linked is only sorted again.
void CShipManager::InsertByX(uint16_t ship, uint16_t nextTo) {
    if (ship >= m_ships.Size()) return;
    CShip& s = m_ships[ship];
    const bool linkedLeft = s.prevByX < m_ships.Size() && m_ships[s.prevByX].nextByX == ship;
    const bool linkedRight = s.nextByX < m_ships.Size() && m_ships[s.nextByX].prevByX == ship;
    if (linkedLeft || linkedRight) {
        SortByX(ship);
        return;
    }
    DetachShipLinks(ship);
    uint16_t anchor = nextTo < m_ships.Size() ? nextTo : seaList;
    // With no other ship to stand beside, the ship stays unlinked; a later one can still be
    // anchored to it.
    if (anchor >= m_ships.Size() || anchor == ship) return;
    CShip& a = m_ships[anchor];
    s.prevByX = anchor;
    s.nextByX = a.nextByX;
    if (a.nextByX < m_ships.Size()) m_ships[a.nextByX].prevByX = ship;
    a.nextByX = ship;
    SortByX(ship);
}

void CShipManager::RemoveFromSeaList(uint16_t ship) {
    if (ship >= m_ships.Size()) return;
    DetachShipLinks(ship);
    UnlinkFromChain(seaList, ship);
    // Ships still at sea must not keep the departed one in their sighted slots. The ship is
    // already off the list, so its own slots are not touched.
    for (uint16_t i = seaList, guard = 0; i < m_ships.Size() && guard <= m_ships.Size(); i = m_ships[i].next, ++guard)
        for (uint16_t& c : m_ships[i].contacts)
            if (c == ship) c = kNoIndex;
    GameView().FreeShipRoute(ship);
}

void CShipManager::ReturnToSea(uint16_t ship) {
    if (ship >= m_ships.Size()) return;
    // This must come before PushSeaList: as head of the sea list the ship would be its own anchor
    // and InsertByX would leave it unlinked.
    InsertByX(ship, kNoIndex);
    // Rounds each good down to whole trade units, so part units aboard are dropped on the way out.
    m_ships[ship].RecountCargo();
    PushSeaList(ship);
    m_ships[ship].town = 255;
}

// A consistency check: counts how often a record appears on the chains that run through `next`,
// the free list included. A result of 1 means it is in one place only; more means that it has been
// threaded twice.
int CShipManager::CountChainsHolding(const CWorld& world, uint16_t ship) const {
    int n = 0;
    auto scan = [&](uint16_t head) {
        m_ships.ForEachInChain(head, &CShip::next, [&](uint16_t i, const CShip&) { n += i == ship; });
    };
    scan(portList);
    scan(seaList);
    scan(m_ships.FreeHead());
    scan(heldShips);
    const uint32_t towns = std::min<uint32_t>(world.GetTownCount(), kMaxTownLists);
    for (uint32_t t = 0; t < towns; ++t) {
        scan(world.GetTown(t)->shipyardOrderHead);
        scan(world.GetTown(t)->shipyardRepairHead);
    }
    for (const CConvoy& c : m_convoys)
        if (c.IsUsed()) scan(c.firstShip);
    return n;
}

} // namespace velmora
