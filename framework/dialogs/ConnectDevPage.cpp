/*
 * The base for a plug-in's connection page: a framed child window that holds one block of
 * interface parameters. SetData stores the block and GetData hands it back unchanged, both giving
 * 0 for a null pointer, which the connect dialog takes as a refusal.
 */
#include "framework/dialogs/ConnectDevPage.h"

#include <QWidget>

#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/SystemInfo.h"

using platform::Rect;

CConnectDevPage::CConnectDevPage(platform::MessageTarget* parent) : CConnectDevPage(IDD, parent) {}

CConnectDevPage::CConnectDevPage(uint32_t templateId, platform::MessageTarget* parent)
    : CChildDlg(parent), m_templateId(templateId)
{
    RegisterDialogStrings();
}

CConnectDevPage::~CConnectDevPage() { Dialog::DestroyWindow(); }

bool CConnectDevPage::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CConnectDevPage::OnCreateControls()
{
    AddControl(IDC_FRAME, platform::ControlKind::GroupBox, DlgString(IDS_ACCESS_POINT));
    MoveControl(IDC_FRAME, Rect{0, 0, 440, 230});
    if (QWidget* w = Widget())
        w->setFixedSize(440, 236);
}

int CConnectDevPage::GetData(tConnectInf* inf)
{
    if (!inf)
        return 0;
    *inf = m_connectInf;
    return 1;
}

int CConnectDevPage::SetData(tConnectInf* inf)
{
    if (!inf)
        return 0;
    m_connectInf = *inf;
    return 1;
}

// Fits a child window inside a group frame, below its title; frameId 0 means the page's own frame.
// With edges of 2 and a caption of 20, the frame {0, 0, 440, 230} gives the child {2, 22, 438,
// 228}.
void CConnectDevPage::MoveChildWnd(CChildDlg* child, int frameId)
{
    if (!child)
        return;
    const Rect frame = GetControlRect(frameId ? frameId : IDC_FRAME);
    const int cx = platform::GetSystemMetrics(platform::SM_CXEDGE);
    const int cy = platform::GetSystemMetrics(platform::SM_CYEDGE);
    const int caption = platform::GetSystemMetrics(platform::SM_CYCAPTION);
    const int x = frame.left + cx;
    const int y = frame.top + cy + caption;
    child->MoveChild(Rect{x, y, frame.right - cx, frame.bottom - cy});
}
