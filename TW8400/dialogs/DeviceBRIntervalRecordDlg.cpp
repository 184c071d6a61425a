/*
 * Edits a sequence of interval timers, each an interval and a number of iterations. The
 * constructor copies the timers into m_interval, in ticks, and m_count; ShowTimerRows moves them
 * into the fields, and OnOK reads the fields back into the caller's structure. The chosen number
 * of steps governs the rows: a change runs ShowTimerRows, ShowTimerTotals and DisableUnusedTimers,
 * in that order. Validated intervals pass through SnapIntervals, which moves them onto values the
 * device takes.
 */
#include "TW8400/dialogs/DeviceBRIntervalRecordDlg.h"

#include <algorithm>
#include <iterator>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/BRIntervalFields.h"
#include "TW8400/dialogs/BRRecordCond.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

constexpr uint32_t kRowNames[CDeviceBRIntervalRecordDlg::kRows] = {
    IDS_TW8400_BR_FIRST_TIMER, IDS_TW8400_BR_SECOND_TIMER, IDS_TW8400_BR_THIRD_TIMER, IDS_TW8400_BR_FOURTH_TIMER,
    IDS_TW8400_BR_FIFTH_TIMER};
// Row i starts at 74 + 32 * i, so the fifth starts at 202 and ends at 226, clear of the buttons at
// 250.
constexpr int kRowTop = 74;
constexpr int kRowStep = 32;

} // namespace

CDeviceBRIntervalRecordDlg::CDeviceBRIntervalRecordDlg(TW2DRV_INF_RECORD_INTERVAL* timers, platform::MessageTarget*,
                                                       CBRRecordCond* record)
    : Dialog(S(IDS_TW8400_BR_MULTI_CAPTION)), m_timers(timers), m_record(record)
{
    // With null timers the loop ends at once and nothing is copied.
    for (int i = 0; i < kRows && timers; ++i) {
        m_interval[i] = timers->interval[i];
        m_count[i] = timers->count[i];
    }
}

bool CDeviceBRIntervalRecordDlg::IsTW2200() const
{
    return m_record && m_record->Device() && m_record->Device()->GetModel().IsTW2200();
}

// True for a device that stands for an internal file; its timers can be looked at but not changed.
bool CDeviceBRIntervalRecordDlg::IsReadOnly() const
{
    return m_record && m_record->Device() && m_record->Device()->IsInternalFile() != 0;
}

// Without a record the scale is 100 ticks per second, so 250 ticks are 2.5 seconds.
int32_t CDeviceBRIntervalRecordDlg::PerSecond() const { return m_record ? m_record->TicksPerSecond() : 100; }

void CDeviceBRIntervalRecordDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_HEAD_TIMER, ControlKind::Static, S(IDS_TW8400_BR_TIMER), {16, 14, 90, 36}},
                 {IDC_STEPS, ControlKind::DropList, {}, {96, 12, 216, 36}},
                 {IDC_HEAD_INTERVAL, ControlKind::Static, S(IDS_TW8400_BR_INTERVAL), {130, 46, 230, 68}},
                 {IDC_HEAD_ITERATIONS, ControlKind::Static, S(IDS_TW8400_BR_ITERATIONS), {262, 46, 380, 68}},
                 {IDC_HEAD_DURATION, ControlKind::Static, S(IDS_TW8400_BR_DURATION_HEAD), {430, 46, 600, 68}},
                 {IDC_OK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {404, 250, 500, 278}},
                 {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {506, 250, 602, 278}}},
                {614, 290});
    for (int i = 0; i < kRows; ++i) {
        const int top = kRowTop + kRowStep * i;
        AddControls(*this,
                    {{kLabelIds[i], ControlKind::Static, S(kRowNames[i]), {16, top + 2, 126, top + 24}},
                     {kIntervalIds[i], ControlKind::Combo, {}, {130, top, 230, top + 24}},
                     {kSecondIds[i], ControlKind::Static, S(IDS_TW8400_BR_SECONDS_HEAD), {234, top + 2, 254, top + 24}},
                     {kIterationIds[i], ControlKind::Edit, {}, {262, top, 370, top + 24}},
                     {kTimesIds[i], ControlKind::Static, S(IDS_TW8400_BR_TIMES), {374, top + 2, 424, top + 24}},
                     {kTotalIds[i], ControlKind::Static, "00'00:00:00.00", {430, top + 2, 600, top + 24}}},
                    {614, 290});
        On(kIntervalIds[i], platform::Notify::SelChange, [this] { ShowTimerTotals(); });
        On(kIterationIds[i], platform::Notify::Change, [this, i] {
            // The working count follows the typing because ShowTimerTotals reads it. The working
            // interval does not, so a row dropped and shown again gets back the interval it had on
            // opening.
            m_count[i] = GetWindowInt(*this, kIterationIds[i]);
            ShowTimerTotals();
        });
    }
    On(IDC_STEPS, platform::Notify::SelChange, [this] {
        // Rows are filled first because the totals read the interval fields; emptying the unused
        // rows comes last.
        ShowTimerRows();
        ShowTimerTotals();
        DisableUnusedTimers();
    });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { EndDialog(0); });
}

bool CDeviceBRIntervalRecordDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    // The entry for n steps lands at index n - 2, the relation Steps() relies on.
    for (int n = 2; n <= kRows; ++n) {
        const int item = AddString(IDC_STEPS, S(IDS_TW8400_BR_STEP_2 + uint32_t(n - 2)));
        SetItemData(IDC_STEPS, item, uintptr_t(n));
    }
    // As many steps as timers are in use in a row from the first, two at least.
    int used = 0;
    // Counting stops at the first gap: enable flags 1, 1, 0, 1, 0 give 2, so the fourth timer is
    // not shown as used.
    while (used < kRows && m_timers && m_timers->enable[used] != 0)
        ++used;
    SetCurSel(IDC_STEPS, std::clamp(used, 2, kRows) - 2);
    const bool tw2200 = IsTW2200();
    for (int i = 0; i < kRows; ++i) {
        SetUpRecordIntervalField(*this, kIntervalIds[i], m_intervalFields[size_t(i)], tw2200);
        m_intervalFields[size_t(i)].SetLimitText(5);
        SetUpIterationsField(*this, kIterationIds[i], m_countFields[size_t(i)], tw2200);
        m_countFields[size_t(i)].SetIntMin(1);
    }
    // The fields must be set up before this, since it puts the first values into them.
    ShowTimerRows();
    ShowTimerTotals();
    DisableUnusedTimers();
    return true;
}

// With nothing selected the index is negative and the clamp makes it 0, so the result is two steps
// at least and kRows at most.
int CDeviceBRIntervalRecordDlg::Steps() const { return std::clamp(GetCurSel(IDC_STEPS), 0, kRows - 2) + 2; }

void CDeviceBRIntervalRecordDlg::ShowTimerRows()
{
    const int steps = Steps();
    for (int i = 0; i < steps; ++i) {
        for (int id : {kLabelIds[i], kIntervalIds[i], kSecondIds[i], kIterationIds[i], kTimesIds[i], kTotalIds[i]})
            Enable(id, true);
        // Rows below m_shownRows already hold values, perhaps typed ones, and keep them. Going
        // from 2 steps to 4 fills only rows 2 and 3, counted from 0.
        if (i < m_shownRows)
            continue;
        // A row shown for the first time takes its working values.
        m_intervalFields[size_t(i)].SetValue(SecondsOfTicks(m_interval[i], PerSecond()));
        m_countFields[size_t(i)].SetValue(int64_t(std::max(m_count[i], 1)));
        // A timer that was unused may hold a count of 0; the working copy is raised to 1 like the
        // field, so that the total agrees with what is shown.
        m_count[i] = std::max(m_count[i], 1);
    }
    m_shownRows = std::max(m_shownRows, steps);
}

void CDeviceBRIntervalRecordDlg::ShowTimerTotals()
{
    const int steps = Steps();
    for (int i = 0; i < kRows; ++i) {
        Show(kTotalIds[i], i < steps);
        // The count comes from the working copy, but the interval from the text as it stands in
        // the field.
        if (i < steps)
            SetText(kTotalIds[i], RecordDurationText(m_count[i], GetWindowDouble(*this, kIntervalIds[i])));
    }
}

// Empties the rows past the chosen steps and, for a read-only device, disables the input fields,
// the step list and OK.
void CDeviceBRIntervalRecordDlg::DisableUnusedTimers()
{
    const int steps = Steps();
    for (int i = steps; i < kRows; ++i) {
        for (int id : {kLabelIds[i], kIntervalIds[i], kSecondIds[i], kIterationIds[i], kTimesIds[i], kTotalIds[i]})
            Enable(id, false);
        SetText(kIntervalIds[i], "");
        SetText(kIterationIds[i], "");
    }
    // Rows emptied here are filled again from the working copy when shown.
    m_shownRows = std::min(m_shownRows, steps);
    // Has to follow ShowTimerRows, which enables the rows in use whether or not the device is
    // read-only.
    if (IsReadOnly()) {
        Enable(IDC_STEPS, false);
        Enable(IDC_OK, false);
        for (int i = 0; i < kRows; ++i)
            for (int id : {kIntervalIds[i], kIterationIds[i]})
                Enable(id, false);
    }
}

void CDeviceBRIntervalRecordDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg != CNumericInput::WM_COMMAND) {
        Dialog::OnMessage(msg, wParam, lParam);
        return;
    }
    const int id = int(wParam & 0xFFFF);
    const uint16_t code = uint16_t(wParam >> 16);
    // The low word of wParam is the control and the high word its notice. One validated interval
    // has all the rows in use snapped, while any command refreshes the totals.
    if (code == CNumericInput::kValidated && std::find(std::begin(kIntervalIds), std::end(kIntervalIds), id) !=
                                                 std::end(kIntervalIds))
        SnapIntervals();
    ShowTimerTotals();
}

void CDeviceBRIntervalRecordDlg::SnapIntervals()
{
    // SetValue below may raise another validation notice; m_snapping keeps that from starting a
    // second pass inside the first.
    if (m_snapping || !m_record || !m_record->Device())
        return;
    m_snapping = true;
    // Only the rows in use are visited, as the others are empty.
    for (int i = 0; i < Steps(); ++i) {
        int32_t ticks = TicksOfInterval(GetWindowDouble(*this, kIntervalIds[i]), PerSecond());
        // The call adjusts ticks in place; when it returns false the field keeps its text.
        if (m_record->Device()->SnapRecordInterval(ticks))
            m_intervalFields[size_t(i)].SetValue(SecondsOfTicks(ticks, PerSecond()));
    }
    m_snapping = false;
}

void CDeviceBRIntervalRecordDlg::OnOK()
{
    // The OK button is disabled in this state, but a call that arrives by another way must not
    // write either.
    if (IsReadOnly()) {
        EndDialog(0);
        return;
    }
    // Snapped once more before reading, so that an interval typed last is also stored as one the
    // device takes.
    SnapIntervals();
    if (m_timers) {
        const int steps = Steps();
        for (int i = 0; i < kRows; ++i) {
            if (i < steps) {
                // At 100 ticks per second, 2.5 seconds are stored as 250.
                m_timers->interval[i] = TicksOfInterval(GetWindowDouble(*this, kIntervalIds[i]), PerSecond());
                m_timers->count[i] = GetWindowInt(*this, kIterationIds[i]);
                m_timers->enable[i] = 1;
            } else {
                // The interval of an unused timer stays in the structure; clearing enable takes it
                // out of use and leaves the used timers in a row from the first, as OnInitDialog
                // counts them.
                m_timers->count[i] = 0;
                m_timers->enable[i] = 0;
            }
        }
    }
    // The same result as Cancel, so a caller sees a change only in the timers themselves.
    EndDialog(0);
}
