#pragma once
// CGridCellCombo: a cell that is edited by choosing from a list of options
// (style 2: a drop-down with an edit field, 3: a plain drop-down list). An
// editable cell shows a drop button at its right edge.

#include <string>
#include <vector>

#include "app/grid/GridCell.h"

class CGridCellCombo : public CGridCell {
public:
    static const GridCellClass& Class();
    const GridCellClass& GetClass() const override { return Class(); }

    void SetOptions(const std::vector<std::string>& options) { m_options = options; }
    const std::vector<std::string>& GetOptions() const { return m_options; }
    void SetStyle(uint32_t style) { m_style = style; }
    uint32_t GetStyle() const { return m_style; }

    bool Edit(int32_t row, int32_t col, const platform::Rect& rect, platform::Point point, int32_t id,
              uint32_t firstChar) override;
    // The list's edit field; null without one (a drop-down list has none).
    CGridEditor* GetEditWnd() const override;
    bool Draw(platform::DrawContext* dc, int32_t row, int32_t col, platform::Rect rect, bool eraseBkgnd = true) override;
    platform::Size GetCellExtent(platform::DrawContext* dc) override;

private:
    std::vector<std::string> m_options;
    uint32_t m_style = 2;
};
