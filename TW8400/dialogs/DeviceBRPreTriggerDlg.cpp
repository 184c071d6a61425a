/*
 * Moves the pre-trigger settings between a CBRPreTriggerCond record and the page's controls.
 * OnCreateControls lays out and wires the controls, OnInitDialog fills them from the record, and
 * SavePage writes them back when it is called. In between, the controls themselves hold the edited
 * state: a click on either check box runs EnableControls, which works out from both boxes and
 * m_editable what can be used. The two settings buttons open modal dialogs directly on the
 * record's channels and on the alarm table, so those edits do not pass through SavePage.
 */
#include "TW8400/dialogs/DeviceBRPreTriggerDlg.h"

#include <algorithm>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRChannelKinds.h"
#include "TW8400/dialogs/BRPreTriggerCond.h"
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Shared upper bound for the edit field, the spin button and the checks on loading and saving. The
// text limit of 3 set in OnInitDialog fits its three digits and has to follow if the bound grows.
constexpr int kMostPercent = 100;

} // namespace

CDeviceBRPreTriggerDlg::CDeviceBRPreTriggerDlg(platform::MessageTarget* sheet, CBRPreTriggerCond* record,
                                               BR_ALARM_TABLE* alarms)
    : CChildDlg(sheet), m_record(record), m_alarms(alarms)
{
}

void CDeviceBRPreTriggerDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_GROUP, ControlKind::GroupBox, S(IDS_TW8400_BR_PRETRIGGER_GROUP), {0, 0, 520, 316}},
                 {IDC_PERCENT_LABEL, ControlKind::Static, S(IDS_TW8400_BR_TAB_PRETRIGGER), {16, 30, 120, 52}},
                 {IDC_PERCENT, ControlKind::Edit, {}, {124, 28, 184, 52}},
                 {IDC_SPIN, ControlKind::Spin, {}, {186, 28, 204, 52}},
                 {IDC_PERCENT_UNIT, ControlKind::Static, S(IDS_TW8400_BR_PERCENT), {208, 30, 230, 52}},
                 {IDC_LEVEL_TRIGGER, ControlKind::CheckBox, S(IDS_TW8400_BR_LEVEL_TRIGGER), {16, 70, 176, 94}},
                 {IDC_LEVEL_FRAME, ControlKind::GroupBox, S(IDS_TW8400_BR_LEVEL_TRIGGER), {16, 96, 504, 150}},
                 {IDC_OR, ControlKind::Radio, S(IDS_TW8400_BR_OR), {30, 116, 90, 140}, platform::Dialog::kGroup},
                 {IDC_AND, ControlKind::Radio, S(IDS_TW8400_BR_AND), {120, 116, 190, 140}},
                 {IDC_TRIGGER_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_LEVEL_TRIGGER_SETTING),
                  {330, 114, 490, 140}},
                 {IDC_ALARM, ControlKind::CheckBox, S(IDS_TW8400_BR_ALARM), {16, 166, 126, 190}},
                 {IDC_ALARM_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_ALARM_SETTING), {330, 164, 490, 190}}},
                {520, 316});
    for (int id : {int(IDC_LEVEL_TRIGGER), int(IDC_ALARM)})
        On(id, platform::Notify::Clicked, [this] { EnableControls(); });
    On(IDC_OR, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OR, IDC_AND, IDC_OR); });
    On(IDC_AND, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OR, IDC_AND, IDC_AND); });
    // The step is added to the number now in the field, so spinning carries on from typed text.
    // The clamp stops it at the ends: 99 with a step of 5 gives 100, and 0 with a step of -1 stays
    // 0.
    On(IDC_SPIN, platform::Notify::DeltaPos, [this](platform::NotifyInfo& info) {
        const int value = std::clamp(GetWindowInt(*this, IDC_PERCENT) + info.item, 0, kMostPercent);
        m_percent.SetValue(value);
    });
    On(IDC_TRIGGER_SETTINGS, platform::Notify::Clicked, [this] { OnTriggerSettings(); });
    On(IDC_ALARM_SETTINGS, platform::Notify::Clicked, [this] { OnAlarmSettings(); });
}

bool CDeviceBRPreTriggerDlg::OnInitDialog()
{
    CChildDlg::OnInitDialog();
    m_percent.SubclassDlgItem(IDC_PERCENT, *this);
    m_percent.SetAllowDecimal(false);
    m_percent.SetAllowMinus(false);
    m_percent.SetIntRange(0, kMostPercent);
    m_percent.SetLimitText(3);
    SetRange(IDC_SPIN, 0, kMostPercent);
    CDevTW2200* dev = m_record ? m_record->Device() : nullptr;
    const int32_t mode = m_record ? m_record->m_levelTrigger : 0;
    SetCheck(IDC_ALARM, m_record && m_record->m_alarm ? 1 : 0);
    // Modes other than 1 and 2 show as no level trigger with OR preselected. A stored 3 would
    // therefore be saved as 0 and count as a change.
    SetCheck(IDC_LEVEL_TRIGGER, mode == 1 || mode == 2 ? 1 : 0);
    CheckRadioButton(IDC_OR, IDC_AND, mode == 2 ? IDC_AND : IDC_OR);
    const int32_t percent = m_record ? m_record->m_percent : 0;
    // A stored percentage outside 0 to 100 is shown as 0, so 150 in the record becomes 0 at the
    // next SavePage.
    m_percent.SetValue(percent >= 0 && percent <= kMostPercent ? percent : 0);
    // Has to be set before EnableControls, which reads it for nearly every control.
    m_editable = brchannel::SettingsEditable(dev);
    EnableControls();
    return true;
}

// Reads the check boxes afresh at each call and keeps no state of its own, so it must run after
// anything that changes them or m_editable.
void CDeviceBRPreTriggerDlg::EnableControls()
{
    Enable(IDC_LEVEL_TRIGGER, m_enable && m_editable);
    Enable(IDC_ALARM, m_enable && m_editable);
    const bool level = GetCheck(IDC_LEVEL_TRIGGER) != 0;
    const bool alarm = GetCheck(IDC_ALARM) != 0;
    // While the instrument is busy the settings can still be looked at.
    Enable(IDC_ALARM_SETTINGS, m_editable || alarm);
    Enable(IDC_LEVEL_FRAME, level);
    Enable(IDC_TRIGGER_SETTINGS, level);
    Enable(IDC_OR, level && m_editable);
    Enable(IDC_AND, level && m_editable);
    // The percentage can be edited only while at least one of the two triggers is ticked. With
    // both clear the field is greyed but keeps its number, and SavePage still stores it.
    Enable(IDC_PERCENT, (level || alarm) && m_editable);
    Enable(IDC_SPIN, (level || alarm) && m_editable);
}

// Returns false both when nothing differs and when there is no record or the page's window was
// never created; in the latter cases the record is left alone.
bool CDeviceBRPreTriggerDlg::SavePage()
{
    if (!m_record || !IsCreated())
        return false;
    bool changed = false;
    // Stores the value in any case and remembers whether any field so far differed, so one later
    // equal field cannot clear the flag.
    auto take = [&changed](int32_t& field, int32_t value) {
        changed = changed || field != value;
        field = value;
    };
    take(m_record->m_alarm, GetCheck(IDC_ALARM) ? 1 : 0);
    // Coded as 0 for off, 1 for OR and 2 for AND, the same values OnInitDialog reads back.
    take(m_record->m_levelTrigger, !GetCheck(IDC_LEVEL_TRIGGER) ? 0 : GetCheck(IDC_OR) ? 1 : 2);
    // Validation comes before the read so that the number taken is the one left in the field
    // afterwards. If it is still out of range, the record keeps its old percentage.
    m_percent.ValidateText();
    const int percent = GetWindowInt(*this, IDC_PERCENT);
    if (percent >= 0 && percent <= kMostPercent)
        take(m_record->m_percent, percent);
    return changed;
}

void CDeviceBRPreTriggerDlg::OnTriggerSettings()
{
    if (!m_record)
        return;
    CDeviceBRTriggerDlg dlg(this, m_record->Device(), &m_record->m_channels);
    dlg.DoModal();
}

void CDeviceBRPreTriggerDlg::OnAlarmSettings()
{
    if (!m_record || !m_alarms)
        return;
    CDevTW2200* dev = m_record->Device();
    const bool readOnly = !m_editable || (dev && dev->IsInternalFile());
    CDeviceBRAlarmDlg dlg(m_alarms, this, readOnly, dev, 0);
    dlg.DoModal();
}
