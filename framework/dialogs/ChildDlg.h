#pragma once
// CChildDlg: a dialog that lives as a modeless child of another window, as
// the device settings windows, connection pages and conversion pages do.
// Inside a parent dialog it is embedded as one of its controls; with any
// other parent it is a window of its own. It never closes on Enter or Escape.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/Dialog.h"

class CChildDlg : public platform::Dialog {
public:
    // childPage false: a top-level dialog for a modal run.
    explicit CChildDlg(platform::MessageTarget* parent = nullptr, std::string title = {}, bool childPage = true);
    ~CChildDlg() override;

    // Builds the window as a child of parent (null: the parent given
    // before). False (and no window) when the dialog has no template, when
    // no user interface runs, or off the thread that runs it: such a window
    // could never be shown.
    bool CreateChild(platform::MessageTarget* parent = nullptr);
    platform::MessageTarget* GetParentWnd() const { return m_parent; }
    // Whether the window exists; safe on any thread.
    bool HasWindow() const;
    void ShowChild(bool show);
    bool IsChildVisible() const;
    // Moves the window to rc, in the client coordinates of its parent.
    void MoveChild(const platform::Rect& rc);
    platform::Rect GetChildRect() const;
    platform::Size GetChildClientSize() const;
    // The dialog this one is embedded in, and its control id there.
    platform::Dialog* ParentDialog() const { return m_parentDialog; }
    int IdInParent() const { return m_idInParent; }
    // Delivers msg at once, as a sent message (user-interface thread).
    void SendMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) { OnMessage(msg, wParam, lParam); }
    // Sends msg to every child window embedded in this one.
    void SendToChildWindows(uint32_t msg, uintptr_t wParam, intptr_t lParam);
    // True on the thread that runs the windows (and only while one runs).
    static bool OnUiThread();

protected:
    // A dialog without controls of its own has no template: CreateChild
    // refuses it. Derived dialogs that add controls answer true.
    virtual bool HasTemplate() const { return true; }
    // A page never closes itself: Enter and Escape do nothing there.
    void OnOK() override;
    void OnCancel() override;
    void OnDestroy() override;
    // What a derived dialog does as its window goes.
    virtual void OnDestroyChild() {}
    // The window took a new size (also its first).
    virtual void OnSize(int width, int height) {}

    platform::MessageTarget* m_parent = nullptr;

private:
    void LeaveParent();

    std::atomic<bool> m_window{false};
    platform::Dialog* m_parentDialog = nullptr;
    CChildDlg* m_parentChild = nullptr;
    int m_idInParent = 0;
    std::vector<CChildDlg*> m_children;
};
