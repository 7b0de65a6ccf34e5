// The automatic-route commands: a route switched on or off (104), a stop's
// order for one good (105), stops added, moved to another town or deleted
// (106), moved within the ring (107), a new route of n stops (108) and a
// stop's flags (109). The route editor and the ship menu change routes only
// through these, so that every machine holds the same rings.
//
// A route belongs to the ship that sails it, or in a convoy to the convoy's
// lead. A stop's price limit above 0 sells at no less, below 0 buys at no
// more than its magnitude, and 0 moves goods between ship and office.

#include "rules/AutoRouteCommands.h"
#include "rules/AutoRoutes.h"
#include "rules/GameCommand.h"
#include "rules/ShipTick.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

namespace {

// `autoFlags`: the route is sailed (bit 0) and its second bit.
constexpr uint8_t kRouteBits = 0x3;
constexpr uint8_t kRouteOn = 0x1;
// A ship's harbour entry or departure takes this many ticks.
constexpr uint16_t kHarbourTicks = 64;

// A stop that some route holds.
bool IsUsedStop(const CGameState& state, int32_t stop) {
    const CRouteStops& routes = state.ships.Routes();
    return stop >= 0 && routes.IsStop(static_cast<uint32_t>(stop)) && !routes.IsFree(static_cast<uint16_t>(stop));
}

// Whether the stop lies on the route of a ship the sender plays, and on no
// route of a ship he does not: a slot that plays nobody owns no stop.
bool OnOwnRoute(const CGameState& state, int32_t slot, uint16_t stop) {
    const CRouteStops& routes = state.ships.Routes();
    bool own = false;
    for (const CShip& s : state.ships.Ships()) {
        if (!s.IsUsed() || !routes.IsStop(s.routeStop) || !routes.InRing(s.routeStop, stop)) continue;
        if (!SenderActsFor(state, slot, s.owner)) return false;
        own = true;
    }
    return own;
}

// Whether the stop lies on the route of any ship.
bool OnAnyRoute(const CGameState& state, uint16_t stop) {
    const CRouteStops& routes = state.ships.Routes();
    for (const CShip& s : state.ships.Ships())
        if (s.IsUsed() && routes.IsStop(s.routeStop) && routes.InRing(s.routeStop, stop)) return true;
    return false;
}

// A player edits the routes of his own ships only; a stop he names must lie
// on the route of the ship he names. The host's commands (the tick's and
// the loaded route's) may name any.
bool OwnRouteStop(const CGameState& state, int32_t slot, int32_t ship, int32_t stop) {
    const CShip* s = UsedShip(state, ship);
    if (!s) return slot == kHostSlot;
    if (!SenderActsFor(state, slot, s->owner)) return false;
    if (slot == kHostSlot) return true;
    const CShip& r = *state.ships.GetShip(RouteShip(state, static_cast<uint16_t>(ship)));
    return state.ships.Routes().InRing(r.routeStop, static_cast<uint16_t>(stop));
}

void SwitchOff(CShip& s) {
    s.changeFlags |= kShipChangedRoute;
    s.autoFlags &= static_cast<uint8_t>(~kRouteBits);
}

void SwitchOn(CShip& s) { s.autoFlags = static_cast<uint8_t>((s.autoFlags & ~kRouteBits) | kRouteOn); }

// --- 104: the route switched on or off ---------------------------------------------

bool CheckSetRouteActive(const CGameState& state, const cmd::SetRouteActive& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    return s && SenderActsFor(state, slot, s->owner);
}

// The ship sets out for the first stop of its ring where it has work.
void StartRoute(CGameState& state, uint16_t index) {
    CShipManager& sm = state.ships;
    CShip& s = *sm.GetShip(index);
    CConvoy* convoy = sm.GetConvoy(s.convoy);
    if (convoy && !convoy->IsUsed()) convoy = nullptr;

    // The whole convoy's cargo counts for the check: goods only another
    // ship carries are marked in the lead's hold with one unit.
    s.MarkConvoyGoods(sm);
    const uint16_t first = s.routeStop;
    bool found = false;
    for (uint16_t steps = sm.Routes().Capacity(); steps > 0; --steps) {
        if (HasWorkAtStop(state, index)) {
            found = true;
            break;
        }
        const CRouteStop* stop = sm.Routes().Get(s.routeStop);
        if (!stop || stop->next == first || !sm.Routes().IsStop(stop->next)) break;
        s.routeStop = stop->next;
    }
    s.ClearGoodMarks();
    if (!found) {
        // The route stays off; its owner learns why, or he would only see a
        // ship lying in port.
        s.routeStop = first;
        GameView().RouteCannotStart(index);
        return;
    }
    const uint8_t target = sm.Routes().Get(s.routeStop)->town;

    switch (s.state) {
    case kShipAtSea:
        s.changeFlags |= kShipChangedRoute;
        SwitchOn(s);
        if (IsTown(state, target)) s.PlanRoute(SeaOf(state), target, 0, 0, index);
        return;
    case kShipHoldingOff: {
        // Off guarding a town: its slot there is given up.
        if (CTown* t = state.world.GetTown(s.town); t && t->hiredShip == index) {
            t->hiredShip = kNoIndex;
            t->hiredShipPay = 0;
        }
        s.changeFlags |= kShipChangedRoute | kShipChangedState;
        s.fromTown = s.town;
        SwitchOn(s);
        s.destTown = target;
        if (target == s.town) {
            s.state = kShipEntering;
            s.timer = static_cast<uint16_t>(kHarbourTicks - std::min(s.timer, kHarbourTicks));
        } else {
            s.state = kShipLeaving;
        }
        return;
    }
    default:
        break;
    }
    if (!s.GetSailStatus(state.world, sm)) return;
    s.changeFlags |= kShipChangedRoute;
    SwitchOn(s);
    if (s.state == kShipIdle || s.state == kShipWaiting) {
        if (convoy) {
            convoy->timer = 0;
            ForMembers(sm, *convoy, [](uint16_t, CShip& m) { m.timer = 0; });
        } else {
            s.timer = 0;
        }
    } else if (s.state == kShipInRepair) {
        // Waiting at the yard: back among the ships in port, ready to sail.
        if (convoy) {
            if (!sm.ReturnConvoyFromRepair(state.world, s.convoy)) return;
            ForMembers(sm, *convoy, [](uint16_t, CShip& m) { m.changeFlags |= kShipChangedHull; });
        } else {
            if (!sm.UnlinkFromChain(sm.TownRepairList(state.world, s.town), index)) return;
            sm.PushPortList(index);
            s.changeFlags |= kShipChangedState;
            s.state = kShipLeavingYard;
            s.timer = 0;
        }
        GameView().RemoveHarbourShip(index);
    }
}

void SetRouteActive(CGameState& state, const cmd::SetRouteActive& order) {
    CShipManager& sm = state.ships;
    uint16_t index = static_cast<uint16_t>(order.ship);
    CShip* s = sm.GetShip(index);
    CConvoy* convoy = sm.GetConvoy(s->convoy);
    if (convoy && !convoy->IsUsed()) convoy = nullptr;

    if (order.on == 0) {
        if (convoy) {
            if (convoy->state == kShipIdle || convoy->state == kShipWaiting) convoy->destTown = static_cast<uint8_t>(convoy->town);
            const uint8_t owner = convoy->owner;
            ForMembers(sm, *convoy, [&](uint16_t, CShip& m) {
                if (m.owner == owner) SwitchOff(m);
                if (m.state == kShipIdle || m.state == kShipWaiting) m.destTown = m.town;
            });
        } else {
            SwitchOff(*s);
            if (s->state == kShipIdle || s->state == kShipWaiting) s->destTown = s->town;
        }
        return;
    }

    if (convoy) {
        if (!UsedShip(state, convoy->lead)) return;
        index = convoy->lead;
        s = sm.GetShip(index);
    } else if (!s->HasCaptain(sm)) {
        return;
    }
    if (s->state == kShipInBattle) return;
    if (!IsUsedStop(state, s->routeStop) || !s->HasCaptain(sm)) {
        SwitchOff(*s);
        return;
    }
    StartRoute(state, index);
}

void OnSetRouteActive(CGameState& state, const cmd::SetRouteActive& order) {
    SetRouteActive(state, order);
    GameView().RouteChanged(static_cast<uint16_t>(order.ship));
}

// --- 105: a stop's order for one good ------------------------------------------------

// The stop must lie on a route of the sender's own, whoever the packet
// names as owner; the owner named keeps the limit as his next default, so
// he must be a merchant the sender plays.
bool CheckSetStopOrder(const CGameState& state, const cmd::SetStopOrder& order, int32_t slot) {
    return IsUsedStop(state, order.stop) && IsValidGood(order.good) && IsRouteMagnitude(order.amount) &&
           IsRouteMagnitude(order.limit) && IsMerchant(state, order.owner) && SenderActsFor(state, slot, order.owner) &&
           OnOwnRoute(state, slot, order.stop);
}

void OnSetStopOrder(CGameState& state, const cmd::SetStopOrder& order) {
    CRouteStop& stop = *state.ships.Routes().Get(order.stop);
    const int good = order.good;
    const size_t g = static_cast<size_t>(good);
    stop.amount[g] = order.amount;
    stop.limit[g] = order.limit;
    // The limit becomes the route editor's next default for the good.
    if (CMerchant* owner = state.world.GetMerchant(order.owner)) {
        if (order.limit > 0) owner->priceLimitsSecond[g][0] = static_cast<int16_t>(static_cast<uint16_t>(order.limit));
        if (order.limit < 0)
            owner->priceLimitsSecond[g][1] = static_cast<int16_t>(static_cast<uint16_t>(-int64_t{order.limit}));
    }
    SetStopGoodPosition(stop, good, order.position);
}

// --- 106: a stop added, moved to another town or deleted ---------------------------------

// A stop is added only in a town of the game; "no town" deletes a stop but
// adds none.
bool CheckAddRouteStop(const CGameState& state, const cmd::AddRouteStop& order, int32_t slot) {
    if (order.add != 0 && !IsTown(state, order.town)) return false;
    return IsUsedStop(state, order.stop) && OwnRouteStop(state, slot, order.ship, order.stop);
}

void OnAddRouteStop(CGameState& state, const cmd::AddRouteStop& order) {
    CShipManager& sm = state.ships;
    CRouteStops& routes = sm.Routes();
    const auto at = static_cast<uint16_t>(order.stop);
    if (order.add != 0) {
        if (!IsTown(state, order.town)) return;
        const uint16_t added = routes.Grow();
        if (added == kNoIndex) return;
        CRouteStop& fresh = *routes.Get(added);
        CRouteStop& stop = *routes.Get(at);
        fresh.next = stop.next;
        stop.next = added;
        fresh.town = static_cast<uint8_t>(order.town);
        fresh.flags = 0;
        return;
    }
    CRouteStop& stop = *routes.Get(at);
    if (!IsTown(state, order.town)) {
        // A deleted start stop hands its mark on.
        if (stop.next != at && (stop.flags & CRouteStop::kMarked) && routes.IsStop(stop.next))
            routes.Get(stop.next)->flags |= CRouteStop::kMarked;
        routes.RemoveStop(sm.Ships(), at);
        return;
    }
    if (order.town == stop.town) return;
    stop.town = static_cast<uint8_t>(order.town);
    stop.flags &= CRouteStop::kMarked;
    CShip* ship = UsedShip(state, order.ship) ? sm.GetShip(static_cast<uint16_t>(order.ship)) : nullptr;
    if (ship && ship->routeStop == at) {
        ship->changeFlags |= kShipChangedState;
        ship->autoFlags &= static_cast<uint8_t>(~kRouteBits);
        if (ship->state > kShipUnused11) ship->Halt(state.seat.localMerchant, static_cast<uint16_t>(order.ship));
    }
    // Office moves need an office in the new town.
    const bool office = ship && state.world.GetMerchant(ship->owner) &&
                        state.world.FindKontor(ship->owner, static_cast<uint16_t>(order.town));
    if (office) return;
    for (int g = 0; g < kGoodsCount; ++g)
        if (stop.limit[static_cast<size_t>(g)] == 0) stop.amount[static_cast<size_t>(g)] = 0;
}

// --- 107: a stop moved within the ring ------------------------------------------------------

// Both stops belong to the ring of the ship's route; a stop to put it
// after that lies on no route deletes the moved one, but one out of the
// pool or on another route is no place to go.
bool CheckEditRouteStop(const CGameState& state, const cmd::EditRouteStop& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    if (!s || !SenderActsFor(state, slot, s->owner) || !IsUsedStop(state, order.moved)) return false;
    if (order.after < 0 || !state.ships.Routes().IsStop(static_cast<uint32_t>(order.after))) return false;
    const CRouteStops& routes = state.ships.Routes();
    const uint16_t head = state.ships.GetShip(RouteShip(state, static_cast<uint16_t>(order.ship)))->routeStop;
    const auto moved = static_cast<uint16_t>(order.moved);
    const auto after = static_cast<uint16_t>(order.after);
    return routes.IsStop(head) && routes.InRing(head, moved) &&
           (routes.InRing(head, after) || !OnAnyRoute(state, after));
}

void OnEditRouteStop(CGameState& state, const cmd::EditRouteStop& order) {
    CShipManager& sm = state.ships;
    const uint16_t index = RouteShip(state, static_cast<uint16_t>(order.ship));
    CShip& s = *sm.GetShip(index);
    sm.Routes().MoveStop(sm.Ships(), s.routeStop, static_cast<uint16_t>(order.moved), static_cast<uint16_t>(order.after),
                         order.start == 1);
    if (s.routeStop == kNoIndex) SwitchOff(s);
    GameView().RouteChanged(index);
}

// --- 108: a new route -------------------------------------------------------------------------

bool CheckNewRoute(const CGameState& state, const cmd::NewRoute& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    return s && IsTown(state, order.town) && order.stops > 0 && order.stops <= kMaxRouteStops &&
           SenderActsFor(state, slot, s->owner);
}

void OnNewRoute(CGameState& state, const cmd::NewRoute& order) {
    MakeRoute(state, RouteShip(state, static_cast<uint16_t>(order.ship)), static_cast<uint8_t>(order.town),
              static_cast<uint16_t>(order.stops));
}

// --- 109: a stop's flags ------------------------------------------------------------------------

// Only on a route of the sender's own.
bool CheckSetStopFlags(const CGameState& state, const cmd::SetStopFlags& order, int32_t slot) {
    return IsUsedStop(state, order.stop) && OnOwnRoute(state, slot, static_cast<uint16_t>(order.stop));
}

void OnSetStopFlags(CGameState& state, const cmd::SetStopFlags& order) {
    CRouteStop& stop = *state.ships.Routes().Get(static_cast<uint16_t>(order.stop));
    stop.flags = StopFlagsIn(state, stop.town, order.flags);
}

constexpr CommandEntry kAutoRouteCommands[] = {
    Handles<cmd::SetRouteActive, CheckSetRouteActive, OnSetRouteActive>(),
    Handles<cmd::SetStopOrder, CheckSetStopOrder, OnSetStopOrder>(),
    Handles<cmd::AddRouteStop, CheckAddRouteStop, OnAddRouteStop>(),
    Handles<cmd::EditRouteStop, CheckEditRouteStop, OnEditRouteStop>(),
    Handles<cmd::NewRoute, CheckNewRoute, OnNewRoute>(),
    Handles<cmd::SetStopFlags, CheckSetStopFlags, OnSetStopFlags>(),
};

} // namespace

void SetStopGoodPosition(CRouteStop& stop, int good, uint32_t position) {
    auto& order = stop.order;
    const auto found = std::find(order.begin(), order.end(), static_cast<uint8_t>(good));
    if (found == order.end()) {
        for (int g = 0; g < kGoodsCount; ++g) order[static_cast<size_t>(g)] = static_cast<uint8_t>(g);
        return;
    }
    if (position < static_cast<uint32_t>(kGoodsCount)) {
        const auto to = order.begin() + position;
        if (to > found) std::rotate(found, found + 1, to + 1);
        else if (to < found) std::rotate(to, found, found + 1);
    }
    RepairGoodsOrder(stop);
}

void RepairGoodsOrder(CRouteStop& stop) {
    auto& order = stop.order;
    // Of a good standing more than once only its last place counts; each
    // other place of it, and each entry that is no good, takes the smallest
    // good the order lacks at that moment.
    std::array<int, kGoodsCount> last{};
    last.fill(-1);
    for (int p = 0; p < kGoodsCount; ++p)
        if (order[static_cast<size_t>(p)] < kGoodsCount) last[order[static_cast<size_t>(p)]] = p;
    std::array<bool, kGoodsCount> present{};
    for (int g = 0; g < kGoodsCount; ++g) present[static_cast<size_t>(g)] = last[static_cast<size_t>(g)] >= 0;
    for (int p = 0; p < kGoodsCount; ++p) {
        const uint8_t e = order[static_cast<size_t>(p)];
        if (e < kGoodsCount && last[e] == p) continue;
        const auto missing = std::find(present.begin(), present.end(), false);
        if (missing == present.end()) break;
        *missing = true;
        order[static_cast<size_t>(p)] = static_cast<uint8_t>(missing - present.begin());
    }
}

uint8_t StopFlagsIn(const CGameState& state, uint8_t town, uint8_t flags) {
    if (!(flags & CRouteStop::kRepair)) return flags;
    const CTown* t = state.world.GetTown(town);
    if (!t) return static_cast<uint8_t>(flags - 1);
    if (!(t->buildingFlags & TownBuildings::kQuay)) return static_cast<uint8_t>((flags - 1) | CRouteStop::kSkip);
    return flags;
}

uint16_t RouteShip(const CGameState& state, uint16_t ship) {
    const CShip& s = *state.ships.GetShip(ship);
    const CConvoy* c = state.ships.GetConvoy(s.convoy);
    if (!c || !c->IsUsed()) return ship;
    const CShip* lead = UsedShip(state, c->lead);
    return lead && lead->owner == s.owner ? c->lead : ship;
}

void MakeRoute(CGameState& state, uint16_t ship, uint8_t town, uint16_t stops) {
    CShipManager& sm = state.ships;
    CRouteStops& routes = sm.Routes();
    CShip& s = *sm.GetShip(ship);
    if (s.routeStop != kNoIndex) routes.ReleaseRoute(sm.Ships(), s.routeStop, true);
    s.routeStop = kNoIndex;
    uint16_t first = kNoIndex, last = kNoIndex;
    for (uint16_t i = 0; i < stops; ++i) {
        const uint16_t added = routes.Grow();
        if (added == kNoIndex) {
            // No room for the whole ring: no route at all.
            if (first != kNoIndex) routes.ReleaseRoute(sm.Ships(), first, false);
            return;
        }
        CRouteStop& stop = *routes.Get(added);
        stop.town = town;
        stop.flags = first == kNoIndex ? CRouteStop::kMarked : 0;
        if (first == kNoIndex) first = added;
        else routes.Get(last)->next = added;
        stop.next = first;
        last = added;
    }
    s.routeStop = first;
}

void RegisterAutoRouteCommands(CCommandTable& table) { table.Register(kAutoRouteCommands); }

} // namespace velmora
