#pragma once
// tDevTriggerInf: the 128-byte trigger set-up of a device: pre-trigger
// history, repeat, and the start and stop conditions. The settings windows
// fill one, the device keeps its own copy (SetTriggerInf, GetTriggerInf) and
// the reception code reads it for every value. Bytes 20, 36, 52, 68, 84, 100
// and 124 carry nothing the device reads; they are kept as they come.

#include <cstddef>
#include <cstdint>

#include "platform/core/Bytes.h"

struct tDevTriggerInf : platform::ByteRecord<128> {
    // Start trigger modes.
    static constexpr int32_t kStartNone = 0;
    static constexpr int32_t kStartLevel = 1;
    // Stop trigger modes.
    static constexpr int32_t kStopNone = 0;
    static constexpr int32_t kStopLevel = 1;
    static constexpr int32_t kStopLineCount = 2;

    // The condition blocks that are copied whole from a set-up: the start's
    // device, channel and levels, and the stop's.
    static constexpr size_t kStartBlockOffset = 24;
    static constexpr size_t kStopBlockOffset = 72;
    static constexpr size_t kConditionBlockSize = 40;
    // Pre-trigger on, its length, repeat on, repeat count.
    static constexpr size_t kHeadSize = 16;

    int32_t GetPreTriggerOn() const { return I32(0); }
    void SetPreTriggerOn(int32_t v) { SetI32(0, v); }
    int32_t GetPreTriggerLength() const { return I32(4); } // lines
    void SetPreTriggerLength(int32_t v) { SetI32(4, v); }
    // After a stop trigger the recording re-arms, up to the repeat count.
    int32_t GetRepeatOn() const { return I32(8); }
    void SetRepeatOn(int32_t v) { SetI32(8, v); }
    int32_t GetRepeatCount() const { return I32(12); }
    void SetRepeatCount(int32_t v) { SetI32(12, v); }

    int32_t GetStartMode() const { return I32(16); }
    void SetStartMode(int32_t v) { SetI32(16, v); }
    int32_t GetStartDevice() const { return I32(24); } // index of the device whose channel starts
    void SetStartDevice(int32_t v) { SetI32(24, v); }
    int32_t GetStartChannel() const { return I32(28); } // from 1
    void SetStartChannel(int32_t v) { SetI32(28, v); }
    int32_t GetStartRisingOn() const { return I32(32); }
    void SetStartRisingOn(int32_t v) { SetI32(32, v); }
    double GetStartRisingLevel() const { return F64(40); }
    void SetStartRisingLevel(double v) { SetF64(40, v); }
    int32_t GetStartFallingOn() const { return I32(48); }
    void SetStartFallingOn(int32_t v) { SetI32(48, v); }
    double GetStartFallingLevel() const { return F64(56); }
    void SetStartFallingLevel(double v) { SetF64(56, v); }

    int32_t GetStopMode() const { return I32(64); }
    void SetStopMode(int32_t v) { SetI32(64, v); }
    int32_t GetStopDevice() const { return I32(72); }
    void SetStopDevice(int32_t v) { SetI32(72, v); }
    int32_t GetStopChannel() const { return I32(76); }
    void SetStopChannel(int32_t v) { SetI32(76, v); }
    int32_t GetStopRisingOn() const { return I32(80); }
    void SetStopRisingOn(int32_t v) { SetI32(80, v); }
    double GetStopRisingLevel() const { return F64(88); }
    void SetStopRisingLevel(double v) { SetF64(88, v); }
    int32_t GetStopFallingOn() const { return I32(96); }
    void SetStopFallingOn(int32_t v) { SetI32(96, v); }
    double GetStopFallingLevel() const { return F64(104); }
    void SetStopFallingLevel(double v) { SetF64(104, v); }
    int64_t GetStopLineCount() const { return I64(112); } // stop mode 2
    void SetStopLineCount(int64_t v) { SetI64(112, v); }

    // In a device's own copy: 1 when the start trigger belongs to another
    // device and this one waits for it.
    int32_t GetStartedElsewhere() const { return I32(120); }
    void SetStartedElsewhere(int32_t v) { SetI32(120, v); }
};
static_assert(sizeof(tDevTriggerInf) == 128, "tDevTriggerInf is a 128-byte record");
