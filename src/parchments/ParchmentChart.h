#pragma once
// The layout of a table on a parchment or a side menu: a position, rows of
// one height with gaps between them, columns of their own widths and gaps,
// an optional heading row, and the fonts of heading and rows. It draws
// nothing; the windows ask it where a cell lies and which cell is under the
// pointer. Its geometry comes from a "Chart<n>" section of a script, so the
// tables are tuned without touching the code.

#include "2DLib/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CParchmentChart {
public:
    static constexpr int kNoHeading = -1;

    CParchmentChart() = default;
    virtual ~CParchmentChart();

    // Reads section "Chart<section>" of the script; always true. Lists with
    // fewer values than columns leave the remaining ones 0.
    bool Load(const std::string& file, unsigned section);
    void Clear();

    void SetPosition(Point3 point);
    Point3 GetPosition() const { return {m_x, m_y, m_z}; }
    Rect GetRect() const { return {m_x, m_y, m_x + m_width, m_y + m_height}; }

    int GetRowCount() const { return m_rows; }
    // The heading height counts only when the chart has a heading font.
    void SetRowCount(int rows);
    int GetColumnCount() const { return m_columns; }
    int GetColumnWidth(int column) const;
    int GetColumnSpacing(int column) const;
    int GetRowHeight() const { return m_rowHeight; }
    int GetRowSpacing() const { return m_rowSpacing; }
    int GetHeadHeight() const { return m_headHeight; }
    int GetHeadFont() const { return m_headFont; }
    int GetRowFont() const { return m_rowFont; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

    bool GetColumnOrigin(int column, Point3& point) const;
    bool GetCellOrigin(int column, int row, Point3& point) const;
    bool GetCellRect(int column, int row, Rect& rect) const;
    // True when the point lies on the table (below the heading); the column
    // or row is -1 where the point falls into a gap.
    bool HitTest(Point3 point, int& column, int& row) const;

private:
    int RowsTop() const { return m_y + (m_headFont != kNoHeading ? m_headHeight : 0); }

    int m_x = 0, m_y = 0, m_z = 0;
    int m_rowHeight = 0;
    int m_rows = 0;
    int m_columns = 0;
    std::vector<int> m_columnWidths;
    std::vector<int> m_columnSpacings;
    int m_rowSpacing = 0;
    int m_headFont = kNoHeading;
    int m_rowFont = 0;
    int m_headHeight = 0;
    int m_width = 0;
    int m_height = 0;
};

} // namespace velmora
