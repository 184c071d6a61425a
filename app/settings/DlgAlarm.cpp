/*
 * Edits the settings that a group of alarms shares, keeping them in the group node's record. Setup
 * loads the controls from the record, and each handler writes its control's value back and marks
 * the document modified. Adding an alarm is only posted as a request to the parent window, while
 * stopping the alarms acts at once on the outputs.
 */
#include "app/settings/DlgAlarm.h"

#include "app/draw/AlarmCheck.h"
#include "app/draw/ChannelDocument.h"
#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Ui.h"


#include <algorithm>

using platform::ControlKind;
using platform::Notify;
namespace AF = AlarmField;

CDlgAlarm::CDlgAlarm(CTreeData& group, platform::MessageTarget* owner)
    : CDlgSettingsPage(group, owner, owner, SettingsString(IDS_SET_ALARM_GROUP_PAGE), true)
{
    // Called in this constructor because virtual calls made from a base constructor would not
    // reach the overrides here.
    Create();
}

CDlgAlarm::~CDlgAlarm() { DestroyWindow(); }

void CDlgAlarm::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_ADD, K::Button, S(IDS_SET_ALARM_ADDITION), {6, 6, 156, 40}},
        {IDC_STOP, K::Button, S(IDS_SET_ALARM_STOP), {162, 6, 314, 40}},
        {IDC_STOP_TIME_LABEL, K::Static, S(IDS_SET_STOP_TIME), {6, 50, 170, 88}},
        {IDC_STOP_TIME, K::Edit, {}, {174, 56, 250, 78}},
        {IDC_SECONDS, K::Static, S(IDS_SET_SECONDS), {254, 58, 280, 76}},
        {IDC_BLINK_LABEL, K::Static, S(IDS_SET_BLINK_CONDITION), {6, 99, 196, 117}},
        {IDC_BLINK, K::DropList, {}, {200, 96, 280, 120}},
    }, {320, 128});
    On(IDC_ADD, Notify::Clicked, [this] {
        // A recording holds the alarms it started with.
        if (SysData().m_nRunState == RUNSTATE_IDLE)
            PostRequest(ParentWnd(), kAddObject, TreeKind::kAlarm);
    });
    On(IDC_STOP, Notify::Clicked, [this] { OnStopAlarms(); });
    On(IDC_STOP_TIME, Notify::KillFocus, [this] { OnStopTime(); });
    On(IDC_BLINK, Notify::SelChange, [this] {
        // The row is the stored value: 0 for OR, 1 for AND. No selection (-1) is stored as 0.
        Rec().SetI32(AF::kCombineMode, std::max(GetCurSel(IDC_BLINK), 0));
        PageNode().MarkDocumentModified();
    });
}

bool CDlgAlarm::OnInitDialog()
{
    ResetContent(IDC_BLINK);
    AddString(IDC_BLINK, "OR");
    AddString(IDC_BLINK, "AND");
    SelectClamped(IDC_BLINK, Rec().I32(AF::kCombineMode));
    SetText(IDC_STOP_TIME, std::to_string(Rec().U32(AF::kStopTime)));
    return true;
}

// The edit is otherwise read only when it loses focus, so OK reads it once more.
void CDlgAlarm::OnOK() { OnStopTime(); }

void CDlgAlarm::OnStopTime()
{
    if (!IsCreated())
        return;
    uint32_t seconds = Rec().U32(AF::kStopTime);
    // A failed read leaves the record as it was.
    if (!ReadCount(IDC_STOP_TIME, seconds, std::to_string(seconds)))
        return;
    if (seconds > kMaxStopTime) {
        platform::GetUi().MessageBox(SettingsFormat(IDS_SET_OUT_OF_RANGE, {int64_t(0), int64_t(kMaxStopTime)}), {},
                                     platform::MB_OK | platform::MB_ICONWARNING);
        // Typing 70000 shows the message, then 65535 is displayed and stored. If 65535 was stored
        // already, the document is not marked modified.
        seconds = kMaxStopTime;
        SetText(IDC_STOP_TIME, std::to_string(seconds));
    }
    if (seconds == Rec().U32(AF::kStopTime))
        return;
    Rec().SetU32(AF::kStopTime, seconds);
    PageNode().MarkDocumentModified();
}

void CDlgAlarm::OnStopAlarms()
{
    ChannelDocument* doc = ChannelDocumentOf(PageNode());
    // The callback turns a device number into its device, and gives null without a document, for a
    // number out of range or for a missing node.
    ResetAlarmOutputs(PageNode(), [doc](int d) -> CDevice* {
        CTreeData* node = doc && d >= 0 && d < doc->GetDeviceCount() ? doc->GetDeviceNode(d) : nullptr;
        return node ? node->FindDevice() : nullptr;
    });
}
