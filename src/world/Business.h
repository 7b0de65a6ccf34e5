#pragma once
// A merchant's production in one town: for every building kind 1..20 that his
// trading office has buildings of, one business record with its workers,
// workplaces and the efficiency the town grants that work. The 21 production
// rules are written against a market group (a town's or an office's), so the
// town's own production units run the same rules.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/MarketGroup.h"
#include "world/WorldLimits.h"

namespace velmora {

class CTown;
class CKontor;
class CMerchant;
class CWorld;
struct BuildingInfo;

inline constexpr int kBusinessTypes = 21;

struct BusinessTypeInfo {
    std::string_view building;
    std::string_view plural;
    std::string_view worker;
    uint16_t places;       // workplaces per building
    uint8_t wageComputer;  // per worker and day, times 3
    uint8_t wageHuman;
};
const BusinessTypeInfo& BusinessType(int type);

// What a production rule needs besides the store.
struct ProductionInput {
    int type = 0;
    int32_t workers = 0;    // W
    int32_t efficiency = 0; // E, 1024 = 100 %
    int32_t tally = 0;      // A: stands for W in the town's expected output
    uint32_t day = 0;       // the day number; its low 3 bits pick the reserve slot
    // The town's own unit runs the rule (fish oil only while the town's oil
    // is below its third threshold); a merchant's business always adds it.
    bool townUnit = false;
    // The good the weapon smith makes (20..23).
    int weaponGood = 20;
};

// What a rule did, for the caller's costing and the town's own units.
struct ProductionResult {
    std::array<int32_t, 2> goods{-1, -1}; // products
    std::array<int32_t, 2> made{};        // amounts added to the store
    std::array<int32_t, 4> inputGoods{-1, -1, -1, -1};
    std::array<int32_t, 4> inputsTaken{};
    int32_t shipyardWork = 0;     // type 1: work for the ships being built and repaired
    int32_t constructionWork = 0; // type 2: the town's construction advances by this
    bool stockRose = false;       // a product's stock rose today
};

// Runs one production rule on a store in a town.
ProductionResult RunProductionRule(const ProductionInput& in, CMarketGroup& store, CTown& town);

// The one list of hiring requests of businesses and town units; the town's
// population update serves it and empties it.
class CJobRequestList {
public:
    static constexpr int kMaxRequests = 63;
    static constexpr uint16_t kMaxAmount = 12;
    struct Request {
        uint16_t key = 0;
        uint16_t amount = 0;
    };
    // Adds a request (amount 1..12); silently dropped when the list is full.
    void Push(uint16_t key, uint16_t amount);
    int32_t GetTotal() const;
    int32_t Count() const { return m_count; }
    const Request& Get(int i) const { return m_requests[i]; }
    void Clear() { m_count = 0; }

private:
    int32_t m_count = 0;
    std::array<Request, kMaxRequests> m_requests{};
};

class CBusiness {
public:
    static constexpr size_t kSaveSize = 20;

    int32_t efficiency = 0;
    uint16_t workers = 0;
    uint8_t type = 0;
    uint8_t town = 0;
    uint16_t next = 0xFFFF;
    uint16_t usablePlaces = 0;
    uint16_t workplaces = 0;
    uint16_t allPlaces = 0;
    float staffingRatio = 1.0f;

    // A record of a freshly grown pool: every byte 0xFF.
    void FillFree();
    void Init(const CWorld& world, uint8_t townIndex, uint8_t businessType, uint16_t buildingCount);
    // The efficiency of the town's unit of this type, scaled by the number of
    // buildings; also sets the workplaces.
    void SetEfficiency(const CWorld& world, uint16_t buildingCount);
    void SetEfficiencyFrom(int32_t townEfficiency, uint16_t buildingCount);
    // Finished and usable, finished, all buildings of the type.
    void SetWorkplaces(uint16_t usable, uint16_t finished, uint16_t all);
    // Hires through the request list or dismisses toward the target.
    void AdjustWorkers(CWorld& world, CJobRequestList& jobRequests, uint16_t businessIndex);
    void AdjustWorkers(uint16_t businessIndex, CTown& town, CJobRequestList& jobRequests);
    // Workers leave with their households to the town's beggars; without
    // `all` one worker stays.
    void Dismiss(CWorld& world, int32_t n, bool all);
    void Dismiss(int32_t n, bool all, CTown& town);
    void PayWages(const CWorld& world, CMerchant& owner, CKontor& office) const;
    void PayWages(CMerchant& owner, CKontor& office, const CTown& town) const;
    // Books `wage` to the owner and the office, and counts the workers.
    void PayWagesOf(CMerchant& owner, CKontor& office, int32_t wage) const;
    // Runs the rule on the office's store, prices the output and marks the
    // producing type in `producingBits`.
    void Produce(CKontor& office, CTown& town, uint32_t day, uint32_t* producingBits);
    void CostProduction(CKontor& office, const CTown& town, const ProductionResult& result) const;
    uint16_t GetSize() const;
    // The building panel's figures (BusinessInfo.cpp): workforce, a week's
    // products and inputs at today's workforce, short inputs in the office,
    // the weekly cost and the output against a full workforce with every
    // input at hand. Changes nothing.
    void GetInfo(BuildingInfo& out, const CKontor& office, const CWorld& world) const;
    int32_t WagePerDay(bool computerOwner, const CTown& town) const;

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I32(efficiency);
        ar.U16(workers);
        ar.U8(type);
        ar.U8(town);
        ar.U16(next);
        ar.U16(usablePlaces);
        ar.U16(workplaces);
        ar.U16(allPlaces);
        ar.F32(staffingRatio);
    }
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // The record has one form in every save version. On failure the record
    // is left as it was.
    bool Load(ByteReader& r);
    bool operator==(const CBusiness&) const = default;
};

} // namespace velmora
