/*
 * Embeds a dialog in another as a page, or runs it as a window of its own when there is no created
 * host dialog. CreateChild builds the window, registers it with the host and, if the host is
 * itself a CChildDlg, enters it in that parent's m_children. LeaveParent undoes these links, from
 * OnDestroy or from the destructor. m_children and the child's m_parentChild point at each other
 * and have to change together.
 */
#include "framework/dialogs/ChildDlg.h"

#include <QApplication>
#include <QResizeEvent>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace {

// Tells the dialog of its window's new sizes.
class SizeWatcher : public QObject {
public:
    SizeWatcher(std::function<void(int, int)> onSize, QObject* parent) : QObject(parent), m_onSize(std::move(onSize)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize) {
            const QSize s = static_cast<QResizeEvent*>(e)->size();
            m_onSize(s.width(), s.height());
        }
        // False lets the resize go on to the window itself.
        return false;
    }

private:
    std::function<void(int, int)> m_onSize;
};

// Control ids for embedded windows: far above every template's own ids.
std::atomic<int> g_nextEmbeddedId{0x20000};

} // namespace

CChildDlg::CChildDlg(platform::MessageTarget* parent, std::string title, bool childPage)
    : Dialog(std::move(title), childPage), m_parent(parent)
{
}

void CChildDlg::OnOK()
{
    if (!IsChildPage())
        Dialog::OnOK();
}

void CChildDlg::OnCancel()
{
    if (!IsChildPage())
        Dialog::OnCancel();
}

CChildDlg::~CChildDlg()
{
    // Virtual calls made from here stop at this class, so a derived OnDestroyChild is not reached;
    // a derived class that needs it must destroy the window in its own destructor.
    Dialog::DestroyWindow();
    LeaveParent();
    // Without this, a child that outlives its parent would later try to erase itself from a list
    // that no longer exists.
    for (CChildDlg* child : m_children)
        child->m_parentChild = nullptr;
}

bool CChildDlg::OnUiThread()
{
    // The cast turns down a QCoreApplication without widgets, under which no window could be
    // built.
    return QApplication::instance() && qobject_cast<QApplication*>(QApplication::instance()) &&
           QThread::currentThread() == QApplication::instance()->thread();
}

bool CChildDlg::CreateChild(platform::MessageTarget* parent)
{
    if (parent)
        m_parent = parent;
    parent = m_parent;
    if (!HasTemplate() || !OnUiThread())
        return false;
    // For an existing window a new parent is merely noted in m_parent; the window is not embedded
    // anew.
    if (IsCreated())
        return true;
    auto* host = dynamic_cast<platform::Dialog*>(parent);
    if (host && !host->IsCreated())
        host = nullptr;
    if (!Create())
        return false;
    m_window = true;
    if (host) {
        const int id = g_nextEmbeddedId++;
        // If the host refuses the page, the dialog stays a window of its own and the call still
        // succeeds.
        if (host->AddPage(id, *this)) {
            m_parentDialog = host;
            m_idInParent = id;
            if (auto* child = dynamic_cast<CChildDlg*>(host)) {
                m_parentChild = child;
                child->m_children.push_back(this);
            }
        }
    }
    if (QWidget* w = Widget()) {
        if (!m_parentDialog && !Title().empty())
            w->setWindowTitle(QString::fromStdString(Title()));
        // Parented to w, the watcher is deleted by Qt together with the window whose sizes it
        // reports.
        w->installEventFilter(new SizeWatcher([this](int width, int height) { OnSize(width, height); }, w));
    }
    return true;
}

bool CChildDlg::HasWindow() const
{
    if (OnUiThread())
        return IsCreated();
    // Off the user-interface thread just the atomic flag is read, since widgets belong to that
    // thread.
    return m_window.load();
}

void CChildDlg::ShowChild(bool show)
{
    if (QWidget* w = Widget())
        w->setVisible(show);
}

bool CChildDlg::IsChildVisible() const
{
    QWidget* w = Widget();
    // isHidden tells whether this widget itself was hidden, so a page shown inside a hidden parent
    // still counts as visible.
    return w && !w->isHidden();
}

void CChildDlg::MoveChild(const platform::Rect& rc)
{
    if (m_parentDialog && m_parentDialog->HasControl(m_idInParent)) {
        m_parentDialog->MoveControl(m_idInParent, rc);
        return;
    }
    if (QWidget* w = Widget())
        w->setGeometry(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top);
}

platform::Rect CChildDlg::GetChildRect() const
{
    QWidget* w = Widget();
    if (!w)
        return {};
    // QRect::right() is left + width - 1, so the edges are added up instead: left 10 and width 100
    // give 110, not 109.
    const QRect g = w->geometry();
    return platform::Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

platform::Size CChildDlg::GetChildClientSize() const
{
    QWidget* w = Widget();
    if (!w)
        return {};
    return platform::Size{w->width(), w->height()};
}

void CChildDlg::SendToChildWindows(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // A child may go while it handles the message: walk a copy.
    const std::vector<CChildDlg*> children = m_children;
    // The live list is searched before the pointer is used, so a child that left during an earlier
    // message is skipped. This dialog itself must survive the whole walk.
    for (CChildDlg* child : children)
        if (std::find(m_children.begin(), m_children.end(), child) != m_children.end() && child->IsCreated())
            child->SendMessage(msg, wParam, lParam);
}

void CChildDlg::OnDestroy()
{
    // The flag drops first, so other threads see the window as gone before the cleanup starts.
    // OnDestroyChild runs ahead of LeaveParent and can still use ParentDialog and IdInParent.
    m_window = false;
    OnDestroyChild();
    LeaveParent();
}

// Repeating the call is harmless: the first one leaves both parent pointers null.
void CChildDlg::LeaveParent()
{
    if (m_parentChild) {
        auto& siblings = m_parentChild->m_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
        m_parentChild = nullptr;
    }
    if (m_parentDialog && m_parentDialog->HasControl(m_idInParent))
        m_parentDialog->RemoveControl(m_idInParent);
    m_parentDialog = nullptr;
    m_idInParent = 0;
}
