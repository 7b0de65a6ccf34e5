// Command 148, the battle clock's step: every machine runs it at the same
// place of the same batch and advances every started battle by its steps.
// Only the host's time scheduler sends it.

#include "rules/BattleCommands.h"
#include "rules/SeaBattleRules.h"

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"

namespace velmora {

namespace {

constexpr int32_t kKeepTimeParam = -1;
constexpr int32_t kNormalTimeMode = 0;
constexpr int32_t kSlowTimeMode = 2;

bool MayAskForSpeed(const CGameState& state, bool force) { return force || state.seat.IsHost(); }

bool CheckBattleTimeStep(const CGameState&, const cmd::BattleTimeStep& c, int32_t) {
    return c.steps >= 0 && static_cast<uint32_t>(c.steps) <= kMaxBattleSteps;
}

void OnBattleTimeStep(CGameState& state, const cmd::BattleTimeStep& c) {
    const auto steps = static_cast<uint16_t>(c.steps);
    CSeaBattleList& battles = state.battles;
    // A battle may end and delete itself inside its step; the walk goes on
    // with the next slot, up to the count as it stands then.
    for (uint8_t i = 0; i < battles.UsedCount(); ++i)
        if (CSeaBattle* battle = battles.Battle(i); battle && battle->IsStarted()) StepBattle(state, *battle, steps);
    if (state.seat.timeMode == CSeat::kTimeSlow)
        ResumeSpeed(state, false);
    else
        SlowForWatchedBattle(state, false);
    battles.clockReady = 1;
}

constexpr CommandEntry kBattleCommands[] = {
    Handles<cmd::BattleTimeStep, CheckBattleTimeStep, OnBattleTimeStep>(CommandOrigin::Host),
};

} // namespace

void SlowForWatchedBattle(CGameState& state, bool force) {
    if (!MayAskForSpeed(state, force) || !state.battles.AnyAttended()) return;
    state.outbox.push_back(CGameCommand(kSetTimeParams, kKeepTimeParam, kKeepTimeParam, kSlowTimeMode, kKeepTimeParam));
}

void ResumeSpeed(CGameState& state, bool force) {
    if (!MayAskForSpeed(state, force) || state.battles.AnyAttended()) return;
    state.outbox.push_back(
        CGameCommand(kSetTimeParams, kKeepTimeParam, kKeepTimeParam, kNormalTimeMode, kKeepTimeParam));
}

void RegisterBattleCommands(CCommandTable& table) { table.Register(kBattleCommands); }

} // namespace velmora
