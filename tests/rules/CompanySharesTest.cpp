// Company shares: trades between the market and the merchants, the bank's
// two share lists, the quarterly dividend (with the loan of a company short
// of cash) and the number of shares a block offers between dividends.

#include "rules/CompanyShares.h"
#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>

using namespace velmora;

namespace {

constexpr uint32_t kDay = kTicksPerDay;

// Two towns and three merchants, with merchant 1 at the screen. A company goes by its owner's
// merchant number, and a block of its shares is an event of type EREIGNIS_ANTEILE whose parameters
// hold company, holder, count and the number on offer. Trades and lists work on these events
// directly; dividends and new offers come about only when RunTo lets a block fall due.
class Shares : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear + 100 * kDay);
        state.world.AppendTown(0, 0, state.names);
        state.world.AppendTown(1, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // 0 human
        state.world.AddMerchant(1, 0, 3, 4); // 1 human
        state.world.AddMerchant(0, 1, 3, 4); // 2 computer
        // Emptied purses and accounts let the tests compare whole balances instead of differences.
        for (uint16_t m = 0; m < 3; ++m) {
            CMerchant& mm = *state.world.GetMerchant(m);
            mm.cash = 0;
            mm.accounts.fill(0);
            mm.penaltyWeeks = 0;
        }
        state.seat.localMerchant = 1;
        // Stays at the starting tick while RunTo and some tests move the world's own tick.
        now = state.world.tick;
    }

    CMerchant& M(uint16_t i) { return *state.world.GetMerchant(i); }

    // Returns the event's index, by which a test can look the block up again after a trade or a
    // run. The default last trade of tick 0 lies centuries back, so it does not count as a recent
    // one.
    uint16_t AddBlock(uint32_t due, uint8_t company, uint8_t holder, uint8_t count, uint8_t available,
                      uint32_t lastTrade = 0, int32_t refValue = 0) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& e = *state.events.GetEvent(i);
        e.type = EREIGNIS_ANTEILE;
        // Clears the parameters first, so that bytes not set below are zero.
        e.params.fill(0);
        e.SetU32At(kShareLastTrade, lastTrade);
        e.SetI32At(kShareRefValue, refValue);
        e.SetU8At(kShareCompany, company);
        e.SetU8At(kShareHolder, holder);
        e.SetU8At(kShareCount, count);
        e.SetU8At(kShareAvailable, available);
        return i;
    }

    // The share records of the company held by `holder`, in run order.
    std::vector<CEvent> Blocks(uint8_t company, uint8_t holder) const {
        std::vector<CEvent> out;
        for (uint16_t i : state.events.PendingIndices()) {
            const CEvent& e = *state.events.GetEvent(i);
            if (e.type == EREIGNIS_ANTEILE && e.U8At(kShareCompany) == company && e.U8At(kShareHolder) == holder)
                out.push_back(e);
        }
        return out;
    }

    std::vector<CLetter> LettersOf(uint16_t m) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(m)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }

    // Sets the clock straight to the tick without passing through the days between, then runs what
    // is due.
    void RunTo(uint32_t tick) {
        state.world.tick = tick;
        DispatchEvents(state, tick);
    }

    // Takes any day of the year. The dividend tests use 90, 181 and 273, while the test of offers
    // uses day 100 as an ordinary one.
    uint32_t Quarter(uint32_t dayOfYear) const { return (state.world.year * 365u + dayOfYear) * kDay; }

    CGameState state;
    uint32_t now = 0;
};

TEST_F(Shares, TheOwnerIssuesAtMost45SharesInAll) {
    M(0).companyValue = 50000;
    AddBlock(now + 50, 0, 1, 45, 0);
    // The fields are company, count, seller, buyer and price. Merchant 1 already holds 45, so
    // nothing may be issued.
    TradeShares(state, {0, 10, 0, kShareMarket, 999999});
    EXPECT_TRUE(Blocks(0, kShareMarket).empty());
    EXPECT_EQ(M(0).cash, 0);

    // With 40 out an issue of 10 becomes 5, at the game's price (the
    // command's price is ignored), and a new market block waits at now + 1.
    state.events.GetEvent(state.events.PendingIndices()[0])->SetU8At(kShareCount, 40);
    TradeShares(state, {0, 10, 0, kShareMarket, 999999});
    const auto market = Blocks(0, kShareMarket);
    ASSERT_EQ(market.size(), 1u);
    EXPECT_EQ(market[0].dueTick, now + 1);
    EXPECT_EQ(market[0].U32At(kShareLastTrade), now);
    EXPECT_EQ(market[0].U32At(kShareRefValue), 50000u);
    EXPECT_EQ(market[0].U8At(kShareCount), 5);
    EXPECT_EQ(market[0].U8At(kShareAvailable), 0);
    // Five shares at 50000 / 100 = 500 each. A holder who is not the owner gets one more per
    // share, as the next test shows.
    EXPECT_EQ(M(0).cash, 500 * 5);
    EXPECT_EQ(M(0).accounts[14], 500 * 5);
}

TEST_F(Shares, AHolderSellsAtMostWhatHeHolds) {
    M(0).companyValue = 20000;
    AddBlock(now + 50, 0, 1, 20, 5, 0, 7000);
    AddBlock(now + 60, 0, kShareMarket, 4, 0, 0, 9000);
    // He asks to sell 30 and sells the 20 he holds; the 5 on offer do not limit him. At 201 each
    // that brings 4,020. His emptied block stays among the events, and the market's grows from 4
    // to 24.
    TradeShares(state, {0, 30, 1, kShareMarket, 1});
    EXPECT_EQ(Blocks(0, 1)[0].U8At(kShareCount), 0);
    EXPECT_EQ(Blocks(0, 1)[0].U8At(kShareAvailable), 0);
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U8At(kShareCount), 24);
    EXPECT_EQ(M(1).cash, (20000 / 100 + 1) * 20);
    EXPECT_EQ(M(1).accounts[14], M(1).cash);

    // A merchant who holds nothing sells nothing.
    TradeShares(state, {0, 5, 2, kShareMarket, 100000});
    EXPECT_EQ(M(2).cash, 0);
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U8At(kShareCount), 24);
}

TEST_F(Shares, PurchasesFromTheMarket) {
    M(0).companyValue = 100000; // (100000 / 500 + 1) * 6 = 1,206 a share
    AddBlock(now + 50, 0, kShareMarket, 20, 10, 0, 80000);

    // Short of cash: nothing changes.
    M(1).cash = 1206 * 4 - 1;
    TradeShares(state, {0, 4, kShareMarket, 1, 1});
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U8At(kShareCount), 20);
    EXPECT_EQ(M(1).cash, 1206 * 4 - 1);

    // A purchase makes a holding at now + 1, whatever the command's price.
    M(1).cash = 100000;
    TradeShares(state, {0, 4, kShareMarket, 1, 1});
    EXPECT_EQ(M(1).cash, 100000 - 1206 * 4);
    EXPECT_EQ(M(1).accounts[15], 1206 * 4);
    const auto held = Blocks(0, 1);
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].dueTick, now + 1);
    EXPECT_EQ(held[0].U32At(kShareLastTrade), 0u);
    // The new holding takes over the market block's reference value of 80000, not the company's
    // present 100000, so its growth is measured from the same base.
    EXPECT_EQ(held[0].U32At(kShareRefValue), 80000u);
    EXPECT_EQ(held[0].U8At(kShareCount), 4);
    EXPECT_EQ(held[0].U8At(kShareAvailable), 0);
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U8At(kShareCount), 16);
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U8At(kShareAvailable), 6);
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U32At(kShareLastTrade), now);

    // The owner buys back: the market block shrinks, no holding is made.
    M(0).cash = 100000;
    // The owner pays the market price like anyone else. The purchase also takes 2 from the offer,
    // leaving 4 of the first 10 for the next buyer.
    TradeShares(state, {0, 2, kShareMarket, 0, 1});
    EXPECT_EQ(Blocks(0, kShareMarket)[0].U8At(kShareCount), 14);
    EXPECT_TRUE(Blocks(0, 0).empty());
    EXPECT_EQ(M(0).cash, 100000 - 1206 * 2);

    // More than is offered buys only what is offered.
    TradeShares(state, {0, 40, kShareMarket, 2, 0});
    EXPECT_TRUE(Blocks(0, 2).empty()); // no cash
    M(2).cash = 1000000;
    TradeShares(state, {0, 40, kShareMarket, 2, 0});
    EXPECT_EQ(Blocks(0, 2)[0].U8At(kShareCount), 4);
}

TEST_F(Shares, TheListsForTheLocalPlayer) {
    M(0).companyValue = 100000;
    M(2).companyValue = 400;
    M(1).companyValue = 30000;
    AddBlock(now + 10, 2, kShareMarket, 10, 5);
    AddBlock(now + 20, 0, kShareMarket, 10, 3);
    AddBlock(now + 30, 1, kShareMarket, 10, 2);
    const uint16_t stray = AddBlock(now + 40, 1, kShareMarket, 5, 5);
    AddBlock(now + 50, 0, 1, 7, 5);
    AddBlock(now + 60, 0, 2, 8, 5);

    // This call must come before the list of holdings, since it empties the stray block. The
    // entries follow the due ticks of the blocks, and their counts are the shares on offer, not
    // the whole block.
    const auto sale = ListSharesForSale(state);
    ASSERT_EQ(sale.size(), 3u);
    EXPECT_EQ(sale[0].company, 2);
    // 400 / 500 is 0 in whole numbers, so the added 1 keeps the price at 6 a share.
    EXPECT_EQ(sale[0].price, 5u * 6);
    EXPECT_EQ(sale[0].stake, 0u);
    EXPECT_EQ(sale[1].company, 0);
    EXPECT_EQ(sale[1].count, 3);
    EXPECT_EQ(sale[1].seller, kShareMarket);
    EXPECT_EQ(sale[1].buyer, 1);
    EXPECT_EQ(sale[1].price, 201u * 3 * 6);
    EXPECT_EQ(sale[1].stake, 7u);
    // In his own company his stake is what others do not hold: 100 less the 10 and the 5 of the
    // two market blocks.
    EXPECT_EQ(sale[2].company, 1);
    EXPECT_EQ(sale[2].stake, 100u - 15);
    // His own second market block is emptied, not listed.
    EXPECT_EQ(state.events.GetEvent(stray)->U8At(kShareCompany), 255);
    EXPECT_EQ(state.events.GetEvent(stray)->U8At(kShareCount), 0);

    const auto own = ListLocalShareHoldings(state);
    ASSERT_EQ(own.size(), 2u);
    EXPECT_EQ(own[0].company, 1);
    EXPECT_EQ(own[0].seller, 1);
    EXPECT_EQ(own[0].buyer, kShareMarket);
    EXPECT_EQ(own[0].stake, 90u); // the stray counts no longer
    EXPECT_EQ(own[1].company, 0);
    EXPECT_EQ(own[1].count, 5);
    // Selling is reckoned at 100000 / 100 + 1 = 1,001 a share, for the 5 of his 7 that are on
    // offer.
    EXPECT_EQ(own[1].price, 1001u * 5);
    EXPECT_EQ(own[1].stake, 7u);

    // No local player: no lists.
    state.seat.localMerchant = 0xFFFF;
    EXPECT_TRUE(ListSharesForSale(state).empty());
    EXPECT_TRUE(ListLocalShareHoldings(state).empty());
}

// A window's listing only reads: the stray block of his own company is
// passed over, not emptied, so that one machine's screen never changes
// the game.
TEST_F(Shares, AWindowsListingLeavesTheGameAsItWas) {
    M(1).companyValue = 30000;
    AddBlock(now + 30, 1, kShareMarket, 10, 2);
    const uint16_t stray = AddBlock(now + 40, 1, kShareMarket, 5, 5);
    // The const reference picks the listing that cannot change the game; passing state itself
    // would pick the one that empties the stray block.
    const CGameState& shown = state;
    const auto sale = ListSharesForSale(shown);
    ASSERT_EQ(sale.size(), 1u);
    EXPECT_EQ(sale[0].count, 2);
    EXPECT_EQ(state.events.GetEvent(stray)->U8At(kShareCompany), 1);
    EXPECT_EQ(state.events.GetEvent(stray)->U8At(kShareCount), 5);
}

TEST_F(Shares, TheSharesTheOwnerMayIssueChangeEvery1024Ticks) {
    M(1).companyValue = 30000;
    AddBlock(now + 10, 1, 0, 20, 0); // stake 80: at most 25
    int changes = 0;
    // 999 is no possible count and marks the first pass. The check inside a span of 1024 ticks
    // relies on now being a multiple of 1024, or that first pass would be compared with 999.
    uint32_t last = 999;
    for (uint32_t t = now; t < now + 64 * 1024; t += 256) {
        state.world.tick = t;
        const ShareTrade own = ListLocalShareHoldings(state)[0];
        const float v = static_cast<float>(t >> 10) / 1987.0f;
        // The lowest four bits of the float give 0 to 15, a third of that 0 to 5, and so a
        // multiple of 5 up to 25. Bits of 11, for example, give 3 and then 15 shares. The float
        // division must stay in single precision, as other rounding changes these bits.
        const uint32_t expect = std::min(25u, (std::bit_cast<uint32_t>(v) & 15u) / 3 * 5);
        ASSERT_EQ(own.count, expect) << t;
        EXPECT_EQ(own.count % 5, 0);
        EXPECT_EQ(own.price, 300u * own.count);
        if (t % 1024 != 0) {
            EXPECT_EQ(own.count, last);
        }
        changes += last != 999 && own.count != last;
        last = own.count;
    }
    EXPECT_GT(changes, 0);

    // At most his stake above 55, and nothing within a week of a trade on
    // his market block.
    state.world.tick = now;
    // With 42 shares out his stake is 58, which leaves 3 above 55.
    state.events.GetEvent(state.events.PendingIndices()[0])->SetU8At(kShareCount, 42);
    for (uint32_t t = now; t < now + 64 * 1024; t += 1024) {
        state.world.tick = t;
        EXPECT_LE(ListLocalShareHoldings(state)[0].count, 3);
    }
    state.world.tick = now + 100 * kDay;
    // The market block was traded three days before the present tick, inside the week, so the
    // offer drops to 0.
    AddBlock(now + 200 * kDay, 1, kShareMarket, 1, 0, state.world.tick - 3 * kDay);
    EXPECT_EQ(ListLocalShareHoldings(state)[0].count, 0);
}

TEST_F(Shares, AFallenValuePaysNothingButTheHolderHears) {
    const uint32_t q = Quarter(181);
    M(0).companyValue = 70000;
    AddBlock(q, 0, 1, 10, 0, 0, 90000);
    RunTo(q);
    EXPECT_EQ(M(1).cash, 0);
    const auto letters = LettersOf(1);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].type, BRIEFSINN_DIVIDENDE);
    EXPECT_EQ(letters[0].U16At(8), 0);
    EXPECT_EQ(letters[0].U16At(10), 10);
    // The letter carries the change in value, 70000 - 90000, as a signed number. The block's
    // reference then falls to 70000, so later growth counts from there.
    EXPECT_EQ(static_cast<int32_t>(letters[0].U32At(12)), -20000);
    EXPECT_EQ(Blocks(0, 1)[0].I32At(kShareRefValue), 70000);
}

TEST_F(Shares, ACompanyShortOfCashBorrowsTheDividend) {
    const uint32_t q = Quarter(273);
    M(0).companyValue = 500000;
    M(0).cash = 4000;
    const uint16_t block = AddBlock(q, 0, 1, 10, 0, 0, 100000);
    RunTo(q);
    // The dividend is shares * growth / 400, here 10 * 400000 / 400 = 10,000. The owner's 4,000 go
    // first and a loan covers the other 6,000, yet the holder receives the full sum and the
    // owner's account 15 shows all of it.
    EXPECT_EQ(M(0).cash, 0);
    EXPECT_EQ(M(0).penaltyWeeks, 2);
    EXPECT_EQ(M(0).accounts[15], 10000);
    EXPECT_EQ(M(1).cash, 10000);
    EXPECT_EQ(M(1).accounts[18], 10000);
    bool loanSeen = false;
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent& e = *state.events.GetEvent(i);
        if (e.type != EREIGNIS_KREDITE) continue;
        loanSeen = true;
        EXPECT_EQ(e.dueTick, q + 20 * kDay);
        EXPECT_EQ(e.U32At(8), 6000u);
        EXPECT_EQ(e.U8At(16), 255);
        EXPECT_EQ(e.U8At(17), 0);
        EXPECT_EQ(e.U8At(20), M(0).homeTown);
    }
    EXPECT_TRUE(loanSeen);
    const auto owner = LettersOf(0);
    ASSERT_EQ(owner.size(), 1u);
    EXPECT_EQ(owner[0].type, BRIEFSINN_DIVIDENDENIX);
    EXPECT_EQ(owner[0].U16At(8), 10000);
    EXPECT_EQ(owner[0].U16At(10), 6000);
    EXPECT_EQ(owner[0].U32At(12), q + 20 * kDay);
    // The block lives on after paying. Its next run is a day later plus the low byte of its own
    // index, so blocks with different low bytes fall on different ticks.
    EXPECT_EQ(state.events.GetEvent(block)->dueTick, q + kDay + (block & 255u));
}

TEST_F(Shares, AHugeGrowthOnManySharesIsPaidWithout32BitOverflow) {
    const uint32_t q = Quarter(90);
    M(0).companyValue = INT32_MAX;
    M(0).cash = INT32_MAX;
    AddBlock(q, 0, 2, 45, 0, 0, INT32_MIN);
    RunTo(q);
    // The growth is 4,294,967,295, too large for a signed 32-bit number even before it is
    // multiplied by 45. The dividend itself is 483,183,820 and fits again, and the owner can pay
    // it without a loan.
    const int64_t g = int64_t{INT32_MAX} - INT32_MIN;
    EXPECT_EQ(M(2).cash, static_cast<int32_t>(45 * g / 400));
    EXPECT_EQ(M(0).cash, INT32_MAX - static_cast<int32_t>(45 * g / 400));
    ASSERT_EQ(LettersOf(0).size(), 1u);
    EXPECT_EQ(LettersOf(0)[0].type, BRIEFSINN_ZAHLEDIVIDENDE);
    EXPECT_EQ(LettersOf(0)[0].U16At(8), M(2).firstNameIndex * 256 + M(2).familyNameIndex);
    EXPECT_EQ(LettersOf(0)[0].U16At(14), 45);
}

TEST_F(Shares, TheQuoteUpdateNeverSkipsTheDividendDay) {
    const uint32_t q = Quarter(181);
    M(0).companyValue = 50000;
    const uint16_t block = AddBlock(q - 3 * kDay, 0, 1, 10, 0, 0, 50000);
    RunTo(q - 3 * kDay);
    // The next run lands on the dividend day itself. A step beyond it would miss that quarter's
    // payment, as a dividend is paid only by a block that runs on the day.
    EXPECT_EQ(state.events.GetEvent(block)->dueTick, q);
    const uint16_t market = AddBlock(q - 2 * kDay, 0, kShareMarket, 10, 0, 0, 50000);
    RunTo(q - 2 * kDay);
    EXPECT_EQ(state.events.GetEvent(market)->dueTick, q);
}

TEST_F(Shares, TheSharesABlockOffers) {
    struct Case {
        uint8_t holder;
        int32_t value;
        int32_t refValue;
        uint8_t count;
        int stockOfGood0;
        int expectAvailable;
    };
    // The market block's last trade (tick 0) lies long past; the held
    // blocks run at a tick with (company + now) AND 3 = 1.
    const Case cases[] = {
        {kShareMarket, 100, 0, 20, 0, 20},       // worth 100 or less: all
        {kShareMarket, 90000, 0, 20, 0, 20},     // 5 * (4 - 0)
        {kShareMarket, 1600000, 0, 20, 1, 10},   // 5 * (4 - 100000 * 2 / 100000)
        {kShareMarket, 16000000, 0, 20, 0, 5},   // below 5: 5
        {kShareMarket, 160000, 0, 22, 15, 15},   // 5 * (4 - 10000 * 16 / 100000)
        {1, 100, 50000, 20, 0, 0},               // held, worth 100 or less: none
        {1, 8000, 800000, 20, 0, 20},            // h = 4 * 100000 / 8000 = 50: all 20
        {1, 8000, 800000, 45, 0, 25},            // at most 25
        {1, 8000, 16000, 20, 0, 5},              // h = 1: 5
        {1, 8000, 800000, 3, 0, 0},              // fewer than 5 shares: none
        {1, 800000, 8000, 20, 0, 0},             // h = 0
        {1, 8000, -80000, 20, 0, 0},             // a negative reference: none
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(row++);
        // Removes the block of the row before, which was scheduled again and would otherwise stay
        // among the events.
        state.events.Clear();
        M(0).companyValue = c.value;
        state.world.GetTown(0)->stock[0] = c.stockOfGood0;
        const uint32_t due = Quarter(100) + 1;
        // Starts with 3 on offer, a number no row expects, so a block whose offer is not worked
        // out anew fails.
        const uint16_t b = AddBlock(due, 0, c.holder, c.count, 3, 0, c.refValue);
        RunTo(due);
        EXPECT_EQ(state.events.GetEvent(b)->U8At(kShareAvailable), c.expectAvailable);
        EXPECT_GT(state.events.GetEvent(b)->dueTick, due);
    }
}

TEST_F(Shares, ABlockOfNoSharesOrNoCompanyEnds) {
    const uint16_t empty = AddBlock(now + 5, 0, 1, 0, 0);
    // Company 9 has no merchant behind it, as the fixture makes only 0 to 2. Both blocks are freed
    // when they run, not before, which is why a sold-out holding can still be found right after a
    // trade.
    const uint16_t stray = AddBlock(now + 6, 9, 1, 5, 0);
    RunTo(now + 6);
    EXPECT_TRUE(state.events.GetEvent(empty)->IsFree());
    EXPECT_TRUE(state.events.GetEvent(stray)->IsFree());
}

} // namespace
