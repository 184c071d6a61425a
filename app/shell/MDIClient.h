#pragma once
// CMDIClient: paints the main window's empty MDI area: a blue background
// with the program's picture centred on the main frame's client area, kept
// centred when the window is resized.

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"

namespace platform {
class DrawContext;
class MdiFrame;
} // namespace platform

class CMDIClient {
public:
    static constexpr platform::COLORREF kBackground = 0x00D79E4B;

    // Takes over the background painting of frame's MDI area (this object must outlive frame's windows).
    void Subclass(platform::MdiFrame& frame);
    // Erases clip with the background and draws the picture for a frame client of frameSize; returns 1.
    int OnEraseBkgnd(platform::DrawContext& dc, platform::Size frameSize);
    // Where the picture of size picture goes for a frame client of frameSize.
    static platform::Point PicturePosition(platform::Size frameSize, platform::Size picture);

private:
    platform::Bitmap m_picture; // drawn once, at Subclass
};
