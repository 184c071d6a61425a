// CAnalyseDispView: the time and value per division of a Y-T sheet, the zero
// line of a channel in "DIV display", the time labels under the selected
// sheet, and single values of the display data for the read-outs.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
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

namespace {

// Used by ApplyZeroLinePercent to reject channel numbers before it looks up the sheet's child.
constexpr int kMaxSheetChannels = 32;

// snprintf returns the length the full text would have had, so the count is capped at 127, the
// most that fits beside the terminator; longer text is cut. A formatting error gives an empty
// string.
std::string Printf(const char* format, auto... args)
{
    char buf[128];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    return n < 0 ? std::string() : std::string(buf, std::min<size_t>(size_t(n), sizeof buf - 1));
}

} // namespace

// With the grid set by step, the stored step is the answer; otherwise a quarter of the displayed
// range is, so the document is needed only in the second case and its absence gives an empty text.
std::string CAnalyseDispView::FormatTimePerDivText(const CTreeData& sheet) const
{
    const CTreeRecord& rec = sheet.Record();
    if (rec.I32(SheetField::kGridByStep) != 0) {
        const double fixed = rec.F64(SheetField::kTimeStep);
        // Converting NaN, infinity or a value beyond 64 bits to an integer is undefined, so these
        // become 0; others lose their fraction.
        const int64_t whole = std::isfinite(fixed) && std::fabs(fixed) < 9.2e18 ? int64_t(fixed) : 0;
        return Printf("%" PRId64 " ms", whole);
    }
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return {};
    const AnalyseDisplayRange r = doc->GetDisplayRange();
    // A product beyond 64 bits is taken in 128 and saturated.
    const __int128 t128 = __int128(r.last - r.first) * doc->GetSamplingDisp() / 4;
    // The limits are a thousandth of the 64-bit range so that the multiplication by 1000 below
    // cannot overflow.
    const int64_t t = int64_t(std::clamp<__int128>(t128, INT64_MIN / 1000, INT64_MAX / 1000));
    // SetSampling in the document picks the unit: -1 for microseconds, 0 for milliseconds, 1 for
    // seconds. Ten samples at 500 us give 10 * 500 / 4 = 1250, shown as "1.250 ms".
    switch (doc->GetSamplingDispUnit()) {
    case 0: return Printf("%" PRId64 " ms", t);
    case 1: return Printf("%" PRId64 " ms", t * 1000);
    case -1:
        if (t < 1000)
            return Printf("%" PRId64 " us", t);
        if (t % 1000 != 0)
            return Printf("%" PRId64 ".%03" PRId64 " ms", t / 1000, t % 1000);
        return Printf("%" PRId64 " ms", t / 1000);
    default: return {};
    }
}

void CAnalyseDispView::DrawTimePerDivText(DrawContext& dc, int x, int y, int code, int height, const CTreeData& sheet)
{
    DrawDeviceText(dc, x, y, code, FormatTimePerDivText(sheet) + "/div", 0x000000, std::max(1, height), true);
}

// Moves *y down one line only when something was drawn, so a channel without an entry leaves no
// gap.
void CAnalyseDispView::DrawValuePerDivText(DrawContext& dc, int x, int* y, int lineHeight, const CTreeData& sheet,
                                           int channel, double computed, const std::string& unit)
{
    const CTreeData* entry = sheet.GetChild(channel);
    if (!entry || !y)
        return;
    int n = entry->Record().I32(SheetChannelField::kDivValue);
    // The stored value wins; the computed one stands in only for a stored 0 on a grid set by step,
    // and the bound keeps it within int.
    if (sheet.Record().I32(SheetField::kGridByStep) != 0 && n == 0)
        n = std::isfinite(computed) && std::fabs(computed) < 2e9 ? int(computed) : 0;
    DrawDeviceText(dc, x, *y + 2, 0, std::to_string(n) + unit + "/div", 0x000000, std::max(1, lineHeight), true);
    *y += lineHeight;
}

// Shifts the limits so that zero lies p percent above the bottom while the span stays the same.
// Limits 10 and -10 with p = 25 become 15 and -5. Returns 0 on success and 1 when the input is
// refused, with the limits untouched.
int CAnalyseDispView::ApplyZeroLinePercent(const CTreeData& sheet, int channel, double* upper, double* lower) const
{
    if (channel < 0 || channel >= kMaxSheetChannels || !upper || !lower)
        return 1;
    const CTreeData* entry = sheet.GetChild(channel);
    if (!entry)
        return 1;
    const int p = entry->Record().I32(SheetChannelField::kZeroPercent);
    if (p < 0 || p > 100)
        return 1;
    // Without a value per division the limits stay as they are, which still counts as success.
    if (entry->Record().I32(SheetChannelField::kDivValue) == 0)
        return 0;
    const double d = *upper - *lower;
    *upper = d * (100 - p) / 100.0;
    *lower = *upper - d;
    return 0;
}

Rect CAnalyseDispView::GetStartTimeLabelRect() const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return {};
    const std::string text = TimeText(doc->GetDisplayRange().first);
    const int h = m_nLabelHeight;
    // The width is estimated at half the label height per byte of text, not measured.
    const int w = int(text.size()) * h / 2;
    const Rect& g = m_rcSelectedGraph;
    return Rect{g.left + 2, g.bottom + 2, g.left + 2 + w, g.bottom + 2 + h};
}

Rect CAnalyseDispView::GetEndTimeLabelRect() const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return {};
    const std::string text = TimeText(doc->GetDisplayRange().last);
    const int h = m_nLabelHeight;
    const int w = int(text.size()) * h / 2;
    const Rect& g = m_rcSelectedGraph;
    // Anchored at the right edge, so a longer text grows to the left.
    return Rect{g.right - w, g.bottom + 2, g.right, g.bottom + 2 + h};
}

// Slot 1 reads the calculation cache and ignores the device number. A missing document or cache
// gives 0.0, which the caller cannot tell from a measured zero.
double CAnalyseDispView::ReadCachedRecordValue(int slot, int device, int channel, int64_t position) const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return 0.0;
    DispDevData* cache = slot == 1 ? doc->GetCalcDispData() : doc->GetDispData(device);
    if (!cache)
        return 0.0;
    DISP_SAMPLE s;
    cache->GetSample(s, position, channel);
    return s.upper;
}
