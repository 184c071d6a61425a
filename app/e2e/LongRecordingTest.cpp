// A recording longer than the runs the program reads and evaluates at once,
// opened for analysis: a calculation channel written in Calculation settings
// gets a thumbnail and a sheet whose every block holds the extremes of the
// formula over every sample of the block, and File > Data conversion writes
// every sample's values, the channel's among them, as printf writes them.

#include "AppHarness.h"
#include "DialogDriving.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/export/ConvCsvDlg.h"
#include "calc/Calc.h"
#include "calc/CalcChFormulaDlg.h"
#include "calc/CalcChSetDlg.h"
#include "calc/CalcSetDlg.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/ui/ChildFrame.h"
#include "platform/ui/View.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

using dialogdriving::Find;
using dialogdriving::Press;

// Sample count for each channel, and also the number of CSV rows expected and, less one, the last
// sample index typed into the conversion dialog.
constexpr int kLines = 150000;

// The raws kept in memory are the reference against which the blocks and the CSV rows are checked.
// A test calls WriteRecording before StartProgram and sets doc before it uses AddFormula, Value,
// Formula or ExpectExtremes, since all of these read doc or need its window open.
struct LongRecording : AppHarness {
    // long.smf in the work folder: two channels of 16-bit samples that wander
    // with noise, as a signal does; connection mode 1 offers .smf files.
    void WriteRecording()
    {
        platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 64, folder.Ini());
        smftest::DeviceSpec device;
        device.samples = kLines;
        // A fixed seed gives the same samples in every run, so a failing block or row can be
        // reproduced.
        std::mt19937 rng(69);
        raws.resize(size_t(kLines) * 2);
        for (int64_t i = 0; i < kLines; ++i)
            for (int c = 0; c < 2; ++c) {
                // A staircase in steps of 40 from -8000, each step 331 samples long on the first
                // channel and 428 on the second: at i = 1000 the first channel has 1000 / 331 = 3,
                // so 3 * 40 - 8000 = -7880. The differing lengths keep the channels from moving in
                // step.
                const int wave = int((i / (331 + 97 * c)) % 400) * 40 - 8000;
                // Noise of -1000 to 1000 on a wave of -8000 to 7960 stays within -9000 to 8960, so
                // the cast to 16 bits loses nothing. The remainder is made an int before the
                // subtraction, which would otherwise be done unsigned.
                raws[size_t(i * 2 + c)] = int16_t(wave + int(rng() % 2001) - 1000);
            }
        // Two bytes for each raw value, stored line by line with the two channels alternating.
        device.data.resize(raws.size() * 2);
        for (size_t k = 0; k < raws.size(); ++k)
            platform::PutI16LE(device.data.data() + k * 2, raws[k]);
        smftest::FileSpec file;
        file.devices.push_back(device);
        smftest::WriteBytes(path, smftest::BuildSmf(file));
    }
    // Calculation settings, as a user adds a formula channel there.
    void AddFormula(const std::string& formula)
    {
        // The answer is queued before the menu command below, because the dialog is answered while
        // that command runs.
        ui.ExpectDialog(
            [&](platform::Dialog& d) {
                d.Widget()->show();
                QApplication::setActiveWindow(d.Widget());
                Press(d, CCalcSetDlg::IDC_ADD);
                auto* list = Find<QTreeWidget>(d, CCalcSetDlg::IDC_LIST);
                ASSERT_EQ(list->topLevelItemCount(), 1);
                // The formula dialog opens from within this one, so its answer has to be queued
                // before the double click that brings it up.
                ui.ExpectDialog([&](platform::Dialog& c) {
                    c.Widget()->show();
                    QApplication::setActiveWindow(c.Widget());
                    auto* text = Find<QLineEdit>(c, CCalcChFormulaDlg::IDC_FORMULA);
                    ASSERT_NE(text, nullptr);
                    text->setFocus();
                    // Selecting everything makes the typed formula replace the text already in the
                    // field.
                    text->selectAll();
                    QTest::keyClicks(text, QString::fromStdString(formula));
                    Press(c, CCalcChSetDlg::IDC_OK);
                    EXPECT_TRUE(c.IsEnded());
                });
                const QRect cell = list->visualRect(list->model()->index(0, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
                Settle();
                Shot(d.Widget(), "long-calc-settings");
                Press(d, CCalcSetDlg::IDC_OK);
                EXPECT_TRUE(d.IsEnded());
            },
            "Calculation Settings");
        ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Calculation settings(C)"));
        // Nothing left in the queue shows that both the settings dialog and the formula dialog
        // inside it really opened.
        EXPECT_EQ(ui.Remaining(), 0u);
        Settle(200);
    }
    // The value the device shows for line i of channel ch (1 or 2).
    double Value(int ch, int64_t i) const
    {
        return doc->GetDevice(0)->GetAmpPtr(ch)->Calc(int32_t(raws[size_t(i * 2 + ch - 1)]));
    }
    // Has to match the formula text the test types, in the same order of operations, because the
    // results are compared for exact equality.
    double Formula(int64_t i) const { return Value(1, i) * 2 + Value(2, i); }

    // Every block of a table against the formula over each of its samples.
    void ExpectExtremes(const std::vector<DISP_BLOCK>& table, const std::string& which)
    {
        // A fatal assertion leaves only this function, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_FALSE(table.empty()) << which;
        for (size_t j = 0; j < table.size(); ++j) {
            const DISP_BLOCK& b = table[j];
            ASSERT_EQ(b.valid, 1) << which << " block " << j;
            ASSERT_EQ(b.result, 0) << which << " block " << j;
            // Both extremes start from the block's first sample, and last is inclusive, so a block
            // of one sample skips the loop.
            double hi = Formula(b.first), lo = hi;
            int64_t hiAt = b.first, loAt = b.first;
            for (int64_t i = b.first + 1; i <= b.last; ++i) {
                const double v = Formula(i);
                // Strict comparisons keep the earliest position among equal values: 5, 7, 7 at
                // samples 10 to 12 puts the maximum at 11.
                if (v > hi)
                    hi = v, hiAt = i;
                else if (v < lo)
                    lo = v, loAt = i;
            }
            ASSERT_EQ(b.maximum, hi) << which << " block " << j;
            ASSERT_EQ(b.minimum, lo) << which << " block " << j;
            ASSERT_EQ(b.maxPos, hiAt) << which << " block " << j;
            ASSERT_EQ(b.minPos, loAt) << which << " block " << j;
        }
    }

    const std::string path = workDir + "/long.smf";
    std::vector<int16_t> raws;
    CAnalyseDoc* doc = nullptr;
};

std::string Fixed(double v)
{
    // Six decimals, as in the exported file: 1.5 becomes 1.500000.
    char text[64];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

TEST_F(LongRecording, ACalculationChannelIsExactOverEverySampleInTheWindowAndInItsCsvFile)
{
    WriteRecording();
    ASSERT_TRUE(StartProgram());
    doc = OpenStoredData(path);
    ASSERT_NE(doc, nullptr);
    doc->FirstView()->GetParentFrame()->Widget()->showMaximized();
    Settle(300);
    ASSERT_NO_FATAL_FAILURE(AddFormula("val(1,1)*2+val(1,2)"));
    CCalc* calc = doc->GetCalc();
    ASSERT_NE(calc, nullptr);
    ASSERT_EQ(calc->GetCalcChNum(), 1);

    // The thumbnail, refined by its reader, and the sheet of the window.
    DispDevData* cache = doc->GetCalcDispData();
    ASSERT_NE(cache, nullptr);
    std::vector<DISP_BLOCK> thumbnail, sheet;
    // Only the success of this first copy matters; its blocks are replaced by the copy taken once
    // the reader has finished.
    ASSERT_TRUE(cache->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumbnail));
    ASSERT_TRUE(WaitFor(
        [&] {
            cache->PollReader();
            // A stopped reader alone is not enough, as it could have ended early; the count of
            // computed blocks must be reached too.
            return !cache->IsReaderRunning() && cache->ComputedBlocks(DispDevData::kThumbnail) >= 2 * 1024;
        },
        60000));
    ASSERT_TRUE(cache->CopyBlockTable(DispDevData::kThumbnail, 0, 0, thumbnail));
    ASSERT_EQ(thumbnail.size(), 1024u);
    ASSERT_NO_FATAL_FAILURE(ExpectExtremes(thumbnail, "thumbnail"));
    ASSERT_TRUE(cache->CopyBlockTable(DispDevData::kSheet, 0, 1, sheet));
    ASSERT_NO_FATAL_FAILURE(ExpectExtremes(sheet, "sheet"));

    // File > Data conversion: both channels and the calculation channel,
    // every sample, no header and no time column.
    const std::string csv = workDir + "/long.CSV";
    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConvCsvDlg&>(d);
            // Values set from code are followed by the notification a user's action would send.
            // The list is emptied first, so that the count checked below covers just what is added
            // here.
            dlg.Fire(CConvCsvDlg::IDC_DELETE_ALL, platform::Notify::Clicked);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            // The last source holds the calculation channel; adding it to the two recorded
            // channels gives the three entries asserted below.
            dlg.SetCurSel(CConvCsvDlg::IDC_SOURCES, dlg.GetCount(CConvCsvDlg::IDC_SOURCES) - 1);
            dlg.Fire(CConvCsvDlg::IDC_SOURCES, platform::Notify::SelChange);
            dlg.Fire(CConvCsvDlg::IDC_ADD_ALL, platform::Notify::Clicked);
            dlg.SetText(CConvCsvDlg::IDC_FROM, "0");
            // The range includes its end, so 0 to 149999 yields 150000 rows.
            dlg.SetText(CConvCsvDlg::IDC_TO, std::to_string(kLines - 1));
            dlg.Fire(CConvCsvDlg::IDC_TO, platform::Notify::KillFocus);
            dlg.SetText(CConvCsvDlg::IDC_DESTINATION, workDir + "/long");
            dlg.Fire(CConvCsvDlg::IDC_DESTINATION, platform::Notify::KillFocus);
            dlg.SetCheck(CConvCsvDlg::IDC_HEADER, 0);
            dlg.SetCurSel(CConvCsvDlg::IDC_TIME_INFO, 0);
            dlg.Widget()->show();
            Shot(dlg.Widget(), "long-csv-dialog");
            ASSERT_EQ(dlg.GetCount(CConvCsvDlg::IDC_SELECTED), 3);
            dlg.Fire(CConvCsvDlg::IDC_EXECUTE, platform::Notify::Clicked);
            dlg.PressEscape();
        },
        "Conversion");
    ui.ExpectMessage("CSV file is created.", platform::IDOK);
    ASSERT_TRUE(ChooseMenu("File", "Data conversion..."));
    EXPECT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());

    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(csv, text)) << csv;
    std::istringstream in(text);
    std::string line;
    int64_t i = 0;
    for (; std::getline(in, line); ++i) {
        // Checked before the expected row is built, since Value would index past the end of raws
        // for a surplus row.
        ASSERT_LT(i, kLines) << "more rows than samples";
        const std::string want = Fixed(Value(1, i)) + "," + Fixed(Value(2, i)) + "," + Fixed(Formula(i));
        ASSERT_EQ(line, want) << "row " << i;
    }
    // The loop stops quietly at the end of the text, so a file with too few rows is caught only
    // here.
    EXPECT_EQ(i, kLines);
}

} // namespace
