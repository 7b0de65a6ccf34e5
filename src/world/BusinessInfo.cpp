// The figures the building windows show of a business: its workforce, what a
// week of its work makes and uses, whether its inputs run short, what it costs
// and how near it works to what it could.
#include <algorithm>

#include "common/Goods.h"
#include "world/Business.h"
#include "world/BuildingInfo.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

constexpr int kNone = -1;
struct TypeGoods {
    std::array<int8_t, 2> products;
    std::array<int8_t, 2> inputs; // the first two the rule takes
};
// By business type: what it makes and what it uses.
constexpr std::array<TypeGoods, kBusinessTypes> kTypeGoods = {{
    {{kNone, kNone}, {3, kNone}},   // 0 arsenal: beer
    {{kNone, kNone}, {15, kNone}},  // 1 quay: pitch
    {{kNone, kNone}, {kNone, kNone}}, // 2 streets
    {{20, kNone}, {11, 13}},        // 3 weapon smith: timber, leather (and hemp, tools)
    {{9, kNone}, {12, 17}},         // 4 hunting lodge: tools, hemp
    {{2, 10}, {4, 17}},             // 5 fishermen: salt, hemp; oil with fishing grounds
    {{3, kNone}, {0, 11}},          // 6 brewery: grain, timber
    {{12, kNone}, {11, 16}},        // 7 workshop: timber, iron
    {{5, kNone}, {kNone, kNone}},   // 8 apiary
    {{0, kNone}, {kNone, kNone}},   // 9 grain farm
    {{1, 13}, {4, 11}},             // 10 cattle farm: salt, timber
    {{11, kNone}, {kNone, kNone}},  // 11 sawmill
    {{8, kNone}, {14, kNone}},      // 12 weaving mill: wool
    {{4, kNone}, {11, kNone}},      // 13 saltworks: timber
    {{16, kNone}, {kNone, kNone}},  // 14 iron works
    {{14, kNone}, {kNone, kNone}},  // 15 sheep farm
    {{7, kNone}, {kNone, kNone}},   // 16 vineyard
    {{18, kNone}, {11, kNone}},     // 17 pottery: timber
    {{19, kNone}, {11, kNone}},     // 18 brickworks: timber
    {{15, kNone}, {11, kNone}},     // 19 pitch works: timber
    {{17, kNone}, {kNone, kNone}},  // 20 hemp farm
}};

// Stock enough that no input runs short.
constexpr int32_t kPlenty = 1 << 28;

struct DayPlan {
    std::array<int32_t, kGoodsCount> planned{};
    std::array<int32_t, kGoodsCount> needed{};
    int64_t made = 0;
};

// Runs the business's rule on copies of the store and the town, so that
// asking changes nothing.
DayPlan PlanDay(const CBusiness& b, int32_t workers, const CMarketGroup& store, const CTown& town, bool plenty) {
    CMarketGroup s = store;
    s.consumedToday.fill(0);
    s.producedToday.fill(0);
    if (plenty) s.stock.fill(kPlenty);
    CTown t = town;
    ProductionInput in;
    in.type = b.type;
    in.workers = workers;
    in.efficiency = b.type == 3 && b.efficiency == 0 ? 1024 : b.efficiency;
    const ProductionResult r = RunProductionRule(in, s, t);
    DayPlan plan;
    plan.planned = s.producedToday;
    plan.needed = s.consumedToday;
    plan.made = r.made[0];
    return plan;
}

int32_t WeeklyTenths(int32_t perDay, int good) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t(perDay) * 70 / GoodDisplayUnit(good), INT32_MIN, INT32_MAX));
}

} // namespace

void CBusiness::GetInfo(BuildingInfo& out, const CKontor& office, const CWorld& world) const {
    const BusinessTypeInfo& info = BusinessType(type);
    out.workers = workers;
    out.maxWorkers = workplaces;
    out.staffing = staffingRatio >= 0.0f ? static_cast<uint8_t>(std::min(staffingRatio * 100.0f + 0.5f, 100.0f)) : 0;
    const CTown* t = world.GetTown(town);
    const int64_t tax = t ? t->localTax : 0;
    out.weeklyCost = static_cast<int32_t>(
        std::min<int64_t>(GetSize() * tax * 7 + int64_t(workers) * info.wageHuman * 7 / 3, INT32_MAX));
    out.products.fill(BuildingInfo::kNoGood);
    out.inputs.fill(BuildingInfo::kNoGood);
    out.productWeekly.fill(0);
    out.inputWeekly.fill(0);
    out.inputShort.fill(0);
    out.production = 0;
    if (!t || type >= kBusinessTypes) return;

    const TypeGoods& goods = kTypeGoods[type];
    const DayPlan today = PlanDay(*this, workers, office, *t, false);
    bool inputMissing = false;
    for (size_t i = 0; i < 2; ++i) {
        const int product = goods.products[i];
        // Fish oil comes only from fishing grounds.
        if (product >= 0 && !(type == 5 && product == 10 && t->fishingYield <= 0)) {
            out.products[i] = static_cast<uint8_t>(product);
            out.productWeekly[i] = WeeklyTenths(today.planned[product], product);
        }
        const int input = goods.inputs[i];
        if (input >= 0) {
            const int32_t need = today.needed[input];
            out.inputs[i] = static_cast<uint8_t>(input);
            out.inputWeekly[i] = WeeklyTenths(need, input);
            out.inputShort[i] = office.stock[input] < need ? 1 : 0;
            if (need > 0 && office.stock[input] <= 0) inputMissing = true;
        }
    }
    if (inputMissing || goods.products[0] < 0) return;
    const DayPlan full = PlanDay(*this, workplaces, office, *t, true);
    if (full.made <= 0) return;
    out.production = static_cast<uint8_t>(std::clamp<int64_t>(today.made * 100 / full.made, 0, 100));
}

} // namespace velmora
