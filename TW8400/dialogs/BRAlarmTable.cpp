/*
 * Copies alarm settings between a device and the table the alarm pages edit, one way in Load and
 * the other in Save. Both first read the device's setup block and return false when that fails,
 * before the table or the device has been changed. The device-wide settings come next, held in the
 * block for the TW2200 family and behind the device's own accessors otherwise. Last, each
 * channel's record is walked and its four alarms are copied field by field.
 */
#include "TW8400/dialogs/BRAlarmTable.h"

#include <algorithm>

#include "TW8400/AmpTriggerFields.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/BRConditionBlock.h"

namespace {

using E = DEVICE_EXT_TW2200;
// Where the TW2200 family keeps its pass count and alarm output.
constexpr size_t kPassCount2200 = 250 + 1;
constexpr size_t kOutputCode2200 = 253;

// The byte whose bits 0 to 3 are a TW2200 condition's alarm flags, and the
// table's group that shows them.
size_t FlagByteOf(int kind) { return kind == 2 ? E::kEndByte : E::kStartByte; }
// A kind other than 2 is treated as the start condition, here and in FlagByteOf, so the two stay
// in step.
int GroupOf(int kind) { return kind == 2 ? 1 : 0; }

// A negative count becomes 0, and one above 300 is cut to the channels the table has room for.
int ChannelsOf(CDevTW2200& device) { return std::min(std::max(device.GetAmpNum(), 0), int(BR_ALARM_TABLE::kChannels)); }

} // namespace

bool BR_ALARM_TABLE::Load(CDevTW2200* device, int kind)
{
    DEVICE_EXT_TW2200 block;
    int size = 0;
    if (!CBRConditionBlock::Read(device, block, size))
        return false;
    const bool tw2200 = device->GetModel().IsTW2200();
    if (tw2200) {
        SetPassCount(std::clamp<int32_t>(block.I16(kPassCount2200), 1, 99));
        SetOutputCode(std::clamp<int32_t>(block.U8(kOutputCode2200), 0, 4));
        const uint8_t bits = block.U8(FlagByteOf(kind));
        // Bit i belongs to alarm i: 0x05 sets flags 0 and 2 and clears 1 and 3.
        for (int i = 0; i < kAlarms; ++i)
            SetFlag(GroupOf(kind), i, (bits >> i) & 1);
    } else {
        SetPassCount(std::clamp<int32_t>(device->GetAlarmPassCount(), 1, 99));
        const int32_t output = device->GetAlarmOutputCode();
        SetOutputCode(output == 1 || output == 3 ? output : 0);
    }
    const int count = ChannelsOf(*device);
    for (int ch = 1; ch <= count; ++ch) {
        CAmpTW2200General* amp = device->GetAmp(ch);
        if (!amp)
            continue;
        const AMP_INF& inf = *amp->GetAmpInfPtr();
        const uint8_t used = inf.U8(amptrigger::kStartAndBits);
        for (int a = 0; a < kAlarms; ++a) {
            const int32_t k = inf.I32(amptrigger::kAlarmSlope + 4 * size_t(a));
            // SetKind also derives the in-use flag from the kind, so it must run before SetUsed,
            // which replaces that flag with the instrument's bit. The TW2200 family skips that
            // step and keeps the derived flag.
            SetKind(ch, a, k >= 0 && k <= 2 ? k : 0);
            SetLevel(ch, a, inf.F32(amptrigger::kAlarmLevel + 4 * size_t(a)));
            if (tw2200)
                continue;
            SetModule(ch, a, inf.U8(amptrigger::kAlarmByte1 + size_t(a)));
            SetOutputChannel(ch, a, inf.U8(amptrigger::kAlarmByte2 + size_t(a)));
            // The instrument's own in-use flags, as it answered them.
            SetUsed(ch, a, (used >> a) & 1);
        }
    }
    return true;
}

bool BR_ALARM_TABLE::Save(CDevTW2200* device, int kind) const
{
    DEVICE_EXT_TW2200 block;
    int size = 0;
    // Starting from the device's current block lets the bytes not edited here go back unchanged.
    if (!CBRConditionBlock::Read(device, block, size))
        return false;
    const bool tw2200 = device->GetModel().IsTW2200();
    if (tw2200) {
        block.SetI16(kPassCount2200, int16_t(std::clamp(GetPassCount(), 1, 99)));
        block.SetU8(kOutputCode2200, uint8_t(std::clamp(GetOutputCode(), 0, 4)));
        // Only this condition's own four bits; the byte's others stay.
        uint8_t bits = block.U8(FlagByteOf(kind)) & 0xF0;
        for (int i = 0; i < kAlarms; ++i)
            bits |= GetFlag(GroupOf(kind), i) ? uint8_t(1u << i) : 0;
        block.SetU8(FlagByteOf(kind), bits);
        // Written before the channel loop, so a refused block leaves the channel records
        // untouched.
        if (!CBRConditionBlock::Write(*device, block, size, 0))
            return false;
    } else {
        device->SetAlarmPassCount(std::clamp(GetPassCount(), 1, 99));
        device->SetAlarmOutputCode(GetOutputCode() == 1 || GetOutputCode() == 3 ? GetOutputCode() : 0);
    }
    const int count = ChannelsOf(*device);
    for (int ch = 1; ch <= count; ++ch) {
        CAmpTW2200General* amp = device->GetAmp(ch);
        if (!amp)
            continue;
        AMP_INF& inf = *amp->GetAmpInfPtr();
        uint8_t used = 0;
        for (int a = 0; a < kAlarms; ++a) {
            inf.SetI32(amptrigger::kAlarmSlope + 4 * size_t(a), GetKind(ch, a));
            inf.SetF32(amptrigger::kAlarmLevel + 4 * size_t(a), GetLevel(ch, a));
            // Alarms 0 and 3 in use give 0x09.
            used |= GetUsed(ch, a) ? uint8_t(1u << a) : 0;
            if (tw2200)
                continue;
            // Clamped before narrowing to a byte: 300 is stored as 255, where a bare cast would
            // wrap it to 44.
            inf.SetU8(amptrigger::kAlarmByte1 + size_t(a), uint8_t(std::clamp(GetModule(ch, a), 0, 255)));
            inf.SetU8(amptrigger::kAlarmByte2 + size_t(a), uint8_t(std::clamp(GetOutputChannel(ch, a), 0, 4)));
        }
        if (!tw2200)
            inf.SetU8(amptrigger::kStartAndBits, used);
    }
    return true;
}
