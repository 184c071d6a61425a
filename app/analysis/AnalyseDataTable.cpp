// CAnalyseDispView: a Y-T sheet in "Data display": one row per sample with
// its time and the values of the sheet's channels, with scroll bands where
// the rows or columns do not fit.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>

using platform::DrawContext;
using platform::Rect;

using namespace SheetColour;

namespace {

constexpr int kScrollBand = 20;

struct TableMetrics {
    int timeWidth, rowHeight, headerHeight, channelWidth, textSize;
};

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

// A scroll band: a sunken trough with a thumb for the part shown.
void DrawScrollBand(DrawContext& dc, const Rect& band, int64_t total, int64_t first, int64_t page, bool vertical)
{
    dc.FillSolidRect(band, 0xE0E0E0);
    dc.Draw3dRect(band, 0x808080, 0xFFFFFF);
    if (total <= 0)
        return;
    const int length = vertical ? band.Height() : band.Width();
    const int64_t shown = std::clamp<int64_t>(page, 1, total);
    const int thumb = std::max(8, int(int64_t(length) * shown / total));
    const int64_t room = std::max<int64_t>(1, total - shown);
    const int at = int(int64_t(length - thumb) * std::clamp<int64_t>(first, 0, room) / room);
    Rect t = band;
    if (vertical) {
        t.top += at;
        t.bottom = t.top + thumb;
    } else {
        t.left += at;
        t.right = t.left + thumb;
    }
    t.Deflate(2);
    dc.FillSolidRect(t, 0xA0A0A0);
    dc.Draw3dRect(t, 0xFFFFFF, 0x606060);
}

} // namespace

double CAnalyseDispView::GetTableCell(int64_t row, int column) const
{
    if (row == 0)
        return double(column);
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return 0.0;
    if (column == 0)
        return double(row - 1) * double(doc->GetSamplingDisp());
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

void CAnalyseDispView::DrawDataTable(DrawContext& dc, const Rect& area, CTreeData& sheet, int channels)
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    m_tableSheet = &sheet;
    m_tableChannels.clear();
    int index = 0;
    for (CTreeData* c = sheet.FirstChild(); c; c = c->Next(), ++index)
        if (c->GetCheck() != 0)
            m_tableChannels.push_back(index);
    channels = std::min<int>(channels, int(m_tableChannels.size()));

    TableMetrics m{104, 34, 68, 150, 18};
    if (dc.IsPrinting()) {
        const int dpi = dc.GetDeviceCaps(platform::LOGPIXELSY);
        m = TableMetrics{MulDiv(60, dpi, 72), MulDiv(23, dpi, 72) - 7, MulDiv(46, dpi, 72), MulDiv(95, dpi, 72),
                         MulDiv(12, dpi, 72)};
        m.rowHeight = std::max(1, m.rowHeight);
    }
    const int64_t samples = doc->GetTotalSamples();
    int usableWidth = area.Width(), usableHeight = area.Height();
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

    // The table follows the window's shown range; its scroll bars move it.
    const int64_t firstSample = std::clamp<int64_t>(doc->GetDisplayRange().first, 0, std::max<int64_t>(0, samples - 1));
    const int firstColumn = 0;
    if (vertical)
        DrawScrollBand(dc, Rect{area.left + usableWidth, area.top, area.right, area.top + usableHeight}, samples,
                       firstSample, pageRows, true);
    if (horizontal)
        DrawScrollBand(dc, Rect{area.left, area.top + usableHeight, area.left + usableWidth, area.bottom}, channels,
                       firstColumn, pageColumns, false);

    if (usableHeight < 3 * m.rowHeight + 10 || usableWidth < m.timeWidth)
        return;
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, kBlack});
    auto text = [&](int x, int y, const std::string& t) {
        DrawDeviceText(dc, x, y, 0, t, kBlack, m.textSize, true);
    };
    const int x0 = area.left, y0 = area.top;
    const int line = m.headerHeight / 2;
    text(x0 + 4, y0 + (line - m.textSize) / 2, AnalyseString(IDS_ANA_TIME));
    int drawn = 0;
    for (int c = 0; c < pageColumns && firstColumn + c < channels; ++c, ++drawn) {
        const CTreeData* entry = sheet.GetChild(m_tableChannels[size_t(firstColumn + c)]);
        const int x = x0 + m.timeWidth + c * m.channelWidth;
        const Channel ch = entry ? ResolveChannel(*entry) : Channel{};
        text(x + 4, y0 + (line - m.textSize) / 2, entry ? entry->Name() : std::string());
        text(x + 4, y0 + line + (line - m.textSize) / 2, "[" + ch.source.unit + "]");
    }
    const int right = drawn == channels ? x0 + usableWidth : x0 + m.timeWidth + drawn * m.channelWidth + 10;
    dc.MoveTo(x0, y0 + m.headerHeight);
    dc.LineTo(right, y0 + m.headerHeight);
    const int bottom = y0 + usableHeight;
    for (int c = 0; c <= drawn; ++c) {
        const int x = x0 + m.timeWidth + c * m.channelWidth;
        if (x > x0 + usableWidth)
            break;
        dc.MoveTo(x, y0);
        dc.LineTo(x, bottom);
    }

    const double interval = double(doc->GetSamplingDisp());
    const char* unit = UnitText(doc->GetSamplingDispUnit());
    for (int r = 0; r < pageRows; ++r) {
        const int64_t sample = firstSample + r;
        if (sample >= samples)
            break;
        const int y = y0 + m.headerHeight + 5 + r * m.rowHeight + (m.rowHeight - m.textSize) / 2;
        const double time = GetTableCell(sample + 1, 0);
        char buf[64];
        const int64_t whole = std::isfinite(time) && std::fabs(time) < 9.2e18 ? int64_t(time) : 0;
        std::snprintf(buf, sizeof buf, "%" PRId64 "%s", whole, unit);
        text(x0 + 4, y, buf);
        (void)interval;
        for (int c = 0; c < drawn; ++c) {
            std::snprintf(buf, sizeof buf, "%-.2f", GetTableCell(sample + 2, firstColumn + c + 1));
            text(x0 + m.timeWidth + c * m.channelWidth + 4, y, buf);
        }
    }
    dc.SelectPen(oldPen);
}
