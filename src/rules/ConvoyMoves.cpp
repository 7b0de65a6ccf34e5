/*
 * Sets convoys sailing, moves them over the chart, and settles what happens when they arrive, go
 * on an expedition, take in a ship or break up. The lead ship carries the path and course for the
 * whole convoy; the other members, chained from `firstShip`, copy its position and arrival.
 * ConvoyDepart puts a convoy in the leaving state, ConvoyMove steps it from one path point to the
 * next, and at the path's end near the chart's west edge hands it to LeaveOnExpedition, which
 * ReturnFromExpedition later undoes. Convoy and members hold state, town and timer separately, so
 * a change to one nearly always has to be written to the other as well.
 */
#include "rules/ConvoyMoves.h"

#include "rules/AutoRoutes.h"
#include "rules/ComputerCaptain.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantDay.h"
#include "rules/ShipTick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Two bits in one mask: 0x200 and the ice bit below. Either one set in a town's situation makes
// the port count as closed.
constexpr uint32_t kClosedPort = 0x4000200;
constexpr uint32_t kIceCover = 0x4000000;
constexpr int kFeeAccount = kAccOtherPayments;    // what a merchant paid
constexpr int kEscortAccount = kAccOtherReceipts; // what a convoy's owner earned
constexpr uint8_t kWarFleetLostAtSea = 2;

// Owner numbers at or above the merchant count belong to no merchant; the code below treats such
// convoys as pirates, without cash, fees or letters.
bool IsMerchant(const CWorld& world, uint8_t owner) { return owner < world.GetMerchantCount(); }
bool IsHuman(const CWorld& world, uint8_t owner) {
    const CMerchant* m = world.GetMerchant(owner);
    return m && m->IsHuman();
}
// An unknown town, such as the 255 used for "at sea", reads as no situation bits set, so callers
// may test bits without checking the index first.
uint32_t Situation(const CWorld& world, uint32_t town) {
    const CTown* t = world.GetTown(town);
    return t ? t->situation : 0;
}

void AddMerchantCash(CWorld& world, uint16_t merchant, int32_t amount, int account) {
    if (CMerchant* m = world.GetMerchant(merchant)) m->AddCash(amount, account);
}

} // namespace

// Letter 49 or 50 of a public convoy: the fees taken, or a fee paid. The
// letter holds 16 bits of money; a larger sum reads as the most it holds.
void PostConvoyLetter(CGameState& state, int type, uint16_t merchant, uint8_t town, uint16_t nameIndex,
                      int32_t amount, uint16_t convoyOwner) {
    constexpr int kFeesTaken = 49;
    constexpr int kFeePaid = 50;
    // Any other type posts nothing, because the letter's layout below is known only for these two.
    if (type != kFeesTaken && type != kFeePaid) return;
    CLetter l;
    l.type = static_cast<uint8_t>(type);
    l.key = town;
    // The clamp comes before the narrowing: 70000 is stored as 65535 and a negative sum as 0,
    // where a bare cast would wrap to an unrelated amount.
    l.SetU16At(8, static_cast<uint16_t>(std::clamp<int32_t>(amount, 0, 0xFFFF)));
    // The two letters keep the ship's name at different offsets. In the paid letter it sits at 10,
    // which leaves bytes 13 to 15 free for the convoy owner's rank and name; in the other letter
    // bytes 14 and 15 are the name itself.
    if (type == kFeesTaken) {
        l.SetU16At(14, nameIndex);
    } else {
        l.SetU16At(10, nameIndex);
        if (const CMerchant* owner = state.world.GetMerchant(convoyOwner)) {
            // The rank is the one the owner holds in his home town; the range test keeps a home
            // town outside the table from indexing past it.
            l.SetU8At(13, owner->homeTown < kMaxTowns ? owner->townRank[owner->homeTown] : 0);
            l.SetU8At(14, owner->familyNameIndex);
            l.SetU8At(15, owner->firstNameIndex);
        }
    }
    state.letters.PostLetter(merchant, l);
}

// Returns true only when the convoy has really set out. On false it is left idle or waiting, with
// the lead's destination reset to where it lies unless there is no lead at all.
bool ConvoyDepart(CGameState& state, uint16_t convoy) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CConvoy& c = *sm.GetConvoy(convoy);
    CShip* l = sm.GetShip(c.lead);
    if (!l) {
        c.state = kShipIdle;
        return false;
    }
    // An unfit lead holds back the whole convoy, whereas an unfit member is merely left behind
    // further down.
    if (!l->CanLeadConvoy(state.ships) || !l->GetSailStatus(world, state.ships)) {
        c.changeFlags |= kShipChangedState;
        c.state = kShipIdle;
        l->destTown = l->town;
        l->state = kShipIdle;
        l->changeFlags = kShipChangedMove | kShipChangedState;
        return false;
    }
    // A closed port only delays the departure: convoy and lead wait with a timer of 256.
    // `c.destTown` is not touched, so the convoy still knows where it was going.
    if (Situation(world, c.town) & kClosedPort) {
        c.changeFlags |= kShipChangedState;
        c.state = kShipWaiting;
        c.timer = 256;
        l->destTown = static_cast<uint8_t>(c.town);
        l->state = kShipWaiting;
        l->changeFlags = kShipChangedMove | kShipChangedState;
        l->timer = 256;
        l->ClearPath(state.seat.localMerchant, c.lead);
        return false;
    }
    // The lead sets out before the members are visited, since they copy the `arrivalTick` it gets
    // here.
    l->SetOut(state.world, state.townTable, state.navigator);
    if (l->owner == state.seat.localMerchant) GameView().FreeShipRoute(c.lead);
    // JoinConvoy turns ships away while this flag is set, so a convoy that sails again starts
    // without it.
    c.flags &= ~kConvoyDissolve;
    CTown* to = world.GetTown(c.destTown);
    CTown* from = world.GetTown(c.town);
    ForMembers(sm, c, [&](uint16_t m, CShip& s) {
        // A member that can't sail drops out and stays idle in its town. It returns before the
        // cargo is counted, so its goods are not announced at the destination.
        if (!s.GetSailStatus(world, state.ships)) {
            s.changeFlags |= kShipChangedConvoy;
            s.destTown = s.town;
            c.changeFlags |= kConvoyChangedMembers | kShipChangedState;
            sm.RemoveFromConvoy(state.world, m);
            s.state = kShipIdle;
            return;
        }
        // The cargo is booked twice: as goods on their way to the destination and as reserve of
        // the town left behind. Either town may be missing and is then skipped.
        for (int g = 0; g < kGoodsCount; ++g) {
            if (to) to->deliveries[g] += s.cargo[g];
            if (from) from->goodsReserve[g] += s.cargo[g];
        }
        s.state = kShipLeaving;
        s.fromTown = static_cast<uint8_t>(c.town);
        s.changeFlags |= kShipChangedState;
        s.destTown = c.destTown;
        s.arrivalTick = l->arrivalTick;
        // One member with another owner is enough to make the convoy public, which later decides
        // whether DissolveConvoy charges fees.
        if (s.owner != c.owner) c.flags &= ~kConvoyOwnersOnly;
    });
    c.fromTown = static_cast<uint8_t>(c.town);
    // The totals are taken again after the loop because members may have been left behind in it.
    c.UpdateTotals(state.ships);
    c.state = kShipLeaving;
    c.timer = 1;
    return true;
}

// A true result means the convoy is still under way or lying at sea; false means it lost its lead,
// reached a town or left on an expedition. The exception is a hostile convoy before an iced town,
// which returns `flag32`.
bool ConvoyMove(CGameState& state, uint16_t self, bool flag32) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CConvoy& c = *sm.GetConvoy(self);
    const uint32_t tick = world.tick;
    const uint32_t towns = world.GetTownCount();
    // Hull wear depends on who owns the ship. A human's ship loses a point every 4th tick, 32 in
    // each 128 ticks; any other ship loses one at ticks 40, 80 and 120 of the 128, so only 3.
    const int wearA = (tick & 3) == 0 ? 1 : 0;
    const uint32_t t127 = tick & 127;
    const int wearB = (t127 == 40 || t127 == 80 || t127 == 120) ? 1 : 0;

    // A lead already without hull is replaced before the step, so that the convoy moves by the
    // course of a ship still afloat.
    if (CShip* l = sm.GetShip(c.lead); l && l->hull <= 0) c.PickLead(state.ships, state.world);
    CShip* l = sm.GetShip(c.lead);
    uint16_t moved = 0;
    if (l) {
        const int16_t ox = l->ChartX(), oy = l->ChartY();
        // The sum is done unsigned because signed overflow would be undefined; a negative step
        // still works, as it wraps round to the right result.
        l->posX = static_cast<int32_t>(static_cast<uint32_t>(l->posX) + static_cast<uint32_t>(l->stepX));
        l->posY = static_cast<int32_t>(static_cast<uint32_t>(l->posY) + static_cast<uint32_t>(l->stepY));
        // Only a change of whole chart position marks the ships as moved; a step within the same
        // chart point sets no flag.
        if (l->ChartX() != ox || l->ChartY() != oy) moved = kShipChangedPos;
    }
    ForMembers(sm, c, [&](uint16_t m, CShip& s) {
        s.changeFlags |= moved;
        if (l) {
            s.posX = l->posX;
            s.posY = l->posY;
        }
        s.hull -= IsHuman(world, s.owner) ? wearA : wearB;
        if (s.hull < 1) {
            // Sinking: out of the convoy at once, alone at sea. A war fleet
            // out hunting writes the ship into its report.
            sm.UnlinkFromChain(c.firstShip, m);
            if (IsActiveWarFleetOf(state, self)) {
                CWarFleetResult lost;
                lost.kind = kWarFleetLostAtSea;
                lost.merchant = s.owner;
                lost.shipName = s.nameIndex;
                state.events.AddWarFleetResult(c.event, lost);
            }
            // With the lead gone `l` must be cleared too, as the lambda and the code after it
            // share the variable. The members visited later then no longer copy its position, and
            // the function ends with false just after the loop.
            if (m == c.lead) {
                sm.DetachShipLinks(m);
                c.lead = kNoIndex;
                l = nullptr;
            }
            if (s.state != kShipPirate) s.state = kShipAtSea;
            s.hull = 0;
            s.changeFlags |= kShipChangedHull | kShipChangedConvoy | kShipChangedState;
            s.convoy = kNoIndex;
            sm.ReturnToSea(m);
            return;
        }
        if (flag32) EatSupplies(s);
    });
    l = sm.GetShip(c.lead);
    if (!l) return false;

    if (!l->path) {
        // Only a computer merchant's convoy finds itself a new path; the others lie still. The
        // modulo keeps the town in range even for 255 (with 40 towns it gives 15), and the test
        // for `towns` prevents a division by zero.
        if (IsMerchant(world, l->owner) && !IsHuman(world, l->owner) && towns > 0)
            l->RepathToNearestOpenTown(SeaOf(state), state.ships, c.lead, l->fromTown % towns);
        l->changeFlags |= kShipChangedMove;
        ForMembers(sm, c, [&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedMove;
            s.stepX = s.stepY = s.speed = 0;
        });
        return true;
    }
    const int count = l->path->Count();
    // `pathIndex` is the point now being steered for. Until the lead stands exactly on it nothing
    // else happens; once there, the index moves on, and after the last point control falls through
    // to the arrival below.
    if (l->pathIndex < count) {
        const ChartPoint p = l->path->points[l->pathIndex];
        if (l->ChartX() != p.x || l->ChartY() != p.y) return true;
        l->stepX = l->stepY = 0;
        l->SetChartPos(l->ChartX(), l->ChartY(), 0x7FFF);
        ++l->pathIndex;
        if (l->pathIndex < count) {
            // The totals come first because the new course uses `minSpeed`, so the convoy goes at
            // the pace of its slowest ship. A `minSpeed` of 230 gives the members a displayed
            // speed of 230 * 64 / 115 + 4 = 132.
            c.UpdateTotals(state.ships);
            const ChartPoint next = l->path->points[l->pathIndex];
            l->SetCourse(c.minSpeed, next.x, next.y);
            sm.SetConvoyCourse(self, l->arrivalTick, static_cast<int32_t>(c.minSpeed * 64 / 115 + 4), l->heading);
            return true;
        }
    }

    // The end of the path.
    const int t = TownIndexAtPosition(state.world, state.townTable, l->ChartX(), l->ChartY());
    const bool atTown = t >= 0 && static_cast<uint32_t>(t) < towns;
    // A convoy without a merchant owner turns pirate at the end of its path. Reaching a town other
    // than the one it came from ends the move with false; back at its own town or on open water it
    // stays at sea with town 255.
    if (!IsMerchant(world, c.owner)) {
        l->ClearPath(state.seat.localMerchant, c.lead);
        l->state = c.state = kShipPirate;
        if (atTown && t != c.fromTown) {
            c.town = static_cast<uint16_t>(t);
            return false;
        }
        c.town = 255;
        return true;
    }
    // The order of the cases matters: hostility is tested before closure, so a hostile convoy is
    // never sent on to another port, and ice is tested first among the hostile cases, so no battle
    // starts there.
    if (atTown) {
        const uint8_t tt = static_cast<uint8_t>(t);
        const uint32_t F = Situation(world, tt);
        l->ClearPath(state.seat.localMerchant, c.lead);
        sm.SetConvoyCourse(self, 0, 0, l->heading);
        bool result;
        if (l->hostile && (F & kIceCover)) {
            if (IsHuman(world, c.owner)) GameView().InterruptForEvent(c.owner, 0, l->ChartX(), l->ChartY(), 3, c.lead);
            result = flag32;
        } else if (l->hostile) {
            c.fromTown = tt;
            c.state = kShipInBattle;
            c.destTown = 255;
            // The battle is tied to the town only if its 0x200 bit is set; otherwise convoy and
            // members count as being at sea, with town 255.
            c.town = (F & 0x200) ? tt : 255;
            ForMembers(sm, c, [&](uint16_t, CShip& s) {
                s.changeFlags |= kShipChangedState | kShipChangedTown;
                s.town = static_cast<uint8_t>(c.town);
                s.destTown = 255;
                s.timer = 0;
                s.state = kShipInBattle;
            });
            result = false;
        } else if ((F & kClosedPort) || ((F & 0x400) && (l->autoFlags & 1))) {
            // A human's own convoy on an automatic route goes on to its next stop. If that is this
            // same closed town, there is nowhere to go, so the automatic bits are cleared and the
            // player is called. All other convoys look for the nearest open town.
            if (IsHuman(world, c.owner) && (c.flags & kConvoyOwnersOnly) && (l->autoFlags & 1)) {
                SailToNextStop(state, c.lead);
                if (l->destTown == tt) {
                    GameView().InterruptForEvent(c.owner, 0, l->ChartX(), l->ChartY(), 3, c.lead);
                    l->autoFlags &= ~3;
                }
            } else {
                l->RepathToNearestOpenTown(SeaOf(state), state.ships, c.lead, tt);
            }
            // The convoy never entered, so it stays at sea, but this town becomes the one it came
            // from.
            c.fromTown = tt;
            c.town = 255;
            ForMembers(sm, c, [&](uint16_t, CShip& s) {
                s.fromTown = tt;
                s.town = 255;
            });
            result = true;
        } else {
            c.town = c.destTown = tt;
            c.state = kShipEntering;
            c.timer = 0;
            ForMembers(sm, c, [&](uint16_t, CShip& s) {
                s.changeFlags |= kShipChangedState | kShipChangedTown;
                s.town = s.destTown = tt;
                s.timer = 0;
                s.state = kShipEntering;
            });
            c.changeFlags |= kShipChangedTown;
            result = false;
        }
        if (l->owner == state.seat.localMerchant) GameView().FreeShipRoute(c.lead);
        return result;
    }
    l->ClearPath(state.seat.localMerchant, c.lead);
    // The first two order bytes, low byte first. Orders blanked with 0xFF read as 0xFFFF and fail
    // the test, so a convoy without a first order doesn't leave even at the right place. The exit
    // point 118, 1600 lies inside the window tested.
    const uint16_t firstOrder = static_cast<uint16_t>(c.orders[0] | c.orders[1] << 8);
    if (firstOrder < 0x7FFF && l->ChartX() < 130 && l->ChartY() > 1400 && l->ChartY() < 1800) {
        LeaveOnExpedition(state, self);
        GameView().FreeShipRoute(c.lead);
        return false;
    }
    ForMembers(sm, c, [&](uint16_t, CShip& s) {
        s.changeFlags |= kShipChangedMove;
        s.stepX = s.stepY = s.speed = 0;
    });
    if (IsHuman(world, c.owner)) GameView().InterruptForEvent(c.owner, 0, l->ChartX(), l->ChartY(), 3, c.lead);
    return true;
}

void ConsiderExpedition(CGameState& state, uint16_t convoy) {
    const CWorld& world = state.world;
    CConvoy& c = *state.ships.GetConvoy(convoy);
    if (!IsMerchant(world, c.owner) || IsHuman(world, c.owner)) return;
    // Cleared before the host test, so that every machine running this makes the same change to
    // the shared state.
    c.flags &= ~kConvoyOwnersOnly;
    // Only the host decides; the orders reach every machine as commands.
    const bool paused = world.setupPhase != 0 || world.expeditionCalmDays != 0;
    if (paused || !state.seat.IsHost()) return;
    bool fit = true;
    ForMembers(state.ships, c, [&](uint16_t, CShip& s) {
        // The hull may be at most a sixteenth short, so with a `maxHull` of 800 it takes 750. A
        // single member below that, or with a load above 5000, holds back the whole convoy.
        fit &= s.hull >= s.maxHull - s.maxHull / 16 && s.load <= 5000;
    });
    if (fit) QueueExpeditionOrders(state, convoy);
}

void LeaveOnExpedition(CGameState& state, uint16_t convoy) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CConvoy& c = *sm.GetConvoy(convoy);
    ScheduleExpedition(state, convoy);
    c.state = kShipExpedition;
    sm.DetachShipLinks(c.lead);
    // A human's purse was filled when the expedition was ordered; a computer merchant's is filled
    // here. He gives a quarter of his cash, at most 100000: 200000 gives 50000, and 500000 gives
    // 100000. With 40000 or less the purse gets 10000 and his cash is not charged.
    if (IsMerchant(world, c.owner) && !IsHuman(world, c.owner)) {
        const int32_t cash = world.GetMerchant(c.owner)->cash;
        if (cash > 40000) {
            c.purse = std::min(cash / 4, 100000);
            AddMerchantCash(world, c.owner, -c.purse, -1);
        } else {
            c.purse = 10000;
        }
    }
    ForMembers(sm, c, [&](uint16_t, CShip& s) {
        // A position far outside the chart takes the ships out of sight until ReturnFromExpedition
        // sets them back at the exit point.
        s.SetChartPos(30000, 30000, 0);
        s.state = kShipExpedition;
    });
    // Told once every member is off the chart, so the menu drops them all.
    GameView().RefreshShipSelection();
}

// Ships whose hull is 0 or less by now count as lost; the others reappear where expeditions leave
// the chart.
void ReturnFromExpedition(CGameState& state, uint16_t self, uint32_t /*departureTick*/) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CConvoy& c = *sm.GetConvoy(self);
    uint16_t heldCaptain = kNoIndex;
    int losses = 0;
    ForMembers(sm, c, [&](uint16_t m, CShip& s) {
        if (s.hull > 0) {
            s.SetChartPos(118, 1600, 0);
            s.state = kShipAtSea;
            s.hostile = 0;
            return;
        }
        // The captain is taken off the lost lead before it is unlinked, so he can pass to the new
        // lead below.
        if (m == c.lead) {
            c.lead = kNoIndex;
            heldCaptain = s.captain;
            s.captain = kNoIndex;
        }
        sm.UnlinkFromChain(c.firstShip, m);
        s.next = s.convoy = kNoIndex;
        s.contacts[0] = s.contacts[1] = kNoIndex;
        s.state = kShipLost;
        PostLossLetter(state, m);
        ++losses;
    });
    if (losses > 0 && IsHuman(world, c.owner))
        GameView().InterruptForEvent(c.owner, 0, 118, 1600, 29, static_cast<uint16_t>(losses));
    // An index past the ships means the chain is empty. The convoy is then freed at once, and
    // nothing from its purse is paid out here.
    if (c.firstShip >= sm.ShipCount()) {
        sm.ReleaseCaptain(heldCaptain);
        sm.UnlinkConvoyFromList(sm.convoyList, self);
        sm.FreeConvoy(state.world, state.seat.localMerchant, self);
        return;
    }
    if (c.lead >= sm.ShipCount()) c.PickLead(state.ships, state.world);
    // The saved captain goes to the new lead only if that ship has none; otherwise he is released,
    // so that he isn't left bound to a lost ship.
    if (CShip* l = sm.GetShip(c.lead); l && !l->HasCaptain(state.ships) && heldCaptain != kNoIndex) {
        l->captain = heldCaptain;
    } else {
        sm.ReleaseCaptain(heldCaptain);
    }
    c.flags &= ~kConvoyDissolve;
    c.state = kShipAtSea;
    c.orders[CConvoy::kOrderBytes - 2] = c.orders[CConvoy::kOrderBytes - 1] = 0xFF;
    // What is left in the purse goes back to the owner, and zeroing it afterwards keeps it from
    // being paid a second time.
    if (IsMerchant(world, c.owner) && c.purse != 0) AddMerchantCash(world, c.owner, c.purse, -1);
    c.purse = 0;
    if (CShip* l = sm.GetShip(c.lead); l && world.GetTownCount() > 0) {
        // The convoy heads home to the town it came from. The convoy's destination is copied from
        // the lead only after the route is planned, since planning sets it.
        l->PlanRoute(SeaOf(state), c.fromTown % world.GetTownCount(), 0, 0, c.lead);
        c.destTown = l->destTown;
        c.UpdateTotals(state.ships);
        sm.InsertByX(c.lead, kNoIndex);
    }
    if (IsHuman(world, c.owner)) GameView().InterruptForEvent(c.owner, 0, 118, 1600, 4, c.lead);
}

// All the tests come before the first change, so a refused ship and the convoy stay as they were.
bool JoinConvoy(CGameState& state, uint16_t shipInConvoy, uint16_t joining) {
    CShipManager& sm = state.ships;
    const CWorld& world = state.world;
    CShip* first = sm.GetShip(shipInConvoy);
    CShip* s = sm.GetShip(joining);
    if (!first || !s || !sm.GetConvoy(first->convoy)) return false;
    const uint16_t ci = first->convoy;
    CConvoy& c = *sm.GetConvoy(ci);
    // Among an owner's own ships only ownership counts. A public convoy also wants the minimum
    // crew and a fifth of the full hull: with a `maxHull` of 500, 100 is enough and 99 is not. The
    // product is taken in 64 bits so that it can't overflow.
    if (c.flags & kConvoyOwnersOnly) {
        if (s->owner != c.owner) return false;
    } else if (s->crew < ShipClass(s->shipClass).minCrew || static_cast<int64_t>(s->hull) * 5 < s->maxHull) {
        return false;
    }
    if (sm.GetConvoy(s->convoy) || (c.flags & kConvoyDissolve)) return false;
    if ((c.flags & kConvoySmallOnly) && (s->shipClass & 3) > 1) return false;
    if (s->town != c.town) return false;
    if ((s->shipClass & 2) && c.destTown < world.GetTownCount() && (Situation(world, c.destTown) & 1)) return false;
    // A ship that is still waiting may join only if it is ready no later than the convoy.
    if (!(s->state == kShipIdle || (s->state == kShipWaiting && s->timer <= c.timer))) return false;
    if (c.state == kShipHoldingOff2 && !CanServeEvent(state, ci, joining)) return false;
    // The last test is also the first change: it takes the ship out of the port list. It must come
    // before `next` is overwritten, because port list and member chain use the same link.
    if (!sm.UnlinkFromChain(sm.portList, joining)) return false;
    s->next = c.firstShip;
    c.firstShip = joining;
    s->changeFlags |= kShipChangedConvoy | kShipChangedState;
    s->convoy = ci;
    s->autoFlags &= ~3;
    s->ClearPath(state.seat.localMerchant, joining);
    sm.DetachShipLinks(joining);
    c.UpdateTotals(state.ships);
    c.changeFlags = kConvoyChangedAll;
    if (c.state == kShipHoldingOff2 || c.state == kShipConvoyStandby) {
        s->timer = 0;
        RewardFleetService(state, ci, joining);
    }
    return true;
}

void DissolveConvoy(CGameState& state, uint16_t convoy) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CConvoy* cp = sm.GetConvoy(convoy);
    if (!cp || !cp->IsUsed()) return;
    CConvoy& c = *cp;
    GameView().OnConvoyRemoved(convoy);
    // A convoy under repair hangs in its town's repair list. It is moved to the general list first
    // because the end of this function unlinks it from there.
    if (c.state == kShipInRepair) {
        sm.UnlinkConvoyFromList(sm.TownConvoyRepairList(state.world, c.town), convoy);
        c.next = sm.convoyList;
        sm.convoyList = convoy;
        c.state = kShipIdle;
        c.timer = 0;
        ForMembers(sm, c, [&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedState;
            s.state = kShipIdle;
            s.timer = 0;
        });
    }
    // The ships are gathered first and removed afterwards, as removing them changes the very chain
    // being walked. The list returned lets the caller still look at the ships that left.
    auto removeAll = [&](auto keep) {
        std::vector<uint16_t> list;
        ForMembers(sm, c, [&](uint16_t m, CShip& s) {
            if (keep(s)) list.push_back(m);
        });
        for (uint16_t m : list) sm.RemoveFromConvoy(state.world, m);
        return list;
    };
    const uint32_t towns = world.GetTownCount();
    // Pirates and convoys of a single owner break up without fees or an escort record.
    if (!IsMerchant(world, c.owner) || (c.flags & kConvoyOwnersOnly)) {
        removeAll([](const CShip&) { return true; });
    } else {
        // An unknown origin becomes town 0, so that the distance below has a valid start.
        if (c.town < towns && c.fromTown >= towns) c.fromTown = 0;
        // Fees are due only at the destination, and only if the convoy came from somewhere else.
        const bool arrived = c.town < towns && c.town == c.destTown && c.fromTown != c.town;
        int foreign = 0;
        if (arrived) {
            const double distance = world.GetTownDistance(c.fromTown, c.town);
            // The distance factor grows with the square root: a distance of 270 gives 73, the root
            // of 5400 cut to a whole number.
            const int64_t R = static_cast<int64_t>(std::sqrt(distance * 20.0));
            // The name is read now because the lead itself is removed from the convoy before the
            // last letter is written.
            const CShip* lead = sm.GetShip(c.lead);
            const uint16_t leadName = lead ? lead->nameIndex : kNoIndex;
            int64_t fees = 0;
            // One merchant at a time, in member order.
            for (int guard = 0; guard <= sm.ShipCount(); ++guard) {
                // 255 stands for nobody found and ends the loop. Each pass removes all ships of
                // one payer, so the next pass finds a different one.
                uint8_t payer = 255;
                ForMembers(sm, c, [&](uint16_t, CShip& s) {
                    if (payer == 255 && s.owner != c.owner) payer = s.owner;
                });
                if (payer == 255) break;
                int64_t W = 0;
                int counted = 0;
                ForMembers(sm, c, [&](uint16_t, CShip& s) {
                    if (s.owner != payer) return;
                    W += std::max(s.cargoValue, 100);
                    ++counted;
                });
                removeAll([&](const CShip& s) { return s.owner == payer; });
                foreign += counted;
                // Each ship counts for at least 100. The product is rounded up to full hundreds
                // and a tenth of that is the fee: a value of 150 at factor 73 gives 12 * 73 = 876,
                // rounded up to 900, so a fee of 90.
                const int64_t fee = W > 0 ? (static_cast<int64_t>(std::sqrt(static_cast<double>(W))) * R + 99) / 100 * 10 : 0;
                fees += fee;
                if (payer < world.GetMerchantCount()) {
                    AddMerchantCash(world, payer, static_cast<int32_t>(-fee), kFeeAccount);
                    if (IsHuman(world, payer))
                        PostConvoyLetter(state, 50, payer, c.destTown, leadName, static_cast<int32_t>(fee), c.owner);
                }
            }
            removeAll([](const CShip&) { return true; });
            RecordEscort(state, c.owner, foreign, true);
            AddMerchantCash(world, c.owner, static_cast<int32_t>(fees), kEscortAccount);
            if (IsHuman(world, c.owner))
                PostConvoyLetter(state, 49, c.owner, c.destTown, leadName, static_cast<int32_t>(fees), c.owner);
        } else {
            // Broken up short of its goal, the convoy earns nothing; the other owners' ships are
            // counted only for the record, which is told that the escort failed.
            const std::vector<uint16_t> removed = removeAll([](const CShip&) { return true; });
            for (uint16_t m : removed)
                if (sm.GetShip(m)->owner != c.owner) ++foreign;
            RecordEscort(state, c.owner, foreign, false);
        }
    }
    // Unlinked before it is freed, so that the list never points to a freed convoy.
    sm.UnlinkConvoyFromList(sm.convoyList, convoy);
    sm.FreeConvoy(state.world, state.seat.localMerchant, convoy);
}

} // namespace velmora
