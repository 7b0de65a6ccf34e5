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

namespace velmora {

namespace {

constexpr uint32_t kHeaderSize = 34;
constexpr uint32_t kUsedShipSize = 372; // state + the ship at sea without its path + hold and trade
constexpr uint32_t kFreeShipSize = 5;
constexpr uint32_t kHazardTableSize = 192;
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

uint16_t RenumberState(uint16_t state, uint32_t version) {
    if (version < 112 && state >= 10 && state <= 254) ++state;
    if (version <= 112 && state >= 11 && state <= 254) ++state;
    return state;
}

void SaveShip(ByteWriter& w, const CWorld& world, const CShip& s) {
    w.U16(s.state);
    if (!s.IsUsed()) {
        w.U16(s.next);
        w.U8(s.holdCount);
        return;
    }
    // The ship at sea: lists, position, course, hull and crew.
    w.U16(s.nextOfOwner);
    w.U8(s.owner);
    w.U8(s.shipClass);
    w.U8(s.level);
    w.U8(s.heading);
    w.U16BE(s.replanIndex);
    w.I32(s.capacity);
    w.I32(s.maxHull);
    w.U16(s.next);
    w.U16(s.convoy);
    w.U16(s.prevByX);
    w.U16(s.nextByX);
    w.I32(s.hull);
    w.I32(s.posX);
    w.I32(s.posY);
    w.U32(s.path ? 1 : 0);
    w.I32(s.stepX);
    w.I32(s.stepY);
    w.I32(s.speed);
    w.U16(s.pathIndex);
    const uint8_t stored = PathStored(world, s);
    w.U8(stored);
    w.U8(s.fromTown);
    w.U8(s.destTown);
    w.U8(s.town);
    w.U16BE(s.chaseTarget);
    w.U16(s.changeFlags);
    w.I16(s.supplies);
    w.U16(s.crew);
    w.U16(s.captain);
    w.U32(s.departureTick);
    w.I32(s.arrivalTick);
    w.U32(s.builtTick);
    w.U16(s.contacts[0]);
    w.U16(s.contacts[1]);
    if (stored) {
        w.U16(static_cast<uint16_t>(s.path->points.size()));
        for (const ChartPoint& p : s.path->points) {
            w.I16(p.x);
            w.I16(p.y);
        }
    }
    // Its hold and trade: cargo, prices paid, route, weapons and name.
    for (int32_t c : s.cargo) w.I32(c);
    for (float a : s.avgPrice) w.F32(a);
    w.I32(s.cargoValue);
    w.I32(s.routeRevenue);
    w.U32(s.spareAccount);
    w.F32(s.loadFactorSum);
    w.I16(s.voyages);
    w.U16(s.routeStop);
    w.U8(s.autoFlags);
    w.U8(s.holdCount);
    w.U8(s.homeTown);
    w.U8(s.tradeTown);
    w.U16(s.timer);
    w.Bytes(s.weapons, sizeof s.weapons);
    w.U16(s.armedSailors);
    w.U8(s.missionLoads);
    w.U8(s.travellers);
    w.U8(s.nest);
    w.U8(s.pirateHome);
    w.U16(s.spareWord);
    w.U8(s.hostile);
    w.U8(s.formerOwner);
    w.U16BE(s.nameIndex);
    w.Bytes(s.name, sizeof s.name);
}

void LoadShip(ByteReader& r, CShip& s, uint32_t version, const CWorld& world, const CTownTable& towns,
              const CSeaNavigator& navigator) {
    s = CShip{};
    s.state = RenumberState(r.U16(), version);
    if (!s.IsUsed()) {
        s.next = r.U16();
        s.holdCount = version > 130 ? r.U8() : 0;
        s.owner = 255;
        s.nextOfOwner = s.prevByX = s.nextByX = kNoIndex;
        s.ownPath = 0;
        return;
    }
    s.nextOfOwner = r.U16();
    s.owner = r.U8();
    s.shipClass = r.U8();
    s.level = r.U8();
    s.heading = r.U8();
    s.replanIndex = r.U16BE();
    s.capacity = r.I32();
    s.maxHull = r.I32();
    s.next = r.U16();
    s.convoy = r.U16();
    s.prevByX = r.U16();
    s.nextByX = r.U16();
    s.hull = r.I32();
    s.posX = r.I32();
    s.posY = r.I32();
    const bool hadPath = r.U32() != 0;
    s.stepX = r.I32();
    s.stepY = r.I32();
    s.speed = r.I32();
    s.pathIndex = r.U16();
    const uint8_t stored = r.U8();
    s.fromTown = r.U8();
    s.destTown = r.U8();
    s.town = r.U8();
    s.chaseTarget = r.U16BE();
    s.changeFlags = r.U16();
    s.supplies = r.I16();
    s.crew = r.U16();
    s.captain = r.U16();
    s.departureTick = r.U32();
    s.arrivalTick = r.I32();
    s.builtTick = r.U32();
    s.contacts[0] = r.U16();
    s.contacts[1] = r.U16();
    if (stored) {
        const uint16_t n = r.U16();
        auto route = std::make_shared<SeaRoute>();
        if (static_cast<size_t>(n) * 4 <= r.Remaining()) {
            route->points.resize(n);
            for (ChartPoint& p : route->points) {
                p.x = r.I16();
                p.y = r.I16();
            }
        } else {
            r.Fail();
        }
        s.path = std::move(route);
        s.ownPath = 1;
    } else if (hadPath) {
        // A town-to-town path: the navigator's route between the two towns.
        SeaRoutePtr route;
        const bool owned = navigator.FindRoute(world, towns,
            {Approach(world, towns, s.fromTown), Approach(world, towns, s.destTown)}, route);
        s.path = std::move(route);
        s.ownPath = s.path && owned ? 1 : 0;
    }
    for (int32_t& c : s.cargo) c = r.I32();
    for (float& a : s.avgPrice) a = r.F32();
    s.cargoValue = r.I32();
    s.routeRevenue = r.I32();
    s.spareAccount = r.U32();
    s.loadFactorSum = r.F32();
    s.voyages = r.I16();
    s.routeStop = r.U16();
    s.autoFlags = r.U8();
    s.holdCount = r.U8();
    s.homeTown = r.U8();
    s.tradeTown = r.U8();
    s.timer = r.U16();
    r.Bytes(s.weapons, sizeof s.weapons);
    s.armedSailors = r.U16();
    s.missionLoads = r.U8();
    s.travellers = r.U8();
    if (version > 120) {
        s.nest = r.U8();
        s.pirateHome = r.U8();
        s.spareWord = r.U16();
    } else {
        s.nest = 0;
        s.pirateHome = 255;
        s.spareWord = 0;
    }
    s.hostile = r.U8() ? 1 : 0;
    s.formerOwner = r.U8();
    s.nameIndex = r.U16BE();
    r.Bytes(s.name, sizeof s.name);
    s.name[sizeof s.name - 1] = 0;
    s.RecountCargo();
}

} // namespace

uint32_t CShipManager::GetSaveSize(const CWorld& world) const {
    uint32_t size = kHeaderSize + kNestSlots + CCaptain::kSaveSize * PersonCount() +
                    CConvoy::kSaveSize * ConvoyCount() + kHazardTableSize;
    for (const CShip& s : m_ships) {
        if (!s.IsUsed()) {
            size += kFreeShipSize;
            continue;
        }
        size += kUsedShipSize;
        if (PathStored(world, s)) size += 2 + 4 * static_cast<uint32_t>(s.path->points.size());
    }
    return size;
}

void CShipManager::Save(const CWorld& world, ByteWriter& w) const {
    w.U16(kSaveVersion);
    w.U16(m_persons.FreeHead());
    w.U16(m_ships.FreeHead());
    w.U16(m_convoys.FreeHead());
    w.U16(portList);
    w.U16(seaList);
    w.U16(convoyList);
    w.U16(nameIndex);
    w.U16(nameStep);
    w.U16(PersonCount());
    w.U16(ShipCount());
    w.U16(ConvoyCount());
    w.U16(heldShips);
    w.U16(attackRange2);
    w.U16(contactRange2);
    w.U16(contactWindow);
    w.U16(oldNestCount);
    for (const CCaptain& p : m_persons) p.Save(w);
    for (const CShip& s : m_ships) SaveShip(w, world, s);
    for (const CConvoy& c : m_convoys) c.Save(w);
    for (const SeaHazard& h : hazards) {
        w.U16(h.ship);
        w.U16(h.lifetime);
        w.U16(h.x);
        w.U16(h.y);
        w.U16(h.kind);
        w.U16(h.redraw);
    }
    for (int i = 0; i < kNestSlots; ++i) w.U8(0);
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
    m_persons.SetFreeHead(r.U16());
    m_ships.SetFreeHead(r.U16());
    m_convoys.SetFreeHead(r.U16());
    portList = r.U16();
    seaList = r.U16();
    convoyList = r.U16();
    nameIndex = r.U16();
    nameStep = r.U16();
    const uint16_t persons = r.U16(), ships = r.U16(), convoys = r.U16();
    heldShips = r.U16();
    attackRange2 = r.U16();
    contactRange2 = r.U16();
    contactWindow = r.U16();
    oldNestCount = r.U16();
    if (!r.Ok()) {
        error = "the ship block header is cut short";
        return false;
    }
    // Every record takes at least 4 bytes: a count beyond what is left is a
    // damaged block, not a reason to allocate.
    if (static_cast<size_t>(persons) * (version < 120 ? 20 : 16) + static_cast<size_t>(ships) * 4 +
            static_cast<size_t>(convoys) * 44 > r.Remaining()) {
        error = "the ship block's record counts exceed its size";
        return false;
    }
    m_persons.Resize(persons);
    for (CCaptain& p : m_persons) p.Load(r, version);
    m_ships.Resize(ships);
    for (CShip& s : m_ships) {
        LoadShip(r, s, version, world, towns, navigator);
        if (!r.Ok()) break;
    }
    m_convoys.Resize(convoys);
    for (CConvoy& c : m_convoys) {
        c.Load(r, version);
        c.state = RenumberState(c.state, version);
    }
    for (SeaHazard& h : hazards) {
        h.ship = r.U16();
        h.lifetime = r.U16();
        h.x = r.U16();
        h.y = r.U16();
        h.kind = r.U16();
        h.redraw = r.U16();
        h.redraw = 0;
    }
    if (version > kOldestFormat) {
        for (int i = 0; i < kNestSlots; ++i) {
            const uint8_t marker = r.U8();
            if (marker == kNestMarker) {
                error = "the save holds pirate settlements, which this version cannot read";
                return false;
            }
            if (marker != 0) {
                error = "the ship block's settlement table is damaged";
                return false;
            }
        }
    } else if (oldNestCount > 0) {
        error = "the save holds pirate settlements, which this version cannot read";
        return false;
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
    *this = std::move(*fresh);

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
