/*
 * Lets the user pick the number of decimal places from a list of masks and keeps it in the shared
 * program settings. The row in the list is itself the number of places, so the masks go in by
 * order, the stored number selects its row, and OK stores the row chosen.
 */
#include "app/settings/DecimalPoint.h"

#include "app/settings/DlgSettingsPage.h"
#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "framework/dialogs/DialogLayout.h"

#include <algorithm>

CDecimalPoint::CDecimalPoint(platform::MessageTarget*) : Dialog(SettingsString(IDS_SET_DECIMAL_CAPTION)) {}

CDecimalPoint::~CDecimalPoint() { DestroyWindow(); }

void CDecimalPoint::OnCreateControls()
{
    using K = platform::ControlKind;
    AddControls(*this,
                {
                    {IDC_LABEL, K::Static, SettingsString(IDS_SET_DECIMAL_POINT), {10, 13, 120, 31}},
                    {IDC_DECIMALS, K::DropList, {}, {124, 10, 230, 34}},
                    {platform::IDOK, K::DefaultButton, SettingsString(IDS_SET_OK), {44, 46, 134, 72}},
                    {platform::IDCANCEL, K::Button, SettingsString(IDS_SET_CANCEL), {140, 46, 230, 72}},
                },
                {240, 80});
}

bool CDecimalPoint::OnInitDialog()
{
    ResetContent(IDC_DECIMALS);
    for (const std::string& mask : CDlgSettingsPage::DecimalMasks())
        AddString(IDC_DECIMALS, mask);
    // A stored 7 selects row 4, the highest this dialog accepts.
    SetCurSel(IDC_DECIMALS, std::clamp(SysData().m_nDecimalPoint, 0, kMaxPlaces));
    return true;
}

void CDecimalPoint::OnOK()
{
    // A negative index, as of a list without a selection, is stored as 0.
    SysData().m_nDecimalPoint = std::clamp(GetCurSel(IDC_DECIMALS), 0, kMaxPlaces);
    EndDialog(platform::IDOK);
}
