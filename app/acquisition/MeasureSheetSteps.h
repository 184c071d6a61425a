#pragma once
// What the acquisition view's sheet drawing files share (private to them):
// the colours of the real-time sheets, how a value maps to a row or column
// of a plot, which range an entry shows, and the state of the Y-T drawing
// while it goes through a sheet's channels.

#include "app/acquisition/MeasureDispView.h"
#include "app/sheetview/SheetPainter.h"
#include "app/shell/TreeData.h"
#include "platform/ui/GdiTypes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

class CMeasureDoc;

namespace measuresheet {

constexpr platform::COLORREF kSelectedLight = 0xFFFFFF;
constexpr platform::COLORREF kSelectedDark = 0xA0A0A0;
constexpr platform::COLORREF kNewestCross = 0x00C0C0;
constexpr platform::COLORREF kNewestText = 0x00FFFF;
constexpr platform::COLORREF kLaneOff = 0x808080;
constexpr int32_t kOverRange = 1;
constexpr int32_t kUnderRange = 2;

// The step (0 .. 1023 inside the range) of value over low..high; a flat
// range puts every sample on step 1. Kept far inside the int range.
inline int64_t TraceStep(double value, double low, double high)
{
    double n = 1.0;
    if (high != low && std::isfinite(high - low))
        n = std::trunc((value - low) * 1023.0 / (high - low));
    if (!std::isfinite(n))
        n = 1.0;
    return int64_t(std::clamp(n, -double(1 << 20), double(1 << 20)));
}

// The row of value within plot: step 1023 at the top, 0 at the bottom.
inline int TraceRow(const platform::Rect& plot, double value, double low, double high)
{
    return plot.top + int((1024 - TraceStep(value, low, high)) * plot.Height() / 1024);
}

// The column of value within plot, as rows go upwards.
inline int TraceColumn(const platform::Rect& plot, double value, double low, double high)
{
    return plot.left + int(TraceStep(value, low, high) * plot.Width() / 1024);
}

// The range an entry shows: automatic (mode 1) from the samples, fixed
// (mode 2; with equal ends only where equalFixed allows it), else the
// channel's own, which is written back.
void ChooseRange(CTreeRecord& rec, size_t modeAt, size_t fixedHighAt, size_t fixedLowAt, size_t highAt,
                 size_t lowAt, double seenMax, double seenMin, const SheetChannelSource& src, double& high,
                 double& low, bool equalFixed = false);

// Whether an empty window says "No display data": while monitoring or
// while the instrument records.
bool ShowsNoData();

} // namespace measuresheet

// A Y-T sheet's drawing as it goes through the checked channel entries.
struct CMeasureDispView::YtPass {
    YtPass(SheetPainter& p, CMeasureDoc& d) : painter(p), doc(d) {}
    SheetPainter& painter;
    CMeasureDoc& doc;
    bool overlay = false;
    std::vector<platform::Rect> bands;
    // Overlay: where the next channel's column of scale texts starts.
    int nextScaleX = 0;
    // The time axis: the interval and its unit; false when the run state shows no times.
    bool timed = false;
    int64_t interval = 0;
    int intervalUnit = 0;
    int64_t newest = -1;
    platform::Rect lastPlot;
    // Where the texts in the last plot's left margin end (its lowest scale
    // text or lane number; in overlay the widest column's): the sampling
    // interval at the plot's foot starts clear of them.
    int marginTextEnd = 0;
};
