// The trade reputation that sales and purchases move, and the civic
// reputation of gifts and fines.

#include <gtest/gtest.h>

#include <cmath>

#include "WorldFixture.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kGrain = 0;
constexpr int kWine = 7;
constexpr int kSwords = 20;

class Reputation : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 2, 2);
        for (uint32_t i = 0; i < 2; ++i) {
            CTown& t = *TestState().world.GetTown(i);
            for (auto& th : t.thresholds) th = {10000, 20000, 30000, 40000};
            t.citizens = {100, 200, 300, 50};
            t.population = 650;
            t.situation = 0;
        }
    }
    void TearDown() override { TestState().world.Clear(0); }
    CMerchant& M() { return *TestState().world.GetMerchant(1); }
    CTown& T(uint32_t i) { return *TestState().world.GetTown(i); }
    float Trade(uint32_t town) { return M().reputation[town][2]; }

    SessionReset session;
};

TEST_F(Reputation, SalesCountWhatTheTownLacksWeightedByItsClasses) {
    // Grain: 2000 of the 20,000 missing below t1, per inhabitant, weighted by
    // 100 rich, 200 well-off and 300 poor.
    M().RecordSaleToTown(TestState().world, 0, kGrain, 500, 2000, false);
    const float weighted = 100.0f * (4.0f / 3.0f) + 200.0f * (8.0f / 3.0f) + 300.0f * (16.0f / 3.0f);
    const float plain = 1.0f * 2000.0f / 20000.0f / 650.0f * weighted;
    EXPECT_FLOAT_EQ(Trade(0), plain);
    EXPECT_EQ(M().accounts[kAccOwnSales], 500);

    // Famine doubles grain, a crisis adds half: three times as much.
    T(1).situation = TownSituation::kFamine | 0x800;
    M().RecordSaleToTown(TestState().world, 1, kGrain, 500, 2000, true);
    EXPECT_FLOAT_EQ(Trade(1), 3.0f * plain);
    EXPECT_EQ(M().accounts[kAccAutoSales], 500);

    // Only what is missing counts; a town already at t1 gives nothing, but
    // the sale is still booked.
    const float before = Trade(0);
    T(0).stock[kWine] = 20000;
    M().RecordSaleToTown(TestState().world, 0, kWine, 700, 5000, false);
    EXPECT_EQ(Trade(0), before);
    EXPECT_EQ(M().accounts[kAccOwnSales], 1200);
}

TEST_F(Reputation, PurchasesCountAgainstHalfTheSecondThreshold) {
    T(0).stock[kWine] = 4000; // 6000 below t1 / 2
    M().RecordPurchaseFromTown(TestState().world, 0, kWine, 300, 10000, false);
    const float weighted = 100.0f * 4.0f + 200.0f * (4.0f / 3.0f) + 300.0f * 0.0f;
    EXPECT_FLOAT_EQ(Trade(0), -(6000.0f / 10000.0f / 650.0f * weighted));
    EXPECT_EQ(M().accounts[kAccOwnPurchases], 300);

    // Weapons move no reputation.
    T(1).stock[kSwords] = 0;
    M().RecordPurchaseFromTown(TestState().world, 1, kSwords, 300, 200, true);
    M().RecordSaleToTown(TestState().world, 1, kSwords, 300, 200, true);
    EXPECT_EQ(Trade(1), 0.0f);
}

TEST_F(Reputation, TownsWithoutPeopleOrThresholdsDoNotDivideByZero) {
    T(0).population = 0;
    M().RecordSaleToTown(TestState().world, 0, kGrain, 100, 2000, false);
    for (auto& th : T(1).thresholds) th = {0, 0, 0, 0};
    T(1).stock[kGrain] = -500;
    M().RecordSaleToTown(TestState().world, 1, kGrain, 100, 2000, false);
    M().RecordPurchaseFromTown(TestState().world, 1, kGrain, 100, 2000, false);
    EXPECT_EQ(Trade(0), 0.0f);
    EXPECT_EQ(Trade(1), 0.0f);
    // A town outside the world books the money and nothing else.
    M().RecordSaleToTown(TestState().world, 7, kGrain, 100, 2000, false);
    EXPECT_EQ(M().accounts[kAccOwnSales], 300);
}

TEST_F(Reputation, SalesAccountSaturates) {
    M().accounts[kAccOwnSales] = 2147483000;
    M().RecordSaleToTown(TestState().world, 0, kGrain, 1000, 0, false);
    EXPECT_EQ(M().accounts[kAccOwnSales], 2147483647);
}

TEST_F(Reputation, GiftsAndFinesMoveTheCivicPart) {
    M().AddTownDonation(1, 10000, 1); // 10,000 x 0.0003 / 2
    EXPECT_FLOAT_EQ(M().reputation[1][1], 1.5f);
    M().repFactor = 2.0f;
    M().AddTownDonation(1, 10000, 0);
    EXPECT_FLOAT_EQ(M().reputation[1][1], 7.5f);
    M().PenaliseFine(1, 20000);
    EXPECT_FLOAT_EQ(M().reputation[1][1], 5.5f);
    M().PenaliseFine(1, 5000000);
    EXPECT_FLOAT_EQ(M().reputation[1][1], -4.5f);
    M().AddTownDonation(40, 10000, 0); // outside the table: nothing
    EXPECT_TRUE(std::isfinite(M().reputation[0][1]));
}

} // namespace
