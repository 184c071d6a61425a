#pragma once
// The Analysis library's string table (module "Analysis").

#include <cstdint>
#include <string>

inline constexpr const char* kAnalysisStringModule = "Analysis";

enum : uint32_t {
    IDS_ANALYSIS_DEVICE_NAME = 100,
    IDS_LINEAR_SPECTRUM = 40001,
    IDS_POWER_SPECTRUM = 40002,
    IDS_RMS_SPECTRUM = 40003,
    IDS_POWER_SPECTRUM_DENSITY = 40004,
    IDS_WINDOW_RECTANGULAR = 40101,
    IDS_WINDOW_HANNING = 40102,
    IDS_WINDOW_HAMMING = 40103,
};

// Registers the table once per process; later calls do nothing.
void RegisterAnalysisStrings();
// A text of the table in the current language (registering it first).
std::string LoadAnalysisString(uint32_t id);
