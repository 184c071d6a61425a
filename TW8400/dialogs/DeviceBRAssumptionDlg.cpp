/*
 * Shows the recording conditions held in a CBRRecordCond and writes them back on request. LoadPage
 * copies the record into the controls, StorePage copies the controls into the record and tells
 * whether anything changed, and EnableControls decides what can be used in the sheet's current
 * state. The interval and iteration fields report through OnMessage, which keeps the total time
 * current and snaps a finished interval to one the device accepts. The three settings buttons open
 * windows that get pointers into the same record, so their data does not pass through StorePage.
 */
#include "TW8400/dialogs/DeviceBRAssumptionDlg.h"

#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRChannelKinds.h"
#include "TW8400/dialogs/BRIntervalFields.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/dialogs/DeviceBRIntervalRecordDlg.h"
#include "TW8400/dialogs/DeviceBRStepLevelDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

} // namespace

// The record may be null; the methods that use it check for that first.
CDeviceBRAssumptionDlg::CDeviceBRAssumptionDlg(platform::MessageTarget* sheet, CBRRecordCond* record,
                                               CBRStartEndCond* start)
    : CChildDlg(sheet), m_record(record), m_start(start)
{
}

// A missing record or device counts as the TW8400 family, so the page then offers no trigger
// controls.
bool CDeviceBRAssumptionDlg::IsTW2200() const
{
    return m_record && m_record->Device() && m_record->Device()->GetModel().IsTW2200();
}

// Only the TW8400 family can be in this mode, in which the scan groups bring their own intervals.
bool CDeviceBRAssumptionDlg::IsMultiScan() const
{
    return m_record && m_record->Device() && !IsTW2200() && m_record->Device()->GetMScanIntervalCheck() != 0;
}

void CDeviceBRAssumptionDlg::OnCreateControls()
{
    // The TW8400 family records by timer only: the page starts with the
    // interval choices where the TW2200 family has its timer check box.
    AddControls(*this,
                {{IDC_GROUP, ControlKind::GroupBox, S(IDS_TW8400_BR_TAB_CONDITIONS), {0, 0, 520, 316}},
                 {IDC_TIMER, ControlKind::CheckBox, S(IDS_TW8400_BR_TIMER), {16, 22, 90, 46}},
                 {IDC_TIMER_FRAME, ControlKind::GroupBox, S(IDS_TW8400_BR_TIMER), {16, 48, 504, 228}},
                 {IDC_REGULAR, ControlKind::Radio, S(IDS_TW8400_BR_REGULAR), {30, 66, 180, 90}, platform::Dialog::kGroup},
                 {IDC_INTERVAL_LABEL, ControlKind::Static, S(IDS_TW8400_BR_INTERVAL), {50, 98, 130, 120}},
                 {IDC_INTERVAL, ControlKind::Combo, {}, {134, 96, 234, 120}},
                 {IDC_SECONDS, ControlKind::Static, S(IDS_TW8400_BR_SECOND_UNIT), {238, 98, 254, 120}},
                 {IDC_ITERATIONS_LABEL, ControlKind::Static, S(IDS_TW8400_BR_ITERATIONS), {266, 98, 346, 120}},
                 {IDC_ITERATIONS, ControlKind::Edit, {}, {350, 96, 446, 120}},
                 {IDC_TIMES, ControlKind::Static, S(IDS_TW8400_BR_TIMES), {450, 98, 498, 120}},
                 {IDC_MINIMUM_LEFT, ControlKind::Static, S(IDS_TW8400_BR_MINIMUM_LEFT), {50, 128, 206, 150}},
                 {IDC_MINIMUM, ControlKind::Static, "999.99", {206, 128, 262, 150}},
                 {IDC_MINIMUM_RIGHT, ControlKind::Static, S(IDS_TW8400_BR_MINIMUM_RIGHT), {262, 128, 290, 150}},
                 {IDC_TOTAL, ControlKind::Static, "000000'00:03:20.00", {320, 128, 498, 150}},
                 {IDC_MULTIPLE, ControlKind::Radio, S(IDS_TW8400_BR_MULTIPLE), {30, 160, 180, 184}},
                 {IDC_MULTIPLE_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_MULTIPLE_SETTINGS),
                  {266, 158, 474, 184}},
                 {IDC_STEP_LEVEL, ControlKind::Radio, S(IDS_TW8400_BR_STEP_LEVEL), {30, 194, 140, 218}},
                 {IDC_STEP_LEVEL_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_STEP_LEVEL_SETTINGS),
                  {266, 192, 474, 218}},
                 {IDC_TRIGGER, ControlKind::CheckBox, S(IDS_TW8400_BR_TRIGGER), {16, 236, 100, 260}},
                 {IDC_TRIGGER_FRAME, ControlKind::GroupBox, S(IDS_TW8400_BR_TRIGGER), {16, 262, 504, 308}},
                 {IDC_OR, ControlKind::Radio, S(IDS_TW8400_BR_OR), {30, 278, 90, 302}, platform::Dialog::kGroup},
                 {IDC_AND, ControlKind::Radio, S(IDS_TW8400_BR_AND), {120, 278, 190, 302}},
                 {IDC_TRIGGER_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_TRIGGER_SETTINGS), {330, 276, 490, 302}}},
                {520, 316});
    // Timer and trigger exclude each other, and clearing one sets the other, so after a click
    // exactly one of them is on. The enabling is redone because it depends on both boxes.
    On(IDC_TIMER, platform::Notify::Clicked, [this] {
        SetCheck(IDC_TRIGGER, GetCheck(IDC_TIMER) ? 0 : 1);
        ReapplyEnabling();
    });
    On(IDC_TRIGGER, platform::Notify::Clicked, [this] {
        SetCheck(IDC_TIMER, GetCheck(IDC_TRIGGER) ? 0 : 1);
        ReapplyEnabling();
    });
    // The interval kinds and OR / AND exclude each other.
    for (int id : {int(IDC_REGULAR), int(IDC_MULTIPLE), int(IDC_STEP_LEVEL)})
        On(id, platform::Notify::Clicked, [this, id] {
            for (int other : {int(IDC_REGULAR), int(IDC_MULTIPLE), int(IDC_STEP_LEVEL)})
                SetCheck(other, other == id ? 1 : 0);
            // The interval fields and the settings buttons follow the chosen kind, so they must be
            // enabled anew.
            ReapplyEnabling();
        });
    On(IDC_OR, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OR, IDC_AND, IDC_OR); });
    On(IDC_AND, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OR, IDC_AND, IDC_AND); });
    On(IDC_MULTIPLE_SETTINGS, platform::Notify::Clicked, [this] { OnMultipleSettings(); });
    On(IDC_TRIGGER_SETTINGS, platform::Notify::Clicked, [this] { OnTriggerSettings(); });
    On(IDC_STEP_LEVEL_SETTINGS, platform::Notify::Clicked, [this] { OnStepLevelSettings(); });
    // Covers a choice from the drop-down list; changes reported by the numeric fields arrive in
    // OnMessage.
    On(IDC_INTERVAL, platform::Notify::SelChange, [this] { UpdateTotalTime(); });
}

bool CDeviceBRAssumptionDlg::OnInitDialog()
{
    CChildDlg::OnInitDialog();
    const bool tw2200 = IsTW2200();
    // Both fields are set up before LoadPage puts values into them.
    SetUpRecordIntervalField(*this, IDC_INTERVAL, m_interval, tw2200);
    SetUpIterationsField(*this, IDC_ITERATIONS, m_iterations, tw2200);
    if (!tw2200) {
        // Hides what the family lacks: the timer and trigger choices on the TW8400 family, the
        // step level on the TW2200. StorePage fills in fixed values for the hidden timer and
        // trigger boxes.
        for (int id : {int(IDC_TIMER), int(IDC_TIMER_FRAME), int(IDC_TRIGGER), int(IDC_TRIGGER_FRAME), int(IDC_OR),
                       int(IDC_AND), int(IDC_TRIGGER_SETTINGS)})
            Show(id, false);
    } else {
        Show(IDC_STEP_LEVEL, false);
        Show(IDC_STEP_LEVEL_SETTINGS, false);
    }
    char text[32];
    // The record keeps milliseconds and the page shows seconds: 100 ms reads "0.1" on a TW2200 and
    // "0.10" otherwise. Without a record it reads as zero.
    const double minimum = m_record ? m_record->m_minimumMs / 1000.0 : 0.0;
    std::snprintf(text, sizeof text, tw2200 ? "%.1f" : "%.2f", minimum);
    SetText(IDC_MINIMUM, text);
    LoadPage();
    return true;
}

void CDeviceBRAssumptionDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CNumericInput::WM_COMMAND) {
        CChildDlg::OnMessage(msg, wParam, lParam);
        return;
    }
    // The command message packs the control id in the low word of wParam and the notification code
    // in the high word.
    const int id = int(wParam & 0xFFFF);
    const uint16_t code = uint16_t(wParam >> 16);
    if (code == CNumericInput::kChanged || code == CNumericInput::kValidated)
        UpdateTotalTime();
    // Snapping waits until the input is finished. Doing it on every change would rewrite the
    // number while the user is still typing it.
    if (id == IDC_INTERVAL && code == CNumericInput::kValidated)
        SnapInterval();
}

// Does nothing before the window exists, so the record must be loaded again once it does;
// OnInitDialog sees to that.
void CDeviceBRAssumptionDlg::LoadPage()
{
    if (!m_record || !IsCreated())
        return;
    const CBRRecordCond& r = *m_record;
    SetCheck(IDC_TIMER, r.m_timer ? 1 : 0);
    // A running timer with no kind chosen is shown as regular. Only this local copy changes; the
    // record keeps its mode until StorePage.
    int32_t mode = r.m_mode;
    if (r.m_timer && mode == CBRRecordCond::kModeNone)
        mode = CBRRecordCond::kModeRegular;
    // In multi-scan mode no kind is checked, whatever the record says.
    const bool none = IsMultiScan() || mode == CBRRecordCond::kModeNone;
    SetCheck(IDC_REGULAR, !none && mode == CBRRecordCond::kModeRegular ? 1 : 0);
    SetCheck(IDC_MULTIPLE, !none && mode == CBRRecordCond::kModeMultiple ? 1 : 0);
    SetCheck(IDC_STEP_LEVEL, !none && mode == CBRRecordCond::kModeStepLevel ? 1 : 0);
    const double seconds = SecondsOfTicks(r.m_timers.interval[0], r.TicksPerSecond());
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds);
    m_interval.SetValue(seconds);
    // Zero or less is written as plain text after SetValue, so an interval of 0 reads "0.00".
    if (seconds <= 0)
        SetText(IDC_INTERVAL, text);
    m_iterations.SetValue(int64_t(r.m_timers.count[0]));
    SetCheck(IDC_TRIGGER, r.m_trigger ? 1 : 0);
    // 1 stands for OR and 2 for AND; any other value leaves both buttons clear, which StorePage
    // later takes as OR.
    SetCheck(IDC_OR, r.m_orAnd == 1 ? 1 : 0);
    SetCheck(IDC_AND, r.m_orAnd == 2 ? 1 : 0);
    UpdateTotalTime();
}

// Returns true when a stored field took a new value, and false also when there is no record or no
// window to read from.
bool CDeviceBRAssumptionDlg::StorePage()
{
    if (!m_record || !IsCreated())
        return false;
    CBRRecordCond& r = *m_record;
    bool changed = false;
    // Gathers the result over all fields: once one differs, changed stays true, and later equal
    // fields do not reset it.
    auto take = [&changed](int32_t& field, int32_t value) {
        changed = changed || field != value;
        field = value;
    };
    // The family without the timer check box always records by timer.
    take(r.m_timer, IsTW2200() ? (GetCheck(IDC_TIMER) ? 1 : 0) : 1);
    // In multi-scan mode the page shows no kind, so reading the buttons would wipe the mode. The
    // stored one is kept for when multi-scan is switched off.
    if (!IsMultiScan()) {
        const int32_t mode = GetCheck(IDC_REGULAR)     ? CBRRecordCond::kModeRegular
                             : GetCheck(IDC_MULTIPLE)  ? CBRRecordCond::kModeMultiple
                             : GetCheck(IDC_STEP_LEVEL) ? CBRRecordCond::kModeStepLevel
                                                        : CBRRecordCond::kModeNone;
        take(r.m_mode, mode);
    }
    // The timers belong to this page only in regular mode. In multiple mode their own window edits
    // them, and writing the fields here would overwrite its first timer.
    if (r.m_timer && r.m_mode == CBRRecordCond::kModeRegular) {
        // Settles text still being typed, so that the interval read next is the validated one.
        m_interval.ValidateText();
        take(r.m_timers.interval[0], TicksOfInterval(GetWindowDouble(*this, IDC_INTERVAL), r.TicksPerSecond()));
        take(r.m_timers.count[0], GetWindowInt(*this, IDC_ITERATIONS));
        // Regular recording uses the first timer alone. The others are switched off, as multiple
        // mode may have left them on.
        take(r.m_timers.enable[0], 1);
        for (int i = 1; i < CBRRecordCond::kTimers; ++i)
            take(r.m_timers.enable[i], 0);
    }
    take(r.m_trigger, IsTW2200() && GetCheck(IDC_TRIGGER) ? 1 : 0);
    take(r.m_orAnd, GetCheck(IDC_OR) || !GetCheck(IDC_AND) ? 1 : 2);
    // A trigger that is on is stored as its combination, 1 for OR or 2 for AND, and 0 remains off.
    if (r.m_trigger)
        r.m_trigger = r.m_orAnd;
    return changed;
}

// Starts by disabling everything and then enables what the state permits, so nothing stays on from
// an earlier state. The state is remembered even before the window exists.
void CDeviceBRAssumptionDlg::EnableControls(int state)
{
    m_state = state;
    if (!IsCreated())
        return;
    const int all[] = {IDC_TIMER,    IDC_TIMER_FRAME,       IDC_REGULAR,   IDC_INTERVAL_LABEL, IDC_INTERVAL,
                       IDC_SECONDS,  IDC_ITERATIONS_LABEL,  IDC_ITERATIONS, IDC_TIMES,         IDC_MINIMUM_LEFT,
                       IDC_MINIMUM,  IDC_MINIMUM_RIGHT,     IDC_TOTAL,     IDC_MULTIPLE,       IDC_MULTIPLE_SETTINGS,
                       IDC_STEP_LEVEL, IDC_STEP_LEVEL_SETTINGS, IDC_TRIGGER, IDC_TRIGGER_FRAME, IDC_OR,
                       IDC_AND,      IDC_TRIGGER_SETTINGS};
    for (int id : all)
        Enable(id, false);
    // The step-level settings can be opened in every state while that kind is checked, since their
    // window is told separately whether it may edit.
    Enable(IDC_STEP_LEVEL_SETTINGS, GetCheck(IDC_STEP_LEVEL) != 0);
    const int regularFields[] = {IDC_INTERVAL_LABEL, IDC_INTERVAL, IDC_SECONDS, IDC_ITERATIONS_LABEL, IDC_ITERATIONS,
                                 IDC_TIMES, IDC_MINIMUM_LEFT, IDC_MINIMUM, IDC_MINIMUM_RIGHT, IDC_TOTAL};
    // When only viewing, no value can be changed, but the settings window of the checked choice
    // can still be opened to look at it.
    if (state == kStateView) {
        const bool timer = !IsTW2200() || GetCheck(IDC_TIMER);
        Enable(IDC_MULTIPLE_SETTINGS, timer && GetCheck(IDC_MULTIPLE) != 0);
        Enable(IDC_STEP_LEVEL_SETTINGS, timer && GetCheck(IDC_STEP_LEVEL) != 0);
        Enable(IDC_TRIGGER_SETTINGS, GetCheck(IDC_TRIGGER) != 0);
        return;
    }
    // The boxes are forced before the enabling below, which reads them; the other order would
    // enable controls for the old choice.
    if (state == kStateTimerOnly) {
        SetCheck(IDC_TIMER, 1);
        SetCheck(IDC_TRIGGER, 0);
    }
    m_triggerLocked = state == kStateNoTrigger || state == kStateTimerOnly;
    Enable(IDC_TIMER, IsTW2200());
    Enable(IDC_TIMER_FRAME, true);
    // The TW8400 family always records by timer, so its interval choices do not depend on the
    // hidden check box.
    if (!IsTW2200() || GetCheck(IDC_TIMER)) {
        for (int id : {int(IDC_REGULAR), int(IDC_MULTIPLE), int(IDC_STEP_LEVEL)})
            Enable(id, true);
        for (int id : regularFields)
            Enable(id, GetCheck(IDC_REGULAR) != 0);
        Enable(IDC_MULTIPLE_SETTINGS, GetCheck(IDC_MULTIPLE) != 0);
        Enable(IDC_STEP_LEVEL_SETTINGS, GetCheck(IDC_STEP_LEVEL) != 0);
    }
    // Comes after the general enabling because it has to override it.
    if (IsMultiScan()) {
        // The groups' own intervals record: none of these choices apply.
        SetCheck(IDC_REGULAR, 0);
        SetCheck(IDC_MULTIPLE, 0);
        for (int id : {int(IDC_REGULAR), int(IDC_MULTIPLE), int(IDC_STEP_LEVEL)})
            Enable(id, false);
        for (int id : regularFields)
            Enable(id, false);
    }
    // The trigger is open only in the full edit state. In the states without it, the disabling at
    // the top stands.
    if (state == kStateEdit) {
        Enable(IDC_TRIGGER, true);
        Enable(IDC_TRIGGER_FRAME, true);
        if (GetCheck(IDC_TRIGGER)) {
            for (int id : {int(IDC_OR), int(IDC_AND), int(IDC_TRIGGER_SETTINGS)})
                Enable(id, true);
        }
    }
}

void CDeviceBRAssumptionDlg::UpdateTotalTime()
{
    if (!IsCreated())
        return;
    // Both numbers come from the fields and not from the record, so the total follows input that
    // is not stored yet.
    const int64_t iterations = GetWindowInt(*this, IDC_ITERATIONS);
    SetText(IDC_TOTAL, RecordDurationText(iterations, GetWindowDouble(*this, IDC_INTERVAL)));
}

// Turns the interval into ticks, lets the device adjust them and shows the result in seconds,
// using one tick rate for both conversions so that the value is not rescaled.
void CDeviceBRAssumptionDlg::SnapInterval()
{
    if (m_snapping || !m_record || !m_record->Device())
        return;
    // Rewriting the field can lead back here through OnMessage; the flag ends such a nested call
    // at once.
    m_snapping = true;
    const int32_t perSecond = m_record->TicksPerSecond();
    int32_t ticks = TicksOfInterval(GetWindowDouble(*this, IDC_INTERVAL), perSecond);
    // The field is rewritten only when the device reports an adjustment; otherwise the user's
    // number stays as typed.
    if (m_record->Device()->SnapRecordInterval(ticks))
        m_interval.SetValue(SecondsOfTicks(ticks, perSecond));
    UpdateTotalTime();
    m_snapping = false;
}

void CDeviceBRAssumptionDlg::OnMultipleSettings()
{
    if (!m_record)
        return;
    CDeviceBRIntervalRecordDlg dlg(&m_record->m_timers, this, m_record);
    dlg.DoModal();
}

void CDeviceBRAssumptionDlg::OnTriggerSettings()
{
    if (!m_record)
        return;
    CDeviceBRTriggerDlg dlg(this, m_record->Device(), &m_record->m_channels);
    dlg.DoModal();
}

void CDeviceBRAssumptionDlg::OnStepLevelSettings()
{
    // The TW2200 has no step-level recording, and its button is hidden.
    if (!m_record || IsTW2200())
        return;
    CDevTW2200* dev = m_record->Device();
    // Decided from the device at the moment of opening and not from the page's state, as the
    // button also works when the page is locked.
    const bool editable = brchannel::SettingsEditable(dev);
    CDeviceBRStepLevelDlg dlg(this, editable, &m_record->m_stepLevel, dev);
    dlg.DoModal();
}
