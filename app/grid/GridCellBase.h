#pragma once
// CGridCellBase: what every cell of a grid is: a state word, and the drawing,
// measuring and printing that all cells share. The attributes themselves are
// kept by CGridCell; this base answers defaults for them.

#include <cstdint>
#include <string>
#include <string_view>

#include "app/grid/GridTypes.h"

namespace platform { class DrawContext; }

class CGridDefaultCell;
class CGridEditor;

class CGridCellBase {
public:
    CGridCellBase() = default;
    virtual ~CGridCellBase() = default;
    CGridCellBase(const CGridCellBase&) = delete;

    virtual const GridCellClass& GetClass() const = 0;

    // --- attributes (the base keeps only the state) ---------------------------
    virtual void SetText(std::string_view) {}
    virtual void SetImage(int32_t) {}
    virtual void SetData(uint32_t) {}
    virtual void SetState(uint32_t state) { m_state = state; }
    virtual void SetFormat(uint32_t) {}
    virtual void SetTextClr(platform::COLORREF) {}
    virtual void SetBackClr(platform::COLORREF) {}
    // Null gives the cell the default cell's font again.
    virtual void SetFont(const platform::Font*) {}
    virtual void SetMargin(int32_t) {}
    virtual void SetGrid(CGridCtrl*) {}
    virtual void SetCoords(int32_t row, int32_t col) {}

    virtual std::string GetText() const { return {}; }
    virtual std::string GetTipText() const { return GetText(); }
    virtual int32_t GetImage() const { return -1; }
    virtual uint32_t GetData() const { return 0; }
    virtual uint32_t GetState() const { return m_state; }
    virtual uint32_t GetFormat() const { return 0; }
    virtual platform::COLORREF GetTextClr() const { return CLR_DEFAULT; }
    virtual platform::COLORREF GetBackClr() const { return CLR_DEFAULT; }
    virtual const platform::Font* GetFont() const { return nullptr; }
    virtual CGridCtrl* GetGrid() const { return nullptr; }
    // The open in-place editor when it has an edit field, else null.
    virtual CGridEditor* GetEditWnd() const { return nullptr; }
    virtual int32_t GetMargin() const { return 0; }
    // The grid's default cell for this cell's kind (fixed row, column, both
    // or none); null without a grid.
    virtual CGridDefaultCell* GetDefaultCell() const;
    virtual bool IsDefaultFont() const { return true; }
    virtual bool IsEditing() const { return false; }

    bool IsFocused() const { return GetState() & GVIS_FOCUSED; }
    bool IsFixed() const { return GetState() & GVIS_FIXED; }
    bool IsFixedCol() const { return GetState() & GVIS_FIXEDCOL; }
    bool IsFixedRow() const { return GetState() & GVIS_FIXEDROW; }
    bool IsSelected() const { return GetState() & GVIS_SELECTED; }
    bool IsReadOnly() const { return GetState() & GVIS_READONLY; }
    bool IsModified() const { return GetState() & GVIS_MODIFIED; }
    bool IsDropHighlighted() const { return GetState() & GVIS_DROPHILITED; }
    bool IsDisabled() const { return GetState() & GVIS_DISABLED; }

    // Copies grid, text, image, data, state, format, colours, font (none when
    // the other uses the default font) and margin through the setters.
    virtual CGridCellBase& operator=(const CGridCellBase& other);
    virtual void Reset() { m_state = 0; }

    // --- drawing ----------------------------------------------------------------
    // False, drawing nothing, without a grid, a context, a default cell or
    // for an empty rectangle.
    virtual bool Draw(platform::DrawContext* dc, int32_t row, int32_t col, platform::Rect rect, bool eraseBkgnd = true);
    virtual bool GetTextRect(platform::Rect& rect);
    virtual bool GetTipTextRect(platform::Rect& rect) { return GetTextRect(rect); }
    // The size text needs in this cell's font, margins included; the default
    // cell's size for an empty text. dc may be null (the grid's own is used).
    virtual platform::Size GetTextExtent(std::string_view text, platform::DrawContext* dc = nullptr);
    virtual platform::Size GetCellExtent(platform::DrawContext* dc);

    // --- editing ------------------------------------------------------------------
    virtual bool Edit(int32_t row, int32_t col, const platform::Rect& rect, platform::Point point, int32_t id,
                      uint32_t firstChar)
    {
        return false;
    }
    virtual bool ValidateEdit(std::string_view text) { return true; }
    virtual void EndEdit() {}
    virtual void OnEndEdit() {}

    // --- printing -----------------------------------------------------------------
    virtual bool PrintCell(platform::DrawContext* dc, int32_t row, int32_t col, platform::Rect rect);

    // --- mouse (nothing by default) ----------------------------------------------
    virtual void OnMouseEnter() {}
    virtual void OnMouseOver() {}
    virtual void OnMouseLeave() {}
    virtual void OnClick(platform::Point) {}
    virtual void OnClickDown(platform::Point) {}
    virtual void OnRClick(platform::Point) {}
    virtual void OnDblClick(platform::Point) {}
    // Sets the arrow; true when it set a cursor.
    virtual bool OnSetCursor();

protected:
    // The text colour and background a drawing of this cell uses.
    platform::COLORREF ResolvedTextClr() const;
    platform::COLORREF ResolvedBackClr() const;
    // Margin, image and text into rect, as drawing and printing share them.
    void DrawContents(platform::DrawContext& dc, int32_t row, int32_t col, platform::Rect& rect, bool sortArrow);
    void DrawRaisedEdge(platform::DrawContext& dc, platform::Rect& rect);

private:
    uint32_t m_state = 0;
};
