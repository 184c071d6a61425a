/*
 * Drives one scan group's page, moving values between its fields, in seconds, and the device, in
 * hundredths of a second. A new integral time refills both interval lists and refits the scan
 * interval. A validated scan interval sets the lower bound of the recording interval, which
 * IntervalCheck then corrects before UpdateDuration shows the total time. Load fills the fields in
 * that same order of dependence, and Save runs IntervalCheck once more before it writes.
 */
#include "TW8400/dialogs/DevSetTW8400MultiScanDlg.h"

#include <algorithm>
#include <climits>

#include "TW8400/DateTime.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "TW8400/dialogs/ScanIntervalRules.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;
using platform::Rect;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// The upper bounds of the two intervals in seconds: 5 minutes for a scan and 12 hours for a
// recording interval.
constexpr double kMaxScanSeconds = 300;
constexpr double kMaxIntervalSeconds = 43200;
// Stands for the integral time when the list does not exist yet or has nothing selected, so
// callers get a code in every case.
constexpr int32_t kNoAdList = 166;
// The duration text of groups that show iterations is this much wider.
constexpr int kDurationWidening = 100;

// Intervals are compared and stored as whole hundredths, 1.5 s as 150. The clamp keeps a huge
// typed number from wrapping round when it is narrowed to 32 bits.
int32_t Hundredths(double seconds)
{
    return int32_t(std::clamp<int64_t>(TicksOfSeconds(seconds, 100), INT32_MIN, INT32_MAX));
}

} // namespace

CDevSetTW8400MultiScanDlg::CDevSetTW8400MultiScanDlg() : CChildDlg(nullptr) {}

CDevSetTW8400MultiScanDlg::~CDevSetTW8400MultiScanDlg() { Dialog::DestroyWindow(); }

bool CDevSetTW8400MultiScanDlg::Create(CDevTW2200* device, int group, uint32_t ownerMsg, CChildDlg* parent,
                                       platform::MessageTarget* ownerWnd)
{
    // The device and the group are stored before the window is made, because OnInitDialog and Load
    // read both.
    m_device = device;
    m_group = group;
    m_ownerMsg = ownerMsg;
    m_ownerWnd = ownerWnd;
    return CreateChild(parent);
}

void CDevSetTW8400MultiScanDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_AD_TIME_LABEL, ControlKind::Static, S(IDS_TW8400_AD_TIME_LABEL), {8, 6, 150, 26}},
                 {IDC_AD_TIME, ControlKind::DropList, {}, {156, 4, 286, 26}},
                 {IDC_ITERATIONS_LABEL, ControlKind::Static, S(IDS_TW8400_ITERATIONS_LABEL), {310, 6, 400, 26},
                  kHidden},
                 {IDC_ITERATIONS, ControlKind::Edit, {}, {404, 4, 500, 26}, kHidden},
                 {IDC_TIMES, ControlKind::Static, S(IDS_TW8400_TIMES), {504, 6, 566, 26}, kHidden},
                 {IDC_SCAN_INTERVAL_LABEL, ControlKind::Static, S(IDS_TW8400_SCAN_INTERVAL_PAGE), {8, 32, 150, 52}},
                 {IDC_SCAN_INTERVAL, ControlKind::Combo, {}, {156, 30, 246, 52}},
                 {IDC_SEC, ControlKind::Static, S(IDS_TW8400_SEC), {252, 32, 300, 52}},
                 {IDC_DURATION, ControlKind::Static, S(IDS_TW8400_NO_DURATION), {310, 32, 466, 52}, kHidden},
                 {IDC_INTERVAL_LABEL, ControlKind::Static, S(IDS_TW8400_MULTI_SCAN_INTERVAL), {8, 58, 150, 78},
                  kHidden},
                 {IDC_INTERVAL, ControlKind::Combo, {}, {156, 56, 246, 78}, kHidden},
                 {IDC_INTERVAL_SECONDS, ControlKind::Static, S(IDS_TW8400_SECONDS), {252, 58, 300, 78}, kHidden}},
                {576, 82});
}

bool CDevSetTW8400MultiScanDlg::OnInitDialog()
{
    CChildDlg::OnInitDialog();
    On(IDC_AD_TIME, platform::Notify::SelChange, [this] { FillIntervalLists(SelectedAdCode()); });
    FillAdTimeList(*this, IDC_AD_TIME);
    m_scan.SubclassDlgItem(IDC_SCAN_INTERVAL, *this);
    m_scan.SetAllowDecimal(true);
    m_scan.SetAllowMinus(false);
    m_scan.SetLimitText(4);
    // These three were created hidden and are shown for each group; the iterations and the
    // duration below depend on the group.
    for (int id : {IDC_INTERVAL_LABEL, IDC_INTERVAL, IDC_INTERVAL_SECONDS})
        Show(id, true);
    m_interval.SubclassDlgItem(IDC_INTERVAL, *this);
    m_interval.SetAllowDecimal(true);
    m_interval.SetAllowMinus(false);
    // Five characters hold the longest whole value, 43200.
    m_interval.SetLimitText(5);
    // The iterations and the duration belong to group 0, unless an analysed
    // recording shows what each group recorded.
    const bool iterations = m_group == 0 || (m_device && m_device->GetOpenMode() == 2);
    for (int id : {IDC_ITERATIONS_LABEL, IDC_ITERATIONS, IDC_TIMES, IDC_DURATION})
        Show(id, iterations);
    if (iterations) {
        m_iterations.SubclassDlgItem(IDC_ITERATIONS, *this);
        m_iterations.SetAllowDecimal(false);
        m_iterations.SetAllowMinus(false);
        m_iterations.SetIntRange(0, INT32_MAX);
        // INT32_MAX, 2147483647, has ten digits.
        m_iterations.SetLimitText(10);
        const Rect rc = GetControlRect(IDC_DURATION);
        MoveControl(IDC_DURATION, Rect{rc.left, rc.top, rc.right + kDurationWidening, rc.bottom});
    }
    // Load comes last: it sets values through the fields attached above.
    Load();
    return true;
}

void CDevSetTW8400MultiScanDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t)
{
    if (msg != CNumericInput::WM_COMMAND)
        return;
    // Same packing as in the settings window: id low, event code high. The recording interval
    // updates the duration while it is being typed and is corrected once it is validated; the
    // iterations update it on each event.
    const int id = int(wParam & 0xFFFF);
    const uint16_t code = uint16_t(wParam >> 16);
    if (id == IDC_SCAN_INTERVAL && code == CNumericInput::kValidated)
        OnScanIntervalValidated();
    else if (id == IDC_INTERVAL && code == CNumericInput::kValidated)
        IntervalCheck();
    else if (id == IDC_ITERATIONS || (id == IDC_INTERVAL && code == CNumericInput::kChanged))
        UpdateDuration();
}

int32_t CDevSetTW8400MultiScanDlg::SelectedAdCode() const
{
    if (!HasControl(IDC_AD_TIME))
        return kNoAdList;
    const int sel = GetCurSel(IDC_AD_TIME);
    return sel < 0 ? kNoAdList : int32_t(intptr_t(GetItemData(IDC_AD_TIME, sel)));
}

void CDevSetTW8400MultiScanDlg::FillIntervalLists(int32_t adCode)
{
    // The old scan interval is read before the list is filled again. It goes back at the end,
    // fitted to the new integral time, which needs the rules of m_scan to be set by then.
    const double before = GetWindowDouble(*this, IDC_SCAN_INTERVAL);
    const int32_t units = m_device ? m_device->GetEnableScannerCount() : 0;
    const bool extend = m_device && m_device->IsExtendModule();
    FillScanIntervalList(*this, IDC_SCAN_INTERVAL, adCode, false, units);
    FillScanIntervalList(*this, IDC_INTERVAL, adCode, false, units);
    SetIntervalRules(m_scan, adCode, false, extend, kMaxScanSeconds);
    SetIntervalRules(m_interval, adCode, false, extend, kMaxIntervalSeconds);
    m_scan.SetValue(FitIntervalToAdCode(before, m_scan, adCode));
}

void CDevSetTW8400MultiScanDlg::OnScanIntervalValidated()
{
    // The recording interval is at least the scan interval now shown.
    m_interval.SetMin(GetWindowDouble(*this, IDC_SCAN_INTERVAL));
    // These calls replace the rules that FillIntervalLists gave the recording interval. They are
    // set before IntervalCheck, which may write a new value into the field.
    m_interval.SetMax(kMaxIntervalSeconds);
    m_interval.SetBelowOneToMinimum(false);
    m_interval.SetEvenWholePart(false);
    m_interval.SetFastIntervalSnapping(true);
    m_interval.SetTwoDecimalsBelowTenth(true);
    IntervalCheck();
}

void CDevSetTW8400MultiScanDlg::IntervalCheck()
{
    // An empty or zero field with no list entry selected falls back to the first entry, provided
    // the list has one.
    if (GetCurSel(IDC_INTERVAL) < 0 && Hundredths(GetWindowDouble(*this, IDC_INTERVAL)) <= 0 &&
        GetCount(IDC_INTERVAL) > 0)
        SetCurSel(IDC_INTERVAL, 0);
    int32_t interval = Hundredths(GetWindowDouble(*this, IDC_INTERVAL));
    const int32_t scan = Hundredths(GetWindowDouble(*this, IDC_SCAN_INTERVAL));
    const CInstrumentModel& model = m_device ? m_device->GetModel() : CInstrumentModel::TW8400();
    // A nonzero answer means the interval did not fit the scan interval. The corrected value goes
    // back into the field in seconds, 250 as 2.5.
    if (CheckRecordInterval(interval, scan, model) != 0)
        m_interval.SetValue(interval / 100.0);
    UpdateDuration();
}

void CDevSetTW8400MultiScanDlg::UpdateDuration()
{
    // Text that is negative or too large is clamped before the multiplication, which is done in 64
    // bits. 10 iterations at 2.5 s give 10 * 250 = 2500 hundredths, or 25 s.
    const int64_t iterations = std::clamp<int64_t>(LeadingInteger(GetText(IDC_ITERATIONS)), 0, INT32_MAX);
    const int64_t interval = std::clamp<int64_t>(TicksOfSeconds(GetWindowDouble(*this, IDC_INTERVAL), 100), 0,
                                                 TW8400_DEVICE_SETTINGS::kMaxRecordInterval);
    std::string text;
    FormatDuration(iterations * interval, text);
    SetText(IDC_DURATION, text);
}

void CDevSetTW8400MultiScanDlg::Load()
{
    if (!m_device || !IsCreated())
        return;
    // If the device's integral time is not in the list, the first entry is selected.
    int index = 0;
    for (int i = 0; i < GetCount(IDC_AD_TIME); ++i)
        if (int32_t(intptr_t(GetItemData(IDC_AD_TIME, i))) == m_device->GetMScanAdTime(m_group))
            index = i;
    SetCurSel(IDC_AD_TIME, index);
    // The lists depend on the integral time just selected, and filling them also writes a fitted
    // scan interval. The device's own values are therefore set afterwards.
    FillIntervalLists(SelectedAdCode());
    m_scan.SetValue(m_device->GetMScanInterval(m_group) / 100.0);
    m_interval.SetValue(m_device->GetMIntervalRecPeriod(m_group) / 100.0);
    m_iterations.SetValue(m_device->GetMIntervalRecTimes());
    UpdateDuration();
}

void CDevSetTW8400MultiScanDlg::Save(bool takeRate)
{
    if (!m_device || !IsCreated())
        return;
    // The recording interval is corrected before it is read for the device, in case the field was
    // never validated.
    IntervalCheck();
    m_device->SetMScanAdTime(m_group, SelectedAdCode());
    // An empty or zero field is stored as 1, that is 0.01 s, so the device does not get a scan
    // interval of 0 from here.
    int32_t scan = Hundredths(GetWindowDouble(*this, IDC_SCAN_INTERVAL));
    if (scan == 0)
        scan = 1;
    // Only a multi-scan recording in the instrument runs at the groups' intervals.
    const bool multiScanRecording = m_device->GetRecordMode() == 1 && m_device->GetMScanIntervalCheck() != 0;
    m_device->SetMScanInterval(m_group, scan, multiScanRecording, takeRate);
    // Outside a multi-scan recording the device keeps the recording interval it had.
    if (multiScanRecording)
        m_device->SetMIntervalRecPeriod(m_group, Hundredths(GetWindowDouble(*this, IDC_INTERVAL)));
    // The device holds one number of iterations for the whole recording, so just group 0's page
    // writes it.
    if (m_group == 0)
        m_device->SetMIntervalRecTimes(LeadingInteger(GetText(IDC_ITERATIONS)));
}

void CDevSetTW8400MultiScanDlg::EnableInputs(bool enable)
{
    for (int id : {IDC_AD_TIME, IDC_SCAN_INTERVAL, IDC_INTERVAL, IDC_ITERATIONS})
        Enable(id, enable);
}
