/*
 * Sets up the template cell: the constructor fills in format and colours, then passes the system's
 * message font to SetFont, which derives the margin and the default column and row sizes from it.
 */
#include "app/grid/GridDefaultCell.h"

#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using namespace platform;

namespace {

CGridCellBase* MakeDefaultCell() { return new CGridDefaultCell; }

} // namespace

const GridCellClass& CGridDefaultCell::Class()
{
    static const GridCellClass cls{"CGridDefaultCell", &MakeDefaultCell};
    return cls;
}

CGridDefaultCell::CGridDefaultCell()
{
    m_format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
    m_textClr = CLR_DEFAULT;
    m_backClr = CLR_DEFAULT;
    const Font font = GetMessageFont();
    SetFont(&font);
}

void CGridDefaultCell::SetFont(const Font* font)
{
    if (!font)
        return;
    CGridCell::SetFont(font);
    DrawContext dc; // the screen's measures
    dc.SelectFont(*font);
    const Size blank = dc.GetTextExtent(" ");
    const Size sample = dc.GetTextExtent(" XXXXXXXXXXXX ");
    // A failed measurement falls back to fixed sizes, so new rows and columns still have some
    // extent.
    if (sample.cx <= 0 || sample.cy <= 0) {
        m_margin = 3;
        m_width = 40;
        m_height = 16;
        return;
    }
    m_margin = blank.cx;
    m_width = sample.cx;
    // Text 16 high gives a row of 24.
    m_height = sample.cy * 3 / 2;
}
