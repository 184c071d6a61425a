#pragma once
// The record files that devices leave in the work folder while they record
// ("$Korundex_Device_<n>_<time>.tmp", each beginning with the device's
// 2,336-byte common record). Any found at start-up belong to a recording
// that did not end: the program offers to save or delete them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class DeviceTempFiles {
public:
    static constexpr std::string_view kPrefix = "$Korundex_Device_";
    static constexpr std::string_view kExtension = ".tmp";
    static constexpr size_t kCommonSize = 2336;
    static constexpr size_t kDeviceCodeOffset = 20;

    explicit DeviceTempFiles(std::string workDir) : m_workDir(std::move(workDir)) {}

    // The left-over record files (full paths, sorted by name) whose header
    // carries the device tag, with their device codes; the number found.
    int Check(std::vector<std::string>* names = nullptr, std::vector<int32_t>* codes = nullptr) const;
    // Deletes every file Check lists; false (with the files not deleted
    // named in error) when one stays.
    bool Delete(std::string* error = nullptr) const;

private:
    std::string m_workDir;
};
