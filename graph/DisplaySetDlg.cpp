#include "graph/DisplaySetDlg.h"

#include "platform/ui/Ui.h"

CDisplaySetDlg::~CDisplaySetDlg() = default;

int CDisplaySetDlg::Create(CDisplayDevice*, platform::MessageTarget*, uint32_t, platform::MessageTarget*) { return 0; }

int CDisplaySetDlg::DoModal(CDisplayDevice*, platform::MessageTarget*, uint32_t, platform::MessageTarget*)
{
    return platform::IDCANCEL;
}

void CDisplaySetDlg::SetCallBack(CallBack callBack, void* user)
{
    m_callBack = callBack;
    m_callBackUser = user;
}

int CDisplaySetDlg::Exchange(int) { return 1; }

bool CDisplaySetDlg::CopySheetSettings(DISP_SPECT_INF&) const { return false; }

int CDisplaySetDlg::DoCallBack(uint32_t code, intptr_t data)
{
    return m_callBack ? m_callBack(code, data, m_callBackUser) : 0;
}
