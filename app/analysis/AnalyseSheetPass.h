#pragma once
// What the drawing of one analysis sheet carries from step to step (private
// to the analysis view's drawing files).

#include "app/sheetview/SheetPainter.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"

#include <algorithm>

struct CAnalyseDispView::SheetPass {
    platform::DrawContext& dc;
    CTreeData& sheet;
    SheetPainter& painter;
    CAnalyseDoc& doc;
    AnalyseDisplayRange range;
    int unit = 1;          // pen width and insets: the integer part of the scale
    bool onScreen = true;
    int transparency = 0;
    bool overlay = false;  // "Cascade" or "DIV display": all channels share one plot
    int labelHeight = 10;
};

// The text height of a label for a band width: an eighth of a twelfth of it,
// kept within the view's font limits.
inline int LabelHeightFor(int bandWidth, int smallest, int largest)
{
    return std::clamp(bandWidth / 12 / 8, smallest, std::max(smallest, largest));
}
