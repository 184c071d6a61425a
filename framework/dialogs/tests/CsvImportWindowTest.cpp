// The CSV import window: its two pages as the user steps through them, the
// channel count found again only when the delimiter or the skipped lines
// change, and the import through the program's converter.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <clocale>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "../../tests/TempIni.h"
#include "DialogTestSupport.h"
#include "framework/FileGeneric.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/PluginLoader.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/FilePreviewWnd.h"
#include "framework/dialogs/PageCSV1.h"
#include "framework/dialogs/PageCSV2.h"

namespace {

// Gives each test a temporary directory, a helper that writes CSV text into it, and a converter
// object for the window. The first tests build a CCSVSheet over such a file and step through its
// pages; the later ones call ConvToSmf and work the window from scripted callbacks while the
// conversion waits for it. What the user chose is read back from the sheet's options, and what was
// imported from the file the conversion wrote.
class CsvImportWindow : public ::testing::Test {
protected:
    std::string Source(const std::string& text, const std::string& name = "in.csv")
    {
        // A second call with the same name replaces the file.
        const std::string path = (m_ini.Dir() / name).string();
        // Binary mode keeps "\n" as one byte on every platform. The stream is a temporary that
        // closes at the end of the statement, so the file is complete before its path is used.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    TempIni m_ini;
    // The sheets get only a pointer to it. As a fixture member it outlives the sheet a test
    // creates.
    CFileGeneric import;
};

} // namespace

TEST_F(CsvImportWindow, TheTwoPagesOfferTheirButtonsAndFinishHandsBackTheOptions)
{
    const std::string path = Source("# title\n1;2;3\n4;5;6\n");
    CSV_IMPORT_OPTIONS options;
    // The last argument is the channel count the window starts with; it stands until a scan
    // replaces it.
    CCSVSheet sheet(options, path, &import, 1);
    ASSERT_TRUE(sheet.Create());
    sheet.Widget()->show();
    EXPECT_EQ(sheet.Title(), "Import CSV file (1/2)");
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_EQ(sheet.GetWizardButtons(), CCSVSheet::PSWIZB_NEXT);
    EXPECT_FALSE(sheet.IsEnabled(CCSVSheet::ID_WIZBACK));
    EXPECT_FALSE(sheet.IsVisible(CCSVSheet::ID_WIZFINISH));
    CPageCSV1& page1 = sheet.Page1();
    EXPECT_EQ(page1.GetText(CPageCSV1::IDC_SPEED), "100000");
    EXPECT_EQ(page1.GetText(CPageCSV1::IDC_SKIP), "0");
    EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_COMMA)->GetCheck(), 1);
    EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_FLOAT)->GetCheck(), 1);
    // The value is a COLORREF, so 0x0000FFFF is red plus green: yellow.
    EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_FLOAT)->GetOnColor(), 0x0000FFFFu);
    dialogtest::Settle();
    dialogtest::Shot(sheet.Widget(), "csv-import-page1");

    // The user types a speed, skips the title line, picks TAB and A/D data.
    dialogtest::Type(page1, CPageCSV1::IDC_SPEED, "2500");
    dialogtest::Type(page1, CPageCSV1::IDC_SKIP, "1");
    QTest::mouseClick(page1.Control(CPageCSV1::IDC_TAB), Qt::LeftButton);
    QTest::mouseClick(page1.Control(CPageCSV1::IDC_AD), Qt::LeftButton);
    // The delimiters form one radio group, so picking TAB has cleared the comma.
    EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_COMMA)->GetCheck(), 0);
    dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(sheet.Title(), "Import CSV file (2/2)");
    // On the last page Finish takes the place of Next.
    EXPECT_EQ(sheet.GetWizardButtons(), CCSVSheet::PSWIZB_BACK | CCSVSheet::PSWIZB_FINISH);
    EXPECT_TRUE(sheet.IsVisible(CCSVSheet::ID_WIZFINISH));
    EXPECT_FALSE(sheet.IsVisible(CCSVSheet::ID_WIZNEXT));
    // With tabs the lines of semicolons are one column each.
    EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_CHANNELS), "1");
    // Delimiter and skip count both changed, but one press of Next makes one scan for the two.
    EXPECT_EQ(page1.GetScanCount(), 1);

    dialogtest::Click(sheet, CCSVSheet::ID_WIZBACK);
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    QTest::mouseClick(page1.Control(CPageCSV1::IDC_COMMA), Qt::LeftButton);
    dialogtest::Type(page1, CPageCSV1::IDC_SKIP, "0");
    dialogtest::Click(sheet, CCSVSheet::ID_WIZNEXT);
    EXPECT_EQ(sheet.Page2().GetChannelCount(), 1); // commas: still one column
    dialogtest::Click(sheet, CCSVSheet::ID_WIZFINISH);
    ASSERT_TRUE(sheet.IsEnded());
    EXPECT_EQ(sheet.Result(), platform::IDOK);
    // The speed typed before going back to page 1 is still there.
    EXPECT_EQ(sheet.GetOptions().period, 2500u);
    EXPECT_EQ(sheet.GetOptions().skipLines, 0);
    EXPECT_EQ(sheet.GetOptions().separator, ',');
    // 0 because A/D data was picked on the first visit and not changed since.
    EXPECT_EQ(sheet.GetOptions().floatData, 0);
}

TEST_F(CsvImportWindow, OnlyANewDelimiterOrSkipCountScansTheFileAgain)
{
    const std::string path = Source("1\t2\t3\n");
    CSV_IMPORT_OPTIONS options;
    // The file has tabs while the window opens with the comma, so the 1 passed here is right for
    // the comma and the later 3 can only come from a new scan.
    CCSVSheet sheet(options, path, &import, 1);
    ASSERT_TRUE(sheet.Create());
    CPageCSV1& page1 = sheet.Page1();
    // The data type alone: the count found before stands.
    QTest::mouseClick(page1.Control(CPageCSV1::IDC_AD), Qt::LeftButton);
    sheet.PressNext();
    EXPECT_EQ(page1.GetScanCount(), 0);
    EXPECT_EQ(sheet.Page2().GetChannelCount(), 1);
    // The delimiter: counted again.
    sheet.PressBack();
    QTest::mouseClick(page1.Control(CPageCSV1::IDC_TAB), Qt::LeftButton);
    sheet.PressNext();
    EXPECT_EQ(page1.GetScanCount(), 1);
    EXPECT_EQ(sheet.Page2().GetChannelCount(), 3);
    // Back and on with nothing changed: no scan.
    sheet.PressBack();
    sheet.PressNext();
    EXPECT_EQ(page1.GetScanCount(), 1);
}

TEST_F(CsvImportWindow, AWrongNumberKeepsTheFirstPage)
{
    auto ui = dialogtest::Script();
    CSV_IMPORT_OPTIONS options;
    CCSVSheet sheet(options, Source("1\n"), &import, 1);
    ASSERT_TRUE(sheet.Create());
    sheet.Page1().SetText(CPageCSV1::IDC_SKIP, "-3");
    // A part of the message is enough for a match; the dialog expectations further down name only
    // the start of the window title in the same way.
    ui->ExpectMessage("number of lines", platform::IDOK);
    sheet.PressNext();
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    // The skip count is put right first, so that the speed is the only thing left to refuse.
    sheet.Page1().SetText(CPageCSV1::IDC_SKIP, "0");
    // A sampling speed out of range or no number says what it takes.
    for (const char* speed : {"0", "4294967296", "fast", "-1"}) {
        SCOPED_TRACE(speed);
        sheet.Page1().SetText(CPageCSV1::IDC_SPEED, speed);
        ui->ExpectMessage("Enter a sampling speed from 1 to 4294967295 us.", platform::IDOK);
        sheet.PressNext();
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
    }
    // The upper limit itself is accepted.
    sheet.Page1().SetText(CPageCSV1::IDC_SPEED, "4294967295");
    sheet.PressNext();
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(ui->Remaining(), 0u);
}

// Comma, semicolon and tab are offered in every locale; the second page
// shows the decimal mark the delimiter chosen takes.
TEST_F(CsvImportWindow, TheDelimiterChosenDecidesTheDecimalMarkShown)
{
    CSV_IMPORT_OPTIONS options;
    // The options passed in decide which delimiter button is on when the window opens.
    options.separator = ';';
    CCSVSheet sheet(options, Source("1,5;2\n"), &import, 2);
    ASSERT_TRUE(sheet.Create());
    sheet.Widget()->show();
    CPageCSV1& page1 = sheet.Page1();
    EXPECT_EQ(page1.GetText(CPageCSV1::IDC_COMMA), "Comma(,)");
    EXPECT_EQ(page1.GetText(CPageCSV1::IDC_SEMICOLON), "Semicolon");
    EXPECT_EQ(page1.GetText(CPageCSV1::IDC_TAB), "TAB");
    EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_SEMICOLON)->GetCheck(), 1);
    EXPECT_EQ(CColorButton::FromDialogItem(&page1, CPageCSV1::IDC_COMMA)->GetCheck(), 0);
    // The line "1,5;2" has two columns with semicolons ("1,5" and "2") and two with commas ("1"
    // and "5;2"), but one with tabs. The count alone does not tell the first two cases apart; the
    // mark does.
    struct Case {
        int button;
        char separator;
        const char* mark;
        int channels;
    } cases[] = {
        {CPageCSV1::IDC_SEMICOLON, ';', "Decimal mark: , or . (comma or point)", 2},
        {CPageCSV1::IDC_COMMA, ',', "Decimal mark: . (point)", 2},
        {CPageCSV1::IDC_TAB, '\t', "Decimal mark: , or . (comma or point)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separator);
        // In the first case the semicolon is already on, and a radio button stays on when it is
        // clicked again.
        QTest::mouseClick(page1.Control(c.button), Qt::LeftButton);
        sheet.PressNext();
        ASSERT_EQ(sheet.GetActiveIndex(), 1);
        EXPECT_EQ(sheet.Page2().GetText(CPageCSV2::IDC_DECIMAL_MARK), c.mark);
        EXPECT_EQ(sheet.Page2().GetChannelCount(), c.channels);
        if (c.separator == ';') {
            dialogtest::Settle();
            dialogtest::Shot(sheet.Widget(), "csv-import-page2-decimal-mark");
        }
        // The next round needs the delimiter buttons, which are on page 1.
        sheet.PressBack();
    }
    // The loop ended on TAB, so the semicolon is picked again before Finish hands the options
    // back.
    QTest::mouseClick(page1.Control(CPageCSV1::IDC_SEMICOLON), Qt::LeftButton);
    dialogtest::Settle();
    dialogtest::Shot(sheet.Widget(), "csv-import-page1-delimiters");
    sheet.PressNext();
    sheet.PressFinish();
    EXPECT_EQ(sheet.GetOptions().separator, ';');
}

// The time column: leaving it out counts one channel less.
TEST_F(CsvImportWindow, TheTimeColumnIsLeftOutOfTheChannels)
{
    CSV_IMPORT_OPTIONS options;
    CCSVSheet sheet(options, Source("0.0,1,2\n0.1,3,4\n"), &import, 3);
    ASSERT_TRUE(sheet.Create());
    CPageCSV1& page1 = sheet.Page1();
    EXPECT_EQ(page1.GetCheck(CPageCSV1::IDC_TIME_COLUMN), 0);
    page1.SetCheck(CPageCSV1::IDC_TIME_COLUMN, 1);
    sheet.PressNext();
    // Ticking the time column makes Next scan again too, and the three columns become two
    // channels.
    EXPECT_EQ(page1.GetScanCount(), 1);
    EXPECT_EQ(sheet.Page2().GetChannelCount(), 2);
    sheet.PressFinish();
    EXPECT_EQ(sheet.GetOptions().timeColumn, 1);
}

TEST_F(CsvImportWindow, ThePreviewPageShowsTheFile)
{
    std::string text;
    for (int i = 1; i <= 60; ++i)
        text += std::to_string(i) + ",\t" + std::to_string(i * 0.5) + ",Pressure " + std::string(size_t(i % 9), '*') +
                "\n";
    CSV_IMPORT_OPTIONS options;
    CCSVSheet sheet(options, Source(text), &import, 3);
    ASSERT_TRUE(sheet.Create());
    sheet.Widget()->show();
    sheet.PressNext();
    CFilePreviewWnd* preview = sheet.Page2().GetPreview();
    ASSERT_NE(preview, nullptr);
    // The preview reads the file over time, so the line count is final only once it has stopped
    // reading.
    ASSERT_TRUE(dialogtest::WaitFor([&] { return !preview->IsReading() && preview->GetLineCount() == 60; }));
    // The result is not checked: a timer that is still running after the wait does not fail the
    // test.
    dialogtest::WaitFor([&] { return !preview->HasTimer(CFilePreviewWnd::kTimerId); }, 3000);
    dialogtest::Settle();
    EXPECT_GT(preview->GetVisibleLines(), 10);
    dialogtest::Shot(sheet.Widget(), "csv-import-page2");
    QTest::keyClick(preview->Widget(), Qt::Key_End);
    dialogtest::Settle();
    // End puts the last line at the bottom. Lines count from 0, so with 20 visible the first one
    // shown would be 40.
    EXPECT_EQ(preview->GetFirstLine(), 60 - preview->GetVisibleLines());
    dialogtest::Shot(sheet.Widget(), "csv-import-page2-end");
}

// The program's converter for ".csv" files: the window, then the import;
// a refused file says why.
TEST_F(CsvImportWindow, TheProgramsConverterAsksAndImports)
{
    FreePlugin();
    // The converter is set for the whole program and not for one object, so each test that goes
    // through ConvToSmf sets it itself.
    SetGenericFileConverter(&ConvertCsvFile);
    auto ui = dialogtest::Script();
    const std::string out = (m_ini.Dir() / "out.smf").string();
    // The callback runs inside ConvToSmf, at the moment the window would wait for the user. The
    // cast relies on the window being the CSV sheet, the only dialog scripted in this test.
    ui->ExpectDialog(
        [&](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.PressNext();
            EXPECT_EQ(sheet.Page2().GetChannelCount(), 2);
            sheet.PressFinish();
        },
        "Import CSV file");
    // The name ends in ".CSV": the converter is found whatever the case of the extension. 0 means
    // the import succeeded.
    EXPECT_EQ(ConvToSmf(Source("1,2\n3,4\n", "data.CSV").c_str(), out.c_str(), 0), 0);
    CMeasureFile file;
    EXPECT_TRUE(file.Open(out.c_str()));
    EXPECT_EQ(file.GetDeviceType(0), CFileGeneric::kDeviceCode);

    ui->ExpectDialog([](platform::Dialog& d) { static_cast<CCSVSheet&>(d).PressEscape(); }, "Import CSV file");
    // Cancelling has its own return value, apart from success, and leaves no output file behind.
    EXPECT_EQ(ConvToSmf(Source("1\n", "b.csv").c_str(), (m_ini.Dir() / "b.smf").string().c_str(), 0),
              CFileGeneric::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(m_ini.Dir() / "b.smf"));

    // This conversion goes through three steps: the window is accepted, the import stops at the
    // "x", and the window comes back. Lines and columns in the message count from 1.
    ui->ExpectDialog(
        [](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            sheet.PressNext();
            sheet.PressFinish();
        },
        "Import CSV file");
    ui->ExpectMessage("Line 2, column 1: \"x\" is not a number.", platform::IDOK);
    // The window again, as the user left it; cancelled there, nothing is written.
    ui->ExpectDialog(
        [](platform::Dialog& d) {
            auto& sheet = static_cast<CCSVSheet&>(d);
            // The window reopens on its first page, although it was left by Finish on the second.
            EXPECT_EQ(sheet.GetActiveIndex(), 0);
            EXPECT_EQ(sheet.Page1().GetText(CPageCSV1::IDC_SKIP), "0");
            sheet.PressEscape();
        },
        "Import CSV file");
    EXPECT_EQ(ConvToSmf(Source("1\nx\n", "c.csv").c_str(), (m_ini.Dir() / "c.smf").string().c_str(), 0),
              CFileGeneric::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(m_ini.Dir() / "c.smf"));

    // As A/D data.
    const auto asAD = [](platform::Dialog& d) {
        auto& sheet = static_cast<CCSVSheet&>(d);
        QTest::mouseClick(sheet.Page1().Control(CPageCSV1::IDC_AD), Qt::LeftButton);
        sheet.PressNext();
        sheet.PressFinish();
    };
    ui->ExpectDialog(asAD, "Import CSV file");
    // 70000 and -70000 do not fit a signed 16-bit sample, while 1 does, so two values are
    // reported. The message is only a notice: the import still returns 0.
    ui->ExpectMessage("2 values lay beyond the range", platform::IDOK);
    EXPECT_EQ(ConvToSmf(Source("70000,-70000,1\n", "d.csv").c_str(), (m_ini.Dir() / "d.smf").string().c_str(), 0),
              0);

    // What the export writes for non-numbers: an A/D channel holds its
    // invalid value, and the user is told how many.
    ui->ExpectDialog(asAD, "Import CSV file");
    // Of the four values, nan and -inf are counted, while 1 and 2 are ordinary samples. Here too
    // the file is written and 0 returned.
    ui->ExpectMessage("2 samples were no numbers (nan, inf); their A/D channels hold the invalid value -32768 there.",
                      platform::IDOK);
    EXPECT_EQ(ConvToSmf(Source("nan,1\n2,-inf\n", "e.csv").c_str(), (m_ini.Dir() / "e.smf").string().c_str(), 0), 0);
    EXPECT_EQ(ui->Remaining(), 0u);
}

// Where the locale writes 1,5 the program's own CSV export separates with
// semicolons: the import chooses that first and reads its decimal commas.
// A comma file with decimal points imports there as well when the user
// picks the comma, and the semicolon file in the C locale.
TEST_F(CsvImportWindow, EveryLocaleReadsCommaAndSemicolonFiles)
{
    // The locale belongs to the whole process. A destructor puts it back even when a failed ASSERT
    // leaves the test early, so later tests do not run with a decimal comma.
    struct Restore {
        ~Restore() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    FreePlugin();
    SetGenericFileConverter(&ConvertCsvFile);
    // All four texts hold the same numbers, 1.5 and 2, then 3 and -4.25, so one set of checks
    // serves them all. The opened field is the delimiter the window should start with, and button
    // is the one the user picks instead.
    struct Case {
        const char* locale;
        const char* text;
        int button; // 0: as the window opens
        char opened;
    } cases[] = {
        {"de_DE.utf8", "1,5;2\n3;-4,25\n", 0, ';'},
        {"de_DE.utf8", "1.5,2\n3,-4.25\n", CPageCSV1::IDC_COMMA, ';'},
        {"C", "1,5;2\n3;-4,25\n", CPageCSV1::IDC_SEMICOLON, ','},
        {"C", "1.5\t2\n3\t-4,25\n", CPageCSV1::IDC_TAB, ','},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.text);
        // setlocale returns null and changes nothing when the locale is not installed, so the case
        // is skipped and the others still run.
        if (!std::setlocale(LC_NUMERIC, c.locale))
            continue; // no locale with a decimal comma here
        auto ui = dialogtest::Script();
        ui->ExpectDialog(
            [&](platform::Dialog& d) {
                auto& sheet = static_cast<CCSVSheet&>(d);
                EXPECT_EQ(sheet.GetOptions().separator, c.opened);
                if (c.button)
                    QTest::mouseClick(sheet.Page1().Control(c.button), Qt::LeftButton);
                sheet.PressNext();
                EXPECT_EQ(sheet.Page2().GetChannelCount(), 2);
                sheet.PressFinish();
            },
            "Import CSV file");
        // Each case writes its own output file, while the source "locale.csv" is written anew each
        // time.
        const std::string out = (m_ini.Dir() / ("locale" + std::to_string(++n) + ".smf")).string();
        ASSERT_EQ(ConvToSmf(Source(c.text, "locale.csv").c_str(), out.c_str(), 0), 0);
        EXPECT_EQ(ui->Remaining(), 0u);
        // The conversion ran in the locale of the case; the result is read back in the C locale.
        std::setlocale(LC_NUMERIC, "C");
        // The factory ignores the device code and makes a generic device for whatever the file
        // names. It is set for the whole program and taken away again at the end of the round.
        CMeasureFile::SetDeviceFactory([](int32_t) -> CDevice* { return CDevGeneric::Create(); });
        CDevice* devices[2] = {};
        CMeasureFile file;
        ASSERT_TRUE(file.Open(out.c_str(), devices, 2, nullptr, 0));
        float values[4] = {};
        // Float data was left chosen, so the buffer holds floats although Read takes an int16_t
        // pointer. Two samples of two channels fill the four values, with the channels of one
        // sample side by side.
        ASSERT_EQ(devices[0]->Read(0, 2, reinterpret_cast<int16_t*>(values), 0), 2);
        // Exact comparison works because 1.5, 2, 3 and -4.25 all have exact binary forms.
        EXPECT_EQ(values[0], 1.5f);
        EXPECT_EQ(values[1], 2.0f);
        EXPECT_EQ(values[2], 3.0f);
        EXPECT_EQ(values[3], -4.25f);
        // Open put the device into the array, and the test has to release it, through Destroy and
        // not delete.
        devices[0]->Destroy();
        CMeasureFile::SetDeviceFactory(nullptr);
    }
}
