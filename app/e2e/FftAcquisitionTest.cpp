// Calculation and spectrum settings in the acquisition window of the running
// program, connected to the simulated instrument: "Calculation settings" from
// the window's menu adds a calculation channel, the tree's FFT analysis adds
// an analysis channel through its settings, the calculation channel and an
// FFT graph sheet show their own settings in the pane beside the tree, and a graph channel deleted with the Delete
// button of its own settings goes once that dialog has closed.

#include "DialogDriving.h"
#include "RecordingRoad.h"

#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSetDlg.h"
#include "app/acquisition/AcquisitionIds.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcSetDlg.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplaySetDlg.h"
#include "graph/DispSpectInf.h"

#include <QApplication>
#include <QTreeWidget>

namespace {

using dialogdriving::Find;
using dialogdriving::Press;

struct FftAcquisition : RecordingRoad {
    InProcessInstrument instrument;
    CMeasureDoc* doc = nullptr;

    void Open()
    {
        ASSERT_NO_FATAL_FAILURE(StartConnected(instrument, 100, doc));
        ASSERT_NE(doc->Frame(), nullptr);
        doc->Frame()->Widget()->showMaximized();
        ASSERT_TRUE(WaitFor([&] { return Pane() && Pane()->ItemOf(doc->Root()) != nullptr; }));
        Settle(300);
    }
    CSettingsPane* Pane() const { return doc->Frame()->SettingsPane(); }
    // The window stands in the pane under the tree, not as a window of its own.
    void ExpectInPane(QWidget* w, const char* what)
    {
        ASSERT_NE(w, nullptr) << what;
        ASSERT_TRUE(WaitFor([&] { return Pane()->PageHost()->isAncestorOf(w); })) << what << " in the pane";
        EXPECT_FALSE(w->isWindow()) << what;
        EXPECT_TRUE(w->isVisible()) << what;
    }
    static CCalc* CalcOf(CTreeData* root) { return root && root->Object() ? root->Object()->GetCalc() : nullptr; }
    void ClickNode(const CTreeData* node, bool twice = false)
    {
        ASSERT_TRUE(WaitFor([&] { return Pane()->ItemOf(node) != nullptr; })) << node->Name();
        dialogdriving::ClickNode(*Pane(), node, twice);
    }
};

TEST_F(FftAcquisition, SettingsFromTheMenuAndTheTreeAndAGraphChannelDeletedFromItsOwnDialog)
{
    Open();
    if (HasFatalFailure())
        return;

    // The window's menu: a channel of the first kind added in the
    // calculation settings gets its node under the calculation group.
    ASSERT_NE(doc->CalcRoot(), nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            Press(d, CCalcSetDlg::IDC_ADD);
            auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->topLevelItemCount(), 1);
            Settle();
            Shot(d.Widget(), "acquisition-calc-settings");
            Press(d, CCalcSetDlg::IDC_OK);
        },
        "Calculation Settings");
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
    EXPECT_EQ(ui.Remaining(), 0u);
    ASSERT_TRUE(WaitFor([&] { return doc->CalcRoot()->FirstChild() != nullptr; })) << "the tree shows the channel";
    EXPECT_EQ(doc->CalcRoot()->FirstChild()->Kind(), TreeKind::kCalcChannel);
    // The channel's own setting dialog stands in the pane when its node is chosen.
    CTreeData* calcChannel = doc->CalcRoot()->FirstChild();
    ClickNode(calcChannel);
    Settle(200);
    CCalcCh* calcCh = CalcOf(doc->CalcRoot())->GetCalcCh(calcChannel->Record().ItemIndex());
    ASSERT_NE(calcCh, nullptr);
    ASSERT_NE(calcCh->GetSettingDialog(), nullptr);
    ExpectInPane(calcCh->GetSettingDialog()->Widget(), "the calculation channel's dialog");
    Shot(MainWindow(), "acquisition-calc-channel-in-pane");

    // The tree's FFT analysis: its settings add a spectrum.
    CTreeData* analysisNode = doc->AnalysisRoot();
    ASSERT_NE(analysisNode, nullptr);
    ASSERT_NE(analysisNode->Object(), nullptr);
    CAnalysisDevice* analysis = analysisNode->Object()->GetAnalysis();
    ASSERT_NE(analysis, nullptr);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            Press(d, CAnalysisSetDlg::IDC_ADD);
            Settle();
            Shot(d.Widget(), "acquisition-fft-settings");
            Press(d, CAnalysisSetDlg::IDC_OK);
        },
        "Analytical Settings");
    ClickNode(analysisNode);
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(analysis->GetChannelCount(), 1);
    ASSERT_TRUE(WaitFor([&] { return analysisNode->FirstChild() != nullptr; })) << "the tree shows the spectrum";

    // An FFT graph sheet: its own settings show beside the tree.
    ASSERT_TRUE(doc->OnCmdMsg(ID_NEW_FFT));
    CTreeData* sheet = FirstNodeOfKind(doc->Root(), TreeKind::kFftSheet);
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(sheet->Object(), nullptr);
    CDisplayDevice* display = sheet->Object()->GetDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_EQ(display->GetChannelCount(), 1);
    ClickNode(sheet);
    Settle(300);
    EXPECT_EQ(display->GetSettingChannel(), -1) << "the sheet's settings are shown";
    ASSERT_NE(display->GetSettingDialog(), nullptr);
    ExpectInPane(display->GetSettingDialog()->Widget(), "the sheet's settings");
    // A change there reaches the display's record.
    const int grid = display->GetInfo2()->GetGrid();
    Press(*display->GetSettingDialog(), CDisplaySetDlg::IDC_GRID);
    EXPECT_NE(display->GetInfo2()->GetGrid(), grid);
    Shot(MainWindow(), "acquisition-fft-sheet-settings");

    // The graph's channel: a double click on its item opens its settings,
    // whose Delete asks for it to go. Nothing goes while the dialog is open.
    CTreeData* channel = sheet->FirstChild();
    ASSERT_NE(channel, nullptr);
    ASSERT_EQ(channel->Kind(), TreeKind::kFftChannel);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            QApplication::setActiveWindow(d.Widget());
            Settle();
            Shot(d.Widget(), "acquisition-fft-channel-settings");
            Press(d, CDisplayChannelSetDlg::IDC_DELETE);
            Settle(400);
            EXPECT_EQ(display->GetChannelCount(), 1) << "nothing is deleted under the open dialog";
            EXPECT_EQ(sheet->FirstChild(), channel);
        },
        "FFT Advanced settings");
    ui.ExpectMessage("Delete?", platform::IDYES);
    ClickNode(channel, true);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000)) << ::testing::PrintToString(ui.Asked());
    EXPECT_EQ(display->GetChannelCount(), 0);
    EXPECT_EQ(sheet->FirstChild(), nullptr) << "the channel's node went with it";
    Settle(200);
    Shot(MainWindow(), "acquisition-fft-channel-deleted");
}

} // namespace
