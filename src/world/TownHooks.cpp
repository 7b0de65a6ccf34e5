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

// The construction queue's progress lands with the town's buildings.
void TownHooks::AdvanceConstruction(CWorld&, CTown&, int32_t) {}

// Ship building and repairs land with the shipyard's ships.
void TownHooks::ShipyardWork(CWorld&, CTown&, int32_t) {}

void TownHooks::InsertIntoQueue(CWorld&, CTown& town, uint16_t item) {
    CTownBuilding* b = town.GetBuilding(item);
    if (!b) return;
    b->next = kNoBuilding;
    uint16_t* link = &town.constructionHead;
    size_t steps = 0;
    while (*link < town.Capacity() && steps++ <= town.Capacity()) link = &town.GetBuilding(*link)->next;
    *link = item;
}

// Until the walls land no ring stands.
uint8_t TownHooks::GetWallStage(CWorld&, CTown&) { return 255; }

// The defence recount lands with the walls.
void TownHooks::RecountDefences(CWorld&, CTown&) {}

// The tavern's day lands with the tavern.
void TownHooks::UpdateTavern(CWorld&, CTown&) {}

// The town's planning lands with the town planning.
void TownHooks::PlanRequests(CWorld&, CTown&) {}
void TownHooks::PlanBuildings(CWorld&, CTown&) {}

} // namespace velmora
