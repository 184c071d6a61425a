/*
 * Carries one start or end condition between a CBRStartEndCond record and the controls of a page
 * that serves both kinds, told apart by m_kind. OnInitDialog adapts the labels, loads the record
 * and then sets which controls are usable; clicks on the check boxes work that out again for the
 * state kept in m_state. Typed dates and times go through the same parse and format helpers on
 * loading, on leaving a field and on saving, so record and display stay within the same ranges.
 * SaveStartConditions writes the fields back, while the weekday, trigger and alarm dialogs work on
 * the record's data directly.
 */
#include "TW8400/dialogs/DeviceBRStartEndDlg.h"

#include <cstdio>

#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRDateTimeText.h"
#include "TW8400/dialogs/BRStartEndCond.h"
#include "TW8400/dialogs/DeviceBRAlarmDlg.h"
#include "TW8400/dialogs/DeviceBRTriggerDlg.h"
#include "TW8400/dialogs/DeviceBRWeekDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// Ten characters hold a four-digit year, two-digit month and day and two separators; eight hold
// two digits each for hour, minute and second with two separators.
constexpr int kDateChars = 10;
constexpr int kTimeChars = 8;

// Tells the user what a typed value became.
void TellCorrected(uint32_t id, const std::string& value)
{
    // The loaded text is itself the format and receives one string, so it may contain a single %s
    // and no other conversion. Results beyond 255 characters are cut.
    char text[256];
    std::snprintf(text, sizeof text, S(id).c_str(), value.c_str());
    platform::GetUi().MessageBox(text, {}, platform::MB_OK | platform::MB_ICONINFORMATION);
}

} // namespace

// The page only keeps the pointers, so the records must outlive it. A null record is allowed:
// loading, saving and the settings buttons then do nothing.
CDeviceBRStartEndDlg::CDeviceBRStartEndDlg(int kind, platform::MessageTarget* sheet, CBRStartEndCond* record,
                                           CBRStartEndCond* start)
    : CChildDlg(sheet), m_kind(kind), m_record(record), m_start(start)
{
}

// Without a record or a device the answer is false, so the page then behaves as for a TW8400: the
// start page shows the weekday button and the remote junction stays hidden.
bool CDeviceBRStartEndDlg::IsTW2200() const
{
    return m_record && m_record->Device() && m_record->Device()->GetModel().IsTW2200();
}

void CDeviceBRStartEndDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_TITLE, ControlKind::GroupBox, S(IDS_TW8400_BR_TAB_START), {0, 0, 520, 316}},
                 {IDC_DATE_ON, ControlKind::CheckBox, S(IDS_TW8400_BR_START_DATE), {16, 22, 136, 46}},
                 {IDC_DATE_FRAME, ControlKind::GroupBox, S(IDS_TW8400_BR_START_DATE_TIME), {16, 50, 504, 146}},
                 {IDC_DATE_LABEL, ControlKind::Static, S(IDS_TW8400_BR_DATE), {30, 74, 84, 96}},
                 {IDC_DATE, ControlKind::Edit, {}, {88, 72, 218, 96}},
                 {IDC_PLACEHOLDER, ControlKind::Edit, {}, {88, 72, 218, 96}},
                 {IDC_TIME_LABEL, ControlKind::Static, S(IDS_TW8400_BR_TIME), {236, 74, 290, 96}},
                 {IDC_TIME, ControlKind::Edit, {}, {294, 72, 404, 96}},
                 {IDC_EACH_CYCLE, ControlKind::CheckBox, S(IDS_TW8400_BR_EACH_CYCLE), {30, 108, 180, 132}},
                 {IDC_WEEKDAY, ControlKind::Button, S(IDS_TW8400_BR_WEEKDAY_BUTTON), {236, 106, 404, 132}},
                 {IDC_LEVEL_TRIGGER, ControlKind::CheckBox, S(IDS_TW8400_BR_LEVEL_TRIGGER), {16, 156, 146, 180}},
                 {IDC_LEVEL_FRAME, ControlKind::GroupBox, S(IDS_TW8400_BR_LEVEL_TRIGGER), {16, 182, 504, 234}},
                 {IDC_OR, ControlKind::Radio, S(IDS_TW8400_BR_OR), {30, 202, 90, 226}, platform::Dialog::kGroup},
                 {IDC_AND, ControlKind::Radio, S(IDS_TW8400_BR_AND), {120, 202, 190, 226}},
                 {IDC_TRIGGER_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_TRIGGER_SETTINGS), {330, 200, 490, 226}},
                 {IDC_ALARM, ControlKind::CheckBox, S(IDS_TW8400_BR_ALARM), {16, 246, 96, 270}},
                 {IDC_ALARM_SETTINGS, ControlKind::Button, S(IDS_TW8400_BR_ALARM_SETTINGS), {330, 244, 490, 270}},
                 {IDC_REMOTE_JUNCTION, ControlKind::CheckBox, S(IDS_TW8400_BR_REMOTE_JUNCTION), {16, 278, 176, 302}}},
                {520, 316});
    On(IDC_DATE_ON, platform::Notify::Clicked, [this] { OnDateOn(); });
    // m_state is read at the time of the click, not when the handler is registered, so a click
    // keeps whatever state was set last.
    for (int id : {int(IDC_EACH_CYCLE), int(IDC_LEVEL_TRIGGER), int(IDC_ALARM)})
        On(id, platform::Notify::Clicked, [this] { EnableStartControls(m_state); });
    // OR and AND exclude each other.
    On(IDC_OR, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OR, IDC_AND, IDC_OR); });
    On(IDC_AND, platform::Notify::Clicked, [this] { CheckRadioButton(IDC_OR, IDC_AND, IDC_AND); });
    On(IDC_WEEKDAY, platform::Notify::Clicked, [this] { OnWeekday(); });
    On(IDC_TRIGGER_SETTINGS, platform::Notify::Clicked, [this] { OnTriggerSettings(); });
    On(IDC_ALARM_SETTINGS, platform::Notify::Clicked, [this] { OnAlarmSettings(); });
    // An emptied date is left empty on leaving the field, and saving then keeps the record's date.
    // The time has no such exception and is always rewritten.
    On(IDC_DATE, platform::Notify::KillFocus, [this] {
        if (!GetText(IDC_DATE).empty())
            NormaliseDate();
    });
    On(IDC_TIME, platform::Notify::KillFocus, [this] { NormaliseTime(); });
}

bool CDeviceBRStartEndDlg::OnInitDialog()
{
    CChildDlg::OnInitDialog();
    Show(IDC_PLACEHOLDER, false);
    LimitText(*this, IDC_DATE, kDateChars);
    LimitText(*this, IDC_TIME, kTimeChars);
    if (m_kind == kEndPage) {
        SetText(IDC_TITLE, S(IDS_TW8400_BR_TAB_END));
        SetText(IDC_DATE_ON, S(IDS_TW8400_BR_END_DATE));
        SetText(IDC_DATE_FRAME, S(IDS_TW8400_BR_END_DATE_TIME));
        Show(IDC_EACH_CYCLE, false);
        Show(IDC_WEEKDAY, false);
    } else {
        Show(IDC_EACH_CYCLE, true);
        Show(IDC_WEEKDAY, !IsTW2200());
    }
    // Loading must come before enabling, because EnableStartControls decides from the check boxes
    // that loading sets.
    LoadStartConditions();
    EnableStartControls(kStateEdit);
    Show(IDC_REMOTE_JUNCTION, IsTW2200());
    return true;
}

void CDeviceBRStartEndDlg::LoadStartConditions()
{
    if (!m_record || !IsCreated())
        return;
    const CBRStartEndCond& r = *m_record;
    SetCheck(IDC_DATE_ON, r.m_dateOn ? 1 : 0);
    SetCheck(IDC_EACH_CYCLE, r.m_eachCycle ? 1 : 0);
    SetCheck(IDC_LEVEL_TRIGGER, r.m_levelTrigger ? 1 : 0);
    SetCheck(IDC_ALARM, r.m_alarmOn ? 1 : 0);
    SetCheck(IDC_REMOTE_JUNCTION, r.m_remoteOn ? 1 : 0);
    // The radio buttons are set one by one, so a stored 0 leaves both clear, and saving gives 0
    // again unless the user picks one.
    SetCheck(IDC_OR, r.m_orAnd == 1 ? 1 : 0);
    SetCheck(IDC_AND, r.m_orAnd == 2 ? 1 : 0);
    const CInstrumentModel& model = r.Device() ? r.Device()->GetModel() : CInstrumentModel::TW8400();
    DATE_TIME_FIELDS f;
    // A stored moment that cannot be split is shown as 1 January 2000, 00:00:00.
    if (!SplitDateTime(r.m_timeOfDay, r.m_date, f, model))
        f = DATE_TIME_FIELDS{2000, 1, 1, 0, 0, 0, 0};
    // What the instrument held is shown in the range the page takes.
    BR_DATE d;
    // Formatting and parsing again applies the same limits as typed input. Here the result of the
    // parse is ignored, so a stored value that had to be moved is corrected on screen without a
    // message.
    ParseDateText(FormatDateText({f.year, f.month, f.day}), IsTW2200(), d);
    BR_TIME t;
    ParseTimeText(FormatTimeText({f.hour, f.minute, f.second}), t);
    SetText(IDC_DATE, FormatDateText(d));
    SetText(IDC_TIME, FormatTimeText(t));
}

bool CDeviceBRStartEndDlg::ReadDate(int32_t& day, bool& moved) const
{
    BR_DATE d;
    // The parse stands on the left of the || so that it always runs. The other way round, a moved
    // that is already true would skip it and leave d unfilled.
    moved = ParseDateText(GetText(IDC_DATE), IsTW2200(), d) || moved;
    day = GetDayCount(d.year, d.month, d.day);
    return true;
}

int32_t CDeviceBRStartEndDlg::ReadTime(bool& moved) const
{
    BR_TIME t;
    moved = ParseTimeText(GetText(IDC_TIME), t) || moved;
    const int32_t ticks = m_record && m_record->Device() ? m_record->Device()->GetModel().ticksPerSecond : 100;
    // The time of day is counted in the instrument's ticks, 100 a second when no device is known.
    // At that rate 01:02:03 is 3723 seconds, or 372300 ticks.
    return (t.hour * 3600 + t.minute * 60 + t.second) * ticks;
}

void CDeviceBRStartEndDlg::NormaliseDate()
{
    BR_DATE d;
    const bool moved = ParseDateText(GetText(IDC_DATE), IsTW2200(), d);
    // The corrected text is put in the field before the message appears, so the user sees the new
    // value behind it.
    SetText(IDC_DATE, FormatDateText(d));
    if (moved)
        TellCorrected(IDS_TW8400_BR_DATE_CORRECTED, FormatDateText(d));
}

void CDeviceBRStartEndDlg::NormaliseTime()
{
    BR_TIME t;
    const bool moved = ParseTimeText(GetText(IDC_TIME), t);
    SetText(IDC_TIME, FormatTimeText(t));
    if (moved)
        TellCorrected(IDS_TW8400_BR_TIME_CORRECTED, FormatTimeText(t));
}

// Returns true when a field written here differs from before, and false also when there is no
// record or window. Date and time are stored even if the date box is clear, so they are still
// there when it is ticked again.
bool CDeviceBRStartEndDlg::SaveStartConditions()
{
    if (!m_record || !IsCreated())
        return false;
    // What the user typed is shown as it will be kept before it is taken.
    if (!GetText(IDC_DATE).empty())
        NormaliseDate();
    NormaliseTime();
    CBRStartEndCond& r = *m_record;
    bool changed = false;
    auto take = [&changed](int32_t& field, int32_t value) {
        changed = changed || field != value;
        field = value;
    };
    // Must be taken before m_levelTrigger, which is derived from the new m_orAnd further down.
    take(r.m_orAnd, GetCheck(IDC_OR) ? 1 : GetCheck(IDC_AND) ? 2 : 0);
    take(r.m_dateOn, GetCheck(IDC_DATE_ON) ? 1 : 0);
    // Needed only as an argument: NormaliseDate and NormaliseTime have already told the user about
    // corrections, so its value is not looked at here.
    bool moved = false;
    if (!GetText(IDC_DATE).empty()) {
        int32_t day = r.m_date;
        ReadDate(day, moved);
        take(r.m_date, day);
    }
    take(r.m_timeOfDay, ReadTime(moved));
    // The end page hides this box and always stores 0.
    take(r.m_eachCycle, m_kind == kStartPage && GetCheck(IDC_EACH_CYCLE) ? 1 : 0);
    // 0 is off, 2 is AND, and 1 covers both OR and no choice. With the box ticked, m_orAnd 0 or 1
    // gives 1 and 2 gives 2; with it clear the result is 0, while m_orAnd still keeps the chosen
    // radio button.
    take(r.m_levelTrigger, GetCheck(IDC_LEVEL_TRIGGER) ? (r.m_orAnd == 2 ? 2 : 1) : 0);
    take(r.m_alarmOn, GetCheck(IDC_ALARM) ? 1 : 0);
    take(r.m_remoteOn, GetCheck(IDC_REMOTE_JUNCTION) ? 1 : 0);
    return changed;
}

// Only reads the controls, through ReadDate and ReadTime, and does not touch the record, so it can
// be called before saving.
bool CDeviceBRStartEndDlg::TellIfStartInPast()
{
    // A daily start has no single date to compare, and an empty date field gives none either, so
    // neither is checked.
    if (m_kind != kStartPage || !IsCreated() || !GetCheck(IDC_DATE_ON) || GetCheck(IDC_EACH_CYCLE) ||
        GetText(IDC_DATE).empty())
        return false;
    const CInstrumentModel& model =
        m_record && m_record->Device() ? m_record->Device()->GetModel() : CInstrumentModel::TW8400();
    bool moved = false;
    DATE_TIME start;
    if (!ReadDate(start.day, moved))
        return false;
    start.time = ReadTime(moved);
    const DATE_TIME now = GetCurrentDateTime(model);
    // With start passed first, 1 is the result taken as a start before now. Any other result ends
    // without a message.
    if (CompareDateTime(start, now) != 1)
        return false;
    DATE_TIME_FIELDS s, n;
    SplitDateTime(start.time, start.day, s, model);
    SplitDateTime(now.time, now.day, n, model);
    // Both moments are written in the same fixed order and width, for example 2024/01/31 08:05:00,
    // so they can be compared at a glance.
    const auto text = [](const DATE_TIME_FIELDS& f) {
        char out[48];
        std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour, f.minute,
                      f.second);
        return std::string(out);
    };
    const std::string startText = text(s);
    const std::string nowText = text(n);
    SetFocus(IDC_DATE);
    platform::GetUi().MessageBox(FillModuleString(IDS_TW8400_START_IN_PAST, {startText, nowText}), {},
                                 platform::MB_OK | platform::MB_ICONWARNING);
    return true;
}

// Switches everything off first and then turns on what the state allows, so the off and locked
// states need no branch. The state is kept because the click handlers pass it back in.
void CDeviceBRStartEndDlg::EnableStartControls(int state)
{
    m_state = state;
    if (!IsCreated())
        return;
    for (int id : {int(IDC_DATE_ON), int(IDC_DATE_FRAME), int(IDC_DATE_LABEL), int(IDC_DATE), int(IDC_TIME_LABEL),
                   int(IDC_TIME), int(IDC_EACH_CYCLE), int(IDC_WEEKDAY), int(IDC_LEVEL_TRIGGER), int(IDC_LEVEL_FRAME),
                   int(IDC_OR), int(IDC_AND), int(IDC_TRIGGER_SETTINGS), int(IDC_ALARM), int(IDC_ALARM_SETTINGS),
                   int(IDC_REMOTE_JUNCTION)})
        Enable(id, false);
    const bool startPage = m_kind == kStartPage;
    const bool dateOn = GetCheck(IDC_DATE_ON) != 0;
    const bool eachCycle = startPage && GetCheck(IDC_EACH_CYCLE) != 0;
    Show(IDC_DATE, true);
    Show(IDC_PLACEHOLDER, false);
    if (state == kStateEdit) {
        Enable(IDC_DATE_ON, true);
        if (dateOn) {
            for (int id : {int(IDC_DATE_FRAME), int(IDC_DATE_LABEL), int(IDC_TIME_LABEL), int(IDC_TIME),
                           int(IDC_EACH_CYCLE)})
                Enable(id, true);
            // Date and weekdays exclude each other: a daily start uses the weekday button and
            // greys the date, a single start the reverse.
            Enable(IDC_WEEKDAY, eachCycle);
            Enable(IDC_DATE, !eachCycle);
        }
        Enable(IDC_LEVEL_TRIGGER, true);
        if (GetCheck(IDC_LEVEL_TRIGGER)) {
            for (int id : {int(IDC_LEVEL_FRAME), int(IDC_OR), int(IDC_AND), int(IDC_TRIGGER_SETTINGS)})
                Enable(id, true);
        }
        Enable(IDC_ALARM, true);
        Enable(IDC_ALARM_SETTINGS, true);
        Enable(IDC_REMOTE_JUNCTION, true);
    } else if (state == kStateView) {
        // In the view state a daily start has no meaningful date, so the empty placeholder, which
        // has the same rectangle, takes the date field's place. The settings buttons open only for
        // conditions that are ticked.
        if (dateOn && eachCycle) {
            Enable(IDC_WEEKDAY, true);
            Show(IDC_DATE, false);
            Show(IDC_PLACEHOLDER, true);
        }
        Enable(IDC_TRIGGER_SETTINGS, GetCheck(IDC_LEVEL_TRIGGER) != 0);
        Enable(IDC_ALARM_SETTINGS, GetCheck(IDC_ALARM) != 0);
    }
}

void CDeviceBRStartEndDlg::OnDateOn()
{
    // The daily option depends on the date start. Clearing it here keeps a greyed, still ticked
    // box from being saved as a daily start.
    if (!GetCheck(IDC_DATE_ON))
        SetCheck(IDC_EACH_CYCLE, 0);
    EnableStartControls(m_state);
}

void CDeviceBRStartEndDlg::OnWeekday()
{
    if (!m_record)
        return;
    CDevTW2200* dev = m_record->Device();
    // The dialog edits a local byte through its address, which works because DoModal returns only
    // after the dialog has closed. Only the low eight bits of m_weekday go in and come back.
    uint8_t mask = uint8_t(m_record->m_weekday);
    CDeviceBRWeekDlg dlg(this, &mask, !(dev && dev->IsInternalFile()));
    dlg.DoModal();
    m_record->m_weekday = mask;
}

void CDeviceBRStartEndDlg::OnTriggerSettings()
{
    if (!m_record)
        return;
    // The trigger list works on the record's own channels, so its edits are not part of what
    // SaveStartConditions compares.
    CDeviceBRTriggerDlg dlg(this, m_record->Device(), &m_record->m_channels);
    dlg.DoModal();
}

void CDeviceBRStartEndDlg::OnAlarmSettings()
{
    if (!m_record || !m_record->AlarmTable())
        return;
    CDevTW2200* dev = m_record->Device();
    // Each page edits its own condition's flags: the start the first group, the end the second.
    CDeviceBRAlarmDlg dlg(m_record->AlarmTable(), this, dev && dev->IsInternalFile(), dev, m_kind == kEndPage ? 1 : 0);
    dlg.DoModal();
}
