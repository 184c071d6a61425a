#include "app/draw/ReportObjects.h"

#include "app/draw/DrawPrimitives.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

platform::Font CommentFont(const CTreeData& node, int height, int width)
{
    const CTreeRecord& r = node.Record();
    platform::Font font;
    font.height = height;
    font.width = width;
    const int32_t style = r.I32(1088);
    font.weight = (style & 1) ? platform::FW_BOLD : platform::FW_DONTCARE;
    font.italic = (style & 2) != 0;
    font.face = platform::Cp932ToUtf8(platform::RawField(r.data() + 1024, 64));
    return font;
}

void DrawCommentText(platform::DrawContext& dc, const CTreeData& node, const platform::Rect& rc)
{
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColour = dc.SetTextColor(MaskColorRGB(node.Record().U32(640)));
    dc.DrawText(node.Name(), rc, platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE);
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
}

void DrawLineObject(platform::DrawContext& dc, const CTreeData& node, platform::Point start, platform::Point end,
                    double widthUnit, int arrowSize)
{
    const CTreeRecord& r = node.Record();
    const int32_t arrowBits = r.I32(644);
    int arrows = 0;
    if (arrowBits & 0x10)
        arrows |= kArrowAtEnd;
    if (arrowBits & 0x20)
        arrows |= kArrowAtStart;
    const LineStyle style{r.I32(1024), r.I32(1028)};
    DrawStyledLine(dc, start, end, MaskColorRGB(r.U32(640)), widthUnit, style, arrows, arrowSize);
}
