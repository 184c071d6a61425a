#pragma once
// CGridCell: the ordinary cell. It stores its own attributes; each left at
// its "default" value (-1, CLR_DEFAULT, no font) stands for its default
// cell's. It edits through an in-place edit field.

#include <memory>

#include "app/grid/GridCellBase.h"

class CGridCell : public CGridCellBase {
public:
    CGridCell() = default;
    ~CGridCell() override;

    static const GridCellClass& Class();
    const GridCellClass& GetClass() const override { return Class(); }
    using CGridCellBase::operator=;

    void SetText(std::string_view text) override { m_text = std::string(text); }
    void SetImage(int32_t image) override { m_image = image; }
    void SetData(uint32_t data) override { m_data = data; }
    void SetFormat(uint32_t format) override { m_format = format; }
    void SetTextClr(platform::COLORREF c) override { m_textClr = c; }
    void SetBackClr(platform::COLORREF c) override { m_backClr = c; }
    void SetFont(const platform::Font* font) override;
    void SetMargin(int32_t margin) override { m_margin = margin; }
    void SetGrid(CGridCtrl* grid) override { m_grid = grid; }

    std::string GetText() const override { return m_text; }
    int32_t GetImage() const override { return m_image; }
    uint32_t GetData() const override { return m_data; }
    uint32_t GetFormat() const override;
    platform::COLORREF GetTextClr() const override { return m_textClr; }
    platform::COLORREF GetBackClr() const override { return m_backClr; }
    const platform::Font* GetFont() const override;
    CGridCtrl* GetGrid() const override { return m_grid; }
    CGridEditor* GetEditWnd() const override { return m_editWnd; }
    int32_t GetMargin() const override;
    bool IsDefaultFont() const override { return !m_font; }
    bool IsEditing() const override { return m_editing; }

    void Reset() override;

    // Opens an edit field over rect, or, when one is open, types firstChar into it.
    bool Edit(int32_t row, int32_t col, const platform::Rect& rect, platform::Point point, int32_t id,
              uint32_t firstChar) override;
    void EndEdit() override;
    void OnEndEdit() override;

protected:
    // The grid calls OnEndEdit when the editor has reported; these let
    // subclasses open editors of their own.
    void BeginEditing(CGridEditor* editor)
    {
        m_editing = true;
        m_editWnd = editor;
    }
    CGridEditor* Editor() const { return m_editWnd; }

    std::string m_text;
    uint32_t m_data = 0;
    int32_t m_image = -1;
    uint32_t m_format = 0xFFFFFFFF; // -1: the default cell's
    platform::COLORREF m_textClr = CLR_DEFAULT;
    platform::COLORREF m_backClr = CLR_DEFAULT;
    std::unique_ptr<platform::Font> m_font;
    int32_t m_margin = -1;
    bool m_editing = false;
    CGridCtrl* m_grid = nullptr;
    CGridEditor* m_editWnd = nullptr; // owned by the grid while the edit lasts
};
