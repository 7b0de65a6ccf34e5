#pragma once
// The statistics history: once a day a snapshot of every town and a sample of
// every merchant, kept for the recent days and averaged into weekly, monthly
// and yearly values for the statistics dialogs. It is saved as the ".pst" file
// beside each save game and sent to joining players.
//
// The statistics are simulation state: a merchant sample moves the merchant's
// daily money accumulators into the history and zeroes them, so `Sample` runs
// inside the world tick on every machine alike.

#include "common/Archive.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace velmora {

class CWorld;

// One town on one day; 516 bytes in the file, fields in this order.
struct CTownSample {
    static constexpr size_t kSize = 516;
    std::array<int32_t, 24> consumption{};   // the town's two arrays plus every office's
    std::array<int32_t, 24> production{};    // the town's plus every office's daily production
    std::array<int32_t, 24> stock{};
    std::array<int32_t, 24> tradeToday{};    // the town's daily trade counter (reset by the snapshot)
    std::array<int32_t, 24> tradeTotal{};    // the second trade counter (kept)
    std::array<int32_t, 4> population{};
    std::array<uint16_t, 3> groupA{};
    std::array<uint16_t, 3> groupB{};
    uint32_t dailyCounter = 0;               // reset by the snapshot
    uint32_t flags = 0;

    template <class Archive> void ReadWrite(Archive& ar) {
        for (auto* column : {&consumption, &production, &stock, &tradeToday, &tradeTotal})
            for (int32_t& v : *column) ar.I32(v);
        for (int32_t& v : population) ar.I32(v);
        for (uint16_t& v : groupA) ar.U16(v);
        for (uint16_t& v : groupB) ar.U16(v);
        ar.U32(dailyCounter);
        ar.U32(flags);
    }
    bool operator==(const CTownSample&) const = default;
};

// One merchant over one period; 108 bytes in the file, fields in this order.
// Money flows are summed over a period, levels averaged.
struct CMerchantSample {
    static constexpr size_t kSize = 108;
    float companyValue = 0;          // averaged
    float cash = 0;                  // averaged; 0 when not positive
    int32_t wages1 = 0;              // summed from here ...
    int32_t wages2 = 0;
    float debts = 0;                 // averaged: a level the sample does not reset
    float goodsSold = 0;
    float goodsBought = 0;
    int32_t taxes = 0;
    int32_t rentIncome = 0;
    int32_t shipRepairs = 0;
    int32_t buildingConstruction = 0;
    int32_t shipBuilding = 0;
    int32_t bonuses = 0;
    int32_t otherIncome = 0;
    int32_t otherExpenses1 = 0;
    int32_t autoTradeIncome = 0;
    int32_t autoTradeExpenses = 0;
    int32_t otherExpenses2 = 0;      // ... to here
    float officeProduction = 0;      // averaged from here on
    float officeProductionValue = 0;
    int32_t cargoCapacity = 0;
    uint16_t shipCount = 0;
    uint16_t factories = 0;
    uint16_t officeBuildings = 0;
    uint16_t officeCount = 0;
    uint32_t workers = 0;
    int32_t extraWorkers = 0;
    float homeTownValue = 0;
    float totalReputation = 0;

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.F32(companyValue);
        ar.F32(cash);
        ar.I32(wages1);
        ar.I32(wages2);
        ar.F32(debts);
        ar.F32(goodsSold);
        ar.F32(goodsBought);
        for (int32_t* v : {&taxes, &rentIncome, &shipRepairs, &buildingConstruction, &shipBuilding, &bonuses,
                           &otherIncome, &otherExpenses1, &autoTradeIncome, &autoTradeExpenses, &otherExpenses2})
            ar.I32(*v);
        ar.F32(officeProduction);
        ar.F32(officeProductionValue);
        ar.I32(cargoCapacity);
        ar.U16(shipCount);
        ar.U16(factories);
        ar.U16(officeBuildings);
        ar.U16(officeCount);
        ar.U32(workers);
        ar.I32(extraWorkers);
        ar.F32(homeTownValue);
        ar.F32(totalReputation);
    }
    bool operator==(const CMerchantSample&) const = default;
};

// The snapshot of all towns on one day (or the average of a period).
struct CTownSnapshot {
    std::vector<CTownSample> towns;
    bool operator==(const CTownSnapshot&) const = default;
};

struct CMerchantHistory {
    static constexpr uint32_t kDaily = 32;
    static constexpr uint32_t kWeekly = 24;
    static constexpr uint32_t kMonthly = 24;
    // One yearly value comes each new year, and the calendar is a 32-bit
    // count of 256-tick days, 365 to the year: it holds 2^32 / 93,440 + 1 =
    // 45,965 years, so no game makes a longer yearly list than that.
    static constexpr uint32_t kMaxYears = 45965;

    uint16_t merchant = 0;
    uint16_t dailyIndex = 0;   // slot of the newest daily sample
    uint8_t weeklyIndex = 0;
    uint8_t monthlyIndex = 0;
    std::array<CMerchantSample, kDaily> daily{};
    std::array<CMerchantSample, kWeekly> weekly{};
    std::array<CMerchantSample, kMonthly> monthly{};
    std::deque<CMerchantSample> yearly;  // newest first

    uint16_t YearlyCount() const { return static_cast<uint16_t>(yearly.size()); }
    bool operator==(const CMerchantHistory&) const = default;

    // The saved history: indices and the yearly count, then every sample.
    // The reader checks the indices afterwards.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U16(merchant);
        ar.U16(dailyIndex);
        ar.U8(weeklyIndex);
        ar.U8(monthlyIndex);
        uint16_t years = YearlyCount();
        ar.U16(years);
        for (CMerchantSample& s : daily) s.ReadWrite(ar);
        for (CMerchantSample& s : weekly) s.ReadWrite(ar);
        for (CMerchantSample& s : monthly) s.ReadWrite(ar);
        if constexpr (Archive::kReading) {
            if (years > kMaxYears || static_cast<size_t>(years) * CMerchantSample::kSize > ar.Reader().Remaining()) {
                ar.Fail();
                return;
            }
            yearly.resize(years);
        }
        for (CMerchantSample& s : yearly) s.ReadWrite(ar);
    }
};

class CStatistics {
public:
    static constexpr uint32_t kMagic = 0xAFFE000B;
    // The magic's low word is the block's format.
    static constexpr uint32_t kFormat = kMagic & 0xFFFF;
    static constexpr uint32_t kSeparator = 0xAFFEAFFE;
    static constexpr size_t kMaxDaily = 32;
    static constexpr size_t kMaxWeekly = 25;
    static constexpr size_t kMaxMonthly = 25;
    static constexpr uint16_t kPeriodCountCap = 24;
    static constexpr uint32_t kMaxTowns = 40;
    static constexpr uint16_t kExcludedControlBit = 4;

    // Once a day, at the start of the day in the world tick: a snapshot of
    // every town and a sample of every merchant, read from the world; the
    // merchants' sampled accounts start again from 0.
    void Sample(CWorld& world);
    // The merchant's history, created (with a first sample) and put at the
    // front when missing.
    CMerchantHistory& GetMerchantHistory(const CWorld& world, uint16_t merchant);
    // Drops a merchant's history; indices at or above the merchant count are ignored.
    void RemoveMerchant(const CWorld& world, uint16_t merchant);
    uint16_t CountYears();
    void Clear();

    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // A block that does not start with the magic leaves the statistics empty
    // and is not an error (old saves had none). A damaged block is refused,
    // with the reason in `error` when given, and leaves the statistics as
    // they were.
    bool Load(ByteReader& r, std::string* error = nullptr);
    // One merchant history on its own: 8 + 108 x (80 + yearly count) bytes.
    static void SaveHistory(const CMerchantHistory& history, ByteWriter& w);

    uint16_t GetDayCounter() const { return m_dayCounter; }
    uint16_t GetWeeklyCount() const { return m_weeklyCount; }
    uint16_t GetMonthlyCount() const { return m_monthlyCount; }
    uint16_t GetYearCount() const { return m_yearCount; }
    const std::deque<CTownSnapshot>& GetDaily() const { return m_daily; }
    const std::deque<CTownSnapshot>& GetWeekly() const { return m_weekly; }
    const std::deque<CTownSnapshot>& GetMonthly() const { return m_monthly; }
    const std::deque<CTownSnapshot>& GetYearly() const { return m_yearly; }
    const std::deque<CMerchantHistory>& GetHistories() const { return m_histories; }
    const CMerchantHistory* FindMerchantHistory(uint16_t merchant) const;
    bool HasSampled() const { return m_sampledFlag; }

    // Helpers of the averaging rules, open to the statistics dialogs.
    static CTownSnapshot AverageSnapshots(const std::deque<CTownSnapshot>& list, size_t n);
    static void AddSample(CMerchantSample& sum, const CMerchantSample& s);
    static void AverageSample(CMerchantSample& sum, uint32_t n);

private:
    static CTownSnapshot TakeSnapshot(const CWorld& world);
    static void CreateHistory(const CWorld& world, CMerchantHistory& h, uint16_t merchant);
    static void UpdateHistory(const CWorld& world, CMerchantHistory& h, bool weekly, bool monthly, bool yearly,
                              uint32_t monthDays);
    static bool ReadList(ReadArchive& ar, std::deque<CTownSnapshot>& list, size_t maxLength, std::string* error);
    // The block as the writer and the counter see it.
    template <class Archive> void WriteBlock(Archive& ar);
    template <class Archive> static void WriteList(Archive& ar, std::deque<CTownSnapshot>& list);

    uint16_t m_dayCounter = 0;
    uint16_t m_weeklyCount = 0;
    uint16_t m_monthlyCount = 0;
    uint16_t m_reserved = 0;
    uint16_t m_yearCount = 0;
    std::deque<CTownSnapshot> m_daily, m_weekly, m_monthly, m_yearly;  // newest first
    std::deque<CMerchantHistory> m_histories;
    bool m_sampledFlag = false;
    bool m_weekFlag = false;
    bool m_monthFlag = false;
    bool m_yearFlag = false;
};


} // namespace velmora
