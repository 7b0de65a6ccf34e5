#include "rules/DebugSteps.h"

#include "rules/ShipLife.h"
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
    case DebugStepKind::kGoodLiving:
    case DebugStepKind::kPoorLiving:
    case DebugStepKind::kToggleIce:
    case DebugStepKind::kTavernCaptain:
        return step.town < state.world.GetTownCount();
    case DebugStepKind::kGiftShip:
        return step.town < state.world.GetTownCount() && step.merchant < state.world.GetMerchantCount();
    }
    return false;
}

bool ExecuteDebugStep(CGameState& state, const cmd::DebugStep& step) {
    if (!CheckDebugStep(state, step)) return false;
    switch (DebugStepKind(step.kind)) {
    case DebugStepKind::kRecountOffices:
        DebugRecountOffices(state);
        break;
    case DebugStepKind::kGoodLiving:
    case DebugStepKind::kPoorLiving:
        DebugSetLiving(state, step.town, DebugStepKind(step.kind) == DebugStepKind::kGoodLiving);
        break;
    case DebugStepKind::kToggleIce:
        DebugToggleIce(state, step.town);
        break;
    case DebugStepKind::kTavernCaptain:
        state.world.GetTown(step.town)->AddTavernCaptain(state.world, state.ships, false);
        break;
    case DebugStepKind::kGiftShip: {
        int shipClass = 1;
        CreateShipInTown(state, shipClass, 80, uint8_t(step.town), step.merchant);
        break;
    }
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

void DebugSetLiving(CGameState& state, uint16_t town, bool good) {
    CTown* t = state.world.GetTown(town);
    if (!t) return;
    for (int16_t& quality : t->satisfaction) {
        if (good && quality < 60) quality = 60;
        if (!good && quality >= -19) quality = -20;
    }
}

void DebugToggleIce(CGameState& state, uint16_t town) {
    if (CTown* t = state.world.GetTown(town)) t->situation ^= TownSituation::kIce;
}

} // namespace velmora
