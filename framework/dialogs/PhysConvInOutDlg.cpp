/*
 * Edits a linear conversion given as two points, with four stored numbers behind four edits.
 * SetData stores and shows them, and GetData reads the edits through UpdateDlgData before handing
 * them out. Unlike a page that refuses bad text, this one takes the number each text starts with,
 * so reading has no failure to report. Without a window the stored numbers are used as they are.
 */
#include "framework/dialogs/PhysConvInOutDlg.h"

#include <QWidget>

#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_INPUT_CAPTION = 2064, IDC_OUTPUT_CAPTION = 2065, IDC_MAX_CAPTION = 2066, IDC_MIN_CAPTION = 2067;
// Row by row as on the page, maximum before minimum. OnInitDialog pairs m_edits with this list by
// index, so both need the same length.
constexpr int kEdits[4] = {CPhysConvInOutDlg::IDC_IN_MAX, CPhysConvInOutDlg::IDC_OUT_MAX, CPhysConvInOutDlg::IDC_IN_MIN,
                           CPhysConvInOutDlg::IDC_OUT_MIN};
} // namespace

CPhysConvInOutDlg::CPhysConvInOutDlg(platform::MessageTarget* parent) : CChildDlg(parent) {}

// Closes the window while the m_edits attached to its controls still exist.
CPhysConvInOutDlg::~CPhysConvInOutDlg() { Dialog::DestroyWindow(); }

bool CPhysConvInOutDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CPhysConvInOutDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_INPUT_CAPTION, ControlKind::Static, DlgString(IDS_INPUT), {60, 2, 186, 20}},
                 {IDC_OUTPUT_CAPTION, ControlKind::Static, DlgString(IDS_OUTPUT), {194, 2, 320, 20}},
                 {IDC_MAX_CAPTION, ControlKind::Static, DlgString(IDS_MAX_DOT), {4, 24, 56, 46}},
                 {IDC_IN_MAX, ControlKind::Edit, {}, {60, 22, 186, 46}},
                 {IDC_OUT_MAX, ControlKind::Edit, {}, {194, 22, 320, 46}},
                 {IDC_MIN_CAPTION, ControlKind::Static, DlgString(IDS_MIN_DOT), {4, 54, 56, 76}},
                 {IDC_IN_MIN, ControlKind::Edit, {}, {60, 52, 186, 76}},
                 {IDC_OUT_MIN, ControlKind::Edit, {}, {194, 52, 320, 76}}},
                {326, 82});
}

bool CPhysConvInOutDlg::OnInitDialog()
{
    // Loaded before ShowValues, which formats with it.
    m_format = DlgString(IDS_INOUT_FORMAT);
    for (int i = 0; i < 4; ++i)
        m_edits[i].SubclassDlgItem(kEdits[i], *this);
    ShowValues();
    return false;
}

void CPhysConvInOutDlg::ShowValues()
{
    if (!IsCreated())
        return;
    // An empty format string falls back to four decimals, so 2.5 is written as 2.5000. The pointer
    // refers into m_format and is valid only while that string is unchanged.
    const char* format = m_format.empty() ? "%12.4f" : m_format.c_str();
    Dialog::SetText(IDC_IN_MAX, FormatDialogNumber(m_inMax, format));
    Dialog::SetText(IDC_OUT_MAX, FormatDialogNumber(m_outMax, format));
    Dialog::SetText(IDC_IN_MIN, FormatDialogNumber(m_inMin, format));
    Dialog::SetText(IDC_OUT_MIN, FormatDialogNumber(m_outMin, format));
}

// Takes minimum before maximum, the reverse of the order on the page; swapped arguments would
// compile without a warning.
void CPhysConvInOutDlg::SetData(double inMin, double inMax, double outMin, double outMax)
{
    m_inMin = inMin;
    m_inMax = inMax;
    m_outMin = outMin;
    m_outMax = outMax;
    ShowValues();
}

int CPhysConvInOutDlg::GetData(double& inMin, double& inMax, double& outMin, double& outMax)
{
    // The result can be ignored because UpdateDlgData returns 1 on every path.
    UpdateDlgData(1);
    inMin = m_inMin;
    inMax = m_inMax;
    outMin = m_outMin;
    outMax = m_outMax;
    return 1;
}

void CPhysConvInOutDlg::EnableCtrl(int enable)
{
    // Only the edits change state; the captions stay as they are.
    for (int id : kEdits)
        Enable(id, enable != 0);
}

int CPhysConvInOutDlg::UpdateDlgData(int toData)
{
    if (!IsCreated())
        return 1;
    if (toData) {
        // A text such as "12abc" gives 12, and ShowValues below then replaces it with the
        // formatted number.
        m_inMax = ParseLeadingNumber(Dialog::GetText(IDC_IN_MAX));
        m_outMax = ParseLeadingNumber(Dialog::GetText(IDC_OUT_MAX));
        m_inMin = ParseLeadingNumber(Dialog::GetText(IDC_IN_MIN));
        m_outMin = ParseLeadingNumber(Dialog::GetText(IDC_OUT_MIN));
    }
    ShowValues();
    return 1;
}
