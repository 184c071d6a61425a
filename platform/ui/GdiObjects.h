#pragma once
// Pens, brushes and fonts as plain values. A drawing context keeps the ones
// selected into it; selecting returns the previous one so that callers can
// put it back, as they always did.

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>
#include <string>

namespace platform {

struct Pen {
    int style = PS_SOLID; // PS_SOLID .. PS_DASHDOTDOT, PS_NULL, PS_INSIDEFRAME, PS_ALTERNATE
    int width = 1;        // pixels; 0 is taken as 1
    COLORREF color = 0;

    static Pen Null() { return {PS_NULL, 1, 0}; }
    bool operator==(const Pen&) const = default;
};

struct Brush {
    enum Kind { Solid, Null, Hatched, Pattern };
    Kind kind = Solid;
    COLORREF color = 0x00FFFFFF;
    int hatch = HS_HORIZONTAL; // Hatched: HS_*
    // Pattern: the tile, aligned to the device origin; a monochrome 8 x 8
    // pattern is a bitmap whose black pixels take the text colour and whose
    // white pixels take the background colour (as the classic brushes did).
    Bitmap pattern;
    bool monochromePattern = false;

    static Brush SolidOf(COLORREF c) { Brush b; b.color = c; return b; }
    static Brush NullBrush() { Brush b; b.kind = Null; return b; }
    static Brush HatchedOf(int hatch, COLORREF c)
    {
        Brush b; b.kind = Hatched; b.hatch = hatch; b.color = c; return b;
    }
    // An 8 x 8 monochrome pattern from 8 rows of bits (bit 7 is the left
    // pixel; a set bit draws in the background colour, a clear one in the text colour).
    static Brush FromBits(const uint8_t rows[8]);
    static Brush FromBitmap(const Bitmap& tile)
    {
        Brush b; b.kind = Pattern; b.pattern = tile; return b;
    }
};

// A logical font. Height > 0 is the cell height (ascent + descent), height
// < 0 the character (em) height, 0 a default size. Width 0 keeps the face's
// own proportions, else it is the average character width.
struct Font {
    int32_t height = 0;
    int32_t width = 0;
    int32_t escapement = 0; // tenths of a degree, counter-clockwise
    int32_t weight = FW_NORMAL;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    std::string face; // UTF-8; empty or unknown: the default family

    bool operator==(const Font&) const = default;
};

struct TextMetrics {
    int32_t height = 0; // ascent + descent
    int32_t ascent = 0;
    int32_t descent = 0;
    int32_t internalLeading = 0;
    int32_t externalLeading = 0;
    int32_t aveCharWidth = 0;
    int32_t maxCharWidth = 0;
    int32_t overhang = 0;
};

} // namespace platform
