#pragma once
// Conversions between the layer's plain values and Qt's, for the Qt side of
// this layer and the window classes built on it. COLORREF is 0x00BBGGRR and
// QColor/QRgb are 0xAARRGGBB: never pass one for the other.

#include "platform/ui/GdiTypes.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QString>

#include <string>
#include <string_view>

namespace platform {

inline QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}
inline COLORREF FromQColor(const QColor& c)
{
    return RGB(c.red(), c.green(), c.blue());
}
inline COLORREF FromQRgb(unsigned int rgb)
{
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}
// The pixels left..right-1 and top..bottom-1.
inline QRect ToQRect(const Rect& r)
{
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline Rect FromQRect(const QRect& r)
{
    return Rect{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}
inline QPoint ToQPoint(Point p) { return QPoint(p.x, p.y); }
inline Point FromQPoint(const QPoint& p) { return Point{p.x(), p.y()}; }
inline QString ToQString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
inline std::string FromQString(const QString& s) { return s.toStdString(); }

} // namespace platform

#include "platform/ui/DrawContext.h"
#include "platform/ui/GdiObjects.h"

#include <QFont>

class QPrinter;

namespace platform {

// The Qt font for a logical font: the cell height is met exactly (the
// largest pixel size whose ascent + descent fits), a face that is not
// installed falls back to the application's default family.
QFont ToQFont(const Font& font);

// The page facts of printer as a printer driver reports them (from the
// paper's millimetres, rounded to device pixels).
PageMetrics MetricsOfPrinter(const QPrinter& printer);

} // namespace platform
