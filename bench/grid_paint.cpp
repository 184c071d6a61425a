// Painting a 300 x 20 grid scrolled one page at a time, against drawing the
// visible cells' texts alone into the same bitmap (the least any grid paint
// must do). Prints both times and their ratio.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QWidget>

#include "app/grid/GridCtrl.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

namespace {

constexpr int kWidth = 800, kHeight = 600;

struct Grid {
    CGridCtrl grid{300, 20, 1, 1};
    Grid()
    {
        // The widget is created, sized and shown, and its pending events are handled, before the
        // cells are filled, so the setup is over when the first timed paint runs.
        grid.Create(Rect{0, 0, kWidth, kHeight}, nullptr, 1);
        grid.Widget()->resize(kWidth, kHeight);
        grid.Widget()->show();
        QApplication::processEvents();
        // Each cell gets its own text: row 2, column 3 becomes 2 * 20 + 3, written "43.25".
        for (int32_t r = 0; r < 300; ++r)
            for (int32_t c = 0; c < 20; ++c)
                grid.SetItemText(r, c, std::to_string(r * 20 + c) + ".25");
        grid.ResetScrollBars();
    }
    void NextPage()
    {
        // Back to the top once less than a page is left below; otherwise the step is the window
        // height less the fixed row, which does not scroll, so successive pages neither overlap
        // nor leave rows out.
        if (grid.GetScrollPos(SB_VERT) >= grid.GetScrollInfo(SB_VERT).max - grid.GetScrollInfo(SB_VERT).page)
            grid.SetScrollPos(SB_VERT, 0);
        else
            grid.SetScrollPos(SB_VERT, grid.GetScrollPos(SB_VERT) + kHeight - grid.GetFixedRowHeight());
    }
};

Grid& Shared()
{
    // Built on the first call, which must come after main has made the QApplication, since a
    // widget needs one. Both benchmarks share the grid and its scroll position, so one starts on
    // the page where the other stopped.
    static Grid g;
    return g;
}

void BM_GridPaintPage(benchmark::State& state)
{
    Grid& g = Shared();
    Bitmap bmp;
    bmp.Create(kWidth, kHeight);
    DrawContext dc(bmp);
    for (auto _ : state) {
        g.NextPage();
        g.grid.GetTopLeftScrollCell(true);
        g.grid.OnDraw(dc);
    }
}
BENCHMARK(BM_GridPaintPage)->Unit(benchmark::kMicrosecond);

void BM_VisibleTextsOnly(benchmark::State& state)
{
    Grid& g = Shared();
    Bitmap bmp;
    bmp.Create(kWidth, kHeight);
    DrawContext dc(bmp);
    // Selected once, outside the timed loop, so the reference pays only for finding and drawing
    // the texts.
    dc.SelectFont(g.grid.GetFont());
    for (auto _ : state) {
        g.NextPage();
        const CELL_RANGE vis = g.grid.GetVisibleCellRange(nullptr, true);
        for (int32_t r = vis.minRow; r <= vis.maxRow; ++r)
            for (int32_t c = vis.minCol; c <= vis.maxCol; ++c) {
                Rect rc;
                if (g.grid.GetCellRect(r, c, rc))
                    dc.DrawText(g.grid.GetItemText(r, c), rc, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
            }
    }
}
BENCHMARK(BM_VisibleTextsOnly)->Unit(benchmark::kMicrosecond);

// Prints the ratio of the two after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            // The names match exactly because neither benchmark is registered with arguments or a
            // fixed iteration count, which would add a suffix. Both report in microseconds, so the
            // quotient has no unit.
            if (r.benchmark_name() == "BM_GridPaintPage")
                m_grid = r.GetAdjustedRealTime();
            if (r.benchmark_name() == "BM_VisibleTextsOnly")
                m_texts = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // Both stay 0 until their benchmark has run, so a filter that leaves one out prints no
        // ratio and nothing is divided by zero.
        if (m_grid > 0 && m_texts > 0)
            std::printf("grid paint / visible texts alone: %.2f\n", m_grid / m_texts);
    }

private:
    double m_grid = 0, m_texts = 0;
};

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before the QApplication below, which picks its platform plugin as it is
    // constructed. A value already in the environment is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
