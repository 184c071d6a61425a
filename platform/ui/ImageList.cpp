/*
 * Cuts a strip bitmap into equal cells and draws them by index, through a drawing context or as a
 * Qt icon. Create sets the cell size and the mask and must come before Add, which refuses to cut
 * while the width is zero. Cells are stored as they were cut; the mask becomes transparency on a
 * copy, anew at each Draw or Icon.
 */
#include "platform/ui/ImageList.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/QtConvert.h"

#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>

namespace platform {

namespace {
QImage WithTransparency(const QImage& cell, std::optional<COLORREF> mask)
{
    QImage out = cell.convertToFormat(QImage::Format_ARGB32);
    if (!mask)
        return out;
    // Only the colour bits are compared; a hit becomes 0, which is fully transparent.
    const QRgb key = ToQColor(*mask).rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}
} // namespace

bool ImageList::Create(int cx, int cy, std::optional<COLORREF> mask)
{
    if (cx < 1 || cy < 1 || cx > 4096 || cy > 4096)
        return false;
    m_cx = cx;
    m_cy = cy;
    m_mask = mask;
    m_images.clear();
    return true;
}

int ImageList::Add(const Bitmap& strip)
{
    QImage* img = strip.Image();
    if (!img || m_cx < 1 || img->width() < m_cx || img->height() < m_cy)
        return -1;
    const int first = GetImageCount();
    // A rest narrower than a cell is dropped: a strip 50 wide with cells of 16 gives three.
    for (int x = 0; x + m_cx <= img->width(); x += m_cx)
        m_images.push_back(Bitmap::FromImage(img->copy(x, 0, m_cx, m_cy)));
    return first;
}

bool ImageList::Replace(int index, const Bitmap& image)
{
    if (index < 0 || index >= GetImageCount() || !image.Image())
        return false;
    // The image is stretched to the cell size, whatever its proportions.
    m_images[index] = Bitmap::FromImage(image.Image()->scaled(m_cx, m_cy));
    return true;
}

bool ImageList::Draw(DrawContext& dc, int index, Point at) const
{
    QPainter* p = dc.Painter();
    if (!p || index < 0 || index >= GetImageCount())
        return false;
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
    p->drawImage(QPoint(at.x, at.y), WithTransparency(*m_images[index].Image(), m_mask));
    return true;
}

QIcon ImageList::Icon(int index) const
{
    if (index < 0 || index >= GetImageCount())
        return QIcon();
    return QIcon(QPixmap::fromImage(WithTransparency(*m_images[index].Image(), m_mask)));
}

} // namespace platform
