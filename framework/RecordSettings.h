#pragma once
// CRecordSettings: what saving a recording needs that a device's temporary
// record file does not hold (the device's common record and setup block,
// every channel's settings record, the device's channel slots and the
// sampling period the program asked for). A device keeps them in a small
// file beside its record file while it records, so that a recording cut off
// by a crash is rescued with its settings instead of raw counts.
//
// The file ("<record file name>.set" in place of ".tmp"), little-endian:
//   the 64-byte head (RECORD_SETTINGS_HEAD),
//   DEVICE_COMMON (2,336 bytes),
//   the setup block (the head's setup size),
//   one entry a channel: its number (4 bytes), then its AMP_INF (1,130 bytes).
// It is always replaced whole through a temporary file and a rename.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/DeviceCommon.h"
#include "platform/core/Bytes.h"

struct RECORD_SETTINGS_HEAD : platform::ByteRecord<64> {
    static constexpr size_t kTag = 0; // 16 bytes, "//KX-RECSET"
    static constexpr size_t kTagSize = 16;
    static constexpr size_t kVersion = 16;
    static constexpr size_t kHeadSize = 20;
    static constexpr size_t kCommonSize = 24;
    static constexpr size_t kSetupSize = 28;
    static constexpr size_t kChannelSlots = 32;
    static constexpr size_t kChannelCount = 36;
    static constexpr size_t kChannelRecordSize = 40;
    static constexpr size_t kGeneralSampleTime = 44; // microseconds
    static constexpr size_t kBodyLength = 48;        // 64-bit: the bytes behind the head
    static constexpr size_t kBodyCrc = 56;           // CRC-32 of those bytes (Checksum)
};
static_assert(sizeof(RECORD_SETTINGS_HEAD) == 64, "RECORD_SETTINGS_HEAD is a 64-byte record");

class CRecordSettings {
public:
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kMaxSetupSize = 65536;
    // Channel numbers end at 999 (a channel record's tag has room for three digits).
    static constexpr int32_t kMaxChannelSlots = 999;
    static constexpr int64_t kEntrySize = 4 + int64_t(AMP_INF::kSize);
    static constexpr int64_t kMaxFileSize = int64_t(RECORD_SETTINGS_HEAD::kSize) + int64_t(DEVICE_COMMON::kSize) +
                                            kMaxSetupSize + kMaxChannelSlots * kEntrySize;

    struct Channel {
        int32_t number = 0; // 1 .. channel slots
        AMP_INF inf;
    };

    DEVICE_COMMON common;
    std::vector<uint8_t> setup;
    int32_t channelSlots = 0;
    std::vector<Channel> channels; // in rising channel order
    uint32_t generalSampleTime = 0;

    // The settings file that belongs to a record file.
    static std::string PathFor(const std::string& recordFile);
    // Removes the settings file of a record file, if there is one.
    static bool RemoveFor(const std::string& recordFile, std::string* error = nullptr);
    // A settings file name as devices give them (no folder).
    static bool IsSettingsName(const std::string& name);

    // Replaces the file at path; false with why in error.
    bool Write(const std::string& path, std::string* error = nullptr) const;
    // Reads a file written by Write, checking every size, count and number
    // against what the file holds; false with why in error (this object is
    // then left as it was).
    bool Read(const std::string& path, std::string* error = nullptr);
    // The entry of a channel number; null when the file has none.
    const AMP_INF* Find(int32_t number) const;

    // The CRC-32 (the polynomial of zip and PNG) the head keeps of the body:
    // a file damaged on the disk is told from one this program wrote.
    static uint32_t Checksum(const uint8_t* p, size_t n);
};
