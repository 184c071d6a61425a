#pragma once
// The MDI main window: child frames in an MDI area, the menu bar built from a
// menu model, toolbars, the status bar with its message pane, and command
// routing view -> document -> child frame -> main frame -> application.
// Update handlers run before a popup shows and on idle. Free of Qt.

#include "platform/ui/Command.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/KeyLocks.h"
#include "platform/ui/Menu.h"
#include "platform/ui/PostTarget.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

class ChildFrame;
class DrawContext;
class DocManager;
class Document;
class ToolBar;
class View;

class MdiFrame : public CommandTarget, public PostTarget {
public:
    MdiFrame();
    ~MdiFrame() override;
    MdiFrame(const MdiFrame&) = delete;
    MdiFrame& operator=(const MdiFrame&) = delete;

    QWidget* Widget() const;
    void SetApp(CommandTarget* app) { m_app = app; }
    void SetDocManager(DocManager* docs) { m_docs = docs; }
    DocManager* GetDocManager() const { return m_docs; }

    // The window title: the application title, then " - " and the active
    // document's title when there is one.
    void SetAppTitle(std::string_view title);
    std::string GetWindowTitle() const;
    void RefreshTitle();

    ChildFrame* AddChild(std::unique_ptr<ChildFrame> frame, bool show = true);
    // Deletes frame (and its view) without asking.
    void DestroyChild(ChildFrame* frame);
    std::vector<ChildFrame*> Children() const;
    ChildFrame* GetActiveChild() const;
    View* GetActiveView() const;
    Document* GetActiveDocument() const;
    void ActivateChild(ChildFrame* frame);
    // The window after (or before) the active one in the order they were
    // opened, round the end: Ctrl+F6 and Ctrl+Tab (with Shift: backwards).
    void ActivateNextChild(bool previous = false);

    // The Window menu: the popup of the menu bar that holds command anchor
    // lists the open windows after its own items, numbered, the active one
    // checked; choosing one activates it. Every menu the frame is given
    // (each window kind's copy of the main menu) is treated alike.
    void SetWindowListAnchor(uint32_t anchor) { m_windowListAnchor = anchor; }
    static constexpr uint32_t kFirstWindowListId = 0xFF00;
    static constexpr uint32_t kLastWindowListId = 0xFFFE;

    // Commands.
    std::vector<CommandTarget*> RoutingChain() const;
    // A target that comes before the active view while it is set: a print
    // preview stands in for the view it shows and takes the commands it
    // knows (null: none).
    void SetFrontTarget(CommandTarget* target) { m_front = target; }
    CommandTarget* GetFrontTarget() const { return m_front; }
    bool SendCommand(uint32_t id);
    CommandUi QueryCommand(uint32_t id) const;

    // Menus.
    void SetMenu(const Menu& menu);
    Menu& GetMenu() { return m_menu; }
    // Shows model changes in the menu bar.
    void DrawMenuBar();
    // Runs the update handlers of every item of popup index of the bar, as
    // happens just before it opens.
    void UpdateMenuPopup(int index);
    // A popup at a screen point: update handlers, the choice (through the
    // Ui service), then the command. Returns the chosen id (0 none).
    uint32_t TrackPopupMenu(Menu& menu, Point screen);

    // Idle work: update handlers of the toolbar buttons (a frame adds its own).
    virtual void OnIdle();

    // Toolbars (owned by the frame).
    ToolBar& AddToolBar(std::unique_ptr<ToolBar> bar);
    ToolBar* GetToolBar(uint32_t id) const;

    // Status bar: the message pane, then indicator panes added in order.
    void SetMessageText(std::string_view text);
    std::string GetMessageText() const;
    int AddStatusPane(std::string_view text); // the pane's index (from 1)
    // A pane that shows text while key's lock is on and is blank (keeping
    // its width) while it is off; refreshed on idle. Its index (from 1).
    int AddIndicatorPane(std::string_view text, LockKey key);
    // Brings the indicator panes up to the lock keys' states now.
    void UpdateIndicators();
    void SetPaneText(int index, std::string_view text);
    std::string GetPaneText(int index) const;

    // Placement of the main window: its normal (not maximised) rectangle on
    // the screen and whether it is maximised. Setting it shows the window.
    struct Placement {
        Rect normal;
        bool maximized = true;
    };
    Placement GetPlacement() const;
    void SetPlacement(const Placement& placement);

    // Paints the MDI client's background (behind the child frames) instead
    // of the style; rc is the whole client area.
    void SetClientBackground(std::function<void(DrawContext& dc, const Rect& rc)> paint);
    QWidget* ClientArea() const;

    // The main window is closing: save prompts and closing of every
    // document; false when the user cancelled. Once a close is accepted the
    // message loop ends, as it does when a user closes the main window.
    virtual bool OnClose();
    // Closes the main window once the handler running now has returned, as
    // its close button does (OnClose decides). A command must not delete the
    // window whose menu is still delivering it.
    void PostClose();

private:
    friend class MainWindow;
    void ApplyUpdates(Menu& menu);
    // Puts the list of open windows at the end of menu when it is the Window menu.
    void FillWindowList(Menu& menu) const;
    // The normal (not maximised) size a new window gets.
    void GiveUsefulSize(QWidget* sub) const;
    struct Impl;
    std::unique_ptr<Impl> d;
    CommandTarget* m_app = nullptr;
    DocManager* m_docs = nullptr;
    Menu m_menu;
    std::string m_appTitle;
    uint32_t m_windowListAnchor = 0;
    CommandTarget* m_front = nullptr;
};

} // namespace platform
