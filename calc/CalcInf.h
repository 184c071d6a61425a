#pragma once
// The settings record of a calculation channel, CALC_INF (512 bytes), and the
// two older stored forms it is converted from. All are stored whole in the
// project and analysis settings files, so every field sits at a fixed
// little-endian offset; texts keep their CP932 bytes.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Bytes.h"

enum CALC_TYPE : int32_t {
    CALC_TYPE_ARITHMETIC = 0,
    CALC_TYPE_POWER = 1,
    CALC_TYPE_SQRT = 2,
    CALC_TYPE_ABS = 3,
    CALC_TYPE_LOG10 = 4,
    CALC_TYPE_EXP = 5,
    CALC_TYPE_RMS = 6,
    CALC_TYPE_TRIG = 7,
    CALC_TYPE_MOVING_AVERAGE = 8,
    CALC_TYPE_FORMULA = 9,
};

// Passed along to nested evaluations; changes no value.
using CALC_MODE = int32_t;

// Result codes of an evaluation. A formula channel whose check failed answers
// the check's code (1001-1019, or 1099 before its first check).
enum : int32_t {
    CALC_OK = 0,
    CALC_ERROR_SYNTAX = -1, // also an argument no function can take (a negative rmsx count)
    CALC_ERROR_RECURSIVE = -2,
    CALC_ERROR_DEVICE = -3,
    CALC_ERROR_CHANNEL = -4,
    CALC_ERROR_SAMPLE = -5,
    CALC_ERROR_FUNCCH = -6,
    CALC_ERROR_MEMORY = -7,
    CALC_ERROR_DATA = -8,
};

struct CALC_INF : platform::ByteRecord<512> {
    static constexpr size_t kFormulaOffset = 56;
    static constexpr size_t kFormulaSize = 162;
    static constexpr size_t kCommentOffset = 218;
    static constexpr size_t kCommentSize = 42;
    static constexpr size_t kUnitOffset = 260;
    static constexpr size_t kUnitSize = 20;
    static constexpr int32_t kMaxPoints = 1000;
    static constexpr int32_t kMaxDecimalPlaces = 4;
    static constexpr uint32_t kDefaultColour = 255; // pure red

    // A new record of a kind, with that kind's defaults.
    static CALC_INF MakeDefault(CALC_TYPE type);

    int32_t GetReserved() const { return I32(0); }
    void SetReserved(int32_t v) { SetI32(0, v); }
    int32_t GetType() const { return I32(4); }
    void SetType(int32_t v) { SetI32(4, v); }
    int32_t GetDeviceIndex() const { return I32(8); } // 0-based
    void SetDeviceIndex(int32_t v) { SetI32(8, v); }
    int32_t GetChannel() const { return I32(12); } // 1-based
    void SetChannel(int32_t v) { SetI32(12, v); }
    int32_t GetUnitCode() const { return I32(16); }
    void SetUnitCode(int32_t v) { SetI32(16, v); }
    // Kind 0: the operator; kind 7: the function; kind 9: the last check result.
    int32_t GetSubType() const { return I32(20); }
    void SetSubType(int32_t v) { SetI32(20, v); }
    double GetA() const { return F64(24); }
    void SetA(double v) { SetF64(24, v); }
    int32_t GetPoints() const { return I32(24); } // kind 8 keeps its points where A is
    void SetPoints(int32_t v) { SetF64(24, 0.0); SetI32(24, v); }
    double GetB() const { return F64(32); }
    void SetB(double v) { SetF64(32, v); }
    double GetC() const { return F64(40); }
    void SetC(double v) { SetF64(40, v); }
    int32_t GetChannel2() const { return I32(48); }
    void SetChannel2(int32_t v) { SetI32(48, v); }
    double GetScaleMax() const { return F64(280); }
    void SetScaleMax(double v) { SetF64(280, v); }
    double GetScaleMin() const { return F64(288); }
    void SetScaleMin(double v) { SetF64(288, v); }
    uint32_t GetColour() const { return U32(296); }
    void SetColour(uint32_t v) { SetU32(296, v); }
    int32_t GetDecimalPlaces() const { return I32(300); }
    void SetDecimalPlaces(int32_t v) { SetI32(300, v); }

    // The formula is ASCII in practice; it is kept and given as its raw bytes.
    std::string GetFormula() const;
    bool SetFormula(std::string_view text); // false when cut to fit
    std::string GetComment() const; // UTF-8
    bool SetComment(std::string_view utf8);
    std::string GetUnit() const; // UTF-8
    bool SetUnit(std::string_view utf8);

    // True when the record can be used as it stands: a known kind with a
    // known operator or function, points 1 to 1000 for the moving average,
    // decimal places 0 to 4, and every text field terminated inside it.
    bool IsValid() const;
};
static_assert(CALC_INF::kSize == 512, "CALC_INF is a 512-byte record");

// The form stored by version 24: 296 bytes.
struct CALC_INF_V24 : platform::ByteRecord<296> {
    static constexpr size_t kFormulaOffset = 52;
    static constexpr size_t kFormulaSize = 162;
    static constexpr size_t kCommentOffset = 214;
    static constexpr size_t kUnitOffset = 256;
    static constexpr size_t kScaleMaxOffset = 276;
    static constexpr size_t kScaleMinOffset = 284;
    static constexpr size_t kColourOffset = 292;
};
static_assert(CALC_INF_V24::kSize == 296, "CALC_INF_V24 is a 296-byte record");

// The form stored by version 17: 214 bytes, with an 80-byte formula.
struct CALC_INF_V17 : platform::ByteRecord<214> {
    static constexpr size_t kFormulaOffset = 52;
    static constexpr size_t kFormulaSize = 80;
    static constexpr size_t kCommentOffset = 132;
    static constexpr size_t kUnitOffset = 174;
    static constexpr size_t kScaleMaxOffset = 194;
    static constexpr size_t kScaleMinOffset = 202;
    static constexpr size_t kColourOffset = 210;
};
static_assert(CALC_INF_V17::kSize == 214, "CALC_INF_V17 is a 214-byte record");

// Reads a stored record of any version from its bytes: the length names the
// version (512, 296 or 214 bytes); older ones are converted. False, with
// target untouched, for another length or a record that is not valid.
bool LoadCalcInf(const uint8_t* bytes, size_t length, CALC_INF& target);

// Converts an older record; null (and target untouched) when one of its
// text fields is not terminated inside the field.
CALC_INF* ConvertCalcInf(const CALC_INF_V24& source, CALC_INF& target);
CALC_INF* ConvertCalcInf(const CALC_INF_V17& source, CALC_INF& target);
