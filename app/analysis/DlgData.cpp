/*
 * Shows a small tool window that reads out the two cursors of one sheet: their times and distance,
 * then one row per checked channel with its values at both cursors, their difference and the unit.
 * No text is kept between paints: Paint calls TimeTexts and Rows, which take the cursor positions
 * from the sheet node's record and the samples from the document's display-data caches. A caller
 * that moved a cursor therefore only needs Refresh, which invalidates the canvas. Paint and
 * OnVScroll share the scroll position: Paint sets the range and shifts the drawing, OnVScroll
 * steps within that range. Closing hides the window and leaves its place in the document.
 */
#include "app/analysis/DlgData.h"

#include "app/sheetview/SheetChannels.h"
#include "app/sheetview/SheetFields.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/DrawPrimitives.h"
#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <limits>

using platform::DrawContext;
using platform::Rect;

namespace {

constexpr int kDefaultWidth = 420;
constexpr int kDefaultHeight = 240;

// Numeric cells show four decimals; Rows passes the same 4 to FormatMeasuredValue so that both
// kinds of text match.
std::string Fixed4(double v) { return FixedValueText(v, 4); }

} // namespace

// The drawn client of the dialog: the read-out with its vertical scroll bar.
class CDlgData::Canvas : public platform::Window {
public:
    // This white has to agree with the fill in Paint and with the background Rows gives to
    // VisibleColour, or the colour check is made against the wrong ground.
    explicit Canvas(CDlgData& owner) : m_owner(owner) { SetBackgroundColor(0xFFFFFF); }
    void OnPaint(DrawContext& dc) override
    {
        const Rect rc = GetClientRect();
        m_owner.Paint(dc, rc.Width(), rc.Height());
    }
    void OnVScroll(int code, int pos) override { m_owner.OnVScroll(code, pos); }
    void OnLButtonDown(uint32_t, platform::Point) override { m_owner.OnMouseDown(); }
    void OnLButtonUp(uint32_t, platform::Point) override { m_owner.OnMouseUp(); }

private:
    CDlgData& m_owner;
};

// The canvas is made in the initialiser list because OnCreateControls dereferences it. An empty
// m_rcDataPlace means that no earlier read-out has left a place, and the default one is worked out
// below.
CDlgData::CDlgData(CAnalyseDoc& doc, CTreeData& sheet, platform::View* view)
    : platform::Dialog(AnalyseString(IDS_ANA_CURSOR_VIEW)), m_pDoc(&doc), m_pSheetNode(&sheet), m_pView(view),
      m_canvas(std::make_unique<Canvas>(*this)), m_rcPlace(doc.m_rcDataPlace)
{
    Create();
    QWidget* w = Widget();
    if (!w)
        return;
    // A small window of its own over the analysis window.
    QWidget* parent = view && view->Widget() ? view->Widget()->window() : nullptr;
    // Qt hides a widget when its parent is set, so the show at the end has to come after this.
    // Qt::Tool keeps the window above its parent, and WA_ShowWithoutActivating leaves the keyboard
    // focus where it was.
    w->setParent(parent, Qt::Tool);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (m_rcPlace.IsEmpty()) {
        // The bottom right of the analysis view, clear of the furniture at its top.
        QWidget* v = view ? view->Widget() : nullptr;
        // With the view's bottom right corner at (1000, 800) on the screen, the window covers 550
        // to 970 across and 530 to 770 down, 30 pixels clear of both edges.
        const QPoint corner = v ? v->mapToGlobal(QPoint(v->width(), v->height())) : QPoint(kDefaultWidth, kDefaultHeight);
        m_rcPlace = Rect{corner.x() - kDefaultWidth - 30, corner.y() - kDefaultHeight - 30, corner.x() - 30,
                         corner.y() - 30};
    }
    w->setGeometry(m_rcPlace.left, m_rcPlace.top, m_rcPlace.Width(), m_rcPlace.Height());
    w->show();
}

// The dialog's window goes first, while the canvas it holds as a control still exists; the canvas
// is released after it.
CDlgData::~CDlgData()
{
    DestroyWindow();
    m_canvas.reset();
}

void CDlgData::OnCreateControls()
{
    AddWindow(IDC_READOUT, *m_canvas);
    if (QWidget* c = m_canvas->Widget())
        c->setMinimumSize(200, 120);
}

bool CDlgData::OnInitDialog()
{
    // The sheet's name is added only to a title that has text, as in "Title( Sheet )"; an empty
    // title stays empty.
    std::string title = AnalyseString(IDS_ANA_CURSOR_VIEW);
    if (!title.empty())
        title += "( " + m_pSheetNode->Name() + " )";
    SetTitle(title);
    m_bMouseDown = 0;
    return true;
}

void CDlgData::OnCancel()
{
    // The window only hides here (this runs inside its own close handling);
    // the document lets the object go later.
    Close();
}

void CDlgData::Close()
{
    // From here on Refresh and FollowWindow do nothing, so a change of the active window cannot
    // bring a closed read-out back. The flag is set even when there is no widget.
    m_closed = true;
    if (QWidget* w = Widget()) {
        // The next read-out dialog opens where the user left this one.
        if (w->isVisible()) {
            // The place is taken only from a visible window, so closing twice, or closing while
            // FollowWindow has it hidden, keeps the stored one. Right and bottom are built from
            // width and height because QRect::right() is one less: left 550 and width 420 must
            // give 970, not 969, or the window would shrink by a pixel at each reopening.
            const QRect g = w->geometry();
            m_pDoc->m_rcDataPlace = Rect{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        }
        w->hide();
    }
}

void CDlgData::Refresh()
{
    if (!m_closed && m_canvas)
        m_canvas->Invalidate(false);
}

void CDlgData::FollowWindow(bool active)
{
    // The window is shown and hidden along with the analysis window; a call that changes nothing
    // returns before it touches the widget.
    QWidget* w = Widget();
    if (m_closed || !w || w->isVisible() == active)
        return;
    w->setVisible(active);
}

void CDlgData::OnMouseUp()
{
    // A release that finds the flag clear repaints the analysis view, not this read-out. The flag
    // is cleared after the test, so the order of the two statements matters.
    if (!m_bMouseDown && m_pView)
        m_pView->Invalidate(false);
    m_bMouseDown = 0;
}

// ---- texts -----------------------------------------------------------------------------------

std::string CDlgData::TimeText(int64_t sample, int64_t interval, int unit)
{
    // Positions and intervals of long recordings overflow 32 bits; anything
    // beyond 64 bits is shown at the limit.
    const __int128 t = __int128(sample) * interval;
    // The product of two 64-bit numbers fits in 128 bits, so the limits can be tested after
    // multiplying. Sample 5000 at interval 20 with unit -1 gives "100000 us"; a unit other than
    // -1, 0 or 1 gives the bare number.
    const int64_t value = t > std::numeric_limits<int64_t>::max()   ? std::numeric_limits<int64_t>::max()
                          : t < std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::min()
                                                                    : int64_t(t);
    const char* suffix = unit == -1 ? " us" : unit == 0 ? " ms" : unit == 1 ? " s" : "";
    return std::to_string(value) + suffix;
}

std::array<std::string, 3> CDlgData::TimeTexts() const
{
    const CTreeRecord& r = m_pSheetNode->Record();
    // The difference of two 64-bit positions can need 65 bits, so it is taken in 128 and limited
    // before TimeText multiplies it by the interval, where it may be limited again.
    const int64_t a = r.I64(SheetField::kCursorA), b = r.I64(SheetField::kCursorB);
    const int64_t interval = m_pDoc->GetSamplingDisp();
    const int unit = m_pDoc->GetSamplingDispUnit();
    const __int128 diff = __int128(b) - a;
    const int64_t d = diff > std::numeric_limits<int64_t>::max()   ? std::numeric_limits<int64_t>::max()
                      : diff < std::numeric_limits<int64_t>::min() ? std::numeric_limits<int64_t>::min()
                                                                   : int64_t(diff);
    return {TimeText(a, interval, unit), TimeText(b, interval, unit), TimeText(d, interval, unit)};
}

std::vector<CDlgData::Row> CDlgData::Rows() const
{
    std::vector<Row> rows;
    const CTreeRecord& sr = m_pSheetNode->Record();
    const int64_t a = sr.I64(SheetField::kCursorA), b = sr.I64(SheetField::kCursorB);
    for (const CTreeData* entry = m_pSheetNode->FirstChild(); entry; entry = entry->Next()) {
        // Unchecked channels get no row, while a checked one gets a row even if it is missing or
        // was off. Paint relies on this: it sizes the scroll range by CountCheckedChildren but
        // draws as many rows as are returned here.
        if (entry->GetCheck() == 0)
            continue;
        const int d = entry->Record().I32(SheetChannelField::kDevice);
        const int c = entry->Record().I32(SheetChannelField::kChannel);
        const SheetChannelSource source = ResolveSheetChannel(*m_pDoc, d, c);
        Row row;
        if (source.missing) {
            // A channel beyond the device's table, or one the calculation
            // manager does not have: placeholders in black.
            row.cells = {kNoValue, kNoValue, kNoValue, kNoUnit};
            rows.push_back(row);
            continue;
        }
        // On the window's white, a channel coloured white is shown in a shade that shows.
        row.colour = VisibleColour(source.colour, 0xFFFFFF);
        // Colour and unit are set before the tests below, so a channel without values still shows
        // its unit.
        row.cells[3] = source.unit;
        DispDevData* cache = source.calc ? m_pDoc->GetCalcDispData() : m_pDoc->GetDispData(d);
        // A channel that was off recorded nothing: its cells stay empty.
        const bool recorded = source.calc || m_pDoc->GetAmpEnable(d, c + 1) != 0;
        // (The calculation cache takes the manager's channels on its first read.)
        if (cache && recorded && c >= 0 && (source.calc || c < cache->GetChannelCount())) {
            DISP_SAMPLE s1, s2;
            // The cache takes the 0-based channel c, whereas GetAmpEnable above is asked with the
            // channel number c + 1. GetSample takes the display-data lock itself while it reads.
            cache->GetSample(s1, a, c);
            cache->GetSample(s2, b, c);
            // A sample that is no value (a formula's error, no data) says
            // so, as the data table says it, instead of passing for 0.
            const auto text = [](const DISP_SAMPLE& s) {
                std::string out;
                return s.result == VALUE_VALID ? Fixed4(s.upper) : FormatMeasuredValue(out, s.upper, 4, s.result);
            };
            row.cells[0] = text(s1);
            // The difference needs two valid samples: 1.25 and 3.5 give "2.2500", but an error at
            // either cursor gives the placeholder instead of a number computed from it.
            row.cells[1] = text(s2);
            row.cells[2] = s1.result == VALUE_VALID && s2.result == VALUE_VALID ? Fixed4(s2.upper - s1.upper)
                                                                                : std::string(kNoValue);
        }
        rows.push_back(row);
    }
    return rows;
}

// ---- painting and scrolling ---------------------------------------------------------------------

int CDlgData::ScrollMax() const { return m_canvas ? m_canvas->GetScrollInfo(platform::SB_VERT).max : 0; }

void CDlgData::SetClientSize(int width, int height)
{
    if (QWidget* c = m_canvas->Widget())
        c->resize(width, height);
}

void CDlgData::Paint(DrawContext& dc, int width, int height)
{
    int W = width, H = height;
    const int n = m_pSheetNode->CountCheckedChildren();
    // H - 10 is divided into eighths: three for the times, one for the header and four for
    // channels. With H = 250 an eighth is 30 pixels; six channels end at 10 * 30 + 10 = 310, which
    // is 60 below the window, and 240 * 2 / 8 gives the range 60. Exactly four channels fit, with
    // range 0.
    if (n >= 4) {
        // More rows than fit: the read-out scrolls over the rest.
        m_canvas->SetScrollRange(platform::SB_VERT, 0, (H - 10) * (n - 4) / 8, true);
        // Setting the range can bring up the scroll bar and narrow the canvas, so the size is read
        // again before anything is laid out.
        const Rect rc = m_canvas->GetClientRect();
        if (!rc.IsEmpty()) {
            W = rc.Width();
            H = rc.Height();
        }
    }
    // The fill comes before the origin is shifted, so it covers the visible area at any scroll
    // position.
    dc.FillSolidRect(Rect{0, 0, W, H}, 0xFFFFFF);
    // The scroll position is a pixel offset: at 60 the drawing moves up by 60, and the code below
    // can use unscrolled coordinates throughout.
    const platform::Point oldOrigin = dc.SetViewportOrg(0, -m_nScrollPos);
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, 0x000000});
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const platform::COLORREF oldColour = dc.SetTextColor(0x000000);
    auto rowY = [H](int i) { return (H - 10) * i / 8; };
    auto line = [&dc](int x1, int y1, int x2, int y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    auto cell = [&dc](const std::string& text, int left, int top, int right, int bottom) {
        // DT_NOPREFIX draws an ampersand in a text as it is instead of underlining the next
        // character.
        dc.DrawText(text, Rect{left, top, right, bottom},
                    platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE | platform::DT_NOPREFIX);
    };

    // Upper block: the cursors' times.
    for (int i = 1; i <= 3; ++i)
        line(0, rowY(i), W, rowY(i));
    line(W / 4, 0, W / 4, rowY(3));
    const std::array<std::string, 3> times = TimeTexts();
    const char* names[3] = {"X1", "X2", "|X2-X1|"};
    for (int i = 0; i < 3; ++i) {
        cell(names[i], 0, rowY(i), W / 4, rowY(i + 1));
        cell(times[size_t(i)], W / 4, rowY(i), W, rowY(i + 1));
    }

    // Lower block, 10 pixels down: one row per checked channel.
    const std::vector<Row> rows = Rows();
    const int last = int(rows.size()) + 4;
    auto lowY = [&](int i) { return rowY(i) + 10; };
    for (int i = 3; i <= last; ++i)
        line(0, lowY(i), W, lowY(i));
    for (int x : {W / 4, W / 2, 3 * W / 4})
        line(x, lowY(3), x, lowY(last));
    const int columns[5] = {0, W / 4, W / 2, 3 * W / 4, W};
    const std::string header[4] = {"y1", "y2", "y2-y1", AnalyseString(IDS_ANA_Y_UNITS)};
    for (int k = 0; k < 4; ++k)
        cell(header[k], columns[k], lowY(3), columns[k + 1], lowY(4));
    for (size_t r = 0; r < rows.size(); ++r) {
        dc.SetTextColor(rows[r].colour);
        const int i = int(r) + 4;
        for (int k = 0; k < 4; ++k)
            cell(rows[r].cells[size_t(k)], columns[k], lowY(i), columns[k + 1], lowY(i + 1));
        dc.SetTextColor(0x000000);
    }
    // The caller's drawing context gets back the colour, mode, pen and origin it came with.
    dc.SetTextColor(oldColour);
    dc.SetBkMode(oldMode);
    dc.SelectPen(oldPen);
    dc.SetViewportOrg(oldOrigin.x, oldOrigin.y);
}

void CDlgData::OnVScroll(int code, int pos)
{
    using namespace platform;
    // The limits are those Paint set last, so they follow the number of checked channels and the
    // height at that paint.
    const ScrollInfo info = m_canvas->GetScrollInfo(SB_VERT);
    const int low = info.min, high = info.max;
    int target = m_nScrollPos;
    bool clampedStep = false;
    // Steps are in pixels, 1 for a line and 10 for a page. At 20 in a range of 0 to 60, a page
    // down wants 30, which lies inside and becomes the target.
    auto step = [&](int delta) {
        const int wanted = m_nScrollPos + delta;
        if (wanted < low || wanted > high) {
            // Past an end: the position goes to that end, nothing scrolls.
            target = wanted < low ? low : high;
            clampedStep = true;
        } else {
            target = wanted;
        }
    };
    switch (code) {
    case SB_LINEUP: step(-1); break;
    case SB_LINEDOWN: step(1); break;
    case SB_PAGEUP: step(-10); break;
    case SB_PAGEDOWN: step(10); break;
    case SB_THUMBTRACK: target = pos; break;
    case SB_TOP: target = low; break;
    case SB_BOTTOM: target = high; break;
    default: return; // thumb position and end of scrolling change nothing
    }
    m_nScrollPos = target;
    if (!clampedStep) {
        m_canvas->SetScrollPos(SB_VERT, m_nScrollPos);
        m_canvas->Invalidate(false);
    }
}
