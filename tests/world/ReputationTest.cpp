// The trade reputation that sales and purchases move, and the civic
// reputation of gifts and fines.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "WorldFixture.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "ships/Ship.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

// Checks how a merchant's dealings move his reputation, kept per town in three parts, and the
// accounts, esteem and factor beside it. The fixture gives each test a new world of two towns and
// two merchants in the shared test state, with the same thresholds for every good, so the expected
// figures can be worked out by hand. The tests write town and merchant fields directly, call
// CMerchant methods and read the fields back. Results often build up from call to call within a
// test, so moving one call changes the figures expected after it.
constexpr int kGrain = 0;
constexpr int kWine = 7;
constexpr int kSwords = 20;

class Reputation : public ::testing::Test {
protected:
    // The four classes add up to the population of 650. Thresholds count from zero, so the t1 of
    // the tests below is 20,000. Changing any of these figures shifts most of the expected values.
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
    // Index 2 of a town's reputation is the trade part; index 1 is the civic part and index 0 the
    // one that wells, churches and streets move.
    float Trade(uint32_t town) { return M().reputation[town][2]; }

    // As a member it is built before SetUp and destroyed after TearDown, so the world is cleared
    // while it still exists.
    SessionReset session;
};

TEST_F(Reputation, SalesCountWhatTheTownLacksWeightedByItsClasses) {
    // Grain: 2000 of the 20,000 missing below t1, per inhabitant, weighted by
    // 100 rich, 200 well-off and 300 poor.
    M().RecordSaleToTown(TestState().world, 0, kGrain, 500, 2000, false);
    // Comes to about 2266.7, so the sale is worth 0.1 / 650 x 2266.7, or about 0.349. The fourth
    // class, 50 people, adds nothing here but still counts in the 650 divided by.
    const float weighted = 100.0f * (4.0f / 3.0f) + 200.0f * (8.0f / 3.0f) + 300.0f * (16.0f / 3.0f);
    const float plain = 1.0f * 2000.0f / 20000.0f / 650.0f * weighted;
    EXPECT_FLOAT_EQ(Trade(0), plain);
    EXPECT_EQ(M().accounts[kAccOwnSales], 500);

    // Famine doubles grain, a crisis adds half: three times as much.
    T(1).situation = TownSituation::kFamine | 0x800;
    // The last argument picks the account: true books the 500 under automatic sales, false under
    // the merchant's own.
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
    // Of the 10,000 bought only the 6000 short of 10,000 count, which gives -(0.6 / 650 x 666.7),
    // about -0.615. Purchases weigh the classes the other way round from grain sales: the rich
    // count most and the poor not at all.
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
    // Stock below zero leaves a shortage of 500 even with thresholds of 0, so the sale cannot drop
    // out merely because nothing is missing. A NaN from 0 / 0 would also fail the comparisons with
    // 0 below.
    T(1).stock[kGrain] = -500;
    M().RecordSaleToTown(TestState().world, 1, kGrain, 100, 2000, false);
    M().RecordPurchaseFromTown(TestState().world, 1, kGrain, 100, 2000, false);
    EXPECT_EQ(Trade(0), 0.0f);
    EXPECT_EQ(Trade(1), 0.0f);
    // A town outside the world books the money and nothing else.
    M().RecordSaleToTown(TestState().world, 7, kGrain, 100, 2000, false);
    // Three sales of 100 each, to towns 0, 1 and 7; the purchase goes to another account.
    EXPECT_EQ(M().accounts[kAccOwnSales], 300);
}

TEST_F(Reputation, SalesAccountSaturates) {
    M().accounts[kAccOwnSales] = 2147483000;
    // The plain sum would be 2,147,484,000, which is 353 above the largest 32-bit signed value, so
    // the account stops at that value instead of wrapping to a negative one.
    M().RecordSaleToTown(TestState().world, 0, kGrain, 1000, 0, false);
    EXPECT_EQ(M().accounts[kAccOwnSales], 2147483647);
}

TEST_F(Reputation, GiftsAndFinesMoveTheCivicPart) {
    M().AddTownDonation(1, 10000, 1); // 10,000 x 0.0003 / 2
    EXPECT_FLOAT_EQ(M().reputation[1][1], 1.5f);
    M().repFactor = 2.0f;
    // With 0 as the last argument the gift is not halved: 3 x the factor 2 adds 6 to the 1.5
    // already there.
    M().AddTownDonation(1, 10000, 0);
    EXPECT_FLOAT_EQ(M().reputation[1][1], 7.5f);
    M().PenaliseFine(1, 20000);
    EXPECT_FLOAT_EQ(M().reputation[1][1], 5.5f);
    // The fine of 20,000 cost 2 points; at that rate this one would cost 500, but a single fine
    // takes no more than 10.
    M().PenaliseFine(1, 5000000);
    EXPECT_FLOAT_EQ(M().reputation[1][1], -4.5f);
    M().AddTownDonation(40, 10000, 0); // outside the table: nothing
    EXPECT_TRUE(std::isfinite(M().reputation[0][1]));
}

float Civic(const CMerchant& m, uint32_t town) { return m.reputation[town][1]; }

TEST_F(Reputation, AccusationsCostByCharge) {
    // charge, civic loss
    const std::pair<int, float> cases[] = {{0, 2}, {1, 4}, {2, 1}, {3, 6}, {4, 6}, {5, 0}, {8, 0}, {9, 2},
                                           {10, 2}, {11, 4}, {12, 6}, {13, 2}, {14, 6}, {15, 8}, {16, 0}, {-1, 0}};
    for (auto [charge, loss] : cases) {
        // Set back to 10 for each charge, so that every row measures one loss alone. Charges 16
        // and -1 must leave the value untouched.
        M().reputation[0][1] = 10.0f;
        M().PenaliseAccusation(0, charge);
        EXPECT_EQ(Civic(M(), 0), 10.0f - loss) << "charge " << charge;
    }
}

TEST_F(Reputation, PublicWorksCountWhereTheTownNeedsThem) {
    M().repFactor = 2.0f;
    // 650 people: one well is 2500 / 650 = 3 (scarce), two are 7 (enough).
    T(0).wells = 1;
    // The ratio is cut to a whole number: 2500 / 650 gives 3 and 5000 / 650 gives 7. The scarce
    // well earns 0.1 x the factor 2, the next call nothing.
    M().CreditWell(TestState().world, 0);
    EXPECT_FLOAT_EQ(M().reputation[0][0], 0.2f);
    T(0).wells = 2;
    M().CreditWell(TestState().world, 0);
    EXPECT_FLOAT_EQ(M().reputation[0][0], 0.2f);
    // A church serves 5000 people: a second one in a town of 650 earns nothing.
    M().CreditPublicWork(TestState().world, 1, true);
    EXPECT_FLOAT_EQ(M().reputation[1][0], 2.0f);
    T(1).churchesDone = 1;
    M().CreditPublicWork(TestState().world, 1, true);
    // A street adds 0.01 x the factor 2, which takes 2.0 to 2.02; the church call before it adds
    // nothing.
    M().CreditPublicWork(TestState().world, 1, false); // a street
    EXPECT_FLOAT_EQ(M().reputation[1][0], 2.02f);
    // With nobody living there both calls must leave the value alone, and the well's ratio must
    // not divide by zero.
    T(1).population = 0;
    M().CreditPublicWork(TestState().world, 1, false);
    M().CreditWell(TestState().world, 1);
    EXPECT_FLOAT_EQ(M().reputation[1][0], 2.02f);
}

TEST_F(Reputation, LeagueDeedsReachTheLeagueTowns) {
    T(1).situation = TownSituation::kLeagueTown;
    M().repFactor = 1.5f;
    M().RewardFleetService(TestState().world); // not scaled by the factor
    EXPECT_EQ(Civic(M(), 0), 0.0f);
    EXPECT_FLOAT_EQ(Civic(M(), 1), 0.1f);
    M().esteem = 100;
    M().penaltyWeeks = 2;
    // Takes 3 from the 0.1 earned above. Town 0 is not a league town and stays at 0.
    M().PenaliseTownAttack(TestState().world, 5); // no such town: every league town
    EXPECT_FLOAT_EQ(Civic(M(), 1), -2.9f);
    EXPECT_EQ(Civic(M(), 0), 0.0f);
    EXPECT_EQ(M().esteem, 40);
    EXPECT_EQ(M().penaltyWeeks, 1);

    M().socialPoints = 51000;
    M().CreditLeagueHonour();
    EXPECT_EQ(M().socialPoints, 51200);
    // Unlike the two calls above, this one also reaches town 0, with 1.5 points at a factor of
    // 1.5.
    EXPECT_FLOAT_EQ(Civic(M(), 0), 1.5f);
}

TEST_F(Reputation, EscortsMoveEsteemCivicPartAndMerit) {
    M().esteem = 0;
    M().convoyMerit = 125;
    M().RecordEscort(TestState().world, 4, true);
    EXPECT_EQ(M().esteem, 80);
    EXPECT_EQ(M().convoyMerit, 127);
    EXPECT_FLOAT_EQ(Civic(M(), 1), 0.4f);
    // A failed escort costs more than a good one earns: 30 esteem per unit of the count against
    // 20, and 0.2 civic points against 0.1. So 80 - 3 x 30 gives -10. Both towns are credited, as
    // town 0 still holds the 0.4 of the first call.
    M().RecordEscort(TestState().world, 3, false);
    EXPECT_EQ(M().esteem, -10);
    EXPECT_FLOAT_EQ(Civic(M(), 0), 0.4f - 0.6f);
}

TEST_F(Reputation, FactorFollowsTheBestHuman) {
    CMerchant& m = M();
    m.computerFlags = 0x8 | 0x1;
    TestState().world.startLevel = 2; // bounds 0.8 .. 1.3
    m.standing[0] = 20.0f; // his total: 2 x 20 in town 0
    ASSERT_EQ(m.GetTotalReputation(TestState().world), 40);
    // best, factor
    const std::pair<int32_t, float> cases[] = {{100, 1.3f}, {80, 1.3f}, {60, 1.3f}, {50, 1.25f}, {20, 0.8f}};
    for (auto [best, factor] : cases) {
        m.repFactor = 1.0f;
        // The factor is the best human's total over his own 40, held within the bounds: 50 / 40
        // gives 1.25, 60 / 40 is cut to 1.3 and 20 / 40 is raised to 0.8.
        m.UpdateReputationFactor(TestState().world, best);
        EXPECT_FLOAT_EQ(m.repFactor, factor) << "best " << best;
    }
    // Without the flag the factor stays.
    m.computerFlags = 0x1;
    // Relies on the 0.8 left by the last row above; a best of 100 would give 1.3 if the factor
    // were still updated.
    m.UpdateReputationFactor(TestState().world, 100);
    EXPECT_FLOAT_EQ(m.repFactor, 0.8f);

    // The starting factors by number; a human keeps his.
    for (auto [n, factor] : {std::pair{0, 1.3f}, {1, 1.0f}, {5, 0.7f}}) {
        m.InitReputationFactor(n);
        EXPECT_FLOAT_EQ(m.repFactor, factor);
    }
    CMerchant& human = *TestState().world.GetMerchant(0);
    human.repFactor = 1.0f;
    // Number 0 gives a computer merchant 1.3, so a factor still at 1.0 shows that the call passed
    // him over.
    human.InitReputationFactor(0);
    EXPECT_FLOAT_EQ(human.repFactor, 1.0f);
}

TEST_F(Reputation, TotalCountsBuildingAndCivicOnlyInLeagueKinds) {
    CMerchant& m = M();
    for (uint32_t t = 0; t < 2; ++t) m.reputation[t] = {1.0f, 2.0f, 4.0f};
    // The standing already contains the three parts, so they are taken out before the rest is
    // doubled: 17 - 7 leaves 10. Town 1 has no rest, and the sum is 20 + 4 + 7.
    m.standing[0] = 7.0f + 10.0f; // the three parts plus 10 of the day's others
    m.standing[1] = 7.0f;
    T(1).situation = 0x80;
    // 2 x 10, trade 4 in town 0, all 7 in town 1.
    EXPECT_EQ(m.GetTotalReputation(TestState().world), 31);
}

TEST_F(Reputation, EscortShipsCountInFivesWithoutLargeShipsWhereBarred) {
    CMerchant& m = M();
    auto add = [&](uint8_t shipClass, uint16_t state, bool armed) {
        const uint16_t i = NewShipInPort(1, 0);
        CShip& s = *TestState().ships.GetShip(i);
        s.shipClass = shipClass;
        s.state = state;
        // A weapon value of 7 in every slot makes the ship unarmed; a 0 in the first slot is
        // enough to arm it.
        std::fill(std::begin(s.weapons), std::end(s.weapons), uint8_t{7});
        if (armed) s.weapons[0] = 0;
        // Puts the ship at the head of the owner's chain. The old head must be stored before
        // firstShip is overwritten, or the ships added earlier drop out of the chain.
        s.nextOfOwner = m.firstShip;
        m.firstShip = i;
    };
    for (int i = 0; i < 5; ++i) add(2, kShipIdle, true);   // large, armed
    for (int i = 0; i < 5; ++i) add(0, kShipAtSea, false); // small, unarmed
    add(0, kShipInRepair, true);                           // not at hand
    // The last argument asks for armed ships only. Ten ships at hand make two fives, and the five
    // armed large ones make one.
    EXPECT_EQ(m.CountEscortShips(TestState().world, TestState().ships, 0, false), 2);
    EXPECT_EQ(m.CountEscortShips(TestState().world, TestState().ships, 0, true), 1);
    T(0).situation = TownSituation::kNoLargeShips;
    // With large ships barred from town 0 only the five small ones remain: one five in all, and
    // none when they must be armed.
    EXPECT_EQ(m.CountEscortShips(TestState().world, TestState().ships, 0, false), 1);
    EXPECT_EQ(m.CountEscortShips(TestState().world, TestState().ships, 0, true), 0);
}

} // namespace
