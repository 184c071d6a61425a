/*
 * Both dialogs answer from a public FakeWindowState that a test can set beforehand and inspect
 * afterwards. Window calls change its flags, messages land in its lists, and most other calls add
 * a text to its log. Clearing the window flag, directly or through DestroyWindow, makes Post and
 * GetClientSize fail from then on.
 */
#pragma once
// Settings windows for tests: they claim to have a window and record what the
// device core asks of them.

#include <string>
#include <vector>

#include "framework/dialogs/AmpSetDlg.h"
#include "framework/dialogs/DevSetDlg.h"
#include "platform/core/MessageTarget.h"

struct FakeWindowState {
    bool window = true;
    bool visible = true;
    CSize size{320, 200};
    std::vector<platform::Message> posted;
    std::vector<platform::Message> toChildren;
    // Holds the calls in the order they were made, with any argument after a colon, so tests can
    // check sequence as well as content.
    std::vector<std::string> calls;
};

class FakeDevSetDlg : public CDevSetDlg {
public:
    FakeWindowState state;
    int applyResult = 1;

    bool IsWindow() const override { return state.window; }
    bool IsVisible() const override { return state.visible; }
    void ShowWindow(bool show) override { state.visible = show; state.calls.push_back(show ? "show" : "hide"); }
    // Leaves the visible flag as it was, so IsVisible can still be true after the window is gone.
    bool DestroyWindow() override { state.window = false; state.calls.push_back("destroy"); return true; }
    bool GetClientSize(CSize& size) const override
    {
        // On failure the caller's size is left untouched.
        if (!state.window)
            return false;
        size = state.size;
        return true;
    }
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (!state.window)
            return false;
        state.posted.push_back({msg, wParam, lParam});
        return true;
    }
    void SendToChildren(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        // Recorded even when there is no window, unlike Post.
        state.toChildren.push_back({msg, wParam, lParam});
    }
    int Apply() override
    {
        state.calls.push_back("apply");
        return applyResult;
    }
};

class FakeAmpSetDlg : public CAmpSetDlg {
public:
    FakeWindowState state;
    int collect = 0;
    int updateResult = 1;

    bool IsWindow() const override { return state.window; }
    bool IsVisible() const override { return state.visible; }
    void ShowWindow(bool show) override { state.visible = show; state.calls.push_back(show ? "show" : "hide"); }
    // Not logged, unlike the device dialog's; only the window flag shows it.
    bool DestroyWindow() override { state.window = false; return true; }
    bool GetClientSize(CSize& size) const override
    {
        if (!state.window)
            return false;
        size = state.size;
        return true;
    }
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override
    {
        if (!state.window)
            return false;
        state.posted.push_back({msg, wParam, lParam});
        return true;
    }
    void EnableDialog(int enable) override { state.calls.push_back("enable:" + std::to_string(enable)); }
    void UpdateValueEnable(int on) override { state.calls.push_back("value:" + std::to_string(on)); }
    int UpdateDlgData(int save) override
    {
        state.calls.push_back("update:" + std::to_string(save));
        // The base version runs as well, so its own effects still take place; its return value is
        // dropped.
        CAmpSetDlg::UpdateDlgData(save);
        // The scripted result applies only when saving; loading reports 1 whatever updateResult
        // holds.
        return save ? updateResult : 1;
    }
    void SetCollectStatus(int status) override { collect = status; state.calls.push_back("collect:" + std::to_string(status)); }
    int GetCollectStatus() override { return collect; }
    // std::to_string gives six decimals, so 1.5 is logged as "disp:1.500000".
    void DispValue(double value) override { state.calls.push_back("disp:" + std::to_string(value)); }
    using CAmpSetDlg::Create;
};
