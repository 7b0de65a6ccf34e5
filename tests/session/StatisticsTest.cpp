#include "session/Statistics.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

constexpr uint32_t kDaysIn[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// A tiny world: a calendar driven by the tick, towns whose stock tells the day
// they were sampled on, merchants with a tax accumulator that the sample must
// take and zero.
class FakeWorld : public IStatisticsSource {
public:
    uint32_t tick = 0;
    uint32_t towns = 3;
    std::vector<uint16_t> control{0, 4, 1};  // merchant 1 stays out of the statistics
    std::vector<int32_t> taxes = std::vector<int32_t>(3, 0);
    std::vector<int32_t> tradeToday = std::vector<int32_t>(3, 0);
    int merchantSamples = 0;

    uint32_t Day() const { return tick / 256; }
    uint16_t GetDayOfYear() const override { return static_cast<uint16_t>(Day() % 365); }
    uint8_t GetMonth() const override {
        uint32_t d = GetDayOfYear(), m = 0;
        while (d >= kDaysIn[m]) d -= kDaysIn[m++];
        return static_cast<uint8_t>(m);
    }
    uint8_t GetDayOfMonth() const override {
        uint32_t d = GetDayOfYear(), m = 0;
        while (d >= kDaysIn[m]) d -= kDaysIn[m++];
        return static_cast<uint8_t>(d + 1);
    }
    uint32_t GetWorldTick() const override { return tick; }
    uint32_t GetTownCount() const override { return towns; }
    uint16_t GetMerchantCount() const override { return static_cast<uint16_t>(control.size()); }
    uint16_t GetMerchantControl(uint16_t m) const override { return control[m]; }
    void TakeTownSample(uint32_t t, CTownSample& s) override {
        s = {};
        s.stock[0] = static_cast<int32_t>(Day());
        s.stock[1] = static_cast<int32_t>(t);
        s.tradeToday[0] = tradeToday[t];
        tradeToday[t] = 0;
        s.groupA[0] = static_cast<uint16_t>(Day() % 3);
        s.flags = (Day() % 2) ? 0x04000006u : 0x100u;
        s.dailyCounter = 1;
    }
    void TakeMerchantSample(uint16_t m, CMerchantSample& s) override {
        s = {};
        s.companyValue = 1000.0f + static_cast<float>(++merchantSamples);
        s.taxes = taxes[m];
        taxes[m] = 0;
        s.shipCount = static_cast<uint16_t>(Day() % 4);
    }
    void NextDay() {
        tick += 256;
        for (auto& t : taxes) t += 10;
        for (auto& t : tradeToday) t += 5;
    }
};

class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        stats.SetSource(&world);
    }
    // Samples `days` days, the first one at the world's current tick.
    void Run(uint32_t days) {
        for (uint32_t i = 0; i < days; ++i) {
            stats.Sample();
            world.NextDay();
        }
    }
    std::vector<uint8_t> SaveBytes() {
        ByteWriter w;
        const uint32_t size = stats.GetSaveSize();
        stats.Save(w);
        EXPECT_EQ(w.Size(), size);
        return w.Take();
    }
    FakeWorld world;
    CStatistics stats;
};

TEST_F(StatisticsTest, FourHundredDaysKeepTheListLimits) {
    Run(400);  // from 1 January: two New Years, fourteen first days of a month
    EXPECT_EQ(stats.GetDaily().size(), 32u);
    EXPECT_EQ(stats.GetWeekly().size(), 25u);
    EXPECT_EQ(stats.GetMonthly().size(), 14u);
    EXPECT_EQ(stats.GetYearly().size(), 2u);
    EXPECT_EQ(stats.GetYearCount(), 2);
    EXPECT_EQ(stats.GetWeeklyCount(), 24);
    EXPECT_EQ(stats.GetMonthlyCount(), 14);
    EXPECT_EQ(stats.GetDayCounter(), 400);
    // The newest daily snapshot is of the last day sampled.
    EXPECT_EQ(stats.GetDaily().front().towns.size(), 3u);
    EXPECT_EQ(stats.GetDaily().front().towns[0].stock[0], 399);
    // Merchants 0 and 2 have histories, in merchant order; merchant 1 has none.
    ASSERT_EQ(stats.GetHistories().size(), 2u);
    EXPECT_EQ(stats.GetHistories()[0].merchant, 0);
    EXPECT_EQ(stats.GetHistories()[1].merchant, 2);
    EXPECT_EQ(stats.GetHistories()[0].YearlyCount(), 2);
    EXPECT_EQ(stats.GetHistories()[0].dailyIndex, 400 % 32);
    EXPECT_EQ(stats.CountYears(), 2);
}

TEST_F(StatisticsTest, MonthlyAndYearlySnapshotsAverageTheEndedPeriod) {
    // Sample up to and including 1 March (day 59 of the year).
    Run(60);
    ASSERT_EQ(world.GetMonth(), 2);
    const CTownSample& march = stats.GetMonthly().front().towns[0];
    // The 28 newest daily snapshots are days 32..59: mean 45.5, truncated.
    EXPECT_EQ(march.stock[0], (32 + 59) * 28 / 2 / 28);
    EXPECT_EQ(march.stock[1], 0);
    EXPECT_EQ(march.dailyCounter, 28u);  // a sum, not a mean
    // Flags are ORed, then the one-day bits 1, 2 and 26 are cleared.
    EXPECT_EQ(march.flags, 0x100u);
    // Trade counters were reset by each snapshot: every day sees 5.
    EXPECT_EQ(march.tradeToday[0], 5);

    // On to 1 January: 31 days of December averaged, and a yearly snapshot of
    // the twelve newest monthly ones.
    Run(365 - 60 + 1);
    ASSERT_EQ(world.GetDayOfYear(), 1);
    EXPECT_EQ(stats.GetMonthly().front().towns[0].stock[0], (335 + 365) / 2);
    ASSERT_EQ(stats.GetYearly().size(), 2u);
    int64_t sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += stats.GetMonthly()[i].towns[0].stock[0];
    EXPECT_EQ(stats.GetYearly().front().towns[0].stock[0], sum / 12);
}

TEST_F(StatisticsTest, FirstDayCreatesHistoriesAndTakesTheAccumulators) {
    world.taxes = {70, 50, 30};
    Run(1);
    const CMerchantHistory* h = stats.FindMerchantHistory(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(stats.FindMerchantHistory(1), nullptr);
    EXPECT_EQ(h->dailyIndex, 1);
    // Slot 0: the creation sample, which took the accumulated taxes.
    EXPECT_EQ(h->daily[0].taxes, 70);
    EXPECT_GT(h->daily[0].companyValue, 1000.0f);
    // Slot 1: the same day's update, after the creation emptied the accumulators.
    EXPECT_EQ(h->daily[1].taxes, 0);
    EXPECT_NE(h->daily[1].companyValue, h->daily[0].companyValue);
    for (int i = 2; i < 32; ++i) {
        EXPECT_EQ(h->daily[i].companyValue, 0.0f);
        EXPECT_EQ(h->daily[i].taxes, 70);
    }
    EXPECT_EQ(h->weekly[0], h->daily[0]);
    EXPECT_EQ(h->monthly[0], h->daily[0]);
    EXPECT_EQ(h->weekly[5].companyValue, 0.0f);
    // Taken and zeroed, then one more day accrued; merchant 1 is never sampled.
    EXPECT_EQ(world.taxes[0], 10);
    EXPECT_EQ(world.taxes[1], 60);
}

TEST_F(StatisticsTest, WeeklyValuesSumMoneyAndRoundLevels) {
    // Day 0 has d = 0: the merchants' weekly sample is taken at once; day 6
    // is the towns' weekly snapshot.
    Run(6);
    EXPECT_EQ(stats.GetWeekly().size(), 0u);
    const uint8_t weekStart = stats.FindMerchantHistory(0)->weeklyIndex;
    Run(1);
    EXPECT_EQ(stats.GetWeekly().size(), 1u);
    EXPECT_EQ(stats.FindMerchantHistory(0)->weeklyIndex, weekStart);
    Run(1);  // day 7: d = 0 again
    const CMerchantHistory& h = *stats.FindMerchantHistory(0);
    ASSERT_EQ(h.weeklyIndex, weekStart + 1);
    const CMerchantSample& week = h.weekly[h.weeklyIndex];
    // Daily samples of days 1..7 each took 10 of taxes: a sum of 70.
    EXPECT_EQ(week.taxes, 70);
    // Ship counts 1,2,3,0,1,2,3 (day % 4): 12 / 7 rounds to 2.
    EXPECT_EQ(week.shipCount, 2);
}

TEST_F(StatisticsTest, SaveLoadSaveIsByteIdentical) {
    Run(400);
    const auto first = SaveBytes();
    CStatistics loaded;
    loaded.SetSource(&world);
    ByteReader r(first);
    ASSERT_TRUE(loaded.Load(r));
    EXPECT_TRUE(r.AtEnd());
    ByteWriter w;
    loaded.GetSaveSize();
    loaded.Save(w);
    EXPECT_EQ(w.Data(), first);
    EXPECT_EQ(loaded.GetHistories(), stats.GetHistories());
    EXPECT_EQ(loaded.GetYearly(), stats.GetYearly());
    // A merchant history on its own.
    ByteWriter one;
    CStatistics::SaveHistory(stats.GetHistories()[0], one);
    EXPECT_EQ(one.Size(), 8 + 108 * (80 + 2));
}

TEST_F(StatisticsTest, WrongMagicEmptiesAndDamageIsRefused) {
    Run(40);
    const auto good = SaveBytes();

    const std::vector<uint8_t> notStats{1, 2, 3, 4, 5};
    {
        CStatistics s;
        s.SetSource(&world);
        s.Sample();
        ByteReader r(notStats);
        EXPECT_TRUE(s.Load(r));
        EXPECT_TRUE(s.GetDaily().empty());
        EXPECT_TRUE(s.GetHistories().empty());
    }

    auto patch = [&](size_t at, uint8_t v) { auto b = good; b[at] = v; return b; };
    const size_t firstCount = 17;                      // town count of the first daily snapshot
    const size_t firstMore = 17 + 4 + 3 * 516;         // its continuation byte
    struct Case { const char* name; std::vector<uint8_t> block; };
    const std::vector<Case> cases = {
        {"truncated header", {good.begin(), good.begin() + 10}},
        {"truncated in a history", {good.begin(), good.end() - 500}},
        {"missing last separator", {good.begin(), good.end() - 1}},
        {"presence byte 2", patch(16, 2)},
        {"41 towns", patch(firstCount, 41)},
        {"continuation byte 7", patch(firstMore, 7)},
        {"bad separator", patch(good.size() - 1, 0)},
    };
    for (const auto& tc : cases) {
        ByteReader r(tc.block);
        EXPECT_FALSE(stats.Load(r)) << tc.name;
        EXPECT_EQ(SaveBytes(), good) << tc.name << ": the statistics changed";
    }
}

TEST_F(StatisticsTest, ClearKeepsNothingButTheFlagsAndRemoveDropsOneHistory) {
    Run(3);
    stats.RemoveMerchant(7);  // beyond the merchant count: ignored
    EXPECT_EQ(stats.GetHistories().size(), 2u);
    stats.RemoveMerchant(2);
    ASSERT_EQ(stats.GetHistories().size(), 1u);
    EXPECT_EQ(stats.GetHistories()[0].merchant, 0);
    // A player merchant made during the game gets a history at once.
    stats.GetMerchantHistory(1);
    EXPECT_EQ(stats.GetHistories().front().merchant, 1);
    stats.Clear();
    EXPECT_TRUE(stats.GetDaily().empty());
    EXPECT_TRUE(stats.GetHistories().empty());
    EXPECT_EQ(stats.GetDayCounter(), 0);
    EXPECT_TRUE(stats.HasSampled());
    EXPECT_EQ(SaveBytes().size(), 40u);
}

} // namespace
} // namespace velmora
