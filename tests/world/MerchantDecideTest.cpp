// A computer merchant's bids and his way out of money trouble.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/MerchantDecide.h"
#include "sim/GameCommand.h"
#include "world/Merchant.h"

using namespace velmora;
using namespace velmora::test;

namespace {

class MerchantDecide : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().world.setupPhase = 0;
        TestState().outbox.clear();
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().outbox.clear();
    }
    CMerchant& Computer() { return *TestState().world.GetMerchant(1); }

    SessionReset session;
};

TEST_F(MerchantDecide, ShortOfMoneyHeBorrowsTenThousandOverHisDebt) {
    ASSERT_TRUE(TestState().seat.IsHost());
    Computer().cash = -49999;
    HandleMoneyTrouble(TestState(), 1);
    ASSERT_EQ(TestState().outbox.size(), 1u);
    const CGameCommand& c = TestState().outbox[0];
    EXPECT_EQ(c.id, kGrantLoan);
    EXPECT_EQ(c.a1, 52493);
    EXPECT_EQ(CGameCommand::Lo(c.a3), 59999);
    EXPECT_EQ(CGameCommand::Byte(c.a3, 2), 12);
    EXPECT_EQ(c.a4, CGameCommand::Pack8(255, 1, Computer().homeTown, 0xF0));
    EXPECT_EQ(Computer().cash, -49999); // the loan is paid by the command

    // Deeper in debt with nothing to sell: he starts afresh.
    TestState().outbox.clear();
    Computer().cash = -50001;
    HandleMoneyTrouble(TestState(), 1);
    ASSERT_EQ(TestState().outbox.size(), 1u);
    EXPECT_EQ(TestState().outbox[0].id, kResetComputerMerchant);
    EXPECT_EQ(TestState().outbox[0].a1, 1);
}

TEST_F(MerchantDecide, WhileTheGameIsSetUpEveryMachineTopsUpHisCash) {
    Computer().cash = 1000;
    TestState().world.setupPhase = 1;
    HandleMoneyTrouble(TestState(), 1);
    EXPECT_EQ(Computer().cash, 16000);
    EXPECT_TRUE(TestState().outbox.empty());
    TestState().world.setupPhase = 0;
}

TEST_F(MerchantDecide, ShipBidsFollowTheFleetsShortfall) {
    CMerchant& m = Computer();
    m.targetCapacity = 800000;
    m.boldness = 200;
    m.decisionDelay = 100;
    struct Case {
        int32_t fleet;
        int32_t factor;
    };
    // No fleet: 1200; short of the target: capped at 1250; above it: the
    // delay and the boldness.
    const Case cases[] = {{0, 1200}, {400000, 1250}, {799999, 1200}, {800000, 400 + 200 + 400}, {1600000, 200 + 200 + 400}};
    for (const Case& c : cases) {
        m.fleetCapacity = c.fleet;
        EXPECT_EQ(ShipBidFactor(m), c.factor) << c.fleet;
    }
    m.boldness = 0;
    m.fleetCapacity = 400000;
    EXPECT_EQ(ShipBidFactor(m), 800);
}

TEST_F(MerchantDecide, BuildingBidsGrowWithTheLogOfHisCash) {
    // cash, resale value, bid base
    const int32_t cases[][3] = {
        {200000, 10000, 26666}, // rich: 4/3 of twice the value
        {20000, 10000, 20000},  // cash = 2r: ln 1 = 0
        {0, 10000, 20000},      // no cash: twice the value
        {-5000, 10000, 20000},
        {54366, 10000, 26667},  // ln(e) = 1: a third more, rounded
        {10000, 0, 0},
    };
    for (auto& c : cases) EXPECT_EQ(BuildingBidBase(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

} // namespace
