#include "platform/ui/WindowPlacement.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform {

namespace {

// Set on a window once it was placed: a window shown again stays where it
// was, or where the user moved it.
constexpr const char* kPlacedProperty = "kxPlaced";

class PlacementFilter : public QObject {
public:
    QPointer<QWidget> program;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Show && watched->isWidgetType())
            Place(*static_cast<QWidget*>(watched));
        return QObject::eventFilter(watched, e);
    }

private:
    void Place(QWidget& w) const
    {
        if (!w.isWindow() || &w == program || w.property(kPlacedProperty).toBool())
            return;
        const Qt::WindowType type = w.windowType();
        if (type == Qt::Popup || type == Qt::ToolTip || type == Qt::SplashScreen || type == Qt::Desktop ||
            type == Qt::SubWindow)
            return;
        w.setProperty(kPlacedProperty, true);
        // Placed by its own code (a stored placement, a position asked for).
        if (w.testAttribute(Qt::WA_Moved))
            return;
        QWidget* owner = w.parentWidget() ? w.parentWidget()->window() : program.data();
        if (!owner || !owner->isVisible())
            return;
        QScreen* screen = owner->screen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        const QRect ownerFrame = owner->frameGeometry();
        const QRect placed = CentredOver(ownerFrame, w.size(), available);
        // The window's frame is not known before it is shown: its client
        // area is centred, which leaves the frame's title bar a little higher.
        w.move(placed.topLeft());
        if (placed.size() != w.size())
            w.resize(placed.size());
    }
};

PlacementFilter* g_filter = nullptr;

} // namespace

QRect CentredOver(const QRect& owner, const QSize& size, const QRect& available)
{
    QSize fitted = size;
    if (available.isValid())
        fitted = fitted.boundedTo(available.size());
    QRect placed(QPoint(0, 0), fitted);
    placed.moveCenter(owner.center());
    if (available.isValid()) {
        placed.moveLeft(std::clamp(placed.left(), available.left(), available.right() + 1 - placed.width()));
        placed.moveTop(std::clamp(placed.top(), available.top(), available.bottom() + 1 - placed.height()));
    }
    return placed;
}

void InstallWindowPlacement(QWidget* programWindow)
{
    if (!qApp)
        return;
    if (!g_filter) {
        g_filter = new PlacementFilter;
        g_filter->setParent(qApp);
        qApp->installEventFilter(g_filter);
    }
    g_filter->program = programWindow;
}

} // namespace platform
