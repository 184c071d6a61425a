// A user drives an analysis window over a recording the program made: the
// auto-run control's buttons step the shown position, the data table's
// scroll bars move its rows and columns, the window's menus add and delete
// objects of its settings, the cursor read-out dialog shows the values at
// the sheet's cursors, and File prints the window on one page.
#include "AnalysisWindowRoad.h"

#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgData.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/PrintMargins.h"
#include "app/shell/TreeData.h"
#include "app/shell/tests/PdfPages.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/Printing.h"
#include "platform/ui/PrintPreview.h"

#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "platform/core/File.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>

namespace {

using namespace analysisroad;

TEST_F(AnalysisWindowRoad, TheAutoRunButtonsStepTheShownPosition)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    const int64_t samples = doc->GetTotalSamples();
    ASSERT_GT(samples, 100);
    Redraw();
    CAutoRunCtrl& autoRun = doc->m_autoRun;
    ASSERT_FALSE(autoRun.Bounds().IsEmpty()) << "the control is laid out with the window's furniture";
    EXPECT_EQ(autoRun.Step(), 10) << "0.1 s of samples every 10 ms";
    Shot(MainWindow(), "analysis-control-start");

    // Forward: one sample at once.
    const int64_t start = Position();
    Click(Centre(autoRun.ButtonRect(CAutoRunCtrl::kForward)));
    EXPECT_TRUE(WaitFor([&] { return Position() == start + 1; }, 5000)) << Position();

    // Held: after five ticks it moves faster and faster, and stops with the release.
    const platform::Point forward = Centre(autoRun.ButtonRect(CAutoRunCtrl::kForward));
    QTest::mousePress(view->Client(), Qt::LeftButton, {}, QPoint(forward.x, forward.y));
    EXPECT_TRUE(WaitFor([&] { return Position() >= start + 1 + 1 + 2 + 3 + 4; }, 10000)) << Position();
    QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, QPoint(forward.x, forward.y));
    Settle(300);
    const int64_t held = Position();
    Settle(500);
    EXPECT_EQ(Position(), held) << "the release stops the repeat";
    EXPECT_EQ(autoRun.PressedButton(), 0);

    // Step up, then run: the position steps by the step on every tick.
    Click(Centre(autoRun.ButtonRect(CAutoRunCtrl::kStepUp)));
    EXPECT_EQ(autoRun.Step(), 11);
    const int64_t before = Position();
    Click(Centre(autoRun.ButtonRect(CAutoRunCtrl::kRun)));
    EXPECT_TRUE(autoRun.IsRunning());
    EXPECT_TRUE(WaitFor([&] { return Position() >= before + 3 * 11; }, 10000)) << Position();
    EXPECT_EQ((Position() - before) % 11, 0) << "whole steps";
    Redraw();
    Shot(MainWindow(), "analysis-control-running");
    Click(Centre(autoRun.ButtonRect(CAutoRunCtrl::kRun)));
    EXPECT_FALSE(autoRun.IsRunning());
    Settle(300);
    const int64_t stopped = Position();
    Settle(400);
    EXPECT_EQ(Position(), stopped);
    // The strip's position line follows the shown position.
    Redraw();
    const int32_t w = doc->m_nThumbWidth;
    EXPECT_EQ(doc->m_nThumbCursor, int32_t(__int128(stopped) * (w - 1) / (samples - 1)));
    CloseWindow();
}

TEST_F(AnalysisWindowRoad, TheDataTableScrollsWithItsBars)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    const int64_t samples = doc->GetTotalSamples();
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Data display(D)"));
    EXPECT_TRUE(WaitFor([&] { return doc->GetWaveMode() == 0; }));
    Redraw();
    ASSERT_NE(doc->m_pScrollBar64, nullptr) << "the rows do not fit: the table has its vertical bar";
    ScrollBar64& bar = *doc->m_pScrollBar64;
    EXPECT_EQ(bar.Range(), samples);
    const int page = bar.Page();
    ASSERT_GT(page, 0);
    Shot(MainWindow(), "analysis-data-table");
    const int64_t first = view->TableFirstSample();

    // In design mode a press moves the sheet and the bars stay still.
    LeaveDesignMode();

    // The arrow below: one row.
    Click(Centre(bar.SecondArrowRect()));
    Redraw();
    EXPECT_EQ(view->TableFirstSample(), first + 1);
    // The track below the thumb: one page of rows.
    const platform::Rect thumb = bar.ThumbRect();
    Click(platform::Point{Centre(thumb).x, (thumb.bottom + bar.SecondArrowRect().top) / 2});
    Redraw();
    EXPECT_EQ(view->TableFirstSample(), first + 1 + page);

    // The thumb dragged past the bottom shows the last sample first, and back to the top the first.
    auto drag = [&](int toY) {
        const platform::Point from = Centre(bar.ThumbRect());
        QTest::mousePress(view->Client(), Qt::LeftButton, {}, QPoint(from.x, from.y));
        QMouseEvent move(QEvent::MouseMove, QPointF(from.x, toY), view->Client()->mapToGlobal(QPointF(from.x, toY)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->Client(), &move);
        QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, QPoint(from.x, toY));
        Redraw();
    };
    drag(view->Client()->height() + 500);
    EXPECT_EQ(view->TableFirstSample(), samples - 1);
    Shot(MainWindow(), "analysis-data-table-end");
    drag(-500);
    EXPECT_EQ(view->TableFirstSample(), 0);

    // Held on the arrow: after its five ticks it repeats.
    const platform::Point arrow = Centre(bar.SecondArrowRect());
    QTest::mousePress(view->Client(), Qt::LeftButton, {}, QPoint(arrow.x, arrow.y));
    EXPECT_TRUE(WaitFor([&] { return view->TableFirstSample() >= 4; }, 10000)) << view->TableFirstSample();
    QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, QPoint(arrow.x, arrow.y));

    // Back in waves display the bars take no presses where they were.
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Waves display(W)"));
    Redraw();
    const int64_t kept = view->ScrollPosition64();
    Click(Centre(bar.SecondArrowRect()));
    Redraw();
    EXPECT_EQ(view->ScrollPosition64(), kept);
    CloseWindow();
}

TEST_F(AnalysisWindowRoad, TheMenusAddAndDeleteObjectsOfTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    CTreeData* layout = doc->GetActiveDisplayNode();
    ASSERT_NE(layout, nullptr);
    CTreeData* report = layout->FindNodeOfKind(TreeKind::kReport, 0);
    ASSERT_NE(report, nullptr);
    const int before = report->CountChildren();

    // Character and straight-line output: a comment and a line on the report.
    ASSERT_TRUE(ChooseMenu("Cursor", "Character output"));
    EXPECT_TRUE(WaitFor([&] { return report->CountChildren() == before + 1; }));
    ASSERT_TRUE(ChooseMenu("Cursor", "Straight line output"));
    EXPECT_TRUE(WaitFor([&] { return report->CountChildren() == before + 2; }));
    EXPECT_EQ(report->LastChild()->Kind(), TreeKind::kLine);
    EXPECT_EQ(report->LastChild()->Prev()->Kind(), TreeKind::kComment);
    EXPECT_EQ(doc->GetCurrentNode(), report) << "the report is selected again";
    EXPECT_TRUE(doc->IsModified());
    Redraw();
    Shot(MainWindow(), "analysis-comment-and-line");

    // A new Y-T sheet from the window's menu, then cascade display selects the first one.
    CTreeData* group = doc->CommandSheetGroup();
    ASSERT_NE(group, nullptr);
    const int sheets = group->CountChildren();
    ASSERT_TRUE(doc->OnCmdMsg(33401)) << "New Window > Y-T graph";
    EXPECT_EQ(group->CountChildren(), sheets + 1);
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Cascade display"));
    CTreeData* yt = group->FindNodeOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    EXPECT_TRUE(WaitFor([&] { return doc->GetCurrentNode() == yt; }));
    EXPECT_NE(yt->Record().I32(SheetField::kOverlay), 0) << "cascade display on";
    EXPECT_EQ(view->CurrentSheet(), yt);

    // Delete asks, and the sheet goes; its previous sibling (or its group) is current.
    const std::string name = yt->Name();
    CTreeData* expected = yt->Prev() ? yt->Prev() : yt->Parent();
    ui.ExpectMessage(name + "Delete?", platform::IDNO, platform::MB_YESNO);
    ASSERT_TRUE(ChooseMenu("Analysis", "Delete"));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(group->CountChildren(), sheets + 1) << "No keeps the sheet";
    ui.ExpectMessage(name + "Delete?", platform::IDYES, platform::MB_YESNO);
    ASSERT_TRUE(ChooseMenu("Analysis", "Delete"));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(group->CountChildren(), sheets);
    EXPECT_EQ(doc->GetCurrentNode(), expected);
    Redraw();
    Shot(MainWindow(), "analysis-sheet-deleted");

    // Calculation channels as their settings page adds and deletes them: the
    // one left is renamed after its new place.
    CCalc* calc = doc->GetCalc();
    ASSERT_NE(calc, nullptr);
    CTreeData* calcGroup = doc->GetCalcNode();
    for (const char* formula : {"CH1*2", "CH2+1"}) {
        CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
        inf.SetFormula(formula);
        calc->AddCalcCh(&inf, 1);
        const intptr_t request[2] = {reinterpret_cast<intptr_t>(calcGroup), 0};
        frame->Post(0x0400 + 102, 3, reinterpret_cast<intptr_t>(request));
        Settle(50);
    }
    ASSERT_EQ(calcGroup->CountChildren(), 2);
    EXPECT_EQ(calcGroup->FirstChild()->Name().substr(0, 3), "F1:");
    EXPECT_EQ(calcGroup->LastChild()->Name().substr(0, 3), "F2:");
    const std::string second = calcGroup->LastChild()->Name().substr(3);
    ui.ExpectMessage("Delete?", platform::IDYES, platform::MB_YESNO);
    const intptr_t deleteFirst[1] = {reinterpret_cast<intptr_t>(calcGroup->FirstChild())};
    frame->Post(0x0400 + 102, 4, reinterpret_cast<intptr_t>(deleteFirst));
    EXPECT_TRUE(WaitFor([&] { return calcGroup->CountChildren() == 1; }));
    EXPECT_EQ(calcGroup->FirstChild()->Name(), "F1:" + second);
    EXPECT_EQ(doc->GetCurrentNode(), calcGroup) << "its parent is selected";
    CloseWindow();
}

TEST_F(AnalysisWindowRoad, TheReadoutDialogShowsTheValuesAtTheCursors)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Divided display"));
    CTreeData* yt = doc->GetCurrentNode();
    ASSERT_NE(yt, nullptr);
    ASSERT_EQ(yt->Kind(), TreeKind::kYtSheet);
    ASSERT_TRUE(ChooseMenu("Cursor", "Cursor display"));
    ASSERT_TRUE(WaitFor([&] { return doc->GetDataDialog() != nullptr; }));
    CDlgData* dlg = doc->GetDataDialog();
    EXPECT_EQ(dlg->Sheet(), yt);
    EXPECT_EQ(dlg->Title(), "Cursor View( " + yt->Name() + " )");
    // The cursors placed anew at a third and two thirds of the shown range,
    // as a user would drag them apart.
    yt->Record().SetI32(SheetField::kCursorReset, 1);
    Redraw();
    const CTreeRecord& r = yt->Record();
    const int64_t a = r.I64(SheetField::kCursorA), b = r.I64(SheetField::kCursorB);
    ASSERT_LT(a, b) << "the cursors are placed in the shown range";
    // Times in the window's unit: 10 ms a sample.
    const std::array<std::string, 3> times = dlg->TimeTexts();
    EXPECT_EQ(times[0], std::to_string(a * 10) + " ms");
    EXPECT_EQ(times[1], std::to_string(b * 10) + " ms");
    EXPECT_EQ(times[2], std::to_string((b - a) * 10) + " ms");
    // Each channel's values at the cursors, as the recording holds them.
    CDevice* device = doc->GetDevice(0);
    CDeviceData* data = device->CreateDeviceData();
    const std::vector<CDlgData::Row> rows = dlg->Rows();
    ASSERT_EQ(int(rows.size()), yt->CountCheckedChildren());
    int checked = 0;
    for (const CTreeData* entry = yt->FirstChild(); entry; entry = entry->Next()) {
        if (entry->GetCheck() == 0)
            continue;
        const int c = entry->Record().I32(SheetChannelField::kChannel);
        const CDlgData::Row& row = rows[size_t(checked++)];
        if (c >= kChannels)
            continue; // channels off: nothing recorded for them
        double va = 0.0, vb = 0.0;
        ASSERT_EQ(data->GetValue(a, c + 1, va, 0), 0);
        ASSERT_EQ(data->GetValue(b, c + 1, vb, 0), 0);
        char text[64];
        std::snprintf(text, sizeof text, "%-.4f", va);
        EXPECT_EQ(row.cells[0], text) << entry->Name();
        std::snprintf(text, sizeof text, "%-.4f", vb);
        EXPECT_EQ(row.cells[1], text) << entry->Name();
        std::snprintf(text, sizeof text, "%-.4f", vb - va);
        EXPECT_EQ(row.cells[2], text) << entry->Name();
    }
    device->DeleteDeviceData(data);
    Settle(200);
    Shot(dlg->Widget(), "analysis-cursor-view");
    Shot(MainWindow(), "analysis-cursor-display");

    // Cursor display off closes it; on again opens it; deleting the sheet closes it.
    ASSERT_TRUE(ChooseMenu("Cursor", "Cursor display"));
    EXPECT_EQ(doc->GetDataDialog(), nullptr);
    ASSERT_TRUE(ChooseMenu("Cursor", "Cursor display"));
    ASSERT_NE(doc->GetDataDialog(), nullptr);
    ui.ExpectMessage("Delete?", platform::IDYES, platform::MB_YESNO);
    ASSERT_TRUE(ChooseMenu("Analysis", "Delete"));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(doc->GetDataDialog(), nullptr) << "the dialog went with its sheet";
    CloseWindow();
}

TEST_F(AnalysisWindowRoad, OneCursorDisplayClickShowsTheCursorsOfARecordingJustOpened)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    LeaveDesignMode();
    CTreeData* yt = doc->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    ASSERT_EQ(yt->Record().I32(SheetField::kCursorShown), 0);
    ASSERT_TRUE(ChooseMenu("Cursor", "Cursor display"));
    EXPECT_TRUE(WaitFor([&] { return yt->Record().I32(SheetField::kCursorShown) != 0; }, 5000))
        << "the first click shows them";
    EXPECT_TRUE(WaitFor([&] { return doc->GetDataDialog() != nullptr; }, 5000));
    ASSERT_TRUE(ChooseMenu("Cursor", "Cursor display"));
    EXPECT_TRUE(WaitFor([&] { return yt->Record().I32(SheetField::kCursorShown) == 0; }, 5000))
        << "the second hides them";
    CloseWindow();
}

TEST_F(AnalysisWindowRoad, FileCloseClosesTheAnalysisWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    const std::vector<std::string> items = MenuItems("File");
    ASSERT_NE(std::find(items.begin(), items.end(), "Close(W)"), items.end());
    if (doc->IsModified())
        ui.ExpectMessage(std::filesystem::path(smf).filename().string(), platform::IDNO);
    ASSERT_TRUE(ChooseMenu("File", "Close(W)")) << "File > Close is enabled";
    EXPECT_TRUE(WaitFor([&] { return AnalysisDocument() == nullptr; }, 5000)) << "the window closed";
    frame = nullptr;
    // The project's window has its own Close; the main menu has none.
    const std::vector<std::string> project = MenuItems("File");
    EXPECT_EQ(std::count(project.begin(), project.end(), "Close(W)"), 1);
}

// Printed to a PDF file, the window's page shows the recording but none of
// the buttons that only the mouse uses on screen (the auto-run control).
TEST_F(AnalysisWindowRoad, ThePrintedPageHasNoOnScreenButtons)
{
    const PrintMarginSettings saved = PrintMargins();
    PrintMargins() = PrintMarginSettings{};
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    Redraw();
    ASSERT_FALSE(doc->m_autoRun.Bounds().IsEmpty()) << "the buttons are on screen";
    const std::string pdf = folder.Path("window.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ChooseMenu("File", "Print..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));

    // The same page as the printer draws it, as pixels.
    platform::PrinterSetup setup;
    setup.dpi = 100;
    platform::PrintInfo info;
    ASSERT_TRUE(view->OnPreparePrinting(info));
    platform::Rect area;
    const std::vector<platform::Bitmap> pages =
        platform::RenderPages(setup, info, [&](platform::DrawContext& dc, platform::PrintInfo& i) {
            PrintWindowPage(*view, dc, i);
            area = i.drawArea;
        });
    ASSERT_EQ(pages.size(), 1u);
    const platform::Bitmap& page = pages.front();
    // Where the control stands on screen: the top right corner of the window.
    const int w = area.right - area.left, h = area.bottom - area.top;
    const platform::Rect corner{area.left + 29 * w / 32 + 2, area.top + 2, area.right - 2, area.top + 4 * h / 50 - 2};
    ASSERT_GT(corner.Width(), 10);
    const uint32_t background = page.GetPixel(corner.left, corner.top);
    int other = 0;
    for (int y = corner.top; y < corner.bottom; y += 2)
        for (int x = corner.left; x < corner.right; x += 2)
            other += page.GetPixel(x, y) != background ? 1 : 0;
    EXPECT_EQ(other, 0) << "something is drawn where the buttons stand on screen";
    Redraw();
    EXPECT_FALSE(doc->m_autoRun.Bounds().IsEmpty()) << "still on screen after printing";
    PrintMargins() = saved;
    CloseWindow();
}

TEST_F(AnalysisWindowRoad, PrintPreviewAndPrintingPutTheWindowOnOnePage)
{
    const PrintMarginSettings saved = PrintMargins();
    PrintMargins() = PrintMarginSettings{};
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    ASSERT_TRUE(ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() && Frame().GetPrintPreview()->Widget()->isVisible(); }));
    CMariginPreviewView& preview = *Frame().GetPrintPreview();
    EXPECT_EQ(preview.Preview().PageCount(), 1);
    EXPECT_TRUE(view->IsPreviewBusy());
    EXPECT_FALSE(Frame().QueryCommand(57609).enabled) << "no second preview while one is open";
    Settle(300);
    Shot(preview.Widget(), "analysis-print-preview");

    const std::string previewPdf = folder.Path("analysis-preview.pdf");
    ui.ExpectPrinter([previewPdf](platform::PrinterSetup& s) {
        s.pdfPath = previewPdf;
        return true;
    });
    preview.RunCommand(CMariginPreviewView::ID_PREVIEW_PRINT);
    EXPECT_EQ(PdfPages(previewPdf), 1);
    preview.RunCommand(CMariginPreviewView::ID_PREVIEW_CLOSE);
    EXPECT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() == nullptr && !view->IsPreviewBusy(); }));

    // File > Print: one page, the window drawn inside the margins.
    const std::string pdf = folder.Path("analysis.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ChooseMenu("File", "Print..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));
    std::string bytes;
    ASSERT_TRUE(platform::ReadWholeFile(pdf, bytes));
    EXPECT_GT(bytes.size(), 20000u) << "the page holds the window's drawing";
    PrintMargins() = saved;
    CloseWindow();
}

} // namespace
