// A 65,536-point spectrum drawn into a 1920 x 1080 picture by the spectrum
// graph (one stroke per pixel column), against the same spectrum reduced to
// its per-column minimum and maximum by hand and drawn as one polyline, the
// least any drawing of it has to do; and against all its points drawn as
// one polyline, what drawing without the reduction costs. The graph's time
// over the hand-made polyline's is the ratio to read.
#include "analysis/Wave.h"
#include "graph/GraphicsGraphWave.h"
#include "platform/ui/DrawContext.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace {

constexpr int kPoints = 65536;
constexpr int kWidth = 1920, kHeight = 1080;
// The margins the canvas gives a graph with the usual fonts.
constexpr int kTop = 14, kBottom = 14, kSide = 49;

std::unique_ptr<CWave> Spectrum()
{
    auto wave = std::make_unique<CWave>(kPoints);
    wave->SetDataType(DATA_TYPE_REAL);
    wave->SetDataKindX(DATA_KIND_FREQUENCY);
    wave->SetSamplingFrequency(25600.0 * 2.56);
    for (int i = 0; i < kPoints; ++i) {
        const double noise = std::fabs(std::sin(i * 12.9898) * 0.01);
        const double peaks = 1.0 / (1.0 + std::pow((i - 5000) / 3.0, 2)) + 0.3 / (1.0 + std::pow((i - 21000) / 5.0, 2));
        wave->SetYReal(i, noise + peaks);
    }
    wave->SetComplexDataSize(kPoints);
    wave->SetMaxMin();
    wave->SetUnit("V");
    wave->SetAvailable(1);
    return wave;
}

struct Picture {
    platform::Bitmap bitmap;
    platform::DrawContext dc;
    Picture()
    {
        bitmap.Create(kWidth, kHeight);
        dc.SelectBitmap(bitmap);
    }
    void Clear() { dc.FillSolidRect(platform::Rect{0, 0, kWidth, kHeight}, 0); }
};

void Graph(benchmark::State& state, bool dataOnly)
{
    auto wave = Spectrum();
    Picture picture;
    CGraphicsGraphWave graph;
    graph.SetWave(wave.get());
    graph.SetMargin(kTop, kBottom, kSide, kSide);
    graph.SetLineColor(0x00FFFF);
    if (dataOnly) {
        graph.SetShowGrid(0);
        graph.SetScaleShowModeX(0);
        graph.SetScaleShowModeY(0);
        graph.SetScaleShowModeMax(0);
    }
    const platform::Rect band{0, 0, kWidth, kHeight};
    for (auto _ : state) {
        picture.Clear();
        benchmark::DoNotOptimize(graph.Draw(picture.dc, band, 0, 4, 4));
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}

} // namespace

static void BM_Graph_Spectrum65536(benchmark::State& state) { Graph(state, false); }
BENCHMARK(BM_Graph_Spectrum65536)->Unit(benchmark::kMillisecond);

static void BM_Graph_DataOnly65536(benchmark::State& state) { Graph(state, true); }
BENCHMARK(BM_Graph_DataOnly65536)->Unit(benchmark::kMillisecond);

// Pixels of the spectrum's points, mapped as the graph maps them (linear
// axes, the level axis up to the round value above the peak).
struct Mapping {
    std::unique_ptr<CWave> wave = Spectrum();
    int left = kSide, right = kWidth - kSide, top = kTop, bottom = kHeight - kBottom;
    double maxX = wave->GetMaxValueX();
    double maxY = CGraphicsComponent::GetConvenientSizeMax(std::abs(wave->GetYComplexData(wave->GetMaxValuePointY())));
    int Column(int i) const { return int(wave->GetX(i) / maxX * (right - left)); }
    int Row(int i) const { return bottom - int(std::abs(wave->GetYComplexData(i)) / maxY * (bottom - top)); }
};

// The reference: per-column extremes found by hand, one polyline through
// them (down each column, across to the next).
static void BM_Reference_ColumnMinMaxPolyline(benchmark::State& state)
{
    const Mapping m;
    Picture picture;
    std::vector<int> low(size_t(m.right - m.left + 1)), high(low.size());
    std::vector<platform::Point> points;
    points.reserve(2 * low.size());
    for (auto _ : state) {
        picture.Clear();
        CGraphics::DrawRect(picture.dc, platform::Rect{m.left, m.top, m.right, m.bottom}, 0xFFFFFF, 1);
        std::fill(low.begin(), low.end(), INT32_MIN);
        std::fill(high.begin(), high.end(), INT32_MAX);
        for (int i = 0; i < kPoints; ++i) {
            const size_t x = size_t(m.Column(i));
            const int y = m.Row(i);
            low[x] = std::max(low[x], y);
            high[x] = std::min(high[x], y);
        }
        points.clear();
        for (size_t c = 0; c < low.size(); ++c)
            if (low[c] != INT32_MIN) {
                points.push_back({m.left + int(c), std::max(high[c], m.top)});
                points.push_back({m.left + int(c), std::min(low[c], m.bottom) + 1});
            }
        picture.dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x00FFFF});
        picture.dc.Polyline(points.data(), int(points.size()));
        benchmark::DoNotOptimize(points.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Reference_ColumnMinMaxPolyline)->Unit(benchmark::kMillisecond);

// Without the reduction: every point, one polyline.
static void BM_AllPointsPolyline(benchmark::State& state)
{
    const Mapping m;
    Picture picture;
    std::vector<platform::Point> points(kPoints);
    for (auto _ : state) {
        picture.Clear();
        for (int i = 0; i < kPoints; ++i)
            points[size_t(i)] = {m.left + m.Column(i), m.Row(i)};
        picture.dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x00FFFF});
        picture.dc.Polyline(points.data(), kPoints);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_AllPointsPolyline)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Text and fonts need the platform's application object; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
