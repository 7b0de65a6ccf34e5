#include "WorldFixture.h"

#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/Random.h"
#include "world/Statistics.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

// A town's day starts by keeping yesterday's citizens; a mark there shows
// whether the day has run.
constexpr int32_t kNotRunYet = 12345;

// The harbour traffic is the one step that reaches the view on every tick;
// the view notes the tick and how many towns have had their day by then.
class TickView : public IGameView {
public:
    explicit TickView(const CWorld& w) : world(w) {}
    void HarbourTrafficTick() override {
        ticks.push_back(world.tick);
        int done = 0;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t)
            if (world.GetTown(t)->citizensYesterday[3] != kNotRunYet) ++done;
        townsDone.push_back(done);
    }
    const CWorld& world;
    std::vector<uint32_t> ticks;
    std::vector<int> townsDone;
};

class WorldTime : public ::testing::Test {
protected:
    void SetUp() override { previousView = SetGameView(&view); }
    void TearDown() override { SetGameView(previousView); }
    SessionReset session;
    CGameState& state = TestState();
    CWorld& world = state.world;
    TickView view{world};
    IGameView* previousView = nullptr;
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

TEST_F(WorldTime, OneDayRunsEveryTownOnItsOwnTick) {
    MakeWorld(world, 40, 45);
    for (uint32_t t = 0; t < 40; ++t) world.GetTown(t)->citizensYesterday[3] = kNotRunYet;
    const uint32_t day0 = world.tick;
    std::vector<uint32_t> ranAt(40, 0);
    for (uint32_t i = 0; i < kTicksPerDay; ++i) {
        AdvanceTick(state);
        for (uint32_t t = 0; t < 40; ++t)
            if (ranAt[t] == 0 && world.GetTown(t)->citizensYesterday[3] != kNotRunYet) ranAt[t] = world.tick;
    }
    EXPECT_EQ(world.tick, day0 + kTicksPerDay);

    // Towns 0..31 on phase 7 of their slot, towns 32..39 on phase 3.
    for (uint32_t t = 0; t < 40; ++t) {
        const uint32_t expected = t < 32 ? day0 + 8 * t + 7 : day0 + 8 * (t - 32) + 3;
        EXPECT_EQ(ranAt[t], expected) << "town " << t;
    }
    // The harbour traffic runs on every tick, after that tick's town day.
    ASSERT_EQ(view.ticks.size(), kTicksPerDay);
    EXPECT_EQ(view.ticks[6], day0 + 7);
    EXPECT_EQ(view.townsDone[2], 1);  // tick 3: town 32
    EXPECT_EQ(view.townsDone[5], 1);
    EXPECT_EQ(view.townsDone[6], 2);  // tick 7: town 0
}

TEST_F(WorldTime, DayStartClosesTheMonthBeforeTheOfficesAndTaxesWeekly) {
    TestState().statistics.Clear();
    MakeWorld(world, 3, 2);
    CTown& town = *world.GetTown(1);
    town.citizens[0] = 100;
    town.citizens[1] = 50;
    town.citizens[2] = 7;
    town.taxRate = 0x12345600 | 10; // only the low byte is the rate
    town.localTax = 3;
    town.ledger[1] = 55;
    town.stock[5] = 4321;
    CKontor* k = world.FindKontor(1, 1, true);
    ASSERT_NE(k, nullptr);
    k->buildingCount = 1;
    k->houseCount = 1;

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
    const int32_t treasury = town.treasury;
    const uint8_t calm = world.expeditionCalmDays;
    AdvanceTime(state, start);
    EXPECT_EQ(world.day, 1);
    // The month's books closed first ...
    EXPECT_EQ(town.ledgerLast[1], 55);
    // ... then the office booked its day's taxes (3 x 3) and closed its week,
    // handing half of them (toward zero) to the town ...
    EXPECT_EQ(k->weekBooks[CKontor::kBookTaxes][1], 9);
    EXPECT_EQ(town.ledger[0], 4);
    // ... and the citizens paid (3 x 100 + 2 x 50 + 7) x 10 x 10 / 100.
    EXPECT_EQ(town.ledger[1], 407);
    EXPECT_EQ(town.treasury - treasury, 411);
    EXPECT_EQ(world.GetTown(0)->ledger[1], 0);
    // Then the statistics sampled the world that ticked.
    ASSERT_EQ(TestState().statistics.GetDaily().size(), 1u);
    EXPECT_EQ(TestState().statistics.GetDaily().front().towns.size(), 3u);
    EXPECT_EQ(TestState().statistics.GetDaily().front().towns[1].stock[5], 4321);
    EXPECT_EQ(world.expeditionCalmDays, calm - 1);
    TestState().statistics.Clear();
}

TEST_F(WorldTime, CashIsCappedAfterEveryAdvance) {
    MakeWorld(world, 2, 3);
    world.GetMerchant(1)->cash = 1500000000;
    world.GetMerchant(2)->cash = kCashCap;
    const uint32_t now = world.tick;
    // A target at the current tick runs no tick but still caps.
    AdvanceTime(state, now);
    EXPECT_EQ(world.tick, now);
    EXPECT_TRUE(view.ticks.empty());
    EXPECT_EQ(world.GetMerchant(1)->cash, kCashCap);
    EXPECT_EQ(world.GetMerchant(2)->cash, kCashCap);
}

TEST(SessionTimeStep, AStaleStepRunsNothingNotEvenTheCashCap) {
    SessionReset session;
    MakeWorld(TestState().world, 2, 3);
    TestState().world.GetMerchant(1)->cash = 1500000000;
    const uint32_t now = TestState().world.tick;
    // A step scheduled under another time mode leaves the world untouched.
    TestSession().timeMode = 3;
    CGameCommand stale(kAdvanceTimeMsg, int32_t(now), int32_t(now + 10), 2, 0);
    TestSession().HandleMessage(stale, 0);
    EXPECT_EQ(TestState().world.tick, now);
    EXPECT_EQ(TestState().world.GetMerchant(1)->cash, 1500000000);
    CGameCommand current(kAdvanceTimeMsg, int32_t(now), int32_t(now + 10), 3, 0);
    TestSession().HandleMessage(current, 0);
    EXPECT_EQ(TestState().world.tick, now + 10);
    EXPECT_EQ(TestState().world.GetMerchant(1)->cash, kCashCap);
    TestState().world.Clear(0);
}

TEST_F(WorldTime, ExpeditionCalmDaysCountDownAndTheDateFollows) {
    MakeWorld(world, 1, 1, 1250 * kTicksPerYear);
    EXPECT_EQ(world.expeditionCalmDays, 90);
    AdvanceTime(state, world.tick + 100 * kTicksPerDay);
    EXPECT_EQ(world.expeditionCalmDays, 0);
    EXPECT_EQ(world.year, 1250);
    EXPECT_EQ(world.dayOfYear, 100);
    EXPECT_EQ(world.month, 3);
    EXPECT_EQ(world.day, 11);
}

TEST_F(WorldTime, AdjustForTownStep) {
    TestState().world.Clear(1000 * kTicksPerYear);
    TestState().world.tick += 8; // tick 8 of the day: town 0 (tick 7) has run, town 1 (15) not
    EXPECT_EQ(AdjustForTownStep(TestState().world, 0, 5), 5);
    EXPECT_EQ(AdjustForTownStep(TestState().world, 1, 5), 4);
    EXPECT_EQ(AdjustForTownStep(TestState().world, 32, 5), 5); // towns 32.. run on phase 3: tick 3
    EXPECT_EQ(AdjustForTownStep(TestState().world, 33, 5), 4); // tick 11
    TestState().world.tick += 4;
    EXPECT_EQ(AdjustForTownStep(TestState().world, 33, 5), 5);
    TestState().world.Clear(0);
}

// --- The festival draw ---

namespace {

class Festivals : public WorldTime {
protected:
    void SetUp() override {
        WorldTime::SetUp();
        MakeWorld(world, 4, 4);
        TestState().rand.Seed(2024);
    }
    // Arms the draw for town `town`, due now.
    void ArmFor(uint8_t town) {
        world.festivalTown = town;
        world.festivalDueTick = world.tick - 1;
    }
};

} // namespace

TEST_F(Festivals, FirstDrawArmsATown) {
    EXPECT_EQ(world.festivalTown, 0xFF);
    FestivalDraw(state);
    EXPECT_LT(world.festivalTown, 20);
    EXPECT_EQ(world.festivalDueTick, world.tick + (world.festivalTown + 13u) * 256);
    EXPECT_TRUE(state.outbox.empty());
}

TEST_F(Festivals, OnlyComputerMerchantsHoldFestivals) {
    // Offices of two humans only: the draw must end (it once looped forever)
    // and move on.
    world.GetMerchant(1)->computerFlags = 0;
    world.FindKontor(0, 2, true);
    world.FindKontor(1, 2, true);
    ArmFor(2);
    FestivalDraw(state);
    EXPECT_TRUE(state.outbox.empty());
    EXPECT_GT(world.festivalDueTick, world.tick);

    // With a computer merchant's office among them, he is the one.
    world.FindKontor(3, 2, true);
    world.FindKontor(0, 1, true);
    ArmFor(2);
    TestSession().localMerchant = 0;
    FestivalDraw(state);
    ASSERT_EQ(state.outbox.size(), 1u);
    const uint32_t due = world.tick + (world.GetTown(2)->population % 11 + 5) * 512u;
    EXPECT_EQ(state.outbox[0], CGameCommand(kHoldFestival, 3, int32_t(due), 2, 0));
}

TEST_F(Festivals, ClientsAndFarTowns) {
    world.FindKontor(2, 1, true);
    // A client never draws.
    TestSession().ownSlot = 2;
    ArmFor(1);
    FestivalDraw(state);
    EXPECT_TRUE(state.outbox.empty());
    EXPECT_EQ(world.festivalTown, 1);
    TestSession().ownSlot = 0;

    // A town beyond the towns in play is drawn anew instead of waiting forever.
    ArmFor(17);
    FestivalDraw(state);
    EXPECT_TRUE(world.festivalTown != 17 || world.festivalDueTick > world.tick);
}
