// A paint of the zoom window against a paint of the analysis view it zooms
// into, in the same run: an analysis window over a device of 8 channels of
// 10^7 samples (KX_BENCH_LINES changes the count), its default Y-T sheet of
// 8 channels showing 10^6 samples, at 1200 x 800; the zoom window at the same
// size shows a quarter of that sheet, every channel, with cursors and their
// read-outs. Both are grabbed as the screen would show them. Prints both
// times and the ratio zoom / view.
#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/DlgZoom.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "testing/fakes/FakeMemoryDevice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWidget>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kChannels = 8;
constexpr int kWidth = 1200, kHeight = 800;

int64_t LinesWanted()
{
    if (const char* v = std::getenv("KX_BENCH_LINES"))
        if (const long long n = std::atoll(v); n > 1)
            return n;
    return 10000000;
}

class BenchHost : public CTreeHost {
public:
    int AutoMakeSheetNum() override { return kChannels; }
};

struct Window {
    BenchHost host;
    std::unique_ptr<CAnalyseDoc> doc;
    std::unique_ptr<CAnalyseDispView> view;
    DlgZoom* zoom = nullptr;

    Window()
    {
        doc = std::make_unique<CAnalyseDoc>(host);
        view = std::make_unique<CAnalyseDispView>();
        view->Attach(doc.get(), nullptr);
        doc->OnNewDocument();
        const int64_t lines = LinesWanted();
        auto* device = new FakeMemoryDevice(kChannels, lines, [](int ch, int64_t i) {
            return std::sin(double(i) * 0.0003 * ch) * 5.0 + double(i % 13) * 0.01;
        });
        doc->AddReaderDevice(device, 1234);
        doc->SetSampling(1000, 0);
        doc->DeviceOpened(0);
        view->OnInitialUpdate();
        CTreeRecord& w = doc->GetWindowNode()->Record();
        w.SetI64(CAnalyseDoc::kDisplayStart, 0);
        w.SetI64(CAnalyseDoc::kDisplayEnd, std::min<int64_t>(lines, 1000000) - 1);
        view->Widget()->resize(kWidth, kHeight);
        view->Client()->grab();
        // The thumbnail's reader finishes first: it would share the processor.
        QElapsedTimer clock;
        clock.start();
        while (doc->GetDispData(0)->IsReaderRunning() && clock.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        view->Client()->grab();

        CTreeData* group = doc->CommandSheetGroup();
        CTreeData* sheet = group ? group->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
        if (!sheet)
            return;
        CTreeRecord& r = sheet->Record();
        r.SetI32(SheetField::kCursorShown, 1);
        r.SetI32(SheetField::kReadoutMask, 0x83F);
        r.SetI32(SheetField::kCursorReset, 1);
        zoom = ShowZoomWindow(*view, *sheet, ZoomMath::ZoomRequest{128, 256, 4.0, 0, 512, 1.0}, 0);
        zoom->Widget()->resize(kWidth, kHeight);
        QApplication::processEvents();
    }
};

Window& Shared()
{
    static Window w;
    return w;
}

void BM_ViewPaint(benchmark::State& state)
{
    Window& w = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(w.view->Client()->grab());
}
BENCHMARK(BM_ViewPaint)->Unit(benchmark::kMillisecond);

void BM_ZoomPaint(benchmark::State& state)
{
    Window& w = Shared();
    if (!w.zoom) {
        state.SkipWithError("no Y-T sheet to zoom into");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(w.zoom->Client()->grab());
}
BENCHMARK(BM_ZoomPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("zoom window paint / analysis view paint",
                           {{"BM_ZoomPaint", "BM_ViewPaint", "zoom window / view"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
