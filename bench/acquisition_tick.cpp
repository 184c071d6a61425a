// The display tick of an acquisition window while a PC recording runs: every
// device's new samples are read into the window's read buffers, the status
// window is kept and the view asked to redraw.
//
// Ticks: 1, 32 and 300 channels on 1 and 16 devices sampled every 10 ms, a
// tick every 100 ms (10 new samples a device). Each tick's cost is set
// against copying the same new samples (values and status words) from one
// array into another, and against the 100 ms a tick may take.
//
// Tick and paint: one device of 32 channels, all of them on one Y-T sheet
// across a window of 1920 x 1080, each tick followed by the paint it asks
// for, spanning 1,024 and 16,384 samples: the tick plus the paint set
// against the display interval they must fit in.
//
// Lag: 16 devices of 300 channels recorded with the real display timer for a
// minute of wall time (--lag-seconds N to change it): the samples the
// devices hold but the window has not read yet, every 10 s. It must not grow.
//
//   bench_acquisition_tick [--lag-seconds N] [--no-lag]

#include "AcquisitionBenchWindow.h"

#include "app/acquisition/DeviceReadBuffers.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace acqbench;
constexpr int kTickMs = 100;
constexpr int kNewPerTick = kTickMs / kSampleMs;

// Microseconds of copying what one tick reads: values and status words of
// every new sample of every channel of every device.
double CopyCost(int devices, int channels, int ticks)
{
    const size_t n = size_t(devices) * size_t(channels);
    std::vector<double> source(n * kNewPerTick, 1.0);
    std::vector<int32_t> sourceStatus(n * kNewPerTick, 0);
    std::vector<double> ring(n * ChannelReadBuffer::kCapacity);
    std::vector<int32_t> ringStatus(n * ChannelReadBuffer::kCapacity);
    std::vector<double> costs;
    size_t at = 0;
    for (int t = 0; t < ticks; ++t) {
        const auto start = Clock::now();
        for (size_t c = 0; c < n; ++c) {
            double* to = ring.data() + c * ChannelReadBuffer::kCapacity + at;
            int32_t* toStatus = ringStatus.data() + c * ChannelReadBuffer::kCapacity + at;
            std::memcpy(to, source.data() + c * kNewPerTick, kNewPerTick * sizeof(double));
            std::memcpy(toStatus, sourceStatus.data() + c * kNewPerTick, kNewPerTick * sizeof(int32_t));
        }
        costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        at = (at + kNewPerTick) % (ChannelReadBuffer::kCapacity - kNewPerTick);
    }
    return Median(costs);
}

void Ticks(const std::string& folder)
{
    std::printf("%-9s %-8s %12s %12s %8s %10s\n", "channels", "devices", "tick (us)", "copy (us)", "ratio",
                "of 100 ms");
    constexpr int kTicks = 200;
    for (int channels : {1, 32, 300})
        for (int devices : {1, 16}) {
            // A folder of its own: no run asks to write over another's file.
            Window w(devices, channels, folder + "/" + std::to_string(channels) + "x" + std::to_string(devices));
            w.frame->OnRunStart();
            // A window full of samples first, as after a few minutes.
            for (BenchDevice* d : w.host.devices)
                d->Advance(ChannelReadBuffer::kCapacity);
            w.frame->OnTimer(CMeasureFrame::kDisplayTimer);
            std::vector<double> costs;
            for (int t = 0; t < kTicks; ++t) {
                for (BenchDevice* d : w.host.devices)
                    d->Advance(kNewPerTick);
                const auto start = Clock::now();
                w.frame->OnTimer(CMeasureFrame::kDisplayTimer);
                costs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            }
            const double tick = Median(costs);
            const double copy = CopyCost(devices, channels, kTicks);
            std::printf("%-9d %-8d %12.1f %12.2f %8.1f %9.2f%%\n", channels, devices, tick, copy,
                        copy > 0 ? tick / copy : 0.0, tick / (kTickMs * 10.0));
        }
}

// Each tick followed by the paint of a Y-T sheet of 32 channels across
// 1920 x 1080: what a recording costs the program at every display tick.
void TickAndPaint(const std::string& folder)
{
    const int interval = GetDispUpdateIntervel();
    std::printf("\nTick and paint: 1 device x 32 channels on one Y-T sheet, 1920 x 1080, display interval %d ms\n",
                interval);
    std::printf("%-8s %12s %12s %12s %12s %10s\n", "span", "tick (ms)", "paint (ms)", "both (ms)", "worst (ms)",
                "of interval");
    constexpr int kTicks = 60;
    for (int span : {1024, 16384}) {
        Window w(1, 32, folder + "/paint" + std::to_string(span), true);
        w.ShowEveryChannel(span);
        if (!w.SizeView(1920, 1080)) {
            std::printf("%-8d the view could not be sized to 1920 x 1080\n", span);
            continue;
        }
        platform::Bitmap target;
        target.Create(1920, 1080);
        w.frame->OnRunStart();
        for (BenchDevice* d : w.host.devices)
            d->Advance(ChannelReadBuffer::kCapacity);
        w.frame->OnTimer(CMeasureFrame::kDisplayTimer);
        w.Paint(target);
        std::vector<double> ticks, paints, both;
        for (int t = 0; t < kTicks; ++t) {
            for (BenchDevice* d : w.host.devices)
                d->Advance(std::max(1, interval / kSampleMs));
            const auto start = Clock::now();
            w.frame->OnTimer(CMeasureFrame::kDisplayTimer);
            const auto ticked = Clock::now();
            w.Paint(target);
            const auto painted = Clock::now();
            ticks.push_back(std::chrono::duration<double, std::milli>(ticked - start).count());
            paints.push_back(std::chrono::duration<double, std::milli>(painted - ticked).count());
            both.push_back(std::chrono::duration<double, std::milli>(painted - start).count());
        }
        const double worst = *std::max_element(both.begin(), both.end());
        std::printf("%-8d %12.2f %12.2f %12.2f %12.2f %9.1f%%\n", span, Median(ticks), Median(paints), Median(both),
                    worst, interval > 0 ? 100.0 * Median(both) / interval : 0.0);
    }
}

void Lag(const std::string& folder, int seconds)
{
    Window w(16, 300, folder + "/lag");
    for (BenchDevice* d : w.host.devices)
        d->realTime = true;
    w.frame->OnRunStart();
    w.frame->StartDisplayTimer();
    std::printf("\n16 devices x 300 channels, 10 ms sampling, display timer %d ms, %d s:\n",
                w.frame->GetDispInterval(), seconds);
    std::printf("%8s %16s %16s\n", "time (s)", "lag (samples)", "most so far");
    int64_t most = 0;
    int elapsed = 0;
    QEventLoop loop;
    QTimer probe;
    probe.setInterval(1000);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        ++elapsed;
        int64_t lag = 0;
        for (int i = 0; i < w.doc->DeviceCount(); ++i)
            lag = std::max(lag, w.doc->Device(i)->GetSampleCount() - w.doc->Slot(i)->lastSampleCount);
        most = std::max(most, lag);
        if (elapsed % 10 == 0 || elapsed == seconds)
            std::printf("%8d %16lld %16lld\n", elapsed, static_cast<long long>(lag), static_cast<long long>(most));
        std::fflush(stdout);
        if (elapsed >= seconds)
            loop.quit();
    });
    probe.start();
    loop.exec();
    w.frame->KillDisplayTimer();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int lagSeconds = 60;
    bool lag = true;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--no-lag")
            lag = false;
        else if (a == "--lag-seconds" && i + 1 < argc)
            lagSeconds = std::max(1, std::atoi(argv[++i]));
    }
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("kx-bench-acq-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    platform::SetIniFileOverride((dir / "korundex.ini").string());
    platform::ProfileWriteString("FILE", "WORK_DIR", dir.string(), (dir / "korundex.ini").string());
    SysData().m_nRecordTarget = 2;

    Ticks((dir / "records").string());
    TickAndPaint((dir / "records").string());
    if (lag)
        Lag((dir / "records").string(), lagSeconds);

    platform::SetIniFileOverride({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
