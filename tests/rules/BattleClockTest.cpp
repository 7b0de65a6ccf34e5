// Command 148, the battle clock's step: which battles it steps, how it
// survives a battle that ends inside its step, and the time mode it asks
// for while a person steers a battle.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "rules/BattleCommands.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

using namespace velmora;

namespace {

// Which battle stepped by how much, in order.
std::vector<std::pair<uint16_t, uint16_t>> g_stepped;

class CountingBattle : public CSeaBattle {
public:
    using CSeaBattle::CSeaBattle;
    void Step(CGameState&, uint16_t steps) override { g_stepped.emplace_back(battleIndex, steps); }
};

// A battle that ends in its first step and deletes itself.
class EndingBattle : public CSeaBattle {
public:
    using CSeaBattle::CSeaBattle;
    void Step(CGameState&, uint16_t steps) override {
        g_stepped.emplace_back(battleIndex, steps);
        list.DeleteBattle(static_cast<uint8_t>(battleIndex));
    }
};

template <class Battle> CSeaBattle& Open(CGameState& state, bool started) {
    const uint8_t slot =
        state.battles.Open([](CSeaBattleList& l, uint8_t s) -> std::unique_ptr<CSeaBattle> { return std::make_unique<Battle>(l, s); });
    CSeaBattle& battle = *state.battles.Battle(slot);
    if (started) battle.questionCountdown[0] = 0;
    return battle;
}

CGameCommand Steps(int32_t n) { return ToCommand(cmd::BattleTimeStep{n}); }

class BattleClock : public ::testing::Test {
protected:
    void SetUp() override {
        g_stepped.clear();
        state.seat.ownSlot = 0;
        state.battles.openSlots = CSeaBattleList::kMaxBattles;
    }
    CGameState state;
};

} // namespace

TEST_F(BattleClock, StepsStartedBattlesAndGoesOnPastOneThatEnds) {
    Open<CountingBattle>(state, true);
    Open<EndingBattle>(state, true);
    Open<CountingBattle>(state, false); // idle: never stepped
    Open<CountingBattle>(state, true);
    Open<EndingBattle>(state, true); // the top one
    state.battles.clockReady = 0;
    ExecuteCommand(state, Steps(7));
    const std::vector<std::pair<uint16_t, uint16_t>> want = {{0, 7}, {1, 7}, {3, 7}, {4, 7}};
    EXPECT_EQ(g_stepped, want);
    EXPECT_EQ(state.battles.Battle(1), nullptr);
    EXPECT_EQ(state.battles.UsedCount(), 4);
    EXPECT_EQ(state.battles.clockReady, 1);

    // No steps still run every started battle's step.
    g_stepped.clear();
    ExecuteCommand(state, Steps(0));
    EXPECT_EQ(g_stepped, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 0}, {3, 0}}));
}

TEST_F(BattleClock, StepsOnlyFromTheHostAndWithinTheCap) {
    Open<CountingBattle>(state, true);
    for (int32_t n : {-1, 21601, 0xFFFF}) {
        EXPECT_FALSE(GameCommandTable().Accepts(state, Steps(n))) << n;
        ExecuteCommand(state, Steps(n));
    }
    CGameCommand fromClient = Steps(5);
    fromClient.sender = 1;
    ExecuteCommand(state, fromClient);
    EXPECT_TRUE(g_stepped.empty());
    ExecuteCommand(state, Steps(21600));
    EXPECT_EQ(g_stepped, (std::vector<std::pair<uint16_t, uint16_t>>{{0, 21600}}));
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
        if (c.attended >= 0) Open<CountingBattle>(game, true).unattended = c.attended ? 0 : 1;
        ExecuteCommand(game, Steps(3));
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
    Open<CountingBattle>(client, true);
    SlowForWatchedBattle(client, true);
    ResumeSpeed(client, true);
    ASSERT_EQ(client.outbox.size(), 1u);
    EXPECT_EQ(client.outbox[0].a3, 2);
}
