// The ship manager's save block: header, persons, ships (with their stored
// paths), convoys, sea hazards and the pirate settlements. The writer always
// writes the current format; the reader takes the formats back to 98.

#include "common/ByteStream.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <cstring>
#include <memory>
#include <type_traits>

namespace velmora {

namespace {

constexpr uint16_t kOldestFormat = 98;
constexpr uint8_t kNestMarker = 127;

bool ValidTown(const CWorld& world, uint8_t t) { return t < world.GetTownCount(); }

// The approach point of a town's table entry.
ChartPoint Approach(const CWorld& world, const CTownTable& towns, uint8_t town) {
    const TownTableEntry& e = towns.Get(town < kMaxTowns ? world.townTableIndex[town] : 255);
    return {static_cast<int16_t>(e.approachX), static_cast<int16_t>(e.approachY)};
}

// Whether the ship's path is written with the ship, or rebuilt from the
// navigator's town route on load.
uint8_t PathStored(const CWorld& world, const CShip& s) {
    if (!s.path) return 0;
    if (!ValidTown(world, s.fromTown) || !ValidTown(world, s.destTown)) return 1;
    return s.ownPath;
}

// The pool sizes and free heads the block header gives.
struct PoolCounts {
    uint16_t persons = 0, ships = 0, convoys = 0;
    uint16_t freePerson = kNoIndex, freeShip = kNoIndex, freeConvoy = kNoIndex;
};

// The block header after its format word: chain heads, the naming cycle,
// pool sizes and the sea ranges.
template <class Archive> void ReadWriteHeader(Archive& ar, CShipManager& sm, PoolCounts& counts) {
    ar.U16(counts.freePerson);
    ar.U16(counts.freeShip);
    ar.U16(counts.freeConvoy);
    ar.U16(sm.portList);
    ar.U16(sm.seaList);
    ar.U16(sm.convoyList);
    ar.U16(sm.nameIndex);
    ar.U16(sm.nameStep);
    ar.U16(counts.persons);
    ar.U16(counts.ships);
    ar.U16(counts.convoys);
    ar.U16(sm.heldShips);
    ar.U16(sm.attackRange2);
    ar.U16(sm.contactRange2);
    ar.U16(sm.contactWindow);
    ar.U16(sm.oldNestCount);
}

// The whole block as the writer and the counter see it; the reader checks
// as it goes and has its own steps (LoadInto).
template <class Archive> void WriteBlock(Archive& ar, CShipManager& sm, const CWorld& world) {
    uint16_t version = CShipManager::kSaveVersion;
    ar.U16(version);
    PoolCounts counts{sm.PersonCount(),           sm.ShipCount(),           sm.ConvoyCount(),
                      sm.Persons().FreeHead(), sm.Ships().FreeHead(), sm.Convoys().FreeHead()};
    ReadWriteHeader(ar, sm, counts);
    for (uint16_t i = 0; i < counts.persons; ++i) sm.GetPerson(i)->ReadWrite(ar);
    for (uint16_t i = 0; i < counts.ships; ++i) {
        CShip& s = *sm.GetShip(i);
        SavedPath saved{PathStored(world, s)};
        s.ReadWrite(ar, saved);
    }
    for (uint16_t i = 0; i < counts.convoys; ++i) sm.GetConvoy(i)->ReadWrite(ar);
    for (SeaHazard& h : sm.hazards) h.ReadWrite(ar);
    // The pirate settlements' slots: a marker byte each, and the record of
    // an existing one.
    for (int i = 0; i < CShipManager::kNestSlots; ++i) {
        const CPirateNest* nest = sm.Nest(i);
        uint8_t marker = nest ? kNestMarker : 0;
        ar.U8(marker);
        if (!nest) continue;
        if constexpr (std::is_same_v<Archive, SizeArchive>) ar.size += nest->GetSaveSize();
        else nest->Save(ar.Writer());
    }
}

void LoadShip(ReadArchive& ar, CShip& s, const CWorld& world, const CTownTable& towns,
              const CSeaNavigator& navigator) {
    s = CShip{};
    SavedPath saved;
    s.ReadWrite(ar, saved);
    if (!s.IsUsed()) return;
    if (!saved.stored && saved.had) {
        // A town-to-town path: the navigator's route between the two towns.
        SeaRoutePtr route;
        const bool owned = navigator.FindRoute(world, towns,
            {Approach(world, towns, s.fromTown), Approach(world, towns, s.destTown)}, route);
        s.path = std::move(route);
        s.ownPath = s.path && owned ? 1 : 0;
    }
    // The hold comes back as it was saved, part units included (a captain's
    // sale leaves them until the next recount): rounding them here would
    // lose cargo and make the loaded game differ from the one saved.
    s.RecountLoad();
}

} // namespace

size_t CShipManager::GetSaveSize(const CWorld& world) const {
    SizeArchive ar(kSaveVersion);
    WriteBlock(ar, const_cast<CShipManager&>(*this), world);
    return ar.size;
}

void CShipManager::Save(const CWorld& world, ByteWriter& w) const {
    WriteArchive ar(w, kSaveVersion);
    WriteBlock(ar, const_cast<CShipManager&>(*this), world);
}

namespace {

// Chains of a loaded block must end and must not share a ship: a loop would
// hang the tick, a shared ship would corrupt two lists at once.
class ChainCheck {
public:
    explicit ChainCheck(size_t count) : m_seen(count, false) {}
    bool Walk(const ShipPool& ships, uint16_t head) {
        for (size_t steps = 0; head < ships.Size(); ++steps) {
            if (m_seen[head]) return false;
            m_seen[head] = true;
            head = ships[head].next;
        }
        return true;
    }

private:
    std::vector<bool> m_seen;
};

bool ConvoyChainEnds(const ConvoyPool& convoys, uint16_t head, std::vector<bool>& seen) {
    while (head < convoys.Size()) {
        if (seen[head]) return false;
        seen[head] = true;
        head = convoys[head].next;
    }
    return true;
}

} // namespace

bool CShipManager::LoadInto(ByteReader& r, std::string& error, const CWorld& world, const CTownTable& towns,
                            const CSeaNavigator& navigator) {
    const uint16_t version = r.U16();
    if (!r.Ok()) {
        error = "the ship block is cut short";
        return false;
    }
    if (version > kSaveVersion) {
        error = "the ships were saved by a newer version of the game (format " + std::to_string(version) + ")";
        return false;
    }
    if (version < kOldestFormat) {
        error = "the ships were saved in a format too old to read (" + std::to_string(version) + ")";
        return false;
    }
    ReadArchive ar(r, version);
    PoolCounts counts;
    ReadWriteHeader(ar, *this, counts);
    m_persons.SetFreeHead(counts.freePerson);
    m_ships.SetFreeHead(counts.freeShip);
    m_convoys.SetFreeHead(counts.freeConvoy);
    if (!r.Ok()) {
        error = "the ship block header is cut short";
        return false;
    }
    // Every ship record takes at least 4 bytes: a count beyond what is left
    // is a damaged block, not a reason to allocate.
    if (counts.persons * FieldsSize(CCaptain{}, version) + counts.ships * size_t{4} +
            counts.convoys * FieldsSize(CConvoy{}, version) > r.Remaining()) {
        error = "the ship block's record counts exceed its size";
        return false;
    }
    m_persons.Resize(counts.persons);
    for (CCaptain& p : m_persons) p.ReadWrite(ar);
    m_ships.Resize(counts.ships);
    for (CShip& s : m_ships) {
        LoadShip(ar, s, world, towns, navigator);
        if (!r.Ok()) break;
    }
    m_convoys.Resize(counts.convoys);
    for (CConvoy& c : m_convoys) c.ReadWrite(ar);
    for (SeaHazard& h : hazards) h.ReadWrite(ar);
    if (!r.Ok()) {
        error = "the ship block is cut short";
        return false;
    }
    // The oldest format lists its settlements from slot 0 without markers.
    if (version <= kOldestFormat && oldNestCount > kNestSlots) {
        error = "the ship block's settlement count is damaged";
        return false;
    }
    for (int i = 0; i < kNestSlots; ++i) {
        bool present = i < oldNestCount;
        if (version > kOldestFormat) {
            const uint8_t marker = r.U8();
            if (marker != 0 && marker != kNestMarker) {
                error = "the ship block's settlement table is damaged";
                return false;
            }
            present = marker == kNestMarker;
        }
        if (present && !MakeNest(i).Load(r, version, error)) return false;
    }
    if (!r.Ok()) {
        error = "the ship block is cut short";
        return false;
    }

    ChainCheck check(m_ships.Size());
    bool chainsOk = check.Walk(m_ships, portList) && check.Walk(m_ships, seaList) && check.Walk(m_ships, m_ships.FreeHead()) &&
                    check.Walk(m_ships, heldShips);
    std::vector<bool> convoySeen(m_convoys.Size(), false);
    chainsOk = chainsOk && ConvoyChainEnds(m_convoys, convoyList, convoySeen) &&
               ConvoyChainEnds(m_convoys, m_convoys.FreeHead(), convoySeen);
    for (const CConvoy& c : m_convoys)
        if (chainsOk && c.IsUsed()) chainsOk = check.Walk(m_ships, c.firstShip);
    std::vector<bool> personSeen(m_persons.Size(), false);
    for (uint16_t p = m_persons.FreeHead(); chainsOk && p < m_persons.Size(); p = m_persons[p].next) {
        if (personSeen[p]) chainsOk = false;
        personSeen[p] = true;
    }
    if (!chainsOk) {
        error = "the ship block's lists are damaged";
        return false;
    }
    // A settlement's harbour is a chain like the others; its fleet runs
    // through the owner link, which no two fleets share; its convoy is one
    // of the pool's. Every ship of either is a ship in use.
    std::vector<bool> inFleet(m_ships.Size(), false);
    for (const auto& nest : m_nests) {
        if (!nest) continue;
        bool ok = check.Walk(m_ships, nest->harbour) &&
                  (nest->convoy == kNoIndex || nest->convoy < m_convoys.Size());
        for (uint16_t s = nest->harbour; ok && s < m_ships.Size(); s = m_ships[s].next) ok = m_ships[s].IsUsed();
        for (uint16_t s = nest->fleet; ok && s < m_ships.Size(); s = m_ships[s].nextOfOwner) {
            ok = !inFleet[s] && m_ships[s].IsUsed();
            inFleet[s] = true;
        }
        if (!ok) {
            error = "a pirate settlement's fleet or harbour is damaged";
            return false;
        }
    }
    return true;
}

bool CShipManager::Load(CWorld& world, const CTownTable& towns, const CSeaNavigator& navigator, ByteReader& r,
                        std::string* error) {
    auto fresh = std::make_unique<CShipManager>();
    fresh->Clear();
    std::string why;
    if (!fresh->LoadInto(r, why, world, towns, navigator)) {
        if (error) *error = why;
        r.Fail();
        return false;
    }
    // The name lists belong to the state and the route stops to a block of
    // their own, not to this block.
    const CNameLists* names = m_names;
    fresh->m_routes = std::move(m_routes);
    *this = std::move(*fresh);
    m_names = names;

    // The merchants' ship counts are not saved: counted from their fleet lists.
    for (uint16_t m = world.GetMerchantCount(); m-- > 0;) {
        CMerchant& merchant = *world.GetMerchant(m);
        merchant.shipCount = CountFleet(merchant.firstShip);
    }
    GameView().ResizeShipRoutes(ShipCount());
    for (CShip& s : m_ships) {
        if (s.state != kShipAtSea) continue;
        for (uint16_t& c : s.contacts) {
            const CShip* other = GetShip(c);
            if (other && other->state != kShipAtSea && other->state != kShipPirate) c = kNoIndex;
        }
    }
    return true;
}

void CShipManager::RestorePaths(const SeaWay& sea) {
    for (size_t i = m_ships.Size(); i-- > 0;) m_ships[i].RestorePath(sea, *this, static_cast<uint16_t>(i));
}

} // namespace velmora
