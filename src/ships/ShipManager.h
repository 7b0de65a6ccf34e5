#pragma once
// The one owner of every ship, convoy and person record of a game. Records
// live in pools addressed by 16-bit indices that never move: the pools grow
// in fixed steps (ships +64, persons +64, convoys +32) and recycle records
// through free chains. Ships are threaded through CShip::next into exactly
// one chain at a time: the port list, the sea list, a town's building or
// repair list, a convoy's members, the free list or the held list.

#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/PirateNest.h"
#include "ships/RouteStops.h"
#include "ships/Ship.h"
#include "common/Pool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ByteReader;
class ByteWriter;
class CSeaNavigator;
class CTownTable;
class CWorld;
class CNameLists;

// A sea-hazard slot: the marker ship record, lifetime, position, kind and the
// chart's redraw countdown.
struct SeaHazard {
    uint16_t ship = 0xFFFF;
    uint16_t lifetime = 0;
    uint16_t x = 0, y = 0;
    uint16_t kind = 255;
    uint16_t redraw = 0;

    // The countdown is the chart's business: a loaded slot starts at 0.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(ship);
        ar.U16(lifetime);
        ar.U16(x);
        ar.U16(y);
        ar.U16(kind);
        ar.U16(redraw);
        if constexpr (Archive::kReading) redraw = 0;
    }
};

// What the ship list screens show of a fleet.
struct FleetStatistics {
    int captained = 0;
    int loadPercent = 0;
    int hullPercent = 0; // hundredths of a percent
    int crew = 0;
};

// Allocation kinds of AllocShip.
enum class ShipKind : int { Building = 0, InPort = 1, LaidUp = 2, Pirate = 3, HazardMarker = 4 };

// Every pool chains its free records through the record's `next`.
using ShipPool = Pool<CShip, &CShip::next>;
using PersonPool = Pool<CCaptain, &CCaptain::next>;
using ConvoyPool = Pool<CConvoy, &CConvoy::next>;

class CShipManager {
public:
    static constexpr uint16_t kShipStep = 64;
    static constexpr uint16_t kPersonStep = 64;
    static constexpr uint16_t kConvoyStep = 32;
    static constexpr int kHazardSlots = 16;
    static constexpr int kNestSlots = 5;
    static constexpr uint16_t kSaveVersion = 133;
    // Ship name indices step through a prime cycle so that any step visits
    // every name.
    static constexpr uint16_t kNameCycle = 307;

    CShipManager();

    // Empties everything for a new game; the naming cycle starts at
    // `startIndex` with a step drawn from `seed`.
    void Clear(uint16_t startIndex = 0, uint32_t seed = 0);

    // --- pools ---
    CShip* AllocShip(CWorld& world, const CTownTable& towns, uint16_t* outIndex, uint8_t town, ShipKind kind);
    void DeleteShip(CWorld& world, uint32_t localMerchant, uint16_t index);
    CShip* GetShip(uint16_t index) { return m_ships.Get(index); }
    const CShip* GetShip(uint16_t index) const { return m_ships.Get(index); }
    CConvoy* GetConvoy(uint16_t index) { return m_convoys.Get(index); }
    const CConvoy* GetConvoy(uint16_t index) const { return m_convoys.Get(index); }
    CCaptain* GetPerson(uint16_t index) { return m_persons.Get(index); }
    const CCaptain* GetPerson(uint16_t index) const { return m_persons.Get(index); }
    uint16_t ShipCount() const { return m_ships.Size(); }
    uint16_t ConvoyCount() const { return m_convoys.Size(); }
    uint16_t PersonCount() const { return m_persons.Size(); }
    uint16_t IndexOf(const CShip* ship) const { return m_ships.IndexOf(ship); }
    uint16_t IndexOf(const CConvoy* convoy) const { return m_convoys.IndexOf(convoy); }
    // The pools themselves, for walks along their chains (a fleet through
    // CShip::nextOfOwner, a list or a convoy's members through CShip::next).
    ShipPool& Ships() { return m_ships; }
    const ShipPool& Ships() const { return m_ships; }
    ConvoyPool& Convoys() { return m_convoys; }
    const ConvoyPool& Convoys() const { return m_convoys; }
    PersonPool& Persons() { return m_persons; }
    const PersonPool& Persons() const { return m_persons; }
    // The stops of every automatic route; saved in a block of their own.
    CRouteStops& Routes() { return m_routes; }
    const CRouteStops& Routes() const { return m_routes; }
    // Frees the route of a ship that loses it: the whole ring of the stop,
    // every ship on it left without a route.
    void ReleaseRouteStop(uint16_t stop) { m_routes.ReleaseRoute(m_ships, stop, true); }

    // A person record for a captain (`pirate` makes a pirate captain).
    uint16_t AllocCaptain(const CWorld& world, bool pirate);
    void ReleaseCaptain(uint16_t& ref);
    bool IsPersonFree(uint16_t index) const;

    void GrowConvoys();
    // Takes a convoy for `ship` and puts it at the head of `listHead` (which
    // may be a caller's local: then the convoy is in no list).
    uint16_t NewConvoy(uint16_t& listHead, uint16_t ship);
    void FreeConvoy(CWorld& world, uint32_t localMerchant, uint16_t index);

    void HoldShip(uint16_t index);
    void ReleaseShip(uint16_t index);

    // --- naming ---
    // The game's name lists, which new ships and persons draw from; the
    // state that owns both hands them over once. Without them nothing is
    // named.
    void UseNameLists(const CNameLists& names) { m_names = &names; }
    void NameNewShip(CShip& ship);
    uint16_t NextShipNameIndex();

    // --- queries ---
    void ResetChangeFlags();
    void CountMerchantShips(const CWorld& world, uint16_t merchant);
    void CountShipsAndCaptains(const CWorld& world, int captained[2], int ships[2]) const;
    int CountShipsInTown(uint8_t town) const;
    int CountConvoyShips(uint16_t convoy) const;
    std::optional<std::vector<uint16_t>> ListShipsInTown(const CWorld& world, uint16_t merchant, uint8_t town,
                                                         int filter, int value = 0) const;
    FleetStatistics GetFleetStatistics(uint16_t firstShip) const;
    void RemoveFromPortList(uint16_t index);
    void ReplaceRouteStop(uint16_t oldStop, uint16_t newStop);
    // Free room of the convoy members that `localMerchant` owns.
    int SumLocalFreeRoom(uint32_t localMerchant, uint16_t convoy, int unit) const;
    void RecountIncomingGoods(CWorld& world);
    static bool IsInShelteredZone(int x, int y);

    // --- the x-ordered chain of ships at sea ---
    void InsertByX(uint16_t ship, uint16_t nextTo);
    // A ship's step moves it a little: most often it still lies between its
    // neighbours, which the three records tell without the walk. Next most
    // often it lies level with its left neighbour, or has just passed it,
    // and the one that neighbour has on its left is already left of its x:
    // it then goes just before that neighbour, as the walk would put it,
    // without the walk. Kept inline in the sea walk, where it runs for every
    // ship on every tick.
    [[gnu::always_inline]] void SortByX(uint16_t ship) {
        const uint16_t n = m_ships.Size();
        if (ship >= n) return;
        CShip& s = m_ships[ship];
        const int x = s.ChartX();
        const uint16_t l = s.prevByX, r = s.nextByX;
        if (l < n && m_ships[l].nextByX == ship && m_ships[l].ChartX() >= x) {
            CShip& left = m_ships[l];
            const uint16_t p = left.prevByX;
            if (p < n && m_ships[p].ChartX() >= x) {
                PlaceLeftOf(ship, l, p, 2);
                return;
            }
            left.nextByX = r;
            if (r < n) m_ships[r].prevByX = l;
            if (p < n) m_ships[p].nextByX = ship;
            left.prevByX = ship;
            s.prevByX = p;
            s.nextByX = l;
            return;
        }
        const bool leftHolds = l >= n || m_ships[l].nextByX == ship;
        const bool rightHolds = r >= n || (m_ships[r].prevByX == ship && m_ships[r].ChartX() >= x);
        if (!leftHolds || !rightHolds) ResortByX(ship);
    }
    void DetachShipLinks(uint16_t ship);
    void RemoveFromSeaList(uint16_t ship);
    void ReturnToSea(uint16_t ship);

    // --- convoys (ConvoyOps.cpp; joining and dissolving are rules/ConvoyMoves) ---
    uint16_t FormConvoy(const CWorld& world, uint16_t ship, bool keepHere, int days, uint8_t destination);
    void LinkConvoy(const CWorld& world, uint16_t convoy);
    void LinkConvoyInState(uint16_t convoy, uint16_t state);
    void UnlinkConvoy(uint16_t convoy);
    void RemoveFromConvoy(const CWorld& world, uint16_t ship);
    void SetConvoyCourse(uint16_t convoy, int32_t arrivalTick, int32_t speed, uint8_t heading);
    void NudgeConvoy(const CWorld& world, const CTownTable& towns, uint16_t convoy, uint8_t town);
    std::vector<uint16_t> ListIdleConvoys(const CWorld& world) const;
    // Unlinks a convoy from the convoy list; true when it was there.
    bool UnlinkConvoyFromList(uint16_t& head, uint16_t convoy);
    // Takes a convoy waiting for repair out of its town's convoy repair list
    // and puts it back among the active convoys, idle, its ships idle too;
    // false (and nothing changed) when the list does not hold it.
    bool ReturnConvoyFromRepair(CWorld& world, uint16_t convoy);

    // --- chains ---
    // Unlinks `ship` from the chain starting at `head`; true when found.
    bool UnlinkFromChain(uint16_t& head, uint16_t ship);
    // The same for a walk that reached `ship` through `prev` (0xFFFF: the
    // head): while that link still holds the ship it is cut there, without a
    // walk from the head.
    bool UnlinkFromChain(uint16_t& head, uint16_t prev, uint16_t ship);
    void PushPortList(uint16_t ship);
    void PushSeaList(uint16_t ship);
    // A town's shipyard lists, whose heads the town record keeps: ships being
    // built, ships under repair, convoys under repair.
    uint16_t& TownBuildingList(CWorld& world, uint8_t town);
    uint16_t& TownRepairList(CWorld& world, uint16_t town);
    uint16_t& TownConvoyRepairList(CWorld& world, uint16_t town);
    // The link that holds the record after `prev` (the list head for none).
    uint16_t& ShipLink(uint16_t& head, uint16_t prev) { return prev == 0xFFFF ? head : m_ships[prev].next; }
    uint16_t& ConvoyLink(uint16_t prev) { return prev == 0xFFFF ? convoyList : m_convoys[prev].next; }
    // The ships of a fleet list (CMerchant::firstShip, chained through
    // CShip::nextOfOwner).
    int CountFleet(uint16_t firstShip) const;
    // Every chain head the manager knows, for checks and tests.
    uint16_t portList = 0xFFFF;
    uint16_t seaList = 0xFFFF;
    uint16_t convoyList = 0xFFFF;
    uint16_t heldShips = 0xFFFF;
    uint16_t nameIndex = 0, nameStep = 150;
    uint16_t oldNestCount = 0;
    uint16_t attackRange2 = 3600, contactRange2 = 4900, contactWindow = 60;
    uint16_t localInPort = 0, localAtSea = 0, localConvoysInPort = 0, localConvoysAtSea = 0;
    std::array<SeaHazard, kHazardSlots> hazards{};

    // A sea hazard of `kind` lasting `lifetime` ticks at chart (x, y) takes
    // the first free slot with its marker in the x chain; false (nothing
    // changed) when all 16 slots are in use or no marker can be taken.
    bool AddHazard(CWorld& world, const CTownTable& towns, uint8_t kind, uint16_t lifetime, uint16_t x, uint16_t y);

    // Sets the sea ranges from the game setting (0, 1 or 2).
    void SetSeaRanges(int setting);

    // --- save block ---
    size_t GetSaveSize(const CWorld& world) const;
    void Save(const CWorld& world, ByteWriter& w) const;
    // Reads the whole block into a fresh manager and swaps it in on success;
    // on any fault the running records stay as they were and `error` says why.
    bool Load(CWorld& world, const CTownTable& towns, const CSeaNavigator& navigator, ByteReader& r,
              std::string* error = nullptr);
    void RestorePaths(const SeaWay& sea);

    // Number of chains holding a ship (for invariant checks).
    int CountChainsHolding(const CWorld& world, uint16_t ship) const;

    // --- pirate settlements (their steps are rules/PirateNests) ---
    bool NestExists(int slot) const { return Nest(slot) != nullptr; }
    CPirateNest* Nest(int slot) { return slot >= 0 && slot < kNestSlots ? m_nests[slot].get() : nullptr; }
    const CPirateNest* Nest(int slot) const { return slot >= 0 && slot < kNestSlots ? m_nests[slot].get() : nullptr; }
    // An empty settlement in the slot, made when there is none.
    CPirateNest& MakeNest(int slot);
    void FreeNest(int slot);
    // Ships in the fleets of all five settlements.
    int CountPirateNestShips() const;
    // Every settlement takes the ship out of its fleet.
    void RemoveFromNests(uint16_t ship);

private:
    void ResortByX(uint16_t ship);
    // The left walk of ResortByX, taken up where `steps` ships up to `first`
    // (from the left neighbour `l` on) were found at or right of the ship's x.
    void PlaceLeftOf(uint16_t ship, uint16_t l, uint16_t first, size_t steps);
    bool LoadInto(ByteReader& r, std::string& error, const CWorld& world, const CTownTable& towns,
                  const CSeaNavigator& navigator);

    ShipPool m_ships;
    ConvoyPool m_convoys;
    PersonPool m_persons;
    CRouteStops m_routes;
    uint16_t m_scratchHead = 0xFFFF;
    const CNameLists* m_names = nullptr;
    std::array<std::unique_ptr<CPirateNest>, kNestSlots> m_nests;
};

// Calls fn(index, ship) for every member of the convoy, reading each link
// before the call so that fn may take the member out; the walk is bounded by
// the pool, so a damaged chain cannot loop.
template <typename Fn>
void ForMembers(CShipManager& sm, const CConvoy& c, Fn fn) {
    sm.Ships().ForEachInChain(c.firstShip, &CShip::next, fn);
}
template <typename Fn>
void ForMembers(const CShipManager& sm, const CConvoy& c, Fn fn) {
    sm.Ships().ForEachInChain(c.firstShip, &CShip::next, fn);
}


} // namespace velmora
