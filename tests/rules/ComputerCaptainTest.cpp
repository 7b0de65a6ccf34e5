/*
 * Walks a computer merchant's ship through the steps of a trading call (choosing a partner town,
 * selling, buying, manning, going to the yard) and through the report of its loss, reading each
 * result from the world state. The tests start from one small world of alike towns and change just
 * the stock, flag or hull that a rule turns on. The trading rules get the ship by its index in the
 * shared game state and change ship, town and owner in place, so prices to compare with are asked
 * for before the rule runs.
 */
#include <gtest/gtest.h>

#include "rules/ComputerCaptain.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"

using namespace velmora;

namespace {

// Three towns with like markets, a day apart; a computer merchant (1) at
// home in town 0, whose ship lies there.
class ComputerCaptainTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
        for (uint8_t t = 0; t < 3; ++t) {
            state.world.AppendTown(t, 0, state.names);
            CTown& town = *state.world.GetTown(t);
            town.buildingFlags = TownBuildings::kMarketOpen;
            town.citizens = {10, 10, 10, 40};
            town.population = 70;
            // Stock sits exactly on the second threshold everywhere, so no town offers a better
            // margin than another until a test changes a stock.
            for (int g = 0; g < kGoodsCount; ++g) {
                town.thresholds[g] = {10000, 20000, 30000, 40000};
                town.stock[g] = 20000;
            }
        }
        for (uint8_t a = 0; a < 3; ++a)
            for (uint8_t b = 0; b < 3; ++b) state.world.SetTownDistance(a, b, a == b ? 0 : 20);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(0, 1, 3, 4);
        state.ships.Clear(0, 3);
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &ship, 0, ShipKind::InPort);
        s->shipClass = 1;
        s->capacity = 60000;
        s->maxHull = s->hull = 50000;
        s->crew = 8;
        s->supplies = 1792;
        s->owner = 1;
        s->homeTown = s->tradeTown = 0;
        s->fromTown = 255;
        s->destTown = 1;
        owner().cash = 100000;
    }
    // The ship, owner and towns are looked up anew on each use, so no reference is held while a
    // rule or AppendTown changes the state.
    CShip& S() { return *state.ships.GetShip(ship); }
    CMerchant& owner() { return *state.world.GetMerchant(1); }
    CTown& T(uint32_t t) { return *state.world.GetTown(t); }

    CGameState state;
    uint16_t ship = 0xFFFF;
};

TEST_F(ComputerCaptainTest, APartnerIsChosenByItsMarginsAndOnlyAmongOpenTowns) {
    // Town 2 is short of grain, which the home town has plenty of.
    T(0).stock[0] = 200000;
    T(2).stock[0] = 0;
    ChooseTradeTown(state, ship, GetOpenTownMask(state, S()));
    EXPECT_EQ(S().tradeTown, 2);
    EXPECT_EQ(S().destTown, 2);

    // Closed by a blockade, town 2 is no partner; town 1 promises nothing,
    // so the ship keeps its own town.
    T(2).situation |= 0x200;
    // Bit t stands for town t. Town 2 drops out for its flag, and town 0, where the ship lies, is
    // not in the set either, which leaves bit 1.
    EXPECT_EQ(GetOpenTownMask(state, S()), uint64_t{0b010});
    ChooseTradeTown(state, ship, GetOpenTownMask(state, S()));
    EXPECT_EQ(S().tradeTown, 0);
}

TEST_F(ComputerCaptainTest, OpenTownsAreASetOfFortyTowns) {
    for (uint8_t t = 3; t < 40; ++t) {
        state.world.AppendTown(t, 0, state.names);
        T(t).buildingFlags = TownBuildings::kMarketOpen;
    }
    T(33).situation |= 0x400;
    S().shipClass = 2;
    T(39).situation |= TownSituation::kNoLargeShips;
    const uint64_t open = GetOpenTownMask(state, S());
    // Of the 40 low bits, three are missing: 0, 33 and 39. The ones are shifted as 64-bit values
    // because a 32-bit one cannot be shifted by 33 or 39.
    EXPECT_EQ(open, ((uint64_t{1} << 40) - 1) & ~uint64_t{1} & ~(uint64_t{1} << 33) & ~(uint64_t{1} << 39));
}

TEST_F(ComputerCaptainTest, CaptainsSellAtSixFifthsAndBuyAtFiveSixths) {
    S().town = 1;
    S().tradeTown = 1;
    S().cargo[0] = 10000;
    // Asked before the sale, while the stock is still 20,000; DeliverAndSell raises it to 30,000.
    // The owner is paid six fifths of this, but routeRevenue records the plain amount.
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, 0, 1, 10000);
    ASSERT_GT(revenue, 0);
    DeliverAndSell(state, ship);
    EXPECT_EQ(owner().cash, 100000 + revenue * 6 / 5);
    EXPECT_EQ(S().routeRevenue, revenue);
    EXPECT_EQ(S().cargo[0], 0);
    EXPECT_EQ(T(1).stock[0], 30000);

    // Back home, grain for the town that lacks it.
    S().town = 0;
    S().routeRevenue = 0;
    owner().cash = 100000;
    T(0).stock[0] = 200000;
    T(2).stock[0] = 0;
    float margin = 0;
    const int32_t worth = state.prices.GetCarryAmount(state.world, 0, 2, 0, S().GetTravelDays(state.world, 2), &margin);
    ASSERT_GE(worth, 6000);
    // The purchase is the smallest of three limits, rounded down to whole steps of 2,000: a limit
    // of 7,500 would give 6,000.
    const int32_t take = std::min({worth, S().RecountCargo(), 200000}) / 2000 * 2000;
    const int32_t cost = state.prices.GetPurchaseCost(state.world, 0, 0, take);
    BuyForVoyage(state, ship, 2);
    EXPECT_EQ(S().cargo[0], take);
    EXPECT_EQ(T(0).stock[0], 200000 - take);
    // The division cuts toward zero, so a cost of 1,000 takes 833 from the cash and not 834. The
    // order matters: rounding a positive share first and then subtracting it need not be written
    // the same way in the rule.
    EXPECT_EQ(owner().cash, 100000 + static_cast<int32_t>(int64_t{cost} * -5 / 6));
    EXPECT_EQ(S().routeRevenue, -cost);
}

// Grain is only worth a voyage from 6,000 units up. The carry amount grows
// with the home town's stock, so the stock where it first reaches 6,000
// gives a purchase and one unit less gives none.
TEST_F(ComputerCaptainTest, GrainIsBoughtFromSixThousandUnitsOn) {
    T(2).stock[0] = 0;
    const int32_t days = S().GetTravelDays(state.world, 2);
    auto worth = [&](int32_t stock) {
        T(0).stock[0] = stock;
        float margin = 0;
        return state.prices.GetCarryAmount(state.world, 0, 2, 0, days, &margin);
    };
    int32_t lo = 0, hi = 400000;
    ASSERT_LT(worth(lo), 6000);
    ASSERT_GE(worth(hi), 6000);
    // Halving keeps worth(lo) below 6,000 and worth(hi) at or above it, so the loop ends with two
    // neighbouring stocks, the last that fails and the first that passes. From 400,000 this takes
    // about 19 steps.
    while (hi - lo > 1) {
        const int32_t mid = lo + (hi - lo) / 2;
        (worth(mid) >= 6000 ? hi : lo) = mid;
    }
    struct Case {
        int32_t stock;
        bool bought;
    } cases[] = {{lo, false}, {hi, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stock);
        const int32_t amount = worth(c.stock);
        EXPECT_EQ(amount >= 6000, c.bought);
        S().cargo[0] = 0;
        T(0).stock[0] = c.stock;
        BuyForVoyage(state, ship, 2);
        EXPECT_EQ(S().cargo[0] > 0, c.bought);
    }
}

TEST_F(ComputerCaptainTest, SailorsComeFromTheBeggarsButTheLast) {
    struct Case {
        int32_t beggars;
        uint16_t crew;
    } cases[] = {{0, 3}, {1, 3}, {2, 4}, {40, 8}};
    // With 40 beggars the crew stops at 8, so five are hired, 35 remain and the population falls
    // to 95. With two, one is hired and one stays behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.beggars);
        S().crew = 3;
        T(0).citizens[3] = c.beggars;
        T(0).population = 100;
        ManCrewOrRepair(state, ship);
        EXPECT_EQ(S().crew, c.crew);
        EXPECT_EQ(T(0).citizens[3], c.beggars - (c.crew - 3));
        EXPECT_EQ(T(0).population, 100 - (c.crew - 3));
    }
}

TEST_F(ComputerCaptainTest, AWornShipGoesToTheYardAfterTrading) {
    owner().decisionDelay = 40;
    // The longer the owner's delay, the more wear is put up with: here 472 * 50,000 / 512 gives
    // 46,093, rounded down. One below goes to the yard; exactly 46,093 still waits.
    const int32_t threshold = static_cast<int32_t>(int64_t{512 - 40} * S().maxHull >> 9);
    for (int32_t below : {1, 0}) {
        SCOPED_TRACE(below);
        // The first round leaves the ship bound for the yard, so state and towns are set back
        // before the second decision.
        S().state = kShipIdle;
        S().fromTown = 255;
        S().tradeTown = 0;
        S().hull = threshold - below;
        PortDecision(state, ship);
        EXPECT_EQ(S().state, below ? kShipToYard : kShipWaiting);
        if (!below) {
            EXPECT_EQ(S().timer, 40 + 64);
        }
    }
}

TEST_F(ComputerCaptainTest, AHumanLearnsWhereHisShipSank) {
    S().owner = 0;
    // The 2 is the value expected as the letter's key; the ship's own home town stays 0.
    state.world.GetMerchant(0)->homeTown = 2;
    S().SetChartPos(1234, 567);
    S().nameIndex = 77;
    S().crew = 300;
    PostLossLetter(state, ship);
    const CLetter* l = state.letters.GetLetter(state.world.GetMerchant(0)->letterHead);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->type, 27);
    EXPECT_EQ(l->key, 2);
    // The column is stored shifted up by two bits with 1 in the low bits, here 4,937. The crew of
    // 300 shows that one byte is kept, giving 44.
    EXPECT_EQ(l->U16At(8), (1234 << 2) + 1);
    EXPECT_EQ(l->U16At(10), 567);
    EXPECT_EQ(l->U16At(12), 77);
    EXPECT_EQ(l->U8At(14), 255);
    EXPECT_EQ(l->U8At(15), 300 & 0xFF);
    // A computer merchant gets no letter.
    const uint16_t before = owner().letterHead;
    S().owner = 1;
    PostLossLetter(state, ship);
    EXPECT_EQ(owner().letterHead, before);
}

} // namespace
