// Appending a recording's samples to the TW8400 record file: 300 channels
// at a 10 ms scan interval, one sample a call as the reception delivers
// them, for KX_BENCH_SECONDS of recording (60 unless set).
//
// Three ways, each into a file of its own:
//   rewrite   each sample rewrites its record and every channel block, then
//             the counts and times (how appends were written before);
//   through   each sample written through (WriteData): its record, then the
//             counts and times;
//   batched   the recording's append (AppendData): samples gathered and
//             written a tenth of a second at a time.
// For each: median, 99th percentile and largest time of one append call,
// each against the 10 ms interval, and the total against the rewrite.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "TW8400/FileTW2200.h"
#include "bench/RecordFileBench.h"

namespace {

constexpr int kChannels = 300;
constexpr double kIntervalUs = 10000.0;

struct Figures {
    double median = 0, p99 = 0, max = 0, total = 0;
};

Figures Measure(const std::string& path, int samples, const std::function<void(CFileTW2200&, const UNEVEN_DATA0&)>& append)
{
    bench::RecordFile record(kChannels);
    if (!record.Create(path))
        std::exit(1);
    CFileTW2200& file = record.file;
    std::vector<int16_t> values(kChannels);
    std::vector<double> us(static_cast<size_t>(samples));
    Figures f;
    for (int i = 0; i < samples; ++i) {
        for (int c = 0; c < kChannels; ++c)
            values[size_t(c)] = int16_t((i * 31 + c * 7) % 30000);
        const UNEVEN_DATA0 s{4320000 + i, 16000, values.data()};
        const auto t0 = std::chrono::steady_clock::now();
        append(file, s);
        const auto t1 = std::chrono::steady_clock::now();
        us[size_t(i)] = std::chrono::duration<double, std::micro>(t1 - t0).count();
    }
    const auto t0 = std::chrono::steady_clock::now();
    file.Close(); // writes what a batch still holds
    us.back() += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    for (double u : us)
        f.total += u;
    std::sort(us.begin(), us.end());
    f.median = us[us.size() / 2];
    f.p99 = us[std::min(us.size() - 1, us.size() * 99 / 100)];
    f.max = us.back();
    if (file.HasWriteError()) {
        std::fprintf(stderr, "a write to %s failed\n", path.c_str());
        std::exit(1);
    }
    return f;
}

} // namespace

int main()
{
    const char* env = std::getenv("KX_BENCH_SECONDS");
    const int seconds = env && std::atoi(env) > 0 ? std::atoi(env) : 60;
    const int samples = seconds * 100;
    std::random_device rd;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("kx-append-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);

    const Figures rewrite = Measure((dir / "rewrite.tmp").string(), samples, [](CFileTW2200& f, const UNEVEN_DATA0& s) {
        f.WriteData(&s, 1);
        f.WriteChannels();
    });
    const Figures through = Measure((dir / "through.tmp").string(), samples,
                                    [](CFileTW2200& f, const UNEVEN_DATA0& s) { f.WriteData(&s, 1); });
    const Figures batched = Measure((dir / "batched.tmp").string(), samples,
                                    [](CFileTW2200& f, const UNEVEN_DATA0& s) { f.AppendData(&s, 1); });
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);

    std::printf("%d samples of %d channels (%d s at 10 ms), one append a sample\n", samples, kChannels, seconds);
    std::printf("%-9s %10s %8s %10s %8s %10s %8s %12s %10s\n", "", "median us", "/10 ms", "p99 us", "/10 ms",
                "max us", "/10 ms", "total ms", "/rewrite");
    for (const auto& [name, f] : {std::pair{"rewrite", rewrite}, {"through", through}, {"batched", batched}})
        std::printf("%-9s %10.2f %8.4f %10.1f %8.4f %10.1f %8.4f %12.1f %10.3f\n", name, f.median,
                    f.median / kIntervalUs, f.p99, f.p99 / kIntervalUs, f.max, f.max / kIntervalUs, f.total / 1000.0,
                    f.total / rewrite.total);
    return 0;
}
