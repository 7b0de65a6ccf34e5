// The debug window's views of one town: its goods with prices and
// thresholds (views 0, 8, 10, 13, 14), its workforce and trades (7, 11, 12),
// its shortage record (22) and its treasury (23). Prices come from the
// market's own figures (`CPriceModel::MarketOf`), never from the forms that
// take the world, which would tidy the town while it is only looked at.
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "debug/DebugWnd.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/MarketGroup.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/TownUnit.h"
#include "world/World.h"

#include <string>

namespace velmora {

namespace {

// The static string owns the text, so the returned pointer holds until the next call of Name on
// the same thread. Calling it twice within one format would give both places the second name
// looked up.
const char* Name(const CGameState& state, const CTown& town) {
    static thread_local std::string name;
    name = DebugStr(state.names.GetTownName(town.index));
    return name.c_str();
}

// The unit here is a whole load or barrel as DebugUnit gives it, not one raw unit of stock. The
// price is thus for selling that many raw units in one go, from the market as it stands now.
int32_t SaleOfOneUnit(const CGameState& state, const CTown& town, int g) {
    return state.prices.GetSaleRevenue(g, CPriceModel::MarketOf(town, g), DebugUnit(g));
}
int32_t CostOfOneUnit(const CGameState& state, const CTown& town, int g) {
    return state.prices.GetPurchaseCost(g, CPriceModel::MarketOf(town, g), DebugUnit(g));
}
float SupplyLevel(const CGameState& state, const CTown& town, int g) {
    return state.prices.GetSupplyLevel(CPriceModel::MarketOf(town, g));
}
// The purchase cost of one unit, or "-/-" while the town holds less.
std::string CostText(const CGameState& state, const CTown& town, int g) {
    // With a unit of 10, a stock of 9 gives "-/-" and a stock of 10 gives a price. The cost is
    // worked out only in the second case.
    return town.stock[g] < DebugUnit(g) ? "-/-" : DebugFormat("%i G", CostOfOneUnit(state, town, g));
}
// Adds the two kinds of use that PaintTownGoodsRaw and PaintProduction show in columns of their
// own.
int32_t Consumption(const CTown& town, int g) { return town.consumedToday[g] + town.demandToday[g]; }

// Sums over the whole request list, since several requests can share one key; a kind without
// requests gives 0.
int32_t FreePlaces(const CGameState& state, int kind) {
    int32_t places = 0;
    for (int i = 0; i < state.jobRequests.Count(); ++i)
        if (state.jobRequests.Get(i).key == kind) places += state.jobRequests.Get(i).amount;
    return places;
}

// A shortage field: its good in bits 18..22, active with bit 0x20000.
std::string ShortageText(uint32_t value) {
    // Five bits can hold 0 to 31, but goods end at 23, so both returns below check the number
    // before GoodName sees it. For good 3 with the active bit, the value 0xE0000 shifted right by
    // 18 gives 3.
    const uint32_t good = (value >> TownSituation::kShortageGoodShift) & 0x1F;
    const bool active = (value & TownSituation::kShortage) != 0;
    if (active) return good > 23 ? "falsche Nummer" : DebugStr(GoodName(int(good)));
    // An inactive field can still carry a good, which is shown in brackets. A field of 0 therefore
    // reads as "-/-" with the name of good 0, not as an empty entry.
    return good > 23 ? "-/-" : DebugFormat("-/- (%s)", DebugStr(GoodName(int(good))).c_str());
}

constexpr const char* kClassLabels[kPopulationClasses] = {"reich", "normal", "arm", "Bettler"};

} // namespace

// Kinds 0 to 2 have names of their own; the later ones are called after the good in kTypeGood. A
// number outside the table gives an empty string, so callers can pass a loop index unchecked.
std::string WorkerKindName(int kind) {
    switch (kind) {
    case 0: return "Wache";
    case 1: return "Werft";
    case 2: return DebugStr("Straßenbau"_cp);
    default:
        if (kind < 0 || kind >= kTownUnitCount) return {};
        return DebugStr(GoodName(kTypeGood[size_t(kind)]));
    }
}

// Rates a stock against the town's four thresholds, in thousandths and cut to a whole number. On
// false `level` keeps its old value, so the caller must look at the result first, as
// PaintProduction does when it prints "-/-" instead.
bool FillLevel(int32_t stock, const int32_t t[4], int64_t& level) {
    // Widened before the multiplications by 1000 below, which would overflow 32 bits from a stock
    // of about 2.1 million on.
    const int64_t s = stock;
    int64_t above = 0, width = 0;
    if (s <= t[0]) {
        above = s * 1000;
        width = t[0];
    } else if (s < t[1]) {
        above = (s - t[0] + 1) * 1000;
        width = int64_t(t[1]) - t[0];
    } else if (s < t[2]) {
        above = (s - t[1] + 2) * 1000;
        width = int64_t(t[2]) - t[1];
    } else if (s < t[3]) {
        above = (s - t[2] + 3) * 1000;
        width = int64_t(t[3]) - t[2];
    } else {
        above = (s + 3) * 1000;
        width = t[3];
    }
    // Thresholds at 0 or two of them equal leave a band without width: no
    // level to show.
    if (width <= 0) return false;
    // A middle band is entered only with a stock between its two ends, so its width is above 0
    // there. What the check above really stops is a division by t[0] or t[3] at 0 or less, as in a
    // town whose thresholds are all 0.
    level = above / width;
    return true;
}

// Paint has already drawn the town header and the ship or convoy panel for this view, so the list
// starts at 50, below the header's lines on the left. Amounts are whole loads or barrels with the
// rest cut off: with a unit of 10, a stock of 19 reads as 1.
void CDebugWnd::PaintTownGoods(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(3, 50, "Warenliste der Stadt");
    p.Text(100, 70, "Bestand");
    p.Text(180, 70, "Verbrauch");
    p.Text(260, 70, "Produktion");
    p.Text(340, 70, "Kaufpreis");
    p.Text(420, 70, "Verkaufspreis");
    for (int g = 0; g < kGoodsCount; ++g) {
        const int y = 88 + 18 * g;
        const int32_t unit = DebugUnit(g);
        const char c = DebugUnitLetter(g);
        p.Text(10, y, DebugStr(GoodName(g)));
        p.Text(420, y, DebugFormat("%i G", SaleOfOneUnit(state, town, g)));
        p.Text(340, y, CostText(state, town, g));
        p.Text(100, y, DebugFormat("%i %c", town.stock[g] / unit, c));
        // The two uses are added before the division. With a unit of 10, 6 and 6 make 12 and show
        // as 1, where PaintProduction divides each by itself and shows 0 twice.
        p.Text(180, y, DebugFormat("%i %c", Consumption(town, g) / unit, c));
        p.Text(260, y, DebugFormat("%i %c", town.producedToday[g] / unit, c));
    }
}

// The same goods as PaintTownGoods, but in raw units, so small amounts that would round down to 0
// there can be read here. It writes its own date and town lines because Paint draws no header for
// this view.
void CDebugWnd::PaintTownGoodsRaw(DebugPaint& p, const CGameState& state, const CTown& town) const {
    const CWorld& world = state.world;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(world.tick, &day, &month, &year);
    // A day has 256 ticks, so the low byte of the tick is the time of day: tick 1000 is 232 ticks
    // into its day.
    p.Text(3, 3, DebugFormat("%u. %s %u (Uhrzeit %u) (ID %u)", unsigned(day), DebugStr(ShortMonthName(month)).c_str(),
                             unsigned(year), unsigned(world.tick & 0xFF), unsigned(state.seat.ownSlot)));
    // The growth record is a ring of seven days indexed by the day of the year; on day 10 the
    // entry shown is number 3.
    p.Text(3, 23, DebugFormat("%s  mit %i Einwohnern (Zuwachs %i) %u / %u / %u / %u  Situation = %u",
                              Name(state, town), town.population, int(town.growthHistory[world.dayOfYear % 7]),
                              unsigned(town.citizens[0]), unsigned(town.citizens[1]), unsigned(town.citizens[2]),
                              unsigned(town.citizens[3]), unsigned(town.situation)));
    p.Text(3, 50, "Warenliste der Stadt");
    // The order must match the x positions in the rows below: 180 is today's demand, 260 today's
    // consumption, 660 to 900 the four thresholds and 980 the deliveries, which is 100 + 80 * 11.
    const char* headers[] = {"Bestand", "Hunger", "Verbrauch", "Produktion", "Kaufpreis", "Verkaufsp.",
                             "Deckung", "Menge0",  "Menge1",    "Menge2",     "Menge3",    "Liefer."};
    for (int i = 0; i < 12; ++i) p.Text(100 + 80 * i, 70, headers[i]);
    int y = 88;
    // `y` lives outside the loop because the weapon rows go on from where the goods end.
    for (int g = 0; g < kGoodsCount; ++g, y += 18) {
        p.Text(10, y, DebugStr(GoodName(g)));
        p.Text(500, y, DebugFormat("%i G", SaleOfOneUnit(state, town, g)));
        p.Text(420, y, CostText(state, town, g));
        p.Text(100, y, DebugFormat("%i", town.stock[g]));
        p.Text(180, y, DebugFormat("%i", town.demandToday[g]));
        p.Text(260, y, DebugFormat("%i", town.consumedToday[g]));
        p.Text(340, y, DebugFormat("%i", town.producedToday[g]));
        p.Text(580, y, DebugFormat("%f", double(SupplyLevel(state, town, g))));
        for (int k = 0; k < 4; ++k) p.Text(660 + 80 * k, y, DebugFormat("%i", town.thresholds[g][k]));
        p.Text(980, y, DebugFormat("%i", town.deliveries[g]));
    }
    for (int w = 0; w < kWeaponKinds; ++w, y += 18) {
        p.Text(10, y, DebugFormat("Schiffswaffe %d", w + 1));
        p.Text(100, y, DebugFormat("%i", town.weaponStock[w]));
        // Weapons are stored in units of which each kind needs its own number for one piece;
        // leftover units that make no whole piece are dropped here but still count in the raw
        // figure beside it.
        p.Text(200, y, DebugFormat("%i Stk", town.weaponStock[w] / kWeaponPieceUnits[w]));
    }
    p.Text(10, y, "Entermesser");
    // Cutlasses are printed without a division, and so have no raw column.
    p.Text(200, y, DebugFormat("%i Stk", town.cutlassStock));
}

// Shows how far each stock lies above or below the second threshold. The header is drawn from
// here, since Paint does it by itself only for views 0 to 3 and 24.
void CDebugWnd::PaintSurplus(DebugPaint& p, const CGameState& state, const CTown& town) const {
    DrawTownHeader(p, state, static_cast<uint16_t>(state.seat.localMerchant), currentTown, selectedShip);
    p.Text(3, 45, DebugFormat("%i", int(state.world.tick)));
    for (int g = 0; g < kGoodsCount; ++g) {
        const int y = 62 + 20 * g;
        const char c = DebugUnitLetter(g);
        p.Text(10, y, DebugStr(GoodName(g)));
        // `h` is in loads or barrels. From 5 up it goes into the left column, below -1 it goes
        // into the right one without its sign, and in between both stay blank: 12 prints on the
        // left, -3 prints as 3 on the right, 2 prints nothing.
        const double h = double(town.stock[g] - town.thresholds[g][1]) * (IsLoadGood(g) ? kLoadFactor : kBarrelFactor);
        if (h >= 5.0) p.Text(100, y, DebugFormat("%.0f %c", h, c));
        if (h < -1.0) p.Text(175, y, DebugFormat("%.0f %c", -h, c));
        // Days that one load or barrel lasts at today's use. The 1 added keeps the divisor above 0
        // when nothing was used; with a unit of 10 and a use of 4 it gives 10 / 5 = 2.0.
        p.Text(250, y, DebugFormat("%.1f d/%c", double(float(DebugUnit(g)) / float(Consumption(town, g) + 1)), c));
        p.Text(350, y, DebugFormat("Pos.: %.3f", double(SupplyLevel(state, town, g))));
    }
}

// Draws one bar per good from x = 100 to 900, scaled so that the fourth threshold lies at the
// right end. Bars of different goods can therefore be compared by position, not by amount.
void CDebugWnd::PaintThresholdBars(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(3, 0, Name(state, town));
    int y = 34;
    for (int g = 0; g < kGoodsCount; ++g) {
        // Set before the `continue` below, because the frame drawn after the loop takes its bottom
        // edge from the last row's `y`.
        y = 34 + 20 * g;
        const int line = 32 + 20 * g;
        p.Text(3, y, DebugStr(GoodName(g)));
        p.Line(100, line, 900, line);
        const auto& t = town.thresholds[g];
        // The fourth threshold is the divisor of each position below. Without it the row keeps its
        // name and line but gets no marks.
        if (t[3] <= 0) continue;
        for (int k = 0; k < 3; ++k) {
            // Thresholds of 10, 20, 40 and 80 put the three marks at 200, 300 and 500. The fourth
            // needs none, as it is the right edge.
            const int x = 100 + int(800.0 * double(t[k]) / double(t[3]));
            p.Line(x, line, x, line + 20);
        }
        // The stock's mark isn't held within the bar: with a fourth threshold of 80, a stock of
        // 100 stands at 1100, right of the frame.
        p.Text(100 + int(800.0 * double(town.stock[g]) / double(t[3])), y, "M");
        // Marks the point two thirds of the way from the second threshold to the third. With 20,
        // 40 and 80 that is (20 + 80) / 80 * 800 / 3, or 333, drawn at 433.
        p.Text(100 + int((double(t[1]) + 2.0 * double(t[2])) / double(t[3]) * 800.0 / 3.0), y, "|");
    }
    p.Line(100, y + 16, 900, y + 16);
    p.Line(100, 34, 100, y + 18);
    p.Line(900, 34, 900, y + 18);
}

// Three raw figures per good without headings: stock, today's production and today's demand. The
// consumption kept in `consumedToday` is not part of the third.
void CDebugWnd::PaintStockAndFlows(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(3, 0, Name(state, town));
    p.Text(3, 20, DebugFormat("%i", int(state.world.tick)));
    for (int g = 0; g < kGoodsCount; ++g) {
        const int y = 40 + 20 * g;
        p.Text(10, y, DebugStr(GoodName(g)));
        p.Text(100, y, DebugFormat("%i", town.stock[g]));
        p.Text(250, y, DebugFormat("%i", town.producedToday[g]));
        p.Text(400, y, DebugFormat("%i", town.demandToday[g]));
    }
}

void CDebugWnd::PaintOverview(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(2, 2, ClockDateLine(state));
    p.Text(220, 2, Name(state, town));
    std::string season = ":";
    static const std::pair<uint32_t, const char*> kSituations[] = {
        {TownSituation::kWinter, " Winter"},        {TownSituation::kSummer, " Sommer"},
        {TownSituation::kBadHarvest, " Missernte"}, {TownSituation::kGoodHarvest, " gute Ernte"},
        {TownSituation::kIce, " Eisdecke"}};
    // Several bits can be set together, and their words are joined in table order, as in ": Winter
    // Eisdecke". With none set the colon stands alone.
    for (const auto& [bit, word] : kSituations)
        if (town.situation & bit) season += word;
    p.Text(420, 2, season);
    // `h` is the running height of the left half. Idle trades are left out and the shipyard takes
    // more room, so the class table below starts wherever the trades end.
    int h = 20;
    for (int k = 0; k < kTownUnitCount; ++k) {
        const CTownUnit& unit = town.production[size_t(k)];
        if (unit.workers == 0 && unit.efficiency <= 0) continue;
        p.Text(2, h + 3, WorkerKindName(k));
        p.Text(125, h + 3, DebugFormat("%u Mann", unsigned(unit.workers)));
        // Efficiencies are fixed-point numbers with 1024 for 1, so 512 shows as 0.500.
        p.Text(200, h + 3, DebugFormat("Eff.: %.3f", double(float(unit.efficiency) / 1024.0f)));
        p.Text(275, h + 3, DebugFormat("Gpd.: %.3f", double(float(unit.typeEfficiency) / 1024.0f)));
        p.Text(410, h + 3, DebugFormat("HM: %u M.", unsigned(unit.waiting)));
        // The good comes from the unit's own type, not from its place `k`. A type beyond the table
        // becomes -1, which fails the check below and leaves the supply column empty.
        const int good = unit.type < kTownUnitCount ? kTypeGood[unit.type] : -1;
        if (IsValidGood(good)) {
            // The town's use less what left it on balance. With 30 consumed and an outflow of -20
            // the need is 50, and a production of 25 shows as 0.500. At 0 or less there is nothing
            // to divide by, so a word takes the ratio's place.
            const int32_t net = town.consumedToday[good] - town.netOutflow[good];
            p.Text(550, h + 3,
                   net <= 0 ? std::string("Lieferung")
                            : DebugFormat("APV %.3f", double(town.producedToday[good]) / double(net)));
        }
        if (unit.type > 3) p.Text(125, h + 18, DebugFormat("%u %s", unsigned(FreePlaces(state, unit.type)),
                                                              DebugStr("Plätze"_cp).c_str()));
        if (k == kShipyardUnit) {
            p.Text(200, h + 33,
                   DebugFormat(DebugStr("Werftqualität %.2f   mittlere Qualität %.1f [ %.2f ]"_cp).c_str(),
                               double(float(town.shipyardQuality) / 2800.0f), double(town.shipyardRate),
                               double(float(town.shipyardQualityTarget) / 2800.0f)));
            // The shipyard's extra line needs 15 more, which makes its block 53 high instead of
            // 38.
            h += 15;
        }
        h += 38;
    }
    for (int k = 0; k < kPopulationClasses; ++k, h += 20) {
        p.Text(10, h, kClassLabels[k]);
        p.Text(100, h, DebugFormat("%u", unsigned(town.citizens[k])));
        // Satisfaction is kept in half points: 7 shows as 3.5.
        p.Text(200, h, DebugFormat("LQ %.1f", double(float(town.satisfaction[k]) * 0.5f)));
        p.Text(300, h, DebugFormat("Vers %i", int(town.supplyScore[k])));
    }
    // This is the town's own population figure, while PaintProduction adds up the classes;
    // comparing the two views shows whether they agree.
    p.Text(100, h, DebugFormat("%u", unsigned(town.population)));

    p.Text(680, 20, "Bedarfsdeckung");
    p.Text(790, 20, "Kaufpreis");
    p.Text(870, 20, "Verkaufpreis");
    p.Text(950, 20, "Grundpreis");
    for (int g = 0; g < kGoodsCount; ++g) {
        const int y = 60 + 20 * g;
        p.Text(650, y, DebugStr(GoodName(g)));
        p.Text(740, y, DebugFormat("%.3f", double(SupplyLevel(state, town, g))));
        // Calls CostOfOneUnit directly, so a price appears even where CostText would print "-/-"
        // for lack of stock.
        p.Text(790, y, DebugFormat("%i G", CostOfOneUnit(state, town, g)));
        p.Text(870, y, DebugFormat("%i G", SaleOfOneUnit(state, town, g)));
        // The base price is per raw unit and has to be multiplied up to stand beside the two
        // market prices.
        p.Text(950, y, DebugFormat("%.0f G", double(float(DebugUnit(g)) * GoodBasePrice(g))));
    }
}

// Views 11 and 12 share this table. With `details` it gains the four thresholds and two more
// columns, and the common columns move right to make room.
void CDebugWnd::PaintProduction(DebugPaint& p, const CGameState& state, const CTown& town, bool details) const {
    p.Text(3, 3, ClockDateLine(state));
    p.Text(300, 3, Name(state, town));
    p.Text(3, 23, "Gewerbe");
    p.Text(130, 23, "Menge");
    if (details)
        for (int j = 0; j < 4; ++j) p.Text(190 + 60 * j, 23, DebugFormat("x[%i]", j));
    // `m` is the left edge of the common columns and `last` that of the pool column: 430 and 1010
    // with details, 190 and 670 without. Headings, figures and rules are all placed from these
    // two, so a column moved in one must be moved in the others.
    const int m = details ? 430 : 190;
    const int last = details ? m + 580 : m + 480;
    const struct {
        int dx;
        const char* text;
    } headers[] = {{0, "Pos"},     {60, "Prod."},  {110, "G-Ver."}, {160, "M-Ver."}, {210, "Anteil"},
                   {250, "Export"}, {300, "akt"},   {360, "max."},   {420, "Gewinn"}};
    for (const auto& h : headers) p.Text(m + h.dx, 23, h.text);
    if (details) {
        p.Text(m + 480, 23, "Effiz.");
        p.Text(m + 530, 23, "Subv.");
    }
    p.Text(last, 23, "Pool");

    int y = 43;
    uint32_t workersSum = 0;
    for (int k = 4; k < kTownUnitCount; ++k, y += 22) {
        // The good behind the trade picks the entries in the town's stock and flow arrays, while
        // `k` itself picks the production unit.
        const int g = kTypeGood[size_t(k)];
        const CTownUnit& unit = town.production[size_t(k)];
        const int32_t unitSize = DebugUnit(g);
        const char c = DebugUnitLetter(g);
        p.Line(0, y - 2, last + 50, y - 2);
        p.Text(3, y, WorkerKindName(k));
        p.Text(130, y, DebugFormat("%i %c", town.stock[g] / unitSize, c));
        if (details)
            for (int j = 0; j < 4; ++j)
                p.Text(190 + 60 * j, y, DebugFormat("%i %c", town.thresholds[g][j] / unitSize, c));
        int64_t level = 0;
        p.Text(m, y, FillLevel(town.stock[g], town.thresholds[g].data(), level) ? DebugFormat("%i", int(level))
                                                                                 : std::string("-/-"));
        p.Text(m + 60, y, DebugFormat("%i %c", town.producedToday[g] / unitSize, c));
        p.Text(m + 110, y, DebugFormat("%i %c", town.consumedToday[g] / unitSize, c));
        p.Text(m + 160, y, DebugFormat("%i %c", town.demandToday[g] / unitSize, c));
        p.Text(m + 250, y, DebugFormat("%i %c", town.expectedOutput[g] / unitSize, c));
        p.Text(m + 300, y, DebugFormat("%u M", unsigned(unit.workers)));
        workersSum += unit.workers;
        if (details) p.Text(m + 480, y, DebugFormat("%.3f", double(float(unit.efficiency) / 1024.0f)));
        p.Text(last, y, DebugFormat("%u M", unsigned(unit.waiting)));
    }
    // The loop leaves `y` one row past the end; the closing rule, the sum and the class table hang
    // from the last row.
    const int lastRow = y - 22;
    p.Line(0, lastRow + 20, last + 50, lastRow + 20);
    std::vector<int> columns = {127};
    if (details)
        for (int x : {187, 247, 307, 367}) columns.push_back(x);
    // Rules stand 3 to the left of their column's text, as 127 does for the text at 130. The pool
    // column's rule is the exception and stands at `last` itself.
    const int q = m - 3;
    for (int dx : {0, 60, 110, 160, 210, 250, 300, 360, 420}) columns.push_back(q + dx);
    if (details) {
        columns.push_back(q + 480);
        columns.push_back(q + 530);
    }
    columns.push_back(last);
    for (int x : columns) p.Line(x, 23, x, lastRow + 22);

    p.Text(m + 300, lastRow + 22, DebugFormat("%i M", int(workersSum)));
    uint32_t classes = 0;
    for (int k = 0; k < kPopulationClasses; ++k) {
        const int cy = lastRow + 62 + 18 * k;
        p.Text(620, cy, kClassLabels[k]);
        p.Text(700, cy, DebugFormat("%u", unsigned(town.citizens[k])));
        p.Text(800, cy, DebugFormat("LQ %.1f", double(float(town.satisfaction[k]) * 0.5f)));
        p.Text(900, cy, DebugFormat("Vers %i", int(town.supplyScore[k])));
        classes += unsigned(town.citizens[k]);
    }
    p.Text(700, lastRow + 62 + 18 * kPopulationClasses, DebugFormat("%u", classes));
}

// Sets the shortage the town has now against the one the local merchant knows of, then lists the
// history day by day. All three sources use the same bit layout, so ShortageText reads each of
// them.
void CDebugWnd::PaintShortages(DebugPaint& p, const CGameState& state, const CTown& town) const {
    const CWorld& world = state.world;
    p.Text(2, 2, ClockDateLine(state));
    p.Text(220, 2, Name(state, town));
    p.Text(10, 25, "aktuell:");
    p.Text(150, 25, ShortageText(town.situation));
    p.Text(10, 44, "Spieler:");
    p.Text(150, 44, ShortageText(world.history.GetKnownFlags(world, town.index, state.seat.localMerchant)));
    p.Text(450, 44, DebugFormat("Alter: %i Tage", int(world.history.GetLocalDelay(town.index, state.seat.localMerchant))));
    // The history is a ring of 16 days. Adding 16 keeps `e - k` above 0 for each `k` up to 15: on
    // day 3 `e` is 19, so 5 days back is slot 14 and today is slot 3.
    const uint32_t e = ((world.tick / 256) % 16) + 16;
    for (uint32_t k = 0; k < 16; ++k) {
        const int y = 63 + 19 * int(k);
        const uint32_t day = (e - k) % 16;
        p.Text(10, y, DebugFormat("Tag %u: i=%i", unsigned(k), int(day)));
        p.Text(150, y, ShortageText(world.history.GetDayFlags(town.index, day)));
    }
}

void CDebugWnd::PaintTreasury(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(2, 2, ClockDateLine(state));
    p.Text(220, 2, Name(state, town));
    p.Text(50, 25, "Bargeld");
    p.Text(200, 25, DebugFormat("%i", town.treasury));
    // The labels follow the ledger's index order. A new kind needs its label at the same place, or
    // the table would hold a null pointer for it.
    static const char* const kLabels[kLedgerKinds] = {"GEWERBESTEUER", "KOPFSTEUER", "SONDERSTEUER", "MEISTERSPENDE",
                                                      "HANSESTRAFEN",  "SOLD",       "MAUERBAU",     "AUSLIEGER",
                                                      "BELAGERUNGEN",  "ENTNAHMEN",  "SONSTIGES"};
    // The first five categories bring money in, the other six take it out.
    int64_t balance = 0, balanceLast = 0;
    int y = 75;
    for (int k = 0; k < kLedgerKinds; ++k, y += 25) {
        p.Text(50, y, kLabels[k]);
        p.Text(200, y, DebugFormat("%u", unsigned(town.ledger[k])));
        p.Text(260, y, DebugFormat("%u", unsigned(town.ledgerLast[k])));
        const int sign = k < 5 ? 1 : -1;
        // The amount is widened to a signed type before the sign is applied, so more spending than
        // income gives a negative balance: 500 in and 700 out make -200.
        balance += sign * int64_t(town.ledger[k]);
        balanceLast += sign * int64_t(town.ledgerLast[k]);
    }
    p.Text(50, y, "Bilanz");
    p.Text(200, y, DebugFormat("%i", int(balance)));
    p.Text(260, y, DebugFormat("%i", int(balanceLast)));
}

} // namespace velmora
