// A user right-clicks the sheets of an analysis window over a recording the
// program made: the context menu's Cursor display turns the clicked sheet's
// cursors on with their read-out, its Delete takes the clicked sheet, a Y-T
// sheet with its cursors on brings its read-out back when it is selected,
// an object moved in design mode keeps its new place, and a window opened
// after a maximised one closed fills the program's window again.
#include "AnalysisWindowRoad.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/DlgData.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Menu.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <algorithm>

namespace {

using namespace analysisroad;

class AnalysisMenuRoad : public AnalysisWindowRoad {
protected:
    // The recording opened, out of design mode.
    void OpenForAnalysis()
    {
        ASSERT_NO_FATAL_FAILURE(OpenRecording());
        LeaveDesignMode();
    }
    CTreeData* Sheet(int32_t kind) const
    {
        CTreeData* layout = doc->GetActiveDisplayNode();
        return layout ? layout->FindNodeOfKind(kind, 0) : nullptr;
    }
    static QPoint Centre(const platform::Rect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    static QPoint TitleOf(const CTreeData* sheet)
    {
        const TreeRect r = sheet->ObjectRect();
        return {(r.left + r.right) / 2, r.top + 4};
    }
};

TEST_F(AnalysisMenuRoad, TheContextMenuTurnsTheClickedSheetsCursorsOnAndDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenForAnalysis());
    CTreeData* yt = Sheet(TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    ASSERT_EQ(yt->Record().I32(SheetField::kCursorShown), 0);
    Redraw();
    const platform::Rect band = SheetPainter::LoadRect(*yt->FirstChild(), SheetChannelField::kBandRect);
    ASSERT_FALSE(band.IsEmpty());

    // A right drag over the graph opens no menu.
    QTest::mousePress(view->Client(), Qt::RightButton, {}, Centre(band));
    QTest::mouseMove(view->Client(), Centre(band) + QPoint(40, 0));
    QTest::mouseRelease(view->Client(), Qt::RightButton, {}, Centre(band) + QPoint(40, 0));
    Settle(50);
    EXPECT_EQ(ui.Remaining(), 0u);

    std::vector<std::string> items;
    ExpectMenuChoice("Cursor display", &items);
    RightClick(Centre(band));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    EXPECT_NE(std::find(items.begin(), items.end(), "Change channels"), items.end())
        << "a channel of the sheet was clicked";
    EXPECT_NE(std::find(items.begin(), items.end(), "Statistics calc"), items.end());
    EXPECT_EQ(yt->Record().I32(SheetField::kCursorShown), 1);
    ASSERT_TRUE(WaitFor([&] { return doc->GetDataDialog() != nullptr; }, 5000)) << "its read-out opens";
    EXPECT_EQ(doc->GetDataDialogSheet(), yt);
    Redraw();
    Shot(MainWindow(), "analysis-context-cursor-display");

    // Its channel submenu puts another channel on the clicked entry.
    CTreeData* entry = yt->FirstChild();
    ui.ExpectPopup([](const platform::Menu& menu) -> uint32_t {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            if (const platform::Menu* channels = menu.GetSubMenu(i))
                if (channels->GetMenuItemCount() == 32)
                    return channels->GetMenuItemID(2);
        ADD_FAILURE() << "no channel submenu";
        return 0;
    });
    RightClick(Centre(band));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    EXPECT_EQ(entry->Record().I32(SheetChannelField::kChannel), 2) << "CH03 chosen";

    // Delete from the menu of the sheet's title strip: asked, then gone.
    CTreeData* group = yt->Parent();
    const int sheets = group->CountChildren();
    ExpectMenuChoice("Delete");
    ui.ExpectMessage(yt->Name() + "Delete?", platform::IDYES, platform::MB_YESNO);
    RightClick(TitleOf(yt));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    EXPECT_EQ(group->CountChildren(), sheets - 1);
    EXPECT_EQ(doc->GetDataDialog(), nullptr) << "the read-out went with its sheet";
    Redraw();
    Shot(MainWindow(), "analysis-context-deleted");
    CloseWindow();
}

TEST_F(AnalysisMenuRoad, ACommentsOwnMenuOpensItsSettingsAndDeletesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenForAnalysis());
    CTreeData* report = doc->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kReport, 0);
    ASSERT_NE(report, nullptr);
    const int before = report->CountChildren();
    ASSERT_TRUE(ChooseMenu("Cursor", "Character output"));
    ASSERT_TRUE(WaitFor([&] { return report->CountChildren() == before + 1; }));
    CTreeData* comment = report->LastChild();
    ASSERT_EQ(comment->Kind(), TreeKind::kComment);
    Redraw();
    const TreeRect r = comment->ObjectRect();
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);

    std::vector<std::string> items;
    ExpectMenuChoice("Edit", &items);
    RightClick(at);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    EXPECT_EQ(items, (std::vector<std::string>{"Edit", "Delete"}));
    EXPECT_EQ(doc->GetCurrentNode(), comment) << "its settings are shown";

    ExpectMenuChoice("Delete");
    ui.ExpectMessage("Delete?", platform::IDYES, platform::MB_YESNO);
    RightClick(at);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    EXPECT_EQ(report->CountChildren(), before);
    Redraw();
    CloseWindow();
}

TEST_F(AnalysisMenuRoad, SelectingAYtSheetWithItsCursorsOnBringsBackItsReadout)
{
    ASSERT_NO_FATAL_FAILURE(OpenForAnalysis());
    CTreeData* yt = Sheet(TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    yt->Record().SetI32(SheetField::kCursorShown, 1);
    Redraw();
    Click(platform::Point{TitleOf(yt).x(), TitleOf(yt).y()});
    ASSERT_TRUE(WaitFor([&] { return doc->GetDataDialog() != nullptr; }, 5000));
    EXPECT_EQ(doc->GetDataDialogSheet(), yt);
    // The user closes it; selecting another sheet and this one again brings it back.
    doc->GetDataDialog()->Close();
    ASSERT_EQ(doc->GetDataDialog(), nullptr);
    CTreeData* digital = Sheet(TreeKind::kDigitalSheet);
    ASSERT_NE(digital, nullptr);
    Click(platform::Point{TitleOf(digital).x(), TitleOf(digital).y()});
    EXPECT_EQ(doc->GetDataDialog(), nullptr);
    Click(platform::Point{TitleOf(yt).x(), TitleOf(yt).y()});
    ASSERT_TRUE(WaitFor([&] { return doc->GetDataDialog() != nullptr; }, 5000));
    Settle(100);
    Shot(MainWindow(), "analysis-readout-on-selection");
    CloseWindow();
}

TEST_F(AnalysisMenuRoad, AnObjectMovedInDesignModeKeepsItsPlace)
{
    ASSERT_NO_FATAL_FAILURE(OpenForAnalysis());
    CTreeData* digital = Sheet(TreeKind::kDigitalSheet);
    ASSERT_NE(digital, nullptr);
    Redraw();
    QWidget* client = view->Client();
    // Its middle: in design mode the sheet itself is picked (its frame's
    // handles would size it instead).
    const TreeRect r = digital->ObjectRect();
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    ASSERT_TRUE(SysData().IsDesignMode());
    const int32_t left = digital->Record().I32(CTreeRecord::kLayoutRect);
    const QPoint to = at + QPoint(-80, 30);
    bool released = false;
    QTimer::singleShot(0, client, [&] {
        QTest::mouseMove(client, to);
        QTest::mouseRelease(client, Qt::LeftButton, {}, to);
        released = true;
    });
    QTest::mousePress(client, Qt::LeftButton, {}, at);
    ASSERT_TRUE(WaitFor([&] { return released; }, 5000));
    EXPECT_LT(digital->Record().I32(CTreeRecord::kLayoutRect), left) << "moved left in the layout";
    EXPECT_TRUE(doc->IsModified());
    Redraw();
    EXPECT_LT(digital->ObjectRect().left, r.left);
    // Moved, not sized (the layout keeps thousandths of the window: a pixel of rounding).
    EXPECT_NEAR(digital->ObjectRect().right - digital->ObjectRect().left, r.right - r.left, 1);
    Shot(MainWindow(), "analysis-design-move");
    ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    CloseWindow();
}

TEST_F(AnalysisMenuRoad, AWindowOpenedAfterAMaximisedOneClosedFillsTheProgramsWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    ASSERT_TRUE(frame->Widget()->isMaximized());
    CloseWindow();
    Settle(100);
    doc = OpenStoredData(smf);
    ASSERT_NE(doc, nullptr);
    view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(WaitFor([&] { return frame->Widget()->isMaximized(); }, 5000));
    Settle(300);
    Shot(MainWindow(), "analysis-reopened");
    CloseWindow();
}

} // namespace
