// The statistics window's three tables: the towns by name with their
// population, the player's balance of a period, and the supply of a town in
// which the player keeps an office.
#include "parchments/StatisticsParchment.h"

#include "2DLib/ListValue.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/FormattedText.h"
#include "parchments/GoodsDisplayOrder.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Each table has a builder that prepares its text and a drawing method that paints it at the
// frame's origin. The population and balance builders append rows to member lists without clearing
// them, so those lists must be empty beforehand. The supply builder makes only a title, since the
// drawing method fetches its numbers from the game state each time through SupplyCell. Balance
// rows carry no type: the drawing method knows headers and dated rows by their position, so the
// order of the builder's rows and the positions tested while drawing must change together.
constexpr int kTableAlignLeft = 1, kTableAlignRight = 2, kTableAlignCentre = 3;
// February has 28 days in every year; the date arithmetic of the balance knows no leap years.
constexpr int kTableMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr std::string_view kTableMonthNames[12] = {"ene.", "feb.", "mar.", "abr.", "may.", "jun.",
                                                   "jul.", "ago.", "sep.", "oct.", "nov.", "dic."};
constexpr int kBalanceDays = 30;
// Indexed by the balance period. Entry 0 is not used as a span, because period 0 is counted in
// days with kBalanceDays.
constexpr int kBalanceMonths[4] = {0, 3, 6, 12};

// Day 5, month 2, year 1650 gives "el 5 de mar. de 1650". The month is clamped to the name table,
// so an out-of-range month still yields a name.
std::string TableDate(const StatisticsDate& d) {
    char text[64];
    std::snprintf(text, sizeof text, "el %i de %s de %i", d.day,
                  std::string(kTableMonthNames[static_cast<size_t>(std::clamp(d.month, 0, 11))]).c_str(), d.year);
    return text;
}

// The population table's order: names byte by byte as unsigned codes, so
// that accented capitals follow every plain letter.
bool PopulationNameBefore(std::string_view a, std::string_view b) { return CListValue::CompareText(a, b) < 0; }

// A new history fills every slot but the first with a copy of the first
// whose company value is 0; such a slot was never taken. The first slot
// stays as it was until the ring comes round, and by then none is left.
bool NeverTaken(const CMerchantSample* ring, uint32_t slot) {
    // Slot 0 counts as taken whatever it holds, and so does a slot with a company value of its
    // own.
    if (slot == 0 || ring[slot].companyValue != 0) return false;
    // The company value is the one field in which a filler differs from slot 0, so it is levelled
    // before the whole samples are compared. A slot with value 0 that differs in another field is
    // a real sample.
    CMerchantSample copy = ring[slot];
    copy.companyValue = ring[0].companyValue;
    // When the first sample's own value is 0, a filler cannot be told from a real sample, and the
    // slot counts as taken.
    return copy == ring[0] && ring[0].companyValue != 0;
}

} // namespace

// --- the population ---

void CStatisticsParchment::BuildPopulation(const CGameState& state) {
    const CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    // The front weekly snapshot supplies the rows. Only while there is no snapshot does the live
    // population stand in; a town beyond the end of the snapshot keeps 0.
    const std::deque<CTownSnapshot>& weekly = state.statistics.GetWeekly();
    std::vector<int64_t> people(towns, 0);
    for (uint32_t t = 0; t < towns; ++t) {
        if (!weekly.empty()) {
            const std::vector<CTownSample>& snap = weekly.front().towns;
            if (t < snap.size()) {
                const auto& p = snap[t].population;
                // Starting the sum from a 64-bit value makes every addition 64 bits wide. A
                // negative sum is shown as 0.
                people[t] = std::max<int64_t>(int64_t{p[0]} + p[1] + p[2] + p[3], 0);
            }
        } else if (const CTown* town = world.GetTown(t)) {
            people[t] = town->population;
        }
    }
    // The first unplaced town gives way to every later one whose name comes
    // before it; of equal names the earlier town stays first.
    std::vector<bool> placed(towns, false);
    // A selection sort: each pass places one town. The value `towns` means nothing chosen yet, and
    // since pass n begins with n towns placed, at least one is left and `best` is a valid index
    // afterwards.
    for (uint32_t n = 0; n < towns; ++n) {
        uint32_t best = towns;
        for (uint32_t t = 0; t < towns; ++t) {
            if (placed[t]) continue;
            if (best == towns || PopulationNameBefore(state.names.GetTownName(t), state.names.GetTownName(best)))
                best = t;
        }
        placed[best] = true;
        char text[64];
        std::snprintf(text, sizeof text, "%.0f habitantes", static_cast<double>(people[best]));
        // The row keeps the town's index, not its name; DrawPopulation looks the name up when it
        // paints.
        m_population.push_back(PopulationRow{static_cast<int>(best), text});
    }
    // The total is summed from the towns' live population, while the rows may come from the weekly
    // snapshot, so it need not equal the sum of the rows.
    m_populationTotal = 0;
    for (uint32_t t = 0; t < towns; ++t)
        if (const CTown* town = world.GetTown(t)) m_populationTotal += town->population;
    // The scroll list needs the full number of rows to know its range; DrawPopulation asks it for
    // the first visible one.
    m_scroll.SetCount(static_cast<int>(towns));
}

// The title is painted twice, the highlight first and the text one pixel right and down over it,
// which gives the letters a light edge at the upper left.
void CStatisticsParchment::DrawTitle(Point3 p, const std::string& title) {
    IParchmentPainter& painter = ParchmentPainter();
    const int x = p.x + GetWidth() / 2;
    const int y = p.y + m_insetY;
    painter.Text(kCaptionFont, kTableAlignCentre, x, y, title, kCaptionHighlight);
    painter.Text(kCaptionFont, kTableAlignCentre, x + 1, y + 1, title, kCaptionText);
}

void CStatisticsParchment::DrawPopulation(Point3 p) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const std::string& title = m_title;
    const int cx = p.x + GetWidth() / 2;
    // Here the highlight lies one pixel right and down and the text on the exact position, the
    // reverse of DrawTitle.
    painter.Text(kCaptionFont, kTableAlignCentre, cx + 1, p.y + m_insetY + 1, title, kCaptionHighlight);
    painter.Text(kCaptionFont, kTableAlignCentre, cx, p.y + m_insetY, title, kCaptionText);
    const int nameX = p.x + m_insetX + GetWidth() / 12;
    const int valueX = p.x + m_innerWidth - GetWidth() / 12;
    const int small = metrics.FontHeight(m_fontSmall);
    // The list rectangle is in the same coordinates as the window's position. Taking off GetY()
    // and adding p.y moves it to the origin being drawn at.
    const int listBottom = m_listRect.bottom - GetY() + p.y;
    int y = m_listRect.top - GetY() + p.y;
    const CGameState& state = State();
    int row = std::max(m_scroll.GetFirstRow(), 0);
    // A row that begins above the list's bottom is drawn whole, even if it reaches past it.
    for (; row < static_cast<int>(m_population.size()) && y < listBottom; ++row, y += m_rowHeight) {
        const PopulationRow& r = m_population[static_cast<size_t>(row)];
        rdx_SetConstantColor(kBandColour);
        rdx_FillSolidRect(nameX, y, valueX - nameX, small);
        painter.Text(m_fontSmall, kTableAlignLeft, nameX, y,
                     state.names.GetTownName(static_cast<uint32_t>(r.town)), kCaptionText);
        painter.Text(m_fontSmall, kTableAlignRight, valueX, y, r.text, kCaptionText);
    }
    // The total follows the last row drawn by half a row, so it moves up when the list is short or
    // scrolled near its end.
    y += m_rowHeight / 2;
    painter.Text(m_fontBig, kTableAlignLeft, nameX, y, "Población total:"_cp, kCaptionText);
    painter.Text(m_fontBig, kTableAlignRight, valueX, y, std::to_string(m_populationTotal) + " Habitantes",
                 kCaptionText);
}

// --- the balance ---

void CStatisticsParchment::BalanceRange(int period, StatisticsDate today, StatisticsDate& start,
                                        StatisticsDate& end, int taken) {
    today.month = std::clamp(today.month, 0, 11);
    // Period 0 ends yesterday: 1 March gives 28 February, and 1 January gives 31 December of the
    // year before.
    if (period <= 0) {
        end = today;
        if (--end.day < 1) {
            end.month = (today.month + 11) % 12;
            if (today.month == 0) --end.year;
            end.day = kTableMonthDays[end.month];
        }
        start = today;
        // A positive `taken` shortens the range but never lengthens it past 30 days; zero or less
        // means the full span.
        start.day -= taken > 0 ? std::min(taken, kBalanceDays) : kBalanceDays;
        // One step back may not be enough. From 1 March the day becomes 1 - 30 = -29; February's
        // 28 days make it -1, and January's 31 make it 30, so the range starts on 30 January.
        while (start.day < 1) {
            start.month = (start.month + 11) % 12;
            if (start.month == 11) --start.year;
            start.day += kTableMonthDays[start.month];
        }
        return;
    }
    const int span = kBalanceMonths[std::min(period, 3)];
    const int months = taken > 0 ? std::min(taken, span) : span;
    // The month periods leave the current month out and end on the last day of the month before.
    end.month = (today.month + 11) % 12;
    end.year = today.year - (today.month == 0 ? 1 : 0);
    end.day = kTableMonthDays[end.month];
    // Counting months from year 0 lets the subtraction cross year ends. For April 1650 and six
    // months: 1650 * 12 + 3 - 6 = 19797, which is year 1649, month 9, so the range starts on 1
    // October 1649.
    const int first = today.year * 12 + today.month - months;
    start.year = first / 12;
    start.month = first % 12;
    start.day = 1;
}

void CStatisticsParchment::BuildBalance(const CGameState& state) {
    StatisticsDate today{state.world.day, state.world.month % 12, state.world.year};
    const int me = LocalMerchant();
    // Without a local merchant or a history the pointer stays null. The dates and title are still
    // made, but no rows.
    const CMerchantHistory* h = me >= 0 ? state.statistics.FindMerchantHistory(static_cast<uint16_t>(me)) : nullptr;
    // The samples of the period, oldest first; in a young game the period
    // reaches back before the first sample, and the slots never taken
    // neither count nor give the starting value.
    std::vector<const CMerchantSample*> period;
    bool young = false;
    if (h) {
        if (m_balancePeriod == 0) {
            // Starting at 3 skips the two slots after dailyIndex, the oldest in the ring. The last
            // step, kDaily, comes round to dailyIndex itself, so the newest sample ends up at the
            // back.
            for (uint32_t i = 3; i <= CMerchantHistory::kDaily; ++i) {
                const uint32_t slot = (h->dailyIndex + i) % CMerchantHistory::kDaily;
                if (NeverTaken(h->daily.data(), slot)) young = true;
                else period.push_back(&h->daily[slot]);
            }
        } else {
            const uint32_t n = static_cast<uint32_t>(kBalanceMonths[std::min(m_balancePeriod, 3)]);
            constexpr uint32_t kRing = CMerchantHistory::kMonthly;
            // Runs from n - 1 down to 0, so three months read monthlyIndex - 2, - 1 and - 0.
            // Adding two ring lengths before subtracting keeps the unsigned slot number from
            // wrapping below zero.
            for (uint32_t i = n; i-- > 0;) {
                const uint32_t slot = (h->monthlyIndex + 2 * kRing - i) % kRing;
                if (NeverTaken(h->monthly.data(), slot)) young = true;
                else period.push_back(&h->monthly[slot]);
            }
        }
    }
    StatisticsDate from, to;
    // The first slot is taken when the history begins and the second on
    // the same day, so a young history covers one day (month) less than
    // it has samples.
    const int taken = young ? std::max(static_cast<int>(period.size()) - 1, 1) : -1;
    BalanceRange(m_balancePeriod, today, from, to, taken);
    m_balanceStart = TableDate(from);
    m_balanceEnd = TableDate(to);
    char range[128];
    // BalanceRange leaves both months within 0 to 11, so they index the name table without a
    // clamp.
    std::snprintf(range, sizeof range, "desde el %i de %s de %i al %i de %s de %i", from.day,
                  std::string(kTableMonthNames[static_cast<size_t>(from.month)]).c_str(), from.year, to.day,
                  std::string(kTableMonthNames[static_cast<size_t>(to.month)]).c_str(), to.year);
    m_title = range;
    if (!h) return;
    int64_t building = 0, ships = 0, rent = 0, autoIn = 0, bonuses = 0, otherIn = 0;
    int64_t wages = 0, repairs = 0, taxes = 0, autoOut = 0, otherOut = 0;
    double sold = 0, bought = 0;
    for (const CMerchantSample* s : period) {
        building += s->buildingConstruction;
        ships += s->shipBuilding;
        rent += s->rentIncome;
        sold += s->goodsSold;
        autoIn += s->autoTradeIncome;
        bonuses += s->bonuses;
        otherIn += s->otherIncome;
        wages += int64_t{s->wages1} + s->wages2;
        repairs += s->shipRepairs;
        bought += s->goodsBought;
        taxes += s->taxes;
        autoOut += s->autoTradeExpenses;
        otherOut += int64_t{s->otherExpenses1} + s->otherExpenses2;
    }
    auto whole = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.0f", v);
        return std::string(text);
    };
    // The construction of buildings and ships has rows of its own but enters neither the income
    // nor the expenses.
    const int64_t income = rent + static_cast<int64_t>(sold) + autoIn + bonuses + otherIn;
    const int64_t expenses = wages + repairs + static_cast<int64_t>(bought) + taxes + autoOut + otherOut;
    auto n = [](int64_t v) { return std::to_string(v); };
    auto row = [this](std::string_view label, std::string value) {
        m_balance.push_back(BalanceRow{std::string(label), std::move(value)});
    };
    // DrawBalance treats rows 0, 5, 12 and 20 as headers and writes the dates beside rows 1 and 2.
    // A row added or moved here shifts those positions.
    row("Balance " + m_title, "");
    // The samples run oldest first, so the back holds the company value at the end of the period
    // and the front, in the next row, the one at its start.
    row("Valor de la compañía "_cp, whole(period.empty() ? 0.0 : period.back()->companyValue));
    row("", whole(period.empty() ? 0.0 : period.front()->companyValue));
    row("Construcción de edificios"_cp, n(building));
    row("Construcción de barcos"_cp, n(ships));
    row("Ingresos " + m_title, "");
    row("Ingresos por alquiler", n(rent));
    row("Mercancías vendidas"_cp, whole(sold));
    row("Comercio automático"_cp, n(autoIn));
    row("Bonificaciones", n(bonuses));
    row("Varios", n(otherIn));
    row("Total", n(income));
    row("Gastos " + m_title, "");
    row("Coste salarial", n(wages));
    row("Reparación de barcos"_cp, n(repairs));
    row("Mercancías compradas"_cp, whole(bought));
    row("Impuestos comerciales", n(taxes));
    row("Comercio automático"_cp, n(autoOut));
    row("Varios", n(otherOut));
    row("Total", n(expenses));
    row("Total (ingresos - gastos)", n(income - expenses));
}

void CStatisticsParchment::DrawBalance(Point3 p) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const int labelX = p.x + m_insetX;
    const int rightX = p.x + m_innerWidth;
    const int small = metrics.FontHeight(m_fontSmall);
    int y = p.y + m_insetY;
    int endY = y, startY = y;
    auto isHeader = [](size_t r) { return r == 0 || r == 5 || r == 12 || r == 20; };
    // The rows close up where the table would run into the period buttons
    // below it (a large font on a small screen), never tighter than a line.
    const int big = metrics.FontHeight(m_fontBig);
    int headers = 0;
    for (size_t r = 0; r < m_balance.size(); ++r) headers += isHeader(r) ? 1 : 0;
    const int rows = static_cast<int>(m_balance.size()) - headers;
    // Half a line of air above the buttons.
    const int room = p.y + (m_balanceButtons[0].GetY() - GetY()) - y - big / 2;
    int step = m_rowHeight;
    // A header takes a big line plus one step, so all 21 rows need 21 steps and 4 big lines. With
    // step 20 and big 24 that is 516 pixels; if only 450 are free, the step becomes (450 - 96) /
    // 21 = 16.
    if (rows + headers > 0 && rows * step + headers * (big + step) > room)
        step = std::max(small, (room - headers * big) / (rows + headers));
    for (size_t r = 0; r < m_balance.size(); ++r) {
        const BalanceRow& row = m_balance[r];
        if (isHeader(r)) {
            y += step / 2;
            painter.Text(m_fontBig, kTableAlignLeft, labelX, y, row.label, kCaptionText);
            if (r == 20) painter.Text(m_fontBig, kTableAlignRight, rightX, y, row.value, kCaptionText);
            y += big + step / 2;
            continue;
        }
        if (r == 1) endY = y;
        if (r == 2) startY = y;
        rdx_SetConstantColor(kBandColour);
        rdx_FillSolidRect(labelX, y, rightX - labelX, small);
        painter.Text(m_fontSmall, kTableAlignLeft, labelX, y, row.label, kCaptionText);
        painter.Text(m_fontSmall, kTableAlignRight, rightX, y, row.value, kCaptionText);
        y += step;
    }
    if (m_balance.empty()) return;
    // The dates stand after the company value's label, in the last row's font.
    const int dateX = labelX + metrics.TextWidth(m_fontSmall, "Valor de la compañía "_cp);
    // In a complete table the last row is a header, so the dates take the big font.
    const int font = m_balance.size() == kBalanceRows ? m_fontBig : m_fontSmall;
    painter.Text(font, kTableAlignLeft, dateX, endY, m_balanceEnd, kCaptionText);
    painter.Text(font, kTableAlignLeft, dateX, startY, m_balanceStart, kCaptionText);
}

// --- the supply ---

void CStatisticsParchment::BuildSupply(const CGameState& state) {
    // With no town chosen the title falls back to the name of town 0, while SupplyCell returns 0
    // for every cell.
    const uint32_t town = m_supplyTown >= 0 ? static_cast<uint32_t>(m_supplyTown) : 0;
    m_title = std::string("Suministro de mercancías en "_cp) + std::string(state.names.GetTownName(town));
}

int32_t CStatisticsParchment::SupplyCell(const CGameState& state, int column, int row) const {
    // Every failed lookup gives 0, which DrawSupply leaves blank, so callers need no checks of
    // their own.
    if (row < 0 || row >= kSupplyRows || m_supplyTown < 0) return 0;
    const int good = GoodsDisplayOrder[static_cast<size_t>(row)];
    if (!IsValidGood(good)) return 0;
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_supplyTown));
    if (!town) return 0;
    if (column == 0) {
        const int me = LocalMerchant();
        const CKontor* office =
            me >= 0 ? state.world.FindKontor(static_cast<uint16_t>(me), static_cast<uint16_t>(m_supplyTown)) : nullptr;
        // Stocks are returned in raw units; DrawSupply divides them by the trade unit.
        return office ? office->stock[static_cast<size_t>(good)] : 0;
    }
    if (column == 1) return town->stock[static_cast<size_t>(good)];
    // Any column other than 0 and 1 gives the price, which is the cost of one whole trade unit at
    // the town's market.
    return state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(*town, good), GoodTradeUnit(good));
}

void CStatisticsParchment::DrawSymbol(int symbol, int x, int y) {
    // Symbols other than money, barrel and load get id 0 and draw nothing, as does a picture whose
    // frame cannot be found.
    const int id = symbol == kMoney ? kMoneySymbolId : symbol == kBarrel ? kBarrelSymbolId
                                                     : symbol == kLoad   ? kLoadSymbolId
                                                                         : 0;
    int texture = 0;
    FrameRect r{};
    if (id && g_ResourceTable.GetFrame(id, 0, &texture, r))
        ParchmentPainter().Picture(texture, r.x, r.y, x, y, r.width, r.height, 0xFFFFFFFF);
}

void CStatisticsParchment::DrawSupply(Point3 p) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const CGameState& state = State();
    DrawTitle(p, m_title);
    const int labelX = p.x + m_insetX;
    const int rightX = p.x + m_innerWidth;
    int y = p.y + m_insetY + 40;
    painter.Text(m_fontBig, kTableAlignLeft, labelX, y, "Mercancías"_cp, kCaptionText);
    painter.Text(m_fontBig, kTableAlignRight, labelX + 206, y, "Oficina/Almacén"_cp, kCaptionText);
    painter.Text(m_fontBig, kTableAlignRight, labelX + 306, y, "Lonja", kCaptionText);
    painter.Text(m_fontBig, kTableAlignRight, labelX + 396, y, "Compra", kCaptionText);
    const int small = metrics.FontHeight(m_fontSmall);
    const int me = LocalMerchant();
    // SupplyCell gives only the office's stock, so the office is looked up here as well for its
    // consumption of the day.
    const CKontor* office =
        me >= 0 && m_supplyTown >= 0
            ? state.world.FindKontor(static_cast<uint16_t>(me), static_cast<uint16_t>(m_supplyTown))
            : nullptr;
    for (int r = 0; r < kSupplyRows; ++r) {
        // The step comes before the check, so the first good stands below the headings and an
        // invalid good leaves an empty line instead of moving later rows up.
        y += m_rowHeight;
        const int good = GoodsDisplayOrder[static_cast<size_t>(r)];
        if (!IsValidGood(good)) continue;
        rdx_SetConstantColor(kBandColour);
        rdx_FillSolidRect(labelX, y, rightX - labelX, small);
        std::string name(GoodName(good));
        // toupper is undefined for negative values, which accented letters have where char is
        // signed; hence the cast.
        if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        painter.Text(m_fontSmall, kTableAlignLeft, labelX, y, name, kCaptionText);
        const int32_t unit = GoodTradeUnit(good);
        const int symbol = IsLoadGood(good) ? kLoad : kBarrel;
        const int32_t stock = SupplyCell(state, 0, r);
        const int32_t need = office ? office->consumedToday[static_cast<size_t>(good)] : 0;
        // A good that is needed but out of stock still shows, as a 0 in the shortage colour. The
        // comparison uses raw units, while the number shown is rounded down to whole trade units:
        // with a unit of 10, a stock of 25 shows 2.
        if (office && (stock > 0 || need > 0)) {
            painter.Text(m_fontSmall, kTableAlignRight, labelX + 175, y, std::to_string(stock / unit),
                         stock < need ? kShortageColour : kCaptionText);
            DrawSymbol(symbol, labelX + 180, y);
        }
        if (need > 0) painter.Text(m_fontSmall, kTableAlignLeft, labelX + 90, y, "P", kCaptionText);
        const int32_t market = SupplyCell(state, 1, r);
        if (market > 0) {
            painter.Text(m_fontSmall, kTableAlignRight, labelX + 275, y, std::to_string(market / unit), kCaptionText);
            DrawSymbol(symbol, labelX + 280, y);
        }
        const int32_t price = SupplyCell(state, 2, r);
        if (price > 0) {
            // The price is not divided like the stocks, since it already applies to one trade
            // unit.
            painter.Text(m_fontSmall, kTableAlignRight, labelX + 375, y, std::to_string(price), kCaptionText);
            DrawSymbol(kMoney, labelX + 380, y);
        }
    }
}

} // namespace velmora
