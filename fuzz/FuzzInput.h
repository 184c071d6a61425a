#pragma once
// What the fuzz targets that take their input as a file share.

#include <cstdint>
#include <cstdio>
#include <string>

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

} // namespace fuzzing
