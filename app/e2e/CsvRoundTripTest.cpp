// A recording of the running program, written to CSV by its data export
// with the header block and the time column, opens for analysis again
// through the CSV import: the import window proposes the lines to skip, the
// sampling speed and the time column, the user takes them as they are, and
// the new window's samples are the file's values, line for line.

#include "RecordingRoad.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/export/ConvCsvDlg.h"
#include "app/shell/ShellIds.h"
#include "framework/Device.h"
#include "framework/FileGeneric.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/PageCSV1.h"
#include "framework/dialogs/PageCSV2.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "platform/ui/DocTemplate.h"

#include <QWidget>

#include <charconv>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 3;
constexpr int kIntervalMs = 10;

float Value(const std::string& text)
{
    float v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    EXPECT_TRUE(ec == std::errc() && end == text.data() + text.size()) << text;
    return v;
}

class CsvRoundTrip : public RecordingRoad {
protected:
    CAnalyseDoc* CsvDocument()
    {
        platform::DocTemplate* t = App().Docs().FindTemplateById(IDR_ANALYSE_CSV);
        return t && t->GetDocumentCount() == 1 ? dynamic_cast<CAnalyseDoc*>(t->GetDocument(0)) : nullptr;
    }

    InProcessInstrument instrument;
    const std::string records = folder.Path("records");
};

TEST_F(CsvRoundTrip, AnExportedRecordingImportsBackWithTheProposedOptions)
{
    ASSERT_TRUE(instrument.Start(1, kIntervalMs, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(kChannels);
    const std::string smf = RecordOneRun(1000000, kIntervalMs, records, "Trip");
    ASSERT_FALSE(smf.empty());
    const size_t samples = ReadSavedSamples(smf).size();
    ASSERT_GT(samples, 50u);

    ui.ExpectFile(smf);
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() != nullptr; }));
    ASSERT_TRUE(WaitFor([&] { return !MenuBarHas("Measure"); }));

    // File > Data conversion as it opens: the header block and the time
    // counted in points from the head; every channel, every sample.
    const std::string csv = workDir + "/Trip.CSV";
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConvCsvDlg&>(d);
            EXPECT_EQ(dlg.GetCheck(CConvCsvDlg::IDC_HEADER), 1);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_TO, std::to_string(samples - 1));
            dlg.Fire(CConvCsvDlg::IDC_TO, platform::Notify::KillFocus);
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/Trip");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.PressEscape();
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    ASSERT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    const std::vector<std::vector<std::string>> rows = CsvRows(csv);
    size_t title = 0;
    while (title < rows.size() && (rows[title].empty() || rows[title][0] != "Point"))
        ++title;
    ASSERT_EQ(rows.size(), title + 1 + samples) << csv;

    // The same file through File > Open stored data file: the window opens
    // with the export's layout, and the user goes on without a change.
    ui.ExpectFile(csv);
    bool proposed = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.Widget()->show();
            Settle();
            CPageCSV1& page1 = sheet.Page1();
            EXPECT_EQ(page1.GetText(CPageCSV1::IDC_SKIP), std::to_string(title + 1));
            EXPECT_EQ(page1.GetText(CPageCSV1::IDC_SPEED), std::to_string(kIntervalMs * 1000));
            EXPECT_EQ(page1.GetCheck(CPageCSV1::IDC_TIME_COLUMN), 1);
            EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_COMMA)->GetCheck(), 1);
            Shot(sheet.Widget(), "csv-round-trip-options");
            dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
            EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), std::to_string(kChannels));
            EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_DECIMAL_MARK), "Decimal mark: . (point)");
            Settle(1200); // the preview's bars catch up once a second
            Shot(sheet.Widget(), "csv-round-trip-preview");
            dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
            proposed = sheet.IsEnded() && sheet.Result() == platform::IDOK;
        },
        "Import CSV file (1/2)");
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    ASSERT_TRUE(WaitFor([&] { return CsvDocument() != nullptr; })) << SysData().GetMessageText();
    EXPECT_TRUE(proposed);
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    CAnalyseDoc* doc = CsvDocument();
    ASSERT_EQ(doc->GetDeviceCount(), 1);
    CDevice* device = doc->GetDevice(0);
    EXPECT_EQ(device->GetDeviceCode(), CFileGeneric::kDeviceCode);
    EXPECT_EQ(device->GetSamplingRate(), uint32_t(kIntervalMs * 1000));
    ASSERT_EQ(device->GetSampleCount(), int64_t(samples));
    ASSERT_EQ(device->GetDataChannelCount(), kChannels);
    std::vector<float> values(samples * kChannels);
    ASSERT_EQ(device->Read(0, int(samples), reinterpret_cast<int16_t*>(values.data()), 0), int(samples));
    for (size_t i = 0; i < samples; ++i) {
        const std::vector<std::string>& row = rows[title + 1 + i];
        ASSERT_EQ(row.size(), size_t(kChannels) + 1) << "row " << i;
        EXPECT_EQ(row[0], std::to_string(i));
        for (int c = 0; c < kChannels; ++c)
            ASSERT_EQ(values[i * kChannels + size_t(c)], Value(row[size_t(c) + 1])) << "row " << i << " channel " << c;
    }
    ASSERT_TRUE(WaitFor([&] { return !MenuBarHas("Measure"); }));
    Settle(300);
    Shot(MainWindow(), "csv-round-trip-analysis-window");
}

} // namespace
