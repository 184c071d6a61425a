#pragma once
// The analysis view's own scroll bars: ScrollBar64, a vertical bar over a
// 64-bit sample position, and ScrollBar32, a horizontal bar over a 32-bit
// position. They have no window of their own: the view gives them their
// rectangle, page and range, draws them, hands them its presses, moves and
// releases, and calls Repeat on each refresh tick while a part is held, so
// that a held arrow or track repeats at the pace of the view's refresh. The
// analysis document keeps them; the data table of "Data display" scrolls its
// rows and channel columns with them.

#include "platform/ui/GdiTypes.h"

#include <cstdint>

namespace platform {
class DrawContext;
}

// What both bars share: one bar along an axis with an arrow square at each
// end, a track between them and a thumb in the track.
class ViewScrollBar {
public:
    enum Part { kNoPart = -1, kThumb = 0, kFirstArrow = 1, kSecondArrow = 2, kTrackBefore = 3, kTrackAfter = 4 };
    static constexpr int kArrow = 20;          // arrow squares, pixels along the bar
    static constexpr float kMinThumb = 5.0f;   // shortest thumb
    static constexpr int kMinLength = 40;      // shorter bars are not drawn
    static constexpr int kMinThickness = 20;   // thinner bars are not drawn
    static constexpr int kRepeatDelay = 5;     // refresh ticks before a held part repeats
    static constexpr platform::COLORREF kTrackColour = 0xDEEBE0;
    static constexpr platform::COLORREF kPartColour = 0x88A780;
    // Whether the primary mouse button is held now (tests give their own).
    using ButtonQuery = bool (*)();

    virtual ~ViewScrollBar() = default;

    // Lays the bar out in rect (stored for the presses) and draws it.
    void Draw(platform::DrawContext& dc, const platform::Rect& rect);
    // -1 none, else the Part held since the last press.
    int GetPressedPart() const { return m_pressed; }
    // -1 (all bits set) when a part was pressed, 0 otherwise.
    int OnButtonUp();

    const platform::Rect& BarRect() const { return m_bar; }
    const platform::Rect& ThumbRect() const { return m_thumb; }
    const platform::Rect& FirstArrowRect() const { return m_firstArrow; }
    const platform::Rect& SecondArrowRect() const { return m_secondArrow; }
    // The thumb's length along the bar: page / range of the bar, at least
    // kMinThumb and at most the track between the arrows.
    float ThumbLength() const;
    bool IsDragging() const { return m_dragging != 0; }
    int64_t Range() const { return m_range; }
    int32_t Page() const { return m_page; }
    void SetButtonQuery(ButtonQuery query) { m_buttonDown = query; }

protected:
    explicit ViewScrollBar(bool vertical) : m_vertical(vertical) {}
    // Stores rect and forgets every state: position 0, nothing pressed.
    void Reset(const platform::Rect& rect);
    void SetCommonParams(int32_t page, int64_t range, int32_t margin);
    void MoveTo(int64_t position);
    int64_t Press(int x, int y);
    int64_t Step();
    int64_t Drag(uint32_t flags, int x, int y);
    // The largest position a press, a repeat or a drag reaches.
    virtual int64_t LastPosition() const = 0;

    int64_t m_position = 0;

private:
    int Along(int x, int y) const { return m_vertical ? y : x; }
    int Lo() const { return m_vertical ? m_bar.top : m_bar.left; }
    int Hi() const { return m_vertical ? m_bar.bottom : m_bar.right; }
    int ThumbStart() const { return m_vertical ? m_thumb.top : m_thumb.left; }
    int ThumbEnd() const { return m_vertical ? m_thumb.bottom : m_thumb.right; }
    void SetThumbAlong(int start, int end);
    void PlaceArrows();
    void Layout();
    void Clamp();
    double Scale() const;
    void DrawPart(platform::DrawContext& dc, const platform::Rect& r, bool pressed, int arrow) const;

    bool m_vertical;
    int32_t m_frameWidth = 1;
    platform::Rect m_thumb;
    platform::Rect m_firstArrow;
    platform::Rect m_secondArrow;
    platform::Rect m_bar;
    int32_t m_page = 0;
    int64_t m_range = 0;
    int32_t m_margin = 0;
    int32_t m_pressed = kNoPart;
    platform::Point m_dragOrigin;
    int32_t m_dragging = 0;
    int32_t m_thumbPressed = 0;
    int32_t m_firstPressed = 0;
    int32_t m_secondPressed = 0;
    int64_t m_lastDelta = 0;
    platform::Point m_mousePoint;
    int32_t m_repeatDelay = 0;
    int32_t m_settled = 0; // -1 after a release: the thumb stays where it was left
    ButtonQuery m_buttonDown = nullptr;
};

// The vertical bar over a sample position (0 .. range - 1).
class ScrollBar64 : public ViewScrollBar {
public:
    ScrollBar64();
    ScrollBar64& Create(const platform::Rect& rect);
    // margin: pixels taken off the track when the thumb's place maps to a position.
    void SetParams(int32_t page, int32_t /*unused*/, int64_t range, int32_t margin, int32_t /*unused*/);
    // A position set from elsewhere: the thumb follows it at the next drawing.
    void SetPosition(int64_t position) { MoveTo(position); }
    int64_t GetPosition() const { return m_position; }
    int64_t OnButtonDown(uint32_t /*flags*/, int x, int y) { return Press(x, y); }
    int64_t OnMouseMove(uint32_t flags, int x, int y) { return Drag(flags, x, y); }
    int64_t Repeat() { return Step(); }

protected:
    int64_t LastPosition() const override { return Range() - 1; }
};

// The horizontal bar over a 32-bit position (0 .. range - page).
class ScrollBar32 : public ViewScrollBar {
public:
    ScrollBar32();
    ScrollBar32& Create(const platform::Rect& rect);
    void SetParams(int32_t page, int32_t range, int32_t margin);
    int32_t GetPosition() const { return int32_t(m_position); }
    int32_t OnButtonDown(uint32_t /*flags*/, int x, int y) { return int32_t(Press(x, y)); }
    int32_t OnMouseMove(uint32_t flags, int x, int y) { return int32_t(Drag(flags, x, y)); }
    int32_t Repeat() { return int32_t(Step()); }

protected:
    int64_t LastPosition() const override { return Range() - Page(); }
};
