#pragma once
// CAmpSetDlgBase: the framework's channel settings window bound to one of
// the instrument's channels and the channel's device, with the switching
// of the channel's live value on and off.

#include <cstdint>
#include <string>

#include "framework/dialogs/AmpSetDlg.h"

class CAmpTW2200General;
class CDevTW2200;

class CAmpSetDlgBase : public CAmpSetDlg {
public:
    // Modeless form, bound by Create.
    CAmpSetDlgBase(uint32_t templateId, platform::MessageTarget* parent, std::string title = {});
    // Modal form for channel.
    CAmpSetDlgBase(CAmp* channel, int index, int enable, uint32_t templateId, platform::MessageTarget* parent,
                   uint32_t ownerMessage, platform::MessageTarget* ownerWindow, std::string title = {});

    int Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
               platform::MessageTarget* messageWnd) override;
    // Live values: on only for a channel that has an input, while the
    // instrument is neither recording nor monitoring (status 3) and its
    // live link is up; off stops them and the instrument's measuring mode.
    void UpdateValueEnable(int on) override;

    CAmpTW2200General* Channel() const { return m_amp; }
    CDevTW2200* Device() const { return m_dev; }

    // Posted to the window when the live value is switched from another thread.
    static constexpr uint32_t kMsgValueEnable = platform::WM_USER + 302;

protected:
    void Bind(CAmp* channel);
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // Escape puts the channel's values back into the controls, then closes
    // a modal window.
    void OnCancel() override;

    CAmpTW2200General* m_amp = nullptr;
    CDevTW2200* m_dev = nullptr;
};
