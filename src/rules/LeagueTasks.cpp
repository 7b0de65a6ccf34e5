/*
 * Proposes tasks for the alderman and keeps the task records in the event list in order. The
 * proposals only read the state and come out as commands: first a check of the existing tasks,
 * then at most one new task of each kind. The state changes only when the commands are carried
 * out: the check marks outdated tasks that nobody holds as over, and an added task is scheduled as
 * an event unless one of the same kind and subject is pending. A task keeps the same byte layout
 * in the event and in the command.
 */
#include "rules/LeagueTasks.h"

#include "rules/AldermanTasks.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/Town.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace velmora {

namespace {

using namespace task;

// A founding task is offered only while the league has room for a town.
constexpr uint32_t kMostTownsForFounding = 25;
// Compared with less than, so a town of 2000 still counts as small and one of 2001 does not.
constexpr int32_t kSmallTown = 2001;
// A fleet's strength must exceed this for its captain to become a task.
constexpr int kStrongNest = 1000;
constexpr int kLargeNest = 3;
// Used as a mask: a town qualifies if, of these two bits, only the open market is set.
constexpr uint32_t kOpenMarketNoRoute = TownBuildings::kMarketOpen | TownBuildings::kLandRouteOpen;
constexpr int kScarceGoods = 3;
constexpr int kTradeGoods = 20;
// Demand must exceed this, so that demand >> 10 is at least 1 and can be divided by.
constexpr int32_t kLeastDemand = 1023;
// The business (its type) that makes each of the twenty trade goods.
constexpr std::array<int, kTradeGoods> kMakerOfGood = {9, 10, 5, 6, 13, 8, 0, 16, 12, 4,
                                                       5, 11, 7, 10, 15, 19, 14, 20, 17, 18};
// Oil stands for two businesses, bits 5 and 18, where every other good has the one bit of its
// maker.
constexpr uint32_t kOilBits = 0x40020;
constexpr int kOil = 10;

// The first day of the month `months` after the current one.
uint32_t MonthsOn(const CWorld& world, uint32_t months) {
    // Months count from 0, so the division carries into the year: month 10 and 3 more give 13,
    // which is month 1 of the next year.
    const uint32_t m = world.month + months;
    return DateToTicks(1, static_cast<uint8_t>(m % 12), static_cast<uint16_t>(world.year + m / 12));
}

// A task record as the 16 bytes of command 133.
struct TaskRecord {
    // Built on an event so that the fields are written at the same offsets the scheduled record
    // uses. All bytes start at 0, so fields a task does not set are still defined.
    CEvent ev;
    explicit TaskRecord(uint32_t deadline, uint8_t kind) {
        ev.params.fill(0);
        ev.SetU32At(kDeadline, deadline);
        ev.SetU8At(kKind, kind);
        ev.SetU8At(kHolder, kNobody);
    }
    CGameCommand Command() const {
        cmd::AddAldermanTask c{ev.U32At(kDeadline), ev.U8At(kKind), ev.U8At(kHolder), ev.U8At(kOffers),
                               ev.U8At(kStarted)};
        for (size_t i = 0; i < c.subject.size(); ++i) c.subject[i] = ev.U8At(16 + i);
        return ToCommand(c);
    }
};

// The field that names what a task is about, by kind.
uint32_t SubjectOf(const CEvent& ev) {
    switch (ev.U8At(kKind)) {
    case kFound: return ev.U8At(20);
    // Reads the two town bytes at 16 and 17 as one number, so a route counts as the same task only
    // if both towns match.
    case kLandRoute: return ev.U16At(16);
    case kCaptain: return ev.U16At(16);
    case kNest: return ev.U8At(16);
    default: return ev.U8At(18);
    }
}

// Adds up the strength of all ships in the nest's fleet. The caller must pass *pirate as kNoIndex;
// it then receives the first ship with a captain and owner 255, or stays as it is.
int FleetStrength(const CShipManager& sm, const CPirateNest& n, uint16_t* pirate) {
    int sum = 0;
    sm.Ships().ForEachInChain(n.fleet, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
        sum += s.strength;
        if (*pirate == kNoIndex && s.HasCaptain(sm) && s.owner == 255) *pirate = i;
    });
    return sum;
}

// The result is matched against riverPosition in the town table; goods not listed ask for position
// 5.
uint8_t SiteType(uint8_t good) {
    switch (good) {
    case 0: case 4: case 7: case 18: case 19: return 2;
    case 1: case 13: case 14: return 0;
    case 2: case 10: case 16: return 1;
    case 5: case 17: return 3;
    case 9: case 15: return 4;
    default: return 5;
    }
}

} // namespace

// Entries chosen by ChooseNewTownSite are already below the table size and come back unchanged.
uint8_t FoundingLayout(uint8_t entry) { return static_cast<uint8_t>(entry % kTownTableSize); }

// First finds the scarcest goods and from them the businesses, then the free site that suits the
// scarcest good and lies farthest from other towns. Returns false, with both outputs untouched, if
// no site is free; either output may be null.
bool ChooseNewTownSite(const CGameState& state, uint32_t* businessMask, uint8_t* entry) {
    const CWorld& world = state.world;
    std::array<int64_t, kTradeGoods> supply{}, demand{};
    auto add = [&](const CMarketGroup& m) {
        for (int g = 0; g < kTradeGoods; ++g) {
            supply[g] += m.stock[g] + m.producedToday[g];
            demand[g] += m.consumedToday[g];
        }
    };
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) add(*world.GetTown(t));
    for (uint16_t k = 0; k < world.GetKontorCapacity(); ++k)
        if (const CKontor* o = world.GetKontor(k); o && world.GetMerchant(o->owner)) add(*o);

    // The three goods with the lowest supply for their demand, lowest first.
    std::vector<std::pair<int64_t, int>> ratios;
    // Low values mean scarce: a supply of 50000 against a demand of 4096 gives 50000 / 4 = 12500.
    for (int g = 0; g < kTradeGoods; ++g)
        if (demand[g] > kLeastDemand) ratios.push_back({supply[g] / (demand[g] >> 10), g});
    std::stable_sort(ratios.begin(), ratios.end(), [](auto& a, auto& b) { return a.first < b.first; });
    uint32_t mask = 0;
    int taken = 0;
    for (size_t i = 0; i < ratios.size() && taken < kScarceGoods; ++i) {
        const int g = ratios[i].second;
        const uint32_t bit = g == kOil ? kOilBits : 1u << kMakerOfGood[static_cast<size_t>(g)];
        // A business already chosen lets the next good count instead.
        if ((mask & bit) == bit) continue;
        mask |= bit;
        ++taken;
    }
    // The scarcest good alone decides the kind of site. If no good has enough demand, position 5
    // is sought and the business mask stays 0.
    const uint8_t wanted = ratios.empty() ? 5 : SiteType(static_cast<uint8_t>(ratios.front().second));

    std::vector<uint8_t> free;
    for (int e = 0; e < kTownTableSize; ++e)
        if (world.TownOfEntry(static_cast<uint8_t>(e)) == 255) free.push_back(static_cast<uint8_t>(e));
    if (free.empty()) return false;
    std::vector<uint8_t> candidates;
    for (uint8_t e : free)
        if (state.townTable.Get(e).riverPosition == wanted) candidates.push_back(e);
    // If no free site has the wanted position, all free sites compete.
    if (candidates.empty()) candidates = free;
    int64_t bestScore = -1;
    uint8_t best = candidates.front();
    for (uint8_t e : candidates) {
        const TownTableEntry& p = state.townTable.Get(e);
        std::vector<int64_t> d;
        for (uint32_t t = 0; t < std::min<uint32_t>(world.GetTownCount(), kMaxTowns); ++t) {
            const TownTableEntry& q = state.townTable.Get(world.townTableIndex[t]);
            const int64_t dx = p.approachX - q.approachX, dy = p.approachY - q.approachY;
            d.push_back(dx * dx + dy * dy);
        }
        // The score is the sum of the squared distances to the five nearest towns, or to fewer if
        // there are not five. The highest score wins and the first of equals stays. Starting from
        // -1 lets a score of 0 win too.
        std::sort(d.begin(), d.end());
        int64_t score = 0;
        for (size_t i = 0; i < d.size() && i < 5; ++i) score += d[i];
        if (score > bestScore) {
            bestScore = score;
            best = e;
        }
    }
    if (businessMask) *businessMask = mask;
    if (entry) *entry = best;
    return true;
}

// Tells whether a task can still be done as it was set. Events that are no alderman's task, or do
// not exist, count as valid. The const_cast only gets at the event; nothing is written through it.
bool IsTaskEventValid(const CGameState& state, uint16_t event) {
    const CEvent* ev = const_cast<CGameState&>(state).events.GetEvent(event);
    if (!ev || ev->type != EREIGNIS_ELDERMANNAUFGABE) return true;
    const CWorld& world = state.world;
    const CShipManager& sm = state.ships;
    switch (ev->U8At(kKind)) {
    case kFound: {
        const uint8_t entry = ev->U8At(20);
        // The site must still be free of both a town and a pirate nest.
        if (world.TownOfEntry(entry) != 255) return false;
        for (int s = 0; s < CShipManager::kNestSlots; ++s)
            if (const CPirateNest* n = sm.Nest(s); n && n->site == entry) return false;
        return true;
    }
    case kLandRoute: {
        const CTown* a = world.GetTown(ev->U8At(16));
        const CTown* b = world.GetTown(ev->U8At(17));
        if (!a || !b) return true;
        // One of the two towns having a land route is enough to make the task void; a proposal
        // asks that neither has one.
        return !((a->buildingFlags | b->buildingFlags) & TownBuildings::kLandRouteOpen);
    }
    case kCaptain: {
        const CShip* s = sm.GetShip(ev->U16At(16));
        const CCaptain* p = s && s->HasCaptain(sm) ? sm.GetPerson(s->captain) : nullptr;
        // The ship's index alone is not enough, since another ship or captain may hold the place
        // by now, so both names have to match as well.
        return s && s->state == kShipPirate && p && p->firstName == ev->U16At(18) && p->familyName == ev->U16At(20);
    }
    case kNest: {
        const CPirateNest* n = sm.Nest(ev->U8At(16));
        // The nest's slot may have been filled again elsewhere, so its site is compared too.
        return n && n->site == ev->U8At(17);
    }
    case kGrowth: {
        const CTown* t = world.GetTown(ev->U8At(18));
        if (!t) return true;
        // Void once the town has reached half the target. For a town of 1500 the target is 3500,
        // so the task holds while fewer than 1750 live there.
        return t->population < ev->U16At(16) / 2;
    }
    default:
        return false;
    }
}

void GenerateLeagueTasks(CGameState& state) {
    for (const CGameCommand& cmd : ProposeAldermanTasks(state)) state.outbox.push_back(cmd);
}

std::vector<CGameCommand> ProposeAldermanTasks(const CGameState& state) {
    const CWorld& world = state.world;
    const CShipManager& sm = state.ships;
    std::vector<CGameCommand> out;
    // The check must go first: a task it marks as over no longer has the kind of a new one, so it
    // cannot block a proposal for the same subject as a duplicate.
    out.push_back(ToCommand(cmd::CheckAldermanTasks{}));

    uint32_t mask = 0;
    uint8_t entry = 0;
    // The town count is tested first, so the search for a site is spared when there is no room.
    if (world.GetTownCount() <= kMostTownsForFounding && ChooseNewTownSite(state, &mask, &entry)) {
        TaskRecord r(MonthsOn(world, 25), kFound);
        r.ev.SetU32At(16, mask);
        r.ev.SetU8At(20, entry);
        r.ev.SetU8At(21, FoundingLayout(entry));
        r.ev.SetU8At(22, 0xFF);
        out.push_back(r.Command());
    }

    const LandRoute* route = nullptr;
    uint8_t ta = 0, tb = 0;
    int64_t widest = -1;
    for (const LandRoute& lr : kLandRoutes) {
        const uint8_t a = world.TownOfEntry(lr.townA), b = world.TownOfEntry(lr.townB);
        const CTown* A = world.GetTown(a);
        const CTown* B = world.GetTown(b);
        // A town table entry without a town yields a null town here, and the pair is skipped.
        if (!A || !B || (A->buildingFlags & kOpenMarketNoRoute) != TownBuildings::kMarketOpen ||
            (B->buildingFlags & kOpenMarketNoRoute) != TownBuildings::kMarketOpen)
            continue;
        const int64_t gap = std::llabs(static_cast<int64_t>(A->population) - B->population);
        // Of equal gaps the later pair is taken.
        if (gap >= widest) {
            widest = gap;
            route = &lr;
            ta = a;
            tb = b;
        }
    }
    if (route) {
        // The value of taskDays is added as months here, and its low byte is also stored with the
        // task.
        TaskRecord r(MonthsOn(world, route->taskDays), kLandRoute);
        r.ev.SetU8At(16, ta);
        r.ev.SetU8At(17, tb);
        r.ev.SetU8At(18, static_cast<uint8_t>(route->taskDays));
        out.push_back(r.Command());
    }

    int strongest = kStrongNest, bestSlot = -1;
    uint16_t pirate = kNoIndex;
    for (int s = 0; s < CShipManager::kNestSlots; ++s) {
        const CPirateNest* n = sm.Nest(s);
        if (!n) continue;
        uint16_t p = kNoIndex;
        const int sum = FleetStrength(sm, *n, &p);
        // The threshold rises with each nest taken, so the strongest fleet wins and the earlier
        // slot stays among equals. A fleet without a fitting captain is passed over, however
        // strong.
        if (sum > strongest && p != kNoIndex) {
            strongest = sum;
            bestSlot = s;
            pirate = p;
        }
    }
    if (bestSlot >= 0) {
        // The captain can be read without a test, because FleetStrength only returns a ship that
        // has one.
        const CCaptain& c = *sm.GetPerson(sm.GetShip(pirate)->captain);
        TaskRecord r(MonthsOn(world, 3), kCaptain);
        r.ev.SetU16At(16, pirate);
        r.ev.SetU16At(18, c.firstName);
        r.ev.SetU16At(20, c.familyName);
        out.push_back(r.Command());
    }

    // Starts one below the limit, so a fleet of exactly three ships qualifies. The larger fleet
    // replaces the smaller, and the first of equals stays.
    int most = kLargeNest - 1, largest = -1;
    for (int s = 0; s < CShipManager::kNestSlots; ++s)
        if (const CPirateNest* n = sm.Nest(s); n && sm.CountFleet(n->fleet) > most) {
            most = sm.CountFleet(n->fleet);
            largest = s;
        }
    if (largest >= 0) {
        TaskRecord r(MonthsOn(world, 3), kNest);
        r.ev.SetU8At(16, static_cast<uint8_t>(largest));
        r.ev.SetU8At(17, sm.Nest(largest)->site);
        r.ev.SetU16At(20, kNoIndex);
        out.push_back(r.Command());
    }

    int32_t smallest = kSmallTown;
    int town = -1;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& c = *world.GetTown(t);
        if ((c.buildingFlags & TownBuildings::kMarketOpen) && c.population < smallest) {
            smallest = c.population;
            town = static_cast<int>(t);
        }
    }
    if (town >= 0) {
        TaskRecord r(MonthsOn(world, 12), kGrowth);
        r.ev.SetU32At(kDeadline, DateToTicks(1, world.month, static_cast<uint16_t>(world.year + 1)));
        // The target is 2000 more than now, rounded down to a multiple of 250: 1500 gives 3500 and
        // 1999 gives 3750. With at most 2000 inhabitants to start from it stays within 4000 and
        // fits 16 bits.
        r.ev.SetU16At(16, static_cast<uint16_t>((smallest + 2000) / 250 * 250));
        r.ev.SetU8At(18, static_cast<uint8_t>(town));
        out.push_back(r.Command());
    }
    return out;
}

namespace {

// 133: the command is the task record's bytes 8..23. A task arrives
// offered to nobody.
CEvent RecordOf(const cmd::AddAldermanTask& c) {
    // Turns a command back into a record by way of the same bytes that TaskRecord::Command filled.
    CEvent ev;
    ev.params = ToCommand(c).ArgBytes();
    return ev;
}

// Refuses kOver and anything above it, so no task can arrive already finished.
bool CheckAddAldermanTask(const CGameState&, const cmd::AddAldermanTask& c, int32_t) { return c.kind < kOver; }

void OnAddAldermanTask(CGameState& state, const cmd::AddAldermanTask& c) {
    CEvent rec = RecordOf(c);
    // Whatever the command says about holder, offers and start is overwritten.
    rec.SetU8At(kHolder, kNobody);
    rec.SetU8At(kOffers, 0);
    rec.SetU8At(kStarted, 0);
    // Tasks a merchant already holds count here too, so the same one is not offered a second time.
    // Finished ones do not, as their kind has become kOver.
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent& e = *state.events.GetEvent(i);
        if (e.type == EREIGNIS_ELDERMANNAUFGABE && e.U8At(kKind) == rec.U8At(kKind) && SubjectOf(e) == SubjectOf(rec))
            return;
    }
    // If no event can be scheduled, the task is dropped without further effect.
    if (CEvent* ev = state.events.Schedule(state.world.tick)) {
        ev->type = EREIGNIS_ELDERMANNAUFGABE;
        ev->params = rec.params;
    }
}

// 134 carries nothing.
bool CheckCheckAldermanTasks(const CGameState&, const cmd::CheckAldermanTasks& c, int32_t) {
    return c.blank == std::array<uint32_t, 4>{};
}

// Goes through the pending tasks that nobody has taken; a holder below the merchant count is a
// merchant, and his task is left alone. An outdated task is only marked as over, and its record
// stays in the list.
void OnCheckAldermanTasks(CGameState& state, const cmd::CheckAldermanTasks&) {
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent& e = *state.events.GetEvent(i);
        if (e.type != EREIGNIS_ELDERMANNAUFGABE || e.U8At(kHolder) < state.world.GetMerchantCount() ||
            e.U8At(kKind) >= kOver)
            continue;
        if (!IsTaskEventValid(state, i)) e.SetU8At(kKind, kOver);
    }
}

// Both commands are accepted from the host only.
constexpr CommandEntry kLeagueTaskCommands[] = {
    Handles<cmd::AddAldermanTask, CheckAddAldermanTask, OnAddAldermanTask>(CommandOrigin::Host),
    Handles<cmd::CheckAldermanTasks, CheckCheckAldermanTasks, OnCheckAldermanTasks>(CommandOrigin::Host),
};

} // namespace

void RegisterLeagueTaskCommands(CCommandTable& table) { table.Register(kLeagueTaskCommands); }

} // namespace velmora
