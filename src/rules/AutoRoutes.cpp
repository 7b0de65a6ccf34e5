#include "rules/AutoRoutes.h"

#include "rules/MerchantDay.h"
#include "rules/Shipyard.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {
// A port is shut to route ships under a blockade, an embargo or ice.
constexpr uint32_t kPortShut = 0x4000E00;
// A home port a route ship falls back to must not be shut by ice, a
// blockade or an embargo on route ships.
constexpr uint32_t kRouteHomeShut = 0x4000600;
// Open league towns: league, and neither ice nor closed to large ships.
constexpr uint32_t kOpenLeagueHarbourMask = 0x4000041;
constexpr uint32_t kOpenLeagueHarbour = 0x40;
constexpr uint8_t kRouteSailBits = 0x3;
// `autoFlags` of a route suspended while its ships are repaired.
constexpr uint8_t kRouteInRepair = 2;
constexpr uint32_t kNoRouteTarget = 255;
// Interrupt codes that tell the owner why his route stopped.
constexpr int kStopNoReason = 0;
constexpr int kStopConvoyCannotSail = 34;
constexpr int kStopDamaged = 35;
constexpr int kStopNothingToDo = 36;
constexpr int kStopConvoyNothingToDo = 37;
constexpr int kStopNoCrew = 40;

SeaWay RouteSeaWay(const CGameState& state) {
    return SeaWay{state.world, state.townTable, state.navigator, state.seat.localMerchant};
}

bool IsRouteStopInUse(const CRouteStops& routes, uint16_t stop) { return routes.IsStop(stop) && !routes.IsFree(stop); }

void SwitchRouteOff(CShip& s, uint16_t index, uint32_t town, int code) {
    s.changeFlags |= kShipChangedRoute;
    s.autoFlags &= static_cast<uint8_t>(~kRouteSailBits);
    GameView().InterruptForEvent(s.owner, 0, 0, static_cast<int>(town), code, index);
}

// Whether the ship, or its convoy, counts as large in a port that takes
// small ships only.
bool RouteSailsLarge(const CGameState& state, const CShip& s) {
    const CConvoy* c = state.ships.GetConvoy(s.convoy);
    return s.shipClass >= 2 || (c && c->IsUsed() && c->classMask > 1);
}

// The owner's office in the stop's town, or null.
CKontor* RouteOfficeAt(CGameState& state, uint8_t owner, uint8_t town) {
    return state.world.GetMerchant(owner) ? state.world.FindKontor(owner, town, false) : nullptr;
}
} // namespace

void AutoRouteStep(CGameState& state, uint16_t index) {
    CShipManager& sm = state.ships;
    CRouteStops& routes = sm.Routes();
    CShip* ship = sm.GetShip(index);
    if (!ship) return;
    CShip& s = *ship;
    MarkTownVisited(state, s.town, s.owner);
    // Each pass either ends the step or removes a stop, so the walk is
    // bounded by the pool.
    for (uint32_t guard = routes.Capacity() + 1u; guard > 0 && IsRouteStopInUse(routes, s.routeStop); --guard) {
        const uint16_t at = s.routeStop;
        CRouteStop& stop = *routes.Get(at);
        if (stop.town >= state.world.GetTownCount()) {
            // The town is gone: so is its stop.
            const uint16_t next = stop.next != at && routes.IsStop(stop.next) ? stop.next : kNoIndex;
            s.routeStop = next;
            sm.ReplaceRouteStop(at, next);
            routes.RemoveStop(sm.Ships(), at);
            continue;
        }
        if (stop.town != s.town) {
            s.destTown = stop.town;
            s.state = kShipLeaving;
            s.fromTown = s.town;
            return;
        }
        CTown& town = *state.world.GetTown(stop.town);
        if (stop.flags & CRouteStop::kRepair) {
            if (!(town.buildingFlags & TownBuildings::kQuay)) {
                stop.flags &= static_cast<uint8_t>(~CRouteStop::kRepair);
            } else if (int64_t{s.hull} * 10 < int64_t{s.maxHull} * 9 && RepairShips(state, town, index)) {
                return;
            }
        }
        s.fromTown = s.town;
        TradeAtStop(state, index, RouteOfficeAt(state, s.owner, s.town));
        s.state = kShipWaiting;
        if (static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8) >= 2)
            s.timer = 64;
        else
            s.timer = static_cast<uint16_t>(s.timer + 0x500 - s.supplies);
        if (static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8) < 1)
            s.supplies = static_cast<int16_t>((s.supplies & 0xFF) | 0x100);

        if (!s.GetSailStatus(state.world, sm)) {
            const int code = s.hull < s.maxHull / 10                     ? kStopDamaged
                             : s.crew < ShipClass(s.shipClass).minCrew ? kStopNoCrew
                                                                         : kStopNoReason;
            SwitchRouteOff(s, index, s.town, code);
            return;
        }
        // The next goal is the first stop with work after this one, round
        // the ring. This stop, just traded, comes last: a purchase the
        // market could not fill leaves "work" here while the hold has room,
        // and taken first it kept the ship in port until its hold was full.
        // A one-stop route still trades here again while it has work.
        if (const uint16_t after = routes.Get(at)->next; IsRouteStopInUse(routes, after)) s.routeStop = after;
        for (uint32_t steps = routes.Capacity() + 1u; steps > 0; --steps) {
            if (HasWorkAtStop(state, index)) {
                const uint8_t target = routes.Get(s.routeStop)->town;
                s.destTown = target;
                s.PlanRoute(RouteSeaWay(state), target, 0, 0, index);
                return;
            }
            const uint16_t next = routes.Get(s.routeStop)->next;
            if (s.routeStop == at || !IsRouteStopInUse(routes, next)) break;
            s.routeStop = next;
        }
        s.routeStop = at;
        SwitchRouteOff(s, index, s.town, kStopNothingToDo);
        return;
    }
    SwitchRouteOff(s, index, s.town, kStopNoReason);
}

void SailToNextStop(CGameState& state, uint16_t index) {
    CShipManager& sm = state.ships;
    CRouteStops& routes = sm.Routes();
    CShip* ship = sm.GetShip(index);
    if (!ship) return;
    CShip& s = *ship;
    uint32_t target = kNoRouteTarget;
    const uint16_t start = s.routeStop;
    if (IsRouteStopInUse(routes, start)) {
        for (uint32_t steps = routes.Capacity(); steps > 0; --steps) {
            if (HasWorkAtStop(state, index)) {
                target = routes.Get(s.routeStop)->town;
                break;
            }
            const uint16_t next = routes.Get(s.routeStop)->next;
            if (next == start || !IsRouteStopInUse(routes, next)) break;
            s.routeStop = next;
        }
        if (target == kNoRouteTarget) s.routeStop = start;
    }
    if (target == kNoRouteTarget) {
        const CMerchant* owner = state.world.GetMerchant(s.owner);
        const CTown* home = owner ? state.world.GetTown(owner->homeTown) : nullptr;
        const bool homeOpen = home && !(home->situation & kRouteHomeShut) &&
                              !((home->situation & TownSituation::kNoLargeShips) && RouteSailsLarge(state, s));
        if (homeOpen) target = owner->homeTown;
    }
    if (target == kNoRouteTarget) {
        int64_t best = INT64_MAX;
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
            if ((state.world.GetTown(t)->situation & kOpenLeagueHarbourMask) != kOpenLeagueHarbour) continue;
            const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
            const int64_t dx = e.approachX - s.ChartX(), dy = e.approachY - s.ChartY();
            if (dx * dx + dy * dy < best) {
                best = dx * dx + dy * dy;
                target = t;
            }
        }
    }
    if (target != kNoRouteTarget)
        s.PlanRoute(RouteSeaWay(state), target, 0, 0, index);
    else
        s.PlanRoute(RouteSeaWay(state), kNoRouteTarget, s.ChartX(), s.ChartY(), index);
}

void AutoRouteDepart(CGameState& state, uint16_t convoy) {
    CShipManager& sm = state.ships;
    CRouteStops& routes = sm.Routes();
    CConvoy* c = sm.GetConvoy(convoy);
    CShip* leadShip = c ? sm.GetShip(c->lead) : nullptr;
    if (!leadShip) return;
    CShip& lead = *leadShip;
    const uint16_t leadIndex = c->lead;
    const uint8_t owner = lead.owner;
    auto members = [&](auto fn) {
        sm.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t m, CShip& x) {
            if (x.IsUsed() && x.owner == owner) fn(m, x);
        });
    };
    if (!IsRouteStopInUse(routes, lead.routeStop)) {
        SwitchRouteOff(lead, leadIndex, lead.town, kStopConvoyCannotSail);
        return;
    }
    const uint16_t at = lead.routeStop;
    auto someMemberWorksAt = [&](uint16_t stop) {
        bool work = false;
        members([&](uint16_t m, CShip&) { work = work || HasWorkAt(state, m, stop); });
        return work;
    };
    // The first stop round the ring that a ship has work at, from this one,
    // or, once the convoy has traded here, from the next with this one last
    // (as for a single ship: a purchase the market could not fill must not
    // hold the convoy in port until its holds are full).
    auto nextStop = [&](bool tradedHere) -> bool {
        if (!lead.GetSailStatus(state.world, sm)) {
            SwitchRouteOff(lead, leadIndex, lead.town, kStopConvoyCannotSail);
            return false;
        }
        if (const uint16_t after = routes.Get(at)->next; tradedHere && IsRouteStopInUse(routes, after))
            lead.routeStop = after;
        const uint16_t start = lead.routeStop;
        for (uint32_t steps = routes.Capacity(); steps > 0; --steps) {
            if (someMemberWorksAt(lead.routeStop)) return true;
            const uint16_t next = routes.Get(lead.routeStop)->next;
            if (next == start || !IsRouteStopInUse(routes, next)) break;
            lead.routeStop = next;
        }
        lead.routeStop = at;
        SwitchRouteOff(lead, leadIndex, lead.town, kStopConvoyNothingToDo);
        return false;
    };

    CRouteStop& stop = *routes.Get(at);
    CTown* town = state.world.GetTown(stop.town);
    if (town && c->town == stop.town) {
        if (stop.flags & CRouteStop::kRepair) {
            if (!(town->buildingFlags & TownBuildings::kQuay)) {
                stop.flags &= static_cast<uint8_t>(~CRouteStop::kRepair);
            } else {
                bool damaged = false;
                members([&](uint16_t, CShip& x) { damaged = damaged || int64_t{x.hull} * 10 < int64_t{x.maxHull} * 9; });
                if (damaged) c->state = kShipToYard;
            }
        }
        if (c->state == kShipToYard) {
            if (RepairShips(state, *town, leadIndex)) {
                lead.autoFlags = kRouteInRepair;
                return;
            }
            c->state = kShipIdle;
        }
        // The ships share one copy of the stop's orders: what one has sold
        // or bought, the next does not.
        CRouteStop shared = stop;
        CKontor* office = RouteOfficeAt(state, owner, stop.town);
        int64_t takings = 0;
        uint16_t wait = 0;
        members([&](uint16_t m, CShip& x) {
            TradeWithStop(state, m, office, shared, lead.captain, true);
            if (stop.flags & CRouteStop::kMarked) {
                takings += x.routeRevenue;
                x.routeRevenue = 0;
            }
            if (static_cast<int8_t>(static_cast<uint16_t>(x.supplies) >> 8) < 2)
                wait = std::max<uint16_t>(wait, static_cast<uint16_t>(std::max(64, 1280 - x.supplies)));
        });
        if (stop.flags & CRouteStop::kMarked)
            PostRouteReport(state, owner, lead.town, static_cast<uint16_t>(lead.nameIndex | 0x8000), lead.captain,
                            static_cast<int32_t>(std::clamp<int64_t>(takings, INT32_MIN, INT32_MAX)));
        if (!nextStop(true)) return;
        const uint8_t target = routes.Get(lead.routeStop)->town;
        c->state = kShipWaiting;
        lead.state = kShipWaiting;
        lead.timer = wait;
        lead.destTown = lead.tradeTown = target;
        lead.PlanRoute(RouteSeaWay(state), target, 0, 0, leadIndex);
        return;
    }
    if (!lead.GetSailStatus(state.world, sm)) {
        SwitchRouteOff(lead, leadIndex, lead.town, kStopConvoyCannotSail);
        return;
    }
    if (!someMemberWorksAt(at) && !nextStop(false)) return;
    lead.state = kShipWaiting;
    lead.timer = 1;
    lead.destTown = lead.tradeTown = routes.Get(lead.routeStop)->town;
}

void ClearRouteStops(CGameState& state) { state.ships.Routes().Clear(); }

bool HasWorkAtStop(CGameState& state, uint16_t index) {
    const CShip* ship = state.ships.GetShip(index);
    return ship && HasWorkAt(state, index, ship->routeStop);
}

bool HasWorkAt(const CGameState& state, uint16_t index, uint16_t stopIndex) {
    const CShip* ship = state.ships.GetShip(index);
    const CRouteStop* stop = ship ? state.ships.Routes().Get(stopIndex) : nullptr;
    const CTown* town = stop ? state.world.GetTown(stop->town) : nullptr;
    if (!town || (town->situation & kPortShut) || (stop->flags & CRouteStop::kSkip)) return false;
    if ((town->situation & TownSituation::kNoLargeShips) && RouteSailsLarge(state, *ship)) return false;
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
