/*
 * Answers questions about the desktop from Qt, with constants where Qt has nothing to offer or the
 * value is meant to be fixed. Metrics and wheel lines check for a running QApplication first and
 * fall back to constants without one. Unknown metric and colour indices give 0.
 */
#include "platform/ui/SystemInfo.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QStyle>

namespace platform {

int GetSystemMetrics(int index)
{
    // Styles belong to QApplication. With no application object, or one of a lesser class, the
    // cast gives null and the scroll bar and caption sizes use the constants below.
    QStyle* style = qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen)
            return 0;
        return index == SM_CXSCREEN ? screen->geometry().width() : screen->geometry().height();
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return style ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 17;
    case SM_CYCAPTION: return style ? style->pixelMetric(QStyle::PM_TitleBarHeight) : 23;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    default: return 0;
    }
}

bool IsPrimaryMouseButtonDown()
{
    // The desktop hands Qt its buttons already swapped: the primary one is Left.
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

// An unknown index gives 0, which as a COLORREF is black, so callers cannot tell it from a real
// colour.
COLORREF GetSysColor(int index)
{
    switch (index) {
    case COLOR_INACTIVECAPTION: return COLOR_INACTIVECAPTION_VALUE;
    case COLOR_WINDOW: return COLOR_WINDOW_VALUE;
    case COLOR_WINDOWTEXT:
    case COLOR_BTNTEXT: return COLOR_WINDOWTEXT_VALUE;
    case COLOR_HIGHLIGHT: return COLOR_HIGHLIGHT_VALUE;
    case COLOR_HIGHLIGHTTEXT: return COLOR_HIGHLIGHTTEXT_VALUE;
    case COLOR_BTNFACE: return COLOR_BTNFACE_VALUE;
    case COLOR_BTNSHADOW: return COLOR_BTNSHADOW_VALUE;
    case COLOR_GRAYTEXT: return 0x006D6D6D;
    case COLOR_3DHILIGHT: return COLOR_BTNHILIGHT_VALUE;
    case COLOR_3DDKSHADOW: return COLOR_3DDKSHADOW_VALUE;
    case COLOR_3DLIGHT: return COLOR_3DLIGHT_VALUE;
    default: return 0;
    }
}

Font GetMessageFont()
{
    const QFont q = QGuiApplication::font();
    Font f;
    f.face = q.family().toStdString();
    // pixelSize() is -1 for a font set in points; QFontInfo then supplies the size actually used.
    // A size of 13 is stored as -13, and the lower limit of 1 keeps the height from becoming 0.
    const int px = q.pixelSize() > 0 ? q.pixelSize() : QFontInfo(q).pixelSize();
    f.height = -std::max(1, px); // character height
    f.weight = q.weight();
    f.italic = q.italic();
    return f;
}

int GetWheelScrollLines()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) ? QApplication::wheelScrollLines() : 3;
}

std::vector<FontFaceInfo> EnumScreenFonts(size_t max)
{
    std::vector<FontFaceInfo> out;
    for (const QString& family : QFontDatabase::families()) {
        for (const QString& style : QFontDatabase::styles(family)) {
            // Checked before each face is added, so a max of 0 gives an empty list and a family
            // may be cut off between its styles.
            if (out.size() >= max)
                return out;
            FontFaceInfo info;
            info.font.face = family.toStdString();
            info.font.weight = QFontDatabase::weight(family, style);
            info.font.italic = QFontDatabase::italic(family, style);
            info.style = style.toStdString();
            info.fullName = (family + u' ' + style).toStdString();
            out.push_back(std::move(info));
        }
    }
    return out;
}

} // namespace platform
