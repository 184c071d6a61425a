// A rescued recording whose samples lie unevenly and further apart than its
// interval (as a run leaves it whose instrument's time count was taken for a
// scan count), on the ±100 V range, opened in an analysis window: the graph,
// the data table, the cursor read-out and the CSV export show the same value
// at each position of the time grid, the sample at or before that grid time.

#include "AnalysisWindowRoad.h"

#include "TW8400/DevTW2200.h"
#include "app/analysis/DlgData.h"
#include "app/export/ConvCsvDlg.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/TreeData.h"
#include "framework/Amp.h"
#include "framework/MeasureFile.h"
#include "framework/RecordSettings.h"
#include "testing/records/StampedRecordFile.h"

#include <random>

namespace {

using analysisroad::AnalysisWindowRoad;

constexpr int kIntervalMs = 10;

using testing_support::StampedSamples;

class AnalysisReadPaths : public AnalysisWindowRoad {
protected:
    // What a run killed with its program leaves in the work folder: a record
    // file (these samples, on channels 1 and 2) and its settings beside it,
    // both as the device of the recording `normal` keeps them.
    void LeaveRecordFile(const std::string& normal, const StampedSamples& samples)
    {
        CMeasureFile smf;
        ASSERT_EQ(smf.Open(normal.c_str()), 1) << smf.GetErrorText();
        CDevTW2200 device;
        ASSERT_EQ(device.Open(smf, 0, nullptr, 0, kIntervalMs * 1000, 0, 0), 1);
        CRecordSettings settings;
        settings.common = *device.GetDeviceCommonInf();
        settings.setup.assign(device.GetExt().data(), device.GetExt().data() + DEVICE_EXT_TW2200::size());
        settings.channelSlots = device.GetAmpNum();
        for (int ch = 1; ch <= device.GetAmpNum(); ++ch) {
            CRecordSettings::Channel c;
            c.number = ch;
            if (device.GetAmpPtr(ch) && device.GetAmpInf(ch, c.inf))
                settings.channels.push_back(c);
        }
        settings.generalSampleTime = kIntervalMs * 1000;

        const std::string record = CDevice::GetTmpRecFIleName(0);
        const DATE_TIME start = device.GetReaderFile()->GetStartTime();
        device.Close();
        std::string error;
        ASSERT_TRUE(testing_support::WriteStampedRecordFile(record, settings.common, device.GetExt(), start,
                                                            kIntervalMs * 1000, {1, 2}, samples, &error))
            << error;
        ASSERT_TRUE(settings.Write(CRecordSettings::PathFor(record), &error)) << error;
    }

    // The next start offers the rescue: saved to path and opened.
    void RescueAndOpen(const std::string& path)
    {
        ui.ExpectMessage("The measuring data not preserved remains.\nDo you preserve it?", platform::IDYES,
                         platform::MB_YESNO);
        ui.ExpectFile(path);
        ui.ExpectMessage("Does preserved measuring file open?", platform::IDYES);
        ASSERT_TRUE(StartProgram());
        doc = AnalysisDocument();
        ASSERT_NE(doc, nullptr) << "the rescued recording is open";
        view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
        ASSERT_NE(view, nullptr);
        frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
        ASSERT_NE(frame, nullptr);
        frame->Widget()->showMaximized();
        Settle(300);
    }

    void ShowRange(int64_t first, int64_t last)
    {
        CTreeRecord& w = doc->GetWindowNode()->Record();
        w.SetI64(CAnalyseDoc::kDisplayStart, first);
        w.SetI64(CAnalyseDoc::kDisplayEnd, last);
        Redraw();
    }

    // The graph: each block of the sheet table the view drew from holds the
    // extremes of the grid's samples over its positions.
    void ExpectGraphShows(const std::function<double(int, int64_t)>& volts, const std::string& what)
    {
        for (int ch = 1; ch <= 2; ++ch) {
            std::vector<DISP_BLOCK> blocks;
            ASSERT_TRUE(doc->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, ch - 1, 0, blocks));
            ASSERT_FALSE(blocks.empty());
            for (const DISP_BLOCK& b : blocks) {
                double high = volts(ch, b.first), low = high;
                for (int64_t p = b.first; p <= b.last; ++p)
                    high = std::max(high, volts(ch, p)), low = std::min(low, volts(ch, p));
                ASSERT_EQ(b.valid, 1) << what << ": channel " << ch << " block " << b.first << ".." << b.last;
                ASSERT_EQ(b.result, 0) << what << ": channel " << ch << " block " << b.first << ".." << b.last;
                ASSERT_EQ(b.maximum, high) << what << ": channel " << ch << " block " << b.first << ".." << b.last;
                ASSERT_EQ(b.minimum, low) << what << ": channel " << ch << " block " << b.first << ".." << b.last;
            }
        }
    }
};

TEST_F(AnalysisReadPaths, GraphTableCursorsAndCsvShowTheSameSampleAtEachTime)
{
    // A run of the program on the instrument's ±100 V range gives the
    // device's records; the left-over record file is the test's own.
    ASSERT_TRUE(m_instrument.Start(1, kIntervalMs, folder.Ini()));
    std::vector<std::string> inputs;
    for (int c = 0; c < 10; ++c)
        inputs.insert(inputs.end(), {"1", "5"}); // voltage, ±100 V
    m_instrument.sim.SetSetting("SCA", {1}, inputs);
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(2);
    const std::string normal = RecordOneRun(300000, kIntervalMs, folder.Path("records"), "Normal");
    ASSERT_FALSE(normal.empty());
    StopProgram();
    // 7 to 12 intervals apart.
    const StampedSamples samples = StampedSamples::Triangles(900, 2, 7, 5, 29);
    ASSERT_NO_FATAL_FAILURE(LeaveRecordFile(normal, samples));
    const std::string rescued = folder.Path("rescued.smf");
    ASSERT_NO_FATAL_FAILURE(RescueAndOpen(rescued));

    CDevice* device = doc->GetDevice(0);
    ASSERT_NE(device, nullptr);
    const int64_t n = doc->GetTotalSamples();
    ASSERT_EQ(n, samples.ticks.back() + 1) << "a position every interval up to the last sample";
    ASSERT_EQ(doc->GetSamplingDisp(), kIntervalMs);
    auto volts = [&](int ch, int64_t p) {
        return device->GetAmpPtr(ch)->Calc(int32_t(samples.values[samples.At(p)][size_t(ch - 1)]));
    };
    EXPECT_DOUBLE_EQ(volts(1, 0), -100.0);
    EXPECT_DOUBLE_EQ(device->GetAmpPtr(1)->Calc(int32_t(samples.values[100][0])), 100.0);

    // The graph over the whole recording, and over a few hundred positions.
    Shot(MainWindow(), "read-paths-graph");
    ExpectGraphShows(volts, "whole recording");
    ShowRange(1234, 1234 + 299);
    Shot(MainWindow(), "read-paths-graph-zoomed");
    ExpectGraphShows(volts, "300 positions");
    ShowRange(0, n - 1);

    // The cursor read-out at cursors placed anywhere.
    CTreeData* sheet = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(sheet, nullptr);
    CDlgData readout(*doc, *sheet, view);
    auto fixed4 = [](double v) {
        char text[64];
        std::snprintf(text, sizeof text, "%.4f", v);
        return std::string(text);
    };
    std::mt19937_64 pick(5);
    for (int k = 0; k < 100; ++k) {
        const int64_t a = int64_t(pick() % uint64_t(n)), b = int64_t(pick() % uint64_t(n));
        sheet->Record().SetI64(SheetField::kCursorA, a);
        sheet->Record().SetI64(SheetField::kCursorB, b);
        const std::vector<CDlgData::Row> rows = readout.Rows();
        ASSERT_GE(rows.size(), 2u);
        for (int ch = 1; ch <= 2; ++ch) {
            EXPECT_EQ(rows[size_t(ch - 1)].cells[0], fixed4(volts(ch, a))) << "channel " << ch << " at " << a;
            EXPECT_EQ(rows[size_t(ch - 1)].cells[1], fixed4(volts(ch, b))) << "channel " << ch << " at " << b;
        }
    }
    readout.Close();

    // The data table, row by row: the time of each position and its values.
    LeaveDesignMode();
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Data display(D)"));
    ASSERT_TRUE(WaitFor([&] { return doc->GetWaveMode() == 0; }));
    Redraw();
    Shot(MainWindow(), "read-paths-table");
    for (int64_t p = 0; p < n; ++p) {
        ASSERT_EQ(view->GetTableCell(p + 1, 0), double(p * kIntervalMs)) << "time of position " << p;
        for (int ch = 1; ch <= 2; ++ch)
            ASSERT_EQ(view->GetTableCell(p + 2, ch), volts(ch, p)) << "channel " << ch << " at position " << p;
    }

    // The CSV export of the recording: a row per position, values as the
    // window shows them.
    const std::string csv = workDir + "/Rescued.CSV";
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConvCsvDlg&>(d);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_FROM, "0");
            dlg.SetText(CConvCsvDlg::IDC_TO, std::to_string(n - 1));
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/Rescued");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.SetCheck(CConvCsvDlg::IDC_HEADER, 0);
            dlg.SetCurSel(CConvCsvDlg::IDC_TIME_INFO, 0);
            dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.PressEscape();
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    const std::vector<std::vector<std::string>> rows = CsvRows(csv);
    ASSERT_EQ(int64_t(rows.size()), n) << csv;
    for (int64_t p = 0; p < n; ++p) {
        ASSERT_GE(rows[size_t(p)].size(), 2u) << "row " << p;
        for (int ch = 1; ch <= 2; ++ch)
            ASSERT_NEAR(std::stod(rows[size_t(p)][size_t(ch - 1)]), volts(ch, p), 1e-6)
                << "channel " << ch << " at position " << p;
    }
    CloseWindow();
}

} // namespace
