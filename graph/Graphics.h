#pragma once
// CGraphics: the drawing primitives that the spectrum graph's classes share,
// on the platform's drawing context. Text operations take the vertical
// coordinate first, then the horizontal one, as the graph code always has.

#include <string_view>

#include "graph/GraphTypes.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

namespace platform { class DrawContext; }

class CGraphics {
public:
    virtual ~CGraphics();

    // The four sides of rc (right and bottom included) with a solid pen,
    // clockwise from the top-left corner.
    static void DrawRect(platform::DrawContext& dc, const platform::Rect& rc, platform::COLORREF colour, int width);
    // One line with pen; the context's pen is restored afterwards.
    static void DrawLine(platform::DrawContext& dc, int x1, int y1, int x2, int y2, const platform::Pen& pen);
    // A filled dot of size pixels centred on (x, y).
    static void DrawPoint(platform::DrawContext& dc, int y, int x, platform::COLORREF colour, int size);
    // The font's height field (negative for a font made by character height).
    static int GetFontSize(const platform::Font& font);
    // Line height (text height plus external leading) and average character
    // width of the selected font.
    static int GetFontSizeH(platform::DrawContext& dc);
    static int GetFontSizeW(platform::DrawContext& dc);
    static platform::Size GetDrawTextSize(platform::DrawContext& dc, std::string_view text);

    // Each returns the box the text took.
    // At (x, y) with the context's current alignment.
    static platform::Rect DrawTextA(platform::DrawContext& dc, int y, int x, std::string_view text);
    // Line `line` of a block of texts: line heights below y.
    static platform::Rect DrawTextA(platform::DrawContext& dc, int y, int x, std::string_view text, int line);
    // ALIGN_CENTER centres by characters x average width, ALIGN_BOTTOM puts
    // the text above y; others draw at the point.
    static platform::Rect DrawTextA(platform::DrawContext& dc, int y, int x, std::string_view text, eAlign align);
    // align (ALIGN_CENTER or ALIGN_BOTTOM, else left-top), or overflow when
    // the text would pass the right edge of bounds.
    static platform::Rect DrawTextA(platform::DrawContext& dc, int y, int x, std::string_view text,
                                    const platform::Rect& bounds, eAlign align, eAlign overflow);
    // The text placed at (x, y) by align (see the table in the .cpp).
    static platform::Rect DrawTextAlign(platform::DrawContext& dc, int y, int x, std::string_view text, eAlign align);
    // As DrawTextAlign, moved as little as needed to lie wholly inside
    // bounds; nothing (an empty box) when it cannot fit.
    static platform::Rect DrawTextInside(platform::DrawContext& dc, int y, int x, std::string_view text, eAlign align,
                                         const platform::Rect& bounds);
    // The box a text would take when placed by align.
    static platform::Rect TextBox(platform::DrawContext& dc, int y, int x, std::string_view text, eAlign align);

    // rc filled with colour, transparency percent of the background showing
    // through (0 a plain fill, 100 nothing).
    static void FillBlendRect(platform::DrawContext& dc, const platform::Rect& rc, platform::COLORREF colour,
                              int transparency);
    // Alpha (0..255) of a transparency in percent.
    static int BlendAlpha(int transparency);
    // The colour as drawn: unchanged on screen; on a printer or with
    // printFlag 1 black and white swap and other colours darken to 2/3.
    static platform::COLORREF PCol(const platform::DrawContext& dc, platform::COLORREF colour, int printFlag);
    static platform::COLORREF PCol(bool printing, platform::COLORREF colour, int printFlag);
    // Characters (not bytes) of UTF-8 text.
    static int CharCount(std::string_view text);
};
