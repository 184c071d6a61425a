// The display tick of an acquisition window while a PC recording runs: every
// device's new samples are read into the window's read buffers, the status
// window is kept and the view asked to redraw.
//
// Ticks: 1, 32 and 300 channels on 1 and 16 devices sampled every 10 ms, a
// tick every 100 ms (10 new samples a device). Each tick's cost is set
// against copying the same new samples (values and status words) from one
// array into another, and against the 100 ms a tick may take.
//
// Lag: 16 devices of 300 channels recorded with the real display timer for a
// minute of wall time (--lag-seconds N to change it): the samples the
// devices hold but the window has not read yet, every 10 s. It must not grow.
//
//   bench_acquisition_tick [--lag-seconds N] [--no-lag]

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/acquisition/DeviceReadBuffers.h"
#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/shell/DevConnectInf.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "framework/FileEx.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/MdiFrame.h"
#include "testing/fakes/FakeMemoryDevice.h"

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

using Clock = std::chrono::steady_clock;
constexpr int kSampleMs = 10;
constexpr int kTickMs = 100;
constexpr int kNewPerTick = kTickMs / kSampleMs;

// A device that samples every 10 ms: by hand (Advance) or by the clock.
class BenchDevice : public FakeMemoryDevice {
public:
    explicit BenchDevice(int channels)
        : FakeMemoryDevice(channels, 0, [](int ch, int64_t s) { return double(ch) + double(s) * 0.001; })
    {
    }
    int Open(tConnectInf, int index, platform::MessageTarget* owner, uint32_t msg) override
    {
        m_index = index;
        m_owner = owner;
        m_noticeMsg = msg;
        m_open = 1;
        return 1;
    }
    int Close() override
    {
        m_open = 0;
        return 1;
    }
    int IsConnect() override { return 1; }
    uint32_t IsDeviceRecordable() override { return 3; }
    int GetDataType(int ch) override { return ch >= 1 && ch <= m_channels ? 0 : -1; }
    int IsRecording() override { return recording ? 1 : 0; }
    int SetSamplingRate(uint32_t) override { return 1; }
    int MeasureStart(const char*, int64_t) override
    {
        recording = true;
        started = Clock::now();
        SetSamples(0);
        return 1;
    }
    int MeasureStop() override
    {
        recording = false;
        return 1;
    }
    int64_t GetSampleCount() override
    {
        if (!realTime || !recording)
            return m_samples;
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        return ms / kSampleMs;
    }
    int Save(CFileEx& file, int64_t, int64_t, int32_t) override { return file.Write("BENCH", 5) == 5 ? 1 : 0; }
    void Advance(int64_t n) { SetSamples(m_samples + n); }

    bool recording = false;
    bool realTime = false;
    Clock::time_point started;
};

class BenchHost : public CTreeHost {
public:
    explicit BenchHost(int channels) : m_channels(channels) {}
    CDevice* CreateDeviceByCode(int32_t) override
    {
        auto* d = new BenchDevice(m_channels);
        devices.push_back(d);
        return d;
    }
    int MaxChannelCount() override { return 32; }
    int AutoMakeSheetNum() override { return 8; }
    std::vector<BenchDevice*> devices;

private:
    int m_channels;
};

// An acquisition window of `devices` devices recording on the PC.
struct Window {
    Window(int devices, int channels, const std::string& folder) : host(channels)
    {
        tmpl = std::make_unique<platform::DocTemplate>(
            IDR_MEASURE, "\nMeasure\nMeasure\nMeasure Project (*.smp)\n.smp\nMeasure.Document\nMeasure Document",
            [this] { return std::make_unique<CMeasureDoc>(host); }, [] { return std::make_unique<CMeasureFrame>(); },
            [] { return std::make_unique<CMeasureDispView>(); });
        tmpl->SetMainFrame(&main);
        doc = dynamic_cast<CMeasureDoc*>(tmpl->OpenDocumentFile({}));
        frame = doc->Frame();
        frame->KillDisplayTimer();
        const tDevConnectInf connect = tDevConnectInf::Defaults();
        for (int i = 1; i < devices; ++i) {
            doc->SelectNode(doc->DeviceRoot());
            doc->AddObject(connect.data());
        }
        CTreeRecord& r = doc->DeviceRoot()->Record();
        r.SetI32(RecordingSettings::kIntervalValue, kSampleMs);
        r.SetI32(RecordingSettings::kIntervalUnit, 0);
        r.SetI64(RecordingSettings::kSampleCount, 0);
        platform::PutCp932Field(r.data() + RecordingSettings::kFolder, 260, folder);
        for (int i = 0; i < doc->DeviceCount(); ++i)
            doc->RebuildReadBuffers(i);
    }
    ~Window()
    {
        frame->OnRunStop();
        for (BenchDevice* d : host.devices)
            d->recording = false;
        for (int i = 0; i < 3 && SysData().m_nRunState != RUNSTATE_IDLE; ++i)
            frame->OnTimer(CMeasureFrame::kDisplayTimer);
        tmpl->CloseAllDocuments();
    }
    BenchHost host;
    platform::MdiFrame main;
    std::unique_ptr<platform::DocTemplate> tmpl;
    CMeasureDoc* doc = nullptr;
    CMeasureFrame* frame = nullptr;
};

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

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
    if (lag)
        Lag((dir / "records").string(), lagSeconds);

    platform::SetIniFileOverride({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return 0;
}
