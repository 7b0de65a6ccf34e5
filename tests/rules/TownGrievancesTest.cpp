// Town grievances as the event queue runs them: the town logic's walk
// through its towns, what it finds in a town, the diet reason the host asks
// for, and the town actions: a scarce good, a changed tax, a pirate hunt
// and the plunder of human offices.

#include "../world/TownDayKit.h"
#include "kit/Lockstep.h"
#include "kit/StateHash.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/Shipyard.h"
#include "rules/TownGrievances.h"
#include "ships/PirateNest.h"
#include "session/SaveBlocks.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

namespace L = townlogic;
namespace A = townaction;
using Cmd = CGameCommand;

constexpr uint32_t kDay = kTicksPerDay;
// The number of towns in the small world. L::kTowns is another thing and addresses the town slots
// in the parameters of the town logic event.
constexpr int kTowns = 6;
constexpr int kMerchants = 4;
constexpr uint8_t kLeagueSeat = 0;   // the one league town: its councillor speaks
constexpr uint8_t kOfficeTown = 3;   // merchant 3 (a computer merchant) keeps an office here

// Six towns (town 0 of the league, the others not), merchant 0 human and
// the others computer merchants, on 1 April 1300; this machine is the host.
class TownGrievances : public ::testing::Test {
public:
    void SetUp() override { Make(state); }

    static void Make(CGameState& s, int towns = kTowns) {
        // Day 90, counted from 0, is 1 April. It lies after day 59, before which the logic only
        // waits, and before November, when its walk ends, so a test can run the logic without
        // setting the date.
        test::MakeTownWorld(s, towns, kMerchants, 1300 * kTicksPerYear + 90 * kDay);
        s.seat.ownSlot = 0;
        for (int t = 0; t < towns; ++t) {
            CTown& town = *s.world.GetTown(static_cast<uint32_t>(t));
            town.situation = t == kLeagueSeat ? TownSituation::kLeagueTown : 0;
        }
        CTown& seat = *s.world.GetTown(kLeagueSeat);
        seat.mayor = 0xFF; // no merchant: councillor 0 stands for him
        // The names, the rank value and the rank are four different numbers, so a mix-up of the
        // fields would show when they come back in the league command.
        seat.councilFirstName[0] = 7;
        seat.councilFamilyName[0] = 8;
        seat.councilRankValue[0] = 9;
        seat.councilRank[0] = 5;
    }

    CTown& Town(uint32_t t) { return *state.world.GetTown(t); }
    CMerchant& M(uint16_t m) { return *state.world.GetMerchant(m); }

    CEvent& Add(uint16_t type, uint32_t due) {
        // The event is scheduled first and filled in afterwards, in place. The parameters are
        // zeroed, and each caller sets the bytes that must not be 0.
        CEvent& e = *state.events.GetEvent(state.events.ScheduleIndex(due));
        e.type = type;
        e.params.fill(0);
        return e;
    }
    // A town logic due now, visiting `towns` with parameter byte `p` each;
    // the empty slots count no action done.
    CEvent& Logic(std::vector<uint8_t> towns, uint8_t p) {
        CEvent& e = Add(EREIGNIS_STADTLOGIK, state.world.tick);
        for (size_t i = 0; i < L::kTowns; ++i) {
            e.SetU8At(L::kTowns + i, i < towns.size() ? towns[i] : L::kEmptySlot);
            // A parameter of 0 in an empty slot stands for an action done, so the unused slots get
            // 0x11. With zeros there the logic would take its two actions for done and end.
            e.SetU8At(L::kParams + i, i < towns.size() ? p : 0x11);
        }
        return e;
    }
    CEvent& Action(uint8_t kind, uint8_t town) {
        // Builds an action directly, without a town logic before it. 0xFFFF means that no tax is
        // kept, 255 that there is no hunter yet.
        CEvent& e = Add(EREIGNIS_AKTIONDERSTADT, state.world.tick);
        e.SetU32At(A::kLatestEnd, state.world.tick + A::kLatestTicks);
        e.SetU32At(A::kGuaranteedEnd, state.world.tick + A::kGuaranteedTicks);
        e.SetU8At(A::kKind, kind);
        e.SetU8At(A::kTown, town);
        e.SetU16At(A::kSaved, 0xFFFF);
        e.SetU8At(A::kPatience, 6);
        e.SetU8At(A::kAttempts, 3);
        e.SetU8At(A::kHunter, 255);
        return e;
    }
    std::vector<const CEvent*> Pending(uint16_t type) const {
        // These pointers lead to the live events, so they show what later runs change and must not
        // be used once the queue is cleared.
        std::vector<const CEvent*> out;
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == type) out.push_back(state.events.GetEvent(i));
        return out;
    }
    std::vector<CLetter> LettersOf(int owner) const {
        // Copies the letters, so a list taken earlier does not see new ones and has to be fetched
        // again. The newest letter comes first.
        std::vector<CLetter> out;
        for (uint16_t i : state.letters.ListOf(owner)) out.push_back(*state.letters.GetLetter(i));
        return out;
    }
    // Runs the queue tick by tick until `pred` holds or `ticks` passed.
    bool RunUntil(uint32_t ticks, const std::function<bool()>& pred) {
        // The condition is tested before each tick and once more at the end. If it already holds,
        // nothing runs at all, and a limit of 2 means at most two dispatches.
        for (uint32_t t = 0; t < ticks; ++t) {
            if (pred()) return true;
            ++state.world.tick;
            DispatchEvents(state, state.world.tick);
        }
        return pred();
    }
    void Despair(CTown& t) {
        // All of the first three classes are deeply unhappy and short of goods. The fourth stays
        // at 0, so the logic's finding of despair does not need it.
        t.satisfaction = {-21, -21, -21, 0};
        t.supplyScore = {-21, -23, -25, 0};
    }

    // Public along with the helpers, because the case table's functions reach them through a
    // TownGrievances&. From the class gtest derives for a test, a protected member could not be
    // used that way.
    CGameState state;
};

} // namespace

// The rest depends on the parameter byte p of the visited town: p % 8 + 20 days and p ticks. p =
// 13 gives 25 days and 13 ticks, 6413 ticks in all; p = 7 gives the longest rest, 27 days and 7
// ticks.
TEST_F(TownGrievances, ATownWithoutGrievanceIsLeftTwentyToTwentySevenDays) {
    for (uint8_t p : {uint8_t{0}, uint8_t{7}, uint8_t{13}}) {
        CEvent& logic = Logic({1, 2, 3}, p);
        // Taken before the run, since the handler moves the due tick of the same event.
        const uint32_t due = logic.dueTick;
        ASSERT_TRUE(OnStadtlogik(state, 0, logic));
        EXPECT_EQ(logic.dueTick - due, (p % 8u + 20u) * kDay + p) << int{p};
        EXPECT_EQ(logic.U8At(L::kTowns), L::kEmptySlot);
        EXPECT_EQ(logic.U8At(L::kTowns + 1), 2) << "the next town waits its turn";
        EXPECT_EQ(logic.U8At(L::kParams), p);
        EXPECT_TRUE(Pending(EREIGNIS_AKTIONDERSTADT).empty());
        EXPECT_TRUE(state.outbox.empty());
        state.events.Clear();
    }
    // League towns are dropped from the list and never visited.
    CEvent& logic = Logic({0, 4, 5}, 3);
    // One run drops league town 0, goes on to visit town 4 and stops there, so two slots are empty
    // and town 5 is next.
    ASSERT_TRUE(OnStadtlogik(state, 0, logic));
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(logic.U8At(L::kTowns + i), L::kEmptySlot) << i;
    EXPECT_EQ(logic.U8At(L::kTowns + 2), 5);
}

// Each case gives one town one kind of trouble. The test then checks the action that is scheduled,
// the mark on the town and the command by which the host asks for a diet.
TEST_F(TownGrievances, WhatTheLogicFindsInATown) {
    struct Case {
        const char* what;
        std::function<void(TownGrievances&, CTown&)> setUp;
        uint8_t kind, value, scarceGood;
    };
    const Case cases[] = {
        {"despair", [](TownGrievances& f, CTown& t) { f.Despair(t); }, A::kPlunder, 0, 255},
        {"pirates near a content town",
         [](TownGrievances& f, CTown& t) {
             // Only nest 2 may be reported: nest 1 has a strength of 500, one less. The expected
             // value 2 is the nest's number.
             t.satisfaction = {11, 21, 21, 0};
             f.state.ships.MakeNest(2).strength = 501;
             f.state.ships.MakeNest(1).strength = 500;
         },
         A::kHuntSought, 2, 255},
        {"a trade taken over",
         [](TownGrievances& f, CTown& t) {
             const CKontor& k = *f.state.world.FindKontor(3, kOfficeTown, false);
             CBusiness& b = *f.state.world.GetBusiness(k.firstBusiness);
             b.workers = 151;
             t.production[b.type].typeEfficiency = 951;
         },
         A::kLocalTax, 255, 255},
        {"a good bought up",
         [](TownGrievances& f, CTown& t) {
             t.netOutflow[7] = 100;
             t.producedToday[7] = 1000;
             f.Town(1).demandToday[7] = 1999;
         },
         A::kScarceGood, 7, 7},
        {"a good bought up in a despairing town",
         [](TownGrievances& f, CTown& t) {
             // Both troubles are present and the scarce good is the one expected, so it comes
             // before despair.
             f.Despair(t);
             t.netOutflow[5] = 100;
             t.producedToday[5] = 1000;
         },
         A::kScarceGood, 5, 5},
    };
    CTown& t = Town(kOfficeTown);
    CBusiness& business = *state.world.GetBusiness(state.world.FindKontor(3, kOfficeTown, false)->firstBusiness);
    // A copy of the whole town from which the fields changed by the cases are put back, so no case
    // sees the trouble of the one before. The pirate nests of the second case are not removed and
    // stay for the later ones.
    const CTown before = t;
    const uint16_t workersBefore = business.workers;
    for (const Case& c : cases) {
        state.events.Clear();
        state.outbox.clear();
        t.satisfaction = before.satisfaction;
        t.supplyScore = before.supplyScore;
        t.netOutflow = before.netOutflow;
        t.producedToday = before.producedToday;
        t.production = before.production;
        t.scarceGood = 255;
        Town(1).demandToday = {};
        business.workers = workersBefore;
        // Runs after everything is put back and before the logic is made; in the other order the
        // trouble would be wiped out again.
        c.setUp(*this, t);
        CEvent& logic = Logic({kOfficeTown, 1, 2, 4}, 9);
        const uint32_t now = state.world.tick;
        ASSERT_TRUE(OnStadtlogik(state, 0, logic)) << c.what;
        const auto actions = Pending(EREIGNIS_AKTIONDERSTADT);
        ASSERT_EQ(actions.size(), 1u) << c.what;
        const CEvent& a = *actions[0];
        // The action starts one day and p ticks after the visit, with p = 9 here.
        EXPECT_EQ(a.dueTick, now + kDay + 9) << c.what;
        EXPECT_EQ(a.U8At(A::kKind), c.kind) << c.what;
        EXPECT_EQ(a.U8At(A::kTown), kOfficeTown) << c.what;
        // 5376 ticks are 21 days and 17152 ticks are 67 days, both counted from the action's own
        // due tick and not from the visit.
        EXPECT_EQ(a.U32At(A::kGuaranteedEnd), a.dueTick + 5376) << c.what;
        EXPECT_EQ(a.U32At(A::kLatestEnd), a.dueTick + 17152) << c.what;
        // A tax action keeps the town's old rate so that it can be put back at the end; the other
        // kinds hold 0xFFFF.
        EXPECT_EQ(a.U16At(A::kSaved), c.kind == A::kLocalTax ? t.localTax : 0xFFFF) << c.what;
        // With p = 9 the remainder is 1, so the patience is 1 + 1 + 5 = 7 and the attempts below
        // are 1 + 2 = 3.
        EXPECT_EQ(a.U8At(A::kPatience), 9 % 8 + 1 + 5) << c.what;
        EXPECT_EQ(a.U8At(A::kAttempts), 9 % 8 + 2) << c.what;
        EXPECT_EQ(a.U8At(A::kHunter), 255) << c.what;
        EXPECT_EQ(t.scarceGood, c.scarceGood) << c.what;
        // The host asks the league for a diet about it, the councillor of
        // the league town speaking.
        ASSERT_EQ(state.outbox.size(), 1u) << c.what;
        const Cmd& reason = state.outbox[0];
        EXPECT_EQ(reason.id, kScheduleLeagueReason);
        // The day of the diet reason and the lowest byte of a3 are checked as ranges, 5 to 12 days
        // and 2 to 5; the rest of the command has exact values.
        EXPECT_GE(static_cast<uint32_t>(reason.a1), now + 5 * kDay) << c.what;
        EXPECT_LE(static_cast<uint32_t>(reason.a1), now + 12 * kDay) << c.what;
        EXPECT_EQ(reason.a2, Cmd::Pack8(kOfficeTown, c.kind, c.value, 0)) << c.what;
        EXPECT_GE(Cmd::Byte(reason.a3, 0), 2) << c.what;
        EXPECT_LE(Cmd::Byte(reason.a3, 0), 5) << c.what;
        // The cast to unsigned keeps the shift from bringing in sign bits. What is left are the
        // councillor's two names and his town, and a4 holds his rank value and rank.
        EXPECT_EQ(static_cast<uint32_t>(reason.a3) >> 8, Cmd::Pack8(7, 8, kLeagueSeat, 0)) << c.what;
        EXPECT_EQ(reason.a4, Cmd::Pack8(9, 5, 0, 0)) << c.what;
    }
}

// A visit that starts an action also empties the next two slots and adds 60 days to the usual
// rest. With p = 12 that is 60 + 24 = 84 days and 12 ticks, 21516 ticks in all.
TEST_F(TownGrievances, AfterAnActionTheNextTwoTownsAreSkippedAndTheLogicRestsLonger) {
    Despair(Town(1));
    CEvent& logic = Logic({1, 2, 3, 4}, 12);
    const uint32_t due = logic.dueTick;
    ASSERT_TRUE(OnStadtlogik(state, 0, logic));
    EXPECT_EQ(logic.dueTick - due, 60 * kDay + (12 % 8 + 20) * kDay + 12);
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(logic.U8At(L::kTowns + i), L::kEmptySlot) << i;
    EXPECT_EQ(logic.U8At(L::kTowns + 3), 4);
    // This zero in a slot now empty is what later runs count as an action done. The slot after it
    // was skipped, keeps its 12 and does not count.
    EXPECT_EQ(logic.U8At(L::kParams), 0) << "the visit that started an action is marked";
    EXPECT_EQ(logic.U8At(L::kParams + 1), 12);
    // The last slots skip only what there is: none after the eighth.
    state.events.Clear();
    state.outbox.clear();
    Despair(Town(4));
    CEvent& late = Logic({}, 1);
    late.SetU8At(L::kTowns + 7, 4);
    late.SetU8At(L::kParams + 7, 1);
    const uint32_t lateDue = late.dueTick;
    ASSERT_TRUE(OnStadtlogik(state, 0, late));
    // The town stands in the last slot, so there is nothing to skip and the 60 days fall away: 21
    // days and 1 tick remain, although an action was started.
    EXPECT_EQ(late.dueTick - lateDue, (1 + 20) * kDay + 1);
}

TEST_F(TownGrievances, WithoutASpeakerNoDietReasonIsAsked) {
    // The league town's mayor is the human player: he never speaks.
    Town(kLeagueSeat).mayor = 0;
    // Despair makes sure that there is an action to start, so the empty outbox comes from the
    // missing speaker and not from a lack of trouble.
    Despair(Town(2));
    CEvent& logic = Logic({2}, 0);
    ASSERT_TRUE(OnStadtlogik(state, 0, logic));
    EXPECT_EQ(Pending(EREIGNIS_AKTIONDERSTADT).size(), 1u);
    EXPECT_TRUE(state.outbox.empty());
    // A client starts the same action and asks for nothing.
    state.events.Clear();
    // The speaker is back, so the seat is the only cause left for the silence. The action itself
    // belongs to the shared game and has to start on each machine, while the request is a command
    // and must come from the host alone.
    Town(kLeagueSeat).mayor = 0xFF;
    state.seat.ownSlot = 1;
    CEvent& again = Logic({2}, 0);
    ASSERT_TRUE(OnStadtlogik(state, 0, again));
    EXPECT_EQ(Pending(EREIGNIS_AKTIONDERSTADT).size(), 1u);
    EXPECT_TRUE(state.outbox.empty());
}

// Each case gives one cause to end the walk, and each end must ask for next year's walk; otherwise
// the grievances would stop for good. Day 304, counted from 0, is 1 November.
TEST_F(TownGrievances, TheWalkEndsInNovemberWhenNoTownIsLeftOrAfterTwoActions) {
    struct Case {
        const char* what;
        uint32_t day;
        std::vector<uint8_t> towns;
        int actionsDone;
    };
    const Case cases[] = {
        {"November", 304, {1, 2}, 0},
        {"no town left", 100, {}, 0},
        {"two actions done", 100, {1, 2}, 2},
    };
    for (const Case& c : cases) {
        state.events.Clear();
        state.outbox.clear();
        state.world.tick = 1300 * kTicksPerYear + c.day * kDay + 3;
        CEvent& logic = Logic(c.towns, 5);
        // Writes zeros into the last slots, 7 and then 6. They are empty in these cases, which is
        // how a finished action is marked.
        for (int i = 0; i < c.actionsDone; ++i) logic.SetU8At(L::kParams + 7 - static_cast<size_t>(i), 0);
        EXPECT_FALSE(OnStadtlogik(state, 0, logic)) << c.what;
        ASSERT_EQ(state.outbox.size(), 1u) << c.what;
        EXPECT_EQ(state.outbox[0].id, kScheduleTownLogic) << c.what;
    }
    // One action done is not yet the end.
    state.events.Clear();
    state.outbox.clear();
    CEvent& logic = Logic({1, 2}, 5);
    // A single mark, with the other slots as in the last case, shows that the limit is two and not
    // one.
    logic.SetU8At(L::kParams + 7, 0);
    EXPECT_TRUE(OnStadtlogik(state, 0, logic));
}

TEST_F(TownGrievances, NextYearsWalkIsScheduledInPlayButNeverTwice) {
    state.world.tick = 1300 * kTicksPerYear + 310 * kDay;
    // Setting the tick by hand does not bring the date along, and the year after the current one
    // is wanted here.
    state.world.UpdateDate();
    Cmd cmd(kScheduleTownLogic, 3, 17, 0x55, 0xAA);
    cmd.sender = 0;
    ExecuteCommand(state, cmd);
    const auto logic = Pending(EREIGNIS_STADTLOGIK);
    ASSERT_EQ(logic.size(), 1u);
    // a1 gives days after day 59 of the next year and a2 the tick in the day: day 59 + 3 of 1301,
    // tick 17.
    EXPECT_EQ(logic[0]->dueTick, (1301 * kDaysPerYear + 59 + 3) * kDay + 17);
    // A walk is already pending, so the same command changes nothing. This keeps a repeated
    // request from running two walks side by side.
    ExecuteCommand(state, cmd);
    EXPECT_EQ(Pending(EREIGNIS_STADTLOGIK).size(), 1u);
    // Values the host never draws, or a client asking, are refused.
    state.events.Clear();
    // One value just below 0 and one just above 0x7FFF. The queue was cleared before, so the
    // refusal cannot come from a walk already pending.
    for (int32_t bad : {-1, 0x8000}) {
        Cmd odd = cmd;
        odd.a3 = bad;
        ExecuteCommand(state, odd);
        EXPECT_TRUE(Pending(EREIGNIS_STADTLOGIK).empty()) << bad;
    }
    // The odd values went into copies, so this command is still the one accepted above, and only
    // its sender is wrong.
    cmd.sender = 1;
    ExecuteCommand(state, cmd);
    EXPECT_TRUE(Pending(EREIGNIS_STADTLOGIK).empty());
}

// A run on day 20 moves itself to day 59 and keeps its tick in the day, 40. Town 1 is in despair
// but stays in its slot and no action starts, so the visit is put off and not lost.
TEST_F(TownGrievances, ARunBeforeMarchWaitsForDay59) {
    state.world.tick = 1300 * kTicksPerYear + 20 * kDay + 40;
    Despair(Town(1));
    CEvent& logic = Logic({1}, 0);
    ASSERT_TRUE(OnStadtlogik(state, 0, logic));
    EXPECT_EQ(logic.dueTick, 1300 * kTicksPerYear + 59 * kDay + 40);
    EXPECT_EQ(logic.U8At(L::kTowns), 1);
    EXPECT_TRUE(Pending(EREIGNIS_AKTIONDERSTADT).empty());
}

// The human merchant's office is made for this test, and the computer merchant's stands there
// already. The goods are not destroyed: what leaves the human office must turn up in the town's
// stores, weapons included.
TEST_F(TownGrievances, APlunderTakesEverythingFromHumanOfficesOnly) {
    CKontor& human = *state.world.FindKontor(0, kOfficeTown, true);
    CKontor& computer = *state.world.FindKontor(3, kOfficeTown, false);
    CTown& t = Town(kOfficeTown);
    human.stock = {};
    human.stock[0] = 4000;
    human.stock[3] = 150;
    human.weaponStock[2] = 2000;
    computer.stock[0] = 6000;
    const int32_t townGrain = t.stock[0], townBeer = t.stock[3], townGuns = t.weaponStock[2];
    M(0).homeTown = 1;
    CEvent& plunder = Action(A::kPlunder, kOfficeTown);
    // The action is due now, but RunUntil moves the tick on before it dispatches, so the plunder
    // comes one tick later.
    ASSERT_TRUE(RunUntil(2, [&] { return human.stock[0] == 0; }));
    EXPECT_EQ(human.stock[3], 0);
    EXPECT_EQ(human.weaponStock[2], 0);
    EXPECT_EQ(t.stock[0], townGrain + 4000);
    EXPECT_EQ(t.stock[3], townBeer + 150);
    EXPECT_EQ(t.weaponStock[2], townGuns + 2000);
    EXPECT_EQ(computer.stock[0], 6000);
    const auto letters = LettersOf(0);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].type, 67);
    EXPECT_EQ(letters[0].key, 1);
    EXPECT_EQ(letters[0].U16At(8), kOfficeTown);
    // After a successful raid the guaranteed time is over, one of the three attempts is used up
    // and the latest end is at most 1792 ticks, seven days, away.
    EXPECT_EQ(plunder.U32At(A::kGuaranteedEnd), 0u);
    EXPECT_EQ(plunder.U8At(A::kAttempts), 2);
    EXPECT_LE(plunder.U32At(A::kLatestEnd), state.world.tick + 1792);
    // Too little to speak of: taken without a letter.
    human.stock[4] = 199;
    // The plunder is still running and strikes again within two ticks. It takes the 199 units as
    // well, but the number of letters stays at one.
    ASSERT_TRUE(RunUntil(2, [&] { return human.stock[4] == 0; }));
    EXPECT_EQ(LettersOf(0).size(), 1u);
}

// Runs both kinds in a quiet town and in one with the 0x200 bit set. When its time is up, the
// action puts back what it changed in the town; then it ends in the quiet town and goes on as a
// plunder in the other.
TEST_F(TownGrievances, AScarceGoodOrTaxActionEndsOrTurnsIntoAPlunder) {
    for (bool unrest : {false, true}) {
        for (uint8_t kind : {A::kScarceGood, A::kLocalTax}) {
            state.events.Clear();
            CTown& t = Town(2);
            t.scarceGood = 7;
            t.localTax = 9;
            t.situation = 0x2000000 | (unrest ? 0x200u : 0u);
            t.supplyScore = {-9, -9, -9, 0};
            CEvent& a = Action(kind, 2);
            // The kept rate of 4 differs from the current 9, so the test can see it being put
            // back.
            a.SetU16At(A::kSaved, kind == A::kLocalTax ? 4 : 0xFFFF);
            // While it runs it looks again every three days.
            uint32_t due = a.dueTick;
            ASSERT_TRUE(OnAktionderstadt(state, 0, a));
            EXPECT_EQ(a.dueTick, due + 768);
            // Both ends are set to the present tick, so the next run finds the time used up.
            a.SetU32At(A::kGuaranteedEnd, state.world.tick);
            a.SetU32At(A::kLatestEnd, state.world.tick);
            due = a.dueTick;
            // The handler returns false when the event is over, so the result must equal `unrest`:
            // only the restless town keeps the event, now as a plunder due five ticks later.
            EXPECT_EQ(OnAktionderstadt(state, 0, a), unrest) << int{kind};
            if (kind == A::kScarceGood) {
                EXPECT_EQ(t.scarceGood, 255);
            } else {
                EXPECT_EQ(t.localTax, 4);
                EXPECT_EQ(t.situation & 0x2000000u, 0u);
            }
            if (unrest) {
                EXPECT_EQ(a.U8At(A::kKind), A::kPlunder);
                EXPECT_EQ(a.dueTick, due + 5);
            }
        }
    }
    // A restless town that goes short turns on nobody.
    state.events.Clear();
    // Here another bit is set, 0x400, and one class is down to -10. The action must end without a
    // plunder.
    Town(2).situation = 0x400;
    Town(2).supplyScore = {-9, -10, -9, 0};
    CEvent& a = Action(A::kScarceGood, 2);
    a.SetU32At(A::kGuaranteedEnd, 0);
    a.SetU32At(A::kLatestEnd, 0);
    EXPECT_FALSE(OnAktionderstadt(state, 0, a));
}

// The hunt goes through two stages: it looks for a ship near the town, then follows the title of
// that ship's owner from the value noted at the start. The reward comes at a rise of four, here
// from 10 to 14.
TEST_F(TownGrievances, APirateHuntPaysOnceTheHuntersTitleRoseByFour) {
    const uint8_t town = 2;
    TownTableEntry& entry = state.townTable.Edit(state.world.townTableIndex[town]);
    entry.approachX = 400;
    entry.approachY = 300;
    uint16_t shipIndex = 0xFFFF;
    CShip& ship = *state.ships.AllocShip(state.world, state.townTable, &shipIndex, 0, ShipKind::InPort);
    InitNewShip(Town(0), ship, 0);
    ship.owner = 0;
    // The old first ship is linked behind the new one before the head changes; the other way round
    // the merchant's earlier ships would drop out of his list.
    ship.nextOfOwner = M(0).firstShip;
    M(0).firstShip = shipIndex;
    ship.nameIndex = 42;
    ship.SetChartPos(400 + 470, 300);
    ship.state = kShipAtSea;
    M(0).titleScore = 10;
    M(0).homeTown = 1;
    const int32_t cash = M(0).cash;

    CEvent& hunt = Action(A::kHuntSought, town);
    // Too far off: the hunt keeps looking.
    ship.SetChartPos(400 + 481, 300);
    ASSERT_TRUE(OnAktionderstadt(state, 0, hunt));
    EXPECT_EQ(hunt.U8At(A::kKind), A::kHuntSought);
    ship.SetChartPos(400 + 470, 300);
    const int shipsBefore = state.ships.CountPirateNestShips();
    uint32_t due = hunt.dueTick;
    ASSERT_TRUE(OnAktionderstadt(state, 0, hunt));
    // The hunt comes again after 128 + 512 = 640 ticks, two and a half days.
    EXPECT_EQ(hunt.dueTick, due + 128 + 512);
    EXPECT_EQ(hunt.U8At(A::kKind), A::kHuntRunning);
    EXPECT_EQ(hunt.U8At(A::kHunter), 0);
    // In a hunt this field holds the name of the hunter's ship, 42, which the letter repeats.
    EXPECT_EQ(hunt.U16At(A::kSaved), 42);
    const int shipsAfter = state.ships.CountPirateNestShips();
    EXPECT_GT(shipsAfter, shipsBefore);

    // The hunter hears of it once, and pirates keep coming near him.
    ASSERT_TRUE(OnAktionderstadt(state, 0, hunt));
    // The second run must bring no second letter, while the two runs together add two more ships
    // to the nests.
    ASSERT_TRUE(OnAktionderstadt(state, 0, hunt));
    auto letters = LettersOf(0);
    ASSERT_EQ(letters.size(), 1u);
    EXPECT_EQ(letters[0].type, 65);
    EXPECT_EQ(letters[0].key, 1);
    EXPECT_EQ(letters[0].U16At(8), town);
    EXPECT_EQ(letters[0].U16At(10), 42);
    EXPECT_EQ(hunt.U8At(A::kTitleAtStart), 10);
    EXPECT_EQ(state.ships.CountPirateNestShips(), shipsAfter + 2);
    // A rise of three is one short, so nothing is paid and the hunt goes on.
    M(0).titleScore = 13;
    ASSERT_TRUE(OnAktionderstadt(state, 0, hunt));
    EXPECT_EQ(M(0).cash, cash);
    M(0).titleScore = 14;
    EXPECT_FALSE(OnAktionderstadt(state, 0, hunt));
    EXPECT_EQ(M(0).cash, cash + 4000);
    EXPECT_EQ(M(0).accounts[kAccOtherReceipts], 4000);
    letters = LettersOf(0);
    ASSERT_EQ(letters.size(), 2u);
    EXPECT_EQ(letters[0].type, 66);
    EXPECT_EQ(letters[0].U16At(10), 4000);
}

namespace {

// Forty towns, every fifth of the league, a few of the others in trouble,
// with the year's walk asked for as a new game asks for it.
std::unique_ptr<CGameState> GrievanceYear() {
    // The state depends on nothing but the fixed seed and the values set here, so two calls give
    // the same game. Towns 9 and 37 are both in despair and short of good 12, and towns such as 5
    // and 25 are in despair but belong to the league, which the walk leaves out.
    auto s = std::make_unique<CGameState>();
    test::MakeTownWorld(*s, 40, kMerchants, 1300 * kTicksPerYear + 2 * kDay);
    s->seat.ownSlot = 0;
    s->rand.Seed(77);
    for (uint32_t t = 0; t < 40; ++t) {
        CTown& town = *s->world.GetTown(t);
        // The 0x200 bit lets an action about a scarce good turn into a plunder when it ends.
        town.situation = t % 5 == 0 ? TownSituation::kLeagueTown : 0x200u;
        if (t % 4 == 1) {
            town.satisfaction = {-21, -21, -21, 0};
            town.supplyScore = {-21, -23, -25, 0};
        }
        if (t % 7 == 2) {
            town.netOutflow[12] = 500;
            town.producedToday[12] = 4000;
        }
    }
    // The human player keeps an office with grain in every town.
    for (uint32_t t = 1; t < 40; ++t) s->world.FindKontor(0, static_cast<uint16_t>(t), true)->stock[0] = 8000;
    // All four values stay below 0x8000; the test of the refused commands shows that a greater one
    // can be turned down.
    Cmd cmd(kScheduleTownLogic, 0x1234, 0x5678, 0x1ABC, 0x5EF0);
    cmd.sender = 0;
    ExecuteCommand(*s, cmd);
    return s;
}

void RunDays(CGameState& s, uint32_t days) {
    for (uint32_t t = 0; t < days * kTicksPerDay; ++t) {
        ++s.world.tick;
        // The date moves on with the first tick of a day and before the events run, so events at
        // that tick already see the new day.
        if (s.world.tick % kTicksPerDay == 0) s.world.UpdateDate();
        DispatchEvents(s, s.world.tick);
        // Commands asked for by events are carried out in the same tick, as if they came from the
        // host. Each is copied because the sender is filled in here, and the box is emptied so
        // that none runs twice.
        for (Cmd cmd : s.outbox) {
            cmd.sender = 0;
            ExecuteCommand(s, cmd);
        }
        s.outbox.clear();
    }
}

} // namespace

// Three games have to stay in step: two built alike, and one loaded from the first at half way. A
// value that is missing from the save would make the loaded game drift apart during the second 200
// days.
TEST(TownGrievanceYear, AYearOfFortyTownsRunsTheSameTwiceAndAfterALoad) {
    auto first = GrievanceYear();
    auto second = GrievanceYear();
    RunDays(*first, 200);
    RunDays(*second, 200);
    ASSERT_EQ(test::HashState(*first), test::HashState(*second));
    // The walk found its towns: offices were plundered.
    int plundered = 0;
    for (uint16_t i : first->letters.ListOf(0)) plundered += first->letters.GetLetter(i)->type == 67;
    EXPECT_GT(plundered, 0);

    // Saved mid-year and loaded, the game goes on as the one never saved.
    ByteWriter w;
    // The blocks go into one stream one after another, so the loading loop below must take them in
    // the same order.
    for (const SaveBlock& b : SaveBlocks()) b.save(*first, w);
    auto loaded = std::make_unique<CGameState>();
    loaded->seat.ownSlot = 0;
    ByteReader r(w.Data());
    for (const SaveBlock& b : SaveBlocks()) {
        std::string error;
        ASSERT_TRUE(b.load(*loaded, r, kSaveVersion, &error)) << b.name << ": " << error;
    }
    // Runs after all the blocks are read and before the first comparison.
    AfterLoadBlocks(*loaded, false);
    // The statistics and the state of the random numbers are carried over by hand. Without the
    // second the loaded game would draw other numbers from the first tick on.
    loaded->statistics = first->statistics;
    loaded->rand.Seed(first->rand.State());
    // Compared before the game goes on, so a fault in saving or loading shows up here and not as a
    // difference 200 days later.
    ASSERT_EQ(test::SharedGameHash(*loaded), test::SharedGameHash(*first));
    RunDays(*first, 200);
    RunDays(*second, 200);
    RunDays(*loaded, 200);
    EXPECT_EQ(test::HashState(*first), test::HashState(*second));
    EXPECT_EQ(test::SharedGameHash(*loaded), test::SharedGameHash(*first));
    // Next year's walk was asked for and waits for March.
    int walks = 0;
    for (uint16_t i : first->events.PendingIndices()) {
        const CEvent& e = *first->events.GetEvent(i);
        if (e.type != EREIGNIS_STADTLOGIK) continue;
        ++walks;
        // The game began on day 2 and has run 400 days, so it is now day 37 of 1301. That is
        // before day 59, and the walk for that year must still be waiting, exactly once.
        EXPECT_GE(e.dueTick, (1301 * kDaysPerYear + 59) * kTicksPerDay);
    }
    EXPECT_EQ(walks, 1);
}
