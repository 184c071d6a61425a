#pragma once
// What the fuzz targets that take their input as a file share.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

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
// an INI there, so that no setting of the machine steers the runs.
struct Scratch {
    std::filesystem::path dir;
    std::string input, output;
    Scratch(const char* prefix, const char* inputName)
    {
        std::random_device rd;
        dir = std::filesystem::temp_directory_path() / (std::string(prefix) + std::to_string(rd()));
        std::filesystem::create_directories(dir);
        input = (dir / inputName).string();
        output = (dir / "out.smf").string();
        platform::SetIniFileOverride((dir / "korundex.ini").string());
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

// Reports a broken conversion and stops the run.
[[noreturn]] inline void Broken(const char* what)
{
    std::fprintf(stderr, "converted file broken: %s\n", what);
    std::abort();
}

} // namespace fuzzing
