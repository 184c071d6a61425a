// CAnalyseDispView: digital and bar sheets, one row (or column) per channel
// with its label and its value at the window's current position: large
// digits or a bit pattern on a digital sheet, a bar or dial on a bar sheet.

#include "app/analysis/AnalyseDispView.h"

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseSheetPass.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DispDevData.h"
#include "app/draw/MeterDrawing.h"
#include "app/shell/TreeData.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "platform/ui/DrawContext.h"

#include <algorithm>

using platform::COLORREF;
using platform::DrawContext;
using platform::Rect;

using namespace SheetColour;

// Divides the channel area into one band per entry, then for each entry stores the band, draws its
// separator and selection frame, writes its label and draws its value at pass.range.current.
// ResolveChannel supplies the colour, unit, cache and index, and an entry with nothing to draw
// stops after its label. A digital sheet ends each entry with fitted text. A bar sheet goes on to
// choose a range and decimals and hands them to DrawValueObject in a MeterInput. Drawing also
// changes the entries' records: they receive the band and, for a bar without a fixed range, the
// channel's own range.
void CAnalyseDispView::DrawDigitalOrBarSheet(SheetPass& pass)
{
    DrawContext& dc = pass.dc;
    CTreeData& sheet = pass.sheet;
    const bool bar = sheet.Kind() == TreeKind::kBarSheet;
    const CTreeRecord& sheetRec = sheet.Record();
    const std::vector<CTreeData*>& entries = pass.painter.Channels();
    const int count = int(entries.size());
    // Columns need a bar sheet as well as the layout value 1; a digital sheet holding that value
    // still gets rows.
    const bool columns = bar && sheetRec.I32(SheetField::kBarLayout) == 1;
    const std::vector<Rect> bands = columns ? pass.painter.Columns(count) : pass.painter.Rows(count, false);
    const Rect area = pass.painter.ChannelArea();
    const SheetOptions& options = pass.painter.Setup().options;
    const int scaleUnit = int(m_dScale);

    for (int k = 0; k < count; ++k) {
        CTreeData& entry = *entries[size_t(k)];
        Rect row = bands[size_t(k)];
        if (!columns) {
            const int height = row.Height();
            // Ends the band short of the next one. For a row at 0 with height 100 and a scale of
            // 3.0, the bottom is 97 without a title and 99 with one.
            row.bottom = options.titleOff ? row.top + height - scaleUnit : row.top + height - 1;
        }
        // Stored before the early exits below, so an entry without data has its band too, already
        // shortened.
        SheetPainter::StoreRect(entry, SheetChannelField::kBandRect, row);
        // The separator lies on the band's leading edge and runs a little past both ends. Without
        // a title the first band has none.
        if (!options.frameOff && (!options.titleOff || k > 0)) {
            dc.SelectPen(platform::Pen{platform::PS_SOLID, pass.unit, kWhite});
            if (columns) {
                dc.MoveTo(row.left, row.top - int(2 * m_dScale));
                dc.LineTo(row.left, row.bottom + scaleUnit);
            } else {
                dc.MoveTo(row.left - int(2 * m_dScale), row.top);
                dc.LineTo(row.right + scaleUnit, row.top);
            }
        }
        if (pass.onScreen && pass.doc.GetCurrentNode() == &entry) {
            // Deflate works on a copy, so the two nested frames leave row unchanged for the label
            // and value.
            Rect r = row;
            dc.Draw3dRect(r, 0x585858, 0x787878);
            r.Deflate(1);
            dc.Draw3dRect(r, 0x585858, 0x787878);
        }

        const Channel ch = ResolveChannel(entry);
        const COLORREF colour = ch.source.missing ? kBlack : ch.source.colour;
        std::string label;
        if (ch.source.calc && ch.source.missing)
            label = "--------";
        else
            label = entry.Name() + " [" + (ch.source.missing ? std::string() : ch.source.unit) + "]";
        // Rows size their labels by the whole area and columns by their own narrower band.
        const int bandWidth = columns ? row.Width() : area.Width();
        const int labelHeight = pass.painter.LabelFontHeight(bandWidth);
        const int inset = int(2 * m_dScale);
        pass.painter.Text(row.left + inset, row.top + inset, 0, label, colour, labelHeight);
        // A missing source gets no message here; its label alone tells of it.
        if (!ch.source.missing && !ch.hasSamples) {
            pass.painter.Text(row.left + row.Width() / 2, row.top + row.Height() / 2, 8,
                              AnalyseString(IDS_ANA_NO_DISPLAY_DATA), colour, labelHeight);
            continue;
        }
        // A logic channel has bits and no range to fill, so a bar sheet shows only its label.
        if (!ch.Drawable() || (bar && ch.Logic()))
            continue;
        DISP_SAMPLE s;
        ch.cache->GetSample(s, pass.range.current, ch.index);

        if (!bar) {
            // A twelfth of the width stays free on the right: an area 1200 wide gives a margin of
            // 100 and digits 100 wide. The lower limits of 1 keep the font from reaching size zero
            // in a tiny band.
            const Rect value{row.left, row.top + labelHeight, row.right - area.Width() / 12, row.bottom};
            platform::Font font;
            font.height = std::max(1, 4 * row.Height() / 5);
            font.width = std::max(1, area.Width() / 12);
            std::string text;
            uint32_t format = platform::DT_RIGHT | platform::DT_VCENTER | platform::DT_SINGLELINE;
            if (ch.Logic()) {
                format = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE;
                // A negative result is a status, so the raw bits are not read; -5 has a text of
                // its own and other codes are shown by number.
                if (s.result < 0) {
                    text = s.result == -5 ? AnalyseString(IDS_ANA_LOGIC_NO_DATA)
                                          : FormatArgs(AnalyseString(IDS_ANA_LOGIC_ERROR), {std::to_string(s.result)});
                } else {
                    text = DigitalBitText(s.rawUpper, ch.dataType);
                    // Narrower characters for this type: 60 instead of 100 in an area 1200 wide.
                    if (ch.dataType == 2)
                        font.width = std::max(1, area.Width() / 20);
                }
            } else {
                text = FormatValue(ch, s.upper, s.result);
            }
            pass.painter.FittedText(text, value, font, format | platform::DT_NOPREFIX,
                                    platform::COLORREF(colour & 0xFFFFFF));
            continue;
        }

        CTreeRecord& rec = entry.Record();
        double high = ch.source.high, low = ch.source.low;
        // A fixed range with equal ends has no span to draw over, so it counts as not set and the
        // channel's own range is used.
        if (rec.I32(SheetChannelField::kScaleMode) == 1 &&
            rec.F64(SheetChannelField::kFixedLow) != rec.F64(SheetChannelField::kFixedHigh)) {
            high = rec.F64(SheetChannelField::kFixedHigh);
            low = rec.F64(SheetChannelField::kFixedLow);
        } else {
            rec.SetF64(SheetChannelField::kRangeHigh, high);
            rec.SetF64(SheetChannelField::kRangeLow, low);
        }
        // The places chosen on the bar pages, else the channel's own.
        int decimals = ch.decimals;
        // The entry's choice comes first, then the device's or the calculation's places, then 4.
        // Both look-ups number channels from 1, so channel 0 asks for 1.
        if (decimals < 0 && ch.device)
            decimals = ch.device->GetAmpDecPoint(ch.source.channel + 1);
        else if (CCalc* calc = pass.doc.GetCalc(); decimals < 0 && calc && ch.source.calc)
            decimals = int(calc->GetDecPoint(ch.source.channel + 1));
        if (decimals < 0)
            decimals = 4;
        MeterInput in;
        in.status = s.result;
        in.value = s.upper;
        in.upper = high;
        in.lower = low;
        in.rect = Rect{row.left, row.top + labelHeight + inset, row.right, row.bottom};
        in.color = colour;
        in.style = sheetRec.I32(SheetField::kBarStyle);
        in.decimals = decimals;
        in.scaleDecimals = decimals;
        in.textSize = labelHeight;
        in.drawValue = sheetRec.I32(SheetField::kDCursor) != 0;
        in.drawLabels = sheetRec.I32(SheetField::kCommonScale) != 0;
        // These three come from the entry, so bars on one sheet may differ in them, while style,
        // value and labels are set for the whole sheet.
        in.divisions = rec.I32(SheetChannelField::kBarSplit);
        in.sweep = rec.I32(SheetChannelField::kBarSweep);
        in.startAngle = rec.I32(SheetChannelField::kBarOffset);
        DrawValueObject(dc, in);
    }
}
