/*
 * Paints a vertical value scale in one owner-drawn control that fills the window. The setters
 * store the range, unit, current value and held extremes, and some of them ask for a repaint; Draw
 * then works everything out again from those members, so nothing drawn is kept between calls.
 * ValueToY maps the values to rows for the band, the line and the texts alike.
 */
#include "framework/dialogs/ConfirmDlg.h"

#include <QWidget>

#include <algorithm>

#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogStrings.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::COLORREF;
using platform::Rect;

namespace {
constexpr COLORREF kBandFill = 0xFFA4A4;
constexpr COLORREF kBandOutline = 0xFF0000;
constexpr COLORREF kRed = 0x0000FF;
constexpr int kWidth = 200;
constexpr int kHeight = 300;
} // namespace

CConfirmDlg::CConfirmDlg(platform::MessageTarget* parent) : CChildDlg(parent) {}

// The drawing callback holds this object's address, so the window goes while the members it reads
// still exist.
CConfirmDlg::~CConfirmDlg() { Dialog::DestroyWindow(); }

bool CConfirmDlg::Create(platform::MessageTarget* parent)
{
    return CreateChild(parent);
}

void CConfirmDlg::OnCreateControls()
{
    AddControl(IDC_SCALE, platform::ControlKind::Static);
    MoveControl(IDC_SCALE, Rect{0, 0, kWidth, kHeight});
    SetOwnerDraw(IDC_SCALE, [this](platform::DrawContext& dc, const platform::DrawItemInfo& item) { Draw(dc, item.rect); });
    if (QWidget* w = Widget())
        w->setFixedSize(kWidth, kHeight);
}

bool CConfirmDlg::OnInitDialog()
{
    m_captionUnit = DlgString(IDS_UNIT);
    m_captionFullScale = DlgString(IDS_FULL_SCALE_AREA);
    m_captionOutMax = DlgString(IDS_OUTPUT_MAX);
    m_captionOutMin = DlgString(IDS_OUTPUT_MIN);
    // A format set before the window was created is kept; the default text only fills an empty
    // one.
    if (m_format.empty())
        m_format = DlgString(IDS_VALUE_FORMAT);
    return false;
}

void CConfirmDlg::OnSize(int width, int height)
{
    if (HasControl(IDC_SCALE))
        MoveControl(IDC_SCALE, Rect{0, 0, width, height});
}

void CConfirmDlg::Repaint()
{
    if (IsCreated())
        Invalidate(IDC_SCALE);
}

void CConfirmDlg::SetRange(double max, double min)
{
    m_rangeMax = max;
    m_rangeMin = min;
    Repaint();
}

void CConfirmDlg::SetUnit(const char* unit)
{
    m_unit = unit ? unit : "";
    Repaint();
}

void CConfirmDlg::DispVal(double value)
{
    m_value = value;
    Repaint();
}

// Does not repaint: call it before DispVal, whose repaint then shows the new band together with
// the new value.
void CConfirmDlg::SetMaxMinVal(double max, double min)
{
    m_heldMax = max;
    m_heldMin = min;
}

void CConfirmDlg::SetConversionOn(int on) { m_conversionOn = on; }
void CConfirmDlg::ClearMaxMinVal() { m_heldMax = m_heldMin = 0.0; }

void CConfirmDlg::SetValueFormatStr(const char* format)
{
    // Null or empty text leaves the current format in place.
    if (format && *format)
        m_format = format;
}

// Maps a value to a pixel row, the range's minimum at bottom. With range -100 to 100, top 50 and
// bottom 250, one unit is one row: 30 gives 250 - 130 = 120, and 150 is held to 100 and gives 50.
int CConfirmDlg::ValueToY(double value, int top, int bottom) const
{
    const double span = m_rangeMax - m_rangeMin;
    // An empty range would divide by zero; one row per unit is used instead, and the clamp below
    // then puts every value on bottom.
    const double perUnit = double(bottom - top) / (span > 0 ? span : 1.0);
    // std::clamp needs its lower bound first, hence the min and max of the two ends.
    value = std::clamp(value, std::min(m_rangeMin, m_rangeMax), std::max(m_rangeMin, m_rangeMax));
    return bottom - static_cast<int>((value - m_rangeMin) * perUnit);
}

void CConfirmDlg::Draw(platform::DrawContext& dc, const Rect& client)
{
    dc.FillSolidRect(client, platform::GetSysColor(platform::COLOR_BTNFACE));
    const char* format = m_format.empty() ? "%12.4f" : m_format.c_str();
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    const int lineHeight = dc.GetTextExtent("W").cy;
    const int labelWidth = std::max(dc.GetTextExtent("-999999.0000").cx, dc.GetTextExtent("[WWWWWWWWW]").cx);
    // Two caption lines, then the scale.
    const int top = 2 * lineHeight + 24;
    const int bottom = client.bottom - 16;
    const int scaleLeft = 8 + labelWidth + 6;
    const int scaleRight = scaleLeft + 24;
    dc.SetTextColor(0);
    dc.TextOut(4, 2, DlgString(m_conversionOn ? IDS_CURRENT_OUTPUT_VALUE : IDS_CURRENT_INPUT_VALUE));
    dc.TextOut(4, 2 + lineHeight, m_captionFullScale + " [" + m_unit + "]");
    // Too low a window leaves no room for a scale: only the captions are drawn, and the background
    // mode must be put back on this way out too.
    if (bottom <= top) {
        dc.SetBkMode(oldMode);
        return;
    }
    // Range texts beside the ends of the scale, right-aligned in the label column.
    const Rect maxText{4, top - lineHeight / 2, 4 + labelWidth, top + lineHeight / 2 + 1};
    const Rect minText{4, bottom - lineHeight / 2, 4 + labelWidth, bottom + lineHeight / 2 + 1};
    dc.DrawText(FormatDialogNumber(m_rangeMax, format), maxText, platform::DT_RIGHT | platform::DT_SINGLELINE);
    dc.DrawText(FormatDialogNumber(m_rangeMin, format), minText, platform::DT_RIGHT | platform::DT_SINGLELINE);
    dc.FillSolidRect(Rect{scaleLeft, top, scaleRight, bottom + 1}, 0xFFFFFF);
    dc.FrameRect(Rect{scaleLeft, top, scaleRight, bottom + 1}, platform::Brush::SolidOf(0));
    dc.FillSolidRect(Rect{scaleLeft - 4, top, scaleRight + 4, top + 1}, 0);
    dc.FillSolidRect(Rect{scaleLeft - 4, bottom, scaleRight + 4, bottom + 1}, 0);
    // The band of the values seen.
    const int yMax = ValueToY(m_heldMax, top, bottom);
    const int yMin = ValueToY(m_heldMin, top, bottom);
    // The row added at the end keeps the band at least one row high when both held values are
    // equal.
    const Rect band{scaleLeft + 1, std::min(yMax, yMin), scaleRight - 1, std::max(yMax, yMin) + 1};
    dc.FillSolidRect(band, kBandFill);
    dc.FrameRect(band, platform::Brush::SolidOf(kBandOutline));
    // Tests the value itself, not its row: ValueToY has already pulled an outside value to the end
    // of the scale, where only the colour tells it apart.
    auto inRange = [this](double v) { return v >= m_rangeMin && v <= m_rangeMax; };
    const int textLeft = scaleRight + 6;
    const Rect textColumn{textLeft, 0, client.right - 2, 0};
    auto writeBeside = [&](double value, int y, COLORREF color) {
        dc.SetTextColor(color);
        const Rect at{textColumn.left, y - lineHeight / 2, textColumn.right, y + lineHeight / 2 + 1};
        dc.DrawText(FormatDialogNumber(value, format), at, platform::DT_LEFT | platform::DT_SINGLELINE);
    };
    // The current value's line. Its text keeps a line of room above and
    // below within the window, and the held values' texts stay a line
    // clear of it: close or equal values never write over one another.
    const bool out = !inRange(m_value);
    const int y = ValueToY(m_value, top, bottom);
    const int firstText = lineHeight / 2 + 1;
    const int lastText = client.bottom - lineHeight / 2 - 1;
    // With a line height of 16 and a client bottom of 300, firstText is 9 and lastText 291, so
    // yText stays within 25 to 275. The inner max keeps the clamp's bounds in order in a very low
    // window.
    const int yText = std::clamp(y, firstText + lineHeight, std::max(firstText + lineHeight, lastText - lineHeight));
    // In that window, with all three values at the range's minimum (row 284), the texts land on
    // rows 259, 275 and 291, one line apart.
    writeBeside(m_heldMax, std::max(firstText, std::min(yMax - lineHeight / 2, yText - lineHeight)),
                inRange(m_heldMax) ? kBandOutline : kRed);
    writeBeside(m_heldMin, std::min(lastText, std::max(yMin + lineHeight / 2, yText + lineHeight)),
                inRange(m_heldMin) ? kBandOutline : kRed);
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, out ? 2 : 1, out ? kRed : 0});
    // The line is drawn at y, not yText: a text may be moved to stay readable, but the mark keeps
    // the value's true place.
    dc.MoveTo(scaleLeft - 6, y);
    dc.LineTo(scaleRight + 6, y);
    dc.SelectPen(oldPen);
    writeBeside(m_value, yText, out ? kRed : 0);
    dc.SetTextColor(0);
    dc.SetBkMode(oldMode);
}
