#include "world/TownHooks.h"

#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
TownHooks g_defaultHooks;
TownHooks* g_hooks = &g_defaultHooks;
} // namespace

TownHooks& GetTownHooks() { return *g_hooks; }

TownHooks* SetTownHooks(TownHooks* hooks) {
    TownHooks* previous = g_hooks;
    g_hooks = hooks ? hooks : &g_defaultHooks;
    return previous;
}

// The reputation rules land with the merchants' reputation.
void TownHooks::PenaliseFine(CWorld&, uint16_t, uint8_t, int32_t) {}

// The reputation rules land with the merchants' reputation.
void TownHooks::AddTownDonation(CWorld&, uint16_t, uint8_t, int32_t) {}

// The cathedral's stages land with the town's buildings and construction.
void TownHooks::BuildCathedralStage(CWorld&, CTown&) {}

} // namespace velmora
