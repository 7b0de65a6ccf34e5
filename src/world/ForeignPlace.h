#pragma once
// A foreign trading place: one of the thirty ports in six regions beyond the
// league, or one of twenty native villages, that convoys reach only on
// expeditions. A game uses fifteen of them. Each sells two goods and buys
// two, keeps its own stock, and holds the contracts of merchants who
// promised to deliver or to take goods by a date.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/ExpeditionTable.h"
#include "world/WorldLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CConvoy;
class CMerchant;
class CShipManager;

// What a visit of an expedition convoy brings to a place: the convoy with
// its ships and purse, its owner (null for none), the day and the towns'
// population (the size of the contracts offered).
struct ForeignVisit {
    CShipManager& ships;
    CConvoy& convoy;
    CMerchant* owner = nullptr;
    uint16_t ownerIndex = 0xFFFF;
    uint32_t now = 0;
    int64_t population = 0;
};

// A merchant's promise to a place: to deliver its bought good `buys`[slot]
// (direction 1) or to take its sold good `sells`[slot] (direction 0), so
// many units of 200 at a price per unit, by the due tick.
struct CForeignContract {
    static constexpr size_t kSaveSize = 16;

    uint16_t merchant = 0;
    uint8_t slot = 0;
    uint8_t direction = 0;
    int32_t remaining = 0;
    int32_t price = 0;
    int32_t dueTick = 0;

    bool operator==(const CForeignContract&) const = default;
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(merchant);
        ar.U8(slot);
        ar.U8(direction);
        ar.I32(remaining);
        ar.I32(price);
        ar.I32(dueTick);
    }
};

class CForeignPlace {
public:
    static constexpr int kPorts = 30;
    static constexpr int kPlaces = 50;       // ports, then the native villages
    static constexpr uint8_t kNotInUse = 127; // a place byte from here on
    static constexpr uint8_t kVillageRegion = 6;
    static constexpr uint8_t kNoGood = 0xFF;
    static constexpr uint8_t kNoDiscoverer = 0xFF;
    enum Size : uint8_t { kSmallPort = 0, kLargePort = 1, kVillage = 2 };
    // Saves before this version have no contracts.
    static constexpr uint32_t kVersionContracts = 114;

    std::array<uint8_t, 2> sells{kNoGood, kNoGood};
    std::array<uint8_t, 2> buys{kNoGood, kNoGood};
    uint8_t place = 0xFF;
    uint8_t size = kSmallPort;
    uint8_t discoverer = kNoDiscoverer;
    uint8_t spare = 0;
    int32_t discoveredTick = -1;
    std::array<int32_t, 2> stock{};
    // What the place has taken of its bought goods: every sale raises it,
    // so a place's prices fall as it fills, until its days lower it again.
    std::array<int32_t, 2> taken{};
    std::vector<CForeignContract> contracts;

    bool InUse() const { return place < kNotInUse; }
    uint8_t Region() const { return place < kPorts ? static_cast<uint8_t>(place / 5) : kVillageRegion; }

    // Not in use, with no contracts.
    void Clear() { *this = CForeignPlace{}; }
    // Frees every contract (before a load and when the world goes).
    void FreeContracts() { std::vector<CForeignContract>().swap(contracts); }
    // The place drawn from four random bytes: r0 picks the place (r0 % 50),
    // r2 and r3 the two goods it buys; r1 is not read.
    void Init(uint8_t r0, uint8_t r1, uint8_t r2, uint8_t r3);
    // Contracts are offered for this long (180 days).
    static constexpr uint32_t kContractTicks = 46080;
    // The fixed point of a place id on the expedition map; (0, 0) for an id
    // out of range.
    static ExpeditionPoint PointOf(uint8_t place);
    // The port's name (CP1252); empty for a village.
    static std::string_view NameOf(uint8_t place);

    bool IsDiscoveredBy(uint32_t now) const { return discoveredTick >= 0 && uint32_t(discoveredTick) <= now; }
    // What the place takes of a bought good, and holds of a sold one.
    int32_t SaleRoom() const;
    int32_t StockCap() const;

    // The place's market day, from the sum of every town's population:
    // stock refilled, takings lowered, contracts past their date or fully
    // served dropped.
    void DailyStep(int64_t totalPopulation, uint32_t now);

    // The price curves: the money the place pays for `amount` units of its
    // bought good in `slot`, and what it asks for `amount` units of its sold
    // good; `bonus` (the expedition's trading mode) gives the better factors.
    int32_t GetSaleMoney(int slot, int32_t amount, bool bonus) const;
    int32_t GetPurchaseCost(int slot, int32_t amount, bool bonus) const;

    // Whether a convoy at `at` is at this place: a discovered place only at
    // its own point; an undiscovered one when the map point nearest to `at`
    // lies within 7 (`wide`) or 5 units of it.
    bool IsAt(const CExpeditionTable& map, ExpeditionPoint at, bool wide, uint32_t now) const;

    // A visit at stop `stop` of the voyage: cargo sold, the owner's contract
    // served or a new one offered (mode 2 with `mayOffer`), the ordered goods
    // bought. Trade lines go to `report`, contract lines to `contracts`.
    // Gives whether a new contract was offered.
    bool Trade(ForeignVisit& visit, int stop, std::string& report, std::string& contracts, int mode, bool mayOffer);
    // The contract part of a visit, selling phase (deliveries) or buying
    // phase (takings and offers); gives the report lines and sets `offered`.
    std::string ServeContract(ForeignVisit& visit, bool buyingPhase, int mode, bool mayOffer, bool* offered);

    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // On failure the place is left as it was.
    bool Load(ByteReader& r, uint32_t version);
};

template <class Archive> void CForeignPlace::ReadWrite(Archive& ar) {
    ar.Bytes(sells.data(), sells.size());
    ar.Bytes(buys.data(), buys.size());
    ar.U8(place);
    ar.U8(size);
    ar.U8(discoverer);
    ar.U8(spare);
    ar.I32(discoveredTick);
    for (int32_t& s : stock) ar.I32(s);
    for (int32_t& t : taken) ar.I32(t);
    if (ar.version < kVersionContracts) {
        if constexpr (Archive::kReading) contracts.clear();
        return;
    }
    uint16_t count = static_cast<uint16_t>(contracts.size());
    ar.U16(count);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || size_t{count} * CForeignContract::kSaveSize > ar.Reader().Remaining()) return ar.Fail();
        contracts.assign(count, CForeignContract{});
    }
    for (CForeignContract& c : contracts) c.ReadWrite(ar);
}

} // namespace velmora
