/*
 * Handles captains who quit, are lured away by another merchant, or appear in taverns. Leaving and
 * poaching both find the captain's ship, then ask WaitOnShip whether he may go; a wait moves the
 * due tick and the whole handler runs again later. A successful poaching reserves him for the
 * bidder in the tavern and turns its own record into the release event, which reuses the fields
 * with other meanings. A separate recurring event keeps the taverns supplied by walking over the
 * towns with changing steps.
 */
#include "rules/CaptainEvents.h"

#include "rules/ConvoyMoves.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

namespace {

constexpr uint16_t kNoShip = 0xFFFF;

// Letters about poaching.
constexpr uint8_t kLetterNoInterest = 78;  // the captain does not take the offer
constexpr uint8_t kLetterTooCheap = 79;    // the bidder cannot pay what he offered
constexpr uint8_t kLetterGivesNotice = 80; // to the owner: his captain leaves
constexpr uint8_t kLetterApplies = 81;     // to the bidder: the captain comes

bool IsPersonInUse(const CGameState& state, uint32_t person) {
    return person < state.ships.PersonCount() && !state.ships.IsPersonFree(static_cast<uint16_t>(person));
}

// The ship that carries the record's captain: the ship it names while he is
// still its captain, else the first of all fleets (last merchant first) that
// has him, which the record then names. kNoShip when no ship carries him.
uint16_t FindCaptainsShip(CGameState& state, CEvent& ev) {
    const uint32_t person = ev.U32At(captain::kPerson);
    if (const CShip* s = UsedShip(state, ev.U32At(captain::kShip)); s && s->captain == person)
        return static_cast<uint16_t>(ev.U32At(captain::kShip));
    const CWorld& world = state.world;
    for (uint16_t m = world.GetMerchantCount(); m-- > 0;) {
        const uint16_t found = state.ships.Ships().ForEachInChain(
            world.GetMerchant(m)->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
                return s.state != kShipFree && s.captain == person ? Walk::Stop : Walk::Next;
            });
        if (found != kNoShip) {
            // Remembering the ship lets the later runs of a waiting record skip the search through
            // all fleets.
            ev.SetU32At(captain::kShip, found);
            return found;
        }
    }
    return kNoShip;
}

// Leave lets the handler go on at once, Wait means the due tick has already been moved and the
// record must be kept, and Drop ends the record without effect.
enum class ShipAllows { Leave, Wait, Drop };

bool LeadsItsConvoy(const CGameState& state, const CShip& s, uint16_t ship) {
    const CConvoy* c = state.ships.GetConvoy(s.convoy);
    return c && c->IsUsed() && c->lead == ship;
}

// Whether the ship's state lets its captain go now; a wait moves the
// record's due tick.
ShipAllows WaitOnShip(CGameState& state, CEvent& ev, uint16_t ship) {
    CShip& s = *state.ships.GetShip(ship);
    switch (s.state) {
    case kShipIdle:
    case kShipWaiting:
        // In port a convoy he leads is broken up first.
        if (LeadsItsConvoy(state, s, ship)) DissolveConvoy(state, s.convoy);
        return ShipAllows::Leave;
    case kShipLeaving:
    case kShipHoldingOff2:
    case kShipAtSea:
    case kShipAtSeaHeld:
    case kShipExpedition:
    case kShipInBattle:
        ev.dueTick += captain::kAtSeaWait;
        return ShipAllows::Wait;
    case kShipEntering:
        // For the rest of the entry into the harbour.
        ev.dueTick += static_cast<uint32_t>(std::max<int32_t>(captain::kEnteringTicks - s.timer, 1));
        return ShipAllows::Wait;
    case kShipToYard:
    case kShipLeavingYard:
    case kShipInRepair:
        // In the yard a led convoy is not broken up; its captain waits and the check is repeated,
        // while one who leads none goes at once.
        if (!LeadsItsConvoy(state, s, ship)) return ShipAllows::Leave;
        ev.dueTick += captain::kConvoyWait;
        return ShipAllows::Wait;
    case kShipUpgrading:
    case kShipLaidUp:
    case kShipOffered:
    case kShipBuilding:
        return ShipAllows::Leave;
    case kShipHoldingOff: {
        // He leaves his guard post; the town no longer hires the ship.
        s.state = kShipIdle;
        s.SetChangedFlags(state.ships, kShipChangedState);
        if (CTown* t = state.world.GetTown(s.town); t && t->hiredShip == ship) {
            t->hiredShip = kNoShip;
            t->hiredShipPay = 0;
        }
        return ShipAllows::Leave;
    }
    default:
        return ShipAllows::Drop;
    }
}

// The town a letter about the ship names: where it lies, or its home town
// while it is at sea.
uint8_t ShipLetterTown(const CGameState& state, const CShip& s) {
    const bool atSea = s.state == kShipAtSea || s.state == kShipAtSeaHeld ||
                       s.state == kShipExpedition || s.state == kShipInBattle;
    return !atSea && s.town < state.world.GetTownCount() ? s.town : s.homeTown;
}

CLetter CaptainLetter(uint8_t type, uint8_t town, const CCaptain& c) {
    CLetter l;
    l.type = type;
    l.key = town;
    l.SetU16At(8, c.firstName);
    l.SetU16At(10, c.familyName);
    return l;
}

uint16_t NamesWord(uint8_t first, uint8_t family) { return static_cast<uint16_t>(first * 256 + family); }

} // namespace

CaptainPrice PoachingPrice(const uint8_t skills[3], int8_t suppliesHigh, uint16_t ship, uint16_t person) {
    // Skills of 100, 120 and 80 with a high byte of 1 give 300 / 50 + 2 + 6 = 14 price steps. Ship
    // 6 and person 5 take off 2 + 1, so he accepts from 11 steps. The rebate of 0 to 5 steps
    // depends only on the two indices, so asking again does not change it.
    const int32_t sum = skills[0] + skills[1] + skills[2];
    const int32_t price = (sum / 50 + 2 * suppliesHigh + 6) * captain::kPriceStep;
    const int32_t need = price - ((ship & 2) + (person & 3)) * captain::kPriceStep;
    return {price, need};
}

bool OnKapitaenAbschied(CGameState& state, uint16_t, CEvent& ev) {
    if (ev.U32At(captain::kPerson) >= state.ships.PersonCount()) return false;
    const uint16_t ship = FindCaptainsShip(state, ev);
    if (ship == kNoShip) return false;
    switch (WaitOnShip(state, ev, ship)) {
    case ShipAllows::Wait: return true;
    case ShipAllows::Drop: return false;
    case ShipAllows::Leave: break;
    }
    CShip& s = *state.ships.GetShip(ship);
    state.ships.ReleaseCaptain(s.captain);
    s.SetChangedFlags(state.ships, kShipChangedCrew);
    return false;
}

bool OnKapitaenAbwerben(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    const uint32_t bidderIndex = ev.U32At(captain::kBidder);
    const uint32_t person = ev.U32At(captain::kPerson);
    if (bidderIndex >= world.GetMerchantCount() || person >= state.ships.PersonCount()) return false;
    const uint16_t ship = FindCaptainsShip(state, ev);
    if (ship == kNoShip) return false;

    CMerchant& bidder = *world.GetMerchant(static_cast<uint16_t>(bidderIndex));
    const uint32_t offer = ev.U32At(captain::kOffer);
    {
        // Both refusals come before WaitOnShip, because that call can dissolve a convoy or end a
        // guard post, and a refused offer must leave the ship as it was. After a wait they are
        // judged again with the current cash.
        const CShip& s = *state.ships.GetShip(ship);
        const CCaptain& c = *state.ships.GetPerson(s.captain);
        // The upper byte is read as signed: 0x0312 gives 3, 0x0400 gives 4 and is refused at any
        // price, and 0xFF00 gives -1 and lowers the price by two steps.
        const int8_t high = static_cast<int8_t>(static_cast<uint16_t>(s.supplies) >> 8);
        const CaptainPrice p = PoachingPrice(c.skills, high, ship, static_cast<uint16_t>(person));
        const uint8_t town = ShipLetterTown(state, s);
        if (high > 3 || int64_t{offer} < p.need) {
            CLetter l = CaptainLetter(kLetterNoInterest, town, c);
            l.SetU16At(12, s.nameIndex);
            l.SetU16At(14, NamesWord(bidder.firstNameIndex, bidder.familyNameIndex));
            state.letters.PostLetter(static_cast<int>(bidderIndex), l);
            return false;
        }
        // The 64-bit comparison keeps an unsigned offer from being mixed with negative cash.
        // Passing it also means that the offer fits the signed 32-bit subtraction below.
        if (int64_t{offer} > bidder.cash) {
            CLetter l = CaptainLetter(kLetterTooCheap, town, c);
            l.SetU16At(12, bidder.firstNameIndex);
            l.SetU16At(14, bidder.familyNameIndex);
            state.letters.PostLetter(static_cast<int>(bidderIndex), l);
            return false;
        }
    }
    switch (WaitOnShip(state, ev, ship)) {
    case ShipAllows::Wait: return true;
    case ShipAllows::Drop: return false;
    case ShipAllows::Leave: break;
    }
    CShip& s = *state.ships.GetShip(ship);
    CTown* town = world.GetTown(s.town);
    // He can only go to the tavern of the town the ship lies in.
    if (!town) return false;
    const uint16_t captainIndex = s.captain;
    CCaptain& c = *state.ships.GetPerson(captainIndex);
    bidder.cash -= static_cast<int32_t>(offer);
    bidder.accounts[captain::kAccountPoaching] += static_cast<int32_t>(offer);
    c.reservedFor = static_cast<uint8_t>(bidderIndex);
    town->ReturnToTavern(state.ships, s.captain);
    s.SetChangedFlags(state.ships, kShipChangedCrew);

    CLetter applies = CaptainLetter(kLetterApplies, s.town, c);
    applies.SetU16At(12, bidder.firstNameIndex);
    applies.SetU16At(14, bidder.familyNameIndex);
    state.letters.PostLetter(static_cast<int>(bidderIndex), applies);
    if (const CMerchant* owner = world.GetMerchant(s.owner)) {
        CLetter notice = CaptainLetter(kLetterGivesNotice, s.town, c);
        notice.SetU16At(12, s.nameIndex);
        notice.SetU16At(14, NamesWord(owner->firstNameIndex, owner->familyNameIndex));
        state.letters.PostLetter(s.owner, notice);
    }

    // The same record lives on as the release event: kShip now holds the town, and kOffer holds a
    // 1 that OnKapitaenFreigeben tests instead of a price.
    ev.type = EREIGNIS_KAPITAEN_FREIGEBEN;
    ev.dueTick += captain::kReservedTicks;
    ev.SetU32At(captain::kShip, s.town);
    ev.SetU32At(captain::kPerson, captainIndex);
    ev.SetU32At(captain::kOffer, 1);
    return true;
}

bool OnKapitaenFreigeben(CGameState& state, uint16_t, CEvent& ev) {
    const uint16_t person = ev.U16At(captain::kPerson);
    CTown* town = state.world.GetTown(ev.U16At(captain::kShip));
    // Taking him out of the tavern list doubles as the test that he is still there; if he has left
    // it meanwhile, the record ends.
    if (person >= state.ships.PersonCount() || !town || !town->RemoveTavernPerson(state.ships, person)) return false;
    uint16_t head = person;
    // Zero gives him up for good and ends the record; a poaching writes 1, which puts him back on
    // offer and runs the event again later.
    if (ev.U32At(captain::kOffer) == 0) {
        state.ships.ReleaseCaptain(head);
        return false;
    }
    // Free to anyone now, first in the tavern.
    state.ships.GetPerson(person)->reservedFor = 255;
    town->ReturnToTavern(state.ships, head);
    ev.dueTick += captain::kReservedTicks;
    return true;
}

bool OnKapitaenupdate(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    if (towns == 0) {
        ev.dueTick += supply::kEnoughDelay;
        return true;
    }
    constexpr uint8_t kHasCaptain = 1, kHasPirate = 2;
    std::array<uint8_t, kMaxTowns> mark{};
    // Ring places past the last town stay marked as served, so the walk passes over them; only
    // real towns are cleared in the loop below.
    mark.fill(kHasCaptain | kHasPirate);
    int captainTowns = 0, pirateTowns = 0;
    const uint16_t anyone = world.GetMerchantCount();
    for (uint32_t t = 0; t < towns; ++t) {
        const CTown& town = *world.GetTown(t);
        mark[t] = 0;
        if (IsPersonInUse(state, town.FindTavernCaptain(state.ships, anyone))) {
            mark[t] |= kHasCaptain;
            ++captainTowns;
        }
        if (IsPersonInUse(state, town.FindTavernPirate(state.ships, anyone))) {
            mark[t] |= kHasPirate;
            ++pirateTowns;
        }
    }

    // The next town of the walk without the mark, at most one round of the
    // ring (every town may have one already); kMaxTowns when none.
    auto walk = [&](uint32_t from, uint32_t step, uint8_t bit, uint32_t steps) {
        // The walk steps before it looks, so the starting town is not tried first. With start 5
        // and step 4 the first town tested is 9, as long as the ring is longer than that.
        uint32_t t = from % supply::kTownRing;
        for (uint32_t n = 0; n < steps; ++n) {
            t = (t + step) % supply::kTownRing;
            if ((mark[t] & bit) == 0) return t;
        }
        return static_cast<uint32_t>(kMaxTowns);
    };

    if (pirateTowns < supply::kFewPirateTowns) {
        // The step runs from 1 to 23 and cannot be 0: 0 becomes 4, then 8, and 20 wraps to 1.
        const uint32_t step = (ev.U32At(supply::kPirateStep) + 3) % 23 + 1;
        ev.SetU32At(supply::kPirateStep, step);
        const uint32_t t = walk(ev.U32At(supply::kPirateTown), step, kHasPirate, supply::kPirateWalk);
        if (t < towns) {
            ev.SetU32At(supply::kPirateTown, t);
            world.GetTown(t)->AddTavernCaptain(world, state.ships, true);
        }
    }
    if (captainTowns >= supply::kEnoughCaptainTowns) {
        ev.dueTick += supply::kEnoughDelay;
        return true;
    }
    int captained[2], ships[2];
    state.ships.CountShipsAndCaptains(world, captained, ships);
    // With 9 and 10 ships and 2 and 1 captains this is 5 + 2 - 3 = 4. Five towns with a captain
    // then mean a wait, four mean a search for one more town; with one such town or none there is
    // no wait here, even when the number is negative.
    const int wanted = (ships[0] + 1) / 2 + ships[1] / 5 - captained[0] - captained[1];
    if (captainTowns > wanted && captainTowns > 1) {
        ev.dueTick += supply::kWantedDelay;
        return true;
    }
    uint32_t step = (ev.U32At(supply::kCaptainStep) + 3) % 29;
    // A step of 0 would keep the walk on one town, so it becomes 3; 17 leads to 20, which is
    // replaced by 2.
    if (step == 0) step = 3;
    if (step == 20) step = 2;
    ev.SetU32At(supply::kCaptainStep, step);
    const uint32_t t = walk(ev.U32At(supply::kCaptainTown) % towns, step, kHasCaptain, supply::kTownRing);
    // A walk that finds nothing returns kMaxTowns, which fails this test, so no captain is added
    // and the remembered town stays.
    if (t < towns) {
        ev.SetU32At(supply::kCaptainTown, t);
        world.GetTown(t)->AddTavernCaptain(world, state.ships, false);
    }
    ev.dueTick += supply::kNewCaptainDelay;
    return true;
}

void RegisterCaptainEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_KAPITAENUPDATE, OnKapitaenupdate);
    table.SetHandler(EREIGNIS_KAPITAEN_ABSCHIED, OnKapitaenAbschied);
    table.SetHandler(EREIGNIS_KAPITAEN_ABWERBEN, OnKapitaenAbwerben);
    table.SetHandler(EREIGNIS_KAPITAEN_FREIGEBEN, OnKapitaenFreigeben);
}

} // namespace velmora
