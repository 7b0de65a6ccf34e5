// The ship tick: every ship and convoy through its state for one game tick.
// Three chains are walked in a fixed order (port list, sea list, convoys);
// a record that leaves its chain during its step is unlinked at the link the
// walk holds, and the walk goes on from that same link so that the next
// record is not skipped. Runs identically on every machine: no random draws,
// no clock.

#include "ships/ShipManager.h"

#include "ships/ShipWorld.h"
#include "sim/GameView.h"

#include <algorithm>

namespace velmora {

namespace {
// Marks the end of a chain, and as the previous record it starts a walk in Tick at the head of the
// chain.
constexpr uint16_t kNone = 0xFFFF;
constexpr uint16_t kPortTicks = 64;     // to leave or enter port
constexpr uint16_t kHeaveToTicks = 32;
constexpr uint16_t kClosedPortWait = 256;
// 7 times 256. The low byte is a fraction and the high byte the whole units. At sea one point goes
// every 32 ticks, so a full store lasts 57344 ticks until it reaches 0.
constexpr int16_t kSupplyCap = 1792;
constexpr uint16_t kComputerConvoyWait = 512;
// Two bits, one of them kIceCover. The tests use a plain AND, so either bit alone closes the port.
constexpr uint32_t kClosedPort = 0x4000200;
constexpr uint32_t kIceCover = 0x4000000;
constexpr uint32_t kAutoRouteClosed = 0x400;

// Owner numbers from MerchantCount() up are neither computer nor human merchants, so both tests
// fail for them; PutToSea makes pirates of such ships.
bool IsComputerMerchant(uint8_t owner) {
    IShipWorld& w = ShipWorld();
    return owner < w.MerchantCount() && !w.IsHumanMerchant(owner);
}
bool IsHumanMerchant(uint8_t owner) {
    IShipWorld& w = ShipWorld();
    return owner < w.MerchantCount() && w.IsHumanMerchant(owner);
}
// A town number out of range, such as the 255 of a ship at sea, gives no bits and so counts as
// open.
uint32_t Situation(uint32_t town) { return town < ShipWorld().TownCount() ? ShipWorld().TownSituation(town) : 0; }
} // namespace

bool CShipManager::IsLocalOwner(uint8_t owner) const { return owner == ShipWorld().LocalMerchant(); }

// Supplies are taken aboard in port after the first day there.
void CShipManager::SupplyRule(CShip& s, uint32_t tick) {
    // FinishArrival sets departureTick to the arrival tick, so the day is counted from there. With
    // 1000, tick 1256 still gives nothing and tick 1257 brings the first point.
    if (s.departureTick + 256 >= tick) return;
    s.supplies = static_cast<int16_t>(s.supplies + 1);
    // The cap is tested first because 1792 also has a zero low byte; otherwise a full ship would
    // raise the change flag on every tick in port.
    if (s.supplies >= kSupplyCap)
        s.supplies = kSupplyCap;
    else if ((s.supplies & 0xFF) == 0)
        s.changeFlags |= 0x200;
}

// Ends the entry into port for a lone ship (PortStep) and for each member of a convoy
// (ConvoyStep). It takes back the goods that PutToSea booked for destTown, while the arrival
// itself is counted for town.
void CShip::FinishArrival(uint16_t shipIndex) {
    IShipWorld& world = ShipWorld();
    changeFlags |= kShipChangedState;
    state = kShipIdle;
    speed = 0;
    // From here on the field holds the start of the stay in port, from which SupplyRule measures
    // its day.
    departureTick = world.Tick();
    world.CountShipArrival(town);
    // The cargo is no longer on its way to the destination.
    int32_t* deliveries = world.TownDeliveries(destTown);
    int32_t* reserve = world.TownGoodsReserve(destTown);
    for (int g = 0; g < kGoodsCount; ++g) {
        // Deliveries stop at zero, but the reserve is reduced by the full cargo and may go below
        // it.
        if (deliveries) deliveries[g] = std::max(0, deliveries[g] - cargo[g]);
        if (reserve) reserve[g] -= cargo[g];
    }
    // Only a lone ship of a human without automatic route reports here. For a convoy ConvoyStep
    // sends one message for all members.
    if (IsHumanMerchant(owner) && !(autoFlags & 1) && convoy >= g_ShipManager.ConvoyCount())
        world.InterruptForEvent(owner, 0, 0, town, 5, shipIndex);
    timer = 0;
}

// Turns a ship that has finished leaving into one at sea, books its cargo for the destination and
// enters it in the order by x. It does not touch the port and sea lists; PortStep moves the ship
// between them afterwards.
void CShipManager::PutToSea(CShip& s, uint16_t index) {
    IShipWorld& world = ShipWorld();
    s.departureTick = world.Tick();
    s.RecountCargo();
    s.SetOut();
    s.changeFlags |= 0x28;
    s.state = kShipAtSea;
    s.timer = 0;
    s.town = 255;
    int64_t sum = 0;
    // The same cargo is taken off again in FinishArrival, so the two bookings must be changed
    // together.
    if (s.destTown < world.TownCount()) {
        int32_t* reserve = world.TownGoodsReserve(s.destTown);
        int32_t* deliveries = world.TownDeliveries(s.destTown);
        for (int g = 0; g < kGoodsCount; ++g) {
            if (s.cargo[g] <= 0) continue;
            if (reserve) reserve[g] += s.cargo[g];
            if (deliveries) deliveries[g] += s.cargo[g];
            sum += s.cargo[g];
        }
    }
    InsertByX(index, kNone);
    // A ship without a merchant gets no voyage figures. SeaStep takes the pirate state and makes a
    // convoy of the ship.
    if (s.owner >= world.MerchantCount()) {
        s.state = kShipPirate;
        return;
    }
    // The filled share of the hold: 300 loaded in a capacity of 400 gives 0.75. A capacity of zero
    // gives 0 instead of a division by zero.
    const float load = s.capacity > 0 ? static_cast<float>(sum) / static_cast<float>(s.capacity) : 0.0f;
    world.AddVoyageLoad(s.owner, load);
    s.loadFactorSum += load;
    ++s.voyages;
    if (IsLocalOwner(s.owner)) GameView().FreeShipRoute(index);
}

void CShipManager::Tick(uint32_t tick) {
    // The counts for the local player are built anew on each tick by the steps below.
    localInPort = localAtSea = localConvoysInPort = localConvoysAtSea = 0;
    const bool flag32 = (tick & 31) == 0;
    // The settlements' daily step (tick & 255 == 111) runs here once pirate
    // settlements are kept; every slot is empty until then.

    // Each walk ends: a record either advances the walk or leaves the chain,
    // and a chain holds at most every record once; the bound only guards
    // against a damaged chain.
    size_t guard = 4u * m_ships.size() + 16;
    for (uint16_t prev = kNone; guard-- > 0;) {
        const uint16_t i = ShipLink(portList, prev);
        if (i >= m_ships.size()) break;
        PortStep(i, tick);
        // With the chain A, B, C and prev at A, a B that leaves makes A link to C. The test fails,
        // prev stays at A and C comes next.
        if (ShipLink(portList, prev) == i) prev = i;
    }
    guard = 4u * m_ships.size() + 16;
    for (uint16_t prev = kNone; guard-- > 0;) {
        const uint16_t i = ShipLink(seaList, prev);
        if (i >= m_ships.size()) break;
        SeaStep(i, tick, flag32);
        if (ShipLink(seaList, prev) == i) prev = i;
    }
    guard = 4u * m_convoys.size() + 16;
    for (uint16_t prev = kNone; guard-- > 0;) {
        const uint16_t c = ConvoyLink(prev);
        if (c >= m_convoys.size()) break;
        ConvoyStep(c, tick, flag32);
        if (ConvoyLink(prev) == c) prev = c;
    }
    // Runs after the three walks, so the ships and convoys have already made their moves for this
    // tick.
    if ((tick & 7) == 0) ShipWorld().UpdateHazards();
}

void CShipManager::PortStep(uint16_t i, uint32_t tick) {
    IShipWorld& world = ShipWorld();
    CShip& s = m_ships[i];
    const bool local = IsLocalOwner(s.owner);
    // Standby has no meaning for a ship in the port list, so it becomes idle and is handled as
    // such in this same step.
    if (s.state == kShipConvoyStandby) s.state = kShipIdle;
    switch (s.state) {
    case kShipIdle:
        if (local) ++localInPort;
        SupplyRule(s, tick);
        if (IsComputerMerchant(s.owner)) {
            world.PortDecision(i);
            // The state is read again because PortDecision may have changed it. The result of
            // JoinPublicConvoy can be ignored, since Tick sees from the link whether the ship has
            // left the port list.
            if (m_ships[i].state == kShipLeaving) world.JoinPublicConvoy(i);
        } else if (IsHumanMerchant(s.owner)) {
            if (s.autoFlags & 1) {
                world.AutoRouteStep(i);
            } else if (s.town != s.fromTown) {
                world.MarkTownVisited(s.town, s.owner);
                s.fromTown = s.town;
            } else if ((tick & 255) == 0) {
                world.MarkTownVisited(s.town, s.owner);
            }
        }
        break;
    case kShipWaiting:
        if (local) ++localInPort;
        SupplyRule(s, tick);
        // A timer of 256 is counted down over 256 steps, and the step after that makes the ship
        // idle.
        if (s.timer > 0) {
            --s.timer;
        } else {
            s.changeFlags |= kShipChangedState;
            s.state = kShipIdle;
        }
        break;
    case kShipLeaving:
        if (local) ++localInPort;
        // The timer runs from 0 to 64, and the step that finds 64 puts the ship to sea, the 65th
        // in all. The closed port is tested only on the first step, so a port that closes later
        // does not hold the ship.
        if (s.timer >= kPortTicks) {
            PutToSea(s, i);
            UnlinkFromChain(portList, i);
            // The sea list is walked after the port list, so the ship makes its first sea step in
            // this same tick.
            PushSeaList(i);
        } else if (s.timer++ == 0) {
            if (Situation(s.town) & kClosedPort) {
                s.changeFlags |= kShipChangedState;
                s.state = kShipWaiting;
                s.timer = kClosedPortWait;
                s.ClearPath(i);
            } else {
                GameView().ShipDeparts(i);
                s.changeFlags |= kShipChangedMove;
                s.speed = static_cast<int32_t>(s.GetSpeed() / 2);
            }
        }
        break;
    case kShipEntering:
        if (local) ++localInPort;
        // Counts like leaving: the first step halves the speed and shows the arrival, and the step
        // that finds 64 finishes it. The ship stays in the port list and becomes idle.
        if (s.timer >= kPortTicks) {
            s.FinishArrival(i);
        } else if (s.timer++ == 0) {
            s.speed = static_cast<int32_t>(s.GetSpeed() / 2);
            s.changeFlags |= 0x1000;
            s.hostile = 0;
            GameView().ShipArrives(i);
        }
        break;
    case kShipToYard: {
        if (local) ++localInPort;
        UnlinkFromChain(portList, i);
        s.timer = 0;
        s.state = kShipInRepair;
        // The value 1 becomes 2, which switches off bit 0, the one that runs AutoRouteStep in
        // port, but keeps autoFlags non-zero.
        if (s.autoFlags == 1) s.autoFlags = 2;
        s.changeFlags |= kShipChangedState;
        // Walks to the end of the town's repair list, so ships queue in order of arrival. A ship
        // already in the list is not linked again, which would close the chain into a ring; the
        // count bounds the walk.
        uint16_t* link = &TownRepairList(s.town);
        bool there = false;
        for (size_t g = 0; g <= m_ships.size() && *link < m_ships.size(); ++g) {
            if (*link == i) there = true;
            link = &m_ships[*link].next;
        }
        if (!there) {
            *link = i;
            s.next = kNone;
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
        // Step 1 gives the ship half speed, step 32 stops it. The timer then stays at 32 and
        // further steps do nothing.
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
        UnlinkFromChain(portList, i);
        s.next = s.convoy = kNone;
        if (IsHumanMerchant(s.owner)) {
            // A human keeps the record of his lost ship in his fleet list.
            GameView().FreeShipRoute(i);
            s.PutAtTown();
            s.contacts[0] = s.contacts[1] = kNone;
            s.hull = 0;
            s.crew = 0;
        } else {
            DeleteShip(i);
        }
        break;
    default:
        DeleteShip(i);
        break;
    }
}

void CShipManager::SeaStep(uint16_t i, uint32_t /*tick*/, bool flag32) {
    IShipWorld& world = ShipWorld();
    CShip& s = m_ships[i];
    switch (s.state) {
    case kShipAtSea: {
        if (IsLocalOwner(s.owner)) ++localAtSea;
        if (flag32) {
            s.supplies = static_cast<int16_t>(s.supplies - 1);
            // A low byte of 0xFF means that a whole unit was just used up: 256 becomes 255. Below
            // zero, 0xFF00 would become 0xFEFF, and setting the high byte again gives 0xFFFF, so
            // supplies stay between -256 and -1.
            if ((s.supplies & 0xFF) == 0xFF) {
                s.changeFlags |= 0x200;
                // Days without supplies are counted down to -1, no further.
                if (static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8) < -1)
                    s.supplies = static_cast<int16_t>(static_cast<uint16_t>(s.supplies) | 0xFF00);
            }
        }
        // Move returns true while the ship is under way. The order by x is then restored, except
        // when Chase started a battle and the ship has already left its list. False means that the
        // way has ended.
        if (s.Move(i)) {
            if (s.chaseTarget != kNone && world.Chase(i)) break;
            SortByX(i);
        } else {
            ArriveAlone(i);
        }
        break;
    }
    // States that a lone ship at sea cannot carry on with. It is marked lost here, and the next
    // sea step takes it out of the list.
    case kShipConvoyStandby:
    case kShipUnused11:
    case kShipWarFleet:
        s.changeFlags |= 0x100;
        s.state = kShipLost;
        s.hull = 0;
        break;
    case kShipLost:
        UnlinkFromChain(seaList, i);
        DetachShipLinks(i);
        s.contacts[0] = s.contacts[1] = kNone;
        // The record of a human's ship is kept, though it is no longer in the sea list.
        if (!IsHumanMerchant(s.owner)) DeleteShip(i); // DeleteShip tells the side menu (reason 23)
        break;
    case kShipPirate:
        UnlinkFromChain(seaList, i);
        if (s.hull <= 0) {
            DetachShipLinks(i);
            DeleteShip(i);
        } else {
            // A pirate that is still afloat goes on as a convoy of its own, which ConvoyStep then
            // handles.
            NewConvoy(convoyList, i);
        }
        break;
    default:
        DeleteShip(i);
        break;
    }
}

// Decides what becomes of a lone ship whose way has ended: sunk, turned away or fighting at a
// closed port, raiding the town, or entering port.
void CShipManager::ArriveAlone(uint16_t i) {
    IShipWorld& world = ShipWorld();
    CShip& s = m_ships[i];
    if (s.hull <= 0) {
        // Sunk on arrival.
        s.ClearPath(i);
        DetachShipLinks(i);
        UnlinkFromChain(seaList, i);
        s.changeFlags |= kShipChangedState;
        s.state = kShipLost;
        s.hull = 0;
        if (s.owner < world.MerchantCount()) {
            s.contacts[0] = s.contacts[1] = kNone;
            // The letter takes the ship's index, so it must go out before DeleteShip gives up the
            // record.
            world.PostLossLetter(i);
            if (IsHumanMerchant(s.owner))
                world.InterruptForEvent(s.owner, 0, s.ChartX(), s.ChartY(), 22, s.nameIndex);
            else
                DeleteShip(i);
        }
        return;
    }
    const uint32_t F = Situation(s.town);
    // The second bit shuts out only merchants' ships on an automatic route; others may still enter
    // a town that has just 0x400 set.
    const bool closed = (F & kClosedPort) || ((F & kAutoRouteClosed) && s.owner < world.MerchantCount() && (s.autoFlags & 1));
    s.ClearPath(i);
    if (closed) {
        // A hostile ship fights its way in unless ice closes the port. It leaves both orders
        // before the battle, and if none starts it is put back into both.
        if (s.hostile && !(F & kIceCover)) {
            DetachShipLinks(i);
            UnlinkFromChain(seaList, i);
            if (!world.StartBlockadeBattle(i)) {
                InsertByX(i, kNone);
                PushSeaList(i);
            }
            s.town = 255;
        } else {
            // The ship stays in the sea list and only gets a new route: a computer's to the
            // nearest open town, a human's to its next stop if autoFlags is set.
            s.fromTown = s.town;
            s.town = 255;
            s.state = kShipAtSea;
            if (IsComputerMerchant(s.owner))
                s.RepathToNearestOpenTown(i, s.fromTown);
            else if (IsHumanMerchant(s.owner) && s.autoFlags)
                world.SailToNextStop(i);
        }
        return;
    }
    DetachShipLinks(i);
    UnlinkFromChain(seaList, i);
    if (s.hostile && s.state == kShipInBattle) {
        // A raid on this town.
        uint16_t none = kNone;
        // The local variable serves as list head, so this convoy does not go into convoyList,
        // which Tick walks.
        const uint16_t c = NewConvoy(none, i);
        world.MarkTownVisited(s.town, s.owner);
        DetachShipLinks(i);
        if (CConvoy* cv = GetConvoy(c)) cv->flags = 0x12;
        world.JoinHarbourAttack(i, s.town, s.fromTown);
        return;
    }
    s.changeFlags |= kShipChangedState;
    s.state = kShipEntering;
    // Entering must begin at 0, as PortStep shows the arrival and clears hostile only on the step
    // that finds 0.
    s.timer = 0;
    PushPortList(i);
}

void CShipManager::ConvoyStep(uint16_t ci, uint32_t tick, bool flag32) {
    IShipWorld& world = ShipWorld();
    CConvoy& c = m_convoys[ci];
    // A convoy without ships is freed at once; one that still has ships but no valid lead is
    // dissolved. The code below can therefore rely on both indices.
    if (c.firstShip >= m_ships.size()) {
        UnlinkConvoyFromList(convoyList, ci);
        FreeConvoy(ci);
        return;
    }
    if (c.lead >= m_ships.size()) {
        DissolveConvoy(ci);
        return;
    }
    auto members = [&](auto fn) {
        for (uint16_t m = c.firstShip, g = 0; m < m_ships.size() && g <= m_ships.size(); ++g) {
            // The next member is read before the call because fn may take the ship out of the
            // convoy. The count ends the walk even if the chain is damaged.
            const uint16_t next = m_ships[m].next;
            fn(m, m_ships[m]);
            m = next;
        }
    };
    CShip& lead = m_ships[c.lead];
    const bool local = IsLocalOwner(lead.owner);
    switch (c.state) {
    case kShipIdle: {
        if (local) ++localConvoysInPort;
        if (c.flags & kConvoyDissolve) {
            DissolveConvoy(ci);
            return;
        }
        if (IsComputerMerchant(lead.owner)) {
            world.PortDecision(c.lead);
            // Raises the lead's timer to at least 512. As the waiting state goes by the longest
            // timer, this holds back the whole convoy.
            m_ships[c.lead].timer = std::max<uint16_t>(m_ships[c.lead].timer, kComputerConvoyWait);
        } else if (IsHumanMerchant(lead.owner) && (lead.autoFlags & 1)) {
            if (lead.routeStop != kNone && lead.CanLeadConvoy() && lead.GetSailStatus()) {
                world.AutoRouteDepart(ci);
            } else {
                // The route cannot go on, so both low bits are cleared and the merchant is told;
                // the next idle step no longer takes this branch.
                lead.autoFlags &= ~3;
                lead.changeFlags |= 0x800;
                world.InterruptForEvent(lead.owner, 0, 0, lead.town, 34, c.lead);
            }
        }
        // Looked up again through c.lead, since the calls above may have changed the lead or its
        // record.
        CShip& l = m_ships[c.lead];
        if (l.town != l.destTown) {
            l.fromTown = l.town;
            l.state = kShipWaiting;
            members([&](uint16_t m, CShip& s) {
                if (IsLocalOwner(s.owner)) ++localInPort;
                if (IsComputerMerchant(s.owner)) {
                    s.destTown = c.destTown;
                    // A member already in the convoy's destination has no reason to sail along and
                    // leaves the convoy.
                    if (s.destTown == s.town)
                        RemoveFromConvoy(m);
                    else
                        world.ConvoyLegDecision(m);
                } else if (IsHumanMerchant(s.owner)) {
                    world.MarkTownVisited(s.town, s.owner);
                }
            });
            // Must follow the walk, which may have removed members.
            c.UpdateTotals();
        } else {
            members([&](uint16_t, CShip& s) { SupplyRule(s, tick); });
        }
        break;
    }
    case kShipWaiting: {
        if (local) ++localConvoysInPort;
        c.timer = 0;
        uint16_t largest = 0;
        members([&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedState;
            s.state = kShipWaiting;
            if (s.timer > 0) --s.timer;
            if (s.supplies < kSupplyCap) {
                s.supplies = static_cast<int16_t>(s.supplies + 1);
                if ((s.supplies & 0xFF) == 0) s.changeFlags |= 0x200;
            } else {
                s.supplies = kSupplyCap;
            }
            // The convoy waits for its slowest ship: timers of 3, 512 and 0 become 2, 511 and 0,
            // and c.timer becomes 511.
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
        if (local) ++localConvoysInPort;
        if (c.timer == 0) {
            // Depart is tried again on each step for as long as the timer is 0; the count below
            // starts once it is not.
            if (c.Depart()) {
                GameView().ShipDeparts(c.lead);
                c.ApplySpeed();
                c.changeFlags = 0x20;
            }
        } else {
            // The old value is tested: up to 63 the lead's timer just follows, and at 64 the
            // convoy puts to sea.
            const uint16_t old = c.timer++;
            if (old < kPortTicks) {
                m_ships[c.lead].timer = c.timer;
            } else {
                c.state = kShipAtSea;
                c.timer = 0;
                c.town = 255;
                c.changeFlags = 0xFFFFFFFF;
                // Only the lead is entered in the order by x; ConvoyAtSeaStep likewise sorts only
                // the lead.
                InsertByX(c.lead, kNone);
                // Set first and cleared by any member of another owner, so it remains only if all
                // ships belong to the convoy's owner.
                c.flags |= kConvoyOwnersOnly;
                members([&](uint16_t, CShip& s) {
                    s.RecountCargo();
                    s.changeFlags |= 0x28;
                    s.state = kShipAtSea;
                    s.town = 255;
                    if (s.owner != c.owner) c.flags &= ~kConvoyOwnersOnly;
                });
                if (c.flags & kConvoyOwnersOnly) c.ConsiderExpedition();
            }
        }
        break;
    case kShipEntering:
        if (local) ++localConvoysInPort;
        if (c.timer >= kPortTicks) {
            c.state = kShipIdle;
            members([&](uint16_t m, CShip& s) { s.FinishArrival(m); });
            if (c.owner < world.MerchantCount()) {
                // The purse is paid out before it is emptied below; with an owner who is no
                // merchant it is emptied without payment.
                if (c.purse > 0) world.AddMerchantCash(c.owner, c.purse, -1);
                if (IsHumanMerchant(c.owner) && !(m_ships[c.lead].autoFlags & 1))
                    world.InterruptForEvent(c.owner, 0, 0, c.town, 3, c.lead);
            }
            c.purse = 0;
            m_ships[c.lead].timer = 0;
            c.timer = 0;
            const bool found = c.PickLead();
            // The convoy stays together only if a lead was found, all ships belong to its owner
            // and it is not marked to dissolve.
            if (!(found && (c.flags & kConvoyOwnersOnly) && !(c.flags & kConvoyDissolve))) DissolveConvoy(ci);
        } else {
            if (c.timer++ == 0) {
                GameView().ShipArrives(c.lead);
                members([&](uint16_t, CShip& s) {
                    s.changeFlags |= 0x1000;
                    s.hostile = 0;
                });
            }
            m_ships[c.lead].timer = c.timer;
        }
        break;
    case kShipToYard:
        if (c.town >= world.TownCount()) {
            c.state = kShipAtSea;
        } else {
            c.state = kShipInRepair;
            members([&](uint16_t, CShip& s) {
                s.state = kShipInRepair;
                s.changeFlags |= kShipChangedState;
            });
            // The convoy must leave convoyList before c.next is set to the yard's list. It goes to
            // the front there, unlike single ships, which are added at the end.
            UnlinkConvoyFromList(convoyList, ci);
            uint16_t& yard = TownConvoyRepairList(c.town);
            c.next = yard;
            yard = ci;
        }
        break;
    case kShipHoldingOff2:
        c.HoldPosition();
        break;
    case kShipConvoyStandby:
        if (c.timer > 0) --c.timer;
        break;
    case kShipUnused11:
    case kShipExpedition:
        break;
    case kShipAtSea:
    case kShipWarFleet:
        ConvoyAtSeaStep(ci, flag32);
        break;
    case kShipPirate:
        // The result is not needed, as Tick checks the link to see whether the convoy has left the
        // list.
        world.PirateConvoyStep(ci);
        break;
    default: {
        // A convoy in a state the list does not hold: its members are taken
        // out, and what cannot be taken out goes with the convoy.
        std::vector<uint16_t> list;
        // The indices are copied first, so that removing ships cannot disturb the walk.
        members([&](uint16_t m, CShip&) { list.push_back(m); });
        for (uint16_t m : list) RemoveFromConvoy(m);
        UnlinkConvoyFromList(convoyList, ci);
        FreeConvoy(ci);
        break;
    }
    }
}

void CShipManager::ConvoyAtSeaStep(uint16_t ci, bool flag32) {
    IShipWorld& world = ShipWorld();
    // A lead replaced under way runs the step again (once) with its new lead.
    for (int pass = 0; pass < 2; ++pass) {
        CConvoy& c = m_convoys[ci];
        // Counted in the first pass only, or a change of lead would count the convoy twice.
        if (IsLocalOwner(c.owner) && pass == 0) ++localConvoysAtSea;
        if (c.Move(flag32)) {
            if (c.lead >= m_ships.size()) return;
            CShip& lead = m_ships[c.lead];
            // The lead no longer belongs to this convoy. A new one is picked and the step
            // repeated; if that lead does not fit either, the loop ends.
            if (lead.convoy != ci) {
                c.PickLead();
                continue;
            }
            if (lead.chaseTarget != kNone) {
                if (world.Chase(c.lead)) return;
                // A chase without a path or with a target out of range has nowhere to go, so the
                // lead's step is set to zero.
                if (!lead.path || lead.chaseTarget >= m_ships.size()) lead.stepX = lead.stepY = 0;
            }
            SortByX(c.lead);
            return;
        }
        // Arrived.
        if (c.lead >= m_ships.size()) return;
        // Arrival for a fight: a blockade battle is tried first, and if none starts the convoy
        // joins the attack on the harbour.
        if (c.state == kShipInBattle) {
            UnlinkConvoyFromList(convoyList, ci);
            DetachShipLinks(c.lead);
            if (!world.StartBlockadeBattle(c.lead)) {
                world.MarkTownVisited(m_ships[c.lead].town, c.owner);
                world.JoinHarbourAttack(c.lead, m_ships[c.lead].town, c.fromTown);
            }
            return;
        }
        // The loop reads next after the call, so it relies on DetachShipLinks leaving the chain of
        // members alone.
        for (uint16_t m = c.firstShip, g = 0; m < m_ships.size() && g <= m_ships.size(); m = m_ships[m].next, ++g)
            DetachShipLinks(m);
        DetachShipLinks(c.lead);
        return;
    }
}

} // namespace velmora
