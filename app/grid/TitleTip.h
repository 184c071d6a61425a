#pragma once
// CTitleTip: a borderless pop-up that shows the whole text of a cell whose
// text is cut off, laid exactly over the cell. Every mouse action passes
// through it to the grid below, which hides it when the pointer leaves the
// cell, a key is pressed or a button goes down.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/grid/GridTypes.h"
#include "platform/ui/Window.h"

class CTitleTip : public platform::Window {
public:
    CTitleTip();
    ~CTitleTip() override;

    // True when created (again: true at once).
    bool Create(platform::Window* parent);
    // rect: the text's rectangle in the parent's client coordinates; hover:
    // where the pointer may move without hiding the tip (null: rect). Font
    // null: the parent's. Shows nothing when the text fits.
    void Show(const platform::Rect& rect, std::string_view text, int32_t xOffset, const platform::Rect* hover,
              const platform::Font* font, platform::COLORREF textClr, platform::COLORREF backClr);
    void Hide();
    void DestroyWindow();
    bool IsCreated() const { return m_created; }
    bool IsShown() const;
    const std::string& Text() const { return m_text; }
    // The parent's mouse moved to pt (its client coordinates).
    void OnParentMouseMove(platform::Point pt);

protected:
    void OnPaint(platform::DrawContext& dc) override;

private:
    platform::Window* m_parent = nullptr;
    platform::Rect m_hoverRect; // screen
    std::string m_text;
    platform::Font m_font;
    platform::COLORREF m_textClr = CLR_DEFAULT, m_backClr = CLR_DEFAULT;
    bool m_created = false;
};
