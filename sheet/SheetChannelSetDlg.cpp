/*
 * Base settings dialog of a channel. Apply reloads the controls and then goes through the channel
 * to its sheet, whose CallBackProc posts the event to the owner, so Create must have supplied the
 * channel first.
 */
#include "sheet/SheetChannelSetDlg.h"

#include "sheet/Sheet.h"
#include "sheet/SheetChannel.h"
#include "sheet/SheetSetDlg.h"

CSheetChannelSetDlg::CSheetChannelSetDlg(platform::MessageTarget* parent) : CSheetChannelSetDlg(IDD, parent) {}

CSheetChannelSetDlg::CSheetChannelSetDlg(uint32_t templateId, platform::MessageTarget* parent)
    : CSettingWnd(parent), m_parentWnd(parent), m_templateId(templateId)
{
}

// Destroys the window while this object's members still exist; the qualified call bypasses any
// override of DestroyWindow.
CSheetChannelSetDlg::~CSheetChannelSetDlg() { Dialog::DestroyWindow(); }

int CSheetChannelSetDlg::Create(CSheetChannel* channel, platform::MessageTarget* parent, uint32_t message,
                                platform::MessageTarget* owner)
{
    m_channel = channel;
    m_ownerWnd = owner;
    m_message = message;
    if (parent)
        m_parentWnd = parent;
    return CreateChild(parent) ? 1 : 0;
}

CSheetChannel* CSheetChannelSetDlg::GetDisplayChPtr() { return m_channel; }

int CSheetChannelSetDlg::UpdateDlgData(int) { return 1; }

int CSheetChannelSetDlg::Apply()
{
    // Virtual, so a derived dialog's controls are loaded before the sheet is told.
    UpdateDlgData(0);
    return ApplyDisplay();
}

int CSheetChannelSetDlg::ApplyDisplay()
{
    CSheet* sheet = m_channel ? m_channel->GetSheet() : nullptr;
    if (!sheet)
        return 0;
    sheet->CallBackProc(SHEET_EVENT_APPLIED, 0);
    return 1;
}

int CSheetChannelSetDlg::PreShowWindow(int) { return 1; }

void CSheetChannelSetDlg::OnCreateControls() { AddSheetDialogButtons(*this); }
