#pragma once
// What the recording-conditions records share: the device's setup block
// read whole (1,024 bytes on a TW8400, 256 on a TW2200) and written back,
// and one trigger kind and level per channel in the channels' AMP_INF.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "TW8400/DeviceExtTW2200.h"

class CDevTW2200;

struct BR_CHANNEL_TRIGGER {
    int32_t kind = 0; // 0 off, 1 below (OPEN), 2 above (CLOSE)
    float level = 0.0f;
    bool operator==(const BR_CHANNEL_TRIGGER&) const = default;
};

class CBRConditionBlock {
public:
    // The block of a device: false (block untouched) without a device, or
    // when it gives no block or one of a size neither family has.
    static bool Read(CDevTW2200* device, DEVICE_EXT_TW2200& block, int& size);
    // The block back with the flags the device takes it with; false when
    // the device refused it.
    static bool Write(CDevTW2200& device, const DEVICE_EXT_TW2200& block, int size, int flags);
    // Channels 1 .. the device's count: kind and level at the AMP_INF
    // offsets given. A level beyond the channel's trigger range is clamped
    // into it; an unused channel (or none at all) has kind 0.
    static std::vector<BR_CHANNEL_TRIGGER> LoadChannels(CDevTW2200& device, size_t kindAt, size_t levelAt);
    static void SaveChannels(CDevTW2200& device, const std::vector<BR_CHANNEL_TRIGGER>& channels, size_t kindAt,
                             size_t levelAt);
    // A level clamped into the channel's trigger range (unchanged without a channel).
    static float ClampLevel(CDevTW2200& device, int ch, float level);
};
