/*
 * Computes the geometry of a table on a parchment: where columns, rows and cells lie, and which
 * cell a point falls in. Load reads sizes, spacings and position from a script section and derives
 * the total width and height. The getters add up the stored widths and spacings from the chart's
 * corner, and HitTest walks the same sums the other way, from a point to a cell. SetPosition and
 * SetRowCount adjust a loaded chart without reading the script again.
 */
#include "parchments/ParchmentChart.h"

#include "2DLib/ScriptCache.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace velmora {

namespace {

// A table never has more columns than fit a screen; a larger count in a
// script is a typing error, not a reason to allocate without end.
constexpr int kMaxColumns = 256;

// Base-10 numbers separated by blanks or tabs into `out`, at most its size;
// the rest stay 0.
void ParseList(const std::string& text, std::vector<int>& out, size_t count) {
    // The caller sizes `out` to at least `count` and fills it with 0 beforehand. Reading stops at
    // the first thing that is not a number, so "12 x 30" gives 12 and leaves the rest at 0.
    const char* p = text.c_str();
    for (size_t i = 0; i < count && *p; ++i) {
        while (*p == ' ' || *p == '\t') ++p;
        if (!*p) break;
        char* end = nullptr;
        long v = std::strtol(p, &end, 10);
        if (end == p) break;
        out[i] = static_cast<int>(std::clamp<long>(v, -1000000, 1000000));
        p = end;
    }
}

} // namespace

CParchmentChart::~CParchmentChart() { Clear(); }

bool CParchmentChart::Load(const std::string& file, unsigned section) {
    const std::string name = "Chart" + std::to_string(section);
    m_columns = std::clamp(g_ScriptCache.GetInt(name, "Columns", 0, file), 0, kMaxColumns);
    m_rows = std::max(g_ScriptCache.GetInt(name, "Rows", 0, file), 0);
    m_rowFont = g_ScriptCache.GetInt(name, "FontID", 0, file);
    m_rowHeight = g_ScriptCache.GetInt(name, "RowHeight", 0, file);
    m_rowSpacing = g_ScriptCache.GetInt(name, "RowSpacing", 0, file);
    m_headFont = g_ScriptCache.GetInt(name, "HeadFontID", 0, file);
    m_headHeight = g_ScriptCache.GetInt(name, "HeadHeight", 0, file);
    unsigned px = 0, py = 0;
    std::string pos = g_ScriptCache.GetString(name, "Pos", "0 0", file);
    // With only one number in the text, it is kept as x and y becomes 0.
    if (std::sscanf(pos.c_str(), "%u %u", &px, &py) < 2) py = 0;
    m_x = static_cast<int>(px);
    m_y = static_cast<int>(py);
    m_z = 0;
    m_columnWidths.assign(m_columns, 0);
    m_columnSpacings.assign(m_columns, 0);
    ParseList(g_ScriptCache.GetString(name, "ColumnSize", "", file), m_columnWidths, m_columns);
    // Only the gaps between columns are read, so the last column's spacing stays 0. The test for
    // no columns keeps -1 from turning into a huge unsigned count.
    ParseList(g_ScriptCache.GetString(name, "ColumnSpacing", "", file), m_columnSpacings,
              m_columns > 0 ? m_columns - 1 : 0);
    m_width = 0;
    for (int i = 0; i < m_columns; ++i) m_width += m_columnWidths[i] + (i + 1 < m_columns ? m_columnSpacings[i] : 0);
    m_height = m_rows * m_rowHeight + (m_rows - 1) * m_rowSpacing + m_headHeight;
    return true;
}

void CParchmentChart::Clear() {
    m_columnWidths.clear();
    m_columnSpacings.clear();
    m_x = m_y = m_z = 0;
    m_rowHeight = m_rows = m_columns = m_rowSpacing = m_rowFont = m_headHeight = m_width = m_height = 0;
    m_headFont = kNoHeading;
}

void CParchmentChart::SetPosition(Point3 point) {
    m_x = point.x;
    m_y = point.y;
    m_z = 0;
}

void CParchmentChart::SetRowCount(int rows) {
    m_rows = rows;
    // HitTest takes the bottom edge from m_height, so it must follow the row count. Four rows of
    // 20 with spacing 2 and a heading of 30 make 80 + 6 + 30 = 116.
    m_height = rows * m_rowHeight + (rows - 1) * m_rowSpacing + (m_headFont != kNoHeading ? m_headHeight : 0);
}

int CParchmentChart::GetColumnWidth(int column) const {
    return column >= 0 && column < m_columns ? m_columnWidths[column] : 0;
}

int CParchmentChart::GetColumnSpacing(int column) const {
    return column >= 0 && column < m_columns ? m_columnSpacings[column] : 0;
}

bool CParchmentChart::GetColumnOrigin(int column, Point3& point) const {
    // On failure `point` is left untouched. The y given is the chart's top, heading included;
    // GetCellOrigin replaces it with the row's own.
    if (column < 0 || column >= m_columns) return false;
    int x = m_x;
    for (int i = 0; i < column; ++i) x += m_columnWidths[i] + m_columnSpacings[i];
    point = {x, m_y, m_z};
    return true;
}

bool CParchmentChart::GetCellOrigin(int column, int row, Point3& point) const {
    if (row < 0 || row >= m_rows || !GetColumnOrigin(column, point)) return false;
    point.y = RowsTop() + row * (m_rowHeight + m_rowSpacing);
    return true;
}

bool CParchmentChart::GetCellRect(int column, int row, Rect& rect) const {
    Point3 p;
    if (!GetCellOrigin(column, row, p)) return false;
    rect = {p.x, p.y, p.x + m_columnWidths[column], p.y + m_rowHeight};
    return true;
}

// True means only that the point lies within the chart below the heading; column or row is still
// -1 when it falls in a gap or exactly on the right or bottom edge.
bool CParchmentChart::HitTest(Point3 point, int& column, int& row) const {
    column = -1;
    row = -1;
    if (point.x < m_x || point.y < m_y + m_headHeight || point.x > m_x + m_width || point.y > m_y + m_height)
        return false;
    int start = m_x;
    for (int i = 0; i < m_columns; ++i) {
        if (start + m_columnWidths[i] > point.x) {
            column = i;
            break;
        }
        start += m_columnWidths[i] + m_columnSpacings[i];
        // The next column starts beyond the point, so it lies in the gap. With the chart at 0,
        // widths 100 and 50 and spacing 5, x = 102 stops here as 105 > 102, while x = 105 goes on
        // and finds column 1.
        if (start > point.x) break;
    }
    int top = RowsTop();
    // Without this test a point above the first row would pass the first comparison in the loop
    // and count as row 0.
    if (point.y >= top) {
        for (int i = 0; i < m_rows; ++i) {
            if (top + m_rowHeight > point.y) {
                row = i;
                break;
            }
            top += m_rowHeight + m_rowSpacing;
            if (top > point.y) break;
        }
    }
    return true;
}

} // namespace velmora
