#pragma once
// How the Y-T traces of an analysis sheet are laid onto a plot from a
// display-data block table. The analysis view lays the whole table over its
// plot; the zoom window enlarges a part of the same table by its zoom state.
// Both draw through here, so the zoom window shows the view's picture larger.

#include "app/sheetview/SheetPainter.h"
#include "platform/ui/GdiTypes.h"

#include <cstdint>

struct DISP_BLOCK;
namespace platform { class DrawContext; }

// A plot and the part of it shown: magnifications (1 .. 512) and the sheet
// units (0 .. 512 across the plot) at its left and top edges. The view's
// place is the plot itself: magnification 1 from unit 0.
struct TracePlace {
    static constexpr int64_t kUnits = 512;

    platform::Rect plot;
    double zoomX = 1.0;
    double zoomY = 1.0;
    int64_t startX = 0;
    int64_t startY = 0;

    // x of block i of a table of m blocks spread over the whole plot.
    int BlockX(int i, int m) const;
    // y of a row that lies offset pixels below the plot's top at magnification 1.
    int Row(double offset) const;
    // y of value on the scale low..high (top high); a span of 0 or one that
    // is not a number puts every value in the middle.
    int ValueY(double value, double low, double high) const;
    // The value at the top and at the bottom edge of the shown part.
    double TopValue(double low, double high) const;
    double BottomValue(double low, double high) const;
};

// v truncated to a pixel, held far outside any window yet far inside the
// int range; 0 for a value that is not a number.
int ClampPixel(double v);

// y of a lane's set (high) or clear (low) level.
int LaneY(const TracePlace& place, int lane, int lanes, bool set);

// An analogue trace: a line through the blocks' centres with a bar where a
// block spans more than the pen, or (envelope: each block covers several
// samples) the blocks' bars alone. Clipped to the plot; stops at the first
// invalid block.
void DrawWaveTrace(platform::DrawContext& dc, const DISP_BLOCK* blocks, int n, bool envelope, const TracePlace& place,
                   double high, double low, int unit, platform::COLORREF colour);
// The shown lanes of a digital trace (bitMask 0: all lanes), each between its
// set and clear level, with a stroke where a lane changed within a block.
void DrawLogicTrace(platform::DrawContext& dc, const DISP_BLOCK* blocks, int n, int lanes, int bitMask,
                    const TracePlace& place, int unit, platform::COLORREF colour);
