// Feeds arbitrary bytes to the route-file reader as a route file the player
// loads onto a ship of a running game: the small game of the test kit, with
// the local merchant's ship sailing a route of three towns. A route file
// comes from anywhere: a damaged one is refused with a message and leaves
// the game and the session's route edit as they were; one that is read
// becomes the ship's route, and that route then holds only towns of the
// game, at most the stops a route may have, and amounts the commands take.
#include "FuzzKit.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "rules/AutoRoutes.h"
#include "session/GameSession.h"
#include "session/RouteFiles.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder();
    fuzz::WriteFile(std::string(kRouteFolder) + "/fuzz.rou", std::span<const uint8_t>(data, size));
    // The game is made afresh only after a file changed it: a refused one
    // must not have.
    static CGameSession session;
    static uint16_t ship = 0xFFFF;
    static uint64_t before = 0;
    CGameState& state = session.MutableState();
    if (ship == 0xFFFF) {
        test::MakeSmallGame(session);
        ship = test::AddFleetShip(state, 0, 0, "Buena Ruta", kShipIdle);
        if (test::GiveShipRoute(state, ship, {0, 2, 4}) == 0xFFFF) std::abort();
        before = test::SharedGameHash(state);
    }
    std::string error;
    if (!LoadRouteEdit(session, "fuzz", ship, &error)) {
        if (error.empty() || session.routeEdit || test::SharedGameHash(state) != before) std::abort();
        return 0;
    }
    session.CommitRouteEdit();
    const uint16_t routed = ship;
    ship = 0xFFFF;
    if (session.routeEdit) std::abort();
    const CRouteStops& routes = state.ships.Routes();
    const uint16_t first = state.ships.GetShip(routed)->routeStop;
    if (!routes.IsRing(first)) std::abort();
    const std::vector<uint16_t> ring = routes.Ring(first);
    if (ring.empty() || ring.size() > static_cast<size_t>(kMaxRouteStops)) std::abort();
    for (uint16_t s : ring) {
        const CRouteStop& stop = *routes.Get(s);
        if (stop.town >= state.world.GetTownCount()) std::abort();
        for (int32_t v : stop.limit)
            if (!IsRouteMagnitude(v)) std::abort();
        for (int32_t v : stop.amount)
            if (!IsRouteMagnitude(v)) std::abort();
    }
    return 0;
}
