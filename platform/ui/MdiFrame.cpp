/*
 * Runs the main window of a multi-document program, which owns the child frames and toolbars and
 * keeps at most one child active. Menu bar, toolbars and popup menus all end in SendCommand, which
 * asks QueryCommand first, so the same update handlers decide what looks grey and what runs. The
 * command chain, the window title and the mark in the window list are read from d->active, which
 * only ActivateChild and DestroyChild change. A timer refreshes toolbars and lock key panes, while
 * a menu is refreshed as it opens.
 */
#include "platform/ui/MdiFrame.h"

#include "platform/ui/ChildFrame.h"
#include "platform/ui/DocManager.h"
#include "platform/ui/Document.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/QtConvert.h"
#include "platform/ui/QtMenu.h"
#include "platform/ui/ToolBar.h"
#include "platform/ui/Ui.h"
#include "platform/ui/View.h"
#include "platform/ui/WindowPlacement.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

namespace platform {

// The Qt side of the frame: it offers its events to the MdiFrame and asks it before closing. After
// Detach it is a plain window that closes without a question and does not end the program, which
// is what the frame's destructor needs.
class MainWindow : public QMainWindow {
public:
    explicit MainWindow(MdiFrame* owner) : m_owner(owner) {}
    void Detach() { m_owner = nullptr; }

protected:
    bool event(QEvent* e) override
    {
        // The frame sees an event first; one it handles never reaches Qt's own processing,
        // closeEvent included.
        if (m_owner && m_owner->DispatchEvent(e))
            return true;
        return QMainWindow::event(e);
    }
    void closeEvent(QCloseEvent* e) override
    {
        if (m_owner && !m_owner->OnClose()) {
            e->ignore();
            return;
        }
        e->accept();
        // The program ends with its main window, even while another top-level
        // window (a preview, a dialog without owner) is still shown. Outside
        // the message loop (tests) this does nothing.
        if (m_owner)
            QCoreApplication::exit(0);
    }

private:
    MdiFrame* m_owner;
};

// Paints the MDI client area through the program's own painter.
class BackgroundFilter : public QObject {
public:
    using Paint = std::function<void(DrawContext&, const Rect&)>;
    BackgroundFilter(Paint paint, QObject* parent) : QObject(parent), m_paint(std::move(paint)) {}
    bool eventFilter(QObject* obj, QEvent* e) override
    {
        if (e->type() != QEvent::Paint || !m_paint)
            return false;
        auto* w = static_cast<QWidget*>(obj);
        DrawContext dc(w);
        m_paint(dc, Rect{0, 0, w->width(), w->height()});
        // Returning true keeps the viewport's own painting from running over the picture just
        // drawn.
        return true;
    }

private:
    Paint m_paint;
};

struct MdiFrame::Impl {
    // Turns null by itself when Qt destroys the window, hence the checks before its use. The raw
    // pointers below belong to Qt parents inside that window.
    QPointer<MainWindow> window;
    QMdiArea* area = nullptr;
    QLabel* message = nullptr;
    std::vector<QLabel*> panes;
    struct Indicator {
        QLabel* pane;
        std::string text;
        LockKey key;
    };
    std::vector<Indicator> indicators;
    QTimer* idle = nullptr;
    std::vector<std::unique_ptr<ChildFrame>> children;
    std::vector<std::unique_ptr<ToolBar>> toolbars;
    ChildFrame* active = nullptr;
    // Commands chosen from the menu bar that are still running, and whether
    // the bar was asked to change meanwhile.
    int menuCommands = 0;
    bool menuPending = false;

    // Null when the window belongs to no listed frame, as for a child that DestroyChild has
    // already taken out of the list.
    ChildFrame* FromSub(QMdiSubWindow* sub) const
    {
        for (const auto& c : children)
            if (c->Widget() == sub)
                return c.get();
        return nullptr;
    }
};

MdiFrame::MdiFrame() : d(std::make_unique<Impl>())
{
    d->window = new MainWindow(this);
    d->area = new QMdiArea;
    d->window->setCentralWidget(d->area);
    d->message = new QLabel;
    d->window->statusBar()->addWidget(d->message, 1);
    QObject::connect(d->area, &QMdiArea::subWindowActivated, d->window, [this](QMdiSubWindow* sub) {
        // Covers activation by mouse or by Qt itself. When ActivateChild caused the signal,
        // d->active is already this frame and the call returns at once.
        if (ChildFrame* f = d->FromSub(sub))
            ActivateChild(f);
    });
    QObject::connect(d->window->menuBar(), &QMenuBar::triggered, d->window, [this](QAction* a) {
        // Actions without a command carry no number, which reads as 0.
        const uint32_t id = a->data().toUInt();
        if (!id)
            return;
        // The chosen menu is still on the stack until this returns: a new bar
        // made while the command runs (a window switch seen by a timer inside
        // a dialog's loop) would free it under Qt's feet, so it waits.
        ++d->menuCommands;
        SendCommand(id);
        if (--d->menuCommands == 0 && d->menuPending) {
            d->menuPending = false;
            DrawMenuBar();
        }
    });
    // Idle work as the classic message loop did it when the queue ran dry.
    d->idle = new QTimer(d->window);
    d->idle->setInterval(250);
    QObject::connect(d->idle, &QTimer::timeout, d->window, [this] { OnIdle(); });
    d->idle->start();
    // Switching windows by keyboard, as in every multi-window program. The
    // view that has the focus would otherwise take Ctrl+Tab as a Tab.
    const struct {
        QKeySequence keys;
        bool previous;
    } switches[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F6), false},
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F6), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), true},
    };
    // Qt reports Tab with Shift held as Key_Backtab, so the backward pair has to name that key.
    for (const auto& s : switches) {
        auto* shortcut = new QShortcut(s.keys, d->window);
        // Copied for the lambda, because the table is gone by the time a key is pressed.
        const bool previous = s.previous;
        QObject::connect(shortcut, &QShortcut::activated, d->window, [this, previous] { ActivateNextChild(previous); });
    }
    // A window list id is a position in d->children, in the order FillWindowList writes it: the
    // first id plus 2 is the third child. An id past the end does nothing.
    OnCommandRange(kFirstWindowListId, kLastWindowListId, [this](uint32_t id) {
        const size_t index = id - kFirstWindowListId;
        if (index < d->children.size())
            ActivateChild(d->children[index].get());
    });
    OnUpdateRange(kFirstWindowListId, kLastWindowListId, [this](CommandUi& ui) {
        const size_t index = ui.id - kFirstWindowListId;
        ui.Enable(index < d->children.size());
        ui.SetCheck(index < d->children.size() && d->children[index].get() == d->active ? 1 : 0);
    });
    AttachTarget(d->window);
    // The windows the program opens stand over this one.
    InstallWindowPlacement(d->window);
}

MdiFrame::~MdiFrame()
{
    AttachTarget(nullptr);
    // From here on the window must not call back into a frame that is being taken down.
    if (d->window)
        d->window->Detach();
    // Documents close with their frames; their views go before the window.
    while (!d->children.empty())
        DestroyChild(d->children.back().get());
    // The window became the Qt parent of the toolbars' widgets and would delete them with itself,
    // so their owners go first.
    d->toolbars.clear();
    delete d->window.data();
}

QWidget* MdiFrame::Widget() const { return d->window; }

void MdiFrame::SetAppTitle(std::string_view title)
{
    m_appTitle = std::string(title);
    RefreshTitle();
}

// The application title comes first: "App" with a document "Plan" gives "App - Plan". With either
// one empty the dash is left out as well.
std::string MdiFrame::GetWindowTitle() const
{
    std::string title = m_appTitle;
    if (Document* doc = GetActiveDocument(); doc && !doc->GetTitle().empty())
        title += (title.empty() ? "" : " - ") + doc->GetTitle();
    return title;
}

void MdiFrame::RefreshTitle()
{
    if (d->window)
        d->window->setWindowTitle(ToQString(GetWindowTitle()));
}

// Takes ownership; the returned pointer is good until DestroyChild. The frame is listed before it
// is sized because GiveUsefulSize takes its cascade step from the number of children.
ChildFrame* MdiFrame::AddChild(std::unique_ptr<ChildFrame> frame, bool show)
{
    ChildFrame* f = frame.get();
    f->SetMainFrame(this);
    d->children.push_back(std::move(frame));
    d->area->addSubWindow(f->Widget());
    GiveUsefulSize(f->Widget());
    if (show)
        ActivateChild(f);
    return f;
}

// Deletes the frame and hands activity to another. A pointer that is not in the list is ignored,
// so a second call for the same frame does no harm as long as no new frame has its address.
void MdiFrame::DestroyChild(ChildFrame* frame)
{
    auto it = std::find_if(d->children.begin(), d->children.end(), [frame](const auto& c) { return c.get() == frame; });
    if (it == d->children.end())
        return;
    // Out of the list first, still alive through gone: signals sent during its destruction can
    // then no longer find it by FromSub and activate it again.
    std::unique_ptr<ChildFrame> gone = std::move(*it);
    d->children.erase(it);
    // The windows fill the client area together: the one that takes over
    // from a maximized window fills it too, as it did before that one came.
    const bool filled = frame->Widget() && frame->Widget()->isMaximized();
    // Read now, as frame dangles after the reset below.
    const bool wasActive = d->active == frame;
    if (wasActive) {
        if (View* v = frame->GetActiveView())
            v->OnActivateView(false);
        d->active = nullptr;
    }
    gone.reset(); // the area may activate another window as this one goes
    // If the area's signal has not already chosen a successor, the newest remaining child takes
    // over.
    if (!d->active && !d->children.empty())
        ActivateChild(d->children.back().get());
    if (filled && wasActive && d->active)
        d->active->Maximize();
    RefreshTitle();
}

std::vector<ChildFrame*> MdiFrame::Children() const
{
    std::vector<ChildFrame*> out;
    for (const auto& c : d->children)
        out.push_back(c.get());
    return out;
}

ChildFrame* MdiFrame::GetActiveChild() const { return d->active; }

View* MdiFrame::GetActiveView() const { return d->active ? d->active->GetActiveView() : nullptr; }

Document* MdiFrame::GetActiveDocument() const { return d->active ? d->active->GetActiveDocument() : nullptr; }

// The one place that makes a child active: the old frame and view are told first, then the window
// is raised, then the new frame and view are told. Null and the child already active are ignored.
void MdiFrame::ActivateChild(ChildFrame* frame)
{
    if (!frame || d->active == frame)
        return;
    ChildFrame* previous = d->active;
    // Set before setActiveSubWindow, whose signal comes back into this method; the check at the
    // top then ends that inner call instead of notifying everybody twice.
    d->active = frame;
    if (previous) {
        previous->OnActivate(false);
        if (View* v = previous->GetActiveView())
            v->OnActivateView(false);
    }
    if (QWidget* w = frame->Widget()) {
        w->show();
        d->area->setActiveSubWindow(static_cast<QMdiSubWindow*>(w));
    }
    frame->OnActivate(true);
    if (View* v = frame->GetActiveView())
        v->OnActivateView(true);
    RefreshTitle();
}

// Steps through the children in the order of the list, not of last use, and wraps at both ends.
void MdiFrame::ActivateNextChild(bool previous)
{
    const size_t count = d->children.size();
    if (count == 0)
        return;
    auto it = std::find_if(d->children.begin(), d->children.end(),
                           [this](const auto& c) { return c.get() == d->active; });
    size_t index = it == d->children.end() ? 0 : size_t(it - d->children.begin());
    // Adding count before taking 1 away keeps the unsigned index from wrapping below zero: from 0
    // of 3 backwards gives (0 + 3 - 1) % 3 = 2.
    index = previous ? (index + count - 1) % count : (index + 1) % count;
    ActivateChild(d->children[index].get());
}

void MdiFrame::GiveUsefulSize(QWidget* sub) const
{
    if (!sub)
        return;
    // A window's own size hint is that of an empty view (a few hundred
    // pixels at most): it opens, and comes back from maximised, at three
    // quarters of the client area instead, each a step below the one before.
    QSize room = d->area->viewport()->size();
    // A viewport this small has most likely not been laid out yet, so the room is estimated from
    // the main window, less an allowance for what surrounds the client area.
    if (room.width() < 200 || room.height() < 150)
        room = d->window ? d->window->size() - QSize(16, 120) : QSize(800, 600);
    const QSize size(std::max(480, room.width() * 3 / 4), std::max(320, room.height() * 3 / 4));
    // The steps start over after eight windows: the third opens at 48, 48 and the ninth at 0, 0
    // again. A client area of 1200 x 800 gives windows of 900 x 600.
    const int step = 24 * int((d->children.size() - 1) % 8);
    sub->setGeometry(step, step, size.width(), size.height());
}

// The order in which targets are offered a command, from the most specific to the most general. It
// is built anew for each call, so it follows the active child; absent members are left out.
std::vector<CommandTarget*> MdiFrame::RoutingChain() const
{
    std::vector<CommandTarget*> chain;
    if (m_front)
        chain.push_back(m_front);
    if (View* v = GetActiveView())
        chain.push_back(v);
    if (Document* doc = GetActiveDocument())
        chain.push_back(doc);
    if (d->active)
        chain.push_back(d->active);
    // The chain holds non-const pointers because commands change their targets, yet queries come
    // through const methods.
    chain.push_back(const_cast<MdiFrame*>(this));
    if (m_app)
        chain.push_back(m_app);
    return chain;
}

// Returns false for a disabled command without running it, else what the routing reports.
// Enablement is asked at this moment, so a button whose grey state is a timer tick behind cannot
// start a command that is no longer allowed.
bool MdiFrame::SendCommand(uint32_t id)
{
    // A disabled command does nothing, as a grey item or button would.
    if (!QueryCommand(id).enabled)
        return false;
    return RouteCommand(RoutingChain(), id);
}

CommandUi MdiFrame::QueryCommand(uint32_t id) const { return RouteUpdate(RoutingChain(), id); }

void MdiFrame::SetMenu(const Menu& menu)
{
    m_menu = menu;
    DrawMenuBar();
}

// Rebuilds the whole bar from m_menu. While a menu command runs it only notes the wish, and the
// handler set up in the constructor calls it again afterwards.
void MdiFrame::DrawMenuBar()
{
    if (!d->window)
        return;
    if (d->menuCommands > 0) {
        d->menuPending = true;
        return;
    }
    QMenuBar* bar = d->window->menuBar();
    FillQMenuBar(*bar, m_menu);
    int index = 0;
    for (QAction* a : bar->actions()) {
        if (QMenu* popup = a->menu()) {
            // A copy for the lambda, since index moves on. Items without a popup are counted too,
            // so that the number stays the position in m_menu.
            const int i = index;
            // The stored menu is updated first and the Qt popup then filled from it, so each
            // opening shows current states and windows. With popup as context the connection ends
            // when the popup is deleted.
            QObject::connect(popup, &QMenu::aboutToShow, popup, [this, i, popup] {
                UpdateMenuPopup(i);
                if (Menu* sub = m_menu.GetSubMenu(i))
                    FillQMenu(*popup, *sub);
            });
        }
        ++index;
    }
}

void MdiFrame::ApplyUpdates(Menu& menu)
{
    for (uint32_t id : menu.CommandIds()) {
        const CommandUi ui = QueryCommand(id);
        menu.EnableMenuItem(id, ui.enabled ? MF_ENABLED : MF_GRAYED);
        // Without an answer on the check mark or the text, the item keeps the one it has.
        if (ui.check)
            menu.CheckMenuItem(id, *ui.check ? MF_CHECKED : MF_UNCHECKED);
        if (ui.text)
            menu.SetMenuItemText(id, MF_BYCOMMAND, *ui.text);
    }
}

void MdiFrame::UpdateMenuPopup(int index)
{
    if (Menu* sub = m_menu.GetSubMenu(index)) {
        FillWindowList(*sub);
        ApplyUpdates(*sub);
    }
}

// Writes the open windows at the end of the menu that contains the anchor command; other menus,
// and all menus when the anchor is 0, are left alone. It runs at each opening, so it must remove
// its earlier list before adding a new one.
void MdiFrame::FillWindowList(Menu& menu) const
{
    if (!m_windowListAnchor || menu.GetMenuItemCount() == 0)
        return;
    const std::vector<uint32_t> ids = menu.CommandIds();
    if (std::find(ids.begin(), ids.end(), m_windowListAnchor) == ids.end())
        return;
    // The list of the last time, and the separator before it, go first.
    bool listed = false;
    auto listItem = [](uint32_t id) { return id >= kFirstWindowListId && id <= kLastWindowListId; };
    while (menu.GetMenuItemCount() > 0 && listItem(menu.GetMenuItemID(menu.GetMenuItemCount() - 1))) {
        menu.DeleteMenu(uint32_t(menu.GetMenuItemCount() - 1), MF_BYPOSITION);
        listed = true;
    }
    const int last = menu.GetMenuItemCount() - 1;
    // Only a separator that stood before a removed list is taken away; one the menu ended with by
    // itself stays.
    if (listed && last >= 0 && menu.ItemAt(last)->separator)
        menu.DeleteMenu(uint32_t(last), MF_BYPOSITION);
    if (d->children.empty())
        return;
    menu.AppendMenu(MF_SEPARATOR);
    // No more windows than there are ids; the rest can still be reached by keyboard.
    const size_t count = std::min(d->children.size(), size_t(kLastWindowListId - kFirstWindowListId + 1));
    for (size_t i = 0; i < count; ++i) {
        const ChildFrame* child = d->children[i].get();
        std::string title = child->GetTitle();
        if (title.empty())
            if (Document* doc = child->GetActiveDocument())
                title = doc->GetTitle();
        // A '&' of a file name is shown, not taken as the item's key.
        for (size_t at = title.find('&'); at != std::string::npos; at = title.find('&', at + 2))
            title.insert(at, 1, '&');
        // The first nine are reached by their digit.
        const std::string number = i < 9 ? "&" + std::to_string(i + 1) : std::to_string(i + 1);
        // The first window reads "&1 Plan", the tenth "10 Plan" without a key.
        menu.AppendMenu(MF_STRING, kFirstWindowListId + uint32_t(i), number + " " + title);
    }
}

// Returns the chosen id even when SendCommand refused or nobody handled it; 0 means that nothing
// was sent.
uint32_t MdiFrame::TrackPopupMenu(Menu& menu, Point screen)
{
    ApplyUpdates(menu);
    const uint32_t chosen = GetUi().TrackPopupMenu(menu, screen);
    if (chosen)
        SendCommand(chosen);
    return chosen;
}

void MdiFrame::OnIdle()
{
    UpdateIndicators();
    for (const auto& bar : d->toolbars)
        for (int i = 0; i < bar->GetButtonCount(); ++i) {
            const ToolButton* b = bar->GetButton(i);
            if (!b || (b->style & BTNS_SEP))
                continue;
            const CommandUi ui = QueryCommand(b->command);
            // -1 tells the bar that the handlers gave no check state, as opposed to 0 for
            // unchecked.
            bar->SetButtonState(b->command, ui.enabled, ui.check ? *ui.check : -1);
        }
}

ToolBar& MdiFrame::AddToolBar(std::unique_ptr<ToolBar> bar)
{
    ToolBar* b = bar.get();
    d->toolbars.push_back(std::move(bar));
    // Buttons take the same way as menu items, including the check for disabled commands.
    b->SetCommandSink([this](uint32_t id) { SendCommand(id); });
    if (d->window)
        d->window->addToolBar(static_cast<QToolBar*>(b->Widget()));
    return *b;
}

ToolBar* MdiFrame::GetToolBar(uint32_t id) const
{
    for (const auto& b : d->toolbars)
        if (b->GetId() == id)
            return b.get();
    return nullptr;
}

void MdiFrame::SetMessageText(std::string_view text)
{
    if (d->message)
        d->message->setText(ToQString(text));
}

std::string MdiFrame::GetMessageText() const { return d->message ? d->message->text().toStdString() : std::string(); }

int MdiFrame::AddStatusPane(std::string_view text)
{
    if (!d->window)
        return -1;
    auto* pane = new QLabel(ToQString(text));
    d->window->statusBar()->addPermanentWidget(pane);
    d->panes.push_back(pane);
    // The size after adding, so panes count from 1; index 0 is the message text in SetPaneText and
    // GetPaneText.
    return static_cast<int>(d->panes.size());
}

int MdiFrame::AddIndicatorPane(std::string_view text, LockKey key)
{
    const int index = AddStatusPane({});
    if (index < 0)
        return index;
    KeyLocks::Install();
    QLabel* pane = d->panes.back();
    pane->setAlignment(Qt::AlignCenter);
    // Wide enough for the text when it is blank, so the bar does not jump.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(ToQString(text)) + 8);
    d->indicators.push_back({pane, std::string(text), key});
    UpdateIndicators();
    return index;
}

void MdiFrame::UpdateIndicators()
{
    for (const Impl::Indicator& i : d->indicators) {
        const QString text = KeyLocks::IsOn(i.key) ? ToQString(i.text) : QString();
        // Runs at every timer tick, so an unchanged label is not touched.
        if (i.pane->text() != text)
            i.pane->setText(text);
    }
}

void MdiFrame::SetPaneText(int index, std::string_view text)
{
    if (index == 0)
        SetMessageText(text);
    else if (index > 0 && index <= static_cast<int>(d->panes.size()))
        d->panes[index - 1]->setText(ToQString(text));
}

std::string MdiFrame::GetPaneText(int index) const
{
    if (index == 0)
        return GetMessageText();
    if (index > 0 && index <= static_cast<int>(d->panes.size()))
        return d->panes[index - 1]->text().toStdString();
    return {};
}

// A maximized or minimized window reports its restored rectangle, so that the size to come back to
// is not lost. Being minimized is not recorded: such a window comes back open. Without a window
// the default placement is returned.
MdiFrame::Placement MdiFrame::GetPlacement() const
{
    Placement p;
    if (!d->window)
        return p;
    const QRect normal = d->window->isMaximized() || d->window->isMinimized() ? d->window->normalGeometry()
                                                                              : d->window->geometry();
    p.normal = FromQRect(normal);
    p.maximized = d->window->isMaximized();
    return p;
}

void MdiFrame::SetPlacement(const Placement& placement)
{
    if (!d->window)
        return;
    // The geometry is set before showing, so that a maximized window has it to return to. An empty
    // rectangle, as in a default placement, leaves the present one.
    if (!placement.normal.IsEmpty())
        d->window->setGeometry(ToQRect(placement.normal));
    if (placement.maximized)
        d->window->showMaximized();
    else
        d->window->showNormal();
}

void MdiFrame::SetClientBackground(std::function<void(DrawContext&, const Rect&)> paint)
{
    QWidget* viewport = d->area->viewport();
    for (QObject* child : viewport->children())
        if (auto* old = dynamic_cast<BackgroundFilter*>(child)) {
            viewport->removeEventFilter(old);
            delete old;
        }
    // The viewport owns the filter, which therefore lives as long as the widget it paints. An
    // empty function installs none, and Qt paints the area again.
    if (paint)
        viewport->installEventFilter(new BackgroundFilter(std::move(paint), viewport));
    viewport->update();
}

QWidget* MdiFrame::ClientArea() const { return d->area ? d->area->viewport() : nullptr; }

// Closes from the event loop rather than at once, so that a command handler asking for it returns
// before the windows go. The close can still be refused through OnClose.
void MdiFrame::PostClose()
{
    QPointer<MainWindow> window = d->window;
    if (!window)
        return;
    QMetaObject::invokeMethod(
        window,
        [window] {
            if (window)
                window->close();
        },
        Qt::QueuedConnection);
}

// False keeps the program open. Everything is saved before any document is closed, so a refusal
// leaves all of them open; without a document manager there is nothing to ask.
bool MdiFrame::OnClose()
{
    if (m_docs) {
        if (!m_docs->SaveAllModified())
            return false;
        m_docs->CloseAllDocuments();
    }
    return true;
}

} // namespace platform
