#pragma once
// A merchant's trading office in one town: a store of goods with average
// purchase prices, its storage, an administrator who may trade with the town
// on his own, the merchant's businesses and rented houses in the town, and the
// office's weekly books. The office begins with the same market group as a
// town, so the production rules run on either.

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"
#include "world/MarketGroup.h"
#include "world/WorldLimits.h"

namespace velmora {

class CTown;
class CWorld;
class CShipManager;
class CPriceModel;
class CJobRequestList;
struct BuildingInfo;

// Goods 0..7 that a festival's guests eat and drink, per guest (grain, meat,
// fish, beer, salt, honey, spices, wine).
inline constexpr std::array<int32_t, 8> kFestivalGoodFactors = {3, 2, 2, 2, 0, 1, 0, 2};

class CKontor : public CMarketGroup {
public:
    static constexpr size_t kUsedSaveSize = 1100;
    static constexpr size_t kFreeSaveSize = 6;
    static constexpr uint16_t kBuildDays = 40;
    static constexpr uint16_t kFoundingLoads = 50;
    static constexpr uint16_t kWarehouseLoads = 200;
    static constexpr int32_t kGuardPay = 10;
    static constexpr int kRentLevels = 5;
    // Save versions that changed the record.
    static constexpr uint32_t kVersionExtraLoad = 102;
    static constexpr uint32_t kVersionRentLevels = 104;
    static constexpr uint32_t kVersionStaffBook = 120;
    static constexpr uint32_t kVersionMinStockMask = 130;

    // Accounts of `weekBooks`, each (this week, last week).
    enum Book : int {
        kBookRents = 0,
        kBookTrade = 1,
        kBookWages = 2,
        kBookStaff = 3,
        kBookTaxes = 4,
        kBookSpare = 5,
        kBookCount = 6
    };
    // Bits of `flags`.
    static constexpr uint16_t kTradeByLimits = 0x1;
    static constexpr uint16_t kBuyRawMaterials = 0x2;
    static constexpr uint16_t kComputerTrading = 0x10;

    CKontor() { Init(false); }

    // Every field to its start value; an office founded later than the first
    // is under construction for 40 days.
    void Init(bool underConstruction);

    bool IsFree() const { return owner == 0xFFFF; }
    // A free record keeps only its two links. Reading expects a fresh record
    // and fails on a town or rent level out of range.
    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // On failure the record is left as it was.
    bool Load(ByteReader& r, uint32_t version);

    // ---- Goods ----
    void AddGoods(int good, int32_t amount, float unitPrice);
    void AddGoodsForCost(int good, int32_t amount, int32_t totalCost);
    // What may be sold: the stock less what the administrator keeps.
    int32_t GetSellableStock(const CShipManager& ships, int good) const;
    // Per load or barrel (goods 0..19), per 10 pieces (weapons), rounded.
    void GetAveragePrices(int32_t out[kGoodsCount]) const;
    // A week of today's production in loads or barrels.
    void GetWeeklyProduction(float out[kTradeGoodsCount]) const;
    int32_t GetStaffCost(const CShipManager& ships) const;
    // Stock at base prices, the office's buildings and houses at their
    // value and, away from home, the office building itself.
    int32_t GetValue(const CWorld& world, uint8_t merchantHomeTown) const;
    // Goods for a festival's guests; returns their price in the town.
    int32_t TakeFestivalGoods(int32_t guests, const CTown& town, const CPriceModel& prices);
    // A fire in the warehouse: the three largest stocks burn in part.
    // Returns whether anything was lost (the rules post the letter).
    bool WarehouseFire(uint32_t tick, std::array<int32_t, 3>* lostGoods = nullptr,
                       std::array<int32_t, 3>* lostAmounts = nullptr);

    // After a building of the office was finished, burnt, moved or sold:
    // storage, building and house counts, neighbouring farms, and one
    // business per building type (KontorBuildings.cpp).
    void UpdateFromBuildings(CWorld& world);
    // The office's building at a grid cell, among its buildings and then
    // among its buildings under construction: owner, kind, how many of the
    // kind the office has, and the construction status or, for a finished
    // production building, its business's figures. False when the office
    // has no building there.
    bool GetBuildingInfo(const CWorld& world, BuildingInfo& out, uint8_t row, uint8_t col) const;
    // Moves a proposed building position to a site for another building of
    // `kind`: for a house, the n-th house of that kind; for a business, a
    // free site beside the office's buildings of the kind (the n-th found,
    // or the last found when there are fewer), else beside a town gate.
    // True when it found a free site; when it found none but a building of
    // the kind with no room around it, the position moves there and the
    // answer is false; with neither, the position stays.
    bool FindBusinessSite(const CWorld& world, uint8_t& row, uint8_t& col, int n, uint8_t kind) const;

    // ---- The day and the week ----
    // Counts the buildings of each kind and sets the businesses' workplaces;
    // returns the workers of the office's iron works.
    uint16_t RecountBusinesses(CWorld& world, CJobRequestList& jobRequests);
    void AddDailyTaxes(CWorld& world);
    void WeeklyRollover(CWorld& world);
    bool HasAdministrator(const CShipManager& ships) const;
    void TakeFromTown(CTown& t, int good, int32_t amount);

    // ---- Fields after the market group ----
    // The founding tick, which the world stamps when it opens the office.
    uint32_t foundingTick = 0;
    uint16_t owner = 0xFFFF;
    uint8_t town = 0xFF;
    uint8_t guards = 0;
    uint16_t nextOfOwner = 0xFFFF;
    uint16_t nextInTown = 0xFFFF;
    uint16_t firstBusiness = 0xFFFF;
    uint16_t firstBuilding = 0xFFFF;
    uint16_t firstHouse = 0xFFFF;
    uint16_t buildingCount = 0;
    uint16_t houseCount = 0;
    uint16_t flags = 0;
    std::array<uint16_t, 3> houseCapacity{};
    std::array<uint16_t, 3> residents{};
    std::array<uint8_t, 4> rentLevel{2, 2, 2, 2};
    int32_t extraLoad = 0;
    uint16_t capacity = 0;
    uint16_t capacityBuilding = kFoundingLoads;
    uint16_t buildDays = 0;
    uint16_t administrator = 0xFFFF;
    std::array<int32_t, kGoodsCount> priceLimit{};
    std::array<int32_t, kGoodsCount> minStock{};
    uint32_t minStockMask = 0;
    std::array<float, kGoodsCount> avgPrice{};
    std::array<std::array<int32_t, 2>, kBookCount> weekBooks{};
    uint16_t workerCount = 0;
    uint16_t workplaceCount = 0;

    // The daily rent of a house class at a rent level for its residents.
    static int32_t Rent(int houseClass, int level, int32_t residents);
};

template <class Archive> void CKontor::ReadWrite(Archive& ar) {
    ar.U16(owner);
    if (IsFree()) {
        ar.U16(nextOfOwner);
        ar.U16(nextInTown);
        return;
    }
    ReadWriteMarket(ar);
    ar.U32(foundingTick);
    ar.U16(nextOfOwner);
    ar.U8(town);
    ar.U8(guards);
    ar.U16(nextInTown);
    ar.U16(firstBusiness);
    ar.U16(buildingCount);
    ar.U16(houseCount);
    ar.U16(firstBuilding);
    for (uint16_t& v : residents) ar.U16(v);
    for (uint16_t& v : houseCapacity) ar.U16(v);
    if (ar.version >= kVersionRentLevels)
        for (uint8_t& v : rentLevel) ar.U8(v);
    ar.U16(firstHouse);
    ar.U16(flags);
    ar.U16(capacity);
    ar.U16(capacityBuilding);
    ar.U16(buildDays);
    ar.U16(administrator);
    for (int32_t& v : priceLimit) ar.I32(v);
    for (int32_t& v : minStock) ar.I32(v);
    for (float& v : avgPrice) ar.F32(v);
    if (ar.version >= kVersionMinStockMask) ar.U32(minStockMask);
    for (int b = 0; b < kBookCount; ++b) {
        if (b == kBookWages && ar.version < kVersionStaffBook) continue;
        ar.I32(weekBooks[b][0]);
        ar.I32(weekBooks[b][1]);
    }
    ar.U16(workerCount);
    ar.U16(workplaceCount);
    if (ar.version >= kVersionExtraLoad) ar.I32(extraLoad);
    if constexpr (Archive::kReading) {
        // A town byte or a rent level out of range would index past the tables.
        if (town >= kMaxTowns) ar.Fail();
        for (int c = 0; c < 3; ++c)
            if (rentLevel[c] >= kRentLevels) ar.Fail();
    }
}

} // namespace velmora
