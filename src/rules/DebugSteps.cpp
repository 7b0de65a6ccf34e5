#include "rules/DebugSteps.h"

#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <vector>

namespace velmora {

bool CheckDebugStep(const CGameState& state, const cmd::DebugStep& step) {
    if (state.seat.IsNetwork()) return false;
    switch (DebugStepKind(step.kind)) {
    case DebugStepKind::kRecountOffices:
        return true;
    }
    return false;
}

bool ExecuteDebugStep(CGameState& state, const cmd::DebugStep& step) {
    if (!CheckDebugStep(state, step)) return false;
    switch (DebugStepKind(step.kind)) {
    case DebugStepKind::kRecountOffices:
        DebugRecountOffices(state);
        break;
    }
    return true;
}

void DebugRecountOffices(CGameState& state) {
    CWorld& world = state.world;
    auto& offices = world.Kontors();
    for (uint32_t t = world.GetTownCount(); t-- > 0;) {
        const CTown& town = *world.GetTown(t);
        // A damaged town list that comes back to an office ends there.
        std::vector<bool> met(offices.Size(), false);
        offices.ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t k, CKontor& office) {
            if (met[k]) return Walk::Stop;
            met[k] = true;
            office.UpdateFromBuildings(world);
            return Walk::Next;
        });
    }
}

} // namespace velmora
