// The settings file a device keeps beside its temporary record file: written
// as a run starts, once the start has settled, when the trigger fires (on the
// reception's thread) and at the end; read when a left-over recording is
// rescued. A device of 300 channels, every one with its record.
//
// Against the reference of replacing a file of the same bytes in the same
// folder (WriteFileAtomic): what the settings add to the write is building
// them and their check sum; and the read against the write.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>

#include "RatioReporter.h"
#include "framework/RecordSettings.h"
#include "platform/core/File.h"

namespace {

std::string Folder()
{
    static const std::string dir = [] {
        std::random_device rd;
        const auto p = std::filesystem::temp_directory_path() / ("kx-bench-settings-" + std::to_string(rd()));
        std::filesystem::create_directories(p);
        return p.string();
    }();
    return dir;
}

CRecordSettings Settings300()
{
    CRecordSettings s;
    s.common.SetTagForIndex(0);
    s.common.SetDeviceCode(401);
    s.setup.assign(1024, 0x5A);
    s.channelSlots = 300;
    for (int ch = 1; ch <= 300; ++ch) {
        CRecordSettings::Channel c;
        c.number = ch;
        c.inf.SetTagForChannel(ch);
        c.inf.SetComment("channel " + std::to_string(ch));
        c.inf.SetCoeffA(0.0001);
        s.channels.push_back(c);
    }
    s.generalSampleTime = 10000;
    return s;
}

void BM_SettingsWrite(benchmark::State& state)
{
    const CRecordSettings s = Settings300();
    const std::string path = Folder() + "/$Korundex_Device_0_bench.set";
    for (auto _ : state)
        if (!s.Write(path))
            state.SkipWithError("the settings file cannot be written");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(path)));
}
BENCHMARK(BM_SettingsWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReplaceSameBytes(benchmark::State& state)
{
    const std::string path = Folder() + "/plain.bin";
    const std::string bytes(64 + 2336 + 1024 + 300 * (4 + 1130), '\x5A');
    for (auto _ : state)
        if (!platform::WriteFileAtomic(path, bytes))
            state.SkipWithError("the file cannot be written");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ReplaceSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SettingsRead(benchmark::State& state)
{
    const std::string path = Folder() + "/$Korundex_Device_0_read.set";
    if (!Settings300().Write(path)) {
        state.SkipWithError("the settings file cannot be written");
        return;
    }
    CRecordSettings read;
    for (auto _ : state)
        if (!read.Read(path))
            state.SkipWithError("the settings file cannot be read");
}
BENCHMARK(BM_SettingsRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter(
        "Ratios (time of the first / time of the second):",
        {{"BM_SettingsWrite/real_time", "BM_ReplaceSameBytes/real_time", "settings write / same bytes replaced"},
         {"BM_SettingsRead/real_time", "BM_SettingsWrite/real_time", "settings read / settings write"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::error_code ec;
    std::filesystem::remove_all(Folder(), ec);
    return 0;
}
