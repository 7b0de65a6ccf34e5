#include "world/TownHooks.h"

#include "world/Merchant.h"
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

void TownHooks::PenaliseFine(CWorld& world, uint16_t merchant, uint8_t town, int32_t amount) {
    if (CMerchant* m = world.GetMerchant(merchant)) m->PenaliseFine(town, amount);
}

void TownHooks::AddTownDonation(CWorld& world, uint16_t merchant, uint8_t town, int32_t amount) {
    if (CMerchant* m = world.GetMerchant(merchant)) m->AddTownDonation(town, amount, world.startLevel);
}

// The cathedral's stages land with the town's buildings and construction.
void TownHooks::BuildCathedralStage(CWorld&, CTown&) {}

} // namespace velmora
