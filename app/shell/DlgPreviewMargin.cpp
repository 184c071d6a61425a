/*
 * Runs the dialog that sets four page margins in whole millimetres, with one margin set for each
 * of two print modes. Mode 0 takes the margins as given; mode 1 adjusts them so that the printable
 * area keeps a fixed proportion of width to height. m_settings refers to the caller's object, so
 * arrow steps and mode changes reach it at once, and the preview draws from it. Typed text is read
 * only when an arrow is pressed or in OnOK, which checks it before closing with IDOK.
 */
#include "app/shell/DlgPreviewMargin.h"

#include "app/shell/PrintStrings.h"
#include "platform/core/Text.h"
#include "platform/ui/DrawContext.h"

#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using platform::Rect;

// One margin's controls and bounds in millimetres: defaultMm stands in for an empty edit, and
// limit caps both the arrows and typed values.
struct MarginControl {
    int edit;
    int spin;
    int defaultMm;
    int limit;
    uint32_t label;
};

// Indexed by Margin, so the rows must stay in the order top, bottom, left, right that Field,
// kLabelIds and the message ids also follow.
constexpr MarginControl kControls[4] = {
    {DlgPreviewMargin::IDC_TOP, DlgPreviewMargin::IDC_TOP_SPIN, 25, 250, IDS_MARGIN_TOP_LABEL},
    {DlgPreviewMargin::IDC_BOTTOM, DlgPreviewMargin::IDC_BOTTOM_SPIN, 20, 250, IDS_MARGIN_BOTTOM_LABEL},
    {DlgPreviewMargin::IDC_LEFT, DlgPreviewMargin::IDC_LEFT_SPIN, 20, 200, IDS_MARGIN_LEFT_LABEL},
    {DlgPreviewMargin::IDC_RIGHT, DlgPreviewMargin::IDC_RIGHT_SPIN, 20, 200, IDS_MARGIN_RIGHT_LABEL},
};

// Label ids follow the margins' control ids.
constexpr int kLabelIds[4] = {1390, 1393, 1401, 1410};
constexpr int kMarginGroup = 1380, kModeGroup = 1381, kPreviewGroup = 1382;

// Returns a reference, so loops over the margin index can write a member as well as read it.
int32_t& Field(MarginSet& m, int margin)
{
    switch (margin) {
    case DlgPreviewMargin::kTop: return m.top;
    case DlgPreviewMargin::kBottom: return m.bottom;
    case DlgPreviewMargin::kLeft: return m.left;
    default: return m.right;
    }
}

// The whole of text as a decimal number, rounded half up and truncated
// toward zero; false when text is not wholly one finite number.
bool WholeNumber(std::string_view text, int& out)
{
    text = platform::TrimBlanks(text);
    // from_chars accepts no plus sign, so one is dropped here; a second one, as in "++5", makes
    // the text invalid.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return false;
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    // from_chars also accepts "inf" and "nan", which are refused here along with trailing
    // characters.
    if (ec != std::errc() || p != end || !std::isfinite(value))
        return false;
    // 12.4 becomes 12 and 12.5 becomes 13.
    const double rounded = std::trunc(value + 0.5);
    // Far beyond any margin: reported as out of range, never overflowing.
    out = static_cast<int>(std::clamp(rounded, -1e6, 1e6));
    return true;
}

std::string MmText(int value) { return std::to_string(value) + " mm"; }

// The spin control shows only its arrows: the margin's edit beside it holds the number.
void ArrowsOnly(QWidget* control)
{
    auto* spin = qobject_cast<QAbstractSpinBox*>(control);
    if (!spin)
        return;
    if (QLineEdit* text = spin->findChild<QLineEdit*>())
        text->setVisible(false);
    spin->setFocusPolicy(Qt::NoFocus);
}

} // namespace

DlgPreviewMargin::DlgPreviewMargin(PrintMarginSettings& settings)
    : Dialog(PrintString(IDS_MARGIN_TITLE)), m_settings(settings)
{
}

// Tries the text as a bare number first, then as a number followed by "mm" at the very end. "25"
// and "25 mm" both give 25, a lone "mm" gives 0, and "25 cm" fails. On failure mm keeps its value.
bool DlgPreviewMargin::CheckMarginText(std::string_view text, int& mm)
{
    text = platform::TrimBlanks(text);
    if (WholeNumber(text, mm))
        return true;
    const size_t at = text.find("mm");
    if (at == std::string_view::npos || at + 2 != text.size())
        return false;
    const std::string_view number = platform::TrimBlanks(text.substr(0, at));
    if (number.empty()) {
        mm = 0;
        return true;
    }
    return WholeNumber(number, mm);
}

// Shrinks the printable area in one direction until its width divided by its height is about p,
// centring it in that direction. On 210 by 297 paper with margins of 20 and p = 1, the area is 170
// by 257, so top and bottom become (297 - 170) / 2 = 63.5, cut to 63, while the sides stay at 20.
MarginSet DlgPreviewMargin::FitToProportion(MarginSet m, int32_t widthMm, int32_t heightMm, double p)
{
    const double printableW = widthMm - m.left - m.right;
    const double printableH = heightMm - m.top - m.bottom;
    // Written as a negation so that a NaN proportion is caught too. Margins that leave no
    // printable area come back unchanged, which also keeps the division below from meeting zero.
    if (!(p > 0) || !std::isfinite(p) || printableW <= 0 || printableH <= 0)
        return m;
    const double ratio = printableW / printableH;
    if (ratio > p)
        m.left = m.right = static_cast<int32_t>((widthMm - p * printableH) * 0.5);
    else if (ratio < p)
        m.top = m.bottom = static_cast<int32_t>((heightMm - printableW / p) * 0.5);
    return m;
}

void DlgPreviewMargin::OnCreateControls()
{
    using platform::ControlKind;
    RegisterPrintStrings();
    AddControl(kMarginGroup, ControlKind::GroupBox, PrintString(IDS_MARGIN_GROUP));
    AddControl(kModeGroup, ControlKind::GroupBox, PrintString(IDS_PRINT_SELECTION_GROUP));
    AddControl(kPreviewGroup, ControlKind::GroupBox, PrintString(IDS_PREVIEW_GROUP));
    MoveControl(kMarginGroup, Rect{10, 8, 260, 168});
    MoveControl(kModeGroup, Rect{10, 174, 260, 250});
    MoveControl(kPreviewGroup, Rect{270, 8, 470, 250});
    for (int i = 0; i < 4; ++i) {
        const MarginControl& c = kControls[i];
        // Rows are 32 pixels apart and 24 high, starting at 34, so the last one begins at 130.
        const int y = 34 + 32 * i;
        AddControl(kLabelIds[i], ControlKind::Static, PrintString(c.label));
        AddControl(c.edit, ControlKind::Edit);
        AddControl(c.spin, ControlKind::Spin);
        MoveControl(kLabelIds[i], Rect{22, y, 110, y + 24});
        MoveControl(c.edit, Rect{114, y, 214, y + 24});
        MoveControl(c.spin, Rect{216, y, 236, y + 24});
        ArrowsOnly(Control(c.spin));
        // The label's mnemonic moves the focus to its edit.
        if (auto* label = qobject_cast<QLabel*>(Control(kLabelIds[i])))
            label->setBuddy(Control(c.edit));
        // Each handler captures its own copy of the margin, since the loop variable is gone by the
        // time an arrow is pressed.
        const Margin margin = Margin(i);
        On(c.spin, platform::Notify::DeltaPos, [this, margin](platform::NotifyInfo& info) { OnSpin(margin, info.item); });
    }
    AddControl(IDC_PRINT_TO_PAPER, ControlKind::Radio, PrintString(IDS_PRINT_TO_PAPER), {}, kGroup);
    AddControl(IDC_KEEP_ASPECT, ControlKind::Radio, PrintString(IDS_KEEP_ASPECT));
    MoveControl(IDC_PRINT_TO_PAPER, Rect{22, 196, 254, 218});
    MoveControl(IDC_KEEP_ASPECT, Rect{22, 220, 254, 242});
    On(IDC_PRINT_TO_PAPER, platform::Notify::Clicked, [this] { SelectMode(0); });
    On(IDC_KEEP_ASPECT, platform::Notify::Clicked, [this] { SelectMode(1); });
    AddControl(IDC_PREVIEW, ControlKind::Static);
    MoveControl(IDC_PREVIEW, Rect{282, 32, 458, 240});
    SetOwnerDraw(IDC_PREVIEW, [this](platform::DrawContext& dc, const platform::DrawItemInfo& item) {
        DrawPreview(dc, item);
    });
    AddControl(platform::IDOK, ControlKind::Button, PrintString(IDS_MARGIN_OK));
    AddControl(platform::IDCANCEL, ControlKind::Button, PrintString(IDS_MARGIN_CANCEL));
    MoveControl(platform::IDOK, Rect{280, 262, 370, 290});
    MoveControl(platform::IDCANCEL, Rect{380, 262, 470, 290});
    if (QWidget* w = Widget())
        w->setFixedSize(480, 300);
}

bool DlgPreviewMargin::OnInitDialog()
{
    m_mode = ReadPrintMode();
    // The stored set need not suit the present paper or proportion, so it is fitted before it is
    // first shown.
    if (m_mode == 1)
        m_settings.sets[1] = FitToProportion(m_settings.sets[1], PaperWidthMm(), PaperHeightMm(), m_settings.proportion);
    CheckRadioButton(IDC_PRINT_TO_PAPER, IDC_KEEP_ASPECT, m_mode == 0 ? IDC_PRINT_TO_PAPER : IDC_KEEP_ASPECT);
    for (const MarginControl& c : kControls)
        SetRange(c.spin, 0, c.limit);
    ShowMargins(m_settings.sets[m_mode]);
    return Dialog::OnInitDialog();
}

// Sets the arrows' position and the edit's text together so that the two cannot disagree.
void DlgPreviewMargin::ShowMargin(Margin margin, int value)
{
    SetPos(kControls[margin].spin, value);
    SetText(kControls[margin].edit, MmText(value));
}

void DlgPreviewMargin::ShowMargins(const MarginSet& m)
{
    ShowMargin(kTop, m.top);
    ShowMargin(kBottom, m.bottom);
    ShowMargin(kLeft, m.left);
    ShowMargin(kRight, m.right);
}

// Moves one margin by a single millimetre and, in mode 1, recomputes the opposite pair to hold the
// proportion. Only this margin's edit is read; the other three values come from the stored set.
// The work is done on a copy that is stored at the end, so a refused step changes no setting.
void DlgPreviewMargin::OnSpin(Margin margin, int step)
{
    const MarginControl& c = kControls[margin];
    int value = c.defaultMm;
    const std::string typed = GetText(c.edit);
    const std::string_view text = platform::TrimBlanks(typed);
    // An empty edit steps from the default, while unreadable or out-of-range text steps from 0.
    if (!text.empty() && (!CheckMarginText(text, value) || value < 0 || value > c.limit))
        value = 0;
    SetPos(c.spin, value);
    int stepped = value;
    // Only the sign of step counts, and the value stops at 0 and at the limit.
    if (step > 0) {
        if (stepped < c.limit)
            ++stepped;
    } else if (stepped > 0) {
        --stepped;
    }

    MarginSet set = m_settings.sets[m_mode];
    Field(set, margin) = stepped;
    if (m_mode == 1 && m_settings.proportion > 0) {
        const double p = m_settings.proportion;
        const double w = PaperWidthMm(), h = PaperHeightMm();
        if (margin == kTop || margin == kBottom) {
            // The sides follow from the printable height. On 210 by 297 paper with p = 0.7, top 30
            // and bottom 20, the width is 0.7 * 247 = 172.9, so each side gets 18.55, cut to 18.
            const int32_t side = static_cast<int32_t>((w - p * (h - set.top - set.bottom)) * 0.5);
            // The page is too narrow for this step, so the arrows go back to the starting value
            // and the stored set is left alone.
            if (side < 0) {
                SetPos(c.spin, value);
                return;
            }
            set.left = set.right = side;
            ShowMargin(kLeft, side);
            ShowMargin(kRight, side);
        } else {
            // The same relation solved for height: with p = 0.7 and sides of 20, the height is 170
            // / 0.7 = 242.9, so top and bottom each get 27.
            const int32_t band = static_cast<int32_t>((h - (w - set.left - set.right) / p) * 0.5);
            if (band < 0) {
                // The other pair keeps its margins and this one its old value.
                stepped = value;
                Field(set, margin) = value;
            } else {
                set.top = set.bottom = band;
                ShowMargin(kTop, band);
                ShowMargin(kBottom, band);
            }
        }
    }
    ShowMargin(margin, stepped);
    m_settings.sets[m_mode] = set;
    Invalidate(IDC_PREVIEW);
}

// Each mode keeps its own set, so switching brings back that mode's margins. The proportional set
// is fitted again each time it is chosen, before it is shown.
void DlgPreviewMargin::SelectMode(int mode)
{
    if (mode == 1)
        m_settings.sets[1] = FitToProportion(m_settings.sets[1], PaperWidthMm(), PaperHeightMm(), m_settings.proportion);
    m_mode = mode;
    ShowMargins(m_settings.sets[m_mode]);
    Invalidate(IDC_PREVIEW);
}

// Selects the whole text so that the next key typed replaces the rejected entry.
void DlgPreviewMargin::FocusMargin(Margin margin)
{
    const int edit = kControls[margin].edit;
    SetFocus(edit);
    if (auto* line = qobject_cast<QLineEdit*>(Control(edit))) {
        line->selectAll();
        line->setCursorPosition(0);
        line->selectAll();
    }
}

// Turns one edit into millimetres, with an empty edit giving the default. On bad input it shows a
// message, moves the focus to that edit and returns false, which makes OnOK stop.
bool DlgPreviewMargin::ReadMargin(Margin margin, int& value)
{
    const MarginControl& c = kControls[margin];
    const std::string typed = GetText(c.edit);
    const std::string_view text = platform::TrimBlanks(typed);
    if (text.empty()) {
        value = c.defaultMm;
        return true;
    }
    if (!CheckMarginText(text, value)) {
        // The message ids are found by adding the margin, so the four texts must have consecutive
        // ids in Margin order; the range messages below rely on the same.
        platform::GetUi().MessageBox(PrintString(IDS_TOP_MARGIN_FORMAT + margin), {}, platform::MB_OK | platform::MB_ICONWARNING);
        FocusMargin(margin);
        return false;
    }
    if (value < 0 || value > c.limit) {
        char message[256];
        // The string is used as a printf format, so it must take two int values, the lower bound
        // first.
        std::snprintf(message, sizeof message, PrintString(IDS_TOP_MARGIN_RANGE + margin).c_str(), 0, c.limit);
        platform::GetUi().MessageBox(message, {}, platform::MB_OK | platform::MB_ICONWARNING);
        FocusMargin(margin);
        return false;
    }
    return true;
}

void DlgPreviewMargin::OnOK()
{
    MarginSet m;
    // Stops at the first bad edit, so the user sees one message at a time. The values go into a
    // local set until the checks are done.
    for (int i = 0; i < 4; ++i)
        if (!ReadMargin(Margin(i), Field(m, i)))
            return;

    // The smallest margins allowed, converted from tenths of a millimetre. Integer division drops
    // the remainder, so 42 gives 4.
    MarginSet floor{m_settings.offsetY / 10, m_settings.borderBottom / 10, m_settings.offsetX / 10,
                          m_settings.borderRight / 10};
    bool raised = false;
    for (int i = 0; i < 4; ++i) {
        if (Field(m, i) < Field(floor, i)) {
            Field(m, i) = Field(floor, i);
            ShowMargin(Margin(i), Field(m, i));
            raised = true;
        }
    }
    // The message only informs: the raised margins go on to the checks below, and the dialog can
    // still close. In mode 1 raising a margin upsets the proportion, so the set is fitted and
    // shown again.
    if (raised) {
        platform::GetUi().MessageBox(PrintString(IDS_MARGINS_ADJUSTED), {}, platform::MB_OK | platform::MB_ICONWARNING);
        if (m_mode == 1) {
            m = FitToProportion(m, PaperWidthMm(), PaperHeightMm(), m_settings.proportion);
            m_settings.sets[1] = m;
            ShowMargins(m);
        }
    } else {
        for (int i = 0; i < 4; ++i)
            SetPos(kControls[i].spin, Field(m, i));
    }

    // Margins are in millimetres and paper sizes in tenths, hence the factor 10. Equality is
    // refused too, as it leaves no printable height: 150 + 147 on paper 2970 high makes exactly
    // 2970.
    if (int64_t(m.top + m.bottom) * 10 >= m_settings.paperHeight) {
        platform::GetUi().MessageBox(PrintString(IDS_MARGINS_TOO_HIGH), {}, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (int64_t(m.left + m.right) * 10 >= m_settings.paperWidth) {
        platform::GetUi().MessageBox(PrintString(IDS_MARGINS_TOO_WIDE), {}, platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    if (m_mode == 1)
        m_settings.sets[1] = FitToProportion(m, PaperWidthMm(), PaperHeightMm(), m_settings.proportion);
    else
        m_settings.sets[0] = m;
    // Reached only after the checks have passed, so the mode and the choice are recorded for
    // accepted margins alone.
    WritePrintMode(m_mode);
    m_settings.chosen = 1;
    m_settings.setChoice = m_mode;
    EndDialog(platform::IDOK);
}

void DlgPreviewMargin::PressEnter()
{
    // Return in an edit must not close the dialog with half-typed margins.
    const int focus = GetFocusId();
    if (focus == platform::IDOK || focus == platform::IDCANCEL)
        Dialog::PressEnter();
}

void DlgPreviewMargin::DrawPreview(platform::DrawContext& dc, const platform::DrawItemInfo& item)
{
    const Rect area = item.rect;
    dc.FillSolidRect(area, 0xFFFFFF);
    // Paper sizes of zero or less count as 1, so the divisions below have a valid divisor.
    const double w = std::max(1, m_settings.paperWidth), h = std::max(1, m_settings.paperHeight);
    // Pixels per tenth of a millimetre. The smaller ratio makes the whole page fit with 8 pixels
    // free on each side: in an area of 176 by 208, paper of 2100 by 2970 gets 192 / 2970, about
    // 0.065, and is drawn 135 pixels wide.
    const double scale = std::min((area.Width() - 16) / w, (area.Height() - 16) / h);
    // An area of 16 pixels or less in either direction leaves no room for a page.
    if (!(scale > 0))
        return;
    const int pw = static_cast<int>(w * scale), ph = static_cast<int>(h * scale);
    const Rect page{area.left + (area.Width() - pw) / 2, area.top + (area.Height() - ph) / 2,
                    area.left + (area.Width() - pw) / 2 + pw, area.top + (area.Height() - ph) / 2 + ph};
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, 0x000000});
    dc.SelectBrush(platform::Brush::NullBrush());
    dc.Rectangle(page);
    const MarginSet& m = m_settings.sets[m_mode];
    // The factor 10 turns millimetres into the tenths that scale expects. The bottom and right
    // lines are counted inward from the last pixel inside the page, hence the extra 1.
    const int top = page.top + static_cast<int>(m.top * 10 * scale);
    const int bottom = page.bottom - 1 - static_cast<int>(m.bottom * 10 * scale);
    const int left = page.left + static_cast<int>(m.left * 10 * scale);
    const int right = page.right - 1 - static_cast<int>(m.right * 10 * scale);
    const auto line = [&](int x1, int y1, int x2, int y2) {
        dc.MoveTo(x1, y1);
        dc.LineTo(x2, y2);
    };
    // The lines run across the full page, and the rectangle between their crossings is the
    // printable area.
    line(page.left, top, page.right, top);
    line(page.left, bottom, page.right, bottom);
    line(left, page.top, left, page.bottom);
    line(right, page.top, right, page.bottom);
}
