#include "TW8400/dialogs/DeviceBRWeekDlg.h"

#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

struct Day {
    int id;
    uint8_t bit;
};
constexpr Day kDays[] = {{CDeviceBRWeekDlg::IDC_SUNDAY, 0x40},   {CDeviceBRWeekDlg::IDC_MONDAY, 0x20},
                         {CDeviceBRWeekDlg::IDC_TUESDAY, 0x10},  {CDeviceBRWeekDlg::IDC_WEDNESDAY, 0x08},
                         {CDeviceBRWeekDlg::IDC_THURSDAY, 0x04}, {CDeviceBRWeekDlg::IDC_FRIDAY, 0x02},
                         {CDeviceBRWeekDlg::IDC_SATURDAY, 0x01}};

} // namespace

CDeviceBRWeekDlg::CDeviceBRWeekDlg(platform::MessageTarget*, uint8_t* mask, bool editable)
    : Dialog(S(IDS_TW8400_BR_WEEK_CAPTION)), m_mask(mask), m_editable(editable)
{
}

void CDeviceBRWeekDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_SUNDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_SUNDAY), {16, 12, 130, 36}},
                 {IDC_MONDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_MONDAY), {16, 40, 130, 64}},
                 {IDC_TUESDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_TUESDAY), {16, 68, 130, 92}},
                 {IDC_WEDNESDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_WEDNESDAY), {16, 96, 130, 120}},
                 {IDC_THURSDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_THURSDAY), {16, 124, 130, 148}},
                 {IDC_FRIDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_FRIDAY), {16, 152, 130, 176}},
                 {IDC_SATURDAY, ControlKind::CheckBox, S(IDS_TW8400_BR_SATURDAY), {16, 180, 130, 204}},
                 {platform::IDOK, ControlKind::DefaultButton, S(IDS_TW8400_OK), {170, 12, 270, 40}},
                 {platform::IDCANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {170, 46, 270, 74}}},
                {284, 216});
}

bool CDeviceBRWeekDlg::OnInitDialog()
{
    Dialog::OnInitDialog();
    const uint8_t mask = m_mask ? *m_mask : 0;
    for (const Day& d : kDays) {
        SetCheck(d.id, (mask & d.bit) != 0 ? 1 : 0);
        Enable(d.id, m_editable);
    }
    Enable(platform::IDOK, m_editable);
    return true;
}

void CDeviceBRWeekDlg::OnOK()
{
    if (m_mask && m_editable) {
        uint8_t mask = 0;
        for (const Day& d : kDays)
            if (GetCheck(d.id))
                mask |= d.bit;
        *m_mask = mask;
    }
    EndDialog(1);
}

void CDeviceBRWeekDlg::OnCancel() { EndDialog(1); }
