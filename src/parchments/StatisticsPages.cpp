// The statistics window's chart pages: the lines each page takes from the
// towns' snapshots, the player's history or the rivals' histories, the
// controls a page shows, and the info lines under the chart.
#include "parchments/StatisticsParchment.h"

#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kStatisticsDailyPoints = 30;
constexpr int kStatisticsRingPoints = 24;

// The format must hold exactly one conversion, for a double. The buffer keeps 63 characters and
// snprintf cuts off the rest.
std::string StatisticsNumber(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::string StatisticsInt(int64_t v) { return std::to_string(v); }

// A merchant as a comparison button names him: "J. Hansen", or the family
// name alone.
std::string StatisticsMerchantName(const CGameState& state, uint16_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    // A single space stands for "no merchant"; DrawChart skips such a text just as it skips an
    // empty one.
    if (!m) return " ";
    const std::string_view first = m->GetFirstName(state.names);
    const std::string family(m->GetFamilyName(state.names));
    if (first.empty()) return family;
    // One byte is a whole letter here, because the game's text is 8-bit.
    return std::string(1, first[0]) + ". " + family;
}

// Returns a reference into the statistics, not a copy. BuildTownSeries takes entry 0 as the newest
// record, and a period outside the first three cases reads the yearly list.
const std::deque<CTownSnapshot>& StatisticsTownList(const CStatistics& stats, int period) {
    switch (period) {
    case CStatisticsParchment::kDays: return stats.GetDaily();
    case CStatisticsParchment::kWeeks: return stats.GetWeekly();
    case CStatisticsParchment::kMonths: return stats.GetMonthly();
    default: return stats.GetYearly();
    }
}

} // namespace

// Use the returned reference before adding another series, since growing the list may move its
// elements. The order of the calls matters too: DrawChart paints the first series on top and
// DrawValueAxis takes the last one as the zero line.
CStatisticsParchment::Series& CStatisticsParchment::AddSeries(uint32_t colour, int32_t id) {
    Series& s = m_series.emplace_back();
    s.colour = colour;
    s.id = id;
    return s;
}

void CStatisticsParchment::AddInfo(std::string_view label, uint8_t symbol, std::string value) {
    // Lines past the limit are dropped silently, so the order of the calls decides which ones
    // survive.
    if (static_cast<int>(m_info.size()) >= kMaxInfoLines) return;
    m_info.push_back(InfoLine{std::string(label), symbol, std::move(value)});
}

// Days, weeks and months have a fixed number of points, however few records exist; m_firstPoint
// then marks where the data begins. Years grow with the records up to kMaxPoints, and a single
// year gives 0 points because a line needs two ends.
int CStatisticsParchment::PointsFor(const CGameState&, int period, int records) const {
    switch (period) {
    case kDays: return kStatisticsDailyPoints;
    case kWeeks:
    case kMonths: return kStatisticsRingPoints;
    default: return records < 2 ? 0 : std::min(records, kMaxPoints);
    }
}

void CStatisticsParchment::HideChartControls() {
    for (CKestrelButton& b : m_periodButtons) {
        b.SetVisible(false);
        b.Enable(false);
    }
    for (CKestrelButton& b : m_compare) {
        b.SetVisible(false);
        b.Enable(false);
    }
    m_townGood.SetVisible(false);
    m_townGood.Enable(false);
}

void CStatisticsParchment::ShowBalanceButtons(bool show) {
    for (size_t i = 0; i < 4; ++i) {
        m_balanceButtons[i].SetVisible(show);
        m_balanceButtons[i].Enable(show);
        // The check mark follows m_balancePeriod, and hiding the buttons clears it.
        m_balanceButtons[i].SetChecked(show && static_cast<int>(i) == m_balancePeriod);
    }
}

// Town and merchant pages have no daily lines: their first period button
// goes and a daily choice becomes weekly.
void CStatisticsParchment::SetPeriodButtons(bool days) {
    // This has to happen before the series are built. BuildMerchantSeries has no daily case: with
    // kDays it would count yearly records while Samples walked the daily ring.
    if (!days && m_period == kDays) {
        m_period = kWeeks;
        for (size_t i = 0; i < 4; ++i) {
            m_radio[i] = i == kWeeks ? 1 : 0;
            m_periodButtons[i].SetChecked(m_radio[i] != 0);
        }
    }
    // All four buttons stay visible. On pages without daily lines the first is disabled and
    // unchecked, not hidden.
    for (size_t i = 0; i < 4; ++i) {
        CKestrelButton& b = m_periodButtons[i];
        b.SetVisible(true);
        b.Enable(days || i != kDays);
        if (!days && i == kDays) b.SetChecked(false);
    }
}

// Prepares the current page: title, controls, then lines and info lines. Series and info lines are
// appended, so both lists must be empty on entry; BuildTownSeries even addresses its first lines
// by index from 0. The series receive raw values, whereas DrawChart takes points as pixel heights,
// so scaling has to come between the two.
void CStatisticsParchment::BuildPage(const CGameState& state) {
    const int page = m_page;
    const std::string_view title = StatisticsPageNames()[static_cast<size_t>(page)].title;
    m_title = std::string(title);
    // Table pages need none of the chart controls and leave before any series is made.
    if (KindOf(page) == kTable) {
        HideChartControls();
        ShowBalanceButtons(page == kBalancePage);
        if (page == kPopulationPage) BuildPopulation(state);
        else if (page == kBalancePage) BuildBalance(state);
        else BuildSupply(state);
        return;
    }
    ShowBalanceButtons(false);
    const bool company = page >= 12 && page <= 14;
    SetPeriodButtons(company);
    // These pages let the player pick what each slot compares. The other chart pages have fixed
    // lines, so their buttons are hidden, though they still get texts. While the choice list is
    // open the buttons stay visible but disabled.
    const bool compares = (page >= 3 && page <= 5) || (page >= 7 && page <= 10) || page >= 16;
    for (CKestrelButton& b : m_compare) {
        b.SetVisible(compares);
        b.Enable(compares && !m_choice.IsShown());
    }
    const bool townGood = page <= 5 || page == 9 || page == 10;
    m_townGood.SetVisible(townGood);
    m_townGood.Enable(townGood && !m_choice.IsShown());
    const CWorld& world = state.world;
    if (page <= 5) {
        // An index beyond the town count falls back to town 0. The corrected value is stored
        // because BuildTownSeries and BuildTownInfo read m_chosenTown themselves.
        const uint32_t town = m_chosenTown < world.GetTownCount() ? m_chosenTown : 0;
        m_chosenTown = static_cast<uint8_t>(town);
        const std::string name(state.names.GetTownName(town));
        m_title += name;
        m_townGood.SetText(name);
    } else if (page == 9 || page == 10) {
        if (m_chosenGood >= kGoodsCount) m_chosenGood = 0;
        const std::string name(GoodName(m_chosenGood));
        m_title += name;
        m_townGood.SetText(name);
    }
    // Runs for hidden buttons as well: DrawChart prints the text of an invisible button in the
    // colour of its line, which is how fixed lines get their names.
    LabelComparisonButtons(state);
    if (company) {
        BuildCompanySeries(state);
        BuildCompanyInfo(state);
    } else if (page >= 16) {
        BuildMerchantSeries(state);
        BuildMerchantInfo(state);
    } else {
        // The series come first because they set m_points, which BuildExtremes uses to limit how
        // many records it searches.
        BuildTownSeries(state);
        if (page <= 5) BuildTownInfo(state);
        else BuildExtremes(state);
    }
}

void CStatisticsParchment::LabelComparisonButtons(const CGameState& state) {
    const CWorld& world = state.world;
    static constexpr std::string_view kClassNames[4] = {"Ricos", "Acomodados", "Pobres", "Mendigos"};
    static constexpr std::string_view kCompanyNames[4] = {"Valor de la compañía"_cp, "Deudas", "Volumen comercial",
                                                          "Liquidez"};
    for (size_t j = 0; j < kSlots; ++j) {
        CKestrelButton& b = m_compare[j];
        // The space remains for a slot that has no line, so that neither a name nor an old text is
        // drawn for it.
        std::string text = " ";
        if (m_page <= 2) {
            // Page 0 has a line for each of the four classes, pages 1 and 2 only for the first
            // three.
            if (m_page == 0 || j < 3) text = std::string(kClassNames[j]);
        } else if (m_page <= 5) {
            // A slot value at or beyond the count means an empty slot; BuildTownSeries skips the
            // same slots.
            if (m_goodSlots[j] < kGoodsCount) text = std::string(GoodName(m_goodSlots[j]));
        } else if (m_page >= 7 && m_page <= 10) {
            if (m_townSlots[j] < world.GetTownCount()) text = std::string(state.names.GetTownName(m_townSlots[j]));
        } else if (m_page == 12) {
            text = std::string(kCompanyNames[j]);
        } else if (m_page == 13 || m_page == 14) {
            if (j == 0) text = m_page == 13 ? "Capacidad" : "Producción"_cp;
        } else if (m_page >= 16) {
            if (m_merchantSlots[j] < world.GetMerchantCount()) text = StatisticsMerchantName(state, m_merchantSlots[j]);
        }
        b.SetText(text);
    }
}

// --- the towns ---

void CStatisticsParchment::BuildTownSeries(const CGameState& state) {
    const CWorld& world = state.world;
    const std::deque<CTownSnapshot>& list = StatisticsTownList(state.statistics, m_period);
    const int records = static_cast<int>(list.size());
    m_points = PointsFor(state, m_period, records);
    // With fewer records than points the line starts further right. Five weekly records on 24
    // points give 19: point 19 shows the oldest record and point 23 the newest.
    m_firstPoint = std::max(m_points - records, 0);
    const int page = m_page;
    // The value of a line at a record, 0 where the record lacks the town.
    auto at = [&](int point, uint32_t town, auto&& read) -> float {
        // Points run from old to new but records from new to old, so the index is mirrored: of 24
        // points, point 23 reads record 0 and point 20 reads record 3.
        const int k = m_points - 1 - point;
        if (k < 0 || k >= records) return 0.0f;
        const CTownSnapshot& snap = list[static_cast<size_t>(k)];
        return town < snap.towns.size() ? static_cast<float>(read(snap.towns[town])) : 0.0f;
    };
    auto fill = [&](Series& s, uint32_t town, auto&& read) {
        for (int i = m_firstPoint; i < m_points; ++i) s.points[static_cast<size_t>(i)] = at(i, town, read);
    };
    const uint32_t town = m_chosenTown;
    if (page == 0) {
        for (size_t c = 0; c < 4; ++c)
            fill(AddSeries(m_colours[c], static_cast<int32_t>(c)), town,
                 [c](const CTownSample& s) { return s.population[c]; });
    } else if (page == 1 || page == 2) {
        // Starting at 0 means that only negative values move the chart. If the lowest is -30, all
        // lines rise by 30 and the zero line lies at 30; if none is negative, nothing moves and
        // the zero line stays at the bottom.
        float lowest = 0.0f;
        for (size_t c = 0; c < 3; ++c) {
            Series& s = AddSeries(m_colours[c], static_cast<int32_t>(c));
            fill(s, town, [c, page](const CTownSample& t) {
                // The cast reads the low 16 bits as a signed number, so the pattern 0xFFF6 counts
                // as -10. Without the sign the search for the lowest value would miss it.
                return static_cast<int16_t>(page == 1 ? t.groupB[c] : t.groupA[c]);
            });
            for (int i = m_firstPoint; i < m_points; ++i) lowest = std::min(lowest, s.points[static_cast<size_t>(i)]);
        }
        // The zero line goes in last, where DrawValueAxis looks for it. From here on the class
        // lines are reached by index, as this call may have moved them.
        Series& zero = AddSeries(kZeroLineColour, -1);
        for (int i = m_firstPoint; i < m_points; ++i) {
            for (size_t c = 0; c < 3; ++c) m_series[c].points[static_cast<size_t>(i)] -= lowest;
            zero.points[static_cast<size_t>(i)] = -lowest;
        }
    } else if (page >= 3 && page <= 5) {
        for (size_t j = 0; j < kSlots; ++j) {
            const uint8_t good = m_goodSlots[j];
            // Colours go by slot and not by position in m_series: if slot 1 is empty, slot 2 keeps
            // its own colour and still matches its button.
            if (good >= kGoodsCount) continue;
            fill(AddSeries(m_colours[j], good), town, [good, page](const CTownSample& s) {
                return page == 3 ? s.tradeToday[good] : page == 4 ? s.production[good] : s.stock[good];
            });
        }
        if (page == 3) {
            float lowest = 0.0f, highest = 0.0f;
            for (const Series& s : m_series)
                for (int i = m_firstPoint; i < m_points; ++i) {
                    lowest = std::min(lowest, s.points[static_cast<size_t>(i)]);
                    highest = std::max(highest, s.points[static_cast<size_t>(i)]);
                }
            // The shift lifts the lines so that the lowest value does not fall below the chart.
            // Values from -40 to 200 give 40; values from 0 to 200 give a tenth of the highest,
            // 20, which leaves some room under the zero line. If everything is 0 the shift is 100,
            // so that the chart still has a height.
            const float shift = lowest < 0.0f ? -lowest : highest <= 0.0f ? 100.0f : highest * 0.1f;
            Series& zero = AddSeries(kZeroLineColour, -1);
            for (int i = m_firstPoint; i < m_points; ++i) {
                // The bound leaves out the last series, the zero line itself, which is set to the
                // shift and not raised by it.
                for (size_t k = 0; k + 1 < m_series.size(); ++k) m_series[k].points[static_cast<size_t>(i)] += shift;
                zero.points[static_cast<size_t>(i)] = shift;
            }
        }
    } else {
        const size_t good = m_chosenGood < kGoodsCount ? m_chosenGood : 0;
        for (size_t j = 0; j < kSlots; ++j) {
            const uint8_t t = m_townSlots[j];
            if (t >= world.GetTownCount()) continue;
            // The first term is widened to 64 bits, so the whole sum of the four classes is formed
            // in 64 bits.
            fill(AddSeries(m_colours[j], t), t, [good, page](const CTownSample& s) -> int64_t {
                if (page == 7) return int64_t{s.population[0]} + s.population[1] + s.population[2] + s.population[3];
                if (page == 8) return s.dailyCounter;
                return page == 9 ? s.production[good] : s.stock[good];
            });
        }
    }
}

void CStatisticsParchment::BuildTownInfo(const CGameState& state) {
    static constexpr std::string_view kLabels[4] = {"Ciudadanos ricos", "Ciudadanos acomodados", "Ciudadanos pobres",
                                                    "Mendigos"};
    // The figures come from the newest weekly record whatever period the chart shows. Without a
    // record, or if it lacks the town, the label stands with an empty value.
    const std::deque<CTownSnapshot>& weekly = state.statistics.GetWeekly();
    for (size_t c = 0; c < 4; ++c) {
        std::string value;
        if (!weekly.empty() && m_chosenTown < weekly.front().towns.size())
            value = StatisticsInt(weekly.front().towns[m_chosenTown].population[c]);
        AddInfo(std::string(kLabels[c]), kNoSymbol, std::move(value));
    }
}

void CStatisticsParchment::BuildExtremes(const CGameState& state) {
    const std::deque<CTownSnapshot>& list = StatisticsTownList(state.statistics, m_period);
    // Only records that the chart has points for are searched, so the extremes belong to the
    // period on display. Zero points, as with a single year, mean no search at all.
    const size_t records = std::min<size_t>(list.size(), static_cast<size_t>(std::max(m_points, 0)));
    const int page = m_page;
    const int good = m_chosenGood < kGoodsCount ? m_chosenGood : 0;
    auto read = [&](const CTownSample& s) -> int64_t {
        if (page == 7) return int64_t{s.population[0]} + s.population[1] + s.population[2] + s.population[3];
        if (page == 8) return s.dailyCounter;
        return page == 9 ? s.production[static_cast<size_t>(good)] : s.stock[static_cast<size_t>(good)];
    };
    // The flags let the first value count whatever its size, where a start value of 0 could never
    // be beaten by a least value above it. If nothing qualifies, town 0 and the value 0 remain.
    bool haveMax = false, haveMin = false;
    int64_t most = 0, least = 0;
    uint32_t mostTown = 0, leastTown = 0;
    for (size_t k = 0; k < records; ++k) {
        const std::vector<CTownSample>& towns = list[k].towns;
        for (uint32_t t = 0; t < towns.size(); ++t) {
            const int64_t v = read(towns[t]);
            // The strict comparison keeps the first find on a tie: the newer record, and within it
            // the lower town index.
            if (!haveMax || v > most) {
                most = v;
                mostTown = t;
                haveMax = true;
            }
            // The smallest producer is one that produces at all.
            if (page == 9 && v <= 0) continue;
            if (!haveMin || v < least) {
                least = v;
                leastTown = t;
                haveMin = true;
            }
        }
    }
    static constexpr std::string_view kLabels[4][2] = {{"Ciudad más grande"_cp, "Ciudad más pequeña"_cp},
                                                       {"Mayor tráfico"_cp, "Menor tráfico"_cp},
                                                       {"Mayor producción"_cp, "Menor producción"_cp},
                                                       {"Mayores existencias", "Menores existencias"}};
    // Valid for pages 7 to 10 only, since the page number less 7 is the row of the table.
    const auto& labels = kLabels[page - 7];
    auto valueText = [&](int64_t v) -> std::string {
        if (page == 7) return StatisticsNumber("%.0f habitantes", static_cast<double>(v));
        if (page == 8) return StatisticsNumber("%.0f barcos", static_cast<double>(v));
        const GoodUnitClass unit = kGoodUnitClass[static_cast<size_t>(good)];
        const int32_t size = GoodDisplayUnit(good);
        const char* word = unit == GoodUnitClass::Load     ? "toneladas"
                           : unit == GoodUnitClass::Barrel ? "barriles"
                                                           : "piezas";
        // Production keeps one decimal, while stock is divided as integers and loses its fraction.
        // With a display unit of 200, an amount of 500 reads 2.5 on page 9 and 2 on page 10. The
        // word becomes part of the format, so it must not contain a percent sign.
        if (page == 9)
            return StatisticsNumber((std::string("%.1f ") + word).c_str(),
                                    static_cast<double>(static_cast<float>(v) / static_cast<float>(size)));
        return StatisticsNumber((std::string("%.0f ") + word).c_str(), static_cast<double>(v / size));
    };
    AddInfo(std::string(labels[0]), kNoSymbol, std::string(state.names.GetTownName(mostTown)));
    AddInfo("", kNoSymbol, valueText(most));
    AddInfo(std::string(labels[1]), kNoSymbol, std::string(state.names.GetTownName(leastTown)));
    AddInfo("", kNoSymbol, valueText(least));
}

// --- the player's company ---

std::vector<const CMerchantSample*> CStatisticsParchment::Samples(const CMerchantHistory& h, int period,
                                                                   int points) const {
    // The result runs from the newest sample to the oldest, matching the mirrored index of the
    // callers. The pointers lead into the history passed in and are good only while it stays
    // unchanged.
    std::vector<const CMerchantSample*> out;
    auto ring = [&](const auto& samples, uint32_t newest) {
        const uint32_t size = static_cast<uint32_t>(samples.size());
        // Walks backwards from the newest slot and wraps at 0: with 30 slots and newest 1 the
        // order is 1, 0, 29, 28. The ring must not be empty, as the remainder divides by its size.
        // The second loop bound stops the walk after one full round.
        uint32_t slot = newest % size;
        for (int i = 0; i < points && i < static_cast<int>(size); ++i) {
            out.push_back(&samples[slot]);
            slot = slot == 0 ? size - 1 : slot - 1;
        }
    };
    switch (period) {
    case kDays: ring(h.daily, h.dailyIndex); break;
    case kWeeks: ring(h.weekly, h.weeklyIndex); break;
    case kMonths: ring(h.monthly, h.monthlyIndex); break;
    default:
        // The yearly list is no ring; its first entry is taken as the newest.
        for (size_t i = 0; i < h.yearly.size() && static_cast<int>(i) < points; ++i) out.push_back(&h.yearly[i]);
        break;
    }
    return out;
}

void CStatisticsParchment::BuildCompanySeries(const CGameState& state) {
    const CStatistics& stats = state.statistics;
    const int me = LocalMerchant();
    // A negative index means there is no local merchant. Then, as with a merchant who has no
    // history, the page gets no lines.
    const CMerchantHistory* h = me >= 0 ? stats.FindMerchantHistory(static_cast<uint16_t>(me)) : nullptr;
    if (!h) return;
    // The number of records comes from the statistics for the rings, because a ring's size does
    // not tell how many of its slots have been filled. The yearly list grows, so its own size will
    // do.
    int records = 0;
    switch (m_period) {
    case kDays: records = static_cast<int>(stats.GetDaily().size()); break;
    case kWeeks: records = stats.GetWeeklyCount(); break;
    case kMonths: records = stats.GetMonthlyCount(); break;
    default: records = static_cast<int>(h->yearly.size()); break;
    }
    m_points = PointsFor(state, m_period, records);
    m_firstPoint = std::max(m_points - records, 0);
    const std::vector<const CMerchantSample*> samples = Samples(*h, m_period, m_points);
    // Page 12 shows four figures of the company, pages 13 and 14 a single one.
    const int lines = m_page == 12 ? 4 : 1;
    for (int line = 0; line < lines; ++line) {
        Series& s = AddSeries(m_colours[static_cast<size_t>(line)], line);
        for (int i = m_firstPoint; i < m_points; ++i) {
            const size_t k = static_cast<size_t>(m_points - 1 - i);
            if (k >= samples.size()) continue;
            const CMerchantSample& x = *samples[k];
            float v = 0;
            if (m_page == 12) {
                switch (line) {
                case 0: v = x.companyValue; break;
                case 1: v = x.debts; break;
                case 2:
                    // The trade volume adds income and expenses, purchases and sales, so money
                    // counts in both directions. The casts make the first sum a float sum, which
                    // cannot overflow as an integer one could.
                    v = static_cast<float>(x.autoTradeIncome) + static_cast<float>(x.autoTradeExpenses) +
                        x.goodsBought + x.goodsSold;
                    break;
                default: v = x.cash; break;
                }
                // DrawChart measures upwards from the bottom edge, so a negative value, such as
                // cash below 0, would be drawn beneath the chart.
                v = std::max(v, 0.0f);
            } else {
                v = m_page == 13 ? static_cast<float>(x.cargoCapacity) : x.officeProduction;
            }
            s.points[static_cast<size_t>(i)] = v;
        }
    }
}

void CStatisticsParchment::BuildCompanyInfo(const CGameState& state) {
    const int me = LocalMerchant();
    const CMerchantHistory* h = me >= 0 ? state.statistics.FindMerchantHistory(static_cast<uint16_t>(me)) : nullptr;
    const CMerchant* m = me >= 0 ? state.world.GetMerchant(static_cast<uint16_t>(me)) : nullptr;
    if (!h || !m) return;
    // The info lines describe the newest daily sample, even when the chart shows weeks, months or
    // years.
    const CMerchantSample& x = h->daily[h->dailyIndex % CMerchantHistory::kDaily];
    if (m_page == 12) {
        AddInfo("Valor de la compañía"_cp, kMoney,
                x.companyValue > 0 ? StatisticsNumber("%.0f", static_cast<double>(x.companyValue)) : "0");
        AddInfo("Número de barcos"_cp, kSymbolColumn, StatisticsInt(x.shipCount));
        AddInfo("Número de trabajadores"_cp, kSymbolColumn, StatisticsInt(int64_t{x.workers} + x.extraWorkers));
        AddInfo("Número de oficinas comerciales"_cp, kSymbolColumn, StatisticsInt(x.officeCount));
        AddInfo("Número de fábricas"_cp, kSymbolColumn, StatisticsInt(x.factories));
    } else if (m_page == 13) {
        // Crew, captains, load and hull are gathered from the ships as they are now, starting at
        // the merchant's first ship; of this page's lines only the wages come from the daily
        // sample.
        const FleetStatistics fleet = state.ships.GetFleetStatistics(m->firstShip);
        AddInfo("Número de barcos"_cp, kSymbolColumn, StatisticsInt(m->activeShips));
        AddInfo("Capacidad de carga total", kLoad, StatisticsInt(m->fleetCapacity / kLoadUnits));
        AddInfo("Marineros", kSymbolColumn, StatisticsInt(fleet.crew));
        AddInfo("Capitanes", kSymbolColumn, StatisticsInt(fleet.captained));
        AddInfo("Coste salarial diario", kMoney, StatisticsInt(x.wages1));
        AddInfo("Volumen de trabajo (media)", kPercent, StatisticsInt(fleet.loadPercent));
        // The hull figure is divided by 100 as an integer, so 8750 is shown as 87.
        AddInfo("Condición (media)"_cp, kPercent, StatisticsInt(fleet.hullPercent / 100));
    } else {
        // The division is done in float and the format rounds, so 2.6 barrels read 3 where an
        // integer division would give 2.
        AddInfo("Producción diaria"_cp, kBarrel,
                StatisticsNumber("%.0f", static_cast<double>(x.officeProduction / static_cast<float>(kBarrelUnits))));
        AddInfo("Rendimiento diario", kMoney, StatisticsNumber("%.0f", static_cast<double>(x.officeProductionValue)));
        AddInfo("Número de fábricas"_cp, kSymbolColumn, StatisticsInt(x.factories));
        AddInfo("Impuestos locales", kMoney, StatisticsInt(x.taxes));
        AddInfo("Número de trabajadores"_cp, kSymbolColumn, StatisticsInt(x.workers));
        AddInfo("Coste por mano de obra", kMoney, StatisticsInt(x.wages2));
    }
}

// --- the rivals ---

void CStatisticsParchment::BuildMerchantSeries(const CGameState& state) {
    const CStatistics& stats = state.statistics;
    const CWorld& world = state.world;
    // Weeks and months share one count for all merchants. For years the longest history among the
    // chosen slots sets the number of points, so that no slot's line is cut short by another's.
    int records = 0;
    if (m_period == kWeeks) records = stats.GetWeeklyCount();
    else if (m_period == kMonths) records = stats.GetMonthlyCount();
    else {
        for (size_t j = 0; j < kSlots; ++j)
            if (const CMerchantHistory* h = stats.FindMerchantHistory(m_merchantSlots[j]))
                records = std::max(records, static_cast<int>(h->yearly.size()));
    }
    m_points = PointsFor(state, m_period, records);
    m_firstPoint = std::max(m_points - records, 0);
    for (size_t j = 0; j < kSlots; ++j) {
        const uint8_t merchant = m_merchantSlots[j];
        // A slot beyond the merchant count is empty and gets no series; a merchant without a
        // history still gets one, but no samples are written to it.
        if (merchant >= world.GetMerchantCount()) continue;
        Series& s = AddSeries(m_colours[j], merchant);
        const CMerchantHistory* h = stats.FindMerchantHistory(merchant);
        if (!h) continue;
        const std::vector<const CMerchantSample*> samples = Samples(*h, m_period, m_points);
        for (int i = m_firstPoint; i < m_points; ++i) {
            const size_t k = static_cast<size_t>(m_points - 1 - i);
            // A merchant with a shorter history has no sample for the older points, and these are
            // passed over.
            if (k >= samples.size()) continue;
            const CMerchantSample& x = *samples[k];
            float v = m_page == 16 ? x.companyValue : m_page == 17 ? static_cast<float>(x.cargoCapacity)
                                                                   : x.totalReputation;
            // Company value and reputation can't go below the chart's bottom edge this way; the
            // capacity of page 17 is taken as it is.
            if (m_page != 17) v = std::max(v, 0.0f);
            s.points[static_cast<size_t>(i)] = v;
        }
    }
}

void CStatisticsParchment::BuildMerchantInfo(const CGameState& state) {
    int64_t count = 0, value = 0, ships = 0, capacity = 0, offices = 0, factories = 0;
    for (const CMerchantHistory& h : state.statistics.GetHistories()) {
        // Takes the newest weekly sample of each history, whichever period is chosen and whoever
        // is in the comparison slots.
        const CMerchantSample& x = h.weekly[h.weeklyIndex % CMerchantHistory::kWeekly];
        ++count;
        // Each value is cut to whole units of 64 and multiplied back after the mean, which makes
        // the result a coarse one. Values of 1000 and 3000 give 15 and 46, together 61; the mean
        // is 30 and the line shows 1920.
        value += static_cast<int64_t>(x.companyValue) / 64;
        ships += x.shipCount;
        capacity += x.cargoCapacity / 8;
        offices += x.officeCount;
        factories += x.factories;
    }
    // Without rivals every mean is 0.
    const int64_t n = std::max<int64_t>(count, 1);
    AddInfo("Competencia", kSymbolColumn, StatisticsInt(count) + " mercaderes");
    AddInfo("Valor medio", kMoney, StatisticsInt(value / n * 64));
    AddInfo("Media de barcos por mercader", kSymbolColumn, StatisticsInt(ships / n));
    // The sum was kept in eighths, so the factor 8 comes back before the change to loads. Dividing
    // by kLoadUnits last loses less than dividing first would.
    AddInfo("Media de capacidad de carga", kSymbolColumn, StatisticsInt(capacity / n * 8 / kLoadUnits) + " ton.");
    AddInfo("Media de oficinas comerciales", kSymbolColumn, StatisticsInt(offices / n));
    AddInfo("Media de fábricas"_cp, kSymbolColumn, StatisticsInt(factories / n));
}

} // namespace velmora
