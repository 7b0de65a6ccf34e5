// Burglars and thieves in trading offices: whether a hired burglar is
// caught, fails or gets in, what he carries off, and what common thieves
// put on the town's market.

#include "rules/Burglary.h"
#include "rules/EventDispatch.h"
#include "rules/Trials.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

using namespace velmora;

namespace {

// The start tick also enters the expected values: the loot is drawn from CRandom(kStart), and the
// second draw of an accusation is multiplied by its low 16 bits.
constexpr uint32_t kStart = 1300 * kTicksPerYear + 100 * kTicksPerDay + 77;
// The burgled town is nobody's home: the merchants live in towns 0 and 2. A handler that mixed up
// the town of the crime and a home town would be found out.
constexpr uint8_t kTown = 1;
constexpr uint8_t kClient = 0;
constexpr uint8_t kVictim = 1;
constexpr uint8_t kComputer = 2;

// Office and Burglar set the scene, a test calls the handler directly, and Letters and Accusations
// read back what it left in the letter pool and the event queue. Cash, stocks and the town's thief
// are checked in the world itself. Some tests call SetUp again to start afresh within a loop.
class Burglary : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(kStart);
        for (uint8_t table : {0, 1, 2}) state.world.AppendTown(table, 0, state.names);
        state.world.AddMerchant(0, 0, 3, 4); // the client, human, at home in town 0
        state.world.AddMerchant(2, 0, 3, 4); // the victim, human, at home in town 2
        state.world.AddMerchant(2, 1, 3, 4); // a computer merchant
        for (uint16_t m = 0; m < 3; ++m) {
            CMerchant& r = *state.world.GetMerchant(m);
            // The name indices differ for each merchant, so a letter shows whom it names. The
            // victim's 11 and 21 are packed as 11 * 256 + 21 = 2837.
            r.firstNameIndex = static_cast<uint8_t>(10 + m);
            r.familyNameIndex = static_cast<uint8_t>(20 + m);
            r.cash = 200000;
        }
        state.world.GetMerchant(kVictim)->townRank[2] = 3;
        state.world.GetMerchant(kClient)->townRank[0] = 2;
        // Any value but 0 would do: it lets a test see whether the handler cleared the thief or
        // gave up before that.
        state.world.GetTown(kTown)->thief = 9;
    }

    // Makes the office if there is none, else refits the one there. The stock is emptied either
    // way, so a test has to fill it after this call.
    CKontor& Office(uint16_t owner, uint16_t capacity, uint8_t guards) {
        CKontor& k = *state.world.FindKontor(owner, kTown, true);
        k.capacity = capacity;
        k.guards = guards;
        k.stock.fill(0);
        return k;
    }

    CEvent& Burglar(uint8_t client, uint8_t victim, uint16_t draw) {
        CEvent& e = *state.events.Schedule(state.world.tick);
        e.type = EREIGNIS_EINBRECHER;
        // The parameters are cleared first, so that the fields not set below are 0 even in a
        // record used before.
        e.params = {};
        e.SetU16At(burglary::kDraw, draw);
        e.SetU8At(burglary::kClient, client);
        e.SetU8At(burglary::kTown, kTown);
        e.SetU8At(burglary::kVictim, victim);
        return e;
    }

    // Returns copies, which stay valid when the letter pool is cleared.
    std::vector<CLetter> Letters(int owner) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }
    // Unlike Letters, this returns pointers into the queue, so they must be used before the events
    // are cleared.
    std::vector<const CEvent*> Accusations() const {
        std::vector<const CEvent*> out;
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == EREIGNIS_ANKLAGE) out.push_back(state.events.GetEvent(i));
        return out;
    }

    CGameState state;
};

TEST_F(Burglary, TheOfficeAndTheDrawDecideTheOutcome) {
    enum Outcome { kCaught, kFailed, kSuccess };
    // The figures in the notes follow (n - 1) * draw / (n + guards), where n is 11 for a capacity
    // of 2050, 1 for 50 and 2 for the computer's office. With n = 1 the result is 0 for every
    // draw. Results up to 90 are caught, 272 and 330 fail, and from 454 on he gets in.
    struct Case {
        uint8_t victim;
        uint16_t capacity;
        uint8_t guards;
        uint16_t draw;
        Outcome outcome;
    } cases[] = {
        {kVictim, 50, 0, 1023, kCaught},      // the smallest office: always caught
        {kVictim, 50, 0, 0, kCaught},
        {kVictim, 2050, 0, 1023, kSuccess},   // 10 × 1023 / 11 = 930
        {kVictim, 2050, 0, 1023 + 5 * 1024, kSuccess}, // only the low 10 bits count
        {kVictim, 2050, 0, 100, kCaught},     // 90
        {kVictim, 2050, 0, 500, kSuccess},    // 454
        {kVictim, 2050, 0, 300, kFailed},     // 272
        {kVictim, 2050, 9, 1023, kSuccess},   // 10 × 1023 / 20 = 511
        {kVictim, 2050, 20, 1023, kFailed},   // 330
        {kComputer, 50, 0, 1023, kSuccess},   // a computer's office counts two steps: 511
        {kComputer, 50, 0, 100, kCaught},     // 50
    };
    for (const Case& c : cases) {
        // SetUp rebuilds the world but not the queue or the letters. Those are cleared at the end
        // of the loop, or the counts of the next case would include this one's.
        SetUp();
        Office(c.victim, c.capacity, c.guards);
        CEvent& e = Burglar(kClient, c.victim, c.draw);
        EXPECT_FALSE(OnEinbrecher(state, 0, e));
        EXPECT_EQ(state.world.GetTown(kTown)->thief, 0);
        const std::vector<CLetter> client = Letters(kClient);
        ASSERT_LE(client.size(), 1u);
        // 0 means that the client got no letter, which is what he gets when his burglar is caught.
        const uint8_t clientLetter = client.empty() ? 0 : client.front().type;
        switch (c.outcome) {
        case kCaught:
            EXPECT_EQ(Accusations().size(), 1u) << c.capacity << " " << c.draw;
            EXPECT_EQ(clientLetter, 0) << c.capacity << " " << c.draw;
            break;
        case kFailed:
            EXPECT_TRUE(Accusations().empty()) << c.capacity << " " << c.draw;
            EXPECT_EQ(clientLetter, kLetterBurglaryFailed) << c.capacity << " " << c.draw;
            break;
        case kSuccess:
            EXPECT_TRUE(Accusations().empty()) << c.capacity << " " << c.draw;
            EXPECT_EQ(clientLetter, kLetterBurglaryDone) << c.capacity << " " << c.draw;
            break;
        }
        state.events.Clear();
        state.letters.Clear();
    }
}

TEST_F(Burglary, ACaughtBurglarIsAccusedAndTheVictimTold) {
    Office(kVictim, 50, 2);
    const uint16_t draw = 0x1234;
    CEvent& e = Burglar(kClient, kVictim, draw);
    EXPECT_FALSE(OnEinbrecher(state, 0, e));

    const auto accusations = Accusations();
    ASSERT_EQ(accusations.size(), 1u);
    const CEvent& a = *accusations.front();
    // e = 0: the court hears of it 32 × 16 ticks later.
    EXPECT_EQ(a.dueTick, kStart + 32 * 16);
    EXPECT_EQ(a.U8At(trial::kAccused), kClient);
    EXPECT_EQ(a.U8At(trial::kSecondTown), kTown);
    EXPECT_EQ(a.U8At(trial::kPlaintiff), kVictim);
    EXPECT_EQ(a.U8At(trial::kCourtTown), 0); // the client's home town
    EXPECT_EQ(a.U32At(trial::kOffenceTick), kStart);
    EXPECT_EQ(a.U8At(trial::kKind), trial::kKindBurglary);
    EXPECT_EQ(a.U8At(trial::kStage), trial::kAnnounced);
    // The first draw is the burglar's with its two bytes swapped, 0x1234 becoming 0x3412. The
    // second is the draw times the low half of the tick, cut to 16 bits.
    EXPECT_EQ(a.U16At(trial::kDrawA), 0x3412);
    EXPECT_EQ(a.U16At(trial::kDrawB), static_cast<uint16_t>(draw * (kStart & 0xFFFF)));
    EXPECT_EQ(a.U16At(trial::kValue), 0xFFFF);

    const auto victim = Letters(kVictim);
    ASSERT_EQ(victim.size(), 1u);
    const CLetter& l = victim.front();
    EXPECT_EQ(l.type, kLetterBurglarCaught);
    EXPECT_EQ(l.key, kTown);
    EXPECT_EQ(l.U16At(8), 11 * 256 + 21);
    // The rank is in the low byte and bit 8 tells of the guards.
    EXPECT_EQ(l.U16At(10), 0x100 | 3); // his rank at home, and the office has guards
    EXPECT_EQ(l.U16At(12), 10 * 256 + 20);
    EXPECT_EQ(l.U16At(14), state.world.GetMerchant(kClient)->GetRankValue() * 256 + 2);
}

TEST_F(Burglary, ABurglarWhoGetsInTakesCashAndGoods) {
    CKontor& office = Office(kVictim, 2050, 0);
    office.stock[0] = 100000; // grain, in loads
    office.stock[3] = 10000;  // beer, in barrels
    office.stock[5] = 150;    // too little to take
    office.stock[16] = 50000; // iron: beyond the goods a burglar carries
    CEvent& e = Burglar(kClient, kVictim, 1023); // e = 930: 5 per cent of the cash
    EXPECT_FALSE(OnEinbrecher(state, 0, e));

    // Five per cent of 200000 is 10000. The victim loses all of it, and the client receives half,
    // 5000; both sums are also booked to their accounts.
    EXPECT_EQ(state.world.GetMerchant(kVictim)->cash, 190000);
    EXPECT_EQ(state.world.GetMerchant(kVictim)->accounts[kAccOtherPayments], 10000);
    EXPECT_EQ(state.world.GetMerchant(kClient)->cash, 205000);
    EXPECT_EQ(state.world.GetMerchant(kClient)->accounts[kAccOtherIncome], 5000);

    // The same seed gives the draw the handler used. Its low five bits plus 15 are the percentage
    // taken, from 15 to 46. For grain it is cut to whole loads of 2000 and then counted in
    // barrels: 15 per cent of 100000 is 15000, or 7 loads, or 70 barrels.
    uint32_t v = CRandom(kStart).Next();
    const int64_t grain = std::min<int64_t>(((v & 31) + 15) * 1000 / 2000 * 10, 1000);
    // One draw serves for all goods, moved on by two bits for the next good taken. Beer has index
    // 3, but the empty goods between cause no shift.
    v >>= 2;
    const int64_t beer = ((v & 31) + 15) * 100 / 200;
    EXPECT_EQ(office.stock[0], 100000 - grain * 200);
    EXPECT_EQ(office.stock[3], 10000 - beer * 200);
    EXPECT_EQ(office.stock[5], 150);
    EXPECT_EQ(office.stock[16], 50000);

    const auto victim = Letters(kVictim);
    ASSERT_EQ(victim.size(), 1u);
    EXPECT_EQ(victim.front().type, kLetterBurgled);
    EXPECT_EQ(victim.front().U16At(8), 11 * 256 + 21);
    EXPECT_EQ(victim.front().U16At(10), (1 << 0) | (1 << 3));
    // The letter gives one total in barrels, so the grain is counted as ten barrels to the load.
    EXPECT_EQ(victim.front().U16At(12), grain + beer);
    EXPECT_EQ(victim.front().U16At(14), 10000);
    const auto client = Letters(kClient);
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client.front().type, kLetterBurglaryDone);
    // The client's letter names his half, not the 10000 in the victim's.
    EXPECT_EQ(client.front().U16At(14), 5000);
}

TEST_F(Burglary, TheLootOfCashHasItsLimits) {
    struct Case {
        int32_t cash;
        int32_t taken;
    } cases[] = {{999999999, 50000}, {100, 0}, {101, 5}, {0, 0}};
    for (const Case& c : cases) {
        SetUp();
        Office(kVictim, 2050, 0).stock[3] = 10000;
        state.world.GetMerchant(kVictim)->cash = c.cash;
        CEvent& e = Burglar(kClient, kVictim, 1023);
        EXPECT_FALSE(OnEinbrecher(state, 0, e));
        EXPECT_EQ(state.world.GetMerchant(kVictim)->cash, c.cash - c.taken) << c.cash;
        EXPECT_EQ(state.world.GetMerchant(kClient)->cash, 200000 + c.taken / 2) << c.cash;
        // Goods go however poor he is.
        EXPECT_LT(state.world.FindKontor(kVictim, kTown, false)->stock[3], 10000) << c.cash;
        state.letters.Clear();
    }
}

TEST_F(Burglary, WithoutAnOfficeInTheTownTheBurglaryFails) {
    // A draw of 0 would get him caught in any office, so the failure comes from the missing
    // office.
    CEvent& e = Burglar(kClient, kVictim, 0);
    EXPECT_FALSE(OnEinbrecher(state, 0, e));
    EXPECT_TRUE(Accusations().empty());
    EXPECT_TRUE(Letters(kVictim).empty());
    const auto client = Letters(kClient);
    ASSERT_EQ(client.size(), 1u);
    EXPECT_EQ(client.front().type, kLetterBurglaryFailed);
    EXPECT_EQ(client.front().key, kTown);
    // Here the two name indices fill a word each; in the other letters they share one.
    EXPECT_EQ(client.front().U16At(8), 11);
    EXPECT_EQ(client.front().U16At(10), 21);
}

TEST_F(Burglary, AnUnknownBurglarIsNeverCaughtAndSharesWithNobody) {
    // Caught by the odds, but nobody hired him: nobody is accused or told.
    Office(kVictim, 50, 0);
    // Client 200 is no merchant. The office and the draw are those of a certain capture, so the
    // silence afterwards is due to the unknown client.
    EXPECT_FALSE(OnEinbrecher(state, 0, Burglar(200, kVictim, 0)));
    EXPECT_TRUE(Accusations().empty());
    EXPECT_TRUE(Letters(kClient).empty());
    EXPECT_TRUE(Letters(kVictim).empty());

    // He gets in: the victim loses his cash, and nobody receives a share.
    Office(kVictim, 2050, 0);
    EXPECT_FALSE(OnEinbrecher(state, 0, Burglar(200, kVictim, 1023)));
    EXPECT_EQ(state.world.GetMerchant(kVictim)->cash, 190000);
    EXPECT_EQ(state.world.GetMerchant(kClient)->cash, 200000);
    EXPECT_TRUE(Letters(kClient).empty());
    ASSERT_EQ(Letters(kVictim).size(), 1u);
    EXPECT_EQ(Letters(kVictim).front().type, kLetterBurgled);
}

TEST_F(Burglary, ABurglaryAgainstHimselfOrNobodyDoesNothing) {
    Office(kVictim, 50, 0);
    // The burglar sets out against his own client, against a merchant who does not exist, and in a
    // town that does not exist.
    for (auto [client, victim, town] : {std::tuple<uint8_t, uint8_t, uint8_t>{kVictim, kVictim, kTown},
                                        {kClient, 9, kTown}, {kClient, kVictim, 7}}) {
        CEvent& e = Burglar(client, victim, 0);
        e.SetU8At(burglary::kTown, town);
        EXPECT_FALSE(OnEinbrecher(state, 0, e));
    }
    // The thief is still there, so the handler gave up before it touched the town.
    EXPECT_EQ(state.world.GetTown(kTown)->thief, 9);
    EXPECT_TRUE(Accusations().empty());
    EXPECT_TRUE(Letters(kClient).empty());
    EXPECT_TRUE(Letters(kVictim).empty());
}

TEST_F(Burglary, ThievesPutUpToThreeGoodsOnTheMarket) {
    CKontor& office = Office(kVictim, 500, 0);
    CTown& town = *state.world.GetTown(kTown);
    // With an empty market, the stocks at the end are exactly what the thieves brought.
    town.stock.fill(0);
    office.stock[0] = 10000; // grain: two loads wanted, taken
    office.stock[3] = 500;   // beer: four barrels wanted, two and a half there
    office.stock[7] = 1000;  // wine: three barrels
    office.stock[8] = 1000;  // cloth: beyond the third good reported
    CEvent& e = *state.events.Schedule(kStart);
    e.type = EREIGNIS_NORMALEINBRUCH;
    // Goods and amounts are paired by position. 30 is no good and there is none of good 5 in the
    // office; both are passed over without counting towards the three, so wine is still taken and
    // cloth is not.
    const uint8_t goods[6] = {0, 3, 30, 5, 7, 8};
    const uint8_t amounts[6] = {2, 4, 9, 1, 3, 1};
    for (size_t i = 0; i < 6; ++i) {
        e.SetU8At(theft::kGoods + i, goods[i]);
        e.SetU8At(theft::kAmounts + i, amounts[i]);
    }
    e.SetU8At(theft::kOwner, kVictim);
    e.SetU8At(theft::kTown, kTown);
    EXPECT_FALSE(OnNormaleinbruch(state, 0, e));

    // Two loads of grain are 2 * 2000 = 4000 units. Four barrels of beer would be 800, but just
    // 500 are there and all of them go.
    EXPECT_EQ(office.stock[0], 6000);
    EXPECT_EQ(office.stock[3], 0);
    EXPECT_EQ(office.stock[7], 400);
    EXPECT_EQ(office.stock[8], 1000);
    EXPECT_EQ(town.stock[0], 4000);
    EXPECT_EQ(town.stock[3], 500);
    EXPECT_EQ(town.stock[7], 600);
    EXPECT_EQ(town.stock[8], 0);
    const auto letters = Letters(kVictim);
    ASSERT_EQ(letters.size(), 1u);
    const CLetter& l = letters.front();
    EXPECT_EQ(l.type, kLetterOfficeRobbed);
    EXPECT_EQ(l.key, kTown);
    EXPECT_EQ(l.U16At(8), 0 * 256 + 2);
    // Good in the high byte, amount in the low: the 500 units of beer are reported as 2 whole
    // barrels.
    EXPECT_EQ(l.U16At(10), 3 * 256 + 2);
    EXPECT_EQ(l.U16At(12), 7 * 256 + 3);
    EXPECT_EQ(l.U16At(14), 11 * 256 + 21);

    // An empty office: nothing to report. No office: nothing at all.
    office.stock.fill(0);
    // The same record is run again, which works because calling the handler directly does not free
    // it.
    EXPECT_FALSE(OnNormaleinbruch(state, 0, e));
    e.SetU8At(theft::kOwner, kClient);
    EXPECT_FALSE(OnNormaleinbruch(state, 0, e));
    EXPECT_EQ(Letters(kVictim).size(), 1u);
    EXPECT_TRUE(Letters(kClient).empty());
    EXPECT_EQ(town.stock[0], 4000);
}

TEST_F(Burglary, BothEventsRunOnceFromTheQueue) {
    // The burglar's draw of 300 comes to 272 and he fails, so the one barrel missing at the end is
    // the thieves': 1000 - 200 = 800, whichever event runs first.
    Office(kVictim, 2050, 0).stock[3] = 1000;
    Burglar(kClient, kVictim, 300);
    CEvent& theftEvent = *state.events.Schedule(kStart);
    theftEvent.type = EREIGNIS_NORMALEINBRUCH;
    theftEvent.params = {};
    theftEvent.SetU8At(theft::kOwner, kVictim);
    theftEvent.SetU8At(theft::kTown, kTown);
    theftEvent.SetU8At(theft::kGoods, 3);
    theftEvent.SetU8At(theft::kAmounts, 1);
    // Cleared parameters would name good 0, grain, in the five other places; 255 leaves them
    // without a good.
    for (int i = 1; i < 6; ++i) theftEvent.SetU8At(theft::kGoods + static_cast<size_t>(i), 255);
    DispatchEvents(state, kStart);
    // Both handlers return false, so the dispatcher frees both records and neither event comes
    // back.
    EXPECT_EQ(state.events.PendingCount(), 0u);
    EXPECT_EQ(state.world.FindKontor(kVictim, kTown, false)->stock[3], 800);
    EXPECT_EQ(Letters(kClient).front().type, kLetterBurglaryFailed);
}

} // namespace
