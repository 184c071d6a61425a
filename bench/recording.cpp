// (a) Maximum and minimum of a channel over a synthetic recording of
// KX_BENCH_LINES lines (2 x 10^7 unless set) x 16 channels of 16-bit
// samples, generated in a temporary folder: through a reader's block cache
// (CDeviceData::GetMaxMinValue) against a plain scan of the same bytes of
// the record file, over the whole range and over random sub-ranges; and
// building the whole cache (the first query over the whole range) against
// one plain scan, the two taking turns so that both see the same load.
// (b) Recording throughput in samples/s through the device's record-write
// path (WriteRecordData) against a raw write of the same bytes.
// Ends with the ratios, and the time the first query spent building the cache.

#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 16;
// 16 channels of 2 bytes make a line of 32 bytes, so the default 20,000,000 lines take 640 MB and
// one generating chunk of 65,536 lines takes 2 MiB.
constexpr int kLineBytes = kChannels * 2;
constexpr int kGenerateChunk = 65536; // lines a write while generating
// Bytes the write benchmarks let their file reach (1 GiB) before they empty it and start over,
// which bounds the disk space however many iterations are run.
constexpr int64_t kRecordFileCap = int64_t(1) << 30;

// Set by main before any benchmark runs; the recording and both write benchmarks put their files
// in it.
std::filesystem::path g_dir;

int64_t LinesWanted()
{
    // Text that is no number gives 0 from atoll, so it falls back to the default just as zero and
    // negative values do.
    if (const char* v = std::getenv("KX_BENCH_LINES")) {
        const long long n = std::atoll(v);
        if (n > 0)
            return n;
    }
    return 20000000;
}

// A cheap, reproducible sample: a slow wave per channel plus noise.
int16_t Sample(int ch, int64_t line, uint32_t noise)
{
    const int64_t wave = ((line / (997 + ch)) % 2000) - 1000;
    return int16_t(wave * 16 + int(noise % 4001) - 2000 + ch);
}

// A device recording into, and reading back from, one record file.
class BenchDevice : public CDevice {
public:
    // The benchmarks hold their devices in a unique_ptr or on the stack, so this must not be
    // called on those: the device would be destroyed twice.
    void Destroy() override { delete this; }
    uint32_t IsDeviceRecordable() override { return 1; }
    int ReadPhysical(const int16_t*, float*, int) override { return 0; }
    int ReadPhysical(int64_t, int, float*, int) override { return 0; }
    int Save(CFileEx&, int64_t, int64_t, int32_t) override { return 0; }
    // Converts as the base device does, as the program's devices do.
    void CalcRaws(int ch, int32_t first, int count, double* values, int* statuses) override
    {
        CalcRawsByAmp(ch, first, count, values, statuses);
    }
    CAmp* CreateAmp(int type, int ch) override
    {
        CAmp* amp = new CAmp(ch);
        amp->GetAmpInfPtr()->SetAmpType(type);
        return amp;
    }

    // Returns the number of lines read, the zero or negative result of CalcRingReadCount
    // unchanged, or -1 when a seek or a read falls short.
    int Read(int64_t pos, int count, int16_t* out, int mode) override
    {
        const int64_t lineBytes = GetReadLineBytes(mode);
        int64_t filePos = 0, rest = 0;
        // Splits the request where the ring wraps: `first` lines from filePos, then `rest` lines
        // from the start of the data. With 100 lines wanted and 30 left before the wrap, that is
        // 30 and then 70.
        const int first = CalcRingReadCount(pos, count, filePos, rest);
        if (first <= 0)
            return first;
        auto* dst = reinterpret_cast<uint8_t*>(out);
        // Reads n lines from line `at` of the data area and moves dst on, so the second piece
        // lands right behind the first. The offset counts from m_recStartPos because the header
        // lies before the data.
        auto piece = [&](int64_t at, int64_t n) {
            const int64_t offset = m_recStartPos + at * lineBytes;
            if (platform::SeekFile(m_recReadFile, offset, 0) != offset)
                return false;
            const bool ok = platform::ReadFile(m_recReadFile, dst, n * lineBytes) == n * lineBytes;
            dst += n * lineBytes;
            return ok;
        };
        if (!piece(filePos, first) || (rest > 0 && !piece(0, rest)))
            return -1;
        return int(first + rest);
    }

    // Opened for recording into `path` with 16 enabled 16-bit channels.
    bool StartRecording(const std::string& path)
    {
        m_openMode = 1;
        m_amps.assign(kChannels, nullptr);
        // Channels count from 1 and their slots in m_amps from 0.
        for (int ch = 1; ch <= kChannels; ++ch) {
            m_amps[size_t(ch) - 1] = CreateAmp(1, ch);
            m_amps[size_t(ch) - 1]->SetAmpEnable(1);
        }
        m_common->SetDataType(1);
        m_common->SetDataFormat(0);
        // Comes after the channels are enabled and the data type is set. The resulting line must
        // be kLineBytes long, because the callers fill lines of that size and PlainScan steps
        // through the file by it.
        SetChDataIndex();
        m_lineBytes = CalcLineBytes();
        // Stops at the first step that fails. The header is written after the truncation, which
        // would otherwise remove it.
        return OpenDataFile(path.c_str()) && TruncateRecFile() && SaveRecordHeader(nullptr, 0);
    }
    // Returns 0 on success, as the callers test it, whereas Restart returns nonzero on success.
    int Write(uint8_t* lines, int count) { return WriteRecordData(lines, count); }
    // Empties the record file and writes the header anew, so a long throughput run can go on in
    // the same file.
    int Restart() { return TruncateRecFile() && SaveRecordHeader(nullptr, 0); }
    // Called once the lines are written and before the reader is created; Finish puts the
    // recording mode back before the file is closed.
    void AnalyseFromNowOn() { m_openMode = 2; }
    void Finish() { m_openMode = 1; }
    int64_t DataStart() const { return m_recStartPos; }
};

// The recording for (a), made once.
struct Recording {
    std::unique_ptr<BenchDevice> device;
    // Created by the device and handed back to it through DeleteDeviceData, which main does before
    // it destroys the device.
    CDeviceData* reader = nullptr;
    std::string path;
    int64_t lines = 0;
    double generateSeconds = 0;
    double firstQuerySeconds = 0;
    // Set only after every step of the making has succeeded; the benchmarks that use the recording
    // skip themselves while it is false.
    bool ok = false;
    std::vector<std::pair<int64_t, int64_t>> ranges; // random sub-ranges
};

// Set as soon as the making starts, so it is non-null after a failure too. The reporter and main
// use it to see whether a recording was begun without starting one themselves.
Recording* g_recording = nullptr; // once made

// The first caller pays for generating the file and filling the cache, before its timed loop
// starts. Later calls return the same object, also after a failure: the making is not tried again
// and `ok` stays false.
Recording& TheRecording()
{
    static Recording r;
    if (g_recording)
        return r;
    g_recording = &r;
    r.lines = LinesWanted();
    r.path = (g_dir / "recording.tmp").string();
    r.device = std::make_unique<BenchDevice>();
    if (!r.device->StartRecording(r.path))
        return r;
    const auto t0 = std::chrono::steady_clock::now();
    std::vector<uint8_t> chunk(size_t(kGenerateChunk) * kLineBytes);
    // A fixed seed, so runs with the same line count work on the same samples.
    std::mt19937 rng(2024);
    for (int64_t at = 0; at < r.lines; at += kGenerateChunk) {
        // The last chunk may be shorter: 20,000,000 lines are 305 full chunks and one of 11,520
        // lines.
        const int n = int(std::min<int64_t>(kGenerateChunk, r.lines - at));
        for (int i = 0; i < n; ++i)
            for (int ch = 1; ch <= kChannels; ++ch)
                platform::PutI16LE(chunk.data() + size_t(i) * kLineBytes + size_t(ch - 1) * 2,
                                   Sample(ch, at + i, rng()));
        if (r.device->Write(chunk.data(), n) != 0)
            return r;
    }
    r.generateSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.device->AnalyseFromNowOn();
    r.reader = r.device->CreateDeviceData();
    double mx = 0, mn = 0;
    // The clock starts before the one-line read, so the laying out of the levels counts towards
    // the first query's time. That read must also come before GetBlockLevels is asked; a reader
    // without levels counts as a failure, as there would be no cache to measure.
    const auto t1 = std::chrono::steady_clock::now();
    // The first read lays out the cache's levels; the first query over the
    // whole range computes every block of them.
    if (!r.reader || r.reader->Read(0, 1) != 1 || r.reader->GetBlockLevels() < 1 ||
        r.reader->GetMaxMinValue(1, 0, long(r.lines), mx, mn, nullptr, nullptr, 0) != 0)
        return r;
    r.firstQuerySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t1).count();
    // A generator of its own with a fixed seed, so the ranges depend only on the number of lines.
    std::mt19937_64 pick(77);
    for (int i = 0; i < 64; ++i) {
        const int64_t position = int64_t(pick() % uint64_t(r.lines));
        // From 1 to all the lines left after position, so a range is never empty and never runs
        // past the end: with 100 lines and position 99 the remainder is 0 and the count 1.
        const int64_t count = 1 + int64_t(pick() % uint64_t(r.lines - position));
        r.ranges.emplace_back(position, count);
    }
    r.ok = true;
    return r;
}

// A position of -1 means no sample has been compared yet; the two values mean nothing until then.
struct Found {
    int16_t maximum = 0, minimum = 0;
    int64_t maxPosition = -1, minPosition = -1;
};

// The reference: the lines' bytes read from the record file in large
// pieces, one channel's samples compared in a plain loop.
Found PlainScan(const Recording& r, int ch, int64_t position, int64_t count)
{
    // 4 MiB hold 131,072 lines a read. The buffer is static so that only the first scan pays for
    // allocating it.
    static std::vector<uint8_t> buffer(size_t(1) << 22);
    const int64_t perRead = int64_t(buffer.size()) / kLineBytes;
    const platform::FileHandle file = platform::OpenFile(r.path, platform::FileAccess::Read);
    Found f;
    platform::SeekFile(file, r.device->DataStart() + position * kLineBytes, 0);
    for (int64_t done = 0; done < count;) {
        const int64_t n = std::min(perRead, count - done);
        // A short read ends the scan, and the result then covers only the lines compared so far.
        if (platform::ReadFile(file, buffer.data(), n * kLineBytes) != n * kLineBytes)
            break;
        // Starts at the channel's sample in the first line and steps a whole line at a time:
        // channel 3 reads bytes 4, 36, 68 and so on.
        const uint8_t* p = buffer.data() + (ch - 1) * 2;
        for (int64_t i = 0; i < n; ++i, p += kLineBytes) {
            const int16_t v = platform::GetI16LE(p);
            // The position test takes the first sample whatever its value; without it a range of
            // only negative samples would report the initial 0 as its maximum. The strict
            // comparison keeps the first of equal values, and the position counts from the start
            // of the recording, not of the range.
            if (f.maxPosition < 0 || v > f.maximum)
                f.maximum = v, f.maxPosition = position + done + i;
            if (f.minPosition < 0 || v < f.minimum)
                f.minimum = v, f.minPosition = position + done + i;
        }
        done += n;
    }
    platform::CloseFile(file);
    return f;
}

void BM_MaxMin_Cache_Whole(benchmark::State& state)
{
    Recording& r = TheRecording();
    if (!r.ok) {
        state.SkipWithError("no recording");
        return;
    }
    int ch = 0;
    // The channels go round from 1 to 16. The cache is already filled here, by the first query or
    // by the last rebuild of BM_MaxMin_BuildVsPlain, so this times the lookup and not the
    // building.
    for (auto _ : state) {
        double mx = 0, mn = 0;
        int64_t px = 0, pn = 0;
        benchmark::DoNotOptimize(r.reader->GetMaxMinValue(1 + ch++ % kChannels, 0, long(r.lines), mx, mn, &px, &pn, 0));
    }
    // Counts lines of one channel, not the samples of all 16.
    state.SetItemsProcessed(int64_t(state.iterations()) * r.lines);
}

void BM_MaxMin_Plain_Whole(benchmark::State& state)
{
    Recording& r = TheRecording();
    if (!r.ok) {
        state.SkipWithError("no recording");
        return;
    }
    int ch = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainScan(r, 1 + ch++ % kChannels, 0, r.lines));
    state.SetItemsProcessed(int64_t(state.iterations()) * r.lines);
}

// Each round builds the whole cache anew (every block, by a query over the
// whole range) and makes one plain scan, in turns; the medians and the
// median ratio are reported.
void BM_MaxMin_BuildVsPlain(benchmark::State& state)
{
    Recording& r = TheRecording();
    if (!r.ok) {
        state.SkipWithError("no recording");
        return;
    }
    // Processor time, not wall time: the machine may be shared, and a scan
    // that waits for the processor would count that wait.
    auto cpu = [] { return double(std::clock()) / CLOCKS_PER_SEC; };
    std::vector<double> build, plain, ratio;
    int ch = 0;
    for (auto _ : state) {
        double seconds[2] = {};
        for (int k = 0; k < 2; ++k) {
            // The lists grow only after both turns, so this holds for the whole round. Even rounds
            // build first and odd rounds scan first, which keeps either side from always profiting
            // from what the other left in the system's file cache.
            const bool buildFirst = build.size() % 2 == 0;
            const double t0 = cpu();
            if ((k == 0) == buildFirst) {
                // Clearing lies inside the timed part, and the query right after it fills the
                // cache again, so each round leaves it filled for the benchmarks that follow.
                r.reader->ClearBuffer(1);
                double mx = 0, mn = 0;
                int64_t px = 0, pn = 0;
                benchmark::DoNotOptimize(
                    r.reader->GetMaxMinValue(1 + ch % kChannels, 0, long(r.lines), mx, mn, &px, &pn, 0));
                // Slot 0 is the build and slot 1 the scan, whichever came first.
                seconds[0] = cpu() - t0;
            } else {
                benchmark::DoNotOptimize(PlainScan(r, 1 + ch % kChannels, 0, r.lines));
                seconds[1] = cpu() - t0;
            }
        }
        // Moves on once a round, so both sides of a ratio look at the same channel.
        ++ch;
        build.push_back(seconds[0]);
        plain.push_back(seconds[1]);
        ratio.push_back(seconds[0] / seconds[1]);
    }
    // Takes a copy because it sorts; the lists themselves stay in round order. With 25 rounds it
    // picks the 13th smallest value.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["build_ms"] = median(build) * 1e3;
    state.counters["plain_ms"] = median(plain) * 1e3;
    // The median of the rounds' own ratios, which need not equal build_ms / plain_ms.
    // RatioReporter looks the three counters up by these names.
    state.counters["build/plain"] = median(ratio);
}

void BM_MaxMin_Cache_Random(benchmark::State& state)
{
    Recording& r = TheRecording();
    if (!r.ok) {
        state.SkipWithError("no recording");
        return;
    }
    size_t i = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        // Walks the 64 prepared ranges in turn. As 64 is a multiple of the 16 channels, a range
        // always meets the same channel, here and in the plain version, which pairs them the same
        // way.
        const auto [position, count] = r.ranges[i % r.ranges.size()];
        double mx = 0, mn = 0;
        int64_t px = 0, pn = 0;
        benchmark::DoNotOptimize(
            r.reader->GetMaxMinValue(1 + int(i++ % kChannels), position, long(count), mx, mn, &px, &pn, 0));
        // The ranges differ in length, so the lines are summed as they are queried instead of
        // being derived from the iteration count.
        lines += count;
    }
    state.SetItemsProcessed(lines);
}

void BM_MaxMin_Plain_Random(benchmark::State& state)
{
    Recording& r = TheRecording();
    if (!r.ok) {
        state.SkipWithError("no recording");
        return;
    }
    size_t i = 0;
    int64_t lines = 0;
    for (auto _ : state) {
        const auto [position, count] = r.ranges[i % r.ranges.size()];
        benchmark::DoNotOptimize(PlainScan(r, 1 + int(i++ % kChannels), position, count));
        lines += count;
    }
    state.SetItemsProcessed(lines);
}

// (b) Lines written per call, as a reception loop writes them: one sample
// line at a time, or a block.
void BM_Record_WriteRecordData(benchmark::State& state)
{
    // 1 or 1000 lines a call, that is 32 or 32,000 bytes.
    const int lines = int(state.range(0));
    BenchDevice device;
    if (!device.StartRecording((g_dir / "throughput.tmp").string())) {
        state.SkipWithError("no record file");
        return;
    }
    std::vector<uint8_t> data(size_t(lines) * kLineBytes, 0x5a);
    int64_t written = 0;
    for (auto _ : state) {
        if (device.Write(data.data(), lines) != 0) {
            state.SkipWithError("write failed");
            return;
        }
        written += int64_t(lines) * kLineBytes;
        // One line a call gets here after 33,554,432 calls, 1000 lines after 33,555. The restart
        // is kept out of the timing, as it is no part of a write.
        if (written >= kRecordFileCap) {
            state.PauseTiming();
            device.Restart();
            written = 0;
            state.ResumeTiming();
        }
    }
    // Counts samples, so a call with 1000 lines is 16,000 items. BM_Record_RawWrite must count the
    // same way, since the reporter divides the two rates.
    state.SetItemsProcessed(int64_t(state.iterations()) * lines * kChannels);
    state.SetBytesProcessed(int64_t(state.iterations()) * lines * kLineBytes);
    device.CloseDataFile();
}

void BM_Record_RawWrite(benchmark::State& state)
{
    const int lines = int(state.range(0));
    const std::string path = (g_dir / "raw.tmp").string();
    platform::FileHandle file = platform::OpenFile(path, platform::FileAccess::CreateReadWrite);
    std::vector<uint8_t> data(size_t(lines) * kLineBytes, 0x5a);
    int64_t written = 0;
    for (auto _ : state) {
        if (platform::WriteFile(file, data.data(), int64_t(data.size())) != int64_t(data.size())) {
            state.SkipWithError("write failed");
            return;
        }
        written += int64_t(data.size());
        if (written >= kRecordFileCap) {
            state.PauseTiming();
            // Moves back to the start as well as cutting the file, so that the next write begins
            // at offset 0 again.
            platform::SeekFile(file, 0, 0);
            platform::TruncateFile(file, 0);
            written = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * lines * kChannels);
    state.SetBytesProcessed(int64_t(state.iterations()) * lines * kLineBytes);
    platform::CloseFile(file);
}

BENCHMARK(BM_MaxMin_BuildVsPlain)->Unit(benchmark::kMillisecond)->Iterations(25);
BENCHMARK(BM_MaxMin_Cache_Whole)->Unit(benchmark::kMicrosecond);
// A fixed iteration count becomes part of the reported name ("/iterations:3"), and Finalize looks
// the plain scans up by that full name; change the two together.
BENCHMARK(BM_MaxMin_Plain_Whole)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_MaxMin_Cache_Random)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaxMin_Plain_Random)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_Record_WriteRecordData)->Arg(1)->Arg(1000);
BENCHMARK(BM_Record_RawWrite)->Arg(1)->Arg(1000);

// Prints the usual table, then the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        // Only plain, successful runs are kept, not aggregates such as means. With repetitions a
        // later run replaces an earlier one of the same name.
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && !r.error_occurred) {
                m_ns[r.benchmark_name()] = r.real_accumulated_time / double(r.iterations); // seconds, whatever the unit shown
                for (const char* counter : {"build_ms", "plain_ms", "build/plain"}) {
                    auto c = r.counters.find(counter);
                    if (c != r.counters.end())
                        m_build[counter] = c->second;
                }
                // The library adds this rate for benchmarks that call SetItemsProcessed.
                auto items = r.counters.find("items_per_second");
                if (items != r.counters.end())
                    m_rate[r.benchmark_name()] = items->second;
            }
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        // No recording was begun when the filter chose only the write benchmarks; the recording's
        // figures are then left out.
        if (!g_recording)
            return PrintWriteRatios();
        const Recording& rec = *g_recording;
        std::printf("\nrecording: %lld lines x %d channels (%.2f GB), generated in %.1f s\n",
                    static_cast<long long>(rec.lines), kChannels, double(rec.lines) * kLineBytes / 1e9,
                    rec.generateSeconds);
        std::printf("block cache of %d levels built by the first query over the whole range: %.2f s\n",
                    rec.reader ? rec.reader->GetBlockLevels() : 0, rec.firstQuerySeconds);
        if (m_build.count("build/plain"))
            std::printf("building the whole cache / one plain scan of the same bytes (processor time, medians, "
                        "taking turns): %.2f (%.1f ms vs %.1f ms)\n",
                        m_build["build/plain"], m_build["build_ms"], m_build["plain_ms"]);
        std::printf("\nplain scan time / block cache time (above 1: the cache is faster)\n");
        // Prints nothing unless both benchmarks ran. A plain scan of 0.2 s against a query of
        // 0.0001 s prints 2000.0.
        auto ratio = [&](const char* plain, const char* cache) {
            auto a = m_ns.find(plain), b = m_ns.find(cache);
            if (a != m_ns.end() && b != m_ns.end() && b->second > 0)
                std::printf("  %-26s %12.1f\n", cache, a->second / b->second);
        };
        ratio("BM_MaxMin_Plain_Whole/iterations:3", "BM_MaxMin_Cache_Whole");
        ratio("BM_MaxMin_Plain_Random/iterations:16", "BM_MaxMin_Cache_Random");
        PrintWriteRatios();
    }

private:
    void PrintWriteRatios()
    {
        std::printf("\nrecord-write samples/s / raw-write samples/s (1: no cost over the write)\n");
        // These are the arguments the two write benchmarks are registered with, which the library
        // appends to their names.
        for (const char* arg : {"1", "1000"}) {
            auto a = m_rate.find(std::string("BM_Record_WriteRecordData/") + arg);
            auto b = m_rate.find(std::string("BM_Record_RawWrite/") + arg);
            if (a != m_rate.end() && b != m_rate.end() && b->second > 0)
                std::printf("  %-5s lines a write %8.3f  (%.3g vs %.3g samples/s)\n", arg, a->second / b->second,
                            a->second, b->second);
        }
    }

    // Seconds per iteration by full benchmark name; m_rate has the same keys, while m_build is
    // keyed by counter name.
    std::map<std::string, double> m_ns;
    std::map<std::string, double> m_rate;
    std::map<std::string, double> m_build;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize takes out the flags it knows, so whatever remains is a mistake; the program ends
    // here before it has created a folder.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    std::random_device rd;
    // The random number keeps runs that go on at the same time out of each other's folder.
    g_dir = std::filesystem::temp_directory_path() / ("kx-bench-recording-" + std::to_string(rd()));
    std::filesystem::create_directories(g_dir);
    // Comes before the benchmarks, and so before the first device is made.
    platform::SetIniFileOverride((g_dir / "korundex.ini").string());
    {
        RatioReporter reporter;
        // Calls the reporter's Finalize before it returns, while the recording and its reader,
        // which Finalize reads from, still exist.
        benchmark::RunSpecifiedBenchmarks(&reporter);
    }
    benchmark::Shutdown();
    if (g_recording && g_recording->device) {
        Recording& rec = *g_recording;
        // The order matters: the reader goes back to its device, the mode returns to recording,
        // the file is closed and only then is the device destroyed. All of it precedes the removal
        // of the folder, since some platforms refuse to delete an open file.
        if (rec.reader)
            rec.device->DeleteDeviceData(rec.reader);
        rec.device->Finish();
        rec.device->CloseDataFile();
        rec.device.reset();
    }
    platform::SetIniFileOverride("");
    std::error_code ec;
    // With an error code this overload reports a failed removal without throwing, and the program
    // still returns 0.
    std::filesystem::remove_all(g_dir, ec);
    return 0;
}
