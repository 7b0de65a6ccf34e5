// The market hall's table for a fixture town: stock and the prices of one
// unit, a week's production of the town and the offices, a week's
// consumption of the citizens and the factories, and what the window shows
// before a page is chosen.
#include "buildings/MarketHallParchment.h"
#include "common/Goods.h"
#include "kit/GraphicsLibrary.h"
#include "parchments/ParchmentKit.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/GoodMakers.h"
#include "world/TownUnit.h"
#include "world/World.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

constexpr int kGrain = 0, kBeer = 3, kSalt = 4, kOil = 10, kTimber = 11;

class MarketHallTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.AppendTown(0, 0, state.names);
        CTown& t = Town();
        t.buildingFlags |= TownBuildings::kMarketOpen;
        t.production = {};
        t.fishingYield = 0;
        t.workshops.clear();
    }
    CTown& Town() { return *state.world.GetTown(0); }

    CGameState state;
};

TEST_F(MarketHallTest, GoodsShowTruncatedStockAndTheMarketsPriceOfOneUnit) {
    CTown& t = Town();
    t.stock[kGrain] = 2 * kLoadUnits + 1999;  // loads: 2.99 shows 2
    t.stock[kBeer] = 5 * kBarrelUnits + 199;  // barrels: 5.99 shows 5
    t.ComputeThresholds(true, 3, 0);
    const auto f = CMarketHallParchment::Compute(state, 0, 0);
    EXPECT_EQ(f.a[kGrain], 2);
    EXPECT_EQ(f.a[kBeer], 5);
    for (int g : {kGrain, kBeer}) {
        const int32_t unit = GoodTradeUnit(g);
        const MarketGood m = CPriceModel::MarketOf(t, g);
        EXPECT_EQ(f.b[g], state.prices.GetPurchaseCost(g, m, unit)) << g;
        EXPECT_EQ(f.c[g], state.prices.GetSaleRevenue(g, m, unit)) << g;
        EXPECT_GT(f.c[g], 0) << g;
    }
    // A closed market quotes nothing.
    t.buildingFlags &= ~TownBuildings::kMarketOpen;
    EXPECT_EQ(CMarketHallParchment::Compute(state, 0, 0).b[kGrain], 0);
}

TEST_F(MarketHallTest, ProductionRoundsAWeekAndTheTownColumnShowsWhatTheTownCanMake) {
    CTown& t = Town();
    t.stock[kGrain] = 2 * kLoadUnits + 1000;   // 2.5 loads round to 3
    t.producedToday[kBeer] = 100;              // 700 a week: 3.5 barrels, 4
    t.producedToday[kSalt] = 0;
    // An office of someone in the town makes grain: 7 x 600 = 2.1 loads.
    state.world.AddMerchant(0, 0, 1, 2);
    CKontor* office = state.world.FindKontor(0, 0, true);
    ASSERT_NE(office, nullptr);
    office->producedToday[kGrain] = 600;
    auto f = CMarketHallParchment::Compute(state, 0, 1);
    EXPECT_EQ(f.a[kGrain], 3);
    EXPECT_EQ(f.b[kBeer], 4);
    EXPECT_EQ(f.c[kGrain], 2);
    // Who makes what: a working unit of the good's trade, a town workshop,
    // or for oil the fishing grounds.
    EXPECT_FALSE(f.townMakes[kSalt]);
    t.production[kGoodMakerType[kSalt]].workers = 3;
    t.fishingYield = 5;
    CTownWorkshop shop;
    shop.type = kGoodMakerType[kTimber];
    t.workshops.push_back(shop);
    f = CMarketHallParchment::Compute(state, 0, 1);
    EXPECT_TRUE(f.townMakes[kSalt]);
    EXPECT_EQ(f.b[kSalt], 0);
    EXPECT_TRUE(f.townMakes[kOil]);
    EXPECT_TRUE(f.townMakes[kTimber]);
    EXPECT_FALSE(f.townMakes[kBeer]);
    // Spices have no maker in a town.
    EXPECT_FALSE(CMarketHallParchment::TownMakesGood(t, 6));
}

TEST_F(MarketHallTest, ConsumptionShowsCitizensFactoriesAndAFactorysSmallUseAsOne) {
    CTown& t = Town();
    t.demandToday[kGrain] = 2000;      // 7 loads a week
    t.consumedToday[kGrain] = 10;      // 0.035 loads: at least 1
    t.consumedToday[kBeer] = 200;      // 7 barrels
    t.consumedToday[kSalt] = 0;
    const auto f = CMarketHallParchment::Compute(state, 0, 2);
    EXPECT_EQ(f.b[kGrain], 7);
    EXPECT_EQ(f.c[kGrain], 1);
    EXPECT_EQ(f.c[kBeer], 7);
    EXPECT_EQ(f.c[kSalt], 0);
    // Daily figures near the market's limit do not overflow a week.
    t.consumedToday[kTimber] = kMaxMarketAmount;
    EXPECT_GT(CMarketHallParchment::Compute(state, 0, 2).c[kTimber], 0);
}

TEST_F(MarketHallTest, BeforeAPageOnlyTheCloseButtonAndNoTable) {
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    test::RecordingPainter painter;
    CMarketHallParchment hall;
    hall.Open();
    hall.Draw(0, Point3{});
    EXPECT_TRUE(painter.texts.empty());
    hall.SetPage(0);
    hall.Draw(0, Point3{});
    ASSERT_FALSE(painter.texts.empty());
    // The twenty names right-aligned 20 apart from the top's 70th row.
    int names = 0;
    for (const test::PaintedText& t : painter.texts)
        if (t.text == std::string(GoodName(0)) && t.x == hall.GetX() + 100 && t.y == hall.GetY() + 70) ++names;
    EXPECT_EQ(names, 1);
    hall.Close();
}

} // namespace
} // namespace velmora
