// Recorded runs: the hashes a few fixed games give today. Two runs compared
// with each other cannot see a change that drifts both the same way; these
// can. A change to the game's rules that moves one of them says so in its
// commit and records the new value.

#include "world/TownTable.h"
#include "TownDayKit.h"
#include "world/NameLists.h"
#include "rules/Tick.h"
#include "sim/GameState.h"
#include "WorldFixture.h"

#include "common/Hash.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "session/GameSession.h"
#include "world/GameSettings.h"
#include "world/Statistics.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Business.h"

#include <gtest/gtest.h>

#include <functional>

using namespace velmora;
using namespace velmora::test;

namespace {

void FreshGame() {
    g_Session.Reset();
    g_Session.OpenLocalGame(kSessionSingle);
    g_Session.ResetGameState();
    g_GameSettings = CGameSettings{};
    g_Statistics.Clear();
    g_JobRequests.Clear();
}

// Forty towns with offices live sixty days.
uint64_t FortyTowns() {
    FreshGame();
    MakeTownWorld(g_World, 40, 8);
    AdvanceTime(TheGameState(), g_World.tick + 60 * kTicksPerDay);
    return HashState(TheGameState());
}

// A week of a one-player game driven by the session loop from queued commands.
uint64_t SessionWeek() {
    FreshGame();
    g_World.Clear(1300 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 4; ++t) g_World.AppendTown(static_cast<uint8_t>(t), 0, g_NameLists);
    for (int m = 0; m < 3; ++m) g_World.AddMerchant(static_cast<uint8_t>(m), m == 0 ? 0 : 1, 1, 2);
    g_World.FinishSetup(1);
    g_Session.QueueCommand(CGameCommand(kSetTimeParams, 234, 25, int32_t(kTimeFast), 1));
    g_Session.QueueCommand(CGameCommand(kGameReady));
    uint32_t clock = 0;
    const uint32_t end = g_World.tick + kTicksPerWeek;
    for (int frame = 0; g_World.tick < end && frame < 1000; ++frame) {
        g_Session.ProcessCommands(clock);
        clock += 1000;
    }
    return HashState(TheGameState());
}

// The save image of a small game with offices, ships, an event and letters.
uint64_t SaveImage() {
    FreshGame();
    MakeSmallGame(g_Session);
    ByteWriter w;
    g_Session.SaveGameState(TheGameState(), w);
    return HashBytes(w.Data()) ^ HashState(TheGameState());
}

struct RecordedRun {
    const char* name;
    std::function<uint64_t()> run;
    uint64_t recorded;
};

TEST(RecordedRuns, FixedGamesGiveTheirRecordedHashes) {
    const RecordedRun runs[] = {
        {"forty towns, sixty days", FortyTowns, 0x4248a888667dcc97ull},
        {"a session week", SessionWeek, 0xe4761d00daff8da0ull},
        {"a small game's save image", SaveImage, 0xec426c8193376960ull},
    };
    for (const RecordedRun& r : runs) {
        EXPECT_EQ(r.run(), r.recorded) << r.name;
    }
    FreshGame();
    g_World.Clear(0);
}

} // namespace
