#include "rules/AutoRoutes.h"

#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {
// A port is shut to route ships under a blockade, an embargo or ice.
constexpr uint32_t kPortShut = 0x4000E00;
} // namespace

// TODO: a ship on an automatic route trades at its stop and sets out for the next.
void AutoRouteStep(CGameState&, uint16_t) {}

// TODO: a ship on an automatic route turned away from a closed port sails to its next stop.
void SailToNextStop(CGameState&, uint16_t) {}

// TODO: a convoy follows its lead's automatic route out of port.
void AutoRouteDepart(CGameState&, uint16_t) {}

void ClearRouteStops(CGameState& state) { state.ships.Routes().Clear(); }

bool HasWorkAtStop(CGameState& state, uint16_t index) {
    CShip* ship = state.ships.GetShip(index);
    const CRouteStop* stop = ship ? state.ships.Routes().Get(ship->routeStop) : nullptr;
    const CTown* town = stop ? state.world.GetTown(stop->town) : nullptr;
    if (!town || (town->situation & kPortShut) || (stop->flags & CRouteStop::kSkip)) return false;
    if (town->situation & TownSituation::kNoLargeShips) {
        const CConvoy* c = state.ships.GetConvoy(ship->convoy);
        const bool large = ship->shipClass >= 2 || (c && c->IsUsed() && c->classMask > 1);
        if (large) return false;
    }
    const CMerchant* owner = state.world.GetMerchant(ship->owner);
    const bool boycott = !owner || ((owner->banMask >> (stop->town & 31)) & 1u);
    const CKontor* office = owner ? state.world.FindKontor(ship->owner, stop->town) : nullptr;
    bool toTake = false;
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t limit = stop->limit[static_cast<size_t>(g)];
        const int32_t amount = stop->amount[static_cast<size_t>(g)];
        if (!boycott && limit > 0 && amount > 0 && ship->cargo[g] > 0) return true;
        if (office && limit == 0 && amount < 0 && ship->cargo[g] > 0) return true;
        if (office && limit == 0 && amount > 0) toTake = true;
    }
    // Free room as the last recount left it; a recount here would round away
    // the one-unit marks of the convoy's goods.
    int64_t room = int64_t{ship->capacity} - ship->usedSpace - int64_t{kLoadUnits} * ship->missionLoads;
    for (int32_t c : ship->cargo) room -= c;
    if (room <= 0) return false;
    if (toTake) return true;
    if (boycott) return false;
    for (int g = 0; g < kGoodsCount; ++g)
        if (stop->limit[static_cast<size_t>(g)] < 0 && stop->amount[static_cast<size_t>(g)] > 0) return true;
    return false;
}

} // namespace velmora
