// Saving an analysis window in the program a user starts, with recordings
// made by the simulated instrument: the toolbar's "Data save" keeps the
// window's settings beside its recording without asking and leaves the
// recording byte for byte; a CSV file named like a recording opens as its
// own window and never takes or replaces that recording; the data cursor
// comes back where it was saved; the recording settings commands show their
// recording and Cancel changes nothing; and the project page takes another
// window's display settings.

#include "AnalysisWindowRoad.h"

#include "app/analysis/AnalyseIds.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/DlgDispRoot.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/DlgProject.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "analysis/AnalysisDevice.h"
#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "framework/MeasureFile.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/tests/SmfBuilder.h"
#include "graph/DisplayDevice.h"
#include "platform/core/Paths.h"
#include "platform/ui/ToolBar.h"

#include <QAction>
#include <QToolBar>

#include <sys/stat.h>

#include <fstream>

namespace {

using namespace analysisroad;

// The file's inode and modification time: the same when nothing wrote it.
std::pair<uint64_t, int64_t> Stamp(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {0, 0};
    return {uint64_t(st.st_ino), int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The channel records of device 0 of a measurement file, as stored.
std::vector<std::vector<uint8_t>> ChannelRecords(const std::string& path)
{
    std::vector<std::vector<uint8_t>> records;
    CMeasureFile file;
    DEVICE_COMMON common;
    if (file.Open(path.c_str()) != 1 || !file.GetDeviceCommonInf(0, common))
        return records;
    for (int ch = 0; ch < common.GetChannelRecordCount(); ++ch) {
        AMP_INF inf;
        if (!file.GetAmpInf(0, ch, inf))
            break;
        records.emplace_back(inf.data(), inf.data() + inf.size());
    }
    return records;
}

// The names of a window root's displays, their groups and sheets, depth
// first, one line each.
void Outline(const CTreeData* node, std::string& out, int depth = 0)
{
    for (const CTreeData* n = node && depth < 3 ? node->FirstChild() : nullptr; n; n = n->Next()) {
        out += std::string(size_t(depth) * 2, ' ') + n->Name() + "\n";
        Outline(n, out, depth + 1);
    }
}

struct AnalysisSave : AnalysisWindowRoad {
    // A click on the analysis toolbar's button of command id.
    bool ClickToolButton(uint32_t id)
    {
        platform::ToolBar* bar = Frame().AnalysisToolBar();
        auto* widget = bar ? qobject_cast<QToolBar*>(bar->Widget()) : nullptr;
        if (!widget)
            return false;
        for (QAction* a : widget->actions())
            if (a->data().toUInt() == id && a->isEnabled())
                if (QWidget* button = widget->widgetForAction(a)) {
                    QTest::mouseClick(button, Qt::LeftButton);
                    Settle(100);
                    return true;
                }
        return false;
    }
    // Opens a window on path from File > Open stored data file.
    void Reopen(const std::string& path)
    {
        doc = OpenStoredData(path);
        ASSERT_NE(doc, nullptr);
        view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
        frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
        frame->Widget()->showMaximized();
        Settle(300);
    }
};

// "Data save" writes the window's
// settings where closing would, asks nothing, and writes nothing of the
// recording; Save as writes a copy whose channel records are the
// recording's own.
TEST_F(AnalysisSave, DataSaveKeepsTheSettingsBesideTheRecordingAndLeavesItByteForByte)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    LeaveDesignMode();
    const std::vector<uint8_t> recording = smftest::ReadBytes(smf);
    const auto stamp = Stamp(smf);
    const std::string sdf = CAnalyseDoc::SettingsPathOf(smf);
    CTreeData* yt = doc->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    const int32_t cascade = yt->Record().I32(SheetField::kOverlay);
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Cascade display"));
    ASSERT_TRUE(WaitFor([&] { return yt->Record().I32(SheetField::kOverlay) != cascade; }));
    ASSERT_TRUE(doc->IsModified());

    const size_t asked = ui.Asked().size();
    ASSERT_TRUE(ClickToolButton(ID_ANA_SAVE_AS_TOOLBAR));
    EXPECT_EQ(ui.Asked().size(), asked) << "nothing asked: " << ::testing::PrintToString(ui.Asked());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(platform::FileExists(sdf));
    EXPECT_EQ(smftest::ReadBytes(smf), recording) << "the recording is byte for byte as it was";
    EXPECT_EQ(Stamp(smf), stamp) << "the recording was not written";
    Shot(MainWindow(), "analysis-data-saved");

    // Save as: a copy whose channel records are the recording's, not the
    // decimal places and units the window shows them with.
    const std::string copy = folder.Path("records") + "/copy.smf";
    ui.ExpectFile(copy);
    ASSERT_TRUE(ChooseMenu("File", "Save as(F)"));
    EXPECT_EQ(ui.FileNames().back(), smf);
    EXPECT_EQ(ChannelRecords(copy), ChannelRecords(smf));
    EXPECT_FALSE(ChannelRecords(smf).empty());
    EXPECT_EQ(doc->GetPathName(), copy);
    EXPECT_EQ(Stamp(smf), stamp);

    // Closed without changes: no question; opened again, the sheet as saved.
    EXPECT_TRUE(frame->Close());
    frame = nullptr;
    Reopen(smf);
    yt = doc->GetActiveDisplayNode()->FindNodeOfKind(TreeKind::kYtSheet, 0);
    ASSERT_NE(yt, nullptr);
    EXPECT_NE(yt->Record().I32(SheetField::kOverlay), cascade);
    EXPECT_EQ(ui.Remaining(), 0u);
    CloseWindow();
    EXPECT_EQ(smftest::ReadBytes(smf), recording);
}

// A CSV file named like a recording opens as a window of its own
// name, without the recording's settings, and its save proposes a free name
// instead of replacing the recording or its settings.
TEST_F(AnalysisSave, ACsvFileNamedLikeARecordingNeverTakesOrReplacesIt)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording(kChannels, "X"));
    LeaveDesignMode();
    auto* project = OpenAnalysisPage<CDlgProject>(doc, doc->GetRootNode());
    ASSERT_NE(project, nullptr);
    pagetest::Type(*project, CDlgProject::IDC_NAME, "Recorded run");
    ASSERT_EQ(doc->GetRootNode()->Name(), "Recorded run");
    ASSERT_TRUE(ClickToolButton(ID_ANA_SAVE_AS_TOOLBAR));
    const std::string sdf = CAnalyseDoc::SettingsPathOf(smf);
    ASSERT_TRUE(platform::FileExists(sdf));
    const std::vector<uint8_t> recording = smftest::ReadBytes(smf);
    const std::vector<uint8_t> settings = smftest::ReadBytes(sdf);
    EXPECT_TRUE(frame->Close());
    frame = nullptr;

    const std::string stem = smf.substr(0, smf.size() - 4);
    const std::string csv = stem + ".CSV";
    {
        std::ofstream out(csv, std::ios::binary);
        for (int line = 0; line < 200; ++line)
            out << line << "," << 2 * line << "," << -line << "\r\n";
    }
    ui.ExpectFile(csv);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.Widget()->show();
            Settle();
            dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
            dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
        },
        "Import CSV file (1/2)");
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    platform::DocTemplate* t = App().Docs().FindTemplateById(IDR_ANALYSE_CSV);
    ASSERT_TRUE(WaitFor([&] { return t && t->GetDocumentCount() == 1; })) << SysData().GetMessageText();
    doc = dynamic_cast<CAnalyseDoc*>(t->GetDocument(0));
    ASSERT_NE(doc, nullptr);
    view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
    frame->Widget()->showMaximized();
    Settle(300);
    const std::string csvName = platform::FileName(csv);
    EXPECT_EQ(doc->GetTitle(), csvName);
    EXPECT_EQ(frame->GetTitle(), csvName);
    EXPECT_NE(doc->GetRootNode()->Name(), "Recorded run") << "the recording's settings stay its own";
    EXPECT_EQ(doc->GetDevice(0)->GetSampleCount(), 200);
    Shot(MainWindow(), "analysis-csv-beside-recording");

    // Only opened, it would close without a question. Save data proposes a
    // free name; the recording and its settings stay as they were.
    EXPECT_FALSE(doc->IsModified());
    const std::string proposed = stem + "-1.smf";
    ui.ExpectFile(proposed);
    ASSERT_TRUE(ChooseMenu("File", "Save data(A)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_TRUE(frame->Close());
    frame = nullptr;
    EXPECT_EQ(ui.FileNames().back(), proposed);
    EXPECT_EQ(smftest::ReadBytes(smf), recording);
    EXPECT_EQ(smftest::ReadBytes(sdf), settings);
    EXPECT_TRUE(platform::FileExists(proposed));
    EXPECT_TRUE(platform::FileExists(CAnalyseDoc::SettingsPathOf(proposed)));
    EXPECT_EQ(ui.Remaining(), 0u);
}

// The data cursor typed on the display page, outside the shown
// range, comes back where it was after a save and a new open.
TEST_F(AnalysisSave, TheDataCursorComesBackWhereItWasSaved)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    LeaveDesignMode();
    const AnalyseDisplayRange range = doc->GetDisplayRange();
    ASSERT_GT(range.total, 250);
    ASSERT_LT(range.last, 250) << "the cursor goes beyond the shown range";
    auto* page = OpenAnalysisPage<CDlgDispRoot>(doc, doc->GetActiveDisplayNode());
    ASSERT_NE(page, nullptr);
    pagetest::Type(*page, CDlgDispRoot::IDC_CURSOR, "250");
    ASSERT_EQ(doc->GetDisplayRange().current, 250);
    ASSERT_TRUE(ClickToolButton(ID_ANA_SAVE_AS_TOOLBAR));
    EXPECT_TRUE(frame->Close());
    frame = nullptr;

    Reopen(smf);
    EXPECT_EQ(doc->GetDisplayRange().current, 250);
    EXPECT_EQ(doc->GetDisplayRange().first, range.first);
    EXPECT_EQ(doc->GetDisplayRange().last, range.last);
    page = OpenAnalysisPage<CDlgDispRoot>(doc, doc->GetActiveDisplayNode());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetText(CDlgDispRoot::IDC_CURSOR), "250");
    Shot(MainWindow(), "analysis-cursor-reopened");
    CloseWindow();
}

// Each recording settings command shows the settings of its own
// recording; Cancel leaves the tree, its names and the saved state alone.
TEST_F(AnalysisSave, RecordingSettingsShowTheirRecordingAndCancelChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording());
    LeaveDesignMode();
    ASSERT_TRUE(ClickToolButton(ID_ANA_SAVE_AS_TOOLBAR));
    ASSERT_FALSE(doc->IsModified());
    CTreeData* root = doc->GetDeviceRootNode();
    const std::string sdf = CAnalyseDoc::SettingsPathOf(smf);
    const std::vector<uint8_t> saved = smftest::ReadBytes(sdf);
    const std::string rootName = doc->GetRootNode()->Name();
    const std::string deviceRootName = root->Name();
    const int32_t mode = root->Record().I32(CTreeRecord::kRecordMode);
    const struct {
        const char* item;
        int shown; // the mode combo's selection: 0 instrument, 1 PC real-time
        const char* title;
    } cases[] = {{"Instrument Recording settings(M)", 0, "Instrument Recording"},
                 {"PC real-time recording settings(P)", 1, "PC real-time Recording"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        bool seen = false;
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                auto* page = dynamic_cast<CDlgDevRoot*>(&d);
                ASSERT_NE(page, nullptr);
                page->Widget()->show();
                Settle(100);
                EXPECT_EQ(page->GetCurSel(CDlgDevRoot::IDC_RECORD_MODE), c.shown);
                EXPECT_EQ(page->Title(), c.title);
                EXPECT_EQ(page->IsVisible(CDlgDevRoot::IDC_SPEED_NOTE), c.shown == 1);
                Shot(page->Widget(), std::string("analysis-recording-settings-") + (c.shown ? "pc" : "instrument"));
                pagetest::Click(*page, CDlgDevRoot::IDC_CANCEL);
                seen = true;
            },
            c.title);
        ASSERT_TRUE(ChooseMenu("Condition Settings(S)", c.item));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
        EXPECT_TRUE(seen);
        EXPECT_EQ(root->Record().I32(CTreeRecord::kRecordMode), mode);
        EXPECT_EQ(root->Name(), deviceRootName);
        EXPECT_EQ(doc->GetRootNode()->Name(), rootName);
        EXPECT_FALSE(doc->IsModified());
    }
    EXPECT_TRUE(frame->Close()) << "nothing to save, nothing asked";
    frame = nullptr;
    EXPECT_EQ(smftest::ReadBytes(sdf), saved);
}

// The project page of a second window takes the display
// settings a first window saved: its sheets, calculation and spectrum
// channels are the first window's, its objects read its own recording.
TEST_F(AnalysisSave, TheProjectPageTakesAnotherWindowsDisplaySettings)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording(kChannels, "First"));
    LeaveDesignMode();
    CCalc* calc = doc->GetCalc();
    ASSERT_NE(calc, nullptr);
    CALC_INF formula = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    formula.SetFormula("val(1,1)*2");
    calc->AddCalcCh(&formula, 1);
    doc->SetCurrentNode(doc->GetCalcNode(), 0);
    doc->AddNode(0);
    // A spectrum of the recording, as the FFT settings add one.
    ANA_CHANNEL_INF spectrum;
    spectrum.SetType(ANA_LINEAR_SPECTRUM);
    spectrum.SetColour(ANA_CHANNEL_INF::kDefaultColour);
    ASSERT_EQ(doc->GetAnalysisNode()->Object()->GetAnalysis()->AddChannel(&spectrum), 0);
    doc->SetCurrentNode(doc->GetAnalysisNode(), 0);
    doc->AddNode(0);
    ASSERT_TRUE(doc->OnCmdMsg(ID_NEW_FFT));
    ASSERT_TRUE(ClickToolButton(ID_ANA_SAVE_AS_TOOLBAR));
    const std::string firstSdf = CAnalyseDoc::SettingsPathOf(smf);
    ASSERT_TRUE(platform::FileExists(firstSdf));
    std::string outline;
    Outline(doc->GetWindowNode(), outline);
    const int calcChannels = calc->GetCalcChNum();
    const int spectra = doc->GetAnalysisNode()->Object()->GetAnalysis()->GetChannelCount();
    ASSERT_EQ(calcChannels, 1);
    ASSERT_EQ(spectra, 1);
    EXPECT_TRUE(frame->Close());
    frame = nullptr;

    const std::string second = RecordOneRun(kRunTimeUs, kIntervalMs, folder.Path("second"), "Second");
    ASSERT_FALSE(second.empty());
    smf = second;
    Reopen(second);
    std::string own;
    Outline(doc->GetWindowNode(), own);
    ASSERT_NE(own, outline);
    auto* page = OpenAnalysisPage<CDlgProject>(doc, doc->GetRootNode());
    ASSERT_NE(page, nullptr);
    Shot(MainWindow(), "analysis-project-page");
    ui.ExpectFile(firstSdf);
    pagetest::Click(*page, CDlgProject::IDC_OPEN_DISPLAY);
    ASSERT_TRUE(WaitFor([&] { return doc->GetCalc() && doc->GetCalc()->GetCalcChNum() == calcChannels; }))
        << SysData().GetMessageText();
    std::string imported;
    Outline(doc->GetWindowNode(), imported);
    EXPECT_EQ(imported, outline) << "the sheets are the first window's";
    CAnalysisDevice* analysis = doc->GetAnalysisNode()->Object()->GetAnalysis();
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->GetChannelCount(), spectra);
    ASSERT_EQ(analysis->GetDeviceCount(), 1);
    EXPECT_EQ(doc->GetCalc()->GetDeviceCount(), 1);
    EXPECT_EQ(doc->GetCalc()->GetDevice(0), doc->GetDevice(0)) << "the calculation reads this recording";
    CTreeData* fft = doc->GetWindowNode()->FindNodeOfKind(TreeKind::kFftSheet, 0);
    ASSERT_NE(fft, nullptr);
    ASSERT_NE(fft->Object(), nullptr);
    EXPECT_EQ(fft->Object()->GetDisplay()->GetAnalysisDevice(), analysis);
    EXPECT_TRUE(doc->IsModified());
    view->Invalidate(false);
    Settle(500);
    Shot(MainWindow(), "analysis-display-settings-imported");
    CloseWindow();
}

} // namespace
