#pragma once
// What the sheet views hand a sheet that its library draws: the FFT graph
// sheet (the graph library's CDrawInfo) and the map sheet (the sheet
// library's CSheetDrawInfo) take the same values through setters of the same
// names, in one order; only the graph's context has the title-info flag.
// The values are gathered once per sheet and paint, with the three fonts
// they lend, and put into either context by FillLibrarySheetContext.

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

#include <vector>

namespace platform { class DrawContext; }

struct LibrarySheetContext {
    platform::DrawContext* dc = nullptr;
    platform::Rect rect;                 // the sheet less its frame strips
    int unit = 1;                        // the integer part of the output scale
    platform::COLORREF back = 0;
    platform::COLORREF titleBarBack = 0x404040;
    platform::COLORREF frameLine = 0x606060;
    platform::COLORREF labelFont = 0xFFFFFF; // the axis numbers
    int titleBarVisible = 1;
    int frameLineVisible = 1;
    int printerMode = 0;                 // the scaled-output flag
    int titleInfo = 1;                   // the graph's title-info flag
    platform::Font large;
    platform::Font medium;
    platform::Font small;
    std::vector<int> channelVisible;     // per child of the sheet, in order
    int titleBarHeight = 0;
};

template <class Info>
void FillLibrarySheetContext(Info& info, const LibrarySheetContext& c)
{
    info.SetDC(c.dc);
    info.SetSheetRect(c.rect);
    info.SetBorderLineSize(c.unit);
    info.SetLineThickness(c.unit);
    info.SetBackColor(c.back);
    info.SetTitleBarBackColor(c.titleBarBack);
    info.SetFrameLineColor(c.frameLine);
    info.SetLabelFontColor(c.labelFont);
    info.SetTitleBarFontColor(0xFFFFFF);
    info.SetTitleBarVisible(c.titleBarVisible);
    info.SetFrameLineVisible(c.frameLineVisible);
    info.SetPrinterMode(c.printerMode);
    if constexpr (requires { info.SetDrawTitleInfo(0); })
        info.SetDrawTitleInfo(c.titleInfo);
    info.SetLargeFont(&c.large);
    info.SetMediumFont(&c.medium);
    info.SetSmallFont(&c.small);
    for (size_t i = 0; i < c.channelVisible.size(); ++i)
        info.SetChannelVisible(int(i) + 1, c.channelVisible[i]);
    info.SetTitleBarHeight(c.titleBarHeight);
}
