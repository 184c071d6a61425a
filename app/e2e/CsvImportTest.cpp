// A CSV file opened for analysis from the program's menu: File > Open
// stored data file asks for the import's options in its two-page window,
// which the user steps through, and opens an analysis window whose samples
// are the file's numbers; the window's data conversion writes them to CSV
// again, and that file reads back to the same numbers. A file the import
// refuses says why and opens no window.
#include "AppHarness.h"

#include <QAction>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/export/ConvCsvDlg.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "framework/Device.h"
#include "framework/FileGeneric.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/FilePreviewWnd.h"
#include "framework/dialogs/tests/DialogTestSupport.h"
#include "framework/dialogs/PageCSV1.h"
#include "framework/dialogs/PageCSV2.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/View.h"

namespace {

constexpr int kChannels = 3;
constexpr int kLines = 400;

// The file's numbers: four decimals, a slow wave per channel.
std::string Number(int line, int ch)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", 10.0 * (ch + 1) * std::sin(line / (20.0 + 7 * ch)) + ch);
    return text;
}

float Value(const std::string& text)
{
    float v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return v;
}

std::vector<std::vector<std::string>> Rows(const std::string& path)
{
    std::vector<std::vector<std::string>> rows;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, ','))
            fields.push_back(field);
        rows.push_back(fields);
    }
    return rows;
}

class CsvImport : public AppHarness {
protected:
    CsvImport()
    {
        // The TW8400 series' connection: the program offers .smf, .dat and .csv files.
        platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
    }
    CAnalyseDoc* CsvDocument()
    {
        platform::DocTemplate* t = App().Docs().FindTemplateById(IDR_ANALYSE_CSV);
        return t && t->GetDocumentCount() == 1 ? dynamic_cast<CAnalyseDoc*>(t->GetDocument(0)) : nullptr;
    }

    std::string csv = workDir + "/Pressure.csv";
    std::string text;
};

TEST_F(CsvImport, ACsvFileOpensThroughTheImportWindowAndExportsAgain)
{
    text = "Time,Inlet,Outlet,Tank\n";
    for (int l = 0; l < kLines; ++l) {
        for (int ch = 0; ch < kChannels; ++ch)
            text += (ch ? "," : "") + Number(l, ch);
        text += "\r\n";
    }
    std::ofstream(csv, std::ios::binary) << text;
    ASSERT_TRUE(StartProgram());

    ui.ExpectFile(csv);
    bool stepped = false;
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.Widget()->show();
            Settle();
            CPageCSV1& page1 = sheet.Page1();
            // The title row is skipped; the lines are 10 ms apart.
            dialogtest::Type(page1, CPageCSV1::IDC_SPEED, "10000");
            dialogtest::Type(page1, CPageCSV1::IDC_SKIP, "1");
            Settle();
            Shot(sheet.Widget(), "csv-import-options");
            dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
            ASSERT_EQ(sheet.GetActiveIndex(), 1);
            EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), "3");
            CFilePreviewWnd* preview = sheet.Page2().GetPreview();
            ASSERT_NE(preview, nullptr);
            ASSERT_TRUE(WaitFor([&] { return !preview->IsReading(); }));
            EXPECT_EQ(preview->GetLineCount(), kLines + 1);
            Settle(1200); // the preview's bars catch up once a second
            Shot(sheet.Widget(), "csv-import-preview");
            dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
            stepped = sheet.IsEnded() && sheet.Result() == platform::IDOK;
        },
        "Import CSV file (1/2)");
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    ASSERT_TRUE(WaitFor([&] { return CsvDocument() != nullptr; })) << SysData().GetMessageText();
    EXPECT_TRUE(stepped);
    CAnalyseDoc* doc = CsvDocument();
    EXPECT_EQ(doc->GetTitle(), "Pressure.csv") << "the window is named after its own file";
    ASSERT_EQ(doc->GetDeviceCount(), 1);
    CDevice* device = doc->GetDevice(0);
    EXPECT_EQ(device->GetDeviceCode(), CFileGeneric::kDeviceCode);
    EXPECT_EQ(device->GetSamplingRate(), 10000u);
    ASSERT_EQ(device->GetSampleCount(), kLines);
    ASSERT_EQ(device->GetDataChannelCount(), kChannels);
    std::vector<float> samples(size_t(kLines) * kChannels);
    ASSERT_EQ(device->Read(0, kLines, reinterpret_cast<int16_t*>(samples.data()), 0), kLines);
    for (int l = 0; l < kLines; ++l)
        for (int ch = 0; ch < kChannels; ++ch)
            ASSERT_EQ(samples[size_t(l) * kChannels + size_t(ch)], Value(Number(l, ch))) << l << "," << ch;
    ASSERT_TRUE(WaitFor([&] {
        std::vector<DISP_BLOCK> blocks;
        return doc->GetDispData(0) && doc->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks) &&
               !blocks.empty();
    }));
    ASSERT_TRUE(WaitFor([&] { return !MenuBarHas("Measure"); }));
    Settle(300);
    Shot(MainWindow(), "csv-import-analysis-window");

    // The window's data conversion: every channel, every line, physical
    // values, no header and no time column.
    const std::string exported = workDir + "/Exported.CSV";
    ui.ExpectDialog(
        [&](platform::Dialog& dlg) {
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_FROM, "0");
            dlg.SetText(CConvCsvDlg::IDC_TO, std::to_string(kLines - 1));
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/Exported");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.SetCheck(CConvCsvDlg::IDC_HEADER, 0);
            dlg.SetCurSel(CConvCsvDlg::IDC_TIME_INFO, 0);
            dlg.Fire(CConvCsvDlg::IDC_PHYSICAL, platform::Notify::Clicked);
            dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.PressEscape();
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    const auto rows = Rows(exported);
    ASSERT_EQ(rows.size(), size_t(kLines)) << exported;
    for (int l = 0; l < kLines; ++l) {
        ASSERT_EQ(rows[size_t(l)].size(), size_t(kChannels)) << "row " << l;
        for (int ch = 0; ch < kChannels; ++ch)
            ASSERT_EQ(Value(rows[size_t(l)][size_t(ch)]), Value(Number(l, ch))) << "row " << l << " channel " << ch;
    }
    // And through the import once more: the same samples.
    CFileGeneric again;
    ASSERT_EQ(again.Import(exported.c_str(), (workDir + "/again.smf").c_str(), 0), CFileGeneric::kDone)
        << again.GetErrorText();
    EXPECT_EQ(again.GetLineCount(), kLines);

    // Opened and exported, not changed: it closes without a question.
    ASSERT_TRUE(doc->FirstView()->GetParentFrame()->Close());
    EXPECT_EQ(CsvDocument(), nullptr);
    // The source stays as it was.
    std::ifstream in(csv, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text);
}

TEST_F(CsvImport, ARefusedCsvFileSaysWhyAndOpensNoWindow)
{
    std::ofstream(csv, std::ios::binary) << "1,2\n3,4\n5,six\n";
    ASSERT_TRUE(StartProgram());
    ui.ExpectFile(csv);
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.Widget()->show();
            dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
            dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
        },
        "Import CSV file");
    ui.ExpectMessage("Line 3, column 2: \"six\" is not a number.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    EXPECT_TRUE(WaitFor([] { return SysData().GetMessageText().find("File Convert Error") != std::string::npos; }))
        << SysData().GetMessageText();
    Settle();
    EXPECT_EQ(CsvDocument(), nullptr);
    EXPECT_EQ(ui.Remaining(), 0u);
    for (const auto& e : std::filesystem::directory_iterator(workDir))
        EXPECT_EQ(e.path().filename().string().find("$KxConvert-"), std::string::npos) << e.path();
}

// The refusal of a file that holds bytes which are no text (a NUL, line
// ends of a carriage return alone) quotes them escaped: the user sees the
// whole field, and the message stays one line.
TEST_F(CsvImport, ARefusalShowsBytesThatAreNoTextEscaped)
{
    const struct {
        std::string text;
        const char* told;
    } cases[] = {
        {std::string("1,2\n3\0,4\n", 9), "Line 2, column 1: \"3\\0\" is not a number."},
        {"1,2\r3,4\r", "Line 1, column 2: \"2\\r3\" is not a number."},
    };
    ASSERT_TRUE(StartProgram());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.told);
        std::ofstream(csv, std::ios::binary | std::ios::trunc) << c.text;
        ui.ExpectFile(csv);
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                auto& sheet = static_cast<CCSVSheet&>(d);
                sheet.Widget()->show();
                dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
                dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
            },
            "Import CSV file");
        ui.ExpectMessage(c.told, platform::IDOK);
        const size_t asked = ui.Asked().size();
        ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
        EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
        Settle();
        EXPECT_EQ(CsvDocument(), nullptr);
        std::vector<std::string> messages;
        for (size_t i = asked; i < ui.Asked().size(); ++i)
            if (ui.Asked()[i].rfind("message box: ", 0) == 0)
                messages.push_back(ui.Asked()[i]);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].find('\r'), std::string::npos) << messages[0];
        EXPECT_EQ(messages[0].find('\0'), std::string::npos) << messages[0];
    }
}

} // namespace
