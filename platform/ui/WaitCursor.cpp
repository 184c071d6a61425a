/*
 * Pushes a wait cursor on Qt's override stack in the constructor and pops it in the destructor.
 */
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCursor>

namespace platform {

WaitCursor::WaitCursor()
{
    // Without a QApplication nothing is pushed, so m_set keeps the destructor from popping.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
}

bool WaitCursor::IsShown()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor && cursor->shape() == Qt::WaitCursor;
}

} // namespace platform
