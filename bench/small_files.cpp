// Many small files, as a user opens them one after another: the CSV import
// of a file of 20 lines (the import window reads such a file three times,
// the import once more), and the reading of a measurement file whose device
// keeps 300 channel records (a TW8400 device's), every record in order as
// a device opening it asks for them. Each is timed over a few thousand
// files; KX_BENCH_LINES sets the count. Figures only: there is no
// reference to compare with in the same run.

#include "bench/BenchSupport.h"
#include "framework/DevGeneric.h"
#include "framework/FileGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/tests/SmfBuilder.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using bench::Clock;
using bench::Seconds;

double ImportsPerSecond(const std::string& dir, int64_t count)
{
    const std::string csv = dir + "/small.csv";
    const std::string smf = dir + "/small.smf";
    std::string text;
    for (int line = 0; line < 20; ++line)
        text += std::to_string(line) + ",1.5," + std::to_string(-line) + ",2.25\n";
    smftest::WriteBytes(csv, std::vector<uint8_t>(text.begin(), text.end()));
    const auto start = Clock::now();
    for (int64_t i = 0; i < count; ++i) {
        CFileGeneric import;
        if (import.ScanChannelCount(csv.c_str(), ',', 0) != 4 || import.Import(csv.c_str(), smf.c_str(), 0) != 0) {
            std::printf("the import failed: %s\n", import.GetErrorText().c_str());
            return 0;
        }
        std::filesystem::remove(smf);
    }
    return double(count) / Seconds(start);
}

double ChannelWalksPerSecond(const std::string& dir, int64_t count)
{
    smftest::FileSpec spec;
    smftest::DeviceSpec device;
    device.channels.assign(300, smftest::ChannelSpec{});
    device.samples = 2;
    device.data = smftest::Lines16(2, 300, 0);
    spec.devices.push_back(device);
    const std::string path = dir + "/channels.smf";
    smftest::WriteBytes(path, smftest::BuildSmf(spec));
    const auto start = Clock::now();
    for (int64_t i = 0; i < count; ++i) {
        CMeasureFile file;
        if (!file.Open(path.c_str())) {
            std::printf("the file does not open: %s\n", file.GetErrorText().c_str());
            return 0;
        }
        for (int ch = 0; ch < 300; ++ch) {
            AMP_INF amp;
            if (!file.GetAmpInf(0, ch, amp)) {
                std::printf("channel record %d is not read\n", ch + 1);
                return 0;
            }
        }
    }
    return double(count) / Seconds(start);
}

} // namespace

int main()
{
    const int64_t count = bench::LinesWanted(2000);
    const std::string dir = (std::filesystem::temp_directory_path() / "kx-bench-small-files").string();
    std::filesystem::create_directories(dir);
    std::printf("CSV import of a file of 20 lines x 4 columns (counted, then imported): %.0f files/s\n",
                ImportsPerSecond(dir, count));
    std::printf("all 300 channel records of a measurement file, in order:               %.1f files/s\n",
                ChannelWalksPerSecond(dir, count / 20));
    std::filesystem::remove_all(dir);
    return 0;
}
