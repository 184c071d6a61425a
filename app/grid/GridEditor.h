#pragma once
// CGridEditor: what the grid asks of an open in-place editor (the edit of an
// ordinary cell, the combo of a combo cell). An editor reports the end of an
// edit to its grid once and is then closed by the grid.

#include <cstdint>
#include <string>

class CGridCtrl;

class CGridEditor {
public:
    virtual ~CGridEditor() = default;
    // Ends the edit: the text and last key go to the grid.
    virtual void EndEdit() = 0;
    virtual std::string GetWindowText() const = 0;
    // Whether the editor has a field the user types into.
    virtual bool IsEditControl() const { return true; }
    // Pastes the clipboard's text into that field.
    virtual void Paste() {}
    virtual bool HasFocus() const = 0;

protected:
    // Reports the edit's end to grid (the text and the key that ended it,
    // with the modifiers held) and hands this editor to the grid to delete.
    void ReportEnd(CGridCtrl& grid, int32_t id, int32_t row, int32_t col, const std::string& text, uint32_t lastKey,
                   uint32_t keyFlags);
};
