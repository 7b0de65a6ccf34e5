#pragma once
// One ship record of the ship manager's pool: owner, convoy, class and
// upgrade level, hull, crew and captain, chart position and sea path, cargo
// with average purchase prices, weapon slots, state and name. Indices are
// 16-bit (0xFFFF none), towns and merchants bytes (255 none). The record's
// derived values (load, used space, strength) are rebuilt by RecountLoad and
// not saved.

#include "common/Archive.h"
#include "common/Goods.h"
#include "ships/SeaRoute.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace velmora {

class CSeaNavigator;
class CShipManager;
class CTownTable;
class CWorld;

// What a ship reads to find its way: the towns in play, their chart places,
// the navigator's routes, and whose ships tell the chart to redraw.
struct SeaWay {
    const CWorld& world;
    const CTownTable& towns;
    const CSeaNavigator& navigator;
    uint32_t localMerchant;
};

// A stranded ship's request for its route: the town to sail to and its
// approach point. Only the host asks; the request travels to every machine as
// the ship's sail order (command 0), which plans the route everywhere at once.
struct RouteRequest {
    uint16_t ship = 0xFFFF; // 0xFFFF: nothing asked
    uint8_t town = 0;
    int16_t x = 0;
    int16_t y = 0;
};

// Ship states; how each behaves is the ship tick's business.
enum ShipState : uint16_t {
    kShipIdle = 0,
    kShipWaiting = 1,
    kShipLeaving = 2,
    kShipEntering = 3,
    kShipToYard = 4,
    kShipLeavingYard = 5,
    kShipInRepair = 6,
    kShipUpgrading = 7,
    kShipHoldingOff = 8,
    kShipHoldingOff2 = 9,
    kShipConvoyStandby = 10,
    kShipUnused11 = 11,
    kShipLaidUp = 12,
    kShipOffered = 13,
    kShipBuilding = 14,
    kShipAtSea = 15,
    kShipAtSeaHeld = 16,
    kShipLost = 17,
    kShipPirate = 18,
    kShipExpedition = 19,
    kShipInBattle = 20,
    kShipHazard = 21,
    kShipWarFleet = 22,
    kShipFree = 255,
};

// A ship in a state below this lies at its town's quay: at hand for trade,
// the crew and the yard.
inline constexpr uint16_t kFirstShipStateOffQuay = kShipToYard;
// A ship in a state below this is somewhere in its town (the yard and
// laid-up ships included).
inline constexpr uint16_t kFirstShipStateOutOfTown = kShipLaidUp;

// Formats of the ship block that changed a ship's record. States from 10 on
// moved up by one when the convoy standby (10) came in, and again from 11 on
// when state 11 did; the pirate settlement fields came with 121, a free
// record's hold count with 131.
inline constexpr uint32_t kVersionStandbyState = 112;
inline constexpr uint32_t kVersionState11 = 113;
inline constexpr uint32_t kVersionPirateNests = 121;
inline constexpr uint32_t kVersionFreeShipHold = 131;

// A ship or convoy state as a block of an older format numbered it.
inline uint16_t RenumberedState(uint16_t state, uint32_t version) {
    if (version < kVersionStandbyState && state >= 10 && state <= 254) ++state;
    if (version < kVersionState11 && state >= 11 && state <= 254) ++state;
    return state;
}

// How a saved ship keeps its path: its points after the record (`stored`),
// or, for a town-to-town path, only the mark that it had one (`had`): that
// one is the navigator's and is taken from it again on load.
struct SavedPath {
    uint8_t stored = 0;
    bool had = false;
};

inline constexpr int kWeaponSlots = 24;
// Weapon slot contents besides a weapon kind 0..5.
inline constexpr uint8_t kSlotSecondHalf = 6;
inline constexpr uint8_t kSlotNone = 7;
inline constexpr uint8_t kSlotEmpty = 255;

// `changeFlags` bits the screens read and clear after drawing. A convoy's
// word carries the same bits for its members (`CShip::SetChangedFlags`).
inline constexpr uint16_t kShipChangedName = 0x01;
inline constexpr uint16_t kShipChangedCrew = 0x02;    // sailors or captain
inline constexpr uint16_t kShipChangedCargo = 0x04;
inline constexpr uint16_t kShipChangedTown = 0x08;    // the town it lies at or sails for, or its way there
inline constexpr uint16_t kShipChangedWeapons = 0x10; // guns or hand weapons
inline constexpr uint16_t kShipChangedState = 0x20;
inline constexpr uint16_t kShipChangedConvoy = 0x40;  // joined or left a convoy
inline constexpr uint16_t kShipChangedMove = 0x80;
inline constexpr uint16_t kShipChangedHull = 0x100;   // damage, repair, building work
// The high byte of `supplies`: the level of supplies aboard, which the
// crew's morale is measured in.
inline constexpr uint16_t kShipChangedSupplies = 0x200;
// New hands: a new owner, or a crew on a ship that had none.
inline constexpr uint16_t kShipChangedHands = 0x400;
inline constexpr uint16_t kShipChangedRoute = 0x800;  // its automatic route was switched off
inline constexpr uint16_t kShipChangedHarbour = 0x1000; // began to enter a harbour
inline constexpr uint16_t kShipChangedPos = 0x2000;
inline constexpr uint16_t kShipChangedAll = 0xFFFF;

// The most internal units a ship's capacity, hull or hold of one good comes
// to: far above the largest class, and low enough that the sums over a whole
// hold and their values stay within 32 bits. A saved ship is brought inside.
inline constexpr int32_t kMaxShipUnits = 1 << 24;
// The most a ship's average purchase price per internal unit comes to.
inline constexpr float kMaxShipUnitPrice = 100000.0f;

// Per-class values: speed factor, least crew to sail, crew per upgrade level,
// crew carried without taking cargo space.
struct ShipClassInfo {
    int speedFactor;
    int minCrew;
    int crewPerLevel;
    int freeCrew;
};
const ShipClassInfo& ShipClass(int shipClass);

// Weapon kinds 0..5: space taken (internal units) and fighting strength.
int WeaponSpace(int kind);
int WeaponStrength(int kind);
bool IsSmallWeapon(int kind);
// Internal units of one trading unit of a good (10, 200 or 2000).
int CargoUnit(int good);

// A ship's path: the route it follows, with an unsaved copy of the point it
// sails for and the route's length, so that a ship at sea reads its own
// record and not the route each tick. The copy is for one point index and
// is dropped whenever the route is replaced; `At` fills it again.
class ShipPath {
public:
    // The route's length and its point at an index (none past the end).
    struct Ahead {
        int32_t count;
        ChartPoint point;
    };

    ShipPath() = default;
    ShipPath& operator=(SeaRoutePtr route) {
        m_route = std::move(route);
        m_count = kNone;
        return *this;
    }
    void reset() { *this = SeaRoutePtr(); }
    SeaRoute* get() const { return m_route.get(); }
    SeaRoute* operator->() const { return m_route.get(); }
    SeaRoute& operator*() const { return *m_route; }
    explicit operator bool() const { return m_route != nullptr; }
    operator const SeaRoutePtr&() const { return m_route; }
    friend bool operator==(const ShipPath& p, const SeaRoutePtr& route) { return p.m_route == route; }
    friend bool operator==(const ShipPath& p, std::nullptr_t) { return p.m_route == nullptr; }

    // Read from the copy when it is for `index`; the route must be there.
    Ahead At(uint16_t index) {
        if (m_count != kNone && m_index == index) return {m_count, m_point};
        const Ahead a{m_route->Count(), index < m_route->points.size() ? m_route->points[index] : ChartPoint{}};
        // A route too long for the copy is read each time.
        if (a.count < kNone) {
            m_point = a.point;
            m_index = index;
            m_count = static_cast<uint16_t>(a.count);
        }
        return a;
    }
    // Whether the copy, where there is one, says what the route says.
    bool CopyMatches() const {
        if (m_count == kNone) return true;
        if (!m_route || m_count != m_route->Count()) return false;
        return m_index >= m_count || m_point == m_route->points[m_index];
    }

private:
    static constexpr uint16_t kNone = 0xFFFF;
    SeaRoutePtr m_route;
    ChartPoint m_point;
    uint16_t m_index = 0;
    uint16_t m_count = kNone; // kNone: no copy
};

// What the tick reads and writes of every ship at sea (its state, course,
// path and position, its neighbours in x, a chase, the change marks) fills
// the record's first cache line, and records start on a line: the sea walk
// then waits for one line per ship and per neighbour.
class alignas(64) CShip {
public:
    int32_t posX = 0, posY = 0; // 16.16 fixed point
    int32_t stepX = 0, stepY = 0;
    int32_t hull = 0;
    uint16_t next = 0xFFFF;
    uint16_t prevByX = 0xFFFF, nextByX = 0xFFFF;
    uint16_t state = kShipFree;
    uint16_t pathIndex = 0;
    uint16_t replanIndex = 0;
    ShipPath path;
    uint16_t chaseTarget = 0xFFFF;
    uint16_t changeFlags = kShipChangedAll;
    uint8_t owner = 255;
    uint8_t heading = 0;
    uint16_t timer = 0;
    // The rest.
    uint16_t convoy = 0xFFFF;
    uint8_t shipClass = 0;
    uint8_t level = 0;
    int32_t speed = 0;
    int32_t capacity = 0;
    int32_t maxHull = 0;
    uint16_t nextOfOwner = 0xFFFF;
    uint8_t ownPath = 0;
    uint8_t fromTown = 0, destTown = 1, town = 255;
    int16_t supplies = 1000;
    uint16_t crew = 0;
    uint16_t captain = 0xFFFF;
    uint32_t departureTick = 0;
    int32_t arrivalTick = 0;
    uint32_t builtTick = 0;
    uint16_t contacts[2] = {0xFFFF, 0xFFFF};
    int32_t cargo[kGoodsCount] = {};
    float avgPrice[kGoodsCount] = {};
    int32_t cargoValue = 0;
    int32_t load = 0, usedSpace = 0, strength = 0;
    int32_t routeRevenue = 0;
    uint32_t spareAccount = 0;
    float loadFactorSum = 0.0f;
    int16_t voyages = 0;
    uint16_t routeStop = 0xFFFF;
    uint8_t autoFlags = 0;
    uint8_t holdCount = 0;
    uint8_t homeTown = 0;
    uint8_t tradeTown = 0;
    uint8_t weapons[kWeaponSlots] = {};
    uint16_t armedSailors = 0;
    uint8_t missionLoads = 0;
    uint8_t travellers = 0;
    uint8_t nest = 0;
    uint8_t pirateHome = 255;
    uint16_t spareWord = 0;
    uint8_t hostile = 0;
    uint8_t formerOwner = 255;
    uint16_t nameIndex = 0xFFFF;
    char name[32] = {};

    // --- properties ---
    void Init(uint32_t tick);
    uint32_t GetSpeed() const;
    uint32_t GetTravelTicks(const SeaRoute* route) const;
    int GetTravelDays(const CWorld& world, uint32_t toTown) const;
    // Rounds every good down to its trade unit, then recounts as below.
    int RecountCargo();
    // Rebuilds the derived values of the hold as it stands (its value, load,
    // used space and strength) and returns the free room; part units stay.
    int RecountLoad();
    // Brings the quantities a save gives into their ranges (cargo, prices
    // paid, capacity and hull); a good game's values are never changed.
    void KeepSavedValuesInRange();
    void AddCargo(CShipManager& ships, int good, int32_t amount, int32_t totalPrice);
    void AddCargoAtPrice(CShipManager& ships, int good, int32_t amount, float unitPrice);
    int GetCargoRoom(int unit) const;
    void GetAveragePrices(int32_t out[kGoodsCount]) const;
    int GetMaxCrew() const;
    int GetHireableCrew();
    int GetWageCost(const CShipManager& ships) const;
    bool GetSailStatus(const CWorld& world, const CShipManager& ships) const;
    bool CanLeadConvoy(const CShipManager& ships) const;
    // Whether the ship may hoist or strike the pirate flag now: only out at
    // sea, with no other ship in either of its two sighted slots.
    bool CanChangePiracy() const;
    bool IsFreeAtSea(const CWorld& world, const CTownTable& towns, const CShipManager& ships) const;
    void InitEquipment();
    bool Upgrade(int levels);
    void ArmToStrength(CShipManager& ships, int target, int kind);
    bool AddMissionLoads(CShipManager& ships, int n);
    void RemoveMissionLoads(CShipManager& ships, int n);
    void MarkConvoyGoods(const CShipManager& ships);
    void ClearGoodMarks();
    // Marks the ship and the convoy it sails in.
    void SetChangedFlags(CShipManager& ships, uint16_t bits);
    uint8_t GetNestIndex(const CShipManager& ships) const;
    void SetNestIndex(const CShipManager& ships, uint8_t slot);
    void SetPirateHomeTown(const CWorld& world, uint32_t townIndex);
    // Weapons of kinds 0..5 in the slots.
    int CountWeapons() const;
    bool HasCaptain(const CShipManager& ships) const;

    // --- movement ---
    void PlaceInTown(const CWorld& world, const CTownTable& towns, uint8_t townIndex);
    void PlanRoute(const SeaWay& sea, uint32_t toTown, int x, int y, uint16_t shipIndex);
    void SetOut(const CWorld& world, const CTownTable& towns, const CSeaNavigator& navigator);
    void SetCourse(uint32_t speedValue, int x, int y);
    // One tick of sailing. A human's ship without a path asks for its route
    // through `ask` on its turn; a machine that does not ask passes null.
    bool Move(const SeaWay& sea, uint16_t shipIndex, RouteRequest* ask = nullptr);
    // The same, the hull wearing when the owner is below `wearBelow`
    // (HullWearBelow: the same for every ship of the tick, so the sea walk
    // reads it once).
    bool Move(const SeaWay& sea, uint16_t shipIndex, uint32_t wearBelow, RouteRequest* ask);
    void ClearPath(uint32_t localMerchant, uint16_t shipIndex);
    uint8_t Halt(uint32_t localMerchant, uint16_t shipIndex);
    void PutAtTown(const CWorld& world, const CTownTable& towns);
    void CopyCourse(const CShip& other);
    void RestorePath(const SeaWay& sea, CShipManager& ships, uint16_t shipIndex);
    void RepathToNearestOpenTown(const SeaWay& sea, const CShipManager& ships, uint16_t shipIndex, uint32_t avoidTown);

    int16_t ChartX() const { return static_cast<int16_t>(static_cast<uint32_t>(posX) >> 16); }
    int16_t ChartY() const { return static_cast<int16_t>(static_cast<uint32_t>(posY) >> 16); }
    void SetChartPos(int x, int y, uint16_t fraction = 0);
    bool IsUsed() const { return state <= kShipWarFleet; }

    // The saved record: a free one keeps only its state, link and hold
    // count; a used one the ship at sea (with its path's points when
    // `path.stored`), then its hold and trade. The writer says in `path`
    // whether the points follow; the reader learns it there, makes the
    // stored path the ship's own, and leaves a town-to-town path to the
    // caller.
    template <class Archive> void ReadWrite(Archive& ar, SavedPath& saved) {
        ar.U16(state);
        if constexpr (Archive::kReading) state = RenumberedState(state, ar.version);
        if (!IsUsed()) {
            ar.U16(next);
            if (ar.version >= kVersionFreeShipHold) ar.U8(holdCount);
            return;
        }
        // The ship at sea: lists, position, course, hull and crew.
        ar.U16(nextOfOwner);
        ar.U8(owner);
        ar.U8(shipClass);
        ar.U8(level);
        ar.U8(heading);
        ar.U16BE(replanIndex);
        ar.I32(capacity);
        ar.I32(maxHull);
        ar.U16(next);
        ar.U16(convoy);
        ar.U16(prevByX);
        ar.U16(nextByX);
        ar.I32(hull);
        ar.I32(posX);
        ar.I32(posY);
        // A 4-byte slot where the path hangs: only whether there is one.
        uint32_t hadPath = path ? 1 : 0;
        ar.U32(hadPath);
        saved.had = hadPath != 0;
        ar.I32(stepX);
        ar.I32(stepY);
        ar.I32(speed);
        ar.U16(pathIndex);
        ar.U8(saved.stored);
        ar.U8(fromTown);
        ar.U8(destTown);
        ar.U8(town);
        ar.U16BE(chaseTarget);
        // The change marks are what the screens have yet to redraw, cleared
        // every frame: they depend on this machine's frames, so the save
        // keeps their slot as 0 and a load leaves the marks as they are.
        ar.Reserved(2);
        ar.I16(supplies);
        ar.U16(crew);
        ar.U16(captain);
        ar.U32(departureTick);
        ar.I32(arrivalTick);
        ar.U32(builtTick);
        for (uint16_t& c : contacts) ar.U16(c);
        if (saved.stored) {
            uint16_t count = path ? static_cast<uint16_t>(path->points.size()) : 0;
            ar.U16(count);
            if constexpr (Archive::kReading) {
                path = std::make_shared<SeaRoute>();
                ownPath = 1;
                if (static_cast<size_t>(count) * 4 <= ar.Reader().Remaining()) path->points.resize(count);
                else ar.Fail();
            }
            for (ChartPoint& p : path->points) {
                ar.I16(p.x);
                ar.I16(p.y);
            }
        }
        // Its hold and trade: cargo, prices paid, route, weapons and name.
        for (int32_t& c : cargo) ar.I32(c);
        for (float& a : avgPrice) ar.F32(a);
        ar.I32(cargoValue);
        ar.I32(routeRevenue);
        ar.U32(spareAccount);
        ar.F32(loadFactorSum);
        ar.I16(voyages);
        ar.U16(routeStop);
        ar.U8(autoFlags);
        ar.U8(holdCount);
        ar.U8(homeTown);
        ar.U8(tradeTown);
        ar.U16(timer);
        ar.Bytes(weapons, sizeof weapons);
        ar.U16(armedSailors);
        ar.U8(missionLoads);
        ar.U8(travellers);
        if (ar.version >= kVersionPirateNests) {
            ar.U8(nest);
            ar.U8(pirateHome);
            ar.U16(spareWord);
        }
        ar.U8(hostile);
        ar.U8(formerOwner);
        ar.U16BE(nameIndex);
        ar.Bytes(name, sizeof name);
        if constexpr (Archive::kReading) {
            hostile = hostile ? 1 : 0;
            name[sizeof name - 1] = 0;
            KeepSavedValuesInRange();
        }
    }
};
static_assert(offsetof(CShip, timer) + sizeof(CShip::timer) <= 64, "the sea walk's fields must share one line");

// Heading code 0..15 of a leg with absolute steps ax, ay and the signs of its
// x and y movement.
uint8_t HeadingCode(int32_t dx, int32_t dy);
// The tick's bound for CShip::Move: a merchant's ship (owner below the
// merchant count) wears its hull on every fourth tick; nobody's on the others.
uint32_t HullWearBelow(const CWorld& world);
// Town index (below 40) at a chart position, or -1.
int TownIndexAtPosition(const CWorld& world, const CTownTable& towns, int x, int y);
// Distance byte between a route's ends, for the world's distance matrix.
uint8_t GetRouteDistanceByte(const SeaRoute* route);

} // namespace velmora
