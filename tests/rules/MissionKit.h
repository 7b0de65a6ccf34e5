#pragma once
// Runs a few statements of mission script as a mission of the game would:
// assembled, started as a mission event at the current tick, run once until
// its first wait.

#include "MissionAssembler.h"
#include "rules/MissionScript.h"
#include "sim/GameState.h"
#include "world/MissionImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora::test {

struct MissionOutcome {
    bool kept = false;              // the mission waits (it did not fault or end)
    std::vector<int32_t> variables; // after the run, when kept
    uint16_t event = 0;             // the mission's event record
};

// `statements` name the variables of `names` (set from `vars`, missing ones
// 0); a wait of a day follows them. The mission's event stays in the queue.
inline MissionOutcome RunMissionStatements(CGameState& state, const std::string& statements, std::vector<int32_t> vars,
                                           int16_t number = 1, const std::string& names = "a b c d e f g h") {
    const std::string source =
        "var " + names + " day\nset day 256\n" + statements + "\nwait_ticks day top\ntop:\nend\n";
    const size_t count = static_cast<size_t>(std::count(names.begin(), names.end(), ' ')) + 1;
    const missionasm::Assembled image = missionasm::Assemble(source);
    EXPECT_TRUE(image.ok) << image.error << " (line " << image.line << ")";
    state.missions.Clear();
    EXPECT_TRUE(state.missions.AddScript(number, image.image));
    MissionOutcome out;
    out.event = state.events.ScheduleIndex(state.world.tick);
    CEvent& e = *state.events.GetEvent(out.event);
    e.type = EREIGNIS_MISSION;
    e.params = {};
    e.SetU32At(mission::kEventScript, state.missions.GetScript(number));
    e.SetU16At(mission::kEventNumber, static_cast<uint16_t>(number));
    vars.resize(count);
    vars.push_back(0);
    state.events.SetMissionVariables(out.event, vars);
    out.kept = RunMissionScript(state, out.event, e);
    if (out.kept) {
        out.variables = *state.events.MissionVariables(out.event);
        out.variables.pop_back();
    }
    return out;
}

} // namespace velmora::test
