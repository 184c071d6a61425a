/*
 * Holds the shared behaviour of the device settings windows: binding a window to its device,
 * creating it, and answering messages that reload or enable it. SetDevice stores the device and
 * its common block together; both the modal constructor and Create go through it. Reload and
 * enable requests arrive in OnMessage, which passes them to UpdateDlgData and EnableDialog, the
 * methods derived windows override. News travels outwards two ways: DoCallBackFunc calls the
 * registered function directly, while NotifyOwnerResized posts a message to the owner window.
 */
#include "framework/dialogs/DevSetDlg.h"

#include <QWidget>

#include <string>

#include "framework/Device.h"

CDevSetDlg::CDevSetDlg(uint32_t templateId, platform::MessageTarget* parent, std::string title)
    : CSettingWnd(parent, std::move(title), true), m_templateId(templateId)
{
}

CDevSetDlg::CDevSetDlg(uint32_t templateId, int, CDevice* device, platform::MessageTarget* parent, uint32_t ownerMessage,
                       platform::MessageTarget* ownerWindow, std::string title)
    : CSettingWnd(parent, std::move(title), false), m_templateId(templateId),
      m_ownerWindow(ownerWindow ? ownerWindow : parent), m_ownerMessage(ownerMessage)
{
    SetDevice(device);
}

CDevSetDlg::~CDevSetDlg() = default;

// m_common is fetched from the device, so the two fields must change together; a null device
// clears both.
void CDevSetDlg::SetDevice(CDevice* device)
{
    m_device = device;
    m_common = device ? device->GetDeviceCommonInf() : nullptr;
}

int CDevSetDlg::Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMessage,
                       platform::MessageTarget* ownerWindow)
{
    // Device, parent and owner are stored before CreateChild, so code that runs while the window
    // is being created already finds them set.
    SetDevice(device);
    if (parent)
        m_parent = parent;
    // A null parent leaves the constructor's parent in place, and the owner falls back to
    // whichever parent results, so this comes after the parent is settled.
    m_ownerMessage = ownerMessage;
    m_ownerWindow = ownerWindow ? ownerWindow : m_parent;
    return CreateChild() ? 1 : 0;
}

bool CDevSetDlg::OnInitDialog()
{
    const bool focus = Dialog::OnInitDialog();
    // Set only after the base initialisation, which keeps NotifyOwnerResized silent for size
    // changes that happen during it.
    m_initialized = 1;
    return focus;
}

void CDevSetDlg::EnableDialog(int editable, int)
{
    for (int id : ControlIds())
        Enable(id, editable != 0);
}

void CDevSetDlg::EnableSetting(int on)
{
    // The lParam of -1 selects the whole-window branch in OnMessage: EnableSetting(0) ends as
    // setEnabled(false) on the widget, not as a call of EnableDialog.
    if (IsWindow())
        Post(kMsgEnableSetting, uintptr_t(on), -1);
}

void CDevSetDlg::SetCallBackFunc(DevCallBack func, void* user)
{
    m_callBack = func;
    m_callBackUser = user;
}

int CDevSetDlg::DoCallBackFunc(uint32_t code, int32_t param)
{
    // With no callback registered the result is 1, the same value the base UpdateDlgData and Apply
    // return.
    return m_callBack ? m_callBack(code, param, m_callBackUser) : 1;
}

void CDevSetDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kMsgReloadSetting) {
        UpdateDlgData(0);
    } else if (msg == kMsgEnableSetting) {
        const bool enable = wParam != 0;
        if (lParam == -1) {
            // Qt disables the child widgets along with the window, and enabling it again leaves
            // those that were disabled individually as they were.
            if (QWidget* w = Widget())
                w->setEnabled(enable);
        } else {
            // Any other lParam goes control by control through the virtual EnableDialog, with the
            // device's current recording state, or 0 without a device.
            EnableDialog(enable ? 1 : 0, m_device ? m_device->GetRecState() : 0);
        }
    }
}

void CDevSetDlg::NotifyOwnerResized()
{
    // An owner message of 0 means the owner wants no notice.
    if (m_initialized && m_ownerWindow && m_ownerMessage)
        m_ownerWindow->Post(m_ownerMessage, 3, 0);
}

int CDevSetDlg::GetListColumnWidth(platform::Dialog& dialog, int listId, int chars)
{
    // A count outside 0 to 255 gives width 0; a count of 3 measures "WWW".
    if (chars < 0 || chars >= 256)
        return 0;
    return dialog.MeasureText(listId, std::string(size_t(chars), 'W')).cx;
}

int CDevSetDlg::GetListColumnWidth(platform::Dialog& dialog, int listId, const char* text)
{
    return text ? dialog.MeasureText(listId, text).cx : 0;
}

int CDevSetDlg::InsertListData(platform::Dialog& dialog, int listId, int item, int subItem, const char* text, long data)
{
    // Text for column 0 goes in with the new row; for another column the row starts empty and the
    // text is set afterwards.
    const int row = dialog.InsertItem(listId, item, subItem == 0 && text ? text : "");
    if (row < 0)
        return row;
    // Uses the row the list returned, not the requested item, since that is where the entry really
    // is.
    if (subItem != 0 && text)
        dialog.SetItemText(listId, row, subItem, text);
    dialog.SetRowData(listId, row, uintptr_t(data));
    return row;
}

bool CDevSetDlg::SetListData(platform::Dialog& dialog, int listId, int item, int subItem, const char* text)
{
    // Null text empties the cell.
    return dialog.SetItemText(listId, item, subItem, text ? text : "");
}
