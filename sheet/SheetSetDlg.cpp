/*
 * Connects a settings dialog to its sheet and its owner, both given to Create. Apply calls the
 * sheet directly, while OnInitDialog posts the stored message to the owner. Either may be null,
 * and its notice is then dropped.
 */
#include "sheet/SheetSetDlg.h"

#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/Ui.h"
#include "sheet/Sheet.h"

using platform::ControlKind;

CSheetSetDlg::CSheetSetDlg(platform::MessageTarget* parent) : CSheetSetDlg(IDD, parent) {}

CSheetSetDlg::CSheetSetDlg(uint32_t templateId, platform::MessageTarget* parent)
    : CSettingWnd(parent), m_parentWnd(parent), m_templateId(templateId)
{
}

// Virtual calls made during this call stop at this class, as a derived dialog's part is already
// gone.
CSheetSetDlg::~CSheetSetDlg() { Dialog::DestroyWindow(); }

int CSheetSetDlg::Create(CSheet* sheet, platform::MessageTarget* parent, uint32_t message,
                         platform::MessageTarget* owner)
{
    m_sheet = sheet;
    // Owner and message must be set before the window exists, since OnInitDialog posts through
    // them.
    m_ownerWnd = owner;
    m_message = message;
    if (parent)
        m_parentWnd = parent;
    return CreateChild(parent) ? 1 : 0;
}

CSheet* CSheetSetDlg::GetSheetPtr() { return m_sheet; }

int CSheetSetDlg::Apply()
{
    // The base UpdateDlgData returns 0, so the event goes out only from a dialog that overrides
    // it.
    if (UpdateDlgData(1))
        DoCallBackFunc(SHEET_EVENT_APPLIED, 0);
    return 0;
}

int CSheetSetDlg::UpdateDlgData(int) { return 0; }

void CSheetSetDlg::DoCallBackFunc(uint32_t event, int32_t value)
{
    if (m_sheet)
        m_sheet->CallBackProc(event, value);
}

void CSheetSetDlg::PostMessage2ParentWnd(uint32_t wParam, int32_t lParam)
{
    if (m_ownerWnd)
        m_ownerWnd->Post(m_message, wParam, lParam);
}

void AddSheetDialogButtons(platform::Dialog& dialog)
{
    AddControls(dialog,
                {{platform::IDOK, ControlKind::DefaultButton, DlgString(IDS_DLG_OK), {10, 10, 90, 34}},
                 {platform::IDCANCEL, ControlKind::Button, DlgString(IDS_DLG_CANCEL), {100, 10, 180, 34}}},
                {190, 44});
}

void CSheetSetDlg::OnCreateControls() { AddSheetDialogButtons(*this); }

bool CSheetSetDlg::OnInitDialog()
{
    CSettingWnd::OnInitDialog();
    PostMessage2ParentWnd(SHEET_EVENT_SETTING_SHOWN, 0);
    return true;
}
