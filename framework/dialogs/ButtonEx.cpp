/*
 * Runs a self-painted button window whose current state selects the pattern it is drawn with.
 * AutoLoad and Create both put it into a dialog through Attach. The mouse handlers keep m_pressed
 * in step with the mouse capture and call Step, which moves the state and then fires the click to
 * the dialog. Changes of state, pattern, font or picture are stored and the window invalidated;
 * OnPaint reads them all when it draws.
 */
#include "framework/dialogs/ButtonEx.h"

#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::COLORREF;
using platform::Point;
using platform::Rect;

namespace {

constexpr uint32_t kTextFormat = platform::DT_CENTER | platform::DT_VCENTER | platform::DT_SINGLELINE;
constexpr COLORREF kDisabledText = 0x00808080;

// The pen stays selected in dc afterwards; OnPaint's SaveDC and RestoreDC pair brings the earlier
// one back.
void Line(platform::DrawContext& dc, COLORREF color, Point from, Point to)
{
    dc.SelectPen(platform::Pen{platform::PS_SOLID, 1, color});
    dc.MoveTo(from);
    dc.LineTo(to);
}

} // namespace

CButtonEx::CButtonEx() = default;

// The window has to go while this class's overrides still exist: once the base destructor runs,
// virtual calls no longer reach them.
CButtonEx::~CButtonEx() { DestroyWindow(); }

// m_dialog and m_id are set after AddWindow has succeeded, so a failed first attach leaves Step
// with no dialog to fire at.
bool CButtonEx::Attach(platform::Dialog& dialog, const Rect& rc, int id)
{
    if (!Widget() || !dialog.AddWindow(id, *this))
        return false;
    dialog.MoveControl(id, rc);
    m_dialog = &dialog;
    m_id = id;
    return true;
}

bool CButtonEx::Create(platform::Dialog& dialog, const Rect& rc, int id) { return Attach(dialog, rc, id); }

bool CButtonEx::AutoLoad(int id, platform::Dialog& dialog)
{
    if (!dialog.HasControl(id) || dialog.KindOf(id) == platform::ControlKind::Window)
        return false;
    // Rectangle, text and flags are read before RemoveControl, since the item cannot be asked once
    // it is gone. The removal in turn must precede Attach, which adds this window under the same
    // id.
    const Rect rc = dialog.GetControlRect(id);
    m_text = dialog.GetText(id);
    const bool enabled = dialog.IsEnabled(id);
    const bool shown = dialog.IsVisible(id);
    dialog.RemoveControl(id);
    if (!Attach(dialog, rc, id))
        return false;
    // The new control does not inherit these two flags from the removed item, so they are carried
    // over by hand.
    dialog.Enable(id, enabled);
    dialog.Show(id, shown);
    return true;
}

void CButtonEx::SetButtonStyle(EButtonStyle style, bool changeOnButtonUp, bool doubleClickSteps)
{
    m_style = style;
    m_changeOnButtonUp = changeOnButtonUp;
    m_doubleClickSteps = doubleClickSteps;
}

void CButtonEx::SetImages(const platform::Bitmap& strip, int offImage, int onImage)
{
    m_strip = strip;
    m_offImage = offImage;
    m_onImage = onImage;
    Invalidate(false);
}

// A state outside 0..3 is ignored. The default face is resolved here from the style in force, so
// SetButtonStyle must come first: for state 2, kFaceDefault is stored as sunken under kToggle and
// as raised under the other styles. A later change of style does not alter stored patterns.
void CButtonEx::SetPattern(int state, COLORREF face, int32_t value1, int32_t value2, std::string_view text,
                           COLORREF textColor, EFace kind)
{
    if (state < 0 || state > 3)
        return;
    if (kind == kFaceDefault)
        kind = (state == 2 && m_style == kToggle) ? kFaceSunken : kFaceRaised;
    m_patterns[size_t(state)] =
        Pattern{face, COLORREF(value1), COLORREF(value2), textColor, std::string(text), kTextFormat, kind};
    // Setting state 0 switches OnPaint from m_text to the pattern texts for all states, so a state
    // whose pattern was never set then shows no text.
    if (state == 0)
        m_patternsSet = true;
    Invalidate(false);
}

CButtonEx::EFace CButtonEx::GetFaceKind(int state) const
{
    // SetPattern replaces kFaceDefault before storing, so that answer means the state was out of
    // range.
    return state >= 0 && state <= 3 ? m_patterns[size_t(state)].kind : kFaceDefault;
}

// Sets the state directly, without asking PreChangeState and without a click to the dialog. The
// value is not checked, and OnPaint uses it as an index into m_patterns, so it must lie in 0..3.
void CButtonEx::SetState(EState state, bool redraw)
{
    m_state = state;
    if (redraw)
        Invalidate(false);
}

void CButtonEx::SetFont(const platform::Font& font)
{
    m_font = font;
    m_hasFont = true;
    Invalidate(false);
}

bool CButtonEx::IsEnabledNow() const { return Widget() && Widget()->isEnabled(); }

void CButtonEx::Step()
{
    // A toggle goes to state 0 from any state but 0. The three-state style wraps from 2 to (2 + 1)
    // % 3 = 0, and from state 3 it goes to 1. A plain button keeps its state, yet the click is
    // still fired.
    EState next = m_state;
    if (m_style == kToggle)
        next = m_state == kState0 ? kState1 : kState0;
    else if (m_style == kThreeState)
        next = EState((int(m_state) + 1) % 3);
    // An override of PreChangeState can refuse the step by returning the old state, or choose
    // another one; the click below goes out either way.
    if (next != m_state)
        SetState(PreChangeState(m_state, next));
    // The dialog hears every step, as a click of the button; it may close
    // the window (and this button) while it does.
    if (m_dialog)
        m_dialog->Fire(m_id, platform::Notify::Clicked);
}

// ---- the mouse ----

void CButtonEx::OnLButtonDown(uint32_t, Point)
{
    if (!IsEnabledNow())
        return;
    // The capture brings later moves and the release here even outside the window; OnMouseMove and
    // OnLButtonUp both depend on it.
    SetCapture();
    m_pressed = true;
    Invalidate(false);
    // Step stays the last action of the handler, because the dialog may destroy this button during
    // the click.
    if (!m_changeOnButtonUp)
        Step();
}

void CButtonEx::OnLButtonUp(uint32_t, Point)
{
    // Released where it went down: it still holds the mouse.
    const bool held = HasCapture() && m_pressed;
    // Capture and m_pressed are cleared before Step, after which the object may be gone. That is
    // why held had to be worked out first.
    ReleaseCapture();
    m_pressed = false;
    Invalidate(false);
    if (held && m_changeOnButtonUp && IsEnabledNow())
        Step();
}

void CButtonEx::OnLButtonDblClk(uint32_t, Point)
{
    // The second press of a double click comes as the double click alone:
    // it steps only when asked to, and its release steps nothing more.
    if (!m_doubleClickSteps || !IsEnabledNow())
        return;
    // m_pressed is not set here, so the release that follows finds held false in OnLButtonUp.
    Step();
}

void CButtonEx::OnMouseMove(uint32_t, Point pt)
{
    if (!HasCapture() || GetClientRect().Contains(pt))
        return;
    // Leaving the button lets go of it: released outside, it does nothing.
    ReleaseCapture();
    // Coming back with the mouse button still down does not press again, since OnLButtonDown alone
    // sets m_pressed.
    m_pressed = false;
    Invalidate(false);
}

// ---- drawing ----

void CButtonEx::DrawFace(platform::DrawContext& dc, const Rect& rc, const Pattern& p, bool sunken) const
{
    // Right and bottom edges lie outside the rectangle, hence the - 1 in the corners: for 0, 0,
    // 80, 24 the outer ring's lower right corner is 79, 23 and the inner ring's is 78, 22.
    const Rect in{rc.left + 1, rc.top + 1, rc.right - 1, rc.bottom - 1};
    const Point lt{rc.left, rc.top}, rt{rc.right - 1, rc.top}, lb{rc.left, rc.bottom - 1};
    const Point rb{rc.right - 1, rc.bottom - 1};
    // A flat face uses the pattern's own two edge colours and ignores sunken; pressed, it shows
    // just the shifted content.
    if (p.kind == kFaceFlat) {
        Line(dc, p.edgeLight, lb, lt);
        Line(dc, p.edgeLight, lt, rt);
        Line(dc, p.edgeDark, rt, rb);
        Line(dc, p.edgeDark, rb, Point{lb.x - 1, lb.y});
        return;
    }
    // The inner ring takes the system's button face colour, not p.face, so it stands out on a
    // pattern with another face colour.
    const COLORREF face = platform::GetSysColor(platform::COLOR_BTNFACE);
    // Outer and inner rings: light upper left and dark lower right when
    // raised, the other way round when sunken.
    const COLORREF outerLight = sunken ? kPenDark : kPenLight;
    const COLORREF outerDark = sunken ? kPenLight : kPenDark;
    const COLORREF innerLight = sunken ? kPenShadow : face;
    const COLORREF innerDark = sunken ? face : kPenShadow;
    Line(dc, outerLight, lb, lt);
    Line(dc, outerLight, lt, rt);
    Line(dc, outerDark, rt, rb);
    Line(dc, outerDark, rb, Point{lb.x - 1, lb.y});
    const Point ilt{in.left, in.top}, irt{in.right - 1, in.top}, ilb{in.left, in.bottom - 1};
    const Point irb{in.right - 1, in.bottom - 1};
    Line(dc, innerLight, ilb, ilt);
    Line(dc, innerLight, ilt, irt);
    Line(dc, innerDark, irt, irb);
    Line(dc, innerDark, irb, Point{ilb.x - 1, ilb.y});
}

void CButtonEx::OnPaint(platform::DrawContext& dc)
{
    const Rect rc = GetClientRect();
    const Pattern& p = m_patterns[size_t(m_state)];
    const bool enabled = IsEnabledNow();
    // Restored at the end, this undoes the pens, font, text colour and background mode set below.
    const int saved = dc.SaveDC();
    dc.FillSolidRect(rc, p.face);
    const bool sunken = p.kind == kFaceSunken || m_pressed;
    DrawFace(dc, rc, p, sunken);
    // While pressed, picture and text move one pixel right and down together, as both are placed
    // from textRect.
    const int shift = m_pressed ? 1 : 0;
    Rect textRect{rc.left + 3 + shift, rc.top + 3 + shift, rc.right - 3 + shift, rc.bottom - 3 + shift};
    const int image = m_state == kState0 ? m_offImage : m_onImage;
    const int cell = m_strip.IsNull() ? 0 : m_strip.Height();
    // The whole cell must lie within the strip. In a 64 x 16 strip image 3 fits (4 * 16 = 64),
    // while image 4 would need 80 and is left out, as is -1.
    if (cell > 0 && image >= 0 && (image + 1) * cell <= m_strip.Width()) {
        platform::DrawContext strip(m_strip);
        const int y = textRect.top + (textRect.Height() - cell) / 2;
        dc.BitBlt(textRect.left + 1, y, cell, cell, strip, image * cell, 0, platform::SRCCOPY);
        textRect.left += cell + 4;
    }
    if (m_hasFont)
        dc.SelectFont(m_font);
    dc.SetBkMode(platform::TRANSPARENT);
    dc.SetTextColor(enabled ? p.textColor : kDisabledText);
    // A pattern that was never set has format 0 and falls back to the centred single line.
    dc.DrawText(m_patternsSet ? p.text : m_text, textRect, p.format ? p.format : kTextFormat);
    if (HasFocus())
        dc.FrameRect(Rect{rc.left + 3, rc.top + 3, rc.right - 3, rc.bottom - 3}, platform::Brush::SolidOf(0));
    dc.RestoreDC(saved);
}
