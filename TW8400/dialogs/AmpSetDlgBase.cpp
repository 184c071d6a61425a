/*
 * Ties a channel settings dialog to its TW2200 channel and device, and switches the live value
 * display. Bind finds both objects for either way of opening the dialog. UpdateValueEnable may be
 * called from the device's worker; it then posts a message, and OnMessage calls it again on the
 * window's thread, where the display and the device are switched together.
 */
#include "TW8400/dialogs/AmpSetDlgBase.h"

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "framework/dialogs/AmpDispDataDlg.h"

CAmpSetDlgBase::CAmpSetDlgBase(uint32_t templateId, platform::MessageTarget* parent, std::string title)
    : CAmpSetDlg(templateId, parent, std::move(title))
{
}

CAmpSetDlgBase::CAmpSetDlgBase(CAmp* channel, int index, int enable, uint32_t templateId,
                               platform::MessageTarget* parent, uint32_t ownerMessage,
                               platform::MessageTarget* ownerWindow, std::string title)
    : CAmpSetDlg(channel, index, enable, templateId, parent, ownerMessage, ownerWindow, std::move(title))
{
    Bind(channel);
}

void CAmpSetDlgBase::Bind(CAmp* channel)
{
    // Null for a channel of another class, and m_dev is then null too; UpdateValueEnable tests
    // both.
    m_amp = dynamic_cast<CAmpTW2200General*>(channel);
    m_dev = m_amp ? dynamic_cast<CDevTW2200*>(m_amp->GetHost()) : nullptr;
}

int CAmpSetDlgBase::Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                           platform::MessageTarget* messageWnd)
{
    // Bound first, so that whatever the base class runs during creation finds the channel.
    Bind(channel);
    return CAmpSetDlg::Create(channel, channelNo, parent, id, messageWnd);
}

void CAmpSetDlgBase::UpdateValueEnable(int on)
{
    // The device's worker switches it around a send: the display's timer is
    // the window's own and is switched on the window's thread.
    if (!CChildDlg::OnUiThread()) {
        Post(kMsgValueEnable, uintptr_t(on != 0), 0);
        return;
    }
    CAmpDispDataDlg* display = GetDisplay();
    if (!display || !m_amp || m_amp->GetInputType() == CAmpTW2200General::INPUT_NONE)
        return;
    if (m_dev && m_dev->GetUpdateValueEnableSuspend())
        return;
    // Status 3 blocks like a recording: values are not started, and switching off stops the
    // display without calling DMY_CloseDevice.
    const bool busy = m_dev && (m_dev->IsRecording() || m_dev->GetDeviceStatus() == 3);
    if (on) {
        if (!m_dev || busy || !m_dev->DMY_IsRecording())
            return;
        // The values themselves come from the device's worker, one request
        // at a time: the window's own timer asks for them.
        display->UpdateValueEnable(1);
        m_dev->DMY_InitInstantVal();
        return;
    }
    display->UpdateValueEnable(0);
    if (m_dev && !busy && m_dev->DMY_IsRecording())
        m_dev->DMY_CloseDevice();
}

void CAmpSetDlgBase::OnCancel()
{
    CAmpSetDlg::OnCancel();
    // A child page has no dialog of its own to end.
    if (!IsChildPage())
        Dialog::OnCancel();
}

void CAmpSetDlgBase::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kMsgValueEnable) {
        UpdateValueEnable(wParam != 0 ? 1 : 0);
        return;
    }
    CAmpSetDlg::OnMessage(msg, wParam, lParam);
}
