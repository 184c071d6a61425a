#pragma once
// An MDI child frame: the sub-window that holds one view. It may refuse to
// close (CanClose); by default its document decides. Devices post their
// notices to it and its timers drive the display. Free of Qt.

#include "platform/ui/Command.h"
#include "platform/ui/PostTarget.h"

#include <memory>
#include <string>
#include <string_view>

class QWidget;

namespace platform {

class Document;
class MdiFrame;
class View;

class ChildFrame : public CommandTarget, public PostTarget {
public:
    ChildFrame();
    ~ChildFrame() override;
    ChildFrame(const ChildFrame&) = delete;
    ChildFrame& operator=(const ChildFrame&) = delete;

    // Whether the frame may close now; default: its document's CanCloseFrame.
    virtual bool CanClose();
    // Asks CanClose and closes: true when closed (the frame is then deleted).
    bool Close();
    void Activate();
    bool IsActive() const;
    void Maximize();

    View* GetActiveView() const;
    Document* GetActiveDocument() const;
    MdiFrame* GetMainFrame() const { return m_main; }
    void SetTitle(std::string_view title);
    std::string GetTitle() const;
    QWidget* Widget() const;

    // For templates and the main frame.
    void SetView(std::unique_ptr<View> view);
    void SetMainFrame(MdiFrame* main) { m_main = main; }

protected:
    virtual void OnActivate(bool active) {}

private:
    friend class MdiFrame;
    friend class SubWindow;
    struct Impl;
    std::unique_ptr<Impl> d;
    MdiFrame* m_main = nullptr;
};

} // namespace platform
