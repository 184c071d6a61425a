// CDevSysSetDlg: making the window (both families' forms), what it shows of
// the instrument, and its clock.

#include "TW8400/dialogs/DevSysSetDlg.h"

#include <QWidget>

#include <cstdio>
#include <ctime>
#include <string>

#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/core/Clock.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

// The module table fills one column from top to bottom before it starts the next.
constexpr int kRowsPerColumn = 15;
constexpr int kRowHeight = 24;
constexpr int kModuleTop = 176;
constexpr int kWidth = 660;
constexpr int kReducedWidth = 500;
constexpr int kReducedHeight = 170;

// The clock's fields: bounds (the year's lower one by family) and length.
struct ClockField {
    int id;
    int low;
    int high;
    int chars;
};

} // namespace

CDevSysSetDlg::CDevSysSetDlg(platform::MessageTarget* parent, CDriverTW2200* driver)
    : CDevSetDlg(kTemplate, parent, S(IDS_TW8400_SYSINFO_CAPTION)), m_driver(driver)
{
}

CDevSysSetDlg::~CDevSysSetDlg() { Dialog::DestroyWindow(); }

// The cast gives null when no device is set or when it is of another class, so the callers test
// the result before using it.
CDevTW2200* CDevSysSetDlg::Dev() const { return dynamic_cast<CDevTW2200*>(m_device); }

bool CDevSysSetDlg::IsModuleTableShown() const
{
    const CDevTW2200* dev = Dev();
    // Without a device the full form with the module table is made.
    return !dev || !dev->GetModel().IsTW2200();
}

int32_t CDevSysSetDlg::TimeOfDay(int hour, int minute, int second, const CInstrumentModel& model)
{
    // The time of day as a count of the model's ticks since midnight. At 100 ticks a second,
    // 01:02:03 is 3723 s and so 372300.
    return ((hour * 60 + minute) * 60 + second) * model.ticksPerSecond;
}

int CDevSysSetDlg::DaysInMonth(int year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // A month outside 1 to 12 must not index the table; it is given 31 days, the loosest limit.
    if (month < 1 || month > 12)
        return 31;
    // The Gregorian rule: February has 29 days in 2000 and 2024, and 28 in 2023 and 1900.
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// ---- the window ----

void CDevSysSetDlg::OnCreateControls()
{
    // The same answer decides the window's size, the title of the first group and whether the
    // table below is made. ShowSystemInfo asks again before it fills the table.
    const bool modules = IsModuleTableShown();
    const int width = modules ? kWidth : kReducedWidth;
    AddControls(*this,
                {{IDC_INFO_GROUP, ControlKind::GroupBox,
                  S(modules ? IDS_TW8400_SYSINFO_GROUP : IDS_TW8400_SYSINFO_GROUP_2200), {8, 6, 244, 162}},
                 {IDC_TYPE_LABEL, ControlKind::Static, S(IDS_TW8400_SYSINFO_TYPE), {18, 32, 126, 54}},
                 {IDC_TYPE, ControlKind::Edit, {}, {130, 30, 234, 54}, kReadOnly},
                 {IDC_ROM_LABEL, ControlKind::Static, S(IDS_TW8400_SYSINFO_ROM), {18, 72, 126, 94}},
                 {IDC_ROM, ControlKind::Edit, {}, {130, 70, 234, 94}, kReadOnly},
                 {IDC_PRODUCT_LABEL, ControlKind::Static, S(IDS_TW8400_SYSINFO_PRODUCT), {18, 112, 126, 134}},
                 {IDC_PRODUCT, ControlKind::Edit, {}, {130, 110, 234, 134}, kReadOnly},
                 {IDC_CLOCK_GROUP, ControlKind::GroupBox, S(IDS_TW8400_SYSINFO_CLOCK), {252, 6, 492, 162}}},
                {width, modules ? 580 : kReducedHeight});
    // The clock: year, month and day above, the time of day below, "Set" at the end.
    const uint32_t labels[6] = {IDS_TW8400_SYSINFO_YEAR, IDS_TW8400_SYSINFO_MONTH, IDS_TW8400_SYSINFO_DAY,
                                IDS_TW8400_SYSINFO_HOUR, IDS_TW8400_SYSINFO_MINUTE, IDS_TW8400_SYSINFO_SECOND};
    const int fieldWidth[6] = {60, 40, 40, 40, 40, 40};
    // The ids are reached by adding i, so the six labels and the six fields must each have
    // consecutive ids in the order year, month, day, hour, minute, second. The minute, i = 4, gets
    // column 1 of the lower row: left 340, top 78.
    for (int i = 0; i < 6; ++i) {
        const int col = i % 3;
        const int top = i < 3 ? 24 : 78;
        const int left = 264 + col * 76;
        AddControl(IDC_YEAR_LABEL + i, ControlKind::Static, S(labels[i]));
        MoveControl(IDC_YEAR_LABEL + i, Rect{left, top, left + 72, top + 20});
        AddControl(IDC_YEAR + i, ControlKind::Edit);
        MoveControl(IDC_YEAR + i, Rect{left, top + 22, left + fieldWidth[i], top + 46});
    }
    AddControl(IDC_SET, ControlKind::Button, S(IDS_TW8400_SYSINFO_SET));
    MoveControl(IDC_SET, Rect{398, 130, 482, 154});
    if (!modules)
        return;
    AddControl(IDC_MODULE_GROUP, ControlKind::GroupBox, S(IDS_TW8400_SYSINFO_MODULES));
    // The box is 6 + 22 + 15 * 24 + 8 = 396 high and ends at 572, which leaves 8 to the window's
    // lower edge at 580.
    MoveControl(IDC_MODULE_GROUP, Rect{8, kModuleTop, width - 8, kModuleTop + 6 + 22 + kRowsPerColumn * kRowHeight + 8});
    for (int n = 1; n <= kModuleRows; ++n) {
        // Row 17 is the second of the right-hand column: left is 18 + 318 = 336 and top is 176 +
        // 24 + 24 = 224.
        const int left = 18 + ((n - 1) / kRowsPerColumn) * 318;
        const int top = kModuleTop + 24 + ((n - 1) % kRowsPerColumn) * kRowHeight;
        const struct {
            int id;
            ControlKind kind;
            std::string text;
            int x0, x1;
            uint32_t flags;
        } row[] = {{RowNoLabelId(n), ControlKind::Static, S(IDS_TW8400_SYSINFO_ROW_NO), 0, 32, 0},
                   {RowNumberId(n), ControlKind::Edit, {}, 34, 70, kReadOnly},
                   {RowTypeId(n), ControlKind::Edit, {}, 74, 186, kReadOnly},
                   {RowVersionLabelId(n), ControlKind::Static, S(IDS_TW8400_SYSINFO_ROW_VERSION), 192, 250, 0},
                   {RowVersionId(n), ControlKind::Edit, {}, 252, 306, kReadOnly}};
        for (const auto& c : row) {
            AddControl(c.id, c.kind, c.text, {}, c.flags);
            MoveControl(c.id, Rect{left + c.x0, top, left + c.x1, top + 22});
        }
    }
}

bool CDevSysSetDlg::OnInitDialog()
{
    CDevSetDlg::OnInitDialog();
    for (int id : {IDC_TYPE, IDC_ROM, IDC_PRODUCT})
        SetReadOnly(id, true);
    const CDevTW2200* dev = Dev();
    // The year's lower bound is the family's: the TW2200 series counts from 1981.
    const bool series2200 = dev && dev->GetDeviceSeries() == CInstrumentModel::kSeriesTW2200;
    const ClockField fields[6] = {{IDC_YEAR, series2200 ? 1981 : 2000, 2080, 4},
                                  {IDC_MONTH, 1, 12, 2},
                                  {IDC_DAY, 1, 31, 2},
                                  {IDC_HOUR, 0, 23, 2},
                                  {IDC_MINUTE, 0, 59, 2},
                                  {IDC_SECOND, 0, 59, 2}};
    for (const ClockField& f : fields) {
        // The bounds given here are the ones SetDeviceClock reads back before sending. A day up to
        // 31 passes for each month at this stage; the month's real length is checked there.
        CNumericEdit& edit = Field(f.id);
        edit.SubclassDlgItem(f.id, *this);
        edit.SetAllowDecimal(false);
        edit.SetAllowMinus(false);
        edit.SetIntRange(f.low, f.high);
        edit.SetLimitText(f.chars);
    }
    On(IDC_SET, platform::Notify::Clicked, [this] { SetDeviceClock(); });
    ShowSystemInfo();
    return true;
}

void CDevSysSetDlg::ShowSystemInfo()
{
    const CDevTW2200* dev = Dev();
    // The texts are cut to 11 and 7 characters; shorter ones stay whole. Without a device the
    // fields are emptied.
    SetText(IDC_TYPE, dev ? dev->GetProductType().substr(0, 11) : std::string());
    SetText(IDC_ROM, dev ? dev->GetROMVersion().substr(0, 7) : std::string());
    SetText(IDC_PRODUCT, dev ? dev->GetSerial().substr(0, 7) : std::string());
    if (IsModuleTableShown())
        ShowModuleTable();
}

void CDevSysSetDlg::ShowModuleTable()
{
    const CDevTW2200* dev = Dev();
    for (int n = 1; n <= kModuleRows; ++n) {
        // Modules are numbered from 1, as in the ids of the rows. A place without a usable module
        // keeps its number and shows dashes.
        const bool present = dev && dev->IsScannerUsable(n);
        SetText(RowNumberId(n), std::to_string(n));
        SetText(RowTypeId(n), present ? dev->GetScannerTypeName(n) : "---");
        SetText(RowVersionId(n), present ? dev->GetScannerROMVersion(n) : "---");
    }
}

// ---- enabling ----

void CDevSysSetDlg::UpdateSettingEnable(int on)
{
    m_settingEnable = on;
    // The message is posted, so the window acts on it after this call has returned. Its lParam of
    // -1 sends it past the clock branch in OnMessage to the base class.
    Post(kMsgEnableSetting, uintptr_t(on), -1);
}

void CDevSysSetDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // Messages with an lParam other than -1 concern just the clock and end here; the information
    // fields are not touched.
    if (msg == kMsgEnableSetting && lParam != -1) {
        EnableClockControls(wParam != 0);
        return;
    }
    CDevSetDlg::OnMessage(msg, wParam, lParam);
}

void CDevSysSetDlg::EnableClockControls(bool on)
{
    if (!IsCreated())
        return;
    Enable(IDC_CLOCK_GROUP, on);
    for (int i = 0; i < 6; ++i) {
        Enable(IDC_YEAR_LABEL + i, on);
        Enable(IDC_YEAR + i, on);
    }
    Enable(IDC_SET, on);
    // Enabling reads the instrument's clock afresh. Disabling empties the fields, so no stale time
    // stays in view.
    if (on)
        ShowDeviceClock();
    else
        ClearClockFields();
}

void CDevSysSetDlg::ClearClockFields()
{
    // The timer stops before the fields are emptied, so no further tick writes into them.
    StopTicking();
    for (int id = IDC_YEAR; id <= IDC_SECOND; ++id)
        SetText(id, "");
}

void CDevSysSetDlg::StopTicking()
{
    // m_ticking records whether the timer runs; whatever starts or stops it must keep the two in
    // step.
    if (m_ticking)
        KillTimer(kClockTimer);
    m_ticking = false;
}

// ---- the clock ----

bool CDevSysSetDlg::IsClockReachable() const
{
    // The later uses of m_driver and Dev() in ShowDeviceClock rely on this test, which is false
    // when either is null.
    CDevTW2200* dev = Dev();
    return m_driver && dev && dev->GetOpenMode() == 1 && dev->IsSettingIdle();
}

bool CDevSysSetDlg::ShowDeviceClock()
{
    DATE_TIME now;
    // A driver without hardware answers without a value: nothing to show.
    if (!IsClockReachable() || m_driver->GetNoHardware() || m_driver->GetDateTime(now) == 0) {
        ClearClockFields();
        return false;
    }
    DATE_TIME_FIELDS f;
    // A value that is no date for this model is treated like a failed reading: the clock stops and
    // the fields are emptied.
    if (!SplitDateTime(now.time, now.day, f, Dev()->GetModel())) {
        ClearClockFields();
        return false;
    }
    // The reading and the monotonic time at which it was taken belong together: ClockNow works out
    // the present time from the pair, so both must be replaced at once.
    m_clockAt = now;
    m_clockAtMs = platform::MonotonicMs();
    ShowClock(now);
    // The time shown goes on as the instrument's does, a second a second.
    if (!m_ticking)
        SetTimer(kClockTimer, kClockTickMs);
    m_ticking = true;
    return true;
}

DATE_TIME CDevSysSetDlg::ClockNow() const
{
    const CInstrumentModel& model = Dev() ? Dev()->GetModel() : CInstrumentModel::TW8400();
    // The time is worked out from the last reading, not added up tick by tick, so late timer calls
    // do not pile up an error. At 100 ticks a second, 1500 ms add 150 ticks. The monotonic clock
    // keeps changes to the PC's own time out of it.
    const int64_t elapsed = platform::MonotonicMs() - m_clockAtMs;
    return AddDateTime(m_clockAt, elapsed * model.ticksPerSecond / 1000, model);
}

void CDevSysSetDlg::ShowClock(const DATE_TIME& t)
{
    DATE_TIME_FIELDS f;
    if (!Dev() || !SplitDateTime(t.time, t.day, f, Dev()->GetModel()))
        return;
    const int values[6] = {f.year, f.month, f.day, f.hour, f.minute, f.second};
    for (int i = 0; i < 6; ++i) {
        // m_shown remembers what the window itself wrote, and FieldsAsShown compares against it.
        // The field is rewritten just when its text differs, which leaves unchanged fields alone.
        m_shown[size_t(i)] = std::to_string(values[i]);
        if (GetText(IDC_YEAR + i) != m_shown[size_t(i)])
            SetText(IDC_YEAR + i, m_shown[size_t(i)]);
    }
}

bool CDevSysSetDlg::FieldsAsShown() const
{
    // The comparison is by text, not by value: typing 07 where 7 was shown already counts as a
    // change by the user.
    for (int i = 0; i < 6; ++i)
        if (GetText(IDC_YEAR + i) != m_shown[size_t(i)])
            return false;
    return true;
}

void CDevSysSetDlg::OnTimer(uintptr_t id)
{
    // A timer call that arrives after the clock was stopped is ignored.
    if (id != kClockTimer || !m_ticking)
        return;
    // A field the user has changed holds the time he means: the clock
    // stops going on over it.
    if (!FieldsAsShown()) {
        StopTicking();
        return;
    }
    ShowClock(ClockNow());
}

void CDevSysSetDlg::Refuse(uint32_t stringId)
{
    platform::GetUi().MessageBox(S(stringId), Title(), platform::MB_OK | platform::MB_ICONERROR);
}

bool CDevSysSetDlg::SetDeviceClock()
{
    CDevTW2200* dev = Dev();
    if (!m_driver || !dev)
        return false;
    // Each field as the instrument takes it: a field that is no number, or
    // outside its bounds, sends nothing.
    int v[6] = {};
    // Checking stops at the first bad field, which gets the focus, so the user sees one message at
    // a time. The values land in v in the order year, month, day, hour, minute, second.
    for (int i = 0; i < 6; ++i) {
        const CNumericEdit& edit = Field(IDC_YEAR + i);
        if (!GetInt(IDC_YEAR + i, v[i]) || v[i] < edit.GetIntMin() || v[i] > edit.GetIntMax()) {
            SetFocus(IDC_YEAR + i);
            Refuse(IDS_TW8400_PARAMETER_REFUSED);
            return false;
        }
    }
    // A day the month does not have is no date: nothing is sent, and the
    // user hears which date was refused.
    if (v[2] > DaysInMonth(v[0], v[1])) {
        SetFocus(IDC_DAY);
        char date[32];
        // 2023/02/29 passes the field bounds but ends here, since that February has 28 days. The
        // month is known to be 1 to 12 by now.
        std::snprintf(date, sizeof date, "%04d/%02d/%02d", v[0], v[1], v[2]);
        platform::GetUi().MessageBox(FillModuleString(IDS_TW8400_CLOCK_NO_SUCH_DATE, {date}), Title(),
                                     platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // Asked after the fields are checked, so a typing mistake is reported even while the
    // instrument is busy.
    if (!IsClockReachable()) {
        Refuse(IDS_TW8400_INSTRUMENT_BUSY);
        return false;
    }
    // The clock shown, untouched, is sent as it stands at this moment (to
    // the tick, not to the second last shown); a time the user typed is
    // sent as typed.
    DATE_TIME t;
    if (m_ticking && FieldsAsShown()) {
        t = ClockNow();
    } else {
        t.day = GetDayCount(v[0], v[1], v[2]);
        t.time = TimeOfDay(v[3], v[4], v[5], dev->GetModel());
    }
    // A negative day count is refused before SetDateTime is reached, so it is not sent. A driver
    // answer of 0 gives the same message, and the fields keep what was typed.
    if (t.day < 0 || m_driver->SetDateTime(t) == 0) {
        Refuse(IDS_TW8400_CLOCK_NOT_SET);
        return false;
    }
    // The clock set goes on from what was sent.
    m_clockAt = t;
    // ClockNow counts from this moment on, together with the time just sent.
    m_clockAtMs = platform::MonotonicMs();
    // Writing the fields also renews m_shown. After a typed time that makes FieldsAsShown true
    // again, without which the next timer call would stop the clock at once.
    ShowClock(t);
    if (!m_ticking)
        SetTimer(kClockTimer, kClockTickMs);
    m_ticking = true;
    return true;
}
