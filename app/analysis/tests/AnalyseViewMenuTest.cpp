// The analysis view's context menus and its own commands: which menu a right
// click opens for which object (read-out marks, the channel submenu, the edit
// menu of a comment), "Cursor display" and "Statistics calc" on the sheet
// under the click, Delete from the view, the read-out dialog that follows the
// selection of a Y-T sheet, and a design-mode move written into the layout.
#include "AnalyseSwitcherFixture.h"

#include "app/sheetview/SheetViewIds.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/DlgData.h"
#include "app/analysis/DlgZoom.h"
#include "app/shell/ShellIds.h"
#include "app/shell/tests/FakeStatDialog.h"
#include "platform/ui/QtMenu.h"
#include "platform/ui/ScriptedUi.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <array>
#include <cstdlib>

namespace {

using namespace anatest;
namespace F = SheetChannelField;

// Handed to SysData as the factory, so the statistics command shows a fake dialog in place of the
// real one.
std::unique_ptr<IntervalStatDialog> MakeStatDialog() { return std::make_unique<FakeStatDialog>(); }

// Shared set-up for the menu tests. A message box that the script does not expect ends in the
// callback of `ui`, which fails the test. The destructor exists because SysData() outlives a test
// case: the design flag, the statistics dialog and its factory would otherwise leak into the next
// one.
struct MenuCase : SwitcherCase {
    platform::ScriptedUi ui{[](const std::string& r) { ADD_FAILURE() << r; }};
    CTreeData* yt = nullptr;
    CTreeData* digital = nullptr;
    CTreeData* xy = nullptr;

    MenuCase() { ui.Install(); }
    ~MenuCase() override
    {
        SysData().m_bDesignMode = 0;
        // Hidden first, while the dialog still exists, and only then destroyed; the factory is
        // cleared last.
        SysData().ShowIntervalStatDialog(nullptr, 0);
        SysData().m_pIntervalStatDlg.reset();
        SysData().SetIntervalStatFactory(nullptr);
    }
    // The three rectangles tile a layout of 1000 by 1000: Y-T on the left half, digital at the
    // upper right, X-Y at the lower right. The second number of each channel pair counts from 0,
    // so {0, 1} is channel 2.
    void OpenSheets()
    {
        Open();
        SysData().m_bDesignMode = 0;
        yt = AddSheet(TreeKind::kYtSheet, {0, 0, 500, 1000}, {{0, 0}, {0, 1}});
        digital = AddSheet(TreeKind::kDigitalSheet, {500, 0, 1000, 500}, {{0, 0}, {0, 2}});
        xy = AddSheet(TreeKind::kXySheet, {500, 500, 1000, 1000}, {{0, 0}});
        // Drawing works out the pixel rectangles that Inside() and the band centres are read from,
        // so it has to come before any click.
        Render(800, 600);
    }
    static platform::Point Centre(const platform::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // Reads the rectangle of the last drawing. An object added later needs another Render before
    // it can be clicked through this.
    static platform::Point Inside(const CTreeData* node)
    {
        const TreeRect r = node->ObjectRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // A right click without a drag at p: the menu the view would open.
    platform::Menu RightClick(platform::Point p)
    {
        view->OnRButtonDown(platform::MK_RBUTTON, p);
        return view->PrepareContextMenu(p);
    }
    // Asks the view for a command's state as the menu would before showing it. The local `ui`
    // hides the scripted one of the fixture.
    platform::CommandUi ViewUpdate(uint32_t id)
    {
        platform::CommandUi ui;
        ui.id = id;
        view->OnUpdateCmdMsg(ui);
        return ui;
    }
};

TEST_F(MenuCase, TheMenuCarriesTheSheetsReadoutMarksAndTheChannelSubmenu)
{
    OpenSheets();
    CTreeData* ytChannel = yt->FirstChild()->Next(); // channel 2
    yt->Record().SetI32(SheetField::kCursorShown, 1);
    // Maximum and time difference are set and minimum is left out, so a menu that marked every
    // read-out item would fail.
    yt->Record().SetI32(SheetField::kReadoutMask, int32_t(SheetField::kReadMax | SheetField::kReadTDiff));
    // The marks belong to the sheet, so its channel shows the same ones. The submenu needs a
    // channel of a Y-T or digital sheet outside design mode. Its checked item counts from 0: the
    // digital sheet's last channel {0, 2} checks item 2.
    struct Case {
        const char* what;
        CTreeData* picked;
        bool design;
        bool cursor, max, min, tdiff; // the marks
        int channelChecked;           // the channel submenu's checked item; -2: no submenu
    } cases[] = {
        {"Y-T sheet", yt, false, true, true, false, true, -2},
        {"its channel", ytChannel, false, true, true, false, true, 1},
        {"its channel in design mode", ytChannel, true, true, true, false, true, -2},
        {"digital channel", digital->LastChild(), false, false, false, false, false, 2},
        {"X-Y channel", xy->FirstChild(), false, false, false, false, false, -2},
        {"nothing", nullptr, false, false, false, false, false, -2},
    };
    for (const Case& c : cases) {
        SysData().m_bDesignMode = c.design ? 1 : 0;
        // Takes the place of a click, so that menu building is tested apart from finding the
        // object under the mouse.
        view->SetRememberedObject(c.picked);
        const platform::Menu menu = view->BuildContextMenu();
        EXPECT_EQ(menu.IsChecked(ID_ANA_VIEW_CURSOR), c.cursor) << c.what;
        EXPECT_EQ(menu.IsChecked(ID_ANA_READ_MAX), c.max) << c.what;
        EXPECT_EQ(menu.IsChecked(ID_ANA_READ_MIN), c.min) << c.what;
        EXPECT_EQ(menu.IsChecked(ID_ANA_READ_X_DIFF), c.tdiff) << c.what;
        EXPECT_EQ(menu.GetMenuItemID(5), ID_ANA_VIEW_STATISTICS) << c.what;
        // Position 14 stays occupied in either case: a plain command where no channel can be
        // changed, the submenu of 32 channels where one can.
        if (c.channelChecked == -2) {
            EXPECT_EQ(menu.GetMenuItemID(14), ID_OBJECT_CHANNEL_CHANGE) << c.what;
            continue;
        }
        const platform::Menu* channels = menu.GetSubMenu(14);
        ASSERT_NE(channels, nullptr) << c.what;
        EXPECT_EQ(menu.GetMenuString(14, platform::MF_BYPOSITION), "Change channels");
        ASSERT_EQ(channels->GetMenuItemCount(), 32);
        EXPECT_EQ(channels->GetMenuString(31, platform::MF_BYPOSITION), "CH32");
        // Goes through all 32 items, so a second check mark left on another channel is caught as
        // well.
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(channels->IsChecked(ID_CHANNEL_FIRST + uint32_t(i)), i == c.channelChecked) << c.what << i;
    }
}

TEST_F(MenuCase, TheMenuOfAChannelAsTheUserSeesIt)
{
    OpenSheets();
    yt->Record().SetI32(SheetField::kCursorShown, 1);
    const platform::Menu menu = RightClick(Centre(SheetPainter::LoadRect(*yt->FirstChild(), F::kBandRect)));
    QMenu shown;
    platform::FillQMenu(shown, menu);
    const QList<QAction*> actions = shown.actions();
    // One action for each menu item means that positions 0 and 14 below are the same in both
    // menus.
    ASSERT_EQ(actions.size(), menu.GetMenuItemCount());
    EXPECT_EQ(actions[0]->text().toStdString(), "Cursor display");
    EXPECT_TRUE(actions[0]->isChecked());
    EXPECT_NE(actions[14]->menu(), nullptr) << "Change channels";
    // Writes a picture for looking at when the variable names a folder; nothing is expected of it.
    if (const char* dir = std::getenv("KX_SHOTS")) {
        QDir().mkpath(dir);
        shown.adjustSize();
        shown.grab().save(QString::fromStdString(std::string(dir) + "/analysis-context-menu.png"));
    }
}

TEST_F(MenuCase, CursorDisplayActsOnTheSheetUnderTheClickAndBringsItsReadout)
{
    OpenSheets();
    CTreeData* channel = yt->FirstChild();
    const platform::Point at = Centre(SheetPainter::LoadRect(*channel, F::kBandRect));
    // The click lands on a channel, but the command has to act on the sheet above it while the
    // channel stays selected.
    RightClick(at);
    ASSERT_EQ(doc->GetCurrentNode(), channel) << "the right press selects what it hit";
    EXPECT_TRUE(ViewUpdate(ID_ANA_VIEW_CURSOR).enabled);
    EXPECT_EQ(ViewUpdate(ID_ANA_VIEW_CURSOR).check, 0);
    EXPECT_FALSE(ViewUpdate(ID_ANA_VIEW_STATISTICS).enabled) << "no statistics without the cursors";
    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_CURSOR));
    EXPECT_EQ(yt->Record().I32(SheetField::kCursorShown), 1);
    EXPECT_EQ(doc->GetDataDialogSheet(), yt);
    EXPECT_EQ(doc->GetCurrentNode(), channel);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(ViewUpdate(ID_ANA_VIEW_CURSOR).check, 1);

    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_CURSOR));
    EXPECT_EQ(yt->Record().I32(SheetField::kCursorShown), 0);
    EXPECT_EQ(doc->GetDataDialog(), nullptr) << "the read-out goes with the cursors";

    // Only a Y-T sheet has this cursor.
    RightClick(Inside(digital));
    EXPECT_FALSE(ViewUpdate(ID_ANA_VIEW_CURSOR).enabled);
    // The command counts as handled even where it is disabled, and the digital sheet's flag must
    // stay 0.
    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_CURSOR));
    EXPECT_EQ(digital->Record().I32(SheetField::kCursorShown), 0);
}

TEST_F(MenuCase, StatisticsCalcShowsTheDialogForTheSheetAndHidesItAgain)
{
    OpenSheets();
    // The factory has to be in place before the command runs, since the command is what brings the
    // dialog up.
    SysData().SetIntervalStatFactory(MakeStatDialog);
    yt->Record().SetI32(SheetField::kCursorShown, 1);
    const platform::Point at = Centre(SheetPainter::LoadRect(*yt->FirstChild(), F::kBandRect));
    RightClick(at);
    EXPECT_TRUE(ViewUpdate(ID_ANA_VIEW_STATISTICS).enabled);
    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_STATISTICS));
    EXPECT_EQ(SysData().GetIntervalStatState(yt), 2) << "attached to the sheet of the clicked channel";
    EXPECT_EQ(SysData().m_nIntervalStatShow, 1);
    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_STATISTICS));
    EXPECT_EQ(SysData().GetIntervalStatState(yt), 0);
    EXPECT_EQ(SysData().m_nIntervalStatShow, 0);

    // Attached to another sheet: the command hides it.
    CTreeData* other = AddSheet(TreeKind::kYtSheet, {0, 0, 10, 10}, {{0, 0}});
    SysData().ShowIntervalStatDialog(other, 1);
    // No new click was made, so the command still refers to the first sheet's channel. It must
    // hide the dialog rather than move it over, hence state 0 for both sheets.
    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_STATISTICS));
    EXPECT_EQ(SysData().GetIntervalStatState(other), 0);
    EXPECT_EQ(SysData().GetIntervalStatState(yt), 0);
}

TEST_F(MenuCase, ACommentGetsTheEditMenuWhoseCommandsOpenAndDeleteIt)
{
    OpenSheets();
    // A checked comment built by hand. Its rectangle is four 32-bit numbers in a row, left 600,
    // top 100, right 900, bottom 300, which lies within the digital sheet's 500 to 1000 by 0 to
    // 500. The click on it must therefore find the comment before the sheet.
    CTreeRecord rec;
    rec.SetKind(TreeKind::kComment);
    rec.SetCheck(kTreeChecked);
    rec.SetName("Note");
    for (int i = 0; i < 4; ++i)
        rec.SetI32(CTreeRecord::kLayoutRect + 4 * size_t(i), std::array<int32_t, 4>{600, 100, 900, 300}[size_t(i)]);
    // The parent argument puts the node among the report group's children; the delete command
    // below takes it out again.
    auto* comment = new CTreeData(Group(TreeKind::kReport), &rec, nullptr);
    Render(800, 600);
    const platform::Menu menu = RightClick(Inside(comment));
    ASSERT_EQ(view->EditObject(), comment);
    ASSERT_EQ(menu.GetMenuItemCount(), 2);
    EXPECT_EQ(menu.GetMenuString(0, platform::MF_BYPOSITION), "Edit");
    EXPECT_EQ(menu.GetMenuItemID(1), ID_DELETE);
    // Emptied so that the count of 1 below covers just the page built by the Edit command.
    pages.made.clear();
    ASSERT_TRUE(view->OnCmdMsg(ID_ANA_VIEW_EDIT));
    EXPECT_EQ(doc->GetCurrentNode(), comment);
    EXPECT_EQ(pages.made.size(), 1u) << "its settings page is built anew";

    // The question is the object's name followed by "Delete?". It has to be scripted beforehand,
    // because the command waits for the answer before it returns.
    ui.ExpectMessage("NoteDelete?", platform::IDYES, platform::MB_YESNO);
    ASSERT_TRUE(view->OnCmdMsg(ID_DELETE));
    EXPECT_EQ(Group(TreeKind::kReport)->FirstChild(), nullptr);
    EXPECT_EQ(view->EditObject(), nullptr);
    // A sheet right-clicked afterwards gets the window's menu again.
    EXPECT_GT(RightClick(Inside(digital)).GetMenuItemCount(), 2);
}

TEST_F(MenuCase, DeleteFromTheViewTakesTheClickedSheetAndClosesTheZoomWindow)
{
    OpenSheets();
    // Opened on the Y-T sheet although the digital one is deleted: the zoom window has to close
    // whichever sheet goes.
    DlgZoom* zoom = ShowZoomWindow(*view, *yt, ZoomMath::ZoomRequest{}, 0);
    ASSERT_NE(zoom, nullptr);
    ASSERT_EQ(view->ZoomWindow(), zoom);
    const TreeRect r = digital->ObjectRect();
    // A press on a channel's band would select the channel, so this one aims three pixels below
    // the sheet's top edge.
    view->OnRButtonDown(platform::MK_RBUTTON, {(r.left + r.right) / 2, r.top + 3}); // its title strip
    ASSERT_EQ(doc->GetCurrentNode(), digital);
    // No keeps it, and the key asks again.
    ui.ExpectMessage("SheetDelete?", platform::IDNO, platform::MB_YESNO);
    view->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_EQ(view->ZoomWindow(), nullptr) << "the zoom window goes before the tree changes";
    EXPECT_EQ(doc->GetCurrentNode(), digital);
    ui.ExpectMessage("SheetDelete?", platform::IDYES, platform::MB_YESNO);
    view->OnKeyDown(platform::VK_DELETE, 1, 0);
    EXPECT_EQ(yt->Next(), xy) << "the digital sheet is gone";
    // The node behind `digital` is gone by now, so the view may keep no pointer to it, and the
    // test must not use it again.
    EXPECT_EQ(view->ContextObject(), nullptr);
    EXPECT_EQ(view->RememberedObject(), nullptr);
    Render(800, 600); // draws without it
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the zoom window goes
}

TEST_F(MenuCase, SelectingAYtSheetWithItsCursorsShownOpensItsReadout)
{
    OpenSheets();
    CTreeData* second = AddSheet(TreeKind::kYtSheet, {0, 0, 10, 10}, {{0, 1}});
    // With equal names, only a comparison of the nodes themselves can tell the two sheets apart.
    ASSERT_EQ(second->Name(), yt->Name()) << "two sheets of one name";
    CTreeData* plain = AddSheet(TreeKind::kYtSheet, {10, 0, 20, 10}, {{0, 2}});
    yt->Record().SetI32(SheetField::kCursorShown, 1);
    second->Record().SetI32(SheetField::kCursorShown, 1);

    doc->OpenSettingsDialog(yt->FirstChild(), 0);
    EXPECT_EQ(doc->GetDataDialog(), nullptr) << "a channel opens no read-out";
    doc->OpenSettingsDialog(yt, 0);
    CDlgData* first = doc->GetDataDialog();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Sheet(), yt);
    doc->OpenSettingsDialog(digital, 0);
    // The digital sheet in between left the dialog open, so choosing the Y-T sheet again must find
    // it instead of building a second one.
    doc->OpenSettingsDialog(yt, 1);
    EXPECT_EQ(doc->GetDataDialog(), first) << "selected again: the same dialog stays";
    doc->OpenSettingsDialog(second, 0);
    ASSERT_NE(doc->GetDataDialog(), nullptr);
    EXPECT_EQ(doc->GetDataDialogSheet(), second) << "a sheet of the same name is another sheet";
    doc->OpenSettingsDialog(plain, 0);
    EXPECT_EQ(doc->GetDataDialogSheet(), second) << "a sheet without cursors leaves the dialog open";
    doc->GetDataDialog()->Close();
    doc->OpenSettingsDialog(second, 0);
    EXPECT_EQ(doc->GetDataDialogSheet(), second) << "closed by the user, it opens with the next selection";
}

TEST_F(MenuCase, ADesignModeMoveIsWrittenIntoTheLayout)
{
    OpenSheets();
    view->Widget()->show();
    SysData().m_bDesignMode = 1;
    const TreeRect before = digital->ObjectRect();
    const platform::Point from = Inside(digital);
    const QPoint to(from.x - 100, from.y + 40);
    bool released = false;
    // In design mode the press runs its own tracking loop and returns after the release. The timer
    // fires inside that loop and supplies the move and the release; `released` proves that the
    // loop ran.
    QTimer::singleShot(0, view->Client(), [&] {
        QTest::mouseMove(view->Client(), to);
        QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, to);
        released = true;
    });
    // Cleared just before the press, so that the modified flag checked below can come from the
    // move alone. The qualified name calls the base class's version directly.
    doc->platform::Document::SetModifiedFlag(false);
    QTest::mousePress(view->Client(), Qt::LeftButton, {}, QPoint(from.x, from.y));
    ASSERT_TRUE(released);
    EXPECT_FALSE(doc->SheetLayoutTracking()) << "only while the press is tracked";
    EXPECT_TRUE(doc->IsModified());
    // A reference to the live record, so the later reads see what the refresh did. The sheet
    // started at left 500 and top 0; the drag went 100 pixels left and 40 down.
    const CTreeRecord& r = digital->Record();
    EXPECT_LT(r.I32(CTreeRecord::kLayoutRect), 500) << "moved left in the layout";
    EXPECT_GT(r.I32(CTreeRecord::kLayoutRect + 4), 0) << "and down";
    Render(800, 600);
    EXPECT_LT(digital->ObjectRect().left, before.left);
    // The refresh in design mode leaves the layout as it stands.
    const int32_t left = r.I32(CTreeRecord::kLayoutRect);
    view->PeriodicRefresh(1);
    EXPECT_EQ(r.I32(CTreeRecord::kLayoutRect), left);
}

} // namespace
