// FFT throughput over the frame sizes the analysis offers (2^10 to 2^16),
// against FFTW's complex transform of the same size when FFTW is installed,
// and against a direct transform for the small sizes; the power spectrum of
// real samples (what the spectrum computes) against FFTW's real transform.
// Ends with the ratios of the times, ours over FFTW's (below 1: ours is
// faster), and for the real power spectrum the ratios of single calls taking
// turns (steadier on a busy machine).
#include "analysis/Fft.h"

#include <benchmark/benchmark.h>

#include "RatioReporter.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cmath>
#include <complex>
#include <string>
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
#endif

static void BM_RealPower(benchmark::State& state)
{
    int n = int(state.range(0));
    const std::vector<double> signal = Signal(n);
    std::vector<double> power(static_cast<size_t>(n));
    for (auto _ : state) {
        RealFFTPower(n, signal.data(), power.data());
        benchmark::DoNotOptimize(power.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
}

#ifdef KX_HAVE_FFTW
// The same result: the squared magnitudes of the half spectrum, scaled.
static void BM_FftwRealPower(benchmark::State& state)
{
    int n = int(state.range(0));
    double* in = fftw_alloc_real(size_t(n));
    fftw_complex* out = fftw_alloc_complex(size_t(n / 2 + 1));
    fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<double> signal = Signal(n);
    std::vector<double> power(static_cast<size_t>(n));
    const double scale = 1.0 / (double(n) * n);
    for (auto _ : state) {
        std::copy(signal.begin(), signal.end(), in);
        fftw_execute(plan);
        for (int k = 0; k <= n / 2; ++k)
            power[size_t(k)] = (out[k][0] * out[k][0] + out[k][1] * out[k][1]) * scale;
        benchmark::DoNotOptimize(power.data());
    }
    state.SetItemsProcessed(state.iterations() * n);
    fftw_destroy_plan(plan);
    fftw_free(out);
    fftw_free(in);
}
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

#ifdef KX_HAVE_FFTW
// Ours and FFTW's real power spectrum called in turn, one call each, many
// times; the ratio of the fastest calls and of the tenth percentiles. On a
// machine busy with other work a single short call is often undisturbed,
// where a run of many is not: this is the steadier figure there.
static void PairedRealPower()
{
    std::printf("\nreal power, ours / FFTW, calls taking turns (fastest, tenth percentile, median):\n");
    for (int n = 1 << 10; n <= 1 << 16; n *= 2) {
        const std::vector<double> signal = Signal(n);
        std::vector<double> power(static_cast<size_t>(n)), theirs(static_cast<size_t>(n));
        double* in = fftw_alloc_real(size_t(n));
        fftw_complex* out = fftw_alloc_complex(size_t(n / 2 + 1));
        fftw_plan plan = fftw_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
        const double scale = 1.0 / (double(n) * n);
        const int calls = std::max(200, (1 << 22) / n);
        std::vector<double> a, b;
        RealFFTPower(n, signal.data(), power.data());
        for (int i = 0; i < calls; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            RealFFTPower(n, signal.data(), power.data());
            const auto t1 = std::chrono::steady_clock::now();
            std::copy(signal.begin(), signal.end(), in);
            fftw_execute(plan);
            for (int k = 0; k <= n / 2; ++k)
                theirs[size_t(k)] = (out[k][0] * out[k][0] + out[k][1] * out[k][1]) * scale;
            const auto t2 = std::chrono::steady_clock::now();
            benchmark::DoNotOptimize(power.data());
            benchmark::DoNotOptimize(theirs.data());
            a.push_back(std::chrono::duration<double>(t1 - t0).count());
            b.push_back(std::chrono::duration<double>(t2 - t1).count());
        }
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        auto at = [](const std::vector<double>& v, double f) { return v[size_t(f * double(v.size() - 1))]; };
        std::printf("  n = %-6d %8.3f %8.3f %8.3f   (fastest %.1f us vs %.1f us)\n", n, at(a, 0) / at(b, 0),
                    at(a, 0.1) / at(b, 0.1), at(a, 0.5) / at(b, 0.5), at(a, 0) * 1e6, at(b, 0) * 1e6);
        fftw_destroy_plan(plan);
        fftw_free(out);
        fftw_free(in);
    }
}
#endif

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Size by size, ours and FFTW's in turn, so that both meet the same load.
    for (int n = 1 << 10; n <= 1 << 16; n *= 2) {
        benchmark::RegisterBenchmark("BM_Fft", BM_Fft)->Arg(n);
#ifdef KX_HAVE_FFTW
        benchmark::RegisterBenchmark("BM_Fftw", BM_Fftw)->Arg(n);
#endif
        benchmark::RegisterBenchmark("BM_RealPower", BM_RealPower)->Arg(n);
#ifdef KX_HAVE_FFTW
        benchmark::RegisterBenchmark("BM_FftwRealPower", BM_FftwRealPower)->Arg(n);
#endif
    }
    std::vector<RatioReporter::Pair> pairs;
    for (int n = 1 << 10; n <= 1 << 16; n *= 2) {
        const std::string size = "/" + std::to_string(n);
        pairs.push_back({"BM_Fft" + size, "BM_Fftw" + size, "complex, n = " + std::to_string(n)});
    }
    for (int n = 1 << 10; n <= 1 << 16; n *= 2) {
        const std::string size = "/" + std::to_string(n);
        pairs.push_back({"BM_RealPower" + size, "BM_FftwRealPower" + size, "real power, n = " + std::to_string(n)});
    }
    RatioReporter reporter("ours / FFTW time (below 1: ours is faster)", pairs);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
#ifdef KX_HAVE_FFTW
    PairedRealPower();
#endif
    return 0;
}
