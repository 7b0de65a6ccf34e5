#pragma once
// The one world object of the simulation: the calendar and the tick counter,
// the towns with their guard records and distance matrix, the pools of
// businesses, trading offices and merchants, the world-wide settings of the
// running game, the town information history, the foreign trading places and
// the pending offers between merchants.
//
// Records are addressed by 16-bit indices; 0xFFFF, or any value at or above a
// pool's size, means none. Pools grow in fixed steps and keep their indices.
// `AdvanceTick` (rules/Tick.cpp) is the only place where the clock moves and
// the only place that says what runs in a tick.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Pool.h"
#include "world/WorldLimits.h"
#include "world/WorldRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora {

// The game's fixed units of time.
inline constexpr uint32_t kTicksPerDay = 256;
inline constexpr uint32_t kTicksPerWeek = 7 * kTicksPerDay;
inline constexpr uint32_t kDaysPerYear = 365;
inline constexpr uint32_t kTicksPerYear = kDaysPerYear * kTicksPerDay;
// No merchant holds more than this; the clock caps cash after every advance.
inline constexpr int32_t kCashCap = 999999999;
inline constexpr int kTownRequestCount = 7;
inline constexpr int kForeignPlaceRecords = 16;
inline constexpr int kForeignPlacesInPlay = 15;
// Each day has 32 slots of 8 ticks; a slot's phases serve one record each.
inline constexpr int kSlotsPerDay = 32;
inline constexpr int kPhaseMerchantLow = 1;  // merchants 0..31
inline constexpr int kPhaseTownHigh = 3;     // towns 32..63
inline constexpr int kPhaseForeignPlace = 4; // foreign places 0..14
inline constexpr int kPhaseMerchantHigh = 6; // merchants 32..63
inline constexpr int kPhaseTownLow = 7;      // towns 0..31

class CWorld;

// Free functions of the calendar. The month of TicksToDate is 1-based; the
// month of DateToTicks is 0-based (as their callers use them).
void TicksToDate(uint32_t tick, uint8_t* day, uint8_t* month, uint16_t* year);
uint32_t DateToTicks(uint8_t day, uint8_t month, uint16_t year);
// For estimates counted in town steps: `days` when the town's daily step has
// already run today, else days - 1.
int AdjustForTownStep(const CWorld& world, uint8_t town, int days);

// What towns ask merchants to deliver; the layout of the 12 bytes belongs to
// the town-requests event, the world only keeps and saves them.
struct TownRequest {
    uint8_t bytes[12];
    void Clear() {
        for (uint8_t& b : bytes) b = 0;
        bytes[0] = 0xFF; // town
        bytes[1] = 0xFF; // good
    }
};

// One entry of CWorld::ListKontorsInTown.
class CNameLists;

// The offices' pool runs its free chain through the owner link, the
// businesses' through their one link.
using KontorPool = Pool<CKontor, &CKontor::nextOfOwner>;
using BusinessPool = Pool<CBusiness, &CBusiness::next>;

struct KontorListEntry {
    uint16_t merchant;
    uint16_t staff; // the office's two staff counters added
};

class CWorld {
public:
    CWorld();

    // --- Calendar and state (read freely; changed only by the world) ---
    uint8_t day = 0;        // 1-based
    uint8_t month = 0;      // 0 = January
    uint16_t year = 0;
    uint16_t dayOfYear = 0; // 0..364
    uint32_t startTick = 0;
    uint32_t tick = 0;
    uint8_t townTableIndex[kMaxTowns] = {};
    uint8_t townLayout[kMaxTowns] = {};
    // The host's festival draw; neither saved nor part of the shared model.
    uint32_t festivalDueTick = 0;
    uint8_t festivalTown = 0xFF;
    uint8_t expeditionHonourGiven = 0;
    uint8_t setupPhase = 0;
    uint8_t expeditionCalmDays = 90;
    uint8_t startLevel = 0;
    uint8_t aldermanMerchant = 0xFF;
    uint8_t aldermanTown = 0;
    uint8_t markedTown = 0xFF;
    std::array<TownRequest, kTownRequestCount> townRequests{};
    CTownInfoHistory history;
    std::array<CForeignPlace, kForeignPlaceRecords> foreignPlaces{};
    CMerchantOfferList offers;
    // The union of the guild members' discoveries, for the guild's chart.
    // Not saved: a load rebuilds it from the members' own records.
    CDiscoveryRecord sharedDiscovery;

    // --- Counts and accessors ---
    uint32_t GetTownCount() const { return static_cast<uint32_t>(m_towns.size()); }
    uint16_t GetMerchantCount() const { return static_cast<uint16_t>(m_merchants.size()); }
    uint16_t GetMerchantCapacity() const { return m_merchantCapacity; }
    uint16_t GetKontorCapacity() const { return m_kontors.Size(); }
    uint16_t GetBusinessCapacity() const { return m_businesses.Size(); }
    uint16_t GetKontorFreeHead() const { return m_kontors.FreeHead(); }
    uint16_t GetBusinessFreeHead() const { return m_businesses.FreeHead(); }
    // The pools themselves, for walks along their chains (a town's offices
    // through nextInTown, a merchant's through nextOfOwner, an office's
    // businesses through next).
    KontorPool& Kontors() { return m_kontors; }
    const KontorPool& Kontors() const { return m_kontors; }
    BusinessPool& Businesses() { return m_businesses; }
    const BusinessPool& Businesses() const { return m_businesses; }

    // Callers check the index against the count first (null when out of range).
    CTown* GetTown(uint32_t i) { return i < m_towns.size() ? &m_towns[i] : nullptr; }
    const CTown* GetTown(uint32_t i) const { return i < m_towns.size() ? &m_towns[i] : nullptr; }
    CTownGuard* GetTownGuard(uint32_t i) { return i < m_guards.size() ? &m_guards[i] : nullptr; }
    const CTownGuard* GetTownGuard(uint32_t i) const { return i < m_guards.size() ? &m_guards[i] : nullptr; }
    CMerchant* GetMerchant(uint16_t i) { return i < m_merchants.size() ? &m_merchants[i] : nullptr; }
    const CMerchant* GetMerchant(uint16_t i) const {
        return i < m_merchants.size() ? &m_merchants[i] : nullptr;
    }
    uint16_t GetMerchantIndex(const CMerchant* m) const;
    CBusiness* GetBusiness(uint16_t i) { return m_businesses.Get(i); }
    const CBusiness* GetBusiness(uint16_t i) const { return m_businesses.Get(i); }
    CKontor* GetKontor(uint16_t i) { return m_kontors.Get(i); }
    const CKontor* GetKontor(uint16_t i) const { return m_kontors.Get(i); }
    // 0xFFFF for a pointer to no office of the pool.
    uint16_t GetKontorIndex(const CKontor* k) const { return m_kontors.IndexOf(k); }

    // --- Towns and distances ---
    // Appends a town (with its guard record); the distance matrix grows with
    // the new row and column at 255 until RebuildDistanceMatrix or the
    // founding code fills them. Returns the index, or 0xFF when 40 are in play.
    // The town's name is drawn from `names` by its table entry.
    uint8_t AppendTown(uint8_t tableId, uint8_t layoutId, CNameLists& names);
    // Grows the town array to `count` towns (at most kMaxTowns): the towns
    // move into the larger array, every new town and guard record gets its
    // index, and the distance matrix keeps its rows, the new entries 255
    // (the diagonal 0). Nothing when `count` is not above the town count.
    void GrowTowns(uint32_t count);
    // The distance byte of two towns; 255 when either is out of range.
    uint8_t GetTownDistance(uint32_t a, uint32_t b) const;
    // The distance bytes from town `a` to every town in index order
    // (GetTownCount of them), for walks over a whole row; null where
    // GetTownDistance would give 255 for the whole row.
    const uint8_t* TownDistanceRow(uint32_t a) const {
        const size_t n = m_towns.size();
        return a < n && m_distances.size() == n * n ? m_distances.data() + size_t{a} * n : nullptr;
    }
    void SetTownDistance(uint32_t a, uint32_t b, uint8_t distance);
    // Computes every pair anew through the distance function (the sea
    // navigator's route length between the towns' approach points).
    using DistanceFn = std::function<uint8_t(uint8_t tableA, uint8_t tableB)>;
    void RebuildDistanceMatrix(const DistanceFn& distance);

    // --- The league's land routes and lookups (WorldLeague.cpp) ---
    // The town with the smallest distance byte from `town`, not in the
    // exclude list, and not on a river for a ship of class 2 or 3 (`shipClass`
    // -1: no ship); with `varied`, the first town in index order within 1 of
    // the best for which tick + k (k counting them) is divisible by 3. 255
    // when none.
    uint8_t FindNearestTown(uint8_t town, const uint8_t* exclude, int count, bool varied, int shipClass) const;
    // The first and family name indices of the league's alderman.
    void GetPersonNames(uint8_t* first, uint8_t* family) const;
    // Days of a journey over land: by the land route of the pair, else 2.
    int GetLandTravelDays(uint8_t townA, uint8_t townB) const;
    // The state of a town's land route (partner 255: its route's partner):
    // 0 open, 1 no barn here, 2 none at the partner, 3 besieged here, 4 the
    // partner besieged, 5 no partner in play.
    int CheckLandRoute(uint8_t town, uint8_t* partner) const;
    // The town of a table entry in play; 255 none.
    uint8_t TownOfEntry(uint8_t entry) const;

    // --- Merchants, offices, businesses ---
    uint16_t AddMerchant(uint8_t homeTown, uint16_t kind, uint8_t traitA, uint8_t traitB);
    CKontor* FindKontor(uint16_t merchant, uint16_t town, bool create);
    // The merchant's office in the town, null when he has none.
    const CKontor* FindKontor(uint16_t merchant, uint16_t town) const;
    void CloseKontor(uint16_t merchant, uint16_t town);
    uint16_t AllocBusiness();
    void FreeBusiness(uint16_t i);
    // The offices in a town of merchants in the game, the local player's
    // (`localMerchant`) excluded, in the town's chain order.
    std::vector<KontorListEntry> ListKontorsInTown(uint32_t town, uint32_t localMerchant) const;
    void SumGoods(uint32_t townStock[kGoodsCount], uint32_t allStock[kGoodsCount]) const;
    void SumDailyFlows(int32_t produced[kGoodsCount], int32_t consumed[kGoodsCount],
                       int32_t expected[kGoodsCount]) const;

    // --- Lifecycle ---
    // Empties the world; a non-zero start tick begins a new game's set-up.
    void Clear(uint32_t startTick);
    // Ends the new game's set-up (`bonus` computer merchants of level 1 get
    // the doubled reputation factor).
    void FinishSetup(int bonus);

    // --- Calendar (WorldTime.cpp) ---
    void UpdateDate();
    void SetDate(uint16_t dayOfYear, uint16_t year);
    // No merchant keeps more than kCashCap; run after every advance of time.
    void CapCash();

    // --- Save block (WorldSave.cpp) ---
    // The numbers of records the block's header announces.
    struct SavedCounts {
        uint32_t towns = 0;
        uint16_t businesses = 0;
        uint16_t kontors = 0;
        uint16_t merchants = 0;
        // The heads of the free business and office slots.
        uint16_t freeBusiness = 0;
        uint16_t freeKontor = 0;
    };
    // The block's header: the world's own fields and the counts of the
    // records after it. Reading expects a fresh world.
    template <class Archive> void ReadWriteHeader(Archive& ar, SavedCounts& counts);
    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // Reads a block of the given save version. On any fault the world is
    // left as it was and `error` says why.
    bool Load(ByteReader& r, uint32_t version, std::string* error = nullptr);

private:
    bool LoadBody(ByteReader& r, uint32_t version, std::string* error);
    bool CheckLinks(std::string* error) const;
    void TakeSavedState(CWorld& other);

    std::vector<CTown> m_towns;
    std::vector<CTownGuard> m_guards;
    std::vector<uint8_t> m_distances;
    BusinessPool m_businesses;
    KontorPool m_kontors;
    std::vector<CMerchant> m_merchants;
    uint16_t m_merchantCapacity = 0;
};

template <class Archive> void CWorld::ReadWriteHeader(Archive& ar, SavedCounts& counts) {
    constexpr uint32_t kVersionNoOldWord = 94; // four old bytes after the counts dropped
    // The set-up phase is saved as this byte.
    constexpr uint8_t kSetupPhaseSaved = 127;
    ar.U8(day);
    ar.U8(month);
    ar.U16(year);
    ar.U16(dayOfYear);
    ar.U32(counts.towns);
    ar.U16(counts.businesses);
    ar.U16(counts.kontors);
    ar.U16(counts.merchants);
    if (ar.version < kVersionNoOldWord) ar.Reserved(4);
    ar.U8(expeditionHonourGiven);
    ar.U8(startLevel);
    uint8_t phase = setupPhase ? kSetupPhaseSaved : 0;
    ar.U8(phase);
    ar.U8(expeditionCalmDays);
    ar.U32(startTick);
    ar.U32(tick);
    ar.U16(counts.freeBusiness);
    ar.U16(counts.freeKontor);
    ar.Bytes(townTableIndex, kMaxTowns);
    ar.Bytes(townLayout, kMaxTowns);
    ar.U8(aldermanMerchant);
    ar.U8(aldermanTown);
    for (TownRequest& q : townRequests) ar.Bytes(q.bytes, sizeof q.bytes);
    if constexpr (Archive::kReading) {
        expeditionHonourGiven = expeditionHonourGiven != 0 ? 1 : 0;
        setupPhase = phase == kSetupPhaseSaved ? 1 : 0;
    }
}


} // namespace velmora
