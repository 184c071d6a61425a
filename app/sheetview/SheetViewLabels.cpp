// CSheetDispView: where the labels of the selected sheet's channel entries
// stand, what they show, which one the mouse is on, and a channel entry
// switched to another channel of its device.

#include "app/sheetview/SheetDispView.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetKinds.h"
#include "app/sheetview/SheetPainter.h"
#include "app/sheetview/SheetViewDocument.h"
#include "app/draw/DrawStrings.h"
#include "app/draw/ScaleText.h"
#include "app/shell/TreeData.h"
#include "app/shell/ValueTexts.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "platform/core/Text.h"

#include <algorithm>

using platform::Point;
using platform::Rect;

namespace {

namespace F = SheetChannelField;

// The row of entry among the checked entries of its sheet (the drawing
// lists the labels of a sheet whose channels share one plot in that order).
int CheckedRow(const CTreeData& entry)
{
    const CTreeData* sheet = entry.Parent();
    int row = 0;
    // The walk stops at entry itself, so its own check does not count: of children checked,
    // unchecked and checked, the third gets row 1. An entry without a parent gets row 0.
    for (const CTreeData* c = sheet ? sheet->FirstChild() : nullptr; c && c != &entry; c = c->Next())
        if (c->GetCheck() != 0)
            ++row;
    return row;
}

// An entry without a parent counts as having a plot of its own.
bool SharesOnePlot(const CTreeData& entry)
{
    const CTreeData* sheet = entry.Parent();
    return sheet && sheet->Record().I32(SheetField::kOverlay) != 0;
}

// The scale-mode and pair offsets of an axis: the first (Y) or the second (an X-Y entry's X).
struct AxisFields {
    size_t mode, rangeHigh, rangeLow, fixedHigh, fixedLow;
};
// Reading (ScaleValueShown) and writing (ApplyScaleValue) both take their offsets from here, so
// the two cannot end up on different pairs.
AxisFields AxisOf(bool firstAxis)
{
    if (firstAxis)
        return {F::kScaleMode, F::kRangeHigh, F::kRangeLow, F::kFixedHigh, F::kFixedLow};
    return {F::kXScaleMode, F::kXRangeHigh, F::kXRangeLow, F::kXFixedHigh, F::kXFixedLow};
}

} // namespace

// Points on all four edges count as inside. An empty rectangle at (0, 0) would therefore still
// hold the point (0, 0), which is why the hit tests ask IsEmpty first.
bool CSheetDispView::PtInRectInclusive(int x, int y, const Rect& r)
{
    return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
}

Rect CSheetDispView::TextRect(Point at, int code, const std::string& text, int lineHeight) const
{
    // Half a line's height per byte: a double-byte character counts two.
    const int chars = int(platform::Utf8ToCp932(text).size());
    // The width multiplies before it halves, so an odd height loses at most half a pixel in total:
    // 3 bytes at height 11 give 16, not 15. PlaceTextRect also hands back a drawing format, which
    // is not needed for a hit rectangle.
    uint32_t format = 0;
    return PlaceTextRect(at.x, at.y, code, platform::Size{chars * lineHeight / 2, lineHeight}, &format);
}

// Places kept in m_textPlaces win; otherwise they are worked out from the band and plot rectangles
// stored in the entry's record. On false, out is left untouched, so callers must not use it then.
bool CSheetDispView::TextPlacesOf(const CTreeData& entry, TextPlaces& out) const
{
    if (auto kept = m_textPlaces.find(&entry); kept != m_textPlaces.end()) {
        out = kept->second;
        return true;
    }
    const Rect band = SheetPainter::LoadRect(entry, F::kBandRect);
    const Rect plot = SheetPainter::LoadRect(entry, F::kPlotRect);
    if (band.IsEmpty())
        return false; // not drawn yet
    const int unit = ScaleUnit();
    const bool shared = SharesOnePlot(entry);
    const int x = band.left + unit;
    switch (entry.Kind()) {
    case TreeKind::kYtChannel: {
        // The label height is a twelfth of the band's width divided by 8, held between the view's
        // font limits: a band 1152 wide gives 1152 / 12 / 8 = 12. The X-Y case below starts from a
        // seventh instead.
        const int h = std::clamp(band.Width() / 12 / 8, m_nSmallFont, m_nLargeFont);
        out.lineHeight = h;
        // Channels that share one plot stack their names, one line per checked entry: row 2 at
        // height 12 starts 24 below the band's top. With a band of its own the name stands at the
        // top.
        out.name = Point{x, band.top + (shared ? CheckedRow(entry) * h : 0)};
        // The upper end stands under the label line, the lower on the plot's bottom.
        out.upper = Point{x, std::min(plot.bottom, plot.top + h)};
        out.upperCode = 0;
        out.lower = Point{x, plot.bottom};
        out.lowerCode = 3;
        return true;
    }
    case TreeKind::kXyChannel: {
        const int h = std::clamp(band.Width() / 7 / 8, m_nSmallFont, m_nLargeFont);
        out.lineHeight = h;
        // An X-Y entry takes two lines, one for each axis text, hence 2 * h per row: row 1 at
        // height 12 starts at 24, and GetAxisLabelRect puts its second line at 36.
        out.name = Point{x, band.top + (shared ? CheckedRow(entry) * 2 * h : 0)};
        out.upper = Point{x, std::min(plot.bottom, plot.top + h)};
        out.upperCode = 0;
        out.lower = Point{x, plot.bottom};
        out.lowerCode = 3;
        // The X axis's ends hang one scale unit below the plot, at its left and right edges. The
        // Y-T case does not fill these fields, so ValueRect may be asked for the second axis on
        // X-Y entries alone.
        out.xLower = Point{plot.left, plot.bottom + unit};
        out.xLowerCode = 0;
        out.xUpper = Point{plot.right, plot.bottom + unit};
        out.xUpperCode = 2;
        return true;
    }
    default:
        return false;
    }
}

// The device index equal to the device count stands for the calculation channels. With 3 devices,
// 0 to 2 are devices, 3 is the calculation and 4 or more is refused, as are negative indices.
bool CSheetDispView::IsChannelDisplayable(int d, int c) const
{
    SheetViewDocument* doc = SheetDocument();
    if (!doc || d < 0 || c < 0)
        return false;
    const int devices = doc->SheetDeviceCount();
    if (d < devices) {
        CTreeData* node = doc->SheetDeviceNode(d);
        CDevice* device = node ? node->Device() : nullptr;
        // A device node counts only once it has both its device and its device data; the channel
        // must then lie below the device's channel count.
        return device && node->DeviceData() && c < device->GetAmpNum();
    }
    CCalc* calc = d == devices ? doc->SheetCalc() : nullptr;
    return calc && c < calc->GetCalcChNum();
}

// An X-Y entry draws one channel against another, so both pairs of device and channel must exist.
bool CSheetDispView::IsXyEntryDisplayable(const CTreeData& entry) const
{
    const CTreeRecord& r = entry.Record();
    return IsChannelDisplayable(r.I32(F::kDevice), r.I32(F::kChannel)) &&
           IsChannelDisplayable(r.I32(F::kXDevice), r.I32(F::kXChannel));
}

double CSheetDispView::ScaleValueShown(const CTreeData& entry, bool upper, bool firstAxis) const
{
    const CTreeRecord& r = entry.Record();
    const AxisFields a = AxisOf(firstAxis);
    const int mode = r.I32(a.mode);
    // Automatic and preset scaling both show the fixed pair; other modes show the range pair.
    if (mode == kScaleAuto || mode == kScalePreset)
        return r.F64(upper ? a.fixedHigh : a.fixedLow);
    return r.F64(upper ? a.rangeHigh : a.rangeLow);
}

void CSheetDispView::ApplyScaleValue(CTreeData& entry, bool upper, bool firstAxis, double value)
{
    CTreeRecord& r = entry.Record();
    const AxisFields a = AxisOf(firstAxis);
    // The value goes into the fixed pair because that is the pair ScaleValueShown reads in preset
    // mode, which the next line switches to. Writing the range pair would leave the typed value
    // out of sight.
    r.SetF64(upper ? a.fixedHigh : a.fixedLow, value);
    r.SetI32(a.mode, kScalePreset);
    entry.MarkDocumentModified();
}

std::string CSheetDispView::GetScaleValueText(const CTreeData& entry, bool upper, bool firstAxis, int* code) const
{
    // code is optional and tells the four texts apart: 1 Y upper, 2 Y lower, 3 X upper, 4 X lower.
    // These are not the codes the hit tests return.
    if (code)
        *code = firstAxis ? (upper ? 1 : 2) : (upper ? 3 : 4);
    std::string text;
    return FormatMeasuredValue(text, ScaleValueShown(entry, upper, firstAxis), 4, 0);
}

// Gives an empty rectangle for an entry of another kind, for a channel that is not there and for
// an entry not drawn yet; HitTestChannelLabels takes that as no hit.
Rect CSheetDispView::GetNameLabelRect(const CTreeData& entry) const
{
    TextPlaces at;
    const CTreeRecord& r = entry.Record();
    if (entry.Kind() != TreeKind::kYtChannel || !IsChannelDisplayable(r.I32(F::kDevice), r.I32(F::kChannel)) ||
        !TextPlacesOf(entry, at))
        return {};
    return TextRect(at.name, 0, entry.Name(), at.lineHeight);
}

// The rectangle is measured from the very text GetScaleValueText formats, so it grows and shrinks
// with the value shown.
Rect CSheetDispView::ValueRect(const CTreeData& entry, bool upper, bool firstAxis) const
{
    TextPlaces at;
    if (!TextPlacesOf(entry, at))
        return {};
    const Point p = firstAxis ? (upper ? at.upper : at.lower) : (upper ? at.xUpper : at.xLower);
    const int code = firstAxis ? (upper ? at.upperCode : at.lowerCode) : (upper ? at.xUpperCode : at.xLowerCode);
    return TextRect(p, code, GetScaleValueText(entry, upper, firstAxis), at.lineHeight);
}

Rect CSheetDispView::GetUpperValueRect(const CTreeData& entry) const
{
    const CTreeRecord& r = entry.Record();
    if (entry.Kind() != TreeKind::kYtChannel || !IsChannelDisplayable(r.I32(F::kDevice), r.I32(F::kChannel)))
        return {};
    return ValueRect(entry, true, true);
}

Rect CSheetDispView::GetLowerValueRect(const CTreeData& entry) const
{
    const CTreeRecord& r = entry.Record();
    if (entry.Kind() != TreeKind::kYtChannel || !IsChannelDisplayable(r.I32(F::kDevice), r.I32(F::kChannel)))
        return {};
    return ValueRect(entry, false, true);
}

Rect CSheetDispView::GetAxisLabelRect(const CTreeData& entry, int n) const
{
    TextPlaces at;
    if (entry.Kind() != TreeKind::kXyChannel || !TextPlacesOf(entry, at))
        return {};
    // Line n shows the first text (the X pair's) for even n, the second for odd n, after its "X=" or "Y=".
    const size_t offset = n % 2 == 0 ? F::kXName : F::kYName;
    const std::string_view name = platform::RawField(entry.Record().data() + offset, F::kNameSize);
    const int h = at.lineHeight;
    // The 2 is for the "X=" or "Y=" in front. The name is measured in its stored bytes, with no
    // conversion first: 4 bytes at height 12 give (4 + 2) * 12 / 2 = 36.
    const int w = int(name.size() + 2) * h / 2;
    const int top = at.name.y + (n % 2) * h;
    return Rect{at.name.x, top, at.name.x + w, top + h};
}

// The four X-Y getters map to axis ends like this: Bottom is the X axis's lower end, Left its
// upper end, Right the Y axis's lower end and Top its upper end. Callers rely on this mapping, not
// on the words.
Rect CSheetDispView::GetXYValueRectBottom(const CTreeData& entry) const
{
    return entry.Kind() == TreeKind::kXyChannel ? ValueRect(entry, false, false) : Rect{};
}

Rect CSheetDispView::GetXYValueRectLeft(const CTreeData& entry) const
{
    return entry.Kind() == TreeKind::kXyChannel ? ValueRect(entry, true, false) : Rect{};
}

Rect CSheetDispView::GetXYValueRectRight(const CTreeData& entry) const
{
    return entry.Kind() == TreeKind::kXyChannel ? ValueRect(entry, false, true) : Rect{};
}

Rect CSheetDispView::GetXYValueRectTop(const CTreeData& entry) const
{
    return entry.Kind() == TreeKind::kXyChannel ? ValueRect(entry, true, true) : Rect{};
}

CTreeData* CSheetDispView::SelectedEntryOf(int32_t kind) const
{
    // Labels are those of the selected entry of a sheet that is shown.
    SheetViewDocument* doc = SheetDocument();
    CTreeData* selected = doc ? doc->SheetSelectedNode() : nullptr;
    // The sheet above the entry must be checked; the entry's own check is left to the hit tests.
    if (!selected || selected->Kind() != kind || !selected->Parent() || selected->Parent()->GetCheck() == 0)
        return nullptr;
    return selected;
}

// Returns 0 for no label, 1 for the name, 4 for the lower value and 5 for the upper. The row and
// entry members are written on a hit alone and keep their former values on a miss, so callers must
// look at the code before they use them.
int CSheetDispView::HitTestChannelLabels(Point p)
{
    CTreeData* selected = SelectedEntryOf(TreeKind::kYtChannel);
    if (!selected)
        return 0;
    // The selected entry's switch decides for the whole walk, also for the other entries that
    // share its plot.
    const bool values = selected->Record().I32(F::kScaleTexts) != 0;
    const bool shared = SharesOnePlot(*selected);
    auto hits = [&](const Rect& r) { return !r.IsEmpty() && PtInRectInclusive(p.x, p.y, r); };
    int row = 0;
    // The walk begins at the selected entry, so row 0 is the first checked entry from there on,
    // not the sheet's first.
    for (CTreeData* c = selected; c; c = c->Next()) {
        if (c->GetCheck() == 0 || c->Kind() != TreeKind::kYtChannel)
            continue;
        int code = 0;
        // Where labels overlap, the first one tested wins: the name before the lower value, the
        // lower before the upper.
        if (hits(GetNameLabelRect(*c)))
            code = 1;
        else if (values && hits(GetLowerValueRect(*c)))
            code = 4;
        else if (values && hits(GetUpperValueRect(*c)))
            code = 5;
        if (code) {
            m_nHitLabelRow = row;
            m_pHitLabelEntry = c;
            return code;
        }
        // One band per channel: only the selected channel's labels are in it.
        if (!shared)
            return 0;
        ++row;
    }
    return 0;
}

// Returns 0 for no label, 1 for an axis text, with the axis in m_nHitLabelAxis, and 2 to 5 for the
// scale values. As in HitTestChannelLabels, a miss leaves the hit members as they were.
int CSheetDispView::HitTestXYLabels(Point p)
{
    CTreeData* selected = SelectedEntryOf(TreeKind::kXyChannel);
    if (!selected)
        return 0;
    const bool values = selected->Record().I32(F::kScaleTexts) != 0;
    const bool shared = SharesOnePlot(*selected);
    auto hits = [&](const Rect& r) { return !r.IsEmpty() && PtInRectInclusive(p.x, p.y, r); };
    int row = 0;
    for (CTreeData* c = selected; c; c = c->Next()) {
        if (c->Kind() != TreeKind::kXyChannel)
            continue;
        // An entry whose channels are not there makes the sheet's labels unreliable.
        if (!IsXyEntryDisplayable(*c))
            return 0;
        if (c->GetCheck() == 0)
            continue;
        for (int axis = 0; axis < 2; ++axis)
            if (hits(GetAxisLabelRect(*c, axis))) {
                m_nHitLabelRow = row;
                m_nHitLabelAxis = axis;
                m_pHitLabelEntry = c;
                return 1;
            }
        if (values) {
            // The order is a contract: index i goes out as code 2 + i, and EditXyLabel turns it
            // back into an axis and an end. A changed order would edit the wrong value.
            const Rect rects[4] = {GetXYValueRectBottom(*c), GetXYValueRectLeft(*c), GetXYValueRectRight(*c),
                                   GetXYValueRectTop(*c)};
            for (int i = 0; i < 4; ++i)
                if (hits(rects[i])) {
                    m_nHitLabelRow = row;
                    m_pHitLabelEntry = c;
                    return 2 + i;
                }
        }
        if (!shared)
            return 0;
        ++row;
    }
    return 0;
}

// ---- channel change ------------------------------------------------------------------------

std::string CSheetDispView::ChannelChangeLabel(int device, int channel, int deviceCount)
{
    // Numbers are shown from 1: device 0 with channel 4 reads "No1:CH5". The index equal to
    // deviceCount gets the calculation text instead, and a negative channel leaves just the part
    // up to the colon.
    std::string label = device == deviceCount ? DrawString(IDS_CALCULATION) + ":" : "No" + std::to_string(device + 1) + ":";
    if (channel >= 0)
        label += "CH" + std::to_string(channel + 1);
    return label;
}

// Keeps the entry's device and changes its channel. The name is built anew from both, so a name
// typed in before is replaced. The channel is stored without a range check.
void CSheetDispView::SetChannelOfNode(CTreeData& node, int channel)
{
    SheetViewDocument* doc = SheetDocument();
    CTreeRecord& r = node.Record();
    r.SetI32(F::kChannel, channel);
    const int devices = doc ? doc->SheetDeviceCount() : 0;
    // The name field keeps 63 bytes and its NUL; a cut never splits a character.
    node.SetName(ChannelChangeLabel(r.I32(F::kDevice), channel, devices));
    node.FixNameDbcsTail();
    node.MarkDocumentModified();
    Invalidate(false);
    // Paints at once instead of waiting for the next paint message, so the new channel shows as
    // soon as the command returns.
    UpdateWindow();
}

// Gives -1 when nothing is remembered or the remembered object is not a channel entry.
int CSheetDispView::GetCurrentChannel() const
{
    const CTreeData* node = m_pRememberedObject;
    if (!node || !SheetKind::IsSheetChannel(node->Kind()))
        return -1;
    return node->Record().I32(F::kChannel);
}
