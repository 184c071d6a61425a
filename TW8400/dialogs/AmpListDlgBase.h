#pragma once
// CAmpListDlgBase: the channel list of the instrument: five case tabs, each
// a page of unit tabs, each unit a table of its ten channels. The device
// keeps one modeless frame a list index for its settings view, or runs a
// modal one ("Case setting") with "Change set", "OK" and "Cancel". Frame
// and page mostly hand on to the list that is current.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "TW8400/dialogs/AmpListDlgPage.h"
#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/SettingWnd.h"

class CDevice;
class CDevTW2200;

class CAmpListDlgBase : public CSettingWnd {
public:
    static constexpr uint32_t kTemplateModeless = 124;
    static constexpr uint32_t kTemplateModal = 134;
    static constexpr int kCases = 5;
    enum : int { IDC_CASES = 1136, IDC_CHANGE_SET = 1597, IDC_OK = 1598, IDC_CANCEL = 1599 };
    // Posted to the frame: switch the value display (wParam on) on its own thread.
    static constexpr uint32_t kMsgValueDisplay = platform::WM_USER + 341;

    // Modeless form.
    CAmpListDlgBase(uint32_t templateId, platform::MessageTarget* parent, int listNo);
    // Modal form: run with DoModal.
    CAmpListDlgBase(uint32_t templateId, int enable, CDevice* device, platform::MessageTarget* parent,
                    uint32_t ownerMsg, platform::MessageTarget* ownerWnd, int listNo);
    ~CAmpListDlgBase() override;

    void SetCallBackFunc(CDevSetDlg::DevCallBack func, void* user);
    // Creates the modeless frame; non-zero on success (0 without a device).
    virtual int Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMsg,
                       platform::MessageTarget* ownerWnd);
    // The device's setting-enable value, and the frame's own enable state
    // (given on to the current list).
    virtual void SetSettingEnable(int on);
    virtual void SetEnable(int on, int);
    void EnableDialog(int on);
    // 5 shows the frame, 0 hides it (its list's values stop).
    virtual void BaseShowSetting(int how);
    bool IsShown() const { return m_shown; }
    // 1: the current list re-reads its channels.
    virtual int UpdateDlgData(int);
    // Commits the current list's editors (a run starting takes them first); 1.
    virtual int Apply();
    // Switches the current list's values; any thread.
    virtual void DispValue_ON_OFF(int on);
    bool IsValueDisplayOn() const { return m_valueDisplay.load(); }
    // Ten live values of a unit for the current list; any thread.
    virtual void SetInputVal(int flag, const int32_t* values);
    int GetListNo() const { return m_listNo; }
    int GetCurListDlgNo() const;
    // List i of the current case; the case page c.
    CDevAmpListDlg* GetCAmpListDlg(int i) const;
    AmpListDlgPage* GetCasePage(int c) const;
    // The case tab c shown (as a tab change does).
    void OnChangeCase(int c);
    // OK, Cancel and the close box: the values stop and the device hears it.
    void OnCancel() override;
    void OnChangeSet();
    bool IsModal() const { return m_modal; }

protected:
    bool HasTemplate() const override { return true; }
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroyChild() override;

private:
    CDevTW2200* Dev() const;
    bool IsSeries2200() const;
    AmpListDlgPage* CurrentPage() const;
    void ForwardValueDisplay(int on);

    uint32_t m_template = kTemplateModeless;
    int m_listNo = 0;
    bool m_modal = false;
    CDevice* m_device = nullptr;
    int m_enable = 1;
    int m_settingEnable = 1;
    uint32_t m_ownerMsg = 0;
    platform::MessageTarget* m_ownerWnd = nullptr;
    CDevSetDlg::DevCallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
    bool m_shown = false;
    std::atomic<bool> m_valueDisplay{false};
    std::atomic<int> m_case{0};
    std::array<std::unique_ptr<AmpListDlgPage>, kCases> m_pages;
    std::array<std::atomic<AmpListDlgPage*>, kCases> m_published{};
    // Held while values are handed over and while the pages go.
    std::mutex m_deliveryLock;
};
