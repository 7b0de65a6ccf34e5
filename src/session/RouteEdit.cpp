// A route loaded from a route file becomes its ship's route through the
// route commands, so that every machine holds the same ring: in a game
// without a network at once, in a network game by its differences to the
// ship's present route, sent over as many passes as the outgoing block
// needs. A file is outside input: its stops are read at most to the end of
// the buffer, and what they ask is brought into the ranges the commands
// take, so that the differences end once the commands have run.

#include "rules/AutoRouteCommands.h"
#include "session/GameSession.h"

#include "rules/AutoRoutes.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

using Cmd = CGameCommand;

constexpr uint8_t kRouteOn = 0x1;

// The stops of the buffer the route will have: those in a town of the game
// that the ships can reach, to the one whose link is 0 and never past the
// buffer's end. What a stop asks is brought into the ranges the commands
// take; without an office in the town there are no office moves.
std::vector<CRouteStop> UsableStops(const CGameState& state, const std::vector<CRouteStop>& buffer, uint16_t ship,
                                    bool largeShips) {
    std::vector<CRouteStop> out;
    const uint8_t owner = state.ships.GetShip(ship)->owner;
    for (const CRouteStop& read : buffer) {
        const CTown* town = state.world.GetTown(read.town);
        const bool usable = town && !(largeShips && (town->situation & TownSituation::kNoLargeShips));
        if (usable && out.size() < static_cast<size_t>(kMaxRouteStops)) {
            CRouteStop stop = read;
            const bool office = state.world.GetMerchant(owner) && state.world.FindKontor(owner, stop.town);
            for (size_t g = 0; g < kGoodsCount; ++g) {
                stop.limit[g] = std::clamp(stop.limit[g], -kRouteAmountMax, kRouteAmountMax);
                stop.amount[g] = std::clamp(stop.amount[g], -kRouteAmountMax, kRouteAmountMax);
                if (!office && stop.limit[g] == 0) stop.amount[g] = 0;
            }
            RepairGoodsOrder(stop);
            stop.flags = StopFlagsIn(state, stop.town, stop.flags);
            out.push_back(stop);
        }
        if (read.next == 0) break;
    }
    return out;
}

// Whether the ship or any ship of its convoy is of class 2 or above.
bool LargeShips(const CGameState& state, uint16_t ship) {
    const CShip& s = *state.ships.GetShip(ship);
    bool large = s.shipClass >= 2;
    if (const CConvoy* c = state.ships.GetConvoy(s.convoy); c && c->IsUsed())
        state.ships.Ships().ForEachInChain(c->firstShip, &CShip::next,
                                           [&](uint16_t, const CShip& m) { large = large || m.shipClass >= 2; });
    return large;
}

} // namespace

void CGameSession::CommitRouteEdit() {
    if (!routeEdit) return;
    CGameState& state = MutableState();
    const CShip* picked = state.ships.GetShip(routeEditShip);
    if (!picked || !picked->IsUsed()) {
        routeEdit.reset();
        return;
    }
    const uint16_t routeShip = RouteShip(state, routeEditShip);
    const std::vector<CRouteStop> stops = UsableStops(state, *routeEdit, routeEditShip, LargeShips(state, routeShip));
    if (stops.empty()) {
        routeEdit.reset();
        return;
    }
    const auto n = static_cast<int32_t>(stops.size());
    auto finish = [&] {
        routeEdit.reset();
        routeEditShip = 0xFFFF;
    };

    if (!IsNetwork()) {
        state.ships.GetShip(routeShip)->autoFlags = 0;
        IssueCommand(ToCommand(cmd::NewRoute{routeEditShip, stops.front().town, n}));
        // The new ring takes the stops in order; a ring that could not be
        // made keeps what it was.
        CRouteStops& routes = state.ships.Routes();
        const std::vector<uint16_t> ring = routes.Ring(state.ships.GetShip(routeShip)->routeStop);
        if (ring.size() == stops.size()) {
            for (size_t k = 0; k < ring.size(); ++k) {
                CRouteStop& to = *routes.Get(ring[k]);
                to.town = stops[k].town;
                to.flags = stops[k].flags;
                to.order = stops[k].order;
                to.limit = stops[k].limit;
                to.amount = stops[k].amount;
            }
        }
        finish();
        return;
    }

    // Each command waits for room in the outgoing block; without it the
    // commit goes on in a later pass from the differences left then.
    auto send = [&](const auto& order) {
        if (OutgoingCount() >= CCommandBlock::kCapacity) return false;
        QueueCommand(order);
        return true;
    };
    const CShip& ship = *state.ships.GetShip(routeShip);
    if ((ship.autoFlags & kRouteOn) && !send(cmd::SetRouteActive{routeEditShip, 0})) return;

    const CRouteStops& routes = state.ships.Routes();
    std::vector<uint16_t> ring = routes.IsRing(ship.routeStop) ? routes.Ring(ship.routeStop) : std::vector<uint16_t>{};
    if (static_cast<int32_t>(ring.size()) != n) {
        // A ring of the right length first; the stops follow once it stands.
        send(cmd::NewRoute{routeEditShip, stops.front().town, n});
        return;
    }
    // The differences are judged against the stop as the commands already
    // sent will leave it, for they run in the order they are sent.
    const uint16_t owner = ship.owner;
    const bool ownerIsMerchant = state.world.GetMerchant(owner) != nullptr;
    for (size_t k = 0; k < stops.size(); ++k) {
        const CRouteStop& want = stops[k];
        CRouteStop have = *routes.Get(ring[k]);
        const int32_t stop = ring[k];
        if (have.town != want.town) {
            if (!send(cmd::AddRouteStop{stop, 0, want.town, routeEditShip})) return;
            // A stop moved to another town keeps only its start mark, and
            // its office moves only where the owner has an office.
            have.town = want.town;
            have.flags &= CRouteStop::kMarked;
            if (!ownerIsMerchant || !state.world.FindKontor(owner, want.town))
                for (size_t g = 0; g < kGoodsCount; ++g)
                    if (have.limit[g] == 0) have.amount[g] = 0;
        }
        if (have.flags != want.flags && !send(cmd::SetStopFlags{stop, want.flags})) return;
        // Place by place, the good that stands there, with its order.
        for (uint16_t p = 0; p < kGoodsCount; ++p) {
            const uint8_t g = want.order[p];
            if (have.order[p] == g && have.limit[g] == want.limit[g] && have.amount[g] == want.amount[g]) continue;
            if (!send(cmd::SetStopOrder{static_cast<uint16_t>(stop), owner, g, p, want.amount[g], want.limit[g]}))
                return;
            have.limit[g] = want.limit[g];
            have.amount[g] = want.amount[g];
            SetStopGoodPosition(have, g, p);
        }
    }
    finish();
}

} // namespace velmora
