// What one paint of a Y-T sheet costs while a recording runs: 32 channels,
// each spanning 16,384 samples, on one sheet across a window of 1920 x 1080
// (bands, labels, scale texts, grid, traces, newest values).
//
// The limit: drawing only the traces from per-pixel-column extremes worked
// out beforehand (a vertical line per column and the join to the next), the
// same pixels the paint lights for the traces. For scale, the traces drawn
// as a polyline through every sample. The ratios close the report.
//
//   bench_yt_paint [benchmark flags]

#include "AcquisitionBenchWindow.h"

#include "app/acquisition/DeviceReadBuffers.h"
#include "app/sheetview/SheetPainter.h"
#include "platform/core/Profile.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <random>

namespace {

using namespace acqbench;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kChannels = 32;
// Samples per channel across the plot's full width. BuildTraces scales columns by it, and main
// advances the device by 1000 more than this.
constexpr int kSpan = 16384;

// One channel's trace: its plot, colour, and rows per sample and per column.
struct Trace {
    Rect plot;
    platform::COLORREF colour = 0;
    std::vector<Point> points;                 // every sample
    // in and out hold the rows of the first and last sample that fall in a column; BM_ColumnLines
    // joins one column's out to the next column's in.
    std::vector<int> top, bottom, in, out;     // per column; top INT_MAX: none
};

// Benchmark functions receive only their state, so main hands them the window and the traces
// through these globals.
std::unique_ptr<Window> g_window;
std::vector<Trace> g_traces;

// The row of v over low..high as the sheet maps it.
int RowOf(const Rect& plot, double v, double low, double high)
{
    // n runs from 0 at low to 1023 at high. In a plot 512 rows high, low lands 1024 * 512 / 1024 =
    // 512 rows below the top and high lands 512 / 1024 = 0 rows below it. Equal limits would
    // divide by zero, so they take n = 1.
    const double n = high != low ? std::trunc((v - low) * 1023.0 / (high - low)) : 1.0;
    return plot.top + int((1024 - int64_t(n)) * plot.Height() / 1024);
}

// Works out each trace from the read buffers once, outside the timing. It needs the samples
// already delivered and a checked sheet in the first sheet group; if several are checked, the last
// one is used.
void BuildTraces()
{
    CMeasureDoc* doc = g_window->doc;
    const DeviceReadBuffers* buffers = doc->Slot(0)->readBuffers.get();
    CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
    CTreeData* yt = nullptr;
    for (CTreeData* c = sheets->FirstChild(); c; c = c->Next())
        if (c->GetCheck() != 0)
            yt = c;
    int k = 0;
    // Entries are matched to channels by position: entry k takes colour k and the buffer of
    // channel k + 1, since buffer channels count from 1.
    for (CTreeData* entry = yt->FirstChild(); entry; entry = entry->Next(), ++k) {
        Trace t;
        t.plot = SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect);
        t.colour = doc->Slot(0)->channelDisp[size_t(k)].color;
        const ChannelReadBuffer* b = buffers->Channel(k + 1);
        const int n = std::min(b->Count(), kSpan);
        double low = 0, high = 0;
        for (int i = 0; i < n; ++i) {
            const double v = b->Value(b->Count() - n + i);
            // The first sample seeds both limits; otherwise the initial 0 would stretch the range
            // of a trace that never reaches it.
            low = i ? std::min(low, v) : v;
            high = i ? std::max(high, v) : v;
        }
        const int width = t.plot.Width();
        // One column more than the width, because sample 16383 lands on x = 16383 * width / 16383
        // = width.
        t.top.assign(size_t(width) + 1, INT_MAX);
        t.bottom.assign(size_t(width) + 1, INT_MIN);
        t.in.assign(size_t(width) + 1, 0);
        t.out.assign(size_t(width) + 1, 0);
        for (int i = 0; i < n; ++i) {
            // Scaled by kSpan, not n: with fewer samples the trace ends early and the columns to
            // its right stay marked empty.
            const int x = int(int64_t(i) * width / (kSpan - 1));
            const int y = RowOf(t.plot, b->Value(b->Count() - n + i), low, high);
            t.points.push_back(Point{t.plot.left + x, y});
            // Must come before top is lowered below: INT_MAX still there means this is the
            // column's first sample.
            if (t.top[size_t(x)] == INT_MAX)
                t.in[size_t(x)] = y;
            t.out[size_t(x)] = y;
            t.top[size_t(x)] = std::min(t.top[size_t(x)], y);
            t.bottom[size_t(x)] = std::max(t.bottom[size_t(x)], y);
        }
        g_traces.push_back(std::move(t));
    }
}

void BM_YtPaint(benchmark::State& state)
{
    platform::Bitmap target;
    target.Create(kWidth, kHeight);
    for (auto _ : state)
        g_window->Paint(target);
}

void BM_ColumnLines(benchmark::State& state)
{
    platform::Bitmap target;
    target.Create(kWidth, kHeight);
    for (auto _ : state) {
        DrawContext dc(target);
        for (const Trace& t : g_traces) {
            dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, t.colour});
            // Reset for each trace so that no line joins one channel to another.
            int last = -1;
            for (size_t col = 0; col < t.top.size(); ++col) {
                if (t.top[col] == INT_MAX)
                    continue;
                const int x = t.plot.left + int(col);
                if (last >= 0) {
                    dc.MoveTo(t.plot.left + last, t.out[size_t(last)]);
                    dc.LineTo(x, t.in[col]);
                }
                dc.MoveTo(x, t.top[col]);
                // The extra row gives a column whose extremes coincide a line of non-zero length.
                dc.LineTo(x, t.bottom[col] + 1);
                last = int(col);
            }
        }
    }
}

void BM_EverySegment(benchmark::State& state)
{
    platform::Bitmap target;
    target.Create(kWidth, kHeight);
    for (auto _ : state) {
        DrawContext dc(target);
        for (const Trace& t : g_traces) {
            dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, t.colour});
            dc.Polyline(t.points.data(), int(t.points.size()));
        }
    }
}

BENCHMARK(BM_YtPaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColumnLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EverySegment)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt picks its platform plugin when the QApplication is constructed, so this has to be set
    // first; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("kx-bench-yt-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    platform::SetIniFileOverride((dir / "korundex.ini").string());
    platform::ProfileWriteString("FILE", "WORK_DIR", dir.string(), (dir / "korundex.ini").string());
    SysData().m_nRecordTarget = 2;
    int result = 0;
    {
        g_window = std::make_unique<Window>(1, kChannels, (dir / "records").string(), true);
        g_window->ShowEveryChannel(kSpan);
        if (!g_window->SizeView(kWidth, kHeight)) {
            std::fprintf(stderr, "the view could not be sized to %d x %d\n", kWidth, kHeight);
            result = 1;
        } else {
            g_window->frame->OnRunStart();
            g_window->host.devices[0]->Advance(kSpan + 1000);
            // No event loop runs here, so the display timer's handler is called by hand once the
            // device has advanced.
            g_window->frame->OnTimer(CMeasureFrame::kDisplayTimer);
            platform::Bitmap first;
            first.Create(kWidth, kHeight);
            g_window->Paint(first);
            if (const char* shots = std::getenv("KX_SHOTS"); shots && *shots)
                first.Save(std::string(shots) + "/yt-paint.png");
            BuildTraces();
            std::printf("%d channels x %d samples at %d x %d\n", kChannels, kSpan, kWidth, kHeight);
            RatioReporter reporter("Paint / limit:", {{"BM_YtPaint", "BM_ColumnLines", "paint / column lines (the limit)"},
                                                      {"BM_EverySegment", "BM_ColumnLines",
                                                       "every segment / column lines"}});
            benchmark::RunSpecifiedBenchmarks(&reporter);
        }
        g_traces.clear();
        // The window is global, so it is destroyed here by hand, while the QApplication still
        // exists and before its records folder is deleted.
        g_window.reset();
    }
    benchmark::Shutdown();
    platform::SetIniFileOverride({});
    std::error_code ec;
    // With an error code the removal does not throw, so a leftover file does not change the exit
    // result.
    std::filesystem::remove_all(dir, ec);
    return result;
}
