#pragma once
// Texts of the device core in the "Gaugeworks" string table. Ids are
// append-only: a number once given keeps its text for good.

#include <cstdint>
#include <string>

inline constexpr uint32_t IDS_VALUE_DISP_FORMAT = 5273;

// String id of each last-error code 0 to 36 of a device; 0 where the code has
// no text.
uint32_t DeviceErrorStringId(int code);

// The text of a device-core string id in the current language; registers the
// device-core strings on first use.
std::string DeviceString(uint32_t id);

void RegisterDeviceStrings();
