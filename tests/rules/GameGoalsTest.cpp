// The goal of a free game: each kind of goal checked when it should be, the
// end presented with its winner, and the game-over ranking that decides the
// goals that rank the players.

#include "rules/EventDispatch.h"
#include "rules/GameGoals.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

namespace {

constexpr uint32_t kDay = kTicksPerDay;

// Keeps what the goals send to the display. The two texts are not kept, since they arrive as views
// that may not outlive the call.
struct EndRecorder : IGameView {
    void InterruptForEvent(uint16_t merchant, int, int, int, int kind, uint16_t) override {
        interrupts.push_back({merchant, kind});
    }
    void ClearFastTimeRequest() override { ++fastTimeCleared; }
    void ShowEventPicture(int kind, int a, int b, std::string_view, std::string_view) override { shown.push_back({kind, a, b}); }
    std::vector<std::array<int, 2>> interrupts;
    std::vector<std::array<int, 3>> shown;
    int fastTimeCleared = 0;
};

class GameGoals : public ::testing::Test {
protected:
    void SetUp() override {
        // 59 days into the year is 1 March (31 + 28), which the monthly check below relies on.
        state.world.Clear(1300 * kTicksPerYear + 59 * kDay);
        for (uint8_t t = 0; t < 3; ++t) state.world.AppendTown(t, 0, state.names);
        // Merchants 0..19 stand for the world; 20 and 21 are humans, 22 a
        // computer player.
        for (int m = 0; m < 23; ++m)
            state.world.AddMerchant(static_cast<uint8_t>(m % 3), m == 20 || m == 21 ? 0 : 1, 3, 4);
        state.world.setupPhase = 0;
        state.world.UpdateDate();
        // Player 21 sits at this machine, so a win by 21 shows kPictureWon and a win by 20 shows
        // kPictureEnded.
        state.seat.localMerchant = 21;
        previous = SetGameView(&view);
        // The goal alone: other events wait a day at a time.
        RegisterGameGoalEvents(handlers);
    }
    // The view is a member of the fixture and dies with it, so the old one has to be back in place
    // first.
    void TearDown() override { SetGameView(previous); }

    // Returns an index, which still finds the slot for Ended after the event is freed. The limit
    // is a code, not a count of ticks: 0 stands for one year, 16 for 70,000, and 14 and 19 set no
    // end.
    uint16_t Goal(uint16_t kind, uint16_t limit, uint32_t due) {
        const uint16_t i = state.events.ScheduleIndex(due);
        CEvent& e = *state.events.GetEvent(i);
        e.type = EREIGNIS_ENDBEDINGUNG;
        e.params.fill(0);
        e.SetU16At(goal::kKind, kind);
        e.SetU16At(goal::kLimit, limit);
        return i;
    }
    CEvent& Ev(uint16_t i) { return *state.events.GetEvent(i); }
    bool Ended(uint16_t i) { return Ev(i).type == kFreeEventType; }
    // The length of a month depends on the date and the date on the tick, so both are brought up
    // to date before the events run.
    void RunAt(uint32_t tick) {
        state.world.tick = tick;
        state.world.UpdateDate();
        DispatchEvents(state, handlers, tick);
    }

    CGameState state;
    CEventHandlerTable handlers;
    EndRecorder view;
    IGameView* previous = nullptr;
};

TEST_F(GameGoals, RankFourInTheHomeTownWinsAndRankFiveDoesNot) {
    CMerchant& m = *state.world.GetMerchant(20);
    m.townRank[m.homeTown] = 5;
    state.world.GetMerchant(3)->townRank[0] = 4; // never a player
    const uint32_t now = state.world.tick;
    const uint16_t g = Goal(goal::kRankInHomeTown, 14, now);
    RunAt(now);
    ASSERT_FALSE(Ended(g));
    // March: a month of 31 days.
    EXPECT_EQ(Ev(g).dueTick, now + 31 * kDay);
    m.townRank[m.homeTown] = 4;
    RunAt(Ev(g).dueTick);
    ASSERT_TRUE(Ended(g));
    ASSERT_EQ(view.shown.size(), 1u);
    // The values are the picture, the winner and a 1 that goes with kPictureEnded; a game won by
    // the local player has 0 there. The news below goes to the local player 21, though 20 won.
    EXPECT_EQ(view.shown[0], (std::array<int, 3>{goal::kPictureEnded, 20, 1}));
    EXPECT_EQ(view.fastTimeCleared, 1);
    ASSERT_EQ(view.interrupts.size(), 1u);
    EXPECT_EQ(view.interrupts[0], (std::array<int, 2>{21, goal::kEndNews}));
}

TEST_F(GameGoals, ATimeLimitEndsTheGameLostAndBoundsTheChecks) {
    const uint32_t start = state.world.startTick;
    const uint16_t g = Goal(goal::kRankInHomeTown, 16 /* 70,000 ticks */, start + kDay);
    RunAt(start + kDay);
    ASSERT_FALSE(Ended(g));
    uint32_t due = Ev(g).dueTick;
    // Follows the event's own due ticks, so a check put off beyond the limit fails at once. After
    // the last run the due tick is read from a freed event, but the loop ends before using it.
    while (!Ended(g)) {
        ASSERT_LE(due, start + 70000);
        RunAt(due);
        due = Ev(g).dueTick;
    }
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], (std::array<int, 3>{goal::kPictureEnded, 23, 1})) << "nobody: the merchant count";
}

TEST_F(GameGoals, MayorAndAldermanGoalsWaitForTheirElections) {
    const uint32_t now = state.world.tick;
    const uint16_t mayor = Goal(goal::kMayor, 14, now);
    const uint16_t alderman = Goal(goal::kAlderman, 14, now);
    RunAt(now);
    // No election pending: a day later.
    EXPECT_EQ(Ev(mayor).dueTick, now + kDay);
    EXPECT_EQ(Ev(alderman).dueTick, now + kDay);

    CEvent* bm = state.events.Schedule(now + 40 * kDay);
    bm->type = EREIGNIS_BM_WAHL;
    bm->params.fill(0);
    CEvent* ae = state.events.Schedule(now + 70 * kDay);
    ae->type = EREIGNIS_AELDERMANNWAHL;
    ae->params.fill(0);
    RunAt(now + kDay);
    // The check falls one tick after the election, so the new office holder is known by then: an
    // election on day 40 gives 40 * kDay + 1.
    EXPECT_EQ(Ev(mayor).dueTick, now + 40 * kDay + 1);
    EXPECT_EQ(Ev(alderman).dueTick, now + 70 * kDay + 1);

    state.world.GetTown(2)->mayor = 21;
    state.world.aldermanMerchant = 5; // not a player
    // Only the mayor goal is due at this tick; the alderman goal still waits for day 70.
    RunAt(now + 40 * kDay + 1);
    EXPECT_TRUE(Ended(mayor));
    EXPECT_FALSE(Ended(alderman));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0], (std::array<int, 3>{goal::kPictureWon, 21, 0})) << "the local player won";
}

TEST_F(GameGoals, ComputerPlayersWinOnlyInAGameOfType3AndOnlyFromIndex20) {
    for (uint8_t type : {CGameSettings::kHotseat, CGameSettings::kSinglePlayer}) {
        SCOPED_TRACE(int(type));
        // The hotseat round leaves its goal open, and without clearing it would run again in the
        // next round.
        state.events.Clear();
        view.shown.clear();
        state.settings.gameType = type;
        state.world.aldermanMerchant = 22;
        const uint16_t g = Goal(goal::kAlderman, 14, state.world.tick);
        RunAt(state.world.tick);
        EXPECT_EQ(Ended(g), type == CGameSettings::kSinglePlayer);
        state.events.Clear();
        state.world.aldermanMerchant = 19;
        const uint16_t h = Goal(goal::kAlderman, 14, state.world.tick);
        RunAt(state.world.tick);
        EXPECT_FALSE(Ended(h));
    }
}

TEST_F(GameGoals, PopulationIsCheckedAtTheStartOfEachDay) {
    state.world.GetTown(0)->population = 69999;
    const uint32_t now = state.world.tick + 77;
    const uint16_t g = Goal(goal::kPopulation, 16, now);
    RunAt(now);
    ASSERT_FALSE(Ended(g));
    // The mask drops the low eight bits, so a check made 77 ticks into a day is followed by one at
    // a day's start, not 77 ticks after it.
    EXPECT_EQ(Ev(g).dueTick, (now + kDay) & ~0xFFu);
    // Limit 16 means 70,000 here too, but as inhabitants of all towns together: 69,999 + 1 reaches
    // it.
    state.world.GetTown(1)->population = 1;
    RunAt(Ev(g).dueTick);
    EXPECT_TRUE(Ended(g));
}

TEST_F(GameGoals, RankingAndWealthGoalsNeedAFiniteLimit) {
    const uint32_t now = state.world.tick;
    const uint16_t ranking = Goal(goal::kRanking, 14, now);
    const uint16_t wealth = Goal(goal::kCompanyValue, 19, now);
    const uint16_t timed = Goal(goal::kCompanyValue, 0, now);
    RunAt(now);
    // With no end set, these two goals cannot be decided and only come up again a year later.
    // Limit 0 is one year counted from the start of the game.
    EXPECT_EQ(Ev(ranking).dueTick, now + kTicksPerYear);
    EXPECT_EQ(Ev(wealth).dueTick, now + kTicksPerYear);
    EXPECT_EQ(Ev(timed).dueTick, state.world.startTick + kTicksPerYear);
    state.world.GetMerchant(20)->companyValue = 500;
    state.world.GetMerchant(21)->companyValue = 500;
    // The richest of all, but below index 20 and so not in the running.
    state.world.GetMerchant(4)->companyValue = 900000;
    RunAt(Ev(timed).dueTick);
    EXPECT_TRUE(Ended(timed));
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0][1], 20) << "the first of equal company values";
}

TEST_F(GameGoals, TheRankingGoalIsWonByTheFirstOfTheRankingOnEveryMachine) {
    state.world.GetMerchant(21)->companyValue = 1000000;
    const std::vector<PlayerRankEntry> ranking = RankPlayerMerchants(state, false);
    ASSERT_EQ(ranking.size(), 3u);
    EXPECT_EQ(ranking[0].merchant, 21);
    // The winner must not depend on who sits at the machine; only the picture does. 0xFFFF matches
    // none of the merchants.
    for (uint32_t local : {21u, 20u, 0xFFFFu}) {
        SCOPED_TRACE(local);
        state.events.Clear();
        view.shown.clear();
        state.seat.localMerchant = local;
        const uint16_t g = Goal(goal::kRanking, 0, state.world.tick);
        RunAt(state.world.startTick + kTicksPerYear);
        ASSERT_TRUE(Ended(g));
        ASSERT_EQ(view.shown.size(), 1u);
        EXPECT_EQ(view.shown[0][1], 21);
        EXPECT_EQ(view.shown[0][0], local == 21 ? goal::kPictureWon : goal::kPictureEnded);
    }
}

TEST_F(GameGoals, AnUnknownGoalEndsWithoutEffect) {
    const uint16_t g = Goal(7, 0, state.world.tick);
    RunAt(state.world.tick);
    // An unknown kind is freed rather than put off, or it would keep coming back.
    EXPECT_TRUE(Ended(g));
    EXPECT_TRUE(view.shown.empty());
}

// ---------------------------------------------------------------------------
// The ranking.

TEST_F(GameGoals, WealthCountsByItsSquareRootAndAReachedGoalByReputation) {
    CMerchant& m = *state.world.GetMerchant(20);
    auto scoreOf = [&](bool reached) {
        for (const PlayerRankEntry& e : RankPlayerMerchants(state, reached))
            if (e.merchant == 20) return e;
        return PlayerRankEntry{};
    };
    m.companyValue = 0;
    m.standing[0] = 50.0f;
    const PlayerRankEntry base = scoreOf(false);
    ASSERT_EQ(base.reputation, 100);
    // Wealth below 40,000 leaves his standing figure as it is.
    for (auto [wealth, points] : {std::pair{10000, 10}, {-10000, -10}, {99, 0}, {39999, 19}}) {
        SCOPED_TRACE(wealth);
        m.companyValue = wealth;
        // Wealth gives a tenth of its square root, cut to a whole number and with its sign kept:
        // 10,000 gives 100 / 10 = 10, and 39,999 gives 19.99, so 19. The score does not go below
        // 0.
        EXPECT_EQ(scoreOf(false).score, std::max(base.score + points, 0));
    }
    m.companyValue = 0;
    // Reputation counts twice, and three times once the goal is reached: 3 * 100 - 2 * 100 = 100.
    EXPECT_EQ(scoreOf(true).score, base.score + 100) << "a reputation of 100 adds 300 points, not 200";
}

TEST_F(GameGoals, TheTableShowsEveryHumanAndTheBestComputerTraders) {
    // One human (21 is made a computer trader) and twelve computer traders.
    for (int m = 0; m < 11; ++m) state.world.AddMerchant(0, 1, 3, 4);
    state.world.GetMerchant(21)->computerFlags = 1;
    // The score takes a root, so squares make the wealth points rise evenly with the index and
    // keep the traders from tying.
    for (uint16_t i = 21; i < state.world.GetMerchantCount(); ++i)
        state.world.GetMerchant(i)->companyValue = 100000 * (i - 20) * (i - 20);
    state.world.GetMerchant(20)->companyValue = 0;
    const std::vector<PlayerRankEntry> ranking = RankPlayerMerchants(state, false);
    ASSERT_EQ(ranking.size(), 14u);
    int shown = 0;
    for (const PlayerRankEntry& e : ranking) shown += e.shown;
    EXPECT_EQ(shown, 8);
    // The seven richest computer traders best first, then the human.
    for (int place = 0; place < 7; ++place) EXPECT_EQ(ranking[place].merchant, 33 - place) << place;
    // The human has no wealth yet comes before the computer traders 21 to 26, since those are not
    // shown and stand behind the shown entries.
    EXPECT_EQ(ranking[7].merchant, 20);
    EXPECT_FALSE(ranking[7].computerTrader);
    // A seat left free is no computer trader.
    state.world.GetMerchant(33)->computerFlags = 0x8001;
    // 0x8001 has the top bit set beside bit 0, and the top bit decides.
    EXPECT_FALSE(RankPlayerMerchants(state, false)[0].computerTrader);
}

} // namespace
