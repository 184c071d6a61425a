#pragma once
// CGridDefaultCell: the template cell a grid keeps for each kind of cell
// (ordinary, fixed row, fixed column, both). Its attributes stand in for
// whatever an ordinary cell leaves at default, and its width and height are
// the sizes new columns and rows get. It is always read-only.

#include "app/grid/GridCell.h"

class CGridDefaultCell : public CGridCell {
public:
    CGridDefaultCell();

    static const GridCellClass& Class();
    const GridCellClass& GetClass() const override { return Class(); }

    void SetData(uint32_t) override {}
    void SetState(uint32_t) override {}
    uint32_t GetState() const override { return CGridCell::GetState() | GVIS_READONLY; }
    uint32_t GetFormat() const override { return m_format; }
    int32_t GetMargin() const override { return m_margin; }
    const platform::Font* GetFont() const override { return m_font.get(); }
    // Also measures the font: margin = one blank, width = " XXXXXXXXXXXX ",
    // height = 3/2 of its height.
    void SetFont(const platform::Font* font) override;

    uint32_t GetExtra() const { return m_extra; }
    void SetExtra(uint32_t v) { m_extra = v; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    void SetWidth(int32_t w) { m_width = w; }
    void SetHeight(int32_t h) { m_height = h; }

private:
    int32_t m_width = 30;
    int32_t m_height = 10;
    uint32_t m_extra = 0;
};
