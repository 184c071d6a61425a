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
    if (!bitmap.Create(kPictureWidth, kPictureHeight))
        return bitmap;
    DrawContext dc(bitmap);
    const Rect all{0, 0, kPictureWidth, kPictureHeight};
    dc.FillSolidRect(all, 0x00D79E4B);
    const Rect panel{6, 6, kPictureWidth - 6, kPictureHeight - 6};
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x00FFF4E8});
    dc.SelectBrush(platform::Brush::SolidOf(0x00FFF8F0));
    dc.Rectangle(panel);
    dc.Draw3dRect(Rect{panel.left + 2, panel.top + 2, panel.right - 2, panel.bottom - 2}, 0x00E0C8A8, 0x00A07040);

    // Grid and trace of a recorder chart.
    const Rect chart{20, 68, kPictureWidth - 20, kPictureHeight - 20};
    dc.SelectPen(platform::Pen{platform::PS_DOT, 1, 0x00D0B8A0});
    for (int x = chart.left; x <= chart.right; x += 32) {
        dc.MoveTo(x, chart.top);
        dc.LineTo(x, chart.bottom);
    }
    for (int y = chart.top; y <= chart.bottom; y += 16) {
        dc.MoveTo(chart.left, y);
        dc.LineTo(chart.right, y);
    }
    const int mid = (chart.top + chart.bottom) / 2, amp = (chart.bottom - chart.top) / 2 - 4;
    auto trace = [&](platform::COLORREF color, double freq, double phase, double scale) {
        dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, color});
        for (int x = chart.left; x <= chart.right; ++x) {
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

} // namespace

platform::Bitmap LoadShellBitmap(uint32_t id)
{
    switch (id) {
    case IDB_MDI_BACKGROUND: return DrawBackgroundPicture();
    case IDB_PROJECT_TOOLBAR: return DrawToolbarStrip(ToolbarStrip::Project);
    case IDB_ANALYSIS_TOOLBAR: return DrawToolbarStrip(ToolbarStrip::Analysis);
    default: return {};
    }
}
