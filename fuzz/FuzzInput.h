#pragma once
// What the fuzz targets that take their input as a file share.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "framework/PluginLoader.h"
#include "platform/core/Profile.h"

namespace fuzzing {

// Writes the fuzzer's bytes to path; false when the file cannot be written.
inline bool WriteInput(const std::string& path, const uint8_t* data, size_t size)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = size == 0 || std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

// A folder of the run's own with the input file and the output file, and
// an INI there, so that no setting of the machine steers the runs and
// nothing the program writes lands outside the folder.
struct Scratch {
    std::filesystem::path dir;
    std::string input, output;
    // base: where the folder is made (the system's temporary folder unless given).
    Scratch(const char* prefix, const char* inputName, const std::filesystem::path& base = {})
    {
        std::random_device rd;
        dir = (base.empty() ? std::filesystem::temp_directory_path() : base) / (std::string(prefix) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        input = (dir / inputName).string();
        output = (dir / "out.smf").string();
        platform::SetIniFileOverride((dir / "korundex.ini").string());
        // Files the program keeps in its work folder (devices' record files)
        // stay in the run's folder too.
        platform::ProfileWriteString("FILE", "WORK_DIR", dir.string(), (dir / "korundex.ini").string());
    }
    ~Scratch()
    {
        platform::SetIniFileOverride("");
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
};

#ifdef KX_PLUGIN_DIR
// Loads the build's device plug-ins as the program loads them at its start,
// once per run, from the folder the run's INI names: the devices of a
// recording then come from the plug-in of their device code as they do in
// the program (the generic device for the others). The INI must be the
// run's own (a Scratch) for as long as devices are made.
inline void LoadDevicePlugins()
{
    static const int loaded = [] {
        platform::ProfileWriteString("Plugin", "PluginDir", KX_PLUGIN_DIR, platform::IniFilePath());
        return LoadPlugin();
    }();
    if (loaded < 2) {
        std::fprintf(stderr, "the device plug-ins of %s did not load\n", KX_PLUGIN_DIR);
        std::abort();
    }
}
#endif

// A folder in memory where the machine has one: for targets whose every
// input writes files that the program makes sure reach the disk.
inline std::filesystem::path MemoryFolder()
{
    std::error_code ec;
    return std::filesystem::is_directory("/dev/shm", ec) ? std::filesystem::path("/dev/shm")
                                                           : std::filesystem::temp_directory_path();
}

// Reports a broken conversion and stops the run.
[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "converted file broken: %s\n", what);
    std::abort();
}

} // namespace fuzzing
