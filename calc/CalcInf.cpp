/*
 * Turns stored bytes into a checked CALC_INF and gives new or edited records their contents.
 * LoadCalcInf picks the stored form by length alone, sends the two older forms through the shared
 * template Convert, and runs IsValid on the result before it touches the caller's record.
 * Conversion and validation both rest on IsTerminated, so a text field without a zero byte is
 * refused before it is read as text. Text setters zero a field before filling it, or leave that to
 * the platform helpers.
 */
#include "calc/CalcInf.h"

#include <cstring>

#include "platform/core/Text.h"

namespace {

// An empty text passes, as its first byte is the zero. The byte search also suits CP932, where no
// double-byte character contains a zero byte.
bool IsTerminated(const uint8_t* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

// Copies a text field into a field of the same or another size: cut without
// splitting a double-byte character, terminated, zero-padded.
void CopyText(const uint8_t* from, size_t fromSize, uint8_t* to, size_t toSize)
{
    const std::string_view raw = platform::RawField(from, fromSize);
    // One byte is held back for the terminator: a 162-byte field takes at most 161 bytes of text.
    const size_t length = platform::Cp932FitLength(raw, toSize - 1);
    std::memset(to, 0, toSize);
    std::memcpy(to, raw.data(), length);
}

// One template serves both older forms because their first 52 bytes are laid out alike; only the
// offsets from the formula on differ, and those come from Old.
template <typename Old>
CALC_INF* Convert(const Old& source, CALC_INF& target)
{
    const uint8_t* s = source.data();
    // Checked before target is cleared, so a refused source leaves it as it was.
    if (!IsTerminated(s + Old::kFormulaOffset, Old::kFormulaSize) ||
        !IsTerminated(s + Old::kCommentOffset, CALC_INF::kCommentSize) ||
        !IsTerminated(s + Old::kUnitOffset, CALC_INF::kUnitSize))
        return nullptr;
    target.Clear();
    target.SetReserved(0);
    target.SetType(source.I32(0));
    target.SetDeviceIndex(source.I32(4));
    target.SetChannel(source.I32(8));
    target.SetUnitCode(source.I32(12));
    // The older forms lack the leading reserved word, so fields move up by 4: old bytes 16 to 51
    // land at 20 to 55, right up to the formula at 56. A raw copy also carries the points of a
    // moving average, which share the bytes of A.
    target.SetBytes(20, s + 16, 36); // sub-kind to the unused word
    uint8_t* t = target.data();
    CopyText(s + Old::kFormulaOffset, Old::kFormulaSize, t + CALC_INF::kFormulaOffset, CALC_INF::kFormulaSize);
    CopyText(s + Old::kCommentOffset, CALC_INF::kCommentSize, t + CALC_INF::kCommentOffset, CALC_INF::kCommentSize);
    CopyText(s + Old::kUnitOffset, CALC_INF::kUnitSize, t + CALC_INF::kUnitOffset, CALC_INF::kUnitSize);
    target.SetScaleMax(source.F64(Old::kScaleMaxOffset));
    target.SetScaleMin(source.F64(Old::kScaleMinOffset));
    target.SetColour(source.U32(Old::kColourOffset));
    // The older forms end with the colour and hold no decimal places.
    target.SetDecimalPlaces(0);
    return &target;
}

} // namespace

CALC_INF CALC_INF::MakeDefault(CALC_TYPE type)
{
    CALC_INF r;
    r.SetType(type);
    r.SetDeviceIndex(0);
    r.SetChannel(1);
    r.SetUnitCode(-1);
    r.SetColour(kDefaultColour);
    switch (type) {
    case CALC_TYPE_ARITHMETIC:
        r.SetChannel2(1);
        r.SetA(1.0);
        r.SetB(1.0);
        break;
    case CALC_TYPE_POWER:
        r.SetA(1.0);
        r.SetB(1.0);
        break;
    case CALC_TYPE_SQRT:
    case CALC_TYPE_LOG10:
    case CALC_TYPE_EXP:
    case CALC_TYPE_RMS:
    case CALC_TYPE_TRIG:
        r.SetA(1.0);
        break;
    case CALC_TYPE_MOVING_AVERAGE:
        // The lowest count IsValid accepts; the header's SetPoints also clears the rest of A's
        // eight bytes.
        r.SetPoints(1);
        break;
    case CALC_TYPE_FORMULA:
        // The code a formula channel answers until its first check.
        r.SetSubType(1099);
        break;
    default:
        break;
    }
    return r;
}

std::string CALC_INF::GetFormula() const { return std::string(platform::RawField(data() + kFormulaOffset, kFormulaSize)); }

// A text over 161 bytes is stored cut and answered with false, so a caller that ignores the result
// keeps a shortened formula.
bool CALC_INF::SetFormula(std::string_view text)
{
    const size_t length = std::min(text.size(), kFormulaSize - 1);
    uint8_t* field = data() + kFormulaOffset;
    std::memset(field, 0, kFormulaSize);
    std::memcpy(field, text.data(), length);
    return length == text.size();
}

std::string CALC_INF::GetComment() const { return platform::GetCp932Field(data() + kCommentOffset, kCommentSize); }
bool CALC_INF::SetComment(std::string_view utf8) { return platform::PutCp932Field(data() + kCommentOffset, kCommentSize, utf8); }
std::string CALC_INF::GetUnit() const { return platform::GetCp932Field(data() + kUnitOffset, kUnitSize); }
bool CALC_INF::SetUnit(std::string_view utf8) { return platform::PutCp932Field(data() + kUnitOffset, kUnitSize, utf8); }

bool CALC_INF::IsValid() const
{
    const int32_t type = GetType();
    if (type < CALC_TYPE_ARITHMETIC || type > CALC_TYPE_FORMULA)
        return false;
    // The sub-type is limited for kinds 0 and 7 only; for a formula it holds a check result such
    // as 1099.
    if (type == CALC_TYPE_ARITHMETIC && (GetSubType() < 0 || GetSubType() > 3))
        return false;
    if (type == CALC_TYPE_TRIG && (GetSubType() < 0 || GetSubType() > 5))
        return false;
    if (type == CALC_TYPE_MOVING_AVERAGE && (GetPoints() < 1 || GetPoints() > kMaxPoints))
        return false;
    if (GetDecimalPlaces() < 0 || GetDecimalPlaces() > kMaxDecimalPlaces)
        return false;
    return IsTerminated(data() + kFormulaOffset, kFormulaSize) && IsTerminated(data() + kCommentOffset, kCommentSize) &&
           IsTerminated(data() + kUnitOffset, kUnitSize);
}

CALC_INF* ConvertCalcInf(const CALC_INF_V24& source, CALC_INF& target) { return Convert(source, target); }
CALC_INF* ConvertCalcInf(const CALC_INF_V17& source, CALC_INF& target) { return Convert(source, target); }

bool LoadCalcInf(const uint8_t* bytes, size_t length, CALC_INF& target)
{
    if (!bytes)
        return false;
    // Work goes into a local record, so a failure at a later step cannot leave target half filled.
    CALC_INF record;
    switch (length) {
    case CALC_INF::kSize:
        record.SetBytes(0, bytes, length);
        break;
    case CALC_INF_V24::kSize: {
        CALC_INF_V24 old;
        old.SetBytes(0, bytes, length);
        if (!ConvertCalcInf(old, record))
            return false;
        break;
    }
    case CALC_INF_V17::kSize: {
        CALC_INF_V17 old;
        old.SetBytes(0, bytes, length);
        if (!ConvertCalcInf(old, record))
            return false;
        break;
    }
    default:
        return false;
    }
    // Converted records need this too: Convert looks only at the text terminators, not at the kind
    // or the points.
    if (!record.IsValid())
        return false;
    target = record;
    return true;
}
