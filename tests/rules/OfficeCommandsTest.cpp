// What a merchant does with his trading office: trade with the town's
// market, standing orders, the arsenal, the administrator, rents and
// reserves, on a small world where merchant 0 has an office in town 1.

#include <gtest/gtest.h>

#include "../world/WorldFixture.h"
#include "kit/TestSession.h"
#include "rules/GameCommand.h"
#include "rules/OfficeCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"

#include <algorithm>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

using Cmd = CGameCommand;
constexpr uint16_t kMerchant = 0;
constexpr uint8_t kTown = 1;
constexpr int kGrain = 0; // counted in loads of 2000
constexpr int kBeer = 3;

// The tests share the one state that TestState() returns, so SetUp builds a small world in it and
// TearDown empties its ships and world for whatever comes next. Run() doesn't report whether a
// command was taken; a refusal shows as values that stayed as they were.
class OfficeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(TestState().world, 3, 2);
        OpenMarkets(TestState().world);
        TestState().ships.Clear();
        office = TestState().world.FindKontor(kMerchant, kTown, true);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // office without checking it.
        ASSERT_NE(office, nullptr);
        // Standing orders name the office by this index, while the other commands here name it by
        // merchant and town.
        officeIndex = TestState().world.Kontors().IndexOf(office);
        Merchant().cash = 100'000'000;
    }
    void TearDown() override {
        TestState().ships.Clear();
        TestState().world.Clear(0);
    }
    static void Run(Cmd cmd) {
        cmd.sender = kHostSlot;
        ExecuteCommand(TestState(), cmd);
    }
    static CMerchant& Merchant() { return *TestState().world.GetMerchant(kMerchant); }
    static CTown& Town() { return *TestState().world.GetTown(kTown); }
    // 88 and 89 name the merchant twice.
    template <class C> static Cmd Market(int32_t amount, int good) {
        return ToCommand(C{amount, static_cast<uint16_t>(good), kMerchant, kMerchant, kTown});
    }
    void Hire() { Run(Cmd(kHireAdministrator, kMerchant, kTown, 0)); }

    CKontor* office = nullptr;
    uint16_t officeIndex = 0;
};

} // namespace

TEST_F(OfficeCommands, SellingTakesTheWholeStockUnrounded) {
    office->stock[kGrain] = 3333;
    Town().stock[kGrain] = 1000;
    // The revenue is asked for while the town still holds its 1,000, as the command will find it;
    // afterwards the stock that the price is worked out from has changed.
    const int32_t revenue = TestState().prices.GetSaleRevenue(TestState().world, kGrain, kTown, 3333);
    const int32_t cash = Merchant().cash;
    Run(Market<cmd::SellFromOffice>(10000, kGrain));
    EXPECT_EQ(office->stock[kGrain], 0);
    EXPECT_EQ(Town().stock[kGrain], 4333);
    EXPECT_EQ(Merchant().cash, cash + revenue);

    // Nothing to sell, or a negative amount: nothing happens.
    Run(Market<cmd::SellFromOffice>(10000, kGrain));
    office->stock[kBeer] = 400;
    Run(Market<cmd::SellFromOffice>(-400, kBeer));
    EXPECT_EQ(office->stock[kBeer], 400);
    EXPECT_EQ(Town().stock[kGrain], 4333);
}

TEST_F(OfficeCommands, BuyingTakesWholeUnitsOfTheTownsStockAndWhatTheMoneyPays) {
    Town().stock[kGrain] = 4500;
    Run(Market<cmd::BuyToOffice>(5000, kGrain));
    EXPECT_EQ(office->stock[kGrain], 4000);
    EXPECT_EQ(Town().stock[kGrain], 500);
    EXPECT_GT(office->avgPrice[kGrain], 0.0f);

    // Money for a little more than two loads buys two.
    Town().stock[kGrain] = 20000;
    // The stock has to be set first, because the cost is worked out from the town as it stands.
    // One coin over the price of 4,000 rules out a third load, so of the five asked for two are
    // bought: 4,000 + 4,000 in the office and 20,000 - 4,000 in the town.
    Merchant().cash = TestState().prices.GetPurchaseCost(TestState().world, kGrain, kTown, 4000) + 1;
    Run(Market<cmd::BuyToOffice>(10000, kGrain));
    EXPECT_EQ(office->stock[kGrain], 8000);
    EXPECT_EQ(Town().stock[kGrain], 16000);
    EXPECT_GE(Merchant().cash, 0);
}

TEST_F(OfficeCommands, StandingOrdersNeedAnAdministratorAndKeepTheFlagsWhileOneStands) {
    office->priceLimit[5] = 300;
    office->minStock[5] = 2000;
    office->flags = CKontor::kTradeByLimits | CKontor::kBuyRawMaterials | CKontor::kComputerTrading;
    // Without an administrator every order goes, whatever was asked.
    Run(Cmd(kSetOfficeOrder, 1000, 500, officeIndex, 7));
    for (int g = 0; g < kGoodsCount; ++g) {
        EXPECT_EQ(office->priceLimit[g], 0);
        EXPECT_EQ(office->minStock[g], 0);
    }
    EXPECT_EQ(office->flags, CKontor::kComputerTrading);

    Hire();
    ASSERT_TRUE(office->HasAdministrator(TestState().ships));
    Run(Cmd(kSetOfficeOrder, 4000, 450, officeIndex, 3));
    // The sign of the price tells the direction: 450 is a selling limit and goes to index 0 of the
    // merchant's defaults, -620 is a buying limit and goes to index 1 as 620.
    Run(Cmd(kSetOfficeOrder, 2000, -620, officeIndex, 8));
    EXPECT_EQ(office->priceLimit[3], 450);
    EXPECT_EQ(office->minStock[8], 2000);
    EXPECT_EQ(office->flags & CKontor::kTradeByLimits, CKontor::kTradeByLimits);
    // The dialog's next defaults: a selling limit and a buying one.
    EXPECT_EQ(Merchant().priceLimits[3][0], 450);
    EXPECT_EQ(Merchant().priceLimits[8][1], 620);

    office->flags |= CKontor::kBuyRawMaterials;
    Run(Cmd(kSetOfficeOrder, 0, 0, officeIndex, 3));
    // The low two bits are kTradeByLimits and kBuyRawMaterials. Clearing good 3 leaves them, since
    // good 8 still has its order; clearing good 8 as well takes both away.
    EXPECT_EQ(office->flags & 3, 3) << "another order stands";
    Run(Cmd(kSetOfficeOrder, 0, 0, officeIndex, 8));
    EXPECT_EQ(office->flags & 3, 0) << "the last order went";

    // A good past the last one is refused rather than written past the orders.
    Run(Cmd(kSetOfficeOrder, 5, 5, officeIndex, kGoodsCount));
    EXPECT_EQ(office->flags & 3, 0);
}

TEST_F(OfficeCommands, TheArsenalTradesWholePiecesAtTheTownsPrice) {
    // The town's price of a piece today; it takes one back for half.
    auto price = [](int item, int count, bool buy) {
        const int32_t piece = Town().GetWeaponPrice(static_cast<unsigned>(item), TestState().world.dayOfYear);
        // Half a piece's price is rounded down before it is multiplied. A piece at 101 sells back
        // at 50, so three bring 150 and not 151, and a price worked out the other way round would
        // be refused as too high.
        return count * (buy ? piece : piece / 2);
    };
    // Three pieces sold move 6,000 units from the office to the town, 3,000 + 6,000 = 9,000; two
    // pieces wanted from the town need 4,000 and it has 3,000. A refused trade moves neither goods
    // nor money, not even the part that could be had.
    struct Case {
        const char* what;
        int32_t item, count, buy;
        // The command carries the total price. One coin too much asked by the seller, or one too
        // little offered by the buyer, is enough for a refusal.
        int32_t priceOff; // added to the town's price
        int32_t officeAfter, townAfter;
        bool paid;
    };
    // The office starts with 6000 units of item 2 (two-thousand a piece) and
    // 5 hand weapons; the town with 3000 of item 2 and 2 hand weapons.
    const Case cases[] = {
        {"sell three heavy pieces", 2, 3, 0, 0, 0, 9000, true},
        {"sell more than there is", 2, 4, 0, 0, 6000, 3000, false},
        {"buy one piece", 2, 1, 1, 0, 8000, 1000, true},
        {"buy more than the town has", 2, 2, 1, 0, 6000, 3000, false},
        {"sell above the town's price", 2, 3, 0, 1, 6000, 3000, false},
        {"buy below the town's price", 2, 1, 1, -1, 6000, 3000, false},
        {"no pieces", 2, 0, 0, 0, 6000, 3000, false},
        {"a negative count", 2, -3, 1, 0, 6000, 3000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        office->weaponStock[2] = 6000;
        Town().weaponStock[2] = 3000;
        const int32_t cash = Merchant().cash;
        const int32_t p = price(c.item, c.count, c.buy != 0) + c.priceOff;
        Run(ToCommand(cmd::TradeArsenal{p, kMerchant, kTown, static_cast<uint16_t>(c.item),
                                        static_cast<int16_t>(c.count), c.buy}));
        EXPECT_EQ(office->weaponStock[2], c.officeAfter);
        EXPECT_EQ(Town().weaponStock[2], c.townAfter);
        EXPECT_EQ(Merchant().cash - cash, c.paid ? (c.buy ? -p : p) : 0);
    }
    office->cutlassStock = 5;
    Town().cutlassStock = 2;
    // Item 6 has a stock field of its own and is counted by the piece, so a count of 3 moves 3 and
    // not 6,000.
    Run(ToCommand(cmd::TradeArsenal{price(6, 3, false), kMerchant, kTown, 6, 3, 0}));
    EXPECT_EQ(office->cutlassStock, 2);
    EXPECT_EQ(Town().cutlassStock, 5);
}

TEST_F(OfficeCommands, TheAdministratorIsHiredOncePaidAndDismissed) {
    Hire();
    const uint16_t admin = office->administrator;
    ASSERT_LT(admin, TestState().ships.PersonCount());
    EXPECT_EQ(TestState().ships.GetPerson(admin)->wage, 10);
    Hire();
    EXPECT_EQ(office->administrator, admin) << "a second hire changes nothing";
    EXPECT_TRUE(TestState().ships.IsPersonFree(static_cast<uint16_t>(admin + 1)));

    // A rise: 86 / 43 x 20 + 10, and a letter with the staff cost.
    const size_t letters = TestState().letters.ListOf(kMerchant).size();
    Run(Cmd(kSetAdministratorPay, admin + 1, kMerchant, kTown, 86));
    EXPECT_EQ(TestState().ships.GetPerson(admin)->wage, 10) << "only the office's administrator";
    Run(Cmd(kSetAdministratorPay, admin, kMerchant, kTown, 86));
    EXPECT_EQ(TestState().ships.GetPerson(admin)->wage, 50);
    const std::vector<uint16_t> list = TestState().letters.ListOf(kMerchant);
    ASSERT_EQ(list.size(), letters + 1);
    bool found = false;
    for (uint16_t l : list) {
        const CLetter& letter = *TestState().letters.GetLetter(l);
        if (letter.type != 124) continue;
        found = true;
        EXPECT_EQ(letter.key, kTown);
        EXPECT_EQ(letter.U16At(8), office->GetStaffCost(TestState().ships));
    }
    EXPECT_TRUE(found);

    office->flags |= CKontor::kTradeByLimits | CKontor::kBuyRawMaterials;
    Run(Cmd(kHireAdministrator, kMerchant, kTown, 1));
    EXPECT_FALSE(office->HasAdministrator(TestState().ships));
    EXPECT_EQ(office->flags & 3, 0);
    EXPECT_TRUE(TestState().ships.IsPersonFree(admin));
}

TEST_F(OfficeCommands, RentsGuardsReservesAndStaffingStayInRange) {
    struct Rent {
        int32_t level, kind;
        bool sets;
    };
    for (const Rent& r : {Rent{4, 2, true}, Rent{0, 0, true}, Rent{5, 1, false}, Rent{1, 3, false}, Rent{-1, 1, false}}) {
        office->rentLevel = {2, 2, 2, 2};
        Run(Cmd(kSetHouseRent, kMerchant, kTown, r.level, r.kind));
        // Kind 3 is refused, though rentLevel has four places. The clamp keeps the index in range
        // for the refused kind, and the check after it watches the fourth place, which this
        // command must not reach.
        const size_t k = static_cast<size_t>(std::clamp(r.kind, 0, 2));
        EXPECT_EQ(office->rentLevel[k], r.sets ? r.level : 2) << r.level << " " << r.kind;
        EXPECT_EQ(office->rentLevel[3], 2);
    }

    // A store of 1250 loads holds seven guards.
    office->capacity = 1250;
    // One guard plus (1,250 - 50) / 200 = 6 makes seven. The low byte of 0x0307 is the number
    // asked for; taken whole it would be 775 and over the limit.
    Run(Cmd(kSetOfficeGuards, kMerchant, kTown, 0x0307));
    EXPECT_EQ(office->guards, 7);
    Run(Cmd(kSetOfficeGuards, kMerchant, 2, 9));
    EXPECT_EQ(office->guards, 7) << "no office in that town";

    Run(Cmd(kSetOfficeGoodSwitch, 23, kMerchant, kTown, 1));
    Run(Cmd(kSetOfficeGoodSwitch, 4, kMerchant, kTown, 1));
    Run(Cmd(kSetOfficeGoodSwitch, 23, kMerchant, kTown, 0));
    Run(Cmd(kSetOfficeGoodSwitch, 24, kMerchant, kTown, 1));
    EXPECT_EQ(office->minStockMask, 1u << 4);

    // The first business of the type takes the staffing; the next keeps its.
    CWorld& world = TestState().world;
    const uint16_t a = world.AllocBusiness(), b = world.AllocBusiness();
    for (uint16_t i : {a, b}) {
        world.GetBusiness(i)->type = 9;
        world.GetBusiness(i)->staffingRatio = 1.0f;
    }
    // The two are chained by hand from the office's firstBusiness, a before b, so the search meets
    // a first. 40 is a percentage and becomes 0.4; 400 is refused and leaves the ratio as it was.
    world.GetBusiness(a)->next = b;
    world.GetBusiness(b)->next = kNoIndex;
    office->firstBusiness = a;
    Run(Cmd(kSetBusinessProductivity, kMerchant, kTown, 9, 40));
    EXPECT_FLOAT_EQ(world.GetBusiness(a)->staffingRatio, 0.4f);
    EXPECT_FLOAT_EQ(world.GetBusiness(b)->staffingRatio, 1.0f);
    Run(Cmd(kSetBusinessProductivity, kMerchant, kTown, 9, 400));
    EXPECT_FLOAT_EQ(world.GetBusiness(a)->staffingRatio, 0.4f);
}

TEST_F(OfficeCommands, GuardsStayWithinWhatTheStoreHoldsAndSmallStoresNeverWrap) {
    // The limit is 1 + (capacity - 50) / 200, rounded down: 249 allows one guard and 250 two. At
    // 49 the difference is negative and would wrap as an unsigned value. A number over the limit
    // is refused and not cut down to it, so 250 with one guard stays at one when three are asked
    // for.
    struct Case {
        uint16_t capacity;
        uint8_t before;
        int32_t asked;
        uint8_t after;
    };
    // One guard and one more per 200 loads above 50; a store below 50 loads
    // (an office still being built) still allows one, not thousands.
    for (const Case& c : {Case{0, 0, 1, 1}, Case{0, 0, 2, 0}, Case{49, 0, 2, 0}, Case{50, 0, 1, 1},
                          Case{249, 0, 2, 0}, Case{250, 0, 2, 2}, Case{250, 1, 3, 1},
                          // Over the limit after the store shrank: guards may still go.
                          Case{50, 5, 4, 4}, Case{50, 5, 6, 5}}) {
        office->capacity = c.capacity;
        office->guards = c.before;
        Run(Cmd(kSetOfficeGuards, kMerchant, kTown, c.asked));
        EXPECT_EQ(office->guards, c.after) << c.capacity << " " << int{c.before} << " " << c.asked;
    }
}
