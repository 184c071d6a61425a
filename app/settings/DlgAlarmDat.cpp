/*
 * Edits one alarm: its name, input channel, upper and lower limits, delay and output. The controls
 * are filled from the alarm's record, and the handlers write changes back to it. Alarms of one
 * group that watch the same device and channel share their limits: a changed limit is copied out
 * to them, and an alarm moved to another channel takes over the limits found there. A timer
 * watches the run state, so that controls are locked and released as a recording starts and ends.
 */
#include "app/settings/DlgAlarmDat.h"

#include "app/draw/AlarmCheck.h"
#include "app/draw/ChannelDocument.h"
#include "app/draw/ChannelLists.h"
#include "app/draw/ChannelWalk.h"
#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "framework/AmpInf.h"
#include "framework/Device.h"
#include "platform/core/Text.h"

#include <QLabel>

#include <algorithm>
#include <cstring>

using platform::ControlKind;
using platform::Notify;
namespace AF = AlarmField;

namespace {

// Rows 0 to 2 of the output list are the fixed choices that FillOutputs adds first; device rows
// follow from here.
constexpr int32_t kFirstDeviceOutput = 3;

// The controls fixed while a recording runs.
constexpr int kInputOutputControls[] = {
    CDlgAlarmDat::IDC_DEVICE,        CDlgAlarmDat::IDC_CHANNEL,         CDlgAlarmDat::IDC_OUTPUT,
    CDlgAlarmDat::IDC_OUTPUT_CHANNEL, CDlgAlarmDat::IDC_OUTPUT_LEVEL,   CDlgAlarmDat::IDC_DEVICE_LABEL,
    CDlgAlarmDat::IDC_CHANNEL_LABEL, CDlgAlarmDat::IDC_OUTPUT_LABEL,    CDlgAlarmDat::IDC_OUTPUT_CHANNEL_LABEL,
    CDlgAlarmDat::IDC_OUTPUT_LEVEL_LABEL, CDlgAlarmDat::IDC_DO_NOTE,   CDlgAlarmDat::IDC_DELETE};

// Device and channel together decide which alarms share limits; a channel number alone repeats
// from device to device.
bool SameChannel(const CTreeRecord& a, const CTreeRecord& b)
{
    return a.I32(AF::kDevice) == b.I32(AF::kDevice) && a.I32(AF::kChannel) == b.I32(AF::kChannel);
}

// Copies only the on/off modes and the limit values. Name, delay and output stay individual to
// each alarm, and marking the document modified is left to the caller.
void CopyLevels(const CTreeRecord& from, CTreeRecord& to)
{
    to.SetI32(AF::kUpperMode, from.I32(AF::kUpperMode));
    to.SetI32(AF::kLowerMode, from.I32(AF::kLowerMode));
    to.SetF64(AF::kUpper, from.F64(AF::kUpper));
    to.SetF64(AF::kLower, from.F64(AF::kLower));
}

// Gives null without a document, for a number out of range, for a missing node or for a node
// without a device, so callers must test the result.
CDevice* DeviceOf(const CTreeData& node, int32_t d)
{
    ChannelDocument* doc = ChannelDocumentOf(node);
    CTreeData* device = doc && d >= 0 && d < doc->GetDeviceCount() ? doc->GetDeviceNode(d) : nullptr;
    return device ? device->FindDevice() : nullptr;
}

} // namespace

CDlgAlarmDat::CDlgAlarmDat(CTreeData& alarm, platform::MessageTarget* owner)
    : CDlgSettingsPage(alarm, owner, owner, SettingsString(IDS_SET_ALARM_PAGE), true)
{
    Create();
}

// The window is destroyed while this object is still whole; in a base destructor the OnDestroy
// override here could no longer be reached.
CDlgAlarmDat::~CDlgAlarmDat() { DestroyWindow(); }

void CDlgAlarmDat::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_ALARM_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_DEVICE_LABEL, K::Static, S(IDS_SET_INPUT_DEVICE_LABEL), {6, 59, 110, 77}},
        {IDC_DEVICE, K::DropList, {}, {114, 56, 314, 80}},
        {IDC_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {6, 89, 110, 107}},
        {IDC_CHANNEL, K::DropList, {}, {114, 86, 314, 110}},
        {IDC_UP, K::Button, S(IDS_SET_UP_LEVEL), {6, 118, 110, 142}},
        {IDC_UPPER, K::Edit, {}, {114, 119, 230, 141}},
        {IDC_UPPER_UNIT, K::Static, "[]", {234, 121, 314, 139}},
        {IDC_DOWN, K::Button, S(IDS_SET_DOWN_LEVEL), {6, 148, 110, 172}},
        {IDC_LOWER, K::Edit, {}, {114, 149, 230, 171}},
        {IDC_LOWER_UNIT, K::Static, "[]", {234, 151, 314, 169}},
        {IDC_OUTPUT_LABEL, K::Static, S(IDS_SET_OUTPUT_DEVICE), {6, 185, 110, 203}},
        {IDC_OUTPUT, K::DropList, {}, {114, 182, 314, 206}},
        {IDC_OUTPUT_CHANNEL_LABEL, K::Static, S(IDS_SET_CHANNEL), {6, 215, 110, 233}},
        {IDC_OUTPUT_CHANNEL, K::DropList, {}, {114, 212, 196, 236}},
        {IDC_OUTPUT_LEVEL_LABEL, K::Static, S(IDS_SET_OUTPUT_LEVEL), {202, 215, 246, 233}},
        {IDC_OUTPUT_LEVEL, K::DropList, {}, {250, 212, 314, 236}},
        {IDC_DELAY_LABEL, K::Static, S(IDS_SET_DELAY), {6, 247, 110, 265}},
        {IDC_DELAY, K::Edit, {}, {114, 244, 180, 266}},
        {IDC_DELAY_UNIT, K::Static, S(IDS_SET_SECONDS), {184, 247, 210, 265}},
        {IDC_DO_NOTE, K::Static, S(IDS_SET_DO_NOTE), {6, 274, 314, 312}},
        {IDC_ADD, K::Button, {}, {300, 320, 312, 330}, kHidden},
        {IDC_DELETE, K::Button, S(IDS_SET_ALARM_DELETE), {6, 320, 110, 360}},
    }, {320, 366});
    // The note's area is taller than one line of the other labels, and wrapping lets a long text
    // use it.
    if (auto* note = qobject_cast<QLabel*>(Control(IDC_DO_NOTE)))
        note->setWordWrap(true);
    On(IDC_NAME, Notify::KillFocus, [this] { WriteAlarmName(); });
    On(IDC_DEVICE, Notify::SelChange, [this] {
        // The device is stored first because FillInputs reads it back from the record to rebuild
        // the channel list.
        Rec().SetI32(AF::kDevice, std::max(GetCurSel(IDC_DEVICE), 0));
        FillInputs();
        OnInputChanged();
    });
    On(IDC_CHANNEL, Notify::SelChange, [this] {
        const int row = GetCurSel(IDC_CHANNEL);
        ChannelDocument* doc = ChannelDocumentOf(PageNode());
        if (row < 0 || !doc)
            return;
        // A list row is not itself a channel number, so it is converted with the help of the
        // device already in the record.
        Rec().SetI32(AF::kChannel, ChannelFromListPosition(row, Rec().I32(AF::kDevice), *doc));
        OnInputChanged();
    });
    On(IDC_UP, Notify::Clicked, [this] { OnLevelCheck(IDC_UP); });
    On(IDC_DOWN, Notify::Clicked, [this] { OnLevelCheck(IDC_DOWN); });
    On(IDC_UPPER, Notify::KillFocus, [this] {
        // ReadLevel returns true only when the stored limit changed, so merely leaving the field
        // does not rewrite the other alarms.
        if (ReadLevel(IDC_UPPER))
            ShareLevels();
    });
    On(IDC_LOWER, Notify::KillFocus, [this] {
        if (ReadLevel(IDC_LOWER))
            ShareLevels();
    });
    On(IDC_OUTPUT, Notify::SelChange, [this] { OnOutput(); });
    On(IDC_OUTPUT_CHANNEL, Notify::SelChange, [this] {
        // The row is stored as the channel counted from 0, so the entry "Ch1" is stored as 0.
        Rec().SetI32(AF::kOutputChannel, std::max(GetCurSel(IDC_OUTPUT_CHANNEL), 0));
        PageNode().MarkDocumentModified();
    });
    On(IDC_OUTPUT_LEVEL, Notify::SelChange, [this] {
        Rec().SetI32(AF::kOutputLevel, std::max(GetCurSel(IDC_OUTPUT_LEVEL), 0));
        PageNode().MarkDocumentModified();
    });
    On(IDC_DELAY, Notify::KillFocus, [this] { ReadDelay(); });
    On(IDC_ADD, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, TreeKind::kAlarm); });
    On(IDC_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
}

bool CDlgAlarmDat::OnInitDialog()
{
    MakeToggles({IDC_UP, IDC_DOWN});
    FillInputs();
    SetText(IDC_NAME, std::string(platform::GetCp932Field(Rec().data() + CTreeRecord::kAlarmText,
                                                          CTreeRecord::kAlarmTextSize)));
    SetText(IDC_DELAY, std::to_string(Rec().I32(AF::kTime)));
    // The shared limits come before Refresh, which enables the limit edits by the modes in the
    // record and clears those modes if the channel does not exist.
    TakeSharedLevels();
    // The starting state for OnTimer, which refreshes only when the run state differs from it.
    m_running = SysData().m_nRunState != RUNSTATE_IDLE;
    Refresh();
    FillOutputs();
    // The run state is polled every 500 ms, so the controls can lag a start or stop by about half
    // a second.
    SetTimer(kRunTimer, 500);
    return true;
}

void CDlgAlarmDat::OnDestroy() { KillTimer(kRunTimer); }

void CDlgAlarmDat::OnTimer(uintptr_t id)
{
    const bool running = SysData().m_nRunState != RUNSTATE_IDLE;
    // Refreshing only on a change of state avoids resetting the controls on every tick.
    if (id != kRunTimer || running == m_running)
        return;
    m_running = running;
    Refresh();
}

void CDlgAlarmDat::OnOK()
{
    // The edits are otherwise read when they lose focus, so OK reads each of them again in case
    // one still holds unsaved text.
    WriteAlarmName();
    ReadLevel(IDC_UPPER);
    ReadLevel(IDC_LOWER);
    ReadDelay();
    PageNode().MarkDocumentModified();
}

CTreeData* CDlgAlarmDat::Group() const { return PageNode().Parent(); }

// ---- name ------------------------------------------------------------------------------------

bool CDlgAlarmDat::WriteAlarmName()
{
    if (!IsCreated())
        return false;
    // The name takes 62 bytes of the text, cut before a character.
    const std::string cp932 = platform::Utf8ToCp932(GetText(IDC_NAME));
    const std::string name = cp932.substr(0, platform::Cp932FitLength(cp932, kNameBytes));
    uint8_t* field = Rec().data() + CTreeRecord::kAlarmText;
    // Compared after conversion and cutting, so a change beyond the cut does not count as a new
    // name.
    if (platform::RawField(field, CTreeRecord::kAlarmTextSize) == name)
        return false;
    // The whole field is cleared first, otherwise a shorter name would keep the tail of the longer
    // one before it.
    std::memset(field, 0, CTreeRecord::kAlarmTextSize);
    std::memcpy(field, name.data(), name.size());
    // The labels are updated only after the new name is in the record.
    if (CTreeData* group = Group())
        group->UpdateAlarmLabels();
    PageNode().MarkDocumentModified();
    return true;
}

// ---- levels ----------------------------------------------------------------------------------

void CDlgAlarmDat::ShareLevels()
{
    // Pushes this alarm's limits to its siblings on the same channel. An alarm without a parent
    // has nobody to share with.
    CTreeData* group = Group();
    if (!group)
        return;
    for (CTreeData* other = group->FirstChild(); other; other = other->Next())
        if (other != &PageNode() && other->Kind() == TreeKind::kAlarm && SameChannel(other->Record(), Rec()))
            CopyLevels(Rec(), other->Record());
}

void CDlgAlarmDat::TakeSharedLevels()
{
    // The opposite direction of ShareLevels: this alarm takes the limits of the first sibling on
    // its channel. Without such a sibling it keeps its own, and the controls are redrawn either
    // way.
    if (CTreeData* group = Group())
        for (CTreeData* other = group->FirstChild(); other; other = other->Next())
            if (other != &PageNode() && other->Kind() == TreeKind::kAlarm && SameChannel(other->Record(), Rec())) {
                CopyLevels(other->Record(), Rec());
                break;
            }
    ShowLevels();
}

void CDlgAlarmDat::ShowLevels()
{
    ShowNumber(IDC_UPPER, Rec().F64(AF::kUpper), "%.03f");
    ShowNumber(IDC_LOWER, Rec().F64(AF::kLower), "%.03f");
    SetToggle(IDC_UP, Rec().I32(AF::kUpperMode));
    SetToggle(IDC_DOWN, Rec().I32(AF::kLowerMode));
}

bool CDlgAlarmDat::ReadLevel(int id)
{
    // A disabled limit is not read, so the value in the record survives while its check is off or
    // a recording runs.
    if (!IsCreated() || !IsEnabled(id))
        return false;
    const size_t field = id == IDC_UPPER ? AF::kUpper : AF::kLower;
    double value = Rec().F64(field);
    // The stored value is passed in the same three-decimal form that ShowLevels displays; 1.23456,
    // for example, appears as 1.235.
    if (!ReadNumber(id, value, FormatNumber(value, "%.03f")))
        return false;
    if (value == Rec().F64(field))
        return false;
    Rec().SetF64(field, value);
    PageNode().MarkDocumentModified();
    return true;
}

void CDlgAlarmDat::OnLevelCheck(int id)
{
    const size_t field = id == IDC_UP ? AF::kUpperMode : AF::kLowerMode;
    // The flag must be flipped before the next two calls: ShareLevels copies the new mode to the
    // siblings, and Refresh enables or disables the limit edit by it.
    FlipFlag(PageNode(), field, id);
    ShareLevels();
    Refresh();
    PageNode().MarkDocumentModified();
}

void CDlgAlarmDat::ReadDelay()
{
    if (!IsCreated())
        return;
    double value = Rec().I32(AF::kTime);
    if (!ReadNumber(IDC_DELAY, value, std::to_string(Rec().I32(AF::kTime)), 20))
        return;
    // Clamped before the cast, because converting a double outside the range of int32_t is
    // undefined. An entry of 2.7 becomes 2 and -5 becomes 0.
    const int32_t delay = int32_t(std::clamp(value, 0.0, double(kMaxDelay)));
    // A value held at a limit, or a fraction cut, is shown as stored.
    if (double(delay) != value)
        SetText(IDC_DELAY, std::to_string(delay));
    // Compared after clamping, so an entry that ends up at the stored delay leaves the document
    // unmodified.
    if (delay == Rec().I32(AF::kTime))
        return;
    Rec().SetI32(AF::kTime, delay);
    PageNode().MarkDocumentModified();
}

// ---- input -----------------------------------------------------------------------------------

void CDlgAlarmDat::FillInputs()
{
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode())) {
        const int d = Rec().I32(AF::kDevice), c = Rec().I32(AF::kChannel);
        FillChannelCombo(*doc, *this, IDC_DEVICE, IDC_CHANNEL, d, c, false);
    }
}

void CDlgAlarmDat::OnInputChanged()
{
    // The record must already hold the new device and channel, since the search for shared limits
    // compares them. Refresh comes second because the modes taken over decide which edits it
    // enables.
    TakeSharedLevels();
    Refresh();
    PageNode().MarkDocumentModified();
}

void CDlgAlarmDat::Refresh()
{
    // The general lock is applied first; the limit controls further down depend on the channel and
    // the modes as well.
    const bool idle = SysData().m_nRunState == RUNSTATE_IDLE;
    for (int id : kInputOutputControls)
        Enable(id, idle);
    std::string unit = "[]";
    // The record counts channels from 0 and GetAmpInfPtr is asked from 1, so a stored 0 looks up
    // channel 1.
    const int32_t channel = Rec().I32(AF::kChannel) + 1;
    CDevice* device = DeviceOf(PageNode(), Rec().I32(AF::kDevice));
    AMP_INF* inf = device ? device->GetAmpInfPtr(channel) : nullptr;
    const bool exists = inf != nullptr;
    if (exists) {
        unit = "[" + inf->GetUserUnit() + "]";
    } else if (Rec().I32(AF::kUpperMode) != 0 || Rec().I32(AF::kLowerMode) != 0) {
        // A channel the device does not have raises nothing.
        Rec().SetI32(AF::kUpperMode, 0);
        Rec().SetI32(AF::kLowerMode, 0);
        // Makes the toggles show the modes just cleared. The limit values themselves are kept.
        ShowLevels();
    }
    SetText(IDC_UPPER_UNIT, unit);
    SetText(IDC_LOWER_UNIT, unit);
    // A check needs an existing channel and no recording; its edit and unit also need the mode
    // switched on.
    Enable(IDC_UP, idle && exists);
    Enable(IDC_DOWN, idle && exists);
    const bool up = exists && Rec().I32(AF::kUpperMode) != 0, down = exists && Rec().I32(AF::kLowerMode) != 0;
    Enable(IDC_UPPER, idle && up);
    Enable(IDC_UPPER_UNIT, idle && up);
    Enable(IDC_LOWER, idle && down);
    Enable(IDC_LOWER_UNIT, idle && down);
}

// ---- output ----------------------------------------------------------------------------------

void CDlgAlarmDat::FillOutputs()
{
    FillCombo(IDC_OUTPUT, {IDS_SET_OUTPUT_NO, IDS_SET_OUTPUT_BEEP, IDS_SET_OUTPUT_FILE});
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode()))
        for (int d = 0; d < doc->GetDeviceCount(); ++d) {
            CTreeData* node = doc->GetDeviceNode(d);
            CDevice* device = node ? node->FindDevice() : nullptr;
            if (!device || device->IsOutputDevice() == 0)
                continue;
            const int row = AddString(IDC_OUTPUT, node->Name());
            // Devices without outputs are skipped, so row and device number drift apart and the
            // number is kept with the row. If only devices 0 and 2 have outputs, they get rows 3
            // and 4, and row 4 carries 2.
            SetItemData(IDC_OUTPUT, row, uintptr_t(d));
        }
    const int32_t choice = Rec().I32(AF::kAction);
    // The action in the record is the row itself. If the list is now too short for it, nothing is
    // selected and the stored action stays.
    SetCurSel(IDC_OUTPUT, choice >= 0 && choice < GetCount(IDC_OUTPUT) ? choice : -1);
    FillOutputChannels();
}

void CDlgAlarmDat::FillOutputChannels()
{
    // Both lists are emptied first, so an output without channels or levels leaves them blank.
    ResetContent(IDC_OUTPUT_CHANNEL);
    ResetContent(IDC_OUTPUT_LEVEL);
    CTreeRecord& r = Rec();
    const int32_t choice = r.I32(AF::kAction);
    CDevice* device = nullptr;
    // Rows below the first device row, and rows past the end of the list, leave the device null
    // and end in the reset below. The list must therefore be filled before this runs.
    if (choice >= kFirstDeviceOutput && choice < GetCount(IDC_OUTPUT)) {
        const int32_t d = int32_t(GetItemData(IDC_OUTPUT, choice));
        // Stores the device number beside the chosen row: picking row 4 that carries device 2
        // stores 2.
        r.SetI32(AF::kOutputDevice, d);
        device = DeviceOf(PageNode(), d);
    }
    if (!device) {
        // Nothing to drive: no channel and no level.
        r.SetI32(AF::kOutputDevice, 0);
        r.SetI32(AF::kOutputChannel, 0);
        r.SetI32(AF::kOutputLevel, 0);
        return;
    }
    const int channels = std::max(device->GetOutputChannelCount(), 0);
    for (int c = 1; c <= channels; ++c) {
        const int row = AddString(IDC_OUTPUT_CHANNEL, "Ch" + std::to_string(c));
        SetItemData(IDC_OUTPUT_CHANNEL, row, uintptr_t(c));
    }
    // A channel kept from another device may not exist here. With 4 channels, 0 to 3 are valid, so
    // a stored 5 falls back to 0, shown as "Ch1".
    if (r.I32(AF::kOutputChannel) < 0 || r.I32(AF::kOutputChannel) >= channels)
        r.SetI32(AF::kOutputChannel, 0);
    SetCurSel(IDC_OUTPUT_CHANNEL, channels > 0 ? r.I32(AF::kOutputChannel) : -1);
    double a = 0, b = 0, c = 0;
    // Only the return value matters here; the three range values are not used. A result of 0
    // leaves the level list empty and the level at 0.
    if (device->GetOutputRange(r.I32(AF::kOutputChannel) + 1, a, b, c) == 0) {
        r.SetI32(AF::kOutputLevel, 0);
        return;
    }
    AddString(IDC_OUTPUT_LEVEL, "0");
    AddString(IDC_OUTPUT_LEVEL, "1");
    if (r.I32(AF::kOutputLevel) < 0 || r.I32(AF::kOutputLevel) > 1)
        r.SetI32(AF::kOutputLevel, 0);
    // The rows "0" and "1" were added in that order, so the stored level is also the row to
    // select.
    SetCurSel(IDC_OUTPUT_LEVEL, r.I32(AF::kOutputLevel));
}

void CDlgAlarmDat::OnOutput()
{
    // No selection is stored as 0, the row for no output. The action has to be stored before
    // FillOutputChannels, which reads it from the record.
    Rec().SetI32(AF::kAction, std::max(GetCurSel(IDC_OUTPUT), 0));
    FillOutputChannels();
    PageNode().MarkDocumentModified();
}
