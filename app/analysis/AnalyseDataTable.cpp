// CAnalyseDispView: a Y-T sheet in "Data display": one row per sample with
// its time and the values of the sheet's channels, with scroll bands where
// the rows or columns do not fit.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/analysis/ScrollBars.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

using platform::DrawContext;
using platform::Rect;

using namespace SheetColour;

namespace {

// Thickness of a scroll band, taken from the right or the bottom of the table's area when that bar
// is needed.
constexpr int kScrollBand = 20;

// Sizes in device units. The header holds two lines of half its height each, the name above the
// unit.
struct TableMetrics {
    int timeWidth, rowHeight, headerHeight, channelWidth, textSize;
};

// Scales a by b / c, rounded to nearest for the positive sizes used here; the product is formed in
// 64 bits so that it cannot overflow. 60 at 300 dpi gives (18000 + 36) / 72 = 250. A zero c gives
// 0.
int MulDiv(int a, int b, int c) { return c ? int((int64_t(a) * b + c / 2) / c) : 0; }

const char* UnitText(int unit)
{
    switch (unit) {
    case -1: return "us";
    case 0: return "ms";
    case 1: return "s";
    default: return "";
    }
}

// A heading as it fits its column: its own size when it fits; else smaller,
// down to two thirds; else at that size with its middle given way to "…",
// keeping most of the start (the device and channel number) and the end.
struct Heading {
    std::string text;
    int height;
};

// Returns the text together with the height to draw it at. The width is measured in the same bold
// face the headings are drawn in, as another face would give a different width.
Heading FitHeading(DrawContext& dc, const std::string& text, int width, int height)
{
    // A height of 18 may shrink to 12. The loop stops before that size, which is then tried with
    // the full text before anything is cut.
    const int smallest = std::max(1, height * 2 / 3);
    for (int h = height; h > smallest; --h)
        if (DeviceTextExtent(dc, text, h, true).cx <= width)
            return {text, h};
    if (DeviceTextExtent(dc, text, smallest, true).cx <= width)
        return {text, smallest};
    // Whole characters only: the places where a UTF-8 character starts.
    std::vector<size_t> starts;
    // Bytes of the form 10xxxxxx continue a character, so only the other bytes are places where
    // the text may be cut.
    for (size_t i = 0; i < text.size(); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    const size_t count = starts.size();
    // The body first sees count - 1, so at least one character is given up, and then one more each
    // time until the text fits.
    for (size_t keep = count; keep-- > 0;) {
        // Two thirds of the kept characters, rounded up, come from the start: keeping 7 of
        // ABCDEFGHIJ gives head 5 and tail 2, so ABCDE…IJ.
        const size_t head = (2 * keep + 2) / 3, tail = keep - head;
        std::string cut = text.substr(0, head < count ? starts[head] : text.size()) + "\u2026" +
                          text.substr(tail ? starts[count - tail] : text.size());
        // With nothing kept the lone ellipsis is returned even if it is too wide, so the loop
        // always ends with a heading.
        if (keep == 0 || DeviceTextExtent(dc, cut, smallest, true).cx <= width)
            return {std::move(cut), smallest};
    }
    // Reached only when the text has no character starts, as with an empty text and a negative
    // width.
    return {std::string(), smallest};
}

} // namespace

// Cell values by table position: row 0 numbers the columns and column 0 holds the times. Whatever
// cannot be resolved gives 0.0, so a caller cannot tell that from a measured zero.
double CAnalyseDispView::GetTableCell(int64_t row, int column) const
{
    if (row == 0)
        return double(column);
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return 0.0;
    // Row 1 is time zero. With a display interval of 5, row 11 gives 10 * 5 = 50.
    if (column == 0)
        return double(row - 1) * double(doc->GetSamplingDisp());
    // Column 1 is the first checked channel. The sheet and the list come from DrawDataTable, so
    // the answer depends on the table it last drew.
    if (!m_tableSheet || column - 1 >= int(m_tableChannels.size()))
        return 0.0;
    const CTreeData* entry = m_tableSheet->GetChild(m_tableChannels[size_t(column - 1)]);
    if (!entry)
        return 0.0;
    const Channel ch = ResolveChannel(*entry);
    if (!ch.Drawable())
        return 0.0;
    DISP_SAMPLE s;
    ch.cache->GetSample(s, row - 2, ch.index);
    return s.upper;
}

// One flag per sample from first on, 0 where the sample was lost. The result may be shorter than
// count or empty; the table treats samples without a flag as measured.
std::vector<uint8_t> CAnalyseDispView::MeasuredSamples(int d, int64_t first, int count) const
{
    // A device that keeps no gaps answers nothing: every sample it reads was measured.
    std::vector<uint8_t> measured;
    CAnalyseDoc* doc = Doc();
    CDevice* device = doc ? doc->GetDevice(d) : nullptr;
    if (!device || count <= 0)
        return measured;
    // Prefilled with 1, so a flag the device leaves unwritten reads as measured.
    measured.assign(size_t(count), 1);
    CAnalyseDoc::DisplayLock lock(*doc);
    const int answered = device->ReadMeasuredFlags(first, count, measured.data());
    // The answer is clamped before it becomes a size: a negative one gives an empty list, and one
    // above count cannot lengthen it.
    measured.resize(size_t(std::clamp(answered, 0, count)));
    return measured;
}

// A lost sample is named as such before the cache is consulted, so no value is shown for it; a
// channel that cannot be drawn leaves its cell blank.
std::string CAnalyseDispView::TableValueText(const Channel& ch, int64_t sample, bool lost) const
{
    if (lost)
        return AnalyseString(IDS_ANA_LOST_SAMPLE);
    if (!ch.Drawable())
        return std::string();
    DISP_SAMPLE s;
    ch.cache->GetSample(s, sample, ch.index);
    // The channel's own decimals (those of its recording), and its status
    // where it has no valid value.
    Channel own = ch;
    own.decimals = -1;
    return FormatValue(own, s.upper, s.result);
}

// Draws the table in a fixed order: choose the channels, size the page, settle the first row and
// column, place the bars, then draw the headings, lines and rows. The scroll position lives in
// members, so it carries over from one paint to the next.
void CAnalyseDispView::DrawDataTable(DrawContext& dc, const Rect& area, CTreeData& sheet, int channels)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    m_tableSheet = &sheet;
    m_tableChannels.clear();
    int index = 0;
    // The list stores child positions and not pointers, counting unchecked entries too, because
    // GetChild takes the position among all children.
    for (CTreeData* c = sheet.FirstChild(); c; c = c->Next(), ++index)
        if (c->GetCheck() != 0)
            m_tableChannels.push_back(index);
    // Cutting channels to the list's length keeps every later index into m_tableChannels in range.
    channels = std::min<int>(channels, int(m_tableChannels.size()));

    TableMetrics m{104, 34, 68, 150, 18};
    if (dc.IsPrinting()) {
        const int dpi = dc.GetDeviceCaps(platform::LOGPIXELSY);
        m = TableMetrics{MulDiv(60, dpi, 72), MulDiv(23, dpi, 72) - 7, MulDiv(46, dpi, 72), MulDiv(95, dpi, 72),
                         MulDiv(12, dpi, 72)};
        // Taking 7 off can leave zero or less at a very low resolution, and the row height is a
        // divisor below.
        m.rowHeight = std::max(1, m.rowHeight);
    }
    const int64_t samples = doc->GetTotalSamples();
    int usableWidth = area.Width(), usableHeight = area.Height();
    // Whether bars are needed is judged on the full area, then the page is measured again without
    // the bands. An area of 1000 x 600 fits 15 rows and 5 columns; with 100 samples and 7 channels
    // both bars appear and the page becomes 14 rows and 5 columns.
    const int rowsFit = std::max(0, (area.Height() - m.headerHeight) / m.rowHeight);
    const int columnsFit = std::max(0, (area.Width() - m.timeWidth) / m.channelWidth);
    const bool vertical = samples > rowsFit;
    const bool horizontal = channels > columnsFit;
    if (vertical)
        usableWidth -= kScrollBand;
    if (horizontal)
        usableHeight -= kScrollBand;
    const int pageRows = std::max(0, (usableHeight - m.headerHeight - 10) / m.rowHeight);
    const int pageColumns = std::max(0, (usableWidth - m.timeWidth) / m.channelWidth);
    m_tableRows = pageRows;
    m_tableColumns = std::min(pageColumns, channels);

    // The table starts at the window's shown range; its scroll bars move it.
    const bool printing = dc.IsPrinting();
    // Only the screen's area is remembered; a printed page has its own coordinates.
    if (!printing)
        m_rcTable = area;
    const int64_t shownStart = doc->GetDisplayRange().first;
    // A new shown range overrides whatever place the bar had moved the table to.
    if (shownStart != m_nTableShownStart) {
        m_nTableShownStart = shownStart;
        m_nTableFirst = shownStart;
        if (doc->m_pScrollBar64)
            doc->m_pScrollBar64->SetPosition(shownStart);
        // Both members take the same value, read back from the bar, so the comparison below sees
        // no movement and leaves the new first row alone.
        m_nScrollPos64 = m_nTablePrevScroll64 = doc->m_pScrollBar64 ? doc->m_pScrollBar64->GetPosition() : shownStart;
    }
    // The table follows the bar only when its position differs from the one last seen; an
    // unchanged position must not undo a start set by the shown range.
    if (m_nScrollPos64 != m_nTablePrevScroll64) {
        m_nTablePrevScroll64 = m_nScrollPos64;
        m_nTableFirst = m_nScrollPos64;
    }
    if (m_nScrollPos32 != m_nTablePrevScroll32) {
        m_nTablePrevScroll32 = m_nScrollPos32;
        m_nTableFirstColumn = m_nScrollPos32;
    }
    // The last sample may stand alone in the top row, whereas the columns stop where the page is
    // still full: 7 channels on a page of 5 allow first columns 0 to 2. The inner max keeps the
    // upper bound at 0 when there is nothing to show.
    m_nTableFirst = std::clamp<int64_t>(m_nTableFirst, 0, std::max<int64_t>(0, samples - 1));
    m_nTableFirstColumn = std::clamp(m_nTableFirstColumn, 0, std::max(0, channels - pageColumns));
    // When all rows fit there is no bar to move back with, so an old scroll position is dropped
    // and the table starts at the shown range again.
    if (!vertical)
        m_nTableFirst = std::clamp<int64_t>(shownStart, 0, std::max<int64_t>(0, samples - 1));
    if (!horizontal)
        m_nTableFirstColumn = 0;
    const int64_t firstSample = m_nTableFirst;
    const int firstColumn = m_nTableFirstColumn;
    // Each bar is made the first time the table needs it, then only placed
    // and given its page and range. A printed page draws a copy: the bar
    // keeps the place the mouse finds it at on the screen.
    constexpr int kMappingMargin = 2 * ViewScrollBar::kArrow;
    if (vertical) {
        // Each band ends where the other begins, which leaves the corner between them free.
        const Rect band{area.left + usableWidth, area.top, area.right, area.top + usableHeight};
        if (!doc->m_pScrollBar64) {
            doc->m_pScrollBar64 = std::make_unique<ScrollBar64>();
            doc->m_pScrollBar64->Create(band);
            // A new bar has to be told the place, since the table may already start further down
            // than sample 0.
            doc->m_pScrollBar64->SetPosition(firstSample);
        }
        doc->m_pScrollBar64->SetParams(pageRows, 0, samples, kMappingMargin, 0);
        if (printing) {
            ScrollBar64 copy = *doc->m_pScrollBar64;
            copy.Draw(dc, band);
        } else {
            doc->m_pScrollBar64->Draw(dc, band);
            m_bBar64Shown = true;
        }
    }
    if (horizontal) {
        const Rect band{area.left, area.top + usableHeight, area.left + usableWidth, area.bottom};
        if (!doc->m_pScrollBar32) {
            doc->m_pScrollBar32 = std::make_unique<ScrollBar32>();
            doc->m_pScrollBar32->Create(band);
        }
        doc->m_pScrollBar32->SetParams(pageColumns, channels, kMappingMargin);
        if (printing) {
            ScrollBar32 copy = *doc->m_pScrollBar32;
            copy.Draw(dc, band);
        } else {
            doc->m_pScrollBar32->Draw(dc, band);
            m_bBar32Shown = true;
        }
    }

    // Too little room for the heading and a row, 112 units high on the screen, leaves only the
    // bars. Returning here is fine for the pen, which has not been changed yet.
    if (usableHeight < 3 * m.rowHeight + 10 || usableWidth < m.timeWidth)
        return;
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, kBlack});
    auto text = [&](int x, int y, const std::string& t) {
        DrawDeviceText(dc, x, y, 0, t, kBlack, m.textSize, true);
    };
    const int x0 = area.left, y0 = area.top;
    const int line = m.headerHeight / 2;
    // Each heading stays within its column, clear of the column's lines.
    auto heading = [&](int x, int top, int width, const std::string& t) {
        // Four units are kept free on each side, so a column of 150 offers the text 142.
        const Heading fitted = FitHeading(dc, t, width - 8, m.textSize);
        // A shrunken heading is centred by its fitted height: at 18 in a line of 34 it starts 8
        // down.
        DrawDeviceText(dc, x + 4, top + (line - fitted.height) / 2, 0, fitted.text, kBlack, fitted.height, true);
    };
    heading(x0, y0, m.timeWidth, AnalyseString(IDS_ANA_TIME));
    int drawn = 0;
    for (int c = 0; c < pageColumns && firstColumn + c < channels; ++c, ++drawn) {
        const CTreeData* entry = sheet.GetChild(m_tableChannels[size_t(firstColumn + c)]);
        const int x = x0 + m.timeWidth + c * m.channelWidth;
        // An entry that cannot be found still takes up its column with empty headings, so the
        // columns after it keep their places.
        const Channel ch = entry ? ResolveChannel(*entry) : Channel{};
        heading(x, y0, m.channelWidth, entry ? entry->Name() : std::string());
        heading(x, y0 + line, m.channelWidth, "[" + ch.source.unit + "]");
    }
    // With every channel in view the line spans the table; otherwise it ends 10 past the last
    // column drawn. Five of 7 channels give x0 + 104 + 750 + 10.
    const int right = drawn == channels ? x0 + usableWidth : x0 + m.timeWidth + drawn * m.channelWidth + 10;
    dc.MoveTo(x0, y0 + m.headerHeight);
    dc.LineTo(right, y0 + m.headerHeight);
    const int bottom = y0 + usableHeight;
    // One line more than there are columns, so the last column is closed on its right as well.
    for (int c = 0; c <= drawn; ++c) {
        const int x = x0 + m.timeWidth + c * m.channelWidth;
        if (x > x0 + usableWidth)
            break;
        dc.MoveTo(x, y0);
        dc.LineTo(x, bottom);
    }

    // The columns' channels, and which of the rows shown their devices measured.
    std::vector<Channel> shownChannels;
    // Indexed by device number, since channels of one device share the same flags.
    std::vector<std::vector<uint8_t>> measured(size_t(std::max(0, doc->GetDeviceCount())));
    for (int c = 0; c < drawn; ++c) {
        const CTreeData* entry = sheet.GetChild(m_tableChannels[size_t(firstColumn + c)]);
        // Resolved once per column here and reused for each row below.
        shownChannels.push_back(entry ? ResolveChannel(*entry) : Channel{});
        const int d = shownChannels.back().source.dataDevice;
        // An empty list means not read yet, so the first drawable channel of a device fetches the
        // flags for the page and its other channels reuse them.
        if (shownChannels.back().Drawable() && d >= 0 && d < int(measured.size()) && measured[size_t(d)].empty())
            measured[size_t(d)] = MeasuredSamples(d, firstSample, pageRows);
    }
    const char* unit = UnitText(doc->GetSamplingDispUnit());
    for (int r = 0; r < pageRows; ++r) {
        const int64_t sample = firstSample + r;
        if (sample >= samples)
            break;
        // The first row's text starts at y0 + 68 + 5 + 8 on the screen: below the header, a gap of
        // 5, then centred in the row. Each further row adds 34.
        const int y = y0 + m.headerHeight + 5 + r * m.rowHeight + (m.rowHeight - m.textSize) / 2;
        // Table row 0 is the numbering, so sample s has its time in row s + 1.
        const double time = GetTableCell(sample + 1, 0);
        char buf[64];
        // Converting a double that is not finite or does not fit is undefined, so such times show
        // as 0; the limit lies just under the largest 64-bit value. Fractions are cut off.
        const int64_t whole = std::isfinite(time) && std::fabs(time) < 9.2e18 ? int64_t(time) : 0;
        std::snprintf(buf, sizeof buf, "%" PRId64 "%s", whole, unit);
        text(x0 + 4, y, buf);
        for (int c = 0; c < drawn; ++c) {
            const Channel& ch = shownChannels[size_t(c)];
            const int d = ch.source.dataDevice;
            // The flags start at firstSample, so r indexes them directly. The size checks come
            // before the access, and only an explicit 0 marks a sample as lost.
            const bool lost = ch.Drawable() && d >= 0 && d < int(measured.size()) &&
                              r < int(measured[size_t(d)].size()) && measured[size_t(d)][size_t(r)] == 0;
            text(x0 + m.timeWidth + c * m.channelWidth + 4, y, TableValueText(ch, sample, lost));
        }
    }
    dc.SelectPen(oldPen);
}
