// Ships entering the game, the yard's daily work on them, and ships changing
// hands. The yard works its lists once a day from the quay unit's day, so
// everything here runs at the same point of the tick on every machine.

#include "rules/ShipLife.h"

#include "rules/PirateNests.h"
#include "rules/ShipTick.h"
#include "rules/Shipyard.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// 1792 is 7 * 256. In port ShipTick loads one unit a tick, so filling up from nothing takes seven
// days of 256 ticks.
constexpr int16_t kFullSupplies = 1792;
// As much as a ship in port takes aboard in a day at one unit a tick.
constexpr int16_t kSupplyPerRepairDay = 256;
constexpr uint16_t kSeveralPlayersArrival = 21;
constexpr int kLaunchLetter = 0;
constexpr int kInterruptLaunched = 6;
constexpr int kInterruptRepaired = 7;
constexpr int kInterruptUpgraded = 10;
constexpr int kLaunchPictureBase = 10;
// Route flags: on an automatic route, and that route suspended for the yard.
constexpr uint8_t kRouteOn = 0x1;
// PortStep turns 1 into 2 when a ship goes into the yard; AdvanceRepairs turns 2 back into 1 when
// it comes out whole.
constexpr uint8_t kRouteSuspended = 0x2;
constexpr uint32_t kLeagueTown = 0x40;
constexpr uint16_t kWarFleetStandbyTicks = 9 * 256;
constexpr uint32_t kNoTown = 255;

bool IsHuman(const CWorld& w, uint16_t m) { const CMerchant* x = w.GetMerchant(m); return x && x->IsHuman(); }

// A ship built or bought in `town` takes the town's name cycle and a date two
// to five years back, so that new ships do not all look alike in age.
void NameAndDate(CGameState& state, CShip& s, uint16_t index, const CTown& town) {
    state.ships.NameNewShip(s);
    const uint32_t years = 2 + (index & 3u);
    // Worked example: index 6 gives 2 + 2 = 4 years. With class 2, a demand byte of 10 and town 5
    // that is 2 + 10 + 5 + 1460 = 1477 days, or 378112 ticks back.
    const uint32_t days =
        s.shipClass + (static_cast<uint32_t>(town.demandToday[3]) & 0xFF) + town.index + 365 * years;
    s.builtTick = state.world.tick - 256 * days;
}

// Pushes the ship on the front of the merchant's chain. nextOfOwner is overwritten, so a ship that
// had an owner must be unlinked from the old chain first, as TransferShip does. activeShips is
// left alone.
void JoinFleet(CMerchant& m, uint16_t merchant, CShip& s, uint16_t index) {
    s.owner = static_cast<uint8_t>(merchant);
    s.nextOfOwner = m.firstShip;
    m.firstShip = index;
}

// Out of the yard: the ship lies in port again, first of the port list.
void BackToPort(CGameState& state, CShip& s, uint16_t index) {
    // PortStep turns this state into idle on its next visit. The caller must have unlinked the
    // ship from the yard's chain, because the port list runs through the same next field.
    s.state = kShipLeavingYard;
    s.timer = 0;
    s.changeFlags |= kShipChangedState;
    state.ships.PushPortList(index);
    GameView().RemoveHarbourShip(index);
}

void Interrupt(const CGameState& state, uint8_t owner, uint8_t town, int code, uint16_t value) {
    if (IsHuman(state.world, owner)) GameView().InterruptForEvent(owner, 0, 0, town, code, value);
}

} // namespace

// The town, merchant and class are settled before a record is taken, so a failure there leaves
// nothing to undo. shipClass may already have been changed when no record is free.
uint16_t CreateShipInTown(CGameState& state, int& shipClass, int strength, uint8_t townIndex, uint16_t merchant) {
    CTown* town = state.world.GetTown(townIndex);
    CMerchant* m = state.world.GetMerchant(merchant);
    if (!town || !m) return kNoIndex;
    shipClass = std::clamp(shipClass, 0, kShipClassCount - 1);
    if ((town->situation & TownSituation::kNoLargeShips) && shipClass >= 2) shipClass = 1;

    uint16_t index = kNoIndex;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, townIndex, ShipKind::InPort);
    if (!s) return kNoIndex;
    InitNewShip(*town, *s, shipClass);
    // The slots are laid out before the yard arms them.
    s->InitEquipment();
    if (strength > 0) {
        s->RecountCargo();
        const int kind = town->GetShipyardLevel();
        s->ArmToStrength(state.ships, strength, kind);
        // Weapons alone may not reach the strength, so the ship is upgraded a level and armed
        // again. Level 2 ends the attempt, and the ship may then stay below the strength asked
        // for.
        while (s->strength < strength && s->level < 2) {
            s->Upgrade(1);
            s->ArmToStrength(state.ships, strength, kind);
        }
    }
    // Set after the upgrades, so that the hull matches whatever maxHull they left.
    s->hull = s->maxHull;
    s->changeFlags |= kShipChangedHands;
    JoinFleet(*m, merchant, *s, index);
    s->homeTown = m->IsHuman() ? m->homeTown : townIndex;
    s->state = kShipEntering;
    // Port entry counts the timer to 64, so starting at 21 leaves 43 ticks to count instead of 64.
    if (state.seat.severalPlayers) s->timer = kSeveralPlayersArrival;
    s->crew = static_cast<uint16_t>(ShipClass(s->shipClass).minCrew);
    s->RecountCargo();
    s->InitEquipment();
    s->supplies = kFullSupplies;
    NameAndDate(state, *s, index, *town);
    // CreateWarFleet ranks the computer merchants by this count.
    ++m->activeShips;
    return index;
}

// Works on the head of the order chain alone; the ships behind it wait. Work beyond maxHull on the
// last day is cut off and does not pass to the next ship.
void AdvanceBuilding(CGameState& state, CTown& town, int32_t work) {
    const uint16_t index = town.shipyardOrderHead;
    CShip* s = state.ships.GetShip(index);
    if (!s) return;
    s->changeFlags |= kShipChangedHull;
    s->hull += work;
    town.shipyardQualityTarget += static_cast<uint32_t>(work);
    if (s->hull < s->maxHull) return;

    // Launched.
    s->builtTick = std::min<uint32_t>(state.world.tick, 0x7FFFFFFF);
    s->changeFlags |= kShipChangedState;
    s->hull = s->maxHull;
    s->timer = 0;
    // The ship has to leave the order chain before BackToPort links it into the port list. The
    // ship behind it becomes the head and gets the next day's work.
    state.ships.UnlinkFromChain(town.shipyardOrderHead, index);
    if (CMerchant* m = state.world.GetMerchant(s->owner)) {
        CLetter letter;
        letter.type = kLaunchLetter;
        letter.key = town.index;
        letter.SetU16At(8, index);
        letter.SetU16At(10, s->shipClass);
        state.letters.PostLetter(s->owner, letter);
        ++m->activeShips;
    }
    BackToPort(state, *s, index);
    Interrupt(state, s->owner, town.index, kInterruptLaunched, index);
    // The class picks one of four pictures in a row, 10 to 13: class 2 shows picture 12.
    if (s->owner == state.seat.localMerchant)
        GameView().ShowEventPicture(kLaunchPictureBase + (s->shipClass & 3), town.index, index);
}

void AdvanceRepairs(CGameState& state, CTown& town, int32_t work) {
    CShipManager& sm = state.ships;
    // Single ships: each leaves when whole, or after a day's work when its
    // automatic route is waiting for it.
    for (uint16_t prev = kNoIndex, guard = 0; guard <= sm.ShipCount(); ++guard) {
        // prev is the last ship that stayed in the yard, and the next one is read from its link.
        // When a ship leaves, prev stands still and the link already leads to the follower. The
        // guard ends the walk on a damaged chain.
        const uint16_t i = prev == kNoIndex ? town.shipyardRepairHead : sm.GetShip(prev)->next;
        CShip* s = sm.GetShip(i);
        if (!s) break;
        s->changeFlags |= kShipChangedHull;
        const int32_t before = s->hull;
        s->hull += work;
        if (s->supplies < kFullSupplies) {
            // This can overshoot: 1700 becomes 1956, and the next day in the yard or the supply
            // rule in port brings it back to 1792.
            s->supplies = static_cast<int16_t>(s->supplies + kSupplyPerRepairDay);
            s->changeFlags |= kShipChangedSupplies;
        } else {
            s->supplies = kFullSupplies;
        }
        bool leaves = false;
        if (s->hull >= s->maxHull) {
            // Credits just the hull that was missing: at 950 of 1000 with 80 work, the yard gets
            // 50. The max with 0 keeps a hull that was already over its maximum from becoming a
            // huge unsigned number.
            town.shipyardQualityTarget += static_cast<uint32_t>(std::max(s->maxHull - before, 0));
            s->hull = s->maxHull;
            if (!(s->autoFlags & (kRouteOn | kRouteSuspended)))
                Interrupt(state, s->owner, town.index, s->state == kShipUpgrading ? kInterruptUpgraded : kInterruptRepaired, i);
            // An exact match, so the route resumes only where it was suspended and nothing else is
            // flagged.
            if (s->autoFlags == kRouteSuspended) s->autoFlags = kRouteOn;
            leaves = true;
        } else {
            town.shipyardQualityTarget += static_cast<uint32_t>(work);
            // A ship whose route is on goes with the hull it has after this day's work; one whose
            // route is suspended stays until it is whole.
            leaves = s->autoFlags == kRouteOn;
        }
        if (!leaves) {
            prev = i;
            continue;
        }
        sm.UnlinkFromChain(town.shipyardRepairHead, prev, i);
        BackToPort(state, *s, i);
    }

    // Convoys: every member is mended; the convoy leaves when all are whole,
    // or at once when its lead's route waits.
    for (uint16_t prev = kNoIndex, guard = 0; guard <= sm.ConvoyCount(); ++guard) {
        const uint16_t ci = prev == kNoIndex ? town.shipyardSlipHead : sm.GetConvoy(prev)->next;
        CConvoy* c = sm.GetConvoy(ci);
        if (!c) break;
        c->state = kShipInRepair;
        bool done = true;
        // The day's work is not shared out: each member gets the full amount. A single member
        // still short of its maximum clears done and holds the whole convoy back.
        ForMembers(sm, *c, [&](uint16_t, CShip& s) {
            s.changeFlags |= kShipChangedHull;
            const int32_t before = s.hull;
            s.hull += work;
            s.state = kShipInRepair;
            if (s.hull >= s.maxHull) {
                town.shipyardQualityTarget += static_cast<uint32_t>(std::max(s.maxHull - before, 0));
                s.hull = s.maxHull;
            } else {
                town.shipyardQualityTarget += static_cast<uint32_t>(work);
                done = false;
            }
        });
        CShip* lead = sm.GetShip(c->lead);
        // Read before the flags change below, so a lead with a suspended route still brings its
        // owner the notice and is then put back on its route.
        const bool routeWaits = lead && lead->autoFlags == kRouteOn;
        if (!done && !routeWaits) {
            prev = ci;
            continue;
        }
        // Out of the yard's list, first of the convoy list.
        if (prev == kNoIndex) town.shipyardSlipHead = c->next;
        else sm.GetConvoy(prev)->next = c->next;
        // The yard's chain and the convoy list share this link, so it may be overwritten only now
        // that the yard's chain has been closed over the gap.
        c->next = sm.convoyList;
        sm.convoyList = ci;
        c->state = kShipIdle;
        ForMembers(sm, *c, [&](uint16_t, CShip& s) {
            // Members leave with a full hull even when the route took the convoy out early; that
            // last jump is not added to the quality target.
            s.hull = s.maxHull;
            s.changeFlags |= kShipChangedHull;
            s.state = kShipIdle;
        });
        if (lead) {
            if (!routeWaits) Interrupt(state, lead->owner, town.index, kInterruptRepaired, c->lead);
            if (lead->autoFlags == kRouteSuspended) lead->autoFlags = kRouteOn;
            GameView().RemoveHarbourShip(c->lead);
        }
    }
}

// Takes the ship out of the old owner's fleet first, then splits: a merchant buyer gets it with a
// home and perhaps a course, and anything else falls through to the pirates' part at the end.
void TransferShip(CGameState& state, uint16_t ship, uint8_t newOwner, int32_t received, int32_t paid, uint8_t town) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CShip* s = sm.GetShip(ship);
    // Relies on the order of the state values: lost and whatever is numbered after it are refused.
    if (!s || s->state >= kShipLost) return;

    CMerchant* oldOwner = world.GetMerchant(s->owner);
    CMerchant* buyer = world.GetMerchant(newOwner);
    if (oldOwner) {
        // The money is paid only if the ship really was in the old owner's chain.
        if (sm.Ships().Unlink(oldOwner->firstShip, &CShip::nextOfOwner, ship)) oldOwner->AddCash(received, kAccOtherIncome);
        // Must run while s->owner still holds the seller. The seller is remembered when the ship
        // goes to the pirates; a sale to a merchant stores 255.
        s->formerOwner = buyer ? 255 : s->owner;
    }
    GameView().OnShipRemoved(ship, s->state);
    if (oldOwner) {
        // Cleared before the groups are pruned, so that the pruning meets a ship that is no longer
        // this merchant's.
        s->owner = 255;
        s->nextOfOwner = kNoIndex;
        oldOwner->PruneShipGroups(world, sm);
    }

    if (buyer) {
        JoinFleet(*buyer, newOwner, *s, ship);
        uint8_t home = buyer->homeTown;
        const uint32_t towns = world.GetTownCount();
        // Large ships are kept where a harbour takes them.
        if (s->shipClass >= 2 && towns > 0) {
            for (uint32_t k = 0; k < towns; ++k) {
                // Searches upward from the buyer's home and wraps round: with 24 towns and home 22
                // it tries 22, 23, 0, 1. If no town qualifies, home stays as it was.
                const uint32_t t = (home + k) % towns;
                if (!(world.GetTown(t)->situation & TownSituation::kNoLargeShips)) {
                    home = static_cast<uint8_t>(t);
                    break;
                }
            }
        }
        // The buyer's funds are not checked here, so the price can take the cash below zero.
        buyer->cash -= paid;
        buyer->accounts[kAccOtherPayments] += paid;
        // A ship that has nowhere to go sails for its new home.
        auto sendHome = [&](uint16_t which, uint8_t to) {
            CShip& x = *sm.GetShip(which);
            // A ship in a town just gets a new destination and can depart in the usual way; at
            // sea, where town is 255, it needs a route at once.
            if (world.GetTown(x.town)) x.destTown = to;
            else x.PlanRoute(SeaOf(state), to, 0, 0, which);
        };
        if (CConvoy* c = sm.GetConvoy(s->convoy); c && c->IsUsed()) {
            // Selling the lead hands over the convoy as well, while the other members keep their
            // owners.
            if (c->lead == ship) {
                c->owner = newOwner;
                if (!world.GetTown(c->destTown)) {
                    uint8_t to = home;
                    // With this flag, towns that refuse large ships are passed over. After a full
                    // round of refusals the search is back at home.
                    if ((c->flags & kConvoySmallOnly) && towns > 0)
                        for (uint32_t k = 0; k < towns && (world.GetTown(to)->situation & TownSituation::kNoLargeShips); ++k)
                            to = static_cast<uint8_t>((to + 1) % towns);
                    sendHome(ship, to);
                }
                // The members may now belong to different merchants. ConvoyStep dissolves a convoy
                // that enters port without this flag.
                c->flags &= ~kConvoyOwnersOnly;
            } else if (c->owner != newOwner) {
                sendHome(ship, home);
            }
        } else if (!world.GetTown(s->town) && !world.GetTown(s->destTown)) {
            sendHome(ship, home);
        }
        s->autoFlags &= ~(kRouteOn | kRouteSuspended);
        if (s->routeStop != kNoIndex) sm.ReleaseRouteStop(s->routeStop);
        s->routeStop = kNoIndex;
        // PortStep does nothing for a laid-up ship, so it would stay idle-proof under its new
        // owner without this.
        if (s->state == kShipLaidUp) s->state = kShipIdle;
        s->changeFlags |= kShipChangedHands | kShipChangedState;
        s->routeRevenue = 0;
        s->spareAccount = 0;
        s->autoFlags = 0;
        s->homeTown = home;
        s->timer = 0;
        return;
    }

    const CTown* near = world.GetTown(town);
    if (!near) return;
    // The pirates' settlements take in prizes; the nearest settlement to
    // the town will take this one.
    TakeIntoNearestNest(state, ship, town);
    // It sails for the town's first sea spot (a navigation cell).
    const std::vector<uint32_t>& spots = state.navigator.SeaSpots(town);
    const uint32_t spot = spots.empty() ? 0 : spots.front();
    const int cx = static_cast<int>(spot & 0xFFFF), cy = static_cast<int>(spot >> 16);
    // A cell is 3.536 units wide, worked in whole numbers with rounding, plus an offset of 68.
    // Cell (100, 50) gives 354 + 68 = 422 and 177 + 68 = 245.
    s->PlanRoute(SeaOf(state), kNoTown, (cx * 3536 + 500) / 1000 + 68, (cy * 3536 + 500) / 1000 + 68, ship);
    s->changeFlags |= kShipChangedHands;
    s->timer = 0;
    s->owner = 255;
    // From the port list the ship runs through the normal departure. PutToSea then finds no
    // merchant behind owner 255 and makes it a pirate, and SeaStep gives it a convoy of its own.
    s->state = kShipLeaving;
}

uint16_t CreateWarFleet(CGameState& state, uint8_t townIndex, uint16_t event, bool twoShips, bool standingBy) {
    CShipManager& sm = state.ships;
    CWorld& world = state.world;
    CTown* town = world.GetTown(townIndex);
    if (!town) return kNoIndex;
    sm.GrowConvoys();
    // A throwaway list head for NewConvoy: the fleet stays off the convoy list until it is
    // complete and is linked there by hand at the end.
    uint16_t noList = kNoIndex;

    // The league's computer merchants with the most ships (a later one with
    // as many goes ahead).
    CMerchant* best = nullptr;
    CMerchant* second = nullptr;
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        CMerchant* m = world.GetMerchant(i);
        const CTown* home = world.GetTown(m->homeTown);
        if (!m->IsComputer() || !home || !(home->situation & kLeagueTown)) continue;
        // With 5, 7 and 7 ships the third merchant ends as best and the second as runner-up, since
        // a displaced best moves down a place.
        if (!best || m->activeShips >= best->activeShips) {
            second = best;
            best = m;
        } else if (!second || m->activeShips >= second->activeShips) {
            second = m;
        }
    }
    if (!best) return kNoIndex;

    const uint16_t shipState = standingBy ? kShipConvoyStandby : kShipHoldingOff2;
    std::vector<CMerchant*> owners;
    // The runner-up's ship is built first and the best merchant's is then pushed in front of it,
    // so the latter heads the chain that Init receives. With no runner-up the fleet has one ship.
    if (twoShips && second) owners.push_back(second);
    owners.push_back(best);
    auto indexOf = [&](const CMerchant* m) {
        for (uint16_t i = 0; i < world.GetMerchantCount(); ++i)
            if (world.GetMerchant(i) == m) return i;
        return uint16_t{0};
    };

    const bool smallHarbour = town->situation & TownSituation::kNoLargeShips;
    const int shipClass = smallHarbour ? 1 : 2;
    const int32_t extra = smallHarbour ? 5 : 8;
    uint16_t convoy = kNoIndex;
    for (CMerchant* m : owners) {
        uint16_t index = kNoIndex;
        CShip* s = sm.AllocShip(world, state.townTable, &index, townIndex, ShipKind::Pirate);
        // If the second ship finds no record, the fleet goes on with one; if the first finds none,
        // there is no convoy and the function returns kNoIndex below.
        if (!s) break;
        InitNewShip(*town, *s, shipClass);
        s->level = 2;
        // Cargo room is traded for hull: class 1 gains 14000 hull and loses 10000 capacity, class
        // 2 gains 22400 and loses 16000.
        s->maxHull += 2800 * extra;
        s->hull = s->maxHull;
        s->capacity -= 2000 * extra;
        m->AddTownReputation(townIndex, s->maxHull);
        JoinFleet(*m, indexOf(m), *s, index);
        sm.NameNewShip(*s);
        s->InitEquipment();
        // Zeroed first, so that a crew already on the record does not enter into the number that
        // can be hired.
        s->crew = 0;
        s->crew = static_cast<uint16_t>(std::max(s->GetHireableCrew(), 0));
        s->armedSailors = s->crew;
        s->captain = sm.AllocCaptain(world, false);
        if (CCaptain* p = sm.GetPerson(s->captain)) p->ComputeWage();
        for (int p = 0; p < kWeaponSlots; p += 2) {
            if (s->weapons[p] <= kSlotNone) continue;
            // Slots are handled in pairs. Where both can carry a weapon, one of kind 3 fills the
            // two and the second slot is marked as its other half; otherwise the first slot gets
            // kind 0.
            if (s->weapons[p + 1] > kSlotNone) {
                s->weapons[p] = 3;
                s->weapons[p + 1] = kSlotSecondHalf;
            } else {
                s->weapons[p] = 0;
            }
        }
        s->RecountCargo();
        s->state = shipState;
        if (convoy == kNoIndex) {
            convoy = sm.NewConvoy(noList, index);
            if (convoy == kNoIndex) {
                sm.DeleteShip(world, state.seat.localMerchant, index);
                break;
            }
        } else {
            // The old first ship must be saved in next before firstShip is overwritten, or it
            // would drop out of the convoy.
            s->next = sm.GetConvoy(convoy)->firstShip;
            s->convoy = convoy;
            sm.GetConvoy(convoy)->firstShip = index;
        }
    }
    CConvoy* c = sm.GetConvoy(convoy);
    if (!c) return kNoIndex;
    c->Init(sm, c->firstShip, kConvoyWarFleet);
    c->next = sm.convoyList;
    sm.convoyList = convoy;
    c->state = shipState;
    // ConvoyStep counts this down by one a tick: 9 * 256 = 2304 ticks.
    c->timer = standingBy ? kWarFleetStandbyTicks : 0;
    c->event = event;
    ForMembers(sm, *c, [&](uint16_t, CShip& s) {
        s.changeFlags |= kShipChangedState;
        s.state = shipState;
        s.timer = 0;
    });
    return convoy;
}

} // namespace velmora
