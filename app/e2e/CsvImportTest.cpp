// A CSV file opened for analysis from the program's menu: File > Open
// stored data file asks for the import's options in its two-page window,
// which the user steps through, and opens an analysis window whose samples
// are the file's numbers; the window's data conversion writes them to CSV
// again, and that file reads back to the same numbers. A file the import
// refuses says why and opens no window.
#include "AppHarness.h"
#include "DialogDriving.h"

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
    // The analysis window of the CSV file named name; null when none.
    CAnalyseDoc* CsvDocumentTitled(const std::string& name)
    {
        platform::DocTemplate* t = App().Docs().FindTemplateById(IDR_ANALYSE_CSV);
        for (size_t i = 0; t && i < t->GetDocumentCount(); ++i)
            if (t->GetDocument(i)->GetTitle() == name)
                return dynamic_cast<CAnalyseDoc*>(t->GetDocument(i));
        return nullptr;
    }
    // The samples of the window's device, line after line.
    static std::vector<float> Samples(CAnalyseDoc& doc)
    {
        CDevice* device = doc.GetDevice(0);
        const int64_t lines = device->GetSampleCount();
        std::vector<float> values(size_t(lines) * size_t(device->GetDataChannelCount()));
        EXPECT_EQ(device->Read(0, int(lines), reinterpret_cast<int16_t*>(values.data()), 0), lines);
        return values;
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

// Files a user writes, each in a folder of its own, open from File > Open
// stored data file through the import window's real modal loop, as clicks
// and keys reach it: a file of numbers only (Next with the mouse, then
// Enter on the last page), a file with a title row (its line skipped by
// typing, Enter in the field, then Finish) and the program's own export of
// the first (Next and Finish). Each window holds the file's numbers.
TEST_F(CsvImport, FilesAUserWritesOpenThroughTheImportWindowsOwnLoop)
{
    const std::string plain = workDir + "/plain/plain.csv";
    const std::string titled = workDir + "/titled/titled.csv";
    std::filesystem::create_directories(workDir + "/plain");
    std::filesystem::create_directories(workDir + "/titled");
    std::filesystem::create_directories(workDir + "/export");
    std::vector<float> plainValues;
    {
        std::ofstream out(plain, std::ios::binary);
        for (int l = 0; l < 5; ++l) {
            out << l + 1 << ".0," << l + 2 << ".5\n";
            plainValues.insert(plainValues.end(), {float(l + 1), float(l + 2) + 0.5f});
        }
    }
    std::vector<float> titledValues;
    {
        std::ofstream out(titled, std::ios::binary);
        out << "Inlet,Outlet,Tank\r\n";
        for (int l = 0; l < 40; ++l)
            for (int ch = 0; ch < kChannels; ++ch) {
                out << (ch ? "," : "") << Number(l, ch) << (ch + 1 == kChannels ? "\r\n" : "");
                titledValues.push_back(Value(Number(l, ch)));
            }
    }
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible(); }));

    const auto open = [&](const std::string& path, std::function<void(CCSVSheet&)> steps) -> CAnalyseDoc* {
        ui.ExpectFile(path);
        ui.ExpectModalLoop([steps](platform::Dialog& d) { steps(static_cast<CCSVSheet&>(d)); }, "Import CSV file");
        if (!ChooseMenu("File", "Open stored data file(D)..."))
            return nullptr;
        const std::string name = std::filesystem::path(path).filename().string();
        WaitFor([&] { return CsvDocumentTitled(name) != nullptr || ui.Remaining() == 0; });
        WaitFor([&] { return CsvDocumentTitled(name) != nullptr; }, 5000);
        return CsvDocumentTitled(name);
    };
    const auto pressEnter = [](CCSVSheet& sheet) {
        QWidget* focus = sheet.Widget()->focusWidget();
        QTest::keyClick(focus ? focus : sheet.Widget(), Qt::Key_Return);
    };

    CAnalyseDoc* doc = open(plain, [&](CCSVSheet& sheet) {
        dialogdriving::Press(sheet, CCSVSheet::ID_WIZNEXT);
        ASSERT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), "2");
        Shot(sheet.Widget(), "csv-import-loop-plain");
        pressEnter(sheet);
        EXPECT_TRUE(sheet.IsEnded());
        EXPECT_EQ(sheet.Result(), platform::IDOK) << "Enter on the last page finishes, it never cancels";
    });
    ASSERT_NE(doc, nullptr) << SysData().GetMessageText();
    ASSERT_EQ(doc->GetDevice(0)->GetDataChannelCount(), 2);
    EXPECT_EQ(Samples(*doc), plainValues);

    doc = open(titled, [&](CCSVSheet& sheet) {
        dialogdriving::TypeOver(sheet.Page1(), CPageCSV1::IDC_SKIP, "1");
        pressEnter(sheet);
        ASSERT_EQ(sheet.GetActiveIndex(), 1) << "Enter in a field goes on to the next page";
        EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), std::to_string(kChannels));
        dialogdriving::Press(sheet, CCSVSheet::ID_WIZFINISH);
    });
    ASSERT_NE(doc, nullptr) << SysData().GetMessageText();
    ASSERT_EQ(doc->GetDevice(0)->GetDataChannelCount(), kChannels);
    EXPECT_EQ(Samples(*doc), titledValues);

    // The first window written by the program's data conversion, with its
    // header block and the time column, and opened again.
    ASSERT_NE(CsvDocumentTitled("plain.csv"), nullptr);
    CsvDocumentTitled("plain.csv")->FirstView()->GetParentFrame()->Activate();
    ASSERT_TRUE(WaitFor([&] { return Frame().GetActiveDocument() == CsvDocumentTitled("plain.csv"); }));
    const std::string exported = workDir + "/export/plain.CSV";
    ui.ExpectDialog(
        [&](platform::Dialog& dlg) {
            EXPECT_EQ(dlg.GetCheck(CConvCsvDlg::IDC_HEADER), 1);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, exported);
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.PressEscape();
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    ASSERT_TRUE(std::filesystem::exists(exported));
    doc = open(exported, [&](CCSVSheet& sheet) {
        EXPECT_EQ(sheet.Page1().GetCheck(CPageCSV1::IDC_TIME_COLUMN), 1);
        dialogdriving::Press(sheet, CCSVSheet::ID_WIZNEXT);
        EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), "2");
        dialogdriving::Press(sheet, CCSVSheet::ID_WIZFINISH);
    });
    ASSERT_NE(doc, nullptr) << SysData().GetMessageText();
    EXPECT_EQ(Samples(*doc), plainValues);
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    Settle(300);
    Shot(MainWindow(), "csv-import-loop-export");
}

// The data conversion writes the file under the name the user types: a
// name ending in ".csv" keeps its letters, and the window closes once the
// file is made. The dialog runs its own modal loop; the name is typed with
// the keys and the buttons are clicked.
TEST_F(CsvImport, TheDataConversionWritesTheNameTyped)
{
    std::ofstream(csv, std::ios::binary) << "1.5,2.5\n3.5,4.5\n";
    ASSERT_TRUE(StartProgram());
    ui.ExpectFile(csv);
    ui.ExpectDialog(
        [](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.PressNext();
            sheet.PressFinish();
        },
        "Import CSV file");
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    ASSERT_TRUE(WaitFor([&] { return CsvDocument() != nullptr; })) << SysData().GetMessageText();
    ASSERT_TRUE(WaitFor([&] { return !MenuBarHas("Measure"); }));

    std::filesystem::create_directories(workDir + "/spectra");
    const std::string typed = workDir + "/spectra/spec_as1.csv";
    ui.ExpectModalLoop(
        [&](platform::Dialog& dlg) {
            dialogdriving::Press(dlg, CConvCsvDlg::IDC_ADD_ALL);
            dialogdriving::TypeOver(dlg, CConvCsvDlg::IDC_DESTINATION, typed.c_str());
            dialogdriving::Press(dlg, CConvCsvDlg::IDC_EXECUTE);
            EXPECT_EQ(dlg.GetText(CConvCsvDlg::IDC_DESTINATION), typed);
            // Once the file is made the window has done its work: it closes.
            EXPECT_TRUE(dlg.IsEnded());
            EXPECT_EQ(dlg.Result(), platform::IDOK);
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    std::vector<std::string> written;
    for (const auto& e : std::filesystem::directory_iterator(workDir + "/spectra"))
        written.push_back(e.path().filename().string());
    EXPECT_EQ(written, std::vector<std::string>{"spec_as1.csv"});
    const auto rows = Rows(typed);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows.back().back(), "4.500000");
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
    ui.ExpectMessage(csv + "\nLine 3, column 2: \"six\" is not a number.", platform::IDOK);
    // Back in the window, with what was chosen: the user cancels there.
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            sheet.Widget()->show();
            Settle();
            Shot(sheet.Widget(), "csv-import-back-after-refusal");
        },
        "Import CSV file");
    ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; })) << ::testing::PrintToString(ui.Asked());
    Settle();
    EXPECT_EQ(CsvDocument(), nullptr);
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
        ui.ExpectDialog([](platform::Dialog&) {}, "Import CSV file"); // back in the window: cancelled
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

// A file that names its own sampling period ("//SAMPLING RATE") has it
// proposed in the import window: accepted, the recording's lines lie that
// far apart; typed over, the period typed is the one taken.
TEST_F(CsvImport, AFilesOwnSamplingRateIsProposedAndTheOneAcceptedIsImported)
{
    std::string text = "//CH\n2\n//SAMPLING RATE\n200000\n//DATA\n";
    std::vector<float> values;
    for (int l = 0; l < 30; ++l) {
        text += std::to_string(l) + ".5," + std::to_string(-l) + "\n";
        values.insert(values.end(), {float(l) + 0.5f, float(-l)});
    }
    const std::string typed = workDir + "/typed/Typed.csv";
    std::filesystem::create_directories(workDir + "/typed");
    std::ofstream(csv, std::ios::binary) << text;
    std::ofstream(typed, std::ios::binary) << text;
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible(); }));

    const auto open = [&](const std::string& path, const char* period) -> CAnalyseDoc* {
        ui.ExpectFile(path);
        ui.ExpectModalLoop(
            [&](platform::Dialog& d) {
                auto& sheet = static_cast<CCSVSheet&>(d);
                EXPECT_EQ(sheet.Page1().GetText(CPageCSV1::IDC_SPEED), "200000") << "the file's own period";
                Shot(sheet.Widget(), "csv-import-own-rate");
                if (period)
                    dialogdriving::TypeOver(sheet.Page1(), CPageCSV1::IDC_SPEED, period);
                dialogdriving::Press(sheet, CCSVSheet::ID_WIZNEXT);
                ASSERT_EQ(sheet.GetActiveIndex(), 1);
                dialogdriving::Press(sheet, CCSVSheet::ID_WIZFINISH);
            },
            "Import CSV file");
        if (!ChooseMenu("File", "Open stored data file(D)..."))
            return nullptr;
        const std::string name = std::filesystem::path(path).filename().string();
        WaitFor([&] { return CsvDocumentTitled(name) != nullptr; });
        return CsvDocumentTitled(name);
    };
    CAnalyseDoc* doc = open(csv, nullptr);
    ASSERT_NE(doc, nullptr) << SysData().GetMessageText();
    EXPECT_EQ(doc->GetDevice(0)->GetSamplingRate(), 200000u);
    EXPECT_EQ(doc->GetDevice(0)->GetSampleCount(), 30);
    EXPECT_EQ(Samples(*doc), values);

    doc = open(typed, "50000");
    ASSERT_NE(doc, nullptr) << SysData().GetMessageText();
    EXPECT_EQ(doc->GetDevice(0)->GetSamplingRate(), 50000u);
    EXPECT_EQ(doc->GetDevice(0)->GetSampleCount(), 30);
    EXPECT_EQ(Samples(*doc), values);
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
}

// A file replaced or cut while the import window shows its preview is not
// imported with the options chosen for what was shown: the user is told it
// changed, and no window opens with a part of it or another file's lines.
TEST_F(CsvImport, AFileThatChangesWhileTheWindowShowsItIsRefusedWithTheReason)
{
    std::string text;
    for (int l = 0; l < 20; ++l)
        text += std::to_string(l) + ".25," + std::to_string(2 * l) + ".75\n";
    const struct {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"Replaced.csv",
         [](const std::string& path) {
             std::ofstream(path + ".new", std::ios::binary) << "Other\n1\n2\n3\n4\n5\n6\n7\n8\n9\n";
             std::filesystem::rename(path + ".new", path);
         }},
        {"Cut.csv", [&](const std::string& path) { std::filesystem::resize_file(path, text.size() - 3); }},
    };
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible(); }));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = workDir + "/" + c.name;
        std::ofstream(path, std::ios::binary) << text;
        ui.ExpectFile(path);
        ui.ExpectModalLoop(
            [&](platform::Dialog& d) {
                auto& sheet = static_cast<CCSVSheet&>(d);
                dialogdriving::Press(sheet, CCSVSheet::ID_WIZNEXT);
                ASSERT_EQ(sheet.GetActiveIndex(), 1);
                EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), "2");
                c.change(path);
                dialogdriving::Press(sheet, CCSVSheet::ID_WIZFINISH);
            },
            "Import CSV file");
        ui.ExpectMessage(path + "\nThe file " + path + " changed after the import window showed it", platform::IDOK);
        // Back in the window, which the user cancels.
        ui.ExpectModalLoop([](platform::Dialog& d) { dialogdriving::Press(d, platform::IDCANCEL); }, "Import CSV file");
        ASSERT_TRUE(ChooseMenu("File", "Open stored data file(D)..."));
        EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; })) << ::testing::PrintToString(ui.Asked());
        Settle();
        EXPECT_EQ(CsvDocumentTitled(c.name), nullptr);
    }
}
