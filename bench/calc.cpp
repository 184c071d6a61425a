// A formula channel, val(1,1)*2+val(1,2), evaluated over 10^7 samples of a
// device served from memory, against a hand-written loop that reads the same
// samples through the same reader and computes the same values, in the same
// run. Ends with the ratio formula : hand-written.

#include "calc/Calc.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "platform/core/Profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// Times two ways of filling blocks of doubles from a device that computes its samples on request,
// then compares their speed and results. Each benchmark walks the sample range block by block,
// stores the computed values, adds them up and leaves the total in a global. The reporter collects
// the run times as the library delivers them, and at the end prints the ratio and whether the
// totals agree.
constexpr int64_t kSamples = 10000000;
// 10,000,000 samples make 152 full blocks and a last one of 38,528, so both loops clamp n.
constexpr int kBlock = 65536;

double Sample(int ch, int64_t i) { return double(i % 1000) * 0.25 * ch; }

// Lines of two doubles, produced on request.
class BenchDevice : public CDevice {
public:
    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return 0; }
    int Read(int64_t pos, int count, int16_t* out, int) override
    {
        // Clamps at the end of the data: at position 9,999,990 a request for 65,536 lines yields
        // 10, and past the end none.
        const int64_t n = std::min<int64_t>(count, std::max<int64_t>(0, kSamples - pos));
        auto* bytes = reinterpret_cast<uint8_t*>(out);
        for (int64_t i = 0; i < n; ++i) {
            const double v[2] = {Sample(1, pos + i), Sample(2, pos + i)};
            // Copied as bytes, since the int16_t buffer need not be aligned for doubles.
            std::memcpy(bytes + i * 16, v, 16);
        }
        return int(n);
    }
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    CAmp* CreateAmp(int, int) override { return nullptr; }
    int GetValue(void* line, int ch, double& value, int) override
    {
        // Channels count from 1, so channel 2 lies at byte 8; ch is not checked here and must be 1
        // or 2.
        std::memcpy(&value, static_cast<const uint8_t*>(line) + (ch - 1) * 8, 8);
        return 0;
    }
    int GetAmpNum() override { return 2; }
    int GetAmpEnable(int ch) override { return ch == 1 || ch == 2; }
    int64_t GetSampleCount() override { return kSamples; }
    int GetSampleChannelNum() override { return 2; }
    int GetDataFormat() override { return 0; }
    // Must equal the 16-byte stride that Read writes: two doubles per line.
    int GetReadLineBytes(int) override { return 16; }
};

double g_formulaSum = 0.0;
double g_handSum = 0.0;

void BM_FormulaChannel(benchmark::State& state)
{
    BenchDevice device;
    CCalc calc;
    calc.AddDevice(&device);
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    inf.SetFormula("val(1,1)*2+val(1,2)");
    calc.AddCalcCh(&inf, 1);
    if (calc.ResetCalc() != 0) {
        state.SkipWithError("formula refused");
        return;
    }
    std::vector<double> values(kBlock);
    for (auto _ : state) {
        double sum = 0.0;
        for (int64_t at = 0; at < kSamples; at += kBlock) {
            const int n = int(std::min<int64_t>(kBlock, kSamples - at));
            if (calc.DoCalc(1, at, n, values.data(), 0, 0) != 0) {
                // A run marked as failed is left out of the reporter's times, so no ratio is
                // printed.
                state.SkipWithError("evaluation failed");
                return;
            }
            for (int i = 0; i < n; ++i)
                sum += values[size_t(i)];
        }
        benchmark::DoNotOptimize(sum);
        g_formulaSum = sum;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

void BM_HandWritten(benchmark::State& state)
{
    BenchDevice device;
    CDeviceData reader(&device);
    std::vector<double> values(kBlock);
    for (auto _ : state) {
        double sum = 0.0;
        for (int64_t at = 0; at < kSamples; at += kBlock) {
            const int n = int(std::min<int64_t>(kBlock, kSamples - at));
            for (int i = 0; i < n; ++i) {
                double a = 0.0, b = 0.0;
                reader.GetValue(at + i, 1, a, 0);
                reader.GetValue(at + i, 2, b, 0);
                values[size_t(i)] = a * 2 + b;
            }
            // A separate pass, as in the formula benchmark, so both pay alike for storing and
            // summing.
            for (int i = 0; i < n; ++i)
                sum += values[size_t(i)];
        }
        benchmark::DoNotOptimize(sum);
        g_handSum = sum;
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSamples);
}

// The fixed count adds "/iterations:3" to the name, which Finalize looks up; change both together.
// The two benchmarks also share one time unit, as their times are divided directly.
BENCHMARK(BM_FormulaChannel)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_HandWritten)->Unit(benchmark::kMillisecond)->Iterations(3);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred)
                m_times[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        const auto f = m_times.find("BM_FormulaChannel/iterations:3");
        const auto h = m_times.find("BM_HandWritten/iterations:3");
        // When a filter leaves one benchmark out, its time is missing and the line is skipped. The
        // totals can be compared with == because they are exact.
        if (f != m_times.end() && h != m_times.end() && h->second > 0)
            std::printf("\nformula time / hand-written time: %.2f (same values: %s)\n", f->second / h->second,
                        g_formulaSum == g_handSum ? "yes" : "NO");
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

int main(int argc, char** argv)
{
    // The data reader keeps its block setting in the INI file; keep the
    // benchmark's away from the program's.
    const auto ini = std::filesystem::temp_directory_path() / "kx-bench-calc.ini";
    platform::SetIniFileOverride(ini.string());
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    // With an error code given, a failed removal does not throw.
    std::filesystem::remove(ini, ec);
    return 0;
}
