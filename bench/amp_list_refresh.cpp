// The channel list's once-a-second refresh of present values, for all 300
// channels of a TW8400 (thirty list pages of ten channels), on a device
// connected to the simulated instrument over loopback TCP.
//
// BM_ListRefresh: each page is handed its unit's ten raw readings as the
// device's worker hands them (SetInputVal) and the window then writes them
// (conversion with each channel's settings, "%.4f", the value column).
// BM_CopyValues: the same 300 readings copied, the floor any refresh pays.
// The ratio and the share of the second that the refresh takes are printed
// at the end.

#include <benchmark/benchmark.h>

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "RatioReporter.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/DevAmpListDlg.h"
#include "BenchFolder.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

namespace {

constexpr int kUnits = 30;
constexpr int kChannels = kUnits * CDevAmpListDlg::kRows;

using bench::TempFolder;

struct DeviceDeleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};

// Thirty voltage units on the 2 V range and a device connected to them,
// with one list page per unit.
struct ListBench {
    TempFolder folder;
    kxsim::SimInstrument sim;
    std::unique_ptr<kxsim::SimTcpServer> lan;
    std::unique_ptr<CDevTW2200, DeviceDeleter> device;
    std::vector<std::unique_ptr<CDevAmpListDlg>> pages;
    std::string error;

    ListBench()
    {
        for (int u = 1; u <= kUnits; ++u) {
            sim.SetUnit(u, 1, "TW-V10", "1.00");
            std::vector<std::string> inputs;
            for (int ch = 0; ch < CDevAmpListDlg::kRows; ++ch) {
                inputs.push_back("1");
                inputs.push_back("2");
            }
            sim.SetSetting("SCA", {u}, std::move(inputs));
        }
        lan = std::make_unique<kxsim::SimTcpServer>(sim);
        if (!lan->Start(&error))
            return;
        platform::ProfileWriteString("TW8400", "TCP_PORT", std::to_string(lan->Port()), folder.Ini());
        device.reset(new CDevTW2200());
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        if (device->Open(inf, 0, nullptr, 0) != 1) {
            error = "the device did not open";
            return;
        }
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while ((device->IsDeviceBusy() || !device->IsInited()) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (device->IsDeviceBusy() || !device->IsInited()) {
            error = "the initial read did not finish";
            return;
        }
        for (int u = 1; u <= kUnits; ++u) {
            auto page = std::make_unique<CDevAmpListDlg>(nullptr);
            if (!page->Create(device.get(), nullptr, 0, nullptr, 10 * u - 9)) {
                error = "a list page was not made";
                return;
            }
            pages.push_back(std::move(page));
        }
        QApplication::processEvents();
    }
};

ListBench& Bench()
{
    static ListBench bench;
    return bench;
}

std::vector<int32_t> Readings()
{
    std::vector<int32_t> raw(kChannels);
    for (int i = 0; i < kChannels; ++i)
        raw[size_t(i)] = (i * 7919) % 40000 - 20000;
    return raw;
}

void BM_ListRefresh(benchmark::State& state)
{
    ListBench& b = Bench();
    if (!b.error.empty()) {
        state.SkipWithError(b.error.c_str());
        return;
    }
    const std::vector<int32_t> raw = Readings();
    for (auto _ : state) {
        for (int u = 0; u < kUnits; ++u)
            b.pages[size_t(u)]->SetInputVal(0, raw.data() + u * CDevAmpListDlg::kRows);
        // The posted notices are handled as the window's event loop would.
        QApplication::sendPostedEvents();
    }
    if (b.pages.back()->GetValueText(9).empty())
        state.SkipWithError("the last page shows no value");
    state.counters["channels"] = kChannels;
}
BENCHMARK(BM_ListRefresh)->Unit(benchmark::kMicrosecond);

void BM_CopyValues(benchmark::State& state)
{
    const std::vector<int32_t> raw = Readings();
    std::vector<int32_t> held(kChannels);
    for (auto _ : state) {
        std::memcpy(held.data(), raw.data(), raw.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(held.data());
        benchmark::ClobberMemory();
    }
    state.counters["channels"] = kChannels;
}
BENCHMARK(BM_CopyValues)->Unit(benchmark::kMicrosecond);

// The share of a second that one refresh of all pages takes, printed after
// the ratios.
class ShareReporter : public RatioReporter {
public:
    using RatioReporter::RatioReporter;
    void ReportRuns(const std::vector<Run>& runs) override
    {
        RatioReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && r.benchmark_name() == "BM_ListRefresh")
                m_refreshNs = r.GetAdjustedRealTime() * 1e3; // reported in microseconds
    }
    void Finalize() override
    {
        RatioReporter::Finalize();
        if (m_refreshNs > 0)
            std::printf("  %-46s %7.3f %%\n", "share of the second (300 channels)", m_refreshNs / 1e9 * 100.0);
    }

private:
    double m_refreshNs = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    ShareReporter reporter("refresh of 300 channels / copy of their 300 readings",
                           {{"BM_ListRefresh", "BM_CopyValues", "list refresh / copy"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The pages and the device go before the application does.
    Bench().pages.clear();
    Bench().device.reset();
    return 0;
}
