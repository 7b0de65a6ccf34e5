// The town's day: the market ages by a day, the population eats from the
// stock, the town's own units and workshops produce, people move between the
// classes and into houses, beggars come and go, and the price thresholds and
// the shortage mark are recomputed. Integer arithmetic throughout (divisions
// truncate toward zero) except where a comment says otherwise; the step draws
// no random numbers.
#include "common/IntegerRoot.h"
#include "common/Saturating.h"
#include "rules/TownDay.h"

#include "world/BuildingKinds.h"
#include "world/LetterPool.h"
#include "rules/KontorDay.h"
#include "rules/Shipyard.h"
#include "rules/Tavern.h"
#include "rules/TownBuildings.h"
#include "rules/TownPlanning.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Business.h"
#include "world/GameSettings.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

using i64 = int64_t;

// These indexes address the arrays kept per class. Loops over `k < 3` or up to kPoor rely on the
// beggars coming last, as they have no rent level, no house room and no row in the needs table.
constexpr int kRich = 0, kMiddle = 1, kPoor = 2, kBeggars = 3;

// The needs level of the game: the base score of each class and the daily
// steps of satisfaction up and down.
struct NeedsLevel {
    // A class starts its daily score here, before goods and town conditions are added.
    // Satisfaction then heads for twice the score.
    int32_t base[3];
    int16_t up;
    int16_t down;
};
// Rows run from the easiest level to the hardest. At level 0 satisfaction climbs by 3 a day and
// falls by 1; at level 2 it climbs by 1 and falls by 2.
constexpr NeedsLevel kNeedsLevels[3] = {{{-7, -12, -20}, 3, 1}, {{-13, -18, -27}, 2, 1}, {{-20, -25, -32}, 1, 2}};

// Rent levels of an office's houses; the town's own rent at level 0.
constexpr int kRentLevels = 5;

constexpr uint8_t kKindWell = 40, kKindHospital = 41, kKindChurch = 44;
constexpr uint16_t kFamineLetter = 53;
constexpr int kFaminePicture = 17;
constexpr uint32_t kHiredShipKind = 7;

// A capped satisfaction term: a / b, at most `cap`; 0 when b is not positive.
int32_t Term(i64 a, i64 b, int32_t cap) {
    // Several divisors, such as the street limit, the number of businesses and the wall strength,
    // can be zero in a young town. Only the top is capped.
    if (b <= 0) return 0;
    return static_cast<int32_t>(std::min<i64>(a / b, cap));
}

const NeedsLevel& CurrentNeedsLevel(const CGameSettings& settings) {
    // The settings screen offers levels 0..2; a record with level 3 (the byte
    // is read modulo 4) takes the hardest row rather than a row that is not
    // there.
    const int level = std::min(settings.populationDemand % 4, 2);
    return kNeedsLevels[level];
}

// The offices of the town, in chain order.
template <typename F>
void ForEachKontor(CWorld& world, const CTown& town, F fn) {
    world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, fn);
}

template <typename F>
void ForEachBusiness(CWorld& world, const CKontor& office, F fn) {
    world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next,
                                      [&](uint16_t, CBusiness& business) { fn(business); });
}

bool IsHouse(uint8_t kind) { return kind >= kFirstHouseKind && kind <= kLastHouseKind; }
// Three consecutive kinds belong to each class: offsets 0 to 2 give 0, 3 to 5 give 1, 6 to 8 give
// 2. Check IsHouse first, since the result is used as an array index.
int HouseClass(uint8_t kind) { return (kind - kFirstHouseKind) / 3; }

// Each office's day, in chain order.
void RunOffices(CGameState& state, CTown& town) {
    CWorld& world = state.world;
    // 0xFFFF stands for no office and fails the capacity checks below. The chain is relinked only
    // after the walk, so each office still gets exactly one update today.
    uint16_t last = 0xFFFF, beforeLast = 0xFFFF;
    int count = 0;
    ForEachKontor(world, town, [&](uint16_t k, CKontor& office) {
        KontorDailyUpdate(state, office);
        beforeLast = last;
        last = k;
        ++count;
    });
    // The last office moves to the head, so that the order turns by one
    // each day and no office always trades first.
    if (count > 1 && beforeLast < world.GetKontorCapacity() && last < world.GetKontorCapacity()) {
        // The chain A, B, C becomes C, A, B. The second to last office must end the chain before
        // the last one points at the old head, or the chain would be a ring.
        world.GetKontor(beforeLast)->nextInTown = 0xFFFF;
        world.GetKontor(last)->nextInTown = town.firstKontor;
        town.firstKontor = last;
    }
}

// A famine began: letter 53 to everyone, and every human merchant who lives
// in the town hears of it at once.
void AnnounceFamine(CGameState& state, const CTown& town) {
    constexpr int kFamineNews = 25;
    CWorld& world = state.world;
    CLetter letter;
    letter.type = kFamineLetter;
    letter.key = town.index;
    state.letters.PostLetter(kToGlobalList, letter);
    // Each human resident is notified for his own seat, but the picture opens only on the machine
    // whose local player is that merchant.
    for (int m = world.GetMerchantCount() - 1; m >= 0; --m) {
        const CMerchant& merchant = *world.GetMerchant(static_cast<uint16_t>(m));
        if (merchant.homeTown != town.index || !merchant.IsHuman()) continue;
        GameView().InterruptForEvent(static_cast<uint16_t>(m), 0, 0, town.index, kFamineNews, 0xFFFF);
        if (static_cast<uint32_t>(m) == state.seat.localMerchant)
            GameView().ShowEventPicture(kFaminePicture, town.index, 0);
    }
}

} // namespace

// ---- The day ----

void TownDay(CGameState& state, CTown& town) {
    using namespace TownSituation;
    CWorld& world = state.world;
    const uint16_t dayOfYear = world.dayOfYear;
    const uint32_t dayNumber = world.tick / kTicksPerDay;

    if (world.month < 2 || world.month > 10) town.situation |= kWinter;
    else town.situation &= ~kWinter;

    RunHiredShip(world, state.ships, town);

    // UpdateSatisfaction reads demandToday later in the day to decide which goods count, so
    // yesterday's figures must be gone before consumption starts.
    town.consumedToday.fill(0);
    town.producedToday.fill(0);
    town.demandToday.fill(0);
    for (int32_t& s : town.stock) s = std::max(s, 0);

    // The workforce correction comes before the copy, so citizensYesterday already includes it.
    KeepWorkforce(world, town);
    town.citizensYesterday = town.citizens;
    town.SmoothOutflow();
    if (town.ConsumeGoods()) AnnounceFamine(state, town);

    // The units and the offices' recount fill this list below, and HireBeggars hands out the
    // places. Clearing it any later would lose today's requests.
    state.jobRequests.Clear();
    town.expectedOutput.fill(0);
    for (CTownUnit& unit : town.production) {
        // RunDay returns the work done, which only the shipyard and the builders pass on, to ship
        // work and to the construction queue.
        const int32_t work = unit.RunDay(town, world, state.jobRequests, dayNumber);
        if (unit.type == kShipyardUnit) ShipyardWork(state, town, work);
        else if (unit.type == kBuildersUnit) AdvanceConstruction(state, town, work);
    }
    town.MarkStock();

    // The offices' recount sets their businesses' workplaces and asks for
    // workers before the beggars are hired below.
    int32_t ironWorkers = town.production[14].workers;
    // The sum starts with the workers of unit 14 and adds what each office's recount returns.
    // Mines are planned only when somebody works with iron.
    ForEachKontor(world, town, [&](uint16_t, CKontor& office) { ironWorkers += office.RecountBusinesses(world, state.jobRequests); });
    if (ironWorkers > 0) town.PlanMines(ironWorkers);

    // Each town recounts its houses on every sixteenth day of the year, staggered by its index:
    // town 3 on days 3, 19, 35 and so on.
    if ((world.dayOfYear & 15) == (town.index & 15)) town.grid.CountHouses(town.streetLimit, town.streets);

    // This needs today's demand and must precede MoveClasses, which sizes the classes by
    // satisfaction. The wells, churches and hospitals it reads come from before today's recount in
    // UpdateHousing.
    UpdateSatisfaction(world, state.ships, state.settings, town);
    HireBeggars(world, state.jobRequests, town, dayOfYear);
    RunOffices(state, town);

    if (!(town.situation & kSiege))
        for (CTownWorkshop& w : town.workshops) w.RunDay(town, world);

    // The classes change first, against the housing space of the last recount. UpdateHousing then
    // settles the new numbers into houses, and UpdateBeggars closes the day's population.
    MoveClasses(world, town);
    UpdateHousing(world, town);
    if (!(town.situation & kSiege)) UpdateBeggars(world, town);

    town.ComputeThresholds((town.buildingFlags & TownBuildings::kMarketOpen) != 0, world);
    // The old shortage bits are cleared before the new mark is merged in, so that two marks never
    // mix while the other situation flags survive.
    town.situation = (town.situation & ~kShortageMask) | town.FindShortage();

    RunTownProjectDay(world, town.index);

    UpdateTavern(state, town);

    // The flags are compared as one number, not tested for a bit, so any flag bit above the
    // cathedral's satisfies this even without a cathedral.
    if (!(town.situation & kSiege) && town.buildingFlags > TownBuildings::kCathedral) town.SpoilSurplus();

    // There are three cases: a human mayor ends the day here, a computer mayor skips the treasury
    // bound but still gets planning, and a town without a merchant as mayor gets both.
    if (town.mayor < world.GetMerchantCount()) {
        // A human mayor keeps the town's purse himself, and plans for it.
        if (world.GetMerchant(town.mayor)->IsHuman()) return;
    } else {
        town.BoundTreasury(dayOfYear);
    }

    // Planning draws on the host's generator and reaches every machine as
    // commands.
    if (world.setupPhase == 0 && state.seat.IsHost()) {
        PlanRequests(state, town);
        PlanBuildings(state, town);
    }
}

void RunHiredShip(CWorld& world, CShipManager& ships, CTown& town) {
    // A town without a hired ship holds 0xFFFF, which lies past the ship count. Pay falls due on
    // day numbers divisible by 7.
    if (town.hiredShip >= ships.ShipCount() || (world.tick / kTicksPerDay) % 7 != 0) return;
    // The unsigned pay is limited before the cast; a value above INT32_MAX would otherwise turn
    // negative and pass the treasury test.
    const int32_t pay = static_cast<int32_t>(std::min<uint32_t>(town.hiredShipPay, INT32_MAX));
    CShip& ship = *ships.GetShip(town.hiredShip);
    // With 500 in the treasury a pay of 600 ends the hire and nothing is paid, while a pay of
    // exactly 500 is still met.
    if (pay > town.treasury) {
        // The town cannot pay: the hire ends and the ship comes into port.
        ship.state = kShipEntering;
        town.hiredShip = 0xFFFF;
        return;
    }
    if (CMerchant* owner = world.GetMerchant(ship.owner)) {
        owner->cash += pay;
        owner->accounts[kAccOtherReceipts] += pay;
    }
    town.AddIncome(pay, kHiredShipKind, world.tick);
}

void KeepWorkforce(CWorld& world, CTown& town) {
    i64 unitWorkers = 0;
    for (const CTownUnit& u : town.production) unitWorkers += i64(u.workers) + u.waiting;
    i64 businessWorkers = 0;
    ForEachKontor(world, town, [&](uint16_t, CKontor& office) {
        ForEachBusiness(world, office, [&](CBusiness& b) { businessWorkers += b.workers; });
    });
    const i64 w = 4 * unitWorkers - 4 * businessWorkers - town.citizens[kRich] - town.citizens[kMiddle];
    // The poor are only ever raised to this floor; a larger number stays as it is.
    if (town.citizens[kPoor] < w) town.citizens[kPoor] = Saturate32(w);
}

void UpdateSatisfaction(CWorld& world, const CShipManager& ships, const CGameSettings& settings, CTown& town) {
    using namespace TownSituation;
    // Before the market opens there is no supply to judge, so every class, beggars included, is
    // held at a flat 40.
    if (!(town.buildingFlags & TownBuildings::kMarketOpen)) {
        town.satisfaction.fill(40);
        town.supplyScore.fill(40);
        return;
    }
    // This sum of town conditions is the same for the three classes; only the base score and the
    // weights of the goods differ between them.
    i64 d;
    if (town.population < 1) {
        d = 40;
    } else {
        d = 0;
        constexpr std::pair<uint32_t, int> kTroubles[] = {{kSiege, 10}, {0x800, 8},  {kEpidemic, 10},
                                                          {0x200, 6},   {0x400, 4}, {kFamine, 10}};
        for (auto [bit, cost] : kTroubles)
            if (town.situation & bit) d -= cost;
        const i64 p = town.population;
        // One well per 500 people earns the full 4 points. With 4 wells and 3000 people it is 8000
        // / 3000 = 2.
        d += Term(i64(town.wells) * 2000, p, 4);
        d += Term((i64(town.hospitalsDone) + town.churchesDone) * 20000, p, 4);
        d += Term(i64(town.streets) * 4, town.streetLimit, 4);
        // A festival less than a week ago gives 4 points, then 3, 2 and 1 in the following weeks.
        // The test also keeps the unsigned subtraction from wrapping.
        const uint32_t weeks = (world.tick - town.lastFestivalTick) / kTicksPerWeek;
        if (weeks < 4) d += 4 - weeks;
        d += Term(i64(town.guards[0]) * 2000, p, 4);
        d += Term(i64(town.businessesInside) * 4, town.businessesTotal, 4);
        // A hired ship counts as three guns, and three guns make a point: 6 guns and a ship give 9
        // / 3 = 3.
        const i64 hired = town.hiredShip < ships.ShipCount() ? 3 : 0;
        d += Term(town.guns + hired, 3, 4);
        // The strength is the divisor of the next term, so a zero is recounted first. If it stays
        // zero, Term returns 0.
        if (town.wallStrength == 0) town.RecountDefences(world);
        d += Term((i64(town.guards[1]) + town.guards[2] + town.guards[3]) * 50, town.wallStrength, 4);
        const i64 rate = town.TaxRate();
        // Taxes weigh by their square: a rate of 10 costs 5 points and a rate of 20 costs 20,
        // against the fixed 9 and the project's stage.
        d += -(rate * rate / 20) + town.project.stage + 9;
    }
    const NeedsLevel& level = CurrentNeedsLevel(settings);
    for (int k = kRich; k <= kPoor; ++k) {
        i64 s = level.base[k];
        for (int g = 0; g < kGoodsCount; ++g) {
            if (town.demandToday[g] <= 0) continue;
            const i64 t = town.thresholds[g][0], x = town.stock[g], w = kGoodNeedWeight[k][g];
            // With a threshold of 100 and a weight of 6, a stock of 50 costs 3, a stock of 150
            // earns 3, and 200 or more earns the full 6. A good without a threshold also earns the
            // full weight.
            if (t > 0 && x < t) s -= w * (t - x) / t;
            else if (t > 0 && x < 2 * t) s += w * (x - t) / t;
            else s += w;
        }
        s += d;
        town.supplyScore[k] = static_cast<int16_t>(std::clamp<i64>(s, INT16_MIN, INT16_MAX));
        const i64 target = 2 * s;
        int32_t sat = town.satisfaction[k];
        // The daily step is not cut to fit the target: at level 0 a satisfaction of 10 with a
        // target of 11 goes to 13 and then sinks by 1 a day. The range is -40 to 80.
        if (target > sat) sat = std::min(sat + level.up, 80);
        else if (target < sat) sat = std::max(sat - level.down, -40);
        town.satisfaction[k] = static_cast<int16_t>(sat);
    }
}

void HireBeggars(CWorld& world, const CJobRequestList& jobRequests, CTown& town, uint16_t dayOfYear) {
    const int32_t beggars = town.citizens[kBeggars];
    if (beggars <= 4) return;
    // One beggar always stays behind.
    i64 n = beggars - 1;
    i64 f = i64(town.housingSpace[kPoor]) - town.citizens[kPoor];
    if (f <= 3) return;
    n = std::min(n, f);
    // Without a cathedral 40 places for the poor are kept free. With 100 beggars and 90 free
    // places, 50 may move, which makes 12 families.
    if (!(town.buildingFlags & TownBuildings::kCathedral)) {
        f -= 40;
        if (f < 4) return;
        n = std::min(n, f);
    }
    n /= 4; // families of four
    if (n <= 0) return;
    const i64 vacancies = jobRequests.GetTotal();
    // Hiring is spread over the list at one worker per `step` vacancies: 100 vacancies for 12
    // families give a step of 8. With fewer vacancies than families each place can be filled.
    const i64 step = vacancies <= n ? 1 : vacancies / n;
    // The start value changes with the day, so the same requests are not favoured every day.
    i64 acc = dayOfYear & step;
    i64 hired = 0;
    for (int i = jobRequests.Count() - 1; i >= 0 && n > 0; --i) {
        const CJobRequestList::Request& r = jobRequests.Get(i);
        acc += r.amount;
        if (acc < step) continue;
        // With a step of 8, requests of 5 and then 7 add up to 12: the first gets nobody, the
        // second gets one, and 4 carry over to the next.
        const i64 take = std::min({acc / step, n, i64(r.amount)});
        uint16_t* workers = nullptr;
        // Small keys are the town's units; any other key is the bitwise complement of a business
        // index, so 0xFFFE means business 1.
        if (r.key < kTownUnitCount) {
            workers = &town.production[r.key].workers;
        } else {
            // Another town's business may have asked before this town's day.
            const uint16_t b = static_cast<uint16_t>(~r.key);
            CBusiness* business = world.GetBusiness(b);
            if (business && business->town == town.index) workers = &business->workers;
        }
        // Nothing is deducted for a request that cannot be served, so its share passes to the next
        // one in the list.
        if (!workers) continue;
        *workers = static_cast<uint16_t>(*workers + take);
        n -= take;
        acc -= take * step;
        hired += take;
    }
    // Each worker stands for a household of four, so four beggars become four poor and the town's
    // total does not change.
    town.citizens[kBeggars] -= Saturate32(4 * hired);
    town.citizens[kPoor] += Saturate32(4 * hired);
}

void MoveClasses(CWorld& world, CTown& town) {
    auto& c = town.citizens;
    const i64 poor = c[kPoor];
    // The mint lowers the divisor and so allows about half as many rich again: 3200 poor at
    // satisfaction 40 support 800 rich without it and 1201 with it.
    const i64 richShare = (town.buildingFlags & TownBuildings::kMint) ? 213 : 320;
    // Both targets are taken from the number of poor before anyone moves, so the rich moving first
    // does not shift the middle class's target. At least 1 keeps the division below valid.
    i64 target[2] = {std::max<i64>(poor * (town.satisfaction[kRich] + 40) / richShare, 1),
                     std::max<i64>(poor * (town.satisfaction[kMiddle] + 40) / 160, 1)};
    for (int k = kRich; k <= kMiddle; ++k) {
        i64 t = target[k];
        if (town.housingSpace[k] < t) t = std::max<i64>(town.housingSpace[k], 10);
        const i64 have = c[k];
        if (t >= have) {
            // The pace grows with the gap: 100 people with a target of 250 gain 6 a day. An empty
            // class starts with one.
            const i64 m = have == 0 ? 1 : 2 * t / have + 1;
            if (c[kPoor] > m) {
                c[kPoor] -= static_cast<int32_t>(m);
                c[k] += static_cast<int32_t>(m);
            }
        } else {
            // The way down works alike: 300 people with a target of 100 lose 7 a day, but the last
            // member always stays.
            const i64 m = std::min(2 * have / t + 1, have - 1);
            if (m > 0) {
                c[k] -= static_cast<int32_t>(m);
                c[kPoor] += static_cast<int32_t>(m);
            }
        }
    }
    // The poor leave when they are unhappy or find no room.
    i64 x = town.satisfaction[kPoor] < 0 ? c[kPoor] / 100 : 0;
    // A quarter of those without room, plus one, want to leave: 1000 poor with 800 places give 51.
    if (c[kPoor] > town.housingSpace[kPoor]) x = std::max(x, ((i64(c[kPoor]) - town.housingSpace[kPoor]) >> 2) + 1);
    x = std::min<i64>(x, c[kPoor] - 1);
    // Only whole households go, and only as many as LayOffWorkers could release, so that jobs and
    // poor shrink together. From 51 people at most 12 workers leave, which is 48 citizens.
    if (x >= 4) c[kPoor] -= 4 * LayOffWorkers(world, town, static_cast<int32_t>(x / 4));
    town.population = Saturate32(i64(c[0]) + c[1] + c[2] + c[3]);
}

int32_t LayOffWorkers(CWorld& world, CTown& town, int32_t a) {
    int32_t total = 0;
    if (a <= 0) return 0;
    // Unit 0, the town's watch, is left out of every layoff loop. Waiting workers go first because
    // no unit loses output by it.
    for (int u = 1; u < kTownUnitCount; ++u) {
        CTownUnit& unit = town.production[u];
        const int32_t h = unit.waiting;
        if (h <= 0) continue;
        if (h >= a) {
            unit.waiting = static_cast<uint16_t>(h - a);
            return total + a;
        }
        unit.waiting = 0;
        a -= h;
        total += h;
    }
    // The first 30 workers of a unit, or 60 for unit 9, do not count as surplus. A business has no
    // such allowance.
    auto base = [](int u) { return u == 9 ? 60 : 30; };
    i64 surplus = 0;
    for (int u = 1; u < kTownUnitCount; ++u) surplus += std::max(town.production[u].workers - base(u), 0);
    ForEachKontor(world, town, [&](uint16_t, CKontor& office) {
        ForEachBusiness(world, office, [&](CBusiness& b) { surplus += b.workers; });
    });
    // One worker goes for every `q` of surplus: 120 to spare and 10 to lay off give 12. The
    // minimum of 2 means that at most about half the surplus goes, so the result can be less than
    // asked.
    const i64 q = std::max<i64>(surplus / a, 2);
    i64 sum = 0;
    for (int u = 1; u < kTownUnitCount && a > 0; ++u) {
        CTownUnit& unit = town.production[u];
        // The remainder carries over from unit to unit and on into the businesses. With q at 12, a
        // unit with 5 to spare gives none; the next with 20 brings the sum to 25, gives 2 and
        // leaves 1.
        sum += std::max(unit.workers - base(u), 0);
        if (sum < q) continue;
        i64 g = std::min<i64>(sum / q, a);
        // A unit keeps one worker; one with none or one to spare gives none.
        if (g >= unit.workers) g = unit.workers - 1;
        if (g <= 0) continue;
        unit.workers = static_cast<uint16_t>(unit.workers - g);
        sum -= q * g;
        a -= static_cast<int32_t>(g);
        total += static_cast<int32_t>(g);
    }
    if (a > 0) {
        ForEachKontor(world, town, [&](uint16_t, CKontor& office) {
            ForEachBusiness(world, office, [&](CBusiness& b) {
                // The chain walk cannot be stopped early, so the remaining businesses are passed
                // over once enough workers are gone.
                if (a <= 0) return;
                sum += b.workers;
                const i64 g = std::min<i64>({sum / q, a, b.workers});
                if (g <= 0) return;
                b.workers = static_cast<uint16_t>(b.workers - g);
                sum -= q * g;
                a -= static_cast<int32_t>(g);
                total += static_cast<int32_t>(g);
            });
        });
    }
    return total;
}

void UpdateHousing(CWorld& world, CTown& town) {
    // Buildings still in the queue count in these totals, but churches and hospitals enter the
    // Done counts only from the public list.
    town.churches = town.hospitals = town.wells = 0;
    town.ForEachInList(town.constructionHead, [&](uint16_t, CTownBuilding& b) {
        if (b.kind == kKindChurch) ++town.churches;
        else if (b.kind == kKindHospital) ++town.hospitals;
        else if (b.kind == kKindWell) ++town.wells;
    });
    town.churchesDone = town.hospitalsDone = town.guns = town.townByte = 0;
    town.housingSpace[kBeggars] = 0;
    town.houseRoom.fill(0);
    town.ForEachInList(town.publicHead, [&](uint16_t, CTownBuilding& b) {
        if (IsHouse(b.kind)) {
            const int k = HouseClass(b.kind);
            town.houseRoom[k] = static_cast<uint16_t>(town.houseRoom[k] + kHouseRoom[k]);
        } else if (b.kind == kKindWell) {
            // Wells have no separate count of finished ones, so a well still in the queue already
            // helps the satisfaction score.
            ++town.wells;
        } else if (b.kind == kKindHospital) {
            ++town.hospitalsDone;
            ++town.hospitals;
        } else if (b.kind == kKindChurch) {
            ++town.churchesDone;
            ++town.churches;
        }
    });

    // Room offered per class and rent level; the town's own houses rent at
    // level 0.
    i64 offered[3][kRentLevels] = {};
    i64 occupied[3] = {};
    for (int k = 0; k < 3; ++k) {
        // Unless they are full, the town's own houses lose four tenants a day, whose places are
        // offered again: 100 places with 60 tenants keep 56 and offer 44.
        if (town.houseRoom[k] > 0) {
            if (town.tenants[k] >= town.houseRoom[k]) {
                town.tenants[k] = town.houseRoom[k];
            } else if (town.tenants[k] > 4) {
                town.tenants[k] = static_cast<uint16_t>(town.tenants[k] - 4);
                offered[k][0] += town.houseRoom[k] - town.tenants[k];
            } else {
                town.tenants[k] = 0;
                offered[k][0] += town.houseRoom[k];
            }
        }
        town.housingSpace[k] = town.houseRoom[k];
        occupied[k] = town.tenants[k];
    }
    // Limited to the last column, since the level indexes the arrays of offered room and moves.
    auto rentLevelOf = [](const CKontor& office, int k) { return std::min<int>(office.rentLevel[k], kRentLevels - 1); };
    ForEachKontor(world, town, [&](uint16_t, CKontor& office) {
        office.houseCapacity.fill(0);
        office.houseCount = 0;
        town.ForEachInList(office.firstHouse, [&](uint16_t, CTownBuilding& b) {
            if (IsHouse(b.kind)) {
                const int k = HouseClass(b.kind);
                office.houseCapacity[k] = static_cast<uint16_t>(office.houseCapacity[k] + kHouseRoom[k]);
            }
            if (b.workLeft == 0) ++office.houseCount;
        });
        for (int k = 0; k < 3; ++k) {
            const int level = rentLevelOf(office, k);
            // Dear rent drives tenants out every day before new ones come.
            uint16_t& t = office.residents[k];
            t = static_cast<uint16_t>(std::max(t - office.rentLevel[k], 0));
            const uint16_t room = office.houseCapacity[k];
            if (t >= room) t = room;
            else offered[k][level] += room - t;
            occupied[k] += t;
            town.housingSpace[k] = static_cast<uint16_t>(std::min<i64>(i64(town.housingSpace[k]) + room, 0xFFFF));
        }
    });

    // How many of each class move in (or out) at each rent level: cheap room
    // fills first.
    i64 move[3][kRentLevels];
    i64 remainder[3];
    for (int k = 0; k < 3; ++k) {
        // A positive difference is people still to be housed, a negative one means more residents
        // than citizens of that class. `remainder` tracks what is left of it as the offices are
        // served.
        const i64 diff = town.citizens[k] - occupied[k];
        remainder[k] = diff;
        if (diff < 0) {
            for (i64& v : move[k]) v = diff;
            continue;
        }
        i64 w = 0;
        for (int l = 0; l < kRentLevels; ++l) w += (5 - l) * offered[k][l];
        // Room at level 0 weighs five times that at level 4. With 100 free places at each and 60
        // people, w is 600, so 50 go to the cheap houses and 10 to the dear ones. With no room at
        // all the 1 moves nobody, as the loop below requires offered room.
        for (int l = 0; l < kRentLevels; ++l) move[k][l] = w == 0 ? 1 : (5 - l) * offered[k][l] * diff / w;
    }
    ForEachKontor(world, town, [&](uint16_t, CKontor& office) {
        for (int k = 0; k < 3; ++k) {
            const int level = rentLevelOf(office, k);
            const i64 v = move[k][level];
            uint16_t& t = office.residents[k];
            if (v < 0 && t > 0) {
                const i64 s = occupied[k];
                // The office's share of those leaving, rounded up: with 200 housed, 10 too many
                // and 30 residents here, (199 + 300) / 200 = 2. The limit by `remainder` stops the
                // rounding from evicting too many in total. `s` cannot be zero, as it includes
                // these residents.
                const i64 u = (s - 1 - v * t) / s;
                const i64 out = std::clamp<i64>(std::min(u, -remainder[k]), 0, t);
                t = static_cast<uint16_t>(t - out);
                remainder[k] += out;
            } else if (v > 0 && office.houseCapacity[k] > t && offered[k][level] > 0) {
                const i64 f = office.houseCapacity[k] - t;
                // Offices at one rent level share its newcomers by free room: 50 people for 100
                // offered places bring 10 to an office with 20 free.
                const i64 u = std::min(v * f / offered[k][level], f);
                const i64 in = std::max<i64>(std::min(u, remainder[k]), 0);
                t = static_cast<uint16_t>(t + in);
                remainder[k] -= in;
            }
        }
        town.UpdateHouseStages(office.firstHouse, office.residents);
    });
    for (int k = 0; k < 3; ++k) {
        if (remainder[k] > 0) {
            // The town's houses take whoever the offices did not, as far as there is room; the
            // rest stay without a home until another day.
            const i64 room = std::max(town.houseRoom[k] - town.tenants[k], 0);
            town.tenants[k] = static_cast<uint16_t>(town.tenants[k] + std::min(remainder[k], room));
        } else if (remainder[k] < 0) {
            town.tenants[k] = static_cast<uint16_t>(std::max<i64>(town.tenants[k] + remainder[k], 0));
        }
    }
    town.UpdateHouseStages(town.publicHead, town.tenants);
}

void UpdateBeggars(const CWorld& world, CTown& town) {
    using namespace TownSituation;
    const i64 start = town.citizens[kBeggars];
    i64 b = start;
    const i64 p = std::max(town.population, 0);
    i64 c = 8;
    const i64 s3 = town.satisfaction[kBeggars];
    // The number the town attracts grows with the root of its size and the beggars' mood: 5000
    // people at 20 give 223 / 3 + 8 = 82. Below 1 it stays at 8.
    if (s3 >= 1) c = IntegerSqrt((p * s3) >> 1) / 3 + 8;
    const i64 r = IntegerSqrt(p);
    i64 f;
    if (c > b) {
        if (town.situation & kEpidemic) {
            f = r;
        } else {
            // A day's arrivals are limited to a fifth of the root of the population, rounded up:
            // 14 for 5000 people, or 19 with a university.
            f = (r + 4) / 5;
            i64 e = std::min(c - b, f);
            if (town.buildingFlags & TownBuildings::kUniversity) e = (13 * e + 9) / 10;
            // A town without a watch draws a crowd of beggars.
            if (town.production[0].workers == 0 && b + e < 24) e = 24 - b;
            b += e;
        }
    } else {
        // Beggars leave at half the pace they come, 7 a day for 5000 people, and never fall below
        // the attracted number here.
        f = (r + 9) / 10;
        b = std::max(c, b - f);
    }
    if ((town.situation & kImmigrationWave) && !(town.situation & kEpidemic)) {
        // The wave is used up in one day. During an epidemic the flag stays set and the wave
        // waits.
        town.situation &= ~kImmigrationWave;
        i64 add = f / 6 + (c >> 1);
        // Once there are more than 50 beggars, the wave may not lift them above a quarter of the
        // population.
        if (b > 50 && 4 * (b + add) > p) add = std::max<i64>(p / 4 - b, 0);
        b += add;
    }
    town.citizens[kBeggars] = Saturate32(b);
    i64 total = i64(town.citizens[0]) + town.citizens[1] + town.citizens[2] + town.citizens[3];
    i64 cap;
    if (town.buildingFlags & TownBuildings::kCathedral) {
        cap = 10000000;
    } else if (!(town.buildingFlags & TownBuildings::kTownHall)) {
        cap = 400;
    } else {
        // A town hall allows 500 people, or 1000 with the wall; tavern and shipyard add 250 each,
        // so 1500 is the most before the cathedral.
        cap = (town.buildingFlags & TownBuildings::kTownWall) ? 1000 : 500;
        if (town.buildingFlags & TownBuildings::kTavern) cap += 250;
        if (town.buildingFlags & TownBuildings::kShipyardWorking) cap += 250;
    }
    if (total > cap) {
        // Only beggars are sent away, and one is kept, so a town with too many other citizens can
        // stay above the cap.
        const i64 leave = std::clamp<i64>(total - cap, 0, std::max<i64>(town.citizens[kBeggars] - 1, 0));
        town.citizens[kBeggars] -= static_cast<int32_t>(leave);
        total -= leave;
    }
    town.population = Saturate32(total);
    // A ring of eight days holds the net change of this step alone, with the wave and the cap
    // included but not the beggars hired earlier in the day.
    town.growthHistory[(world.tick / kTicksPerDay) & 7] = static_cast<int16_t>(town.citizens[kBeggars] - start);
}


// ---- Guards ----

uint8_t HireGuard(CWorld& world, CTown& town, uint32_t kind) { return HireGuard(world, town, kind, town.GetWallStage()); }

uint8_t HireGuard(CWorld& world, CTown& town, uint32_t kind, uint8_t wallStage) {
    // The weapons come from the town, or from a human mayor's office; a
    // human mayor without an office in the town arms no guard.
    std::array<int32_t, kGoodsCount>* armoury = &town.stock;
    // A computer mayor does not change the source: his guards are armed from the town's stock,
    // just as in a town without a merchant as mayor.
    if (town.mayor < world.GetMerchantCount() && world.GetMerchant(town.mayor)->IsHuman()) {
        CKontor* office = world.FindKontor(town.mayor, town.index, false);
        if (!office) return 0;
        armoury = &office->stock;
    }
    return town.HireGuard(kind, wallStage, *armoury);
}

} // namespace velmora
