// A grid inside a dialog, driven with keys and the mouse: selection, the key
// table and the edit cycle with its editors.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QImage>
#include <cstdlib>

#include "app/grid/GridCellCombo.h"
#include "app/grid/InPlaceEdit.h"
#include "app/grid/InPlaceList.h"
#include "app/grid/TitleTip.h"
#include "app/grid/tests/GridTestSupport.h"
#include "platform/ui/ChildControls.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

namespace {

// Finds the edit control that is open now. CInPlaceEdit hides its control when it ends, so hidden
// ones are passed over; null means no edit is open.
QLineEdit* OpenEditor(CGridCtrl& grid)
{
    for (QLineEdit* e : grid.Client()->findChildren<QLineEdit*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Places the grid in a dialog for tests that send real key and mouse events. Filling comes before
// the modified flag is reset and the owner is set, so the tests see only what they cause
// themselves. All columns are made 70 pixels wide, which the title tip and divider tests count on.
struct DialogGrid : ::testing::Test {
    TestGrid grid{8, 5, 1, 1};
    RecordingOwner owner;
    std::unique_ptr<GridDialog> host;
    void SetUp() override
    {
        FillTexts(grid);
        grid.SetModified(false);
        grid.SetOwner(&owner);
        host = std::make_unique<GridDialog>(grid);
        for (int32_t c = 0; c < 5; ++c)
            grid.SetColumnWidth(c, 70);
        grid.ResetScrollBars();
    }
    void Click(int32_t row, int32_t col, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(grid.Client(), Qt::LeftButton, mods, CellCentre(grid, row, col));
        Pump();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = {})
    {
        // Keys go to whichever widget has the focus, as they would for a user: the open editor
        // during an edit, the grid otherwise.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : grid.Widget();
        QTest::keyClick(target, key, mods);
        Pump();
    }
};

TEST_F(DialogGrid, LivesInTheDialogAndTakesTheFocus)
{
    EXPECT_EQ(grid.Widget()->window(), host->dialog.Widget());
    Click(2, 2);
    EXPECT_TRUE(grid.HasFocus());
    EXPECT_EQ(grid.GetFocusCell(), CCellID(2, 2));
    EXPECT_EQ(owner.Count(NM_CLICK), 1);
    EXPECT_EQ(owner.commands, 1);
}

TEST_F(DialogGrid, ControlClickAddsAndRemovesCellsKeepingTheRest)
{
    // The drag from (2, 1) to (3, 3) selects two rows of three cells, 6 in all. Control and a
    // click on an unselected cell make it 7, and on a selected one 6 again; the focus cell follows
    // the click in both cases.
    QTest::mousePress(grid.Client(), Qt::LeftButton, {}, CellCentre(grid, 2, 1));
    QTest::mouseMove(grid.Client(), CellCentre(grid, 3, 3));
    QTest::mouseRelease(grid.Client(), Qt::LeftButton, {}, CellCentre(grid, 3, 3));
    Pump();
    EXPECT_EQ(grid.GetSelectedCount(), 6);
    Click(5, 4, Qt::ControlModifier); // added to the selection
    EXPECT_EQ(grid.GetSelectedCount(), 7);
    Click(3, 2, Qt::ControlModifier); // a selected cell: taken out alone
    EXPECT_EQ(grid.GetSelectedCount(), 6);
    EXPECT_FALSE(grid.IsCellSelected(3, 2));
    EXPECT_TRUE(grid.IsCellSelected(2, 1));
    EXPECT_TRUE(grid.IsCellSelected(5, 4));
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
}

// With row 0 and column 0 fixed, the cells in reach are rows 1 to 7 and columns 1 to 4. Row 4 and
// column 3 are hidden, so Down from row 3 goes to row 5, and Tab from column 2 goes to column 4.
TEST_F(DialogGrid, KeyTable)
{
    grid.SetRowHeight(4, 0); // hidden rows and columns are passed over
    grid.SetColumnWidth(3, 0);
    struct Case {
        CCellID from;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        CCellID to;
    } cases[] = {
        {{3, 1}, Qt::Key_Down, {}, {5, 1}},
        {{5, 1}, Qt::Key_Up, {}, {3, 1}},
        {{1, 1}, Qt::Key_Up, {}, {1, 1}},          // not into the fixed row
        {{2, 2}, Qt::Key_Right, {}, {2, 4}},
        {{2, 1}, Qt::Key_Left, {}, {2, 1}},        // not into the fixed column
        {{2, 2}, Qt::Key_Tab, {}, {2, 4}},
        {{2, 4}, Qt::Key_Tab, {}, {3, 1}},         // wraps to the next row
        {{3, 1}, Qt::Key_Backtab, Qt::ShiftModifier, {2, 4}},
        {{3, 4}, Qt::Key_End, {}, {3, 4}},
        {{3, 4}, Qt::Key_Home, {}, {3, 1}},
        {{3, 2}, Qt::Key_Home, Qt::ControlModifier, {1, 1}},
        {{2, 2}, Qt::Key_End, Qt::ControlModifier, {7, 4}},
        {{1, 2}, Qt::Key_PageDown, {}, {7, 2}},    // the view cannot move: the last row
        {{7, 2}, Qt::Key_PageUp, {}, {1, 2}},
    };
    for (const Case& c : cases) {
        // The focus cell and the focus are set again for each case, so that no case depends on
        // where the one before it ended.
        grid.SetFocusCell(c.from);
        grid.SetFocus();
        Key(c.key, c.mods);
        EXPECT_EQ(grid.GetFocusCell(), c.to) << c.from.row << "," << c.from.col << " key " << c.key;
        // Moving about must not open an edit, although the same keys can end one.
        EXPECT_EQ(OpenEditor(grid), nullptr);
    }
}

TEST_F(DialogGrid, TabInTheLastCellLeavesTheGrid)
{
    grid.SetFocusCell(7, 4);
    grid.SetFocus();
    Pump();
    Key(Qt::Key_Tab);
    // The focus cell stays where it was; it is the keyboard focus that goes on to another control.
    EXPECT_EQ(grid.GetFocusCell(), CCellID(7, 4));
    EXPECT_FALSE(grid.HasFocus());
}

TEST_F(DialogGrid, TypingReplacesTheTextAndReturnStoresIt)
{
    Click(2, 2);
    // The "9" opens the edit, and Start selects the old text before sending it on, so it replaces
    // "r2c2". The "5" then goes to the open editor and is added behind it.
    QTest::keyClicks(grid.Widget(), "9");
    Pump();
    QLineEdit* edit = OpenEditor(grid);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "9");
    QTest::keyClicks(edit, "5");
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(2, 2), "95");
    EXPECT_TRUE(grid.GetModified(2, 2));
    // One begin and one end for the whole edit: the focus returning to the grid after Return makes
    // no second report.
    EXPECT_EQ(owner.Count(GVN_BEGINLABELEDIT), 1);
    EXPECT_EQ(owner.Count(GVN_ENDLABELEDIT), 1);
    EXPECT_EQ(OpenEditor(grid), nullptr);
}

TEST_F(DialogGrid, AClickEditsTheFocusCellOnlyOnButtonUp)
{
    // The first click only moves the focus cell. A second press on that cell merely prepares an
    // edit, because it could still turn into a drag; the release opens it with the old text kept.
    Click(3, 3);
    ASSERT_EQ(grid.GetFocusCell(), CCellID(3, 3));
    QTest::mousePress(grid.Client(), Qt::LeftButton, {}, CellCentre(grid, 3, 3));
    Pump();
    EXPECT_EQ(OpenEditor(grid), nullptr);
    EXPECT_EQ(grid.GetMouseMode(), CGridCtrl::MOUSE_PREPARE_EDIT);
    QTest::mouseRelease(grid.Client(), Qt::LeftButton, {}, CellCentre(grid, 3, 3));
    Pump();
    QLineEdit* edit = OpenEditor(grid);
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->text(), "r3c3");
    // Begun by a click: arrows stay inside the editor, Control+arrow leaves.
    Key(Qt::Key_Left);
    EXPECT_NE(OpenEditor(grid), nullptr);
    // Control makes the arrow leave even an edit begun by a click, and the grid then moves its
    // focus cell one row down.
    Key(Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(4, 3));
}

TEST_F(DialogGrid, AnArrowLeavesAnEditBegunByTyping)
{
    Click(2, 1);
    QTest::keyClicks(grid.Widget(), "x");
    Pump();
    ASSERT_NE(OpenEditor(grid), nullptr);
    // Typing began this edit, so m_exitOnArrows is true and a plain Down ends it: the text is
    // stored first, and the focus cell moves to row 3.
    Key(Qt::Key_Down);
    EXPECT_EQ(grid.GetItemText(2, 1), "x");
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 1));
}

TEST_F(DialogGrid, EscapeRestoresTheTextAndReportsKey27)
{
    // Notes the key that comes with the end of an edit, then hands the notification on so that the
    // grid handles it as usual. The cast relies on GRID_DISPINFO beginning with the header.
    struct KeyGrid : TestGrid {
        using TestGrid::TestGrid;
        intptr_t lastKey = -1;
        intptr_t OnEditorNotify(GRID_NMHDR& hdr, uint32_t flags) override
        {
            if (hdr.code == GVN_ENDLABELEDIT)
                lastKey = reinterpret_cast<GRID_DISPINFO&>(hdr).item.lParam;
            return TestGrid::OnEditorNotify(hdr, flags);
        }
    };
    // This grid gets a dialog of its own, apart from the one the fixture made.
    KeyGrid g(4, 3, 1, 1);
    FillTexts(g);
    GridDialog d(g);
    g.SetFocusCell(2, 2);
    g.SetFocus();
    QTest::keyClicks(g.Widget(), "z");
    Pump();
    QLineEdit* edit = OpenEditor(g);
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_Escape);
    Pump();
    // 27 is VK_ESCAPE. CInPlaceEdit put the initial text back before reporting, so the cell reads
    // the same as before.
    EXPECT_EQ(g.lastKey, 27);
    EXPECT_EQ(g.GetItemText(2, 2), "r2c2");
    EXPECT_TRUE(d.dialog.Widget()->isVisible()); // Escape never reached the dialog
}

TEST_F(DialogGrid, OwnerVetoesBeginAndEnd)
{
    // A veto at the beginning keeps the editor from opening at all. A veto at the end lets it open
    // and take the "7", but the cell keeps its old text and is not marked as modified.
    owner.vetoBegin = -1;
    Click(2, 2);
    QTest::keyClicks(grid.Widget(), "7");
    Pump();
    EXPECT_EQ(OpenEditor(grid), nullptr);
    owner.vetoBegin = 0;
    owner.vetoEnd = -1;
    QTest::keyClicks(grid.Widget(), "7");
    Pump();
    ASSERT_NE(OpenEditor(grid), nullptr);
    Key(Qt::Key_Return);
    EXPECT_EQ(grid.GetItemText(2, 2), "r2c2");
    EXPECT_FALSE(grid.GetModified(2, 2));
    // Clearing with Delete is an edit too: refused the same way.
    grid.SetSelectedRange(2, 2, 2, 3);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid.GetItemText(2, 3), "r2c3");
    owner.vetoEnd = 0;
    // With the veto lifted, one Delete over both selected cells clears the writable one and passes
    // over the read-only one.
    grid.SetItemState(2, 3, grid.GetItemState(2, 3) | GVIS_READONLY);
    Key(Qt::Key_Delete);
    EXPECT_EQ(grid.GetItemText(2, 2), "");
    EXPECT_EQ(grid.GetItemText(2, 3), "r2c3"); // read-only keeps its text
}

TEST_F(DialogGrid, ComboCellKeepsATextOutsideItsOptions)
{
    grid.SetCellClass(2, 2, CGridCellCombo::Class());
    auto* cell = dynamic_cast<CGridCellCombo*>(grid.GetCell(2, 2));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetText(), "r2c2"); // the attributes came along
    // The 80 wide letters of the last option would need more than the largest width allowed for
    // the list, so the bound is what gets tested.
    cell->SetOptions({"one", "two", std::string(80, 'W')});
    // Not among the options: the constructor finds no match and sets the text directly, and the
    // box must open with "three".
    cell->SetText("three");
    grid.SetFocusCell(2, 2);
    grid.BeginCellEdit(2, 2, Point{-1, -1}, VK_LBUTTON);
    Pump();
    auto* list = dynamic_cast<CInPlaceList*>(cell->GetEditWnd());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetWindowText(), "three");
    EXPECT_LE(list->GetDroppedWidth(), CInPlaceList::kMaxDroppedWidth);
    EXPECT_EQ(list->GetDroppedWidth(), CInPlaceList::kMaxDroppedWidth); // the long item hit the bound
    list->Control().SetCurSel(1);
    // The click includes the release of Return, which is what ends a combo edit.
    QTest::keyClick(list->Control().Widget(), Qt::Key_Return);
    Pump();
    EXPECT_EQ(grid.GetItemText(2, 2), "two");
    EXPECT_FALSE(cell->IsEditing());
}

TEST_F(DialogGrid, DoubleClickOnTextEditsAndNotifies)
{
    // One double click is enough to open the editor, with no earlier click to put the focus on the
    // cell.
    QTest::mouseDClick(grid.Client(), Qt::LeftButton, {}, CellCentre(grid, 4, 2));
    Pump();
    EXPECT_EQ(owner.Count(NM_DBLCLK), 1);
    EXPECT_NE(OpenEditor(grid), nullptr);
}

TEST_F(DialogGrid, DraggingAColumnDividerHidesTheColumnUnlessHidingIsOff)
{
    for (bool hide : {true, false}) {
        // The first pass leaves the column hidden, so its width has to be restored before the
        // divider can be dragged again.
        grid.SetColumnWidth(2, 70);
        grid.EnableColumnHide(hide);
        Rect rc;
        grid.GetCellRect(0, 2, rc);
        const QPoint divider(rc.right, 5);
        QTest::mouseMove(grid.Client(), divider);
        QTest::mousePress(grid.Client(), Qt::LeftButton, {}, divider);
        // The divider is dragged 10 pixels past the column's own left edge, which asks for a width
        // below zero. It ends at 0 when hiding is allowed and at 1 when it is not, so the column
        // can still be seen and caught.
        QTest::mouseMove(grid.Client(), QPoint(rc.left - 10, 5));
        QTest::mouseRelease(grid.Client(), Qt::LeftButton, {}, QPoint(rc.left - 10, 5));
        Pump();
        EXPECT_EQ(grid.GetColumnWidth(2), hide ? 0 : 1);
    }
}

} // namespace

namespace {

TEST_F(DialogGrid, RendersHeadingsSelectionAndAnOpenEditor)
{
    grid.SetSelectedRange(2, 1, 3, 2);
    grid.SetFocusCell(4, 3);
    // The edit is opened as if 'E' had been typed. It sits at (4, 3), outside the selected block,
    // so the pixel read from (2, 1) shows the selection colour undisturbed.
    grid.BeginCellEdit(4, 3, Point{-1, -1}, 'E');
    Pump();
    ASSERT_NE(OpenEditor(grid), nullptr);
    host->dialog.Widget()->repaint();
    const QImage shot = host->dialog.Widget()->grab().toImage();
    // The picture is saved only when the environment variable names a folder; the checks below run
    // in either case.
    if (const char* dir = std::getenv("KX_SHOTS"))
        shot.save(QString(dir) + "/grid_dialog.png");
    // Cell rectangles count from the grid's client area and the picture from the dialog's corner,
    // so this offset has to be added to each point.
    const QPoint origin = grid.Client()->mapTo(host->dialog.Widget(), QPoint(0, 0));
    Rect sel, head;
    grid.GetCellRect(2, 1, sel);
    grid.GetCellRect(0, 2, head);
    // Three pixels in from the corner keep the sample off the cell's border.
    const QRgb s = shot.pixel(origin + QPoint(sel.left + 3, sel.top + 3));
    EXPECT_EQ(RGB(qRed(s), qGreen(s), qBlue(s)), COLOR_HIGHLIGHT_VALUE);
    const QRgb h = shot.pixel(origin + QPoint(head.left + 3, head.top + 3));
    EXPECT_EQ(RGB(qRed(h), qGreen(h), qBlue(h)), COLOR_BTNFACE_VALUE);
}

} // namespace

namespace {

// The title tip: the whole text of a cut-off cell over the cell itself,
// nothing for a text that fits, and clicks that go through it to the cell.
TEST_F(DialogGrid, TitleTipShowsACutTextAndLetsClicksThrough)
{
    const std::string longText = "a text far too long for a column seventy pixels wide";
    grid.SetItemText(3, 2, longText);
    CTitleTip* tip = grid.GetTitleTip();
    ASSERT_NE(tip, nullptr);

    QTest::mouseMove(grid.Client(), CellCentre(grid, 2, 2)); // "r2c2" fits
    Pump();
    EXPECT_FALSE(tip->IsShown());

    QTest::mouseMove(grid.Client(), CellCentre(grid, 3, 2));
    Pump();
    ASSERT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->Text(), longText);
    Rect cell;
    grid.GetCellRect(3, 2, cell);
    const Rect shown = tip->GetWindowRect();
    const Point cellTl = grid.ClientToScreen(cell.TopLeft());
    // The tip starts one pixel above the cell to make up for its inner margin, and its left edge
    // also depends on the text offset, hence the small tolerances.
    EXPECT_LE(std::abs(shown.top - cellTl.y), 1);
    EXPECT_LE(std::abs(shown.left - cellTl.x), 2);
    EXPECT_GT(shown.Width(), cell.Width()); // wide enough for the whole text

    // The window system hands every press on the tip to the grid below it.
    EXPECT_TRUE(tip->Widget()->windowFlags().testFlag(Qt::WindowTransparentForInput));
    EXPECT_FALSE(tip->Widget()->isActiveWindow());
    // The click reaches cell (3, 2) and hides the tip, although the pointer never left the cell.
    Click(3, 2);
    EXPECT_EQ(grid.GetFocusCell(), CCellID(3, 2));
    EXPECT_FALSE(tip->IsShown());

    QTest::mouseMove(grid.Client(), CellCentre(grid, 3, 2));
    Pump();
    QTest::mouseMove(grid.Client(), CellCentre(grid, 5, 4)); // leaving the cell hides it
    Pump();
    EXPECT_FALSE(tip->IsShown());

    // Once the tips are switched off, the same cut-off text under the pointer must bring up
    // nothing.
    grid.EnableTitleTips(false);
    QTest::mouseMove(grid.Client(), CellCentre(grid, 3, 2));
    Pump();
    EXPECT_FALSE(tip->IsShown());
}

} // namespace
