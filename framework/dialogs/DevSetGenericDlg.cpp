/*
 * Shows a device's address, type and comment in two read-only edits. UpdateDlgData starts the
 * exchange; when the window is being filled, DoDataExchange first rereads the device into the two
 * strings and then hands them to the controls. Escape, handled in the base class, takes the same
 * path, so it refreshes the texts. Nothing here writes to the device.
 */
#include "framework/dialogs/DevSetGenericDlg.h"

#include <QWidget>

#include "framework/Device.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_ACCESS_LABEL = 2001;
constexpr int IDC_COMMENT_LABEL = 2156;
} // namespace

CDevSetGenericDlg::CDevSetGenericDlg(platform::MessageTarget* parent) : CDevSetDlg(IDD, parent) {}

// The window is destroyed here, while the two strings and this class's overrides still exist; in a
// base destructor they would already be gone.
CDevSetGenericDlg::~CDevSetGenericDlg() { Dialog::DestroyWindow(); }

int CDevSetGenericDlg::Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMessage,
                              platform::MessageTarget* ownerWindow)
{
    m_device = device;
    return CDevSetDlg::Create(device, parent, ownerMessage, ownerWindow);
}

void CDevSetGenericDlg::OnCreateControls()
{
    // The edits start empty and get their texts from DoDataExchange. The 430 x 80 size leaves 10
    // to the right of the edits and 12 below the last one.
    AddControls(*this,
                {{IDC_ACCESS_LABEL, ControlKind::Static, DlgString(IDS_ACCESS_POINT), {10, 12, 130, 34}},
                 {IDC_ACCESS_POINT, ControlKind::Edit, {}, {136, 10, 420, 34}, kReadOnly},
                 {IDC_COMMENT_LABEL, ControlKind::Static, DlgString(IDS_DEVICE_COMMENT), {10, 46, 130, 68}},
                 {IDC_COMMENT, ControlKind::Edit, {}, {136, 44, 420, 68}, kReadOnly}},
                {430, 80});
}

int CDevSetGenericDlg::UpdateDlgData(int save)
{
    // A non-zero save only copies the edits' texts into the strings.
    UpdateData(save != 0);
    return 1;
}

void CDevSetGenericDlg::DoDataExchange(platform::DataExchange& dx)
{
    // Read from the device only when filling the window; without a device the previous strings
    // stay. An address "A" and a type "B" show as "A [B]".
    if (!dx.Saving() && m_device) {
        DEVICE_COMMON common;
        m_device->GetDeviceCommonInf(common);
        m_accessPoint = m_device->GetDevAddrStr() + " [" + common.GetDeviceType() + "]";
        m_comment = common.GetComment();
    }
    dx.Text(IDC_ACCESS_POINT, m_accessPoint);
    dx.Text(IDC_COMMENT, m_comment);
}

void CDevSetGenericDlg::OnSize(int, int) { NotifyOwnerResized(); }
