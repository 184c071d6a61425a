// CSV import of a long text file: 10^7 lines x 16 columns of numbers with
// three decimals (KX_BENCH_LINES changes the count), imported whole into a
// measurement file by the program's import, against a plain loop that
// reads the same file in 1 MiB pieces and converts every number with
// std::from_chars, in the same run. The ratio is the loop's time over the
// import's: 1.0 would be as fast as converting alone; the goal is 0.5 or
// more. The imported samples are compared with the loop's values.

#include "bench/BenchSupport.h"
#include "framework/DevGeneric.h"
#include "framework/FileGeneric.h"
#include "framework/MeasureFile.h"
#include "platform/core/File.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 16;
using bench::Clock;
using bench::Seconds;

// The value of a channel in a line, in thousandths.
int64_t Milli(int ch, int64_t line) { return (line * 7919 + ch * 104729) % 2000000 - 1000000; }

bool WriteText(const std::string& path, int64_t lines)
{
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::CreateReadWrite);
    if (h == platform::kInvalidFile)
        return false;
    std::string out;
    out.reserve((1 << 20) + 4096);
    bool ok = true;
    for (int64_t line = 0; ok && line < lines; ++line) {
        for (int ch = 0; ch < kChannels; ++ch) {
            const int64_t m = Milli(ch, line);
            char text[32];
            const int n = std::snprintf(text, sizeof text, "%s%s%lld.%03lld", ch ? "," : "", m < 0 ? "-" : "",
                                        static_cast<long long>((m < 0 ? -m : m) / 1000),
                                        static_cast<long long>((m < 0 ? -m : m) % 1000));
            out.append(text, size_t(n));
        }
        out += '\n';
        if (out.size() >= (1 << 20)) {
            ok = platform::WriteFile(h, out.data(), int64_t(out.size())) == int64_t(out.size());
            out.clear();
        }
    }
    ok = ok && platform::WriteFile(h, out.data(), int64_t(out.size())) == int64_t(out.size());
    platform::CloseFile(h);
    return ok;
}

// The reference: the file read in 1 MiB pieces, each number converted with
// std::from_chars (a number cut by a piece's end is read with the next).
// Returns the count of numbers; sum keeps the work from being dropped.
int64_t FromCharsLoop(const std::string& path, double& sum)
{
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::Read);
    if (h == platform::kInvalidFile)
        return -1;
    std::vector<char> block((1 << 20) + 64);
    size_t kept = 0;
    int64_t count = 0;
    sum = 0;
    for (;;) {
        const int64_t got = platform::ReadFile(h, block.data() + kept, int64_t(block.size() - kept));
        if (got <= 0)
            break;
        const char* p = block.data();
        const char* end = block.data() + kept + size_t(got);
        // Up to the last line end of the piece.
        const char* stop = end;
        while (stop > p && stop[-1] != '\n')
            --stop;
        while (p < stop) {
            float v;
            const auto r = std::from_chars(p, stop, v);
            sum += v;
            ++count;
            p = r.ptr + 1;
        }
        kept = size_t(end - stop);
        std::memmove(block.data(), stop, kept);
    }
    platform::CloseFile(h);
    return count;
}

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// Every line's samples of a part of the file against the values written.
bool SameValues(const std::string& smf, int64_t lines)
{
    CMeasureFile::SetDeviceFactory(&MakeGeneric);
    CDevice* devices[2] = {};
    CMeasureFile file;
    if (!file.Open(smf.c_str(), devices, 2, nullptr, 0) || !devices[0])
        return false;
    CDevice& d = *devices[0];
    bool same = d.GetSampleCount() == lines && d.GetDataChannelCount() == kChannels;
    std::vector<float> values(size_t(kChannels) * 4096);
    for (int64_t at : {int64_t(0), lines / 2, lines > 4096 ? lines - 4096 : 0}) {
        const int n = int(std::min<int64_t>(4096, lines - at));
        if (!same || n <= 0)
            break;
        same = d.Read(at, n, reinterpret_cast<int16_t*>(values.data()), 0) == n;
        for (int l = 0; same && l < n; ++l)
            for (int ch = 0; ch < kChannels; ++ch) {
                char text[32];
                const int64_t m = Milli(ch, at + l);
                std::snprintf(text, sizeof text, "%s%lld.%03lld", m < 0 ? "-" : "",
                              static_cast<long long>((m < 0 ? -m : m) / 1000),
                              static_cast<long long>((m < 0 ? -m : m) % 1000));
                float want;
                std::from_chars(text, text + std::strlen(text), want);
                same = same && values[size_t(l) * kChannels + size_t(ch)] == want;
            }
    }
    d.Destroy();
    return same;
}

} // namespace

int main()
{
    const int64_t lines = bench::LinesWanted(10000000);
    const std::string dir = (std::filesystem::temp_directory_path() / "kx-bench-csv-import").string();
    std::filesystem::create_directories(dir);
    const std::string csv = dir + "/long.csv";
    const std::string smf = dir + "/long.smf";
    std::printf("CSV import: %lld lines x %d columns\n", static_cast<long long>(lines), kChannels);
    if (!WriteText(csv, lines)) {
        std::printf("skipped: the text file could not be written\n");
        return 0;
    }
    std::printf("text file: %.1f MB\n", double(std::filesystem::file_size(csv)) / 1e6);

    // Each measured twice; the better time of each counts (both find the
    // text in the page cache).
    double import = 1e30, reference = 1e30;
    for (int round = 0; round < 2; ++round) {
        double sum = 0;
        auto t0 = Clock::now();
        const int64_t numbers = FromCharsLoop(csv, sum);
        reference = std::min(reference, Seconds(t0));
        if (numbers != lines * kChannels) {
            std::printf("the reference read %lld numbers\n", static_cast<long long>(numbers));
            return 1;
        }
        CFileGeneric generic;
        t0 = Clock::now();
        const int r = generic.Import(csv.c_str(), smf.c_str(), 0);
        import = std::min(import, Seconds(t0));
        if (r != CFileGeneric::kDone) {
            std::printf("import failed (%d): %s\n", r, generic.GetErrorText().c_str());
            return 1;
        }
        std::printf("round %d: import %.2f s, from_chars loop %.2f s (sum %.0f)\n", round + 1, import, reference,
                    sum);
    }
    const bool same = SameValues(smf, lines);
    std::printf("samples equal to the text: %s\n", same ? "yes" : "NO");
    std::printf("import:          %8.2f s  (%.1f ns per value, %.1f MB/s of CSV)\n", import,
                import * 1e9 / double(lines * kChannels), double(std::filesystem::file_size(csv)) / import / 1e6);
    std::printf("from_chars loop: %8.2f s  (%.1f ns per value)\n", reference,
                reference * 1e9 / double(lines * kChannels));
    std::printf("ratio loop/import: %.3f (goal >= 0.5)\n", reference / import);
    std::filesystem::remove_all(dir);
    return same ? 0 : 1;
}
