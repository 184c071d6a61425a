// FFT throughput over the frame sizes the analysis offers, with a direct
// transform of the same size as the reference for the small sizes.
#include "analysis/Fft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

static void BM_Fft(benchmark::State& state)
{
    int n = int(state.range(0));
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            re[i] = std::sin(0.1 * i);
            im[i] = 0.0;
        }
        FFT(n, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Fft)->RangeMultiplier(4)->Range(64, 65536);

static void BM_DirectDft(benchmark::State& state)
{
    int n = int(state.range(0));
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    std::vector<std::complex<double>> out(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        re[i] = std::sin(0.1 * i);
    for (auto _ : state) {
        for (int k = 0; k < n; ++k) {
            std::complex<double> sum;
            for (int t = 0; t < n; ++t)
                sum += re[t] * std::polar(1.0, -2.0 * M_PI * double(int64_t(k) * t % n) / n);
            out[k] = sum / double(n);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_DirectDft)->RangeMultiplier(4)->Range(64, 1024);

BENCHMARK_MAIN();
