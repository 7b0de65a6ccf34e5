/*
 * Runs a boycott, a blockade or a war fleet as a chain of stages on one event record: the stage
 * byte picks the step, and a step that goes on writes the next due tick, and the next stage if it
 * changes, before it returns true. All three kinds share the call-up, the fleet's making and the
 * reckoning. Then a boycott watches the port, a blockade watches the town's mood, and a war fleet
 * gathers, sets out, hunts and sails home. The fleet's convoy index is written when the fleet is
 * made and looked up again by the later stages that need it, since the convoy may be gone by then.
 * Due ticks are mostly counted from the old due tick, not from the clock.
 */
#include "rules/LeagueActions.h"

#include "rules/EventDispatch.h"
#include "rules/HappeningCommands.h"
#include "rules/ShipLife.h"
#include "rules/ShipTick.h"
#include "rules/WarFleetReport.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Letter.h"
#include "world/Town.h"
#include "world/TownTable.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace velmora {

namespace {

constexpr uint8_t kLetterCallUp = 72;
constexpr uint8_t kLetterReproach = 76;
constexpr uint8_t kLetterActionEnd = 92;
// Marks a called-up slot that names no merchant. It lies outside the merchant indices, so a lookup
// guarded by the merchant count skips it.
constexpr uint8_t kEmptySlot = 255;
// A penalty in every league town rather than in one.
constexpr uint32_t kEveryLeagueTown = 255;
// A boycott fills at most this many of the call-up slots; the others are written as empty.
constexpr int kBoycottSlots = 2;
constexpr int kManyActiveShips = 10;
constexpr int kPoorClass = 2;
// Both limits are held against the satisfaction of the poor, but not alike: a boycott ends below
// -10, a blockade already at -21 itself.
constexpr int16_t kBoycottBreaks = -10;
constexpr int16_t kBlockadeBreaks = -21;
constexpr uint8_t kNoScarceGood = 255;
constexpr int kNewsBlockade = 42;
constexpr int kBlockadePicture = 23;
constexpr uint32_t kMusterTicks = 2304;        // nine days
constexpr uint32_t kBlockadeFirstWatch = 2560; // ten days
constexpr uint32_t kBoycottWatch = 2560;
constexpr uint32_t kBoycottLongWatch = 7168;   // 28 days
constexpr uint32_t kPortWatchStep = 69;
constexpr uint32_t kFirstPortLook = 64;
constexpr uint32_t kEndWaitStep = 32;
constexpr uint16_t kGatherTicks = 64;
constexpr uint32_t kHuntTicks = 7936;          // 31 days
// Multiplied by the convoy's index, so fleet 4 hunts for 7936 + 4 * 75 = 8236 ticks.
constexpr uint32_t kHuntTicksPerConvoy = 75;
// Longest waits, in ticks, between two looks at the chased ship: the first when it lies at a
// greater x than the lead, the second when it lies at a smaller one.
constexpr int kChaseFar = 107, kChaseBehindFar = 70;
constexpr int kHomeFar = 70, kHomeNear = 10;
constexpr uint16_t kMembersSetOut = 0x20A8;
constexpr uint16_t kMembersGather = 0xA0;
constexpr uint16_t kLeftFleet = 0x60;
constexpr uint16_t kHarbourIdleTimer = 32;
constexpr uint8_t kNoTarget = 255;
constexpr uint32_t kAccusedOfBoycott = 1, kBoycottCase = 256;

// Takes a wide index so that any number can be asked about; one past the merchant count is simply
// not human.
bool IsHumanLeagueMerchant(const CWorld& world, uint32_t m) {
    const CMerchant* p = m < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(m)) : nullptr;
    return p && p->IsHuman();
}

// Numbers the kinds for the letters: 35 gives 0, 36 gives 1, and the war fleet, whose type 52 does
// not follow on, gives 2.
uint8_t LeagueActionKind(const CEvent& ev) { return ev.type == EREIGNIS_KRIEGSFLOTTE ? 2 : static_cast<uint8_t>(ev.type - 35); }

// The result is later than the tick given, even when that is itself a day's start: 1000 gives
// 1024, and 1024 gives 1280. The mask relies on a day of 256 ticks.
uint32_t LeagueNextDayStart(uint32_t tick) { return (tick + kTicksPerDay) & ~0xFFu; }

// Whether the convoy is linked in the ship manager's convoy list (a fleet
// in battle or in a harbour's repair list is not).
bool FleetInConvoyList(const CShipManager& sm, uint16_t convoy) {
    // The walk ends at the first index outside the convoy table. The step count bounds it as well,
    // so a list linked into a ring cannot hang the game.
    bool found = false;
    uint16_t i = sm.convoyList;
    for (int steps = 0; i < sm.ConvoyCount() && steps <= sm.ConvoyCount() && !found; ++steps) {
        found = i == convoy;
        i = sm.GetConvoy(i)->next;
    }
    return found;
}

// Null for an index out of range as well as for a record no longer in use, so callers need one
// test for a fleet that is gone.
CConvoy* UsedFleetConvoy(CShipManager& sm, uint16_t convoy) {
    CConvoy* c = sm.GetConvoy(convoy);
    return c && c->IsUsed() ? c : nullptr;
}

// A ship's own links do not prove that it is in the chain, so a neighbour has to point back at it.
// The head of the chain may have no neighbour at all and is recognised by seaList.
bool LiesInXChain(const CShipManager& sm, uint16_t ship) {
    const CShip* s = sm.GetShip(ship);
    if (!s) return false;
    const CShip* left = sm.GetShip(s->prevByX);
    const CShip* right = sm.GetShip(s->nextByX);
    return (left && left->nextByX == ship) || (right && right->prevByX == ship) || sm.seaList == ship;
}

// The callback gets the index and the ship for each member along the next links. EndLeagueAction
// rewrites those links as it goes and therefore walks the chain itself.
template <typename Fn> void ForLeagueFleetMembers(CShipManager& sm, CConvoy& c, Fn&& fn) {
    sm.Ships().ForEachInChain(c.firstShip, &CShip::next, [&](uint16_t i, CShip& s) { fn(i, s); });
}

// The pirate hunted: the captain of the first ship with a valid captain in
// the fleets of the settlements, slot by slot.
bool HuntedPirateNames(const CGameState& state, uint8_t& first, uint8_t& family) {
    // The two names are written only when a captain is found. Callers set them to 0 beforehand and
    // may ignore the result.
    const CShipManager& sm = state.ships;
    for (int slot = 0; slot < CShipManager::kNestSlots; ++slot) {
        const CPirateNest* nest = sm.Nest(slot);
        if (!nest) continue;
        bool found = false;
        sm.Ships().ForEachInChain(nest->fleet, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
            if (!s.HasCaptain(sm)) return Walk::Next;
            const CCaptain& p = *sm.GetPerson(s.captain);
            first = static_cast<uint8_t>(p.firstName);
            family = static_cast<uint8_t>(p.familyName);
            found = true;
            return Walk::Stop;
        });
        if (found) return true;
    }
    return false;
}

// The call-up letter's and the reproach's first five bytes.
CLetter LeagueLetterHead(const CGameState& state, const CEvent& ev, uint8_t type, const CMerchant& m) {
    // Bytes 8 to 12 are the same in both letters; callers add their own from byte 13 on. A
    // merchant without a valid home town is addressed with rank 0, which also keeps the rank table
    // from being read out of range.
    CLetter l;
    l.type = type;
    l.key = state.world.aldermanTown;
    l.SetU8At(8, m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0);
    l.SetU8At(9, m.firstNameIndex);
    l.SetU8At(10, m.familyNameIndex);
    l.SetU8At(11, LeagueActionKind(ev));
    l.SetU8At(12, ev.U8At(league::kTown));
    return l;
}

// Stage 0: the merchants with ships to spare are called up, the most able
// first, and every human merchant hears of it.
void LeagueCallUp(CGameState& state, CEvent& ev) {
    // Works in two passes: the first collects and ranks the entries and fills the slots, the
    // second counts each merchant's slots for his letter. The letters can only be written once all
    // slots are settled.
    CWorld& world = state.world;
    const uint8_t town = ev.U8At(league::kTown);
    ev.SetU8At(league::kStage, league::kStageFleet);
    ev.dueTick = LeagueNextDayStart(ev.dueTick);
    std::vector<std::pair<uint8_t, uint32_t>> entries;
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        const CMerchant& m = *world.GetMerchant(i);
        if (!m.IsHuman()) continue;
        const uint32_t c = m.CountEscortShips(world, state.ships, town, ev.type != EREIGNIS_BOYKOTT);
        // One ship to spare gives one entry. Two or more, with over ten active ships, give two
        // entries that are ranked separately: 3 to spare and 14 active ships enter with 3 and with
        // 7, so one merchant can take two slots.
        if (c == 1) {
            entries.push_back({static_cast<uint8_t>(i), 1});
        } else if (c >= 2 && m.activeShips > kManyActiveShips) {
            entries.push_back({static_cast<uint8_t>(i), c});
            entries.push_back({static_cast<uint8_t>(i), m.activeShips / 2u});
        }
    }
    // Equal weights keep the order of the merchants, so a tie has one fixed outcome that does not
    // hang on how the sort works.
    std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    const size_t limit = ev.type == EREIGNIS_BOYKOTT ? kBoycottSlots : league::kCallUpSlots;
    // Slots beyond the limit or the entries are written as empty too, because the reckoning reads
    // all of them.
    for (int s = 0; s < league::kCallUpSlots; ++s)
        ev.SetU8At(league::kCalledUp + s, static_cast<size_t>(s) < std::min(limit, entries.size()) ? entries[s].first : kEmptySlot);
    uint8_t first = 0, family = 0;
    if (ev.type == EREIGNIS_KRIEGSFLOTTE) HuntedPirateNames(state, first, family);
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        const CMerchant& m = *world.GetMerchant(i);
        if (!m.IsHuman()) continue;
        uint8_t slots = 0;
        for (int s = 0; s < league::kCallUpSlots; ++s) {
            if (ev.U8At(league::kCalledUp + s) != i) continue;
            // A boycott asks one merchant for one slot only.
            if (ev.type == EREIGNIS_BOYKOTT && slots > 0) ev.SetU8At(league::kCalledUp + s, kEmptySlot);
            else ++slots;
        }
        // Merchants who were not called up get the same letter with 0 slots.
        CLetter l = LeagueLetterHead(state, ev, kLetterCallUp, m);
        l.SetU8At(13, slots);
        l.SetU8At(14, ev.type == EREIGNIS_KRIEGSFLOTTE ? first : 0);
        l.SetU8At(15, ev.type == EREIGNIS_KRIEGSFLOTTE ? family : 0);
        state.letters.PostLetter(i, l);
    }
}

// Stage 1: the computer merchants' warships gather in a fleet at the town.
void LeagueMakeFleet(CGameState& state, uint16_t index, CEvent& ev) {
    // The town is known to exist here, as the handler drops a record without one before it picks a
    // stage.
    const uint8_t town = ev.U8At(league::kTown);
    CTown& t = *state.world.GetTown(town);
    // A war fleet leaves the flag alone: its town is the port it sails from and returns to, not
    // the target.
    if (ev.type != EREIGNIS_KRIEGSFLOTTE) t.situation |= league::kBoycotted;
    if (ev.type == EREIGNIS_BLOCKADE) {
        IGameView& view = GameView();
        // With several players each human merchant is interrupted, otherwise the local one alone.
        // The picture below is shown in both cases.
        if (state.seat.severalPlayers != 0) {
            for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m)
                if (IsHumanLeagueMerchant(state.world, m)) view.InterruptForEvent(m, -1, 0, town, kNewsBlockade, town);
        } else {
            view.InterruptForEvent(static_cast<uint16_t>(state.seat.localMerchant), 1, 0, town, kNewsBlockade, town);
        }
        view.ShowEventPicture(kBlockadePicture, town, 0);
    }
    // The convoy's index is kept in the record and is the only link from later stages to the
    // fleet.
    ev.SetU16At(league::kFleet, CreateWarFleet(state, town, index, ev.type != EREIGNIS_BOYKOTT,
                                       ev.type == EREIGNIS_KRIEGSFLOTTE));
    ev.SetU8At(league::kStage, league::kStageReckoning);
    ev.dueTick += kMusterTicks;
}

// Stage 2: whoever was called up and sent nothing is reproached, once per
// slot he left empty.
void LeagueReckoning(CGameState& state, uint16_t index, CEvent& ev) {
    // A slot that still holds a merchant's number at this point counts as left empty by him.
    CWorld& world = state.world;
    for (int s = 0; s < league::kCallUpSlots; ++s) {
        const uint8_t m = ev.U8At(league::kCalledUp + s);
        CMerchant* merchant = m < world.GetMerchantCount() ? world.GetMerchant(m) : nullptr;
        if (!merchant) continue;
        merchant->PenaliseTownAttack(world, kEveryLeagueTown);
        uint8_t unfilled = 1;
        // His later slots are cleared while they are counted, so the outer loop does not come to
        // him again. Slots 4 and 4 give merchant 4 two penalties but a single letter that says 2.
        for (int later = s + 1; later < league::kCallUpSlots; ++later) {
            if (ev.U8At(league::kCalledUp + later) != m) continue;
            ev.SetU8At(league::kCalledUp + later, kEmptySlot);
            merchant->PenaliseTownAttack(world, kEveryLeagueTown);
            ++unfilled;
        }
        CLetter l = LeagueLetterHead(state, ev, kLetterReproach, *merchant);
        l.SetU8At(13, unfilled);
        state.letters.PostLetter(m, l);
    }
    for (int s = 0; s < league::kCallUpSlots; ++s) ev.SetU8At(league::kCalledUp + s, kEmptySlot);
    switch (ev.type) {
    case EREIGNIS_KRIEGSFLOTTE: {
        // The result list and the outcome start afresh here, so the report at the end tells of
        // this hunt alone.
        state.events.ClearWarFleetResults(index);
        ev.SetU8At(league::kOutcome, 0);
        // The pirate is looked up again, as the call-up letter did not store him, and this time
        // his names go into the record. The report can then name him even if his ship is gone when
        // the fleet comes home.
        uint8_t first = 0, family = 0;
        HuntedPirateNames(state, first, family);
        ev.SetU8At(league::kPirateFirstName, first);
        ev.SetU8At(league::kPirateFamilyName, family);
        ev.SetU8At(league::kStage, league::kStageGather);
        ev.dueTick += 1;
        break;
    }
    case EREIGNIS_BLOCKADE:
        // The town counts as blockaded only from here on, after the muster; the boycott flag has
        // been set since the fleet was made.
        world.GetTown(ev.U8At(league::kTown))->situation |= league::kBlockaded;
        ev.SetU8At(league::kStage, league::kStageBlockadeWatch);
        ev.dueTick += kBlockadeFirstWatch;
        break;
    default:
        ev.SetU8At(league::kStage, league::kStagePortWatch);
        ev.dueTick += kFirstPortLook;
        // The first watch runs ten days from the current tick. BoycottPortWatch compares this
        // deadline with due ticks.
        ev.SetU32At(league::kDeadline, world.tick + kBoycottWatch);
        break;
    }
}

// Stages 3 and 6: the boycotted port is watched; the host reports every
// human merchant whose ship enters it.
void BoycottPortWatch(CGameState& state, CEvent& ev) {
    // The first watch always runs its time; only the long watch can end the boycott, by its
    // deadline or by the mood of the poor. Both watches look for ships in the same way.
    CWorld& world = state.world;
    const uint8_t town = ev.U8At(league::kTown);
    CTown& t = *world.GetTown(town);
    if (ev.U8At(league::kStage) == league::kStageLongWatch &&
        (ev.U32At(league::kDeadline) < ev.dueTick || t.satisfaction[kPoorClass] < kBoycottBreaks)) {
        t.scarceGood = kNoScarceGood;
        ev.SetU8At(league::kStage, league::kStageEnd);
        ev.dueTick += 5;
        return;
    }
    // Set again at each look, so the flag holds until EndLeagueAction clears it.
    t.situation |= league::kBoycotted;
    bool reported = false;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        if (!merchant.IsHuman()) continue;
        // The walk stops at the first ship entering the port and gives its index; kNoIndex means
        // that none was found. One merchant is thus accused once per look, however many ships he
        // brings.
        const uint16_t entering =
            state.ships.Ships().ForEachInChain(merchant.firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
                return s.town == town && s.state == kShipEntering ? Walk::Stop : Walk::Next;
            });
        if (entering == kNoIndex) continue;
        reported = true;
        // Only the host sends the accusation, or it would go out once from each player's game. The
        // reported flag is set outside this test, so the due tick below comes out the same for
        // host and guests.
        if (state.seat.IsHost())
            state.outbox.push_back(ToCommand(cmd::Accuse{m, kAccusedOfBoycott, kBoycottCase, town}));
    }
    ev.dueTick += kPortWatchStep;
    // A report puts off the next look to a day's start, so a ship still entering is not reported
    // again 69 ticks later. A look at 1000 that reports is followed by one at 1280 instead of
    // 1069.
    if (reported) ev.dueTick = LeagueNextDayStart(ev.dueTick);
    // The test uses the coming look, not the present one: if that would fall after the deadline,
    // it already belongs to the long watch, whose 28 days count from it.
    if (ev.U32At(league::kDeadline) < ev.dueTick && ev.U8At(league::kStage) == league::kStagePortWatch) {
        ev.SetU8At(league::kStage, league::kStageLongWatch);
        ev.SetU32At(league::kDeadline, ev.dueTick + kBoycottLongWatch);
    }
}

// Stage 5: the town is free again, every human merchant hears how many of
// his ships served, and the fleet's ships lie idle in the port.
bool EndLeagueAction(CGameState& state, CEvent& ev) {
    CWorld& world = state.world;
    CShipManager& sm = state.ships;
    const uint16_t fleet = ev.U16At(league::kFleet);
    CConvoy* c = UsedFleetConvoy(sm, fleet);
    // A fleet away from the list (in a battle) is waited for; one that no
    // longer exists is not.
    if (c && !FleetInConvoyList(sm, fleet)) {
        ev.dueTick += kEndWaitStep;
        return true;
    }
    const uint8_t town = ev.U8At(league::kTown);
    CTown& t = *world.GetTown(town);
    // The letters go out before the flags are cleared and the fleet is broken up, because they
    // report the blockade flag and count the ships in the convoy's chain.
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        if (!merchant.IsHuman()) continue;
        uint16_t ships = 0;
        // With no fleet left the count stays 0, and the letter is sent all the same.
        if (c) ForLeagueFleetMembers(sm, *c, [&](uint16_t, CShip& s) { ships += s.owner == m ? 1 : 0; });
        CLetter l;
        l.type = kLetterActionEnd;
        l.key = world.aldermanTown;
        l.SetU16At(8, merchant.firstNameIndex);
        l.SetU16At(10, merchant.familyNameIndex);
        // The low byte is the town and the next one says whether it was a blockade: town 7 gives 7
        // after a boycott and 263 after a blockade.
        l.SetU16At(12, static_cast<uint16_t>(town + ((t.situation & league::kBlockaded) ? 256 : 0)));
        l.SetU16At(14, ships);
        state.letters.PostLetter(m, l);
    }
    t.situation &= ~(league::kBlockaded | league::kBoycotted);
    if (c) {
        // Takes ships off the front of the convoy until its chain is empty. The same next field
        // links the convoy and the port list, so the convoy's head must move on before the field
        // is overwritten. The guard ends the loop if the chain is damaged.
        for (int guard = 0; c->firstShip < sm.ShipCount() && guard <= sm.ShipCount(); ++guard) {
            const uint16_t i = c->firstShip;
            CShip& s = *sm.GetShip(i);
            c->firstShip = s.next;
            s.next = kNoIndex;
            s.convoy = kNoIndex;
            s.changeFlags |= kLeftFleet | kShipChangedState;
            s.state = kShipIdle;
            s.next = sm.portList;
            sm.portList = i;
            s.timer = kHarbourIdleTimer;
        }
    }
    return false;
}

// Stage 7: the war fleet lies still by the town for 64 ticks.
bool WarFleetGather(CGameState& state, uint16_t index, CEvent& ev) {
    // The first pass puts the convoy into the waiting state with its timer at 0; each later pass,
    // one tick apart, counts one up. Begun at tick T, the timer reaches 64 at T + 64 and the fleet
    // sets out at T + 65.
    CShipManager& sm = state.ships;
    CConvoy* c = UsedFleetConvoy(sm, ev.U16At(league::kFleet));
    if (!c) {
        state.events.ClearWarFleetResults(index);
        return false;
    }
    int32_t speed = 1;
    if (c->state == kShipUnused11) {
        if (++c->timer >= kGatherTicks) ev.SetU8At(league::kStage, league::kStageSetOut);
    } else {
        c->state = kShipUnused11;
        c->changeFlags |= kShipChangedState;
        c->timer = 0;
        // Members that change state in the first pass get half the convoy's slowest speed; one
        // that has to be brought into line in a later pass gets speed 1.
        speed = static_cast<int32_t>(c->minSpeed / 2);
    }
    ForLeagueFleetMembers(sm, *c, [&](uint16_t, CShip& s) {
        s.timer = c->timer;
        // Members already waiting only have their timer kept in step, so the change flags and the
        // speed are set once per ship.
        if (s.state == c->state) return;
        s.state = c->state;
        s.changeFlags |= kMembersGather;
        s.speed = speed;
    });
    ev.dueTick += 1;
    return true;
}

// The town index must be valid, as the town is read without a test. Its place on the chart comes
// from the table entry it was founded on.
ChartPoint TownApproachPoint(const CGameState& state, uint8_t town) {
    const TownTableEntry& e = state.townTable.Get(state.world.GetTown(town)->tableId);
    return {static_cast<int16_t>(e.approachX), static_cast<int16_t>(e.approachY)};
}

// The first lead of a pirate convoy at sea among the settlements' ships.
uint16_t FirstPirateConvoyLead(const CShipManager& sm) {
    // Only the lead of a convoy is accepted, and only while it lies in the chain sorted by x. Lone
    // pirates and convoys whose lead is not in that chain are passed over.
    for (int slot = 0; slot < CShipManager::kNestSlots; ++slot) {
        const CPirateNest* nest = sm.Nest(slot);
        if (!nest) continue;
        const uint16_t lead = sm.Ships().ForEachInChain(nest->fleet, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
            const CConvoy* c = sm.GetConvoy(s.convoy);
            return c && c->IsUsed() && c->lead == i && LiesInXChain(sm, i) ? Walk::Stop : Walk::Next;
        });
        if (lead != kNoIndex) return lead;
    }
    return kNoIndex;
}

// Stage 9: the fleet chases the first pirate convoy it learns of, or waits
// off its town, until its time is up.
bool WarFleetHunt(CGameState& state, CEvent& ev, CConvoy& c) {
    // Each pass checks the time and the fleet, keeps or replaces the target, plans the lead's
    // route and chooses the tick of the next look. The lead's chaseTarget carries the target from
    // pass to pass.
    CShipManager& sm = state.ships;
    const uint32_t now = state.world.tick;
    const uint16_t fleet = ev.U16At(league::kFleet);
    // A fleet that has dropped out of the convoy list also goes over to the return stage, which
    // waits until it is linked again. No stage leads back to the hunt from there.
    if (ev.U32At(league::kDeadline) < now || !FleetInConvoyList(sm, fleet)) {
        ev.SetU8At(league::kStage, league::kStageReturn);
        ev.dueTick += 1;
        return true;
    }
    if (c.state == kShipInBattle) {
        ev.dueTick += 64;
        return true;
    }
    CShip* lead = sm.GetShip(c.lead);
    if (!lead) {
        ev.SetU8At(league::kStage, league::kStageReturn);
        ev.dueTick += 1;
        return true;
    }
    // The target was stored in an earlier pass, so it is tested again: it must still exist, still
    // be a pirate and still sail in a convoy in use. Otherwise it is dropped and a new one is
    // sought.
    const CShip* target = sm.GetShip(lead->chaseTarget);
    if (target) {
        const CConvoy* tc = sm.GetConvoy(target->convoy);
        if (target->state != kShipPirate || !tc || !tc->IsUsed()) target = nullptr;
    }
    if (!target) {
        lead->chaseTarget = kNoIndex;
        if (now < ev.U32At(league::kDeadline)) {
            lead->chaseTarget = FirstPirateConvoyLead(sm);
            target = sm.GetShip(lead->chaseTarget);
        }
    }
    const uint8_t town = ev.U8At(league::kTown);
    // With nothing to chase the fleet heads for its own town and looks again every 32 ticks.
    if (!target) {
        lead->PlanRoute(SeaOf(state), town, 0, 0, c.lead);
        ev.dueTick += 32;
        return true;
    }
    int x = target->ChartX(), y = target->ChartY();
    // Aims at one of the first eight points of the target's route, picked by the tick, rather than
    // at where it is now. At tick 1003 this is point 3; if the route has only three points, 0 to
    // 2, the target's own position is used.
    const uint32_t point = now & 7;
    if (target->path && point < static_cast<uint32_t>(target->path->Count())) {
        x = target->path->points[point].x;
        y = target->path->points[point].y;
    }
    lead->PlanRoute(SeaOf(state), kNoTarget, x, y, c.lead);
    // The wait follows the distance in x alone: the nearer the target, the sooner the next look. A
    // dx of 50 gives 51 ticks, 0 gives 1, -40 gives 41, 200 gives 107 and -200 gives 70.
    const int dx = target->ChartX() - lead->ChartX();
    if (dx > kChaseFar) ev.dueTick += kChaseFar;
    else if (dx > 0) ev.dueTick += static_cast<uint32_t>(dx + 1);
    else if (dx >= -kChaseBehindFar) ev.dueTick += static_cast<uint32_t>(1 - dx);
    else ev.dueTick += kChaseBehindFar;
    return true;
}

// Stage 8: the fleet sails out from the town's approach point.
bool WarFleetSetOut(CGameState& state, CEvent& ev, CConvoy& c) {
    CShipManager& sm = state.ships;
    // The home port moves to fromTown before town is overwritten with 255, the value for a fleet
    // that lies in no town.
    c.fromTown = static_cast<uint8_t>(c.town);
    c.town = 255;
    c.timer = 0;
    c.state = kShipWarFleet;
    c.changeFlags |= kShipChangedState;
    CShip* lead = sm.GetShip(c.lead);
    if (lead) {
        const ChartPoint at = TownApproachPoint(state, ev.U8At(league::kTown));
        // The lead needs its position before InsertByX, since the chain is sorted by x. The
        // members then take over the lead's position and speed.
        lead->SetChartPos(at.x, at.y);
        lead->speed = 0;
        sm.InsertByX(c.lead, kNoIndex);
        ForLeagueFleetMembers(sm, c, [&](uint16_t, CShip& s) {
            s.posX = lead->posX;
            s.posY = lead->posY;
            s.speed = lead->speed;
            s.timer = 0;
            s.state = kShipWarFleet;
            s.town = 255;
            s.changeFlags |= kMembersSetOut;
        });
        // Clears any older target, so that the hunt starts by seeking one of its own.
        lead->chaseTarget = kNoIndex;
    }
    ev.SetU8At(league::kStage, league::kStageHunt);
    ev.SetU32At(league::kDeadline, ev.dueTick + kHuntTicks + kHuntTicksPerConvoy * ev.U16At(league::kFleet));
    // The first hunting step runs at once and sets the due tick, which this stage leaves alone.
    return WarFleetHunt(state, ev, c);
}

// Stage 10: home to the town; there every human merchant gets the report.
bool WarFleetReturn(CGameState& state, uint16_t index, CEvent& ev, CConvoy& c) {
    // Called again and again until the fleet is near home. The route is planned anew each time and
    // the distance decides how long to wait.
    CShipManager& sm = state.ships;
    if (!FleetInConvoyList(sm, ev.U16At(league::kFleet))) {
        ev.dueTick += 64;
        return true;
    }
    CShip* lead = sm.GetShip(c.lead);
    // A fleet that is no longer sailing as a war fleet, or has lost its lead, ends the action
    // without a report.
    if (c.state != kShipWarFleet || !lead) {
        state.events.ClearWarFleetResults(index);
        return false;
    }
    const uint8_t town = ev.U8At(league::kTown);
    lead->chaseTarget = kNoIndex;
    lead->PlanRoute(SeaOf(state), town, 0, 0, c.lead);
    const ChartPoint home = TownApproachPoint(state, town);
    // Half the sum of both distances: 60 across and 40 down give 50, so the next look comes after
    // 43 ticks. Above 70 the wait is 70; from 11 on it is d - 7, so at least 4; at 10 or less the
    // fleet has arrived.
    const int d = (std::abs(home.x - lead->ChartX()) + std::abs(home.y - lead->ChartY())) / 2;
    if (d > kHomeFar) {
        ev.dueTick += kHomeFar;
        return true;
    }
    if (d > kHomeNear) {
        ev.dueTick += static_cast<uint32_t>(d - 7);
        return true;
    }
    // A fleet that met nobody gets one entry with ship name 0, so that the report has a list to
    // read and the access below does not meet a null pointer.
    if (!state.events.WarFleetResults(index) || state.events.WarFleetResults(index)->empty()) {
        CWarFleetResult placeholder;
        placeholder.shipName = 0;
        state.events.AddWarFleetResult(index, placeholder);
    }
    const std::vector<CWarFleetResult> results = *state.events.WarFleetResults(index);
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m)
        if (IsHumanLeagueMerchant(state.world, m))
            PostWarFleetReport(state, results, static_cast<uint8_t>(m), ev.U8At(league::kPirateFirstName),
                               ev.U8At(league::kPirateFamilyName), ev.U8At(league::kOutcome));
    state.events.ClearWarFleetResults(index);
    // The fleet is not dissolved: it stays a convoy, now in the ordinary state at sea. Only
    // members still in the war fleet state are changed, so a ship that has gone over to another
    // state keeps it.
    c.state = kShipAtSea;
    c.changeFlags |= kShipChangedState;
    ForLeagueFleetMembers(sm, c, [&](uint16_t, CShip& s) {
        if (s.state != kShipWarFleet) return;
        s.state = kShipAtSea;
        s.changeFlags |= kShipChangedState;
    });
    return false;
}

} // namespace

// Picks the step by the stage byte. The stages up to the gathering look after their own fleet; the
// last three are handed a convoy that has already been tested. A record whose town does not exist
// is freed first, so the steps may use the town untested.
bool OnBoykottBlockadeKriegsflotte(CGameState& state, uint16_t index, CEvent& ev) {
    // Freeing the record frees a war fleet's result list with it.
    if (!state.world.GetTown(ev.U8At(league::kTown))) return false;
    switch (ev.U8At(league::kStage)) {
    case league::kStageCallUp: LeagueCallUp(state, ev); return true;
    case league::kStageFleet: LeagueMakeFleet(state, index, ev); return true;
    case league::kStageReckoning: LeagueReckoning(state, index, ev); return true;
    case league::kStagePortWatch:
    case league::kStageLongWatch: BoycottPortWatch(state, ev); return true;
    case league::kStageBlockadeWatch: {
        CTown& t = *state.world.GetTown(ev.U8At(league::kTown));
        // Looks once a day for as long as the poor stand above -21. There is no deadline: the mood
        // alone ends a blockade.
        if (t.satisfaction[kPoorClass] > kBlockadeBreaks) {
            ev.dueTick += kTicksPerDay;
        } else {
            t.scarceGood = kNoScarceGood;
            ev.SetU8At(league::kStage, league::kStageEnd);
            ev.dueTick += 1;
        }
        return true;
    }
    case league::kStageEnd: return EndLeagueAction(state, ev);
    case league::kStageGather: return WarFleetGather(state, index, ev);
    default: break;
    }
    // Stages 8 to 10 belong to a war fleet at sea; one whose convoy is gone
    // ends without a word.
    CConvoy* c = ev.type == EREIGNIS_KRIEGSFLOTTE ? UsedFleetConvoy(state.ships, ev.U16At(league::kFleet)) : nullptr;
    // Also reached by a boycott or a blockade with a stage that is not its own, for which c is
    // null; the record then ends here.
    if (!c) {
        state.events.ClearWarFleetResults(index);
        return false;
    }
    switch (ev.U8At(league::kStage)) {
    case league::kStageSetOut: return WarFleetSetOut(state, ev, *c);
    case league::kStageHunt: return WarFleetHunt(state, ev, *c);
    case league::kStageReturn: return WarFleetReturn(state, index, ev, *c);
    default: state.events.ClearWarFleetResults(index); return false;
    }
}

void RegisterLeagueActionEvents(CEventHandlerTable& table) {
    for (uint16_t type : {EREIGNIS_BOYKOTT, EREIGNIS_BLOCKADE, EREIGNIS_KRIEGSFLOTTE})
        table.SetHandler(type, OnBoykottBlockadeKriegsflotte);
}

} // namespace velmora
