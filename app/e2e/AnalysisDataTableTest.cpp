// The data table of a recording with a gap, as a user reads it: a run that
// lost scans while the instrument answered slowly, opened for analysis and
// shown as a table. The rows of the lost scans are marked, the values show
// the channels' own decimals, the wheel scrolls the rows, and clicks on the
// bar as quick as a double click page on as each click does.
#include "AnalysisWindowRoad.h"

#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/ScrollBars.h"
#include "framework/AmpInf.h"
#include "framework/MeasureFile.h"
#include "platform/ui/DrawRecorder.h"
#include "testing/records/SavedRows.h"

#include <QApplication>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

namespace {

using namespace analysisroad;

// The table's rows as drawn: the time text of each, with its value cells.
struct TableRows : platform::DrawRecorder {
    std::map<int, std::vector<std::string>> byTop;
    void OnText(std::string_view text, const platform::Rect& box, platform::COLORREF) override
    {
        if (!text.empty())
            byTop[box.top].push_back(std::string(text));
    }
    // Row cells by the sample of their time (interval ms a sample).
    std::map<int64_t, std::vector<std::string>> BySample(int intervalMs) const
    {
        std::map<int64_t, std::vector<std::string>> rows;
        for (const auto& [top, cells] : byTop) {
            if (cells.size() < 2 || cells[0].size() < 3 || cells[0].substr(cells[0].size() - 2) != "ms")
                continue;
            char* end = nullptr;
            const long long ms = std::strtoll(cells[0].c_str(), &end, 10);
            if (end && std::string(end) == "ms")
                rows[ms / intervalMs] = std::vector<std::string>(cells.begin() + 1, cells.end());
        }
        return rows;
    }
};

int Decimals(const std::string& cell)
{
    const size_t dot = cell.find('.');
    return dot == std::string::npos ? 0 : int(cell.size() - dot - 1);
}

class AnalysisDataTable : public AnalysisWindowRoad {
protected:
    // A run at 10 ms of two channels during which the instrument answered
    // slowly for a while and dropped the scans it could not keep.
    void RecordWithGap()
    {
        ASSERT_TRUE(m_instrument.Start(1, kIntervalMs, folder.Ini()));
        m_instrument.sim.SetScanBacklog(3);
        ASSERT_TRUE(StartProgram());
        // The program's window as large as a user's screen gives it.
        MainWindow()->resize(1600, 1000);
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(2);
        const std::string records = folder.Path("records");
        SetRuns(1, kRunTimeUs, kIntervalMs, records, "Gap");
        ui.ExpectMessage("scans were lost while recording", platform::IDOK);
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
        Settle(800);
        m_instrument.sim.SetAnswerDelay("RRB", 150000);
        Settle(600);
        m_instrument.sim.SetAnswerDelay("RRB", 0);
        ASSERT_TRUE(WaitFor([&] { return SysData().m_nRunState == RUNSTATE_IDLE && ui.Remaining() == 0; }, 60000))
            << SysData().GetMessageText();
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(records, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().extension() == ".smf")
                smf = it->path().string();
        ASSERT_FALSE(smf.empty());
        ASSERT_NO_FATAL_FAILURE(OpenWindow());
        Settle(300);
    }
    // The samples lost in the recording's gaps, and the first of them.
    void FindGaps(std::set<int64_t>& lost, int64_t& first)
    {
        std::vector<testing_support::SavedRow> rows;
        std::string error;
        ASSERT_TRUE(testing_support::ReadSavedRows(smf, rows, nullptr, &error)) << error;
        ASSERT_GT(rows.size(), 10u);
        const int64_t start = rows.front().Ticks();
        for (size_t i = 1; i < rows.size(); ++i)
            for (int64_t t = rows[i - 1].Ticks() + 1; t < rows[i].Ticks(); ++t)
                lost.insert(t - start);
        ASSERT_FALSE(lost.empty()) << "the recording has no gap";
        first = *lost.begin();
    }
    std::map<int64_t, std::vector<std::string>> ShownRows()
    {
        // Paints still queued go first; then one paint, drawn at once, is
        // recorded (a paint queued by the scroll and the one asked for here
        // would both land in the recorder, each row's cells twice).
        Redraw();
        TableRows texts;
        view->SetDrawRecorder(&texts);
        view->Client()->repaint();
        view->SetDrawRecorder(nullptr);
        return texts.BySample(kIntervalMs);
    }
    void Wheel(platform::Point at, int notches)
    {
        QWheelEvent e(QPointF(at.x, at.y), view->Client()->mapToGlobal(QPointF(at.x, at.y)), QPoint(),
                      QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view->Client(), &e);
    }
};

TEST_F(AnalysisDataTable, LostScansAreMarkedAndTheRowsScrollByWheelAndQuickClicks)
{
    ASSERT_NO_FATAL_FAILURE(RecordWithGap());
    std::set<int64_t> lostSamples;
    int64_t lostFirst = 0;
    ASSERT_NO_FATAL_FAILURE(FindGaps(lostSamples, lostFirst));
    LeaveDesignMode();
    ASSERT_TRUE(ChooseMenu("Display/analyse settings(A)", "Data display(D)"));
    ASSERT_TRUE(WaitFor([&] { return doc->GetWaveMode() == 0; }));
    Redraw();
    ASSERT_NE(doc->m_pScrollBar64, nullptr);
    ScrollBar64& bar = *doc->m_pScrollBar64;
    const int page = bar.Page();
    ASSERT_GT(page, 2);

    // The wheel over the table: three rows a notch, down to the gap.
    const platform::Rect thumb = bar.ThumbRect();
    const platform::Point table{thumb.left - 200, (thumb.top + bar.SecondArrowRect().top) / 2};
    const int64_t before = view->TableFirstSample();
    Wheel(table, -1);
    Redraw();
    const int lines = std::max(1, QApplication::wheelScrollLines());
    EXPECT_EQ(view->TableFirstSample(), before + lines) << "one notch down";
    Wheel(table, 1);
    Redraw();
    EXPECT_EQ(view->TableFirstSample(), before) << "and back up";
    const int notches = int((lostFirst - 2 - before) / lines);
    Wheel(table, -notches);
    Redraw();
    ASSERT_EQ(view->TableFirstSample(), before + notches * lines);
    Shot(MainWindow(), "analysis-data-table-gap");

    // The rows of the lost scans are marked; the rows round them hold the
    // channels' values with the decimals the recording keeps for them.
    const std::map<int64_t, std::vector<std::string>> rows = ShownRows();
    const std::string lost = AnalyseString(IDS_ANA_LOST_SAMPLE);
    int marked = 0;
    // (The channels the run did not record have no cells.)
    for (const auto& [sample, cells] : rows) {
        ASSERT_EQ(cells.size(), 2u) << sample;
        const bool inGap = lostSamples.count(sample) != 0;
        for (const std::string& cell : cells)
            EXPECT_EQ(cell == lost, inGap) << "sample " << sample << ": " << cell;
        marked += inGap ? 1 : 0;
    }
    EXPECT_GT(marked, 0) << "the gap from " << lostFirst << " is on the page";
    ASSERT_TRUE(rows.count(lostFirst - 1)) << "the last sample before the gap is shown";
    CMeasureFile file;
    ASSERT_EQ(file.Open(smf.c_str()), 1);
    for (int c = 0; c < 2; ++c) {
        AMP_INF inf;
        ASSERT_NE(file.GetAmpInf(0, c + 1, inf), nullptr);
        EXPECT_EQ(Decimals(rows.at(lostFirst - 1)[size_t(c)]), inf.GetDecPoint())
            << "channel " << c + 1 << ": " << rows.at(lostFirst - 1)[size_t(c)];
    }

    // Quick clicks on the track below the thumb: the second comes as a
    // double click and pages on as the first did; the design mode stays off.
    const int64_t first = view->TableFirstSample();
    const platform::Rect thumbNow = bar.ThumbRect();
    const QPoint track(Centre(thumbNow).x, (thumbNow.bottom + bar.SecondArrowRect().top) / 2);
    QTest::mouseClick(view->Client(), Qt::LeftButton, {}, track);
    QTest::mouseDClick(view->Client(), Qt::LeftButton, {}, track);
    QTest::mouseRelease(view->Client(), Qt::LeftButton, {}, track);
    Redraw();
    EXPECT_EQ(view->TableFirstSample(), first + 2 * page);
    EXPECT_FALSE(SysData().IsDesignMode()) << "a double click on the bar is no switch of the design mode";
    Shot(MainWindow(), "analysis-data-table-paged");
    CloseWindow();
}

} // namespace
