// A year of forty towns with their mayor elections, the alderman election,
// council sessions on every subject and a league diet with the levy it
// carries: the same start gives the same state, and a game saved and loaded
// halfway runs on to the state the unbroken game reaches.

#include "TownDayKit.h"

#include "common/ByteStream.h"
#include "kit/Reload.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/LetterPool.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/Statistics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint32_t kHalfYear = 180 * kTicksPerDay;

void FreshElectionGame() {
    TestSession().Reset();
    TestSession().OpenLocalGame(kSessionSingle);
    TestSession().ResetGameState();
    TestState().settings = CGameSettings{};
    TestState().rand = CRand{};
    TestState().prices = CPriceModel{};
    TestState().statistics.Clear();
    TestState().jobRequests.Clear();
}

CEvent& Add(CGameState& state, uint16_t type, uint32_t due) {
    CEvent& ev = *state.events.Schedule(due);
    ev.type = type;
    ev.params = {};
    return ev;
}

// Forty towns, every third a league town, and a year of the league's and
// the councils' business ahead.
void MakeElectionYear(CGameState& state) {
    MakeTownWorld(state, 40, 8);
    CWorld& world = state.world;
    const uint32_t today = world.tick & ~0xFFu;
    world.aldermanTown = 0;
    for (uint32_t t = 0; t < 40; ++t) {
        CTown& town = *world.GetTown(t);
        if (t % 3 == 0) town.situation |= TownSituation::kLeagueTown;
        town.buildingFlags |= 0x100;
        CEvent& election = Add(state, EREIGNIS_BM_WAHL, today + (1 + t * 9) * kTicksPerDay + 250);
        election.SetU16At(mayorvote::kDayOfYear, 1300);
        election.SetU8At(mayorvote::kTown, static_cast<uint8_t>(t));
        if (t % 4 == 0) {
            CEvent& session = Add(state, EREIGNIS_STADTRATSSITZUNG, today + (20 + t) * kTicksPerDay);
            session.SetU32At(councilvote::kAmount, 150000);
            session.SetU8At(councilvote::kTown, static_cast<uint8_t>(t + 1));
            session.SetU8At(councilvote::kSubject, static_cast<uint8_t>(t / 4 % 4));
            session.SetU8At(councilvote::kProposedRate, 4);
            session.SetU8At(councilvote::kProposer, 0xFF);
        }
    }
    Add(state, EREIGNIS_AELDERMANNWAHL, today + 30 * kTicksPerDay);
    CEvent& dietEvent = Add(state, EREIGNIS_HANSETAG, today + 100 * kTicksPerDay);
    dietEvent.SetU8At(diet::kTown, 1);
    dietEvent.SetU8At(diet::kReason + 1, 5);
    dietEvent.SetU8At(diet::kMotion, diet::kLevyLarge);
    CEvent& reason = Add(state, EREIGNIS_HANSETAGGRUND, today + 200 * kTicksPerDay + 256);
    reason.SetU32At(grievance::kStart, today + 200 * kTicksPerDay);
    reason.SetU8At(grievance::kMotion, diet::kLevySmall);
    reason.SetU8At(grievance::kAccused, 2);
}

uint64_t RunElectionYear() {
    FreshElectionGame();
    MakeElectionYear(TestState());
    AdvanceTime(TestState(), TestState().world.tick + kTicksPerYear);
    return HashState(TestState());
}

TEST(ElectionYear, TheSameStartGivesTheSameYear) {
    const uint64_t first = RunElectionYear();
    EXPECT_EQ(RunElectionYear(), first);
    // The year changed the league: every town elected its mayor, the league
    // its alderman, and the diet met and told the merchants.
    const CGameState& state = TestState();
    auto letters = [&](int owner, uint8_t type) {
        int n = 0;
        for (uint16_t i : state.letters.ListOf(owner)) n += state.letters.GetLetter(i)->type == type;
        return n;
    };
    EXPECT_EQ(letters(kToGlobalList, 85), 40) << "the mayor elections' chronicle";
    EXPECT_EQ(letters(kToGlobalList, 87), 1) << "the alderman election's chronicle";
    EXPECT_EQ(letters(0, 11), 2) << "the diet's result, twice: the one called and the grievance's";
    EXPECT_EQ(state.events.FindHanseDiet(), nullptr);
}

TEST(ElectionYear, AGameSavedHalfwayRunsOnToTheSameState) {
    FreshElectionGame();
    CGameState& state = TestState();
    MakeElectionYear(state);
    const uint32_t end = state.world.tick + kTicksPerYear;
    AdvanceTime(state, state.world.tick + kHalfYear);
    // The same seat as the session's game: the host's decisions run alike.
    auto loaded = ReloadedGame(state);
    ASSERT_NE(loaded, nullptr);
    // The statistics travel in a file of their own.
    ByteWriter statistics;
    state.statistics.Save(statistics);
    ByteReader sr(statistics.Data());
    std::string error;
    ASSERT_TRUE(loaded->statistics.Load(sr, &error)) << error;
    EXPECT_EQ(HashState(*loaded), HashState(state));
    AdvanceTime(state, end);
    AdvanceTime(*loaded, end);
    EXPECT_TRUE(SavedGameImage(*loaded) == SavedGameImage(state));
    EXPECT_EQ(HashState(*loaded), HashState(state));
}

} // namespace
