// What the cathedral's window reckons before a gift, on the small game's
// records: the food at hand in the office and the ships in port, the gift's
// value at the town's prices, its weight and the thanks for money.
#include "buildings/BuildingKit.h"
#include "buildings/ChurchGifts.h"
#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <cstdint>

namespace velmora {
namespace {

class ChurchGiftsTest : public test::BuildingMenuFixture {
protected:
    // The small game's player keeps his office in town 0.
    static constexpr uint8_t kTown = 0;
    uint16_t Player() { return static_cast<uint16_t>(State().seat.localMerchant); }
    CKontor& Office() { return *State().world.FindKontor(Player(), kTown, false); }
    CShip& Ship(uint16_t i) { return *State().ships.GetShip(i); }
};

TEST_F(ChurchGiftsTest, FoodAtHandSumsTheOfficeAndTheShipsInPortBeforeCuttingToUnits) {
    ASSERT_NE(State().world.FindKontor(Player(), kTown), nullptr);
    Office().stock[0] = 7000;  // 3.5 loads of grain
    Office().stock[3] = -400;  // a debt of beer counts as none
    const uint16_t inPort = test::AddFleetShip(State(), static_cast<uint8_t>(Player()), kTown, "Santa Ana", 0);
    Ship(inPort).cargo[0] = 4000;
    Ship(inPort).cargo[7] = 650;  // 3.25 barrels of wine
    // Neither a ship sailing its own route nor one in another town gives.
    const uint16_t onRoute = test::AddFleetShip(State(), static_cast<uint8_t>(Player()), kTown, "San Blas", 0);
    Ship(onRoute).cargo[0] = 20000;
    Ship(onRoute).autoFlags |= 1;
    const uint16_t away = test::AddFleetShip(State(), static_cast<uint8_t>(Player()), 1, "San Roque", 0);
    Ship(away).cargo[2] = 20000;

    const church::FoodRows units = church::FoodAtHand(State(), Player(), kTown);
    EXPECT_EQ(units, (church::FoodRows{5, 0, 0, 0, 3}));
    // A merchant with nothing here, and a town that is not in play.
    EXPECT_EQ(church::FoodAtHand(State(), 1, kTown), church::FoodRows{});
    EXPECT_EQ(church::FoodAtHand(State(), Player(), 200), church::FoodRows{});
}

TEST_F(ChurchGiftsTest, AGiftIsWorthTheTownsSalePriceOfEachRow) {
    CTown& town = *State().world.GetTown(kTown);
    // An open market that wants the food.
    town.buildingFlags |= TownBuildings::kMarketOpen;
    for (int good : church::kRowGoods) town.thresholds[good] = {20000, 40000, 60000, 80000};
    const auto sale = [&](int good, int32_t amount) {
        return int64_t(State().prices.GetSaleRevenue(good, CPriceModel::MarketOf(town, good), amount));
    };
    EXPECT_EQ(church::FoodGiftValue(State(), kTown, {0, 0, 0, 0, 4}), sale(7, 800));
    EXPECT_GT(sale(7, 800), 0);
    EXPECT_EQ(church::FoodGiftValue(State(), kTown, {2, 1, 0, 3, 0}), sale(0, 4000) + sale(1, 2000) + sale(3, 600));
    EXPECT_EQ(church::FoodGiftValue(State(), kTown, {}), 0);
    EXPECT_EQ(church::FoodGiftValue(State(), 200, {5, 5, 5, 5, 5}), 0);
}

TEST(ChurchGiftWeight, TheValueOverTheRootOfTheTownsFigurePlusEight) {
    struct Case {
        int64_t value;
        int32_t figure, population, weight;
    };
    for (const Case& c : {
             Case{800, 0, 5000, 100},   // no figure: the value over 8
             Case{1800, 18, 100, 100},  // 1800 / 18 = 100: root 10, over 18
             Case{1799, 18, 100, 99},
             Case{1800, 18, 120, 100},  // 2160 / 18 = 120: the root is cut to 10
             Case{1900, 18, 242, 82},   // 4356 / 18 = 242: root 15, over 23
         })
        EXPECT_EQ(church::FoodGiftWeight(c.value, c.figure, c.population), c.weight) << c.value << " " << c.population;
    // A figure below 0 weighs as none rather than taking the root of a
    // negative number.
    EXPECT_EQ(church::FoodGiftWeight(800, -40, 5000), 100);
    EXPECT_EQ(church::FoodGiftWeight(800, -32768, 2000000000), 100);
    EXPECT_EQ(church::FoodGiftWeight(-50, 18, 100), 0);
}

TEST(ChurchGiftWeight, TheThanksChangeTheirWordsAtTenAndFifty) {
    for (const auto& [weight, band] : {std::pair{0, 0}, {9, 0}, {10, 1}, {49, 1}, {50, 2}, {255, 2}})
        EXPECT_EQ(church::FoodThanksBand(weight), band) << weight;
}

TEST(ChurchGiftWeight, ExtensionThanksRiseWithTheGiftAndAWholeStageEarnsTheMost) {
    // Cost factor 0, stage 0: a whole stage is 20,000.
    for (const auto& [amount, level] :
         {std::pair{0, 0}, {999, 0}, {1000, 1}, {5000, 1}, {5001, 2}, {19999, 2}, {20000, 3}})
        EXPECT_EQ(church::ExtensionThanksLevel(amount, 0, 0), level) << amount;
    // Cost factor 2, stage 1: 2 * 3 * 5000 + 20000 + 20000 = 70,000.
    EXPECT_EQ(church::ExtensionThanksLevel(69999, 1, 2), 2);
    EXPECT_EQ(church::ExtensionThanksLevel(70000, 1, 2), 3);
}

TEST(ChurchGiftWeight, TheGiftCommandListsTheRowsInItsOwnOrderAndHoldsThemToSixteenBits) {
    const cmd::DonateGoods c = church::MakeFoodGift(3, 7, 300, {11, 22, 33, 44, 55});
    EXPECT_EQ(c.merchant, 3);
    EXPECT_EQ(c.town, 7);
    EXPECT_EQ(c.weight, 255);
    EXPECT_EQ(c.Amounts(), (std::array<uint16_t, 5>{11, 44, 33, 22, 55}));
    // More than a 16-bit amount carries stops at its top, never wraps.
    const cmd::DonateGoods big = church::MakeFoodGift(0, 0, 12, {70000, 65535, 65536, -3, 0});
    EXPECT_EQ(big.weight, 12);
    EXPECT_EQ(big.Amounts(), (std::array<uint16_t, 5>{65535, 0, 65535, 65535, 0}));
}

} // namespace
} // namespace velmora
