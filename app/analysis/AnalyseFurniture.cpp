// CAnalyseDispView: the furniture of an analysis window: the thumbnail strip
// that stands for the whole recording (its end times, a miniature trace of
// one channel, the shown range with its times, the trigger point, the
// D-cursor and the range of an FFT analysis) and the auto-run control.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/DrawPrimitives.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>
#include <cmath>

using platform::COLORREF;
using platform::DrawContext;
using platform::Point;
using platform::Rect;

using namespace SheetColour;

namespace {

constexpr COLORREF kOrange = 0x0080FF;

int32_t StripPixel(int64_t position, int64_t width, int64_t total)
{
    if (total < 2 || width < 1)
        return 0;
    const __int128 p = __int128(std::clamp<int64_t>(position, 0, total - 1)) * (width - 1) / (total - 1);
    return int32_t(p);
}

// One time text beside the strip: the left edge it asks for and its width.
struct StripText {
    int want = 0;
    int width = 0;
    bool movable = true; // the strip's end times stay at its ends or are left out
    bool shown = false;
    int left = 0;
    int Right() const { return left + width; }
};

// Places texts, most important first, on one row between lo and hi: a text
// keeps the place it asks for when that is free, a movable one takes the
// nearest free place instead, and one without room is left out.
void LayOutRow(const std::vector<StripText*>& texts, int lo, int hi, int gap)
{
    std::vector<const StripText*> placed;
    for (StripText* t : texts) {
        if (t->width > hi - lo)
            continue;
        const auto fits = [&](int left) {
            if (left < lo || left + t->width > hi)
                return false;
            return std::none_of(placed.begin(), placed.end(), [&](const StripText* p) {
                return left < p->Right() + gap && p->left < left + t->width + gap;
            });
        };
        std::vector<int> candidates{std::clamp(t->want, lo, hi - t->width)};
        if (t->movable)
            for (const StripText* p : placed) {
                candidates.push_back(p->Right() + gap);
                candidates.push_back(p->left - gap - t->width);
            }
        int best = 0;
        bool found = false;
        for (int c : candidates)
            if (fits(c) && (!found || std::abs(c - t->want) < std::abs(best - t->want))) {
                best = c;
                found = true;
            }
        if (found) {
            t->left = best;
            t->shown = true;
            placed.push_back(t);
        }
    }
}

} // namespace

void CAnalyseDispView::DrawWindowFurniture(CTreeData& layout, DrawContext& dc)
{
    CAnalyseDoc* doc = Doc();
    if (layout.Kind() != TreeKind::kWindowEntry || !doc)
        return;
    SetUpScaledOutput(dc);
    const int t = std::max(1, int(m_dScale));
    const int w = m_nOutWidth, h = m_nOutHeight;
    const int L = w / 32 - t, T = h / 50 - t, R = 28 * w / 32 + t, B = 3 * h / 50 + t;
    m_rcThumbnail = Rect{L, T, R, B};
    dc.FillSolidRect(m_rcThumbnail, kWhite);
    if (m_bScaled)
        DrawFrame3d(t, dc, m_rcThumbnail, kBlack, kBlack);
    else
        dc.Draw3dRect(m_rcThumbnail, kBlack, kWhite);
    Rect inner = m_rcThumbnail;
    inner.Deflate(t);
    CTreeRecord& lr = layout.Record();
    lr.SetI32(LayoutEntryField::kStripRect, inner.left);
    lr.SetI32(LayoutEntryField::kStripRect + 4, inner.top);
    lr.SetI32(LayoutEntryField::kStripRect + 8, inner.right);
    lr.SetI32(LayoutEntryField::kStripRect + 12, inner.bottom);
    const int f = std::min(int(0.9 * inner.top), m_nLargeFont);

    // The auto-run buttons (run, back, forward, step) are for the mouse:
    // paper shows the recording without them, and a page laid out for the
    // printer must not move where the screen's buttons are hit.
    const bool screen = !dc.IsPrinting();
    if (screen)
        doc->m_autoRun.SetLayout(t, Rect{29 * w / 32, 0, w, 4 * h / 50});
    const int d = lr.I32(LayoutEntryField::kThumbDevice);
    if (d < 0 || d >= doc->GetDeviceCount() || !doc->GetDeviceNode(d))
        return;
    if (screen) {
        doc->m_autoRun.Init(*doc, doc->GetWindowNode());
        doc->m_autoRun.Draw(dc);
    }
    const int64_t N = doc->GetTotalSamples();
    if (N < 2)
        return;

    const AnalyseDisplayRange r = doc->GetDisplayRange();
    const int32_t W = std::max(1, inner.Width());
    doc->m_nThumbWidth = W;
    doc->m_nThumbStart = StripPixel(r.first, W, N);
    doc->m_nThumbEnd = StripPixel(r.last, W, N);
    doc->m_nThumbCursor = StripPixel(r.current, W, N);
    const bool marks = DrawThumbnailTrace(dc, inner);
    DrawStripTimes(dc, inner, f, marks);
}

void CAnalyseDispView::DrawStripTimes(DrawContext& dc, const Rect& inner, int f, bool marks)
{
    CAnalyseDoc* doc = Doc();
    CTreeData* layout = doc ? doc->GetActiveDisplayNode() : nullptr;
    const int64_t N = doc ? doc->GetTotalSamples() : 0;
    if (!doc || N < 2)
        return;
    const int lo = m_rcThumbnail.left, hi = m_rcThumbnail.right;
    const int gap = std::max(2, f / 4);
    const int B = m_rcThumbnail.bottom;
    const auto device = [&](const std::string& text, int centre) {
        StripText t;
        t.width = DeviceTextExtent(dc, text, f, true).cx;
        t.want = centre - t.width / 2;
        return t;
    };
    // Drawn centred on the middle of the place found: the same rectangle as
    // a text placed by its left edge.
    const auto draw = [&](const StripText& t, int y, int code, const std::string& text, COLORREF colour) {
        if (t.shown)
            DrawDeviceText(dc, t.left + t.width / 2, y, code, text, colour, f, true);
    };

    // Below the strip: the D-cursor's time first (it follows the user's
    // position), then the recording's end times, then the trigger's time.
    const std::string firstText = TimeText(0), lastText = TimeText(N - 1);
    StripText first = device(firstText, inner.left), last = device(lastText, inner.right);
    first.movable = last.movable = false;
    first.want = inner.left;
    last.want = inner.right - last.width;
    std::vector<StripText*> below;
    StripText cursor, trigger;
    std::string cursorText, triggerText;
    const AnalyseDisplayRange r = doc->GetDisplayRange();
    if (marks) {
        cursorText = TimeText(r.current);
        cursor.width = ScaleTextExtent(dc, cursorText).cx;
        cursor.want = doc->m_thumbLine.m_rect.left - cursor.width / 2;
        below.push_back(&cursor);
    }
    below.push_back(&first);
    below.push_back(&last);
    const int64_t t0 = doc->GetTriggerAddr();
    if (marks && layout && layout->Record().I32(LayoutEntryField::kTriggerPoint) != 0 && t0 >= 0 && t0 <= N - 1) {
        triggerText = TimeText(t0);
        trigger = device(triggerText, inner.left + int(__int128(t0) * inner.Width() / (N - 1)));
        below.push_back(&trigger);
    }
    LayOutRow(below, lo, hi, gap);
    draw(first, B, 4, firstText, kWhite);
    draw(last, B, 4, lastText, kWhite);
    draw(trigger, B, 4, triggerText, kRed);
    if (cursor.shown)
        DrawScaleText(dc, cursor.left + cursor.width / 2, B, 4, cursorText, kBlack);
    if (!marks)
        return;

    // Above the strip: the shown range's start and end times, spread apart
    // when the range is narrower than they are, in their order.
    const int x1 = doc->m_thumbArea.m_rect.left, x2 = doc->m_thumbArea.m_rect.right;
    const std::string startText = TimeText(r.first), endText = TimeText(r.last);
    const int needed = int((startText.size() + endText.size() + 1) / 2) * f;
    const int o = x2 - x1 < needed ? (needed - (x2 - x1)) / 4 : 0;
    StripText start = device(startText, x1 - o), end = device(endText, x2 + o);
    if (start.width + gap + end.width <= hi - lo) {
        start.left = std::clamp(start.want, lo, hi - end.width - gap - start.width);
        end.left = std::clamp(end.want, start.Right() + gap, hi - end.width);
        start.shown = end.shown = true;
    } else {
        LayOutRow({&start}, lo, hi, gap);
    }
    draw(start, inner.top, 6, startText, kWhite);
    draw(end, inner.top, 6, endText, kWhite);
}

bool CAnalyseDispView::DrawThumbnailTrace(DrawContext& dc, const Rect& inner)
{
    CAnalyseDoc* doc = Doc();
    CTreeData* layout = doc ? doc->GetActiveDisplayNode() : nullptr;
    if (!doc || !layout)
        return false;
    const CTreeRecord& lr = layout->Record();
    const int d = lr.I32(LayoutEntryField::kThumbDevice);
    const int c = lr.I32(LayoutEntryField::kThumbChannel);
    DispDevData* cache = doc->GetDispData(d);
    if (!cache || c < 0 || c >= cache->GetChannelCount() || doc->GetSampleCount(d) <= 0 ||
        !doc->GetAmpEnable(d, c + 1))
        return false;
    // Made outside the display-data lock: a thumbnail request may wait for the reader.
    // Drawn from single samples, the thumbnail is never refined into peaks.
    const CTreeData* window = doc->GetWindowNode();
    const int singleSamples = window && window->Record().I32(WindowField::kThumbIndex) == 1 ? 1 : 0;
    std::vector<DISP_BLOCK> blocks;
    if (!cache->CopyBlockTable(DispDevData::kThumbnail, c, singleSamples, blocks) || blocks.empty())
        return false;
    const DISP_CHANNEL* entry = cache->GetChannel(c);
    const DISP_RANGE* range = doc->GetDispRange(d, c + 1);
    // The strip is white as the sheets are.
    const COLORREF colour = range ? VisibleColour(range->color, kWhite) : kBlack;
    const int t = std::max(1, int(m_dScale));
    const int penWidth = std::max(1, int(1.5 * m_dScale));
    const int Wi = inner.Width();
    const int Hi = inner.Height() > 2 ? inner.Height() - 2 : inner.Height();
    double upper = 0.0, lower = 0.0;
    {
        CAnalyseDoc::DisplayLock lock(*doc);
        if (entry && entry->hasThumbExtremes) {
            upper = entry->dThumbMax;
            lower = entry->dThumbMin;
        }
    }
    auto rowOf = [&](int state, double v) {
        if (state == 2)
            return Hi;
        if (state != 0)
            return 0;
        return Hi - std::clamp(ValueRow(v, lower, upper, Hi), -Hi, 2 * Hi);
    };
    const int n = int(blocks.size()) - 1;
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, penWidth, colour});
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(inner);
    Point previous{};
    for (int i = 0; i <= n; ++i) {
        const DISP_BLOCK& b = blocks[size_t(i)];
        if (i > 0 && !b.valid)
            break;
        const int x = inner.left + (n > 0 ? int(int64_t(i) * Wi / n) : 0);
        const int ymax = rowOf(b.result, b.maximum);
        const int ymin = rowOf(b.result, b.minimum);
        if (ymax == ymin) {
            dc.SetPixel(x, inner.top + ymax, colour);
        } else {
            dc.MoveTo(x, inner.top + ymax);
            dc.LineTo(x, inner.top + ymin);
        }
        const Point middle{x, inner.top + (ymax + ymin) / 2};
        if (i > 0) {
            dc.MoveTo(previous);
            dc.LineTo(middle);
        }
        previous = middle;
    }
    dc.RestoreDC(saved);
    dc.SelectPen(oldPen);

    // The shown range (its times come with the strip's other texts).
    const int64_t N = doc->GetTotalSamples();
    doc->m_thumbArea.DrawArea(doc->m_nThumbWidth, &doc->m_nThumbStart, &doc->m_nThumbEnd, inner, dc, t);

    const int B = m_rcThumbnail.bottom;
    const int64_t trigger = doc->GetTriggerAddr();
    if (layout->Record().I32(LayoutEntryField::kTriggerPoint) != 0 && trigger >= 0 && trigger <= N - 1) {
        const int x = inner.left + int(__int128(trigger) * Wi / (N - 1));
        const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, penWidth, kRed});
        dc.MoveTo(x, inner.top + 1);
        dc.LineTo(x, B - 1);
        dc.SelectPen(old);
    }
    doc->m_thumbLine.DrawLine(doc->m_nThumbWidth, &doc->m_nThumbCursor, inner, dc, penWidth);
    DrawStripSelection(dc, inner);

    // The range an FFT analysis reads: a bar two pixels high along the bottom.
    CTreeData* analysisNode = doc->GetAnalysisNode();
    CTreeObject* analysis = analysisNode ? analysisNode->Object() : nullptr;
    int64_t start = -1, end = -1;
    int32_t averages = 0;
    if (analysis && analysis->GetThumbnailRange(start, end, averages) && start >= 0 && end >= 0) {
        const int xs = int(__int128(std::clamp<int64_t>(start, 0, N - 1)) * Wi / (N - 1));
        const int xe = int(__int128(std::clamp<int64_t>(end, 0, N - 1)) * Wi / (N - 1));
        const COLORREF mark = averages > 0 ? kOrange : kRed;
        const int y = inner.top + Hi + 2;
        if (xs == xe) {
            dc.SetPixel(inner.left + xs, y, mark);
            dc.SetPixel(inner.left + xs, y - 1, mark);
        } else {
            const platform::Pen old = dc.SelectPen(platform::Pen{platform::PS_SOLID, t, mark});
            dc.MoveTo(inner.left + xs, y);
            dc.LineTo(inner.left + xe + 1, y);
            dc.MoveTo(inner.left + xs, y - 1);
            dc.LineTo(inner.left + xe + 1, y - 1);
            dc.SelectPen(old);
        }
    }
    return true;
}
