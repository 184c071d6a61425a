// A whole channel spectrum: 2^16 points averaged 16 times (17 frames,
// Hanning window, linear spectrum), against 17 complex transforms of 2^16
// points, the work of the computation as first written (the spectrum now
// transforms its real frames through transforms of half the size).
#include "analysis/AnalysisSpectrum.h"
#include "analysis/Fft.h"
#include "analysis/Wave.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kFrame = 1 << 16;
constexpr int kAverage = 16;

CWave MakeInput(double step)
{
    const int n = kFrame + int(step * kFrame * kAverage);
    CWave wave(n);
    wave.SetSamplingFrequency(100000.0);
    wave.SetAvailable(1);
    for (int i = 0; i < n; ++i)
        wave.SetYReal(i, std::sin(0.01 * i) + 0.1 * std::sin(0.37 * i));
    return wave;
}

} // namespace

static void BM_Spectrum65536x16(benchmark::State& state)
{
    const double step = state.range(0) / 100.0;
    CWave in = MakeInput(step);
    ANA_CHANNEL_INF inf;
    inf.SetType(ANA_LINEAR_SPECTRUM);
    inf.SetWindow(WINDOW_HANNING);
    CAnalysisSpectrum spectrum;
    spectrum.Init(nullptr, inf);
    for (auto _ : state) {
        int r = spectrum.DoProcess(&in, nullptr, kFrame, kAverage, step, nullptr);
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kFrame) * (kAverage + 1));
}
BENCHMARK(BM_Spectrum65536x16)->Arg(100)->Arg(50)->Unit(benchmark::kMillisecond);

static void BM_ComplexTransforms65536x17(benchmark::State& state)
{
    std::vector<double> signal(kFrame), re(kFrame), im(kFrame);
    for (int i = 0; i < kFrame; ++i)
        signal[size_t(i)] = std::sin(0.01 * i) + 0.1 * std::sin(0.37 * i);
    for (auto _ : state) {
        for (int f = 0; f <= kAverage; ++f) {
            for (int i = 0; i < kFrame; ++i) {
                re[size_t(i)] = signal[size_t(i)];
                im[size_t(i)] = 0.0;
            }
            FFT(kFrame, re.data(), im.data());
            benchmark::DoNotOptimize(re.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kFrame) * (kAverage + 1));
}
BENCHMARK(BM_ComplexTransforms65536x17)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
