// Whether an office's businesses get the raw materials a day's work needs:
// the office's own businesses, made from its buildings, against its stock.

#include "../world/WorldFixture.h"
#include "rules/BusinessSupply.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Town.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr uint8_t kBrewery = 6, kGrainFarm = 9, kWorkshop = 7;
constexpr int kGrain = 0, kTimber = 11, kIron = 16;

class BusinessSupplyCheck : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeWorld(TestState().world, 3, 2);
        TestState().jobRequests.Clear();
        office = TestState().world.FindKontor(0, 1, true);
        ASSERT_NE(office, nullptr);
        for (int k : {kBrewery, kGrainFarm, kWorkshop}) Town().production[size_t(k)].typeEfficiency = 1024;
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().jobRequests.Clear();
    }
    CTown& Town() { return *TestState().world.GetTown(1); }
    // The office's business of a kind, from one building of it, with workers.
    CBusiness& Open(uint8_t kind, uint8_t row, uint16_t workers) {
        const uint16_t i = Town().AllocBuildingItem();
        CTownBuilding& b = *Town().GetBuilding(i);
        b.kind = kind;
        b.row = row;
        b.col = 10;
        b.owner = 0;
        b.workLeft = 0;
        b.next = office->firstBuilding;
        office->firstBuilding = i;
        office->UpdateFromBuildings(TestState().world);
        CBusiness* found = nullptr;
        TestState().world.Businesses().ForEachInChain(office->firstBusiness, &CBusiness::next,
                                                            [&](uint16_t, CBusiness& b) {
                                                                if (b.type == kind) found = &b;
                                                            });
        EXPECT_NE(found, nullptr);
        found->workers = workers;
        return *found;
    }

    test::SessionReset session;
    CKontor* office = nullptr;
};

TEST_F(BusinessSupplyCheck, TheScarcestInputAgainstADaysNeed) {
    // 15 brewers at full efficiency need 176 grain and 70 timber a day.
    CBusiness& brewery = Open(kBrewery, 10, 15);
    const struct {
        int32_t grain, timber;
        uint8_t supply;
    } cases[] = {
        {176, 70, 255},        // exactly a day's work
        {100000, 100000, 255}, // plenty
        {88, 70, 127},         // half the grain: 255 × 88 / 176
        {176, 35, 127},        // half the timber
        {88, 7, 25},           // the timber is scarcer than the grain
        {0, 70, 0},            // no grain at all
        {-50, 70, 0},          // a store in debt has nothing
    };
    for (const auto& c : cases) {
        office->stock[kGrain] = c.grain;
        office->stock[kTimber] = c.timber;
        const BusinessSupply s = CheckBusinessSupply(TestState(), *office, brewery);
        EXPECT_EQ(s.need, 255) << c.grain << " " << c.timber;
        EXPECT_EQ(s.supply, c.supply) << c.grain << " " << c.timber;
        EXPECT_EQ(s.Short(), c.supply < 255) << c.grain << " " << c.timber;
    }
    // Asking took nothing and booked nothing.
    EXPECT_EQ(office->stock[kGrain], -50);
    EXPECT_EQ(office->consumedToday[kGrain], 0);
    EXPECT_EQ(office->producedToday[3], 0);
    EXPECT_EQ(Town().expectedOutput[3], 0);
}

TEST_F(BusinessSupplyCheck, WorkWithoutInputsOrWithoutWorkersIsNeverShort) {
    CBusiness& farm = Open(kGrainFarm, 10, 20);
    CBusiness& workshop = Open(kWorkshop, 14, 0);
    office->stock.fill(0);
    EXPECT_FALSE(CheckBusinessSupply(TestState(), *office, farm).Short());
    EXPECT_FALSE(CheckBusinessSupply(TestState(), *office, workshop).Short());
    // Once it has hands, the workshop wants its timber and iron.
    workshop.workers = 10;
    office->stock[kTimber] = 100000;
    EXPECT_TRUE(CheckBusinessSupply(TestState(), *office, workshop).Short());
    office->stock[kIron] = 100000;
    EXPECT_FALSE(CheckBusinessSupply(TestState(), *office, workshop).Short());
    // A record of a kind the game does not know (a damaged save) asks nothing.
    CBusiness odd = workshop;
    odd.type = 40;
    EXPECT_FALSE(CheckBusinessSupply(TestState(), *office, odd).Short());
}

} // namespace
} // namespace velmora
