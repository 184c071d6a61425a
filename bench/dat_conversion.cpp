// Conversion of a TW8400 instrument data file into a measurement file
// against copying the same file, both measured in this run.
//
// The file holds KX_BENCH_SAMPLES records (10^6 unless set) of one channel:
// 8 bytes a record, 8 MB in all, as the instrument writes them. Each round
// copies the file (reads and writes it in 1 MiB blocks) and converts it;
// the figures are the medians of the rounds (KX_BENCH_ROUNDS, 7 unless set).
// The ratio is copy time / conversion time: 1 would convert as fast as the
// file copies. A third figure shows how much of the conversion is reading
// and writing alone: the file read as the conversion reads it (512 KiB at a
// time) and as many bytes as the converted file holds written as it writes
// them (pieces that end at 1 MiB boundaries of the file), without decoding
// anything.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TW8400/ConvTW2200.h"
#include "framework/FileEx.h"
#include "platform/core/Bytes.h"
#include "platform/core/Profile.h"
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

// The instrument file: one channel (a slow ramp), records 10 ms apart.
bool WriteInstrumentFile(const std::string& path, int32_t records)
{
    testing_support::TW8400DataFile f;
    f.channels = {{.number = 1, .kind = 1, .selector = 1}};
    f.presentUnits = {1};
    f.interval = 1;
    f.slotsOverride = records;
    std::vector<uint8_t> bytes = f.Build();
    const size_t head = bytes.size();
    bytes.resize(head + size_t(records) * size_t(f.RecordSize()));
    for (int32_t i = 0; i < records; ++i) {
        uint8_t* r = bytes.data() + head + size_t(i) * size_t(f.RecordSize());
        platform::PutU32BE(r + 2, uint32_t(i));
        platform::PutI16BE(r + 6, int16_t(i % 20000 - 10000));
    }
    CFileEx out;
    return out.Open(path.c_str(), CFileEx::modeCreate | CFileEx::modeWrite) &&
           out.Write(bytes.data(), int64_t(bytes.size())) == int64_t(bytes.size());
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

// Reads from as the conversion does and writes `bytes` bytes to to.
bool ReadAndWrite(const std::string& from, const std::string& to, int64_t bytes)
{
    CFileEx in, out;
    if (!in.Open(from.c_str(), CFileEx::modeRead) || !out.Open(to.c_str(), CFileEx::modeCreate | CFileEx::modeWrite))
        return false;
    static std::vector<uint8_t> chunk(size_t(512) << 10), block(size_t(1) << 20);
    while (in.Read(chunk.data(), int64_t(chunk.size())) > 0) {
    }
    for (int64_t at = 0; at < bytes;) {
        const int64_t n = std::min<int64_t>(bytes - at, int64_t(block.size()));
        if (out.Write(block.data(), n) != n)
            return false;
        at += n;
    }
    return true;
}

} // namespace

int main()
{
    const int32_t records = int32_t(EnvCount("KX_BENCH_SAMPLES", 1000000));
    const int rounds = int(EnvCount("KX_BENCH_ROUNDS", 7));
    std::random_device rd;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx-dat-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    platform::SetIniFileOverride((dir / "korundex.ini").string());
    const std::string source = (dir / "DATA0001.DAT").string();
    const std::string copy = (dir / "copy.dat").string();
    const std::string converted = (dir / "converted.smf").string();
    if (!WriteInstrumentFile(source, records)) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    const double megabytes = double(std::filesystem::file_size(source)) / 1e6;

    std::vector<double> copyTimes, convertTimes, ioTimes;
    int64_t convertedBytes = 0;
    bool ok = true;
    for (int r = 0; r < rounds && ok; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        ok = CopyFile(source, copy);
        auto t1 = std::chrono::steady_clock::now();
        ok = ok && CConvTW2200::Convert(source.c_str(), converted.c_str(), 0) == 1;
        auto t2 = std::chrono::steady_clock::now();
        if (ok)
            convertedBytes = int64_t(std::filesystem::file_size(converted));
        std::filesystem::remove(converted);
        auto t3 = std::chrono::steady_clock::now();
        ok = ok && ReadAndWrite(source, converted, convertedBytes);
        auto t4 = std::chrono::steady_clock::now();
        copyTimes.push_back(Seconds(t1 - t0));
        convertTimes.push_back(Seconds(t2 - t1));
        ioTimes.push_back(Seconds(t4 - t3));
        std::filesystem::remove(copy);
        std::filesystem::remove(converted);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ok) {
        std::fprintf(stderr, "the copy or the conversion failed\n");
        return 1;
    }
    const double copyTime = Median(copyTimes), convertTime = Median(convertTimes), ioTime = Median(ioTimes);
    std::printf("instrument file: %d samples of 1 channel, %.1f MB (converted %.1f MB); median of %d rounds\n",
                records, megabytes, double(convertedBytes) / 1e6, rounds);
    std::printf("copy the file      %9.4f s  %8.1f MB/s\n", copyTime, megabytes / copyTime);
    std::printf("read and write     %9.4f s  %8.1f MB/s  (copy / this: %.2f)\n", ioTime, megabytes / ioTime,
                copyTime / ioTime);
    std::printf("convert the file   %9.4f s  %8.1f MB/s\n", convertTime, megabytes / convertTime);
    std::printf("conversion speed / copy speed: %.2f (goal at least 0.5)\n", copyTime / convertTime);
    return 0;
}
