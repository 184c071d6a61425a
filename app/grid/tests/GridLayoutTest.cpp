// Geometry, scrolling, counts, sorting and painting of the grid.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "app/grid/tests/GridTestSupport.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

namespace {

// 1 fixed row and column; row 3 and column 2 hidden.
struct HiddenGrid : ::testing::Test {
    // 12 rows and 6 columns, with row 0 and column 0 fixed.
    TestGrid grid{12, 6, 1, 1};
    void SetUp() override
    {
        ShowGrid(grid, 300, 150);
        for (int32_t r = 0; r < 12; ++r)
            grid.SetRowHeight(r, 20);
        for (int32_t c = 0; c < 6; ++c)
            grid.SetColumnWidth(c, 50);
        grid.SetRowHeight(3, 0);
        grid.SetColumnWidth(2, 0);
        // ShowGrid has already set up the bars, but for the sizes the grid had then. They must be
        // worked out again now that heights, widths and hidden lines have changed.
        grid.ResetScrollBars();
    }
};

TEST_F(HiddenGrid, GeometryCountsHiddenRowsAndColumnsAsZeroWide)
{
    EXPECT_EQ(grid.GetVirtualHeight(), 11 * 20);
    EXPECT_EQ(grid.GetVirtualWidth(), 5 * 50);
    EXPECT_EQ(grid.GetFixedRowHeight(), 20);
    EXPECT_EQ(grid.GetFixedColumnWidth(), 50);
    // Right and bottom are the last pixel inside the cell, so column 1 runs from 50 to 50 + 50 - 1
    // = 99. Row 4 starts at 60 because only rows 0 to 2 add height above it. A hidden cell
    // therefore ends one pixel before it starts.
    struct Case {
        int32_t row, col;
        Rect rect;
    } cases[] = {
        {0, 0, {0, 0, 49, 19}},
        {2, 1, {50, 40, 99, 59}},
        {4, 3, {100, 60, 149, 79}},   // after the hidden row and column
        {3, 2, {100, 60, 99, 59}},    // the hidden cell has no width or height
    };
    for (const Case& c : cases) {
        Rect rc;
        ASSERT_TRUE(grid.GetCellRect(c.row, c.col, rc)) << c.row << "," << c.col;
        EXPECT_EQ(rc, c.rect) << c.row << "," << c.col;
    }
    // Row and column are found independently: (290, 145) is right of the last column, which ends
    // at 249, yet still reports row 8. That row starts at 140, after seven visible rows of 20.
    struct Hit {
        Point p;
        CCellID cell;
    } hits[] = {
        {{10, 10}, {0, 0}}, {{60, 45}, {2, 1}}, {{105, 65}, {4, 3}}, {{-1, 5}, {0, -1}}, {{290, 145}, {8, -1}}, {{240, 145}, {8, 5}},
    };
    for (const Hit& h : hits)
        EXPECT_EQ(grid.GetCellFromPoint(h.p), h.cell) << h.p.x << "," << h.p.y;
    // With false, a point over the fixed cells counts as no cell; the same point gave (0, 0)
    // above.
    EXPECT_EQ(grid.GetCellFromPoint(Point{10, 10}, false), CCellID(-1, -1));
    // Rows run from 0 to 11, so 12 is the first index out of range.
    EXPECT_EQ(grid.GetRowHeight(12), -1);
    EXPECT_FALSE(grid.SetRowHeight(-1, 5));
    EXPECT_FALSE(grid.SetColumnWidth(1, -5));
}

TEST_F(HiddenGrid, ScrollTablesSkipHiddenLines)
{
    // 150 high, 20 fixed: the bar's range is the scrollable height less one.
    const ScrollInfo v = grid.GetScrollInfo(SB_VERT);
    // Of the 12 rows, the fixed one and the hidden one add nothing, which leaves 10 to scroll.
    EXPECT_EQ(v.max, 10 * 20 - 1);
    EXPECT_GT(v.page, 0);
    const CELL_RANGE before = grid.GetVisibleCellRange();
    EXPECT_EQ(before.minRow, 1);
    // Line down from row 1, then twice more: the hidden row 3 is not a step.
    grid.SetFocusCell(1, 1);
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(grid.Widget(), Qt::Key_Down); // focus moves 1 -> 2 -> 4 -> 5
    EXPECT_EQ(grid.GetFocusCell(), CCellID(5, 1));
    // A line is the height of the next row that has one: the hidden row adds nothing.
    struct Step {
        int code;
        // Positions build on one another, so the order of the steps matters. The first expects 20,
        // which also means the key presses left the view at 0: row 5 ends at pixel 99 and was
        // already visible. The bottom is the last position at which a whole page still fits in the
        // range.
        int pos;
    } steps[] = {{SB_LINEDOWN, 20}, {SB_LINEDOWN, 40}, {SB_LINEDOWN, 60}, {SB_LINEUP, 40},
                 {SB_BOTTOM, v.max - v.page + 1}, {SB_TOP, 0}};
    for (const Step& s : steps) {
        grid.OnVScroll(s.code, 0);
        EXPECT_EQ(grid.GetScrollPos(SB_VERT), s.pos) << s.code;
    }
}

TEST(GridWheel, OneNotchWithThreeLinesScrollsThreeLines)
{
    CGridCtrl grid(40, 3, 1, 0);
    ShowGrid(grid, 200, 200);
    grid.SetWheelLines(3);
    grid.ResetScrollBars();
    const int32_t h = grid.GetRowHeight(1);
    // An angle delta of 120 is one notch of a standard wheel; the negative sign turns it towards
    // the user, which scrolls down.
    QWheelEvent down(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.Client(), &down);
    Pump();
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 3 * h);
    // Row 0 is fixed and rows 1 to 3 have scrolled away, so row 4 is the first below the heading.
    EXPECT_EQ(grid.GetTopLeftScrollCell().row, 4);
    QWheelEvent up(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.Client(), &up);
    Pump();
    EXPECT_EQ(grid.GetScrollPos(SB_VERT), 0);
}

TEST(GridCounts, CountChangesClearOrMoveTheFocus)
{
    CGridCtrl grid(10, 4, 2, 1);
    // Each step below starts from the focus and counts the one before it left.
    grid.SetFocusCell(6, 2);
    grid.InsertRow("new", 3); // above the focus: the focus moves down
    EXPECT_EQ(grid.GetFocusCell(), CCellID(7, 2));
    EXPECT_EQ(grid.GetItemText(3, 0), "new");
    // Must leave the focus at row 7 too, since the deletion that follows expects to move it from 7
    // to 6.
    EXPECT_EQ(grid.InsertRow("x", 1), -1); // among the fixed rows: refused
    grid.DeleteRow(4);                      // above: moves up
    EXPECT_EQ(grid.GetFocusCell(), CCellID(6, 2));
    grid.DeleteRow(6); // the focus row itself: no focus
    EXPECT_EQ(grid.GetFocusCell(), CCellID(-1, -1));
    grid.SetFocusCell(5, 3);
    // Leaves rows 0 to 4, so the focus at row 5 has lost its cell.
    grid.SetRowCount(5); // below the focus row
    EXPECT_EQ(grid.GetFocusCell(), CCellID(-1, -1));
    grid.SetRowCount(1); // below the fixed rows: they follow
    EXPECT_EQ(grid.GetFixedRowCount(), 1);
    grid.SetColumnCount(0);
    EXPECT_EQ(grid.GetFixedColumnCount(), 0);
    EXPECT_EQ(grid.GetCell(0, 0), nullptr);
}

TEST(GridCounts, RowWithEmptyHeadingGetsTheFixedRowHeight)
{
    CGridCtrl grid(2, 2, 1, 0);
    // 31 is a marker: it shows whether a new row took its height from the fixed-row default cell
    // or from its heading text.
    grid.GetDefaultCell(true, false)->SetHeight(31);
    // Without a position the row goes to the end, hence index 2 in a grid of two rows.
    const int32_t row = grid.InsertRow("");
    EXPECT_EQ(row, 2);
    EXPECT_EQ(grid.GetRowHeight(row), 31);
    const int32_t named = grid.InsertRow("Heading");
    EXPECT_GT(grid.GetRowHeight(named), 0);
    EXPECT_NE(grid.GetRowHeight(named), 31);
}

TEST(GridCounts, FixedCellsCarryTheirStateBits)
{
    CGridCtrl grid(3, 3, 1, 1);
    EXPECT_EQ(grid.GetItemState(0, 0) & 0x70, GVIS_FIXED | GVIS_FIXEDROW | GVIS_FIXEDCOL);
    EXPECT_EQ(grid.GetItemState(0, 2) & 0x70, GVIS_FIXED | GVIS_FIXEDROW);
    EXPECT_EQ(grid.GetItemState(2, 0) & 0x70, GVIS_FIXED | GVIS_FIXEDCOL);
    // The corner cell loses only its row bit and stays fixed through the column, while (0, 2)
    // loses both of its bits.
    grid.SetFixedRowCount(0);
    EXPECT_EQ(grid.GetItemState(0, 2) & 0x70, 0u);
    EXPECT_EQ(grid.GetItemState(0, 0) & 0x70, GVIS_FIXED | GVIS_FIXEDCOL);
}

TEST(GridSort, SortingTwiceReversesAndKeepsTheFixedRows)
{
    CGridCtrl grid(6, 2, 1, 0);
    ShowGrid(grid, 200, 200);
    const char* names[] = {"head", "delta", "alpha", "echo", "bravo", "charlie"};
    for (int32_t r = 0; r < 6; ++r) {
        grid.SetItemText(r, 0, names[r]);
        // Column 1 and the height both record the row's original index, so a sort that moved only
        // the names would be caught.
        grid.SetItemText(r, 1, std::to_string(r));
        grid.SetRowHeight(r, 10 + r); // heights travel with their rows
    }
    grid.SetHeaderSort(true);
    auto column = [&] {
        std::vector<std::string> out;
        for (int32_t r = 0; r < 6; ++r)
            out.push_back(grid.GetItemText(r, 0));
        return out;
    };
    // The click must land in the heading, which is only 10 pixels high here.
    QTest::mouseClick(grid.Client(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(column(), (std::vector<std::string>{"head", "alpha", "bravo", "charlie", "delta", "echo"}));
    EXPECT_EQ(grid.GetRowHeight(1), 12);     // alpha came from row 2
    EXPECT_EQ(grid.GetItemText(1, 1), "2");  // with its whole row
    EXPECT_TRUE(grid.GetSortAscending());
    QTest::mouseClick(grid.Client(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(column(), (std::vector<std::string>{"head", "echo", "delta", "charlie", "bravo", "alpha"}));
    EXPECT_FALSE(grid.GetSortAscending());
    EXPECT_EQ(grid.GetRowHeight(0), 10);
}

TEST(GridSelection, CellKeysDoNotAliasFromRow65536On)
{
    CGridCtrl grid(65540, 1, 0, 0);
    grid.SetItemState(1, 0, GVIS_SELECTED);
    // 65537 is 65536 + 1, so both rows share their low 16 bits. A key that kept only those would
    // merge the two cells and count one.
    grid.SetItemState(65537, 0, GVIS_SELECTED);
    EXPECT_EQ(grid.GetSelectedCount(), 2);
    // Clearing one of the pair must not clear the other.
    grid.SetItemState(1, 0, 0);
    EXPECT_TRUE(grid.IsCellSelected(65537, 0));
    EXPECT_EQ(grid.GetSelectedCellRange(), (CELL_RANGE{65537, 0, 65537, 0}));
}

TEST(GridPaint, EmptyAndHeadingOnlyGridsPaintTheBackgroundWithoutBars)
{
    for (int32_t rows : {0, 2}) {
        // Passing rows as the fixed count too makes both rows headings in the second round, so
        // nothing is left to scroll.
        CGridCtrl grid(rows, rows ? 3 : 0, rows, 0);
        ShowGrid(grid, 160, 120);
        EXPECT_FALSE(grid.IsScrollBarVisible(SB_VERT));
        EXPECT_FALSE(grid.IsScrollBarVisible(SB_HORZ));
        Bitmap bmp;
        bmp.Create(160, 120);
        DrawContext dc(bmp);
        grid.OnDraw(dc);
        // Near the bottom right corner, beyond the cells.
        EXPECT_EQ(bmp.GetPixel(150, 110), grid.GetGridBkColor());
    }
}

TEST(GridPaint, CellsDrawTheirColoursAndSelection)
{
    CGridCtrl grid(4, 3, 1, 1);
    ShowGrid(grid, 300, 120);
    grid.SetItemBkColour(2, 2, RGB(0, 200, 0));
    grid.SetSelectedRange(1, 1, 1, 1);
    Bitmap bmp;
    bmp.Create(300, 120);
    DrawContext dc(bmp);
    grid.OnDraw(dc);
    auto centre = [&](int32_t r, int32_t c) {
        Rect rc;
        grid.GetCellRect(r, c, rc);
        // Samples two pixels in from the cell's top left corner.
        return bmp.GetPixel(rc.left + 2, rc.top + 2);
    };
    EXPECT_EQ(centre(2, 2), RGB(0, 200, 0));
    EXPECT_EQ(centre(1, 1), COLOR_HIGHLIGHT_VALUE);
    // Neither coloured nor selected, so it shows the default background.
    EXPECT_EQ(centre(2, 1), COLOR_WINDOW_VALUE);
}

} // namespace
