// Command 148, the battle clock's step: which battles it steps, how it
// survives a battle that ends inside its step, and the time mode it asks
// for while a person steers a battle.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "rules/BattleCommands.h"
#include "rules/GameCommand.h"
#include "rules/SeaBattleRules.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velmora;

namespace {

// Real battles without ships: a started one takes the clock's steps (fewer
// than 16 leave a remainder and no battle step) and drops its chart marker
// even for no steps; a finished one whose closing countdown runs out ends
// and frees its slot inside the step.
CSeaBattle& Open(CGameState& state, bool started, bool ending = false) {
    const uint8_t slot = state.battles.NewSeaBattle();
    CSeaBattle& battle = *state.battles.Battle(slot);
    battle.markerPending = 1;
    if (started) battle.questionCountdown[0] = 0;
    if (ending) {
        battle.finished = 1;
        battle.questionCountdown[0] = 1;
    }
    return battle;
}

// Which battles stepped by how much, in slot order: the remainder each
// kept, for the battles still there and started.
std::vector<std::pair<uint16_t, uint16_t>> Stepped(const CGameState& state) {
    std::vector<std::pair<uint16_t, uint16_t>> out;
    for (uint8_t i = 0; i < state.battles.UsedCount(); ++i)
        if (const CSeaBattle* b = state.battles.Battle(i); b && b->IsStarted() && b->stepRemainder != 0)
            out.emplace_back(i, b->stepRemainder);
    return out;
}

CGameCommand Steps(int32_t n) { return ToCommand(cmd::BattleTimeStep{n}); }

class BattleClock : public ::testing::Test {
protected:
    void SetUp() override {
        state.seat.ownSlot = 0;
        state.battles.openSlots = CSeaBattleList::kMaxBattles;
    }
    CGameState state;
};

} // namespace

TEST_F(BattleClock, StepsStartedBattlesAndGoesOnPastOneThatEnds) {
    Open(state, true);
    Open(state, true, true);
    CSeaBattle& idle = Open(state, false); // never stepped
    Open(state, true);
    Open(state, true, true); // the top one
    state.battles.clockReady = 0;
    // No steps still run every started battle's step: the markers go.
    ExecuteCommand(state, Steps(0));
    for (uint8_t i : {0, 3}) EXPECT_EQ(state.battles.Battle(i)->markerPending, 0) << int{i};
    EXPECT_EQ(idle.markerPending, 1);
    EXPECT_EQ(state.battles.UsedCount(), 5);

    ExecuteCommand(state, Steps(7));
    const std::vector<std::pair<uint16_t, uint16_t>> want = {{0, 7}, {3, 7}};
    EXPECT_EQ(Stepped(state), want);
    EXPECT_EQ(idle.stepRemainder, 0);
    EXPECT_EQ(state.battles.Battle(1), nullptr);
    EXPECT_EQ(state.battles.UsedCount(), 4);
    EXPECT_EQ(state.battles.clockReady, 1);
}

TEST_F(BattleClock, StepsOnlyFromTheHostAndWithinTheCap) {
    Open(state, true);
    for (int32_t n : {-1, 21601, 0xFFFF}) {
        EXPECT_FALSE(GameCommandTable().Accepts(state, Steps(n))) << n;
        ExecuteCommand(state, Steps(n));
    }
    CGameCommand fromClient = Steps(5);
    fromClient.sender = 1;
    ExecuteCommand(state, fromClient);
    EXPECT_TRUE(Stepped(state).empty());
    EXPECT_TRUE(GameCommandTable().Accepts(state, Steps(21600)));
    ExecuteCommand(state, Steps(15));
    EXPECT_EQ(Stepped(state), (std::vector<std::pair<uint16_t, uint16_t>>{{0, 15}}));
}

TEST_F(BattleClock, AsksForSlowTimeWhileAPersonSteers) {
    struct Case {
        const char* what;
        uint32_t timeMode;
        int32_t ownSlot;
        int attended; // -1 no battle, 0 an unattended one, 1 an attended one
        int32_t askedMode; // -1 nothing asked
    } cases[] = {
        {"normal time, a person steers", 0, 0, 1, 2},
        {"fast time, a person steers", 1, 0, 1, 2},
        {"normal time, no person steers", 0, 0, 0, -1},
        {"slow time, no battle", 2, 0, -1, 0},
        {"slow time, no person steers", 2, 0, 0, 0},
        {"slow time, a person steers", 2, 0, 1, -1},
        {"a client never asks", 0, 1, 1, -1},
        {"a client never asks back", 2, 1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGameState game;
        game.seat.ownSlot = c.ownSlot;
        game.seat.timeMode = c.timeMode;
        game.battles.openSlots = 1;
        if (c.attended >= 0) Open(game, true).unattended = c.attended ? 0 : 1;
        // No steps: the battle is asked nothing and keeps who steers it.
        ExecuteCommand(game, Steps(0));
        if (c.askedMode < 0) {
            EXPECT_TRUE(game.outbox.empty());
        } else {
            ASSERT_EQ(game.outbox.size(), 1u);
            EXPECT_EQ(game.outbox[0], CGameCommand(kSetTimeParams, -1, -1, c.askedMode, -1));
        }
        EXPECT_EQ(game.battles.clockReady, 1);
    }
    // Forced, a client asks too (a battle's own decision on its machine).
    CGameState client;
    client.seat.ownSlot = 1;
    client.battles.openSlots = 1;
    Open(client, true);
    SlowForWatchedBattle(client, true);
    ResumeSpeed(client, true);
    ASSERT_EQ(client.outbox.size(), 1u);
    EXPECT_EQ(client.outbox[0].a3, 2);
}
