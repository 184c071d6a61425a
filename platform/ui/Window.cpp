/*
 * Runs a classic message-style window on top of a Qt scroll area. Each Window owns a HostWidget,
 * which turns Qt events into the On... handlers, while calls on the Window go the other way, to
 * the widget or its viewport. Window::Impl holds the state both sides share: scroll values,
 * cursor, capture, background and the last modifier keys. The widget can die before the Window, so
 * methods test the pointer first and then do nothing or return a neutral value. The client area is
 * the viewport, without the scroll bars.
 */
#include "platform/ui/Window.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/PostGate.h"
#include "platform/ui/QtConvert.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimerEvent>
#include <QWheelEvent>

#include <map>

namespace platform {

namespace {

// Combines the buttons and modifiers held at the time of the event. On a release Qt has already
// dropped the released button, so OnLButtonUp gets no MK_LBUTTON from its own button.
uint32_t MouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    uint32_t f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Maps a Qt key to its virtual key code, or 0 when the table has none. Letters ignore Shift: Key_C
// gives 'C' for both c and C. Key_F5 gives VK_F1 + 4. For 0 no OnKeyDown or OnKeyUp is sent,
// though the key can still produce OnChar.
uint32_t VirtualKey(int key)
{
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint32_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint32_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<uint32_t>(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

Qt::CursorShape Shape(Cursor c)
{
    switch (c) {
    case Cursor::Cross: return Qt::CrossCursor;
    case Cursor::IBeam: return Qt::IBeamCursor;
    case Cursor::Wait: return Qt::WaitCursor;
    case Cursor::SizeAll: return Qt::SizeAllCursor;
    case Cursor::SizeNWSE: return Qt::SizeFDiagCursor;
    case Cursor::SizeNESW: return Qt::SizeBDiagCursor;
    case Cursor::SizeWE: return Qt::SizeHorCursor;
    case Cursor::SizeNS: return Qt::SizeVerCursor;
    case Cursor::Hand: return Qt::PointingHandCursor;
    case Cursor::No: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}

// Drops the fraction toward zero, so 12.7 becomes 12.
Point At(const QPointF& p) { return Point{static_cast<int32_t>(p.x()), static_cast<int32_t>(p.y())}; }

uint32_t KeyFlags(Qt::KeyboardModifiers mods) { return MouseFlags(Qt::NoButton, mods); }

} // namespace

// State that outlives the widget: scroll values, cursor and background can still be read after the
// widget is gone. The bar arrays are indexed by SB_HORZ and SB_VERT, so callers check the bar
// number first.
struct Window::Impl {
    Window* self = nullptr;
    // Becomes null by itself when Qt deletes the widget, for instance along with its parent.
    QPointer<QAbstractScrollArea> widget;
    ScrollInfo bars[2];
    // Set by ShowScrollBar; from then on barShown decides visibility and the range no longer does.
    bool barForced[2] = {false, false};
    bool barShown[2] = {false, false};
    bool capture = false;
    Cursor cursor = Cursor::Arrow;
    COLORREF background = 0xFFFFFF;
    // Points to a callable on PaintNow's stack, so it is set only while that call runs.
    const std::function<void(DrawContext&)>* paintNow = nullptr;
    bool destroying = false;
    uint32_t keyFlags = 0;

    QScrollBar* Bar(int bar) const
    {
        if (!widget)
            return nullptr;
        return bar == SB_HORZ ? widget->horizontalScrollBar() : widget->verticalScrollBar();
    }
    // Copies the stored values to the Qt bar. The classic maximum is the last line, Qt's is the
    // last top position: 0 to 99 with a page of 10 gives top = 99 - 9 = 90. With page 0 top stays
    // 99. Unless forced, the bar shows when the range exceeds the page, here 100 > 10.
    void ApplyBar(int bar)
    {
        QScrollBar* sb = Bar(bar);
        if (!sb)
            return;
        const ScrollInfo& i = bars[bar];
        const int top = std::max(i.min, i.max - std::max(0, i.page - 1));
        // Keeps changes made by the program from coming back as signals of the bar.
        QSignalBlocker block(sb);
        sb->setRange(i.min, top);
        sb->setPageStep(std::max(1, i.page));
        sb->setSingleStep(1);
        sb->setValue(i.pos);
        const bool show = barForced[bar] ? barShown[bar] : (i.page > 0 ? i.max - i.min + 1 > i.page : i.max > i.min);
        const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
        if (bar == SB_HORZ)
            widget->setHorizontalScrollBarPolicy(policy);
        else
            widget->setVerticalScrollBarPolicy(policy);
    }
    // Turns a Qt slider action into a classic scroll code for OnHScroll or OnVScroll; both bars
    // use the same codes. Qt has already moved the slider position when it sends the action, but
    // has not yet taken it over as the value.
    void OnBarAction(int bar, int action)
    {
        QScrollBar* sb = Bar(bar);
        int code = -1;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: code = SB_LINEDOWN; break;
        case QAbstractSlider::SliderSingleStepSub: code = SB_LINEUP; break;
        case QAbstractSlider::SliderPageStepAdd: code = SB_PAGEDOWN; break;
        case QAbstractSlider::SliderPageStepSub: code = SB_PAGEUP; break;
        case QAbstractSlider::SliderToMinimum: code = SB_TOP; break;
        case QAbstractSlider::SliderToMaximum: code = SB_BOTTOM; break;
        case QAbstractSlider::SliderMove: code = SB_THUMBTRACK; break;
        default: return;
        }
        const int track = sb->sliderPosition();
        // Stored before the handler runs, so that GetScrollInfo there returns the current track
        // position.
        bars[bar].trackPos = track;
        // The program moves the bar itself in its handler, as it always did.
        if (code != SB_THUMBTRACK)
            sb->setSliderPosition(bars[bar].pos);
        if (bar == SB_HORZ)
            self->OnHScroll(code, track);
        else
            self->OnVScroll(code, track);
    }
};

// The Qt side of a Window. Handlers test m_owner, which is null once Detach has cut the link, so
// late events during deletion do not reach the Window.
class HostWidget : public QAbstractScrollArea {
public:
    explicit HostWidget(Window* owner) : m_owner(owner)
    {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::StrongFocus);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setMouseTracking(true);
        // Qt then does not clear the viewport before painting, so paintEvent must cover the whole
        // area itself.
        viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
        for (int bar : {SB_HORZ, SB_VERT}) {
            QScrollBar* sb = bar == SB_HORZ ? horizontalScrollBar() : verticalScrollBar();
            QObject::connect(sb, &QAbstractSlider::actionTriggered, this,
                             [this, bar](int action) { if (m_owner) m_owner->d->OnBarAction(bar, action); });
            QObject::connect(sb, &QAbstractSlider::sliderReleased, this, [this, bar, sb] {
                if (!m_owner)
                    return;
                // Read before the slider is put back to the stored position, which would overwrite
                // it. The handler gets the drop position with SB_THUMBPOSITION and decides whether
                // to scroll there; SB_ENDSCROLL closes the sequence.
                const int pos = sb->sliderPosition();
                sb->setSliderPosition(m_owner->d->bars[bar].pos);
                if (bar == SB_HORZ) {
                    m_owner->OnHScroll(SB_THUMBPOSITION, pos);
                    m_owner->OnHScroll(SB_ENDSCROLL, 0);
                } else {
                    m_owner->OnVScroll(SB_THUMBPOSITION, pos);
                    m_owner->OnVScroll(SB_ENDSCROLL, 0);
                }
            });
        }
    }
    // Reached with an owner only when Qt deletes the widget first; DestroyWindow calls Detach
    // beforehand.
    ~HostWidget() override
    {
        if (m_owner)
            m_owner->AttachTarget(nullptr);
    }
    void Detach() { m_owner = nullptr; }
    // Reaches Qt's own focus step, which the override below switches off for Tab; FocusNextControl
    // relies on it.
    bool MoveFocus(bool next) { return QAbstractScrollArea::focusNextPrevChild(next); }

protected:
    void scrollContentsBy(int, int) override {} // the program scrolls its own drawing
    bool focusNextPrevChild(bool) override { return false; } // Tab reaches the window
    void paintEvent(QPaintEvent*) override
    {
        if (!m_owner)
            return;
        DrawContext dc(viewport());
        // A pending PaintNow replaces the normal drawing entirely: neither OnEraseBackground nor
        // OnPaint runs for this event.
        if (auto* now = m_owner->d->paintNow) {
            (*now)(dc);
            return;
        }
        // A handler that returns true has taken over the background and must fill the client area,
        // since nothing else will.
        if (!m_owner->OnEraseBackground(dc))
            dc.FillSolidRect(m_owner->GetClientRect(), m_owner->d->background);
        m_owner->OnPaint(dc);
    }
    void resizeEvent(QResizeEvent*) override
    {
        if (m_owner)
            m_owner->OnSize(viewport()->width(), viewport()->height());
    }
    void Note(Qt::KeyboardModifiers mods) { m_owner->d->keyFlags = KeyFlags(mods); }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        Note(e->modifiers());
        const uint32_t f = MouseFlags(e->buttons(), e->modifiers());
        if (e->button() == Qt::LeftButton)
            m_owner->OnLButtonDown(f, At(e->position()));
        else if (e->button() == Qt::RightButton)
            m_owner->OnRButtonDown(f, At(e->position()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        Note(e->modifiers());
        const uint32_t f = MouseFlags(e->buttons(), e->modifiers());
        if (e->button() == Qt::LeftButton) {
            m_owner->OnLButtonUp(f, At(e->position()));
        } else if (e->button() == Qt::RightButton) {
            m_owner->OnRButtonUp(f, At(e->position()));
            // Follows OnRButtonUp and takes screen coordinates, unlike the other mouse handlers,
            // which get client ones.
            m_owner->OnContextMenu(At(e->globalPosition()));
        }
    }
    // Qt sends the second press of a double click here instead of to mousePressEvent, so
    // OnLButtonDown is not called for it.
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (m_owner)
            Note(e->modifiers());
        if (m_owner && e->button() == Qt::LeftButton)
            m_owner->OnLButtonDblClk(MouseFlags(e->buttons(), e->modifiers()), At(e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (!m_owner)
            return;
        Note(e->modifiers());
        const Point pt = At(e->position());
        // OnSetCursor goes first on each move. When it returns false the cursor goes back to the
        // arrow, so a shape set elsewhere lasts only until the next move unless OnSetCursor
        // returns true.
        if (!m_owner->OnSetCursor(pt) && m_owner->d->cursor != Cursor::Arrow)
            m_owner->SetCursor(Cursor::Arrow);
        m_owner->OnMouseMove(MouseFlags(e->buttons(), e->modifiers()), pt);
    }
    void wheelEvent(QWheelEvent* e) override
    {
        if (!m_owner)
            return;
        Note(e->modifiers());
        // Falls back to the horizontal angle when there is no vertical one, so a sideways wheel
        // also arrives as a delta.
        const int delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->angleDelta().x();
        if (m_owner->OnMouseWheel(MouseFlags(e->buttons(), e->modifiers()), delta, At(e->position())))
            e->accept();
        else
            e->ignore();
    }
    // Sends OnKeyDown first and then OnChar, both with a repeat count of 1, as a held key arrives
    // as separate events. Escape gives VK_ESCAPE and then character 27; Shift+Tab comes as
    // Key_Backtab and gives VK_TAB without a character.
    void keyPressEvent(QKeyEvent* e) override
    {
        if (!m_owner)
            return;
        Note(e->modifiers());
        const uint32_t vk = VirtualKey(e->key());
        const uint32_t repeat = 1;
        if (vk)
            m_owner->OnKeyDown(vk, repeat, 0);
        // Characters as the keyboard translation gives them.
        uint32_t ch = 0;
        switch (e->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter: ch = 13; break;
        case Qt::Key_Backspace: ch = 8; break;
        case Qt::Key_Tab: ch = 9; break;
        case Qt::Key_Escape: ch = 27; break;
        default: break;
        }
        if (ch) {
            m_owner->OnChar(ch, repeat, 0);
        } else {
            const QString text = e->text();
            // Works by whole code points, so a character outside the 16-bit range makes one OnChar
            // call. Control characters other than the three named are dropped: Ctrl+A yields 0x01
            // and sends none.
            for (char32_t c : text.toUcs4())
                if (c >= 0x20 || c == 0x03 || c == 0x16 || c == 0x18) // printable, or ^C ^V ^X
                    m_owner->OnChar(static_cast<uint32_t>(c), repeat, 0);
        }
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (m_owner)
            Note(e->modifiers());
        // Auto-repeat also produces releases; skipping them leaves one OnKeyUp for the real
        // release.
        if (m_owner && !e->isAutoRepeat())
            if (const uint32_t vk = VirtualKey(e->key()))
                m_owner->OnKeyUp(vk, 1, 0);
    }
    void focusInEvent(QFocusEvent*) override { if (m_owner) m_owner->OnSetFocus(); }
    void focusOutEvent(QFocusEvent*) override { if (m_owner) m_owner->OnKillFocus(); }
    bool event(QEvent* e) override
    {
        // DispatchEvent sees the event first; true ends its handling, and anything else goes on to
        // Qt.
        if (m_owner && m_owner->DispatchEvent(e))
            return true;
        return QAbstractScrollArea::event(e);
    }
    void dragEnterEvent(QDragEnterEvent* e) override
    {
        // Only drags that carry text are offered to the window; others are refused without calling
        // a handler.
        if (!m_owner || !e->mimeData()->hasText())
            return e->ignore();
        Note(e->modifiers());
        const uint32_t effect = m_owner->OnDragEnter(e->mimeData()->text().toStdString(), At(e->position()));
        Answer(e, effect);
    }
    void dragMoveEvent(QDragMoveEvent* e) override
    {
        if (!m_owner || !e->mimeData()->hasText())
            return e->ignore();
        Note(e->modifiers());
        Answer(e, m_owner->OnDragOver(e->mimeData()->text().toStdString(), At(e->position())));
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { if (m_owner) m_owner->OnDragLeave(); }
    void dropEvent(QDropEvent* e) override
    {
        if (!m_owner || !e->mimeData()->hasText())
            return e->ignore();
        Note(e->modifiers());
        const uint32_t effect = e->dropAction() == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        if (m_owner->OnDrop(e->mimeData()->text().toStdString(), At(e->position()), effect))
            e->acceptProposedAction();
        else
            e->ignore();
    }

private:
    // Reports the window's chosen effect to the drag source. Move wins when both bits are set, and
    // an effect with neither bit refuses the drop at this point.
    static void Answer(QDropEvent* e, uint32_t effect)
    {
        if (effect & DROPEFFECT_MOVE) {
            e->setDropAction(Qt::MoveAction);
            e->accept();
        } else if (effect & DROPEFFECT_COPY) {
            e->setDropAction(Qt::CopyAction);
            e->accept();
        } else {
            e->ignore();
        }
    }
    Window* m_owner;
};

// The widget starts without a parent, so it is a top-level window until it is placed in another.
// AttachTarget gets the widget here and null before the widget is deleted.
Window::Window() : d(std::make_unique<Impl>())
{
    d->self = this;
    auto* w = new HostWidget(this);
    d->widget = w;
    AttachTarget(w);
}

// An OnDestroy override in a derived class is out of reach here, because that part of the object
// is already gone. A class that needs its override to run must have DestroyWindow called earlier.
Window::~Window() { DestroyWindow(); }

// OnDestroy runs while the widget still exists, then the link is cut in both directions before the
// delete. Calling it again later does nothing, as the widget pointer is null.
void Window::DestroyWindow()
{
    if (!d->widget || d->destroying)
        return;
    // Stops a second DestroyWindow call made from inside OnDestroy.
    d->destroying = true;
    OnDestroy();
    AttachTarget(nullptr);
    auto* w = static_cast<HostWidget*>(d->widget.data());
    w->Detach();
    d->widget = nullptr;
    delete w;
    d->destroying = false;
}

QWidget* Window::Widget() const { return d->widget; }
QWidget* Window::Client() const { return d->widget ? d->widget->viewport() : nullptr; }
bool Window::IsAlive() const { return !d->widget.isNull(); }

Rect Window::GetClientRect() const
{
    if (!d->widget)
        return {};
    const QWidget* v = d->widget->viewport();
    return Rect{0, 0, v->width(), v->height()};
}

void Window::Invalidate(bool) { if (d->widget) d->widget->viewport()->update(); }
void Window::InvalidateRect(const Rect& rc, bool) { if (d->widget) d->widget->viewport()->update(ToQRect(rc)); }
// Paints before returning, while Invalidate only queues an update.
void Window::UpdateWindow() { if (d->widget) d->widget->viewport()->repaint(); }
// Runs draw at once inside a real paint event, because Qt allows painting on a widget only there.
// Returns false when there is no visible widget, when another PaintNow is running, or when Qt
// delivered no paint event, so the caller knows whether draw was called.
bool Window::PaintNow(const std::function<void(DrawContext&)>& draw)
{
    if (!d->widget || !d->widget->isVisible() || d->paintNow)
        return false;
    bool called = false;
    const std::function<void(DrawContext&)> wrapped = [&](DrawContext& dc) {
        called = true;
        draw(dc);
    };
    d->paintNow = &wrapped;
    d->widget->viewport()->repaint();
    d->paintNow = nullptr;
    return called;
}

void Window::ShowWindow(bool show) { if (d->widget) d->widget->setVisible(show); }
bool Window::IsWindowVisible() const { return d->widget && d->widget->isVisible(); }
void Window::SetWindowText(std::string_view text) { if (d->widget) d->widget->setWindowTitle(ToQString(text)); }
std::string Window::GetWindowText() const { return d->widget ? d->widget->windowTitle().toStdString() : std::string(); }
Point Window::ClientToScreen(Point p) const
{
    return d->widget ? FromQPoint(d->widget->viewport()->mapToGlobal(ToQPoint(p))) : p;
}
Point Window::ScreenToClient(Point p) const
{
    return d->widget ? FromQPoint(d->widget->viewport()->mapFromGlobal(ToQPoint(p))) : p;
}

void Window::SetCapture()
{
    if (!d->widget || d->capture)
        return;
    d->widget->viewport()->grabMouse();
    d->capture = true;
}

// The flag is cleared before OnCaptureChanged, so HasCapture is false in the handler and a nested
// ReleaseCapture returns at once.
void Window::ReleaseCapture()
{
    if (!d->capture)
        return;
    if (d->widget)
        d->widget->viewport()->releaseMouse();
    d->capture = false;
    OnCaptureChanged();
}

bool Window::HasCapture() const { return d->capture; }

void Window::SetCursor(Cursor cursor)
{
    d->cursor = cursor;
    if (d->widget)
        d->widget->viewport()->setCursor(Shape(cursor));
}

Cursor Window::GetCursor() const { return d->cursor; }
void Window::SetFocus() { if (d->widget) d->widget->setFocus(); }
bool Window::HasFocus() const { return d->widget && d->widget->hasFocus(); }

void Window::ShowScrollBar(int bar, bool show)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    d->barForced[bar] = true;
    d->barShown[bar] = show;
    d->ApplyBar(bar);
}

bool Window::IsScrollBarVisible(int bar) const
{
    if (!d->widget || (bar != SB_HORZ && bar != SB_VERT))
        return false;
    // Reads the policy, not the bar's real visibility, so the answer is the same while the window
    // is hidden.
    const Qt::ScrollBarPolicy p = bar == SB_HORZ ? d->widget->horizontalScrollBarPolicy()
                                                 : d->widget->verticalScrollBarPolicy();
    return p == Qt::ScrollBarAlwaysOn;
}

// Corrects the values before storing them, so the stored state is consistent. For 0 to 99, a page
// of 200 becomes 100, which leaves 0 as the only position and hides an unforced bar; with a page
// of 10, position 95 becomes 90. The caller's trackPos is ignored, as only the user's dragging
// sets it.
void Window::SetScrollInfo(int bar, const ScrollInfo& info, bool)
{
    if (bar != SB_HORZ && bar != SB_VERT)
        return;
    ScrollInfo i = info;
    if (i.max < i.min)
        i.max = i.min;
    i.page = std::clamp(i.page, 0, i.max - i.min + 1);
    const int top = std::max(i.min, i.max - std::max(0, i.page - 1));
    i.pos = std::clamp(i.pos, i.min, top);
    i.trackPos = d->bars[bar].trackPos;
    d->bars[bar] = i;
    d->ApplyBar(bar);
}

ScrollInfo Window::GetScrollInfo(int bar) const
{
    return bar == SB_HORZ || bar == SB_VERT ? d->bars[bar] : ScrollInfo{};
}

// Going through SetScrollInfo corrects the position too: at position 90 with a page of 10, a new
// range of 0 to 49 moves it to 40.
void Window::SetScrollRange(int bar, int min, int max, bool redraw)
{
    ScrollInfo i = GetScrollInfo(bar);
    i.min = min;
    i.max = max;
    SetScrollInfo(bar, i, redraw);
}

int Window::SetScrollPos(int bar, int pos, bool redraw)
{
    ScrollInfo i = GetScrollInfo(bar);
    const int previous = i.pos;
    i.pos = pos;
    SetScrollInfo(bar, i, redraw);
    return previous;
}

int Window::GetScrollPos(int bar) const { return GetScrollInfo(bar).pos; }

uint32_t Window::GetKeyFlags() const { return d->keyFlags; }

bool Window::FocusNextControl(bool next)
{
    auto* w = static_cast<HostWidget*>(d->widget.data());
    return w && w->MoveFocus(next);
}

// Makes the window float above others without taking clicks, focus or activation. Changing the
// window flags hides a widget in Qt, so ShowWindow has to come after this call.
void Window::MakeOverlay()
{
    if (!d->widget)
        return;
    d->widget->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput);
    d->widget->setAttribute(Qt::WA_ShowWithoutActivating);
    d->widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->widget->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    d->widget->setFocusPolicy(Qt::NoFocus);
}

// Takes coordinates relative to the parent, whereas GetWindowRect returns screen ones; for a child
// window the two cannot be exchanged directly.
void Window::MoveWindow(const Rect& rc)
{
    if (d->widget)
        d->widget->setGeometry(ToQRect(rc));
}

Rect Window::GetWindowRect() const
{
    if (!d->widget)
        return {};
    const QPoint tl = d->widget->mapToGlobal(QPoint(0, 0));
    return Rect{tl.x(), tl.y(), tl.x() + d->widget->width(), tl.y() + d->widget->height()};
}

void Window::EnableDrop(bool on)
{
    if (d->widget)
        d->widget->viewport()->setAcceptDrops(on);
}

// Blocks until the drag ends and returns what the target did, or DROPEFFECT_NONE when it was
// cancelled or refused. Copy is the default action. Qt disposes of the drag object, which owns the
// mime data, so neither is deleted here.
uint32_t Window::DragText(std::string_view text, uint32_t allowed)
{
    if (!d->widget)
        return DROPEFFECT_NONE;
    auto* drag = new QDrag(d->widget);
    auto* mime = new QMimeData;
    mime->setText(ToQString(text));
    drag->setMimeData(mime);
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    const Qt::DropAction done = drag->exec(actions, Qt::CopyAction);
    return done == Qt::MoveAction ? DROPEFFECT_MOVE : done == Qt::CopyAction ? DROPEFFECT_COPY : DROPEFFECT_NONE;
}

bool Window::OnEraseBackground(DrawContext&) { return false; }
// Keeps the 24 colour bits and does not repaint; the colour appears with the next paint that fills
// the background.
void Window::SetBackgroundColor(COLORREF c) { d->background = c & 0xFFFFFF; }

} // namespace platform
