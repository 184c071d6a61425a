#pragma once
// CAmpListDlgBase: a channel-list page of the instrument (the channels of
// one module in a table). Only what the device object calls is here; until
// the page exists it has no window and its operations do nothing.

#include <cstdint>

#include "framework/dialogs/DevSetDlg.h"
#include "framework/dialogs/SettingWnd.h"

class CDevice;

class CAmpListDlgBase : public CSettingWnd {
public:
    static constexpr uint32_t kTemplateModeless = 124;
    static constexpr uint32_t kTemplateModal = 134;

    // Modeless form.
    CAmpListDlgBase(uint32_t templateId, platform::MessageTarget* parent, int listNo)
        : m_template(templateId), m_parent(parent), m_listNo(listNo)
    {
    }
    // Modal form: run with DoModal.
    CAmpListDlgBase(uint32_t templateId, int enable, CDevice* device, platform::MessageTarget* parent,
                    uint32_t ownerMsg, platform::MessageTarget* ownerWnd, int listNo)
        : m_template(templateId), m_parent(parent), m_listNo(listNo), m_device(device), m_enable(enable),
          m_ownerMsg(ownerMsg), m_ownerWnd(ownerWnd)
    {
    }

    void SetCallBackFunc(CDevSetDlg::DevCallBack func, void* user)
    {
        m_callBack = func;
        m_callBackUser = user;
    }
    // Creates the modeless page; non-zero on success (none without a window).
    virtual int Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMsg,
                       platform::MessageTarget* ownerWnd)
    {
        m_device = device;
        m_parent = parent;
        m_ownerMsg = ownerMsg;
        m_ownerWnd = ownerWnd;
        return 0;
    }
    virtual int DoModal() { return 2; }
    // The device's setting-enable value, and the page's own (and its sub-page's).
    virtual void SetSettingEnable(int on) { m_settingEnable = on; }
    virtual void SetEnable(int on, int) { m_enable = on; }
    // 5 shows the page, 0 hides it.
    virtual void BaseShowSetting(int how) { m_shown = how != 0; }
    bool IsShown() const { return m_shown; }
    // 1: re-read the page from the device.
    virtual int UpdateDlgData(int) { return 1; }
    // Applies what was edited in the shown page.
    virtual int Apply() { return 1; }
    // Switches the periodic value display of the shown page. Called on the
    // device's worker thread too (while settings are sent): a window posts it
    // to its own thread and never draws from here.
    virtual void DispValue_ON_OFF(int on) { m_valueDisplay = on != 0; }
    bool IsValueDisplayOn() const { return m_valueDisplay; }
    // Ten live values of a unit for the shown page (worker thread: post).
    virtual void SetInputVal(int, const int32_t*) {}
    int GetListNo() const { return m_listNo; }

protected:
    uint32_t m_template = kTemplateModeless;
    platform::MessageTarget* m_parent = nullptr;
    int m_listNo = 0;
    CDevice* m_device = nullptr;
    int m_enable = 1;
    int m_settingEnable = 1;
    uint32_t m_ownerMsg = 0;
    platform::MessageTarget* m_ownerWnd = nullptr;
    CDevSetDlg::DevCallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
    bool m_shown = false;
    bool m_valueDisplay = false;
};
