#include "app/draw/ReportObjects.h"

#include "app/draw/DrawPrimitives.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The face stored for a comment. Its field holds the name as CP932 in 63
// bytes at most, so a name cut there, or with a character CP932 lacks, is
// not the name of any face: the machine's face whose name is stored the
// same way is the one the user chose.
std::string CommentFace(const CTreeRecord& r)
{
    const std::string_view stored = platform::RawField(r.data() + 1024, 64);
    // No face chosen (a new comment): every paint would otherwise convert
    // each of the machine's face names to find none.
    if (stored.empty())
        return {};
    std::string face = platform::Cp932ToUtf8(stored);
    const std::vector<ScreenFont>& fonts = SysData().m_aFontList;
    for (const ScreenFont& f : fonts)
        if (f.faceName == face)
            return face;
    for (const ScreenFont& f : fonts) {
        std::string cp932 = platform::Utf8ToCp932(f.faceName);
        cp932.resize(platform::Cp932FitLength(cp932, 63));
        if (cp932 == stored)
            return f.faceName;
    }
    return face;
}

} // namespace

platform::Font CommentFont(const CTreeData& node, int height, int width)
{
    const CTreeRecord& r = node.Record();
    platform::Font font;
    font.height = height;
    font.width = width;
    const int32_t style = r.I32(1088);
    font.weight = (style & 1) ? platform::FW_BOLD : platform::FW_DONTCARE;
    font.italic = (style & 2) != 0;
    font.face = CommentFace(r);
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

void FitCommentFont(platform::DrawContext& dc, const std::string& text, platform::Font& font, int width)
{
    // Wide characters make the text wider than its characters' average
    // width says, and glyphs reach past their advance (an italic's slant, a
    // side bearing): the font narrows, then lowers, until the text and a
    // margin for those fit the width.
    for (int guard = 0; guard < 32; ++guard) {
        const platform::Size extent = dc.GetTextExtent(text);
        const int margin = std::max(1, extent.cy / (font.italic ? 4 : 10));
        const int room = width - 2 * margin;
        if (extent.cx <= room || room <= 0 || extent.cx <= 0)
            return;
        if (font.width <= 0)
            font.width = std::max(1, dc.GetTextMetrics().aveCharWidth);
        if (font.width > 1)
            font.width = std::max(1, std::min(font.width - 1, int(int64_t(font.width) * room / extent.cx)));
        else if (font.height > 2)
            font.height = std::max(2, std::min(font.height - 1, int(int64_t(font.height) * room / extent.cx)));
        else
            return;
        dc.SelectFont(font);
    }
}

void DrawComment(platform::DrawContext& dc, const CTreeData& node, const platform::Rect& rc)
{
    const std::string text = node.Name();
    if (text.empty())
        return;
    const size_t length = platform::Utf8ToCp932(text).size();
    platform::Font font = CommentFont(node, rc.Height(), rc.Width() / int(length + 2));
    const platform::Font old = dc.SelectFont(font);
    FitCommentFont(dc, text, font, rc.Width());
    DrawCommentText(dc, node, rc);
    dc.SelectFont(old);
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
