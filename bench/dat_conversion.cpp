// Conversion of the instruments' own data files into measurement files
// against copying the same files, side by side in this run: a TW8400 file
// of one channel, one of 300 channels and a TW2200 file of ten channels,
// each of about KX_BENCH_MB megabytes (200 unless set).
//
// Each round copies a file (reads and writes it in 1 MiB blocks) and
// converts it; the figures are the medians of the rounds (KX_BENCH_ROUNDS,
// 5 unless set). The ratio is copy time / conversion time: 1 converts as
// fast as the file copies. With KX_BENCH_KEEP=<folder> the converted files
// of the last round stay there (to compare the output of two builds);
// KX_BENCH_CASE=<n> runs the n-th file alone (to profile it).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TW2200/Conv2200.h"
#include "TW8400/ConvTW2200.h"
#include "framework/FileEx.h"
#include "platform/core/Bytes.h"
#include "platform/core/Profile.h"
#include "testing/records/TW2200InstFile.h"
#include "testing/records/TW8400DataFile.h"

namespace {

long EnvCount(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    const long n = v ? std::atol(v) : 0;
    return n > 0 ? n : fallback;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Writes head, then `records` records of recordSize bytes made by fill
// (record index, its bytes), a few megabytes at a time.
bool WriteFile(const std::string& path, const std::vector<uint8_t>& head, int64_t records, size_t recordSize,
               const std::function<void(int64_t, uint8_t*)>& fill)
{
    CFileEx out;
    if (!out.Open(path.c_str(), CFileEx::modeCreate | CFileEx::modeWrite) ||
        out.Write(head.data(), int64_t(head.size())) != int64_t(head.size()))
        return false;
    std::vector<uint8_t> block;
    const int64_t perBlock = std::max<int64_t>(1, (int64_t(4) << 20) / int64_t(recordSize));
    for (int64_t first = 0; first < records; first += perBlock) {
        const int64_t n = std::min(perBlock, records - first);
        block.assign(size_t(n) * recordSize, 0);
        for (int64_t i = 0; i < n; ++i)
            fill(first + i, block.data() + size_t(i) * recordSize);
        if (out.Write(block.data(), int64_t(block.size())) != int64_t(block.size()))
            return false;
    }
    return true;
}

// A TW8400 file of `channels` channels (slow ramps), records 10 ms apart.
bool WriteTW8400File(const std::string& path, int channels, int64_t bytes)
{
    testing_support::TW8400DataFile f;
    for (int ch = 1; ch <= channels; ++ch)
        f.channels.push_back({.number = ch, .kind = 1, .selector = 1});
    f.presentUnits.clear();
    for (int u = 1; u <= (channels + 9) / 10; ++u)
        f.presentUnits.push_back(u);
    f.interval = 1;
    const int64_t records = std::max<int64_t>(1, bytes / f.RecordSize());
    f.slotsOverride = int32_t(records);
    return WriteFile(path, f.Build(), records, size_t(f.RecordSize()), [channels](int64_t i, uint8_t* r) {
        platform::PutU32BE(r + 2, uint32_t(i));
        for (int c = 0; c < channels; ++c)
            platform::PutI16BE(r + 6 + 2 * c, int16_t((i + 37 * c) % 20000 - 10000));
    });
}

// A TW2200 file of its ten channels, records a tenth of a second apart.
bool WriteTW2200File(const std::string& path, int64_t bytes)
{
    tw2200test::InstFile f;
    f.Use({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    constexpr size_t kRecord = 26;
    const int64_t records = std::max<int64_t>(1, bytes / int64_t(kRecord));
    f.claimedRecords = records;
    std::vector<uint8_t> head = f.Bytes();
    head.resize(4096); // the records begin here
    return WriteFile(path, head, records, kRecord, [](int64_t i, uint8_t* r) {
        platform::PutU32BE(r + 2, uint32_t(i));
        for (int c = 0; c < 10; ++c)
            platform::PutI16BE(r + 6 + 2 * c, int16_t((i + 37 * c) % 20000 - 10000));
    });
}

bool CopyFile(const std::string& from, const std::string& to)
{
    CFileEx in, out;
    if (!in.Open(from.c_str(), CFileEx::modeRead) || !out.Open(to.c_str(), CFileEx::modeCreate | CFileEx::modeWrite))
        return false;
    std::vector<uint8_t> block(size_t(1) << 20);
    for (;;) {
        const int64_t n = in.Read(block.data(), int64_t(block.size()));
        if (n <= 0)
            return n == 0;
        if (out.Write(block.data(), n) != n)
            return false;
    }
}

struct Case {
    const char* name;
    std::function<bool(const std::string&)> write;
    std::function<bool(const std::string&, const std::string&)> convert;
};

} // namespace

int main()
{
    const int64_t bytes = int64_t(EnvCount("KX_BENCH_MB", 200)) * 1000000;
    const int rounds = int(EnvCount("KX_BENCH_ROUNDS", 5));
    const char* keep = std::getenv("KX_BENCH_KEEP");
    std::random_device rd;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx-dat-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    platform::SetIniFileOverride((dir / "korundex.ini").string());

    const Case cases[] = {
        {"TW8400, 1 channel", [&](const std::string& p) { return WriteTW8400File(p, 1, bytes); },
         [](const std::string& s, const std::string& d) { return CConvTW2200::Convert(s.c_str(), d.c_str(), 0) == 1; }},
        {"TW8400, 300 channels", [&](const std::string& p) { return WriteTW8400File(p, 300, bytes); },
         [](const std::string& s, const std::string& d) { return CConvTW2200::Convert(s.c_str(), d.c_str(), 0) == 1; }},
        {"TW2200, 10 channels", [&](const std::string& p) { return WriteTW2200File(p, bytes); },
         [](const std::string& s, const std::string& d) { return CConv2200::Convert(s.c_str(), d.c_str()) == 1; }},
    };
    std::printf("median of %d rounds; ratio = copy time / conversion time\n", rounds);
    std::printf("%-22s %9s %9s %11s %11s %7s\n", "file", "MB in", "MB out", "copy MB/s", "conv MB/s", "ratio");
    const long only = EnvCount("KX_BENCH_CASE", 0);
    int failed = 0;
    int index = 0;
    for (const Case& c : cases) {
        if (only > 0 && only != index + 1) {
            ++index;
            continue;
        }
        const std::string source = (dir / ("DATA" + std::to_string(++index) + ".DAT")).string();
        const std::string copy = (dir / "copy.dat").string();
        const std::string converted = (dir / ("converted" + std::to_string(index) + ".smf")).string();
        if (!c.write(source)) {
            std::fprintf(stderr, "cannot write %s\n", source.c_str());
            return 1;
        }
        const double megabytes = double(std::filesystem::file_size(source)) / 1e6;
        std::vector<double> copyTimes, convertTimes;
        double outMegabytes = 0;
        bool ok = true;
        for (int r = 0; r < rounds && ok; ++r) {
            const auto t0 = std::chrono::steady_clock::now();
            ok = CopyFile(source, copy);
            const auto t1 = std::chrono::steady_clock::now();
            ok = ok && c.convert(source, converted);
            const auto t2 = std::chrono::steady_clock::now();
            copyTimes.push_back(Seconds(t1 - t0));
            convertTimes.push_back(Seconds(t2 - t1));
            if (ok)
                outMegabytes = double(std::filesystem::file_size(converted)) / 1e6;
            std::filesystem::remove(copy);
            if (ok && keep && r + 1 == rounds) {
                const auto kept = std::filesystem::path(keep) / std::filesystem::path(converted).filename();
                std::filesystem::copy_file(converted, kept, std::filesystem::copy_options::overwrite_existing);
            }
            std::filesystem::remove(converted);
        }
        std::filesystem::remove(source);
        if (!ok) {
            std::fprintf(stderr, "%s: the copy or the conversion failed\n", c.name);
            ++failed;
            continue;
        }
        const double copyTime = Median(copyTimes), convertTime = Median(convertTimes);
        std::printf("%-22s %9.1f %9.1f %11.1f %11.1f %7.2f\n", c.name, megabytes, outMegabytes, megabytes / copyTime,
                    megabytes / convertTime, copyTime / convertTime);
    }
    std::printf("(goal: a ratio of at least 0.8 for every file)\n");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failed ? 1 : 0;
}
