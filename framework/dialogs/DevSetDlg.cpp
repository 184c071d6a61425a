#include "framework/dialogs/DevSetDlg.h"

int CDevSetDlg::Create(CDevice* device, platform::MessageTarget* parent, uint32_t id, platform::MessageTarget* messageWnd)
{
    m_device = device;
    if (parent)
        m_parent = parent;
    return 0;
}

void CDevSetDlg::EnableSetting(int on)
{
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
    return m_callBack ? m_callBack(code, param, m_callBackUser) : 1;
}
