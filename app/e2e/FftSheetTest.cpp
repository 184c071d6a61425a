// An FFT graph sheet in an analysis window of the running program: a
// recording of sines in noise opened from the menu, a spectrum channel on
// the window's analysis object, an FFT graph sheet added by its command. The
// sheet's node holds the spectrum display bound to that analysis object;
// run and drawn as the sheet view draws it, it shows the sines' peaks.
#include "AppHarness.h"
#include "DialogDriving.h"
#include "RecordingRoad.h"

#include "analysis/AnaChannelInf.h"
#include "analysis/AnalysisDevice.h"
#include "analysis/Wave.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/export/ConvCsvDlg.h"
#include "app/sheetview/SheetFields.h"
#include "app/settings/DlgSheetInput.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "framework/tests/SmfBuilder.h"
#include "graph/DispSpectInf.h"
#include "graph/DisplayChannel.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplaySetDlg.h"
#include "graph/DrawInfo.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QSplitter>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <cmath>
#include <algorithm>
#include <functional>
#include <cstdlib>

namespace {

constexpr int kLines = 20000;
constexpr uint32_t kPeriodMicroseconds = 100; // 10 kHz
constexpr double kVoltsPerCount = 0.001;
constexpr platform::COLORREF kSpectrumColour = 0x00FFFF; // yellow

// 1 kHz at 2 V and 2.5 kHz at 0.5 V over noise of about 0.1 V.
std::vector<uint8_t> Sines()
{
    std::vector<uint8_t> out;
    for (int l = 0; l < kLines; ++l) {
        const double t = l * kPeriodMicroseconds * 1e-6;
        const double n = std::sin(l * 78.233) * 43758.5453;
        const double v = 2.0 * std::sin(2 * M_PI * 1000 * t) + 0.5 * std::sin(2 * M_PI * 2500 * t) +
                         0.2 * (n - std::floor(n) - 0.5);
        uint8_t b[2];
        platform::PutI16LE(b, int16_t(std::lround(v / kVoltsPerCount)));
        out.insert(out.end(), b, b + 2);
    }
    return out;
}

CTreeData* LastFftSheet(CTreeData* node)
{
    CTreeData* found = nullptr;
    for (; node; node = node->Next()) {
        if (node->Kind() == TreeKind::kFftSheet)
            found = node;
        if (CTreeData* below = LastFftSheet(node->FirstChild()))
            found = below;
    }
    return found;
}

class FftSheet : public AppHarness {
protected:
    // Opens a recording of sines from the menu and gives the window's
    // analysis object a linear spectrum of its channel 1.
    void OpenSines()
    {
        platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
        smftest::DeviceSpec device;
        device.period = kPeriodMicroseconds;
        device.channels = {smftest::ChannelSpec{5, 1, kVoltsPerCount, 0.0, "V", 3}};
        device.data = Sines();
        device.samples = kLines;
        smftest::FileSpec file;
        file.period = int32_t(kPeriodMicroseconds);
        file.devices.push_back(device);
        const std::string path = workDir + "/sines.smf";
        smftest::WriteBytes(path, smftest::BuildSmf(file));

        ASSERT_TRUE(StartProgram());
        doc = OpenStoredData(path);
        ASSERT_NE(doc, nullptr);
        ASSERT_NE(doc->GetAnalysisNode(), nullptr);
        CTreeObject* analysisObject = doc->GetAnalysisNode()->Object();
        ASSERT_NE(analysisObject, nullptr);
        analysis = analysisObject->GetAnalysis();
        ASSERT_NE(analysis, nullptr);

        // What the analysis settings dialog would add: a linear spectrum of the
        // recording's channel 1.
        ANA_CHANNEL_INF channel;
        channel.SetType(ANA_LINEAR_SPECTRUM);
        channel.SetWindow(WINDOW_HANNING);
        channel.SetDeviceIndex(0);
        channel.SetChannel(1);
        channel.SetColour(kSpectrumColour);
        ASSERT_NE(analysisObject->AddStoredChannel(channel.data(), channel.size()), 0);
    }

    // Opens the recording as OpenSines does and adds an FFT graph sheet by
    // its command: the sheet and its display.
    void OpenSinesWithFftSheet()
    {
        OpenSines();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(doc->OnCmdMsg(ID_NEW_FFT));
        sheet = LastFftSheet(doc->GetRootNode());
        ASSERT_NE(sheet, nullptr);
        ASSERT_NE(sheet->Object(), nullptr);
        display = sheet->Object()->GetDisplay();
        ASSERT_NE(display, nullptr);
    }

    CAnalyseDoc* doc = nullptr;
    CAnalysisDevice* analysis = nullptr;
    CTreeData* sheet = nullptr;
    CDisplayDevice* display = nullptr;
};

TEST_F(FftSheet, AnAnalysisWindowsFftSheetShowsTheSpectrumOfTheRecording)
{
    OpenSinesWithFftSheet();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(display->GetAnalysisDevice(), analysis);
    // The sheet and its first channel are named by the display.
    EXPECT_EQ(sheet->Name(), "Analysis1");
    ASSERT_NE(sheet->FirstChild(), nullptr);
    EXPECT_EQ(sheet->FirstChild()->Name(), "Analysis:AS1:");

    // Run and drawn as the sheet view does: the analysis through the sheet's
    // object, then a drawing context with the view's fonts and colours.
    sheet->Object()->DoProcess(5000);
    ASSERT_EQ(analysis->GetWaveData(1)->GetAvailable(), 1);
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(900, 600));
    platform::DrawContext dc;
    dc.SelectBitmap(bitmap);
    dc.FillSolidRect(platform::Rect{0, 0, 900, 600}, 0xA0A080);
    platform::Font large, medium, small;
    large.height = 15;
    medium.height = 12;
    small.height = 10;
    CDrawInfo info;
    info.SetDC(&dc);
    info.SetSheetRect(platform::Rect{4, 4, 896, 596});
    info.SetBackColor(0);
    info.SetTitleBarBackColor(0x404040);
    info.SetFrameLineColor(0x606060);
    info.SetLabelFontColor(0xFFFFFF);
    info.SetTitleBarFontColor(0xFFFFFF);
    info.SetDrawTitleInfo(1);
    info.SetLargeFont(&large);
    info.SetMediumFont(&medium);
    info.SetSmallFont(&small);
    info.SetChannelVisible(1, 1);
    info.SetTitleBarHeight(15);
    sheet->Object()->OnDrawGraph(&info);
    if (const char* dir = std::getenv("KX_SHOTS"); dir && *dir)
        bitmap.Save(std::string(dir) + "/fft-sheet-analysis-window.png");

    // The spectrum is drawn in its channel's colour, and the channel's band
    // is where the tree hit-tests it.
    int32_t band[4] = {};
    ASSERT_TRUE(sheet->Object()->GetChannelRect(1, band));
    const QImage& image = *bitmap.Image();
    int spectrumPixels = 0;
    for (int y = band[1]; y < band[3]; ++y)
        for (int x = band[0]; x < band[2]; ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFF00) // 0x00BBGGRR yellow as RGB
                ++spectrumPixels;
    EXPECT_GT(spectrumPixels, 200);

    ui.ExpectMessage("sines.smf", platform::IDNO);
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
    EXPECT_EQ(AnalysisDocument(), nullptr);
}

TEST_F(FftSheet, TheFftGraphsNameIsTypedInPlaceAndItsCursorLineDraggedInTheWindow)
{
    OpenSinesWithFftSheet();
    if (HasFatalFailure())
        return;
    // The graph over the whole window, outside design mode.
    CTreeRecord& rec = sheet->Record();
    for (int i = 0; i < 4; ++i)
        rec.SetI32(CTreeRecord::kLayoutRect + 4 * i, i == 1 ? 80 : i >= 2 ? 1000 : 0);
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr);
    view->GetParentFrame()->Widget()->showMaximized();
    Settle(300);
    if (SysData().IsDesignMode()) {
        ASSERT_TRUE(ChooseMenu("Analysis", "Design mode"));
    }
    QWidget* client = view->Client();
    // Where the user sees the graph's name, and a cursor line.
    platform::Point name{-1, -1}, line{-1, -1};
    // The position where a whole block of samples lies behind it, as the
    // strip's position line would be put there.
    doc->m_nRequestPos = 5000;
    doc->m_nDispRequest = 3;
    ASSERT_TRUE(WaitFor([&] { return doc->GetDisplayRange().current == 5000; }, 5000));
    ASSERT_TRUE(WaitFor([&] {
        view->Invalidate(false);
        Settle(50);
        for (int y = 0; y < client->height() && name.x < 0; y += 2)
            for (int x = 0; x < client->width() / 2 && name.x < 0; x += 2)
                if (display->GetAnalysisItemIndex({x, y}) == 1)
                    name = {x, y};
        return name.x >= 0;
    }, 10000)) << "the graph shows its name";
    const int graph = display->GetAnalysisChannel(name);
    ASSERT_GT(graph, 0);

    // The click selects the graph's channel and opens no dialog of its own:
    // only the name's editor.
    ui.ExpectDialog([](platform::Dialog& d) {
        auto& box = static_cast<CDlgSheetInput&>(d);
        auto* edit = qobject_cast<QLineEdit*>(box.Control(CDlgSheetInput::IDC_TEXT));
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, "Motor bearing");
        QTest::keyClick(edit, Qt::Key_Return);
        if (!d.IsEnded())
            d.PressEnter();
    });
    QTest::mouseClick(client, Qt::LeftButton, {}, QPoint(name.x, name.y));
    EXPECT_EQ(ui.Remaining(), 0u) << "the editor opened at the name";
    EXPECT_EQ(display->GetAnalysisItemName(graph, 1), "Motor bearing");

    // A cursor line pressed and dragged to the right follows the mouse.
    ASSERT_EQ(display->GetCursorLineCount(), 2) << "the sheet's two measuring cursors";
    platform::Rect band;
    display->GetChannelRect(display->GetAnalysisChannel(name), band);
    const int y = (band.top + band.bottom) / 2;
    for (int x = band.left; x < band.right && line.x < 0; ++x)
        if (display->GetOnCursorLine({x, y}) == 1)
            line = {x, y};
    ASSERT_GE(line.x, 0) << "cursor line 1 is drawn";
    const double hz = display->GetCursorHz(1);
    const platform::Point to{line.x + band.Width() / 4, y};
    QTest::mousePress(client, Qt::LeftButton, {}, QPoint(line.x, y));
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(client, QPoint(line.x + (to.x - line.x) * step / 4, y));
    QTest::mouseRelease(client, Qt::LeftButton, {}, QPoint(to.x, y));
    EXPECT_GT(display->GetCursorHz(1), hz) << "moved to a higher frequency";
    EXPECT_EQ(display->GetOnCursorLine({to.x, y}), 1) << "the line stands where it was dropped";
    view->Invalidate(false);
    Settle(100);
    Shot(MainWindow(), "analysis-fft-cursor-dragged");

    ui.ExpectMessage("sines.smf", platform::IDNO);
    ASSERT_TRUE(view->GetParentFrame()->Close());
}

// The rows of a CSV file after the one that begins with title.
std::vector<std::vector<std::string>> RowsAfter(const std::string& path, const std::string& title)
{
    std::vector<std::vector<std::string>> rows = CsvRows(path);
    auto at = std::find_if(rows.begin(), rows.end(), [&](const auto& r) { return !r.empty() && r[0] == title; });
    return at == rows.end() ? std::vector<std::vector<std::string>>{} : std::vector(at + 1, rows.end());
}

// File > Data conversion over the analysis window writes what the window
// shows: on the frequency axis the spectrum its FFT graph draws, value for
// value; on the time axis "Between cursors" the samples from one cursor of
// its Y-T sheet to the other, both included.
TEST_F(FftSheet, DataConversionWritesTheWindowsSpectrumAndTheSamplesBetweenItsCursors)
{
    OpenSinesWithFftSheet();
    if (HasFatalFailure())
        return;
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr);
    view->GetParentFrame()->Widget()->showMaximized();
    Settle(300);
    doc->m_nRequestPos = 5000;
    doc->m_nDispRequest = 3;
    ASSERT_TRUE(WaitFor([&] {
        view->Invalidate(false);
        Settle(50);
        const CWave* wave = analysis->GetWaveData(1);
        return doc->GetDisplayRange().current == 5000 && wave && wave->GetAvailable() == 1;
    }, 10000)) << "the sheet shows the spectrum";
    // The X axis's numbers stand under the graph, readable on the window's
    // white sheet.
    platform::Rect band;
    display->GetChannelRect(1, band);
    ASSERT_FALSE(band.IsEmpty());
    const QImage shown = view->Client()->grab().toImage();
    int dark = 0;
    for (int y = band.bottom - 11; y < band.bottom; ++y)
        for (int x = band.left; x < band.right; ++x)
            dark += qGray(shown.pixel(x, y)) < 64 ? 1 : 0;
    EXPECT_GT(dark, 20) << "the X axis shows its numbers";
    Shot(MainWindow(), "analysis-fft-axis-numbers");

    const CWave* wave = analysis->GetWaveData(1);
    std::vector<double> drawn;
    for (int i = 0; i < wave->GetViewDataSize(); ++i)
        drawn.push_back(std::abs(wave->GetYComplexData(i)));

    // The cursors of the window's Y-T sheet, the later one first.
    CTreeData* yt = doc->GetWindowNode()->FindNodeOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    yt->Record().SetI32(SheetField::kCursorReset, 0);
    yt->Record().SetI64(SheetField::kCursorA, 1250);
    yt->Record().SetI64(SheetField::kCursorB, 1000);

    // File > Data conversion: fill sets the dialog up, then Execute runs and
    // the dialog is left; the conversion's message is answered.
    auto convert = [&](const std::function<void(CConvCsvDlg&)>& fill, const std::string& csv) {
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                auto& dlg = static_cast<CConvCsvDlg&>(d);
                dlg.Widget()->show();
                fill(dlg);
                dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
                dlg.SetText(CConvCsvDlg::IDC_DESTINATION, csv);
                dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
                Shot(dlg.Widget(), "csv-dialog-" + platform::FileName(csv));
                dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
                dlg.PressEscape();
            },
            "Conversion");
        ui.ExpectMessage("CSV file is created.", platform::IDOK);
        ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
        ASSERT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    };

    const std::string spectrumCsv = workDir + "/spectrum.CSV";
    convert(
        [&](CConvCsvDlg& dlg) {
            dlg.CheckRadioButton(CConvCsvDlg::IDC_TIME_AXIS, CConvCsvDlg::IDC_FREQUENCY_AXIS,
                                 CConvCsvDlg::IDC_FREQUENCY_AXIS);
            dlg.Fire(CConvCsvDlg::IDC_FREQUENCY_AXIS, platform::Notify::Clicked);
            ASSERT_EQ(dlg.GetCount(CConvCsvDlg::IDC_SOURCES), 1) << "the window's analysis is offered";
            EXPECT_EQ(dlg.GetItemText(CConvCsvDlg::IDC_SOURCES, 0), "Analysis");
            EXPECT_EQ(dlg.GetText(CConvCsvDlg::IDC_AVAILABLE), "(0 - " + std::to_string(drawn.size() - 1) + ")");
            EXPECT_TRUE(dlg.IsEnabled(CConvCsvDlg::IDC_ADD_ALL));
        },
        spectrumCsv);
    if (HasFatalFailure())
        return;
    const std::vector<std::vector<std::string>> spectrum = RowsAfter(spectrumCsv, "Point");
    ASSERT_EQ(spectrum.size(), drawn.size()) << spectrumCsv;
    for (size_t i = 0; i < drawn.size(); ++i) {
        ASSERT_EQ(spectrum[i].size(), 2u) << "row " << i;
        EXPECT_EQ(spectrum[i][0], std::to_string(i));
        ASSERT_NEAR(std::stod(spectrum[i][1]), drawn[i], 1e-6 + 1e-6 * drawn[i]) << "row " << i;
    }

    const std::string cursorsCsv = workDir + "/cursors.CSV";
    convert(
        [&](CConvCsvDlg& dlg) {
            dlg.SetCurSel(CConvCsvDlg::IDC_RANGE_SOURCE, 2);
            dlg.Fire(CConvCsvDlg::IDC_RANGE_SOURCE, platform::Notify::SelChange);
            EXPECT_EQ(dlg.GetItemText(CConvCsvDlg::IDC_RANGE_SOURCE, 2), "Between cursors");
            EXPECT_EQ(dlg.GetText(CConvCsvDlg::IDC_FROM), "1000");
            EXPECT_EQ(dlg.GetText(CConvCsvDlg::IDC_TO), "1250");
        },
        cursorsCsv);
    if (HasFatalFailure())
        return;
    const std::vector<std::vector<std::string>> samples = RowsAfter(cursorsCsv, "Point");
    ASSERT_EQ(samples.size(), 251u) << cursorsCsv;
    EXPECT_EQ(samples.front().front(), "1000");
    EXPECT_EQ(samples.back().front(), "1250");
    const std::vector<std::vector<std::string>> all = CsvRows(cursorsCsv);
    EXPECT_NE(std::find(all.begin(), all.end(), std::vector<std::string>{"Channel Count", "1"}), all.end());

    ui.ExpectMessage("sines.smf", platform::IDNO);
    ASSERT_TRUE(view->GetParentFrame()->Close());
}

// The FFT sheet's page in the window's settings pane: every control stands
// whole in the pane, which keeps its width; ticking "X axis" lets the user
// choose the axis's scale and range, and a logarithmic axis with preset
// limits chosen there goes to the sheet and its channels.
TEST_F(FftSheet, TheFftSheetPageFitsThePaneAndItsXAxisTakesALogScale)
{
    OpenSinesWithFftSheet();
    if (HasFatalFailure())
        return;
    MainWindow()->resize(1600, 1000);
    auto* frame = dynamic_cast<CAnalyseFrame*>(doc->FirstView()->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    ASSERT_TRUE(WaitFor([&] { return frame->SettingsPane() && frame->SettingsPane()->ItemOf(sheet); }, 5000));
    CSettingsPane* pane = frame->SettingsPane();
    auto* outer = qobject_cast<QSplitter*>(pane->Widget());
    ASSERT_NE(outer, nullptr);
    Settle(200);
    const int paneWidth = outer->sizes().value(0);

    dialogdriving::ClickNode(*pane, sheet);
    auto* page = dynamic_cast<CDisplaySetDlg*>(display->GetSettingDialog());
    ASSERT_TRUE(WaitFor([&] {
        return page && page->Widget() && page->Widget()->isVisible() && pane->PageHost()->isAncestorOf(page->Widget());
    }, 5000)) << "the sheet's page shows in the pane";
    Settle(300);
    Shot(pane->Widget(), "fft-sheet-page-in-pane");
    EXPECT_LE(outer->sizes().value(0), paneWidth) << "the page leaves the pane its width";

    // Every control shown stands whole across the pane, its text unclipped.
    auto wholeAcross = [&](const char* when) {
        for (QWidget* control : page->Widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!control->isVisible())
                continue;
            const QRect seen = control->visibleRegion().boundingRect();
            if (seen.isEmpty())
                continue; // scrolled out of sight below: the pane scrolls down to it
            EXPECT_EQ(seen.left(), 0) << when << ": " << control->metaObject()->className();
            EXPECT_EQ(seen.right(), control->width() - 1)
                << when << ": " << control->metaObject()->className() << " cut on the right";
            if (auto* button = qobject_cast<QPushButton*>(control)) {
                EXPECT_LT(button->fontMetrics().horizontalAdvance(button->text()), button->width() - 6)
                    << button->text().toStdString();
            }
        }
    };
    wholeAcross("opened");

    // "X axis", confirmed: its scale, range and number format can be chosen.
    using D = CDisplaySetDlg;
    auto* xAll = qobject_cast<QCheckBox*>(page->Control(D::IDC_X_ALL));
    ASSERT_NE(xAll, nullptr);
    ASSERT_FALSE(page->IsEnabled(D::IDC_X_SCALE));
    ui.ExpectMessage("Alter display setting?", platform::IDOK);
    QTest::mouseClick(xAll, Qt::LeftButton, {}, QPoint(8, xAll->height() / 2));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    EXPECT_TRUE(xAll->isChecked());
    for (const int id : {D::IDC_X_SCALE, D::IDC_X_RANGE, D::IDC_X_FORMAT}) {
        QWidget* control = page->Control(id);
        EXPECT_TRUE(control->isEnabled() && control->isVisible()) << id;
        EXPECT_EQ(control->visibleRegion().boundingRect(), control->rect()) << id << " stands whole in sight";
    }
    dialogdriving::Choose(*page, D::IDC_X_SCALE, "Log");
    dialogdriving::Choose(*page, D::IDC_X_RANGE, "Preset value");
    EXPECT_TRUE(page->IsEnabled(D::IDC_X_MIN));
    EXPECT_TRUE(page->IsEnabled(D::IDC_X_MAX));
    // Typed as a user does, each limit left with Tab: the maximum first, as
    // a minimum above the old maximum waits for it.
    QApplication::setActiveWindow(MainWindow());
    dialogdriving::TypeOver(*page, D::IDC_X_MAX, "2000");
    QTest::keyClick(page->Control(D::IDC_X_MAX), Qt::Key_Tab);
    dialogdriving::TypeOver(*page, D::IDC_X_MIN, "10");
    QTest::keyClick(page->Control(D::IDC_X_MIN), Qt::Key_Tab);
    Settle(100);
    EXPECT_EQ(page->GetText(D::IDC_X_MIN), "10");
    EXPECT_EQ(page->GetText(D::IDC_X_MAX), "2000");
    Shot(pane->Widget(), "fft-sheet-page-log-x");
    wholeAcross("log axis chosen");
    EXPECT_EQ(display->GetInfo2()->GetXAxisMode(), D::XMode(true, 1)) << "a logarithmic axis with preset limits";
    EXPECT_DOUBLE_EQ(display->GetInfo2()->GetXMin(), 10.0);
    EXPECT_DOUBLE_EQ(display->GetInfo2()->GetXMax(), 2000.0);
    ASSERT_GE(display->GetChannelCount(), 1);
    EXPECT_EQ(display->GetChannelInfo(1)->GetXMode(), D::XMode(true, 1)) << "and so do its channels";

    ui.ExpectMessage("sines.smf", platform::IDNO);
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
}

} // namespace
