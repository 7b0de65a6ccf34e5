// Accusations and trials: the announcement and its draws, bribed
// councillors, and the sentences (a fine that becomes a debt to the town, a
// fine in goods, a ban that ends after its weeks).

#include "rules/EventDispatch.h"
#include "rules/Trials.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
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

#include <array>
#include <vector>

using namespace velmora;

namespace {

// A day's tick with 5 in its low three bits: the court sits 13 days later.
constexpr uint32_t kStart = 1300 * kTicksPerYear + 100 * kTicksPerDay + 13;
// The accused and the court's town are both number 0, so a byte of 0 in a letter may stand for
// either; the tests tell them apart by position.
constexpr uint8_t kAccused = 0;
constexpr uint8_t kPlaintiff = 1;
constexpr uint8_t kComputer = 2;
constexpr uint8_t kCourt = 0;
// The second town of a charge. Town 1 is neither this nor the court's, so the tests read it as the
// town that must stay unchanged.
constexpr uint8_t kPlace = 2;
constexpr size_t kCivic = 1;

// Stands in for the game's view and writes down each interruption, so tests can check what the
// player is shown, and that nothing is shown for a computer merchant.
class NewsView : public IGameView {
public:
    using IGameView::InterruptForEvent;
    void InterruptForEvent(uint16_t merchant, int a, int x, int y, int kind, uint16_t subject) override {
        calls.push_back({merchant, a, x, y, kind, subject});
    }
    struct Call {
        int merchant, a, x, y, kind, subject;
        // Lets a whole call be compared at once in the expectations.
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
};

// Builds four towns and three merchants and hands the accusation handler records written by hand.
// Accusation() makes one that is still to be announced, Trial() one already before the court with
// chosen draws, so a test can enter at either stage and need not depend on the random generator.
class Trials : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(kStart);
        for (uint8_t table = 0; table < 4; ++table) state.world.AppendTown(table, 0, state.names);
        state.world.AddMerchant(kCourt, 0, 3, 4); // the accused, human, at home in the court's town
        state.world.AddMerchant(1, 0, 3, 4);      // the plaintiff
        state.world.AddMerchant(3, 1, 3, 4);      // a computer merchant
        for (uint16_t m = 0; m < 3; ++m) {
            CMerchant& r = *state.world.GetMerchant(m);
            // The names differ by merchant (10 and 20 for the accused, 11 and 21 for the
            // plaintiff), so the bytes of a letter show whose name it carries.
            r.firstNameIndex = static_cast<uint8_t>(10 + m);
            r.familyNameIndex = static_cast<uint8_t>(20 + m);
            r.companyValue = 1000000;
            r.cash = 500000;
            for (auto& rep : r.reputation) rep = {0.0f, 0.0f, 0.0f};
        }
        // The marks hold merchant numbers and the accused is number 0, so a mark left at zero
        // would count as a councillor he has bribed.
        for (uint32_t t = 0; t < 4; ++t) state.world.GetTown(t)->councilMarks.fill(trial::kNoMark);
        previous = SetGameView(&view);
    }
    // The view is a global pointer and NewsView dies with the fixture, so the earlier view must be
    // put back first.
    void TearDown() override { SetGameView(previous); }

    uint16_t Accusation(uint8_t kind, uint8_t accused = kAccused, uint8_t stage = trial::kAnnounced) {
        const uint16_t i = state.events.ScheduleIndex(state.world.tick);
        CEvent& e = *state.events.GetEvent(i);
        e.type = EREIGNIS_ANKLAGE;
        e.params = {};
        e.SetU8At(trial::kAccused, accused);
        e.SetU8At(trial::kSecondTown, kPlace);
        e.SetU8At(trial::kPlaintiff, kPlaintiff);
        e.SetU8At(trial::kCourtTown, kCourt);
        e.SetU32At(trial::kOffenceTick, kStart - 1000);
        e.SetU8At(trial::kKind, kind);
        e.SetU8At(trial::kStage, stage);
        // 777 is 0x0309, so it appears in a letter as the bytes 0x09, 0x03.
        e.SetU16At(trial::kValue, 777);
        return i;
    }
    // An accusation that comes before the court with the draws given.
    uint16_t Trial(uint8_t kind, uint16_t a, uint16_t b, uint8_t accused = kAccused) {
        const uint16_t i = Accusation(kind, accused, trial::kAwaitingTrial);
        // Overwrites the draws directly. The first decides whether bribed councillors save him,
        // the second how heavy the sentence is.
        Ev(i).SetU16At(trial::kDrawA, a);
        Ev(i).SetU16At(trial::kDrawB, b);
        return i;
    }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }
    // Runs at the world's present tick and does not move the clock, so a test that needs a later
    // day sets the tick itself. True means the record stays in use, for the coming trial, a debt
    // or a ban; false means it is finished.
    bool Run(uint16_t i) { return OnAnklage(state, i, Ev(i)); }

    std::vector<CLetter> Letters(int owner) const {
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }
    float Civic(uint32_t town) const { return state.world.GetMerchant(kAccused)->reputation[town][kCivic]; }

    CGameState state;
    NewsView view;
    IGameView* previous = nullptr;
};

TEST_F(Trials, TheAnnouncementTellsTheAccusedAndSetsTheDay) {
    // The last bytes depend on the charge: nothing for kind 0, the value for 2 and 14, the
    // plaintiff's names for 3. Kind 2 names the court's town instead of the second one, and kind 6
    // uses another letter, with the names as 16-bit words.
    struct Case {
        uint8_t kind;
        uint8_t letter;
        std::array<uint8_t, 8> bytes;
    } cases[] = {
        {0, kLetterAccusation, {10, 20, 0, kPlace, 0, 0, 0, 0}},
        {2, kLetterAccusation, {10, 20, 2, kCourt, 0x09, 0x03, 0, 0}}, // the value 777
        {3, kLetterAccusation, {10, 20, 3, kPlace, 11, 21, 0, 0}},    // the plaintiff's names
        {6, kLetterAccusationText, {10, 0, 20, 0, 6, 0, 0, 0}},
        {14, kLetterAccusation, {10, 20, 14, kPlace, 0x09, 0x03, 0, 0}},
    };
    for (const Case& c : cases) {
        const uint16_t i = Accusation(c.kind);
        // A copy of the generator foretells the two draws without using them up; the handler must
        // then take exactly two, in this order.
        CRand draws = state.rand;
        const int a = draws.Next(), b = draws.Next();
        ASSERT_TRUE(Run(i)) << int(c.kind);
        EXPECT_EQ(Ev(i).U8At(trial::kStage), trial::kAwaitingTrial);
        EXPECT_EQ(Ev(i).U16At(trial::kDrawA), a);
        EXPECT_EQ(Ev(i).U16At(trial::kDrawB), b);
        // Setting bit 0x80 moves the sitting to the second half of the day: the low byte goes from
        // 13 to 13 + 128 = 141.
        EXPECT_EQ(Ev(i).dueTick, (kStart + 13 * kTicksPerDay) | 0x80);
        const auto letters = Letters(kAccused);
        ASSERT_FALSE(letters.empty());
        EXPECT_EQ(letters.front().type, c.letter) << int(c.kind);
        EXPECT_EQ(letters.front().key, kCourt);
        EXPECT_EQ(letters.front().params, c.bytes) << int(c.kind);
        EXPECT_EQ(view.calls.back(), (NewsView::Call{kAccused, 1, 0, kCourt, 27, kCourt}));
        state.events.Clear();
    }

    // A computer merchant hears nothing, but his trial is set all the same.
    const size_t before = view.calls.size();
    const uint16_t i = Accusation(0, kComputer);
    ASSERT_TRUE(Run(i));
    EXPECT_EQ(Ev(i).U8At(trial::kStage), trial::kAwaitingTrial);
    EXPECT_EQ(view.calls.size(), before);
}

TEST_F(Trials, InANetworkGameTheHostsDrawsComeByCommand) {
    state.seat.modeFlags = CSeat::kNetworkModes;
    // Slot 0 is the host. The same accusation is run once as host and once as another player: both
    // leave the draws pending, but only the host sends the command that carries them, together
    // with the index of the record they belong to.
    for (int32_t slot : {0, 1}) {
        state.seat.ownSlot = slot;
        state.outbox.clear();
        const uint16_t i = Accusation(0);
        CRand draws = state.rand;
        const int a = draws.Next(), b = draws.Next();
        ASSERT_TRUE(Run(i));
        EXPECT_EQ(Ev(i).U16At(trial::kDrawA), trial::kDrawPending);
        EXPECT_EQ(Ev(i).U16At(trial::kDrawB), trial::kDrawPending);
        if (slot == 0) {
            ASSERT_EQ(state.outbox.size(), 1u);
            EXPECT_EQ(state.outbox[0].id, kSetAccusationDraw);
            EXPECT_EQ(state.outbox[0].a1, i);
            EXPECT_EQ(state.outbox[0].a2, a);
            EXPECT_EQ(state.outbox[0].a3, b);
        } else {
            EXPECT_TRUE(state.outbox.empty());
        }
        state.events.Clear();
    }

    // Tried before the draws arrive: one bribe does not save him, two do.
    state.world.GetTown(kCourt)->councilMarks[1] = kAccused;
    const uint16_t one = Trial(0, trial::kDrawPending, trial::kDrawPending);
    EXPECT_TRUE(Run(one));
    EXPECT_EQ(Ev(one).type, EREIGNIS_KREDITE);
    state.events.Clear();
    // The conviction above used up the first bribe, so it is marked again, this time with one in
    // the second town as well.
    state.world.GetTown(kCourt)->councilMarks[1] = kAccused;
    state.world.GetTown(kPlace)->councilMarks[3] = kAccused;
    EXPECT_FALSE(Run(Trial(0, trial::kDrawPending, trial::kDrawPending)));
    EXPECT_EQ(Letters(kAccused).front().type, kLetterAcquitted);
}

TEST_F(Trials, BribedCouncillorsMaySaveHimAndAreUsedUp) {
    constexpr uint8_t X = trial::kNoMark, A = kAccused, P = kPlaintiff;
    // One bribe in the court's town saves him up to a draw of 20000 and fails at 20001; two, even
    // split between the towns, save him at 30000 too. Bribes are spent even when he is convicted,
    // while the plaintiff's marks neither help him nor change.
    struct Case {
        std::array<uint8_t, 4> court, place;
        uint16_t a;
        bool convicted;
        std::array<uint8_t, 4> courtAfter, placeAfter;
    } cases[] = {
        {{X, X, X, X}, {X, X, X, X}, 0, true, {X, X, X, X}, {X, X, X, X}},
        {{X, A, X, X}, {X, X, X, X}, 20000, false, {X, X, X, X}, {X, X, X, X}},
        {{X, A, X, X}, {X, X, X, X}, 20001, true, {X, X, X, X}, {X, X, X, X}},
        {{X, X, X, X}, {A, X, X, X}, 30000, true, {X, X, X, X}, {X, X, X, X}},
        {{P, A, X, X}, {X, X, A, P}, 30000, false, {P, X, X, X}, {X, X, X, P}},
        // Two found in the court's town: the other town's bribe is kept.
        {{A, X, A, A}, {A, X, X, X}, 30000, false, {X, X, X, X}, {A, X, X, X}},
        {{P, P, X, X}, {P, X, X, X}, 0, true, {P, P, X, X}, {P, X, X, X}},
    };
    for (const Case& c : cases) {
        state.world.GetTown(kCourt)->councilMarks = c.court;
        state.world.GetTown(kPlace)->councilMarks = c.place;
        // Letters pile up over the cases, so the check is that each trial adds exactly one.
        const size_t lettersBefore = Letters(kAccused).size();
        const bool kept = Run(Trial(0, c.a, 0));
        // Kind 0 is fined in money, so a conviction keeps the record alive as a debt; an acquittal
        // ends it.
        EXPECT_EQ(kept, c.convicted) << c.a;
        EXPECT_EQ(Letters(kAccused).front().type, c.convicted ? kLetterVerdict : kLetterAcquitted) << c.a;
        EXPECT_EQ(Letters(kAccused).size(), lettersBefore + 1);
        EXPECT_EQ(state.world.GetTown(kCourt)->councilMarks, c.courtAfter) << c.a;
        EXPECT_EQ(state.world.GetTown(kPlace)->councilMarks, c.placeAfter) << c.a;
        state.events.Clear();
    }
}

TEST_F(Trials, TheFineFollowsTheCompanyValue) {
    // Fines go in steps of 500: 1,000,000 × 40 / 500,000 = 80, plus one, makes 81 steps or 40,500.
    // The plus one means that even the smallest company pays 500.
    EXPECT_EQ(TrialFine(1000000, 40), 40500);
    EXPECT_EQ(TrialFine(0, 10), 500);        // valued at 5,000 at least
    EXPECT_EQ(TrialFine(-70000, 80), 500);
    // By the formula alone this would be 320,001 steps. The fine stops at 65,500, a number that
    // still fits the 16-bit count of steps in the verdict letter. The product of 160,000,000,000
    // is also too large for 32 bits.
    EXPECT_EQ(TrialFine(2000000000, 80), 32750000);
}

TEST_F(Trials, AMoneyFineBecomesADebtToTheTown) {
    // Kind 0, b = 30: p = 30 mod 11 + 10 = 18; the fine (1,000,000 × 18 /
    // 500,000 + 1) × 500 = 18,500.
    const uint16_t i = Trial(0, 0, 30);
    ASSERT_TRUE(Run(i));
    // The debt is written over the accusation in the same slot, so the index still leads to it.
    const CEvent& debt = Ev(i);
    EXPECT_EQ(debt.type, EREIGNIS_KREDITE);
    EXPECT_EQ(debt.dueTick, kStart + 20 * kTicksPerDay);
    // The sum is at 8, the tick of the judgement with its low byte cleared at 12, the debtor at 17
    // and the town at 20.
    EXPECT_EQ(debt.U32At(8), 18500u);
    EXPECT_EQ(debt.U32At(12), kStart & ~0xFFu);
    EXPECT_EQ(debt.U8At(16), 0xFF);
    EXPECT_EQ(debt.U8At(17), kAccused);
    EXPECT_EQ(debt.U8At(20), kCourt);
    EXPECT_EQ(debt.U8At(21), 0);
    // Both towns think less of him.
    EXPECT_EQ(Civic(kCourt), -2.0f);
    EXPECT_EQ(Civic(kPlace), -2.0f);
    EXPECT_EQ(Civic(1), 0.0f);

    const CLetter verdict = Letters(kAccused).front();
    EXPECT_EQ(verdict.type, kLetterVerdict);
    EXPECT_EQ(verdict.key, kCourt);
    EXPECT_EQ(verdict.U8At(8), 0);
    // The letter gives the fine in steps of 500: 18,500 / 500 = 37.
    EXPECT_EQ(verdict.U16At(10), 37);
    EXPECT_EQ(verdict.U8At(12), 0);
    EXPECT_EQ(verdict.U8At(13), 10);
    EXPECT_EQ(verdict.U8At(14), 20);
    EXPECT_EQ(verdict.U8At(15), kPlace);
    EXPECT_EQ(view.calls.back(), (NewsView::Call{kAccused, 1, 0, kCourt, 28, kCourt}));

    // The town's debt runs as any loan: it is collected when it falls due.
    state.world.tick = debt.dueTick;
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(state.world.GetMerchant(kAccused)->cash, 500000 - 18500);
    EXPECT_EQ(state.events.PendingCount(), 0u);
}

TEST_F(Trials, AFineInGoodsComesFromTheOfficeInTheCourtsTown) {
    // His home town lacks beer (good 3); kind 1 with b = 10: p = 40 and a
    // fine of 40,500, worth 232,600 internal units of beer.
    CTown& home = *state.world.GetTown(kCourt);
    // The situation word holds both the kind of trouble and, shifted up, the good that is lacking.
    home.situation = TownSituation::kShortage | (3u << TownSituation::kShortageGoodShift);
    CKontor& office = *state.world.FindKontor(kAccused, kCourt, true);
    // Dividing by 200 and multiplying again rounds down to whole barrels, 200 internal units each:
    // 232,600 / 200 = 1,163.
    const int32_t worth = static_cast<int32_t>(40500.0f / kGoodBasePrice[3]) / 200 * 200;
    ASSERT_EQ(worth, 232600);

    // One unit too few. The fine is not taken in part: the stock stays as it is and the whole sum
    // becomes a debt.
    office.stock[3] = worth - 1;
    ASSERT_TRUE(Run(Trial(1, 0, 10)));
    EXPECT_EQ(office.stock[3], worth - 1) << "too little beer: the fine is paid in money";
    state.events.Clear();

    office.stock[3] = worth + 5000;
    // A fine in goods is settled on the spot, so no debt follows and the record ends.
    EXPECT_FALSE(Run(Trial(1, 0, 10)));
    EXPECT_EQ(office.stock[3], 5000);
    const CLetter verdict = Letters(kAccused).front();
    EXPECT_EQ(verdict.U8At(8), 1);
    EXPECT_EQ(verdict.U8At(10), 3);
    EXPECT_EQ(verdict.U8At(11), 255); // 1,163 barrels: more than the letter's byte shows
    EXPECT_EQ(verdict.U8At(15), kPlace);
    EXPECT_EQ(Civic(kCourt), -8.0f); // twice four: once for each conviction
    EXPECT_EQ(Civic(kPlace), 0.0f);

    // A good the town cannot lack, and a fine worth less than one unit of
    // the good: both paid in money.
    for (uint32_t good : {27u, 23u}) {
        state.events.Clear();
        home.situation = TownSituation::kShortage | (good << TownSituation::kShortageGoodShift);
        // Every good is in ample supply, so a short stock cannot be why the fine is paid in money.
        office.stock.fill(5000000);
        state.world.GetMerchant(kAccused)->companyValue = 0;
        ASSERT_TRUE(Run(Trial(2, 0, 0))) << good; // fine 500: not one barrel of muskets
        EXPECT_EQ(office.stock[23], 5000000) << good;
    }
}

TEST_F(Trials, ABanClosesTheTownForItsWeeks) {
    // Kind 15 with b = 13: (13 AND 7) + 10 = 15 weeks.
    const uint16_t i = Trial(trial::kKindBan, 0, 13);
    ASSERT_TRUE(Run(i));
    CMerchant& accused = *state.world.GetMerchant(kAccused);
    EXPECT_EQ(accused.banMask, 1u << kPlace);
    const CEvent& end = Ev(i);
    // As with a debt, the record is reused: the accusation's slot now holds the event that lifts
    // the ban, with the town at 8 and the merchant at 12.
    EXPECT_EQ(end.type, EREIGNIS_STADTSTRAFE_ENDE);
    EXPECT_EQ(end.U32At(8), kPlace);
    EXPECT_EQ(end.U32At(12), kAccused);
    EXPECT_EQ(end.dueTick, kStart + 15 * kTicksPerWeek);
    const CLetter verdict = Letters(kAccused).front();
    // The sentence is told by this byte: 0 for money, 1 for goods, 2 for a ban.
    EXPECT_EQ(verdict.U8At(8), 2);
    EXPECT_EQ(verdict.U8At(10), kPlace);
    EXPECT_EQ(verdict.U8At(11), 15);
    EXPECT_EQ(verdict.U8At(12), 15);
    EXPECT_EQ(Civic(kCourt), -8.0f);
    EXPECT_EQ(Civic(kPlace), -8.0f);

    // The last tick before the end still finds the town closed; the ban lifts on the due tick
    // itself.
    state.world.tick = end.dueTick - 1;
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(accused.banMask, 1u << kPlace);
    state.world.tick = end.dueTick;
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(accused.banMask, 0u);
    EXPECT_EQ(state.events.PendingCount(), 0u);
}

TEST_F(Trials, ABanFromATownPastTheThirtySecondEndsToo) {
    // Towns 0 to 3 exist already, so the last one added is number 33. New towns need their marks
    // cleared for the same reason as in SetUp.
    for (uint8_t table = 4; table < 34; ++table)
        state.world.GetTown(state.world.AppendTown(table, 0, state.names))->councilMarks.fill(trial::kNoMark);
    CMerchant& accused = *state.world.GetMerchant(kAccused);
    // An older ban from town 5, which must survive both the new ban and its end.
    accused.banMask = 1u << 5;
    const uint16_t i = Trial(trial::kKindBan, 0, 0);
    Ev(i).SetU8At(trial::kSecondTown, 33);
    ASSERT_TRUE(Run(i));
    // The mask has 32 bits, so the town number wraps: 33 - 32 = 1. The event that ends the ban has
    // to fold the number in the same way, or bit 1 would stay set for good.
    EXPECT_EQ(accused.banMask, (1u << 5) | (1u << 1)); // town 33 shares town 1's bit
    state.world.tick = Ev(i).dueTick;
    DispatchEvents(state, state.world.tick);
    EXPECT_EQ(accused.banMask, 1u << 5);
}

TEST_F(Trials, EachTownThinksLessOfHimOnceAndSomeChargesCostNothing) {
    struct Case {
        uint8_t kind;
        uint8_t place;
        float court, second;
    } cases[] = {
        {3, kCourt, -6.0f, -6.0f}, // the offence in the court's own town
        {3, kPlace, -6.0f, -6.0f},
        {8, kPlace, 0.0f, 0.0f},
        {5, kPlace, 0.0f, 0.0f},
        {4, kPlace, -6.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Reputation adds up over convictions, so it is reset to make each case show its own loss
        // alone.
        for (auto& rep : state.world.GetMerchant(kAccused)->reputation) rep = {0.0f, 0.0f, 0.0f};
        const uint16_t i = Trial(c.kind, 0, 0);
        Ev(i).SetU8At(trial::kSecondTown, c.place);
        Run(i);
        EXPECT_EQ(Civic(kCourt), c.court) << int(c.kind) << " " << int(c.place);
        EXPECT_EQ(Civic(c.place), c.second) << int(c.kind) << " " << int(c.place);
        EXPECT_EQ(Civic(1), 0.0f) << int(c.kind);
        state.events.Clear();
    }
}

TEST_F(Trials, AnAcquittalNamesThePlaintiffAndTheCharge) {
    state.world.GetTown(kCourt)->councilMarks = {kAccused, kAccused, trial::kNoMark, trial::kNoMark};
    EXPECT_FALSE(Run(Trial(3, 0, 0)));
    CLetter l = Letters(kAccused).front();
    EXPECT_EQ(l.type, kLetterAcquitted);
    EXPECT_EQ(l.key, kCourt);
    // Both names share one word, the first name in the high byte: 10 × 256 + 20 = 2580.
    EXPECT_EQ(l.U16At(8), 10 * 256 + 20);
    EXPECT_EQ(l.U16At(10), 11 * 256 + 21);
    EXPECT_EQ(l.U16At(12), kPlace);
    EXPECT_EQ(l.U16At(14), 3);

    // The first acquittal used up both bribes, so they are set again.
    state.world.GetTown(kCourt)->councilMarks = {kAccused, kAccused, trial::kNoMark, trial::kNoMark};
    EXPECT_FALSE(Run(Trial(10, 0, 0)));
    l = Letters(kAccused).front();
    // This charge names no plaintiff, so his word stays zero although the record still carries
    // one.
    EXPECT_EQ(l.U16At(10), 0);
    EXPECT_EQ(l.U16At(14), 2); // the later charges share one text
}

TEST_F(Trials, AnAccusationOutOfRangeIsDropped) {
    struct Case {
        size_t offset;
        uint8_t value;
    } cases[] = {{trial::kCourtTown, 4}, {trial::kSecondTown, 200}, {trial::kAccused, 3}, {trial::kKind, 16}};
    for (const Case& c : cases) {
        for (uint8_t stage : {trial::kAnnounced, trial::kAwaitingTrial}) {
            const uint16_t i = Trial(0, 0, 0);
            Ev(i).SetU8At(trial::kStage, stage);
            Ev(i).SetU8At(c.offset, c.value);
            EXPECT_FALSE(Run(i)) << c.offset;
            // The stage is unchanged because the record is refused before anything is written to
            // it, whether it was to be announced or tried.
            EXPECT_EQ(Ev(i).U8At(trial::kStage), stage);
        }
    }
    EXPECT_TRUE(Letters(kAccused).empty());
    EXPECT_EQ(state.world.GetMerchant(kAccused)->cash, 500000);
}

TEST_F(Trials, AnnouncedThenTriedThroughTheQueue) {
    // Goes through the whole course by the queue alone, with the generator's own draws. The
    // outcome is still certain: without bribes no draw acquits him.
    const uint16_t i = Accusation(4);
    DispatchEvents(state, kStart);
    ASSERT_EQ(Ev(i).type, EREIGNIS_ANKLAGE);
    const uint32_t court = Ev(i).dueTick;
    state.world.tick = court;
    DispatchEvents(state, court);
    // Convicted without bribes: a debt to the town, due 20 days on.
    EXPECT_EQ(Ev(i).type, EREIGNIS_KREDITE);
    EXPECT_EQ(Ev(i).dueTick, court + 20 * kTicksPerDay);
    // Accusation, trial and debt share one record, so there is still just one pending.
    EXPECT_EQ(state.events.PendingCount(), 1u);
}

} // namespace
