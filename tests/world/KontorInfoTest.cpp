// What an office and its town tell the building windows (building values,
// construction queue positions, building and business figures), where a new
// business may go, and the office's building sites and construction notice.

#include <gtest/gtest.h>

#include "rules/KontorDay.h"
#include "sim/GameState.h"
#include "WorldFixture.h"
#include "world/BuildingInfo.h"
#include "world/Business.h"
#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "kit/TestSession.h"

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint8_t kBrewery = 6;
constexpr uint8_t kGrainFarm = 9;
constexpr uint8_t kWarehouse = 30;
constexpr int kGrain = 0, kTimber = 11;

class KontorInfo : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        TestState().prices.Clear();
        TestState().jobRequests.Clear();
        office = TestState().world.FindKontor(0, 1, true);
        ASSERT_NE(office, nullptr);
        office->buildDays = 0;
        T().localTax = 3;
        T().production[kBrewery].typeEfficiency = 1024;
    }
    void TearDown() override {
        TestState().world.Clear(0);
        TestState().jobRequests.Clear();
    }
    CTown& T() { return *TestState().world.GetTown(1); }
    uint16_t Add(uint16_t& head, uint8_t kind, uint8_t row, uint8_t col, uint8_t workLeft = 0, uint8_t owner = 0) {
        const uint16_t i = T().AllocBuildingItem();
        CTownBuilding& b = *T().GetBuilding(i);
        b.kind = kind;
        b.row = row;
        b.col = col;
        b.owner = owner;
        b.workLeft = workLeft;
        b.next = head;
        head = i;
        return i;
    }
    // Appends to the end of the construction queue.
    uint16_t Queue(uint8_t kind, uint8_t row, uint8_t col, uint8_t workLeft, uint8_t owner = 0) {
        uint16_t* link = &T().constructionHead;
        while (*link != kNoBuilding) link = &T().GetBuilding(*link)->next;
        const uint16_t i = T().AllocBuildingItem();
        CTownBuilding& b = *T().GetBuilding(i);
        b = CTownBuilding{row, col, owner, kind, kNoBuilding, workLeft, 0};
        *link = i;
        return i;
    }

    SessionReset session;
    CKontor* office = nullptr;
};

TEST_F(KontorInfo, NeighbouringFarmsFollowTheStaggeredColumns) {
    // A farm's second neighbour cell lies seven columns right and two rows
    // up, one row less for an odd column. Only later entries of the list are
    // looked at, so each neighbour goes in first.
    const uint16_t b = Add(office->firstBuilding, kGrainFarm, 8, 17);
    const uint16_t a = Add(office->firstBuilding, kGrainFarm, 10, 10);
    const uint16_t e = Add(office->firstBuilding, kGrainFarm, 19, 18);
    const uint16_t c = Add(office->firstBuilding, kGrainFarm, 20, 11);
    const uint16_t lone = Add(office->firstBuilding, kGrainFarm, 17, 8); // B's row and column swapped
    office->UpdateFromBuildings(TestState().world);
    EXPECT_EQ(T().GetBuilding(a)->variant, b & 0x7F);
    EXPECT_EQ(T().GetBuilding(c)->variant, e & 0x7F);
    EXPECT_EQ(T().GetBuilding(lone)->variant, 0xFF);
    EXPECT_EQ(T().GetBuilding(b)->variant, 0xFF);
}

TEST_F(KontorInfo, BuildingValuesAtBasePrices) {
    struct Case {
        uint8_t kind;
        int32_t fishing;
        int32_t value;
    };
    // Money part plus materials: bricks 2000 x 0.0399, timber 2000 x 0.0275,
    // tools 200 x 1.278 and hemp 2000 x 0.22 per unit.
    for (Case c : {Case{5, 0, 7400 + 3192 + 275 + 1278}, Case{5, 3, 5000 + 8800 + 3192 + 275 + 1278},
                   Case{kWarehouse, 0, 10000 + 3192 + 1100 + 5112}, Case{14, 0, 10000 + 550 + 2556}}) {
        T().fishingYield = c.fishing;
        uint16_t head = kNoBuilding;
        const uint16_t i = Add(head, c.kind, 3, 3);
        EXPECT_EQ(T().GetBuildingValue(i), c.value) << int(c.kind);
    }
    EXPECT_EQ(T().GetBuildingValue(T().Capacity()), 0);

    // The office counts its buildings and houses; at home without the
    // office building itself.
    Add(office->firstBuilding, kWarehouse, 5, 5);
    Add(office->firstHouse, 27, 6, 6);
    office->stock[kTimber] = 2000;
    const int32_t goods = static_cast<int32_t>(2000.0f * kGoodBasePrice[kTimber]);
    EXPECT_EQ(office->GetValue(TestState().world, 1), 19404 + (5000 + 1995 + 110 + 511) + goods);
    EXPECT_EQ(office->GetValue(TestState().world, 0), 23201 + 19404 + (5000 + 1995 + 110 + 511) + goods);
}

TEST_F(KontorInfo, ConstructionQueuePositions) {
    T().production[2].workers = 12;
    const uint16_t first = Queue(kBrewery, 1, 1, 40);
    const uint16_t second = Queue(kBrewery, 2, 2, 40);
    const uint16_t third = Queue(kBrewery, 3, 3, 9);
    uint16_t done = kNoBuilding;
    EXPECT_EQ(T().GetConstructionQueuePos(Add(done, kBrewery, 4, 4), 0), 0);
    EXPECT_EQ(T().GetConstructionQueuePos(T().Capacity(), 0), 0x10000000);

    // Town 1 updates at tick 15 of the day: before it, today's update is
    // still to come.
    EXPECT_EQ(T().GetConstructionQueuePos(first, 0), (40 + 4) / 5 - 1);
    EXPECT_EQ(T().GetConstructionQueuePos(first, 16), (40 + 4) / 5);
    // 12 builders: five, five, and the last two work on the third.
    EXPECT_EQ(T().GetConstructionQueuePos(second, 16), 8);
    EXPECT_EQ(T().GetConstructionQueuePos(third, 16), (9 + 1) / 2);

    // Without builders the buildings wait their turn; the first starts soon.
    T().production[2].workers = 0;
    EXPECT_EQ(T().GetConstructionQueuePos(first, 16), -1);
    EXPECT_EQ(T().GetConstructionQueuePos(third, 16), -3);

    // Under siege the builders skip what lies outside the walls.
    T().production[2].workers = 6;
    T().situation |= TownSituation::kSiege;
    T().grid.Resize(10, 10);
    T().grid.SetCell(2, 2, 0x80);
    T().grid.SetCell(3, 3, 0x80);
    EXPECT_EQ(T().GetConstructionQueuePos(first, 16), -1);
    EXPECT_EQ(T().GetConstructionQueuePos(second, 16), 8); // the first took none
    EXPECT_EQ(T().GetConstructionQueuePos(third, 16), 9); // the second left one builder
}

TEST_F(KontorInfo, BuildingInfoOfABusinessAndOfAConstructionSite) {
    const uint16_t brewery = Add(office->firstBuilding, kBrewery, 10, 10);
    office->UpdateFromBuildings(TestState().world);
    ASSERT_LT(office->firstBusiness, TestState().world.GetBusinessCapacity());
    CBusiness& b = *TestState().world.GetBusiness(office->firstBusiness);
    b.workers = 15;
    b.staffingRatio = 0.5f;
    office->stock[kGrain] = 100000;
    office->stock[kTimber] = 100000;

    BuildingInfo info;
    ASSERT_TRUE(office->GetBuildingInfo(TestState().world, info, 10, 10));
    EXPECT_EQ(info.kind, kBrewery);
    EXPECT_EQ(info.owner, 0);
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(info.construction, 0);
    EXPECT_EQ(info.workers, 15);
    EXPECT_EQ(info.maxWorkers, 30);
    EXPECT_EQ(info.staffing, 50);
    // 15 workers at 1024 plan 705 units of beer a day: 24.6 barrels a week,
    // from 176 grain and 70 timber a day.
    EXPECT_EQ(info.products[0], 3);
    EXPECT_EQ(info.products[1], BuildingInfo::kNoGood);
    EXPECT_EQ(info.productWeekly[0], 705 * 70 / 200);
    EXPECT_EQ(info.inputs[0], kGrain);
    EXPECT_EQ(info.inputWeekly[0], 176 * 70 / 2000);
    EXPECT_EQ(info.inputs[1], kTimber);
    EXPECT_EQ(info.inputWeekly[1], 70 * 70 / 2000);
    EXPECT_EQ(info.inputShort[0], 0);
    EXPECT_EQ(info.production, 50); // half the full workforce's 1410
    EXPECT_EQ(info.weeklyCost, 1 * 3 * 7 + 15 * 22 * 7 / 3);
    // Asking changed nothing.
    EXPECT_EQ(office->stock[kGrain], 100000);
    EXPECT_EQ(office->producedToday[3], 0);
    EXPECT_EQ(T().expectedOutput[3], 0);

    // Without grain the brewery stands still.
    office->stock[kGrain] = 0;
    ASSERT_TRUE(office->GetBuildingInfo(TestState().world, info, 10, 10));
    EXPECT_EQ(info.production, 0);
    EXPECT_EQ(info.inputShort[0], 1);

    // A building of his in the construction queue gives its queue position.
    T().production[2].workers = 10;
    Queue(kBrewery, 12, 12, 20, 0);
    ASSERT_TRUE(office->GetBuildingInfo(TestState().world, info, 12, 12));
    EXPECT_EQ(info.count, 1);
    EXPECT_EQ(info.construction, T().GetConstructionQueuePos(T().constructionHead, TestState().world.tick));
    EXPECT_NE(info.construction, 0);
    // Another merchant's building site, or an empty cell, is not his.
    Queue(kBrewery, 14, 14, 20, 1);
    EXPECT_FALSE(office->GetBuildingInfo(TestState().world, info, 14, 14));
    EXPECT_FALSE(office->GetBuildingInfo(TestState().world, info, 0, 0));
    (void)brewery;
}

TEST_F(KontorInfo, BusinessSitesBesideTheOfficesBuildingsOrTheGates) {
    CTownGrid& grid = T().grid;
    grid.Resize(40, 40);
    for (int r = 0; r < 40; ++r)
        for (int c = 0; c < 40; ++c) grid.SetCell(r, c, 0);
    const auto site = static_cast<uint8_t>((1 << CTownGrid::FootprintClassOf(kBrewery)) | grid::kFree);
    uint8_t row = 1, col = 2;
    // Nothing of the kind and no gate: the proposal stays.
    EXPECT_FALSE(office->FindBusinessSite(TestState().world, row, col, 0, kBrewery));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 2);

    // A brewery at (10, 10) with no room beside it: its own position.
    Add(office->firstBuilding, kBrewery, 10, 10);
    EXPECT_FALSE(office->FindBusinessSite(TestState().world, row, col, 0, kBrewery));
    EXPECT_EQ(row, 10);
    EXPECT_EQ(col, 10);

    // A gate with a free site beside it: (row + 5, column).
    uint16_t defence = kNoBuilding;
    Add(defence, 55, 20, 20, 0, 255);
    T().defenceHead = defence;
    grid.SetCell(25, 20, site);
    EXPECT_TRUE(office->FindBusinessSite(TestState().world, row, col, 0, kBrewery));
    EXPECT_EQ(row, 25);
    EXPECT_EQ(col, 20);

    // Free sites beside the brewery come first, tried from (tick + row) & 3.
    TestState().world.tick = (TestState().world.tick & ~3u) + 2; // with row 10: start at site 0
    grid.SetCell(8, 6, site);   // site 2: (row - 2, column - 4)
    grid.SetCell(7, 15, site);  // site 3: (row + 0 - 3, column + 5)
    EXPECT_TRUE(office->FindBusinessSite(TestState().world, row, col, 0, kBrewery));
    EXPECT_EQ(row, 8);
    EXPECT_EQ(col, 6);
    // Asked for the second when there is one: the one found is kept.
    EXPECT_TRUE(office->FindBusinessSite(TestState().world, row, col, 1, kBrewery));
    EXPECT_EQ(row, 8);
    EXPECT_EQ(col, 6);

    // Houses: the n-th of the kind.
    Add(office->firstHouse, 27, 30, 1);
    Add(office->firstHouse, 24, 31, 2);
    Add(office->firstHouse, 27, 32, 3);
    EXPECT_TRUE(office->FindBusinessSite(TestState().world, row, col, 0, 27));
    EXPECT_EQ(row, 32);
    EXPECT_TRUE(office->FindBusinessSite(TestState().world, row, col, 1, 27));
    EXPECT_EQ(row, 30);
    EXPECT_FALSE(office->FindBusinessSite(TestState().world, row, col, 2, 27));
}

struct ProgressView : IGameView {
    std::vector<int> days;
    void OfficeConstructionProgress(uint16_t owner, uint8_t town, int daysDone) override {
        EXPECT_EQ(owner, 0);
        EXPECT_EQ(town, 1);
        days.push_back(daysDone);
    }
};

TEST_F(KontorInfo, TheViewSeesTheOfficeRise) {
    ProgressView view;
    IGameView* previous = SetGameView(&view);
    office->buildDays = 2;
    KontorDailyUpdate(TestState(), *office);
    KontorDailyUpdate(TestState(), *office);
    KontorDailyUpdate(TestState(), *office); // finished: nothing more to show
    SetGameView(previous);
    EXPECT_EQ(view.days, (std::vector<int>{39, 40}));
}

} // namespace
