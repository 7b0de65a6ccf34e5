// The sail orders: one ship (command 0) or a convoy through its lead ship
// (28) to a town or a point of the sea chart, a route through way-points
// clicked on the chart (11), the pirate flag (13) and the chase (14). The path
// itself is the navigator's business; these decide how a ship's harbour state
// changes. A human's ship left at sea without a path asks for its route on
// the host with command 0, and the order carries the answer to every machine.

#include "rules/SailCommands.h"

#include "rules/GameCommand.h"
#include "rules/ShipTick.h"
#include "ships/SeaNavigator.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <vector>

namespace velmora {

namespace {

// Harbour manoeuvres (leaving, entering) take this many ticks.
constexpr uint16_t kHarbourTicks = 64;
// The part of the chart a ship may be sent to.
constexpr int32_t kChartRight = 2400;
constexpr int32_t kChartBottom = 1800;
// The path-changed and turned-about marks of a sail order.
constexpr uint16_t kPathChanged = kShipChangedState;
constexpr uint16_t kTurnedAbout = kShipChangedState | kShipChangedTown;
constexpr uint16_t kPirateChanged = kShipChangedHarbour;
constexpr uint16_t kPirateSet = 0x0800;
// Change mark of a sail order (the side menus redraw the ship's orders).
constexpr uint16_t kSailOrderMark = kShipChangedRoute;
// The automatic-route bits of a ship, which a sail order switches off.
constexpr uint8_t kAutoRouteBits = 0x3;

bool OnChart(int32_t x, int32_t y) { return x >= 0 && x <= kChartRight && y >= 0 && y <= kChartBottom; }

ChartPoint TownPoint(const CGameState& state, uint32_t town) {
    const TownTableEntry& p = state.townTable.Get(state.world.townTableIndex[town]);
    return {static_cast<int16_t>(p.approachX), static_cast<int16_t>(p.approachY)};
}

// The town the order sends the ship to: the town itself, or the town whose
// chart place the sea point is; -1 for the open sea.
int32_t Destination(const CGameState& state, int32_t town, int32_t x, int32_t y) {
    if (IsTown(state, town)) return town;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
        if (TownPoint(state, t) == ChartPoint{static_cast<int16_t>(x), static_cast<int16_t>(y)})
            return static_cast<int32_t>(t);
    return -1;
}

// A sail order's destination: a town, or a sea point on the chart.
bool SaneDestination(const CGameState& state, int32_t town, int32_t x, int32_t y) {
    if (town < 0) return false;
    return IsTown(state, town) || OnChart(x, y);
}

// A ship that lies in the town's repair queue goes back among the active
// ships, idle; a convoy waiting for repair goes back whole. False when the
// queue did not hold it.
bool LeaveRepairQueue(CGameState& state, uint16_t index) {
    CShipManager& sm = state.ships;
    CShip& s = *sm.GetShip(index);
    if (sm.GetConvoy(s.convoy)) return sm.ReturnConvoyFromRepair(state.world, s.convoy);
    if (!sm.UnlinkFromChain(sm.TownRepairList(state.world, s.town), index)) return false;
    s.timer = 0;
    s.state = kShipIdle;
    s.changeFlags |= kPathChanged;
    sm.PushPortList(index);
    return true;
}

// The ship (and its convoy, when it leads one) turns back into the town it
// is leaving.
void TurnBack(CGameState& state, uint16_t index) {
    CShipManager& sm = state.ships;
    CShip& s = *sm.GetShip(index);
    const uint32_t tick = state.world.tick;
    auto turn = [&](uint16_t i, CShip& m, uint16_t timer) {
        m.state = kShipEntering;
        m.timer = timer;
        m.destTown = m.fromTown;
        m.arrivalTick = static_cast<int32_t>(tick + kHarbourTicks - timer);
        m.changeFlags |= kPathChanged;
        m.ClearPath(state.seat.localMerchant, i);
    };
    const uint16_t timer = static_cast<uint16_t>(kHarbourTicks - std::min(s.timer, kHarbourTicks));
    if (CConvoy* c = sm.GetConvoy(s.convoy)) {
        c->state = kShipEntering;
        c->timer = timer;
        c->destTown = s.fromTown;
        ForMembers(sm, *c, [&](uint16_t i, CShip& m) { turn(i, m, timer); });
    } else {
        turn(index, s, timer);
    }
}

} // namespace

void SailShip(CGameState& state, uint16_t index, int32_t town, int32_t x, int32_t y) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CShip* sp = sm.GetShip(index);
    if (!sp || !sp->IsUsed()) return;
    CShip& s = *sp;
    s.chaseTarget = kNoIndex;

    if (s.state == kShipInRepair && !LeaveRepairQueue(state, index)) return;
    if (s.state == kShipHoldingOff) {
        CTown* home = world.GetTown(s.town);
        if (town == s.town) {
            // Ordered to the town it guards: back into the harbour.
            s.state = kShipEntering;
            if (home) home->hiredShip = kNoIndex;
            return;
        }
        if (home && home->hiredShip == index) home->hiredShip = kNoIndex;
        s.state = kShipLeaving;
    }
    s.autoFlags &= static_cast<uint8_t>(~kAutoRouteBits);
    s.SetChangedFlags(sm, kSailOrderMark);

    const bool harbour = s.state <= kShipEntering;
    if (!harbour && s.state != kShipAtSea && s.state != kShipAtSeaHeld) return;

    if (CConvoy* c = sm.GetConvoy(s.convoy)) {
        if (c->lead == index) {
            c->timer = 0;
        } else {
            sm.RemoveFromConvoy(world, index);
            c->UpdateTotals(sm);
            // Out of the convoy a ship without a captain flies no pirate flag.
            if (!s.HasCaptain(sm)) {
                s.hostile = 0;
                s.changeFlags |= kPirateChanged;
            }
        }
    }
    if (s.state <= kShipEntering && !s.GetSailStatus(world, sm)) return;

    const int32_t dest = Destination(state, town, x, y);
    CConvoy* convoy = sm.GetConvoy(s.convoy);
    switch (s.state) {
    case kShipLeaving:
        if (dest >= 0 && dest == s.fromTown) {
            TurnBack(state, index);
            return;
        }
        break;
    case kShipEntering: {
        const bool same = IsTown(state, town) ? dest == s.destTown
                                              : IsTown(state, s.fromTown) && TownPoint(state, s.fromTown) ==
                                                                                 ChartPoint{static_cast<int16_t>(x),
                                                                                            static_cast<int16_t>(y)};
        if (same) return;
        s.state = kShipLeaving;
        s.timer = static_cast<uint16_t>(kHarbourTicks - std::min(s.timer, kHarbourTicks));
        s.changeFlags |= kTurnedAbout;
        s.fromTown = s.town;
        if (convoy) {
            convoy->changeFlags |= kTurnedAbout;
            convoy->town = s.town;
            convoy->state = kShipLeaving;
            convoy->timer = s.timer;
        }
        break;
    }
    case kShipIdle:
    case kShipWaiting:
        if (town == s.town) return;
        s.changeFlags |= kPathChanged;
        s.fromTown = s.town;
        s.timer = 0;
        s.state = kShipLeaving;
        break;
    default: // at sea: the state stays
        break;
    }

    // A new order ends an expedition before it set out: the money goes home.
    if (convoy && convoy->ExpeditionNumber() < 3) {
        if (CMerchant* owner = world.GetMerchant(convoy->owner)) owner->AddCash(convoy->purse, -1);
        convoy->purse = 0;
        convoy->SetExpeditionNumber(CConvoy::kNoExpedition);
    }
    s.PlanRoute(SeaOf(state), static_cast<uint32_t>(town), x, y, index);
    if (IsTown(state, s.destTown)) s.tradeTown = s.destTown;
    s.speed = 1;
    if (convoy) {
        convoy->SetExpeditionNumber(CConvoy::kNoExpedition);
        convoy->destTown = static_cast<uint8_t>(town);
        convoy->UpdateTotals(sm);
    }
}

namespace {

// --- 0: one ship ----------------------------------------------------------

bool CheckSailShip(const CGameState& state, const cmd::SailShip& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    return s && SaneDestination(state, order.town, order.x, order.y) && SenderActsFor(state, slot, s->owner);
}

void OnSailShip(CGameState& state, const cmd::SailShip& order) {
    SailShip(state, static_cast<uint16_t>(order.ship), order.town, order.x, order.y);
}

// --- 28: a convoy -----------------------------------------------------------

bool CheckSailConvoy(const CGameState& state, const cmd::SailConvoy& order, int32_t slot) {
    const CConvoy* c = state.ships.GetConvoy(order.convoy);
    return c && c->IsUsed() && UsedShip(state, c->lead) && SaneDestination(state, order.town, order.x, order.y) &&
           SenderActsFor(state, slot, c->owner);
}

void OnSailConvoy(CGameState& state, const cmd::SailConvoy& order) {
    const uint16_t ci = order.convoy;
    SailShip(state, state.ships.GetConvoy(ci)->lead, order.town, order.x, order.y);
    if (CConvoy* c = state.ships.GetConvoy(ci)) c->timer = std::max(c->timer, order.leastWait);
}

// --- 11: a route through way-points -----------------------------------------

constexpr int32_t kExecuteRoute = -1;

bool CheckSailTo(const CGameState& state, const cmd::SailTo& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    const CMerchant* owner = s ? state.world.GetMerchant(s->owner) : nullptr;
    if (!owner || order.point < kExecuteRoute) return false;
    // Only a point that is kept must lie on the chart; a discard carries none.
    const bool kept = order.point >= 0 && static_cast<size_t>(order.point) <= owner->wayPoints.size();
    if (kept && !OnChart(order.x, order.y)) return false;
    return SenderActsFor(state, slot, s->owner);
}

void SailThroughWayPoints(CGameState& state, uint16_t index) {
    CShip& s = *state.ships.GetShip(index);
    CMerchant& owner = *state.world.GetMerchant(s.owner);
    std::vector<std::array<int16_t, 2>>& list = owner.wayPoints;
    const CWorld& world = state.world;
    const bool inTown = s.state <= kShipEntering && IsTown(state, s.town);
    if (s.state > kShipAtSeaHeld || s.state == kShipBuilding || s.hull <= 0 ||
        (inTown && !s.GetSailStatus(world, state.ships))) {
        GameView().FreeShipRoute(index);
        return;
    }
    if (list.empty()) return;

    // The first point in a town other than the ship's own ends the route.
    int32_t town = kExecuteRoute;
    ChartPoint to{};
    for (size_t k = 0; k < list.size(); ++k) {
        const int t = TownIndexAtPosition(world, state.townTable, list[k][0], list[k][1]);
        if (t >= 0 && t != s.town) {
            town = t;
            to = {list[k][0], list[k][1]};
            list.resize(k + 1);
            break;
        }
    }
    if (town == kExecuteRoute) {
        const bool manoeuvre = s.state == kShipLeaving || s.state == kShipEntering;
        to = manoeuvre && IsTown(state, s.town) ? TownPoint(state, s.town) : ChartPoint{s.ChartX(), s.ChartY()};
    }
    SailShip(state, index, town, to.x, to.y);

    std::vector<ChartPoint> points{{s.ChartX(), s.ChartY()}};
    for (const auto& p : list) {
        const ChartPoint q{p[0], p[1]};
        if (!(q == points.back())) points.push_back(q);
    }
    s.path.reset();
    SeaRoutePtr route;
    s.ownPath = state.navigator.FindRoute(world, state.townTable, points, route) ? 1 : 0;
    s.path = std::move(route);
    s.pathIndex = s.replanIndex = 0;
    s.arrivalTick = static_cast<int32_t>(world.tick + s.GetTravelTicks(s.path.get()));
}

void OnSailTo(CGameState& state, const cmd::SailTo& order) {
    const uint16_t index = static_cast<uint16_t>(order.ship);
    CMerchant& owner = *state.world.GetMerchant(state.ships.GetShip(index)->owner);
    std::vector<std::array<int16_t, 2>>& list = owner.wayPoints;
    const std::array<int16_t, 2> point{static_cast<int16_t>(order.x), static_cast<int16_t>(order.y)};
    if (order.point == kExecuteRoute) {
        SailThroughWayPoints(state, index);
    } else if (order.point == 0) {
        list.assign(1, point);
    } else if (static_cast<size_t>(order.point) < list.size()) {
        list[static_cast<size_t>(order.point)] = point;
    } else if (static_cast<size_t>(order.point) == list.size()) {
        // A route longer than any chart needs is cut: further points drop.
        if (list.size() < CMerchant::kMaxWayPoints) list.push_back(point);
    } else {
        // Any point past the next free one (the chart sends 100000) discards.
        list.clear();
        list.shrink_to_fit();
    }
}

// --- 13: the pirate flag ----------------------------------------------------

bool CheckSetPirateFlag(const CGameState& state, const cmd::SetPirateFlag& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    return s && (order.pirate == 0 || order.pirate == 1) && SenderActsFor(state, slot, s->owner);
}

void OnSetPirateFlag(CGameState& state, const cmd::SetPirateFlag& order) {
    CShipManager& sm = state.ships;
    const uint16_t index = static_cast<uint16_t>(order.ship);
    CShip& s = *sm.GetShip(index);
    const bool pirate = order.pirate == 1;
    if (CConvoy* c = sm.GetConvoy(s.convoy)) {
        c->changeFlags |= kPirateChanged;
        // Only the owner's own convoy at sea hoists the pirate flag.
        if (pirate && (c->owner != s.owner || c->state != kShipAtSea || !(c->flags & kConvoyOwnersOnly))) return;
        ForMembers(sm, *c, [&](uint16_t, CShip& m) {
            m.changeFlags |= kPirateChanged;
            m.hostile = pirate ? 1 : 0;
        });
        return;
    }
    if (s.state != kShipAtSea) return;
    if (pirate) {
        s.changeFlags |= kPirateChanged | kPirateSet;
        s.hostile = 1;
        s.autoFlags = 0;
    } else {
        s.changeFlags |= kPirateChanged;
        s.hostile = 0;
    }
}

// --- 14: the chase ----------------------------------------------------------

bool CheckChaseShip(const CGameState& state, const cmd::ChaseShip& order, int32_t slot) {
    const CShip* s = UsedShip(state, order.ship);
    return s && UsedShip(state, order.target) && order.ship != order.target && SenderActsFor(state, slot, s->owner);
}

void OnChaseShip(CGameState& state, const cmd::ChaseShip& order) {
    CShipManager& sm = state.ships;
    CShip& s = *sm.GetShip(static_cast<uint16_t>(order.ship));
    const CShip& target = *sm.GetShip(static_cast<uint16_t>(order.target));
    if (s.state != kShipAtSea && s.state != kShipAtSeaHeld) return;
    const uint16_t t = target.state;
    const bool fair = s.hostile ? (t == kShipAtSea || t == kShipAtSeaHeld || t == kShipPirate)
                                : (t == kShipPirate || (t == kShipAtSea && target.hostile));
    if (!fair) return;
    // Chart coordinates are 16-bit: their squares are summed in 64 bits.
    const int64_t dx = int64_t{s.ChartX()} - target.ChartX();
    const int64_t dy = int64_t{s.ChartY()} - target.ChartY();
    if (dx * dx + dy * dy > sm.contactRange2) return;
    s.chaseTarget = static_cast<uint16_t>(order.target);
}

constexpr CommandEntry kSailCommands[] = {
    Handles<cmd::SailShip, CheckSailShip, OnSailShip>(),
    Handles<cmd::SailTo, CheckSailTo, OnSailTo>(),
    Handles<cmd::SetPirateFlag, CheckSetPirateFlag, OnSetPirateFlag>(),
    Handles<cmd::ChaseShip, CheckChaseShip, OnChaseShip>(),
    Handles<cmd::SailConvoy, CheckSailConvoy, OnSailConvoy>(),
};

} // namespace

void RegisterSailCommands(CCommandTable& table) { table.Register(kSailCommands); }

} // namespace velmora
