/*
 * Holds one display channel's settings record and cursor values, and runs its settings dialog.
 * While ShowSetting is inside the dialog's modal loop, HideSetting and GetSettingSize reach that
 * dialog through m_dialog; at other times the pointer is null. Cursor readings come from two
 * places: the Corsor getters ask the owning display, the ChannelCursor ones use values kept here.
 */
#include "graph/DisplayChannel.h"

#include <memory>
#include <string>

#include "framework/Texts.h"
#include "graph/DisplayChannelSetDlg.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplayDialogMaker.h"

CDisplayChannel::CDisplayChannel() = default;

CDisplayChannel::~CDisplayChannel()
{
    if (m_dialog)
        HideSetting();
}

int CDisplayChannel::SetChannel(int n)
{
    m_channel = n;
    return n;
}

int CDisplayChannel::GetChannel() const { return m_channel; }

void CDisplayChannel::Init(CDisplayDevice* owner, const DISP_SPECT_CHANNEL_INF& inf)
{
    m_owner = owner;
    m_inf = inf;
}

// Gives the channel's own record, not a copy, so writes through the pointer change the settings
// directly. It is good only as long as the channel lives.
DISP_SPECT_CHANNEL_INF* CDisplayChannel::GetChannelInfo() { return &m_inf; }

int CDisplayChannel::SetItemData(unsigned long data)
{
    m_itemData = data;
    return 0;
}

unsigned long CDisplayChannel::GetItemData() const { return m_itemData; }

int CDisplayChannel::ShowSetting(platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* window)
{
    m_settingShown = 1;
    std::unique_ptr<CDisplayChannelSetDlg> dialog = CDisplayDialogMaker::Get().MakeChannelSetDlg();
    // Must be set before DoModal, which returns only when the dialog is done, and cleared before
    // the unique_ptr destroys the dialog on return.
    m_dialog = dialog.get();
    dialog->DoModal(this, parent, message, window);
    m_dialog = nullptr;
    m_settingShown = 0;
    return 1;
}

// Gives 0 only when a dialog is set but has no window yet to close; with no dialog at all it gives
// 1.
int CDisplayChannel::HideSetting()
{
    if (m_dialog && m_settingShown) {
        if (!m_dialog->IsWindow())
            return 0;
        m_dialog->RequestClose();
    }
    return 1;
}

int CDisplayChannel::GetSettingSize(CSize& size)
{
    return m_dialog && m_dialog->GetClientSize(size) ? 1 : 0;
}

int CDisplayChannel::IsSettingShow() const { return m_settingShown; }
int CDisplayChannel::IsUsed() const { return 0; }
int CDisplayChannel::GetDataChannelNumber() const { return m_inf.GetDataChannel(); }

// Without an owner the answer is -1.0, the same value a fresh cursor line holds.
double CDisplayChannel::GetCorsorDataHz(int n) const { return m_owner ? m_owner->GetCursorHz(n) : -1.0; }

platform::Point CDisplayChannel::GetCorsorPoint(int n) const
{
    return m_owner ? m_owner->GetCursorPoint(n) : platform::Point{};
}

int CDisplayChannel::CheckNumberString(std::string_view text) const
{
    const int basic = CDisplayChannelSetDlg::CheckBasicString(text);
    // The first failing check decides the code; the format is looked at only when the basic check
    // gives 0.
    return basic != 0 ? basic : CDisplayChannelSetDlg::CheckFormatString(text);
}

int CDisplayChannel::CheckLogNumberString(std::string_view text) const
{
    // "-2" is refused here with 1, before its format is checked.
    if (StrToDouble(std::string(text).c_str()) < 0.0)
        return 1;
    return CDisplayChannelSetDlg::CheckFormatString(text);
}

platform::Point CDisplayChannel::GetChannelCursorPoint(int n) const { return n == 2 ? m_cursorPoint2 : m_cursorPoint1; }

void CDisplayChannel::SetChannelCursorPoint(int n, platform::Point pt) { (n == 2 ? m_cursorPoint2 : m_cursorPoint1) = pt; }

double CDisplayChannel::GetChannelCursorDataHz(int n) const { return n == 2 ? m_cursorHz2 : m_cursorHz1; }

void CDisplayChannel::SetChannelCursorDataHz(int n, double hz) { (n == 2 ? m_cursorHz2 : m_cursorHz1) = hz; }
