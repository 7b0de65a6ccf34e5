// A full world with pirates lives a year with its sea battles stepped as the
// battle clock steps them: every battle comes to an end, the convoys go back
// to their lists, and two runs end in the same state.

#include "FullWorldKit.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "kit/ChartState.h"
#include "kit/StateHash.h"
#include "rules/BattleCommands.h"
#include "rules/GameCommand.h"
#include "rules/PiratesAtSea.h"
#include "rules/Tick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

// The battle time one tick hands out in slow mode.
constexpr int32_t kBattleStepsPerTick = static_cast<int32_t>(kBattleTickMs / kBattleStepMs);

std::unique_ptr<CGameState> PirateWorld() {
    auto state = StateWithChart();
    MakeFullWorld(*state, FullWorldSize{40, 120, 40});
    state->settings.pirateActivity = 2;
    // One player at this machine: the human merchant answers his battles'
    // questions here.
    state->seat.localMerchant = 0;
    return state;
}

struct YearOfPirates {
    uint64_t hash = 0;
    int battleTicks = 0;
    bool idle = false;
};

// Runs days tick by tick, the battle clock's command after every tick.
void RunPirateDays(CGameState& state, uint32_t days, int* battleTicks) {
    for (uint32_t d = 0; d < days; ++d) {
        SailIdleShipsOn(state);
        for (uint32_t t = 0; t < kTicksPerDay; ++t) {
            AdvanceTime(state, state.world.tick + 1);
            ExecuteCommand(state, ToCommand(cmd::BattleTimeStep{kBattleStepsPerTick}));
            // The person's answer whether he steers goes round as it would
            // (the computer steers for him); the speed requests go nowhere.
            std::vector<CGameCommand> sent;
            sent.swap(state.outbox);
            for (const CGameCommand& c : sent)
                if (c.id == kBattleDecision) ExecuteCommand(state, c);
            if (battleTicks && !state.battles.IsIdle()) ++*battleTicks;
        }
    }
}

YearOfPirates RunPirateYear() {
    auto state = PirateWorld();
    CGameState& s = *state;
    YearOfPirates out;
    RunPirateDays(s, 10, &out.battleTicks);
    // Pirates among the ships at sea.
    int spawned = 0;
    for (uint16_t i = 0; i < s.ships.ShipCount() && spawned < 16; ++i)
        if (s.ships.GetShip(i)->state == kShipAtSea && SpawnPirate(s, i, spawned) != 0xFFFF) ++spawned;
    EXPECT_GT(spawned, 0);
    RunPirateDays(s, 355, &out.battleTicks);
    // No new battles: the running ones must end.
    s.battles.openSlots = 0;
    for (int d = 0; d < 30 && !s.battles.IsIdle(); ++d) RunPirateDays(s, 1, nullptr);
    out.idle = s.battles.IsIdle();
    for (uint16_t c = 0; c < s.ships.ConvoyCount(); ++c) {
        const CConvoy* convoy = s.ships.GetConvoy(c);
        if (convoy->IsUsed() && convoy->state == kShipInBattle) ADD_FAILURE() << "convoy " << c << " stayed in battle";
    }
    for (uint16_t i = 0; i < s.ships.ShipCount(); ++i)
        if (s.ships.GetShip(i)->IsUsed() && s.ships.CountChainsHolding(s.world, i) > 1)
            ADD_FAILURE() << "ship " << i << " lies in several chains";
    out.hash = test::HashState(s);
    return out;
}

} // namespace

TEST(PirateYearTest, EveryBattleOfAYearWithPiratesEndsAndTwoRunsAgree) {
    const YearOfPirates first = RunPirateYear();
    EXPECT_GT(first.battleTicks, 0) << "the pirates fought no battle";
    EXPECT_TRUE(first.idle) << "a battle never ended";
    const YearOfPirates second = RunPirateYear();
    EXPECT_EQ(first.hash, second.hash);
    EXPECT_EQ(first.battleTicks, second.battleTicks);
}
