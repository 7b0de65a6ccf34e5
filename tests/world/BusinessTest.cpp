// The production rules, hiring and dismissal of businesses.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// A store with plenty of every input.
CKontor FullStore() {
    CKontor k;
    // The tests work out what was made or used as the difference from this 1000000.
    for (int g = 0; g < kGoodsCount; ++g) k.stock[g] = 1000000;
    return k;
}

// The common case the tests start from: an efficiency of 1024 stands for 100 %, and day 3 chooses
// the slot of the market reserve that the output goes to.
ProductionInput Standard(int type) {
    ProductionInput in;
    in.type = type;
    in.workers = 30;
    in.efficiency = 1024;
    in.tally = 30;
    in.day = 3;
    return in;
}

TEST(BusinessRules, EveryTypeAgainstItsWorkedExample) {
    // 30 workers at 100 % efficiency, inputs in plenty, no season or harvest.
    const struct {
        int type;
        int product;
        int32_t made;
        std::vector<std::pair<int, int32_t>> inputs;
    } cases[] = {
        {3, 20, 60, {{11, 600}, {13, 60}, {17, 60}, {12, 60}}},
        {4, 9, 200, {{12, 10}, {17, 10}}},
        {5, 2, 2000, {{4, 400}, {17, 200}}},
        {6, 3, 1410, {{11, 141}, {0, 352}}},
        {7, 12, 600, {{11, 600}, {16, 600}}},
        {8, 5, 400, {}},
        {9, 0, 2000, {}},
        {10, 1, 500, {{4, 145}, {11, 40}}},
        {11, 11, 4000, {}},
        {12, 8, 600, {{14, 600}}},
        {13, 4, 1001, {{11, 800}}},
        {14, 16, 999, {}},
        {15, 14, 1002, {}},
        {16, 7, 402, {}},
        {17, 18, 401, {{11, 200}}},
        {18, 19, 4020, {{11, 2010}}},
        {19, 15, 401, {{11, 401}}},
        {20, 17, 500, {}},
    };
    // Each type gets a new town and store, so the day's counters hold the figures of one run only.
    for (const auto& c : cases) {
        CTown town;
        CKontor store = FullStore();
        ProductionResult r = RunProductionRule(Standard(c.type), store, town);
        EXPECT_EQ(store.stock[c.product] - 1000000, c.made) << c.type;
        EXPECT_EQ(r.made[0], c.made) << c.type;
        for (auto [good, amount] : c.inputs) {
            EXPECT_EQ(store.consumedToday[good], amount) << c.type << " input " << good;
        }
        // The low 16 bits stay 0 as long as no input runs short; a brewery short of grain leaves a
        // 1 there.
        EXPECT_EQ(store.marketHeader & 0xFFFF, 0u) << c.type;
        // Today's reserve slot holds the output.
        const size_t at = (size_t(c.product) * 8 + 3) * 2;
        EXPECT_EQ(store.marketReserve[at] | (store.marketReserve[at + 1] << 8), c.made & 0xFFFF) << c.type;
        EXPECT_GT(town.expectedOutput[c.product], 0) << c.type;
    }
}

TEST(BusinessRules, TownUnitTypesWithoutProducts) {
    CTown town;
    CKontor store = FullStore();
    store.stock[3] = 10;
    RunProductionRule(Standard(0), store, town);
    // The whole need of 18 is booked as consumed although only 10 were in stock.
    EXPECT_EQ(store.consumedToday[3], 18);
    EXPECT_EQ(store.stock[3], 0); // floored at 0
    ProductionResult quay = RunProductionRule(Standard(1), store, town);
    EXPECT_EQ(store.consumedToday[15], 133);
    EXPECT_EQ(quay.shipyardWork, 3000);
    EXPECT_EQ(RunProductionRule(Standard(2), store, town).constructionWork, 30);
    town.situation = 0x10; // siege: no soldiers' beer, double pitch
    // A new store, because the first one already carries the consumption of the runs before the
    // siege.
    CKontor again = FullStore();
    RunProductionRule(Standard(0), again, town);
    RunProductionRule(Standard(1), again, town);
    EXPECT_EQ(again.consumedToday[3], 0);
    // Twice the 133 of the quay's run in peace.
    EXPECT_EQ(again.consumedToday[15], 266);
}

TEST(BusinessRules, BreweryShortOfGrain) {
    CTown town;
    CKontor store = FullStore();
    store.stock[0] = 200; // grain
    // The full 1410 would need 352 grain. One grain makes 4 beer, so 200 give 800, and the other
    // input falls with the output to 800 / 10 = 80.
    ProductionResult r = RunProductionRule(Standard(6), store, town);
    // The day's production counter takes the plan, not what was really made.
    EXPECT_EQ(store.producedToday[3], 1410); // planned
    EXPECT_EQ(r.made[0], 800);
    EXPECT_EQ(store.stock[0], 0);
    EXPECT_EQ(1000000 - store.stock[11], 80);
    EXPECT_EQ(store.marketHeader & 0xFFFF, 1u);
}

TEST(BusinessRules, FisheryWithoutSaltMakesNothingButPlansItsCatch) {
    CTown town;
    CKontor store = FullStore();
    store.stock[4] = 0;
    ProductionResult r = RunProductionRule(Standard(5), store, town);
    EXPECT_EQ(store.producedToday[2], 2000);
    EXPECT_EQ(r.made[0], 0);
    EXPECT_EQ(store.stock[2], 1000000);
    // When one input is missing altogether, the other one is not used up either.
    EXPECT_EQ(store.stock[17], 1000000);
}

TEST(BusinessRules, SeasonsAndHarvests) {
    // Each flag scales the type's normal output, and fractions are dropped. Type 9 normally makes
    // 2000: flag 0x2 leaves two thirds, 1333, and flag 0x2000 one third, 666. Type 8 goes from 400
    // to half with 0x2 and to three times as much with 0x4000.
    const struct {
        int type;
        uint32_t flags;
        int product;
        int32_t made;
    } cases[] = {
        {8, 0x2, 5, 200},     {8, 0x4000, 5, 1200}, {9, 0x2, 0, 1333},   {9, 0x2000, 0, 666},
        {16, 0x2, 7, 201},    {16, 0x4000, 7, 804}, {20, 0x2, 17, 250},  {20, 0x2000, 17, 333},
        {20, 0x4000, 17, 750},
    };
    for (const auto& c : cases) {
        CTown town;
        town.situation = c.flags;
        CKontor store = FullStore();
        EXPECT_EQ(RunProductionRule(Standard(c.type), store, town).made[0], c.made) << c.type << " " << c.flags;
    }
    // The grain farm without workers does nothing, not even the tally.
    CTown town;
    CKontor store = FullStore();
    ProductionInput idle = Standard(9);
    idle.workers = 0;
    RunProductionRule(idle, store, town);
    // Without workers the rule returns before it adds to the town's expected output, which a
    // normal run raises above 0.
    EXPECT_EQ(town.expectedOutput[0], 0);
}

TEST(BusinessRules, WeaponSmithScalesByTheScarcestInput) {
    CTown town;
    CKontor store = FullStore();
    store.stock[13] = 30; // leather: half of the need of 60
    RunProductionRule(Standard(3), store, town);
    EXPECT_EQ(store.stock[20] - 1000000, 30);
    // All inputs follow the scarcest one: half the leather means half the output, 30 instead of
    // 60, and 300 of good 11 instead of 600.
    EXPECT_EQ(1000000 - store.stock[11], 300);
    EXPECT_EQ(town.spareByte, 0x2);
    store.stock[12] = 0; // no tools: nothing at all
    RunProductionRule(Standard(3), store, town);
    // These are still the 30 of the first run; the second added none.
    EXPECT_EQ(store.stock[20] - 1000000, 30);
}

// Gives each test a small world in the shared TestState and an empty request list, and clears both
// afterwards so that no request or town carries over.
class BusinessWorld : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 2, 2);
        TestState().jobRequests.Clear();
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().jobRequests.Clear();
    }
    SessionReset session;
};

TEST_F(BusinessWorld, EfficiencyGrowsWithTheBuildings) {
    // Must be set before Init, which already works out the business's efficiency from it.
    TestState().world.GetTown(1)->production[6].typeEfficiency = 1000;
    CBusiness b;
    b.Init(TestState().world, 1, 6, 4);
    EXPECT_EQ(b.efficiency, 1030);
    // Four buildings with 30 workplaces each.
    EXPECT_EQ(b.workplaces, 120);
    const struct {
        uint16_t buildings;
        // The steps lie at 3, 6 and 9 buildings, and the table tries both sides of each. The first
        // entry goes from four buildings back to one and expects 1000 again, so the bonus is taken
        // from the type's base and not from the last value.
        int32_t e;
    } steps[] = {{1, 1000}, {2, 1000}, {3, 1030}, {5, 1030}, {6, 1060}, {8, 1060}, {9, 1100}, {20, 1100}};
    for (auto s : steps) {
        b.SetEfficiency(TestState().world, s.buildings);
        EXPECT_EQ(b.efficiency, s.e) << s.buildings;
    }
}

TEST_F(BusinessWorld, HiringGoesThroughTheCappedRequestList) {
    CBusiness b;
    b.Init(TestState().world, 1, 6, 1);
    b.SetWorkplaces(1, 1, 1);
    b.staffingRatio = 0.5f; // 30 x 0.5 + 0.4 gives 15
    b.AdjustWorkers(TestState().world, TestState().jobRequests, 7);
    ASSERT_EQ(TestState().jobRequests.Count(), 1);
    // A business's request carries the complement of its number, here 0xFFF8 for 7.
    EXPECT_EQ(TestState().jobRequests.Get(0).key, static_cast<uint16_t>(~7));
    EXPECT_EQ(TestState().jobRequests.Get(0).amount, 12);
    for (int i = 0; i < 100; ++i) TestState().jobRequests.Push(1, 5);
    // The list holds 63 requests: the one from above and the first 62 of the 100 pushed. The rest
    // are dropped and do not count in the total either, which is 12 + 310 = 322.
    EXPECT_EQ(TestState().jobRequests.Count(), 63);
    EXPECT_EQ(TestState().jobRequests.GetTotal(), 12 + 62 * 5);
}

TEST_F(BusinessWorld, DismissalMovesHouseholdsToTheBeggars) {
    CTown& t = *TestState().world.GetTown(1);
    t.citizens = {1000, 1000, 1000, 0};
    t.satisfaction = {0, 0, 0, 0};
    CBusiness b;
    b.Init(TestState().world, 1, 6, 1);
    b.workers = 10;
    b.Dismiss(TestState().world, 3, true);
    EXPECT_EQ(b.workers, 7);
    // Each dismissed worker takes a household of four along, so three workers make 12 beggars.
    EXPECT_EQ(t.citizens[3], 12);
    // Only the sum is checked, which leaves open how the 12 are spread over the three working
    // classes.
    EXPECT_EQ(t.citizens[0] + t.citizens[1] + t.citizens[2], 3000 - 12);

    // Without all, the last worker stays.
    b.workers = 1;
    b.Dismiss(TestState().world, 1, false);
    EXPECT_EQ(b.workers, 1);
    // Asking for more than are there stops at 0 and does not go negative.
    b.Dismiss(TestState().world, 5, true);
    EXPECT_EQ(b.workers, 0);

    // No working household to leave: the workers stay where they are.
    t.citizens = {1, 1, 0, 0};
    b.workers = 4;
    b.Dismiss(TestState().world, 2, true);
    EXPECT_EQ(b.workers, 4);
    EXPECT_EQ(t.citizens[3], 0);
}

TEST_F(BusinessWorld, WagesAndCosting) {
    CMerchant& owner = *TestState().world.GetMerchant(0); // human
    CTown& t = *TestState().world.GetTown(1);
    t.localTax = 5;
    CKontor office = FullStore();
    office.avgPrice[11] = 0.02f;
    office.avgPrice[0] = 0.05f;
    CBusiness b;
    b.Init(TestState().world, 1, 6, 1);
    b.workers = 30;
    // Set after Init to get exactly 100 %, at which 30 workers brew the 1410 used in the costing
    // below.
    b.efficiency = 1024;
    uint32_t bits = 0;
    b.Produce(office, t, 0, &bits);
    // The run marks its type in the caller's bits, here bit 6 for type 6.
    EXPECT_EQ(bits, 1u << 6);
    // 30 x 22 / 3 = 220 plus one building x 5 tax, plus the inputs.
    const float cost = 225.0f + 1410.0f * (0.02f / 10.0f + 0.05f / 4.0f);
    // The cost is spread over the whole stock, the 1000000 already there at no cost and the 1410
    // new ones, not over the new ones alone.
    EXPECT_NEAR(office.avgPrice[3], cost / 1001410.0f, 1e-9);
    b.PayWages(TestState().world, owner, office);
    // The account is charged the wages alone, 30 x 22 / 3; the building tax enters the costing but
    // not this sum.
    EXPECT_EQ(owner.accounts[kAccRunningCosts], 220);
    EXPECT_EQ(office.weekBooks[CKontor::kBookWages][0], 220);
    EXPECT_EQ(office.workerCount, 30);
}

} // namespace
