/*
 * Runs one evaluation pass over an alarm group and, separately, the clean-up when alarms stop. For
 * each alarm, CheckAlarmLimits sends changed limits to the watched device, reads the four
 * conditions back and compares them with those stored in the alarm's record by the previous pass.
 * That stored copy is what makes beeps and file lines fire on a change, while device outputs
 * repeat as long as a condition holds. Numbers in the records count from 0 and the device calls
 * take them from 1, hence the many + 1.
 */
#include "app/draw/AlarmCheck.h"

#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "framework/Device.h"
#include "platform/core/File.h"
#include "platform/ui/Clipboard.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int32_t kDeviceOpened = 2; // device node state once its device reported open
constexpr uint32_t kBeepHz = 1000;
constexpr uint32_t kBeepMs = 80;
// The order is shared: it indexes the condition arrays, gives the bit numbers of the icon mask,
// and matches the stored fields and the names in AlarmFileLine. Reordering one means reordering
// all.
enum { kCUpper, kUpper, kCLower, kLower };

// NaN never equals itself, so without the second test a NaN level would look changed on every pass
// and be sent again each time.
bool SameLevel(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

// Multiplies in 64 bits and then clamps, so a large setting saturates instead of overflowing:
// 3,000,000 s would be 3,000,000,000 ms and becomes 2,147,483,647.
int32_t DelayMs(int32_t seconds)
{
    const int64_t ms = int64_t(seconds) * 1000;
    return static_cast<int32_t>(std::clamp<int64_t>(ms, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// Hands the alarm's limits to the device when they differ from what it holds.
void SendLimits(CDevice& device, const CTreeRecord& alarm, int modesOff)
{
    const int ch = alarm.I32(AlarmField::kChannel) + 1;
    // Switching the modes off still sends the levels and the delay; only the two modes become 0.
    const int upperMode = modesOff ? 0 : alarm.I32(AlarmField::kUpperMode);
    const int lowerMode = modesOff ? 0 : alarm.I32(AlarmField::kLowerMode);
    const double upper = alarm.F64(AlarmField::kUpper);
    const double lower = alarm.F64(AlarmField::kLower);
    const int32_t delay = DelayMs(alarm.I32(AlarmField::kTime));
    int heldUpperMode = 0, heldLowerMode = 0;
    double heldUpper = 0, heldLower = 0;
    int32_t heldDelay = 0;
    // Devices keep a mode as on or off and the delay in milliseconds: compared
    // so, unchanged limits are not sent again (sending restarts the delay).
    const bool same = device.GetAlarmInf(ch, heldUpperMode, heldUpper, heldLowerMode, heldLower, heldDelay) &&
                      (heldUpperMode != 0) == (upperMode != 0) && (heldLowerMode != 0) == (lowerMode != 0) &&
                      SameLevel(heldUpper, upper) && SameLevel(heldLower, lower) && heldDelay == delay;
    // A failed GetAlarmInf also leaves same false, so the limits are sent when the held ones
    // cannot be read.
    if (!same)
        device.SetAlarmInf(ch, upperMode, upper, lowerMode, lower, delay);
}

// Gives null for a missing list, a number outside 0 to deviceCount - 1, or an empty entry, so
// callers can pass record values unchecked.
CDevice* DeviceOf(int deviceCount, CTreeData* const* nodes, int32_t number)
{
    if (!nodes || number < 0 || number >= deviceCount || !nodes[number])
        return nullptr;
    return nodes[number]->Device();
}

} // namespace

int AlarmIconCode(unsigned mask)
{
    // On each side the C condition overrides the plain one: mask 2 (Upper) gives 3, but masks 1
    // and 3 (CUpper, with or without Upper) both give 1. With both sides on, a combined code
    // results, such as 8 for mask 5. Only mask 0 gives 0, which CheckAlarmLimits relies on to
    // count active alarms.
    static constexpr int kCodes[16] = {0, 1, 3, 1, 2, 8, 7, 8, 4, 6, 5, 6, 2, 8, 7, 8};
    return kCodes[mask & 0xF];
}

std::string AlarmFileLine(std::string_view timeText, const int32_t conditions[4])
{
    static constexpr const char* kNames[4] = {" CUpper:", " Upper:", " CLower:", " Lower:"};
    std::string line(timeText);
    for (int i = 0; i < 4; ++i) {
        line += kNames[i];
        // ON is padded to the width of OFF so that the columns of successive lines stay aligned.
        line += conditions[i] ? "ON " : "OFF";
    }
    line += '\n';
    return line;
}

int CheckAlarmLimits(int deviceCount, CTreeData* const* deviceNodes, CTreeData* group, std::string_view timeText,
                     const AlarmContext& context)
{
    if (!group || group->Kind() != TreeKind::kAlarmGroup)
        return 0;
    int evaluated = 0, active = 0, upperOn = 0, lowerOn = 0, rises = 0;
    const bool groupChecked = group->GetCheck() == kTreeChecked;
    for (CTreeData* alarm = group->FirstChild(); alarm; alarm = alarm->Next()) {
        if (alarm->Kind() != TreeKind::kAlarm)
            continue;
        CTreeRecord& rec = alarm->Record();
        const int32_t number = rec.I32(AlarmField::kDevice);
        // An alarm with a number outside the list is left out of the count, so it cannot keep an
        // "all alarms" group from being met. Its stored conditions and icon stay as they were.
        if (number < 0 || number >= deviceCount) {
            rec.SetU32(AlarmField::kDeviceLink, 0);
            rec.SetU32(AlarmField::kOutputLink, 0);
            continue;
        }
        CDevice* device = DeviceOf(deviceCount, deviceNodes, number);
        rec.SetU32(AlarmField::kDeviceLink, device ? 1 : 0);
        // The conditions start as all off and stay so when the device is missing or not open, or
        // when the group or alarm is unchecked. Such an alarm still counts as evaluated, and
        // turning off this way is a change like any other.
        int32_t cond[4] = {0, 0, 0, 0};
        const bool opened = device && deviceNodes[number]->Record().I32(CTreeRecord::kOpened) == kDeviceOpened;
        if (opened && groupChecked && alarm->GetCheck() == kTreeChecked) {
            SendLimits(*device, rec, context.modesOff);
            // A failed read counts as no condition, whatever the call may have stored before
            // failing.
            if (!device->GetAlarmConditin(rec.I32(AlarmField::kChannel) + 1, cond[kCUpper], cond[kUpper],
                                          cond[kCLower], cond[kLower]))
                std::fill(std::begin(cond), std::end(cond), 0);
        }

        // The previous conditions must be copied before the record is overwritten below, because
        // the beep test still needs them.
        int32_t last[4];
        for (int i = 0; i < 4; ++i)
            last[i] = rec.I32(AlarmField::kConditions + 4 * size_t(i));
        const bool changed = !std::equal(std::begin(cond), std::end(cond), std::begin(last));
        if (changed)
            for (int i = 0; i < 4; ++i)
                rec.SetI32(AlarmField::kConditions + 4 * size_t(i), cond[i]);

        unsigned mask = 0;
        for (int i = 0; i < 4; ++i)
            if (cond[i])
                mask |= 1u << i;
        const int code = AlarmIconCode(mask);
        // Icon 23 shows no alarm; codes 1 to 8 map to icons 32 to 39.
        const int32_t icon = code == 0 ? 23 : code + 31;
        if (rec.Icon() != icon)
            rec.SetIcon(icon);
        ++evaluated;
        if (code != 0)
            ++active;
        if (cond[kUpper])
            ++upperOn;
        if (cond[kLower])
            ++lowerOn;

        const int32_t action = rec.I32(AlarmField::kAction);
        CDevice* output = nullptr;
        if (action >= 3) {
            output = DeviceOf(deviceCount, deviceNodes, rec.I32(AlarmField::kOutputDevice));
            rec.SetU32(AlarmField::kOutputLink, output ? 1 : 0);
        }
        // Only a step from off to on of Upper or Lower counts, so a condition that stays on does
        // not beep again on the next pass.
        if (action == 1 && ((cond[kUpper] && !last[kUpper]) || (cond[kLower] && !last[kLower])))
            ++rises;
        if (action == 2 && changed) {
            // Every change is a line, the all-off one too: the file is the
            // history of all alarms, so one alarm ending never removes it.
            std::string path = context.alarmFile;
            if (path.empty())
                MakeAlarmFilePath(path);
            platform::AppendToFile(path, AlarmFileLine(timeText, cond));
        }
        // Sent on every pass while CUpper or CLower is on, not only on a change. The value is
        // inverted: level 1 sends 0.0 and level 0 sends 1.0. The last argument is 0 for the upper
        // side and 1 for the lower; the upper side wins when both are on.
        if (action >= 3 && output && (cond[kCUpper] || cond[kCLower]))
            output->OutputData(rec.I32(AlarmField::kOutputChannel) + 1, 1.0 - rec.I32(AlarmField::kOutputLevel),
                               number + 1, rec.I32(AlarmField::kChannel) + 1, cond[kCUpper] ? 0 : 1);
    }
    // Several alarms rising in one pass give a single beep.
    if (rises > 0) {
        if (context.beep)
            context.beep(kBeepHz, kBeepMs);
        else
            platform::Beep(kBeepHz, kBeepMs);
    }
    if (group->Record().I32(AlarmField::kUpperCount) != upperOn)
        group->Record().SetI32(AlarmField::kUpperCount, upperOn);
    if (group->Record().I32(AlarmField::kLowerCount) != lowerOn)
        group->Record().SetI32(AlarmField::kLowerCount, lowerOn);
    const bool all = group->Record().I32(AlarmField::kCombineMode) != 0;
    // With three alarms evaluated and two active, the "any" mode gives 1 and the "all" mode gives
    // 0. A group with nothing evaluated gives 0 in both modes.
    return evaluated > 0 && active > 0 && (!all || active == evaluated) ? 1 : 0;
}

void ResetAlarmOutputs(const CTreeData& group, const std::function<CDevice*(int)>& deviceOf)
{
    for (const CTreeData* alarm = group.FirstChild(); alarm; alarm = alarm->Next()) {
        const CTreeRecord& r = alarm->Record();
        const int watchedDevice = r.I32(AlarmField::kDevice);
        const int watchedChannel = r.I32(AlarmField::kChannel);
        if (CDevice* source = deviceOf(watchedDevice))
            source->ResetAlarmConditin(0);
        if (r.I32(AlarmField::kAction) < 3)
            continue;
        // Sends the level itself, which undoes the inverted value sent during the alarm: level 1
        // sent 0.0 then and sends 1.0 now. The last argument is -1 here, in place of the side.
        if (CDevice* output = deviceOf(r.I32(AlarmField::kOutputDevice)))
            output->OutputData(r.I32(AlarmField::kOutputChannel) + 1, double(r.I32(AlarmField::kOutputLevel)),
                               watchedDevice + 1, watchedChannel + 1, -1);
    }
}
