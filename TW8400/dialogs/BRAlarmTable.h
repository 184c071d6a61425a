#pragma once
// BR_ALARM_TABLE: the alarms of the instrument's own recording as the
// recording-conditions sheet edits them: how often a level must be passed,
// the alarm output, two groups of four flags (the TW2200 family's start and
// end alarm flags) and, per channel, four alarms with their kind, level,
// output module, output channel and in-use flag. Load copies it out of the
// device, Save back; the alarm pages edit it in place.

#include <cstddef>
#include <cstdint>

#include "platform/core/Bytes.h"

class CDevTW2200;

struct BR_ALARM_TABLE : platform::ByteRecord<20416> {
    static constexpr int kChannels = 300;
    static constexpr int kAlarms = 4;
    static constexpr size_t kPassCount = 0;
    static constexpr size_t kOutputCode = 4;
    static constexpr size_t kFlagGroup = 8; // + 4 group
    static constexpr size_t kFirstBlock = 16;
    static constexpr size_t kBlockSize = 68;
    // Within a channel's block, each an array of four.
    static constexpr size_t kKind = 0;
    static constexpr size_t kLevel = 16;
    static constexpr size_t kModule = 32;
    static constexpr size_t kOutputChannel = 48;
    static constexpr size_t kUsed = 64;

    int32_t GetPassCount() const { return I32(kPassCount); }
    void SetPassCount(int32_t v) { SetI32(kPassCount, v); }
    int32_t GetOutputCode() const { return I32(kOutputCode); }
    void SetOutputCode(int32_t v) { SetI32(kOutputCode, v); }
    // Group 0 or 1, flag 0 .. 3; anything else reads 0 and is not written.
    uint8_t GetFlag(int group, int i) const { return InGroup(group, i) ? U8(kFlagGroup + 4 * size_t(group) + size_t(i)) : 0; }
    void SetFlag(int group, int i, uint8_t on)
    {
        if (InGroup(group, i))
            SetU8(kFlagGroup + 4 * size_t(group) + size_t(i), on ? 1 : 0);
    }

    // Channels count from 1, alarms from 0; outside them reads 0 and writes nothing.
    int32_t GetKind(int ch, int a) const { return Has(ch, a) ? I32(At(ch, kKind, a, 4)) : 0; }
    void SetKind(int ch, int a, int32_t kind)
    {
        if (!Has(ch, a))
            return;
        SetI32(At(ch, kKind, a, 4), kind);
        SetU8(At(ch, kUsed, a, 1), kind != 0 ? 1 : 0);
    }
    float GetLevel(int ch, int a) const { return Has(ch, a) ? F32(At(ch, kLevel, a, 4)) : 0.0f; }
    void SetLevel(int ch, int a, float v) { if (Has(ch, a)) SetF32(At(ch, kLevel, a, 4), v); }
    int32_t GetModule(int ch, int a) const { return Has(ch, a) ? I32(At(ch, kModule, a, 4)) : 0; }
    void SetModule(int ch, int a, int32_t v) { if (Has(ch, a)) SetI32(At(ch, kModule, a, 4), v); }
    int32_t GetOutputChannel(int ch, int a) const { return Has(ch, a) ? I32(At(ch, kOutputChannel, a, 4)) : 0; }
    void SetOutputChannel(int ch, int a, int32_t v) { if (Has(ch, a)) SetI32(At(ch, kOutputChannel, a, 4), v); }
    uint8_t GetUsed(int ch, int a) const { return Has(ch, a) ? U8(At(ch, kUsed, a, 1)) : 0; }
    void SetUsed(int ch, int a, uint8_t on) { if (Has(ch, a)) SetU8(At(ch, kUsed, a, 1), on ? 1 : 0); }
    // A channel's 68 bytes, whole.
    void GetBlock(int ch, uint8_t out[kBlockSize]) const { if (Has(ch, 0)) GetBytes(Block(ch), out, kBlockSize); }
    void SetBlock(int ch, const uint8_t in[kBlockSize]) { if (Has(ch, 0)) SetBytes(Block(ch), in, kBlockSize); }

    // The device's alarms into the table, and back. kind is the start (0)
    // or end (2) condition whose own flags go with it; the other kind's
    // flags are left as they are. False without a device or its block.
    bool Load(CDevTW2200* device, int kind);
    bool Save(CDevTW2200* device, int kind) const;

private:
    static bool InGroup(int group, int i) { return group >= 0 && group <= 1 && i >= 0 && i < kAlarms; }
    static bool Has(int ch, int a) { return ch >= 1 && ch <= kChannels && a >= 0 && a < kAlarms; }
    static size_t Block(int ch) { return kFirstBlock + kBlockSize * size_t(ch - 1); }
    static size_t At(int ch, size_t field, int a, size_t width) { return Block(ch) + field + width * size_t(a); }
};
static_assert(sizeof(BR_ALARM_TABLE) == 20416, "BR_ALARM_TABLE is a 20,416-byte record");
