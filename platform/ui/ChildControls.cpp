/*
 * Gives Qt line edits and combo boxes an interface in the style of Win32 child controls. Key
 * events reaching a control pass through a HookFilter, which turns them into virtual key codes and
 * characters and offers them to the owner's hooks; a key the hooks consume does not reach the
 * widget. The Send functions post nothing: they build a key event and deliver it at once, so it
 * takes the same path through the hooks. The parent window may delete a widget before its wrapper
 * goes, which is why methods test the pointer first.
 */
#include "platform/ui/ChildControls.h"

#include "platform/ui/QtConvert.h"
#include "platform/ui/Window.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

namespace platform {

namespace {

// Only Shift and Ctrl are passed on; other modifiers are dropped.
uint32_t KeyFlags(Qt::KeyboardModifiers mods)
{
    uint32_t f = 0;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

// Several Qt keys share one code: Backtab becomes VK_TAB and the keypad's Enter becomes VK_RETURN.
// 0 means the key has no code here, and RunHooks then skips the key-down and key-up hooks.
uint32_t Vk(int key)
{
    switch (key) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Delete: return VK_DELETE;
    case Qt::Key_Space: return VK_SPACE;
    default:
        // Qt numbers letter keys by their capital, with or without Shift: Key_C gives 'A' + 2,
        // which is 67.
        if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<uint32_t>('A' + key - Qt::Key_A);
        if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<uint32_t>('0' + key - Qt::Key_0);
        return 0;
    }
}

// The way back from Vk. Where Vk merged two keys only one returns, so VK_RETURN is always
// Key_Return.
int QtKey(uint32_t vk)
{
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_DELETE: return Qt::Key_Delete;
    case VK_SPACE: return Qt::Key_Space;
    default:
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return static_cast<int>(vk);
        return 0;
    }
}

Qt::KeyboardModifiers Mods(uint32_t flags)
{
    Qt::KeyboardModifiers m;
    if (flags & MK_SHIFT) m |= Qt::ShiftModifier;
    if (flags & MK_CONTROL) m |= Qt::ControlModifier;
    return m;
}

// Runs the hooks for a key event; true when they consumed it.
bool RunHooks(const ChildControlHooks& hooks, QKeyEvent* e)
{
    const uint32_t vk = Vk(e->key());
    const uint32_t flags = KeyFlags(e->modifiers());
    // A release has no character, so it ends here and onChar is not asked.
    if (e->type() == QEvent::KeyRelease)
        return vk && hooks.onKeyUp && hooks.onKeyUp(vk, flags);
    // A key consumed here produces no onChar call either.
    if (vk && hooks.onKeyDown && hooks.onKeyDown(vk, flags))
        return true;
    // These keys get their control character from the key itself, since a simulated event may
    // carry no text.
    uint32_t ch = 0;
    switch (e->key()) {
    case Qt::Key_Tab: ch = 9; break;
    case Qt::Key_Return:
    case Qt::Key_Enter: ch = 13; break;
    case Qt::Key_Escape: ch = 27; break;
    case Qt::Key_Backspace: ch = 8; break;
    default:
        // Takes the first whole code point, so a character stored as two UTF-16 units arrives as
        // one value.
        if (!e->text().isEmpty())
            ch = e->text().toUcs4().value(0);
        break;
    }
    return ch && hooks.onChar && hooks.onChar(ch);
}

// Keys (Tab included: an in-place editor wants all keys) go to the hooks first.
class HookFilter : public QObject {
public:
    // The widget is the parent and deletes the filter. The hooks belong to the control object,
    // whose destructor deletes the widget while they still exist.
    HookFilter(ChildControlHooks* hooks, QObject* parent) : QObject(parent), m_hooks(hooks) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease || e->type() == QEvent::ShortcutOverride) {
            auto* k = static_cast<QKeyEvent*>(e);
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept(); // no shortcut takes a key from the editor
                return false;
            }
            // Returning true keeps the event from the widget.
            return RunHooks(*m_hooks, k);
        }
        if (e->type() == QEvent::FocusOut && m_hooks->onKillFocus) {
            auto* f = static_cast<QFocusEvent*>(e);
            // A popup taking the focus, such as a context menu, does not count as leaving the
            // editor.
            if (f->reason() != Qt::PopupFocusReason)
                m_hooks->onKillFocus();
        }
        return false;
    }

private:
    ChildControlHooks* m_hooks;
};

// With no text given, a letter key reaches onKeyDown but yields no character: 'A' calls
// onKeyDown(65, flags), then ch stays 0 and nothing is typed.
void Send(QWidget* w, QEvent::Type type, uint32_t vk, uint32_t flags, const QString& text = {})
{
    if (!w)
        return;
    QKeyEvent e(type, QtKey(vk), Mods(flags), text);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

struct ChildEdit::Impl {
    // Becomes null by itself when Qt deletes the widget along with its parent.
    QPointer<QLineEdit> edit;
};

ChildEdit::ChildEdit(Window& parent, const Rect& rc, uint32_t align) : d(std::make_unique<Impl>())
{
    d->edit = new QLineEdit(parent.Client());
    d->edit->setGeometry(ToQRect(rc));
    // Right wins when both bits are set; with neither, the text is left-aligned.
    d->edit->setAlignment((align & DT_RIGHT) ? Qt::AlignRight : (align & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    // The filter and the lambda below keep addresses inside this object, so it must stay in place
    // while the widget lives.
    d->edit->installEventFilter(new HookFilter(&hooks, d->edit));
    // textEdited reports the user's edits, not setText, so SetText does not call onChange.
    QObject::connect(d->edit, &QLineEdit::textEdited, d->edit, [this] {
        if (hooks.onChange)
            hooks.onChange();
    });
    d->edit->show();
}

ChildEdit::~ChildEdit() { delete d->edit.data(); }

void ChildEdit::SetText(std::string_view text) { if (d->edit) d->edit->setText(ToQString(text)); }
std::string ChildEdit::GetText() const { return d->edit ? d->edit->text().toStdString() : std::string(); }

// A negative start clears the selection and puts the cursor at the end; a negative end means up to
// the end. With "12.5", (0, -1) selects all four characters and (2, 10) is cut to the last two.
// Positions count UTF-16 units, not bytes of the UTF-8 text.
void ChildEdit::SetSel(int start, int end)
{
    if (!d->edit)
        return;
    const int len = static_cast<int>(d->edit->text().size());
    if (start < 0) {
        d->edit->setCursorPosition(len);
        return;
    }
    const int stop = end < 0 ? len : std::min(end, len);
    d->edit->setSelection(std::min(start, len), stop - std::min(start, len));
}

void ChildEdit::SetFocus() { if (d->edit) d->edit->setFocus(); }
bool ChildEdit::HasFocus() const { return d->edit && d->edit->hasFocus(); }
void ChildEdit::Move(const Rect& rc) { if (d->edit) d->edit->setGeometry(ToQRect(rc)); }
Rect ChildEdit::GetRect() const { return d->edit ? FromQRect(d->edit->geometry()) : Rect{}; }
void ChildEdit::SetFont(const Font& font) { if (d->edit) d->edit->setFont(ToQFont(font)); }

Size ChildEdit::MeasureText(std::string_view text) const
{
    if (!d->edit)
        return {};
    // Measures with the font set at this moment, so SetFont has to come before it.
    const QFontMetrics m(d->edit->font());
    return Size{m.horizontalAdvance(ToQString(text)), m.height()};
}

void ChildEdit::Paste() { if (d->edit) d->edit->paste(); }
void ChildEdit::Show(bool show) { if (d->edit) d->edit->setVisible(show); }

void ChildEdit::SendChar(uint32_t ch)
{
    if (!d->edit)
        return;
    // Sent as a key without text; RunHooks derives the character 8 from the key.
    if (ch == 8) {
        Send(d->edit, QEvent::KeyPress, VK_BACK, 0);
        return;
    }
    QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(&ch), 1);
    // An ordinary character has key 0, so onKeyDown is skipped and only onChar sees it. Tab,
    // Return and Escape carry their key and go through both hooks.
    QKeyEvent e(QEvent::KeyPress, ch == 9 ? Qt::Key_Tab : ch == 13 ? Qt::Key_Return : ch == 27 ? Qt::Key_Escape : 0,
                Qt::NoModifier, text);
    QCoreApplication::sendEvent(d->edit, &e);
}

void ChildEdit::SendKeyDown(uint32_t vk, uint32_t flags) { Send(d->edit, QEvent::KeyPress, vk, flags); }
QWidget* ChildEdit::Widget() const { return d->edit; }

struct ChildCombo::Impl {
    QPointer<QComboBox> combo;
};

ChildCombo::ChildCombo(Window& parent, const Rect& rc, bool editable) : d(std::make_unique<Impl>())
{
    d->combo = new QComboBox(parent.Client());
    d->combo->setEditable(editable);
    // Otherwise pressing Return would add the typed text to the list.
    if (editable)
        d->combo->setInsertPolicy(QComboBox::NoInsert);
    d->combo->setGeometry(ToQRect(rc));
    d->combo->installEventFilter(new HookFilter(&hooks, d->combo));
    if (QLineEdit* e = d->combo->lineEdit()) {
        // SendKeyDown and SendKeyUp address the line edit when there is one, so it needs its own
        // filter on the same hooks.
        e->installEventFilter(new HookFilter(&hooks, e));
        QObject::connect(e, &QLineEdit::textEdited, d->combo, [this] {
            if (hooks.onChange)
                hooks.onChange();
        });
    }
    // activated comes from the user's choice only, also when the same item is picked again;
    // SetCurSel does not cause it.
    QObject::connect(d->combo, &QComboBox::activated, d->combo, [this] {
        if (onSelChange)
            onSelChange();
    });
    d->combo->show();
}

ChildCombo::~ChildCombo() { delete d->combo.data(); }

int ChildCombo::AddString(std::string_view text)
{
    if (!d->combo)
        return -1;
    // The first item added to a non-editable box becomes current, and the blocker keeps that
    // change from being signalled.
    QSignalBlocker block(d->combo);
    d->combo->addItem(ToQString(text));
    return d->combo->count() - 1;
}

int ChildCombo::GetCount() const { return d->combo ? d->combo->count() : 0; }

int ChildCombo::SetCurSel(int index)
{
    if (!d->combo)
        return -1;
    QSignalBlocker block(d->combo);
    // An index outside the list clears the selection: with three items, 3 gives -1.
    d->combo->setCurrentIndex(index >= 0 && index < d->combo->count() ? index : -1);
    return d->combo->currentIndex();
}

int ChildCombo::GetCurSel() const { return d->combo ? d->combo->currentIndex() : -1; }

int ChildCombo::FindStringExact(std::string_view text) const
{
    // MatchFixedString compares the whole text but ignores case, so "mv" finds "mV".
    return d->combo ? d->combo->findText(ToQString(text), Qt::MatchFixedString) : -1;
}

void ChildCombo::SetText(std::string_view text)
{
    if (!d->combo)
        return;
    QSignalBlocker block(d->combo);
    // An editable box takes any text and keeps its current index; a fixed list selects the
    // matching item, or nothing when there is none.
    if (d->combo->isEditable())
        d->combo->setEditText(ToQString(text));
    else
        d->combo->setCurrentIndex(d->combo->findText(ToQString(text), Qt::MatchFixedString));
}

std::string ChildCombo::GetText() const { return d->combo ? d->combo->currentText().toStdString() : std::string(); }
void ChildCombo::SetDroppedWidth(int width) { if (d->combo) d->combo->view()->setMinimumWidth(std::max(0, width)); }

void ChildCombo::ShowDropDown(bool show)
{
    if (!d->combo)
        return;
    if (show)
        d->combo->showPopup();
    else
        d->combo->hidePopup();
}

bool ChildCombo::IsDroppedDown() const { return d->combo && d->combo->view() && d->combo->view()->isVisible(); }
void ChildCombo::SetFont(const Font& font) { if (d->combo) d->combo->setFont(ToQFont(font)); }

Size ChildCombo::MeasureText(std::string_view text) const
{
    if (!d->combo)
        return {};
    const QFontMetrics m(d->combo->font());
    return Size{m.horizontalAdvance(ToQString(text)), m.height()};
}

void ChildCombo::Paste()
{
    if (d->combo && d->combo->lineEdit())
        d->combo->lineEdit()->paste();
}

void ChildCombo::Show(bool show)
{
    if (!d->combo)
        return;
    // The list is a window of its own, so it is closed before the box is hidden.
    if (!show)
        d->combo->hidePopup();
    d->combo->setVisible(show);
}

void ChildCombo::SetFocus() { if (d->combo) d->combo->setFocus(); }
bool ChildCombo::HasFocus() const { return d->combo && (d->combo->hasFocus() || (d->combo->lineEdit() && d->combo->lineEdit()->hasFocus())); }
Rect ChildCombo::GetRect() const { return d->combo ? FromQRect(d->combo->geometry()) : Rect{}; }

void ChildCombo::SendKeyDown(uint32_t vk, uint32_t flags)
{
    // Ends up null when the widget is gone, which Send ignores.
    QWidget* target = d->combo && d->combo->lineEdit() ? static_cast<QWidget*>(d->combo->lineEdit()) : d->combo.data();
    Send(target, QEvent::KeyPress, vk, flags);
}

void ChildCombo::SendKeyUp(uint32_t vk, uint32_t flags)
{
    QWidget* target = d->combo && d->combo->lineEdit() ? static_cast<QWidget*>(d->combo->lineEdit()) : d->combo.data();
    Send(target, QEvent::KeyRelease, vk, flags);
}

QWidget* ChildCombo::Widget() const { return d->combo; }

} // namespace platform
