// A spectrum analysis set up by a user in the program: a recording of a sine
// from the simulated instrument opened for analysis, "FFT settings" adds a
// spectrum of channel 1 (Hanning, frame 1024, averaging 4), and an FFT graph
// sheet added from its command shows the peak at the sine's frequency.

#include "AnalysisWindowRoad.h"
#include "DialogDriving.h"

#include "analysis/AnalysisChannelSetDlg.h"
#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSetDlg.h"
#include "analysis/Wave.h"
#include "app/analysis/AnalyseIds.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "app/settings/SettingsPane.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplaySetDlg.h"
#include "graph/DispSpectInf.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimDialect.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace {

using analysisroad::AnalysisWindowRoad;
using dialogdriving::Choose;
using dialogdriving::Find;
using dialogdriving::Press;
using Set = CAnalysisSetDlg;
using Ch = CAnalysisChannelSetDlg;

// The instrument's shortest scan interval, and a sine well inside its band
// over more than one frame of 1024 samples.
constexpr double kSineHz = 10.0;
constexpr double kRunSeconds = 12.0;
constexpr int kIntervalMs = 10;

CTreeData* LastOfKind(CTreeData* node, int32_t kind)
{
    CTreeData* found = nullptr;
    for (; node; node = node->Next()) {
        if (node->Kind() == kind)
            found = node;
        if (CTreeData* below = LastOfKind(node->FirstChild(), kind))
            found = below;
    }
    return found;
}

class FftSettingsE2e : public AnalysisWindowRoad {
protected:
    // A click on node's item in the settings pane's tree.
    void ClickNode(CTreeData* node, bool twice = false)
    {
        CSettingsPane* pane = frame ? frame->SettingsPane() : nullptr;
        ASSERT_NE(pane, nullptr);
        WaitFor([&] { return pane->ItemOf(node) != nullptr; }, 5000);
        dialogdriving::ClickNode(*pane, node, twice);
    }
    // What the view shows of the sheet, drawn anew.
    QImage SheetImage(const CTreeData& sheet)
    {
        Redraw();
        const TreeRect r = sheet.ObjectRect();
        return view->Client()->grab(QRect(r.left, r.top, r.right - r.left, r.bottom - r.top)).toImage();
    }
    // A sine recorded at 1 ms, opened for analysis.
    void OpenSine()
    {
        ASSERT_TRUE(m_instrument.Start(1, kIntervalMs, folder.Ini()));
        m_instrument.sim.SetSignal(1, kxsim::SimSignal::Sine(8000, kSineHz, 0));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(1);
        // Frame 1024 and four more a quarter frame on: 2048 samples and some.
        smf = RecordOneRun(int64_t(kRunSeconds * 1e6), kIntervalMs, folder.Path("records"), "Spectrum");
        ASSERT_FALSE(smf.empty());
        doc = OpenStoredData(smf);
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
        ASSERT_NE(view, nullptr);
        frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        frame->Widget()->showMaximized();
        Settle(300);
    }
};

TEST_F(FftSettingsE2e, AnFftSetUpInFftSettingsIsShownByAnFftGraphSheet)
{
    OpenSine();
    if (HasFatalFailure())
        return;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            Settle();
            Choose(d, Set::IDC_TYPE, "Linear Spectrum");
            Press(d, Set::IDC_ADD);
            auto* average = Find<QLineEdit>(d, Set::IDC_AVERAGE);
            ASSERT_NE(average, nullptr);
            average->setFocus();
            average->selectAll();
            QTest::keyClicks(average, "4");
            Choose(d, Set::IDC_OVERLAP, "75%");
            Choose(d, Set::IDC_FRAME, "1024");
            ui.ExpectDialog(
                [&](platform::Dialog& c) {
                    c.Widget()->show();
                    QApplication::setActiveWindow(c.Widget());
                    Choose(c, Ch::IDC_CHANNEL, "CH01");
                    Choose(c, Ch::IDC_WINDOW, "Hanning");
                    auto* comment = Find<QLineEdit>(c, Ch::IDC_COMMENT);
                    comment->setFocus();
                    QTest::keyClicks(comment, "sine");
                    Settle();
                    Shot(c.Widget(), "fft-channel-dialog");
                    Press(c, Ch::IDC_OK);
                },
                "Analytical Details Settings");
            auto* list = Find<QTreeWidget>(d, Set::IDC_LIST);
            const QRect cell = list->visualRect(list->model()->index(0, 0));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
            Settle();
            Shot(d.Widget(), "fft-settings-dialog");
            Press(d, Set::IDC_OK);
            EXPECT_TRUE(d.IsEnded());
        },
        "Analytical Settings");
    // The spectrum analysis node of the tree opens its settings (the menu's
    // "FFT settings" is not offered on this family's connection).
    ClickNode(doc->GetAnalysisNode());
    EXPECT_EQ(ui.Remaining(), 0u);
    Settle(200);

    CAnalysisDevice* analysis = doc->GetAnalysisNode()->Object()->GetAnalysis();
    ASSERT_NE(analysis, nullptr);
    ASSERT_EQ(analysis->GetChannelCount(), 1);
    EXPECT_EQ(analysis->GetChannelInfo(1)->GetWindow(), WINDOW_HANNING);
    EXPECT_EQ(analysis->GetChannelInfo(1)->GetComment(), "sine");
    EXPECT_EQ(analysis->GetInfo().GetAverageCount(), 4);
    EXPECT_EQ(analysis->GetInfo().GetFrameSize(), 1024);
    ASSERT_NE(doc->GetAnalysisNode()->FirstChild(), nullptr) << "the tree shows the analysis channel";

    // An FFT graph sheet shows the analysis; the view runs it where it draws.
    ASSERT_TRUE(doc->OnCmdMsg(ID_NEW_FFT));
    CTreeData* sheet = LastOfKind(doc->GetRootNode(), TreeKind::kFftSheet);
    ASSERT_NE(sheet, nullptr);
    CTreeRecord& rec = sheet->Record();
    for (int i = 0; i < 4; ++i)
        rec.SetI32(CTreeRecord::kLayoutRect + 4 * i, i == 1 ? 80 : i >= 2 ? 1000 : 0);
    doc->m_nRequestPos = 2500;
    doc->m_nDispRequest = 3;
    ASSERT_TRUE(WaitFor([&] {
        Redraw();
        const CWave* wave = analysis->GetWaveData(1);
        return wave && wave->GetAvailable() == 1;
    }, 15000)) << "the sheet ran the analysis";
    const CWave* wave = analysis->GetWaveData(1);
    int peak = 1;
    for (int i = 1; i < wave->GetViewDataSize(); ++i)
        if (wave->GetYReal(i) > wave->GetYReal(peak))
            peak = i;
    // The peak stands at the sine's frequency: its line is the sine's share
    // of the rate the samples were recorded at, in lines of the frame.
    const double rate = double(doc->GetDevice(0)->GetSampleCount()) / kRunSeconds;
    EXPECT_NEAR(peak, kSineHz * 1024 / rate, 2.0) << "recorded at " << rate << " Hz; the spectrum's X says "
                                                  << wave->GetX(peak) << " Hz";
    EXPECT_NEAR(wave->GetX(peak), kSineHz, 0.5) << "the frequency the sheet shows at the peak";
    Redraw();
    Shot(MainWindow(), "fft-sheet-from-settings");

    // The sheet's own settings show beside the tree when its node is chosen.
    CDisplayDevice* shown = sheet->Object()->GetDisplay();
    ASSERT_NE(shown, nullptr);
    ClickNode(sheet);
    Settle(200);
    EXPECT_EQ(shown->GetSettingChannel(), -1);
    EXPECT_EQ(ui.Remaining(), 0u);
    // They stand in the pane under the tree, not in a window of their own.
    CSettingsPane* pane = frame->SettingsPane();
    CDisplaySetDlg* sheetSettings = shown->GetSettingDialog();
    ASSERT_NE(sheetSettings, nullptr);
    ASSERT_TRUE(WaitFor([&] { return pane->PageHost()->isAncestorOf(sheetSettings->Widget()); }))
        << "the sheet's settings are in the settings pane";
    EXPECT_FALSE(sheetSettings->Widget()->isWindow());
    EXPECT_TRUE(sheetSettings->Widget()->isVisible());
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "FFT settings") << "no window of its own";
    // A change made there: the sheet renamed and its grid turned over.
    const int grid = shown->GetInfo2()->GetGrid();
    QApplication::setActiveWindow(sheetSettings->Widget()->window());
    Press(*sheetSettings, CDisplaySetDlg::IDC_GRID);
    dialogdriving::TypeOver(*sheetSettings, CDisplaySetDlg::IDC_NAME, "Sine spectrum");
    QTest::keyClick(Find<QLineEdit>(*sheetSettings, CDisplaySetDlg::IDC_NAME), Qt::Key_Tab);
    Settle(100);
    EXPECT_NE(shown->GetInfo2()->GetGrid(), grid);
    EXPECT_EQ(shown->GetInfo2()->GetSheetName(), "Sine spectrum");
    const int keptGrid = shown->GetInfo2()->GetGrid();
    EXPECT_TRUE(WaitFor([&] {
        QTreeWidgetItem* item = pane->ItemOf(sheet);
        return item && item->text(0) == "Sine spectrum";
    }, 5000)) << "the tree names the sheet as renamed";
    Redraw();
    Shot(MainWindow(), "fft-sheet-settings");
    Shot(pane->Widget(), "fft-sheet-settings-pane");

    // A click on the graph selects its channel and opens nothing: the
    // graph's cursors and labels take the click.
    CTreeData* item = sheet->FirstChild();
    ASSERT_NE(item, nullptr);
    CDisplayDevice* display = sheet->Object()->GetDisplay();
    ASSERT_NE(display, nullptr);
    LeaveDesignMode();
    Redraw();
    platform::Rect graph;
    display->GetChannelRect(1, graph);
    ASSERT_FALSE(graph.IsEmpty()) << "the graph is drawn";
    const platform::Point inside{graph.left + graph.Width() / 3, (graph.top + graph.bottom) / 2};
    const size_t asked = ui.Asked().size();
    Click(inside);
    Settle(100);
    EXPECT_EQ(doc->GetCurrentNode(), item) << "the graph's channel is selected";
    EXPECT_EQ(ui.Asked().size(), asked) << ::testing::PrintToString(ui.Asked());

    // The graph's X axis set to log, the sheet's cascade turned over and a
    // cursor saved, from the settings of the sheet's channel: the sheet's
    // context menu opens them.
    const int cascade = display->GetInfo2()->GetCascade();
    ExpectMenuChoice("Data display settings");
    ui.ExpectDialog(
        [&](platform::Dialog& c) {
            c.Widget()->show();
            QApplication::setActiveWindow(c.Widget());
            Choose(c, CDisplayChannelSetDlg::IDC_X_SCALE, "Log");
            Press(c, CDisplayChannelSetDlg::IDC_CASCADE);
            Press(c, CDisplayChannelSetDlg::IDC_READOUT);
            Press(c, CDisplayChannelSetDlg::IDC_SAVE);
            Settle();
            Shot(c.Widget(), "fft-channel-settings");
            Press(c, CDisplayChannelSetDlg::IDC_OK);
            EXPECT_TRUE(c.IsEnded());
        },
        "FFT Advanced settings");
    RightClick(inside);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000)) << ::testing::PrintToString(ui.Asked());
    EXPECT_EQ(display->GetChannelInfo(1)->GetXMode(), 4);
    ASSERT_EQ(display->GetChannelInfo(1)->GetSavedCount(), 1);
    EXPECT_NE(display->GetInfo2()->GetCascade(), cascade);
    // The sheet's page, shown again, shows the cascade as the channel's
    // settings left it: renaming the sheet there keeps both changes.
    ClickNode(sheet);
    Settle(200);
    ASSERT_EQ(shown->GetSettingDialog(), sheetSettings);
    QApplication::setActiveWindow(sheetSettings->Widget()->window());
    dialogdriving::TypeOver(*sheetSettings, CDisplaySetDlg::IDC_NAME, "Sine spectrum log");
    QTest::keyClick(Find<QLineEdit>(*sheetSettings, CDisplaySetDlg::IDC_NAME), Qt::Key_Tab);
    Settle(100);
    EXPECT_EQ(display->GetInfo2()->GetSheetName(), "Sine spectrum log");
    EXPECT_NE(display->GetInfo2()->GetCascade(), cascade) << "the cascade set in the channel's settings stays";
    Shot(pane->Widget(), "fft-sheet-settings-after-channel");
    const int keptCascade = display->GetInfo2()->GetCascade();
    LeaveDesignMode();
    const DISP_SPECT_CHANNEL_INF kept = *display->GetChannelInfo(1);
    const QImage before = SheetImage(*sheet);
    const int64_t shownAt = Position();
    // The measuring cursors are the window's, not the settings': the user
    // puts them back where they stood to compare the rest.
    const platform::Point cursor1 = display->GetCursorPoint(1), cursor2 = display->GetCursorPoint(2);
    Shot(MainWindow(), "fft-sheet-log-axis");

    // Saved with the window and opened again, the sheet is as it was left.
    ui.ExpectMessage(std::filesystem::path(smf).filename().string(), platform::IDYES);
    ASSERT_TRUE(frame->Close());
    frame = nullptr;
    Settle(200);
    doc = OpenStoredData(smf);
    ASSERT_NE(doc, nullptr);
    sheet = LastOfKind(doc->GetRootNode(), TreeKind::kFftSheet);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->Object(), nullptr);
    display = sheet->Object()->GetDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_GE(display->GetChannelCount(), 1);
    EXPECT_EQ(display->GetChannelInfo(1)->GetXMode(), 4);
    EXPECT_EQ(display->GetChannelInfo(1)->GetSavedCount(), 1);
    EXPECT_EQ(std::memcmp(kept.data() + 144, display->GetChannelInfo(1)->data() + 144, 56 + 8), 0)
        << "the saved cursor came back";
    EXPECT_EQ(display->GetInfo2()->GetGrid(), keptGrid) << "the change made in the pane came back";
    EXPECT_EQ(display->GetInfo2()->GetSheetName(), "Sine spectrum log");
    EXPECT_EQ(display->GetInfo2()->GetCascade(), keptCascade) << "the cascade came back";
    view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    frame = view ? dynamic_cast<CAnalyseFrame*>(view->GetParentFrame()) : nullptr;
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    Settle(300);
    // At the position it was left at.
    doc->m_nRequestPos = shownAt;
    doc->m_nDispRequest = 3;
    ASSERT_TRUE(WaitFor([&] {
        Redraw();
        CAnalysisDevice* again = doc->GetAnalysisNode()->Object()->GetAnalysis();
        const CWave* wave = again ? again->GetWaveData(1) : nullptr;
        return Position() == shownAt && wave && wave->GetAvailable() == 1;
    }, 15000)) << "at " << Position() << ", not " << shownAt;
    Redraw();
    ASSERT_EQ(display->GetCursorLineCount(), 2);
    if (cursor1.x > display->GetCursorPoint(2).x) {
        display->SetCursorPoint(2, cursor2);
        display->SetCursorPoint(1, cursor1);
    } else {
        display->SetCursorPoint(1, cursor1);
        display->SetCursorPoint(2, cursor2);
    }
    const QImage after = SheetImage(*sheet);
    Shot(MainWindow(), "fft-sheet-reopened");
    ASSERT_EQ(after.size(), before.size()) << "the sheet keeps its place";
    // Within the sheet's frame (which marks the selection) the same pixels:
    // the axes, grid, spectrum, peak and titles. The cursors' value texts
    // may read the neighbouring spectrum line: a few digits at most.
    int differing = 0;
    constexpr int kFrame = 6;
    for (int y = kFrame; y < after.height() - kFrame; ++y)
        for (int x = kFrame; x < after.width() - kFrame; ++x)
            differing += after.pixel(x, y) != before.pixel(x, y) ? 1 : 0;
    EXPECT_LT(differing, 200) << "of " << after.width() * after.height() << " pixels of the sheet";
    if (differing >= 200 && std::getenv("KX_SHOTS")) {
        QImage marked = after.convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                if (after.pixel(x, y) != before.pixel(x, y))
                    marked.setPixel(x, y, qRgb(0, 255, 0));
        marked.save(QString::fromStdString(std::string(std::getenv("KX_SHOTS")) + "/fft-sheet-reopened-diff.png"));
    }

    // A second graph added from the channel's settings, then deleted with
    // the Delete button of its own: it goes once its dialog has closed.
    item = sheet->FirstChild();
    ASSERT_NE(item, nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& c) {
            Press(c, CDisplayChannelSetDlg::IDC_ADD_CHANNEL);
            Settle(100);
            Press(c, CDisplayChannelSetDlg::IDC_OK);
        },
        "FFT Advanced settings");
    ClickNode(item);
    EXPECT_EQ(ui.Remaining(), 0u);
    ASSERT_EQ(display->GetChannelCount(), 2);
    ASSERT_TRUE(WaitFor([&] { return item->Next() != nullptr; })) << "the tree shows the second graph";
    CTreeData* second = item->Next();
    ui.ExpectDialog(
        [&](platform::Dialog& c) {
            Press(c, CDisplayChannelSetDlg::IDC_DELETE);
            Settle(400);
            EXPECT_EQ(display->GetChannelCount(), 2) << "nothing is deleted under the open dialog";
        },
        "FFT Advanced settings");
    ui.ExpectMessage("Delete?", platform::IDYES);
    ClickNode(second);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000)) << ::testing::PrintToString(ui.Asked());
    EXPECT_EQ(display->GetChannelCount(), 1);
    EXPECT_EQ(item->Next(), nullptr);
    Redraw();
    Shot(MainWindow(), "fft-second-graph-deleted");
    CloseWindow();
}

} // namespace
