// Loans as the event queue carries them: the notice, the collection every
// ten days, levies the town forgives a computer merchant, and what the
// queue tells of a merchant's debts and claims.

#include "common/ByteStream.h"
#include "rules/BankCommands.h"
#include "rules/BankDeals.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantDay.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

constexpr uint32_t kDay = kTicksPerDay;

class Loans : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // human
        state.world.AddMerchant(0, 1, 3, 4); // computer
        for (uint16_t m = 0; m < 2; ++m) state.world.GetMerchant(m)->cash = 0;
        for (uint32_t t = 0; t < 2; ++t) {
            CTown& town = *state.world.GetTown(t);
            town.buildingFlags |= TownBuildings::kMarketOpen;
            for (auto& th : town.thresholds) th = {10000, 20000, 30000, 40000};
        }
    }

    uint16_t AddLoan(uint32_t due, int32_t amount, uint8_t creditor, uint8_t debtor, uint8_t notice, uint8_t kind = 0,
                     uint8_t town = 0) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& e = *state.events.GetEvent(i);
        e.type = EREIGNIS_KREDITE;
        e.params.fill(0);
        e.SetI32At(8, amount);
        e.SetU32At(12, (start & ~0xFFu) | kind);
        e.SetU8At(16, creditor);
        e.SetU8At(17, debtor);
        e.SetU8At(18, notice);
        e.SetU8At(19, 4);
        e.SetU8At(20, town);
        e.SetU8At(21, 0x15);
        e.SetU8At(23, 0x77);
        return i;
    }

    void RunTo(uint32_t tick) {
        state.world.tick = tick;
        DispatchEvents(state, tick);
    }

    std::vector<CLetter> LettersOf(uint16_t m) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(m)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }

    CGameState state;
    uint32_t start = 1300 * kTicksPerYear + 30 * kDay;
};

TEST_F(Loans, NoticeThenCollectionEveryTenDays) {
    const uint32_t due = state.world.tick + 5 * kDay;
    const uint16_t loan = AddLoan(due, 70000, 255, 0, 1);
    CMerchant& human = *state.world.GetMerchant(0);
    human.cash = 30000;

    RunTo(due);
    const std::vector<CLetter> notice = LettersOf(0);
    ASSERT_EQ(notice.size(), 1u);
    EXPECT_EQ(notice[0].type, BRIEFSINN_SCHULDENREPAY);
    EXPECT_EQ(notice[0].U16At(8), 70000 & 0xFFFF) << "the low 16 bits of a large debt";
    uint8_t day, month;
    uint16_t year;
    TicksToDate(start, &day, &month, &year);
    EXPECT_EQ(notice[0].U16At(10), year);
    EXPECT_EQ(notice[0].U16At(12), month);
    EXPECT_EQ(notice[0].U16At(14), day);
    EXPECT_EQ(human.cash, 30000) << "the notice takes nothing";

    RunTo(due + 10 * kDay - 1);
    EXPECT_EQ(human.cash, 30000);
    RunTo(due + 10 * kDay);
    EXPECT_EQ(human.cash, 0);
    const CEvent& rest = *state.events.GetEvent(loan);
    EXPECT_EQ(rest.type, EREIGNIS_KREDITE);
    EXPECT_EQ(rest.I32At(8), 40000);
    EXPECT_EQ(rest.dueTick, due + 20 * kDay);
    EXPECT_EQ(rest.U8At(19), 0) << "collection began";

    human.cash = 50000;
    RunTo(due + 20 * kDay);
    EXPECT_EQ(human.cash, 10000);
    EXPECT_TRUE(state.events.ListDebtsOf(0).empty());
}

TEST_F(Loans, LevyUnpaidIsForgivenAComputerButNotAHuman) {
    const uint32_t due = state.world.tick + kDay;
    AddLoan(due, 8000, 255, 0, 0);
    AddLoan(due, 9000, 255, 1, 0);
    RunTo(due);
    const std::vector<CEvent> human = state.events.ListDebtsOf(0);
    ASSERT_EQ(human.size(), 1u);
    EXPECT_EQ(human[0].I32At(8), 8000);
    EXPECT_EQ(human[0].dueTick, due + 10 * kDay);
    EXPECT_TRUE(state.events.ListDebtsOf(1).empty());
}

TEST_F(Loans, MoneyGoesToAMerchantCreditor) {
    const uint32_t due = state.world.tick + kDay;
    CMerchant& lender = *state.world.GetMerchant(0);
    CMerchant& borrower = *state.world.GetMerchant(1);
    lender.cash = 100;
    borrower.cash = 6000;
    AddLoan(due, 5000, 0, 1, 0);
    // Money he put out with nobody comes back with the notice.
    AddLoan(due, 700, 0, 255, 1, 0);
    RunTo(due);
    EXPECT_EQ(lender.cash, 100 + 5000 + 700);
    EXPECT_EQ(borrower.cash, 1000);
    EXPECT_EQ(state.events.PendingCount(), 0u);
    bool told = false;
    for (const CLetter& l : LettersOf(0)) told |= l.type == BRIEFSINN_RUECKZAHLUNG && l.U16At(8) == 700;
    EXPECT_TRUE(told);
}

TEST_F(Loans, CitizensLoanAsksTheLenderThenEnds) {
    const uint32_t due = state.world.tick + kDay;
    const uint16_t loan = AddLoan(due, 0x2ABCD, 0, 255, 1, 3);
    CMerchant& lender = *state.world.GetMerchant(0);
    lender.firstNameIndex = 4;
    lender.familyNameIndex = 9;
    RunTo(due);
    const std::vector<CLetter> letters = LettersOf(0);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].type, BRIEFSINN_KREDIT_PFAENDEN);
    EXPECT_EQ(letters[0].U16At(8), 0xABCD);
    EXPECT_EQ(letters[0].U16At(10), loan);
    EXPECT_EQ(letters[0].U8At(12), ((0x2ABCD >> 10) & 0xC0) | 0x15);
    EXPECT_EQ(letters[0].U8At(13), 0x77);
    EXPECT_EQ(letters[0].U8At(14), 4);
    EXPECT_EQ(letters[0].U8At(15), 9);
    ASSERT_EQ(state.events.ListClaimsOf(0).size(), 1u);
    RunTo(due + 10 * kDay);
    EXPECT_TRUE(state.events.ListClaimsOf(0).empty()) << "nobody to collect from";
}

TEST_F(Loans, PartiesThatAreNoMerchantAreNobody) {
    const uint32_t due = state.world.tick + kDay;
    AddLoan(due, 5000, 255, 200, 1);
    AddLoan(due, 5000, 2, 255, 0);
    AddLoan(due, 0, 0, 1, 0);
    RunTo(due);
    EXPECT_EQ(state.events.PendingCount(), 0u);
    EXPECT_TRUE(state.letters.ListOf(0).empty());
}

TEST_F(Loans, DebtorPaysInHisHomeTownWhenTheLoansTownHasNothing) {
    CKontor* home = state.world.FindKontor(0, 0, true);
    ASSERT_NE(home, nullptr);
    home->stock.fill(0);
    home->stock[4] = 400;
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, 4, 0, 400);
    ASSERT_GT(revenue, 0);
    const uint32_t due = state.world.tick + kDay;
    AddLoan(due, 1000000, 255, 0, 0, 0, 1);
    RunTo(due);
    EXPECT_EQ(home->stock[4], 0) << "the goods in his home town were sold";
    const std::vector<CEvent> left = state.events.ListDebtsOf(0);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].I32At(8), 1000000 - revenue);
}

TEST_F(Loans, QueueSumsDebtsAndClaims) {
    EXPECT_TRUE(state.events.ListDebtsOf(0).empty());
    const uint32_t now = state.world.tick;
    AddLoan(now + 9 * kDay, 1000, 1, 0, 1);
    AddLoan(now + 3 * kDay, 250, 255, 0, 1);
    AddLoan(now + 5 * kDay, 4000, 0, 1, 1);
    int32_t net = 0, debts = 0;
    state.events.SumLoans(0, net, debts);
    EXPECT_EQ(debts, 1250);
    EXPECT_EQ(net, 4000 - 1250);
    EXPECT_EQ(MoneyOwedBy(state, 0), 1250);
    EXPECT_EQ(MoneyLentBy(state, 0), 4000);
    const std::vector<CEvent> owed = state.events.ListDebtsOf(0);
    ASSERT_EQ(owed.size(), 2u);
    EXPECT_EQ(owed[0].I32At(8), 250) << "in due order";
    EXPECT_EQ(state.events.GetEvent(owed[1].next)->I32At(8), 1000) << "each copy names its record";
    EXPECT_EQ(state.events.ListClaimsOf(1).size(), 1u);
}

} // namespace

// The merchant's day reads the loan totals the queue keeps as records
// change; they must be what a walk of the queue finds, day after day, while
// loans are granted, settled early, repaid, collected and levied, and after
// the queue was saved and loaded.
TEST_F(Loans, KeptTotalsEqualTheWalkThroughAYear) {
    const uint8_t parties[] = {0, 1, 255};
    auto expectTotalsOfWalk = [&](const char* when, uint32_t day) {
        for (uint16_t m : {0, 1, 2, 255, 300}) {
            int32_t net = 0, debts = 0, walkNet = 0, walkDebts = 0;
            state.events.SumLoans(m, net, debts);
            state.events.SumLoansByWalk(m, walkNet, walkDebts);
            EXPECT_EQ(debts, walkDebts) << when << " day " << day << " merchant " << m;
            EXPECT_EQ(net, walkNet) << when << " day " << day << " merchant " << m;
        }
    };
    uint32_t seed = 12345;
    auto draw = [&](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    uint32_t granted = 0, settled = 0, peak = 0;
    const uint32_t first = state.world.tick;
    for (uint32_t day = 0; day < 365; ++day) {
        // Loans between the two merchants and the town, most of them paid
        // back from what the debtor holds, some left to collection.
        for (int k = 0; k < 3; ++k) {
            const uint8_t lender = parties[draw(3)];
            const uint8_t debtor = parties[(lender == 255 ? draw(2) : (lender + 1 + draw(2)) % 3)];
            cmd::GrantLoan terms;
            terms.amount = static_cast<uint16_t>(500 + draw(20000));
            terms.repayment = terms.amount + static_cast<int32_t>(draw(3000));
            terms.rate = static_cast<uint8_t>(draw(2));
            terms.weeks = static_cast<uint8_t>(draw(7));
            terms.lender = lender;
            terms.debtor = debtor;
            terms.town = static_cast<uint8_t>(draw(2));
            terms.slotCode = 0xF0;
            if (CMerchant* from = state.world.GetMerchant(lender)) from->cash += terms.amount;
            GrantLoan(state, terms);
            ++granted;
        }
        if (day % 4 == 0) {
            const uint16_t debtor = static_cast<uint16_t>(draw(2));
            const std::vector<CEvent> debts = state.events.ListDebtsOf(debtor);
            if (!debts.empty() && SettleLoanEarly(state, debts[draw(debts.size())].next, debtor)) ++settled;
        }
        // Some days the debtors hold nothing, so what falls due is collected
        // or levied.
        for (uint16_t m = 0; m < 2; ++m) state.world.GetMerchant(m)->cash = draw(3) == 0 ? 0 : 20000;
        expectTotalsOfWalk("before the day", day);
        for (uint32_t t = 1; t <= kDay; ++t) RunTo(first + day * kDay + t);
        expectTotalsOfWalk("after the day", day);
        peak = std::max<uint32_t>(peak, static_cast<uint32_t>(state.events.PendingCount()));
        if (day == 180) {
            ByteWriter w;
            state.events.Save(w);
            const std::vector<uint8_t> image = w.Take();
            ByteReader r(image);
            std::string error;
            ASSERT_TRUE(state.events.Load(r, kSaveVersion, &error)) << error;
            expectTotalsOfWalk("after a load", day);
            ByteWriter again;
            state.events.Save(again);
            EXPECT_EQ(again.Take(), image) << "the totals are no part of the save";
        }
    }
    EXPECT_EQ(granted, 3u * 365u);
    EXPECT_GT(settled, 20u);
    EXPECT_GT(peak, 20u) << "loans waited side by side";

    // A record written through a pointer taken before the totals were read
    // is counted again at the next read, until the next tick's dispatch.
    const uint16_t loan = AddLoan(state.world.tick + 40 * kDay, 1000, 1, 0, 1);
    CEvent* held = state.events.GetEvent(loan);
    expectTotalsOfWalk("a new loan", 365);
    held->SetI32At(loan::kRepayment, 2500);
    held->SetU8At(loan::kDebtor, 2);
    expectTotalsOfWalk("a held record written", 365);
    state.events.RemoveAllOfType(EREIGNIS_KREDITE);
    expectTotalsOfWalk("every loan removed", 365);
    int32_t net = 0, debts = 0;
    state.events.SumLoans(0, net, debts);
    EXPECT_EQ(debts, 0);
}
