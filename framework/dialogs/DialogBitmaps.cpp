#include "framework/dialogs/DialogBitmaps.h"

#include <mutex>

#include "platform/ui/DrawContext.h"

namespace {

using platform::Rect;

// A pointing hand: palm, four fingers and a raised index finger.
void DrawHand(platform::DrawContext& dc, int top, platform::COLORREF ink)
{
    dc.FillSolidRect(Rect{6, top + 1, 8, top + 8}, ink);    // index finger
    dc.FillSolidRect(Rect{8, top + 5, 13, top + 9}, ink);   // other fingers
    dc.FillSolidRect(Rect{3, top + 7, 6, top + 10}, ink);   // thumb
    dc.FillSolidRect(Rect{5, top + 8, 13, top + 14}, ink);  // palm
}

platform::Bitmap MakeHandStrip()
{
    platform::Bitmap strip;
    if (!strip.Create(16, 48))
        return strip;
    platform::DrawContext dc(strip);
    // Picture: black hand on black (the mask keeps the background elsewhere).
    dc.FillSolidRect(Rect{0, 0, 16, 16}, platform::RGB(0, 0, 0));
    DrawHand(dc, 0, platform::RGB(0, 0, 128));
    // Mask: white where the background shows through, black under the hand.
    dc.FillSolidRect(Rect{0, 16, 16, 32}, platform::RGB(255, 255, 255));
    DrawHand(dc, 16, platform::RGB(0, 0, 0));
    // Disabled picture: the hand in grey.
    dc.FillSolidRect(Rect{0, 32, 16, 48}, platform::RGB(0, 0, 0));
    DrawHand(dc, 32, platform::RGB(128, 128, 128));
    return strip;
}

} // namespace

platform::Bitmap LoadDialogBitmap(uint32_t id)
{
    if (id != IDB_HAND)
        return {};
    static std::once_flag once;
    static platform::Bitmap hand;
    std::call_once(once, [] { hand = MakeHandStrip(); });
    return hand;
}
