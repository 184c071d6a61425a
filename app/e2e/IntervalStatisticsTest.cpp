// A user sets both cursors of a Y-T sheet over a recording the program made
// with the simulated instrument and chooses "Statistics calc" from the
// sheet's menu: the statistics window lists each shown channel, "Execute
// calc" fills it with values equal to a computation over the same samples
// read from the file, and "CSV save" writes the table, which reads back as
// the window shows it.
#include "AnalysisWindowRoad.h"

#include "app/analysis/DlgData.h"
#include "app/settings/Dialog_CC_Calc.h"
#include "app/settings/tests/PageInput.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/TreeData.h"
#include "framework/Amp.h"
#include "framework/CsvReader.h"
#include "framework/Device.h"
#include "platform/core/File.h"
#include "platform/ui/Menu.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace {

using namespace analysisroad;
using platform::Point;
using platform::Rect;
using Stat = CDialog_CC_Calc;

class IntervalStatisticsRoad : public AnalysisWindowRoad {
protected:
    void ShapeSignals() override
    {
        // Both signs, so that every area differs from the others.
        m_instrument.sim.SetSignal(1, kxsim::SimSignal::Sine(12000, 1.0, 0));
        m_instrument.sim.SetSignal(2, kxsim::SimSignal::Sine(6000, 0.5, 3000));
    }
    Rect Plot() const { return SheetPainter::LoadRect(*sheet->FirstChild(), SheetChannelField::kPlotRect); }
    int XOf(int64_t sample) const
    {
        const Rect g = Plot();
        const AnalyseDisplayRange r = doc->GetDisplayRange();
        return g.left + int((sample - r.first) * (g.Width() - 1) / (r.last - r.first));
    }
    // Cursor C1 or C2 dragged to x, as the user takes it by its line.
    void DragCursor(size_t field, int x)
    {
        const Rect g = Plot();
        const QPoint from(XOf(sheet->Record().I64(field)), g.top + g.Height() / 2), to(x, from.y());
        QTest::mousePress(view->Client(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view->Client(), (from + to) / 2);
        QTest::mouseMove(view->Client(), to);
        QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, to);
        Redraw();
    }
    // A right click on the sheet's first graph, the user choosing item.
    void ChooseFromSheetMenu(const std::string& item)
    {
        ui.ExpectPopup([item](const platform::Menu& menu) -> uint32_t {
            for (int i = 0; i < menu.GetMenuItemCount(); ++i)
                if (menu.GetMenuString(uint32_t(i), platform::MF_BYPOSITION) == item &&
                    menu.IsEnabled(menu.GetMenuItemID(i)))
                    return menu.GetMenuItemID(i);
            ADD_FAILURE() << item << " is not in the menu, or not enabled";
            return 0;
        });
        RightClickPlot();
    }
    // A right click in the middle of the sheet's first graph; its menu answered.
    void RightClickPlot()
    {
        const Rect g = Plot();
        const QPoint at((g.left + g.right) / 2, (g.top + g.bottom) / 2);
        QTest::mousePress(view->Client(), Qt::RightButton, {}, at);
        QTest::mouseRelease(view->Client(), Qt::RightButton, {}, at);
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    }
    static double Number(const std::string& text)
    {
        double v = NAN;
        const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
        EXPECT_TRUE(r.ec == std::errc() && r.ptr == text.data() + text.size()) << "not a number: " << text;
        return v;
    }

    // Shows the cursors of the window's first Y-T sheet and opens the
    // statistics window over them from the sheet's menu.
    Stat* OpenStatisticsOfTheFirstSheet()
    {
        sheet = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
        if (!sheet)
            return nullptr;
        Redraw();
        ChooseFromSheetMenu("Cursor display");
        if (!WaitFor([&] {
                Redraw();
                return sheet->Record().I32(SheetField::kCursorReset) == 0 && !Plot().IsEmpty();
            }))
            return nullptr;
        ChooseFromSheetMenu("Statistics calc");
        auto* dlg = dynamic_cast<Stat*>(SysData().m_pIntervalStatDlg.get());
        return dlg && WaitFor([&] { return dlg->Widget()->isVisible(); }, 5000) ? dlg : nullptr;
    }

    CTreeData* sheet = nullptr;
};

// The statistics of the samples a..b of one channel, as the window names them.
std::map<std::string, double> Expected(const std::vector<double>& v, int64_t a, int64_t b)
{
    double sum = 0, plus = 0, minus = 0, squares = 0, high = -INFINITY, low = INFINITY;
    for (int64_t i = a; i <= b; ++i) {
        const double x = v[size_t(i)];
        sum += x;
        (x >= 0 ? plus : minus) += x;
        squares += x * x;
        high = std::max(high, x);
        low = std::min(low, x);
    }
    const double n = double(b - a + 1), mean = sum / n;
    double deviations = 0;
    for (int64_t i = a; i <= b; ++i)
        deviations += (v[size_t(i)] - mean) * (v[size_t(i)] - mean);
    return {{"C1:Y value", v[size_t(a)]},
            {"C2:Y value", v[size_t(b)]},
            {"Maximum", high},
            {"Minimum", low},
            {"P-P", high - low},
            {"Average", mean},
            {"Area(+/-)", plus - minus},
            {"Area(+)", plus},
            {"Area(-)", -minus},
            {"RMS", std::sqrt(squares / n)},
            {"STD deviation(N)", std::sqrt(deviations / n)},
            {"STD deviation(N-1)", std::sqrt(deviations / (n - 1))}};
}

TEST_F(IntervalStatisticsRoad, StatisticsOverBothCursorsEqualTheFilesSamplesAndAreSavedAsCsv)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording(2, "Statistics"));
    LeaveDesignMode();
    sheet = FirstNodeOfKind(doc->GetActiveDisplayNode(), TreeKind::kYtSheet);
    ASSERT_NE(sheet, nullptr);
    Redraw();

    // Without cursors there is no interval to compute over.
    ui.ExpectPopup([](const platform::Menu& menu) -> uint32_t {
        for (int i = 0; i < menu.GetMenuItemCount(); ++i)
            if (menu.GetMenuString(uint32_t(i), platform::MF_BYPOSITION) == "Statistics calc") {
                EXPECT_FALSE(menu.IsEnabled(menu.GetMenuItemID(i)));
            }
        return 0;
    });
    RightClickPlot();

    ChooseFromSheetMenu("Cursor display");
    ASSERT_EQ(sheet->Record().I32(SheetField::kCursorShown), 1);
    ASSERT_TRUE(WaitFor([&] {
        Redraw();
        return sheet->Record().I32(SheetField::kCursorReset) == 0 && !Plot().IsEmpty();
    }));
    // Both cursors set by the user.
    const Rect g = Plot();
    DragCursor(SheetField::kCursorB, g.left + 4 * g.Width() / 5);
    DragCursor(SheetField::kCursorA, g.left + g.Width() / 5);
    const int64_t a = sheet->Record().I64(SheetField::kCursorA), b = sheet->Record().I64(SheetField::kCursorB);
    ASSERT_LT(a, b);
    ASSERT_GT(b - a, 10) << "an interval of many samples";

    ChooseFromSheetMenu("Statistics calc");
    auto* dlg = dynamic_cast<Stat*>(SysData().m_pIntervalStatDlg.get());
    ASSERT_NE(dlg, nullptr) << "the statistics window opened";
    ASSERT_TRUE(WaitFor([&] { return dlg->Widget()->isVisible(); }, 5000));
    EXPECT_EQ(dlg->GetTarget(), sheet);
    const std::vector<std::string> names = {"C1:Y value", "C2:Y value", "Maximum", "Minimum", "P-P", "Average",
                                            "Area(+/-)", "Area(+)", "Area(-)", "RMS", "STD deviation(N)",
                                            "STD deviation(N-1)"};
    for (int bit = 0; bit < Stat::kStatistics; ++bit)
        if (std::find(names.begin(), names.end(), dlg->GetText(Stat::IDC_FIRST_CHECK + bit)) != names.end() &&
            dlg->GetCheck(Stat::IDC_FIRST_CHECK + bit) == 0)
            pagetest::Click(*dlg, Stat::IDC_FIRST_CHECK + bit);
    ASSERT_EQ(dlg->ColumnTitles().size(), names.size() + 1);
    ASSERT_TRUE(dlg->IsEnabled(Stat::IDC_EXECUTE));
    pagetest::Click(*dlg, Stat::IDC_EXECUTE);
    ASSERT_TRUE(WaitFor([&] {
        Settle(20);
        return dlg->GetCalcState() == 3;
    }, 10000)) << "the views computed";
    Redraw();
    Shot(dlg->Widget(), "interval-statistics");
    Shot(MainWindow(), "interval-statistics-sheet");

    // The same samples, read from the file and converted as the recording's channels convert them.
    std::vector<int32_t> channels;
    const std::vector<SavedSample> saved = ReadSavedSamples(smf, &channels);
    ASSERT_GT(int64_t(saved.size()), b);
    CDevice* device = doc->GetDevice(0);
    ASSERT_NE(device, nullptr);
    const std::vector<std::string> titles = dlg->ColumnTitles();
    const std::vector<std::vector<std::string>> rows = dlg->Rows();
    int checked = 0, computed = 0;
    for (CTreeData* entry = sheet->FirstChild(); entry; entry = entry->Next()) {
        if (entry->GetCheck() == 0)
            continue;
        ASSERT_LT(size_t(checked), rows.size()) << "one row per shown channel";
        const std::vector<std::string>& row = rows[size_t(checked++)];
        EXPECT_EQ(row[0], entry->Name());
        const int ch = entry->Record().I32(SheetChannelField::kChannel) + 1;
        const auto column = std::find(channels.begin(), channels.end(), ch);
        if (column == channels.end())
            continue; // a slot without a recorded channel
        ++computed;
        std::vector<double> values;
        for (const SavedSample& s : saved)
            values.push_back(device->GetAmpPtr(ch)->Calc(int32_t(s[size_t(column - channels.begin())])));
        const std::map<std::string, double> expected = Expected(values, a, b);
        for (size_t c = 1; c < titles.size(); ++c) {
            const double want = expected.at(titles[c]);
            // The window shows four decimals.
            EXPECT_NEAR(Number(row[c]), want, 0.00005 + 1e-9 * std::fabs(want)) << entry->Name() << " " << titles[c];
        }
    }
    EXPECT_EQ(size_t(checked), rows.size()) << "one row per shown channel";
    EXPECT_EQ(computed, 2) << "both recorded channels";
    // The cursors are named by their times in the recording's unit, as the
    // Cursor View beside the window names them.
    ASSERT_EQ(doc->GetSamplingDispUnit(), 0) << "a recording counted in milliseconds";
    const int64_t interval = doc->GetSamplingDisp();
    EXPECT_EQ(dlg->GetText(Stat::IDC_C1), std::to_string(a * interval) + " ms");
    EXPECT_EQ(dlg->GetText(Stat::IDC_C2), std::to_string(b * interval) + " ms");
    CDlgData* cursorView = doc->GetDataDialog();
    ASSERT_NE(cursorView, nullptr) << "the Cursor View opened with the cursors";
    EXPECT_EQ(dlg->GetText(Stat::IDC_C1), cursorView->TimeTexts()[0]);
    EXPECT_EQ(dlg->GetText(Stat::IDC_C2), cursorView->TimeTexts()[1]);

    // Saved under the name offered, and read back as shown.
    const std::string offered = dlg->DefaultCsvName();
    EXPECT_EQ(offered.find_first_of("/:"), std::string::npos) << offered;
    const std::string path = folder.Path(offered);
    ui.ExpectFile(path);
    pagetest::Click(*dlg, Stat::IDC_CSV_SAVE);
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000));
    std::string text;
    ASSERT_TRUE(platform::ReadWholeFile(path, text)) << path;
    std::vector<std::vector<std::string>> lines;
    for (size_t at = 0; at < text.size();) {
        const size_t end = text.find('\n', at);
        ASSERT_NE(end, std::string::npos) << "every line ends";
        std::vector<std::string_view> fields;
        std::string scratch;
        csvimport::SplitFields(std::string_view(text).substr(at, end - at), ',', fields, scratch);
        lines.emplace_back(fields.begin(), fields.end());
        // The reader opens no field after a separator that ends the line.
        if (lines.size() > 2)
            lines.back().resize(titles.size());
        at = end + 1;
    }
    ASSERT_EQ(lines.size(), 2 + rows.size());
    EXPECT_EQ(lines[0], (std::vector<std::string>{sheet->Name(), dlg->GetText(Stat::IDC_C1),
                                                  dlg->GetText(Stat::IDC_C2)}));
    EXPECT_EQ(lines[1], titles);
    for (size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(lines[2 + r], rows[r]);

    // Moving a cursor asks for the calculation again.
    DragCursor(SheetField::kCursorB, g.left + 3 * g.Width() / 5);
    ASSERT_TRUE(WaitFor([&] { return dlg->GetCalcState() == 0 && dlg->IsEnabled(Stat::IDC_EXECUTE); }, 5000));
    pagetest::Click(*dlg, Stat::IDC_CLOSE);
    EXPECT_FALSE(dlg->Widget()->isVisible());
    CloseWindow();
}

// The statistics window computes over a sheet of one analysis window: when
// the user closes that window, the statistics window closes with it and
// holds nothing of it; the sheet of the recording opened again takes it as
// the first did.
TEST_F(IntervalStatisticsRoad, ClosingTheWindowOfItsSheetClosesTheStatisticsWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenRecording(2, "Closed"));
    LeaveDesignMode();
    Stat* dlg = OpenStatisticsOfTheFirstSheet();
    ASSERT_NE(dlg, nullptr) << "the statistics window opened";
    ASSERT_EQ(dlg->GetTarget(), sheet);

    CloseWindow();
    ASSERT_TRUE(WaitFor([&] { return AnalysisDocument() == nullptr; }, 5000));
    EXPECT_EQ(dlg->GetTarget(), nullptr) << "it holds a sheet of the closed window";
    EXPECT_FALSE(dlg->Widget()->isVisible());
    EXPECT_EQ(SysData().m_nIntervalStatShow, 0) << "the sheet pages show it switched off";

    ASSERT_NO_FATAL_FAILURE(OpenWindow());
    ASSERT_TRUE(WaitFor([&] {
        std::vector<DISP_BLOCK> blocks;
        return doc->GetDispData(0) && doc->GetDispData(0)->CopyBlockTable(DispDevData::kSheet, 0, 1, blocks) &&
               !blocks.empty();
    }));
    Settle(300);
    ASSERT_EQ(OpenStatisticsOfTheFirstSheet(), dlg) << "the one statistics window";
    EXPECT_EQ(dlg->GetTarget(), sheet);
    pagetest::Click(*dlg, Stat::IDC_EXECUTE);
    EXPECT_TRUE(WaitFor([&] {
        Settle(20);
        return dlg->GetCalcState() == 3;
    }, 10000)) << "the new window's views computed";
    pagetest::Click(*dlg, Stat::IDC_CLOSE);
    CloseWindow();
}

} // namespace
