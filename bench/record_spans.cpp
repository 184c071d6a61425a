// Reading a long record file (the TW8400 and TW2200 recordings and the files
// converted from the instruments' own) as an analysis window reads it: span
// after span of KX_BENCH_SPAN samples (100 unless set), each found by its
// time (the record that holds its start, then its samples), from the first
// sample to the last, as the window's overview and data table are built.
// KX_BENCH_SAMPLES samples of 2 channels (2,000,000 unless set), 10 ms
// apart, are written first. Set against one plain sequential read of the
// same file's bytes in the same run; the figures are the medians of
// KX_BENCH_ROUNDS rounds (3 unless set).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "TW8400/DataList.h"
#include "TW8400/FileTW2200.h"
#include "bench/RecordFileBench.h"
#include "framework/FileEx.h"

namespace {

long EnvCount(const char* name, long fallback)
{
    const char* v = std::getenv(name);
    const long n = v ? std::atol(v) : 0;
    return n > 0 ? n : fallback;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

constexpr int kChannels = 2;
constexpr int32_t kStart = 4320000;

} // namespace

int main()
{
    const int64_t samples = EnvCount("KX_BENCH_SAMPLES", 2000000);
    const int span = int(EnvCount("KX_BENCH_SPAN", 100));
    const int rounds = int(EnvCount("KX_BENCH_ROUNDS", 3));
    std::random_device rd;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx-spans-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "spans.dat").string();
    {
        bench::RecordFile record(kChannels);
        if (!record.Create(path))
            return 1;
        CFileTW2200& file = record.file;
        std::vector<int16_t> values(size_t(kChannels) * 4096);
        std::vector<UNEVEN_DATA0> batch;
        for (int64_t first = 0; first < samples; first += 4096) {
            batch.clear();
            for (int64_t i = first; i < std::min<int64_t>(samples, first + 4096); ++i) {
                int16_t* v = values.data() + size_t(i - first) * kChannels;
                v[0] = int16_t(i % 20000);
                v[1] = int16_t(-(i % 20000));
                batch.push_back({int32_t(kStart + i), 16000, v});
            }
            file.WriteData(batch.data(), int(batch.size()));
        }
        file.Close();
        if (file.HasWriteError()) {
            std::fprintf(stderr, "a write to %s failed\n", path.c_str());
            return 1;
        }
    }
    const double megabytes = double(std::filesystem::file_size(path)) / 1e6;

    std::vector<double> plain, spans;
    int64_t read = 0;
    for (int r = 0; r < rounds; ++r) {
        auto t0 = std::chrono::steady_clock::now();
        {
            CFileEx in;
            std::vector<uint8_t> block(size_t(1) << 20);
            if (!in.Open(path.c_str(), CFileEx::modeRead))
                return 1;
            while (in.Read(block.data(), int64_t(block.size())) > 0) {
            }
        }
        plain.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

        t0 = std::chrono::steady_clock::now();
        DEVICE_COMMON common;
        DEVICE_EXT_TW2200 ext;
        CFileTW2200 file(nullptr, &common, &ext);
        if (file.Open(path.c_str(), 1, 2) != 0 || file.ReadHeader(true) != 0) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        CDataList list;
        read = 0;
        for (int64_t first = 0; first < samples; first += span) {
            const DATE_TIME from{int32_t(kStart + first), 16000};
            const DATE_TIME to{int32_t(kStart + std::min<int64_t>(samples, first + span) - 1), 16000};
            // As the window does: from the start of the record that holds the span's start.
            DATE_TIME begin = from;
            CFileRecordTW2200 rec;
            if (const int32_t at = file.SearchData(from); at > 0 && file.ReadRecord(at, &rec))
                begin = rec.GetTime();
            list.Clear();
            read += file.ReadData(begin, to, &list) > 0 ? std::min<int64_t>(span, samples - first) : 0;
        }
        spans.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (read != samples) {
        std::fprintf(stderr, "the spans gave %lld of %lld samples\n", (long long)read, (long long)samples);
        return 1;
    }
    const double p = Median(plain), s = Median(spans);
    std::printf("%lld samples (%.1f MB) in spans of %d, median of %d rounds\n", (long long)samples, megabytes, span,
                rounds);
    std::printf("plain read   %9.3f s  %9.1f MB/s\n", p, megabytes / p);
    std::printf("span reads   %9.3f s  %9.1f MB/s  %.1fx the plain read\n", s, megabytes / s, s / p);
    return 0;
}
