// The battle list in a running game: the memory of who fought whom ages
// with the world's ticks the same way in two runs, and a game saved with
// it plays on as the one that was not saved.

#include "battles/BattleList.h"
#include "kit/Reload.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>

using namespace velmora;

namespace {

// A small game whose ships fought: some pairs are remembered for longer
// than the run, some for less.
std::unique_ptr<CGameSession> GameAfterFights() {
    auto session = std::make_unique<CGameSession>();
    test::MakeSmallGame(*session);
    CSeaBattleList& battles = session->MutableState().battles;
    battles.AddEncounter(0, 1, 255);
    battles.AddEncounter(1, 0, 255);
    battles.AddEncounter(1, 3, 40);
    battles.AddEncounter(2, 1, 90);
    return session;
}

void PlayTicks(CGameState& state, uint32_t ticks) { AdvanceTime(state, state.world.tick + ticks); }

} // namespace

TEST(BattleMemoryRun, TwoRunsGiveOneGameAndTheMemoryEmpties) {
    auto first = GameAfterFights();
    auto second = GameAfterFights();
    ASSERT_EQ(first->State().battles.EncounterRowCount(), 100u);
    PlayTicks(first->MutableState(), 100);
    PlayTicks(second->MutableState(), 100);
    EXPECT_EQ(test::HashState(first->State()), test::HashState(second->State()));
    EXPECT_EQ(first->State().battles.EncounterRow(2)->size(), 0u); // 90 ticks are over
    EXPECT_EQ(first->State().battles.EncounterRow(0)->at(0).counter, 155);
    PlayTicks(first->MutableState(), 200);
    EXPECT_EQ(first->State().battles.EncounterRowCount(), 0u) << "every fight forgotten";
    test::EndSmallGame(*first);
    test::EndSmallGame(*second);
}

TEST(BattleMemoryRun, AGameSavedWithItsMemoryPlaysOn) {
    auto session = GameAfterFights();
    CGameState& state = session->MutableState();
    PlayTicks(state, 30);
    auto loaded = test::ReloadedGame(state);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->battles.EncounterRow(2)->at(0).counter, 60);
    PlayTicks(state, 100);
    PlayTicks(*loaded, 100);
    EXPECT_EQ(test::SavedGameImage(*loaded), test::SavedGameImage(state));
    test::EndSmallGame(*session);
}
