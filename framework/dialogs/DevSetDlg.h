#pragma once
// CDevSetDlg: the base of every device settings window. A device creates it
// modeless as a child of its settings host (or runs it modally); it edits
// the device's settings, reports edits through the device's callback and
// notices through the owner's message, and follows the recording state:
// WM_USER+300 reloads it from the device, WM_USER+320 enables or disables
// it. Enter never closes it; Escape reloads it. The device libraries derive
// their windows; a window whose class adds no controls has no template and
// gets no window.

#include <cstdint>

#include "framework/dialogs/SettingWnd.h"

class CDevice;
struct DEVICE_COMMON;

class CDevSetDlg : public CSettingWnd {
public:
    using DevCallBack = int (*)(uint32_t code, int32_t param, void* user);

    // Modeless form, attached later with Create. Template 0: none.
    explicit CDevSetDlg(platform::MessageTarget* parent = nullptr) : CDevSetDlg(0, parent) {}
    CDevSetDlg(uint32_t templateId, platform::MessageTarget* parent, std::string title = {});
    // Modal form for device, owner window null: the parent.
    CDevSetDlg(uint32_t templateId, int unused, CDevice* device, platform::MessageTarget* parent,
               uint32_t ownerMessage, platform::MessageTarget* ownerWindow, std::string title = {});
    ~CDevSetDlg() override;

    // Creates the modeless window for device as a child of parent; non-zero
    // on success (0 without a template).
    virtual int Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMessage,
                       platform::MessageTarget* ownerWindow);
    // 0: refresh the window from the device; 1: take its values.
    virtual int UpdateDlgData(int save) { return 1; }
    // Writes the window's values into the device.
    virtual int Apply() { return 1; }
    // Enables or disables every control (the base ignores the recording state).
    virtual void EnableDialog(int editable, int recState);
    void SetEnableDialog(int enable) { EnableDialog(enable, 0); }
    // Posts the enable message (wParam on, lParam -1) when the window exists.
    void EnableSetting(int on);
    int DoCallBackFunc(uint32_t code, int32_t param);
    void SetCallBackFunc(DevCallBack func, void* user);

    CDevice* GetDevicePtr() const { return m_device; }
    uint32_t GetTemplateId() const { return m_templateId; }
    bool IsInitialized() const { return m_initialized != 0; }

    // List-control helpers of the derived windows: the width of chars
    // letters W (chars below 256), or of text, in list id's font.
    static int GetListColumnWidth(platform::Dialog& dialog, int listId, int chars);
    static int GetListColumnWidth(platform::Dialog& dialog, int listId, const char* text);
    static int InsertListData(platform::Dialog& dialog, int listId, int item, int subItem, const char* text, long data);
    static bool SetListData(platform::Dialog& dialog, int listId, int item, int subItem, const char* text);

protected:
    bool HasTemplate() const override { return m_templateId != 0; }
    bool OnInitDialog() override;
    void OnOK() override {}                       // Enter never closes it
    void OnCancel() override { UpdateDlgData(0); } // Escape reloads it
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // The owner window hears msg with wParam 3: the window was initialised or resized.
    void NotifyOwnerResized();
    void SetDevice(CDevice* device);

    int m_initialized = 0;
    uint32_t m_templateId = 0;
    CDevice* m_device = nullptr;
    platform::MessageTarget* m_ownerWindow = nullptr;
    uint32_t m_ownerMessage = 0;
    void* m_callBackUser = nullptr;
    const DEVICE_COMMON* m_common = nullptr;
    DevCallBack m_callBack = nullptr;
};
