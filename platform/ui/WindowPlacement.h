#pragma once
// Where the program's top-level windows open. A window that opens without a
// placement of its own (the zoom window, a device's settings window, a
// dialog) stands centred over the window it belongs to: its owner's window,
// or the program's main window when it has no owner. Window managers place
// new windows by their own rules, some at the screen's corner over the
// program's menu bar; a window moved or placed from a stored placement
// before it is shown keeps its place.

#include <QRect>

class QWidget;

namespace platform {

// From now on every top-level window that is shown for the first time
// without a place of its own is centred over its owner's window, or over
// programWindow. Installing again replaces the program window.
void InstallWindowPlacement(QWidget* programWindow);

// The place of a window of size centred over owner, moved wholly onto the
// screen area available (and no larger than it).
QRect CentredOver(const QRect& owner, const QSize& size, const QRect& available);

} // namespace platform
