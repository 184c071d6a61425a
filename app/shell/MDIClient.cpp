/*
 * Draws the backdrop of an MDI frame's client area. Subclass loads the picture, gives the frame a
 * painting callback and sets an event filter on the window; each paint then fills the clip box and
 * blits the picture over it, and a resize of the window queues a new paint.
 */
#include "app/shell/MDIClient.h"

#include "app/shell/ShellBitmaps.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/MdiFrame.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace {

// Repaints the whole MDI area when the frame's size changes: the picture's
// place depends on the frame, not on the area alone.
class FrameResizeFilter : public QObject {
public:
    FrameResizeFilter(QWidget* area, QObject* parent) : QObject(parent), m_area(area) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Resize && m_area)
            m_area->update();
        // False lets the resize go on to the window itself.
        return false;
    }

private:
    QPointer<QWidget> m_area;
};

} // namespace

void CMDIClient::Subclass(platform::MdiFrame& frame)
{
    QWidget* window = frame.Widget();
    QWidget* area = frame.ClientArea();
    if (!window || !area)
        return;
    m_picture = LoadShellBitmap(IDB_MDI_BACKGROUND);
    // Becomes null when the window is destroyed, so a late paint uses an empty size rather than a
    // dangling pointer.
    QPointer<QWidget> frameWidget = window;
    frame.SetClientBackground([this, frameWidget](platform::DrawContext& dc, const platform::Rect&) {
        const platform::Size size = frameWidget ? platform::Size{frameWidget->width(), frameWidget->height()}
                                                : platform::Size{};
        OnEraseBkgnd(dc, size);
    });
    // The window is the filter's parent and deletes it.
    window->installEventFilter(new FrameResizeFilter(area, window));
}

int CMDIClient::OnEraseBkgnd(platform::DrawContext& dc, platform::Size frameSize)
{
    const platform::Rect clip = dc.GetClipBox();
    const platform::Brush old = dc.SelectBrush(platform::Brush::SolidOf(kBackground));
    dc.PatBlt(clip.left, clip.top, clip.Width(), clip.Height(), platform::PATCOPY);
    dc.SelectBrush(old);
    // Tries again when the load at Subclass gave no picture.
    if (m_picture.IsNull())
        m_picture = LoadShellBitmap(IDB_MDI_BACKGROUND);
    if (!m_picture.IsNull()) {
        const platform::Point at = PicturePosition(frameSize, m_picture.GetSize());
        platform::DrawContext source(m_picture);
        dc.BitBlt(at.x, at.y, m_picture.Width(), m_picture.Height(), source, 0, 0, platform::SRCCOPY);
    }
    return 1;
}

platform::Point CMDIClient::PicturePosition(platform::Size frameSize, platform::Size picture)
{
    // A 400x300 picture in a 1000x700 frame goes to (300, 200); a larger picture gets negative
    // coordinates and loses both sides equally.
    return platform::Point{(frameSize.cx - picture.cx) / 2, (frameSize.cy - picture.cy) / 2};
}
