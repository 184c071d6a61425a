// A spectrum analysis set up by a user in the program: a recording of a sine
// from the simulated instrument opened for analysis, "FFT settings" adds a
// spectrum of channel 1 (Hanning, frame 1024, averaging 4), and an FFT graph
// sheet added from its command shows the peak at the sine's frequency.

#include "AnalysisWindowRoad.h"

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
#include "platform/core/Profile.h"
#include "testing/sim/SimDialect.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace {

using analysisroad::AnalysisWindowRoad;
using Set = CAnalysisSetDlg;
using Ch = CAnalysisChannelSetDlg;

// The instrument's shortest scan interval, and a sine well inside its band
// over more than one frame of 1024 samples.
constexpr double kSineHz = 10.0;
constexpr double kRunSeconds = 12.0;
constexpr int kIntervalMs = 10;

template <class W>
W* Find(platform::Dialog& d, int id)
{
    return qobject_cast<W*>(d.Control(id));
}

void Press(platform::Dialog& d, int id)
{
    auto* b = Find<QPushButton>(d, id);
    ASSERT_NE(b, nullptr) << id;
    QTest::mouseClick(b, Qt::LeftButton);
}

void Choose(platform::Dialog& d, int id, const char* text)
{
    auto* combo = Find<QComboBox>(d, id);
    ASSERT_NE(combo, nullptr) << id;
    const int target = combo->findText(text);
    ASSERT_GE(target, 0) << text;
    combo->setFocus();
    for (int guard = 0; combo->currentIndex() != target && guard < 40; ++guard)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
}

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
    void ClickNode(CTreeData* node)
    {
        CSettingsPane* pane = frame ? frame->SettingsPane() : nullptr;
        ASSERT_NE(pane, nullptr);
        WaitFor([&] { return pane->ItemOf(node) != nullptr; }, 5000);
        QTreeWidgetItem* item = pane->ItemOf(node);
        ASSERT_NE(item, nullptr) << node->Name();
        for (QTreeWidgetItem* up = item->parent(); up; up = up->parent())
            up->setExpanded(true);
        pane->Tree()->scrollToItem(item);
        QTest::mouseClick(pane->Tree()->viewport(), Qt::LeftButton, {}, pane->Tree()->visualItemRect(item).center());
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

    // The graph's X axis set to log and a cursor saved, from the settings of
    // the sheet's channel: a click on its item in the tree.
    CTreeData* item = sheet->FirstChild();
    ASSERT_NE(item, nullptr);
    CDisplayDevice* display = sheet->Object()->GetDisplay();
    ASSERT_NE(display, nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& c) {
            c.Widget()->show();
            QApplication::setActiveWindow(c.Widget());
            Choose(c, CDisplayChannelSetDlg::IDC_X_SCALE, "Log");
            Press(c, CDisplayChannelSetDlg::IDC_READOUT);
            Press(c, CDisplayChannelSetDlg::IDC_SAVE);
            Settle();
            Shot(c.Widget(), "fft-channel-settings");
            Press(c, CDisplayChannelSetDlg::IDC_OK);
            EXPECT_TRUE(c.IsEnded());
        },
        "FFT Advanced settings");
    ClickNode(item);
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(display->GetChannelInfo(1)->GetXMode(), 4);
    ASSERT_EQ(display->GetChannelInfo(1)->GetSavedCount(), 1);
    const DISP_SPECT_CHANNEL_INF kept = *display->GetChannelInfo(1);
    Redraw();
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
    view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    frame = view ? dynamic_cast<CAnalyseFrame*>(view->GetParentFrame()) : nullptr;
    ASSERT_NE(frame, nullptr);
    frame->Widget()->showMaximized();
    Redraw();
    Shot(MainWindow(), "fft-sheet-reopened");
    CloseWindow();
}

} // namespace
