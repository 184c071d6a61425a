#pragma once
// The window side of a device or channel settings window as the device core
// sees it: whether the window exists, showing and hiding it, its size, and
// messages posted to it. A settings window is a child dialog; one that has
// no template (a device library's window not built yet) never gets a window,
// so every device-core path works with or without one.

#include <cstdint>

#include "framework/dialogs/ChildDlg.h"
#include "platform/core/MessageTarget.h"

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;
};

// Messages the device core posts to settings windows.
constexpr uint32_t kMsgReloadSetting = platform::WM_USER + 300;  // 1324: reload the controls
constexpr uint32_t kMsgShowValueSetting = platform::WM_USER + 310; // 1334 (0x536): show a live value
constexpr uint32_t kMsgEnableSetting = platform::WM_USER + 320;  // 1344 (0x540): enable editing
constexpr uint32_t kMsgApplyChildren = platform::WM_USER + 0x154; // 0x554: to every child window

class CSettingWnd : public CChildDlg {
public:
    explicit CSettingWnd(platform::MessageTarget* parent = nullptr, std::string title = {}, bool childPage = true)
        : CChildDlg(parent, std::move(title), childPage)
    {
    }
    ~CSettingWnd() override = default;

    using Dialog::IsVisible;
    // The window exists (was created and not yet destroyed); any thread.
    virtual bool IsWindow() const { return HasWindow(); }
    virtual bool IsVisible() const { return IsChildVisible(); }
    virtual void ShowWindow(bool show) { ShowChild(show); }
    // False when a window exists and could not be destroyed.
    virtual bool DestroyWindow()
    {
        Dialog::DestroyWindow();
        return true;
    }
    // Client size; false without a window.
    virtual bool GetClientSize(CSize& size) const
    {
        if (!IsCreated())
            return false;
        const platform::Size s = GetChildClientSize();
        size = CSize{s.cx, s.cy};
        return true;
    }
    // Posted to the window (any thread); false (and dropped) without one.
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override { return Dialog::Post(msg, wParam, lParam); }
    // Sent to every child window of this one; nothing without a window.
    virtual void SendToChildren(uint32_t msg, uintptr_t wParam, intptr_t lParam)
    {
        SendToChildWindows(msg, wParam, lParam);
    }
};
