#pragma once
// The window host: a client area whose paint, size, scroll, wheel, key,
// character, mouse, timer, cursor, capture, focus and drop events reach
// virtual handlers, with invalidation, scroll-bar state, timers by id and
// thread-safe posting (PostTarget). Free of Qt: the widget sits behind Widget().

#include "platform/ui/Command.h"
#include "platform/ui/PostTarget.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

class DrawContext;

// Mouse and key-state flags of mouse messages.
constexpr uint32_t MK_LBUTTON = 0x01;
constexpr uint32_t MK_RBUTTON = 0x02;
constexpr uint32_t MK_SHIFT = 0x04;
constexpr uint32_t MK_CONTROL = 0x08;
constexpr uint32_t MK_MBUTTON = 0x10;

// Scroll bars and scroll codes.
constexpr int SB_HORZ = 0;
constexpr int SB_VERT = 1;
constexpr int SB_LINEUP = 0;
constexpr int SB_LINELEFT = 0;
constexpr int SB_LINEDOWN = 1;
constexpr int SB_LINERIGHT = 1;
constexpr int SB_PAGEUP = 2;
constexpr int SB_PAGELEFT = 2;
constexpr int SB_PAGEDOWN = 3;
constexpr int SB_PAGERIGHT = 3;
constexpr int SB_THUMBPOSITION = 4;
constexpr int SB_THUMBTRACK = 5;
constexpr int SB_TOP = 6;
constexpr int SB_LEFT = 6;
constexpr int SB_BOTTOM = 7;
constexpr int SB_RIGHT = 7;
constexpr int SB_ENDSCROLL = 8;

// Virtual key codes (letters and digits are their ASCII upper-case codes).
constexpr uint32_t VK_LBUTTON = 0x01;
constexpr uint32_t VK_BACK = 0x08;
constexpr uint32_t VK_TAB = 0x09;
constexpr uint32_t VK_RETURN = 0x0D;
constexpr uint32_t VK_SHIFT = 0x10;
constexpr uint32_t VK_CONTROL = 0x11;
constexpr uint32_t VK_MENU = 0x12;
constexpr uint32_t VK_ESCAPE = 0x1B;
constexpr uint32_t VK_SPACE = 0x20;
constexpr uint32_t VK_PRIOR = 0x21;
constexpr uint32_t VK_NEXT = 0x22;
constexpr uint32_t VK_END = 0x23;
constexpr uint32_t VK_HOME = 0x24;
constexpr uint32_t VK_LEFT = 0x25;
constexpr uint32_t VK_UP = 0x26;
constexpr uint32_t VK_RIGHT = 0x27;
constexpr uint32_t VK_DOWN = 0x28;
constexpr uint32_t VK_INSERT = 0x2D;
constexpr uint32_t VK_DELETE = 0x2E;
constexpr uint32_t VK_F1 = 0x70;

// Drop effects.
constexpr uint32_t DROPEFFECT_NONE = 0;
constexpr uint32_t DROPEFFECT_COPY = 1;
constexpr uint32_t DROPEFFECT_MOVE = 2;

enum class Cursor { Arrow, Cross, IBeam, Wait, SizeAll, SizeNWSE, SizeNESW, SizeWE, SizeNS, Hand, No };

struct ScrollInfo {
    int min = 0;
    int max = 0;
    int page = 0; // 0: no page; the highest position is max - page + 1
    int pos = 0;
    int trackPos = 0;
};

class Window : public PostTarget, public CommandTarget {
public:
    Window();
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    QWidget* Widget() const;  // the whole window (client plus scroll bars); null once destroyed
    QWidget* Client() const;  // the client area
    bool IsAlive() const;

    Rect GetClientRect() const;
    void Invalidate(bool erase = true);
    void InvalidateRect(const Rect& rc, bool erase = true);
    // Paints pending invalid parts now.
    void UpdateWindow();
    // Draws on the window now, outside a paint (what was drawn stays until
    // the next paint). False when the window is not visible.
    bool PaintNow(const std::function<void(DrawContext& dc)>& draw);
    void ShowWindow(bool show);
    bool IsWindowVisible() const;
    void SetWindowText(std::string_view text);
    std::string GetWindowText() const;
    Point ClientToScreen(Point p) const;
    Point ScreenToClient(Point p) const;

    void SetCapture();
    void ReleaseCapture();
    bool HasCapture() const;
    void SetCursor(Cursor cursor);
    Cursor GetCursor() const;
    void SetFocus();
    bool HasFocus() const;

    // Until ShowScrollBar is called a bar shows itself when its range
    // exceeds its page, as the classic scroll bars did.
    void ShowScrollBar(int bar, bool show);
    bool IsScrollBarVisible(int bar) const;
    void SetScrollInfo(int bar, const ScrollInfo& info, bool redraw = true);
    ScrollInfo GetScrollInfo(int bar) const;
    void SetScrollRange(int bar, int min, int max, bool redraw = true);
    int SetScrollPos(int bar, int pos, bool redraw = true); // returns the previous
    int GetScrollPos(int bar) const;

    // Synchronous, on the GUI thread only.
    void Send(uint32_t msg, uintptr_t wParam, intptr_t lParam) { OnMessage(msg, wParam, lParam); }

    // MK_SHIFT and MK_CONTROL as the keyboard held them during the input or
    // drag event being handled now (or the last one handled).
    uint32_t GetKeyFlags() const;
    // What Tab does where the window takes no Tab: the focus moves to the
    // next (or previous) control of the dialog around it. False when none.
    bool FocusNextControl(bool next = true);
    // Turns the window into a borderless overlay above the others that never
    // takes the focus and lets every mouse action through to the windows
    // below it (call before it is first shown).
    void MakeOverlay();
    // Places the window: in its parent's client coordinates, or on the
    // screen for a top-level window.
    void MoveWindow(const Rect& rc);
    Rect GetWindowRect() const; // on the screen

    void EnableDrop(bool on);
    // Drags text from this window; the effect that the drop reported.
    uint32_t DragText(std::string_view text, uint32_t allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE);

    // Destroys the widget now (OnDestroy first); the object stays.
    void DestroyWindow();

    // --- handlers (the defaults do nothing) ----------------------------------
    // The background is erased with the background colour before OnPaint
    // unless OnEraseBackground returns true.
    virtual bool OnEraseBackground(DrawContext& dc);
    virtual void OnPaint(DrawContext& dc) {}
    virtual void OnSize(int cx, int cy) {}
    virtual void OnHScroll(int code, int pos) {}
    virtual void OnVScroll(int code, int pos) {}
    // delta in 120ths of a notch, positive away from the user; pt in client coordinates.
    virtual bool OnMouseWheel(uint32_t flags, int delta, Point pt) { return false; }
    virtual void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) {}
    virtual void OnKeyUp(uint32_t vk, uint32_t repeat, uint32_t flags) {}
    virtual void OnChar(uint32_t ch, uint32_t repeat, uint32_t flags) {}
    virtual void OnLButtonDown(uint32_t flags, Point pt) {}
    virtual void OnLButtonUp(uint32_t flags, Point pt) {}
    virtual void OnLButtonDblClk(uint32_t flags, Point pt) {}
    virtual void OnRButtonDown(uint32_t flags, Point pt) {}
    virtual void OnRButtonUp(uint32_t flags, Point pt) {}
    virtual void OnMouseMove(uint32_t flags, Point pt) {}
    virtual void OnContextMenu(Point screen) {}
    // Called before each mouse move; false leaves the arrow.
    virtual bool OnSetCursor(Point pt) { return false; }
    virtual void OnCaptureChanged() {}
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual void OnDestroy() {}
    virtual uint32_t OnDragEnter(std::string_view text, Point pt) { return DROPEFFECT_NONE; }
    virtual uint32_t OnDragOver(std::string_view text, Point pt) { return DROPEFFECT_NONE; }
    virtual void OnDragLeave() {}
    virtual bool OnDrop(std::string_view text, Point pt, uint32_t effect) { return false; }

    void SetBackgroundColor(COLORREF c);

private:
    friend class HostWidget;
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
