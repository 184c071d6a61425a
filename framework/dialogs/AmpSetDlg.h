#pragma once
// Base of every channel settings window: what the channel object calls on it.

#include <cstdint>
#include <memory>

#include "framework/dialogs/SettingWnd.h"

class CAmp;
struct AMP_INF;

class CAmpSetDlg : public CSettingWnd {
public:
    explicit CAmpSetDlg(platform::MessageTarget* parent = nullptr);
    ~CAmpSetDlg() override;

    // Remembers the channel, id and message window and creates the window;
    // non-zero on success. The base makes no window.
    virtual int Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                       platform::MessageTarget* messageWnd);
    virtual void EnableDialog(int enable) {}
    // Shows a current input value when the window has a value display. May be
    // called on a device's worker thread: a window hands the value to its own
    // thread (posts it) and never draws from here.
    virtual void DispValue(double value) {}
    virtual void DispValue(const char* text);
    // Switches the value display on or off; also called on the worker thread
    // while settings are sent, so a window posts it to its own thread.
    virtual void UpdateValueEnable(int on) {}
    // 0: fill the controls from the channel (and keep a copy of its record);
    // 1: take the controls into the channel, 0 when they are refused.
    virtual int UpdateDlgData(int save);
    virtual void SetCollectStatus(int status) {}
    // 0 without a collect check box, else 1 when it is checked.
    virtual int GetCollectStatus() { return 0; }
    // Takes the controls; when the channel's record changed, tells the channel.
    virtual int Apply();

protected:
    virtual void OnAmpApply();

    platform::MessageTarget* m_parent = nullptr;
    platform::MessageTarget* m_messageWnd = nullptr;
    CAmp* m_channel = nullptr;
    int m_channelNo = 0;
    uint32_t m_id = 0;
    std::unique_ptr<AMP_INF> m_backup; // the channel's record when the controls were filled
};
