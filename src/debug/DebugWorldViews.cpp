// The debug window's views over all towns: population and the world's
// goods totals (view 4), every town's surplus over its second price
// threshold (5), the trade gains from the current town (6), the trade
// opportunities from it to every town (9), an empty grid
// of goods and towns (17) and the distances between towns (25).
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "debug/DebugWnd.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>

namespace velmora {

namespace {

// The amount is divided by the good's unit as whole numbers, so a rest smaller than one unit is
// dropped toward zero, and the unit's letter follows. A negative amount keeps its sign, which the
// trade table relies on to show incoming cargo.
std::string UnitsText(int good, int64_t amount) {
    return DebugFormat("%i %c", int(amount / DebugUnit(good)), DebugUnitLetter(good));
}
std::string FirstOf(std::string_view text, size_t n) { return std::string(text.substr(0, n)); }

} // namespace

// Picks the painter by the view's number; a number without a case paints nothing. It can't be
// const, because PaintWorldGains may put currentTown back to 0, while the other painters only
// read.
void CDebugWnd::PaintWorldViews(DebugPaint& p, const CGameState& state) {
    switch (view) {
    case 4: PaintWorldPopulation(p, state); break;
    case 5: PaintWorldSurplus(p, state); break;
    case 6: PaintWorldGains(p, state); break;
    case 17: {
        p.Text(3, 45, DebugFormat("%i", int(state.world.tick)));
        for (int g = 0; g < kGoodsCount; ++g) p.Text(100 + 30 * g, 50, DebugStr(GoodName(g)));
        for (uint32_t i = 0; i < state.world.GetTownCount(); ++i)
            p.Text(3, 70 + 18 * int(i), DebugStr(state.names.GetTownName(i)));
        break;
    }
    // The full matrix is drawn, both directions and the diagonal, so the distance from i to j can
    // be compared with that from j to i. Column and heading share x = 100 + 50 * j, so town 2
    // stands at 200 in both.
    case 25: {
        const uint32_t towns = state.world.GetTownCount();
        p.Text(3, 3, LongDateLine(state));
        for (uint32_t j = 0; j < towns; ++j) p.Text(100 + 50 * int(j), 30, FirstOf(state.names.GetTownName(j), 3));
        for (uint32_t i = 0; i < towns; ++i) {
            const int y = 48 + 18 * int(i);
            p.Text(10, y, DebugStr(state.names.GetTownName(i)));
            for (uint32_t j = 0; j < towns; ++j)
                p.Text(100 + 50 * int(j), y, DebugFormat("%u", unsigned(state.world.GetTownDistance(i, j))));
        }
        break;
    }
    case 9: PaintTradeTable(p, state); break;
    default: break;
    }
}

// The sign of the amount only gives the direction, so its size alone is tested. For a load good
// 5999 or -5999 yields 0 and 6000 keeps its margin; for the other goods the limit is 1000.
float CountedTradeMargin(int good, int32_t amount, float margin) {
    // A cargo too small for a ship's trip is shown but never chosen.
    return std::abs(amount) < (IsLoadGood(good) ? 6000 : 1000) ? 0.0f : margin;
}

// Compares the current town with every other one, good by good, and notes two winners along the
// way: the best single cargo and the town with the best sum over all goods. If currentTown names
// no town, nothing is painted and currentTown stays as it is.
void CDebugWnd::PaintTradeTable(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    const CTown* from = world.GetTown(currentTown);
    if (!from) return;
    // How much each good weighs in a captain's choice of cargo.
    static constexpr std::array<int, kGoodsCount> kWeights = {16, 9, 9, 9, 16, 9, 9, 9, 9, 9, 9, 11,
                                                             11, 9, 11, 8, 8, 9, 9, 8, 0, 0, 0, 0};
    // These mark "none found yet" and are tested after the loops. They work only while no real
    // town has index 40 and no good has index 200.
    constexpr uint32_t kNoTown = 40;
    constexpr int kNoGood = 200;
    const uint32_t towns = world.GetTownCount();
    // Names may be wider than the 50 pixels of a column, so odd towns are written at 16 and even
    // ones at 32.
    for (uint32_t u = 0; u < towns; ++u)
        p.Text(100 + 50 * int(u), (u & 1) ? 16 : 32, DebugStr(state.names.GetTownName(u)));
    for (int g = 0; g < kGoodsCount; ++g) {
        p.Line(0, 47 + 34 * g, 1500, 47 + 34 * g);
        p.Text(5, 48 + 34 * g, DebugStr(GoodName(g)));
    }
    float bestMargin = 0.0f, bestSum = 0.0f;
    uint32_t bestTown = kNoTown, bestSumTown = kNoTown;
    int bestGood = kNoGood;
    bool bestOutward = true;
    for (uint32_t u = 0; u < towns; ++u) {
        const int x = 100 + 50 * int(u);
        // The town's own column has no trade to show, so it gives the supply level of each good
        // instead. The continue also keeps it out of both searches for a winner.
        if (u == currentTown) {
            for (int g = 0; g < kGoodsCount; ++g)
                p.Text(x, 48 + 34 * g,
                       DebugFormat("%.4f", double(state.prices.GetSupplyLevel(CPriceModel::MarketOf(*from, g)))));
            continue;
        }
        const CTown& to = *world.GetTown(u);
        // Sixteenths of the distance, rounded up: 32 gives 47 >> 4 = 2, and 33 gives 48 >> 4 = 3.
        const int32_t weeks = (world.GetTownDistance(currentTown, u) + 15) >> 4;
        float sum = 0.0f;
        for (int g = 0; g < kGoodsCount; ++g) {
            const int rowY = 48 + 34 * g;
            float margin = 0.0f;
            const MarketGood here = CPriceModel::MarketOf(*from, g), there = CPriceModel::MarketOf(to, g);
            const int32_t out = state.prices.GetCarryAmount(here, there, weeks, &margin);
            // The way out is tried first, and only if it yields nothing are the two markets
            // swapped. The sign then tells the direction: 45000 outward becomes 30000 by the cap,
            // while nothing outward and 8000 inward becomes -8000. Both calls are handed the same
            // margin variable.
            const int32_t amount = out > 0 ? std::min(out, 30000)
                                           : -std::min(state.prices.GetCarryAmount(there, here, 0, &margin), 30000);
            // Weighted before it is printed, so the table shows the figure that is really
            // compared: a margin of 0.05 with weight 16 appears as 800. The last four goods weigh
            // 0, so their amounts are shown but they can't win or add to the sum.
            margin *= float(kWeights[size_t(g)]);
            p.Text(x, rowY, UnitsText(g, amount));
            p.Text(x, rowY + 14, DebugFormat("%.0f", double(margin) * 1000.0));
            // This must stay below the two outputs: a small cargo still shows its margin, but
            // counts as 0 in the choice and in the sum.
            margin = CountedTradeMargin(g, amount, margin);
            // As bestMargin starts at 0 and the test is strict, only a positive margin can win,
            // and of equal ones the first found stays. An amount of 0 never gets here, since its
            // margin has just been set to 0.
            if (margin > bestMargin) {
                bestMargin = margin;
                bestTown = u;
                bestGood = g;
                bestOutward = amount >= 0;
            }
            sum += margin;
        }
        // With 24 goods this is the line right below the last row: 48 + 34 * 24 = 864.
        p.Text(x, 864, DebugFormat("%.0f", double(sum) * 1000.0));
        if (sum > bestSum) {
            bestSum = sum;
            bestSumTown = u;
        }
    }
    // Without a positive margin anywhere the headline is left out. Both patterns take the good
    // first and then the town, so the arguments fit either direction.
    if (bestTown != kNoTown && bestGood != kNoGood) {
        const std::string good = DebugStr(GoodName(bestGood)), town = DebugStr(state.names.GetTownName(bestTown));
        p.Text(0, 0, DebugFormat(bestOutward ? "%s  nach %s" : "%s  aus  %s", good.c_str(), town.c_str()));
    }
    if (bestSumTown != kNoTown)
        p.Text(600, 0, DebugFormat("beste Summe bei: %s", DebugStr(state.names.GetTownName(bestSumTown)).c_str()));
}

void CDebugWnd::PaintWorldPopulation(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    p.Text(3, 3, ClockDateLine(state));
    const char* headers[] = {"Stadt", "Einwohner", "Reiche", "Mittel", "Arme", "Bettler", "Schiffe"};
    const int headerX[] = {10, 100, 200, 300, 400, 500, 580};
    for (int i = 0; i < 7; ++i) p.Text(headerX[i], 23, headers[i]);
    int64_t population = 0;
    std::array<int64_t, kPopulationClasses> classes{};
    std::array<int64_t, kGoodsCount> stock{};
    int y = 53;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t, y += 20) {
        const CTown& town = *world.GetTown(t);
        p.Text(10, y, DebugStr(state.names.GetTownName(t)));
        p.Text(100, y, DebugFormat("%i", town.population));
        population += town.population;
        for (int k = 0; k < kPopulationClasses; ++k) {
            p.Text(200 + 100 * k, y, DebugFormat("%i", town.citizens[k]));
            // The stored satisfaction is shown halved, so 7 appears as 3.5.
            p.Text(245 + 100 * k, y, DebugFormat("%.1f", double(float(town.satisfaction[k]) * 0.5f)));
            classes[k] += town.citizens[k];
        }
        // The goods table's amounts come from here: only what lies in the towns' own stock is
        // counted.
        for (int g = 0; g < kGoodsCount; ++g) stock[g] += town.stock[g];
    }
    // After the loop y stands one row below the last town, so the totals move down with the number
    // of towns.
    p.Text(100, y + 10, DebugFormat("%i", int(population)));
    p.Text(100, y + 30, "100");
    for (int k = 0; k < kPopulationClasses; ++k) {
        p.Text(200 + 100 * k, y + 10, DebugFormat("%i", int(classes[k])));
        // Whole percentages, cut off: 2 of 3 people give 66, so the shares may add up to less than
        // the 100 printed beside them. The test avoids a division by zero in a world without
        // people.
        if (population != 0) p.Text(200 + 100 * k, y + 30, DebugFormat("%i", int(classes[k] * 100 / population)));
    }

    int32_t produced[kGoodsCount], consumed[kGoodsCount], capacity[kGoodsCount];
    world.SumDailyFlows(produced, consumed, capacity);
    const char* goodsHeaders[] = {"Ware", "Menge", "Verbrauch", "Produktion", "ProdKapaz.", "Verhältnis"};
    const int goodsX[] = {660, 750, 820, 890, 960, 1030};
    // The last caption has an umlaut, so it is drawn from its own _cp literal through DebugStr;
    // the array's sixth entry only fills the place.
    for (int i = 0; i < 6; ++i) p.Text(goodsX[i], 23, i == 5 ? DebugStr("Verhältnis"_cp) : std::string(goodsHeaders[i]));
    // The last column divides capacity, not actual production, by consumption: above 1.00 the
    // towns could make more than they use.
    for (int g = 0; g < kGoodsCount; ++g) {
        const int gy = 53 + 20 * g;
        p.Text(660, gy, DebugStr(GoodName(g)));
        p.Text(750, gy, UnitsText(g, stock[g]));
        p.Text(820, gy, UnitsText(g, consumed[g]));
        p.Text(890, gy, UnitsText(g, produced[g]));
        p.Text(960, gy, UnitsText(g, capacity[g]));
        // Below a consumption of 2 the ratio would say nothing.
        p.Text(1030, gy, consumed[g] < 2 ? std::string("-/-")
                                         : DebugFormat("%.2f", double(capacity[g]) / double(consumed[g])));
    }
}

// A negative figure means the stock lies below the threshold. The widening to 64 bits keeps the
// subtraction from overflowing.
void CDebugWnd::PaintWorldSurplus(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    p.Text(3, 3, ClockDateLine(state));
    p.Text(10, 23, "Stadt");
    for (int g = 0; g < kTradeGoodsCount; ++g) p.Text(100 + 46 * g, 23, FirstOf(GoodName(g), 4));
    std::array<int64_t, kTradeGoodsCount> sums{};
    int y = 53;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t, y += 20) {
        const CTown& town = *world.GetTown(t);
        p.Text(10, y, DebugStr(state.names.GetTownName(t)));
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            // Toward zero, as C divides.
            const int64_t surplus = (int64_t(town.stock[g]) - town.thresholds[g][1]) / DebugUnit(g);
            p.Text(100 + 46 * g, y, DebugFormat("%i", int(surplus)));
            // The totals add the figures already cut to whole units, so each column adds up to
            // exactly what is shown.
            sums[g] += surplus;
        }
    }
    for (int g = 0; g < kTradeGoodsCount; ++g) p.Text(100 + 46 * g, y, DebugFormat("%i", int(sums[g])));
}

void CDebugWnd::PaintWorldGains(DebugPaint& p, const CGameState& state) {
    const CWorld& world = state.world;
    p.Text(3, 3, ClockDateLine(state));
    // An index past the last town falls back to town 0, and the change stays in the member for the
    // other views too. The null test below is still needed for a world without towns.
    if (currentTown >= world.GetTownCount()) currentTown = 0;
    const CTown* from = world.GetTown(currentTown);
    if (!from) return;
    p.Text(10, 23, DebugFormat(DebugStr("Ausgeleichsmengen für %s in Last und Sack; Summe in Last"_cp).c_str(),
                               DebugStr(state.names.GetTownName(currentTown)).c_str()));
    p.Text(10, 53, "Stadt");
    for (int g = 0; g < kTradeGoodsCount; ++g) p.Text(100 + 46 * g, 53, FirstOf(GoodName(g), 4));
    int y = 83;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t, y += 20) {
        const CTown& to = *world.GetTown(t);
        p.Text(10, y, DebugStr(state.names.GetTownName(t)));
        int64_t sum = 0;
        for (int g = 0; g < kTradeGoodsCount; ++g) {
            int32_t margin = 0;
            const int32_t v = state.prices.EstimateTradeGain(CPriceModel::MarketOf(*from, g),
                                                             CPriceModel::MarketOf(to, g), 0, &margin);
            p.Text(100 + 46 * g, y, DebugFormat("%.2f", double(v) * (IsLoadGood(g) ? kLoadFactor : kBarrelFactor)));
            // Only gains count, so losses in one good don't eat up another's. The sum stays in raw
            // amounts, which is why a single factor turns it into loads although the goods' own
            // figures use two different ones.
            if (v > 0) sum += v;
        }
        p.Text(1020, y, DebugFormat("%.2f", double(sum) * kLoadFactor));
    }
}

} // namespace velmora
