#pragma once
// The drawing context of every window, off-screen bitmap, clipboard picture
// and printed page. It keeps the classic drawing rules that the layout and
// sheet arithmetic rely on: rectangles exclude their right and bottom edges,
// a line excludes its end point, a pen/brush/font stays selected until
// replaced, and nothing is antialiased except glyphs.
// Coordinates are logical; device = logical - window origin + viewport origin.

#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawRecorder.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <memory>
#include <string>
#include <string_view>

class QPainter;
class QPrinter;
class QWidget;

namespace platform {

constexpr int BLACKONWHITE = 1;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Mapping modes: MM_TEXT maps one logical unit to one device pixel;
// MM_ANISOTROPIC maps the window extent onto the viewport extent.
constexpr int MM_TEXT = 1;
constexpr int MM_ANISOTROPIC = 8;

constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

// Physical page facts of a printer context or of a page description, in
// device pixels; used by printing code to lay out a page.
struct PageMetrics {
    int32_t dpiX = 0, dpiY = 0;
    int32_t horzRes = 0, vertRes = 0;           // printable area
    int32_t physicalWidth = 0, physicalHeight = 0;
    int32_t offsetX = 0, offsetY = 0;            // printable area on the page
};

class DrawContext {
public:
    // A memory context: draws into whatever bitmap is selected, nothing
    // until one is. The classic "compatible DC".
    DrawContext();
    // A memory context with bitmap already selected.
    explicit DrawContext(const Bitmap& bitmap);
    // On a widget, only inside its paint event (the window host does this).
    explicit DrawContext(QWidget* widget);
    // On a page of printer, through the painter that the print loop holds
    // (not owned). The origin is the printable area's top-left corner.
    DrawContext(QPainter* painter, QPrinter* printer);
    // A printed page rendered into an image by painter: a printer context
    // whose capabilities are metrics.
    DrawContext(QPainter* painter, const PageMetrics& metrics);
    // On a painter that Qt code already holds (owner-drawn items), for an
    // area of size; the painter's state is restored afterwards.
    DrawContext(QPainter* painter, Size size);
    ~DrawContext();
    DrawContext(const DrawContext&) = delete;
    DrawContext& operator=(const DrawContext&) = delete;

    bool IsPrinting() const;
    bool IsMemory() const;
    // Whether drawing reaches anything (a memory context needs a bitmap).
    bool IsValid() const;

    // --- selected objects and modes -------------------------------------
    Bitmap SelectBitmap(const Bitmap& bitmap); // memory contexts only; returns the previous
    Bitmap GetBitmap() const;
    Pen SelectPen(const Pen& pen);
    Pen GetPen() const;
    Brush SelectBrush(const Brush& brush);
    Brush GetBrush() const;
    Font SelectFont(const Font& font);
    Font GetFont() const;
    COLORREF SetTextColor(COLORREF c);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF c);
    COLORREF GetBkColor() const;
    int SetBkMode(int mode); // TRANSPARENT or OPAQUE
    int GetBkMode() const;
    uint32_t SetTextAlign(uint32_t align);
    uint32_t GetTextAlign() const;
    int SetROP2(int mode); // R2_COPYPEN, R2_XORPEN, R2_NOT, R2_NOTXORPEN...
    int GetROP2() const;
    int SetStretchBltMode(int mode);
    int GetStretchBltMode() const;

    // Saves every selection, mode, origin and the clip; RestoreDC(-1)
    // restores the last saved state, RestoreDC(n) the state saved as n.
    int SaveDC();
    bool RestoreDC(int saved);

    Point SetViewportOrg(int32_t x, int32_t y);
    Point OffsetViewportOrg(int32_t dx, int32_t dy);
    Point GetViewportOrg() const;
    Point SetWindowOrg(int32_t x, int32_t y);
    Point GetWindowOrg() const;
    // device = (logical - window origin) x viewport extent / window extent
    // + viewport origin under MM_ANISOTROPIC (text and pens scale too).
    int SetMapMode(int mode);
    int GetMapMode() const;
    Size SetWindowExt(int32_t cx, int32_t cy);
    Size GetWindowExt() const;
    Size SetViewportExt(int32_t cx, int32_t cy);
    Size GetViewportExt() const;
    Point LPtoDP(Point p) const;
    // Where pattern and hatch brushes start, in device pixels (default 0,0).
    Point SetBrushOrg(int32_t x, int32_t y);

    // --- lines and shapes (pen and mix mode apply) ------------------------
    Point MoveTo(int32_t x, int32_t y);
    Point MoveTo(Point p) { return MoveTo(p.x, p.y); }
    // Draws from the current position up to, not including, (x, y).
    bool LineTo(int32_t x, int32_t y);
    bool LineTo(Point p) { return LineTo(p.x, p.y); }
    Point GetCurrentPosition() const;
    // Each segment excludes its end point; the last point is not drawn.
    void Polyline(const Point* points, int count);
    // Closed, filled with the brush (alternate fill), outlined with the pen.
    void Polygon(const Point* points, int count);
    // Outline on the pixels left..right-1, top..bottom-1, inside filled
    // with the brush. With the null pen the fill stops one pixel short of
    // right and bottom, as it always did.
    void Rectangle(int32_t l, int32_t t, int32_t r, int32_t b);
    void Rectangle(const Rect& rc) { Rectangle(rc.left, rc.top, rc.right, rc.bottom); }
    void Ellipse(int32_t l, int32_t t, int32_t r, int32_t b);
    void Ellipse(const Rect& rc) { Ellipse(rc.left, rc.top, rc.right, rc.bottom); }
    // Counter-clockwise from the radial through start to the radial through end.
    void Arc(const Rect& bounds, Point start, Point end);
    void Pie(const Rect& bounds, Point start, Point end);

    // --- fills (not affected by the mix mode) ----------------------------
    void FillRect(const Rect& rc, const Brush& brush);
    void FillSolidRect(const Rect& rc, COLORREF c);
    void FillSolidRect(int32_t x, int32_t y, int32_t cx, int32_t cy, COLORREF c);
    void FrameRect(const Rect& rc, const Brush& brush);
    void InvertRect(const Rect& rc);
    // Top and left edges in topLeft, right and bottom edges (both corners
    // that they share with the others included) in bottomRight.
    void Draw3dRect(const Rect& rc, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int32_t x, int32_t y, int32_t cx, int32_t cy, COLORREF tl, COLORREF br)
    {
        Draw3dRect(Rect{x, y, x + cx, y + cy}, tl, br);
    }
    // Raised or sunken two-ring edge in the fixed button colours.
    void DrawEdge(const Rect& rc, uint32_t edge, uint32_t flags = BF_RECT);
    // A push button or the drop button of a combo box (DFC_SCROLL with
    // DFCS_SCROLLCOMBOBOX or DFCS_SCROLLDOWN, DFC_BUTTON with DFCS_BUTTONPUSH;
    // DFCS_PUSHED, DFCS_INACTIVE).
    bool DrawFrameControl(const Rect& rc, uint32_t type, uint32_t state);
    // A dotted exclusive-or frame; drawn twice it disappears.
    void DrawFocusRect(const Rect& rc);
    // Fills with the selected brush: PATCOPY, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS.
    bool PatBlt(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rop);
    COLORREF SetPixel(int32_t x, int32_t y, COLORREF c);
    // Memory contexts only; 0xFFFFFFFF outside the bitmap or for other targets.
    COLORREF GetPixel(int32_t x, int32_t y) const;
    // Blends colour over the rectangle with constant alpha (0 transparent,
    // 255 opaque).
    void FillAlpha(const Rect& rc, COLORREF c, uint8_t alpha);

    // --- copies from memory contexts -------------------------------------
    // SRCCOPY, SRCAND, SRCPAINT, SRCINVERT. False when src has no bitmap.
    bool BitBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src, int32_t xs,
                int32_t ys, uint32_t rop = SRCCOPY);
    bool StretchBlt(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                    int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint32_t rop = SRCCOPY);
    // Source over with constant alpha, stretched to the destination.
    bool AlphaBlend(int32_t x, int32_t y, int32_t w, int32_t h, const DrawContext& src,
                    int32_t xs, int32_t ys, int32_t ws, int32_t hs, uint8_t alpha);
    // A bitmap straight onto the context, stretched to dst.
    void DrawBitmap(const Rect& dst, const Bitmap& bitmap);

    // --- text (UTF-8) ------------------------------------------------------
    bool TextOut(int32_t x, int32_t y, std::string_view text);
    // Returns the text height (for DT_VCENTER/DT_BOTTOM the offset from the
    // top to the bottom of the text); DT_CALCRECT only measures, setting
    // rc.right and rc.bottom.
    int DrawText(std::string_view text, Rect& rc, uint32_t format);
    int DrawText(std::string_view text, const Rect& rc, uint32_t format)
    {
        Rect r = rc;
        return DrawText(text, r, format);
    }
    Size GetTextExtent(std::string_view text) const;
    TextMetrics GetTextMetrics() const;
    // The family really used for the selected font.
    std::string GetTextFace() const;

    // --- clipping (device-independent: rectangles are logical) -------------
    int IntersectClipRect(const Rect& rc);
    int ExcludeClipRect(const Rect& rc);
    // Null removes the clip; else the clip becomes exactly rc.
    int SelectClipRect(const Rect* rc);
    // Logical bounding box of the area that drawing can reach.
    Rect GetClipBox() const;

    // --- device -----------------------------------------------------------
    int GetDeviceCaps(int index) const;
    // Width and height of the drawable area in device pixels.
    Size GetDeviceSize() const;

    // For the Qt side of this layer; null for a memory context without a bitmap.
    QPainter* Painter() const;

    // recorder (not owned; null stops) is told of every line, text and fill
    // drawn from now on.
    void SetRecorder(DrawRecorder* recorder);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

PageMetrics GetPageMetrics(const DrawContext& dc);

} // namespace platform
