// Data leaving the program: a recording made by the running program from the
// simulated instrument is opened for analysis and written to CSV through the
// File menu's Data conversion, value for value; and a recording with the
// Excel transfer switched on (through the acquisition window's own command)
// is refused on this system with the transfer's reason.

#include "RecordingRoad.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/export/ConvCsvDlg.h"
#include "app/export/DlgExcelTransport.h"
#include "app/export/ExcelTransfer.h"
#include "framework/Device.h"
#include "app/shell/ShellIds.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/DocTemplate.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QWidget>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

namespace {

constexpr int kChannels = 3;
constexpr int kIntervalMs = 10;

class DataExport : public RecordingRoad {
protected:
    // The program with its project's device reading the simulated
    // instrument, channels 1 to kChannels on.
    void StartWithInstrument()
    {
        ASSERT_TRUE(instrument.Start(1, kIntervalMs, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(kChannels);
    }
    // The scripted dialog as a user would see it at this point. Nothing here
    // lets events run: the menu whose command opened the dialog is still on
    // the stack, and a test's wait would delete what Qt deferred.
    static void ShowAndShoot(platform::Dialog& dlg, const std::string& name)
    {
        dlg.Widget()->show();
        Shot(dlg.Widget(), name);
    }

    // Opens the recording in an analysis window, as File > Open stored data
    // file does.
    void OpenForAnalysis(const std::string& smf)
    {
        ui.ExpectFile(smf);
        ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
        ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() != nullptr; }));
        // The menu bar follows the active window on the main window's next
        // tick; a command chosen from the bar it replaces would run from a
        // menu that is let go while the command still runs.
        ASSERT_TRUE(WaitFor([&] { return !MenuBarHas("Measure"); }));
    }
    // File > Data conversion over the analysis window: fill sets the dialog
    // up as the user would, then Execute runs and the dialog is left; the
    // conversion's message is answered.
    void ConvertToCsv(const std::function<void(CConvCsvDlg&)>& fill, const std::string& shot)
    {
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                auto& dlg = static_cast<CConvCsvDlg&>(d);
                fill(dlg);
                ShowAndShoot(dlg, shot);
                dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
                dlg.PressEscape();
            },
            "Conversion");
        ui.ExpectMessage("CSV file is created.", platform::IDOK);
        ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
        EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    }

    InProcessInstrument instrument;
    const std::string records = folder.Path("records");
};

std::vector<std::string> FilesUnder(const std::string& dir, const std::string& extension)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->path().extension() == extension)
            out.push_back(it->path().string());
    return out;
}

TEST_F(DataExport, ARecordingOfTheProgramIsWrittenToCsvValueForValue)
{
    // The dialog offers raw values where the INI file asks for them.
    platform::ProfileWriteInt("EXPORT_CSV", "OUTPUT_VAL_SEL", 1, folder.Ini());
    ASSERT_NO_FATAL_FAILURE(StartWithInstrument());
    const std::string smf = RecordOneRun(1000000, kIntervalMs, records, "Export");
    ASSERT_FALSE(smf.empty());
    ASSERT_EQ(FilesUnder(records, ".smf").size(), 1u);
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
    ASSERT_EQ(channels.size(), size_t(kChannels));
    ASSERT_GT(samples.size(), 50u);

    ASSERT_NO_FATAL_FAILURE(OpenForAnalysis(smf));

    // The conversion over the analysis window's recording: every channel,
    // every point, raw values, no header and no time column; the file takes
    // the extension ".CSV".
    const std::string csv = workDir + "/Export.CSV";
    std::string shown;
    ASSERT_NO_FATAL_FAILURE(ConvertToCsv(
        [&](CConvCsvDlg& dlg) {
            shown = dlg.GetText(CConvCsvDlg::IDC_SOURCE);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_FROM, "0");
            dlg.SetText(CConvCsvDlg::IDC_TO, std::to_string(samples.size() - 1));
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/Export");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.SetCheck(CConvCsvDlg::IDC_HEADER, 0);
            dlg.SetCurSel(CConvCsvDlg::IDC_TIME_INFO, 0);
            dlg.Fire(CConvCsvDlg::IDC_RAW, platform::Notify::Clicked);
        },
        "csv-dialog"));
    EXPECT_EQ(shown, smf);

    const std::vector<std::vector<std::string>> rows = CsvRows(csv);
    ASSERT_EQ(rows.size(), samples.size()) << csv;
    for (size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), size_t(kChannels)) << "row " << i;
        for (int c = 0; c < kChannels; ++c)
            ASSERT_EQ(std::stod(rows[i][size_t(c)]), double(uint16_t(samples[i][size_t(c)])))
                << "row " << i << " channel " << c; // raw values are the stored 16-bit words
    }
    EXPECT_FALSE(platform::FileExists(csv + ".tmp"));
}

// An instrument of two units records the places of its whole channel table;
// only the twenty channels of its units measure. Those alone are offered and
// written, and the file goes to a spreadsheet of the user's locale.
TEST_F(DataExport, ARecordingOfTwoUnitsOffersAndWritesOnlyItsMeasuredChannels)
{
    ASSERT_TRUE(instrument.Start(2, kIntervalMs, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    const std::string smf = RecordOneRun(300000, kIntervalMs, records, "Units");
    ASSERT_FALSE(smf.empty());
    const size_t samples = ReadSavedSamples(smf).size();
    ASSERT_GT(samples, 10u);

    ASSERT_NO_FATAL_FAILURE(OpenForAnalysis(smf));

    const std::string csv = workDir + "/Units.CSV";
    std::vector<std::string> offered;
    ASSERT_NO_FATAL_FAILURE(ConvertToCsv(
        [&](CConvCsvDlg& dlg) {
            dlg.Fire(CConvCsvDlg::IDC_DELETE_ALL, platform::Notify::Clicked);
            for (int i = 0; i < dlg.GetCount(CConvCsvDlg::IDC_CHANNELS); ++i)
                offered.push_back(dlg.GetItemText(CConvCsvDlg::IDC_CHANNELS, i));
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_TO, std::to_string(samples - 1));
            dlg.Fire(CConvCsvDlg::IDC_TO, platform::Notify::KillFocus);
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/Units");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
        },
        "csv-dialog-two-units"));

    std::vector<std::string> twenty;
    for (int ch = 1; ch <= 20; ++ch) {
        char name[8];
        std::snprintf(name, sizeof name, "CH%03d", ch);
        twenty.push_back(name);
    }
    EXPECT_EQ(offered, twenty);
    const std::vector<std::vector<std::string>> rows = CsvRows(csv);
    ASSERT_GT(rows.size(), 10u) << csv;
    EXPECT_EQ(rows[5], (std::vector<std::string>{"Channel Count", "20"}));
    // The title row: the time, then one column a channel; the rows alike.
    size_t titles = 0;
    while (titles < rows.size() && (rows[titles].empty() || rows[titles][0] != "Point"))
        ++titles;
    ASSERT_EQ(rows.size(), titles + 1 + samples);
    EXPECT_EQ(rows[titles].size(), 21u);
    for (size_t i = titles + 1; i < rows.size(); ++i)
        ASSERT_EQ(rows[i].size(), 21u) << "row " << i;
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(csv, text));
    EXPECT_EQ(text.find("(None)"), std::string::npos);
}

TEST_F(DataExport, ARecordingWithTheExcelTransferOnIsRefusedWithTheReason)
{
    const std::string excel = workDir + "/EXCEL.EXE";
    ASSERT_TRUE(platform::WriteFileAtomic(excel, ""));
    ASSERT_NO_FATAL_FAILURE(StartWithInstrument());
    SetRuns(1, 2000000, 500, records, "Excel");

    // A transfer would write the window's channels that are on, under their
    // input kinds, into the recording folder.
    const TransferSetup setup = TransferSetupOf(*Project());
    EXPECT_EQ(setup.dataFolder, records);
    EXPECT_EQ(setup.deviceCode, 401);
    CDevice* device = Project()->Device(0);
    for (int ch = 1; ch <= TransferSetup::kChannels; ++ch) {
        const TransferChannel& c = setup.channels[size_t(ch - 1)];
        if (ch <= kChannels) {
            EXPECT_EQ(int(c.kind), device->GetAmpType(ch)) << ch;
            EXPECT_NE(int(c.kind), 0) << ch;
            EXPECT_EQ(c.name, device->GetChComment(ch)) << ch;
        } else {
            EXPECT_EQ(int(c.kind), 0) << ch;
        }
    }

    // The window's command switches the transfer on and names the program.
    ui.ExpectDialog(
        [&](platform::Dialog& dlg) {
            ASSERT_EQ(dlg.GetCheck(CDlgExcelTransport::IDC_EXECUTE), 0);
            dlg.Fire(CDlgExcelTransport::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.Fire(CDlgExcelTransport::IDC_MANUAL, platform::Notify::Clicked);
            dlg.SetText(CDlgExcelTransport::IDC_PATH, excel);
            ShowAndShoot(dlg, "excel-settings");
            dlg.PressEscape();
        },
        "EXCEL transfer");
    ASSERT_TRUE(ChooseMenu("Data transition(D)", "EXCEL transition(E)"));
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    EXPECT_EQ(platform::ProfileGetInt("DDE_EXCEL", "EXCEL_CHECKBOX_FLAG", 0, folder.Ini()), 1);
    EXPECT_EQ(platform::ProfileGetString("DDE_EXCEL", "EXCEL_PATH", "", folder.Ini()), excel);

    ui.ExpectMessage("Dynamic Data Exchange is not available on this system", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 30000)) << ::testing::PrintToString(ui.Asked());
    Settle(200);
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_TRUE(FilesUnder(records, ".smf").empty());
}

} // namespace
