// The instrument reception over loopback TCP against the simulated
// instrument.
//
// BM_ReceptionPass/<units>: one pass of the reception as the loop makes it:
// a data read ("RRB") for every unit, the sample of all 300 channels put
// together and appended to the record file. The simulated clock moves one
// scan each pass, so every read delivers a fresh scan.
//
// BM_SustainedRecording: 300 channels at a 10 ms scan interval recorded by a
// device for a minute (wall time); prints the lag (scans taken by the
// instrument but not yet recorded) every five seconds and the scans lost at
// the end. Run it on its own:
//   bench_tw8400_reception --benchmark_filter=Sustained

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200LAN.h"
#include "TW8400/FileTW2200.h"
#include "BenchFolder.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

namespace {

using bench::TempFolder;

void SetUpUnits(kxsim::SimInstrument& sim, int units)
{
    for (int u = 1; u <= units; ++u)
        sim.SetUnit(u, 1, "TW-V10", "1.00");
    for (int ch = 1; ch <= units * 10; ++ch)
        sim.SetSignal(ch, kxsim::SimSignal::Ramp(ch, 1));
}

void BM_ReceptionPass(benchmark::State& state)
{
    const int units = int(state.range(0));
    TempFolder folder;
    kxsim::SimInstrument sim;
    SetUpUnits(sim, units);
    sim.SetSetting("SSI", {}, {"0", "0.01"});
    kxsim::SimTcpServer lan(sim);
    if (!lan.Start()) {
        state.SkipWithError("the simulated instrument does not listen");
        return;
    }
    CDriverTW2200LAN driver(CInstrumentModel::kSeriesTW8400, "127.0.0.1", lan.Port());
    if (!driver.Open()) {
        state.SkipWithError("no connection");
        return;
    }
    driver.StartMeasureMode(0);

    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 file(nullptr, &common, &ext);
    common.SetDataType(1);
    const std::string path = (folder.Dir() / "pass.tmp").string();
    file.Open(path.c_str(), 0);
    constexpr int kChannels = 300;
    for (int ch = 1; ch <= units * 10; ++ch)
        file.AddChannel(ch);
    file.WriteHeader();

    int16_t unitValues[30][10] = {};
    std::vector<int16_t> sample(kChannels);
    int64_t incomplete = 0;
    for (auto _ : state) {
        state.PauseTiming();
        sim.Clock().Advance(sim.ScanIntervalUs());
        state.ResumeTiming();
        int got = 0;
        for (int u = 1; u <= units; ++u) {
            TW2DRV_INF_UNIT_DATA data;
            if (driver.ReadUnitData(u, data) == 0) {
                std::copy(data.data, data.data + 10, unitValues[u - 1]);
                ++got;
            }
        }
        if (got != units) {
            ++incomplete;
            continue;
        }
        for (int j = 0; j < kChannels; ++j)
            sample[size_t(j)] = unitValues[j / 10][j % 10];
        const DATE_TIME now = GetCurrentDateTime();
        const UNEVEN_DATA0 s{now.time, now.day, sample.data()};
        file.WriteData(&s, 1);
    }
    state.counters["units"] = units;
    state.counters["incomplete"] = double(incomplete);
    driver.SendELO();
    driver.Close();
}
BENCHMARK(BM_ReceptionPass)->Arg(1)->Arg(6)->Arg(30)->Unit(benchmark::kMicrosecond);

struct DeviceDeleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};

void BM_SustainedRecording(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    TempFolder folder;
    kxsim::SimInstrument sim;
    SetUpUnits(sim, 30);
    sim.SetSetting("SSI", {}, {"0", "0.01"});
    kxsim::SimTcpServer lan(sim);
    if (!lan.Start()) {
        state.SkipWithError("the simulated instrument does not listen");
        return;
    }
    platform::ProfileWriteString("TW8400", "TCP_PORT", std::to_string(lan.Port()), folder.Ini());
    const int seconds = int(state.range(0));
    for (auto _ : state) {
        std::unique_ptr<CDevTW2200, DeviceDeleter> dev(new CDevTW2200());
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        if (dev->Open(inf, 0, nullptr, 0) != 1) {
            state.SkipWithError("open failed");
            return;
        }
        const auto wait = [](auto pred, int ms) {
            const auto end = Clock::now() + std::chrono::milliseconds(ms);
            while (!pred() && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            return pred();
        };
        if (!wait([&] { return !dev->IsDeviceBusy() && dev->IsInited(); }, 60000)) {
            state.SkipWithError("the initial read did not finish");
            return;
        }
        for (int ch = 1; ch <= 300; ++ch)
            if (dev->GetAmpPtr(ch))
                dev->SetAmpEnable(ch, 1);
        wait([&] { return !dev->IsDeviceBusy(); }, 60000);
        // The instrument's own floor for extension units is 0.1 s; the PC
        // side is measured at the 10 ms the instrument is set to scan at.
        dev->SetScanInterval_TW8(1);
        dev->SetRecordMode(2);
        dev->SetSamplingRate(10000);
        sim.Clock().SetWallTime(true);
        if (dev->MeasureStart((folder.Dir() / "rec").string().c_str(), 0) != 1 ||
            !wait([&] { return dev->IsReceiving(); }, 20000)) {
            state.SkipWithError("the recording did not start");
            return;
        }
        dev->MeasureGo();
        wait([&] { return dev->GetSampleCount() > 0; }, 20000);
        const auto t0 = Clock::now();
        const int64_t n0 = dev->GetSampleCount();
        const double scan = double(sim.ScanIntervalUs()) / 1e6;
        std::printf("channels recorded: %d, instrument scan interval %.0f ms, %d s\n", dev->GetDataChannelCount(),
                    scan * 1000, seconds);
        std::printf("%8s %12s %12s %10s\n", "time s", "recorded", "expected", "lag scans");
        double worst = 0;
        for (int k = 1; k <= seconds / 5; ++k) {
            std::this_thread::sleep_until(t0 + std::chrono::seconds(5 * k));
            const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
            const int64_t recorded = dev->GetSampleCount() - n0;
            const double expected = elapsed / scan;
            const double lag = expected - double(recorded);
            worst = std::max(worst, lag);
            std::printf("%8.1f %12lld %12.0f %10.1f\n", elapsed, (long long)recorded, expected, lag);
        }
        dev->MeasureStop();
        state.counters["worst_lag_scans"] = worst;
        state.counters["samples"] = double(dev->GetSampleCount());
        state.counters["lost_scans"] = double(dev->GetLostScanCount());
        std::printf("scans lost (the instrument's buffer overflowed): %lld\n", (long long)dev->GetLostScanCount());
        dev->Close();
    }
}
BENCHMARK(BM_SustainedRecording)->Arg(60)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
