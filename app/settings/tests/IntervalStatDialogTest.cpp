// The interval-statistics window: its columns follow the statistics checked
// (kept in the sheet group for every sheet of the window), its rows the shown
// channels, its calculation state the requests of the drawing code and the
// cursors; the default CSV name holds no separators and the CSV is written
// for the locale's spreadsheets through a temporary file.

#include "PageFixture.h"

#include "app/settings/Dialog_CC_Calc.h"
#include "app/sheetview/SheetFields.h"
#include "framework/CsvReader.h"
#include "platform/core/File.h"

#include <QTreeWidget>

#include <clocale>
#include <filesystem>

namespace {

using namespace pagetest;
using Stat = CDialog_CC_Calc;

// A request of the drawing code for the sheet, with the rows it hands back.
struct Drawing {
    uint32_t mask = 0;
    int requested = 0;
    int state = 0;
};

struct IntervalStatDialog_ : ::testing::Test {
    ScriptedUser user;
    PageTree tree{1};
    CTreeData* sheet = nullptr;
    std::filesystem::path folder;

    IntervalStatDialog_()
    {
        sheet = tree.AddSheet(TreeKind::kYtSheet, "Y-T Sheet 1", 3);
        sheet->Record().SetI64(SheetField::kCursorA, 100);
        sheet->Record().SetI64(SheetField::kCursorB, 200);
        SysData().SetIntervalStatFactory(MakeIntervalStatDialog);
        folder = std::filesystem::temp_directory_path() / ("kx-stat-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
    }
    ~IntervalStatDialog_() override
    {
        SysData().ShowIntervalStatDialog(nullptr, 0);
        SysData().m_pIntervalStatDlg.reset();
        SysData().SetIntervalStatFactory(nullptr);
        std::filesystem::remove_all(folder);
    }
    Stat& Dialog() { return *static_cast<Stat*>(SysData().m_pIntervalStatDlg.get()); }
    Drawing Draw(const std::vector<std::array<std::string, 16>>& rows = {}, const std::string& c1 = "1.000 s",
                 const std::string& c2 = "2.000 s")
    {
        Drawing d;
        d.state = SysData().TakeIntervalStatRequest(sheet, d.mask, d.requested);
        const std::string cursors[2] = {c1, c2};
        for (size_t r = 0; r < rows.size(); ++r)
            Dialog().SetResultRow(int(r), cursors, rows[r].data());
        SysData().EndIntervalStatRequest(sheet);
        return d;
    }
    void Check(int bit) { Click(Dialog(), Stat::IDC_FIRST_CHECK + bit); }
    static std::array<std::string, 16> Row(const std::string& name, const std::string& tag)
    {
        std::array<std::string, 16> texts;
        texts[0] = name;
        for (int i = 1; i < 16; ++i)
            texts[size_t(i)] = tag + std::to_string(i);
        return texts;
    }
};

TEST_F(IntervalStatDialog_, ColumnsFollowTheStatisticsCheckedInBitOrder)
{
    SysData().ShowIntervalStatDialog(sheet, 1);
    Stat& dlg = Dialog();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dlg.Widget()));
    EXPECT_TRUE(LayoutFaults(dlg).empty()) << ::testing::PrintToString(LayoutFaults(dlg));
    EXPECT_EQ(dlg.Title(), "Interval statistical calculation [ Y-T Sheet 1 ]");
    // Nothing checked: only the channel column.
    EXPECT_EQ(dlg.ColumnTitles(), std::vector<std::string>{"CH number"});
    EXPECT_EQ(dlg.Rows().size(), 3u);

    const int modified = tree.doc.modified;
    for (int bit : {14, 0, 7, 12})
        Check(bit);
    EXPECT_EQ(dlg.ColumnTitles(),
              (std::vector<std::string>{"CH number", "C1:Y value", "Average", "STD deviation(N)", "Rise/Fall"}));
    EXPECT_EQ(uint32_t(tree.sheetGroup->Record().I32(Stat::kSelectionOffset)), 0x4000u | 0x1u | 0x80u | 0x1000u);
    EXPECT_GT(tree.doc.modified, modified) << "the selection is part of the window's settings";
    Check(7);
    EXPECT_EQ(dlg.ColumnTitles(), (std::vector<std::string>{"CH number", "C1:Y value", "STD deviation(N)", "Rise/Fall"}));

    // Every sheet of the window shares the selection.
    CTreeData* other = tree.AddSheet(TreeKind::kYtSheet, "Y-T Sheet 2", 1);
    SysData().ShowIntervalStatDialog(other, 1);
    EXPECT_EQ(dlg.Title(), "Interval statistical calculation [ Y-T Sheet 2 ]");
    EXPECT_EQ(dlg.ColumnTitles().size(), 4u);
    EXPECT_EQ(dlg.Rows().size(), 1u);
    EXPECT_EQ(dlg.GetCheck(Stat::IDC_FIRST_CHECK + 12), 1);
    EXPECT_EQ(SysData().GetIntervalStatState(sheet), 1);
    EXPECT_EQ(SysData().GetIntervalStatState(other), 2);
}

TEST_F(IntervalStatDialog_, ACalculationRunsOnceAndKeepsItsResultsUntilTheCursorsMove)
{
    tree.sheetGroup->Record().SetI32(Stat::kSelectionOffset, 0x1 | 0x80); // C1 value, average
    SysData().ShowIntervalStatDialog(sheet, 1);
    Stat& dlg = Dialog();
    EXPECT_TRUE(dlg.IsEnabled(Stat::IDC_EXECUTE));

    // Idle: the drawing hands the read-outs, no interval statistics.
    Drawing d = Draw({Row("No1:CH1", "a"), Row("No1:CH2", "a"), Row("No1:CH3", "a")});
    EXPECT_EQ(d.state, 2);
    EXPECT_EQ(d.mask, 0x81u);
    EXPECT_EQ(d.requested, 0);
    EXPECT_EQ(dlg.GetCalcState(), 0);
    EXPECT_EQ(dlg.Rows()[1], (std::vector<std::string>{"No1:CH2", "a1", "a8"}));
    EXPECT_EQ(dlg.GetText(Stat::IDC_C1), "1.000 s");

    Click(dlg, Stat::IDC_EXECUTE);
    EXPECT_EQ(dlg.GetCalcState(), 1);
    EXPECT_FALSE(dlg.IsEnabled(Stat::IDC_EXECUTE));
    EXPECT_GT(tree.doc.updates, 0) << "the views draw to compute";
    d = Draw({Row("No1:CH1", "b"), Row("No1:CH2", "b"), Row("No1:CH3", "b")});
    EXPECT_EQ(d.requested, 1);
    EXPECT_EQ(dlg.GetCalcState(), 3);
    EXPECT_EQ(dlg.Rows()[2], (std::vector<std::string>{"No1:CH3", "b1", "b8"}));

    // Done: a repaint refreshes the read-outs and keeps the statistics.
    d = Draw({Row("No1:CH1", "c"), Row("No1:CH2", "c"), Row("No1:CH3", "c")});
    EXPECT_EQ(d.requested, 0);
    EXPECT_EQ(dlg.Rows()[2], (std::vector<std::string>{"No1:CH3", "c1", "b8"}));
    EXPECT_FALSE(dlg.IsEnabled(Stat::IDC_EXECUTE));

    // A cursor moved: the results no longer match, the button comes back.
    sheet->Record().SetI64(SheetField::kCursorB, 250);
    d = Draw({Row("No1:CH1", "d")});
    EXPECT_EQ(dlg.GetCalcState(), 0);
    EXPECT_TRUE(dlg.IsEnabled(Stat::IDC_EXECUTE));
    EXPECT_EQ(dlg.Rows()[0], (std::vector<std::string>{"No1:CH1", "d1", "d8"}));

    // A channel hidden: the rows are rebuilt and a finished state goes.
    Click(dlg, Stat::IDC_EXECUTE);
    Draw();
    ASSERT_EQ(dlg.GetCalcState(), 3);
    sheet->FirstChild()->Record().SetCheck(0);
    Draw();
    EXPECT_EQ(dlg.Rows().size(), 2u);
    EXPECT_EQ(dlg.GetCalcState(), 0);
}

TEST_F(IntervalStatDialog_, CloseHidesTheWindowAndLetsGoOfItsSheet)
{
    SysData().ShowIntervalStatDialog(sheet, 1);
    Stat& dlg = Dialog();
    ASSERT_TRUE(dlg.Widget()->isVisible());
    Click(dlg, Stat::IDC_CLOSE);
    EXPECT_FALSE(dlg.Widget()->isVisible());
    EXPECT_EQ(dlg.GetTarget(), nullptr);
    EXPECT_EQ(SysData().GetIntervalStatState(sheet), 0);
    EXPECT_EQ(SysData().m_nIntervalStatShow, 0);
    // A drawing after that asks nothing and hands nothing.
    const Drawing d = Draw();
    EXPECT_EQ(d.state, 0);
    EXPECT_EQ(d.mask, 0u);
    // Shown again: the same window.
    Stat* before = &dlg;
    SysData().ShowIntervalStatDialog(sheet, 1);
    EXPECT_EQ(&Dialog(), before);
    EXPECT_TRUE(Dialog().Widget()->isVisible());
}

TEST_F(IntervalStatDialog_, TheDefaultCsvNameHoldsNoSeparators)
{
    struct Case {
        const char* c1;
        const char* c2;
        const char* name;
    } cases[] = {
        {"2007/01/02 10:20:30.5", "2007/01/02 10:20:31.25", "Y-T Sheet 1_200701021020305-2007010210203125.csv"},
        {"00:00:01.000 s", "00:00:02.500 s", "Y-T Sheet 1_000001000s-000002500s.csv"},
        {"", "", "Y-T Sheet 1_-.csv"},                     // no cursors drawn
        {"1.5 ms", "1.5 ms", "Y-T Sheet 1_15ms-15ms.csv"}, // both cursors on one sample
    };
    SysData().ShowIntervalStatDialog(sheet, 1);
    for (const Case& c : cases) {
        Draw({Row("No1:CH1", "")}, c.c1, c.c2);
        EXPECT_EQ(Dialog().DefaultCsvName(), c.name);
    }
    // A long text is cut at a whole character.
    const std::string cut = Stat::NamePart(std::string(62, 'x') + "温度");
    EXPECT_EQ(cut, std::string(62, 'x'));
}

TEST_F(IntervalStatDialog_, TheCsvIsWrittenForTheLocalesSpreadsheetsAndReadsBack)
{
    sheet->Record().SetName("Tank;\"A\"");
    tree.sheetGroup->Record().SetI32(Stat::kSelectionOffset, 0x4 | 0x80);
    SysData().ShowIntervalStatDialog(sheet, 1);
    Stat& dlg = Dialog();
    Click(dlg, Stat::IDC_EXECUTE);
    std::array<std::string, 16> row = Row("Pressure, left", "");
    row[3] = "1,2500";
    row[8] = "-0,7500";
    Draw({row}, "00:00:01,000 s", "00:00:02,000 s");

    const std::string path = (folder / "stat.csv").string();
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 is not installed";
    user.ExpectFile(path);
    Click(dlg, Stat::IDC_CSV_SAVE);
    std::setlocale(LC_NUMERIC, previous.c_str());
    ASSERT_EQ(user.FileRequests().size(), 1u);
    EXPECT_EQ(user.FileRequests()[0], "CSV Data (*.csv)|*.csv|");

    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(path, text));
    EXPECT_EQ(text, "\"Tank;\"\"A\"\"\";00:00:01,000 s;00:00:02,000 s\n"
                    "CH number;Maximum;Average\n"
                    "Pressure, left;1,2500;-0,7500\n"
                    "No1:CH2;;\n"
                    "No1:CH3;;\n");
    // Field for field as the window shows them.
    std::vector<std::string_view> fields;
    std::string scratch;
    csvimport::SplitFields(std::string_view(text).substr(0, text.find('\n')), ';', fields, scratch);
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0], "Tank;\"A\"");
    // Nothing but the file is left in its folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 1);

    // In a decimal-point locale the separator is a comma, and a field
    // holding one is quoted.
    ASSERT_TRUE(dlg.WriteCsv(path, nullptr));
    ASSERT_TRUE(platform::ReadWholeFile(path, text));
    EXPECT_NE(text.find("\"Pressure, left\",\"1,2500\",\"-0,7500\"\n"), std::string::npos) << text;
}

TEST_F(IntervalStatDialog_, ASaveThatFailsSaysSoAndKeepsTheOldFile)
{
    SysData().ShowIntervalStatDialog(sheet, 1);
    Stat& dlg = Dialog();
    // A folder that does not exist.
    user.ExpectFile((folder / "none" / "stat.csv").string());
    user.ExpectMessage("could not be saved", platform::IDOK);
    Click(dlg, Stat::IDC_CSV_SAVE);
    // An old file stays whole when the user cancels the save dialog.
    const std::string path = (folder / "old.csv").string();
    ASSERT_TRUE(platform::WriteFileAtomic(path, "old\n"));
    user.ExpectFile(std::nullopt);
    Click(dlg, Stat::IDC_CSV_SAVE);
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(path, text));
    EXPECT_EQ(text, "old\n");
}

} // namespace
