// Cells as text: copy, cut, paste, drag and drop.
#include <gtest/gtest.h>

#include "app/grid/GridDropTarget.h"
#include "app/grid/tests/GridTestSupport.h"
#include "platform/ui/Clipboard.h"

using namespace platform;
using namespace std::string_literals;

namespace {

// Starts each test with a visible grid of 6 rows and 5 columns, the first of each fixed, whose
// texts name their cell, such as "r2c1". The owner is set last, so nothing the filling might
// notify is in its record.
struct TextGrid : ::testing::Test {
    TestGrid grid{6, 5, 1, 1};
    RecordingOwner owner;
    void SetUp() override
    {
        ShowGrid(grid, 400, 200);
        FillTexts(grid);
        grid.SetOwner(&owner);
    }
};

TEST_F(TextGrid, CopyOfTwoByThreeCellsGivesTheExactBytes)
{
    grid.SetSelectedRange(2, 1, 3, 3);
    const auto source = grid.MakeSelectionDataSource();
    ASSERT_TRUE(source);
    // The s suffix keeps the written \0 as part of the string: the data source carries a
    // terminator, and the clipboard text read back below does not. Tabs separate cells, a newline
    // separates rows, and none follows the last row.
    EXPECT_EQ(source->bytes, "r2c1\tr2c2\tr2c3\nr3c1\tr3c2\tr3c3\0"s);
    grid.OnEditCopy();
    EXPECT_EQ(GetClipboardText(), "r2c1\tr2c2\tr2c3\nr3c1\tr3c2\tr3c3");
}

TEST_F(TextGrid, UnselectedCellsAreEmptyAndHiddenLinesLeftOut)
{
    grid.SetSelectedRange(1, 1, 4, 3);
    // An unselected cell inside the range still takes its place, so row 2 becomes "r2c1" and a
    // tab. The hidden row 3 and column 3 leave no separator at all.
    grid.SetItemState(2, 2, grid.GetItemState(2, 2) & ~GVIS_SELECTED);
    grid.SetRowHeight(3, 0);
    grid.SetColumnWidth(3, 0);
    EXPECT_EQ(grid.MakeSelectionDataSource()->bytes, "r1c1\tr1c2\nr2c1\t\nr4c1\tr4c2\0"s);
    grid.ClearSelection();
    EXPECT_EQ(grid.MakeSelectionDataSource(), nullptr);
}

// Tabs and commas both separate items, and blanks around an item are dropped, so " 4 " is stored
// as "4". The line break at the end of the first case starts no further row: (4, 1) keeps its
// text. Items beyond the last column do not wrap, and lines beyond the last row do not add rows.
TEST_F(TextGrid, PasteSplitsLinesAndItemsAndDropsWhatFallsOutside)
{
    struct Case {
        CCellID at;
        std::string text;
        std::vector<std::pair<CCellID, std::string>> expect;
    } cases[] = {
        {{2, 1}, "1.5,2\r\n3, 4 \r\n", {{{2, 1}, "1.5"}, {{2, 2}, "2"}, {{3, 1}, "3"}, {{3, 2}, "4"}, {{4, 1}, "r4c1"}}},
        {{1, 4}, "a\tb\tc\nd", {{{1, 4}, "a"}, {{2, 4}, "d"}, {{1, 3}, "r1c3"}}},   // the last column
        {{5, 2}, "x\ny\nz", {{{5, 2}, "x"}, {{4, 2}, "r4c2"}}},                   // the last row
    };
    for (const Case& c : cases) {
        // Every case starts from fresh texts, since the checks include neighbours that must have
        // kept theirs.
        FillTexts(grid);
        ASSERT_TRUE(grid.PasteFromDataObject(c.at, c.text, true));
        for (const auto& [cell, text] : c.expect)
            EXPECT_EQ(grid.GetItemText(cell.row, cell.col), text) << c.text << " @" << cell.row << "," << cell.col;
    }
    EXPECT_EQ(grid.GetRowCount(), 6);
    EXPECT_EQ(grid.GetColumnCount(), 5);
}

TEST_F(TextGrid, PastePassesHiddenRowsAndSelectsWhatItPasted)
{
    grid.SetRowHeight(3, 0);
    ASSERT_TRUE(grid.PasteFromDataObject(CCellID(2, 2), "p,q\nr,s", true));
    EXPECT_EQ(grid.GetItemText(3, 2), "r3c2");
    EXPECT_EQ(grid.GetItemText(4, 2), "r");
    // The second line skipped hidden row 3 and went to row 4, so the selection reaches from row 2
    // to row 4 and covers the hidden row too.
    EXPECT_EQ(grid.GetSelectedCellRange(), (CELL_RANGE{2, 2, 4, 3}));
    grid.SetItemState(1, 1, grid.GetItemState(1, 1) | GVIS_READONLY);
    EXPECT_FALSE(grid.PasteFromDataObject(CCellID(1, 1), "no", true));
    EXPECT_EQ(grid.GetItemText(1, 1), "r1c1");
}

TEST_F(TextGrid, PasteCommandUsesTheClipboardAtTheSelection)
{
    SetClipboardText("7\t8");
    // The selection sets the starting point only: its top left cell takes the "7", and the
    // clipboard's single row fills no more than that row.
    grid.SetSelectedRange(4, 2, 5, 3);
    grid.OnEditPaste();
    EXPECT_EQ(grid.GetItemText(4, 2), "7");
    EXPECT_EQ(grid.GetItemText(4, 3), "8");
    grid.SetSelectedRange(1, 1, 1, 2);
    grid.OnEditCut();
    EXPECT_EQ(GetClipboardText(), "r1c1\tr1c2");
    EXPECT_EQ(grid.GetItemText(1, 1), "");
}

TEST_F(TextGrid, DropOnAReadOnlyCellIsRefusedAndControlCopies)
{
    grid.EnableDragAndDrop(true);
    grid.SetItemState(2, 2, grid.GetItemState(2, 2) | GVIS_READONLY);
    const QPoint ro = CellCentre(grid, 2, 2), ok = CellCentre(grid, 3, 3);
    const Point roP{ro.x(), ro.y()}, okP{ok.x(), ok.y()};
    // A read-only target is refused at entering, moving over and dropping alike, so its text
    // cannot change at any stage of the drag.
    EXPECT_EQ(grid.OnDragEnter("v", 0, roP), DROPEFFECT_NONE);
    EXPECT_EQ(grid.OnDragOver("v", 0, roP), DROPEFFECT_NONE);
    EXPECT_FALSE(grid.OnDrop("v", DROPEFFECT_MOVE, roP));
    EXPECT_EQ(grid.GetItemText(2, 2), "r2c2");
    // The effect is worked out anew at each move: holding Control gives a copy, and letting go of
    // it over the same cell gives a move. The highlight set here must be gone after the drop.
    EXPECT_EQ(grid.OnDragOver("v", MK_CONTROL, okP), DROPEFFECT_COPY);
    EXPECT_TRUE(grid.GetItemState(3, 3) & GVIS_DROPHILITED);
    EXPECT_EQ(grid.OnDragOver("v", 0, okP), DROPEFFECT_MOVE);
    EXPECT_TRUE(grid.OnDrop("v", DROPEFFECT_MOVE, okP));
    EXPECT_EQ(grid.GetItemText(3, 3), "v");
    EXPECT_FALSE(grid.GetItemState(3, 3) & GVIS_DROPHILITED);
    grid.EnableDragAndDrop(false);
    EXPECT_EQ(grid.OnDragEnter("v", 0, okP), DROPEFFECT_NONE);
}

TEST_F(TextGrid, AMoveDragClearsTheSourceAndACopyKeepsIt)
{
    grid.EnableDragAndDrop(true);
    // The same cells are dragged under both results; only a drag that ended as a move may blank
    // them. The refill restores the texts before the second pass.
    for (uint32_t effect : {DROPEFFECT_COPY, DROPEFFECT_MOVE}) {
        FillTexts(grid);
        grid.SetSelectedRange(2, 1, 2, 2);
        grid.dragResult = effect;
        grid.StartSelectionDrag();
        EXPECT_EQ(grid.dragged, "r2c1\tr2c2");
        EXPECT_EQ(grid.GetItemText(2, 1), effect == DROPEFFECT_MOVE ? "" : "r2c1");
        EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_NOTHING);
    }
    EXPECT_EQ(owner.Count(GVN_BEGINDRAG), 2);
}

TEST(GridDropTarget, RegistersOnceAndAnswersOnlyForItsGrid)
{
    CGridCtrl grid(3, 3, 1, 1), other(3, 3);
    grid.Create(Rect{0, 0, 100, 100}, nullptr, 1);
    grid.EnableDragAndDrop(true);
    CGridDropTarget& target = *grid.GetDropTarget();
    // The target may already have been registered when drag and drop was enabled. Either way it is
    // registered after this block, so the next attempt must fail.
    if (!target.IsRegistered()) {
        EXPECT_TRUE(target.Register(&grid));
    }
    EXPECT_FALSE(target.Register(&grid));
    EXPECT_TRUE(target.IsRegistered());
    EXPECT_EQ(target.OnDragScroll(&grid, MK_CONTROL), DROPEFFECT_COPY);
    EXPECT_EQ(target.OnDragScroll(&grid, 0), DROPEFFECT_MOVE);
    // The target answers for the grid it was registered with; another grid gets no effect even
    // with Control held.
    EXPECT_EQ(target.OnDragScroll(&other, MK_CONTROL), DROPEFFECT_NONE);
    EXPECT_EQ(target.OnDragOver(&other, "x", 0, Point{50, 50}), DROPEFFECT_NONE);
    CGridDropTarget none;
    EXPECT_FALSE(none.Register(nullptr));
}

} // namespace
