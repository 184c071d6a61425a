// CGridCtrl: printing. The table is laid out on pages in the grid's own
// (screen pixel) units with a header, a footer and margins counted in
// characters; the logical page is mapped onto the paper. The heading rows
// and columns repeat on every page.
#include "app/grid/GridCtrl.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/grid/GridStrings.h"
#include "app/shell/ShellStrings.h"
#include "platform/core/Clock.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

using namespace platform;

namespace {

// The first 52 of these measure the average character.
constexpr std::string_view kMeasureText = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSATUVWXYZ";

} // namespace

// A negative argument keeps the present setting, so a caller can change one value and pass -1 for
// the others. Left and right count character widths; header, footer and gap count lines.
void CGridCtrl::SetPrintMargins(int32_t header, int32_t footer, int32_t left, int32_t right, int32_t top,
                                int32_t bottom, int32_t gap)
{
    if (header >= 0) m_nHeaderHeight = header;
    if (footer >= 0) m_nFooterHeight = footer;
    if (left >= 0) m_nLeftMargin = left;
    if (right >= 0) m_nRightMargin = right;
    if (top >= 0) m_nTopMargin = top;
    if (bottom >= 0) m_nBottomMargin = bottom;
    if (gap >= 0) m_nGap = gap;
}

// Measuring and drawing both take their font from here, so m_CharSize, measured at normal weight,
// suits the text that lands on the page.
Font CGridCtrl::PrinterFont(int32_t weight) const
{
    Font f;
    f.height = -10;
    f.weight = weight;
    f.face = "Arial";
    return f;
}

// Lays out the whole job before a page is drawn: character size, logical page, rows per page and
// pages across. OnPrint works from the members set here and returns at once while m_hasPrinterFont
// is off, so this call has to come first.
void CGridCtrl::OnBeginPrinting(DrawContext* dc, PrintInfo* info)
{
    if (!dc || !info)
        return;
    DrawContext screen; // the screen's measures
    const int32_t screenX = std::max(1, screen.GetDeviceCaps(LOGPIXELSX));
    const int32_t screenY = std::max(1, screen.GetDeviceCaps(LOGPIXELSY));
    // The printer's resolutions are divisors below, so a device that reports 0 is taken as 1.
    const int32_t printerX = std::max(1, dc->GetDeviceCaps(LOGPIXELSX));
    const int32_t printerY = std::max(1, dc->GetDeviceCaps(LOGPIXELSY));

    m_hasPrinterFont = true;
    const Font old = dc->SelectFont(PrinterFont(FW_NORMAL));
    const Size measured = dc->GetTextExtent(kMeasureText.substr(0, 52));
    // The average is rounded down: 52 characters measuring 400 give a width of 7.
    m_CharSize = Size{std::max(1, measured.cx / 52), std::max(1, measured.cy)};

    m_PaperSize = Size{std::max(1, dc->GetDeviceCaps(HORZRES)), std::max(1, dc->GetDeviceCaps(VERTRES))};
    const int64_t marginWidth = int64_t(m_nLeftMargin + m_nRightMargin) * m_CharSize.cx;
    if (!m_wysiwygPrinting) {
        // Fit to width: the logical page is as wide as the table and its side margins, and its
        // height keeps the paper's proportions. A width of 1000 on paper of 2000 by 3000 gives
        // 1500. The product needs 64 bits.
        const int64_t width = GetVirtualWidth() + marginWidth;
        const int64_t height = width * m_PaperSize.cy / m_PaperSize.cx;
        // An empty table without margins still gets a page of 1 by 1, since a zero extent could
        // not be mapped onto the paper.
        m_LogicalPageSize = Size{static_cast<int32_t>(std::clamp<int64_t>(width, 1, INT32_MAX)),
                                 static_cast<int32_t>(std::clamp<int64_t>(height, 1, INT32_MAX))};
    } else {
        // The paper's size in screen pixels, then three quarters of it, so cells print a third
        // larger than life. Paper 4800 wide at 600 to the inch, with a screen of 96, gives 768 and
        // then 576.
        int64_t width = int64_t(m_PaperSize.cx) * screenX / printerX;
        width = width * 3 / 4;
        int64_t height = int64_t(m_PaperSize.cy) * screenY / printerY;
        height = height * 3 / 4;
        m_LogicalPageSize = Size{static_cast<int32_t>(std::max<int64_t>(width, 1)),
                                 static_cast<int32_t>(std::max<int64_t>(height, 1))};
    }
    // What is left for ordinary rows once the header, the footer, a gap beside each and the
    // repeated heading rows are taken off.
    m_nPageHeight = m_LogicalPageSize.cy - (m_nHeaderHeight + m_nFooterHeight + 2 * m_nGap) * m_CharSize.cy -
                    GetFixedRowHeight();
    int32_t pagesDown = 1;
    int64_t sum = 0;
    for (int32_t row = m_nFixedRows; row < m_nRows; ++row) {
        sum += m_rowHeights[row];
        // A row that no longer fits opens the next page and starts its sum. With 100 to a page and
        // rows of 40, the third row makes 120, so it begins page two with a sum of 40. OnPrint
        // repeats this count to find a page's first row, so the two must change together.
        if (sum > m_nPageHeight) {
            ++pagesDown;
            sum = m_rowHeights[row];
        }
    }
    m_nPageWidth = static_cast<int32_t>(m_LogicalPageSize.cx - GetFixedColumnWidth() - marginWidth);
    // Fit to width needs one page across; only the other mode splits the columns over several.
    m_nPagesWide = 1;
    if (m_wysiwygPrinting) {
        sum = 0;
        for (int32_t col = m_nFixedCols; col < m_nCols; ++col) {
            sum += m_colWidths[col];
            if (sum > m_nPageWidth) {
                ++m_nPagesWide;
                sum = m_colWidths[col];
            }
        }
    }
    m_nPageCount = m_nPagesWide * pagesDown;
    info->maxPage = m_nPageCount;
    info->currentPage = 1;
    dc->SelectFont(old);
}

void CGridCtrl::OnEndPrinting(DrawContext*, PrintInfo*)
{
    m_hasPrinterFont = false;
}

// A cell draws its own bottom and right lines. Top and left lines are added for the first row and
// column only, as elsewhere the neighbour's line is already there. Past row or column 0 the lines
// start one unit early to meet that neighbour's line.
void CGridCtrl::PrintGridLines(DrawContext* dc, const Rect& rc, int32_t row, int32_t col, bool firstRow, bool firstCol)
{
    if (m_gridLines == GVL_HORZ || m_gridLines == GVL_BOTH) {
        const int32_t left = col > 0 ? rc.left - 1 : rc.left;
        dc->MoveTo(left, rc.bottom);
        dc->LineTo(rc.right, rc.bottom);
        if (firstRow || row == 0) {
            dc->MoveTo(left, row > 0 ? rc.top - 1 : rc.top);
            dc->LineTo(rc.right, row > 0 ? rc.top - 1 : rc.top);
        }
    }
    if (m_gridLines == GVL_VERT || m_gridLines == GVL_BOTH) {
        const int32_t top = row > 0 ? rc.top - 1 : rc.top;
        dc->MoveTo(rc.right, top);
        dc->LineTo(rc.right, rc.bottom);
        if (firstCol || col == 0) {
            dc->MoveTo(col > 0 ? rc.left - 1 : rc.left, top);
            dc->LineTo(col > 0 ? rc.left - 1 : rc.left, rc.bottom);
        }
    }
}

// rect and first carry over between calls: a cell starts one unit after rect.right, so a second
// call goes on where the first stopped. The caller starts a row by setting rect.right to -1 and
// first to true.
void CGridCtrl::PrintCellBand(int32_t firstCol, int32_t endCol, int32_t row, Rect& rect, DrawContext* dc, bool& first)
{
    for (int32_t col = firstCol; col < endCol && col < m_nCols; ++col) {
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(col) - 1;
        // A column that would cross the page's edge is not cut but left to the next page across.
        if (rect.right > m_nPageWidth)
            break;
        if (CGridCellBase* cell = GetCell(row, col)) {
            cell->SetCoords(row, col);
            cell->PrintCell(dc, row, col, rect);
        }
        PrintGridLines(dc, rect, row, col, m_printFirstRow, first);
        first = false;
    }
}

void CGridCtrl::PrintHeadingRows(DrawContext* dc, PrintInfo* info)
{
    dc->SelectFont(PrinterFont(FW_NORMAL));
    Rect rect{0, 0, 0, -1};
    for (int32_t row = 0; row < m_nFixedRows; ++row) {
        rect.top = rect.bottom + 1;
        rect.bottom = rect.top + GetRowHeight(row) - 1;
        rect.right = -1;
        bool first = true;
        m_printFirstRow = row == 0;
        // Pages further across start at an ordinary column, so the corner cells are printed first
        // and the page's own columns follow. On the first page across OnPrint sets m_nCurrPrintCol
        // to 0, and the second call covers both.
        if (m_nCurrPrintCol >= m_nFixedCols)
            PrintCellBand(0, m_nFixedCols, row, rect, dc, first);
        PrintCellBand(m_nCurrPrintCol, m_nCols, row, rect, dc, first);
    }
}

void CGridCtrl::PrintHeadingColumns(DrawContext* dc, PrintInfo* info)
{
    dc->SelectFont(PrinterFont(FW_NORMAL));
    Rect rect{0, 0, -1, 0};
    for (int32_t col = 0; col < m_nFixedCols; ++col) {
        rect.left = rect.right + 1;
        rect.right = rect.left + GetColumnWidth(col) - 1;
        // Each heading column starts again at the top of the body; -1 puts its first row at 0.
        rect.bottom = -1;
        bool firstRow = true;
        for (int32_t row = m_nCurrPrintRow; row < m_nRows; ++row) {
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + GetRowHeight(row) - 1;
            if (rect.bottom > m_nPageHeight)
                break;
            if (CGridCellBase* cell = GetCell(row, col)) {
                cell->SetCoords(row, col);
                cell->PrintCell(dc, row, col, rect);
            }
            PrintGridLines(dc, rect, row, col, firstRow, col == 0);
            firstRow = false;
        }
    }
}

// The parent's title, or the grid's own text when it has no parent, is centred despite the
// variable's name; the application's title goes to the right.
void CGridCtrl::PrintHeader(DrawContext* dc, PrintInfo* info)
{
    const std::string left = m_parent ? m_parent->Title() : GetWindowText();
    const std::string right = ShellString(IDS_APP_TITLE);
    Font bold = PrinterFont(FW_BOLD);
    const Font old = dc->SelectFont(bold);
    dc->SetBkMode(TRANSPARENT);
    const Rect rc = info->drawArea;
    if (!left.empty())
        dc->DrawText(left, rc, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (!right.empty())
        dc->DrawText(right, rc, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    dc->SelectFont(old);
    const Pen pen = dc->SelectPen(Pen{PS_SOLID, 1, 0});
    dc->MoveTo(rc.left, rc.bottom);
    dc->LineTo(rc.right, rc.bottom);
    dc->SelectPen(pen);
}

void CGridCtrl::PrintFooter(DrawContext* dc, PrintInfo* info)
{
    const std::string left = FormatPageFooter(info->currentPage, info->maxPage);
    std::string right;
    std::tm local{};
    if (platform::ToLocalTime(platform::UnixTimeNow(), local)) {
        char buf[128];
        // strftime returns 0 when the result does not fit the buffer; the footer then goes without
        // a date.
        if (std::strftime(buf, sizeof(buf), "%c", &local) > 0)
            right = buf;
    }
    const Rect rc = info->drawArea;
    const Pen pen = dc->SelectPen(Pen{PS_SOLID, 1, 0});
    dc->MoveTo(rc.left, rc.top);
    dc->LineTo(rc.right, rc.top);
    dc->SelectPen(pen);
    const Font old = dc->SelectFont(PrinterFont(FW_BOLD));
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(0);
    dc->DrawText(left, rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    if (!right.empty())
        dc->DrawText(right, rc, DT_RIGHT | DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER);
    dc->SelectFont(old);
}

// Draws one page. The window origin is moved for each part in turn, so header, headings, body and
// footer can all count from 0. The page's first row and column are found before the headings,
// which depend on them.
void CGridCtrl::OnPrint(DrawContext* dc, PrintInfo* info)
{
    if (!dc || !info || !m_hasPrinterFont)
        return;
    const Font oldFont = dc->SelectFont(PrinterFont(FW_NORMAL));
    const int32_t lineH = m_CharSize.cy, charW = m_CharSize.cx;
    const int32_t marginW = (m_nLeftMargin + m_nRightMargin) * charW;
    const int32_t fixedH = GetFixedRowHeight(), fixedW = GetFixedColumnWidth();
    // The mode has to be set before the extents, which GDI ignores in its fixed modes such as
    // MM_TEXT.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(m_LogicalPageSize.cx, m_LogicalPageSize.cy);
    dc->SetViewportExt(m_PaperSize.cx, m_PaperSize.cy);

    // Header.
    dc->SetWindowOrg(-m_nLeftMargin * charW, 0);
    info->drawArea = Rect{0, 0, m_LogicalPageSize.cx - marginW, m_nHeaderHeight * lineH};
    PrintHeader(dc, info);
    dc->SelectFont(PrinterFont(FW_NORMAL));

    // The body's top.
    int32_t orgY = -(m_nHeaderHeight + m_nGap) * lineH - fixedH;
    // A negative origin moves the drawing down and right. With a header of 2 lines, a gap of 1,
    // lines of 20 and heading rows of 25, orgY is -85 and y 0 lands 85 below the page's top.
    dc->SetWindowOrg(-m_nLeftMargin * charW, orgY);

    // Which page of the layout.
    const int32_t p = std::max(1, info->currentPage), a = std::max(1, m_nPagesWide);
    // Pages run across, then down. With 3 across, page 7 is row 3, column 1; page 6 is row 2, and
    // its remainder of 0 stands for column 3.
    const int32_t pageRow = (p + a - 1) / a;
    int32_t pageCol = p - a * (p / a);
    if (pageCol == 0)
        pageCol = a;

    m_nCurrPrintRow = m_nFixedRows;
    int64_t sum = 0;
    for (int32_t pages = 1; pages < pageRow && m_nCurrPrintRow < m_nRows; ++m_nCurrPrintRow) {
        sum += m_rowHeights[m_nCurrPrintRow];
        if (sum > m_nPageHeight) {
            ++pages;
            // Leaves by break so that the loop's increment does not skip the row that overflowed:
            // it is the first one on this page.
            if (pages == pageRow)
                break;
            sum = m_rowHeights[m_nCurrPrintRow];
        }
    }
    m_nCurrPrintCol = m_nFixedCols;
    // Each pass steps over one page's worth of columns and stops at the first that does not fit,
    // where the next page starts.
    for (int32_t c = 1; c < pageCol; ++c) {
        sum = 0;
        while (m_nCurrPrintCol < m_nCols) {
            sum += m_colWidths[m_nCurrPrintCol];
            if (sum > m_nPageWidth)
                break;
            ++m_nCurrPrintCol;
        }
    }

    PrintHeadingColumns(dc, info);

    // Heading rows: from column 0 on the first page column.
    info->drawArea.bottom = fixedH;
    // Adding fixedH puts y 0 back at the top of the heading rows, just above the body.
    dc->SetWindowOrg(-m_nLeftMargin * charW, orgY + fixedH);
    // Heading rows also hold the corner cells, so their limit is wider by the heading columns. It
    // must be taken back before the body is printed.
    m_nPageWidth += fixedW;
    const int32_t savedCol = m_nCurrPrintCol;
    if (pageCol == 1)
        m_nCurrPrintCol = 0;
    PrintHeadingRows(dc, info);
    m_nCurrPrintCol = savedCol;
    m_nPageWidth -= fixedW;

    // Body.
    dc->SetWindowOrg(-m_nLeftMargin * charW - fixedW, orgY);
    if (m_nCurrPrintRow < m_nRows) {
        Rect rect{0, 0, 0, -1};
        // Only the page's first row needs a top line; PrintCellBand hands this flag to
        // PrintGridLines.
        m_printFirstRow = true;
        for (int32_t row = m_nCurrPrintRow; row < m_nRows; ++row) {
            rect.top = rect.bottom + 1;
            rect.bottom = rect.top + GetRowHeight(row) - 1;
            if (rect.bottom > m_nPageHeight)
                break;
            rect.right = -1;
            bool firstCol = true;
            PrintCellBand(m_nCurrPrintCol, m_nCols, row, rect, dc, firstCol);
            m_printFirstRow = false;
        }
    }

    // Footer.
    info->drawArea = Rect{0, 0, m_LogicalPageSize.cx - marginW, m_nFooterHeight * lineH};
    // On a page 1000 high with a footer of 40 the origin is -960, so the footer starts at 960.
    dc->SetWindowOrg(-m_nLeftMargin * charW, m_nFooterHeight * lineH - m_LogicalPageSize.cy);
    PrintFooter(dc, info);
    // Back to device units, so that the next page does not start with this one's mapping.
    dc->SetWindowOrg(0, 0);
    dc->SetMapMode(MM_TEXT);
    dc->SelectFont(oldFont);
}

// Runs once for each page. The caller keeps begun between the calls, so the layout is made on the
// first page only.
void CGridCtrl::PrintPageLoop(DrawContext& dc, PrintInfo& info, bool& begun)
{
    if (!begun) {
        const int32_t page = info.currentPage; // the set-up starts its count at 1
        OnBeginPrinting(&dc, &info);
        info.currentPage = page;
        // The last page is known only after the layout; until then toPage may be INT32_MAX.
        info.toPage = std::min(info.toPage, info.maxPage);
        begun = true;
    }
    // A range that starts after the last page ends the job without drawing.
    if (info.currentPage > info.maxPage) {
        info.continuePrinting = false;
        return;
    }
    OnPrint(&dc, &info);
    if (info.currentPage >= info.toPage || !info.continuePrinting)
        OnEndPrinting(&dc, &info);
}

bool CGridCtrl::Print(const PrinterSetup& setup, std::string* error)
{
    PrintInfo info;
    info.fromPage = 1;
    info.toPage = INT32_MAX;
    info.maxPage = INT32_MAX;
    bool begun = false;
    return PrintPages(setup, info, [&](DrawContext& dc, PrintInfo& pi) { PrintPageLoop(dc, pi, begun); }, error);
}

// A reversed range shrinks to its first page: 5 to 2 asks for page 5 alone.
std::vector<Bitmap> CGridCtrl::RenderPrintPages(const PrinterSetup& setup, int32_t fromPage, int32_t toPage)
{
    PrintInfo info;
    info.fromPage = std::max(1, fromPage);
    info.toPage = std::max(info.fromPage, toPage);
    info.maxPage = INT32_MAX;
    bool begun = false;
    return RenderPages(setup, info, [&](DrawContext& dc, PrintInfo& pi) { PrintPageLoop(dc, pi, begun); });
}

// Makes the layout for this printer and ends again, without drawing a page.
int32_t CGridCtrl::CountPrintPages(const PrinterSetup& setup)
{
    MeasureOnPrinter(setup, [&](DrawContext& dc, PrintInfo& info) {
        OnBeginPrinting(&dc, &info);
        OnEndPrinting(&dc, &info);
    });
    return m_nPageCount;
}
