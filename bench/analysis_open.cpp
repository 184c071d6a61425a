// Opening a long recording for analysis: a generated .smf of 10^8 samples x
// 16 channels of 16-bit data (3.2 GB; KX_BENCH_LINES changes the count) is
// opened as the analysis window opens it, and what the window asks of its
// display data is timed, each against the plain sequential read of the same
// bytes of the file in the same run (the page cache is warm for both, and
// the plain reads use one buffer written beforehand, so that they never pay
// for new memory):
//   first paint of a 16-channel Y-T sheet (quick thumbnail + 16 sheet tables),
//   the thumbnail fully refined by the reader, a one-block scroll, a seek to a
//   random position, zoom whole -> 1,000 samples -> whole, a calculation
//   channel val(1,1)*2+val(1,2) (thumbnail and default sheet, on 5 windows
//   opened anew, medians), interval statistics over the whole file, and a
//   synthetic device of 10^10 samples (against reading the same samples
//   through the device).
// The first paint is timed on 7 windows opened anew (medians), and also set
// against reading the shown range and the single samples its quick thumbnail
// shows.
// While a reader refines a thumbnail the main thread takes the display-data
// lock every 10 ms as a paint would; the longest wait is reported, and the
// longest the reader held the lock at once (the wait also holds the time the
// busy machine takes to run the waiting thread again). Steps the
// main thread does alone also report their processor time against that of the
// plain read (steadier than wall time on a busy machine).
// Skips with a message when the disk lacks room for the recording.
// KX_BENCH_KEEP=<file> keeps the generated recording there and uses it again
// on the next run (the caller deletes it); KX_BENCH_STEPS=<list> runs only the
// named groups of steps: paint (first paint, scroll, seek, zoom), refine,
// stats, calc, synthetic.

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "framework/MeasureFile.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/File.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "testing/fakes/FakeMemoryDevice.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kChannels = 16;
constexpr int64_t kLineBytes = kChannels * 2;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// Processor time of the process: on a machine busy with other work the wall
// time of a step depends on what else runs; where only this thread works, its
// processor time does not.
double CpuSeconds(std::clock_t since)
{
    return double(std::clock() - since) / CLOCKS_PER_SEC;
}
double g_plainCpu = 0; // of the last plain read

int64_t LinesWanted()
{
    if (const char* v = std::getenv("KX_BENCH_LINES")) {
        const long long n = std::atoll(v);
        if (n > 0)
            return n;
    }
    return 100000000;
}

bool Wanted(const char* step)
{
    const char* steps = std::getenv("KX_BENCH_STEPS");
    if (!steps || !*steps)
        return true;
    const std::string list = std::string(",") + steps + ",";
    return list.find(std::string(",") + step + ",") != std::string::npos;
}

int16_t Sample(int ch, int64_t line, uint32_t noise)
{
    const int64_t wave = ((line / (997 + ch)) % 2000) - 1000;
    return int16_t(wave * 16 + int(noise % 4001) - 2000 + ch);
}

class CalcObject : public CTreeObject {
public:
    void Destroy() override { delete this; }
    int GetChannelCount() override { return calc.GetCalcChNum(); }
    void SetSamplingRate(uint32_t us) override { calc.SetSamplingRate(us); }
    int AddDevice(CDevice* device) override { return calc.AddDevice(device); }
    CCalc* GetCalc() override { return &calc; }
    CCalc calc;
};

class BenchHost : public CTreeHost {
public:
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        return init.kind == TreeKind::kCalcGroup ? new CalcObject : nullptr;
    }
    int AutoMakeSheetNum() override { return kChannels; }
};

// The recording's file, and the offset of its first sample.
struct Recording {
    std::string path;
    int64_t lines = 0;
    int64_t dataStart = 0;
};

std::vector<uint8_t> RecordingHead(int64_t lines)
{
    smftest::DeviceSpec d;
    d.code = 1234;
    d.samples = lines;
    d.channels.assign(kChannels, smftest::ChannelSpec{});
    d.dataLength = lines * kLineBytes;
    smftest::FileSpec f;
    f.period = 1000;
    f.devices.push_back(d);
    return smftest::BuildSmf(f);
}

int64_t RecordingDataStart(int64_t lines)
{
    return int64_t(RecordingHead(lines).size());
}

bool WriteRecording(Recording& r)
{
    const std::vector<uint8_t> head = RecordingHead(r.lines);
    r.dataStart = int64_t(head.size());
    std::string error;
    const platform::FileHandle h = platform::OpenFile(r.path, platform::FileAccess::CreateReadWrite, &error);
    if (h == platform::kInvalidFile) {
        std::printf("cannot create %s: %s\n", r.path.c_str(), error.c_str());
        return false;
    }
    bool ok = platform::WriteFile(h, head.data(), int64_t(head.size())) == int64_t(head.size());
    std::mt19937 rng(2024);
    constexpr int64_t kChunk = 65536;
    std::vector<uint8_t> chunk(size_t(kChunk * kLineBytes));
    for (int64_t at = 0; ok && at < r.lines; at += kChunk) {
        const int64_t n = std::min(kChunk, r.lines - at);
        for (int64_t i = 0; i < n; ++i)
            for (int c = 0; c < kChannels; ++c)
                platform::PutI16LE(chunk.data() + (i * kChannels + c) * 2, Sample(c + 1, at + i, rng()));
        ok = platform::WriteFile(h, chunk.data(), n * kLineBytes) == n * kLineBytes;
    }
    platform::CloseFile(h);
    return ok;
}

// The buffer of the plain reads: had and written once, so that no read pays
// for the pages of new memory.
std::vector<uint8_t>& PlainBuffer()
{
    static std::vector<uint8_t> buffer(size_t(1) << 20, 1);
    return buffer;
}

// The plain sequential read of lines [first, first + count) of the recording.
double PlainRead(const Recording& r, int64_t first, int64_t count)
{
    std::vector<uint8_t>& buffer = PlainBuffer();
    const auto t0 = Clock::now();
    const std::clock_t c0 = std::clock();
    const platform::FileHandle h = platform::OpenFile(r.path, platform::FileAccess::Read);
    int64_t left = count * kLineBytes;
    platform::SeekFile(h, r.dataStart + first * kLineBytes, 0);
    uint64_t sum = 0;
    while (left > 0) {
        const int64_t n = std::min<int64_t>(left, int64_t(buffer.size()));
        if (platform::ReadFile(h, buffer.data(), n) != n)
            break;
        sum += buffer[size_t(n) - 1];
        left -= n;
    }
    platform::CloseFile(h);
    if (sum == 1)
        std::printf(" ");
    g_plainCpu = CpuSeconds(c0);
    return Seconds(t0);
}

// The plain reads of the single lines a quick thumbnail of `blocks` blocks
// shows (the first line of each block), one positioned read each.
double PlainSamples(const Recording& r, int blocks)
{
    const auto t0 = Clock::now();
    const platform::FileHandle h = platform::OpenFile(r.path, platform::FileAccess::Read);
    uint8_t line[kLineBytes];
    uint64_t sum = 0;
    for (int i = 0; i < blocks; ++i) {
        const int64_t at = r.lines * i / blocks;
        if (platform::ReadFileAt(h, r.dataStart + at * kLineBytes, line, kLineBytes) == kLineBytes)
            sum += line[0];
    }
    platform::CloseFile(h);
    if (sum == 1)
        std::printf(" ");
    return Seconds(t0);
}

void Report(const char* what, double ours, double plain)
{
    std::printf("%-58s %10.3f s  plain %9.3f s  ratio %8.2f\n", what, ours, plain, plain > 0 ? ours / plain : 0.0);
    std::fflush(stdout);
}

void ReportCpu(double ours, double plain)
{
    std::printf("  processor time: %.3f s  plain %.3f s  ratio %.2f\n", ours, plain, plain > 0 ? ours / plain : 0.0);
    std::fflush(stdout);
}

// Timings of a step on several windows, each against a plain read taken in
// turn with it: the medians of the times and of the ratios.
struct Rounds {
    std::vector<double> ours, plains, oursCpu, plainsCpu, ratios, cpuRatios;
    void Plain(double seconds)
    {
        plains.push_back(seconds);
        plainsCpu.push_back(g_plainCpu);
    }
    void Ours(double seconds, double cpu)
    {
        ours.push_back(seconds);
        oursCpu.push_back(cpu);
        ratios.push_back(seconds / plains.back());
        cpuRatios.push_back(cpu / plainsCpu.back());
    }
    void Report(const char* what) const
    {
        std::printf("%-58s %10.3f s  plain %9.3f s  ratio %8.2f\n", what, Median(ours), Median(plains),
                    Median(ratios));
        std::printf("  processor time: %.3f s  plain %.3f s  ratio %.2f\n", Median(oursCpu), Median(plainsCpu),
                    Median(cpuRatios));
        std::printf("  (medians of %zu windows opened anew; ratios from %.2f to %.2f)\n", ratios.size(),
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        std::fflush(stdout);
    }
};

struct Window {
    BenchHost host;
    std::shared_ptr<platform::QueueTarget> view = std::make_shared<platform::QueueTarget>();
    std::unique_ptr<CAnalyseDoc> doc;
    double openSeconds = 0;

    bool Open(const std::string& path)
    {
        doc = std::make_unique<CAnalyseDoc>(host);
        doc->SetViewTarget(view);
        const auto t0 = Clock::now();
        const bool ok = doc->OnOpenDocument(path);
        openSeconds = Seconds(t0);
        return ok && doc->GetDispData(0);
    }
    DispDevData& Cache() { return *doc->GetDispData(0); }
    void SetRange(int64_t first, int64_t last)
    {
        CTreeRecord& w = doc->GetWindowNode()->Record();
        w.SetI64(CAnalyseDoc::kDisplayStart, first);
        w.SetI64(CAnalyseDoc::kDisplayEnd, last);
    }
    void Sheets(DispDevData& cache, int channels)
    {
        for (int ch = 0; ch < channels; ++ch)
            cache.GetBlockTable(DispDevData::kSheet, ch, 1);
    }
    // Waits for the reader's notice while taking the display-data lock every
    // 10 ms as a paint would; the longest wait for the lock.
    double WaitRefined(double& longestWaitMs)
    {
        longestWaitMs = 0;
        const auto t0 = Clock::now();
        while (!view->WaitFor(DispDevData::kRefinedNotice, 10)) {
            const auto w0 = Clock::now();
            CAnalyseDoc::DisplayLock lock(*doc);
            longestWaitMs = std::max(longestWaitMs, Seconds(w0) * 1000.0);
            if (Seconds(t0) > 3600)
                break;
        }
        return Seconds(t0);
    }
};

// A device of 10^10 samples generated from the position: no file behind it.
class SyntheticDevice : public FakeMemoryDevice {
public:
    static constexpr int64_t kSamples = 10000000000LL;
    SyntheticDevice()
        : FakeMemoryDevice(kChannels, kSamples,
                           [](int ch, int64_t i) { return Sample(ch, i, uint32_t(i * 2654435761u)) * 0.5 + 1.0; })
    {
        SetAnalyzeMode(1);
    }
    int GetDataType(int ch) override { return ch >= 1 && ch <= kChannels ? 0 : -1; }
};

// Reading lines of the synthetic device as plainly as it goes.
double PlainSynthetic(SyntheticDevice& d, int64_t first, int64_t count)
{
    const auto t0 = Clock::now();
    std::vector<int16_t> lines(size_t(65536) * size_t(d.GetReadLineBytes(0)) / 2);
    int64_t sum = 0;
    for (int64_t at = first; at < first + count;) {
        const int n = int(std::min<int64_t>(65536, first + count - at));
        d.Read(at, n, lines.data(), 0);
        sum += lines[0];
        at += n;
    }
    if (sum == 1)
        std::printf(" ");
    return Seconds(t0);
}

} // namespace

int main()
{
    Recording r;
    r.lines = LinesWanted();
    const std::string base = std::getenv("KX_BENCH_DIR") ? std::getenv("KX_BENCH_DIR") : platform::TempDir();
    std::string error;
    const std::string dir = platform::CreateUniqueFolder(base, "kx-analysis-open-", &error);
    if (dir.empty()) {
        std::printf("SKIPPED: %s\n", error.c_str());
        return 0;
    }
    const char* keep = std::getenv("KX_BENCH_KEEP");
    r.path = keep && *keep ? std::string(keep) : platform::JoinPath(dir, "recording.smf");
    std::error_code ec;
    // A kept recording is used again when it has the size of the one asked for.
    const bool reuse = keep && *keep && std::filesystem::exists(r.path, ec) &&
                       int64_t(std::filesystem::file_size(r.path, ec)) ==
                           RecordingDataStart(r.lines) + r.lines * kLineBytes;
    const int64_t needed = reuse ? 0 : r.lines * kLineBytes + (int64_t(256) << 20);
    const auto space = std::filesystem::space(dir, ec);
    if (ec || int64_t(space.available) < needed) {
        std::printf("SKIPPED: %s has %.1f GB free; the recording needs %.1f GB\n", dir.c_str(),
                    ec ? 0.0 : double(space.available) / 1e9, double(needed) / 1e9);
        platform::RemoveFolder(dir);
        return 0;
    }
    platform::SetIniFileOverride(platform::JoinPath(dir, "korundex.ini"));
    platform::ProfileWriteString("FILE", "WORK_DIR", dir, platform::JoinPath(dir, "korundex.ini"));
    auto t0 = Clock::now();
    if (reuse) {
        std::printf("Using the kept recording %s\n\n", r.path.c_str());
        r.dataStart = RecordingDataStart(r.lines);
    } else {
        std::printf("Generating %lld lines x %d channels (%.2f GB) in %s\n", (long long)r.lines, kChannels,
                    double(r.lines * kLineBytes) / 1e9, r.path.c_str());
        if (!WriteRecording(r)) {
            platform::RemoveFile(r.path);
            return 1;
        }
        std::printf("generated in %.1f s\n\n", Seconds(t0));
    }
    PlainRead(r, 0, r.lines); // warms the page cache
    const double plainAll = PlainRead(r, 0, r.lines);
    const double plainAllCpu = g_plainCpu;

    if (Wanted("paint")) {
        // The first paint is a short step, and one timing of it swings with
        // whatever else the machine does: it is timed on several windows,
        // each opened anew, taking turns with the plain read of the shown
        // range, and the medians are reported.
        constexpr int kFirstPaints = 7;
        std::unique_ptr<Window> opened;
        std::vector<double> paints, plains, paintCpus, plainCpus, quicks, ratios, cpuRatios;
        AnalyseDisplayRange range{};
        int64_t shown = 0;
        for (int k = 0; k < kFirstPaints; ++k) {
            opened.reset();
            opened = std::make_unique<Window>();
            if (!opened->Open(r.path)) {
                std::printf("the recording does not open\n");
                return 1;
            }
            if (k == 0)
                std::printf("open (file, settings, device tables): %.3f s\n", opened->openSeconds);
            range = opened->doc->GetDisplayRange();
            shown = range.last - range.first + 1;
            plains.push_back(PlainRead(r, range.first, shown));
            plainCpus.push_back(g_plainCpu);
            t0 = Clock::now();
            const std::clock_t c0 = std::clock();
            opened->Cache().GetBlockTable(DispDevData::kThumbnail, 0, 1);
            quicks.push_back(Seconds(t0));
            opened->Sheets(opened->Cache(), kChannels);
            paints.push_back(Seconds(t0));
            paintCpus.push_back(CpuSeconds(c0));
            ratios.push_back(paints.back() / plains.back());
            cpuRatios.push_back(paintCpus.back() / plainCpus.back());
        }
        Window& w = *opened;
        const double paint = Median(paints), plainShown = Median(plains);
        std::printf("%-58s %10.3f s  plain %9.3f s  ratio %8.2f\n",
                    "first paint: 16-channel Y-T sheet (quick thumbnail + sheets)", paint, plainShown, Median(ratios));
        std::printf("  processor time: %.3f s  plain %.3f s  ratio %.2f\n", Median(paintCpus), Median(plainCpus),
                    Median(cpuRatios));
        std::printf("  (medians of %d windows opened anew; ratios from %.2f to %.2f)\n", kFirstPaints,
                    *std::min_element(ratios.begin(), ratios.end()), *std::max_element(ratios.begin(), ratios.end()));
        std::printf("  of which the quick thumbnail: %.3f s\n", Median(quicks));
        const double plainThumb = PlainSamples(r, DispDevData::kMaxBlocks);
        std::printf("  against reading the shown range and the thumbnail's %d samples (%.3f s): ratio %.2f\n",
                    DispDevData::kMaxBlocks, plainShown + plainThumb, paint / (plainShown + plainThumb));

        const DISP_CHANNEL* e = w.Cache().GetChannel(0);
        const int64_t block = (e->nSheetGridBlocks > 0 ? r.lines / e->nSheetGridBlocks : 1);
        w.SetRange(range.first + block, range.last + block);
        t0 = Clock::now();
        w.Sheets(w.Cache(), kChannels);
        Report("one-block scroll (16 channels)", Seconds(t0), PlainRead(r, range.last, block));

        std::mt19937_64 rng(7);
        double ours = 0, plain = 0, oursCpu = 0, plainCpu = 0;
        constexpr int kSeeks = 5;
        for (int i = 0; i < kSeeks; ++i) {
            const int64_t at = int64_t(rng() % uint64_t(std::max<int64_t>(r.lines - shown, 1)));
            plain += PlainRead(r, at, shown);
            plainCpu += g_plainCpu;
            w.SetRange(at, at + shown - 1);
            t0 = Clock::now();
            const std::clock_t c0 = std::clock();
            w.Sheets(w.Cache(), kChannels);
            ours += Seconds(t0);
            oursCpu += CpuSeconds(c0);
        }
        Report("seek to a random position (mean of 5, 16 channels)", ours / kSeeks, plain / kSeeks);
        ReportCpu(oursCpu / kSeeks, plainCpu / kSeeks);

        w.SetRange(0, r.lines - 1);
        t0 = Clock::now();
        std::clock_t c0 = std::clock();
        w.Sheets(w.Cache(), kChannels);
        Report("zoom: whole recording (16 channels)", Seconds(t0), plainAll);
        ReportCpu(CpuSeconds(c0), plainAllCpu);
        const int64_t mid = r.lines / 2;
        w.SetRange(mid, mid + 999);
        t0 = Clock::now();
        w.Sheets(w.Cache(), kChannels);
        Report("zoom: 1,000 samples (16 channels)", Seconds(t0), PlainRead(r, mid, 1000));
        w.SetRange(0, r.lines - 1);
        t0 = Clock::now();
        w.Sheets(w.Cache(), kChannels);
        Report("zoom: whole recording again (16 channels)", Seconds(t0), plainAll);
    }
    if (Wanted("refine")) {
        Window w;
        w.Open(r.path);
        t0 = Clock::now();
        w.Cache().GetBlockTable(DispDevData::kThumbnail, 0, 0);
        double longest = 0;
        w.WaitRefined(longest);
        Report("thumbnail fully refined (reader, 1 channel)", Seconds(t0), plainAll);
        std::printf("  longest wait of a paint for the display-data lock meanwhile: %.1f ms"
                    " (longest hold by the reader: %.1f ms)\n",
                    longest, w.Cache().LongestReaderHoldMs());
    }
    if (Wanted("stats")) {
        Window w;
        w.Open(r.path);
        t0 = Clock::now();
        const std::clock_t c0 = std::clock();
        for (int ch = 0; ch < kChannels; ++ch) {
            DISP_SAMPLE s;
            w.Cache().GetMaxMin(s, 0, r.lines - 1, ch);
        }
        Report("interval statistics over the whole file (16 channels)", Seconds(t0), plainAll);
        ReportCpu(CpuSeconds(c0), plainAllCpu);
    }
    if (Wanted("calc")) {
        // Each step is timed on several windows opened anew, taking turns
        // with the plain read it is set against, and the medians are
        // reported, as for the first paint: one timing swings with the load.
        // The thumbnail's reader works while this thread only waits, so the
        // processor time of both is the reader's.
        constexpr int kCalcRounds = 5;
        Rounds thumbnail, sheet;
        double longest = 0, longestHold = 0;
        for (int k = 0; k < kCalcRounds; ++k) {
            Window w;
            w.Open(r.path);
            auto* calc = static_cast<CalcObject*>(w.doc->GetCalcNode()->Object());
            CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
            inf.SetFormula("val(1,1)*2+val(1,2)");
            calc->calc.AddCalcCh(&inf, 1);
            calc->calc.ResetCalc();
            DispDevData& cache = *w.doc->GetCalcDispData();
            thumbnail.Plain(PlainRead(r, 0, r.lines));
            t0 = Clock::now();
            std::clock_t c0 = std::clock();
            cache.GetBlockTable(DispDevData::kThumbnail, 0, 0);
            double wait = 0;
            w.WaitRefined(wait);
            thumbnail.Ours(Seconds(t0), CpuSeconds(c0));
            longest = std::max(longest, wait);
            longestHold = std::max(longestHold, cache.LongestReaderHoldMs());
            const AnalyseDisplayRange range = w.doc->GetDisplayRange();
            sheet.Plain(PlainRead(r, range.first, range.last - range.first + 1));
            t0 = Clock::now();
            c0 = std::clock();
            w.Sheets(cache, 1);
            sheet.Ours(Seconds(t0), CpuSeconds(c0));
        }
        thumbnail.Report("calculation channel: thumbnail refined");
        std::printf("  longest wait of a paint for the display-data lock meanwhile: %.1f ms"
                    " (longest hold by the reader: %.1f ms)\n",
                    longest, longestHold);
        sheet.Report("calculation channel: default sheet");
    }
    if (!(keep && *keep))
        platform::RemoveFile(r.path);
    if (Wanted("synthetic")) {
        Window w;
        w.doc = std::make_unique<CAnalyseDoc>(w.host);
        w.doc->OnNewDocument();
        auto* device = new SyntheticDevice;
        w.doc->AddReaderDevice(device, 1234);
        w.doc->DeviceOpened(0);
        t0 = Clock::now();
        w.Cache().GetBlockTable(DispDevData::kThumbnail, 0, 1);
        Report("10^10 samples: quick thumbnail (1,024 samples)", Seconds(t0), PlainSynthetic(*device, 0, 1024));
        const int64_t at = SyntheticDevice::kSamples - 20000;
        w.SetRange(at, at + 16383);
        t0 = Clock::now();
        w.Sheets(w.Cache(), kChannels);
        Report("10^10 samples: 16 sheets of 16,384 samples at the end", Seconds(t0), PlainSynthetic(*device, at, 16384));
        t0 = Clock::now();
        DISP_SAMPLE s;
        w.Cache().GetMaxMin(s, 5000000000LL, 5000000000LL + 999999, 0);
        Report("10^10 samples: extremes of 10^6 samples", Seconds(t0), PlainSynthetic(*device, 5000000000LL, 1000000));
    }
    platform::RemoveFile(platform::JoinPath(dir, "korundex.ini"));
    std::error_code rm;
    std::filesystem::remove_all(dir, rm);
    return 0;
}
