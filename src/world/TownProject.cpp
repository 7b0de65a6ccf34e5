/*
 * Takes merchants' money into a town's fund and its current church stage, and turns a paid stage
 * into a finished one. Donate and PayStage charge the giver through the purse's references and
 * return only the part that counts. Once `stageMoney` reaches the stage's price, DailyUpdate
 * gathers materials from the town's stock, over several days if need be, then moves to the next
 * stage.
 */
#include "world/TownProject.h"

#include <algorithm>

namespace velmora {

namespace {
struct StageCost {
    int32_t base;
    int32_t perLevel;
    std::array<uint8_t, CTownProject::kMaterials> materials;
};
constexpr std::array<StageCost, 3> kStages = {{
    {20000, 10000, {20, 20, 50}},
    {40000, 15000, {20, 20, 50}},
    {60000, 20000, {30, 30, 60}},
}};
// Timber and bricks come in loads, tools in barrels.
constexpr std::array<int32_t, CTownProject::kMaterials> kMaterialUnits = {2000, 200, 2000};
} // namespace

int32_t TakeWholeUnits(int32_t& store, int32_t wanted, int32_t unit) {
    if (wanted <= 0 || unit <= 0 || store <= 0) return 0;
    const int64_t asked = static_cast<int64_t>(wanted) * unit;
    // With 4500 in store and units of 2000, asking for 2 takes 4000; asking for 3 also takes 4000
    // and leaves 500.
    const int32_t taken = store > asked ? static_cast<int32_t>(asked) : store / unit * unit;
    store -= taken;
    return taken;
}

int32_t CTownProject::StageMoney(uint8_t s, int difficulty) {
    // A finished project (stage 3) reads the last row instead of running past the table.
    const StageCost& c = kStages[std::min<uint8_t>(s, 2)];
    return c.base + c.perLevel * difficulty;
}

uint8_t CTownProject::StageMaterial(uint8_t s, int material) {
    return kStages[std::min<uint8_t>(s, 2)].materials[static_cast<size_t>(material)];
}

int32_t CTownProject::Donate(ProjectPurse purse, int32_t money, int difficulty) {
    // A gift is never negative, whatever a command carries.
    money = std::clamp(money, 0, std::max(purse.cash, 0));
    purse.cash -= money;
    purse.donations += money;
    const int32_t limit = FundLimit(difficulty);
    if (static_cast<int64_t>(fund) + money >= limit) {
        // With a limit of 12000 and 11000 in the fund, a gift of 3000 counts 1000 and leaves the
        // fund at 11999; the purse has paid all 3000.
        const int32_t counted = std::max(limit - fund, 0);
        fund = limit - 1;
        return std::min(counted, money);
    }
    fund += money;
    return money;
}

int32_t CTownProject::PayStage(ProjectPurse purse, int32_t money, int difficulty) {
    if (IsFinished() || StagePaid(difficulty) || daysSinceStage <= kRestDays) return 0;
    money = std::clamp(money, 0, std::max(purse.cash, 0));
    purse.cash -= money;
    purse.donations += money;
    // Money beyond the stage's price has left the purse but neither counts nor carries over to the
    // next stage.
    const int32_t counted = std::min(money, StageMoney(stage, difficulty) - stageMoney);
    stageMoney += counted;
    return counted;
}

int CTownProject::GetDonationLevel(int difficulty) const {
    const int32_t a = 2000 * (difficulty + 1);
    // Rounds to the nearest step: at difficulty 0 a fund of 999 gives 0 and 1000 gives 1. A nearly
    // full fund would round to 6, hence the cap.
    return std::min((fund + a / 2) / a, 5);
}

int CTownProject::GetStatus(int difficulty, bool cathedralUnderConstruction) const {
    if (IsFinished()) return 5;
    if (daysSinceStage <= kRestDays) return 4;
    if (StagePaid(difficulty)) return 3;
    if (cathedralUnderConstruction) return 4;
    return static_cast<int>(static_cast<int64_t>(stageMoney) * 3 / StageMoney(stage, difficulty));
}

int CTownProject::GetMoneyState(int difficulty) const {
    if (IsFinished()) return 2;
    if (StagePaid(difficulty)) return 0;
    if (daysSinceStage <= kRestDays) return 1;
    return -1;
}

bool CTownProject::DailyUpdate(std::array<int32_t, kGoodsCount>& townStock,
                               const std::array<int32_t, kGoodsCount>& firstThreshold, int difficulty) {
    ++daysSinceStage;
    fund = std::max(fund - kDailyFundLoss, 0);
    if (!StagePaid(difficulty)) return false;

    bool complete = true;
    for (int m = 0; m < kMaterials; ++m) {
        const uint8_t need = StageMaterial(stage, m);
        if (delivered[m] >= need) continue;
        const int good = kMaterialGoods[m];
        const int32_t unit = kMaterialUnits[m];
        // With 9000 in stock, a threshold of 6000 and units of 2000, 6000 is spare, so at most 3
        // units go today. Deliveries are kept until the stage is complete.
        const int32_t spare = townStock[good] - firstThreshold[good] / 2;
        if (spare >= 1) {
            const int32_t units = std::min<int32_t>(spare / unit, need - delivered[m]);
            townStock[good] -= units * unit;
            delivered[m] = static_cast<uint8_t>(delivered[m] + units);
        }
        if (delivered[m] < need) complete = false;
    }
    if (!complete) return false;
    // Clearing the money makes the next stage unpaid, and the zeroed day count starts its rest.
    stageMoney = 0;
    daysSinceStage = 0;
    delivered.fill(0);
    ++stage;
    return true;
}

} // namespace velmora
