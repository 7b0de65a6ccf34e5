/*
 * Checks the price arithmetic against values worked out by hand: what a town pays for a sale, what
 * a purchase costs, and the stock limits and trade estimates that rest on both. A price is the
 * good's base price times a factor that falls along straight segments as the stock passes four
 * thresholds, so the money of a trade is the area under that line between the stock before and
 * after it. The fixture's tests hand the model a bare MarketGood and need no world. The last test
 * goes through the shared test state, where the model reads the same figures from a town record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/Goods.h"
#include "world/PriceModel.h"

using namespace velmora;

namespace {

// Base prices count per stock unit, not per barrel or load. A barrel is 200 stock units and a load
// 2000, so one barrel of beer at factor 1.0 costs 200 x 0.174 = 34.8 before the fraction is cut
// off.
constexpr int kGrain = 0;   // load good, base 0.055
constexpr int kBeer = 3;    // barrel good, base 0.174
constexpr int kSwords = 20; // weapon, base 10.0

// The flag for an open market is left at its default, which lets trades through; tests of a closed
// market clear it themselves. Thresholds 1000 apart keep the factors easy to work out by hand.
MarketGood Market(int32_t stock, std::array<int32_t, 4> t = {1000, 2000, 3000, 4000}) {
    MarketGood m;
    m.stock = stock;
    m.thresholds = t;
    return m;
}

// GoogleTest builds a new fixture object for each test, so a difficulty set in one test does not
// reach the next.
class PriceModelTest : public ::testing::Test {
protected:
    CPriceModel pm;
};

TEST_F(PriceModelTest, DifficultySetsTheEmptyStockSaleFactor) {
    // A model nobody has configured behaves like level 1. In the table below, levels 2, 4 and 255
    // all share the factor 1.8, so a level past the end of the scale needs no check by the caller.
    EXPECT_FLOAT_EQ(pm.GetTopSaleFactor(), 2.0f);
    const struct {
        uint8_t level;
        float top;
    } cases[] = {{0, 2.2f}, {1, 2.0f}, {2, 1.8f}, {4, 1.8f}, {255, 1.8f}};
    for (const auto& c : cases) {
        pm.SetDifficulty(c.level);
        EXPECT_FLOAT_EQ(pm.GetTopSaleFactor(), c.top) << int(c.level);
        // A tiny sale into an empty market is paid at the top factor.
        float expected = 1.0f * ((0.0f + 1.0f) * ((1.4f - c.top) / 1000.0f) * 0.5f + c.top);
        // Money is cut to whole numbers, not rounded. At level 1 the mean factor over the first
        // unit is 1.9997, which makes 19.997 and is paid as 19.
        EXPECT_EQ(pm.GetSaleRevenue(kSwords, Market(0), 1), static_cast<int32_t>(expected * 10.0f));
    }
}

TEST_F(PriceModelTest, SaleAboveTheTopThresholdIsFlat) {
    // 200 swords into a saturated town: 200 x 10.0 x 0.5.
    EXPECT_EQ(pm.GetSaleRevenue(kSwords, Market(4000), 200), 1000);
    // Stock far beyond T3 pays the same as stock exactly at T3, so the sale factor has a floor of
    // 0.5.
    EXPECT_EQ(pm.GetSaleRevenue(kSwords, Market(90000), 200), 1000);
}

TEST_F(PriceModelTest, NothingIsTradedForNothing) {
    MarketGood closed = Market(5000);
    closed.open = false;
    EXPECT_EQ(pm.GetSaleRevenue(kBeer, Market(500), 0), 0);
    EXPECT_EQ(pm.GetSaleRevenue(kBeer, Market(500), -200), 0);
    EXPECT_EQ(pm.GetSaleRevenue(kBeer, closed, 200), 0);
    EXPECT_EQ(pm.GetPurchaseCost(kBeer, Market(5000), 0), 0);
    EXPECT_EQ(pm.GetPurchaseCost(kBeer, Market(5000), -200), 0);
    EXPECT_EQ(pm.GetPurchaseCost(kBeer, closed, 200), 0);
    // Below one barrel or one load the market sells nothing.
    EXPECT_EQ(pm.GetPurchaseCost(kBeer, Market(199), 100), 0);
    // The same rule with the larger unit: 1999 of grain is one short of a load, and at 2000 the
    // market begins to sell, even though the amount asked for is only half a load.
    EXPECT_EQ(pm.GetPurchaseCost(kGrain, Market(1999), 1000), 0);
    EXPECT_GT(pm.GetPurchaseCost(kGrain, Market(2000), 1000), 0);
    // An index outside the goods table, on either side, gives 0 and must not read past the table.
    EXPECT_EQ(pm.GetSaleRevenue(99, Market(0), 200), 0);
    EXPECT_EQ(pm.GetPurchaseCost(-1, Market(5000), 200), 0);
}

TEST_F(PriceModelTest, SaleAtT0StartsOnTheSecondSegment) {
    // From T0 = 1000 the factor falls from 1.4 toward 1.0 at T1 = 2000.
    float h = 0.4f / (1000.0f - 2000.0f);
    // This is the line's value extended back to stock 0: 1.4 + 0.4 = 1.8. The mean factor over
    // 1000 to 1200 is then 1.8 - 0.44 = 1.36, and 200 swords bring 2720. The terms are kept in
    // float because the exact comparison depends on the same rounding before the cut.
    float l = 1.4f - 1000.0f * h;
    float sum = 200.0f * ((1000.0f + 1200.0f) * h * 0.5f + l);
    EXPECT_EQ(pm.GetSaleRevenue(kSwords, Market(1000), 200), static_cast<int32_t>(sum * 10.0f));
    EXPECT_NEAR(pm.GetSaleRevenue(kSwords, Market(1000), 200), 200 * (1.4 + 1.32) / 2 * 10, 1);
}

TEST_F(PriceModelTest, SaleAcrossSegmentsMatchesTheIntegral) {
    // 0 .. 4400 walks every segment and the flat part beyond T3.
    // Integral: 0..1000 mean 1.7, 1000..2000 mean 1.2, 2000..3000 mean 0.85,
    // 3000..4000 mean 0.6, 4000..4400 at 0.5.
    int32_t money = pm.GetSaleRevenue(kSwords, Market(0), 4400);
    // The areas add up to 5250, so the money is close to 52500; the tolerance covers float
    // rounding over the segments.
    EXPECT_NEAR(money, (1700 + 1200 + 850 + 600 + 200) * 10, 2);
    // One large sale costs about the same as several small ones.
    int32_t parts = 0;
    // Eleven sales of 400, each starting at the stock the previous one left. Each may lose up to 1
    // when cut to a whole number, which is why the tolerance is 12.
    for (int32_t s = 0; s < 4400; s += 400) parts += pm.GetSaleRevenue(kSwords, Market(s), 400);
    EXPECT_NEAR(money, parts, 12);
}

TEST_F(PriceModelTest, PurchaseBeyondTheStockCostsFourTimesBase) {
    // 0..400 with T0 = 1000: 400 x 4 - 2.5 / 1000 x 400^2 / 2 = 1400.
    EXPECT_EQ(pm.GetPurchaseCost(kBeer, Market(400), 400), static_cast<int32_t>(1400.0f * 0.174f));
    // Only 400 are in stock, so the other 600 are charged at the empty-stock factor 4.0 rather
    // than refused: 1400 + 2400 = 3800, times 0.174, gives 661. A caller that must not buy more
    // than there is has to limit the amount itself.
    int32_t beyond = pm.GetPurchaseCost(kBeer, Market(400), 1000);
    EXPECT_EQ(beyond, static_cast<int32_t>((1400.0f + 600.0f * 4.0f) * 0.174f));
}

TEST_F(PriceModelTest, PurchaseAboveTheTopThresholdIsFlat) {
    // The stock falls from 6000 to 5800 and stays above T3 throughout, so the purchase factor
    // keeps its floor of 0.6 and the cost is 1200.
    EXPECT_EQ(pm.GetPurchaseCost(kSwords, Market(6000), 200), static_cast<int32_t>(200.0f * 10.0f * 0.6f));
}

TEST_F(PriceModelTest, ScarceGoodCostsFifteenPercentMore) {
    MarketGood plain = Market(2600);
    MarketGood scarce = plain;
    scarce.scarce = true;
    // From a stock of 2600 the amount 200 stays on one segment, while 1000 and 2400 cross one and
    // two thresholds, so the surcharge is checked on the whole sum and not just on one segment.
    for (int32_t amount : {200, 1000, 2400}) {
        int32_t a = pm.GetPurchaseCost(kBeer, plain, amount);
        int32_t b = pm.GetPurchaseCost(kBeer, scarce, amount);
        EXPECT_NEAR(b, a * 1.15, 1.0 + a * 1e-5) << amount;
        EXPECT_GT(b, a);
    }
}

TEST_F(PriceModelTest, PricesAreNeverNegativeOrNaNEvenWithDegenerateThresholds) {
    // Equal neighbours give segments of zero width, where a slope would divide by zero, and the
    // falling table turns the segments around. Together with negative stock and amounts far above
    // the stock, these must still give finite prices of at least 0.
    const std::array<int32_t, 4> tables[] = {
        {0, 0, 0, 0}, {1000, 1000, 1000, 1000}, {1000, 1000, 3000, 3000}, {4000, 3000, 2000, 1000}, {1, 2, 3, 4}};
    for (const auto& t : tables) {
        for (int32_t stock : {-500, 0, 200, 999, 1000, 2500, 5000}) {
            for (int32_t amount : {1, 200, 2000, 9000}) {
                for (int good : {kGrain, kBeer, kSwords}) {
                    MarketGood m = Market(stock, t);
                    EXPECT_GE(pm.GetSaleRevenue(good, m, amount), 0);
                    EXPECT_GE(pm.GetPurchaseCost(good, m, amount), 0);
                    float unit = pm.GetUnitBuyPrice(good, m);
                    EXPECT_TRUE(std::isfinite(unit) && unit >= 0.0f);
                    EXPECT_TRUE(std::isfinite(pm.GetSupplyLevel(m)));
                }
            }
        }
    }
}

// The corner values are 4.0 at empty stock, 1.5 at T0, 1.0 at T1, 0.8 at T2 and 0.6 from T3 on.
// Between them the factor is interpolated: 2500 lies halfway from T1 to T2 and gives 0.9. Negative
// stock is priced as empty.
TEST_F(PriceModelTest, UnitBuyPriceFollowsThePurchaseLine) {
    const struct {
        int32_t stock;
        float factor;
    } cases[] = {{-50, 4.0f}, {0, 4.0f}, {500, 2.75f}, {1000, 1.5f}, {1500, 1.25f},
                 {2500, 0.9f}, {3500, 0.7f}, {4000, 0.6f}, {9000, 0.6f}};
    for (const auto& c : cases)
        EXPECT_NEAR(pm.GetUnitBuyPrice(kSwords, Market(c.stock)), c.factor * 10.0f, 1e-4) << c.stock;
}

// The whole part tells how many thresholds the stock has reached and the fraction how far it is
// towards the next, so 2500 gives 2.5. Past T3 the level goes on rising, to 5.0 at twice T3.
TEST_F(PriceModelTest, SupplyLevelPlacesTheStockAmongThresholds) {
    const struct {
        int32_t stock;
        float level;
    } cases[] = {{0, 0.0f}, {500, 0.5f}, {1000, 1.0f}, {2500, 2.5f}, {3999, 3.999f}, {4000, 4.0f}, {8000, 5.0f}};
    for (const auto& c : cases) EXPECT_NEAR(pm.GetSupplyLevel(Market(c.stock)), c.level, 1e-3) << c.stock;
}

TEST_F(PriceModelTest, StockLimitsInvertThePriceLines) {
    // Swords trade in 200 units at 10.0: 2000 per unit at factor 1.0.
    MarketGood m = Market(2500);
    // A sell limit is the stock up to which the town still pays the wanted price. 2001 for 200
    // swords asks for factor 1.0005, reached about one unit below T1, hence the tolerance of 2.
    EXPECT_NEAR(pm.GetSellStockLimit(kSwords, m, 2001), 2000, 2);    // factor 1.0 at T1
    EXPECT_NEAR(pm.GetSellStockLimit(kSwords, m, 2801), 1000, 2);    // factor 1.4 at T0
    EXPECT_NEAR(pm.GetSellStockLimit(kSwords, m, 1401), 3000, 2);    // factor 0.7 at T2
    EXPECT_EQ(pm.GetSellStockLimit(kSwords, m, 900), CPriceModel::kNoLimit); // below 0.5: never
    // 5000 asks for factor 2.5, above the 2.0 of an empty market, so no stock is low enough and
    // the limit is 0.
    EXPECT_EQ(pm.GetSellStockLimit(kSwords, m, 5000), 0);
    // A buy limit works the other way: it is the stock down to which buying stays within the
    // price. At 1000, factor 0.5, even the floor of 0.6 is too dear, so kNoLimit here means never
    // buy, while 9000 covers the top factor 4.0 and allows buying down to 0.
    EXPECT_NEAR(pm.GetBuyStockLimit(kSwords, m, 2999, 0), 1000, 2); // factor 1.5 at T0
    EXPECT_NEAR(pm.GetBuyStockLimit(kSwords, m, 1999, 0), 2000, 2); // factor 1.0 at T1
    EXPECT_EQ(pm.GetBuyStockLimit(kSwords, m, 1000, 0), CPriceModel::kNoLimit);
    EXPECT_EQ(pm.GetBuyStockLimit(kSwords, m, 9000, 0), 0);
    // An allowance widens the accepted price: buying may go further down.
    EXPECT_LT(pm.GetBuyStockLimit(kSwords, m, 2400, 200), pm.GetBuyStockLimit(kSwords, m, 2400, 0));
    // The scarce good's factor scales the wanted factor up, the same way.
    MarketGood scarce = m;
    scarce.scarce = true;
    EXPECT_LT(pm.GetBuyStockLimit(kSwords, scarce, 2400, 0), pm.GetBuyStockLimit(kSwords, m, 2400, 0));
    MarketGood closed = m;
    closed.open = false;
    EXPECT_EQ(pm.GetSellStockLimit(kSwords, closed, 0), CPriceModel::kNoLimit);
    EXPECT_EQ(pm.GetSellStockLimit(kSwords, closed, 10), 0);
    // The buy limit of a closed market is its present stock, which leaves nothing to buy.
    EXPECT_EQ(pm.GetBuyStockLimit(kSwords, closed, 10, 0), 2500);
}

TEST_F(PriceModelTest, FitPurchaseToMoneyNeverExceedsTheWish) {
    MarketGood m = Market(3000);
    // The whole wish of 2000 runs from stock 3000 down to 1000 and costs 374, so 1 is the only sum
    // in this list that falls short of it.
    for (int32_t money : {1, 500, 2000, 4000, 100000}) {
        int32_t amount = 2000;
        int32_t cost = pm.GetPurchaseCost(kBeer, m, amount);
        pm.FitPurchaseToMoney(kBeer, m, money, &cost, &amount);
        EXPECT_LE(amount, 2000) << money;
        EXPECT_EQ(amount % 200, 0);
        EXPECT_LE(cost, money);
        // The cost handed back has to be the price of the reduced amount, not a share of the old
        // cost, because the price per unit changes with the amount.
        if (amount > 0) {
            EXPECT_EQ(cost, pm.GetPurchaseCost(kBeer, m, amount));
        }
        if (amount < 2000 && amount > 0) {
            EXPECT_GE(pm.GetPurchaseCost(kBeer, m, amount + 200), money) << money;
        }
    }
}

// The comparison with the money is strict. 600 cost 89 and exactly 89 is on hand, yet the fit
// stops at 400 for 58.
TEST_F(PriceModelTest, FitPurchaseAddsNoUnitWhoseCostEqualsTheMoney) {
    MarketGood m = Market(3000);
    int32_t exact = pm.GetPurchaseCost(kBeer, m, 600);
    int32_t amount = 2000, cost = pm.GetPurchaseCost(kBeer, m, 2000);
    pm.FitPurchaseToMoney(kBeer, m, exact, &cost, &amount);
    EXPECT_EQ(amount, 400);
    EXPECT_EQ(cost, pm.GetPurchaseCost(kBeer, m, 400));
}

TEST_F(PriceModelTest, FitPurchaseSurvivesBadInputs) {
    MarketGood m = Market(3000);
    // Each row breaks one input: no money, a debt, a cost of 0, an empty wish, and a cost far too
    // low for the amount. Whatever comes in, neither result may exceed its bound, and a negative
    // bound counts as 0.
    const struct {
        int32_t money, amount, cost;
    } cases[] = {{0, 2000, 500}, {-5, 2000, 500}, {1000, 2000, 0}, {1000, 0, 100}, {1000, 2000, 1}};
    for (const auto& c : cases) {
        int32_t amount = c.amount, cost = c.cost;
        pm.FitPurchaseToMoney(kBeer, m, c.money, &cost, &amount);
        EXPECT_LE(cost, std::max(c.money, 0));
        EXPECT_LE(amount, std::max(c.amount, 0));
    }
}

TEST_F(PriceModelTest, CarryAmountCases) {
    const std::array<int32_t, 4> dest = {1000, 2000, 3000, 4000};
    // The margin is the sale factor at the destination's stock less the purchase factor at the
    // source's, both before the trade: 2.0 - 0.9 = 1.1 for a source at 2500. The source is not
    // drawn below the midpoint of T0 and T1, so 1800 - 1500 leaves 300 to carry, and the
    // destination is not filled past T1, which caps the large surplus at 2000.
    const struct {
        const char* name;
        int32_t srcStock;
        std::array<int32_t, 4> src;
        int32_t destStock;
        int32_t expected;
        float margin;
    } cases[] = {
        {"below the midpoint", 1500, {1000, 2000, 3000, 4000}, 0, 0, 0.0f},
        {"destination full", 9000, {1000, 2000, 3000, 4000}, 2500, 0, 0.0f},
        {"surplus fills to the eighth", 2500, {1000, 2000, 3000, 4000}, 0, 1000, 1.1f},
        {"surplus beyond the room", 10000, {1000, 2000, 3000, 4000}, 0, 2000, 1.4f},
        {"share of the rest", 9000, {1000, 9000, 10000, 11000}, 0, 1729, 1.0f},
        {"between midpoint and T1", 1800, {1000, 2000, 3000, 4000}, 0, 300, 0.9f},
        {"no margin between midpoint and T1", 1600, {1000, 2000, 3000, 4000}, 1900, 0, 0.0f},
    };
    for (const auto& c : cases) {
        float margin = -1.0f;
        MarketGood from = Market(c.srcStock, c.src);
        MarketGood to = Market(c.destStock, dest);
        EXPECT_EQ(pm.GetCarryAmount(from, to, 3, &margin), c.expected) << c.name;
        EXPECT_NEAR(margin, c.margin, 1e-5) << c.name;
        // The debug window's whole-number estimate agrees, margin in 1/1000.
        int32_t permille = -1;
        EXPECT_EQ(pm.EstimateTradeGain(from, to, 3, &permille), c.expected) << c.name;
        EXPECT_NEAR(permille, c.margin * 1000.0f, 1.0f) << c.name;
    }
}

TEST_F(PriceModelTest, TradeGainEstimateSurvivesCoincidingThresholds) {
    // Zero-width segments on both sides: no division by zero, no loop.
    const std::array<int32_t, 4> flat = {1000, 1000, 1000, 1000};
    int32_t permille = 0;
    float margin = 0.0f;
    for (int32_t stock : {1001, 5000}) {
        const int32_t amount = pm.EstimateTradeGain(Market(stock, flat), Market(0, flat), 2, &permille);
        // Both methods must agree on the amount here too, since one works in whole numbers and the
        // other in float.
        EXPECT_EQ(amount, pm.GetCarryAmount(Market(stock, flat), Market(0, flat), 2, &margin)) << stock;
        EXPECT_GE(amount, 0) << stock;
    }
    EXPECT_EQ(pm.EstimateTradeGain(Market(0), Market(0), 2, &permille), 0);
    EXPECT_EQ(permille, 0);
}

TEST_F(PriceModelTest, CarryAmountCountsTheDestinationsDailyFlows) {
    MarketGood from = Market(2500);
    MarketGood to = Market(0);
    to.deliveries = 2600; // more than T1 arrives: nothing worth carrying
    float margin;
    EXPECT_EQ(pm.GetCarryAmount(from, to, 2, &margin), 0);
    // The expected stock becomes 2600 - 2 x 400 = 1800, which is 200 below T1.
    to.consumedToday = 400; // two days of use make room again
    EXPECT_GT(pm.GetCarryAmount(from, to, 2, &margin), 0);
}

} // namespace

#include "WorldFixture.h"
#include "world/Town.h"
#include "world/World.h"
#include "kit/TestSession.h"

namespace {

TEST(PriceModelTown, ReadsTheTownRecord) {
    velmora::test::SessionReset session;
    velmora::test::MakeWorld(TestState().world, 2, 0);
    CTown& t = *TestState().world.GetTown(1);
    // Without this flag every price of the town reads as 0, as the end of the test shows.
    t.buildingFlags |= TownBuildings::kMarketOpen;
    t.thresholds[kSwords] = {1000, 2000, 3000, 4000};
    t.stock[kSwords] = 4000;
    EXPECT_EQ(TestState().prices.GetSaleRevenue(TestState().world, kSwords, 1, 200), 1000);
    t.stock[kSwords] = 5000;
    EXPECT_EQ(TestState().prices.GetPurchaseCost(TestState().world, kSwords, 1, 200), static_cast<int32_t>(200.0f * 10.0f * 0.6f));
    t.stock[kSwords] = 4000;
    t.scarceGood = kSwords; // 3800..4000 at 0.64 down to 0.6, then 15 % more
    // The mean factor 0.62 makes 1240 for 200 swords, and 15 % more is 1426.
    EXPECT_EQ(TestState().prices.GetPurchaseCost(TestState().world, kSwords, 1, 200), 1426);
    EXPECT_EQ(TestState().prices.GetSaleRevenue(TestState().world, kSwords, 2, 200), 0);  // no such town
    EXPECT_EQ(TestState().prices.GetSaleRevenue(TestState().world, 24, 1, 200), 0);       // no such good
    t.stock[kSwords] = -40;
    // Reading the price also writes to the town: negative stock is set to 0 in the record. Swords
    // are still the scarce good here, yet the result is 10.0 x 4.0 without the surcharge. Note
    // that this call takes the town before the good, the reverse of the sale and purchase calls.
    EXPECT_FLOAT_EQ(TestState().prices.GetUnitBuyPrice(TestState().world, 1, kSwords), 40.0f);
    EXPECT_EQ(t.stock[kSwords], 0);
    int32_t permille = -1;
    EXPECT_EQ(TestState().prices.EstimateTradeGain(TestState().world, 1, 2, kSwords, 1, &permille), 0); // no such town
    EXPECT_EQ(permille, 0);
    t.buildingFlags &= ~TownBuildings::kMarketOpen;
    EXPECT_EQ(TestState().prices.GetSaleRevenue(TestState().world, kSwords, 1, 200), 0);
    // Clearing the world comes last, because t points into it.
    TestState().world.Clear(0);
}

} // namespace
