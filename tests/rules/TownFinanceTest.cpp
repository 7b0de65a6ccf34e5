// A town's money matters: the guild's fee, the money lender's offers to the
// merchant played here and the citizens' requests, the guards a siege takes
// and gives, the smithy's prices and the tax rate.

#include "rules/MerchantEstate.h"
#include "rules/TownFinance.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// Checks a town's money and guard rules by calling them directly, with no event queue in between.
// The fixture holds two towns and two merchants; merchant 0 is the one played here, and his
// company value, standing and debts decide which credit offers he sees. Loan tests write raw
// lender slots into the town and read back priced loan records, while the remaining tests compare
// fees, head counts, prices and the packed tax rate with worked results.
class TownFinance : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kTicksPerDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4);
        state.world.AddMerchant(1, 1, 3, 4);
        state.seat.localMerchant = 0;
        town = state.world.GetTown(0);
        local = state.world.GetMerchant(0);
        local->companyValue = 20000;
        local->standing[0] = 30.0f;
        local->firstNameIndex = 11;
        local->familyNameIndex = 22;
    }

    // The amount is split low byte first into the last two bytes: 10,000 is 0x2710 and is stored
    // as 0x10, 0x27.
    static void SetSlot(LenderSlot& s, uint8_t risk, uint8_t weeks, uint16_t amount) {
        s.bytes = {risk, 5, 6, weeks, static_cast<uint8_t>(amount), static_cast<uint8_t>(amount >> 8)};
    }

    CGameState state;
    CTown* town = nullptr;
    CMerchant* local = nullptr;
};

TEST_F(TownFinance, GuildFeeByHomeReputationAndWealth) {
    struct Case {
        uint8_t home;
        float standing;
        // A value of 250,000 adds a tenth, 25,000, but 1,000,000 adds no more than 60,000. The
        // base is 20,000 for a merchant at home in this town and 30,000 for one from elsewhere.
        int32_t companyValue;
        int32_t fee;
    } cases[] = {
        {0, 3.0f, 1000000, 20000 + 60000 - 9000},
        {1, -6.0f, 0, 30000 - 15000},
        {1, 0.0f, 250000, 30000 + 25000},
    };
    for (const Case& c : cases) {
        CMerchant& m = *state.world.GetMerchant(1);
        m.homeTown = c.home;
        m.standing[0] = c.standing;
        m.companyValue = c.companyValue;
        EXPECT_EQ(GuildFee(*town, 0, m), c.fee) << c.fee;
    }
}

TEST_F(TownFinance, CreditOffersAreSizedByWhatHeOwes) {
    SetSlot(town->creditOffers[0], 0, 10, 10000);
    std::array<LoanRecord, 3> out{};
    bool changed = false;
    ASSERT_EQ(GetCreditOffers(state, *town, out, &changed), 1);
    EXPECT_TRUE(changed);
    // 3000 / sqrt(100,000) + 15 - 30 / 3 = 14.49: 14 per mille a week, ten
    // weeks compounded in single precision.
    EXPECT_EQ(out[0].rate, 14);
    // 10,000 x 1.014^10 is about 11,491.6, and the fraction is dropped.
    EXPECT_EQ(out[0].total, 11491u);
    EXPECT_EQ(out[0].amount, 10000);
    EXPECT_EQ(out[0].weeks, 10);
    EXPECT_EQ(out[0].lender, 255);
    EXPECT_EQ(out[0].borrower, 0);
    EXPECT_EQ(out[0].firstName, 11);
    EXPECT_EQ(out[0].familyName, 22);
    EXPECT_EQ(out[0].slotCode, 2);
    ASSERT_EQ(GetCreditOffers(state, *town, out, &changed), 1);
    EXPECT_FALSE(changed) << "asked again, nothing new";

    struct Case {
        const char* what;
        int32_t owed;
        uint8_t penalty;
        int32_t result;
    } cases[] = {
        {"owing over half his company value", 9000, 0, -2},
        {"serving penalty weeks", 0, 2, -1},
        {"owing a little: the offer is larger than his credit", 1000, 0, 0},
    };
    for (const Case& c : cases) {
        // Both fields are set for each case, so nothing carries over from the one before. The
        // negative results are refusals; 0 means that no offer was left for him.
        local->accounts[kAccLoansOwed] = c.owed;
        local->penaltyWeeks = c.penalty;
        EXPECT_EQ(GetCreditOffers(state, *town, out, &changed), c.result) << c.what;
    }
}

TEST_F(TownFinance, CreditSlotsThatLendNothingArePassedOver) {
    local->companyValue = 400; // no bonus
    // A negative debt keeps his credit from ruling out the 5000 offer, so the first two slots fail
    // for their own reasons.
    local->accounts[kAccLoansOwed] = -100000;
    SetSlot(town->creditOffers[0], 0, 10, 30);    // rounds to nothing
    SetSlot(town->creditOffers[1], 0, 0, 5000);   // no term
    SetSlot(town->creditOffers[2], 0, 4, 5000);
    std::array<LoanRecord, 3> out{};
    bool changed = false;
    ASSERT_EQ(GetCreditOffers(state, *town, out, &changed), 1);
    EXPECT_EQ(out[0].amount, 5000);
    // Offers are packed from the front of out, so the code is what tells the slot: 16 x slot index
    // + 2, here 34 for index 2.
    EXPECT_EQ(out[0].slotCode, 2 * 16 + 2);
    EXPECT_GT(out[0].total, 5000u);
}

TEST_F(TownFinance, CitizensLoansArePricedAndSomeWillDefault) {
    SetSlot(town->borrowerRequests[0], 2, 10, 10000);
    // Slot 1 stays empty, so this request becomes out[1]. By the rate formula below it costs 15
    // per mille, and thirty weeks of that bring 50,000 to about 78,000, past the cap.
    SetSlot(town->borrowerRequests[2], 3, 30, 50000);
    std::array<LoanRecord, 3> out{};
    bool changed = false;
    CRand rand;
    rand.Seed(7);
    ASSERT_EQ(GetBorrowerRequests(state, *town, out, &changed, rand), 2);
    EXPECT_TRUE(changed);
    // (2 + 8) x (sqrt(1 / 100,000) x 300 + 1.2) = 21.5: 21 per mille.
    EXPECT_EQ(out[0].rate, 21);
    EXPECT_EQ(out[0].lender, 0);
    EXPECT_EQ(out[0].borrower, 255);
    EXPECT_EQ(out[0].slotCode, 3 * 16 + 2) << "slot 3, the middle level";
    EXPECT_EQ(out[0].defaultMark, 0) << "a small loan is always repaid";
    EXPECT_EQ(out[1].total, 65000u) << "a total beyond 65,000 is capped";
    EXPECT_EQ(out[1].rankOrRisk, 3);

    // A loan to a citizen of risk class 0 whose total of 12,309 passes
    // 5,000 defaults with a chance of (12,309 - 3,750) / 1,250 x 75 = 450
    // in 1,024, marked 51..128.
    LoanRecord risky = out[0];
    risky.rankOrRisk = 0;
    EXPECT_EQ(risky.total, 12309u);
    int defaults = 0;
    constexpr int kDraws = 4000;
    for (int n = 0; n < kDraws; ++n) {
        PriceCitizenLoan(risky, rand);
        if (risky.defaultMark != 0) {
            ++defaults;
            EXPECT_GE(risky.defaultMark, 51);
            EXPECT_LE(risky.defaultMark, 128);
        }
    }
    // The division in the chance is a whole-number one: 8559 / 1250 gives 6, and 6 x 75 = 450.
    // That makes 1757 defaults expected in 4000 draws; the margin of 150 is nearly five standard
    // deviations.
    EXPECT_NEAR(defaults, kDraws * 450 / 1024, 150);

    LoanRecord empty;
    empty.borrower = 255;
    PriceCitizenLoan(empty, rand);
    EXPECT_EQ(empty.rate, 0) << "no amount, no division";
}

TEST_F(TownFinance, GuardsInASiegeWeaponPricesAndTaxRate) {
    town->citizens = {100, 200, 300, 40};
    town->population = 640;
    town->guards = {1, 0, 0, 0};
    town->production[0].workers = 5;
    town->LoseGuard(0);
    EXPECT_EQ(town->guards[0], 0);
    EXPECT_EQ(town->production[0].workers, 0);
    // A lost guard takes 20 from the third class and adds 15 to the beggars, a net loss of 5
    // people.
    EXPECT_EQ(town->citizens, (std::array<int32_t, 4>{100, 200, 280, 55}));
    EXPECT_EQ(town->population, 635);
    town->LoseGuard(0);
    EXPECT_EQ(town->population, 635) << "no guard left to lose";
    town->citizens[3] = 10;
    town->AddGuard(2);
    EXPECT_EQ(town->guards[2], 1);
    EXPECT_EQ(town->citizens[2], 300);
    EXPECT_EQ(town->citizens[3], 0) << "beggars do not go below nothing";
    // The population is the sum of the classes, 100 + 200 + 300 + 0, not the old 635 plus 5. The
    // beggars were cut to 10 by hand above, and the new total takes that in.
    EXPECT_EQ(town->population, 600);
    EXPECT_EQ(town->production[0].workers, 5);

    town->index = 3;
    EXPECT_EQ(town->GetWeaponPrice(0, 4), (3 + 4) % 5 * 3 + 163 * 2);
    EXPECT_EQ(town->GetWeaponPrice(5, 0), 3 * 3 + 163 * 14);
    EXPECT_EQ(town->GetWeaponPrice(6, 0), 100);

    struct Case {
        uint8_t rate, stored;
    } rates[] = {{12, 12}, {20, 20}, {25, 10}, {0, 0}};
    for (const Case& c : rates) {
        town->taxRate = 0x123400u;
        town->SetTaxRate(c.rate);
        // Only the low byte takes the rate; the bits above it must survive. 20 is stored as given,
        // while 25 becomes 10.
        EXPECT_EQ(town->taxRate, 0x123400u | c.stored) << int(c.rate);
    }
}

} // namespace
