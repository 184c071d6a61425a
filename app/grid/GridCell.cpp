/*
 * Keeps a cell's own attributes, falls back to the default cell for format, font and margin left
 * unset, and runs the cell's text editor. Edit() creates the editor and gives it to the grid,
 * while the cell keeps a plain pointer until OnEndEdit() clears it.
 */
#include "app/grid/GridCell.h"

#include "app/grid/GridCtrl.h"
#include "app/grid/GridDefaultCell.h"
#include "app/grid/InPlaceEdit.h"

using namespace platform;

namespace {

CGridCellBase* MakeGridCell() { return new CGridCell; }

} // namespace

const GridCellClass& CGridCell::Class()
{
    static const GridCellClass cls{"CGridCell", &MakeGridCell};
    return cls;
}

CGridCell::~CGridCell()
{
    // An open editor outlives its cell only as far as the grid lets it.
    if (m_editWnd && m_grid)
        m_grid->RetireEditor(m_editWnd);
}

// The cell keeps its own copy, so the caller's font need not outlive the call; null returns to the
// default cell's font.
void CGridCell::SetFont(const Font* font)
{
    if (!font) {
        m_font.reset();
        return;
    }
    if (!m_font)
        m_font = std::make_unique<Font>();
    *m_font = *font;
}

uint32_t CGridCell::GetFormat() const
{
    // Unset format and no default cell, as when the cell has no grid, gives 0.
    if (m_format == 0xFFFFFFFF) {
        const CGridDefaultCell* def = GetDefaultCell();
        return def ? def->GetFormat() : 0;
    }
    return m_format;
}

const Font* CGridCell::GetFont() const
{
    if (m_font)
        return m_font.get();
    const CGridDefaultCell* def = GetDefaultCell();
    return def ? def->GetFont() : nullptr;
}

int32_t CGridCell::GetMargin() const
{
    if (m_margin == -1) {
        const CGridDefaultCell* def = GetDefaultCell();
        return def ? def->GetMargin() : 0;
    }
    return m_margin;
}

void CGridCell::Reset()
{
    CGridCellBase::Reset();
    m_text.clear();
    m_image = -1;
    m_format = 0xFFFFFFFF;
    m_margin = -1;
    m_data = 0;
    m_editing = false;
    m_grid = nullptr;
    m_editWnd = nullptr;
    m_textClr = m_backClr = CLR_DEFAULT;
    m_font.reset();
}

bool CGridCell::Edit(int32_t row, int32_t col, const Rect& rect, Point, int32_t id, uint32_t firstChar)
{
    // A second call while editing must not open another editor; the character goes to the open
    // one.
    if (m_editing) {
        if (auto* edit = dynamic_cast<CInPlaceEdit*>(m_editWnd))
            edit->TypeChar(firstChar);
        return true;
    }
    if (!m_grid)
        return false;
    const uint32_t format = GetFormat();
    const uint32_t align = (format & DT_RIGHT) ? DT_RIGHT : (format & DT_CENTER) ? DT_CENTER : DT_LEFT;
    auto edit = std::make_unique<CInPlaceEdit>(*m_grid, rect, align, id, row, col, GetText(), firstChar);
    // Taken before the move below, which leaves the unique_ptr empty.
    CInPlaceEdit* editor = edit.get();
    // The cell is marked as editing and the grid owns the editor before Start() runs.
    BeginEditing(editor);
    m_grid->AdoptEditor(std::move(edit));
    editor->Start(firstChar);
    return true;
}

void CGridCell::EndEdit()
{
    if (m_editWnd)
        m_editWnd->EndEdit();
}

void CGridCell::OnEndEdit()
{
    m_editing = false;
    m_editWnd = nullptr;
}
