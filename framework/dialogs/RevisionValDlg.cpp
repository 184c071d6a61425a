/*
 * Edits a device's time revision, held in m_value as a whole number of samples whatever unit is
 * shown. ReadDevice loads it, ValToStr and StrToVal convert between samples and the text, and the
 * handlers for the edit, list and spin update m_value and m_modified. ApplyRevision writes unit
 * and value to the device and tells the host. m_shownUnit is the unit the text is written in, and
 * it must be used to read that text back.
 */
#include "framework/dialogs/RevisionValDlg.h"

#include <QWidget>

#include <cmath>
#include <cstdio>
#include <limits>

#include "framework/Device.h"
#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

CRevisionValDlg::CRevisionValDlg(CDevSetDlg* host) : m_host(host) { ReadDevice(); }

CRevisionValDlg::~CRevisionValDlg() { Dialog::DestroyWindow(); }

void CRevisionValDlg::ReadDevice()
{
    CDevice* device = m_host ? m_host->GetDevicePtr() : nullptr;
    // Without a device the fields keep what they had. An unknown unit becomes points and a
    // negative value 0.
    if (!device)
        return;
    // Used throughout as the sampling period in microseconds, despite the getter's name.
    m_p = device->GetSamplingRate();
    m_unit = device->GetTimeRevisionUnit();
    if (m_unit < kPoints || m_unit > kMicroseconds)
        m_unit = kPoints;
    m_value = std::max<int32_t>(0, device->GetTimeRevisionValue());
}

bool CRevisionValDlg::Create(CDevSetDlg* host)
{
    if (host)
        m_host = host;
    // Read again before the window is made, so that LoadControls shows the device's present
    // values. A null host keeps the earlier one.
    ReadDevice();
    return CreateChild(m_host);
}

// With a period of 500, 3 samples give "3" in points, 1.500 in milliseconds and 1500 in
// microseconds.
std::string CRevisionValDlg::ValToStr(int32_t value, int unit) const
{
    const double v = value < 0 ? 0.0 : double(value);
    const double p = double(m_p);
    char text[64];
    switch (unit) {
    case kSeconds: return FormatDialogNumber(p * v / 1'000'000.0, "%.6f");
    case kMilliseconds: return FormatDialogNumber(p * v / 1000.0, "%.3f");
    case kMicroseconds: std::snprintf(text, sizeof text, "%.0f", p * v); return text;
    default: std::snprintf(text, sizeof text, "%d", value < 0 ? 0 : value); return text;
    }
}

// The reverse of ValToStr, with -1 for text that can't be used. A time is cut down to full
// samples: with a period of 500, 1.7 ms is 3.4 samples and gives 3.
int32_t CRevisionValDlg::StrToVal(std::string_view text, int unit) const
{
    double number = 0;
    if (!ParseWholeNumber(text, number))
        return -1;
    double samples = 0;
    if (unit == kPoints) {
        if (number != std::trunc(number))
            return -1; // points are whole numbers
        samples = number;
    } else {
        // A time needs a sampling period to be a number of samples.
        if (m_p == 0)
            return -1;
        const double scale = unit == kSeconds ? 1'000'000.0 : unit == kMilliseconds ? 1000.0 : 1.0;
        samples = std::trunc(number * scale / double(m_p));
    }
    // Written as a negation so that a NaN is refused too. The upper limit keeps the cast below in
    // range.
    if (!(samples >= 0) || samples > double(std::numeric_limits<int32_t>::max()))
        return -1;
    return static_cast<int32_t>(samples);
}

int64_t CRevisionValDlg::AdjustTimeVal(int64_t value) const
{
    // A zero period would divide by zero. Otherwise the time drops to a multiple of the period:
    // 1700 becomes 1500 with a period of 500.
    if (m_p == 0)
        return value;
    return value - value % int64_t(m_p);
}

std::string CRevisionValDlg::Precision(int unit) const
{
    // The same decimals as ValToStr, so a stepped number is read back as it would be shown.
    return unit == kSeconds ? "%.6f" : unit == kMilliseconds ? "%.3f" : "%.0f";
}

void CRevisionValDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_GROUP, ControlKind::GroupBox, DlgString(IDS_TIME_REVISION), {0, 0, 420, 64}},
                 {IDC_GROUP + 1, ControlKind::Static, DlgString(IDS_REVISION_VALUE), {10, 26, 120, 50}},
                 {IDC_VALUE, ControlKind::Edit, {}, {124, 26, 234, 50}},
                 {IDC_SPIN, ControlKind::Spin, {}, {234, 26, 252, 50}},
                 {IDC_UNIT, ControlKind::DropList, {}, {258, 26, 320, 50}},
                 {IDC_APPLY, ControlKind::Button, DlgString(IDS_REVISION_APPLY), {326, 24, 412, 52}}},
                {424, 68});
    On(IDC_UNIT, platform::Notify::SelChange, [this] { OnUnitChanged(); });
    On(IDC_VALUE, platform::Notify::KillFocus, [this] { OnValueKillFocus(); });
    On(IDC_APPLY, platform::Notify::Clicked, [this] { ApplyRevision(); });
    On(IDC_SPIN, platform::Notify::DeltaPos, [this](platform::NotifyInfo& info) { OnSpin(-info.item); });
}

bool CRevisionValDlg::OnInitDialog()
{
    m_edit.SubclassDlgItem(IDC_VALUE, *this);
    if (QWidget* spin = Control(IDC_SPIN)) {
        SetRange(IDC_SPIN, -1000000, 1000000);
        SetPos(IDC_SPIN, 0);
        // Clicking the arrows leaves the focus in the edit, so a step does not first set off
        // OnValueKillFocus.
        spin->setFocusPolicy(Qt::NoFocus);
    }
    LoadControls();
    return false;
}

void CRevisionValDlg::LoadControls()
{
    ResetContent(IDC_UNIT);
    // The unit travels as item data, because an item's index depends on which units were added.
    auto add = [this](uint32_t text, int unit) { SetItemData(IDC_UNIT, AddString(IDC_UNIT, DlgString(text)), uintptr_t(unit)); };
    add(IDS_REVISION_UNIT_POINTS, kPoints);
    add(IDS_REVISION_UNIT_S, kSeconds);
    // Units finer than the period needs are left out: a period of 2000 offers no microseconds, and
    // 5000000 no milliseconds either.
    if (m_p % 1'000'000 != 0)
        add(IDS_REVISION_UNIT_MS, kMilliseconds);
    if (m_p % 1000 != 0)
        add(IDS_REVISION_UNIT_US, kMicroseconds);
    int index = 0;
    for (int i = 0; i < GetCount(IDC_UNIT); ++i)
        if (int(GetItemData(IDC_UNIT, i)) == m_unit)
            index = i;
    SetCurSel(IDC_UNIT, index);
    // If the stored unit was not offered, index 0 makes it points; m_value counts samples and
    // needs no conversion.
    m_unit = int(GetItemData(IDC_UNIT, index));
    m_shownUnit = m_unit;
    Dialog::SetText(IDC_VALUE, ValToStr(m_value, m_unit));
}

int CRevisionValDlg::SelectedUnit() const
{
    const int i = GetCurSel(IDC_UNIT);
    return i < 0 ? kPoints : int(GetItemData(IDC_UNIT, i));
}

void CRevisionValDlg::OnUnitChanged()
{
    // The text is still in the old unit, so it is read with m_shownUnit before that changes. Text
    // that can't be used is dropped for the last good value.
    const int32_t typed = StrToVal(Dialog::GetText(IDC_VALUE), m_shownUnit);
    if (typed >= 0 && typed != m_value) {
        m_value = typed;
        m_modified = true;
    }
    m_unit = SelectedUnit();
    m_shownUnit = m_unit;
    Dialog::SetText(IDC_VALUE, ValToStr(m_value, m_unit));
    m_modified = true;
}

void CRevisionValDlg::OnValueKillFocus()
{
    const int32_t typed = StrToVal(Dialog::GetText(IDC_VALUE), m_shownUnit);
    if (typed >= 0 && typed != m_value) {
        m_value = typed;
        m_modified = true;
    }
    // Shows the value actually kept: with a period of 500, a typed 1.7 ms turns into 1.500.
    Dialog::SetText(IDC_VALUE, ValToStr(m_value, m_shownUnit));
}

void CRevisionValDlg::OnSpin(int delta)
{
    double number = 0;
    if (!ParseWholeNumber(Dialog::GetText(IDC_VALUE), number)) {
        Dialog::SetText(IDC_VALUE, ValToStr(m_value, m_shownUnit));
        return;
    }
    // A positive delta lowers the number; the handler in OnCreateControls has already reversed the
    // spin's sign.
    const double stepped = number - delta;
    int32_t next = StrToVal(FormatDialogNumber(stepped, Precision(m_shownUnit).c_str()), m_shownUnit);
    // With a period of 5000, 2 samples show as 10 ms; a step up to 11 ms still truncates to 2, so
    // the value moves to 3 and shows 15 ms.
    if (next == m_value) {
        // Too small a step for this unit: one sample instead.
        if (delta > 0)
            next = m_value > 0 ? m_value - 1 : 0;
        else if (delta < 0 && m_value < std::numeric_limits<int32_t>::max())
            next = m_value + 1;
    }
    // A step below zero or past the int32_t range comes back as -1 and keeps the old value.
    if (next >= 0)
        m_value = next;
    Dialog::SetText(IDC_VALUE, ValToStr(m_value, m_shownUnit));
    m_modified = true;
}

void CRevisionValDlg::ApplyRevision()
{
    // Takes in text still being edited, since Enter can arrive before the edit loses the focus.
    OnValueKillFocus();
    m_unit = SelectedUnit();
    CDevice* device = m_host ? m_host->GetDevicePtr() : nullptr;
    if (device) {
        device->SetTimeRevisionUnit(m_unit);
        device->SetTimeRevisionValue(m_value);
    }
    // Comes after the device is updated, so the host finds the new values there.
    if (m_host)
        m_host->DoCallBackFunc(23, 0);
    m_modified = false;
}

void CRevisionValDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t)
{
    // Releasing Enter applies even an unchanged value; kMsgApply does so only after a change.
    if ((msg == WM_KEYUP && wParam == VK_RETURN) || (msg == kMsgApply && m_modified))
        ApplyRevision();
}
