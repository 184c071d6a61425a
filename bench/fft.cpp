// FFT throughput over the frame sizes the analysis offers (2^10 to 2^16),
// against FFTW's complex transform of the same size when FFTW is installed,
// and against a direct transform for the small sizes.
#include "analysis/Fft.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <vector>

#ifdef KX_HAVE_FFTW
#include <fftw3.h>
#endif

static std::vector<double> Signal(int n)
{
    std::vector<double> v(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        v[size_t(i)] = std::sin(0.1 * i) + 0.5 * std::cos(0.031 * i);
    return v;
}

static void BM_Fft(benchmark::State& state)
{
    int n = int(state.range(0));
    const std::vector<double> signal = Signal(n);
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n));
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            re[i] = signal[size_t(i)];
            im[i] = 0.0;
        }
        FFT(n, re.data(), im.data());
        benchmark::DoNotOptimize(re.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_Fft)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);

#ifdef KX_HAVE_FFTW
// The same work: refill the input, transform forward in place. FFTW does not
// divide by n; ours does, which costs one pass.
static void BM_Fftw(benchmark::State& state)
{
    int n = int(state.range(0));
    fftw_complex* data = fftw_alloc_complex(size_t(n));
    fftw_plan plan = fftw_plan_dft_1d(n, data, data, FFTW_FORWARD, FFTW_MEASURE);
    const std::vector<double> signal = Signal(n);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            data[i][0] = signal[size_t(i)];
            data[i][1] = 0.0;
        }
        fftw_execute(plan);
        benchmark::DoNotOptimize(data);
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(data);
}
BENCHMARK(BM_Fftw)->RangeMultiplier(2)->Range(1 << 10, 1 << 16);
#endif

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
