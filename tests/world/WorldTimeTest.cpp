#include "WorldFixture.h"

#include "world/Statistics.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

class WorldTime : public ::testing::Test {
protected:
    void SetUp() override { world.SetHooks(&hooks); }
    SessionReset session;
    CWorld world;
    RecordingHooks hooks;
};

} // namespace

TEST(Calendar, DatesFromTicksAndBack) {
    uint8_t d = 0, m = 0;
    uint16_t y = 1;
    TicksToDate(0, &d, &m, &y);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(m, 1);
    EXPECT_EQ(y, 0);

    struct Case {
        uint8_t day, month;
        uint16_t year;
        uint32_t dayOfYear; // expected day of year of the result
        uint16_t resultYear;
    };
    const Case cases[] = {
        {31, 1, 1300, 58, 1300}, // February has 28 days: its last
        {0, 3, 1300, 90, 1300},  // day 0 is the first of the month
        {1, 0, 1300, 0, 1300},
        {15, 11, 1300, 348, 1300},
        {5, 12, 1300, 0, 1301}, // a month past December: the next year's start
    };
    for (const Case& c : cases) {
        uint32_t t = DateToTicks(c.day, c.month, c.year);
        EXPECT_EQ(t % kTicksPerDay, 0u);
        EXPECT_EQ((t / kTicksPerDay) % kDaysPerYear, c.dayOfYear) << int(c.day) << "/" << int(c.month);
        EXPECT_EQ(t / kTicksPerYear, c.resultYear);
    }
    // Round trip through both functions for every day of a year.
    for (uint32_t doy = 0; doy < kDaysPerYear; ++doy) {
        uint32_t t = (1400 * kDaysPerYear + doy) * kTicksPerDay + 77;
        TicksToDate(t, &d, &m, &y);
        EXPECT_EQ(DateToTicks(d, m - 1, y), t - 77);
    }
}

TEST_F(WorldTime, SetDateClampsAndKeepsTheFieldsInStep) {
    world.SetDate(400, 2300);
    EXPECT_EQ(world.year, 2200);
    EXPECT_EQ(world.dayOfYear, 35);
    EXPECT_EQ(world.month, 1); // February
    EXPECT_EQ(world.day, 5);
    EXPECT_EQ(world.tick, (2200u * 365 + 35) * 256);

    world.SetDate(59, 1250);
    EXPECT_EQ(world.month, 2);
    EXPECT_EQ(world.day, 1);
}

TEST_F(WorldTime, OneDayRunsEveryRecordOnItsOwnTick) {
    MakeWorld(world, 40, 45);
    const uint32_t day0 = world.tick;
    world.AdvanceTime(day0 + kTicksPerDay, 0);
    EXPECT_EQ(world.tick, day0 + kTicksPerDay);

    // Each merchant and each town once a day, each on the tick of its slot.
    for (int m = 0; m < 45; ++m) {
        int n = static_cast<int>(std::count_if(hooks.log.begin(), hooks.log.end(), [&](const std::string& s) {
            return s.ends_with(":merchant:" + std::to_string(m));
        }));
        EXPECT_EQ(n, 1) << "merchant " << m;
    }
    struct Expect {
        int slot, phase;
        const char* what;
        int record;
    };
    const Expect plan[] = {
        {0, 1, "merchant", 0},   {31, 1, "merchant", 31}, {0, 6, "merchant", 32}, {12, 6, "merchant", 44},
        {0, 3, "town", 32},      {7, 3, "town", 39},      {0, 7, "town", 0},      {31, 7, "town", 31},
        {0, 4, "place", 0},      {14, 4, "place", 14},
    };
    for (const Expect& e : plan) {
        auto at = hooks.At(day0 + uint32_t(e.slot * 8 + e.phase));
        std::string want = std::string(e.what) + ":" + std::to_string(e.record);
        EXPECT_NE(std::find(at.begin(), at.end(), want), at.end()) << want;
    }
    // Slots beyond the records do nothing: no merchant 45, no town 40, no place 15.
    EXPECT_EQ(hooks.At(day0 + 13 * 8 + 6)[0], "ships");
    EXPECT_EQ(hooks.At(day0 + 8 * 8 + 3)[0], "ships");
    EXPECT_EQ(hooks.At(day0 + 15 * 8 + 4)[0], "ships");
    // Phase 7: the town, its guard's day, then the tick's steps in their order.
    auto tick7 = hooks.At(day0 + 7);
    ASSERT_GE(tick7.size(), 7u);
    EXPECT_EQ(std::vector<std::string>(tick7.begin(), tick7.begin() + 7),
              (std::vector<std::string>{"town:0", "guard:0", "ships", "events", "harbour", "battles", "guardtick:0"}));
    EXPECT_EQ(tick7.back(), "guardtick:39");
}

TEST_F(WorldTime, DayStartRunsTheMonthBeforeTheOfficesAndTaxesWeekly) {
    MakeWorld(world, 3, 2);
    world.GetTown(1)->citizens[0] = 100;
    world.GetTown(1)->citizens[1] = 50;
    world.GetTown(1)->citizens[2] = 7;
    world.GetTown(1)->taxRate = 0x12345600 | 10; // only the low byte is the rate
    CKontor* k = world.FindKontor(1, 1, true);
    ASSERT_NE(k, nullptr);
    const uint16_t kontor = world.GetKontorIndex(k);

    // Find a day start that is the first of a month and a week's start.
    uint32_t start = 0;
    for (uint32_t d = 1250 * kDaysPerYear;; ++d) {
        uint8_t day, month;
        uint16_t year;
        TicksToDate(d * kTicksPerDay, &day, &month, &year);
        if (day == 1 && (d * kTicksPerDay) % kTicksPerWeek == 0) {
            start = d * kTicksPerDay;
            break;
        }
    }
    world.SetDate(static_cast<uint16_t>((start / kTicksPerDay) % kDaysPerYear - 1),
                  static_cast<uint16_t>(start / kTicksPerYear));
    world.tick = start - 1;
    world.AdvanceTime(start, 0);
    EXPECT_EQ(world.day, 1);
    const std::string k1 = "kontor:" + std::to_string(kontor);
    EXPECT_EQ(hooks.At(start), (std::vector<std::string>{"month:0", "month:1", "month:2", "tax:0", k1,
                                                          "kontorweek:" + std::to_string(kontor), "tax:1", "tax:2", "stats", "history", "ships",
                                                          "events", "harbour", "battles", "guardtick:0", "guardtick:1",
                                                          "guardtick:2"}));
    // (3 x 100 + 2 x 50 + 7) x 10 x 10 / 100
    EXPECT_EQ(hooks.weeklyTax[1], 407);
    EXPECT_EQ(hooks.weeklyTax[0], 0);
}

TEST_F(WorldTime, CashIsCappedAfterEveryAdvanceUnlessTheStepIsStale) {
    MakeWorld(world, 2, 3);
    world.GetMerchant(1)->cash = 1500000000;
    world.GetMerchant(2)->cash = kCashCap;
    const uint32_t now = world.tick;
    // A target at the current tick runs no tick but still caps.
    world.AdvanceTime(now, 0);
    EXPECT_EQ(world.tick, now);
    EXPECT_TRUE(hooks.log.empty());
    EXPECT_EQ(world.GetMerchant(1)->cash, kCashCap);
    EXPECT_EQ(world.GetMerchant(2)->cash, kCashCap);

    // A step scheduled under another time mode leaves the world untouched.
    world.GetMerchant(1)->cash = 1500000000;
    g_Session.timeMode = 3;
    world.AdvanceTime(now + 10, 2);
    EXPECT_EQ(world.tick, now);
    EXPECT_EQ(world.GetMerchant(1)->cash, 1500000000);
    world.AdvanceTime(now + 10, 3);
    EXPECT_EQ(world.tick, now + 10);
    EXPECT_EQ(world.GetMerchant(1)->cash, kCashCap);
}

TEST_F(WorldTime, ExpeditionCalmDaysCountDownAndTheDateFollows) {
    world.SetHooks(nullptr);
    MakeWorld(world, 1, 1, 1250 * kTicksPerYear);
    EXPECT_EQ(world.expeditionCalmDays, 90);
    world.AdvanceTime(world.tick + 100 * kTicksPerDay, 0);
    EXPECT_EQ(world.expeditionCalmDays, 0);
    EXPECT_EQ(world.year, 1250);
    EXPECT_EQ(world.dayOfYear, 100);
    EXPECT_EQ(world.month, 3);
    EXPECT_EQ(world.day, 11);
}

TEST_F(WorldTime, AdjustForTownStep) {
    g_World.Clear(1000 * kTicksPerYear);
    g_World.tick += 8; // tick 8 of the day: town 0 (tick 7) has run, town 1 (15) not
    EXPECT_EQ(AdjustForTownStep(0, 5), 5);
    EXPECT_EQ(AdjustForTownStep(1, 5), 4);
    EXPECT_EQ(AdjustForTownStep(32, 5), 5); // towns 32.. run on phase 3: tick 3
    EXPECT_EQ(AdjustForTownStep(33, 5), 4); // tick 11
    g_World.tick += 4;
    EXPECT_EQ(AdjustForTownStep(33, 5), 5);
    g_World.Clear(0);
}

// --- The festival draw ---

namespace {

class FestivalDraw : public WorldTime {
protected:
    void SetUp() override {
        WorldTime::SetUp();
        MakeWorld(world, 4, 4);
        SeedRand(2024);
    }
    // Arms the draw for town `town`, due now.
    void ArmFor(uint8_t town) {
        world.festivalTown = town;
        world.festivalDueTick = world.tick - 1;
    }
};

} // namespace

TEST_F(FestivalDraw, FirstDrawArmsATown) {
    EXPECT_EQ(world.festivalTown, 0xFF);
    world.FestivalDraw();
    EXPECT_LT(world.festivalTown, 20);
    EXPECT_EQ(world.festivalDueTick, world.tick + (world.festivalTown + 13u) * 256);
    EXPECT_TRUE(hooks.festivals.empty());
}

TEST_F(FestivalDraw, OnlyComputerMerchantsHoldFestivals) {
    // Offices of two humans only: the draw must end (it once looped forever)
    // and move on.
    world.GetMerchant(1)->computerFlags = 0;
    world.FindKontor(0, 2, true);
    world.FindKontor(1, 2, true);
    ArmFor(2);
    world.FestivalDraw();
    EXPECT_TRUE(hooks.festivals.empty());
    EXPECT_GT(world.festivalDueTick, world.tick);

    // With a computer merchant's office among them, he is the one.
    world.FindKontor(3, 2, true);
    world.FindKontor(0, 1, true);
    ArmFor(2);
    g_Session.localMerchant = 0;
    world.FestivalDraw();
    ASSERT_EQ(hooks.festivals.size(), 1u);
    EXPECT_EQ(hooks.festivals[0].merchant, 3);
    EXPECT_EQ(hooks.festivals[0].town, 2);
    EXPECT_EQ(hooks.festivals[0].due, world.tick + (world.GetTown(2)->population % 11 + 5) * 512u);
}

TEST_F(FestivalDraw, PendingFestivalAndClientsAndFarTowns) {
    world.FindKontor(2, 1, true);
    // A festival already pending: only the due tick moves.
    hooks.festivalPending = true;
    ArmFor(1);
    world.FestivalDraw();
    EXPECT_TRUE(hooks.festivals.empty());
    EXPECT_EQ(world.festivalTown, 1);
    EXPECT_EQ(world.festivalDueTick, world.tick + 14 * 256u);
    hooks.festivalPending = false;

    // A client never draws.
    g_Session.ownSlot = 2;
    ArmFor(1);
    world.FestivalDraw();
    EXPECT_TRUE(hooks.festivals.empty());
    EXPECT_EQ(world.festivalTown, 1);
    g_Session.ownSlot = 0;

    // A town beyond the towns in play is drawn anew instead of waiting forever.
    ArmFor(17);
    world.FestivalDraw();
    EXPECT_TRUE(world.festivalTown != 17 || world.festivalDueTick > world.tick);
}

TEST(WorldHooksDefault, TheDayStartSamplesTheStatisticsFromTheTickingWorld) {
    SessionReset session;
    g_Statistics.Clear();
    MakeWorld(g_World, 3, 2);
    g_World.GetTown(1)->stock[5] = 4321;
    g_World.AdvanceTime(g_World.tick + 2 * kTicksPerDay, 0);
    ASSERT_FALSE(g_Statistics.GetDaily().empty());
    EXPECT_EQ(g_Statistics.GetDaily().front().towns.size(), 3u);
    EXPECT_EQ(g_Statistics.GetDaily().front().towns[1].stock[5], 4321);
    g_World.Clear(0);
    g_Statistics.Clear();
}
