/*
 * Runs a day of work for a town's production units and for its own workshops. A unit's RunDay
 * first produces with the workers it has, then works out how many it wants and lets MoveWorkforce
 * release, take or request them, so for most types a change in staff tells only on the next day.
 * Guards and the weapon smith have rules of their own. Units book what they use in the town's
 * consumedToday, and a workshop later adds those figures up over all towns to set its output.
 * Stocks, citizens and waiting workers are shared through the town record, so the order in which
 * units run matters.
 */
#include "world/TownUnit.h"

#include "common/FloatToInt.h"
#include "common/Saturating.h"
#include "world/Business.h"
#include "world/Town.h"
#include "world/TownGuardPay.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

// A workshop starts at its full rate, counted in 1024ths of the world's demand. With 24 towns
// AddTownWorkshop passes 125 for trade 16: 24 * 3 / 16 gives 4 shares, 1024 / 4 is 256, and 256 *
// 500 >> 10 is 125.
void CTownWorkshop::Setup(uint16_t cap, uint8_t townIndex, uint8_t workshopType) {
    capacity = std::min(cap, kMaxRate);
    rate = capacity;
    lastOutput = 0;
    demand = 0;
    workshopSpare = 0;
    town = townIndex;
    type = workshopType;
}

int32_t CTownWorkshop::GetExpectedOutput() const {
    if (rate == 0) return 0;
    if (rate >= kMaxRate) return demand;
    // Widened before multiplying, since demand times rate can pass 32 bits. A demand of 2000 at
    // rate 125 gives 244.
    return static_cast<int32_t>(static_cast<int64_t>(demand) * rate / 1024);
}

// ---------------------------------------------------------------------------
// The units' day and the workshops' day.
// ---------------------------------------------------------------------------

namespace {

using i64 = int64_t;

// The most workers of each type and the workforce that stands for the unit
// in the town's expected output (types 0..3 tally nothing of their own).
constexpr std::array<uint16_t, kTownUnitCount> kMostWorkers = {250, 40, 25, 5,  72, 65, 68, 78, 60, 68, 60,
                                                               48,  60, 54, 70, 50, 93, 58, 27, 26, 62};
// Replaces the 65 of the table for unit type 5, depending on the town's fishing yield.
constexpr uint16_t kFishingMostWorkers = 72;
// A town unit takes workers from its own town only up to this many; what it
// needs beyond goes to the hiring list. The grain farms may grow larger.
constexpr int32_t kTakeLimit = 30;
constexpr int32_t kGrainTakeLimit = 60;
constexpr int kGrainUnit = 9;
// Persons who come and go with each worker.
constexpr int32_t kHousehold = 4;

constexpr int32_t kWorkersPerGuard = 5;
constexpr uint8_t kGuardArrears = 10; // on this day of unpaid arrears a guard leaves
constexpr uint32_t kGuardCostKind = 5;

static_assert(kGuardDailyPay.size() == kGuardKinds);

constexpr int kIron = 16, kTimber = 11, kLeather = 13, kHemp = 17, kTools = 12;

// Workers let go through the businesses' rule: households move to the
// beggars, one worker always stays.
uint16_t DismissKeepingOne(CTown& town, uint8_t type, uint16_t workers, int32_t n) {
    // A temporary business carries the count through Dismiss, which works on the real town. Only
    // the remaining number comes back, so the caller has to store it.
    CBusiness b;
    b.type = type;
    b.town = town.index;
    b.workers = workers;
    b.Dismiss(n, false, town);
    return b.workers;
}

// A mayor index outside the merchant list means no human mayor, and the range check must come
// before the lookup.
bool HumanMayor(const CTown& town, const CWorld& world) {
    const CMerchant* m = town.mayor < world.GetMerchantCount() ? world.GetMerchant(town.mayor) : nullptr;
    return m && m->IsHuman();
}

} // namespace

// Upper bound for GetWantedWorkers. An unknown type gets 0, which also keeps the index inside the
// table.
uint16_t CTownUnit::MostWorkers(int t, const CTown& town) {
    if (t < 0 || t >= kTownUnitCount) return 0;
    if (t == 5 && town.fishingYield > 10) return kFishingMostWorkers;
    return kMostWorkers[static_cast<size_t>(t)];
}

// The emptier the stock, the faster the unit grows: by 1, 4, 8 or 16 workers as it falls through
// the four thresholds, and down to a single worker above the highest. Types 0 to 3 keep their
// number here because RunDay plans them itself.
uint16_t CTownUnit::GetWantedWorkers(const CTown& town) const {
    if (type < 4 || type >= kTownUnitCount) return workers;
    const int g = kTypeGood[type];
    const int32_t s = town.stock[g];
    const auto& t = town.thresholds[g];
    int32_t wanted;
    if (s > t[3]) wanted = 1;
    else if (s > t[2]) wanted = workers + 1;
    else if (s > t[1]) wanted = workers + 4;
    else if (s > t[0]) wanted = workers + 8;
    else wanted = workers + 16;
    // The cap applies after the step: a type 4 unit with 70 workers and a stock below the first
    // threshold would want 86 and gets 72.
    return static_cast<uint16_t>(std::min<int32_t>(wanted, MostWorkers(type, town)));
}

// Beggars are asked first, then the waiting workers of the other units. Returns how many were
// found, which may be fewer than asked for; MoveWorkforce sends the rest to the hiring list.
int32_t CTownUnit::TakeWorkers(CTown& town, int32_t missing) {
    int32_t taken = 0;
    if (missing <= 0) return 0;
    if (town.satisfaction[2] > 0) {
        // Only whole households move: 23 beggars yield at most 5 workers, and 3 persons stay
        // behind. The lower bound of 0 guards against a negative class count.
        const int32_t n = std::max(std::min(missing, town.citizens[3] / kHousehold), 0);
        workers = static_cast<uint16_t>(workers + n);
        town.citizens[3] -= kHousehold * n;
        AddSaturated(town.citizens[2], kHousehold * i64(n));
        taken += n;
    }
    // Unit 0 is left out, as its workforce follows the guard. No citizens move here, because
    // Release parks workers as waiting without touching the classes. The caller's own pool is
    // already empty by now, so the loop passes over it.
    for (int u = 1; u < kTownUnitCount && taken < missing; ++u) {
        CTownUnit& other = town.production[static_cast<size_t>(u)];
        const int32_t n = std::min<int32_t>(other.waiting, missing - taken);
        if (n <= 0) continue;
        other.waiting = static_cast<uint16_t>(other.waiting - n);
        workers = static_cast<uint16_t>(workers + n);
        taken += n;
    }
    return taken;
}

// Types 0 to 3 dismiss at once. The others park their workers in the waiting pool, from which this
// unit or another can take them back. Asking for more than there are leaves one worker.
void CTownUnit::Release(CTown& town, int32_t n) {
    if (n > workers) n = workers - 1;
    if (n <= 0) return;
    if (type <= 3) {
        workers = DismissKeepingOne(town, type, workers, n);
        return;
    }
    workers = static_cast<uint16_t>(workers - n);
    waiting = static_cast<uint16_t>(waiting + n);
    // A fiftieth of the waiting pool leaves for good each day; the fraction
    // carries over so that small pools drain too.
    releaseFraction = releaseFraction + static_cast<float>(waiting) * 0.02f;
    // With 30 waiting and 0.5 carried over the sum is 1.1: one worker is due to go and about 0.1
    // is kept for the next time.
    int32_t a = TruncSaturated(releaseFraction);
    releaseFraction = releaseFraction - static_cast<float>(a);
    const int32_t attached = workers + waiting;
    if (attached + a > kTakeLimit) a = kTakeLimit - attached;
    if (a <= 0) return;
    waiting = DismissKeepingOne(town, type, waiting, a);
}

// Missing workers are sought in a fixed order: own waiting pool, the town, the hiring list. A type
// 11 unit with 20 workers, 4 waiting and 36 wanted gets its 4 back, may take 6 more up to the
// limit of 30, and requests the last 6.
void CTownUnit::MoveWorkforce(CTown& town, CJobRequestList& jobRequests, int32_t wanted) {
    if (wanted < workers) {
        Release(town, workers - wanted);
        return;
    }
    int32_t missing = wanted - workers;
    if (missing <= 0) return;
    const int32_t back = std::min<int32_t>(missing, waiting);
    waiting = static_cast<uint16_t>(waiting - back);
    workers = static_cast<uint16_t>(workers + back);
    missing -= back;
    if (missing <= 0) return;
    const int32_t limit = type == kGrainUnit ? kGrainTakeLimit : kTakeLimit;
    if (workers < limit) missing -= TakeWorkers(town, std::min(missing, limit - workers));
    if (missing > 0) jobRequests.Push(type, static_cast<uint16_t>(std::min<int32_t>(missing, 0xFFFF)));
}

// Picks the item whose stock is smallest against its target. Only ratios below 1024 count, and a
// tie keeps the earlier candidate: hand weapons, then ship weapons, then cutlasses. If nothing is
// short enough the result is kNoWeaponItem.
uint8_t CTownUnit::ChooseWeapon(const CTown& town) const {
    const int level = town.GetShipyardLevel();
    const int lastHand = level <= 2 ? 21 : level <= 4 ? 22 : 23;
    int32_t best = 1024;
    uint8_t item = kNoWeaponItem;
    auto consider = [&](int32_t ratio, int it) {
        if (ratio < best) {
            best = ratio;
            item = static_cast<uint8_t>(it);
        }
    };
    // Without iron the smith makes no swords.
    const int firstHand = town.stock[kIron] <= 0 ? 21 : 20;
    for (int g = firstHand; g <= lastHand; ++g) {
        const int32_t t2 = town.thresholds[g][2];
        // Thresholds not yet computed give no ratio rather than a division by 0.
        if (t2 <= 0 || town.stock[g] > t2) continue;
        consider(Saturate32(i64(town.stock[g]) * 1024 / t2), g);
    }
    // The first term varies from 0 to 3 with the town index, so that equal towns don't all want
    // the same. Town 0 with 4096 people gets 2 + 8 + 5 = 15.
    const i64 size = ((-int32_t(town.index) - 2) & 3) + town.population / 512 + 5;
    for (int j = 0; j <= level && j < kWeaponKinds; ++j) {
        const i64 den = size * kWeaponPieceUnits[static_cast<size_t>(j)];
        if (den <= 0) continue;
        consider(Saturate32(i64(town.weaponStock[static_cast<size_t>(j)]) * 512 / den), kFirstShipWeaponItem + j);
    }
    int32_t e = 0;
    if (town.shipyardRate > 0.0f) e = std::clamp(TruncSaturated(town.shipyardRate / 4.0f), 0, 15);
    // At least 10, so the division below is sound even without a working yard. A shipyardRate of
    // 20 and a level of 1 give 5 + 5 + 10 = 20; 10 cutlasses in stock then rate 256.
    const i64 den = e + i64(town.shipyardBytes[0]) * 5 + 10;
    consider(Saturate32(i64(town.cutlassStock) * 512 / den), kCutlassItem);
    return item;
}

// Hand weapons go through the common production rule; ship weapons and cutlasses are worked out
// here, with their own needs. The town's spareByte reports the outcome for the latter: one bit for
// each short input, or 0x10 when there was nothing to make.
void CTownUnit::RunWeaponSmith(CTown& town, uint32_t day) {
    if (efficiency == 0) efficiency = 1024;
    const uint8_t item = ChooseWeapon(town);
    if (item == kNoWeaponItem) {
        town.spareByte = 0x10;
        return;
    }
    if (item <= 23) {
        ProductionInput in;
        in.type = 3;
        in.workers = workers;
        in.efficiency = efficiency;
        in.tally = kMostWorkers[3];
        in.day = day;
        in.townUnit = true;
        in.weaponGood = item;
        RunProductionRule(in, town, town);
        return;
    }
    const int32_t W = workers, E = efficiency;
    // Ship weapons and cutlasses: the planned hand weapons are booked as for
    // any smithy, whatever the item made.
    constexpr int32_t kPlanned[4] = {32, 40, 26, 20};
    // Has to stay ahead of the early return for a well stocked town, so the booking happens on
    // such days too. Five workers at efficiency 1024 book 2, 3, 2 and 1.
    for (int g = 0; g < 4; ++g) AddSaturated(town.producedToday[20 + g], (i64(kPlanned[g]) * W * E) >> 16);
    int32_t made;
    std::array<int32_t, 4> needs;
    const int kind = item - kFirstShipWeaponItem;
    if (item == kCutlassItem) {
        // Counted in tenths of a cutlass: ten workers at efficiency 1024 make 20, which needs 200
        // timber and 20 of each other input and adds 2 to the stock.
        made = Saturate32((i64(32) * W * E) >> 14);
        needs = {Saturate32(i64(made) * 10), made, made, made};
    } else {
        // A town well stocked with this kind makes none today.
        if (town.weaponStock[static_cast<size_t>(kind)] > 20 * kWeaponPieceUnits[static_cast<size_t>(kind)]) return;
        made = Saturate32(((kind == 5 ? i64(W) * 71 : i64(W) * 142) * E) >> 10);
        static constexpr int32_t kPercent[3][4] = {{50, 10, 10, 10}, {25, 5, 5, 30}, {50, 10, 10, 60}};
        // Kinds 0 to 3 share the first row, kind 4 uses the second and kind 5 the third.
        const int row = kind <= 3 ? 0 : kind - 3;
        for (int i = 0; i < 4; ++i) needs[static_cast<size_t>(i)] = Saturate32(i64(made) * kPercent[row][i] / 100);
    }
    // This order must match the columns of the needs and also fixes the bits in spareByte: 1
    // timber, 2 leather, 4 hemp, 8 tools.
    constexpr int kInputs[4] = {kTimber, kLeather, kHemp, kTools};
    // The scarcest input sets the share for the whole job. If 200 timber are needed and 100 are
    // there, with enough of the rest, the ratio is 0.5 and every input and the output are halved.
    float ratio = 1.0f;
    town.spareByte = 0;
    for (int i = 0; i < 4; ++i) {
        const int32_t need = needs[static_cast<size_t>(i)];
        // Booked in full even when the stock falls short, so the town's unmet need still counts in
        // the workshops' demand.
        AddSaturated(town.consumedToday[kInputs[i]], need);
        const int32_t have = town.stock[kInputs[i]];
        if (have <= 0 && need > 0) ratio = 0.0f;
        else if (have < need) ratio = std::min(ratio, static_cast<float>(have) / static_cast<float>(need));
        if (have < need) town.spareByte = static_cast<uint8_t>(town.spareByte | (1u << i));
    }
    // Only the low half of the field is set to 1; the upper 16 bits are kept.
    if (ratio < 1.0f) town.marketHeader = (town.marketHeader & 0xFFFF0000u) | 1u;
    for (int i = 0; i < 4; ++i) {
        const int32_t taken = TruncSaturated(static_cast<float>(needs[static_cast<size_t>(i)]) * ratio);
        AddSaturated(town.stock[kInputs[i]], -i64(taken));
    }
    const int32_t out = TruncSaturated(static_cast<float>(made) * ratio);
    if (item == kCutlassItem) AddSaturated(town.cutlassStock, out / 10);
    else AddSaturated(town.weaponStock[static_cast<size_t>(kind)], out);
}

// The order matters: arrivals first, then the head count and the households, then the pay, and
// hiring last. Guards hired or dismissed at the end therefore change the workforce and the cost
// only on the next day.
void CTownUnit::GuardUpkeep(CTown& town, CWorld& world, uint32_t day) {
    auto& standing = town.guards;
    auto& ordered = town.guardsOrdered;
    // Guards hired arrive once a week.
    if (day % 7 == 0) {
        for (int k = 0; k < kGuardKinds; ++k) {
            if (ordered[k] == 0) continue;
            --ordered[k];
            ++standing[k];
        }
    }
    int32_t all = 0;
    int64_t cost = 0;
    for (int k = 0; k < kGuardKinds; ++k) {
        // Guards still on order count and cost as much as standing ones.
        all += standing[k] + ordered[k];
        cost += i64(standing[k] + ordered[k]) * kGuardDailyPay[k];
    }
    // The unit's workers follow the guard; their households come from the
    // beggars (or return to them).
    const int32_t delta = kWorkersPerGuard * all - workers;
    workers = static_cast<uint16_t>(kWorkersPerGuard * all);
    if (delta != 0) {
        auto& c = town.citizens;
        AddSaturated(c[3], -kHousehold * i64(delta));
        AddSaturated(c[2], kHousehold * i64(delta));
        // Missing beggars are made up by newcomers: if 20 persons are needed and 12 are there, the
        // class goes to 0 and the population grows by 8.
        if (c[3] < 0) {
            AddSaturated(town.population, -i64(c[3]));
            c[3] = 0;
        }
        if (c[2] < 0) {
            for (int k = 0; k < 2; ++k) {
                const int32_t give = std::max(c[k] - 1, 0);
                c[k] -= give;
                AddSaturated(c[2], give);
            }
        }
    }
    if (cost > town.treasury) {
        // The count rises by 2 a day, so from 0 the fifth short day reaches the limit of 10.
        // During a siege it starts over without a guard leaving.
        town.beerShortDays = static_cast<uint8_t>(town.beerShortDays + 2);
        if (town.beerShortDays >= kGuardArrears) {
            town.beerShortDays = 0;
            if (!(town.situation & TownSituation::kSiege)) {
                // An ordered guard is cancelled before a standing one leaves.
                int kind = -1;
                // The kind with the most orders is chosen; on a tie the lower kind wins, since
                // only a larger number replaces it.
                for (int k = 0; k < kGuardKinds; ++k)
                    if (ordered[k] > 0 && (kind < 0 || ordered[k] > ordered[kind])) kind = k;
                if (kind < 0)
                    for (int k = 0; k < kGuardKinds; ++k)
                        if (standing[k] > 0 && (kind < 0 || standing[k] > standing[kind])) kind = k;
                if (kind >= 0) town.DismissGuard(static_cast<uint32_t>(kind));
            }
        }
    }
    town.AddIncome(Saturate32(cost), kGuardCostKind, world.tick);

    // A human mayor keeps the guard himself; without one the town arms its
    // guards from its own market.
    if (HumanMayor(town, world)) return;
    auto hire = [&](uint32_t kind) { town.HireGuard(kind, town.GetWallStage(), town.stock); };
    if (town.situation & 0xF10) {
        for (uint32_t k = 0; k < kGuardKinds; ++k) hire(k);
        return;
    }
    // One guard of the watch for every 80 people, approached by one a day. Below 80 people the
    // target is 0 and nobody is dismissed.
    const int32_t watch = town.population / 80;
    const int32_t watchNow = standing[0] + ordered[0];
    if (watchNow < watch) hire(0);
    else if (watchNow > watch && watch > 0) town.DismissGuard(0);
    int32_t wallGuards = 0;
    for (int k = 1; k < kGuardKinds; ++k) wallGuards += standing[k] + ordered[k];
    const int32_t wanted = town.wallStrength / 5;
    if (wallGuards < wanted) {
        // Kind 1 on even days of the year and kind 2 on odd ones, so the two grow side by side.
        hire(1 + (world.dayOfYear & 1));
    } else if (wallGuards > wanted) {
        for (uint32_t k = 1; k < kGuardKinds; ++k) {
            if (standing[k] + ordered[k] > 0) {
                town.DismissGuard(k);
                break;
            }
        }
    }
}

// Returns the work done for the shipyard (type 1) or for construction (type 2), and 0 for the
// other types.
int32_t CTownUnit::RunDay(CTown& town, CWorld& world, CJobRequestList& jobRequests, uint32_t day) {
    const bool yardWorking = (town.buildingFlags & TownBuildings::kShipyardWorking) != 0;
    // Type 0 must go on without workers because GuardUpkeep sets their number, and type 1 so that
    // a working yard can staff itself again. Any other empty unit stops here and asks for nobody.
    if (workers == 0 && type != 0 && !(type == 1 && yardWorking)) return 0;

    ProductionInput in;
    in.type = type;
    in.workers = workers;
    in.efficiency = efficiency;
    in.day = day;
    in.townUnit = true;
    int32_t wanted = workers;
    int32_t yardWork = 0;
    switch (type) {
    case 0:
        GuardUpkeep(town, world, day);
        // Read again because GuardUpkeep has just changed it. With wanted set to the same number,
        // MoveWorkforce then has nothing to do.
        in.workers = workers;
        RunProductionRule(in, town, town);
        wanted = workers;
        break;
    case 1: {
        const ProductionResult r = RunProductionRule(in, town, town);
        yardWork = r.shipyardWork;
        // Grows by at most 3 a day and never past 40: a shipyardRate of 5 asks for 25, but a unit
        // of 20 gets 23.
        wanted = std::min<int32_t>({std::max(TruncSaturated(town.shipyardRate * 3.0f + 10.0f), 0), workers + 3, 40});
        break;
    }
    case 2: {
        // 12000 people give 25 + 2 * 5 = 35. Discontent lowers it, with satisfaction[2] weighing
        // most: a sum of -40 takes off 4, and 5 is the floor.
        wanted = 25 + (town.population / 5000) * 5;
        const int32_t s = town.satisfaction[2] * 5 + town.satisfaction[1] * 2 + town.satisfaction[0];
        if (s < 0) wanted = std::max(wanted + (s + 7) / 8, 5);
        const ProductionResult r = RunProductionRule(in, town, town);
        yardWork = r.constructionWork;
        wanted = std::max(wanted, 5);
        break;
    }
    case 3:
        RunWeaponSmith(town, day);
        wanted = 5;
        break;
    default: {
        if (type >= kTownUnitCount) return 0;
        const int g = kTypeGood[type];
        const int32_t s0 = town.stock[g];
        // Taking off the old stock here and adding the new one after production leaves just the
        // day's change in stockMark. A saturated town's stock is put back in between, so its
        // change is 0.
        AddSaturated(town.stockMark[g], -i64(s0));
        in.tally = type == 5 && town.fishingYield > 0 ? kFishingMostWorkers : kMostWorkers[type];
        RunProductionRule(in, town, town);
        // A saturated town makes nothing of the good.
        if (s0 > town.thresholds[g][3]) town.stock[g] = s0;
        AddSaturated(town.stockMark[g], town.stock[g]);
        // The waiting workers of these units still count in the day's use
        // of the inputs, as if they worked.
        const i64 E = efficiency, W = workers, wait = waiting;
        if (type == 6 && wait > 0) {
            // Ten waiting workers at efficiency 1024 give 470, which books 47 timber and 117 of
            // good 0.
            const i64 p = (wait * E * 47) >> 10;
            AddSaturated(town.consumedToday[kTimber], p / 10);
            AddSaturated(town.consumedToday[0], p / 4);
        } else if (type == 13 && wait > 0) {
            // The use of all workers less that of the active ones, each rounded by itself, so the
            // rounding agrees with a unit in which everybody works.
            const i64 k = E * 167 / 5;
            AddSaturated(town.consumedToday[kTimber], ((W + wait) * k >> 10) * 8 / 10 - ((W * k) >> 10) * 8 / 10);
        } else if (type == 19 && wait > 0) {
            const i64 k = E * 67 / 5;
            AddSaturated(town.consumedToday[kTimber], ((W + wait) * k >> 10) - ((W * k) >> 10));
        }
        wanted = GetWantedWorkers(town);
        break;
    }
    }
    MoveWorkforce(town, jobRequests, wanted);
    return yardWork;
}

// Makes a share of the whole world's demand for one good and puts it into the stock of its own
// town. It sees only the consumption booked by the time it is called.
void CTownWorkshop::RunDay(CTown& town, const CWorld& world) {
    if (type < 4 || type >= kTownUnitCount) return;
    const int g = kTypeGood[type];
    i64 all = 0;
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) {
        const CTown& t = *world.GetTown(i);
        all += i64(t.consumedToday[g]) + t.demandToday[g];
    }
    const i64 s = town.stock[g];
    const i64 t0 = town.thresholds[g][0], t1 = town.thresholds[g][1], t2 = town.thresholds[g][2];
    // The target rate: the whole demand while the stock is low, falling to
    // nothing as it approaches the third threshold.
    i64 e;
    // Full rate holds up to three fifths of the way from the first to the second threshold. With
    // thresholds 100, 200 and 416 that point is 160, and a stock of 288, halfway from there to
    // 416, gives a target of 512.
    const i64 f = t0 + (t1 - t0) * 3 / 5;
    if (s >= t2) e = 0;
    else if (s <= f) e = 1024;
    else e = (f - s) * 1024 / (t2 - f) + 1024; // s lies between f and t2, so t2 - f > 0
    i64 today;
    if (e < rate) {
        // The rate falls slowly and never below 4 (a rate of 1 does not wrap).
        rate = rate <= 5 ? 4 : static_cast<uint16_t>(rate - 2);
        // Today's output drops to the target at once, while the stored rate, which
        // GetExpectedOutput reads, falls by only 2. At rate 125 and target 50 the day runs at 50
        // and the rate becomes 123.
        today = std::max<i64>(e, 4);
    } else {
        rate = static_cast<uint16_t>(std::min<int32_t>(rate + 10, capacity));
        today = rate;
    }
    demand = static_cast<int32_t>(all & 0x7FFFFFFF);
    lastOutput = Saturate32((i64(demand) * today) >> 10);
    AddSaturated(town.stock[g], lastOutput);
}

} // namespace velmora
