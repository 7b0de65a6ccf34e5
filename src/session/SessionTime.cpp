// The time scheduler: game time advances only through message 196, and only
// the host issues it, turning elapsed clock time into ticks by the game
// speed and the time mode. At most one time step is outstanding, so no
// machine can run ahead of the host.

#include "platform/base/ProfileIni.h"
#include "rules/BattleCommands.h"
#include "session/GameSession.h"
#include "session/SaveSlots.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr uint16_t kBlockCapacity = CCommandBlock::kCapacity;
// A time step is queued only while the block keeps room for what follows it.
constexpr uint16_t kTimeStepRoom = 50;
constexpr uint32_t kMsPerMinute = 60000;
constexpr int kDefaultAutosaveMinutes = 15;
constexpr int kMinAutosaveMinutes = 2;
constexpr int kMaxAutosaveMinutes = 10080;
constexpr int kSpeedToggle = 4;

// The battles' clock: the steps it hands out now leave as command 148.
void QueueBattleClock(CGameSession& session, uint32_t clock) {
    const BattleClockTime time{session.timeMode, session.severalPlayersMode != 0, session.msPerTick,
                               session.fastMsPerTick};
    if (const uint32_t steps = session.MutableState().battles.SendTimeStep(clock, time); steps > 0)
        session.QueueCommand(cmd::BattleTimeStep{static_cast<int32_t>(steps)});
}

} // namespace

void CGameSession::ScheduleTime(uint32_t clock) {
    if (severalPlayersMode) {
        if (OutgoingCount() < kBlockCapacity) QueueBattleClock(*this, clock);
        if (!timeRuns) return;
        // The save goes before the day it would otherwise follow (see below).
        AutosaveCheck(clock);
        // A whole day per step; an interruption ends the day's advance early
        // by changing the time mode the step was posted under.
        if (!timeOutstanding && OutgoingCount() < kBlockCapacity) {
            const uint32_t now = State().world.tick;
            QueueCommand(CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now),
                                      static_cast<int32_t>(now + kTicksPerDay), 1, 0));
            timeOutstanding = 1;
        }
        return;
    }
    if (!timeRuns) return;
    {
        // The automatic save is queued before this pass's time step, never
        // right behind it: the commands a step's ticks queue (a lender's
        // offer, a festival, a fire, a building order) run only in the next
        // pass, and a save between the step and them would leave them out
        // of the file for good. Queued here, it follows the commands of the
        // steps already run and saves a game that a load plays on exactly.
        AutosaveCheck(clock);
        if (!timeOutstanding) {
            const uint32_t elapsed = clock > lastScheduledTime ? clock - lastScheduledTime : 0;
            uint32_t tickMs = msPerTick, cap = kMaxTicksNormal;
            if (timeMode == kTimeFast) {
                tickMs = fastMsPerTick;
                cap = kMaxTicksFast;
            } else if (timeMode == kTimeSlow) {
                tickMs = kSlowModeMsPerTick;
                cap = kMaxTicksSlow;
            }
            // A tick length of 0 (a damaged setting) would divide by zero;
            // one millisecond is the shortest tick there is.
            tickMs = std::max<uint32_t>(tickMs, 1);
            const uint32_t n = std::min(elapsed / tickMs, cap);
            const uint32_t remainder = elapsed % tickMs;
            // Time beyond the cap is dropped, not carried into the next pass.
            lastScheduledTime = clock - remainder;
            if (n > 0 && OutgoingCount() <= kTimeStepRoom) {
                const uint32_t now = State().world.tick;
                QueueCommand(CGameCommand(kAdvanceTimeMsg, static_cast<int32_t>(now), static_cast<int32_t>(now + n), 0, 0));
                timeOutstanding = 1;
            }
        }
    }
    if (OutgoingCount() < kBlockCapacity) QueueBattleClock(*this, clock);
}

void CGameSession::AutosaveCheck(uint32_t clock) {
    if (nextAutosave < clock && OutgoingCount() < kBlockCapacity && IsRunning() && timeMode != kTimeSlow) {
        QueueCommand(cmd::SaveGameMsg{-1, "AUTO"});
        nextAutosave = clock + GetAutosaveInterval();
    }
}

void CGameSession::SetTimeParams(const CGameCommand& cmd, uint32_t clock) {
    if (severalPlayersMode) {
        timeRuns = 0;
        timeMode = kTimeNormal;
        return;
    }
    timeRuns = 1;
    if (cmd.a1 != -1) {
        const uint32_t ms = static_cast<uint32_t>(cmd.a1);
        if (ms <= kSlowestRegularMsPerTick) previousMsPerTick = ms;
        msPerTick = ms;
        FollowSpeedLevel(ms);
    }
    if (cmd.a2 != -1) fastMsPerTick = static_cast<uint32_t>(cmd.a2);
    if (cmd.a3 != -1 && static_cast<uint32_t>(cmd.a3) != timeMode) {
        // The elapsed time of the old mode is dropped.
        lastScheduledTime = clock;
        timeMode = static_cast<uint32_t>(cmd.a3);
    }
    if (cmd.a4 != -1) automaticSaves = static_cast<uint32_t>(cmd.a4);
}

void CGameSession::StepSpeed(CGameCommand& cmd) {
    if (severalPlayersMode) return;
    // The toggle is rewritten in the record itself, so every machine sees the
    // same decision.
    if (cmd.a1 == kSpeedToggle) cmd.a1 = msPerTick > kSlowestRegularMsPerTick ? 3 : 2;
    switch (cmd.a1) {
    case 0: // faster
        for (int i = 0; i <= 4; ++i)
            if (kSpeedMsPerTick[i] < msPerTick) {
                msPerTick = previousMsPerTick = kSpeedMsPerTick[i];
                break;
            }
        break;
    case 1: { // slower
        bool found = false;
        for (int i = 3; i >= 0; --i)
            if (kSpeedMsPerTick[i] > msPerTick) {
                msPerTick = previousMsPerTick = kSpeedMsPerTick[i];
                found = true;
                break;
            }
        if (!found && msPerTick == kSlowestRegularMsPerTick) {
            previousMsPerTick = kSlowestRegularMsPerTick;
            msPerTick = kPausedMsPerTick;
        }
        break;
    }
    case 2: // slow down to the pause speed
        if (msPerTick <= kSlowestRegularMsPerTick) {
            previousMsPerTick = msPerTick;
            msPerTick = kPausedMsPerTick;
        }
        break;
    case 3: // resume
        msPerTick = previousMsPerTick;
        break;
    default:
        break;
    }
    FollowSpeedLevel(msPerTick);
}

void CGameSession::FollowSpeedLevel(uint32_t ms) {
    for (int32_t speed = 0; speed < CGameSettings::kSpeedCount; ++speed)
        if (kSpeedMsPerTick[speed] == ms) MutableState().settings.gameSpeed = speed;
}

uint32_t CGameSession::GetAutosaveInterval() {
    if (autosaveInterval == 0) {
        int minutes = GetPrivateProfileInt("TIME_BETWEEN_SAVES", "minutes", kDefaultAutosaveMinutes, "./scripts.ini");
        minutes = std::clamp(minutes, kMinAutosaveMinutes, kMaxAutosaveMinutes);
        autosaveInterval = static_cast<uint32_t>(minutes) * kMsPerMinute;
    }
    return autosaveInterval;
}

void CGameSession::SetAutosaveInterval(uint32_t choice) {
    switch (choice) {
    case 0: autosaveInterval = 604800000u; break; // seven days: as good as never
    case 1: autosaveInterval = 180000; break;
    case 2: autosaveInterval = 300000; break;
    case 3: autosaveInterval = 600000; break;
    case 4: autosaveInterval = 900000; break;
    default: autosaveInterval = 1800000; break;
    }
}

} // namespace velmora
