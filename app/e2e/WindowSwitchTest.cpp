// A user with several windows open: the project window, two recordings and
// a CSV file. The Window menu lists them and brings the chosen one to the
// front, Ctrl+F6 and Ctrl+Tab go round them, a window taken out of filling
// the program's window keeps a size to work in, every analysis window (the
// CSV file's too) shows the analysis toolbar, and the Cursor View and the
// zoom window of one recording show only while its own window is the active
// one.
#include "AnalysisWindowRoad.h"

#include "app/analysis/DlgData.h"
#include "app/analysis/DlgZoom.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/FilePreviewWnd.h"
#include "framework/dialogs/PageCSV2.h"
#include "framework/dialogs/PageCSV1.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/core/Profile.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/ToolBar.h"

#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

using namespace analysisroad;

class WindowSwitch : public AnalysisWindowRoad {
protected:
    WindowSwitch()
    {
        // The TW8400 series' connection: the program offers .smf, .dat and .csv files.
        platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
    }
    // Opens path from File > Open stored data file while other windows are
    // open; the document of the new window, which is the active one.
    CAnalyseDoc* OpenAnother(const std::string& path)
    {
        ui.ExpectFile(path);
        if (!ChooseMenu("File", "Open stored data file(D)..."))
            return nullptr;
        CAnalyseDoc* opened = nullptr;
        WaitFor([&] {
            opened = dynamic_cast<CAnalyseDoc*>(Frame().GetActiveDocument());
            return opened && opened != doc && opened->FirstView();
        });
        return opened;
    }
    // The items of the Window menu after its own "Close all".
    std::vector<std::string> ListedWindows()
    {
        std::vector<std::string> items = MenuItems("Window");
        auto it = std::find(items.begin(), items.end(), "Close all");
        return it == items.end() ? items : std::vector<std::string>(it + 1, items.end());
    }
    // Ctrl+key (with Shift when backwards) in the active window's view, where a user works.
    void SwitchKey(Qt::Key key, bool backwards = false)
    {
        // The keys go to the program's window, the one the user works in.
        MainWindow()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(MainWindow()));
        QWidget* focus = Frame().GetActiveView()->Widget();
        focus->setFocus();
        QTest::keyClick(focus, key, Qt::ControlModifier | (backwards ? Qt::ShiftModifier : Qt::NoModifier));
        Settle(100);
    }
    platform::Document* Active() { return Frame().GetActiveDocument(); }
};

TEST_F(WindowSwitch, TheWindowMenuAndTheKeyboardSwitchBetweenTheOpenWindows)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording(2, "First"));
    LeaveDesignMode();
    CAnalyseDoc* first = doc;
    platform::Document* project = Project();
    ASSERT_NE(project, nullptr);

    // The first recording's Cursor View.
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Divided display"));
    ASSERT_TRUE(ChooseMenu("Cursor", "Cursor display"));
    ASSERT_TRUE(WaitFor([&] { return first->GetDataDialog() != nullptr; }));
    QWidget* readout = first->GetDataDialog()->Widget();
    ASSERT_TRUE(WaitFor([&] { return readout->isVisible(); }));

    const std::string secondPath = (std::filesystem::path(smf).parent_path() / "Second.smf").string();
    std::filesystem::copy_file(smf, secondPath);
    CAnalyseDoc* second = OpenAnother(secondPath);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(WaitFor([&] { return !readout->isVisible(); }))
        << "the first recording's read-out does not stand over the second's window";

    // The Window menu lists the windows in the order they were opened, the
    // first nine by their digit.
    const std::vector<std::string> listed = ListedWindows();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(listed[1], "2 First.smf");
    EXPECT_EQ(listed[2], "3 Second.smf");
    EXPECT_EQ(listed[0].substr(0, 2), "1 ");
    Settle(300);
    Shot(MainWindow(), "windows-two-recordings");

    ASSERT_TRUE(ChooseMenu("Window", "2 First.smf"));
    EXPECT_TRUE(WaitFor([&] { return Active() == first; }));
    EXPECT_TRUE(WaitFor([&] { return readout->isVisible(); })) << "its read-out comes back with its window";

    // Ctrl+F6 and Ctrl+Tab go on to the next window, round the end; with
    // Shift they go back.
    SwitchKey(Qt::Key_F6);
    EXPECT_EQ(Active(), second);
    SwitchKey(Qt::Key_Tab);
    EXPECT_EQ(Active(), project);
    EXPECT_FALSE(readout->isVisible());
    SwitchKey(Qt::Key_Backtab, true);
    EXPECT_EQ(Active(), second);
    SwitchKey(Qt::Key_F6, true);
    EXPECT_EQ(Active(), first);
    EXPECT_TRUE(WaitFor([&] { return readout->isVisible(); }));

    // Taken out of filling the program's window, a window keeps most of it.
    platform::ChildFrame* secondFrame = second->FirstView()->GetParentFrame();
    secondFrame->Activate();
    secondFrame->Widget()->showNormal();
    Settle(300);
    const QSize client = Frame().ClientArea()->size();
    EXPECT_GE(secondFrame->Widget()->width(), client.width() / 2);
    EXPECT_GE(secondFrame->Widget()->height(), client.height() / 2);
    Shot(MainWindow(), "windows-restored");

    // A CSV file's window has the analysis toolbar as every analysis window has.
    const std::string csv = workDir + "/Pressure.csv";
    {
        std::ofstream out(csv, std::ios::binary);
        out << "Inlet,Outlet\n";
        for (int l = 0; l < 200; ++l)
            out << l % 17 << "," << (l * 3) % 23 << "\r\n";
    }
    ui.ExpectFile(csv);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.Widget()->show();
            dialogtest::Type(sheet.Page1(), CPageCSV1::IDC_SPEED, "10000");
            dialogtest::Type(sheet.Page1(), CPageCSV1::IDC_SKIP, "1");
            dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
            CFilePreviewWnd* preview = sheet.Page2().GetPreview();
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(WaitFor([&] { return !preview->IsReading(); }));
            dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
        },
        "Import CSV file (1/2)");
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    platform::DocTemplate* csvTemplate = App().Docs().FindTemplateById(IDR_ANALYSE_CSV);
    ASSERT_TRUE(WaitFor([&] { return csvTemplate->GetDocumentCount() == 1; })) << SysData().GetMessageText();
    ASSERT_TRUE(WaitFor([&] { return Active() == csvTemplate->GetDocument(0); }));
    platform::ToolBar* analysisBar = Frame().AnalysisToolBar();
    EXPECT_TRUE(WaitFor([&] { return analysisBar->IsVisible(); })) << "the CSV window's toolbar is there";
    EXPECT_FALSE(Frame().ProjectToolBar()->IsVisible());
    EXPECT_EQ(ListedWindows().size(), 4u);
    Settle(300);
    Shot(MainWindow(), "windows-csv-toolbar");

    // The windows close without keeping what they changed.
    for (platform::Document* d : {csvTemplate->GetDocument(0), static_cast<platform::Document*>(second),
                                  static_cast<platform::Document*>(first)}) {
        if (d->IsModified())
            ui.ExpectMessage(d->GetTitle(), platform::IDNO);
        ASSERT_TRUE(d->FirstView()->GetParentFrame()->Close());
    }
    frame = nullptr;
}

// The zoom window of one recording, as its Cursor View, stands only over its
// own window: a rectangle dragged over its Y-T graph opens it, another
// window made active hides it, and it comes back with its own window.
TEST_F(WindowSwitch, AZoomWindowShowsOnlyWhileItsOwnWindowIsTheActiveOne)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording(2, "First"));
    LeaveDesignMode();
    CAnalyseDoc* first = doc;
    CTreeData* sheet = FirstNodeOfKind(first->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->FirstChild(), nullptr);
    Redraw();
    const platform::Rect plot = SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect);
    ASSERT_FALSE(plot.IsEmpty());
    const QPoint from(plot.left + plot.Width() / 4, plot.top + plot.Height() / 8);
    const QPoint to(plot.left + plot.Width() / 2, plot.bottom - plot.Height() / 8);
    QTest::mousePress(view->Client(), Qt::LeftButton, {}, from);
    QTest::mouseMove(view->Client(), from + QPoint(20, 20));
    QTest::mouseMove(view->Client(), to);
    QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, to);
    DlgZoom* zoom = view->ZoomWindow();
    ASSERT_NE(zoom, nullptr) << "the rectangle opened the zoom window";
    ASSERT_TRUE(WaitFor([&] { return zoom->IsWindowVisible(); }));

    const std::string secondPath = (std::filesystem::path(smf).parent_path() / "Second.smf").string();
    std::filesystem::copy_file(smf, secondPath);
    CAnalyseDoc* second = OpenAnother(secondPath);
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(WaitFor([&] { return !zoom->IsWindowVisible(); }))
        << "the first recording's zoom does not stand over the second's window";
    Settle(300);
    Shot(MainWindow(), "windows-zoom-of-another");

    ASSERT_TRUE(ChooseMenu("Window", "2 First.smf"));
    EXPECT_TRUE(WaitFor([&] { return Active() == first; }));
    ASSERT_EQ(view->ZoomWindow(), zoom) << "it stayed open";
    EXPECT_TRUE(WaitFor([&] { return zoom->IsWindowVisible(); })) << "it comes back with its window";
    EXPECT_EQ(zoom->ZoomTarget(), sheet);

    for (platform::Document* d : {static_cast<platform::Document*>(second), static_cast<platform::Document*>(first)}) {
        if (d->IsModified())
            ui.ExpectMessage(d->GetTitle(), platform::IDNO);
        ASSERT_TRUE(d->FirstView()->GetParentFrame()->Close());
    }
    frame = nullptr;
}

} // namespace
