// The ship tick. Three chains are walked in a fixed order (port list, sea list,
// convoys); a record leaving its chain during its step is unlinked at the link
// the walk holds, and the walk goes on from that link so that the next record
// is not skipped. The same on every machine: no random draws, no clock.

#include "rules/SailCommands.h"
#include "rules/ShipTick.h"
#include "rules/PirateNests.h"

#include "rules/AutoRoutes.h"
#include "rules/ComputerCaptain.h"
#include "rules/ConvoyMoves.h"
#include "rules/Encounters.h"
#include "rules/MerchantDay.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

SeaWay SeaOf(const CGameState& state) {
    return SeaWay{state.world, state.townTable, state.navigator, state.seat.localMerchant};
}

void EatSupplies(CShip& s) {
    s.supplies = static_cast<int16_t>(s.supplies - 1);
    if ((s.supplies & 0xFF) != 0xFF) return;
    s.changeFlags |= kShipChangedSupplies;
    if (static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8) < -1)
        s.supplies = static_cast<int16_t>(static_cast<uint16_t>(s.supplies) | 0xFF00);
}

namespace {

constexpr uint16_t kPortTicks = 64; // to leave or enter port
constexpr uint16_t kHeaveToTicks = 32;
constexpr uint16_t kClosedPortWait = 256;
constexpr int16_t kSupplyCap = 1792;
constexpr uint16_t kComputerConvoyWait = 512;
constexpr uint32_t kClosedPort = 0x4000200;
constexpr uint32_t kIceCover = 0x4000000;
constexpr uint32_t kAutoRouteClosed = 0x400;

bool IsComputerMerchant(const CWorld& w, uint8_t owner) { const CMerchant* m = w.GetMerchant(owner); return m && !m->IsHuman(); }
bool IsHumanMerchant(const CWorld& w, uint8_t owner) { const CMerchant* m = w.GetMerchant(owner); return m && m->IsHuman(); }
uint32_t Situation(const CWorld& w, uint32_t town) { const CTown* t = w.GetTown(town); return t ? t->situation : 0; }
// The local player's ships and convoys are counted for the ship list.
bool IsLocalOwner(const CGameState& state, uint8_t owner) { return owner == state.seat.localMerchant; }

// Supplies are taken aboard in port after the first day there.
void SupplyRule(CShip& s, uint32_t tick) {
    if (s.departureTick + 256 >= tick) return;
    s.supplies = static_cast<int16_t>(s.supplies + 1);
    if (s.supplies >= kSupplyCap)
        s.supplies = kSupplyCap;
    else if ((s.supplies & 0xFF) == 0)
        s.changeFlags |= kShipChangedSupplies;
}

// The ship has finished entering port.
void FinishArrival(CGameState& state, uint16_t shipIndex) {
    CWorld& world = state.world;
    CShip& s = *state.ships.GetShip(shipIndex);
    s.changeFlags |= kShipChangedState;
    s.state = kShipIdle;
    s.speed = 0;
    s.departureTick = world.tick;
    if (CTown* t = world.GetTown(s.town)) ++t->spiceDeliveries;
    // The cargo is no longer on its way to the destination.
    if (CTown* dest = world.GetTown(s.destTown)) {
        for (int g = 0; g < kGoodsCount; ++g) {
            dest->deliveries[g] = std::max(0, dest->deliveries[g] - s.cargo[g]);
            dest->goodsReserve[g] -= s.cargo[g];
        }
    }
    if (IsHumanMerchant(world, s.owner) && !(s.autoFlags & 1) && s.convoy >= state.ships.ConvoyCount())
        GameView().InterruptForEvent(s.owner, 0, 0, s.town, 5, shipIndex);
    s.timer = 0;
}

// A single ship's departure ends: it is at sea.
void PutToSea(CGameState& state, CShip& s, uint16_t index) {
    CWorld& world = state.world;
    s.departureTick = world.tick;
    s.RecountCargo();
    s.SetOut(state.world, state.townTable, state.navigator);
    s.changeFlags |= kShipChangedState | kShipChangedTown;
    s.state = kShipAtSea;
    s.timer = 0;
    s.town = 255;
    int64_t sum = 0;
    if (CTown* dest = world.GetTown(s.destTown)) {
        for (int g = 0; g < kGoodsCount; ++g) {
            if (s.cargo[g] <= 0) continue;
            dest->goodsReserve[g] += s.cargo[g];
            dest->deliveries[g] += s.cargo[g];
            sum += s.cargo[g];
        }
    }
    state.ships.InsertByX(index, kNoIndex);
    if (s.owner >= world.GetMerchantCount()) {
        s.state = kShipPirate;
        return;
    }
    const float load = s.capacity > 0 ? static_cast<float>(sum) / static_cast<float>(s.capacity) : 0.0f;
    AddVoyageLoad(state, s.owner, load);
    s.loadFactorSum += load;
    ++s.voyages;
    if (IsLocalOwner(state, s.owner)) GameView().FreeShipRoute(index);
}

// A ship waiting in port counts there and takes its supplies while it
// waits out its time; then it is idle. It stays in the port list.
inline void WaitInPort(CShipManager& sm, CShip& s, bool local, uint32_t tick) {
    if (local) ++sm.localInPort;
    SupplyRule(s, tick);
    if (s.timer > 0) {
        --s.timer;
    } else {
        s.changeFlags |= kShipChangedState;
        s.state = kShipIdle;
    }
}

// `s` is record `i`; `prev` is the record before it in the port list
// (0xFFFF: none).
void PortStep(CGameState& state, CShip& s, uint16_t i, uint16_t prev, uint32_t tick) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    const bool local = IsLocalOwner(state, s.owner);
    if (s.state == kShipConvoyStandby) s.state = kShipIdle;
    switch (s.state) {
    case kShipIdle:
        if (local) ++sm.localInPort;
        SupplyRule(s, tick);
        if (IsComputerMerchant(world, s.owner)) {
            PortDecision(state, i);
            if (sm.GetShip(i)->state == kShipLeaving) JoinPublicConvoy(state, i);
        } else if (IsHumanMerchant(world, s.owner)) {
            if (s.autoFlags & 1) {
                AutoRouteStep(state, i);
            } else if (s.town != s.fromTown) {
                MarkTownVisited(state, s.town, s.owner);
                s.fromTown = s.town;
            } else if ((tick & 255) == 0) {
                MarkTownVisited(state, s.town, s.owner);
            }
        }
        break;
    case kShipWaiting:
        WaitInPort(sm, s, local, tick);
        break;
    case kShipLeaving:
        if (local) ++sm.localInPort;
        if (s.timer >= kPortTicks) {
            PutToSea(state, s, i);
            sm.UnlinkFromChain(sm.portList, prev, i);
            sm.PushSeaList(i);
        } else if (s.timer++ == 0) {
            if (Situation(world, s.town) & kClosedPort) {
                s.changeFlags |= kShipChangedState;
                s.state = kShipWaiting;
                s.timer = kClosedPortWait;
                s.ClearPath(state.seat.localMerchant, i);
            } else {
                GameView().ShipDeparts(i);
                s.changeFlags |= kShipChangedMove;
                s.speed = static_cast<int32_t>(s.GetSpeed() / 2);
            }
        }
        break;
    case kShipEntering:
        if (local) ++sm.localInPort;
        if (s.timer >= kPortTicks) {
            FinishArrival(state, i);
        } else if (s.timer++ == 0) {
            s.speed = static_cast<int32_t>(s.GetSpeed() / 2);
            s.changeFlags |= kShipChangedHarbour;
            s.hostile = 0;
            GameView().ShipArrives(i);
        }
        break;
    case kShipToYard: {
        if (local) ++sm.localInPort;
        sm.UnlinkFromChain(sm.portList, prev, i);
        s.timer = 0;
        s.state = kShipInRepair;
        if (s.autoFlags == 1) s.autoFlags = 2;
        s.changeFlags |= kShipChangedState;
        // At the end of the town's repair list, unless it is there already.
        uint16_t& link = sm.Ships().LinkWhere(sm.TownRepairList(state.world, s.town), &CShip::next,
                                              [&](uint16_t k, const CShip&) { return k == i; });
        if (link != i) {
            link = i;
            s.next = kNoIndex;
        }
        break;
    }
    case kShipLeavingYard:
        GameView().RemoveHarbourShip(i);
        s.changeFlags |= kShipChangedState;
        s.timer = 0;
        s.state = kShipIdle;
        break;
    case kShipHoldingOff:
    case kShipHoldingOff2:
        if (s.timer < kHeaveToTicks) {
            if (s.timer++ == 0) {
                GameView().ShipDeparts(i);
                s.changeFlags |= kShipChangedMove;
                s.speed = static_cast<int32_t>(s.GetSpeed() / 2);
            } else if (s.timer == kHeaveToTicks) {
                s.changeFlags |= kShipChangedMove;
                s.speed = 0;
            }
        }
        break;
    case kShipLaidUp:
        break;
    case kShipLost:
        sm.UnlinkFromChain(sm.portList, prev, i);
        s.next = s.convoy = kNoIndex;
        if (IsHumanMerchant(world, s.owner)) {
            // A human keeps the record of his lost ship in his fleet list.
            GameView().FreeShipRoute(i);
            s.PutAtTown(state.world, state.townTable);
            s.contacts[0] = s.contacts[1] = kNoIndex;
            s.hull = 0;
            s.crew = 0;
        } else {
            sm.DeleteShip(state.world, state.seat.localMerchant, i);
        }
        break;
    default:
        sm.DeleteShip(state.world, state.seat.localMerchant, i);
        break;
    }
}

void ArriveAlone(CGameState& state, uint16_t i, uint16_t prev) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CShip& s = *sm.GetShip(i);
    if (s.hull <= 0) {
        // Sunk on arrival.
        s.ClearPath(state.seat.localMerchant, i);
        sm.DetachShipLinks(i);
        sm.UnlinkFromChain(sm.seaList, prev, i);
        s.changeFlags |= kShipChangedState;
        s.state = kShipLost;
        s.hull = 0;
        if (s.owner < world.GetMerchantCount()) {
            s.contacts[0] = s.contacts[1] = kNoIndex;
            PostLossLetter(state, i);
            if (IsHumanMerchant(world, s.owner))
                GameView().InterruptForEvent(s.owner, 0, s.ChartX(), s.ChartY(), 22, s.nameIndex);
            else
                sm.DeleteShip(state.world, state.seat.localMerchant, i);
        }
        return;
    }
    const uint32_t F = Situation(world, s.town);
    const bool closed =
        (F & kClosedPort) || ((F & kAutoRouteClosed) && s.owner < world.GetMerchantCount() && (s.autoFlags & 1));
    s.ClearPath(state.seat.localMerchant, i);
    if (closed) {
        if (s.hostile && !(F & kIceCover)) {
            sm.DetachShipLinks(i);
            sm.UnlinkFromChain(sm.seaList, prev, i);
            if (!StartBlockadeBattle(state, i)) {
                sm.InsertByX(i, kNoIndex);
                sm.PushSeaList(i);
            }
            s.town = 255;
        } else {
            s.fromTown = s.town;
            s.town = 255;
            s.state = kShipAtSea;
            if (IsComputerMerchant(world, s.owner))
                s.RepathToNearestOpenTown(SeaOf(state), state.ships, i, s.fromTown);
            else if (IsHumanMerchant(world, s.owner) && s.autoFlags)
                SailToNextStop(state, i);
        }
        return;
    }
    sm.DetachShipLinks(i);
    sm.UnlinkFromChain(sm.seaList, prev, i);
    if (s.hostile && s.state == kShipInBattle) {
        // A raid on this town.
        uint16_t none = kNoIndex;
        const uint16_t c = sm.NewConvoy(none, i);
        MarkTownVisited(state, s.town, s.owner);
        sm.DetachShipLinks(i);
        if (CConvoy* cv = sm.GetConvoy(c)) cv->flags = 0x12;
        JoinHarbourAttack(state, i, s.town, s.town);
        return;
    }
    s.changeFlags |= kShipChangedState;
    s.state = kShipEntering;
    s.timer = 0;
    sm.PushPortList(i);
}

// What the sea walk reads once for every ship it steps.
struct SeaWalk {
    const SeaWay sea; // the tick's SeaOf(state)
    const bool host;  // the host asks for a stranded ship's route with its sail order
    const bool flag32;
    const uint32_t wearBelow; // the tick's HullWearBelow
};

// A ship under sail, the walk's common case.
void SailStep(CGameState& state, const SeaWalk& walk, CShip& s, uint16_t i, uint16_t prev) {
    CShipManager& sm = state.ships;
    if (IsLocalOwner(state, s.owner)) ++sm.localAtSea;
    if (walk.flag32) EatSupplies(s);
    RouteRequest ask;
    const bool sailing = s.Move(walk.sea, i, walk.wearBelow, walk.host ? &ask : nullptr);
    if (ask.ship != kNoIndex) state.outbox.push_back(ToCommand(cmd::SailShip{ask.ship, ask.town, ask.x, ask.y}));
    if (!sailing) {
        ArriveAlone(state, i, prev);
        return;
    }
    if (s.chaseTarget != kNoIndex && Chase(state, i)) return;
    sm.SortByX(i);
}

// `prev` is the record before this one in the sea list (0xFFFF: none).
void SeaStep(CGameState& state, const SeaWalk& walk, CShip& s, uint16_t i, uint16_t prev) {
    CShipManager& sm = state.ships;
    if (s.state == kShipAtSea) {
        SailStep(state, walk, s, i, prev);
        return;
    }
    switch (s.state) {
    case kShipConvoyStandby:
    case kShipUnused11:
    case kShipWarFleet:
        s.changeFlags |= kShipChangedHull;
        s.state = kShipLost;
        s.hull = 0;
        break;
    case kShipLost:
        sm.UnlinkFromChain(sm.seaList, prev, i);
        sm.DetachShipLinks(i);
        s.contacts[0] = s.contacts[1] = kNoIndex;
        // DeleteShip tells the side menu (reason 23)
        if (!IsHumanMerchant(state.world, s.owner)) sm.DeleteShip(state.world, state.seat.localMerchant, i);
        break;
    case kShipPirate:
        sm.UnlinkFromChain(sm.seaList, prev, i);
        if (s.hull <= 0) {
            sm.DetachShipLinks(i);
            sm.DeleteShip(state.world, state.seat.localMerchant, i);
        } else {
            sm.NewConvoy(sm.convoyList, i);
        }
        break;
    default:
        sm.DeleteShip(state.world, state.seat.localMerchant, i);
        break;
    }
}

void ConvoyAtSeaStep(CGameState& state, uint16_t ci, bool flag32) {
    CShipManager& sm = state.ships;
    // A lead replaced under way runs the step again (once) with its new lead.
    for (int pass = 0; pass < 2; ++pass) {
        CConvoy& c = *sm.GetConvoy(ci);
        if (IsLocalOwner(state, static_cast<uint8_t>(c.owner)) && pass == 0) ++sm.localConvoysAtSea;
        if (ConvoyMove(state, ci, flag32)) {
            if (c.lead >= sm.ShipCount()) return;
            CShip& lead = *sm.GetShip(c.lead);
            if (lead.convoy != ci) {
                c.PickLead(state.ships, state.world);
                continue;
            }
            if (lead.chaseTarget != kNoIndex) {
                if (Chase(state, c.lead)) return;
                if (!lead.path || lead.chaseTarget >= sm.ShipCount()) lead.stepX = lead.stepY = 0;
            }
            sm.SortByX(c.lead);
            return;
        }
        // Arrived.
        if (c.lead >= sm.ShipCount()) return;
        if (c.state == kShipInBattle) {
            sm.UnlinkConvoyFromList(sm.convoyList, ci);
            sm.DetachShipLinks(c.lead);
            if (!StartBlockadeBattle(state, c.lead)) {
                MarkTownVisited(state, sm.GetShip(c.lead)->town, c.owner);
                JoinHarbourAttack(state, c.lead, sm.GetShip(c.lead)->town, c.fromTown);
            }
            return;
        }
        // Detaching leaves the member link alone.
        sm.Ships().ForEachInChain(c.firstShip, &CShip::next, [&](uint16_t m, CShip&) { sm.DetachShipLinks(m); });
        sm.DetachShipLinks(c.lead);
        return;
    }
}

void ConvoyStep(CGameState& state, uint16_t ci, uint32_t tick, bool flag32) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CConvoy& c = *sm.GetConvoy(ci);
    if (c.firstShip >= sm.ShipCount()) {
        sm.UnlinkConvoyFromList(sm.convoyList, ci);
        sm.FreeConvoy(state.world, state.seat.localMerchant, ci);
        return;
    }
    if (c.lead >= sm.ShipCount()) {
        DissolveConvoy(state, ci);
        return;
    }
    auto members = [&](auto fn) { sm.Ships().ForEachInChain(c.firstShip, &CShip::next, fn); };
    CShip& lead = *sm.GetShip(c.lead);
    const bool local = IsLocalOwner(state, lead.owner);
    switch (c.state) {
    case kShipIdle: {
        if (local) ++sm.localConvoysInPort;
        if (c.flags & kConvoyDissolve) {
            DissolveConvoy(state, ci);
            return;
        }
        if (IsComputerMerchant(world, lead.owner)) {
            PortDecision(state, c.lead);
            CShip& l = *sm.GetShip(c.lead);
            l.timer = std::max<uint16_t>(l.timer, kComputerConvoyWait);
        } else if (IsHumanMerchant(world, lead.owner) && (lead.autoFlags & 1)) {
            if (lead.routeStop != kNoIndex && lead.CanLeadConvoy(state.ships) && lead.GetSailStatus(world, state.ships)) {
                AutoRouteDepart(state, ci);
            } else {
                lead.autoFlags &= ~3;
                lead.changeFlags |= kShipChangedRoute;
                GameView().InterruptForEvent(lead.owner, 0, 0, lead.town, 34, c.lead);
            }
        }
        CShip& l = *sm.GetShip(c.lead);
        if (l.town != l.destTown) {
            l.fromTown = l.town;
            l.state = kShipWaiting;
            members([&](uint16_t m, CShip& s) {
                if (IsLocalOwner(state, s.owner)) ++sm.localInPort;
                if (IsComputerMerchant(world, s.owner)) {
                    s.destTown = c.destTown;
                    if (s.destTown == s.town)
                        sm.RemoveFromConvoy(state.world, m);
                    else
                        ConvoyLegDecision(state, m);
                } else if (IsHumanMerchant(world, s.owner)) {
                    MarkTownVisited(state, s.town, s.owner);
                }
            });
            c.UpdateTotals(state.ships);
        } else {
            members([&](uint16_t, CShip& s) { SupplyRule(s, tick); });
        }
        break;
    }
    case kShipWaiting: {
        if (local) ++sm.localConvoysInPort;
        c.timer = 0;
        uint16_t largest = 0;
        members([&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedState;
            s.state = kShipWaiting;
            if (s.timer > 0) --s.timer;
            if (s.supplies < kSupplyCap) {
                s.supplies = static_cast<int16_t>(s.supplies + 1);
                if ((s.supplies & 0xFF) == 0) s.changeFlags |= kShipChangedSupplies;
            } else {
                s.supplies = kSupplyCap;
            }
            largest = std::max(largest, s.timer);
        });
        c.timer = largest;
        if (c.timer == 0) {
            c.fromTown = static_cast<uint8_t>(c.town);
            const uint16_t next = c.destTown != c.town ? kShipLeaving : kShipIdle;
            c.state = next;
            members([&](uint16_t, CShip& s) { s.state = next; });
        }
        break;
    }
    case kShipLeaving:
        if (local) ++sm.localConvoysInPort;
        if (c.timer == 0) {
            if (ConvoyDepart(state, ci)) {
                GameView().ShipDeparts(c.lead);
                c.ApplySpeed(state.ships);
                c.changeFlags = kShipChangedState;
            }
        } else {
            const uint16_t old = c.timer++;
            if (old < kPortTicks) {
                sm.GetShip(c.lead)->timer = c.timer;
            } else {
                c.state = kShipAtSea;
                c.timer = 0;
                c.town = 255;
                c.changeFlags = kConvoyChangedAll;
                sm.InsertByX(c.lead, kNoIndex);
                c.flags |= kConvoyOwnersOnly;
                members([&](uint16_t, CShip& s) {
                    s.RecountCargo();
                    s.changeFlags |= kShipChangedState | kShipChangedTown;
                    s.state = kShipAtSea;
                    s.town = 255;
                    if (s.owner != c.owner) c.flags &= ~kConvoyOwnersOnly;
                });
                if (c.flags & kConvoyOwnersOnly) ConsiderExpedition(state, ci);
            }
        }
        break;
    case kShipEntering:
        if (local) ++sm.localConvoysInPort;
        if (c.timer >= kPortTicks) {
            c.state = kShipIdle;
            members([&](uint16_t m, CShip&) { FinishArrival(state, m); });
            if (CMerchant* owner = state.world.GetMerchant(c.owner)) {
                if (c.purse > 0) owner->AddCash(c.purse, -1);
                if (owner->IsHuman() && !(sm.GetShip(c.lead)->autoFlags & 1))
                    GameView().InterruptForEvent(c.owner, 0, 0, c.town, 3, c.lead);
            }
            c.purse = 0;
            sm.GetShip(c.lead)->timer = 0;
            c.timer = 0;
            const bool found = c.PickLead(state.ships, state.world);
            if (!(found && (c.flags & kConvoyOwnersOnly) && !(c.flags & kConvoyDissolve))) DissolveConvoy(state, ci);
        } else {
            if (c.timer++ == 0) {
                GameView().ShipArrives(c.lead);
                members([&](uint16_t, CShip& s) {
                    s.changeFlags |= kShipChangedHarbour;
                    s.hostile = 0;
                });
            }
            sm.GetShip(c.lead)->timer = c.timer;
        }
        break;
    case kShipToYard:
        if (c.town >= world.GetTownCount()) {
            c.state = kShipAtSea;
        } else {
            c.state = kShipInRepair;
            members([&](uint16_t, CShip& s) {
                s.state = kShipInRepair;
                s.changeFlags |= kShipChangedState;
            });
            sm.UnlinkConvoyFromList(sm.convoyList, ci);
            uint16_t& yard = sm.TownConvoyRepairList(state.world, c.town);
            c.next = yard;
            yard = ci;
        }
        break;
    case kShipHoldingOff2:
        c.HoldPosition(state.ships);
        break;
    case kShipConvoyStandby:
        if (c.timer > 0) --c.timer;
        break;
    case kShipUnused11:
    case kShipExpedition:
        break;
    case kShipAtSea:
    case kShipWarFleet:
        ConvoyAtSeaStep(state, ci, flag32);
        break;
    case kShipPirate:
        PirateConvoyStep(state, ci);
        break;
    default: {
        // A convoy in a state the list does not hold: its members are taken
        // out, and what cannot be taken out goes with the convoy.
        std::vector<uint16_t> list;
        members([&](uint16_t m, CShip&) { list.push_back(m); });
        for (uint16_t m : list) sm.RemoveFromConvoy(state.world, m);
        sm.UnlinkConvoyFromList(sm.convoyList, ci);
        sm.FreeConvoy(state.world, state.seat.localMerchant, ci);
        break;
    }
    }
}
} // namespace

namespace {
// The walks are bound by memory, not by work: a ship's record is several
// cache lines, and the next one is only known once this one is read. Asking
// for the next record while this one is worked on hides most of that wait.
// A hint only: nothing else changes.
void PrefetchNext(CShipManager& sm, uint16_t i) {
    const uint16_t next = sm.GetShip(i)->next;
    if (next >= sm.ShipCount()) return;
    const char* p = reinterpret_cast<const char*>(sm.GetShip(next));
    for (size_t line = 0; line < sizeof(CShip); line += 64) __builtin_prefetch(p + line);
}

// A ship at sea keeps the point it sails for in its own record, and all the
// walk reads of a sailing ship lies in the record's first line: that line of
// the ship two ahead is asked for (the next one's was a step ago), with the
// next one's neighbours in x, which its re-sort reads.
void PrefetchSeaWalk(CShipManager& sm, uint16_t i) {
    const uint16_t n = sm.ShipCount();
    const uint16_t i1 = sm.GetShip(i)->next;
    if (i1 >= n) return;
    const CShip& s1 = *sm.GetShip(i1);
    if (s1.prevByX < n) __builtin_prefetch(sm.GetShip(s1.prevByX));
    if (s1.nextByX < n) __builtin_prefetch(sm.GetShip(s1.nextByX));
    const uint16_t i2 = s1.next;
    if (i2 < n) __builtin_prefetch(sm.GetShip(i2));
}
} // namespace

void ShipTick(CGameState& state, uint32_t tick) {
    CShipManager& sm = state.ships;
    sm.localInPort = sm.localAtSea = sm.localConvoysInPort = sm.localConvoysAtSea = 0;
    const bool flag32 = (tick & 31) == 0;
    // The settlements' day runs before any ship moves.
    if ((tick & 255) == kNestDayTick)
        for (int slot = 0; slot < CShipManager::kNestSlots; ++slot)
            if (sm.NestExists(slot)) NestDailyStep(state, slot);
    // Each walk ends: a record either advances the walk or leaves the chain,
    // and a chain holds at most every record once; the bound only guards
    // against a damaged chain.
    size_t guard = 4u * sm.ShipCount() + 16;
    for (uint16_t prev = kNoIndex; guard-- > 0;) {
        const uint16_t i = sm.ShipLink(sm.portList, prev);
        if (i >= sm.ShipCount()) break;
        PrefetchNext(sm, i);
        // Most ships in port are waiting out their time: their step is
        // taken here without the whole port step's call.
        CShip& s = sm.Ships()[i];
        if (s.state == kShipWaiting) {
            WaitInPort(sm, s, IsLocalOwner(state, s.owner), tick);
            prev = i;
            continue;
        }
        // Next most are half way out of port or in: between the first tick
        // and the last their step only counts the tick.
        if ((s.state == kShipLeaving || s.state == kShipEntering) && s.timer > 0 && s.timer < kPortTicks) {
            if (IsLocalOwner(state, s.owner)) ++sm.localInPort;
            ++s.timer;
            prev = i;
            continue;
        }
        PortStep(state, s, i, prev, tick);
        if (sm.ShipLink(sm.portList, prev) == i) prev = i;
    }
    guard = 4u * sm.ShipCount() + 16;
    const SeaWalk walk{SeaOf(state), state.seat.IsHost(), flag32, HullWearBelow(state.world)};
    // `link` is where the record before holds this one (records never move,
    // so it stays valid while the step changes the pool).
    uint16_t* link = &sm.seaList;
    for (uint16_t prev = kNoIndex; guard-- > 0;) {
        const uint16_t i = *link;
        if (i >= sm.ShipCount()) break;
        PrefetchSeaWalk(sm, i);
        CShip& s = *sm.GetShip(i);
        SeaStep(state, walk, s, i, prev);
        if (*link == i) {
            prev = i;
            link = &s.next;
        }
    }
    guard = 4u * sm.ConvoyCount() + 16;
    for (uint16_t prev = kNoIndex; guard-- > 0;) {
        const uint16_t c = sm.ConvoyLink(prev);
        if (c >= sm.ConvoyCount()) break;
        ConvoyStep(state, c, tick, flag32);
        if (sm.ConvoyLink(prev) == c) prev = c;
    }
    if ((tick & 7) == 0) UpdateHazards(state);
}

} // namespace velmora
