// The query opcodes of the mission interpreter: each reads the world into
// variables of the running mission. Values a script treats as random are
// computed from state every machine shares (the tick, the running event's
// index, the statement, ship positions and figures of particular towns), so
// every machine draws the same.

#include "common/FloatToInt.h"
#include "common/Goods.h"
#include "rules/MissionScript.h"
#include "rules/PirateNests.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/MissionImage.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// Written into a result variable by most queries that find nothing. A few answer otherwise: opcode
// 40 gives the merchant count, opcode 106 gives 0.
constexpr int32_t kNoResult = -1;
// Ship states the queries name.
constexpr uint16_t kFirstStateOutOfPort = 4;
// A bit of CShip::autoFlags. FreeOfRoute tests this bit alone, while opcode 84 wants the whole
// field zero.
constexpr uint8_t kOnRoute = 0x01;
// A river town, which ships of the two large classes cannot enter.
constexpr uint32_t kRiverTown = 0x1;
// Tested in CTown::situation, the same field that holds kRiverTown.
constexpr uint32_t kSiegeBit = 0x10;
constexpr int kFirstLargeClass = 2;
// The square radius around a mission-map spot within which a ship has
// reached it; mission 308's spot is wider.
constexpr int32_t kMapSpotRadius2 = 27;
// Both radii are squared and compared with a strict less-than. Under 27 an offset of (5, 1) gives
// 26 and counts, (5, 2) gives 29 and does not; under 80 an offset of (8, 3) gives 73 and counts,
// (8, 4) gives exactly 80 and does not.
constexpr int32_t kWideMapSpotRadius2 = 80;
constexpr uint16_t kWideMapSpotMission = 308;
// What a town asks of each of goods 0..19 when it is the scarcest.
constexpr std::array<int32_t, 20> kScarceGoodAsk = {25, 10, 10, 75, 100, 30, 0, 20, 20, 10,
                                                    40, 25, 30, 20, 10, 100, 10, 10, 20, 40};
// The value of GetWallStage that opcode 107 turns into kNoResult.
constexpr uint8_t kWallsComplete = 255;
constexpr uint8_t kInformantTownLimit = 20;
// Set in the name index that opcode 35 returns for a woman, and recognised in the selector it is
// given.
constexpr uint8_t kWomanBit = 0x80;
// Nearest-town search: the bound to start from, and how close to the best
// a town must be to be picked for variety.
constexpr int32_t kNoDistance = 0x0FFFFFFF;
// The limit is exclusive: with the best town at distance 10, towns at 10 and 11 are near enough,
// one at 12 is not.
constexpr int32_t kVarietySpread = 2;
// Letter types the queries read.
constexpr uint8_t kLetterPiratesWon = 57;
// The two types keep the side in different bytes, 13 for letter type 57 and 15 for type 58; opcode
// 92 depends on that pairing.
constexpr uint8_t kLetterPiratesLost = 58;

bool IsHuman(const CMerchant& m) { return m.computerFlags == 0; }
// Relies on the numbering of the states: 0 to 3 are in port, everything from 4 up is not.
bool InPort(const CShip& s) { return s.state < kFirstStateOutOfPort; }
bool AtSea(const CShip& s) { return s.state == kShipAtSea; }
bool FreeOfRoute(const CShip& s) { return (s.autoFlags & kOnRoute) == 0; }
bool LiesReadyIn(const CShip& s, int32_t town) { return s.town == town && InPort(s) && FreeOfRoute(s); }

// State filter: 0 at sea, 1 in port, 2 or more either, below 0 none.
bool PassesStateFilter(const CShip& s, int32_t filter) {
    // A negative filter from a script is no error; it passes no ship, so the search simply ends
    // without a result.
    if (filter < 0) return false;
    if (filter == 0) return AtSea(s);
    if (filter == 1) return InPort(s);
    // Not the same as passing everything: a ship in a state of 4 or more that is not kShipAtSea
    // fails here too.
    return AtSea(s) || InPort(s);
}

// Classes 0 and 1 may enter everywhere, so the town's situation matters from class 2 up.
bool PassesLargeShipRule(const CShip& s, const CTown& t) {
    return s.shipClass < kFirstLargeClass || (t.situation & kRiverTown) == 0;
}

// The merchant's fleet in list order; `fn` (index, ship) returns true to
// stop there. Returns the index stopped at, else the link that ended the
// list (at or above the ship count).
template <class F> uint32_t WalkFleet(CGameState& state, const CMerchant& m, F fn) {
    CShipManager& sm = state.ships;
    uint32_t i = m.firstShip;
    // The walk ends on a link at or above the ship count, so callers must compare the returned
    // index with ShipCount() before using it as a ship.
    for (uint32_t steps = 0; i < sm.ShipCount(); ++steps) {
        // The bound trips only after more steps than there are ships, so on a circular list `fn`
        // may see a ship more than once before the walk gives up with kNoIndex.
        if (steps > sm.ShipCount()) return kNoIndex; // a list in a circle
        CShip& s = *sm.GetShip(static_cast<uint16_t>(i));
        if (fn(static_cast<uint16_t>(i), s)) return i;
        // The link is read after `fn` has run, so a callback that changes the ship's place in the
        // list would change where the walk goes.
        i = s.nextOfOwner;
    }
    return i;
}

// The merchant's offices in his own list order.
template <class F> void WalkOffices(const CWorld& world, uint16_t first, uint16_t CKontor::*next, F fn) {
    // Because the link field is a parameter, the same walk serves a merchant's chain (nextOfOwner)
    // and a town's chain (nextInTown); `first` must be the head of the matching chain.
    uint32_t i = first;
    // The step bound ends a circular chain, and a null office ends the walk early. Neither is
    // reported to the caller.
    for (uint32_t steps = 0; i < world.GetKontorCapacity() && steps <= world.GetKontorCapacity(); ++steps) {
        const CKontor* k = world.GetKontor(static_cast<uint16_t>(i));
        if (!k) return;
        fn(*k);
        i = k->*next;
    }
}

uint32_t CountHumans(const CWorld& world) {
    uint32_t n = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) n += IsHuman(*world.GetMerchant(m));
    return n;
}

// The r-th human merchant from 0 in index order; -1 for none.
int32_t NthHuman(const CWorld& world, int64_t r) {
    // The `&&` lets r count down only at human merchants. With humans at 0, 3 and 5 and r = 1,
    // merchant 0 lowers r to 0 and merchant 3 is returned.
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m)
        if (IsHuman(*world.GetMerchant(m)) && r-- == 0) return m;
    return kNoResult;
}

int32_t Percent(const CShip& s) {
    // Widened to 64 bits so that hull * 100 cannot overflow, and rounded down: 199 of 200 gives
    // 99. A ship with no maximum hull counts as 0 percent instead of dividing by zero.
    return s.maxHull > 0 ? static_cast<int32_t>(int64_t{s.hull} * 100 / s.maxHull) : 0;
}

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// A signed remainder with a divisor that is never 0 here; -1 gives 0 so
// that INT_MIN cannot overflow.
int32_t SignedMod(int32_t a, int32_t b) { return b == -1 ? 0 : a % b; }

// The nearest-town rule: from town `from`, the nearest town not in the
// list (and, for a ship of a large class, no river town); with `varied` a
// nearly as near town picked by the tick. 0 when there is none.
int32_t NextRouteTown(CMissionRun& run, int32_t from, const std::array<int32_t, 3>& exclude, bool varied,
                      const CShip* ship) {
    CWorld& world = run.State().world;
    const uint32_t towns = world.GetTownCount();
    // The excluded stops bind every ship; the river rule applies only when a ship is given, so a
    // null `ship` lets river towns through.
    auto allowed = [&](uint32_t t) {
        if (std::find(exclude.begin(), exclude.end(), static_cast<int32_t>(t)) != exclude.end()) return false;
        return !ship || PassesLargeShipRule(*ship, *world.GetTown(t));
    };
    int32_t best = kNoDistance;
    int32_t found = 0;
    for (uint32_t t = 0; t < towns; ++t) {
        if (static_cast<int32_t>(t) == from || !allowed(t)) continue;
        const int32_t d = world.GetTownDistance(static_cast<uint32_t>(from), t);
        // Strictly less, so among equally near towns the one with the lowest index is kept.
        if (d < best) {
            best = d;
            found = static_cast<int32_t>(t);
        }
    }
    if (!varied) return found;
    // The counter starts at the tick and moves on by one for each near town passed over, an
    // excluded one included. With tick 10 and four near towns, the values run 10, 11, 12, and the
    // third is taken because 12 divides by 3, if it is allowed.
    uint32_t counter = world.tick;
    for (uint32_t t = 0; t < towns; ++t) {
        if (static_cast<int32_t>(t) == from) continue;
        if (world.GetTownDistance(static_cast<uint32_t>(from), t) >= best + kVarietySpread) continue;
        if (counter % 3 == 0 && allowed(t)) return static_cast<int32_t>(t);
        ++counter;
    }
    // Reached when no near town met a multiple of 3 while allowed, for example with a single near
    // town and tick 10. The nearest allowed town then stands.
    return found;
}

// Opcodes 41 and 111: the next stop of a wandering route; the last three
// stops move up one place.
void WanderOn(CMissionRun& run, const CShip* ship) {
    // Variables 1 to 3 hold the recent stops, oldest first, 4 the present one. All are copied
    // before the writes below, and a bad town or a fault leaves them as they were.
    const std::array<int32_t, 3> recent = {run.V(1), run.V(2), run.V(3)};
    const int32_t from = run.V(4);
    const bool varied = run.V(5) != 0;
    if (run.Faulted() || !run.Town(from)) return;
    const int32_t next = NextRouteTown(run, from, recent, varied, ship);
    // From stops 3, 7, 9 and present town 12 the variables become 7, 9, 12 and the new town. Town
    // 3 was still excluded from this choice and is free again for the next one.
    run.V(1) = recent[1];
    run.V(2) = recent[2];
    run.V(3) = from;
    run.V(4) = next;
}

// The strongest of a merchant's ships: the first stronger than the average
// merchant ship, else the strongest (the roomier on ties).
int32_t StrongestShip(CMissionRun& run, const CMerchant& m) {
    // Compared as unsigned below: if this stays at -1 it becomes the largest value, no ship beats
    // it, and the plain strongest ship is chosen.
    int32_t average = -1;
    ArmPirateShip(run.State(), nullptr, average);
    // Capacity starts at -1 so that a ship of strength 0 can still be chosen. An empty fleet
    // leaves kNoIndex as the answer.
    int32_t best = kNoIndex, bestStrength = 0, bestCapacity = -1;
    uint32_t first = WalkFleet(run.State(), m, [&](uint16_t i, CShip& s) {
        if (static_cast<uint32_t>(s.strength) > static_cast<uint32_t>(average)) return true;
        if (s.strength > bestStrength || (s.strength == bestStrength && s.capacity > bestCapacity)) {
            best = i;
            bestStrength = s.strength;
            bestCapacity = s.capacity;
        }
        return false;
    });
    // An index below the ship count means the walk stopped early at a ship above the average,
    // which takes precedence over the best found so far, even if a stronger ship comes later in
    // the list.
    return first < run.State().ships.ShipCount() ? static_cast<int32_t>(first) : best;
}

// Opcodes 38 and 39: a human's ship with the good aboard, idle in port or
// at sea, picked by the ships' positions.
int32_t ShipWithGood(CMissionRun& run, bool atSea) {
    CGameState& state = run.State();
    const int32_t who = run.V(1);
    const int good = run.Good(run.V(2));
    if (run.Faulted()) return kNoResult;
    // Holds at most one ship per merchant, because the walk stops at his first match. The draw is
    // thus between merchants rather than between all ships carrying the good.
    std::vector<uint16_t> listed;
    uint32_t sumX = 0;
    auto consider = [&](const CMerchant& m) {
        // Also applies when the script names the merchant: a computer merchant yields no ship.
        if (!IsHuman(m)) return;
        WalkFleet(state, m, [&](uint16_t i, CShip& s) {
            const bool state0 = atSea ? AtSea(s) : s.state == kShipIdle;
            if (!state0 || s.cargo[good] == 0) return false;
            listed.push_back(i);
            // The upper half of the position is its whole part. Summing it over the listed ships
            // makes the draw depend on shared state only.
            sumX += static_cast<uint16_t>(s.posX >> 16);
            return true;
        });
    };
    if (who == -1) {
        for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m) consider(*state.world.GetMerchant(m));
    } else if (const CMerchant* m = run.Merchant(who)) {
        consider(*m);
    }
    if (listed.empty()) return kNoResult;
    // With two ships listed at x 100 and 205 the sum is 305, and 305 % 2 = 1 picks the second.
    return listed[(sumX & 0xFFFF) % listed.size()];
}

// Opcodes 54 and 112: a ship fit for a task picked by the tick. 54 leaves
// out ships in a convoy; 112 counts every ship by itself and then, picking,
// judges a ship in a convoy by its convoy's lead.
int32_t FitShip(CMissionRun& run, bool convoysToo) {
    CGameState& state = run.State();
    CShipManager& sm = state.ships;
    const CMerchant* m = run.Merchant(run.V(1));
    const int32_t filter = run.V(3);
    const CTown* town0 = run.Town(0);
    // `m` and `town0` are dereferenced below on the strength of this one test, so it must come
    // after all the lookups.
    if (run.Faulted()) return kNoResult;
    auto fit = [&](const CShip& s) { return s.hull > 0 && PassesStateFilter(s, filter) && s.crew > 0; };
    auto inConvoy = [&](const CShip& s) { return s.convoy < sm.ConvoyCount(); };
    // First walk: count the candidates, so that the draw can be reduced to a position in the list.
    // For opcode 54 both walks apply the same test; for 112 they differ.
    uint32_t n = 0;
    WalkFleet(state, *m, [&](uint16_t, CShip& s) {
        n += fit(s) && (convoysToo || !inConvoy(s));
        return false;
    });
    if (n == 0) return kNoResult;
    // Tick 100, event index 5 and population 3000 add up to 3105; with 4 candidates the remainder
    // is 1, so the second fit ship is taken.
    uint32_t r = (state.world.tick + state.events.Head() + static_cast<uint32_t>(town0->population)) % n;
    const uint32_t picked = WalkFleet(state, *m, [&](uint16_t, CShip& s) {
        const CShip* judged = &s;
        if (inConvoy(s)) {
            if (!convoysToo) return false;
            const CConvoy* c = sm.GetConvoy(s.convoy);
            // Only the judgement moves to the lead; the index returned is still that of the ship
            // itself. A convoy without a valid lead leaves the ship to be judged by its own state.
            if (c && c->lead < sm.ShipCount()) judged = sm.GetShip(c->lead);
        }
        if (!fit(*judged)) return false;
        // Counts down only at fit ships, since unfit ones have already returned.
        return r-- == 0;
    });
    // The second walk may judge fewer ships fit than the first counted.
    return picked < sm.ShipCount() ? static_cast<int32_t>(picked) : kNoResult;
}

// Among the merchant's ships ready in a town: the one with the greatest
// figure (strictly greater replaces, from `start`).
template <class Figure, class Pass>
int32_t BestReadyShip(CMissionRun& run, const CMerchant& m, int32_t town, int64_t start, Figure figure, Pass pass) {
    int32_t best = kNoResult;
    // `start` is a threshold as well: with 0, a ship whose figure is 0 can never be chosen. On
    // equal figures the ship earlier in the fleet list stays.
    int64_t bestFigure = start;
    WalkFleet(run.State(), m, [&](uint16_t i, CShip& s) {
        if (!LiesReadyIn(s, town) || !pass(s)) return false;
        const int64_t f = figure(s);
        if (f > bestFigure) {
            bestFigure = f;
            best = i;
        }
        return false;
    });
    return best;
}

auto AnyShip = [](const CShip&) { return true; };

// Opcodes 43 and 110: the roomiest ready ship and its room in loads.
void RoomiestShip(CMissionRun& run, const CTown* largeShipTown) {
    const CMerchant* m = run.Merchant(run.V(1));
    const int32_t town = run.V(2);
    if (run.Faulted()) return;
    // Stays 0 when no ship is ready, so the script receives -1 and 0. The search itself starts
    // from -1, which lets a ship with a figure of 0 still be named.
    int32_t room = 0;
    const int32_t ship = BestReadyShip(
        run, *m, town, -1, [&](CShip& s) { return s.RecountCargo(); },
        [&](const CShip& s) { return !largeShipTown || PassesLargeShipRule(s, *largeShipTown); });
    if (ship != kNoResult) room = run.State().ships.GetShip(static_cast<uint16_t>(ship))->RecountCargo() / kLoadUnits;
    run.V(3) = ship;
    run.V(4) = room;
}

// The sum of the letter's battle figures the mask asks for.
int32_t BattleFigures(const CLetter& l, int32_t mask) {
    // The bits add up freely: mask 5 sums the fields at 14 and 10, mask 0 gives 0.
    int32_t sum = 0;
    if (mask & 1) sum += l.U16At(14);
    if (mask & 2) sum += l.U16At(12);
    if (mask & 4) sum += l.U16At(10);
    return sum;
}

uint32_t LetterTick(const CLetter& l) {
    // The unread mark shares the month byte and must be removed, or an unread letter would be
    // dated by a wrong month.
    return DateToTicks(l.day, static_cast<uint8_t>(l.month & ~CLetter::kUnread), l.year);
}

// Letters of a list from `head`, newest first; `fn` returns true to stop.
template <class F> void WalkLetters(const CLetterPool& pool, uint16_t head, F fn) {
    uint32_t i = head;
    // The step limit stops a circular list. As the newest letters come first, a callback looking
    // for recent ones may stop at the first that is too old.
    for (uint32_t steps = 0; i < pool.Capacity() && steps <= pool.Capacity(); ++steps) {
        const CLetter* l = pool.GetLetter(i);
        if (!l || fn(*l)) return;
        i = l->next;
    }
}

bool HasOfficeIn(const CWorld& world, uint16_t merchant, int32_t town) {
    // The range is checked before the town is narrowed to 16 bits; otherwise 65536 would pass for
    // town 0.
    return town >= 0 && town < static_cast<int32_t>(world.GetTownCount()) &&
           world.FindKontor(merchant, static_cast<uint16_t>(town)) != nullptr;
}

// The merchant's office in the town; a fault when he has none.
const CKontor* OfficeOf(CMissionRun& run, int32_t merchant, int32_t town) {
    // The lookups come before the narrowing casts, so that only a merchant and a town that exist
    // are searched for an office.
    if (!run.Merchant(merchant) || !run.Town(town)) return nullptr;
    const CKontor* k = run.State().world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(town));
    if (!k) run.Fault();
    return k;
}

// Queries of time, numbers and the merchants.
bool RunPlayerQuery(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    CWorld& world = state.world;
    const uint32_t now = world.tick;
    const uint32_t head = state.events.Head();
    // Each case returns true once the opcode is recognised, even when a lookup fails or the run
    // faults and the result variable stays unwritten. False means only that the opcode belongs to
    // another group.
    switch (op) {
    case 1:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->cash;
        return true;
    case 2:
        run.V(1) = static_cast<int32_t>((now - world.startTick) / kTicksPerDay);
        return true;
    // Variable 1 is both seed and result. Seed 50 in a world of 24 towns chooses town 2; if its
    // population is 3001 and there are 3 humans, the remainder 1 names the second human.
    case 4: {
        const uint32_t humans = CountHumans(world);
        const int32_t seed = run.V(1);
        if (humans == 0) {
            run.V(1) = kNoResult;
            return true;
        }
        // Without towns the remainder would divide by zero, so the lookup is made with -1 instead.
        const CTown* t = world.GetTownCount() ? run.Town(static_cast<uint32_t>(seed) % world.GetTownCount()) : run.Town(-1);
        if (!t) return true;
        const int32_t r = t->population % static_cast<int32_t>(humans);
        run.V(1) = r < 0 ? kNoResult : NthHuman(world, r);
        return true;
    }
    case 5:
        run.V(1) = static_cast<int32_t>(now);
        return true;
    case 6:
        // Reckoned in unsigned arithmetic, so a negative number of days counts backwards and a
        // large one wraps without undefined overflow.
        run.V(2) = static_cast<int32_t>(now + static_cast<uint32_t>(run.V(1)) * kTicksPerDay);
        return true;
    case 7:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->homeTown;
        return true;
    case 8: {
        // In a game of one human the player here leads; else the human of
        // the greatest company value.
        const uint32_t local = state.seat.localMerchant;
        if (state.settings.humanPlayers <= 1 && local < world.GetMerchantCount()) {
            run.V(1) = static_cast<int32_t>(local);
            return true;
        }
        // Stays -1 if there is no human at all. On equal company values the merchant with the
        // lower index leads.
        int32_t leader = kNoResult;
        for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
            const CMerchant& m = *world.GetMerchant(i);
            if (IsHuman(m) && (leader == kNoResult || m.companyValue > world.GetMerchant(static_cast<uint16_t>(leader))->companyValue))
                leader = i;
        }
        run.V(1) = leader;
        return true;
    }
    case 9: {
        const int32_t divisor = run.V(1);
        if (divisor == 0) {
            run.Fault();
            return true;
        }
        // The position of the first ship in the sea list, or 0 when nobody is at sea, joins the
        // tick and the event index in the sum.
        uint32_t p = 0;
        if (const CShip* s = state.ships.seaList < state.ships.ShipCount() ? state.ships.GetShip(state.ships.seaList) : nullptr)
            p = static_cast<uint32_t>(s->posX) + static_cast<uint32_t>(s->posY);
        run.V(2) = SignedMod(static_cast<int32_t>(now + p + head), divisor);
        return true;
    }
    case 17:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->familyNameIndex;
        return true;
    case 18:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->firstNameIndex;
        return true;
    case 19:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->isMale;
        return true;
    case 20:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->GetRankValue() & 0xFF;
        return true;
    case 21:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->GetHomeTownLevel();
        return true;
    case 33: {
        const CTown* t1 = run.Town(1);
        if (!t1) return true;
        // The statement number makes two such statements in one tick draw differently. Tick 1000,
        // event 4, population 2000 and statement 3 give 3004 * 3 = 9012, which over 24 towns
        // leaves town 12.
        const uint32_t x = (now + head + static_cast<uint32_t>(t1->population)) * run.Statement();
        run.V(1) = static_cast<int32_t>(x % world.GetTownCount());
        return true;
    }
    case 34: {
        const CTown* t3 = run.Town(3);
        if (!t3) return true;
        // A number from 0 to 99. The added 3 keeps the factor above zero even for a town without
        // people.
        run.V(1) = static_cast<int32_t>(((now + head) * (static_cast<uint32_t>(t3->population) + 3)) % 100);
        return true;
    }
    case 35: {
        const CTown* t7 = run.Town(7);
        const int32_t selector = run.V(1);
        if (!t7) return true;
        // The mask keeps 24 bits, so x is never negative and the remainder below is a valid index.
        const int32_t x = static_cast<int32_t>(((now + head) * static_cast<uint32_t>(t7->demandToday[14])) & 0x00FFFFFF);
        // Selector 2 asks for a woman and 1 for a man; any other value is read by its 0x80 bit, so
        // the result of an earlier draw can serve as selector. 0x85 gives a woman, 0 a man.
        const bool woman = selector == 2 || (selector != 1 && (selector & kWomanBit) != 0);
        const int32_t count = woman ? state.names.FemaleCount() : state.names.MaleCount();
        if (count == 0) {
            run.Fault();
            return true;
        }
        // With x = 1005 and 40 names the index is 5; for a woman the script receives 5 | 0x80 =
        // 133.
        run.V(2) = woman ? (x % count) | kWomanBit : x % count;
        return true;
    }
    case 36: {
        const CTown* t6 = run.Town(6);
        const CTown* t7 = run.Town(7);
        const int32_t count = state.names.FamilyCount();
        if (!t6 || !t7) return true;
        if (count == 0) {
            run.Fault();
            return true;
        }
        const uint32_t sum = head + static_cast<uint32_t>(t6->demandToday[3]) + static_cast<uint32_t>(t7->demandToday[14]);
        // Only the low 16 bits of the tick take part, and the mask keeps the product from turning
        // negative before the remainder is taken.
        run.V(1) = static_cast<int32_t>((sum * (now & 0xFFFF)) & 0x0FFFFFFF) % count;
        return true;
    }
    case 45:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->companyValue;
        return true;
    case 46: {
        const CMerchant* m = run.Merchant(run.V(1));
        const int32_t town = run.V(2);
        // The standing goes to the script as a fixed-point number with 16 fraction bits: 0.5
        // becomes 32768.
        if (m && run.Town(town)) run.V(3) = TruncSaturated(m->standing[static_cast<size_t>(town)] * 65536.0f);
        return true;
    }
    case 49:
        // Takes the upper byte of the 16-bit value as a signed number and limits it to 20 either
        // way: 0x0C80 gives 12, 0xF600 gives -10.
        if (const CMerchant* m = run.Merchant(run.V(1)))
            run.V(2) = std::clamp<int32_t>(static_cast<int8_t>(static_cast<uint16_t>(m->notoriety) >> 8), -20, 20);
        return true;
    case 53:
        run.V(1) = state.settings.Byte(22);
        return true;
    case 57:
        run.V(1) = static_cast<int32_t>(CountHumans(world));
        return true;
    case 63: {
        const int32_t from = run.V(1);
        if (!run.Merchant(from)) return true;
        const int32_t count = world.GetMerchantCount();
        // The fallback when the search finds nobody else. If any human exists at that point it
        // must be `from` himself, so he follows himself; without humans the answer is -1.
        int32_t next = CountHumans(world) ? from : kNoResult;
        for (int32_t k = 1; k < count; ++k) {
            // Wraps past the last merchant: with 5 merchants, humans at 1 and 4, and from = 4, the
            // search tries 0 and then 1, and answers 1.
            const int32_t i = (from + k) % count;
            if (IsHuman(*world.GetMerchant(static_cast<uint16_t>(i)))) {
                next = i;
                break;
            }
        }
        run.V(2) = next;
        return true;
    }
    case 67:
        run.V(1) = static_cast<int32_t>(world.GetTownCount());
        return true;
    case 86:
        run.V(1) = world.aldermanTown;
        return true;
    case 115:
        // A town number at or above the town count stands for having none, so the test gives 1 or
        // 0.
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = m->spouseTown < world.GetTownCount() ? 1 : 0;
        return true;
    default:
        return false;
    }
}

// Queries of a merchant's fleet and of single ships.
bool RunShipQuery(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    CShipManager& sm = state.ships;
    switch (op) {
    case 3: {
        const CMerchant* m = run.Merchant(run.V(1));
        const int32_t shipClass = run.V(2);
        if (!m) return true;
        int32_t n = 0;
        WalkFleet(state, *m, [&](uint16_t, CShip& s) {
            // A class of 4 or more in variable 2 counts the whole fleet.
            n += shipClass >= 4 || s.shipClass == shipClass;
            return false;
        });
        run.V(3) = n;
        return true;
    }
    case 15:
        run.V(1) = sm.CountPirateNestShips() & 0xFFFF;
        return true;
    case 16:
        if (const CMerchant* m = run.Merchant(run.V(1))) run.V(2) = StrongestShip(run, *m);
        return true;
    case 30: {
        const int32_t ship = run.V(1);
        int32_t town = kNoResult;
        if (ship >= 0 && ship < sm.ShipCount()) {
            const CShip& s = *sm.GetShip(static_cast<uint16_t>(ship));
            // Ships leaving or entering port are excluded by name, since their states lie below
            // kShipAtSea; for them, as for ships from that state up, the answer is -1.
            if (s.state < kShipAtSea && s.state != kShipLeaving && s.state != kShipEntering) town = s.town;
        }
        run.V(2) = town;
        return true;
    }
    case 31: {
        // Only the low 16 bits count, so -1 becomes 65535. A merchant out of range just gives -1,
        // whereas a bad spot faults, but only after the merchant has proved valid.
        const uint32_t merchant = static_cast<uint32_t>(run.V(1)) & 0xFFFF;
        const uint32_t spot = static_cast<uint32_t>(run.V(2)) & 0xFFFF;
        int32_t found = kNoResult;
        if (merchant < state.world.GetMerchantCount()) {
            if (spot >= static_cast<uint32_t>(CLetterPool::kMapTargetCount)) {
                run.Fault();
                return true;
            }
            // Named, not a structured binding: clang 14 lets no lambda
            // capture one.
            const std::pair<int32_t, int32_t> target = CLetterPool::MapTarget(spot);
            const int32_t x = target.first, y = target.second;
            const int32_t r2 = run.MissionNumber() == kWideMapSpotMission ? kWideMapSpotRadius2 : kMapSpotRadius2;
            const uint32_t at = WalkFleet(state, *state.world.GetMerchant(static_cast<uint16_t>(merchant)), [&](uint16_t, CShip& s) {
                // The upper halves are read as signed coordinates and the differences held in 64
                // bits, so that the squares cannot overflow.
                const int64_t dx = static_cast<int16_t>(s.posX >> 16) - x, dy = static_cast<int16_t>(s.posY >> 16) - y;
                return dx * dx + dy * dy < r2;
            });
            if (at < sm.ShipCount()) found = static_cast<int32_t>(at);
        }
        run.V(3) = found;
        return true;
    }
    case 32:
        run.V(1) = sm.NextShipNameIndex();
        return true;
    case 38:
    case 39: {
        const int32_t ship = ShipWithGood(run, op == 39);
        run.V(3) = ship;
        return true;
    }
    case 40: {
        // The merchant count, one past the last valid index, stands for no owner. It is kept for a
        // ship that does not exist or has no hull left.
        int32_t owner = state.world.GetMerchantCount();
        const CShip* s = sm.GetShip(static_cast<uint16_t>(run.V(1)));
        if (s && s->hull > 0) owner = s->owner;
        run.V(2) = owner;
        return true;
    }
    case 42: {
        const uint8_t town = static_cast<uint8_t>(run.V(1));
        const CShip* s = sm.GetShip(static_cast<uint16_t>(run.V(2)));
        const uint16_t st = s ? s->state : uint16_t{kShipFree};
        // The ship's town must match and its state must be one of those listed; a missing ship
        // gives 0, not a fault. The town is compared by its low byte.
        const bool lies = s && s->town == town &&
                          (st == kShipIdle || st == kShipWaiting || (st >= kShipToYard && st <= kShipHoldingOff) ||
                           st == kShipAtSeaHeld);
        run.V(3) = lies ? 1 : 0;
        return true;
    }
    case 43:
        RoomiestShip(run, nullptr);
        return true;
    case 50: {
        const uint8_t n = run.Byte(1);
        const CMerchant* m = run.Merchant(run.V(2));
        // Both results are set to -1 before the checks, so the script finds no stale values if the
        // merchant is bad or nothing matches.
        run.V(3) = kNoResult;
        run.V(4) = kNoResult;
        if (!m || run.Faulted()) return true;
        std::vector<int32_t> avoid;
        // The towns to avoid follow the results: a count of 3 reads variables 5, 6 and 7.
        for (size_t k = 0; k < n; ++k) avoid.push_back(run.V(5 + k));
        const uint32_t at = WalkFleet(state, *m, [&](uint16_t, CShip& s) {
            return s.state == kShipIdle && std::find(avoid.begin(), avoid.end(), s.town) == avoid.end();
        });
        if (at < sm.ShipCount()) {
            run.V(3) = sm.GetShip(static_cast<uint16_t>(at))->town;
            run.V(4) = static_cast<int32_t>(at);
        }
        return true;
    }
    case 51: {
        const CMerchant* m = run.Merchant(run.V(1));
        if (!m) return true;
        const uint32_t at = WalkFleet(state, *m, [&](uint16_t, CShip& s) { return s.CanLeadConvoy(sm); });
        run.V(2) = at < sm.ShipCount() ? static_cast<int32_t>(at) : kNoResult;
        return true;
    }
    case 54:
    case 112: {
        const int32_t ship = FitShip(run, op == 112);
        run.V(2) = ship;
        return true;
    }
    case 59:
        if (const CShip* s = run.Ship(static_cast<uint16_t>(run.V(1)))) run.V(2) = s->crew;
        return true;
    case 62: {
        const CShip* s = run.Ship(run.V(1));
        const int good = run.Good(run.V(2));
        // Cargo is kept in small units and reported in the good's trade unit, rounded down, so a
        // part of a unit shows as 0.
        if (s && good >= 0) run.V(3) = s->cargo[good] / GoodTradeUnit(good);
        return true;
    }
    case 64: {
        const bool below = run.V(1) == 0;
        const int32_t limit = run.V(2);
        const CMerchant* m = run.Merchant(run.V(3));
        const int32_t filter = run.V(4);
        if (!m || run.Faulted()) return true;
        const uint32_t at = WalkFleet(state, *m, [&](uint16_t, CShip& s) {
            const int32_t p = Percent(s);
            // Variable 1 chooses the side: 0 asks for a hull below the limit, anything else for
            // one at or above it. The first match in the fleet list is the answer.
            return (below ? p < limit : p >= limit) && PassesStateFilter(s, filter);
        });
        run.V(5) = at < sm.ShipCount() ? static_cast<int32_t>(at) : kNoResult;
        return true;
    }
    case 66:
        if (const CShip* s = run.Ship(run.V(1))) {
            const int32_t p = Percent(*s);
            // Rounding down would report 0 for a hull of 1 in 200. Such a ship is reported as 1,
            // so that 0 is left for a ship without any hull.
            run.V(2) = p == 0 && s->hull > 0 ? 1 : p;
        }
        return true;
    case 78:
        if (const CShip* s = run.Ship(run.V(1))) run.V(2) = s->load / kBarrelUnits;
        return true;
    case 84: {
        const CMerchant* m = run.Merchant(run.V(1));
        const int32_t town = run.V(2);
        if (!m) return true;
        const uint32_t at = WalkFleet(state, *m, [&](uint16_t, CShip& s) {
            // Stricter than LiesReadyIn: any set bit of autoFlags rules the ship out, and it must
            // be able to lead a convoy.
            return s.town == town && s.CanLeadConvoy(sm) && s.autoFlags == 0 && InPort(s);
        });
        run.V(3) = at < sm.ShipCount() ? static_cast<int32_t>(at) : kNoResult;
        return true;
    }
    case 85:
    case 87: {
        const CMerchant* m = run.Merchant(run.V(1));
        const int32_t town = run.V(2);
        if (!m) return true;
        // The starting figures differ: by strength (85) even a ship of strength 0 can be chosen,
        // by speed (87) a ship must exceed 0.
        const int32_t ship =
            op == 85 ? BestReadyShip(run, *m, town, std::numeric_limits<int64_t>::min(),
                                     [](CShip& s) { return int64_t{s.strength}; }, AnyShip)
                     : BestReadyShip(run, *m, town, 0, [](CShip& s) { return int64_t{s.GetSpeed()}; }, AnyShip);
        run.V(3) = ship;
        return true;
    }
    case 90: {
        const CMerchant* m = run.Merchant(run.V(1));
        const int32_t town = run.V(2);
        const int good = run.Good(run.V(3));
        if (!m || good < 0) return true;
        // Starting from 0, a ship without the good aboard is never chosen, and -1 tells the script
        // that none carries it.
        run.V(4) = BestReadyShip(run, *m, town, 0, [&](CShip& s) { return int64_t{s.cargo[good]}; }, AnyShip);
        return true;
    }
    case 91:
        if (const CShip* s = run.Ship(static_cast<uint16_t>(run.V(1))))
            run.V(2) = static_cast<int32_t>(state.navigator.FindNearestTown(state.world, state.townTable, *s));
        return true;
    case 102: {
        const uint16_t captain = static_cast<uint16_t>(run.V(1));
        int32_t found = kNoResult;
        // Runs over all ships by index rather than one fleet, and takes the first pirate ship
        // whose captain matches the low 16 bits of variable 1.
        for (uint16_t i = 0; i < sm.ShipCount(); ++i) {
            const CShip& s = *sm.GetShip(i);
            if (s.captain == captain && s.state == kShipPirate) {
                found = i;
                break;
            }
        }
        run.V(2) = found;
        return true;
    }
    case 109: {
        const int32_t merchant = run.V(1);
        const int32_t town = run.V(2);
        const int32_t rule = run.V(4);
        int32_t ship = kNoResult;
        if (merchant >= 0 && merchant < state.world.GetMerchantCount()) {
            // Variable 4 names the town whose river rule limits the ship, which may differ from
            // the town in variable 2 where it lies.
            const CTown* t = run.Town(rule);
            if (!t) return true;
            ship = BestReadyShip(run, *state.world.GetMerchant(static_cast<uint16_t>(merchant)), town,
                                 std::numeric_limits<int64_t>::min(), [](CShip& s) { return int64_t{s.strength}; },
                                 [&](const CShip& s) { return PassesLargeShipRule(s, *t); });
        }
        run.V(3) = ship;
        return true;
    }
    case 110:
        if (const CTown* t = run.Town(run.V(5))) RoomiestShip(run, t);
        return true;
    case 114: {
        const CMerchant* m = run.Merchant(run.V(1));
        if (!m) return true;
        const uint32_t at = WalkFleet(state, *m, [&](uint16_t, CShip& s) {
            if (s.state == kShipInBattle) return false;
            const CConvoy* c = s.convoy < sm.ConvoyCount() ? sm.GetConvoy(s.convoy) : nullptr;
            // A ship outside any convoy qualifies at once; one within a convoy needs a class mask
            // above 2.
            return !c || c->classMask > 2;
        });
        // Stored without the usual check: when no ship qualifies, the script receives the value
        // that ended the walk.
        run.V(2) = static_cast<int32_t>(at);
        return true;
    }
    case 116: {
        const CMerchant* m = run.Merchant(run.V(1));
        const int32_t town = run.V(2);
        // Variable 3 is in barrels and is widened before the multiplication. The ship's figure
        // must exceed it; an equal one fails.
        const int64_t room = int64_t{run.V(3)} * kBarrelUnits;
        const CTown* t = run.Town(run.V(5));
        if (!m || !t) return true;
        int32_t lastAlone = kNoResult, firstInConvoy = kNoResult;
        WalkFleet(state, *m, [&](uint16_t i, CShip& s) {
            if (!LiesReadyIn(s, town) || !PassesLargeShipRule(s, *t) || s.RecountCargo() <= room) return false;
            // Overwritten at each match, so the last lone ship wins, while the first ship in a
            // convoy is kept only as a substitute. For a fleet of lone A, convoyed B, lone C the
            // answer is C.
            if (s.convoy >= sm.ConvoyCount()) lastAlone = i;
            else if (firstInConvoy == kNoResult) firstInConvoy = i;
            return false;
        });
        run.V(4) = lastAlone != kNoResult ? lastAlone : firstInConvoy;
        return true;
    }
    default:
        return false;
    }
}

// Queries of towns, offices, letters and events.
bool RunTownQuery(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    CWorld& world = state.world;
    switch (op) {
    case 22:
        if (const CEvent* e = run.V(1) >= 0 ? state.events.GetEvent(static_cast<uint32_t>(run.V(1))) : nullptr)
            run.V(2) = e->U16At(8);
        else
            run.Fault();
        return true;
    case 37: {
        const int32_t merchant = run.V(1);
        int32_t has = 0;
        if (merchant >= 0 && merchant < world.GetMerchantCount())
            has = state.letters.HasMapLetter(world.GetMerchant(static_cast<uint16_t>(merchant))->letterHead) ? 1 : 0;
        run.V(2) = has;
        return true;
    }
    case 41:
        WanderOn(run, nullptr);
        return true;
    case 111: {
        const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(run.V(6)));
        // A missing or unused ship is no fault; the route is then chosen as for opcode 41, without
        // the river rule.
        WanderOn(run, ship && ship->IsUsed() ? ship : nullptr);
        return true;
    }
    case 44: {
        const int32_t merchant = run.V(1);
        if (run.Merchant(merchant))
            run.V(3) = state.letters.CheckPirateKill(state.ships, static_cast<uint16_t>(merchant), run.V(2));
        return true;
    }
    case 47:
        if (const CTown* t = run.Town(run.V(1))) {
            const uint16_t good = t->FindScarceLocalGood();
            run.V(2) = good;
            // The size check covers goods from 20 up and whatever out-of-range value the search
            // may return; for those the amount is 0.
            run.V(3) = good < kScarceGoodAsk.size() ? kScarceGoodAsk[good] : 0;
        }
        return true;
    case 52:
        if (const CTown* t = run.Town(run.V(1))) run.V(2) = t->population;
        return true;
    case 56: {
        const int32_t merchant = run.V(1);
        const int32_t town = run.V(2);
        if (run.Merchant(merchant) && run.Town(town))
            run.V(3) = HasOfficeIn(world, static_cast<uint16_t>(merchant), town) ? 1 : 0;
        return true;
    }
    case 68: {
        const CMerchant* m = run.Merchant(run.V(1));
        if (!m) return true;
        std::vector<uint8_t> towns;
        WalkOffices(world, m->firstKontor, &CKontor::nextOfOwner, [&](const CKontor& k) { towns.push_back(k.town); });
        if (towns.empty()) {
            // An empty list must end here, since the draw below takes a remainder by its size.
            run.Fault();
            return true;
        }
        // Tick 17 with three offices gives 2, the third office in the merchant's chain.
        run.V(2) = towns[world.tick % towns.size()];
        return true;
    }
    case 69:
        if (const CTown* t = run.Town(run.V(1))) run.V(2) = (t->situation & kSiegeBit) ? 1 : 0;
        return true;
    case 71: {
        const int32_t merchant = run.V(1);
        const int32_t town = run.V(2);
        const int good = run.Good(run.V(3));
        const CKontor* k = good >= 0 ? OfficeOf(run, merchant, town) : nullptr;
        if (k) run.V(4) = k->stock[good] / GoodTradeUnit(good);
        return true;
    }
    case 73: {
        const int good = run.Good(run.V(1));
        const int32_t amount = run.V(2);
        if (good < 0) return true;
        // Amount, trade unit and base price multiplied, with no town involved; opcode 75 is the
        // one that asks what a particular town would pay.
        run.V(3) = TruncSaturated(static_cast<float>(amount) * static_cast<float>(GoodTradeUnit(good)) *
                                  kGoodBasePrice[good]);
        return true;
    }
    case 74: {
        const uint8_t town = static_cast<uint8_t>(run.V(1));
        int32_t open = 0;
        for (uint16_t i = 0; i < world.GetMerchantCount() && !open; ++i) {
            const CMerchant& m = *world.GetMerchant(i);
            if (IsHuman(m) && state.letters.FindTavernMission(m.letterHead, town) != kNoIndex) open = 1;
        }
        run.V(2) = open;
        return true;
    }
    case 75: {
        const int good = run.Good(run.V(1));
        const int64_t amount = int64_t{run.V(2)};
        const int32_t town = run.V(3);
        if (good < 0 || !run.Town(town)) return true;
        // The amount is converted to small units in 64 bits and clamped, so a huge value from the
        // script cannot wrap into a negative quantity.
        run.V(4) = state.prices.GetSaleRevenue(world, good, town, Saturate(amount * GoodTradeUnit(good)));
        return true;
    }
    case 79: {
        const int32_t who = run.V(1);
        const CTown* t = run.Town(run.V(2));
        if (!t) return true;
        int32_t n = 0;
        WalkOffices(world, t->firstKontor, &CKontor::nextInTown, [&](const CKontor& k) {
            const CMerchant* owner = world.GetMerchant(k.owner);
            const bool human = owner && IsHuman(*owner);
            const bool computer = owner && !IsHuman(*owner);
            // Selector 0 counts offices of humans, 1 those of computer merchants, 2 every office,
            // even one whose owner cannot be found; other values count nothing.
            n += (who == 0 && human) || (who == 1 && computer) || who == 2;
        });
        run.V(3) = n;
        return true;
    }
    case 80: {
        const CMerchant* m = run.Merchant(run.V(1));
        const uint16_t key = static_cast<uint16_t>(run.V(2));
        // The low eight bits of the script's time are cleared, so letters from slightly before
        // that tick still count. Opcode 92 compares with the full tick.
        const uint32_t since = static_cast<uint32_t>(run.V(3)) & ~0xFFu;
        const int32_t mask = run.V(4);
        if (!m || run.Faulted()) return true;
        int32_t sum = 0;
        // Reads the whole list and filters by date inside, adding up every matching letter.
        WalkLetters(state.letters, m->letterHead, [&](const CLetter& l) {
            if (l.type == BRIEFSINN_KAMPFINFO_MISSION && l.U16At(8) == key && LetterTick(l) >= since)
                sum = static_cast<int32_t>(static_cast<uint32_t>(sum) + static_cast<uint32_t>(BattleFigures(l, mask)));
            return false;
        });
        run.V(5) = sum;
        return true;
    }
    case 82: {
        const CTown* t = run.Town(run.V(1) & 0xFF);
        const int good = run.Good(run.V(2) & 0xFF);
        if (!t || good < 0) return true;
        // The town's own use, its demand and the use of all offices there are summed in 64 bits.
        int64_t need = int64_t{t->consumedToday[good]} + t->demandToday[good];
        WalkOffices(world, t->firstKontor, &CKontor::nextInTown, [&](const CKontor& k) { need += k.consumedToday[good]; });
        // Seven days' worth, multiplied before the division so that little is lost to rounding: a
        // sum of 60 with a trade unit of 10 gives 42.
        run.V(3) = Saturate(need * 7 / GoodTradeUnit(good));
        return true;
    }
    case 83: {
        const int32_t a = run.V(1), b = run.V(2);
        run.V(3) = world.GetTownDistance(static_cast<uint32_t>(a), static_cast<uint32_t>(b));
        return true;
    }
    case 92: {
        const int32_t side = run.V(1);
        const int32_t key = run.V(2);
        const uint32_t since = static_cast<uint32_t>(run.V(3));
        int32_t reported = 0;
        WalkLetters(state.letters, state.letters.GlobalHead(), [&](const CLetter& l) {
            // The list runs from the newest, so the first letter older than the limit ends the
            // search.
            if (LetterTick(l) < since) return true;
            if ((l.type == kLetterPiratesLost && l.key == key && l.U8At(15) == side) ||
                (l.type == kLetterPiratesWon && l.key == key && l.U8At(13) == side)) {
                reported = 1;
                return true;
            }
            return false;
        });
        run.V(4) = reported;
        return true;
    }
    case 94: {
        const int32_t merchant = run.V(1);
        const int32_t town = run.V(2);
        const int32_t kind = run.V(3);
        int32_t n = 0;
        if (run.Merchant(merchant) && run.Town(town)) {
            if (const CKontor* k = world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(town))) {
                const CTown& t = *world.GetTown(static_cast<uint32_t>(town));
                // The office's buildings form a chain of indices into the town's building array,
                // ended by an index at or above its capacity. Without an office the count stays 0.
                uint32_t i = k->firstBuilding;
                for (uint32_t steps = 0; i < t.Capacity() && steps <= t.Capacity(); ++steps) {
                    n += t.buildings[i].kind == kind;
                    i = t.buildings[i].next;
                }
            }
        }
        run.V(4) = n;
        return true;
    }
    case 96:
        if (const CTown* t = run.Town(run.V(1))) run.V(2) = t->mayor;
        return true;
    case 98: {
        const int good = run.Good(run.V(1));
        const CTown* t = run.Town(run.V(2));
        if (good >= 0 && t) run.V(3) = t->stock[good] / GoodTradeUnit(good);
        return true;
    }
    case 101: {
        const uint8_t town = state.names.FindTownOfEntry(static_cast<uint32_t>(run.V(1)));
        // An entry that belongs to no town comes back as a number outside the town range and is
        // turned into -1.
        run.V(2) = town < world.GetTownCount() ? town : kNoResult;
        return true;
    }
    case 106: {
        const int32_t town = run.V(1);
        int64_t k = run.V(2);
        int32_t holder = 0;
        for (uint16_t m = 0; m < world.GetMerchantCount() && k >= 0; ++m)
            if (HasOfficeIn(world, m, town)) {
                // k falls below 0 at the wanted office and ends the loop. With holders 2, 5, 8 and
                // k = 1 the answer is 5; with k = 9 it is 8, the last holder. No office, or a
                // negative k, gives 0.
                --k;
                holder = m;
            }
        run.V(3) = holder;
        return true;
    }
    case 107:
        if (const CTown* t = run.Town(run.V(1))) {
            const uint8_t stage = t->GetWallStage();
            run.V(2) = stage == kWallsComplete ? kNoResult : stage;
        }
        return true;
    case 113: {
        int32_t n = 0;
        // A town counts when its informantTown is below the limit; values from 20 up leave it out.
        for (uint32_t t = 0; t < world.GetTownCount(); ++t) n += world.GetTown(t)->informantTown < kInformantTownLimit;
        run.V(1) = n;
        return true;
    }
    default:
        return false;
    }
}

} // namespace

bool RunMissionQuery(CMissionRun& run, uint8_t op) {
    // The `||` tries the next group only if the one before did not know the opcode, so an opcode
    // is carried out once at most. False tells the caller that it is no query; a fault is not
    // reported here but stays in the run.
    return RunPlayerQuery(run, op) || RunShipQuery(run, op) || RunTownQuery(run, op);
}

} // namespace velmora
