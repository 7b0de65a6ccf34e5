// Feeds arbitrary bytes to the mission library as a script image and runs
// what it accepts on a small world: a damaged image is refused, and an
// accepted one runs until it waits or ends, whatever its statements do.
#include "rules/MissionScript.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/MissionImage.h"

#include <cstdint>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    auto state = std::make_unique<CGameState>();
    state->world.Clear(1300 * 93440u + 59 * 256u);
    for (uint8_t t = 0; t < 8; ++t) state->world.AppendTown(t, t % 7, state->names);
    for (uint8_t m = 0; m < 3; ++m) state->world.AddMerchant(m, m == 0 ? 0 : 1, 3, 4);
    std::vector<uint8_t> image(data, data + size);
    if (!state->missions.AddScript(1, image)) return 0;
    const uint16_t ev = state->events.ScheduleIndex(state->world.tick);
    CEvent& e = *state->events.GetEvent(ev);
    e.type = EREIGNIS_MISSION;
    e.params = {};
    e.SetU32At(mission::kEventScript, state->missions.GetScript(1));
    e.SetU16At(mission::kEventNumber, 1);
    state->events.SetMissionVariables(ev, std::vector<int32_t>(mission::ImageU16(image, mission::kImageVarCount), 0));
    // A few runs, each from where the last one stopped.
    for (int run = 0; run < 4 && RunMissionScript(*state, ev, e); ++run) {
    }
    return 0;
}
