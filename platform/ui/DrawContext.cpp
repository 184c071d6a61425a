/*
 * Carries out GDI-style drawing calls with a QPainter on a memory bitmap, a widget, a printer page
 * or a painter lent by the caller. Setters mostly just change the DrawState inside Impl and raise
 * a dirty flag; drawing methods first call Ready, which brings transform and clip to the painter,
 * and then pick their own composition mode. Coordinates are logical, but the clip is kept in
 * device pixels. Memory and widget contexts run their own painter, the others save a borrowed one
 * and restore it at the end. An optional recorder is told of fills, lines and text.
 */
#include "platform/ui/DrawContext.h"

#include "platform/ui/QtConvert.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QRegion>
#include <QWidget>

#include <cmath>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>
#include <vector>

namespace platform {

namespace {

// Pixels, for a Font whose height is 0.
constexpr int kDefaultCellHeight = 16;

QString DefaultFamily() { return QGuiApplication::font().family(); }

// Turns a cell height (ascent plus descent) into the pixel size QFont wants, by searching for the
// largest size that still fits. The result is at least 1, even when no size fits the cell.
int PixelSizeForCell(const QFont& base, int cell)
{
    using Key = std::tuple<QString, int, bool, int>;
    static std::map<Key, int> cache;
    static std::mutex mutex; // memory bitmaps may be drawn off the GUI thread
    // Holds what the measured height depends on here; another font property that changes ascent or
    // descent would have to join the key, or sizes of different fonts would mix.
    Key key{base.family(), base.weight(), base.italic(), cell};
    std::lock_guard lock(mutex);
    auto it = cache.find(key);
    if (it != cache.end())
        return it->second;
    auto fits = [&](int px) {
        QFont f = base;
        f.setPixelSize(px);
        QFontMetrics m(f);
        return m.ascent() + m.descent() <= cell;
    };
    // For a cell of 16 the range is 1 to 32 and the first size tried is 17; if that is too tall,
    // the search goes on in 1 to 16.
    int lo = 1, hi = std::max(2, cell * 2);
    while (lo < hi) { // largest px that fits
        // Rounded up: with lo 12 and hi 13 this tries 13. Rounded down it would try 12 again and
        // the loop would not end.
        int mid = (lo + hi + 1) / 2;
        if (fits(mid))
            lo = mid;
        else
            hi = mid - 1;
    }
    cache.emplace(key, lo);
    return lo;
}

// Dash patterns of one-pixel pens, in pixels: on, off, on, off...
const std::vector<int>* DashPattern(int style)
{
    // Each pattern has an even number of entries, so an even index is a dash and an odd one a gap,
    // also after wrapping round to the start.
    static const std::vector<int> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6},
        dashDotDot{9, 3, 3, 3, 3, 3}, alternate{1, 1};
    switch (style) {
    case PS_DASH: return &dash;
    case PS_DOT: return &dot;
    case PS_DASHDOT: return &dashDot;
    case PS_DASHDOTDOT: return &dashDotDot;
    case PS_ALTERNATE: return &alternate;
    default: return nullptr;
    }
}

// Pixels of the line from a towards b, b itself excluded.
void LinePixels(QPoint a, QPoint b, std::vector<QPoint>& out)
{
    // Bresenham's algorithm: err tells which axis has to step next. From (0,0) to (3,1) it yields
    // (0,0), (1,0) and (2,1). Equal points yield an empty list.
    out.clear();
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        out.emplace_back(x, y);
        const int e2 = 2 * err;
        if (e2 >= dy) { err += dy; x += sx; }
        if (e2 <= dx) { err += dx; y += sy; }
    }
}

// The pixel of the line a->b just before b (a != b): one step back along
// the major axis, the minor coordinate rounded on the line.
QPoint LastPixelBefore(QPoint a, QPoint b)
{
    // From (0,0) to (10,5) x steps back to 9, and y is 45 / 10 = 4.5, rounded to 5, so the result
    // is (9,5). With a == b both differences are zero and the division has no meaning, so callers
    // must rule that out.
    const int dx = b.x() - a.x(), dy = b.y() - a.y();
    if (std::abs(dx) >= std::abs(dy)) {
        const int x = b.x() - (dx > 0 ? 1 : -1);
        const long long num = static_cast<long long>(x - a.x()) * dy;
        const int y = a.y() + static_cast<int>(std::llround(static_cast<double>(num) / dx));
        return QPoint(x, y);
    }
    const int y = b.y() - (dy > 0 ? 1 : -1);
    const long long num = static_cast<long long>(y - a.y()) * dx;
    const int x = a.x() + static_cast<int>(std::llround(static_cast<double>(num) / dy));
    return QPoint(x, y);
}

Qt::BrushStyle HatchStyle(int hatch)
{
    switch (hatch) {
    case HS_HORIZONTAL: return Qt::HorPattern;
    case HS_VERTICAL: return Qt::VerPattern;
    case HS_FDIAGONAL: return Qt::FDiagPattern;
    case HS_BDIAGONAL: return Qt::BDiagPattern;
    case HS_CROSS: return Qt::CrossPattern;
    default: return Qt::DiagCrossPattern;
    }
}

// Codes without a case, plain copying among them, replace the destination with the source.
QPainter::CompositionMode BltMode(uint32_t rop)
{
    switch (rop) {
    case SRCAND: return QPainter::RasterOp_SourceAndDestination;
    case SRCPAINT: return QPainter::RasterOp_SourceOrDestination;
    case SRCINVERT: return QPainter::RasterOp_SourceXorDestination;
    default: return QPainter::CompositionMode_Source;
    }
}

} // namespace

namespace {

QFont MakeQFont(const Font& f, const QString& defaultFamily)
{
    QString family = defaultFamily;
    if (!f.face.empty()) {
        // The names the machine lists are its families and the generic
        // names ("Serif", "Monospace") that stand for one of them; only a
        // face it does not know at all is drawn in the default family.
        QString face = ToQString(f.face);
        if (QFontDatabase::hasFamily(face) || QFontDatabase::families().contains(face, Qt::CaseInsensitive))
            family = face;
    }
    QFont q(family);
    q.setKerning(false);
    // A weight of 0 or less means normal; the rest is held to 1 to 1000, the range QFont accepts.
    q.setWeight(f.weight <= 0 ? QFont::Normal : QFont::Weight(std::clamp(f.weight, 1, 1000)));
    q.setItalic(f.italic);
    q.setUnderline(f.underline);
    q.setStrikeOut(f.strikeOut);
    // The sign picks the meaning: 16 asks for a cell of 16 pixels, found by search, while -16 sets
    // the pixel size to 16 directly. Family, weight and italic must be set by now, because the
    // search measures with them. Both ways stop at 16384.
    int cell = f.height == 0 ? kDefaultCellHeight : f.height;
    q.setPixelSize(cell < 0 ? std::min(-cell, 16384) : PixelSizeForCell(q, std::min(cell, 16384)));
    if (f.width > 0) {
        QFontMetrics m(q);
        const int avg = m.averageCharWidth();
        // The stretch is a percentage of the font's natural width: a wanted width of 6 with a
        // measured average of 8 gives 75. It has to be measured after the pixel size is set.
        if (avg > 0)
            q.setStretch(std::clamp(f.width * 100 / avg, 1, 4000));
    }
    return q;
}

} // namespace

// Returns the Qt font for f from a short list searched from the front, or makes and adds it. The
// lock is not held while a font is made, so two threads may make the same one; that costs only a
// duplicate entry.
QFont ToQFont(const Font& f)
{
    // Looking a face up in the font database costs far more than drawing a
    // short text, and drawing code switches between a few fonts all the
    // time: the fonts made last are kept (memory bitmaps may be drawn off the
    // GUI thread, hence the lock).
    struct Made {
        Font font;
        QString defaultFamily;
        QFont qfont;
    };
    constexpr size_t kKept = 32;
    static std::vector<Made> made;
    static std::mutex mutex;
    // Part of the match, because a font without a known face depends on it: once the application
    // font changes, old entries no longer fit.
    const QString defaultFamily = DefaultFamily();
    {
        std::lock_guard lock(mutex);
        for (size_t i = 0; i < made.size(); ++i)
            if (made[i].font == f && made[i].defaultFamily == defaultFamily) {
                if (i != 0)
                    std::swap(made[i], made[i - 1]); // the busy ones move to the front
                // After the swap the entry found sits one place further forward, hence i - 1.
                return made[i == 0 ? 0 : i - 1].qfont;
            }
    }
    QFont q = MakeQFont(f, defaultFamily);
    std::lock_guard lock(mutex);
    // Room is made at the back, where new entries also arrive, so a font keeps its place by being
    // asked for again.
    if (made.size() >= kKept)
        made.pop_back();
    made.push_back(Made{f, defaultFamily, q});
    return q;
}

// Builds an 8 by 8 tile with the high bit of each row at the left. A set bit becomes white and a
// clear one black: a row of 0xF0 gives four white pixels, then four black. These are only markers,
// which ToQBrush replaces by background and text colour when the brush is used.
Brush Brush::FromBits(const uint8_t rows[8])
{
    Bitmap tile;
    tile.Create(8, 8);
    QImage* img = tile.Image();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            img->setPixel(x, y, (rows[y] & (0x80 >> x)) ? 0xFFFFFFFFu : 0xFF000000u);
    Brush b = FromBitmap(tile);
    b.monochromePattern = true;
    return b;
}

// All that SaveDC stores and RestoreDC brings back. The bitmap, the painter, the recorder and the
// dash position live in Impl and are not part of it.
struct DrawState {
    Pen pen;
    Brush brush;
    Font font;
    COLORREF text = 0;
    COLORREF bk = 0x00FFFFFF;
    int bkMode = OPAQUE;
    uint32_t align = TA_LEFT | TA_TOP;
    int rop2 = R2_COPYPEN;
    int stretchMode = BLACKONWHITE;
    Point viewport;
    Point window;
    int mapMode = MM_TEXT;
    // Used only in MM_ANISOTROPIC. The setters refuse zero, so the scale can be computed and
    // inverted.
    Size windowExt{1, 1};
    Size viewportExt{1, 1};
    // Current position in logical coordinates: set by MoveTo and LineTo, and moved along by
    // TextOut under TA_UPDATECP.
    Point cp;
    Point brushOrg;
    // False means the whole device may be drawn on. True with an empty clip means nothing may.
    bool hasClip = false;
    QRegion clip; // device coordinates
};

// The working part behind DrawContext: target, painter, state and the drawing steps that several
// public methods share.
struct DrawContext::Impl {
    enum Kind { Memory, Widget, Printer, External } kind = Memory;
    QSize externalSize;
    QPainter own;
    // Points to own or to the caller's painter; null while there is nothing to draw on, which
    // Ready reports as false.
    QPainter* painter = nullptr;
    QWidget* widget = nullptr;
    QPrinter* printer = nullptr;
    // Given by the caller, or filled from the printer at the first GetDeviceCaps.
    std::optional<PageMetrics> page;
    Bitmap bitmap;
    DrawState st;
    std::vector<DrawState> saved;
    QFont qfont;
    bool fontDirty = true;
    // Whoever changes an origin, an extent, the map mode, the brush origin or the clip must set
    // this, or the painter goes on with the old values.
    bool stateDirty = true;
    size_t dashIndex = 0; // position in the dash pattern, continued over joined lines
    // Pixels left in the current dash or gap; -1 makes the next dashed segment begin the pattern
    // anew.
    int dashLeft = -1;
    DrawRecorder* recorder = nullptr;

    // With the viewport origin at (10,10) and the window origin at (3,0), the logical point (5,5)
    // lands on the device pixel (12,15).
    QPoint Offset() const
    {
        return QPoint(st.viewport.x - st.window.x, st.viewport.y - st.window.y);
    }
    bool Scaled() const { return st.mapMode == MM_ANISOTROPIC; }
    // Logical to device coordinates.
    QTransform Transform() const
    {
        if (!Scaled())
            return QTransform::fromTranslate(Offset().x(), Offset().y());
        // Qt applies the step added last first: subtract the window origin, scale, add the
        // viewport origin. With window origin 20, window extent 100, viewport extent 50 and
        // viewport origin 10, logical 60 becomes (60 - 20) * 0.5 + 10 = 30.
        QTransform t;
        t.translate(st.viewport.x, st.viewport.y);
        t.scale(double(st.viewportExt.cx) / st.windowExt.cx, double(st.viewportExt.cy) / st.windowExt.cy);
        t.translate(-st.window.x, -st.window.y);
        return t;
    }
    QRect ToDevice(const QRect& logical) const { return Transform().mapRect(logical); }
    // Qt's RasterOp modes need the raster paint engine, so code that combines with the destination
    // asks here first and otherwise falls back or draws nothing.
    bool Raster() const
    {
        return painter && painter->paintEngine() &&
               painter->paintEngine()->type() == QPaintEngine::Raster;
    }
    QSize DeviceSize() const
    {
        if (kind == Memory)
            return bitmap.IsNull() ? QSize() : QSize(bitmap.Width(), bitmap.Height());
        if (kind == Widget)
            return widget ? widget->size() : QSize();
        if (kind == External)
            return externalSize;
        if (painter && painter->device())
            return QSize(painter->device()->width(), painter->device()->height());
        return QSize();
    }
    // Resolves the selected font when it is first needed, so selecting fonts that are never used
    // costs no lookup.
    const QFont& QtFont()
    {
        if (fontDirty) {
            qfont = ToQFont(st.font);
            fontDirty = false;
        }
        return qfont;
    }
    QFontMetrics Metrics()
    {
        // Measures against the painter's device where there is one. Without one, text can still be
        // measured, for instance before a bitmap is selected.
        if (painter && painter->device())
            return QFontMetrics(QtFont(), painter->device());
        return QFontMetrics(QtFont());
    }
    // Brings the painter's transform and clip in line with the state.
    bool Ready()
    {
        // Drawing methods call this before they touch the painter and give up when it returns
        // false.
        if (!painter || !painter->isActive())
            return false;
        if (stateDirty) {
            const QPoint off = Offset();
            const QTransform t = Transform();
            // Must come before the clip, which Qt reads in the coordinates of the transform then
            // in force.
            painter->setTransform(t);
            // The clip is stored in device pixels, so it is mapped back to logical ones: by the
            // plain offset, or by the inverse transform when scaling.
            if (st.hasClip)
                painter->setClipRegion(Scaled() ? t.inverted().map(st.clip) : st.clip.translated(-off));
            else // Qt forgets a clip set again after setClipping(false): keep one always
                painter->setClipRect(QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25));
            // The brush origin is kept in device pixels too; less the offset, it leaves an
            // unscaled pattern in place when the drawing origin moves.
            painter->setBrushOrigin(QPoint(st.brushOrg.x, st.brushOrg.y) - off);
            stateDirty = false;
        }
        // Done at each call and not only when the state is dirty, since callers can reach the
        // painter through Painter() and change the hint.
        painter->setRenderHint(QPainter::Antialiasing, false);
        return true;
    }
    void ShapeMode()
    {
        QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
        // Only the inverting pen modes need a raster operation. R2_BLACK and R2_WHITE are handled
        // by PenColor, and other modes draw like a plain copy, as does everything on a device that
        // is not raster.
        if (Raster()) {
            switch (st.rop2) {
            case R2_XORPEN: mode = QPainter::RasterOp_SourceXorDestination; break;
            case R2_NOT: mode = QPainter::RasterOp_NotDestination; break;
            case R2_NOTXORPEN: mode = QPainter::RasterOp_NotSourceXorDestination; break;
            default: break;
            }
        }
        painter->setCompositionMode(mode);
    }
    QColor PenColor() const
    {
        if (st.rop2 == R2_BLACK) return Qt::black;
        if (st.rop2 == R2_WHITE) return Qt::white;
        return ToQColor(st.pen.color);
    }
    QBrush ToQBrush(const Brush& b) const
    {
        switch (b.kind) {
        case Brush::Null: return QBrush(Qt::NoBrush);
        case Brush::Hatched: return QBrush(ToQColor(b.color), HatchStyle(b.hatch));
        case Brush::Pattern: {
            QImage* tile = b.pattern.Image();
            if (!tile)
                return QBrush(Qt::NoBrush);
            if (!b.monochromePattern)
                return QBrush(*tile);
            // Recolours a copy, so the tile keeps its black and white markers and the same brush
            // follows later changes of text and background colour.
            QImage img = tile->copy();
            const QRgb fg = ToQColor(st.text).rgb(), bg = ToQColor(st.bk).rgb();
            for (int y = 0; y < img.height(); ++y)
                for (int x = 0; x < img.width(); ++x)
                    img.setPixel(x, y, (img.pixel(x, y) & 0xFFFFFF) ? bg : fg);
            return QBrush(img);
        }
        default: return QBrush(ToQColor(b.color));
        }
    }
    // Fills without the mix mode; hatches get the background colour under
    // them in opaque mode.
    void Fill(const QRect& r, const Brush& b, QPainter::CompositionMode mode)
    {
        // Nothing is painted or recorded for a null brush or an empty rectangle; FrameRect relies
        // on this for very flat frames.
        if (b.kind == Brush::Null || r.isEmpty())
            return;
        Record(r, b.color);
        painter->setCompositionMode(mode);
        // A hatch paints only its lines, so the gaps have to be coloured beforehand.
        if (b.kind == Brush::Hatched && st.bkMode == OPAQUE)
            painter->fillRect(r, ToQColor(st.bk));
        painter->fillRect(r, ToQBrush(b));
    }
    // One-pixel run between two pixels of a line, both included.
    void Run(QPoint a, QPoint b)
    {
        if (a == b) {
            painter->drawPoint(a);
            return;
        }
        painter->drawLine(a, b);
    }
    void Record(const QRect& r, COLORREF c) const
    {
        // QRect's right() and bottom() are the last pixels inside, while Rect's edges lie just
        // outside. A QRect at x 2 with width 3 has right() 4 and is reported with right 5.
        if (recorder)
            recorder->OnFill(Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, c & 0xFFFFFF);
    }
    void RecordBrushFill(const Rect& bounds) const
    {
        if (recorder && st.brush.kind != Brush::Null)
            recorder->OnFill(bounds, st.brush.color & 0xFFFFFF);
    }
    void ResetDash()
    {
        // Also needed when the pen changes: dashIndex belongs to one pattern, and an index of 5
        // from a six-part pattern would run past the end of a two-part one.
        dashIndex = 0;
        dashLeft = -1;
    }
    // A line excluding its end point, in the current pen and mix mode.
    void Segment(QPoint a, QPoint b)
    {
        // The end pixel is left to the next segment, so joined lines paint their shared pixel
        // once. In XOR mode a second painting would undo the first.
        if (st.pen.style == PS_NULL || a == b)
            return;
        if (recorder)
            recorder->OnLine(Point{a.x(), a.y()}, Point{b.x(), b.y()}, st.pen);
        ShapeMode();
        // A pen width of 0 or less still draws one pixel wide.
        const int width = std::max(1, st.pen.width);
        // Wider pens are left to Qt, with both end points passed on; the exact pixel rules further
        // down hold for one-pixel pens only.
        if (width > 1) {
            QPen pen(PenColor(), width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            switch (st.pen.style) {
            case PS_DASH: pen.setStyle(Qt::DashLine); break;
            case PS_DOT: pen.setStyle(Qt::DotLine); break;
            case PS_DASHDOT: pen.setStyle(Qt::DashDotLine); break;
            case PS_DASHDOTDOT: pen.setStyle(Qt::DashDotDotLine); break;
            default: break;
            }
            // Round caps would lengthen each dash at both ends and eat into the gaps.
            if (pen.style() != Qt::SolidLine)
                pen.setCapStyle(Qt::FlatCap);
            painter->setPen(pen);
            painter->drawLine(a, b);
            return;
        }
        QPen pen(PenColor(), 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
        painter->setPen(pen);
        const std::vector<int>* dash = DashPattern(st.pen.style);
        if (!dash) {
            // Qt paints both end pixels of such a line, so it is given the pixel before b as its
            // end.
            Run(a, LastPixelBefore(a, b));
            return;
        }
        // One buffer per thread: it keeps its memory between calls, and contexts drawing on
        // different threads do not share it.
        static thread_local std::vector<QPoint> pixels;
        LinePixels(a, b, pixels);
        // A value of 0 or more is left over from the previous joined segment, and the pattern goes
        // on from there.
        if (dashLeft < 0) {
            dashIndex = 0;
            dashLeft = (*dash)[0];
        }
        // Neighbouring dash pixels are gathered into runs, each drawn with one call. PS_DOT over 8
        // pixels gives the runs 0 to 2 and 6 to 7, and leaves dashLeft at 1, so the next joined
        // segment begins with one more dash pixel.
        size_t runStart = 0;
        bool inRun = false;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const bool on = (dashIndex % 2) == 0;
            if (on && !inRun) { runStart = i; inRun = true; }
            if (!on && inRun) { Run(pixels[runStart], pixels[i - 1]); inRun = false; }
            if (--dashLeft == 0) {
                dashIndex = (dashIndex + 1) % dash->size();
                dashLeft = (*dash)[dashIndex];
            }
        }
        // The line ended inside a dash, whose run has not been drawn yet.
        if (inRun)
            Run(pixels[runStart], pixels.back());
    }
    // Sets up the painter for outlines that Qt traces itself, such as ellipses, arcs and wide
    // polygons. One-pixel straight lines go through Segment instead.
    void SetShapePenBrush(bool withBrush)
    {
        if (st.pen.style == PS_NULL) {
            painter->setPen(Qt::NoPen);
        } else {
            QPen pen(PenColor(), std::max(1, st.pen.width), Qt::SolidLine, Qt::SquareCap,
                     Qt::MiterJoin);
            // Qt counts dash lengths in pen widths, so the pixel numbers are right only for a
            // width of 1. Wider pens get a solid outline here.
            if (const std::vector<int>* dash = DashPattern(st.pen.style); dash && st.pen.width <= 1) {
                QList<qreal> pattern;
                for (int v : *dash)
                    pattern << v;
                pen.setDashPattern(pattern);
                pen.setCapStyle(Qt::FlatCap);
            }
            painter->setPen(pen);
        }
        painter->setBrush(withBrush ? ToQBrush(st.brush) : QBrush(Qt::NoBrush));
    }
    // Writes the colour as it is, whatever the mix mode, the selected brush and the background
    // mode say.
    void FillSolid(const QRect& r, COLORREF c)
    {
        if (r.isEmpty())
            return;
        Record(r, c);
        painter->setCompositionMode(QPainter::CompositionMode_Source);
        painter->fillRect(r, ToQColor(c));
    }
    int RegionType() const
    {
        if (!st.hasClip)
            return SIMPLEREGION;
        if (st.clip.isEmpty())
            return NULLREGION;
        return st.clip.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
    }
    // The area that clip changes start from. With no clip set it is the whole device, so excluding
    // a rectangle leaves the rest of the device.
    QRegion CurrentClip() const
    {
        return st.hasClip ? st.clip : QRegion(QRect(QPoint(0, 0), DeviceSize()));
    }
    void Begin()
    {
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter->setRenderHint(QPainter::TextAntialiasing, true);
        // A painter just begun or borrowed does not know the transform and clip held in the state,
        // so the next Ready has to apply them.
        stateDirty = true;
    }
};

// A memory context without a bitmap: it can measure text and hold state, but draws nothing until
// SelectBitmap gives it an image.
DrawContext::DrawContext() : d(std::make_unique<Impl>()) {}

DrawContext::DrawContext(const Bitmap& bitmap) : DrawContext() { SelectBitmap(bitmap); }

DrawContext::DrawContext(QWidget* widget) : d(std::make_unique<Impl>())
{
    d->kind = Impl::Widget;
    d->widget = widget;
    // If there is no widget or the painter cannot begin, painter stays null and drawing calls do
    // nothing.
    if (widget && d->own.begin(widget)) {
        d->painter = &d->own;
        d->Begin();
    }
}

DrawContext::DrawContext(QPainter* painter, QPrinter* printer) : d(std::make_unique<Impl>())
{
    d->kind = Impl::Printer;
    d->printer = printer;
    d->painter = painter;
    if (painter) {
        // Matched by the restore in the destructor, which gives the caller back the settings
        // changed in between.
        painter->save();
        d->Begin();
    }
}

DrawContext::DrawContext(QPainter* painter, const PageMetrics& metrics) : d(std::make_unique<Impl>())
{
    d->kind = Impl::Printer;
    d->page = metrics;
    d->painter = painter;
    if (painter) {
        painter->save();
        d->Begin();
    }
}

DrawContext::DrawContext(QPainter* painter, Size size) : d(std::make_unique<Impl>())
{
    d->kind = Impl::External;
    d->externalSize = QSize(size.cx, size.cy);
    d->painter = painter;
    if (painter) {
        painter->save();
        d->Begin();
    }
}

// A borrowed painter is looked at once more here, so it must outlive the context. If it has
// already ended, there is nothing to restore.
DrawContext::~DrawContext()
{
    if (d->kind == Impl::Printer || d->kind == Impl::External) {
        if (d->painter && d->painter->isActive())
            d->painter->restore();
    } else if (d->own.isActive()) {
        d->own.end();
    }
}

bool DrawContext::IsPrinting() const { return d->kind == Impl::Printer; }
bool DrawContext::IsMemory() const { return d->kind == Impl::Memory; }
bool DrawContext::IsValid() const { return d->painter && d->painter->isActive(); }
QPainter* DrawContext::Painter() const { return IsValid() ? d->painter : nullptr; }
void DrawContext::SetRecorder(DrawRecorder* recorder) { d->recorder = recorder; }

// Swaps the drawing target and returns the old bitmap, so the caller can select it back. Pens,
// colours, origins and clip stay and apply to the new bitmap as well. Contexts of other kinds
// ignore the call and return a null bitmap.
Bitmap DrawContext::SelectBitmap(const Bitmap& bitmap)
{
    if (d->kind != Impl::Memory)
        return Bitmap();
    Bitmap previous = d->bitmap;
    // An active QPainter cannot begin on another image, so it has to end first.
    if (d->own.isActive())
        d->own.end();
    d->painter = nullptr;
    d->bitmap = bitmap;
    if (QImage* img = bitmap.Image(); img && d->own.begin(img)) {
        d->painter = &d->own;
        d->Begin();
    }
    return previous;
}

Bitmap DrawContext::GetBitmap() const { return d->bitmap; }

Pen DrawContext::SelectPen(const Pen& pen)
{
    Pen old = d->st.pen;
    d->st.pen = pen;
    d->ResetDash();
    return old;
}
Pen DrawContext::GetPen() const { return d->st.pen; }
Brush DrawContext::SelectBrush(const Brush& brush)
{
    Brush old = d->st.brush;
    d->st.brush = brush;
    return old;
}
Brush DrawContext::GetBrush() const { return d->st.brush; }
Font DrawContext::SelectFont(const Font& font)
{
    Font old = d->st.font;
    // Selecting an equal font again keeps the Qt font already resolved.
    if (!(font == old)) {
        d->st.font = font;
        d->fontDirty = true;
    }
    return old;
}
Font DrawContext::GetFont() const { return d->st.font; }
COLORREF DrawContext::SetTextColor(COLORREF c) { return std::exchange(d->st.text, c & 0xFFFFFF); }
COLORREF DrawContext::GetTextColor() const { return d->st.text; }
COLORREF DrawContext::SetBkColor(COLORREF c) { return std::exchange(d->st.bk, c & 0xFFFFFF); }
COLORREF DrawContext::GetBkColor() const { return d->st.bk; }
// A mode other than TRANSPARENT counts as OPAQUE, so the drawing code has just two cases to tell
// apart.
int DrawContext::SetBkMode(int mode) { return std::exchange(d->st.bkMode, mode == TRANSPARENT ? TRANSPARENT : OPAQUE); }
int DrawContext::GetBkMode() const { return d->st.bkMode; }
uint32_t DrawContext::SetTextAlign(uint32_t align) { return std::exchange(d->st.align, align); }
uint32_t DrawContext::GetTextAlign() const { return d->st.align; }
int DrawContext::SetROP2(int mode) { return std::exchange(d->st.rop2, mode); }
int DrawContext::GetROP2() const { return d->st.rop2; }
int DrawContext::SetStretchBltMode(int mode) { return std::exchange(d->st.stretchMode, mode); }
int DrawContext::GetStretchBltMode() const { return d->st.stretchMode; }

// Returns the new depth, counted from 1; RestoreDC takes that number to come back to this state.
int DrawContext::SaveDC()
{
    d->saved.push_back(d->st);
    return static_cast<int>(d->saved.size());
}

bool DrawContext::RestoreDC(int saved)
{
    const int depth = static_cast<int>(d->saved.size());
    // Negative numbers count back from the newest: at depth 3, -1 means level 3 and -3 means level
    // 1. Zero gives target 0 and is refused.
    const int target = saved < 0 ? depth + saved + 1 : saved;
    if (target < 1 || target > depth)
        return false;
    // Has to be compared before the state is overwritten on the next line.
    const bool fontChanged = !(d->saved[target - 1].font == d->st.font);
    d->st = d->saved[target - 1];
    // Drops the restored level and all saved after it: going back to level 1 from depth 3 leaves
    // none.
    d->saved.resize(target - 1);
    d->fontDirty = d->fontDirty || fontChanged;
    d->stateDirty = true;
    d->ResetDash();
    return true;
}

Point DrawContext::SetViewportOrg(int32_t x, int32_t y)
{
    d->stateDirty = true;
    return std::exchange(d->st.viewport, Point{x, y});
}
Point DrawContext::OffsetViewportOrg(int32_t dx, int32_t dy)
{
    return SetViewportOrg(d->st.viewport.x + dx, d->st.viewport.y + dy);
}
Point DrawContext::GetViewportOrg() const { return d->st.viewport; }
Point DrawContext::SetWindowOrg(int32_t x, int32_t y)
{
    d->stateDirty = true;
    return std::exchange(d->st.window, Point{x, y});
}
Point DrawContext::GetWindowOrg() const { return d->st.window; }

int DrawContext::SetMapMode(int mode)
{
    d->stateDirty = true;
    // Just two modes are kept; the others behave like MM_TEXT, with one unit per pixel.
    return std::exchange(d->st.mapMode, mode == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT);
}
int DrawContext::GetMapMode() const { return d->st.mapMode; }
Size DrawContext::SetWindowExt(int32_t cx, int32_t cy)
{
    if (cx == 0 || cy == 0) // no mapping divides by zero
        return d->st.windowExt;
    d->stateDirty = true;
    return std::exchange(d->st.windowExt, Size{cx, cy});
}
Size DrawContext::GetWindowExt() const { return d->st.windowExt; }
Size DrawContext::SetViewportExt(int32_t cx, int32_t cy)
{
    // A zero extent would flatten the picture and leave the transform without an inverse, which
    // Ready and GetClipBox need.
    if (cx == 0 || cy == 0)
        return d->st.viewportExt;
    d->stateDirty = true;
    return std::exchange(d->st.viewportExt, Size{cx, cy});
}
Size DrawContext::GetViewportExt() const { return d->st.viewportExt; }
Point DrawContext::LPtoDP(Point p) const
{
    // Goes through the full transform, scale included, and rounds to the nearest pixel.
    const QPointF q = d->Transform().map(QPointF(p.x, p.y));
    return Point{int32_t(std::lround(q.x())), int32_t(std::lround(q.y()))};
}

Point DrawContext::SetBrushOrg(int32_t x, int32_t y)
{
    d->stateDirty = true;
    return std::exchange(d->st.brushOrg, Point{x, y});
}

Point DrawContext::MoveTo(int32_t x, int32_t y)
{
    // A new line starts its dashes from the beginning; successive LineTo calls without a MoveTo
    // carry the pattern on.
    d->ResetDash();
    return std::exchange(d->st.cp, Point{x, y});
}

bool DrawContext::LineTo(int32_t x, int32_t y)
{
    const Point from = d->st.cp;
    // The position moves even when nothing can be drawn, so later relative drawing still starts in
    // the right place.
    d->st.cp = Point{x, y};
    if (!d->Ready())
        return false;
    d->Segment(QPoint(from.x, from.y), QPoint(x, y));
    return true;
}

Point DrawContext::GetCurrentPosition() const { return d->st.cp; }

void DrawContext::Polyline(const Point* points, int count)
{
    if (!points || count < 2 || !d->Ready())
        return;
    // The pattern runs on across the joints but not in from, or out to, other lines. The very last
    // point stays unpainted with a one-pixel pen, and the current position is left alone.
    d->ResetDash();
    for (int i = 1; i < count; ++i)
        d->Segment(ToQPoint(points[i - 1]), ToQPoint(points[i]));
    d->ResetDash();
}

void DrawContext::Polygon(const Point* points, int count)
{
    if (!points || count < 2 || !d->Ready())
        return;
    QPolygon poly;
    for (int i = 0; i < count; ++i)
        poly << ToQPoint(points[i]);
    d->ShapeMode();
    if (d->st.brush.kind != Brush::Null) {
        const QRect b = poly.boundingRect();
        // The recorder gets the bounding box, not the exact shape.
        d->RecordBrushFill(Rect{b.left(), b.top(), b.right() + 1, b.bottom() + 1});
        // Fill first without an outline, then outline with one-pixel rules.
        d->painter->setPen(Qt::NoPen);
        d->painter->setBrush(d->ToQBrush(d->st.brush));
        d->painter->drawPolygon(poly, Qt::OddEvenFill);
    }
    if (d->st.pen.style == PS_NULL)
        return;
    if (d->st.pen.width <= 1) {
        d->ResetDash();
        // The modulo closes the figure: the last segment leads back to point 0. Since each segment
        // leaves out its end, each corner is painted by the segment that starts there.
        for (int i = 0; i < count; ++i)
            d->Segment(poly[i], poly[(i + 1) % count]);
        d->ResetDash();
    } else {
        d->SetShapePenBrush(false);
        d->painter->drawPolygon(poly);
    }
}

void DrawContext::Rectangle(int32_t l, int32_t t, int32_t r, int32_t b)
{
    if (!d->Ready())
        return;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    const int w = r - l, h = b - t;
    if (w <= 0 || h <= 0)
        return;
    d->ShapeMode();
    const bool pen = d->st.pen.style != PS_NULL;
    if (d->st.brush.kind != Brush::Null) {
        // Right and bottom lie outside the shape. For 0,0,10,10 with a pen the fill covers 1 to 8
        // and the outline runs on 0 and 9; without a pen the fill covers 0 to 8.
        QRect inside = pen ? QRect(l + 1, t + 1, w - 2, h - 2) : QRect(l, t, w - 1, h - 1);
        if (!inside.isEmpty()) {
            d->Record(inside, d->st.brush.color);
            if (d->st.brush.kind == Brush::Hatched && d->st.bkMode == OPAQUE)
                d->painter->fillRect(inside, ToQColor(d->st.bk));
            d->painter->fillRect(inside, d->ToQBrush(d->st.brush));
        }
    }
    if (!pen)
        return;
    if (d->st.pen.width <= 1) {
        if (w == 1 || h == 1) { // a single row or column: each pixel once
            d->painter->fillRect(QRect(l, t, w, h), d->PenColor());
            return;
        }
        // Corners are the last pixels inside, hence r - 1 and b - 1. Going round in order lets the
        // dash pattern run on past the corners.
        const QPoint corners[4] = {{l, t}, {r - 1, t}, {r - 1, b - 1}, {l, b - 1}};
        d->ResetDash();
        for (int i = 0; i < 4; ++i)
            d->Segment(corners[i], corners[(i + 1) % 4]);
        d->ResetDash();
        return;
    }
    d->SetShapePenBrush(false);
    // An outlined Qt rectangle covers one pixel more than its width and height, so both are
    // reduced by one.
    d->painter->drawRect(QRect(l, t, w - 1, h - 1));
}

void DrawContext::Ellipse(int32_t l, int32_t t, int32_t r, int32_t b)
{
    // Unlike Rectangle, reversed bounds are not swapped: they draw nothing.
    if (!d->Ready() || r - l < 1 || b - t < 1)
        return;
    d->RecordBrushFill(Rect{l, t, r, b});
    d->ShapeMode();
    d->SetShapePenBrush(true);
    d->painter->drawEllipse(QRect(l, t, r - l - 1, b - t - 1));
}

namespace {
// Angle (degrees, counter-clockwise on screen) of the radial through p.
double RadialAngle(const Rect& r, Point p)
{
    // Screen y grows downwards, so it is negated to make angles run counter-clockwise, as Qt's
    // arcs expect. With the centre at (50,50), the point (50,0) gives 90 degrees.
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    return std::atan2(-(p.y - cy), p.x - cx) * 180.0 / M_PI;
}
} // namespace

void DrawContext::Arc(const Rect& bounds, Point start, Point end)
{
    if (!d->Ready() || bounds.Width() < 1 || bounds.Height() < 1 || d->st.pen.style == PS_NULL)
        return;
    const double a1 = RadialAngle(bounds, start), a2 = RadialAngle(bounds, end);
    // The arc runs counter-clockwise from start to end, so the span must be above zero: from 90 to
    // 0 degrees it is -90 + 360 = 270. Equal angles give the full 360. Qt counts in sixteenths of
    // a degree, hence the factor 16.
    double span = a2 - a1;
    while (span <= 0)
        span += 360.0;
    d->ShapeMode();
    d->SetShapePenBrush(false);
    d->painter->drawArc(QRect(bounds.left, bounds.top, bounds.Width() - 1, bounds.Height() - 1),
                        qRound(a1 * 16), qRound(span * 16));
}

void DrawContext::Pie(const Rect& bounds, Point start, Point end)
{
    if (!d->Ready() || bounds.Width() < 1 || bounds.Height() < 1)
        return;
    const double a1 = RadialAngle(bounds, start), a2 = RadialAngle(bounds, end);
    // Same span rule as in Arc. Here a null pen does not end the call, because the wedge is still
    // filled.
    double span = a2 - a1;
    while (span <= 0)
        span += 360.0;
    d->ShapeMode();
    d->SetShapePenBrush(true);
    d->painter->drawPie(QRect(bounds.left, bounds.top, bounds.Width() - 1, bounds.Height() - 1),
                        qRound(a1 * 16), qRound(span * 16));
}

void DrawContext::FillRect(const Rect& rc, const Brush& brush)
{
    if (!d->Ready())
        return;
    Rect r = rc;
    // Accepts rectangles given with swapped edges, which would otherwise count as empty.
    r.Normalize();
    d->Fill(ToQRect(r), brush, QPainter::CompositionMode_Source);
}

void DrawContext::FillSolidRect(const Rect& rc, COLORREF c)
{
    if (!d->Ready())
        return;
    Rect r = rc;
    r.Normalize();
    d->FillSolid(ToQRect(r), c);
}

void DrawContext::FillSolidRect(int32_t x, int32_t y, int32_t cx, int32_t cy, COLORREF c)
{
    FillSolidRect(Rect{x, y, x + cx, y + cy}, c);
}

void DrawContext::FrameRect(const Rect& rc, const Brush& brush)
{
    if (!d->Ready() || rc.IsEmpty())
        return;
    const QPainter::CompositionMode m = QPainter::CompositionMode_Source;
    d->Fill(QRect(rc.left, rc.top, rc.Width(), 1), brush, m);
    d->Fill(QRect(rc.left, rc.bottom - 1, rc.Width(), 1), brush, m);
    // The sides begin below the top row and end above the bottom one, so no corner is painted
    // twice. At a height of 1 they have a negative height and are skipped.
    d->Fill(QRect(rc.left, rc.top + 1, 1, rc.Height() - 2), brush, m);
    d->Fill(QRect(rc.right - 1, rc.top + 1, 1, rc.Height() - 2), brush, m);
}

void DrawContext::InvertRect(const Rect& rc)
{
    PatBlt(rc.left, rc.top, rc.Width(), rc.Height(), DSTINVERT);
}

void DrawContext::Draw3dRect(const Rect& rc, COLORREF tl, COLORREF br)
{
    const int x = rc.left, y = rc.top, cx = rc.Width(), cy = rc.Height();
    // The top and left lines stop one pixel short, which leaves the top right and bottom left
    // corners to the br colour.
    FillSolidRect(x, y, cx - 1, 1, tl);
    FillSolidRect(x, y, 1, cy - 1, tl);
    FillSolidRect(x + cx - 1, y, 1, cy, br);
    FillSolidRect(x, y + cy - 1, cx, 1, br);
}

void DrawContext::DrawEdge(const Rect& rc, uint32_t edge, uint32_t flags)
{
    // Two nested one-pixel rings, outer then inner. Where both raised and sunken bits are set for
    // a ring, raised wins.
    Rect r = rc;
    if (edge & BDR_RAISEDOUTER)
        Draw3dRect(r, COLOR_3DLIGHT_VALUE, COLOR_3DDKSHADOW_VALUE);
    else if (edge & BDR_SUNKENOUTER)
        Draw3dRect(r, COLOR_BTNSHADOW_VALUE, COLOR_BTNHILIGHT_VALUE);
    // Moves inwards even when no outer ring was drawn, so the inner one has the same place either
    // way.
    r.Deflate(1);
    if (edge & BDR_RAISEDINNER)
        Draw3dRect(r, COLOR_BTNHILIGHT_VALUE, COLOR_BTNSHADOW_VALUE);
    else if (edge & BDR_SUNKENINNER)
        Draw3dRect(r, COLOR_3DDKSHADOW_VALUE, COLOR_3DLIGHT_VALUE);
}

bool DrawContext::DrawFrameControl(const Rect& rc, uint32_t type, uint32_t state)
{
    if (!d->Ready() || rc.IsEmpty())
        return false;
    const bool pushed = state & DFCS_PUSHED;
    // Face and edge are painted before the type is looked at, so a type that returns false still
    // leaves a blank button.
    FillSolidRect(rc, COLOR_BTNFACE_VALUE);
    DrawEdge(rc, pushed ? EDGE_SUNKEN : EDGE_RAISED);
    if (type == DFC_BUTTON)
        return true;
    if (type != DFC_SCROLL)
        return false;
    // A small downward triangle in the middle, one pixel lower when pushed.
    const int w = std::max(3, std::min(rc.Width(), rc.Height()) / 3) | 1;
    const int cx = (rc.left + rc.right) / 2 + (pushed ? 1 : 0);
    const int top = (rc.top + rc.bottom) / 2 - w / 4 + (pushed ? 1 : 0);
    const COLORREF c = (state & DFCS_INACTIVE) ? COLOR_BTNSHADOW_VALUE : 0;
    // Each row loses a pixel on both sides: a width of 5 gives rows of 5, 3 and 1. The width is
    // made odd above so that the tip is a single pixel.
    for (int row = 0; row <= w / 2; ++row)
        FillSolidRect(Rect{cx - w / 2 + row, top + row, cx + w / 2 - row + 1, top + row + 1}, c);
    return true;
}

void DrawContext::DrawFocusRect(const Rect& rc)
{
    if (!d->Ready() || rc.IsEmpty() || !d->Raster())
        return;
    // The border is listed as one clockwise walk from the top left, with each pixel in it once, so
    // that taking every other entry gives even dots round the corners. The height and width checks
    // keep a one-pixel-thin rectangle from listing its pixels twice.
    std::vector<QPoint> perimeter;
    for (int x = rc.left; x < rc.right; ++x)
        perimeter.emplace_back(x, rc.top);
    for (int y = rc.top + 1; y < rc.bottom; ++y)
        perimeter.emplace_back(rc.right - 1, y);
    if (rc.Height() > 1)
        for (int x = rc.right - 2; x >= rc.left; --x)
            perimeter.emplace_back(x, rc.bottom - 1);
    if (rc.Width() > 1)
        for (int y = rc.bottom - 2; y > rc.top; --y)
            perimeter.emplace_back(rc.left, y);
    // XOR with white inverts the pixels, so drawing the same rectangle a second time removes it.
    d->painter->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    for (size_t i = 0; i < perimeter.size(); i += 2)
        d->painter->fillRect(QRect(perimeter[i], QSize(1, 1)), QColor(255, 255, 255));
}

bool DrawContext::PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop)
{
    if (!d->Ready())
        return false;
    QRect r(x, y, w, h);
    // Negative widths and heights are turned round instead of being refused.
    r = r.normalized();
    if (r.isEmpty())
        return true;
    switch (rop) {
    case PATCOPY: d->Fill(r, d->st.brush, QPainter::CompositionMode_Source); break;
    case PATINVERT:
        // On a device that is not raster the inverting codes draw nothing, yet the call still
        // reports success.
        if (d->Raster())
            d->Fill(r, d->st.brush, QPainter::RasterOp_SourceXorDestination);
        break;
    case DSTINVERT:
        if (d->Raster()) {
            d->painter->setCompositionMode(QPainter::RasterOp_NotDestination);
            d->painter->fillRect(r, Qt::black);
        }
        break;
    case BLACKNESS: d->FillSolid(r, 0); break;
    case WHITENESS: d->FillSolid(r, 0xFFFFFF); break;
    default: return false;
    }
    return true;
}

// Paints through FillSolid, so clip and transform apply and the recorder sees a one-pixel fill.
// Returns the colour written, or 0xFFFFFFFF when there is nothing to draw on.
COLORREF DrawContext::SetPixel(int32_t x, int32_t y, COLORREF c)
{
    if (!d->Ready())
        return 0xFFFFFFFFu;
    d->FillSolid(QRect(x, y, 1, 1), c);
    return c & 0xFFFFFF;
}

COLORREF DrawContext::GetPixel(int32_t x, int32_t y) const
{
    if (d->kind != Impl::Memory)
        return 0xFFFFFFFFu;
    // The bitmap is read directly, past the painter and its transform, so the origins have to be
    // added by hand.
    const QPoint off = d->Offset();
    return d->bitmap.GetPixel(x + off.x(), y + off.y());
}

void DrawContext::FillAlpha(const Rect& rc, COLORREF c, uint8_t alpha)
{
    if (!d->Ready() || rc.IsEmpty())
        return;
    d->Record(ToQRect(rc), c);
    QColor q = ToQColor(c);
    q.setAlpha(alpha);
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d->painter->fillRect(ToQRect(rc), q);
}

bool DrawContext::BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                         int32_t xs, int32_t ys, uint32_t rop)
{
    return StretchBlt(x, y, w, h, src, xs, ys, w, h, rop);
}

bool DrawContext::StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                             int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint32_t rop)
{
    // Only a memory context can be a source, because its image is read directly.
    QImage* image = src.d->kind == Impl::Memory ? src.d->bitmap.Image() : nullptr;
    if (!image || !d->Ready())
        return false;
    // The source position is in the logical coordinates of src, so its origins are added here; the
    // painter's transform takes care of the target.
    const QPoint so = src.d->Offset();
    QRect source(xs + so.x(), ys + so.y(), ws, hs);
    QRect target(x, y, w, h);
    if (source.isEmpty() || target.isEmpty())
        return true;
    QPainter::CompositionMode mode = BltMode(rop);
    // The combining modes are not to be had here, so the image is simply drawn over what is there.
    if (!d->Raster())
        mode = QPainter::CompositionMode_SourceOver;
    d->painter->setCompositionMode(mode);
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, d->st.stretchMode == HALFTONE);
    // Source and target may overlap, as in scrolling. Reading from a copy keeps pixels already
    // overwritten from being read again.
    if (image == d->bitmap.Image()) // copying within one bitmap
        d->painter->drawImage(target, image->copy(source));
    else
        d->painter->drawImage(target, *image, source);
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    return true;
}

bool DrawContext::AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                             int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint8_t alpha)
{
    QImage* image = src.d->kind == Impl::Memory ? src.d->bitmap.Image() : nullptr;
    if (!image || !d->Ready())
        return false;
    const QPoint so = src.d->Offset();
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Scales the whole image's opacity, on top of any alpha in its pixels: 51 gives 0.2. It is put
    // back to 1.0 because it would otherwise fade whatever is drawn next.
    d->painter->setOpacity(alpha / 255.0);
    d->painter->drawImage(QRect(x, y, w, h), *image, QRect(xs + so.x(), ys + so.y(), ws, hs));
    d->painter->setOpacity(1.0);
    return true;
}

void DrawContext::DrawBitmap(const Rect& dst, const Bitmap& bitmap)
{
    QImage* image = bitmap.Image();
    if (!image || !d->Ready() || dst.IsEmpty())
        return;
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, d->st.stretchMode == HALFTONE);
    d->painter->drawImage(ToQRect(dst), *image);
    d->painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
}

namespace {
// Removes '&' prefixes: "&&" is a literal ampersand.
QString StripPrefix(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Drops the '&' and keeps what follows: "&File" gives "File" and "A && B" gives "A & B". A
        // lone '&' at the end has nothing after it and stays.
        if (s[i] == u'&' && i + 1 < s.size()) {
            ++i;
        }
        out += s[i];
    }
    return out;
}
} // namespace

bool DrawContext::TextOut(int32_t x, int32_t y, std::string_view text)
{
    if (!d->Ready())
        return false;
    const QString s = ToQString(text);
    d->painter->setFont(d->QtFont());
    QFontMetrics m = d->Metrics();
    const int width = m.horizontalAdvance(s);
    const int ascent = m.ascent(), descent = m.descent();
    const uint32_t align = d->st.align;
    // The current position replaces the x and y passed in.
    if (align & TA_UPDATECP) {
        x = d->st.cp.x;
        y = d->st.cp.y;
    }
    int left = x;
    // TA_CENTER includes the bit of TA_RIGHT, so the masked value is compared as a whole.
    // TA_BASELINE likewise includes TA_BOTTOM, which is why it is tested first.
    switch (align & TA_CENTER) {
    case TA_RIGHT: left = x - width; break;
    case TA_CENTER: left = x - width / 2; break;
    default: break;
    }
    int baseline = y + ascent;
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = y;
    else if (align & TA_BOTTOM)
        baseline = y - descent;
    if (align & TA_UPDATECP)
        d->st.cp.x = (align & TA_CENTER) == TA_RIGHT ? x - width : x + width;
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    const int esc = d->st.font.escapement;
    // The escapement is in tenths of a degree counter-clockwise, while Qt turns clockwise: 900
    // becomes -90. The two translations make (x, y) the point the text turns about.
    if (esc != 0) {
        d->painter->save();
        d->painter->translate(x, y);
        d->painter->rotate(-esc / 10.0);
        d->painter->translate(-x, -y);
    }
    if (d->recorder)
        d->recorder->OnText(text, Rect{left, baseline - ascent, left + width, baseline + descent}, d->st.text);
    // The background box comes before the text, which it would otherwise cover, and turns along
    // with it.
    if (d->st.bkMode == OPAQUE)
        d->painter->fillRect(QRect(left, baseline - ascent, width, ascent + descent), ToQColor(d->st.bk));
    d->painter->setPen(ToQColor(d->st.text));
    d->painter->drawText(QPoint(left, baseline), s);
    if (esc != 0)
        d->painter->restore();
    return true;
}

int DrawContext::DrawText(std::string_view text, Rect& rc, uint32_t format)
{
    QString s = ToQString(text);
    if (!(format & DT_NOPREFIX))
        s = StripPrefix(s);
    // "\r\n" then breaks the line once, at the '\n'.
    s.remove(u'\r');
    QFontMetrics m = d->Metrics();
    const int lineHeight = m.ascent() + m.descent();
    const int rectWidth = rc.right - rc.left;
    QStringList lines;
    if (format & DT_SINGLELINE) {
        lines << QString(s).replace(u'\n', u' ');
    } else {
        for (const QString& para : s.split(u'\n')) {
            if (!(format & DT_WORDBREAK)) {
                lines << para;
                continue;
            }
            QString line;
            for (const QString& word : para.split(u' ')) {
                QString candidate = line.isEmpty() ? word : line + u' ' + word;
                if (!line.isEmpty() && m.horizontalAdvance(candidate) > rectWidth) {
                    lines << line;
                    line = word;
                } else {
                    line = candidate;
                }
            }
            lines << line;
        }
    }
    if ((format & DT_END_ELLIPSIS) && !(format & DT_CALCRECT))
        for (QString& line : lines)
            line = m.elidedText(line, Qt::ElideRight, std::max(0, rectWidth));
    const int total = lineHeight * static_cast<int>(lines.size());
    // Only measures: rc gets the size of the text and nothing is drawn, so this works without an
    // active painter.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const QString& line : lines)
            widest = std::max(widest, m.horizontalAdvance(line));
        rc.right = rc.left + widest;
        rc.bottom = rc.top + total;
        return total;
    }
    int top = rc.top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            top = (rc.top + rc.bottom - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            top = rc.bottom - lineHeight;
    }
    if (!d->Ready())
        return total;
    // Keeps the narrower clip, font and pen to this call. The restore brings back the clip Ready
    // had set, so stateDirty need not be raised.
    d->painter->save();
    if (!(format & DT_NOCLIP)) {
        QRegion clip(ToQRect(rc));
        // Narrows the clip in force; replacing it would let text out of the area the caller had
        // clipped to.
        if (d->painter->hasClipping())
            d->painter->setClipRegion(clip, Qt::IntersectClip);
        else
            d->painter->setClipRect(ToQRect(rc));
    }
    d->painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    d->painter->setFont(d->QtFont());
    int y = top;
    for (const QString& line : lines) {
        const int w = m.horizontalAdvance(line);
        int x = rc.left;
        if (format & DT_CENTER)
            x = (rc.left + rc.right - w) / 2;
        else if (format & DT_RIGHT)
            x = rc.right - w;
        if (d->recorder)
            d->recorder->OnText(line.toStdString(), Rect{x, y, x + w, y + lineHeight}, d->st.text);
        if (d->st.bkMode == OPAQUE)
            d->painter->fillRect(QRect(x, y, w, lineHeight), ToQColor(d->st.bk));
        d->painter->setPen(ToQColor(d->st.text));
        d->painter->drawText(QPoint(x, y + m.ascent()), line);
        y += lineHeight;
    }
    d->painter->restore();
    // For a line placed at the middle or bottom, the result is the distance from rc.top to the
    // foot of the text: with a rectangle 30 high and a line of 16, top is 7 and the result 23.
    return (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rc.top + total
                                                                          : total;
}

Size DrawContext::GetTextExtent(std::string_view text) const
{
    QFontMetrics m = d->Metrics();
    return Size{m.horizontalAdvance(ToQString(text)), m.ascent() + m.descent()};
}

TextMetrics DrawContext::GetTextMetrics() const
{
    QFontMetrics m = d->Metrics();
    TextMetrics t;
    t.ascent = m.ascent();
    t.descent = m.descent();
    t.height = t.ascent + t.descent;
    // The part of the cell beyond the character size: a height of 16 at pixel size 13 gives 3.
    t.internalLeading = std::max(0, t.height - d->QtFont().pixelSize());
    t.externalLeading = std::max(0, m.leading());
    t.aveCharWidth = m.averageCharWidth();
    t.maxCharWidth = m.maxWidth();
    t.overhang = 0;
    return t;
}

std::string DrawContext::GetTextFace() const
{
    // QFontInfo names the family really in use, which may differ from the one asked for.
    return QFontInfo(d->QtFont()).family().toStdString();
}

int DrawContext::IntersectClipRect(const Rect& rc)
{
    Rect r = rc;
    r.Normalize();
    // Converted to device pixels at once, so a later change of origin or scale does not move the
    // clip.
    QRect dev = d->ToDevice(ToQRect(r));
    d->st.clip = d->CurrentClip().intersected(dev);
    d->st.hasClip = true;
    d->stateDirty = true;
    return d->RegionType();
}

int DrawContext::ExcludeClipRect(const Rect& rc)
{
    Rect r = rc;
    r.Normalize();
    QRect dev = d->ToDevice(ToQRect(r));
    d->st.clip = d->CurrentClip().subtracted(dev);
    d->st.hasClip = true;
    d->stateDirty = true;
    // Cutting a hole out of the middle leaves several rectangles, reported as COMPLEXREGION.
    return d->RegionType();
}

int DrawContext::SelectClipRect(const Rect* rc)
{
    d->stateDirty = true;
    // A null pointer lifts the clip, so the whole device is open again.
    if (!rc) {
        d->st.hasClip = false;
        d->st.clip = QRegion();
        return SIMPLEREGION;
    }
    Rect r = *rc;
    r.Normalize();
    d->st.clip = QRegion(d->ToDevice(ToQRect(r)));
    d->st.hasClip = true;
    return d->RegionType();
}

Rect DrawContext::GetClipBox() const
{
    QRect box = d->CurrentClip().boundingRect();
    if (box.isEmpty())
        return Rect{};
    // The clip is held in device pixels, but callers expect logical ones.
    box = d->Transform().inverted().mapRect(box);
    return box.isEmpty() ? Rect{} : FromQRect(box);
}

Size DrawContext::GetDeviceSize() const
{
    QSize s = d->DeviceSize();
    return Size{s.width(), s.height()};
}

int DrawContext::GetDeviceCaps(int index) const
{
    // Worked out once and kept in page for later calls. A printer context with neither printer nor
    // metrics goes on to the general answers below.
    if (d->kind == Impl::Printer && d->printer && !d->page)
        d->page = MetricsOfPrinter(*d->printer);
    if (d->kind == Impl::Printer && d->page) {
        const PageMetrics& m = *d->page;
        switch (index) {
        case HORZRES: return m.horzRes;
        case VERTRES: return m.vertRes;
        case LOGPIXELSX: return m.dpiX;
        case LOGPIXELSY: return m.dpiY;
        case PHYSICALWIDTH: return m.physicalWidth;
        case PHYSICALHEIGHT: return m.physicalHeight;
        case PHYSICALOFFSETX: return m.offsetX;
        case PHYSICALOFFSETY: return m.offsetY;
        // Millimetres in whole numbers, as 25.4 is 254 / 10: 4800 pixels at 600 dpi give 203. A
        // resolution of zero gives 0 instead of a division by zero.
        case HORZSIZE: return m.dpiX ? m.horzRes * 254 / (m.dpiX * 10) : 0;
        case VERTSIZE: return m.dpiY ? m.vertRes * 254 / (m.dpiY * 10) : 0;
        case BITSPIXEL: return 24;
        case NUMCOLORS: return -1;
        default: return 0;
        }
    }
    const QSize s = d->DeviceSize();
    // Used for bitmaps and lent painters; a widget reports its own.
    int dpiX = 96, dpiY = 96;
    if (d->kind == Impl::Widget && d->widget) {
        dpiX = d->widget->logicalDpiX();
        dpiY = d->widget->logicalDpiY();
    }
    switch (index) {
    case HORZRES:
    case PHYSICALWIDTH: return s.width();
    case VERTRES:
    case PHYSICALHEIGHT: return s.height();
    case LOGPIXELSX: return dpiX;
    case LOGPIXELSY: return dpiY;
    case HORZSIZE: return s.width() * 254 / (dpiX * 10);
    case VERTSIZE: return s.height() * 254 / (dpiY * 10);
    case BITSPIXEL: return 32;
    case NUMCOLORS: return -1;
    default: return 0;
    }
}

PageMetrics MetricsOfPrinter(const QPrinter& printer)
{
    // From the paper's own millimetres, as a driver reports them; Qt's pixel
    // rectangles go through points and come out a few pixels short.
    const QPageLayout layout = printer.pageLayout();
    const int dpi = printer.resolution();
    // Millimetres to pixels, rounded to the nearest: 210 mm at 600 dpi are 4960.6, so 4961.
    auto px = [dpi](double mm) { return static_cast<int32_t>(std::lround(mm * dpi / 25.4)); };
    const QRectF paper = layout.fullRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    PageMetrics m;
    m.dpiX = m.dpiY = dpi;
    m.physicalWidth = px(paper.width());
    m.physicalHeight = px(paper.height());
    m.offsetX = px(margins.left());
    m.offsetY = px(margins.top());
    // The printable width is what the two rounded margins leave, so offset, printable width and
    // right margin add up exactly to the paper width.
    m.horzRes = m.physicalWidth - m.offsetX - px(margins.right());
    m.vertRes = m.physicalHeight - m.offsetY - px(margins.bottom());
    return m;
}

// Works for contexts of any kind: where there is no page, the physical size equals the device size
// and the offsets are 0.
PageMetrics GetPageMetrics(const DrawContext& dc)
{
    PageMetrics m;
    m.dpiX = dc.GetDeviceCaps(LOGPIXELSX);
    m.dpiY = dc.GetDeviceCaps(LOGPIXELSY);
    m.horzRes = dc.GetDeviceCaps(HORZRES);
    m.vertRes = dc.GetDeviceCaps(VERTRES);
    m.physicalWidth = dc.GetDeviceCaps(PHYSICALWIDTH);
    m.physicalHeight = dc.GetDeviceCaps(PHYSICALHEIGHT);
    m.offsetX = dc.GetDeviceCaps(PHYSICALOFFSETX);
    m.offsetY = dc.GetDeviceCaps(PHYSICALOFFSETY);
    return m;
}

} // namespace platform
