/*
 * Checks the layout arithmetic of a parchment chart: its overall size, the places of its columns
 * and cells, and the way back from a point to a cell. The fixture writes three chart sections to
 * one temporary file and loads section 0 before each of its tests, while sections 1 and 2 go into
 * charts of their own to show missing widths and a switched-off heading. The expected numbers
 * follow from the section text, so the two must change together. The last test uses a chart that
 * loads nothing.
 */
#include "parchments/ParchmentChart.h"

#include "2DLib/ScriptCache.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

// Columns 40, 30, 20 wide with gaps 5 and 10: x 100..140, 145..175, 185..205.
// Rows 12 high with gaps 3 below a 20-pixel heading: y 70..82, 85..97, ...
constexpr const char* kCharts =
    "[Chart0]\nColumns = 3\nRows = 4\nFontID = 1\nRowHeight = 12\nRowSpacing = 3\nHeadFontID = 2\n"
    "HeadHeight = 20\nPos = 100 50\nColumnSize = 40 30\t20\nColumnSpacing = 5 10\n"
    "[Chart1]\nColumns = 4\nRows = 2\nRowHeight = 10\nHeadHeight = 8\nColumnSize = 7 9\n"
    "[Chart2]\nColumns = 1\nRows = 1\nRowHeight = 10\nRowSpacing = 2\nHeadFontID = -1\nHeadHeight = 8\n";

class ParchmentChartTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir.Write("chart.ini", kCharts);
        chart.Load("chart.ini", 0);
    }
    // The tests write the same file name anew, so the shared cache is emptied between them.
    void TearDown() override { g_ScriptCache.Clear(); }
    test::TempDir dir{true};
    CParchmentChart chart;
};

TEST_F(ParchmentChartTest, LoadsItsSectionAndDerivesTheSizes) {
    EXPECT_EQ(chart.GetPosition(), (Point3{100, 50, 0}));
    EXPECT_EQ(chart.GetWidth(), 40 + 5 + 30 + 10 + 20);
    // Rows take 48, the three gaps between them 9 and the heading 20, 77 in all; no gap follows
    // the last row.
    EXPECT_EQ(chart.GetHeight(), 4 * 12 + 3 * 3 + 20);
    EXPECT_EQ(chart.GetRect(), (Rect{100, 50, 205, 50 + 77}));
    EXPECT_EQ(chart.GetColumnWidth(3), 0);
    EXPECT_EQ(chart.GetColumnSpacing(-1), 0);

    CParchmentChart short_;
    short_.Load("chart.ini", 1);
    // Missing widths stay 0, and without "HeadFontID" the heading font is 0,
    // so the heading counts in the row positions.
    EXPECT_EQ(short_.GetColumnWidth(1), 9);
    EXPECT_EQ(short_.GetColumnWidth(2), 0);
    EXPECT_EQ(short_.GetHeadFont(), 0);
    Point3 p;
    // Row 1 starts at 18: heading 8, one row of 10, and no spacing because the section gives none.
    ASSERT_TRUE(short_.GetCellOrigin(0, 1, p));
    EXPECT_EQ(p, (Point3{7 * 0, 8 + 10, 0}));
}

TEST_F(ParchmentChartTest, CellsLieBelowTheHeadingAndOutOfRangeIsRefused) {
    Rect r;
    ASSERT_TRUE(chart.GetCellRect(2, 1, r));
    EXPECT_EQ(r, (Rect{185, 85, 205, 97}));
    Point3 p;
    // A column's origin is the top of the chart, heading included, so y is 50 and not 70.
    ASSERT_TRUE(chart.GetColumnOrigin(1, p));
    EXPECT_EQ(p, (Point3{145, 50, 0}));
    EXPECT_FALSE(chart.GetColumnOrigin(3, p));
    EXPECT_FALSE(chart.GetCellRect(0, 4, r));
    EXPECT_FALSE(chart.GetCellRect(-1, 0, r));
}

TEST_F(ParchmentChartTest, HitTestFindsCellsGapsAndEdges) {
    struct Case {
        int x, y;
        bool inside;
        int column, row;
    };
    const Case cases[] = {
        {100, 70, true, 0, 0},    // the first cell's corner
        {139, 81, true, 0, 0},
        {140, 75, true, -1, 0},   // a column's right end is the gap, not the column
        {142, 75, true, -1, 0},   // in the gap
        {145, 75, true, 1, 0},
        {175, 75, true, -1, 0},
        {190, 83, true, 2, -1},   // between two rows
        {190, 85, true, 2, 1},
        {205, 124, true, -1, 3},  // the right edge is inside the table but in no column
        {99, 75, false, -1, -1},
        {150, 69, false, -1, -1}, // on the heading
        {206, 75, false, -1, -1},
        {150, 128, false, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        // Both start at 7, which no case expects, so the misses also prove that HitTest writes -1
        // to both when it returns false.
        int column = 7, row = 7;
        EXPECT_EQ(chart.HitTest({c.x, c.y, 0}, column, row), c.inside);
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
    }
}

TEST_F(ParchmentChartTest, RowCountCountsTheHeadingOnlyWithAHeadingFont) {
    chart.SetRowCount(2);
    EXPECT_EQ(chart.GetHeight(), 2 * 12 + 3 + 20);
    CParchmentChart noHeading;
    noHeading.Load("chart.ini", 2);
    noHeading.SetRowCount(3);
    // The heading font is -1, so HeadHeight is left out: 30 for the rows and 4 for two gaps make
    // 34.
    EXPECT_EQ(noHeading.GetHeight(), 3 * 10 + 2 * 2);
    Point3 p;
    ASSERT_TRUE(noHeading.GetCellOrigin(0, 0, p));
    EXPECT_EQ(p.y, 0);
    chart.Clear();
    EXPECT_EQ(chart.GetHeadFont(), CParchmentChart::kNoHeading);
    EXPECT_EQ(chart.GetWidth(), 0);
    EXPECT_EQ(chart.GetColumnWidth(0), 0);
}

TEST(ParchmentChartBare, ACleanChartLeavesTheHeadingOut) {
    CParchmentChart chart;
    chart.SetRowCount(3);
    EXPECT_EQ(chart.GetHeight(), 0);
    int column = 0, row = 0;
    // Edges count as inside, so even a chart of zero size contains its own corner, though no
    // column or row is hit.
    EXPECT_TRUE(chart.HitTest({0, 0, 0}, column, row));
    EXPECT_EQ(column, -1);
    EXPECT_EQ(row, -1);
}

} // namespace
} // namespace velmora
