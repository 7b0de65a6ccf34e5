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

constexpr int kGrain = 0, kMeat = 1, kFish = 2, kBeer = 3, kCloth = 8, kSkins = 9, kTimber = 11;
constexpr int kRich = 0, kMiddle = 1, kPoor = 2, kBeggars = 3;

// Daily use per citizen in hundredths of an internal unit: rich, middle, poor.
// Beggars live on alms and take nothing from the market.
constexpr int32_t kConsumption[kGoodsCount][3] = {
    {90, 120, 150}, {110, 87, 12}, {40, 80, 100}, {65, 130, 65}, {1, 1, 1},   {50, 25, 5},
    {4, 2, 2},      {150, 38, 0},  {50, 35, 15},  {60, 30, 0},   {50, 35, 10}, {80, 80, 40},
    {100, 75, 25},  {44, 35, 5},   {10, 40, 20},  {0, 0, 0},     {0, 0, 0},    {5, 3, 2},
    {30, 18, 12},   {1, 1, 0},     {0, 0, 0},     {0, 0, 0},     {0, 0, 0},    {0, 0, 0}};

// What each good weighs in a class's satisfaction and in the shortage rule.
constexpr int32_t kWeight[3][kGoodsCount] = {
    {2, 5, 2, 2, 2, 3, 3, 5, 5, 3, 3, 3, 2, 2, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0},
    {4, 4, 6, 6, 2, 2, 0, 2, 4, 2, 4, 4, 2, 2, 6, 0, 0, 0, 2, 0, 0, 0, 0, 0},
    {8, 4, 6, 6, 4, 0, 0, 0, 0, 0, 4, 6, 0, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0}};

// The needs level of the game: the base score of each class and the daily
// steps of satisfaction up and down.
struct NeedsLevel {
    int32_t base[3];
    int16_t up;
    int16_t down;
};
constexpr NeedsLevel kNeedsLevels[3] = {{{-7, -12, -20}, 3, 1}, {{-13, -18, -27}, 2, 1}, {{-20, -25, -32}, 1, 2}};

// Houses: the room one gives each class, and the figures
// above which a house shows its second and third stage.
constexpr uint16_t kHouseRoom[3] = {80, 140, 280};
constexpr float kStageFigure[3][2] = {{20.0f, 50.0f}, {35.0f, 100.0f}, {70.0f, 200.0f}};
constexpr int kRentLevels = 5;

constexpr uint8_t kKindWell = 40, kKindHospital = 41, kKindChurch = 44, kKindMine = 47;
constexpr uint8_t kMineWork = 50;
constexpr uint8_t kMineObject = 95;
constexpr uint16_t kFamineLetter = 53;
constexpr int kFamineDaysCap = 80;
constexpr int kFaminePicture = 17;
constexpr uint32_t kHiredShipKind = 7;

constexpr bool TradedInLoads(int g) {
    return g == 0 || g == 1 || g == 2 || g == 11 || g == 14 || g == 16 || g == 17 || g == 19;
}

// A capped satisfaction term: a / b, at most `cap`; 0 when b is not positive.
int32_t Term(i64 a, i64 b, int32_t cap) {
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

template <typename F>
void ForEachItem(CTown& town, uint16_t head, F fn) {
    size_t steps = 0;
    for (uint16_t i = head; i < town.Capacity() && steps++ <= town.Capacity();) {
        CTownBuilding& b = *town.GetBuilding(i);
        const uint16_t next = b.next;
        fn(i, b);
        i = next;
    }
}

bool IsHouse(uint8_t kind) { return kind >= kFirstHouseKind && kind <= kLastHouseKind; }
int HouseClass(uint8_t kind) { return (kind - kFirstHouseKind) / 3; }

// Each office's day, in chain order.
void RunOffices(CGameState& state, CTown& town) {
    CWorld& world = state.world;
    uint16_t last = 0xFFFF, beforeLast = 0xFFFF;
    int count = 0;
    ForEachKontor(world, town, [&](uint16_t k, CKontor& office) {
        office.DailyUpdate(state);
        beforeLast = last;
        last = k;
        ++count;
    });
    // The last office moves to the head, so that the order turns by one
    // each day and no office always trades first.
    if (count > 1 && beforeLast < world.GetKontorCapacity() && last < world.GetKontorCapacity()) {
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

    town.RunHiredShip(world, state.ships);

    town.consumedToday.fill(0);
    town.producedToday.fill(0);
    town.demandToday.fill(0);
    for (int32_t& s : town.stock) s = std::max(s, 0);

    town.KeepWorkforce(world);
    town.citizensYesterday = town.citizens;
    town.SmoothOutflow();
    if (town.ConsumeGoods()) AnnounceFamine(state, town);

    state.jobRequests.Clear();
    town.expectedOutput.fill(0);
    for (CTownUnit& unit : town.production) {
        const int32_t work = unit.RunDay(town, world, state.jobRequests, dayNumber);
        if (unit.type == kShipyardUnit) ShipyardWork(state, town, work);
        else if (unit.type == kBuildersUnit) AdvanceConstruction(state, town, work);
    }
    town.MarkStock();

    // The offices' recount sets their businesses' workplaces and asks for
    // workers before the beggars are hired below.
    int32_t ironWorkers = town.production[14].workers;
    ForEachKontor(world, town, [&](uint16_t, CKontor& office) { ironWorkers += office.RecountBusinesses(world, state.jobRequests); });
    if (ironWorkers > 0) town.PlanMines(ironWorkers);

    if ((world.dayOfYear & 15) == (town.index & 15)) town.grid.CountHouses(town.streetLimit, town.streets);

    town.UpdateSatisfaction(world, state.ships, state.settings);
    town.HireBeggars(world, state.jobRequests, dayOfYear);
    RunOffices(state, town);

    if (!(town.situation & kSiege))
        for (CTownWorkshop& w : town.workshops) w.RunDay(town, world);

    town.MoveClasses(world);
    town.UpdateHousing(world);
    if (!(town.situation & kSiege)) town.UpdateBeggars(world);

    town.ComputeThresholds((town.buildingFlags & TownBuildings::kMarketOpen) != 0, world);
    town.situation = (town.situation & ~kShortageMask) | town.FindShortage();

    RunTownProjectDay(world, town.index);

    UpdateTavern(state, town);

    if (!(town.situation & kSiege) && town.buildingFlags > TownBuildings::kCathedral) town.SpoilSurplus();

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

void CTown::RunHiredShip(CWorld& world, CShipManager& ships) {
    if (hiredShip >= ships.ShipCount() || (world.tick / kTicksPerDay) % 7 != 0) return;
    const int32_t pay = static_cast<int32_t>(std::min<uint32_t>(hiredShipPay, INT32_MAX));
    CShip& ship = *ships.GetShip(hiredShip);
    if (pay > treasury) {
        // The town cannot pay: the hire ends and the ship comes into port.
        ship.state = kShipEntering;
        hiredShip = 0xFFFF;
        return;
    }
    if (CMerchant* owner = world.GetMerchant(ship.owner)) {
        owner->cash += pay;
        owner->accounts[kAccOtherReceipts] += pay;
    }
    AddIncome(pay, kHiredShipKind, world.tick);
}

void CTown::KeepWorkforce(CWorld& world) {
    i64 unitWorkers = 0;
    for (const CTownUnit& u : production) unitWorkers += i64(u.workers) + u.waiting;
    i64 businessWorkers = 0;
    ForEachKontor(world, *this, [&](uint16_t, CKontor& office) {
        ForEachBusiness(world, office, [&](CBusiness& b) { businessWorkers += b.workers; });
    });
    const i64 w = 4 * unitWorkers - 4 * businessWorkers - citizens[kRich] - citizens[kMiddle];
    if (citizens[kPoor] < w) citizens[kPoor] = Saturate32(w);
}

void CTown::SmoothOutflow() {
    for (int g = 0; g < kGoodsCount; ++g)
        netOutflow[g] = Saturate32((13 * i64(netOutflow[g]) + stockMark[g] - stock[g]) / 14);
}

void CTown::MarkStock() { stockMark = stock; }

bool CTown::ConsumeGoods() {
    using namespace TownSituation;
    for (int cls = kPoor; cls >= kRich; --cls) {
        const i64 c = citizens[cls];
        if (c <= 0) continue;
        i64 need[kGoodsCount];
        for (int g = 0; g < kGoodsCount; ++g) need[g] = c * kConsumption[g][cls];
        if (situation & kWinter) {
            need[kTimber] += need[kTimber] / 5;
            need[kSkins] += need[kSkins] / 5;
        }
        // Short of bread, people eat more meat and fish and wear more cloth.
        if (stock[kGrain] < need[kGrain] / 100)
            for (int g : {kMeat, kFish, kCloth}) need[g] = need[g] * 13 / 10;
        for (int g = 0; g < kGoodsCount; ++g) {
            if (need[g] <= 0) continue;
            const i64 amount = need[g] / 100;
            demandToday[g] = Saturate32(demandToday[g] + amount);
            const int32_t taken = Saturate32(std::min<i64>(amount, std::max(stock[g], 0)));
            stock[g] -= taken;
            stockMark[g] -= taken;
        }
    }

    if (stock[kGrain] > 0) {
        famineDays = famineDays <= 7 ? 0 : static_cast<uint8_t>(famineDays - 8);
        if ((situation & kFamine) && famineDays < 10) situation &= ~kFamine;
        return false;
    }
    int days = famineDays + 1;
    if (stock[kMeat] < thresholds[kMeat][1]) ++days;
    if (stock[kFish] < thresholds[kFish][0]) ++days;
    famineDays = static_cast<uint8_t>(std::min(days, 255));
    if (days <= kFamineDaysCap) return false;
    famineDays = kFamineDaysCap;
    if (situation & kFamine) return false;
    situation |= kFamine;
    return true;
}

void CTown::PlanMines(int32_t ironWorkers) {
    using namespace TownSituation;
    if (situation & kNoRoomForMines) return;
    i64 m = 0;
    ForEachItem(*this, publicHead, [&](uint16_t, CTownBuilding& b) {
        if (b.kind == kKindMine && b.workLeft == 0) ++m;
    });
    const i64 capacity = m > 0 ? m * ((m + 1) / 2) * 30 : 0;
    if (capacity >= ironWorkers) return;
    if (stock[kTimber] < 20000 || stock[12] < 2000) return;
    const uint8_t facing = facingBalance > 0 ? 224 : 32;
    uint8_t row = grid.centre.row, col = grid.centre.col;
    if (!grid.FindNearestSite(row, col, kKindMine, facing, (situation & kSiege) != 0) || !grid.InGrid(row, col)) {
        situation |= kNoRoomForMines;
        return;
    }
    const uint16_t item = AllocBuildingItem();
    CTownBuilding* b = GetBuilding(item);
    if (!b) return;
    b->row = row;
    b->col = col;
    b->owner = kTownOwner;
    b->kind = kKindMine;
    b->workLeft = kMineWork;
    b->variant = facing;
    InsertIntoQueue(item);
    grid.SetCell(row, col, grid::kCovered);
    grid.SetCell(row, col - 1, grid::kCovered);
    grid.SetCell(row, col - 2, grid::kCovered);
    grid.SetCell((col & 1) ? row + 1 : row - 1, col - 1, grid::kCovered);
    GameView().TownSitePlaced(index, row, col, kMineObject);
}

void CTown::UpdateSatisfaction(CWorld& world, const CShipManager& ships, const CGameSettings& settings) {
    using namespace TownSituation;
    if (!(buildingFlags & TownBuildings::kMarketOpen)) {
        satisfaction.fill(40);
        supplyScore.fill(40);
        return;
    }
    i64 d;
    if (population < 1) {
        d = 40;
    } else {
        d = 0;
        constexpr std::pair<uint32_t, int> kTroubles[] = {{kSiege, 10}, {0x800, 8},  {kEpidemic, 10},
                                                          {0x200, 6},   {0x400, 4}, {kFamine, 10}};
        for (auto [bit, cost] : kTroubles)
            if (situation & bit) d -= cost;
        const i64 p = population;
        d += Term(i64(wells) * 2000, p, 4);
        d += Term((i64(hospitalsDone) + churchesDone) * 20000, p, 4);
        d += Term(i64(streets) * 4, streetLimit, 4);
        const uint32_t weeks = (world.tick - lastFestivalTick) / kTicksPerWeek;
        if (weeks < 4) d += 4 - weeks;
        d += Term(i64(guards[0]) * 2000, p, 4);
        d += Term(i64(businessesInside) * 4, businessesTotal, 4);
        const i64 hired = hiredShip < ships.ShipCount() ? 3 : 0;
        d += Term(guns + hired, 3, 4);
        if (wallStrength == 0) RecountDefences(world);
        d += Term((i64(guards[1]) + guards[2] + guards[3]) * 50, wallStrength, 4);
        const i64 rate = TaxRate();
        d += -(rate * rate / 20) + project.stage + 9;
    }
    const NeedsLevel& level = CurrentNeedsLevel(settings);
    for (int k = kRich; k <= kPoor; ++k) {
        i64 s = level.base[k];
        for (int g = 0; g < kGoodsCount; ++g) {
            if (demandToday[g] <= 0) continue;
            const i64 t = thresholds[g][0], x = stock[g], w = kWeight[k][g];
            if (t > 0 && x < t) s -= w * (t - x) / t;
            else if (t > 0 && x < 2 * t) s += w * (x - t) / t;
            else s += w;
        }
        s += d;
        supplyScore[k] = static_cast<int16_t>(std::clamp<i64>(s, INT16_MIN, INT16_MAX));
        const i64 target = 2 * s;
        int32_t sat = satisfaction[k];
        if (target > sat) sat = std::min(sat + level.up, 80);
        else if (target < sat) sat = std::max(sat - level.down, -40);
        satisfaction[k] = static_cast<int16_t>(sat);
    }
}

void CTown::HireBeggars(CWorld& world, const CJobRequestList& jobRequests, uint16_t dayOfYear) {
    const int32_t beggars = citizens[kBeggars];
    if (beggars <= 4) return;
    i64 n = beggars - 1;
    i64 f = i64(housingSpace[kPoor]) - citizens[kPoor];
    if (f <= 3) return;
    n = std::min(n, f);
    if (!(buildingFlags & TownBuildings::kCathedral)) {
        f -= 40;
        if (f < 4) return;
        n = std::min(n, f);
    }
    n /= 4; // families of four
    if (n <= 0) return;
    const i64 vacancies = jobRequests.GetTotal();
    const i64 step = vacancies <= n ? 1 : vacancies / n;
    i64 acc = dayOfYear & step;
    i64 hired = 0;
    for (int i = jobRequests.Count() - 1; i >= 0 && n > 0; --i) {
        const CJobRequestList::Request& r = jobRequests.Get(i);
        acc += r.amount;
        if (acc < step) continue;
        const i64 take = std::min({acc / step, n, i64(r.amount)});
        uint16_t* workers = nullptr;
        if (r.key < kTownUnitCount) {
            workers = &production[r.key].workers;
        } else {
            // Another town's business may have asked before this town's day.
            const uint16_t b = static_cast<uint16_t>(~r.key);
            CBusiness* business = world.GetBusiness(b);
            if (business && business->town == index) workers = &business->workers;
        }
        if (!workers) continue;
        *workers = static_cast<uint16_t>(*workers + take);
        n -= take;
        acc -= take * step;
        hired += take;
    }
    citizens[kBeggars] -= Saturate32(4 * hired);
    citizens[kPoor] += Saturate32(4 * hired);
}


void CTown::MoveClasses(CWorld& world) {
    auto& c = citizens;
    const i64 poor = c[kPoor];
    const i64 richShare = (buildingFlags & TownBuildings::kMint) ? 213 : 320;
    i64 target[2] = {std::max<i64>(poor * (satisfaction[kRich] + 40) / richShare, 1),
                     std::max<i64>(poor * (satisfaction[kMiddle] + 40) / 160, 1)};
    for (int k = kRich; k <= kMiddle; ++k) {
        i64 t = target[k];
        if (housingSpace[k] < t) t = std::max<i64>(housingSpace[k], 10);
        const i64 have = c[k];
        if (t >= have) {
            const i64 m = have == 0 ? 1 : 2 * t / have + 1;
            if (c[kPoor] > m) {
                c[kPoor] -= static_cast<int32_t>(m);
                c[k] += static_cast<int32_t>(m);
            }
        } else {
            const i64 m = std::min(2 * have / t + 1, have - 1);
            if (m > 0) {
                c[k] -= static_cast<int32_t>(m);
                c[kPoor] += static_cast<int32_t>(m);
            }
        }
    }
    // The poor leave when they are unhappy or find no room.
    i64 x = satisfaction[kPoor] < 0 ? c[kPoor] / 100 : 0;
    if (c[kPoor] > housingSpace[kPoor]) x = std::max(x, ((i64(c[kPoor]) - housingSpace[kPoor]) >> 2) + 1);
    x = std::min<i64>(x, c[kPoor] - 1);
    if (x >= 4) c[kPoor] -= 4 * LayOffWorkers(world, static_cast<int32_t>(x / 4));
    population = Saturate32(i64(c[0]) + c[1] + c[2] + c[3]);
}

int32_t CTown::LayOffWorkers(CWorld& world, int32_t a) {
    int32_t total = 0;
    if (a <= 0) return 0;
    for (int u = 1; u < kTownUnitCount; ++u) {
        CTownUnit& unit = production[u];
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
    auto base = [](int u) { return u == 9 ? 60 : 30; };
    i64 surplus = 0;
    for (int u = 1; u < kTownUnitCount; ++u) surplus += std::max(production[u].workers - base(u), 0);
    ForEachKontor(world, *this, [&](uint16_t, CKontor& office) {
        ForEachBusiness(world, office, [&](CBusiness& b) { surplus += b.workers; });
    });
    const i64 q = std::max<i64>(surplus / a, 2);
    i64 sum = 0;
    for (int u = 1; u < kTownUnitCount && a > 0; ++u) {
        CTownUnit& unit = production[u];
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
        ForEachKontor(world, *this, [&](uint16_t, CKontor& office) {
            ForEachBusiness(world, office, [&](CBusiness& b) {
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

void CTown::UpdateHousing(CWorld& world) {
    churches = hospitals = wells = 0;
    ForEachItem(*this, constructionHead, [&](uint16_t, CTownBuilding& b) {
        if (b.kind == kKindChurch) ++churches;
        else if (b.kind == kKindHospital) ++hospitals;
        else if (b.kind == kKindWell) ++wells;
    });
    churchesDone = hospitalsDone = guns = townByte = 0;
    housingSpace[kBeggars] = 0;
    houseRoom.fill(0);
    ForEachItem(*this, publicHead, [&](uint16_t, CTownBuilding& b) {
        if (IsHouse(b.kind)) {
            const int k = HouseClass(b.kind);
            houseRoom[k] = static_cast<uint16_t>(houseRoom[k] + kHouseRoom[k]);
        } else if (b.kind == kKindWell) {
            ++wells;
        } else if (b.kind == kKindHospital) {
            ++hospitalsDone;
            ++hospitals;
        } else if (b.kind == kKindChurch) {
            ++churchesDone;
            ++churches;
        }
    });

    // Room offered per class and rent level; the town's own houses rent at
    // level 0.
    i64 offered[3][kRentLevels] = {};
    i64 occupied[3] = {};
    for (int k = 0; k < 3; ++k) {
        if (houseRoom[k] > 0) {
            if (tenants[k] >= houseRoom[k]) {
                tenants[k] = houseRoom[k];
            } else if (tenants[k] > 4) {
                tenants[k] = static_cast<uint16_t>(tenants[k] - 4);
                offered[k][0] += houseRoom[k] - tenants[k];
            } else {
                tenants[k] = 0;
                offered[k][0] += houseRoom[k];
            }
        }
        housingSpace[k] = houseRoom[k];
        occupied[k] = tenants[k];
    }
    auto rentLevelOf = [](const CKontor& office, int k) { return std::min<int>(office.rentLevel[k], kRentLevels - 1); };
    ForEachKontor(world, *this, [&](uint16_t, CKontor& office) {
        office.houseCapacity.fill(0);
        office.houseCount = 0;
        ForEachItem(*this, office.firstHouse, [&](uint16_t, CTownBuilding& b) {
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
            housingSpace[k] = static_cast<uint16_t>(std::min<i64>(i64(housingSpace[k]) + room, 0xFFFF));
        }
    });

    // How many of each class move in (or out) at each rent level: cheap room
    // fills first.
    i64 move[3][kRentLevels];
    i64 remainder[3];
    for (int k = 0; k < 3; ++k) {
        const i64 diff = citizens[k] - occupied[k];
        remainder[k] = diff;
        if (diff < 0) {
            for (i64& v : move[k]) v = diff;
            continue;
        }
        i64 w = 0;
        for (int l = 0; l < kRentLevels; ++l) w += (5 - l) * offered[k][l];
        for (int l = 0; l < kRentLevels; ++l) move[k][l] = w == 0 ? 1 : (5 - l) * offered[k][l] * diff / w;
    }
    ForEachKontor(world, *this, [&](uint16_t, CKontor& office) {
        for (int k = 0; k < 3; ++k) {
            const int level = rentLevelOf(office, k);
            const i64 v = move[k][level];
            uint16_t& t = office.residents[k];
            if (v < 0 && t > 0) {
                const i64 s = occupied[k];
                const i64 u = (s - 1 - v * t) / s;
                const i64 out = std::clamp<i64>(std::min(u, -remainder[k]), 0, t);
                t = static_cast<uint16_t>(t - out);
                remainder[k] += out;
            } else if (v > 0 && office.houseCapacity[k] > t && offered[k][level] > 0) {
                const i64 f = office.houseCapacity[k] - t;
                const i64 u = std::min(v * f / offered[k][level], f);
                const i64 in = std::max<i64>(std::min(u, remainder[k]), 0);
                t = static_cast<uint16_t>(t + in);
                remainder[k] -= in;
            }
        }
        UpdateHouseStages(office.firstHouse, office.residents);
    });
    for (int k = 0; k < 3; ++k) {
        if (remainder[k] > 0) {
            const i64 room = std::max(houseRoom[k] - tenants[k], 0);
            tenants[k] = static_cast<uint16_t>(tenants[k] + std::min(remainder[k], room));
        } else if (remainder[k] < 0) {
            tenants[k] = static_cast<uint16_t>(std::max<i64>(tenants[k] + remainder[k], 0));
        }
    }
    UpdateHouseStages(publicHead, tenants);
}

// The figures are computed in IEEE single precision, each operation rounded
// in the order written: figure = n * T / S for a thinly let class, else
// Y + n * X with Y = R * (2T - aR) / T and X = (T - a * Y) / S. The integer
// parts (2T - aR, S) are exact; -ffp-contract=off keeps every machine from
// fusing the products, so the stages are the same everywhere.
void CTown::UpdateHouseStages(uint16_t head, std::array<uint16_t, 3>& tenantsOf) {
    int32_t count[3] = {};
    ForEachItem(*this, head, [&](uint16_t, CTownBuilding& b) {
        if (IsHouse(b.kind) && b.workLeft == 0) ++count[HouseClass(b.kind)];
    });
    struct Figures {
        bool full = false;
        bool thin = false;
        float t = 0.0f, s = 1.0f, y = 0.0f, x = 0.0f;
    } fig[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t a = count[k], r = kHouseRoom[k];
        if (a == 0) tenantsOf[k] = 0;
        const int32_t t = tenantsOf[k];
        Figures& f = fig[k];
        if (t >= a * r) {
            f.full = true;
            continue;
        }
        f.t = static_cast<float>(t);
        f.s = static_cast<float>(a * (a + 1) / 2);
        if (a * r / 2 > t) {
            f.thin = true;
            continue;
        }
        f.y = static_cast<float>(r) * static_cast<float>(2 * t - a * r) / f.t;
        f.x = (f.t - static_cast<float>(a) * f.y) / f.s;
        if (f.x < 0.0f) f.x = 0.0f;
    }
    int32_t n[3] = {};
    int stage[3] = {};
    ForEachItem(*this, head, [&](uint16_t item, CTownBuilding& b) {
        if (!IsHouse(b.kind)) return;
        const int k = HouseClass(b.kind);
        uint8_t kind;
        if (b.workLeft != 0) {
            kind = static_cast<uint8_t>(kFirstHouseKind + 3 * k);
        } else {
            const Figures& f = fig[k];
            const float nf = static_cast<float>(++n[k]);
            float figure;
            if (f.full) figure = static_cast<float>(kHouseRoom[k]);
            else if (f.thin) figure = nf * f.t / f.s;
            else figure = f.y + nf * f.x;
            while (stage[k] < 2 && figure > kStageFigure[k][stage[k]]) ++stage[k];
            kind = static_cast<uint8_t>(kFirstHouseKind + 3 * k + stage[k]);
        }
        if (kind != b.kind) {
            b.kind = kind;
            GameView().TownBuildingChanged(index, item);
        }
    });
}

void CTown::UpdateBeggars(const CWorld& world) {
    using namespace TownSituation;
    const i64 start = citizens[kBeggars];
    i64 b = start;
    const i64 p = std::max(population, 0);
    i64 c = 8;
    const i64 s3 = satisfaction[kBeggars];
    if (s3 >= 1) c = IntegerSqrt((p * s3) >> 1) / 3 + 8;
    const i64 r = IntegerSqrt(p);
    i64 f;
    if (c > b) {
        if (situation & kEpidemic) {
            f = r;
        } else {
            f = (r + 4) / 5;
            i64 e = std::min(c - b, f);
            if (buildingFlags & TownBuildings::kUniversity) e = (13 * e + 9) / 10;
            // A town without a watch draws a crowd of beggars.
            if (production[0].workers == 0 && b + e < 24) e = 24 - b;
            b += e;
        }
    } else {
        f = (r + 9) / 10;
        b = std::max(c, b - f);
    }
    if ((situation & kImmigrationWave) && !(situation & kEpidemic)) {
        situation &= ~kImmigrationWave;
        i64 add = f / 6 + (c >> 1);
        if (b > 50 && 4 * (b + add) > p) add = std::max<i64>(p / 4 - b, 0);
        b += add;
    }
    citizens[kBeggars] = Saturate32(b);
    i64 total = i64(citizens[0]) + citizens[1] + citizens[2] + citizens[3];
    i64 cap;
    if (buildingFlags & TownBuildings::kCathedral) {
        cap = 10000000;
    } else if (!(buildingFlags & TownBuildings::kTownHall)) {
        cap = 400;
    } else {
        cap = (buildingFlags & TownBuildings::kTownWall) ? 1000 : 500;
        if (buildingFlags & TownBuildings::kTavern) cap += 250;
        if (buildingFlags & TownBuildings::kShipyardWorking) cap += 250;
    }
    if (total > cap) {
        const i64 leave = std::clamp<i64>(total - cap, 0, std::max<i64>(citizens[kBeggars] - 1, 0));
        citizens[kBeggars] -= static_cast<int32_t>(leave);
        total -= leave;
    }
    population = Saturate32(total);
    growthHistory[(world.tick / kTicksPerDay) & 7] = static_cast<int16_t>(citizens[kBeggars] - start);
}

uint32_t CTown::FindShortage() const {
    int best = -1;
    i64 bestFigure = 400;
    for (int g = 0; g <= 19; ++g) {
        const int32_t unit = TradedInLoads(g) ? 2000 : 200;
        if (stock[g] >= unit) continue;
        i64 figure;
        if (stock[g] > 0) figure = thresholds[g][0] > 0 ? stock[g] / thresholds[g][0] : 0;
        else figure = -1 - kWeight[0][g] - kWeight[1][g] - kWeight[2][g];
        if (figure < bestFigure) {
            bestFigure = figure;
            best = g;
        }
    }
    if (best < 0) return TownSituation::kNoShortage;
    return (uint32_t(best) << TownSituation::kShortageGoodShift) | TownSituation::kShortage;
}

uint16_t CTown::FindScarceLocalGood() const {
    uint16_t best = 31;
    float bestFigure = 400.0f;
    for (int i = 0; i <= 19; ++i) {
        if (i == 6 || production[i].workers == 0 || stock[i] >= thresholds[i][1]) continue;
        if (thresholds[i][0] <= 0) continue; // thresholds not computed yet
        const float figure = static_cast<float>(stock[i]) / static_cast<float>(thresholds[i][0]);
        if (figure < bestFigure) {
            bestFigure = figure;
            best = static_cast<uint16_t>(i);
        }
    }
    return best;
}

void CTown::SpoilSurplus() {
    if (!(situation & 0xE0)) return;
    for (int g = 0; g <= 19; ++g) {
        const i64 t1 = thresholds[g][1], t3 = thresholds[g][3];
        if (producedToday[g] != 0 || stock[g] <= t1 || t3 <= 0) continue;
        const i64 loss = (stock[g] - t1) * 16 * (i64(consumedToday[g]) + demandToday[g]) / 10 / t3;
        stock[g] = Saturate32(std::max<i64>(stock[g] - loss, t1));
    }
}

void CTown::BoundTreasury(uint16_t dayOfYear) {
    const i64 ceiling = 1000000 - 50 * i64(index) - 10 * i64(dayOfYear) - (demandToday[kBeer] & 1023);
    const i64 floor = i64(dayOfYear) + 16 * i64(index) + (population >> 4);
    if (treasury > ceiling) treasury = Saturate32(ceiling);
    else if (treasury < floor) treasury = Saturate32(floor);
}

// ---- Shipyard level and guards ----

int CTown::GetShipyardLevel() const { return static_cast<int>(std::min<uint32_t>(shipyardQuality / 420000 + 2, 5)); }

uint8_t CTown::HireGuard(CWorld& world, uint32_t kind) { return HireGuard(world, kind, GetWallStage()); }

uint8_t CTown::HireGuard(CWorld& world, uint32_t kind, uint8_t wallStage) {
    if (kind >= kGuardKinds) return 0;
    // Each ring of the wall doubles the guards of a kind the town may keep; a
    // town without walls (stage 255, 31 after the modulo) keeps none.
    const uint32_t stage = wallStage % 32u;
    const uint32_t cap = stage >= 28 ? 0 : 10u << stage;
    if (uint32_t(guards[kind]) + guardsOrdered[kind] >= cap) return 0;
    if ((situation & 0xFF) >= 32) {
        uint32_t all = 0;
        for (int k = 0; k < kGuardKinds; ++k) all += uint32_t(guards[k]) + guardsOrdered[k];
        if (all >= guardLimit) return 0;
    }
    if (citizens[kBeggars] < 20) return 0;
    // The weapons come from the town, or from a human mayor's office.
    int32_t* weapons = &stock[kFirstWeaponGood + kind];
    if (mayor < world.GetMerchantCount() && world.GetMerchant(mayor)->IsHuman()) {
        CKontor* office = world.FindKontor(mayor, index, false);
        if (!office) return 0;
        weapons = &office->stock[kFirstWeaponGood + kind];
    }
    if (*weapons < 50) return 0;
    *weapons -= 50;
    production[0].workers = static_cast<uint16_t>(production[0].workers + 5);
    citizens[kBeggars] -= 20;
    citizens[kPoor] += 20;
    ++guardsOrdered[kind];
    return 1;
}

void CTown::DismissGuard(uint32_t kind) {
    if (kind >= kGuardKinds || production[0].workers <= 4) return;
    if (guardsOrdered[kind] > 0) --guardsOrdered[kind];
    else if (guards[kind] > 0) --guards[kind];
    else return;
    citizens[kBeggars] += 20;
    // Twenty people leave the working classes, the poor first; each class
    // keeps one.
    int32_t left = 20;
    for (int k = kPoor; k >= kRich && left > 0; --k) {
        const int32_t give = std::min(left, std::max(citizens[k] - 1, 0));
        citizens[k] -= give;
        left -= give;
    }
    production[0].workers = static_cast<uint16_t>(production[0].workers - 5);
}

} // namespace velmora
