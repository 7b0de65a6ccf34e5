// The bank's, the guild's and the stables' commands as players and the host
// send them: loans granted and settled, bids and places at the guild's
// auctions, auctions planned, ships offered, land convoys sent. Each
// refused command leaves the game as it was; a loan between two merchants
// is repaid on its day; two machines fed the same commands stay alike.

#include <gtest/gtest.h>

#include "YardWorld.h"
#include "kit/CommandRun.h"
#include "kit/Lockstep.h"
#include "kit/Reload.h"
#include "kit/SmallGame.h"
#include "kit/TestSession.h"
#include "kit/StateHash.h"
#include "rules/Auctions.h"
#include "rules/BankCommands.h"
#include "rules/BankDeals.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/LandWagons.h"
#include "rules/Tick.h"
#include "rules/TownFinance.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <string>
#include <vector>

using namespace velmora;

namespace {

using Cmd = CGameCommand;
using F = AuctionField;

constexpr uint16_t kLender = 0;
constexpr uint16_t kDebtor = 2;
constexpr int32_t kLenderSlot = 1;
constexpr int32_t kDebtorSlot = 2;
constexpr uint8_t kTown = 1;

// Six merchants of town 0 in the yard world; 0, 2, 3 and 5 are humans, 0
// plays on client slot 1 and 2 on client slot 2.
void MakeBankWorld(CGameState& state, const test::TempDir& dir) {
    test::MakeYardWorld(state, dir);
    state.ships.UseNameLists(state.names);
    for (int i = 0; i < 4; ++i) state.world.AddMerchant(0, 1, 3, 4);
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m) {
        CMerchant& merchant = *state.world.GetMerchant(m);
        merchant.computerFlags = (m == 0 || m == 2 || m == 3 || m == 5) ? 0 : 1;
        merchant.cash = 200000;
        merchant.repFactor = 2.0f;
    }
    state.slotMerchant.fill(kNoSlotMerchant);
    state.slotMerchant[kLenderSlot] = kLender;
    state.slotMerchant[kDebtorSlot] = kDebtor;
}

class BankCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { MakeBankWorld(state, dir); }

    CMerchant& M(uint16_t i) { return *state.world.GetMerchant(i); }
    CTown& T(uint8_t i) { return *state.world.GetTown(i); }
    // His standing in the town, all its parts together.
    float Standing(uint16_t m) {
        const auto& parts = M(m).reputation[kTown];
        return parts[0] + parts[1] + parts[2];
    }

    bool Run(Cmd cmd, int32_t slot = kHostSlot) { return test::RunCommandFrom(state, cmd, slot); }

    // A loan from merchant to merchant in town 1: `sum` now, `repay` back
    // after `weeks`, offer slot and interest class in one byte.
    static Cmd Loan(int32_t repay, uint16_t sum, uint8_t weeks, uint16_t lender, uint16_t debtor, uint8_t slotClass) {
        return ToCommand(cmd::GrantLoan{repay, 0, 7, 8, 9, sum, weeks, 0, static_cast<uint8_t>(lender),
                                        static_cast<uint8_t>(debtor), kTown, slotClass});
    }

    uint16_t OnlyPending(uint16_t type) const {
        uint16_t found = kNoEvent;
        int n = 0;
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == type) {
                found = i;
                ++n;
            }
        EXPECT_LE(n, 1);
        return found;
    }

    // A ship auction of town 1 taking bids: price 1000, no bidder yet.
    uint16_t OpenAuction() {
        const uint16_t i = state.events.ScheduleIndex(state.world.tick + 5);
        CEvent& ev = *state.events.GetEvent(i);
        ev.type = EREIGNIS_VERSTEIGERUNG;
        ev.params.fill(0);
        ev.SetU16At(F::kArticle0, F::kEmpty);
        ev.SetU16At(F::kPrice, 1000);
        ev.SetU8At(F::kStage, 5);
        ev.SetU8At(F::kTown, kTown);
        ev.SetU8At(F::kBidder, F::kNoBidder);
        ev.SetU16At(F::kSilence, 9);
        return i;
    }

    test::TempDir dir{true};
    CGameState state;
};

// ---------------------------------------------------------------------------
// Loans

TEST_F(BankCommandsTest, ALoanPaysTheDebtorAndRaisesTheLendersStanding) {
    T(kTown).creditOffers[1].bytes = {1, 2, 3, 4, 0x10, 0x27};
    const float before = Standing(kLender);
    const uint32_t now = state.world.tick;
    ASSERT_TRUE(Run(Loan(56000, 50000, 3, kLender, kDebtor, 0x12), kHostSlot));

    EXPECT_EQ(M(kLender).cash, 150000);
    EXPECT_EQ(M(kDebtor).cash, 250000);
    EXPECT_FLOAT_EQ(Standing(kLender) - before, 1.25f * 2.0f);
    EXPECT_EQ(T(kTown).creditOffers[1].bytes, (std::array<uint8_t, 6>{1, 2, 3, 4, 0, 0})) << "the offer is taken";
    const uint16_t i = OnlyPending(EREIGNIS_KREDITE);
    ASSERT_NE(i, kNoEvent);
    const CEvent& ev = *state.events.GetEvent(i);
    EXPECT_EQ(ev.dueTick, now + 3 * 1792);
    EXPECT_EQ(ev.I32At(loan::kRepayment), 56000);
    EXPECT_EQ(ev.U32At(loan::kGranted), now & ~0xFFu);
    EXPECT_EQ(ev.U8At(loan::kLender), kLender);
    EXPECT_EQ(ev.U8At(loan::kDebtor), kDebtor);
    EXPECT_EQ(ev.U8At(loan::kNotice), 0);
    EXPECT_EQ(ev.U8At(loan::kWeeks), 3);
    EXPECT_EQ(ev.U8At(loan::kTown), kTown);
    EXPECT_EQ((std::array<uint8_t, 3>{ev.U8At(21), ev.U8At(22), ev.U8At(23)}), (std::array<uint8_t, 3>{7, 8, 9}));
}

TEST_F(BankCommandsTest, LoanTermsAndRefusals) {
    struct Case {
        const char* what;
        Cmd cmd;
        int32_t slot;
        bool accepted;
        float standing; // the lender's gain, in his reputation factors
    };
    const Case cases[] = {
        {"an interest class above 4 lends at class 4", Loan(12000, 10000, 2, kLender, kDebtor, 0xF9), kHostSlot, true,
         0.0f},
        {"class 0", Loan(12000, 10000, 2, kLender, kDebtor, 0xF0), kHostSlot, true, 0.5f},
        {"between merchants from a player's machine", Loan(12000, 10000, 2, kLender, kDebtor, 0xF0), kLenderSlot,
         false, 0.0f},
        {"for another lender", Loan(12000, 10000, 2, kLender, kDebtor, 0xF0), kDebtorSlot, false, 0.0f},
        {"a negative repayment", Loan(-1, 10000, 2, kLender, kDebtor, 0xF0), kLenderSlot, false, 0.0f},
        {"to himself", Loan(12000, 10000, 2, kLender, kLender, 0xF0), kLenderSlot, false, 0.0f},
        {"a debtor past the merchants", Loan(12000, 10000, 2, kLender, 6, 0xF0), kLenderSlot, false, 0.0f},
        {"the town's lender, for nobody's offer", Loan(1, 10000, 2, loan::kNobody, kDebtor, 0x00), kDebtorSlot, false,
         0.0f},
        {"the town's lender, to nobody", Loan(1, 10000, 2, loan::kNobody, loan::kNobody, 0xF0), kHostSlot, false, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const float before = Standing(kLender);
        EXPECT_EQ(Run(c.cmd, c.slot), c.accepted);
        EXPECT_FLOAT_EQ(Standing(kLender) - before, c.standing * 2.0f);
    }
    M(kLender).cash = 9999;
    EXPECT_FALSE(Run(Loan(12000, 10000, 2, kLender, kDebtor, 0xF0), kHostSlot)) << "a lender short of cash";
}

TEST_F(BankCommandsTest, ThePlayersLoansFromAndToTheTownKeepTheTownsTerms) {
    // The town's lender offers 8000 over 4 weeks in slot 0; a citizen asks
    // for 3000 over 5 weeks in slot 5. The debtor is good for a loan.
    T(kTown).creditOffers[0].bytes = {0, 0, 0, 4, 0x40, 0x1F};
    T(kTown).borrowerRequests[2].bytes = {1, 5, 6, 5, 0xB8, 0x0B};
    M(kDebtor).companyValue = 100000;
    std::array<LoanRecord, 3> offers{};
    bool changed = false;
    ASSERT_EQ(GetCreditOffersFor(state, T(kTown), kDebtor, offers, &changed), 1);
    const LoanRecord offer = offers[0];

    // Whatever total and sum the packet names, the town's own terms are
    // granted; an empty slot, a request slot or another's loan is refused.
    EXPECT_FALSE(Run(Loan(9000, 8000, 4, loan::kNobody, kDebtor, 0x12), kDebtorSlot)) << "an empty slot";
    EXPECT_FALSE(Run(Loan(9000, 8000, 4, loan::kNobody, kDebtor, 0x52), kDebtorSlot)) << "a citizen's slot";
    EXPECT_FALSE(Run(Loan(9000, 8000, 4, loan::kNobody, kDebtor, 0x02), kLenderSlot)) << "for another debtor";
    ASSERT_TRUE(Run(Loan(1, 60000, 1, loan::kNobody, kDebtor, 0x02), kDebtorSlot));
    EXPECT_EQ(M(kDebtor).cash, 200000 + offer.amount);
    const uint16_t taken = OnlyPending(EREIGNIS_KREDITE);
    ASSERT_NE(taken, kNoEvent);
    EXPECT_EQ(state.events.GetEvent(taken)->I32At(loan::kRepayment), static_cast<int32_t>(offer.total));
    EXPECT_EQ(state.events.GetEvent(taken)->U8At(loan::kWeeks), 4);
    EXPECT_EQ(T(kTown).creditOffers[0].bytes[4] | T(kTown).creditOffers[0].bytes[5], 0);
    EXPECT_FALSE(Run(Loan(9000, 8000, 4, loan::kNobody, kDebtor, 0x02), kDebtorSlot)) << "the offer is gone";

    // Lending to the citizen: his sum and term at the town's price for the
    // level chosen (0..4); a packet's own total or sum changes nothing.
    EXPECT_FALSE(Run(Loan(3000, 3000, 5, kLender, loan::kNobody, 0x55), kLenderSlot)) << "level 5";
    EXPECT_FALSE(Run(Loan(3000, 3000, 5, kLender, loan::kNobody, 0x42), kLenderSlot)) << "nobody asks in slot 4";
    EXPECT_FALSE(Run(Loan(3000, 3000, 5, kLender, loan::kNobody, 0x52), kDebtorSlot)) << "for another lender";
    LoanRecord asked;
    CRand unused;
    ASSERT_TRUE(PriceRequestAt(T(kTown), 5, 0, kLender, asked, unused));
    EXPECT_TRUE(Run(Loan(60000, 1, 5, kLender, loan::kNobody, 0x50), kLenderSlot));
    EXPECT_EQ(M(kLender).cash, 197000);
    const std::vector<CEvent> claims = state.events.ListClaimsOf(kLender);
    ASSERT_EQ(claims.size(), 1u);
    EXPECT_EQ(claims[0].I32At(loan::kRepayment), static_cast<int32_t>(asked.total));
    EXPECT_EQ(claims[0].U8At(loan::kDebtor), loan::kNobody);
    EXPECT_EQ(T(kTown).borrowerRequests[2].bytes[4] | T(kTown).borrowerRequests[2].bytes[5], 0)
        << "the citizen's request is taken";
    EXPECT_FALSE(Run(Loan(3000, 3000, 5, kLender, loan::kNobody, 0x52), kLenderSlot)) << "granted once";
}

TEST_F(BankCommandsTest, TheTownsLenderRefusesAFourthDebtAsHisWindowDoes) {
    // Three debts to the other merchant; the town's lender offers in slot 0.
    M(kDebtor).companyValue = 1000000;
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(Run(Loan(1200, 1000, 2, kLender, kDebtor, 0xF0), kHostSlot));
    ASSERT_EQ(state.events.ListDebtsOf(kDebtor).size(), 3u);
    T(kTown).creditOffers[0].bytes = {0, 0, 0, 4, 0x40, 0x1F};
    const Cmd fromTheTown = Loan(1, 8000, 4, loan::kNobody, kDebtor, 0x02);
    const int32_t cash = M(kDebtor).cash;
    EXPECT_FALSE(Run(fromTheTown, kDebtorSlot)) << "a fourth debt";
    EXPECT_EQ(M(kDebtor).cash, cash);

    // One repaid, the lender lends again.
    const std::vector<uint16_t> pending = state.events.PendingIndices();
    uint16_t first = kNoEvent;
    for (uint16_t i : pending)
        if (state.events.GetEvent(i)->type == EREIGNIS_KREDITE) first = i;
    ASSERT_NE(first, kNoEvent);
    ASSERT_TRUE(Run(ToCommand(cmd::SettleLoan{kDebtor, first}), kDebtorSlot));
    EXPECT_TRUE(Run(fromTheTown, kDebtorSlot)) << "the third debt";
    EXPECT_EQ(state.events.ListDebtsOf(kDebtor).size(), 3u);
}

// The books: what each side receives is his other income, what he pays
// out his other payments, as the statistics' balance reads them.
TEST_F(BankCommandsTest, ASettledLoanStaysSettled) {
    const auto books = [&](uint16_t m) {
        return std::pair{M(m).accounts[kAccOtherIncome], M(m).accounts[kAccOtherPayments]};
    };
    ASSERT_TRUE(Run(Loan(12000, 10000, 2, kLender, kDebtor, 0xF1), kHostSlot));
    EXPECT_EQ(books(kDebtor), std::pair(10000, 0)) << "the loan received";
    EXPECT_EQ(books(kLender), std::pair(0, 10000)) << "the loan lent out";
    const uint16_t i = OnlyPending(EREIGNIS_KREDITE);
    EXPECT_FALSE(Run(ToCommand(cmd::SettleLoan{kDebtor, i}), kLenderSlot)) << "only the debtor settles";
    EXPECT_FALSE(Run(ToCommand(cmd::SettleLoan{kLender, i}), kLenderSlot)) << "the lender is no debtor";
    // Short of the sum he is refused, as the lender's window refuses him:
    // a debt paid with money he lacks would escape its collection.
    M(kDebtor).cash = 11999;
    EXPECT_FALSE(Run(ToCommand(cmd::SettleLoan{kDebtor, i}), kDebtorSlot)) << "short of the sum";
    M(kDebtor).cash = 210000;
    ASSERT_TRUE(Run(ToCommand(cmd::SettleLoan{kDebtor, i}), kDebtorSlot));
    EXPECT_EQ(M(kDebtor).cash, 200000 + 10000 - 12000);
    EXPECT_EQ(M(kLender).cash, 200000 - 10000 + 12000);
    EXPECT_EQ(books(kDebtor), std::pair(10000, 12000)) << "the repayment";
    EXPECT_EQ(books(kLender), std::pair(12000, 10000));
    EXPECT_FALSE(Run(ToCommand(cmd::SettleLoan{kDebtor, i}), kDebtorSlot)) << "settled twice";

    // On its day the loan finds nobody to charge.
    const uint32_t due = state.events.GetEvent(i)->dueTick;
    while (state.world.tick <= due) AdvanceTick(state);
    EXPECT_EQ(OnlyPending(EREIGNIS_KREDITE), kNoEvent);
    EXPECT_EQ(M(kDebtor).cash, 198000);
    EXPECT_EQ(M(kLender).cash, 202000);
}

TEST_F(BankCommandsTest, ALoanBetweenMerchantsIsRepaidOnItsDay) {
    ASSERT_TRUE(Run(Loan(11000, 10000, 1, kLender, kDebtor, 0xF2), kHostSlot));
    const uint32_t due = state.world.tick + kTicksPerWeek;
    while (state.world.tick + 1 < due) AdvanceTick(state);
    EXPECT_EQ(M(kLender).cash, 190000) << "not before its day";
    AdvanceTick(state);
    ASSERT_EQ(state.world.tick, due);
    EXPECT_EQ(M(kLender).cash, 201000);
    EXPECT_EQ(M(kDebtor).cash, 199000);
    EXPECT_EQ(OnlyPending(EREIGNIS_KREDITE), kNoEvent);
    EXPECT_EQ(M(kDebtor).accounts[kAccOtherPayments], 11000) << "the repayment collected";
    EXPECT_EQ(M(kLender).accounts[kAccOtherIncome], 11000);
}

// ---------------------------------------------------------------------------
// Auctions

TEST_F(BankCommandsTest, BidsMustTopThePriceFitItAndBeCovered) {
    const uint16_t a = OpenAuction();
    CEvent& ev = *state.events.GetEvent(a);
    struct Case {
        const char* what;
        uint16_t bidder;
        int32_t bid;
        int32_t slot;
        bool accepted;
    };
    const Case cases[] = {
        {"equal to the price", kLender, 1000, kLenderSlot, false},
        {"negative", kLender, -5000, kLenderSlot, false},
        {"for another bidder", kDebtor, 1500, kLenderSlot, false},
        {"a bid", kLender, 1500, kLenderSlot, true},
        {"over his own bid", kLender, 1600, kLenderSlot, false},
        {"above what sixteen bits keep", kDebtor, 65501, kDebtorSlot, false},
        {"at the cap", kDebtor, 65500, kDebtorSlot, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Run(ToCommand(cmd::BidAtAuction{c.bidder, a, c.bid}), c.slot), c.accepted);
    }
    EXPECT_EQ(ev.U16At(F::kPrice), 65500);
    EXPECT_EQ(ev.U8At(F::kBidder), kDebtor);
    EXPECT_EQ(ev.U8At(F::kStage), 4);
    EXPECT_EQ(ev.U16At(F::kSilence), 0);

    M(kLender).cash = 1000;
    ev.SetU16At(F::kPrice, 500);
    EXPECT_FALSE(Run(ToCommand(cmd::BidAtAuction{kLender, a, 1001}), kLenderSlot)) << "not covered";
    ev.SetU8At(F::kStage, 7);
    EXPECT_FALSE(Run(ToCommand(cmd::BidAtAuction{kLender, a, 600}), kLenderSlot)) << "knocked down already";
}

TEST_F(BankCommandsTest, HumansTakePartByTheirBits) {
    // Humans at 0, 2, 3 and 5: merchant 5 is the fourth, bit 8; with humans
    // at 0, 3 and 5 only, merchant 5 holds bit 4.
    M(2).computerFlags = 1;
    state.slotMerchant[3] = 5;
    const uint16_t a = OpenAuction();
    ASSERT_TRUE(Run(ToCommand(cmd::JoinAuction{5, a, 1}), 3));
    EXPECT_EQ(state.events.GetEvent(a)->U8At(F::kInterested), 4);
    EXPECT_FALSE(Run(ToCommand(cmd::JoinAuction{1, a, 1}))) << "a computer merchant";
    EXPECT_FALSE(Run(ToCommand(cmd::JoinAuction{5, a, 1}), kLenderSlot)) << "for another";
    ASSERT_TRUE(Run(ToCommand(cmd::JoinAuction{0, a, 1}), kLenderSlot));
    ASSERT_TRUE(Run(ToCommand(cmd::JoinAuction{5, a, 0}), 3));
    EXPECT_EQ(state.events.GetEvent(a)->U8At(F::kInterested), 1);
}

TEST_F(BankCommandsTest, AStandingBidIsPlacedOnceAndThenChanged) {
    const uint16_t a = OpenAuction();
    const Cmd bid = ToCommand(cmd::PlaceHotseatBid{3000, a, 7, kDebtor});
    ASSERT_TRUE(Run(bid, kDebtorSlot));
    const uint16_t i = OnlyPending(EREIGNIS_HOTSEATGEBOT);
    ASSERT_NE(i, kNoEvent);
    const CEvent& ev = *state.events.GetEvent(i);
    EXPECT_EQ(ev.dueTick, state.world.tick + 1);
    EXPECT_EQ(ev.U32At(8), 3000u);
    EXPECT_EQ(ev.U16At(12), a);
    EXPECT_EQ(ev.U16At(14), 7);
    EXPECT_EQ(ev.U8At(16), kDebtor);
    EXPECT_EQ(ev.U8At(17), kTown);
    ASSERT_TRUE(Run(ToCommand(cmd::PlaceHotseatBid{4000, a, 7, kDebtor}), kDebtorSlot));
    EXPECT_EQ(OnlyPending(EREIGNIS_HOTSEATGEBOT), i);
    EXPECT_EQ(ev.U32At(8), 4000u);
    EXPECT_FALSE(Run(ToCommand(cmd::PlaceHotseatBid{-4000, a, 7, kDebtor}), kDebtorSlot));
    EXPECT_FALSE(Run(ToCommand(cmd::PlaceHotseatBid{4000, i, 7, kDebtor}), kDebtorSlot)) << "no auction";
}

TEST_F(BankCommandsTest, AnAuctionIsPlannedFortyDaysAheadAtTheLeast) {
    const int32_t now = static_cast<int32_t>(state.world.tick);
    EXPECT_FALSE(Run(ToCommand(cmd::ScheduleAuction{now + 10239, kTown})));
    EXPECT_FALSE(Run(ToCommand(cmd::ScheduleAuction{now + 10240, kTown}), kLenderSlot)) << "the host's alone";
    EXPECT_FALSE(Run(ToCommand(cmd::ScheduleAuction{now + 10240, 2})));
    ASSERT_TRUE(Run(ToCommand(cmd::ScheduleAuction{now + 10240, kTown})));
    const uint16_t i = OnlyPending(EREIGNIS_VERSTEIGERUNG);
    ASSERT_NE(i, kNoEvent);
    EXPECT_EQ(state.events.GetEvent(i)->dueTick, static_cast<uint32_t>(now + 10240));
    EXPECT_EQ(state.events.GetEvent(i)->U8At(F::kStage), 0);
    EXPECT_EQ(state.events.GetEvent(i)->U8At(F::kTown), kTown);
}

TEST_F(BankCommandsTest, OnlyAGuildMembersShipInPortGoesToTheAuction) {
    const uint16_t ship = test::AddFleetShip(state, kLender, kTown, "Santa Ana", kShipIdle);
    ASSERT_NE(ship, kNoIndex);
    CShip& s = *state.ships.GetShip(ship);
    EXPECT_FALSE(Run(ToCommand(cmd::AuctionShip{ship}), kLenderSlot)) << "not of the guild";
    M(kLender).guildMask |= 1u << kTown;
    EXPECT_FALSE(Run(ToCommand(cmd::AuctionShip{ship}), kDebtorSlot)) << "another's ship";
    s.state = kShipToYard;
    EXPECT_FALSE(Run(ToCommand(cmd::AuctionShip{ship}), kLenderSlot)) << "in the yard";
    s.state = kShipEntering;
    s.convoy = 0;
    EXPECT_FALSE(Run(ToCommand(cmd::AuctionShip{ship}), kLenderSlot)) << "in a convoy";
    s.convoy = kNoIndex;
    ASSERT_TRUE(Run(ToCommand(cmd::AuctionShip{ship}), kLenderSlot));
    EXPECT_EQ(s.state, kShipLaidUp);
    EXPECT_NE(OnlyPending(EREIGNIS_VERSTEIGERUNG), kNoEvent);
}

// ---------------------------------------------------------------------------
// Land convoys

TEST_F(BankCommandsTest, ALandConvoySetsOutAtOnceAndTellsOncePerSeries) {
    CKontor& office = *state.world.FindKontor(kLender, 0, true);
    state.world.FindKontor(kLender, kTown, true);
    office.stock[3] = 100 * 200;
    // Two carts with a medium escort; the second wagon rides on them.
    const auto send = [&](uint16_t amount, uint16_t lost, uint16_t cost) {
        return ToCommand(cmd::SendLandConvoy{0, kTown, kLender, 1, amount, cost, lost, 3, 1});
    };
    EXPECT_FALSE(Run(send(0, 0, 400), kLenderSlot)) << "nothing to carry";
    EXPECT_FALSE(Run(send(10, 0, 400), kDebtorSlot)) << "another's wagon";
    // What the sender says robbers take is not read.
    ASSERT_TRUE(Run(send(10, 11, 400), kLenderSlot));
    const uint16_t i = OnlyPending(EREIGNIS_GEBURTSTAG);
    ASSERT_NE(i, kNoEvent);
    const CEvent& ev = *state.events.GetEvent(i);
    EXPECT_EQ(ev.U8At(wagon::kStage), wagon::kAtGate) << "loaded in the same pass";
    EXPECT_EQ(ev.U8At(wagon::kNotice), wagon::kTold);
    EXPECT_EQ(ev.U16At(wagon::kAmount), 10);
    EXPECT_EQ(ev.U16At(wagon::kCost), 400);
    EXPECT_EQ(ev.U8At(wagon::kGood), 3);
    EXPECT_EQ(ev.U8At(wagon::kEscort), 1);
    EXPECT_EQ(office.stock[3], 90 * 200);
    EXPECT_EQ(M(kLender).cash, 200000 - 400);

    // The next of the series, nothing taken, is not told of again.
    ASSERT_TRUE(Run(send(10, 0, 0), kLenderSlot));
    int told = 0, wagons = 0;
    for (uint16_t w : state.events.PendingIndices())
        if (const CEvent* e = state.events.GetEvent(w); e->type == EREIGNIS_GEBURTSTAG) {
            ++wagons;
            told += e->U8At(wagon::kNotice) & wagon::kTold;
        }
    EXPECT_EQ(wagons, 2);
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(Run(send(1, 0, 0), kLenderSlot)) << "the two carts are full";
}

// The first wagon of a convoy pays whole carts, one to ten and enough for
// its own goods, at its escort's rate, within the cash; the others ride on
// the carts paid this tick on the same road.
TEST_F(BankCommandsTest, ALandConvoyPaysWholeCartsAtItsEscortsRate) {
    state.world.FindKontor(kLender, 0, true)->stock[3] = 200 * 200;
    state.world.FindKontor(kLender, 0, true)->stock[0] = 20 * 2000;
    state.world.FindKontor(kLender, kTown, true);
    const auto send = [](uint8_t good, uint16_t amount, uint16_t cost, uint8_t escort, uint8_t to = kTown) {
        return ToCommand(cmd::SendLandConvoy{0, to, kLender, 1, amount, cost, 0, good, escort});
    };
    struct Case {
        const char* what;
        Cmd cmd;
        bool accepted;
    };
    M(kLender).cash = 5000;
    const Case cases[] = {
        {"a barrel, one low cart", send(3, 1, 50, 0), true},
        {"eleven barrels, two low carts", send(3, 11, 100, 0), true},
        {"eleven barrels, one cart", send(3, 11, 50, 0), false},
        {"a load fills a cart", send(0, 1, 200, 1), true},
        {"ten loads, ten medium carts", send(0, 10, 2000, 1), true},
        {"ten high carts, too dear", send(3, 10, 8000, 2), false},
        {"eleven carts", send(3, 100, 550, 0), false},
        {"a hundred and one barrels", send(3, 101, 500, 0), false},
        {"part of a cart", send(3, 5, 75, 0), false},
        {"more carts than needed", send(3, 5, 200, 0), true},
        {"no such escort", send(3, 5, 50, 3), false},
        {"no such good", send(24, 5, 50, 0), false},
        {"carried free", send(3, 5, 0, 0, 2), false},
    };
    for (const Case& c : cases) {
        MakeBankWorld(state, dir);
        M(kLender).cash = 5000;
        state.world.FindKontor(kLender, 0, true)->stock[3] = 200 * 200;
        state.world.FindKontor(kLender, 0, true)->stock[0] = 20 * 2000;
        EXPECT_EQ(Run(c.cmd, kLenderSlot), c.accepted) << c.what;
    }
}

// Robbers on the road: the game draws them for each convoy when it reaches
// the gate, from the goods it loaded and the escort its carts were paid
// for. A convoy of ten barrels of pelts (676 a barrel) asks for the high
// escort; each convoy leaves on a tick of its own.
constexpr uint8_t kGrain = 0, kPelts = 9;

cmd::SendLandConvoy Pelts(uint8_t escort, uint16_t unread = 0) {
    return {0, kTown, kLender, 1, 10, static_cast<uint16_t>(landconvoy::kCartRates[escort]), unread, kPelts, escort};
}

// Sends one convoy from the lender's office in town 0 ten ticks on (the
// convoy before it no longer fresh at the gate, so that each tells its
// owner) and runs that tick and the next, its first at the gate; its wagons.
std::vector<uint16_t> SendConvoyAndWait(CGameState& state, const std::vector<cmd::SendLandConvoy>& wagons) {
    CKontor& office = *state.world.FindKontor(kLender, 0, true);
    state.world.FindKontor(kLender, kTown, true);
    office.stock[kPelts] = 100 * 200;
    office.stock[kGrain] = 10 * 2000;
    state.world.GetMerchant(kLender)->cash = 200000;
    for (int t = 0; t < 10; ++t) {
        ++state.world.tick;
        DispatchEvents(state, state.world.tick);
    }
    std::vector<uint16_t> sent;
    for (const cmd::SendLandConvoy& w : wagons) {
        EXPECT_TRUE(test::RunCommandFrom(state, ToCommand(w), kLenderSlot));
        uint16_t newest = kNoEvent;
        for (uint16_t i : state.events.PendingIndices()) {
            const CEvent& e = *state.events.GetEvent(i);
            if (e.type == EREIGNIS_GEBURTSTAG && e.U8At(wagon::kStage) == wagon::kAtGate &&
                e.dueTick == state.world.tick + 1 && std::find(sent.begin(), sent.end(), i) == sent.end())
                newest = i;
        }
        sent.push_back(newest);
    }
    ++state.world.tick;
    DispatchEvents(state, state.world.tick);
    return sent;
}

class LandConvoyRobbers : public BankCommandsTest {
protected:
    // The robbers' share of a wagon, twice the percentage.
    uint8_t Share(uint16_t w) const { return state.events.GetEvent(w)->U8At(wagon::kNotice) & 0xFE; }
    bool Told(uint16_t w) const { return (state.events.GetEvent(w)->U8At(wagon::kNotice) & wagon::kTold) != 0; }
    std::vector<uint16_t> SendAndWait(const std::vector<cmd::SendLandConvoy>& wagons) {
        return SendConvoyAndWait(state, wagons);
    }
};

TEST_F(LandConvoyRobbers, StrikeOneConvoyInFourPerMissingEscortLevelWhateverTheSenderSays) {
    // The share robbers take when they strike: 4 x (800 - 50) / 2 = 1500 to
    // lose at the low escort, three barrels of ten; 4 x (800 - 200) = 2400
    // at the medium one, four barrels.
    struct Case {
        uint8_t escort;
        double odds;
        uint8_t share;
    };
    constexpr int kConvoys = 400;
    for (const Case c : {Case{0, 0.5, 60}, Case{1, 0.25, 80}, Case{2, 0.0, 0}}) {
        int robbed = 0;
        for (int n = 0; n < kConvoys; ++n) {
            // The sender claims nothing lost, or everything: neither counts.
            const uint16_t w = SendAndWait({Pelts(c.escort, n % 2 ? 10 : 0)}).front();
            ASSERT_NE(w, kNoEvent);
            if (Share(w) == 0) continue;
            ++robbed;
            EXPECT_EQ(Share(w), c.share) << "escort " << int(c.escort);
        }
        EXPECT_NEAR(robbed / double(kConvoys), c.odds, 0.07) << "escort " << int(c.escort);
    }
}

TEST_F(LandConvoyRobbers, TheSendersShareMovesNothingAndTwoRunsGiveOneHash) {
    test::TempDir otherDir{true};
    CGameState other;
    MakeBankWorld(other, otherDir);
    std::vector<uint64_t> hashes[2];
    for (int n = 0; n < 40; ++n) {
        SendAndWait({Pelts(0, 0)});
        SendConvoyAndWait(other, {Pelts(0, static_cast<uint16_t>(n % 11))});
        hashes[0].push_back(test::SharedGameHash(state));
        hashes[1].push_back(test::SharedGameHash(other));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    // The convoys reach the other town with what the robbers left.
    for (int day = 0; day < 4; ++day)
        for (uint32_t t = 0; t < kTicksPerDay; ++t)
            for (CGameState* s : {&state, &other}) {
                ++s->world.tick;
                DispatchEvents(*s, s->world.tick);
            }
    const int32_t arrived = state.world.FindKontor(kLender, kTown, false)->stock[kPelts];
    EXPECT_EQ(other.world.FindKontor(kLender, kTown, false)->stock[kPelts], arrived);
    EXPECT_LT(arrived, 40 * 10 * 200) << "some convoys were robbed";
    EXPECT_GE(arrived, 40 * 7 * 200) << "none lost more than its share";
    EXPECT_EQ(test::SharedGameHash(state), test::SharedGameHash(other));
}

// Grain first, then pelts, at the low escort where the medium one is asked
// for: 4 x (800 - 200) = 2400 to lose, four barrels of pelts; the grain
// goes free. The owner hears of the convoy through the robbed wagon.
TEST_F(LandConvoyRobbers, ARobbedConvoyTellsItsOwnerThroughTheWagonThatLostGoods) {
    bool seenRobbed = false, seenSpared = false;
    for (int n = 0; n < 64 && !(seenRobbed && seenSpared); ++n) {
        const std::vector<uint16_t> w = SendAndWait({cmd::SendLandConvoy{0, kTown, kLender, 1, 3, 200, 0, kGrain, 0},
                                                     cmd::SendLandConvoy{0, kTown, kLender, 0, 10, 0, 0, kPelts, 0}});
        ASSERT_EQ(w.size(), 2u);
        EXPECT_EQ(Share(w[0]), 0) << "the grain";
        if (Share(w[1]) != 0) {
            seenRobbed = true;
            EXPECT_EQ(Share(w[1]), 80) << "four barrels of pelts";
            EXPECT_FALSE(Told(w[0]));
            EXPECT_TRUE(Told(w[1]));
        } else {
            seenSpared = true;
            EXPECT_TRUE(Told(w[0]));
            EXPECT_FALSE(Told(w[1]));
        }
    }
    EXPECT_TRUE(seenRobbed && seenSpared);
}

// ---------------------------------------------------------------------------
// Two machines, and a save

TEST_F(BankCommandsTest, HostAndClientFedTheSameCommandsStayAlike) {
    test::TempDir otherDir{false};
    CGameState client;
    MakeBankWorld(client, otherDir);
    for (CGameState* s : {&state, &client}) {
        s->world.FindKontor(kLender, 0, true)->stock[3] = 100 * 200;
        s->world.GetMerchant(kLender)->guildMask |= 1u << kTown;
        // A citizen asks for 20000 over 5 weeks: so large a loan is likely
        // never repaid, and when is drawn as it is granted.
        s->world.GetTown(kTown)->borrowerRequests[0].bytes = {0, 5, 6, 5, 0x20, 0x4E};
    }
    // The host has drawn from the session's generator for its own
    // decisions; the client has not.
    for (int i = 0; i < 7; ++i) state.rand.Next();
    const uint16_t ship = test::AddFleetShip(state, kLender, kTown, "Santa Ana", kShipIdle);
    ASSERT_EQ(test::AddFleetShip(client, kLender, kTown, "Santa Ana", kShipIdle), ship);
    const int32_t now = static_cast<int32_t>(state.world.tick);
    std::vector<Cmd> sent = {
        Loan(11000, 10000, 1, kLender, kDebtor, 0x12),
        Loan(0, 0, 0, kLender, loan::kNobody, 0x30),
        ToCommand(cmd::ScheduleAuction{now + 20000, kTown}),
        ToCommand(cmd::AuctionShip{ship}),
        ToCommand(cmd::SendLandConvoy{0, kTown, kLender, 1, 10, 100, 0, 3, 0}),
        ToCommand(cmd::SendLandConvoy{0, kTown, kLender, 0, 1, 0, 0, 3, 0}),
        ToCommand(cmd::BidAtAuction{kLender, 0xFFFF, 2000}),
    };
    std::vector<int32_t> ids;
    for (int day = 0; day < 9; ++day) {
        for (Cmd c : sent) {
            c.sender = day % 2 ? kLenderSlot : kHostSlot;
            ExecuteCommand(state, c);
            ExecuteCommand(client, c);
        }
        sent = {ToCommand(cmd::SendLandConvoy{0, kTown, kLender, 1, 2, 50, 0, 3, 0}),
                ToCommand(cmd::SendLandConvoy{0, kTown, kLender, 0, 1, 0, 0, 3, 0})};
        test::RunLockstepDay(state, client, ids);
        ASSERT_EQ(test::SharedGameHash(state), test::SharedGameHash(client)) << "day " << day;
    }
    const std::vector<CEvent> claims = state.events.ListClaimsOf(kLender);
    EXPECT_TRUE(std::any_of(claims.begin(), claims.end(),
                            [](const CEvent& e) { return e.U8At(loan::kDebtor) == loan::kNobody; }))
        << "the citizen's loan was granted";
}

TEST(BankCommandsGame, LoansWagonsAndAuctionsSavedAndLoadedGoOnAlike) {
    test::MakeSmallGame(TestSession());
    CGameState& state = TestState();
    CWorld& world = state.world;
    const uint8_t home = world.GetMerchant(0)->homeTown;
    world.GetMerchant(0)->cash = 500000;
    world.FindKontor(0, home, true)->stock[3] = 100 * 200;
    const int32_t now = static_cast<int32_t>(world.tick);
    for (Cmd c : {ToCommand(cmd::GrantLoan{11000, 0, 0, 0, 0, 10000, 1, 0, 0, 1, home, 0xF2}),
                  ToCommand(cmd::ScheduleAuction{now + 20000, home}),
                  ToCommand(cmd::SendLandConvoy{home, static_cast<uint8_t>((home + 1) % world.GetTownCount()), 0, 1,
                                                10, 50, 0, 3})}) {
        c.sender = kHostSlot;
        ASSERT_TRUE(GameCommandTable().Accepts(state, c)) << GameCommandName(c.id);
        ExecuteCommand(state, c);
    }
    std::unique_ptr<CGameState> loaded = test::ReloadedGame(state);
    ASSERT_NE(loaded, nullptr);
    for (CGameState* s : {&state, loaded.get()}) {
        s->outbox.clear();
        for (uint32_t t = 0; t < 8 * kTicksPerDay; ++t) {
            AdvanceTick(*s);
            s->outbox.clear();
        }
    }
    EXPECT_TRUE(test::SavedGameImage(*loaded) == test::SavedGameImage(state));
    test::EndSmallGame(TestSession());
}

} // namespace
