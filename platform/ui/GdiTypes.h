#pragma once
// Plain geometry and colour values of the drawing layer, free of Qt so that
// device, calculation and file code can hold rectangles and colours too.
// Rectangles follow the classic convention: right and bottom are exclusive.

#include <algorithm>
#include <cstdint>

namespace platform {

// 0x00BBGGRR; settings may carry flags in the top byte (mask before drawing).
using COLORREF = uint32_t;

constexpr COLORREF RGB(int r, int g, int b)
{
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return static_cast<int>(c & 0xFF); }
constexpr int GetGValue(COLORREF c) { return static_cast<int>((c >> 8) & 0xFF); }
constexpr int GetBValue(COLORREF c) { return static_cast<int>((c >> 16) & 0xFF); }

struct Point {
    int32_t x = 0;
    int32_t y = 0;
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    int32_t cx = 0;
    int32_t cy = 0;
    constexpr bool operator==(const Size&) const = default;
};

struct Rect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    constexpr int32_t Width() const { return right - left; }
    constexpr int32_t Height() const { return bottom - top; }
    constexpr Size GetSize() const { return {Width(), Height()}; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr Point BottomRight() const { return {right, bottom}; }
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    constexpr bool Contains(Point p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr void Offset(int32_t dx, int32_t dy)
    {
        left += dx; right += dx; top += dy; bottom += dy;
    }
    constexpr void Inflate(int32_t dx, int32_t dy)
    {
        left -= dx; right += dx; top -= dy; bottom += dy;
    }
    constexpr void Deflate(int32_t dx, int32_t dy) { Inflate(-dx, -dy); }
    constexpr void Deflate(int32_t d) { Inflate(-d, -d); }
    // Swaps edges given in the wrong order.
    constexpr void Normalize()
    {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // The common part; empty (all zero) when the two do not meet.
    constexpr Rect Intersected(const Rect& o) const
    {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        return r.IsEmpty() ? Rect{} : r;
    }
    constexpr Rect United(const Rect& o) const
    {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    constexpr bool operator==(const Rect&) const = default;
};

// DrawText formats.
constexpr uint32_t DT_LEFT = 0x0000;
constexpr uint32_t DT_TOP = 0x0000;
constexpr uint32_t DT_CENTER = 0x0001;
constexpr uint32_t DT_RIGHT = 0x0002;
constexpr uint32_t DT_VCENTER = 0x0004;
constexpr uint32_t DT_BOTTOM = 0x0008;
constexpr uint32_t DT_WORDBREAK = 0x0010;
constexpr uint32_t DT_SINGLELINE = 0x0020;
constexpr uint32_t DT_NOCLIP = 0x0100;
constexpr uint32_t DT_CALCRECT = 0x0400;
constexpr uint32_t DT_NOPREFIX = 0x0800;
constexpr uint32_t DT_END_ELLIPSIS = 0x8000;

// Text alignment of TextOut.
constexpr uint32_t TA_LEFT = 0;
constexpr uint32_t TA_TOP = 0;
constexpr uint32_t TA_UPDATECP = 1;
constexpr uint32_t TA_RIGHT = 2;
constexpr uint32_t TA_CENTER = 6;
constexpr uint32_t TA_BOTTOM = 8;
constexpr uint32_t TA_BASELINE = 24;

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Pen styles (dash codes 0..4 are the styled-line codes of the layouts).
constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_DASHDOT = 3;
constexpr int PS_DASHDOTDOT = 4;
constexpr int PS_NULL = 5;
constexpr int PS_INSIDEFRAME = 6;
constexpr int PS_ALTERNATE = 8;

// Hatch styles of hatched brushes.
constexpr int HS_HORIZONTAL = 0;
constexpr int HS_VERTICAL = 1;
constexpr int HS_FDIAGONAL = 2;
constexpr int HS_BDIAGONAL = 3;
constexpr int HS_CROSS = 4;
constexpr int HS_DIAGCROSS = 5;

// Mix modes for pens and brushes.
constexpr int R2_BLACK = 1;
constexpr int R2_NOT = 6;
constexpr int R2_XORPEN = 7;
constexpr int R2_NOTXORPEN = 10;
constexpr int R2_COPYPEN = 13;
constexpr int R2_WHITE = 16;

// Raster operations of bit-block copies and pattern fills.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCPAINT = 0x00EE0086;
constexpr uint32_t SRCAND = 0x008800C6;
constexpr uint32_t SRCINVERT = 0x00660046;
constexpr uint32_t PATCOPY = 0x00F00021;
constexpr uint32_t PATINVERT = 0x005A0049;
constexpr uint32_t DSTINVERT = 0x00550009;
constexpr uint32_t BLACKNESS = 0x00000042;
constexpr uint32_t WHITENESS = 0x00FF0062;

// Font weights.
constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

// Device capabilities.
enum DeviceCap : int {
    HORZSIZE = 4,         // mm
    VERTSIZE = 6,         // mm
    HORZRES = 8,          // pixels of the printable/drawable area
    VERTRES = 10,
    BITSPIXEL = 12,
    NUMCOLORS = 24,       // -1 for more than 256 colours
    LOGPIXELSX = 88,
    LOGPIXELSY = 90,
    PHYSICALWIDTH = 110,  // whole page, device pixels
    PHYSICALHEIGHT = 111,
    PHYSICALOFFSETX = 112, // left edge of the printable area on the page
    PHYSICALOFFSETY = 113,
};

// 3-D edges.
constexpr uint32_t BDR_RAISEDOUTER = 0x1;
constexpr uint32_t BDR_SUNKENOUTER = 0x2;
constexpr uint32_t BDR_RAISEDINNER = 0x4;
constexpr uint32_t BDR_SUNKENINNER = 0x8;
constexpr uint32_t EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr uint32_t EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr uint32_t BF_RECT = 0xF;

// Frame controls.
constexpr uint32_t DFC_SCROLL = 3;
constexpr uint32_t DFC_BUTTON = 4;
constexpr uint32_t DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr uint32_t DFCS_SCROLLDOWN = 0x0001;
constexpr uint32_t DFCS_BUTTONPUSH = 0x0010;
constexpr uint32_t DFCS_INACTIVE = 0x0100;
constexpr uint32_t DFCS_PUSHED = 0x0200;

// System colours used by drawing code (fixed values: there is no theme here).
constexpr COLORREF COLOR_BTNFACE_VALUE = 0x00F0F0F0;
constexpr COLORREF COLOR_BTNSHADOW_VALUE = 0x00A0A0A0;
constexpr COLORREF COLOR_BTNHILIGHT_VALUE = 0x00FFFFFF;
constexpr COLORREF COLOR_3DLIGHT_VALUE = 0x00E3E3E3;
constexpr COLORREF COLOR_3DDKSHADOW_VALUE = 0x00696969;
constexpr COLORREF COLOR_WINDOW_VALUE = 0x00FFFFFF;
constexpr COLORREF COLOR_WINDOWTEXT_VALUE = 0x00000000;
constexpr COLORREF COLOR_HIGHLIGHT_VALUE = 0x00D77800;
constexpr COLORREF COLOR_HIGHLIGHTTEXT_VALUE = 0x00FFFFFF;
constexpr COLORREF COLOR_INACTIVECAPTION_VALUE = 0x00DBCDBF;

} // namespace platform
