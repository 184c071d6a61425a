#pragma once
// ANA_INF: the 64-byte settings record of an analysis device, stored whole in
// the project and analysis settings files. Every field is a little-endian
// int32 at a fixed offset.

#include <cstdint>

#include "platform/core/Bytes.h"

struct ANA_INF : platform::ByteRecord<64> {
    static constexpr int32_t kDefaultAverage = 0;
    static constexpr int32_t kDefaultStep = 100;
    static constexpr int32_t kDefaultFrame = 1024;
    // The frame sizes the transform can take (65535 from the dialog is
    // raised to a frame of 65536); 0 stands for the default.
    static constexpr int32_t kMinFrame = 2;
    static constexpr int32_t kMaxFrame = 65536;
    // The average count the settings dialog accepts.
    static constexpr int32_t kMaxAverage = 16384;

    // Average 0, step 100, frame 1024, every other field 0.
    static ANA_INF MakeDefault();

    int32_t GetReserved0() const { return I32(0); }
    void SetReserved0(int32_t v) { SetI32(0, v); }
    int32_t GetReserved4() const { return I32(4); }
    void SetReserved4(int32_t v) { SetI32(4, v); }
    // Frames averaged beyond the first.
    int32_t GetAverageCount() const { return I32(8); }
    void SetAverageCount(int32_t v) { SetI32(8, v); }
    // Shift from one frame to the next in percent of the frame; the overlap
    // the user sees is 100 minus this.
    int32_t GetFrameStep() const { return I32(12); }
    void SetFrameStep(int32_t v) { SetI32(12, v); }
    // Samples per frame; 0 means 1024.
    int32_t GetFrameSize() const { return I32(16); }
    void SetFrameSize(int32_t v) { SetI32(16, v); }
    // 1 centred on the position, 2 starting at it, any other ending at it.
    int32_t GetPositionMode() const { return I32(20); }
    void SetPositionMode(int32_t v) { SetI32(20, v); }
    int32_t GetThumbnail() const { return I32(24); }
    void SetThumbnail(int32_t v) { SetI32(24, v); }

    bool IsAverageCountValid() const { return GetAverageCount() >= 0 && GetAverageCount() <= kMaxAverage; }
    bool IsFrameStepValid() const { return GetFrameStep() >= 1 && GetFrameStep() <= 100; }
    bool IsFrameSizeValid() const
    {
        return GetFrameSize() == 0 || (GetFrameSize() >= kMinFrame && GetFrameSize() <= kMaxFrame);
    }
    bool IsValid() const { return IsAverageCountValid() && IsFrameStepValid() && IsFrameSizeValid(); }
    // Puts the default into every field that is out of range; true when
    // nothing had to change.
    bool Repair();
};
static_assert(ANA_INF::kSize == 64);
