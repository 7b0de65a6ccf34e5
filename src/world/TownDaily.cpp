// The town's day as far as the town's own record goes: its books, the price
// thresholds of its market, the output of its workshops, the population's
// use of the goods, the mines it plans, the stages of its houses, its
// shortage and its purse. Integer arithmetic throughout (divisions truncate
// toward zero) except where a comment says otherwise.
#include "world/Town.h"

#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/World.h"

#include "common/Saturating.h"

#include <algorithm>

namespace velmora {

namespace {

using i64 = int64_t;

constexpr int kGrain = 0, kMeat = 1, kFish = 2, kBeer = 3, kWine = 7, kCloth = 8, kSkins = 9, kTimber = 11,
              kTools = 12, kPitch = 15, kHemp = 17, kBricks = 19;
constexpr int kRich = 0, kPoor = 2;

// Daily use per citizen in hundredths of an internal unit: rich, middle, poor.
// Beggars live on alms and take nothing from the market.
constexpr int32_t kConsumption[kGoodsCount][3] = {
    {90, 120, 150}, {110, 87, 12}, {40, 80, 100}, {65, 130, 65}, {1, 1, 1},   {50, 25, 5},
    {4, 2, 2},      {150, 38, 0},  {50, 35, 15},  {60, 30, 0},   {50, 35, 10}, {80, 80, 40},
    {100, 75, 25},  {44, 35, 5},   {10, 40, 20},  {0, 0, 0},     {0, 0, 0},    {5, 3, 2},
    {30, 18, 12},   {1, 1, 0},     {0, 0, 0},     {0, 0, 0},     {0, 0, 0},    {0, 0, 0}};

// The figures above which a house shows its second and third stage.
constexpr float kStageFigure[3][2] = {{20.0f, 50.0f}, {35.0f, 100.0f}, {70.0f, 200.0f}};

constexpr uint8_t kKindMine = 47;
constexpr uint8_t kMineWork = 50;
constexpr uint8_t kMineObject = 95;
constexpr int kFamineDaysCap = 80;

bool IsHouse(uint8_t kind) { return kind >= kFirstHouseKind && kind <= kLastHouseKind; }
// House kinds run in threes, one run per class with its three stages in order, so the offset from
// the first kind divided by 3 gives the class and the remainder the stage.
int HouseClass(uint8_t kind) { return (kind - kFirstHouseKind) / 3; }
constexpr uint32_t kLevyKind = 2;
// Levies are summed over this window (84 days), read by the council.
constexpr uint32_t kLevyWindowTicks = 84 * kTicksPerDay;

// Goods traded in loads (2000 internal units); the others in barrels of 200.
constexpr bool TradedInLoads(int g) {
    return g == 0 || g == 1 || g == 2 || g == 11 || g == 14 || g == 16 || g == 17 || g == 19;
}

} // namespace

void CTown::ComputeThresholds(bool marketOpen, const CWorld& world) {
    int32_t army = 0;
    if (const CTownGuard* guard = world.GetTownGuard(index)) army = guard->GetArmyStrength();
    ComputeThresholds(marketOpen, world.month, army);
}

// Builds four rising thresholds per good in 64 bits: days of supply first, then those days times
// daily use, then fixed stores, and last the floors and saturation. The order matters, since t2
// and t3 are derived from t1 and the floors must see the finished figures.
void CTown::ComputeThresholds(bool marketOpen, uint8_t month, int32_t siegeArmyStrength) {
    using namespace TownSituation;
    auto& T = thresholds;
    if (!marketOpen) {
        // Only goods 0 to 18 are reset here; bricks and the weapons keep the thresholds they had.
        for (int g = 0; g <= 18; ++g) T[g] = {1, 2, 3, 4};
        return;
    }
    // A town in crisis keeps larger stocks before prices fall.
    uint32_t mask = 0;
    int32_t b = 14, a = 1;
    if (situation & (kSiege | 0x200 | 0x800 | kIce)) {
        mask = 2303;
        b = 28;
        a = 2;
    } else if (situation & kFire) {
        mask = 2303;
    } else if (situation & kFamine) {
        mask = 255;
    } else if (situation & kEpidemic) {
        mask = 127;
    }
    // Up to the multiplication below, t0 and t1 hold days of supply, not amounts. In quiet times
    // that is 7 and 21 days, under siege 14 and 42 for a good in the mask.
    int64_t t0[kGoodsCount], t1[kGoodsCount];
    for (int g = 0; g < kGoodsCount; ++g) {
        if (g <= 18) {
            t0[g] = (mask >> g) & 1 ? 14 : 7;
            t1[g] = t0[g] + b;
        } else {
            t0[g] = t1[g] = 0;
        }
    }
    // Grain gets the extra span twice, so its t1 is 35 days in quiet times and 70 under siege.
    t1[kGrain] += b;
    for (int g = 0; g <= 19; ++g) {
        // The 1 added keeps a good nobody used today from getting a zero threshold out of its
        // days.
        const int64_t f = int64_t(consumedToday[g]) + demandToday[g] + 1;
        t0[g] *= f;
        t1[g] *= f;
    }
    if ((situation & kSiege) && siegeArmyStrength != 0) {
        t0[kPitch] += 7 * int64_t(siegeArmyStrength);
        t1[kPitch] += 14 * int64_t(siegeArmyStrength);
    }
    // Autumn: grain and wine are laid in for the winter.
    if (month >= 8 && month <= 11) {
        constexpr int kNum[] = {3, 3, 1, 1}, kDen[] = {20, 10, 5, 10};
        const int i = month - 8;
        // The share added is 15% in month 8, 30% in 9, 20% in 10 and 10% in 11. t0 is left alone,
        // while t2 and t3 follow because they are built on t1 later.
        t1[kGrain] += t1[kGrain] * kNum[i] / kDen[i];
        t1[kWine] += t1[kWine] * kNum[i] / kDen[i];
    }
    // Building materials are kept in store for the town's own building.
    t0[kPitch] += 1800;
    t1[kPitch] += 3600;
    t0[kBricks] += 80000 * a;
    t1[kBricks] += 160000 * a;
    t0[kTimber] += 42000;
    t1[kTimber] += 84000;
    t0[kHemp] += 5000 * a;
    t1[kHemp] += 10000 * a;
    t0[kTools] += 2000 * a;
    t1[kTools] += 4000 * a;

    int64_t t2[kGoodsCount], t3[kGoodsCount];
    // A twentieth of the population, doubled in the situations tested next: 2000 people give 100,
    // or 200.
    int64_t p = int64_t(population) * 10 / 200;
    if (situation & 0x810) p *= 2;
    for (int g = kFirstWeaponGood; g < kGoodsCount; ++g) {
        const int64_t d = std::max<int64_t>(7 * int64_t(demandToday[g]), 10);
        t0[g] = d + p;
        t1[g] = std::max<int64_t>(3 * d + 2 * p, 50);
        t2[g] = t1[g] + 10 * (int64_t(producedToday[g]) + 1);
        t3[g] = t2[g] + d + p;
    }
    for (int g = 0; g <= 19; ++g) {
        t2[g] = t1[g] + 10 * int64_t(expectedOutput[g]);
        t3[g] = t2[g] + t0[g];
    }
    if (producedToday[kPitch] > 0) t3[kPitch] += 3600;
    if (producedToday[kBricks] > 0) t3[kBricks] += 160000;
    t0[kCloth] += 400;
    t1[kCloth] += 800;
    t2[kCloth] += 800;
    t3[kCloth] += 1600;
    // A large expected brick output would push t2 far above the store. The cap holds it to twice
    // t1, and t3 is reset with it to stay one t1 higher.
    if (t2[kBricks] > 2 * t1[kBricks]) {
        t2[kBricks] = 2 * t1[kBricks];
        t3[kBricks] = 3 * t1[kBricks];
    }
    for (int g = 0; g < kGoodsCount; ++g) {
        int64_t t[4] = {t0[g], t1[g], t2[g], t3[g]};
        // Floors, so that no threshold is empty and each lies above the
        // last; the weapons are floored like every barrel good.
        const int64_t u = TradedInLoads(g) ? 10000 : 1000;
        // The floors are 1, 2, 3 and 4 times u, so at least 10000 to 40000 for load goods and 1000
        // to 4000 for barrel goods. A threshold that still doesn't exceed the one before is set u
        // above it.
        t[0] = std::max(t[0], u);
        for (int k = 1; k < 4; ++k) {
            t[k] = std::max(t[k], (k + 1) * u);
            if (t[k] <= t[k - 1]) t[k] = t[k - 1] + u;
        }
        for (int k = 0; k < 4; ++k) T[g][k] = Saturate32(t[k]);
    }
}

void CTown::AddIncome(int32_t amount, uint32_t kind, uint32_t tick) {
    if (kind >= kLedgerKinds) return;
    AddSaturated(ledger[kind], amount);
    // Kinds 0 to 4 are income and the later ones spending, yet the ledger books both with the sign
    // they came with; only the treasury turns the sign.
    AddSaturated(treasury, kind <= 4 ? int64_t{amount} : -int64_t{amount});
    if (kind == kLevyKind) {
        // taxRate packs two values: the upper 24 bits hold the tick of the latest levy, rounded
        // down to a multiple of 256, and the low byte is carried over unchanged. The gap is
        // measured from the latest levy, so each new one moves the window on.
        const uint32_t last = taxRate & 0xFFFFFF00u;
        if (last + kLevyWindowTicks < tick) levyWindow = amount;
        else levyWindow += amount;
        taxRate = (tick & 0xFFFFFF00u) | (taxRate & 0xFFu);
    }
}

void CTown::CloseAccounts(CWorld& world) {
    if (mayor < world.GetMerchantCount()) {
        // Nets kind 9 against kind 3 over the closing period and the one before, so it must run
        // before the ledgers are shifted below. With 4000 against 1000, v is 3000 and the mayor is
        // charged with 1500.
        const int64_t v = int64_t(ledgerLast[9]) + ledger[9] - ledgerLast[3] - ledger[3];
        if (v > 0) world.GetMerchant(mayor)->PenaliseFine(index, Saturate32(v / 2));
    }
    ledgerLast = ledger;
    ledger.fill(0);
}

// Adds to the caller's arrays without clearing them, so they must hold valid figures on entry.
// Workshops of an unknown type or one that makes no good are passed over.
void CTown::AddWorkshopFlows(int32_t produced[kGoodsCount], int32_t expected[kGoodsCount]) const {
    for (const CTownWorkshop& w : workshops) {
        if (w.type >= kTownUnitCount || kTypeGood[w.type] < 0) continue;
        const int g = kTypeGood[w.type];
        AddSaturated(produced[g], w.lastOutput);
        AddSaturated(expected[g], w.GetExpectedOutput());
    }
}


void CTown::SmoothOutflow() {
    // A running mean giving today's outflow a weight of 1/14. With a mean of 140 and stock down
    // from a mark of 1000 to 720, the result is (1820 + 280) / 14 = 150. A rise in stock counts as
    // negative outflow.
    for (int g = 0; g < kGoodsCount; ++g)
        netOutflow[g] = Saturate32((13 * i64(netOutflow[g]) + stockMark[g] - stock[g]) / 14);
}

// Starts the next measuring span. Called before SmoothOutflow, it would make the difference there
// zero and lose the day's outflow.
void CTown::MarkStock() { stockMark = stock; }

bool CTown::ConsumeGoods() {
    using namespace TownSituation;
    // The poor are served first and the rich last, so when a good runs out it is the later classes
    // that go short. Returns true only on the day a famine begins.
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
            // Demand records the full wish even when the stock can't meet it; only what is there
            // is taken.
            demandToday[g] = Saturate32(demandToday[g] + amount);
            const int32_t taken = Saturate32(std::min<i64>(amount, std::max(stock[g], 0)));
            stock[g] -= taken;
            // The mark falls with the stock, so the citizens' own use doesn't show up as outflow
            // in SmoothOutflow.
            stockMark[g] -= taken;
        }
    }

    if (stock[kGrain] > 0) {
        // With grain in stock the count falls by 8 a day. From the cap of 80 it reaches 8 on the
        // ninth such day, which is below 10 and ends the famine.
        famineDays = famineDays <= 7 ? 0 : static_cast<uint8_t>(famineDays - 8);
        if ((situation & kFamine) && famineDays < 10) situation &= ~kFamine;
        return false;
    }
    // Without grain the count rises by 1 to 3 a day, faster when meat or fish is scarce too. From
    // zero a famine thus breaks out after 27 days at the earliest and 81 at the latest.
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
    ForEachInList(publicHead, [&](uint16_t, CTownBuilding& b) {
        if (b.kind == kKindMine && b.workLeft == 0) ++m;
    });
    // Integer division makes capacity grow in jumps: 1 to 4 finished mines give room for 30, 60,
    // 180 and 240 workers. Mines still being built don't count.
    const i64 capacity = m > 0 ? m * ((m + 1) / 2) * 30 : 0;
    if (capacity >= ironWorkers) return;
    // The materials are only checked here, not taken from the stock.
    if (stock[kTimber] < 20000 || stock[12] < 2000) return;
    const uint8_t facing = facingBalance > 0 ? 224 : 32;
    uint8_t row = grid.centre.row, col = grid.centre.col;
    if (!grid.FindNearestSite(row, col, kKindMine, facing, (situation & kSiege) != 0) || !grid.InGrid(row, col)) {
        // Remembers the failed search, so later calls return at once while the flag stands.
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
    // The fourth cell's row depends on the column's parity. A mine at row 10, column 7 covers
    // columns 7, 6 and 5 of row 10 and cell (11, 6); at column 8 the fourth cell is (9, 7).
    grid.SetCell((col & 1) ? row + 1 : row - 1, col - 1, grid::kCovered);
    GameView().TownSitePlaced(index, row, col, kMineObject);
}

// The figures are computed in IEEE single precision, each operation rounded
// in the order written: figure = n * T / S for a thinly let class, else
// Y + n * X with Y = R * (2T - aR) / T and X = (T - a * Y) / S. The integer
// parts (2T - aR, S) are exact; -ffp-contract=off keeps every machine from
// fusing the products, so the stages are the same everywhere.
void CTown::UpdateHouseStages(uint16_t head, std::array<uint16_t, 3>& tenantsOf) {
    int32_t count[3] = {};
    ForEachInList(head, [&](uint16_t, CTownBuilding& b) {
        if (IsHouse(b.kind) && b.workLeft == 0) ++count[HouseClass(b.kind)];
    });
    struct Figures {
        bool full = false;
        bool thin = false;
        float t = 0.0f, s = 1.0f, y = 0.0f, x = 0.0f;
    } fig[3];
    for (int k = 0; k < 3; ++k) {
        const int32_t a = count[k], r = kHouseRoom[k];
        // A class without finished houses loses its tenants, in the caller's array too. It then
        // counts as full, as 0 >= 0, and so never reaches the divisions below.
        if (a == 0) tenantsOf[k] = 0;
        const int32_t t = tenantsOf[k];
        Figures& f = fig[k];
        if (t >= a * r) {
            f.full = true;
            continue;
        }
        f.t = static_cast<float>(t);
        f.s = static_cast<float>(a * (a + 1) / 2);
        // Below half occupancy the figures rise evenly from zero and add up to the tenants: 30
        // tenants in 4 houses with room for 20 give 3, 6, 9 and 12.
        if (a * r / 2 > t) {
            f.thin = true;
            continue;
        }
        f.y = static_cast<float>(r) * static_cast<float>(2 * t - a * r) / f.t;
        f.x = (f.t - static_cast<float>(a) * f.y) / f.s;
        // Exactly computed, x is (T - aR)² / (T * S) and can't be negative; only rounding could
        // take it below zero, which would make the figures fall along the list.
        if (f.x < 0.0f) f.x = 0.0f;
    }
    // Both run on through the list, per class. Figures never fall from one finished house to the
    // next, so the stage need only move up and is not searched anew.
    int32_t n[3] = {};
    int stage[3] = {};
    ForEachInList(head, [&](uint16_t item, CTownBuilding& b) {
        if (!IsHouse(b.kind)) return;
        const int k = HouseClass(b.kind);
        uint8_t kind;
        if (b.workLeft != 0) {
            // A house under construction shows its class's first stage and takes no number n, as
            // the first pass didn't count it either.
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

uint32_t CTown::FindShortage() const {
    int best = -1;
    i64 bestFigure = 400;
    for (int g = 0; g <= 19; ++g) {
        const int32_t unit = TradedInLoads(g) ? 2000 : 200;
        if (stock[g] >= unit) continue;
        i64 figure;
        // Lower means scarcer. This is a whole-number division, so a remnant smaller than the
        // threshold gives 0, while an empty stock is ranked by the classes' need weights. On a tie
        // the lower good number wins.
        if (stock[g] > 0) figure = thresholds[g][0] > 0 ? stock[g] / thresholds[g][0] : 0;
        else figure = -1 - kGoodNeedWeight[0][g] - kGoodNeedWeight[1][g] - kGoodNeedWeight[2][g];
        if (figure < bestFigure) {
            bestFigure = figure;
            best = g;
        }
    }
    if (best < 0) return TownSituation::kNoShortage;
    return (uint32_t(best) << TownSituation::kShortageGoodShift) | TownSituation::kShortage;
}

// Looks only at goods with workers in the town whose stock is under the second threshold, and
// picks the lowest ratio of stock to first threshold. Returns 31 if there is none.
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
        // The loss grows with the surplus and the day's use. With stock 3000, t1 1000, t3 4000 and
        // a use of 100 it is 2000 * 16 * 100 / 10 / 4000 = 80. The stock never drops below t1 this
        // way.
        const i64 loss = (stock[g] - t1) * 16 * (i64(consumedToday[g]) + demandToday[g]) / 10 / t3;
        stock[g] = Saturate32(std::max<i64>(stock[g] - loss, t1));
    }
}

void CTown::BoundTreasury(uint16_t dayOfYear) {
    // Both bounds vary with town and day. For index 2, day 100, beer demand 1500 and 3200 people
    // the ceiling is 1000000 - 100 - 1000 - 476 = 998424 and the floor 100 + 32 + 200 = 332, so a
    // treasury in debt is lifted to 332.
    const i64 ceiling = 1000000 - 50 * i64(index) - 10 * i64(dayOfYear) - (demandToday[kBeer] & 1023);
    const i64 floor = i64(dayOfYear) + 16 * i64(index) + (population >> 4);
    if (treasury > ceiling) treasury = Saturate32(ceiling);
    else if (treasury < floor) treasury = Saturate32(floor);
}

} // namespace velmora
