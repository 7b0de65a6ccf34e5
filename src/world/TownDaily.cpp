// The town's day: its books, the price thresholds of its market and the
// output of its workshops. Integer arithmetic throughout; divisions truncate
// toward zero.
#include "world/Town.h"

#include "world/World.h"

#include "common/Saturating.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kGrain = 0, kWine = 7, kCloth = 8, kTimber = 11, kTools = 12, kPitch = 15, kHemp = 17, kBricks = 19;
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

void CTown::ComputeThresholds(bool marketOpen, uint8_t month, int32_t siegeArmyStrength) {
    using namespace TownSituation;
    auto& T = thresholds;
    if (!marketOpen) {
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
    int64_t t0[kGoodsCount], t1[kGoodsCount];
    for (int g = 0; g < kGoodsCount; ++g) {
        if (g <= 18) {
            t0[g] = (mask >> g) & 1 ? 14 : 7;
            t1[g] = t0[g] + b;
        } else {
            t0[g] = t1[g] = 0;
        }
    }
    t1[kGrain] += b;
    for (int g = 0; g <= 19; ++g) {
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
    if (t2[kBricks] > 2 * t1[kBricks]) {
        t2[kBricks] = 2 * t1[kBricks];
        t3[kBricks] = 3 * t1[kBricks];
    }
    for (int g = 0; g < kGoodsCount; ++g) {
        int64_t t[4] = {t0[g], t1[g], t2[g], t3[g]};
        // Floors, so that no threshold is empty and each lies above the
        // last; the weapons are floored like every barrel good.
        const int64_t u = TradedInLoads(g) ? 10000 : 1000;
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
    AddSaturated(treasury, kind <= 4 ? int64_t{amount} : -int64_t{amount});
    if (kind == kLevyKind) {
        const uint32_t last = taxRate & 0xFFFFFF00u;
        if (last + kLevyWindowTicks < tick) levyWindow = amount;
        else levyWindow += amount;
        taxRate = (tick & 0xFFFFFF00u) | (taxRate & 0xFFu);
    }
}

void CTown::CloseAccounts(CWorld& world) {
    if (mayor < world.GetMerchantCount()) {
        const int64_t v = int64_t(ledgerLast[9]) + ledger[9] - ledgerLast[3] - ledger[3];
        if (v > 0) world.GetMerchant(mayor)->PenaliseFine(index, Saturate32(v / 2));
    }
    ledgerLast = ledger;
    ledger.fill(0);
}

void CTown::AddWorkshopFlows(int32_t produced[kGoodsCount], int32_t expected[kGoodsCount]) const {
    for (const CTownWorkshop& w : workshops) {
        if (w.type >= kTownUnitCount || kTypeGood[w.type] < 0) continue;
        const int g = kTypeGood[w.type];
        AddSaturated(produced[g], w.lastOutput);
        AddSaturated(expected[g], w.GetExpectedOutput());
    }
}

} // namespace velmora
