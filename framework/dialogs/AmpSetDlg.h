#pragma once
// CAmpSetDlg: the base of every channel settings window. A channel creates
// it modeless as a child of its settings host (or runs it modally); it
// moves settings between the controls and the channel, asks the channel's
// device for a live value every 250 ms and hands it to its value display (a
// CAmpDispDataDlg that derived windows embed), and reports apply,
// apply-to-all and collect to the channel's callback. Enter confirms the
// value typed in the display and never closes it; Escape reloads it.

#include <cstdint>
#include <memory>

#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/SettingWnd.h"

class CAmp;
class CAmpDispDataDlg;
struct AMP_INF;

class CAmpSetDlg : public CSettingWnd {
public:
    static constexpr int IDC_COLLECT = 2003;
    static constexpr int IDC_CHILD_PLACE = 2089;
    static constexpr uintptr_t kValueTimer = 12344;
    static constexpr uint32_t kValuePeriodMs = 250;

    // Modeless form without a template: no window (a device library's
    // window not built yet).
    explicit CAmpSetDlg(platform::MessageTarget* parent = nullptr);
    CAmpSetDlg(uint32_t templateId, platform::MessageTarget* parent, std::string title = {});
    // Modal form for channel; owner window null: the parent.
    CAmpSetDlg(CAmp* channel, int, int, uint32_t templateId, platform::MessageTarget* parent, uint32_t ownerMessage,
               platform::MessageTarget* ownerWindow, std::string title = {});
    ~CAmpSetDlg() override;

    // Remembers the channel, message and owner window and creates the
    // window; hides the child's placeholder 2089. Non-zero on success.
    virtual int Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                       platform::MessageTarget* messageWnd);
    // Enables or disables the controls (in open mode 2 the display, channel
    // and colour controls keep their state and hidden ones stay as they are).
    virtual void EnableDialog(int enable);
    // Shows a live value in the display; may be called on a device's worker
    // thread: the display takes it by a posted message.
    virtual void DispValue(double value);
    virtual void DispValue(const char* text);
    // Switches the display's periodic value on or off.
    virtual void UpdateValueEnable(int on);
    // 0: fill the controls from the channel (and keep a copy of its record);
    // 1: take the controls into the channel, 0 when they are refused.
    virtual int UpdateDlgData(int save);
    virtual void SetCollectStatus(int status);
    // 0 without a collect button, else 1 when it is checked.
    virtual int GetCollectStatus();
    CAmp* GetAmpPtr() const { return m_channel; }
    // Takes the controls; when the channel's record changed by it (texts
    // compared up to their end), applies the channel. 0 when the controls
    // were refused (nothing is applied).
    virtual int Apply();
    // Applies this channel, then reloads the window.
    virtual void OnAmpApply();
    platform::MessageTarget* GetMsgWnd() const { return m_messageWnd; }
    // Applies the settings to every channel.
    virtual void AmpApplyAll();
    // Enter on a button clicks it; anywhere else it confirms the display's value.
    void PressEnter() override;

    CAmpDispDataDlg* GetDisplay() const { return m_display; }
    bool IsInitialized() const { return m_initialized != 0; }

    // Whether two channel records differ where it matters: the comment and
    // the user unit text count up to their end, whatever lies behind it.
    static bool RecordsDiffer(const AMP_INF& a, const AMP_INF& b);

protected:
    bool HasTemplate() const override { return m_templateId != 0; }
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override { UpdateDlgData(0); }
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(uintptr_t id) override;
    void OnDestroyChild() override;
    // Makes control 2003 the collect button (derived windows that have one).
    void AttachCollectButton();
    void OnButtonCollectSet();
    // The owner window hears its message with wParam 3 (initialised or resized).
    void NotifyOwnerResized();
    void SetDisplay(CAmpDispDataDlg* display) { m_display = display; }

    uint32_t m_templateId = 0;
    int m_initialized = 0;
    uint32_t m_id = 0; // the owner's message
    platform::MessageTarget* m_messageWnd = nullptr;
    CAmp* m_channel = nullptr;
    CAmpDispDataDlg* m_display = nullptr; // the derived window's
    int m_channelNo = 0;
    std::unique_ptr<AMP_INF> m_backup; // the channel's record when the controls were filled
    CColorButton m_collect;
};
