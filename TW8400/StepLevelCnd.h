#pragma once
// STEP_LEVEL_CND: the 424-byte step-level conditions of the instrument's own
// recording: the channel watched and fifteen steps, each a trigger level, the
// range around it that still counts as the step, how many points to store
// and whether the step is on. The device keeps it inside its setup block and
// the recording-conditions sheet edits a copy.

#include <cstddef>
#include <cstdint>

#include "TW8400/DriverRecords.h"
#include "platform/core/Bytes.h"

struct STEP_LEVEL_CND : platform::ByteRecord<424> {
    static constexpr int kSteps = 15;
    static constexpr size_t kChannel = 0;
    static constexpr size_t kFirstStep = 4;
    static constexpr size_t kStepSize = 28;
    // Within a step.
    static constexpr size_t kTriggerLevel = 0;
    static constexpr size_t kAcceptableRange = 8;
    static constexpr size_t kStoredCount = 16;
    static constexpr size_t kEnable = 24;

    int32_t GetChannel() const { return I32(kChannel); }
    void SetChannel(int32_t ch) { SetI32(kChannel, ch); }
    // Steps count from 1; a step outside 1..15 reads 0 and is not written.
    double GetTriggerLevel(int n) const { return InRange(n) ? F64(Step(n) + kTriggerLevel) : 0.0; }
    bool SetTriggerLevel(int n, double v) { return InRange(n) && (SetF64(Step(n) + kTriggerLevel, v), true); }
    double GetAcceptableRange(int n) const { return InRange(n) ? F64(Step(n) + kAcceptableRange) : 0.0; }
    bool SetAcceptableRange(int n, double v) { return InRange(n) && (SetF64(Step(n) + kAcceptableRange, v), true); }
    int64_t GetStoredCount(int n) const { return InRange(n) ? I64(Step(n) + kStoredCount) : 0; }
    bool SetStoredCount(int n, int64_t v) { return InRange(n) && (SetI64(Step(n) + kStoredCount, v), true); }
    int32_t GetEnable(int n) const { return InRange(n) && I32(Step(n) + kEnable) == 1 ? 1 : 0; }
    bool SetEnable(int n, int32_t on) { return InRange(n) && (SetI32(Step(n) + kEnable, on ? 1 : 0), true); }

    // The driver's form (what SIS sends and IIS answers) and back.
    TW2DRV_INF_STEP_LEVEL ToDriver() const
    {
        TW2DRV_INF_STEP_LEVEL out;
        out.channel = GetChannel();
        for (int n = 1; n <= kSteps; ++n) {
            out.step[n - 1].triggerLevel = GetTriggerLevel(n);
            out.step[n - 1].acceptableRange = GetAcceptableRange(n);
            out.step[n - 1].storedCount = GetStoredCount(n);
            out.step[n - 1].enable = GetEnable(n);
        }
        return out;
    }
    static STEP_LEVEL_CND FromDriver(const TW2DRV_INF_STEP_LEVEL& in)
    {
        STEP_LEVEL_CND out;
        out.SetChannel(in.channel);
        for (int n = 1; n <= kSteps; ++n) {
            out.SetTriggerLevel(n, in.step[n - 1].triggerLevel);
            out.SetAcceptableRange(n, in.step[n - 1].acceptableRange);
            out.SetStoredCount(n, in.step[n - 1].storedCount);
            out.SetEnable(n, in.step[n - 1].enable);
        }
        return out;
    }

private:
    static bool InRange(int n) { return n >= 1 && n <= kSteps; }
    static size_t Step(int n) { return kFirstStep + kStepSize * size_t(n - 1); }
};
static_assert(sizeof(STEP_LEVEL_CND) == 424, "STEP_LEVEL_CND is a 424-byte record");
