/*
 * Draws a small picture from filled rectangles and one polygon and hands it out by resource
 * number. The first request draws it and later ones get the stored bitmap; any other number gets
 * an empty one.
 */
#include "TW8400/dialogs/InstrumentBitmaps.h"

#include <mutex>

#include "platform/ui/DrawContext.h"

namespace {

using platform::Point;
using platform::Rect;
using platform::RGB;

platform::Bitmap MakeTransferPicture()
{
    platform::Bitmap picture;
    // A failed Create is stored like a picture, because the drawing is not tried a second time.
    if (!picture.Create(32, 24))
        return picture;
    platform::DrawContext dc(picture);
    dc.FillSolidRect(Rect{0, 0, 32, 24}, RGB(192, 192, 192));
    // The instrument: a grey case with its display.
    dc.FillSolidRect(Rect{1, 5, 13, 19}, RGB(96, 96, 96));
    dc.FillSolidRect(Rect{3, 7, 11, 12}, RGB(64, 160, 64));
    dc.FillSolidRect(Rect{3, 14, 5, 16}, RGB(224, 224, 224));
    dc.FillSolidRect(Rect{7, 14, 9, 16}, RGB(224, 224, 224));
    // The arrow towards the computer.
    dc.FillSolidRect(Rect{14, 11, 20, 13}, RGB(0, 0, 160));
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, RGB(0, 0, 160)});
    dc.SelectBrush(platform::Brush::SolidOf(RGB(0, 0, 160)));
    // The base at x 19 overlaps the shaft, which runs to 20, so no gap shows.
    const Point head[] = {{19, 8}, {23, 12}, {19, 16}};
    dc.Polygon(head, 3);
    // The disk the file goes to.
    dc.FillSolidRect(Rect{24, 6, 31, 18}, RGB(32, 32, 96));
    dc.FillSolidRect(Rect{26, 7, 29, 10}, RGB(224, 224, 224));
    dc.FillSolidRect(Rect{25, 13, 30, 17}, RGB(160, 160, 160));
    return picture;
}

} // namespace

platform::Bitmap LoadInstrumentBitmap(uint32_t id)
{
    if (id != IDB_TW8400_TRANSFER)
        return {};
    static std::once_flag once;
    static platform::Bitmap transfer;
    // Threads that ask at the same moment wait here until one has finished drawing.
    std::call_once(once, [] { transfer = MakeTransferPicture(); });
    return transfer;
}
