#include "world/Statistics.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"
#include "kit/TestSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace velmora {
namespace {

// A tiny world: three towns whose stock tells the day they were sampled on,
// and three merchants; merchant 0's cash tells the day and his offices follow
// a four-day pattern; merchant 1 stays out of the statistics.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.Clear(0);
        for (uint8_t t = 0; t < 3; ++t) world.AppendTown(t, t, TestState().names);
        for (uint16_t control : {0, 4, 1}) {
            const uint16_t m = world.AddMerchant(0, control == 0 ? 0 : 1, 3, 4);
            world.GetMerchant(m)->computerFlags = control;
        }
        world.tick = 0;
        world.UpdateDate();
    }
    uint32_t Day() const { return world.tick / 256; }
    // Merchant 0 keeps `n` offices, in the towns from town 0 on.
    void SetOffices(uint32_t n) {
        for (uint8_t t = 0; t < 3; ++t) {
            if (t < n) world.FindKontor(0, t, true);
            else world.CloseKontor(0, t);
        }
    }
    void FillDay() {
        for (uint32_t t = 0; t < 3; ++t) {
            world.GetTown(t)->stock[0] = static_cast<int32_t>(Day());
            world.GetTown(t)->stock[1] = static_cast<int32_t>(t);
        }
        world.GetMerchant(0)->cash = static_cast<int32_t>(10 * Day() + 70);
        SetOffices(Day() % 4);
    }
    // Samples `days` days, the first one at the world's current tick.
    void Run(uint32_t days) {
        for (uint32_t i = 0; i < days; ++i) {
            FillDay();
            stats.Sample(world);
            world.tick += 256;
            world.UpdateDate();
        }
    }
    std::vector<uint8_t> SaveBytes() {
        ByteWriter w;
        const uint32_t size = stats.GetSaveSize();
        stats.Save(w);
        EXPECT_EQ(w.Size(), size);
        return w.Take();
    }
    CWorld world;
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
    ASSERT_EQ(world.month, 2);
    const CTownSample& march = stats.GetMonthly().front().towns[0];
    // The 28 newest daily snapshots are days 32..59: mean 45.5, truncated.
    EXPECT_EQ(march.stock[0], (32 + 59) * 28 / 2 / 28);
    EXPECT_EQ(march.stock[1], 0);

    // On to 1 January: 31 days of December averaged, and a yearly snapshot of
    // the twelve newest monthly ones.
    Run(365 - 60 + 1);
    ASSERT_EQ(world.dayOfYear, 1);
    EXPECT_EQ(stats.GetMonthly().front().towns[0].stock[0], (335 + 365) / 2);
    ASSERT_EQ(stats.GetYearly().size(), 2u);
    int64_t sum = 0;
    for (size_t i = 0; i < 12; ++i) sum += stats.GetMonthly()[i].towns[0].stock[0];
    EXPECT_EQ(stats.GetYearly().front().towns[0].stock[0], sum / 12);
}

TEST(StatisticsAverages, PeriodSnapshotsSumCountersAndDropOneDayFlags) {
    // Days alternate between the one-day bits (1, 2 and 26) and bit 8.
    std::deque<CTownSnapshot> days;
    for (int d = 0; d < 28; ++d) {
        CTownSnapshot snap;
        snap.towns.resize(1);
        snap.towns[0].dailyCounter = 1;
        snap.towns[0].flags = (d % 2) ? 0x04000006u : 0x100u;
        snap.towns[0].tradeToday[0] = 5;
        days.push_back(snap);
    }
    const CTownSnapshot month = CStatistics::AverageSnapshots(days, 28);
    ASSERT_EQ(month.towns.size(), 1u);
    EXPECT_EQ(month.towns[0].dailyCounter, 28u); // a sum, not a mean
    EXPECT_EQ(month.towns[0].flags, 0x100u);     // ORed, then the one-day bits cleared
    EXPECT_EQ(month.towns[0].tradeToday[0], 5);
}

TEST_F(StatisticsTest, FirstDayCreatesHistoriesFromTheWorld) {
    Run(1);
    const CMerchantHistory* h = stats.FindMerchantHistory(0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(stats.FindMerchantHistory(1), nullptr);
    EXPECT_EQ(h->dailyIndex, 1);
    // Slot 0: the creation sample; slot 1: the same day's update.
    EXPECT_EQ(h->daily[0].cash, 70.0f);
    EXPECT_EQ(h->daily[1].cash, 70.0f);
    // The older slots start as copies of the creation sample.
    for (int i = 2; i < 32; ++i) {
        EXPECT_EQ(h->daily[i].companyValue, 0.0f);
        EXPECT_EQ(h->daily[i].cash, 70.0f);
    }
    EXPECT_EQ(h->weekly[0], h->daily[0]);
    EXPECT_EQ(h->monthly[0], h->daily[0]);
    EXPECT_EQ(h->weekly[5].cash, 70.0f);
    // A merchant in debt counts no cash.
    world.GetMerchant(2)->cash = -500;
    stats.Sample(world);
    const CMerchantHistory& two = *stats.FindMerchantHistory(2);
    EXPECT_EQ(two.daily[two.dailyIndex].cash, 0.0f);
}

// A day's sample moves the merchant's statistics accounts into his history
// and starts them again from 0; his debts are a level and stay. It reads
// his company, fleet and offices as the save keeps them.
TEST_F(StatisticsTest, ADaySampleTakesTheAccountsAndTheCompany) {
    Run(1);
    CMerchant& m = *world.GetMerchant(0);
    const struct {
        MerchantAccount account;
        int32_t CMerchantSample::*field;
    } flows[] = {{kAccWagesStat, &CMerchantSample::wages1},
                 {kAccRunningCostsStat, &CMerchantSample::wages2},
                 {kAccTaxesStat, &CMerchantSample::taxes},
                 {kAccRentsReceivedStat, &CMerchantSample::rentIncome},
                 {kAccShipRepairs, &CMerchantSample::shipRepairs},
                 {kAccBuildingCosts, &CMerchantSample::buildingConstruction},
                 {kAccNewShips, &CMerchantSample::shipBuilding},
                 {kAccOtherReceipts, &CMerchantSample::bonuses},
                 {kAccOtherIncome, &CMerchantSample::otherIncome},
                 {kAccOtherPayments, &CMerchantSample::otherExpenses1},
                 {kAccAutoSales, &CMerchantSample::autoTradeIncome},
                 {kAccAutoPurchases, &CMerchantSample::autoTradeExpenses},
                 {kAccOverflowFeesStat, &CMerchantSample::otherExpenses2}};
    int32_t amount = 100;
    for (const auto& f : flows) m.accounts[f.account] = amount++;
    m.accounts[kAccOwnSales] = 5000;
    m.accounts[kAccOwnPurchases] = 3000;
    m.accounts[kAccLoansOwed] = 700;
    m.accounts[kAccWages] = 11;  // the weekly books are not the statistics'
    m.companyValue = 123456;
    m.fleetCapacity = 24000;
    m.activeShips = 3;
    m.fleetCrew = 45;
    // His office in town 0: a founding store and one warehouse (storage
    // 250) among four buildings leaves three factories; the office's
    // workers and its business's count as workers.
    CKontor& office = *world.FindKontor(0, 0, true);
    office.capacity = 250;
    office.capacityBuilding = 50;
    office.buildingCount = 4;
    office.houseCount = 2;
    office.workerCount = 3;
    office.producedToday = {};
    office.producedToday[3] = 400;
    office.producedToday[5] = -20;
    const uint16_t b = world.AllocBusiness();
    world.Businesses()[b].workers = 7;
    world.Businesses()[b].next = 0xFFFF;
    office.firstBusiness = b;
    world.GetTown(0)->situation = 0x40;
    world.tick += 256;
    world.UpdateDate();
    world.GetMerchant(0)->cash = 500;
    stats.Sample(world);

    const CMerchantHistory& h = *stats.FindMerchantHistory(0);
    const CMerchantSample& s = h.daily[h.dailyIndex];
    amount = 100;
    for (const auto& f : flows) {
        EXPECT_EQ(s.*f.field, amount++);
        EXPECT_EQ(m.accounts[f.account], 0) << "account " << f.account << " not started again";
    }
    EXPECT_EQ(s.goodsSold, 5000.0f);
    EXPECT_EQ(s.goodsBought, 3000.0f);
    EXPECT_EQ(m.accounts[kAccOwnSales], 0);
    EXPECT_EQ(m.accounts[kAccOwnPurchases], 0);
    EXPECT_EQ(s.debts, 700.0f);
    EXPECT_EQ(m.accounts[kAccLoansOwed], 700);
    EXPECT_EQ(m.accounts[kAccWages], 11);
    EXPECT_EQ(s.companyValue, 123456.0f);
    EXPECT_EQ(s.cargoCapacity, 24000);
    EXPECT_EQ(s.shipCount, 3);
    EXPECT_EQ(s.extraWorkers, 45);
    EXPECT_EQ(s.officeProduction, 400.0f) << "only what was made counts";
    EXPECT_FLOAT_EQ(s.officeProductionValue, 400.0f * kGoodBasePrice[3]);
    EXPECT_EQ(s.factories, 3);
    EXPECT_EQ(s.officeBuildings, 2);
    EXPECT_EQ(s.workers, 10u);
    EXPECT_EQ(s.officeCount, 1);
    EXPECT_EQ(s.homeTownValue, static_cast<float>(m.GetTownReputation(m.homeTown)));
    EXPECT_EQ(s.totalReputation, static_cast<float>(m.GetTotalReputation(world)));
    EXPECT_EQ(stats.GetDaily().front().towns[0].flags, 0x40u);
}

TEST_F(StatisticsTest, WeeklyValuesAverageAndRoundLevels) {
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
    // Cash of days 1..7 (80..140) averages to 110.
    EXPECT_FLOAT_EQ(week.cash, 110.0f);
    // Office counts 1,2,3,0,1,2,3 (day % 4): 12 / 7 rounds to 2.
    EXPECT_EQ(week.officeCount, 2);
}

TEST_F(StatisticsTest, SaveLoadSaveIsByteIdentical) {
    Run(400);
    const auto first = SaveBytes();
    CStatistics loaded;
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
        s.Sample(world);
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

// A block of `years` yearly snapshots of no towns and nothing else: five
// bytes a year, so a small file could once ask for millions of them.
std::vector<uint8_t> YearsBlock(uint32_t years) {
    ByteWriter w;
    w.U32(CStatistics::kMagic);
    w.Zeros(12);
    for (int list = 0; list < 3; ++list) {
        w.U8(0);
        w.U32(CStatistics::kSeparator);
    }
    w.U8(1);
    for (uint32_t y = 0; y < years; ++y) {
        w.U32(0);
        w.U8(y + 1 < years ? 1 : 0);
    }
    w.U32(CStatistics::kSeparator);
    w.U32(CStatistics::kSeparator);
    return w.Take();
}

TEST_F(StatisticsTest, NoLongerYearlyListThanTheCalendarHoldsIsRead) {
    Run(40);
    const auto good = SaveBytes();
    const uint32_t most = CMerchantHistory::kMaxYears;
    {
        const auto block = YearsBlock(most);
        CStatistics longest;
        ByteReader r(block);
        std::string error;
        ASSERT_TRUE(longest.Load(r, &error)) << error;
        EXPECT_EQ(longest.GetYearly().size(), most);
    }
    const auto block = YearsBlock(most + 1);
    ByteReader r(block);
    std::string error;
    EXPECT_FALSE(stats.Load(r, &error));
    EXPECT_NE(error.find("longer than the game keeps"), std::string::npos) << error;
    EXPECT_EQ(SaveBytes(), good);
}

TEST_F(StatisticsTest, ClearKeepsNothingButTheFlagsAndRemoveDropsOneHistory) {
    Run(3);
    stats.RemoveMerchant(world, 7);  // beyond the merchant count: ignored
    EXPECT_EQ(stats.GetHistories().size(), 2u);
    stats.RemoveMerchant(world, 2);
    ASSERT_EQ(stats.GetHistories().size(), 1u);
    EXPECT_EQ(stats.GetHistories()[0].merchant, 0);
    // A player merchant made during the game gets a history at once.
    stats.GetMerchantHistory(world, 1);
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
