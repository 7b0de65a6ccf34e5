// How the statistics window draws a chart: the tinted area with its graded
// edges, the time axis below it, the value axis at its left, the lines (the
// first comparison slot on top), the title, the names of lines that have no
// button, and the info lines under the chart.
#include "parchments/StatisticsParchment.h"

#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kChartAlignLeft = 1, kChartAlignRight = 2, kChartAlignCentre = 3;
constexpr int kChartMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr char kChartMonthInitials[12] = {'e', 'f', 'm', 'a', 'm', 'j', 'j', 'a', 's', 'o', 'n', 'd'};
constexpr uint32_t kChartEdgeAlpha[3] = {0xFF000000, 0x7F000000, 0x3F000000};
// The ratio pages count in units this large: their axes show no numbers.
constexpr double kChartRatioUnit = 10000000.0;

void ChartLine(uint32_t colour, float x1, float y1, float x2, float y2) {
    rdx_SetConstantColor(colour);
    rdx_DrawLine(x1, y1, x2, y2);
}

} // namespace

void CStatisticsParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    DrawBackground(p);
    switch (m_page) {
    case kPopulationPage: DrawPopulation(p); return;
    case kBalancePage: DrawBalance(p); return;
    case kSupplyPage: DrawSupply(p); return;
    default: DrawChart(p); return;
    }
}

void CStatisticsParchment::DrawChart(Point3 p) {
    IParchmentPainter& painter = ParchmentPainter();
    const float left = static_cast<float>(p.x + m_lineX);
    const float top = static_cast<float>(p.y + m_chartTop);
    const float width = static_cast<float>(m_chartWidth);
    const float height = static_cast<float>(m_chartHeight);
    const float bottom = top + height;
    rdx_SetConstantColor(kBandColour);
    rdx_FillSolidRect(p.x + m_lineX, p.y + m_chartTop, m_chartWidth, m_chartHeight);
    // The edges: three lines each, fading away from the chart.
    for (int k = 0; k < 3; ++k) {
        const float off = static_cast<float>(k);
        ChartLine(kChartEdgeAlpha[k], left - off, top, left - off, bottom + off);
        ChartLine(kChartEdgeAlpha[k], left - off, bottom + off, left + width, bottom + off);
    }
    DrawTimeAxis(p);
    DrawValueAxis(p);
    // The lines, the last first, so that the first lies on top.
    for (size_t s = m_series.size(); s-- > 0;) {
        const Series& line = m_series[s];
        for (int i = m_firstPoint; i + 1 < m_points; ++i) {
            const float x1 = left + static_cast<float>(i) * m_step;
            const float x2 = left + static_cast<float>(i + 1) * m_step;
            ChartLine(line.colour, x1, bottom - line.points[static_cast<size_t>(i)], x2,
                      bottom - line.points[static_cast<size_t>(i + 1)]);
        }
    }
    DrawTitle(p, m_title);
    // Lines without a button of their own are named in their colour.
    for (size_t j = 0; j < kSlots; ++j) {
        const CKestrelButton& b = m_compare[j];
        if (b.IsVisible() || b.GetText().empty() || b.GetText() == " ") continue;
        painter.Text(m_fontSmall, kChartAlignCentre, b.GetX() - GetX() + p.x + b.GetWidth() / 2,
                     b.GetY() - GetY() + p.y + 5, b.GetText(), m_colours[j]);
    }
    DrawInfoLines(p);
}

void CStatisticsParchment::DrawTimeAxis(Point3 p) {
    if (m_points <= 0) return;
    IParchmentPainter& painter = ParchmentPainter();
    const CWorld& world = State().world;
    const float left = static_cast<float>(p.x + m_lineX);
    const float top = static_cast<float>(p.y + m_chartTop);
    const float bottom = top + static_cast<float>(m_chartHeight);
    const int labelY = static_cast<int>(bottom) + 4;
    // The newest point stands for yesterday's date, this week, this month
    // or this year; each point to its left one step earlier.
    int day = world.day, month = world.month % 12;
    if (--day < 1) {
        month = (month + 11) % 12;
        day = kChartMonthDays[month];
    }
    const int dayCount = static_cast<int>(world.tick / kTicksPerDay);
    int week = (static_cast<int>(world.dayOfYear) - dayCount % 7) / 7;
    int monthBack = world.month % 12;
    int year = world.year;
    float lastLabel = 1e9f;
    for (int i = m_points - 1; i >= 0; --i) {
        const float x = left + static_cast<float>(i) * m_step;
        ChartLine(kGridColour, x, top, x, bottom + 2);
        char text[16] = {};
        switch (m_period) {
        case kDays:
            if (day % 5 == 0) std::snprintf(text, sizeof text, "%i.%i.", day, month + 1);
            if (--day < 1) {
                month = (month + 11) % 12;
                day = kChartMonthDays[month];
            }
            break;
        case kWeeks:
            if (lastLabel - x >= static_cast<float>(m_weekWidth))
                std::snprintf(text, sizeof text, "%02i.", week < 1 ? week + 52 : week);
            if (--week < 1) week += 52;
            break;
        case kMonths:
            text[0] = kChartMonthInitials[monthBack];
            monthBack = (monthBack + 11) % 12;
            break;
        default:
            if (lastLabel - x >= static_cast<float>(m_yearWidth))
                std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(year));
            --year;
            break;
        }
        if (!text[0]) continue;
        painter.Text(m_fontSmall, kChartAlignCentre, static_cast<int>(x), labelY, text, kCaptionText);
        lastLabel = x;
    }
}

void CStatisticsParchment::DrawValueAxis(Point3 p) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const AxisKind kind = KindOf(m_page);
    const float left = static_cast<float>(p.x + m_lineX);
    const float top = static_cast<float>(p.y + m_chartTop);
    const float bottom = top + static_cast<float>(m_chartHeight);
    const int labelX = p.x + m_valueLabelX;
    const int small = metrics.FontHeight(m_fontSmall);
    double unit = 1;
    const char* caption = nullptr;
    switch (kind) {
    case kLoads: unit = 2000, caption = "Carga"; break;
    case kPeople: caption = "Total"; break;
    case kGold: unit = 1000, caption = "Oro"; break;
    case kShips: caption = "Barcos"; break;
    case kShifted:
    case kRatio: unit = kChartRatioUnit; break;
    default: break;
    }
    const double scale = m_scale > 0 ? m_scale : 1.0;
    const double step = ValueStep(unit, scale, 1.5 * small);
    const double stepPixels = step * scale;
    int topLabel = static_cast<int>(bottom);
    for (int k = 1; stepPixels > 0 && bottom - k * stepPixels > top; ++k) {
        const float y = static_cast<float>(bottom - k * stepPixels);
        ChartLine(kGridColour, left, y, left + static_cast<float>(m_chartWidth), y);
        char text[32];
        std::snprintf(text, sizeof text, "%.0f%s", std::floor(k * step / unit), kind == kGold ? "m" : "");
        topLabel = static_cast<int>(y) - small / 2;
        painter.Text(m_fontSmall, kChartAlignRight, labelX, topLabel, text, kCaptionText);
    }
    if (kind == kShifted || kind == kRatio) {
        // Where the zero line lies: the last line of the balance pages.
        const size_t newest = static_cast<size_t>(std::max(m_points - 1, 0));
        const float zero = m_series.empty() ? 0.0f : m_series.back().points[newest];
        const int zeroY = static_cast<int>(bottom - zero) - small / 2;
        // A word at an edge gives way to the zero line's word when the zero
        // line lies at that edge: they would print over each other.
        const bool roomAbove = zeroY >= static_cast<int>(top) + small;
        const bool roomBelow = zeroY + small <= static_cast<int>(bottom) - small;
        if (m_page == 1 || m_page == 2) {
            painter.Text(m_fontSmall, kChartAlignRight, labelX, zeroY, "Mín."_cp, kCaptionText);
            if (roomAbove)
                painter.Text(m_fontSmall, kChartAlignRight, labelX, static_cast<int>(top), "Máx."_cp, kCaptionText);
        } else if (m_page == 3) {
            if (roomAbove) painter.Text(m_fontSmall, kChartAlignRight, labelX, static_cast<int>(top), "Exp.", kCaptionText);
            painter.Text(m_fontSmall, kChartAlignRight, labelX, zeroY, "0", kCaptionText);
            if (roomBelow)
                painter.Text(m_fontSmall, kChartAlignRight, labelX, static_cast<int>(bottom) - small, "Imp.", kCaptionText);
        }
        return;
    }
    painter.Text(m_fontSmall, kChartAlignRight, labelX, static_cast<int>(bottom) - small / 2, "0", kCaptionText);
    // The caption heads the axis: it rises above a value that stands near
    // the top rather than print over it.
    if (caption)
        painter.Text(m_fontSmall, kChartAlignRight, labelX, std::min(static_cast<int>(top) - small / 2, topLabel - small),
                     caption, kCaptionText);
}

void CStatisticsParchment::DrawInfoLines(Point3 p) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const int x = p.x + m_infoX;
    const int right = p.x + m_innerWidth;
    const int small = metrics.FontHeight(m_fontSmall);
    // The symbol column at the right edge: a symbol is 16 pixels wide.
    const int column = right - 20;
    int y = p.y + m_infoY;
    for (const InfoLine& line : m_info) {
        if (y + small > p.y + m_innerHeight) break;
        rdx_SetConstantColor(kBandColour);
        rdx_FillSolidRect(x, y, right - x, small);
        painter.Text(m_fontSmall, kChartAlignLeft, x, y, line.label, kCaptionText);
        switch (line.symbol) {
        case kNoSymbol: painter.Text(m_fontSmall, kChartAlignRight, right, y, line.value, kCaptionText); break;
        case kPercent: painter.Text(m_fontSmall, kChartAlignRight, column, y, line.value + " %", kCaptionText); break;
        case kSymbolColumn: painter.Text(m_fontSmall, kChartAlignRight, column, y, line.value, kCaptionText); break;
        default:
            painter.Text(m_fontSmall, kChartAlignRight, column, y, line.value, kCaptionText);
            DrawSymbol(line.symbol, column + 2, y);
            break;
        }
        y += m_rowHeight;
    }
}

} // namespace velmora
