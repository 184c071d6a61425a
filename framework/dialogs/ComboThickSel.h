#pragma once
// CComboThickSel: a list of line thicknesses, each item drawn as a line of
// its thickness. Items are texts "1", "2", ...; an item whose text is not a
// number stands for the thickness index + 1.

#include "framework/dialogs/DlgItem.h"

class CComboThickSel : public CDlgItem {
public:
    bool SubclassDlgItem(int id, platform::Dialog& dialog) { return AttachItem(id, dialog, false); }
    // The thickness of the selected item, and of item index.
    int GetThickness() const;
    int GetThickness(int index) const;
    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;
};
