/*
 * Joins a frame object to the Qt sub-window that shows it, and fixes who deletes which. A close
 * request from the user reaches SubWindow, which turns the Qt event down, asks CanClose and queues
 * the deletion with the main frame; Close asks the same question but has the frame destroyed at
 * once. SetView puts the view's widget inside the sub-window while the view itself stays owned
 * here.
 */
#include "platform/ui/ChildFrame.h"

#include "platform/ui/Document.h"
#include "platform/ui/MdiFrame.h"
#include "platform/ui/QtConvert.h"
#include "platform/ui/View.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace platform {

// The sub-window asks its frame before closing; the frame is deleted by the
// main frame once the close event is over.
class SubWindow : public QMdiSubWindow {
public:
    explicit SubWindow(ChildFrame* owner) : m_owner(owner) {}
    void Detach() { m_owner = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        if (m_owner && m_owner->DispatchEvent(e))
            return true;
        return QMdiSubWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        if (!m_owner || !m_owner->CanClose())
            return;
        ChildFrame* frame = m_owner;
        MdiFrame* main = frame->GetMainFrame();
        if (!main)
            return;
        // Destroying the frame here would delete this sub-window inside its own closeEvent, so the
        // call waits in the event loop. By then the frame may be gone, so the lambda looks for the
        // bare pointer among the main frame's children before using it.
        QMetaObject::invokeMethod(
            main->Widget(),
            [main, frame] {
                for (ChildFrame* c : main->Children())
                    if (c == frame)
                        main->DestroyChild(frame);
            },
            Qt::QueuedConnection);
    }

private:
    ChildFrame* m_owner;
};

struct ChildFrame::Impl {
    std::unique_ptr<View> view;
    // Turns null by itself if Qt deletes the sub-window first, so the destructor does not delete
    // it twice.
    QPointer<SubWindow> sub;
    std::string title;
};

ChildFrame::ChildFrame() : d(std::make_unique<Impl>())
{
    d->sub = new SubWindow(this);
    d->sub->setAttribute(Qt::WA_DeleteOnClose, false);
    AttachTarget(d->sub);
}

ChildFrame::~ChildFrame()
{
    AttachTarget(nullptr);
    if (d->sub)
        d->sub->Detach();
    d->view.reset(); // the view leaves its document before the window goes
    delete d->sub.data();
}

bool ChildFrame::CanClose()
{
    Document* doc = GetActiveDocument();
    return doc ? doc->CanCloseFrame(this) : true;
}

bool ChildFrame::Close()
{
    if (!CanClose())
        return false;
    // No member may be used past this call, hence the plain return.
    if (m_main)
        m_main->DestroyChild(this); // deletes this
    return true;
}

void ChildFrame::Activate()
{
    if (m_main)
        m_main->ActivateChild(this);
}

bool ChildFrame::IsActive() const { return m_main && m_main->GetActiveChild() == this; }

void ChildFrame::Maximize()
{
    if (d->sub)
        d->sub->showMaximized();
}

View* ChildFrame::GetActiveView() const { return d->view.get(); }
Document* ChildFrame::GetActiveDocument() const { return d->view ? d->view->GetDocument() : nullptr; }

void ChildFrame::SetTitle(std::string_view title)
{
    d->title = std::string(title);
    if (d->sub)
        d->sub->setWindowTitle(ToQString(title));
}

std::string ChildFrame::GetTitle() const { return d->title; }
QWidget* ChildFrame::Widget() const { return d->sub; }

void ChildFrame::SetView(std::unique_ptr<View> view)
{
    d->view = std::move(view);
    if (d->view && d->sub && d->view->Widget())
        d->sub->setWidget(d->view->Widget());
}

} // namespace platform
