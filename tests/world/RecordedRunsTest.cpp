// Recorded runs: the hashes a few fixed games give today. Two runs compared
// with each other cannot see a change that drifts both the same way; these
// can. A change to the game's rules that moves one of them says so in its
// commit and records the new value.

#include "world/TownTable.h"
#include "FullWorldKit.h"
#include "TownDayKit.h"
#include "world/NameLists.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "WorldFixture.h"

#include "common/Hash.h"
#include "kit/ChartState.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "world/PriceModel.h"
#include "world/Random.h"
#include "world/Statistics.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "kit/TestSession.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

void FreshGame() {
    TestSession().Reset();
    TestSession().OpenLocalGame(kSessionSingle);
    TestSession().ResetGameState();
    TestState().settings = CGameSettings{};
    // Earlier tests in the same program draw from the session's rand and
    // set the price model's difficulty; a recorded run starts from neither.
    TestState().rand = CRand{};
    TestState().prices = CPriceModel{};
    TestState().statistics.Clear();
    TestState().jobRequests.Clear();
}

// Forty towns with offices live sixty days.
uint64_t FortyTowns() {
    FreshGame();
    MakeTownWorld(TestState(), 40, 8);
    AdvanceTime(TestState(), TestState().world.tick + 60 * kTicksPerDay);
    return HashState(TestState());
}

// A week of a one-player game driven by the session loop from queued commands.
uint64_t SessionWeek() {
    FreshGame();
    PlaySessionWeek(TestSession());
    return HashState(TestState());
}

// The save image of a small game with offices, ships, an event and letters.
uint64_t SaveImage() {
    FreshGame();
    MakeSmallGame(TestSession());
    ByteWriter w;
    TestSession().SaveGameState(TestState(), w);
    return HashBytes(w.Data()) ^ HashState(TestState());
}

// The benchmark's full world (forty towns, 26 merchants, 100 offices, 300
// ships, the events of a new game and 400 waiting), run for four months.
uint64_t FullWorld() {
    auto state = StateWithChart();
    MakeFullWorld(*state);
    RunFullWorldDays(*state, 120);
    return HashState(*state);
}

struct RecordedRun {
    const char* name;
    std::function<uint64_t()> run;
    uint64_t recorded;
};

TEST(RecordedRuns, FixedGamesGiveTheirRecordedHashes) {
    const RecordedRun runs[] = {
        {"forty towns, sixty days", FortyTowns, 0xde591706332a0747ull},
        {"a session week", SessionWeek, 0xd9eb2d083b52ab1dull},
        {"a small game's save image", SaveImage, 0xae312dc30198eed7ull},
    };
    for (const RecordedRun& r : runs) {
        EXPECT_EQ(r.run(), r.recorded) << r.name;
    }
    FreshGame();
    TestState().world.Clear(0);
}

// The full world twice from the same start: each run gives the recorded hash.
TEST(RecordedRuns, AFullWorldGivesItsRecordedHashOnEveryRun) {
    for (int run = 0; run < 2; ++run) EXPECT_EQ(FullWorld(), 0x76157882ef0a82acull) << "run " << run;
}

// The ships at sea in the order of their x chain: each run of linked
// ships from its left end, the runs by the index of their left ship. The
// order decides who sights whom, and a save keeps it.
uint64_t XChainOrder(const CShipManager& sm) {
    const uint16_t n = sm.ShipCount();
    std::vector<uint8_t> bytes;
    for (uint16_t head = 0; head < n; ++head) {
        const CShip& h = *sm.GetShip(head);
        const bool linked = h.prevByX < n || h.nextByX < n;
        if (!linked || (h.prevByX < n && sm.GetShip(h.prevByX)->nextByX == head)) continue;
        uint16_t guard = n;
        for (uint16_t i = head; i < n && guard-- > 0; i = sm.GetShip(i)->nextByX) {
            bytes.push_back(static_cast<uint8_t>(i));
            bytes.push_back(static_cast<uint8_t>(i >> 8));
        }
        bytes.push_back(0xFF);
    }
    return HashBytes(bytes);
}

// A year of a crowded sea, 500 ships: every ship re-sorted in the x chain
// tick by tick ends the year in the recorded order, and the whole state with
// it.
TEST(RecordedRuns, AYearOfFiveHundredShipsKeepsItsXOrder) {
    auto state = StateWithChart();
    MakeFullWorld(*state, FullWorldSize{40, 500, 400});
    RunFullWorldDays(*state, kDaysPerYear);
    EXPECT_EQ(XChainOrder(state->ships), 0xabe07805c7879d84ull);
    EXPECT_EQ(HashState(*state), 0xf5ffce996dcdb115ull);
}

// Save, load, save: the same bytes. The full world has ships whose names
// are not given yet, which a load must leave unnamed, not name.
TEST(RecordedRuns, AFullWorldSavesLoadsAndSavesTheSameBytes) {
    auto state = StateWithChart();
    MakeFullWorld(*state);
    RunFullWorldDays(*state, 10);
    ByteWriter first;
    TestSession().SaveGameState(*state, first);
    auto loaded = StateWithChart();
    ByteReader r(first.Data());
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    ByteWriter second;
    TestSession().SaveGameState(*loaded, second);
    EXPECT_TRUE(first.Data() == second.Data());
}

// A ship's copy of the point it sails for says what its route says, through
// a sailing world and after a load.
TEST(RecordedRuns, AFullWorldsShipsKeepTheirRoutePointInStep) {
    auto matches = [](CGameState& state) {
        for (uint16_t i = 0; i < state.ships.ShipCount(); ++i)
            if (!state.ships.GetShip(i)->path.CopyMatches()) return false;
        return true;
    };
    auto state = StateWithChart();
    MakeFullWorld(*state);
    for (int day = 0; day < 12; ++day) {
        RunFullWorldDays(*state, 1);
        ASSERT_TRUE(matches(*state)) << "day " << day;
    }
    ByteWriter saved;
    TestSession().SaveGameState(*state, saved);
    auto loaded = StateWithChart();
    ByteReader r(saved.Data());
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    RunFullWorldDays(*loaded, 3);
    EXPECT_TRUE(matches(*loaded));
}

} // namespace

