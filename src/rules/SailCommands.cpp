// The sail order of one ship (command 0). A human's ship left at sea without
// a path asks for its route on the host, and the order carries the answer to
// every machine: the route is planned where the order executes, so that all
// machines plan it at the same point of the game.

#include "rules/GameCommand.h"
#include "rules/ShipTick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace velmora {

namespace {

using Cmd = CGameCommand;

// a1 ship, a2 town, a3 and a4 the town's approach point: the ship is at sea
// without a path, its owner a human merchant whom the sender plays.
bool CheckSailShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (cmd.a1 < 0 || cmd.a1 > 0xFFFF || cmd.a2 < 0 || static_cast<uint32_t>(cmd.a2) >= state.world.GetTownCount())
        return false;
    const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(cmd.a1));
    if (!ship || ship->state != kShipAtSea || ship->path || ship->hull <= 0) return false;
    const CMerchant* owner = state.world.GetMerchant(ship->owner);
    return owner && owner->IsHuman() && SenderActsFor(state, slot, ship->owner);
}

void SailShip(CGameState& state, const Cmd& cmd) {
    const uint16_t index = static_cast<uint16_t>(cmd.a1);
    state.ships.GetShip(index)->PlanRoute(SeaOf(state), static_cast<uint32_t>(cmd.a2), cmd.a3, cmd.a4, index);
}

constexpr CommandEntry kSailCommands[] = {
    {kSailShip, CommandOrigin::Player, CheckSailShip, SailShip},
};

} // namespace

void RegisterSailCommands(CCommandTable& table) { table.Register(kSailCommands); }

} // namespace velmora
