// CSV export of a long recording: a generated .smf of 10^7 samples x 16
// channels of 16-bit data (KX_BENCH_LINES changes the count) converted whole
// by the CSV engine (point column, every channel, header), against a plain
// loop that formats the same numbers with std::to_chars into a buffer written
// to a file in 1 MiB pieces, in the same run. The ratio is the loop's time
// over the engine's: 1.0 would be as fast as formatting alone; the goal is
// 0.9 or more. Both outputs are compared byte for byte after the header.

#include "app/export/ConvCSV.h"
#include "bench/BenchSupport.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/tests/SmfBuilder.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kChannels = 16;
using bench::Clock;
using bench::Seconds;

// The stored sample of a channel in a line, and the value the generic device
// shows for it (0.5 x + 1, the builder's default channel).
int16_t Raw(int ch, int64_t line) { return int16_t((line * 7 + ch * 1013) % 20000 - 10000); }
double Shown(int ch, int64_t line) { return 0.5 * Raw(ch, line) + 1.0; }

bool WriteRecording(const std::string& path, int64_t lines)
{
    smftest::DeviceSpec d;
    d.code = 1234;
    d.samples = lines;
    d.channels.assign(kChannels, smftest::ChannelSpec{});
    d.dataLength = lines * kChannels * 2;
    smftest::FileSpec f;
    f.period = 1000;
    f.devices.push_back(d);
    const std::vector<uint8_t> head = smftest::BuildSmf(f);
    std::string error;
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::CreateReadWrite, &error);
    if (h == platform::kInvalidFile) {
        std::printf("cannot create %s: %s\n", path.c_str(), error.c_str());
        return false;
    }
    bool ok = platform::WriteFile(h, head.data(), int64_t(head.size())) == int64_t(head.size());
    std::vector<uint8_t> block;
    for (int64_t line = 0; ok && line < lines;) {
        block.clear();
        for (int n = 0; n < 65536 && line < lines; ++n, ++line)
            for (int ch = 1; ch <= kChannels; ++ch) {
                const uint16_t v = uint16_t(Raw(ch, line));
                block.push_back(uint8_t(v & 0xFF));
                block.push_back(uint8_t(v >> 8));
            }
        ok = platform::WriteFile(h, block.data(), int64_t(block.size())) == int64_t(block.size());
    }
    platform::CloseFile(h);
    return ok;
}

// The reference: the same rows formatted with std::to_chars and written in
// 1 MiB pieces.
bool WritePlain(const std::string& path, int64_t lines)
{
    const platform::FileHandle h = platform::OpenFile(path, platform::FileAccess::CreateReadWrite);
    if (h == platform::kInvalidFile)
        return false;
    std::string out;
    out.reserve((1 << 20) + 4096);
    char text[400];
    bool ok = true;
    for (int64_t line = 0; ok && line < lines; ++line) {
        auto r = std::to_chars(text, text + sizeof text, line);
        out.append(text, size_t(r.ptr - text));
        for (int ch = 1; ch <= kChannels; ++ch) {
            out += ',';
            r = std::to_chars(text, text + sizeof text, Shown(ch, line), std::chars_format::fixed, 6);
            out.append(text, size_t(r.ptr - text));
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

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// The rows of an engine file: what follows its title row.
bool SameRows(const std::string& engine, const std::string& plain)
{
    std::FILE* a = std::fopen(engine.c_str(), "rb");
    std::FILE* b = std::fopen(plain.c_str(), "rb");
    bool same = a && b;
    // Skip the header block and the title row ("Point,...").
    char line[4096];
    while (same && std::fgets(line, sizeof line, a))
        if (std::string(line).rfind("Point,", 0) == 0)
            break;
    std::vector<char> x(1 << 20), y(1 << 20);
    while (same) {
        const size_t n = std::fread(x.data(), 1, x.size(), a);
        const size_t m = std::fread(y.data(), 1, y.size(), b);
        same = n == m && std::equal(x.begin(), x.begin() + long(n), y.begin());
        if (n == 0)
            break;
    }
    if (a)
        std::fclose(a);
    if (b)
        std::fclose(b);
    return same;
}

} // namespace

int main()
{
    const int64_t lines = bench::LinesWanted(10000000);
    const std::string dir = (std::filesystem::temp_directory_path() / "kx-bench-csv").string();
    std::filesystem::create_directories(dir);
    const std::string smf = dir + "/long.smf";
    const std::string csv = dir + "/long.csv";
    const std::string plain = dir + "/plain.csv";
    std::printf("CSV export: %lld samples x %d channels\n", static_cast<long long>(lines), kChannels);
    if (!WriteRecording(smf, lines)) {
        std::printf("skipped: the recording could not be written\n");
        return 0;
    }
    CMeasureFile::SetDeviceFactory(&MakeGeneric);

    // Each measured twice; the better time of each counts (the second run
    // finds the recording in the page cache like the first run of the other).
    double engine = 1e30;
    double reference = 1e30;
    for (int round = 0; round < 2; ++round) {
        auto t0 = Clock::now();
        if (!WritePlain(plain, lines)) {
            std::printf("the reference file could not be written\n");
            return 1;
        }
        reference = std::min(reference, Seconds(t0));
        CConvCSV conv;
        CsvOptions o;
        t0 = Clock::now();
        const int r = conv.ConvertFile(csv.c_str(), smf.c_str(), o, nullptr, nullptr);
        engine = std::min(engine, Seconds(t0));
        if (r != CConvCSV::kFileDone) {
            std::printf("conversion failed (%d): %s\n", r, conv.GetErrorText().c_str());
            return 1;
        }
        std::printf("round %d: engine %.2f s, to_chars loop %.2f s\n", round + 1, engine, reference);
    }
    const bool same = SameRows(csv, plain);
    std::printf("rows equal to the reference: %s\n", same ? "yes" : "NO");
    std::printf("engine:          %8.2f s  (%.1f ns per value, %.1f MB/s of CSV)\n", engine,
                engine * 1e9 / double(lines * kChannels),
                double(std::filesystem::file_size(csv)) / engine / 1e6);
    std::printf("to_chars loop:   %8.2f s\n", reference);
    std::printf("ratio loop/engine: %.3f (goal >= 0.9)\n", reference / engine);
    std::filesystem::remove_all(dir);
    return same ? 0 : 1;
}
