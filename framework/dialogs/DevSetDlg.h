#pragma once
// Base of every device settings window. The device core calls only what is
// declared here; the device libraries derive their windows and give them
// controls.

#include <cstdint>

#include "framework/dialogs/SettingWnd.h"

class CDevice;

class CDevSetDlg : public CSettingWnd {
public:
    using DevCallBack = int (*)(uint32_t code, int32_t param, void* user);

    explicit CDevSetDlg(platform::MessageTarget* parent = nullptr) : m_parent(parent) {}
    ~CDevSetDlg() override = default;

    // Creates the modeless window for the device; non-zero on success. The
    // base makes no window.
    virtual int Create(CDevice* device, platform::MessageTarget* parent, uint32_t id,
                       platform::MessageTarget* messageWnd);
    // 0: refresh the window from the device; 1: take its values.
    virtual int UpdateDlgData(int save) { return 1; }
    // Writes the window's values into the device.
    virtual int Apply() { return 1; }
    virtual void EnableDialog(int editable, int recState) {}
    // Posts the enable message (wParam on, lParam -1) when the window exists.
    void EnableSetting(int on);

    void SetCallBackFunc(DevCallBack func, void* user);
    int DoCallBackFunc(uint32_t code, int32_t param);

protected:
    platform::MessageTarget* m_parent = nullptr;
    CDevice* m_device = nullptr;
    DevCallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
};
