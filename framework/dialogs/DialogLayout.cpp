/*
 * Builds a dialog's controls from a table and links one dialog's window above another's through
 * Qt's transient parent. StandAbove sets that link and IsStandingAbove reads it back, so both work
 * on native window handles.
 */
#include "framework/dialogs/DialogLayout.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

void AddControls(platform::Dialog& dialog, std::initializer_list<ControlDef> controls, platform::Size size)
{
    AddControls(dialog, std::vector<ControlDef>(controls), size);
}

void AddControls(platform::Dialog& dialog, const std::vector<ControlDef>& controls, platform::Size size)
{
    for (const ControlDef& c : controls) {
        dialog.AddControl(c.id, c.kind, c.text, {}, c.flags);
        dialog.MoveControl(c.id, c.rc);
    }
    // Without a widget the controls are still added, but no size is set.
    if (QWidget* w = dialog.Widget())
        w->setFixedSize(size.cx, size.cy);
}

QWidget* StandAbove(platform::Dialog& dialog, const platform::Dialog* owner)
{
    QWidget* w = dialog.Widget();
    if (!w)
        return nullptr;
    QWidget* over = owner ? owner->Widget() : nullptr;
    // The dialog itself may be the innermost modal one; it is skipped, as it cannot stand above
    // itself.
    if (!over)
        if (const platform::Dialog* running = platform::Dialog::RunningModal(); running && running != &dialog)
            over = running->Widget();
    if (!over)
        over = QApplication::activeWindow();
    // Transient parents link top-level windows, so an embedded owner is replaced by the window
    // containing it.
    if (over)
        over = over->window();
    if (!over || over == w)
        return nullptr;
    // Transient for the owner: the window manager keeps it above, and the
    // owner's modal run does not block it. Not a child: it need not go
    // when the owner's window goes first.
    over->winId();
    // winId makes Qt create the native window; before that windowHandle can be null and there
    // would be nothing to link.
    w->winId();
    if (QWindow* handle = w->windowHandle())
        handle->setTransientParent(over->windowHandle());
    return over;
}

bool IsStandingAbove(const platform::Dialog& dialog, const platform::Dialog& owner)
{
    const QWidget* w = dialog.Widget();
    const QWidget* o = owner.Widget();
    // Without these checks a missing owner handle would equal a missing transient parent and give
    // a false yes.
    if (!w || !o || !w->windowHandle() || !o->window()->windowHandle())
        return false;
    return w->windowHandle()->transientParent() == o->window()->windowHandle();
}
