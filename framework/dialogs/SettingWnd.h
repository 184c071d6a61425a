#pragma once
// The window side of a device or channel settings window as the device core
// sees it: whether the window exists, showing and hiding it, its size, and
// messages posted to it. The dialog classes give it a real window; the base
// has none, so every device-core path works without one.

#include <cstdint>

#include "platform/core/MessageTarget.h"

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Messages the device core posts to settings windows.
constexpr uint32_t kMsgReloadSetting = platform::WM_USER + 300;  // 1324: reload the controls
constexpr uint32_t kMsgEnableSetting = platform::WM_USER + 320;  // 1344 (0x540): enable editing
constexpr uint32_t kMsgApplyChildren = platform::WM_USER + 0x154; // 0x554: to every child window

class CSettingWnd : public platform::MessageTarget {
public:
    ~CSettingWnd() override = default;

    // The window exists (was created and not yet destroyed).
    virtual bool IsWindow() const { return false; }
    virtual bool IsVisible() const { return false; }
    virtual void ShowWindow(bool show) {}
    // False when a window exists and could not be destroyed.
    virtual bool DestroyWindow() { return true; }
    // Client size; false without a window.
    virtual bool GetClientSize(CSize& size) const { return false; }
    // Posted to the window; false (and dropped) without one.
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override { return false; }
    // Sent to every child window of this one; nothing without a window.
    virtual void SendToChildren(uint32_t msg, uintptr_t wParam, intptr_t lParam) {}
};
