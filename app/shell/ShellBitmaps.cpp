/*
 * Paints the shell's fixed pictures in code and hands them out by resource number. LoadShellBitmap
 * picks the painter: two pictures are composed here with a DrawContext on a fresh bitmap, and the
 * two toolbar strips come from DrawToolbarStrip. Both painters work from back to front, so the
 * order of their drawing calls decides what stays visible. Nothing is shared or kept between
 * calls.
 */
#include "app/shell/ShellBitmaps.h"

#include "app/shell/ToolbarPictures.h"
#include "platform/ui/DrawContext.h"

#include <cmath>

using platform::DrawContext;
using platform::Rect;

namespace {

constexpr int kPictureWidth = 360;
constexpr int kPictureHeight = 150;

// The picture in the middle of the main window's empty area: the program's
// name over a recorder trace on a light panel.
platform::Bitmap DrawBackgroundPicture()
{
    platform::Bitmap bitmap;
    // A bitmap that can't be created goes back undrawn, so callers must allow for one without a
    // picture.
    if (!bitmap.Create(kPictureWidth, kPictureHeight))
        return bitmap;
    DrawContext dc(bitmap);
    const Rect all{0, 0, kPictureWidth, kPictureHeight};
    dc.FillSolidRect(all, 0x00D79E4B);
    // The inset of 6 leaves a border of the fill colour showing round the panel.
    const Rect panel{6, 6, kPictureWidth - 6, kPictureHeight - 6};
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x00FFF4E8});
    dc.SelectBrush(platform::Brush::SolidOf(0x00FFF8F0));
    dc.Rectangle(panel);
    dc.Draw3dRect(Rect{panel.left + 2, panel.top + 2, panel.right - 2, panel.bottom - 2}, 0x00E0C8A8, 0x00A07040);

    // Grid and trace of a recorder chart.
    const Rect chart{20, 68, kPictureWidth - 20, kPictureHeight - 20};
    dc.SelectPen(platform::Pen{platform::PS_DOT, 1, 0x00D0B8A0});
    // The chart runs from 20 to 340, so steps of 32 give 11 lines, the last exactly on the right
    // edge.
    for (int x = chart.left; x <= chart.right; x += 32) {
        dc.MoveTo(x, chart.top);
        dc.LineTo(x, chart.bottom);
    }
    // From 68 in steps of 16 the last line falls at 116; the next, 132, would lie below the
    // chart's bottom of 130.
    for (int y = chart.top; y <= chart.bottom; y += 16) {
        dc.MoveTo(chart.left, y);
        dc.LineTo(chart.right, y);
    }
    // Here mid is 99 and amp 27, so a trace at scale 1 stays within 72 to 126, clear of the
    // chart's edges.
    const int mid = (chart.top + chart.bottom) / 2, amp = (chart.bottom - chart.top) / 2 - 4;
    auto trace = [&](platform::COLORREF color, double freq, double phase, double scale) {
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, color});
        for (int x = chart.left; x <= chart.right; ++x) {
            // Runs from 0 to 1 across the chart; the cast keeps the division from truncating to
            // whole numbers. The cosine factor below shrinks the swing from full height at the
            // left to about a tenth at the right.
            const double t = double(x - chart.left) / (chart.right - chart.left);
            const int y = mid - int(std::lround(amp * scale * std::sin(2 * 3.14159265 * freq * t + phase) *
                                                (0.55 + 0.45 * std::cos(3.0 * t))));
            if (x == chart.left)
                dc.MoveTo(x, y);
            else
                dc.LineTo(x, y);
        }
    };
    trace(0x00C06020, 3.0, 0.0, 1.0);
    // Drawn second, so it lies over the first trace where they cross.
    trace(0x002020D0, 5.0, 1.2, 0.55);

    platform::Font title;
    title.height = 44;
    title.weight = platform::FW_BOLD;
    title.face = "DejaVu Sans";
    dc.SelectFont(title);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(0x00804010);
    dc.DrawText("KORUNDEX", Rect{0, 14, kPictureWidth, 62}, platform::DT_CENTER | platform::DT_SINGLELINE |
                                                                 platform::DT_VCENTER | platform::DT_NOPREFIX);
    return bitmap;
}

// The picture of a picture object without a file to show: a framed
// landscape (sun, two hills) on a light panel, so that the object is seen
// where it lies and is plainly not the user's picture.
platform::Bitmap DrawFallBackPicture()
{
    constexpr int w = 160, h = 120;
    platform::Bitmap bitmap;
    if (!bitmap.Create(w, h))
        return bitmap;
    DrawContext dc(bitmap);
    dc.FillSolidRect(Rect{0, 0, w, h}, 0x00F4ECE4);
    dc.Draw3dRect(Rect{0, 0, w, h}, 0x00FFFFFF, 0x00907060);
    const Rect frame{24, 18, w - 24, h - 18};
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, 0x00907060});
    dc.SelectBrush(platform::Brush::SolidOf(0x00F0D8B8));
    dc.Rectangle(frame);
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x0030A0E0});
    dc.SelectBrush(platform::Brush::SolidOf(0x0040C0F0));
    dc.Ellipse(Rect{frame.right - 34, frame.top + 10, frame.right - 14, frame.top + 30});
    // Both hills start 2 pixels inside the frame's edge. They overlap between x 64 and 108, where
    // the near hill, drawn last, covers the far one and, with its peak at (106, 40), part of the
    // sun.
    const platform::Point farHill[] = {{frame.left + 2, frame.bottom - 2}, {frame.left + 44, frame.top + 34},
                                       {frame.left + 84, frame.bottom - 2}};
    const platform::Point nearHill[] = {{frame.left + 40, frame.bottom - 2}, {frame.left + 82, frame.top + 22},
                                        {frame.right - 2, frame.bottom - 2}};
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x00508050});
    dc.SelectBrush(platform::Brush::SolidOf(0x0070A070));
    dc.Polygon(farHill, 3);
    dc.SelectBrush(platform::Brush::SolidOf(0x00409040));
    dc.Polygon(nearHill, 3);
    return bitmap;
}

} // namespace

platform::Bitmap LoadShellBitmap(uint32_t id)
{
    switch (id) {
    case IDB_MDI_BACKGROUND: return DrawBackgroundPicture();
    case IDB_PICTURE_FALLBACK: return DrawFallBackPicture();
    case IDB_PROJECT_TOOLBAR: return DrawToolbarStrip(ToolbarStrip::Project);
    case IDB_ANALYSIS_TOOLBAR: return DrawToolbarStrip(ToolbarStrip::Analysis);
    default: return {};
    }
}
