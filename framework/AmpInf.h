#pragma once
// AMP_INF: the 1,130-byte settings record of one channel, written whole as
// the channel's "//CHINF-" section of a measurement file. A reader needs only
// this record: physical value = A x raw + B, unit text at 1024, decimal
// places at 1034. Bytes without an accessor belong to the device library
// that owns the channel and are carried unchanged.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

struct AMP_INF : platform::ByteRecord<1130> {
    static constexpr size_t kTagSize = 12;
    static constexpr size_t kCommentOffset = 16;
    static constexpr size_t kCommentSize = 42;
    static constexpr size_t kAmpTypeOffset = 58;
    static constexpr size_t kUserUnitSize = 10;
    static constexpr size_t kFileUnitSize = 10;
    // Bytes that follow the 16-byte section head.
    static constexpr int32_t kBodyLength = 1114;

    // "//CHINF-" and the channel number with at least two digits.
    void SetTagForChannel(int32_t channel);
    std::string GetTag() const;

    int32_t GetLength() const { return I32(12); }
    void SetLength(int32_t v) { SetI32(12, v); }
    std::string GetComment() const; // UTF-8
    void SetComment(std::string_view utf8);
    int32_t GetAmpType() const { return I32(kAmpTypeOffset); }
    void SetAmpType(int32_t v) { SetI32(kAmpTypeOffset, v); }
    // AMP_INPUT: 0 off, 1 on (other values are the device library's).
    int32_t GetInput() const { return I32(66); }
    void SetInput(int32_t v) { SetI32(66, v); }
    // Channels of logic inputs: one word per input bit (0 .. 15), non-zero
    // when the sheets draw that bit as a lane of its own.
    static constexpr size_t kLaneEnableOffset = 700;
    static constexpr int kLaneCount = 16;
    int32_t GetLaneEnable(int bit) const
    {
        return bit >= 0 && bit < kLaneCount ? I32(kLaneEnableOffset + 4 * size_t(bit)) : 0;
    }
    void SetLaneEnable(int bit, int32_t on)
    {
        if (bit >= 0 && bit < kLaneCount)
            SetI32(kLaneEnableOffset + 4 * size_t(bit), on);
    }
    uint32_t GetColor() const { return U32(766); } // COLORREF 0x00BBGGRR
    void SetColor(uint32_t v) { SetU32(766, v); }
    int32_t GetUserScaleOn() const { return I32(770); }
    void SetUserScaleOn(int32_t v) { SetI32(770, v); }
    // 0 two-point scale, 1 gain and offset, other values no user scale.
    int32_t GetUserScaleMode() const { return I32(774); }
    void SetUserScaleMode(int32_t v) { SetI32(774, v); }
    double GetX1() const { return F64(778); }
    void SetX1(double v) { SetF64(778, v); }
    double GetX2() const { return F64(786); }
    void SetX2(double v) { SetF64(786, v); }
    double GetY1() const { return F64(794); }
    void SetY1(double v) { SetF64(794, v); }
    double GetY2() const { return F64(802); }
    void SetY2(double v) { SetF64(802, v); }
    double GetUserGain() const { return F64(810); }
    void SetUserGain(double v) { SetF64(810, v); }
    double GetUserOffset() const { return F64(818); }
    void SetUserOffset(double v) { SetF64(818, v); }
    double GetDispUpper() const { return F64(826); }
    void SetDispUpper(double v) { SetF64(826, v); }
    double GetDispLower() const { return F64(834); }
    void SetDispLower(double v) { SetF64(834, v); }
    // -1 the user unit text; 0 the amplifier's standard unit; else a unit code
    // (prefix index in the high 16 bits, unit index in the low 16 bits).
    int32_t GetUnitCode() const { return I32(842); }
    void SetUnitCode(int32_t v) { SetI32(842, v); }
    std::string GetUserUnit() const; // UTF-8
    void SetUserUnit(std::string_view utf8);
    double GetCoeffA() const { return F64(1008); }
    void SetCoeffA(double v) { SetF64(1008, v); }
    double GetCoeffB() const { return F64(1016); }
    void SetCoeffB(double v) { SetF64(1016, v); }
    // At most 9 bytes; byte 9 is always 0.
    std::string GetFileUnit() const;
    void SetFileUnit(std::string_view utf8);
    int32_t GetDecPoint() const { return I32(1034); }
    void SetDecPoint(int32_t v) { SetI32(1034, v); }
};
static_assert(sizeof(AMP_INF) == 1130, "AMP_INF is a 1,130-byte record");
