// The church commands 48, 49 and 50 through the command table: food for the
// poor from the office and the ships, money for the church and the fund.

#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "rules/ChurchCommands.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr int kGrain = 0; // loads
constexpr int kBeer = 3;  // barrels
constexpr int kWine = 7;  // barrels

class ChurchCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 2, 2);
        TestState().prices.Clear();
        TestState().ships.Clear();
        InstallGameCommandHandlers(table);
        OpenMarkets(TestState().world);
        office = TestState().world.FindKontor(1, 0, true);
        ASSERT_NE(office, nullptr);
        // Two ships of merchant 1 in town 0, chained as his fleet, and one
        // in town 1.
        ships[0] = NewShipInPort(1, 0);
        ships[1] = NewShipInPort(1, 0);
        ships[2] = NewShipInPort(1, 1);
        M().firstShip = ships[0];
        Ship(0).nextOfOwner = ships[1];
        Ship(1).nextOfOwner = ships[2];
    }
    void TearDown() override {
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    CShip& Ship(int i) { return *TestState().ships.GetShip(ships[i]); }
    CMerchant& M() { return *TestState().world.GetMerchant(1); }
    CTown& T(uint32_t i) { return *TestState().world.GetTown(i); }
    void Run(CGameCommand cmd, int32_t sender = 0) {
        cmd.sender = sender;
        table.Execute(TestState(), cmd);
    }
    void Run(int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t a4 = 0, int32_t sender = 0) {
        Run(CGameCommand(id, a1, a2, a3, a4), sender);
    }
    // Command 48 for merchant 1 with amounts of grain, beer and wine.
    void Give(uint8_t town, uint8_t weight, uint16_t grain, uint16_t beer, uint16_t wine, int32_t sender = 0) {
        Run(ToCommand(cmd::DonateGoods{1, town, weight, grain, beer, 0, 0, wine}), sender);
    }

    SessionReset session;
    CCommandTable table;
    CKontor* office = nullptr;
    uint16_t ships[3] = {};
};

TEST_F(ChurchCommands, FoodComesFromTheOfficeThenTheShipsInWholeUnits) {
    office->stock[kGrain] = 3 * 2000 + 500; // 3 loads and a part load
    Ship(0).cargo[kGrain] = 1000;           // less than a load
    Ship(1).cargo[kGrain] = 3 * 2000;
    Ship(2).cargo[kGrain] = 10 * 2000; // in another town
    office->stock[kBeer] = 5 * 200;
    Ship(1).cargo[kWine] = 2 * 200;
    const int32_t value = TestState().prices.GetSaleRevenue(TestState().world, kGrain, 0, 5 * 2000) +
                          TestState().prices.GetSaleRevenue(TestState().world, kBeer, 0, 2 * 200) +
                          TestState().prices.GetSaleRevenue(TestState().world, kWine, 0, 2 * 200);
    ASSERT_GE(value / 8, 10);

    EXPECT_TRUE(ContributeGoods(TestState().world, TestState().ships, TestState().prices, 1, 0, 10, {5, 2, 0, 0, 2}));
    EXPECT_EQ(office->stock[kGrain], 500);  // the part load stays
    EXPECT_EQ(Ship(0).cargo[kGrain], 1000); // the first ship had no whole load
    EXPECT_EQ(Ship(1).cargo[kGrain], 2000);
    EXPECT_EQ(Ship(2).cargo[kGrain], 10 * 2000);
    EXPECT_EQ(office->stock[kBeer], 3 * 200); // exactly what was asked
    EXPECT_EQ(Ship(1).cargo[kWine], 0);
    EXPECT_EQ(T(0).stock[kGrain], 0); // the goods leave the game
    EXPECT_FLOAT_EQ(M().reputation[0][1], static_cast<float>(value) * 0.0003f);
    EXPECT_EQ(T(0).situation & TownSituation::kImmigrationWave, 0u);

    // Asking more than there is takes what there is and says so.
    EXPECT_FALSE(ContributeGoods(TestState().world, TestState().ships, TestState().prices, 1, 0, 0, {0, 10, 0, 0, 0}));
    EXPECT_EQ(office->stock[kBeer], 0);
}

TEST_F(ChurchCommands, TheGiftsWeightIsHeldToItsValue) {
    office->stock[kGrain] = 2000;
    T(0).stock[kGrain] = 40000; // a full market pays little
    const int32_t value = TestState().prices.GetSaleRevenue(TestState().world, kGrain, 0, 2000);
    ASSERT_LT(value / 8, 10);
    // A claimed weight of 255 for one load of grain earns nothing.
    Give(0, 255, 1, 0, 0);
    EXPECT_EQ(office->stock[kGrain], 0);
    EXPECT_EQ(M().reputation[0][1], 0.0f);
    EXPECT_EQ(T(0).situation & TownSituation::kImmigrationWave, 0u);

    // A generous gift draws immigrants.
    office->stock[kWine] = 400 * 200;
    ASSERT_GE(TestState().prices.GetSaleRevenue(TestState().world, kWine, 0, 400 * 200) / 8, 50);
    Give(0, 60, 0, 0, 400);
    EXPECT_NE(T(0).situation & TownSituation::kImmigrationWave, 0u);
    EXPECT_GT(M().reputation[0][1], 0.0f);
}

TEST_F(ChurchCommands, ChecksComeFirst) {
    office->stock[kGrain] = 4000;
    Give(2, 20, 1, 0, 0);    // no such town
    Give(0, 20, 1, 0, 0, 1); // a client that does not play merchant 1
    Run(ToCommand(cmd::DonateGoods{.merchant = 9, .weight = 20, .grain = 1})); // no such merchant
    EXPECT_EQ(office->stock[kGrain], 4000);

    const int32_t cash = M().cash;
    Run(kFundProject, 1, 5, 1000);
    Run(kFundProject, -1, 0, 1000);
    Run(kFundProject, 1, 0, 1000, 0, 3);
    Run(kDonateMoney, 1, -1, 1000);
    EXPECT_EQ(M().cash, cash);
    EXPECT_EQ(T(0).project.fund, 0);
}

TEST_F(ChurchCommands, MoneyForTheFundAndTheChurch) {
    TestState().world.startLevel = 1;
    M().cash = 50000;
    Run(kFundProject, 1, 0, 2000);
    EXPECT_EQ(T(0).project.fund, 2000);
    EXPECT_EQ(M().cash, 48000);
    EXPECT_EQ(M().accounts[kAccOtherPayments], 2000);
    EXPECT_FLOAT_EQ(M().reputation[0][1], 2000.0f * 0.0003f / 2.0f);

    // Within the rest days after a stage nothing is taken.
    T(1).project.daysSinceStage = 100;
    Run(kDonateMoney, 1, 1, 5000);
    EXPECT_EQ(M().cash, 48000);
    EXPECT_EQ(T(1).project.stageMoney, 0);
    T(1).project.daysSinceStage = 101;
    Run(kDonateMoney, 1, 1, 5000);
    EXPECT_EQ(M().cash, 43000);
    EXPECT_EQ(T(1).project.stageMoney, 5000);
    EXPECT_FLOAT_EQ(M().reputation[1][1], 5000.0f * 0.0003f / 2.0f);
}

} // namespace
